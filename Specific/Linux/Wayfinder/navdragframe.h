// The outline that follows a window being dragged over the desktop: an exclusive-or frame of the window's
// shape drawn by the host, with the pointer kept inside the work area while it lasts. It ends at most once,
// and at the latest when the object goes, so that no exit path leaves the cursor confined or the outline up.
#pragma once

#include "Controls/geometry.h"
#include "Controls/region.h"
#include "Controls/window.h"

#include <cstdint>

namespace Quillomere
{

class CNavDragFrame
{
public:
    // The outline of the window's shape; the window must outlive the object.
    explicit CNavDragFrame(CvxWindow& window) noexcept : m_window(window) {}
    ~CNavDragFrame() { End(); }
    CNavDragFrame(const CNavDragFrame&) = delete;
    CNavDragFrame& operator=(const CNavDragFrame&) = delete;

    // Starts the outline of the shape (the window's client coordinates) at the pointer position (x, y): the
    // cursor is confined to the work area and the desktop is locked for drawing. An outline begun before is
    // ended first. The caller then moves to the same point, which draws the first frame.
    void Begin(const CvxRegion& shape, int32_t x, int32_t y);
    // Moves the outline by the pointer's movement since the last position and frames it there, 4 pixels
    // wide; framing twice at one place erases the frame, so the caller moves to the last position (which
    // erases) and then to the new one. The position becomes the last one.
    void Move(int32_t x, int32_t y);
    // Frees the cursor, lifts the lock and forgets the outline; nothing when no outline is up.
    void End();

    bool IsDragging() const noexcept { return m_fDragging; }
    SvxPoint LastPosition() const noexcept { return m_ptLast; }
    // The outline in screen coordinates.
    const CvxRegion& Outline() const noexcept { return m_outline; }

private:
    static constexpr int32_t kFrameWidth = 4;

    CvxWindow& m_window;
    bool m_fDragging = false;
    CvxRegion m_outline;
    SvxPoint m_ptLast;
};

} // namespace Quillomere
