// Calls meet their arguments: an overload set chooses the candidate that fits best and reports what does not
// fit, and the chosen function takes the native conversions that its arguments need. Also the native scope's
// built-in declarations, in their order with their node classes.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "Hxl/Compiler/tests/messages.h"
#include "Hxl/Compiler/tests/textsource.h"

#include "Hxl/Compiler/builtinnodes.h"
#include "Hxl/Compiler/nativescope.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Calls built by hand over arguments of the types the cases name.
class MatchTest : public HandBuiltTreeTest
{
protected:
    // An argument: a call of a function without arguments that returns the type.
    CvxParseNode* Argument(const char16_t* pszType) { return NativeValue(pszType, -1); }
    // "class(child, ...)" by the node's class name without its prefix, and its name.
    static std::string Dump(CvxParseNode* pNode)
    {
        // A node that is no CvxParseID adds nothing of its own, so a definition without children
        // dumps as an empty string and one with a value starts at the parenthesis, as in "(arg
        // ()i)".
        std::string str;
        if (const auto* pID = dynamic_cast<const CvxParseID*>(pNode))
            str = pID->Name().UTF8() + " " + pNode->Type().strText().UTF8();
        // The first child opens the parenthesis and the last one closes it, so a node without
        // children gets none. A conversion between a call and its argument shows as one more
        // level: "f (i)v(reinterpret_cast<I> (d)i(arg ()d))".
        for (int32_t i = 0; i < pNode->cChildren(); ++i)
            str += (i == 0 ? "(" : ", ") + Dump(pNode->Child(i)) + (i + 1 == pNode->cChildren() ? ")" : "");
        return str;
    }
};

// TypeMatch works on a call whose function is already chosen. It puts a conversion node between
// the call and an argument of another type, and where no conversion exists it reports 20001 and
// leaves the argument directly below the call.
TEST_F(MatchTest, TypeMatchConvertsEachArgumentItsParameterTakesOnlyWithAConversion)
{
    struct SvxCase
    {
        const char16_t* pszFunction;
        // The one type is used for every argument of the call, so "(d,i)v" with "f" needs two
        // different conversions from the same source type.
        const char16_t* pszArgument;
        const char* pszTree;
        std::vector<std::string> astrMessages;
    };
    // The last two rows differ in wording: a string parameter refuses whatever type comes, while
    // an int parameter reports that no conversion from string was found. Both trees stay as they
    // were built.
    const SvxCase aCases[] = {
        {u"(i)v", u"i", "f (i)v(arg ()i)", {}},
        {u"(i)v", u"d", "f (i)v(reinterpret_cast<I> (d)i(arg ()d))", {}},
        {u"(f)v", u"i", "f (f)v(reinterpret_cast<F> (i)f(arg ()i))", {}},
        {u"(d,i)v",
         u"f",
         "f (d,i)v(reinterpret_cast<D> (f)d(arg ()f), reinterpret_cast<I> (f)i(arg ()f))",
         {}},
        {u"(s)v",
         u"i",
         "f (s)v(arg ()i)",
         {"20001 7 Cannot convert from any type (including \"int\") to type \"const string\"."}},
        {u"(i)v",
         u"s",
         "f (i)v(arg ()s)",
         {"20001 7 No conversion found from type \"string\" to type \"const int\"."}},
    };
    for (const SvxCase& c : aCases)
    {
        // The error list belongs to the fixture, so without the reset a case would also see the
        // messages of the cases before it.
        m_errors.Reset();
        // The -1 stands for no opcode, and 7 is the position that the expected messages repeat
        // after their number, as in "20001 7".
        auto* pCall = new CvxParseFunctionNative(Declare(u"f", c.pszFunction), -1, 7);
        pCall->LinkLastChild(&m_root);
        // Derives the number of parameters from the signature's length, which holds only while
        // each type is a single letter: n parameters take 2n + 2 characters. "(i)v" has 4, giving
        // 4 / 2 - 1 = 1 argument; "(d,i)v" has 6, giving 2.
        for (int32_t i = 0; i < CvxTypeSig(CvxString(c.pszFunction)).strText().Length() / 2 - 1; ++i)
            Argument(c.pszArgument)->LinkLastChild(pCall);
        pCall->TypeMatch(&m_errors);
        EXPECT_EQ(Dump(pCall), c.pszTree) << CvxString(c.pszFunction).UTF8();
        EXPECT_EQ(Messages(m_errors), c.astrMessages) << CvxString(c.pszFunction).UTF8();
        delete pCall;
    }
}

