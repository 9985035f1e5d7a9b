// The front end's speed: scanning a source into tokens, and parsing it, per statement of a long source.
#include "Hxl/Compiler/textsource.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using namespace Quillomere;

// n statements of declarations, arithmetic, literals and control flow.
CvxString Source(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "int v" + std::to_string(i) + " = 0x1f + 017 * 2.5e3; if (v" + std::to_string(i) +
             " <= 10) { s = \"text\\n\" 'Name'; } // comment\n";
    return CvxString::FromUTF8(s);
}

void BM_Scan(benchmark::State& state)
{
    const CvxString strSource = Source(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        SvxHXLFrontEnd front(strSource);
        int64_t cTokens = 0;
        while (front.scanner.Scan() != 0)
            ++cTokens;
        benchmark::DoNotOptimize(cTokens);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Scan)->Arg(1000);

void BM_Parse(benchmark::State& state)
{
    const CvxString strSource = Source(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        SvxHXLFrontEnd front(strSource);
        benchmark::DoNotOptimize(front.parser.Parse());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Parse)->Arg(1000);

} // namespace
