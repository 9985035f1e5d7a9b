// The network settings command (297): what its dialog shows from the defaults, the preferences and the
// configuration, when it is shown again, and how the record is removed, overwritten or inserted on OK.
#include "Engine/configrecords.h"
#include "Engine/headlessengine.h"
#include "Engine/systemcommands.h"
#include "Engine/tests/records_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <functional>

namespace Quillomere::Test
{
namespace
{

// The record's five settings as the tests write them.
struct Settings
{
    int16_t iFirst = 1;
    // Holds the stored or the shown value, depending on where it is used: the dialog shows one
    // more than the record stores, so a stored 0 appears as 1.
    int16_t iSecond = 0;
    int32_t a = 30000, b = 1500, c = 100;
    bool operator==(const Settings&) const = default;
};

// Packs the fields at offsets 0, 2, 4, 8 and 12. The same 16 bytes serve as a record's data and as
// the front of the dialog's bound data, so SettingsOf has to read the same offsets.
Raw DataOf(const Settings& s)
{
    Raw ab(16, 0);
    StoreI16(&ab[0], s.iFirst);
    StoreI16(&ab[2], s.iSecond);
    StoreI32(&ab[4], s.a);
    StoreI32(&ab[8], s.b);
    StoreI32(&ab[12], s.c);
    return ab;
}

// Reads without a length check, so the caller must pass at least 16 bytes.
Settings SettingsOf(std::span<const uint8_t> ab)
{
    return {LoadI16(&ab[0]), LoadI16(&ab[2]), LoadI32(&ab[4]), LoadI32(&ab[8]), LoadI32(&ab[12])};
}

// What the dialog showed: its settings as bound data and its block flag.
struct Shown
{
    Settings settings;
    // 1 when the preferences are the chosen block, 0 when it is the configuration.
    uint8_t bPreferences = 0;
    bool operator==(const Shown&) const = default;
};

struct NetworkSettings : ::testing::Test
{
    HeadlessEngine engine{32, 16, 64 * 1024 * 1024};
    // Refers into engine, which therefore has to be declared before it.
    EngineState& state = engine.State();
    std::vector<Shown> shown;
    // Per showing: the edit the user makes, then the answer.
    std::deque<std::pair<std::function<void(Settings&, uint8_t&)>, int32_t>> answers;
    int cOutOfMemory = 0;

