// Palette sets, key tables and the sprites' image entries of an opened world.
#include "Engine/tests/world_fixture.h"

#include "Engine/commands.h"
#include "Engine/files.h"
#include "Engine/shellservices.h"
#include "Engine/tables.h"

#include "support/files.h"

namespace Quillomere::Test
{
namespace
{

// Writes a block set to a temporary folder, adds palette and configuration files with recognisable
// bytes, opens it as a world and checks what reached the engine state, its arena and an in-memory
// display. Most tests go through Open and then call a selection function with good and bad
// indices, expecting a bad one to leave the earlier choice in place. The input settings test
// writes its own configuration instead, because its shell must be attached before the world opens.
class WorldTables : public ::testing::Test
{
protected:
    WorldTables() : temp("tembrax-tables"), state(64 * 1024 * 1024), display(state.arena, 8, 4)
    {
        // Attached before any world opens, because opening already selects palette set 0 and the
        // tests read the result from this display.
        state.drivers.pDisplay = &display;
    }
    // Opens the set with a palette block of two sets and a configuration of two key tables.
    void Open(WorldBuilder& wb)
    {
        std::string strError;
        ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
        BlockWriter palettes(kTagPalette, kOurBlockVersion);
        for (uint8_t set = 0; set < 2; ++set)
        {
            // Every colour byte is 10 in set 0 and 11 in set 1, so a single byte tells which set
            // is loaded.
            palettes.Chunk(kPaletteChunkColours, ByteVector(768, static_cast<uint8_t>(10 + set)));
            palettes.Chunk(kPaletteChunkRamps, ByteVector(256, 0));
            palettes.Chunk(kPaletteChunkDescriptions, ByteVector(8 * 256, 0));
        }
        palettes.Chunk(kPaletteChunkColours, ByteVector(100, 0)); // a third set that is cut short
        palettes.End();
        BlockWriter config(kTagConfig, kOurBlockVersion);
        for (uint32_t word : {0x46000001u, 0x46000002u})
        {
            ByteVector keys;
            PutU16(keys, 3);
            // Index 2000 is the stray entry. It stands before 256 + 65, so finding that last key
            // filled shows that the loader went on after it.
            for (uint16_t index : {uint16_t{65}, uint16_t{2000}, uint16_t{256 + 65}})
            {
                PutU16(keys, index);
                // The value carries both table and index: key 65 is 0x46000001 + 65 from table 0
                // and 0x46000002 + 65 from table 1.
                PutU32(keys, word + index);
            }
            config.Chunk(kConfigKeyTable, keys);
        }
        config.End();
        // Both files are written after WriteSet, so these are the ones OpenWorld finds.
        ASSERT_TRUE(WriteFile(temp.File(kSetPalette), std::span<const uint8_t>(palettes.Bytes())));
        ASSERT_TRUE(WriteFile(temp.File(kSetConfig), std::span<const uint8_t>(config.Bytes())));
        ASSERT_EQ(OpenWorld(state, temp.Path()), kEngineOk) << state.strError;
    }
    uint32_t Key(uint32_t i) const { return LoadU32(state.arena.Host(state.cells.keyMap) + 4 * i); }

