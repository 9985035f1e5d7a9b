// The parse tree of expressions: operators as calls of the functions they name with the operands as children,
// unknown names reported at each use, member access looked up in the scope of the object's type, scope
// qualifiers, and the messages of these actions.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "Hxl/Compiler/tests/messages.h"
#include "Hxl/Compiler/tests/textsource.h"

#include "Hxl/Compiler/builtinnodes.h"
#include "Hxl/Compiler/nativescope.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// "name(child, child)": calls by the name of their function, references and names by their name, int
// literals by their value, other nodes as "Node".
std::string Dump(const CvxParseNode* pNode)
{
    std::string str = "Node";
    if (const auto* pInt = dynamic_cast<const CvxParseLiteralInt*>(pNode))
        str = std::to_string(pInt->Value());
    else if (const auto* pName = dynamic_cast<const CvxParseID*>(pNode);
             pName != nullptr && pName->Name().Length())
        str = pName->Name().UTF8();
    if (pNode->cChildren() == 0)
        return str;
    str += "(";
    for (int32_t i = 0; i < pNode->cChildren(); ++i)
        str += (i > 0 ? ", " : "") + Dump(pNode->Child(i));
    return str + ")";
}

CvxRegistryHXLScope* NativeScope()
{
    return CvxModuleHXLCompiler::pInstance()->pNativeScope();
}

// A function of the native scope that the test declares, with a native node as its usage.
using CvxEntryPtr = std::unique_ptr<CvxRegistryEntry>;
CvxEntryPtr DeclareNative(const char16_t* pszName, const char16_t* pszSignature)
{
    auto* pDeclaration =
        new CvxParseDeclaration(CvxString(pszName), CvxTypeSig(CvxString(pszSignature)), 0, 0);
    pDeclaration->SetUsage(new CvxParseFunctionNative(pDeclaration, -1));
    return CvxEntryPtr(NativeScope()->AddDeclaration(pDeclaration));
}

class ExpressionTest : public CompilerTest
{
protected:
    // The program's statements, after the declarations that the source begins with; of an expression
    // statement its expression.
    std::vector<std::string> Statements(const std::u16string& text)
    {
        m_pParse = std::make_unique<SvxParse>(text);
        EXPECT_EQ(m_pParse->parser.Parse(), 0) << CvxString(text.c_str()).UTF8();
        std::vector<std::string> a;
        const CvxParseNode* pProgram = m_pParse->parser.pProgram();
        if (pProgram == nullptr || pProgram->Child() == nullptr)
            return a;
        // The statements end with the program's construction code.
        for (int32_t i = 0; i + 1 < pProgram->Child()->cChildren(); ++i)
        {
            const CvxParseNode* pStatement = pProgram->Child()->Child(i);
            // A declaration leaves its definition, or at the program's level the call that constructs it.
            const auto* pCall = dynamic_cast<const CvxParseID*>(pStatement);
            if (dynamic_cast<const CvxParseDefinition*>(pStatement) != nullptr ||
                (pCall != nullptr && pCall->Name() == CvxString(u"@construct")))
                continue;
            // An expression statement drops its value: the expression is what is compared.
            if (pCall != nullptr && pCall->Name() == CvxString(u"@drop") && pCall->cChildren() == 1)
                pStatement = pCall->Child();
            a.push_back(Dump(pStatement));
        }
        return a;
    }
    std::vector<std::string> Messages() { return Quillomere::Test::Messages(m_pParse->errors); }
    // The expression of the program's statement of the index: a dropped value's expression, or the statement.
    CvxParseNode* Expression(int32_t iStatement) const
    {
        CvxParseNode* pStatement = m_pParse->parser.pProgram()->Child()->Child(iStatement);
        const auto* pCall = dynamic_cast<const CvxParseID*>(pStatement);
        if (pCall != nullptr && pCall->Name() == CvxString(u"@drop") && pCall->cChildren() == 1)
            return pCall->Child();
        return pStatement;
    }

    std::unique_ptr<SvxParse> m_pParse;
};

