// Benchmarks of the event cascade through the browser: records posted and processed in time order, one
// queued send along N routes delivered by a world update, and a value passed down a chain of N routed
// exposedFields within one update.
#include "VRMLNodes/bench/vrml_bench.h"
#include "VRMLNodes/browser.h"

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevents.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/regentry.h"
#include "Core/model/world.h"

#include <benchmark/benchmark.h>

namespace Quillomere
{
namespace
{

// A browsing world of n nodes with an event table each and the browser bound to it.
struct SvxScene
{
    explicit SvxScene(int32_t n) : m_idValue(BenchValueID()), m_browser(nullptr)
    {
        m_pWorld = new CvxWorld(CvxString(u"Benchmark"));
        for (int32_t i = 0; i < n; ++i)
            m_apNodes[i] = new CvxAttrEventInfo(new CvxEntity(m_pWorld->pentRoot()));
        m_browser.BindWorld(m_pWorld);
    }
    ~SvxScene()
    {
        m_browser.BindWorld(nullptr);
        CvxWorld::Delete(m_pWorld);
    }
    template <class E>
    E* AddEvent(int32_t iNode)
    {
        auto* pEvent = new E();
        pEvent->SetPublicID(m_idValue);
        CvxAttrEventInfo* pNode = m_apNodes.Data()[iNode];
        (*pNode)[pNode->cElements()] = pEvent;
        return pEvent;
    }
    int32_t EntityOf(int32_t iNode) const { return m_apNodes.Data()[iNode]->Entity()->ID(); }

    // The core is started before the browser looks its symbols up.
    int32_t m_idValue;
    CvxVRMLBrowser m_browser;
    CvxWorld* m_pWorld;
    CvxContiguousArray<CvxAttrEventInfo*> m_apNodes;
};

// N records for N nodes posted at rising times, then processed.
void BM_PostAndProcess(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    SvxScene scene(n);
    for (int32_t i = 0; i < n; ++i)
        scene.AddEvent<CvxVRMLEventIn<SvxVRMLSFFloat>>(i);
    double dTime = 1.0;
    for (auto _ : state)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            dTime += 1.0e-6;
            scene.m_browser.PostEvent(new CvxVRMLEventPending<SvxVRMLSFFloat>(
                CvxVRMLDestination<SvxVRMLSFFloat>(scene.EntityOf(i), BenchValueID()), SvxVRMLSFFloat{0.5f},
                dTime, scene.m_pWorld));
        }
        scene.m_browser.Update(dTime);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// One eventOut routed to the eventIns of N nodes: one queued send, one update.
void BM_FanOutUpdate(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    SvxScene scene(n + 1);
    auto* pOut = scene.AddEvent<CvxVRMLEventOut<SvxVRMLSFFloat>>(0);
    for (int32_t i = 1; i <= n; ++i)
    {
        scene.AddEvent<CvxVRMLEventIn<SvxVRMLSFFloat>>(i);
        pOut->AddRoute(scene.EntityOf(i), BenchValueID());
    }
    double dTime = 1.0;
    for (auto _ : state)
    {
        SvxVRMLSFFloat value{0.5f};
        pOut->SetValue(&value, 4, dTime, scene.m_pWorld, 1, 0);
        scene.m_browser.Update(dTime);
        dTime += 1.0;
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// A chain of N exposedFields, each routed to the next: one value passed down the chain in one update.
void BM_ChainUpdate(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    SvxScene scene(n);
    CvxVRMLExposedField<SvxVRMLSFVec3F>* pFirst = nullptr;
    for (int32_t i = 0; i < n; ++i)
    {
        auto* pField = scene.AddEvent<CvxVRMLExposedField<SvxVRMLSFVec3F>>(i);
        if (i + 1 < n)
            pField->AddRoute(scene.EntityOf(i + 1), BenchValueID());
        if (i == 0)
            pFirst = pField;
    }
    RunChainFrames(state, pFirst, scene.m_pWorld, [&](double dTime) { scene.m_browser.Update(dTime); });
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_PostAndProcess)->Arg(1)->Arg(64)->Arg(1024);
BENCHMARK(BM_FanOutUpdate)->Arg(1)->Arg(64)->Arg(1024);
BENCHMARK(BM_ChainUpdate)->Arg(1)->Arg(64)->Arg(1024);

} // namespace
} // namespace Quillomere
