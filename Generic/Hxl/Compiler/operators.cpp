// The operators on int, float and double operands: the folding of constant operands into a literal, the
// value each operator gives, and the short-circuit code of && and ||.
#include "Hxl/Compiler/builtinnodes.h"

#include "Hxl/Compiler/codewords.h"
#include "Hxl/Compiler/constfold.h"
#include "Hxl/Compiler/rewrite.h"

#include <type_traits>

namespace Quillomere
{

namespace
{

// The numeric literal that an operand is, or null (a string literal is no operand of these operators).
const CvxParseIDResolved* NumericLiteral(const CvxParseNode* pNode)
{
    return pNode != nullptr && pNode->IsNumericLiteral() ? pNode->AsResolved() : nullptr;
}

// The literal of a folded value: a float rounded once to single precision, a char the low 16 bits.
template <class Literal, class Value>
Literal* MakeLiteral(Value value, int32_t iPosition)
{
    // The literal class, not the value's type, selects the conversion. A folded char of 0x12345
    // becomes 0x2345 and one of -1 becomes 0xFFFF, while int and double values pass through
    // unchanged.
    if constexpr (std::is_same_v<Literal, CvxParseLiteralFloat>)
        return new Literal(CvxConstantFolder::ToFloat(value), iPosition);
    else if constexpr (std::is_same_v<Literal, CvxParseLiteralChar>)
        return new Literal(static_cast<int32_t>(static_cast<uint32_t>(value) & 0xFFFFu), iPosition);
    else
        return new Literal(value, iPosition);
}

} // namespace

bool CvxLiteralOperands::AllLiteral() const
{
    // A node without operands would pass the loop below without a single test, so it is refused
    // here and is not folded.
    if (m_node.Child() == nullptr)
        return false;
    for (IvxChildren it(&m_node); it.This() != nullptr; it.Next())
    {
        const auto* pOperand = static_cast<const CvxParseNode*>(it.This());
        // Both tests must hold: the operand is a numeric literal, and its type is constant. The
        // const_cast is needed because Type() is not a const method.
        if (NumericLiteral(pOperand) == nullptr || !const_cast<CvxParseNode*>(pOperand)->Type().IsConstant())
            return false;
    }
    return true;
}

double CvxLiteralOperands::Double(int32_t i) const
{
    const CvxParseNode* pOperand = m_node.Child(i);
    // The char test comes before the int test, so a char literal is masked whatever else it could
    // be cast to. A stored -1 reads as 65535.0.
    if (const auto* pChar = dynamic_cast<const CvxParseLiteralChar*>(pOperand))
        return static_cast<double>(static_cast<uint32_t>(pChar->Value()) & 0xFFFFu);
    if (const auto* pInt = dynamic_cast<const CvxParseLiteralInt*>(pOperand))
        return pInt->Value();
    if (const auto* pFloat = dynamic_cast<const CvxParseLiteralFloat*>(pOperand))
        return pFloat->Value();
    if (const auto* pDouble = dynamic_cast<const CvxParseLiteralDouble*>(pOperand))
        return pDouble->Value();
    // A missing operand also ends here, since a dynamic_cast of null gives null. The unary
    // operators rely on this: their shared macros read operand 1 as well, which then counts as 0.
    return 0.0;
}

int32_t CvxLiteralOperands::Int(int32_t i) const
{
    // Every int and char value is exact as a double.
    return CvxConstantFolder::ToInt(Double(i));
}

float CvxLiteralOperands::Float(int32_t i) const
{
    // The operand is narrowed before the operation, so the single-precision operators compute on
    // single values even when the literal holds a double.
    return CvxConstantFolder::ToFloat(Double(i));
}

template <class Value, class Literal>
int32_t CvxParseFunctionNativeLinear<Value, Literal>::Optimise(CvxErrorInterface* pErrors)
{
    // The operands go first, so constants fold from the bottom up. In (1 + 2) * 3 the addition
    // replaces itself with the literal 3, after which the multiplication finds two literals and
    // becomes 9.
    CvxParseNode::Optimise(pErrors);
    CvxParseNode* pParent = Parent();
    // The literal takes this node's place below its parent, so a node without a parent stays as it
    // is.
    if (pParent == nullptr || !CvxLiteralOperands(*this).AllLiteral())
        return 0;
    // The value is worked out while the operands still hang below this node. A zero divisor is
    // reported through pErrors at this step, and a literal is made all the same.
    Literal* pLiteral = MakeLiteral<Literal>(Evaluate(pErrors), Position());
    // The literal is linked beside this node before the node is deleted, which keeps the operand's
    // place among its siblings.
    pLiteral->LinkAfterChild(this, pParent);
    delete this;
    // The 1 tells the overriding Optimise methods that this object no longer exists. They must
    // return at once without touching a member; 0 means that the node is still in the tree.
    return 1;
}

// The member templates are defined in this file, so the versions other files link against must be
// instantiated here. The float version computes in double, and MakeLiteral rounds its result.
template class CvxParseFunctionNativeLinear<int32_t, CvxParseLiteralInt>;
template class CvxParseFunctionNativeLinear<double, CvxParseLiteralFloat>;
template class CvxParseFunctionNativeLinear<double, CvxParseLiteralDouble>;
template class CvxParseFunctionNativeLinear<int32_t, CvxParseLiteralChar>;

// --- what each operator computes ---------------------------------------------------------------------------

// The operands and the folder that reports a zero divisor at the operator's line.
struct SvxFold
{
    // The position is copied into the folder, while the operands are read through the node. A fold
    // must therefore not outlive the node it was made from.
    SvxFold(const CvxParseNode& node, CvxErrorInterface* pErrors) noexcept
        : operands(node), folder(pErrors, node.Position())
    {
    }
    CvxLiteralOperands operands;
    CvxConstantFolder folder;
};

// One macro serves unary and binary operators. For NegI and CompI, Int(1) finds no operand and
// passes 0 as the second argument.
#define VX_HXL_INT_OPERATION(name, operation)                                                                \
    struct SvxOperator##name                                                                                 \
    {                                                                                                        \
        static int32_t Evaluate(const SvxFold& x)                                                            \
        {                                                                                                    \
            return x.folder.Int(EvxFoldInt::operation, x.operands.Int(0), x.operands.Int(1));                \
        }                                                                                                    \
    };
// The operands are read as float but the result is returned as double. It is narrowed only when
// MakeLiteral builds the float literal.
#define VX_HXL_FLOAT_OPERATION(name, operation)                                                              \
    struct SvxOperator##name                                                                                 \
    {                                                                                                        \
        static double Evaluate(const SvxFold& x)                                                             \
        {                                                                                                    \
            return x.folder.Float(EvxFoldFloating::operation, x.operands.Float(0), x.operands.Float(1));     \
        }                                                                                                    \
    };
#define VX_HXL_DOUBLE_OPERATION(name, operation)                                                             \
    struct SvxOperator##name                                                                                 \
    {                                                                                                        \
        static double Evaluate(const SvxFold& x)                                                             \
        {                                                                                                    \
            return x.folder.Double(EvxFoldFloating::operation, x.operands.Double(0), x.operands.Double(1));  \
        }                                                                                                    \
    };
// A comparison or a logical negation reads its operands as the type it tests; true is 1, false 0.
#define VX_HXL_TEST(name, Read, test)                                                                        \
    struct SvxOperator##name                                                                                 \
    {                                                                                                        \
        static int32_t Evaluate(const SvxFold& x)                                                            \
        {                                                                                                    \
            const auto a = x.operands.Read(0);                                                               \
            [[maybe_unused]] const auto b = x.operands.Read(1);                                              \
            return (test) ? 1 : 0;                                                                           \
        }                                                                                                    \
    };
// Read decides the precision of the comparison. With Float, a double literal 0.1 and a float
// literal 0.1 are equal, as both are narrowed first; with Double they differ, because the float's
// rounding error remains visible.
#define VX_HXL_COMPARISONS(suffix, Read)                                                                     \
    VX_HXL_TEST(Equals##suffix, Read, a == b)                                                                \
    VX_HXL_TEST(NotEq##suffix, Read, a != b)                                                                 \
    VX_HXL_TEST(Less##suffix, Read, a < b)                                                                   \
    VX_HXL_TEST(Greater##suffix, Read, a > b)                                                                \
    VX_HXL_TEST(LessEq##suffix, Read, a <= b)                                                                \
    VX_HXL_TEST(GreatEq##suffix, Read, a >= b)

// Each line defines a tag struct, such as SvxOperatorNegI, whose static Evaluate is the operator's
// whole arithmetic. A name listed in VX_HXL_OPERATORS needs its tag here, or the instantiation
// further down does not compile.
VX_HXL_INT_OPERATION(NegI, Negate)
VX_HXL_FLOAT_OPERATION(NegF, Negate)
VX_HXL_DOUBLE_OPERATION(NegD, Negate)
VX_HXL_INT_OPERATION(CompI, Complement)
VX_HXL_INT_OPERATION(AddII, Add)
VX_HXL_FLOAT_OPERATION(AddFF, Add)
VX_HXL_DOUBLE_OPERATION(AddDD, Add)
VX_HXL_INT_OPERATION(SubII, Subtract)
VX_HXL_FLOAT_OPERATION(SubFF, Subtract)
VX_HXL_DOUBLE_OPERATION(SubDD, Subtract)
VX_HXL_INT_OPERATION(MulII, Multiply)
VX_HXL_FLOAT_OPERATION(MulFF, Multiply)
VX_HXL_DOUBLE_OPERATION(MulDD, Multiply)
VX_HXL_INT_OPERATION(DivII, Divide)
VX_HXL_FLOAT_OPERATION(DivFF, Divide)
VX_HXL_DOUBLE_OPERATION(DivDD, Divide)
VX_HXL_INT_OPERATION(ModII, Remainder)
VX_HXL_INT_OPERATION(LShiftII, ShiftLeft)
VX_HXL_INT_OPERATION(RShiftII, ShiftRight)
VX_HXL_INT_OPERATION(AndII, And)
VX_HXL_INT_OPERATION(OrII, Or)
VX_HXL_INT_OPERATION(XorII, Xor)
VX_HXL_TEST(NotI, Int, a == 0)
VX_HXL_TEST(NotF, Float, a == 0.0f)
VX_HXL_TEST(NotD, Double, a == 0.0)
VX_HXL_COMPARISONS(II, Int)
VX_HXL_COMPARISONS(FF, Float)
VX_HXL_COMPARISONS(DD, Double)
VX_HXL_TEST(AndAndII, Int, a != 0 && b != 0)
VX_HXL_TEST(OrOrII, Int, a != 0 || b != 0)

#undef VX_HXL_COMPARISONS
#undef VX_HXL_TEST
#undef VX_HXL_DOUBLE_OPERATION
#undef VX_HXL_FLOAT_OPERATION
#undef VX_HXL_INT_OPERATION

template <class Tag, class Base>
typename Base::ValueType CvxParseOperator<Tag, Base>::Evaluate(CvxErrorInterface* pErrors)
{
    // The temporary fold lives until the full expression ends, so the reference that the tag
    // receives stays valid throughout the call.
    return Tag::Evaluate(SvxFold(*this, pErrors));
}

template <class Tag, class Base>
int32_t CvxParseOperator<Tag, Base>::Optimise(CvxErrorInterface* pErrors)
{
    // A nonzero result means that the base replaced this node with a literal and deleted it.
    // Passing it on to the rewrite would use a dead object, so only an operator that did not fold
    // gets that far.
    if (Base::Optimise(pErrors) != 0)
        return 1;
    return RewriteOperatorExpression(this);
}

// The second argument is pasted onto the base's name. An entry (AddII, Int) instantiates
// CvxParseOperator<SvxOperatorAddII, CvxParseFunctionNativeLinearInt>, so the entry decides which
// kind of literal the operator folds into.
#define VX_HXL_DEFINE_OPERATOR(name, result)                                                                 \
    template class CvxParseOperator<SvxOperator##name, CvxParseFunctionNativeLinear##result>;
VX_HXL_OPERATORS(VX_HXL_DEFINE_OPERATOR)
#undef VX_HXL_DEFINE_OPERATOR

// --- && and || ---------------------------------------------------------------------------------------------

// The jump that skips the right operand when the left one decides: when it is 0 for &&, when it is not 0
// for ||.
template <class Tag>
int32_t JumpOpcode();
// The general template has no body, so a tag without a specialisation fails at link time. The
// specialisations must also stay above the code that uses them.
template <>
int32_t JumpOpcode<SvxOperatorAndAndII>()
{
    // The opcode is read at each call because InitOpCodes fills it in at run time. Until then it
    // is -1, the illegal opcode.
    return CvxParseNode::m_OpCodeJzNP;
}
template <>
int32_t JumpOpcode<SvxOperatorOrOrII>()
{
    return CvxParseNode::m_OpCodeJnzNP;
}

template <class Tag>
int32_t CvxParseOperatorShortCircuit<Tag>::Evaluate(CvxErrorInterface* pErrors)
{
    // Folding reads both operands and skips nothing, which is harmless because both are literals
    // by then. For 0 && 5 the tag gives 0, for 0 || 5 it gives 1.
    return Tag::Evaluate(SvxFold(*this, pErrors));
}

template <class Tag>
int32_t CvxParseOperatorShortCircuit<Tag>::Optimise(CvxErrorInterface* pErrors)
{
    // As with the other operators, nonzero means that this node is already deleted. Two literal
    // operands end here, so no jump is written for them.
    if (CvxParseFunctionNativeLinearInt::Optimise(pErrors) != 0)
        return 1;
    return RewriteOperatorExpression(this);
}

template <class Tag>
int32_t CvxParseOperatorShortCircuit<Tag>::Output(CvxExecutableInterface* pExecutable,
                                                  CvxErrorInterface* pErrors, int32_t iOffset)
{
    CvxParseNode* pLeft = this->Child(0);
    CvxParseNode* pRight = this->Child(1);
    // Without both operands there is nothing to jump over, so the ordinary output of a native call
    // is used: the children, then the node's own opcode.
    if (pLeft == nullptr || pRight == nullptr)
        return CvxParseFunctionNativeLinearInt::Output(pExecutable, pErrors, iOffset);
    const int32_t cLeft = pLeft->Output(pExecutable, pErrors, iOffset);
    // The 2 stands for the jump instruction: its opcode and its distance. With iOffset 10 and a
    // left operand of 3 words, the jump takes words 13 and 14 and the right operand starts at 15.
    const int32_t iRight = iOffset + cLeft + 2;
    // The distance comes before the code it skips, so the right operand is first measured without
    // an executable. It must be measured at its real offset, since a double literal's size depends
    // on whether its offset is odd or even. The null error interface keeps messages from appearing
    // twice.
    const int32_t cRight = pRight->Output(nullptr, nullptr, iRight);
    // DebugLine does not look at the executable, so without this test each measuring pass of an
    // enclosing node would record the position again.
    if (pExecutable != nullptr)
        this->DebugLine(iRight);
    // The distance counts from the word after the instruction. If the right operand takes 4 words,
    // a left operand that decides skips exactly those 4.
    WriteInstruction(pExecutable, *this, JumpOpcode<Tag>(), cRight);
    // This second pass must write exactly the cRight words measured above, otherwise the jump
    // lands inside the operand or past its end. No opcode for the operator itself follows.
    pRight->Output(pExecutable, pErrors, iRight);
    // The sum must be the same with and without an executable, because callers place the code that
    // follows by it. In the example it is 3 + 2 + 4 = 9 words.
    return cLeft + 2 + cRight;
}

template class CvxParseOperatorShortCircuit<SvxOperatorAndAndII>;
template class CvxParseOperatorShortCircuit<SvxOperatorOrOrII>;

} // namespace Quillomere
