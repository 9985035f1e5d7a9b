// The fast loop's decoding of verified code.
#include "Executor/fastcode.h"
#include "Executor/fastrepeat.h"

#include "Executor/codewalk.h"
#include "Executor/hxlprogram.h"
#include "Executor/opcodes.h"

#include <bit>
#include <climits>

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
    SvxFastOp decoded;
    decoded.op = op;
    decoded.iNext = iNext;
    decoded.a = a;
    decoded.b = b;
    return decoded;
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

// The op for a known native kind.
int32_t NativeOp(EvxKnownNative kind) noexcept
{
    return evxFastNative + static_cast<int32_t>(kind) - 1;
}

// The known native an op carries out inline, or evxKnownNone.
EvxKnownNative KnownKind(const SvxFastOp& op) noexcept
{
    return op.op >= evxFastNative && op.op < evxFastStoreFrame
               ? static_cast<EvxKnownNative>(op.op - evxFastNative + 1)
               : evxKnownNone;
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
    m_aSingle = m_aOps;
    for (int32_t i = 0; i < cWords; ++i)
        if (piOwner[i] >= 0)
            Fuse(i);
    // An operator on the stack whose result goes into a frame variable, and a constant with a frame load.
    for (int32_t i = 0; i < cWords; ++i)
    {
        SvxFastOp& op = m_aOps[static_cast<size_t>(i)];
        if (piOwner[i] < 0 || op.iNext >= cWords)
            continue;
        const EvxKnownNative kind = KnownKind(op);
        const SvxFastOp& next = m_aOps[static_cast<size_t>(op.iNext)];
        if (kind >= evxKnownIntAdd && kind <= evxKnownIntXor && op.iAdjust == 0 && op.a == 8 &&
            next.op >= evxFastStoreFrameDrop && next.op <= evxFastSubtractFromFrameDrop && next.iAdjust == 0)
        {
            SvxFastOp into = op;
            into.c = next.op - evxFastStoreFrameDrop;
            into.op = evxFastStackBinaryInto + 10 * into.c + (kind - evxKnownIntAdd);
            into.iTarget = next.b;
            into.iNext = next.iNext;
            into.cSteps = op.cSteps + next.cSteps;
            op = into;
        }
        else if (op.op == evxFastPushWord && op.iAdjust == 0 &&
                 (next.op == evxFastAutoVarLoad || next.op == evxFastArgumentLoad))
        {
            SvxFastOp pair = op;
            pair.op = evxFastPushWordFrameLoad;
            pair.b = next.a;
            pair.iNext = next.b;
            pair.cSteps = op.cSteps + next.cSteps;
            op = pair;
        }
    }
    // An operator's result stored or added into a frame variable, its placeholder before it.
    for (int32_t i = 0; i < cWords; ++i)
    {
        SvxFastOp& op = m_aOps[static_cast<size_t>(i)];
        if (piOwner[i] < 0 || op.op != evxFastPushWord || op.iAdjust != 0 || op.iNext >= cWords)
            continue;
        const SvxFastOp& binary = m_aOps[static_cast<size_t>(op.iNext)];
        if (binary.op < evxFastBinaryFrameFrame || binary.op >= evxFastBinaryTopConstant ||
            binary.iNext >= cWords)
            continue;
        const SvxFastOp& update = m_aOps[static_cast<size_t>(binary.iNext)];
        if (update.op < evxFastStoreFrameDrop || update.op > evxFastSubtractFromFrameDrop ||
            update.iAdjust != 0)
            continue;
        SvxFastOp into = binary;
        const int32_t iForm = (binary.op - evxFastBinaryFrameFrame) / 10;
        into.c = update.op - evxFastStoreFrameDrop;
        into.op = evxFastBinaryFrameFrameInto + 30 * iForm + 10 * into.c +
                  (binary.op - evxFastBinaryFrameFrame) % 10;
        into.iTarget = update.b;
        into.iNext = update.iNext;
        into.cSteps = 1 + binary.cSteps + update.cSteps;
        op = into;
    }
    for (int32_t i = 0; i < cWords; ++i)
        if (piOwner[i] >= 0)
            FuseDoubleInto(i);
    // An operator whose result is a local call's last argument, or what a return returns, and a frame
    // variable returned: carried on into the call's or the return's record without a dispatch between.
    for (int32_t i = 0; i < cWords; ++i)
    {
        SvxFastOp& op = m_aOps[static_cast<size_t>(i)];
        if (piOwner[i] < 0)
            continue;
        const bool fLoad = op.op == evxFastAutoVarLoad || op.op == evxFastArgumentLoad;
        const int32_t iNext = fLoad ? op.b : op.iNext;
        if (iNext < 0 || iNext >= cWords)
            continue;
        const SvxFastOp& next = m_aOps[static_cast<size_t>(iNext)];
        const EvxKnownNative kind = KnownKind(op);
        if (op.op >= evxFastBinaryFrameFrame && op.op < evxFastBinaryTopConstant &&
            next.op == evxFastCallLocal)
            op.op = evxFastBinaryFrameFrameCall + (op.op - evxFastBinaryFrameFrame);
        else if (kind >= evxKnownIntAdd && kind <= evxKnownIntXor && op.iAdjust == 0 && op.a == 8 &&
                 next.op == evxFastReturn && next.a == 4)
            op.op = evxFastStackBinaryReturn + (kind - evxKnownIntAdd);
        else if (fLoad && next.op == evxFastReturn && next.a == 4)
            op.op = evxFastFrameLoadReturn;
        else
            continue;
        op.cSteps += next.cSteps;
    }
    // A jump to a superinstruction carries it out itself, one step more, so that a loop's closing jump and
    // its test are one dispatch.
    for (int32_t i = 0; i < cWords; ++i)
    {
        SvxFastOp& op = m_aOps[static_cast<size_t>(i)];
        if (op.op != evxFastJump || piOwner[i] < 0 || op.a < 0 || op.a >= cWords)
            continue;
        const SvxFastOp& target = m_aOps[static_cast<size_t>(op.a)];
        if (target.op >= evxFastStoreFrameDrop)
        {
            op = target;
            op.cSteps += 1;
        }
    }
    // A loop's step, its closing jump and its test.
    for (int32_t i = 0; i < cWords; ++i)
    {
        SvxFastOp& step = m_aOps[static_cast<size_t>(i)];
        if (piOwner[i] < 0 || step.op != evxFastStepFrame || step.iNext >= cWords)
            continue;
        const SvxFastOp& test = m_aOps[static_cast<size_t>(step.iNext)];
        if (test.op < evxFastJumpFrameFrame || test.op >= evxFastJumpTopConstant)
            continue;
        SvxFastOp fused = test;
        fused.op = evxFastStepJumpFrameFrame + (test.op - evxFastJumpFrameFrame);
        fused.iStep = step.b;
        fused.iStepBy = step.a;
        fused.cSteps = step.cSteps + test.cSteps;
        step = fused;
    }
    // An update whose next record is a loop's step and test going back to it: the loop as one record.
    for (int32_t i = 0; i < cWords; ++i)
    {
        SvxFastOp& into = m_aOps[static_cast<size_t>(i)];
        if (piOwner[i] < 0 || into.iNext < 0 || into.iNext >= cWords)
            continue;
        const SvxFastOp& step = m_aOps[static_cast<size_t>(into.iNext)];
        const int32_t iForm = FastRepeatForm(into.op, step.op);
        if (iForm >= 0 && (step.iNext == i || step.iTarget == i))
        {
            into.op = evxFastRepeatInto;
            into.iStep = iForm;
        }
    }
    MarkLeanCalls(program);
    LinkRecords();
}

