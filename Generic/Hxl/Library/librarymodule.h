// CvxModuleHXLLibrary, the module object of the HXL run-time library: it registers the library's struct
// types and native functions with the executor state and withdraws them again.
#pragma once

#include "Core/model/module.h"
#include "Core/script/executor.h"

namespace Quillomere
{

class CvxWorld;

// "Modules/HXLLibrary". One exists per process at most; every entry-point call hands out the same object.
class CvxModuleHXLLibrary : public CvxModule
{
public:
    explicit CvxModuleHXLLibrary(CvxWorld* pWorld);
    ~CvxModuleHXLLibrary() override;

    static CvxModuleHXLLibrary* pInstance() noexcept { return s_pInstance; }
    // What the entry point does: announces the module, makes the object once, hands it out.
    static void Enter(CvxWorld* pWorld, CvxModule** ppModule);
    // What the exit point does: deletes the object when there is one.
    static void Exit();

    // The four struct types ("vector2d", "vector", "matrix", "color"), then every row of the table, first to
    // last.
    void AcquireResources() override;
    // Every row from the last to the first, then the four struct types.
    void ReleaseResources() override;

private:
    static CvxModuleHXLLibrary* s_pInstance;
};

} // namespace Quillomere

extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule);
extern "C" void ModuleExitPoint();
