// Helpers of the image decoder tests: a GIF writer with its own LZW encoder, raw LZW code packing for damaged
// streams, reading pixels and PNM parsing; the PNG writer, files, folders and programs are the test-support
// library's.
#pragma once

#include "RasterCodecs/picture.h"

#include "support/files.h"
#include "support/png.h"
#include "support/programs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Quillomere::Test
{

inline void PutU16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void PutU32(Bytes& b, uint32_t v)
{
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}
inline void PutU32BE(Bytes& b, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// ---- GIF --------------------------------------------------------------------------------------------------

// Codes of the given widths, least significant bit first, cut into sub-blocks of up to 255 bytes and closed
// with the zero-length one (unless fTerminate is false).
inline Bytes PackCodes(const std::vector<std::pair<int, int>>& codes, bool fTerminate = true)
{
    Bytes packed;
    uint32_t acc = 0;
    int cBits = 0;
    for (auto [code, width] : codes)
    {
        acc |= uint32_t(code) << cBits;
        cBits += width;
        while (cBits >= 8)
        {
            packed.push_back(uint8_t(acc));
            acc >>= 8;
            cBits -= 8;
        }
    }
    if (cBits > 0)
        packed.push_back(uint8_t(acc));
    Bytes blocks;
    for (size_t i = 0; i < packed.size(); i += 255)
    {
        const size_t n = std::min<size_t>(255, packed.size() - i);
        blocks.push_back(uint8_t(n));
        blocks.insert(blocks.end(), packed.begin() + long(i), packed.begin() + long(i + n));
    }
    if (fTerminate)
        blocks.push_back(0);
    return blocks;
}

// A plain LZW encoder as GIF defines it: a clear code first, the code width growing with the table, and
// either a clear code when the table is full or (fClearWhenFull false) 12-bit codes on a full table.
inline std::vector<std::pair<int, int>> LzwCodes(const Bytes& pixels, int iMinCodeSize,
                                                 bool fClearWhenFull = true)
{
    const int iClear = 1 << iMinCodeSize;
    std::vector<std::pair<int, int>> out;
    std::map<std::pair<int, int>, int> table;
    int width = iMinCodeSize + 1;
    int next = iClear + 2;
    out.push_back({iClear, width});
    if (pixels.empty())
    {
        out.push_back({iClear + 1, width});
        return out;
    }
    int w = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i)
    {
        const int c = pixels[i];
        auto it = table.find({w, c});
        if (it != table.end())
        {
            w = it->second;
            continue;
        }
        out.push_back({w, width});
        if (next < 4096)
        {
            table[{w, c}] = next++;
            if (next > (1 << width) && width < 12)
                ++width;
        }
        else if (fClearWhenFull)
        {
            out.push_back({iClear, width});
            table.clear();
            width = iMinCodeSize + 1;
            next = iClear + 2;
        }
        w = c;
    }
    out.push_back({w, width});
    // The decoder adds an entry after this code too and may widen before it reads the end code.
    if (next < 4096)
    {
        ++next;
        if (next > (1 << width) && width < 12)
            ++width;
    }
    out.push_back({iClear + 1, width});
    return out;
}

struct GifImage
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    std::vector<Rgb> localTable;
    // width x height indices, the top row first, in picture order (interlacing is the writer's business).
    Bytes pixels;
    int minCodeSize = 0; // 0: the smallest that holds every index (at least 2)
    bool gce = false;
    int transparent = -1; // with gce: the transparency flag is set when this is not -1
    // Codes to write instead of the encoder's.
    std::vector<std::pair<int, int>> rawCodes;
};

struct GifFile
{
    std::string version = "89a";
    int screenWidth = 0;
    int screenHeight = 0;
    std::vector<Rgb> globalTable; // a power of two from 2 to 256 entries, or empty
    int background = 0;
    std::vector<GifImage> images;
    bool trailer = true;
};

inline int TableBits(size_t n)
{
    int bits = 1;
    while ((size_t(1) << bits) < n)
        ++bits;
    return bits;
}

// The rows of an image in file order: top down, or in the four interlace passes.
inline Bytes InFileOrder(const GifImage& image)
{
    if (!image.interlaced)
        return image.pixels;
    Bytes out;
    const int starts[4] = {0, 4, 2, 1};
    const int steps[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < image.height; y += steps[pass])
            out.insert(out.end(), image.pixels.begin() + long(y) * image.width,
                       image.pixels.begin() + long(y + 1) * image.width);
    return out;
}

