// The player's settings: one key, "Software\Quillomere\Quillomere Tembrax\" and a section, read from the
// user's store, then the machine's, then a built-in default, and written only to the user's. The engine and
// the shell's dialogs read and write them through these calls.
#pragma once

#include "Controls/settings.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillomere
{

// The key of every section, the section's name following it.
inline constexpr std::string_view kProfileKey = "Software\\Quillomere\\Quillomere Tembrax\\";
inline constexpr std::string_view kPreferencesSection = "Preferences";
// What SetSettingNumber answers.
inline constexpr int32_t kProfileWriteDone = 0;
inline constexpr int32_t kProfileWriteFailed = 1;

// The three roots the shell uses: the user's (read and written), the machine's (read only) and the classes
// root that the shell's file types are registered in.
class CvxProfileStore
{
public:
    CvxProfileStore(CvxSettingsStore user, CvxSettingsStore machine, CvxSettingsStore classes)
        : m_user(std::move(user)), m_machine(std::move(machine)), m_classes(std::move(classes))
    {
    }
    // The roots of the running user: CvxSettingsStore's User, Machine and UserClasses.
    static CvxProfileStore ForUser();
    // Three roots below one folder ("user", "machine" read-only, "classes"), for tests and tools.
    static CvxProfileStore Under(const std::string& strFolder);

    CvxSettingsStore& User() noexcept { return m_user; }
    const CvxSettingsStore& Machine() const noexcept { return m_machine; }
    CvxSettingsStore& Classes() noexcept { return m_classes; }

private:
    CvxSettingsStore m_user;
    CvxSettingsStore m_machine;
    CvxSettingsStore m_classes;
};

// The store the calls below use: the running user's until another is installed.
CvxProfileStore& ProfileStore();
// Installs the store for the calls below and gives back the one it replaces.
CvxProfileStore InstallProfileStore(CvxProfileStore store);

// The full key of a section.
std::string ProfileSectionKey(std::string_view strSection);

// Copies the value, as text and always terminated, into the destination of cbDestination bytes: from the
// user's root, else the machine's, else the default (cut to fit). A value that does not fit counts as
// unreadable. 0 when the default was used (or there is no destination), else 1. The file name is ignored.
int32_t GetProfileSetting(const char* pszSection, const char* pszName, const char* pszDefault,
                          char* pszDestination, int32_t cbDestination, const char* pszIgnoredFile = nullptr);
// The number from the user's root only (a decimal string converts); the default when it is missing.
uint32_t GetSettingNumber(const char* pszSection, const char* pszName, uint32_t dwDefault,
                          const char* pszIgnoredFile = nullptr);
// Writes the number to the user's root, making the section's key; kProfileWriteDone or kProfileWriteFailed.
int32_t SetSettingNumber(const char* pszSection, const char* pszName, uint32_t dwValue,
                         const char* pszIgnoredFile = nullptr);
// GetProfileSetting of section "Preferences" into one shared buffer of kPreferenceBytes, which the next call
// overwrites.
inline constexpr int32_t kPreferenceBytes = 64;
const char* GetPreference(const char* pszName, const char* pszDefault);
// Writes a string to the user's root; false when the store refuses.
bool WriteProfileString(std::string_view strSection, std::string_view strName, std::string_view strValue);

// The values of section "Preferences". A default of none is given by the caller (the program folder, or
// one that differs between readers).
struct SvxPreferenceValue
{
    std::string_view strName;
    EvxSettingType eType;
    const char* pszDefault; // strings; none when the reader gives it
    uint32_t dwDefault;     // numbers
};
inline constexpr SvxPreferenceValue kPreferenceValues[] = {
    {"Path", EvxSettingType::String, ".", 0},
    {"Tempdir", EvxSettingType::String, nullptr,
     0}, // "" for the engine, "c:\TEMBRAX\temp" for the shared file
    {"WarehousePath", EvxSettingType::String, ".", 0},
    {"TutorialsPath", EvxSettingType::String, nullptr, 0}, // the program folder
    {"Position", EvxSettingType::String, nullptr, 0}, // "none" at start-up, "10,10,610,410" for the frame
    {"Running", EvxSettingType::String, nullptr, 0},  // written "off" at exit, never read
    {"NoPropertiesDlg", EvxSettingType::Dword, nullptr, 0},
    {"TimingsUpdate", EvxSettingType::Dword, nullptr, 1},
    {"NoHWDetect", EvxSettingType::Dword, nullptr, 0},
    {"NoDisplayWarn", EvxSettingType::Dword, nullptr, 0},
};
// The entry of the name (compared as the store compares names), or none.
const SvxPreferenceValue* FindPreferenceValue(std::string_view strName);

} // namespace Quillomere
