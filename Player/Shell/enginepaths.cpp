// The engine's paths, the placeholder and the remembered long path.
#include "Shell/enginepaths.h"

#include "Shell/buffers.h"
#include "Shell/enginelinks.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace Quillomere
{
namespace
{

namespace fs = std::filesystem;

// Translates paths between the file system and the forms that fit the engine's buffers.
// FindPathIgnoringCase looks names up on disk, while SplitEnginePath cuts a path into directory
// and name without needing the file to exist. When ShortPath finds no form that fits, it hands out
// kPlaceholderName and keeps the real path in LongPath, from where ResolveFilePath brings it back.
// Only one such path is held, so a placeholder must be resolved before another long path replaces
// it. The held path and the document opener are shared by the whole process.
constexpr std::string_view kContainerSuffixes[] = {".ZEM", ".PXO", ".KPC"};

std::string& LongPath()
{
    static std::string str;
    return str;
}

TvxDocumentOpener& DocumentOpener()
{
    static TvxDocumentOpener opener;
    return opener;
}

// Changes ASCII letters only and keeps the length, so offsets found in an upper-cased copy are
// valid in the original text.
char Upper(char c) noexcept
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCased(std::string_view str)
{
    std::string strUpper(str);
    std::transform(strUpper.begin(), strUpper.end(), strUpper.begin(), Upper);
    return strUpper;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) noexcept
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Upper(x) == Upper(y); });
}

bool IsSeparator(char c) noexcept
{
    return c == '\\' || c == '/';
}

// Engine paths also separate a drive from the rest with ":".
size_t LastEngineSeparator(std::string_view str) noexcept
{
    // "C:WORLD.ZEM" thus splits after the colon. The lookup on disk uses IsSeparator instead,
    // where ":" is an ordinary character of a name.
    return str.find_last_of("\\/:");
}

// The name in the folder that matches without regard to case: the exact one first, else the first in name
// order; none when nothing matches.
std::optional<std::string> MatchName(const fs::path& folder, const std::string& strName)
{
    std::error_code ec;
    // symlink_status does not follow links, so a link with a missing target still counts as the
    // exact name; the last check in FindPathIgnoringCase decides about the target.
    if (fs::exists(fs::symlink_status(folder / strName, ec)))
        return strName;
    std::optional<std::string> strFound;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        std::string strEntry = it->path().filename().string();
        // Directory order is unspecified, so the smallest name is taken to make the choice
        // repeatable: of "Room.shp" and "room.shp" it is "Room.shp".
        if (EqualIgnoringCase(strEntry, strName) && (!strFound || strEntry < *strFound))
            strFound = std::move(strEntry);
    }
    return strFound;
}

// The engine's form of an existing path: the real path when it fits the engine's buffer and the destination.
std::optional<std::string> EngineFormOf(std::string_view strPath, int32_t cbDestination)
{
    std::optional<std::string> strFound = FindPathIgnoringCase(strPath);
    // The limit includes the terminator, so at most 259 bytes of path fit the engine's 260.
    // ShortPath has already refused sizes below 1, which would turn huge in the cast.
    const size_t cbLimit = static_cast<size_t>(std::min(cbDestination, kEnginePathBytes));
    if (!strFound || strFound->size() >= cbLimit)
        return std::nullopt;
    return strFound;
}

