// The device setting panels below the Devices page's list: each reads its device's values when it opens
// and stores them when it is destroyed while the page is in apply mode.
#pragma once

#include "ShellDialogs/setup.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Quillomere
{

namespace PanelControl
{
inline constexpr uint16_t kPortList = 1609;
inline constexpr uint16_t kDelayBar = 1598;
inline constexpr uint16_t kDelayText = 1171;
inline constexpr uint16_t kSuddenChangeLock = 1655;
inline constexpr uint16_t kCrtSync = 1075;
inline constexpr uint16_t kOrientation[] = {1717, 1738, 1762, 1711, 1733, 1757};
inline constexpr uint16_t kUnitCount = 1465;
// Button mapping: each button's Move and Select radio buttons, and the upper and lower lists of the three
// states (no button, button 1, button 2 held).
inline constexpr uint16_t kButton1Move = 1406;
inline constexpr uint16_t kButton1Select = 1407;
inline constexpr uint16_t kButton2Move = 1540;
inline constexpr uint16_t kButton2Select = 1541;
inline constexpr uint16_t kMappingLists[3][2] = {{1410, 1411}, {1412, 1413}, {1414, 1415}};
inline constexpr uint16_t kRestore = 1555;
// Pointer.
inline constexpr uint16_t kModeSelect = 1052;
inline constexpr uint16_t kVisible = 1333;
inline constexpr uint16_t kFloating = 1332;
inline constexpr uint16_t kCentered = 1331;
inline constexpr uint16_t kMovementSensitivity = 1454;
inline constexpr uint16_t kRotationSensitivity = 1569;
inline constexpr uint16_t kFunctions = 1451;
// "Mouse Buttons & Movement": the lists and Absolute check boxes of no button, the left and the right
// button, and the two buttons' Move and Select choices.
inline constexpr uint16_t kMouseLists[3][2] = {{1420, 1421}, {1422, 1423}, {1424, 1425}};
inline constexpr uint16_t kMouseAbsolute[3][2] = {{1430, 1431}, {1432, 1433}, {1434, 1435}};
inline constexpr uint16_t kLeftMove = 1440;
inline constexpr uint16_t kLeftSelect = 1441;
inline constexpr uint16_t kRightMove = 1442;
inline constexpr uint16_t kRightSelect = 1443;
// Network.
inline constexpr uint16_t kTotalUsers = 1671;
inline constexpr uint16_t kUserId = 1680;
inline constexpr uint16_t kLongTimeoutBar = 1327;
inline constexpr uint16_t kShortTimeoutBar = 1439;
inline constexpr uint16_t kLongTimeoutText = 1328;
inline constexpr uint16_t kShortTimeoutText = 1438;
// Display driver.
inline constexpr uint16_t kDriverList = 2227;
inline constexpr uint16_t kFullScreen = 2225;
inline constexpr uint16_t kScreenResolution = 2226;
} // namespace PanelControl

inline constexpr int32_t kTrackerDelayMin = 1000;
inline constexpr int32_t kTrackerDelayMax = 5000;
inline constexpr int32_t kTimeoutStep = 500;
inline constexpr int32_t kMaxUsers = 32;
// The pointer device's number, whose entries the pointer panel writes.
inline constexpr int16_t kPointerDevice = 6;
inline constexpr size_t kInputSettingsCopied = 276;

class CDevicePanel : public CDialogWithHelp
{
public:
    CDevicePanel(CDevicesPage& page, const SvxShellDialogTemplate& tmpl, int16_t iDevice);
    ~CDevicePanel() override { Destroy(); }
    const char* ClassName() const override { return "CDevicePanel"; }
    EvxDevicePanel Kind() const noexcept { return m_eKind; }
    int16_t Device() const noexcept { return m_iDevice; }

    // The user's side: a scroll bar moved.
    void Scroll(uint16_t wId, EvxScrollCode eCode, int32_t iTrack = 0);
    // A list's line chosen.
    void Choose(uint16_t wId, int32_t iLine);

protected:
    bool OnInitDialog() override;
    void OnFocus(uint16_t wId) override;
    void OnDestroy() override;
    // Reading the values when the panel opens, and storing them.
    virtual void Load() {}
    virtual void Store() {}
    virtual void OnScroll(uint16_t) {}
    virtual void OnChoose(uint16_t) {}
    IvxSetupEngine& Engine() const noexcept { return m_page.Engine(); }
    // The data bytes of the panel's device in class Proportional, empty when it has no entry.
    std::span<uint8_t> Data() const;

    CDevicesPage& m_page;
    EvxDevicePanel m_eKind = EvxDevicePanel::None;
    int16_t m_iDevice;
};

// The panel of the kind for the device, not yet created; none for kinds without a native panel.
std::unique_ptr<CDevicePanel> MakeDevicePanel(CDevicesPage& page, EvxDevicePanel eKind, int16_t iDevice);

// The choice of a mapping byte's three bits: "Move X" .. "Rotate Z".
inline constexpr const char* kMovementChoices[] = {"Move X",   "Move Y",   "Move Z",
                                                   "Rotate X", "Rotate Y", "Rotate Z"};

// "Mouse Buttons & Movement": edits a copy of the pointer panel's data bytes and the pointer-mode word.
class CMouseButtonsDlg : public CDialogWithHelp
{
public:
    CMouseButtonsDlg(IvxSetupEngine& engine, CvxWindow* pParent, std::array<uint8_t, 10>& abData);
    ~CMouseButtonsDlg() override { Destroy(); }
    const char* ClassName() const override { return "CMouseButtonsDlg"; }

protected:
    bool OnInitDialog() override;
    void OnCommand(uint16_t wId) override;
    void OnOK() override;

private:
    void LoadControls();
    void EnableChoices();

    IvxSetupEngine& m_engine;
    std::array<uint8_t, 10>& m_abData;
};

} // namespace Quillomere
