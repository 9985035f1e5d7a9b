// CvxModuleHXLCompiler, the module object of the HXL compiler: its resource steps, the compile point, the
// bridge that declares every published native function and struct, and the compilation of new worlds.
#pragma once

#include "Hxl/Compiler/compile.h"

#include "Core/base/map.h"
#include "Core/model/module.h"
#include "Core/model/poi.h"
#include "Core/model/registrypaths.h"
#include "Core/script/executor.h"

#include <cstdint>

namespace Quillomere
{

class CvxParseDeclaration;
class CvxParseIDResolved;
class CvxRegistryHXLScope;
class CvxSourceInterface;
class CvxWorld;
struct SvxNativeOperator;

inline constexpr const char16_t* kNativeScopePath = RegistryPaths::kHxlCompilerNativeScope;

// "Modules/HXLCompiler"; one per process at most.
class CvxModuleHXLCompiler : public CvxModule
{
public:
    explicit CvxModuleHXLCompiler(CvxWorld* pWorld);
    ~CvxModuleHXLCompiler() override;

    static CvxModuleHXLCompiler* pInstance() noexcept { return s_pInstance; }
    // What the library's entry point does: announces the module, makes the object once, hands it out.
    static void Enter(CvxWorld* pWorld, CvxModule** ppModule);
    static void Exit();

    // The attribute types, the native scope, the compile point, the executor bridge's subscriptions.
    void RegisterResources() override;
    // World creation hooked (the system world at once).
    void AcquireResources() override;
    // The natives' opcodes withdrawn, the system world unhooked.
    void ReleaseResources() override;
    // Everything RegisterResources made.
    void FreeResources() override;

    CvxRegistryHXLScope* pNativeScope() const noexcept { return m_pNativeScope; }

private:
    using CvxWorldFunctor = CvxFunctor<CvxWorld*, int32_t>;

    static EvxFunctor OnRegisterFunction(CvxCompilerRecord& record, int32_t& iResult);
    static EvxFunctor OnRegisterStruct(CvxCompilerStructRecord& record, int32_t& iResult);
    static EvxFunctor OnRemoveFunctions(CvxCompilerRecord& record, int32_t& iResult);
    static EvxFunctor HookWorldCreate(CvxWorld*& pWorld, int32_t& iResult);
    static EvxFunctor UnhookWorldCreate(CvxWorld*& pWorld, int32_t& iResult);
    static EvxFunctor CompileWorldSources(CvxWorld*& pWorld, int32_t& iResult);
    static void CompileEntitySource(CvxSourceInterface* pSource);
    // The executor's opcode for the function "name@signature", or -1 when no executor answers.
    static int32_t RegisterWithExecutor(const CvxConstantString& strName,
                                        const CvxConstantString& strSignature, PvxNativeFunction pfnHandler,
                                        CvxModule* pModule, CvxWorld* pWorld);
    static void RemoveFromExecutor(int32_t iOpcode);
    // The built-in operators and constants in the native scope; the operators with a handler (again)
    // registered with the executor, their opcodes kept for the release.
    // The 99 built-in declarations in their order; the executor's operators are registered on the way.
    void DeclareBuiltins();
    // One executor operator, declared with the node that pfnUsage makes over the declaration and opcode.
    void DeclareOperator(const SvxNativeOperator& op,
                         CvxParseIDResolved* (*pfnUsage)(CvxParseDeclaration*, int32_t));
    // The module's native scope between its registration and its release, else null: the bridge declares
    // nothing without it.
    static CvxRegistryHXLScope* ActiveNativeScope() noexcept;

    static CvxModuleHXLCompiler* s_pInstance;

    CvxRegistryHXLScope* m_pNativeScope = nullptr;
    CvxCompilePoint* m_pCompilePoint = nullptr;
    CvxFunctor<SvxCompileInterfaces, int32_t>* m_pCompileFunctor = nullptr;
    CvxFunctor<CvxCompilerRecord, int32_t>* m_pOnRegisterFunction = nullptr;
    CvxFunctor<CvxCompilerStructRecord, int32_t>* m_pOnRegisterStruct = nullptr;
    CvxFunctor<CvxCompilerRecord, int32_t>* m_pOnRemoveFunctions = nullptr;
    CvxWorldFunctor* m_pOnWorldCreate = nullptr;
    CvxWorldFunctor* m_pOnWorldDestroy = nullptr;
    // The opcodes of the module's own natives, in the order of registration.
    CvxDynArray<int32_t, 6> m_aOpcodes;
    // Each hooked world's functor on its "POI/World/OnCreate".
    CvxMap<CvxWorld*, CvxWorldFunctor*, 6> m_worldHooks;
};

} // namespace Quillomere

extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule);
extern "C" void ModuleExitPoint();
