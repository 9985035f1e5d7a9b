// The open proportional devices: opening and closing through their slots, the device list's settings, the
// input poll over the list, reopening (codes 122 and 271) and the input-device settings dialog (121).
#include "Engine/tests/world_fixture.h"

#include "Engine/commands.h"
#include "Engine/configrecords.h"
#include "Engine/deviceinstall.h"
#include "Engine/headlessengine.h"
#include "Engine/inputdevices.h"
#include "Engine/systemcommands.h"
#include "Engine/tables.h"

#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

struct DeviceSpec
{
    int16_t iDevice;
    ByteVector abSettings;
};

// A class record of the device list: {u16 class, u16 size from the class code, u16 count, entries}.
ByteVector ClassRecord(uint16_t uClass, const std::vector<DeviceSpec>& devices)
{
    ByteVector entries;
    for (const DeviceSpec& d : devices)
    {
        // An entry is 5 bytes of head (number, one byte, length) followed by its settings. The
        // offsets that the damaged lists patch below are counted from this layout.
        PutI16(entries, d.iDevice);
        entries.push_back(1);
        PutI16(entries, static_cast<int16_t>(d.abSettings.size()));
        entries.insert(entries.end(), d.abSettings.begin(), d.abSettings.end());
    }
    ByteVector ab;
    PutU16(ab, uClass);
    // The size covers the 6 bytes of the record's own head as well, so a reader can step from
    // record to record by it: one entry with 2 bytes of settings gives 6 + 5 + 2 = 13.
    PutU16(ab, static_cast<uint16_t>(6 + entries.size()));
    PutU16(ab, static_cast<uint16_t>(devices.size()));
    ab.insert(ab.end(), entries.begin(), entries.end());
    return ab;
}

// A settings record's data: the dialog's name at 0, the device type's name at 16, a sensitivity at 34 and
// the first axis's positive word.
ByteVector SettingsRecord(const std::string& strDialog, const std::string& strType, uint8_t uSensitivity)
{
    ByteVector ab(300, 0);
    // The names end at the zeros the vector was filled with, so a dialog name may be at most 15
    // bytes long before it runs into the type name. EDIT_D_SBALL has 12.
    std::copy(strDialog.begin(), strDialog.end(), ab.begin());
    std::copy(strType.begin(), strType.end(), ab.begin() + 16);
    ab[34] = uSensitivity;
    StoreU32(ab.data() + 256, 0x46000008);
    return ab;
}

// A shell that counts the loads of settings records.
class CountingShell : public HeadlessShellServices
{
public:
    void UpdateMovementAxes() override { ++cUpdates; }
    int cUpdates = 0;
};

class InputDevices : public ::testing::Test
{
public:
    InputDevices() : engine(32, 16, 64 * 1024 * 1024, nullptr, &shell)
    {
        // The first frame would set this mode, but these tests dispatch commands and poll without
        // running a frame.
        State().views.uRunMode = kRunModeRunning;
    }
    // The device list holds pointers to shared and third, which are destroyed before the engine,
    // so the devices are closed while all the drivers still exist.
    ~InputDevices() override { CloseProportionalDevices(State()); }
    EngineState& State() { return engine.State(); }

    // The preferences block holding the device list of the class records.
    void SetDeviceList(const std::vector<ByteVector>& classes)
    {
        ByteVector list;
        for (const ByteVector& c : classes)
            list.insert(list.end(), c.begin(), c.end());
        PutU16(list, kDeviceListEndClass);
        BlockWriter prefs(kTagPrefs, kOurBlockVersion);
        prefs.Chunk(kPrefsDeviceList, list);
        prefs.End();
        State().prefs = LoadIntoArena(State(), prefs.Bytes());
        State().cbPrefs = prefs.Size();
    }
    // A configuration block of settings records, the first one active.
    void SetSettingsRecords(const std::vector<ByteVector>& records)
    {
        BlockWriter config(kTagConfig, kOurBlockVersion);
        for (const ByteVector& r : records)
            config.Chunk(kConfigInputLayout, r);
        config.End();
        State().world.config = LoadIntoArena(State(), config.Bytes());
        State().world.cbConfig = config.Size();
        // The record is loaded only after the block's address and size are in place, because the
        // load reads from them.
        ASSERT_EQ(LoadInputLayout(State(), 0), 0);
    }
    uint8_t* Table() { return State().arena.Span(State().input.inputLayout, kInputLayoutLength); }
    std::span<uint8_t> Record(uint32_t n)
    {
        ArenaConfigBlock store = ConfigurationBlock(State());
        ConfigRecords records(store);
        const std::optional<ConfigRecord> record = records.Nth(kConfigInputLayout, n);
        return record ? records.Data(*record) : std::span<uint8_t>();
    }
    void Dispatch(int16_t code) { engine.Commands().DispatchCommand(code); }
    // The commands one poll queues, without the end marker.
    std::vector<std::pair<int32_t, int16_t>> Poll()
    {
        EngineCommands& commands = engine.Commands();
        commands.DiscardPending();
        commands.PollInput();
        std::vector<std::pair<int32_t, int16_t>> seen;
        // i + 1 < Pending() leaves out the last entry, the end marker, and with an empty queue
        // does not wrap as Pending() - 1 would in unsigned arithmetic.
        for (uint32_t i = 0; i + 1 < commands.Pending(); ++i)
            seen.push_back({commands.PendingAt(i).word, commands.PendingAt(i).value});
        return seen;
    }

