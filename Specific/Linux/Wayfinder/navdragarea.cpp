// Direction sets, the drag area's images and axis switches, and how a drag becomes movement.
#include "Wayfinder/navdragarea.h"

#include "Wayfinder/navanimation.h"
#include "Wayfinder/navcontrol.h"
#include "Wayfinder/navimage.h"

#include "Controls/host.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Quillomere
{
namespace
{

// The image of the axes: no axis, both, horizontal only, vertical only.
size_t AxesIndex(bool fHorizontal, bool fVertical)
{
    return fHorizontal && fVertical ? 1 : fHorizontal ? 2 : fVertical ? 3 : 0;
}

// The pixels of strength a drag reaches at full scale, and the distance from the screen's edge within which
// a drag is scaled up to reach it there.
constexpr int32_t kFullStrength = 128;

// One axis's value with its dead zone taken off: zero within the zone, shorter by the zone outside it.
int32_t OutsideDeadZone(int32_t v, int32_t iZone) noexcept
{
    return v > iZone ? v - iZone : v < -iZone ? v + iZone : 0;
}

// One axis scaled towards the edge it moves to: the distance to that edge, when within full strength.
int32_t ScaleAxis(int32_t v, int32_t iStart, int32_t iLow, int32_t iHigh) noexcept
{
    if (v == 0)
        return v;
    const int64_t iDistance = v > 0 ? int64_t(iHigh) - iStart : int64_t(std::abs(int64_t(iStart))) + iLow;
    if (iDistance > 0 && iDistance <= kFullStrength)
        return int32_t(int64_t(v) * kFullStrength / iDistance);
    return v;
}

} // namespace

CNavDirectionSet::CNavDirectionSet(CNavImage* pCentre, const std::array<CNavAnimation*, 8>& apDirections)
    : m_pCentre(pCentre), m_apDirections(apDirections)
{
}

void CNavDirectionSet::Acquire()
{
    if (m_acquisitions.Acquire())
        Pass(true);
}

void CNavDirectionSet::Release()
{
    if (m_acquisitions.Release())
        Pass(false);
}

int32_t CNavDirectionSet::DirectionOf(int32_t x, int32_t y) noexcept
{
    const SvxPoint d = CNavDragArea::ApplyDeadZone({x, y}, true);
    if (d.x > 0)
        return d.y == 0 ? evxNavEast : d.y < 0 ? evxNavNorthEast : evxNavSouthEast;
    if (d.x < 0)
        return d.y == 0 ? evxNavWest : d.y < 0 ? evxNavNorthWest : evxNavSouthWest;
    return d.y < 0 ? evxNavNorth : d.y > 0 ? evxNavSouth : kNavNoDirection;
}

CNavAnimation* CNavDirectionSet::PickAnimation(int32_t x, int32_t y) const noexcept
{
    return Direction(DirectionOf(x, y));
}

int32_t CNavDirectionSet::FrameForDistance(int32_t x, int32_t y, int32_t c) noexcept
{
    const double dLength = std::sqrt(double(y) * double(y) + double(x) * double(x));
    if (dLength > kFullStrength)
        return c - 1;
    return int32_t(dLength * 0.0078125 * (c - 1.0));
}

void CNavDirectionSet::Show(int32_t x, int32_t y, CvxDC& dc, const SvxRect& rc)
{
    if (CNavAnimation* pAnimation = PickAnimation(x, y))
        pAnimation->DrawFrame(FrameForDistance(x, y, pAnimation->FrameCount()), rc);
    else if (m_pCentre)
        m_pCentre->Draw(dc, rc);
}

void CNavDirectionSet::Pass(bool fAcquire)
{
    if (m_pCentre)
        fAcquire ? m_pCentre->Acquire() : m_pCentre->Release();
    for (CNavAnimation* p : m_apDirections)
        if (p)
            fAcquire ? p->Acquire() : p->Release();
}

CNavDragArea::CNavDragArea(int32_t iId, int32_t iHorizontalAxis, int32_t iVerticalAxis, uint16_t wMaskId,
                           CvxWindow* pWindow, CNavImage* pNoAxis, CNavImage* pBothAxes,
                           CNavImage* pHorizontal, CNavImage* pVertical, CNavDirectionSet* pBothDirections,
                           CNavDirectionSet* pHorizontalDirections, CNavDirectionSet* pVerticalDirections)
    : CNavInputItem(std::array{pNoAxis, pBothAxes, pHorizontal,
                               pVertical}[AxesIndex(iHorizontalAxis != 0, iVerticalAxis != 0)],
                    wMaskId, pWindow, iId),
      m_iHorizontalAxis(iHorizontalAxis), m_iVerticalAxis(iVerticalAxis),
      m_fHorizontalEnabled(iHorizontalAxis != 0),
      m_fVerticalEnabled(iVerticalAxis != 0), m_apImages{pNoAxis, pBothAxes, pHorizontal, pVertical},
      m_apDirections{pBothDirections, pHorizontalDirections, pVerticalDirections}
{
}

void CNavDragArea::Activate(bool fActive)
{
    for (CNavImage* pImage : m_apImages)
        if (pImage)
            fActive ? pImage->Acquire() : pImage->Release();
    for (CNavDirectionSet* pSet : m_apDirections)
        if (pSet)
            fActive ? pSet->Acquire() : pSet->Release();
    if (fActive)
    {
        ChooseImage();
        DrawIdle();
    }
    CNavInputItem::Activate(fActive);
}

CNavImage* CNavDragArea::ChosenImage() const noexcept
{
    return m_apImages[AxesIndex(m_fHorizontalEnabled, m_fVerticalEnabled)];
}

CNavDirectionSet* CNavDragArea::EnabledDirections() const noexcept
{
    const size_t i = AxesIndex(m_fHorizontalEnabled, m_fVerticalEnabled);
    return i == 0 ? nullptr : m_apDirections[i - 1];
}

void CNavDragArea::ChooseImage()
{
    SetImage(ChosenImage());
}

void CNavDragArea::EnableAxis(bool& fEnabled, int32_t iAxis, bool fEnable)
{
    const bool fNow = fEnable && iAxis != 0;
    if (fNow == fEnabled)
        return;
    fEnabled = fNow;
    ChooseImage();
    DrawIdle();
}

void CNavDragArea::EnableHorizontal(bool fEnable)
{
    EnableAxis(m_fHorizontalEnabled, m_iHorizontalAxis, fEnable);
}

void CNavDragArea::EnableVertical(bool fEnable)
{
    EnableAxis(m_fVerticalEnabled, m_iVerticalAxis, fEnable);
}

void CNavDragArea::DrawInWindow(CNavImage* pImage)
{
    if (!pImage || !IsShown() || !Window())
        return;
    CvxDC dc = Window()->GetDC();
    pImage->Draw(dc, GetRect());
}

void CNavDragArea::DrawIdle()
{
    DrawInWindow(ChosenImage());
}

void CNavDragArea::DrawPressed()
{
    if (AxesIndex(m_fHorizontalEnabled, m_fVerticalEnabled) == 0)
        return DrawInWindow(m_apImages[0]);
    if (CNavDirectionSet* pSet = EnabledDirections())
        DrawInWindow(pSet->Centre());
}

// ---- dragging --------------------------------------------------------------------------------------------

CNavMovementTarget* CNavDragArea::Target() const noexcept
{
    return dynamic_cast<CNavMovementTarget*>(NavControlOf(Window()));
}

void CNavDragArea::OnLButtonDown(uint32_t, int32_t x, int32_t y)
{
    CNavMovementTarget* pTarget = Target();
    if (pTarget && pTarget->HelpCountdown().Press())
    {
        pTarget->ShowDragHelp();
        pTarget->HelpCountdown().Restart();
        return;
    }
    if (!Window())
        return;
    m_ptStart = Window()->ClientToScreen({x, y});
    m_fDragging = true;
    NavTakeMouse(Window(), this);
    Highlight();
}

void CNavDragArea::OnMouseMove(uint32_t, int32_t x, int32_t y)
{
    if (!m_fDragging || !Window() || (!m_fHorizontalEnabled && !m_fVerticalEnabled))
        return;
    CvxDC dc = Window()->GetDC();
    const SvxPoint pt = Window()->ClientToScreen({x, y});
    SvxPoint v{pt.x - m_ptStart.x, pt.y - m_ptStart.y};
    v = ScaleToScreenEdge(v, m_ptStart, Window()->Host().ScreenRect());
    v = ApplyDeadZone(v, m_fUnclamped);
    if (!m_fHorizontalEnabled)
        v.x = 0;
    if (!m_fVerticalEnabled)
        v.y = 0;
    WriteMovement(v.x, v.y);
    CNavMovementTarget* pTarget = Target();
    if (pTarget && pTarget->HelpCountdown().Count() < CNavHelpCountdown::kPresses && (v.x != 0 || v.y != 0))
        pTarget->HelpCountdown().Restart();
    if (CNavDirectionSet* pSet = EnabledDirections(); pSet && IsShown())
        pSet->Show(v.x, v.y, dc, GetRect());
}

void CNavDragArea::OnLButtonUp(uint32_t, int32_t, int32_t)
{
    Unhighlight();
    m_ptStart = {-1, -1};
    m_fDragging = false;
    WriteMovement(0, 0);
    DrawIdle();
    NavLetGo(Window());
}

void CNavDragArea::Highlight()
{
    DrawPressed();
    NavHold(Window(), true);
}

void CNavDragArea::Unhighlight()
{
    NavHold(Window(), false);
    DrawIdle();
}

SvxPoint CNavDragArea::ScaleToScreenEdge(SvxPoint v, SvxPoint ptStart, const SvxRect& rcScreen) noexcept
{
    return {ScaleAxis(v.x, ptStart.x, rcScreen.left, rcScreen.right),
            ScaleAxis(v.y, ptStart.y, rcScreen.top, rcScreen.bottom)};
}

SvxPoint CNavDragArea::ApplyDeadZone(SvxPoint v, bool fUnclamped) noexcept
{
    const int32_t tx = std::abs(v.y) / 8 + 2, ty = std::abs(v.x) / 8 + 2;
    SvxPoint d{OutsideDeadZone(v.x, tx), OutsideDeadZone(v.y, ty)};
    if (!fUnclamped)
        d = {std::clamp(d.x, -kFullStrength, kFullStrength), std::clamp(d.y, -kFullStrength, kFullStrength)};
    return d;
}

void CNavDragArea::WriteMovement(int32_t x, int32_t y)
{
    if (CNavMovementTarget* pTarget = Target())
    {
        pTarget->WriteMovementValue(m_iHorizontalAxis, x);
        pTarget->WriteMovementValue(m_iVerticalAxis, y);
    }
}

} // namespace Quillomere
