// The setup sheet and its Devices page: the engine's device list with each device's state, enabling,
// disabling and resetting devices, installing devices from device information files, and the panel of the
// selected device below the list.
#pragma once

#include "ShellDialogs/setupengine.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillomere
{

namespace SetupControl
{
inline constexpr uint16_t kDeviceList = 1136;
inline constexpr uint16_t kEnable = 1291;
inline constexpr uint16_t kDisable = 1139;
inline constexpr uint16_t kReset = 1553;
inline constexpr uint16_t kAdd = 1006;
inline constexpr uint16_t kPanelFrame = 1137;
inline constexpr uint16_t kSaveSettings = 2167;
// Every panel's last tab stop.
inline constexpr uint16_t kPanelLastStop = 2339;
} // namespace SetupControl

inline constexpr size_t kMaxDeviceRows = 32;
// The highest row index whose panel opens with the page.
inline constexpr int32_t kHighestOpeningRow = 10;
inline constexpr std::string_view kDeviceInfFilter = "Device information files|*.inf||";

// A scroll bar's request and where it leaves the bar: a line or page step never passes the range, the
// ends jump to its limits, a tracked position is kept inside it.
enum class EvxScrollCode : uint8_t
{
    LineLeft,
    LineRight,
    PageLeft,
    PageRight,
    Left,
    Right,
    Track,
};
int32_t ScrolledPosition(const CvxDialogControl& bar, EvxScrollCode eCode, int32_t iTrack = 0);

// The panel a device gets below the list.
enum class EvxDevicePanel : uint8_t
{
    None,
    WindowsNote,
    DisplayDriver,
    SerialPort,
    ButtonMapping,
    Tracker,
    Pointer,
    Network,
    // A Proportional device above 10: its own engine dialog.
    EngineDialog,
};
EvxDevicePanel DevicePanelFor(int32_t iClass, int32_t iDevice) noexcept;

// The list label of a device class ("Keyboard:    \t" and the others), empty outside the ten.
std::string_view DeviceClassLabel(int32_t iClass) noexcept;

// A panel's rectangle in the page: the frame shrunk by 10 on every side and its top by 10 more, the left
// edge centring the panel's own width, stretched to the right and bottom edges.
SvxRect PanelPlacement(const SvxRect& rcFrame, int32_t cxPanel) noexcept;

class CSetupPage;
class CDevicePanel;

class CSetup : public CPropertySheetWithQuestionMark
{
public:
    CSetup(CvxControlHost& host, std::string strCaption, CvxWindow* pParent, uint32_t iStartPage);
    ~CSetup() override { Destroy(); }
    const char* ClassName() const override { return "CSetup"; }

    void AddSetupPage(CSetupPage& page);
    // The page shown last: 0 Devices, 1 Display.
    int32_t CurrentPage() const noexcept { return m_iCurrentPage; }
    void SetCurrentPage(int32_t i) noexcept { m_iCurrentPage = i; }
    bool SaveSettings() const noexcept { return m_fSaveSettings; }
    void SetSaveSettings(bool f) noexcept { m_fSaveSettings = f; }
    // Sets the flag and mirrors it into the other pages' check boxes.
    void SaveSettingsChanged(CSetupPage& from, bool f);

private:
    std::vector<CSetupPage*> m_apSetupPages;
    int32_t m_iCurrentPage = 0;
    bool m_fSaveSettings = false;
};

// A page of the setup sheet.
class CSetupPage : public CPropertyPageWithHelp
{
public:
    CSetupPage(IvxSetupEngine& engine, const SvxShellDialogTemplate& tmpl, std::string strCaption);
    CSetup* SetupSheet() const noexcept { return m_pSetup; }
    IvxSetupEngine& Engine() const noexcept { return m_engine; }
    bool IsModified() const noexcept { return m_fModified; }
    void SetModified() noexcept { m_fModified = true; }
    // The control that has the focus (set by the page), 0 for none.
    uint16_t Focus() const noexcept { return m_wFocus; }
    void SetFocusTo(uint16_t wId) noexcept { m_wFocus = wId; }

protected:
    void LoadSaveSettings();
    void OnSaveSettings();

private:
    IvxSetupEngine& m_engine;
    CSetup* m_pSetup = nullptr;
    bool m_fModified = false;
    uint16_t m_wFocus = 0;
    friend class CSetup;
};

// One line of the device list.
struct SvxDeviceRow
{
    int32_t iClass = 0;
    int16_t iDevice = 0;
    int32_t iSlot = 0;
    // -1 offline, else the state flags.
    int32_t iState = 0;
    size_t iEntryState = 0;
};

// The apply modes of the page: panels store their values when destroyed in apply mode.
inline constexpr int32_t kApplyMode = 1;
inline constexpr int32_t kKeepMode = 2;

class CDevicesPage : public CSetupPage
{
public:
    explicit CDevicesPage(IvxSetupEngine& engine);
    ~CDevicesPage() override;

    const std::vector<SvxDeviceRow>& Rows() const noexcept { return m_aRows; }
    int32_t ApplyMode() const noexcept { return m_iApplyMode; }
    CDevicePanel* Panel() const noexcept { return m_pPanel.get(); }
    bool DriverCopied() const noexcept { return m_fDriverCopied; }
    // The user's side: a line of the list chosen.
    void SelectRow(int32_t iRow);

    void OnInitPage() override {}
    bool OnSetActive() override;
    void OnOK() override;
    void OnCancel() override;
    void OnCommand(uint16_t wId) override;

    // The row the page selects when it opens, kept for the run; tests start from none.
    static int32_t RememberedRow() noexcept;
    static void ForgetRememberedRow() noexcept;

protected:
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;
    void OnDestroy() override;

private:
    void BuildRows();
    void FillList();
    void SetButtons();
    void OpenPanel();
    void ClosePanel();
    void RunEngineDialog(const SvxDeviceRow& row);
    void Enable();
    void Disable();
    void Reset();
    void Add();
    bool CopyDriver(const std::string& strFromFolder, const std::string& strDriver);
    void FillFurtherDeviceBlocks();
    const SvxDeviceRow* SelectedRow() const;

    std::vector<SvxDeviceRow> m_aRows;
    std::unique_ptr<CDevicePanel> m_pPanel;
    int32_t m_iApplyMode = kKeepMode;
    bool m_fDriverCopied = false;
    bool m_fOpened = false;
};

// Runs the setup sheet with its Devices and Display pages over the engine's values; the sheet's end code.
int32_t RunSetupSheet(IvxSetupEngine& engine, std::string strCaption, uint32_t iStartPage,
                      int32_t* piLastPage = nullptr);

} // namespace Quillomere
