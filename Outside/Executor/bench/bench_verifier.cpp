// Speed of what happens to every compiled object: verification (alone and behind the stream a compile
// writes), the renumbering a scene writer runs, and the disassembly.
#include "Executor/tests/assembler/hxlassembler.h"
#include "Executor/tests/assembler/hxlprograms.h"

#include "Executor/coderenumber.h"
#include "Executor/disassembler.h"
#include "Executor/executormodule.h"
#include "Executor/hxlobject.h"
#include "Executor/verifier.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/renumber.h"
#include "Core/model/world.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Quillomere
{
namespace
{

// A program of n functions, each a loop over a switch, about 40 words each.
std::string Program(int32_t cFunctions)
{
    std::string strSource;
    std::string strData = ".data\n.int 0\n";
    for (int32_t i = 0; i < cFunctions; ++i)
    {
        const std::string f = "f" + std::to_string(i);
        strSource +=
            f + ": function 16 4\n" + f + "top: autovar 0\nreinterpret_cast<I>@(&I)i\nargument -24\n" +
            "reinterpret_cast<I>@(&I)i\noperator<@(i,i)i\njz @" + f + "end\nautovar 0\n" +
            "reinterpret_cast<I>@(&I)i\nswitch $" + f + "table\n" + f + "base: push_1\ndrop_I\njmp @" + f +
            "next\n" + f + "two: push_D 2.5\ndrop_D\n" + f + "next: autovar 0\nautovar 0\n" +
            "reinterpret_cast<I>@(&I)i\npush_1\noperator+@(i,i)i\noperator=@(&i,i)&i\ndrop_I\n" +
            (i > 0 ? "call_local @f" + std::to_string(i - 1) + "\ndrop_I\n" : "") + "jmp @" + f + "top\n" +
            f + "end: autovar 0\nreinterpret_cast<I>@(&I)i\nreturn 4 4\n";
        strData += f + "table: .int 2\n.int @" + f + "next-@" + f + "base\n.int 1\n.int @" + f + "base-@" +
                   f + "base\n.int 2\n.int @" + f + "two-@" + f + "base\n";
    }
    return strSource + strData;
}

struct SvxBench
{
    SvxBench()
    {
        CvxCore::RegisterResources();
        (new CvxModuleExecutor(&CvxCore::wldSystem()))->RegisterResources();
        for (const char* pszNative : Test::Programs::kNatives)
            Test::RegisterNative(pszNative);
        pWorld = new CvxWorld(CvxString(u"Bench"));
        pObject = new CvxAttrHXLObject(new CvxEntity(pWorld->pentCreateSceneRoot(), CvxString(u"Thing")));
        assembly = Test::Assemble(Program(2000));
        assembly.WriteTo(*pObject);
    }
    CvxWorld* pWorld;
    CvxAttrHXLObject* pObject;
    Test::SvxAssembly assembly;
};

SvxBench& Bench()
{
    static SvxBench s_bench;
    return s_bench;
}

void SetWords(benchmark::State& state)
{
    const int64_t cWords = Bench().pObject->Image().aiCode.Count();
    state.SetItemsProcessed(state.iterations() * cWords);
    state.counters["words"] = static_cast<double>(cWords);
}

void BM_Verify(benchmark::State& state)
{
    const SvxCodeImage& image = Bench().pObject->Image();
    SvxCodeLayout layout;
    CvxString strReason;
    for (auto _ : state)
        benchmark::DoNotOptimize(CvxCodeVerifier::Verify(image, layout, strReason));
    SetWords(state);
}
BENCHMARK(BM_Verify)->Unit(benchmark::kMillisecond);

void BM_CompileStream(benchmark::State& state)
{
    SvxBench& bench = Bench();
    for (auto _ : state)
    {
        bench.assembly.WriteTo(*bench.pObject);
        benchmark::DoNotOptimize(bench.pObject->HoldsCode());
    }
    SetWords(state);
}
BENCHMARK(BM_CompileStream)->Unit(benchmark::kMillisecond);

void BM_RenumberForAWriter(benchmark::State& state)
{
    SvxCodeImage image = Bench().pObject->Image();
    for (auto _ : state)
    {
        CvxRenumber referenced;
        benchmark::DoNotOptimize(RenumberCode(image, referenced));
    }
    SetWords(state);
}
BENCHMARK(BM_RenumberForAWriter)->Unit(benchmark::kMillisecond);

void BM_Disassemble(benchmark::State& state)
{
    const SvxCodeImage& image = Bench().pObject->Image();
    for (auto _ : state)
        benchmark::DoNotOptimize(Disassemble(image));
    SetWords(state);
}
BENCHMARK(BM_Disassemble)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Quillomere
