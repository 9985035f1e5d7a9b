// What the shell needs of the engine's own state before the two are built together: the size of the
// engine's path buffers, its data folder and its tables of file extensions by kind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Quillomere
{

// The bytes of an engine path buffer, the terminator included: a path is its own short form when it fits.
inline constexpr int32_t kEnginePathBytes = 260;

// The engine's data folder, which bare names of data files are found in; empty for the current folder.
const std::string& EngineDataFolder();
void SetEngineDataFolder(std::string strFolder);

// The file kinds of the engine by extension, in the order they are compared: the world patterns first.
inline constexpr int32_t kFileKindWorld = 0;
inline constexpr int32_t kFileKindResource = 7;
inline constexpr int32_t kFileKindVrml = 8;
inline constexpr int32_t kFileKindUnknown = -1;

struct SvxFileKindEntry
{
    std::string_view strExtension; // upper case, without the full stop
    int32_t nKind;
};
std::span<const SvxFileKindEntry> FileKindTables();

} // namespace Quillomere
