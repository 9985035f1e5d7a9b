// The library's exported entry points.
#include "Hxl/Library/librarymodule.h"

// C linkage keeps both exported names unmangled; all the work is done by CvxModuleHXLLibrary's
// Enter and Exit.
extern "C" void ModuleEntryPoint(Quillomere::CvxWorld* pWorld, Quillomere::CvxModule** ppModule)
{
    Quillomere::CvxModuleHXLLibrary::Enter(pWorld, ppModule);
}

extern "C" void ModuleExitPoint()
{
    Quillomere::CvxModuleHXLLibrary::Exit();
}
