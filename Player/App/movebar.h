// The movement bar: a bar along the bottom of the frame that hosts the navigation bar control, created by its
// class id through the control layer. Once a frame the engine's input poll reads the control's six drag
// values into movement commands scaled by the active input-settings table; the control's buttons, menu
// buttons and mouse capture arrive as its events. CWayfinder is the thin wrapper of the control's dispatch
// interface.
#pragma once

#include "Controls/control.h"
#include "Controls/factory.h"
#include "Controls/frameui.h"
#include "Controls/headlesshost.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Quillomere
{

class CWinZEMApp;

inline constexpr int32_t kMoveBarControlId = 1;
inline constexpr const char* kMoveBarText = "Movement";
// The control's buttons and menu buttons the bar acts on.
namespace MoveBarButton
{
inline constexpr int16_t kLink = 0;
inline constexpr int16_t kMenu = 9;
inline constexpr int16_t kReset = 10;
inline constexpr int16_t kLevel = 11;
inline constexpr int16_t kNextView = 15;
inline constexpr int16_t kPreviousView = 16;
inline constexpr int16_t kViewList = 17;
} // namespace MoveBarButton
inline constexpr int32_t kResetWorldWord = 0x4600003f;
inline constexpr int32_t kLevelViewWord = 0x46000040;
// The view list's commands, id 100 + n for view slot n.
inline constexpr int32_t kFirstViewCommand = 100;
inline constexpr int32_t kLastViewCommand = 199;
inline constexpr const char* kViewItemFormat = "View %d";
// Items of the bar's menu (the first pop-up of menu resource 161).
inline constexpr int32_t kInterlaceCommand = 33006;
inline constexpr int32_t kFirstDisplayModeCommand = 33398;
inline constexpr uint32_t kDisplayInterlaceFlag = 0x8000000;

// The input-settings table's fields the bar reads.
namespace MoveBarTable
{
inline constexpr uint32_t kSensitivities = 34;
inline constexpr uint32_t kFirstWords = 256;
inline constexpr uint32_t kSecondWords = 276;
inline constexpr uint32_t kAxisStride = 40;
inline constexpr uint32_t kLength = kSecondWords + kAxisStride * 5 + 4;
} // namespace MoveBarTable

// The step of a drag value of magnitude m at sensitivity s (4 unscaled; each step above doubles, each below
// halves), at most 0x7FFF.
int16_t ScaleMovement(int32_t m, uint8_t s);

struct SvxMovementCommand
{
    int32_t iWord;
    int16_t iStep;
    friend bool operator==(const SvxMovementCommand&, const SvxMovementCommand&) = default;
};
// The commands the six values (the control's parameter order nX, nY, nZ, nPitch, nRoll, nYaw) give against
// the input-settings table, in the axes' order; none without a table.
std::vector<SvxMovementCommand> MovementCommands(const std::array<int16_t, 6>& aValues,
                                                 std::span<const uint8_t> table);
// The six flags of SetMovementAxes (fStrafeVertOn ... fLookAroundOn) for the table.
std::array<bool, 6> MovementAxesInUse(std::span<const uint8_t> table);
// The next view slot (iStep +1 or -1) from the current one that holds a view, wrapping over the 100 slots;
// -1 when the search comes back to the current slot.
int32_t NextViewSlot(int32_t iCurrent, int32_t iStep, const std::function<bool(int32_t)>& fHoldsView);

// Each operation one dispatch call of the hosted control.
class CWayfinder
{
public:
    void Attach(CvxControl* pControl) { m_pControl = pControl; }
    bool Exists() const { return m_pControl != nullptr && m_pControl->Exists(); }
    CvxControl* Control() const { return m_pControl; }

    void SetBackgroundHue(double d) { Put(1, CvxVariant::Double(d)); }
    void SetForegroundHue(double d) { Put(2, CvxVariant::Double(d)); }
    void SetForegroundGammaSat(double d) { Put(3, CvxVariant::Double(d)); }
    void SetBackgroundGammaSat(double d) { Put(4, CvxVariant::Double(d)); }
    void SetForegroundGammaVal(double d) { Put(5, CvxVariant::Double(d)); }
    void SetBackgroundGammaVal(double d) { Put(6, CvxVariant::Double(d)); }
    void SetGeneralSize(int16_t i) { Put(9, CvxVariant::Short(i)); }
    void SetBarType(int16_t i) { Put(10, CvxVariant::Short(i)); }
    void GetMovement(int16_t& nX, int16_t& nY, int16_t& nZ, int16_t& nPitch, int16_t& nRoll, int16_t& nYaw);
    int16_t GetFixedHeight();
    void SetMovementAxes(bool fStrafeVertOn, bool fStrafeHorzOn, bool fWalkOn, bool fRotateOn, bool fLookUpOn,
                         bool fLookAroundOn);

private:
    void Put(int32_t iDispId, const CvxVariant& value);
    CvxControl* m_pControl = nullptr;
};

class CZEMMoveBar : private CvxEventSink
{
public:
    explicit CZEMMoveBar(CWinZEMApp& app);
    ~CZEMMoveBar() override;
    CZEMMoveBar(const CZEMMoveBar&) = delete;
    CZEMMoveBar& operator=(const CZEMMoveBar&) = delete;

    // Makes the bar and its control (from the control library in the library folder); false when either
    // cannot be made, with the reason.
    bool Create(bool fVisible, int32_t iId, std::string& strProblem);
    bool Exists() const { return m_pBar != nullptr && m_pBar->Exists(); }
    int32_t Id() const { return m_iId; }
    void SetWindowText(const std::string& str) { m_strText = str; }
    const std::string& WindowText() const { return m_strText; }
    void Show(bool fShow);
    bool IsVisible() const { return Exists() && m_pBar->IsShown(); }

    void UpdateMovementAxes();
    // The poll of the engine's input step.
    void Poll();
    // The frame's layout request: the strip the bar takes at the bottom of the remaining rectangle, which
    // loses it; the height taken (0 while hidden).
    int32_t OnSizeParent(SvxRect& rcLayout, SvxSize& sizeTotal);
    void OnSize(SvxSize size);
    void OnButtonPressed(int16_t iButton);
    void OnMenuSelected(int16_t iButton, int32_t x, int32_t y);
    // WM_COMMAND: the view list's 100..199 are the bar's; others go on to the frame.
    void OnCommand(int32_t iCommand);
    // The mouse over the bar's strip, in the bar's coordinates.
    void OnMouse(const SvxUiEvent& e);
    // Shows the control's picture in the frame's strip when it changed.
    void Present(bool fAlways = false);

    CWayfinder& Wayfinder() { return m_wayfinder; }
    CvxHeadlessHost& Host() { return m_host; }

private:
    void OnEvent(int32_t iDispId, std::span<const CvxVariant> aArgs) override;
    std::vector<SvxMenuItem> BarMenu() const;
    std::vector<SvxMenuItem> ViewListMenu() const;
    std::span<const uint8_t> InputTable() const;

    CWinZEMApp& m_app;
    // The host outlives the windows, the registry the library, the library the control.
    CvxHeadlessHost m_host;
    CvxClassRegistry m_registry;
    CvxControlLibrary m_library;
    std::unique_ptr<CvxWindow> m_pBar;
    std::unique_ptr<CvxControl> m_pControl;
    CWayfinder m_wayfinder;
    std::string m_strText;
    int32_t m_iId = 0;
    SvxRect m_rcBar;
};

} // namespace Quillomere
