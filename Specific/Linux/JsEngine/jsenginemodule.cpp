// The ECMAScript module object: the engine thread it owns, and the script interface description it enters
// in the registry and takes out again.
#include "JsEngine/jsenginemodule.h"

#include "JsEngine/converters.h"
#include "JsEngine/ecmabackend.h"
#include "JsEngine/marshalling.h"

#include "Core/io/fetch.h"
#include "Core/model/core.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "VRMLNodes/scriptnode.h"

#include <memory>
#include <sstream>

namespace Quillomere
{

CvxModuleJsEngine* CvxModuleJsEngine::s_pInstance = nullptr;
CvxScriptEngineMarshallingThread* CvxModuleJsEngine::s_pThread = nullptr;

CvxModuleJsEngine::CvxModuleJsEngine(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString(RegistryPaths::kModuleJsEngine), CvxString(u"The Nivrel project"),
                CvxString(u"ECMAScript module for NIVREL"), 1, 0)
{
    s_pInstance = this;
    s_pThread = new CvxScriptEngineMarshallingThread;
}

CvxModuleJsEngine::~CvxModuleJsEngine()
{
    delete s_pThread;
    s_pThread = nullptr;
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void CvxModuleJsEngine::Enter(CvxWorld* pWorld, CvxModule** ppModule)
{
    CvxCore::Diagnostic(CvxString(u"-- Initialising JsEngine module."));
    if (s_pInstance == nullptr)
    {
        new CvxModuleJsEngine(pWorld);
        std::ostringstream address;
        address << static_cast<const void*>(s_pInstance);
        CvxCore::Diagnostic(CvxString(u"-- Module registered at ") + CvxString(address.str().c_str()));
    }
    if (ppModule != nullptr)
        *ppModule = s_pInstance;
}

void CvxModuleJsEngine::Exit()
{
    delete s_pInstance;
}

void CvxModuleJsEngine::RegisterResources()
{
    // The description enters itself in the registry, which owns it from then on.
    if (CvxCore::Registry().Find(CvxString(RegistryPaths::kVrmlScriptInterfaceJavaScript)) == nullptr)
        new CvxScriptInterfaceDescription(CvxString(RegistryPaths::kVrmlScriptInterfaceJavaScript),
                                          CreateECMAScriptBackEnd, this, nullptr);
}

void CvxModuleJsEngine::AcquireResources()
{
    RegisterValueConverters();
}

void CvxModuleJsEngine::ReleaseResources() {}

void CvxModuleJsEngine::FreeResources()
{
    delete CvxCore::Registry().Find(CvxString(RegistryPaths::kVrmlScriptInterfaceJavaScript));
}

CvxScriptInterface* CreateECMAScriptBackEnd(CvxURLBuffer* pBuffer, CvxEntity* pEntity)
{
    // The script's bytes are ours from the call on, also when no back end can be made.
    std::unique_ptr<CvxURLBuffer> pOwned(pBuffer);
    CvxScriptEngineMarshallingThread* pThread = CvxModuleJsEngine::pMarshallingThread();
    if (pThread == nullptr)
        return nullptr;
    return new CvxECMAScriptBackEnd(*pThread, pOwned.release(), pEntity);
}

} // namespace Quillomere

extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule)
{
    Quillomere::CvxModuleJsEngine::Enter(pWorld, ppModule);
}

extern "C" void ModuleExitPoint()
{
    Quillomere::CvxModuleJsEngine::Exit();
}
