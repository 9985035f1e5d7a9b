// The palette block edited in memory: palette sets stored and deleted, the block grown and the engine's
// pointers into it carried along; and the working palette's changed range handed to the display once.
#include "Engine/tests/world_fixture.h"

#include "Engine/palettes.h"

#include <tuple>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// A chunk as the tests describe it: type, data length and the byte its data is filled with.
struct Piece
{
    int16_t type;
    uint16_t cbData;
    uint8_t fill;
    bool operator==(const Piece&) const = default;
};

ByteVector Chain(const std::vector<Piece>& pieces)
{
    ByteVector ab;
    for (const Piece& p : pieces)
    {
        PutI16(ab, p.type);
        PutU16(ab, static_cast<uint16_t>(p.cbData + kChunkHead));
        ab.insert(ab.end(), p.cbData, p.fill);
    }
    PutI16(ab, -1);
    PutU16(ab, 4);
    return ab;
}

class PaletteBlock : public ::testing::Test
{
protected:
    // Loads a palette block of the pieces, with a second list holding one name chunk when asked.
    void Load(const std::vector<Piece>& pieces, bool bSecondList = false)
    {
        BlockWriter block(kTagPalette, kOurBlockVersion);
        for (const Piece& p : pieces)
            block.Chunk(p.type, ByteVector(p.cbData, p.fill));
        block.End();
        if (bSecondList)
        {
            block.MarkSecondList();
            block.Chunk(1, {0, 0, 'n', 0});
            block.End();
        }
        state.world.paletteBlock = LoadIntoArena(state, block.Bytes());
        state.world.cbPalette = block.Size();
    }
    EAddr Source(const std::vector<Piece>& pieces) { return LoadIntoArena(state, Chain(pieces)); }
    // The first chain as it stands now.
    std::vector<Piece> Pieces() const
    {
        std::vector<Piece> out;
        const uint8_t* pb = state.arena.Host(state.world.paletteBlock);
        ChunkWalker walker(pb, state.world.cbPalette, kBlockHeaderSize);
        ChunkInfo chunk;
        while (walker.Next(chunk))
            out.push_back({chunk.type, static_cast<uint16_t>(chunk.cb - kChunkHead),
                           chunk.cb > kChunkHead ? pb[chunk.off + kChunkHead] : uint8_t{0}});
        EXPECT_TRUE(walker.End()) << walker.Error();
        return out;
    }
    uint32_t Offset(int iPiece) const
    {
        uint32_t off = kBlockHeaderSize;
        const uint8_t* pb = state.arena.Host(state.world.paletteBlock);
        for (int i = 0; i < iPiece; ++i)
            off += LoadU16(pb + off + 2);
        return off;
    }

    EngineState state{64 * 1024 * 1024};
};

TEST_F(PaletteBlock, ANewSetNumberFillsEveryTypeTheSourceHasUpToIt)
{
    Load({{0, 768, 1}, {1, 256, 2}, {0, 768, 3}, {1, 256, 4}, {1, 256, 5}}, true);
    // The selected set points at palette 2 and colour table 3, which move when the block grows.
    state.views.selectedPalette = state.world.paletteBlock + Offset(2);
    state.views.selectedRamps = state.world.paletteBlock + Offset(4);
    const EAddr before = state.world.paletteBlock;
    // Of the source's two palettes the last one is taken.
    const EAddr source = Source({{0, 768, 0x10}, {2, 2048, 0xA2}, {1, 256, 0xA1}, {0, 768, 0xA0}});
    // Add-ins reach it through the service table.
    EXPECT_EQ(state.services.putPaletteSet(-1, source), 4);
    EXPECT_FALSE(state.bBlockGrowFailed);
    const std::vector<Piece> expected = {{0, 768, 1},     {1, 256, 2},     {0, 768, 3},     {1, 256, 4},
                                         {1, 256, 5},     {0, 768, 0xA0},  {0, 768, 0xA0},  {1, 256, 0xA1},
                                         {2, 2048, 0xA2}, {2, 2048, 0xA2}, {2, 2048, 0xA2}, {2, 2048, 0xA2}};
    EXPECT_EQ(Pieces(), expected);
    EXPECT_NE(state.world.paletteBlock, before) << "the block had to grow and move";
    const uint8_t* pb = state.arena.Host(state.world.paletteBlock);
    EXPECT_EQ(state.views.selectedPalette, state.world.paletteBlock + Offset(2));
    EXPECT_EQ(state.views.selectedRamps, state.world.paletteBlock + Offset(4));
    // The second list moved behind the grown first chain, and the header says where it is now.
    const uint32_t second = LoadU32(pb + kHeaderSecondList);
    EXPECT_EQ(second, Offset(12) + kChunkHead);
    EXPECT_EQ(pb[second + 6], 'n');
    EXPECT_LE(second + 8 + kChunkHead, state.world.cbPalette);
}

