// The interpreter's speed: a counting loop and an arithmetic loop in byte code, in instructions a second,
// beside the same loops in C++.
#include "Rxl/tests/assembler/rxlassembler.h"

#include "Rxl/interpreter.h"

#include <benchmark/benchmark.h>

using namespace Quillomere;

namespace
{

constexpr int32_t kTurns = 100000;

// Runs a program of object 1 once per iteration; instructionsPerTurn counts the instructions of one loop
// turn.
void RunLoop(benchmark::State& state, const RxlAssembler& program, int instructionsPerTurn)
{
    EngineArena arena(64ull * 1024 * 1024);
    RxlTestWorld world(arena);
    world.Add(0).firstChild = 1;
    const EAddr chunk = world.SetProgram(1, RxlPrograms::kMain, program.Code());
    RxlInterpreter rxl(arena, world);
    for (auto _ : state)
    {
        if (rxl.RunProgram(chunk, 4) != RxlStatus::kEnded)
            state.SkipWithError("the loop failed");
        benchmark::DoNotOptimize(rxl.Get().payload);
    }
    state.counters["instructions/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kTurns * instructionsPerTurn, benchmark::Counter::kIsRate);
}

// 0; repeat (n) { 1 + }: three instructions a turn (1, +, next).
void BM_RxlCountingLoop(benchmark::State& state)
{
    RxlAssembler a;
    a.Op("0").Int(kTurns).Repeat().Op("1").Op("+").Next().Op("end");
    RunLoop(state, a, 3);
}
BENCHMARK(BM_RxlCountingLoop);

// s = 0; repeat (n) { s = (s * 3 + 7) % 1000 ^ 5 }: nine instructions a turn.
void BM_RxlArithmeticLoop(benchmark::State& state)
{
    RxlAssembler a;
    a.Op("0").Int(kTurns).Repeat().Int(3).Op("*").Int(7).Op("+").Int(1000).Op("%").Int(5).Op("^").Next();
    a.Op("end");
    RunLoop(state, a, 9);
}
BENCHMARK(BM_RxlArithmeticLoop);

void BM_CppCountingLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        int32_t s = 0;
        for (int32_t i = 0; i < kTurns; ++i)
        {
            benchmark::DoNotOptimize(s);
            s += 1;
        }
        benchmark::DoNotOptimize(s);
    }
    state.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTurns * 3, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CppCountingLoop);

void BM_CppArithmeticLoop(benchmark::State& state)
{
    for (auto _ : state)
    {
        int32_t s = 0;
        for (int32_t i = 0; i < kTurns; ++i)
        {
            benchmark::DoNotOptimize(s);
            s = ((s * 3 + 7) % 1000) ^ 5;
        }
        benchmark::DoNotOptimize(s);
    }
    state.counters["instructions/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kTurns * 9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CppArithmeticLoop);

} // namespace
