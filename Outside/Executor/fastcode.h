// Verified code decoded once for the fast loop: one record per code word, naming the loop's handler for the
// instruction that starts there, with its operands read and its targets made absolute.
#pragma once

#include "Executor/knownnatives.h"

#include <cstdint>
#include <memory>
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
    evxFastCallLocal,  // a: the function's index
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
    evxFastOpCount,
};

struct SvxFastOp
{
    int32_t op = evxFastHandOver;
    int32_t iAdjust = 0;
    // The next instruction's offset (the return point of a call).
    int32_t iNext = 0;
    int32_t a = 0;
    int32_t b = 0;
};

class CvxFastCode
{
public:
    // The program's code decoded against the natives of the active opcode table as they stand.
    explicit CvxFastCode(const CvxHXLProgram& program);

    const SvxFastOp* Ops() const noexcept { return m_aOps.data(); }
    // False once a native has been withdrawn or the opcode table changed since the decoding.
    bool IsCurrent() const noexcept;

private:
    SvxFastOp Decode(const CvxHXLProgram& program, int32_t iAt) const;
    // The reference made at iAt, when only a known store, compound assignment or increment takes it with
    // nothing but arithmetic between (no jump lands there), is left unmade.
    void ElideReference(int32_t iAt, int64_t cSpan, const std::vector<bool>& afTarget);

    std::vector<SvxFastOp> m_aOps;
    uint64_t m_uGeneration;
};

} // namespace Quillomere
