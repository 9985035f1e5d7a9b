// Algebraic rewriting of operator expressions: operator trees built by hand in their source form, rewritten,
// and compared as tree text with the trees of their expected form; the pattern codes and the tree operations
// on their own; and programs through nivrel hxl, their code and what they compute.
#include "support/nivrel.h"

#include "Hxl/Compiler/builtinnodes.h"
#include "Hxl/Compiler/hxlarith.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/rewrite.h"
#include "Hxl/Compiler/treetext.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

// Wraps a constructor in a plain function, so that the table below can hold pointers of one type
// for many node classes. The last argument is the line, 1 for nodes that stand for source text.
template <class TNode>
CvxParseNode* MakeOperator(const CvxParseDeclaration* pDeclaration)
{
    return new TNode(pDeclaration, -1, 1);
}

// The operator nodes by symbol and operand type, each with the declaration the native scope gives it.
struct SvxOperatorNode
{
    // The spelling in the test trees. Negation is "neg" there, while its declared name is
    // "operator-", the same as that of the subtraction.
    const char* pszSymbol;
    // The type of the operands, which need not be that of the result: the "!" of a float has the
    // signature "(f)i".
    char cType;
    const char16_t* pszName;
    // Parse reads the third character to count the operands: it is ")" in "(i)i" and "," in
    // "(i,i)i". This relies on type names of one letter.
    const char16_t* pszSignature;
    CvxParseNode* (*pfnMake)(const CvxParseDeclaration*);
};

// No two rows agree in symbol, type and number of operands, and Parse depends on that. An operator
// without a row for a type, such as "<<" for 'f', is built as a function of that name.
const SvxOperatorNode kOperatorNodes[] = {
    {"+", 'i', u"operator+", u"(i,i)i", &MakeOperator<CvxParseOperatorAddII>},
    {"-", 'i', u"operator-", u"(i,i)i", &MakeOperator<CvxParseOperatorSubII>},
    {"*", 'i', u"operator*", u"(i,i)i", &MakeOperator<CvxParseOperatorMulII>},
    {"/", 'i', u"operator_div", u"(i,i)i", &MakeOperator<CvxParseOperatorDivII>},
    {"%", 'i', u"operator%", u"(i,i)i", &MakeOperator<CvxParseOperatorModII>},
    {"<<", 'i', u"operator<<", u"(i,i)i", &MakeOperator<CvxParseOperatorLShiftII>},
    {">>", 'i', u"operator>>", u"(i,i)i", &MakeOperator<CvxParseOperatorRShiftII>},
    {"&", 'i', u"operator&", u"(i,i)i", &MakeOperator<CvxParseOperatorAndII>},
    {"|", 'i', u"operator|", u"(i,i)i", &MakeOperator<CvxParseOperatorOrII>},
    {"^", 'i', u"operator^", u"(i,i)i", &MakeOperator<CvxParseOperatorXorII>},
    {"&&", 'i', u"operator&&", u"(i,i)i", &MakeOperator<CvxParseOperatorAndAndII>},
    {"||", 'i', u"operator||", u"(i,i)i", &MakeOperator<CvxParseOperatorOrOrII>},
    {"<", 'i', u"operator<", u"(i,i)i", &MakeOperator<CvxParseOperatorLessII>},
    {"neg", 'i', u"operator-", u"(i)i", &MakeOperator<CvxParseOperatorNegI>},
    {"~", 'i', u"operator~", u"(i)i", &MakeOperator<CvxParseOperatorCompI>},
    {"!", 'i', u"operator!", u"(i)i", &MakeOperator<CvxParseOperatorNotI>},
    {"+", 'f', u"operator+", u"(f,f)f", &MakeOperator<CvxParseOperatorAddFF>},
    {"-", 'f', u"operator-", u"(f,f)f", &MakeOperator<CvxParseOperatorSubFF>},
    {"*", 'f', u"operator*", u"(f,f)f", &MakeOperator<CvxParseOperatorMulFF>},
    {"/", 'f', u"operator_div", u"(f,f)f", &MakeOperator<CvxParseOperatorDivFF>},
    {"neg", 'f', u"operator-", u"(f)f", &MakeOperator<CvxParseOperatorNegF>},
    {"!", 'f', u"operator!", u"(f)i", &MakeOperator<CvxParseOperatorNotF>},
    {"+", 'd', u"operator+", u"(d,d)d", &MakeOperator<CvxParseOperatorAddDD>},
    {"-", 'd', u"operator-", u"(d,d)d", &MakeOperator<CvxParseOperatorSubDD>},
    {"*", 'd', u"operator*", u"(d,d)d", &MakeOperator<CvxParseOperatorMulDD>},
    {"/", 'd', u"operator_div", u"(d,d)d", &MakeOperator<CvxParseOperatorDivDD>},
    {"neg", 'd', u"operator-", u"(d)d", &MakeOperator<CvxParseOperatorNegD>},
};

// Trees written in prefix form, "(+ (* x 4) 4)", with operators, names and numbers of one type ('i', 'f' or
// 'd'): a name is a variable, a number a literal, and a list that does not start with an operator a call of
// a function "(f y)". Every node is of line 1, except a literal written after "#", which is of line 0 as the
// constants that a rewrite makes are. The builder owns the declarations, so it outlives its trees.
class CvxExpressionTrees
{
public:
    // Splits the text into tokens, "(+ x 4)" into "(", "+", "x", "4" and ")", and lets Parse
    // consume them. The tree comes back without an owner, so callers link it under a parent or
    // hold it in a unique_ptr.
    CvxParseNode* Build(const std::string& strExpression, char cType)
    {
        std::vector<std::string> aTokens;
        for (size_t i = 0; i < strExpression.size();)
        {
            const char c = strExpression[i];
            if (c == ' ')
                ++i;
            else if (c == '(' || c == ')')
                aTokens.emplace_back(1, strExpression[i++]);
            else
            {
                // At the end of the text this is npos; substr then cuts the oversized length down
                // to what is left, and the index is set to the size to end the loop.
                const size_t iEnd = strExpression.find_first_of(" ()", i);
                aTokens.push_back(strExpression.substr(i, iEnd - i));
                i = iEnd == std::string::npos ? strExpression.size() : iEnd;
            }
        }
        size_t iToken = 0;
        CvxParseNode* pTree = Parse(aTokens, iToken, cType);
        // Tokens left over mean a parenthesis too many. One too few runs off the end of the
        // vector, where at() throws.
        EXPECT_EQ(iToken, aTokens.size()) << strExpression;
        return pTree;
    }

private:
    // Reads one expression from iToken on and leaves iToken behind it. The index is shared through
    // the whole recursion, so each nested call continues where the previous one stopped.
    CvxParseNode* Parse(const std::vector<std::string>& aTokens, size_t& iToken, char cType)
    {
        const std::string& strToken = aTokens.at(iToken++);
        if (strToken != "(")
            return Leaf(strToken, cType);
        const std::string& strHead = aTokens.at(iToken++);
        std::vector<CvxParseNode*> apOperands;
        while (aTokens.at(iToken) != ")")
            apOperands.push_back(Parse(aTokens, iToken, cType));
        // Steps over the closing parenthesis that ended the loop.
        ++iToken;
        CvxParseNode* pNode = nullptr;
        // The search does not stop at a match, so a second matching row would create another node
        // and lose the first. The operand count is part of the match, so an operator with the
        // wrong number of operands becomes a function call.
        for (const SvxOperatorNode& op : kOperatorNodes)
            if (strHead == op.pszSymbol && cType == op.cType &&
                static_cast<int32_t>(apOperands.size()) == (op.pszSignature[2] == u')' ? 1 : 2))
                pNode = op.pfnMake(Declare(op.pszName, op.pszSignature));
        if (pNode == nullptr)
        {
            // The signature follows from the operands: "(f x 2)" of type 'i' is declared as
            // "(i,i)i".
            std::u16string strSignature = u"(";
            for (size_t i = 0; i < apOperands.size(); ++i)
                strSignature += (i > 0 ? u"," : u"") + std::u16string(1, cType);
            strSignature += u")" + std::u16string(1, cType);
            pNode = new CvxParseFunctionNative(
                Declare(CvxString::FromUTF8(strHead).String(), strSignature.c_str()), -1, 1);
        }
        // Linking each operand as the last child keeps them in the order in which they were
        // written.
        for (CvxParseNode* pOperand : apOperands)
            pOperand->LinkLastChild(pNode);
        return pNode;
    }

