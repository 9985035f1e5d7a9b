// Windows and OS/2 bitmaps: 1, 2, 4 and 8-bit palette pictures (uncompressed or run-length encoded), 16 and
// 32-bit pictures with default or given channel masks, and 24-bit pictures.
#include "RasterCodecs/bytereader.h"
#include "RasterCodecs/rasterdecoders.h"

#include <bit>
#include <cstring>

namespace Quillomere
{

namespace
{

constexpr size_t kFileHeaderBytes = 14;

enum EvxBmpCompression : uint32_t
{
    evxBmpRGB = 0,
    evxBmpRLE8 = 1,
    evxBmpRLE4 = 2,
    evxBmpBitFields = 3,
    evxBmpAlphaBitFields = 6,
};

// What the bitmap header says, whatever its version.
struct SvxBmpHeader
{
    uint32_t cHeaderBytes = 0;
    int64_t iWidth = 0;
    int64_t iHeight = 0;
    bool fTopDown = false;
    uint32_t cBits = 0;
    uint32_t uCompression = evxBmpRGB;
    uint32_t cColoursUsed = 0;
    uint32_t auMasks[4] = {}; // red, green, blue, alpha
    bool fMasks = false;
    size_t iPalette = 0; // where the palette starts
    size_t cPaletteEntryBytes = 4;
};

// One channel of a masked pixel: where it sits and how wide it is.
struct SvxChannel
{
    uint32_t uMask = 0;
    int32_t iShift = 0;
    int32_t cBits = 0;

