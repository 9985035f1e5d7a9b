// nivrel hxl from source text to printed results: functions, folded constants, operators, conversions,
// statics, strings, members, public calls between entities, run-time errors and a saved copy that runs
// without compiling again.
#include "Hxl/Compiler/tests/compiler_fixture.h"
#include "support/nivrel.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <vector>

#include <string>

namespace Quillomere::Test
{
namespace
{

// Takes HXL source text through the whole of nivrel hxl: compile, then dump, check, save or run.
// The Hxl helper writes the source into the fixture's temporary folder and runs the command on it,
// and the tests compare status and output. The name of the source file matters, since the entity
// is named after it: add.hxl becomes entity add. Results show what the code computes, while dumps
// show which instructions were chosen to compute it.
class HxlSources : public CompilerTest
{
protected:
    // nivrel hxl OPTIONS FILE TAIL over the source in a file of that name.
    SvxRun Hxl(const char* pszFile, const std::string& strSource, const std::string& strOptions,
               const std::string& strTail = "")
    {
        // The file is written anew on each call, so cases may reuse one name. Options come before
        // the file and the tail after it, which is where --call has to stand with its arguments.
        return Nivrel("hxl " + strOptions + " " + Quote(m_folder.Write(pszFile, strSource)) + " " + strTail);
    }

