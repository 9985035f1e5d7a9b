// The entries hosts call in the control's library: the class registration of a host's registry, and the four
// server entries over the user's settings store, which name this library by its own file name.
#include "Control/zemserver.h"

#include "Controls/factory.h"

#include <string>

namespace
{
// This library's file name, as the store names it.
std::string OwnLibraryName()
{
    return Quillomere::LibraryFileNameOf(reinterpret_cast<const void*>(&OwnLibraryName));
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
