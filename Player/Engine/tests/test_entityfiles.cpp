// Entity files added to the running world and removed again, and packed worlds unpacked.
#include "Engine/tests/world_fixture.h"

#include "Engine/entityfiles.h"
#include "Engine/files.h"
#include "Engine/packedworld.h"

#include "support/files.h"

#include <filesystem>

namespace Quillomere::Test
{
namespace
{

// Object n's name from the world's name list, or empty.
std::string NameOf(const EngineState& state, uint16_t n)
{
    // The text starts after the chunk's six head bytes and runs to its terminating zero. A number
    // without a name chunk gives an empty string, which the unload test uses to see that a name
    // has gone.
    const EAddr at = FindWorldChunk(state, n, kNameHead);
    const uint8_t* pb = at ? state.arena.Span(at, 6) : nullptr;
    return pb ? std::string(reinterpret_cast<const char*>(pb + 6)) : std::string();
}

// The parent link holds an engine address, not a number, so the number is read from the head it
// leads to. Object n must be in the world, since its own head is read without a check. An object
// with no parent gives 0xFFFF.
uint16_t ParentOf(const EngineState& state, uint16_t n)
{
    const EAddr parent = LoadU32(state.arena.Host(state.ObjectHead(n)) + ObjectHead::kParent);
    return parent ? LoadU16(state.arena.Host(parent) + ObjectHead::kNumber) : uint16_t(0xFFFF);
}

std::vector<uint16_t> Objects(const EngineState& state)
{
    // Numbers are collected in rising order, so the tests can compare the result with a sorted
    // list.
    std::vector<uint16_t> a;
    for (uint32_t n = 0; n < kObjectLimit; ++n)
        if (state.ObjectHead(n))
            a.push_back(uint16_t(n));
    return a;
}

class EntityFiles : public PlayerWorld
{
protected:
    // Numbers 0, 1 and 5 are taken, which leaves 2 to 4 and everything from 6 on free, so an added
    // tree of four has to step over 5. The check is an EXPECT because Google Test's fatal ASSERT
    // macros cannot be used in a constructor.
    EntityFiles()
    {
        WorldBuilder wb;
        wb.Add(1, 0, "door");
        wb.Add(5, 1, "handle");
        EXPECT_EQ(Index(wb.WorldBlock()), kEngineOk) << state.strError;
    }
    // An entity of three objects: its root 0 with children 1 and 2, and 7 below 2.
    static WorldBuilder Chair()
    {
        WorldBuilder wb;
        wb.Root().strName = "chair";
        wb.Root().aiPosition[0] = 500;
        wb.Add(1, 0, "seat");
        wb.Add(2, 0, "back");
        wb.Add(7, 2, "rail");
        // Object 7 gets a new number on loading, so its program shows whether sub-records move
        // along with a renumbered object.
        wb.Program(7, {0});
        return wb;
    }
    std::string Write(const std::string& strName, const ByteVector& ab) const
    {
        const std::string strPath = temp.File(strName);
        EXPECT_TRUE(WriteFile(strPath, std::span<const uint8_t>(ab)));
        return strPath;
    }
    // The world block's bytes without the run-time fields the index writes into the heads.
    ByteVector WorldNow() const
    {
        const uint8_t* pb = state.arena.Host(state.world.block);
        // The fields are cleared in a copy, so the running world keeps its links. Two snapshots
        // can then be compared byte for byte even if indexing has written the links anew in
        // between.
        ByteVector ab(pb, pb + state.world.cbData);
        ChunkWalker walker(ab.data(), ab.size(), kBlockHeaderSize);
        ChunkInfo chunk;
        while (walker.Next(chunk))
            if (chunk.type == kSubHead)
                std::fill(ab.begin() + chunk.off + ObjectHead::kParent, ab.begin() + chunk.off + 26, 0);
        return ab;
    }
    CvxTempFolder temp{"tembrax-entities"};
};

TEST_F(EntityFiles, TheTreeJoinsTheWorldHiddenUnderFreeNumbersWithItsRecord)
{
    const int32_t iRoot = LoadEntityFile(state, Write("chair.wld", Chair().WorldBlock()), 0x1234);
    ASSERT_EQ(iRoot, 2) << state.strError;
    // The lowest free numbers in the file's order: 0 -> 2, 1 -> 3, 2 -> 4, 7 -> 6.
    EXPECT_EQ(Objects(state), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(ParentOf(state, 2), 0);
    EXPECT_EQ(ParentOf(state, 3), 2);
    EXPECT_EQ(ParentOf(state, 4), 2);
    // Object 7 hung below 2 in the file. Both were renumbered, 7 to 6 and 2 to 4, so the parent
    // link has to follow the new numbers.
    EXPECT_EQ(ParentOf(state, 6), 4);
    EXPECT_EQ(ParentOf(state, 1), 0);
    EXPECT_EQ(ParentOf(state, 5), 1);
    EXPECT_EQ((NameOf(state, 1)), "door");
    EXPECT_EQ((NameOf(state, 2)), "chair");
    EXPECT_EQ((NameOf(state, 6)), "rail");
    const uint8_t* pbHead = state.arena.Host(state.ObjectHead(2));
    // The top bit of the state field marks an object as hidden.
    EXPECT_EQ(LoadU32(pbHead + ObjectHead::kState) & 0x80000000u, 0x80000000u);
    EXPECT_EQ(LoadI32(pbHead + ObjectHead::kPosition), 500);
    // The chair file brings no link record of its own, so loading has to make one for the root and
    // put the caller's handle, 0x1234, into it.
    const EAddr record = state.SubRecord(2, kSubLink);
    ASSERT_NE(record, kNullAddr);
    ASSERT_NE(state.arena.Span(record, kEntityRecordLength), nullptr);
    EXPECT_EQ(LoadU32(state.arena.Host(record) + kEntityRecordHandle), 0x1234u);
    EXPECT_NE(state.SubRecord(6, kSubMainProgram), kNullAddr);
    // Only the root is hidden.
    EXPECT_EQ(LoadU32(state.arena.Host(state.ObjectHead(3)) + ObjectHead::kState), 0u);
}

TEST_F(EntityFiles, TheFilesOwnEntityRecordGivesNameAndGesture)
{
    WorldBuilder wb = Chair();
    // The record's offset constants count from the start of the chunk head, while the builder is
    // given the body alone. Each offset is therefore lowered by kChunkHead.
    ByteVector abRecord(kEntityRecordLength - kChunkHead, 0);
    // This handle must not survive: the caller's 77 replaces it, while the name and gesture from
    // the file are kept.
    abRecord[kEntityRecordHandle - kChunkHead] = 0x99;
    // Eight letters are copied without a terminator; the zeros the vector was filled with end the
    // string.
    std::memcpy(abRecord.data() + kEntityRecordName - kChunkHead, "Armchair", 8);
    abRecord[kEntityRecordGesture - kChunkHead] = 3;
    wb.Sub(0, kSubLink, abRecord);
    const int32_t iRoot = LoadEntityFile(state, Write("chair.wld", wb.WorldBlock()), 77);
    ASSERT_GT(iRoot, 0) << state.strError;
    const uint8_t* pb = state.arena.Span(state.SubRecord(uint32_t(iRoot), kSubLink), kEntityRecordLength);
    ASSERT_NE(pb, nullptr);
    EXPECT_EQ(LoadU32(pb + kEntityRecordHandle), 77u);
    EXPECT_STREQ(reinterpret_cast<const char*>(pb + kEntityRecordName), "Armchair");
    EXPECT_EQ(LoadI32(pb + kEntityRecordGesture), 3);
}

TEST_F(EntityFiles, UnloadingRemovesTheTreeAndItsNamesAndFreesTheNumbers)
{
    const std::string strChair = Write("chair.wld", Chair().WorldBlock());
    const int32_t a = LoadEntityFile(state, strChair, 1);
    const int32_t b = LoadEntityFile(state, strChair, 2);
    ASSERT_EQ(a, 2);
    // The second chair takes 7, 8, 9 and 10, with its rail at 10 below its back at 9.
    ASSERT_EQ(b, 7) << state.strError; // after 3, 4, 6 of the first; 5 is the world's
    EXPECT_EQ(UnloadEntity(state, a), 0);
    EXPECT_EQ(Objects(state), (std::vector<uint16_t>{0, 1, 5, 7, 8, 9, 10}));
    EXPECT_EQ(NameOf(state, 2), "");
    EXPECT_EQ(NameOf(state, 7), "chair");
    // Both chairs and the door were children of object 0. Taking the first chair out of that list
    // must leave its neighbours 7 and 1 linked to the root.
    EXPECT_EQ(ParentOf(state, 7), 0);
    EXPECT_EQ(ParentOf(state, 1), 0);
    EXPECT_EQ(ParentOf(state, 10), 9);
    EXPECT_EQ(UnloadEntity(state, b), 0);
    EXPECT_EQ(Objects(state), (std::vector<uint16_t>{0, 1, 5}));
    EXPECT_EQ(NameOf(state, 5), "handle");
    // The numbers come free again.
    EXPECT_EQ(LoadEntityFile(state, strChair, 3), 2);
}

TEST_F(EntityFiles, UnloadRefusesTheRootAndUnknownObjects)
{
    const ByteVector abBefore = WorldNow();
    // Apart from the root 0, none of these numbers has an object in this world: 3 is a free number
    // inside the range in use, the others lie below or far above it.
    for (int32_t i : {0, -1, 3, 32700, 40000})
        EXPECT_EQ(UnloadEntity(state, i), -1) << i;
    EXPECT_EQ(WorldNow(), abBefore);
}

TEST_F(EntityFiles, ABadFileLeavesTheWorldAsItWas)
{
    WorldBuilder outside = Chair();
    // The stray object has no parent, so a walk down from object 0 never reaches it.
    outside.Add(9, kTopLevel, "stray"); // an object outside the root's tree
    ByteVector abBadLink = Chair().WorldBlock();
    // The first-child link of object 1 is set four bytes past the start of its own head: a place
    // inside the block, but not where a head begins.
    Link(abBadLink, 1, ObjectHead::kFirstChild, HeadOffset(abBadLink, 1) + 4);
    ByteVector abCut = Chair().WorldBlock();
    abCut.resize(abCut.size() - 10);
    ByteVector abTwice = Chair().WorldBlock();
    // Object 2's head is given number 1, so two heads in the block claim the same number.
    StoreU16(abTwice.data() + HeadOffset(abTwice, 2) + ObjectHead::kNumber, 1);
    ByteVector abShapes = Chair().WorldBlock();
    std::memcpy(abShapes.data() + kHeaderTag, "SHAP", 4);
    const struct
    {
        const char* pszName;
        ByteVector ab;
        const char* pszFault;
    } kCases[] = {
        {"outside", outside.WorldBlock(), "does not hang in the tree"},
        {"badlink", abBadLink, "does not lead to an object head"},
        {"cut", abCut, "chunk"},
        {"twice", abTwice, "appears twice"},
        {"shapes", abShapes, "not a world block"},
        {"short", ByteVector(100, 0), "shorter than its 256-byte header"},
    };
    // One snapshot serves for the whole loop, so damage left by an earlier case would also show in
    // the later ones.
    const ByteVector abBefore = WorldNow();
    for (const auto& c : kCases)
    {
        // Without this, the message of the case before could satisfy the search below.
        state.strError.clear();
        // Failure is reported as 0, which cannot be mistaken for a loaded entity because 0 is the
        // number of the world's own root.
        EXPECT_EQ(LoadEntityFile(state, Write(c.pszName, c.ab), 1), 0) << c.pszName;
        EXPECT_NE(state.strError.find(c.pszFault), std::string::npos) << c.pszName << ": " << state.strError;
        EXPECT_EQ(Objects(state), (std::vector<uint16_t>{0, 1, 5})) << c.pszName;
        EXPECT_EQ(WorldNow(), abBefore) << c.pszName;
    }
    EXPECT_EQ(LoadEntityFile(state, temp.File("missing.wld"), 1), 0);
}

TEST(PackedWorlds, RoundTripAndNotPacked)
{
    WorldBuilder wb;
    wb.Add(1, 0, "thing");
    const ByteVector abBlock = wb.WorldBlock();
    const ByteVector abPacked = PackWorldBytes(abBlock.data(), abBlock.size());
    ByteVector abOut;
    std::string strError;
    EXPECT_EQ(UnpackWorldBytes(abPacked.data(), abPacked.size(), abOut, strError), kWorldUnpacked)
        << strError;
    EXPECT_EQ(abOut, abBlock);
    EXPECT_EQ(UnpackWorldBytes(abBlock.data(), abBlock.size(), abOut, strError), kWorldNotPacked);
    // Two bytes are too few to hold the four-byte tag, so the input counts as not packed rather
    // than as damaged. Twelve bytes that do begin with the tag are reported as corrupt in the next
    // test.
    EXPECT_EQ(UnpackWorldBytes(abBlock.data(), 2, abOut, strError), kWorldNotPacked);
    const ByteVector abEmpty = PackWorldBytes(nullptr, 0);
    EXPECT_EQ(UnpackWorldBytes(abEmpty.data(), abEmpty.size(), abOut, strError), kWorldUnpacked);
    EXPECT_TRUE(abOut.empty());
}

TEST(PackedWorlds, DamageIsFound)
{
    ByteVector abBlock(5000);
    for (size_t i = 0; i < abBlock.size(); ++i)
        abBlock[i] = uint8_t(i * 7 % 251);
    const ByteVector abGood = PackWorldBytes(abBlock.data(), abBlock.size());
    // Every edit works on a fresh copy of the good bytes, so a case carries just its own damage.
    auto with = [&](auto edit)
    {
        ByteVector ab = abGood;
        edit(ab);
        return ab;
    };
    // Offset 16 of the header holds the length of the deflated data. Setting it to match the
    // changed length gets a case past that comparison, so the fault has to be found in the stream
    // itself.
    auto setSize = [](ByteVector& ab) { StoreU32(ab.data() + 16, uint32_t(ab.size() - kPackedHeaderSize)); };
    // The edits follow the header's layout: version at 4, flags at 6, unpacked size at 8, checksum
    // at 12 and deflated size at 16. The true unpacked size is 5000, so 5001 and 4999 miss it by
    // one on either side.
    const struct
    {
        const char* pszName;
        ByteVector ab;
    } kCases[] = {
        {"header cut", ByteVector(abGood.begin(), abGood.begin() + 12)},
        {"version", with([](ByteVector& ab) { ab[4] = 2; })},
        {"flags", with([](ByteVector& ab) { ab[6] = 1; })},
        {"checksum", with([](ByteVector& ab) { ab[12] ^= 1; })},
        {"size larger", with([](ByteVector& ab) { StoreU32(ab.data() + 8, 5001); })},
        {"size smaller", with([](ByteVector& ab) { StoreU32(ab.data() + 8, 4999); })},
        {"size too large", with([](ByteVector& ab) { StoreU32(ab.data() + 8, kMaxBlockFile + 1); })},
        {"deflated size", with([](ByteVector& ab) { StoreU32(ab.data() + 16, 3); })},
        {"trailing bytes", with([&](ByteVector& ab) { ab.push_back(0), setSize(ab); })},
        {"stream cut", with([&](ByteVector& ab) { ab.resize(ab.size() - 5), setSize(ab); })},
        {"stream broken", with([](ByteVector& ab) { ab[kPackedHeaderSize] = 0xFF; })},
    };
    for (const auto& c : kCases)
    {
        ByteVector abOut;
        std::string strError;
        EXPECT_EQ(UnpackWorldBytes(c.ab.data(), c.ab.size(), abOut, strError), kWorldPackedCorrupt)
            << c.pszName;
        EXPECT_FALSE(strError.empty()) << c.pszName;
        // Failed unpacking must not hand partial output to the caller.
        EXPECT_TRUE(abOut.empty()) << c.pszName;
    }
}

TEST(PackedWorlds, UnpackWorldMakesATemporaryFileOfItsOwn)
{
    CvxTempFolder temp("tembrax-packed");
    EngineState state(16 * 1024 * 1024);
    // A folder apart from the packed file's makes the parent-path check below tell the two places
    // apart.
    state.strTempFolder = temp.File("own");
    std::filesystem::create_directory(state.strTempFolder);
    const std::string abBlock = "a block's bytes";
    const ByteVector abPacked =
        PackWorldBytes(reinterpret_cast<const uint8_t*>(abBlock.data()), abBlock.size());
    const std::string strPacked = temp.File("w.kvw");
    ASSERT_TRUE(WriteFile(strPacked, std::span<const uint8_t>(abPacked)));

    // UnpackWorld takes strPath in and out: it goes in as the packed file and comes back as the
    // unpacked temporary one, with the packed path in strFrom. On the other two results strPath
    // stays as it was.
    std::string strPath = strPacked, strFrom;
    EXPECT_EQ(UnpackWorld(state, strPath, strFrom), kWorldUnpacked);
    EXPECT_EQ(strFrom, strPacked);
    EXPECT_EQ(std::filesystem::path(strPath).parent_path(), state.strTempFolder);
    EXPECT_EQ(ReadFile(strPath), abBlock);

    const std::string strPlain = temp.Write("w.zem", abBlock);
    strPath = strPlain;
    EXPECT_EQ(UnpackWorld(state, strPath, strFrom), kWorldNotPacked);
    EXPECT_EQ(strPath, strPlain);
    // The right tag followed by an unfit header gives corrupt, not "not packed", so the caller can
    // tell a damaged file from a plain one.
    const std::string strBad = temp.Write("bad.kvw", "TXPW and then nothing that fits");
    strPath = strBad;
    EXPECT_EQ(UnpackWorld(state, strPath, strFrom), kWorldPackedCorrupt);
    EXPECT_EQ(strPath, strBad);
    EXPECT_FALSE(state.strError.empty());
}

TEST_F(EntityFiles, APackedEntityLoadsOnceUnpacked)
{
    const ByteVector abChair = Chair().WorldBlock();
    std::string strPath = Write("chair.kpc", PackWorldBytes(abChair.data(), abChair.size()));
    state.strTempFolder = temp.Path();
    std::string strPacked;
    // UnpackWorld replaces strPath with the unpacked file, and that is the path the loader is
    // given next. The root gets number 2, just as from the plain chair file.
    ASSERT_EQ(UnpackWorld(state, strPath, strPacked), kWorldUnpacked);
    EXPECT_EQ(LoadEntityFile(state, strPath, 5), 2) << state.strError;
}

} // namespace
} // namespace Quillomere::Test
