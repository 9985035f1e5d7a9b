// A compiled object's public functions run in both of the executor's loops, each run on a fresh copy of the
// object's program, and what the two runs show compared: for the differential test and the compiler's fuzz
// target.
#pragma once

#include "Executor/interpreter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{
class CvxAttrHXLObject;
class CvxErrorInterface;
class CvxErrorList;
class CvxString;
class CvxWorld;
} // namespace Quillomere

namespace Quillomere::Test
{

// The source compiled through "HXL/Compiler/Compile", as a world's creation has its sources compiled, into
// a compiled object with a debug attribute on a new root entity of the world (which owns them); the compile's
// messages go to the error list and the compile's result to *piResult when given. The object, verified or
// not.
CvxAttrHXLObject& CompileOnNewEntity(CvxWorld& world, const CvxString& strSource, CvxErrorList& errors,
                                     int32_t* piResult = nullptr);

// The first cMaxLines messages of the error list with codes from iLowestCode on (errors are 20000 and up),
// "code line text" a line.
std::string MessageLines(CvxErrorInterface& errors, int32_t cMaxLines = INT32_MAX, int32_t iLowestCode = 0);

// A public function the comparison can call: its arguments are ints, floats and doubles, its result one of
// those, a char, a string or nothing.
struct SvxPublicFunction
{
    std::string strName;
    std::string strSignature;
    int32_t iFunction = -1;
    // The argument letters and the result's ('v' for none).
    std::string strArguments;
    char cResult = 'v';
};

// The public functions of the object's program that the comparison can call, in the public table's order.
std::vector<SvxPublicFunction> CallablePublics(const CvxAttrHXLObject& object);

// The argument block of the function with every argument made from iSeed: an int is iSeed, a float iSeed +
// 0.5, a double iSeed + 0.25, each at its own alignment, the whole a multiple of 4.
std::vector<uint8_t> SeededArguments(const SvxPublicFunction& function, int32_t iSeed);

// What one call shows in one loop: every run's outcome and run state until the call stops sleeping (woken at
// times 1, 2, ... up to four runs) and the stack (its top and bytes) each time it went to sleep, its result
// (a string result as its text), its failure code, the messages it wrote to the core's error list, what it
// printed, and the static data it leaves, word by word.
// A word of static data, and for a word the call changed that names a live object that object (a string as
// its text): the two loops' calls get different handle numbers for the objects they make, so two words
// whose numbers differ are alike when they name alike objects.
struct SvxStaticWord
{
    int32_t iValue = 0;
    std::string strObject;

    bool operator==(const SvxStaticWord& w) const
    {
        return iValue == w.iValue || (!strObject.empty() && strObject == w.strObject);
    }
};

struct SvxLoopRun
{
    std::vector<int32_t> aiOutcomes;
    std::vector<int32_t> aiRunStates;
    std::vector<uint32_t> auTops;
    std::vector<std::vector<uint8_t>> aabStacks;
    std::vector<uint8_t> abResult;
    std::string strResultText;
    int32_t iFailure = 0;
    std::string strErrors;
    std::string strPrinted;
    std::vector<SvxStaticWord> aStatics;

    bool operator==(const SvxLoopRun&) const = default;
};

std::string Describe(const SvxLoopRun& run);

// The public "@construct" and "@destroy" of the functions, where they are among them (pointers into them).
struct SvxLifeCycle
{
    const SvxPublicFunction* pConstructor = nullptr;
    const SvxPublicFunction* pDestructor = nullptr;
};
SvxLifeCycle LifeCycle(const std::vector<SvxPublicFunction>& aFunctions);

// One call of the function on a new program made from the object's verified content, at most cSteps
// instructions a run (0: no limit), between one run of the constructor and one of the destructor when they
// are given, as a host initialises an object before it calls it and shuts it down afterwards (their
// outcomes come before and after the call's; the static data is read before the destructor runs). The
// core's error list is emptied before and after.
SvxLoopRun RunInLoop(const CvxAttrHXLObject& object, const SvxPublicFunction& function,
                     const std::vector<uint8_t>& abArguments, CvxHXLCall::EvxLoop eLoop, int64_t cSteps,
                     const SvxLifeCycle& lifeCycle = SvxLifeCycle());

// Every callable public function, once for each seed, in both loops, each in the program's life cycle: one
// line for each call whose runs differ (empty when the loops agree throughout). *pcCalls counts the calls
// compared, when given.
std::vector<std::string> DifferencesBetweenLoops(const CvxAttrHXLObject& object,
                                                 const std::vector<int32_t>& aiSeeds, int64_t cSteps,
                                                 int32_t* pcCalls = nullptr);

} // namespace Quillomere::Test
