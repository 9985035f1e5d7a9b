// The whole compile's speed, source text to verified code, in lines per second of a generated source of
// 10,000 functions; and the squares loop compiled from source with n = 1,000,000 in the plain loop, in the
// fast loop and as the same C++ loop, in one run. The loops' items are turns.
#include "twoloops.h"

#include "Hxl/Compiler/textsource.h"

#include "Executor/hxlobject.h"
#include "Executor/interpreter.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/world.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace
{

using namespace Quillomere;

constexpr int32_t kFunctions = 10000;
constexpr int32_t kTurns = 1000000;

const char* const kSquaresLoop =
    "public int loop(int n) { int s = 0; for (int i = 0; i < n; i++) s = s + i * i % 7; return s; }";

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

// The same loop in C++, int arithmetic wrapping as HXL's does.
int32_t SquaresSum(int32_t n)
{
    uint32_t uSum = 0;
    for (int32_t i = 0; i < n; ++i)
        uSum += static_cast<uint32_t>(
            static_cast<int32_t>(static_cast<uint32_t>(i) * static_cast<uint32_t>(i)) % 7);
    return static_cast<int32_t>(uSum);
}

// The loop compiled once; empty text, or why it cannot run (it does not compile, or sums otherwise than C++).
struct SvxCompiledLoop
{
    SvxCompiledLoop()
    {
        CvxErrorList errors;
        pObject = &Test::CompileOnNewEntity(World(), CvxString::FromUTF8(kSquaresLoop), errors);
        if (errors.cErrors() != 0 || !pObject->HoldsCode())
        {
            strProblem = "waits for statements and the operators: " + FirstError(errors);
            return;
        }
        for (const Test::SvxPublicFunction& function : Test::CallablePublics(*pObject))
            if (function.strName == "loop" && function.strSignature == "(i)i")
                iFunction = function.iFunction;
        for (int32_t n : {0, 10, 1000})
            if (iFunction < 0 || Sum(n, CvxHXLCall::evxLoopFast) != SquaresSum(n) ||
                Sum(n, CvxHXLCall::evxLoopPlain) != SquaresSum(n))
                strProblem = "the compiled loop does not sum as C++ does (n = " + std::to_string(n) + ")";
    }

    int32_t Sum(int32_t n, CvxHXLCall::EvxLoop eLoop) const
    {
        CvxHXLCall call(pObject->Program(), iFunction, &n, sizeof(n));
        int32_t iSum = 0;
        if (call.Run(0.0, 0, eLoop) == CvxHXLCall::evxFinished && call.Result().size() == sizeof(iSum))
            std::memcpy(&iSum, call.Result().data(), sizeof(iSum));
        else
            iSum = -1;
        return iSum;
    }

    CvxAttrHXLObject* pObject = nullptr;
    int32_t iFunction = -1;
    std::string strProblem;
};

const SvxCompiledLoop& CompiledLoop()
{
    static const SvxCompiledLoop s_loop;
    return s_loop;
}

void RunLoop(benchmark::State& state, CvxHXLCall::EvxLoop eLoop)
{
    const SvxCompiledLoop& loop = CompiledLoop();
    if (!loop.strProblem.empty())
    {
        state.SkipWithError(loop.strProblem.c_str());
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(loop.Sum(kTurns, eLoop));
    state.SetItemsProcessed(state.iterations() * kTurns);
}

void BM_CompiledLoopPlain(benchmark::State& state)
{
    RunLoop(state, CvxHXLCall::evxLoopPlain);
}
BENCHMARK(BM_CompiledLoopPlain)->Unit(benchmark::kMillisecond);

void BM_CompiledLoopFast(benchmark::State& state)
{
    RunLoop(state, CvxHXLCall::evxLoopFast);
}
BENCHMARK(BM_CompiledLoopFast)->Unit(benchmark::kMillisecond);

// n is hidden from the optimiser and the sum kept, so that the loop is run, not folded.
void BM_CompiledLoopCxx(benchmark::State& state)
{
    int32_t n = kTurns;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(SquaresSum(n));
    }
    state.SetItemsProcessed(state.iterations() * kTurns);
}
BENCHMARK(BM_CompiledLoopCxx)->Unit(benchmark::kMillisecond);

} // namespace
