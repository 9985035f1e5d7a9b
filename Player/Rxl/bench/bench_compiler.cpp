// Compiling and decompiling a program of 10,000 lines: lines per second.
#include "Rxl/compiler.h"
#include "Rxl/decompiler.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Quillomere;

namespace
{

// Ten thousand lines in the layout the decompiler writes (blocks, comments, one statement a line); about
// three bytes of code a line keeps the program within its 32767 bytes.
std::string TenThousandLines()
{
    std::string text = "long a, b, c;\n";
    static const char* kLines[] = {
        "/* one step */", "if (a > b)",    "{",      "  c = c - 1;", "  waitf;", "}", "",
        "++a;",           "/* the end */", "b = 0;",
    };
    for (int i = 1; i < 10000; ++i)
        text += std::string(kLines[i % 10]) + "\n";
    return text;
}

void CompileTenThousandLines(benchmark::State& state)
{
    const RxlKeywordTable table;
    const std::string source = TenThousandLines();
    for (auto _ : state)
    {
        RxlCompileResult r = CompileBehaviour(table, source);
        benchmark::DoNotOptimize(r.code.data());
        if (!r.Ok())
            state.SkipWithError("the program does not compile");
    }
    state.counters["lines/s"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(CompileTenThousandLines)->Unit(benchmark::kMillisecond);

void DecompileTenThousandLines(benchmark::State& state)
{
    const RxlKeywordTable table;
    const RxlCompileResult compiled = CompileBehaviour(table, TenThousandLines());
    for (auto _ : state)
    {
        RxlDecompileResult r = DecompileBehaviour(table, compiled.code);
        benchmark::DoNotOptimize(r.text.data());
    }
    state.counters["lines/s"] =
        benchmark::Counter(10000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(DecompileTenThousandLines)->Unit(benchmark::kMillisecond);

} // namespace
