// The statements' passes: the operands' type checks, constant conditions, the flow bits, the stack places of
// the operands, and the jumps, switch tables and returns that the statements write.
#include "Hxl/Compiler/statements.h"

#include "Hxl/Compiler/codewords.h"
#include "Hxl/Compiler/scopedefinition.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/errorlist.h"

#include <algorithm>

namespace Quillomere
{

namespace
{

constexpr int32_t kWarnSuspiciousAssignment = 10007;
constexpr int32_t kErrorCannotMatch = 20007;
// The bytes of the int that a jump or a switch consumes.
constexpr int32_t kOperandBytes = 4;

// The result is the next multiple of the alignment: RoundUp(5, 4) gives (5 + 3) / 4 * 4 = 8, and 8
// stays 8. An alignment of 0 or 1 hands the value back as it is, which also keeps 0 away from the
// division.
int32_t RoundUp(int32_t iValue, int32_t iAlignment) noexcept
{
    return iAlignment <= 1 ? iValue : (iValue + iAlignment - 1) / iAlignment * iAlignment;
}

// The size of what the node leaves on the stack.
int32_t ValueSize(CvxParseNode* pNode, int32_t* piAlignment)
{
    *piAlignment = 1;
    return pNode->Type().ReturnRefSize(piAlignment);
}

// A child's size at the offset where it will stand, nothing written; 0 for a missing child.
int32_t Measure(CvxParseNode* pNode, int32_t iOffset)
{
    // Measuring still has effects: a loop's Output sets its jump targets and a case label tells
    // its switch where it stands, even with both pointers null. That is why the offset must be the
    // one at which the child will later be written.
    return pNode != nullptr ? pNode->Output(nullptr, nullptr, iOffset) : 0;
}

void Write(CvxParseNode* pNode, CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
           int32_t iOffset)
{
    // The returned size is dropped, since callers place the next part by the measured size. A
    // child must therefore give the same size when it is measured and when it is written.
    if (pNode != nullptr)
        pNode->Output(pExecutable, pErrors, iOffset);
}

// A run that neither writes nor reports needs each child's size once: the writing runs of the children can
// be left out, so that nested statements are not measured over and over.
bool MeasuresOnly(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors) noexcept
{
    return pExecutable == nullptr && pErrors == nullptr;
}

// The nearest ancestor of the class that the test accepts, within the node's function.
template <class T, class Test>
T* Nearest(const CvxParseNode* pNode, Test fAccepts)
{
    // The search begins at the parent, so a node is not its own answer: a break directly inside a
    // loop finds that loop, and a nested loop does not find itself.
    for (CvxParseNode* p = pNode->Parent(); p != nullptr; p = p->Parent())
    {
        // The function test comes before the class test. A break in a function that is itself
        // nested in a loop must not find a loop of the code around it.
        if (p->AsFunctionDefinition() != nullptr)
            return nullptr;
        if (auto* pFound = dynamic_cast<T*>(p); pFound != nullptr && fAccepts(*pFound))
            return pFound;
    }
    return nullptr;
}

// Loops between the node and the switch are passed over, so a case label inside a while that
// stands in a switch still belongs to that switch.
CvxParseConstructSwitch* NearestSwitch(const CvxParseNode* pNode)
{
    return Nearest<CvxParseConstructSwitch>(pNode, [](const CvxParseConstructSwitch&) { return true; });
}

// The statement that a break at the node leaves.
CvxParseConstructBreakable* BreakTarget(const CvxParseNode* pNode)
{
    return Nearest<CvxParseConstructBreakable>(pNode, [](const CvxParseConstructBreakable&) { return true; });
}

// The loop that a continue at the node repeats: switch statements are passed over.
CvxParseConstructBreakable* ContinueTarget(const CvxParseNode* pNode)
{
    return Nearest<CvxParseConstructBreakable>(
        pNode, [](const CvxParseConstructBreakable& statement)
        { return dynamic_cast<const CvxParseConstructSwitch*>(&statement) == nullptr; });
}

// Bits, so that a caller can ask for both kinds of jump at once, as the do loop does.
enum EvxJumps : int32_t
{
    evxBreaks = 1,
    evxContinues = 2,
};

// Whether a break (or a continue, as asked) below the node leaves (or repeats) the loop.
bool IsJumpedTo(const CvxParseNode* pRoot, const CvxParseConstructBreakable* pLoop, int32_t fJumps)
{
    // An explicit list of pending nodes takes the place of recursion. A null root, which is what a
    // loop without a body gives, is dropped in the walk and yields false.
    std::vector<const CvxParseNode*> apPending{pRoot};
    while (!apPending.empty())
    {
        const CvxParseNode* pNode = apPending.back();
        apPending.pop_back();
        if (pNode == nullptr)
            continue;
        // Finding a break is not enough, because it may leave an inner statement. In a do whose
        // body holds while (x) { break; }, the break's target is the while, so the do does not
        // count as left. A continue inside a switch does count for the loop around that switch.
        if (((fJumps & evxBreaks) != 0 && dynamic_cast<const CvxParseConstructBreak*>(pNode) != nullptr &&
             BreakTarget(pNode) == pLoop) ||
            ((fJumps & evxContinues) != 0 &&
             dynamic_cast<const CvxParseConstructContinue*>(pNode) != nullptr &&
             ContinueTarget(pNode) == pLoop))
            return true;
        for (IvxChildren it(pNode); it.This() != nullptr; it.Next())
            apPending.push_back(static_cast<const CvxParseNode*>(it.This()));
    }
    return false;
}

// Shared by the statements that consume one int and leave nothing. The conditional expression also
// starts with it, until its type check knows the type of its halves.
const CvxTypeSig& OperandSig()
{
    static const CvxTypeSig sig(CvxString(u"(i)v"));
    return sig;
}

const CvxTypeSig& NoOperandSig()
{
    static const CvxTypeSig sig(CvxString(u"()v"));
    return sig;
}

} // namespace

// --- the shared steps --------------------------------------------------------------------------------------

void CvxParseConstruct::Report(CvxErrorInterface* pErrors, int32_t iPosition, int32_t iCode,
                               const CvxConstantString& strText)
{
    // Without an error list nothing is built or sent, so measuring runs can pass through the same
    // code as reporting ones.
    if (pErrors != nullptr)
        BeginMessage(*pErrors, iPosition, iCode) << strText << CloseList;
}

// The reported bit travels on with the flags, so a run of unreachable statements gives one warning
// and not one for each. With no error list the flags come back unchanged, bit unset, so that a
// later walk with a list can still report.
int32_t CvxParseConstruct::ReportIfUnreachable(CvxErrorInterface* pErrors, int32_t fFlags) const
{
    if ((fFlags & evxFlowUnreachable) == 0 || (fFlags & evxFlowReported) != 0 || pErrors == nullptr)
        return fFlags;
    BeginMessage(*pErrors, Position(), kWarnUnreachable) << "Code may be unreachable." << CloseList;
    return fFlags | evxFlowReported;
}

// Matches Child(0) alone against the statement's signature, which has one argument; body, step or
// else part would otherwise count as surplus arguments. All children are type checked first, while
// they are still linked. The statement text is used in the message only.
void CvxParseConstruct::CheckOperand(CvxErrorInterface* pErrors, const char16_t* pszStatement)
{
    CvxParseNode::TypeCheck(pErrors);
    // The operand alone is matched against the statement's signature; the statements wait aside.
    std::vector<CvxParseNode*> apOthers;
    // Taking out Child(1) moves the next sibling into its place, so asking for index 1 again and
    // again empties the list down to the operand.
    while (CvxParseNode* pOther = Child(1))
    {
        apOthers.push_back(pOther);
        pOther->UnLink(this);
    }
    // The first scoring is silent and only decides. A refused match is scored a second time with
    // the error list, which adds the details after the general message; a score other than 0 below
    // kRefused goes to TypeMatch instead.
    const int32_t iScore = TypeScore(IvxChildren(this), nullptr, 0);
    if (iScore >= CvxTypeSig::kRefused)
    {
        Report(pErrors, Position(), kErrorCannotMatch,
               CvxString(u"Cannot match arguments for function \"") + CvxString(pszStatement) +
                   CvxString(u"\"."));
        TypeScore(IvxChildren(this), pErrors, Position());
    }
    else if (iScore != 0)
        TypeMatch(pErrors);
    // The statements return only after TypeMatch has run, and in the order in which they were
    // taken out. The other passes find them by index, so body, step and else part must keep their
    // places.
    for (CvxParseNode* pOther : apOthers)
        pOther->LinkLastChild(this);
}

void CvxParseConstruct::WarnSuspiciousAssignment(CvxErrorInterface* pErrors, const char16_t* pszText) const
{
    const CvxParseFunctionRef* pCondition = Child() != nullptr ? Child()->AsFunctionRef() : nullptr;
    // Looks at the outermost call of the condition only: if (a = b) warns, while if ((a = b) > 0)
    // does not, because there the condition is another operator. The position is that of the
    // assignment, not of the statement.
    if (pErrors != nullptr && pCondition != nullptr && pCondition->Name() == CvxConstantString(u"operator="))
        Report(pErrors, pCondition->Position(), kWarnSuspiciousAssignment, CvxString(pszText));
}

const CvxParseLiteralInt* CvxParseConstruct::ConstantOperand() const
{
    return dynamic_cast<const CvxParseLiteralInt*>(Child());
}

// Replaces the statement by one of its branches and then deletes the statement, so the caller must
// return without touching its members. For if (0) A else B the call is KeepBranch(false): A is
// deleted and B takes its place behind the if in the parent. A missing branch simply leaves
// nothing behind. A node without a parent is left alone, since there is nowhere to link the
// branch.
void CvxParseConstruct::KeepBranch(bool fFirst)
{
    CvxParseNode* pParent = Parent();
    if (pParent == nullptr)
        return;
    // Both branches are fetched before either is unlinked, because unlinking the first would shift
    // the second to index 1.
    CvxParseNode* pFirst = Child(1);
    CvxParseNode* pSecond = Child(2);
    if (pFirst != nullptr)
        pFirst->UnLink(this);
    if (pSecond != nullptr)
        pSecond->UnLink(this);
    delete (fFirst ? pSecond : pFirst);
    // The branch is linked while this node still stands in the parent, as this node marks the
    // place. It was unlinked above, so it no longer belongs to the node that is deleted next.
    if (CvxParseNode* pKept = fFirst ? pFirst : pSecond)
        pKept->LinkAfterChild(this, pParent);
    delete this;
}

// Places the int that a jump or switch will consume. With iCurrent 6 the place is 8; if the
// operand's own StackUse ends at 12, its adjustment is 8 - 12 = -4, the maximum is at least 8 plus
// the value's size, and iCurrent becomes 8. The value is not counted in iCurrent afterwards, since
// the jump takes it off again.
void CvxParseConstruct::PlaceOperand(CvxParseNode* pOperand, int32_t& iCurrent, int32_t& iMaximum)
{
    if (pOperand == nullptr)
        return;
    // The place is worked out before StackUse, which moves iCurrent.
    const int32_t iPlace = RoundUp(iCurrent, kOperandBytes);
    pOperand->StackUse(iCurrent, iMaximum);
    pOperand->SetAdjust(iPlace - iCurrent);
    int32_t iAlignment = 1;
    iMaximum = std::max(iMaximum, iPlace + ValueSize(pOperand, &iAlignment));
    iCurrent = iPlace;
}

// A statement must leave the stack as it found it. If it starts at 8 and ends at 12, it gets the
// adjustment -4 and iCurrent goes back to 8, so the statements placed one after the other all
// start from the same depth.
void CvxParseConstruct::PlaceStatement(CvxParseNode* pStatement, int32_t& iCurrent, int32_t& iMaximum)
{
    if (pStatement == nullptr)
        return;
    const int32_t iBefore = iCurrent;
    pStatement->StackUse(iCurrent, iMaximum);
    pStatement->SetAdjust(iBefore - iCurrent);
    iCurrent = iBefore;
}

// Both branches start from the flow after the condition, as either may follow it. A missing branch
// hands that flow on unchanged, so an if without an else does not count as returning merely
// because its branch returns.
int32_t CvxParseConstruct::BranchFlow(CvxErrorInterface* pErrors, int32_t fFlags)
{
    CvxParseNode* pCondition = Child(0);
    const int32_t fCondition = pCondition != nullptr ? pCondition->CheckFlow(pErrors, fFlags) : fFlags;
    CvxParseNode* pFirst = Child(1);
    CvxParseNode* pSecond = Child(2);
    const int32_t fFirst = pFirst != nullptr ? pFirst->CheckFlow(pErrors, fCondition) : fCondition;
    const int32_t fSecond = pSecond != nullptr ? pSecond->CheckFlow(pErrors, fCondition) : fCondition;
    // Only when both branches have returned is the code behind unreachable: if (a) return 1; else
    // return 2; sets both bits. Otherwise just the returned-value bit of either branch goes on,
    // and a branch that ends in a break does not mark the code behind as unreachable.
    if ((fFirst & fSecond & evxFlowReturned) != 0)
        return fCondition | evxFlowReturned | evxFlowUnreachable;
    return fCondition | ((fFirst | fSecond) & evxFlowReturnedValue);
}

// Drops 0 bytes, which changes nothing on the stack, yet fills the two words that a jump would
// take. A misplaced break or continue thus has the same size as a proper one.
int32_t CvxParseConstruct::WriteNoJump(CvxExecutableInterface* pExecutable, int32_t iOffset) const
{
    return WriteJump(pExecutable, m_OpCodeDrop, 0, iOffset);
}

// Writes the opcode word and one operand word and returns 2 whether or not anything is written.
// Since a jump's size never depends on its distance, code can be measured before the targets are
// known. Distances count from the word after the operand: a jump at 20 to 26 has the operand 26 -
// 20 - 2 = 4.
int32_t CvxParseConstruct::WriteJump(CvxExecutableInterface* pExecutable, int32_t iOpcode, int32_t iOperand,
                                     int32_t iOffset, bool fAdjusted) const
{
    if (pExecutable != nullptr)
    {
        DebugLine(iOffset);
        *pExecutable << (fAdjusted ? Adjust(iOpcode) : static_cast<int32_t>(iOpcode & 0xFFFFFF)) << iOperand;
    }
    return 2;
}

// Lays out condition, jump, first branch, jump over the second branch, second branch, and leaves
// out the jumps that an empty branch makes needless. With offset 10 and sizes 3, 5 and 4, the Jz
// stands at 13 with operand 7 and leads to 22, the first branch at 15, the Jmp at 20 with operand
// 4 and leads to 26, the second branch at 22. That makes 16 words.
int32_t CvxParseConstruct::OutputBranches(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                          int32_t iOffset, bool fAdjusted)
{
    CvxParseNode* pCondition = Child(0);
    CvxParseNode* pFirst = Child(1);
    CvxParseNode* pSecond = Child(2);
    const int32_t cCondition = Measure(pCondition, iOffset);
    const int32_t iAfterCondition = iOffset + cCondition;
    const int32_t cFirst = Measure(pFirst, iAfterCondition + 2);
    // The second branch lies behind the first and its closing jump. If the first is empty neither
    // is written, and the second stands right behind the jump that follows the condition.
    const int32_t cSecond = Measure(pSecond, iAfterCondition + 2 + (cFirst != 0 ? cFirst + 2 : 0));
    // Two empty branches still count two words, for the instruction that drops the condition's
    // int.
    const int32_t cJumps = cFirst != 0 && cSecond != 0 ? 4 : 2;
    const int32_t cSize = cCondition + cFirst + cSecond + cJumps;
    if (MeasuresOnly(pExecutable, pErrors))
        return cSize;

    Write(pCondition, pExecutable, pErrors, iOffset);
    if (cFirst != 0 && cSecond != 0)
    {
        // The 2 takes in the Jmp that closes the first branch, so that a false condition lands on
        // the second branch and not on that Jmp.
        WriteJump(pExecutable, m_OpCodeJz, cFirst + 2, iAfterCondition, fAdjusted);
        Write(pFirst, pExecutable, pErrors, iAfterCondition + 2);
        WriteJump(pExecutable, m_OpCodeJmp, cSecond, iAfterCondition + 2 + cFirst, fAdjusted);
        Write(pSecond, pExecutable, pErrors, iAfterCondition + 4 + cFirst);
    }
    else if (cFirst != 0)
    {
        WriteJump(pExecutable, m_OpCodeJz, cFirst, iAfterCondition, fAdjusted);
        Write(pFirst, pExecutable, pErrors, iAfterCondition + 2);
    }
    else if (cSecond != 0)
    {
        // With only a second branch the test is turned round: a true condition skips it, and no
        // second jump is needed.
        WriteJump(pExecutable, m_OpCodeJnz, cSecond, iAfterCondition, fAdjusted);
        Write(pSecond, pExecutable, pErrors, iAfterCondition + 2);
    }
    else
        WriteJump(pExecutable, m_OpCodeDrop, kOperandBytes, iAfterCondition, fAdjusted);
    return cSize;
}

// Writes the destructors of the blocks that a jump or return leaves, innermost first, and returns
// their size. The walk stops below the target, so a break out of a loop covers the loop's own body
// block but nothing outside the loop. A null target, as a return passes, goes up to the function.
int32_t CvxParseConstruct::OutputExits(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                       int32_t iOffset, const CvxParseConstructBreakable* pTarget)
{
    int32_t cWords = 0;
    for (CvxParseNode* p = Parent(); p != nullptr && p != pTarget; p = p->Parent())
    {
        if (p->AsFunctionDefinition() != nullptr)
            break;
        // Each block writes behind the words of the blocks inside it, so the offset has to grow
        // along with the sum.
        if (auto* pBlock = dynamic_cast<CvxParseConstructScopeBlock*>(p))
            cWords += pBlock->OutputDestructors(pExecutable, pErrors, iOffset + cWords);
    }
    return cWords;
}

// Gives the flow bits behind a loop. The bits from inside need care, because a loop's end can be
// reached without passing through the end of its body.
int32_t CvxParseConstructBreakable::LoopFlow(CvxErrorInterface* pErrors, int32_t fFlags, bool fAlwaysTrue,
                                             bool fBodyRunsFirst, CvxParseNode* pStep)
{
    int32_t fResult = ReportIfUnreachable(pErrors, fFlags);
    // This walk must be done before m_fBroken is read below: a break in the body sets it, through
    // BreakIt, when its own CheckFlow runs.
    for (IvxChildren it(this); it.This() != nullptr;)
    {
        auto* pChild = static_cast<CvxParseNode*>(it.This());
        it.Next();
        // A continue reaches the step, whatever the body's end.
        if (pChild == pStep && IsJumpedTo(Child(1), this, evxContinues))
            fResult &= ~evxFlowUnreachable;
        fResult = pChild->CheckFlow(pErrors, fResult);
    }
    // A break, continue or return at the end of the body leaves the loop's end reachable all the same:
    // only an endless loop that no break leaves makes what follows unreachable.
    const bool fEndless = fAlwaysTrue && !m_fBroken;
    // The unreachable bit is taken from the code before the loop or from the loop being endless,
    // not from the body. For while (x) { return 1; } the body ends unreachable, but what follows
    // is not.
    int32_t fLoop =
        (fResult & ~evxFlowUnreachable) | (fFlags & evxFlowUnreachable) | (fEndless ? evxFlowUnreachable : 0);
    // A body that returns on every path makes the loop return only when the body surely runs to its end: a
    // while may not run it at all, and a break or continue leaves it early. Otherwise the loop's end is
    // reached as the code before it was, and the function still needs its closing return.
    const bool fBodyDecides =
        fEndless || (fBodyRunsFirst && !m_fBroken && !IsJumpedTo(Child(1), this, evxContinues));
    // In while (x) { return 1; } the returned bit goes back to its value before the loop. In do {
    // return 1; } while (x); it stays, because the body surely ran to its return.
    if (!fBodyDecides)
        fLoop = (fLoop & ~evxFlowReturned) | (fFlags & evxFlowReturned);
    return fLoop;
}

// --- blocks ------------------------------------------------------------------------------------------------

CvxParseScopeDefinition* CvxParseConstructScopeBlock::pScope() const
{
    // Null when the block has no declaration, the declaration no definition, or the definition is
    // no scope. The passes below test for it and then treat the block as plain statements.
    CvxParseDefinition* pDefinition = m_pDeclaration != nullptr ? m_pDeclaration->pDefinition() : nullptr;
    return pDefinition != nullptr ? pDefinition->AsScope() : nullptr;
}

// The destructors hang from the scope and are not among the block's children, so the walk over the
// children does not reach them. Each pass that concerns them has to visit them by itself.
void CvxParseConstructScopeBlock::StackUse(int32_t& iCurrent, int32_t& iMaximum)
{
    CvxParseNode::StackUse(iCurrent, iMaximum);
    CvxParseScopeDefinition* pScope = this->pScope();
    if (CvxParseNode* pDestructors = pScope != nullptr ? pScope->pDestructors() : nullptr)
        pDestructors->StackUse(iCurrent, iMaximum);
}

void CvxParseConstructScopeBlock::TypeCheck(CvxErrorInterface* pErrors)
{
    CvxParseScopeDefinition* pScope = this->pScope();
    if (pScope != nullptr)
    {
        // Constructors and argument copies are created before the children are checked, so that
        // the check that follows covers what these calls add to the tree. The destructors come
        // afterwards and get a check of their own.
        pScope->CreateConstructors(pErrors);
        pScope->CreateArgumentCopies(Child());
    }
    CvxParseNode::TypeCheck(pErrors);
    if (pScope == nullptr)
        return;
    pScope->CreateDestructors(pErrors);
    if (CvxParseNode* pDestructors = pScope->pDestructors())
        pDestructors->TypeCheck(pErrors);
}

// Flow is walked only after the children are optimised, when branches under constant conditions
// are gone and endless loops are marked; before that, the warnings would rest on code that may
// still be removed.
int32_t CvxParseConstructScopeBlock::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    CvxParseScopeDefinition* pScope = this->pScope();
    if (CvxParseNode* pDestructors = pScope != nullptr ? pScope->pDestructors() : nullptr)
        pDestructors->Optimise(pErrors);
    // Cleared so that the walk below goes through the statements with the error list, and set
    // afterwards only if there was a list to report to. Inner blocks were optimised first and have
    // their mark already, so this walk does not repeat their warnings.
    m_fFlowReported = false;
    CvxParseNode::CheckFlow(pErrors, 0);
    m_fFlowReported = pErrors != nullptr;
    return 1;
}

