// Block files: header fields, the checked chunk walk, chunk look-ups and sprite directories.
#include "Engine/block.h"
#include "Engine/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Quillomere
{
namespace
{

// A block's bytes built chunk by chunk.
struct Bytes
{
    // It starts as a zeroed header, so the second-list offset is 0 until a test stores one, and
    // the first chunk lands at offset 256.
    std::vector<uint8_t> ab = std::vector<uint8_t>(kBlockHeaderSize, 0);

    // Appends a chunk and returns its offset from the start of the block. A cbOverride of 0 or
    // more is written as the length in place of the true one, while the data stays whole; this is
    // how the tests make damaged chains.
    uint32_t Chunk(int16_t type, std::vector<uint8_t> data, int32_t cbOverride = -1)
    {
        uint32_t off = static_cast<uint32_t>(ab.size());
        ab.resize(off + 4 + data.size());
        StoreI16(&ab[off], type);
        StoreU16(&ab[off + 2], static_cast<uint16_t>(cbOverride >= 0 ? cbOverride : 4 + data.size()));
        // An empty chunk ends right after its head, so there is no element at off + 4 to take the
        // address of.
        if (!data.empty())
            std::memcpy(&ab[off + 4], data.data(), data.size());
        return off;
    }
    // Builds data of a type that carries an id: the id low byte first, then the text with its
    // terminating zero.
    uint32_t Named(int16_t type, uint16_t id, const char* psz)
    {
        std::vector<uint8_t> data{static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
        data.insert(data.end(), psz, psz + std::strlen(psz) + 1);
        return Chunk(type, data);
    }
    uint32_t End() { return Chunk(kChunkEnd, {}); }
};

TEST(BlockHeader, KeepsTagVersionHighByteFirstAndListOffsets)
{
    BlockHeader header;
    header.SetTag("RESC");
    header.SetVersion(0x050A);
    header.SetSecondList(0x01020304);
    header.SetFileInfo(1);
    EXPECT_EQ(header.ab[244], 'R');
    EXPECT_EQ(header.ab[247], 'C');
    // The version is stored high byte first, unlike the offsets: 0x050A gives 05 0A, whereas
    // 0x01020304 puts 04 at byte 240.
    EXPECT_EQ(header.ab[254], 0x05);
    EXPECT_EQ(header.ab[255], 0x0A);
    EXPECT_EQ(header.ab[240], 0x04);
    EXPECT_EQ(header.ab[236], 1);
    BlockHeader back;
    header.ab[17] = 0x99; // other bytes are kept as they are
    ASSERT_TRUE(BlockHeader::Read(header.ab.data(), header.ab.size(), back));
    EXPECT_EQ(back.Tag(), "RESC");
    EXPECT_EQ(back.Version(), 0x050A);
    EXPECT_EQ(back.SecondList(), 0x01020304u);
    EXPECT_EQ(back.ab[17], 0x99);
    // One byte less than a whole header is refused.
    EXPECT_FALSE(BlockHeader::Read(header.ab.data(), 255, back));
}

TEST(BlockCheck, TakesWholeChainsAndRefusesDamage)
{
    struct Case
    {
        const char* pszName;
        // A plain function pointer is enough because the builders capture nothing; each gets a
        // fresh Bytes.
        void (*build)(Bytes&);
        const char* pszFault; // nullptr: the block is whole
    };
    const Case cases[] = {
        {"empty chain", [](Bytes& b) { b.End(); }, nullptr},
        {"two chains",
         [](Bytes& b)
         {
             b.Chunk(0, {1, 2});
             b.End();
             // The first chain takes 6 + 4 bytes after the header, so the second list starts at
             // offset 266.
             uint32_t off = b.Named(1, 7, "x");
             b.End();
             StoreU32(&b.ab[kHeaderSecondList], off);
         },
         nullptr},
        {"no end marker",
         [](Bytes& b) {
             b.Chunk(0, {1, 2});
         },
         "runs past the end"},
        {"length below the head",
         [](Bytes& b) {
             b.Chunk(0, {1, 2}, 3);
         },
         "has length 3"},
        {"length past the end",
         [](Bytes& b)
         {
             // The chunk claims 200 bytes where 10 remain, its own 6 and the end marker's 4.
             b.Chunk(3, {1, 2}, 200);
             b.End();
         },
         "runs past the end"},
        {"second list outside",
         [](Bytes& b)
         {
             b.End();
             StoreU32(&b.ab[kHeaderSecondList], 100000);
         },
         "lies outside the block"},
        {"second list inside the header",
         [](Bytes& b)
         {
             b.End();
             StoreU32(&b.ab[kHeaderSecondList], 8);
         },
         "lies outside the block"},
        {"second list damaged",
         [](Bytes& b)
         {
             b.End();
             // The end marker fills 256 to 259, which is why the expected message names offset
             // 260.
             uint32_t off = b.Chunk(1, {0, 0}, 0);
             StoreU32(&b.ab[kHeaderSecondList], off);
         },
         "second list: chunk at offset 260 has length 0"},
    };
    for (const Case& c : cases)
    {
        Bytes b;
        c.build(b);
        std::string strError;
        bool bOk = CheckBlock(b.ab.data(), b.ab.size(), strError);
        if (!c.pszFault)
            EXPECT_TRUE(bOk) << c.pszName << ": " << strError;
        else
        {
            EXPECT_FALSE(bOk) << c.pszName;
            // The fault is matched as a part of the message, so the wording around it may change
            // freely.
            EXPECT_NE(strError.find(c.pszFault), std::string::npos) << c.pszName << ": " << strError;
        }
    }
    std::string strError;
    EXPECT_FALSE(CheckBlock(nullptr, 0, strError));
}

class ArenaBlockTest : public ::testing::Test
{
protected:
    // Copies the image into an arena block. The allocation is rounded up past the image, and the
    // bytes behind it are zero.
    EAddr Load(const Bytes& b)
    {
        EAddr addr = EngineAlloc(arena, static_cast<uint32_t>(b.ab.size()));
        std::memcpy(arena.Host(addr), b.ab.data(), b.ab.size());
        return addr;
    }
    EngineArena arena;
};

TEST_F(ArenaBlockTest, FindChunkSearchesAfterTheFirstEndMarkerByIdWhereTypesCarryOne)
{
    Bytes b;
    b.Named(0, 5, "in the first chain"); // skipped: it lies before the first end marker
    b.Chunk(4, {9});
    b.End();
    uint32_t offName5 = b.Named(0, 5, "five");
    uint32_t offName6 = b.Named(0, 6, "six");
    uint32_t offComment = b.Chunk(3, {'c', 0});
    uint32_t offShape = b.Named(1, 6, "shape six");
    b.End();
    // This chunk follows the second end marker, so the search for id 9 must stop before it.
    b.Named(0, 9, "after the second chain");
    b.End();
    EAddr block = Load(b);
    EAddr list = block + kBlockHeaderSize;
    EXPECT_EQ(FindChunk(arena, 5, 0, list), block + offName5);
    EXPECT_EQ(FindChunk(arena, 6, 0, list), block + offName6);
    EXPECT_EQ(FindChunk(arena, 6, 1, list), block + offShape);
    EXPECT_EQ(FindChunk(arena, 1234, 3, list), block + offComment); // type 3 carries no id
    EXPECT_EQ(FindChunk(arena, 7, 0, list), kNullAddr);
    EXPECT_EQ(FindChunk(arena, 9, 0, list), kNullAddr);
    EXPECT_EQ(FindChunk(arena, 5, 0, kNullAddr), kNullAddr);
    // A list address that lies in no arena block gives null, just as a null list does.
    EXPECT_EQ(FindChunk(arena, 5, 0, 0x123), kNullAddr);
    // FindNthChunk counts from the list's start and so searches the first chain, which FindChunk
    // skips. The offset is the 256-byte header plus the first chunk: head 4, id 2, and 19 bytes of
    // text with its zero.
    EXPECT_EQ(FindNthChunk(arena, 4, 0, list), block + 256 + 4 + 2 + 19);
    EXPECT_EQ(FindNthChunk(arena, 4, 1, list), kNullAddr);
}

TEST_F(ArenaBlockTest, FindChunkStopsAtDamageInsideTheBlock)
{
    Bytes b;
    b.End();
    b.Chunk(0, {1, 0}, 0xFFF0); // claims to run far past the block
    EAddr block = Load(b);
    EXPECT_EQ(FindChunk(arena, 1, 0, block + kBlockHeaderSize), kNullAddr);
}

TEST(SpriteDirectory, ChecksEveryImageAgainstTheBlock)
{
    // A count at 256, two 8-byte entries from 258 and 6 pixel bytes from 274 make 280 bytes.
    std::vector<uint8_t> ab(258 + 2 * 8 + 6, 0);
    StoreI16(&ab[256], 2);
    StoreU16(&ab[258], 0xC003); // width 3 (the top bits are flags)
    StoreU16(&ab[260], 2);
    // 3 by 2 pixels from 274 end at 280, exactly the end of the block, so this image is accepted.
    StoreU32(&ab[262], 274);
    StoreU16(&ab[266], 2);
    StoreU16(&ab[268], 3);
    StoreU32(&ab[270], 276); // 6 bytes from 276 run 2 past the end
    SpriteImage image;
    std::string strError;
    // The count depends on the directory fitting, not on the images, so the damaged second image
    // is still counted.
    EXPECT_EQ(SpriteImageCount(ab.data(), ab.size()), 2u);
    ASSERT_TRUE(ReadSpriteImage(ab.data(), ab.size(), 0, image, strError)) << strError;
    EXPECT_EQ(image.cx, 3);
    EXPECT_EQ(image.cy, 2);
    EXPECT_EQ(image.offPixels, 274u);
    EXPECT_FALSE(ReadSpriteImage(ab.data(), ab.size(), 1, image, strError));
    EXPECT_NE(strError.find("sprite 1"), std::string::npos);
    EXPECT_FALSE(ReadSpriteImage(ab.data(), ab.size(), 2, image, strError));
    // 1000 entries would need 8000 bytes of directory in a 280-byte block.
    StoreI16(&ab[256], 1000); // a count whose directory does not fit
    EXPECT_FALSE(ReadSpriteImage(ab.data(), ab.size(), 999, image, strError));
}

} // namespace
} // namespace Quillomere
