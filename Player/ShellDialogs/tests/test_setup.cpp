// The setup sheet's Devices page: the list and its states, Enable, Disable and Reset, installing from a
// device information file with the driver copy, OK and Cancel, the remembered row, panel choice and
// placement, the engine dialog of devices above 10 and the settings blocks of further devices.
#include "ShellDialogs/devicepanels.h"
#include "ShellDialogs/displaysettings.h"

#include "ShellDialogs/tests/setup_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace Quillomere
{
namespace
{

using namespace SetupControl;
using Builder = CvxDeviceListBuilder;

// A file that cannot be opened gives an empty string, the same as an empty file. Tests for a
// file's absence therefore use access instead.
std::string FileText(const std::string& strPath)
{
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Common ground for the tests of the Devices page. A test fills the engine's device list and the
// driver slots, hands Run a step to carry out on the open page, and checks the engine after the
// sheet has closed.
class DevicesPage : public SetupTest
{
protected:
    // Runs the sheet on the Devices page with the step, then presses the button given (OK or Cancel).
    void Run(std::function<void(CDevicesPage&, CSetup&)> step, bool fOK = true)
    {
        // The step and the button choice are copied into the handler; the handler is used up by
        // the RunSetupSheet call at the end of Run.
        runner.Then(
            [&, step, fOK](CvxWindow& window)
            {
                auto& sheet = As<CSetup>(window);
                auto& page = dynamic_cast<CDevicesPage&>(*sheet.ActivePage());
                step(page, sheet);
                // A step may close the sheet itself, and then no second button must be pressed.
                if (!sheet.HasEnded())
                {
                    if (fOK)
                        sheet.PressOK();
                    else
                        sheet.PressCancel();
                }
            });
        RunSetupSheet(engine, "Setup", 0);
    }
    // The columns of a line are separated by tabs: class label, device name and state.
    static std::vector<std::string> Lines(CDevicesPage& page)
    {
        std::vector<std::string> astr;
        for (const SvxListLine& line : page.Item(kDeviceList)->Lines())
            astr.push_back(line.strText);
        return astr;
    }
    // One character for each button in the order Enable, Disable, Reset, with a dash for a
    // disabled one: "-DR" means that only Enable is off.
    static std::string Buttons(CDevicesPage& page)
    {
        std::string str;
        str += page.Item(kEnable)->IsEnabled() ? 'E' : '-';
        str += page.Item(kDisable)->IsEnabled() ? 'D' : '-';
        str += page.Item(kReset)->IsEnabled() ? 'R' : '-';
        return str;
    }
};

TEST_F(DevicesPage, ListsEverySlotOfEachEntryWithItsLabelNameAndState)
{
    // Entries and slots are matched by class and device number. Entry 12 of class 5 has no slot
    // and so makes no line.
    engine.abDeviceList = Builder()
                              .Class(0, {{0, 1, {}}})
                              .Class(5, {{3, 1, {1, 2}}, {6, 1, {}}, {12, 0, {}}})
                              .Class(8, {{1, 0, {}}})
                              .Bytes();
    Slot(0, 0, 0, "KEYBOARD", 1);
    // Two slots of one number make two lines; a slot of no entry makes none.
    Slot(5, 0, 3, "BIRD", 1);
    // The last argument makes this slot offline. It shares its entry with BIRD, which is enabled,
    // so the state must be taken from the slot.
    Slot(5, 1, 3, "BIRD2", 0, 7);
    // The entry of this device says 1 but the slot says 4, and the line reads Disabled: the slot
    // decides what is shown.
    Slot(5, 2, 6, "MOUSE", 4);
    Slot(5, 3, 9, "NOWHERE", 1);
    Slot(8, 0, 1, "NETWORKDRIVER16", 0);
    Run(
        [&](CDevicesPage& page, CSetup&)
        {
            // Labels are padded to 13 characters and names to 15. NETWORKDRIVER16 has exactly 15
            // and gets no padding.
            EXPECT_EQ(Lines(page), (std::vector<std::string>{
                                       "Keyboard:    \tKEYBOARD       \tEnabled",
                                       "Proportional:\tBIRD           \tEnabled",
                                       "Proportional:\tBIRD2          \tOffline",
                                       "Proportional:\tMOUSE          \tDisabled",
                                       "Network:     \tNETWORKDRIVER16\tDisabled",
                                   }));
            ASSERT_EQ(page.Rows().size(), 5u);
            // Row 2 is BIRD2, the second slot of its class. An offline row has the state -1.
            EXPECT_EQ(page.Rows()[2].iState, -1);
            EXPECT_EQ(page.Rows()[2].iSlot, 1);
            // No line is chosen yet: every button is off, and nothing has the focus.
            EXPECT_EQ(Buttons(page), "---");
            EXPECT_EQ(page.Focus(), 0);
            EXPECT_EQ(page.Panel(), nullptr);
        },
        false);
}

TEST_F(DevicesPage, ListsAtMost32Rows)
{
    // Three classes of 16 devices give 48 candidates, more than the list takes.
    std::vector<Builder::SvxEntry> aEntries;
    for (int16_t i = 0; i < 16; ++i)
        aEntries.push_back({i, 1, {}});
    engine.abDeviceList = Builder().Class(5, aEntries).Class(6, aEntries).Class(9, aEntries).Bytes();
    for (int32_t iClass : {5, 6, 9})
        for (int16_t i = 0; i < 16; ++i)
            Slot(iClass, i, i, "D" + std::to_string(i));
    Run([&](CDevicesPage& page, CSetup&) { EXPECT_EQ(page.Rows().size(), kMaxDeviceRows); }, false);
}

TEST_F(DevicesPage, DamagedListsStopWhereTheyStopFitting)
{
    // The 3 in the index below is the data of the first entry, so the offset has to follow if that
    // data changes its length.
    std::vector<uint8_t> ab = Builder().Class(5, {{3, 1, {1, 2, 3}}, {4, 1, {}}}).Bytes();
    // The second entry's data length runs past its record: only the first entry is read.
    StoreI16(&ab[6 + 8 + 3], 200);
    const std::vector<DeviceListEntry> aEntries = DeviceEntries(ab);
    ASSERT_EQ(aEntries.size(), 1u);
    EXPECT_EQ(aEntries[0].cbSettings, 3u);
    // A record length shorter than its head ends the list; so does a length past the bytes.
    StoreU16(&ab[2], 2);
    EXPECT_TRUE(DeviceEntries(ab).empty());
    StoreU16(&ab[2], 1000);
    EXPECT_TRUE(DeviceEntries(ab).empty());
    // Three bytes end in the middle of the record length at offset 2, which must not be read.
    EXPECT_TRUE(DeviceEntries(std::span<const uint8_t>(ab.data(), 3)).empty());
}

TEST_F(DevicesPage, ButtonsFollowTheStateAndOKWritesItBack)
{
    // Devices whose panels are the resource note, which stores nothing.
    engine.abDeviceList = Builder().Class(5, {{0, 0, {}}, {7, 1, {}}, {9, 0, {}}}).Bytes();
    Slot(5, 0, 0, "OFFLINE", 0, 1);
    Slot(5, 1, 7, "ENABLED", 1);
    Slot(5, 2, 9, "DISABLED", 4);
    Run(
        [&](CDevicesPage& page, CSetup&)
        {
            // An enabled row offers Disable and Reset; offline and disabled rows offer Enable
            // alone.
            const struct
            {
                int32_t iRow;
                const char* pszButtons;
            } cases[] = {{0, "E--"}, {1, "-DR"}, {2, "E--"}};
            for (const auto& c : cases)
            {
                page.SelectRow(c.iRow);
                EXPECT_EQ(Buttons(page), c.pszButtons) << c.iRow;
            }
            // The offline row offers only Enable; Disable pressed anyway does nothing.
            page.SelectRow(0);
            page.Press(kDisable);
            EXPECT_EQ(page.Rows()[0].iState, -1);
            // Enabling works on an offline row as well. The line and the buttons follow at once,
            // the row stays selected and the list gets the focus back, so the user can go on with
            // the keyboard.
            page.Press(kEnable);
            EXPECT_EQ(Lines(page)[0], "Proportional:\tOFFLINE        \tEnabled");
            EXPECT_EQ(Buttons(page), "-DR");
            EXPECT_EQ(page.Item(kDeviceList)->Current(), 0);
            EXPECT_EQ(page.Focus(), kDeviceList);
            page.SelectRow(1);
            page.Press(kDisable);
            EXPECT_EQ(Lines(page)[1], "Proportional:\tENABLED        \tDisabled");
            page.SelectRow(2);
            page.Press(kEnable);
            EXPECT_TRUE(page.IsModified());
        });
    // Decoded again after OK, because the offsets of the state bytes are needed to look into the
    // stored list.
    const std::vector<DeviceListEntry> aEntries = DeviceEntries(engine.abDeviceList);
    const auto& aSlots = engine.aDrivers[5];
    // Enable sets bit 0 and clears bit 2; Disable clears bit 0 and sets bit 2.
    EXPECT_EQ(engine.abDeviceList[aEntries[0].offState], 1);
    EXPECT_EQ(aSlots[0].bState, 1);
    // The second device went from 1 to 4 in both places: the device list and the driver slot must
    // agree after OK.
    EXPECT_EQ(engine.abDeviceList[aEntries[1].offState], 4);
    EXPECT_EQ(aSlots[1].bState, 4);
    EXPECT_EQ(engine.abDeviceList[aEntries[2].offState], 1);
    EXPECT_EQ(aSlots[2].bState, 1);
    // OK applies the changes in this order: devices are opened, then configured, then the layout
    // is set.
    EXPECT_EQ(engine.calls, (std::vector<std::string>{"open devices", "configure", "layout 0"}));
    EXPECT_TRUE(engine.preferences.fModified);
    // Changing states does not touch the driver block; the tests below see this flag set after a
    // driver has been installed and copied.
    EXPECT_FALSE(engine.fDriverBlockModified);
    // The row selected last, not the first one changed.
    EXPECT_EQ(CDevicesPage::RememberedRow(), 2);
}

TEST_F(DevicesPage, CancelStoresNothing)
{
    engine.abDeviceList = Builder().Class(5, {{3, 1, {}}}).Bytes();
    Slot(5, 0, 3, "TRACKER", 1);
    // A copy of the whole list, so that a change to any byte of it is noticed.
    const std::vector<uint8_t> abBefore = engine.abDeviceList;
    Run(
        [&](CDevicesPage& page, CSetup&)
        {
            page.SelectRow(0);
            page.Press(kDisable);
        },
        false);
    EXPECT_EQ(engine.abDeviceList, abBefore);
    EXPECT_EQ(engine.aDrivers[5][0].bState, 1);
    EXPECT_TRUE(engine.calls.empty());
    // The selected row is remembered even when the sheet is cancelled.
    EXPECT_EQ(CDevicesPage::RememberedRow(), 0);
}

TEST_F(DevicesPage, ResetReopensARegisteredProportionalDriverWithItsData)
{
    // The two entries carry different data, so the bytes found afterwards tell whose settings were
    // handed to the driver.
    engine.abDeviceList = Builder().Class(5, {{2, 1, {9, 8, 7}}, {6, 1, {5}}}).Bytes();
    engine.abInputSettings.assign(128, 0);
    // FIRST and SECOND share device number 2 and the entry with the data 9, 8, 7, but sit in slots
    // 0 and 4.
    Slot(5, 0, 2, "FIRST").fRegistered = true;
    // The last slot of the number wins.
    Slot(5, 4, 2, "SECOND").fRegistered = true;
    Slot(5, 5, 6, "MOUSE").fRegistered = true;
    Run(
        [&](CDevicesPage& page, CSetup&)
        {
            page.SelectRow(2);
            page.Press(kReset);
            // The pointer device is never reset.
            EXPECT_TRUE(engine.calls.empty());
            // Row 1 is SECOND in slot 4.
            page.SelectRow(1);
            // Drops whatever was logged before, so that the next check sees the calls of this
            // Reset alone.
            engine.calls.clear();
            page.Press(kReset);
            // The driver has to be closed before it is opened again.
            EXPECT_EQ(engine.calls, (std::vector<std::string>{"driver close 5/4", "driver open 5/4"}));
            EXPECT_EQ(page.Focus(), kDeviceList);
        },
        false);
    // The three data bytes land at 80 to 82 and the byte after them stays 0. They remain although
    // the sheet was cancelled, so Reset takes effect at once.
    EXPECT_EQ(engine.abInputSettings[80], 9);
    EXPECT_EQ(engine.abInputSettings[82], 7);
    EXPECT_EQ(engine.abInputSettings[83], 0);
}

TEST_F(DevicesPage, ReopeningSelectsTheRowUsedLastAndOpensItsPanelOnlyUpToRow10)
{
    std::vector<Builder::SvxEntry> aEntries;
    for (int16_t i = 0; i < 12; ++i)
        aEntries.push_back({i, 1, std::vector<uint8_t>(13, 0)});
    engine.abDeviceList = Builder().Class(5, aEntries).Bytes();
    // Every slot gets a dialog name, so the name alone cannot explain why the rows behave
    // differently.
    for (int16_t i = 0; i < 12; ++i)
        Slot(5, i, i, "DEVICE" + std::to_string(i)).strDialog = "EDIT_D_OWN";
    // Row 3 is a tracker, row 10 a serial device, row 11 a device with its own engine dialog.
    for (const auto& [iRow, fPanel] : {std::pair{3, true}, std::pair{10, true}, std::pair{11, false}})
    {
        // The first run only chooses the row; the second finds it selected on opening.
        Run([&, iRow = iRow](CDevicesPage& page, CSetup&) { page.SelectRow(iRow); });
        // Counted after the first run, because choosing row 11 there opens its engine dialog. The
        // second run must restore the selection without opening that dialog again.
        const size_t cEngineDialogs = engine.engineDialogBlocks.size();
        Run(
            [&, iRow = iRow, fPanel = fPanel](CDevicesPage& page, CSetup&)
            {
                EXPECT_EQ(page.Item(kDeviceList)->Current(), iRow);
                EXPECT_EQ(page.Panel() != nullptr, fPanel) << iRow;
                // The buttons are set for the restored row, even where no panel was opened.
                EXPECT_EQ(Buttons(page), "-DR");
            });
        EXPECT_EQ(engine.engineDialogBlocks.size(), cEngineDialogs) << iRow;
    }
}

TEST_F(DevicesPage, EachClassAndNumberGetsItsPanel)
{
    using P = EvxDevicePanel;
    // For several classes the cases include the number just past the last known one, which has no
    // panel: class 3 has notes at 3, a display driver at 4 and nothing at 5. In class 5 the number
    // 11 goes to the engine's dialog, while -1 must give no panel.
    const struct
    {
        int32_t iClass;
        int32_t iDevice;
        P eExpected;
    } cases[] = {
        {0, 0, P::WindowsNote},   {0, 1, P::WindowsNote},   {0, 2, P::None},        {1, 1, P::WindowsNote},
        {4, 0, P::WindowsNote},   {4, 2, P::None},          {3, 3, P::WindowsNote}, {3, 4, P::DisplayDriver},
        {3, 5, P::None},          {5, 0, P::WindowsNote},   {5, 1, P::SerialPort},  {5, 2, P::ButtonMapping},
        {5, 3, P::Tracker},       {5, 4, P::Tracker},       {5, 5, P::SerialPort},  {5, 6, P::Pointer},
        {5, 7, P::WindowsNote},   {5, 8, P::ButtonMapping}, {5, 9, P::WindowsNote}, {5, 10, P::SerialPort},
        {5, 11, P::EngineDialog}, {5, -1, P::None},         {6, 4, P::WindowsNote}, {6, 5, P::None},
        {8, 0, P::WindowsNote},   {8, 1, P::Network},       {8, 2, P::None},        {9, 1, P::WindowsNote},
        {9, 2, P::None},          {2, 0, P::None},          {7, 0, P::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DevicePanelFor(c.iClass, c.iDevice), c.eExpected) << c.iClass << "/" << c.iDevice;
}

TEST_F(DevicesPage, PanelSitsCentredInTheFrameAndHandsTheFocusOn)
{
    // The frame is 384 wide, so the left edge is 8 + (384 - 200) / 2 = 100. The other edges do not
    // depend on the panel's size: top 126 + 20, right 392 - 10 and bottom 226 - 10.
    EXPECT_EQ(PanelPlacement({8, 126, 392, 226}, 200), (SvxRect{100, 146, 382, 216}));
    // A panel wider than the frame starts left of it.
    EXPECT_EQ(PanelPlacement({0, 0, 100, 100}, 100), (SvxRect{0, 20, 90, 90}));

    engine.abDeviceList = Builder().Class(0, {{0, 1, {}}}).Bytes();
    Slot(0, 0, 0, "KEYBOARD");
    Run(
        [&](CDevicesPage& page, CSetup&)
        {
            page.SelectRow(0);
            CDevicePanel* pPanel = page.Panel();
            ASSERT_NE(pPanel, nullptr);
            EXPECT_EQ(pPanel->Kind(), EvxDevicePanel::WindowsNote);
            EXPECT_EQ(pPanel->Parent(), &page);
            EXPECT_TRUE(pPanel->IsShown());
            // The same margins are checked on the real controls, since the panel must be placed by
            // the frame's position in the window.
            const SvxRect rcFrame = page.Item(kPanelFrame)->WindowRect();
            const SvxRect rcPanel = pPanel->WindowRect();
            EXPECT_EQ(rcPanel.top, rcFrame.top + 20);
            EXPECT_EQ(rcPanel.right, rcFrame.right - 10);
            EXPECT_EQ(rcPanel.bottom, rcFrame.bottom - 10);
            EXPECT_NE(pPanel->Item(kNoControlId)
                          ->Text()
                          .find("This device is a Windows resource. Use Windows "
                                "Control Panel to change the settings."),
                      std::string::npos);
            // The panel's last stop hands the focus to Save settings.
            pPanel->GiveFocus(kPanelLastStop);
            // The focus change is posted, not made directly, so it happens only once the waiting
            // messages are handled.
            DispatchPostedMessages();
            EXPECT_EQ(page.Focus(), kSaveSettings);
        },
        false);
}

TEST_F(DevicesPage, SaveSettingsIsSharedByBothPages)
{
    // Queued directly instead of through Run, because the step moves on to the second page and
    // closes the sheet itself.
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& sheet = As<CSetup>(window);
            auto& devices = dynamic_cast<CDevicesPage&>(*sheet.ActivePage());
            EXPECT_EQ(sheet.CurrentPage(), 0);
            devices.Press(kSaveSettings);
            EXPECT_TRUE(sheet.SaveSettings());
            ASSERT_TRUE(sheet.SelectPage(1));
            EXPECT_EQ(sheet.CurrentPage(), 1);
            auto& display = dynamic_cast<CDisplayPage&>(*sheet.ActivePage());
            // The second page takes the setting over from the sheet when it is shown.
            EXPECT_TRUE(display.Item(kSaveSettings)->IsChecked());
            display.Press(kSaveSettings);
            EXPECT_FALSE(sheet.SaveSettings());
            // The first page is not active now, yet its check box must follow, or the two pages
            // would show different settings.
            EXPECT_FALSE(devices.Item(kSaveSettings)->IsChecked());
            sheet.PressCancel();
        });
    RunSetupSheet(engine, "Setup", 0);
}

// Works with two folders below the fixture's: "disk" holds the information file and the driver it
// names, and "program" is where drivers are copied to.
class AddDevice : public DevicesPage
{
protected:
    void SetUp() override
    {
        DevicesPage::SetUp();
        ::mkdir(m_folder.File("program").c_str(), 0755);
        ::mkdir(m_folder.File("disk").c_str(), 0755);
        engine.strProgramFolder = m_folder.File("program");
    }
    // The file chosen in the dialog is set beforehand, so pressing Add goes straight on to reading
    // it. Names inside the file are looked up in the "disk" folder, next to the file itself.
    void Add(const std::string& strInf, const std::string& strName = "device.inf")
    {
        engine.chosenFile = m_folder.Write("disk/" + strName, strInf);
        Run([](CDevicesPage& page, CSetup&) { page.Press(kAdd); });
    }
    std::vector<std::string> AlertTexts() const
    {
        std::vector<std::string> astr;
        for (const auto& alert : engine.alerts)
            astr.push_back(alert.first);
        return astr;
    }
};

TEST_F(AddDevice, InstallsTheDeviceAndCopiesItsDriverNextToTheProgram)
{
    m_folder.Write("disk/bird.drv", "driver code");
    // The lines give the driver, the resource file, the class, the device number and the settings,
    // which start with their count. "$3" is read as 3. The count of 50 is more than a device may
    // bring.
    Add("bird.drv\nbird.res\n5\n$3\n50 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 "
        "27 28 "
        "29 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 45 46 47 48 49 50\n");
    ASSERT_EQ(engine.fileDialogs.size(), 1u);
    EXPECT_EQ(engine.fileDialogs[0],
              (std::pair<std::string, std::string>{"INF", "Device information files|*.inf||"}));
    ASSERT_EQ(engine.installs.size(), 1u);
    const SvxDeviceInstall& install = engine.installs[0];
    EXPECT_EQ(install.strDriver, "bird.drv");
    EXPECT_EQ(install.resourcePath, m_folder.File("disk/bird.res"));
    EXPECT_EQ(install.iClass, 5);
    EXPECT_EQ(install.iDevice, 3);
    // Of the 50 values the first 44 are kept, so the last one is 44. The rest is dropped and the
    // installation still succeeds.
    ASSERT_EQ(install.abSettings.size(), 44u);
    EXPECT_EQ(install.abSettings[43], 44);
    EXPECT_EQ(FileText(m_folder.File("program/bird.drv")), "driver code");
    ASSERT_EQ(engine.alerts.size(), 1u);
    EXPECT_EQ(engine.alerts[0],
              (std::pair<std::string, EvxAlertCaption>{"installed", EvxAlertCaption::Application}));
    // Set because the driver was installed and its file copied as well.
    EXPECT_TRUE(engine.fDriverBlockModified);
}

TEST_F(AddDevice, FailuresAreReportedAndADeviceStaysInstalledWhenOnlyTheCopyFails)
{
    // The engine refuses the device: nothing is copied.
    m_folder.Write("disk/bird.drv", "code");
    // The driver file exists, so its absence from the program folder afterwards is due to the
    // refusal. This also shows that the engine is asked before anything is copied.
    engine.iInstallAnswer = -1;
    // The empty second line means that there is no resource file, and the final 0 that there are
    // no settings.
    Add("bird.drv\n\n5\n3\n0\n");
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"install failed"}));
    EXPECT_EQ(::access(m_folder.File("program/bird.drv").c_str(), F_OK), -1);

    // The driver file is missing: the file error, then the success.
    engine.alerts.clear();
    engine.iInstallAnswer = 0;
    Add("gone.drv\n\n5\n3\n0\n");
    // The message names the full path in the folder of the information file and the system's error
    // number.
    EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"cannot use " + m_folder.File("disk/gone.drv") +
                                                          ": error " + std::to_string(ENOENT),
                                                      "installed"}));
    EXPECT_EQ(engine.alerts[0].second, EvxAlertCaption::Error);
    // The device counts as installed, but without a copied driver the driver block is not marked
    // as modified.
    EXPECT_FALSE(engine.fDriverBlockModified);

    // A folder in the driver's place is not copied.
    engine.alerts.clear();
    ::mkdir(m_folder.File("disk/dir.drv").c_str(), 0755);
    Add("dir.drv\n\n5\n3\n0\n");
    ASSERT_EQ(engine.alerts.size(), 2u);
    EXPECT_EQ(engine.alerts[1].first, "installed");
    EXPECT_EQ(::access(m_folder.File("program/dir.drv").c_str(), F_OK), -1);
}

