// The front end's speed: scanning a source into tokens, and parsing it, per statement of a long source and
// per function of a source of many small ones.
#include "Hxl/Compiler/textsource.h"

#include "Core/model/core.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

using namespace Quillomere;

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

// The parse looks operators and construction functions up among the natives, as a compile does; the core
// runs until the program ends.
void StartCore()
{
    static const bool s_fStarted = []
    {
        StartCoreWithCompiler(CvxString(NIVREL_MODULE_DIR));
        return true;
    }();
    (void)s_fStarted;
}

// n statements of declarations, arithmetic, literals and control flow.
CvxString Source(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "int v" + std::to_string(i) + " = 0x1f + 017 * 2.5e3; if (v" + std::to_string(i) +
             " <= 10) { s = \"text\\n\" 'Name'; } // comment\n";
    return CvxString::FromUTF8(s);
}

// n small functions, each with an argument, a local and a call of the one before it.
CvxString Functions(int n)
{
    std::string s = "int f0(int a) { return a; }\n";
    for (int i = 1; i < n; ++i)
        s += "int f" + std::to_string(i) + "(int a) { int b = a + " + std::to_string(i) + "; return f" +
             std::to_string(i - 1) + "(b); }\n";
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

// Parses the source that the maker gives for the benchmark's size, once an iteration.
void Parse(benchmark::State& state, CvxString (*pfnSource)(int))
{
    StartCore();
    const CvxString strSource = pfnSource(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        SvxHXLFrontEnd front(strSource);
        benchmark::DoNotOptimize(front.parser.Parse());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Parse(benchmark::State& state)
{
    Parse(state, &Source);
}
BENCHMARK(BM_Parse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ParseFunctions(benchmark::State& state)
{
    Parse(state, &Functions);
}
BENCHMARK(BM_ParseFunctions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