    CvxTempFolder temp;
    // Must stay declared before display, whose constructor takes this state's arena.
    EngineState state;
    MemoryDisplayDriver display;
};

TEST_F(WorldTables, PaletteSetsAreSelectedWholeOrNotAtAll)
{
    WorldBuilder wb;
    Open(wb);
    EXPECT_EQ(state.views.iPalette, 0);
    EXPECT_EQ(display.Palette()[0], 10);
    EXPECT_EQ(SelectPaletteSet(state, 1), 0);
    EXPECT_EQ(state.views.iPalette, 1);
    // 767 is the last of the 768 colour bytes, so the copy is checked to its end.
    EXPECT_EQ(display.Palette()[767], 11);
    EXPECT_EQ(state.arena.Host(state.cells.palette)[5], 11);
    EXPECT_NE(state.views.selectedRamps, kNullAddr);
    // 2 is the set cut short, 3 is absent and -1 is negative; all are refused and set 1 stays
    // selected.
    for (int32_t n : {2, 3, -1})
    {
        EXPECT_EQ(SelectPaletteSet(state, n), -1) << n;
        EXPECT_EQ(state.views.iPalette, 1) << n;
    }
}

TEST_F(WorldTables, KeyTablesFillTheKeyMapAndPassOverStrayEntries)
{
    WorldBuilder wb;
    Open(wb);
    EXPECT_EQ(Key(65), 0x46000001u + 65);
    EXPECT_EQ(Key(256 + 65), 0x46000001u + 256 + 65);
    EXPECT_EQ(LoadKeyTable(state, 1), 0);
    EXPECT_EQ(Key(65), 0x46000002u + 65);
    EXPECT_EQ(LoadKeyTable(state, 2), -1);
    EXPECT_EQ(Key(65), 0x46000002u + 65) << "kept";
}

TEST_F(WorldTables, SpriteImagesGetEntriesThatTheDisplayDraws)
{
    WorldBuilder wb;
    // The two sprites have mirrored shapes, 2 by 1 and 1 by 2, so swapped width and height would
    // show.
    wb.Sprite(2, 1, {5, 6});
    wb.Sprite(1, 2, {7, 7});
    Open(wb);
    ASSERT_EQ(state.views.cImages, 2u);
    // The second entry, one entry length into the table.
    const uint8_t* pb = state.arena.Host(state.views.imageTable) + kImageEntryLength;
    EXPECT_EQ(LoadI16(pb + 4), 1);
    EXPECT_EQ(LoadI16(pb + 6), 2);
    EXPECT_EQ(LoadI16(pb + 12), 2);
    EXPECT_TRUE(state.arena.Contains(LoadU32(pb + 14), 10 + 2));
    display.Image(state.views.imageTable);
    EXPECT_EQ(display.Working()[0], 5);
    EXPECT_EQ(display.Working()[1], 6);
    size_t cBlocks = state.arena.BlockCount();
    CloseWorld(state);
    EXPECT_EQ(state.views.imageTable, kNullAddr);
    // More than two blocks must go: from 10 blocks, at most 7 may remain.
    EXPECT_LT(state.arena.BlockCount(), cBlocks - 2);
}

// A shell that counts the movement bar's updates.
class CountingShell : public HeadlessShellServices
{
public:
    void UpdateMovementAxes() override { ++cUpdates; }
    int cUpdates = 0;
};

TEST_F(WorldTables, TheFirstInputSettingsRecordIsActiveAndTheBarHearsOfEachLoad)
{
    CountingShell shell;
    // Set before OpenWorld, since opening loads record 0 and that first update is counted.
    state.pShell = &shell;
    WorldBuilder wb;
    std::string strError;
    ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
    BlockWriter config(kTagConfig, kOurBlockVersion);
    // Record 0 only as long as its sensitivities; record 1 with an axis word too.
    ByteVector first(40, 0);
    first[34] = 7;
    config.Chunk(kConfigInputLayout, first);
    ByteVector second(300, 0);
    second[35] = 9;
    StoreU32(second.data() + 256, 0x46000008);
    config.Chunk(kConfigInputLayout, second);
    config.End();
    ASSERT_TRUE(WriteFile(temp.File(kSetConfig), std::span<const uint8_t>(config.Bytes())));
    ASSERT_EQ(OpenWorld(state, temp.Path()), kEngineOk) << state.strError;
    // Looks the address up again at each call, so the checks hold even if a load moves the table.
    auto table = [&] { return state.arena.Span(state.input.inputLayout, kInputLayoutLength); };
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(state.input.iInputLayout, 0);
    EXPECT_EQ(table()[34], 7);
    EXPECT_EQ(shell.cUpdates, 1);
    // The record already loaded, and -1, change nothing; a missing record keeps the table.
    EXPECT_EQ(LoadInputLayout(state, 0), 0);
    EXPECT_EQ(LoadInputLayout(state, -1), 0);
    EXPECT_EQ(LoadInputLayout(state, 5), -1);
    EXPECT_EQ(shell.cUpdates, 1);
    EXPECT_EQ(table()[34], 7);
    // Record 1 replaces the whole table: what it does not hold is zero.
    EXPECT_EQ(LoadInputLayout(state, 1), 0);
    EXPECT_EQ(shell.cUpdates, 2);
    EXPECT_EQ(table()[34], 0);
    EXPECT_EQ(table()[35], 9);
    EXPECT_EQ(LoadU32(table() + 256), 0x46000008u);
    // Offset 300 is the first byte past the 300-byte record.
    EXPECT_EQ(LoadU32(table() + 300), 0u);
    // The shell is a local that dies before the fixture's state, so the pointer is cleared first.
    state.pShell = nullptr;
}

} // namespace
} // namespace Quillomere::Test
