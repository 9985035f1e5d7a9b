// Compiled programs in both of the executor's loops: every public function of every program the compiler's,
// the library's and the host's tests write out as source text, and of a table of programs over the whole
// language, runs in the fast and in the plain loop with the same results, failures, stack tops, run states,
// messages, printed text and static data.
#include "Hxl/Compiler/tests/twoloops/twoloops.h"

#include "Hxl/Compiler/textsource.h"

#include "Executor/hxlobject.h"

#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif
#ifndef NIVREL_SOURCE_DIR
#error "NIVREL_SOURCE_DIR names the source tree, whose tests hold the programs"
#endif

namespace Quillomere::Test
{
namespace
{

// The core as the host starts it for nivrel hxl: the executor, the compiler and the run-time library.
class CvxTwoLoopsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { StartCoreWithCompiler(CvxString(NIVREL_MODULE_DIR), true); }
    void TearDown() override { CvxCore::FreeResources(); }
};

::testing::Environment* const g_pEnvironment =
    ::testing::AddGlobalTestEnvironment(new CvxTwoLoopsEnvironment);

// Every argument of every call takes each of these in turn; runs stop after the step budget, so that a loop
// which never ends for an argument ends as a run-time error in both loops.
const std::vector<int32_t> kSeeds = {0, 1, 5, 12, -3};
constexpr int64_t kStepBudget = 100000;

struct SvxWorldDeleter
{
    void operator()(CvxWorld* p) const { CvxWorld::Delete(p); }
};

// A program compiled on a world of its own, and what the comparison found.
struct SvxCompared
{
    bool fCompiled = false;
    std::string strErrors;
    int32_t cCalls = 0;
    std::vector<std::string> astrDifferences;
};

SvxCompared CompileAndCompare(const std::string& strSource)
{
    std::unique_ptr<CvxWorld, SvxWorldDeleter> pWorld(new CvxWorld(CvxString(u"Loops")));
    CvxErrorList errors;
    CvxAttrHXLObject& object = CompileOnNewEntity(*pWorld, CvxString::FromUTF8(strSource), errors);
    SvxCompared compared;
    compared.fCompiled = errors.cErrors() == 0 && object.HoldsCode();
    compared.strErrors = MessageLines(errors);
    if (compared.fCompiled)
        compared.astrDifferences = DifferencesBetweenLoops(object, kSeeds, kStepBudget, &compared.cCalls);
    CvxCore::arcError().Reset();
    return compared;
}

// --- what a call shows ------------------------------------------------------------------------------------

// What the comparison sees of one call is what tells the loops apart: its result, a string result's text,
// its failure and message, what it printed, each sleep's stack, and the static words it changed.
TEST(TwoLoops, ACallShowsItsResultFailurePrintingSleepsAndStatics)
{
    std::unique_ptr<CvxWorld, SvxWorldDeleter> pWorld(new CvxWorld(CvxString(u"Loops")));
    CvxErrorList errors;
    CvxAttrHXLObject& object =
        CompileOnNewEntity(*pWorld,
                           CvxString(u"static string last = \"\"; static int count = 0;\n"
                                     u"public int twice(int n, double d) { count += 1; return 2 * n + d; }\n"
                                     u"public int div(int n) { return 7 / n; }\n"
                                     u"public string name() { last = \"x\" + \"y\"; return last; }\n"
                                     u"public void nap() { sleep(1.0); print(5); sleep(1.0); }\n"
                                     u"public vector v() { return Vector(1, 2, 3); }"),
                           errors);
    ASSERT_TRUE(object.HoldsCode()) << MessageLines(errors);
    std::map<std::string, SvxPublicFunction> functions;
    for (const SvxPublicFunction& function : CallablePublics(object))
        functions[function.strName] = function;
    // A struct result is no value the comparison can read; the constructor of the statics is a public
    // function like any other.
    EXPECT_EQ(functions.count("v"), 0u);
    ASSERT_EQ(functions.count("@construct"), 1u);
    ASSERT_EQ(functions.count("nap"), 1u);
    EXPECT_EQ(functions["twice"].strArguments, "id");
    EXPECT_EQ(SeededArguments(functions["twice"], 3).size(), 16u);

    for (CvxHXLCall::EvxLoop eLoop : {CvxHXLCall::evxLoopFast, CvxHXLCall::evxLoopPlain})
    {
        const SvxLoopRun twice =
            RunInLoop(object, functions["twice"], SeededArguments(functions["twice"], 3), eLoop, 0);
        EXPECT_EQ(twice.abResult, (std::vector<uint8_t>{9, 0, 0, 0}));
        // The size word, the string, the count and the constants' words (the last one short).
        ASSERT_EQ(twice.aStatics.size(), 6u);
        EXPECT_EQ(twice.aStatics[2].iValue, 1);

        const SvxLoopRun div =
            RunInLoop(object, functions["div"], SeededArguments(functions["div"], 0), eLoop, 0);
        EXPECT_EQ(div.aiOutcomes, std::vector<int32_t>{CvxHXLCall::evxFailed});
        EXPECT_EQ(div.iFailure, 28005);
        EXPECT_NE(div.strErrors.find("28005"), std::string::npos) << div.strErrors;

        const SvxLoopRun name = RunInLoop(object, functions["name"], {}, eLoop, 0,
                                          SvxLifeCycle{&functions["@construct"], &functions["@destroy"]});
        EXPECT_EQ(name.aiOutcomes, std::vector<int32_t>(3, CvxHXLCall::evxFinished));
        EXPECT_EQ(name.strResultText, "text xy");
        EXPECT_EQ(name.aStatics.at(1).strObject, "string \"xy\"");
        // A word is alike when its number is, or when it names an alike object.
        EXPECT_EQ((SvxStaticWord{5, "string \"xy\""}), (SvxStaticWord{7, "string \"xy\""}));
        EXPECT_EQ((SvxStaticWord{5, "string \"xy\""}), (SvxStaticWord{5, ""}));
        EXPECT_NE((SvxStaticWord{5, "string \"xy\""}), (SvxStaticWord{7, "string \"xz\""}));
        EXPECT_NE((SvxStaticWord{5, ""}), (SvxStaticWord{7, ""}));

        const SvxLoopRun nap = RunInLoop(object, functions["nap"], {}, eLoop, 0);
        EXPECT_EQ(nap.aiOutcomes, (std::vector<int32_t>{CvxHXLCall::evxSuspended, CvxHXLCall::evxSuspended,
                                                        CvxHXLCall::evxFinished}));
        EXPECT_EQ(nap.auTops.size(), 2u);
        EXPECT_EQ(nap.aabStacks.size(), 2u);
        EXPECT_EQ(nap.strPrinted, "5\n");

        // A step budget ends a call as a failure.
        EXPECT_EQ(
            RunInLoop(object, functions["twice"], SeededArguments(functions["twice"], 3), eLoop, 2).iFailure,
            28002);
    }
}

// --- the programs of the test files --------------------------------------------------------------------

// The string literals of C++ source, each with the literals adjacent to it joined as the compiler joins them
// and its simple escapes read; comments, character literals and raw strings are passed over.
std::vector<std::string> StringLiterals(const std::string& strCpp)
{
    std::vector<std::string> astrLiterals;
    std::string strCurrent;
    bool fInLiteral = false;
    size_t i = 0;
    const auto Escape = [&](char c) -> char
    {
        switch (c)
        {
        case 'n':
            return '\n';
        case 't':
            return '\t';
        case '0':
            return '\0';
        default:
            return c;
        }
    };
    while (i < strCpp.size())
    {
        const char c = strCpp[i];
        if (c == '/' && i + 1 < strCpp.size() && strCpp[i + 1] == '/')
            i = strCpp.find('\n', i) == std::string::npos ? strCpp.size() : strCpp.find('\n', i);
        else if (c == '/' && i + 1 < strCpp.size() && strCpp[i + 1] == '*')
            i = strCpp.find("*/", i + 2) == std::string::npos ? strCpp.size() : strCpp.find("*/", i + 2) + 2;
        else if (c == 'R' && i + 1 < strCpp.size() && strCpp[i + 1] == '"')
        {
            const size_t iOpen = strCpp.find('(', i);
            const std::string strEnd = ")" + strCpp.substr(i + 2, iOpen - i - 2) + "\"";
            const size_t iEnd = iOpen == std::string::npos ? std::string::npos : strCpp.find(strEnd, iOpen);
            i = iEnd == std::string::npos ? strCpp.size() : iEnd + strEnd.size();
        }
        else if (c == '\'')
        {
            for (++i; i < strCpp.size() && strCpp[i] != '\''; ++i)
                if (strCpp[i] == '\\')
                    ++i;
            ++i;
        }
        else if (c == '"')
        {
            fInLiteral = true;
            for (++i; i < strCpp.size() && strCpp[i] != '"'; ++i)
                strCurrent += strCpp[i] == '\\' && i + 1 < strCpp.size() ? Escape(strCpp[++i]) : strCpp[i];
            ++i;
        }
        else
        {
            // A literal ends at anything but white space or another literal's prefix.
            const bool fBetween = std::isspace(static_cast<unsigned char>(c)) != 0 ||
                                  ((c == 'u' || c == 'U' || c == 'L') && i + 1 < strCpp.size() &&
                                   (strCpp[i + 1] == '"' || strCpp[i + 1] == '8'));
            if (fInLiteral && !fBetween)
            {
                astrLiterals.push_back(strCurrent);
                strCurrent.clear();
                fInLiteral = false;
            }
            ++i;
        }
    }
    if (fInLiteral)
        astrLiterals.push_back(strCurrent);
    return astrLiterals;
}

// A literal that reads as a whole program: it publishes something and its braces balance.
bool LooksLikeProgram(const std::string& str)
{
    int32_t iDepth = 0;
    for (char c : str)
    {
        iDepth += c == '{' ? 1 : c == '}' ? -1 : 0;
        if (iDepth < 0)
            return false;
    }
    return iDepth == 0 && str.find("public ") != std::string::npos && str.find('{') != std::string::npos;
}

// The programs of every test file of the folders below the source tree, each once.
std::set<std::string> TestFilePrograms()
{
    std::set<std::string> setPrograms;
    for (const char* pszFolder : {"Generic/Hxl/Compiler/tests", "Generic/Hxl/Library/tests", "Host/tests"})
    {
        const std::filesystem::path folder = std::filesystem::path(NIVREL_SOURCE_DIR) / pszFolder;
        if (!std::filesystem::is_directory(folder))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            if (entry.path().extension() != ".cpp")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string strCpp((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (const std::string& strLiteral : StringLiterals(strCpp))
                if (LooksLikeProgram(strLiteral))
                    setPrograms.insert(strLiteral);
        }
    }
    return setPrograms;
}

TEST(TwoLoops, TheLiteralsOfTheTestFilesAreReadAsTheCompilerReadsThem)
{
    const std::string strCpp = "x = \"public int f() \" // a \"comment\"\n  u\"{ return '\\\"'; }\";\n"
                               "c = '\"'; /* \"not\" */ s = R\"(raw \"text\")\" \"a\\nb\" ;";
    EXPECT_EQ(StringLiterals(strCpp), (std::vector<std::string>{"public int f() { return '\"'; }", "a\nb"}));
    EXPECT_TRUE(LooksLikeProgram("public int f() { return 1; }"));
    EXPECT_FALSE(LooksLikeProgram("public int k() { return "));
    EXPECT_FALSE(LooksLikeProgram("int f() { return 1; }"));
}

TEST(TwoLoops, EveryProgramOfTheTestFilesRunsAlikeInBothLoops)
{
    const std::set<std::string> setPrograms = TestFilePrograms();
    ASSERT_FALSE(setPrograms.empty()) << "no programs found below " << NIVREL_SOURCE_DIR;
    int32_t cCompiled = 0;
    int32_t cCalls = 0;
    for (const std::string& strSource : setPrograms)
    {
        const SvxCompared compared = CompileAndCompare(strSource);
        cCompiled += compared.fCompiled ? 1 : 0;
        cCalls += compared.cCalls;
        for (const std::string& strDifference : compared.astrDifferences)
            ADD_FAILURE() << strSource << "\n" << strDifference;
    }
    std::cout << setPrograms.size() << " programs found, " << cCompiled << " compiled, " << cCalls
              << " calls compared\n";
    RecordProperty("programs", static_cast<int>(setPrograms.size()));
    RecordProperty("compiled", cCompiled);
    RecordProperty("calls", cCalls);
    EXPECT_GT(cCompiled, 0);
}

// --- a table over the language ----------------------------------------------------------------------------

struct SvxProgram
{
    const char* pszName;
    // What of the compiler the program stands on, named when it fails to compile; every program must.
    const char* pszNeeds;
    const char* pszSource;
};

constexpr const char* kCalls = "overload resolution and the operators";
constexpr const char* kStatements = "statements";
constexpr const char* kMembers = "member access";

const SvxProgram kPrograms[] = {
    {"Constants", nullptr, "public int one() { return 1; } public double half() { return 0.5; }"},
    // The header's largest stack depth covers the automatic variables, however little the body evaluates.
    {"Locals", nullptr,
     "public int c() { int a; int b; int k; return 1; }\n"
     "public double d(int n) { int k = 0; double x; int i = 0; int j = 0; return 0.5; }"},
    {"Arithmetic", kCalls,
     "public int mix(int a, int b) { return (a << 33) + a / b - a % b; }\n"
     "public int wrap(int a) { return a * 2147483647 + (a << 31) - (a >> 1); }\n"
     "public float fl(float x) { return x * x / 3.0 - x; }\n"
     "public double db(double x) { return x / 7.0 + x * x; }"},
    {"DivisionByZero", kCalls, "public int div(int a, int b) { return a / (b - b); }"},
    {"Comparisons", kCalls,
     "public int cmp(int a, float f, double d) { return (a < 3) + (f >= 1.5) * 2 + (d != 0.25) * 4 + "
     "(a == 5) * 8; }\npublic int both(int a, int b) { return a && b; }\n"
     "public int either(int a, int b) { return a || b; }\npublic int not(int a) { return !a; }"},
    {"Conversions", kCalls,
     "public int trunc(double d) { return d; }\npublic float toFloat(int i) { return i; }\n"
     "public double toDouble(float f) { return f; }\npublic char ch(int i) { return 'A'; }"},
    {"Statics", kCalls,
     "static int count = 5; public int next() { count += 1; return count; }\n"
     "static double total = 0.5; public double add(double d) { total = total + d; return total; }"},
    {"Strings", kCalls, "public string hi() { return \"Hello, \" + \"world\"; }"},
    // Public names are the process's: a "main" here would clash with the test files' programs that declare
    // it with another signature when every case runs in one process.
    {"Print", kCalls, "public void shout() { print(6 * 7); print(0.1); print('A'); }"},
    {"Factorial", kStatements, "public int fact(int n) { if (n <= 1) return 1; return n * fact(n - 1); }"},
    {"Sum", kStatements,
     "public int sum(int n) { int s = 0; for (int i = 1; i <= n; i++) s += i; return s; }"},
    {"SquaresLoop", kStatements,
     "public int loop(int n) { int s = 0; for (int i = 0; i < n; i++) s = s + i * i % 7; return s; }"},
    // Loops of one update and the step and test that the fast loop carries out as one record: upwards and
    // down, the stepped variable updated, a division by zero in a later turn, and a budget run out.
    {"UpdateAndStepLoops", kStatements,
     "public int sq(int n) { int s = 0; for (int i = 0; i < n; i++) s += i * i; return s; }\n"
     "public int down(int n) { int s = 1; for (int i = n; i > 0; i--) s -= i * 3; return s; }\n"
     "public int quot(int n) { int s = 0; for (int i = -2; i <= n; i++) s = n / i; return s; }\n"
     "public int self(int n) { int i = 1; for (; i < n; i++) i += i | n; return i; }\n"
     "public int shifts(int n) { int s = 1; for (int i = n; i != 40; i++) s = s << n; return s; }"},
    {"SwitchTable", kStatements,
     "public int pick(int v) { switch (v) { case 1: return 10; case 3: return 30; case 5: return 50; "
     "default: return -1; } }"},
    {"SwitchCompareList", kStatements,
     "public int far(int v) { switch (v) { case 0: return 1; case 100: return 2; case -2147483648: return 3; "
     "case 2147483647: return 4; } return 0; }"},
    {"WhileDoBreakContinue", kStatements,
     "public int walk(int n) { int s = 0; int i = 0; while (1) { i++; if (i > n) break; if (i % 2) "
     "continue; s += i; } do { s = s * 2; n--; } while (n > 0); return s; }"},
    {"NestedLoopsAndConditional", kStatements,
     "public int grid(int n) { int s = 0; for (int i = 0; i < n; i++) for (int j = 0; j < i; j++) s += i > j "
     "? i - j : j; return s; }"},
    {"EndlessLoop", kStatements, "public int spin(int n) { while (n >= 0) n = n + 0; return n; }"},
    // A function that never returns still reads its arguments.
    {"EndlessLoopReadingItsArgument", nullptr,
     "public void forever(int n) { while (1) n; }\n"
     "public int also(int n, double d) { while (1) n + d; return 0; }"},
    {"DeepRecursion", kStatements, "public int down(int n) { return down(n + 1) + 1; }"},
    {"Unreachable", kStatements, "public int f() { return 1; print(2); }"},
    {"Shifts", "the algebraic rewriting",
     "public int sh(int x) { return (x << 20) << 20; }\npublic int k(int x) { return (x + 3) + 4; }\n"
     "public int m(int x, int y) { return (x + 1) + (y - 1) + 5 - (y + 2); }\n"
     "public float q(float x, float y) { return x / (y * 4.0); }"},
    {"StructMembers", kMembers,
     "struct P { int x; int y; }; public int s(int a, int b) { P p; p.x = a; p.y = b; return p.x * 10 + "
     "p.y; }"},
    {"VectorMembers", kMembers,
     "public float vy() { vector v = Vector(1, 2, 3); v.y = 5; return v.y + v.z; }"},
    {"Sleep", kCalls, "public int nap(int n) { sleep(1.0); print(n); sleep(0.5); return n + 1; }"},
};

class TwoLoopsProgram : public ::testing::TestWithParam<SvxProgram>
{
};

TEST_P(TwoLoopsProgram, RunsAlikeInBothLoops)
{
    const SvxProgram& program = GetParam();
    const SvxCompared compared = CompileAndCompare(program.pszSource);
    ASSERT_TRUE(compared.fCompiled) << "a regression in "
                                    << (program.pszNeeds != nullptr ? program.pszNeeds : "") << ": "
                                    << program.pszSource << "\n"
                                    << compared.strErrors;
    EXPECT_GT(compared.cCalls, 0) << program.pszSource;
    for (const std::string& strDifference : compared.astrDifferences)
        ADD_FAILURE() << program.pszSource << "\n" << strDifference;
}

INSTANTIATE_TEST_SUITE_P(Language, TwoLoopsProgram, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<SvxProgram>& info) { return info.param.pszName; });

} // namespace
} // namespace Quillomere::Test
