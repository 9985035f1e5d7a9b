// Declarations from source to program: the program's layout of statements, scopes and construction code,
// frames of functions and blocks, struct and static construction functions, and the messages of scopes.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "Hxl/Compiler/tests/messages.h"
#include "Hxl/Compiler/tests/textsource.h"

#include "Hxl/Compiler/nativescope.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"
#include "Hxl/Compiler/statements.h"
#include "Hxl/Compiler/treetext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// The natives, with the run-time library's signatures, that the synthesised functions and the construction
// and destruction of variables call, declared for the span of a test.
class CvxSynthesisNatives : public CvxDeclaredNatives
{
public:
    // Several entries share a name and are told apart by signature alone, so each overload a test
    // relies on needs its own entry: with "@construct" for (&[I,i)v an array of ints and its
    // element count find a version, while (&S)v serves a single string. A test creates this object
    // before its programs, so the natives outlast the parse and any type check that looks them up.
    CvxSynthesisNatives()
        : CvxDeclaredNatives({
              {u"@construct_struct_object", u"(&#,I)v"},
              {u"@construct_array_object", u"(&#,I)v"},
              {u"@destroy_object", u"(&#)v"},
              {u"length", u"([*)i"},
              {u"operator=", u"(&i,i)i"},
              {u"--operator", u"(&i)i"},
              {u"reinterpret_cast<I>", u"(&I)i"},
              {u"reinterpret_cast<A>", u"(&[*)["},
              {u"reinterpret_cast<L>", u"(&[*)!"},
              {u"reinterpret_cast<O>", u"(&O*)O*"},
              {u"@construct", u"(&S)v"},
              {u"@construct", u"(&[S,i)v"},
              {u"@construct", u"(&[I,i)v"},
              {u"@destroy", u"(&#)v"},
              {u"@destroy", u"(&[#)v"},
          })
    {
    }
};

// A parse of the text with the program's parts at hand.
struct SvxProgram : SvxParse
{
    // A failed parse is only recorded, since EXPECT_EQ does not stop the constructor, and the
    // accessors below would then start from whatever pProgram() returns. A source that is meant to
    // leave no program has to use SvxParse directly, as the last part of
    // AStructThatErrorRecoveryDropsOutlivesItsConstructionCode does.
    explicit SvxProgram(const std::u16string& text) : SvxParse(text) { EXPECT_EQ(parser.Parse(), 0); }
    // The program node has two children in a fixed order, the statements first and the body scope
    // second. All accessors here depend on that order and on the construction code being the last
    // child of the statements.
    CvxParseNode* pStatements() const { return parser.pProgram()->Child(0); }
    CvxParseScopeDefinition* pBody() const
    {
        // The cast gives null if the second child is no scope definition; callers use the result
        // without a check.
        return dynamic_cast<CvxParseScopeDefinition*>(parser.pProgram()->Child(1));
    }
    // The construction code that follows the statements.
    CvxParseNode* pConstructionCode() const { return pStatements()->Child(pStatements()->cChildren() - 1); }
    // The synthesised function of that name and signature in the construction code, or null.
    CvxParseFunctionDefinition* Synthesised(const char* pszName, const std::string& strSignature) const
    {
        // Name and signature must both match exactly, because one program can hold several
        // functions called "@destroy": for a struct, for an array of it, and "()v" for the
        // statics. Only direct children of the construction code are looked at.
        for (int32_t i = 0; i < pConstructionCode()->cChildren(); ++i)
            if (auto* pFunction = dynamic_cast<CvxParseFunctionDefinition*>(pConstructionCode()->Child(i));
                pFunction != nullptr && pFunction->pDeclaration()->strName().UTF8() == pszName &&
                pFunction->pDeclaration()->Sig().strText().UTF8() == strSignature)
                return pFunction;
        // Callers assert on the result before they use it, so a function that was not synthesised
        // ends the test instead of crashing it.
        return nullptr;
    }
    // "name signature" of every synthesised function, in the order of the construction code.
    std::vector<std::string> SynthesisedFunctions() const
    {
        std::vector<std::string> a;
        for (int32_t i = 0; i < pConstructionCode()->cChildren(); ++i)
            if (const auto* pFunction =
                    dynamic_cast<const CvxParseFunctionDefinition*>(pConstructionCode()->Child(i)))
                a.push_back(pFunction->pDeclaration()->strName().UTF8() + " " +
                            pFunction->pDeclaration()->Sig().strText().UTF8());
        return a;
    }
    // The qualification is needed: inside this class a plain Messages finds this member, which
    // takes no argument, and not the function of the namespace.
    std::vector<std::string> Messages() { return Test::Messages(errors); }
};

std::string Text(CvxParseNode* pNode)
{
    return ParseTreeText(pNode).UTF8();
}

class DeclarationTest : public CompilerTest
{
};

// Looks only at the direct children of the scope and returns null when none of them is a struct.
// Struct definitions hang below the scope that declares them, not below the statements, so callers
// pass the body scope.
const CvxParseStructDefinition* FirstStruct(const CvxParseNode* pScope)
{
    for (int32_t i = 0; i < pScope->cChildren(); ++i)
        if (const auto* pStruct = dynamic_cast<const CvxParseStructDefinition*>(pScope->Child(i)))
            return pStruct;
    return nullptr;
}

