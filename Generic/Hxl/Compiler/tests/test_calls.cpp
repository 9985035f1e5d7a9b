// Calls after the choice of their version: the type check that converts the chosen version's arguments, the
// code of each kind of call, the folding of operators and conversions on constant operands, the jumps of &&
// and ||, and the conversions that leave no code.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "Hxl/Compiler/tests/messages.h"
#include "Hxl/Compiler/tests/textsource.h"
#include "Hxl/Compiler/tests/wordrecorder.h"

#include "Hxl/Compiler/builtinnodes.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"
#include "Hxl/Compiler/treetext.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Builds small call trees by hand and checks what type checking, optimisation and output make of
// them: signatures after conversion, folded literals, words of code and messages. Prototype
// fetches a built-in version, Place links it with its operands under the shared root, and Words
// writes it out. TypeCheck and Optimise can put another node in the place of the one they are
// called on, so where that happens the tests fetch the result again from its parent. The table
// tests delete each row's tree, because the next row counts on a root without leftovers.
class CallTest : public HandBuiltTreeTest
{
protected:
    // A value of the type that is no constant: a call of a native without arguments, one word of code.
    CvxParseNode* Value(const char16_t* pszType) { return NativeValue(pszType, 41); }
    // A copy of the native scope's version of the name with that signature, as resolution places it.
    static CvxParseIDResolved* Prototype(const char16_t* pszName, const char* pszSignature)
    {
        // The set that is found belongs to this function and is freed on return, which is why the
        // matching version is handed out as a clone. The signature has to match as text, character
        // for character; a miss fails the test and gives null.
        std::unique_ptr<CvxParseIDResolved> pFound(CvxScopePtr().Find(CvxString(pszName)));
        const auto* pSet = dynamic_cast<const CvxParseOverloadedFuncRef*>(pFound.get());
        if (pSet == nullptr)
        {
            ADD_FAILURE() << CvxString(pszName).UTF8() << " is no function";
            return nullptr;
        }
        for (auto it = pSet->pOverloads(); it.This() != nullptr; it.Next())
            if (it.This()->Type().strText().UTF8() == pszSignature)
                return it.This()->Clone();
        ADD_FAILURE() << CvxString(pszName).UTF8() << " has no version " << pszSignature;
        return nullptr;
    }
    // The node linked under the root with its operands.
    CvxParseNode* Place(CvxParseNode* pNode, std::vector<CvxParseNode*> aOperands)
    {
        // Operands are linked last in turn, so their order in the list is their child index, which
        // the tests use to reach them. Only one level is linked; a nested operator needs its own
        // operands linked separately.
        pNode->LinkLastChild(&m_root);
        for (CvxParseNode* pOperand : aOperands)
            pOperand->LinkLastChild(pNode);
        return pNode;
    }
    // A literal as "type value", anything else by its signature and its number of children.
    static std::string Describe(CvxParseNode* pNode)
    {
        // Nine and seventeen significant digits are enough to tell any two floats or doubles
        // apart: 1/3 as a float prints as 0.333333343. A char literal is caught by the int branch
        // and shows its own type letter, as in "C 4464".
        char sz[64];
        if (auto* pFloat = dynamic_cast<CvxParseLiteralFloat*>(pNode))
            std::snprintf(sz, sizeof(sz), "F %.9g", static_cast<double>(pFloat->Value()));
        else if (auto* pDouble = dynamic_cast<CvxParseLiteralDouble*>(pNode))
            std::snprintf(sz, sizeof(sz), "D %.17g", pDouble->Value());
        else if (auto* pInt = dynamic_cast<CvxParseLiteralInt*>(pNode))
            std::snprintf(sz, sizeof(sz), "%s %d", pNode->Type().strText().UTF8().c_str(),
                          static_cast<int>(pInt->Value()));
        else
            return pNode != nullptr
                       ? pNode->Type().strText().UTF8() + "/" + std::to_string(pNode->cChildren())
                       : "none";
        return sz;
    }
    std::vector<uint32_t> Words(CvxParseNode* pNode, int32_t iOffset = 0)
    {
        // The pass without a recorder only measures, and must count the same words as the pass
        // that writes. It gets no error list, so a message raised during output reaches m_errors
        // from the writing pass alone. The offset is the word position at which the node's code is
        // taken to start.
        CvxWordRecorder recorder;
        const int32_t cMeasured = pNode->Output(nullptr, nullptr, iOffset);
        const int32_t cWritten = pNode->Output(&recorder, &m_errors, iOffset);
        EXPECT_EQ(cMeasured, cWritten);
        EXPECT_EQ(static_cast<int32_t>(recorder.m_auWords.size()), cWritten);
        return recorder.m_auWords;
    }
    // An opcode fills the low 24 bits of its word. The top 8 bits hold the stack adjust and stay 0
    // here, so this is the expected word of an operation without one.
    static uint32_t Word(int32_t iOpcode) { return static_cast<uint32_t>(iOpcode) & 0xFFFFFFu; }
};

