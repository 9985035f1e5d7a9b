// The parse tree the parser's actions build for statements: each construct's node with its parts as children
// in source order, blocks as statement lists, joined string literals, and what error recovery leaves.
#include "textsource.h"

#include "Hxl/Compiler/statements.h"

#include <gtest/gtest.h>

#include <string>

namespace Quillomere
{
namespace
{

// "Class(child, child)" with names and literals written as themselves.
std::string Dump(const CvxParseNode* pNode)
{
    std::string str;
    if (const auto* pName = dynamic_cast<const CvxParseIDUnresolved*>(pNode))
        return pName->Name().UTF8();
    if (const auto* pString = dynamic_cast<const CvxParseLiteralString*>(pNode))
        return "\"" + pString->Value().UTF8() + "\"";
    if (const auto* pInt = dynamic_cast<const CvxParseLiteralInt*>(pNode))
        return std::to_string(pInt->Value());
    const std::pair<bool, const char*> aClasses[] = {
        {dynamic_cast<const CvxParseConstructIf*>(pNode) != nullptr, "If"},
        {dynamic_cast<const CvxParseConstructSwitch*>(pNode) != nullptr, "Switch"},
        {dynamic_cast<const CvxParseConstructWhile*>(pNode) != nullptr, "While"},
        {dynamic_cast<const CvxParseConstructDo*>(pNode) != nullptr, "Do"},
        {dynamic_cast<const CvxParseConstructBreak*>(pNode) != nullptr, "Break"},
        {dynamic_cast<const CvxParseConstructContinue*>(pNode) != nullptr, "Continue"},
        {dynamic_cast<const CvxParseConstructReturn*>(pNode) != nullptr, "Return"},
        {dynamic_cast<const CvxParseConstructCase*>(pNode) != nullptr, "Case"},
        {dynamic_cast<const CvxParseConstructDefault*>(pNode) != nullptr, "Default"},
        {dynamic_cast<const CvxParseConstructConditional*>(pNode) != nullptr, "Conditional"},
    };
    str = "Node";
    for (const auto& [fIs, pszClass] : aClasses)
        if (fIs)
        {
            str = pszClass;
            break;
        }
    if (pNode->cChildren() == 0)
        return str;
    str += "(";
    for (int32_t i = 0; i < pNode->cChildren(); ++i)
        str += (i > 0 ? ", " : "") + Dump(pNode->Child(i));
    return str + ")";
}

// The program's statement list.
std::string Statements(const std::u16string& text)
{
    Test::SvxParse parse(text);
    EXPECT_EQ(parse.parser.Parse(), 0);
    const CvxParseNode* pProgram = parse.parser.pProgram();
    return pProgram != nullptr && pProgram->Child() != nullptr ? Dump(pProgram->Child()) : "";
}

TEST(ParseTree, StatementsBecomeTheirConstructsWithThePartsInOrder)
{
    struct SvxCase
    {
        const char16_t* pszSource;
        const char* pszTree;
    };
    const SvxCase aCases[] = {
        {u"a;", "Node(a)"},
        {u"if (a) b; else c;", "Node(If(a, b, c))"},
        {u"if (a) if (b) c; else d;", "Node(If(a, If(b, c, d)))"},
        {u"while (a) { b; c; }", "Node(While(a, Node(b, c)))"},
        {u"do a; while (b);", "Node(Do(b, a))"},
        {u"switch (k) { case 1: a; default: ; }",
         "Node(Switch(k, Node(Node(Case(1), a), Node(Default, Node))))"},
        {u"return; return a; break; continue;", "Node(Return, Return(a), Break, Continue)"},
        {u"a ? b : c;", "Node(Conditional(a, b, c))"},
        {u"(a); +b;", "Node(a, b)"},
        {u"\"ab\" \"c\" \"d\";", "Node(\"abcd\")"},
        {u"{ } ignore(a, b);", "Node(Node, Node)"},
    };
    for (const SvxCase& c : aCases)
        EXPECT_EQ(Statements(c.pszSource), c.pszTree) << CvxString(c.pszSource).UTF8();
}

TEST(ParseTree, ErrorRecoveryLeavesPlaceholdersAndLinesFollowTheSource)
{
    EXPECT_EQ(Statements(u"{ else }"), "Node(Node)");
    EXPECT_EQ(Statements(u"while (]) a;"), "Node(While(0, a))");

    Quillomere::Test::SvxParse parse(u"{\n a;\n}");
    ASSERT_EQ(parse.parser.Parse(), 0);
    const CvxParseNode* pBlock = parse.parser.pProgram()->Child()->Child();
    EXPECT_EQ(pBlock->Position(), 3);
    EXPECT_EQ(pBlock->Child()->Position(), 2);
}

} // namespace
} // namespace Quillomere
