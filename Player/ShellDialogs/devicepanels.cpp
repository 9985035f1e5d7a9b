// The device setting panels and the mouse buttons dialog.
#include "ShellDialogs/devicepanels.h"

#include "Engine/bytes.h"

#include <algorithm>
#include <cstdio>

namespace Quillomere
{

namespace
{

using K = EvxControlKind;
using namespace PanelControl;

// Shows the settings of input, network and display devices as small panels inside the devices
// page, and writes changes back to the setup engine. MakeDevicePanel picks the panel class;
// CDevicePanel calls Load once its controls exist and Store when it is destroyed, provided the
// page is then in apply mode. Until that moment edits live in the controls. The mouse buttons
// dialog is different: it opens from the pointer panel, shares that panel's byte array and writes
// to the engine itself on OK.
constexpr SvxControlTemplate kNoteControls[] = {
    {K::Static,
     kNoControlId,
     "This device is a Windows resource. Use Windows Control Panel to change the settings.",
     {8, 8, 300, 40}},
    {K::Static, SetupControl::kPanelLastStop, "", {0, 0, 0, 0}},
};
constexpr SvxShellDialogTemplate kNoteTemplate{261, "", {0, 0, 308, 48}, kNoteControls};

// The panel templates end in an empty control of zero size, kPanelLastStop. CDevicePanel::OnFocus
// watches for it, so it has to stay the last entry.
constexpr SvxControlTemplate kSerialControls[] = {
    {K::Static, kNoControlId, "Port", {8, 8, 60, 24}},
    {K::ComboBox, kPortList, "", {64, 8, 160, 24}},
    {K::Static, SetupControl::kPanelLastStop, "", {0, 0, 0, 0}},
};
constexpr SvxShellDialogTemplate kSerialTemplate{272, "", {0, 0, 200, 40}, kSerialControls};

// The six orientation lists stand in the order of the six orientation bytes; Load and Store pair
// them by index.
constexpr SvxControlTemplate kTrackerControls[] = {
    {K::Static, kNoControlId, "Port", {8, 8, 60, 24}},
    {K::ComboBox, kPortList, "", {64, 8, 160, 24}},
    {K::Static, kNoControlId, "Initial delay", {8, 30, 80, 46}},
    {K::Slider, kDelayBar, "", {84, 30, 220, 46}},
    {K::Static, kDelayText, "", {224, 30, 280, 46}},
    {K::CheckBox, kSuddenChangeLock, "Sudden Change Lock", {8, 52, 150, 68}},
    {K::CheckBox, kCrtSync, "CRT Sync", {160, 52, 260, 68}},
    {K::ComboBox, kOrientation[0], "", {8, 74, 60, 90}},
    {K::ComboBox, kOrientation[1], "", {64, 74, 116, 90}},
    {K::ComboBox, kOrientation[2], "", {120, 74, 172, 90}},
    {K::ComboBox, kOrientation[3], "", {184, 74, 236, 90}},
    {K::ComboBox, kOrientation[4], "", {240, 74, 292, 90}},
    {K::ComboBox, kOrientation[5], "", {296, 74, 348, 90}},
    {K::ComboBox, kUnitCount, "", {8, 96, 100, 112}},
    {K::Static, SetupControl::kPanelLastStop, "", {0, 0, 0, 0}},
};
constexpr SvxShellDialogTemplate kTrackerTemplate{248, "", {0, 0, 356, 120}, kTrackerControls};

// The first index of kMappingLists is the button state: 0 for no button, 1 for button 1, 2 for
// button 2. The second index picks the upper or the lower list of that state.
constexpr SvxControlTemplate kMappingControls[] = {
    {K::CheckBox, kButton1Move, "Move", {8, 8, 70, 24}},
    {K::CheckBox, kButton1Select, "Select", {74, 8, 140, 24}},
    {K::CheckBox, kButton2Move, "Move", {150, 8, 212, 24}},
    {K::CheckBox, kButton2Select, "Select", {216, 8, 282, 24}},
    {K::ComboBox, kMappingLists[0][0], "", {8, 30, 90, 46}},
    {K::ComboBox, kMappingLists[0][1], "", {8, 50, 90, 66}},
    {K::ComboBox, kMappingLists[1][0], "", {100, 30, 182, 46}},
    {K::ComboBox, kMappingLists[1][1], "", {100, 50, 182, 66}},
    {K::ComboBox, kMappingLists[2][0], "", {192, 30, 274, 46}},
    {K::ComboBox, kMappingLists[2][1], "", {192, 50, 274, 66}},
    {K::Button, kRestore, "&Restore", {8, 72, 80, 92}},
    {K::Static, SetupControl::kPanelLastStop, "", {0, 0, 0, 0}},
};
constexpr SvxShellDialogTemplate kMappingTemplate{256, "", {0, 0, 284, 100}, kMappingControls};

constexpr SvxControlTemplate kPointerControls[] = {
    {K::ComboBox, kModeSelect, "", {8, 8, 160, 24}},
    {K::CheckBox, kVisible, "Visible", {8, 30, 80, 46}},
    {K::CheckBox, kFloating, "Floating", {90, 30, 160, 46}},
    {K::CheckBox, kCentered, "Centered", {170, 30, 240, 46}},
    {K::Static, kNoControlId, "Movement Sensitivity", {8, 52, 130, 68}},
    {K::Slider, kMovementSensitivity, "", {134, 52, 290, 68}},
    {K::Static, kNoControlId, "Rotation Sensitivity", {8, 72, 130, 88}},
    {K::Slider, kRotationSensitivity, "", {134, 72, 290, 88}},
    {K::Button, kFunctions, "&Functions...", {8, 94, 100, 114}},
    {K::Static, SetupControl::kPanelLastStop, "", {0, 0, 0, 0}},
};
constexpr SvxShellDialogTemplate kPointerTemplate{263, "", {0, 0, 300, 120}, kPointerControls};

constexpr SvxControlTemplate kNetworkControls[] = {
    {K::Static, kNoControlId, "Total Users", {8, 8, 80, 24}},
    {K::ComboBox, kTotalUsers, "", {84, 8, 140, 24}},
    {K::Static, kNoControlId, "User ID", {150, 8, 200, 24}},
    {K::ComboBox, kUserId, "", {204, 8, 260, 24}},
    {K::Static, kNoControlId, "Timeouts Long", {8, 30, 100, 46}},
    {K::Slider, kLongTimeoutBar, "", {104, 30, 220, 46}},
    {K::Static, kLongTimeoutText, "", {224, 30, 290, 46}},
    {K::Static, kNoControlId, "Short", {8, 50, 100, 66}},
    {K::Slider, kShortTimeoutBar, "", {104, 50, 220, 66}},
    {K::Static, kShortTimeoutText, "", {224, 50, 290, 66}},
    {K::Static, SetupControl::kPanelLastStop, "", {0, 0, 0, 0}},
};
constexpr SvxShellDialogTemplate kNetworkTemplate{260, "", {0, 0, 300, 72}, kNetworkControls};

constexpr SvxControlTemplate kDisplayDriverControls[] = {
    {K::Static, kNoControlId, "Driver", {8, 8, 60, 24}},
    {K::ComboBox, kDriverList, "", {64, 8, 260, 24}},
    {K::CheckBox, kFullScreen, "Full Screen", {8, 30, 120, 46}},
    {K::Button, kScreenResolution, "Screen Resolution...", {130, 30, 260, 50}},
    {K::Static, SetupControl::kPanelLastStop, "", {0, 0, 0, 0}},
};
constexpr SvxShellDialogTemplate kDisplayDriverTemplate{407, "", {0, 0, 268, 56}, kDisplayDriverControls};

// A modal dialog of its own, so unlike the panels it brings OK and Cancel and has no
// kPanelLastStop.
constexpr SvxControlTemplate kMouseControls[] = {
    {K::ComboBox, kMouseLists[0][0], "", {8, 8, 90, 24}},
    {K::CheckBox, kMouseAbsolute[0][0], "Absolute", {94, 8, 170, 24}},
    {K::ComboBox, kMouseLists[0][1], "", {8, 28, 90, 44}},
    {K::CheckBox, kMouseAbsolute[0][1], "Absolute", {94, 28, 170, 44}},
    {K::CheckBox, kLeftMove, "Move", {180, 8, 240, 24}},
    {K::CheckBox, kLeftSelect, "Select", {244, 8, 304, 24}},
    {K::ComboBox, kMouseLists[1][0], "", {180, 28, 262, 44}},
    {K::CheckBox, kMouseAbsolute[1][0], "Absolute", {266, 28, 340, 44}},
    {K::ComboBox, kMouseLists[1][1], "", {180, 48, 262, 64}},
    {K::CheckBox, kMouseAbsolute[1][1], "Absolute", {266, 48, 340, 64}},
    {K::CheckBox, kRightMove, "Move", {350, 8, 410, 24}},
    {K::CheckBox, kRightSelect, "Select", {414, 8, 474, 24}},
    {K::ComboBox, kMouseLists[2][0], "", {350, 28, 432, 44}},
    {K::CheckBox, kMouseAbsolute[2][0], "Absolute", {436, 28, 510, 44}},
    {K::ComboBox, kMouseLists[2][1], "", {350, 48, 432, 64}},
    {K::CheckBox, kMouseAbsolute[2][1], "Absolute", {436, 48, 510, 64}},
    {K::Button, kRestore, "&Restore", {8, 72, 80, 92}},
    {K::Button, IDOK, "OK", {360, 72, 430, 92}},
    {K::Button, IDCANCEL, "Cancel", {440, 72, 510, 92}},
};
constexpr SvxShellDialogTemplate kMouseTemplate{
    259, "Mouse Buttons & Movement", {100, 100, 620, 200}, kMouseControls};

constexpr const char* kPorts[] = {"None", "COM1", "COM2", "COM3", "COM4"};
// The order is part of the data format: the line number modulo 3 is the axis, and lines from 3 on
// are the negative directions.
constexpr const char* kAxes[] = {"+ X", "+ Y", "+ Z", "- X", "- Y", "- Z"};
constexpr const char* kUnits[] = {"1 Bird", "2 Birds", "3 Birds"};
constexpr const char* kPointerModes[] = {"Key or center button", "Keyboard", "Center button (hold)"};
// The mode bits for each line of kPointerModes, matched by index, so both arrays must be changed
// together.
constexpr uint16_t kPointerModeValues[] = {5, 1, 2};
// Covers all the bits used in kPointerModeValues, so that the old mode is cleared before a new one
// is set.
constexpr uint16_t kPointerModeBits = 0x0007;
constexpr uint16_t kPointerVisible = 0x0020;
constexpr uint16_t kPointerFloating = 0x0040;
constexpr uint16_t kLeftButtonMoves = 0x0080;
constexpr uint16_t kRightButtonMoves = 0x0200;
constexpr int32_t kSensitivityMax = 90;
constexpr int32_t kTimeoutBarMax = 60;
constexpr size_t kMappingStates = 3;
// The tracker's data: port, delay and flags words, the orientation bytes and the unit count.
constexpr size_t kTrackerPort = 0;
constexpr size_t kTrackerDelay = 2;
constexpr size_t kTrackerFlags = 4;
// Six bytes, 6 to 11, ending just before the unit count at 12.
constexpr size_t kTrackerOrientation = 6;
constexpr size_t kTrackerUnits = 12;
constexpr uint16_t kTrackerSuddenLock = 0x0004;
// The low two bits form one field and not two flags; CRT Sync is the field's value 2.
constexpr uint16_t kTrackerSyncMask = 0x0003;
constexpr uint16_t kTrackerCrtSync = 0x0002;
// The tracker whose units, CRT Sync and Sudden Change Lock are not offered.
constexpr int16_t kSingleUnitTracker = 4;
constexpr size_t kMovementSensitivityByte = 8;
constexpr size_t kRotationSensitivityByte = 9;
constexpr size_t kPointerDataBytes = 10;

void FillList(CvxDialogControl& list, std::span<const char* const> astr)
{
    // Cleared first because the Restore buttons fill the same lists again.
    list.Lines().clear();
    for (size_t i = 0; i < astr.size(); ++i)
        list.AddLine(astr[i], uint32_t(i));
}

// A mapping byte's three-bit choice as a list line, -1 for a value without one.
int32_t MovementIndex(uint32_t uBits)
{
    // Three bits reach up to 7, so a stored value can lie past the end of kMovementChoices.
    return uBits < std::size(kMovementChoices) ? int32_t(uBits) : -1;
}

// A bytes copy of data that reads 0 beyond the data and writes back only what the data holds.
struct SvxDataCopy
{
    std::array<uint8_t, kDeviceDataBytes> ab{};
    void From(std::span<const uint8_t> abData)
    {
        // Bytes past the end of abData are left as they are, which means 0 in a fresh copy.
        std::copy_n(abData.begin(), std::min(abData.size(), ab.size()), ab.begin());
    }
    void To(std::span<uint8_t> abData) const
    {
        std::copy_n(ab.begin(), std::min(abData.size(), ab.size()), abData.begin());
    }
};

// Writes the bytes from the first offset into the entries of class Proportional with the number (only the
// enabled ones when asked), as far as each entry holds them.
void WriteDeviceBytes(IvxSetupEngine& engine, int16_t iDevice, size_t iFirst, std::span<const uint8_t> ab,
                      bool fEnabledOnly)
{
    // Goes through the whole list because more than one entry may carry the same device number;
    // each match gets the bytes.
    for (const DeviceListEntry& entry : DeviceEntries(engine.abDeviceList))
    {
        if (entry.uClass != DeviceClass::kProportional || entry.iDevice != iDevice)
            continue;
        // The enabled flag is in the device list itself, at the entry's state offset, and not in
        // the entry's data.
        if (fEnabledOnly && !(engine.abDeviceList[entry.offState] & kDeviceEnabled))
            continue;
        std::span<uint8_t> abData = engine.DataOf(entry);
        // The second condition ends the copy at the end of the entry's data; an iFirst beyond it
        // writes nothing.
        for (size_t i = 0; i < ab.size() && iFirst + i < abData.size(); ++i)
            abData[iFirst + i] = ab[i];
    }
}

// Makes two check boxes act like a pair of radio buttons. Both are set whatever their state was,
// so clicking the one already checked leaves it checked. Both ids must be in the dialog's
// template, as the items are used without a test.
void SetRadio(CvxShellDialog& dlg, uint16_t wOn, uint16_t wOff)
{
    dlg.Item(wOn)->SetCheck(true);
    dlg.Item(wOff)->SetCheck(false);
}

// Shows fixed text and overrides neither Load nor Store.
class CWindowsDeviceNoteDlg : public CDevicePanel
{
public:
    CWindowsDeviceNoteDlg(CDevicesPage& page, int16_t iDevice) : CDevicePanel(page, kNoteTemplate, iDevice)
    {
        m_eKind = EvxDevicePanel::WindowsNote;
    }
    // Destroy() is called in the destructor of each panel class and not left to the base: once the
    // derived part is gone, virtual calls such as the one to Store no longer reach it.
    ~CWindowsDeviceNoteDlg() override { Destroy(); }
    const char* ClassName() const override { return "CWindowsDeviceNoteDlg"; }
};

// The first data byte is the port as a line number of kPorts: 0 is "None", 3 is "COM3".
class CSerialPortDlg : public CDevicePanel
{
public:
    CSerialPortDlg(CDevicesPage& page, int16_t iDevice) : CDevicePanel(page, kSerialTemplate, iDevice)
    {
        m_eKind = EvxDevicePanel::SerialPort;
    }
    ~CSerialPortDlg() override { Destroy(); }
    const char* ClassName() const override { return "CSerialPortDlg"; }

protected:
    void Load() override
    {
        CvxDialogControl& list = *Item(kPortList);
        FillList(list, kPorts);
        const std::span<uint8_t> abData = Data();
        // A device without data, or a byte past the last port, leaves the list without a choice,
        // and Store then keeps the byte as it is.
        list.SetCurrent(!abData.empty() && abData[0] < std::size(kPorts) ? abData[0] : -1);
    }
    void Store() override
    {
        IvxSetupEngine& engine = Engine();
        const std::span<uint8_t> abData = Data();
        if (const int32_t i = Item(kPortList)->Current(); i >= 0 && !abData.empty())
            abData[0] = uint8_t(i);
        // The port byte has to be written before this, so that the devices are opened and
        // configured with the new choice.
        engine.OpenInputDevices();
        engine.ConfigureDevices();
        engine.ShowEngineMenu();
        engine.preferences.fModified = true;
    }
};

// Edits a tracker's port, delay, flags, axis directions and unit count. Load and Store each work
// on a local SvxDataCopy, so offsets beyond a short data block can be used without a test.
class CTrackerDlg : public CDevicePanel
{
public:
    CTrackerDlg(CDevicesPage& page, int16_t iDevice) : CDevicePanel(page, kTrackerTemplate, iDevice)
    {
        m_eKind = EvxDevicePanel::Tracker;
    }
    ~CTrackerDlg() override { Destroy(); }
    const char* ClassName() const override { return "CTrackerDlg"; }

protected:
    void Load() override
    {
        // Keeps the start of the engine's input settings as they were when the panel opened; Store
        // puts these bytes back.
        const std::vector<uint8_t>& abTable = Engine().abInputSettings;
        m_abTable.assign(abTable.begin(),
                         abTable.begin() + std::ptrdiff_t(std::min(abTable.size(), kInputSettingsCopied)));
        SvxDataCopy data;
        data.From(Data());
        CvxDialogControl& ports = *Item(kPortList);
        FillList(ports, kPorts);
        // The port is a signed word here, not a byte as in the serial port panel, so negative
        // values must be ruled out as well.
        const int16_t iPort = LoadI16(&data.ab[kTrackerPort]);
        ports.SetCurrent(iPort >= 0 && size_t(iPort) < std::size(kPorts) ? iPort : -1);
        CvxDialogControl& bar = *Item(kDelayBar);
        bar.SetRange(kTrackerDelayMin, kTrackerDelayMax);
        bar.SetLineSize(1);
        bar.SetPageSize(100);
        bar.SetPos(LoadI16(&data.ab[kTrackerDelay]));
        ShowDelay();
        const uint16_t wFlags = LoadU16(&data.ab[kTrackerFlags]);
        Item(kSuddenChangeLock)->SetCheck(wFlags & kTrackerSuddenLock);
        // Compares the whole two-bit field: a value of 3 contains the bit but is not CRT Sync.
        Item(kCrtSync)->SetCheck((wFlags & kTrackerSyncMask) == kTrackerCrtSync);
        for (size_t i = 0; i < std::size(kOrientation); ++i)
        {
            CvxDialogControl& list = *Item(kOrientation[i]);
            FillList(list, kAxes);
            const uint8_t b = data.ab[kTrackerOrientation + i];
            list.SetCurrent((b & 3) == 3 ? -1 : int32_t(b & 3) + ((b & 4) ? 3 : 0));
        }
        CvxDialogControl& units = *Item(kUnitCount);
        FillList(units, kUnits);
        const uint8_t bUnits = data.ab[kTrackerUnits];
        // The data counts units from 1, the list from 0.
        units.SetCurrent(bUnits >= 1 && bUnits <= std::size(kUnits) ? bUnits - 1 : -1);
        // The controls are filled but hidden; Store tests the same device number and leaves the
        // flags and the unit count untouched.
        if (m_iDevice == kSingleUnitTracker)
        {
            Item(kUnitCount)->Show(false);
            Item(kCrtSync)->Show(false);
            Item(kSuddenChangeLock)->Show(false);
        }
    }
    void OnScroll(uint16_t wId) override
    {
        if (wId == kDelayBar)
            ShowDelay();
    }
    void Store() override
    {
        SvxDataCopy data;
        const std::span<uint8_t> abData = Data();
        // Starts from the current data, so bytes and flag bits without a control survive the
        // write.
        data.From(abData);
        if (const int32_t i = Item(kPortList)->Current(); i >= 0)
            StoreI16(&data.ab[kTrackerPort], int16_t(i));
        StoreI16(&data.ab[kTrackerDelay], int16_t(Item(kDelayBar)->Pos()));
        if (m_iDevice != kSingleUnitTracker)
        {
            uint16_t wFlags = LoadU16(&data.ab[kTrackerFlags]);
            wFlags = Item(kSuddenChangeLock)->IsChecked() ? uint16_t(wFlags | kTrackerSuddenLock)
                                                          : uint16_t(wFlags & ~kTrackerSuddenLock);
            // Checked sets the field to 2 whatever it was. Unchecked clears it only if it was 2,
            // so the values 1 and 3, which the box cannot show, are kept.
            if (Item(kCrtSync)->IsChecked())
                wFlags = uint16_t((wFlags & ~kTrackerSyncMask) | kTrackerCrtSync);
            else if ((wFlags & kTrackerSyncMask) == kTrackerCrtSync)
                wFlags = uint16_t(wFlags & ~kTrackerSyncMask);
            StoreU16(&data.ab[kTrackerFlags], wFlags);
            if (const int32_t i = Item(kUnitCount)->Current(); i >= 0)
                data.ab[kTrackerUnits] = uint8_t(i + 1);
        }
        for (size_t i = 0; i < std::size(kOrientation); ++i)
            if (const int32_t iLine = Item(kOrientation[i])->Current(); iLine >= 0)
                data.ab[kTrackerOrientation + i] = uint8_t(iLine % 3 | (iLine >= 3 ? 4 : 0));
        // Writes no further than the device's own data; with no such device the span is empty and
        // nothing is written.
        data.To(abData);
        std::vector<uint8_t>& abTable = Engine().abInputSettings;
        std::copy_n(m_abTable.begin(), std::min(m_abTable.size(), abTable.size()), abTable.begin());
    }

private:
    // Reads the position back from the bar, so the text shows what Store will save.
    void ShowDelay() { Item(kDelayText)->SetText(std::to_string(Item(kDelayBar)->Pos())); }