CvxParseNode* Int(int32_t i)
{
    return new CvxParseLiteralInt(i, 2);
}
CvxParseNode* Float(float f)
{
    return new CvxParseLiteralFloat(f, 2);
}
CvxParseNode* Double(double d)
{
    return new CvxParseLiteralDouble(d, 2);
}
CvxParseNode* Char(int32_t c)
{
    return new CvxParseLiteralChar(c, 2);
}

TEST_F(CallTest, TheTypeCheckOfASetConvertsTheArgumentsOfTheVersionItChoseAndOfNoOther)
{
    struct SvxCase
    {
        std::vector<const char16_t*> aCandidates;
        const char16_t* pszArgument;
        const char* pszChosen;
        const char* pszArgumentAfter;
        std::vector<std::string> astrMessages;
    };
    // The first two rows show that an exact match wins whatever the order of the candidates. In
    // the third an int fits float and double equally well: the first candidate is put in place,
    // but its argument stays unconverted. The fourth has no conversion and also leaves the
    // argument alone, while the last narrows a double, converting it and reporting the possible
    // loss.
    const SvxCase aCases[] = {
        {{u"(i)v", u"(f)v"}, u"i", "(i)v", "()i", {}},
        {{u"(f)v", u"(i)v"}, u"i", "(i)v", "()i", {}},
        {{u"(f)v", u"(d)v"},
         u"i",
         "(f)v",
         "()i",
         {"20002 3 Cannot decide which version of function \"P\" matches these arguments."}},
        {{u"(i)v"},
         u"s",
         "(i)v",
         "()s",
         {"20001 3 Cannot convert arguments for function \"P\".",
          "20001 3 Cannot convert argument 1 from type \"string\" to type \"int\"."}},
        {{u"(f)v"}, u"i", "(f)v", "(i)f", {}},
        {{u"(i)v"},
         u"d",
         "(i)v",
         "(d)i",
         {"10001 3 Type conversion may result in loss of data in function \"P\".",
          "10001 3 Conversion of argument 1 from type \"double\" to type \"int\" may result in loss of "
          "data."}},
    };
    for (const SvxCase& c : aCases)
    {
        // The list gathers messages until it is reset, so without this a row would also see those
        // of the rows before it.
        m_errors.Reset();
        auto* pSet = new CvxParseOverloadedFuncRef(CvxString(u"P"), 3);
        // This test writes no code for the candidates, so -1 will do as their opcode.
        for (const char16_t* pszCandidate : c.aCandidates)
            pSet->AddCandidate(new CvxParseFunctionNative(Declare(u"P", pszCandidate), -1));
        Place(pSet, {Value(c.pszArgument)});
        pSet->TypeCheck(&m_errors);
        // The chosen version now stands under the root in place of the set and has taken over its
        // argument. From here on the row works with pChosen and no longer with pSet.
        ASSERT_EQ(m_root.cChildren(), 1);
        CvxParseNode* pChosen = m_root.Child();
        EXPECT_EQ(pChosen->Type().strText().UTF8(), c.pszChosen);
        ASSERT_EQ(pChosen->cChildren(), 1);
        EXPECT_EQ(pChosen->Child()->Type().strText().UTF8(), c.pszArgumentAfter) << c.pszChosen;
        EXPECT_EQ(Messages(m_errors), c.astrMessages) << c.pszChosen;
        delete pChosen;
    }
}

TEST_F(CallTest, ALocalCallCountsItsDisplacementFromTheWordAfterItAndNeedsADefinition)
{
    CvxParseDeclaration* pFunction = Declare(u"f", u"(i,i,i)v");
    // The id is the word position of the function's code, from which the displacement is worked
    // out.
    pFunction->SetID(40);
    auto* pCall = Place(new CvxParseFunctionLocal(pFunction, 6), {Value(u"i"), Value(u"i"), Value(u"i")});
    // At 10 with three words of arguments: 40 - (10 + 3) - 2.
    const std::vector<uint32_t> aWords = Words(pCall, 10);
    // Three words are the arguments, one the opcode and one the displacement. The call's own two
    // words lie at 13 and 14, so the count starts at 15, and 15 + 25 is 40.
    ASSERT_EQ(aWords.size(), 5u);
    EXPECT_EQ(aWords[3], Word(CvxParseNode::m_OpCodeFunctionLocal));
    EXPECT_EQ(aWords[4], 25u);
    EXPECT_TRUE(pFunction->IsReferenced());
    EXPECT_EQ(Messages(m_errors),
              std::vector<std::string>{"20008 6 Function \"f\" has been declared, but not defined."});
}

