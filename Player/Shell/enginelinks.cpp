// The shell's copy of the engine's path limits, data folder and extension tables.
#include "Shell/enginelinks.h"

namespace Quillomere
{
namespace
{

std::string& DataFolder()
{
    static std::string str;
    return str;
}

// Worlds (containers, packed worlds and the world block of a block set), then the other blocks of a block
// set by kind: shapes, images, palettes, resources, sounds and the rest; then the resource and VRML kinds.
constexpr SvxFileKindEntry kFileKinds[] = {
    {"ZEM", kFileKindWorld},
    {"KVW", kFileKindWorld},
    {"KPC", kFileKindWorld},
    {"JKW", kFileKindWorld},
    {"WLD", kFileKindWorld},
    {"SHP", 1},
    {"SPR", 2},
    {"PCX", 2},
    {"BMP", 2},
    {"PAL", 3},
    {"RES", 4},
    {"SND", 5},
    {"WAV", 5},
    {"CFG", 6},
    {"MSG", 6},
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
