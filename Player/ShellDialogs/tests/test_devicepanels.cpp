// The device setting panels: what each reads from its device's data and stores back when the page leaves
// it in apply mode, the scroll bars' limits, the choices that disable others, the mouse buttons dialog, the
// network record in its blocks, and the display driver's modes.
#include "ShellDialogs/devicepanels.h"

#include "ShellDialogs/tests/setup_fixture.h"

namespace Quillomere
{
namespace
{

using namespace PanelControl;
using Builder = CvxDeviceListBuilder;

// Drives each device panel through the real setup sheet and checks the bytes it leaves behind.
// Device lays out a list of two rows, WithPanel scripts the sheet to open the first row's panel
// and run the test's step, and choosing the second row makes the panel store. Data then reads the
// device's bytes back from the engine's list. The network tests look at the record blocks instead,
// since their settings are kept there and not in the device's data.
class Panels : public SetupTest
{
protected:
    // One device of the class and number with its data, listed first; a resource-note device after it to
    // move the selection to.
    void Device(int32_t iClass, int16_t iDevice, std::vector<uint8_t> abData)
    {
        // The note device is of class 5. A proportional device shares one class record with it,
        // while a device of another class gets its own record in front, so the tested device is
        // row 0 either way.
        Builder builder;
        if (iClass == DeviceClass::kProportional)
            builder.Class(5, {{iDevice, 1, std::move(abData)}, {0, 1, {}}});
        else
            builder.Class(uint16_t(iClass), {{iDevice, 1, std::move(abData)}}).Class(5, {{0, 1, {}}});
        // Replaces the whole list, so a test can call this again for its next device. The note's
        // driver goes into slot 1, since slot 0 of class 5 may be the tested device's.
        engine.abDeviceList = builder.Bytes();
        Slot(iClass, 0, iDevice, "DEVICE");
        Slot(5, 1, 0, "NOTE");
    }
    // Views the bytes in the engine's list, so a test can also write through the span. It goes
    // stale when Device replaces the list, and it is empty when the device is not listed.
    std::span<uint8_t> Data(int16_t iDevice, int32_t iClass = DeviceClass::kProportional)
    {
        const auto entry = engine.FindDevice(iClass, iDevice);
        return entry ? engine.DataOf(*entry) : std::span<uint8_t>();
    }
    // Runs the sheet with the device's panel open; fStore leaves the panel by choosing the other row (apply
    // mode), else cancels the sheet.
    void WithPanel(std::function<void(CDevicePanel&)> step, bool fStore = true)
    {
        // Queues the script; it runs inside RunSetupSheet below. The step and fStore are copied
        // into it, the rest is captured by reference and is still alive then.
        runner.Then(
            [&, step, fStore](CvxWindow& window)
            {
                auto& sheet = dynamic_cast<CSetup&>(window);
                auto& page = dynamic_cast<CDevicesPage&>(*sheet.ActivePage());
                page.SelectRow(0);
                ASSERT_NE(page.Panel(), nullptr);
                step(*page.Panel());
                // Leaving for row 1 stores before Cancel is pressed, and Cancel does not take the
                // stored bytes back. Without this move the panel is still open when the sheet is
                // cancelled, and its changes are dropped.
                if (fStore)
                    page.SelectRow(1);
                sheet.PressCancel();
            });
        RunSetupSheet(engine, "Setup", 0);
    }
    static std::vector<std::string> LineTexts(const CvxDialogControl& list)
    {
        std::vector<std::string> astr;
        for (const SvxListLine& line : list.Lines())
            astr.push_back(line.strText);
        return astr;
    }
};

TEST_F(Panels, SerialPortChoosesTheComPortOfTheFirstDataByte)
{
    // The first byte is the line of the port list, so 2 shows COM2. The 0x55 behind it is a guard:
    // the store must leave it alone.
    Device(5, 1, {2, 0x55});
    WithPanel(
        [&](CDevicePanel& panel)
        {
            CvxDialogControl& list = *panel.Item(kPortList);
            EXPECT_EQ(LineTexts(list), (std::vector<std::string>{"None", "COM1", "COM2", "COM3", "COM4"}));
            EXPECT_EQ(list.Current(), 2);
            panel.Choose(kPortList, 4);
        });
    EXPECT_EQ(Data(1)[0], 4);
    EXPECT_EQ(Data(1)[1], 0x55);
    // Comparing the whole log fixes the order after a store and shows that no other logged
    // operation ran.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"open devices", "configure", "menu"}));
    EXPECT_TRUE(engine.preferences.fModified);

    // Cancelling the sheet leaves the panel without storing.
    engine.calls.clear();
    // Port 1 is chosen but not stored: the byte keeps the 4 of the first run, and the cleared log
    // stays empty.
    WithPanel([](CDevicePanel& panel) { panel.Choose(kPortList, 1); }, false);
    EXPECT_EQ(Data(1)[0], 4);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(Panels, TrackerDelayStepsStayInsideTheRange)
{
    // The delay is the 16-bit value at offset 2 of the tracker's 13 bytes, and it starts at the
    // lower limit.
    std::vector<uint8_t> ab(13, 0);
    StoreI16(&ab[2], 1000);
    Device(5, 3, ab);
    WithPanel(
        [&](CDevicePanel& panel)
        {
            // A line step is 1 and a page step 100, both held within 1000 to 5000: a page right
            // from 4950 would give 5050 and stops at 5000, a page left from 1050 would give 950
            // and stops at 1000. Left and Right jump to the limits.
            const struct
            {
                int32_t iFrom;
                EvxScrollCode eCode;
                int32_t iTo;
            } cases[] = {
                {1000, EvxScrollCode::LineLeft, 1000},  {1000, EvxScrollCode::PageLeft, 1000},
                {5000, EvxScrollCode::LineRight, 5000}, {5000, EvxScrollCode::PageRight, 5000},
                {4950, EvxScrollCode::PageRight, 5000}, {1050, EvxScrollCode::PageLeft, 1000},
                {2000, EvxScrollCode::PageRight, 2100}, {2000, EvxScrollCode::LineLeft, 1999},
                {2000, EvxScrollCode::Left, 1000},      {2000, EvxScrollCode::Right, 5000},
            };
            CvxDialogControl& bar = *panel.Item(kDelayBar);
            EXPECT_EQ(bar.Pos(), 1000);
            for (const auto& c : cases)
            {
                bar.SetPos(c.iFrom);
                panel.Scroll(kDelayBar, c.eCode);
                EXPECT_EQ(bar.Pos(), c.iTo) << c.iFrom << " " << int(c.eCode);
                EXPECT_EQ(panel.Item(kDelayText)->Text(), std::to_string(c.iTo));
            }
            // Tracking carries a position of its own, and that is limited too: 9999 becomes 5000,
            // the value found in the device's data after the store.
            panel.Scroll(kDelayBar, EvxScrollCode::Track, 9999);
            EXPECT_EQ(bar.Pos(), 5000);
        });
    EXPECT_EQ(LoadI16(&Data(3)[2]), 5000);
}

TEST_F(Panels, TrackerReadsAndStoresItsFieldsAndRestoresTheInputSettings)
{
    // Port 3, 2500 ms, CRT Sync and Sudden Change Lock, orientation +X +Y +Z -X -Y -Z, two units.
    const std::vector<uint8_t> ab = {3, 0, 0xC4, 0x09, 0x06, 0x00, 0, 1, 2, 4, 5, 6, 2};
    // 300 bytes of one value make a change easy to see on both sides of the 276 that are restored.
    engine.abInputSettings.assign(300, 7);
    // The same bytes are given to both devices, so the differences checked below come from the
    // device number alone.
    for (const int16_t iDevice : {int16_t(3), int16_t(4)})
    {
        Device(5, iDevice, ab);
        WithPanel(
            [&](CDevicePanel& panel)
            {
                EXPECT_EQ(panel.Item(kPortList)->Current(), 3);
                EXPECT_EQ(panel.Item(kDelayBar)->Pos(), 2500);
                EXPECT_TRUE(panel.Item(kCrtSync)->IsChecked());
                EXPECT_TRUE(panel.Item(kSuddenChangeLock)->IsChecked());
                for (size_t i = 0; i < 6; ++i)
                    EXPECT_EQ(panel.Item(kOrientation[i])->Current(), int32_t(i));
                EXPECT_EQ(LineTexts(*panel.Item(kUnitCount)),
                          (std::vector<std::string>{"1 Bird", "2 Birds", "3 Birds"}));
                EXPECT_EQ(panel.Item(kUnitCount)->Current(), 1);
                // Device 4 has one unit and neither lock.
                const bool fFull = iDevice == 3;
                EXPECT_EQ(panel.Item(kUnitCount)->IsShown(), fFull);
                EXPECT_EQ(panel.Item(kCrtSync)->IsShown(), fFull);
                EXPECT_EQ(panel.Item(kSuddenChangeLock)->IsShown(), fFull);
                // For device 4 these controls are hidden. They are worked all the same, to show
                // that their values are not stored for it.
                panel.Press(kCrtSync);
                panel.Press(kSuddenChangeLock);
                panel.Choose(kUnitCount, 2);
                panel.Choose(kOrientation[0], 5);
                panel.Choose(kPortList, 0);
                // A driver that changed the active settings meanwhile is undone on store.
                engine.abInputSettings[10] = 99;
                engine.abInputSettings[290] = 99;
            });
        const std::span<uint8_t> abData = Data(iDevice);
        EXPECT_EQ(LoadI16(&abData[0]), 0);
        EXPECT_EQ(abData[6], 0x06);
        if (iDevice == 3)
        {
            EXPECT_EQ(LoadU16(&abData[4]), 0);
            EXPECT_EQ(abData[12], 3);
        }
        else
        {
            // Device 4 keeps the flags 6 and the count 2 it was given, although the hidden
            // controls were changed.
            EXPECT_EQ(LoadU16(&abData[4]), 6);
            EXPECT_EQ(abData[12], 2);
        }
        EXPECT_EQ(engine.abInputSettings[10], 7);
        // Only the first 276 bytes come back from the copy.
        EXPECT_EQ(engine.abInputSettings[290], 99);
        // Puts the byte beyond the restored part back, so the second device starts from the same
        // settings.
        engine.abInputSettings[290] = 7;
    }
}

TEST_F(Panels, ButtonMappingDisablesTheListsOfASelectButtonAndStoresIntoEveryEnabledTwin)
{
    // Button 1 selects, button 2 moves; no button: Move Y / Rotate Z; button 1: Move Z / Move X; button 2:
    // Rotate X / Rotate Y with bits 3 and 7 set.
    const std::vector<uint8_t> ab = {0, 0, 0x02, 0x51, 0x02, 0xC3 | 0x08};
    // Entries 0, 2 and 3 share device number 2, and entry 3 has state 0, which makes it the
    // disabled one. The note device stays at row 1, where WithPanel moves to store.
    engine.abDeviceList = Builder().Class(5, {{2, 1, ab}, {0, 1, {}}, {2, 1, ab}, {2, 0, ab}}).Bytes();
    Slot(5, 0, 2, "MAPPED");
    Slot(5, 1, 0, "NOTE");
    WithPanel(
        [&](CDevicePanel& panel)
        {
            EXPECT_FALSE(panel.Item(kButton1Move)->IsChecked());
            EXPECT_TRUE(panel.Item(kButton1Select)->IsChecked());
            EXPECT_TRUE(panel.Item(kButton2Move)->IsChecked());
            EXPECT_EQ(panel.Item(kMappingLists[0][0])->Current(), 1);
            EXPECT_EQ(panel.Item(kMappingLists[0][1])->Current(), 5);
            EXPECT_EQ(panel.Item(kMappingLists[1][0])->Current(), 2);
            EXPECT_EQ(panel.Item(kMappingLists[1][1])->Current(), 0);
            EXPECT_EQ(panel.Item(kMappingLists[2][0])->Current(), 3);
            EXPECT_EQ(panel.Item(kMappingLists[2][1])->Current(), 4);
            EXPECT_EQ(
                LineTexts(*panel.Item(kMappingLists[0][0])),
                (std::vector<std::string>{"Move X", "Move Y", "Move Z", "Rotate X", "Rotate Y", "Rotate Z"}));
            EXPECT_FALSE(panel.Item(kMappingLists[1][0])->IsEnabled());
            EXPECT_FALSE(panel.Item(kMappingLists[1][1])->IsEnabled());
            EXPECT_TRUE(panel.Item(kMappingLists[2][0])->IsEnabled());
            // Select on button 2 disables its lists; Restore brings the stored choices back.
            panel.Press(kButton2Select);
            EXPECT_FALSE(panel.Item(kMappingLists[2][0])->IsEnabled());
            panel.Choose(kMappingLists[0][0], 4);
            panel.Press(kRestore);
            EXPECT_TRUE(panel.Item(kButton2Move)->IsChecked());
            EXPECT_EQ(panel.Item(kMappingLists[0][0])->Current(), 1);
            panel.Press(kButton1Move);
            EXPECT_TRUE(panel.Item(kMappingLists[1][0])->IsEnabled());
            panel.Choose(kMappingLists[0][0], 4);
        });
    // Data looks a device up by number and cannot tell the three twins apart, so their entries are
    // taken by position.
    const std::vector<DeviceListEntry> aEntries = DeviceEntries(engine.abDeviceList);
    for (const size_t i : {size_t(0), size_t(2)})
    {
        const std::span<uint8_t> abData = engine.DataOf(aEntries[i]);
        // Byte 2 has one bit per moving button: it held 0x02 for button 2, and button 1 moving as
        // well makes it 0x03. In byte 3 the low half turns from 1 into 4 while the second choice,
        // 5, stays: 0x54.
        EXPECT_EQ(abData[2], 0x03) << i;
        EXPECT_EQ(abData[3], 0x54) << i;
        // Storing clears bits 3 and 7.
        EXPECT_EQ(abData[5], 0x43) << i;
    }
    // The disabled twin keeps its bytes.
    EXPECT_EQ(engine.DataOf(aEntries[3])[3], 0x51);
}

TEST_F(Panels, PointerModeChoicesAndSensitivities)
{
    const struct
    {
        uint16_t wMode;
        int32_t iShown;
    } reads[] = {{5, 0}, {1, 1}, {2, 2}, {3, 2}, {4, 0}, {0, -1}};
    std::vector<uint8_t> ab(10, 0);
    ab[8] = 30;
    ab[9] = 90;
    Device(5, 6, ab);
    for (const auto& r : reads)
    {
        // These runs cancel the sheet, so reading a mode is checked without writing one back.
        engine.wPointerMode = r.wMode;
        WithPanel([&](CDevicePanel& panel)
                  { EXPECT_EQ(panel.Item(kModeSelect)->Current(), r.iShown) << r.wMode; },
                  false);
    }
    const uint16_t awStored[] = {5, 1, 2};
    for (int32_t i = 0; i < 3; ++i)
    {
        // Begins each round with no mode in the low bits. Bit 0x8000 has no control in this test
        // and must come through the store, while 0x0020 and 0x0040 are gone once the pointer is
        // hidden.
        engine.wPointerMode = 0x8000 | 0x0020 | 0x0040;
        WithPanel(
            [&](CDevicePanel& panel)
            {
                EXPECT_EQ(
                    LineTexts(*panel.Item(kModeSelect)),
                    (std::vector<std::string>{"Key or center button", "Keyboard", "Center button (hold)"}));
                EXPECT_EQ(panel.Item(kMovementSensitivity)->Pos(), 30);
                EXPECT_EQ(panel.Item(kRotationSensitivity)->Pos(), 90);
                EXPECT_TRUE(panel.Item(kFloating)->IsChecked());
                panel.Choose(kModeSelect, i);
                panel.Press(kCentered);
                // Without a visible pointer its placement cannot be chosen.
                panel.Press(kVisible);
                EXPECT_FALSE(panel.Item(kFloating)->IsEnabled());
                EXPECT_FALSE(panel.Item(kCentered)->IsEnabled());
                // A page step takes the movement value from 30 to 40; a line step right from 90
                // leaves the rotation value at 90.
                panel.Scroll(kMovementSensitivity, EvxScrollCode::PageRight);
                panel.Scroll(kRotationSensitivity, EvxScrollCode::LineRight);
            });
        EXPECT_EQ(engine.wPointerMode, 0x8000 | awStored[i]) << i;
        // One store writes the mode to three places, the active value, the saved copy and the
        // first word of the device's data, and they must agree.
        EXPECT_EQ(engine.wSavedPointerMode, engine.wPointerMode);
        EXPECT_EQ(LoadU16(&Data(6)[0]), engine.wPointerMode);
        EXPECT_EQ(Data(6)[8], 40);
        EXPECT_EQ(Data(6)[9], 90);
        EXPECT_EQ(engine.calls.back(), "configure");
        // Undoes the page step for the next round, which expects 30 again. The rotation value did
        // not move and needs no reset.
        Data(6)[8] = 30;
    }
}

TEST_F(Panels, MouseButtonsEditsACopyThatOKHandsBack)
{
    // No button: Move X absolute / Rotate Y; left: Move Z / Move Y absolute; right: Rotate X.
    std::vector<uint8_t> ab = {0, 0, 0x08 | (4 << 4), 0x02 | (0x09 << 4), 0x03, 0, 0, 0, 10, 20};
    Device(5, 6, ab);
    // The roles of the buttons are kept in the pointer mode, not in the device's data: with 0x0080
    // set the left button moves and the right one selects.
    engine.wPointerMode = 0x0080 | 0x0020 | 5;
    // Cancel goes first. The OK run then makes the same opening checks, which would fail had the
    // cancelled dialog changed anything.
    for (const bool fOK : {false, true})
    {
        const auto buttons = [&, fOK](CvxWindow& window)
        {
            auto& dlg = dynamic_cast<CMouseButtonsDlg&>(window);
            EXPECT_EQ(dlg.Caption(), "Mouse Buttons & Movement");
            EXPECT_EQ(dlg.Item(kMouseLists[0][0])->Current(), 0);
            EXPECT_TRUE(dlg.Item(kMouseAbsolute[0][0])->IsChecked());
            EXPECT_EQ(dlg.Item(kMouseLists[0][1])->Current(), 4);
            EXPECT_FALSE(dlg.Item(kMouseAbsolute[0][1])->IsChecked());
            EXPECT_EQ(dlg.Item(kMouseLists[1][1])->Current(), 1);
            EXPECT_TRUE(dlg.Item(kMouseAbsolute[1][1])->IsChecked());
            EXPECT_TRUE(dlg.Item(kLeftMove)->IsChecked());
            // The right button selects: its lists and choices are off.
            EXPECT_TRUE(dlg.Item(kRightSelect)->IsChecked());
            EXPECT_FALSE(dlg.Item(kMouseLists[2][0])->IsEnabled());
            EXPECT_FALSE(dlg.Item(kMouseAbsolute[2][1])->IsEnabled());
            dlg.Press(kRightMove);
            EXPECT_TRUE(dlg.Item(kMouseLists[2][0])->IsEnabled());
            dlg.Item(kMouseLists[2][0])->SetCurrent(5);
            dlg.Press(kMouseAbsolute[2][0]);
            dlg.Press(kLeftSelect);
            dlg.Press(fOK ? IDOK : IDCANCEL);
        };
        WithPanel(
            [&](CDevicePanel& panel)
            {
                // The script for the inner dialog is queued before the button that opens it is
                // pressed, because the dialog runs within that press.
                runner.Then(buttons);
                // The panel is then left by Cancel, so the changes found below were made by the
                // inner dialog's OK and not by the panel's own store.
                panel.Press(kFunctions);
            },
            false);
    }
    // Only the OK run changed anything: the pointer-mode bits, the saved copy and the bytes of the devices.
    EXPECT_EQ(engine.wPointerMode, 0x0200 | 0x0020 | 5);
    // Swapping the roles of the two buttons turns 0x0080 into 0x0200; the other bits, 0x0020 and
    // mode 5, are kept.
    EXPECT_EQ(engine.wSavedPointerMode, engine.wPointerMode);
    EXPECT_EQ(LoadU16(&Data(6)[0]), engine.wPointerMode);
    EXPECT_EQ(Data(6)[4], 0x0D);
    EXPECT_EQ(Data(6)[2], ab[2]);
    EXPECT_TRUE(engine.preferences.fModified);
}

class NetworkPanel : public Panels
{
protected:
    void SetUp() override
    {
        Panels::SetUp();
        // The device has no data bytes of its own. Its class is not 5, so the note device gets a
        // class record to itself.
        Device(8, 1, {});
    }
    // The network records of a block, in their order.
    static std::vector<SvxNetworkRecord> Records(const SvxRecordBlock& block)
    {
        std::vector<SvxNetworkRecord> aRecords;
        // Walks from the header by each record's length, which includes the 4 bytes of type and
        // length in front. A negative type or the end of the used bytes stops it, so spare storage
        // behind cbLength is not read.
        for (size_t i = SvxRecordBlock::kHeaderBytes; i + 4 <= block.cbLength;)
        {
            const int16_t iType = LoadI16(&block.ab[i]);
            if (iType < 0)
                break;
            if (iType == SvxNetworkRecord::kType)
                aRecords.push_back({LoadI16(&block.ab[i + 4]), LoadI16(&block.ab[i + 6]),
                                    LoadI32(&block.ab[i + 8]), LoadI32(&block.ab[i + 12]),
                                    LoadI32(&block.ab[i + 16])});
            i += LoadU16(&block.ab[i + 2]);
        }
        return aRecords;
    }
};

TEST_F(NetworkPanel, DefaultsThenTwoStoresLeaveTwoRecordsOfWhichTheLaterIsRead)
{
    // Room for one record: the second store grows the block.
    engine.preferences.ab.resize(engine.preferences.cbLength + 25);
    // A record takes 20 bytes: the first store leaves 5 of the 25 free, and the second has to grow
    // the block.
    WithPanel(
        [&](CDevicePanel& panel)
        {
            EXPECT_EQ(panel.Item(kTotalUsers)->Current(), 0);
            EXPECT_EQ(panel.Item(kUserId)->Current(), 0);
            EXPECT_EQ(panel.Item(kLongTimeoutText)->Text(), "30000 ms");
            EXPECT_EQ(panel.Item(kShortTimeoutText)->Text(), "10000 ms");
            // One position of a bar is 500 ms: 30000 / 500 = 60 and 10000 / 500 = 20.
            EXPECT_EQ(panel.Item(kLongTimeoutBar)->Pos(), 60);
            EXPECT_EQ(panel.Item(kShortTimeoutBar)->Pos(), 20);
            panel.Choose(kTotalUsers, 3);
            panel.Choose(kUserId, 2);
            panel.Scroll(kShortTimeoutBar, EvxScrollCode::LineRight);
            // While the bar is moved the text is the bare number; " ms" is back when the panel is
            // opened again, as the second run checks.
            EXPECT_EQ(panel.Item(kShortTimeoutText)->Text(), "10500");
        });
    WithPanel(
        [&](CDevicePanel& panel)
        {
            EXPECT_EQ(panel.Item(kTotalUsers)->Current(), 3);
            EXPECT_EQ(panel.Item(kUserId)->Current(), 2);
            EXPECT_EQ(panel.Item(kShortTimeoutText)->Text(), "10500 ms");
            // The long timeout already stands at the end of its bar, so the page step leaves it at
            // 30000. Left takes the short one to its lowest position, 500 ms.
            panel.Scroll(kLongTimeoutBar, EvxScrollCode::PageRight);
            panel.Scroll(kShortTimeoutBar, EvxScrollCode::Left);
        });
    const std::vector<SvxNetworkRecord> aRecords = Records(engine.preferences);
    // A store appends a record and leaves the earlier one as it was.
    ASSERT_EQ(aRecords.size(), 2u);
    EXPECT_EQ(aRecords[0].iShortTimeout, 10500);
    EXPECT_EQ(aRecords[1].iLongTimeout, 30000);
    EXPECT_EQ(aRecords[1].iShortTimeout, 500);
    EXPECT_EQ(aRecords[1].iTotalUsers, 4);
    EXPECT_EQ(engine.ReadNetworkRecord().iShortTimeout, 500);
    EXPECT_TRUE(engine.preferences.fModified);
    // The block grew by 36 bytes whenever fewer than 20 were free, and still ends in its marker.
    EXPECT_EQ(engine.cGrows, 1u);
    // The end marker has to move behind each record added, or a walk through the list would not
    // stop there.
    EXPECT_LT(LoadI16(&engine.preferences.ab[RecordListEnd(engine.preferences)]), 0);
}

TEST_F(NetworkPanel, LoweringTheTotalKeepsTheUserBelowIt)
{
    WithPanel(
        [&](CDevicePanel& panel)
        {
            EXPECT_EQ(panel.Item(kTotalUsers)->Lines().size(), 32u);
            EXPECT_EQ(panel.Item(kTotalUsers)->Lines()[31].strText, "32");
            panel.Choose(kTotalUsers, 9);
            EXPECT_EQ(panel.Item(kUserId)->Lines().size(), 10u);
            panel.Choose(kUserId, 8);
            panel.Choose(kTotalUsers, 4);
            EXPECT_EQ(panel.Item(kUserId)->Lines().size(), 5u);
            EXPECT_EQ(panel.Item(kUserId)->Current(), 4);
        });
    EXPECT_EQ(engine.ReadNetworkRecord().iUserIndex, 4);
    EXPECT_EQ(engine.ReadNetworkRecord().iTotalUsers, 5);
}

TEST_F(NetworkPanel, TheConfigurationBlocksRecordWinsAndIsWhereTheNewOneGoes)
{
    SvxNetworkRecord record;
    record.iTotalUsers = 2;
    record.iCarried = 77;
    // The flag picks the block: false writes to the preferences, true to the configuration.
    ASSERT_TRUE(engine.StoreNetworkRecord(record, false));
    // Copied after the first store, so both blocks hold the record with 2 users, and the
    // configuration gets a second one with 7.
    engine.configuration = engine.preferences;
    engine.configuration.fModified = false;
    record.iTotalUsers = 7;
    ASSERT_TRUE(engine.StoreNetworkRecord(record, true));
    // Cleared so that the last check can tell whether the panel's store touched the preferences.
    engine.preferences.fModified = false;
    // Without a configuration block loaded the preferences' record counts.
    EXPECT_EQ(engine.ReadNetworkRecord().iTotalUsers, 2);
    engine.fConfigurationLoaded = true;
    WithPanel([&](CDevicePanel& panel) { EXPECT_EQ(panel.Item(kTotalUsers)->Current(), 6); });
    // Two records were there and the panel's store adds the third to this block, while the
    // preferences keep their one.
    EXPECT_EQ(Records(engine.configuration).size(), 3u);
    // The value is not set in the panel step, so the 77 must be carried over from the record that
    // was read.
    EXPECT_EQ(Records(engine.configuration).back().iCarried, 77);
    EXPECT_EQ(Records(engine.preferences).size(), 1u);
    EXPECT_FALSE(engine.preferences.fModified);
}

TEST_F(NetworkPanel, ABlockThatCannotGrowStoresNothingAndSaysSo)
{
    engine.fCanGrow = false;
    // 10 free bytes are fewer than the 20 a record needs, so the store has to ask for room and is
    // refused.
    engine.preferences.ab.resize(engine.preferences.cbLength + 10);
    const SvxRecordBlock before = engine.preferences;
    // An empty step is enough: leaving the panel stores even when nothing was changed in it.
    WithPanel([](CDevicePanel&) {});
    EXPECT_EQ(engine.preferences.ab, before.ab);
    EXPECT_EQ(engine.preferences.cbLength, before.cbLength);
    ASSERT_EQ(engine.alerts.size(), 1u);
    EXPECT_EQ(engine.alerts[0].first, "out of memory");
}

TEST_F(NetworkPanel, DamagedRecordsAreNotReadPastTheirBlock)
{
    // A record whose length runs past the used bytes ends the walk: the defaults hold.
    StoreI16(&engine.preferences.ab[256], SvxNetworkRecord::kType);
    // Type and length overwrite the end record, and 400 reaches far beyond the 4 used bytes there.
    StoreI16(&engine.preferences.ab[258], 400);
    EXPECT_EQ(engine.ReadNetworkRecord().iLongTimeout, 30000);
    // A record of the type too short for its fields is not read either.
    StoreI16(&engine.preferences.ab[258], 4);
    // The used part is now a record of 4 bytes, which has the right type but no fields, and the
    // end record at 260.
    engine.preferences.cbLength = 256 + 8;
    StoreI16(&engine.preferences.ab[260], -1);
    EXPECT_EQ(engine.ReadNetworkRecord().iTotalUsers, 1);
}

TEST_F(Panels, DisplayDriverListsTheModesOnlyOfDisplayDeviceFour)
{
    Device(3, 4, {});
    // Filled for both rounds, so the empty list in the first comes from the display device and not
    // from a lack of modes.
    engine.astrDisplayModes = {"640 x 480", "800 x 600", "1024 x 768"};
    engine.iDisplayMode = 1;
    for (const auto& [iDisplay, fEnabled] : {std::pair{int16_t(2), false}, std::pair{int16_t(4), true}})
    {
        engine.iDisplayDevice = iDisplay;
        engine.calls.clear();
        // Scripted directly rather than by WithPanel, which ends with Cancel: here OK has to apply
        // the chosen mode with the panel still open. The init-capture gives the lambda a variable
        // of its own, since before C++20 a structured binding could not be captured.
        runner.Then(
            [&, fEnabled = fEnabled](CvxWindow& window)
            {
                auto& sheet = dynamic_cast<CSetup&>(window);
                auto& page = dynamic_cast<CDevicesPage&>(*sheet.ActivePage());
                page.SelectRow(0);
                CDevicePanel& panel = *page.Panel();
                EXPECT_EQ(panel.Kind(), EvxDevicePanel::DisplayDriver);
                EXPECT_EQ(panel.Item(kDriverList)->IsEnabled(), fEnabled);
                EXPECT_EQ(panel.Item(kDriverList)->Lines().size(), fEnabled ? 3u : 0u);
                EXPECT_FALSE(panel.Item(kFullScreen)->IsEnabled());
                EXPECT_FALSE(panel.Item(kScreenResolution)->IsEnabled());
                if (fEnabled)
                {
                    EXPECT_EQ(panel.Item(kDriverList)->Current(), 1);
                    panel.Choose(kDriverList, 2);
                }
                sheet.PressOK();
            });
        RunSetupSheet(engine, "Setup", 0);
        // OK hands the chosen mode to the driver before anything else.
        EXPECT_EQ(engine.calls.front(), fEnabled ? "mode 2" : "open devices");
    }
}

} // namespace
} // namespace Quillomere