    explicit SvxChannel(uint32_t mask) : uMask(mask)
    {
        if (mask != 0)
        {
            iShift = std::countr_zero(mask);
            cBits = std::popcount(mask);
        }
    }
    uint8_t Extract(uint32_t v, uint8_t bMissing) const noexcept
    {
        if (cBits == 0)
            return bMissing;
        const uint64_t uMax = (uint64_t(1) << cBits) - 1;
        // A mask with holes yields values above its popcount's range: they are clamped.
        uint64_t x = (uint64_t(v & uMask) >> iShift);
        if (x > uMax)
            x = uMax;
        return static_cast<uint8_t>((x * 255 + uMax / 2) / uMax);
    }
};

EvxDecodeResult ReadHeader(std::span<const uint8_t> data, SvxBmpHeader& h)
{
    const uint8_t* p = data.data();
    if (data.size() < kFileHeaderBytes + 4)
        return evxDecodeConversionFailed;
    h.cHeaderBytes = GetU32LE(p + 14);
    if (h.cHeaderBytes < 12 || h.cHeaderBytes > data.size() - kFileHeaderBytes || h.cHeaderBytes > 4096)
        return evxDecodeConversionFailed;
    const uint8_t* q = p + kFileHeaderBytes;
    if (h.cHeaderBytes == 12)
    {
        // OS/2 1.x: 16-bit unsigned sizes, three-byte palette entries.
        h.iWidth = GetU16LE(q + 4);
        h.iHeight = GetU16LE(q + 6);
        h.cBits = GetU16LE(q + 10);
        h.cPaletteEntryBytes = 3;
    }
    else
    {
        if (h.cHeaderBytes < 16)
            return evxDecodeConversionFailed;
        h.iWidth = GetI32LE(q + 4);
        h.iHeight = GetI32LE(q + 8);
        h.cBits = GetU16LE(q + 14);
        if (h.cHeaderBytes >= 20)
            h.uCompression = GetU32LE(q + 16);
        if (h.cHeaderBytes >= 36)
            h.cColoursUsed = GetU32LE(q + 32);
        // The OS/2 2.x header reuses compression codes 3 and 4 for Huffman and 24-bit run-length coding.
        if (h.cHeaderBytes == 64 && (h.uCompression == 3 || h.uCompression == 4))
            return evxDecodeConversionFailed;
    }
    h.iPalette = kFileHeaderBytes + h.cHeaderBytes;
    if (h.uCompression == evxBmpBitFields || h.uCompression == evxBmpAlphaBitFields)
    {
        h.fMasks = true;
        const int32_t cMasks = h.uCompression == evxBmpAlphaBitFields ? 4 : 3;
        if (h.cHeaderBytes >= 52)
        {
            // Version 2 and later headers hold the masks themselves.
            const int32_t cHeld = h.cHeaderBytes >= 56 ? 4 : 3;
            for (int32_t i = 0; i < cHeld; ++i)
                h.auMasks[i] = GetU32LE(q + 40 + 4 * i);
        }
        else
        {
            // After a version 1 header the masks follow it.
            if (data.size() < h.iPalette + 4 * size_t(cMasks))
                return evxDecodeConversionFailed;
            for (int32_t i = 0; i < cMasks; ++i)
                h.auMasks[i] = GetU32LE(p + h.iPalette + 4 * i);
            h.iPalette += 4 * size_t(cMasks);
        }
    }
    if (h.iHeight < 0)
    {
        h.fTopDown = true;
        h.iHeight = -h.iHeight;
    }
    return evxDecodeOK;
}

void ReadPalette(std::span<const uint8_t> data, const SvxBmpHeader& h, size_t iPixels, SvxPicture& picture)
{
    int64_t cEntries = h.cColoursUsed != 0 ? int64_t(h.cColoursUsed) : int64_t(1) << h.cBits;
    if (cEntries > 256)
        cEntries = 256;
    // Entries beyond the file, or running into the pixels, are not there: they stay black.
    size_t iEnd = data.size();
    if (iPixels >= h.iPalette && iPixels < iEnd)
        iEnd = iPixels;
    const size_t cFit = iEnd > h.iPalette ? (iEnd - h.iPalette) / h.cPaletteEntryBytes : 0;
    if (size_t(cEntries) > cFit)
        cEntries = int64_t(cFit);
    for (int64_t i = 0; i < cEntries; ++i)
    {
        const uint8_t* e = data.data() + h.iPalette + size_t(i) * h.cPaletteEntryBytes;
        picture.palette[size_t(i)] = SvxPaletteColor{e[2], e[1], e[0]};
    }
    picture.cPalette = int32_t(cEntries);
}

// Run-length encoded 8 or 4-bit pixels. Pixels the codes never reach stay 0; codes that run past a row's end
// or the picture's last row are dropped, and data that ends early ends the picture.
void DecodeRLE(CvxByteReader reader, bool fFourBits, bool fTopDown, SvxPicture& picture)
{
    const int64_t w = picture.iWidth;
    const int64_t hgt = picture.iHeight;
    int64_t x = 0;
    int64_t y = 0;
    auto put = [&](uint8_t v)
    {
        if (x < w && y < hgt)
            (fTopDown ? picture.RowFromTop(int32_t(y)) : picture.RowFromBottom(int32_t(y)))[x] = v;
        ++x;
    };
    while (y < hgt)
    {
        uint8_t n;
        uint8_t v;
        if (!reader.U8(n) || !reader.U8(v))
            return;
        if (n > 0)
        {
            for (int32_t i = 0; i < n && x < w; ++i)
                put(fFourBits ? static_cast<uint8_t>((i & 1) == 0 ? v >> 4 : v & 15) : v);
            continue;
        }
        switch (v)
        {
        case 0: // end of the row
            x = 0;
            ++y;
            break;
        case 1: // end of the picture
            return;
        case 2: // a move right and up
        {
            uint8_t dx;
            uint8_t dy;
            if (!reader.U8(dx) || !reader.U8(dy))
                return;
            x += dx;
            y += dy;
            break;
        }
        default: // v pixels as they are, padded to a whole number of 16-bit words
        {
            const size_t cBytes = fFourBits ? (size_t(v) + 1) / 2 : size_t(v);
            const uint8_t* pRun = reader.Take(cBytes);
            if (pRun == nullptr)
                return;
            for (int32_t i = 0; i < v; ++i)
                put(fFourBits ? static_cast<uint8_t>((i & 1) == 0 ? pRun[i / 2] >> 4 : pRun[i / 2] & 15)
                              : pRun[i]);
            if ((cBytes & 1) != 0)
                reader.Skip(1);
            break;
        }
        }
    }
}

} // namespace

EvxDecodeResult BmpDecode(std::span<const uint8_t> data, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    picture.Clear();
    if (data.size() < 2 || data[0] != 'B' || data[1] != 'M')
        return evxDecodeInvalid;
    SvxBmpHeader h;
    if (EvxDecodeResult r = ReadHeader(data, h); r != evxDecodeOK)
        return r;
    const size_t iPixels = GetU32LE(data.data() + 10);
    if (iPixels >= data.size())
        return evxDecodeConversionFailed;
    if (EvxDecodeResult r = CheckSize(h.iWidth, h.iHeight, limits); r != evxDecodeOK)
        return r;

    const bool fIndexed = h.cBits == 1 || h.cBits == 2 || h.cBits == 4 || h.cBits == 8;
    const bool fRLE =
        (h.uCompression == evxBmpRLE8 && h.cBits == 8) || (h.uCompression == evxBmpRLE4 && h.cBits == 4);
    const bool fMasked = h.fMasks && (h.cBits == 16 || h.cBits == 32);
    const bool fPlain =
        h.uCompression == evxBmpRGB && (fIndexed || h.cBits == 16 || h.cBits == 24 || h.cBits == 32);
    if (!fRLE && !fMasked && !fPlain)
        return evxDecodeConversionFailed;

    const int32_t w = int32_t(h.iWidth);
    const int32_t hgt = int32_t(h.iHeight);
    if (!picture.Allocate(w, hgt, fIndexed ? evxPixelIndexed8 : evxPixelRGBA32, limits))
        return evxDecodeConversionFailed;
    if (fIndexed)
    {
        ReadPalette(data, h, iPixels, picture);
        picture.DetectGrey();
    }
    const std::span<const uint8_t> pixels = data.subspan(iPixels);
    if (fRLE)
    {
        DecodeRLE(CvxByteReader(pixels), h.cBits == 4, h.fTopDown, picture);
        return evxDecodeOK;
    }

    const size_t cRowBytes = (size_t(w) * h.cBits + 7) / 8;
    const size_t cStride = (size_t(w) * h.cBits + 31) / 32 * 4;
    // The last row may lack its padding.
    if (pixels.size() < cStride * size_t(hgt - 1) + cRowBytes)
    {
        picture.Clear();
        return evxDecodeConversionFailed;
    }

    uint32_t auMasks[4] = {h.auMasks[0], h.auMasks[1], h.auMasks[2], h.auMasks[3]};
    if (!h.fMasks)
    {
        // The reserved byte of a plain 32-bit pixel is not alpha.
        const bool f16 = h.cBits == 16;
        auMasks[0] = f16 ? 0x7C00 : 0xFF0000;
        auMasks[1] = f16 ? 0x03E0 : 0x00FF00;
        auMasks[2] = f16 ? 0x001F : 0x0000FF;
        auMasks[3] = 0;
    }
    const SvxChannel red(auMasks[0]);
    const SvxChannel green(auMasks[1]);
    const SvxChannel blue(auMasks[2]);
    const SvxChannel alpha(auMasks[3]);

    for (int32_t y = 0; y < hgt; ++y)
    {
        const uint8_t* s = pixels.data() + size_t(y) * cStride;
        uint8_t* d = h.fTopDown ? picture.RowFromTop(y) : picture.RowFromBottom(y);
        if (fIndexed)
        {
            UnpackIndices(s, int32_t(h.cBits), w, d);
        }
        else if (h.cBits == 24)
        {
            for (int32_t x = 0; x < w; ++x, s += 3, d += 4)
            {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = 255;
            }
        }
        else if (h.cBits == 32 && !h.fMasks)
        {
            for (int32_t x = 0; x < w; ++x, s += 4, d += 4)
            {
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                d[3] = 255;
            }
        }
        else
        {
            const size_t cBytes = h.cBits / 8;
            for (int32_t x = 0; x < w; ++x, s += cBytes, d += 4)
            {
                const uint32_t v = cBytes == 2 ? GetU16LE(s) : GetU32LE(s);
                d[0] = red.Extract(v, 0);
                d[1] = green.Extract(v, 0);
                d[2] = blue.Extract(v, 0);
                d[3] = alpha.Extract(v, 255);
            }
        }
    }
    if (alpha.cBits > 0)
        OpaqueWhenAllClear(picture);
    return evxDecodeOK;
}

} // namespace Quillomere