TEST_F(AddDevice, NamesLeadingOutOfTheirFolderAreRefused)
{
    ::mkdir(m_folder.File("disk/sub").c_str(), 0755);
    // Both driver files really exist at the places named, so a refusal cannot come from a missing
    // file.
    m_folder.Write("disk/sub/x.drv", "code");
    m_folder.Write("evil.drv", "code");
    // A name must be a plain file name: going up is refused, and so is going down into a
    // subfolder. The last case has an acceptable driver name, which shows that the resource name
    // is checked too.
    for (const char* pszInf :
         {"../evil.drv\n\n5\n3\n0\n", "sub/x.drv\n\n5\n3\n0\n", "ok.drv\n../../r.res\n5\n3\n0\n"})
    {
        engine.alerts.clear();
        Add(pszInf);
        // The refusal comes before the engine is asked to install anything.
        EXPECT_TRUE(engine.installs.empty()) << pszInf;
        EXPECT_EQ(AlertTexts(), (std::vector<std::string>{"install failed"})) << pszInf;
    }
    EXPECT_EQ(::access(m_folder.File("program/evil.drv").c_str(), F_OK), -1);
}

TEST_F(AddDevice, ALinkInTheProgramFolderIsNotWrittenThrough)
{
    m_folder.Write("disk/bird.drv", "new code");
    m_folder.Write("target", "kept");
    // The link has the name the driver copy would get. Writing through it would replace the
    // contents of "target".
    ASSERT_EQ(::symlink(m_folder.File("target").c_str(), m_folder.File("program/bird.drv").c_str()), 0);
    Add("bird.drv\n\n5\n3\n0\n");
    EXPECT_EQ(FileText(m_folder.File("target")), "kept");
    // The copy is reported as an error, followed by the second message for the device, which stays
    // installed.
    ASSERT_EQ(engine.alerts.size(), 2u);
    EXPECT_EQ(engine.alerts[0].second, EvxAlertCaption::Error);
    EXPECT_FALSE(engine.fDriverBlockModified);
}