TEST_F(CallTest, ADroppedValueIsDiscardedByItsSize)
{
    const struct
    {
        const char16_t* pszValue;
        // A void value needs no drop, and values of 4 and 8 bytes have an opcode each. Other sizes
        // use the general drop, followed by the number of bytes: three ints make 12.
        std::vector<uint32_t> aDrop;
    } aCases[] = {
        {u"v", {}},
        {u"i", {Word(CvxParseNode::m_OpCodeDropI)}},
        {u"S", {Word(CvxParseNode::m_OpCodeDropI)}},
        {u"d", {Word(CvxParseNode::m_OpCodeDropD)}},
        {u"{i,i,i}", {Word(CvxParseNode::m_OpCodeDrop), 12}},
    };
    for (const auto& c : aCases)
    {
        auto* pDrop = Place(Prototype(u"@drop", "(*)v"), {Value(c.pszValue)});
        std::vector<uint32_t> aWords = Words(pDrop);
        // The first word is the 41 of the value itself, which even the void row has. Without it,
        // only the words of the drop are compared.
        aWords.erase(aWords.begin());
        EXPECT_EQ(aWords, c.aDrop) << CvxString(c.pszValue).UTF8();
        delete pDrop;
    }
}

TEST_F(CallTest, AConstructionThatEmitsNothingLeavesTheTreeWithItsArgumentsAtOptimisation)
{
    // Optimise is called on a parent statement because the construction is to vanish from it; the
    // test then never touches the removed node.
    CvxParseNode* pStatement = Place(new CvxParseNode(1), {});
    CvxParseNode* pConstruction = Prototype(u"@construct", "(&?)v");
    pConstruction->LinkLastChild(pStatement);
    Value(u"&i")->LinkLastChild(pConstruction);
    Value(u"i")->LinkLastChild(pStatement);
    pStatement->Optimise(&m_errors);
    // Two children went in. The construction has gone together with the reference it was to work
    // on, and the int value beside it has moved up to be the first child.
    ASSERT_EQ(pStatement->cChildren(), 1);
    EXPECT_EQ(pStatement->Child()->Type().strText().UTF8(), "()i");
}

TEST_F(CallTest, APublicCallThroughAnAttributeCountsTheBytesOfItsArguments)
{
    const struct
    {
        const char16_t* pszSignature;
        std::vector<const char16_t*> aArguments;
        // Each argument starts at a multiple of its own size. In (c,i) the char takes 2 bytes and
        // the int starts at 4, giving 8; in (i,d) the double starts at 8, giving 16; two chars
        // pack into 4.
        int32_t cBytes;
    } aCases[] = {{u"()v", {}, 0},
                  {u"(i)v", {u"i"}, 4},
                  {u"(c,i)v", {u"c", u"i"}, 8},
                  {u"(i,d)v", {u"i", u"d"}, 16},
                  {u"(c,c)i", {u"c", u"c"}, 4}};
    for (const auto& c : aCases)
    {
        CvxRegistrySymbol* pSymbol =
            CvxRegistrySymbol::CreateOrFind(CvxString(u"m"), CvxString(c.pszSignature), nullptr, nullptr);
        auto* pCall = new CvxParseFunctionPublicAttr(pSymbol, 4);
        // The first child is the attribute the call goes through. It isn't an argument of the
        // signature, and its bytes are not in the expected count.
        std::vector<CvxParseNode*> aArguments{Value(u"t")};
        for (const char16_t* pszArgument : c.aArguments)
            aArguments.push_back(Value(pszArgument));
        Place(pCall, aArguments);
        pCall->Optimise(&m_errors);
        EXPECT_EQ(pCall->ArgumentBytes(), c.cBytes) << CvxString(c.pszSignature).UTF8();
        const std::vector<uint32_t> aWords = Words(pCall);
        ASSERT_GE(aWords.size(), 3u);
        // The call ends in three words: its opcode, one word that isn't compared here, and the
        // bytes of its arguments.
        EXPECT_EQ(aWords.back(), static_cast<uint32_t>(c.cBytes));
        EXPECT_EQ(aWords[aWords.size() - 3], Word(CvxParseNode::m_OpCodeFunctionPublicAttr));
        delete pCall;
    }
}

