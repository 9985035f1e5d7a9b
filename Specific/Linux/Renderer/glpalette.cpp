// The palette of palette-based OpenGL pixel formats.
#include "Renderer/glpalette.h"

namespace Quillomere
{

namespace
{

// A component's bits of the index scaled to 0 to 255 by its bit count; more than 3 bits give 0.
uint8_t Component(int32_t iIndex, int32_t cBits, int32_t iShift)
{
    static constexpr uint8_t kOne[] = {0, 255};
    static constexpr uint8_t kTwo[] = {0, 85, 170, 255};
    static constexpr uint8_t kThree[] = {0, 36, 73, 109, 146, 182, 219, 255};
    if (iShift < 0 || iShift > 7)
        return 0;
    const int32_t iBits = (iIndex >> iShift) & 7;
    switch (cBits)
    {
    case 1:
        return kOne[iBits & 1];
    case 2:
        return kTwo[iBits & 3];
    case 3:
        return kThree[iBits];
    default:
        return 0;
    }
}

struct SvxStaticColour
{
    int32_t iEntry;
    SvxGLPaletteEntry colour;
};

constexpr SvxStaticColour kStaticColours[] = {
    {3, {128, 0, 0}},       {24, {0, 128, 0}},      {27, {128, 128, 0}},    {64, {0, 0, 128}},
    {67, {128, 0, 128}},    {88, {0, 128, 128}},    {173, {192, 192, 192}}, {181, {192, 220, 192}},
    {236, {166, 202, 240}}, {247, {255, 251, 240}}, {164, {160, 160, 164}}, {91, {128, 128, 128}},
};

} // namespace

int32_t BuildGLPalette(const SvxPaletteLayout& layout, SvxGLPaletteEntry* pEntries)
{
    if (pEntries == nullptr || layout.cColourBits < 1 || layout.cColourBits > 8)
        return 0;
    const int32_t cEntries = 1 << layout.cColourBits;
    for (int32_t i = 0; i < cEntries; ++i)
        pEntries[i] = {Component(i, layout.cRedBits, layout.iRedShift),
                       Component(i, layout.cGreenBits, layout.iGreenShift),
                       Component(i, layout.cBlueBits, layout.iBlueShift)};
    const bool f332 = layout.cColourBits == 8 && layout.cRedBits == 3 && layout.iRedShift == 0 &&
                      layout.cGreenBits == 3 && layout.iGreenShift == 3 && layout.cBlueBits == 2 &&
                      layout.iBlueShift == 6;
    if (f332)
        for (const SvxStaticColour& s : kStaticColours)
            pEntries[s.iEntry] = s.colour;
    return cEntries;
}

} // namespace Quillomere