TEST_F(AddDevice, NoFileOrAnUnreadableOneDoesNothingButMarkThePage)
{
    // No value stands for a file dialog that was cancelled.
    engine.chosenFile = std::nullopt;
    Run(
        [](CDevicesPage& page, CSetup&)
        {
            page.Press(kAdd);
            // Pressing Add marks the page as changed even when no file was chosen.
            EXPECT_TRUE(page.IsModified());
        });
    // The "disk" folder is not created in this fixture, so the file cannot be opened. That case
    // stays silent too.
    engine.chosenFile = m_folder.File("disk/missing.inf");
    Run([](CDevicesPage& page, CSetup&) { page.Press(kAdd); });
    EXPECT_TRUE(engine.installs.empty());
    EXPECT_TRUE(engine.alerts.empty());
}

// A device numbered above 10, which has no panel in the sheet but opens a dialog of the engine.
class EngineDialogDevice : public DevicesPage
{
protected:
    void SetUp() override
    {
        DevicesPage::SetUp();
        engine.abDeviceList = Builder().Class(5, {{12, 1, {1, 2, 3}}}).Bytes();
        Slot(5, 0, 12, "GLOVE").strDialog = "EDIT_D_GLOVE";
        // Changes the first data byte, because the data starts at offset 2 of the block given to
        // the dialog.
        engine.engineDialogEdit = [](std::vector<uint8_t>& ab) { ab[2] = 0x42; };
    }
};

