// The interpreter of HXL word code: one plain decode-and-switch loop over the instruction table's opcodes.
#include "Executor/interpreter.h"

#include "Executor/componentvalue.h"
#include "Executor/hxlobject.h"
#include "Executor/opcodes.h"
#include "Executor/stackbytes.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/io/codec.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/world.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace Quillomere
{

namespace
{

// A run with an end in time reads the clock once per this many instructions.
constexpr int64_t kStepsPerSlice = 1 << 16;
// A property-ID path reference spans at most this many IDs (the deepest path a component reads).
constexpr uint32_t kMaxPathBytes = 4 * CvxComponentCodec::kMaxPathLength;

// Float and double to int truncate toward zero; not a number, and values outside the int range, give
// INT_MIN, as x86's conversion does and the compiler's folding assumes.
int32_t TruncateToInt(double d) noexcept
{
    // The test is written as a negated range so that not a number, which fails both comparisons,
    // also lands in the INT_MIN branch. The bounds exclude themselves, since truncation pulls
    // fractions inward: 2147483647.9 still gives 2147483647 and -2147483648.5 gives -2147483648,
    // while 2147483648.0 is refused.
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(d);
}

// Keeps the low 16 bits of an int, so -1 becomes 65535 and 65536 becomes 0.
uint16_t LowUnit(int32_t i) noexcept
{
    return static_cast<uint16_t>(static_cast<uint32_t>(i) & 0xFFFF);
}

// The conversions of the "cast_" instructions: exact or to the nearest value, to int, to char.
template <class From, class To>
To Convert(From value) noexcept
{
    return static_cast<To>(value);
}
template <class From>
int32_t ToInt(From value) noexcept
{
    return TruncateToInt(value);
}
template <class From>
uint16_t ToChar(From value) noexcept
{
    return LowUnit(TruncateToInt(value));
}

// The program of the entity's compiled object, or null when it has none that holds code.
std::shared_ptr<CvxHXLProgram> ProgramOf(const CvxEntity* pEntity)
{
    // The cast sits behind the lookup by type, so an entity without the attribute and an attribute
    // of another class both end as null. The returned shared pointer keeps the program alive while
    // the caller looks into it.
    auto* pObject =
        pEntity != nullptr
            ? dynamic_cast<CvxAttrHXLObject*>(pEntity->FindAttributeType(CvxAttrHXLObject::m_Type))
            : nullptr;
    return pObject != nullptr ? pObject->Program() : nullptr;
}

// The member a "get" instruction reaches: the class of the value it takes, and the member's byte offset.
enum EvxValueKind : int32_t
{
    evxValueVector2D,
    evxValueVector,
    evxValueColor,
    evxValueMatrix,
};

// A null object is of no kind, because dynamic_cast of null gives null. memberReference relies on
// this to refuse an empty handle along with a value of the wrong class.
bool IsValueOfKind(const CvxObject* pObject, EvxValueKind kind) noexcept
{
    switch (kind)
    {
    case evxValueVector2D:
        return dynamic_cast<const CvxObjectVector2D*>(pObject) != nullptr;
    case evxValueVector:
        return dynamic_cast<const CvxObjectVector*>(pObject) != nullptr;
    case evxValueColor:
        return dynamic_cast<const CvxObjectColor*>(pObject) != nullptr;
    case evxValueMatrix:
        return dynamic_cast<const CvxObjectMatrix*>(pObject) != nullptr;
    }
    return false;
}

// Pairs the class that a "get" instruction demands with the byte offset of the member inside that
// value. The run loop checks the class before it makes a reference at the offset.
struct SvxMember
{
    EvxValueKind kind;
    uint32_t uOffset;
};

// By opcode, from "getxx" to "gettm" ("getem" adds its element's offset).
constexpr SvxMember kMembers[] = {
    {evxValueVector2D, 0}, {evxValueVector2D, 4}, {evxValueVector, 0},  {evxValueVector, 4},
    {evxValueVector, 8},   {evxValueColor, 0},    {evxValueColor, 4},   {evxValueColor, 8},
    {evxValueColor, 12},   {evxValueMatrix, 0},   {evxValueMatrix, 64},
};
// The table is indexed by opcode minus "getxx", so the opcodes must stay consecutive and the
// entries must stay in opcode order. This assertion checks the number of entries, not their order.
static_assert(std::size(kMembers) == FixedOpcode("gettm") - FixedOpcode("getxx") + 1, "one member per get");

} // namespace

// The base class reads the world and object through pProgram, so the pointer is moved in the body,
// after the bases are built. Begin's refusals can't occur here: there are no frames yet, and the
// world and object were taken from this same program.
CvxHXLCall::CvxHXLCall(std::shared_ptr<CvxHXLProgram> pProgram, int32_t iFunction, const void* pArguments,
                       int32_t cArguments)
    : CvxExecutorState(pProgram->pWorld(), pProgram->pObject()), m_iPC(-1), m_iSweepAt(0),
      m_dUntil(std::numeric_limits<double>::infinity())
{
    Begin(std::move(pProgram), iFunction, pArguments, cArguments);
}

// Readies the call for a fresh run, also after an earlier one has ended. It refuses while frames
// remain, as in a suspended call, or when the program belongs to another world or object; a
// refusal changes nothing. No instruction runs here.
bool CvxHXLCall::Begin(std::shared_ptr<CvxHXLProgram> pProgram, int32_t iFunction, const void* pArguments,
                       int32_t cArguments)
{
    if (!m_aFrames.empty() || pProgram->pWorld() != pWorld() || pProgram->pObject() != pattBelongs())
        return false;
    const SvxFunctionLayout& function = pProgram->Function(iFunction);
    // Verification keeps an argument space within the stack's size.
    const uint32_t cSpace = static_cast<uint32_t>(function.cArgumentSpace);
    // Surplus argument bytes are cut off and missing ones read as 0. With an argument space of 12
    // and 8 bytes given, bytes 0 to 7 are copied and 8 to 11 stay zero. A negative count is
    // treated as 0, and then pArguments isn't read.
    const uint32_t cGiven = cArguments > 0 ? std::min(static_cast<uint32_t>(cArguments), cSpace) : 0;
    std::memset(StackBase(), 0, cSpace);
    if (cGiven > 0)
        std::memcpy(StackBase(), pArguments, cGiven);
    StackHandleMarks().Clear();
    // A handle slot is marked as owning its reference when its four bytes were wholly supplied.
    // With 10 bytes given, a slot at 4 is marked, but one at 8 would need 12 and stays unmarked.
    // Marked references now belong to the stack, and End releases those that are still there.
    for (const uint32_t uAt : pProgram->HandleSlots(iFunction).auArguments)
        if (uAt + 4 <= cGiven)
            StackHandleMarks().Set(uAt, Load<int32_t>(StackBase() + uAt));
    SetStackTop(cSpace);
    SetStackFloor(0);
    // A negative position tells RunPlain that the entry frame still has to be set up.
    m_iPC = -1;
    // An end in time from an earlier use doesn't carry over, so it has to be set after Begin.
    m_dUntil = std::numeric_limits<double>::infinity();
    // The entry frame is pushed when the call first runs, so that a failure there is reported like any other.
    m_aFrames.emplace_back(pProgram.get(), iFunction, -1, 0, 0, 0, 0);
    // Frames hold plain program pointers; this list holds the shared ones that keep the programs
    // alive. The move must follow the get() above, which would otherwise give null.
    m_apPrograms.push_back(std::move(pProgram));
    return true;
}

// Doubles the room, starting at 16 frames. The frames move to a new array, so a pointer or
// reference to a frame is dead after a push that grows the stack; RunPlain reloads its cached
// frame after each call for this reason. The new array is allocated before the old one is touched,
// so a failed allocation leaves the stack intact.
void CvxHXLCall::CvxFrameStack::Grow()
{
    const size_t cFrames = size();
    const size_t cCapacity = Capacity() == 0 ? 16 : 2 * Capacity();
    auto* const pBegin = new SvxFrame[cCapacity];
    std::copy(m_pBegin, m_pEnd, pBegin);
    delete[] m_pBegin;
    m_pBegin = pBegin;
    m_pEnd = pBegin + cFrames;
    m_pCapacity = pBegin + cCapacity;
}

// A call dropped while asleep lets go of what its stack owns.
CvxHXLCall::~CvxHXLCall()
{
    End();
}

// Takes the reference owned by the first word of the result, which from then on is the caller's to
// release. A result shorter than four bytes holds no handle and counts as success; otherwise the
// answer is whether the word really owned one.
bool CvxHXLCall::TakeResultHandle() noexcept
{
    if (m_abResult.size() < sizeof(int32_t))
        return true;
    return m_resultMarks.Take(0, Load<int32_t>(m_abResult.data()));
}

// Drops the references that the result's words still own, for a caller that doesn't want them. A
// reference already taken by TakeResultHandle has lost its mark and isn't dropped twice.
void CvxHXLCall::ReleaseResultHandles() noexcept
{
    if (m_resultMarks.IsEmpty())
        return;
    // The offset advances by single bytes because a handle need not sit on a multiple of four:
    // after a two-byte char it starts at 2. The marks decide which offsets are real handles.
    for (uint32_t uAt = 0; uAt + sizeof(int32_t) <= m_abResult.size(); ++uAt)
    {
        const int32_t iHandle = Load<int32_t>(m_abResult.data() + uAt);
        // The temporary adopts the reference and releases it at once, at the end of the statement.
        if (iHandle != 0 && m_resultMarks.Take(uAt, iHandle))
            CvxObjectHandleBase hDropped(iHandle);
    }
    m_resultMarks.Clear();
}

// Doesn't return: the exception unwinds to the handler in RunPlain, which reports it and ends the
// call. It is const so that const checks such as AdjustedTop can use it, hence the cast for the
// exception's state pointer.
void CvxHXLCall::Fail(int32_t iError, int32_t iLine) const
{
    throw XvxExecutorRunTime(const_cast<CvxHXLCall*>(this), iError, iLine, HXLRunTime::kSourceName);
}

// A macro rather than a function, so that __LINE__ names the check that failed.
#define VX_RUN_FAIL(code) Fail((code), __LINE__)

// Builds a frame above the caller's stack: arguments, linkage bytes, automatic variables, then the
// evaluation area. The arguments are already in place, pushed by the caller. uTop and m_iPC are
// changed only after the bounds checks have passed.
void CvxHXLCall::Enter(const CvxHXLProgram& program, int32_t iFunction, uint32_t& uTop, int32_t iReturn,
                       int32_t iCallAdjust, uint32_t uCallerFloor)
{
    const SvxFunctionLayout& function = program.Function(iFunction);
    const uint64_t cStack = StackSize();
    // The top is rounded up to a multiple of four, since a last char argument takes just two
    // bytes. With uTop at 10 and an argument space of 8, uEnd is 12 and the arguments start at 4.
    const uint64_t uEnd = (static_cast<uint64_t>(uTop) + 3) / 4 * 4;
    const int64_t iArguments = static_cast<int64_t>(uEnd) - function.cArgumentSpace;
    // Arguments must lie within the caller's evaluation area; otherwise a call with too few values
    // on the stack would reach into the caller's automatic variables. The signed 64-bit start
    // keeps a shortfall negative instead of wrapping.
    if (iArguments < uCallerFloor)
        VX_RUN_FAIL(evxExecArrayBounds);
    const uint64_t uBase = uEnd + HXLLimits::kLinkageBytes;
    // The header's largest depth counts the automatic variables; verification keeps them within it.
    if (uBase + static_cast<uint64_t>(function.cMaxStack) > cStack)
        VX_RUN_FAIL(evxExecOutOfStack);
    const uint64_t uEvaluation = uBase + static_cast<uint64_t>(function.cAutoSpace);
    // Clearing starts at the unrounded top, so it covers the padding behind the arguments, the
    // linkage bytes and the automatic variables, which therefore start as 0.
    std::memset(StackBase() + uTop, 0, static_cast<size_t>(uEvaluation - uTop));
    StackHandleMarks().ClearFrom(uTop);
    // The result will land where the arguments began, shifted by the call's adjustment: arguments
    // at 4 and an adjustment of 4 put it at 8. The reference mark records how many references
    // exist now, so that Leave can drop those made during the call.
    m_aFrames.emplace_back(&program, iFunction, iReturn, iArguments + iCallAdjust,
                           static_cast<uint32_t>(uBase), static_cast<uint32_t>(uEvaluation), ReferenceMark());
    uTop = static_cast<uint32_t>(uEvaluation);
    // Execution starts behind the function's three header words.
    m_iPC = function.iHeader + 3;
}

// Enter runs first, so a failure in it leaves the program list as it was. The flag and the list
// entry belong together: Leave pops one program for each frame that carries the flag, and the
// frame's plain pointer depends on that entry.
void CvxHXLCall::EnterPublic(std::shared_ptr<CvxHXLProgram> pProgram, int32_t iFunction, uint32_t& uTop,
                             int32_t iReturn, int32_t iCallAdjust, uint32_t uCallerFloor)
{
    Enter(*pProgram, iFunction, uTop, iReturn, iCallAdjust, uCallerFloor);
    m_aFrames.back().fEntered = true;
    m_apPrograms.push_back(std::move(pProgram));
}

// Ends the running function and places its result, the top cResult bytes, where the caller expects
// it. Returns false for the first function, whose frame stays on the stack until the caller runs
// End.
bool CvxHXLCall::Leave(uint32_t& uTop, uint32_t cResult)
{
    // Copied, not referenced, because its fields are still needed after the frame has been popped.
    const SvxFrame frame = m_aFrames.back();
    if (uTop - frame.uEvaluation < cResult)
        VX_RUN_FAIL(evxExecArrayBounds);
    if (m_aFrames.size() == 1)
    {
        // The first function's result is what the call gives back, in either loop, with the references its
        // words own.
        m_abResult.assign(StackBase() + uTop - cResult, StackBase() + uTop);
        // Moving the marks along with the bytes keeps the End that follows from releasing
        // references that the result still carries.
        m_resultMarks.TakeRange(StackHandleMarks(), uTop - cResult, cResult);
        return false;
    }
    const SvxFrame& caller = m_aFrames[m_aFrames.size() - 2];
    const int64_t iResult = frame.iResult;
    // A negative call adjustment could put the result below the caller's evaluation area and over
    // its variables, so the target is checked against that area's start.
    if (iResult < caller.uEvaluation)
        VX_RUN_FAIL(evxExecArrayBounds);
    if (static_cast<uint64_t>(iResult) + cResult > StackSize())
        VX_RUN_FAIL(evxExecOutOfStack);
    // What the frame's words still own goes with the frame, before the result lands over them; the
    // result's words keep theirs.
    StackHandleMarks().ReleaseOwned(static_cast<uint32_t>(iResult), uTop - cResult, StackBase(), StackSize());
    // The words above the top are released too; together with the range before it, this leaves
    // just the result's own words out.
    StackHandleMarks().ReleaseOwned(uTop, UINT32_MAX, StackBase(), StackSize());
    // The ranges may overlap: an 8-byte result moving from 20 to 16 shares bytes 20 to 23 with its
    // source. The marks must follow to the same offset, or the moved handles would lose their
    // owner.
    std::memmove(StackBase() + iResult, StackBase() + uTop - cResult, cResult);
    StackHandleMarks().MoveDown(uTop - cResult, cResult, static_cast<uint32_t>(iResult));
    uTop = static_cast<uint32_t>(iResult) + cResult;
    // References made during the call go with it, so one to its automatic variables can't outlive
    // them. The sweep threshold is then set anew from the smaller count.
    DropReferences(frame.iReferenceMark);
    m_iSweepAt = cReferences() + kSweepGrowth;
    if (frame.fEntered)
        m_apPrograms.pop_back();
    m_aFrames.pop_back();
    m_iPC = frame.iReturn;
    return true;
}

void CvxHXLCall::KeepFramesOnlyLean() noexcept
{
    for (size_t i = 0; i < m_aFrames.size(); ++i)
        KeepFrameOnlyLean(m_aFrames[i]);
}

// Applies an instruction's stack adjustment in 64 bits, so the sum can't wrap before it is
// checked. With a top of 8, an adjustment of -12 gives -4 and fails as below the floor. A top
// equal to the stack's size is allowed.
uint32_t CvxHXLCall::AdjustedTop(uint32_t uTop, int32_t iAdjust, uint32_t uFloor) const
{
    const int64_t iTop = static_cast<int64_t>(uTop) + iAdjust;
    if (iTop < uFloor)
        VX_RUN_FAIL(evxExecArrayBounds);
    if (iTop > StackSize())
        VX_RUN_FAIL(evxExecOutOfStack);
    return static_cast<uint32_t>(iTop);
}

// Drops those of the running frame's references that its evaluation area no longer holds. The top
// is written back first because the run loop keeps it in a local variable. The next sweep waits
// for kSweepGrowth more references than survived, so a frame that truly holds many isn't swept at
// each push.
void CvxHXLCall::Sweep(uint32_t uTop)
{
    SetStackTop(uTop);
    const SvxFrame& frame = m_aFrames.back();
    DropUnheldReferences(frame.iReferenceMark, frame.uEvaluation);
    m_iSweepAt = cReferences() + kSweepGrowth;
}

// Returns the call to the empty state that Begin asks for. The result and its marks are left
// alone, so they can be read after a finished run. Frames go before the programs they point into.
void CvxHXLCall::End() noexcept
{
    DropReferences(0);
    // The handles the stack's words still own, the words of a failed run's frames among them.
    StackHandleMarks().ReleaseOwned(0, UINT32_MAX, StackBase(), StackSize());
    m_aFrames.clear();
    m_apPrograms.clear();
}

// Must run before End, since it finds the program through the running frame. iAt is the word index
// of the failed instruction, which the debug interface turns into a source position; without that
// interface the line is 0.
void CvxHXLCall::Report(const XvxExecutorRunTime& x, int32_t iAt)
{
    // Recorded before the error list is looked up, so the failure code is kept even when there is
    // nowhere to write the message.
    m_iFailure = HXLRunTime::kRunTimeErrorBase + x.Error();
    CvxErrorInterface* pErrors = CvxCore::parcError();
    if (pErrors == nullptr)
        return;
    const CvxHXLProgram* pProgram = m_aFrames.empty() ? nullptr : m_aFrames.back().pProgram;
    const CvxAttrHXLObject* pObject = pProgram != nullptr ? pProgram->pObject() : nullptr;
    const CvxEntity* pEntity = pObject != nullptr ? pObject->Entity() : nullptr;
    const SvxInterfaceIndexCount* pDebug =
        pEntity != nullptr ? pEntity->FindInterfaceType(CvxDebugInterface::Type()) : nullptr;
    const int32_t iLine =
        pDebug != nullptr ? pDebug->Interface<CvxDebugInterface>(0)->GetPosition(iAt, nullptr) : 0;
    pErrors->WriteError(iLine, HXLRunTime::kRunTimeErrorBase + x.Error(),
                        x.strDescription() + CvxString(u" (") + x.FileName() + CvxString(u")"));
}

// Hands the run loop's local stack values to the state that the native works on, and reads the new
// top back. The object is set for each call because a public call may have switched programs since
// the last native. A native that popped below the running frame's evaluation area fails the run
// here.
uint32_t CvxHXLCall::CallNative(PvxNativeFunction pfnNative, uint32_t uTop, int32_t iAdjust, uint32_t uFloor,
                                const CvxHXLProgram& program)
{
    SetStackTop(uTop);
    SetStackAdjustment(iAdjust);
    SetStackFloor(uFloor);
    SetExecutingAttribute(program.pObject());
    pfnNative(this);
    uTop = StackTop();
    if (uTop < uFloor)
        VX_RUN_FAIL(evxExecArrayBounds);
    return uTop;
}

// Looks at the run state after a native. State 1 suspends: the next position and the top are
// saved, and the frames stay for the next Run. State 2 ends the whole call at once, however deep,
// and leaves the result empty. Otherwise the loop goes on, after a sweep if the native made many
// references.
bool CvxHXLCall::StoppedByNative(int32_t iNext, uint32_t uTop, EvxOutcome& outcome)
{
    if (RunState() == 1)
    {
        m_iPC = iNext;
        SetStackTop(uTop);
        outcome = evxSuspended;
        return true;
    }
    if (RunState() == 2)
    {
        End();
        outcome = evxFinished;
        return true;
    }
    if (cReferences() >= m_iSweepAt)
        Sweep(uTop);
    return false;
}

// Starts a call or resumes a suspended one; which of the two follows from m_iPC. The previous
// run's result and failure code are cleared first. A step count of 0 or less means no limit in
// practice.
CvxHXLCall::EvxOutcome CvxHXLCall::Run(double dTime, int64_t cSteps, EvxLoop eLoop)
{
    SetCurrentTime(dTime);
    SetRunState(0);
    m_abResult.clear();
    m_resultMarks.Clear();
    m_iFailure = 0;
    int64_t cStepsLeft = cSteps > 0 ? cSteps : INT64_MAX;
    m_cStepsBeyond = 0;
    if (m_dUntil < std::numeric_limits<double>::infinity())
    {
        // A run that starts at or past the end reads the clock after its first slice.
        const double dSeconds = std::max(0.0, std::min(m_dUntil - dTime, 1e9));
        // The cap of 1e9 seconds keeps the conversion to the clock's ticks in range: in
        // nanoseconds it is 1e18, below the 64-bit limit of about 9.2e18. The steady clock isn't
        // moved by changes to the system time.
        m_tEnd = std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     std::chrono::duration<double>(dSeconds));
        // Splits the budget into a first slice and the rest. Of 100000 steps, 65536 go into
        // cStepsLeft and 34464 wait in m_cStepsBeyond; NextSlice hands those out after looking at
        // the clock.
        m_cStepsBeyond = cStepsLeft - std::min(cStepsLeft, kStepsPerSlice);
        cStepsLeft -= m_cStepsBeyond;
    }
    if (eLoop == evxLoopFast)
        return RunFast(cStepsLeft);
    EvxOutcome outcome = evxFinished;
    RunPlain(cStepsLeft, false, outcome);
    return outcome;
}