    // Makes a literal or a variable from a single token; an operator never comes here, because
    // Parse takes the token after "(" itself.
    CvxParseNode* Leaf(const std::string& strToken, char cType)
    {
        const bool fNew = strToken[0] == '#';
        const std::string strValue = fNew ? strToken.substr(1) : strToken;
        const int32_t iLine = fNew ? 0 : 1;
        // A digit or a minus sign at the start makes a number, so "-7" is a literal and ".5" would
        // be a name. The cast is needed because isdigit is undefined for negative char values.
        if (!(std::isdigit(static_cast<unsigned char>(strValue[0])) || strValue[0] == '-'))
            return new CvxParseVariableRef(
                Declare(CvxString::FromUTF8(strValue).String(), std::u16string(1, cType).c_str()), iLine);
        if (cType == 'f')
            return new CvxParseLiteralFloat(std::stof(strValue), iLine);
        if (cType == 'd')
            return new CvxParseLiteralDouble(std::stod(strValue), iLine);
        // stoi throws for values outside the int range, so a tree can write -2147483648 but not
        // 2147483648.
        return new CvxParseLiteralInt(std::stoi(strValue), iLine);
    }

    // Gives the same declaration for the same name and signature, so both x in "(- x x)" refer to
    // one variable. The signature is part of the key because the two "operator-" of a type differ
    // only in it, and because x may be used with several types.
    CvxParseDeclaration* Declare(const char16_t* pszName, const char16_t* pszSignature)
    {
        const std::string strKey = CvxString(pszName).UTF8() + " " + CvxString(pszSignature).UTF8();
        // The lookup inserts an empty pointer for a new key, which is filled through the reference
        // just below.
        std::unique_ptr<CvxParseDeclaration>& pDeclaration = m_declarations[strKey];
        if (pDeclaration == nullptr)
            pDeclaration = std::make_unique<CvxParseDeclaration>(CvxString(pszName),
                                                                 CvxTypeSig(CvxString(pszSignature)), 0, 0);
        return pDeclaration.get();
    }

    // The map owns the declarations, and nodes keep the plain pointers that Declare returns. These
    // stay valid while the map grows, since each declaration is allocated on its own.
    std::map<std::string, std::unique_ptr<CvxParseDeclaration>> m_declarations;
};

std::string Text(CvxParseNode* pNode)
{
    // The empty text for nullptr lets an absent operand be compared like any other.
    return pNode != nullptr ? ParseTreeText(pNode).UTF8() : std::string();
}

// A source form, its type, and the form it is rewritten to (the same text when it stays unchanged).
struct SvxRewrite
{
    char cType;
    const char* pszSource;
    const char* pszResult;
};

class RewriteTest : public ::testing::Test
{
protected:
    // Each source tree, under a parent as in a program, is rewritten and compared with its expected tree;
    // the answer says whether the node left the top of its subtree.
    void ExpectRewrites(std::initializer_list<SvxRewrite> cases)
    {
        for (const SvxRewrite& c : cases)
        {
            const std::string strCase = std::string(1, c.cType) + " " + c.pszSource;
            CvxParseNode parent;
            // The top of a source form has to be an operator or a call, since the rewriting takes
            // that class; a lone "x" would stop here.
            auto* pSource = dynamic_cast<CvxParseFunctionNative*>(m_trees.Build(c.pszSource, c.cType));
            ASSERT_NE(pSource, nullptr) << strCase;
            // The rewriting needs a parent in which it can put another node, and without one it
            // does nothing.
            pSource->LinkLastChild(&parent);
            const int32_t iMoved = RewriteOperatorExpression(pSource);
            CvxParseNode expected;
            m_trees.Build(c.pszResult, c.cType)->LinkLastChild(&expected);
            // A replaced node has to leave the parent, and its successor has to take the place
            // rather than stand beside it.
            ASSERT_EQ(parent.cChildren(), 1) << strCase;
            EXPECT_EQ(Text(parent.Child()), Text(expected.Child())) << strCase;
            // "(+ x 0)" becomes x, another node, and the answer is nonzero. "(+ 3 (f y))" only
            // swaps its operands, so the node stays and the answer is 0. The source node may be
            // gone by now, so its pointer is compared but not followed.
            EXPECT_EQ(iMoved != 0, parent.Child() != pSource) << strCase;
        }
    }

    // Declared before m_parents, so it is destroyed after it: the trees held there point to
    // declarations that this builder owns.
    CvxExpressionTrees m_trees;
    // Keeps the trees whose nodes are still examined after the helper that built them has
    // returned.
    std::vector<std::unique_ptr<CvxParseNode>> m_parents;
};