int32_t CvxParseConstructScopeBlock::CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags)
{
    if (!m_fFlowReported)
        return CvxParseNode::CheckFlow(pErrors, fFlags);
    // The block itself is reported as any node is; its statements were, by its own walk.
    return CvxParseNode::CheckFlow(nullptr, ReportIfUnreachable(pErrors, fFlags));
}

int32_t CvxParseConstructScopeBlock::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                            int32_t iOffset)
{
    const int32_t cStatements = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    // The tree no longer changes while it is written: one walk serves every run, so that nested blocks are
    // not walked again for each run of the blocks around them.
    if (m_fEndFlow < 0)
        m_fEndFlow = CheckFlow(pErrors, 0);
    // An end that cannot be reached needs no destructors here. When the block ends in a return,
    // break or continue, that statement has written them through OutputExits, and a second copy
    // would only be dead words.
    if ((m_fEndFlow & (evxFlowReturned | evxFlowUnreachable)) != 0)
        return cStatements;
    return cStatements + OutputDestructors(pExecutable, pErrors, iOffset + cStatements);
}

int32_t CvxParseConstructScopeBlock::OutputDestructors(CvxExecutableInterface* pExecutable,
                                                       CvxErrorInterface* pErrors, int32_t iOffset)
{
    CvxParseScopeDefinition* pScope = this->pScope();
    CvxParseNode* pDestructors = pScope != nullptr ? pScope->pDestructors() : nullptr;
    return pDestructors != nullptr ? pDestructors->Output(pExecutable, pErrors, iOffset) : 0;
}