TEST_F(CallTest, AnAssignmentTakesItsTargetsTypeAndRefusesAValueThatOnlyNarrowsIntoIt)
{
    // In the last row the refused double still gets its conversion node, and the signature still
    // takes the type of the target. The error is the only sign of the refusal, so a caller can't
    // tell it from the tree.
    const struct
    {
        const char16_t* pszTarget;
        const char16_t* pszValue;
        const char* pszSignature;
        const char* pszValueAfter;
        std::vector<std::string> astrMessages;
    } aCases[] = {
        {u"&f", u"f", "(&f,f)&f", "()f", {}},
        {u"&f", u"i", "(&f,f)&f", "(i)f", {}},
        {u"&i",
         u"d",
         "(&i,i)&i",
         "(d)i",
         {"20001 6 None of the possible versions of function \"operator=\" match arguments \"int,double\"."}},
    };
    for (const auto& c : aCases)
    {
        m_errors.Reset();
        // The declared signature is generic. ReCheckType puts the target's type in place of each
        // *, so a float target turns (&*,*)&* into (&f,f)&f.
        auto* pAssignment = new CvxParseFunctionNativeAssignment(Declare(u"operator=", u"(&*,*)&*"), 43, 6);
        Place(pAssignment, {Value(c.pszTarget), Value(c.pszValue)});
        pAssignment->ReCheckType(&m_errors);
        EXPECT_EQ(pAssignment->Type().strText().UTF8(), c.pszSignature);
        ASSERT_EQ(pAssignment->cChildren(), 2);
        EXPECT_EQ(pAssignment->Child(1)->Type().strText().UTF8(), c.pszValueAfter) << c.pszSignature;
        EXPECT_EQ(Messages(m_errors), c.astrMessages) << c.pszSignature;
        delete pAssignment;
    }
}

TEST_F(CallTest, OperatorsOnLiteralsFoldToTheLiteralOfTheirValue)
{
    // Int results wrap, so INT_MAX + 1 gives INT_MIN, and a shift count is taken modulo 32, so 1
    // << 33 gives 2. Quotients are cut towards zero and a remainder has the sign of the dividend:
    // -7 by 2 gives -3 and -1, while 7 by -2 gives -3 and 1.
    const struct
    {
        const char16_t* pszOperator;
        const char* pszSignature;
        // The operands are functions so that a row makes its literals only when its turn comes and
        // hands fresh nodes to the tree. A lambda without captures converts to such a pointer.
        std::vector<CvxParseNode* (*)()> aOperands;
        // Conversions cut the fraction, so -2.9 becomes -2. A double beyond the range of int, and
        // NaN, become INT_MIN. A char keeps the low 16 bits: 70000 - 65536 is 4464.
        const char* pszFolded;
        // A zero divisor still folds, to a 1 of the operator's type, so that the tree stays usable
        // after the error has been reported.
        bool fDivisionByZero = false;
    } aCases[] = {
        {u"operator+", "(i,i)i", {[] { return Int(2); }, [] { return Int(3); }}, "I 5"},
        {u"operator+", "(i,i)i", {[] { return Int(INT_MAX); }, [] { return Int(1); }}, "I -2147483648"},
        {u"operator-", "(i)i", {[] { return Int(INT_MIN); }}, "I -2147483648"},
        {u"operator*", "(f,f)f", {[] { return Float(2.5f); }, [] { return Float(2.0f); }}, "F 5"},
        {u"operator_div",
         "(f,f)f",
         {[] { return Float(1.0f); }, [] { return Float(3.0f); }},
         "F 0.333333343"},
        {u"operator_div", "(i,i)i", {[] { return Int(7); }, [] { return Int(0); }}, "I 1", true},
        {u"operator%", "(i,i)i", {[] { return Int(7); }, [] { return Int(0); }}, "I 1", true},
        {u"operator_div", "(d,d)d", {[] { return Double(7.0); }, [] { return Double(0.0); }}, "D 1", true},
        {u"operator_div", "(i,i)i", {[] { return Int(-7); }, [] { return Int(2); }}, "I -3"},
        {u"operator%", "(i,i)i", {[] { return Int(-7); }, [] { return Int(2); }}, "I -1"},
        {u"operator_div", "(i,i)i", {[] { return Int(7); }, [] { return Int(-2); }}, "I -3"},
        {u"operator%", "(i,i)i", {[] { return Int(7); }, [] { return Int(-2); }}, "I 1"},
        {u"operator_div", "(i,i)i", {[] { return Int(INT_MIN); }, [] { return Int(-1); }}, "I -2147483648"},
        {u"operator%", "(i,i)i", {[] { return Int(INT_MIN); }, [] { return Int(-1); }}, "I 0"},
        {u"operator<<", "(i,i)i", {[] { return Int(1); }, [] { return Int(33); }}, "I 2"},
        {u"operator>>", "(i,i)i", {[] { return Int(-8); }, [] { return Int(1); }}, "I -4"},
        {u"operator~", "(i)i", {[] { return Int(0); }}, "I -1"},
        {u"operator^", "(i,i)i", {[] { return Int(6); }, [] { return Int(3); }}, "I 5"},
        {u"operator<", "(i,i)i", {[] { return Int(3); }, [] { return Int(4); }}, "I 1"},
        {u"operator<=", "(i,i)i", {[] { return Int(4); }, [] { return Int(3); }}, "I 0"},
        {u"operator<=", "(i,i)i", {[] { return Int(3); }, [] { return Int(3); }}, "I 1"},
        {u"operator>=", "(f,f)i", {[] { return Float(2.5f); }, [] { return Float(2.5f); }}, "I 1"},
        {u"operator!=", "(d,d)i", {[] { return Double(0.1); }, [] { return Double(0.1); }}, "I 0"},
        {u"operator!", "(i)i", {[] { return Int(0); }}, "I 1"},
        {u"operator!", "(i)i", {[] { return Int(7); }}, "I 0"},
        {u"operator!", "(f)i", {[] { return Float(0.0f); }}, "I 1"},
        {u"operator!", "(d)i", {[] { return Double(1.5); }}, "I 0"},
        {u"operator&&", "(i,i)i", {[] { return Int(2); }, [] { return Int(3); }}, "I 1"},
        {u"operator||", "(i,i)i", {[] { return Int(0); }, [] { return Int(0); }}, "I 0"},
        {u"reinterpret_cast<I>", "(d)i", {[] { return Double(2.9); }}, "I 2"},
        {u"reinterpret_cast<I>", "(d)i", {[] { return Double(-2.9); }}, "I -2"},
        {u"reinterpret_cast<I>", "(d)i", {[] { return Double(1e10); }}, "I -2147483648"},
        {u"reinterpret_cast<I>", "(f)i", {[] { return Float(std::nanf("")); }}, "I -2147483648"},
        {u"reinterpret_cast<C>", "(i)c", {[] { return Int(70000); }}, "C 4464"},
        {u"reinterpret_cast<C>", "(d)c", {[] { return Double(65.7); }}, "C 65"},
        {u"reinterpret_cast<F>", "(c)f", {[] { return Char(65); }}, "F 65"},
        {u"reinterpret_cast<F>", "(i)f", {[] { return Int(3); }}, "F 3"},
        {u"reinterpret_cast<F>", "(d)f", {[] { return Double(0.1); }}, "F 0.100000001"},
        {u"reinterpret_cast<D>", "(c)d", {[] { return Char(0xFFFF); }}, "D 65535"},
        {u"reinterpret_cast<I>", "(c)i", {[] { return Char(0xFFFF); }}, "I 65535"},
    };
    for (const auto& c : aCases)
    {
        m_errors.Reset();
        std::vector<CvxParseNode*> aOperands;
        for (auto pfnOperand : c.aOperands)
            aOperands.push_back(pfnOperand());
        CvxParseNode* pOperator = Place(Prototype(c.pszOperator, c.pszSignature), aOperands);
        pOperator->SetPosition(9);
        // A result of 1 says that the operator was replaced. pOperator isn't used after this; the
        // literal is fetched from the root instead.
        EXPECT_EQ(pOperator->Optimise(&m_errors), 1);
        ASSERT_EQ(m_root.cChildren(), 1);
        EXPECT_EQ(Describe(m_root.Child()), c.pszFolded) << CvxString(c.pszOperator).UTF8() << c.pszSignature;
        EXPECT_EQ(m_root.Child()->Position(), 9);
        EXPECT_EQ(Messages(m_errors),
                  c.fDivisionByZero
                      ? std::vector<std::string>{"20028 9 Division by 0 in constant expression."}
                      : std::vector<std::string>{})
            << CvxString(c.pszOperator).UTF8();
        delete m_root.Child();
    }
}

