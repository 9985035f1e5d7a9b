// Verified code decoded once for the fast loop: one record per code word, naming the loop's handler for the
// instruction that starts there, with its operands read and its targets made absolute.
#pragma once

#include "Executor/knownnatives.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Quillomere
{

class CvxHXLProgram;

// The fast loop's handlers. Instructions it has no handler of its own for are handed over to the plain loop
// one at a time; so are operand words and instructions no function reaches.
enum EvxFastOp : int32_t
{
    evxFastHandOver,
    evxFastDrop,        // a: the bytes popped
    evxFastJump,        // a: the target
    evxFastJumpZero,    // a: the target
    evxFastJumpNotZero, // a: the target
    evxFastPushWord,    // a: the word
    evxFastPushDouble,  // a, b: the low and high words
    evxFastArgument,    // a: the frame offset
    evxFastAutoVar,     // a: the frame offset
    // "argument" or "autovar" a and a 4-byte load through the reference it made, as one: iNext is the
    // load's offset, b the offset after it.
    evxFastArgumentLoad,
    evxFastAutoVarLoad,
    // a: the function's index; b: its argument space; c and iStep: where its evaluation stack begins and
    // where its largest depth ends, from the argument block's end (the linkage bytes and its automatic
    // space; the linkage bytes and its largest depth); iTarget: its first instruction; iStepBy: the call's
    // EvxFastLean.
    evxFastCallLocal,
    evxFastReturn,     // a: the result bytes
    evxFastNativeCall, // a native the executor does not know, called through its handler; a: its opcode
    // A known native: evxFastNative + its EvxKnownNative - 1; a: its argument bytes.
    evxFastNative,
    // A known store, compound assignment or increment of a frame variable whose reference was never made
    // (a placeholder word holds its slot): b, the variable's frame offset.
    evxFastStoreFrame = evxFastNative + static_cast<int32_t>(evxKnownIntPreDecrement),
    evxFastAddToFrame,
    evxFastSubtractFromFrame,
    evxFastPostIncrementFrame,
    evxFastPreIncrementFrame,
    evxFastPostDecrementFrame,
    evxFastPreDecrementFrame,

    // Superinstructions: a straight run of instructions carried out as one. Each covers cSteps instructions
    // and hands its first one to the fast loop's single handler (the instruction as decoded alone) when
    // fewer steps are left or anything the run would check is not as the fused form needs; so the single
    // instructions keep every result, error and stack top the plain loop gives.
    //
    // A double through a double reference whose 8 bytes the frame holds: a, the frame offset; iAdjust,
    // the load's adjustment; b, the instruction after the load; c, the reference's span.
    evxFastFrameLoadDouble,
    // The double frame forms of the known double store and compound assignments: the variable at the frame
    // offset b, the reference's placeholder below padding to the double.
    evxFastDoubleStoreFrame,
    evxFastDoubleAddToFrame,
    evxFastDoubleSubtractFromFrame,
    evxFastDoubleMultiplyByFrame,
    // A known frame form (store, add to, subtract from) and the "drop_I" of its result: b, the variable.
    evxFastStoreFrameDrop,
    evxFastAddToFrameDrop,
    evxFastSubtractFromFrameDrop,
    // The placeholder of an unmade reference, an increment or decrement of its variable and the drop of
    // the result: b, the variable; a, +1 or -1.
    evxFastStepFrame,
    // A double frame form and the "drop_D" of its result: b, the variable; iAdjust, the assignment's
    // adjustment; c, the drop's.
    evxFastDoubleStoreFrameDrop,
    evxFastDoubleAddToFrameDrop,
    evxFastDoubleSubtractFromFrameDrop,
    evxFastDoubleMultiplyByFrameDrop,
    // An int operator (evxKnownIntAdd .. evxKnownIntXor in order) over two frame variables (a and b, frame
    // offsets), over a frame variable a and the constant b, and over the stack's top and the constant b.
    evxFastBinaryFrameFrame,
    evxFastBinaryFrameConstant = evxFastBinaryFrameFrame + 10,
    evxFastBinaryTopConstant = evxFastBinaryFrameConstant + 10,
    // An int comparison (evxKnownIntEqual .. evxKnownIntGreaterEqual in order) of the same operands and the
    // conditional jump on it: to iTarget when the comparison holds, else to iNext (a "jz" on a comparison
    // is the jump on its inverse).
    evxFastJumpFrameFrame = evxFastBinaryTopConstant + 10,
    evxFastJumpFrameConstant = evxFastJumpFrameFrame + 6,
    evxFastJumpTopConstant = evxFastJumpFrameConstant + 6,
    // A double operator (evxKnownDoubleAdd .. evxKnownDoubleDivide) over two double frame variables whose
    // loads came with no adjustment (a and b, frame offsets).
    evxFastDoubleBinaryFrameFrame = evxFastJumpTopConstant + 6,
    // The placeholder of an unmade reference, an int operator over two frame variables or a frame variable
    // and a constant, and a store, add to or subtract from (c: 0, 1 or 2) of the variable at the frame
    // offset iTarget with the drop of its result: ten operators for each c in turn, so that the handler
    // knows its update without reading it.
    evxFastBinaryFrameFrameInto = evxFastDoubleBinaryFrameFrame + 4,
    evxFastBinaryFrameConstantInto = evxFastBinaryFrameFrameInto + 30,
    // The placeholder of an unmade double reference (with its padding), a double operator over two frame
    // variables (a and b) or a double constant (a and b its low and high words), and a store, add to,
    // subtract from or multiply by (c: 0 to 3) of the double at the frame offset iTarget with the drop of
    // its result, when the run leaves the stack as it found it; iAdjust, the room its pushes need.
    evxFastDoubleBinaryFrameFrameInto = evxFastBinaryFrameConstantInto + 30,
    evxFastDoubleConstantInto = evxFastDoubleBinaryFrameFrameInto + 4,
    // An increment or decrement of a frame variable (its placeholder, the step and the drop), a jump and
    // the comparison and conditional jump it goes to, over two frame variables or a frame variable and a
    // constant: the step of a loop and its test, as one. iStep, the stepped variable; iStepBy, +1 or -1;
    // the rest as the comparison's.
    evxFastStepJumpFrameFrame,
    evxFastStepJumpFrameConstant = evxFastStepJumpFrameFrame + 6,
    // A constant (a, often the placeholder of an unmade reference) and a frame variable's int (frame offset
    // b) pushed as one.
    evxFastPushWordFrameLoad = evxFastStepJumpFrameConstant + 6,
    // An int operator over the 8 bytes at the top and a store, add to or subtract from (c: 0, 1 or 2) of the
    // frame variable at iTarget with its result, the placeholder below the operands taken with them; ten
    // operators for each c in turn.
    evxFastStackBinaryInto,
    // Straight into a local call or a return, without a dispatch between: iNext is the call's or the
    // return's own record, which the handler goes on with. An int operator over two frame variables or a
    // frame variable and a constant whose result is the call's last argument; an int operator over the 8
    // bytes at the top whose result is returned; a frame variable's int (a fused load, b its return)
    // returned.
    evxFastBinaryFrameFrameCall = evxFastStackBinaryInto + 30,
    evxFastBinaryFrameConstantCall = evxFastBinaryFrameFrameCall + 10,
    evxFastStackBinaryReturn = evxFastBinaryFrameConstantCall + 10,
    evxFastFrameLoadReturn = evxFastStackBinaryReturn + 10,
    // An update of a frame variable by an operator (evxFastBinaryFrameFrameInto ..) whose next record is the
    // step and test (evxFastStepJumpFrameFrame ..) that goes back to it: the two as a loop of turns (see
    // fastrepeat.h), the update's record as it was but iStep, the loop's form.
    evxFastRepeatInto,
    evxFastOpCount,
};

// How lean a frame that a local call makes is. A lean frame's result place was checked at the call (see
// CvxHXLCall::RunFast). A frame lean and clean has nothing to tidy at its return either: its call found no
// handle marks, its function's code holds no instruction that makes a reference or a handle mark or runs
// other code (nor calls a function that does), whose local calls are all lean, and the loop makes it only
// lean whenever anything else runs in it (the plain loop, a native, another decoding of the code).
enum EvxFastLean : uint8_t
{
    evxFastNotLean,
    evxFastLean,
    evxFastLeanAndClean,
    // A call's, never a frame's: lean and clean, of a function that makes local calls of its own, whose
    // frames the clean loop makes (see CvxHXLCall::RunClean), lean and clean; the fast loop makes those of
    // the other clean functions itself.
    evxFastCleanCaller,
};

struct SvxFastOp
{
    // The loop's handler for op, filled in once by the first thread to run the code (see LinkHandlers):
    // dispatch then reads it from the record it reads anyway.
    const void* pHandler = nullptr;
    int32_t op = evxFastHandOver;
    int32_t iAdjust = 0;
    // The next instruction's offset (the return point of a call).
    int32_t iNext = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t iTarget = 0;
    // The instructions the record carries out: 1, 2 for a reference fused with its load, more for a
    // superinstruction.
    int32_t cSteps = 1;
    int32_t iStep = 0;
    int32_t iStepBy = 0;
    // The records at iNext and at iTarget (null out of the code), so that going on to either takes one
    // read instead of an index scaled to a record; records of both decodings point into the main one.
    const SvxFastOp* pNext = nullptr;
    const SvxFastOp* pTarget = nullptr;
};

class CvxFastCode
{
public:
    // The program's code decoded against the natives of the active opcode table as they stand.
    explicit CvxFastCode(const CvxHXLProgram& program);
    // The records point into their own code.
    CvxFastCode(const CvxFastCode&) = delete;
    CvxFastCode& operator=(const CvxFastCode&) = delete;

    const SvxFastOp* Ops() const noexcept { return m_aOps.data(); }
    // Each instruction as decoded alone, superinstructions undone: what a superinstruction that cannot run
    // as one hands over to.
    const SvxFastOp* SingleOps() const noexcept { return m_aSingle.data(); }
    // The offset of the instruction that a record of either decoding stands for; iOtherwise for a pointer to
    // neither (null among them).
    int32_t Position(const SvxFastOp* pOp, int32_t iOtherwise) const noexcept
    {
        for (const std::vector<SvxFastOp>* paOps : {&std::as_const(m_aOps), &m_aSingle})
            if (std::less_equal<>()(paOps->data(), pOp) && std::less<>()(pOp, paOps->data() + paOps->size()))
                return static_cast<int32_t>(pOp - paOps->data());
        return iOtherwise;
    }
    // False once a native has been withdrawn or the opcode table changed since the decoding.
    bool IsCurrent() const noexcept;
    // The opcode table's generation the code was decoded against.
    uint64_t Generation() const noexcept { return m_uGeneration; }
    // Each record's handler address, from the loop's table of them by op, filled in once (by the first of
    // the threads that run the code).
    void LinkHandlers(const void* const* apByOp) const;

private:
    SvxFastOp Decode(const CvxHXLProgram& program, int32_t iAt) const;
    // The reference made at iAt, when only a known store, compound assignment or increment takes it with
    // nothing but arithmetic between (no jump lands there), is left unmade.
    void ElideReference(int32_t iAt, int64_t cSpan, const std::vector<bool>& afTarget);
    // The superinstruction that starts at iAt, when a run that one covers does.
    void Fuse(int32_t iAt);
    // The double compound assignment of a frame variable that starts at iAt, as one.
    void FuseDoubleInto(int32_t iAt);
    // Each record's pNext and pTarget, once the decoding is final.
    void LinkRecords();
    // Each local call's EvxFastLean, from its adjustment and what its callee's code holds.
    void MarkLeanCalls(const CvxHXLProgram& program);

    // Mutable for the handler addresses only, written once under m_handlersMade before any thread reads them.
    mutable std::vector<SvxFastOp> m_aOps;
    std::vector<SvxFastOp> m_aSingle;
    mutable std::once_flag m_handlersMade;
    uint64_t m_uGeneration;
};

} // namespace Quillomere
