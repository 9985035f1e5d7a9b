// The parse tree the parser's actions build for statements: each construct's node with its parts as children
// in source order, blocks as statement lists, joined string literals, and what error recovery leaves.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "Hxl/Compiler/tests/messages.h"
#include "Hxl/Compiler/tests/textsource.h"

#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"
#include "Hxl/Compiler/statements.h"
#include "Hxl/Compiler/treetext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

// "Class(child, child)" with names and literals written as themselves, and a call as "name(arguments)".
std::string Dump(const CvxParseNode* pNode)
{
    std::string str;
    // An unresolved name ends here as its bare text, so children it may have are not printed.
    if (const auto* pName = dynamic_cast<const CvxParseIDUnresolved*>(pNode))
        return pName->Name().UTF8();
    // Only an overload set is written as a call. A call node of another class goes on to the table
    // below and prints as "Node".
    if (const auto* pCall = dynamic_cast<const CvxParseOverloadedFuncRef*>(pNode))
    {
        str = pCall->Name().UTF8() + "(";
        // The first printed argument need not be child 0, since candidates are skipped, so a flag
        // and not the index decides where a comma goes.
        bool fFirst = true;
        for (int32_t i = 0; i < pNode->cChildren(); ++i)
            if (!IsOverloadCandidate(*pNode, *pNode->Child(i)))
            {
                str += (fFirst ? "" : ", ") + Dump(pNode->Child(i));
                fFirst = false;
            }
        return str + ")";
    }
    // The text goes between quotes as it stands, with no escapes, so a quote inside the literal
    // would read like its end.
    if (const auto* pString = dynamic_cast<const CvxParseLiteralString*>(pNode))
        return "\"" + pString->Value().UTF8() + "\"";
    // Only int literals print their value; a literal of a class that is not tested here ends up as
    // "Node".
    if (const auto* pInt = dynamic_cast<const CvxParseLiteralInt*>(pNode))
        return std::to_string(pInt->Value());
    // Each cast is made up front and the first row that holds gives the name, so if one class
    // derived from another, its row would have to come first. Classes without a row, statement
    // lists among them, stay "Node".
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
        {dynamic_cast<const CvxParseConstructScopeBlock*>(pNode) != nullptr, "Block"},
    };
    str = "Node";
    for (const auto& [fIs, pszClass] : aClasses)
        if (fIs)
        {
            str = pszClass;
            break;
        }
    // A node without children gets no parentheses, which is why an empty statement reads "Node"
    // and an empty block "Block(Node)".
    if (pNode->cChildren() == 0)
        return str;
    str += "(";
    for (int32_t i = 0; i < pNode->cChildren(); ++i)
        str += (i > 0 ? ", " : "") + Dump(pNode->Child(i));
    return str + ")";
}

// The program's statement list, without the construction code that the program puts after it.
std::string Statements(const std::u16string& text)
{
    Quillomere::Test::SvxParse parse(text);
    // The parser is expected to return 0 for malformed sources too, since the recovery test comes
    // through here. The check does not stop the function, because ASSERT macros need a void one.
    EXPECT_EQ(parse.parser.Parse(), 0);
    const CvxParseNode* pProgram = parse.parser.pProgram();
    // The empty text matches no expected tree, so a missing program shows up as a failed
    // comparison and not as a null access.
    if (pProgram == nullptr || pProgram->Child() == nullptr)
        return "";
    const CvxParseNode* pList = pProgram->Child();
    std::string str = "Node(";
    // The last child is the construction code and is left out: for "a;" the list has two children
    // and one is printed. Comparing i + 1 also lets an empty list pass without a step.
    for (int32_t i = 0; i + 1 < pList->cChildren(); ++i)
        str += (i > 0 ? ", " : "") + Dump(pList->Child(i));
    return str + ")";
}