TEST_F(CallTest, AnOperatorWithAnOperandThatIsNoLiteralStaysAndCallsItsNative)
{
    auto* pSum = static_cast<CvxParseFunctionNative*>(
        Place(Prototype(u"operator+", "(i,i)i"), {Value(u"i"), Prototype(u"operator*", "(i,i)i")}));
    // Place linked the product without operands of its own, so its two literals are added here.
    // Being literals, they can fold although the sum above them can't.
    Int(3)->LinkLastChild(pSum->Child(1));
    Int(4)->LinkLastChild(pSum->Child(1));
    // The 0 speaks for the sum alone, which stays in place even though the node below it has
    // changed.
    EXPECT_EQ(pSum->Optimise(&m_errors), 0);
    // The product folded below it.
    EXPECT_EQ(Describe(pSum->Child(1)), "I 12");
    // The words follow the order of evaluation: the value, the push of 12 in two words, then the
    // opcode of the sum.
    EXPECT_EQ(Words(pSum),
              (std::vector<uint32_t>{41, Word(CvxParseNode::m_OpCodeLiteralInt), 12, Word(pSum->OpCode())}));
}

TEST_F(CallTest, ShortCircuitOperatorsJumpOverTheRightOperandWithoutPopping)
{
    const struct
    {
        const char16_t* pszOperator;
        // && jumps when its left operand is zero and || when it is not, the two cases in which the
        // right operand can't change the outcome.
        int32_t iJump;
    } aCases[] = {{u"operator&&", CvxParseNode::m_OpCodeJzNP}, {u"operator||", CvxParseNode::m_OpCodeJnzNP}};
    for (const auto& c : aCases)
    {
        // The negation makes the right operand two words long, its value and the operator, so the
        // distance differs from the number of operands skipped, which is one.
        CvxParseNode* pRight = Prototype(u"operator-", "(i)i");
        Value(u"i")->LinkLastChild(pRight);
        CvxParseNode* pOperator = Place(Prototype(c.pszOperator, "(i,i)i"), {Value(u"i"), pRight});
        EXPECT_EQ(pOperator->Optimise(&m_errors), 0);
        // The left operand, the jump over the two words of the right one, the right operand.
        const std::vector<uint32_t> aWords = Words(pOperator);
        ASSERT_EQ(aWords.size(), 5u);
        EXPECT_EQ(aWords[0], 41u);
        EXPECT_EQ(aWords[1], Word(c.iJump));
        // The distance counts from the word after itself: words 3 and 4 are skipped, and the code
        // goes on at word 5.
        EXPECT_EQ(aWords[2], 2u);
        EXPECT_EQ(aWords[3], 41u);
        delete pOperator;
    }
}

