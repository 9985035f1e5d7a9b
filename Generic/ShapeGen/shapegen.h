// CvxModuleShapeGen: the geometric primitives module object, its singleton, the ordered table of the
// primitive descriptions it registers and removes, and its script functions.
#pragma once

#include "Core/model/module.h"
#include "Core/script/executor.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

class CvxWorld;

// One primitive class of the module: the path of its description and its static registration and removal.
struct SvxPrimitiveStep
{
    const char* pszPath;
    void (*pfnRegister)(CvxModule* pModule);
    void (*pfnRemove)();
};

// One script function the module publishes: its name and its native body.
struct SvxScriptFunction
{
    const char16_t* pszName;
    PvxNativeFunction pfnFunction;
};

// "Modules/ShapeGen". Every description and interface entry of the module names the singleton as its owner;
// the registry's global part holds them (no world).
class CvxModuleShapeGen : public CvxModule
{
public:
    explicit CvxModuleShapeGen(CvxWorld* pWorld);
    // Clears the singleton before the module part goes, so that a later entry call makes a fresh object.
    ~CvxModuleShapeGen() override;

    // The world the module object was made for.
    CvxWorld* pWorld() const noexcept { return m_pWorld; }

    // The primitive descriptions in table order.
    void RegisterResources() override;
    // The three evaluation functions, published / withdrawn in table order; the release also deletes the
    // cached fonts.
    void AcquireResources() override;
    void ReleaseResources() override;
    // The primitive descriptions in table order.
    void FreeResources() override;

    // The module object while one exists, else null.
    static CvxModuleShapeGen* pSingleton() noexcept { return s_pSingleton; }
    // What the library's entry point does: announces the module, makes the object once, hands it out.
    static void Enter(CvxWorld* pWorld, CvxModule** ppModule);
    // What the exit point does: deletes the object when there is one.
    static void Exit();

    // The primitive classes, in the order that fixes their type IDs.
    static std::span<const SvxPrimitiveStep> Steps() noexcept;
    // The script functions the module publishes, all with the signature kEvaluateSignature.
    static std::span<const SvxScriptFunction> EvaluateFunctions() noexcept;
    static constexpr const char16_t* kEvaluateSignature = u"(T)v";

private:
    static CvxModuleShapeGen* s_pSingleton;
    CvxWorld* m_pWorld;
};

} // namespace Quillomere
