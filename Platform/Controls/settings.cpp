// The settings store's files and folders.
#include "Controls/settings.h"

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
            if (known == strName)
                return false;
        aRead.emplace_back(std::string(strName), std::string(line.substr(iEquals + 1)));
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

CvxSettingsStore CvxSettingsStore::UserClasses()
{
    const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
    std::string strConfig;
    if (pszConfig && *pszConfig)
        strConfig = pszConfig;
    else if (const char* pszHome = std::getenv("HOME"); pszHome && *pszHome)
        strConfig = std::string(pszHome) + "/.config";
    else
        strConfig = ".config";
    return CvxSettingsStore(strConfig + "/Quillomere/Classes");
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
    std::string str = m_strRoot;
    str += '/';
    for (char c : strKey)
        str += c == '\\' ? '/' : c;
    return str;
}

bool CvxSettingsStore::SetValue(std::string_view strKey, std::string_view strName, std::string_view strValue)
{
    if (!IsValidKey(strKey) || strName.empty() || strName.find('=') != std::string_view::npos)
        return false;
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
    for (auto& [known, value] : aValues)
        if (known == strName)
        {
            value = strValue;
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

std::optional<std::string> CvxSettingsStore::GetValue(std::string_view strKey, std::string_view strName) const
{
    if (!IsValidKey(strKey))
        return std::nullopt;
    TvxSettingsValues aValues;
    if (!ReadValues(FolderOf(strKey), aValues))
        return std::nullopt;
    for (auto& [known, value] : aValues)
        if (known == strName)
            return value;
    return std::nullopt;
}

bool CvxSettingsStore::KeyExists(std::string_view strKey) const
{
    std::error_code ec;
    return IsValidKey(strKey) && fs::is_directory(FolderOf(strKey), ec);
}

bool CvxSettingsStore::DeleteKey(std::string_view strKey)
{
    if (!IsValidKey(strKey))
        return false;
    std::error_code ec;
    fs::remove_all(FolderOf(strKey), ec);
    return !ec && !KeyExists(strKey);
}

} // namespace Quillomere