TEST_F(DeclarationTest, TheProgramIsItsStatementsAndItsBodyScope)
{
    SvxProgram program(u"int x;\nx;\n");
    EXPECT_EQ(Text(program.parser.pProgram()), R"(CvxParseProgram line 1
  CvxParseNode line 1
    CvxParseOverloadedFuncRef "@construct" line 1
    CvxParseOverloadedFuncRef "@drop" line 2
      CvxParseVariableRef "x" &i line 2
    CvxParseNode line 0
  CvxParseScopeDefinition line 3
    CvxParseScopeDefinition "" Z line 0
      CvxParseConstantInt "" I line 3
    CvxParseVariableDefinition "x" &i line 1
)");
    // The body scope lists the program's scope and the variable; the static data begins with its size.
    EXPECT_EQ(DeclarationsText(*program.pBody()).UTF8(),
              "\"\" Z line 0 referenced\n\"x\" &i line 0 referenced\n");
    // These are static members of CvxParseNode, shared by all parses, so a test reads them while
    // its own program is the one at hand.
    EXPECT_EQ(CvxParseNode::m_pProgramScope, program.pBody()->Child());
    EXPECT_EQ(CvxParseNode::m_pProgBelongs, program.parser.pProgram());
    const auto* pSize = dynamic_cast<const CvxParseConstantInt*>(CvxParseNode::m_pProgramScope->Child());
    ASSERT_NE(pSize, nullptr);
    // x is not declared static and so adds nothing to the static data; its size stays 0. Three
    // static strings make it 12 in StaticsAreConstructedInOrderAndDestroyedInReverse.
    EXPECT_EQ(pSize->Value(), 0);
    // Look-up after the parse goes through the construction scope.
    EXPECT_EQ(CvxScopePtr::pLocalScope(), program.parser.pConstructionScope());
}

TEST_F(DeclarationTest, ALoopOfForIsItsFirstPartAndAWhileLoop)
{
    struct SvxCase
    {
        const char16_t* pszSource;
        const char* pszTree;
    };
    // The while node holds the condition, then the body, then the step, so the step runs after the
    // body although it is written before it. A missing first part leaves an empty node in its
    // place, a missing condition becomes the literal 1, and a missing step leaves no child at all.
    // The line breaks in two of the sources show which part each position comes from.
    const SvxCase aCases[] = {
        {u"for (a; b; c) s;", R"(CvxParseNode line 1
  CvxParseOverloadedFuncRef "@drop" line 1
    CvxParseIDUnresolved "a" i line 1
  CvxParseConstructWhile (i)v line 1
    CvxParseIDUnresolved "b" i line 1
    CvxParseOverloadedFuncRef "@drop" line 1
      CvxParseIDUnresolved "s" i line 1
    CvxParseOverloadedFuncRef "@drop" line 1
      CvxParseIDUnresolved "c" i line 1
)"},
        {u"for (;\n;\n)\n s;", R"(CvxParseNode line 1
  CvxParseNode line 1
  CvxParseConstructWhile (i)v line 1
    CvxParseLiteralInt 1 I line 0
    CvxParseOverloadedFuncRef "@drop" line 4
      CvxParseIDUnresolved "s" i line 4
)"},
        {u"for (; b;) s;", R"(CvxParseNode line 1
  CvxParseNode line 1
  CvxParseConstructWhile (i)v line 1
    CvxParseIDUnresolved "b" i line 1
    CvxParseOverloadedFuncRef "@drop" line 1
      CvxParseIDUnresolved "s" i line 1
)"},
        {u"for (;;\nc) s;", R"(CvxParseNode line 1
  CvxParseNode line 1
  CvxParseConstructWhile (i)v line 1
    CvxParseLiteralInt 1 I line 0
    CvxParseOverloadedFuncRef "@drop" line 2
      CvxParseIDUnresolved "s" i line 2
    CvxParseOverloadedFuncRef "@drop" line 2
      CvxParseIDUnresolved "c" i line 2
)"},
    };
    for (const SvxCase& c : aCases)
    {
        // The names are not declared, so they stay CvxParseIDUnresolved. Only the shape of the
        // tree matters here, which is why the messages are not compared.
        SvxProgram program(c.pszSource);
        EXPECT_EQ(Text(program.pStatements()->Child()), c.pszTree) << CvxString(c.pszSource).UTF8();
    }
}

// The offsets of the variables below the node, depth first, by name.
void CollectOffsets(const CvxParseNode* pNode, std::vector<std::pair<std::string, int32_t>>* pOffsets)
{
    // The node itself is taken before its children, so the result follows the order of the tree.
    // Callers pass a function's scope, not the function: the definitions of variables hang below
    // the scope.
    if (const auto* pVariable = dynamic_cast<const CvxParseVariableDefinition*>(pNode))
        pOffsets->emplace_back(pVariable->pDeclaration()->strName().UTF8(), pVariable->Offset());
    for (int32_t i = 0; i < pNode->cChildren(); ++i)
        CollectOffsets(pNode->Child(i), pOffsets);
}