TEST_F(EngineDialogDevice, OpensTheDevicesOwnDialogOnItsDataAndKeepsTheEditOnlyOnOK)
{
    // Cancel has to come first: the edit kept by OK stays in the device list, and the second pass
    // still expects to find 1 at the start.
    for (const auto& [iAnswer, bExpected] :
         {std::pair{ShellAnswer::kCancel, 1}, std::pair{ShellAnswer::kOK, 0x42}})
    {
        engine.iEngineDialogAnswer = iAnswer;
        engine.calls.clear();
        // Otherwise the second pass would open with row 0 already selected instead of choosing it
        // anew.
        CDevicesPage::ForgetRememberedRow();
        engine.engineDialogBlocks.clear();
        Run(
            [&](CDevicesPage& page, CSetup& sheet)
            {
                page.SelectRow(0);
                // The sheet is closed with Cancel in both passes, so the 0x42 expected below shows
                // that the edit is stored when the engine's dialog is answered, not when the sheet
                // is.
                EXPECT_EQ(page.Panel(), nullptr);
                EXPECT_TRUE(sheet.IsShown());
            },
            false);
        ASSERT_EQ(engine.engineDialogBlocks.size(), 1u);
        const std::vector<uint8_t>& ab = engine.engineDialogBlocks[0];
        // The dialog gets a work block of fixed size with two zero bytes before the data: 1, 2, 3
        // lie at offsets 2 to 4. The fixture recorded it before the edit, since offset 2 still
        // holds 1.
        ASSERT_EQ(ab.size(), 4096u);
        EXPECT_EQ(ab[0], 0);
        EXPECT_EQ(ab[1], 0);
        EXPECT_EQ(ab[2], 1);
        EXPECT_EQ(ab[4], 3);
        // The block is discarded after Cancel as well as after OK.
        EXPECT_EQ(engine.calls, (std::vector<std::string>{"pump", "frame to top",
                                                          "engine dialog EDIT_D_GLOVE", "discard"}));
        const auto entry = engine.FindDevice(5, 12);
        ASSERT_TRUE(entry);
        EXPECT_EQ(engine.DataOf(*entry)[0], bExpected);
        // Only the three bytes that belong to the device go back, not the whole work block.
        EXPECT_EQ(engine.DataOf(*entry).size(), 3u);
    }
}

