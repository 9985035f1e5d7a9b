// The fast loop's decoding of verified code.
#include "Executor/fastcode.h"

#include "Executor/codewalk.h"
#include "Executor/hxlprogram.h"
#include "Executor/opcodes.h"

#include <bit>

namespace Quillomere
{

namespace
{

// The argument bytes of a known native, as its signature lays them out.
int32_t ArgumentBytes(EvxKnownNative kind) noexcept
{
    switch (kind)
    {
    case evxKnownIntNegate:
    case evxKnownIntNot:
    case evxKnownIntComplement:
    case evxKnownFloatNegate:
    case evxKnownFloatNot:
    case evxKnownLoadWord:
    case evxKnownLoadDouble:
    case evxKnownIntPostIncrement:
    case evxKnownIntPreIncrement:
    case evxKnownIntPostDecrement:
    case evxKnownIntPreDecrement:
        return 4;
    case evxKnownDoubleNegate:
    case evxKnownDoubleNot:
        return 8;
    case evxKnownDoubleAdd:
    case evxKnownDoubleSubtract:
    case evxKnownDoubleMultiply:
    case evxKnownDoubleDivide:
    case evxKnownDoubleEqual:
    case evxKnownDoubleNotEqual:
    case evxKnownDoubleLess:
    case evxKnownDoubleGreater:
    case evxKnownDoubleLessEqual:
    case evxKnownDoubleGreaterEqual:
    // A reference, then the double at the next multiple of 8.
    case evxKnownStoreDouble:
    case evxKnownDoubleAddTo:
    case evxKnownDoubleSubtractFrom:
    case evxKnownDoubleMultiplyBy:
        return 16;
    default:
        return 8;
    }
}

SvxFastOp Op(EvxFastOp op, int32_t iNext, int32_t a = 0, int32_t b = 0)
{
    return {op, 0, iNext, a, b};
}

int32_t FloatBits(float f)
{
    return std::bit_cast<int32_t>(f);
}

SvxFastOp DoubleOp(int32_t iNext, double d)
{
    const auto u = std::bit_cast<uint64_t>(d);
    return Op(evxFastPushDouble, iNext, static_cast<int32_t>(u), static_cast<int32_t>(u >> 32));
}

} // namespace

CvxFastCode::CvxFastCode(const CvxHXLProgram& program)
    : m_aOps(static_cast<size_t>(program.cWords())), m_uGeneration(CvxOpcodeTable::Generation())
{
    const int32_t* piOwner = program.Layout().aiOwner.Data();
    const int32_t cWords = program.cWords();
    // Where control may arrive other than from the instruction before: jump targets and return points;
    // every word of a function with a switch, whose tables lie in writable data.
    std::vector<bool> afTarget(static_cast<size_t>(cWords) + 1, false);
    std::vector<bool> afSwitched(static_cast<size_t>(program.Layout().aFunctions.Count()), false);
    IvxInstructions walk(program.Code(), cWords);
    for (SvxDecoded d; walk.Next(d);)
    {
        if (piOwner[d.iOffset] < 0)
            continue;
        m_aOps[static_cast<size_t>(d.iOffset)] = Decode(program, d.iOffset);
        const EvxFlow flow = d.pInstruction->flow;
        if ((flow == evxFlowGoto || flow == evxFlowBranch) && d.Target(0) >= 0 && d.Target(0) < cWords)
            afTarget[static_cast<size_t>(d.Target(0))] = true;
        if (flow == evxFlowSwitch)
            afSwitched[static_cast<size_t>(piOwner[d.iOffset])] = true;
        if (d.Opcode() == FixedOpcode("call_local"))
            afTarget[static_cast<size_t>(d.iOffset + d.cWords())] = true;
    }
    for (int32_t i = 0; i < cWords; ++i)
        if (piOwner[i] >= 0 && afSwitched[static_cast<size_t>(piOwner[i])])
            afTarget[static_cast<size_t>(i)] = true;
    for (int32_t i = 0; i < cWords; ++i)
    {
        const SvxFastOp& op = m_aOps[static_cast<size_t>(i)];
        if (op.op == evxFastAutoVar)
            ElideReference(i, static_cast<int64_t>(program.Function(piOwner[i]).cAutoSpace) - op.a, afTarget);
        else if (op.op == evxFastArgument)
            ElideReference(i, -static_cast<int64_t>(HXLLimits::kLinkageBytes) - op.a, afTarget);
    }
}

namespace
{

// The bytes an instruction of straight arithmetic takes and leaves, or false for any other.
bool ArithmeticEffect(const SvxFastOp& op, int32_t& cTaken, int32_t& cLeft)
{
    cLeft = 4;
    if (op.op == evxFastPushWord || op.op == evxFastAutoVarLoad || op.op == evxFastArgumentLoad)
    {
        cTaken = 0;
        return true;
    }
    const int32_t kind = op.op - evxFastNative + 1;
    if (op.op < evxFastNative || kind > evxKnownFloatGreaterEqual || op.iAdjust != 0)
        return false;
    cTaken = op.a;
    return true;
}

// The frame form of a known native that takes a reference and leaves 4 bytes, and its argument bytes.
EvxFastOp FrameForm(const SvxFastOp& op)
{
    switch (op.op - evxFastNative + 1)
    {
    case evxKnownStoreWord:
        return evxFastStoreFrame;
    case evxKnownIntAddTo:
        return evxFastAddToFrame;
    case evxKnownIntSubtractFrom:
        return evxFastSubtractFromFrame;
    case evxKnownIntPostIncrement:
        return evxFastPostIncrementFrame;
    case evxKnownIntPreIncrement:
        return evxFastPreIncrementFrame;
    case evxKnownIntPostDecrement:
        return evxFastPostDecrementFrame;
    case evxKnownIntPreDecrement:
        return evxFastPreDecrementFrame;
    default:
        return evxFastHandOver;
    }
}

} // namespace

void CvxFastCode::ElideReference(int32_t iAt, int64_t cSpan, const std::vector<bool>& afTarget)
{
    if (cSpan < 4)
        return;
    SvxFastOp& reference = m_aOps[static_cast<size_t>(iAt)];
    // The bytes above the reference's slot (the slot included).
    int32_t cDepth = 4;
    for (int32_t j = reference.iNext;
         j < static_cast<int32_t>(m_aOps.size()) && !afTarget[static_cast<size_t>(j)];)
    {
        SvxFastOp& op = m_aOps[static_cast<size_t>(j)];
        if (op.op >= evxFastNative && op.iAdjust == 0 && FrameForm(op) != evxFastHandOver)
        {
            if (op.a != cDepth)
                return;
            op.b = reference.a;
            op.op = FrameForm(op);
            reference = Op(evxFastPushWord, reference.iNext, 0);
            return;
        }
        int32_t cTaken = 0;
        int32_t cLeft = 0;
        const bool fFused = op.op == evxFastAutoVarLoad || op.op == evxFastArgumentLoad;
        if (!ArithmeticEffect(op, cTaken, cLeft) || cDepth - cTaken < 4 ||
            (fFused && afTarget[static_cast<size_t>(op.iNext)]))
            return;
        cDepth += cLeft - cTaken;
        j = fFused ? op.b : op.iNext;
    }
}

bool CvxFastCode::IsCurrent() const noexcept
{
    return m_uGeneration == CvxOpcodeTable::Generation();
}

SvxFastOp CvxFastCode::Decode(const CvxHXLProgram& program, int32_t iAt) const
{
    const int32_t* piCode = program.Code();
    const int32_t iWord = piCode[iAt];
    const int32_t opcode = HXLWord::Opcode(iWord);
    const int32_t iAdjust = HXLWord::Adjust(iWord);
    const int32_t iOperand = iAt + 1 < program.cWords() ? piCode[iAt + 1] : 0;
    const int32_t iNext =
        iAt + 1 +
        (FindFixedInstruction(opcode) != nullptr ? FindFixedInstruction(opcode)->cOperandWords() : 0);
    const int32_t* piOwner = program.Layout().aiOwner.Data();
    const CvxOpcodeTable* pTable = CvxOpcodeTable::pActive();
    auto known = [&](int32_t iOffset)
    {
        return pTable != nullptr && iOffset < program.cWords() && piOwner[iOffset] >= 0
                   ? pTable->KnownNative(HXLWord::Opcode(piCode[iOffset]))
                   : evxKnownNone;
    };
    // A reference followed by a plain 4-byte load through it, when the reference spans the 4 bytes.
    auto referenceOp = [&](EvxFastOp single, EvxFastOp fused, int64_t cSpan)
    {
        const bool fFuse =
            known(iNext) == evxKnownLoadWord && HXLWord::Adjust(piCode[iNext]) == 0 && cSpan >= 4;
        return Op(fFuse ? fused : single, iNext, iOperand, fFuse ? iNext + 1 : 0);
    };

    if (const EvxKnownNative kind = known(iAt); kind != evxKnownNone)
        return {evxFastNative + static_cast<int32_t>(kind) - 1, iAdjust, iAt + 1, ArgumentBytes(kind), 0};
    if (pTable != nullptr && pTable->IsNative(opcode))
        return {evxFastNativeCall, iAdjust, iAt + 1, opcode, 0};
    switch (opcode)
    {
    case FixedOpcode("call_local"):
    {
        const int32_t iHeader = iNext + iOperand;
        return {evxFastCallLocal, iAdjust, iNext, piOwner[iHeader], 0};
    }
    case FixedOpcode("return"):
        return Op(evxFastReturn, iNext, piCode[iAt + 2]);
    case FixedOpcode("return_v"):
        return Op(evxFastReturn, iNext, 0);
    default:
        break;
    }
    // The others carry out an adjustment of 0 only.
    if (iAdjust != 0)
        return SvxFastOp();
    const int32_t cAutoSpace = program.Function(piOwner[iAt]).cAutoSpace;
    switch (opcode)
    {
    case FixedOpcode("drop"):
        return Op(evxFastDrop, iNext, iOperand);
    case FixedOpcode("drop_C"):
        return Op(evxFastDrop, iNext, 2);
    case FixedOpcode("drop_I"):
    case FixedOpcode("drop_F"):
        return Op(evxFastDrop, iNext, 4);
    case FixedOpcode("drop_D"):
        return Op(evxFastDrop, iNext, 8);
    case FixedOpcode("jmp"):
        return Op(evxFastJump, iNext, iNext + iOperand);
    case FixedOpcode("jz"):
        return Op(evxFastJumpZero, iNext, iNext + iOperand);
    case FixedOpcode("jnz"):
        return Op(evxFastJumpNotZero, iNext, iNext + iOperand);
    case FixedOpcode("push_I"):
    case FixedOpcode("push_Y"):
    case FixedOpcode("push_y"):
    case FixedOpcode("push_F"):
        return Op(evxFastPushWord, iNext, iOperand);
    case FixedOpcode("push_0"):
        return Op(evxFastPushWord, iNext, 0);
    case FixedOpcode("push_1"):
        return Op(evxFastPushWord, iNext, 1);
    case FixedOpcode("push_-1"):
        return Op(evxFastPushWord, iNext, -1);
    case FixedOpcode("push_0.0"):
        return Op(evxFastPushWord, iNext, FloatBits(0.0f));
    case FixedOpcode("push_1.0"):
        return Op(evxFastPushWord, iNext, FloatBits(1.0f));
    case FixedOpcode("push_-1.0"):
        return Op(evxFastPushWord, iNext, FloatBits(-1.0f));
    case FixedOpcode("pushd_0.0"):
        return DoubleOp(iNext, 0.0);
    case FixedOpcode("pushd_1.0"):
        return DoubleOp(iNext, 1.0);
    case FixedOpcode("pushd_-1.0"):
        return DoubleOp(iNext, -1.0);
    case FixedOpcode("push_D"):
        return Op(evxFastPushDouble, iNext, piCode[iAt + 1], piCode[iAt + 2]);
    case FixedOpcode("push_D_align"):
        return Op(evxFastPushDouble, iNext, piCode[iAt + 2], piCode[iAt + 3]);
    case FixedOpcode("argument"):
        return referenceOp(evxFastArgument, evxFastArgumentLoad,
                           -static_cast<int64_t>(HXLLimits::kLinkageBytes) - iOperand);
    case FixedOpcode("autovar"):
        return referenceOp(evxFastAutoVar, evxFastAutoVarLoad, static_cast<int64_t>(cAutoSpace) - iOperand);
    default:
        return SvxFastOp();
    }
}

} // namespace Quillomere
