// The bar's bitmap reader: which bitmaps it reads (1- and 8-bit bottom-up bitmaps with the 40-byte header
// and a full colour table, as resources and as files) and the clear refusal of everything else; and the
// writer's bitmaps read back pixel for pixel.
#include "Wayfinder/tests/nav_fixture.h"

#include <gtest/gtest.h>

namespace Quillomere
{
namespace
{

using Bytes = std::vector<uint8_t>;

// Writes the low byte first, as bitmap headers store numbers: 4097 becomes 01 10 00 00. The four
// bytes from i on must already exist, for nothing is appended.
void PutU32(Bytes& ab, size_t i, uint32_t u)
{
    for (size_t k = 0; k < 4; ++k)
        ab[i + k] = uint8_t(u >> (8 * k));
}

void PutU16(Bytes& ab, size_t i, uint16_t w)
{
    // The cast keeps the low byte only; the high one follows it.
    ab[i] = uint8_t(w);
    ab[i + 1] = uint8_t(w >> 8);
}

// A 5 x 3 picture whose pixel (x, y) from the top has index x + 10 y (8-bit) or is set on the diagonal
// (1-bit).
SvxNavBitmapPixels Picture(int32_t iBitCount)
{
    // A width of 5 fills no whole number of 4-byte units at either depth, so rows carry padding
    // that a reader must skip. The rows also differ from one another, so a picture read upside
    // down is noticed.
    SvxNavBitmapPixels pixels;
    pixels.iWidth = 5;
    pixels.iHeight = 3;
    pixels.iBitCount = iBitCount;
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 5; ++x)
            pixels.abIndices.push_back(iBitCount == 8 ? uint8_t(x + 10 * y) : uint8_t(x == y));
    // Two or 256 entries, a full table for the depth. The three channels of entry 1 are 1, 254 and
    // 0, so swapped channels show.
    for (int32_t i = 0; i < (1 << iBitCount); ++i)
        pixels.aColours.push_back({uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0});
    return pixels;
}

// For checks that need only the reason; the view is dropped.
EvxNavBitmapError ReadResource(const Bytes& ab)
{
    SvxDibView dib;
    return ReadNavBitmapResource(ab, dib);
}

TEST(NavBitmapFile, ReadsWhatItWroteAsResourceAndAsFile)
{
    for (int32_t iBitCount : {1, 8})
    {
        const SvxNavBitmapPixels pixels = Picture(iBitCount);
        // The bytes are kept in named vectors for as long as the views are in use, since a view
        // need not copy them.
        const Bytes abResource = WriteNavBitmapResource(pixels), abFile = WriteNavBitmapFile(pixels);
        SvxDibView fromResource, fromFile;
        ASSERT_EQ(ReadNavBitmapResource(abResource, fromResource), EvxNavBitmapError::None);
        ASSERT_EQ(ReadNavBitmapFile(abFile, fromFile), EvxNavBitmapError::None);
        for (const SvxDibView* pDib : {&fromResource, &fromFile})
        {
            EXPECT_EQ(pDib->iWidth, 5);
            EXPECT_EQ(pDib->iHeight, 3);
            EXPECT_EQ(pDib->iBitCount, iBitCount);
            EXPECT_EQ(pDib->cColours, 1 << iBitCount);
            // Rows are rounded up to 32 bits. At 1 bit, (5 + 31) / 32 = 1 unit or 4 bytes; at 8
            // bits, (40 + 31) / 32 = 2 units or 8 bytes.
            EXPECT_EQ(pDib->cbStride, 4u * ((5u * uint32_t(iBitCount) + 31) / 32));
            // IndexAt counts y from the top although the rows are stored from the bottom, so it
            // must match the order in which Picture filled the indices.
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < 5; ++x)
                    EXPECT_EQ(pDib->IndexAt(x, y), pixels.abIndices[size_t(y * 5 + x)])
                        << iBitCount << " " << x;
            EXPECT_EQ(pDib->ColourAt(1), pixels.aColours[1]);
        }
    }
}

// A change to a valid bitmap and the reason the reader then gives.
struct SvxChange
{
    const char* pszWhat;
    // Edits a private copy of the valid bytes in place and may also shorten them.
    std::function<void(Bytes&)> change;
    EvxNavBitmapError eError;
};

