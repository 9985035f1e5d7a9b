// Benchmarks of the frame walk: one frame (Process) of a scene of a few thousand entities, each placed,
// turned, bounded by a sphere and holding a box, drawn by blitrender's DirectDraw device into a headless
// 640 x 480 view, with every entity in view and with half of them culled behind the eye; and the same frame
// shown (Present, whose headless copy into the window's RGBA8 frame costs the same for every scene).
#include "Renderer/bench/benchview.h"

#include "Attributes/camera.h"
#include "Attributes/cullhints.h"
#include "Attributes/transforms.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/world.h"
#include "ShapeGen/box.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

using namespace Quillomere;

// Rows of groups of eight boxes below the scene root, in front of the eye or, for every second group when
// asked, behind it.
CvxWorld* Scene(int32_t cEntities, bool fHalfBehind, CvxAttrCamera*& pCamera)
{
    static int32_t s_iWorld = 0;
    auto* pWorld = new CvxWorld(CvxString(("Bench" + std::to_string(++s_iWorld)).c_str()));
    CvxEntity* pRoot = pWorld->pentCreateSceneRoot();
    pCamera = new CvxAttrCamera(new CvxEntity(pRoot, CvxString("camera")));
    CvxEntity* pGroup = nullptr;
    for (int32_t i = 0; i < cEntities; ++i)
    {
        if (i % 8 == 0)
        {
            pGroup = new CvxEntity(pRoot);
            const bool fBehind = fHalfBehind && (i / 8) % 2 == 1;
            (new CvxAttrPos(pGroup))->SetPosition(CvxVector3D(0.0f, 0.0f, fBehind ? 50.0f : -50.0f));
            (new CvxAttrCullHint(pGroup))->SetEffectiveRadius(20.0f);
        }
        auto* pEntity = new CvxEntity(pGroup);
        const float fAngle = 0.01f * static_cast<float>(i);
        (new CvxAttrPos(pEntity))
            ->SetPosition(CvxVector3D(std::sin(fAngle) * 10.0f, std::cos(fAngle) * 7.0f, 0.0f));
        (new CvxAttrOrient(pEntity))->SetAxisAngle(CvxVector3D(0.0f, 1.0f, 0.0f), fAngle);
        (new CvxAttrCullHint(pEntity))->SetEffectiveRadius(1.0f);
        new CvxAttrBox(pEntity);
    }
    return pWorld;
}

void Frame(benchmark::State& state, bool fHalfBehind, bool fPresent)
{
    const int32_t cEntities = static_cast<int32_t>(state.range(0));
    Bench::CvxBenchView view;
    CvxMultiRenderer& renderer = view.Renderer();
    CvxAttrCamera* pCamera = nullptr;
    CvxWorld* pWorld = Scene(cEntities, fHalfBehind, pCamera);
    renderer.SetRoot(pWorld->pentSceneRoot()->EntityID());
    renderer.SetCameraAttribute(pCamera->AttributeID());
    for (auto _ : state)
    {
        renderer.Process();
        if (fPresent)
            renderer.Present();
    }
    state.SetItemsProcessed(state.iterations() * cEntities);
    state.counters["entities"] = cEntities;
    delete pWorld;
}

void AllInView(benchmark::State& state)
{
    Frame(state, false, false);
}

void HalfCulled(benchmark::State& state)
{
    Frame(state, true, false);
}

void AllInViewPresented(benchmark::State& state)
{
    Frame(state, false, true);
}

BENCHMARK(AllInView)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(HalfCulled)->Arg(1000)->Arg(4000)->Unit(benchmark::kMicrosecond);
BENCHMARK(AllInViewPresented)->Arg(4000)->Unit(benchmark::kMicrosecond);

} // namespace