TEST_F(ExpressionTest, OperatorsCallTheFunctionsTheyNameWithTheOperandsInOrder)
{
    // The assignments are the run-time library's: the test stands in for it.
    std::vector<CvxEntryPtr> aAssignments;
    for (const char16_t* pszName :
         {u"operator=", u"operator*=", u"operator_div=", u"operator%=", u"operator+=", u"operator-=",
          u"operator<<=", u"operator>>=", u"operator&=", u"operator|=", u"operator^=", u"++operator",
          u"operator++", u"--operator", u"operator--"})
        aAssignments.push_back(DeclareNative(pszName, u"(&i,i)i"));
    struct SvxCase
    {
        const char16_t* pszSource;
        const char* pszTree;
    };
    const SvxCase aCases[] = {
        {u"a - b;", "operator-(a, b)"},
        {u"-a;", "operator-(a)"},
        {u"+a;", "a"},
        {u"-a * b;", "operator*(operator-(a), b)"},
        {u"-a[b];", "operator-(operator[](a, b))"},
        {u"!a == b;", "operator==(operator!(a), b)"},
        {u"a / b % c;", "operator%(operator_div(a, b), c)"},
        {u"a << b >> c;", "operator>>(operator<<(a, b), c)"},
        {u"a < b > c <= a >= b;", "operator>=(operator<=(operator>(operator<(a, b), c), a), b)"},
        {u"a != b & c ^ a | b;", "operator|(operator^(operator&(operator!=(a, b), c), a), b)"},
        {u"a || b && c;", "operator||(a, operator&&(b, c))"},
        {u"a - b - c;", "operator-(operator-(a, b), c)"},
        {u"a = b = c + 1;", "operator=(a, operator=(b, operator+(c, 1)))"},
        {u"a *= a /= a %= a += a -= b;",
         "operator*=(a, operator_div=(a, operator%=(a, operator+=(a, operator-=(a, b)))))"},
        {u"a <<= a >>= a &= a |= a ^= b;",
         "operator<<=(a, operator>>=(a, operator&=(a, operator|=(a, operator^=(a, b)))))"},
    };
    for (const SvxCase& c : aCases)
    {
        const std::u16string strSource = std::u16string(u"int a; int b; int c; ") + c.pszSource;
        const std::vector<std::string> aStatements = Statements(strSource);
        ASSERT_FALSE(aStatements.empty()) << CvxString(c.pszSource).UTF8();
        EXPECT_EQ(aStatements.front(), c.pszTree) << CvxString(c.pszSource).UTF8();
        EXPECT_EQ(Messages(), std::vector<std::string>{}) << CvxString(c.pszSource).UTF8();
    }
    EXPECT_EQ(Statements(u"int a; ~a; a++; ++a; a--; --a;"),
              (std::vector<std::string>{"operator~(a)", "operator++(a)", "++operator(a)", "operator--(a)",
                                        "--operator(a)"}));
}

TEST_F(ExpressionTest, AnAssignmentOfASumIsACallOverTheVariableAndTheSum)
{
    CvxEntryPtr pAssign = DeclareNative(u"operator=", u"(&i,i)i");
    Statements(u"int x; x = x + 1;");
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    // The statements: the construction of x, the assignment's dropped value, the construction code.
    const CvxParseNode* pList = m_pParse->parser.pProgram()->Child();
    ASSERT_EQ(pList->cChildren(), 3);
    const auto* pConstruct = dynamic_cast<const CvxParseID*>(pList->Child(0));
    ASSERT_NE(pConstruct, nullptr);
    EXPECT_EQ(pConstruct->Name().UTF8(), "@construct");
    const auto* pDrop = dynamic_cast<const CvxParseID*>(pList->Child(1));
    ASSERT_NE(pDrop, nullptr);
    EXPECT_EQ(pDrop->Name().UTF8(), "@drop");
    // The variable's definition stands in the program's body scope; its declaration records the construction.
    const CvxParseVariableDefinition* pDefinition = nullptr;
    const CvxParseNode* pBody = m_pParse->parser.pProgram()->Child(1);
    for (int32_t i = 0; pBody != nullptr && i < pBody->cChildren(); ++i)
        if (const auto* p = dynamic_cast<const CvxParseVariableDefinition*>(pBody->Child(i)))
            pDefinition = p;
    ASSERT_NE(pDefinition, nullptr);
    EXPECT_EQ(pDefinition->pDeclaration()->pConstructor(), pConstruct);

    // The assignment's call holds its candidate apart from its operands: the reference and the sum.
    const auto* pAssignment = dynamic_cast<const CvxParseOverloadedFuncRef*>(Expression(1));
    ASSERT_NE(pAssignment, nullptr);
    EXPECT_EQ(pAssignment->NumOverloads(), 1);
    ASSERT_EQ(pAssignment->cChildren(), 2);
    const auto* pTarget = dynamic_cast<const CvxParseVariableRef*>(pAssignment->Child(0));
    ASSERT_NE(pTarget, nullptr);
    EXPECT_EQ(pTarget->pDeclaration(), pDefinition->pDeclaration());
    EXPECT_TRUE(pDefinition->pDeclaration()->IsReferenced());
    const auto* pSum = dynamic_cast<const CvxParseOverloadedFuncRef*>(pAssignment->Child(1));
    ASSERT_NE(pSum, nullptr);
    EXPECT_EQ(Dump(pSum), "operator+(x, 1)");
    // The native scope's three additions, in its order.
    ASSERT_EQ(pSum->NumOverloads(), 3);
    EXPECT_EQ(pSum->pOverload(0)->Type().strText().UTF8(), "(i,i)i");
    EXPECT_EQ(pSum->pOverload(2)->Type().strText().UTF8(), "(d,d)d");
}

