// CvxModuleExecutor, the module object of the HXL executor: its opcodes, its points "HXL/Executor/Register",
// "HXL/Executor/Remove", "HXL/Executor/Dump", "HXL/Executor/Call" and "HXL/Executor/WakeUp",
// and the compiled-object attribute type.
#pragma once

#include "Executor/executorpoints.h"

#include "Core/model/module.h"

#include <memory>

namespace Quillomere
{

class CvxOpcodeTable;
class CvxRegistryEntry;
class CvxWorld;
template <class T, class R>
class CvxFunctor;

// "Modules/HXLExecutor". It loads before the compiler, which reads its opcode entries and forwards every
// native function to "HXL/Executor/Register". One exists per process at most.
class CvxModuleExecutor : public CvxModule
{
public:
    explicit CvxModuleExecutor(CvxWorld* pWorld);
    ~CvxModuleExecutor() override;

    // The module object, or null when none exists.
    static CvxModuleExecutor* pInstance() noexcept { return s_pInstance; }
    // What the library's entry point does: announces the module, makes the object once, hands it out.
    static void Enter(CvxWorld* pWorld, CvxModule** ppModule);
    static void Exit();

    // The opcode entries (before the core publishes its functions), the three points, the attribute type.
    void RegisterResources() override;
    // Everything RegisterResources made, in the reverse order.
    void FreeResources() override;

private:
    static EvxFunctor OnRegister(CvxExecutorRecord& record, int32_t& iOpcode);
    static EvxFunctor OnRemove(int32_t& iOpcode, int32_t& iResult);
    static EvxFunctor OnDump(CvxAttribute*& pAttribute, CvxString& strText);
    static EvxFunctor OnCall(SvxExecutorCall& call, int32_t& iError);
    static EvxFunctor OnWakeUp(CvxWorld*& pWorld, double& dTime);

    static CvxModuleExecutor* s_pInstance;

    // Null when "HXL/Executor" was there before the module.
    CvxRegistryEntry* m_pOwnRoot = nullptr;
    std::unique_ptr<CvxOpcodeTable> m_pOpcodes;
    CvxExecutorRegisterPoint* m_pRegisterPoint = nullptr;
    CvxExecutorRemovePoint* m_pRemovePoint = nullptr;
    CvxExecutorDumpPoint* m_pDumpPoint = nullptr;
    CvxExecutorCallPoint* m_pCallPoint = nullptr;
    CvxExecutorWakeUpPoint* m_pWakeUpPoint = nullptr;
    std::unique_ptr<CvxFunctor<CvxExecutorRecord, int32_t>> m_pOnRegister;
    std::unique_ptr<CvxFunctor<int32_t, int32_t>> m_pOnRemove;
    std::unique_ptr<CvxFunctor<CvxAttribute*, CvxString>> m_pOnDump;
    std::unique_ptr<CvxFunctor<SvxExecutorCall, int32_t>> m_pOnCall;
    std::unique_ptr<CvxFunctor<CvxWorld*, double>> m_pOnWakeUp;
};

} // namespace Quillomere

// The module library contract, with C linkage so that the core finds them by their plain names.
extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule);
extern "C" void ModuleExitPoint();