// Constants are brought together by the associative laws, and a sum of 0 removes the operation
// altogether. The inner operator that stays decides the sign of the new constant: (x - 3) + 4
// remains a subtraction, so the constant is 3 - 4 = -1.
TEST_F(RewriteTest, AdditionGathersConstantsAndTakesOutCommonFactors)
{
    // Sums wrap, so 2147483647 + 1 gives -2147483648. A common factor is taken out even when one
    // side is the bare constant: x * 4 + 4 is (x + 1) * 4. Int quotients are not added, because of
    // their truncation: for x = y = 1, x / 2 + y / 2 is 0, but (x + y) / 2 is 1.
    ExpectRewrites({
        {'i', "(+ x 0)", "x"},
        {'i', "(+ 0 x)", "x"},
        {'i', "(+ x 5)", "(+ x 5)"},
        // The constant moves to the right even when no rule follows.
        {'i', "(+ 3 (f y))", "(+ (f y) 3)"},
        // Codes match exactly: an addition without constant operands, or a call with one, is no x.
        {'i', "(+ (+ a b) 0)", "(+ (+ a b) 0)"},
        {'i', "(+ (f 1) 0)", "(+ (f 1) 0)"},
        {'i', "(+ (+ a 3) x)", "(+ (+ x a) 3)"},
        {'i', "(+ (- a 3) x)", "(- (+ x a) 3)"},
        {'i', "(+ x (+ a 3))", "(+ (+ x a) 3)"},
        {'i', "(+ x (- a 3))", "(- (+ x a) 3)"},
        {'i', "(+ (+ x 3) 4)", "(+ x #7)"},
        {'i', "(+ (+ x 3) -3)", "x"},
        {'i', "(+ 4 (+ x 3))", "(+ x #7)"},
        {'i', "(+ (- x 3) 4)", "(- x #-1)"},
        {'i', "(+ (- x 3) 3)", "x"},
        {'i', "(+ 4 (- x 3))", "(- x #-1)"},
        {'i', "(+ (+ x 2147483647) 1)", "(+ x #-2147483648)"},
        {'i', "(+ (* x 4) 4)", "(* (+ x #1) 4)"},
        {'i', "(+ 4 (* x 4))", "(* (+ x #1) 4)"},
        {'i', "(+ (* x 4) 5)", "(+ (* x 4) 5)"},
        {'i', "(+ (* x 4) (* y 4))", "(* (+ x y) #4)"},
        {'i', "(+ (* x 4) (* y 5))", "(+ (* x 4) (* y 5))"},
        {'i', "(+ (<< x 2) (<< y 2))", "(<< (+ x y) #2)"},
        {'i', "(+ (/ x 2) (/ y 2))", "(+ (/ x 2) (/ y 2))"},
        {'f', "(+ (/ x 2.0) (/ y 2.0))", "(/ (+ x y) #2.0)"},
        {'i', "(+ (+ x 1) (+ y 2))", "(+ (+ x y) #3)"},
        {'i', "(+ (+ x 1) (+ y -1))", "(+ x y)"},
        {'i', "(+ (- x 5) (+ y 2))", "(- (+ x y) #3)"},
        {'i', "(+ (+ x 5) (- y 2))", "(+ (+ x y) #3)"},
        {'i', "(+ (+ x 1) (- y 1))", "(+ x y)"},
        {'i', "(+ (- x 1) (- y 2))", "(- (+ x y) #3)"},
        {'d', "(+ (+ x 1.0) 2.0)", "(+ x #3.0)"},
        // An int negation on the right is of its own kind; a float or double one there is a plain x.
        {'i', "(+ 0 (neg y))", "(+ (neg y) 0)"},
        {'f', "(+ 0.0 (neg y))", "(neg y)"},
        {'d', "(+ 0.0 (neg y))", "(neg y)"},
        // So is a right shift, where a left shift is not.
        {'i', "(+ 0 (>> x y))", "(>> x y)"},
        {'i', "(+ 0 (<< x y))", "(+ (<< x y) 0)"},
    });
}

// A subtraction cannot swap its operands, so a constant on the left stays there, and the constants
// are negated or combined to suit.
TEST_F(RewriteTest, SubtractionKeepsItsOperandsInOrder)
{
    // x - (y + 2) becomes (x - y) + -2, which keeps the inner addition. 5 - (y - 2) is 7 - y, and
    // (x + 5) - (y - 2) is (x - y) + 7. Where the constant on the left would become 0, as in 5 -
    // (y + 5), the tree stays as it was, and x - x is not folded either.
    ExpectRewrites({
        {'i', "(- x 0)", "x"},
        {'i', "(- 0 x)", "(- 0 x)"},
        {'i', "(- 3 (f y))", "(- 3 (f y))"},
        {'i', "(- x x)", "(- x x)"},
        {'i', "(- (+ a 3) x)", "(+ (- a x) 3)"},
        {'i', "(- (- a 3) x)", "(- (- a x) 3)"},
        {'i', "(- x (+ y 2))", "(+ (- x y) #-2)"},
        {'i', "(- x (- y 2))", "(- (- x y) #-2)"},
        {'i', "(- (+ x 5) 2)", "(+ x #3)"},
        {'i', "(- (+ x 2) 2)", "x"},
        {'i', "(- (- x 5) 2)", "(- x #7)"},
        {'i', "(- (- x 2) -2)", "x"},
        {'i', "(- 5 (+ y 2))", "(- #3 y)"},
        {'i', "(- 5 (+ y 5))", "(- 5 (+ y 5))"},
        {'i', "(- 5 (- y 2))", "(- #7 y)"},
        {'i', "(- 5 (- y -5))", "(- 5 (- y -5))"},
        {'i', "(- (* x 4) 4)", "(* (- x #1) 4)"},
        {'i', "(- 4 (* x 4))", "(* (- #1 x) 4)"},
        {'i', "(- 4 (* x 5))", "(- 4 (* x 5))"},
        {'i', "(- (* x 4) (* y 4))", "(* (- x y) #4)"},
        {'i', "(- (<< x 3) (<< y 3))", "(<< (- x y) #3)"},
        {'d', "(- (/ x 4.0) (/ y 4.0))", "(/ (- x y) #4.0)"},
        {'i', "(- (+ x 5) (+ y 2))", "(+ (- x y) #3)"},
        {'i', "(- (+ x 2) (+ y 2))", "(- x y)"},
        {'i', "(- (- x 5) (+ y 2))", "(- (- x y) #7)"},
        {'i', "(- (+ x 5) (- y 2))", "(+ (- x y) #7)"},
        {'i', "(- (- x 5) (- y 2))", "(- (- x y) #3)"},
        {'f', "(- (- x 2.5) (- y 2.5))", "(- x y)"},
    });
}

// A combined factor of 1 removes the operation, while a factor of 0 leaves the multiplication in
// place, also when it only arises by combining.
TEST_F(RewriteTest, MultiplicationGathersFactorsAndLeavesTimesZero)
{
    // 65536 * 65536 wraps to 0, so the result is x * 0. Moving a factor through an int quotient
    // would change values: for a = 3 and x = 4, (a / 4) * x is 0, but (a * x) / 4 is 3. For floats
    // (x / 8) * 2 becomes x / (8 / 2) = x / 4. The float constants are powers of two, so their
    // combinations are exact and the text comparison does not depend on rounding.
    ExpectRewrites({
        {'i', "(* x 1)", "x"},
        {'i', "(* 1 x)", "x"},
        {'i', "(* x 0)", "(* x 0)"},
        {'i', "(* 0 x)", "(* x 0)"},
        {'i', "(* (* a 3) x)", "(* (* x a) 3)"},
        {'i', "(* x (* a 3))", "(* (* x a) 3)"},
        {'i', "(* (* x 3) 4)", "(* x #12)"},
        {'i', "(* 4 (* x 3))", "(* x #12)"},
        {'i', "(* (* x 65536) 65536)", "(* x #0)"},
        {'f', "(* (* x 4.0) 0.25)", "x"},
        {'i', "(* (* x 2) (* y 3))", "(* (* x y) #6)"},
        {'f', "(* (* x 2.0) (* y 0.5))", "(* x y)"},
        // Int quotients truncate, so no constant moves through them.
        {'i', "(* (/ a 4) x)", "(* (/ a 4) x)"},
        {'f', "(* (/ a 4.0) x)", "(/ (* x a) 4.0)"},
        {'f', "(* x (/ a 4.0))", "(/ (* x a) 4.0)"},
        {'f', "(* (/ x 8.0) 2.0)", "(/ x #4.0)"},
        {'f', "(* (/ x 2.0) 2.0)", "x"},
        {'d', "(* 2.0 (/ x 8.0))", "(/ x #4.0)"},
        {'f', "(* (/ a 8.0) (* b 2.0))", "(/ (* a b) #4.0)"},
        {'f', "(* (* a 8.0) (/ b 2.0))", "(* (* a b) #4.0)"},
        {'f', "(* (/ a 2.0) (/ b 4.0))", "(/ (* a b) #8.0)"},
        {'f', "(* (/ a 2.0) (/ b 0.5))", "(* a b)"},
    });
}

