// The fast loop: threaded dispatch (computed goto) over the code as decoded once for it, the natives the
// executor knows carried out inline, and an automatic variable or argument loaded as one step. Whatever it
// has no handler for, and every case its handlers would refuse, it hands to the plain loop one instruction
// at a time, so that results, errors, stack tops and run states are the plain loop's.
#include "Executor/fastcode.h"
#include "Executor/fastoperators.h"
#include "Executor/fastrepeat.h"
#include "Executor/hxlprogram.h"
#include "Executor/interpreter.h"
#include "Executor/opcodes.h"
#include "Executor/stackbytes.h"

#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>

namespace Quillomere
{

#define VX_LABEL(form, name, refuse, expr) &&form##name,

CvxHXLCall::EvxOutcome CvxHXLCall::RunFast(int64_t cStepsLeft)
{
    EvxOutcome outcome = evxFinished;
    // The entry frame is made by the plain loop, with the first instruction (through a copy of the count,
    // like every hand-over, so that the count itself can stay in a register).
    if (m_iPC < 0)
    {
        int64_t cSteps = cStepsLeft;
        if (RunPlain(cSteps, true, outcome))
            return outcome;
        cStepsLeft = cSteps;
    }

    // clang-format off
    static void* const kLabels[] = {
        &&HandOver, &&Drop, &&Jump, &&JumpZero, &&JumpNotZero, &&PushWord, &&PushDouble, &&Argument, &&AutoVar,
        &&ArgumentLoad, &&AutoVarLoad, &&CallLocal, &&Return, &&NativeCall,
        &&IntNegate, &&IntNot, &&IntComplement, &&IntAdd, &&IntSubtract, &&IntMultiply, &&IntDivide,
        &&IntRemainder, &&IntShiftLeft, &&IntShiftRight, &&IntAnd, &&IntOr, &&IntXor, &&IntEqual, &&IntNotEqual,
        &&IntLess, &&IntGreater, &&IntLessEqual, &&IntGreaterEqual,
        &&FloatNegate, &&FloatNot, &&FloatAdd, &&FloatSubtract, &&FloatMultiply, &&FloatDivide, &&FloatEqual,
        &&FloatNotEqual, &&FloatLess, &&FloatGreater, &&FloatLessEqual, &&FloatGreaterEqual,
        &&DoubleNegate, &&DoubleNot, &&DoubleAdd, &&DoubleSubtract, &&DoubleMultiply, &&DoubleDivide,
        &&DoubleEqual, &&DoubleNotEqual, &&DoubleLess, &&DoubleGreater, &&DoubleLessEqual, &&DoubleGreaterEqual,
        &&LoadWord, &&LoadDouble, &&StoreWord, &&StoreDouble,
        &&IntAddTo, &&IntSubtractFrom, &&IntMultiplyBy, &&IntShiftLeftBy, &&IntShiftRightBy, &&IntAndWith,
        &&IntOrWith, &&IntXorWith, &&FloatAddTo, &&FloatSubtractFrom, &&FloatMultiplyBy, &&DoubleAddTo,
        &&DoubleSubtractFrom, &&DoubleMultiplyBy,
        &&IntPostIncrement, &&IntPreIncrement, &&IntPostDecrement, &&IntPreDecrement,
        &&StoreFrame, &&AddToFrame, &&SubtractFromFrame, &&PostIncrementFrame, &&PreIncrementFrame,
        &&PostDecrementFrame, &&PreDecrementFrame,
        &&FrameLoadDouble, &&DoubleStoreFrame, &&DoubleAddToFrame, &&DoubleSubtractFromFrame,
        &&DoubleMultiplyByFrame, &&StoreFrameDrop, &&AddToFrameDrop, &&SubtractFromFrameDrop, &&StepFrame,
        &&DoubleStoreFrameDrop, &&DoubleAddToFrameDrop, &&DoubleSubtractFromFrameDrop,
        &&DoubleMultiplyByFrameDrop,
        VX_INT_BINARIES(VX_LABEL, BinaryFrameFrame) VX_INT_BINARIES(VX_LABEL, BinaryFrameConstant)
        VX_INT_BINARIES(VX_LABEL, BinaryTopConstant)
        VX_INT_COMPARISONS(VX_LABEL, JumpFrameFrame) VX_INT_COMPARISONS(VX_LABEL, JumpFrameConstant)
        VX_INT_COMPARISONS(VX_LABEL, JumpTopConstant)
        &&DoubleAddFrameFrame, &&DoubleSubtractFrameFrame, &&DoubleMultiplyFrameFrame,
        &&DoubleDivideFrameFrame,
        VX_INT_BINARIES(VX_LABEL, BinaryFrameFrameIntoStore) VX_INT_BINARIES(VX_LABEL, BinaryFrameFrameIntoAdd)
        VX_INT_BINARIES(VX_LABEL, BinaryFrameFrameIntoSubtract)
        VX_INT_BINARIES(VX_LABEL, BinaryFrameConstantIntoStore) VX_INT_BINARIES(VX_LABEL, BinaryFrameConstantIntoAdd)
        VX_INT_BINARIES(VX_LABEL, BinaryFrameConstantIntoSubtract)
        &&DoubleAddFrameFrameInto, &&DoubleSubtractFrameFrameInto, &&DoubleMultiplyFrameFrameInto,
        &&DoubleDivideFrameFrameInto, &&DoubleConstantInto,
        VX_INT_COMPARISONS(VX_LABEL, StepJumpFrameFrame) VX_INT_COMPARISONS(VX_LABEL, StepJumpFrameConstant)
        &&PushWordFrameLoad,
        VX_INT_BINARIES(VX_LABEL, StackBinaryIntoStore) VX_INT_BINARIES(VX_LABEL, StackBinaryIntoAdd)
        VX_INT_BINARIES(VX_LABEL, StackBinaryIntoSubtract)
        VX_INT_BINARIES(VX_LABEL, BinaryFrameFrameCall) VX_INT_BINARIES(VX_LABEL, BinaryFrameConstantCall)
        VX_INT_BINARIES(VX_LABEL, StackBinaryReturn) &&FrameLoadReturn, &&RepeatInto
    };
    // clang-format on
    static_assert(std::size(kLabels) == evxFastOpCount, "a handler per fast op");

    unsigned char* const pStack = StackBase();
    const uint32_t cStack = StackSize();
    const CvxOpcodeTable* const pNatives = CvxOpcodeTable::pActive();
    uint32_t uTop = StackTop();
    // The instruction that ran last before the decoded code was last reloaded, for an error before the next
    // dispatch; otherwise the instruction running is told by its record (pOp), so that dispatch stores none.
    int32_t iAtReload = 0;
    int32_t pc = 0;
    const CvxHXLProgram* pProgram = nullptr;
    std::shared_ptr<const CvxFastCode> pFast;
    const SvxFastOp* aOps = nullptr;
    const SvxFastOp* aSingle = nullptr;
    const SvxFastOp* pOp = nullptr;
    // The running frame's floor; the running frame itself is the last record, read where it is needed (a
    // copy of its address would be one more value to keep across the loop).
    uint32_t uFloor = 0;
    // The running frame's base (offset 0 of its variables) in the stack.
    unsigned char* pBase = pStack;
// The running frame and its decoded code, after every call, return and hand-over (macros rather than
// lambdas, so that the loop's state stays in registers).
#define VX_RELOAD()                                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        if (pFast != nullptr)                                                                                \
            iAtReload = pFast->Position(pOp, iAtReload);                                                     \
        pOp = nullptr;                                                                                       \
        const SvxFrame* const pFrame = &m_aFrames.back();                                                    \
        if (pFrame->pProgram != pProgram || pFast == nullptr || !pFast->IsCurrent())                         \
        {                                                                                                    \
            /* Frames made clean under another decoding (or by an earlier run) are only lean under this. */  \
            const uint64_t uGenerationBefore = pFast != nullptr ? pFast->Generation() : 0;                   \
            const bool fFirst = pFast == nullptr;                                                            \
            pProgram = pFrame->pProgram;                                                                     \
            pFast = pProgram->FastCode();                                                                    \
            aOps = pFast->Ops();                                                                             \
            aSingle = pFast->SingleOps();                                                                    \
            pFast->LinkHandlers(kLabels);                                                                    \
            if (fFirst || pFast->Generation() != uGenerationBefore)                                          \
                KeepFramesOnlyLean();                                                                        \
        }                                                                                                    \
        uFloor = pFrame->uEvaluation;                                                                        \
        pBase = pStack + pFrame->uBase;                                                                      \
        pc = m_iPC;                                                                                          \
    } while (false)

#define VX_PUSH_FRAME_REFERENCE(uOffset, cBytes)                                                             \
    do                                                                                                       \
    {                                                                                                        \
        Store(pStack + uTop, MakeReference(evxRegionStack, (uOffset), (cBytes)));                            \
        uTop += 4;                                                                                           \
        if (cReferences() >= m_iSweepAt) [[unlikely]]                                                        \
            Sweep(uTop);                                                                                     \
    } while (false)

// Every step a record carries out is counted here, once: a handler runs with its steps taken, and gives
// them back when it hands its instruction over or falls back to the single instruction.
#define VX_DISPATCH()                                                                                        \
    do                                                                                                       \
    {                                                                                                        \
        cStepsLeft -= aOps[pc].cSteps;                                                                       \
        if (cStepsLeft < 0) [[unlikely]]                                                                     \
            goto StepsShort;                                                                                 \
        pOp = aOps + pc;                                                                                     \
        goto * pOp->pHandler;                                                                                \
    } while (false)

// The same for a record reached through one of the pointers of the record running: the index is worked out
// only when the steps run short. From here on pc is stale until the next VX_DISPATCH; whatever needs the
// running instruction's offset takes it from pOp.
#define VX_DISPATCH_TO(pTo)                                                                                  \
    do                                                                                                       \
    {                                                                                                        \
        pOp = (pTo);                                                                                         \
        cStepsLeft -= pOp->cSteps;                                                                           \
        if (cStepsLeft < 0) [[unlikely]]                                                                     \
        {                                                                                                    \
            pc = static_cast<int32_t>(pOp - aOps);                                                           \
            goto StepsShort;                                                                                 \
        }                                                                                                    \
        goto * pOp->pHandler;                                                                                \
    } while (false)

// The running instruction as decoded alone, for a superinstruction that cannot run as one: its steps given
// back, the single instruction's taken (never more, as a superinstruction covers the one it starts with).
#define VX_SINGLE()                                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        cStepsLeft += pOp->cSteps;                                                                           \
        pOp = aSingle + (pOp - aOps);                                                                        \
        cStepsLeft -= pOp->cSteps;                                                                           \
        goto* kLabels[pOp->op];                                                                              \
    } while (false)

