// The entry points of the image reader module library: the core calls them when it loads and unloads it.
#include "RasterCodecs/rastercodecs.h"

#include "Core/model/core.h"

#include <sstream>

using namespace Quillomere;

extern "C" void ModuleEntryPoint(CvxWorld* pWorld, CvxModule** ppModule)
{
    CvxCore::Diagnostic(CvxString(u"-- Initialising RasterCodecs module."));
    CvxModuleRasterCodecs* pModule = CvxModuleRasterCodecs::pInstance();
    if (pModule == nullptr)
    {
        pModule = new CvxModuleRasterCodecs(pWorld);
        std::ostringstream address;
        address << static_cast<const void*>(pModule);
        CvxCore::Diagnostic(CvxString(u"-- Module registered at ") + CvxString(address.str().c_str()));
    }
    *ppModule = pModule;
}

extern "C" void ModuleExitPoint()
{
    delete CvxModuleRasterCodecs::pInstance();
}
