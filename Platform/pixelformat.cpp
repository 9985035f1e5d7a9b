// Pixel formats of the display and of memory surfaces, and the conversion of one pixel to and from 8-bit red,
// green, blue and alpha.
#include "Platform/pixelformat.h"

#include <algorithm>
#include <bit>

namespace Quillomere
{

namespace
{

// A channel's value c (0 to 255) placed in its mask, keeping the channel's top bits.
uint32_t PackChannel(uint8_t c, uint32_t uMask) noexcept
{
    // Also keeps the shift below valid: countr_zero of 0 is 32, too far for a 32-bit value.
    if (uMask == 0)
        return 0;
    const int32_t iShift = std::countr_zero(uMask);
    const int32_t cBits = std::popcount(uMask);
    // The count of set bits serves as the channel's width, so a mask must be one unbroken run. For
    // 200 in mask 0xF800, five bits keep 200 >> 3 = 25, and 25 << 11 gives 0xC800. A channel wider
    // than eight bits gets zeros below the value.
    const uint32_t uValue = cBits >= 8 ? uint32_t(c) << (cBits - 8) : uint32_t(c) >> (8 - cBits);
    return (uValue << iShift) & uMask;
}

} // namespace

SvxPixelFormat SvxPixelFormat::ForDepth(int32_t iDepth, bool fRedAtBit0) noexcept
{
    SvxPixelFormat format;
    // Depth 24 changes only the bit count and keeps the default masks; 32 and unknown depths keep
    // all the defaults.
    switch (iDepth)
    {
    case 8:
        format = {DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0};
        break;
    case 15:
        format = {DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F};
        break;
    case 16:
        format = {DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F};
        break;
    case 24:
        format.dwRGBBitCount = 24;
        break;
    default:
        break;
    }
    // Only red and blue trade places, since green is in the middle either way. Depths 8, 15 and 16
    // ignore the flag.
    if (fRedAtBit0 && format.dwRGBBitCount >= 24)
    {
        format.dwRBitMask = 0x000000FF;
        format.dwBBitMask = 0x00FF0000;
    }
    return format;
}

uint32_t SvxPixelFormat::Pack(const SvxRGBA8& colour) const noexcept
{
    if (IsPaletteIndexed())
        return colour.r;
    return PackChannel(colour.r, dwRBitMask) | PackChannel(colour.g, dwGBitMask) |
           PackChannel(colour.b, dwBBitMask);
}

SvxRGBA8 SvxPixelFormat::Unpack(uint32_t uPixel, const SvxPaletteEntry* pPalette) const noexcept
{
    // Works out the channel places anew for each pixel; for many pixels, keep one reader and use
    // ReadRow.
    return CvxPixelReader(*this, pPalette).Colour(uPixel);
}

uint32_t SvxPixelFormat::Read(const uint8_t* p) const noexcept
{
    uint32_t u = 0;
    // The lowest byte comes first in memory, so bytes 34 12 (hex) read as 0x1234. Going byte by
    // byte needs no alignment and also suits three-byte pixels.
    for (int32_t i = BytesPerPixel() - 1; i >= 0; --i)
        u = (u << 8) | p[i];
    return u;
}

void SvxPixelFormat::Write(uint8_t* p, uint32_t uPixel) const noexcept
{
    // The mirror of Read: low byte first, and bits above the pixel's size are dropped.
    for (int32_t i = 0; i < BytesPerPixel(); ++i, uPixel >>= 8)
        p[i] = static_cast<uint8_t>(uPixel);
}

// The reader keeps a reference to the format and the bare palette pointer, so both must outlive
// it.
CvxPixelReader::CvxPixelReader(const SvxPixelFormat& format, const SvxPaletteEntry* pPalette) noexcept
    : m_format(format), m_pPalette(pPalette)
{
    const uint32_t auMask[3] = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask};
    for (int32_t c = 0; c < 3; ++c)
        if (auMask[c] != 0)
        {
            const int32_t cBits = std::popcount(auMask[c]);
            // Mask 0x7C00 has five bits from bit 10: down 10, up 3, so a full channel of 31 reads
            // as 248, not 255. A ten-bit channel goes down two bits further and keeps its top
            // eight. A zero mask is skipped, and its channel reads 0.
            m_aChannels[c] = SvxChannel{auMask[c], std::countr_zero(auMask[c]) + std::max(cBits - 8, 0),
                                        std::max(8 - cBits, 0)};
        }
}

SvxRGBA8 CvxPixelReader::Colour(uint32_t uPixel) const noexcept
{
    if (m_format.IsPaletteIndexed())
    {
        if (m_pPalette == nullptr)
            return SvxRGBA8{0, 0, 0, 255};
        // The mask holds the index to 0 to 255, so the palette must have all 256 entries.
        const SvxPaletteEntry& entry = m_pPalette[uPixel & 0xFF];
        return SvxRGBA8{entry.peRed, entry.peGreen, entry.peBlue, 255};
    }
    return ChannelColour(uPixel);
}

template <int32_t cBytes>
void CvxPixelReader::ReadRowOf(const uint8_t* p, int32_t n, SvxRGBA8* pOut) const noexcept
{
    // The format is asked once a row: a whole frame is read through here at every present.
    const bool fIndexed = m_format.IsPaletteIndexed();
    for (int32_t i = 0; i < n; ++i, p += cBytes)
    {
        uint32_t u = 0;
        for (int32_t b = cBytes - 1; b >= 0; --b)
            u = (u << 8) | p[b];
        pOut[i] = fIndexed ? Colour(u) : ChannelColour(u);
    }
}

void CvxPixelReader::ReadRow(const uint8_t* p, int32_t n, SvxRGBA8* pOut) const noexcept
{
    // Picks the pixel size once a row, so the inner loop has a fixed byte count. Sizes other than
    // 1 to 3 are read as four bytes. pOut needs room for n colours.
    switch (m_format.BytesPerPixel())
    {
    case 1:
        ReadRowOf<1>(p, n, pOut);
        break;
    case 2:
        ReadRowOf<2>(p, n, pOut);
        break;
    case 3:
        ReadRowOf<3>(p, n, pOut);
        break;
    default:
        ReadRowOf<4>(p, n, pOut);
        break;
    }
}

} // namespace Quillomere
