// The parser: what it accepts, the syntax messages of its error rules (once per line), how it gives up, the
// limit of its stacks, and the size of its automaton.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "Hxl/Compiler/tests/textsource.h"

#include "Core/model/errorlist.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#ifndef NIVREL_PARSER_REPORT
#error "NIVREL_PARSER_REPORT names the parser generator's report"
#endif

namespace Quillomere
{
namespace
{

// The outcome of one run, copied out as plain values because the parser and its error list are
// gone once Parse returns.
struct SvxParsed
{
    // The tests expect 0 for accepted input, 1 when recovery runs out and 2 when a stack is full.
    // 0 does not mean silence: an empty source returns 0 and still leaves a message.
    int32_t iResult;
    bool fProgram;
    // "code line text" of each message.
    std::vector<std::string> astrMessages;
};

SvxParsed Parse(const std::u16string& text)
{
    Test::SvxParse parse(text);
    SvxParsed parsed;
    parsed.iResult = parse.parser.Parse();
    parsed.fProgram = parse.parser.pProgram() != nullptr;
    // Errors and warnings share one index range, so the bound is the sum of both counts.
    for (int32_t i = 0; i < parse.errors.cErrors() + parse.errors.cWarnings(); ++i)
        parsed.astrMessages.push_back(std::to_string(parse.errors.ErrorCode(i)) + " " +
                                      std::to_string(parse.errors.Position(i)) + " " +
                                      parse.errors.strDescription(i).UTF8());
    return parsed;
}

// The messages of the error rules, without those of names and functions that no scope knows.
std::vector<std::string> SyntaxMessages(const SvxParsed& parsed)
{
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the trailing space keeps longer codes out. The recovery message is matched by its text
    // because it comes under another code, 30004. Order is kept, so the front entry is the
    // earliest syntax message.
    std::vector<std::string> a;
    for (const std::string& str : parsed.astrMessages)
        if (str.rfind("30001 ", 0) == 0 || str.find("Cannot recover") != std::string::npos)
            a.push_back(str);
    return a;
}

TEST(Parser, AcceptsTheStatementsAndDefinitionsOfTheLanguage)
{
    const char16_t* const aSources[] = {
        u"x = y = 3; a - b - c; a ? b : c ? d : e; -a * b; -a[i]; !a == b;",
        u"if (a) if (b) s1; else s2;",
        u"for (;;) s; for (int i = 0; i < n; i++) s; for (i = 0; ; ) { }",
        u"; {} { ; }",
        u"int x; x = x + 1; struct P { int a; float b; }; typedef int T[4];",
        u"public int f(int a, double b) { return a + b; } static const string s = \"a\" \"b\";",
        u"while (x) x--; do x++; while (x < 3); switch (k) { case 1: break; default: ; }",
        // Names that no scope knows are reported by the actions, not by the grammar.
        u"ignore(a, b + 1); this; 'Name'; a.b.c; int v[...]; int w[];",
        u"int h(int (a)); void k(); int m[3][4]; return; return 0; continue;",
    };
    for (const char16_t* pszSource : aSources)
    {
        const SvxParsed parsed = Parse(pszSource);
        EXPECT_EQ(parsed.iResult, 0) << CvxString(pszSource).UTF8();
        EXPECT_TRUE(parsed.fProgram) << CvxString(pszSource).UTF8();
        // Many sources use undeclared names, so the full message list need not be empty; only the
        // filtered one must be.
        const std::vector<std::string> astrSyntax = SyntaxMessages(parsed);
        EXPECT_TRUE(astrSyntax.empty())
            << CvxString(pszSource).UTF8() << ": " << (astrSyntax.empty() ? "" : astrSyntax[0]);
    }
}

TEST(Parser, AnEmptySourceIsAcceptedWithoutAProgram)
{
    for (const auto& [pszSource, pszMessage] :
         {std::pair{u"", "30004 1 Cannot recover from previous syntax errors."},
          std::pair{u"// nothing\n\n", "30004 3 Cannot recover from previous syntax errors."}})
    {
        const SvxParsed parsed = Parse(pszSource);
        EXPECT_EQ(parsed.iResult, 0);
        EXPECT_FALSE(parsed.fProgram);
        EXPECT_EQ(parsed.astrMessages, (std::vector<std::string>{pszMessage}));
    }
}

TEST(Parser, ErrorRulesReportOncePerLine)
{
    EXPECT_EQ(Parse(u"public int f(int a) { return a + ; }").astrMessages,
              (std::vector<std::string>{"30001 1 Syntax error in expression."}));
    EXPECT_EQ(Parse(u"1 + ; 2 + ;\n3 + ;").astrMessages,
              (std::vector<std::string>{"30001 1 Syntax error in expression.",
                                        "30001 2 Syntax error in expression."}));
    EXPECT_EQ(Parse(u"struct S { int a; 3; };").astrMessages,
              (std::vector<std::string>{"30001 1 Syntax error in member list for structure declaration."}));
    // Comparing only the front entry leaves open which messages follow the first.
    EXPECT_EQ(Parse(u"for ( ) ;").astrMessages.front(), "30001 1 Syntax error in for statement.");
    EXPECT_EQ(Parse(u"{ else\n}").astrMessages,
              (std::vector<std::string>{"30001 1 Syntax error in expression.",
                                        "30001 2 Syntax error in compound statement."}));
    EXPECT_EQ(Parse(u"int (;) x;").astrMessages.front(),
              "30001 1 Syntax error in bracketed part of declaration expression.");
    EXPECT_EQ(Parse(u"int f(int a b) { }").astrMessages.front(),
              "30001 1 Syntax error in argument list of declaration.");
    // What the grammar does not have is a syntax error: sizeof, casts, goto, ->, :: and characters no rule
    // names.
    for (const char16_t* pszSource : {u"sizeof(x);", u"(int)x;", u"static_cast(x);", u"goto l;", u"a->b;",
                                      u"a::b;", u"a # b;", u"a $ b;"})
    {
        const std::vector<std::string> astrSyntax = SyntaxMessages(Parse(pszSource));
        // This has to be an ASSERT, since calling front() on an empty vector is undefined. A
        // failure ends the whole test, so the remaining sources are not tried.
        ASSERT_FALSE(astrSyntax.empty()) << CvxString(pszSource).UTF8();
        EXPECT_EQ(astrSyntax.front().substr(0, 5), "30001") << CvxString(pszSource).UTF8();
    }
}

TEST(Parser, GivesUpWhenRecoveryRunsOut)
{
    EXPECT_EQ(Parse(u"int x; }").iResult, 1);
    EXPECT_EQ(Parse(u"x; )").iResult, 1);
}

TEST(Parser, TheStacksHoldTenThousandEntries)
{
    const std::u16string strNested = std::u16string(4000, u'(') + u"x" + std::u16string(4000, u')') + u";";
    EXPECT_EQ(Parse(strNested).iResult, 0);
    // With no closing brackets the input is also incomplete, but the expected result is 2 rather
    // than 1: the stack limit is met before the end of the text matters.
    EXPECT_EQ(Parse(std::u16string(10001, u'(')).iResult, 2);
}

TEST(Parser, TheAutomatonHasItsStatesAndNoUnexpectedConflicts)
{
    std::ifstream report(NIVREL_PARSER_REPORT);
    // Without this stop an unreadable report would show up only as two wrong counts of 0.
    ASSERT_TRUE(report.good());
    int cStates = 0;
    int cConflictStates = 0;
    for (std::string strLine; std::getline(report, strLine);)
    {
        // "State 12" heads each state's part of the report.
        cStates += strLine.size() > 6 && strLine.rfind("State ", 0) == 0 &&
                   strLine.find_first_not_of("0123456789", 6) == std::string::npos;
        cConflictStates += strLine.rfind("State ", 0) == 0 && strLine.find("conflicts:") != std::string::npos;
    }
    EXPECT_EQ(cStates, 310);
    // This counts lines that name a state with conflicts, not the conflicts themselves, so a
    // further conflict listed on the same line leaves it unchanged.
    EXPECT_EQ(cConflictStates, 3);
}

} // namespace
} // namespace Quillomere
