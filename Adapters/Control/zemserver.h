// The control's module as a server: its class factory, its registration records in the settings store (the
// type library, the class with its ProgID, the component categories and the world file types) and their
// removal.
#pragma once

#include "Controls/factory.h"
#include "Controls/settings.h"

#include <cstdint>
#include <string_view>

namespace Quillomere
{

// The component categories the control is entered in.
inline constexpr std::string_view kCatIdSafeForScripting = "{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
inline constexpr std::string_view kCatIdSafeForInitializing = "{7DD95802-9882-11CF-9FA9-00AA006C42C4}";
inline constexpr std::string_view kWorldContentType = "x-world/x-kvw";

// Registers the type library (else kSelfRegTypeLibFailed), the class (else kSelfRegClassFailed), then the
// categories and the file-type keys; kSOk. strLibrary is this library's bare file name.
int32_t ZemRegisterServer(CvxSettingsStore& store, std::string_view strLibrary);
// Removes the type library and the class; the categories and file-type keys stay.
int32_t ZemUnregisterServer(CvxSettingsStore& store);
int32_t ZemGetClassObject(const SvxClassId* pClsid, CvxClassFactory** ppFactory);
int32_t ZemCanUnloadNow() noexcept;
void ZemRegisterClasses(CvxClassRegistry& registry);

} // namespace Quillomere
