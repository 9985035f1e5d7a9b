// The shell's copy of the engine's path limits, data folder and extension tables.
#include "Shell/enginelinks.h"

namespace Quillomere
{
namespace
{

std::string& DataFolder()
{
    static std::string str = ".";
    return str;
}

// Worlds, then shapes, pictures, palettes, data blocks, sounds and pieces, then the resource and VRML kinds.
constexpr SvxFileKindEntry kFileKinds[] = {
    {"ZEM", kFileKindWorld},
    {"KVW", kFileKindWorld},
    {"KPC", kFileKindWorld},
    {"JKW", kFileKindWorld},
    {"SHP", 1},
    {"PCX", 2},
    {"BMP", 2},
    {"PAL", 3},
    {"DAT", 4},
    {"WAV", 5},
    {"SND", 5},
    {"PXO", 6},
    {"RSC", kFileKindResource},
    {"WRL", kFileKindVrml},
};

} // namespace

const std::string& EngineDataFolder()
{
    return DataFolder();
}

void SetEngineDataFolder(std::string strFolder)
{
    DataFolder() = std::move(strFolder);
}

std::span<const SvxFileKindEntry> FileKindTables()
{
    return kFileKinds;
}

} // namespace Quillomere
