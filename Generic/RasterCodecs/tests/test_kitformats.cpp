// The decoders of JPEG, PNG and TIFF files over their libraries: which pictures become indexed or RGBA,
// palettes, grey levels, transparency and alpha, row order, and the three outcomes for foreign and damaged
// files (the libraries' own failures must come back as results, never end the process or print).
#include "RasterCodecs/rasterdecoders.h"
#include "RasterCodecs/tests/image_fixture.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <tiffio.h>

namespace Quillomere::Test
{
namespace
{

using Rgba = std::array<uint8_t, 4>;

// ---- JPEG -----------------------------------------------------------------------------------------------

// A JPEG of the samples (components 1 or 3, top row first).
Bytes EncodeJpeg(int w, int h, int components, const Bytes& samples, bool progressive = false,
                 int quality = 95)
{
    jpeg_compress_struct c;
    jpeg_error_mgr e;
    c.err = jpeg_std_error(&e);
    jpeg_create_compress(&c);
    unsigned char* pOut = nullptr;
    unsigned long cOut = 0;
    // Given a null pointer and size 0, libjpeg allocates the buffer itself and enlarges it as
    // needed. pOut and cOut are final only after jpeg_finish_compress, and the buffer is the
    // caller's to free.
    jpeg_mem_dest(&c, &pOut, &cOut);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults derive the file's colour space from in_color_space, so that is set first.
    // Quality and progression come afterwards because this call would reset them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop and selects the row. Rows
    // lie without padding: 32 RGB pixels take 96 bytes, so row 5 starts at byte 480.
    while (c.next_scanline < c.image_height)
    {
        JSAMPROW row =
            const_cast<JSAMPLE*>(samples.data()) + size_t(c.next_scanline) * size_t(w * components);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    Bytes out(pOut, pOut + cOut);
    jpeg_destroy_compress(&c);
    free(pOut);
    return out;
}

TEST(Jpeg, GreyPicturesAreIndexedOverAGreyRamp)
{
    Bytes samples(16 * 8);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = uint8_t(i * 2);
    SvxPicture p;
    ASSERT_EQ(JpegDecode(EncodeJpeg(16, 8, 1, samples), p), evxDecodeOK);
    EXPECT_EQ(p.eFormat, evxPixelIndexed8);
    EXPECT_TRUE(p.fGrey);
    EXPECT_EQ(p.cPalette, 256);
    EXPECT_EQ(p.palette[77], (SvxPaletteColor{77, 77, 77}));
    EXPECT_EQ(p.iTransparent, -1);
    // Within the loss of the coding, the top row is the file's first.
    EXPECT_NEAR(PixelAt(p, 3, 0)[0], 6, 4);
    // Sample 7 * 16 + 3 = 115 has the value 230, while the same column of the top row has 6, so
    // swapped rows would miss both.
    EXPECT_NEAR(PixelAt(p, 3, 7)[0], 230, 4);
}

TEST(Jpeg, ColourPicturesAreOpaqueRgbaInBothCodings)
{
    // Left half red, right half blue, 32 x 16.
    Bytes samples;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            samples.insert(samples.end(), x < 16 ? std::initializer_list<uint8_t>{250, 0, 0}
                                                 : std::initializer_list<uint8_t>{0, 0, 250});
    for (bool progressive : {false, true})
    {
        SvxPicture p;
        ASSERT_EQ(JpegDecode(EncodeJpeg(32, 16, 3, samples, progressive), p), evxDecodeOK) << progressive;
        ASSERT_EQ(p.eFormat, evxPixelRGBA32);
        // Columns 2 and 29 lie well away from the edge at column 16, where shared chroma samples
        // may blend red and blue.
        const Rgba left = PixelAt(p, 2, 5);
        const Rgba right = PixelAt(p, 29, 5);
        EXPECT_GT(left[0], 230);
        EXPECT_LT(left[2], 20);
        EXPECT_GT(right[2], 230);
        EXPECT_EQ(left[3], 255);
        EXPECT_EQ(p.iTransparent, -1);
    }
}

TEST(Jpeg, ForeignAndDamagedFiles)
{
    Bytes noise(64 * 64 * 3);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = uint8_t(i * 7919 % 251);
    const Bytes good = EncodeJpeg(64, 64, 3, noise);
    // Bytes 0 to 3, the start marker and the marker after it, stay as they are, so the file still
    // passes as a JPEG. The length of that first segment becomes 0xFFFF.
    Bytes badHeader = good;
    for (size_t i = 4; i < 40 && i < badHeader.size(); ++i)
        badHeader[i] = 0xFF;
    struct Case
    {
        const char* name;
        Bytes file;
        EvxDecodeResult result;
    };
    // evxDecodeInvalid is for data that does not start like the format, evxDecodeConversionFailed
    // for data that does but cannot be turned into a picture.
    const std::vector<Case> cases = {
        {"text", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'g'}, evxDecodeInvalid},
        {"a PNG", BuildPng(1, 1, 8, 0, {{0}}), evxDecodeInvalid},
        {"start marker only", Bytes{0xFF, 0xD8, 0xFF}, evxDecodeConversionFailed},
        {"damaged header", badHeader, evxDecodeConversionFailed},
        // Data that stops after the header still gives a picture (libjpeg fills the rest).
        {"cut in the data", Bytes(good.begin(), good.end() - 20), evxDecodeOK},
    };
    for (const Case& c : cases)
    {
        SvxPicture p;
        EXPECT_EQ(JpegDecode(c.file, p), c.result) << c.name;
    }
}

TEST(Jpeg, PicturesBeyondTheLimitsAreRefused)
{
    SvxDecodeLimits limits;
    limits.iMaxDimension = 8;
    SvxPicture p;
    // Only the width of 16 exceeds the limit of 8; the height of 4 fits. One dimension is enough
    // for the refusal.
    EXPECT_EQ(JpegDecode(EncodeJpeg(16, 4, 1, Bytes(64, 1)), p, limits), evxDecodeTooLarge);
    EXPECT_TRUE(p.pixels.empty());
}

// ---- PNG ------------------------------------------------------------------------------------------------

TEST(Png, PaletteTransparencyThatAnIndexedMapCanShowStaysIndexed)
{
    // Entry 1 is pure green and entry 2 pure blue, so the colour checks below hold for an indexed
    // and an RGBA result alike.
    const std::vector<Rgb> palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const std::vector<Bytes> rows = {{0, 1, 2}, {2, 1, 0}};
    struct Case
    {
        const char* name;
        Bytes trns;
        bool indexed;
        int transparent;
    };
    // iTransparent can name one fully clear entry. An alpha of 128 or a second clear entry does
    // not fit that, so the picture becomes RGBA and iTransparent stays -1.
    const Case cases[] = {
        {"no tRNS", {}, true, -1},
        {"one clear entry", {255, 0}, true, 1},
        {"short tRNS, the rest opaque", {0}, true, 0},
        {"partial alpha", {255, 128}, false, -1},
        {"two clear entries", {0, 0}, false, -1},
    };
    for (const Case& c : cases)
    {
        SvxPicture p;
        ASSERT_EQ(PngDecode(BuildPng(3, 2, 8, 3, rows, palette, c.trns), p), evxDecodeOK) << c.name;
        EXPECT_EQ(p.eFormat == evxPixelIndexed8, c.indexed) << c.name;
        EXPECT_EQ(p.iTransparent, c.transparent) << c.name;
        EXPECT_EQ(PixelAt(p, 1, 0)[1], 255) << c.name;
        EXPECT_EQ(PixelAt(p, 0, 1)[2], 255) << c.name;
        if (!c.indexed)
        {
            // Pixel (1, 0) uses entry 1, so its alpha is trns[1], 128 or 0. Both RGBA cases list
            // two values, which keeps the access in range.
            EXPECT_EQ(PixelAt(p, 1, 0)[3], c.trns[1]) << c.name;
        }
    }
}

TEST(Png, LowDepthPalettesAndGreyLevelsUnpack)
{
    SvxPicture p;
    // 2-bit palette: indices 3 2 1 0 in one byte.
    ASSERT_EQ(
        PngDecode(BuildPng(4, 1, 2, 3, {{0b11100100}}, {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 5, 6}}), p),
        evxDecodeOK);
    // The first pixel sits in the highest bits: 11 10 01 00 reads as 3 2 1 0, one byte for each
    // index afterwards.
    EXPECT_EQ(Bytes(p.pixels.begin(), p.pixels.end()), (Bytes{3, 2, 1, 0}));
    EXPECT_FALSE(p.fGrey);

