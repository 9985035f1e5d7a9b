// InitWorld and the object index: the tree, the sub-record tables, and every refusal of a damaged world.
#include "Engine/tests/world_fixture.h"

namespace Quillomere::Test
{
namespace
{

// Root 0 with children 1 and 2, object 3 under 1, and object 4 without a parent.
WorldBuilder SmallWorld()
{
    // The builder supplies root 0 itself, so the first object added here is 1. The damage cases
    // and link tests below rely on this exact shape: 3 is the only child of 1, and 2 has no
    // children.
    WorldBuilder wb;
    wb.Add(1, 0, "first");
    wb.Add(2, 0, "second");
    wb.Add(3, 1, "inner");
    wb.Add(4, kTopLevel, "loose");
    // 26 bytes of payload plus the 4-byte chunk header make the 30 bytes that the placement check
    // asks for. One byte less and the index would refuse the world.
    ByteVector placement(26, 0);
    StoreI16(placement.data(), 0x4000);
    wb.Sub(3, kSubPlacement, placement);
    wb.Sub(3, kSubText, {'h', 'i', 0});
    return wb;
}

TEST_F(PlayerWorld, IndexesEveryObjectWithItsSubRecordsAndParent)
{
    ByteVector ab = SmallWorld().WorldBlock();
    ASSERT_EQ(Index(ab), kEngineOk) << state.strError;
    // Type 0 is the object head itself, so an object with nothing but a head reports 0, while a
    // number that has no object reports -1.
    EXPECT_EQ(state.HighestSubRecord(0), 0);
    EXPECT_EQ(state.HighestSubRecord(3), kSubText);
    EXPECT_EQ(state.HighestSubRecord(5), -1);
    // 40000 lies beyond the highest object number, 32699, so this asks that the lookup check its
    // range and not only look for an empty slot.
    EXPECT_EQ(state.HighestSubRecord(40000), -1);
    EXPECT_EQ(state.ObjectHead(3), world + HeadOffset(ab, 3));
    EAddr placement = state.SubRecord(3, kSubPlacement);
    ASSERT_NE(placement, kNullAddr);
    // A sub-record's address is that of its chunk header, whose first word is the type. The
    // payload starts 4 bytes on, which is where the 0x4000 of SmallWorld is read back.
    EXPECT_EQ(LoadI16(state.arena.Host(placement)), kSubPlacement);
    EXPECT_EQ(LoadI16(state.arena.Host(placement) + 4), 0x4000);
    EXPECT_EQ(state.SubRecord(3, 4), kNullAddr);  // below the highest type but absent
    EXPECT_EQ(state.SubRecord(3, 14), kNullAddr); // above the highest type
    EXPECT_EQ(state.SubRecord(1, kSubPlacement), kNullAddr);

    // The parent word holds an arena address, filled in by the index. The child and sibling links
    // in the same head are offsets relative to the head that holds them.
    auto parentOf = [&](uint16_t n)
    { return LoadU32(state.arena.Host(state.ObjectHead(n)) + ObjectHead::kParent); };
    EXPECT_EQ(parentOf(1), state.ObjectHead(0));
    EXPECT_EQ(parentOf(2), state.ObjectHead(0));
    EXPECT_EQ(parentOf(3), state.ObjectHead(1));
    EXPECT_EQ(parentOf(4), kNullAddr);
    EXPECT_EQ(parentOf(0), kNullAddr);
    // The head carries its table and highest type too.
    const uint8_t* pbHead = state.arena.Host(state.ObjectHead(3));
    EXPECT_EQ(LoadI16(pbHead + ObjectHead::kHighestType), kSubText);
    // The table is an array of 4-byte addresses indexed by sub-record type, so the placement, type
    // 3, is found 12 bytes into it.
    EXPECT_EQ(LoadU32(state.arena.Host(LoadU32(pbHead + ObjectHead::kSubTable)) + 4 * kSubPlacement),
              placement);
}

TEST_F(PlayerWorld, NamesAreFoundInTheSecondChain)
{
    // Names are chunks of their own and not sub-records of the head, so they are looked up by
    // object number and chain. The text starts 6 bytes into the chunk.
    ASSERT_EQ(Index(SmallWorld().WorldBlock()), kEngineOk) << state.strError;
    EAddr name = FindWorldChunk(state, 3, kNameHead);
    ASSERT_NE(name, kNullAddr);
    EXPECT_STREQ(reinterpret_cast<const char*>(state.arena.Host(name) + 6), "inner");
    EXPECT_EQ(FindWorldChunk(state, 9, kNameHead), kNullAddr);
}

TEST_F(PlayerWorld, RefusesDamagedWorldsWithOneLineNamingTheObjectAndFault)
{
    struct Case
    {
        const char* pszName;
        // A case either changes the builder and writes the bytes anew, or patches the bytes it is
        // given. A change to the builder has no effect until the case assigns WorldBlock() to ab
        // again. The lambdas must not capture anything, or they would not convert to this function
        // pointer.
        void (*damage)(WorldBuilder&, ByteVector&);
        const char* pszObject;
        const char* pszFault;
    };
    const Case cases[] = {
        {"duplicate number",
         [](WorldBuilder& wb, ByteVector& ab)
         {
             wb.Add(2, 0);
             ab = wb.WorldBlock();
         },
         "object 2 (head at offset", "duplicate object number"},
        {"number 32700",
         [](WorldBuilder& wb, ByteVector& ab)
         {
             wb.Add(32700, 0);
             ab = wb.WorldBlock();
         },
         "object 32700", "object numbers end at 32699"},
        {"root not first",
         [](WorldBuilder&, ByteVector& ab) { StoreU16(ab.data() + 256 + ObjectHead::kNumber, 7); },
         "object 7", "must be the root"},
        {"child offset past the end",
         [](WorldBuilder&, ByteVector& ab) { Link(ab, 2, ObjectHead::kFirstChild, 1 << 20); }, "object 2",
         "first-child offset 10"},
        {"sibling offset before the block",
         [](WorldBuilder&, ByteVector& ab) { Link(ab, 1, ObjectHead::kNextSibling, 10); }, "object 1",
         "points outside the block"},
        {"offset into a chunk",
         [](WorldBuilder&, ByteVector& ab) { Link(ab, 2, ObjectHead::kFirstChild, HeadOffset(ab, 1) + 8); },
         "object 2", "does not point at an object head"},
        {"child cycle",
         [](WorldBuilder&, ByteVector& ab) { Link(ab, 3, ObjectHead::kFirstChild, HeadOffset(ab, 1)); },
         "object 3", "link to object 1 (head at offset"},
        {"child link to the root",
         [](WorldBuilder&, ByteVector& ab) { Link(ab, 2, ObjectHead::kFirstChild, 256); }, "object 2",
         "link to object 0 (head at offset 256) makes a cycle"},
        {"sibling cycle",
         [](WorldBuilder&, ByteVector& ab) { Link(ab, 2, ObjectHead::kNextSibling, HeadOffset(ab, 1)); },
         "object 2", "makes a cycle"},
        {"head reached twice",
         [](WorldBuilder&, ByteVector& ab) { Link(ab, 2, ObjectHead::kFirstChild, HeadOffset(ab, 3)); },
         "object 2", "reaches that object a second time"},
        {"a bad link of a head the tree does not reach",
         [](WorldBuilder&, ByteVector& ab)
         {
             // The root's sibling link is the one that leads to object 4. With it cut, the walk
             // from the root never meets 4, so the fault is found only if unreached heads have
             // their links checked too.
             StoreI32(ab.data() + 256 + ObjectHead::kNextSibling, 0); // object 4 now hangs nowhere
             Link(ab, 4, ObjectHead::kFirstChild, 1 << 20);
         },
         "object 4", "first-child offset"},
        {"a cycle that nothing reaches",
         [](WorldBuilder& wb, ByteVector& ab)
         {
             wb.Add(5, 999); // an unknown parent leaves them unlinked
             wb.Add(6, 999);
             ab = wb.WorldBlock();
             // 5 and 6 point at each other and no other head points at them. Neither can then be
             // taken as the start of a loose tree, and a search for such starts alone would miss
             // the pair.
             Link(ab, 5, ObjectHead::kNextSibling, HeadOffset(ab, 6));
             Link(ab, 6, ObjectHead::kNextSibling, HeadOffset(ab, 5));
         },
         "object 5", "its links make a cycle that no object outside it reaches"},
        {"tree too deep",
         [](WorldBuilder& wb, ByteVector& ab)
         {
             // The loop adds 65 objects, 10 to 74, each under the one before. Object 10 is at
             // depth 1, so object 74 is at depth 65, the first level past the limit of 64.
             for (uint16_t n = 10; n < 10 + kMaxTreeDepth + 1; ++n)
                 wb.Add(n, n == 10 ? 0 : static_cast<uint16_t>(n - 1));
             ab = wb.WorldBlock();
         },
         "object 74", "deeper than 64 levels"},
        {"sub-record past the block",
         [](WorldBuilder&, ByteVector& ab)
         {
             ab.resize(ab.size() - 4); // drop the last end marker and let a name run over the end
             // The word at offset 2 of a chunk is its length. 0xF000 is 61440 bytes, far more than
             // this small block holds, so the walk cannot step on to a following chunk.
             StoreU16(ab.data() + HeadOffset(ab, 4) + 2, 0xF000);
         },
         "chunk at offset", "runs past the end of the block"},
        {"placement shorter than its fields",
         [](WorldBuilder& wb, ByteVector& ab)
         {
             // A 10-byte payload and the 4-byte header give the 14 bytes named in the message,
             // against the 30 needed.
             wb.Sub(2, kSubPlacement, ByteVector(10, 0));
             ab = wb.WorldBlock();
         },
         "object 2", "sub-record 3 (placement) needs 30 bytes but its chunk holds 14"},
        {"property count beyond its chunk",
         [](WorldBuilder& wb, ByteVector& ab)
         {
             // The payload is 4 bytes ahead of the entries and then 46 bytes for one entry. Two
             // entries would need 96 bytes of payload, and 50 are there.
             ByteVector props(4 + 46, 0);
             StoreU16(props.data(), 2); // two entries, room for one
             wb.Sub(1, kSubProperties, props);
             ab = wb.WorldBlock();
         },
         "object 1", "property list"},
        {"sound map beyond its chunk",
         [](WorldBuilder& wb, ByteVector& ab)
         {
             // The first word claims more entries than the single word after it can hold.
             wb.Sub(1, kSubSoundMap, {5, 0, 1, 0});
             ab = wb.WorldBlock();
         },
         "object 1", "sound map"},
        {"automatic sounds beyond their chunk",
         [](WorldBuilder& wb, ByteVector& ab)
         {
             // The payload ends right after its count of 1, so the entry it announces has no bytes
             // at all.
             wb.Sub(1, kSubAutoSounds, {1, 0});
             ab = wb.WorldBlock();
         },
         "object 1", "automatic sounds"},
        {"sub-record type twice",
         [](WorldBuilder& wb, ByteVector& ab)
         {
             wb.Sub(1, kSubText, {0});
             wb.Sub(1, kSubText, {0});
             ab = wb.WorldBlock();
         },
         "object 1", "sub-record 13 appears twice"},
        {"unknown sub-record type",
         [](WorldBuilder& wb, ByteVector& ab)
         {
             wb.Sub(1, 40, {0});
             ab = wb.WorldBlock();
         },
         "object 1", "unknown sub-record type 40"},
        {"short head",
         [](WorldBuilder&, ByteVector& ab)
         {
             // The chunks are written by hand to get a head of the wrong length. The first starts
             // at 256 and takes 64 + 4 = 68 bytes, so the second is at 324, and its length is 16 +
             // 4 = 20, the two numbers in the expected message.
             BlockWriter block(kTagWorld, kOurBlockVersion);
             block.Chunk(kSubHead, ByteVector(64, 0));
             block.Chunk(kSubHead, ByteVector(16, 0));
             block.End();
             ab = block.Bytes();
         },
         "head at offset 324", "is 20 bytes, shorter than an object head"},
        {"sub-record before any head",
         [](WorldBuilder&, ByteVector& ab)
         {
             BlockWriter block(kTagWorld, kOurBlockVersion);
             block.Chunk(kSubText, ByteVector(4, 0));
             block.End();
             ab = block.Bytes();
         },
         "first chunk (type 13)", "is not an object head"},
    };
    for (const Case& c : cases)
    {
        // Builder and bytes are made anew for each case so that no damage carries over. The engine
        // state is shared by the whole table, so what one refusal leaves in it is there when the
        // next case starts.
        WorldBuilder wb = SmallWorld();
        ByteVector ab = wb.WorldBlock();
        c.damage(wb, ab);
        EXPECT_EQ(Index(ab), kEngineBadWorld) << c.pszName;
        EXPECT_NE(state.strError.find(c.pszObject), std::string::npos) << c.pszName << ": " << state.strError;
        EXPECT_NE(state.strError.find(c.pszFault), std::string::npos) << c.pszName << ": " << state.strError;
        // The message must stay a single line, whatever the fault.
        EXPECT_EQ(state.strError.find('\n'), std::string::npos) << c.pszName;
        // A refused world leaves no object behind.
        EXPECT_EQ(state.HighestSubRecord(0), -1) << c.pszName;
        EXPECT_EQ(state.ObjectHead(1), kNullAddr) << c.pszName;
    }
}

// The counterpart of the "tree too deep" case: object n sits at depth n, so object 64 is exactly
// at the limit and must be accepted. Together the two tests pin the boundary from both sides.
TEST_F(PlayerWorld, TheDeepestAllowedTreeIsTaken)
{
    WorldBuilder wb;
    for (uint16_t n = 1; n <= kMaxTreeDepth; ++n)
        wb.Add(n, static_cast<uint16_t>(n - 1));
    ASSERT_EQ(Index(wb.WorldBlock()), kEngineOk) << state.strError;
    EXPECT_EQ(ObjectDepth(state, state.ObjectHead(kMaxTreeDepth)), static_cast<int32_t>(kMaxTreeDepth));
}

TEST_F(PlayerWorld, UnreachedHeadsAreObjectsWithoutAParent)
{
    WorldBuilder wb = SmallWorld();
    ByteVector ab = wb.WorldBlock();
    // Object 4 hangs from the root's sibling link; cut it.
    StoreI32(ab.data() + 256 + ObjectHead::kNextSibling, 0);
    ASSERT_EQ(Index(ab), kEngineOk) << state.strError;
    // A head that the tree does not reach is no error in itself. It is indexed like the others and
    // gets a null parent; only a bad link or a closed cycle among such heads refuses the world.
    EXPECT_NE(state.ObjectHead(4), kNullAddr);
    EXPECT_EQ(LoadU32(state.arena.Host(state.ObjectHead(4)) + ObjectHead::kParent), kNullAddr);
}

TEST_F(PlayerWorld, InitWorldClearsCountersAndLayersButKeepsMarkers)
{
    // Counters are 4 bytes wide, so offset 8 is counter 2, the one read back below.
    StoreI32(state.arena.Host(state.cells.counters) + 8, 77);
    state.arena.Host(state.cells.hiddenLayers)[3] = 0xFF;
    state.SetMarker(5, -3);
    state.arena.Host(state.cells.objectBytes)[9] = 1;
    ASSERT_EQ(Index(SmallWorld().WorldBlock()), kEngineOk) << state.strError;
    EXPECT_EQ(state.Counter(2), 0);
    EXPECT_EQ(state.arena.Host(state.cells.hiddenLayers)[3], 0);
    EXPECT_EQ(state.Marker(5), -3);
    // The byte goes back to 255, not to 0. SmallWorld has no object 9, so the reset has to cover
    // numbers that the new world does not use.
    EXPECT_EQ(state.arena.Host(state.cells.objectBytes)[9], 255);
}

TEST_F(PlayerWorld, AgainAfterARefusalTheIndexIsRebuilt)
{
    WorldBuilder wb = SmallWorld();
    ByteVector bad = wb.WorldBlock();
    // Only the copied bytes are damaged, with object 3 made the parent of its own parent. The
    // builder is untouched, so the WorldBlock() call below still yields a good world.
    Link(bad, 3, ObjectHead::kFirstChild, HeadOffset(bad, 1));
    ASSERT_EQ(Index(bad), kEngineBadWorld);
    ASSERT_EQ(Index(wb.WorldBlock()), kEngineOk) << state.strError;
    EXPECT_NE(state.ObjectHead(3), kNullAddr);
}

TEST_F(PlayerWorld, UnlinkAndLinkKeepTheTreeWhole)
{
    ASSERT_EQ(Index(SmallWorld().WorldBlock()), kEngineOk) << state.strError;
    EAddr h1 = state.ObjectHead(1), h2 = state.ObjectHead(2), h3 = state.ObjectHead(3);
    EXPECT_EQ(UnlinkObject(state, h1), 0);
    // The root's children now start at 2, and 1 is loose.
    EXPECT_EQ(static_cast<EAddr>(state.ObjectHead(0) + LoadI32(state.arena.Host(state.ObjectHead(0)) + 8)),
              h2);
    EXPECT_EQ(LoadU32(state.arena.Host(h1) + ObjectHead::kParent), kNullAddr);
    EXPECT_EQ(LinkObjectUnder(state, h1, h2), 0);
    // The chain is now 0, 2, 1, 3, which puts object 3 at depth 3. It moved along with 1 because
    // only the links of 1 were changed.
    EXPECT_EQ(ObjectDepth(state, h3), 3);
    // An object never goes under its own subtree, nor the root anywhere.
    EXPECT_EQ(LinkObjectUnder(state, h1, h3), -1);
    EXPECT_EQ(LinkObjectUnder(state, state.ObjectHead(0), h2), -1);
    // An address 4 bytes into a head is not a head, so it is refused and not edited as though it
    // were one.
    EXPECT_EQ(UnlinkObject(state, h1 + 4), -1);
    // The edited block still indexes as a whole tree.
    ASSERT_EQ(InitWorld(state, world, cbWorld), kEngineOk) << state.strError;
    EXPECT_EQ(LoadU32(state.arena.Host(state.ObjectHead(1)) + ObjectHead::kParent), state.ObjectHead(2));
}

TEST_F(PlayerWorld, MoveBlockBytesReplacesARangeAndRefusesWhatDoesNotFit)
{
    EAddr block = EngineAlloc(state.arena, 0); // 256 bytes
    uint8_t* pb = state.arena.Host(block);
    for (int i = 0; i < 10; ++i)
        pb[i] = static_cast<uint8_t>('a' + i);
    EAddr source = EngineAlloc(state.arena, 0);
    std::memcpy(state.arena.Host(source), "XYZ", 3);
    // Replace "cd" by "XYZ": the tail "efghij" moves one byte up, within a room of 12 bytes.
    EXPECT_EQ(MoveBlockBytes(state, block + 2, 3, 2, block + 12, source, 6), 9);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pb), 11), std::string("abXYZefghij"));
    struct Case
    {
        const char* pszName;
        uint32_t cbInsert, cbRemove, offEnd;
        EAddr source;
        uint32_t cbAfter;
    };
    // With 9 tail bytes from offset 2, inserting 3 would end at 14, past a room of 12. In the last
    // case the 3 source bytes start at 254 of a 256-byte block, so one of them lies outside it.
    const Case refused[] = {
        {"past the room", 3, 0, 12, source, 9},
        {"past the block", 300, 0, 1000, source, 9},
        {"removes past the block", 0, 300, 256, kNullAddr, 9},
        {"source past its block", 3, 0, 256, source + 254, 9},
    };
    for (const Case& c : refused)
    {
        int32_t r =
            MoveBlockBytes(state, block + 2, c.cbInsert, c.cbRemove, block + c.offEnd, c.source, c.cbAfter);
        EXPECT_LT(r, 0) << c.pszName;
        // Bit 15 must be set as well, so that a caller that keeps only the low 16 bits of the
        // result still sees a negative number.
        EXPECT_NE(r & 0x8000, 0) << c.pszName;
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pb), 11), std::string("abXYZefghij"))
        << "refusals change nothing";
    // Removing with zeros inserted.
    EXPECT_EQ(MoveBlockBytes(state, block + 2, 1, 3, block + 12, kNullAddr, 6), 7);
    // The length is given explicitly because the inserted zero would otherwise end the string
    // after "ab".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pb), 9), std::string("ab\0efghij", 9));
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

