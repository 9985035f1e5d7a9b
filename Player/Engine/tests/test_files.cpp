// Files and worlds: the path resolver, block loading, opening, saving and closing block sets.
#include "Engine/tests/world_fixture.h"

#include "Engine/files.h"
#include "Engine/shapes.h"

#include "support/files.h"

#include <filesystem>
#include <unistd.h>

namespace Quillomere::Test
{
namespace
{

TEST(ResolveDataPath, MatchesEachComponentWithoutRegardToCase)
{
    CvxTempFolder temp("tembrax-files");
    std::filesystem::create_directories(temp.File("Worlds/Room"));
    temp.Write("Worlds/Room/World.wld", "x");
    EngineState state(16 * 1024 * 1024);
    struct Case
    {
        std::string strIn, strOut;
    };
    // The result takes the spelling found on disk and turns backslashes into slashes. Once a
    // component is not found, the rest stays as written, so "world.wld" below "missing" keeps its
    // small letters. A doubled slash shrinks to one, while a "." component is kept.
    const Case cases[] = {
        {temp.Path() + "/WORLDS/room/WORLD.WLD", temp.Path() + "/Worlds/Room/World.wld"},
        {temp.Path() + "\\worlds\\ROOM\\world.wld", temp.Path() + "/Worlds/Room/World.wld"},
        {temp.Path() + "/worlds/missing/world.wld", temp.Path() + "/Worlds/missing/world.wld"},
        {temp.Path() + "//worlds/./room", temp.Path() + "/Worlds/./Room"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveDataPath(state, c.strIn), c.strOut) << c.strIn;
    // A relative path is looked up below the data folder; the cases above were absolute or empty
    // and ran without one.
    state.strDataFolder = temp.Path();
    EXPECT_EQ(ResolveDataPath(state, "worlds\\room"), temp.Path() + "/Worlds/Room");
}

TEST(SplitBlockPath, KeepsTheFolderPart)
{
    // A bare file name gives ".", and a file directly below the root keeps "/" instead of
    // shrinking to an empty folder.
    for (auto [pszIn, pszOut] : {std::pair{"a/b/c.wld", "a/b"}, std::pair{"a\\b\\c.wld", "a/b"},
                                 std::pair{"c.wld", "."}, std::pair{"/c.wld", "/"}})
        EXPECT_EQ(SplitBlockPath(pszIn), pszOut) << pszIn;
}

// bFog: object 0 carries a fog record, which the world's start changes (its initial values are copied).
WorldBuilder Furnished(bool bFog = true)
{
    // The values put in here are the ones OpensTheBlockSetAndStartsTheWorld looks for in the
    // engine's tables, so the two have to be changed together.
    WorldBuilder wb;
    wb.Root().strName = "root";
    wb.Add(1, 0, "box");
    wb.Colour(1, 10, 20, 30);
    wb.Background(3);
    wb.Window({0, 0, 160, 100, 0, 0, {}});
    // The two windows split the 320-pixel display into halves, and the second one is hidden.
    wb.Window({160, 0, 160, 100, 0, kWindowHidden, {}});
    wb.Key(65, 0x46000010);
    wb.Message(7, "hello");
    wb.Sprite(2, 2, {1, 2, 3, 4});
    ShapeSpec shape;
    shape.strName = "tri";
    shape.points = {{0, 0, 0}, {16384, 0, 0}, {0, 16384, 0}};
    shape.polygons = {{{0, 1, 2}, 4}};
    wb.Shape(shape);
    // Object 0's fog record with initial values that the start copies over the current ones, a message
    // list and an instrument list.
    ByteVector fog(kFogAmbientLength - 4, 0);
    // Offsets are written as they count from the start of the record, less the four bytes of the
    // chunk head that the body leaves out. The value for offset 40 thus goes to byte 36 of this
    // vector.
    StoreI32(&fog[40 - 4], 1234);
    fog[64 - 4] = 9;
    fog[77 - 4] = 50;
    if (bFog)
        wb.Sub(0, kSubFogAmbient, fog);
    ByteVector messages;
    PutU16(messages, 1);
    PutU16(messages, 3);
    PutU16(messages, 3);
    PutText(messages, "hi");
    wb.Sub(0, kSubMessages, messages);
    // An entry is an instrument number followed by two 32-bit values, here 4 with 77 and
    // 0x01020304. The closing -1 stands where the next number would be.
    ByteVector instruments;
    PutI16(instruments, 4);
    PutI32(instruments, 77);
    PutU32(instruments, 0x01020304);
    PutI16(instruments, -1);
    wb.Sub(0, kSubInstruments, instruments);
    return wb;
}

class OpenWorldTest : public ::testing::Test
{
protected:
    // The display is built on state.arena, so state has to be declared before it: members are
    // initialised in the order of their declaration, not in that of this list.
    OpenWorldTest() : temp("tembrax-files"), state(64 * 1024 * 1024), display(state.arena, 320, 200)
    {
        state.drivers.pDisplay = &display;
        state.drivers.pDisk = &disk;
    }
    // A set is a folder of block files. Tests that need several sets side by side pass different
    // names.
    std::string Write(const WorldBuilder& wb, const std::string& strName = "set")
    {
        std::string strError;
        EXPECT_TRUE(wb.WriteSet(temp.File(strName), strError)) << strError;
        return temp.File(strName);
    }
    CvxTempFolder temp;
    EngineState state;
    MemoryDisplayDriver display;
    CountingDisk disk;
};

TEST_F(OpenWorldTest, OpensTheBlockSetAndStartsTheWorld)
{
    ASSERT_EQ(OpenWorld(state, Write(Furnished())), kEngineOk) << state.strError;
    EXPECT_NE(state.ObjectHead(1), kNullAddr);
    EXPECT_NE(state.world.shapes, kNullAddr);
    // Each disk access that was begun must also have been ended. The lower limit of six shows that
    // the counter was really in use.
    EXPECT_EQ(disk.Begins(), disk.Ends());
    EXPECT_GE(disk.Begins(), 6u);
    // The palette went to the display, the configuration to the windows and key map.
    EXPECT_EQ(display.Palette()[3], 10);
    EXPECT_EQ(state.views.uBackgroundColour, 3);
    EXPECT_EQ(LoadU16(state.arena.Host(state.cells.window) + WindowField::kScaleX), 160);
    EXPECT_EQ(LoadI16(state.arena.Host(state.views.aWindows[0]) + WindowField::kNextWindow), 1);
    EXPECT_EQ(state.arena.Host(state.views.aWindows[1])[WindowField::kWindowFlags], kWindowHidden);
    // Key map entries are four bytes wide, so key 65 is found at byte 260.
    EXPECT_EQ(LoadU32(state.arena.Host(state.cells.keyMap) + 4 * 65), 0x46000010u);
    // The start: fog from its initial values, the message list, the instruments.
    const uint8_t* pbFog = state.arena.Host(state.world.fogAmbient);
    EXPECT_EQ(LoadI32(pbFog + 36), 1234);
    EXPECT_EQ(pbFog[60], 9);
    EXPECT_EQ(state.world.uAmbientLevel, 50);
    // Message numbers start at 1 and the table's entries at 0, so message 3 of the record is entry
    // 2. Entry 0 was given no text and stays null.
    EAddr message = LoadU32(state.arena.Host(state.cells.messageList) + 4 * 2);
    ASSERT_NE(message, kNullAddr);
    EXPECT_STREQ(reinterpret_cast<const char*>(state.arena.Host(message)), "hi");
    EXPECT_EQ(LoadU32(state.arena.Host(state.cells.messageList)), kNullAddr);
    // The table keeps the first values of all instruments together and the second values after
    // them, so instrument 4 uses entries 4 and kInstrumentCount + 4. Instrument 0 is not in the
    // record and shows the unset value 0x80000000.
    EXPECT_EQ(LoadI32(state.arena.Host(state.cells.instruments) + 4 * 4), 77);
    EXPECT_EQ(LoadU32(state.arena.Host(state.cells.instruments) + 4 * (kInstrumentCount + 4)), 0x01020304u);
    EXPECT_EQ(LoadU32(state.arena.Host(state.cells.instruments)), 0x80000000u);
    // Sprite directories hold engine addresses in memory.
    EXPECT_EQ(LoadU32(state.arena.Host(state.world.sprites) + kSpriteDirectory + 4),
              state.world.sprites + 266);
    EXPECT_EQ(FindShapeChunk(state, 0, kShapeNameShape) != kNullAddr, true);
}

TEST_F(OpenWorldTest, AFileOfTheSetOpensItsFolderWhateverTheCase)
{
    std::string strSet = Write(Furnished());
    // Opening by a file name must still store the folder as the world's path, in the folder's own
    // spelling.
    ASSERT_EQ(OpenWorld(state, strSet + "\\world.wld"), kEngineOk) << state.strError;
    EXPECT_EQ(state.world.strPath, strSet);
    EXPECT_NE(state.ObjectHead(1), kNullAddr);
}

TEST_F(OpenWorldTest, ABadBlockLeavesTheOpenWorldAsItWas)
{
    ASSERT_EQ(OpenWorld(state, Write(Furnished())), kEngineOk) << state.strError;
    // The head's address, not just its presence, is compared later: an equal address shows that
    // the old world block is still in place.
    EAddr head = state.ObjectHead(1);
    struct Case
    {
        const char* pszFile;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*damage)(ByteVector&);
        const char* pszFault;
    };
    // Each case damages one block file. In the sprite block, offset 262 holds where the pixels of
    // sprite 0 start; that place is 266 in the good set, and 100000 lies beyond the block.
    const Case cases[] = {
        {kSetShapes, [](ByteVector& ab) { ab[kHeaderTag] = 'X'; }, "SHAPES.SHP: its tag is not \"SHAP\""},
        {kSetPalette, [](ByteVector& ab) { ab.resize(ab.size() - 4); }, "PALETTE.PAL: chunk head at offset"},
        {kSetSprites, [](ByteVector& ab) { StoreU32(&ab[262], 100000); },
         "SPRITES.SPR: the pixels of sprite 0"},
        {kSetConfig, [](ByteVector& ab) { ab.resize(100); }, "CONFIG.CFG: shorter than its 256-byte header"},
    };
    for (const Case& c : cases)
    {
        // The damaged set gets a folder of its own, so the files of the open world stay untouched.
        std::string strSet = Write(Furnished(), std::string("bad-") + c.pszFile);
        ByteVector ab;
        std::string bytes = ReadFile(strSet + "/" + c.pszFile);
        ab.assign(bytes.begin(), bytes.end());
        c.damage(ab);
        ASSERT_TRUE(WriteFile(strSet + "/" + c.pszFile, std::span<const uint8_t>(ab)));
        // Counted after the good world was opened and before the bad set is tried, so an equal
        // count afterwards means the failed attempt left no block behind.
        size_t cBlocks = state.arena.BlockCount();
        EXPECT_EQ(OpenWorld(state, strSet), kEngineBadBlock) << c.pszFile;
        EXPECT_NE(state.strError.find(c.pszFault), std::string::npos) << state.strError;
        EXPECT_EQ(state.ObjectHead(1), head) << c.pszFile;
        EXPECT_EQ(state.arena.BlockCount(), cBlocks) << c.pszFile << ": the loaded blocks were freed";
    }
}

TEST_F(OpenWorldTest, SavedSetsOpenToTheSameWorld)
{
    // The fog record is left out because starting the world changes it, and the saved world block
    // would then differ from the file it was read from.
    std::string strSet = Write(Furnished(false));
    ASSERT_EQ(OpenWorld(state, strSet), kEngineOk) << state.strError;
    ASSERT_EQ(SaveWorldAs(state, temp.File("saved")), kEngineOk) << state.strError;
    for (const char* pszFile : {kSetWorld, kSetShapes, kSetPalette, kSetSprites, kSetConfig, kSetMessages})
        EXPECT_EQ(ReadFile(temp.File("saved/") + pszFile), ReadFile(strSet + "/" + pszFile)) << pszFile;
    EXPECT_EQ(OpenWorld(state, temp.File("saved")), kEngineOk) << state.strError;
    // Nothing but the saved files is left in the folder.
    size_t cFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(temp.File("saved")))
        cFiles += entry.is_regular_file();
    // The six files compared above and one more. A working file left over from saving would raise
    // the count.
    EXPECT_EQ(cFiles, 7u);
}

TEST_F(OpenWorldTest, CloseAndNewWorldFreeTheBlocks)
{
    std::string strSet = Write(Furnished());
    // The tables kept across worlds (windows, shapes, the built-in shape) are made by the first world; after
    // that each world gives back all it took.
    ASSERT_EQ(OpenWorld(state, strSet), kEngineOk) << state.strError;
    CloseWorld(state);
    // The baseline is taken after one full open and close, so the lasting tables are already part
    // of it. Three further rounds then show a leak as a growing block or byte count.
    size_t cBlocks = state.arena.BlockCount();
    uint64_t cbInUse = state.arena.BytesInUse();
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(OpenWorld(state, strSet), kEngineOk) << state.strError;
        CloseWorld(state);
        EXPECT_EQ(state.arena.BlockCount(), cBlocks) << i;
        EXPECT_EQ(state.arena.BytesInUse(), cbInUse) << i;
    }
    // After closing, not even the root object is left; NewWorld has to make one.
    EXPECT_EQ(state.ObjectHead(0), kNullAddr);
    ASSERT_EQ(NewWorld(state), kEngineOk) << state.strError;
    EXPECT_NE(state.ObjectHead(0), kNullAddr);
    EXPECT_EQ(state.HighestSubRecord(1), -1);
    // Shape -1 is the built-in shape, so its points can be found in a world opened from no file.
    EXPECT_NE(ShapePoints(state, -1), kNullAddr);
}