TEST_F(DevicesPage, FurtherDevicesGetTheFirstDevicesSettingsAtTheirOwnBlock)
{
    // Three enabled proportional devices of 3, 2 and 6 axes: blocks of 7, 5 and 13 bytes from 34.
    engine.abDeviceList = Builder().Class(5, {{1, 1, {}}, {3, 1, {}}, {5, 1, {}}}).Bytes();
    // A block holds a sensitivity and a dead zone for each axis and one closing byte, so 2 * axes
    // + 1 bytes. The blocks follow each other at 34, 41 and 46.
    Slot(5, 0, 1, "A").cAxes = 3;
    Slot(5, 1, 3, "B").cAxes = 2;
    Slot(5, 2, 5, "C").cAxes = 6;
    engine.aiEnabledProportional = {0, 1, 2};
    engine.abInputRecord.assign(80, 0);
    const uint8_t abFirst[] = {11, 12, 13, 21, 22, 23, 3};
    std::copy(std::begin(abFirst), std::end(abFirst), engine.abInputRecord.begin() + 34);
    // The second device's block already holds settings: it is left alone.
    engine.abInputRecord[41] = 9;
    engine.abInputSettings = engine.abInputRecord;
    // The step does nothing: the settings are handed on by OK alone.
    Run([](CDevicesPage&, CSetup&) {});
    const std::vector<uint8_t>& ab = engine.abInputRecord;
    EXPECT_EQ(std::vector<uint8_t>(ab.begin() + 41, ab.begin() + 46), (std::vector<uint8_t>{9, 0, 0, 0, 0}));
    // The values are spread out for six axes instead of copied in one piece. Three sensitivities
    // are followed by three zeros, then the dead zones likewise, and the closing 3 moves from the
    // seventh place to the thirteenth.
    EXPECT_EQ(std::vector<uint8_t>(ab.begin() + 46, ab.begin() + 59),
              (std::vector<uint8_t>{11, 12, 13, 0, 0, 0, 21, 22, 23, 0, 0, 0, 3}));
    // The third block ends at 58, so this is the first byte behind it and must stay untouched.
    EXPECT_EQ(ab[59], 0);
}

} // namespace
} // namespace Quillomere
