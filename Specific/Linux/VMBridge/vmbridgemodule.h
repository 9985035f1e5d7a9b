// CvxModuleVMBridge, the module object of the Java binding: it owns the process's one Java thread and the
// script loader, and offers the Java back end to Script nodes under
// "VRML/ScriptInterfaces/application/x-java".
#pragma once

#include "Core/model/module.h"

namespace Quillomere
{

class CvxJavaMarshallingThread;
class CvxJavaScriptLoader;
class CvxWorld;

// "Modules/Java RNI". One exists per process at most.
class CvxModuleVMBridge : public CvxModule
{
public:
    explicit CvxModuleVMBridge(CvxWorld* pWorld);
    // Stops the Java thread before the module part goes.
    ~CvxModuleVMBridge() override;

    static CvxModuleVMBridge* pInstance() noexcept { return s_pInstance; }
    static CvxJavaMarshallingThread* pMarshallingThread() noexcept { return s_pThread; }
    static CvxJavaScriptLoader* pLoader() noexcept { return s_pLoader; }
    // What the library's entry point does: announces the module, makes the object and the Java thread once,
    // hands the object out. The jar of the vrml classes goes on the machine's class path.
    static void Enter(CvxWorld* pWorld, CvxModule** ppModule, const CvxConstantString& strClassesJar);
    static void Exit();

    // The loader (the first requests to the Java thread), then the script interface description and the
    // JavaVRML attribute; the symbols the attribute answers are looked up once acquired.
    void RegisterResources() override;
    void AcquireResources() override;
    void ReleaseResources() override;
    // The descriptions and the loader go.
    void FreeResources() override;

private:
    static CvxModuleVMBridge* s_pInstance;
    static CvxJavaMarshallingThread* s_pThread;
    static CvxJavaScriptLoader* s_pLoader;
};

} // namespace Quillomere
