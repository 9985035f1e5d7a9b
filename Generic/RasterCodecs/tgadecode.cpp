// Targa pictures: colour-mapped, true-colour and grey pictures, plain or run-length encoded, in any of the
// four origins, with the alpha the file declares.
#include "RasterCodecs/bytereader.h"
#include "RasterCodecs/rasterdecoders.h"

#include <array>

namespace Quillomere
{

namespace
{

constexpr size_t kHeaderBytes = 18;

// The encoded types are sums: 9, 10 and 11 are mapped, true-colour and grey pictures in run-length
// packets.
enum EvxTgaType : uint8_t
{
    evxTgaMapped = 1,
    evxTgaTrueColour = 2,
    evxTgaGrey = 3,
    evxTgaRLE = 8, // added to the three above
};

struct SvxRGBA
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 255;
};

// A pixel or colour-map entry of 15, 16, 24 or 32 bits; alpha only when the file declares alpha bits.
SvxRGBA ColourOf(const uint8_t* p, int32_t cBits, bool fAlpha) noexcept
{
    SvxRGBA c;
    // 15 and 16 bits share one layout of two bytes, with five bits each for red, green and blue
    // from the top down; they differ only in the use of the highest bit.
    if (cBits <= 16)
    {
        const uint16_t v = GetU16LE(p);
        c.r = ScaleToByte((v >> 10) & 31, 5);
        c.g = ScaleToByte((v >> 5) & 31, 5);
        c.b = ScaleToByte(v & 31, 5);
        // The whole condition selects between 0 and 255. With alpha declared, the 16-bit value
        // 0x7C00 is a clear red and 0xFC00 an opaque one; at 15 bits the top bit is ignored.
        c.a = cBits == 16 && fAlpha && (v & 0x8000) == 0 ? 0 : 255;
        return c;
    }
    c.b = p[0];
    c.g = p[1];
    c.r = p[2];
    c.a = cBits == 32 && fAlpha ? p[3] : 255;
    return c;
}

// Puts pixels, given in file order, at their place in the picture.
class CvxTgaPlacer
{
public:
    CvxTgaPlacer(SvxPicture& picture, bool fTopDown, bool fRightToLeft) noexcept
        : m_picture(picture), m_fTopDown(fTopDown), m_fRightToLeft(fRightToLeft)
    {
        // Sets the row pointer before the first Next, so the picture must be allocated before a
        // placer is made.
        EnterRow();
    }
    bool Done() const noexcept { return m_y >= m_picture.iHeight; }
    // The place of the next pixel (1 or 4 bytes); moves on.
    uint8_t* Next() noexcept
    {
        const int32_t x = m_fRightToLeft ? m_picture.iWidth - 1 - m_x : m_x;
        // The address is worked out before the position moves on, so it still belongs to this
        // pixel when the next one starts a new row. From right to left in a row of 4, the first
        // pixel lands at x = 3.
        uint8_t* p = m_pRow + size_t(x) * size_t(m_picture.BytesPerPixel());
        if (++m_x == m_picture.iWidth)
        {
            m_x = 0;
            ++m_y;
            EnterRow();
        }
        return p;
    }

private:
    void EnterRow() noexcept
    {
        // After the last row there is no new one to enter, so callers must ask Done before each
        // Next.
        if (!Done())
            m_pRow = m_fTopDown ? m_picture.RowFromTop(m_y) : m_picture.RowFromBottom(m_y);
    }

    SvxPicture& m_picture;
    bool m_fTopDown;
    bool m_fRightToLeft;
    int32_t m_x = 0;
    int32_t m_y = 0;
    uint8_t* m_pRow = nullptr;
};

} // namespace