// Constants leave the divisor, so that at most one division by a variable remains with one
// constant operation around it.
TEST_F(RewriteTest, FloatingDivisionTurnsConstantDivisorsIntoFactors)
{
    // x / (y * 4) becomes (x / y) * 0.25, with 1 / 4 as the new constant, while x / (y / 4) keeps
    // its division and becomes (x / y) / 0.25. With a constant dividend the two meet: 8 / (y * 2)
    // is 4 / y and 8 / (y / 2) is 16 / y. Two divisors multiply, so (x / 2) / 4 is x / 8, and (x /
    // 2) / 0.5 is x.
    ExpectRewrites({
        {'f', "(/ x 1.0)", "x"},
        {'f', "(/ x 4.0)", "(/ x 4.0)"},
        {'f', "(/ (* a 4.0) x)", "(* (/ a x) 4.0)"},
        {'f', "(/ (/ a 4.0) x)", "(/ (/ a x) 4.0)"},
        {'f', "(/ (* x 8.0) 2.0)", "(* x #4.0)"},
        {'f', "(/ (* x 2.0) 2.0)", "x"},
        {'f', "(/ (/ x 2.0) 4.0)", "(/ x #8.0)"},
        {'f', "(/ (/ x 2.0) 0.5)", "x"},
        {'f', "(/ x (* y 4.0))", "(* (/ x y) #0.25)"},
        {'d', "(/ x (/ y 4.0))", "(/ (/ x y) #0.25)"},
        {'f', "(/ 8.0 (* y 2.0))", "(/ #4.0 y)"},
        {'f', "(/ 2.0 (* y 2.0))", "(/ #1.0 y)"},
        {'f', "(/ 8.0 (/ y 2.0))", "(/ #16.0 y)"},
        {'f', "(/ (* a 8.0) (* b 2.0))", "(* (/ a b) #4.0)"},
        {'f', "(/ (* a 2.0) (* b 2.0))", "(/ a b)"},
        {'f', "(/ (/ a 2.0) (* b 4.0))", "(/ (/ a b) #8.0)"},
        {'f', "(/ (* a 2.0) (/ b 4.0))", "(* (/ a b) #8.0)"},
        {'d', "(/ (/ a 8.0) (/ b 2.0))", "(/ (/ a b) #4.0)"},
        // A division by a constant 0 stays where the program makes it: the executor refuses it at run time.
        {'f', "(/ (* x 3.0) 0.0)", "(/ (* x 3.0) 0.0)"},
        {'f', "(/ x (* y 0.0))", "(/ x (* y 0.0))"},
        {'d', "(/ (* a 2.0) (* b 0.0))", "(/ (* a 2.0) (* b 0.0))"},
    });
}

// The float rules would be wrong for ints, because products wrap and quotients truncate. For x =
// 1073741824, x * 4 wraps to 0 and (x * 4) / 2 is 0, but x * 2 is -2147483648.
TEST_F(RewriteTest, IntDivisionDropsOnlyADivisorOfOne)
{
    ExpectRewrites({
        {'i', "(/ x 1)", "x"},
        {'i', "(/ x 2)", "(/ x 2)"},
        {'i', "(/ (* x 4) 2)", "(/ (* x 4) 2)"},
        {'i', "(/ x (* y 4))", "(/ x (* y 4))"},
        {'i', "(% x 1)", "(% x 1)"},
    });
}

// Two shifts in the same direction add their counts only if each count and the sum lie between 0
// and 31.
TEST_F(RewriteTest, ShiftsMergeOnlyIntoACountTheExecutorTakesAsItStands)
{
    // 16 + 15 = 31 is the largest sum that merges. With 16 + 16 the two shifts give 0, but a
    // single count of 32 would be taken as 0 and leave x. A count of -1 acts as 31, so adding -1
    // and 3 to get 2 would be wrong as well. Shifts in opposite directions stay because the bits
    // lost by the first do not come back.
    ExpectRewrites({
        {'i', "(<< x 0)", "x"},
        {'i', "(>> x 0)", "x"},
        {'i', "(<< (<< x 3) 4)", "(<< x #7)"},
        {'i', "(>> (>> x 3) 4)", "(>> x #7)"},
        {'i', "(<< (<< x 16) 15)", "(<< x #31)"},
        // x << 40 would shift by 8.
        {'i', "(<< (<< x 20) 20)", "(<< (<< x 20) 20)"},
        {'i', "(<< (<< x 16) 16)", "(<< (<< x 16) 16)"},
        {'i', "(>> (>> x 20) 20)", "(>> (>> x 20) 20)"},
        {'i', "(<< (<< x 33) 1)", "(<< (<< x 33) 1)"},
        {'i', "(<< (<< x -1) 3)", "(<< (<< x -1) 3)"},
        {'i', "(<< (<< x 3) -1)", "(<< (<< x 3) -1)"},
        {'i', "(<< (>> x 3) 4)", "(<< (>> x 3) 4)"},
        {'i', "(>> (<< x 3) 4)", "(>> (<< x 3) 4)"},
    });
}