TEST_F(CallTest, ConversionsOfValuesWriteTheirCastAndSilentOnesNothing)
{
    CvxParseNode* pToFloat = Place(Prototype(u"reinterpret_cast<F>", "(i)f"), {Value(u"i")});
    EXPECT_EQ(pToFloat->Optimise(&m_errors), 0);
    EXPECT_EQ(Words(pToFloat), (std::vector<uint32_t>{41, Word(CvxParseNode::m_OpCodeCastIF)}));

    // The cast is placed below a statement because optimisation takes it out of the tree. Its
    // operand then becomes the statement's child, and the value's own word is all the code that is
    // left.
    CvxParseNode* pStatement = Place(new CvxParseNode(1), {});
    CvxParseNode* pSilent = Prototype(u"reinterpret_cast<*>", "(*)*");
    pSilent->LinkLastChild(pStatement);
    Value(u"s")->LinkLastChild(pSilent);
    pStatement->Optimise(&m_errors);
    ASSERT_EQ(pStatement->cChildren(), 1);
    EXPECT_EQ(Words(pStatement), std::vector<uint32_t>{41});

    // A dereference takes the type that its operand refers to.
    CvxParseNode* pRead = Place(new CvxParseOverloadedFuncRef(CvxString(u"R"), 1), {Value(u"&&i")});
    static_cast<CvxParseOverloadedFuncRef*>(pRead)->AddCandidate(Prototype(u"reinterpret_cast<R>", "(&&*)"));
    pRead->TypeCheck(&m_errors);
    // The two trees before it are still under the root, so the version that replaced the set is
    // child 2. Its signature came without a result; from an operand of type &&i it gets &i, one
    // reference less.
    EXPECT_EQ(m_root.Child(2)->Type().strText().UTF8(), "(&&*)&i");
    EXPECT_EQ(Messages(m_errors), std::vector<std::string>{});
}

TEST_F(CallTest, AvailabilityOfWhatTheProgramHoldsFoldsToOne)
{
    CvxParseNode* pAvailable = Place(Prototype(u"available", "(*)i"), {Value(u"i")});
    // A result other than 0 means that the node was replaced, so the literal is read from the root
    // and not through pAvailable.
    EXPECT_NE(pAvailable->Optimise(&m_errors), 0);
    EXPECT_EQ(Describe(m_root.Child()), "I 1");
}

TEST_F(CallTest, AvailabilityOfAnotherEntitysSymbolTestsItsTargetForTheSymbol)
{
    CvxRegistrySymbol* pFunction =
        CvxRegistrySymbol::CreateOrFind(CvxString(u"ping"), CvxString(u"()v"), nullptr, nullptr);
    CvxRegistrySymbol* pVariable =
        CvxRegistrySymbol::CreateOrFind(CvxString(u"level"), CvxString(u"i"), nullptr, nullptr);
    // Calls and variables of another entity share one test, told apart by the id of the symbol. A
    // call through an attribute has a test of its own.
    const struct
    {
        CvxParseNode* pTested;
        int32_t iTest;
        int32_t idSymbol;
    } aCases[] = {
        {new CvxParseFunctionPublic(pFunction, 3), CvxParseNode::m_OpCodeExistsPublic, pFunction->ID()},
        {new CvxParseFunctionPublicAttr(pFunction, 3), CvxParseNode::m_OpCodeExistsPublicAttr,
         pFunction->ID()},
        {new CvxParseVariableRefPublic(pVariable, 3), CvxParseNode::m_OpCodeExistsPublic, pVariable->ID()},
    };
    for (const auto& c : aCases)
    {
        // The target stays as the test's operand; the tested call or variable goes.
        Value(u"e")->LinkLastChild(c.pTested);
        CvxParseNode* pAvailable = Place(Prototype(u"available", "(*)i"), {c.pTested});
        EXPECT_EQ(pAvailable->Optimise(&m_errors), 0);
        EXPECT_EQ(pAvailable->cChildren(), 1);
        // The code is the target's value, the opcode of the test and the symbol's id. Nothing of
        // the tested call or variable itself is written.
        EXPECT_EQ(Words(pAvailable),
                  (std::vector<uint32_t>{41, Word(c.iTest), static_cast<uint32_t>(c.idSymbol)}));
        delete pAvailable;
    }
}