TEST_F(ExpressionTest, AMissingOperatorIsReportedAndItsOperandsDropped)
{
    // Without the run-time library there is no assignment.
    EXPECT_EQ(Statements(u"int a;\na = a + 1;\n-a;"), (std::vector<std::string>{"Node", "operator-(a)"}));
    EXPECT_EQ(Messages(), std::vector<std::string>{"30004 2 Cannot find the function \"operator=\"."});
    EXPECT_EQ(Statements(u"int a;\na = (b = 2) = 3;"), std::vector<std::string>{"Node"});
    EXPECT_EQ(Messages(), (std::vector<std::string>{"20007 2 Unrecognised name \"b\"",
                                                    "30004 2 Cannot find the function \"operator=\".",
                                                    "30004 2 Cannot find the function \"operator=\".",
                                                    "30004 2 Cannot find the function \"operator=\"."}));
}

TEST_F(ExpressionTest, AnUnknownNameIsReportedAtEachUseAndCheckedAsAnInt)
{
    EXPECT_EQ(Statements(u"z;\nz + 1;\n-z;"),
              (std::vector<std::string>{"z", "operator+(z, 1)", "operator-(z)"}));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"20007 1 Unrecognised name \"z\"", "20007 2 Unrecognised name \"z\"",
                                        "20007 3 Unrecognised name \"z\""}));
    auto* pName = dynamic_cast<CvxParseIDUnresolved*>(Expression(0));
    ASSERT_NE(pName, nullptr);
    EXPECT_EQ(pName->Type().strText().UTF8(), "i");
}

// A struct that the run-time library would publish, removed after the test.
class MemberTest : public ExpressionTest
{
protected:
    void SetUp() override
    {
        ExpressionTest::SetUp();
        ASSERT_EQ(PublishStruct(u"vector", u"{&f,&f,&f}", {{u"x", u"f"}, {u"y", u"f"}, {u"z", u"f"}}), 1);
    }
    void TearDown() override
    {
        CvxExecutorState::Remove(nullptr, CvxString(u"vector"), CvxString(u"{&f,&f,&f}"), nullptr);
    }
};

TEST_F(MemberTest, AMemberIsLookedUpInTheStructOfTheObjectsType)
{
    EXPECT_EQ(Statements(u"vector v; v.y;"), std::vector<std::string>{"operator.(v, y)"});
    EXPECT_EQ(Messages(), std::vector<std::string>{});
    const auto* pAccess = dynamic_cast<const CvxParseOverloadedFuncRef*>(Expression(1));
    ASSERT_NE(pAccess, nullptr);
    const auto* pMember = dynamic_cast<const CvxParseVariableRef*>(pAccess->Child(1));
    ASSERT_NE(pMember, nullptr);
    EXPECT_EQ(pAccess->pDeclaration(), pMember->pDeclaration());
    EXPECT_EQ(pMember->pDeclaration()->Sig().strText().UTF8(), "&f");
    // The member scope serves that one name: the next is looked up in the default scopes again.
    EXPECT_EQ(Statements(u"vector v; int y; v.y + y;"),
              std::vector<std::string>{"operator+(operator.(v, y), y)"});
    const CvxParseNode* pSum = Expression(2);
    EXPECT_NE(dynamic_cast<const CvxParseVariableRef*>(pSum->Child(1))->pDeclaration(),
              dynamic_cast<const CvxParseVariableRef*>(pSum->Child(0)->Child(1))->pDeclaration());
}