// Each operator drops the constant that changes nothing, -1 for "&" and 0 for "|" and "^". The
// constants that decide the result, 0 for "&" and -1 for "|", are not folded.
TEST_F(RewriteTest, BitwiseOperatorsGatherConstantsOfTheirOwnOperator)
{
    // The combined values are 12 & 10 = 8 and 1 | 2 = 3. Equal constants under "^" give 0, so the
    // operation with them disappears: (x ^ 5) ^ 5 is x.
    ExpectRewrites({
        {'i', "(& x -1)", "x"},
        {'i', "(& -1 x)", "x"},
        {'i', "(| x 0)", "x"},
        {'i', "(^ 0 x)", "x"},
        {'i', "(& x 0)", "(& x 0)"},
        {'i', "(| x -1)", "(| x -1)"},
        {'i', "(& (& a 12) x)", "(& (& x a) 12)"},
        {'i', "(| x (| a 12))", "(| (| x a) 12)"},
        {'i', "(^ (^ a 12) x)", "(^ (^ x a) 12)"},
        {'i', "(^ x (^ a 12))", "(^ (^ x a) 12)"},
        {'i', "(& (& x 12) 10)", "(& x #8)"},
        {'i', "(| 1 (| x 2))", "(| x #3)"},
        {'i', "(^ (^ x 5) 5)", "x"},
        {'i', "(& (& x 12) (& y 10))", "(& (& x y) #8)"},
        {'i', "(| (| x 1) (| y 2))", "(| (| x y) #3)"},
        {'i', "(^ (^ x 3) (^ y 3))", "(^ x y)"},
        // Another operator's constant does not combine.
        {'i', "(& (| x 1) 2)", "(& (| x 1) 2)"},
        {'i', "(^ (& x 1) (& y 1))", "(^ (& x 1) (& y 1))"},
    });
}

// Only two of the same operator cancel. Mixed pairs do not give x back: -(~x) is x + 1 and ~(-x)
// is x - 1. The operand that comes to the top may itself be an operator tree.
TEST_F(RewriteTest, DoubleNegationsAndComplementsCancel)
{
    ExpectRewrites({
        {'i', "(neg (neg x))", "x"},
        {'f', "(neg (neg x))", "x"},
        {'d', "(neg (neg x))", "x"},
        {'i', "(~ (~ x))", "x"},
        {'i', "(neg (neg (+ x 1)))", "(+ x 1)"},
        {'i', "(neg (~ x))", "(neg (~ x))"},
        {'i', "(~ (neg x))", "(~ (neg x))"},
        {'i', "(! (! x))", "(! (! x))"},
    });
}

// These operators yield the value of the operand that decides and not 0 or 1, so 5 || x is 5 and 7
// && x is x. The literal that remains is the one from the source, hence no "#" in the expected
// form.
TEST_F(RewriteTest, AConstantLeftOperandDecidesAShortCircuitOperator)
{
    ExpectRewrites({
        {'i', "(&& 1 x)", "x"},
        {'i', "(&& 7 x)", "x"},
        {'i', "(&& 0 x)", "0"},
        {'i', "(|| 5 x)", "5"},
        {'i', "(|| 0 x)", "x"},
        {'i', "(&& 1 (< x y))", "(< x y)"},
        {'i', "(&& 1 (>> x y))", "(>> x y)"},
        // Not a plain right operand, or not a constant on the left: the jump code stays.
        {'i', "(&& 1 (+ x 1))", "(&& 1 (+ x 1))"},
        {'i', "(|| 0 (neg x))", "(|| 0 (neg x))"},
        {'i', "(&& x 1)", "(&& x 1)"},
        {'i', "(|| x 0)", "(|| x 0)"},
    });
}

// Looks at the combined constants themselves, to see in which precision and range they were
// computed.
TEST_F(RewriteTest, ConstantsCombineInTheOperatorsOwnType)
{
    // The top of (x + c1) + c2 is the inner addition, whose second operand is the combined constant.
    const auto combined = [this](const char* pszTree, char cType) -> CvxParseNode*
    {
        // The parent is kept by the fixture because the literal that is returned lies in its tree
        // and is read after the lambda has ended.
        auto* pParent = new CvxParseNode;
        m_parents.emplace_back(pParent);
        CvxParseNode* pTree = m_trees.Build(pszTree, cType);
        pTree->LinkLastChild(pParent);
        RewriteOperatorExpression(static_cast<CvxParseFunctionNative*>(pTree));
        // The child is fetched from the parent again, since the node built as the top is no longer
        // the top.
        return pParent->Child()->Child(1);
    };
    // 16777216 is 2 to the 24th, where neighbouring floats are 2 apart, so adding 1 rounds back to
    // it. The double below holds 16777217, so a sum made in double for a float operator, or the
    // reverse, would show.
    const auto* pFloat = dynamic_cast<CvxParseLiteralFloat*>(combined("(+ (+ x 16777216.0) 1.0)", 'f'));
    ASSERT_NE(pFloat, nullptr);
    EXPECT_EQ(pFloat->Value(), 16777216.0f);
    const auto* pDouble = dynamic_cast<CvxParseLiteralDouble*>(combined("(+ (+ x 16777216.0) 1.0)", 'd'));
    ASSERT_NE(pDouble, nullptr);
    EXPECT_EQ(pDouble->Value(), 16777217.0);
    // The division stays on top here, and its divisor becomes 3 / 7, rounded as a float.
    const auto* pQuotient = dynamic_cast<CvxParseLiteralFloat*>(combined("(* (/ x 3.0) 7.0)", 'f'));
    ASSERT_NE(pQuotient, nullptr);
    EXPECT_EQ(pQuotient->Value(), 3.0f / 7.0f);
    // 65536 * 65537 is 2 to the 32nd plus 65536, of which the low 32 bits remain.
    const auto* pInt = dynamic_cast<CvxParseLiteralInt*>(combined("(* (* x 65536) 65537)", 'i'));
    ASSERT_NE(pInt, nullptr);
    EXPECT_EQ(pInt->Value(), 65536);
}

// --- random int expressions keep their values ------------------------------------------------------------

// The value of an int expression tree as the executor computes it: wrapping arithmetic, shift counts taken
// modulo 32, and && and || giving the deciding operand's value.
int32_t Evaluate(CvxParseNode* pNode, int32_t x, int32_t y)
{
    if (const auto* pLiteral = dynamic_cast<const CvxParseLiteralInt*>(pNode))
        return pLiteral->Value();
    const auto* pName = dynamic_cast<const CvxParseID*>(pNode);
    const std::string strName = pName != nullptr ? pName->Name().UTF8() : std::string();
    // A leaf that is not a literal is a variable, and each name other than "x" counts as y.
    if (pNode->cChildren() == 0)
        return strName == "x" ? x : y;
    using namespace HxlArithmetic;
    const int32_t a = Evaluate(pNode->Child(0), x, y);
    // The function f stands for a * 3 + 1, so that a call has a value that depends on its
    // argument. Any other operator with one operand is taken as the negation, which suits the
    // random trees, as they contain only "~", "neg" and f in this place.
    if (pNode->cChildren() == 1)
        return strName == "operator~" ? ~a : strName == "f" ? Add(Multiply(a, 3), 1) : Negate(a);
    // The right operand is evaluated only if the left one does not decide, and the result is the
    // operand's own value.
    if (strName == "operator&&")
        return a == 0 ? 0 : Evaluate(pNode->Child(1), x, y);
    if (strName == "operator||")
        return a != 0 ? a : Evaluate(pNode->Child(1), x, y);
    const int32_t b = Evaluate(pNode->Child(1), x, y);
    // Each value is computed before the name is looked up, so each has to be defined for arbitrary
    // operands. That is why the arithmetic goes through HxlArithmetic, and why the division is not
    // carried out but answered for a divisor of 1, the only one written in the random trees.
    const std::pair<const char*, int32_t> aValues[] = {
        {"operator+", Add(a, b)},
        {"operator-", Subtract(a, b)},
        {"operator*", Multiply(a, b)},
        {"operator<<", ShiftLeft(a, b)},
        {"operator>>", ShiftRight(a, b)},
        {"operator&", a & b},
        {"operator|", a | b},
        {"operator^", a ^ b},
        {"operator_div", b == 1 ? a : 0},
    };
    for (const auto& [pszOperator, iValue] : aValues)
        if (strName == pszOperator)
            return iValue;
    // An operator added to the random trees without a value here fails the test instead of
    // counting as 0.
    ADD_FAILURE() << "no value for " << strName;
    return 0;
}

