// The algebraic rewriting of an operator node whose operands did not all fold: constants gathered towards
// the top and combined, neutral operands dropped, common constant factors taken out, double negations and
// complements removed.
#pragma once

#include <cstdint>

namespace Quillomere
{

class CvxParseFunctionNative;
class CvxParseNode;

// The shape of an operator node's operands, which selects the one rewriting rule that applies: the node, its
// operands L (child 0) and R (child 1) and their own first two operands LL, LR and RL, RR (null where there
// is none), and a 16-bit code that sums the operand kind of L, 64 when LL is constant, 128 when LR is
// constant, 256 times the operand kind of R, 16384 when RL is constant and 32768 when RR is constant.
//
// The tree operations change the tree below the node's parent; afterwards the fields describe the tree as it
// now stands, while the code stays that of the shape first read, which the rules are written against.
class CvxOperandPattern
{
public:
    // What an operand is, as the left (L) or the right (R) operand, tested in this order.
    enum EvxOperandKind : int32_t
    {
        evxKindOther = 0,
        evxKindConstant = 1,
        evxKindAdd = 2,
        evxKindSubtract = 3,
        evxKindMultiply = 4,
        evxKindDivide = 5,
        evxKindShiftLeft = 6,
        // As the right operand a right shift is of kind 0.
        evxKindShiftRight = 7,
        evxKindAnd = 8,
        evxKindOr = 9,
        evxKindXor = 10,
        evxKindAndAnd = 11,
        evxKindOrOr = 12,
        evxKindNot = 13,
        evxKindComplement = 14,
        // As the right operand only an int negation; a float or double negation there is of kind 0.
        evxKindNegate = 15,
    };

    static constexpr int32_t kLeftLeftConstant = 64;
    static constexpr int32_t kLeftRightConstant = 128;
    static constexpr int32_t kRightKindUnit = 256;
    static constexpr int32_t kRightLeftConstant = 16384;
    static constexpr int32_t kRightRightConstant = 32768;

    // Reads the operands of the operator node and computes the code.
    explicit CvxOperandPattern(CvxParseNode* pNode);
    CvxOperandPattern(const CvxOperandPattern&) = delete;
    CvxOperandPattern& operator=(const CvxOperandPattern&) = delete;

    int32_t Code() const noexcept { return m_iCode; }
    CvxParseNode* pNode() const noexcept { return m_pNode; }
    CvxParseNode* pL() const noexcept { return m_pL; }
    CvxParseNode* pR() const noexcept { return m_pR; }
    CvxParseNode* pLL() const noexcept { return m_pLL; }
    CvxParseNode* pLR() const noexcept { return m_pLR; }
    CvxParseNode* pRL() const noexcept { return m_pRL; }
    CvxParseNode* pRR() const noexcept { return m_pRR; }

    // Whether an operand is constant: its type is a constant one, as a literal's is. Null is not.
    static bool IsConstant(CvxParseNode* pOperand);
    // The kind of an operand in the left or the right place (0 for null).
    static int32_t OperandKind(CvxParseNode* pOperand, bool fRight);

    // L goes after R: node(R, L).
    void SwapOperands();
    // LL goes after LR: L(LR, LL).
    void SwapLeftOperands();
    // node(L, R(RL, RR)) becomes R(node(L, RL), RR): R takes the node's place; the record then describes R.
    void RotateLeft();
    // The operand, or the node given, takes the node's place and the node is deleted with what is still
    // below it; the record then describes the node that took the place.
    void ReplaceByLeft();
    void ReplaceByRight();
    void ReplaceBy(CvxParseNode* pReplacement);
    // L takes the node's place with the constant (a new literal) in place of its second operand.
    void ReplaceByLeftWithConstant(CvxParseNode* pConstant);
    // node(L(LL, LR), R(RL, RR)) becomes node(LL, RL); L, R and their second operands are deleted.
    void MergeOperands();
    // node(L(LL, LR), R(RL, RR)) becomes L(node(LL, RL), k) for the constant k (a new literal): L takes the
    // node's place; R and LR are deleted.
    void Regroup(CvxParseNode* pConstant);
    // The replacement (a new literal, or a node from below the operand) takes the place of the operand, one
    // of the node's own two, which is deleted with what is still below it.
    void ReplaceOperand(CvxParseNode* pOperand, CvxParseNode* pReplacement);

private:
    // Points the fields at the node and its operands as the tree now holds them.
    void Describe(CvxParseNode* pNode);

    int32_t m_iCode = 0;
    CvxParseNode* m_pNode = nullptr;
    CvxParseNode* m_pL = nullptr;
    CvxParseNode* m_pR = nullptr;
    CvxParseNode* m_pLL = nullptr;
    CvxParseNode* m_pLR = nullptr;
    CvxParseNode* m_pRL = nullptr;
    CvxParseNode* m_pRR = nullptr;
};

// Applies the one rule that the shape of the node's operands selects, if any; for the commutative operators a
// constant left operand first moves to the right. The answer is non-zero when the node is no longer the top
// of its subtree (it may then have been deleted), 0 when it is still in its place, possibly with new
// operands, and for the classes without rules.
int32_t RewriteOperatorExpression(CvxParseFunctionNative* pNode);

} // namespace Quillomere