    std::vector<uint8_t> m_abTable;
};

// Edits what the two buttons do and which movement each button state gives. Data byte 2 holds a
// Move bit for each button; bytes 3 to 5 hold the states no button, button 1 and button 2, with
// the upper list's choice in bits 0 to 2 and the lower list's in bits 4 to 6.
class CButtonMappingDlg : public CDevicePanel
{
public:
    CButtonMappingDlg(CDevicesPage& page, int16_t iDevice) : CDevicePanel(page, kMappingTemplate, iDevice)
    {
        m_eKind = EvxDevicePanel::ButtonMapping;
    }
    ~CButtonMappingDlg() override { Destroy(); }
    const char* ClassName() const override { return "CButtonMappingDlg"; }

protected:
    void Load() override
    {
        m_data.From(Data());
        LoadControls();
    }
    void OnCommand(uint16_t wId) override
    {
        // A click on one of the four boxes sets its pair and then goes on to EnableLists. Restore
        // returns early because LoadControls has already called it.
        switch (wId)
        {
        case kButton1Move:
            SetRadio(*this, kButton1Move, kButton1Select);
            break;
        case kButton1Select:
            SetRadio(*this, kButton1Select, kButton1Move);
            break;
        case kButton2Move:
            SetRadio(*this, kButton2Move, kButton2Select);
            break;
        case kButton2Select:
            SetRadio(*this, kButton2Select, kButton2Move);
            break;
        case kRestore:
            // Reloads from m_data, which changes only in Load, so the controls return to the
            // values the panel opened with.
            LoadControls();
            return;
        default:
            CDevicePanel::OnCommand(wId);
            return;
        }
        EnableLists();
    }
    void Store() override
    {
        std::array<uint8_t, 4> ab{};
        // Replaces bits 0 and 1 and keeps the other bits of byte 2.
        ab[0] = uint8_t((m_data.ab[2] & ~3u) | (Item(kButton1Move)->IsChecked() ? 1u : 0u) |
                        (Item(kButton2Move)->IsChecked() ? 2u : 0u));
        for (size_t s = 0; s < kMappingStates; ++s)
        {
            const uint8_t bOld = m_data.ab[3 + s];
            const int32_t iUpper = Item(kMappingLists[s][0])->Current();
            const int32_t iLower = Item(kMappingLists[s][1])->Current();
            // A list without a choice, as after loading a value that has no line, keeps its old
            // three bits.
            const uint32_t uUpper = iUpper >= 0 ? uint32_t(iUpper) : (bOld & 7u);
            const uint32_t uLower = iLower >= 0 ? uint32_t(iLower) : ((bOld >> 4) & 7u);
            ab[1 + s] = uint8_t(uUpper | (uLower << 4));
        }
        // Starts at offset 2, so ab[0] lands in byte 2 and the three states in bytes 3 to 5. Only
        // enabled entries with this device number are written.
        WriteDeviceBytes(Engine(), m_iDevice, 2, ab, true);
    }

private:
    void LoadControls()
    {
        const uint8_t bMoves = m_data.ab[2];
        SetRadio(*this, (bMoves & 1) ? kButton1Move : kButton1Select,
                 (bMoves & 1) ? kButton1Select : kButton1Move);
        SetRadio(*this, (bMoves & 2) ? kButton2Move : kButton2Select,
                 (bMoves & 2) ? kButton2Select : kButton2Move);
        for (size_t s = 0; s < kMappingStates; ++s)
        {
            const uint8_t b = m_data.ab[3 + s];
            CvxDialogControl& upper = *Item(kMappingLists[s][0]);
            CvxDialogControl& lower = *Item(kMappingLists[s][1]);
            FillList(upper, kMovementChoices);
            FillList(lower, kMovementChoices);
            upper.SetCurrent(MovementIndex(b & 7u));
            lower.SetCurrent(MovementIndex((b >> 4) & 7u));
        }
        EnableLists();
    }
    // A button set to Select causes no movement, so its two lists are disabled. The lists for no
    // button are not touched and stay usable.
    void EnableLists()
    {
        const bool fButton1 = Item(kButton1Move)->IsChecked();
        const bool fButton2 = Item(kButton2Move)->IsChecked();
        Item(kMappingLists[1][0])->Enable(fButton1);
        Item(kMappingLists[1][1])->Enable(fButton1);
        Item(kMappingLists[2][0])->Enable(fButton2);
        Item(kMappingLists[2][1])->Enable(fButton2);
    }