// Random operands of the shapes the rules look for: operators whose operands are often constants, beside
// variables and calls "(f e)" as the plain operands.
std::string RandomExpression(std::mt19937& random, int32_t iDepth)
{
    static const char* const apszVariables[] = {"x", "y"};
    static const char* const apszConstants[] = {"0", "1", "-1", "2", "3", "4", "5", "20", "31", "-7"};
    static const char* const apszOperators[] = {"+", "-", "*", "<<", ">>", "&", "|", "^", "&&", "||", "/"};
    const auto pick = [&random](auto& apszChoices)
    { return std::string(apszChoices[random() % std::size(apszChoices)]); };
    // Two of five operands are constants outright, because most rules need one; the others are
    // smaller expressions, which may turn out to be constants too.
    const auto operand = [&](int32_t iBelow)
    { return random() % 5 < 2 ? pick(apszConstants) : RandomExpression(random, iBelow); };
    // At depth 0 only a leaf is possible, and each recursion goes one level down, which bounds the
    // tree. Above that, five of the eight choices lead to an operator with two operands, and one
    // ends the branch early.
    switch (iDepth == 0 ? 0 : random() % 8)
    {
    case 0:
        return random() % 2 == 0 ? pick(apszVariables) : pick(apszConstants);
    case 1:
        return "(f " + RandomExpression(random, iDepth - 1) + ")";
    case 2:
        return std::string(random() % 2 == 0 ? "(neg " : "(~ ") + RandomExpression(random, iDepth - 1) + ")";
    default:
    {
        const std::string strOperator = pick(apszOperators);
        // Only a division by 1 is written: the value of any other is no concern of the rewriting.
        const std::string strLeft = operand(iDepth - 1);
        // The left operand was drawn in a statement of its own, so its random numbers come before
        // those of the right one; within a single sum of strings that order would not be fixed.
        return "(" + strOperator + " " + strLeft + " " + (strOperator == "/" ? "1" : operand(iDepth - 1)) +
               ")";
    }
    }
}

// Every node below the top first, as the optimisation pass reaches them.
void PostOrder(CvxParseNode* pNode, std::vector<CvxParseFunctionNative*>& apNodes)
{
    for (int32_t i = 0; i < pNode->cChildren(); ++i)
        PostOrder(pNode->Child(i), apNodes);
    // Variables and literals are passed over, since the rewriting takes operators and calls only.
    if (auto* pOperator = dynamic_cast<CvxParseFunctionNative*>(pNode))
        apNodes.push_back(pOperator);
}

// Int arithmetic wraps, so every int rule must keep the value exactly, whatever the operands.
TEST_F(RewriteTest, RewrittenIntExpressionsKeepTheirValues)
{
    // The fixed seed brings the same trees back on each run of a build, so a failing case can be
    // repeated.
    std::mt19937 random(48);
    // The values go in as x and y in all 25 pairs. 65535 and INT32_MIN make products, sums and
    // negations wrap.
    const int32_t aiValues[] = {0, 1, -7, 65535, INT32_MIN};
    int32_t cRewritten = 0;
    for (int32_t iCase = 0; iCase < 1500; ++iCase)
    {
        const std::string strExpression = RandomExpression(random, 4);
        // The top may be replaced, so it needs a parent, and the tree is reached through that
        // parent each time.
        CvxParseNode parent;
        m_trees.Build(strExpression, 'i')->LinkLastChild(&parent);
        std::vector<int32_t> aiBefore;
        // The loops nest in the same order as those after the rewriting, so the running index
        // there meets the value of the same pair.
        for (int32_t x : aiValues)
            for (int32_t y : aiValues)
                aiBefore.push_back(Evaluate(parent.Child(), x, y));
        const std::string strBefore = Text(parent.Child());
        // A node that a rewrite removes is below the one rewritten, so it is not among those still to come.
        std::vector<CvxParseFunctionNative*> apNodes;
        PostOrder(parent.Child(), apNodes);
        for (CvxParseFunctionNative* pNode : apNodes)
            RewriteOperatorExpression(pNode);
        // Counts trees whose text has changed, whichever of their nodes was rewritten.
        cRewritten += Text(parent.Child()) != strBefore ? 1 : 0;
        size_t i = 0;
        for (int32_t x : aiValues)
            for (int32_t y : aiValues)
                ASSERT_EQ(Evaluate(parent.Child(), x, y), aiBefore[i++])
                    << strExpression << " x " << x << " y " << y << "\n"
                    << Text(parent.Child());
    }
    // If the generator stopped producing trees that match a rule, the comparisons above would pass
    // without testing anything.
    EXPECT_GT(cRewritten, 400) << "the shapes of the rules are common among the trees";
}

TEST_F(RewriteTest, ClassesWithoutRulesAreLeftAlone)
{
    // The operands do contain constants that other operators would gather, so it is the class of
    // the top node that keeps them in place.
    ExpectRewrites({
        {'i', "(< (+ x 1) 2)", "(< (+ x 1) 2)"},
        {'i', "(% (% x 4) 2)", "(% (% x 4) 2)"},
        {'i', "(f (+ x 1) 2)", "(f (+ x 1) 2)"},
    });
}

