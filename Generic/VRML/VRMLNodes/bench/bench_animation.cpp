// Benchmarks of animation through the frame step, with the module loaded through its entry point: a value
// passed down a chain of routed exposedFields in one frame, and TimeSensors driving interpolators, one sensor
// fanned out to all of them or one sensor for each.
#include "VRMLNodes/bench/vrml_bench.h"
#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/interpolators.h"
#include "VRMLNodes/timesensor.h"
#include "VRMLNodes/vrmlevents.h"
#include "VRMLNodes/vrmlmodule.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/regentry.h"
#include "Core/model/world.h"
#include "Core/runtime/framestep.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace Quillomere
{
namespace
{

// The core and the module, started on the first call and kept for the program.
CvxVRMLBrowser& Browser()
{
    static CvxVRMLBrowser* const s_pBrowser = []
    {
        CvxCore::RegisterResources();
        CvxModule* pModule = nullptr;
        ModuleEntryPoint(&CvxCore::wldSystem(), &pModule);
        pModule->RegisterResources();
        pModule->AcquireResources();
        return CvxVRMLBrowser::pTheBrowser();
    }();
    return *s_pBrowser;
}

int32_t Symbol(const char16_t* pszName, const char16_t* pszSignature)
{
    return CvxRegistrySymbol::CreateOrFind(CvxString(pszName), CvxString(pszSignature), nullptr, nullptr)
        ->ID();
}

// A world bound to the browser, taken down with the benchmark.
struct SvxScene
{
    SvxScene() : m_browser(Browser()), m_pWorld(new CvxWorld(CvxString(u"Animation")))
    {
        m_browser.BindWorld(m_pWorld);
    }
    ~SvxScene()
    {
        m_browser.BindWorld(nullptr);
        CvxWorld::Delete(m_pWorld);
    }
    CvxAttrEventInfo* NewNode() const { return new CvxAttrEventInfo(new CvxEntity(m_pWorld->pentRoot())); }
    template <class E>
    static E* Add(CvxAttrEventInfo* pNode, int32_t idPublic)
    {
        auto* pEvent = new E();
        pEvent->SetPublicID(idPublic);
        (*pNode)[pNode->cElements()] = pEvent;
        return pEvent;
    }
    // A PositionInterpolator node from (0, 0, 0) to (1, 2, 3), whose set_fraction writes its "Fraction"; the
    // node's entity ID, to route fractions to.
    int32_t NewInterpolator() const
    {
        CvxAttrEventInfo* pNode = NewNode();
        auto* pInterpolator = new CvxAttrPositionInterpolator(pNode->Entity());
        pInterpolator->SetImmediatePropertyValue(CvxPropertyValueFloat(1.0f), {3, 1});
        pInterpolator->SetImmediatePropertyValue(CvxPropertyValueVector3D(CvxVector3D(1.0f, 2.0f, 3.0f)),
                                                 {5, 1});
        auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pNode, Symbol(u"set_fraction", u"(f)v"));
        const int32_t idNative[] = {kPropIDNativeAttribute};
        pIn->SetPropertyValue(idNative, CvxPropertyValueInt(pInterpolator->ID()));
        pIn->aPropertyID()[0] = CvxAttrPositionInterpolator::kPropIDFraction;
        Add<CvxVRMLEventOut<SvxVRMLSFVec3F>>(pNode, Symbol(u"value_changed", u"(j)v"));
        return pNode->Entity()->ID();
    }
    // A looping TimeSensor node with its fraction_changed eventOut.
    CvxVRMLEventOutBase* NewSensor() const
    {
        CvxAttrEventInfo* pNode = NewNode();
        auto* pSensor = new CvxAttrVRMLTimeSensor(pNode->Entity());
        pSensor->SetImmediatePropertyValue(CvxPropertyValueInt(1), {CvxAttrVRMLTimeSensor::kPropIDLoop});
        pSensor->SetImmediatePropertyValue(CvxPropertyValueDouble(1.0),
                                           {CvxAttrVRMLTimeSensor::kPropIDStartTime});
        return Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pNode, Symbol(u"fraction_changed", u"(f)v"));
    }

    CvxVRMLBrowser& m_browser;
    CvxWorld* m_pWorld;
};

// A chain of N exposedFields, each routed to the next: a value set on the first passes down the chain within
// one frame. Events: the N values taken.
void BM_FrameChain(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    SvxScene scene;
    const int32_t idValue = Symbol(u"translation", u"(j)v");
    CvxVRMLEvent* pFirst = nullptr;
    CvxVRMLExposedField<SvxVRMLSFVec3F>* pPrevious = nullptr;
    for (int32_t i = 0; i < n; ++i)
    {
        CvxAttrEventInfo* pNode = scene.NewNode();
        auto* pField = SvxScene::Add<CvxVRMLExposedField<SvxVRMLSFVec3F>>(pNode, idValue);
        if (pPrevious != nullptr)
            pPrevious->AddRoute(pNode->Entity()->ID(), idValue);
        pPrevious = pField;
        if (i == 0)
            pFirst = pField;
    }
    RunChainFrames(state, pFirst, scene.m_pWorld,
                   [&](double dTime) { StepWorldFrame(scene.m_pWorld, dTime); });
    state.counters["events/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n, benchmark::Counter::kIsRate);
}

// The frames of a scene whose sensors run from time 1 on, one a hundredth of a second apart. Events per
// frame: each sensor's fraction_changed (the only eventOut its node has), and each interpolator's
// set_fraction and value_changed.
void RunFrames(benchmark::State& state, SvxScene& scene, int64_t cEventsPerFrame)
{
    double dTime = 1.0;
    for (auto _ : state)
    {
        StepWorldFrame(scene.m_pWorld, dTime);
        dTime += 0.01;
    }
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(state.iterations() * cEventsPerFrame),
                                                    benchmark::Counter::kIsRate);
}

// One looping TimeSensor whose fraction_changed is routed to N interpolators.
void BM_FrameSensorFanOut(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    SvxScene scene;
    CvxVRMLEventOutBase* pFraction = scene.NewSensor();
    const int32_t idSetFraction = Symbol(u"set_fraction", u"(f)v");
    for (int32_t i = 0; i < n; ++i)
        pFraction->AddRoute(scene.NewInterpolator(), idSetFraction);
    RunFrames(state, scene, 1 + 2 * static_cast<int64_t>(n));
}

// N looping TimeSensors, each routed to an interpolator of its own.
void BM_FrameSensorPairs(benchmark::State& state)
{
    const int32_t n = static_cast<int32_t>(state.range(0));
    SvxScene scene;
    const int32_t idSetFraction = Symbol(u"set_fraction", u"(f)v");
    for (int32_t i = 0; i < n; ++i)
        scene.NewSensor()->AddRoute(scene.NewInterpolator(), idSetFraction);
    RunFrames(state, scene, 3 * static_cast<int64_t>(n));
}

BENCHMARK(BM_FrameChain)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameSensorFanOut)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameSensorPairs)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Quillomere