    // Lives as long as the test, so a file written by one command can be read or changed before
    // the next.
    CvxTempFolder m_folder;
};

// Shared by the dump test and the saved copy test; the latter searches for its return statement
// letter by letter, so a change of spacing here has to be made there too.
const char* const kAdd = "public int add(int a, int b) { return a + b; }";

TEST_F(HxlSources, AFunctionIsDumpedAndCalled)
{
    const SvxRun dump = Hxl("add.hxl", kAdd, "--dump");
    EXPECT_EQ(dump.iStatus, 0) << dump.strErr;
    // Both ints lie on the stack at once, which makes the depth 8, and there are no local
    // variables, hence 0. In the return line, 8 is the bytes of arguments and 4 the bytes of the
    // result.
    EXPECT_EQ(dump.strOut.substr(0, 26), "entity add\n0 function 8 0\n") << dump.strOut;
    EXPECT_NE(dump.strOut.find(" operator+@(i,i)i\n10 return 8 4\n"), std::string::npos) << dump.strOut;
    const SvxRun call = Hxl("add.hxl", kAdd, "", "--call add 2 3");
    EXPECT_EQ(call.iStatus, 0) << call.strErr;
    EXPECT_EQ(call.strOut, "5\n");
}

TEST_F(HxlSources, ConstantExpressionsFold)
{
    // The whole dump is compared, so an operator left in the code would fail the case: 2 + 3 * 4
    // has to arrive as the single push of 14. Folding wraps as the running program does, so
    // 2147483647 + 1 becomes -2147483648.
    const struct
    {
        const char* pszExpression;
        const char* pszPush;
    } aCases[] = {{"2 + 3 * 4", "3 push_I 14\n"}, {"2147483647 + 1", "3 push_I -2147483648\n"}};
    for (const auto& c : aCases)
    {
        const SvxRun run =
            Hxl("k.hxl", std::string("public int k() { return ") + c.pszExpression + "; }", "--dump");
        EXPECT_EQ(run.iStatus, 0) << run.strErr;
        EXPECT_EQ(run.strOut, std::string("entity k\n0 function 4 0\n") + c.pszPush +
                                  "5 return 0 4\ndata\n00 00 00 00\npublic k ()i 0\n");
    }
    // A zero divisor among constants is found while compiling and has its own code, 20028. The
    // same division with arguments is a run-time error, 28005.
    const SvxRun zero = Hxl("k.hxl", "public int k() { return 7 / 0; }", "--dump");
    EXPECT_EQ(zero.iStatus, 1);
    EXPECT_NE(zero.strErr.find(":1: error: Division by 0 in constant expression. [20028]\n"),
              std::string::npos)
        << zero.strErr;
    EXPECT_EQ(zero.strOut, "");
}

TEST_F(HxlSources, OperatorsAndConversionsRun)
{
    // In mix 7 -2 the shift count is taken modulo 32, so 7 << 33 is 7 << 1, or 14. Division cuts
    // toward zero, giving -3, and the remainder is 1: 14 - 3 - 1 = 10. The && yields an operand
    // and not a truth value, hence 5 for 3 and 5. A double beyond the range of int converts to
    // -2147483648.
    const struct
    {
        const char* pszSource;
        const char* pszCall;
        const char* pszOut;
    } aCases[] = {
        {"public int mix(int a, int b) { return (a << 33) + a / b - a % b; }", "mix 7 -2", "10\n"},
        {"public double area(double r) { return pi * r * r; }", "area 2", "12.5663706144\n"},
        {"public int both(int a, int b) { return a && b; }", "both 3 5", "5\n"},
        {"public int both(int a, int b) { return a && b; }", "both 0 5", "0\n"},
        {"public int trunc(double d) { return d; }", "trunc -2.9", "-2\n"},
        {"public int trunc(double d) { return d; }", "trunc 1e10", "-2147483648\n"},
        {"static int count = 5; public int next() { count += 1; return count; }", "next", "6\n"},
        {"public string hi() { return \"Hello, \" + \"world\"; }", "hi", "Hello, world\n"},
    };
    for (const auto& c : aCases)
    {
        const SvxRun run = Hxl("ops.hxl", c.pszSource, "", std::string("--call ") + c.pszCall);
        EXPECT_EQ(run.iStatus, 0) << c.pszSource << "\n" << run.strErr;
        EXPECT_EQ(run.strOut, c.pszOut) << c.pszSource;
    }
    // The result alone would not show how && is compiled; the dump has to contain the jump
    // instruction as well.
    const SvxRun dump = Hxl("both.hxl", "public int both(int a, int b) { return a && b; }", "--dump");
    EXPECT_NE(dump.strOut.find(" jznp "), std::string::npos) << dump.strOut;
}

TEST_F(HxlSources, AFunctionsLargestStackDepthCountsItsLocalVariables)
{
    // 16 bytes of variables (an int, then a double on its alignment) below up to 16 bytes of values.
    const char* const kLocals = "public double h() { int a; double d; a = 3; d = a; return d * 2; }";
    const SvxRun dump = Hxl("h.hxl", kLocals, "--dump");
    EXPECT_EQ(dump.iStatus, 0) << dump.strErr;
    // The int takes bytes 0 to 3 and the double, aligned to 8, bytes 8 to 15: 16 bytes of
    // variables. The product needs two doubles above them, another 16, so the depth is 32.
    EXPECT_EQ(dump.strOut.substr(0, 26), "entity h\n0 function 32 16\n") << dump.strOut;
    const SvxRun call = Hxl("h.hxl", kLocals, "", "--call h");
    EXPECT_EQ(call.iStatus, 0) << call.strErr;
    // a is 3, d becomes 3.0 and doubles to 6.0, which prints without a decimal point.
    EXPECT_EQ(call.strOut, "6\n");
}

TEST_F(HxlSources, MainPrintsAndARunTimeErrorExitsOne)
{
    // Each print takes another type, so the right native has to be chosen by its argument: int,
    // double, then char with its quotes.
    const SvxRun main = Hxl("main.hxl", "public void main() { print(6 * 7); print(0.1); print('A'); }", "");
    EXPECT_EQ(main.iStatus, 0) << main.strErr;
    EXPECT_EQ(main.strOut, "42\n0.1\n'A'\n");
    const SvxRun div = Hxl("div.hxl", "public int div(int a, int b) { return a / b; }", "", "--call div 1 0");
    EXPECT_EQ(div.iStatus, 1);
    EXPECT_NE(div.strErr.find(":1: error: Divide by zero (execfunc) [28005]\n"), std::string::npos)
        << div.strErr;
}

TEST_F(HxlSources, AMainThatReturnsAndACallThatSleepsPrintTheirResults)
{
    const char* const kSleeper = "public int nap(int n) { sleep(1.0); print(n); sleep(0.5); return n + 1; }\n"
                                 "public string late() { sleep(2.0); return \"awake\"; }\n"
                                 "public double fails(int n) { sleep(1.0); return 1 / n; }";
    const struct
    {
        const char* pszSource;
        const char* pszTail;
        int iStatus;
        const char* pszOut;
    } aCases[] = {
        {"public int main() { print(1); return 42; }", "", 0, "1\n42\n"},
        {"public string main() { return \"hi\"; }", "", 0, "hi\n"},
        // A main that takes arguments is no main to run.
        {"public int main(int n) { return n; }", "", 0, ""},
        {kSleeper, "--call nap 4", 0, "4\n5\n"},
        {kSleeper, "--call late", 0, "awake\n"},
        // Still asleep when the run ends: nothing to print.
        {kSleeper, "--until 1 --call late", 0, ""},
        {kSleeper, "--call fails 0", 1, ""},
    };
    for (const auto& c : aCases)
    {
        const SvxRun run = Nivrel("hxl " + Quote(m_folder.Write("m.hxl", c.pszSource)) + " " + c.pszTail);
        EXPECT_EQ(run.iStatus, c.iStatus) << c.pszSource << " " << c.pszTail << "\n" << run.strErr;
        EXPECT_EQ(run.strOut, c.pszOut) << c.pszSource << " " << c.pszTail;
    }
    // 1 / n divides two ints before the result is converted to double, so a zero is an error and
    // not an infinity. It happens after the sleep, in the resumed call, and still names its line.
    const SvxRun fails = Nivrel("hxl " + Quote(m_folder.Write("f.hxl", kSleeper)) + " --call fails 0");
    EXPECT_NE(fails.strErr.find(":3: error: Divide by zero (execfunc) [28005]\n"), std::string::npos)
        << fails.strErr;
}

TEST_F(HxlSources, MessagesStandAtTheLinesTheyAreAboutInLineOrder)
{
    // Each message is one diagnostic line "nivrel: FILE:LINE: level: text [code]", listed by line.
    const struct
    {
        const char* pszSource;
        std::vector<const char*> apszLines;
    } aCases[] = {
        // The parser's message comes before the later passes' and is listed by its line all the same; the
        // function whose return the recovery dropped is not reported for it.
        {"public int f() {\n  int a = 1\n  return a;\n}\npublic int g() { return x; }\n",
         {"2: warning: Variable \"a\" has been declared, but not used. [10002]",
          "3: error: Syntax error in expression. [30001]", "5: error: Unrecognised name \"x\" [20007]"}},
        // Without a syntax error the missing return is still reported.
        {"public int f() {\n  int a = 1;\n}\n",
         {"1: error: Function \"f\" should return a value. [20026]",
          "2: warning: Variable \"a\" has been declared, but not used. [10002]"}},
        // A name declared again is reported where it is declared again.
        {"public int f() {\n  int a = 1;\n\n  int a = 2;\n  return a;\n}\n",
         {"2: warning: Variable \"a\" has been declared, but not used. [10002]",
          "4: error: Variable \"a\" has the same name as an existing variable or function. [20010]"}},
        // A call of a function declared and never defined is the program's error alone: no code goes to the
        // executor, so its refusal of a call that leads nowhere does not join the messages.
        {"int f();\npublic int g() {\n  return f();\n}\n",
         {"3: error: Function \"f\" has been declared, but not defined. [20008]"}},
    };
    for (const auto& c : aCases)
    {
        // With --check the messages go to standard output, where the other tests find them on
        // standard error. Every case contains at least one error, hence status 1 throughout.
        const SvxRun run = Hxl("m.hxl", c.pszSource, "--check");
        std::string strExpected;
        // Compared as one whole text, so a message too many, one missing or two in the wrong order
        // all fail.
        for (const char* pszLine : c.apszLines)
            strExpected += "nivrel: " + m_folder.File("m.hxl") + ":" + pszLine + "\n";
        EXPECT_EQ(run.iStatus, 1) << c.pszSource;
        EXPECT_EQ(run.strOut, strExpected) << c.pszSource;
    }
}

TEST_F(HxlSources, MembersOfStructsAndVectorsAreWrittenAndRead)
{
    // The values are chosen so that mixed-up members show: 3 and 4 give 34, but 43 if x and y were
    // swapped and 44 if they shared one place. In the vector case y is overwritten, so 5 + 3 = 8,
    // where a lost write would leave 2 + 3 = 5.
    const struct
    {
        const char* pszSource;
        const char* pszCall;
        const char* pszOut;
        const char* pszMember;
    } aCases[] = {
        {"struct P { int x; int y; }; public int s(int a, int b) { P p; p.x = a; p.y = b; return p.x * 10 + "
         "p.y; }",
         "s 3 4", "34\n", " offset 4\n"},
        {"public float vy() { vector v = Vector(1, 2, 3); v.y = 5; return v.y + v.z; }", "vy", "8\n",
         " getzj\n"},
    };
    for (const auto& c : aCases)
    {
        const SvxRun run = Hxl("members.hxl", c.pszSource, "", std::string("--call ") + c.pszCall);
        EXPECT_EQ(run.iStatus, 0) << c.pszSource << "\n" << run.strErr;
        EXPECT_EQ(run.strOut, c.pszOut) << c.pszSource;
        // The same source is dumped to check how the member is reached: y lies 4 bytes into the
        // struct, after the int x.
        const SvxRun dump = Hxl("members.hxl", c.pszSource, "--dump");
        EXPECT_NE(dump.strOut.find(c.pszMember), std::string::npos) << dump.strOut;
    }
}

TEST_F(HxlSources, AnEntitysAttributeIsSelectedByTypeOrInterface)
{
    const SvxRun dump = Hxl(
        "select.hxl", "public void t() { this.HXLSource; this.Executable; this.Executable[1]; }", "--dump");
    EXPECT_EQ(dump.iStatus, 0) << dump.strErr;
    // An attribute type, an interface without an index and an interface with an index each need
    // their own instruction. The space at the end of the last text keeps findinterface0 from
    // passing for findinterface.
    for (const char* pszSelection : {" attrtype ", " findinterface0 ", " push_1\n13 findinterface "})
        EXPECT_NE(dump.strOut.find(pszSelection), std::string::npos) << pszSelection << "\n" << dump.strOut;
}

TEST_F(HxlSources, APublicFunctionOfAnotherEntityIsCalledByItsName)
{
    // The file name gives the entity the name doubler, by which the other source calls it.
    const std::string strDoubler =
        Quote(m_folder.Write("doubler.hxl", "public int twice(int n) { return 2 * n; }"));
    // The path of the first file goes in the place of the options, so the command receives two
    // files, doubler.hxl before user.hxl.
    const SvxRun run =
        Hxl("user.hxl", "public int four() { return 'doubler'.twice(2); }", strDoubler, "--call four");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "4\n");
}

TEST_F(HxlSources, AnUnusedFunctionWarnsAndTheCommandGoesOn)
{
    // A function that is not public can be called just from its own source, so nothing can reach
    // f. That is a warning and leaves the status at 0.
    const SvxRun run = Hxl("f.hxl", "int f() { return 1; }", "");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_NE(run.strErr.find(":1: warning: Function \"f\" has been declared, but not used. [10002]\n"),
              std::string::npos)
        << run.strErr;
}

TEST_F(HxlSources, ASavedObjectRunsWithoutCompilingItsEditedSource)
{
    const std::string strSaved = m_folder.File("add.qws");
    const SvxRun save = Hxl("add.hxl", kAdd, "-o " + Quote(strSaved));
    ASSERT_EQ(save.iStatus, 0) << save.strErr;
    std::string strText = ReadFile(strSaved);
    // A text scene keeps the source readable, so it can be edited in place. The search has to
    // succeed before the replacement, since replace throws for a position past the end.
    const size_t iAt = strText.find("return a + b;");
    ASSERT_NE(iAt, std::string::npos) << strText;
    // Both statements are 13 characters long, so the edit changes the operator and leaves the
    // length of the file as it was.
    strText.replace(iAt, 13, "return a - b;");
    m_folder.Write("add.qws", strText);
    // The edited source would give -1; the 5 comes from the object saved before the edit.
    const SvxRun run = Nivrel("hxl " + Quote(strSaved) + " --call add 2 3");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "5\n");
}