TEST_F(DeclarationTest, AFunctionsFrameHoldsItsBlocksInTurn)
{
    // Two sibling blocks show that their storage is not shared: e gets offset 8, after c at 0 and
    // d at 4, although c and d are out of scope by then.
    SvxProgram program(u"void f(int a, double b)\n{\n { int c; float d; }\n { int e; }\n int g;\n}");
    EXPECT_EQ(program.Messages(), std::vector<std::string>{});
    const auto* pFunction = dynamic_cast<const CvxParseFunctionDefinition*>(program.pStatements()->Child());
    ASSERT_NE(pFunction, nullptr);
    // Declaration order, depth first: the blocks' scopes stand where they were declared, before g; the
    // arguments lie below the frame.
    std::vector<std::pair<std::string, int32_t>> aOffsets;
    CollectOffsets(pFunction->pScope(), &aOffsets);
    // Pairs sort by name first, so the expected list is alphabetical and does not depend on the
    // order of the walk.
    std::sort(aOffsets.begin(), aOffsets.end());
    EXPECT_EQ(aOffsets, (std::vector<std::pair<std::string, int32_t>>{
                            {"a", -36}, {"b", -28}, {"c", 0}, {"d", 4}, {"e", 8}, {"g", 12}}));
    // The last local, g, starts at 12 and takes 4 bytes, which gives 16. The arguments have
    // negative offsets and add nothing: b, a double of 8 bytes, lies at -28 and ends at -20, where
    // the last argument of the array constructor ends as well (-24 + 4).
    EXPECT_EQ(pFunction->AutoVarSpace(), 16);
    // The scope's name joins the function's name and signature, so overloads of one function have
    // scopes with different names.
    EXPECT_EQ(pFunction->pScope()->pDeclaration()->strName().UTF8(), "f@(i,d)v");
    // The frame as one object type, the blocks nested in place and the arguments left out.
    EXPECT_EQ(pFunction->pScope()->AutoType().strText().UTF8(), "o{o{&i,&f},o{&i},&i}");

    // The function's body is a scope block; its scope went to the body scope with the program's others.
    const auto* pBlock = dynamic_cast<const CvxParseConstructScopeBlock*>(pFunction->Child());
    ASSERT_NE(pBlock, nullptr);
    EXPECT_EQ(pBlock->pDeclaration(), pFunction->pScope()->pDeclaration());
    EXPECT_EQ(pFunction->pScope()->Parent(), program.pBody());
    // The body is the function's only child. A walk from the function therefore never meets its
    // scope, which has to be reached through pScope().
    EXPECT_EQ(pFunction->cChildren(), 1);
}

TEST_F(DeclarationTest, APrototypeAndItsDefinitionAreOneDeclarationWithTheDefinitionsLine)
{
    // The argument has another name in the definition, which must not matter: only the types make
    // up the signature that joins the two.
    SvxProgram program(u"int g(int a);\n\nint g(int b) { }");
    int32_t c = 0;
    for (auto it = program.pBody()->pDeclarations(); it.This() != nullptr; it.Next())
        if (it.This()->strName().UTF8() == "g")
        {
            // Counting the entries, and not stopping at the first, is what shows that the
            // definition added no second declaration.
            ++c;
            EXPECT_EQ(it.This()->Position(), 3);
            EXPECT_NE(dynamic_cast<CvxParseFunctionDefinition*>(it.This()->pDefinition()), nullptr);
        }
    EXPECT_EQ(c, 1);
    EXPECT_EQ(program.Messages(), std::vector<std::string>{});
}

TEST_F(DeclarationTest, AStructGetsTheConstructionFunctionsItsMembersNeed)
{
    const CvxSynthesisNatives natives;
    struct SvxCase
    {
        const char16_t* pszSource;
        std::vector<std::string> aFunctions;
    };
    // P has only basic members and needs no release, so it gets just the two constructors. The
    // string in Q adds "@destroy" for one object and for an array, and "@drop" for a value. In
    // both lists the array version comes before the single one, and the constructors of an array
    // take the element count as a second argument.
    const SvxCase aCases[] = {
        {u"struct P { int a; float b; };", {"@construct (&[oP{&i,&f},i)v", "@construct (&oP{&i,&f})v"}},
        {u"struct Q { string s; int n; };",
         {"@destroy (&[oQ{&s,&i})v", "@drop (oQ{&s,&i})v", "@destroy (&oQ{&s,&i})v",
          "@construct (&[oQ{&s,&i},i)v", "@construct (&oQ{&s,&i})v"}},
    };
    for (const SvxCase& c : aCases)
    {
        SvxProgram program(c.pszSource);
        EXPECT_EQ(program.SynthesisedFunctions(), c.aFunctions) << CvxString(c.pszSource).UTF8();
        EXPECT_EQ(program.Messages(), std::vector<std::string>{}) << CvxString(c.pszSource).UTF8();
        // Written only when used: none of them is public.
        for (int32_t i = 0; i < program.pConstructionCode()->cChildren(); ++i)
        {
            // Every child of the construction code must be such a function, so these sources must
            // not declare statics: the static constructor and destructor stand in the same node
            // but are public.
            auto* pFunction =
                dynamic_cast<CvxParseFunctionDefinitionNoEmit*>(program.pConstructionCode()->Child(i));
            ASSERT_NE(pFunction, nullptr);
            EXPECT_FALSE(pFunction->pDeclaration()->IsPublic());
        }
    }
}