TEST_F(PaletteBlock, ASetIsReplacedTypeByTypeAndLaterChunksStayWhole)
{
    Load({{0, 768, 1}, {1, 256, 2}, {2, 2048, 3}, {0, 768, 4}, {1, 256, 5}, {2, 2048, 6}});
    // Only a colour table, shorter than the one it replaces.
    EXPECT_EQ(PutPaletteSet(state, Source({{1, 100, 0xB1}}), 1), 1);
    std::vector<Piece> expected = {{0, 768, 1}, {1, 100, 0xB1}, {2, 2048, 3},
                                   {0, 768, 4}, {1, 256, 5},    {2, 2048, 6}};
    EXPECT_EQ(Pieces(), expected);
    // Set 2's palette, longer than before.
    EXPECT_EQ(PutPaletteSet(state, Source({{0, 900, 0xC0}}), 2), 2);
    expected[3] = {0, 900, 0xC0};
    EXPECT_EQ(Pieces(), expected);
    EXPECT_EQ(PutPaletteSet(state, kNullAddr, 1), -1);
}

TEST_F(PaletteBlock, DeletingASetRemovesItsChunkOfEachType)
{
    const std::vector<Piece> pieces = {{0, 768, 1}, {0, 768, 2}, {1, 256, 3}, {2, 2048, 4}, {1, 256, 5}};
    Load(pieces);
    EXPECT_EQ(DeletePaletteSet(state, 3), 0);
    EXPECT_EQ(Pieces(), pieces);
    // The selected palette was set 1's, which goes; a pointer past it moves down.
    state.views.selectedPalette = state.world.paletteBlock + Offset(0);
    state.views.selectedRamps = state.world.paletteBlock + Offset(4);
    EXPECT_EQ(state.services.deletePaletteSet(1), 0);
    EXPECT_EQ(Pieces(), (std::vector<Piece>{{0, 768, 2}, {1, 256, 5}}));
    EXPECT_EQ(state.views.selectedPalette, kNullAddr);
    EXPECT_EQ(state.views.selectedRamps, state.world.paletteBlock + Offset(1));
}

TEST_F(PaletteBlock, ABlockThatCannotGrowStopsWithTheChangesSoFar)
{
    EngineState small(2 * 1024 * 1024);
    BlockWriter block(kTagPalette, kOurBlockVersion);
    block.Chunk(0, ByteVector(768, 1));
    block.End();
    small.world.paletteBlock = LoadIntoArena(small, block.Bytes());
    small.world.cbPalette = block.Size();
    const EAddr source = LoadIntoArena(small, Chain({{0, 60000, 7}}));
    EXPECT_EQ(PutPaletteSet(small, source, 200), -1);
    EXPECT_TRUE(small.bBlockGrowFailed);
    // What was inserted is whole and the chain still ends.
    ChunkWalker walker(small.arena.Host(small.world.paletteBlock), small.world.cbPalette, kBlockHeaderSize);
    ChunkInfo chunk;
    int c = 0;
    while (walker.Next(chunk))
        ++c;
    EXPECT_TRUE(walker.End()) << walker.Error();
    EXPECT_GT(c, 1);
    EXPECT_LT(c, 200);
}

TEST_F(PaletteBlock, TheChangedRangeReachesTheDisplayOnceAndEmpties)
{
    RecordingDisplayDriver display(state.arena, 8, 8);
    state.drivers.pDisplay = &display;
    HandPaletteChanges(state);
    EXPECT_TRUE(display.Calls().empty()) << "nothing changed";
    MarkPaletteChanged(state, 12, 10);
    MarkPaletteChanged(state, 40, 300);
    MarkPaletteChanged(state, -5, -1);
    HandPaletteChanges(state);
    HandPaletteChanges(state);
    ASSERT_EQ(display.Calls().size(), 1u);
    EXPECT_EQ(display.Calls()[0].strSlot, "palette");
    EXPECT_EQ(display.Calls()[0].iArgument, 10 << 16 | 246);
}

} // namespace
} // namespace Quillomere::Test