    SvxDataCopy m_data;
};

// The mode, visible and floating settings come from the engine's pointer mode word, the two
// sensitivities from the device's data bytes 8 and 9. m_abData holds the data between Load and
// Store and is also the array the mouse buttons dialog edits.
class CPointerDlg : public CDevicePanel
{
public:
    CPointerDlg(CDevicesPage& page, int16_t iDevice) : CDevicePanel(page, kPointerTemplate, iDevice)
    {
        m_eKind = EvxDevicePanel::Pointer;
    }
    ~CPointerDlg() override { Destroy(); }
    const char* ClassName() const override { return "CPointerDlg"; }

protected:
    void Load() override
    {
        SvxDataCopy data;
        data.From(Data());
        std::copy_n(data.ab.begin(), kPointerDataBytes, m_abData.begin());
        const uint16_t wMode = Engine().wPointerMode;
        CvxDialogControl& modes = *Item(kModeSelect);
        FillList(modes, kPointerModes);
        // The order of the tests matters: "Key or center button" is stored as 5, which contains
        // the keyboard bit 1 too, so bit 4 has to be tested before bit 1.
        modes.SetCurrent((wMode & 2) ? 2 : (wMode & 4) ? 0 : (wMode & 1) ? 1 : -1);
        Item(kVisible)->SetCheck(wMode & kPointerVisible);
        Item(kFloating)->SetCheck(wMode & kPointerFloating);
        // Centered has no bit of its own; it is the absence of the floating bit.
        Item(kCentered)->SetCheck(!(wMode & kPointerFloating));
        for (const auto& [wBar, iByte] : {std::pair{kMovementSensitivity, kMovementSensitivityByte},
                                          std::pair{kRotationSensitivity, kRotationSensitivityByte}})
        {
            CvxDialogControl& bar = *Item(wBar);
            bar.SetRange(0, kSensitivityMax);
            bar.SetLineSize(1);
            bar.SetPageSize(10);
            bar.SetPos(m_abData[iByte]);
        }
        EnableChoices();
    }
    void OnCommand(uint16_t wId) override
    {
        switch (wId)
        {
        case kVisible:
            EnableChoices();
            break;
        case kFloating:
            SetRadio(*this, kFloating, kCentered);
            break;
        case kCentered:
            SetRadio(*this, kCentered, kFloating);
            break;
        case kFunctions:
            // The dialog gets m_abData by reference. After OK the array holds the new movement
            // bytes, which Store later writes along with its own.
            CMouseButtonsDlg(Engine(), this, m_abData).DoModal();
            break;
        default:
            CDevicePanel::OnCommand(wId);
            break;
        }
    }
    void Store() override
    {
        IvxSetupEngine& engine = Engine();
        // Read again from the engine and not remembered from Load, because the mouse buttons
        // dialog may have changed the button bits in between.
        uint16_t wMode = engine.wPointerMode;
        if (const int32_t i = Item(kModeSelect)->Current(); i >= 0)
            wMode = uint16_t((wMode & ~kPointerModeBits) | kPointerModeValues[i]);
        wMode = Item(kVisible)->IsChecked() ? uint16_t(wMode | kPointerVisible)
                                            : uint16_t(wMode & ~kPointerVisible);
        wMode = Item(kFloating)->IsChecked() ? uint16_t(wMode | kPointerFloating)
                                             : uint16_t(wMode & ~kPointerFloating);
        engine.wPointerMode = wMode;
        engine.wSavedPointerMode = wMode;
        // The first two data bytes repeat the mode word, so they must be refreshed before the data
        // is written.
        StoreU16(&m_abData[0], wMode);
        m_abData[kMovementSensitivityByte] = uint8_t(Item(kMovementSensitivity)->Pos());
        m_abData[kRotationSensitivityByte] = uint8_t(Item(kRotationSensitivity)->Pos());
        // With false as the last argument, disabled pointer entries are updated too.
        WriteDeviceBytes(engine, kPointerDevice, 0, m_abData, false);
        // Comes after the mode word and the data are in place, since the devices are now set up
        // again.
        engine.OpenInputDevices();
        engine.ConfigureDevices();
    }

private:
    // Floating and Centered have a meaning only for a visible pointer.
    void EnableChoices()
    {
        const bool fVisible = Item(kVisible)->IsChecked();
        Item(kFloating)->Enable(fVisible);
        Item(kCentered)->Enable(fVisible);
    }