inline Bytes BuildGif(const GifFile& f)
{
    Bytes b = {'G', 'I', 'F'};
    b.insert(b.end(), f.version.begin(), f.version.end());
    PutU16(b, uint32_t(f.screenWidth));
    PutU16(b, uint32_t(f.screenHeight));
    uint8_t flags = 0x70;
    if (!f.globalTable.empty())
        flags |= uint8_t(0x80 | (TableBits(f.globalTable.size()) - 1));
    b.push_back(flags);
    b.push_back(uint8_t(f.background));
    b.push_back(0);
    for (const Rgb& c : f.globalTable)
        b.insert(b.end(), c.begin(), c.end());
    for (const GifImage& image : f.images)
    {
        if (image.gce)
        {
            b.insert(b.end(), {'!', 0xF9, 4, uint8_t(image.transparent >= 0 ? 1 : 0), 0, 0,
                               uint8_t(image.transparent >= 0 ? image.transparent : 0), 0});
        }
        b.push_back(',');
        PutU16(b, uint32_t(image.left));
        PutU16(b, uint32_t(image.top));
        PutU16(b, uint32_t(image.width));
        PutU16(b, uint32_t(image.height));
        uint8_t iflags = image.interlaced ? 0x40 : 0;
        if (!image.localTable.empty())
            iflags |= uint8_t(0x80 | (TableBits(image.localTable.size()) - 1));
        b.push_back(iflags);
        for (const Rgb& c : image.localTable)
            b.insert(b.end(), c.begin(), c.end());
        int minCode = image.minCodeSize;
        if (minCode == 0)
        {
            int highest = 0;
            for (uint8_t v : image.pixels)
                highest = std::max<int>(highest, v);
            minCode = std::max(2, TableBits(size_t(highest) + 1));
        }
        b.push_back(uint8_t(minCode));
        const Bytes data =
            PackCodes(image.rawCodes.empty() ? LzwCodes(InFileOrder(image), minCode) : image.rawCodes);
        b.insert(b.end(), data.begin(), data.end());
    }
    if (f.trailer)
        b.push_back(';');
    return b;
}

// ---- pictures
// -------------------------------------------------------------------------------------------------

// Pixel (x, y) counted from the top left, as red, green, blue, alpha (palette applied).
inline std::array<uint8_t, 4> PixelAt(const SvxPicture& p, int x, int y)
{
    const uint8_t* row = p.RowFromTop(y);
    if (p.eFormat == evxPixelRGBA32)
        return {row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]};
    const int i = row[x];
    const SvxPaletteColor& c = p.palette[size_t(i)];
    return {c.r, c.g, c.b, uint8_t(i == p.iTransparent ? 0 : 255)};
}

// A PNM picture (P4, P5 or P6) as 8-bit RGB, top row first; false when the bytes are not one.
struct PnmPicture
{
    int width = 0;
    int height = 0;
    int maxval = 255;
    Bytes rgb;
};

inline bool ParsePnm(const Bytes& b, PnmPicture& out, size_t iStart = 0, size_t* piEnd = nullptr)
{
    size_t i = iStart;
    auto skipSpace = [&]
    {
        while (i < b.size())
        {
            if (b[i] == '#')
                while (i < b.size() && b[i] != '\n')
                    ++i;
            else if (isspace(b[i]))
                ++i;
            else
                break;
        }
    };
    auto number = [&](long& v)
    {
        skipSpace();
        if (i >= b.size() || !isdigit(b[i]))
            return false;
        v = 0;
        while (i < b.size() && isdigit(b[i]))
            v = v * 10 + (b[i++] - '0');
        return true;
    };
    if (b.size() < i + 2 || b[i] != 'P' || (b[i + 1] != '4' && b[i + 1] != '5' && b[i + 1] != '6'))
        return false;
    const char kind = char(b[i + 1]);
    i += 2;
    long w = 0, h = 0, maxval = 1;
    if (!number(w) || !number(h) || (kind != '4' && !number(maxval)))
        return false;
    ++i; // the single white-space character before the samples
    out.width = int(w);
    out.height = int(h);
    out.maxval = int(maxval);
    out.rgb.assign(size_t(w * h * 3), 0);
    const int cBytes = maxval > 255 ? 2 : 1;
    auto sample = [&](size_t& at) -> uint8_t
    {
        long v = b[at];
        if (cBytes == 2)
            v = (v << 8) | b[at + 1];
        at += size_t(cBytes);
        return uint8_t((v * 255 + maxval / 2) / maxval);
    };
    if (kind == '4')
    {
        const size_t rowBytes = size_t(w + 7) / 8;
        if (b.size() < i + rowBytes * size_t(h))
            return false;
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x)
            {
                const bool black = (b[i + size_t(y) * rowBytes + size_t(x / 8)] >> (7 - x % 8)) & 1;
                for (int k = 0; k < 3; ++k)
                    out.rgb[size_t((y * w + x) * 3 + k)] = black ? 0 : 255;
            }
        if (piEnd != nullptr)
            *piEnd = i + rowBytes * size_t(h);
        return true;
    }
    const int channels = kind == '5' ? 1 : 3;
    if (b.size() < i + size_t(w * h * channels * cBytes))
        return false;
    size_t at = i;
    for (long p = 0; p < w * h; ++p)
    {
        if (channels == 1)
        {
            const uint8_t v = sample(at);
            out.rgb[size_t(p * 3)] = out.rgb[size_t(p * 3 + 1)] = out.rgb[size_t(p * 3 + 2)] = v;
        }
        else
            for (int k = 0; k < 3; ++k)
                out.rgb[size_t(p * 3 + k)] = sample(at);
    }
    if (piEnd != nullptr)
        *piEnd = at;
    return true;
}

} // namespace Quillomere::Test
