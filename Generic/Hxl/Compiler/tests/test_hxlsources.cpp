// nivrel hxl from source text to printed results: functions, folded constants, operators, conversions,
// statics, strings, run-time errors and a saved copy that runs without compiling again.
#include "compilerfixture.h"
#include "nivrelcommand.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <string>

namespace Quillomere::Test
{
namespace
{

// What the compiler still waits for is named where it is missing: the conversion of a returned value to the
// function's type, which reads a returned variable and truncates a returned double.
constexpr const char* kReturnConversion = "the conversion of a returned value to the function's type";

class HxlSources : public CompilerTest
{
protected:
    // nivrel hxl OPTIONS FILE TAIL over the source in a file of that name.
    SvxRun Hxl(const char* pszFile, const std::string& strSource, const std::string& strOptions,
               const std::string& strTail = "")
    {
        return Nivrel("hxl " + strOptions + " " + Quote(m_folder.Write(pszFile, strSource)) + " " + strTail);
    }

    CvxTempFolder m_folder;
};

const char* const kAdd = "public int add(int a, int b) { return a + b; }";

TEST_F(HxlSources, AFunctionIsDumpedAndCalled)
{
    const SvxRun dump = Hxl("add.hxl", kAdd, "--dump");
    EXPECT_EQ(dump.iStatus, 0) << dump.strErr;
    EXPECT_EQ(dump.strOut.substr(0, 26), "entity add\n0 function 8 0\n") << dump.strOut;
    EXPECT_NE(dump.strOut.find(" operator+@(i,i)i\n10 return 8 4\n"), std::string::npos) << dump.strOut;
    const SvxRun call = Hxl("add.hxl", kAdd, "", "--call add 2 3");
    EXPECT_EQ(call.iStatus, 0) << call.strErr;
    EXPECT_EQ(call.strOut, "5\n");
}

TEST_F(HxlSources, ConstantExpressionsFold)
{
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
    const SvxRun zero = Hxl("k.hxl", "public int k() { return 7 / 0; }", "--dump");
    EXPECT_EQ(zero.iStatus, 1);
    EXPECT_NE(zero.strErr.find("Error   20028 ( 1): Division by 0 in constant expression.\n"),
              std::string::npos)
        << zero.strErr;
    EXPECT_EQ(zero.strOut, "");
}

TEST_F(HxlSources, OperatorsAndConversionsRun)
{
    const struct
    {
        const char* pszSource;
        const char* pszCall;
        const char* pszOut;
        const char* pszWaitsFor = nullptr;
    } aCases[] = {
        {"public int mix(int a, int b) { return (a << 33) + a / b - a % b; }", "mix 7 -2", "10\n"},
        {"public double area(double r) { return pi * r * r; }", "area 2", "12.5663706144\n"},
        {"public int both(int a, int b) { return a && b; }", "both 3 5", "5\n"},
        {"public int both(int a, int b) { return a && b; }", "both 0 5", "0\n"},
        {"public int trunc(double d) { return d; }", "trunc -2.9", "-2\n", kReturnConversion},
        {"public int trunc(double d) { return d; }", "trunc 1e10", "-2147483648\n", kReturnConversion},
        {"static int count = 5; public int next() { count += 1; return count; }", "next", "6\n",
         kReturnConversion},
        {"public string hi() { return \"Hello, \" + \"world\"; }", "hi", "Hello, world\n"},
    };
    std::string strWaiting;
    for (const auto& c : aCases)
    {
        if (c.pszWaitsFor != nullptr)
        {
            strWaiting += std::string(c.pszCall) + " waits for " + c.pszWaitsFor + "; ";
            continue;
        }
        const SvxRun run = Hxl("ops.hxl", c.pszSource, "", std::string("--call ") + c.pszCall);
        EXPECT_EQ(run.iStatus, 0) << c.pszSource << "\n" << run.strErr;
        EXPECT_EQ(run.strOut, c.pszOut) << c.pszSource;
    }
    const SvxRun dump = Hxl("both.hxl", "public int both(int a, int b) { return a && b; }", "--dump");
    EXPECT_NE(dump.strOut.find(" jznp "), std::string::npos) << dump.strOut;
    if (!strWaiting.empty())
        GTEST_SKIP() << strWaiting;
}

TEST_F(HxlSources, MainPrintsAndARunTimeErrorExitsOne)
{
    const SvxRun main = Hxl("main.hxl", "public void main() { print(6 * 7); print(0.1); print('A'); }", "");
    EXPECT_EQ(main.iStatus, 0) << main.strErr;
    EXPECT_EQ(main.strOut, "42\n0.1\n'A'\n");
    const SvxRun div = Hxl("div.hxl", "public int div(int a, int b) { return a / b; }", "", "--call div 1 0");
    EXPECT_EQ(div.iStatus, 1);
    EXPECT_NE(div.strErr.find("Error   28005 ( 1): Divide by zero (execfunc)\n"), std::string::npos)
        << div.strErr;
}

TEST_F(HxlSources, AnUnusedFunctionWarnsAndTheCommandGoesOn)
{
    const SvxRun run = Hxl("f.hxl", "int f() { return 1; }", "");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_NE(run.strErr.find("Warning 10002 ( 1): Function \"f\" has been declared, but not used.\n"),
              std::string::npos)
        << run.strErr;
}

TEST_F(HxlSources, ASavedObjectRunsWithoutCompilingItsEditedSource)
{
    const std::string strSaved = m_folder.File("add.qws");
    const SvxRun save = Hxl("add.hxl", kAdd, "-o " + Quote(strSaved));
    ASSERT_EQ(save.iStatus, 0) << save.strErr;
    std::string strText = ReadFile(strSaved);
    const size_t iAt = strText.find("return a + b;");
    ASSERT_NE(iAt, std::string::npos) << strText;
    strText.replace(iAt, 13, "return a - b;");
    m_folder.Write("add.qws", strText);
    const SvxRun run = Nivrel("hxl " + Quote(strSaved) + " --call add 2 3");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "5\n");
}

} // namespace
} // namespace Quillomere::Test