    // 4-bit grey with a transparent level: indexed over the 256-level ramp, the level scaled alike.
    Bytes trns;
    // For a grey picture tRNS is one 16-bit big-endian level, whatever the depth. Four zero bytes
    // cut to two, with 5 in the second, make it {0, 5}.
    PutU32BE(trns, 0);
    trns.resize(2);
    trns[1] = 5;
    ASSERT_EQ(PngDecode(BuildPng(2, 1, 4, 0, {{0x5F}}, {}, trns), p), evxDecodeOK);
    ASSERT_EQ(p.eFormat, evxPixelIndexed8);
    EXPECT_TRUE(p.fGrey);
    // 0x5F holds the 4-bit levels 5 and 15. Times 17 they become 85 and 255, and the transparent
    // level 5 becomes 85 too; unscaled it would match no pixel here.
    EXPECT_EQ(Bytes(p.pixels.begin(), p.pixels.end()), (Bytes{85, 255}));
    EXPECT_EQ(p.iTransparent, 85);

    // 16-bit grey keeps the high precision's nearest 8-bit level.
    ASSERT_EQ(PngDecode(BuildPng(1, 1, 16, 0, {{0x80, 0x80}}), p), evxDecodeOK);
    EXPECT_EQ(p.pixels[0], 128);
}

TEST(Png, ColourAndAlphaBecomeRgba)
{
    struct Case
    {
        const char* name;
        int depth;
        int type;
        Bytes row;
        Bytes trns;
        Rgba expected;
    };
    Bytes rgbKey;
    for (uint32_t v : {10u, 20u, 30u})
    {
        rgbKey.push_back(0);
        rgbKey.push_back(uint8_t(v));
    }
    // The types are PNG's colour types: 2 RGB, 4 grey with alpha, 6 RGBA. A pixel equal to the key
    // keeps its colour and loses only its alpha. The 16-bit sample 1, 0 is 256, which must give 1;
    // dividing by 257 without rounding would give 0.
    const Case cases[] = {
        {"RGB", 8, 2, {10, 20, 30}, {}, {10, 20, 30, 255}},
        {"RGB with a transparent colour", 8, 2, {10, 20, 30}, rgbKey, {10, 20, 30, 0}},
        {"RGBA", 8, 6, {1, 2, 3, 4}, {}, {1, 2, 3, 4}},
        {"grey with alpha", 8, 4, {9, 99}, {}, {9, 9, 9, 99}},
        {"16-bit RGBA", 16, 6, {1, 0, 2, 0, 3, 0, 0xFF, 0xFF}, {}, {1, 2, 3, 255}},
    };
    for (const Case& c : cases)
    {
        SvxPicture p;
        ASSERT_EQ(PngDecode(BuildPng(1, 1, c.depth, c.type, {c.row}, {}, c.trns), p), evxDecodeOK) << c.name;
        ASSERT_EQ(p.eFormat, evxPixelRGBA32) << c.name;
        EXPECT_EQ(PixelAt(p, 0, 0), c.expected) << c.name;
    }
}

TEST(Png, ForeignAndDamagedFiles)
{
    const Bytes good = BuildPng(2, 2, 8, 2, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}});
    Bytes badCrc = good;
    // The signature takes 8 bytes, the chunk's length and type 4 each and its data 13, so the
    // checksum starts at byte 29.
    badCrc[29] ^= 0xFF; // inside the IHDR's CRC
    Bytes wide = BuildPng(20000, 1, 8, 0, {Bytes(20000, 0)});
    struct Case
    {
        const char* name;
        Bytes file;
        EvxDecodeResult result;
    };
    // The text is longer than the 8-byte signature, so its content and not its length rejects it.
    // The closing IEND chunk takes 12 bytes; cutting 20 also damages the chunk before it.
    const std::vector<Case> cases = {
        {"sound", good, evxDecodeOK},
        {"text", Bytes{'P', 'N', 'G', '?', 0, 0, 0, 0, 0}, evxDecodeInvalid},
        {"signature only", Bytes(good.begin(), good.begin() + 8), evxDecodeConversionFailed},
        {"cut in the data", Bytes(good.begin(), good.begin() + long(good.size()) - 20),
         evxDecodeConversionFailed},
        {"bad header checksum", badCrc, evxDecodeConversionFailed},
        {"wider than the limits", wide, evxDecodeTooLarge},
    };
    for (const Case& c : cases)
    {
        SvxPicture p;
        EXPECT_EQ(PngDecode(c.file, p), c.result) << c.name;
    }
}

