// Window trees, invalidation, painting and messages.
#include "Controls/window.h"

#include "Controls/host.h"

#include <algorithm>

namespace Quillomere
{

CvxWindow::~CvxWindow()
{
    Destroy();
}

void CvxWindow::Create(CvxWindow* pParent, const SvxRect& rc, bool fVisible)
{
    Destroy();
    m_fExists = true;
    m_fShown = fVisible;
    m_pParent = pParent;
    if (pParent)
        pParent->m_apChildren.push_back(this);
    m_canvas.Resize(rc.Width(), rc.Height());
    m_rc = SvxRect::FromSize(rc.TopLeft(), m_canvas.Size());
    m_rcInvalid = {};
    m_rcDrawnWhileLocked = {};
    m_host.WindowCreated(*this);
    Invalidate(true);
    OnCreate();
    if (m_fExists)
        OnSize(m_rc.Size());
}

void CvxWindow::Destroy()
{
    if (!m_fExists)
        return;
    OnDestroy();
    while (!m_apChildren.empty())
        m_apChildren.back()->Destroy();
    if (m_pParent)
        std::erase(m_pParent->m_apChildren, this);
    m_pParent = nullptr;
    m_fExists = false;
    m_fShown = false;
    m_region.reset();
    m_abRegionMask.clear();
    m_host.WindowDestroyed(*this);
}

SvxRect CvxWindow::WindowRect() const noexcept
{
    const SvxPoint pt = m_pParent ? m_pParent->ClientToScreen(m_rc.TopLeft()) : m_rc.TopLeft();
    return SvxRect::FromSize(pt, m_rc.Size());
}

void CvxWindow::Move(const SvxRect& rc)
{
    if (!m_fExists)
        return;
    const bool fResized = rc.Size() != m_rc.Size();
    if (fResized)
    {
        m_canvas.Resize(rc.Width(), rc.Height());
        BuildRegionMask();
    }
    m_rc = SvxRect::FromSize(rc.TopLeft(), m_canvas.Size());
    m_rcInvalid = {};
    Invalidate(true);
    if (fResized)
        OnSize(m_rc.Size());
}

SvxPoint CvxWindow::ClientToScreen(SvxPoint pt) const noexcept
{
    const SvxRect rc = WindowRect();
    return {pt.x + rc.left, pt.y + rc.top};
}

SvxPoint CvxWindow::ScreenToClient(SvxPoint pt) const noexcept
{
    const SvxRect rc = WindowRect();
    return {pt.x - rc.left, pt.y - rc.top};
}

void CvxWindow::Show(bool fShow)
{
    if (m_fExists)
        m_fShown = fShow;
}

bool CvxWindow::IsWindowVisible() const noexcept
{
    for (const CvxWindow* p = this; p; p = p->m_pParent)
        if (!p->IsShown())
            return false;
    return true;
}

void CvxWindow::SetRegion(std::optional<CvxRegion> region)
{
    m_region = std::move(region);
    BuildRegionMask();
    Invalidate(true);
}

void CvxWindow::BuildRegionMask()
{
    m_abRegionMask.clear();
    if (!m_region)
        return;
    m_abRegionMask.resize(size_t(m_canvas.Width()) * size_t(m_canvas.Height()));
    for (int32_t y = 0; y < m_canvas.Height(); ++y)
        for (int32_t x = 0; x < m_canvas.Width(); ++x)
            m_abRegionMask[size_t(y) * size_t(m_canvas.Width()) + size_t(x)] =
                m_region->Contains({x, y}) ? 1 : 0;
}

bool CvxWindow::HoldsClientPoint(SvxPoint pt) const noexcept
{
    return ClientRect().Contains(pt) && (!m_region || m_region->Contains(pt));
}

void CvxWindow::InvalidateRect(const SvxRect& rc, bool fErase)
{
    if (!m_fExists)
        return;
    const SvxRect rcPart = Intersect(rc, ClientRect());
    if (rcPart.IsEmpty())
        return;
    m_rcInvalid = Union(m_rcInvalid, rcPart);
    m_fErase = m_fErase || fErase;
}

void CvxWindow::Update()
{
    if (!m_fExists || m_rcInvalid.IsEmpty())
        return;
    const SvxRect rc = m_rcInvalid;
    const bool fErase = m_fErase;
    m_rcInvalid = {};
    m_fErase = false;
    CvxDC dc(*this, rc);
    if (fErase && m_background)
        dc.FillRect(rc, *m_background);
    OnPaint(dc);
}

intptr_t CvxWindow::Send(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    return m_fExists ? OnMessage(uMessage, wParam, lParam) : 0;
}

bool CvxWindow::IsDrawingLocked() const noexcept
{
    const CvxWindow* pLocked = m_host.LockedWindow();
    if (!pLocked)
        return false;
    for (const CvxWindow* p = this; p; p = p->m_pParent)
        if (p == pLocked)
            return true;
    return false;
}

void CvxWindow::NoteDrawn(const SvxRect& rc)
{
    if (IsDrawingLocked())
        m_rcDrawnWhileLocked = Union(m_rcDrawnWhileLocked, rc);
    else
        m_host.OnWindowDrawn(*this, rc);
}

void CvxWindow::UpdateUnlocked()
{
    InvalidateRect(m_rcDrawnWhileLocked, true);
    m_rcDrawnWhileLocked = {};
    for (CvxWindow* pChild : m_apChildren)
        pChild->UpdateUnlocked();
}

std::u16string_view CvxWindow::ToolTipTextAt(SvxPoint)
{
    return {};
}

intptr_t CvxWindow::OnMessage(uint32_t, uintptr_t, intptr_t)
{
    return 0;
}

void CvxWindow::OnPaint(CvxDC&) {}

} // namespace Quillomere
