// A module library for the module-loading tests. Built several times under different names: it announces
// itself, registers an attribute description and publishes one HXL function, and appends every step it takes
// to the registry string "Test/ModuleLog" when a test has made one. Variants lack the entry point or hand
// back no module.
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/module.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/script/executor.h"

#ifndef NIVREL_TEST_MODULE_NAME
#error "NIVREL_TEST_MODULE_NAME names the module"
#endif

using namespace Quillomere;

namespace
{

const char* const kName = NIVREL_TEST_MODULE_NAME;

void Log(const char* pszStep)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    if (auto* pLog = pRegistry->FindAs<CvxRegistryString>(CvxString(u"Test/ModuleLog")))
        pLog->SetstrString(pLog->strString() + CvxString(pszStep) + CvxString(u":") + CvxString(kName) +
                           CvxString(u";"));
}

// "<name>@Answer", "()i": pushes 42.
void NativeAnswer(CvxExecutorState* pState)
{
    pState->PushInt(42);
}

CvxString AnswerName()
{
    return CvxString(kName) + CvxString(u"@Answer");
}

class CvxTestModule : public CvxModule
{
public:
    explicit CvxTestModule(CvxWorld* pWorld)
        : CvxModule(pWorld, CvxString(u"Modules/") + CvxString(kName), CvxString(u"Nivrel tests"),
                    CvxString(u"A module for the module-loading tests"), 1, 0)
    {
    }

    void RegisterResources() override
    {
        Log("register");
        m_pDescription =
            new CvxAttributeDescription(CvxString(u"Attributes/") + CvxString(kName) + CvxString(u"Thing"),
                                        CvxString(kName), CvxString(kName), nullptr, this, nullptr);
    }
    void AcquireResources() override
    {
        Log("acquire");
        CvxExecutorState::RegisterFunction(this, AnswerName(), CvxString(u"()i"), &NativeAnswer, nullptr);
    }
    void ReleaseResources() override
    {
        Log("release");
        CvxExecutorState::Remove(this, AnswerName(), CvxString(u"()i"), nullptr);
    }
    void FreeResources() override
    {
        Log("free");
        delete m_pDescription;
        m_pDescription = nullptr;
    }

private:
    CvxAttributeDescription* m_pDescription = nullptr;
};

CvxTestModule* s_pModule = nullptr;

} // namespace

extern "C"
{

#ifndef NIVREL_TEST_NO_ENTRY
    __attribute__((visibility("default"))) void ModuleEntryPoint(CvxWorld* pWorld, CvxModule** ppModule)
    {
        Log("entry");
#ifndef NIVREL_TEST_NULL_MODULE
        if (s_pModule == nullptr)
        {
            CvxCore::Diagnostic(CvxString(u"-- Initialising ") + CvxString(kName) + CvxString(u" module."));
            s_pModule = new CvxTestModule(pWorld);
        }
        *ppModule = s_pModule;
#else
        (void)pWorld;
        (void)ppModule;
#endif
    }
#endif

    __attribute__((visibility("default"))) void ModuleExitPoint()
    {
        Log("exit");
        delete s_pModule;
        s_pModule = nullptr;
    }

} // extern "C"