// --- if and the conditional expression ---------------------------------------------------------------------

CvxTypeSig CvxParseConstructIf::Type()
{
    // The int is the condition; the branches are not part of the signature, as CheckOperand sets
    // them aside.
    return OperandSig();
}

// The order is that of the children: condition, then the branches. PlaceStatement puts iCurrent
// back, so both branches start at the same depth although only one of them runs.
void CvxParseConstructIf::StackUse(int32_t& iCurrent, int32_t& iMaximum)
{
    PlaceOperand(Child(0), iCurrent, iMaximum);
    PlaceStatement(Child(1), iCurrent, iMaximum);
    PlaceStatement(Child(2), iCurrent, iMaximum);
}

void CvxParseConstructIf::TypeCheck(CvxErrorInterface* pErrors)
{
    CheckOperand(pErrors, u"if");
}

int32_t CvxParseConstructIf::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    WarnSuspiciousAssignment(pErrors, u"Suspicious assignment in argument to if statement.");
    // The children were optimised above, so a condition that folds to a literal is seen here.
    // KeepBranch may delete this node, which is why the warning comes before it and nothing but
    // the return after it.
    if (const CvxParseLiteralInt* pConstant = ConstantOperand())
        KeepBranch(pConstant->Value() != 0);
    return 1;
}