// A superinstruction's start: cRoom bytes above the top for what its instructions would push.
#define VX_FUSED_STEPS(cRoom)                                                                                \
    if (static_cast<int64_t>(cStack - uTop) < (cRoom))                                                       \
    VX_SINGLE()

// The top moved by an adjustment, with room for cPush bytes after it; out of range goes to the plain loop.
#define VX_ADJUSTED_TOP(uFrom, cPush)                                                                        \
    const int64_t iAdjusted = static_cast<int64_t>(uFrom) + pOp->iAdjust;                                    \
    if (iAdjusted < uFloor || iAdjusted + (cPush) > cStack)                                                  \
        goto HandOver;                                                                                       \
    const uint32_t uAdjusted = static_cast<uint32_t>(iAdjusted)

// A known native's argument block of n bytes below the top, and where its r result bytes go: the block's
// start moved by the adjustment. What the native's own checks would refuse goes to the plain loop.
#define VX_NATIVE_BLOCK(n, r)                                                                                \
    if (uTop - uFloor < static_cast<uint32_t>(n))                                                            \
        goto HandOver;                                                                                       \
    const unsigned char* pArgs = pStack + uTop - (n);                                                        \
    const int64_t iResult = static_cast<int64_t>(uTop) - (n) + pOp->iAdjust;                                 \
    if (iResult < uFloor || iResult + (r) > cStack)                                                          \
        goto HandOver;                                                                                       \
    unsigned char* const pResult = pStack + iResult

// The block of a native whose first word is a reference; a null one goes to the plain loop.
#define VX_REFERENCE_BLOCK(n, r)                                                                             \
    VX_NATIVE_BLOCK(n, r);                                                                                   \
    const uint32_t uReference = Load<uint32_t>(pArgs);                                                       \
    if (uReference == 0)                                                                                     \
    goto HandOver

#define VX_NATIVE_DONE(r)                                                                                    \
    uTop = static_cast<uint32_t>(iResult) + (r);                                                             \
    VX_DISPATCH_TO(pOp->pNext)

#define VX_UNARY(label, T, R, expr)                                                                          \
    label:                                                                                                   \
    {                                                                                                        \
        VX_NATIVE_BLOCK(sizeof(T), sizeof(R));                                                               \
        const T x = Load<T>(pArgs);                                                                          \
        Store<R>(pResult, (expr));                                                                           \
        VX_NATIVE_DONE(sizeof(R));                                                                           \
    }

// A binary operator; refuse is true for the operands the native itself reports (division by zero).
#define VX_BINARY(label, T, R, refuse, expr)                                                                 \
    label:                                                                                                   \
    {                                                                                                        \
        VX_NATIVE_BLOCK(2 * sizeof(T), sizeof(R));                                                           \
        const T x = Load<T>(pArgs);                                                                          \
        const T y = Load<T>(pArgs + sizeof(T));                                                              \
        if (refuse)                                                                                          \
            goto HandOver;                                                                                   \
        Store<R>(pResult, (expr));                                                                           \
        VX_NATIVE_DONE(sizeof(R));                                                                           \
    }

