// CvxModuleJsEngine, the module object of the ECMAScript binding: it owns the process's one engine thread
// and offers the ECMAScript back end to Script nodes under "VRML/ScriptInterfaces/application/x-javascript".
#pragma once

#include "Core/model/module.h"

namespace Quillomere
{

class CvxEntity;
class CvxScriptEngineMarshallingThread;
class CvxScriptInterface;
class CvxURLBuffer;
class CvxWorld;

// "Modules/JsEngine". One exists per process at most.
class CvxModuleJsEngine : public CvxModule
{
public:
    // Makes the engine thread, which every script engine of the process runs on.
    explicit CvxModuleJsEngine(CvxWorld* pWorld);
    // Stops the engine thread before the module part goes.
    ~CvxModuleJsEngine() override;

    // The module object, or null when none exists.
    static CvxModuleJsEngine* pInstance() noexcept { return s_pInstance; }
    // The engine thread while the module exists, else null.
    static CvxScriptEngineMarshallingThread* pMarshallingThread() noexcept { return s_pThread; }
    // What the library's entry point does: announces the module, makes the object once, hands it out.
    static void Enter(CvxWorld* pWorld, CvxModule** ppModule);
    static void Exit();

    // The ECMAScript script interface description.
    void RegisterResources() override;
    // The value converters of the VRML types.
    void AcquireResources() override;
    void ReleaseResources() override;
    // Removes the description again.
    void FreeResources() override;

private:
    static CvxModuleJsEngine* s_pInstance;
    static CvxScriptEngineMarshallingThread* s_pThread;
};

// The factory of the description: the back end of one Script node. It takes over the script's bytes.
CvxScriptInterface* CreateECMAScriptBackEnd(CvxURLBuffer* pBuffer, CvxEntity* pEntity);

} // namespace Quillomere

// The module library contract, with C linkage so that the core finds them by their plain names.
extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule);
extern "C" void ModuleExitPoint();
