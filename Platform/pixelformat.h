// Pixel formats of the display and of memory surfaces, palette entries, and the conversion of one pixel to
// and from 8-bit red, green, blue and alpha. Rectangles and points are the control layer's.
#pragma once

#include "Controls/geometry.h"

#include <cstdint>

namespace Quillomere
{

// PALETTEENTRY, with its one flag.
struct SvxPaletteEntry
{
    uint8_t peRed = 0;
    uint8_t peGreen = 0;
    uint8_t peBlue = 0;
    uint8_t peFlags = 0;

    bool operator==(const SvxPaletteEntry&) const = default;
};
inline constexpr uint8_t PC_NOCOLLAPSE = 0x04;
inline constexpr int32_t kPaletteSize = 256;

// One pixel's red, green, blue and alpha.
struct SvxRGBA8
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;

    bool operator==(const SvxRGBA8&) const = default;
};

inline constexpr uint32_t DDPF_ALPHAPIXELS = 0x1;
inline constexpr uint32_t DDPF_PALETTEINDEXED4 = 0x8;
inline constexpr uint32_t DDPF_PALETTEINDEXEDTO8 = 0x10;
inline constexpr uint32_t DDPF_PALETTEINDEXED8 = 0x20;
inline constexpr uint32_t DDPF_RGB = 0x40;
inline constexpr uint32_t DDPF_PALETTEINDEXED1 = 0x800;
inline constexpr uint32_t DDPF_PALETTEINDEXED2 = 0x1000;

// DDPIXELFORMAT: direct colour through three channel masks, or 8-bit indices into a palette.
struct SvxPixelFormat
{
    uint32_t dwFlags = DDPF_RGB;
    int32_t dwRGBBitCount = 32;
    uint32_t dwRBitMask = 0x00FF0000;
    uint32_t dwGBitMask = 0x0000FF00;
    uint32_t dwBBitMask = 0x000000FF;
    // With DDPF_ALPHAPIXELS.
    uint32_t dwRGBAlphaBitMask = 0;

    // The display formats by colour depth: 8 palette indices, 15 5-5-5 and 16 5-6-5 (both in 16-bit pixels),
    // 24 and 32 8-8-8 with red at bit 16, or at bit 0 when asked. Any other depth gives the 32-bit format.
    static SvxPixelFormat ForDepth(int32_t iDepth, bool fRedAtBit0 = false) noexcept;

    bool IsPaletteIndexed() const noexcept { return (dwFlags & DDPF_PALETTEINDEXED8) != 0; }
    int32_t BytesPerPixel() const noexcept { return (dwRGBBitCount + 7) / 8; }
    // What GetDeviceCaps (BITSPIXEL) reports for a display of this format: the pixel size, 16 for 5-5-5.
    int32_t BitsPerPixel() const noexcept { return dwRGBBitCount; }

    // The pixel value of a colour (a palette format takes r as the index).
    uint32_t Pack(const SvxRGBA8& colour) const noexcept;
    // The colour of a pixel value; a channel of n bits is widened by shifting it up by 8 - n (a 5-bit v reads
    // v << 3). Palette indices are looked up in the palette (black without one).
    SvxRGBA8 Unpack(uint32_t uPixel, const SvxPaletteEntry* pPalette) const noexcept;
    // The pixel at p in this format, and writing one.
    uint32_t Read(const uint8_t* p) const noexcept;
    void Write(uint8_t* p, uint32_t uPixel) const noexcept;

    bool operator==(const SvxPixelFormat&) const = default;
};

// Reads pixels of one format as colours, with the channels' places worked out once.
class CvxPixelReader
{
public:
    CvxPixelReader(const SvxPixelFormat& format, const SvxPaletteEntry* pPalette) noexcept;

    SvxRGBA8 Colour(uint32_t uPixel) const noexcept;
    // The colours of n pixels one after another from p.
    void ReadRow(const uint8_t* p, int32_t n, SvxRGBA8* pOut) const noexcept;

private:
    // A channel's value is ((pixel & mask) >> down) << up.
    struct SvxChannel
    {
        uint32_t uMask = 0;
        int32_t iDown = 0;
        int32_t iUp = 0;
    };
    static uint8_t Channel(uint32_t uPixel, const SvxChannel& channel) noexcept
    {
        return static_cast<uint8_t>(((uPixel & channel.uMask) >> channel.iDown) << channel.iUp);
    }
    // The colour of a pixel of a format with channels (not palette-indexed).
    SvxRGBA8 ChannelColour(uint32_t uPixel) const noexcept
    {
        return SvxRGBA8{Channel(uPixel, m_aChannels[0]), Channel(uPixel, m_aChannels[1]),
                        Channel(uPixel, m_aChannels[2]), 255};
    }
    template <int32_t cBytes>
    void ReadRowOf(const uint8_t* p, int32_t n, SvxRGBA8* pOut) const noexcept;

    const SvxPixelFormat& m_format;
    const SvxPaletteEntry* m_pPalette;
    SvxChannel m_aChannels[3];
};

} // namespace Quillomere