TEST_F(CallTest, SizeofPushesTheSizeOfItsOperandsTypeAndNeverItsCode)
{
    // The aggregate {c,d,i} shows the padding: the char at 0, the double at 8, the int at 16 to
    // 20, rounded up to 24, a multiple of the double's 8. The types with 0 have no size and lead
    // to the error.
    const struct
    {
        const char16_t* pszType;
        int32_t cBytes;
    } aCases[] = {
        {u"i", 4},  {u"c", 2},        {u"d", 8}, {u"e", 8}, {u"s", 4}, {u"&d", 8},
        {u"@i", 4}, {u"{c,d,i}", 24}, {u"v", 0}, {u"K", 0}, {u"*", 0},
    };
    const std::vector<std::string> astrNoSize{
        "20003 7 Cannot determine size of expression passed to \"sizeof\""};
    for (const auto& c : aCases)
    {
        m_errors.Reset();
        auto* pSizeof = new CvxParseOperatorSizeof(7);
        Place(pSizeof, {Value(c.pszType)});
        // As eight bits -4 is 0xFC. An adjust other than 0 shows that it shares the word of the
        // opcode and adds no word of its own.
        pSizeof->SetAdjust(-4);
        pSizeof->Optimise(&m_errors);
        EXPECT_EQ(pSizeof->Type().strText().UTF8(), "()i");
        // The stack adjust of -4 in the top 8 bits of "push_I".
        const std::vector<uint32_t> aExpected =
            c.cBytes > 0 ? std::vector<uint32_t>{Word(CvxParseNode::m_OpCodeLiteralInt) | 0xFC000000u,
                                                 static_cast<uint32_t>(c.cBytes)}
                         : std::vector<uint32_t>{};
        // The 41 of the operand is missing from the expected words, which shows that the operand
        // is measured by its type and never run.
        EXPECT_EQ(Words(pSizeof), aExpected) << CvxString(c.pszType).UTF8();
        // Optimise and the writing pass are both given the error list, yet a type without a size
        // is to be reported once.
        EXPECT_EQ(Messages(m_errors), c.cBytes > 0 ? std::vector<std::string>{} : astrNoSize)
            << CvxString(c.pszType).UTF8();
        delete pSizeof;
    }
    // Without an operand there is nothing to measure.
    CvxParseNode* pEmpty = Place(new CvxParseOperatorSizeof(7), {});
    m_errors.Reset();
    // This node hasn't been optimised, so the message comes from the output itself.
    EXPECT_EQ(Words(pEmpty), std::vector<uint32_t>{});
    EXPECT_EQ(Messages(m_errors), astrNoSize);
}

TEST_F(CallTest, SizeofTakesStackForItsResultOnlyAndIsNeverCopied)
{
    // A double operand that ran would be placed on 8 bytes above an int and move the result's place.
    CvxParseNode* pStatement = Place(new CvxParseNode(1), {});
    auto* pSizeof = new CvxParseOperatorSizeof();
    pSizeof->LinkLastChild(pStatement);
    Value(u"d")->LinkLastChild(pSizeof);
    // Four bytes are taken before the statement starts. The int result raises the peak to 8, and
    // afterwards the count is back at 4. A double operand that ran would have started at 8 and
    // taken the peak to 16.
    int32_t iCurrent = 4, iMaximum = 4;
    pStatement->StackUse(iCurrent, iMaximum);
    EXPECT_EQ(pSizeof->AdjustBytes(), 0);
    EXPECT_EQ(iCurrent, 4);
    EXPECT_EQ(iMaximum, 8);
    EXPECT_EQ(pSizeof->Position(), 0);
    // Clone gives null here, unlike the clones of other nodes in these tests, so code that copies
    // a tree node has to allow for that.
    EXPECT_EQ(pSizeof->Clone(), nullptr);
}

