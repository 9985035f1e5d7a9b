// The entry points of the sound-file reader module library: the core calls them when it loads and unloads it.
#include "SoundFiles/soundfiles.h"

#include "Core/model/core.h"

using namespace Quillomere;

extern "C" void ModuleEntryPoint(CvxWorld* pWorld, CvxModule** ppModule)
{
    CvxCore::Diagnostic(CvxString(u"-- Initialising SoundFiles module."));
    CvxModuleSoundFiles* pModule = CvxModuleSoundFiles::pInstance();
    if (pModule == nullptr)
        pModule = new CvxModuleSoundFiles(pWorld);
    *ppModule = pModule;
}

extern "C" void ModuleExitPoint()
{
    delete CvxModuleSoundFiles::pInstance();
}
