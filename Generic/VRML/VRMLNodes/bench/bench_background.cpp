// The Background's geometry: a full rebuild after a property write, at the default ring size and at a fine
// one, and the cost of an interface call that finds the geometry current (the case of every frame).
#include "VRMLNodes/background.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/world.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace Quillomere
{
namespace
{

// A background with four sky bands and two ground bands on an entity of a world of its own.
class CvxBenchBackground
{
public:
    explicit CvxBenchBackground(int32_t cSegments)
    {
        static const bool s_fStarted = []
        {
            CvxCore::RegisterResources();
            CvxAttrVRMLBackground::RegisterDescription();
            return true;
        }();
        (void)s_fStarted;
        m_pWorld = new CvxWorld(CvxString(u"Bench"));
        m_pBg = static_cast<CvxAttrVRMLBackground*>(
            CvxAttrVRMLBackground::Create(new CvxEntity(m_pWorld->pentRoot())));
        const float afSky[] = {30.0f, 60.0f, 80.0f, 100.0f};
        for (int32_t i = 0; i < 5; ++i)
            m_pBg->SetImmediatePropertyValue(
                CvxPropertyValueColor(CvxTransparentColor(0.1f * i, 0.2f, 1.0f, 1.0f)),
                {CvxAttrVRMLBackground::kPropSkyColors, i});
        for (int32_t i = 0; i < 4; ++i)
            m_pBg->SetImmediatePropertyValue(CvxPropertyValueFloat(afSky[i]),
                                             {CvxAttrVRMLBackground::kPropSkyAngles, i});
        for (int32_t i = 0; i < 3; ++i)
            m_pBg->SetImmediatePropertyValue(
                CvxPropertyValueColor(CvxTransparentColor(0.2f, 0.1f * i, 0.0f, 1.0f)),
                {CvxAttrVRMLBackground::kPropGroundColors, i});
        m_pBg->SetImmediatePropertyValue(CvxPropertyValueFloat(45.0f),
                                         {CvxAttrVRMLBackground::kPropGroundAngles, 0});
        m_pBg->SetImmediatePropertyValue(CvxPropertyValueFloat(80.0f),
                                         {CvxAttrVRMLBackground::kPropGroundAngles, 1});
        m_pBg->SetImmediatePropertyValue(CvxPropertyValueInt(cSegments),
                                         {CvxAttrVRMLBackground::kPropSegments});
    }
    CvxBenchBackground(const CvxBenchBackground&) = delete;
    CvxBenchBackground& operator=(const CvxBenchBackground&) = delete;
    ~CvxBenchBackground() { CvxWorld::Delete(m_pWorld); }

    CvxAttrVRMLBackground& Background() { return *m_pBg; }

private:
    CvxWorld* m_pWorld = nullptr;
    CvxAttrVRMLBackground* m_pBg = nullptr;
};

// A write followed by the next frame's first interface call: one whole build.
void BM_BackgroundRebuild(benchmark::State& state)
{
    CvxBenchBackground bench(static_cast<int32_t>(state.range(0)));
    CvxAttrVRMLBackground& bg = bench.Background();
    for (auto _ : state)
    {
        bg.SetImmediatePropertyValue(CvxPropertyValueInt(1), {CvxAttrVRMLBackground::kPropTopMaterial});
        benchmark::DoNotOptimize(bg.NumIFacets(nullptr));
    }
    state.counters["facets"] = bg.NumIFacets(nullptr);
}
BENCHMARK(BM_BackgroundRebuild)->Arg(4)->Arg(64);

// What a frame pays when nothing changed: the four arrays read through their interfaces.
void BM_BackgroundCurrent(benchmark::State& state)
{
    CvxBenchBackground bench(4);
    CvxAttrVRMLBackground& bg = bench.Background();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bg.Vertices(nullptr).Data());
        benchmark::DoNotOptimize(bg.Colors(nullptr).Data());
        benchmark::DoNotOptimize(bg.Coordinates(nullptr).Data());
        benchmark::DoNotOptimize(bg.IFacets(nullptr).Data());
    }
}
BENCHMARK(BM_BackgroundCurrent);

} // namespace
} // namespace Quillomere
