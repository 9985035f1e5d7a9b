// The records walker of the preferences and configuration blocks: walking, damaged blocks, and every edit
// over an engine block (growing through the engine heap) and over a store that cannot grow.
#include "Engine/configrecords.h"
#include "Engine/tests/records_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quillomere::Test
{
namespace
{

// A store over a vector whose capacity is fixed: it never grows.
class FixedStore final : public ConfigBlockStore
{
public:
    FixedStore(Raw ab, uint32_t cbUsed) : m_ab(std::move(ab)), m_cbUsed(cbUsed) {}
    uint8_t* Bytes() const override { return m_ab.empty() ? nullptr : const_cast<uint8_t*>(m_ab.data()); }
    uint32_t Capacity() const override { return static_cast<uint32_t>(m_ab.size()); }
    uint32_t Used() const override { return std::min(m_cbUsed, Capacity()); }
    void SetUsed(uint32_t cb) override { m_cbUsed = cb; }
    bool Reserve(uint32_t cb) override { return cb <= m_ab.size(); }
    void MarkChanged() override { bChanged = true; }
    Raw Image() const { return {m_ab.begin(), m_ab.begin() + Used()}; }
    bool bChanged = false;

private:
    Raw m_ab;
    uint32_t m_cbUsed;
};

FixedStore StoreOf(const Raw& ab, uint32_t cbSpare = 0)
{
    Raw held = ab;
    held.resize(ab.size() + cbSpare);
    return FixedStore(held, static_cast<uint32_t>(ab.size()));
}

// The engine's preferences block holding the image, in a block of its size rounded by the heap.
struct PreferencesRecords : ::testing::Test
{
    EngineState state{16 * 1024 * 1024};
    void Load(const Raw& ab) { LoadBlock(state.arena, state.prefs, state.cbPrefs, ab); }
    Raw Image() const { return BlockImage(state.arena, state.prefs, state.cbPrefs); }
    uint32_t Capacity() const { return BlockCapacity(state.arena, state.prefs); }
};

TEST(ConfigRecords, WalksFindsAndCountsRecordsOfAType)
{
    FixedStore store = StoreOf(RecordBlock({{6, {1, 2, 3, 4}}, {26, Raw(16, 7)}, {6, {}}, {33, {9}}}));
    ConfigRecords records(store);
    const std::vector<ConfigRecord> all = records.All();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[1], (ConfigRecord{264, 26, 20}));
    EXPECT_EQ(records.First(6), (ConfigRecord{256, 6, 8}));
    EXPECT_EQ(records.Last(6), (ConfigRecord{284, 6, 4}));
    EXPECT_EQ(records.Nth(6, 1), records.Last(6));
    EXPECT_FALSE(records.Nth(6, 2));
    EXPECT_FALSE(records.First(10));
    EXPECT_EQ(records.End(), 293u);
    EXPECT_TRUE(records.HasEndMarker());
    EXPECT_FALSE(records.Damaged());
    EXPECT_EQ(records.Data(*records.First(6)).size(), 4u);
    EXPECT_EQ(records.Data(*records.First(6))[3], 4);
    // A record offset the walk does not reach is no record.
    EXPECT_TRUE(records.Bytes({258, 6, 8}).empty());
}

// Damage ends the walk where it starts; nothing after it is read, whatever the bytes say.
TEST(ConfigRecords, ADamagedBlockEndsTheWalkAtTheDamage)
{
    struct Case
    {
        const char* pszWhat;
        Raw ab;
        uint32_t offEnd;
        size_t cRecords;
        bool bDamaged;
    };
    Raw tooShort = RecordBlock({{6, {1, 2}}, {26, Raw(16, 0)}});
    StoreU16(&tooShort[262 + 2], 3);
    Raw pastEnd = RecordBlock({{6, {1, 2}}, {26, Raw(16, 0)}});
    StoreU16(&pastEnd[262 + 2], 400);
    Raw torn = RecordBlock({{6, {1, 2}}}, false);
    torn.push_back(26);
    torn.push_back(0);
    const Case aCases[] = {
        {"length below the head", tooShort, 262, 1, true},
        {"length past the bytes in use", pastEnd, 262, 1, true},
        {"a torn head at the end", torn, 262, 1, true},
        {"no end marker", RecordBlock({{6, {1, 2}}}, false), 262, 1, false},
        {"shorter than the header", Raw(100, 0), 100, 0, false},
        {"no block", Raw(), 0, 0, false},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        FixedStore store = StoreOf(c.ab);
        ConfigRecords records(store);
        EXPECT_EQ(records.All().size(), c.cRecords);
        EXPECT_EQ(records.End(), c.offEnd);
        EXPECT_EQ(records.Damaged(), c.bDamaged);
        EXPECT_FALSE(records.HasEndMarker());
        EXPECT_FALSE(records.First(26));
    }
}

TEST_F(PreferencesRecords, InsertsBeforeTheEndGrowingThroughTheEngineHeapAndMarksTheBlockChanged)
{
    Load(RecordBlock({{6, {1}}}));
    ASSERT_EQ(Capacity(), 512u);
    ArenaConfigBlock prefs = PreferencesBlock(state);
    ConfigRecords records(prefs);
    // 261 + 20 bytes fit the 512 of the block: no growing.
    ConfigRecord inserted;
    ASSERT_EQ(records.InsertBeforeEnd(26, Raw(16, 5), 36, &inserted), ConfigEdit::Done);
    EXPECT_EQ(inserted, (ConfigRecord{261, 26, 20}));
    EXPECT_EQ(state.uModifiedBlocks, kModifiedPreferences);
    EXPECT_EQ(Capacity(), 512u);
    // A record that does not fit grows the block by the step or by what it needs, whichever is more.
    ASSERT_EQ(records.InsertBeforeEnd(40, Raw(240, 1), 36), ConfigEdit::Done);
    EXPECT_EQ(Capacity(), 768u);
    EXPECT_EQ(state.cbPrefs, 285u + 244u);
    EXPECT_EQ(Image(), RecordBlock({{6, {1}}, {26, Raw(16, 5)}, {40, Raw(240, 1)}}));
    ASSERT_EQ(records.InsertBeforeEnd(41, Raw(300, 2), 36), ConfigEdit::Done);
    EXPECT_EQ(Capacity(), 1024u) << "529 + 304 bytes need more than the 36-byte step";
    EXPECT_TRUE(records.HasEndMarker());
    EXPECT_EQ(records.All().size(), 4u);
}

TEST_F(PreferencesRecords, ABlockWithoutHeaderOrMarkerGetsThemWithItsFirstRecord)
{
    // No preferences block at all: the first record makes one.
    ArenaConfigBlock prefs = PreferencesBlock(state);
    ConfigRecords records(prefs);
    ASSERT_EQ(records.InsertBeforeEnd(26, Raw(16, 3)), ConfigEdit::Done);
    EXPECT_EQ(Image(), RecordBlock({{26, Raw(16, 3)}}));
    // A block that ends without a marker gets one after the new record.
    Load(RecordBlock({{6, {1}}}, false));
    ASSERT_EQ(records.InsertBeforeEnd(7, Raw{}), ConfigEdit::Done);
    EXPECT_EQ(Image(), RecordBlock({{6, {1}}, {7, {}}}));
}

TEST_F(PreferencesRecords, EditsRecordsInPlaceAfterOthersAndAway)
{
    Load(RecordBlock({{6, {1, 1}}, {26, Raw(16, 0)}, {33, {3}}}));
    ArenaConfigBlock prefs = PreferencesBlock(state);
    ConfigRecords records(prefs);
    const ConfigRecord six = *records.First(6);
    ConfigRecord driver;
    ASSERT_EQ(records.InsertAfter(six, 32, Raw{'d'}, 0, &driver), ConfigEdit::Done);
    EXPECT_EQ(driver, (ConfigRecord{262, 32, 5}));
    ASSERT_EQ(records.Overwrite(*records.First(26), Raw(16, 9)), ConfigEdit::Done);
    // A longer record: its length word follows.
    ConfigRecord grown;
    ASSERT_EQ(records.SpliceData(*records.First(33), 1, 0, Raw{4, 5}, 0, &grown), ConfigEdit::Done);
    EXPECT_EQ(grown.cb, 7u);
    EXPECT_EQ(Image(), RecordBlock({{6, {1, 1}}, {32, {'d'}}, {26, Raw(16, 9)}, {33, {3, 4, 5}}}));
    ASSERT_EQ(records.Remove(*records.First(26)), ConfigEdit::Done);
    ASSERT_EQ(records.Overwrite(*records.First(6), Raw{2}), ConfigEdit::Done);
    EXPECT_EQ(Image(), RecordBlock({{6, {2}}, {32, {'d'}}, {33, {3, 4, 5}}}));
}

// An edit of a record the walk does not find, or past the record's data, is refused and changes nothing.
TEST_F(PreferencesRecords, StaleOrOutOfRangeEditsChangeNothing)
{
    Load(RecordBlock({{6, {1, 1}}, {26, Raw(16, 0)}}));
    const Raw before = Image();
    ArenaConfigBlock prefs = PreferencesBlock(state);
    ConfigRecords records(prefs);
    const ConfigRecord stale{256, 6, 7};
    const ConfigRecord inside{258, 26, 20};
    EXPECT_EQ(records.Remove(stale), ConfigEdit::Refused);
    EXPECT_EQ(records.Overwrite(inside, Raw{1}), ConfigEdit::Refused);
    EXPECT_EQ(records.InsertAfter(stale, 7, Raw{}), ConfigEdit::Refused);
    EXPECT_EQ(records.SpliceData(*records.First(6), 1, 2, Raw{}), ConfigEdit::Refused);
    EXPECT_EQ(records.SpliceData(*records.First(6), 0, 0, Raw(0xFFFF, 0)), ConfigEdit::Refused);
    EXPECT_EQ(records.Splice(state.cbPrefs, 1, nullptr, 0), ConfigEdit::Refused);
    EXPECT_EQ(records.InsertBeforeEnd(-2, Raw{}), ConfigEdit::Refused);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(state.uModifiedBlocks, 0u);
}

TEST(ConfigRecords, ABlockThatCannotGrowIsLeftAsItWas)
{
    const Raw ab = RecordBlock({{6, {1}}}, false);
    FixedStore store = StoreOf(ab, 10);
    ConfigRecords records(store);
    // The record fits the 10 spare bytes, the end marker it needs as well does not.
    EXPECT_EQ(records.InsertBeforeEnd(26, Raw{1, 2, 3, 4}), ConfigEdit::NoMemory);
    EXPECT_EQ(records.SpliceData(*records.First(6), 0, 0, Raw(20, 0)), ConfigEdit::NoMemory);
    EXPECT_EQ(store.Image(), ab);
    EXPECT_FALSE(store.bChanged);
    EXPECT_EQ(records.InsertBeforeEnd(26, Raw{1, 2}), ConfigEdit::Done);
    EXPECT_TRUE(store.bChanged);
}

} // namespace
} // namespace Quillomere::Test
