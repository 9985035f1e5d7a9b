// Reading and writing generated worlds of 10,000, 100,000 and 1,000,000 entities in the text, binary and
// release forms: entities per second, megabytes per second and, for reading, the heap a read world keeps per
// entity. A plain world is a tree of bare entities; a named one gives every entity a name, every fourth a
// note and every tenth a geometry-like attribute.
#include "SceneStore/arcstdbin.h"
#include "SceneStore/arcstdin.h"
#include "SceneStore/arcstdout.h"
#include "SceneStore/scenestore.h"

#include "SceneStore/tests/modules/sceneattrs.h"
#include "support/scenes.h"

#include "Core/io/stream.h"
#include "Core/io/url.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace Quillomere
{
namespace
{

constexpr int32_t kFanOut = 10;

using Test::EvxForm;
using Test::Save;

enum class EvxContent
{
    Plain,
    Named,
};

// The core and the test types, started once for the program.
void StartOnce()
{
    static const bool s_fStarted = []
    {
        CvxCore::RegisterResources();
        (new CvxModuleSceneStore(&CvxCore::wldSystem()))->RegisterResources();
        SceneTest::RegisterTypes(nullptr);
        return true;
    }();
    (void)s_fStarted;
}

// The bytes the heap holds now, small blocks and mapped ones alike.
int64_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}

void Describe(CvxEntity* pEntity, int32_t i)
{
    pEntity->SetstrName(CvxString(u"Entity ") + CvxString(i, evxBaseDecimal));
    if (i % 4 == 0)
    {
        CvxAttribute* pNote = SceneTest::Make<SceneTest::CvxNote>(pEntity);
        static_cast<SceneTest::CvxNote*>(pNote)->m_strRemark = CvxString(u"a remark about this entity");
    }
    if (i % 10 == 0)
    {
        auto* pGeometry =
            static_cast<SceneTest::CvxAllTypes*>(SceneTest::Make<SceneTest::CvxAllTypes>(pEntity));
        pGeometry->m_vPosition =
            CvxVector3D(0.5f * static_cast<float>(i), 1.25f, -3.0f / static_cast<float>(i + 1));
        pGeometry->m_mTransform.SetElement(3, 0, static_cast<float>(i) * 0.1f);
        pGeometry->m_mTransform.SetElement(3, 1, 2.0f);
        for (int32_t k = 0; k < 16; ++k)
            pGeometry->m_aiInts.push_back(i + k);
    }
}

// A tree of cEntities entities, ten children each.
CvxWorld* MakeWorld(int32_t cEntities, EvxContent content)
{
    CvxWorld* pWorld = new CvxWorld(CvxString(u"Generated"));
    std::vector<CvxEntity*> apEntities(static_cast<size_t>(cEntities));
    for (int32_t i = 0; i < cEntities; ++i)
    {
        CvxEntity* pEntity = i == 0 ? new CvxEntity(pWorld) : new CvxEntity(apEntities[(i - 1) / kFanOut]);
        if (i == 0)
            pWorld->AddRoot(pEntity);
        apEntities[static_cast<size_t>(i)] = pEntity;
        if (content == EvxContent::Named)
            Describe(pEntity, i);
    }
    return pWorld;
}

// The generated world of the benchmark that runs now. Only one large world is alive at a time: the one of
// another size or content is deleted before the next is made, and readers drop it once they have its file.
struct SvxGenerated
{
    int32_t cEntities = 0;
    EvxContent content = EvxContent::Plain;
    CvxWorld* pWorld = nullptr;
};
SvxGenerated g_generated;

void DropWorld()
{
    if (g_generated.pWorld != nullptr)
        CvxWorld::Delete(g_generated.pWorld);
    g_generated.pWorld = nullptr;
}

CvxWorld& World(int32_t cEntities, EvxContent content)
{
    StartOnce();
    if (g_generated.pWorld == nullptr || g_generated.cEntities != cEntities || g_generated.content != content)
    {
        DropWorld();
        g_generated = SvxGenerated{cEntities, content, MakeWorld(cEntities, content)};
    }
    return *g_generated.pWorld;
}

// The file of the generated world in one form, made once.
const std::string& File(int32_t cEntities, EvxContent content, EvxForm form)
{
    static std::map<std::tuple<int32_t, EvxContent, EvxForm>, std::string> s_files;
    const auto key = std::make_tuple(cEntities, content, form);
    auto it = s_files.find(key);
    if (it == s_files.end())
        it = s_files.emplace(key, Save(World(cEntities, content), form)).first;
    return it->second;
}

void SetRates(benchmark::State& state, int32_t cEntities, size_t cBytes)
{
    const double dIterations = static_cast<double>(state.iterations());
    state.counters["entities_per_s"] =
        benchmark::Counter(dIterations * cEntities, benchmark::Counter::kIsRate);
    state.counters["MB_per_s"] =
        benchmark::Counter(dIterations * static_cast<double>(cBytes) / 1e6, benchmark::Counter::kIsRate);
    state.counters["file_bytes"] = static_cast<double>(cBytes);
}

void BM_Write(benchmark::State& state, EvxContent content, EvxForm form)
{
    const int32_t cEntities = static_cast<int32_t>(state.range(0));
    CvxWorld& world = World(cEntities, content);
    size_t cBytes = 0;
    for (auto _ : state)
    {
        const std::string strFile = Save(world, form);
        cBytes = strFile.size();
        benchmark::DoNotOptimize(strFile.data());
    }
    SetRates(state, cEntities, cBytes);
}

void BM_Read(benchmark::State& state, EvxContent content, EvxForm form)
{
    const int32_t cEntities = static_cast<int32_t>(state.range(0));
    const std::string& strFile = File(cEntities, content, form);
    DropWorld();
    const bool fBinary = form != EvxForm::Text;
    int64_t cKept = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const int64_t cBefore = HeapInUse();
        state.ResumeTiming();
        CvxWorld* pWorld = new CvxWorld(CvxString());
        {
            auto pStream = std::make_unique<CvxMemoryInputStream>(strFile.data(), strFile.size());
            const CvxURL url(CvxString(fBinary ? u"bench.qwb" : u"bench.qws"));
            std::unique_ptr<CvxArchiveStdIn> pReader =
                fBinary ? std::make_unique<CvxArchiveStdInBin>(std::move(pStream), url)
                        : std::make_unique<CvxArchiveStdIn>(std::move(pStream), url);
            pReader->Load(*pWorld);
        }
        state.PauseTiming();
        cKept = HeapInUse() - cBefore;
        CvxWorld::Delete(pWorld);
        state.ResumeTiming();
    }
    SetRates(state, cEntities, strFile.size());
    state.counters["bytes_per_entity"] = static_cast<double>(cKept) / cEntities;
}

void Sizes(benchmark::internal::Benchmark* pBenchmark)
{
    pBenchmark->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_Read, PlainText, EvxContent::Plain, EvxForm::Text)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Read, PlainBinary, EvxContent::Plain, EvxForm::Binary)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Read, NamedText, EvxContent::Named, EvxForm::Text)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Read, NamedBinary, EvxContent::Named, EvxForm::Binary)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Read, NamedRelease, EvxContent::Named, EvxForm::Release)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Write, PlainText, EvxContent::Plain, EvxForm::Text)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Write, PlainBinary, EvxContent::Plain, EvxForm::Binary)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Write, NamedText, EvxContent::Named, EvxForm::Text)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Write, NamedBinary, EvxContent::Named, EvxForm::Binary)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Write, NamedRelease, EvxContent::Named, EvxForm::Release)->Apply(Sizes);

} // namespace
} // namespace Quillomere