#define VX_COMPARISONS(prefix, T)                                                                            \
    VX_BINARY(prefix##Equal, T, int32_t, false, x == y ? 1 : 0)                                              \
    VX_BINARY(prefix##NotEqual, T, int32_t, false, x != y ? 1 : 0)                                           \
    VX_BINARY(prefix##Less, T, int32_t, false, x < y ? 1 : 0)                                                \
    VX_BINARY(prefix##Greater, T, int32_t, false, x > y ? 1 : 0)                                             \
    VX_BINARY(prefix##LessEqual, T, int32_t, false, x <= y ? 1 : 0)                                          \
    VX_BINARY(prefix##GreaterEqual, T, int32_t, false, x >= y ? 1 : 0)

#define VX_REAL_OPERATORS(prefix, T)                                                                         \
    VX_UNARY(prefix##Negate, T, T, -x)                                                                       \
    VX_UNARY(prefix##Not, T, int32_t, x == T(0) ? 1 : 0)                                                     \
    VX_BINARY(prefix##Add, T, T, false, x + y)                                                               \
    VX_BINARY(prefix##Subtract, T, T, false, x - y)                                                          \
    VX_BINARY(prefix##Multiply, T, T, false, x* y)                                                           \
    VX_BINARY(prefix##Divide, T, T, y == T(0), x / y)                                                        \
    VX_COMPARISONS(prefix, T)

// A value of type T at a reference (the block's first word): read, changed by the expression of the old
// value x and the operand y (at yAt), written back; the result pushed. A null reference goes to the plain
// loop.
#define VX_COMPOUND(label, T, n, yAt, expr, result)                                                          \
    label:                                                                                                   \
    {                                                                                                        \
        VX_REFERENCE_BLOCK(n, sizeof(T));                                                                    \
        [[maybe_unused]] const T y = Load<T>(pArgs + (yAt));                                                 \
        T x;                                                                                                 \
        ReadReference(uReference, &x, sizeof(T));                                                            \
        const T value = (expr);                                                                              \
        WriteReference(uReference, &value, sizeof(T));                                                       \
        Store<T>(pResult, (result));                                                                         \
        VX_NATIVE_DONE(sizeof(T));                                                                           \
    }

// A value read through a reference (loads) or stored through one (stores, the value at vAt).
#define VX_LOAD(label, T)                                                                                    \
    label:                                                                                                   \
    {                                                                                                        \
        VX_REFERENCE_BLOCK(4, sizeof(T));                                                                    \
        T value;                                                                                             \
        ReadReference(uReference, &value, sizeof(T));                                                        \
        Store<T>(pResult, value);                                                                            \
        VX_NATIVE_DONE(sizeof(T));                                                                           \
    }
#define VX_STORE(label, T, n, vAt)                                                                           \
    label:                                                                                                   \
    {                                                                                                        \
        VX_REFERENCE_BLOCK(n, sizeof(T));                                                                    \
        const T value = Load<T>(pArgs + (vAt));                                                              \
        WriteReference(uReference, &value, sizeof(T));                                                       \
        Store<T>(pResult, value);                                                                            \
        VX_NATIVE_DONE(sizeof(T));                                                                           \
    }

// The frame form: the variable at the frame offset b read as x, the operand (the block's last word) as y.
#define VX_FRAME_UPDATE(label, n, expr, result)                                                              \
    label:                                                                                                   \
    {                                                                                                        \
        VX_NATIVE_BLOCK(n, 4);                                                                               \
        unsigned char* const pVariable = pBase + pOp->b;                                                     \
        [[maybe_unused]] const int32_t y = Load<int32_t>(pArgs + (n)-4);                                     \
        [[maybe_unused]] const int32_t x = Load<int32_t>(pVariable);                                         \
        const int32_t value = (expr);                                                                        \
        Store(pVariable, value);                                                                             \
        Store<int32_t>(pResult, (result));                                                                   \
        VX_NATIVE_DONE(4);                                                                                   \
    }

// A double frame form: the variable at the frame offset b read as x, the operand (the block's double) as y.
#define VX_DOUBLE_FRAME_UPDATE(label, expr)                                                                  \
    label:                                                                                                   \
    {                                                                                                        \
        VX_NATIVE_BLOCK(16, 8);                                                                              \
        unsigned char* const pVariable = pBase + pOp->b;                                                     \
        [[maybe_unused]] const double y = Load<double>(pArgs + 8);                                           \
        [[maybe_unused]] const double x = Load<double>(pVariable);                                           \
        const double value = (expr);                                                                         \
        Store(pVariable, value);                                                                             \
        Store<double>(pResult, value);                                                                       \
        VX_NATIVE_DONE(8);                                                                                   \
    }

// A frame form and the drop of its result.
#define VX_FRAME_UPDATE_DROP(label, expr)                                                                    \
    label:                                                                                                   \
    {                                                                                                        \
        VX_NATIVE_BLOCK(8, 4);                                                                               \
        VX_FUSED_STEPS(0);                                                                                   \
        unsigned char* const pVariable = pBase + pOp->b;                                                     \
        [[maybe_unused]] const int32_t y = Load<int32_t>(pArgs + 4);                                         \
        [[maybe_unused]] const int32_t x = Load<int32_t>(pVariable);                                         \
        const int32_t value = (expr);                                                                        \
        Store(pVariable, value);                                                                             \
        Store(pResult, value);                                                                               \
        uTop = static_cast<uint32_t>(iResult);                                                               \
        VX_DISPATCH_TO(pOp->pNext);                                                                          \
    }

// A double frame form and the drop of its result, with the drop's adjustment (c).
#define VX_DOUBLE_FRAME_UPDATE_DROP(label, expr)                                                             \
    label:                                                                                                   \
    {                                                                                                        \
        VX_NATIVE_BLOCK(16, 8);                                                                              \
        const int64_t iDropped = iResult + pOp->c;                                                           \
        if (iDropped < uFloor || iDropped > cStack)                                                          \
            VX_SINGLE();                                                                                     \
        VX_FUSED_STEPS(0);                                                                                   \
        unsigned char* const pVariable = pBase + pOp->b;                                                     \
        [[maybe_unused]] const double y = Load<double>(pArgs + 8);                                           \
        [[maybe_unused]] const double x = Load<double>(pVariable);                                           \
        const double value = (expr);                                                                         \
        Store(pVariable, value);                                                                             \
        Store(pResult, value);                                                                               \
        uTop = static_cast<uint32_t>(iDropped);                                                              \
        VX_DISPATCH_TO(pOp->pNext);                                                                          \
    }

// A superinstruction's operands x and y; refuse is true for those the single instructions report.
#define VX_FUSED_OPERANDS(T, xValue, yValue, refuse, cRoom)                                                  \
    [[maybe_unused]] const T x = (xValue);                                                                   \
    [[maybe_unused]] const T y = (yValue);                                                                   \
    if (refuse)                                                                                              \
        VX_SINGLE();                                                                                         \
    VX_FUSED_STEPS(cRoom)

// The int superinstructions: an operator whose result is pushed, or a comparison and a jump on it, over two
// frame variables, a frame variable and a constant, or the top and a constant.
#define VX_FRAME_X Load<int32_t>(pBase + pOp->a)
#define VX_FRAME_Y Load<int32_t>(pBase + pOp->b)
#define VX_CONSTANT_Y pOp->b
// then: on to the next record by dispatch (VX_THEN_DISPATCH) or straight into the local call whose record
// is next (VX_THEN_CALL), the result its last argument.
#define VX_BINARY_PUSH(label, xValue, yValue, refuse, expr, then)                                            \
    label:                                                                                                   \
    {                                                                                                        \
        VX_FUSED_OPERANDS(int32_t, xValue, yValue, refuse, 8);                                               \
        Store<int32_t>(pStack + uTop, (expr));                                                               \
        uTop += 4;                                                                                           \
        then;                                                                                                \
    }
#define VX_THEN_DISPATCH VX_DISPATCH_TO(pOp->pNext)
#define VX_THEN_CALL                                                                                         \
    pOp = pOp->pNext;                                                                                        \
    goto CallLocal
// The step of a loop's variable first, then its test.
#define VX_STEP_JUMP_ON(label, xValue, yValue, expr)                                                         \
    label:                                                                                                   \
    {                                                                                                        \
        VX_FUSED_STEPS(8);                                                                                   \
        unsigned char* const pStepped = pBase + pOp->iStep;                                                  \
        Store(pStepped, Wrap(Load<uint32_t>(pStepped) + static_cast<uint32_t>(pOp->iStepBy)));               \
        const int32_t x = (xValue);                                                                          \
        const int32_t y = (yValue);                                                                          \
        if (expr)                                                                                            \
            VX_DISPATCH_TO(pOp->pTarget);                                                                    \
        VX_DISPATCH_TO(pOp->pNext);                                                                          \
    }
#define VX_STEP_JUMP_FRAME_FRAME(form, name, refuse, expr)                                                   \
    VX_STEP_JUMP_ON(form##name, VX_FRAME_X, VX_FRAME_Y, expr)
#define VX_STEP_JUMP_FRAME_CONSTANT(form, name, refuse, expr)                                                \
    VX_STEP_JUMP_ON(form##name, VX_FRAME_X, VX_CONSTANT_Y, expr)
#define VX_JUMP_ON(label, cRoom, xValue, yValue, expr)                                                       \
    label:                                                                                                   \
    {                                                                                                        \
        VX_FUSED_STEPS(cRoom);                                                                               \
        const int32_t x = (xValue);                                                                          \
        const int32_t y = (yValue);                                                                          \
        if (expr)                                                                                            \
            VX_DISPATCH_TO(pOp->pTarget);                                                                    \
        VX_DISPATCH_TO(pOp->pNext);                                                                          \
    }
// The result into the frame variable at iTarget: stored, added or subtracted, as the form's name says.
#define VX_BINARY_INTO(label, update, xValue, yValue, refuse, expr)                                          \
    label:                                                                                                   \
    {                                                                                                        \
        VX_BINARY_INTO_BODY(update, xValue, yValue, refuse, expr, 12)                                        \
    }
#define VX_UPDATE_Store(uOld, uValue) (uValue)
#define VX_UPDATE_Add(uOld, uValue) ((uOld) + (uValue))
#define VX_UPDATE_Subtract(uOld, uValue) ((uOld) - (uValue))
// cRoom: the room the single instructions' pushes need; 0 for the top's form, which pushes nothing and takes
// its two operands and the placeholder below them off.
#define VX_BINARY_INTO_BODY(update, xValue, yValue, refuse, expr, cRoom)                                     \
    VX_FUSED_OPERANDS(int32_t, xValue, yValue, refuse, cRoom);                                               \
    [[maybe_unused]] const uint32_t uValue = static_cast<uint32_t>(expr);                                    \
    unsigned char* const pInto = pBase + pOp->iTarget;                                                       \
    [[maybe_unused]] const uint32_t uOld = Load<uint32_t>(pInto);                                            \
    Store(pInto, Wrap(VX_UPDATE_##update(uOld, uValue)));                                                    \
    if ((cRoom) == 0)                                                                                        \
        uTop -= 12;                                                                                          \
    VX_DISPATCH_TO(pOp->pNext);
// A double into the frame variable at iTarget: stored (c 0), added (1), subtracted (2) or multiplied by (3).
#define VX_DOUBLE_INTO(label, xValue, yValue, refuse, expr)                                                  \
    label:                                                                                                   \
    {                                                                                                        \
        VX_FUSED_OPERANDS(double, xValue, yValue, refuse, pOp->iAdjust);                                     \
        const double dValue = (expr);                                                                        \
        unsigned char* const pInto = pBase + pOp->iTarget;                                                   \
        const double dOld = Load<double>(pInto);                                                             \
        Store(pInto, pOp->c == 0   ? dValue                                                                  \
                     : pOp->c == 1 ? dOld + dValue                                                           \
                     : pOp->c == 2 ? dOld - dValue                                                           \
                                   : dOld * dValue);                                                         \
        VX_DISPATCH_TO(pOp->pNext);                                                                          \
    }
#define VX_DOUBLE_FRAME_X Load<double>(pBase + pOp->a)
#define VX_DOUBLE_FRAME_Y Load<double>(pBase + pOp->b)
// The operands at the top, the placeholder below them.
#define VX_STACK_BINARY_INTO(form, name, refuse, expr)                                                       \
    StackBinaryInto##form##name:                                                                             \
    {                                                                                                        \
        if (uTop - uFloor < 12)                                                                              \
            VX_SINGLE();                                                                                     \
        VX_BINARY_INTO_BODY(form, Load<int32_t>(pStack + uTop - 8), Load<int32_t>(pStack + uTop - 4),        \
                            refuse, expr, 0)                                                                 \
    }
#define VX_BINARY_FRAME_FRAME_INTO(form, name, refuse, expr)                                                 \
    VX_BINARY_INTO(BinaryFrameFrameInto##form##name, form, VX_FRAME_X, VX_FRAME_Y, refuse, expr)
#define VX_BINARY_FRAME_CONSTANT_INTO(form, name, refuse, expr)                                              \
    VX_BINARY_INTO(BinaryFrameConstantInto##form##name, form, VX_FRAME_X, VX_CONSTANT_Y, refuse, expr)

// An operator whose result is pushed as a local call's last argument, and the call (the record at iNext)
// made at once.
#define VX_BINARY_FRAME_FRAME_CALL(form, name, refuse, expr)                                                 \
    VX_BINARY_PUSH(form##name, VX_FRAME_X, VX_FRAME_Y, refuse, expr, VX_THEN_CALL)
#define VX_BINARY_FRAME_CONSTANT_CALL(form, name, refuse, expr)                                              \
    VX_BINARY_PUSH(form##name, VX_FRAME_X, VX_CONSTANT_Y, refuse, expr, VX_THEN_CALL)
// An operator over the 8 bytes at the top, and the return (the record at iNext) of its result.
#define VX_THEN_RETURN                                                                                       \
    pOp = pOp->pNext;                                                                                        \
    goto ReturnWord
#define VX_STACK_BINARY_RETURN(form, name, refuse, expr)                                                     \
    VX_TOP_BINARY(form##name, 8, Load<int32_t>(pStack + uTop - 4), refuse, expr, 0, VX_THEN_RETURN)
#define VX_BINARY_FRAME_FRAME(form, name, refuse, expr)                                                      \
    VX_BINARY_PUSH(form##name, VX_FRAME_X, VX_FRAME_Y, refuse, expr, VX_THEN_DISPATCH)
#define VX_BINARY_FRAME_CONSTANT(form, name, refuse, expr)                                                   \
    VX_BINARY_PUSH(form##name, VX_FRAME_X, VX_CONSTANT_Y, refuse, expr, VX_THEN_DISPATCH)
#define VX_JUMP_FRAME_FRAME(form, name, refuse, expr) VX_JUMP_ON(form##name, 8, VX_FRAME_X, VX_FRAME_Y, expr)
#define VX_JUMP_FRAME_CONSTANT(form, name, refuse, expr)                                                     \
    VX_JUMP_ON(form##name, 8, VX_FRAME_X, VX_CONSTANT_Y, expr)
// The top's forms: the operator replaces it, the jump takes it off.
// An operator over the cTaken bytes at the top (x the first word, y as given), its result where they began;
// cRoom, the room the single instructions' pushes need.
#define VX_TOP_BINARY(label, cTaken, yValue, refuse, expr, cRoom, then)                                      \
    label:                                                                                                   \
    {                                                                                                        \
        if (uTop - uFloor < (cTaken))                                                                        \
            VX_SINGLE();                                                                                     \
        const int32_t x = Load<int32_t>(pStack + uTop - (cTaken));                                           \
        const int32_t y = (yValue);                                                                          \
        if (refuse)                                                                                          \
            VX_SINGLE();                                                                                     \
        VX_FUSED_STEPS(cRoom);                                                                               \
        Store<int32_t>(pStack + uTop - (cTaken), (expr));                                                    \
        uTop -= (cTaken)-4;                                                                                  \
        then;                                                                                                \
    }
#define VX_BINARY_TOP_CONSTANT(form, name, refuse, expr)                                                     \
    VX_TOP_BINARY(form##name, 4, pOp->b, refuse, expr, 4, VX_THEN_DISPATCH)
#define VX_JUMP_TOP_CONSTANT(form, name, refuse, expr)                                                       \
    form##name:                                                                                              \
    {                                                                                                        \
        if (uTop - uFloor < 4)                                                                               \
            VX_SINGLE();                                                                                     \
        VX_FUSED_STEPS(4);                                                                                   \
        uTop -= 4;                                                                                           \
        const int32_t x = Load<int32_t>(pStack + uTop);                                                      \
        const int32_t y = pOp->b;                                                                            \
        if (expr)                                                                                            \
            VX_DISPATCH_TO(pOp->pTarget);                                                                    \
        VX_DISPATCH_TO(pOp->pNext);                                                                          \
    }

// Two double frame variables (a and b), the first load's adjustment (c) and a double operator.
#define VX_DOUBLE_FRAME_FRAME(label, refuse, expr)                                                           \
    label:                                                                                                   \
    {                                                                                                        \
        VX_FUSED_OPERANDS(double, VX_DOUBLE_FRAME_X, VX_DOUBLE_FRAME_Y, refuse,                              \
                          static_cast<int64_t>(pOp->c) + 16);                                                \
        Store<double>(pStack + uTop + pOp->c, (expr));                                                       \
        uTop += static_cast<uint32_t>(pOp->c) + 8;                                                           \
        VX_DISPATCH_TO(pOp->pNext);                                                                          \
    }

    try
    {
        VX_RELOAD();
        VX_DISPATCH();

    HandOver:
        // The plain loop counts the instruction's step itself.
        cStepsLeft += pOp->cSteps;
    HandOverTaken:
        m_iPC = pFast->Position(pOp, pc);
        SetStackTop(uTop);
        // The plain loop may make references or handle marks in the running frame.
        KeepFrameOnlyLean(m_aFrames.back());
        // Through copies: what the loop passes by reference would be kept in memory instead of registers.
        if (int64_t cSteps = cStepsLeft; RunPlain(cSteps, true, outcome))
            return outcome;
        else
            cStepsLeft = cSteps;
        uTop = StackTop();
        VX_RELOAD();
        VX_DISPATCH();

    StepsShort:
        // Fewer steps are left than the record carries out: none (a user break), or enough for its first
        // instruction alone; the reference of a fused load with its one step goes to the plain loop. A
        // user break is reported at the instruction that ran last, as the plain loop reports it.
        cStepsLeft += aOps[pc].cSteps;
        if (cStepsLeft == 0)
            goto UserBreak;
        pOp = aSingle + pc;
        if (pOp->cSteps > cStepsLeft)
            goto HandOverTaken;
        cStepsLeft -= pOp->cSteps;
        goto* kLabels[pOp->op];

    UserBreak:
        // Through a copy, like a hand-over's, so that the count stays in a register.
        if (int64_t cSlice = 0; NextSlice(cSlice, false))
        {
            cStepsLeft = cSlice;
            VX_DISPATCH();
        }
        Fail(evxExecUserBreak, __LINE__);

    Drop:
        if (uTop - uFloor < static_cast<uint32_t>(pOp->a))
            goto HandOver;
        {
            VX_ADJUSTED_TOP(uTop - static_cast<uint32_t>(pOp->a), 0);
            uTop = uAdjusted;
        }
        VX_DISPATCH_TO(pOp->pNext);
    Jump:
        pc = pOp->a;
        VX_DISPATCH();
    JumpZero:
        if (uTop - uFloor < 4)
            goto HandOver;
        uTop -= 4;
        pc = Load<int32_t>(pStack + uTop) == 0 ? pOp->a : pOp->iNext;
        VX_DISPATCH();
    JumpNotZero:
        if (uTop - uFloor < 4)
            goto HandOver;
        uTop -= 4;
        pc = Load<int32_t>(pStack + uTop) != 0 ? pOp->a : pOp->iNext;
        VX_DISPATCH();
    PushWord:
    {
        VX_ADJUSTED_TOP(uTop, 4);
        Store(pStack + uAdjusted, pOp->a);
        uTop = uAdjusted + 4;
        VX_DISPATCH_TO(pOp->pNext);
    }
    PushDouble:
    {
        VX_ADJUSTED_TOP(uTop, 8);
        Store(pStack + uAdjusted, pOp->a);
        Store(pStack + uAdjusted + 4, pOp->b);
        uTop = uAdjusted + 8;
        VX_DISPATCH_TO(pOp->pNext);
    }

    // References reach to the end of their block, as the plain loop makes them.
    // The fused loads come here with an adjustment of 0.
    Argument:
    {
        VX_ADJUSTED_TOP(uTop, 4);
        uTop = uAdjusted;
        VX_PUSH_FRAME_REFERENCE(m_aFrames.back().uBase + pOp->a,
                                static_cast<uint32_t>(-HXLLimits::kLinkageBytes - pOp->a));
        VX_DISPATCH_TO(pOp->pNext);
    }
    AutoVar:
    {
        VX_ADJUSTED_TOP(uTop, 4);
        uTop = uAdjusted;
        const SvxFrame& frame = m_aFrames.back();
        VX_PUSH_FRAME_REFERENCE(frame.uBase + pOp->a, frame.uEvaluation - frame.uBase - pOp->a);
        VX_DISPATCH_TO(pOp->pNext);
    }
    // The reference and the load as one: the value comes straight from the frame, the reference is never
    // made.
    ArgumentLoad:
    AutoVarLoad:
        // Without room for the reference, the reference alone fails in the plain loop.
        if (cStack - uTop < 4)
            goto HandOver;
        Store(pStack + uTop, Load<int32_t>(pBase + pOp->a));
        uTop += 4;
        pc = pOp->b;
        VX_DISPATCH();

    // A local call and a return within one program: the frame is made and left here, the way Enter and
    // Leave make and leave it, while nothing they check fails and nothing they tidy is there (handle marks,
    // references the frame made); anything else goes through them. The decoded code stays the caller's.
    CallLocal:
        // The call of a clean function that makes calls runs in the clean loop, which hands back whatever it
        // does not carry out: a call it hands back (with its steps taken) finds what the clean loop found,
        // so that the frame made here is never such a function's. (Marked likely, the branch costs the
        // other loops their registers.)
        if (pOp->iStepBy == evxFastCleanCaller)
        {
            // Through a copy of the count, like a hand-over's.
            int64_t cSteps = cStepsLeft;
            const SvxCleanStop stop = RunClean(pOp, cSteps, uTop);
            cStepsLeft = cSteps;
            pOp = stop.pOp;
            uTop = stop.uTop;
            const SvxFrame& frame = m_aFrames.back();
            uFloor = frame.uEvaluation;
            pBase = pStack + frame.uBase;
            if (!stop.fTaken)
                VX_DISPATCH_TO(pOp);
        }
        {
            const uint32_t uEnd = (uTop + 3u) & ~3u;
            const int64_t iArguments = static_cast<int64_t>(uEnd) - pOp->b;
            const uint64_t uNewBase = static_cast<uint64_t>(uEnd) + HXLLimits::kLinkageBytes;
            if (iArguments >= uFloor &&
                static_cast<uint64_t>(uEnd) + static_cast<uint64_t>(pOp->iStep) <= cStack &&
                StackHandleMarks().IsEmpty()) [[likely]]
            {
                const auto uEvaluation =
                    static_cast<uint32_t>(static_cast<uint64_t>(uEnd) + static_cast<uint64_t>(pOp->c));
                // The padding, the linkage bytes and the variables.
                static_assert(HXLLimits::kLinkageBytes >= 16, "a frame zeroes at least 16 bytes");
                ZeroFrameBytes(pStack + uTop, uEvaluation - uTop);
                // With an adjustment of 0 to 4 the result's place needs no check at the return for a result
                // of up to kLeanResultBytes: it starts at or above the arguments, which are above the
                // caller's floor, and ends at most at the new base, which with the frame's largest depth fits
                // the stack.
                const int64_t iResult = iArguments + pOp->iAdjust;
                static_assert(kLeanResultBytes + 4 <= HXLLimits::kLinkageBytes,
                              "a lean result ends at the base");
                SvxFrame& frame = m_aFrames.Push();
                FillLeanFrame(frame, pProgram, *pOp, static_cast<uint32_t>(uNewBase), uEvaluation, iResult,
                              static_cast<EvxFastLean>(pOp->iStepBy));
                uTop = uEvaluation;
                uFloor = uEvaluation;
                pBase = pStack + uNewBase;
                VX_DISPATCH_TO(pOp->pTarget);
            }
            if (uint32_t uCallTop = uTop; true)
            {
                KeepFrameOnlyLean(m_aFrames.back());
                Enter(*pProgram, pOp->a, uCallTop, pOp->iNext, pOp->iAdjust, uFloor);
                uTop = uCallTop;
            }
            VX_RELOAD();
            VX_DISPATCH();
        }
// A frame whose return has nothing to tidy: a lean and clean frame, or a lean frame (see Return) that made no
// reference and holds no handle marks.
#define VX_LEAN(pFrame)                                                                                      \
    ((pFrame)->eLean == evxFastLeanAndClean ||                                                               \
     ((pFrame)->eLean == evxFastLean && cReferences() == (pFrame)->iReferenceMark &&                         \
      StackHandleMarks().IsEmpty()))
// The rest of a lean frame's return, its result in place: the caller's frame goes on (at a record of the
// running decoding, as the caller's program is the callee's).
#define VX_LEAN_RETURN(uResult, cResult)                                                                     \
    uTop = (uResult) + (cResult);                                                                            \
    pc = pFrame->iReturn;                                                                                    \
    m_iSweepAt = cReferences() + kSweepGrowth;                                                               \
    uFloor = pFrame[-1].uEvaluation;                                                                         \
    pBase = pStack + pFrame[-1].uBase;                                                                       \
    m_aFrames.pop_back();                                                                                    \
    VX_DISPATCH()
    Return:
        // The running frame is the last record, and the caller's the one before it. A lean frame is a
        // local call's (never the first, never entered), whose result's place its call checked.
        if (const SvxFrame* const pFrame = &m_aFrames.back(); VX_LEAN(pFrame))
        {
            const uint32_t cResult = static_cast<uint32_t>(pOp->a);
            if (uTop - pFrame->uEvaluation >= cResult && cResult <= kLeanResultBytes)
            {
                // Read before the result's bytes are written, which the compiler cannot tell apart from
                // the frame record's.
                const auto uResult = static_cast<uint32_t>(pFrame->iResult);
                if (cResult == 4)
                    Store(pStack + uResult, Load<int32_t>(pStack + uTop - 4));
                else
                    std::memmove(pStack + uResult, pStack + uTop - cResult, cResult);
                VX_LEAN_RETURN(uResult, cResult);
            }
        }
        goto ReturnThroughLeave;
    ReturnWord:
        // The return of an int that a fused operator or load has just pushed above the floor.
        if (const SvxFrame* const pFrame = &m_aFrames.back(); VX_LEAN(pFrame))
        {
            const auto uResult = static_cast<uint32_t>(pFrame->iResult);
            Store(pStack + uResult, Load<int32_t>(pStack + uTop - 4));
            VX_LEAN_RETURN(uResult, 4u);
        }
    ReturnThroughLeave:
        if (uint32_t uReturnTop = uTop; Leave(uReturnTop, static_cast<uint32_t>(pOp->a)))
            uTop = uReturnTop;
        else
        {
            End();
            return evxFinished;
        }
        VX_RELOAD();
        VX_DISPATCH();

    NativeCall:
        if (const PvxNativeFunction pfnNative = pNatives != nullptr ? pNatives->Handler(pOp->a) : nullptr)
        {
            KeepFrameOnlyLean(m_aFrames.back());
            uTop = CallNative(pfnNative, uTop, pOp->iAdjust, uFloor, *pProgram);
            pc = pOp->iNext;
            if (StoppedByNative(pc, uTop, outcome))
                return outcome;
            // The native may have withdrawn natives that the decoded code names.
            if (!pFast->IsCurrent())
            {
                m_iPC = pc;
                VX_RELOAD();
            }
            VX_DISPATCH();
        }
        goto HandOver;

        // Int arithmetic wraps in 32 bits; the most negative int divided by -1 is itself, its remainder 0.
        VX_UNARY(IntNegate, int32_t, int32_t, Wrap(0u - static_cast<uint32_t>(x)))
        VX_UNARY(IntNot, int32_t, int32_t, x == 0 ? 1 : 0)
        VX_UNARY(IntComplement, int32_t, int32_t, ~x)
        VX_BINARY(IntAdd, int32_t, int32_t, false, Wrap(static_cast<uint32_t>(x) + static_cast<uint32_t>(y)))
        VX_BINARY(IntSubtract, int32_t, int32_t, false,
                  Wrap(static_cast<uint32_t>(x) - static_cast<uint32_t>(y)))
        VX_BINARY(IntMultiply, int32_t, int32_t, false,
                  Wrap(static_cast<uint32_t>(x) * static_cast<uint32_t>(y)))
        VX_BINARY(IntDivide, int32_t, int32_t, y == 0, x == INT32_MIN && y == -1 ? INT32_MIN : x / y)
        VX_BINARY(IntRemainder, int32_t, int32_t, y == 0, y == -1 ? 0 : x % y)
        VX_BINARY(IntShiftLeft, int32_t, int32_t, false,
                  Wrap(static_cast<uint32_t>(x) << (static_cast<uint32_t>(y) & 31u)))
        VX_BINARY(IntShiftRight, int32_t, int32_t, false, x >> (static_cast<uint32_t>(y) & 31u))
        VX_BINARY(IntAnd, int32_t, int32_t, false, x & y)
        VX_BINARY(IntOr, int32_t, int32_t, false, x | y)
        VX_BINARY(IntXor, int32_t, int32_t, false, x ^ y)
        VX_COMPARISONS(Int, int32_t)
        VX_REAL_OPERATORS(Float, float)
        VX_REAL_OPERATORS(Double, double)

        VX_LOAD(LoadWord, int32_t)
        VX_LOAD(LoadDouble, double)
        VX_STORE(StoreWord, int32_t, 8, 4)
        VX_STORE(StoreDouble, double, 16, 8)
        VX_COMPOUND(IntAddTo, int32_t, 8, 4, Wrap(static_cast<uint32_t>(x) + static_cast<uint32_t>(y)), value)
        VX_COMPOUND(IntSubtractFrom, int32_t, 8, 4, Wrap(static_cast<uint32_t>(x) - static_cast<uint32_t>(y)),
                    value)
        VX_COMPOUND(IntMultiplyBy, int32_t, 8, 4, Wrap(static_cast<uint32_t>(x) * static_cast<uint32_t>(y)),
                    value)
        VX_COMPOUND(IntShiftLeftBy, int32_t, 8, 4,
                    Wrap(static_cast<uint32_t>(x) << (static_cast<uint32_t>(y) & 31u)), value)
        VX_COMPOUND(IntShiftRightBy, int32_t, 8, 4, x >> (static_cast<uint32_t>(y) & 31u), value)
        VX_COMPOUND(IntAndWith, int32_t, 8, 4, x & y, value)
        VX_COMPOUND(IntOrWith, int32_t, 8, 4, x | y, value)
        VX_COMPOUND(IntXorWith, int32_t, 8, 4, x ^ y, value)
        VX_COMPOUND(FloatAddTo, float, 8, 4, x + y, value)
        VX_COMPOUND(FloatSubtractFrom, float, 8, 4, x - y, value)
        VX_COMPOUND(FloatMultiplyBy, float, 8, 4, x* y, value)
        VX_COMPOUND(DoubleAddTo, double, 16, 8, x + y, value)
        VX_COMPOUND(DoubleSubtractFrom, double, 16, 8, x - y, value)
        VX_COMPOUND(DoubleMultiplyBy, double, 16, 8, x* y, value)
        // Increments: the reference alone; the post forms push the old value.
        VX_COMPOUND(IntPostIncrement, int32_t, 4, 0, Wrap(static_cast<uint32_t>(x) + 1u), x)
        VX_COMPOUND(IntPreIncrement, int32_t, 4, 0, Wrap(static_cast<uint32_t>(x) + 1u), value)
        VX_COMPOUND(IntPostDecrement, int32_t, 4, 0, Wrap(static_cast<uint32_t>(x) - 1u), x)
        VX_COMPOUND(IntPreDecrement, int32_t, 4, 0, Wrap(static_cast<uint32_t>(x) - 1u), value)

        VX_FRAME_UPDATE(StoreFrame, 8, y, value)
        VX_FRAME_UPDATE(AddToFrame, 8, Wrap(static_cast<uint32_t>(x) + static_cast<uint32_t>(y)), value)
        VX_FRAME_UPDATE(SubtractFromFrame, 8, Wrap(static_cast<uint32_t>(x) - static_cast<uint32_t>(y)),
                        value)
        VX_FRAME_UPDATE(PostIncrementFrame, 4, Wrap(static_cast<uint32_t>(x) + 1u), x)
        VX_FRAME_UPDATE(PreIncrementFrame, 4, Wrap(static_cast<uint32_t>(x) + 1u), value)
        VX_FRAME_UPDATE(PostDecrementFrame, 4, Wrap(static_cast<uint32_t>(x) - 1u), x)
        VX_FRAME_UPDATE(PreDecrementFrame, 4, Wrap(static_cast<uint32_t>(x) - 1u), value)

        // --- superinstructions -------------------------------------------------------------------------
    FrameLoadDouble:
    {
        if (cStack - uTop < 4)
            goto HandOver;
        VX_ADJUSTED_TOP(uTop, 8);
        Store(pStack + uAdjusted, Load<double>(pBase + pOp->a));
        uTop = uAdjusted + 8;
        pc = pOp->b;
        VX_DISPATCH();
    }

        VX_DOUBLE_FRAME_UPDATE(DoubleStoreFrame, y)
        VX_DOUBLE_FRAME_UPDATE(DoubleAddToFrame, x + y)
        VX_DOUBLE_FRAME_UPDATE(DoubleSubtractFromFrame, x - y)
        VX_DOUBLE_FRAME_UPDATE(DoubleMultiplyByFrame, x * y)

        VX_FRAME_UPDATE_DROP(StoreFrameDrop, y)
        VX_FRAME_UPDATE_DROP(AddToFrameDrop, Wrap(static_cast<uint32_t>(x) + static_cast<uint32_t>(y)))
        VX_FRAME_UPDATE_DROP(SubtractFromFrameDrop, Wrap(static_cast<uint32_t>(x) - static_cast<uint32_t>(y)))

    StepFrame:
    {
        VX_FUSED_STEPS(4);
        unsigned char* const pVariable = pBase + pOp->b;
        Store(pVariable, Wrap(Load<uint32_t>(pVariable) + static_cast<uint32_t>(pOp->a)));
        VX_DISPATCH_TO(pOp->pNext);
    }

        VX_DOUBLE_FRAME_UPDATE_DROP(DoubleStoreFrameDrop, y)
        VX_DOUBLE_FRAME_UPDATE_DROP(DoubleAddToFrameDrop, x + y)
        VX_DOUBLE_FRAME_UPDATE_DROP(DoubleSubtractFromFrameDrop, x - y)
        VX_DOUBLE_FRAME_UPDATE_DROP(DoubleMultiplyByFrameDrop, x * y)

        VX_INT_BINARIES(VX_BINARY_FRAME_FRAME, BinaryFrameFrame)
        VX_INT_BINARIES(VX_BINARY_FRAME_CONSTANT, BinaryFrameConstant)
        VX_INT_BINARIES(VX_BINARY_TOP_CONSTANT, BinaryTopConstant)
        VX_INT_COMPARISONS(VX_JUMP_FRAME_FRAME, JumpFrameFrame)
        VX_INT_COMPARISONS(VX_JUMP_FRAME_CONSTANT, JumpFrameConstant)
        VX_INT_COMPARISONS(VX_JUMP_TOP_CONSTANT, JumpTopConstant)

        VX_DOUBLE_FRAME_FRAME(DoubleAddFrameFrame, false, x + y)
        VX_DOUBLE_FRAME_FRAME(DoubleSubtractFrameFrame, false, x - y)
        VX_DOUBLE_FRAME_FRAME(DoubleMultiplyFrameFrame, false, x * y)
        VX_DOUBLE_FRAME_FRAME(DoubleDivideFrameFrame, y == 0.0, x / y)

        VX_DOUBLE_INTO(DoubleAddFrameFrameInto, VX_DOUBLE_FRAME_X, VX_DOUBLE_FRAME_Y, false, x + y)
        VX_DOUBLE_INTO(DoubleSubtractFrameFrameInto, VX_DOUBLE_FRAME_X, VX_DOUBLE_FRAME_Y, false, x - y)
        VX_DOUBLE_INTO(DoubleMultiplyFrameFrameInto, VX_DOUBLE_FRAME_X, VX_DOUBLE_FRAME_Y, false, x * y)
        VX_DOUBLE_INTO(DoubleDivideFrameFrameInto, VX_DOUBLE_FRAME_X, VX_DOUBLE_FRAME_Y, y == 0.0, x / y)
        VX_DOUBLE_INTO(DoubleConstantInto, 0.0,
                       std::bit_cast<double>(static_cast<uint64_t>(static_cast<uint32_t>(pOp->a)) |
                                             static_cast<uint64_t>(static_cast<uint32_t>(pOp->b)) << 32),
                       false, y)
    PushWordFrameLoad:
    {
        VX_FUSED_STEPS(8);
        Store(pStack + uTop, pOp->a);
        Store(pStack + uTop + 4, Load<int32_t>(pBase + pOp->b));
        uTop += 8;
        VX_DISPATCH_TO(pOp->pNext);
    }
        VX_INT_BINARIES(VX_STACK_BINARY_INTO, Store)
        VX_INT_BINARIES(VX_STACK_BINARY_INTO, Add)
        VX_INT_BINARIES(VX_STACK_BINARY_INTO, Subtract)
        VX_INT_COMPARISONS(VX_STEP_JUMP_FRAME_FRAME, StepJumpFrameFrame)
        VX_INT_COMPARISONS(VX_STEP_JUMP_FRAME_CONSTANT, StepJumpFrameConstant)
        VX_INT_BINARIES(VX_BINARY_FRAME_FRAME_INTO, Store)
        VX_INT_BINARIES(VX_BINARY_FRAME_FRAME_INTO, Add)
        VX_INT_BINARIES(VX_BINARY_FRAME_FRAME_INTO, Subtract)
        VX_INT_BINARIES(VX_BINARY_FRAME_CONSTANT_INTO, Store)
        VX_INT_BINARIES(VX_BINARY_FRAME_CONSTANT_INTO, Add)
        VX_INT_BINARIES(VX_BINARY_FRAME_CONSTANT_INTO, Subtract)
        VX_INT_BINARIES(VX_BINARY_FRAME_FRAME_CALL, BinaryFrameFrameCall)
        VX_INT_BINARIES(VX_BINARY_FRAME_CONSTANT_CALL, BinaryFrameConstantCall)
        VX_INT_BINARIES(VX_STACK_BINARY_RETURN, StackBinaryReturn)
    FrameLoadReturn:
        // A fused load and the return (the record at b) of the int it pushed.
        if (cStack - uTop < 4)
            VX_SINGLE();
        Store(pStack + uTop, Load<int32_t>(pBase + pOp->a));
        uTop += 4;
        pOp = aOps + pOp->b;
        goto ReturnWord;
    RepeatInto:
    {
        // The update's room, which covers the step's: neither moves the top, so it holds for every turn.
        VX_FUSED_STEPS(12);
        const SvxFastRepeated repeated =
            g_apfnFastRepeat[static_cast<size_t>(pOp->iStep)](pBase, *pOp, cStepsLeft);
        cStepsLeft = repeated.cStepsLeft;
        if (repeated.pOp == nullptr)
            VX_SINGLE();
        VX_DISPATCH_TO(repeated.pOp);
    }
    }
    catch (const XvxExecutorRunTime& x)
    {
        Report(x, pFast != nullptr ? pFast->Position(pOp, iAtReload) : iAtReload);
        End();
        return evxFailed;
    }
    catch (...)
    {
        End();
        throw;
    }

#undef VX_RELOAD
#undef VX_PUSH_FRAME_REFERENCE
#undef VX_DISPATCH
#undef VX_DISPATCH_TO
#undef VX_NATIVE_BLOCK
#undef VX_NATIVE_DONE
#undef VX_REFERENCE_BLOCK
#undef VX_UNARY
#undef VX_BINARY
#undef VX_COMPARISONS
#undef VX_REAL_OPERATORS
#undef VX_COMPOUND
#undef VX_LOAD
#undef VX_STORE
#undef VX_FRAME_UPDATE
#undef VX_SINGLE
#undef VX_FUSED_STEPS
#undef VX_ADJUSTED_TOP
#undef VX_DOUBLE_FRAME_UPDATE
#undef VX_FRAME_UPDATE_DROP
#undef VX_DOUBLE_FRAME_UPDATE_DROP
#undef VX_BINARY_FRAME_FRAME
#undef VX_BINARY_FRAME_CONSTANT
#undef VX_BINARY_TOP_CONSTANT
#undef VX_JUMP_FRAME_FRAME
#undef VX_JUMP_FRAME_CONSTANT
#undef VX_JUMP_TOP_CONSTANT
#undef VX_FRAME_X
#undef VX_FRAME_Y
#undef VX_CONSTANT_Y
#undef VX_BINARY_PUSH
#undef VX_JUMP_ON
#undef VX_STEP_JUMP_ON
#undef VX_STEP_JUMP_FRAME_FRAME
#undef VX_STEP_JUMP_FRAME_CONSTANT
#undef VX_BINARY_INTO
#undef VX_BINARY_INTO_BODY
#undef VX_STACK_BINARY_INTO
#undef VX_FUSED_OPERANDS
#undef VX_DOUBLE_INTO
#undef VX_DOUBLE_FRAME_X
#undef VX_DOUBLE_FRAME_Y
#undef VX_BINARY_FRAME_FRAME_INTO
#undef VX_BINARY_FRAME_CONSTANT_INTO
#undef VX_UPDATE_Store
#undef VX_UPDATE_Add
#undef VX_UPDATE_Subtract
#undef VX_THEN_DISPATCH
#undef VX_THEN_CALL
#undef VX_BINARY_FRAME_FRAME_CALL
#undef VX_BINARY_FRAME_CONSTANT_CALL
#undef VX_STACK_BINARY_RETURN
#undef VX_THEN_RETURN
#undef VX_LEAN_RETURN
#undef VX_LEAN
#undef VX_TOP_BINARY
#undef VX_DOUBLE_FRAME_FRAME
}

#undef VX_LABEL

} // namespace Quillomere
