// The fast loop's calls of clean functions (see EvxFastLean) and what those functions mostly do, as a loop of
// their own: a small function, whose few values the compiler keeps in registers, where the whole loop's
// dispatch keeps most of them in memory. It runs while the running frame is lean and clean, and hands
// anything it has no handler for, and every case its handlers would refuse, back to the fast loop as the
// fast loop would meet it, so that results, errors, stops and stack tops are the fast loop's.
#include "Executor/fastcode.h"
#include "Executor/fastoperators.h"
#include "Executor/interpreter.h"
#include "Executor/stackbytes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <utility>

namespace Quillomere
{

namespace
{

// The clean loop's handler of each fast op: the handlers it has, and its stop for every other op.
class CvxCleanHandlers
{
public:
    CvxCleanHandlers(std::initializer_list<std::pair<int32_t, void*>> handlers, void* pStop) noexcept
    {
        m_apHandlers.fill(pStop);
        for (const auto& [op, pHandler] : handlers)
            m_apHandlers[static_cast<size_t>(op)] = pHandler;
    }
    void* operator[](int32_t op) const noexcept { return m_apHandlers[static_cast<size_t>(op)]; }

private:
    std::array<void*, evxFastOpCount> m_apHandlers;
};

} // namespace

void CvxHXLCall::CompleteCleanFrames(SvxFrame* pLast, const CvxHXLProgram* pProgram) const noexcept
{
    const int32_t iReferenceMark = ReferenceMark();
    for (SvxFrame* pFrame = pLast; pFrame->pProgram == nullptr; --pFrame)
        CompleteFrame(*pFrame, pProgram, *pFrame->pCall, iReferenceMark);
}

void CvxHXLCall::HandBackCleanFrames(SvxFrame* pLast, const CvxHXLProgram* pProgram, bool fReturned) noexcept
{
    CompleteCleanFrames(pLast, pProgram);
    m_aFrames.EndAfter(pLast);
    if (fReturned)
        m_iSweepAt = cReferences() + kSweepGrowth;
}

CvxHXLCall::SvxCleanStop CvxHXLCall::RunClean(const SvxFastOp* pCall, int64_t& cStepsCounted, uint32_t uTop)
{
    const SvxFastOp* pOp = pCall;
    // The count runs in a 32-bit word, so that a dispatch takes a record's steps straight from the record;
    // the steps beyond it wait aside until it runs out (see OutOfSteps).
    int64_t cStepsAside = cStepsCounted > INT32_MAX ? cStepsCounted - INT32_MAX : 0;
    auto cStepsLeft = static_cast<int32_t>(cStepsCounted - cStepsAside);
    // Each operator's and comparison's offset in its family of fast ops.
    enum : int32_t
    {
#define VX_OFFSET_ENUM(form, name, refuse, expr) kOffset##name,
        VX_INT_BINARIES(VX_OFFSET_ENUM, ) kBinaries
    };
    enum : int32_t
    {
        VX_INT_COMPARISONS(VX_OFFSET_ENUM, ) kComparisons
    };
#undef VX_OFFSET_ENUM
#define VX_ENTRY(form, name, refuse, expr)                                                                   \
    {static_cast<int32_t>(evxFast##form) + static_cast<int32_t>(kOffset##name), &&form##name},
    // clang-format off
    static const CvxCleanHandlers kHandlers(
        {
            {evxFastCallLocal, &&CallLocal}, {evxFastReturn, &&Return}, {evxFastFrameLoadReturn, &&FrameLoadReturn},
            VX_INT_BINARIES(VX_ENTRY, BinaryFrameFrameCall)
            VX_INT_BINARIES(VX_ENTRY, BinaryFrameConstantCall)
            VX_INT_BINARIES(VX_ENTRY, StackBinaryReturn)
            VX_INT_COMPARISONS(VX_ENTRY, JumpFrameFrame)
            VX_INT_COMPARISONS(VX_ENTRY, JumpFrameConstant)
        },
        &&Stop);
    // clang-format on
#undef VX_ENTRY

    unsigned char* const pStack = StackBase();
    const uint32_t cStack = StackSize();
    // The highest tops with room for 4 and for 8 more bytes, so that a handler's check of its room is one
    // comparison: the running frame's base lies above its linkage bytes, inside the stack. (Opaque to the
    // compiler, which would otherwise work them out again wherever it runs short of registers.)
    static_assert(HXLLimits::kLinkageBytes >= 8, "a stack with a frame holds 8 bytes");
    uint32_t uTopWithRoomFor4 = cStack - 4;
    uint32_t uTopWithRoomFor8 = cStack - 8;
    asm("" : "+m"(uTopWithRoomFor4), "+m"(uTopWithRoomFor8));
    // The running frame (lean and clean while this loop runs), its floor and its base.
    // The frame stack's end follows pFrame only as the loop leaves or makes room: nothing else reads it
    // while the loop runs.
    SvxFrame* pFrame = &m_aFrames.back();
    // Every frame's base lies at least the linkage bytes above its caller's, the first's at least the linkage
    // bytes above the stack's start: a call whose largest depth ends within the linkage bytes times the
    // records' room has a record for its frame (and within the stack, its bytes).
    const auto callLimit = [&]() noexcept
    { return std::min(uint64_t{cStack}, uint64_t{HXLLimits::kLinkageBytes} * m_aFrames.Capacity()); };
    uint64_t uCallLimit = callLimit();
    asm("" : "+m"(uCallLimit));
    // Every frame this loop makes runs the entry frame's program.
    const CvxHXLProgram* const pProgram = pFrame->pProgram;
    uint32_t uFloor = pFrame->uEvaluation;
    unsigned char* pBase = pStack + pFrame->uBase;
    // Nothing this loop carries out makes or drops a reference or a handle mark: whether the stack holds
    // handle marks (the calls' check) holds while it runs, and so does the table's count, which sets the
    // next sweep after a return: set once, as the loop leaves, when a frame has returned.
    bool fReturned = false;
    if (!StackHandleMarks().IsEmpty())
        goto StopAtCall;

// Every step a record carries out is counted here, as the fast loop counts it; too few left, and the fast
// loop meets the record as it would have.
#define VX_CLEAN_DISPATCH(pTo)                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        pOp = (pTo);                                                                                         \
        cStepsLeft -= pOp->cSteps;                                                                           \
        if (cStepsLeft < 0) [[unlikely]]                                                                     \
            goto OutOfSteps;                                                                                 \
        goto* kHandlers[pOp->op];                                                                            \
    } while (false)

    // The first record is the call that makes the first frame, its steps taken.
    goto CallLocal;

OutOfSteps:
    // The record's steps taken from the word: the steps aside fill it again while they last.
    {
        const int64_t cTotal = cStepsAside + cStepsLeft;
        cStepsAside = cTotal > INT32_MAX ? cTotal - INT32_MAX : 0;
        cStepsLeft = static_cast<int32_t>(cTotal - cStepsAside);
        if (cStepsLeft < 0)
            goto Stop;
        goto* kHandlers[pOp->op];
    }
Stop:
    // The record running is handed back untouched, its steps given back.
    cStepsCounted = cStepsAside + cStepsLeft + pOp->cSteps;
    HandBackCleanFrames(pFrame, pProgram, fReturned);
    return {pOp, uTop, false};
StopAtCall:
    // A call whose frame this loop does not make, reached with its steps taken (by itself or with the
    // operator that made its last argument): the fast loop makes it.
    cStepsCounted = cStepsAside + cStepsLeft;
    HandBackCleanFrames(pFrame, pProgram, fReturned);
    return {pOp, uTop, true};

CallLocal:
{
    // As the fast loop makes a lean frame (see there). The call is the entry's, or one of a clean function,
    // which makes only lean calls of clean functions (see CvxFastCode::MarkLeanCalls).
    const uint32_t uEnd = (uTop + 3u) & ~3u;
    const int64_t iArguments = static_cast<int64_t>(uEnd) - pOp->b;
    const uint64_t uNewBase = static_cast<uint64_t>(uEnd) + HXLLimits::kLinkageBytes;
    if (iArguments < uFloor) [[unlikely]]
        goto StopAtCall;
    if (static_cast<uint64_t>(uEnd) + static_cast<uint64_t>(pOp->iStep) > uCallLimit) [[unlikely]]
        goto CallBeyondLimit;
    const auto uEvaluation =
        static_cast<uint32_t>(static_cast<uint64_t>(uEnd) + static_cast<uint64_t>(pOp->c));
    ZeroFrameBytes(pStack + uTop, uEvaluation - uTop);
    const int64_t iResult = iArguments + pOp->iAdjust;
    FillReturnOfFrame(*++pFrame, *pOp, static_cast<uint32_t>(uNewBase), uEvaluation, iResult,
                      evxFastLeanAndClean);
    uTop = uEvaluation;
    uFloor = uEvaluation;
    pBase = pStack + uNewBase;
    VX_CLEAN_DISPATCH(pOp->pTarget);
}

CallBeyondLimit:
    // Beyond the stack the fast loop's call fails; short of records only, the call is made again with room
    // for more.
    if (static_cast<uint64_t>((uTop + 3u) & ~3u) + static_cast<uint64_t>(pOp->iStep) > cStack)
        goto StopAtCall;
    // Complete as the loop leaves them, should the growth throw.
    CompleteCleanFrames(pFrame, pProgram);
    m_aFrames.EndAfter(pFrame);
    m_aFrames.GrowRoom();
    pFrame = &m_aFrames.back();
    uCallLimit = callLimit();
    asm("" : "+m"(uCallLimit));
    goto CallLocal;

// The running frame's return with its result in place: the caller goes on, here while its frame is clean
// too, else in the fast loop (a frame this loop did not make, complete, as are those below it).
#define VX_CLEAN_RETURN(uResult, cResult)                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        uTop = (uResult) + (cResult);                                                                        \
        const SvxFastOp* const pReturn = pFrame->pCall->pNext;                                               \
        fReturned = true;                                                                                    \
        --pFrame;                                                                                            \
        uFloor = pFrame->uEvaluation;                                                                        \
        pBase = pStack + pFrame->uBase;                                                                      \
        if (pFrame->eLean != evxFastLeanAndClean)                                                            \
        {                                                                                                    \
            cStepsCounted = cStepsAside + cStepsLeft;                                                        \
            m_aFrames.EndAfter(pFrame);                                                                      \
            m_iSweepAt = cReferences() + kSweepGrowth;                                                       \
            return {pReturn, uTop, false};                                                                   \
        }                                                                                                    \
        VX_CLEAN_DISPATCH(pReturn);                                                                          \
    } while (false)

Return:
{
    const uint32_t cResult = static_cast<uint32_t>(pOp->a);
    if (uTop - uFloor < cResult || cResult > kLeanResultBytes)
        goto Stop;
    // Read before the result's bytes are written, which the compiler cannot tell apart from the record's.
    const auto uResult = static_cast<uint32_t>(pFrame->iResult);
    if (cResult == 4)
        Store(pStack + uResult, Load<int32_t>(pStack + uTop - 4));
    else
        std::memmove(pStack + uResult, pStack + uTop - cResult, cResult);
    VX_CLEAN_RETURN(uResult, cResult);
}
// The return of an int just pushed above the floor.
ReturnWord:
{
    const auto uResult = static_cast<uint32_t>(pFrame->iResult);
    Store(pStack + uResult, Load<int32_t>(pStack + uTop - 4));
    VX_CLEAN_RETURN(uResult, 4u);
}
FrameLoadReturn:
    if (uTop > uTopWithRoomFor4)
        goto Stop;
    Store(pStack + uTop, Load<int32_t>(pBase + pOp->a));
    uTop += 4;
    goto ReturnWord;

// The fused forms, as the fast loop's: whatever their single instructions would check or refuse stops here
// before anything is done, so that the fast loop meets the record as it was.
#define VX_CLEAN_FRAME_X Load<int32_t>(pBase + pOp->a)
#define VX_CLEAN_FRAME_Y Load<int32_t>(pBase + pOp->b)
#define VX_CLEAN_CONSTANT_Y pOp->b
#define VX_CLEAN_OPERANDS(xValue, yValue, refuse, cRoom)                                                     \
    [[maybe_unused]] const int32_t x = (xValue);                                                             \
    [[maybe_unused]] const int32_t y = (yValue);                                                             \
    if ((refuse) || uTop > uTopWithRoomFor##cRoom)                                                           \
    goto Stop
#define VX_CLEAN_CALL(label, xValue, yValue, refuse, expr)                                                   \
    label:                                                                                                   \
    {                                                                                                        \
        VX_CLEAN_OPERANDS(xValue, yValue, refuse, 8);                                                        \
        Store<int32_t>(pStack + uTop, (expr));                                                               \
        uTop += 4;                                                                                           \
        pOp = pOp->pNext;                                                                                    \
        goto CallLocal;                                                                                      \
    }
#define VX_CLEAN_FRAME_FRAME_CALL(form, name, refuse, expr)                                                  \
    VX_CLEAN_CALL(form##name, VX_CLEAN_FRAME_X, VX_CLEAN_FRAME_Y, refuse, expr)
#define VX_CLEAN_FRAME_CONSTANT_CALL(form, name, refuse, expr)                                               \
    VX_CLEAN_CALL(form##name, VX_CLEAN_FRAME_X, VX_CLEAN_CONSTANT_Y, refuse, expr)
#define VX_CLEAN_STACK_RETURN(form, name, refuse, expr)                                                      \
    form##name:                                                                                              \
    {                                                                                                        \
        if (uTop - uFloor < 8)                                                                               \
            goto Stop;                                                                                       \
        const int32_t x = Load<int32_t>(pStack + uTop - 8);                                                  \
        const int32_t y = Load<int32_t>(pStack + uTop - 4);                                                  \
        if (refuse)                                                                                          \
            goto Stop;                                                                                       \
        Store<int32_t>(pStack + uTop - 8, (expr));                                                           \
        uTop -= 4;                                                                                           \
        goto ReturnWord;                                                                                     \
    }
#define VX_CLEAN_JUMP(label, xValue, yValue, expr)                                                           \
    label:                                                                                                   \
    {                                                                                                        \
        VX_CLEAN_OPERANDS(xValue, yValue, false, 8);                                                         \
        if (expr)                                                                                            \
            VX_CLEAN_DISPATCH(pOp->pTarget);                                                                 \
        VX_CLEAN_DISPATCH(pOp->pNext);                                                                       \
    }
#define VX_CLEAN_JUMP_FRAME_FRAME(form, name, refuse, expr)                                                  \
    VX_CLEAN_JUMP(form##name, VX_CLEAN_FRAME_X, VX_CLEAN_FRAME_Y, expr)
#define VX_CLEAN_JUMP_FRAME_CONSTANT(form, name, refuse, expr)                                               \
    VX_CLEAN_JUMP(form##name, VX_CLEAN_FRAME_X, VX_CLEAN_CONSTANT_Y, expr)

    VX_INT_BINARIES(VX_CLEAN_FRAME_FRAME_CALL, BinaryFrameFrameCall)
    VX_INT_BINARIES(VX_CLEAN_FRAME_CONSTANT_CALL, BinaryFrameConstantCall)
    VX_INT_BINARIES(VX_CLEAN_STACK_RETURN, StackBinaryReturn)
    VX_INT_COMPARISONS(VX_CLEAN_JUMP_FRAME_FRAME, JumpFrameFrame)
    VX_INT_COMPARISONS(VX_CLEAN_JUMP_FRAME_CONSTANT, JumpFrameConstant)

#undef VX_CLEAN_DISPATCH
#undef VX_CLEAN_RETURN
#undef VX_CLEAN_FRAME_X
#undef VX_CLEAN_FRAME_Y
#undef VX_CLEAN_CONSTANT_Y
#undef VX_CLEAN_OPERANDS
#undef VX_CLEAN_CALL
#undef VX_CLEAN_FRAME_FRAME_CALL
#undef VX_CLEAN_FRAME_CONSTANT_CALL
#undef VX_CLEAN_STACK_RETURN
#undef VX_CLEAN_JUMP
#undef VX_CLEAN_JUMP_FRAME_FRAME
#undef VX_CLEAN_JUMP_FRAME_CONSTANT
}

} // namespace Quillomere
