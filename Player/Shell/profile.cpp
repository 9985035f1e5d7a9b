// The player's settings over the settings store's user and machine roots.
#include "Shell/profile.h"

#include "Shell/buffers.h"

#include <optional>

namespace Quillomere
{
namespace
{

// Reads and writes settings through one process-wide store, which is built on first use and can be
// swapped while the program runs. Text reads try the user's root, then the machine's, then the
// caller's default, while number reads and all writes use the user's root alone. The reads and
// writes turn a section into its full key and fetch the store afresh on each call, so a swap takes
// effect from the next call on.
std::optional<CvxProfileStore>& InstalledStore()
{
    static std::optional<CvxProfileStore> store;
    return store;
}

std::string_view TextOf(const char* psz)
{
    // A string_view may not be built from a null pointer, so null becomes empty text; a null
    // default therefore reads as "".
    return psz ? std::string_view(psz) : std::string_view();
}

} // namespace

CvxProfileStore CvxProfileStore::ForUser()
{
    return CvxProfileStore(CvxSettingsStore::User(), CvxSettingsStore::Machine(),
                           CvxSettingsStore::UserClasses());
}

CvxProfileStore CvxProfileStore::Under(const std::string& strFolder)
{
    return CvxProfileStore(CvxSettingsStore(strFolder + "/user"),
                           CvxSettingsStore(strFolder + "/machine", true),
                           CvxSettingsStore(strFolder + "/classes"));
}

CvxProfileStore& ProfileStore()
{
    std::optional<CvxProfileStore>& store = InstalledStore();
    // The user's roots are worked out at the first call rather than at program start.
    if (!store)
        store.emplace(CvxProfileStore::ForUser());
    return *store;
}

CvxProfileStore InstallProfileStore(CvxProfileStore store)
{
    // Going through ProfileStore builds the user's store if none exists yet, so there is a store
    // to give back even on the first install.
    CvxProfileStore previous = std::move(ProfileStore());
    InstalledStore().emplace(std::move(store));
    return previous;
}

std::string ProfileSectionKey(std::string_view strSection)
{
    std::string strKey(kProfileKey);
    strKey += strSection;
    return strKey;
}

int32_t GetProfileSetting(const char* pszSection, const char* pszName, const char* pszDefault,
                          char* pszDestination, int32_t cbDestination, const char*)
{
    if (!pszDestination || cbDestination <= 0)
        return 0;
    CvxProfileStore& store = ProfileStore();
    const std::string strKey = ProfileSectionKey(TextOf(pszSection));
    const CvxSettingsStore* const apRoots[] = {&store.User(), &store.Machine()};
    // The array's order is the precedence. A value that does not fit does not end the search: with
    // 4 bytes, a user's "10,10,610,410" is passed over for a machine's "max".
    for (const CvxSettingsStore* pRoot : apRoots)
        if (const std::optional<std::string> strValue = pRoot->GetValue(strKey, TextOf(pszName)))
            if (CopyTextWhole(*strValue, pszDestination, cbDestination))
                return 1;
    CopyTextCut(TextOf(pszDefault), pszDestination, cbDestination);
    return 0;
}

uint32_t GetSettingNumber(const char* pszSection, const char* pszName, uint32_t dwDefault, const char*)
{
    return ProfileStore()
        .User()
        .GetNumber(ProfileSectionKey(TextOf(pszSection)), TextOf(pszName))
        .value_or(dwDefault);
}

int32_t SetSettingNumber(const char* pszSection, const char* pszName, uint32_t dwValue, const char*)
{
    return ProfileStore().User().SetNumber(ProfileSectionKey(TextOf(pszSection)), TextOf(pszName), dwValue)
               ? kProfileWriteDone
               : kProfileWriteFailed;
}

const char* GetPreference(const char* pszName, const char* pszDefault)
{
    // Static, so the pointer outlives the call; a caller that needs the text past the next call
    // must copy it.
    static char szShared[kPreferenceBytes];
    GetProfileSetting(kPreferencesSection.data(), pszName, pszDefault, szShared, kPreferenceBytes);
    return szShared;
}

bool WriteProfileString(std::string_view strSection, std::string_view strName, std::string_view strValue)
{
    return ProfileStore().User().SetValue(ProfileSectionKey(strSection), strName, strValue);
}

const SvxPreferenceValue* FindPreferenceValue(std::string_view strName)
{
    // Bound by reference, because the address returned must be that of the table's own entry,
    // which lives as long as the program.
    for (const SvxPreferenceValue& value : kPreferenceValues)
        if (SettingNamesEqual(value.strName, strName))
            return &value;
    return nullptr;
}

} // namespace Quillomere