    NetworkSettings()
    {
        // Stands in for the user while the command runs: it records what was shown, then plays the
        // next queued answer. With the queue empty it cancels, so a command that shows its dialog
        // once too often still ends.
        engine.System().dialogs.network = [this](std::span<uint8_t> data)
        {
            EXPECT_EQ(data.size(), kNetworkDataLength);
            shown.push_back({SettingsOf(data), data[kNetworkDataBlockFlag]});
            if (answers.empty())
                return kDialogAnswerCancel;
            // Copied out of the queue, because pop_front destroys the entry before its edit is
            // called.
            auto [edit, answer] = answers.front();
            answers.pop_front();
            Settings s = SettingsOf(data);
            if (edit)
                edit(s, data[kNetworkDataBlockFlag]);
            // Writes back the 16 bytes of settings and nothing behind them; the block flag is
            // changed directly in the bound data by the edit.
            const Raw ab = DataOf(s);
            std::copy(ab.begin(), ab.end(), data.begin());
            return answer;
        };
        engine.System().dialogs.outOfMemory = [this] { ++cOutOfMemory; };
    }
    void Prefs(const Raw& ab) { LoadBlock(state.arena, state.prefs, state.cbPrefs, ab); }
    void Config(const Raw& ab) { LoadBlock(state.arena, state.world.config, state.world.cbConfig, ab); }
    Raw PrefsImage() const { return BlockImage(state.arena, state.prefs, state.cbPrefs); }
    Raw ConfigImage() const { return BlockImage(state.arena, state.world.config, state.world.cbConfig); }
    void Run() { engine.Commands().DispatchCommand(297); }
    // OK after setting the values.
    void Ok(Settings s, std::optional<uint8_t> flag = std::nullopt)
    {
        // The values are captured by copy since the edit runs later, inside Run. Without a flag
        // the block choice stays as the dialog showed it.
        answers.push_back({[s, flag](Settings& edited, uint8_t& b)
                           {
                               edited = s;
                               if (flag)
                                   b = *flag;
                           },
                           kDialogAnswerOk});
    }
};

TEST_F(NetworkSettings, TheDialogShowsTheDefaultsThenThePreferencesThenTheConfiguration)
{
    const Settings prefs{3, 1, 10, 20, 30};
    const Settings config{5, 2, 40, 50, 60};
    struct Case
    {
        const char* pszWhat;
        std::optional<Raw> prefs;
        std::optional<Raw> config;
        Shown expected;
    };
    // Eight bytes would cover the first three settings, yet the case expects the defaults for all
    // five: a short record is ignored as a whole, not read in part.
    Raw shortRecord = RecordBlock({{kNetworkRecordType, Raw(8, 9)}});
    // The expected second setting is one above the stored one: 1 in the preferences' record shows
    // as 2, and 2 in the configuration's as 3. The flag is 0 only where the configuration's record
    // supplied the values.
    const Case aCases[] = {
        {"no blocks", std::nullopt, std::nullopt, {{1, 1, 30000, 1500, 100}, 1}},
        {"no records", RecordBlock({{6, {}}}), RecordBlock({}), {{1, 1, 30000, 1500, 100}, 1}},
        {"the preferences' record",
         RecordBlock({{kNetworkRecordType, DataOf(prefs)}}),
         RecordBlock({}),
         {{3, 2, 10, 20, 30}, 1}},
        {"the configuration's wins",
         RecordBlock({{kNetworkRecordType, DataOf(prefs)}}),
         RecordBlock({{kNetworkRecordType, DataOf(config)}}),
         {{5, 3, 40, 50, 60}, 0}},
        {"the last record of a block counts",
         RecordBlock({{kNetworkRecordType, DataOf(config)}, {kNetworkRecordType, DataOf(prefs)}}),
         std::nullopt,
         {{3, 2, 10, 20, 30}, 1}},
        {"a record too short for its fields", shortRecord, std::nullopt, {{1, 1, 30000, 1500, 100}, 1}},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        // The cases share one fixture, so a case without a block would otherwise still see the
        // block of the case before.
        state.prefs = state.world.config = kNullAddr;
        state.cbPrefs = state.world.cbConfig = 0;
        if (c.prefs)
            Prefs(*c.prefs);
        if (c.config)
            Config(*c.config);
        const Raw before = PrefsImage();
        shown.clear();
        state.uModifiedBlocks = 0;
        Run();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], c.expected);
        // Cancel stores nothing.
        EXPECT_EQ(PrefsImage(), before);
        EXPECT_EQ(state.uModifiedBlocks, 0u);
    }
}

TEST_F(NetworkSettings, TheDialogIsShownAgainUntilTheFirstSettingReachesTheShownSecond)
{
    // A record of another type shows that the command leaves its neighbours alone.
    Prefs(RecordBlock({{6, {}}}));
    // The first setting is compared with the second as shown, 3, not with the 2 that would be
    // stored.
    Ok({2, 3, 1, 2, 3});                      // 2 below the shown 3: again
    answers.push_back({nullptr, 0x54000001}); // another answer ends the command
    Run();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_EQ(PrefsImage(), RecordBlock({{6, {}}}));
    shown.clear();
    Ok({2, 3, 1, 2, 3});
    Ok({3, 3, 1, 2, 3}); // equal is enough
    Run();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].settings, (Settings{2, 3, 1, 2, 3})) << "shown again as edited";
    // The second setting is stored one lower than shown.
    EXPECT_EQ(PrefsImage(), RecordBlock({{6, {}}, {kNetworkRecordType, DataOf({3, 2, 1, 2, 3})}}));
    EXPECT_EQ(state.uModifiedBlocks, kModifiedPreferences);
}

