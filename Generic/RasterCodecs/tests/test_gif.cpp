// The GIF decoder: file structure and its failures, colour tables and transparency, row order and
// interlacing, image placement, and LZW streams both sound and damaged.
#include "RasterCodecs/gifdecode.h"
#include "RasterCodecs/tests/image_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace Quillomere::Test
{
namespace
{

std::vector<Rgb> Ramp(int n)
{
    std::vector<Rgb> table;
    for (int i = 0; i < n; ++i)
        table.push_back({uint8_t(i * 3), uint8_t(i * 5), uint8_t(i * 7)});
    return table;
}

GifFile OneImage(int w, int h, Bytes pixels, bool interlaced = false)
{
    GifFile f;
    f.screenWidth = w;
    f.screenHeight = h;
    f.globalTable = Ramp(256);
    GifImage image;
    image.width = w;
    image.height = h;
    image.interlaced = interlaced;
    image.pixels = std::move(pixels);
    f.images.push_back(image);
    return f;
}

// Row y from the top of a decoded result.
Bytes TopRow(const SvxGifResult& r, int y)
{
    const size_t at = size_t(r.iHeight - 1 - y) * size_t(r.iWidth);
    return Bytes(r.pixels.begin() + long(at), r.pixels.begin() + long(at) + r.iWidth);
}

Bytes Sequence(size_t n, int modulo)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i % size_t(modulo));
    return b;
}

TEST(GifStructure, HeaderFailuresAreRecordedAndFail)
{
    const Bytes good = BuildGif(OneImage(2, 2, {0, 1, 2, 3}));
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* failure;
    };
    Bytes gif88 = good;
    std::memcpy(gif88.data() + 3, "88a", 3);
    Bytes notGif = good;
    notGif[2] = 'X';
    const std::vector<Case> cases = {
        {"five bytes", Bytes(good.begin(), good.begin() + 5), kGifCantRead},
        {"GIF88a", gif88, kGifBadVersion},
        {"not GIF", notGif, kGifNotGif},
        {"screen descriptor cut", Bytes(good.begin(), good.begin() + 10), kGifCantRead},
        {"global table cut", Bytes(good.begin(), good.begin() + 13 + 100), kGifCantReadPalette},
    };
    for (const Case& c : cases)
    {
        SvxGifResult r;
        EXPECT_EQ(GifDecodeBytes(c.bytes, r), -1) << c.name;
        EXPECT_STREQ(r.pszLastFailure, c.failure) << c.name;
    }
}

TEST(GifStructure, AMissingFileCannotBeOpened)
{
    SvxGifResult r;
    EXPECT_EQ(GifDecode("/nonexistent/picture.gif", r), -1);
    EXPECT_STREQ(r.pszLastFailure, kGifCantOpen);
}

TEST(GifStructure, AFileWithoutImagesFailsWithoutAText)
{
    GifFile f = OneImage(2, 2, {});
    f.images.clear();
    SvxGifResult r;
    EXPECT_EQ(GifDecodeBytes(BuildGif(f), r), -1);
    EXPECT_EQ(r.pszLastFailure, nullptr);
}

TEST(GifStructure, AnExtensionCutOffEndsTheDecodeAfterTheGoodImage)
{
    Bytes bytes = BuildGif(OneImage(2, 1, {1, 2}));
    bytes.pop_back(); // the trailer
    // A comment extension whose sub-block promises more than the file holds.
    bytes.insert(bytes.end(), {'!', 0xFE, 200, 'a', 'b'});
    SvxGifResult r;
    ASSERT_EQ(GifDecodeBytes(bytes, r), 0);
    EXPECT_EQ(TopRow(r, 0), (Bytes{1, 2}));

    // Cut inside the label itself: the loop ends with the recorded failure, the image stays.
    Bytes label = BuildGif(OneImage(2, 1, {1, 2}));
    label.back() = '!';
    ASSERT_EQ(GifDecodeBytes(label, r), 0);
    EXPECT_STREQ(r.pszLastFailure, kGifBadExtension);
}

TEST(GifStructure, ScreenFieldsAndUnknownBytesBetweenBlocks)
{
    GifFile f = OneImage(3, 2, {0, 1, 2, 3, 4, 5});
    f.background = 9;
    Bytes bytes = BuildGif(f);
    // Stray bytes before the image descriptor are skipped.
    const size_t at = 13 + 3 * 256;
    bytes.insert(bytes.begin() + long(at), {0x00, 0x42});
    SvxGifResult r;
    ASSERT_EQ(GifDecodeBytes(bytes, r), 0);
    EXPECT_EQ(r.iWidth, 3);
    EXPECT_EQ(r.iHeight, 2);
    EXPECT_EQ(r.iBackground, 9);
    EXPECT_EQ(r.iColourResolution, 8);
    EXPECT_EQ(r.cTableSize, 256);
}