namespace
{

// A local call whose adjustment of 0 to 4 keeps its result's place inside what the call checks (see
// CvxHXLCall::RunFast).
bool IsLeanCall(const SvxFastOp& call) noexcept
{
    return static_cast<uint32_t>(call.iAdjust) <= 4u;
}

// A record whose handler makes no reference and no handle mark and runs no other code (a lean local call
// aside): whatever it cannot carry out itself it hands over to the plain loop. Loads through a reference read
// only (the load of a fused reference and load has its own record, which runs when the reference was handed
// over). A clean function's calls are thus all lean calls of clean functions, which the clean loop counts on.
bool IsClean(const SvxFastOp& op) noexcept
{
    switch (op.op)
    {
    case evxFastHandOver:
    case evxFastArgument:
    case evxFastAutoVar:
    case evxFastNativeCall:
        return false;
    case evxFastCallLocal:
        return IsLeanCall(op);
    default:
        break;
    }
    const EvxKnownNative kind = KnownKind(op);
    return kind == evxKnownNone || kind <= evxKnownDoubleGreaterEqual || kind == evxKnownLoadWord ||
           kind == evxKnownLoadDouble;
}

} // namespace

void CvxFastCode::MarkLeanCalls(const CvxHXLProgram& program)
{
    const int32_t* piOwner = program.Layout().aiOwner.Data();
    const auto cFunctions = static_cast<size_t>(program.Layout().aFunctions.Count());
    std::vector<bool> afClean(cFunctions, true);
    // Each function's calls (caller, callee), for the callees' cleanness to pass to their callers.
    std::vector<std::pair<int32_t, int32_t>> aCalls;
    IvxInstructions walk(program.Code(), program.cWords());
    for (SvxDecoded d; walk.Next(d);)
    {
        // A function's header is never run.
        const int32_t iOwner = piOwner[d.iOffset];
        if (iOwner < 0 || program.Function(iOwner).iHeader == d.iOffset)
            continue;
        for (const SvxFastOp* pOp :
             {&m_aOps[static_cast<size_t>(d.iOffset)], &m_aSingle[static_cast<size_t>(d.iOffset)]})
        {
            if (!IsClean(*pOp))
                afClean[static_cast<size_t>(iOwner)] = false;
            else if (pOp->op == evxFastCallLocal)
                aCalls.emplace_back(iOwner, pOp->a);
        }
    }
    // A caller of a function that is not clean is not clean: until nothing changes (recursion stays clean).
    for (bool fChanged = true; fChanged;)
    {
        fChanged = false;
        for (const auto& [iCaller, iCallee] : aCalls)
            if (afClean[static_cast<size_t>(iCaller)] && !afClean[static_cast<size_t>(iCallee)])
            {
                afClean[static_cast<size_t>(iCaller)] = false;
                fChanged = true;
            }
    }
    std::vector<bool> afCaller(cFunctions, false);
    for (const auto& call : aCalls)
        afCaller[static_cast<size_t>(call.first)] = true;
    for (std::vector<SvxFastOp>* paOps : {&m_aOps, &m_aSingle})
        for (SvxFastOp& op : *paOps)
            if (op.op == evxFastCallLocal)
            {
                const auto iCallee = static_cast<size_t>(op.a);
                op.iStepBy = !IsLeanCall(op)     ? evxFastNotLean
                             : !afClean[iCallee] ? evxFastLean
                             : afCaller[iCallee] ? evxFastCleanCaller
                                                 : evxFastLeanAndClean;
            }
}

