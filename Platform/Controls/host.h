// What a control asks of the program that hosts it: the keyboard's modifier keys, the button-face colour and
// its changes, the dialog base unit, tool tips, the screen and its work area, the mouse capture, modal
// dialogs, a watch on presses anywhere else, a filter on the messages of a menu the host shows, an outline
// drawn over the desktop, and a clock. The host also knows its top-level windows and holds the one update
// lock. Each host implements the hooks its own way; CvxHeadlessHost implements all of them without a
// screen.
#pragma once

#include "Controls/dialog.h"
#include "Controls/geometry.h"
#include "Controls/region.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Quillomere
{

class CvxWindow;

enum class EvxModifierKey : int32_t
{
    Shift,
    Control,
};

// A colour as the system gives it (a colour reference): red in the low byte, then green, then blue.
constexpr uint32_t MakeColorRef(uint8_t r, uint8_t g, uint8_t b) noexcept
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

// The time controls pace their animations by.
class CvxClock
{
public:
    virtual ~CvxClock() = default;
    virtual uint32_t Milliseconds() = 0;
    // Blocks until the first pulse of a timer of that period started now, but never longer than the limit.
    virtual void WaitForPulse(uint32_t uPeriodMs, uint32_t uLimitMs) = 0;
};

// Told about every mouse-button press anywhere on the screen while it is installed, before the press is
// delivered. Watching stays inside the host's process: a host that sees presses only through a pointer grab
// reports the loss of its grab, or of its focus, as a left-button press outside its windows.
class CvxPressWatcher
{
public:
    virtual ~CvxPressWatcher() = default;
    // The message (one of the button-down messages, or a left-button release), and the window it goes to
    // (null for a window of another program).
    virtual void OnPress(uint32_t uMessage, CvxWindow* pTarget) = 0;
};

// Sees every mouse message taken from the queue while the host shows a menu.
class CvxMenuLoopFilter
{
public:
    virtual ~CvxMenuLoopFilter() = default;
    // The message with its screen point in lParam (PointParam).
    virtual void OnMenuMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) = 0;
};

class CvxControlHost
{
public:
    CvxControlHost() = default;
    virtual ~CvxControlHost();
    CvxControlHost(const CvxControlHost&) = delete;
    CvxControlHost& operator=(const CvxControlHost&) = delete;

    // The key is held down at the moment of the call.
    virtual bool IsKeyDown(EvxModifierKey eKey) = 0;
    // The system colour of button faces, as a colour reference.
    virtual uint32_t ButtonFaceColour() = 0;
    // The dialog base units: horizontal in the low 16 bits, vertical in the high 16 bits.
    virtual uint32_t DialogBaseUnits() = 0;

    // Tool tips: a mouse message the window received, for the tip to follow the pointer; hiding the tip
    // shown now; letting tips show again or not.
    virtual void RelayToolTipMessage(CvxWindow& window, uint32_t uMessage, uintptr_t wParam,
                                     intptr_t lParam) = 0;
    virtual void HideToolTip() = 0;
    virtual void ActivateToolTips(bool fActive) = 0;

    virtual SvxRect ScreenRect() = 0;
    virtual SvxRect WorkArea() = 0;

    // The window that receives every mouse message until the capture is released; null when none does.
    // The window that loses the capture hears of it (evxWmCaptureChanged), whatever took it away.
    virtual void SetCapture(CvxWindow& window) = 0;
    virtual void ReleaseCapture() = 0;
    virtual CvxWindow* GetCapture() = 0;

    // Runs the dialog modally over the owner (null: none) and returns its result.
    virtual int32_t RunModalDialog(const SvxDialogTemplate& dialog, CvxWindow* pOwner) = 0;

    // Watching presses anywhere; false when the watch cannot be installed.
    virtual bool InstallPressWatcher(CvxPressWatcher& watcher) = 0;
    virtual void RemovePressWatcher() = 0;
    virtual bool InstallMenuLoopFilter(CvxMenuLoopFilter& filter) = 0;
    virtual void RemoveMenuLoopFilter() = 0;

    // The outline over the desktop: begun (false when the desktop's drawing cannot be locked; the outline
    // is drawn anyway), framed (an exclusive-or frame of the region in screen coordinates with a white brush
    // of that width and height, so that the same frame twice erases itself), ended.
    virtual bool BeginOutline() = 0;
    virtual void FrameOutline(const CvxRegion& region, int32_t iWidth, int32_t iHeight) = 0;
    virtual void EndOutline() = 0;
    // Keeps the pointer inside the rectangle (screen coordinates); ReleaseCursor frees it.
    virtual void ConfineCursor(const SvxRect& rc) = 0;
    virtual void ReleaseCursor() = 0;

    virtual CvxClock& Clock() = 0;

    // A window's context drew into the rectangle (client coordinates) of the window's canvas.
    virtual void OnWindowDrawn(CvxWindow& window, const SvxRect& rc);

    // Sends WM_SYSCOLORCHANGE to every top-level window and every window that watches the colours: the host
    // calls it when the system colours change.
    void BroadcastSysColourChange();
    // A window (a child, which the broadcast would not reach) hears of colour changes until it stops watching
    // or is destroyed.
    void WatchSysColours(CvxWindow& window);
    void UnwatchSysColours(CvxWindow& window);
    // The deepest shown window under the screen point, the most recently created top-level window first;
    // null over no window of the host.
    CvxWindow* WindowFromPoint(SvxPoint ptScreen) const;
    // Locks drawing of the window and its children (null unlocks): false when another window holds the lock.
    bool LockWindowUpdate(CvxWindow* pWindow);
    CvxWindow* LockedWindow() const noexcept { return m_pLocked; }
    // The top-level windows that exist, oldest first.
    std::span<CvxWindow* const> TopLevelWindows() const noexcept { return m_apTopLevel; }

    // Windows tell the host when they are created and destroyed.
    void WindowCreated(CvxWindow& window);
    void WindowDestroyed(CvxWindow& window);

protected:
    // The capture holder is being destroyed: the host forgets it.
    virtual void ForgetCapture(CvxWindow& window) = 0;

private:
    std::vector<CvxWindow*> m_apTopLevel;
    std::vector<CvxWindow*> m_apColourWatchers;
    CvxWindow* m_pLocked = nullptr;
};

} // namespace Quillomere
