// The entry points of the VRML97 reader's module library: the core calls them when it loads and unloads it.
#include "VRMLReader/externproto.h"
#include "VRMLReader/vrmlreader.h"

#include "Core/model/core.h"

#include <sstream>

using namespace Quillomere;

extern "C" void ModuleEntryPoint(CvxWorld* pWorld, CvxModule** ppModule)
{
    CvxCore::Diagnostic(CvxString(u"-- Initialising VRMLReader module."));
    CvxModuleVRMLReader* pModule = CvxModuleVRMLReader::pInstance();
    if (pModule == nullptr)
    {
        pModule = new CvxModuleVRMLReader(pWorld);
        std::ostringstream address;
        address << static_cast<const void*>(pModule);
        CvxCore::Diagnostic(CvxString(u"-- Module registered at ") + CvxString(address.str().c_str()));
    }
    *ppModule = pModule;
}

extern "C" void ModuleExitPoint()
{
    // The loader's fetches end here, not in its static destructor (see AbandonEntries).
    CvxExternProtoHandler::Loader().AbandonEntries();
    delete CvxModuleVRMLReader::pInstance();
}