// Tries the real path first, then the container's real path with the member's name, and last the
// placeholder. The first two return 1. A null pointer or a size below 1 returns 0 with nothing
// written.
int32_t ShortPath(const char* pszLongPath, char* pszDestination, int32_t cbDestination, bool fCreate)
{
    if (!pszLongPath || !pszDestination || cbDestination <= 0)
        return 0;
    const std::string strPath = pszLongPath; // the destination may be the path itself
    if (fCreate && !FindPathIgnoringCase(strPath))
    {
        // Only inside a folder that exists: a file is made, never a folder.
        const size_t iSeparator = strPath.find_last_of("\\/");
        // The separator stays on the folder, so "/a.shp" gives "/" and not an empty text, which
        // the lookup would refuse.
        const std::string strFolder =
            iSeparator == std::string::npos ? "." : strPath.substr(0, iSeparator + 1);
        const std::string strName =
            iSeparator == std::string::npos ? strPath : strPath.substr(iSeparator + 1);
        if (const std::optional<std::string> strRealFolder = FindPathIgnoringCase(strFolder);
            strRealFolder && !strName.empty())
        {
            // O_EXCL leaves a file alone that has appeared since the lookup. A failure needs no
            // handling here, because the search below decides the result.
            const int fd = ::open((fs::path(*strRealFolder) / strName).c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0)
                ::close(fd);
        }
    }
    if (const std::optional<std::string> strShort = EngineFormOf(strPath, cbDestination))
        return CopyTextWhole(*strShort, pszDestination, cbDestination) ? 1 : 0;

    std::string strDirectory, strName;
    SplitEnginePath(strPath.c_str(), &strDirectory, &strName);
    // More than 5 characters means at least one before the four of the suffix and the separator,
    // as in "A.ZEM\". The suffixes can be compared directly because the directory is upper-cased.
    if (strDirectory.size() > 5 && IsSeparator(strDirectory.back()))
    {
        const std::string_view strContainer =
            std::string_view(strDirectory).substr(0, strDirectory.size() - 1);
        const bool fMember = std::any_of(std::begin(kContainerSuffixes), std::end(kContainerSuffixes),
                                         [&](std::string_view s) { return strContainer.ends_with(s); });
        if (fMember)
        {
            // The container as written, not upper-cased; the member keeps its separator and name.
            const size_t iSeparator = strPath.size() - strName.size() - 1;
            if (const std::optional<std::string> strShort =
                    EngineFormOf(std::string_view(strPath).substr(0, iSeparator), cbDestination))
            {
                const std::string strMember = *strShort + strPath.substr(iSeparator);
                // The container fitted alone, but with the member added it may not; then the
                // placeholder is used.
                if (strMember.size() < static_cast<size_t>(kEnginePathBytes) &&
                    CopyTextWhole(strMember, pszDestination, cbDestination))
                    return 1;
            }
        }
    }
    // A path that is already the placeholder must not be stored, or the long path it stands for
    // would be lost.
    if (strName != kPlaceholderName)
        LongPath() = strPath;
    CopyTextCut(kPlaceholderName, pszDestination, cbDestination);
    return 0;
}

} // namespace

const std::string& RememberedLongPath()
{
    return LongPath();
}

std::optional<std::string> FindPathIgnoringCase(std::string_view strPath)
{
    if (strPath.empty())
        return std::nullopt;
    // Without a leading separator the path starts empty, so a relative path stays relative in the
    // result.
    fs::path path = IsSeparator(strPath.front()) ? fs::path("/") : fs::path();
    size_t iStart = 0;
    while (iStart <= strPath.size())
    {
        size_t iEnd = iStart;
        while (iEnd < strPath.size() && !IsSeparator(strPath[iEnd]))
            ++iEnd;
        const std::string strName(strPath.substr(iStart, iEnd - iStart));
        iStart = iEnd + 1;
        // Doubled and trailing separators give empty names, which are skipped like ".".
        if (strName.empty() || strName == ".")
            continue;
        if (strName == "..")
        {
            path /= strName;
            continue;
        }
        const std::optional<std::string> strMatch = MatchName(path.empty() ? fs::path(".") : path, strName);
        if (!strMatch)
            return std::nullopt;
        path /= *strMatch;
    }
    if (path.empty()) // only "." names
        path = ".";
    // Names of ".." were added without a lookup and a link may lack its target, so the finished
    // path is checked once more.
    std::error_code ec;
    if (!fs::exists(path, ec))
        return std::nullopt;
    return path.string();
}

int32_t ShortPathOf(const char* pszLongPath, char* pszDestination, int32_t cbDestination)
{
    return ShortPath(pszLongPath, pszDestination, cbDestination, false);
}

int32_t ShortPathCreating(const char* pszPath, char* pszDestination, int32_t cbDestination)
{
    return ShortPath(pszPath, pszDestination, cbDestination, true);
}

