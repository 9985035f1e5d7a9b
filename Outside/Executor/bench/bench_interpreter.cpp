// Speed of running code: the dispatch of fixed instructions, native calls, a loop over an automatic variable
// (references made, loaded through and swept), recursive local calls, and a public call from outside.
#include "Executor/tests/assembler/hxlassembler.h"
#include "Executor/tests/assembler/hxlnatives.h"
#include "Executor/tests/assembler/hxlprograms.h"

#include "Executor/executormodule.h"
#include "Executor/hxlobject.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/regentry.h"
#include "Core/model/world.h"

#include <benchmark/benchmark.h>

#include <string>

namespace Quillomere
{
namespace
{

struct SvxBench
{
    SvxBench()
    {
        CvxCore::RegisterResources();
        (new CvxModuleExecutor(&CvxCore::wldSystem()))->RegisterResources();
        for (const std::string& strNative : Test::NativeNames())
            Test::RegisterNative(strNative);
        pWorld = new CvxWorld(CvxString(u"Bench"));
    }

    // A new object holding the source.
    CvxAttrHXLObject* Object(const std::string& strSource)
    {
        auto* pObject =
            new CvxAttrHXLObject(new CvxEntity(pWorld->pentCreateSceneRoot(), CvxString(u"Thing")));
        Test::Assemble(strSource).WriteTo(*pObject);
        if (!pObject->HoldsCode())
            throw std::runtime_error("the benchmark's program was refused");
        return pObject;
    }

    CvxWorld* pWorld;
};

SvxBench& Bench()
{
    static SvxBench s_bench;
    return s_bench;
}

int32_t Symbol(const char16_t* pszName, const char16_t* pszType)
{
    return CvxRegistrySymbol::Find(CvxString(pszName), CvxString(pszType))->ID();
}

// A public function "f" of n copies of the block, then a return.
std::string Repeated(const std::string& strBlock, int32_t n, int32_t cMaxStack)
{
    std::string strSource = "f: function " + std::to_string(cMaxStack) + " 0\n";
    for (int32_t i = 0; i < n; ++i)
        strSource += strBlock;
    return strSource + "return_v 0\n.data .int 0\n.public f ()v f";
}

void RunRepeated(benchmark::State& state, const std::string& strBlock, int32_t cInstructions)
{
    constexpr int32_t kCopies = 1000;
    CvxAttrHXLObject* pObject = Bench().Object(Repeated(strBlock, kCopies, 16));
    const int32_t idSymbol = Symbol(u"f", u"()v");
    for (auto _ : state)
        pObject->Execute(idSymbol, nullptr, 0, 0.0, nullptr);
    state.SetItemsProcessed(state.iterations() * kCopies * cInstructions);
}

// Fixed instructions only: a push, two conversions and a drop.
void BM_FixedInstructions(benchmark::State& state)
{
    RunRepeated(state, "push_I 5\ncast_(i)d\ncast_(d)i\ndrop_I\n", 4);
}
BENCHMARK(BM_FixedInstructions);

// Native calls: two pushes, an addition by a native, a drop; items are the natives called.
void BM_NativeCalls(benchmark::State& state)
{
    RunRepeated(state, "push_1\npush_1\noperator+@(i,i)i\ndrop_I\n", 1);
}
BENCHMARK(BM_NativeCalls);

// The loop "while (i < n) i = i + 1" over an automatic variable; items are its turns (14 instructions, 6 of
// them natives, 3 references each).
void BM_Loop(benchmark::State& state)
{
    CvxAttrHXLObject* pObject = Bench().Object(Test::Programs::kCount);
    const int32_t idSymbol = Symbol(u"count", u"(i)i");
    const int32_t n = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
        pObject->Execute(idSymbol, const_cast<int32_t*>(&n), 4, 0.0, nullptr);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Loop)->Arg(10000);

// The factorial of 12: items are the local calls (12 of them, 16 instructions each).
void BM_Calls(benchmark::State& state)
{
    CvxAttrHXLObject* pObject = Bench().Object(Test::Programs::kFact);
    const int32_t idSymbol = Symbol(u"fact", u"(i)i");
    const int32_t n = 12;
    for (auto _ : state)
        pObject->Execute(idSymbol, const_cast<int32_t*>(&n), 4, 0.0, nullptr);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Calls);

// A public function that returns at once, called from outside: the cost of a call's stack and frame.
void BM_ExecuteFromOutside(benchmark::State& state)
{
    CvxAttrHXLObject* pObject = Bench().Object(Repeated("", 0, 0));
    const int32_t idSymbol = Symbol(u"f", u"()v");
    for (auto _ : state)
        pObject->Execute(idSymbol, nullptr, 0, 0.0, nullptr);
}
BENCHMARK(BM_ExecuteFromOutside);

} // namespace
} // namespace Quillomere
