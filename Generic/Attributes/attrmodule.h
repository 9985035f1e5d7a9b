// CvxModuleAttributes: the geometry attribute module object, its singleton, and the ordered table of the
// descriptions it registers and removes.
#pragma once

#include "Core/model/module.h"

#include <cstdint>
#include <span>

namespace Quillomere
{

class CvxWorld;

// One step of the module's registration: the path of the (first) description the step registers and the
// class's static registration and removal.
struct SvxRegistrationStep
{
    const char* pszPath;
    void (*pfnRegister)(CvxModule* pModule);
    void (*pfnRemove)();
};

// "Modules/StdAttributes". Every description and implementor entry of the module names the singleton as its
// owner; the registry's global part holds them (no world).
class CvxModuleAttributes : public CvxModule
{
public:
    explicit CvxModuleAttributes(CvxWorld* pWorld);
    // Clears the singleton before the module part goes, so that a later entry call makes a fresh object.
    ~CvxModuleAttributes() override;

    // Every step of the table in order.
    void RegisterResources() override;
    // The two normal generators' script functions.
    void AcquireResources() override;
    void ReleaseResources() override;
    // The attribute steps (4 onward) in table order, then the three vertex components.
    void FreeResources() override;

    // The module object while one exists, else null.
    static CvxModuleAttributes* pSingleton() noexcept { return s_pSingleton; }
    // What the library's entry point does: announces the module, makes the object once, hands it out.
    static void Enter(CvxWorld* pWorld, CvxModule** ppModule);
    // What the exit point does: deletes the object when there is one.
    static void Exit();

    // The registration steps, in the order that fixes the module's type IDs.
    static std::span<const SvxRegistrationStep> Steps() noexcept;
    // The number of leading steps that are the vertex components (removed last).
    static constexpr int32_t kComponentSteps = 3;

private:
    static CvxModuleAttributes* s_pSingleton;
};

} // namespace Quillomere