// Refills the step count when a slice is used up. False means that the budget or the time is
// spent. Without an end in time nothing was put aside, so the first exhausted count ends the run.
bool CvxHXLCall::NextSlice(int64_t& cStepsLeft, bool fCountThis)
{
    if (m_cStepsBeyond <= 0 || std::chrono::steady_clock::now() >= m_tEnd)
        return false;
    const int64_t cSlice = std::min(m_cStepsBeyond, kStepsPerSlice);
    m_cStepsBeyond -= cSlice;
    // With fCountThis the instruction about to run has passed the counter already and is charged
    // to the new slice. For 100000 steps, the 65537th instruction asks for more and gets 34464 - 1
    // = 34463 left, so exactly 100000 run.
    cStepsLeft = fCountThis ? cSlice - 1 : cSlice;
    return true;
}

// Runs from m_iPC until the call finishes, suspends or fails, and then returns true with the
// outcome set. With fOneInstruction it returns false after an instruction that did none of these,
// with position and top written back, so that another loop can carry on. cStepsLeft is a
// reference, so that loop also sees what is left.
bool CvxHXLCall::RunPlain(int64_t& cStepsLeft, bool fOneInstruction, EvxOutcome& outcome)
{
    unsigned char* const pStack = StackBase();
    const uint32_t cStack = StackSize();
    const CvxOpcodeTable* const pNatives = CvxOpcodeTable::pActive();

    uint32_t uTop = StackTop();
    int32_t iAt = 0;
    // The running frame, cached; reloaded after every call and return.
    const SvxFrame* pFrame = &m_aFrames.back();
    const CvxHXLProgram* pProgram = pFrame->pProgram;
    const int32_t* piCode = pProgram->Code();
    uint32_t uFloor = pFrame->uEvaluation;
    int32_t pc = m_iPC;
    // Needed after Enter and Leave, which set m_iPC and push or pop frames; the cached pointer may
    // refer to a popped frame or a replaced array.
    auto reload = [&]
    {
        pFrame = &m_aFrames.back();
        pProgram = pFrame->pProgram;
        piCode = pProgram->Code();
        uFloor = pFrame->uEvaluation;
        pc = m_iPC;
    };

    // The top is never below the floor, so the subtraction can't wrap: with a top of 12 and a
    // floor of 8, popping 8 compares 4 < 8 and fails. The returned bytes stay readable until
    // something is pushed over them.
    auto pop = [&](uint32_t n) -> unsigned char*
    {
        if (uTop - uFloor < n) [[unlikely]]
            VX_RUN_FAIL(evxExecArrayBounds);
        uTop -= n;
        return pStack + uTop;
    };
    // Most adjustments are 0; the others take the call out of line, which keeps the top in a register.
    auto adjust = [&](int32_t iAdjust)
    {
        if (iAdjust != 0) [[unlikely]]
            uTop = AdjustedTop(uTop, iAdjust, uFloor);
    };
    // Compares the room left instead of adding to the top, which avoids overflow for a large n.
    // The new bytes hold old data until the caller stores into them.
    auto push = [&](uint32_t n) -> unsigned char*
    {
        if (cStack - uTop < n) [[unlikely]]
            VX_RUN_FAIL(evxExecOutOfStack);
        unsigned char* p = pStack + uTop;
        uTop += n;
        return p;
    };
    auto popInt = [&] { return Load<int32_t>(pop(4)); };
    auto pushInt = [&](int32_t i) { Store(push(4), i); };
    auto popID = [&]
    {
        // Entities and attributes alike: {world ID, ID}.
        const unsigned char* p = pop(8);
        return CvxEntityID(Load<int32_t>(p), Load<int32_t>(p + 4));
    };
    auto pushID = [&](const CvxAttributeID& id)
    {
        unsigned char* p = push(8);
        Store(p, id.WorldID());
        Store(p + 4, id.ID());
    };
    // A handle whose reference passes to the stack's word.
    auto pushHandle = [&](CvxObjectHandleBase& h)
    {
        // The push comes before the release: if the stack is full, h still owns the reference and
        // drops it while unwinding. After the push the word lies at uTop - 4.
        unsigned char* p = push(4);
        Store(p, h.Get());
        StackHandleMarks().Set(uTop - 4, h.Release());
    };
    auto pushReference = [&](uint32_t uReference)
    {
        // The reference is stored before a sweep is considered, so the sweep finds it in the
        // evaluation area and keeps it.
        Store(push(4), uReference);
        if (cReferences() >= m_iSweepAt) [[unlikely]]
            Sweep(uTop);
    };
    // A jump from a switch table, which lives in writable static data: an instruction of the running
    // function.
    auto switchTo = [&](int64_t iTarget)
    {
        // Checks the target at run time because the table's offsets may have changed since the
        // code was loaded. It must be a word of this program, owned by the running function and
        // not its header's first word.
        const SvxCodeLayout& layout = pProgram->Layout();
        if (iTarget < 0 || iTarget >= pProgram->cWords() ||
            layout.aiOwner.Data()[iTarget] != pFrame->iFunction ||
            iTarget == pProgram->Function(pFrame->iFunction).iHeader)
            VX_RUN_FAIL(evxExecArrayBounds);
        pc = static_cast<int32_t>(iTarget);
    };
    // A switch table's word i, inside the static block.
    auto tableInt = [&](uint32_t uTable, int64_t i)
    {
        // Computed in 64 bits so that a large index can't wrap past the check. Word 3 of a table
        // at 16 lies at 28 and needs a static block of at least 32 bytes.
        const int64_t iOffset = static_cast<int64_t>(uTable) + 4 * i;
        if (i < 0 || iOffset + 4 > pProgram->cStaticBytes())
            VX_RUN_FAIL(evxExecArrayBounds);
        return Load<int32_t>(pProgram->StaticBytes() + iOffset);
    };
    // A conversion: the value off the stack, the adjustment, the converted value on.
    auto convert = [&]<class From, class To>(int32_t iAdjust, To (*pfnConvert)(From))
    {
        // The operand is popped before the adjustment, which thus applies to the stack beneath it.
        // The sizes may differ: char to double takes 2 bytes off and puts 8 on.
        const From value = Load<From>(pop(sizeof(From)));
        adjust(iAdjust);
        Store(push(sizeof(To)), pfnConvert(value));
        pc += 1;
    };
    // A value's handle taken off the stack: the reference it brought goes with it, once the new entry holds
    // its own.
    auto memberReference = [&](uint32_t uOffset, uint32_t cBytes, const EvxValueKind* pKind)
    {
        // A number the word owns no reference of is refused before anything is made of it; a value of
        // another kind goes with the reference its word gave up.
        const int32_t iWord = popInt();
        // After the pop, uTop is the offset of the word itself, which is where its ownership mark
        // is looked up. The local handle then owns the reference and releases it on return or when
        // a check fails.
        const CvxObjectHandleBase hValue(TakeStackHandle(uTop, iWord));
        if (pKind != nullptr && !IsValueOfKind(hValue.GetPointer(), *pKind))
            VX_RUN_FAIL(evxExecArrayBounds);
        // A size of 0 asks for the rest of the value. In a 16-byte value, offset 12 leaves 4
        // bytes, while offset 20 leaves none instead of wrapping.
        if (cBytes == 0)
        {
            const uint32_t cValue = ReferenceableBytes(hValue);
            cBytes = cValue > uOffset ? cValue - uOffset : 0;
        }
        return MakeObjectReference(hValue, uOffset, cBytes);
    };

    try
    {
        if (pc < 0)
        {
            // The first run: the entry frame.
            const SvxFrame entry = m_aFrames.back();
            // Begin's entry is a placeholder without stack positions; Enter pushes the real frame
            // in its place. The pointer pProgram outlives the pop because m_apPrograms holds the
            // program. The cached pFrame doesn't, which is why reload follows.
            m_aFrames.pop_back();
            Enter(*pProgram, entry.iFunction, uTop, -1, 0, 0);
            m_iSweepAt = cReferences() + kSweepGrowth;
            reload();
        }
        for (;;)
        {
            // The counter is tested before it is lowered, so a budget of n runs n instructions and
            // fails at the next one. The clock is read just when a slice runs out.
            if (cStepsLeft-- == 0 && !NextSlice(cStepsLeft, true)) [[unlikely]]
                VX_RUN_FAIL(evxExecUserBreak);
            // Kept apart from pc, which moves during the instruction, so that a failure is
            // reported at the instruction's own word.
            iAt = pc;
            const int32_t iWord = piCode[pc];
            const int32_t iAdjust = HXLWord::Adjust(iWord);
            switch (HXLWord::Opcode(iWord))
            {
            case FixedOpcode("drop"):
                pop(static_cast<uint32_t>(piCode[pc + 1]));
                adjust(iAdjust);
                pc += 2;
                break;
            case FixedOpcode("drop_C"):
                pop(2);
                adjust(iAdjust);
                pc += 1;
                break;
            case FixedOpcode("drop_I"):
            case FixedOpcode("drop_F"):
                pop(4);
                adjust(iAdjust);
                pc += 1;
                break;
            case FixedOpcode("drop_D"):
                pop(8);
                adjust(iAdjust);
                pc += 1;
                break;

            // Jump offsets count from the word behind the two-word instruction: at position 10, an
            // operand of -4 leads to 10 + 2 - 4 = 8.
            case FixedOpcode("jmp"):
                adjust(iAdjust);
                pc += 2 + piCode[pc + 1];
                break;
            case FixedOpcode("jz"):
            case FixedOpcode("jnz"):
            {
                const bool fZero = popInt() == 0;
                adjust(iAdjust);
                // One comparison serves both opcodes: "jz" jumps when the value is zero, and "jnz"
                // when both sides are false. For "jnz" with 5, fZero is false and so is the opcode
                // test, so they match and the jump is taken.
                const bool fJump = fZero == (HXLWord::Opcode(iWord) == FixedOpcode("jz"));
                pc += 2 + (fJump ? piCode[pc + 1] : 0);
                break;
            }
            case FixedOpcode("jznp"):
            case FixedOpcode("jnznp"):
            {
                // The value stays as the result when the jump is taken, and goes when it is not.
                const int32_t i = popInt();
                // The adjustment comes between taking the value off and putting it back, so it
                // works on the stack beneath the value. "jznp" with 0 jumps and leaves the 0; with
                // 7 it drops the 7 and goes on.
                adjust(iAdjust);
                const bool fJump = (i == 0) == (HXLWord::Opcode(iWord) == FixedOpcode("jznp"));
                if (fJump)
                    pushInt(i);
                pc += 2 + (fJump ? piCode[pc + 1] : 0);
                break;
            }

            case FixedOpcode("push_C"):
                adjust(iAdjust);
                Store(push(2), LowUnit(piCode[pc + 1]));
                pc += 2;
                break;
            case FixedOpcode("push_I"):
            case FixedOpcode("push_Y"):
            case FixedOpcode("push_y"):
            case FixedOpcode("push_F"):
                adjust(iAdjust);
                pushInt(piCode[pc + 1]);
                pc += 2;
                break;
            case FixedOpcode("push_T"):
                adjust(iAdjust);
                // The code holds only the ID; the world's ID is added at run time, which completes
                // the eight bytes that popID expects.
                pushID(CvxAttributeID(pProgram->WorldID(), piCode[pc + 1]));
                pc += 2;
                break;
            case FixedOpcode("push_D"):
                adjust(iAdjust);
                // Copied as bytes because the eight-byte value starts at a four-byte word and may
                // not be aligned for a double.
                std::memcpy(push(8), piCode + pc + 1, 8);
                pc += 3;
                break;
            case FixedOpcode("push_D_align"):
                adjust(iAdjust);
                // Here one more word stands between the opcode and the value, so the value starts
                // at pc + 2 and the instruction takes four words.
                std::memcpy(push(8), piCode + pc + 2, 8);
                pc += 4;
                break;
            case FixedOpcode("push_0"):
            case FixedOpcode("push_1"):
            case FixedOpcode("push_-1"):
                adjust(iAdjust);
                pushInt(HXLWord::Opcode(iWord) == FixedOpcode("push_0")   ? 0
                        : HXLWord::Opcode(iWord) == FixedOpcode("push_1") ? 1
                                                                          : -1);
                pc += 1;
                break;
            case FixedOpcode("push_0.0"):
            case FixedOpcode("push_1.0"):
            case FixedOpcode("push_-1.0"):
                adjust(iAdjust);
                Store(push(4), HXLWord::Opcode(iWord) == FixedOpcode("push_0.0")   ? 0.0f
                               : HXLWord::Opcode(iWord) == FixedOpcode("push_1.0") ? 1.0f
                                                                                   : -1.0f);
                pc += 1;
                break;
            case FixedOpcode("pushd_0.0"):
            case FixedOpcode("pushd_1.0"):
            case FixedOpcode("pushd_-1.0"):
                adjust(iAdjust);
                Store(push(8), HXLWord::Opcode(iWord) == FixedOpcode("pushd_0.0")   ? 0.0
                               : HXLWord::Opcode(iWord) == FixedOpcode("pushd_1.0") ? 1.0
                                                                                    : -1.0);
                pc += 1;
                break;
            case FixedOpcode("push_S"):
            {
                // The units up to a 0 unit or the end of the static block, which code may have written over.
                const uint32_t uStart = static_cast<uint32_t>(piCode[pc + 1]);
                // Rounded down to whole two-byte units: a block of 11 bytes is read up to 10. This
                // keeps the last load inside the block when the closing 0 unit has been
                // overwritten.
                const uint32_t uEnd = pProgram->cStaticBytes() & ~1u;
                CvxString strText;
                for (uint32_t u = uStart; u + 2 <= uEnd; u += 2)
                {
                    const char16_t c = Load<char16_t>(pProgram->StaticBytes() + u);
                    if (c == 0)
                        break;
                    strText.Append(c);
                }
                // The local handle owns the new string until pushHandle passes it on, so a failing
                // adjustment or a full stack still releases it.
                CvxObjectHandleBase h(static_cast<CvxObject*>(new CvxObjectString(std::move(strText))));
                adjust(iAdjust);
                pushHandle(h);
                pc += 2;
                break;
            }
            case FixedOpcode("push_P"):
            {
                const uint32_t uPath = static_cast<uint32_t>(piCode[pc + 1]);
                // The path's own length isn't stored in the instruction, so the reference covers
                // the longest allowed path or the whole IDs left in the block, whichever is less.
                // From 90 in a block of 102 bytes, at most 12 bytes remain.
                const uint32_t cBytes = std::min(kMaxPathBytes, (pProgram->cStaticBytes() - uPath) & ~3u);
                adjust(iAdjust);
                pushReference(MakeObjectReference(pProgram->hStatics(), uPath, cBytes));
                pc += 2;
                break;
            }

            // References reach to the end of their block: an argument's to the end of the argument block, an
            // automatic variable's to the end of the automatic ones, a static's to the end of the static
            // data.
            case FixedOpcode("argument"):
            {
                const int32_t iOffset = piCode[pc + 1];
                adjust(iAdjust);
                // Argument offsets are negative from the frame's base, and the linkage bytes lie
                // between the two. An argument that starts 8 bytes below the linkage gets a
                // reference of 8 bytes, which ends just before it.
                pushReference(MakeReference(evxRegionStack, pFrame->uBase + iOffset,
                                            static_cast<uint32_t>(-HXLLimits::kLinkageBytes - iOffset)));
                pc += 2;
                break;
            }
            case FixedOpcode("autovar"):
            {
                const int32_t iOffset = piCode[pc + 1];
                adjust(iAdjust);
                // With 24 bytes of automatic variables, a reference to offset 16 covers the last 8
                // and so can't reach the evaluation area.
                pushReference(
                    MakeReference(evxRegionStack, pFrame->uBase + iOffset,
                                  static_cast<uint32_t>(pFrame->uEvaluation - pFrame->uBase - iOffset)));
                pc += 2;
                break;
            }
            case FixedOpcode("staticvar"):
            {
                const uint32_t uOffset = static_cast<uint32_t>(piCode[pc + 1]);
                adjust(iAdjust);
                pushReference(
                    MakeObjectReference(pProgram->hStatics(), uOffset, pProgram->cStaticBytes() - uOffset));
                pc += 2;
                break;
            }
            case FixedOpcode("publicvar"):
            {
                // The shared pointer holds the other program while its layout is read. The
                // reference made below is to the static block's own handle, so it doesn't rest on
                // this pointer.
                const std::shared_ptr<CvxHXLProgram> pOther = ProgramOf(ResolveEntity(popID()));
                const SvxPublicLayout* pEntry =
                    pOther != nullptr ? pOther->Layout().FindPublic(piCode[pc + 1]) : nullptr;
                // A public function may carry the symbol as well, so the kind is checked besides
                // the name being found.
                if (pEntry == nullptr || pEntry->kind != SvxPublicLayout::evxVariable)
                    VX_RUN_FAIL(evxExecNoPublicVariable);
                const uint32_t uOffset = static_cast<uint32_t>(pEntry->iOffset);
                adjust(iAdjust);
                pushReference(
                    MakeObjectReference(pOther->hStatics(), uOffset, pOther->cStaticBytes() - uOffset));
                pc += 2;
                break;
            }
            case FixedOpcode("setindex_(i)v"):
            {
                const int32_t i = popInt();
                adjust(iAdjust);
                Store(pProgram->StaticBytes() + piCode[pc + 1], i);
                pc += 2;
                break;
            }

            case FixedOpcode("call_local"):
            {
                // The operand leads from the next instruction to the callee's header, and the
                // owner table turns that word into the function's index. The return position is
                // also pc + 2.
                const int32_t iHeader = pc + 2 + piCode[pc + 1];
                Enter(*pProgram, pProgram->Layout().aiOwner.Data()[iHeader], uTop, pc + 2, iAdjust, uFloor);
                reload();
                break;
            }
            case FixedOpcode("call_public"):
            case FixedOpcode("call_public_t"):
            {
                const int32_t idSymbol = piCode[pc + 1];
                const bool fThroughAttribute = HXLWord::Opcode(iWord) == FixedOpcode("call_public_t");
                // The attribute form has a third word, the size of the argument block. It matters
                // for executables of another kind, since a compiled function's own layout gives
                // its size.
                const int32_t iNext = pc + (fThroughAttribute ? 3 : 2);
                const CvxEntityID idTarget = popID();
                CvxAttribute* pAttribute =
                    fThroughAttribute ? ResolveAttribute(idTarget) : ResolveEntity(idTarget);
                auto* pObject = fThroughAttribute ? dynamic_cast<CvxAttrHXLObject*>(pAttribute) : nullptr;
                if (fThroughAttribute && pObject == nullptr)
                {
                    // Another kind of executable attribute runs the function itself; its result reads as 0.
                    auto* pExecutable = CvxAttributeInterface<CvxExecutableInterface>::Resolve(pAttribute);
                    if (pExecutable == nullptr)
                        VX_RUN_FAIL(evxExecNoPublicFunction);
                    const uint32_t cArguments = static_cast<uint32_t>(piCode[pc + 2]);
                    const unsigned char* pArguments = pop(cArguments);
                    // The arguments are copied out because the result space is pushed over the
                    // same stack bytes before the call is made.
                    std::vector<unsigned char> abArguments(pArguments, pArguments + cArguments);
                    // The references the block's handles own pass to the callee with its bytes.
                    StackHandleMarks().ClearFrom(uTop);
                    const uint32_t cResult = static_cast<uint32_t>(pProgram->CallResultBytes(idSymbol));
                    adjust(iAdjust);
                    // The result space is filled and the top is settled before Execute runs.
                    // Nothing is handed to Execute to write a result into, so these zeros are what
                    // the calling code reads.
                    std::memset(push(cResult), 0, cResult);
                    pExecutable->Execute(idSymbol, abArguments.data(), static_cast<int32_t>(cArguments),
                                         CurrentTime(), nullptr);
                    pc = iNext;
                    break;
                }
                std::shared_ptr<CvxHXLProgram> pOther =
                    pObject != nullptr ? pObject->Program() : ProgramOf(static_cast<CvxEntity*>(pAttribute));
                const int32_t iFunction = pOther != nullptr ? pOther->PublicFunction(idSymbol) : -1;
                if (iFunction < 0)
                    VX_RUN_FAIL(evxExecNoPublicFunction);
                // Ownership of the other program moves into the call's list, which keeps it alive
                // until the function returns. The arguments stay where they are and become the
                // callee's.
                EnterPublic(std::move(pOther), iFunction, uTop, iNext, iAdjust, uFloor);
                reload();
                break;
            }
            case FixedOpcode("exists_public"):
            case FixedOpcode("exists_public_t"):
            {
                // Whether the entity (or the attribute's entity) offers the symbol; nothing offers it when
                // there is no such entity.
                const CvxEntityID idTarget = popID();
                const CvxEntity* pEntity =
                    HXLWord::Opcode(iWord) == FixedOpcode("exists_public") ? idTarget.pEntity() : nullptr;
                if (HXLWord::Opcode(iWord) == FixedOpcode("exists_public_t"))
                {
                    const CvxAttribute* pAttribute = idTarget.pAttribute();
                    pEntity = pAttribute != nullptr ? pAttribute->Entity() : nullptr;
                }
                const std::shared_ptr<CvxHXLProgram> pOther = ProgramOf(pEntity);
                adjust(iAdjust);
                // Variables and functions both count here; the kind isn't looked at, unlike in
                // "publicvar".
                pushInt(pOther != nullptr && pOther->Layout().FindPublic(piCode[pc + 1]) != nullptr ? 1 : 0);
                pc += 2;
                break;
            }
            case FixedOpcode("return"):
            case FixedOpcode("return_v"):
            {
                const uint32_t cResult = HXLWord::Opcode(iWord) == FixedOpcode("return")
                                             ? static_cast<uint32_t>(piCode[pc + 2])
                                             : 0;
                // False means that the first function has returned and its result is saved, so End
                // may now release the stack. Otherwise reload takes up the caller at the position
                // stored in the frame.
                if (!Leave(uTop, cResult))
                {
                    End();
                    outcome = evxFinished;
                    return true;
                }
                reload();
                break;
            }

            case FixedOpcode("offset"):
            {
                // Size 0 and no kind: the reference runs from the offset to the end of the value,
                // whatever its class.
                const uint32_t uReference =
                    memberReference(static_cast<uint32_t>(piCode[pc + 1]), 0, nullptr);
                adjust(iAdjust);
                pushReference(uReference);
                pc += 2;
                break;
            }
            case FixedOpcode("getxx"):
            case FixedOpcode("getyx"):
            case FixedOpcode("getxj"):
            case FixedOpcode("getyj"):
            case FixedOpcode("getzj"):
            case FixedOpcode("getrg"):
            case FixedOpcode("getgg"):
            case FixedOpcode("getbg"):
            case FixedOpcode("getag"):
            case FixedOpcode("getem"):
            case FixedOpcode("gettm"):
            {
                const bool fElement = HXLWord::Opcode(iWord) == FixedOpcode("getem");
                const SvxMember& member = kMembers[HXLWord::Opcode(iWord) - FixedOpcode("getxx")];
                // For "getem" the operand is an element number: 5 gives 0 + 4 * 5 = 20. The other
                // opcodes have no operand word, so pc + 1 must not be read for them.
                const uint32_t uOffset =
                    member.uOffset + (fElement ? 4 * static_cast<uint32_t>(piCode[pc + 1]) : 0);
                const uint32_t uReference = memberReference(uOffset, 4, &member.kind);
                adjust(iAdjust);
                pushReference(uReference);
                pc += fElement ? 2 : 1;
                break;
            }

            case FixedOpcode("attrtype"):
            case FixedOpcode("findinterface0"):
            case FixedOpcode("findinterface"):
            {
                const int32_t opcode = HXLWord::Opcode(iWord);
                // The index was pushed after the entity's ID and must come off first.
                // "findinterface0" carries no index on the stack and means the first offer.
                const int32_t iIndex = opcode == FixedOpcode("findinterface") ? popInt() : 0;
                const CvxEntityID id = popID();
                const CvxEntity* pEntity = ResolveEntity(id);
                const CvxAttribute* pFound = nullptr;
                if (opcode == FixedOpcode("attrtype"))
                    pFound = pEntity->FindAttributeType(piCode[pc + 1]);
                else if (const SvxInterfaceIndexCount* pOffers = pEntity->FindInterfaceType(piCode[pc + 1]))
                    pFound = iIndex >= 0 && iIndex < pOffers->n ? pOffers->Attribute(iIndex) : nullptr;
                adjust(iAdjust);
                // Finding nothing isn't a failure: a default ID is pushed, which the program can
                // test. An index that is negative or past the number of offers ends the same way.
                pushID(pFound != nullptr ? pFound->AttributeID() : CvxAttributeID());
                pc += 2;
                break;
            }
            case FixedOpcode("checkattrtype"):
            {
                const CvxEntityID id = popID();
                // Checks without converting: the same ID goes back on the stack when the type
                // fits, and the run fails when it doesn't.
                if (ResolveAttribute(id)->Type() != piCode[pc + 1])
                    VX_RUN_FAIL(evxExecAttributeType);
                adjust(iAdjust);
                pushID(id);
                pc += 2;
                break;
            }
            case FixedOpcode("comptype"):
            {
                // The path reference lies above the entity's ID, so it is taken first.
                const uint32_t uPath = static_cast<uint32_t>(popInt());
                const CvxEntityID id = popID();
                CvxObjectHandleBase hComponent =
                    CvxObjectComponentProperty::Find(*this, id, uPath, piCode[pc + 1]);
                adjust(iAdjust);
                pushHandle(hComponent);
                pc += 2;
                break;
            }

            case FixedOpcode("cast_(i)f"):
                convert(iAdjust, &Convert<int32_t, float>);
                break;
            case FixedOpcode("cast_(f)i"):
                convert(iAdjust, &ToInt<float>);
                break;
            case FixedOpcode("cast_(i)c"):
                convert(iAdjust, &LowUnit);
                break;
            case FixedOpcode("cast_(c)i"):
                convert(iAdjust, &Convert<uint16_t, int32_t>);
                break;
            case FixedOpcode("cast_(c)f"):
                convert(iAdjust, &Convert<uint16_t, float>);
                break;
            case FixedOpcode("cast_(f)c"):
                convert(iAdjust, &ToChar<float>);
                break;
            case FixedOpcode("cast_(i)d"):
                convert(iAdjust, &Convert<int32_t, double>);
                break;
            case FixedOpcode("cast_(d)i"):
                convert(iAdjust, &ToInt<double>);
                break;
            case FixedOpcode("cast_(f)d"):
                convert(iAdjust, &Convert<float, double>);
                break;
            case FixedOpcode("cast_(d)f"):
                convert(iAdjust, &Convert<double, float>);
                break;
            case FixedOpcode("cast_(c)d"):
                convert(iAdjust, &Convert<uint16_t, double>);
                break;
            case FixedOpcode("cast_(d)c"):
                convert(iAdjust, &ToChar<double>);
                break;

            case FixedOpcode("switch"):
            {
                // The compare list: count, default, then (value, offset) per case.
                const int32_t i = popInt();
                adjust(iAdjust);
                const uint32_t uTable = static_cast<uint32_t>(piCode[pc + 1]);
                const int32_t cCases = tableInt(uTable, 0);
                int32_t iOffset = tableInt(uTable, 1);
                // The first matching case wins, and without a match the default stands. With two
                // cases, default 30 and a first pair of (5, 12), the value 5 matches word 2 and
                // takes 12 from word 3; at position 40 the jump goes to 40 + 2 + 12 = 54.
                for (int32_t k = 0; k < cCases; ++k)
                    if (tableInt(uTable, 2 + 2 * int64_t(k)) == i)
                    {
                        iOffset = tableInt(uTable, 3 + 2 * int64_t(k));
                        break;
                    }
                switchTo(static_cast<int64_t>(pc) + 2 + iOffset);
                break;
            }
            case FixedOpcode("switch_array"):
            {
                // The jump table: count, smallest value, default, then one offset per value.
                const int32_t i = popInt();
                adjust(iAdjust);
                const uint32_t uTable = static_cast<uint32_t>(piCode[pc + 1]);
                // Subtracted in 64 bits, since an int difference could overflow for a very small
                // i. With count 3 and smallest value 10, the value 11 gives index 1 and reads word
                // 4, while 13 gives index 3, which is outside, and takes the default from word 2.
                const int64_t iIndex = static_cast<int64_t>(i) - tableInt(uTable, 1);
                const int32_t iOffset = iIndex >= 0 && iIndex < tableInt(uTable, 0)
                                            ? tableInt(uTable, 3 + iIndex)
                                            : tableInt(uTable, 2);
                switchTo(static_cast<int64_t>(pc) + 2 + iOffset);
                break;
            }

            default:
            {
                const int32_t opcode = HXLWord::Opcode(iWord);
                // Opcodes without a case above are looked up in the table that was active when
                // this run of the loop began.
                const PvxNativeFunction pfnNative = pNatives != nullptr ? pNatives->Handler(opcode) : nullptr;
                // A header is never run; an unresolved name or a withdrawn native stops the program.
                if (pfnNative == nullptr)
                    VX_RUN_FAIL(evxExecIllegalOpcode);
                uTop = CallNative(pfnNative, uTop, iAdjust, uFloor, *pProgram);
                // Moved on before the stop check, so a suspended call resumes behind the native
                // instead of running it again.
                pc += 1;
                if (StoppedByNative(pc, uTop, outcome))
                    return true;
                break;
            }
            }
            if (fOneInstruction)
            {
                // Position and top live in local variables during the loop and must be written
                // back before another loop takes over.
                m_iPC = pc;
                SetStackTop(uTop);
                return false;
            }
        }
    }
    catch (const XvxExecutorRunTime& x)
    {
        // Reported first, because End removes the frame from which the report finds its source
        // line.
        Report(x, iAt);
        End();
        outcome = evxFailed;
        return true;
    }
    catch (...)
    {
        // Exceptions of other types aren't turned into an outcome: the call is emptied, so its
        // references and programs are let go, and the exception passes on to the caller of Run.
        End();
        throw;
    }
}

} // namespace Quillomere