TEST(GifPixels, RowsComeBottomFirstAndAreNotSheared)
{
    struct Case
    {
        int w;
        int h;
    };
    for (const Case c : {Case{4, 2}, Case{5, 3}, Case{1, 7}, Case{7, 1}, Case{13, 11}})
    {
        const Bytes pixels = Sequence(size_t(c.w * c.h), 251);
        SvxGifResult r;
        ASSERT_EQ(GifDecodeBytes(BuildGif(OneImage(c.w, c.h, pixels)), r), 0);
        ASSERT_EQ(r.pixels.size(), pixels.size());
        for (int y = 0; y < c.h; ++y)
            EXPECT_EQ(TopRow(r, y), Bytes(pixels.begin() + y * c.w, pixels.begin() + (y + 1) * c.w))
                << c.w << "x" << c.h << " row " << y;
        // The array's first row is the picture's bottom row.
        EXPECT_EQ(r.pixels[0], pixels[size_t((c.h - 1) * c.w)]);
    }
}

TEST(GifPixels, InterlacedRowsLandInPictureOrder)
{
    // Height 3: the passes give rows 0, 2 and 1 (the second pass has no rows).
    for (int h : {1, 2, 3, 4, 5, 8, 9, 17})
    {
        const Bytes pixels = Sequence(size_t(3 * h), 97);
        SvxGifResult r;
        ASSERT_EQ(GifDecodeBytes(BuildGif(OneImage(3, h, pixels, true)), r), 0) << h;
        for (int y = 0; y < h; ++y)
            EXPECT_EQ(TopRow(r, y), Bytes(pixels.begin() + 3 * y, pixels.begin() + 3 * (y + 1)))
                << h << " " << y;
    }
    // The order itself, for height 3: the file's rows are picture rows 0, 2, 1.
    GifImage three;
    three.width = 1;
    three.height = 3;
    three.interlaced = true;
    three.pixels = {10, 11, 12};
    EXPECT_EQ(InFileOrder(three), (Bytes{10, 12, 11}));
}

TEST(GifColours, TheTableKeepsItsChannelsAndTheGreyFlagFollowsIt)
{
    GifFile f = OneImage(2, 1, {0, 1});
    f.globalTable = {{255, 0, 0}, {0, 255, 0}};
    SvxGifResult r;
    ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
    EXPECT_EQ(r.abRed[0], 255);
    EXPECT_EQ(r.abGreen[0], 0);
    EXPECT_EQ(r.abGreen[1], 255);
    EXPECT_EQ(r.abBlue[1], 0);
    EXPECT_EQ(r.cTableSize, 2);
    EXPECT_EQ(r.iGreyFlag, 2);

    f.globalTable = {{7, 7, 7}, {200, 200, 200}};
    ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
    EXPECT_EQ(r.iGreyFlag, 1);

    f.globalTable.clear();
    ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
    EXPECT_EQ(r.iGreyFlag, 0);
}

TEST(GifColours, TransparencyComesFromTheLastGraphicControlExtension)
{
    GifFile f = OneImage(2, 1, {7, 1});
    f.images[0].gce = true;
    f.images[0].transparent = 7;
    SvxGifResult r;
    ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
    EXPECT_EQ(r.iTransparent, 7);

    f.images[0].transparent = -1; // an extension without the flag
    ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
    EXPECT_EQ(r.iTransparent, -1);

    f.images[0].gce = false;
    ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
    EXPECT_EQ(r.iTransparent, -1);
}

TEST(GifColours, AnImageWithALocalTableIsShownWithIt)
{
    GifFile f = OneImage(2, 1, {0, 1});
    f.globalTable = {{1, 1, 1}, {2, 2, 2}};
    f.images[0].localTable = {{9, 0, 0}, {0, 9, 0}, {0, 0, 9}, {9, 9, 9}};
    SvxGifResult r;
    ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
    EXPECT_EQ(r.cTableSize, 4);
    EXPECT_EQ(r.abRed[0], 9);
    EXPECT_EQ(r.abGreen[1], 9);
    EXPECT_EQ(r.iGreyFlag, 2);
    // Without any table at all the picture still decodes.
    f.globalTable.clear();
    f.images[0].localTable.clear();
    ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
    EXPECT_EQ(TopRow(r, 0), (Bytes{0, 1}));
}

