// What other modules use of the executor by name: the registry paths of its opcodes and points, and the
// records its points carry.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Core/model/poi.h"
#include "Core/model/registrypaths.h"
#include "Core/script/executor.h"

#include <cstdint>
#include <limits>

namespace Quillomere
{

class CvxAttribute;
class CvxModule;
class CvxWorld;

namespace ExecutorPaths
{
// Below it, one CvxRegistryName per opcode: the fixed instructions by name, the natives by "name@signature";
// the entry's ID is the opcode.
inline constexpr const char16_t* kOpcodes = RegistryPaths::kHxlExecutorOpCodes;
inline constexpr const char16_t* kOpcodePrefix = RegistryPaths::kHxlExecutorOpCodesPrefix;
inline constexpr const char16_t* kRegister = RegistryPaths::kHxlExecutorRegister;
inline constexpr const char16_t* kRemove = RegistryPaths::kHxlExecutorRemove;
inline constexpr const char16_t* kDump = RegistryPaths::kHxlExecutorDump;
inline constexpr const char16_t* kCall = RegistryPaths::kHxlExecutorCall;
inline constexpr const char16_t* kWakeUp = RegistryPaths::kHxlExecutorWakeUp;
inline constexpr const char16_t* kObjectType = RegistryPaths::kAttrUpdatableHXLObject;
} // namespace ExecutorPaths

// What the compiler raises "HXL/Executor/Register" with for one native function; the result is its opcode,
// or -1 when the executor refuses it.
class CvxExecutorRecord
{
public:
    // The function's name, "@" and its signature: "operator+@(i,i)i".
    CvxString m_strName;
    PvxNativeFunction m_pfnHandler = nullptr;
    int32_t m_iReserved = 0;
    CvxModule* m_pModule = nullptr;
    CvxWorld* m_pWorld = nullptr;
    int32_t m_iFlag = 1;
};

// "HXL/Executor/Register": a record in, the opcode out.
using CvxExecutorRegisterPoint = CvxPointOfInterest<CvxExecutorRecord, int32_t>;
// "HXL/Executor/Remove": a native's opcode in; the result is 1 when it was withdrawn, else it stays as it
// was.
using CvxExecutorRemovePoint = CvxPointOfInterest<int32_t, int32_t>;
// "HXL/Executor/Dump": a compiled object in, the text of its disassembly out (nothing for other attributes).
using CvxExecutorDumpPoint = CvxPointOfInterest<CvxAttribute*, CvxString>;

// What a host raises "HXL/Executor/Call" with to run one public function of a compiled object and see what
// it gave back; the point's int result repeats iError. The executor answers only for its own objects, so a
// raise with anything else leaves the record as it was made.
struct SvxExecutorCall
{
    // iError's values beside a run-time error's code (28000 + the executor's error number).
    static constexpr int32_t kFinished = 0;
    // The object holds no code, or no public function of that symbol.
    static constexpr int32_t kNoFunction = -1;
    // A native function put the call to sleep: it resumes with the object's updates, and its end reaches
    // pfnEnded when one is given (else its result is lost).
    static constexpr int32_t kSuspended = -2;

    CvxAttribute* pObject = nullptr;
    // The public symbol's ID under "PublicSymbols".
    int32_t idSymbol = -1;
    // The argument block as the function's signature lays it out; missing bytes are 0.
    const void* pArguments = nullptr;
    int32_t cArguments = 0;
    // The program time the call sees, and the program time it may run up to: a call still running when its
    // real running time has taken it past dUntil (also after it slept and woke) stops with run-time error 2.
    double dTime = 0.0;
    double dUntil = std::numeric_limits<double>::infinity();

    // The bytes the function returned (none for void, a suspension or a failure). A string, array or
    // struct value comes back as its handle number with the reference the result held, which the caller
    // takes over (and releases).
    CvxContiguousArray<uint8_t> abResult;
    int32_t cResult = 0;
    int32_t iError = kNoFunction;

    // For a call that goes to sleep: called once, with the context, when an update resumes it and it ends,
    // with a record of how it ended filled as the call's own would have been (its result, or its failure).
    // Not called for a call that never wakes, or that goes with its object.
    void (*pfnEnded)(void* pContext, SvxExecutorCall& ended) = nullptr;
    void* pEndedContext = nullptr;
};

using CvxExecutorCallPoint = CvxPointOfInterest<SvxExecutorCall, int32_t>;

// "HXL/Executor/WakeUp": a world in, the earliest wake-up time of the calls asleep in its compiled objects
// out; the result stays as it was when none sleeps, so a host starts it at infinity.
using CvxExecutorWakeUpPoint = CvxPointOfInterest<CvxWorld*, double>;

} // namespace Quillomere
