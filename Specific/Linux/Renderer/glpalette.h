// The logical palette a palette-based OpenGL pixel format needs: entry i's red, green and blue taken from i
// by the format's bit counts and shifts, and on the 8-bit 3-3-2 layout the system's static colours in their
// places. EGL never asks for one; the function stands on its own for the formats that do.
#pragma once

#include <cstdint>

namespace Quillomere
{

struct SvxPaletteLayout
{
    int32_t cColourBits;
    int32_t cRedBits, iRedShift;
    int32_t cGreenBits, iGreenShift;
    int32_t cBlueBits, iBlueShift;
};

struct SvxGLPaletteEntry
{
    uint8_t r, g, b;
};

inline constexpr int32_t kMaxGLPaletteEntries = 256;

// Fills 2 to the power of the colour bits entries (at most kMaxGLPaletteEntries; 0 for more or fewer than 1
// to 8 bits) and returns their number.
int32_t BuildGLPalette(const SvxPaletteLayout& layout, SvxGLPaletteEntry* pEntries);

} // namespace Quillomere