// Compares node pointers and not text, because equal text would not show whether nodes were reused
// or made anew.
TEST_F(RewriteTest, ARewriteReusesThePatternsOperatorsAndMakesNewConstants)
{
    // (a - c) + x -> (x + a) - c: the subtraction comes to the top, the addition below it keeps its place
    // in the result.
    CvxParseNode parent;
    CvxParseNode* pAdd = m_trees.Build("(+ (- a 3) x)", 'i');
    pAdd->LinkLastChild(&parent);
    CvxParseNode* pSubtract = pAdd->Child(0);
    CvxParseNode* pThree = pSubtract->Child(1);
    EXPECT_NE(RewriteOperatorExpression(static_cast<CvxParseFunctionNative*>(pAdd)), 0);
    EXPECT_EQ(parent.Child(), pSubtract);
    EXPECT_EQ(pSubtract->Child(0), pAdd);
    EXPECT_EQ(pSubtract->Child(1), pThree);

    // (a + c1) + (b + c2) -> (a + b) + k: the left addition on top, the node below it, k new.
    CvxParseNode other;
    CvxParseNode* pTop = m_trees.Build("(+ (+ a 1) (+ b 2))", 'i');
    pTop->LinkLastChild(&other);
    CvxParseNode* pLeft = pTop->Child(0);
    EXPECT_NE(RewriteOperatorExpression(static_cast<CvxParseFunctionNative*>(pTop)), 0);
    EXPECT_EQ(other.Child(), pLeft);
    // The old top has become the lower node, with a and b as its operands.
    EXPECT_EQ(pLeft->Child(0), pTop);
    const auto* pConstant = dynamic_cast<const CvxParseLiteralInt*>(pLeft->Child(1));
    ASSERT_NE(pConstant, nullptr);
    EXPECT_EQ(pConstant->Value(), 3);
    EXPECT_EQ(pConstant->Position(), 0);

    // Without a place to put another node in, nothing is rewritten.
    std::unique_ptr<CvxParseNode> pAlone(m_trees.Build("(+ 4 (+ x 3))", 'i'));
    const std::string strBefore = Text(pAlone.get());
    // Not even the swap that would bring the 4 to the right takes place, as the unchanged text
    // shows.
    EXPECT_EQ(RewriteOperatorExpression(static_cast<CvxParseFunctionNative*>(pAlone.get())), 0);
    EXPECT_EQ(Text(pAlone.get()), strBefore);
}

// --- the operand pattern on its own ---------------------------------------------------------------------

TEST_F(RewriteTest, ThePatternCodeSumsTheOperandKindsAndConstantFlags)
{
    // The low byte describes the left operand and the high byte the right one. In each, the low
    // digit is the operand's kind, 0x40 says that its own first operand is a constant, and 0x80
    // that its second is. So a + 3 on the left gives 0x82, 3 + a gives 0x42, and a - 3 on the
    // right gives 0x8300. The flags do not depend on the kind: the call "(g 1 a)" has kind 0 and
    // still gives 0x40. A single operand leaves the high byte 0.
    const struct
    {
        char cType;
        const char* pszTree;
        int32_t iCode;
    } aCases[] = {
        {'i', "(+ x y)", 0x0000},
        {'i', "(+ 1 2)", 0x0101},
        {'i', "(+ (+ a 3) x)", 0x0082},
        {'i', "(+ (+ 3 a) x)", 0x0042},
        {'i', "(+ x (- a 3))", 0x8300},
        {'i', "(+ x (- 3 a))", 0x4300},
        {'i', "(+ (* a 3) (/ b 4))", 0x8584},
        {'i', "(+ (g 1 a) x)", 0x0040},
        {'i', "(+ (<< a b) (<< a 2))", 0x8606},
        {'i', "(+ (>> a b) (>> a 2))", 0x8007},
        {'i', "(+ (& a b) (| a b))", 0x0908},
        {'i', "(+ (^ a b) (&& a b))", 0x0B0A},
        {'i', "(+ (|| a b) (! a))", 0x0D0C},
        {'i', "(+ (~ a) (neg a))", 0x0F0E},
        {'f', "(+ (neg a) (neg b))", 0x000F},
        {'f', "(+ (! a) (+ 1.0 2.0))", 0xC20D},
        {'i', "(neg (neg x))", 0x000F},
        {'i', "(~ 5)", 0x0001},
    };
    for (const auto& c : aCases)
    {
        // Reading the pattern changes nothing in the tree, so no parent is needed here.
        std::unique_ptr<CvxParseNode> pTree(m_trees.Build(c.pszTree, c.cType));
        EXPECT_EQ(CvxOperandPattern(pTree.get()).Code(), c.iCode) << c.pszTree;
    }
}

// Each tree operation on the tree of its shape: the tree it leaves, and what the record then describes as
// node, L, R, LL, LR, RL and RR ("" for none).
TEST_F(RewriteTest, TheTreeOperationsLeaveTheRecordDescribingTheTree)
{
    using Operation_t = void (*)(CvxOperandPattern&, CvxExpressionTrees&);
    // The operations only move nodes and do not keep the value: MergeOperands turns (a - 1) + (b *
    // 2) into a + b. It is for the rule that calls them to choose a constant that makes the result
    // right. The second parameter of the lambdas lets a row build the constant that its operation
    // takes.
    const struct
    {
        const char* pszName;
        const char* pszTree;
        Operation_t pfnOperation;
        const char* pszResult;
        // Ordered as the array of fields further down; both have to change together.
        std::vector<const char*> apszFields;
    } aCases[] = {
        {"SwapOperands",
         "(+ (- a 1) (* b 2))",
         [](CvxOperandPattern& p, CvxExpressionTrees&) { p.SwapOperands(); },
         "(+ (* b 2) (- a 1))",
         {"(+ (* b 2) (- a 1))", "(* b 2)", "(- a 1)", "b", "2", "a", "1"}},
        {"SwapLeftOperands",
         "(+ (- a 1) b)",
         [](CvxOperandPattern& p, CvxExpressionTrees&) { p.SwapLeftOperands(); },
         "(+ (- 1 a) b)",
         {"(+ (- 1 a) b)", "(- 1 a)", "b", "1", "a", "", ""}},
        {"RotateLeft",
         "(+ x (- (* a 2) 3))",
         [](CvxOperandPattern& p, CvxExpressionTrees&) { p.RotateLeft(); },
         "(- (+ x (* a 2)) 3)",
         {"(- (+ x (* a 2)) 3)", "(+ x (* a 2))", "3", "x", "(* a 2)", "", ""}},
        {"ReplaceByLeft",
         "(+ (- a 1) b)",
         [](CvxOperandPattern& p, CvxExpressionTrees&) { p.ReplaceByLeft(); },
         "(- a 1)",
         {"(- a 1)", "a", "1", "", "", "", ""}},
        {"ReplaceByRight",
         "(+ a (- b 1))",
         [](CvxOperandPattern& p, CvxExpressionTrees&) { p.ReplaceByRight(); },
         "(- b 1)",
         {"(- b 1)", "b", "1", "", "", "", ""}},
        {"ReplaceBy",
         "(+ (neg (* a 2)) b)",
         [](CvxOperandPattern& p, CvxExpressionTrees&) { p.ReplaceBy(p.pLL()); },
         "(* a 2)",
         {"(* a 2)", "a", "2", "", "", "", ""}},
        {"ReplaceByLeftWithConstant",
         "(+ (- a 1) 2)",
         [](CvxOperandPattern& p, CvxExpressionTrees& t) { p.ReplaceByLeftWithConstant(t.Build("#9", 'i')); },
         "(- a #9)",
         {"(- a #9)", "a", "#9", "", "", "", ""}},
        {"MergeOperands",
         "(+ (- a 1) (* b 2))",
         [](CvxOperandPattern& p, CvxExpressionTrees&) { p.MergeOperands(); },
         "(+ a b)",
         {"(+ a b)", "a", "b", "", "", "", ""}},
        {"Regroup",
         "(+ (- a 1) (* b 2))",
         [](CvxOperandPattern& p, CvxExpressionTrees& t) { p.Regroup(t.Build("#9", 'i')); },
         "(- (+ a b) #9)",
         {"(- (+ a b) #9)", "(+ a b)", "#9", "a", "b", "", ""}},
        {"ReplaceOperand",
         "(+ (- a 1) (* b 2))",
         [](CvxOperandPattern& p, CvxExpressionTrees&) { p.ReplaceOperand(p.pR(), p.pRL()); },
         "(+ (- a 1) b)",
         {"(+ (- a 1) b)", "(- a 1)", "b", "a", "1", "", ""}},
    };
    for (const auto& c : aCases)
    {
        CvxParseNode parent;
        CvxParseNode* pTree = m_trees.Build(c.pszTree, 'i');
        pTree->LinkLastChild(&parent);
        // The tree is already linked to its parent here, since most of the operations put another
        // node at the top.
        CvxOperandPattern pattern(pTree);
        const int32_t iCode = pattern.Code();
        c.pfnOperation(pattern, m_trees);
        std::unique_ptr<CvxParseNode> pExpected(m_trees.Build(c.pszResult, 'i'));
        ASSERT_EQ(parent.cChildren(), 1) << c.pszName;
        EXPECT_EQ(Text(parent.Child()), Text(pExpected.get())) << c.pszName;
        // The code still describes the tree as it was first read, although the operands have
        // changed. After an operation it must not be used to match the new shape.
        EXPECT_EQ(pattern.Code(), iCode) << c.pszName;
        CvxParseNode* const apFields[] = {pattern.pNode(), pattern.pL(),  pattern.pR(), pattern.pLL(),
                                          pattern.pLR(),   pattern.pRL(), pattern.pRR()};
        // Stops the test if a row lists the wrong number of fields, as the loop below indexes both
        // arrays.
        ASSERT_EQ(c.apszFields.size(), std::size(apFields));
        for (size_t i = 0; i < c.apszFields.size(); ++i)
        {
            // An empty text stands for an absent operand; it becomes nullptr, whose text is empty
            // as well.
            std::unique_ptr<CvxParseNode> pField(*c.apszFields[i] != 0 ? m_trees.Build(c.apszFields[i], 'i')
                                                                       : nullptr);
            EXPECT_EQ(Text(apFields[i]), Text(pField.get())) << c.pszName << " field " << i;
        }
    }
}

