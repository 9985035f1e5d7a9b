// The settings store: keys named like the system's ("CLSID\{...}\InprocServer32"), each a folder below the
// store's root whose values lie in one text file, "values", a line "name=value" per value ("@" names the
// key's default value). Key and value names are found without regard to ASCII case, as the system's own
// registry finds them. A value is a string or a 32-bit number (DWORD): a number is written ":dword:"
// followed by eight hexadecimal digits, and a string that itself begins with ":" is written after ":sz:",
// so that every other text is the plain string it always was. The file is outside input: it is read within
// a size limit and refused whole when any line is malformed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Quillomere
{

using TvxSettingsValues = std::vector<std::pair<std::string, std::string>>;

// The values of a key's file, in their order; false (and nothing) for a file longer than the limit, a line
// without "=", an empty or repeated name (in any case), a malformed number, or a byte below 0x20 other than
// the line ends. The values are their texts as written (EncodeSettingValue's).
bool ParseSettingsValues(std::span<const uint8_t> abFile, TvxSettingsValues& aValues);
// The file's text for the values, which ParseSettingsValues reads back.
std::string FormatSettingsValues(const TvxSettingsValues& aValues);

// The name of a value: the default value's.
inline constexpr std::string_view kSettingsDefault = "@";

enum class EvxSettingType : uint8_t
{
    String,
    Dword,
};

struct SvxSettingValue
{
    EvxSettingType eType = EvxSettingType::String;
    std::string strText;  // a string's text
    uint32_t dwValue = 0; // a number's value

    bool operator==(const SvxSettingValue&) const = default;
};

// The text of a value in a key's file, and the value of such a text (none for a malformed number).
std::string EncodeSettingValue(const SvxSettingValue& value);
std::optional<SvxSettingValue> DecodeSettingValue(std::string_view strText);
// Names compared as the store compares them: ASCII letters without regard to case.
bool SettingNamesEqual(std::string_view strA, std::string_view strB) noexcept;

class CvxSettingsStore
{
public:
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    // The store under the folder (which need not exist yet); a read-only store writes and removes nothing.
    explicit CvxSettingsStore(std::string strRoot, bool fReadOnly = false)
        : m_strRoot(std::move(strRoot)), m_fReadOnly(fReadOnly)
    {
    }
    // The user's store of classes: "Quillomere/Classes" in $XDG_CONFIG_HOME, else in $HOME/.config.
    static CvxSettingsStore UserClasses();
    // The user's own settings: "Quillomere/User" in the same folder.
    static CvxSettingsStore User();
    // The machine's settings, read-only: "Quillomere/Machine" in the first folder of $XDG_CONFIG_DIRS, else
    // in /etc/xdg.
    static CvxSettingsStore Machine();

    const std::string& Root() const noexcept { return m_strRoot; }
    bool IsReadOnly() const noexcept { return m_fReadOnly; }

    // A key is one or more names joined by backslashes; no name is empty, "." or "..", or holds a slash or a
    // byte below 0x20. Nothing is read or written for any other key.
    static bool IsValidKey(std::string_view strKey) noexcept;

    // Writes the value (a name without "=" and a value without line ends), making the key as needed; false
    // when the store refuses.
    bool SetValue(std::string_view strKey, std::string_view strName, std::string_view strValue);
    // Writes a typed value as SetValue does.
    bool SetTyped(std::string_view strKey, std::string_view strName, const SvxSettingValue& value);
    bool SetNumber(std::string_view strKey, std::string_view strName, uint32_t dwValue);
    // The value as a string (a number as its decimal text); none when the key, the value or a readable file
    // is missing.
    std::optional<std::string> GetValue(std::string_view strKey, std::string_view strName) const;
    // The value with its type.
    std::optional<SvxSettingValue> GetTyped(std::string_view strKey, std::string_view strName) const;
    // The value as a number: a string converts when it is a decimal number that fits 32 bits.
    std::optional<uint32_t> GetNumber(std::string_view strKey, std::string_view strName) const;
    bool KeyExists(std::string_view strKey) const;
    // Removes the key with its subkeys; true when it is gone (or was never there).
    bool DeleteKey(std::string_view strKey);

private:
    // The key's folder: each name matched against the folders there without regard to case, the name as
    // given where none matches.
    std::string FolderOf(std::string_view strKey) const;

    std::string m_strRoot;
    bool m_fReadOnly = false;
};

} // namespace Quillomere