// ---- TIFF -----------------------------------------------------------------------------------------------

struct TiffSpec
{
    // The defaults describe a 2 x 2 uncompressed RGB file in one strip, and a test sets only what
    // differs. data must hold h rows, each rounded up to whole bytes.
    uint32_t w = 2;
    uint32_t h = 2;
    uint16_t samples = 3;
    uint16_t bits = 8;
    uint16_t photometric = PHOTOMETRIC_RGB;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t extra = EXTRASAMPLE_UNSPECIFIED; // with samples 2 or 4, or with extraAlways
    bool extraAlways = false;
    bool tiled = false;
    std::vector<uint16_t> map; // palette: red, green and blue, each 1 << bits entries
    Bytes data;                // the rows as stored, packed
};

Bytes WriteTiff(const CvxTempFolder& folder, const TiffSpec& s)
{
    const std::string path = folder.File("picture.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (t == nullptr)
        return {};
    // The fields must be set before the first tile or row is written. SAMPLESPERPIXEL comes before
    // EXTRASAMPLES, which is checked against it, and BITSPERSAMPLE before COLORMAP, whose array
    // lengths libtiff takes from it.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.h);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.samples);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bits);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(t, TIFFTAG_COMPRESSION, s.compression);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ORIENTATION, s.orientation);
    if (s.samples == 2 || s.samples == 4 || s.extraAlways)
    {
        uint16_t kind = s.extra;
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &kind);
    }
    if (!s.map.empty())
    {
        // The three channels follow one another in the map: at 4 bits n is 16, so red starts at 0,
        // green at 16 and blue at 32.
        const size_t n = size_t(1) << s.bits;
        TIFFSetField(t, TIFFTAG_COLORMAP, s.map.data(), s.map.data() + n, s.map.data() + 2 * n);
    }
    const size_t rowBytes = (size_t(s.w) * s.samples * s.bits + 7) / 8;
    if (s.tiled)
    {
        TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
        // A single 16 x 16 tile holds the picture, so w and h must not exceed 16. The buffer and
        // its row stride count one byte per sample, so bits must be 8. Row 1 of an RGB picture
        // lands at byte 48, and what lies outside the picture stays 0.
        Bytes tile(16 * 16 * s.samples, 0);
        for (uint32_t y = 0; y < s.h; ++y)
            std::copy(s.data.begin() + long(y * rowBytes), s.data.begin() + long((y + 1) * rowBytes),
                      tile.begin() + long(y * 16 * s.samples));
        TIFFWriteTile(t, tile.data(), 0, 0, 0, 0);
    }
    else
    {
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, s.h);
        for (uint32_t y = 0; y < s.h; ++y)
            TIFFWriteScanline(t, const_cast<uint8_t*>(s.data.data()) + y * rowBytes, y, 0);
    }
    // Closing writes the directory; before that the file is not complete and cannot be read back.
    TIFFClose(t);
    const std::string file = ReadFile(path);
    return Bytes(file.begin(), file.end());
}