// Expression statements arrive wrapped in a call of "@drop", which discards their value, so that
// name is part of nearly every expected tree.
TEST(ParseTree, StatementsBecomeTheirConstructsWithThePartsInOrder)
{
    struct SvxCase
    {
        const char16_t* pszSource;
        const char* pszTree;
    };
    // The rows hold the cases that are easy to break. An else belongs to the nearest if, a do loop
    // has its condition as first child although the source writes it last, and a case is a pair of
    // its label and its statement. Parentheses and the unary plus leave no node, and adjacent
    // string literals become one.
    const SvxCase aCases[] = {
        {u"a;", "Node(@drop(a))"},
        {u"if (a) b; else c;", "Node(If(a, @drop(b), @drop(c)))"},
        {u"if (a) if (b) c; else d;", "Node(If(a, If(b, @drop(c), @drop(d))))"},
        {u"while (a) { b; c; }", "Node(While(a, Block(Node(@drop(b), @drop(c)))))"},
        {u"do a; while (b);", "Node(Do(b, @drop(a)))"},
        {u"switch (k) { case 1: a; default: ; }",
         "Node(Switch(k, Block(Node(Node(Case(1), @drop(a)), Node(Default, Node)))))"},
        {u"return; return a; break; continue;", "Node(Return, Return(a), Break, Continue)"},
        {u"a ? b : c;", "Node(@drop(Conditional(a, b, c)))"},
        {u"(a); +b;", "Node(@drop(a), @drop(b))"},
        {u"\"ab\" \"c\" \"d\";", "Node(@drop(\"abcd\"))"},
        {u"{ } ignore(a, b);", "Node(Block(Node), Node)"},
    };
    // The source is added to the failure text, as the two trees alone do not tell which row
    // failed.
    for (const SvxCase& c : aCases)
        EXPECT_EQ(Statements(c.pszSource), c.pszTree) << CvxString(c.pszSource).UTF8();
}

TEST(ParseTree, ErrorRecoveryLeavesPlaceholdersAndLinesFollowTheSource)
{
    // The stray else vanishes and the block keeps an empty statement list.
    EXPECT_EQ(Statements(u"{ else }"), "Node(Block(Node))");
    // A condition that cannot be parsed is replaced by the int literal 0, so the loop still has
    // both children and its body is kept.
    EXPECT_EQ(Statements(u"while (]) a;"), "Node(While(0, @drop(a)))");

    Quillomere::Test::SvxParse parse(u"{\n a;\n}");
    // The lines below follow pointers into the tree, so the test has to stop here if parsing
    // fails.
    ASSERT_EQ(parse.parser.Parse(), 0);
    const CvxParseNode* pBlock = parse.parser.pProgram()->Child()->Child();
    EXPECT_EQ(pBlock->Position(), 3);
    EXPECT_EQ(pBlock->Child()->Position(), 3);
    EXPECT_EQ(pBlock->Child()->Child()->Position(), 2);
}

// A call's children are its arguments; an overload set holds its candidates apart.
int32_t cArguments(const CvxParseNode* pCall)
{
    return pCall->cChildren();
}

// The first node of class T below the node, depth first: the program's definitions lie in its scopes.
template <class T>
const T* FirstBelow(const CvxParseNode* pNode)
{
    // The node itself counts, so the search can return its starting point, and a match hides
    // others that lie below or after it.
    if (const auto* pFound = dynamic_cast<const T*>(pNode))
        return pFound;
    for (int32_t i = 0; i < pNode->cChildren(); ++i)
        if (const T* pFound = FirstBelow<T>(pNode->Child(i)))
            return pFound;
    return nullptr;
}

// Gives nullptr both for a missing program and for one without variables, so callers have to
// check. Function arguments have definitions of the same class, so in a source with a function the
// first one found may be an argument.
const CvxParseVariableDefinition* FirstDefinition(const Quillomere::Test::SvxParse& parse)
{
    const CvxParseNode* pProgram = parse.parser.pProgram();
    return pProgram != nullptr ? FirstBelow<CvxParseVariableDefinition>(pProgram) : nullptr;
}

// The call's first argument: its first child that is not a candidate.
const CvxParseNode* FirstArgument(const CvxParseNode* pCall)
{
    for (int32_t i = 0; i < pCall->cChildren(); ++i)
        if (!IsOverloadCandidate(*pCall, *pCall->Child(i)))
            return pCall->Child(i);
    // Callers hand this straight to dynamic_cast, which turns nullptr into nullptr, so a call
    // without arguments is caught by their check of the cast.
    return nullptr;
}

