// Sources far longer or deeper than people write: operator chains, nested brackets, calls, blocks and
// statements many thousands deep are refused with one message instead of overflowing the stack of the
// recursive passes, and a function of 100,000 statements compiles.
#include "support/nivrel.h"

#include "Hxl/Compiler/parser.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <string>

namespace Quillomere::Test
{
namespace
{

// Feeds nivrel hxl generated sources of extreme depth or length. Repeated builds the text, Hxl
// writes it to a temporary file and runs the command, and kTooDeep is the message expected for
// anything past the parser's limit. One test goes beyond that limit in many forms, one stays just
// within it, and the last is long without being deep. The limit is read from the parser, so the
// expected message follows when it changes.
class LongSources : public ::testing::Test
{
protected:
    // nivrel hxl OPTIONS FILE TAIL over the source.
    SvxRun Hxl(const std::string& strSource, const std::string& strOptions, const std::string& strTail = "")
    {
        return Nivrel("hxl " + strOptions + " " + Quote(m_folder.Write("long.hxl", strSource)) + " " +
                      strTail);
    }

    CvxTempFolder m_folder;
};

// The separator goes between copies and not round them: "a", 3 and "+" give a+a+a. A count of 0
// gives an empty text.
std::string Repeated(const std::string& str, int32_t n, const std::string& strBetween = "")
{
    std::string strAll;
    for (int32_t i = 0; i < n; ++i)
        strAll += (i > 0 ? strBetween : "") + str;
    return strAll;
}

const std::string kTooDeep = ":1: error: Expression or statement nested more than " +
                             std::to_string(CvxHXLParser::kMaxNesting) + " levels deep. [30004]\n";

TEST_F(LongSources, NestingBeyondTheLimitIsOneMessageAndNoCode)
{
    // Each case reaches the limit by another road through the grammar. A flat sum counts as deep
    // too, since every operator takes the sum before it as its operand. The constant sum shows
    // that folding does not get it past the limit, and the brackets round a chain do not hide its
    // depth.
    const struct
    {
        const char* pszWhat;
        std::string strSource;
    } aCases[] = {
        {"constant sum", "public int f() { return " + Repeated("1", 100000, "+") + "; }"},
        {"variable sum", "public int f(int a) { return " + Repeated("a", 100000, "+") + "; }"},
        {"chain in brackets", "public int f(int a) { return ((" + Repeated("a", 5000, "-") + ")); }"},
        {"right-nested brackets",
         "public int f(int a) { return " + Repeated("(a+", 3000) + "a" + Repeated(")", 3000) + "; }"},
        {"unary chain", "public int f(int a) { return " + Repeated("~", 5000) + "a; }"},
        {"calls", "int g(int a) { return a; } public int f() { return " + Repeated("g(", 3000) + "1" +
                      Repeated(")", 3000) + "; }"},
        {"initialiser", "public int f(int a) { int b = " + Repeated("a", 5000, "*") + "; return b; }"},
        {"dimension", "public int f() { int v[" + Repeated("1", 5000, "+") + "]; return 1; }"},
        {"member of a long expression",
         "public float f() { return (" + Repeated("Vector(1, 2, 3)", 3000, "+") + ").x; }"},
        {"blocks", "public int f() { " + Repeated("{", 4000) + Repeated("}", 4000) + " return 1; }"},
        {"ifs", "public int f(int a) { " + Repeated("if (a) ", 3000) + "a = 1; return a; }"},
        {"whiles", "public int f(int a) { " + Repeated("while (a) ", 3000) + "a = 0; return a; }"},
    };
    for (const auto& c : aCases)
    {
        const SvxRun run = Hxl(c.strSource, "--check");
        EXPECT_EQ(run.iStatus, 1) << c.pszWhat << "\n" << run.strErr;
        // An exact comparison: thousands of levels give one message, with no others following from
        // the parts that were given up.
        EXPECT_EQ(run.strOut, "nivrel: " + m_folder.File("long.hxl") + kTooDeep) << c.pszWhat;
    }
}

TEST_F(LongSources, NestingWithinTheLimitCompilesAndRuns)
{
    // Ten terms short of the limit, so the sum is nearly as deep as allowed. With a = 2 it comes
    // to twice the number of terms.
    const int32_t cTerms = CvxHXLParser::kMaxNesting - 10;
    const struct
    {
        std::string strSource;
        std::string strOut;
    } aCases[] = {
        {"public int f(int a) { return " + Repeated("a", cTerms, "+") + "; }",
         std::to_string(2 * cTerms) + "\n"},
        {"public int f(int a) { " + Repeated("{", 300) + "a = a + 1;" + Repeated("}", 300) + " return a; }",
         "3\n"},
        {"public int f(int a) { return " + Repeated("(", 5000) + "a" + Repeated(")", 5000) + "; }", "2\n"},
    };
    // The 5000 plain brackets pass although 3000 brackets with an operator in each are refused
    // above: brackets alone do not use up levels. The 300 blocks do, and so have to stay below the
    // limit.
    for (const auto& c : aCases)
    {
        const SvxRun run = Hxl(c.strSource, "", "--call f 2");
        // Just the start of the source is shown on failure, as the whole runs to thousands of
        // characters.
        EXPECT_EQ(run.iStatus, 0) << c.strSource.substr(0, 60) << "\n" << run.strErr;
        EXPECT_EQ(run.strOut, c.strOut) << c.strSource.substr(0, 60);
    }
}

TEST_F(LongSources, AFunctionOfAHundredThousandStatementsCompilesAndRuns)
{
    std::string strSource = "public int f(int a)\n{\n";
    // The statements stand side by side, so the nesting limit does not apply; what is tried is
    // whether any pass needs more stack for each further statement. Starting from 1, the 100,000
    // increments give 100001.
    for (int32_t i = 0; i < 100000; ++i)
        strSource += "    a++;\n";
    strSource += "    return a;\n}\n";
    const SvxRun run = Hxl(strSource, "", "--call f 1");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "100001\n");
}

} // namespace
} // namespace Quillomere::Test