TEST(GifPlacement, ImagesSitAtTheirPlaceOnTheScreenAndLaterOnesCoverEarlierOnes)
{
    GifFile f;
    f.screenWidth = 4;
    f.screenHeight = 3;
    f.globalTable = Ramp(16);
    GifImage full;
    full.width = 4;
    full.height = 3;
    full.pixels = Bytes(12, 1);
    GifImage patch;
    patch.left = 1;
    patch.top = 1;
    patch.width = 2;
    patch.height = 2;
    patch.pixels = {5, 6, 7, 8};
    // A patch running past the screen's right and bottom edges is cut there.
    GifImage corner;
    corner.left = 3;
    corner.top = 2;
    corner.width = 3;
    corner.height = 2;
    corner.pixels = {9, 9, 9, 9, 9, 9};
    f.images = {full, patch, corner};
    SvxGifResult r;
    ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
    EXPECT_EQ(TopRow(r, 0), (Bytes{1, 1, 1, 1}));
    EXPECT_EQ(TopRow(r, 1), (Bytes{1, 5, 6, 1}));
    EXPECT_EQ(TopRow(r, 2), (Bytes{1, 7, 8, 9}));
}

TEST(GifPlacement, AnEmptyScreenTakesTheFirstImagesExtent)
{
    GifFile f = OneImage(3, 2, {1, 2, 3, 4, 5, 6});
    f.screenWidth = 0;
    f.screenHeight = 0;
    SvxGifResult r;
    ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
    EXPECT_EQ(r.iWidth, 3);
    EXPECT_EQ(r.iHeight, 2);
    EXPECT_EQ(TopRow(r, 1), (Bytes{4, 5, 6}));
}

TEST(GifPlacement, AScreenBeyondTheLimitsIsRefusedBeforeAllocation)
{
    GifFile f = OneImage(2, 1, {1, 2});
    f.screenWidth = 60000;
    f.screenHeight = 60000;
    SvxGifResult r;
    EXPECT_EQ(GifDecodeBytes(BuildGif(f), r), -1);
    EXPECT_TRUE(r.fTooLarge);
    EXPECT_TRUE(r.pixels.empty());

    SvxDecodeLimits small;
    small.cMaxPixels = 5;
    EXPECT_EQ(GifDecodeBytes(BuildGif(OneImage(3, 2, Bytes(6, 0))), r, small), -1);
    EXPECT_TRUE(r.fTooLarge);
}

TEST(GifLzw, RandomPicturesSurviveTheRoundTrip)
{
    std::mt19937 random(1234);
    struct Case
    {
        int w;
        int h;
        int colours;
        bool interlaced;
        bool clearWhenFull;
    };
    // Wide pictures of many colours fill the table (to 12-bit codes) several times over; the fourth runs on
    // a full table without clearing it.
    const Case cases[] = {{17, 9, 2, false, true},      {64, 64, 4, true, true},
                          {300, 200, 256, false, true}, {300, 200, 256, false, false},
                          {255, 3, 16, true, true},     {1, 1, 2, false, true}};
    for (const Case& c : cases)
    {
        Bytes pixels(size_t(c.w * c.h));
        for (uint8_t& v : pixels)
            v = uint8_t(random() % uint32_t(c.colours));
        GifFile f = OneImage(c.w, c.h, pixels, c.interlaced);
        const int minCode = std::max(2, TableBits(size_t(c.colours)));
        f.images[0].minCodeSize = minCode;
        f.images[0].rawCodes = LzwCodes(InFileOrder(f.images[0]), minCode, c.clearWhenFull);
        SvxGifResult r;
        ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0) << c.w << "x" << c.h;
        for (int y = 0; y < c.h; ++y)
            ASSERT_EQ(TopRow(r, y), Bytes(pixels.begin() + y * c.w, pixels.begin() + (y + 1) * c.w))
                << c.w << "x" << c.h << " row " << y;
    }
}

