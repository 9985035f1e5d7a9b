// The picture converter over outside bytes (what it takes, what it refuses, the data it makes) and the
// memory display showing that data.
#include "Engine/arena.h"
#include "Engine/bytes.h"
#include "Engine/drivers.h"
#include "Engine/pictures.h"
#include "support/png.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Quillomere::Test
{
namespace
{

// Picture data of a w x h picture, all pixels 3, flag 1, a palette of 7s.
std::vector<uint8_t> PictureBytes(uint16_t w, uint16_t h)
{
    std::vector<uint8_t> data(PictureData::kHead + size_t{w} * h + PictureData::kTail, 3);
    StoreU16(data.data(), w);
    StoreU16(data.data() + 2, h);
    data[PictureData::kHead + size_t{w} * h] = 1;
    std::memset(data.data() + data.size() - PictureData::kPaletteBytes, 7, PictureData::kPaletteBytes);
    return data;
}

// A PNG whose header asks for the given size, its one row of data far too short for it.
std::vector<uint8_t> PngClaiming(uint32_t w, uint32_t h)
{
    Bytes png = BuildPng(1, 1, 8, 0, {{0}});
    // IHDR's width and height follow the signature, the chunk length and its type; its CRC no longer
    // agrees, which the reader must refuse as well.
    for (int i = 0; i < 4; ++i)
    {
        png[16 + i] = static_cast<uint8_t>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    return png;
}

TEST(PictureConverter, RefusesWhatIsNotAWholePicture)
{
    const std::vector<uint8_t> whole = PictureBytes(5, 2);
    const std::vector<uint8_t> cut(whole.begin(), whole.end() - 1);
    std::vector<uint8_t> longer = whole;
    longer.push_back(0);
    const Bytes png = BuildPng(2, 1, 8, 0, {{0, 255}});
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"nothing", {}},
        {"picture data a byte short", cut},
        {"picture data a byte long", longer},
        {"a PNG cut after its header", std::vector<uint8_t>(png.begin(), png.begin() + 33)},
        {"a whole PNG wider than a converted picture may be", BuildPng(4097, 1, 8, 0, {Bytes(4097, 9)})},
        {"a PNG asking for 4000 x 4000", PngClaiming(4000, 4000)},
        {"a JPEG start and nothing else", {0xFF, 0xD8, 0xFF, 0xE0}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
    };
    const std::vector<uint8_t> palette(PictureData::kPaletteBytes, 0);
    for (const auto& c : cases)
    {
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_FALSE(ConvertPicture(c.bytes.data(), c.bytes.size(), palette.data(), out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(PictureConverter, TakesPictureDataAsItIsAndMapsGreyToTheNearestColour)
{
    const std::vector<uint8_t> whole = PictureBytes(5, 2);
    std::vector<uint8_t> palette(PictureData::kPaletteBytes, 0);
    std::vector<uint8_t> out;
    ASSERT_TRUE(ConvertPicture(whole.data(), whole.size(), palette.data(), out));
    EXPECT_EQ(out, whole);
    EXPECT_EQ(PictureDataSize(out.data(), static_cast<uint32_t>(out.size())), out.size());

    // An RGB picture is mapped to the palette it is given: entry 4 is nearer to its dark grey than black
    // (0) is, entry 9 nearer to its light grey than white (1) is.
    std::memset(palette.data() + 3, 255, 3);
    std::memset(palette.data() + 12, 60, 3);
    std::memset(palette.data() + 27, 190, 3);
    const Bytes rgb = BuildPng(2, 1, 8, 2, {{50, 50, 50, 200, 200, 200}});
    ASSERT_TRUE(ConvertPicture(rgb.data(), rgb.size(), palette.data(), out));
    ASSERT_EQ(out.size(), PictureData::kHead + 2 + PictureData::kTail);
    EXPECT_EQ(out[4], 4);
    EXPECT_EQ(out[5], 9);
    EXPECT_EQ(out[6], 1);
    EXPECT_TRUE(std::equal(palette.begin(), palette.end(), out.end() - PictureData::kPaletteBytes));
}

// The memory display shows whole-screen records only, of picture data that is whole inside its block, and
// clips a picture larger than the screen.
TEST(MemoryDisplayPicture, ShowsOnlyWholePicturesInsideTheScreen)
{
    EngineArena arena(16 * 1024 * 1024);
    const std::vector<uint8_t> big = PictureBytes(20, 10);
    const EAddr data = EngineAlloc(arena, static_cast<uint32_t>(big.size()));
    std::memcpy(arena.Host(data), big.data(), big.size());
    const EAddr record = EngineAlloc(arena, kPictureRecordLength);
    const auto show = [&](EAddr at, uint32_t cb, int16_t kind)
    {
        MemoryDisplayDriver display(arena, 16, 8);
        StoreU32(arena.Host(record), at);
        StoreU32(arena.Host(record) + 4, cb);
        StoreI16(arena.Host(record) + kPictureRecordKind, kind);
        display.Picture(record);
        return std::make_pair(display.Presented(), display.Palette()[0]);
    };
    const uint32_t cb = static_cast<uint32_t>(big.size());
    const auto [shown, colour] = show(data, cb, kPictureRecordWholeScreen);
    EXPECT_EQ(shown, std::vector<uint8_t>(16 * 8, 3));
    EXPECT_EQ(colour, 7);
    const struct
    {
        const char* what;
        EAddr at;
        uint32_t cb;
        int16_t kind;
    } refused[] = {
        {"a backdrop record", data, cb, 2},
        {"no data", kNullAddr, cb, kPictureRecordWholeScreen},
        {"a length past its block", data, cb + 4096, kPictureRecordWholeScreen},
        {"a length short of its head's size", data, cb - 1, kPictureRecordWholeScreen},
    };
    for (const auto& r : refused)
        EXPECT_EQ(show(r.at, r.cb, r.kind).first, std::vector<uint8_t>(16 * 8, 0)) << r.what;
}

} // namespace
} // namespace Quillomere::Test