using PfnRead = EvxNavBitmapError (*)(std::span<const uint8_t>, SvxDibView&) noexcept;

// Each change of the valid bitmap is refused for its reason, and leaves the view empty.
void ExpectRefused(const Bytes& abValid, PfnRead pfnRead, std::span<const SvxChange> aChanges)
{
    for (const SvxChange& c : aChanges)
    {
        // A fresh copy for each case keeps the changes from adding up, so each reason belongs to
        // one change.
        Bytes ab = abValid;
        c.change(ab);
        SvxDibView dib;
        EXPECT_EQ(pfnRead(ab, dib), c.eError) << c.pszWhat;
        EXPECT_FALSE(dib.IsValid()) << c.pszWhat;
    }
}

// Each case changes a valid 8-bit resource (40-byte header, 256 colours, 3 rows of 8 bytes).
TEST(NavBitmapFile, RefusesEveryOtherBitmapWithItsReason)
{
    // The offsets are those of the 40-byte header: width at 4, height at 8, planes at 12, bit
    // count at 14, compression at 16, colours used at 32. The reasons also fix an order of checks:
    // a height of 4097 must be refused as oversized although its rows would also run past the end.
    // A negative height counts as top-down, a negative width as a zero side. The last case
    // declares 4 rows of 8 bytes where only 24 bytes follow the table.
    const SvxChange cases[] = {
        {"nothing", [](Bytes& ab) { ab.clear(); }, EvxNavBitmapError::Truncated},
        {"a cut header", [](Bytes& ab) { ab.resize(30); }, EvxNavBitmapError::Truncated},
        {"a 12-byte header", [](Bytes& ab) { PutU32(ab, 0, 12); }, EvxNavBitmapError::HeaderSize},
        {"a 108-byte header", [](Bytes& ab) { PutU32(ab, 0, 108); }, EvxNavBitmapError::HeaderSize},
        {"a 124-byte header", [](Bytes& ab) { PutU32(ab, 0, 124); }, EvxNavBitmapError::HeaderSize},
        {"two planes", [](Bytes& ab) { PutU16(ab, 12, 2); }, EvxNavBitmapError::Planes},
        {"4 bits", [](Bytes& ab) { PutU16(ab, 14, 4); }, EvxNavBitmapError::BitCount},
        {"16 bits", [](Bytes& ab) { PutU16(ab, 14, 16); }, EvxNavBitmapError::BitCount},
        {"24 bits", [](Bytes& ab) { PutU16(ab, 14, 24); }, EvxNavBitmapError::BitCount},
        {"32 bits", [](Bytes& ab) { PutU16(ab, 14, 32); }, EvxNavBitmapError::BitCount},
        {"RLE8", [](Bytes& ab) { PutU32(ab, 16, 1); }, EvxNavBitmapError::Compressed},
        {"RLE4", [](Bytes& ab) { PutU32(ab, 16, 2); }, EvxNavBitmapError::Compressed},
        {"bit fields", [](Bytes& ab) { PutU32(ab, 16, 3); }, EvxNavBitmapError::Compressed},
        {"a negative height", [](Bytes& ab) { PutU32(ab, 8, uint32_t(-3)); }, EvxNavBitmapError::TopDown},
        {"zero width", [](Bytes& ab) { PutU32(ab, 4, 0); }, EvxNavBitmapError::ZeroSide},
        {"zero height", [](Bytes& ab) { PutU32(ab, 8, 0); }, EvxNavBitmapError::ZeroSide},
        {"a negative width", [](Bytes& ab) { PutU32(ab, 4, uint32_t(-5)); }, EvxNavBitmapError::ZeroSide},
        {"4097 wide", [](Bytes& ab) { PutU32(ab, 4, 4097); }, EvxNavBitmapError::OversizedSide},
        {"4097 high", [](Bytes& ab) { PutU32(ab, 8, 4097); }, EvxNavBitmapError::OversizedSide},
        {"2 billion wide", [](Bytes& ab) { PutU32(ab, 4, 0x7FFFFFFF); }, EvxNavBitmapError::OversizedSide},
        {"16 colours used", [](Bytes& ab) { PutU32(ab, 32, 16); }, EvxNavBitmapError::ColourTable},
        {"257 colours used", [](Bytes& ab) { PutU32(ab, 32, 257); }, EvxNavBitmapError::ColourTable},
        {"a cut colour table", [](Bytes& ab) { ab.resize(40 + 4 * 100); }, EvxNavBitmapError::ColourTable},
        {"a row short", [](Bytes& ab) { ab.resize(ab.size() - 8); }, EvxNavBitmapError::RowsPastEnd},
        {"a byte short", [](Bytes& ab) { ab.pop_back(); }, EvxNavBitmapError::RowsPastEnd},
        {"rows of a taller bitmap", [](Bytes& ab) { PutU32(ab, 8, 4); }, EvxNavBitmapError::RowsPastEnd},
    };
    const Bytes abValid = WriteNavBitmapResource(Picture(8));
    // The unchanged bitmap must be read first; otherwise a refusal below could have a cause other
    // than its change.
    ASSERT_EQ(ReadResource(abValid), EvxNavBitmapError::None);
    ExpectRefused(abValid, &ReadNavBitmapResource, cases);
    // The file form refuses the same bitmaps for the same reasons (after its own file header).
    std::vector<SvxChange> fileCases;
    // The two truncated cases are left out; a cut file header has its own case in the next test.
    // Capturing c by reference is sound because it refers to an element of cases, which outlives
    // fileCases.
    for (const SvxChange& c : cases)
        if (c.eError != EvxNavBitmapError::Truncated)
            fileCases.push_back({c.pszWhat,
                                 [&c](Bytes& ab)
                                 {
                                     // The change uses resource offsets, so it is applied to the
                                     // bytes behind the 14-byte file header, which are then put
                                     // back. The file header keeps its old values. With the cut
                                     // colour table, 14 + 440 = 454 bytes remain and the pixel
                                     // offset lies past the end, yet the reason must still be the
                                     // colour table.
                                     Bytes abResource(ab.begin() + 14, ab.end());
                                     c.change(abResource);
                                     ab.resize(14);
                                     ab.insert(ab.end(), abResource.begin(), abResource.end());
                                 },
                                 c.eError});
    ExpectRefused(WriteNavBitmapFile(Picture(8)), &ReadNavBitmapFile, fileCases);
}

