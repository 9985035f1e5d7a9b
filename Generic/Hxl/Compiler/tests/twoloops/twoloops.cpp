// A compiled object's public functions run in both loops and compared.
#include "Hxl/Compiler/tests/twoloops/twoloops.h"

#include "Hxl/Compiler/compile.h"
#include "Hxl/Compiler/hxldebug.h"
#include "Hxl/Compiler/hxlsource.h"

#include "Executor/hxlobject.h"
#include "Executor/hxlprogram.h"
#include "Executor/symbols.h"

#include "Core/base/handles.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace Quillomere::Test
{
namespace
{

// A call that sleeps is woken this many times at most; one asleep after them ends with its stack.
constexpr int32_t kMaxRuns = 4;

// Standard output goes into a string for as long as the capture lives, so that what the library's print
// writes is compared too.
class CvxCapturedOutput
{
public:
    // Members are initialised in declaration order, so m_text exists before its buffer is handed
    // to std::cout. The call to rdbuf returns the buffer it replaces, and the destructor puts that
    // one back.
    CvxCapturedOutput() : m_pSaved(std::cout.rdbuf(m_text.rdbuf())) {}
    CvxCapturedOutput(const CvxCapturedOutput&) = delete;
    CvxCapturedOutput& operator=(const CvxCapturedOutput&) = delete;
    ~CvxCapturedOutput() { std::cout.rdbuf(m_pSaved); }

    std::string Text() const { return m_text.str(); }

private:
    std::ostringstream m_text;
    std::streambuf* m_pSaved;
};

// The function's arguments and result as letters, or false when one is of a type the comparison cannot
// give or take.
bool ReadLetters(const std::string& strSignature, std::string* pstrArguments, char* pcResult)
{
    // The signature has to be "(letters)result" with exactly one character after the bracket. For
    // "(i,f)d" iClose is 4 and the size 6, so 4 + 2 matches; "()v" is the shortest form accepted.
    const size_t iClose = strSignature.find(')');
    if (strSignature.size() < 3 || strSignature[0] != '(' || iClose == std::string::npos ||
        iClose + 2 != strSignature.size())
        return false;
    // Steps of two go from letter to letter over the commas: in "(i,f)d" i takes 1 and 3, and the
    // loop ends at the bracket. Letters already appended stay in *pstrArguments when a later one
    // is refused, so the caller must drop its string on false.
    for (size_t i = 1; i < iClose; i += 2)
    {
        const char c = strSignature[i];
        if ((c != 'i' && c != 'f' && c != 'd') || (i + 1 != iClose && strSignature[i + 1] != ','))
            return false;
        pstrArguments->push_back(c);
    }
    *pcResult = strSignature[iClose + 1];
    return std::string("ifdcsv").find(*pcResult) != std::string::npos;
}

// The static data word by word, a short last word filled with zero bytes.
std::vector<SvxStaticWord> StaticWords(const SvxCodeImage& initial, const CvxHXLProgram& program)
{
    std::vector<SvxStaticWord> aWords;
    const unsigned char* pb = program.StaticBytes();
    const uint32_t cBytes = program.cStaticBytes();
    for (uint32_t i = 0; i < cBytes; i += 4)
    {
        uint8_t abWord[4] = {0, 0, 0, 0};
        // Copying no more than what is left keeps the read inside the static data: with 10 bytes
        // the word at 8 takes 2 bytes and keeps two zeros.
        std::memcpy(abWord, pb + i, std::min<uint32_t>(4, cBytes - i));
        SvxStaticWord word;
        word.iValue = ReadLittleEndian32(abWord);
        // A word that does not lie wholly inside the initial data counts as changed, and the test
        // on the left keeps the read on the right within that data. With 10 initial bytes the word
        // at 8 gives 12 > 10, so nothing is read there. An unchanged word is looked up as handle
        // 0, so a plain number from the image is not taken for an object.
        const bool fChanged = i + 4 > static_cast<uint32_t>(initial.abData.Count()) ||
                              ReadLittleEndian32(initial.abData.Data() + i) != word.iValue;
        // Looked at without a reference of its own: the number is handed back as it was.
        CvxObjectHandleBase hWord(fChanged ? word.iValue : 0);
        const CvxObject* pObject = hWord.GetPointer();
        hWord.Release();
        if (const auto* pText = dynamic_cast<const CvxObjectString*>(pObject))
            word.strObject = "string \"" + pText->UTF8() + "\"";
        else if (pObject != nullptr)
            word.strObject = std::string("object ") + typeid(*pObject).name();
        aWords.push_back(std::move(word));
    }
    return aWords;
}

// Appends the value at the next multiple of its own size, counted from the start of the block. A
// double after one int finds 4 bytes, is preceded by 4 zero bytes and takes bytes 8 to 15.
template <class T>
void Place(std::vector<uint8_t>* pab, T value)
{
    while (pab->size() % sizeof(T) != 0)
        pab->push_back(0);
    uint8_t ab[sizeof(T)];
    std::memcpy(ab, &value, sizeof(T));
    pab->insert(pab->end(), ab, ab + sizeof(T));
}

} // namespace

std::string MessageLines(CvxErrorInterface& errors, int32_t cMaxLines, int32_t iLowestCode)
{
    std::string str;
    int32_t cLines = 0;
    // Errors and warnings share one run of indexes here, so the bound is the sum of both counts.
    // cLines grows only for messages that pass the code filter, so skipped ones do not use up
    // cMaxLines.
    for (int32_t i = 0; i < errors.cErrors() + errors.cWarnings() && cLines < cMaxLines; ++i)
        if (errors.ErrorCode(i) >= iLowestCode)
        {
            str += std::to_string(errors.ErrorCode(i)) + " " + std::to_string(errors.Position(i)) + " " +
                   errors.strDescription(i).UTF8() + "\n";
            ++cLines;
        }
    return str;
}

CvxAttrHXLObject& CompileOnNewEntity(CvxWorld& world, const CvxString& strSource, CvxErrorList& errors,
                                     int32_t* piResult)
{
    auto* pEntity = new CvxEntity(world.pentCreateSceneRoot(), CvxString(u"Thing"));
    auto* pSource = new CvxAttrHXLSource(pEntity);
    // The text has to be in the source attribute before the compile point is raised, since the
    // compile is handed the attribute and not the text.
    pSource->SetText(strSource, nullptr);
    auto* pObject = new CvxAttrHXLObject(pEntity);
    auto* pDebug = new CvxAttrHXLDebug(pEntity);
    SvxCompileInterfaces interfaces{pSource, pObject, pDebug, &errors};
    int32_t iResult = 0;
    // The compiler is reached by its registered name, not by a direct call. If nothing of that
    // type is registered there, no compile runs and the result reported is the 0 set above.
    if (auto* pCompile = dynamic_cast<CvxCompilePoint*>(CvxCore::Registry().Find(CvxString(kCompilePoint))))
        pCompile->Raise(interfaces, iResult);
    if (piResult != nullptr)
        *piResult = iResult;
    return *pObject;
}

std::vector<SvxPublicFunction> CallablePublics(const CvxAttrHXLObject& object)
{
    std::vector<SvxPublicFunction> aFunctions;
    const std::shared_ptr<CvxHXLProgram>& pProgram = object.Program();
    // An object without a program has no functions to offer, so the list is empty and
    // DifferencesBetweenLoops then makes no calls.
    if (pProgram == nullptr)
        return aFunctions;
    const CvxContiguousArray<SvxPublicLayout>& aPublics = pProgram->Layout().aPublics;
    CvxSymbolIndex symbols;
    for (int32_t i = 0; i < aPublics.Count(); ++i)
    {
        const SvxPublicLayout& entry = aPublics.Data()[i];
        if (entry.kind != SvxPublicLayout::evxFunction)
            continue;
        // The public table holds only a symbol's id and an offset; the name and the signature come
        // from the symbol index. An entry whose id is not found there is left out.
        const CvxSymbolIndex::SvxSymbol* pSymbol = symbols.Find(entry.idSymbol);
        if (pSymbol == nullptr)
            continue;
        SvxPublicFunction function;
        function.strName = pSymbol->strName.UTF8();
        function.strSignature = pSymbol->strType.UTF8();
        function.iFunction = pProgram->Layout().FunctionAt(entry.iOffset);
        // The index is tested first, then ReadLetters fills the local function's letters. A
        // refused function is dropped whole, together with any letters it had gathered.
        if (function.iFunction >= 0 &&
            ReadLetters(function.strSignature, &function.strArguments, &function.cResult))
            aFunctions.push_back(std::move(function));
    }
    return aFunctions;
}

// The pointers returned point into aFunctions, so the vector must outlive the result and must not
// grow or be reordered while it is used.
SvxLifeCycle LifeCycle(const std::vector<SvxPublicFunction>& aFunctions)
{
    SvxLifeCycle lifeCycle;
    for (const SvxPublicFunction& function : aFunctions)
    {
        // RunOnce passes no arguments and reads no result, so only a function of signature "()v"
        // can serve as constructor or destructor.
        if (function.strSignature != "()v")
            continue;
        if (function.strName == "@construct")
            lifeCycle.pConstructor = &function;
        else if (function.strName == "@destroy")
            lifeCycle.pDestructor = &function;
    }
    return lifeCycle;
}

// For the arguments "id" and seed 3 the block is the int 3, four zero bytes and the double 3.25,
// 16 bytes in all. The last branch stands for 'd', as ReadLetters admits no other letter.
std::vector<uint8_t> SeededArguments(const SvxPublicFunction& function, int32_t iSeed)
{
    std::vector<uint8_t> ab;
    for (char c : function.strArguments)
    {
        if (c == 'i')
            Place(&ab, iSeed);
        else if (c == 'f')
            Place(&ab, static_cast<float>(iSeed) + 0.5f);
        else
            Place(&ab, static_cast<double>(iSeed) + 0.25);
    }
    while (ab.size() % 4 != 0)
        ab.push_back(0);
    return ab;
}

// Builds the text of a difference line. It gives the stack tops but not the stack bytes, so two
// runs that differ only in those bytes are reported with equal descriptions.
std::string Describe(const SvxLoopRun& run)
{
    std::ostringstream out;
    out << "outcomes";
    // RunInLoop appends to aiOutcomes and aiRunStates in pairs, so one index serves both.
    for (size_t i = 0; i < run.aiOutcomes.size(); ++i)
        out << " " << run.aiOutcomes[i] << "/" << run.aiRunStates[i];
    for (uint32_t uTop : run.auTops)
        out << " top " << uTop;
    out << "; result";
    // Without the cast the stream would write the byte as a character and not as a number.
    for (uint8_t b : run.abResult)
        out << " " << static_cast<int>(b);
    if (!run.strResultText.empty())
        out << " \"" << run.strResultText << "\"";
    out << "; failure " << run.iFailure << "; statics";
    for (const SvxStaticWord& word : run.aStatics)
        out << " " << word.iValue << (word.strObject.empty() ? "" : "=" + word.strObject);
    out << "; printed \"" << run.strPrinted << "\"; errors \"" << run.strErrors << "\"";
    return out.str();
}

SvxLoopRun RunInLoop(const CvxAttrHXLObject& object, const SvxPublicFunction& function,
                     const std::vector<uint8_t>& abArguments, CvxHXLCall::EvxLoop eLoop, int64_t cSteps,
                     const SvxLifeCycle& lifeCycle)
{
    // Messages left by earlier work would otherwise end up in this run's strErrors and look like a
    // difference between the loops.
    CvxCore::arcError().Reset();
    // The program reports its run-time errors on the object's entity, as the object's own program does.
    auto pOwner = std::make_shared<SvxProgramOwner>();
    pOwner->pObject = const_cast<CvxAttrHXLObject*>(&object);
    // A new program from the object's image gives each run its own static data, so nothing the
    // fast run wrote can be seen by the plain one.
    auto pProgram = std::make_shared<CvxHXLProgram>(object.Image(), object.Layout(), pOwner);
    SvxLoopRun run;
    CvxCapturedOutput output;
    // The constructor and the destructor run once each, with the call's budget.
    const auto RunOnce = [&](const SvxPublicFunction* pFunction)
    {
        // When the function under test is itself the constructor or the destructor, the main call
        // below runs it, so it is not run a second time here.
        if (pFunction == nullptr || pFunction->iFunction == function.iFunction)
            return;
        CvxHXLCall once(pProgram, pFunction->iFunction, nullptr, 0);
        run.aiOutcomes.push_back(once.Run(0.0, cSteps, eLoop));
        run.aiRunStates.push_back(once.RunState());
    };
    RunOnce(lifeCycle.pConstructor);
    {
        // The inner block ends the call's life before the static data is read and the destructor
        // runs, so a call still asleep after the last run is gone by then.
        CvxHXLCall call(pProgram, function.iFunction, abArguments.data(),
                        static_cast<int32_t>(abArguments.size()));
        for (int32_t iRun = 0; iRun < kMaxRuns; ++iRun)
        {
            // The run's number is also the time passed in, so the first run is at 0 and a sleeper
            // is woken at 1, 2 and 3. With kMaxRuns at 4 there are at most three wake-ups.
            const CvxHXLCall::EvxOutcome outcome = call.Run(iRun, cSteps, eLoop);
            run.aiOutcomes.push_back(outcome);
            run.aiRunStates.push_back(call.RunState());
            if (outcome != CvxHXLCall::evxSuspended)
                break;
            // Only a sleeping call's stack is the call's to show.
            run.auTops.push_back(call.StackTop());
            // The bytes are copied now because the next Run goes on using the same stack.
            run.aabStacks.emplace_back(call.StackBase(), call.StackBase() + call.StackTop());
        }
        run.abResult = call.Result();
        run.iFailure = call.FailureCode();
        // A string result's text is what the loops must agree on, not its handle number.
        if (function.cResult == 's' && run.abResult.size() >= 4)
        {
            // The reference passes to us when the result owns one; otherwise the number is only looked at.
            const bool fTaken = call.TakeResultHandle();
            CvxObjectHandleBase hText(ReadLittleEndian32(run.abResult.data()));
            // A number that names no string object gives null here, and the text then reads
            // "none".
            const auto* pText = dynamic_cast<const CvxObjectString*>(hText.GetPointer());
            run.strResultText = std::string(fTaken ? "text " : "an unowned number, text ") +
                                (pText != nullptr ? pText->UTF8() : "none");
            // Without this the handle's destructor would give up a reference that was never passed
            // to it.
            if (!fTaken)
                hText.Release();
            // The handle number may differ between the loops even for equal strings, so it is
            // removed and strResultText alone is compared.
            run.abResult.clear();
        }
    }
    run.aStatics = StaticWords(object.Image(), *pProgram);
    RunOnce(lifeCycle.pDestructor);
    // Output and messages are collected after the destructor has run, so what it prints or reports
    // is compared as well.
    run.strPrinted = output.Text();
    run.strErrors = MessageLines(CvxCore::arcError());
    CvxCore::arcError().Reset();
    return run;
}

std::vector<std::string> DifferencesBetweenLoops(const CvxAttrHXLObject& object,
                                                 const std::vector<int32_t>& aiSeeds, int64_t cSteps,
                                                 int32_t* pcCalls)
{
    std::vector<std::string> astrDifferences;
    int32_t cCalls = 0;
    const std::vector<SvxPublicFunction> aFunctions = CallablePublics(object);
    // The life cycle points into aFunctions, which is const and lives until the end of this
    // function.
    const SvxLifeCycle lifeCycle = LifeCycle(aFunctions);
    for (const SvxPublicFunction& function : aFunctions)
        for (int32_t iSeed : aiSeeds)
        {
            // Both loops get the same argument block, so a difference cannot come from the input.
            const std::vector<uint8_t> abArguments = SeededArguments(function, iSeed);
            const SvxLoopRun fast =
                RunInLoop(object, function, abArguments, CvxHXLCall::evxLoopFast, cSteps, lifeCycle);
            const SvxLoopRun plain =
                RunInLoop(object, function, abArguments, CvxHXLCall::evxLoopPlain, cSteps, lifeCycle);
            ++cCalls;
            // Equality goes member by member, with static words compared by their own rule: words
            // with different numbers still match if both name an object of the same text.
            if (fast != plain)
                astrDifferences.push_back(function.strName + " " + function.strSignature + " seed " +
                                          std::to_string(iSeed) + ": fast " + Describe(fast) + "; plain " +
                                          Describe(plain));
            // Without arguments a second seed runs the same call again.
            if (function.strArguments.empty())
                break;
        }
    // Each pair of runs counts once. Two functions with arguments and one without, over three
    // seeds, give 2 * 3 + 1 = 7; with no seeds nothing is called.
    if (pcCalls != nullptr)
        *pcCalls = cCalls;
    return astrDifferences;
}

} // namespace Quillomere::Test
