// The module as a server of its two classes: the control and its property page, their class factories,
// their entries in the settings store, and the count of live objects that says when the module may go.
#pragma once

#include "Automation/classid.h"
#include "Controls/factory.h"
#include "Controls/settings.h"

#include <cstdint>
#include <string_view>

namespace Quillomere
{

// Counts one live object of the module for its life.
class CNavLiveObject
{
public:
    CNavLiveObject() noexcept;
    ~CNavLiveObject();
    CNavLiveObject(const CNavLiveObject&) = delete;
    CNavLiveObject& operator=(const CNavLiveObject&) = delete;

    static int32_t Count() noexcept;
};

// The property page: dialog 200 with caption string 200; it edits no property.
class CWayfinderPropPage : public CvxPropertyPage
{
public:
    const SvxDialogTemplate& Dialog() const noexcept override;
    std::u16string_view Caption() const override;
    void Apply(std::span<CvxDispatch* const> apObjects) override;

private:
    CNavLiveObject m_live;
};

SvxClassId NavControlClassId() noexcept;
SvxClassId NavPropPageClassId() noexcept;
SvxClassId NavTypeLibraryId() noexcept;

// Enters the type library, then the control and the page, naming the library file (a bare name); the
// result is kSOk, kSelfRegTypeLibFailed or kSelfRegClassFailed at the first step the store refuses, and a
// refused step leaves nothing of itself behind.
int32_t NavRegisterServer(CvxSettingsStore& store, std::string_view strLibrary);
// Removes the same entries, with the same results.
int32_t NavUnregisterServer(CvxSettingsStore& store);
int32_t NavGetClassObject(const SvxClassId* pClsid, CvxClassFactory** ppFactory);
int32_t NavCanUnloadNow() noexcept;
// Adds the control's class to a host's class registry.
void NavRegisterClasses(CvxClassRegistry& registry);

} // namespace Quillomere