int32_t CvxParseConstructIf::CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags)
{
    return BranchFlow(pErrors, fFlags);
}

int32_t CvxParseConstructIf::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                    int32_t iOffset)
{
    return OutputBranches(pExecutable, pErrors, iOffset, true);
}

CvxParseConstructConditional::CvxParseConstructConditional(int32_t iPosition)
    : CvxParseConstruct(iPosition), m_sig(OperandSig())
{
}

// The value has to lie in one place whichever half runs. The halves are also remembered here, as
// the parent sets the final adjustment only after this call.
void CvxParseConstructConditional::StackUse(int32_t& iCurrent, int32_t& iMaximum)
{
    PlaceOperand(Child(0), iCurrent, iMaximum);
    m_pFirstHalf = Child(1);
    m_pSecondHalf = Child(2);
    int32_t iAlignment = 1;
    const int32_t cBytes = m_sig.ReturnRefSize(&iAlignment);
    const int32_t iPlace = RoundUp(iCurrent, iAlignment);
    // Each half is placed where the conditional's value lies; what it leaves below is remembered, so that
    // the adjustment the conditional gets from its parent moves both halves alike.
    const auto place = [&](CvxParseNode* pHalf, int32_t& iLeft)
    {
        if (pHalf == nullptr)
            return;
        // Each half counts on its own copy of iCurrent, as only one of them runs. With iCurrent 4,
        // an alignment of 8 and a half that ends at 12, the place is 8, iLeft is 4 - 12 = -8 and
        // the adjustment is 8 - 12 = -4.
        int32_t iHalf = iCurrent;
        pHalf->StackUse(iHalf, iMaximum);
        iLeft = iCurrent - iHalf;
        pHalf->SetAdjust(iPlace - iHalf);
        iMaximum = std::max(iMaximum, iPlace + cBytes);
    };
    place(m_pFirstHalf, m_iFirstLeft);
    place(m_pSecondHalf, m_iSecondLeft);
}