// The variable's type is a reference such as "&i", but the conversion is chosen for the type
// behind it: a double value for "&i" goes through reinterpret_cast<I>, just as it would for a
// plain int parameter.
TEST_F(MatchTest, AVariablesInitialValueIsConvertedToTheVariablesType)
{
    struct SvxCase
    {
        const char16_t* pszVariable;
        // Null stands for a definition without an initial value, which must pass the check without
        // a message and without gaining a child.
        const char16_t* pszValue;
        const char* pszTree;
        std::vector<std::string> astrMessages;
    };
    const SvxCase aCases[] = {
        {u"&i", nullptr, "", {}},
        {u"&i", u"i", "(arg ()i)", {}},
        {u"&i", u"d", "(reinterpret_cast<I> (d)i(arg ()d))", {}},
        {u"&f", u"i", "(reinterpret_cast<F> (i)f(arg ()i))", {}},
        {u"&d", u"c", "(reinterpret_cast<D> (c)d(arg ()c))", {}},
        {u"&s",
         u"i",
         "(arg ()i)",
         {"20001 5 Cannot convert from any type (including \"int\") to type \"const string\"."}},
        {u"&i",
         u"s",
         "(arg ()s)",
         {"20001 5 No conversion found from type \"string\" to type \"const int\"."}},
    };
    for (const SvxCase& c : aCases)
    {
        m_errors.Reset();
        // Position 5 is the definition's, and the conversion messages carry it rather than a
        // position of the value.
        auto* pVariable = new CvxParseVariableDefinition(Declare(u"x", c.pszVariable), 5);
        pVariable->LinkLastChild(&m_root);
        if (c.pszValue != nullptr)
            Argument(c.pszValue)->LinkLastChild(pVariable);
        pVariable->TypeCheck(&m_errors);
        EXPECT_EQ(Dump(pVariable), c.pszTree) << CvxString(c.pszVariable).UTF8();
        EXPECT_EQ(Messages(m_errors), c.astrMessages) << CvxString(c.pszVariable).UTF8();
        delete pVariable;
    }
}

// Both orders matter here: the messages are compared as a sequence, and the children by their
// index.
TEST_F(MatchTest, AVariablesInitialValueIsCheckedBeforeItIsConvertedAndStaysFirst)
{
    // The value's own check reports first; a second child of the definition is left as it was.
    auto* pVariable = new CvxParseVariableDefinition(Declare(u"x", u"&i"), 5);
    pVariable->LinkLastChild(&m_root);
    // A plain node serves as the value. The check takes its type as void, which is why the second
    // expected message speaks of a conversion from "void".
    auto* pValue = new CvxParseNode(4);
    pValue->LinkLastChild(pVariable);
    (new CvxParseDeclaration(CvxString(u"u"), CvxTypeSig(CvxString(u"i")), 0, 3))->LinkLastChild(pValue);
    // A float below an int variable would need a conversion if it were the initial value. As the
    // second child it must still dump as the bare "arg ()f" after the check.
    Argument(u"f")->LinkLastChild(pVariable);
    pVariable->TypeCheck(&m_errors);
    EXPECT_EQ(
        Messages(m_errors),
        (std::vector<std::string>{"20008 3 Declaration of \"u\" has no definition.",
                                  "20001 5 No conversion found from type \"void\" to type \"const int\"."}));
    // Stops the test here if the count is wrong, because the next two checks read both children by
    // index.
    ASSERT_EQ(pVariable->cChildren(), 2);
    EXPECT_EQ(pVariable->Child(0), pValue);
    EXPECT_EQ(Dump(pVariable->Child(1)), "arg ()f");
}