// --- through the compiler ---------------------------------------------------------------------------------

// Each program's code from its first operand on (as --dump lists it, up to its return) and its result.
TEST(RewriteThroughTheCompiler, ProgramsComputeWhatTheyWroteWithTheirConstantsGathered)
{
    // The calls are chosen so that a wrong rewriting shows in the result. Merging the two shifts
    // by 20 into one by 40 would shift by 8 and print 256 instead of 0. "sub 1" computes 3 - 1 = 2
    // with the merged constant and 5 - (1 + 5) = -1 where nothing merges, and "fd 2 1" computes (2
    // / 1) * 0.25 = 0.5.
    const struct
    {
        const char* pszSource;
        const char* pszCall;
        const char* pszResult;
        // Each instruction begins with its position in the code, so an operation more or fewer
        // before it shifts the numbers and fails the row too.
        const char* pszCode;
    } aCases[] = {
        {"public int sh(int x) { return (x << 20) << 20; }", "sh 1", "0\n",
         "3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 push_I 20\n8 operator<<@(i,i)i\n9 push_I 20\n"
         "11 operator<<@(i,i)i\n12 return 4 4\n"},
        {"public int sh(int x) { return (x << 3) << 4; }", "sh 1", "128\n",
         "3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 push_I 7\n8 operator<<@(i,i)i\n9 return 4 4\n"},
        {"public int add(int x) { return (x + 3) + 4; }", "add 1", "8\n",
         "3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 push_I 7\n8 operator+@(i,i)i\n9 return 4 4\n"},
        {"public int mix(int x, int y) { return (x + 1) + (y - 1); }", "mix 2 3", "5\n",
         "3 argument -28\n5 reinterpret_cast<I>@(&I)i\n6 argument -24\n8 reinterpret_cast<I>@(&I)i\n"
         "9 operator+@(i,i)i\n10 return 8 4\n"},
        {"public int sub(int y) { return 5 - (y + 2); }", "sub 1", "2\n",
         "3 push_I 3\n5 argument -24\n7 reinterpret_cast<I>@(&I)i\n8 operator-@(i,i)i\n9 return 4 4\n"},
        {"public int sub(int y) { return 5 - (y + 5); }", "sub 1", "-1\n",
         "3 push_I 5\n5 argument -24\n7 reinterpret_cast<I>@(&I)i\n8 push_I 5\n10 operator+@(i,i)i\n"
         "11 operator-@(i,i)i\n12 return 4 4\n"},
        {"public double fd(double x, double y) { return x / (y * 4.0); }", "fd 2 1", "0.5\n",
         "3 argument -36\n5 reinterpret_cast<D>@(&D)d\n6 argument -28\n8 reinterpret_cast<D>@(&D)d\n"
         "9 operator_div@(d,d)d\n10 push_D_align 0 0.25\n14 operator*@(d,d)d\n15 return 16 8\n"},
        {"public int nn(int x) { return -(-x) + ~(~x); }", "nn 3", "6\n",
         "3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 argument -24\n8 reinterpret_cast<I>@(&I)i\n"
         "9 operator+@(i,i)i\n10 return 4 4\n"},
        {"public int both(int x) { return 1 && x; }", "both 5", "5\n",
         "3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 return 4 4\n"},
        {"public int z(int y) { return 0 + (-y); }", "z 4", "-4\n",
         "3 argument -24\n5 reinterpret_cast<I>@(&I)i\n6 operator-@(i)i\n7 push_0\n8 operator+@(i,i)i\n"
         "9 return 4 4\n"},
    };
    Quillomere::Test::CvxTempFolder folder;
    for (const auto& c : aCases)
    {
        // The rows share one folder and one file name, so each program has to be written before
        // its two runs.
        const std::string strFile = Quillomere::Test::Quote(folder.Write("rewrite.hxl", c.pszSource));
        const Quillomere::Test::SvxRun dump = Quillomere::Test::Nivrel("hxl --dump " + strFile);
        // A failed run does not end the loop, so the remaining programs are still tried.
        EXPECT_EQ(dump.iStatus, 0) << c.pszSource << "\n" << dump.strErr;
        // The listing is searched for the expected part, because code stands before the first
        // operand that is of no interest here.
        EXPECT_NE(dump.strOut.find(c.pszCode), std::string::npos) << c.pszSource << "\n" << dump.strOut;
        const Quillomere::Test::SvxRun call =
            Quillomere::Test::Nivrel("hxl " + strFile + " --call " + c.pszCall);
        EXPECT_EQ(call.iStatus, 0) << c.pszSource << "\n" << call.strErr;
        // The output has to match as a whole, including the newline, so additional text fails the
        // row.
        EXPECT_EQ(call.strOut, c.pszResult) << c.pszSource;
    }
}

} // namespace
} // namespace Quillomere