TEST_F(NetworkSettings, OkRemovesOverwritesOrInsertsTheRecordOfTheChosenBlock)
{
    const Settings old{4, 1, 7, 8, 9};
    struct Case
    {
        const char* pszWhat;
        Settings ok;
        uint8_t bPreferences;
        Raw prefsAfter;
        Raw configAfter;
        uint32_t uModified;
    };
    // The record sits between two others, so removing or overwriting it must keep both neighbours
    // and their order.
    const Raw prefsBefore = RecordBlock({{6, {1}}, {kNetworkRecordType, DataOf(old)}, {7, {2}}});
    const Raw configBefore = RecordBlock({{10, {3}}});
    // In the last case nothing is removed, but the chosen block is still marked as modified.
    const Case aCases[] = {
        {"a first setting of 1 removes the preferences' record",
         {1, 1, 5, 5, 5},
         1,
         RecordBlock({{6, {1}}, {7, {2}}}),
         configBefore,
         kModifiedPreferences},
        {"others overwrite it in place",
         {6, 2, 5, 5, 5},
         1,
         RecordBlock({{6, {1}}, {kNetworkRecordType, DataOf({6, 1, 5, 5, 5})}, {7, {2}}}),
         configBefore,
         kModifiedPreferences},
        {"the configuration gets a new record before its end",
         {6, 6, 5, 5, 5},
         0,
         prefsBefore,
         RecordBlock({{10, {3}}, {kNetworkRecordType, DataOf({6, 5, 5, 5, 5})}}),
         kModifiedConfiguration},
        {"removing from a block without one leaves it as it was",
         {1, 1, 5, 5, 5},
         0,
         prefsBefore,
         configBefore,
         kModifiedConfiguration},
    };
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        // Both blocks are loaded afresh, since the previous case may have changed them.
        Prefs(prefsBefore);
        Config(configBefore);
        state.uModifiedBlocks = 0;
        Ok(c.ok, c.bPreferences);
        Run();
        EXPECT_EQ(PrefsImage(), c.prefsAfter);
        EXPECT_EQ(ConfigImage(), c.configAfter);
        EXPECT_EQ(state.uModifiedBlocks, c.uModified);
    }
}

TEST_F(NetworkSettings, WithoutAConfigurationBlockThePreferencesTakeTheRecord)
{
    // Flag 0 asks for the configuration, but neither block exists here.
    Ok({2, 2, 1, 1, 1}, 0);
    Run();
    // No preferences block either: the record makes one, header and end marker included.
    EXPECT_EQ(PrefsImage(), RecordBlock({{kNetworkRecordType, DataOf({2, 1, 1, 1, 1})}}));
    EXPECT_EQ(state.world.config, kNullAddr);
}

TEST_F(NetworkSettings, ABlockWithoutRoomGrowsAndOneThatCannotGrowGivesTheOutOfMemoryAlert)
{
    // Blocks of 512 bytes with 20 and with 16 of them free.
    const Raw roomy = RecordBlock({{6, Raw(492 - 256 - 8, 0)}});
    // The new record takes 20 bytes, a 4-byte head and 16 of data. It fills the roomy block
    // exactly, 492 + 20 = 512, while this one would need 516 and has to grow.
    const Raw tight = RecordBlock({{6, Raw(496 - 256 - 8, 0)}});
    ASSERT_EQ(roomy.size(), 492u);
    const Settings ok{2, 2, 1, 1, 1};
    const Raw record = RecordBlock({{kNetworkRecordType, DataOf({2, 1, 1, 1, 1})}}, false);
    for (const auto& [pBlock, cbCapacity] : {std::pair{&roomy, 512u}, std::pair{&tight, 768u}})
    {
        Prefs(*pBlock);
        ASSERT_EQ(BlockCapacity(state.arena, state.prefs), 512u);
        Ok(ok);
        Run();
        EXPECT_EQ(state.cbPrefs, pBlock->size() + 20);
        EXPECT_EQ(BlockCapacity(state.arena, state.prefs), cbCapacity);
        // Builds the expected image by cutting off the 4-byte end marker, adding the record
        // without its block header, and putting the marker back behind it.
        Raw expected(pBlock->begin(), pBlock->end() - 4);
        expected.insert(expected.end(), record.begin() + kBlockHeaderSize, record.end());
        expected.insert(expected.end(), {0xFF, 0xFF, 4, 0});
        EXPECT_EQ(PrefsImage(), expected);
    }
    EXPECT_EQ(cOutOfMemory, 0);
    // With the heap full the block stays as it was and the alert shows.
    Prefs(tight);
    // Filled after the block is loaded, so that the command's attempt to grow it is what fails.
    FillArena(state.arena);
    state.uModifiedBlocks = 0;
    Ok(ok);
    Run();
    EXPECT_EQ(cOutOfMemory, 1);
    EXPECT_EQ(PrefsImage(), tight);
    // A failed insertion must not mark the block as modified; the mark left by the earlier runs
    // was cleared above.
    EXPECT_EQ(state.uModifiedBlocks, 0u);
}

} // namespace
} // namespace Quillomere::Test
