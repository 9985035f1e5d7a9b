// libFuzzer target of the ECMAScript back end: any text as a Script node's script is parsed and run through
// initialize, an eventIn, eventsProcessed and shutdown with the node's fields and eventOuts in reach; a
// script error is an error-list entry, a script that runs on is stopped by its call's time budget, and
// nothing else happens to the process.
#include "JsEngine/ecmabackend.h"
#include "JsEngine/scriptworld.h"

#include "Core/io/fetch.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevents.h"
#include "VRMLNodes/vrmlmodule.h"

#include <cstdint>
#include <cstring>
#include <memory>

namespace
{

using namespace Quillomere;

CvxScriptEngineMarshallingThread* g_pThread = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartScriptWorld();
    g_pThread = new CvxScriptEngineMarshallingThread;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cSize)
{
    CvxVRMLBrowser& browser = *CvxVRMLBrowser::pTheBrowser();
    auto* pWorld = new CvxWorld(CvxString(u"Fuzz"));
    browser.BindWorld(pWorld);
    auto* pTable = new CvxAttrEventInfo(new CvxEntity(pWorld->pentRoot()));
    auto* pIn = AddScriptEvent<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTable, u"set_fraction", u"(f)v");
    AddScriptEvent<CvxVRMLEventIn<SvxVRMLSFBool>>(pTable, u"flag", u"(b)v");
    AddScriptEvent<CvxVRMLField<SvxVRMLSFInt32>>(pTable, u"count", u"(i)v");
    AddScriptEvent<CvxVRMLField<SvxVRMLSFTime>>(pTable, u"when", u"(d)v");
    auto* pOut = AddScriptEvent<CvxVRMLEventOut<SvxVRMLSFFloat>>(pTable, u"out_changed", u"(f)v");
    auto* pColour = AddScriptEvent<CvxVRMLEventOut<SvxVRMLSFColor>>(pTable, u"colour", u"(c)v");
    pOut->AddRoute(pTable->Entity()->ID(), pIn->PublicID());
    (void)pColour;

    auto* pBuffer = new CvxURLBuffer(nullptr);
    pBuffer->Bytes().SetCount(int32_t(cSize));
    if (cSize > 0)
        std::memcpy(pBuffer->Bytes().Data(), pData, cSize);
    {
        CvxECMAScriptBackEnd backEnd(*g_pThread, pBuffer, pTable->Entity());
        backEnd.Engine().SetTimeBudget(100);
        for (int32_t i = 0; i < pTable->cElements(); ++i)
            backEnd.AddEvent(pTable->apEvents().Data()[i]);
        backEnd.Initialise();
        SvxVRMLSFFloat value{0.25f};
        pIn->SetValue(&value, 4, 1.0, pWorld, 0, 0);
        backEnd.ProcessEvent(0, nullptr, 0, 1.0);
        browser.FlushEvents();
        backEnd.ProcessEvent(1, nullptr, 0, 2.0);
        backEnd.EventsProcessed();
        backEnd.Shutdown();
    }
    browser.BindWorld(nullptr);
    CvxWorld::Delete(pWorld);
    CvxCore::arcError().Reset();
    return 0;
}