TEST(GifLzw, HandMadeStreams)
{
    // Minimum code size 2: clear 4, end 5, first free code 6, codes 3 bits wide.
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> codes;
        int result;
        Bytes row; // the picture's top row (width 6)
    };
    const std::vector<Case> cases = {
        // The code that is about to be defined (6): the previous string and its own first character.
        {"self-defining code", {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, 0, {1, 1, 1, 0, 0, 0}},
        // Clear codes in a row, and a clear in the middle resetting the table.
        {"repeated clears", {{4, 3}, {4, 3}, {2, 3}, {4, 3}, {3, 3}, {5, 3}}, 0, {2, 3, 0, 0, 0, 0}},
        // No clear code at the start is allowed.
        {"no leading clear", {{1, 3}, {2, 3}, {5, 3}}, 0, {1, 2, 0, 0, 0, 0}},
        // Data that ends without an end code: what was decoded stays, the rest is 0.
        {"no end code", {{4, 3}, {3, 3}, {3, 3}}, 0, {3, 3, 0, 0, 0, 0}},
        // A code above the next free one is corrupt.
        {"code above the next free one", {{4, 3}, {1, 3}, {7, 3}, {5, 3}}, -1, {1, 0, 0, 0, 0, 0}},
        // The first code after a clear must be a character.
        {"string code after a clear", {{4, 3}, {6, 3}, {5, 3}}, -1, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        GifFile f = OneImage(6, 1, {});
        f.images[0].minCodeSize = 2;
        f.images[0].rawCodes = c.codes;
        SvxGifResult r;
        EXPECT_EQ(GifDecodeBytes(BuildGif(f), r), c.result) << c.name;
        if (c.result == -1)
        {
            EXPECT_STREQ(r.pszLastFailure, kGifCantDecodeImage) << c.name;
        }
        ASSERT_EQ(r.pixels.size(), 6u) << c.name;
        EXPECT_EQ(TopRow(r, 0), c.row) << c.name;
    }
}

TEST(GifLzw, CodeSizesNoStreamCanHaveFailTheImage)
{
    const size_t iCodeSize = 13 + 3 * 256 + 10;
    for (int size : {0, 12, 200})
    {
        GifFile f = OneImage(2, 1, {});
        f.images[0].minCodeSize = 2;
        f.images[0].rawCodes = {{0, 8}};
        Bytes bytes = BuildGif(f);
        bytes[iCodeSize] = uint8_t(size);
        SvxGifResult r;
        EXPECT_EQ(GifDecodeBytes(bytes, r), -1) << size;
        EXPECT_STREQ(r.pszLastFailure, kGifCantDecodeImage) << size;
    }
    // A file that ends right after the image descriptor has no code size.
    Bytes bytes = BuildGif(OneImage(2, 1, {1, 1}));
    bytes.resize(iCodeSize);
    SvxGifResult r;
    EXPECT_EQ(GifDecodeBytes(bytes, r), -1);
    EXPECT_STREQ(r.pszLastFailure, kGifCantReadImage);
}

TEST(GifLzw, ACorruptImageAfterAGoodOneDecidesTheResult)
{
    GifFile f = OneImage(2, 1, {1, 2});
    GifImage bad = f.images[0];
    bad.minCodeSize = 2;
    bad.rawCodes = {{4, 3}, {1, 3}, {7, 3}};
    f.images.push_back(bad);
    SvxGifResult r;
    EXPECT_EQ(GifDecodeBytes(BuildGif(f), r), -1);
    // And a good one after a corrupt one.
    std::swap(f.images[0], f.images[1]);
    EXPECT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
}

TEST(GifLzw, DataEndingInsideASubBlockKeepsWhatArrived)
{
    const Bytes pixels = Sequence(40, 4);
    Bytes bytes = BuildGif(OneImage(8, 5, pixels));
    bytes.resize(bytes.size() - 6); // into the LZW data
    SvxGifResult r;
    ASSERT_EQ(GifDecodeBytes(bytes, r), 0);
    EXPECT_EQ(TopRow(r, 0), Bytes(pixels.begin(), pixels.begin() + 8));
}

TEST(GifPicture, TheIndexedPictureTakesTableGreyAndTransparency)
{
    GifFile f = OneImage(2, 2, {0, 1, 2, 3});
    f.globalTable = {{5, 5, 5}, {6, 6, 6}, {7, 7, 7}, {8, 8, 8}};
    f.images[0].gce = true;
    f.images[0].transparent = 2;
    SvxGifResult r;
    ASSERT_EQ(GifDecodeBytes(BuildGif(f), r), 0);
    SvxPicture p;
    ASSERT_TRUE(GifToPicture(r, p));
    EXPECT_EQ(p.eFormat, evxPixelIndexed8);
    EXPECT_EQ(p.cPalette, 256);
    EXPECT_TRUE(p.fGrey);
    EXPECT_EQ(p.iTransparent, 2);
    EXPECT_EQ(p.palette[3], (SvxPaletteColor{8, 8, 8}));
    EXPECT_EQ(p.palette[4], (SvxPaletteColor{0, 0, 0}));
    EXPECT_EQ(PixelAt(p, 0, 1)[0], 7);
}

} // namespace
} // namespace Quillomere::Test