    // Members are built in this order and destroyed in reverse: the engine takes the shell's
    // address and the two drivers take the engine's arena, so a driver moved above the engine
    // would use an arena that does not exist yet.
    CountingShell shell;
    HeadlessEngine engine;
    ScriptedProportional shared{State().arena, 2, 1};
    ScriptedProportional third{State().arena, 3, 1};
};

TEST_F(InputDevices, OpeningListsTheDeviceWithItsNumberKindAndTheStatusItsSlotAnswered)
{
    // The headless engine opened its own device at start-up.
    ASSERT_EQ(State().drivers.cProportional, 1u);
    EXPECT_TRUE(engine.Proportional().IsOpen());
    // The answer is the device's place in the list, 1 here since the engine's own device has place
    // 0. An offline device is listed as well and gets place 2, but is not usable.
    EXPECT_EQ(OpenProportionalDevice(State(), shared, 3, kDeviceKindShared), 1);
    third.SetOffline(true);
    EXPECT_EQ(OpenProportionalDevice(State(), third, 2), 2);
    const OpenInputDevice& device = State().drivers.aProportional[1];
    EXPECT_EQ(device.pDriver, &shared);
    EXPECT_EQ(device.iClass, kDeviceClassProportional);
    EXPECT_EQ(device.iDevice, 3);
    EXPECT_EQ(device.uKind, kDeviceKindShared);
    EXPECT_EQ(shared.Device(), 3);
    EXPECT_TRUE(ProportionalDeviceUsable(State(), device));
    EXPECT_FALSE(ProportionalDeviceUsable(State(), State().drivers.aProportional[2]));
    // A driver is opened once; a device whose status address is not the engine's is not usable.
    EXPECT_EQ(OpenProportionalDevice(State(), shared, 4), -1);
    // A copy, so that the odd address does not reach the list, whose devices are closed
    // afterwards.
    OpenInputDevice stray = device;
    stray.status = 0x100;
    EXPECT_FALSE(ProportionalDeviceUsable(State(), stray));
    CloseProportionalDevices(State());
    EXPECT_EQ(State().drivers.cProportional, 0u);
    EXPECT_EQ(shared.Closes(), 1u);
    EXPECT_EQ(third.Closes(), 1u);
    EXPECT_FALSE(engine.Proportional().IsOpen());
}