TEST_F(PlayerWorld, RebaseKeepsTheWorldPositionThroughTheMathsHooks)
{
    ASSERT_EQ(Index(SmallWorld().WorldBlock()), kEngineOk) << state.strError;
    // The conversion depends on the hooks in state.maths. Without them the call is refused, and
    // the position stays as it was.
    EXPECT_EQ(RebaseObjectPosition(state, 0, state.ObjectHead(2), state.ObjectHead(3)), -1) << "no maths yet";
    // Unrotated stand-ins: a point moves by the positions up the chain.
    auto chainOffset = [&](uint16_t n, int axis)
    {
        int32_t v = 0;
        // The sum includes the object itself and runs up to the head whose parent is null, so it
        // gives the world position as long as nothing is rotated.
        for (EAddr h = state.ObjectHead(n); h != kNullAddr;
             h = LoadU32(state.arena.Host(h) + ObjectHead::kParent))
            v += LoadI32(state.arena.Host(h) + ObjectHead::kPosition + 4 * axis);
        return v;
    };
    state.maths.objectToWorld =
        [&](int32_t& x, int32_t& y, int32_t& z, uint16_t n, int32_t, int16_t&, int16_t&, int16_t&)
    {
        x += chainOffset(n, 0);
        y += chainOffset(n, 1);
        z += chainOffset(n, 2);
    };
    state.maths.worldToObject = [&](int32_t& x, int32_t& y, int32_t& z, uint16_t n)
    {
        x -= chainOffset(n, 0);
        y -= chainOffset(n, 1);
        z -= chainOffset(n, 2);
    };
    auto put = [&](uint16_t n, int32_t x)
    { StoreI32(state.arena.Host(state.ObjectHead(n)) + ObjectHead::kPosition, x); };
    put(1, 100);
    put(2, 1000);
    put(3, 5);
    // The rebase comes before the link, while object 3 still hangs under 1 and its chain gives
    // world x 100 + 5 = 105. Relative to object 2 at 1000 that is -895. Linking first would have
    // the old position read against the new parent.
    EXPECT_EQ(RebaseObjectPosition(state, 0, state.ObjectHead(2), state.ObjectHead(3)), 0);
    ASSERT_EQ(LinkObjectUnder(state, state.ObjectHead(3), state.ObjectHead(2)), 0);
    EXPECT_EQ(LoadI32(state.arena.Host(state.ObjectHead(3)) + ObjectHead::kPosition), 105 - 1000);
    EXPECT_EQ(chainOffset(3, 0), 105);

    // Into the tree: object 4 (loose, at x 2000) goes under the smallest box that holds it.
    auto size = [&](uint16_t n, int32_t s)
    {
        for (int a = 0; a < 3; ++a)
            StoreI32(state.arena.Host(state.ObjectHead(n)) + ObjectHead::kSize + 4 * a, s);
    };
    // Along x, object 1 covers -4900 to 5100 and object 2 covers -500 to 2500. Both hold 2000, so
    // only the size decides between them.
    size(1, 5000);   // x 100 +- 5000 holds it
    size(2, 1500);   // x 1000 +- 1500 holds it, and is smaller
    size(3, 100000); // under 2 now, but far larger
    put(4, 2000);
    EXPECT_EQ(LinkObjectIntoTree(state, state.ObjectHead(4)), 0);
    EXPECT_EQ(LoadU32(state.arena.Host(state.ObjectHead(4)) + ObjectHead::kParent), state.ObjectHead(2));
    EXPECT_EQ(chainOffset(4, 0), 2000);
    // Nothing holds it: the root takes it.
    put(4, 900000 - 1000);
    EXPECT_EQ(LinkObjectIntoTree(state, state.ObjectHead(4)), 0);
    EXPECT_EQ(LoadU32(state.arena.Host(state.ObjectHead(4)) + ObjectHead::kParent), state.ObjectHead(0));
    EXPECT_EQ(chainOffset(4, 0), 900000);
    EXPECT_EQ(LinkObjectIntoTree(state, state.ObjectHead(0)), -1);
}