// Passes the parent's adjustment on to both halves, each corrected by what it left. A parent that
// gives 4 to a half with -8 left sets 4 - 8 = -4. StackUse must have run before, since it stores
// the halves and what they leave.
void CvxParseConstructConditional::SetAdjust(int32_t iAdjust)
{
    CvxParseNode::SetAdjust(iAdjust);
    if (m_pFirstHalf != nullptr)
        m_pFirstHalf->SetAdjust(iAdjust + m_iFirstLeft);
    if (m_pSecondHalf != nullptr)
        m_pSecondHalf->SetAdjust(iAdjust + m_iSecondLeft);
}

// Finds one type for both halves and builds the signature from it. If a half is missing, m_sig
// keeps the signature it had from the constructor.
void CvxParseConstructConditional::TypeCheck(CvxErrorInterface* pErrors)
{
    CvxParseNode::TypeCheck(pErrors);
    CvxParseNode* pFirst = Child(1);
    CvxParseNode* pSecond = Child(2);
    if (pFirst == nullptr || pSecond == nullptr)
        return;
    const CvxTypeSig first = pFirst->Type().ReturnType();
    const CvxTypeSig second = pSecond->Type().ReturnType();
    // Scores are taken both ways, because one type may accept the other without the reverse being
    // true. It is an error only if both ways are refused.
    const int32_t iSecondAsFirst = first.AcceptScore(second);
    const int32_t iFirstAsSecond = second.AcceptScore(first);
    if (iSecondAsFirst >= CvxTypeSig::kRefused && iFirstAsSecond >= CvxTypeSig::kRefused)
    {
        Report(pErrors, Position(), kErrorDifferentHalves,
               CvxString(u"Both halves of a conditional expression must have the same type."));
        return;
    }
    // The cheaper conversion wins, and a tie takes the second half's type. For the type i the
    // signature becomes "(i,i,i)i": the condition, the two halves and the value.
    const CvxString strType = (iSecondAsFirst < iFirstAsSecond ? first : second).strText();
    m_sig = CvxTypeSig(CvxString(u"(i,") + strType + CvxString(u",") + strType + CvxString(u")") + strType);
    const int32_t iScore = TypeScore(IvxChildren(this), nullptr, 0);
    if (iScore >= CvxTypeSig::kRefused)
    {
        Report(pErrors, Position(), kErrorCannotMatch,
               CvxString(u"Cannot match arguments for conditional expression."));
        TypeScore(IvxChildren(this), pErrors, Position());
    }
    else if (iScore != 0)
        TypeMatch(pErrors);
}

int32_t CvxParseConstructConditional::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    WarnSuspiciousAssignment(pErrors, u"Suspicious assignment in argument of conditional expression.");
    if (const CvxParseLiteralInt* pConstant = ConstantOperand())
        KeepBranch(pConstant->Value() != 0);
    return 1;
}

int32_t CvxParseConstructConditional::CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags)
{
    return BranchFlow(pErrors, fFlags);
}

int32_t CvxParseConstructConditional::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                             int32_t iOffset)
{
    // The adjustment belongs to the halves, which push the value.
    return OutputBranches(pExecutable, pErrors, iOffset, false);
}

// --- loops -------------------------------------------------------------------------------------------------

CvxTypeSig CvxParseConstructWhile::Type()
{
    return OperandSig();
}

// Child(0) is the condition, Child(1) the body and Child(2) a step that may be missing. Each
// starts at the same depth, so the stack does not grow from one round to the next.
void CvxParseConstructWhile::StackUse(int32_t& iCurrent, int32_t& iMaximum)
{
    PlaceOperand(Child(0), iCurrent, iMaximum);
    PlaceStatement(Child(1), iCurrent, iMaximum);
    PlaceStatement(Child(2), iCurrent, iMaximum);
}

void CvxParseConstructWhile::TypeCheck(CvxErrorInterface* pErrors)
{
    CheckOperand(pErrors, u"while");
}

int32_t CvxParseConstructWhile::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    WarnSuspiciousAssignment(pErrors, u"Suspicious assignment in argument to while statement.");
    const CvxParseLiteralInt* pConstant = ConstantOperand();
    if (pConstant == nullptr)
        return 1;
    // A constant other than 0 marks the loop as endless, which LoopFlow and Output both use. With
    // the constant 0 the whole loop goes, step included, and this node no longer exists
    // afterwards; a loop without a parent is kept.
    if (pConstant->Value() != 0)
        m_fAlwaysTrue = true;
    else if (Parent() != nullptr)
        delete this;
    return 1;
}

int32_t CvxParseConstructWhile::CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags)
{
    return LoopFlow(pErrors, fFlags, m_fAlwaysTrue, false, Child(2));
}

// Writes condition, Jz, body, step and a Jmp back to the start. With offset 10 and sizes 3, 6 and
// 2, the body stands at 15, the step at 21 and the Jmp at 23, and the loop ends at 25. The Jz at
// 13 has the operand 6 + 2 + 2 = 10 and leads to 25; the Jmp has 10 - 23 - 2 = -15 and leads to
// 10.
int32_t CvxParseConstructWhile::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                       int32_t iOffset)
{
    CvxParseNode* pCondition = Child(0);
    CvxParseNode* pBody = Child(1);
    CvxParseNode* pStep = Child(2);
    // An endless loop writes no condition.
    const int32_t cCondition = m_fAlwaysTrue ? 0 : Measure(pCondition, iOffset);
    const int32_t iBody = m_fAlwaysTrue ? iOffset : iOffset + cCondition + 2;
    const int32_t cBody = Measure(pBody, iBody);
    const int32_t iStep = iBody + cBody;
    const int32_t cStep = Measure(pStep, iStep);
    const int32_t iJump = iStep + cStep;
    // A break goes behind the closing Jmp, a continue to the step. The targets must be set before
    // the body is written, as its breaks and continues read them then. While the body is being
    // measured above they may still be out of date, which does not matter for the size.
    SetTargets(iJump + 2, iStep);
    if (MeasuresOnly(pExecutable, pErrors))
        return iJump + 2 - iOffset;

    if (!m_fAlwaysTrue)
    {
        Write(pCondition, pExecutable, pErrors, iOffset);
        WriteJump(pExecutable, m_OpCodeJz, cBody + cStep + 2, iOffset + cCondition);
    }
    Write(pBody, pExecutable, pErrors, iBody);
    Write(pStep, pExecutable, pErrors, iStep);
    WriteJump(pExecutable, m_OpCodeJmp, iOffset - iJump - 2, iJump);
    return iJump + 2 - iOffset;
}