TEST_F(HxlSources, StatementsRunTheirLoopsSwitchesAndReturns)
{
    // Recursion and overflow together: 12! still fits an int, while 13! is 6227020800 and keeps
    // its low 32 bits, 1932053504.
    const char* const kFact = "public int fact(int n) { if (n <= 1) return 1; return n * fact(n - 1); }";
    // The labels 1, 3 and 5 leave gaps, so 4 lies inside the range of the table and still has to
    // reach default.
    const char* const kPick = "public int pick(int v) { switch (v) { case 1: return 10; case 3: return 30; "
                              "case 5: return 50; default: return -1; } }";
    // In odd 7, n is lowered before it is tested, so 6, 4, 2 and 0 are skipped by continue and 5,
    // 3 and 1 are counted: 3. In half, the int 1 and the double 2.5 share one type, double. The
    // far cases list 100 before 0, so labels need not be in rising order.
    const struct
    {
        const char* pszSource;
        const char* pszCall;
        const char* pszOut;
    } aCases[] = {
        {kFact, "fact 5", "120\n"},
        {kFact, "fact 12", "479001600\n"},
        {kFact, "fact 13", "1932053504\n"},
        {"public int sum(int n) { int s = 0; for (int i = 1; i <= n; i++) s += i; return s; }", "sum 100",
         "5050\n"},
        {kPick, "pick 3", "30\n"},
        {kPick, "pick 4", "-1\n"},
        {"public int far(int v) { switch (v) { case 100: return 1; case 0: return 2; } return 3; }", "far 0",
         "2\n"},
        {"public int far(int v) { switch (v) { case 100: return 1; case 0: return 2; } return 3; }", "far 7",
         "3\n"},
        {"public int trunc(double d) { return d; }", "trunc -2.9", "-2\n"},
        {"public int trunc(double d) { return d; }", "trunc 1e10", "-2147483648\n"},
        {"public int odd(int n) { int c = 0; while (1) { if (n == 0) break; n--; if (n % 2 == 0) continue; "
         "c++; } return c; }",
         "odd 7", "3\n"},
        {"public int once(int n) { do n++; while (0); return n; }", "once 4", "5\n"},
        {"public double half(int n) { return n ? 1 : 2.5; }", "half 1", "1\n"},
        {"public double half(int n) { return n ? 1 : 2.5; }", "half 0", "2.5\n"},
        // A while whose body returns may not run it: the function still ends in its own return.
        {"public int skip(int n) { while (n) return 1; return 2; }", "skip 0", "2\n"},
        {"public void none(int n) { while (n) return; }", "none 0", ""},
        {"public void climb(int n) { for (;;) { if (n > 3) return; n++; } }", "climb 1", ""},
    };
    for (const auto& c : aCases)
    {
        const SvxRun run = Hxl("statements.hxl", c.pszSource, "", std::string("--call ") + c.pszCall);
        EXPECT_EQ(run.iStatus, 0) << c.pszSource << "\n" << run.strErr;
        EXPECT_EQ(run.strOut, c.pszOut) << c.pszSource << " " << c.pszCall;
    }
    // Labels close together become a table, and labels as far apart as 0 and 100 a searched
    // switch. The spaces round each name keep one from matching the other.
    EXPECT_NE(Hxl("pick.hxl", kPick, "--dump").strOut.find(" switch_array "), std::string::npos);
    const SvxRun far = Hxl("far.hxl",
                           "public int far(int v) { switch (v) { case 0: return 1; case 100: return 2; } "
                           "return 3; }",
                           "--dump");
    EXPECT_NE(far.strOut.find(" switch "), std::string::npos) << far.strOut;
}

