// CvxModuleHXLCompiler: the compiler module's resource steps, the executor bridge, the world hooks, and the
// library's entry points.
#include "Hxl/Compiler/compilermodule.h"

#include "Hxl/Compiler/builtinnodes.h"
#include "Hxl/Compiler/hxldebug.h"
#include "Hxl/Compiler/hxlsource.h"
#include "Hxl/Compiler/nativeops.h"
#include "Hxl/Compiler/nativescope.h"
#include "Hxl/Compiler/parsenode.h"
#include "Hxl/Compiler/refnodes.h"
#include "Hxl/Compiler/scopedefinition.h"

#include "Executor/executorpoints.h"
#include "Executor/hxlobject.h"

#include "Core/model/core.h"
#include "Core/model/dagnode.h"
#include "Core/model/entity.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include <sstream>

namespace Quillomere
{

namespace
{

// The module's points of interest carry an int32_t result.
template <class T>
CvxPointOfInterest<T, int32_t>* FindPoint(const char16_t* pszPath, const CvxWorld* pWorld = nullptr)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    return pRegistry != nullptr ? pRegistry->FindAs<CvxPointOfInterest<T, int32_t>>(pszPath, pWorld)
                                : nullptr;
}

// The world hook for the core's system world, which exists before the module and is never announced to it.
void ForSystemWorld(EvxFunctor (*pfnHook)(CvxWorld*&, int32_t&))
{
    CvxWorld* pSystem = CvxCore::pwldSystem();
    int32_t iResult = 0;
    if (pSystem != nullptr)
        pfnHook(pSystem, iResult);
}

} // namespace

CvxModuleHXLCompiler* CvxModuleHXLCompiler::s_pInstance = nullptr;

CvxModuleHXLCompiler::CvxModuleHXLCompiler(CvxWorld* pWorld)
    : CvxModule(pWorld, CvxString(RegistryPaths::kModuleHXLCompiler), CvxString(u"Nivrel project"),
                CvxString(u"HXL compiler module for NIVREL"), 1, 0)
{
    s_pInstance = this;
}

