// The vrmlnodes module object: the browser it owns, its registration of the library's descriptions, symbols
// and HXL functions, and the library's entry points.
#include "VRMLNodes/vrmlmodule.h"

#include "VRMLNodes/anchor.h"
#include "VRMLNodes/audioclip.h"
#include "VRMLNodes/background.h"
#include "VRMLNodes/billboard.h"
#include "VRMLNodes/bindingstack.h"
#include "VRMLNodes/browser.h"
#include "VRMLNodes/browserhxl.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/indexedfaceset.h"
#include "VRMLNodes/indexedlineset.h"
#include "VRMLNodes/interpolators.h"
#include "VRMLNodes/lod.h"
#include "VRMLNodes/navigationinfo.h"
#include "VRMLNodes/proximitysensor.h"
#include "VRMLNodes/scriptnode.h"
#include "VRMLNodes/sound.h"
#include "VRMLNodes/timesensor.h"
#include "VRMLNodes/vrmladapter.h"
#include "VRMLNodes/vrmlcamera.h"
#include "VRMLNodes/vrmlevents.h"
#include "VRMLNodes/vrmlscale.h"
#include "VRMLNodes/vrmlswitch.h"

#include "Core/model/core.h"
#include "Core/model/registrypaths.h"
#include "Core/script/hxlfunction.h"

#include <sstream>

namespace Quillomere
{

namespace
{

// One step of the registration: what RegisterResources runs (with the module that owns what it registers),
// and what FreeResources runs in its place.
struct SvxRegistration
{
    void (*pfnRegister)(CvxModule* pModule);
    void (*pfnRemove)();
};

template <class A>
void RegisterWith(CvxModule* pModule)
{
    if constexpr (requires { A::RegisterDescription(pModule); })
        A::RegisterDescription(pModule);
    else
        A::RegisterDescription();
}

template <class A>
constexpr SvxRegistration Registration()
{
    return {&RegisterWith<A>, &A::RemoveDescription};
}

// The library's descriptions in the order they are registered and removed.
constexpr SvxRegistration kRegistrations[] = {
    Registration<CvxAttrEventInfo>(),
    Registration<CvxAttrVRMLScale>(),
    Registration<CvxAttrVRMLTimeSensor>(),
    Registration<CvxAttrVRMLProximitySensor>(),
    Registration<CvxAttrScriptNode>(),
    // The 80 event objects: fields, eventIns, eventOuts, exposedFields, each kind in type-code order.
    {[](CvxModule*) { RegisterVRMLEventDescriptions(); }, &RemoveVRMLEventDescriptions},
    Registration<CvxAttrVRMLCamera>(),
    Registration<CvxAttrIndexedFaceSet>(),
    Registration<CvxAttrIndexedLineSet>(),
    Registration<CvxAttrPointSet>(),
    Registration<CvxAttrVRMLSound>(),
    Registration<CvxAttrVRMLAudioClip>(),
    Registration<CvxAttrScalarInterpolator>(),
    Registration<CvxAttrOrientationInterpolator>(),
    Registration<CvxAttrPositionInterpolator>(),
    Registration<CvxAttrColorInterpolator>(),
    Registration<CvxAttrCoordinateInterpolator>(),
    Registration<CvxAttrNormalInterpolator>(),
    Registration<CvxAttrVRMLAnchor>(),
    Registration<CvxAttrVRMLBackground>(),
    Registration<CvxAttrNavigationInfo>(),
    Registration<CvxAttrSwitch>(),
    Registration<CvxAttrBillBoard>(),
    Registration<CvxAttrLOD>(),
    Registration<CvxAttrVRMLAdapter>(),
};

} // namespace

CvxModuleVRMLNodes::CvxModuleVRMLNodes(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString(RegistryPaths::Narrow::kModuleVRMLNodes), CvxString("The Nivrel project"),
                CvxString("VRML attribute module for NIVREL"), 1, 0),
      m_pWorld(pWorld), m_pBrowser(nullptr)
{
    SetpVRMLNodesModule(this);
    m_pBrowser = new CvxVRMLBrowser(this);
}

CvxModuleVRMLNodes::~CvxModuleVRMLNodes()
{
    delete m_pBrowser;
    m_pBrowser = nullptr;
    if (pVRMLNodesModule() == this)
        SetpVRMLNodesModule(nullptr);
}

void CvxModuleVRMLNodes::RegisterResources()
{
    for (const SvxRegistration& step : kRegistrations)
        step.pfnRegister(this);
}

void CvxModuleVRMLNodes::FreeResources()
{
    for (const SvxRegistration& step : kRegistrations)
        step.pfnRemove();
}

void CvxModuleVRMLNodes::AcquireResources()
{
    CvxNodeBindingStack::RegisterBindSymbols(this);
    PublishHxlFunctions(BrowserHxlFunctions(), this);
    CvxAttrScriptNode::AcquireSymbols();
    CvxAttrVRMLAdapter::AcquireSymbols(this);
    RegisterIndexedFaceSetEvaluate();
    RegisterIndexedLineSetEvaluate();
    RegisterPointSetEvaluate();
}

void CvxModuleVRMLNodes::ReleaseResources()
{
    RemoveIndexedFaceSetEvaluate();
    RemoveIndexedLineSetEvaluate();
    RemovePointSetEvaluate();
    WithdrawHxlFunctions(BrowserHxlFunctions(), this);
    CvxAttrVRMLAdapter::ReleaseSymbols();
    CvxNodeBindingStack::RemoveBindSymbols();
}

void CvxModuleVRMLNodes::Enter(CvxWorld* pWorld, CvxModule** ppModule)
{
    CvxCore::Diagnostic(CvxString(u"-- Initialising VRMLNodes module."));
    if (pVRMLNodesModule() == nullptr)
    {
        auto* pModule = new CvxModuleVRMLNodes(pWorld);
        std::ostringstream address;
        address << static_cast<const void*>(pModule);
        CvxCore::Diagnostic(CvxString(u"-- Module registered at ") + CvxString(address.str().c_str()));
    }
    if (ppModule != nullptr)
        *ppModule = pVRMLNodesModule();
}

void CvxModuleVRMLNodes::Exit()
{
    delete pVRMLNodesModule();
}

} // namespace Quillomere

extern "C"
{

    void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule)
    {
        Quillomere::CvxModuleVRMLNodes::Enter(pWorld, ppModule);
    }

    void ModuleExitPoint()
    {
        // The loader's fetches end here, not in its static destructor (see AbandonEntries).
        Quillomere::CvxAttrVRMLAudioClip::Loader().AbandonEntries();
        Quillomere::CvxModuleVRMLNodes::Exit();
    }

} // extern "C"
