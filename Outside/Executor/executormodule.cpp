// CvxModuleExecutor, the module object of the HXL executor, and the library's entry points.
#include "Executor/executormodule.h"

#include "Executor/disassembler.h"
#include "Executor/hxlobject.h"
#include "Executor/opcodes.h"

#include "Core/model/core.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <sstream>

namespace Quillomere
{

namespace
{

const char16_t* const kRootPath = RegistryPaths::kHxlExecutor;

} // namespace

CvxModuleExecutor* CvxModuleExecutor::s_pInstance = nullptr;

CvxModuleExecutor::CvxModuleExecutor(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString(RegistryPaths::kModuleHXLExecutor), CvxString(u"Nivrel project"),
                CvxString(u"HXL executor module for NIVREL"), 1, 0)
{
    s_pInstance = this;
}

CvxModuleExecutor::~CvxModuleExecutor()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void CvxModuleExecutor::Enter(CvxWorld* pWorld, CvxModule** ppModule)
{
    CvxCore::Diagnostic(CvxString(u"-- Initialising HXL Executor module."));
    if (s_pInstance == nullptr)
    {
        new CvxModuleExecutor(pWorld);
        std::ostringstream address;
        address << static_cast<const void*>(s_pInstance);
        CvxCore::Diagnostic(CvxString(u"-- Module registered at ") + CvxString(address.str().c_str()));
    }
    if (ppModule != nullptr)
        *ppModule = s_pInstance;
}

void CvxModuleExecutor::Exit()
{
    delete s_pInstance;
}

void CvxModuleExecutor::RegisterResources()
{
    if (m_pOpcodes != nullptr)
        return;
    CvxRegistry& registry = CvxCore::Registry();
    if (registry.Find(CvxString(kRootPath)) == nullptr)
        m_pOwnRoot = new CvxRegistryEntry(CvxString(kRootPath), this);
    m_pOpcodes = std::make_unique<CvxOpcodeTable>(this);
    m_pRegisterPoint = new CvxExecutorRegisterPoint(CvxString(ExecutorPaths::kRegister), this);
    m_pOnRegister = std::make_unique<CvxFunctor<CvxExecutorRecord, int32_t>>(m_pRegisterPoint, &OnRegister);
    m_pRemovePoint = new CvxExecutorRemovePoint(CvxString(ExecutorPaths::kRemove), this);
    m_pOnRemove = std::make_unique<CvxFunctor<int32_t, int32_t>>(m_pRemovePoint, &OnRemove);
    m_pDumpPoint = new CvxExecutorDumpPoint(CvxString(ExecutorPaths::kDump), this);
    m_pOnDump = std::make_unique<CvxFunctor<CvxAttribute*, CvxString>>(m_pDumpPoint, &OnDump);
    m_pCallPoint = new CvxExecutorCallPoint(CvxString(ExecutorPaths::kCall), this);
    m_pOnCall = std::make_unique<CvxFunctor<SvxExecutorCall, int32_t>>(m_pCallPoint, &OnCall);
    m_pWakeUpPoint = new CvxExecutorWakeUpPoint(CvxString(ExecutorPaths::kWakeUp), this);
    m_pOnWakeUp = std::make_unique<CvxFunctor<CvxWorld*, double>>(m_pWakeUpPoint, &OnWakeUp);
    CvxAttrHXLObject::RegisterDescription();
}

void CvxModuleExecutor::FreeResources()
{
    if (m_pOpcodes == nullptr)
        return;
    CvxAttrHXLObject::RemoveDescription();
    m_pOnWakeUp.reset();
    m_pOnCall.reset();
    m_pOnDump.reset();
    m_pOnRemove.reset();
    m_pOnRegister.reset();
    {
        CvxRegistryWriteLock lock(CvxCore::pRegistry());
        delete m_pWakeUpPoint;
        delete m_pCallPoint;
        delete m_pDumpPoint;
        delete m_pRemovePoint;
        delete m_pRegisterPoint;
        m_pWakeUpPoint = nullptr;
        m_pCallPoint = nullptr;
        m_pDumpPoint = nullptr;
        m_pRemovePoint = nullptr;
        m_pRegisterPoint = nullptr;
    }
    m_pOpcodes.reset();
    CvxRegistryWriteLock lock(CvxCore::pRegistry());
    delete m_pOwnRoot;
    m_pOwnRoot = nullptr;
}

EvxFunctor CvxModuleExecutor::OnRegister(CvxExecutorRecord& record, int32_t& iOpcode)
{
    CvxOpcodeTable* pTable = CvxOpcodeTable::pActive();
    iOpcode = pTable != nullptr
                  ? pTable->Register(record.m_strName, record.m_pfnHandler, record.m_pModule, record.m_pWorld)
                  : -1;
    return evxFunctorStop;
}

EvxFunctor CvxModuleExecutor::OnRemove(int32_t& iOpcode, int32_t& iResult)
{
    CvxOpcodeTable* pTable = CvxOpcodeTable::pActive();
    if (pTable != nullptr && pTable->Remove(iOpcode))
        iResult = 1;
    return evxFunctorStop;
}

EvxFunctor CvxModuleExecutor::OnDump(CvxAttribute*& pAttribute, CvxString& strText)
{
    auto* pObject = dynamic_cast<CvxAttrHXLObject*>(pAttribute);
    if (pObject == nullptr)
        return evxFunctorContinue;
    strText = DumpObject(*pObject);
    return evxFunctorStop;
}

EvxFunctor CvxModuleExecutor::OnCall(SvxExecutorCall& call, int32_t& iError)
{
    auto* pObject = dynamic_cast<CvxAttrHXLObject*>(call.pObject);
    if (pObject == nullptr)
        return evxFunctorContinue;
    pObject->Call(call);
    iError = call.iError;
    return evxFunctorStop;
}

EvxFunctor CvxModuleExecutor::OnWakeUp(CvxWorld*& pWorld, double& dTime)
{
    if (pWorld == nullptr)
        return evxFunctorContinue;
    for (int32_t i = 0; i < pWorld->cAttributeSlots(); ++i)
        if (const auto* pObject = dynamic_cast<const CvxAttrHXLObject*>(pWorld->FindAttribute(i)))
            pObject->NextWakeUp(&dTime);
    return evxFunctorStop;
}

} // namespace Quillomere

extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule)
{
    Quillomere::CvxModuleExecutor::Enter(pWorld, ppModule);
}

extern "C" void ModuleExitPoint()
{
    Quillomere::CvxModuleExecutor::Exit();
}
