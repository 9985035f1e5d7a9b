// The settings store: keys named like the system's ("CLSID\{...}\InprocServer32"), each a folder below the
// store's root whose values lie in one text file, "values", a line "name=value" per value ("@" names the
// key's default value). The file is outside input: it is read within a size limit and refused whole when
// any line is malformed.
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
// without "=", an empty or repeated name, or a byte below 0x20 other than the line ends.
bool ParseSettingsValues(std::span<const uint8_t> abFile, TvxSettingsValues& aValues);
// The file's text for the values, which ParseSettingsValues reads back.
std::string FormatSettingsValues(const TvxSettingsValues& aValues);

// The name of a value: the default value's.
inline constexpr std::string_view kSettingsDefault = "@";

class CvxSettingsStore
{
public:
    static constexpr size_t kMaxFileBytes = 64 * 1024;

    // The store under the folder (which need not exist yet).
    explicit CvxSettingsStore(std::string strRoot) : m_strRoot(std::move(strRoot)) {}
    // The user's store of classes: "Quillomere/Classes" in $XDG_CONFIG_HOME, else in $HOME/.config.
    static CvxSettingsStore UserClasses();

    const std::string& Root() const noexcept { return m_strRoot; }

    // A key is one or more names joined by backslashes; no name is empty, "." or "..", or holds a slash or a
    // byte below 0x20. Nothing is read or written for any other key.
    static bool IsValidKey(std::string_view strKey) noexcept;

    // Writes the value (a name without "=" and a value without line ends), making the key as needed; false
    // when the store refuses.
    bool SetValue(std::string_view strKey, std::string_view strName, std::string_view strValue);
    // The value; none when the key, the value or a readable file is missing.
    std::optional<std::string> GetValue(std::string_view strKey, std::string_view strName) const;
    bool KeyExists(std::string_view strKey) const;
    // Removes the key with its subkeys; true when it is gone (or was never there).
    bool DeleteKey(std::string_view strKey);

private:
    std::string FolderOf(std::string_view strKey) const;

    std::string m_strRoot;
};

} // namespace Quillomere