    std::array<uint8_t, kPointerDataBytes> m_abData{};
};

// Edits the network record: the number of users, this user's number and two timeouts. It works on
// the record the engine hands out and does not touch the device's data bytes.
class CNetworkDlg : public CDevicePanel
{
public:
    CNetworkDlg(CDevicesPage& page, int16_t iDevice) : CDevicePanel(page, kNetworkTemplate, iDevice)
    {
        m_eKind = EvxDevicePanel::Network;
    }
    ~CNetworkDlg() override { Destroy(); }
    const char* ClassName() const override { return "CNetworkDlg"; }

protected:
    void Load() override
    {
        // Also reports through the flag where the record came from; Store passes the flag back
        // with the changed record.
        m_record = Engine().ReadNetworkRecord(&m_fFromConfiguration);
        CvxDialogControl& total = *Item(kTotalUsers);
        for (int32_t i = 1; i <= kMaxUsers; ++i)
            total.AddLine(std::to_string(i), uint32_t(i));
        // A count outside 1 to kMaxUsers is shown as the nearest valid one, so that iTotal - 1 is
        // an existing line.
        const int32_t iTotal = std::clamp<int32_t>(m_record.iTotalUsers, 1, kMaxUsers);
        total.SetCurrent(iTotal - 1);
        FillUsers(iTotal, m_record.iUserIndex);
        for (const auto& [wBar, wText, iValue] :
             {std::tuple{kLongTimeoutBar, kLongTimeoutText, m_record.iLongTimeout},
              std::tuple{kShortTimeoutBar, kShortTimeoutText, m_record.iShortTimeout}})
        {
            CvxDialogControl& bar = *Item(wBar);
            bar.SetRange(1, kTimeoutBarMax);
            bar.SetLineSize(1);
            bar.SetPageSize(10);
            // The bar counts in steps of kTimeoutStep; Store multiplies by the same step to get
            // back to milliseconds.
            bar.SetPos(iValue / kTimeoutStep);
            char sz[32];
            std::snprintf(sz, sizeof sz, "%d ms", iValue);
            Item(wText)->SetText(sz);
        }
    }
    void OnChoose(uint16_t wId) override
    {
        if (wId == kTotalUsers)
            FillUsers(Item(kTotalUsers)->Current() + 1, Item(kUserId)->Current());
    }
    void OnScroll(uint16_t wId) override
    {
        // 0 stands for a control that is not one of the two bars, and then no text is changed.
        const uint16_t wText = wId == kLongTimeoutBar    ? kLongTimeoutText
                               : wId == kShortTimeoutBar ? kShortTimeoutText
                                                         : 0;
        if (wText)
            Item(wText)->SetText(std::to_string(Item(wId)->Pos() * kTimeoutStep));
    }
    void Store() override
    {
        // A copy of the loaded record, so fields without a control, and lists without a choice,
        // keep their values.
        SvxNetworkRecord record = m_record;
        if (const int32_t i = Item(kTotalUsers)->Current(); i >= 0)
            record.iTotalUsers = int16_t(i + 1);
        if (const int32_t i = Item(kUserId)->Current(); i >= 0)
            record.iUserIndex = int16_t(i);
        record.iLongTimeout = Item(kLongTimeoutBar)->Pos() * kTimeoutStep;
        record.iShortTimeout = Item(kShortTimeoutBar)->Pos() * kTimeoutStep;
        Engine().StoreNetworkRecord(record, m_fFromConfiguration);
    }

private:
    // Lists the users from 1 to iTotal; iIndex counts from 0. An index past the new end moves to
    // the last user: with index 4 and a total of 3 it becomes 2, shown as "3".
    void FillUsers(int32_t iTotal, int32_t iIndex)
    {
        iTotal = std::clamp(iTotal, 1, kMaxUsers);
        CvxDialogControl& users = *Item(kUserId);
        users.Lines().clear();
        for (int32_t i = 1; i <= iTotal; ++i)
            users.AddLine(std::to_string(i), uint32_t(i));
        users.SetCurrent(std::clamp(iIndex, 0, iTotal - 1));
    }