// The static data (switch tables, statics, strings) and the public table are written after all the code,
// once the compile has let each function's body go: what they hold comes from the declarations and their
// definitions, so every function of a longer program still runs with its own tables and values.
TEST_F(HxlSources, EachFunctionsTablesStaticsAndStringsOutliveItsBody)
{
    // both 1 adds 10, 6 and 20 to 36; both 2 adds 20, 7 and 30 to 57. twice 3 calls more twice in
    // one run, and the static goes from 5 to 8 and then 11, together 19. A table or static taken
    // from the wrong function would change these sums.
    const char* const kProgram = "int pick(int v) { switch (v) { case 1: return 10; case 2: return 20; case "
                                 "3: return 30; } return 0; }\n"
                                 "int more(int v) { static int step = 5; step += v; return step; }\n"
                                 "string name(int v) { if (v > 1) return \"many\"; return \"one\"; }\n"
                                 "public int both(int v) { return pick(v) + more(v) + pick(v + 1); }\n"
                                 "public string said(int v) { return name(v) + \" of \" + name(v + 1); }\n"
                                 "public int twice(int v) { return more(v) + more(v); }\n";
    const struct
    {
        const char* pszCall;
        const char* pszOut;
    } aCases[] = {
        {"both 1", "36\n"},
        {"both 2", "57\n"},
        {"said 1", "one of many\n"},
        {"twice 3", "19\n"},
    };
    for (const auto& c : aCases)
    {
        // Every case expects step to start from 5, so no value may carry over from one command to
        // the next.
        const SvxRun run = Hxl("later.hxl", kProgram, "", std::string("--call ") + c.pszCall);
        EXPECT_EQ(run.iStatus, 0) << c.pszCall << "\n" << run.strErr;
        EXPECT_EQ(run.strOut, c.pszOut) << c.pszCall;
    }
    const SvxRun dump = Hxl("later.hxl", kProgram, "--dump");
    EXPECT_EQ(dump.iStatus, 0) << dump.strErr;
    // The public table has to list the three public functions with their signatures after
    // everything else has been written.
    for (const char* pszPublic : {"\npublic both (i)i ", "\npublic said (i)s ", "\npublic twice (i)i "})
        EXPECT_NE(dump.strOut.find(pszPublic), std::string::npos) << pszPublic << "\n" << dump.strOut;
}

TEST_F(HxlSources, TheFlowCheckWarnsOfUnreachableCodeAndMissingReturns)
{
    // Unreachable code is a warning and the command goes on with status 0. A missing return is an
    // error, with one code for a function that returns on some paths and another for one that has
    // no return at all.
    const struct
    {
        const char* pszSource;
        int iStatus;
        const char* pszMessage;
    } aCases[] = {
        {"public int f() { return 1; print(2); }", 0, ":1: warning: Code may be unreachable. [10003]\n"},
        {"public int g(int n) { if (n > 0) return 1; }", 1,
         ":1: error: Function \"g\" does not return a value from all possible paths. [20027]\n"},
        {"public int h() { }", 1, ":1: error: Function \"h\" should return a value. [20026]\n"},
    };
    for (const auto& c : aCases)
    {
        const SvxRun run = Hxl("flow.hxl", c.pszSource, "");
        EXPECT_EQ(run.iStatus, c.iStatus) << c.pszSource << "\n" << run.strErr;
        EXPECT_NE(run.strErr.find(c.pszMessage), std::string::npos) << c.pszSource << "\n" << run.strErr;
    }
}

} // namespace
} // namespace Quillomere::Test