CvxTypeSig CvxParseConstructDo::Type()
{
    return OperandSig();
}

// The body is placed first because it runs first, although the condition is Child(0) here as in
// the other loops.
void CvxParseConstructDo::StackUse(int32_t& iCurrent, int32_t& iMaximum)
{
    PlaceStatement(Child(1), iCurrent, iMaximum);
    PlaceOperand(Child(0), iCurrent, iMaximum);
}

void CvxParseConstructDo::TypeCheck(CvxErrorInterface* pErrors)
{
    CheckOperand(pErrors, u"while");
}

int32_t CvxParseConstructDo::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    WarnSuspiciousAssignment(pErrors, u"Suspicious assignment in argument to do statement.");
    const CvxParseLiteralInt* pConstant = ConstantOperand();
    CvxParseNode* pParent = Parent();
    if (pConstant == nullptr)
        return 1;
    // For do ... while (0) the loop itself can go, but a break or continue in the body needs it as
    // a target. In that case it stays and writes its constant condition and Jnz like any other.
    if (pConstant->Value() != 0)
        m_fAlwaysTrue = true;
    else if (pParent != nullptr && !IsJumpedTo(Child(1), this, evxBreaks | evxContinues))
    {
        // The body runs once, as a plain statement; a loop that its body leaves by break or continue stays.
        if (CvxParseNode* pBody = Child(1))
        {
            // The body has to leave this node before the node is deleted, and takes its place
            // behind it in the parent.
            pBody->UnLink(this);
            pBody->LinkAfterChild(this, pParent);
        }
        delete this;
    }
    return 1;
}

int32_t CvxParseConstructDo::CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags)
{
    // The body runs before the condition is tested, so a return on all its paths can count for the
    // loop. There is no step to pass.
    return LoopFlow(pErrors, fFlags, m_fAlwaysTrue, true, nullptr);
}

// Writes body, condition and a jump back that is taken while the condition holds. With offset 10
// and sizes 6 and 3 the condition stands at 16, the Jnz at 19 with operand 10 - 19 - 2 = -11, and
// the loop ends at 21.
int32_t CvxParseConstructDo::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                    int32_t iOffset)
{
    CvxParseNode* pCondition = Child(0);
    CvxParseNode* pBody = Child(1);
    const int32_t cBody = Measure(pBody, iOffset);
    const int32_t iCondition = iOffset + cBody;
    const int32_t cCondition = m_fAlwaysTrue ? 0 : Measure(pCondition, iCondition);
    const int32_t iJump = iCondition + cCondition;
    // A continue goes to the condition. In an endless loop that has no words, so the same offset
    // is that of the closing Jmp.
    SetTargets(iJump + 2, iCondition);
    if (MeasuresOnly(pExecutable, pErrors))
        return iJump + 2 - iOffset;

    Write(pBody, pExecutable, pErrors, iOffset);
    if (!m_fAlwaysTrue)
        Write(pCondition, pExecutable, pErrors, iCondition);
    WriteJump(pExecutable, m_fAlwaysTrue ? m_OpCodeJmp : m_OpCodeJnz, iOffset - iJump - 2, iJump);
    return iJump + 2 - iOffset;
}

// --- switch ------------------------------------------------------------------------------------------------

void CvxCaseRecord::SetOffset(int32_t iOffset)
{
    // A record has no constant until BuildTable gives it one; without a table the offset is simply
    // not kept.
    if (m_pConstant != nullptr)
        m_pConstant->SetValue(iOffset);
}

CvxTypeSig CvxParseConstructSwitch::Type()
{
    return OperandSig();
}

void CvxParseConstructSwitch::StackUse(int32_t& iCurrent, int32_t& iMaximum)
{
    PlaceOperand(Child(0), iCurrent, iMaximum);
    PlaceStatement(Child(1), iCurrent, iMaximum);
}

void CvxParseConstructSwitch::TypeCheck(CvxErrorInterface* pErrors)
{
    CheckOperand(pErrors, u"switch");
}

// The labels add themselves through AddCase while the children are optimised, so the table can be
// built only after that walk. The test of m_pFirstConstant lets it be built once.
int32_t CvxParseConstructSwitch::Optimise(CvxErrorInterface* pErrors)
{
    // The table's scope goes into the static data before the labels fill the case list.
    if (m_pTableScope == nullptr && m_pProgramScope != nullptr)
    {
        auto* pDeclaration =
            new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxConstantString(u"Z")), 0, Position());
        m_pTableScope = new CvxParseScopeDefinition(pDeclaration, Position());
        // The table's constants are the scope's alone: they go with it.
        m_pTableScope->OwnDeclarations();
        m_pProgramScope->AppendDefinition(pDeclaration);
    }
    CvxParseNode::Optimise(pErrors);
    if (m_cases.IsEmpty())
        Report(pErrors, Position(), kWarnNoCases, CvxString(u"switch body has no case labels."));
    else if (m_pFirstConstant == nullptr && m_pTableScope != nullptr)
        BuildTable();
    return 1;
}

// Needs m_pTableScope. Constants join the scope in the order of the calls, and the switch
// instruction is given only the first one's offset, so the order of the calls in BuildTable is the
// table's layout.
CvxParseConstantInt* CvxParseConstructSwitch::AppendConstant(int32_t iValue)
{
    auto* pDeclaration =
        new CvxParseDeclaration(CvxString(), CvxTypeSig(CvxConstantString(u"I")), 0, Position());
    auto* pConstant = new CvxParseConstantInt(pDeclaration, iValue, Position());
    m_pTableScope->AppendDefinition(pDeclaration);
    return pConstant;
}

// Chooses between an array indexed by value and a list of pairs. It needs at least one case and
// relies on AddCase keeping the records sorted, as the first and last give the range. Cases 3, 4
// and 7 have range 4, less than 2 * 3, and become an array: 5, 3, the default, then five entries.
// Cases 1, 100 and 1000 have range 999 and become a list: 3, the default, then three pairs of
// value and offset.
void CvxParseConstructSwitch::BuildTable()
{
    const int64_t cCases = m_cases.Length();
    const int32_t iSmallest = m_cases.First()->Value();
    // Values that lie further apart than the int range choose the list.
    const int64_t iRange = int64_t(m_cases.Last()->Value()) - iSmallest;
    if (iRange < 2 * cCases)
    {
        m_pFirstConstant = AppendConstant(static_cast<int32_t>(iRange + 1));
        AppendConstant(iSmallest);
        m_pDefaultEntry = AppendConstant(0);
        // -1 marks a value that has no case, such as 5 and 6 among the cases 3, 4 and 7;
        // SetDefault looks for this mark. Offsets of labels are counted from the start of the body
        // and are not negative, so they cannot be mistaken for it.
        for (int64_t i = 0; i <= iRange; ++i)
            m_apEntries.push_back(AppendConstant(-1));
        for (CvxCaseRecord* pRecord : m_cases)
            pRecord->SetDefnOffset(m_apEntries[static_cast<size_t>(int64_t(pRecord->Value()) - iSmallest)]);
        return;
    }
    m_pFirstConstant = AppendConstant(static_cast<int32_t>(cCases));
    m_pDefaultEntry = AppendConstant(0);
    for (CvxCaseRecord* pRecord : m_cases)
    {
        AppendConstant(pRecord->Value());
        pRecord->SetDefnOffset(AppendConstant(0));
    }
}