TEST_F(InputDevices, TheDeviceListGivesAnEntrysSettingsAndNothingFromADamagedClassRecord)
{
    const ByteVector keyboard = ClassRecord(0, {{0, {0xAA}}});
    const ByteVector proportional = ClassRecord(5, {{1, {1, 2}}, {2, {3, 4, 5}}});
    ByteVector longer = ClassRecord(5, {{1, {1, 2}}});
    StoreU16(longer.data() + 2, 200); // a class record longer than the list
    ByteVector overrun = ClassRecord(5, {{1, {1, 2}}, {2, {3}}});
    // 6 for the record's head, 5 + 2 for the first entry and 3 into the second reach its length
    // word at 16. Its one byte of settings starts at 18 and the record ends at 19, while 9 bytes
    // would run to 27.
    StoreI16(overrun.data() + 6 + 5 + 2 + 3, 9); // the second entry's settings run past its record
    ByteVector negative = ClassRecord(5, {{1, {1, 2}}});
    StoreI16(negative.data() + 6 + 3, -1);
    struct Case
    {
        const char* pszName;
        std::vector<ByteVector> classes;
        int16_t iClass;
        int16_t iDevice;
        ByteVector expected;
    };
    // A class record is taken whole or not at all: entry 1 of overrun is intact, yet gives nothing
    // because entry 2 is damaged. Class and number both have to match, so device 1 of class 0 is
    // not found although class 5 has one.
    const Case cases[] = {
        {"after another class", {keyboard, proportional}, 5, 2, {3, 4, 5}},
        {"the first entry", {proportional}, 5, 1, {1, 2}},
        {"the class decides", {keyboard, proportional}, 0, 1, {}},
        {"no such number", {proportional}, 5, 7, {}},
        {"a record past the list", {longer}, 5, 1, {}},
        {"an entry past its record", {overrun}, 5, 2, {}},
        {"nor its entries before the damage", {overrun}, 5, 1, {}},
        {"a negative length", {negative}, 5, 1, {}},
    };
    for (const Case& c : cases)
    {
        SetDeviceList(c.classes);
        const std::span<const uint8_t> settings = DeviceListSettings(State(), c.iClass, c.iDevice);
        EXPECT_EQ(ByteVector(settings.begin(), settings.end()), c.expected) << c.pszName;
    }
    State().prefs = kNullAddr;
    EXPECT_TRUE(DeviceListSettings(State(), 5, 1).empty());
}

TEST_F(InputDevices, ThePollReadsUsableDevicesAndASharedDeviceKeepsTheNextOnesEntries)
{
    // The engine's own device goes, so that the shared one is first in the list and its effect on
    // the next device can be seen.
    CloseProportionalDevices(State());
    ByteVector record(kInputLayoutLength - 4, 0);
    for (uint32_t a = 0; a < 3; ++a)
    {
        // The word at 0 of an axis entry is for positive values, the word 20 bytes in for negative
        // ones. The numbers built here tell the two directions and the buttons apart: 0x4D0001xx,
        // 0x4D0002xx and 0x4D0003xx.
        StoreU32(record.data() + kInputLayoutAxes + kInputLayoutAxisLength * a, 0x4D000100 + a);
        StoreU32(record.data() + kInputLayoutAxes + kInputLayoutAxisLength * a + 20, 0x4D000200 + a);
    }
    for (uint32_t b = 0; b < 3; ++b)
        StoreU32(record.data() + kInputLayoutButtons + 4 * b, 0x4D000300 + b);
    SetSettingsRecords({record});
    ASSERT_EQ(OpenProportionalDevice(State(), shared, 3, kDeviceKindShared), 0);
    ASSERT_EQ(OpenProportionalDevice(State(), third, 2), 1);
    // -300 on axis 0 gives the negative word with the value 300, and button bit 0 the first button
    // word. For third, mask 2 is button 1, and axis 1 stays silent because it is 0.
    shared.Set(1, {-300, 0});
    third.Set(2, {5, 0, 7});
    // Both devices read from entry 0 on: the shared one does not move the bases.
    const std::vector<std::pair<int32_t, int16_t>> both = {
        {0x4D000200, 300}, {0x4D000300, 0}, {0x4D000100, 5}, {0x4D000102, 7}, {0x4D000301, 0}};
    EXPECT_EQ(Poll(), both);
    // A device whose status word is not 0 is not read.
    shared.Close(0);
    const std::vector<std::pair<int32_t, int16_t>> thirdOnly = {
        {0x4D000100, 5}, {0x4D000102, 7}, {0x4D000301, 0}};
    EXPECT_EQ(Poll(), thirdOnly);
    // Without an active table nothing is read.
    State().input.iInputLayout = -1;
    EXPECT_TRUE(Poll().empty());
}