CvxModuleHXLCompiler::~CvxModuleHXLCompiler()
{
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

void CvxModuleHXLCompiler::Enter(CvxWorld* pWorld, CvxModule** ppModule)
{
    CvxCore::Diagnostic(CvxString(u"-- Initialising HXL Compiler module."));
    if (s_pInstance == nullptr)
    {
        new CvxModuleHXLCompiler(pWorld);
        std::ostringstream address;
        address << static_cast<const void*>(s_pInstance);
        CvxCore::Diagnostic(CvxString(u"-- Module registered at ") + CvxString(address.str().c_str()));
    }
    if (ppModule != nullptr)
        *ppModule = s_pInstance;
}

void CvxModuleHXLCompiler::Exit()
{
    delete s_pInstance;
}

// A second run without a release would declare everything twice: it does nothing.
void CvxModuleHXLCompiler::RegisterResources()
{
    if (m_pNativeScope != nullptr)
        return;
    CvxCompilerLock lock;
    CvxAttrHXLSource::RegisterDescription();
    CvxAttrHXLDebug::RegisterDescription();
    m_pNativeScope = new CvxRegistryHXLScope(CvxString(kNativeScopePath), this, nullptr);
    m_pCompilePoint = new CvxCompilePoint(CvxString(kCompilePoint), this, nullptr);
    m_pCompileFunctor = new CvxFunctor<SvxCompileInterfaces, int32_t>(m_pCompilePoint, &CompileProgram);
    // Each subscription goes first in its point's list: the compiler answers every raise.
    m_pOnRegisterFunction = new CvxFunctor<CvxCompilerRecord, int32_t>(
        FindPoint<CvxCompilerRecord>(kExecutorRegisterFunction), &OnRegisterFunction);
    m_pOnRegisterStruct = new CvxFunctor<CvxCompilerStructRecord, int32_t>(
        FindPoint<CvxCompilerStructRecord>(kExecutorRegisterStruct), &OnRegisterStruct);
    m_pOnRemoveFunctions = new CvxFunctor<CvxCompilerRecord, int32_t>(
        FindPoint<CvxCompilerRecord>(kExecutorRemove), &OnRemoveFunctions);
}

void CvxModuleHXLCompiler::AcquireResources()
{
    if (m_pNativeScope == nullptr || m_pOnWorldCreate != nullptr)
        return;
    CvxParseNode::InitOpCodes();
    DeclareBuiltins();
    m_pOnWorldCreate =
        new CvxWorldFunctor(FindPoint<CvxWorld*>(SystemPoints::kOnWorldCreate), &HookWorldCreate);
    m_pOnWorldDestroy =
        new CvxWorldFunctor(FindPoint<CvxWorld*>(SystemPoints::kOnWorldDestroy), &UnhookWorldCreate);
    ForSystemWorld(&HookWorldCreate);
}

void CvxModuleHXLCompiler::ReleaseResources()
{
    if (m_pOnWorldCreate == nullptr)
        return;
    for (int32_t i = m_aOpcodes.Count() - 1; i >= 0; --i)
        RemoveFromExecutor(m_aOpcodes.At(i));
    m_aOpcodes.SetCount(0);
    ForSystemWorld(&UnhookWorldCreate);
}

void CvxModuleHXLCompiler::FreeResources()
{
    if (m_pNativeScope == nullptr)
        return;
    CvxCompilerLock lock;
    CvxAttrHXLDebug::RemoveDescription();
    CvxAttrHXLSource::RemoveDescription();
    delete m_pOnRemoveFunctions;
    delete m_pOnRegisterStruct;
    delete m_pOnRegisterFunction;
    delete m_pCompileFunctor;
    m_pOnRemoveFunctions = nullptr;
    m_pOnRegisterStruct = nullptr;
    m_pOnRegisterFunction = nullptr;
    m_pCompileFunctor = nullptr;
    {
        CvxRegistryWriteLock registryLock(CvxCore::pRegistry());
        delete m_pCompilePoint;
        m_pCompilePoint = nullptr;
        m_pNativeScope->Destroy();
        delete m_pNativeScope;
        m_pNativeScope = nullptr;
    }
    // Worlds still hooked lose their functors with the module.
    for (int32_t i = 0; i < decltype(m_worldHooks)::kBuckets; ++i)
        for (auto* pPair = m_worldHooks.Bucket(i).First(); pPair != nullptr;
             pPair = static_cast<decltype(pPair)>(pPair->Next()))
            delete pPair->Value();
    m_worldHooks.RemoveAll();
    delete m_pOnWorldCreate;
    delete m_pOnWorldDestroy;
    m_pOnWorldCreate = nullptr;
    m_pOnWorldDestroy = nullptr;
}

// --- the executor bridge -----------------------------------------------------------------------------------

int32_t CvxModuleHXLCompiler::RegisterWithExecutor(const CvxConstantString& strName,
                                                   const CvxConstantString& strSignature,
                                                   PvxNativeFunction pfnHandler, CvxModule* pModule,
                                                   CvxWorld* pWorld)
{
    int32_t iOpcode = -1;
    // Looked up on every use: the executor may come and go while the compiler stays.
    auto* pPoint = dynamic_cast<CvxExecutorRegisterPoint*>(
        CvxCore::pRegistry() != nullptr ? CvxCore::Registry().Find(CvxString(ExecutorPaths::kRegister))
                                        : nullptr);
    if (pPoint == nullptr)
        return iOpcode;
    CvxExecutorRecord record;
    record.m_strName = strName + CvxString(u"@") + strSignature;
    record.m_pfnHandler = pfnHandler;
    record.m_iReserved = 0;
    record.m_pModule = pModule;
    record.m_pWorld = pWorld;
    record.m_iFlag = 1;
    pPoint->Raise(record, iOpcode);
    return iOpcode;
}

void CvxModuleHXLCompiler::RemoveFromExecutor(int32_t iOpcode)
{
    auto* pPoint = dynamic_cast<CvxExecutorRemovePoint*>(
        CvxCore::pRegistry() != nullptr ? CvxCore::Registry().Find(CvxString(ExecutorPaths::kRemove))
                                        : nullptr);
    if (pPoint == nullptr)
        return;
    int32_t iResult = 0;
    pPoint->Raise(iOpcode, iResult);
}

namespace
{

// The usage node of a built-in declaration: the node of its class over it.
using PvxBuiltinUsage = CvxParseIDResolved* (*)(CvxParseDeclaration* pDeclaration);

template <class T>
CvxParseIDResolved* NativeUsage(CvxParseDeclaration* pDeclaration)
{
    return new T(pDeclaration, -1, 0);
}

template <class T>
CvxParseIDResolved* HookUsage(CvxParseDeclaration* pDeclaration)
{
    return new T(pDeclaration, 0);
}

template <int32_t kValue>
CvxParseIDResolved* IntConstant(CvxParseDeclaration*)
{
    return new CvxParseLiteralInt(kValue, 0);
}

CvxParseIDResolved* PiConstant(CvxParseDeclaration*)
{
    return new CvxParseLiteralDouble(3.141592653589793, 0);
}

struct SvxBuiltin
{
    const char16_t* pszName;
    const char16_t* pszSignature;
    PvxBuiltinUsage pfnUsage;
};

// The built-ins without an executor function, in the native scope's order; the executor's operators stand
// between orders 49 and 52 and after 53 (kOperatorsBefore).
constexpr SvxBuiltin kBuiltins[] = {
    {u"@drop", u"()v", &HookUsage<CvxParseFunctionDrop>},
    {u"@drop", u"(C)v", &HookUsage<CvxParseFunctionDrop>},
    {u"@drop", u"(I)v", &HookUsage<CvxParseFunctionDrop>},
    {u"@drop", u"(F)v", &HookUsage<CvxParseFunctionDrop>},
    {u"@drop", u"(D)v", &HookUsage<CvxParseFunctionDrop>},
    {u"@drop", u"(&*)v", &HookUsage<CvxParseFunctionDrop>},
    {u"@drop", u"([*)v", &HookUsage<CvxParseFunctionDrop>},
    {u"@drop", u"(*)v", &HookUsage<CvxParseFunctionDrop>},
    {u"@construct", u"()v", &HookUsage<CvxParseFunctionNull>},
    {u"@construct", u"(&?)v", &HookUsage<CvxParseFunctionNull>},
    {u"@destroy", u"(&?)v", &HookUsage<CvxParseFunctionNull>},
    {u"operator.", u"(O*,*)", &NativeUsage<CvxParseMemberO>},
    {u"operator.", u"(J,*)", &NativeUsage<CvxParseMemberJ>},
    {u"operator.", u"(X,*)", &NativeUsage<CvxParseMemberX>},
    {u"operator.", u"(G,*)", &NativeUsage<CvxParseMemberG>},
    {u"operator.", u"(M,*)", &NativeUsage<CvxParseMemberM>},
    {u"operator.", u"(T,~*)", &NativeUsage<CvxParseMemberTN>},
    {u"operator.", u"(@@,~*)", &NativeUsage<CvxParseMemberRN>},
    {u"operator.", u"(e,Y)T", &NativeUsage<CvxParseMemberEY>},
    {u"operator.", u"(e,y)T", &NativeUsage<CvxParseMemberEy>},
    {u"operator.", u"(e,y,I)T", &NativeUsage<CvxParseMemberEyI>},
    {u"operator.", u"(T,Y)T", &NativeUsage<CvxParseMemberTY>},
    {u"operator.", u"(k,~*)", &NativeUsage<CvxParseMemberKN>},
    {u"operator.", u"(%@,~*)", &NativeUsage<CvxParseMemberQN>},
    {u"operator.", u"(@%*,K)k", &NativeUsage<CvxParseMemberRQK>},
    {u"operator[]", u"(@[*,i)@", &NativeUsage<CvxParseIndexR>},
    {u"operator[]", u"(%[*,i)%", &NativeUsage<CvxParseIndexQ>},
    {u"available", u"(*)i", &NativeUsage<CvxParseOperatorExists>},
    {u"operator int", u"(f)i", &NativeUsage<CvxParseOperatorCastFI>},
    {u"operator int", u"(d)i", &NativeUsage<CvxParseOperatorCastDI>},
    {u"operator float", u"(i)f", &NativeUsage<CvxParseOperatorCastIF>},
    {u"operator float", u"(d)f", &NativeUsage<CvxParseOperatorCastDF>},
    {u"operator double", u"(i)d", &NativeUsage<CvxParseOperatorCastID>},
    {u"operator double", u"(f)d", &NativeUsage<CvxParseOperatorCastFD>},
    {u"reinterpret_cast<*>", u"(*)*", &NativeUsage<CvxParseOperatorCastSilent>},
    {u"reinterpret_cast<#>", u"(#)#", &NativeUsage<CvxParseOperatorCastSilent>},
    {u"reinterpret_cast<?>", u"(?)?", &NativeUsage<CvxParseOperatorCastSilent>},
    {u"reinterpret_cast<I>", u"(f)i", &NativeUsage<CvxParseOperatorCastFI>},
    {u"reinterpret_cast<F>", u"(i)f", &NativeUsage<CvxParseOperatorCastIF>},
    {u"reinterpret_cast<I>", u"(c)i", &NativeUsage<CvxParseOperatorCastCI>},
    {u"reinterpret_cast<C>", u"(i)c", &NativeUsage<CvxParseOperatorCastIC>},
    {u"reinterpret_cast<C>", u"(f)c", &NativeUsage<CvxParseOperatorCastFC>},
    {u"reinterpret_cast<F>", u"(c)f", &NativeUsage<CvxParseOperatorCastCF>},
    {u"reinterpret_cast<I>", u"(d)i", &NativeUsage<CvxParseOperatorCastDI>},
    {u"reinterpret_cast<D>", u"(i)d", &NativeUsage<CvxParseOperatorCastID>},
    {u"reinterpret_cast<F>", u"(d)f", &NativeUsage<CvxParseOperatorCastDF>},
    {u"reinterpret_cast<D>", u"(f)d", &NativeUsage<CvxParseOperatorCastFD>},
    {u"reinterpret_cast<C>", u"(d)c", &NativeUsage<CvxParseOperatorCastDC>},
    {u"reinterpret_cast<D>", u"(c)d", &NativeUsage<CvxParseOperatorCastCD>},
    {u"operator&&", u"(i,i)i", &NativeUsage<CvxParseOperatorAndAndII>},
    {u"operator||", u"(i,i)i", &NativeUsage<CvxParseOperatorOrOrII>},
    {u"true", u"I", &IntConstant<1>},
    {u"false", u"I", &IntConstant<0>},
    {u"pi", u"D", &PiConstant},
};

// Where the executor's operators go among the built-ins: the first two (dereference and the open array's
// element) before "operator&&", the others before "true".
using PvxOperatorUsage = CvxParseIDResolved* (*)(CvxParseDeclaration* pDeclaration, int32_t iOpcode);

template <class T>
CvxParseIDResolved* OperatorUsage(CvxParseDeclaration* pDeclaration, int32_t iOpcode)
{
    return new T(pDeclaration, iOpcode, 0);
}

struct SvxOperatorRun
{
    int32_t iBuiltinBefore;
    int32_t iFirstOperator;
    int32_t iEndOperator;
};
constexpr SvxOperatorRun kOperatorRuns[] = {{49, 0, 2}, {51, 2, 45}};

// The executor operators' node classes, in the order of NativeOperators.
constexpr PvxOperatorUsage kOperatorUsages[] = {
    &OperatorUsage<CvxParseOperatorCastRR>,    &OperatorUsage<CvxParseOperatorCastRR>,
    &OperatorUsage<CvxParseOperatorNegI>,      &OperatorUsage<CvxParseOperatorNegF>,
    &OperatorUsage<CvxParseOperatorNegD>,      &OperatorUsage<CvxParseOperatorNotI>,
    &OperatorUsage<CvxParseOperatorNotF>,      &OperatorUsage<CvxParseOperatorNotD>,
    &OperatorUsage<CvxParseOperatorCompI>,     &OperatorUsage<CvxParseOperatorAddII>,
    &OperatorUsage<CvxParseOperatorAddFF>,     &OperatorUsage<CvxParseOperatorAddDD>,
    &OperatorUsage<CvxParseOperatorSubII>,     &OperatorUsage<CvxParseOperatorSubFF>,
    &OperatorUsage<CvxParseOperatorSubDD>,     &OperatorUsage<CvxParseOperatorMulII>,
    &OperatorUsage<CvxParseOperatorMulFF>,     &OperatorUsage<CvxParseOperatorMulDD>,
    &OperatorUsage<CvxParseOperatorDivII>,     &OperatorUsage<CvxParseOperatorDivFF>,
    &OperatorUsage<CvxParseOperatorDivDD>,     &OperatorUsage<CvxParseOperatorModII>,
    &OperatorUsage<CvxParseOperatorLShiftII>,  &OperatorUsage<CvxParseOperatorRShiftII>,
    &OperatorUsage<CvxParseOperatorAndII>,     &OperatorUsage<CvxParseOperatorOrII>,
    &OperatorUsage<CvxParseOperatorXorII>,     &OperatorUsage<CvxParseOperatorEqualsII>,
    &OperatorUsage<CvxParseOperatorNotEqII>,   &OperatorUsage<CvxParseOperatorLessII>,
    &OperatorUsage<CvxParseOperatorGreaterII>, &OperatorUsage<CvxParseOperatorLessEqII>,
    &OperatorUsage<CvxParseOperatorGreatEqII>, &OperatorUsage<CvxParseOperatorEqualsFF>,
    &OperatorUsage<CvxParseOperatorNotEqFF>,   &OperatorUsage<CvxParseOperatorLessFF>,
    &OperatorUsage<CvxParseOperatorGreaterFF>, &OperatorUsage<CvxParseOperatorLessEqFF>,
    &OperatorUsage<CvxParseOperatorGreatEqFF>, &OperatorUsage<CvxParseOperatorEqualsDD>,
    &OperatorUsage<CvxParseOperatorNotEqDD>,   &OperatorUsage<CvxParseOperatorLessDD>,
    &OperatorUsage<CvxParseOperatorGreaterDD>, &OperatorUsage<CvxParseOperatorLessEqDD>,
    &OperatorUsage<CvxParseOperatorGreatEqDD>,
};
static_assert(sizeof(kOperatorUsages) / sizeof(kOperatorUsages[0]) == 45);

static_assert(sizeof(kBuiltins) / sizeof(kBuiltins[0]) == 54);

} // namespace

void CvxModuleHXLCompiler::DeclareBuiltins()
{
    int32_t cOperators = 0;
    const SvxNativeOperator* pOperators = NativeOperators(&cOperators);
    const int32_t cBuiltins = static_cast<int32_t>(sizeof(kBuiltins) / sizeof(kBuiltins[0]));
    for (int32_t i = 0; i < cBuiltins; ++i)
    {
        for (const SvxOperatorRun& run : kOperatorRuns)
            if (run.iBuiltinBefore == i)
                for (int32_t k = run.iFirstOperator; k < run.iEndOperator && k < cOperators; ++k)
                    DeclareOperator(pOperators[k], kOperatorUsages[k]);
        const CvxString strName(kBuiltins[i].pszName);
        const CvxString strSignature(kBuiltins[i].pszSignature);
        if (m_pNativeScope->FindSymbol(strName, strSignature) != nullptr)
            continue;
        auto* pDeclaration = new CvxParseDeclaration(strName, CvxTypeSig(strSignature), 0, 0);
        m_pNativeScope->AddDeclaration(pDeclaration);
        pDeclaration->SetUsage(kBuiltins[i].pfnUsage(pDeclaration));
    }
}

void CvxModuleHXLCompiler::DeclareOperator(const SvxNativeOperator& op,
                                           CvxParseIDResolved* (*pfnUsage)(CvxParseDeclaration*, int32_t))
{
    const CvxString strName(op.pszName);
    const CvxString strSignature(op.pszSignature);
    const int32_t iOpcode = RegisterWithExecutor(strName, strSignature, op.pfnHandler, this, nullptr);
    m_aOpcodes[m_aOpcodes.Count()] = iOpcode;
    // A release withdrew the opcodes but left the declarations: they take the new numbers.
    CvxParseDeclaration* pDeclaration = nullptr;
    if (CvxRegistryHXLSymbol* pSymbol = m_pNativeScope->FindSymbol(strName, strSignature))
        pDeclaration = pSymbol->pDeclaration();
    else
    {
        pDeclaration = new CvxParseDeclaration(strName, CvxTypeSig(strSignature), 0, 0);
        m_pNativeScope->AddDeclaration(pDeclaration);
    }
    pDeclaration->SetUsage(pfnUsage(pDeclaration, iOpcode));
}

CvxRegistryHXLScope* CvxModuleHXLCompiler::ActiveNativeScope() noexcept
{
    return s_pInstance != nullptr ? s_pInstance->m_pNativeScope : nullptr;
}

EvxFunctor CvxModuleHXLCompiler::OnRegisterFunction(CvxCompilerRecord& record, int32_t& iResult)
{
    CvxCompilerLock lock;
    CvxRegistryHXLScope* pScope = ActiveNativeScope();
    if (pScope == nullptr)
        return evxFunctorContinue;
    auto* pDeclaration = new CvxParseDeclaration(record.m_strName, CvxTypeSig(record.m_strSignature), 0, 0);
    pScope->AddDeclaration(pDeclaration);
    const int32_t iOpcode = RegisterWithExecutor(record.m_strName, record.m_strSignature, record.m_pfnHandler,
                                                 record.m_pModule, record.m_pWorld);
    pDeclaration->SetUsage(new CvxParseFunctionNative(pDeclaration, iOpcode));
    iResult = 1;
    return evxFunctorStop;
}

EvxFunctor CvxModuleHXLCompiler::OnRegisterStruct(CvxCompilerStructRecord& record, int32_t& iResult)
{
    CvxCompilerLock lock;
    CvxRegistryHXLScope* pScope = ActiveNativeScope();
    if (pScope == nullptr)
        return evxFunctorContinue;
    auto* pDeclaration = new CvxParseDeclaration(record.m_strName, CvxTypeSig(record.m_strSignature), 0, 0);
    pDeclaration->SetUsage(new CvxParseStructRef(pDeclaration, 0));
    // The declaration holds its definition as its child, and the definition its members.
    auto* pStruct = new CvxParseStructDefinition(pDeclaration, 0);
    pStruct->OwnDeclarations();
    pStruct->LinkLastChild(pDeclaration);
    const int32_t cMembers = record.m_pMembers != nullptr ? record.m_pMembers->Count() : 0;
    for (int32_t i = cMembers - 1; i >= 0; --i)
    {
        const CvxCompilerRecord& member = record.m_pMembers->At(i);
        auto* pMember = new CvxParseDeclaration(member.m_strName,
                                                CvxTypeSig(CvxString(u"&") + member.m_strSignature), 0, 0);
        auto* pVariable = new CvxParseVariableDefinition(pMember, 0);
        pMember->SetUsage(new CvxParseVariableRef(pMember, 0));
        pMember->MakePublic();
        pMember->MakeReferenced();
        pStruct->AddDeclaration(pMember);
        pVariable->LinkFirstChild(pStruct);
    }
    pStruct->AssignAutoOffsets(0);
    pScope->AddDeclaration(pDeclaration);
    iResult = 1;
    return evxFunctorStop;
}

EvxFunctor CvxModuleHXLCompiler::OnRemoveFunctions(CvxCompilerRecord& record, int32_t& iResult)
{
    CvxCompilerLock lock;
    CvxRegistryHXLScope* pScope = ActiveNativeScope();
    if (pScope == nullptr)
        return evxFunctorContinue;
    CvxRegistryHXLSymbol* pSymbol = pScope->FindSymbol(record.m_strName, record.m_strSignature);
    if (pSymbol == nullptr)
        return evxFunctorStop;
    const auto* pNative = dynamic_cast<const CvxParseFunctionNative*>(pSymbol->pDeclaration()->pUsage());
    if (pNative != nullptr && pNative->OpCode() >= 0)
        RemoveFromExecutor(pNative->OpCode());
    {
        CvxRegistryWriteLock registryLock(CvxCore::pRegistry());
        pSymbol->Destroy();
        delete pSymbol;
    }
    iResult = 1;
    return evxFunctorStop;
}

// --- the compilation of new worlds -------------------------------------------------------------------------

// Worlds are made on loader threads too: the hooks change under the compiler's lock.
EvxFunctor CvxModuleHXLCompiler::HookWorldCreate(CvxWorld*& pWorld, int32_t&)
{
    CvxCompilerLock lock;
    CvxModuleHXLCompiler* pModule = s_pInstance;
    if (pModule == nullptr || pWorld == nullptr)
        return evxFunctorContinue;
    auto* pFunctor = new CvxWorldFunctor(FindPoint<CvxWorld*>(RegistryPaths::kPoiWorldOnCreate, pWorld),
                                         &CompileWorldSources);
    if (auto* pPair = pModule->m_worldHooks.Find(pWorld))
        delete pPair->Value();
    pModule->m_worldHooks.Add(pWorld, pFunctor);
    return evxFunctorContinue;
}

EvxFunctor CvxModuleHXLCompiler::UnhookWorldCreate(CvxWorld*& pWorld, int32_t&)
{
    CvxCompilerLock lock;
    CvxModuleHXLCompiler* pModule = s_pInstance;
    if (pModule == nullptr)
        return evxFunctorContinue;
    if (auto* pPair = pModule->m_worldHooks.Find(pWorld))
    {
        delete pPair->Value();
        pModule->m_worldHooks.Remove(pWorld);
    }
    return evxFunctorContinue;
}

EvxFunctor CvxModuleHXLCompiler::CompileWorldSources(CvxWorld*& pWorld, int32_t&)
{
    if (pWorld == nullptr || CvxAttrHXLSource::m_Type == 0)
        return evxFunctorContinue;
    for (CvxChildIterator<CvxEntity> roots = pWorld->RootEntities(); roots.This() != nullptr; roots.Next())
    {
        IvxDepthFirstUnique walk(roots.This());
        for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
        {
            auto* pEntity = dynamic_cast<CvxEntity*>(pNode);
            if (pEntity == nullptr)
                continue;
            // The entity's first source and every further one chained below it.
            auto* pFirst =
                dynamic_cast<CvxAttrHXLSource*>(pEntity->FindAttributeType(CvxAttrHXLSource::m_Type));
            if (pFirst == nullptr)
                continue;
            CompileEntitySource(pFirst);
            for (CvxChildIterator<CvxDAGNode> more(pFirst); more.This() != nullptr; more.Next())
                if (auto* pSource = dynamic_cast<CvxAttrHXLSource*>(more.This()))
                    CompileEntitySource(pSource);
        }
    }
    return evxFunctorContinue;
}

void CvxModuleHXLCompiler::CompileEntitySource(CvxSourceInterface* pSource)
{
    auto* pAttribute = dynamic_cast<CvxAttribute*>(pSource);
    CvxEntity* pEntity = pAttribute != nullptr ? pAttribute->Entity() : nullptr;
    // An entity that has its compiled object keeps it; of two sources only the first is compiled.
    if (pEntity == nullptr || CvxAttrHXLObject::m_Type == 0 ||
        pEntity->FindAttributeType(CvxAttrHXLObject::m_Type) != nullptr)
        return;
    auto* pObject = new CvxAttrHXLObject(pEntity);
    auto* pDebug = new CvxAttrHXLDebug(pEntity);
    SvxCompileInterfaces interfaces;
    interfaces.pSource = pSource;
    interfaces.pExecutable = pObject;
    interfaces.pDebug = pDebug;
    interfaces.pErrors = &CvxCore::arcError();
    int32_t iResult = 0;
    CompileProgram(interfaces, iResult);
}

} // namespace Quillomere

extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule)
{
    Quillomere::CvxModuleHXLCompiler::Enter(pWorld, ppModule);
}

extern "C" void ModuleExitPoint()
{
    Quillomere::CvxModuleHXLCompiler::Exit();
}