// Inserts by rising value: 3 goes between 1 and 5. A duplicate is reported, yet its record is
// linked too, behind the equal one, since the loop runs on to the first larger value.
void CvxParseConstructSwitch::AddCase(int32_t iValue, CvxErrorInterface* pErrors)
{
    auto* pRecord = new CvxCaseRecord(iValue);
    for (CvxCaseRecord* pExisting : m_cases)
    {
        if (pExisting->Value() == iValue)
            Report(pErrors, Position(), kErrorDuplicateCase,
                   CvxString(u"Duplicate case value: ") + Decimal(iValue));
        else if (pExisting->Value() > iValue)
        {
            m_cases.LinkBefore(pRecord, pExisting);
            return;
        }
    }
    m_cases.LinkLast(pRecord);
}

// Stores the offset relative to m_iBaseOffset, the word behind the switch instruction, so that
// base must be set before the body is measured. The call comes on measuring and writing runs alike
// and just replaces the earlier value.
void CvxParseConstructSwitch::SetCase(int32_t iValue, int32_t iOffset)
{
    for (CvxCaseRecord* pRecord : m_cases)
        if (pRecord->Value() == iValue)
        {
            pRecord->SetOffset(iOffset - m_iBaseOffset);
            return;
        }
}

// The first default of a run counts, a second is reported and ignored. As the mark outlives the
// run, Output clears it before each pass over the body; otherwise the same label would be taken
// for a second one.
void CvxParseConstructSwitch::SetDefault(int32_t iOffset, CvxErrorInterface* pErrors)
{
    if (m_fHasDefault)
    {
        Report(pErrors, Position(), kErrorSecondDefault,
               CvxString(u"switch may only have one default label."));
        return;
    }
    m_fHasDefault = true;
    if (m_pDefaultEntry == nullptr)
        return;
    const int32_t iDefault = iOffset - m_iBaseOffset;
    m_pDefaultEntry->SetValue(iDefault);
    // Only entries still marked -1 take the default, so those that a case has already filled are
    // kept.
    for (CvxParseConstantInt* pEntry : m_apEntries)
        if (pEntry->Value() == -1)
            pEntry->SetValue(iDefault);
}

int32_t CvxParseConstructSwitch::CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags)
{
    // This walk must come first: the default label and the breaks in the body set the marks that
    // the next line tests.
    const int32_t fResult = CvxParseNode::CheckFlow(pErrors, fFlags);
    // The body's end speaks for the whole switch only with a default and without a break. Without
    // a default, a value that matches no case skips the body, even if each case returns.
    if (m_fHasDefault && !IsBroken())
        return fResult;
    return fResult & ~(evxFlowReturned | evxFlowUnreachable);
}

int32_t CvxParseConstructSwitch::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                        int32_t iOffset)
{
    CvxParseNode* pBody = Child(1);
    const int32_t cValue = Child(0) != nullptr ? Child(0)->Output(pExecutable, pErrors, iOffset) : 0;
    // The base is the word behind the switch instruction, where the body starts. With iOffset 20
    // and a value of 3 words it is 25; a body of 12 words then ends at 37, which is the target of
    // a break.
    m_iBaseOffset = iOffset + cValue + 2;
    m_fHasDefault = false;
    // The body is measured on writing runs too, and not for its size alone: its labels fill in the
    // table's offsets and show whether there is a default.
    const int32_t cBody = Measure(pBody, m_iBaseOffset);
    const bool fDefaultLabel = m_fHasDefault;
    // The continue target is left at 0, as ContinueTarget passes switch statements over and looks
    // for a loop.
    SetTargets(m_iBaseOffset + cBody, 0);
    // Without a default label, unmatched values go to the end of the body. In the example above
    // the default entry gets 37 - 25 = 12.
    if (!fDefaultLabel)
        SetDefault(m_iBaseOffset + cBody, nullptr);
    // Without a table, as when there are no cases, the value is still on the stack and must be
    // dropped.
    if (m_pFirstConstant == nullptr)
        WriteJump(pExecutable, m_OpCodeDrop, kOperandBytes, iOffset + cValue);
    else
        WriteJump(pExecutable, HasJumpTable() ? m_OpCodeSwitchArray : m_OpCodeSwitch,
                  m_pFirstConstant->Offset(), iOffset + cValue);
    // SetDefault may have set the mark for the missing label, and the writing pass meets the real
    // label again, so it is cleared. A measuring run has no second pass and puts back what it
    // found, since CheckFlow reads the mark.
    m_fHasDefault = false;
    if (MeasuresOnly(pExecutable, pErrors))
        m_fHasDefault = fDefaultLabel;
    else
        Write(pBody, pExecutable, pErrors, m_iBaseOffset);
    return cValue + cBody + 2;
}

int32_t CvxParseConstructCase::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseNode::Optimise(pErrors);
    CvxParseConstructSwitch* pSwitch = NearestSwitch(this);
    if (pSwitch == nullptr)
    {
        Report(pErrors, Position(), kErrorMisplaced,
               CvxString(u"case must be inside a switch statement body."));
        return 1;
    }
    // The children were optimised above, so an expression that folds to a literal is accepted as a
    // case value.
    if (const auto* pValue = dynamic_cast<const CvxParseLiteralInt*>(Child()))
        m_iValue = pValue->Value();
    else
        Report(pErrors, Position(), kErrorMisplaced, CvxString(u"case value must be an integer constant."));
    pSwitch->AddCase(m_iValue, pErrors);
    return 1;
}

int32_t CvxParseConstructCase::CheckFlow(CvxErrorInterface*, int32_t fFlags)
{
    // The switch jumps straight to a label, so what follows it is reachable even right after a
    // return or break.
    return fFlags & ~(evxFlowReturned | evxFlowUnreachable);
}