TEST_F(InputDevices, ReopeningClosesAndOpensEveryDeviceButTheSharedOnesWithTheirOwnSettings)
{
    SetSettingsRecords({SettingsRecord("EDIT_D_SBALL", "Ball", 4)});
    ASSERT_EQ(OpenProportionalDevice(State(), shared, 3, kDeviceKindShared), 1);
    ASSERT_EQ(OpenProportionalDevice(State(), third, 2), 2);
    // The class 0 entry and the shared device's {7} must not turn up anywhere: the one has the
    // wrong class, the other belongs to a device that is not reopened.
    SetDeviceList({ClassRecord(0, {{0, {0xEE}}}), ClassRecord(5, {{0, {1, 2, 3}}, {2, {9, 8}}, {3, {7}}})});
    for (int16_t code : {122, 271})
    {
        // Opens is one ahead of closes while the device is open, so after a reopening the closes
        // equal the opens counted before it.
        const uint32_t cOpens = engine.Proportional().Opens();
        Dispatch(code);
        EXPECT_EQ(engine.Proportional().Opens(), cOpens + 1) << code;
        EXPECT_EQ(engine.Proportional().Closes(), cOpens) << code;
        EXPECT_TRUE(engine.Proportional().IsOpen());
        // Each driver finds its own bytes at 80 when it opens; the bytes its entry does not cover are what
        // the table held.
        EXPECT_EQ(ByteVector(engine.Proportional().Settings().begin(),
                             engine.Proportional().Settings().begin() + 4),
                  (ByteVector{1, 2, 3, 0}));
        // The devices take turns at the same bytes of the table: the engine's own gets 1 2 3, then
        // third's entry overwrites two of them with 9 8 and the 3 is left over.
        EXPECT_EQ(ByteVector(third.Settings().begin(), third.Settings().begin() + 4),
                  (ByteVector{9, 8, 3, 0}));
        EXPECT_EQ(third.Device(), 2);
        EXPECT_EQ(shared.Opens(), 1u);
        EXPECT_EQ(shared.Closes(), 0u);
        EXPECT_EQ(Table()[kInputTableDeviceSettings], 9);
    }
    // The answer of the open is the status: a device that comes back offline is not read any more.
    third.SetOffline(true);
    Dispatch(122);
    EXPECT_FALSE(ProportionalDeviceUsable(State(), State().drivers.aProportional[2]));
    third.SetOffline(false);
    Dispatch(271);
    EXPECT_TRUE(ProportionalDeviceUsable(State(), State().drivers.aProportional[2]));
}

TEST_F(InputDevices, ReopeningIsLocalAndNeedsAnActiveTable)
{
    SetDeviceList({ClassRecord(5, {{0, {1}}})});
    struct Case
    {
        const char* pszName;
        bool bLocal;
        bool bTable;
        uint32_t cReopened;
    };
    const Case cases[] = {
        {"local with a table", true, true, 1},
        {"another source", false, true, 0},
        {"no table", true, false, 0},
    };
    for (const Case& c : cases)
    {
        SetSettingsRecords({SettingsRecord("EDIT_D_SBALL", "Ball", 4)});
        if (!c.bTable)
            State().input.iInputLayout = -1;
        // 0 is the local source. A command that came from another one does not reopen the devices
        // here.
        State().input.iCurrentUser = c.bLocal ? 0 : 1;
        const uint32_t cOpens = engine.Proportional().Opens();
        Dispatch(122);
        EXPECT_EQ(engine.Proportional().Opens() - cOpens, c.cReopened) << c.pszName;
    }
}

TEST_F(InputDevices, LongSettingsAreCutToTheRoomBeforeTheButtonWords)
{
    ByteVector record = SettingsRecord("EDIT_D_SBALL", "Ball", 4);
    StoreU32(record.data() + kInputLayoutButtons, 0x4D000300);
    record[124] = 0x5A;
    SetSettingsRecords({record});
    ByteVector settings(60);
    for (size_t i = 0; i < settings.size(); ++i)
        settings[i] = static_cast<uint8_t>(i + 1);
    SetDeviceList({ClassRecord(5, {{0, settings}})});
    Dispatch(122);
    // Settings may fill bytes 80 to 123, 44 in all, and the other 16 of the 60 are dropped.
    // Written out in full they would run to 139, over the byte at 124.
    EXPECT_EQ(ByteVector(Table() + 80, Table() + 124), ByteVector(settings.begin(), settings.begin() + 44));
    EXPECT_EQ(Table()[124], 0x5A);
    EXPECT_EQ(LoadU32(Table() + kInputLayoutButtons), 0x4D000300u);
    EXPECT_EQ(engine.Proportional().Settings(), ByteVector(settings.begin(), settings.begin() + 44));
}

// The settings dialog as a test plays it: each pass sees the dialog's name and data and gives an answer.
struct DialogPass
{
    std::string strDialog;
    ByteVector abData;
    uint8_t uPrefix = 0;
};