TEST_F(CallTest, AnAggregateConvertsEachOperandToItsPlaceAndLaysTheValuesSideBySide)
{
    // The part in parentheses lists the type each operand has to take, and the part in braces is
    // the type of the aggregate that results.
    auto* pAggregate = new CvxParseOperatorCastAggregate(CvxTypeSig(CvxString(u"(i,f,d){i,f,d}")), 5);
    Place(pAggregate, {Int(3), Int(7), Value(u"f")});
    pAggregate->TypeCheck(&m_errors);
    // Only operands whose type differs from their place get a conversion: the 3 stays bare, the 7
    // becomes a float and the float a double. A conversion takes the line of its operand, 2 for
    // the literal and 0 for the value.
    EXPECT_EQ(ParseTreeText(pAggregate).UTF8(),
              "CvxParseOperatorCastAggregate (i,f,d){i,f,d} line 5\n"
              "  CvxParseLiteralInt 3 I line 2\n"
              "  CvxParseOperatorCastIF \"reinterpret_cast<F>\" (i)f line 2\n"
              "    CvxParseLiteralInt 7 I line 2\n"
              "  CvxParseOperatorCastFD \"reinterpret_cast<D>\" (f)d line 0\n"
              "    CvxParseFunctionNative \"arg\" ()f line 0\n");
    pAggregate->Optimise(&m_errors);
    // The conversion of the literal folds away, while the one of the value has to stay and shows
    // up as a cast in the code.
    EXPECT_EQ(Describe(pAggregate->Child(1)), "F 7");
    const float f = 7.0f;
    uint32_t uSeven = 0;
    // The pushed word holds the bits of the float, so they are copied out with memcpy; a cast to
    // an integer would give the number 7 instead.
    std::memcpy(&uSeven, &f, sizeof(f));
    // The aggregate adds no word of its own: its code is that of its operands in order, which
    // leaves their values next to each other on the stack.
    EXPECT_EQ(Words(pAggregate), (std::vector<uint32_t>{Word(CvxParseNode::m_OpCodeLiteralInt), 3,
                                                        Word(CvxParseNode::m_OpCodeLiteralFloat), uSeven, 41,
                                                        Word(CvxParseNode::m_OpCodeCastFD)}));
    EXPECT_EQ(Messages(m_errors), std::vector<std::string>{});
}

TEST_F(CallTest, AnAggregateReportsTheOperandsThatItsSignatureCannotTake)
{
    const struct
    {
        const char16_t* pszSignature;
        std::vector<const char16_t*> apszOperands;
        // The number after the slash tells whether a conversion was put in: "(d)i/1" is a cast
        // with the double below it, "()s/0" the bare value. Here the double narrows to int without
        // a message, where a function's argument would bring one.
        std::vector<std::string> astrOperandsAfter;
        std::vector<std::string> astrMessages;
    } aCases[] = {
        {u"(i,s){i,s}", {u"i", u"s"}, {"()i/0", "()s/0"}, {}},
        {u"(i){i}", {u"d"}, {"(d)i/1"}, {}},
        {u"(i){i}",
         {u"s"},
         {"()s/0"},
         {"20001 5 No conversion found from type \"string\" to type \"const int\"."}},
        // An operand beyond the signature's places has no type to take.
        {u"(i){i}",
         {u"i", u"i"},
         {"()i/0", "()i/0"},
         {"20001 5 Cannot convert from any type (including \"int\") to type \"void\"."}},
        // Places without an operand are the builder's to fill: the type matching looks at operands only.
        {u"(i,i){i,i}", {u"i"}, {"()i/0"}, {}},
    };
    for (const auto& c : aCases)
    {
        m_errors.Reset();
        auto* pAggregate = new CvxParseOperatorCastAggregate(CvxTypeSig(CvxString(c.pszSignature)), 5);
        Place(pAggregate, {});
        for (const char16_t* pszOperand : c.apszOperands)
            Value(pszOperand)->LinkLastChild(pAggregate);
        pAggregate->TypeCheck(&m_errors);
        std::vector<std::string> astrOperands;
        for (int32_t i = 0; i < pAggregate->cChildren(); ++i)
            astrOperands.push_back(Describe(pAggregate->Child(i)));
        EXPECT_EQ(astrOperands, c.astrOperandsAfter) << CvxString(c.pszSignature).UTF8();
        EXPECT_EQ(Messages(m_errors), c.astrMessages) << CvxString(c.pszSignature).UTF8();
        delete pAggregate;
    }
}

TEST_F(CallTest, ACopyOfAnAggregateHasItsSignatureAndNoOperands)
{
    auto* pAggregate = new CvxParseOperatorCastAggregate(CvxTypeSig(CvxString(u"(i,i){i,i}")), 5);
    Place(pAggregate, {Value(u"i"), Value(u"i")});
    // The copy isn't linked into a tree, so the test owns it and frees it itself.
    const std::unique_ptr<CvxParseIDResolved> pCopy(pAggregate->Clone());
    ASSERT_NE(dynamic_cast<CvxParseOperatorCastAggregate*>(pCopy.get()), nullptr);
    EXPECT_EQ(pCopy->Type().strText().UTF8(), "(i,i){i,i}");
    EXPECT_EQ(pCopy->cChildren(), 0);
    // With no operands there is nothing to write, and that is no error. Whoever clones an
    // aggregate has to give the copy its operands.
    EXPECT_EQ(Words(pCopy.get()), std::vector<uint32_t>{});
}

} // namespace
} // namespace Quillomere::Test
