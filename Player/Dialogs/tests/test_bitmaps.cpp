// Bitmap resources copied into engine heap blocks.
#include "Dialogs/bitmaps.h"

#include "Engine/bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quillomere
{
namespace
{

// A bitmap information header followed by the colour table and the pixel bits as given.
std::vector<uint8_t> Bitmap(int32_t cx, int32_t cy, uint16_t cBits, uint32_t cbImage, uint32_t cColours,
                            size_t cbRest)
{
    // The 0xAB filler marks colour and pixel bytes, so a copied byte can be told from zeroed
    // memory; the header is cleared so that fields not stored below read as zero.
    std::vector<uint8_t> ab(40 + cbRest, 0xAB);
    std::fill(ab.begin(), ab.begin() + 40, 0);
    StoreU32(ab.data(), 40);
    StoreU32(ab.data() + 4, static_cast<uint32_t>(cx));
    StoreU32(ab.data() + 8, static_cast<uint32_t>(cy));
    StoreU16(ab.data() + 12, 1);
    StoreU16(ab.data() + 14, cBits);
    StoreU32(ab.data() + 20, cbImage);
    StoreU32(ab.data() + 32, cColours);
    return ab;
}

TEST(BitmapResources, CopiesHeaderColoursAndBitsAndFillsInWhatWasZero)
{
    // 4-bit, 5 x 3: rows of 4 bytes, 16 colours.
    std::vector<uint8_t> four = Bitmap(5, 3, 4, 0, 0, 16 * 4 + 12);
    // Rows pad to 4 bytes: 2 pixels of 8 bits take 4, two rows 8, after 3 colours of 4 bytes each.
    // The short one after it lacks one byte of the 76 its header calls for.
    std::vector<uint8_t> eight = Bitmap(2, 2, 8, 8, 3, 3 * 4 + 8);
    std::vector<uint8_t> shortOne = Bitmap(5, 3, 4, 0, 0, 16 * 4 + 11);
    const BitmapResource resources[] = {{130, nullptr, four}, {0, "LOGO", eight}, {131, nullptr, shortOne}};
    EngineArena arena;
    EAddr block = LoadBitmapResource(arena, resources, "", 130);
    ASSERT_NE(block, kNullAddr);
    const uint8_t* pb = arena.Span(block, 40 + 64 + 12);
    ASSERT_NE(pb, nullptr);
    // Both fields were zero in the source: the image size becomes 3 rows of 4 bytes, the colour
    // count 2 to the 4th power.
    EXPECT_EQ(LoadU32(pb + 20), 12u);
    EXPECT_EQ(LoadU32(pb + 32), 16u);
    EXPECT_EQ(pb[40 + 64 + 11], 0xAB);
    EXPECT_EQ(EngineFree(arena, block), 0);

    block = LoadBitmapResource(arena, resources, "LOGO", 0);
    ASSERT_NE(block, kNullAddr);
    EXPECT_EQ(LoadU32(arena.Span(block, 40) + 32), 3u) << "a stated colour count stays";
    // Names match by exact case, so logo does not find LOGO.
    EXPECT_EQ(LoadBitmapResource(arena, resources, "logo", 0), kNullAddr);
    EXPECT_EQ(LoadBitmapResource(arena, resources, "", 99), kNullAddr);
    EXPECT_EQ(LoadBitmapResource(arena, resources, "", 131), kNullAddr) << "pixel bits cut short";
}

} // namespace
} // namespace Quillomere