TEST(ParseTree, AVariableDeclarationDefinesItsNameAndIsConstructed)
{
    Quillomere::Test::SvxParse parse(u"int x;\nx;");
    ASSERT_EQ(parse.parser.Parse(), 0);
    // A return value of 0 does not mean that the source was accepted without complaint, so the
    // messages are checked separately.
    EXPECT_TRUE(Quillomere::Test::Messages(parse.errors).empty());
    const CvxParseVariableDefinition* pDefinition = FirstDefinition(parse);
    ASSERT_NE(pDefinition, nullptr);
    CvxParseDeclaration* pDeclaration = pDefinition->pDeclaration();
    ASSERT_NE(pDeclaration, nullptr);
    EXPECT_EQ(pDeclaration->strName().UTF8(), "x");
    // A variable's signature is its type letter with "&" in front; a type name, as tested further
    // down, has no such mark.
    EXPECT_EQ(pDeclaration->Sig().strText().UTF8(), "&i");
    // The definition and its declaration have to point at each other.
    EXPECT_EQ(pDeclaration->pDefinition(), pDefinition);
    EXPECT_EQ(pDefinition->Position(), 1);

    // The construction, a call of "@construct" without arguments, stands in the statements where the
    // declaration stood; the definition went to the program's scope.
    EXPECT_EQ(pDefinition->cChildren(), 0);
    const CvxParseNode* pList = parse.parser.pProgram()->Child();
    const auto* pCall = dynamic_cast<const CvxParseID*>(pList->Child(0));
    ASSERT_NE(pCall, nullptr);
    EXPECT_EQ(pCall->Name().UTF8(), "@construct");
    EXPECT_EQ(cArguments(pCall), 0);
    // The declaration has to hold this very node and not an equal one, so pointers are compared.
    EXPECT_EQ(pDeclaration->pConstructor(), pCall);

    // The later use is a reference to the same declaration, at its own line, whose value is dropped.
    const auto* pUse = dynamic_cast<const CvxParseVariableRef*>(FirstArgument(pList->Child(1)));
    ASSERT_NE(pUse, nullptr);
    EXPECT_EQ(pUse->pDeclaration(), pDeclaration);
    EXPECT_EQ(pUse->Position(), 2);
}

// Each row gives the signature, the two storage flags and the number of arguments that the
// construction receives.
TEST(ParseTree, DeclarationsTakeTheirSpecifiersTypesAndInitialisers)
{
    struct SvxCase
    {
        const char16_t* pszSource;
        const char* pszSig;
        bool fPublic;
        bool fStatic;
        int32_t cArguments;
    };
    // A const type shows as the capital of its letter, so const double gives "&D", also when the
    // const comes from a typedef. The array marks stand before the element type: "[...]" is "!",
    // "[]" is "[", and "[][...]" gives "&[!i". A public variable is static as well, although the
    // source does not say so. The argument count is one for an initialiser plus one for a static,
    // so "static const vector f = pi;" has 2 and "static char d;" has 1.
    const SvxCase aCases[] = {
        {u"int a;", "&i", false, false, 0},
        {u"float b = 1;", "&f", false, false, 1},
        {u"const double c = 2;", "&D", false, false, 1},
        {u"static char d;", "&c", false, true, 1},
        {u"public string e;", "&s", true, true, 1},
        {u"static const vector f = pi;", "&J", false, true, 2},
        {u"world w; ", "&w", false, false, 0},
        {u"entity n;", "&e", false, false, 0},
        {u"attribute t;", "&t", false, false, 0},
        {u"vector2d x;", "&x", false, false, 0},
        {u"matrix m;", "&m", false, false, 0},
        {u"color k;", "&g", false, false, 0},
        {u"int o[...];", "&!i", false, false, 0},
        {u"int (p)[];", "&[i", false, false, 0},
        {u"int ((q))[][...];", "&[!i", false, false, 0},
        {u"typedef int T[...]; T r;", "&!i", false, false, 0},
        {u"typedef const float C; static C s = 1;", "&F", false, true, 2},
    };
    // A static's construction is moved into the static constructor, which gives it the variable as its
    // first argument.
    for (const SvxCase& c : aCases)
    {
        Quillomere::Test::SvxParse parse(c.pszSource);
        ASSERT_EQ(parse.parser.Parse(), 0);
        const std::string strSource = CvxString(c.pszSource).UTF8();
        EXPECT_TRUE(Quillomere::Test::Messages(parse.errors).empty()) << strSource;
        // In the typedef rows this has to find the variable and not the type name; the "&" in the
        // expected signature shows which one it was.
        const CvxParseVariableDefinition* pDefinition = FirstDefinition(parse);
        ASSERT_NE(pDefinition, nullptr) << strSource;
        const CvxParseDeclaration* pDeclaration = pDefinition->pDeclaration();
        EXPECT_EQ(pDeclaration->Sig().strText().UTF8(), c.pszSig) << strSource;
        EXPECT_EQ(pDeclaration->IsPublic(), c.fPublic) << strSource;
        EXPECT_EQ(pDeclaration->IsStatic(), c.fStatic) << strSource;
        ASSERT_NE(pDeclaration->pConstructor(), nullptr) << strSource;
        EXPECT_EQ(cArguments(pDeclaration->pConstructor()), c.cArguments) << strSource;
    }
}

