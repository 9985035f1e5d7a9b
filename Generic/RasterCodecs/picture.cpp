// The decoded picture: allocation within limits, grey palettes.
#include "RasterCodecs/picture.h"

#include <algorithm>
#include <new>

namespace Quillomere
{

bool FitsLimits(int64_t iWidth, int64_t iHeight, const SvxDecodeLimits& limits) noexcept
{
    return iWidth > 0 && iHeight > 0 && iWidth <= limits.iMaxDimension && iHeight <= limits.iMaxDimension &&
           iWidth * iHeight <= limits.cMaxPixels;
}

EvxDecodeResult CheckSize(int64_t iWidth, int64_t iHeight, const SvxDecodeLimits& limits) noexcept
{
    if (iWidth <= 0 || iHeight <= 0)
        return evxDecodeConversionFailed;
    return FitsLimits(iWidth, iHeight, limits) ? evxDecodeOK : evxDecodeTooLarge;
}

bool SvxPicture::Allocate(int32_t iNewWidth, int32_t iNewHeight, EvxPixelFormat eNewFormat,
                          const SvxDecodeLimits& limits)
{
    Clear();
    if (!FitsLimits(iNewWidth, iNewHeight, limits))
        return false;
    const size_t cBytes = size_t(iNewWidth) * size_t(iNewHeight) * (eNewFormat == evxPixelRGBA32 ? 4 : 1);
    try
    {
        pixels.assign(cBytes, 0);
    }
    catch (const std::bad_alloc&)
    {
        Clear();
        return false;
    }
    iWidth = iNewWidth;
    iHeight = iNewHeight;
    eFormat = eNewFormat;
    return true;
}

void SvxPicture::Clear()
{
    iWidth = 0;
    iHeight = 0;
    eFormat = evxPixelIndexed8;
    palette.fill(SvxPaletteColor{});
    cPalette = 0;
    iTransparent = -1;
    fGrey = false;
    std::vector<uint8_t>().swap(pixels);
}

void SvxPicture::SetGreyRamp(int32_t cLevels)
{
    cLevels = std::clamp(cLevels, 2, 256);
    for (int32_t i = 0; i < cLevels; ++i)
    {
        const uint8_t v = static_cast<uint8_t>((i * 255 + (cLevels - 1) / 2) / (cLevels - 1));
        palette[size_t(i)] = SvxPaletteColor{v, v, v};
    }
    cPalette = cLevels;
    fGrey = true;
}

void SvxPicture::DetectGrey()
{
    fGrey = cPalette > 0 && std::all_of(palette.begin(), palette.begin() + cPalette,
                                        [](const SvxPaletteColor& c) { return c.r == c.g && c.g == c.b; });
}

int32_t SvxPicture::HighestIndex() const noexcept
{
    if (eFormat != evxPixelIndexed8 || pixels.empty())
        return -1;
    // A table of the values seen is quicker than a running maximum with its dependency chain.
    std::array<uint8_t, 256> seen{};
    for (const uint8_t v : pixels)
        seen[v] = 1;
    for (int32_t i = 255; i >= 0; --i)
    {
        if (seen[size_t(i)] != 0)
            return i;
    }
    return -1;
}

void UnpackIndices(const uint8_t* pSource, int32_t cBits, int32_t cPixels, uint8_t* pDestination) noexcept
{
    if (cBits == 8)
    {
        std::copy(pSource, pSource + cPixels, pDestination);
        return;
    }
    const int32_t cPerByte = 8 / cBits;
    const uint8_t bMask = static_cast<uint8_t>((1 << cBits) - 1);
    for (int32_t i = 0; i < cPixels; ++i)
    {
        const int32_t iShift = 8 - cBits * (i % cPerByte + 1);
        pDestination[i] = static_cast<uint8_t>((pSource[i / cPerByte] >> iShift) & bMask);
    }
}

void OpaqueWhenAllClear(SvxPicture& picture) noexcept
{
    if (picture.eFormat != evxPixelRGBA32)
        return;
    const size_t n = picture.pixels.size();
    for (size_t i = 3; i < n; i += 4)
    {
        if (picture.pixels[i] != 0)
            return;
    }
    for (size_t i = 3; i < n; i += 4)
        picture.pixels[i] = 255;
}

} // namespace Quillomere
