// nivrel hxl running sources to their limits: a call that never sleeps stops with a run-time error once its
// running time takes it past --until, also after it slept and woke, while calls that end in time are not cut
// short; and a text built by many appends comes out whole.
#include "support/nivrel.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <string>

namespace Quillomere::Test
{
namespace
{

constexpr const char* kUserBreak = ":1: error: User break (executor) [28002]\n";

class RunLimits : public ::testing::Test
{
protected:
    SvxRun Run(const std::string& strOptions, const std::string& strSource, const std::string& strCall)
    {
        return Nivrel("hxl " + strOptions + " " + Quote(m_folder.Write("program.hxl", strSource)) + " " +
                      strCall);
    }

    CvxTempFolder m_folder;
};

TEST_F(RunLimits, ACallThatNeverSleepsStopsAtUntil)
{
    const struct
    {
        const char* pszWhat;
        const char* pszSource;
        const char* pszOptions;
        const char* pszCall;
    } aCases[] = {
        {"a public main", "public void main() { int i = 0; while (1) i++; }", "--until 0.2", ""},
        {"a call with an argument", "public int spin(int n) { while (n >= 0) n = n + 0; return n; }",
         "--until 0.2", "--call spin 3"},
        // Woken at 1, it has 0.2 seconds left.
        {"a call that slept first", "public void main() { sleep(1.0); int i = 0; while (1) i++; }",
         "--until 1.2", ""},
        {"a double loop", "public double d() { double s = 0.0; while (1) { s += 0.5; } return s; }",
         "--until 0", "--call d"},
    };
    for (const auto& c : aCases)
    {
        const SvxRun run = Run(c.pszOptions, c.pszSource, c.pszCall);
        EXPECT_EQ(run.iStatus, 1) << c.pszWhat << "\n" << run.strErr;
        EXPECT_EQ(run.strOut, "") << c.pszWhat;
        EXPECT_NE(run.strErr.find(kUserBreak), std::string::npos) << c.pszWhat << "\n" << run.strErr;
    }
}

// Thousands of slices of the clock's reading, and a sleep between: the result is the whole count.
TEST_F(RunLimits, CallsThatEndInTimeRunWhole)
{
    const std::string strCount =
        "public void count(int n) { int s = 0; for (int i = 0; i < n; i++) s += i % 3; "
        "sleep(0.5); for (int j = 0; j < n; j++) s -= 1; print(s); }";
    const SvxRun run = Run("--until 1000", strCount, "--call count 3000000");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "0\n");
    EXPECT_EQ(run.strErr, "");
    const SvxRun direct = Run("--until 1000",
                              "public int sum(int n) { int s = 0; for (int i = 0; i < n; i++) "
                              "s += i % 3; return s; }",
                              "--call sum 3000000");
    EXPECT_EQ(direct.iStatus, 0) << direct.strErr;
    EXPECT_EQ(direct.strOut, "3000000\n");
}

// Appends keep growing room: 200,000 rounds of two build a text of 600,000 characters, each in its place,
// and a string appended to itself doubles.
TEST_F(RunLimits, TextBuiltByAppendsComesOutWhole)
{
    const std::string strSource = "public int build(int n) { string s = \"\"; string t = \"c\"; for (int i = "
                                  "0; i < n; i++) { s += \"ab\"; "
                                  "s += t; } int bad = 0; for (int j = 0; j < length(s); j += 3) { if (s[j] "
                                  "!= 'a' || s[j + 1] != 'b' || "
                                  "s[j + 2] != 'c') bad++; } return length(s) * 10 + bad; }\n"
                                  "public int twice(int n) { string d = \"xy\"; for (int i = 0; i < n; i++) "
                                  "d += d; int bad = 0; for (int j "
                                  "= 0; j < length(d); j += 2) { if (d[j] != 'x' || d[j + 1] != 'y') bad++; "
                                  "} return length(d) * 10 + bad; "
                                  "}";
    const SvxRun run = Run("", strSource, "--call build 200000");
    EXPECT_EQ(run.iStatus, 0) << run.strErr;
    EXPECT_EQ(run.strOut, "6000000\n");
    const SvxRun doubled = Run("", strSource, "--call twice 12");
    EXPECT_EQ(doubled.iStatus, 0) << doubled.strErr;
    EXPECT_EQ(doubled.strOut, "81920\n");
}

} // namespace
} // namespace Quillomere::Test