int32_t CvxParseConstructCase::Output(CvxExecutableInterface*, CvxErrorInterface*, int32_t iOffset)
{
    // A label has no words of its own; it reports where it stands and takes up no room, on
    // measuring runs as well.
    if (CvxParseConstructSwitch* pSwitch = NearestSwitch(this))
        pSwitch->SetCase(m_iValue, iOffset);
    return 0;
}

// Marks the switch as having a default, which its CheckFlow needs to know once the body has been
// walked.
int32_t CvxParseConstructDefault::CheckFlow(CvxErrorInterface*, int32_t fFlags)
{
    // The offset is known only when the switch is written.
    if (CvxParseConstructSwitch* pSwitch = NearestSwitch(this))
        pSwitch->SetDefault(-1, nullptr);
    return fFlags & ~(evxFlowReturned | evxFlowUnreachable);
}

int32_t CvxParseConstructDefault::Output(CvxExecutableInterface*, CvxErrorInterface* pErrors, int32_t iOffset)
{
    if (CvxParseConstructSwitch* pSwitch = NearestSwitch(this))
        pSwitch->SetDefault(iOffset, pErrors);
    else
        Report(pErrors, Position(), kErrorOutside,
               CvxString(u"default label must be inside a switch statement body."));
    return 0;
}

// --- break, continue and return ----------------------------------------------------------------------------

CvxTypeSig CvxParseConstructBreak::Type()
{
    return NoOperandSig();
}

int32_t CvxParseConstructBreak::CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags)
{
    // The bit is added after the node's own check, so a break is reported only if the code before
    // it made it unreachable.
    const int32_t fResult = CvxParseNode::CheckFlow(pErrors, fFlags) | evxFlowUnreachable;
    if (CvxParseConstructBreakable* pBreakable = BreakTarget(this))
        pBreakable->BreakIt();
    return fResult;
}

// The destructors of the blocks being left come before the jump, and the distance counts from
// behind them. With 4 words of destructors at 30 the jump stands at 34, and a target of 50 gives
// the operand 50 - 34 - 2 = 14.
int32_t CvxParseConstructBreak::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                       int32_t iOffset)
{
    CvxParseConstructBreakable* pTarget = BreakTarget(this);
    const int32_t cExits = OutputExits(pExecutable, pErrors, iOffset, pTarget);
    const int32_t iJump = iOffset + cExits;
    if (pTarget == nullptr)
    {
        Report(pErrors, Position(), kErrorOutside,
               CvxString(u"break must be inside a while, do, for or switch statement body."));
        // The words are filled even after the error, so that the size agrees with the measuring
        // run, which reports nothing.
        return cExits + WriteNoJump(pExecutable, iJump);
    }
    pTarget->BreakIt();
    return cExits + WriteJump(pExecutable, m_OpCodeJmp, pTarget->BreakTarget() - iJump - 2, iJump);
}

CvxTypeSig CvxParseConstructContinue::Type()
{
    return NoOperandSig();
}

int32_t CvxParseConstructContinue::CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags)
{
    return CvxParseNode::CheckFlow(pErrors, fFlags) | evxFlowUnreachable;
}

int32_t CvxParseConstructContinue::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                          int32_t iOffset)
{
    // As switch statements are passed over, a continue inside a switch also runs the destructors
    // of the blocks in that switch on its way to the loop.
    CvxParseConstructBreakable* pTarget = ContinueTarget(this);
    const int32_t cExits = OutputExits(pExecutable, pErrors, iOffset, pTarget);
    const int32_t iJump = iOffset + cExits;
    if (pTarget == nullptr || pTarget->CanContinue() == 0)
    {
        Report(pErrors, Position(), kErrorOutside,
               CvxString(u"continue must be inside a while, do or for statement body."));
        return cExits + WriteNoJump(pExecutable, iJump);
    }
    return cExits + WriteJump(pExecutable, m_OpCodeJmp, pTarget->ContinueTarget() - iJump - 2, iJump);
}

void CvxParseConstructReturn::TypeCheck(CvxErrorInterface* pErrors)
{
    // The function is kept, as Output asks it for its argument space. Outside a function the check
    // ends here, and the operand is not checked either.
    if (m_pFunction == nullptr)
        m_pFunction = CvxParseFunctionDefinition::Enclosing(this);
    if (m_pFunction == nullptr)
    {
        Report(pErrors, Position(), kErrorOutside, CvxString(u"return must be inside a function body."));
        return;
    }
    CvxParseNode::TypeCheck(pErrors);
    const CvxTypeSig result = m_pFunction->Type().ReturnType();
    if (result.IsEmpty() || result.strText() == CvxConstantString(u"v"))
        m_sig = NoOperandSig();
    else
    {
        // "(R)v".
        const CvxConstantString strOpen(u"("), strClose(u")v");
        // The value is matched as if it were an argument of the function's result type, so it is
        // converted by the same rules as in a call. For a result of type i the signature is
        // "(i)v"; Output later reads the result's size from it.
        m_sig = JoinedSig({&strOpen, &result.strText(), &strClose});
    }
    const int32_t iScore = TypeScore(IvxChildren(this), nullptr, 0);
    if (iScore >= CvxTypeSig::kRefused)
    {
        Report(pErrors, Position(), kErrorCannotMatch,
               CvxString(u"return type must match function definition."));
        TypeScore(IvxChildren(this), pErrors, Position());
    }
    else if (iScore != 0)
        TypeMatch(pErrors);
}

int32_t CvxParseConstructReturn::CheckFlow(CvxErrorInterface* pErrors, int32_t fFlags)
{
    return CvxParseNode::CheckFlow(pErrors, fFlags) | evxFlowReturned | evxFlowReturnedValue |
           evxFlowUnreachable;
}

int32_t CvxParseConstructReturn::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                        int32_t iOffset)
{
    // The value is worked out before the destructors run, because its expression may still use the
    // objects that they end.
    const int32_t cValue = CvxParseNode::Output(pExecutable, pErrors, iOffset);
    // The null target makes the walk go up to the function, so the blocks around the return are
    // all covered.
    const int32_t cExits = OutputExits(pExecutable, pErrors, iOffset + cValue, nullptr);
    const int32_t iReturn = iOffset + cValue + cExits;
    const int32_t cArguments = m_pFunction != nullptr ? m_pFunction->ArgumentSpace() : 0;
    if (pExecutable != nullptr)
        DebugLine(iReturn);
    // Without a value the instruction takes just the argument space; with one it also takes the
    // size of the result.
    if (Child() == nullptr)
        return cValue + cExits + WriteInstruction(pExecutable, *this, m_OpCodeReturnV, cArguments);
    CvxTypeSig sig = m_sig;
    int32_t iAlignment = 1;
    const int32_t cResult = sig.IsEmpty() ? 0 : sig.FirstArgType(0).Size(&iAlignment);
    return cValue + cExits + WriteInstruction(pExecutable, *this, m_OpCodeReturn, cArguments, cResult);
}

} // namespace Quillomere
