// PCX pictures: run-length encoded planes of 1, 2, 4 or 8 bits; monochrome, 4 to 16-colour palettes from the
// header, 256-colour palettes at the file's end, and 24 and 32-bit colour planes.
#include "RasterCodecs/bytereader.h"
#include "RasterCodecs/rasterdecoders.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace Quillomere
{

namespace
{

constexpr size_t kHeaderBytes = 128;
constexpr size_t kPalette256Bytes = 769; // the marker 12 and 256 entries of red, green and blue

// The planes of one file, row after row, each row the planes one after the other. Runs may cross row and
// plane boundaries; data that ends before the picture does fails the decode.
bool Expand(std::span<const uint8_t> data, bool fEncoded, std::vector<uint8_t>& planes)
{
    if (!fEncoded)
    {
        if (data.size() < planes.size())
            return false;
        std::memcpy(planes.data(), data.data(), planes.size());
        return true;
    }
    size_t iIn = 0;
    size_t iOut = 0;
    const size_t cOut = planes.size();
    while (iOut < cOut)
    {
        if (iIn >= data.size())
            return false;
        uint8_t b = data[iIn++];
        size_t cRun = 1;
        if ((b & 0xC0) == 0xC0)
        {
            cRun = b & 0x3F;
            if (iIn >= data.size())
                return false;
            b = data[iIn++];
        }
        cRun = std::min(cRun, cOut - iOut);
        std::memset(planes.data() + iOut, b, cRun);
        iOut += cRun;
    }
    return true;
}

} // namespace

EvxDecodeResult PcxDecode(std::span<const uint8_t> data, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    picture.Clear();
    if (data.size() < kHeaderBytes || data[0] != 10 || data[1] > 5 || data[2] > 1)
        return evxDecodeInvalid;
    const uint8_t* h = data.data();
    const int32_t cBits = h[3];
    const int32_t xMin = GetU16LE(h + 4);
    const int32_t yMin = GetU16LE(h + 6);
    const int32_t xMax = GetU16LE(h + 8);
    const int32_t yMax = GetU16LE(h + 10);
    const int32_t cPlanes = h[65];
    const size_t cLineBytes = GetU16LE(h + 66);
    if (xMax < xMin || yMax < yMin)
        return evxDecodeConversionFailed;
    const int32_t w = xMax - xMin + 1;
    const int32_t hgt = yMax - yMin + 1;

    // The layouts PCX writers make: one plane of 1, 2, 4 or 8 bits, four 1-bit planes (16 colours), two or
    // three 1-bit planes (4 and 8 colours), three or four 8-bit planes (RGB, RGB with alpha).
    const bool fIndexedPlanes = cBits == 1 && cPlanes >= 1 && cPlanes <= 4;
    const bool fPacked = cPlanes == 1 && (cBits == 2 || cBits == 4 || cBits == 8);
    const bool fColour = cBits == 8 && (cPlanes == 3 || cPlanes == 4);
    if (!fIndexedPlanes && !fPacked && !fColour)
        return evxDecodeConversionFailed;
    if (cLineBytes < (size_t(w) * size_t(cBits) + 7) / 8)
        return evxDecodeConversionFailed;
    if (EvxDecodeResult r = CheckSize(w, hgt, limits); r != evxDecodeOK)
        return r;

    const size_t cRowBytes = cLineBytes * size_t(cPlanes);
    std::vector<uint8_t> planes;
    try
    {
        planes.resize(cRowBytes * size_t(hgt));
    }
    catch (const std::bad_alloc&)
    {
        return evxDecodeConversionFailed;
    }
    if (!Expand(data.subspan(kHeaderBytes), h[2] == 1, planes))
        return evxDecodeConversionFailed;
    if (!picture.Allocate(w, hgt, fColour ? evxPixelRGBA32 : evxPixelIndexed8, limits))
        return evxDecodeConversionFailed;

    if (fColour)
    {
        for (int32_t y = 0; y < hgt; ++y)
        {
            const uint8_t* s = planes.data() + size_t(y) * cRowBytes;
            uint8_t* d = picture.RowFromTop(y);
            for (int32_t x = 0; x < w; ++x, d += 4)
            {
                d[0] = s[x];
                d[1] = s[cLineBytes + size_t(x)];
                d[2] = s[2 * cLineBytes + size_t(x)];
                d[3] = cPlanes == 4 ? s[3 * cLineBytes + size_t(x)] : 255;
            }
        }
        if (cPlanes == 4)
            OpaqueWhenAllClear(picture);
        return evxDecodeOK;
    }

    for (int32_t y = 0; y < hgt; ++y)
    {
        const uint8_t* s = planes.data() + size_t(y) * cRowBytes;
        uint8_t* d = picture.RowFromTop(y);
        if (cPlanes == 1)
        {
            UnpackIndices(s, cBits, w, d);
            continue;
        }
        // Bit planes: plane i gives bit i of each index.
        std::memset(d, 0, size_t(w));
        for (int32_t i = 0; i < cPlanes; ++i)
        {
            const uint8_t* p = s + size_t(i) * cLineBytes;
            for (int32_t x = 0; x < w; ++x)
                d[x] = static_cast<uint8_t>(d[x] | (((p[x >> 3] >> (7 - (x & 7))) & 1) << i));
        }
    }

    const int32_t cColours = 1 << (cBits * cPlanes);
    if (cColours == 256)
    {
        // Version 5 files end with the marker and 256 entries; without them the picture is grey.
        const size_t iPalette = data.size() - kPalette256Bytes;
        if (data.size() >= kHeaderBytes + kPalette256Bytes && data[iPalette] == 12)
        {
            for (int32_t i = 0; i < 256; ++i)
            {
                const uint8_t* e = data.data() + iPalette + 1 + 3 * i;
                picture.palette[size_t(i)] = SvxPaletteColor{e[0], e[1], e[2]};
            }
            picture.cPalette = 256;
            picture.DetectGrey();
        }
        else
        {
            picture.SetGreyRamp(256);
        }
        return evxDecodeOK;
    }

    for (int32_t i = 0; i < cColours; ++i)
        picture.palette[size_t(i)] = SvxPaletteColor{h[16 + 3 * i], h[17 + 3 * i], h[18 + 3 * i]};
    picture.cPalette = cColours;
    const bool fFlat = std::all_of(picture.palette.begin(), picture.palette.begin() + cColours,
                                   [&](const SvxPaletteColor& c) { return c == picture.palette[0]; });
    // Writers of monochrome files often leave the header palette empty; one colour everywhere would show
    // nothing, so a flat palette is read as the grey ramp (black and white for monochrome).
    if (fFlat)
        picture.SetGreyRamp(cColours);
    else
        picture.DetectGrey();
    return evxDecodeOK;
}

} // namespace Quillomere