// ResolveOverloads replaces the set by one of its candidates and returns that candidate only when
// the choice is valid. Unlike TypeMatch it inserts no conversions: the double given to "(i)v"
// stays a direct child and only brings the 10001 warnings.
TEST_F(MatchTest, AnOverloadSetChoosesTheFirstBestCandidateAndReportsWhatDoesNotFit)
{
    struct SvxCase
    {
        std::vector<const char16_t*> aCandidates;
        const char16_t* pszArgument;
        // Whether a candidate is returned. It is false for ambiguous and unmatched calls, although
        // a candidate stands in the tree for them as well.
        bool fChosen;
        const char* pszTree;
        std::vector<std::string> astrMessages;
    };
    // An exact match wins without a message. An int fits "(f)v" and "(d)v" equally well, so the
    // call is ambiguous and the first candidate is left in the tree. With a single candidate a
    // misfit is explained argument by argument, while several candidates get one message for the
    // whole set.
    const SvxCase aCases[] = {
        {{u"(i)v", u"(f)v"}, u"i", true, "P (i)v(arg ()i)", {}},
        {{u"(f)v", u"(d)v"},
         u"i",
         false,
         "P (f)v(arg ()i)",
         {"20002 3 Cannot decide which version of function \"P\" matches these arguments."}},
        {{u"(d)v", u"(f)v"},
         u"c",
         false,
         "P (d)v(arg ()c)",
         {"20002 3 Cannot decide which version of function \"P\" matches these arguments."}},
        {{u"(i)v"},
         u"s",
         false,
         "P (i)v(arg ()s)",
         {"20001 3 Cannot convert arguments for function \"P\".",
          "20001 3 Cannot convert argument 1 from type \"string\" to type \"int\"."}},
        {{u"(i)v", u"(f)v"},
         u"s",
         false,
         "P (i)v(arg ()s)",
         {"20001 3 None of the possible versions of function \"P\" match arguments \"string\"."}},
        {{u"(i)v"},
         u"d",
         true,
         "P (i)v(arg ()d)",
         {"10001 3 Type conversion may result in loss of data in function \"P\".",
          "10001 3 Conversion of argument 1 from type \"double\" to type \"int\" may result in loss of "
          "data."}},
    };
    for (const SvxCase& c : aCases)
    {
        m_errors.Reset();
        // The set gets position 3 and the candidates below are made without one, so the later
        // check of Position() shows that the candidate left in the tree takes over the set's
        // position.
        auto* pSet = new CvxParseOverloadedFuncRef(CvxString(u"P"), 3);
        for (const char16_t* pszCandidate : c.aCandidates)
            pSet->AddCandidate(new CvxParseFunctionNative(Declare(u"P", pszCandidate), -1));
        pSet->LinkLastChild(&m_root);
        Argument(c.pszArgument)->LinkLastChild(pSet);
        // After this call the set is no longer in the tree, so the checks reach the result through
        // m_root and not through pSet.
        CvxParseIDResolved* pChosen = pSet->ResolveOverloads(&m_errors);
        // A candidate stands in the set's place in every case, with the argument below it.
        ASSERT_EQ(m_root.cChildren(), 1);
        EXPECT_EQ(pChosen != nullptr, c.fChosen) << c.pszTree;
        EXPECT_EQ(Dump(m_root.Child()), c.pszTree);
        EXPECT_EQ(m_root.Child()->Position(), 3);
        EXPECT_EQ(Messages(m_errors), c.astrMessages) << c.pszTree;
        // Deleting the node also takes it out of m_root. The next round depends on that, since it
        // expects exactly one child there again.
        delete m_root.Child();
    }
}

// Tests by dynamic_cast, so a class derived from T passes too. That lets operator|| be checked
// below both as CvxParseOperatorOrOrII and as CvxParseFunctionNativeLinearInt. All instances share
// one signature, so the table can hold them as plain function pointers.
template <class T>
bool Is(const CvxParseNode* pNode)
{
    return dynamic_cast<const T*>(pNode) != nullptr;
}