class InputSettingsDialog : public InputDevices
{
public:
    InputSettingsDialog()
    {
        // Same dialog name, different type names and sensitivities: the tests tell which record a
        // pass shows by byte 16, 'B' or 'P', and byte 34, 4 or 6.
        SetSettingsRecords(
            {SettingsRecord("EDIT_D_SBALL", "Ball", 4), SettingsRecord("EDIT_D_SBALL", "Puck", 6)});
        SystemCommands& system = engine.System();
        system.dialogs.edit = [this](const std::string& strDialog, EAddr& data, uint32_t cb)
        {
            // data points behind a prefix that belongs to the same block, so the span starts
            // kInputSettingsPrefix bytes earlier and covers both.
            uint8_t* pb = State().arena.Span(data - kInputSettingsPrefix, cb + kInputSettingsPrefix);
            // A pass beyond the script answers 0 and is not recorded. The 0 is spelled as int32_t
            // because all the returns of the lambda must have the type a step returns.
            if (!pb || script.empty())
                return int32_t{0};
            passes.push_back(
                {strDialog, ByteVector(pb + kInputSettingsPrefix, pb + kInputSettingsPrefix + cb), pb[0]});
            // The step is copied before the erase, which would otherwise destroy it or put another
            // one in its place.
            const auto step = script.front();
            script.erase(script.begin());
            return step(pb + kInputSettingsPrefix, pb[0]);
        };
        system.dialogs.pickList =
            [this](const std::string& strTitle, const std::vector<std::string>& astrNames, int32_t iCurrent)
        {
            offered.push_back(astrNames);
            current.push_back(iCurrent);
            EXPECT_EQ(strTitle, kInputSettingsPickTitle);
            return iPick;
        };
        system.dialogs.outOfMemory = [this] { ++cOutOfMemory; };
    }

    using Step = std::function<int32_t(uint8_t* pbData, uint8_t& uPrefix)>;
    // An offset of 0 means that no byte is changed, so byte 0 of the data cannot be set this way.
    // The prefix byte becomes 2 each time.
    static Step Answer(int32_t answer, uint32_t off = 0, uint8_t u = 0)
    {
        return [=](uint8_t* pb, uint8_t& uPrefix)
        {
            if (off)
                pb[off] = u;
            uPrefix = 2;
            return answer;
        };
    }
    bool ConfigurationChanged() { return State().uModifiedBlocks & kModifiedConfiguration; }

    std::vector<Step> script;
    std::vector<DialogPass> passes;
    std::vector<std::vector<std::string>> offered;
    std::vector<int32_t> current;
    int32_t iPick = -1;
    int cOutOfMemory = 0;
};

constexpr int32_t kOk = kDialogAnswerOk;
constexpr int32_t kCancel = kDialogAnswerCancel;

TEST_F(InputSettingsDialog, OpensOnlyForOneSourceWithDevicesATableAndNoClickLock)
{
    struct Case
    {
        const char* pszName;
        std::function<void(InputSettingsDialog&)> arrange;
        size_t cPasses;
    };
    // Each case but the first takes away one condition and leaves the rest, so a refusal has a
    // single cause.
    const Case cases[] = {
        {"all given", [](InputSettingsDialog&) {}, 1},
        {"two sources", [](InputSettingsDialog& t) { t.State().input.cUsers = 2; }, 0},
        {"no devices", [](InputSettingsDialog& t) { CloseProportionalDevices(t.State()); }, 0},
        {"no table", [](InputSettingsDialog& t) { t.State().input.iInputLayout = -1; }, 0},
        {"click regions locked", [](InputSettingsDialog& t) { t.engine.Commands().SetClickRegionLock(true); },
         0},
    };
    for (const Case& c : cases)
    {
        passes.clear();
        script = {Answer(kCancel)};
        c.arrange(*this);
        Dispatch(121);
        ASSERT_EQ(passes.size(), c.cPasses) << c.pszName;
        if (c.cPasses)
        {
            EXPECT_EQ(passes[0].strDialog, "EDIT_D_SBALL");
            EXPECT_EQ(ByteVector(passes[0].abData.begin() + 16, passes[0].abData.begin() + 20),
                      (ByteVector{'B', 'a', 'l', 'l'}));
        }
        // Back to what every case starts from.
        State().input.cUsers = 1;
        engine.Commands().SetClickRegionLock(false);
        if (State().drivers.cProportional == 0)
        {
            ASSERT_EQ(OpenProportionalDevice(State(), engine.Proportional(), 0), 0);
        }
        // The index is cleared first, so the load starts from no active table after every case.
        State().input.iInputLayout = -1;
        ASSERT_EQ(LoadInputLayout(State(), 0), 0);
    }
}