TEST(Tiff, PaletteAndGreyStripsAreIndexed)
{
    CvxTempFolder folder;
    TiffSpec palette;
    palette.samples = 1;
    palette.bits = 4;
    palette.photometric = PHOTOMETRIC_PALETTE;
    palette.map.assign(48, 0);
    palette.map[3] = 0xFFFF;       // red of entry 3
    palette.map[16 + 15] = 0x8080; // green of entry 15
    // Two pixels per byte, high nibble first: row 0 is 3 15 and row 1 is 15 3.
    palette.data = {0x3F, 0xF3};
    SvxPicture p;
    ASSERT_EQ(TiffDecode(WriteTiff(folder, palette), p), evxDecodeOK);
    ASSERT_EQ(p.eFormat, evxPixelIndexed8);
    EXPECT_EQ(PixelAt(p, 0, 0), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(PixelAt(p, 1, 0), (Rgba{0, 128, 0, 255}));
    EXPECT_EQ(PixelAt(p, 0, 1), (Rgba{0, 128, 0, 255}));

    TiffSpec white;
    white.samples = 1;
    white.bits = 1;
    white.photometric = PHOTOMETRIC_MINISWHITE;
    // From the highest bit on, 0x80 is 1 0 and 0x40 is 0 1. In this photometric 0 is white, so the
    // set bits are the black pixels.
    white.data = {0x80, 0x40};
    ASSERT_EQ(TiffDecode(WriteTiff(folder, white), p), evxDecodeOK);
    EXPECT_TRUE(p.fGrey);
    EXPECT_EQ(PixelAt(p, 0, 0), (Rgba{0, 0, 0, 255}));
    EXPECT_EQ(PixelAt(p, 1, 0), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelAt(p, 1, 1), (Rgba{0, 0, 0, 255}));
}

TEST(Tiff, ColourAndAlphaInEveryLayout)
{
    CvxTempFolder folder;
    struct Case
    {
        const char* name;
        TiffSpec spec;
        Rgba topLeft;
        Rgba bottomRight;
    };
    auto rgb = [](uint16_t compression, bool tiled, uint16_t orientation)
    {
        TiffSpec s;
        s.compression = compression;
        s.tiled = tiled;
        s.orientation = orientation;
        // The stored pixels start with 10, 40, 70 and 100. When the file is bottom-up, the third
        // comes out at the top left and the second at the bottom right.
        s.data = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
        return s;
    };
    TiffSpec rgba = rgb(COMPRESSION_NONE, false, ORIENTATION_TOPLEFT);
    rgba.samples = 4;
    rgba.extra = EXTRASAMPLE_UNASSALPHA;
    rgba.data = {10, 20, 30, 40, 1, 2, 3, 4, 5, 6, 7, 8, 100, 110, 120, 130};
    TiffSpec premultiplied = rgba;
    premultiplied.extra = EXTRASAMPLE_ASSOCALPHA;
    // Colours are divided by alpha and rounded: with alpha 100, 50 * 255 / 100 = 127.5 gives 128,
    // 25 gives 64 and 10 gives 26. Alpha 255 changes nothing.
    premultiplied.data = {10, 20, 30, 255, 0, 0, 0, 0, 0, 0, 0, 0, 50, 25, 10, 100};
    TiffSpec greyAlpha;
    greyAlpha.samples = 2;
    greyAlpha.photometric = PHOTOMETRIC_MINISBLACK;
    greyAlpha.extra = EXTRASAMPLE_UNASSALPHA;
    greyAlpha.data = {7, 255, 0, 0, 0, 0, 9, 33};
    // An extra sample declared where a pixel has no room for it is no alpha.
    TiffSpec noRoom = rgb(COMPRESSION_NONE, false, ORIENTATION_TOPLEFT);
    noRoom.extra = EXTRASAMPLE_UNASSALPHA;
    noRoom.extraAlways = true;
    const std::vector<Case> cases = {
        {"RGB", rgb(COMPRESSION_NONE, false, ORIENTATION_TOPLEFT), {10, 20, 30, 255}, {100, 110, 120, 255}},
        {"RGB declaring an extra sample", noRoom, {10, 20, 30, 255}, {100, 110, 120, 255}},
        {"RGB, LZW",
         rgb(COMPRESSION_LZW, false, ORIENTATION_TOPLEFT),
         {10, 20, 30, 255},
         {100, 110, 120, 255}},
        {"RGB, PackBits",
         rgb(COMPRESSION_PACKBITS, false, ORIENTATION_TOPLEFT),
         {10, 20, 30, 255},
         {100, 110, 120, 255}},
        {"RGB, tiled",
         rgb(COMPRESSION_NONE, true, ORIENTATION_TOPLEFT),
         {10, 20, 30, 255},
         {100, 110, 120, 255}},
        {"RGB, bottom-up",
         rgb(COMPRESSION_NONE, false, ORIENTATION_BOTLEFT),
         {70, 80, 90, 255},
         {40, 50, 60, 255}},
        {"RGBA, alpha as stored", rgba, {10, 20, 30, 40}, {100, 110, 120, 130}},
        {"premultiplied RGBA", premultiplied, {10, 20, 30, 255}, {128, 64, 26, 100}},
        {"grey with alpha", greyAlpha, {7, 7, 7, 255}, {9, 9, 9, 33}},
    };
    for (const Case& c : cases)
    {
        SvxPicture p;
        ASSERT_EQ(TiffDecode(WriteTiff(folder, c.spec), p), evxDecodeOK) << c.name;
        ASSERT_EQ(p.eFormat, evxPixelRGBA32) << c.name;
        EXPECT_EQ(PixelAt(p, 0, 0), c.topLeft) << c.name;
        EXPECT_EQ(PixelAt(p, 1, 1), c.bottomRight) << c.name;
    }
}

TEST(Tiff, ForeignAndDamagedFiles)
{
    CvxTempFolder folder;
    TiffSpec s;
    s.data = Bytes(12, 1);
    const Bytes good = WriteTiff(folder, s);
    Bytes badOffset = good;
    // Bytes 4 to 7 hold the first directory's offset. In little-endian order the two changed bytes
    // make it at least 65520, far past this small file.
    badOffset[4] = 0xF0; // the first directory beyond the file
    badOffset[5] = 0xFF;
    struct Case
    {
        const char* name;
        Bytes file;
        EvxDecodeResult result;
    };
    // The text has the byte-order mark II but not the number 42 that follows it in a TIFF. The
    // bare 8-byte header is a TIFF, yet the directory it points to is gone.
    const std::vector<Case> cases = {
        {"sound", good, evxDecodeOK},
        {"text", Bytes{'I', 'I', '?', 0, 0, 0, 0, 0}, evxDecodeInvalid},
        {"header only", Bytes(good.begin(), good.begin() + 8), evxDecodeConversionFailed},
        {"directory beyond the file", badOffset, evxDecodeConversionFailed},
    };
    for (const Case& c : cases)
    {
        SvxPicture p;
        EXPECT_EQ(TiffDecode(c.file, p), c.result) << c.name;
    }
}

} // namespace
} // namespace Quillomere::Test