TEST(ParseTree, ADeclarationOfAKnownNameDeclaresItAgain)
{
    // The inner x is a new variable, and the use after it refers to the newest; the program's scope reports
    // the second x.
    Quillomere::Test::SvxParse parse(u"int x; float x; x;");
    ASSERT_EQ(parse.parser.Parse(), 0);
    const CvxParseNode* pList = parse.parser.pProgram()->Child();
    // Two constructions, the use of x, and the construction code that ends the list.
    ASSERT_EQ(pList->cChildren(), 4);
    const auto* pUse = dynamic_cast<const CvxParseVariableRef*>(FirstArgument(pList->Child(2)));
    ASSERT_NE(pUse, nullptr);
    // The use leads to its declaration and from there to the definition, which shows which of the
    // two variables the name was bound to.
    const auto* pSecond =
        dynamic_cast<const CvxParseVariableDefinition*>(pUse->pDeclaration()->pDefinition());
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->pDeclaration()->Sig().strText().UTF8(), "&f");
    EXPECT_EQ(pList->Child(1), pSecond->pDeclaration()->pConstructor());
    // The whole list is compared, so a second message about the same clash would fail here.
    EXPECT_EQ(Quillomere::Test::Messages(parse.errors),
              std::vector<std::string>{
                  "20010 1 Variable \"x\" has the same name as an existing variable or function."});
}

TEST(ParseTree, ATypeNameCarriesItsTypeAndStorage)
{
    Quillomere::Test::SvxParse parse(u"typedef public string N[...];");
    ASSERT_EQ(parse.parser.Parse(), 0);
    const auto* pDefinition = FirstBelow<CvxParseTypeDefinition>(parse.parser.pProgram());
    ASSERT_NE(pDefinition, nullptr);
    const CvxParseDeclaration* pDeclaration = pDefinition->pDeclaration();
    EXPECT_EQ(pDeclaration->strName().UTF8(), "N");
    // The array mark and the element type are there without the "&" of a variable.
    EXPECT_EQ(pDeclaration->Sig().strText().UTF8(), "!s");
    EXPECT_TRUE(pDeclaration->IsPublic());
    // Unlike a public variable, a public type name is not static.
    EXPECT_FALSE(pDeclaration->IsStatic());
    // There is no object to construct, so no constructor is recorded.
    EXPECT_EQ(pDeclaration->pConstructor(), nullptr);
    EXPECT_NE(dynamic_cast<const CvxParseTypeRef*>(pDeclaration->pUsage()), nullptr);
}

// The program function that a call names: the call itself, or the first candidate of its overload set.
const CvxParseFunctionLocal* CalledFunction(const CvxParseNode* pCall)
{
    // Only candidate 0 is looked at. If that one is not a function of the program the result is
    // nullptr, even if a later candidate is.
    if (const auto* pSet = dynamic_cast<const CvxParseOverloadedFuncRef*>(pCall))
        return dynamic_cast<const CvxParseFunctionLocal*>(pSet->pOverload(0));
    return dynamic_cast<const CvxParseFunctionLocal*>(pCall);
}