TEST_F(InputSettingsDialog, OkStoresTheChangedBytesInTheTableAndTheRecordAndCancelDropsThem)
{
    const int cLoads = shell.cUpdates;
    // The step changes the copy the dialog works on, not the table; Cancel leaves 0 at 40 in both
    // the table and the record.
    script = {Answer(kCancel, 40, 11)};
    Dispatch(121);
    EXPECT_EQ(Table()[40], 0);
    EXPECT_EQ(Record(0)[40], 0);
    EXPECT_FALSE(ConfigurationChanged());
    EXPECT_EQ(shell.cUpdates, cLoads + 1); // the record active at the start, activated again

    script = {Answer(kOk, 40, 11)};
    Dispatch(121);
    EXPECT_EQ(Table()[40], 11);
    EXPECT_EQ(Record(0)[40], 11);
    EXPECT_EQ(Record(1)[40], 0);
    EXPECT_TRUE(ConfigurationChanged());
    EXPECT_EQ(State().input.iInputLayout, 0);
    EXPECT_EQ(shell.cUpdates, cLoads + 2);
}

TEST_F(InputSettingsDialog, ThePickAnswerStoresOffersTheRecordsByTypeAndShowsTheChosenOne)
{
    iPick = 1;
    // The first pass stores 5 at 41 in record 0 before the list opens; the second shows record 1,
    // where Cancel drops the 6 at 42.
    script = {Answer(kAnswerInputSettingsPick, 41, 5), Answer(kCancel, 42, 6)};
    Dispatch(121);
    ASSERT_EQ(passes.size(), 2u);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], (std::vector<std::string>{"Ball", "Puck"}));
    EXPECT_EQ(current, (std::vector<int32_t>{0}));
    // The second pass edits the chosen record's table, the page byte kept from the first.
    EXPECT_EQ(passes[1].abData[16], 'P');
    EXPECT_EQ(passes[1].abData[34], 6);
    EXPECT_EQ(passes[1].uPrefix, 2);
    // Cancel goes back to the record of the start, which kept what the pick answer stored.
    EXPECT_EQ(State().input.iInputLayout, 0);
    EXPECT_EQ(Record(0)[41], 5);
    EXPECT_EQ(Table()[41], 5);
    EXPECT_EQ(Record(1)[42], 0);

    // OK on the chosen record keeps it; a pick list the user leaves shows the same record again.
    passes.clear();
    iPick = 1;
    script = {Answer(kAnswerInputSettingsPick), Answer(kOk, 42, 6)};
    Dispatch(121);
    EXPECT_EQ(State().input.iInputLayout, 1);
    EXPECT_EQ(Record(1)[42], 6);
    passes.clear();
    iPick = -1;
    // The run before left record 1 active, so a list left without a choice shows 'P' again; had
    // the dialog gone back to record 0 it would be 'B'.
    script = {Answer(kAnswerInputSettingsPick), Answer(kOk)};
    Dispatch(121);
    ASSERT_EQ(passes.size(), 2u);
    EXPECT_EQ(passes[1].abData[16], 'P');
}

TEST_F(InputSettingsDialog, WithoutMemoryForTheCopyTheOutOfMemoryAlertShows)
{
    std::vector<EAddr> held;
    // Blocks are taken until none of the size is left, then the size is halved, down to 256 bytes.
    // The settings data here is 300 bytes long, so its copy no longer fits anywhere.
    for (uint32_t cb = 16u << 20; cb >= 256;)
    {
        const EAddr addr = EngineAlloc(State().arena, cb);
        if (addr)
            held.push_back(addr);
        else
            cb /= 2;
    }
    script = {Answer(kOk, 40, 11)};
    Dispatch(121);
    EXPECT_EQ(cOutOfMemory, 1);
    EXPECT_TRUE(passes.empty());
    EXPECT_EQ(Table()[40], 0);
    for (EAddr addr : held)
        EngineFree(State().arena, addr);
}

} // namespace
} // namespace Quillomere::Test