    SvxNetworkRecord m_record;
    // Set by ReadNetworkRecord in Load and needed unchanged in Store.
    bool m_fFromConfiguration = false;
};

class CDisplayDriverDlg : public CDevicePanel
{
public:
    CDisplayDriverDlg(CDevicesPage& page, int16_t iDevice)
        : CDevicePanel(page, kDisplayDriverTemplate, iDevice)
    {
        m_eKind = EvxDevicePanel::DisplayDriver;
    }
    ~CDisplayDriverDlg() override { Destroy(); }
    const char* ClassName() const override { return "CDisplayDriverDlg"; }

protected:
    void Load() override
    {
        IvxSetupEngine& engine = Engine();
        CvxDialogControl& list = *Item(kDriverList);
        // The list offers the engine's display modes, and only for display device 4 with at least
        // one mode; otherwise it stays empty and disabled.
        const bool fModes = engine.iDisplayDevice == 4 && !engine.astrDisplayModes.empty();
        if (fModes)
        {
            for (size_t i = 0; i < engine.astrDisplayModes.size(); ++i)
                list.AddLine(engine.astrDisplayModes[i], uint32_t(i));
            list.SetCurrent(engine.iDisplayMode);
        }
        list.Enable(fModes);
        Item(kFullScreen)->Enable(false);
        Item(kScreenResolution)->Enable(false);
    }
};

} // namespace

// The page becomes the parent window and is also kept by reference, so it must outlive the panel.
CDevicePanel::CDevicePanel(CDevicesPage& page, const SvxShellDialogTemplate& tmpl, int16_t iDevice)
    : CDialogWithHelp(page.Host(), tmpl, &page), m_page(page), m_iDevice(iDevice)
{
}

bool CDevicePanel::OnInitDialog()
{
    const bool fResult = CDialogWithHelp::OnInitDialog();
    // Load looks up the controls with Item(), so it runs after the base class has set up the
    // dialog.
    Load();
    return fResult;
}

void CDevicePanel::OnFocus(uint16_t wId)
{
    // Reaching the empty last control means the focus has run past the panel's real controls; the
    // page is told so that it can deal with it.
    if (wId == SetupControl::kPanelLastStop)
        PostWindowMessage(m_page, DialogMessage::kFocusNotify, 0, 0);
}

void CDevicePanel::OnDestroy()
{
    // The page's mode decides whether the edits are kept; in any other mode they are dropped with
    // the controls. Store reads the controls, so it must run before the base class's OnDestroy.
    if (m_page.ApplyMode() == kApplyMode)
        Store();
    CDialogWithHelp::OnDestroy();
}

// Moves a slider and then calls the panel's OnScroll. The position is set first because the
// handlers read it back from the bar. An unknown id or a control of another kind is ignored.
void CDevicePanel::Scroll(uint16_t wId, EvxScrollCode eCode, int32_t iTrack)
{
    CvxDialogControl* pBar = Item(wId);
    if (!pBar || pBar->Kind() != EvxControlKind::Slider)
        return;
    pBar->SetPos(ScrolledPosition(*pBar, eCode, iTrack));
    OnScroll(wId);
}

void CDevicePanel::Choose(uint16_t wId, int32_t iLine)
{
    CvxDialogControl* pList = Item(wId);
    // A disabled list cannot be changed this way, just as the user could not change it.
    if (!pList || !pList->IsEnabled())
        return;
    // Set before OnChoose, which reads the new line with Current().
    pList->SetCurrent(iLine);
    OnChoose(wId);
}

// Finds the device's bytes inside the engine, or gives an empty span when no entry of class
// Proportional has the number. Load and Store each ask again and do not keep the span, so writes
// go to the engine's present data.
std::span<uint8_t> CDevicePanel::Data() const
{
    IvxSetupEngine& engine = Engine();
    const auto entry = engine.FindDevice(DeviceClass::kProportional, m_iDevice);
    return entry ? engine.DataOf(*entry) : std::span<uint8_t>();
}

std::unique_ptr<CDevicePanel> MakeDevicePanel(CDevicesPage& page, EvxDevicePanel eKind, int16_t iDevice)
{
    switch (eKind)
    {
    case EvxDevicePanel::WindowsNote:
        return std::make_unique<CWindowsDeviceNoteDlg>(page, iDevice);
    case EvxDevicePanel::SerialPort:
        return std::make_unique<CSerialPortDlg>(page, iDevice);
    case EvxDevicePanel::Tracker:
        return std::make_unique<CTrackerDlg>(page, iDevice);
    case EvxDevicePanel::ButtonMapping:
        return std::make_unique<CButtonMappingDlg>(page, iDevice);
    case EvxDevicePanel::Pointer:
        return std::make_unique<CPointerDlg>(page, iDevice);
    case EvxDevicePanel::Network:
        return std::make_unique<CNetworkDlg>(page, iDevice);
    case EvxDevicePanel::DisplayDriver:
        return std::make_unique<CDisplayDriverDlg>(page, iDevice);
    // These two kinds have no panel here. The result is then null, which the caller has to expect.
    case EvxDevicePanel::None:
    case EvxDevicePanel::EngineDialog:
        break;
    }
    return nullptr;
}

// Mouse buttons and movement.

CMouseButtonsDlg::CMouseButtonsDlg(IvxSetupEngine& engine, CvxWindow* pParent,
                                   std::array<uint8_t, 10>& abData)
    : CDialogWithHelp(engine.Host(), kMouseTemplate, pParent), m_engine(engine), m_abData(abData)
{
}

bool CMouseButtonsDlg::OnInitDialog()
{
    const bool fResult = CDialogWithHelp::OnInitDialog();
    LoadControls();
    return fResult;
}

// Also serves Restore: m_abData and the engine's mode word are not changed by this dialog before
// OK, so reading them again brings back the opening state.
void CMouseButtonsDlg::LoadControls()
{
    for (size_t s = 0; s < kMappingStates; ++s)
    {
        const uint8_t b = m_abData[2 + s];
        for (size_t l = 0; l < 2; ++l)
        {
            CvxDialogControl& list = *Item(kMouseLists[s][l]);
            FillList(list, kMovementChoices);
            // Each state byte holds two halves, the low one for the first list and the high one
            // for the second. In a half, bits 0 to 2 are the choice and bit 3 is Absolute: 0x1A
            // gives choice 2 with Absolute in the first list and choice 1 without it in the
            // second.
            const uint32_t uPart = l == 0 ? b & 0x0Fu : (b >> 4) & 0x0Fu;
            list.SetCurrent(MovementIndex(uPart & 7u));
            Item(kMouseAbsolute[s][l])->SetCheck(uPart & 8u);
        }
    }
    // Whether a button moves or selects is kept in the engine's mode word and not in the state
    // bytes.
    const uint16_t wMode = m_engine.wPointerMode;
    SetRadio(*this, (wMode & kLeftButtonMoves) ? kLeftMove : kLeftSelect,
             (wMode & kLeftButtonMoves) ? kLeftSelect : kLeftMove);
    SetRadio(*this, (wMode & kRightButtonMoves) ? kRightMove : kRightSelect,
             (wMode & kRightButtonMoves) ? kRightSelect : kRightMove);
    EnableChoices();
}

void CMouseButtonsDlg::EnableChoices()
{
    // State 1 belongs to the left button and state 2 to the right one. State 0, no button, is left
    // out, so its controls stay enabled.
    for (const auto& [s, wMove] : {std::pair{size_t(1), kLeftMove}, std::pair{size_t(2), kRightMove}})
    {
        const bool fMove = Item(wMove)->IsChecked();
        for (size_t l = 0; l < 2; ++l)
        {
            Item(kMouseLists[s][l])->Enable(fMove);
            Item(kMouseAbsolute[s][l])->Enable(fMove);
        }
    }
}

void CMouseButtonsDlg::OnCommand(uint16_t wId)
{
    switch (wId)
    {
    case kLeftMove:
        SetRadio(*this, kLeftMove, kLeftSelect);
        break;
    case kLeftSelect:
        SetRadio(*this, kLeftSelect, kLeftMove);
        break;
    case kRightMove:
        SetRadio(*this, kRightMove, kRightSelect);
        break;
    case kRightSelect:
        SetRadio(*this, kRightSelect, kRightMove);
        break;
    case kRestore:
        LoadControls();
        // LoadControls has already enabled the right choices, so the call at the end is not
        // needed.
        return;
    default:
        CDialogWithHelp::OnCommand(wId);
        return;
    }
    EnableChoices();
}

void CMouseButtonsDlg::OnOK()
{
    // Works on a copy, so the array shared with the pointer panel changes in one step near the
    // end.
    std::array<uint8_t, 10> ab = m_abData;
    for (size_t s = 0; s < kMappingStates; ++s)
    {
        uint8_t b = ab[2 + s];
        for (size_t l = 0; l < 2; ++l)
        {
            const uint32_t uShift = l == 0 ? 0 : 4;
            uint32_t uPart = (b >> uShift) & 0x0Fu;
            // Replaces the three choice bits and keeps bit 3 for the next step; a list without a
            // choice leaves the old bits.
            if (const int32_t i = Item(kMouseLists[s][l])->Current(); i >= 0)
                uPart = (uPart & 8u) | uint32_t(i);
            uPart = Item(kMouseAbsolute[s][l])->IsChecked() ? (uPart | 8u) : (uPart & 7u);
            // Clears one half of the byte before putting the new one in, so the other half is
            // kept: 0x1A with 9 for the high half becomes 0x9A.
            b = uint8_t((b & ~(0x0Fu << uShift)) | (uPart << uShift));
        }
        ab[2 + s] = b;
    }
    uint16_t wMode = m_engine.wPointerMode;
    wMode = Item(kLeftMove)->IsChecked() ? uint16_t(wMode | kLeftButtonMoves)
                                         : uint16_t(wMode & ~kLeftButtonMoves);
    wMode = Item(kRightMove)->IsChecked() ? uint16_t(wMode | kRightButtonMoves)
                                          : uint16_t(wMode & ~kRightButtonMoves);
    // Takes effect in the engine at once, whether or not the pointer panel is applied later.
    m_engine.wPointerMode = wMode;
    m_engine.wSavedPointerMode = wMode;
    StoreU16(&ab[0], wMode);
    // Unlike the pointer panel's Store, this writes to enabled pointer entries only.
    WriteDeviceBytes(m_engine, kPointerDevice, 0, ab, true);
    m_engine.preferences.fModified = true;
    // Updates the pointer panel's own array through the reference; without this its Store would
    // write the old movement bytes over the new ones.
    m_abData = ab;
    EndDialog(IDOK);
}

} // namespace Quillomere
