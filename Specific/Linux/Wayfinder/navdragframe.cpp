// The drag outline over the host's desktop.
#include "Wayfinder/navdragframe.h"

#include "Controls/host.h"

namespace Quillomere
{

void CNavDragFrame::Begin(const CvxRegion& shape, int32_t x, int32_t y)
{
    End();
    CvxControlHost& host = m_window.Host();
    m_ptLast = {x, y};
    m_fDragging = true;
    host.ConfineCursor(host.WorkArea());
    m_outline = shape;
    const SvxPoint ptOrigin = m_window.WindowRect().TopLeft();
    m_outline.Offset(ptOrigin.x, ptOrigin.y);
    // Without the desktop's lock the outline is drawn all the same.
    host.BeginOutline();
}

void CNavDragFrame::Move(int32_t x, int32_t y)
{
    if (!m_fDragging)
        return;
    m_outline.Offset(x - m_ptLast.x, y - m_ptLast.y);
    m_ptLast = {x, y};
    m_window.Host().FrameOutline(m_outline, kFrameWidth, kFrameWidth);
}

void CNavDragFrame::End()
{
    if (!m_fDragging)
        return;
    m_fDragging = false;
    CvxControlHost& host = m_window.Host();
    host.ReleaseCursor();
    host.EndOutline();
    m_outline = CvxRegion();
}

} // namespace Quillomere
