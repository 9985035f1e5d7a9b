// Pictures: the converter that turns a PNG or JPEG file into the engine's picture data, the 32 picture
// slots and the whole-screen display of a picture file.
#pragma once

#include "Engine/enginestate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

// Picture data (Player/FORMATS.md): u16 width, u16 height, width x height palette indices rows top first,
// u8 palette flag (1: the driver takes the palette that follows), the 768 bytes of that RGB palette. The
// flag is the byte 769 before the end.
namespace PictureData
{
inline constexpr uint32_t kHead = 4;
inline constexpr uint32_t kPaletteBytes = 768;
inline constexpr uint32_t kTail = 1 + kPaletteBytes;
// Keeps one converted picture within a few megabytes of the arena.
inline constexpr int32_t kMaxDimension = 4096;
inline constexpr int64_t kMaxPixels = int64_t(1) << 22;
} // namespace PictureData

// The size of picture data that is whole (its size agrees with its head), else 0.
uint32_t PictureDataSize(const uint8_t* pb, uint32_t cb);

// Converts a PNG or JPEG file's bytes into picture data. A picture with a palette of its own keeps its
// indices and palette; any other is mapped to the nearest colours of the given 768-byte palette, which it
// then carries. Bytes that are picture data already are taken as they are. False for anything else, for
// damaged data and for a picture beyond the limits.
bool ConvertPicture(const uint8_t* pb, size_t cb, const uint8_t* pbPalette, std::vector<uint8_t>& out);

// LoadPictureFromPath: reads and converts the file into a new arena block put into 0-based slot n (the
// picture it held is freed); 0, or -1 when the slot is out of range or the file cannot be read or
// converted. The mode is the image add-in's and is not used by our converter.
int32_t LoadPictureFromPath(EngineState& state, const std::string& strPath, int32_t iSlot, int32_t iMode);

// Shows a picture file on the whole screen through the current display driver's picture slot: converted
// into a temporary file of its own (removed afterwards), read back whole and handed over in the
// whole-screen record. Unless keep is set the palette flag is cleared, so that the screen keeps its
// palette. 0; -1 without a name, -2 without engine memory, -3 when the file cannot be read or converted, -4
// without a display.
int32_t DisplayPictureFile(EngineState& state, const std::string& strPath, bool bKeep);

} // namespace Quillomere