TEST(InsertPrefsBytes, InsertsReplacesAndGrowsTheBlock)
{
    EngineState state(16 * 1024 * 1024);
    const uint8_t abHello[] = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(InsertPrefsBytes(state, 0, 5, 0, abHello), 0);
    const uint8_t abXY[] = {'X', 'Y'};
    // The arguments are the offset, the bytes inserted, the bytes removed and the source, so two
    // bytes replace the three at offset 1.
    EXPECT_EQ(InsertPrefsBytes(state, 1, 2, 3, abXY), 0); // "ell" becomes "XY"
    EXPECT_EQ(std::string(reinterpret_cast<char*>(state.arena.Host(state.prefs)), state.cbPrefs), "hXYo");
    // The block is 4 bytes long, so only one byte follows offset 3 and two cannot be removed.
    EXPECT_EQ(InsertPrefsBytes(state, 3, 1, 2, abXY), -1) << "replaces past the end";
    std::vector<uint8_t> big(1000, 'z');
    // An offset equal to the length appends. Bytes 3 and 1003 are checked below to show that the
    // old content survives the growth and that the new bytes reach the end.
    EXPECT_EQ(InsertPrefsBytes(state, 4, 1000, 0, big.data()), 0);
    EXPECT_EQ(state.cbPrefs, 1004u);
    EXPECT_EQ(state.arena.Host(state.prefs)[3], 'o');
    EXPECT_EQ(state.arena.Host(state.prefs)[1003], 'z');
    EXPECT_TRUE(state.arena.Contains(state.prefs, 1004));
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

TEST_F(PlayerWorld, InitWorldResetsThePartsThatOwnWorldState)
{
    std::vector<std::string> log;
    state.worldStart.closeFileSlots = [&] { log.push_back("files"); };
    state.worldStart.resetMessagePool = [&] { log.push_back("messages"); };
    state.worldStart.closeDdeConversations = [&] { log.push_back("dde"); };
    state.worldStart.relightWorld = [&](EAddr root, int32_t)
    {
        // The hook is given the root's head and the index already knows it, so relighting has to
        // come after the indexing.
        EXPECT_EQ(root, state.ObjectHead(0));
        log.push_back("relight");
    };
    state.worldStart.closeFocusDialogChain = [&] { log.push_back("dialogs"); };
    ASSERT_EQ(Index(SmallWorld().WorldBlock()), kEngineOk);
    // The order matters as well as the set of calls. The relight and dialog hooks stay silent
    // here, since the flag and the run mode set below are not yet in place.
    EXPECT_EQ(log, (std::vector<std::string>{"files", "messages", "dde"}));
    log.clear();
    state.uEngineFlags = 0x100;
    state.views.uRunMode = kRunModeRunning;
    ASSERT_EQ(InitWorld(state, world, cbWorld), kEngineOk);
    EXPECT_EQ(log, (std::vector<std::string>{"files", "messages", "dde", "relight", "dialogs"}));
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

TEST_F(PlayerWorld, EditsTrustNoLinkOrParentWordThatAProgramCouldHaveWritten)
{
    ASSERT_EQ(Index(SmallWorld().WorldBlock()), kEngineOk) << state.strError;
    EAddr h1 = state.ObjectHead(1), h3 = state.ObjectHead(3);
    // The parent word lies in memory that a program can write, so edits must check that it leads
    // to a head before following it. Both the unlink and the depth count have to refuse this one.
    StoreU32(state.arena.Host(h3) + ObjectHead::kParent, 0xFFFFFF00);
    EXPECT_EQ(UnlinkObject(state, h3), -1);
    EXPECT_EQ(ObjectDepth(state, h3), -1);
    StoreU32(state.arena.Host(h3) + ObjectHead::kParent, h1);
    // Now the parent is right but its first-child offset leads outside the block. Unlinking has to
    // find the object in that chain, so it must fail without reading there.
    StoreI32(state.arena.Host(h1) + ObjectHead::kFirstChild, 0x7FFFFFF0);
    EXPECT_EQ(UnlinkObject(state, h3), -1) << "its parent's child chain leads nowhere";
    StoreI32(state.arena.Host(h1) + ObjectHead::kFirstChild, static_cast<int32_t>(h3 - h1));
    // With both words restored the same call succeeds, which shows that the refusals above left
    // the object linked and usable.
    EXPECT_EQ(UnlinkObject(state, h3), 0);
}

} // namespace
} // namespace Quillomere::Test