TEST(NavBitmapFile, AFileNeedsItsSignatureAndAPixelOffsetPastItsHeaders)
{
    // The 1-bit file has 14 + 40 + 8 = 62 bytes before its pixels and 3 rows of 4 bytes, 74 in
    // all. Offset 58 falls inside the colour table and 75 past the end. Offset 70 is a possible
    // place for pixels but leaves 4 of the 12 bytes needed, so the rows are blamed and not the
    // offset.
    const SvxChange cases[] = {
        {"no file header", [](Bytes& ab) { ab.resize(10); }, EvxNavBitmapError::Truncated},
        {"another signature", [](Bytes& ab) { ab[1] = 'A'; }, EvxNavBitmapError::NotBitmapFile},
        {"pixels inside the colour table", [](Bytes& ab) { PutU32(ab, 10, 14 + 40 + 4); },
         EvxNavBitmapError::PixelOffset},
        {"pixels past the end", [](Bytes& ab) { PutU32(ab, 10, uint32_t(ab.size() + 1)); },
         EvxNavBitmapError::PixelOffset},
        {"pixels too near the end", [](Bytes& ab) { PutU32(ab, 10, uint32_t(ab.size() - 4)); },
         EvxNavBitmapError::RowsPastEnd},
    };
    ExpectRefused(WriteNavBitmapFile(Picture(1)), &ReadNavBitmapFile, cases);
}

TEST(NavBitmapFile, EveryReasonHasItsOwnLine)
{
    std::vector<std::string_view> astr;
    // Walks the enumeration by value, so None and RowsPastEnd must stay its first and last members
    // for a new reason to be covered.
    for (int32_t i = int32_t(EvxNavBitmapError::None); i <= int32_t(EvxNavBitmapError::RowsPastEnd); ++i)
    {
        const std::string_view str = NavBitmapErrorText(EvxNavBitmapError(i));
        EXPECT_NE(str.find("bitmap"), std::string_view::npos) << str;
        // Each line is compared with those before it, which covers every pair once. The list keeps
        // views, so the texts must outlast the call that returns them.
        EXPECT_EQ(std::count(astr.begin(), astr.end(), str), 0) << str;
        astr.push_back(str);
    }
}

} // namespace
} // namespace Quillomere
