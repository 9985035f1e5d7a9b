// The entries hosts call in the control's library: the class registration of a host's registry, and the four
// server entries over the user's settings store, which name this library by its own file name.
#include "Control/zemserver.h"

#include <dlfcn.h>

#include <string>

namespace
{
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
    Quillomere::ZemRegisterClasses(registry);
}

NIVREL_EXPORT int32_t DllRegisterServer()
{
    Quillomere::CvxSettingsStore store = Quillomere::CvxSettingsStore::UserClasses();
    return Quillomere::ZemRegisterServer(store, OwnLibraryName());
}

NIVREL_EXPORT int32_t DllUnregisterServer()
{
    Quillomere::CvxSettingsStore store = Quillomere::CvxSettingsStore::UserClasses();
    return Quillomere::ZemUnregisterServer(store);
}

NIVREL_EXPORT int32_t DllGetClassObject(const Quillomere::SvxClassId* pClsid,
                                        Quillomere::CvxClassFactory** ppFactory)
{
    return Quillomere::ZemGetClassObject(pClsid, ppFactory);
}

NIVREL_EXPORT int32_t DllCanUnloadNow()
{
    return Quillomere::ZemCanUnloadNow();
}
