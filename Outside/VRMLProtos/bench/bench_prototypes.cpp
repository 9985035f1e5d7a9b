// Benchmarks of the prototype world: building it from the node table, and the copy of one prototype into a
// scene world that the VRML reader makes for every node of a file (duplicated and renumbered).
#include "VRMLProtos/protoworld.h"

#include "Attributes/attrmodule.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevents.h"

#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/renumber.h"
#include "Core/model/world.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace Quillomere
{
namespace
{

// The core with the event model's and the geometry attributes' descriptions, made once for the program.
void Start()
{
    static const bool s_fStarted = []
    {
        CvxCore::RegisterResources();
        CvxAttrEventInfo::RegisterDescription();
        RegisterVRMLEventDescriptions();
        static CvxModuleAttributes s_attributes(&CvxCore::wldSystem());
        s_attributes.RegisterResources();
        return true;
    }();
    benchmark::DoNotOptimize(s_fStarted);
}

void BM_BuildPrototypeWorld(benchmark::State& state)
{
    Start();
    const auto mode = static_cast<EvxVRMLProtoMode>(state.range(0));
    for (auto _ : state)
    {
        CvxWorld* pWorld = NewVRMLPrototypeWorld(mode);
        benchmark::DoNotOptimize(pWorld);
        state.PauseTiming();
        CvxWorld::Delete(pWorld);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildPrototypeWorld)
    ->Arg(evxVRMLProtoEvents)
    ->Arg(evxVRMLProtoNative)
    ->Unit(benchmark::kMicrosecond);

// One node of a file: the prototype copied into the scene world, renumbered and made a root. The scene world
// is emptied every few thousand copies, outside the timing.
void BM_CopyPrototype(benchmark::State& state, const char16_t* pszNode)
{
    Start();
    std::unique_ptr<CvxWorld, void (*)(CvxWorld*)> pProtos(NewVRMLPrototypeWorld(evxVRMLProtoNative),
                                                           &CvxWorld::Delete);
    const CvxEntity* pPrototype = pProtos->FindEntity(CvxString(pszNode));
    CvxWorld* pScene = new CvxWorld(CvxString(u""));
    int32_t cCopies = 0;
    for (auto _ : state)
    {
        CvxRenumber renumber;
        CvxEntity* pCopy = pPrototype->DuplicateEntity(renumber, pScene);
        pCopy->RenumberAll(renumber);
        pScene->AddRoot(pCopy);
        if (++cCopies == 4096)
        {
            state.PauseTiming();
            CvxWorld::Delete(pScene);
            pScene = new CvxWorld(CvxString(u""));
            cCopies = 0;
            state.ResumeTiming();
        }
    }
    CvxWorld::Delete(pScene);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_CopyPrototype, Transform, u"Transform");
BENCHMARK_CAPTURE(BM_CopyPrototype, IndexedFaceSet, u"IndexedFaceSet");
BENCHMARK_CAPTURE(BM_CopyPrototype, SpotLight, u"SpotLight");
BENCHMARK_CAPTURE(BM_CopyPrototype, Shape, u"Shape");

} // namespace
} // namespace Quillomere