TEST_F(OpenWorldTest, MissingOrUnreadableSetsAreRefused)
{
    // A missing folder and a folder without a world block share one result code; just the message
    // tells them apart.
    EXPECT_EQ(OpenWorld(state, temp.File("nothing")), kEngineNoFile);
    EXPECT_NE(state.strError.find("no such world"), std::string::npos);
    std::filesystem::create_directories(temp.File("empty"));
    EXPECT_EQ(OpenWorld(state, temp.File("empty")), kEngineNoFile);
    EXPECT_NE(state.strError.find("no world block"), std::string::npos);
    EAddr block = kNullAddr;
    uint32_t cb = 0;
    EXPECT_EQ(LoadBlockFile(state, temp.File("empty"), block, cb), kEngineNoFile);
    // Failed loads must end the disk accesses they began, too.
    EXPECT_EQ(disk.Begins(), disk.Ends());
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

TEST(TemporaryFile, IsMadeInTheTemporaryFolderAndGoesWithTheObject)
{
    CvxTempFolder temp("tembrax-temp");
    EngineState state(16 * 1024 * 1024);
    state.strTempFolder = temp.Path();
    std::string strFirst;
    {
        // Two files with the same prefix are alive at once, so the prefix alone cannot be the
        // name.
        TemporaryFile a(state, "unpack-");
        TemporaryFile b(state, "unpack-");
        ASSERT_TRUE(a.IsOpen());
        ASSERT_TRUE(b.IsOpen());
        EXPECT_NE(a.Path(), b.Path());
        // Searching backwards from position 0 can match at the very start alone, so this is a test
        // for the beginning of the path.
        EXPECT_EQ(a.Path().rfind(temp.Path() + "/unpack-", 0), 0u) << a.Path();
        EXPECT_EQ(write(a.Descriptor(), "zem", 3), 3);
        EXPECT_EQ(ReadFile(a.Path()), "zem");
        // The path is copied out because the object, and with it the file, goes at the end of this
        // block.
        strFirst = a.Path();
    }
    EXPECT_FALSE(std::filesystem::exists(strFirst));
    // In a folder that does not exist no file can be made. The object reports this through IsOpen
    // and an empty path.
    state.strTempFolder = temp.File("missing");
    TemporaryFile none(state, "x");
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.Path(), "");
}

} // namespace
} // namespace Quillomere::Test
