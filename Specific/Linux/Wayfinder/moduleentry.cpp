// The entries hosts call in the bar's library: the class registration of a host's registry, and the four
// server entries over the user's settings store, which name this library by its own file name.
#include "Wayfinder/navserver.h"

#include "Controls/factory.h"
#include "Controls/settings.h"

#include <dlfcn.h>

#include <string>

namespace
{

// This library's file name, as the store names it; empty when the loader cannot say.
std::string OwnLibraryName()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&OwnLibraryName), &info) == 0 || !info.dli_fname)
        return {};
    const std::string strPath = info.dli_fname;
    const size_t iSlash = strPath.rfind('/');
    return iSlash == std::string::npos ? strPath : strPath.substr(iSlash + 1);
}

} // namespace

#define NIVREL_EXPORT extern "C" __attribute__((visibility("default")))

NIVREL_EXPORT void ControlLibraryRegister(Quillomere::CvxClassRegistry& registry)
{
    Quillomere::NavRegisterClasses(registry);
}

NIVREL_EXPORT int32_t DllRegisterServer()
{
    Quillomere::CvxSettingsStore store = Quillomere::CvxSettingsStore::UserClasses();
    return Quillomere::NavRegisterServer(store, OwnLibraryName());
}

NIVREL_EXPORT int32_t DllUnregisterServer()
{
    Quillomere::CvxSettingsStore store = Quillomere::CvxSettingsStore::UserClasses();
    return Quillomere::NavUnregisterServer(store);
}

NIVREL_EXPORT int32_t DllGetClassObject(const Quillomere::SvxClassId* pClsid,
                                        Quillomere::CvxClassFactory** ppFactory)
{
    return Quillomere::NavGetClassObject(pClsid, ppFactory);
}

NIVREL_EXPORT int32_t DllCanUnloadNow()
{
    return Quillomere::NavCanUnloadNow();
}
