// Speed of the library's handlers called as the executor calls them: an int variable's compound assignment,
// a string concatenation (two objects in, one out), a text built by appends to a string variable, a list
// append, and a vector sum.
#include "Hxl/Library/libraryfunctions.h"

#include "Core/base/handles.h"
#include "Core/model/core.h"
#include "Core/script/executor.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string_view>

namespace Quillomere
{
namespace
{

constexpr uint32_t kArguments = 1024;

PvxNativeFunction Handler(std::u16string_view name, std::u16string_view signature)
{
    for (const SvxLibraryFunction& row : LibraryFunctions())
        if (name == row.name && signature == row.signature)
            return row.handler;
    return nullptr;
}

struct SvxBench
{
    SvxBench() { CvxCore::RegisterResources(); }
};

void Start()
{
    static SvxBench s_bench;
}

// The block's words at the argument area, the top after them.
void Lay(CvxExecutorState& state, const int32_t* piWords, uint32_t cWords)
{
    std::memcpy(state.StackBase() + kArguments, piWords, cWords * 4);
    state.SetStackTop(kArguments + cWords * 4);
}

void BM_IntCompoundAssignment(benchmark::State& bench)
{
    Start();
    CvxExecutorState state(nullptr, nullptr);
    const uint32_t uVariable = state.MakeReference(evxRegionStack, 0, 4);
    const PvxNativeFunction pfn = Handler(u"operator+=", u"(&i,i)i");
    const int32_t aiBlock[] = {static_cast<int32_t>(uVariable), 3};
    for (auto _ : bench)
    {
        Lay(state, aiBlock, 2);
        pfn(&state);
        benchmark::DoNotOptimize(state.StackTop());
    }
    bench.SetItemsProcessed(bench.iterations());
}
BENCHMARK(BM_IntCompoundAssignment);

// A handler of two handle arguments and a handle result, both arguments one object.
void RunBinary(benchmark::State& bench, const char16_t* pszName, const char16_t* pszSignature,
               CvxObject* pObject)
{
    Start();
    CvxExecutorState state(nullptr, nullptr);
    const PvxNativeFunction pfn = Handler(pszName, pszSignature);
    const CvxObjectHandleBase hObject(pObject);
    for (auto _ : bench)
    {
        CvxObjectHandleBase hFirst(hObject);
        CvxObjectHandleBase hSecond(hObject);
        const int32_t aiBlock[] = {hFirst.Release(), hSecond.Release()};
        Lay(state, aiBlock, 2);
        pfn(&state);
        CvxObjectHandleBase hResult(state.PopObjectHandle());
        benchmark::DoNotOptimize(hResult.Get());
    }
    bench.SetItemsProcessed(bench.iterations());
}

void BM_StringConcatenation(benchmark::State& bench)
{
    RunBinary(bench, u"operator+", u"(S,S)s", new CvxObjectString(u"hello"));
}
BENCHMARK(BM_StringConcatenation);

// n appends of "ab" to a string variable, as "s += \"ab\"" makes them: the time per append stays the same as
// n doubles.
void BM_StringBuilding(benchmark::State& bench)
{
    Start();
    CvxExecutorState state(nullptr, nullptr);
    const uint32_t uVariable = state.MakeReference(evxRegionStack, 0, 4);
    const PvxNativeFunction pfn = Handler(u"operator+=", u"(&s,S)&s");
    const CvxObjectHandleBase hText(static_cast<CvxObject*>(new CvxObjectString(u"ab")));
    const int64_t cAppends = bench.range(0);
    for (auto _ : bench)
    {
        state.SetReferencedHandle(uVariable,
                                  CvxObjectHandleBase(static_cast<CvxObject*>(new CvxObjectString())));
        for (int64_t i = 0; i < cAppends; ++i)
        {
            CvxObjectHandleBase hArgument(hText);
            const int32_t aiBlock[] = {static_cast<int32_t>(uVariable), hArgument.Get()};
            Lay(state, aiBlock, 2);
            state.StackHandleMarks().Set(kArguments + 4, hArgument.Release());
            pfn(&state);
        }
        benchmark::DoNotOptimize(state.ReferencedHandle(uVariable));
    }
    bench.SetItemsProcessed(bench.iterations() * cAppends);
    state.SetReferencedHandle(uVariable, CvxObjectHandleBase());
}
BENCHMARK(BM_StringBuilding)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ListAppend(benchmark::State& bench)
{
    Start();
    CvxExecutorState state(nullptr, nullptr);
    const uint32_t uVariable = state.MakeReference(evxRegionStack, 0, 4);
    const PvxNativeFunction pfn = Handler(u"operator+=", u"(&!I,I)&!i");
    auto* pList = new CvxObjectDynArray<int32_t>();
    state.SetReferencedHandle(uVariable, CvxObjectHandleBase(static_cast<CvxObject*>(pList)));
    const int32_t aiBlock[] = {static_cast<int32_t>(uVariable), 7};
    for (auto _ : bench)
    {
        if (pList->Count() >= 4096)
            pList->SetCount(0);
        Lay(state, aiBlock, 2);
        pfn(&state);
        benchmark::DoNotOptimize(state.StackTop());
    }
    bench.SetItemsProcessed(bench.iterations());
    state.SetReferencedHandle(uVariable, CvxObjectHandleBase());
}
BENCHMARK(BM_ListAppend);

void BM_VectorSum(benchmark::State& bench)
{
    RunBinary(bench, u"operator+", u"(J,J)j", new CvxObjectVector(1.0f, 2.0f, 3.0f));
}
BENCHMARK(BM_VectorSum);

} // namespace
} // namespace Quillomere
