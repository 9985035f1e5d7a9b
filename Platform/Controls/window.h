// Windows: a tree of rectangles, each with its own canvas, a visibility flag, an optional region, a
// rectangle still to repaint, and synchronous messages. A top-level window's rectangle is in screen
// coordinates, a child's in its parent's client coordinates; a window has no border, so its client area is
// its whole rectangle. Every window belongs to one host, which owns the screen, the capture and the update
// lock.
#pragma once

#include "Controls/canvas.h"
#include "Controls/dc.h"
#include "Controls/geometry.h"
#include "Controls/region.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace Quillomere
{

class CvxControlHost;

// The window messages controls exchange, with their system numbers.
enum EvxWindowMessage : uint32_t
{
    evxWmSysColorChange = 0x0015,
    evxWmCancelMode = 0x001F,
    evxWmNcLButtonDown = 0x00A1,
    evxWmNcRButtonDown = 0x00A4,
    evxWmNcMButtonDown = 0x00A7,
    evxWmMouseMove = 0x0200,
    evxWmLButtonDown = 0x0201,
    evxWmLButtonUp = 0x0202,
    evxWmRButtonDown = 0x0204,
    evxWmMButtonDown = 0x0207,
    // To the window that loses the capture (another took it, it was released, or the host took it away);
    // lParam: the window that has it now, or 0.
    evxWmCaptureChanged = 0x0215,
};

// The key flag of a mouse message's wParam that says the left button is down.
inline constexpr uintptr_t kMkLButton = 0x0001;

// A mouse message's lParam: x in the low 16 bits, y in the high 16 bits, both signed.
constexpr intptr_t PointParam(SvxPoint pt) noexcept
{
    return intptr_t(uint32_t(uint16_t(int16_t(pt.x))) | uint32_t(uint16_t(int16_t(pt.y))) << 16);
}
constexpr SvxPoint PointOfParam(intptr_t lParam) noexcept
{
    return {int16_t(uint16_t(lParam & 0xFFFF)), int16_t(uint16_t(lParam >> 16 & 0xFFFF))};
}

class CvxWindow
{
public:
    explicit CvxWindow(CvxControlHost& host) noexcept : m_host(host) {}
    virtual ~CvxWindow();
    CvxWindow(const CvxWindow&) = delete;
    CvxWindow& operator=(const CvxWindow&) = delete;

    CvxControlHost& Host() const noexcept { return m_host; }

    // Creates the window as a child of the parent, or as a top-level window without one. A window that
    // exists is destroyed first.
    void Create(CvxWindow* pParent, const SvxRect& rc, bool fVisible);
    // Destroys the window and its children (the objects stay); nothing when it does not exist.
    void Destroy();
    bool Exists() const noexcept { return m_fExists; }

    CvxWindow* Parent() const noexcept { return m_pParent; }
    std::span<CvxWindow* const> Children() const noexcept { return m_apChildren; }

    // The rectangle in screen coordinates.
    SvxRect WindowRect() const noexcept;
    // (0, 0, width, height).
    SvxRect ClientRect() const noexcept { return {0, 0, m_rc.Width(), m_rc.Height()}; }
    // Moves and sizes the window (in its parent's client coordinates, or the screen's) and invalidates it.
    void Move(const SvxRect& rc);
    SvxPoint ClientToScreen(SvxPoint pt) const noexcept;
    SvxPoint ScreenToClient(SvxPoint pt) const noexcept;

    void Show(bool fShow);
    // The window's own flag.
    bool IsShown() const noexcept { return m_fExists && m_fShown; }
    // The window and all its ancestors are shown.
    bool IsWindowVisible() const noexcept;

    // The region, in client coordinates, outside which nothing of the window is drawn or found; none
    // clears it.
    void SetRegion(std::optional<CvxRegion> region);
    const CvxRegion* Region() const noexcept { return m_region ? &*m_region : nullptr; }
    // The client point belongs to the window: inside its client area and its region.
    bool HoldsClientPoint(SvxPoint pt) const noexcept;

    // Marks the rectangle (client coordinates) for repainting, with or without erasing first.
    void InvalidateRect(const SvxRect& rc, bool fErase);
    void Invalidate(bool fErase) { InvalidateRect(ClientRect(), fErase); }
    SvxRect InvalidRect() const noexcept { return m_rcInvalid; }
    // The colour erasing fills with; none (the default) erases nothing.
    void SetBackground(std::optional<SvxRGBA> colour) { m_background = colour; }
    // Repaints what is invalid, if anything, and validates it.
    void Update();

    // The text of the tool tip at the client point, which a host asks for once the pointer has rested
    // there; empty (the default) shows no tip.
    virtual std::u16string_view ToolTipTextAt(SvxPoint ptClient);

    // Sends the message and returns the window's answer; 0 from a window that does not exist.
    intptr_t Send(uint32_t uMessage, uintptr_t wParam = 0, intptr_t lParam = 0);

    // A context for drawing into the window outside a paint.
    CvxDC GetDC() noexcept { return CvxDC(*this, ClientRect()); }
    CvxCanvas& Canvas() noexcept { return m_canvas; }
    const CvxCanvas& Canvas() const noexcept { return m_canvas; }

    // Drawing is locked for this window or one of its ancestors (the host's update lock).
    bool IsDrawingLocked() const noexcept;
    // What the window's contexts drew, or would have drawn while locked (client coordinates).
    void NoteDrawn(const SvxRect& rc);
    // The region mask row by row (1 inside), or empty without a region.
    std::span<const uint8_t> RegionMask() const noexcept { return m_abRegionMask; }
    // The update lock was lifted: what was drawn in the meantime is repainted with erasing.
    void UpdateUnlocked();

protected:
    // The window's answer to a message; 0 (default processing) unless overridden.
    virtual intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam);
    virtual void OnPaint(CvxDC& dc);
    // Called once the window exists, then OnSize with its size.
    virtual void OnCreate() {}
    // Called when the window was created or changed its size, with its new client size.
    virtual void OnSize(SvxSize) {}
    // Called while the window is being destroyed, before its children.
    virtual void OnDestroy() {}

private:
    void BuildRegionMask();

    CvxControlHost& m_host;
    bool m_fExists = false;
    bool m_fShown = false;
    CvxWindow* m_pParent = nullptr;
    std::vector<CvxWindow*> m_apChildren;
    SvxRect m_rc;
    CvxCanvas m_canvas;
    std::optional<CvxRegion> m_region;
    std::vector<uint8_t> m_abRegionMask;
    SvxRect m_rcInvalid;
    bool m_fErase = false;
    std::optional<SvxRGBA> m_background;
    SvxRect m_rcDrawnWhileLocked;
};

} // namespace Quillomere
