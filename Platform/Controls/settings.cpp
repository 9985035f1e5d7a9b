// The settings store's files and folders.
#include "Controls/settings.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Quillomere
{
namespace
{

namespace fs = std::filesystem;

constexpr char kValuesFile[] = "values";
constexpr std::string_view kDwordPrefix = ":dword:";
constexpr std::string_view kStringPrefix = ":sz:";

bool IsHexDigit(char c) noexcept
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char FoldCase(char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ConfigHome()
{
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    if (pszConfig && *pszConfig)
        return pszConfig;
    if (const char* pszHome = std::getenv("HOME"); pszHome && *pszHome)
        return std::string(pszHome) + "/.config";
    return ".config";
}

// The folder in the directory whose name matches without regard to case: the exact name when it is there,
// else the first match in name order, so that the same folder is found on every run.
std::string MatchFolder(const fs::path& dir, std::string_view strName)
{
    std::error_code ec;
    if (fs::is_directory(dir / strName, ec))
        return std::string(strName);
    std::string strFound;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    {
        const std::string strEntry = it->path().filename().string();
        if (SettingNamesEqual(strEntry, strName) && it->is_directory(ec) &&
            (strFound.empty() || strEntry < strFound))
            strFound = strEntry;
    }
    return strFound.empty() ? std::string(strName) : strFound;
}

bool IsControlByte(char c) noexcept
{
    return static_cast<unsigned char>(c) < 0x20;
}

bool ReadValues(const std::string& strFolder, TvxSettingsValues& aValues)
{
    std::error_code ec;
    const fs::path path = fs::path(strFolder) / kValuesFile;
    const uintmax_t cb = fs::file_size(path, ec);
    if (ec || cb > CvxSettingsStore::kMaxFileBytes)
        return false;
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> ab((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return file.good() || file.eof() ? ParseSettingsValues(ab, aValues) : false;
}

} // namespace

bool ParseSettingsValues(std::span<const uint8_t> abFile, TvxSettingsValues& aValues)
{
    aValues.clear();
    if (abFile.size() > CvxSettingsStore::kMaxFileBytes)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(abFile.data()), abFile.size());
    TvxSettingsValues aRead;
    size_t iLine = 0;
    while (iLine < text.size())
    {
        size_t iEnd = text.find('\n', iLine);
        if (iEnd == std::string_view::npos)
            iEnd = text.size();
        std::string_view line = text.substr(iLine, iEnd - iLine);
        iLine = iEnd + 1;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const size_t iEquals = line.find('=');
        if (iEquals == std::string_view::npos || iEquals == 0)
            return false;
        for (char c : line)
            if (IsControlByte(c))
                return false;
        const std::string_view strName = line.substr(0, iEquals);
        for (const auto& [known, value] : aRead)
            if (SettingNamesEqual(known, strName))
                return false;
        const std::string_view strValue = line.substr(iEquals + 1);
        if (!DecodeSettingValue(strValue))
            return false;
        aRead.emplace_back(std::string(strName), std::string(strValue));
    }
    aValues = std::move(aRead);
    return true;
}

std::string FormatSettingsValues(const TvxSettingsValues& aValues)
{
    std::string str;
    for (const auto& [strName, strValue] : aValues)
        str += strName + "=" + strValue + "\n";
    return str;
}

bool SettingNamesEqual(std::string_view strA, std::string_view strB) noexcept
{
    return strA.size() == strB.size() &&
           std::equal(strA.begin(), strA.end(), strB.begin(),
                      [](char a, char b) { return FoldCase(a) == FoldCase(b); });
}

std::string EncodeSettingValue(const SvxSettingValue& value)
{
    if (value.eType == EvxSettingType::Dword)
    {
        char sz[16];
        std::snprintf(sz, sizeof sz, "%08x", static_cast<unsigned>(value.dwValue));
        return std::string(kDwordPrefix) + sz;
    }
    if (value.strText.starts_with(':'))
        return std::string(kStringPrefix) + value.strText;
    return value.strText;
}

std::optional<SvxSettingValue> DecodeSettingValue(std::string_view strText)
{
    SvxSettingValue value;
    if (strText.starts_with(kDwordPrefix))
    {
        const std::string_view strHex = strText.substr(kDwordPrefix.size());
        if (strHex.size() != 8 || !std::all_of(strHex.begin(), strHex.end(), IsHexDigit))
            return std::nullopt;
        std::from_chars(strHex.data(), strHex.data() + strHex.size(), value.dwValue, 16);
        value.eType = EvxSettingType::Dword;
        return value;
    }
    if (strText.starts_with(kStringPrefix))
        strText.remove_prefix(kStringPrefix.size());
    value.strText = std::string(strText);
    return value;
}

CvxSettingsStore CvxSettingsStore::UserClasses()
{
    return CvxSettingsStore(ConfigHome() + "/Quillomere/Classes");
}

CvxSettingsStore CvxSettingsStore::User()
{
    return CvxSettingsStore(ConfigHome() + "/Quillomere/User");
}

CvxSettingsStore CvxSettingsStore::Machine()
{
    std::string strDirs;
    if (const char* pszDirs = std::getenv("XDG_CONFIG_DIRS"); pszDirs && *pszDirs)
        strDirs = pszDirs;
    std::string strFirst = strDirs.substr(0, strDirs.find(':'));
    if (strFirst.empty())
        strFirst = "/etc/xdg";
    return CvxSettingsStore(strFirst + "/Quillomere/Machine", true);
}

bool CvxSettingsStore::IsValidKey(std::string_view strKey) noexcept
{
    if (strKey.empty())
        return false;
    size_t iStart = 0;
    while (true)
    {
        const size_t iEnd = std::min(strKey.find('\\', iStart), strKey.size());
        const std::string_view strPart = strKey.substr(iStart, iEnd - iStart);
        if (strPart.empty() || strPart == "." || strPart == "..")
            return false;
        for (char c : strPart)
            if (c == '/' || IsControlByte(c))
                return false;
        if (iEnd == strKey.size())
            return true;
        iStart = iEnd + 1;
    }
}

std::string CvxSettingsStore::FolderOf(std::string_view strKey) const
{
    fs::path path = m_strRoot;
    size_t iStart = 0;
    while (iStart <= strKey.size())
    {
        const size_t iEnd = std::min(strKey.find('\\', iStart), strKey.size());
        path /= MatchFolder(path, strKey.substr(iStart, iEnd - iStart));
        iStart = iEnd + 1;
    }
    return path.string();
}

bool CvxSettingsStore::SetValue(std::string_view strKey, std::string_view strName, std::string_view strValue)
{
    return SetTyped(strKey, strName, SvxSettingValue{EvxSettingType::String, std::string(strValue), 0});
}

bool CvxSettingsStore::SetNumber(std::string_view strKey, std::string_view strName, uint32_t dwValue)
{
    return SetTyped(strKey, strName, SvxSettingValue{EvxSettingType::Dword, {}, dwValue});
}

bool CvxSettingsStore::SetTyped(std::string_view strKey, std::string_view strName,
                                const SvxSettingValue& value)
{
    if (m_fReadOnly || !IsValidKey(strKey) || strName.empty() || strName.find('=') != std::string_view::npos)
        return false;
    const std::string strEncoded = EncodeSettingValue(value);
    const std::string_view strValue = strEncoded;
    for (std::string_view str : {strName, strValue})
        for (char c : str)
            if (IsControlByte(c))
                return false;
    const std::string strFolder = FolderOf(strKey);
    std::error_code ec;
    fs::create_directories(strFolder, ec);
    if (ec || !fs::is_directory(strFolder, ec))
        return false;
    TvxSettingsValues aValues;
    if (fs::exists(fs::path(strFolder) / kValuesFile, ec) && !ReadValues(strFolder, aValues))
        return false;
    bool fReplaced = false;
    for (auto& [known, text] : aValues)
        if (SettingNamesEqual(known, strName))
        {
            text = strValue;
            fReplaced = true;
        }
    if (!fReplaced)
        aValues.emplace_back(std::string(strName), std::string(strValue));
    const std::string strText = FormatSettingsValues(aValues);
    if (strText.size() > kMaxFileBytes)
        return false;
    // Written aside and renamed, so that a reader never sees half a file.
    const fs::path pathTemp = fs::path(strFolder) / ".values.new";
    {
        std::ofstream file(pathTemp, std::ios::binary | std::ios::trunc);
        file << strText;
        if (!file.good())
            return false;
    }
    fs::rename(pathTemp, fs::path(strFolder) / kValuesFile, ec);
    return !ec;
}

std::optional<SvxSettingValue> CvxSettingsStore::GetTyped(std::string_view strKey,
                                                          std::string_view strName) const
{
    if (!IsValidKey(strKey))
        return std::nullopt;
    TvxSettingsValues aValues;
    if (!ReadValues(FolderOf(strKey), aValues))
        return std::nullopt;
    for (auto& [known, text] : aValues)
        if (SettingNamesEqual(known, strName))
            return DecodeSettingValue(text);
    return std::nullopt;
}

std::optional<std::string> CvxSettingsStore::GetValue(std::string_view strKey, std::string_view strName) const
{
    const std::optional<SvxSettingValue> value = GetTyped(strKey, strName);
    if (!value)
        return std::nullopt;
    if (value->eType == EvxSettingType::Dword)
        return std::to_string(value->dwValue);
    return value->strText;
}

std::optional<uint32_t> CvxSettingsStore::GetNumber(std::string_view strKey, std::string_view strName) const
{
    const std::optional<SvxSettingValue> value = GetTyped(strKey, strName);
    if (!value)
        return std::nullopt;
    if (value->eType == EvxSettingType::Dword)
        return value->dwValue;
    const std::string& str = value->strText;
    uint32_t dw = 0;
    const auto [pEnd, ec] = std::from_chars(str.data(), str.data() + str.size(), dw, 10);
    if (str.empty() || ec != std::errc() || pEnd != str.data() + str.size())
        return std::nullopt;
    return dw;
}

bool CvxSettingsStore::KeyExists(std::string_view strKey) const
{
    std::error_code ec;
    return IsValidKey(strKey) && fs::is_directory(FolderOf(strKey), ec);
}

bool CvxSettingsStore::DeleteKey(std::string_view strKey)
{
    if (m_fReadOnly || !IsValidKey(strKey))
        return false;
    std::error_code ec;
    fs::remove_all(FolderOf(strKey), ec);
    return !ec && !KeyExists(strKey);
}

} // namespace Quillomere