EvxDecodeResult TgaDecode(std::span<const uint8_t> data, SvxPicture& picture, const SvxDecodeLimits& limits)
{
    picture.Clear();
    // Targa has no signature: a header whose fields fit together is taken as one.
    if (data.size() < kHeaderBytes)
        return evxDecodeInvalid;
    const uint8_t* h = data.data();
    const uint8_t cIdBytes = h[0];
    const uint8_t bMapType = h[1];
    const uint8_t bType = h[2];
    const int32_t iMapFirst = GetU16LE(h + 3);
    const int32_t cMapEntries = GetU16LE(h + 5);
    const int32_t cMapBits = h[7];
    const int32_t w = GetU16LE(h + 12);
    const int32_t hgt = GetU16LE(h + 14);
    const int32_t cBits = h[16];
    const uint8_t bDescriptor = h[17];
    // The low four bits give the number of alpha bits per pixel; zero means that a fourth byte or
    // a top bit carries no alpha.
    const bool fAlpha = (bDescriptor & 15) != 0;
    const int32_t iKind = bType & 7;
    const bool fRLE = (bType & evxTgaRLE) != 0;

    auto colourBits = [](int32_t n) { return n == 15 || n == 16 || n == 24 || n == 32; };
    // The mask 0x0B lets through the bits 1, 2 and 8. Type 10 is true colour with packets, 4 is
    // refused by the mask, and 8 alone is refused because no kind is left.
    if (bMapType > 1 || (bType & ~0x0B) != 0 || iKind == 0)
        return evxDecodeInvalid;
    // The depth is checked for any file that has a map, even a true-colour one, because it decides
    // how many bytes lie before the pixels.
    if (bMapType == 1 && !colourBits(cMapBits))
        return evxDecodeInvalid;
    if (iKind == evxTgaMapped && (bMapType != 1 || (cBits != 8 && cBits != 16)))
        return evxDecodeInvalid;
    if (iKind == evxTgaTrueColour && !colourBits(cBits))
        return evxDecodeInvalid;
    if (iKind == evxTgaGrey && cBits != 8 && cBits != 16)
        return evxDecodeInvalid;
    if (EvxDecodeResult r = CheckSize(w, hgt, limits); r != evxDecodeOK)
        return r;

    CvxByteReader reader(data);
    reader.Skip(kHeaderBytes);
    // The header has been accepted by now, so data that ends too early is a failed conversion and
    // no longer an invalid file.
    if (!reader.Skip(cIdBytes))
        return evxDecodeConversionFailed;

    // The colour map, whole: entry i stands for index iMapFirst + i.
    std::vector<SvxRGBA> map;
    if (bMapType == 1)
    {
        // Rounds up to whole bytes: 15 bits take 2. A map that the picture does not use is still
        // taken from the reader, which moves it on to the pixels.
        const size_t cEntryBytes = size_t(cMapBits + 7) / 8;
        const uint8_t* pMap = reader.Take(cEntryBytes * size_t(cMapEntries));
        if (pMap == nullptr)
            return evxDecodeConversionFailed;
        if (iKind == evxTgaMapped)
        {
            map.resize(size_t(cMapEntries));
            for (int32_t i = 0; i < cMapEntries; ++i)
                map[size_t(i)] = ColourOf(pMap + size_t(i) * cEntryBytes, cMapBits, fAlpha);
        }
    }

    // Indexed when the pixels are grey levels or indices into an opaque map of at most 256 entries.
    bool fIndexed = iKind == evxTgaGrey && cBits == 8;
    // A map starting at 250 with 10 entries would reach index 259, past the 256 palette places, so
    // such a picture becomes RGBA.
    if (iKind == evxTgaMapped && cBits == 8 && iMapFirst + cMapEntries <= 256)
    {
        fIndexed = true;
        // The palette takes just red, green and blue, so a single entry that is not opaque forces
        // RGBA.
        for (const SvxRGBA& c : map)
            fIndexed = fIndexed && c.a == 255;
    }
    if (!picture.Allocate(w, hgt, fIndexed ? evxPixelIndexed8 : evxPixelRGBA32, limits))
        return evxDecodeConversionFailed;
    if (fIndexed && iKind == evxTgaGrey)
        picture.SetGreyRamp(256);
    else if (fIndexed)
    {
        for (size_t i = 0; i < map.size(); ++i)
            picture.palette[size_t(iMapFirst) + i] = SvxPaletteColor{map[i].r, map[i].g, map[i].b};
        // Counted from index 0: a map of 16 entries starting at 16 gives 32, with its colours at
        // 16 to 31.
        picture.cPalette = iMapFirst + cMapEntries;
        picture.DetectGrey();
    }

    const size_t cPixelBytes = size_t(cBits + 7) / 8;
    const bool fPixelAlpha = !fIndexed && fAlpha && (iKind != evxTgaMapped);
    bool fAnyAlpha = false;
    // One pixel of the file into its place.
    auto store = [&](const uint8_t* s, uint8_t* d)
    {
        // The index is stored as it stands, since the palette was filled from iMapFirst on.
        if (fIndexed)
        {
            *d = s[0];
            return;
        }
        SvxRGBA c;
        if (iKind == evxTgaTrueColour)
            c = ColourOf(s, cBits, fPixelAlpha);
        else if (iKind == evxTgaGrey)
        {
            c.r = c.g = c.b = s[0];
            // A 16-bit grey pixel is a level byte followed by an alpha byte.
            c.a = cBits == 16 && fAlpha ? s[1] : 255;
        }
        else
        {
            // With a map starting at 16, index 20 reads entry 4, while index 3 gives -13, lies
            // outside the map and becomes opaque black.
            const int32_t i = (cBits == 8 ? s[0] : GetU16LE(s)) - iMapFirst;
            if (i >= 0 && i < cMapEntries)
                c = map[size_t(i)];
            else
                c = SvxRGBA{0, 0, 0, 255};
        }
        fAnyAlpha = fAnyAlpha || c.a != 255;
        d[0] = c.r;
        d[1] = c.g;
        d[2] = c.b;
        d[3] = c.a;
    };

    CvxTgaPlacer placer(picture, (bDescriptor & 0x20) != 0, (bDescriptor & 0x10) != 0);
    if (!fRLE)
    {
        // Taking all the pixels in one go checks the length once, so the loop needs no test of its
        // own.
        const uint8_t* s = reader.Take(cPixelBytes * size_t(w) * size_t(hgt));
        if (s == nullptr)
        {
            picture.Clear();
            return evxDecodeConversionFailed;
        }
        while (!placer.Done())
        {
            store(s, placer.Next());
            s += cPixelBytes;
        }
    }
    else
    {
        // Packets may run across rows; a packet that runs past the picture's end is cut.
        while (!placer.Done())
        {
            const int iPacket = reader.Get();
            // A packet of either kind holds at least one pixel, so the first is taken before the
            // kind is looked at.
            const uint8_t* s = iPacket < 0 ? nullptr : reader.Take(cPixelBytes);
            if (s == nullptr)
            {
                picture.Clear();
                return evxDecodeConversionFailed;
            }
            // The low seven bits hold the count less one: 0x83 repeats one pixel 4 times, and 0x03
            // is followed by 4 separate pixels.
            const int32_t n = (iPacket & 0x7F) + 1;
            if ((iPacket & 0x80) != 0)
            {
                // The pixel is converted once and its finished bytes are copied; pFirst stays
                // valid when the run crosses into another row, as it points into the picture.
                uint8_t* pFirst = placer.Next();
                store(s, pFirst);
                for (int32_t i = 1; i < n && !placer.Done(); ++i)
                {
                    uint8_t* d = placer.Next();
                    for (int32_t k = 0; k < picture.BytesPerPixel(); ++k)
                        d[k] = pFirst[k];
                }
            }
            else
            {
                store(s, placer.Next());
                for (int32_t i = 1; i < n && !placer.Done(); ++i)
                {
                    s = reader.Take(cPixelBytes);
                    if (s == nullptr)
                    {
                        picture.Clear();
                        return evxDecodeConversionFailed;
                    }
                    store(s, placer.Next());
                }
            }
        }
    }
    // Indexed pictures return from store before the flag is touched, so this step is reached only
    // by RGBA pictures with at least one pixel that is not fully opaque.
    if (fAnyAlpha)
        OpaqueWhenAllClear(picture);
    return evxDecodeOK;
}

} // namespace Quillomere
