// A host without a screen, for tests and for drawing controls into pictures: every hook answers with a
// value set beforehand and is recorded, the clock is a fake that moves only when something waits on it, and
// presses and menu messages are fed in by the caller.
#pragma once

#include "Controls/host.h"
#include "Controls/window.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Quillomere
{

// Time stands still until something waits: a wait moves it on by the timer's period, or by the limit when
// the timer is set not to pulse.
class CvxFakeClock : public CvxClock
{
public:
    uint32_t Milliseconds() override { return m_uNow; }
    void WaitForPulse(uint32_t uPeriodMs, uint32_t uLimitMs) override;

    void Advance(uint32_t uMs) noexcept { m_uNow += uMs; }
    void SetPulsing(bool fPulsing) noexcept { m_fPulsing = fPulsing; }
    // Every wait, in order: the time it ended at.
    std::span<const uint32_t> Waits() const noexcept { return m_auWaits; }

private:
    uint32_t m_uNow = 0;
    bool m_fPulsing = true;
    std::vector<uint32_t> m_auWaits;
};

// A window that keeps the number of every message it receives and answers each with 0 (default processing),
// for watching what controls send their container.
class CvxMessageLogWindow : public CvxWindow
{
public:
    using CvxWindow::CvxWindow;
    std::span<const uint32_t> Messages() const noexcept { return m_auMessages; }

protected:
    intptr_t OnMessage(uint32_t uMessage, uintptr_t, intptr_t) override
    {
        m_auMessages.push_back(uMessage);
        return 0;
    }

private:
    std::vector<uint32_t> m_auMessages;
};

class CvxHeadlessHost : public CvxControlHost
{
public:
    // A draw into a window: when (the fake clock's time), where, and the FNV-1a hash of the window's pixels
    // over the rectangle just after it.
    struct SvxDraw
    {
        uint32_t uTime;
        CvxWindow* pWindow;
        SvxRect rc;
        uint64_t uHash;
    };
    struct SvxToolTipCounts
    {
        int32_t cRelayed = 0;
        int32_t cHidden = 0;
        int32_t cActivated = 0;
    };

    CvxHeadlessHost();
    ~CvxHeadlessHost() override;

    // Values the hooks answer with.
    void SetKeyDown(EvxModifierKey eKey, bool fDown);
    // Sets the button face and, when it changed, tells every top-level window.
    void ChangeButtonFace(uint32_t uColorRef);
    void SetDialogBaseUnits(uint32_t uUnits) noexcept { m_uDialogBaseUnits = uUnits; }
    void SetScreen(const SvxRect& rcScreen, const SvxRect& rcWorkArea) noexcept;
    void SetDialogResult(int32_t iResult) noexcept { m_iDialogResult = iResult; }
    // The capture is taken away from its holder, as when another program grabs the pointer.
    void LoseCapture();
    // The watch on presses and the menu filter cannot be installed.
    void SetHooksFail(bool fFail) noexcept { m_fHooksFail = fFail; }

    // Input fed in: a press (or release) at the screen point goes to the press watcher, when one is
    // installed, with the window under the point; a message of the menu loop goes to the menu filter.
    void Press(uint32_t uMessage, SvxPoint ptScreen);
    void MenuMessage(uint32_t uMessage, uintptr_t wParam, SvxPoint ptScreen);

    // Recordings.
    CvxFakeClock& FakeClock() noexcept { return m_clock; }
    std::span<const SvxDraw> Draws() const noexcept { return m_aDraws; }
    void ClearDraws() { m_aDraws.clear(); }
    // The windows that took the capture, in order (null for each release).
    std::span<CvxWindow* const> CaptureChanges() const noexcept { return m_apCaptures; }
    // The template ids of the dialogs run, in order, and the last one run.
    std::span<const uint16_t> Dialogs() const noexcept { return m_awDialogs; }
    const SvxDialogTemplate* LastDialog() const noexcept { return m_pLastDialog; }
    const SvxToolTipCounts& ToolTips() const noexcept { return m_toolTips; }
    bool ToolTipsActive() const noexcept { return m_fToolTipsActive; }
    bool HasPressWatcher() const noexcept { return m_pWatcher != nullptr; }
    bool HasMenuLoopFilter() const noexcept { return m_pFilter != nullptr; }
    // The outline frames on the desktop now: a frame drawn twice at the same place is gone.
    std::span<const CvxRegion> OutlineFrames() const noexcept { return m_aOutline; }
    bool OutlineBegun() const noexcept { return m_fOutline; }
    const std::optional<SvxRect>& CursorConfinement() const noexcept { return m_rcConfined; }

    // The hooks.
    bool IsKeyDown(EvxModifierKey eKey) override;
    uint32_t ButtonFaceColour() override { return m_uButtonFace; }
    uint32_t DialogBaseUnits() override { return m_uDialogBaseUnits; }
    void RelayToolTipMessage(CvxWindow& window, uint32_t uMessage, uintptr_t wParam,
                             intptr_t lParam) override;
    void HideToolTip() override { ++m_toolTips.cHidden; }
    void ActivateToolTips(bool fActive) override;
    SvxRect ScreenRect() override { return m_rcScreen; }
    SvxRect WorkArea() override { return m_rcWorkArea; }
    void SetCapture(CvxWindow& window) override;
    void ReleaseCapture() override;
    CvxWindow* GetCapture() override { return m_pCapture; }
    int32_t RunModalDialog(const SvxDialogTemplate& dialog, CvxWindow* pOwner) override;
    bool InstallPressWatcher(CvxPressWatcher& watcher) override;
    void RemovePressWatcher() override { m_pWatcher = nullptr; }
    bool InstallMenuLoopFilter(CvxMenuLoopFilter& filter) override;
    void RemoveMenuLoopFilter() override { m_pFilter = nullptr; }
    bool BeginOutline() override;
    void FrameOutline(const CvxRegion& region, int32_t iWidth, int32_t iHeight) override;
    void EndOutline() override;
    void ConfineCursor(const SvxRect& rc) override { m_rcConfined = rc; }
    void ReleaseCursor() override { m_rcConfined.reset(); }
    CvxClock& Clock() override { return m_clock; }
    void OnWindowDrawn(CvxWindow& window, const SvxRect& rc) override;

protected:
    void ForgetCapture(CvxWindow& window) override;

private:
    // Makes the window (or none) the capture holder and tells the one before that lost it.
    void MoveCapture(CvxWindow* pWindow);

    bool m_afKeys[2] = {false, false};
    uint32_t m_uButtonFace;
    uint32_t m_uDialogBaseUnits = 0x00100008; // 8 wide, 16 high
    SvxRect m_rcScreen{0, 0, 1024, 768};
    SvxRect m_rcWorkArea{0, 0, 1024, 740};
    int32_t m_iDialogResult = 1;
    bool m_fHooksFail = false;
    CvxFakeClock m_clock;
    std::vector<SvxDraw> m_aDraws;
    CvxWindow* m_pCapture = nullptr;
    std::vector<CvxWindow*> m_apCaptures;
    std::vector<uint16_t> m_awDialogs;
    const SvxDialogTemplate* m_pLastDialog = nullptr;
    SvxToolTipCounts m_toolTips;
    bool m_fToolTipsActive = true;
    CvxPressWatcher* m_pWatcher = nullptr;
    CvxMenuLoopFilter* m_pFilter = nullptr;
    bool m_fOutline = false;
    std::vector<CvxRegion> m_aOutline;
    std::optional<SvxRect> m_rcConfined;
};

} // namespace Quillomere
