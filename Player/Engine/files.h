// Files and worlds: the one path resolver, block-file loading, and opening, saving, closing and making
// worlds of our block set.
#pragma once

#include "Engine/enginestate.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

// The largest block file the engine loads.
inline constexpr uint32_t kMaxBlockFile = 64u * 1024 * 1024;

// Turns "\" into "/", puts a relative path under the data folder (when the state has one), and matches
// each component that does not exist as written against its folder's entries without regard to case. The
// result names the file when one matches; components that match nothing are kept as written.
std::string ResolveDataPath(const EngineState& state, const std::string& strPath);
// The folder part of a path ("\" read as "/"); "." for a path without one.
std::string SplitBlockPath(const std::string& strPath);

// A temporary file of its own, made with mkstemp in the engine's temporary folder (the state's, else
// $TMPDIR, else /tmp) and removed when the object goes: where an unpacked or converted file is put, so
// that no fixed name can be raced or taken over.
class TemporaryFile
{
public:
    TemporaryFile(const EngineState& state, const std::string& strPrefix);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // False when the file could not be made (Path() is then empty).
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_strPath; }
    // The open descriptor, read and write; the file is the caller's to fill.
    int Descriptor() const { return m_fd; }
    // Closes the file and keeps it: its path, which the caller now owns (empty when none was made).
    std::string Release();

private:
    std::string m_strPath;
    int m_fd = -1;
};

// Reads the file whole into a new arena block. The number of bytes read (block and size set), or a negative
// error with state.strError set: kEngineNoFile when it cannot be read, kEngineBadBlock when it is larger
// than kMaxBlockFile, kEngineNoMemory when the arena is full. The disk device is told when the access begins
// and ends, and the sound devices are serviced before it.
int32_t LoadBlockFile(EngineState& state, const std::string& strPath, EAddr& block, uint32_t& cb);

// Opens the block set in a folder (or the folder of a file named), loading the world block (required) and the
// shape, palette, sprite, configuration, resource, message and sound blocks that are there; every block is
// checked before anything of the open world changes. Then indexes the world (InitWorld), applies its
// configuration (or the built-in default), hands the palette to the display driver and starts the world
// (fog, ambient light, instruments, messages, frame events). 0, or a negative error with state.strError.
int32_t OpenWorld(EngineState& state, const std::string& strPath);
// Writes the loaded blocks into the folder as a block set; each file is written to a temporary name and then
// renamed over the old one. The run-time fields of the object heads are written as 0. 0 or a negative
// error.
int32_t SaveWorldAs(EngineState& state, const std::string& strFolder);
// The data files a program may load on its own.
enum class DataBlockKind
{
    Sprites,
    Messages,
    Palette,
    Resources,
    Sounds,
    Font,
};
// Loads one block file in place of the open world's block of that kind, checked before anything changes;
// the sprite images are registered again, a palette's first set is selected. 0 or a negative engine error
// (fonts: kEngineNoFile, the player has no font block of its own to load).
int32_t LoadDataBlock(EngineState& state, DataBlockKind kind, const std::string& strPath);

// Loads a resource file as the user resources: a file of the older form ("RSRC") is converted into the
// current one, and either is verified before it replaces the loaded block. 0 or a negative engine error,
// with "Failed to convert resource file" and the conversion's message in state.strError when the
// conversion gives nothing.
int32_t LoadResourceFile(EngineState& state, const std::string& strPath);

// Frees the open world's blocks and empties the index.
void CloseWorld(EngineState& state);
// Closes the open world and starts an empty one: the root object alone.
int32_t NewWorld(EngineState& state);

} // namespace Quillomere