// The argument definitions below the node, depth first, as (name, offset).
void CollectArguments(const CvxParseNode* pNode, std::vector<std::pair<std::string, int32_t>>* pArguments)
{
    // Ordinary variables have the same class of definition, so IsArg has to sort them out.
    if (const auto* pDefinition = dynamic_cast<const CvxParseVariableDefinition*>(pNode);
        pDefinition != nullptr && pDefinition->pDeclaration()->IsArg())
        pArguments->emplace_back(pDefinition->pDeclaration()->strName().UTF8(), pDefinition->Offset());
    // Pairs are appended in tree order to what the vector already holds, so the caller starts with
    // an empty one.
    for (int32_t i = 0; i < pNode->cChildren(); ++i)
        CollectArguments(pNode->Child(i), pArguments);
}

TEST(ParseTree, AFunctionDeclarationLaysItsArgumentsOutBelowTheFrame)
{
    Quillomere::Test::SvxParse parse(u"int f(int a, double b) { } f(1, 2);");
    ASSERT_EQ(parse.parser.Parse(), 0);
    EXPECT_EQ(Quillomere::Test::Messages(parse.errors), std::vector<std::string>{});
    const CvxParseNode* pList = parse.parser.pProgram()->Child();
    // The call is child 1, between what the function's declaration leaves in the list and the
    // trailing construction code.
    ASSERT_EQ(pList->cChildren(), 3);
    // The call's value is dropped, so the call is the first argument of that outer node.
    const CvxParseFunctionLocal* pUse = CalledFunction(FirstArgument(pList->Child(1)));
    ASSERT_NE(pUse, nullptr);
    const CvxParseDeclaration* pFunction = pUse->pDeclaration();
    EXPECT_EQ(pFunction->Sig().strText().UTF8(), "(i,d)i");
    // Only the upper 16 bits are compared; the lower ones are left open, so another function in
    // the program does not break the test.
    EXPECT_EQ(static_cast<uint32_t>(pFunction->ID()) & 0xFFFF0000u, 0xF9C00000u);

    // 4 bytes of int rounded up to 8, then 8 of double: 16, and 20 more below the frame.
    std::vector<std::pair<std::string, int32_t>> aArguments;
    CollectArguments(parse.parser.pProgram(), &aArguments);
    // The block starts at -(16 + 20) = -36, where a lies. Its slot of 8 bytes puts b at -28, and b
    // ends at -20.
    EXPECT_EQ(aArguments, (std::vector<std::pair<std::string, int32_t>>{{"a", -36}, {"b", -28}}));
}

TEST(ParseTree, APrototypeAndItsRepetitionAreOneDeclarationWithTheLaterLine)
{
    Quillomere::Test::SvxParse parse(u"void g(int a);\nvoid g(int b);");
    ASSERT_EQ(parse.parser.Parse(), 0);
    int32_t c = 0;
    // The scope is searched by name, and each g found has to carry the line of the repetition.
    for (auto it = parse.parser.pPendingScope()->pDeclarations(); it.This() != nullptr; it.Next())
        if (it.This()->strName().UTF8() == "g")
        {
            ++c;
            EXPECT_EQ(it.This()->Position(), 2);
        }
    // Without this count the test would also pass with no g in the scope, as the check inside the
    // loop would never run.
    EXPECT_EQ(c, 1);
}

// A message is written as its number, its line and its text. The newlines at the start of some
// sources move the declaration down, so a line that was fixed at 1 would be noticed.
TEST(ParseTree, DeclarationMessagesNameTheirLine)
{
    struct SvxCase
    {
        const char16_t* pszSource;
        const char* pszMessage;
    };
    const SvxCase aCases[] = {
        {u"\nconst int c;", "20033 2 Constant declarations require initialisation."},
        {u"\n\nvoid v;", "20003 3 Declaration of variable uses a type with unknown size."},
        {u"int ((f))();", "30004 1 This declaration should not be a function."},
        {u"static int s();", "20018 1 Function return values may not be declared static."},
        {u"\nint h(int a, public int b);", "20014 2 Arguments may not be specified as static or public."},
    };
    for (const SvxCase& c : aCases)
    {
        Quillomere::Test::SvxParse parse(c.pszSource);
        // A rejected declaration does not make the parse itself fail.
        ASSERT_EQ(parse.parser.Parse(), 0);
        // Exactly one message is expected, so a follow-on error from the same declaration fails
        // the row.
        EXPECT_EQ(Quillomere::Test::Messages(parse.errors), std::vector<std::string>{c.pszMessage})
            << CvxString(c.pszSource).UTF8();
    }
}

} // namespace
} // namespace Quillomere
