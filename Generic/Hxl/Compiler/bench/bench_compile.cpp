// The whole compile's speed, source text to verified code, in lines per second of a generated source of
// 10,000 functions; and loops compiled from source in the plain loop, in the fast loop and as the same C++,
// with their times against C++'s.
#include "Hxl/Compiler/tests/twoloops/twoloops.h"

#include "Hxl/Compiler/textsource.h"

#include "Executor/hxlobject.h"
#include "Executor/interpreter.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/world.h"

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace
{

using namespace Quillomere;

constexpr int32_t kFunctions = 10000;
constexpr int32_t kTurns = 1000000;

// The core with the executor, the compiler and the run-time library, and a world whose entities carry the
// compiled objects; it runs until the program ends.
CvxWorld& World()
{
    static CvxWorld* s_pWorld = []
    {
        StartCoreWithCompiler(CvxString(NIVREL_MODULE_DIR), true);
        return new CvxWorld(CvxString(u"Bench"));
    }();
    return *s_pWorld;
}

// n private functions of five lines each, every one with an argument, a local, arithmetic, an if and a call
// of the one before it, and a public function that calls the last.
std::string Functions(int32_t n, int32_t* pcLines)
{
    std::string s = "int f0(int a)\n{\n    return a;\n}\n";
    *pcLines = 4;
    for (int32_t i = 1; i < n; ++i)
    {
        const std::string strI = std::to_string(i);
        s += "int f" + strI + "(int a)\n{\n    int b = a * " + strI +
             " + 3;\n    if (b > 100) b = b % 100;\n" + "    return f" + std::to_string(i - 1) +
             "(b) + b;\n}\n";
        *pcLines += 6;
    }
    s += "public int top(int a) { return f" + std::to_string(n - 1) + "(a); }\n";
    *pcLines += 1;
    return s;
}

// The first error of a compile, for the reason a benchmark cannot run.
std::string FirstError(CvxErrorList& errors)
{
    std::string str = Test::MessageLines(errors, 1, 20000);
    return str.empty() ? "no code" : str.substr(0, str.size() - 1);
}

void BM_CompileFunctions(benchmark::State& state)
{
    int32_t cLines = 0;
    const CvxString strSource = CvxString::FromUTF8(Functions(static_cast<int32_t>(state.range(0)), &cLines));
    for (auto _ : state)
    {
        CvxErrorList errors;
        CvxAttrHXLObject& object = Test::CompileOnNewEntity(World(), strSource, errors);
        const bool fCompiled = errors.cErrors() == 0 && object.HoldsCode();
        state.PauseTiming();
        const std::string strError = fCompiled ? std::string() : FirstError(errors);
        delete object.Entity();
        state.ResumeTiming();
        if (!fCompiled)
        {
            state.SkipWithError(("waits for statements and calls: " + strError).c_str());
            break;
        }
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(cLines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lines"] = cLines;
}
// 10,000 functions, and a tenth of them to show how the time grows with the source.
BENCHMARK(BM_CompileFunctions)->Arg(1000)->Arg(kFunctions)->Unit(benchmark::kMillisecond);

// One public function of n statements, and one that returns a sum of n terms, which is refused once it
// nests deeper than the compiler allows: both in time linear in n.
std::string LongFunction(int32_t n, int32_t* pcLines)
{
    std::string s = "public int f(int a)\n{\n    int s = 0;\n";
    for (int32_t i = 0; i < n; ++i)
        s += "    s = s + a * " + std::to_string(i % 7) + ";\n";
    s += "    return s;\n}\n";
    *pcLines = n + 5;
    return s;
}

std::string LongSum(int32_t n, int32_t* pcLines)
{
    std::string s = "public int f(int a) { return a";
    for (int32_t i = 1; i < n; ++i)
        s += "+a";
    *pcLines = 1;
    return s + "; }\n";
}

void CompileGenerated(benchmark::State& state, std::string (*pfnSource)(int32_t, int32_t*))
{
    int32_t cLines = 0;
    const CvxString strSource = CvxString::FromUTF8(pfnSource(static_cast<int32_t>(state.range(0)), &cLines));
    for (auto _ : state)
    {
        CvxErrorList errors;
        CvxAttrHXLObject& object = Test::CompileOnNewEntity(World(), strSource, errors);
        state.PauseTiming();
        delete object.Entity();
        state.ResumeTiming();
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(cLines), benchmark::Counter::kIsIterationInvariantRate);
    state.SetComplexityN(state.range(0));
}

void BM_CompileLongFunction(benchmark::State& state)
{
    CompileGenerated(state, &LongFunction);
}
BENCHMARK(BM_CompileLongFunction)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_CompileLongSum(benchmark::State& state)
{
    CompileGenerated(state, &LongSum);
}
BENCHMARK(BM_CompileLongSum)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity();

// The benchmark's loops, each as HXL source and as the same C++ (int arithmetic wrapping as HXL's does), with
// the argument a run takes. Each runs in the plain loop, in the fast loop and as C++; the ratios of the two
// loops' times against C++'s are printed after the runs.
using PvxCxxLoop = int64_t (*)(int32_t n);

uint32_t Wrapped(int32_t i)
{
    return static_cast<uint32_t>(i);
}

int64_t SquaresMod7(int32_t n)
{
    uint32_t uSum = 0;
    for (int32_t i = 0; i < n; ++i)
        uSum += Wrapped(static_cast<int32_t>(Wrapped(i) * Wrapped(i)) % 7);
    return static_cast<int32_t>(uSum);
}

int64_t Squares(int32_t n)
{
    uint32_t uSum = 0;
    for (int32_t i = 0; i < n; ++i)
        uSum += Wrapped(i) * Wrapped(i);
    return static_cast<int32_t>(uSum);
}

// The double's bits, so that the result compares exactly.
int64_t DoubleSquares(int32_t n)
{
    double s = 0.0;
    double x = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        s += x * x;
        x += 1.0;
    }
    return std::bit_cast<int64_t>(s);
}

int32_t Fibonacci(int32_t n)
{
    return n < 2 ? n : static_cast<int32_t>(Wrapped(Fibonacci(n - 1)) + Wrapped(Fibonacci(n - 2)));
}

int64_t FibonacciLoop(int32_t n)
{
    return Fibonacci(n);
}

int64_t Collatz(int32_t n)
{
    int32_t cTotal = 0;
    for (int32_t k = 1; k <= n; ++k)
        for (int32_t x = k; x != 1; ++cTotal)
            x = x % 2 == 0 ? x / 2 : static_cast<int32_t>(3 * Wrapped(x) + 1);
    return cTotal;
}

struct SvxLoop
{
    const char* pszName;
    // Defines the public function "loop<name>" (the world's public functions differ in their names).
    const char* pszSource;
    int32_t n;
    PvxCxxLoop pfnCxx;
    // 'i' or 'd': the result's type, and whether the loop counts as an int or a double loop.
    char cResult;
};

const SvxLoop kLoops[] = {
    {"SquaresMod7",
     "public int loopSquaresMod7(int n) { int s = 0; for (int i = 0; i < n; i++) s = s + i * i % 7; "
     "return s; }",
     kTurns, &SquaresMod7, 'i'},
    {"IntSquares",
     "public int loopIntSquares(int n) { int s = 0; for (int i = 0; i < n; i++) s += i * i; return s; }",
     10000000, &Squares, 'i'},
    {"DoubleSquares",
     "public double loopDoubleSquares(int n) { double s = 0.0; double x = 0.0; for (int i = 0; i < n; i++) { "
     "s += x * x; "
     "x += 1.0; } return s; }",
     10000000, &DoubleSquares, 'd'},
    {"Fibonacci",
     "public int loopFibonacci(int n) { if (n < 2) return n; return loopFibonacci(n - 1) + loopFibonacci(n - "
     "2); "
     "}",
     27, &FibonacciLoop, 'i'},
    {"Collatz",
     "public int loopCollatz(int n) { int total = 0; for (int k = 1; k <= n; k++) { int x = k; while (x != "
     "1) { if "
     "(x % 2 == 0) x = x / 2; else x = 3 * x + 1; total++; } } return total; }",
     100000, &Collatz, 'i'},
};

// A loop compiled once; empty text, or why it cannot run (it does not compile, or gives otherwise than C++).
struct SvxCompiledLoop
{
    explicit SvxCompiledLoop(const SvxLoop& loop) : loop(loop)
    {
        CvxErrorList errors;
        pObject = &Test::CompileOnNewEntity(World(), CvxString::FromUTF8(loop.pszSource), errors);
        if (errors.cErrors() != 0 || !pObject->HoldsCode())
        {
            strProblem = "does not compile: " + FirstError(errors);
            return;
        }
        const std::string strSignature = std::string("(i)") + loop.cResult;
        for (const Test::SvxPublicFunction& function : Test::CallablePublics(*pObject))
            if (function.strName == "loop" + std::string(loop.pszName) &&
                function.strSignature == strSignature)
                iFunction = function.iFunction;
        for (int32_t n : {0, 1, 10, 25})
            if (iFunction < 0 || Run(n, CvxHXLCall::evxLoopFast) != loop.pfnCxx(n) ||
                Run(n, CvxHXLCall::evxLoopPlain) != loop.pfnCxx(n))
                strProblem = "the compiled loop does not give what C++ gives (n = " + std::to_string(n) + ")";
    }

    int64_t Run(int32_t n, CvxHXLCall::EvxLoop eLoop) const
    {
        CvxHXLCall call(pObject->Program(), iFunction, &n, sizeof(n));
        if (call.Run(0.0, 0, eLoop) != CvxHXLCall::evxFinished)
            return -1;
        if (loop.cResult == 'd' && call.Result().size() == sizeof(double))
        {
            int64_t iBits = 0;
            std::memcpy(&iBits, call.Result().data(), sizeof(iBits));
            return iBits;
        }
        int32_t iResult = 0;
        if (call.Result().size() != sizeof(iResult))
            return -1;
        std::memcpy(&iResult, call.Result().data(), sizeof(iResult));
        return iResult;
    }

    const SvxLoop& loop;
    CvxAttrHXLObject* pObject = nullptr;
    int32_t iFunction = -1;
    std::string strProblem;
};

const SvxCompiledLoop& CompiledLoop(const SvxLoop& loop)
{
    static std::map<const SvxLoop*, std::unique_ptr<SvxCompiledLoop>> s_loops;
    std::unique_ptr<SvxCompiledLoop>& pLoop = s_loops[&loop];
    if (pLoop == nullptr)
        pLoop = std::make_unique<SvxCompiledLoop>(loop);
    return *pLoop;
}

void RunLoop(benchmark::State& state, const SvxLoop& loop, CvxHXLCall::EvxLoop eLoop)
{
    const SvxCompiledLoop& compiled = CompiledLoop(loop);
    if (!compiled.strProblem.empty())
    {
        state.SkipWithError(compiled.strProblem.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(compiled.Run(loop.n, eLoop));
}

// n is hidden from the optimiser and the result kept, so that the loop is run, not folded.
void RunCxx(benchmark::State& state, const SvxLoop& loop)
{
    int32_t n = loop.n;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(loop.pfnCxx(n));
    }
}

// BM_Loop/<loop>/<Plain, Fast or Cxx>.
const bool g_fLoopsRegistered = []
{
    for (const SvxLoop& loop : kLoops)
    {
        const std::string strName = std::string("BM_Loop/") + loop.pszName + "/";
        benchmark::RegisterBenchmark((strName + "Plain").c_str(), [&loop](benchmark::State& state)
                                     { RunLoop(state, loop, CvxHXLCall::evxLoopPlain); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((strName + "Fast").c_str(), [&loop](benchmark::State& state)
                                     { RunLoop(state, loop, CvxHXLCall::evxLoopFast); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((strName + "Cxx").c_str(),
                                     [&loop](benchmark::State& state) { RunCxx(state, loop); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// The console's report, and after it each compile's lines per second and each loop's times in the two loops
// as multiples of C++'s. The times compared are processor times: on a shared machine the wall clock also
// counts the time others' work held the core, which says nothing of either loop.
class CvxRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& aRuns) override
    {
        ConsoleReporter::ReportRuns(aRuns);
        for (const Run& run : aRuns)
        {
            // With repetitions, the median of each benchmark's runs (reported after them) is the figure.
            const bool fMedian = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !fMedian))
                continue;
            const std::string strName = run.run_name.str();
            m_times[strName] = run.GetAdjustedCPUTime();
            if (const auto it = run.counters.find("lines/s"); it != run.counters.end())
                m_linesPerSecond[strName] = it->second.value;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        if (!m_linesPerSecond.empty())
        {
            GetOutputStream() << "\nCompile speed (source lines a second of processor time):\n";
            for (const auto& [strName, dLines] : m_linesPerSecond)
            {
                char szLine[160];
                std::snprintf(szLine, sizeof(szLine), "%-34s %10.0f lines/s\n", strName.c_str(), dLines);
                GetOutputStream() << szLine;
            }
        }
        std::string strLines;
        for (const SvxLoop& loop : kLoops)
        {
            const std::string strName = std::string("BM_Loop/") + loop.pszName + "/";
            const auto itCxx = m_times.find(strName + "Cxx");
            if (itCxx == m_times.end() || !(itCxx->second > 0.0))
                continue;
            char szLine[160];
            auto ratio = [&](const char* pszLoop)
            {
                const auto it = m_times.find(strName + pszLoop);
                return it != m_times.end() ? it->second / itCxx->second : 0.0;
            };
            std::snprintf(szLine, sizeof(szLine), "%-14s %-6s  fast %6.1fx C++  plain %6.1fx C++\n",
                          loop.pszName, loop.cResult == 'd' ? "double" : "int", ratio("Fast"),
                          ratio("Plain"));
            strLines += szLine;
        }
        if (!strLines.empty())
            GetOutputStream() << "\nProcessor time against C++ (g++ -O2 of the same loop):\n" << strLines;
    }

private:
    std::map<std::string, double> m_times;
    std::map<std::string, double> m_linesPerSecond;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    CvxRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
