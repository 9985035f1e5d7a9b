// InstallDevice: the driver-name record after the type-6 record, the new entry of the device list with every
// size that counts it, the follow-ups, and the refusals that leave the preferences byte for byte.
#include "Engine/configrecords.h"
#include "Engine/deviceinstall.h"
#include "Engine/tests/records_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Quillomere::Test
{
namespace
{

// One listed device of a class. The settings are held without a count byte, because the list
// stores their length as the i16 n in front of them.
struct Entry
{
    int16_t iDevice;
    Raw settings;
};

// A device list: per class {u16 class, u16 size, u16 count, entries {i16 number, u8 0, i16 n, n bytes}},
// then the end class.
Raw DeviceList(std::initializer_list<std::pair<uint16_t, std::vector<Entry>>> classes)
{
    Raw ab;
    for (const auto& [uClass, entries] : classes)
    {
        // Offsets are kept instead of pointers, because later resizes may move the vector's bytes.
        const size_t at = ab.size();
        ab.resize(at + 6);
        StoreU16(&ab[at], uClass);
        StoreU16(&ab[at + 4], static_cast<uint16_t>(entries.size()));
        for (const Entry& e : entries)
        {
            const size_t j = ab.size();
            // The resize fills with zeros, which leaves the third byte of the entry head at its
            // required 0.
            ab.resize(j + 5);
            StoreI16(&ab[j], e.iDevice);
            StoreI16(&ab[j + 3], static_cast<int16_t>(e.settings.size()));
            ab.insert(ab.end(), e.settings.begin(), e.settings.end());
        }
        // The size counts the class head as well and is known only once the entries are in. Class
        // 5 of kList gives 6 + (5 + 2) + (5 + 0) = 18.
        StoreU16(&ab[at + 2], static_cast<uint16_t>(ab.size() - at));
    }
    // The end class is a bare 0xFFFF with no size or count, so it adds two bytes.
    ab.insert(ab.end(), {0xFF, 0xFF});
    return ab;
}

Raw DriverRecordData(const std::string& str)
{
    // The record data has a fixed length and the name is padded with zeros. The copy relies on
    // names no longer than kDriverNameBytes.
    Raw ab(kDriverNameBytes, 0);
    std::copy(str.begin(), str.end(), ab.begin());
    return ab;
}

// {i8 count, bytes}
Raw Settings(const Raw& ab)
{
    // This is the form InstallDevice takes its settings in: {1, 2, 3} becomes {3, 1, 2, 3}. In the
    // list the same bytes follow a two-byte length instead.
    Raw out{static_cast<uint8_t>(ab.size())};
    out.insert(out.end(), ab.begin(), ab.end());
    return out;
}

// Runs InstallDevice on a real engine state, with the two follow-up services replaced by a counter
// and a log of names, so a test can tell whether an install got as far as its follow-ups.
struct DeviceInstall : ::testing::Test
{
    EngineState state{16 * 1024 * 1024};
    int cReloads = 0;
    std::vector<std::string> imported;
    DeviceInstall()
    {
        state.services.reloadControlTable = [this] { ++cReloads; };
        state.services.importResourceDialogs = [this](const std::string& str) { imported.push_back(str); };
    }
    void Prefs(const Raw& ab) { LoadBlock(state.arena, state.prefs, state.cbPrefs, ab); }
    Raw Image() const { return BlockImage(state.arena, state.prefs, state.cbPrefs); }
};

// 32 bytes in all: 18 for class 5, 12 for class 6 and 2 for the end class. The damage offsets and
// the block size worked out further down depend on this layout.
const Raw kList = DeviceList({{5, {{1, {0xA, 0xB}}, {2, {}}}}, {6, {{1, {7}}}}});

TEST_F(DeviceInstall, AddsTheDriverRecordAfterTypeSixAndTheEntryAtTheEndOfItsClass)
{
    Prefs(RecordBlock({{2, {1}},
                       {kPrefsDriverSection, {}},
                       {kPrefsDriverName, DriverRecordData("OLD.DRV")},
                       {kPrefsDeviceList, kList},
                       {9, {}}}));
    const Raw settings = Settings({1, 2, 3});
    // A null resource file is allowed and imports nothing, while the control table is still
    // reloaded.
    EXPECT_EQ(InstallDevice(state, "NEW.DRV", nullptr, 5, 3, settings.data()), 0);
    const Raw list = DeviceList({{5, {{1, {0xA, 0xB}}, {2, {}}, {3, {1, 2, 3}}}}, {6, {{1, {7}}}}});
    EXPECT_EQ(Image(), RecordBlock({{2, {1}},
                                    {kPrefsDriverSection, {}},
                                    {kPrefsDriverName, DriverRecordData("NEW.DRV")},
                                    {kPrefsDriverName, DriverRecordData("OLD.DRV")},
                                    {kPrefsDeviceList, list},
                                    {9, {}}}));
    ArenaConfigBlock prefs = PreferencesBlock(state);
    ConfigRecords records(prefs);
    // The new record stands before the older one of the same type, so First finds the new driver.
    EXPECT_EQ(records.First(kPrefsDriverName)->cb, kDriverNameRecordLength);
    // 4 bytes of record head, the old list, and 8 for the new entry: a 5-byte head and 3 settings
    // bytes. The class size grows by the same 8, from 18 to 26.
    EXPECT_EQ(records.First(kPrefsDeviceList)->cb, 4 + kList.size() + 8);
    EXPECT_EQ(state.uModifiedBlocks, kModifiedPreferences);
    EXPECT_EQ(cReloads, 1);
    EXPECT_TRUE(imported.empty());
    // The new entry is listed now: a second install of the number is refused.
    const Raw after = Image();
    EXPECT_EQ(InstallDevice(state, "NEW.DRV", nullptr, 5, 3, settings.data()), -1);
    EXPECT_EQ(Image(), after);
}

TEST_F(DeviceInstall, TheDeviceListMayComeBeforeTheDriverSectionAndTheResourceFileIsImported)
{
    Prefs(RecordBlock({{kPrefsDeviceList, kList}, {kPrefsDriverSection, {1}}}));
    const Raw none = Settings({});
    // A count of 0 still makes an entry, just its 5-byte head. The resource file may carry a path,
    // unlike the driver name.
    EXPECT_EQ(InstallDevice(state, "A.DLL", "/some/where/A.RES", 6, 4, none.data()), 0);
    EXPECT_EQ(Image(), RecordBlock({{kPrefsDeviceList,
                                     DeviceList({{5, {{1, {0xA, 0xB}}, {2, {}}}}, {6, {{1, {7}}, {4, {}}}}})},
                                    {kPrefsDriverSection, {1}},
                                    {kPrefsDriverName, DriverRecordData("A.DLL")}}));
    EXPECT_EQ(imported, std::vector<std::string>{"/some/where/A.RES"});
}

TEST_F(DeviceInstall, WithoutTheDriverSectionOnlyTheResourceFileIsRead)
{
    const Raw before = RecordBlock({{kPrefsDeviceList, kList}});
    Prefs(before);
    // Null settings are accepted here and the call still answers 0, since nothing is written to
    // the list.
    EXPECT_EQ(InstallDevice(state, "A.DLL", "A.RES", 5, 9, nullptr), 0);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(cReloads, 0);
    EXPECT_EQ(imported.size(), 1u);
}

// Every refusal leaves the preferences byte for byte as they were and reads no resource file.
TEST_F(DeviceInstall, RefusalsLeaveThePreferencesAsTheyWere)
{
    Raw damagedList = kList;
    // Class 6 is asked for in this case, so the walk has to step over the damaged class 5 record
    // to reach it.
    StoreU16(&damagedList[2], 200); // the first class record runs past the list
    Raw damagedEntry = kList;
    // 6 skips the class head and 3 the number and zero byte of the entry, which lands on its
    // settings length.
    StoreI16(&damagedEntry[6 + 3], 50); // its first entry's settings run past the class record
    Raw damagedBlock = RecordBlock({{kPrefsDriverSection, {}}, {kPrefsDeviceList, kList}});
    StoreU16(&damagedBlock[kBlockHeaderSize + 2], 3000); // the walk ends at the first record
    struct Case
    {
        const char* pszWhat;
        Raw prefs;
        // Null stands for the 80-character name built below the table.
        const char* pszDriver;
        int16_t iClass;
        int16_t iDevice;
    };
    const auto with = [](const Raw& list) {
        return RecordBlock({{kPrefsDriverSection, {}}, {kPrefsDeviceList, list}});
    };
    const Case aCases[] = {
        {"no device list", RecordBlock({{kPrefsDriverSection, {}}}), "A.DLL", 5, 3},
        {"no preferences block", Raw(), "A.DLL", 5, 3},
        {"a class without a record", with(kList), "A.DLL", 4, 3},
        {"a number already listed", with(kList), "A.DLL", 5, 2},
        {"a damaged class record", with(damagedList), "A.DLL", 6, 3},
        {"a damaged entry", with(damagedEntry), "A.DLL", 5, 3},
        {"a damaged block", damagedBlock, "A.DLL", 5, 3},
        {"a driver in another folder", with(kList), "../A.DLL", 5, 3},
        {"a driver with a path", with(kList), "sub/A.DLL", 5, 3},
        {"a driver with a drive", with(kList), "C:A.DLL", 5, 3},
        {"no driver name", with(kList), "", 5, 3},
        {"a driver name longer than its record holds", with(kList), nullptr, 5, 3},
    };
    const std::string strLong(80, 'D');
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.pszWhat);
        // Drops the block of the case before, so that the case with an empty image really runs
        // without a preferences block.
        state.prefs = kNullAddr;
        state.cbPrefs = 0;
        if (!c.prefs.empty())
            Prefs(c.prefs);
        // Cleared after loading, so the mark checked below can come only from the install.
        state.uModifiedBlocks = 0;
        const Raw settings = Settings({1});
        EXPECT_EQ(InstallDevice(state, c.pszDriver ? c.pszDriver : strLong.c_str(), "A.RES", c.iClass,
                                c.iDevice, settings.data()),
                  -1);
        EXPECT_EQ(Image(), c.prefs);
        EXPECT_EQ(state.uModifiedBlocks, 0u);
    }
    EXPECT_TRUE(imported.empty());
    EXPECT_EQ(cReloads, 0);
}

TEST_F(DeviceInstall, APreferencesBlockThatCannotGrowIsRefusedWhole)
{
    // The driver record would fit the block's spare bytes, the entry as well would not.
    const Raw before = RecordBlock({{kPrefsDriverSection, {}},
                                    {kPrefsDeviceList, kList},
                                    {1, Raw(512 - 256 - 4 - 4 - 4 - kList.size() - 4 - 86, 0)}});
    // The heap gives this block 512 bytes, so exactly 86 are spare. The filler record is sized
    // from the rest: 256 header, 4 + 4 + 4 record heads, 32 list bytes and a 4-byte end marker.
    ASSERT_EQ(before.size(), 512u - 86u);
    Prefs(before);
    // Filled after the load, so that the block has its place but finds no room to grow.
    FillArena(state.arena);
    const Raw settings = Settings({1, 2, 3});
    EXPECT_EQ(InstallDevice(state, "A.DLL", nullptr, 5, 3, settings.data()), -1);
    // A driver record without its list entry would show here, so both edits must succeed or
    // neither may remain.
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(state.uModifiedBlocks, 0u);
}

} // namespace
} // namespace Quillomere::Test
