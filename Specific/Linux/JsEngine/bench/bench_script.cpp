// Events through an ECMAScript Script node: each delivery calls the script on the engine thread, which adds
// the value to a field and sends the sum on along a route, as a scripted world's cascade does.
#include "JsEngine/ecmabackend.h"
#include "JsEngine/scriptworld.h"

#include "Core/io/fetch.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevents.h"
#include "VRMLNodes/vrmlmodule.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

namespace Quillomere
{
namespace
{

// The core, the VRML module, the converters and one engine thread, started on the first call and kept.
CvxScriptEngineMarshallingThread& Thread()
{
    static CvxScriptEngineMarshallingThread* const s_pThread = []
    {
        StartScriptWorld();
        return new CvxScriptEngineMarshallingThread;
    }();
    return *s_pThread;
}

// 100,000 events a run: the Script's eventIn go adds its value to the field sum and sends sum out, routed to
// another node's eventIn.
void ScriptEvents(benchmark::State& state)
{
    CvxScriptEngineMarshallingThread& thread = Thread();
    CvxVRMLBrowser& browser = *CvxVRMLBrowser::pTheBrowser();
    auto* pWorld = new CvxWorld(CvxString(u"Scripted"));
    browser.BindWorld(pWorld);
    auto* pTable = new CvxAttrEventInfo(new CvxEntity(pWorld->pentRoot()));
    auto* pIn = AddScriptEvent<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTable, u"go", u"(f)v");
    AddScriptEvent<CvxVRMLField<SvxVRMLSFFloat>>(pTable, u"sum", u"(f)v");
    auto* pOut = AddScriptEvent<CvxVRMLEventOut<SvxVRMLSFFloat>>(pTable, u"out", u"(f)v");
    auto* pTarget = new CvxAttrEventInfo(new CvxEntity(pWorld->pentRoot()));
    auto* pReceived = AddScriptEvent<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTarget, u"received", u"(f)v");
    pOut->AddRoute(pTarget->Entity()->ID(), pReceived->PublicID());

    const std::string strScript = "function go(v) { sum = sum + v; out = sum; }";
    auto* pBuffer = new CvxURLBuffer(nullptr);
    pBuffer->Bytes().SetCount(int32_t(strScript.size()));
    std::memcpy(pBuffer->Bytes().Data(), strScript.data(), strScript.size());
    auto pBackEnd = std::make_unique<CvxECMAScriptBackEnd>(thread, pBuffer, pTable->Entity());
    pBackEnd->AddEvent(pIn);
    pBackEnd->Initialise();

    constexpr int32_t kEvents = 100000;
    double dTime = 0.0;
    for (auto _ : state)
        for (int32_t i = 0; i < kEvents; ++i)
        {
            dTime += 0.001;
            SvxVRMLSFFloat value{1.0f};
            pIn->SetValue(&value, 4, dTime, pWorld, 0, 0);
            pBackEnd->ProcessEvent(0, nullptr, 0, dTime);
            browser.FlushEvents();
        }
    state.SetItemsProcessed(state.iterations() * kEvents);

    pBackEnd.reset();
    browser.BindWorld(nullptr);
    CvxWorld::Delete(pWorld);
}
BENCHMARK(ScriptEvents)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Quillomere
