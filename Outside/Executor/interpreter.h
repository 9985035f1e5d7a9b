// The interpreter of HXL word code: one call of a function with its stack, its frames and the loop that runs
// them, suspended when a native function puts it to sleep and resumed later.
#pragma once

#include "Executor/fastcode.h"
#include "Executor/hxlprogram.h"

#include "Core/script/executor.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Quillomere
{

namespace HXLRunTime
{
// The source name the executor's own run-time errors carry.
inline constexpr const char* kSourceName = "executor";
// A run-time error's entry in the error list carries this plus the error's number.
inline constexpr int32_t kRunTimeErrorBase = 28000;
} // namespace HXLRunTime

// A call's stack is its executor state's. A frame on it is the argument block, 20 reserved zero bytes, the
// zeroed automatic variables and then the evaluation stack; the frame's base is the first byte after the
// reserved ones (offset 0 of its variables). Return points, callers and the running objects are kept in
// frame records beside the stack, never in its bytes.
//
// Every instruction takes its operands off the stack, adds its signed adjustment to the top and pushes its
// result; a native function gets the adjustment through the state. The stack is checked at every access:
// run-time error 4 beyond its end, 8 below the running frame's evaluation stack. References are entries of
// the state's table, made by "argument", "autovar", "staticvar", "publicvar", "push_P", "offset" and the
// "get" instructions; those a function made are dropped when it returns, and those no slot of its stack holds
// any more are swept away whenever the table has grown by 64 since the last sweep.
class CvxHXLCall : public CvxExecutorState
{
public:
    enum EvxOutcome : int32_t
    {
        evxFinished,  // the function returned, or a native function halted the call
        evxSuspended, // a native function put it to sleep until its wake-up time
        evxFailed,    // a run-time error ended it (reported in the core's error list)
    };
    // How the code runs: the fast loop over the code as decoded once for it, or the plain loop that decodes
    // every instruction as it reaches it. Both give the same results, errors, stack and run states.
    enum EvxLoop : int32_t
    {
        evxLoopFast,
        evxLoopPlain,
    };

    // A call of the program's function with its argument block filled from the bytes: missing bytes are 0,
    // surplus ones are left out. The block's handle arguments, by the function's published signature, give
    // the call the references they hold.
    CvxHXLCall(std::shared_ptr<CvxHXLProgram> pProgram, int32_t iFunction, const void* pArguments,
               int32_t cArguments);
    // A call that has ended begins another of an object of the same world, reusing its stack and tables;
    // false (and nothing done) for a call still running or asleep, or another object.
    bool Begin(std::shared_ptr<CvxHXLProgram> pProgram, int32_t iFunction, const void* pArguments,
               int32_t cArguments);
    CvxHXLCall(const CvxHXLCall&) = delete;
    CvxHXLCall& operator=(const CvxHXLCall&) = delete;
    ~CvxHXLCall() override;

    // Runs from where the call stands with dTime as the current time, for at most cSteps instructions (0: no
    // limit; beyond it run-time error 2). A run-time error ends the call and writes one entry to the core's
    // error list: the line the failing entity's debug attribute gives for the failing instruction (0 without
    // one), code 28000 + the error's code, and its message followed by the source name in parentheses.
    EvxOutcome Run(double dTime, int64_t cSteps, EvxLoop eLoop = evxLoopFast);
    // The program time a run may reach: a run that starts at dTime stops with run-time error 2 once it has
    // run for dUntil - dTime seconds of real time, so that a call that never sleeps cannot run on past it.
    // Infinity, the default (and what Begin sets again), sets no end.
    void SetUntil(double dUntil) noexcept { m_dUntil = dUntil; }
    double Until() const noexcept { return m_dUntil; }

    // What the last run that finished by its first function's return gave back (nothing after a void
    // return, a halt or a failure), and the code of the run-time error that ended the last failed run. A
    // handle in the result carries the reference the result's word owned, which passes to the caller.
    const std::vector<uint8_t>& Result() const noexcept { return m_abResult; }
    int32_t FailureCode() const noexcept { return m_iFailure; }
    // The result's first word as a handle whose reference passes to the caller: false when the word holds a
    // number the result owns no reference of (0, the null handle, is taken).
    bool TakeResultHandle() noexcept;
    // Lets go of the references the result's words still own, for a caller that takes none of them.
    void ReleaseResultHandles() noexcept;

private:
    // The reference table is swept each time it has grown by this many entries.
    static constexpr int32_t kSweepGrowth = 64;

    struct SvxFrame
    {
        // Left unfilled: the fast loop fills a new record in place, field by field.
        SvxFrame() noexcept {}
        SvxFrame(const CvxHXLProgram* pProgram, int32_t iFunction, int32_t iReturn, int64_t iResult,
                 uint32_t uBase, uint32_t uEvaluation, int32_t iReferenceMark) noexcept
            : pProgram(pProgram), iFunction(iFunction), iReturn(iReturn), uBase(uBase),
              uEvaluation(uEvaluation), iReferenceMark(iReferenceMark), iResult(iResult)
        {
        }

        const CvxHXLProgram* pProgram;
        int32_t iFunction;
        // Where the caller goes on, in the caller's code.
        int32_t iReturn;
        uint32_t uBase;
        uint32_t uEvaluation;
        int32_t iReferenceMark;
        // The frame entered another object's program, which the call holds while it runs.
        bool fEntered = false;
        // The result's place, which the fast loop's call checked against the caller's evaluation stack
        // and the stack's end for a result of up to kLeanResultBytes: a return of no more, with nothing
        // to tidy, need not check it again (evxFastNotLean for the frames the plain loop makes).
        EvxFastLean eLean = evxFastNotLean;
        // Where the result lands: the argument block's start moved by the call instruction's adjustment.
        int64_t iResult;
        // The local call's record in the decoded code (its pNext the caller's return point), for the lean
        // frames the fast loop and the clean loop make (unset for the others).
        const SvxFastOp* pCall = nullptr;
    };
    static constexpr uint32_t kLeanResultBytes = HXLLimits::kLinkageBytes - 4;

    // The frame records, grown by doubling: a push that fits is a compare and an increment, inline in the
    // fast loop's call (a vector's emplace is not always inlined there, and zeroes what is filled anyway).
    class CvxFrameStack
    {
    public:
        CvxFrameStack() = default;
        CvxFrameStack(const CvxFrameStack&) = delete;
        CvxFrameStack& operator=(const CvxFrameStack&) = delete;
        ~CvxFrameStack() { delete[] m_pBegin; }

        bool empty() const noexcept { return m_pEnd == m_pBegin; }
        size_t size() const noexcept { return static_cast<size_t>(m_pEnd - m_pBegin); }
        SvxFrame* data() noexcept { return m_pBegin; }
        SvxFrame& back() noexcept { return m_pEnd[-1]; }
        const SvxFrame& back() const noexcept { return m_pEnd[-1]; }
        SvxFrame& operator[](size_t i) noexcept { return m_pBegin[i]; }
        // A new last record, left unfilled.
        SvxFrame& Push()
        {
            if (m_pEnd == m_pCapacity) [[unlikely]]
                Grow();
            return *m_pEnd++;
        }
        template <class... Args>
        SvxFrame& emplace_back(Args&&... args)
        {
            SvxFrame& frame = Push();
            frame = SvxFrame(std::forward<Args>(args)...);
            return frame;
        }
        void pop_back() noexcept { --m_pEnd; }
        // For a loop that keeps the last record's address itself: the records the room holds, twice that
        // room (the records move), and the records made to end after pLast.
        size_t Capacity() const noexcept { return static_cast<size_t>(m_pCapacity - m_pBegin); }
        void GrowRoom() { Grow(); }
        void EndAfter(SvxFrame* pLast) noexcept { m_pEnd = pLast + 1; }
        void clear() noexcept { m_pEnd = m_pBegin; }

    private:
        void Grow();

        SvxFrame* m_pBegin = nullptr;
        SvxFrame* m_pEnd = nullptr;
        SvxFrame* m_pCapacity = nullptr;
    };

    // A frame in which anything but the fast loop's handlers of a clean function may run (see EvxFastLean)
    // is only lean, or not lean.
    static void KeepFrameOnlyLean(SvxFrame& frame) noexcept
    {
        if (frame.eLean == evxFastLeanAndClean)
            frame.eLean = evxFastLean;
    }
    void KeepFramesOnlyLean() noexcept;
    // A lean frame's record, filled in place for the local call's record (a record built elsewhere and
    // copied in stalls on its narrow stores).
    [[gnu::always_inline]] void FillLeanFrame(SvxFrame& frame, const CvxHXLProgram* pProgram,
                                              const SvxFastOp& call, uint32_t uBase, uint32_t uEvaluation,
                                              int64_t iResult, EvxFastLean eLean) const noexcept
    {
        FillReturnOfFrame(frame, call, uBase, uEvaluation, iResult, eLean);
        CompleteFrame(frame, pProgram, call, ReferenceMark());
    }
    // What a lean frame's return reads, and a null program: the clean loop fills no more while it runs
    // (nothing else reads its frames then), and the rest as it hands the run back (see CompleteCleanFrames).
    [[gnu::always_inline]] static void FillReturnOfFrame(SvxFrame& frame, const SvxFastOp& call,
                                                         uint32_t uBase, uint32_t uEvaluation,
                                                         int64_t iResult, EvxFastLean eLean) noexcept
    {
        frame.pProgram = nullptr;
        frame.uBase = uBase;
        frame.uEvaluation = uEvaluation;
        frame.eLean = eLean;
        frame.iResult = iResult;
        frame.pCall = &call;
    }
    // The rest of a lean frame's record: what its call leaves to a return through Leave, a fault's report or
    // another loop.
    [[gnu::always_inline]] static void CompleteFrame(SvxFrame& frame, const CvxHXLProgram* pProgram,
                                                     const SvxFastOp& call, int32_t iReferenceMark) noexcept
    {
        frame.pProgram = pProgram;
        frame.iFunction = call.a;
        frame.iReturn = call.iNext;
        frame.iReferenceMark = iReferenceMark;
        frame.fEntered = false;
    }
    // Completes the records the clean loop made, the last ones down to pLast (those with a null program: the
    // frames below them were complete as it began), all of its running program. Cold, as the loop leaves:
    // kept out of the way of the loop's registers.
    [[gnu::cold]] void CompleteCleanFrames(SvxFrame* pLast, const CvxHXLProgram* pProgram) const noexcept;
    // The clean loop's exit to the fast loop: its records completed and ended after pLast, and the reference
    // sweep moved on when the loop returned from a frame (one may have dropped references).
    [[gnu::cold]] void HandBackCleanFrames(SvxFrame* pLast, const CvxHXLProgram* pProgram,
                                           bool fReturned) noexcept;
    // Pushes a frame for the function over the argument block that ends at the top rounded up to 4 bytes.
    void Enter(const CvxHXLProgram& program, int32_t iFunction, uint32_t& uTop, int32_t iReturn,
               int32_t iCallAdjust, uint32_t uCallerFloor);
    // A public function of another object: the program is held while the frame lives.
    void EnterPublic(std::shared_ptr<CvxHXLProgram> pProgram, int32_t iFunction, uint32_t& uTop,
                     int32_t iReturn, int32_t iCallAdjust, uint32_t uCallerFloor);
    // Pops the running frame with the cResult bytes at the top as its result; false when it was the first,
    // whose result becomes the call's.
    bool Leave(uint32_t& uTop, uint32_t cResult);
    // The top moved by an instruction's adjustment: run-time error 8 below the floor, 4 beyond the stack.
    uint32_t AdjustedTop(uint32_t uTop, int32_t iAdjust, uint32_t uFloor) const;
    void Sweep(uint32_t uTop);
    void End() noexcept;
    // Keeps the error's code as the call's failure and writes it to the core's error list.
    void Report(const XvxExecutorRunTime& x, int32_t iAt);
    // The plain loop from where the call stands: true when the call stopped, with its outcome; with
    // fOneInstruction false after one instruction that left it running.
    bool RunPlain(int64_t& cStepsLeft, bool fOneInstruction, EvxOutcome& outcome);
    EvxOutcome RunFast(int64_t cStepsLeft);
    // Where the clean loop handed the run back to the fast loop: the record to go on with and, when fTaken,
    // with its steps taken (a local call whose frame the fast loop makes), else to be dispatched as it is;
    // and the stack's top. The running frame is the last record.
    struct SvxCleanStop
    {
        const SvxFastOp* pOp;
        uint32_t uTop;
        bool fTaken;
    };
    // The fast loop's run of clean frames (see EvxFastLean), from a local call of a clean function whose
    // steps are taken, while the running frame is lean and clean and its records are among the few this
    // loop carries out; cStepsLeft is counted down as the fast loop counts it.
    SvxCleanStop RunClean(const SvxFastOp* pCall, int64_t& cStepsLeft, uint32_t uTop);
    // A native called over the running frame's stack: the top after it (run-time error 8 below the floor).
    uint32_t CallNative(PvxNativeFunction pfnNative, uint32_t uTop, int32_t iAdjust, uint32_t uFloor,
                        const CvxHXLProgram& program);
    // After a native: true when it put the call to sleep (to go on at iNext) or halted it, with the outcome.
    bool StoppedByNative(int32_t iNext, uint32_t uTop, EvxOutcome& outcome);
    [[noreturn]] void Fail(int32_t iError, int32_t iLine) const;
    // The loops count their steps down in slices when a run has an end in time: at a slice's end the
    // clock is read and, before the end and with steps beyond the slice, the next slice begins (true, with
    // its count less the step being taken when fCountThis). False: the run stops with a user break.
    bool NextSlice(int64_t& cStepsLeft, bool fCountThis);

    CvxFrameStack m_aFrames;
    // The call's own program first, then those of the public functions it is running.
    std::vector<std::shared_ptr<CvxHXLProgram>> m_apPrograms;
    int32_t m_iPC;
    int32_t m_iSweepAt;
    std::vector<uint8_t> m_abResult;
    // Which words of the result own the handles they hold, moved there from the stack.
    CvxHandleMarks m_resultMarks;
    int32_t m_iFailure = 0;
    double m_dUntil;
    // The steps beyond the running slice, and the clock's reading at which the run must stop.
    int64_t m_cStepsBeyond = 0;
    std::chrono::steady_clock::time_point m_tEnd;
};

} // namespace Quillomere