int32_t ResolveFilePath(const char* pszEnginePath, char* pszDestination, int32_t cbDestination)
{
    if (!pszDestination || cbDestination <= 0)
        return 0;
    if (!pszEnginePath || !*pszEnginePath)
    {
        *pszDestination = '\0';
        return 0;
    }
    // The copy allows the destination to be the same buffer as the path.
    const std::string strPath = pszEnginePath;
    if (const std::optional<std::string> strFound = FindPathIgnoringCase(strPath))
        if (CopyTextWhole(*strFound, pszDestination, cbDestination))
            return 1;
    std::string strName;
    SplitEnginePath(strPath.c_str(), nullptr, &strName);
    CopyTextCut(strName == kPlaceholderName ? std::string_view(LongPath()) : std::string_view(strPath),
                pszDestination, cbDestination);
    return 0;
}

// Works on the text alone when there is a separator: "sub\room.shp" gives "SUB\" and "ROOM.SHP",
// which together are as long as the path. Either output may be null, and a null path counts as
// empty.
void SplitEnginePath(const char* pszPath, std::string* pstrDirectory, std::string* pstrName)
{
    const std::string_view strPath = pszPath ? std::string_view(pszPath) : std::string_view();
    const std::string strUpper = UpperCased(strPath);
    const size_t iSeparator = LastEngineSeparator(strUpper);
    const size_t iName = iSeparator == std::string::npos ? 0 : iSeparator + 1;
    if (pstrName)
        *pstrName = strUpper.substr(iName);
    if (!pstrDirectory)
        return;
    if (iSeparator != std::string::npos)
    {
        *pstrDirectory = strUpper.substr(0, iName);
        return;
    }
    const bool fWorldOrConfiguration =
        strUpper.size() >= 5 && (strUpper.ends_with(".CFG") || strUpper.ends_with(".ZEM"));
    std::error_code ec;
    // Unlike a directory taken from the path, this folder keeps its own case.
    std::string strFolder = fWorldOrConfiguration || EngineDataFolder().empty()
                                ? fs::current_path(ec).string()
                                : EngineDataFolder();
    if (strFolder.empty() || !IsSeparator(strFolder.back()))
        strFolder += '/';
    *pstrDirectory = std::move(strFolder);
}

int32_t FindFileName(const char* pszPath, char* pszDestination, int32_t cbDestination)
{
    if (!pszPath)
        return 0;
    const std::optional<std::string> strFound = FindPathIgnoringCase(pszPath);
    if (!strFound)
        return 0;
    return CopyTextWhole(fs::path(*strFound).filename().string(), pszDestination, cbDestination) ? 1 : 0;
}

int32_t FileKindOf(const char* pszPath)
{
    std::string strName;
    SplitEnginePath(pszPath, nullptr, &strName);
    // Only the name is searched, so a full stop in a folder does not count. The last one decides:
    // "A.B.SHP" has the extension "SHP" and kind 1.
    const size_t iDot = strName.rfind('.');
    if (iDot == std::string::npos)
        return kFileKindUnknown;
    const std::string_view strExtension = std::string_view(strName).substr(iDot + 1);
    for (const SvxFileKindEntry& entry : FileKindTables())
        if (entry.strExtension == strExtension)
            return entry.nKind;
    return kFileKindUnknown;
}

void SetDocumentOpener(TvxDocumentOpener opener)
{
    // An empty function removes the opener, after which OpenPathInShell returns 0.
    DocumentOpener() = std::move(opener);
}

int32_t OpenPathInShell(const char* pszEnginePath)
{
    if (!pszEnginePath || !*pszEnginePath || !DocumentOpener())
        return 0;
    std::vector<char> szPath(4096 + 1);
    // The returned 0 or 1 is not needed: for the placeholder the buffer holds the remembered long
    // path, which can exceed the engine's 260 bytes.
    ResolveFilePath(pszEnginePath, szPath.data(), static_cast<int32_t>(szPath.size()));
    return DocumentOpener()(szPath.data()) ? 1 : 0;
}

} // namespace Quillomere