TEST_F(MemberTest, AMemberOfATypeWithoutMembersIsNotAMemberOfTheDefaultScopes)
{
    EXPECT_EQ(Statements(u"int v;\nv.y;"), std::vector<std::string>{"operator.(v, y)"});
    EXPECT_EQ(Messages(), std::vector<std::string>{"20007 2 \"y\" is not a member of \"the global scope\"."});
}

TEST_F(ExpressionTest, AnObjectBeforeAFunctionIsItsFirstArgument)
{
    CvxEntryPtr pFunction = DeclareNative(u"Probe", u"(i,i)i");
    EXPECT_EQ(Statements(u"int a; int b; a.Probe(b);"), std::vector<std::string>{"Probe(a, b)"});
    EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(ExpressionTest, ActionMessagesNameTheirLine)
{
    struct SvxCase
    {
        const char16_t* pszSource;
        std::vector<std::string> astrMessages;
    };
    const SvxCase aCases[] = {
        {u"\nz;", {"20007 2 Unrecognised name \"z\""}},
        {u"int f(int a);\nf.q;",
         {"20016 2 Scope name \"f\" is incomplete. There is no body for this function.",
          "20007 2 \"q\" is not a member of \"the global scope\"."}},
        {u"int f(int a); int f(float a);\nf.q;",
         {"20015 2 Scope name \"f\" is ambiguous. There may be more than one function with the same name.",
          "20007 2 \"q\" is not a member of \"the global scope\"."}},
        {u"int a;\n\na = 1;", {"30004 3 Cannot find the function \"operator=\"."}},
    };
    for (const SvxCase& c : aCases)
    {
        Statements(c.pszSource);
        EXPECT_EQ(Messages(), c.astrMessages) << CvxString(c.pszSource).UTF8();
    }
}

// The expression of the program's first statement that a declaration did not make: a statement that drops
// its value stands for its expression.
const CvxParseNode* FirstExpression(const CvxParseNode* pProgram)
{
    if (pProgram == nullptr || pProgram->Child() == nullptr)
        return nullptr;
    for (CvxChildIterator<CvxParseNode> it(pProgram->Child()); it.This() != nullptr; it.Next())
    {
        const CvxParseNode* pStatement = it.This();
        const auto* pCall = dynamic_cast<const CvxParseID*>(pStatement);
        if (dynamic_cast<const CvxParseDefinition*>(pStatement) != nullptr ||
            (pCall != nullptr && pCall->Name() == CvxString(u"@construct")))
            continue;
        if (pCall != nullptr && pCall->Name() == CvxString(u"@drop") && pStatement->cChildren() == 1)
            return pStatement->Child();
        return pStatement;
    }
    return nullptr;
}

// A parse of a source whose variables, as (name, signature), were declared before it.
struct SvxDeclaredParse : SvxParse
{
    SvxDeclaredParse(const std::u16string& text,
                     std::initializer_list<std::pair<const char16_t*, const char16_t*>> variables)
        : SvxParse(text)
    {
        for (const auto& [pszName, pszSignature] : variables)
        {
            auto* pDeclaration =
                new CvxParseDeclaration(CvxString(pszName), CvxTypeSig(CvxString(pszSignature)), 0, 0);
            pDeclaration->SetUsage(new CvxParseVariableRef(pDeclaration, 0));
            parser.pPendingScope()->AddDeclaration(pDeclaration);
        }
    }
    // The first expression as a tree, after the parse.
    std::string Expression()
    {
        EXPECT_EQ(parser.Parse(), 0);
        const CvxParseNode* pExpression = FirstExpression(parser.pProgram());
        return pExpression != nullptr ? Dump(pExpression) : "";
    }
};

TEST_F(ExpressionTest, ADotBeforeANameLooksItUpAmongTheAttributeTypes)
{
    SvxDeclaredParse types(u".HXLSource;", {});
    EXPECT_EQ(types.Expression(), "HXLSource");
    EXPECT_NE(dynamic_cast<const CvxParseAttrTypeRef*>(FirstExpression(types.parser.pProgram())), nullptr);
    EXPECT_EQ(Quillomere::Test::Messages(types.errors), std::vector<std::string>{});
    // Without the dot the name is no attribute type.
    SvxDeclaredParse plain(u"HXLSource;", {});
    EXPECT_EQ(plain.Expression(), "HXLSource");
    EXPECT_EQ(Quillomere::Test::Messages(plain.errors),
              std::vector<std::string>{"20007 1 Unrecognised name \"HXLSource\""});
}

TEST_F(MemberTest, AnObjectOfAStructTypeFindsItsMembersInThatStruct)
{
    ASSERT_EQ(PublishStruct(u"Pair", u"{&i,&i}", {{u"first", u"i"}, {u"second", u"i"}}), 1);
    {
        SvxDeclaredParse known(u"p.second;", {{u"p", u"&oPair{&i,&i}"}});
        EXPECT_EQ(known.Expression(), "operator.(p, second)");
        EXPECT_EQ(Quillomere::Test::Messages(known.errors), std::vector<std::string>{});
        // A struct type that no scope knows has no members to look in.
        SvxDeclaredParse unknown(u"\nq.second;", {{u"q", u"&oOther{&i}"}});
        EXPECT_EQ(unknown.Expression(), "operator.(q, second)");
        EXPECT_EQ(Quillomere::Test::Messages(unknown.errors),
                  (std::vector<std::string>{"20015 2 \"Other\" is not a struct.",
                                            "20007 2 \"second\" is not a member of \"the global scope\"."}));
    }
    CvxExecutorState::Remove(nullptr, CvxString(u"Pair"), CvxString(u"{&i,&i}"), nullptr);
}

// A function with a body: its definition holds the scope of the body, in which a qualified name is found.
TEST_F(ExpressionTest, ANameInAFunctionsScopeMustBePublic)
{
    struct SvxCase
    {
        const char16_t* pszSource;
        const char* pszTree;
        std::vector<std::string> astrMessages;
    };
    const SvxCase aCases[] = {
        {u"f.hidden;", "hidden", {"20017 1 Variable \"hidden\" is not declared public."}},
        {u"f.shown;", "shown", {}},
        {u"\nf.inner(1);", "inner(1)", {"20017 2 Function \"inner\" is not declared public."}},
    };
    for (const SvxCase& c : aCases)
    {
        SvxDeclaredParse parse(c.pszSource, {});
        auto* pFunction = new CvxParseDeclaration(CvxString(u"f"), CvxTypeSig(CvxString(u"()v")), 0, 0);
        pFunction->SetUsage(new CvxParseFunctionLocal(pFunction, 0));
        parse.parser.pPendingScope()->AddDeclaration(pFunction);
        // The pending scope holds the definition and deletes it before the declarations.
        auto* pDefinition = new CvxParseDefinition(pFunction, 0);
        pDefinition->LinkLastChild(parse.parser.pPendingScope());
        auto* pBody = new CvxParseScopeDefinition(nullptr, 0);
        pBody->OwnDeclarations();
        pBody->LinkLastChild(pDefinition);
        const std::pair<const char16_t*, const char16_t*> aNames[] = {
            {u"hidden", u"&i"}, {u"shown", u"&i"}, {u"inner", u"(i)v"}};
        for (const auto& [pszName, pszSignature] : aNames)
        {
            auto* pDeclaration =
                new CvxParseDeclaration(CvxString(pszName), CvxTypeSig(CvxString(pszSignature)), 0, 0);
            if (pDeclaration->Sig().IsFunction())
                pDeclaration->SetUsage(new CvxParseFunctionLocal(pDeclaration, 0));
            else
                pDeclaration->SetUsage(new CvxParseVariableRef(pDeclaration, 0));
            if (CvxString(pszName) == CvxString(u"shown"))
                pDeclaration->MakePublic();
            pBody->AddDeclaration(pDeclaration);
        }
        EXPECT_EQ(parse.Expression(), c.pszTree);
        EXPECT_EQ(Quillomere::Test::Messages(parse.errors), c.astrMessages) << c.pszTree;
        EXPECT_TRUE(pFunction->IsReferenced());
    }
}

} // namespace
} // namespace Quillomere::Test