TEST_F(DeclarationTest, AStructsFunctionsConstructAndReleaseItsObjectMembers)
{
    const CvxSynthesisNatives natives;
    SvxProgram program(u"struct Q { string s; int n; };");
    const std::string strType = "oQ{&s,&i}";

    CvxParseFunctionDefinition* pConstructor = program.Synthesised("@construct", "(&" + strType + ")v");
    ASSERT_NE(pConstructor, nullptr);
    // The object as a whole is constructed first and its members after it. The 8 is the size of
    // the struct, 4 bytes for the string's handle and 4 for the int. Only s gets a call of its
    // own; n, a basic value, gets none.
    EXPECT_EQ(Text(pConstructor->Child()), R"(CvxParseNode line 0
  CvxParseOverloadedFuncRef "@construct_struct_object" line 0
    CvxParseOverloadedFuncRef "reinterpret_cast<R>" line 0
      CvxParseVariableRef "Arg" &&oQ{&s,&i} line 0
    CvxParseLiteralInt 8 I line 0
  CvxParseOverloadedFuncRef "@construct" line 0
    CvxParseOverloadedFuncRef "operator." line 0
      CvxParseOverloadedFuncRef "reinterpret_cast<R>" line 0
        CvxParseVariableRef "Arg" &&oQ{&s,&i} line 0
      CvxParseVariableRef "s" &s line 1
  CvxParseConstructReturn line 0
)");

    CvxParseFunctionDefinition* pDestructor = program.Synthesised("@destroy", "(&" + strType + ")v");
    ASSERT_NE(pDestructor, nullptr);
    // This is the constructor's order turned round: the member s is destroyed while the object
    // around it still exists, and the object itself goes last.
    EXPECT_EQ(Text(pDestructor->Child()), R"(CvxParseNode line 0
  CvxParseOverloadedFuncRef "@destroy" line 0
    CvxParseOverloadedFuncRef "operator." line 0
      CvxParseOverloadedFuncRef "reinterpret_cast<R>" line 0
        CvxParseVariableRef "Arg" &&oQ{&s,&i} line 0
      CvxParseVariableRef "s" &s line 1
  CvxParseOverloadedFuncRef "@destroy_object" line 0
    CvxParseVariableRef "Arg" &&oQ{&s,&i} line 0
  CvxParseConstructReturn line 0
)");

    // A dropped struct value is released through the struct's destructor.
    CvxParseFunctionDefinition* pDrop = program.Synthesised("@drop", "(" + strType + ")v");
    ASSERT_NE(pDrop, nullptr);
    EXPECT_EQ(Text(pDrop->Child()), R"(CvxParseNode line 0
  CvxParseFunctionLocal "@destroy" (&oQ{&s,&i})v line 0
    CvxParseVariableRef "Arg" &oQ{&s,&i} line 0
  CvxParseConstructReturn line 0
)");
    // Comparing the declarations by address shows that the call is bound to this very destructor.
    // The text above would look the same for another declaration with the same name and signature.
    EXPECT_EQ(dynamic_cast<CvxParseFunctionLocal*>(pDrop->Child()->Child())->pDeclaration(),
              pDestructor->pDeclaration());

    // The arrays' elements go from the last to the first; the array destructor counts in a local.
    CvxParseFunctionDefinition* pArrayDestructor = program.Synthesised("@destroy", "(&[" + strType + ")v");
    ASSERT_NE(pArrayDestructor, nullptr);
    // The 4 bytes are the local Size. The destructor gets only the array as an argument, while the
    // constructor below receives Size as its second argument and so needs no local space.
    EXPECT_EQ(pArrayDestructor->AutoVarSpace(), 4);
    EXPECT_EQ(DeclarationsText(*pArrayDestructor->pScope()).UTF8(),
              "\"Array\" &&[oQ{&s,&i} line 0 referenced argument\n\"Size\" &i line 0 referenced\n");
    CvxParseFunctionDefinition* pArrayConstructor =
        program.Synthesised("@construct", "(&[" + strType + ",i)v");
    ASSERT_NE(pArrayConstructor, nullptr);
    EXPECT_EQ(pArrayConstructor->AutoVarSpace(), 0);
    // The count is lowered before it is compared, so it serves as the index too. With Size 3 the
    // loop constructs the elements 2, 1 and 0 and stops at -1; with Size 0 the first comparison
    // already fails and no element is touched.
    EXPECT_EQ(Text(pArrayConstructor->Child()->Child(1)), R"(CvxParseConstructWhile (i)v line 0
  CvxParseOverloadedFuncRef "operator>=" line 0
    CvxParseOverloadedFuncRef "--operator" line 0
      CvxParseVariableRef "Size" &i line 0
    CvxParseLiteralInt 0 I line 0
  CvxParseFunctionLocal "@construct" (&oQ{&s,&i})v line 0
    CvxParseOverloadedFuncRef "operator[]" line 0
      CvxParseOverloadedFuncRef "reinterpret_cast<R>" line 0
        CvxParseVariableRef "Array" &&[oQ{&s,&i} line 0
      CvxParseVariableRef "Size" &i line 0
)");
    std::vector<std::pair<std::string, int32_t>> aOffsets;
    CollectOffsets(pArrayConstructor->pScope(), &aOffsets);
    // Compared without sorting, so the order of the arguments is checked together with their
    // offsets.
    EXPECT_EQ(aOffsets, (std::vector<std::pair<std::string, int32_t>>{{"Array", -28}, {"Size", -24}}));
}

// The variables that the calls of the function's body take as their first arguments, in order.
std::vector<std::string> CalledWith(const CvxParseFunctionDefinition* pFunction)
{
    std::vector<std::string> a;
    const CvxParseNode* pBody = pFunction->Child();
    // Looks at the statements of the body and their direct children only. A variable wrapped in a
    // cast or a member access is not found, which suits the static functions, whose calls take the
    // variables themselves.
    for (int32_t i = 0; i < pBody->cChildren(); ++i)
        for (int32_t j = 0; j < pBody->Child(i)->cChildren(); ++j)
            if (const auto* pVariable = dynamic_cast<const CvxParseVariableRef*>(pBody->Child(i)->Child(j)))
                a.push_back(pVariable->Name().UTF8());
    return a;
}

TEST_F(DeclarationTest, StaticsAreConstructedInOrderAndDestroyedInReverse)
{
    // b is local to f but static, so it belongs to the same sequence as the globals and takes its
    // place by source order, between a and c.
    SvxProgram program(u"static string a;\nvoid f() { static string b; }\nstatic string c;");
    const CvxParseFunctionDefinition* pConstructor = program.Synthesised("@construct", "()v");
    const CvxParseFunctionDefinition* pDestructor = program.Synthesised("@destroy", "()v");
    ASSERT_NE(pConstructor, nullptr);
    ASSERT_NE(pDestructor, nullptr);
    EXPECT_EQ(CalledWith(pConstructor), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(CalledWith(pDestructor), (std::vector<std::string>{"c", "b", "a"}));
    // Both are public, and their declarations joined the body scope.
    EXPECT_TRUE(pConstructor->pDeclaration()->IsPublic());
    EXPECT_TRUE(pDestructor->pDeclaration()->IsPublic());
    // The static constructor has no scope of its own but uses the program's, where the statics
    // are.
    EXPECT_EQ(pConstructor->pScope(), CvxParseNode::m_pProgramScope);
    int32_t cFound = 0;
    // The comparison gives 0 or 1, so the sum counts the entries of the list that are one of the
    // two declarations.
    for (auto it = program.pBody()->pDeclarations(); it.This() != nullptr; it.Next())
        cFound += it.This() == pConstructor->pDeclaration() || it.This() == pDestructor->pDeclaration();
    EXPECT_EQ(cFound, 2);
    // The statics' data: the leading int, then three handles.
    const auto* pSize = dynamic_cast<const CvxParseConstantInt*>(CvxParseNode::m_pProgramScope->Child());
    ASSERT_NE(pSize, nullptr);
    // Three string handles of 4 bytes make 12. The leading int that holds the size is not counted
    // in it, nor does it appear in the static type below.
    EXPECT_EQ(pSize->Value(), 12);
    EXPECT_EQ(CvxParseNode::m_pProgramScope->StaticType().strText().UTF8(), "o{&s,&s,&s}");
}

TEST_F(DeclarationTest, OnlyAProgramWithStaticsHasAStaticConstructor)
{
    struct SvxCase
    {
        const char16_t* pszSource;
        std::vector<std::string> aFunctions;
    };
    // Variables that are neither static nor public bring no function, not even a string at the
    // outermost level. Basic values need a constructor only; a string among the statics adds the
    // destructor, which is then listed first.
    const SvxCase aCases[] = {
        {u"int a; string s; void f() { int b; }", {}},
        {u"static int a; public float b;", {"@construct ()v"}},
        {u"static int a; public string b;", {"@destroy ()v", "@construct ()v"}},
    };
    for (const SvxCase& c : aCases)
    {
        SvxProgram program(c.pszSource);
        // Look-up after the parse goes through the construction scope, so a declaration left there
        // could still be found by its name.
        EXPECT_EQ(program.SynthesisedFunctions(), c.aFunctions) << CvxString(c.pszSource).UTF8();
        // Nothing is left behind in the construction scope.
        EXPECT_EQ(DeclarationsText(*program.parser.pConstructionScope()).UTF8(), "")
            << CvxString(c.pszSource).UTF8();
    }
}

TEST_F(DeclarationTest, StorageSpecifiersOfArgumentsAndMembersAreIgnored)
{
    SvxProgram program(u"void h(static int a) { }\nstruct S { public int m; static string t; };");
    EXPECT_EQ(program.Messages(),
              (std::vector<std::string>{
                  "20014 1 Arguments may not be specified as static or public.",
                  "20014 2 Struct and union members may not be specified as static or public.",
                  "20014 2 Struct and union members may not be specified as static or public."}));
    // Nothing was swept into the static data: it holds only its leading int.
    EXPECT_EQ(DeclarationsText(*CvxParseNode::m_pProgramScope).UTF8(), "\"\" I line 2\n");
    const auto* pStruct = FirstStruct(program.pBody());
    ASSERT_NE(pStruct, nullptr);
    // Members read as public whatever was written: t was declared static and still shows the flag.
    // CollectMembers depends on this to recognise a reference to a member.
    EXPECT_EQ(DeclarationsText(*pStruct).UTF8(),
              "\"m\" &i line 0 public referenced\n\"t\" &s line 0 public referenced\n");
}

TEST_F(DeclarationTest, ScopesReportNamesThatClashAndSizesThatAreUnknown)
{
    const CvxSynthesisNatives natives;
    struct SvxCase
    {
        const char16_t* pszSource;
        std::vector<std::string> aMessages;
    };
    const SvxCase aCases[] = {
        {u"void f()\n{\n int a[];\n}",
         {"20003 1 Construction of variable \"a\" uses a type with unknown size.",
          "20003 1 Destruction of variable \"a\" uses a type with unknown size."}},
        {u"\nstatic string a[];", {"20003 0 Declaration of variable \"a\" uses a type with unknown size."}},
        {u"struct S\n{\n string m[];\n};",
         {"20003 0 Declaration of variable \"m\" uses a type with unknown size."}},
        {u"int x;\nfloat x;",
         {"20010 2 Variable \"x\" has the same name as an existing variable or function."}},
        {u"int f() { }\nint f;", {"20009 2 Function \"f\" has the same name as an existing variable."}},
        {u"void f(int a) { }\nvoid f(int b) { }",
         {"20005 2 Function \"f\" is too similar to a previous definition."}},
    };
    for (const SvxCase& c : aCases)
    {
        SvxProgram program(c.pszSource);
        // The type check writes to the list that the parse has already filled, so the expected
        // messages are those of both steps together.
        program.parser.pProgram()->TypeCheck(&program.errors);
        EXPECT_EQ(program.Messages(), c.aMessages) << CvxString(c.pszSource).UTF8();
    }
}

// Three declarations of x make three pairs and therefore three messages. Overloads with different
// argument types do not clash, so in the case with f(int), f(float) and f(int) only the first and
// the last are reported. Names in separate blocks are never compared with each other.
TEST_F(DeclarationTest, EveryEarlierNameOfAClashIsReportedInTheScopesOrder)
{
    struct SvxCase
    {
        const char16_t* pszSource;
        std::vector<std::string> aMessages;
    };
    // The program's scope takes the newest declaration first; each one is checked against those it already
    // took, newest first, and reported at the line of the later of the two (the list keeps the lines in
    // order).
    const SvxCase aCases[] = {
        {u"int x;\nfloat x;\nint x;",
         {"20010 2 Variable \"x\" has the same name as an existing variable or function.",
          "20010 3 Variable \"x\" has the same name as an existing variable or function.",
          "20010 3 Variable \"x\" has the same name as an existing variable or function."}},
        {u"void f(int a) { }\nint f;\nvoid f(int b) { }",
         {"20009 2 Function \"f\" has the same name as an existing variable.",
          "20010 3 Variable \"f\" has the same name as an existing variable or function.",
          "20005 3 Function \"f\" is too similar to a previous definition."}},
        {u"void f(int a) { }\nvoid f(float a) { }\nvoid f(int b) { }",
         {"20005 3 Function \"f\" is too similar to a previous definition."}},
        {u"{ int y; }\n{ int y; }\n{ }\nint y;", {}},
    };
    for (const SvxCase& c : aCases)
    {
        SvxProgram program(c.pszSource);
        EXPECT_EQ(program.Messages(), c.aMessages) << CvxString(c.pszSource).UTF8();
    }
}

// Line and type of each reference to a variable of that name below the node, depth first.
void CollectReferences(const CvxParseNode* pNode, const char* pszName,
                       std::vector<std::pair<int32_t, std::string>>* pReferences)
{
    // The type is read from the declaration the reference is bound to, so it tells which of
    // several variables with the same name was found.
    if (const auto* pVariable = dynamic_cast<const CvxParseVariableRef*>(pNode);
        pVariable != nullptr && pVariable->Name().UTF8() == pszName)
        pReferences->emplace_back(pVariable->Position(), pVariable->pDeclaration()->Sig().strText().UTF8());
    for (int32_t i = 0; i < pNode->cChildren(); ++i)
        CollectReferences(pNode->Child(i), pszName, pReferences);
}

TEST_F(DeclarationTest, AnInnerNameHidesAnOuterOneUntilItsScopeCloses)
{
    struct SvxCase
    {
        const char16_t* pszSource;
        std::vector<std::pair<int32_t, std::string>> aReferences;
    };
    const SvxCase aCases[] = {
        {u"int x;\n{\n string x;\n x;\n}\nx;", {{4, "&s"}, {6, "&i"}}},
        {u"int x;\nvoid g()\n{\n float x;\n x;\n}\nx;", {{5, "&f"}, {7, "&i"}}},
        {u"int x;\nvoid g(float x)\n{\n x;\n}\nx;", {{4, "&f"}, {6, "&i"}}},
        {u"int x;\n{\n float x;\n {\n string x;\n x;\n }\n x;\n}\nx;", {{6, "&s"}, {8, "&f"}, {10, "&i"}}},
    };
    for (const SvxCase& c : aCases)
    {
        SvxProgram program(c.pszSource);
        EXPECT_EQ(program.Messages(), std::vector<std::string>{}) << CvxString(c.pszSource).UTF8();
        std::vector<std::pair<int32_t, std::string>> aReferences;
        // This must run without a type check. Until then a construction call stands without its
        // variable, as in the tree of the first test, and only the uses written in the source are
        // found. After a type check the calls carry their variables, as
        // ABlockConstructsItsVariablesAndListsTheirDestruction shows, and the lines of the
        // declarations would be listed too.
        CollectReferences(program.pStatements(), "x", &aReferences);
        std::sort(aReferences.begin(), aReferences.end());
        EXPECT_EQ(aReferences, c.aReferences) << CvxString(c.pszSource).UTF8();
    }
}

TEST_F(DeclarationTest, DeclaratorsTakeDimensionsArgumentListsAndRecoverFromErrors)
{
    struct SvxCase
    {
        const char16_t* pszSource;
        const char* pszDeclarations;
        std::vector<std::string> aMessages;
    };
    // Dimensions are written in the type from left to right, so a[3][0] gives [3[0i. An index that
    // is not constant is reported on its own line, and the array stays declared with an open
    // dimension. A function where none is allowed leaves no declaration, while a broken bracketed
    // part leaves one named "Error" in its place.
    const SvxCase aCases[] = {
        {u"int a[3][0];", "\"a\" &[3[0i line 0\n", {}},
        {u"int n;\nint a[\nn];",
         "\"n\" &i line 0 referenced\n\"a\" &[i line 0\n",
         {"20011 3 Array indices must be constant."}},
        {u"int a[0];", "\"a\" &[0i line 0\n", {}},
        {u"int ((f))(int a, float b);", "", {"30004 1 This declaration should not be a function."}},
        {u"int (+);",
         "\"Error\" &i line 0\n",
         {"30001 1 Syntax error in bracketed part of declaration expression."}},
    };
    for (const SvxCase& c : aCases)
    {
        SvxProgram program(c.pszSource);
        std::string strDeclarations;
        for (auto it = program.pBody()->pDeclarations(); it.This() != nullptr; it.Next())
            if (it.This()->Sig().strText().UTF8() != "Z")
                strDeclarations += DeclarationText(*it.This()).UTF8() + "\n";
        EXPECT_EQ(strDeclarations, c.pszDeclarations) << CvxString(c.pszSource).UTF8();
        EXPECT_EQ(program.Messages(), c.aMessages) << CvxString(c.pszSource).UTF8();
    }
}

TEST_F(DeclarationTest, ADimensionMustBeAConstantIntOfAtLeastZero)
{
    struct SvxCase
    {
        // A function that makes the node, and not the node itself, because AppendDimension uses
        // the dimension up: each case gets a fresh one at the moment it runs.
        CvxParseNode* (*pfnDimension)();
        const char* pszType;
        std::vector<std::string> aMessages;
    };
    const SvxCase aCases[] = {
        {[]() -> CvxParseNode* { return new CvxParseLiteralInt(7, 4); }, "[7", {}},
        {[]() -> CvxParseNode* { return new CvxParseLiteralInt(0, 4); }, "[0", {}},
        {[]() -> CvxParseNode* { return new CvxParseLiteralInt(-1, 4); },
         "[",
         {"20012 4 Array indices must be positive."}},
        {[]() -> CvxParseNode* { return new CvxParseLiteralDouble(2.0, 4); },
         "[",
         {"20011 4 Array indices must be constant."}},
    };
    for (const SvxCase& c : aCases)
    {
        // The empty source is never parsed. It only provides a parser and its list of errors, so
        // that AppendDimension can be called directly.
        SvxParse parse(u"");
        SvxParserLValue declarator = CvxHXLParser::NewValue(new CvxParseIDUnresolved(CvxString(u"a"), 4), 4);
        SvxParserLValue dimension = CvxHXLParser::NewValue(c.pfnDimension(), 4);
        parse.parser.AppendDimension(&declarator, &dimension);
        EXPECT_EQ(declarator.pNode->Type().strText().UTF8(), c.pszType);
        // The dimension expression is gone.
        EXPECT_EQ(declarator.pNode->cChildren(), 0);
        // The null shows that the parser has taken the node over; the test must not discard the
        // dimension again.
        EXPECT_EQ(dimension.pNode, nullptr);
        // The full qualification is needed in a test's body, where Test alone names the base class
        // from gtest and not the namespace.
        EXPECT_EQ(Quillomere::Test::Messages(parse.errors), c.aMessages) << c.pszType;
        // The declarator never became part of a program's tree, so the test has to discard it
        // itself.
        parse.parser.DiscardValue(&declarator);
    }
}

// The member references below the node, by the name their declaration gives.
void CollectMembers(const CvxParseNode* pNode, std::vector<std::string>* pNames)
{
    // The public flag is what marks a member, as struct members carry it whatever their source
    // says. A reference to a public global would be collected as well, so the sources used with
    // this function have none.
    if (const auto* pVariable = dynamic_cast<const CvxParseVariableRef*>(pNode);
        pVariable != nullptr && pVariable->pDeclaration()->IsPublic())
        pNames->push_back(pVariable->pDeclaration()->strName().UTF8());
    for (int32_t i = 0; i < pNode->cChildren(); ++i)
        CollectMembers(pNode->Child(i), pNames);
}

TEST_F(DeclarationTest, AStructThatErrorRecoveryDropsOutlivesItsConstructionCode)
{
    const CvxSynthesisNatives natives;
    {
        // Dropped as a statement of a block that recovers.
        SvxProgram program(u"{ struct S { string a; } }\nint y;");
        EXPECT_EQ(program.Messages(),
                  std::vector<std::string>{"30001 1 Syntax error in compound statement."});
        std::vector<std::string> aMembers;
        CollectMembers(program.pConstructionCode(), &aMembers);
        // One reference comes from the constructor and one from the destructor of a single object.
        // The array versions and "@drop" call those two and do not name the member themselves.
        EXPECT_EQ(aMembers, (std::vector<std::string>{"a", "a"}));
        // Every node can still be read and checked.
        EXPECT_NE(ParseTreeText(program.parser.pProgram()).UTF8().find("\"@drop\" (oS{&s})v"),
                  std::string::npos);
        // The check visits the references to the dropped struct's declarations once more, so these
        // must still exist here.
        program.parser.pProgram()->TypeCheck(&program.errors);
    }
    // Dropped with the function that holds it, in a source that does not recover: the parser still ends
    // with the struct's declaration after the struct.
    SvxParse parse(u"{ void f() { struct S { string a; }; } else }\nint y;");
    // The result is not compared with 0, unlike in SvxProgram, because this source ends without a
    // program. What counts is that the parser can then be destroyed with the dropped struct still
    // in its care.
    parse.parser.Parse();
    EXPECT_EQ(parse.parser.pProgram(), nullptr);
}

// The names of the function definitions among the node's children, in order.
std::vector<std::string> DefinedFunctions(const CvxParseNode* pNode)
{
    std::vector<std::string> aNames;
    // Only direct children count: a function defined inside a block or another function is not
    // listed, and neither are the synthesised ones, which lie one level deeper in the construction
    // code.
    for (int32_t i = 0; i < pNode->cChildren(); ++i)
        if (const auto* pFunction = dynamic_cast<const CvxParseFunctionDefinition*>(pNode->Child(i)))
            aNames.push_back(pFunction->pDeclaration()->strName().UTF8());
    return aNames;
}

TEST_F(DeclarationTest, AFunctionDefinedInADroppedStatementLeavesTheDeclarationItTookOverWhole)
{
    const CvxSynthesisNatives natives;
    // A definition of the same name and signature takes over the pending declaration of the enclosing
    // function or of a prototype; the statement that error recovery drops holds the scope that then lists it.
    const struct
    {
        const char16_t* pszSource;
        std::vector<std::string> aKept;
        std::vector<std::string> aMessages;
    } aCases[] = {
        {u"int f(){for(){int f(){}}}", {"f"}, {"30001 1 Syntax error in for statement."}},
        {u"int loop(){for(){int loop(i){}}}",
         {"loop"},
         {"30001 1 Syntax error in argument list of declaration."}},
        {u"int f()\n{\n if (1) for () switch (1) { while (1) { int f(){} } }\n}",
         {"f"},
         {"30001 3 Syntax error in for statement."}},
        {u"int f();\nint g() { return f(); }\nfor () { int f() { return 1; } }",
         {"g"},
         {"30001 3 Syntax error in for statement."}},
    };
    for (const auto& c : aCases)
    {
        SvxProgram program(c.pszSource);
        EXPECT_EQ(program.Messages(), c.aMessages) << CvxString(c.pszSource).UTF8();
        // In the first three cases the single name is the enclosing function; the definition
        // inside it went with the dropped statement. In the last case only g remains, and its call
        // still refers to the declaration of f that the dropped definition had taken over.
        EXPECT_EQ(DefinedFunctions(program.pStatements()), c.aKept) << CvxString(c.pszSource).UTF8();
        // The kept statements' references to the declaration are checked as a compile checks them.
        program.parser.pProgram()->TypeCheck(&program.errors);
    }
}

TEST_F(DeclarationTest, ABlockConstructsItsVariablesAndListsTheirDestruction)
{
    const CvxSynthesisNatives natives;
    SvxProgram program(u"void f()\n{\n int a[3];\n string s;\n float x;\n}");
    // The check is what binds each "@construct" to a version for its variable's type, so the trees
    // below can only be compared after it. The natives have to be declared by then.
    program.parser.pProgram()->TypeCheck(&program.errors);
    EXPECT_EQ(program.Messages(), std::vector<std::string>{});
    const auto* pFunction = dynamic_cast<const CvxParseFunctionDefinition*>(program.pStatements()->Child());
    ASSERT_NE(pFunction, nullptr);
    // The construction calls stand in the body, each with its variable and an array's element count, resolved
    // to the version for its type: a basic value's construction emits nothing.
    EXPECT_EQ(Text(pFunction->Child()->Child()), R"(CvxParseNode line 6
  CvxParseFunctionNative "@construct" (&[I,i)v line 3
    CvxParseVariableRef "a" &[3i line 3
    CvxParseLiteralInt 3 I line 3
  CvxParseFunctionNative "@construct" (&S)v line 4
    CvxParseVariableRef "s" &s line 4
  CvxParseFunctionNull "@construct" (&?)v line 5
    CvxParseVariableRef "x" &f line 5
)");
    // The object variables are destroyed, in declaration order, without counts.
    CvxParseNode* pDestructors = pFunction->pScope()->pDestructors();
    // The scope keeps the destruction calls apart from the body, so a walk over the statements
    // does not meet them. The array counts as an object although its elements are ints, and is
    // destroyed; x, a float, gets no call.
    ASSERT_NE(pDestructors, nullptr);
    EXPECT_EQ(Text(pDestructors), R"(CvxParseNode line 1
  CvxParseFunctionNative "@destroy" (&#)v line 1
    CvxParseVariableRef "a" &[3i line 3
  CvxParseFunctionNative "@destroy" (&#)v line 1
    CvxParseVariableRef "s" &s line 4
)");
    // The frame's variables, as one object type.
    EXPECT_EQ(pFunction->pScope()->AutoType().strText().UTF8(), "o{&[3i,&s,&f}");
    // No variable of the function is static, so nothing of it belongs to the static data and the
    // text is empty.
    EXPECT_EQ(pFunction->pScope()->StaticType().strText().UTF8(), "");
}

} // namespace
} // namespace Quillomere::Test
