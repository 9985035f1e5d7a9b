// Paths between the shell and the engine: the engine keeps paths that fit its buffers and member paths
// inside its containers ("big.zem\ROOM.SHP"), upper-cased, so the shell resolves them without regard to case
// and with either separator; a path that has no form the engine can keep travels as a placeholder name while
// the shell remembers the real one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Quillomere
{

// Eight blanks, a full stop and three blanks.
inline constexpr std::string_view kPlaceholderName = "        .   ";

// The last long path that the placeholder stood in for.
const std::string& RememberedLongPath();

// The path of an existing file or folder that the path names when every name in it is compared without
// regard to ASCII case and "\" separates like "/"; the exact name wins where several match.
std::optional<std::string> FindPathIgnoringCase(std::string_view strPath);

// 1 and the engine's form of the path in the destination when there is one: an existing file's path that
// fits the engine's buffer (and the destination), or a member path whose container has one. Else 0, the
// placeholder in the destination and the path remembered.
int32_t ShortPathOf(const char* pszLongPath, char* pszDestination, int32_t cbDestination);
// As ShortPathOf, but a file that does not exist is made first, empty.
int32_t ShortPathCreating(const char* pszPath, char* pszDestination, int32_t cbDestination);
// 1 and the existing file's real path in the destination; else 0 and the remembered long path for the
// placeholder, the path itself for any other (cut to fit, always terminated).
int32_t ResolveFilePath(const char* pszEnginePath, char* pszDestination, int32_t cbDestination);
// The upper-cased directory (ending in its separator) and upper-cased name of the path; a bare world or
// configuration name lies in the current folder, any other bare name in the engine's data folder.
void SplitEnginePath(const char* pszPath, std::string* pstrDirectory, std::string* pstrName);
// 1 and the real name (without folder) of the file the path names; else 0 and the destination untouched.
int32_t FindFileName(const char* pszPath, char* pszDestination, int32_t cbDestination);
// The engine's kind of the path's extension: kFileKindWorld, ..., kFileKindUnknown.
int32_t FileKindOf(const char* pszPath);

// Opens the engine path's file as the application's document through the opener the application installs;
// 1 when it was opened.
using TvxDocumentOpener = std::function<bool(const std::string& strPath)>;
void SetDocumentOpener(TvxDocumentOpener opener);
int32_t OpenPathInShell(const char* pszEnginePath);

} // namespace Quillomere
