// The squares loop of n = 1,000,000 turns in the plain loop, in the fast loop and as the same C++ loop, in
// one run: the fast loop's distance from compiled code and its gain over the plain loop. Items are turns.
#include "Executor/tests/assembler/hxlassembler.h"
#include "Executor/tests/assembler/hxlprograms.h"
#include "Executor/tests/assembler/realnatives.h"

#include "Executor/executormodule.h"
#include "Executor/hxlobject.h"
#include "Executor/interpreter.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/world.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>

namespace Quillomere
{
namespace
{

constexpr int32_t kTurns = 1000000;

struct SvxLoopBench
{
    SvxLoopBench()
    {
        CvxCore::RegisterResources();
        (new CvxModuleExecutor(&CvxCore::wldSystem()))->RegisterResources();
        pNatives = std::make_unique<Test::CvxRealNatives>();
        Test::RegisterNative("record@(i)v");
        pWorld = new CvxWorld(CvxString(u"Bench"));
        pObject = new CvxAttrHXLObject(new CvxEntity(pWorld->pentCreateSceneRoot(), CvxString(u"Thing")));
        Test::Assemble(Test::Programs::kSquaresLoop).WriteTo(*pObject);
        if (!pObject->HoldsCode())
            throw std::runtime_error("the benchmark's program was refused");
    }

    std::unique_ptr<Test::CvxRealNatives> pNatives;
    CvxWorld* pWorld;
    CvxAttrHXLObject* pObject;
};

SvxLoopBench& Bench()
{
    static SvxLoopBench s_bench;
    return s_bench;
}

// One call of "loop" (function 0) with n; it returns the sum on the call's stack.
void RunLoop(benchmark::State& state, CvxHXLCall::EvxLoop eLoop)
{
    const std::shared_ptr<CvxHXLProgram>& pProgram = Bench().pObject->Program();
    int32_t n = kTurns;
    for (auto _ : state)
    {
        CvxHXLCall call(pProgram, 0, &n, sizeof(n));
        if (call.Run(0.0, 0, eLoop) != CvxHXLCall::evxFinished)
            state.SkipWithError("the loop did not finish");
        benchmark::DoNotOptimize(call.StackBase());
    }
    state.SetItemsProcessed(state.iterations() * kTurns);
}

void BM_SquaresLoopPlain(benchmark::State& state)
{
    RunLoop(state, CvxHXLCall::evxLoopPlain);
}
BENCHMARK(BM_SquaresLoopPlain)->Unit(benchmark::kMillisecond);

void BM_SquaresLoopFast(benchmark::State& state)
{
    RunLoop(state, CvxHXLCall::evxLoopFast);
}
BENCHMARK(BM_SquaresLoopFast)->Unit(benchmark::kMillisecond);

// The same loop in C++, int arithmetic wrapping as HXL's does; n is hidden from the optimiser and the sum
// kept, so that the loop is run, not folded.
void BM_SquaresLoopCxx(benchmark::State& state)
{
    int32_t n = kTurns;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(n);
        uint32_t uSum = 0;
        for (int32_t i = 0; i < n; ++i)
            uSum += static_cast<uint32_t>(
                static_cast<int32_t>(static_cast<uint32_t>(i) * static_cast<uint32_t>(i)) % 7);
        benchmark::DoNotOptimize(uSum);
    }
    state.SetItemsProcessed(state.iterations() * kTurns);
}
BENCHMARK(BM_SquaresLoopCxx)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Quillomere
