// The player's one frame window: a top-level window stand-alone, a child of the adapter's window in plug-in
// mode. It owns the bars and panes, the view bar and the menu-bar slots, the shared block, the frameless
// display and the display-mode questions, and its window procedure serves the adapter protocol.
#pragma once

#include "App/sharedblock.h"
#include "Controls/frameui.h"
#include "Protocol/handlers.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace Quillomere
{

class CWinZEMApp;
class CvxEngineWorld;
class CZEMMoveBar;
class CvxFrameServices;

// Bars of the frame by id.
namespace FrameBar
{
inline constexpr int32_t kStatus = 59393;
inline constexpr int32_t kToolbar = 59392;
inline constexpr int32_t kViewBar = 59394;
inline constexpr int32_t kMovement = 161;
inline constexpr int32_t kDialogBar = 59395;
} // namespace FrameBar
inline constexpr int32_t kStatusPanes = 6;
inline constexpr const char* kMovementBarTitle = "Movement";
inline constexpr const char* kSetupSheetTitle = "Tembrax Setup";
inline constexpr const char* kDefaultFramePosition = "10,10,610,410";
inline constexpr const char* kPositionSetting = "Position";
inline constexpr int32_t kFramelessCommand = 33004;
inline constexpr int32_t kMovementBarCommand = 33095;
inline constexpr int32_t kViewBarCommand = 33139;
inline constexpr uint32_t kDisplayFrameless = 0x80000;
inline constexpr uint32_t kDisplayFlagsFramelessClears = 0x10000000 | 0x80000;
inline constexpr int32_t kMenuBarSlots = 8;
inline constexpr int32_t kViewEntries = 100;

// The display-mode questions (strings 61524 and 61523); the second has both placeholders filled with the
// frame title.
inline constexpr const char* kThirdPartyModeQuestion =
    "This display mode may cause unexpected results as it relies on third party software.\n\nDo you want to "
    "use this display mode?";
std::string HardwareModeQuestion();

// The status panes' texts, as they are painted.
std::string AngularStepPaneText(uint16_t uAngle);
std::string FrameRatePaneText(uint64_t cFrames, uint32_t msElapsed);
std::string DisplaySizePaneText(int32_t cx, int32_t cy);
std::string ClockPaneText(int32_t iHours, int32_t iMinutes);

// "%d,%d,%d,%d" of four integers: the rectangle, or none for any other text (three numbers among them).
bool ParseFramePosition(const std::string& strText, SvxRect& rc);

// The menu-bar slot button i's place in a dialog bar of the size.
SvxRect MenuBarSlotRect(int32_t i, SvxSize barSize);

class CWinZEMMainFrame
{
public:
    explicit CWinZEMMainFrame(CWinZEMApp& app);
    ~CWinZEMMainFrame();

    // Pre-creation and OnCreate; false when the frame could not be made.
    bool Create();
    // The frame's window on the bus, and the handle the adapter knows it by.
    uint32_t Window() const { return m_hwnd; }
    uint32_t PublishedWindow() const { return m_hwndPublished; }
    // The frame's title: the document's, " - " and "Tembrax".
    void UpdateTitle();
    // "Position" applied at start: "max" and "min" maximise and minimise.
    void ApplyStartPosition(const std::string& strPosition);

    void SetViewBarAvailability(const int16_t* aiAvailability);
    void UpdateViewBarButtons(int32_t n);
    int32_t CurrentViewIndex() const { return m_iCurrentView; }
    bool ViewAvailable(int32_t i) const;
    bool ViewButtonPressed(int32_t i) const { return i == m_iPressedView; }
    void SetMenuBarSlotText(int32_t n, const std::string& strText);
    const std::string& MenuBarSlotText(int32_t n) const { return m_astrSlots[size_t(n)]; }
    void ShowMovementBar(bool fShow);
    // The movement bar (null before the frame is made).
    CZEMMoveBar* MoveBar() { return m_pMoveBar.get(); }
    void PollMovementBar();
    void UpdateMovementAxes();
    // Lays the bars that take room out along the bottom of the client area; the view gets the rest.
    void RecalcLayout();
    void ToggleFullScreen();
    bool IsFrameless() const { return m_fFrameless; }
    void RestoreFrameAfterModeChange();
    // Chooses display mode i of the driver, asking first for a mode of third-party software.
    void ChooseDisplayMode(int32_t i, uint32_t uModeFlags);
    // The start-up check: a mode with hardware 3D when the current one lacks it.
    void CheckHardwareModes(uint32_t uCurrentFlags, bool fSomeModeHasHardware);
    // The painted status panes, and whether a second has passed since they were last painted.
    void PaintStatusPanes();
    bool PanesDue();

    // The close of the frame: false when it is refused.
    bool OnClose();
    bool OnCommand(int32_t iCommand);
    CvxWorldStateHandlers& Handlers() { return *m_pHandlers; }
    // The entities from the page, the registered-message client and the DDE server.
    CvxFrameServices& Services() { return *m_pServices; }
    CvxShareBlock& ShareBlock() { return m_share; }
    // The engine's share cells and the block pass their values each frame.
    void SyncShareCells(bool fToEngine);

private:
    uint32_t OnMessage(const SvxMessage& msg, const SvxCopyData* pCopy);

    CWinZEMApp& m_app;
    uint32_t m_hwnd = 0;
    uint32_t m_hwndPublished = 0;
    std::unique_ptr<CvxEngineWorld> m_pWorld;
    std::unique_ptr<CvxWorldStateHandlers> m_pHandlers;
    std::unique_ptr<CZEMMoveBar> m_pMoveBar;
    std::unique_ptr<CvxFrameServices> m_pServices;
    CvxShareBlock m_share;
    std::array<std::string, kMenuBarSlots> m_astrSlots;
    std::array<int32_t, kViewEntries> m_aiAvailable{};
    bool m_fAllViewsOverride = false;
    int32_t m_iCurrentView = -1;
    int32_t m_iPressedView = -1;
    // The frameless display: the style, menu, show state, placement and bars before it.
    bool m_fFrameless = false;
    bool m_fStyleSaved = false;
    uint32_t m_uSavedStyle = 0;
    std::string m_strSavedMenu;
    EvxShowState m_eSavedShow = EvxShowState::Normal;
    SvxRect m_rcSaved;
    std::array<bool, 4> m_afBarsShown{};
    std::chrono::steady_clock::time_point m_lastPanes{};
    uint64_t m_cFramesAtPaint = 0;
    uint32_t m_msAtPaint = 0;
    bool m_fClosed = false;
};

} // namespace Quillomere