// Versions are compared by index, so inserting, removing or reordering a declaration of a listed
// name fails the test even when each node class is still right.
TEST_F(MatchTest, TheNativeScopeHoldsTheBuiltInsInTheirOrderWithTheirNodes)
{
    using PvxIs = bool (*)(const CvxParseNode*);
    struct SvxCase
    {
        const char16_t* pszName;
        std::vector<std::pair<const char*, PvxIs>> aVersions;
    };
    // A name with just one version, such as "available", is still expected as an overload set and
    // not as the bare function.
    const SvxCase aCases[] = {
        {u"@drop",
         {{"()v", &Is<CvxParseFunctionDrop>},
          {"(C)v", &Is<CvxParseFunctionDrop>},
          {"(I)v", &Is<CvxParseFunctionDrop>},
          {"(F)v", &Is<CvxParseFunctionDrop>},
          {"(D)v", &Is<CvxParseFunctionDrop>},
          {"(&*)v", &Is<CvxParseFunctionDrop>},
          {"([*)v", &Is<CvxParseFunctionDrop>},
          {"(*)v", &Is<CvxParseFunctionDrop>}}},
        {u"operator.",
         {{"(O*,*)", &Is<CvxParseMemberO>},
          {"(J,*)", &Is<CvxParseMemberJ>},
          {"(X,*)", &Is<CvxParseMemberX>},
          {"(G,*)", &Is<CvxParseMemberG>},
          {"(M,*)", &Is<CvxParseMemberM>},
          {"(T,~*)", &Is<CvxParseMemberTN>},
          {"(@@,~*)", &Is<CvxParseMemberRN>},
          {"(e,Y)T", &Is<CvxParseMemberEY>},
          {"(e,y)T", &Is<CvxParseMemberEy>},
          {"(e,y,I)T", &Is<CvxParseMemberEyI>},
          {"(T,Y)T", &Is<CvxParseMemberTY>},
          {"(k,~*)", &Is<CvxParseMemberKN>},
          {"(%@,~*)", &Is<CvxParseMemberQN>},
          {"(@%*,K)k", &Is<CvxParseMemberRQK>}}},
        {u"operator[]",
         {{"(@[*,i)@", &Is<CvxParseIndexR>},
          {"(%[*,i)%", &Is<CvxParseIndexQ>},
          {"(!#,I)", &Is<CvxParseOperatorCastRR>}}},
        {u"available", {{"(*)i", &Is<CvxParseOperatorExists>}}},
        {u"operator int", {{"(f)i", &Is<CvxParseOperatorCastFI>}, {"(d)i", &Is<CvxParseOperatorCastDI>}}},
        {u"reinterpret_cast<?>", {{"(?)?", &Is<CvxParseOperatorCastSilent>}}},
        {u"reinterpret_cast<I>",
         {{"(f)i", &Is<CvxParseOperatorCastFI>},
          {"(c)i", &Is<CvxParseOperatorCastCI>},
          {"(d)i", &Is<CvxParseOperatorCastDI>}}},
        {u"reinterpret_cast<C>",
         {{"(i)c", &Is<CvxParseFunctionNativeLinearChar>},
          {"(f)c", &Is<CvxParseOperatorCastFC>},
          {"(d)c", &Is<CvxParseOperatorCastDC>}}},
        {u"reinterpret_cast<R>", {{"(&&*)", &Is<CvxParseOperatorCastRR>}}},
        {u"operator&&", {{"(i,i)i", &Is<CvxParseOperatorAndAndII>}}},
        {u"operator&", {{"(i,i)i", &Is<CvxParseOperatorAndII>}}},
        {u"operator||", {{"(i,i)i", &Is<CvxParseOperatorOrOrII>}}},
        {u"operator-",
         {{"(i)i", &Is<CvxParseOperatorNegI>},
          {"(f)f", &Is<CvxParseOperatorNegF>},
          {"(d)d", &Is<CvxParseOperatorNegD>},
          {"(i,i)i", &Is<CvxParseOperatorSubII>},
          {"(f,f)f", &Is<CvxParseOperatorSubFF>},
          {"(d,d)d", &Is<CvxParseOperatorSubDD>}}},
        {u"operator!",
         {{"(i)i", &Is<CvxParseOperatorNotI>},
          {"(f)i", &Is<CvxParseOperatorNotF>},
          {"(d)i", &Is<CvxParseOperatorNotD>}}},
        {u"operator_div",
         {{"(i,i)i", &Is<CvxParseOperatorDivII>},
          {"(f,f)f", &Is<CvxParseFunctionNativeLinearFloat>},
          {"(d,d)d", &Is<CvxParseOperatorDivDD>}}},
        {u"operator^", {{"(i,i)i", &Is<CvxParseOperatorXorII>}}},
        {u"operator>=",
         {{"(i,i)i", &Is<CvxParseOperatorGreatEqII>},
          {"(f,f)i", &Is<CvxParseOperatorGreatEqFF>},
          {"(d,d)i", &Is<CvxParseFunctionNativeLinearInt>}}},
    };
    for (const SvxCase& c : aCases)
    {
        // Find hands out an object that the caller must delete, hence the unique_ptr. pSet only
        // borrows it and is valid for this round of the loop.
        std::unique_ptr<CvxParseIDResolved> pFound(CvxScopePtr().Find(CvxString(c.pszName)));
        const auto* pSet = dynamic_cast<const CvxParseOverloadedFuncRef*>(pFound.get());
        ASSERT_NE(pSet, nullptr) << CvxString(c.pszName).UTF8();
        // The counts must agree before the loop, because it indexes aVersions by the set's own
        // number of overloads.
        ASSERT_EQ(pSet->NumOverloads(), static_cast<int32_t>(c.aVersions.size()))
            << CvxString(c.pszName).UTF8();
        for (int32_t i = 0; i < pSet->NumOverloads(); ++i)
        {
            EXPECT_EQ(pSet->pOverload(i)->Type().strText().UTF8(), c.aVersions[i].first)
                << CvxString(c.pszName).UTF8();
            EXPECT_TRUE(c.aVersions[i].second(pSet->pOverload(i))) << c.aVersions[i].first;
        }
    }
    // The short-circuit operators fold like the other int operators.
    std::unique_ptr<CvxParseIDResolved> pOr(CvxScopePtr().Find(CvxString(u"operator||")));
    // The static_cast relies on the table above, which has already found operator|| to be an
    // overload set.
    EXPECT_TRUE(Is<CvxParseFunctionNativeLinearInt>(
        static_cast<CvxParseOverloadedFuncRef*>(pOr.get())->pOverload(0)));
    // The handlers' operators hold the executor's opcodes; the conversions have none.
    std::unique_ptr<CvxParseIDResolved> pElement(CvxScopePtr().Find(CvxString(u"operator[]")));
    const auto* pSet = static_cast<const CvxParseOverloadedFuncRef*>(pElement.get());
    // By the table, index 2 is "(!#,I)" and index 0 is "(@[*,i)@". The first must carry an opcode,
    // the second has -1 and so none.
    EXPECT_GE(static_cast<const CvxParseFunctionNative*>(pSet->pOverload(2))->OpCode(), 0);
    EXPECT_EQ(static_cast<const CvxParseFunctionNative*>(pSet->pOverload(0))->OpCode(), -1);
    // The constants are literals; a clone of a member node is of its class with its signature.
    std::unique_ptr<CvxParseIDResolved> pTrue(CvxScopePtr().Find(CvxString(u"true")));
    ASSERT_TRUE(Is<CvxParseLiteralInt>(pTrue.get()));
    EXPECT_EQ(static_cast<const CvxParseLiteralInt*>(pTrue.get())->Value(), 1);
    std::unique_ptr<CvxParseIDResolved> pMembers(CvxScopePtr().Find(CvxString(u"operator.")));
    // Index 13 is the last of the 14 versions of operator., "(@%*,K)k". The clone is an object of
    // its own and needs its own owner beside the set.
    std::unique_ptr<CvxParseIDResolved> pClone(
        static_cast<const CvxParseOverloadedFuncRef*>(pMembers.get())->pOverload(13)->Clone());
    EXPECT_TRUE(Is<CvxParseMemberRQK>(pClone.get()));
    EXPECT_EQ(pClone->Type().strText().UTF8(), "(@%*,K)k");
}

} // namespace
} // namespace Quillomere::Test
