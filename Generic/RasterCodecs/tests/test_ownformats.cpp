// The module's own decoders of Windows bitmaps, PCX and Targa files: every depth each format has, its
// run-length coding, row orders, palettes and alpha, and what damaged or foreign files give.
#include "RasterCodecs/rasterdecoders.h"
#include "RasterCodecs/tests/image_fixture.h"

#include <gtest/gtest.h>

namespace Quillomere::Test
{
namespace
{

using Rgba = std::array<uint8_t, 4>;

// ---- BMP ------------------------------------------------------------------------------------------------

struct BmpSpec
{
    int32_t width = 0;
    int32_t height = 0; // negative: top-down
    uint16_t bits = 24;
    uint32_t compression = 0;
    std::vector<Rgb> palette;
    std::vector<uint32_t> masks; // after a 40-byte header, or inside a larger one
    uint32_t headerBytes = 40;
    Bytes pixels; // as stored
};

Bytes BuildBmp(const BmpSpec& s)
{
    // Header, masks and palette are collected first, because the file header in front needs their
    // size: the pixels start at 14 + info.size(), byte 54 for a 24-bit picture with a 40-byte
    // header and no palette.
    Bytes info;
    PutU32(info, s.headerBytes);
    if (s.headerBytes == 12)
    {
        // The 12-byte header has only 16 bits for each dimension and no fields for compression or
        // colour count.
        PutU16(info, uint32_t(s.width));
        PutU16(info, uint32_t(s.height));
        PutU16(info, 1);
        PutU16(info, s.bits);
    }
    else
    {
        PutU32(info, uint32_t(s.width));
        PutU32(info, uint32_t(s.height));
        PutU16(info, 1);
        PutU16(info, s.bits);
        PutU32(info, s.compression);
        PutU32(info, uint32_t(s.pixels.size()));
        PutU32(info, 2835);
        PutU32(info, 2835);
        PutU32(info, uint32_t(s.palette.size()));
        PutU32(info, 0);
        if (s.headerBytes > 40)
        {
            // The masks sit at byte 40 of a larger header, absent ones as 0. They end at byte 56,
            // so a smaller headerBytes would make the resize cut them off; beyond that it fills
            // with zeros.
            for (size_t i = 0; i < 4; ++i)
                PutU32(info, i < s.masks.size() ? s.masks[i] : 0);
            info.resize(s.headerBytes, 0);
        }
    }
    // Behind a 40-byte header the masks are not counted in headerBytes. They lie between the
    // header and the palette, as many as the caller lists.
    if (s.headerBytes == 40)
        for (uint32_t m : s.masks)
            PutU32(info, m);
    for (const Rgb& c : s.palette)
    {
        // Entries are stored blue, green, red, with a fourth byte of padding except after the
        // 12-byte header.
        info.insert(info.end(), {c[2], c[1], c[0]});
        if (s.headerBytes != 12)
            info.push_back(0);
    }
    Bytes b = {'B', 'M'};
    PutU32(b, uint32_t(14 + info.size() + s.pixels.size()));
    PutU32(b, 0);
    PutU32(b, uint32_t(14 + info.size()));
    b.insert(b.end(), info.begin(), info.end());
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

TEST(Bmp, A24BitPictureStartsWithItsBottomLeftPixel)
{
    // 3 x 2, rows of 9 bytes padded to 12, the bottom row first, blue-green-red.
    BmpSpec s;
    s.width = 3;
    s.height = 2;
    s.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
    SvxPicture p;
    ASSERT_EQ(BmpDecode(BuildBmp(s), p), evxDecodeOK);
    ASSERT_EQ(p.eFormat, evxPixelRGBA32);
    // 24 bytes are 3 x 2 pixels of 4. The buffer starts with the bottom row, so the stored 1 2 3
    // opens it as 3 2 1 255. PixelAt counts y from the top: (2, 0) is the last pixel of the second
    // stored row, 17 18 19.
    ASSERT_EQ(p.pixels.size(), 24u);
    EXPECT_EQ(Bytes(p.pixels.begin(), p.pixels.begin() + 8), (Bytes{3, 2, 1, 255, 6, 5, 4, 255}));
    EXPECT_EQ(PixelAt(p, 2, 0), (Rgba{19, 18, 17, 255}));
}

TEST(Bmp, PaletteDepthsBecomeIndexed)
{
    const std::vector<Rgb> colours = {{10, 0, 0}, {0, 20, 0}, {0, 0, 30}, {40, 40, 0}};
    struct Case
    {
        uint16_t bits;
        Bytes row; // one row of 5 pixels: 0 1 2 3 1
    };
    // The first pixel is in the highest bits: 00 01 10 11 and then 01 at 2 bits, the nibbles 0 1 2
    // 3 1 at 4. Rows are padded to a multiple of 4 bytes, so 5 pixels of 8 bits take 8.
    const Case cases[] = {
        {1, {0b01010000, 0, 0, 0}}, // two colours: 0 1 0 1 0
        {2, {0b00011011, 0b01000000, 0, 0}},
        {4, {0x01, 0x23, 0x10, 0}},
        {8, {0, 1, 2, 3, 1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        BmpSpec s;
        s.width = 5;
        s.height = 1;
        s.bits = c.bits;
        // One bit reaches only two entries, and BuildBmp writes the palette's size as the colour
        // count.
        s.palette = c.bits == 1 ? std::vector<Rgb>(colours.begin(), colours.begin() + 2) : colours;
        s.pixels = c.row;
        SvxPicture p;
        ASSERT_EQ(BmpDecode(BuildBmp(s), p), evxDecodeOK) << c.bits;
        ASSERT_EQ(p.eFormat, evxPixelIndexed8);
        const Bytes expected = c.bits == 1 ? Bytes{0, 1, 0, 1, 0} : Bytes{0, 1, 2, 3, 1};
        EXPECT_EQ(Bytes(p.pixels.begin(), p.pixels.end()), expected) << c.bits;
        EXPECT_EQ(p.palette[1], (SvxPaletteColor{0, 20, 0}));
        EXPECT_FALSE(p.fGrey);
    }
}

TEST(Bmp, AGreyPaletteMarksThePictureGrey)
{
    BmpSpec s;
    s.width = 2;
    s.height = 1;
    s.bits = 8;
    // The 24-bit entries carry no grey mark; their equal components are what makes the picture
    // grey.
    for (int i = 0; i < 256; ++i)
        s.palette.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
    s.pixels = {0, 200, 0, 0};
    SvxPicture p;
    ASSERT_EQ(BmpDecode(BuildBmp(s), p), evxDecodeOK);
    EXPECT_TRUE(p.fGrey);
    EXPECT_EQ(p.cPalette, 256);
}

TEST(Bmp, MaskedAndPlainSixteenAndThirtyTwoBitPixels)
{
    struct Case
    {
        const char* name;
        uint16_t bits;
        uint32_t compression;
        uint32_t headerBytes;
        std::vector<uint32_t> masks;
        Bytes pixel;
        Rgba expected;
    };
    // Pixels are little-endian. 0x1F, 0x7C is 0x7C1F: red 31, green 0, blue 31, and 31 widens to
    // 255. In the version 5 case the pixel is 0x06070809, so the red mask takes 7 and the blue one
    // 9; the alpha mask is 0, so the 6 is ignored.
    const Case cases[] = {
        {"16-bit 5-5-5 by default", 16, 0, 40, {}, {0x1F, 0x7C, 0, 0}, {255, 0, 255, 255}},
        {"16-bit 5-6-5", 16, 3, 40, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0, 0}, {0, 255, 0, 255}},
        {"32-bit: the fourth byte is not alpha", 32, 0, 40, {}, {1, 2, 3, 0}, {3, 2, 1, 255}},
        {"32-bit with an alpha mask",
         32,
         3,
         56,
         {0xFF0000, 0xFF00, 0xFF, 0xFF000000},
         {1, 2, 3, 128},
         {3, 2, 1, 128}},
        {"32-bit alpha bit fields",
         32,
         6,
         40,
         {0xFF, 0xFF00, 0xFF0000, 0xFF000000},
         {1, 2, 3, 4},
         {1, 2, 3, 4}},
        {"version 5 header", 32, 3, 124, {0xFF0000, 0xFF00, 0xFF, 0}, {9, 8, 7, 6}, {7, 8, 9, 255}},
    };
    for (const Case& c : cases)
    {
        BmpSpec s;
        s.width = 1;
        s.height = 1;
        s.bits = c.bits;
        s.compression = c.compression;
        s.headerBytes = c.headerBytes;
        s.masks = c.masks;
        s.pixels = c.pixel;
        SvxPicture p;
        ASSERT_EQ(BmpDecode(BuildBmp(s), p), evxDecodeOK) << c.name;
        EXPECT_EQ(PixelAt(p, 0, 0), c.expected) << c.name;
    }
}

TEST(Bmp, AlphaThatIsZeroEverywhereMeansOpaque)
{
    BmpSpec s;
    s.width = 2;
    s.height = 1;
    s.bits = 32;
    s.compression = 3;
    s.headerBytes = 108;
    s.masks = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};
    // Both pixels have alpha 0 under a valid alpha mask. Taken literally the whole picture would
    // be invisible, so it comes out opaque, whereas the alpha of 128 in the test above is kept.
    s.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    SvxPicture p;
    ASSERT_EQ(BmpDecode(BuildBmp(s), p), evxDecodeOK);
    EXPECT_EQ(PixelAt(p, 1, 0), (Rgba{6, 5, 4, 255}));
}

TEST(Bmp, TopDownAndOs2Headers)
{
    BmpSpec s;
    s.width = 1;
    s.height = -2;
    s.bits = 8;
    s.palette = {{0, 0, 0}, {1, 1, 1}};
    // One-pixel rows are padded to 4 bytes, with index 1 in the first. The same bytes serve both
    // headers: top-down that row is y 0, bottom-up it is y 1.
    s.pixels = {1, 0, 0, 0, 0, 0, 0, 0};
    SvxPicture p;
    ASSERT_EQ(BmpDecode(BuildBmp(s), p), evxDecodeOK);
    EXPECT_EQ(PixelAt(p, 0, 0)[0], 1); // the first stored row is the top row

    s.headerBytes = 12;
    // The height must turn positive along with the 12-byte header, where -2 would be written as
    // 65534.
    s.height = 2;
    ASSERT_EQ(BmpDecode(BuildBmp(s), p), evxDecodeOK);
    EXPECT_EQ(PixelAt(p, 0, 1)[0], 1); // bottom-up
}

TEST(Bmp, RunLengthCodes)
{
    // 8-bit: a run, an absolute run of odd length with its padding, a move, the end of a row and of the
    // picture; pixels never reached stay 0.
    BmpSpec s;
    s.width = 5;
    s.height = 3;
    s.bits = 8;
    s.compression = 1;
    s.palette = std::vector<Rgb>(8, Rgb{0, 0, 0});
    s.pixels = {2, 7,             // 7 7
                0, 3, 1, 2, 3, 0, // 1 2 3, padded
                0, 0,             // end of row 0 (from the bottom)
                0, 2, 1, 1,       // one right, one up: row 2, column 1
                1, 5,             // 5
                0, 1};
    SvxPicture p;
    ASSERT_EQ(BmpDecode(BuildBmp(s), p), evxDecodeOK);
    // The end-of-row code leads to row 1, column 0, and the move goes on from there to row 2,
    // column 1. Row 1 is therefore never written and stays 0.
    EXPECT_EQ(Bytes(p.RowFromBottom(0), p.RowFromBottom(0) + 5), (Bytes{7, 7, 1, 2, 3}));
    EXPECT_EQ(Bytes(p.RowFromBottom(1), p.RowFromBottom(1) + 5), (Bytes{0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(p.RowFromBottom(2), p.RowFromBottom(2) + 5), (Bytes{0, 5, 0, 0, 0}));

    // 4-bit: runs alternate their two nibbles; runs past the row's end are dropped.
    s.bits = 4;
    s.compression = 2;
    // Seven pixels of 0x12 are 1 2 1 2 1 2 1, of which a row of 5 takes the first five. The
    // absolute run of 3 takes the nibbles 4 5 6 from two bytes, an even count, so no padding
    // follows.
    s.pixels = {7, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 1};
    ASSERT_EQ(BmpDecode(BuildBmp(s), p), evxDecodeOK);
    EXPECT_EQ(Bytes(p.RowFromBottom(0), p.RowFromBottom(0) + 5), (Bytes{1, 2, 1, 2, 1}));
    EXPECT_EQ(Bytes(p.RowFromBottom(1), p.RowFromBottom(1) + 5), (Bytes{4, 5, 6, 0, 0}));
}

TEST(Bmp, ForeignDamagedAndUnsupportedFiles)
{
    BmpSpec good;
    good.width = 2;
    good.height = 2;
    good.pixels = Bytes(16, 0);
    const Bytes bytes = BuildBmp(good);
    struct Case
    {
        const char* name;
        Bytes file;
        EvxDecodeResult result;
    };
    // The pixel offset is at byte 10 of the file, the width at 18, the height at 22 and the depth
    // at 28. The width becomes 0xFFFFFF, or 16777215, and the offset 0xFFF0, or 65520, in a file
    // of 70 bytes.
    Bytes cut = bytes;
    cut.resize(cut.size() - 5);
    Bytes hugeWidth = bytes;
    hugeWidth[18] = 0xFF;
    hugeWidth[19] = 0xFF;
    hugeWidth[20] = 0xFF;
    Bytes badDepth = bytes;
    badDepth[28] = 7;
    Bytes badOffset = bytes;
    badOffset[10] = 0xF0;
    badOffset[11] = 0xFF;
    Bytes zeroHeight = bytes;
    zeroHeight[22] = 0;
    const std::vector<Case> cases = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, evxDecodeInvalid},
        {"empty", Bytes{}, evxDecodeInvalid},
        {"header cut", Bytes(bytes.begin(), bytes.begin() + 20), evxDecodeConversionFailed},
        {"pixels cut", cut, evxDecodeConversionFailed},
        {"width beyond the limits", hugeWidth, evxDecodeTooLarge},
        {"seven bits per pixel", badDepth, evxDecodeConversionFailed},
        {"pixels beyond the file", badOffset, evxDecodeConversionFailed},
        {"no rows", zeroHeight, evxDecodeConversionFailed},
    };
    for (const Case& c : cases)
    {
        SvxPicture p;
        EXPECT_EQ(BmpDecode(c.file, p), c.result) << c.name;
        // A failed decode leaves no partial picture behind, even where some rows were present.
        EXPECT_TRUE(p.pixels.empty()) << c.name;
    }
}

// ---- PCX ------------------------------------------------------------------------------------------------

Bytes PcxHeader(int w, int h, int bits, int planes, int lineBytes, const std::vector<Rgb>& egaPalette = {})
{
    // The format stores the last column and row instead of the size, hence w - 1 and h - 1 with
    // the origin at 0. Only the low byte of each 16-bit field is written, so w and h may be at
    // most 256 and lineBytes at most 255.
    Bytes b(128, 0);
    b[0] = 10;
    b[1] = 5;
    b[2] = 1;
    b[3] = uint8_t(bits);
    b[8] = uint8_t(w - 1);
    b[10] = uint8_t(h - 1);
    for (size_t i = 0; i < egaPalette.size() && i < 16; ++i)
        for (int k = 0; k < 3; ++k)
            b[16 + 3 * i + size_t(k)] = egaPalette[i][size_t(k)];
    b[65] = uint8_t(planes);
    b[66] = uint8_t(lineBytes);
    b[68] = 1;
    return b;
}

// Raw bytes as PCX codes: runs of equal bytes, and single bytes that look like run codes escaped.
Bytes PcxEncode(const Bytes& raw)
{
    Bytes out;
    for (size_t i = 0; i < raw.size();)
    {
        // A run code keeps its count in 6 bits, hence at most 63. Bytes from 0xC0 up look like run
        // codes, so a single one is written as a run of 1: 200 becomes 0xC1, 0xC8. Runs do not
        // stop at the ends of rows or planes.
        size_t n = 1;
        while (i + n < raw.size() && raw[i + n] == raw[i] && n < 63)
            ++n;
        if (n > 1 || (raw[i] & 0xC0) == 0xC0)
            out.push_back(uint8_t(0xC0 | n));
        out.push_back(raw[i]);
        i += n;
    }
    return out;
}

TEST(Pcx, EightBitPicturesTakeThePaletteAtTheEnd)
{
    Bytes b = PcxHeader(3, 2, 8, 1, 4);
    const Bytes raw = {1, 2, 200, 0, 9, 9, 9, 0};
    const Bytes coded = PcxEncode(raw);
    b.insert(b.end(), coded.begin(), coded.end());
    // The byte 12 marks the palette, which takes the file's last 768 bytes. Entry 200 is 200, 255
    // - 200 = 55, 7.
    b.push_back(12);
    for (int i = 0; i < 256; ++i)
        b.insert(b.end(), {uint8_t(i), uint8_t(255 - i), 7});
    SvxPicture p;
    ASSERT_EQ(PcxDecode(b, p), evxDecodeOK);
    ASSERT_EQ(p.eFormat, evxPixelIndexed8);
    EXPECT_EQ(Bytes(p.RowFromTop(0), p.RowFromTop(0) + 3), (Bytes{1, 2, 200}));
    EXPECT_EQ(Bytes(p.RowFromTop(1), p.RowFromTop(1) + 3), (Bytes{9, 9, 9}));
    EXPECT_EQ(p.palette[200], (SvxPaletteColor{200, 55, 7}));
    EXPECT_FALSE(p.fGrey);
}

TEST(Pcx, ColourPlanesAndRunsAcrossRows)
{
    // Two rows of 2 pixels in three 2-byte planes; one run covers the end of row 0 and all of row 1.
    Bytes b = PcxHeader(2, 2, 8, 3, 2);
    // Row 0 is red 10 11, green 20 21, blue 30 5. That last 5 and the six of row 1 form one run of
    // 7, so 7 coded bytes stand for 12.
    const Bytes raw = {10, 11, 20, 21, 30, 5, 5, 5, 5, 5, 5, 5};
    const Bytes coded = PcxEncode(raw);
    ASSERT_LT(coded.size(), raw.size());
    b.insert(b.end(), coded.begin(), coded.end());
    SvxPicture p;
    ASSERT_EQ(PcxDecode(b, p), evxDecodeOK);
    ASSERT_EQ(p.eFormat, evxPixelRGBA32);
    EXPECT_EQ(PixelAt(p, 0, 0), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(PixelAt(p, 1, 0), (Rgba{11, 21, 5, 255}));
    EXPECT_EQ(PixelAt(p, 1, 1), (Rgba{5, 5, 5, 255}));
}

TEST(Pcx, BitPlanesMakeSixteenColours)
{
    std::vector<Rgb> ega;
    for (int i = 0; i < 16; ++i)
        ega.push_back({uint8_t(i * 16), 0, uint8_t(i)});
    // Pixels 5 and 10: plane i holds bit i.
    Bytes b = PcxHeader(2, 1, 1, 4, 2, ega);
    // Pixel 0 is 5, binary 0101, so planes 0 and 2 have its bit; pixel 1 is 10, binary 1010, in
    // planes 1 and 3. Each plane's line is 2 bytes, the second being filler.
    const Bytes raw = {0b10000000, 0, 0b01000000, 0, 0b10000000, 0, 0b01000000, 0};
    const Bytes coded = PcxEncode(raw);
    b.insert(b.end(), coded.begin(), coded.end());
    SvxPicture p;
    ASSERT_EQ(PcxDecode(b, p), evxDecodeOK);
    EXPECT_EQ(Bytes(p.pixels.begin(), p.pixels.end()), (Bytes{5, 10}));
    EXPECT_EQ(p.palette[10], (SvxPaletteColor{160, 0, 10}));
}

TEST(Pcx, MonochromeWithoutAPaletteIsBlackAndWhite)
{
    Bytes b = PcxHeader(3, 1, 1, 1, 2);
    // 0b10100000 is below 0xC0 and needs no escape. The header's palette is all zeros, which would
    // make both colours black; instead a set bit is white and a clear one black.
    b.insert(b.end(), {0b10100000, 0});
    SvxPicture p;
    ASSERT_EQ(PcxDecode(b, p), evxDecodeOK);
    EXPECT_EQ(PixelAt(p, 0, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(p, 1, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_TRUE(p.fGrey);
}

TEST(Pcx, ForeignDamagedAndUnsupportedFiles)
{
    Bytes good = PcxHeader(4, 4, 8, 3, 4);
    // 48 bytes are 4 rows of 3 planes with 4 bytes each. Being equal, they code as a single run,
    // 0xF0 and 1, so dropping the last byte leaves a count without its value.
    const Bytes coded = PcxEncode(Bytes(48, 1));
    good.insert(good.end(), coded.begin(), coded.end());
    Bytes cut = good;
    cut.resize(cut.size() - 1);
    Bytes narrowLines = good;
    narrowLines[66] = 3;
    Bytes twelveBits = good;
    twelveBits[3] = 12;
    Bytes inverted = good;
    inverted[8] = 0;
    inverted[4] = 5;
    Bytes notPcx = good;
    notPcx[0] = 11;
    struct Case
    {
        const char* name;
        Bytes file;
        EvxDecodeResult result;
    };
    // A header cut to 60 of its 128 bytes counts as not PCX at all, although its first bytes are
    // right. BmpDecode answers a cut header with evxDecodeConversionFailed.
    const std::vector<Case> cases = {
        {"sound", good, evxDecodeOK},
        {"not PCX", notPcx, evxDecodeInvalid},
        {"short header", Bytes(good.begin(), good.begin() + 60), evxDecodeInvalid},
        {"data cut", cut, evxDecodeConversionFailed},
        {"lines shorter than the picture", narrowLines, evxDecodeConversionFailed},
        {"twelve bits", twelveBits, evxDecodeConversionFailed},
        {"right edge left of the left one", inverted, evxDecodeConversionFailed},
    };
    for (const Case& c : cases)
    {
        SvxPicture p;
        EXPECT_EQ(PcxDecode(c.file, p), c.result) << c.name;
    }
}

// ---- TGA ------------------------------------------------------------------------------------------------

Bytes TgaHeader(int type, int w, int h, int bits, int descriptor, int mapEntries = 0, int mapBits = 0,
                int mapFirst = 0)
{
    // The low four bits of the descriptor count the alpha bits, 0x10 means right to left and 0x20
    // top to bottom. Only the low bytes of w and h are written, so both must stay below 256.
    Bytes b(18, 0);
    b[1] = mapEntries > 0 ? 1 : 0;
    b[2] = uint8_t(type);
    b[3] = uint8_t(mapFirst);
    b[5] = uint8_t(mapEntries);
    b[6] = uint8_t(mapEntries >> 8);
    b[7] = uint8_t(mapBits);
    b[12] = uint8_t(w);
    b[14] = uint8_t(h);
    b[16] = uint8_t(bits);
    b[17] = uint8_t(descriptor);
    return b;
}

TEST(Tga, TrueColourInEveryOrigin)
{
    // Pixels in file order: A B / C D (blue-green-red).
    const Bytes data = {1, 0, 0, 2, 0, 0, 3, 0, 0, 4, 0, 0};
    struct Case
    {
        int descriptor;
        Bytes topRow; // red values of the picture's top row
    };
    // With descriptor 0 the rows are bottom-up, so the second stored pair, 3 4, is the top row.
    // 0x10 also mirrors it to 4 3, and 0x30 mirrors the first pair to 2 1.
    const Case cases[] = {{0x00, {3, 4}}, {0x20, {1, 2}}, {0x10, {4, 3}}, {0x30, {2, 1}}};
    for (const Case& c : cases)
    {
        Bytes b = TgaHeader(2, 2, 2, 24, c.descriptor);
        b.insert(b.end(), data.begin(), data.end());
        SvxPicture p;
        ASSERT_EQ(TgaDecode(b, p), evxDecodeOK) << c.descriptor;
        // The number is each pixel's first stored byte, blue, which is index 2 of the RGBA result.
        EXPECT_EQ(PixelAt(p, 0, 0)[2], c.topRow[0]) << c.descriptor;
        EXPECT_EQ(PixelAt(p, 1, 0)[2], c.topRow[1]) << c.descriptor;
    }
}

TEST(Tga, PixelFormatsAndAlpha)
{
    struct Case
    {
        const char* name;
        int bits;
        int descriptor;
        Bytes pixel;
        Rgba expected;
    };
    // 0xE0, 0x03 is 0x03E0: green 31, widened to 255, with bit 15 clear. The descriptor decides
    // whether that bit is alpha: 0x21 declares one alpha bit, giving 0, while 0x20 declares none
    // and gives 255.
    const Case cases[] = {
        {"32-bit with alpha bits", 32, 0x28, {10, 20, 30, 40}, {30, 20, 10, 40}},
        {"32-bit without alpha bits", 32, 0x20, {10, 20, 30, 40}, {30, 20, 10, 255}},
        {"15-bit", 15, 0x20, {0x1F, 0x00}, {0, 0, 255, 255}},
        {"16-bit with its attribute bit clear", 16, 0x21, {0xE0, 0x03}, {0, 255, 0, 0}},
        {"16-bit without alpha bits", 16, 0x20, {0x00, 0x7C}, {255, 0, 0, 255}},
    };
    for (const Case& c : cases)
    {
        // A second, opaque pixel keeps the picture from being all clear.
        Bytes b = TgaHeader(2, 2, 1, c.bits, c.descriptor);
        b.insert(b.end(), c.pixel.begin(), c.pixel.end());
        const Bytes opaque = c.bits == 32   ? Bytes{0, 0, 0, 255}
                             : c.bits == 24 ? Bytes{0, 0, 0}
                                            : Bytes{0, 0x80};
        b.insert(b.end(), opaque.begin(), opaque.end());
        SvxPicture p;
        ASSERT_EQ(TgaDecode(b, p), evxDecodeOK) << c.name;
        EXPECT_EQ(PixelAt(p, 0, 0), c.expected) << c.name;
    }
}

TEST(Tga, RunLengthPacketsCrossRows)
{
    // 3 x 2, type 10: a run of 4 red pixels, then 2 raw pixels.
    Bytes b = TgaHeader(10, 3, 2, 24, 0x20);
    // 0x83 is a run of 3 + 1 pixels: all of row 0 and the first of row 1. 0x01 brings two stored
    // pixels, green and blue.
    b.insert(b.end(), {0x83, 0, 0, 255, 0x01, 0, 255, 0, 255, 0, 0});
    SvxPicture p;
    ASSERT_EQ(TgaDecode(b, p), evxDecodeOK);
    EXPECT_EQ(PixelAt(p, 2, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(p, 0, 1), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(p, 1, 1), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(PixelAt(p, 2, 1), (Rgba{0, 0, 255, 255}));
    // A packet running past the picture's end is cut; one that the file cuts off fails.
    Bytes over = TgaHeader(10, 2, 1, 24, 0);
    // 0xFF is a run of 128 for a picture of 2 pixels. The 0x05 below promises six stored pixels,
    // but only one is there.
    over.insert(over.end(), {0xFF, 1, 2, 3});
    EXPECT_EQ(TgaDecode(over, p), evxDecodeOK);
    Bytes cut = TgaHeader(10, 3, 2, 24, 0x20);
    cut.insert(cut.end(), {0x05, 0, 0, 255});
    EXPECT_EQ(TgaDecode(cut, p), evxDecodeConversionFailed);
}

TEST(Tga, ColourMappedAndGreyPicturesAreIndexed)
{
    // A map of 3 entries starting at index 2.
    Bytes b = TgaHeader(1, 3, 1, 8, 0x20, 3, 24, 2);
    // The entries belong to indices 2, 3 and 4 and are stored blue first, so index 2 is red 100
    // and index 4 blue 100.
    b.insert(b.end(), {0, 0, 100, 0, 100, 0, 100, 0, 0});
    b.insert(b.end(), {2, 3, 4});
    SvxPicture p;
    ASSERT_EQ(TgaDecode(b, p), evxDecodeOK);
    ASSERT_EQ(p.eFormat, evxPixelIndexed8);
    EXPECT_EQ(PixelAt(p, 0, 0), (Rgba{100, 0, 0, 255}));
    EXPECT_EQ(PixelAt(p, 2, 0), (Rgba{0, 0, 100, 255}));

    // A map with alpha needs every pixel's alpha.
    Bytes alpha = TgaHeader(9, 2, 1, 8, 0x28, 2, 32);
    // Entry 0 has alpha 0 and entry 1 has 255. The packet 0x01 stores the indices 1 and 0, so the
    // second pixel comes out clear with its colour kept.
    alpha.insert(alpha.end(), {1, 2, 3, 0, 4, 5, 6, 255, 0x01, 1, 0});
    ASSERT_EQ(TgaDecode(alpha, p), evxDecodeOK);
    ASSERT_EQ(p.eFormat, evxPixelRGBA32);
    EXPECT_EQ(PixelAt(p, 1, 0), (Rgba{3, 2, 1, 0}));

    Bytes grey = TgaHeader(3, 2, 1, 8, 0x20);
    grey.insert(grey.end(), {0, 77});
    ASSERT_EQ(TgaDecode(grey, p), evxDecodeOK);
    ASSERT_EQ(p.eFormat, evxPixelIndexed8);
    EXPECT_TRUE(p.fGrey);
    EXPECT_EQ(PixelAt(p, 1, 0), (Rgba{77, 77, 77, 255}));
}

TEST(Tga, HeadersThatDoNotFitTogetherAreNotTargaFiles)
{
    struct Case
    {
        const char* name;
        Bytes header;
        EvxDecodeResult result;
    };
    Bytes mapType2 = TgaHeader(2, 1, 1, 24, 0);
    mapType2[1] = 2;
    // Targa files have no signature at their start, so header fields that contradict each other
    // are what marks a file as foreign. A consistent header with width 0, or without its pixels,
    // is a Targa file that fails.
    const std::vector<Case> cases = {
        {"short", Bytes(10, 0), evxDecodeInvalid},
        {"no image", TgaHeader(0, 1, 1, 24, 0), evxDecodeInvalid},
        {"unknown type", TgaHeader(4, 1, 1, 24, 0), evxDecodeInvalid},
        {"mapped without a map", TgaHeader(1, 1, 1, 8, 0), evxDecodeInvalid},
        {"true colour of 8 bits", TgaHeader(2, 1, 1, 8, 0), evxDecodeInvalid},
        {"grey of 24 bits", TgaHeader(3, 1, 1, 24, 0), evxDecodeInvalid},
        {"map type 2", mapType2, evxDecodeInvalid},
        {"no pixels", TgaHeader(2, 0, 1, 24, 0), evxDecodeConversionFailed},
        {"pixels cut", TgaHeader(2, 2, 2, 24, 0), evxDecodeConversionFailed},
    };
    for (const Case& c : cases)
    {
        SvxPicture p;
        EXPECT_EQ(TgaDecode(c.header, p), c.result) << c.name;
    }
}

} // namespace
} // namespace Quillomere::Test