void CvxFastCode::LinkRecords()
{
    const auto cOps = static_cast<int64_t>(m_aOps.size());
    auto record = [&](int32_t i) -> const SvxFastOp*
    { return i >= 0 && i < cOps ? &m_aOps[static_cast<size_t>(i)] : nullptr; };
    for (std::vector<SvxFastOp>* paOps : {&m_aOps, &m_aSingle})
        for (SvxFastOp& op : *paOps)
        {
            op.pNext = record(op.iNext);
            op.pTarget = record(op.iTarget);
        }
}

namespace
{

// The bytes an instruction of straight arithmetic takes, the adjustment after, and the bytes it leaves; or
// false for any other.
bool ArithmeticEffect(const SvxFastOp& op, int32_t& cTaken, int32_t& iAdjust, int32_t& cLeft)
{
    cTaken = 0;
    iAdjust = op.iAdjust;
    cLeft = 4;
    switch (op.op)
    {
    case evxFastPushWord:
    case evxFastAutoVarLoad:
    case evxFastArgumentLoad:
        return true;
    case evxFastPushDouble:
    case evxFastFrameLoadDouble:
        cLeft = 8;
        return true;
    default:
        break;
    }
    const EvxKnownNative kind = KnownKind(op);
    if (kind == evxKnownNone || kind > evxKnownDoubleGreaterEqual)
        return false;
    cTaken = op.a;
    if (kind == evxKnownDoubleNegate || (kind >= evxKnownDoubleAdd && kind <= evxKnownDoubleDivide))
        cLeft = 8;
    return true;
}

// The frame form of a known native that takes a reference and leaves its value.
EvxFastOp FrameForm(const SvxFastOp& op)
{
    switch (KnownKind(op))
    {
    case evxKnownStoreDouble:
        return evxFastDoubleStoreFrame;
    case evxKnownDoubleAddTo:
        return evxFastDoubleAddToFrame;
    case evxKnownDoubleSubtractFrom:
        return evxFastDoubleSubtractFromFrame;
    case evxKnownDoubleMultiplyBy:
        return evxFastDoubleMultiplyByFrame;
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
        if (const EvxFastOp form = FrameForm(op); form != evxFastHandOver)
        {
            // Int forms leave their value where the block began; a double form's adjustment is carried out.
            const bool fDouble = form >= evxFastDoubleStoreFrame;
            const int64_t cSpanNeeded = fDouble ? 8 : 4;
            if (op.a != cDepth || cSpan < cSpanNeeded || (!fDouble && op.iAdjust != 0))
                return;
            op.b = reference.a;
            op.op = form;
            const int32_t iAdjust = reference.iAdjust;
            reference = Op(evxFastPushWord, reference.iNext, 0);
            reference.iAdjust = iAdjust;
            return;
        }
        int32_t cTaken = 0;
        int32_t iAdjust = 0;
        int32_t cLeft = 0;
        const bool fFused =
            op.op == evxFastAutoVarLoad || op.op == evxFastArgumentLoad || op.op == evxFastFrameLoadDouble;
        if (!ArithmeticEffect(op, cTaken, iAdjust, cLeft) || cDepth - cTaken < 4 ||
            cDepth - cTaken + iAdjust < 4 || (fFused && afTarget[static_cast<size_t>(op.iNext)]))
            return;
        cDepth += iAdjust + cLeft - cTaken;
        j = fFused ? op.b : op.iNext;
    }
}

void CvxFastCode::Fuse(int32_t iAt)
{
    const int32_t cWords = static_cast<int32_t>(m_aOps.size());
    auto at = [&](int32_t j) -> const SvxFastOp*
    { return j >= 0 && j < cWords ? &m_aOps[static_cast<size_t>(j)] : nullptr; };
    // The instruction after an op (a fused load's is after its load).
    auto after = [](const SvxFastOp& op)
    {
        return op.op == evxFastAutoVarLoad || op.op == evxFastArgumentLoad || op.op == evxFastFrameLoadDouble
                   ? op.b
                   : op.iNext;
    };
    auto isFrameLoad = [](const SvxFastOp* p)
    { return p != nullptr && (p->op == evxFastAutoVarLoad || p->op == evxFastArgumentLoad); };
    auto isConstant = [](const SvxFastOp* p)
    { return p != nullptr && p->op == evxFastPushWord && p->iAdjust == 0; };
    // A known int operator over the 8 bytes at the top, its result where they began.
    auto intKind = [](const SvxFastOp* p, EvxKnownNative first, EvxKnownNative last)
    {
        const EvxKnownNative kind = p != nullptr ? KnownKind(*p) : evxKnownNone;
        return kind >= first && kind <= last && p->iAdjust == 0 && p->a == 8 ? kind : evxKnownNone;
    };
    auto isDrop = [](const SvxFastOp* p, int32_t cBytes)
    { return p != nullptr && p->op == evxFastDrop && p->a == cBytes; };

    SvxFastOp& first = m_aOps[static_cast<size_t>(iAt)];
    SvxFastOp fused;
    // A frame form and the drop of its result.
    if (first.op >= evxFastStoreFrame && first.op <= evxFastSubtractFromFrame && isDrop(at(first.iNext), 4) &&
        at(first.iNext)->iAdjust == 0)
    {
        fused = first;
        fused.op = evxFastStoreFrameDrop + (first.op - evxFastStoreFrame);
        fused.iNext = at(first.iNext)->iNext;
        fused.cSteps = 2;
        first = fused;
        return;
    }
    if (first.op >= evxFastDoubleStoreFrame && first.op <= evxFastDoubleMultiplyByFrame &&
        isDrop(at(first.iNext), 8))
    {
        fused = first;
        fused.op = evxFastDoubleStoreFrameDrop + (first.op - evxFastDoubleStoreFrame);
        fused.c = at(first.iNext)->iAdjust;
        fused.iNext = at(first.iNext)->iNext;
        fused.cSteps = 2;
        first = fused;
        return;
    }
    // A placeholder, an increment or decrement of its variable and the drop.
    if (isConstant(&first))
    {
        const SvxFastOp* pStep = at(first.iNext);
        const int32_t op = pStep != nullptr ? pStep->op : evxFastHandOver;
        if (op >= evxFastPostIncrementFrame && op <= evxFastPreDecrementFrame && pStep->iAdjust == 0 &&
            isDrop(at(pStep->iNext), 4) && at(pStep->iNext)->iAdjust == 0)
        {
            fused.op = evxFastStepFrame;
            fused.a = op <= evxFastPreIncrementFrame ? 1 : -1;
            fused.b = pStep->b;
            fused.iNext = at(pStep->iNext)->iNext;
            fused.cSteps = 3;
            first = fused;
            return;
        }
    }
    // Two double frame loads and a double operator.
    if (first.op == evxFastFrameLoadDouble && first.iAdjust >= 0)
    {
        const SvxFastOp* pSecond = at(first.b);
        const SvxFastOp* pOperator = pSecond != nullptr ? at(after(*pSecond)) : nullptr;
        const EvxKnownNative kind = pOperator != nullptr ? KnownKind(*pOperator) : evxKnownNone;
        if (pSecond != nullptr && pSecond->op == evxFastFrameLoadDouble && pSecond->iAdjust == 0 &&
            kind >= evxKnownDoubleAdd && kind <= evxKnownDoubleDivide && pOperator->iAdjust == 0)
        {
            fused.op = evxFastDoubleBinaryFrameFrame + (kind - evxKnownDoubleAdd);
            fused.a = first.a;
            fused.b = pSecond->a;
            fused.c = first.iAdjust;
            fused.iNext = pOperator->iNext;
            fused.cSteps = 5;
            first = fused;
        }
        return;
    }
    // The operands: a frame variable and another or a constant, or the top and a constant.
    int32_t iOperator = 0;
    int32_t cOperandSteps = 0;
    int32_t iForm = 0;
    if (isFrameLoad(&first))
    {
        const SvxFastOp* pSecond = at(first.b);
        if (isFrameLoad(pSecond))
        {
            iForm = 0;
            fused.b = pSecond->a;
            iOperator = pSecond->b;
            cOperandSteps = 4;
        }
        else if (isConstant(pSecond))
        {
            iForm = 1;
            fused.b = pSecond->a;
            iOperator = pSecond->iNext;
            cOperandSteps = 3;
        }
        else
            return;
        fused.a = first.a;
    }
    else if (isConstant(&first))
    {
        iForm = 2;
        fused.b = first.a;
        iOperator = first.iNext;
        cOperandSteps = 1;
    }
    else
        return;
    const SvxFastOp* pOperator = at(iOperator);
    if (const EvxKnownNative kind = intKind(pOperator, evxKnownIntAdd, evxKnownIntXor); kind != evxKnownNone)
    {
        fused.op = evxFastBinaryFrameFrame + 10 * iForm + (kind - evxKnownIntAdd);
        fused.iNext = pOperator->iNext;
        fused.cSteps = cOperandSteps + 1;
        first = fused;
        return;
    }
    const EvxKnownNative kind = intKind(pOperator, evxKnownIntEqual, evxKnownIntGreaterEqual);
    const SvxFastOp* pJump = kind != evxKnownNone ? at(pOperator->iNext) : nullptr;
    if (pJump == nullptr || (pJump->op != evxFastJumpZero && pJump->op != evxFastJumpNotZero))
        return;
    // A "jz" jumps when the comparison fails: the inverse comparison jumps when it holds. (In the order of
    // the known natives: equal, not equal, less, greater, less or equal, greater or equal.)
    static constexpr int32_t kInverse[] = {1, 0, 5, 4, 3, 2};
    const int32_t iComparison = kind - evxKnownIntEqual;
    fused.op = evxFastJumpFrameFrame + 6 * iForm +
               (pJump->op == evxFastJumpNotZero ? iComparison : kInverse[iComparison]);
    fused.iTarget = pJump->a;
    fused.iNext = pJump->iNext;
    fused.cSteps = cOperandSteps + 2;
    first = fused;
}

void CvxFastCode::FuseDoubleInto(int32_t iAt)
{
    const int32_t cWords = static_cast<int32_t>(m_aOps.size());
    SvxFastOp& placeholder = m_aOps[static_cast<size_t>(iAt)];
    if (placeholder.op != evxFastPushWord || placeholder.iAdjust < 0 || placeholder.iNext >= cWords)
        return;
    const SvxFastOp& value = m_aOps[static_cast<size_t>(placeholder.iNext)];
    // The padding the value's double needs, after the placeholder.
    int32_t iPadding = 0;
    if (value.op >= evxFastDoubleBinaryFrameFrame && value.op < evxFastDoubleBinaryFrameFrame + 4)
        iPadding = value.c;
    else if (value.op == evxFastPushDouble)
        iPadding = value.iAdjust;
    else
        return;
    if (iPadding < 0 || value.iNext >= cWords)
        return;
    const SvxFastOp& update = m_aOps[static_cast<size_t>(value.iNext)];
    if (update.op < evxFastDoubleStoreFrameDrop || update.op > evxFastDoubleMultiplyByFrameDrop ||
        update.iAdjust != 0 || placeholder.iAdjust + iPadding - 4 + update.c != 0)
        return;
    SvxFastOp into = value;
    into.op = value.op == evxFastPushDouble
                  ? evxFastDoubleConstantInto
                  : evxFastDoubleBinaryFrameFrameInto + (value.op - evxFastDoubleBinaryFrameFrame);
    // The room the run's pushes need above the top.
    into.iAdjust = placeholder.iAdjust + 4 + iPadding + (value.op == evxFastPushDouble ? 8 : 16);
    into.iTarget = update.b;
    into.c = update.op - evxFastDoubleStoreFrameDrop;
    into.iNext = update.iNext;
    into.cSteps = placeholder.cSteps + value.cSteps + update.cSteps;
    placeholder = into;
}

void CvxFastCode::LinkHandlers(const void* const* apByOp) const
{
    std::call_once(m_handlersMade,
                   [&]
                   {
                       for (SvxFastOp& op : m_aOps)
                           op.pHandler = apByOp[op.op];
                   });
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
    // A reference followed by a plain 4-byte load through it, when the reference spans the 4 bytes, or by a
    // double load, when it spans 8.
    auto referenceOp = [&](EvxFastOp single, EvxFastOp fused, int64_t cSpan)
    {
        SvxFastOp op = Op(single, iNext, iOperand);
        op.iAdjust = iAdjust;
        if (iAdjust != 0)
            return op;
        if (known(iNext) == evxKnownLoadWord && HXLWord::Adjust(piCode[iNext]) == 0 && cSpan >= 4)
        {
            op = Op(fused, iNext, iOperand, iNext + 1);
            op.cSteps = 2;
        }
        else if (known(iNext) == evxKnownLoadDouble && cSpan >= 8)
        {
            // The span goes with it, for the reference it makes when it cannot load at once.
            op = Op(evxFastFrameLoadDouble, iNext, iOperand, iNext + 1);
            op.iAdjust = HXLWord::Adjust(piCode[iNext]);
            op.c = static_cast<int32_t>(cSpan);
            op.cSteps = 2;
        }
        return op;
    };

    auto adjusted = [iAdjust](SvxFastOp op)
    {
        op.iAdjust = iAdjust;
        return op;
    };
    if (const EvxKnownNative kind = known(iAt); kind != evxKnownNone)
        return adjusted(Op(static_cast<EvxFastOp>(NativeOp(kind)), iAt + 1, ArgumentBytes(kind)));
    if (pTable != nullptr && pTable->IsNative(opcode))
        return adjusted(Op(evxFastNativeCall, iAt + 1, opcode));
    switch (opcode)
    {
    case FixedOpcode("call_local"):
    {
        // The callee's frame as the call makes it, so that the call reads no layout of its own.
        SvxFastOp call = adjusted(Op(evxFastCallLocal, iNext, piOwner[iNext + iOperand]));
        // Verified code calls only the starts of functions; anything else is the plain loop's to refuse.
        if (call.a < 0 || call.a >= program.Layout().aFunctions.Count())
            return SvxFastOp();
        const SvxFunctionLayout& function = program.Function(call.a);
        // The spans from the argument block's end. A layout out of range (never one verified) gives a
        // largest depth that no stack holds, so that the call goes through the plain loop's entry.
        const int64_t cEvaluation = int64_t{HXLLimits::kLinkageBytes} + function.cAutoSpace;
        const int64_t cDepth = int64_t{HXLLimits::kLinkageBytes} + function.cMaxStack;
        const bool fInRange =
            function.cAutoSpace >= 0 && function.cAutoSpace <= function.cMaxStack && cDepth < INT32_MAX;
        call.b = function.cArgumentSpace;
        call.c = fInRange ? static_cast<int32_t>(cEvaluation) : 0;
        call.iStep = fInRange ? static_cast<int32_t>(cDepth) : INT32_MAX;
        call.iTarget = function.iHeader + 3;
        return call;
    }
    case FixedOpcode("return"):
        return Op(evxFastReturn, iNext, piCode[iAt + 2]);
    case FixedOpcode("return_v"):
        return Op(evxFastReturn, iNext, 0);
    default:
        break;
    }
    const int32_t cAutoSpace = program.Function(piOwner[iAt]).cAutoSpace;
    // Jumps carry out an adjustment of 0 only; drops, pushes and references any.
    const bool fJump =
        opcode == FixedOpcode("jmp") || opcode == FixedOpcode("jz") || opcode == FixedOpcode("jnz");
    if (fJump && iAdjust != 0)
        return SvxFastOp();
    switch (opcode)
    {
    case FixedOpcode("drop"):
        return adjusted(Op(evxFastDrop, iNext, iOperand));
    case FixedOpcode("drop_C"):
        return adjusted(Op(evxFastDrop, iNext, 2));
    case FixedOpcode("drop_I"):
    case FixedOpcode("drop_F"):
        return adjusted(Op(evxFastDrop, iNext, 4));
    case FixedOpcode("drop_D"):
        return adjusted(Op(evxFastDrop, iNext, 8));
    case FixedOpcode("jmp"):
        return adjusted(Op(evxFastJump, iNext, iNext + iOperand));
    case FixedOpcode("jz"):
        return adjusted(Op(evxFastJumpZero, iNext, iNext + iOperand));
    case FixedOpcode("jnz"):
        return adjusted(Op(evxFastJumpNotZero, iNext, iNext + iOperand));
    case FixedOpcode("push_I"):
    case FixedOpcode("push_Y"):
    case FixedOpcode("push_y"):
    case FixedOpcode("push_F"):
        return adjusted(Op(evxFastPushWord, iNext, iOperand));
    case FixedOpcode("push_0"):
        return adjusted(Op(evxFastPushWord, iNext, 0));
    case FixedOpcode("push_1"):
        return adjusted(Op(evxFastPushWord, iNext, 1));
    case FixedOpcode("push_-1"):
        return adjusted(Op(evxFastPushWord, iNext, -1));
    case FixedOpcode("push_0.0"):
        return adjusted(Op(evxFastPushWord, iNext, FloatBits(0.0f)));
    case FixedOpcode("push_1.0"):
        return adjusted(Op(evxFastPushWord, iNext, FloatBits(1.0f)));
    case FixedOpcode("push_-1.0"):
        return adjusted(Op(evxFastPushWord, iNext, FloatBits(-1.0f)));
    case FixedOpcode("pushd_0.0"):
        return adjusted(DoubleOp(iNext, 0.0));
    case FixedOpcode("pushd_1.0"):
        return adjusted(DoubleOp(iNext, 1.0));
    case FixedOpcode("pushd_-1.0"):
        return adjusted(DoubleOp(iNext, -1.0));
    case FixedOpcode("push_D"):
        return adjusted(Op(evxFastPushDouble, iNext, piCode[iAt + 1], piCode[iAt + 2]));
    case FixedOpcode("push_D_align"):
        return adjusted(Op(evxFastPushDouble, iNext, piCode[iAt + 2], piCode[iAt + 3]));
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
