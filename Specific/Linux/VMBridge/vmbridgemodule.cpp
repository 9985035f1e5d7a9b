// The Java module object: its Java thread and loader, and the script interface it enters in the registry and
// takes out again.
#include "VMBridge/vmbridgemodule.h"

#include "VMBridge/attrjava.h"
#include "VMBridge/javabackend.h"
#include "VMBridge/javaloader.h"
#include "VMBridge/javathread.h"

#include "Core/model/core.h"
#include "Core/model/registrypaths.h"

#include <sstream>

namespace Quillomere
{

CvxModuleVMBridge* CvxModuleVMBridge::s_pInstance = nullptr;
CvxJavaMarshallingThread* CvxModuleVMBridge::s_pThread = nullptr;
CvxJavaScriptLoader* CvxModuleVMBridge::s_pLoader = nullptr;

CvxModuleVMBridge::CvxModuleVMBridge(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString(RegistryPaths::kModuleJavaRNI), CvxString(u"The Nivrel project"),
                CvxString(u"Java/VRML script executor module (Microsoft RNI) for NIVREL"), 1, 0)
{
    s_pInstance = this;
}

CvxModuleVMBridge::~CvxModuleVMBridge()
{
    delete s_pLoader;
    s_pLoader = nullptr;
    delete s_pThread;
    s_pThread = nullptr;
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void CvxModuleVMBridge::Enter(CvxWorld* pWorld, CvxModule** ppModule, const CvxConstantString& strClassesJar)
{
    CvxCore::Diagnostic(CvxString(u"-- Initialising Java/VRML scripting module for Microsoft RNI."));
    if (s_pInstance == nullptr)
    {
        new CvxModuleVMBridge(pWorld);
        s_pThread = new CvxJavaMarshallingThread(CvxString(strClassesJar));
        std::ostringstream address;
        address << static_cast<const void*>(s_pInstance);
        CvxCore::Diagnostic(CvxString(u"-- Module registered at ") + CvxString(address.str().c_str()));
    }
    if (ppModule != nullptr)
        *ppModule = s_pInstance;
}

void CvxModuleVMBridge::Exit()
{
    delete s_pInstance;
}

void CvxModuleVMBridge::RegisterResources()
{
    if (s_pLoader == nullptr && s_pThread != nullptr)
        s_pLoader = new CvxJavaScriptLoader(*s_pThread);
    RegisterJavaScriptInterface(this);
    CvxAttrJava::RegisterDescription(this, s_pThread, s_pLoader);
}

void CvxModuleVMBridge::AcquireResources()
{
    CvxAttrJava::FindExecutableSymbols();
}

void CvxModuleVMBridge::ReleaseResources() {}

void CvxModuleVMBridge::FreeResources()
{
    // The attributes stop using the loader before it goes.
    CvxAttrJava::RemoveDescription();
    delete s_pLoader;
    s_pLoader = nullptr;
    RemoveJavaScriptInterface();
}

} // namespace Quillomere
