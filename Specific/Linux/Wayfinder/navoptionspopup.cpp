// The options popup: its trees and shape, placement, visibility holds, the press watch, mouse handling with
// the outline drag, and tool tips.
#include "Wayfinder/navoptionspopup.h"

#include "Wayfinder/navbuttonids.h"
#include "Wayfinder/navcontainers.h"
#include "Wayfinder/navresources.h"
#include "Wayfinder/wayfinderctrl.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace Quillomere
{
namespace
{

// A point of a shape: x counted from the left edge, or (fFromRight) back from the root's width.
struct SvxShapePoint
{
    bool fFromRight;
    int32_t x;
    int32_t y;
};

constexpr SvxShapePoint L(int32_t x, int32_t y) noexcept
{
    return {false, x, y};
}
constexpr SvxShapePoint R(int32_t dx, int32_t y) noexcept
{
    return {true, dx, y};
}

constexpr SvxShapePoint kShapeType1Large[] = {L(20, 0), L(21, 0), L(10, 9), L(3, 22), L(1, 32), L(0, 33),
                                              L(0, 48), L(2, 51), L(4, 53), R(4, 53), R(2, 51), R(0, 48),
                                              R(0, 33), R(1, 32), R(3, 22), R(10, 9), R(21, 0), R(20, 0)};
constexpr SvxShapePoint kShapeType1Small[] = {L(20, 0), L(12, 8), L(7, 17), L(4, 28), L(3, 29), L(3, 40),
                                              L(5, 43), L(7, 45), R(7, 45), R(5, 43), R(3, 40), R(3, 29),
                                              R(4, 28), R(7, 17), R(12, 8), R(20, 0)};
constexpr SvxShapePoint kShapeType0Large[] = {L(24, 0), L(20, 3),  L(13, 10), L(6, 22), L(2, 33), L(0, 41),
                                              L(0, 48), L(4, 53),  R(4, 53),  R(0, 48), R(0, 41), R(2, 33),
                                              R(6, 22), R(13, 10), R(20, 3),  R(24, 0)};
constexpr SvxShapePoint kShapeType0Small[] = {L(21, 0), L(20, 0), L(10, 10), L(5, 19),  L(3, 25), L(1, 31),
                                              L(0, 32), L(0, 42), L(3, 45),  R(5, 45),  R(2, 42), R(2, 32),
                                              R(3, 31), R(5, 25), R(7, 19),  R(12, 10), R(22, 0), R(23, 0)};

// The window messages that press a mouse button, which end the watch.
constexpr uint32_t kPressMessages[] = {evxWmLButtonDown,   evxWmNcLButtonDown, evxWmMButtonDown,
                                       evxWmNcMButtonDown, evxWmRButtonDown,   evxWmNcRButtonDown};

// Where a press that cannot finish is released: outside every item.
constexpr SvxPoint kOutsideEveryItem{-512, -512};

// The size set of the control's settings; none for a GeneralSize out of range.
bool ChosenSizeSet(CWayfinderCtrl& control, EvxNavSizeSet& eSet)
{
    switch (control.GetGeneralSize())
    {
    case 0:
        eSet = control.UseLargeLayout() ? evxNavLarge : evxNavSmall;
        return true;
    case 1:
        eSet = evxNavSmall;
        return true;
    case 2:
        eSet = evxNavLarge;
        return true;
    default:
        return false;
    }
}

} // namespace

CIrregularWin::CIrregularWin(CWayfinderCtrl& control) : CvxWindow(control.Host()), m_control(control) {}

CIrregularWin::~CIrregularWin()
{
    while (m_cShapeReferences > 0)
        ReleaseShape();
    Destroy();
}

CvxControl* CIrregularWin::OwningControl() noexcept
{
    return &m_control;
}

// ---- trees and shape -------------------------------------------------------------------------------------

CvxRegion CIrregularWin::Shape(int32_t iBarType, EvxNavSizeSet eSet, int32_t iWidth)
{
    std::span<const SvxShapePoint> aShape;
    if (iBarType == 0)
        aShape = eSet == evxNavLarge ? std::span<const SvxShapePoint>(kShapeType0Large) : kShapeType0Small;
    else if (iBarType == 1)
        aShape = eSet == evxNavLarge ? std::span<const SvxShapePoint>(kShapeType1Large) : kShapeType1Small;
    std::vector<SvxPoint> apt;
    for (const SvxShapePoint& p : aShape)
        apt.push_back({p.fFromRight ? iWidth - p.x : p.x, p.y});
    return CvxRegion::FromPolygon(apt);
}

CNavItemGroup& CIrregularWin::GetOptionsBarLayout()
{
    const SvxNavColours background{m_control.BackgroundHue(), m_control.BackgroundGammaSat(),
                                   m_control.BackgroundGammaVal()};
    const SvxNavColours foreground{m_control.ForegroundHue(), m_control.ForegroundGammaSat(),
                                   m_control.ForegroundGammaVal()};
    if (!m_pLayouts)
        m_pLayouts =
            std::make_unique<CNavLayoutStore>(*this, background, foreground, EvxNavTrees::OptionsBar);
    m_pLayouts->ApplyColours(background, foreground);
    EvxNavSizeSet eSet = evxNavLarge;
    const bool fKnownSize = ChosenSizeSet(m_control, eSet);
    const int16_t iBarType = m_control.GetBarType();
    if (fKnownSize && iBarType == 0)
    {
        static_cast<CNavRadioGroup&>(m_pLayouts->Row(eSet, EvxNavRow::FullModeGroup))
            .Select(m_control.GetNavigationMode());
        return m_pLayouts->OptionsRoot(eSet, true);
    }
    if (fKnownSize && eSet == evxNavSmall && iBarType == 1)
        return m_pLayouts->OptionsRoot(evxNavSmall, false);
    return m_pLayouts->OptionsRoot(evxNavLarge, false);
}

void CIrregularWin::BuildShape()
{
    if (m_cShapeReferences == 0)
    {
        CNavItemGroup& root = GetOptionsBarLayout();
        EvxNavSizeSet eSet = evxNavLarge;
        ChosenSizeSet(m_control, eSet);
        m_shape = Shape(m_control.GetBarType(), eSet, root.GetRect().Width());
        SetRegion(m_shape);
        // The root activated is the one deactivated, whatever the settings are by then.
        m_pShapedRoot = &root;
        root.Activate(true);
    }
    ++m_cShapeReferences;
}

void CIrregularWin::ReleaseShape()
{
    if (m_cShapeReferences <= 0 || --m_cShapeReferences > 0)
        return;
    if (m_pShapedRoot)
        m_pShapedRoot->Activate(false);
    m_pShapedRoot = nullptr;
    m_shape = CvxRegion();
}

// ---- the options button's side ---------------------------------------------------------------------------

void CIrregularWin::Open(CvxWindow*)
{
    if (!Exists())
        Create(nullptr, {}, false);
    BuildShape();
}

void CIrregularWin::Close()
{
    // A press going on when the popup goes ends while its items are still active.
    if (m_cShapeReferences == 1 && m_fCaptured && Host().GetCapture() == this)
    {
        AbandonPress();
        ReleaseOwnCapture();
    }
    ReleaseShape();
    if (m_cShapeReferences == 0)
        Destroy();
}

void CIrregularWin::InvalidateIfOpen()
{
    if (Exists())
        Invalidate(true);
}

void CIrregularWin::ShowOptionsBar(CNavOptionsButton& button, uint32_t, int32_t, int32_t)
{
    const bool fShow = !IsWindowVisible();
    button.Highlight();
    if (fShow)
    {
        m_control.Send(NAVM_SETACTIVEITEM, reinterpret_cast<uintptr_t>(&button), 0);
        const SvxSize size = GetOptionsBarLayout().GetRect().Size();
        const SvxRect rcControl = m_control.ClientRect();
        SvxPoint pt = m_control.ClientToScreen({rcControl.right - size.cx, rcControl.top - size.cy + 1});
        pt.x = std::max(pt.x, 0);
        Move(SvxRect::FromSize(pt, size));
        Show(false);
        if (!m_fWatching)
            m_fWatching = Host().InstallPressWatcher(*this);
        // Nothing could close a pinned popup without the watch: it is not shown.
        if (!m_fWatching)
            return;
    }
    Send(NAVM_HOLDVISIBLE, fShow ? 1 : 0, 1);
}

void CIrregularWin::OnDragFromButton(CNavOptionsButton& button, uint32_t, int32_t x, int32_t y)
{
    if (m_control.ActiveItem() != &button ||
        !HoldsWindow(Host().WindowFromPoint(m_control.ClientToScreen({x, y}))))
        return;
    button.Unhighlight();
    m_control.Send(NAVM_CLEARACTIVEITEM, reinterpret_cast<uintptr_t>(&button), 0);
    // The capture changes hands within the control's own windows: the host hears nothing of it.
    Host().ReleaseCapture();
    Host().SetCapture(*this);
    m_fCaptured = true;
    Send(NAVM_HOLDVISIBLE, 1, 0);
}

// ---- visibility and the watch ----------------------------------------------------------------------------

intptr_t CIrregularWin::OnHoldVisible(uintptr_t wHold, intptr_t lPin)
{
    if (wHold == 1)
    {
        if (lPin == 1)
            m_fPinned = true;
        else
        {
            m_fPinned = false;
            ++m_cHolds;
        }
        if (m_cHolds == 1 || m_fPinned)
        {
            Show(true);
            Update();
            m_fVisible = true;
        }
        return m_fVisible ? 1 : 0;
    }
    if (m_cHolds > 0 && lPin == 0)
        --m_cHolds;
    m_fPinned = false;
    if (m_cHolds <= 0)
    {
        EraseAndEndOutline();
        Show(false);
        m_fVisible = false;
    }
    return m_fVisible ? 1 : 0;
}

void CIrregularWin::OnPress(uint32_t uMessage, CvxWindow* pTarget)
{
    const bool fPress =
        std::find(std::begin(kPressMessages), std::end(kPressMessages), uMessage) != std::end(kPressMessages);
    if (fPress)
    {
        StopWatching();
        if (!HoldsWindow(pTarget))
            Send(NAVM_HOLDVISIBLE, 0, 1);
    }
    else if (uMessage == evxWmLButtonUp && HoldsWindow(pTarget))
        StopWatching();
}

void CIrregularWin::StopWatching()
{
    if (!m_fWatching)
        return;
    m_fWatching = false;
    Host().RemovePressWatcher();
}

bool CIrregularWin::HoldsWindow(const CvxWindow* pWindow) const noexcept
{
    for (const CvxWindow* p = pWindow; p; p = p->Parent())
        if (p == this)
            return true;
    return false;
}

// ---- messages --------------------------------------------------------------------------------------------

intptr_t CIrregularWin::OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    if (NavDispatchMouseMessage(*this, uMessage, wParam, lParam) ||
        NavHandleActiveItemMessage(uMessage, wParam, m_pActive))
        return 0;
    switch (uMessage)
    {
    case evxWmCaptureChanged:
        OnCaptureLost();
        return 0;
    case NAVM_HOLDVISIBLE:
        return OnHoldVisible(wParam, lParam);
    default:
        return CvxWindow::OnMessage(uMessage, wParam, lParam);
    }
}

void CIrregularWin::OnPaint(CvxDC& dc)
{
    GetOptionsBarLayout().Draw(dc);
}

void CIrregularWin::OnDestroy()
{
    EraseAndEndOutline();
    StopWatching();
    if (m_fCaptured)
    {
        m_fCaptured = false;
        ReleaseOwnCapture();
    }
    m_pActive = nullptr;
    m_pHovered = nullptr;
    m_pHoveredRadio = nullptr;
    // The holds stay: what is left of them belongs to a keep-open toggle that is still on, and holds the
    // popup open again when it comes back.
    m_fPinned = false;
    m_fVisible = false;
}

void CIrregularWin::OnLButtonDown(uintptr_t uFlags, SvxPoint pt)
{
    Host().RelayToolTipMessage(*this, evxWmLButtonDown, uFlags, PointParam(pt));
    Host().HideToolTip();
    const bool fWasPinned = m_fPinned;
    Send(NAVM_HOLDVISIBLE, 1, 0);
    Host().SetCapture(*this);
    FireNavSetCapture(this);
    m_fCaptured = true;
    if (CNavItem* pHit = GetOptionsBarLayout().HitTest(pt))
    {
        pHit->OnLButtonDown(uint32_t(uFlags), pt.x, pt.y);
        return;
    }
    // Held open by its toggle rather than pinned, the popup can be dragged by its background.
    if (!fWasPinned)
    {
        m_dragFrame.Begin(m_shape, pt.x, pt.y);
        m_dragFrame.Move(pt.x, pt.y);
    }
}

void CIrregularWin::OnLButtonUp(uintptr_t uFlags, SvxPoint pt)
{
    Host().RelayToolTipMessage(*this, evxWmLButtonUp, uFlags, PointParam(pt));
    Host().ActivateToolTips(true);
    if (!m_fCaptured)
        return;
    if (m_dragFrame.IsDragging())
    {
        const SvxPoint ptLast = m_dragFrame.LastPosition();
        m_dragFrame.Move(ptLast.x, ptLast.y);
        // The window goes where the outline went: the outline's box less the shape's own offset in it.
        const SvxPoint ptBox = m_dragFrame.Outline().Bounds().TopLeft();
        const SvxPoint ptShape = m_shape.Bounds().TopLeft();
        Move(SvxRect::FromSize({ptBox.x - ptShape.x, ptBox.y - ptShape.y},
                               GetOptionsBarLayout().GetRect().Size()));
        m_dragFrame.End();
    }
    else if (m_pActive)
        m_pActive->OnLButtonUp(uint32_t(uFlags), pt.x, pt.y);
    else if (CNavItem* pHovered = m_pHovered)
    {
        // The group hands the release to its child at the point, which need not be the one highlighted.
        HoverAt(pt);
        pHovered = m_pHovered;
        m_pHovered = nullptr;
        m_pHoveredRadio = nullptr;
        if (pHovered)
            pHovered->OnLButtonUp(uint32_t(uFlags), pt.x, pt.y);
    }
    Send(NAVM_HOLDVISIBLE, 0, 0);
    m_fCaptured = false;
    ReleaseOwnCapture();
}

void CIrregularWin::OnMouseMove(uintptr_t uFlags, SvxPoint pt)
{
    Host().RelayToolTipMessage(*this, evxWmMouseMove, uFlags, PointParam(pt));
    if (!m_fCaptured)
        return;
    if (m_dragFrame.IsDragging())
    {
        const SvxPoint ptLast = m_dragFrame.LastPosition();
        m_dragFrame.Move(ptLast.x, ptLast.y);
        m_dragFrame.Move(pt.x, pt.y);
    }
    else if (m_pActive)
        m_pActive->OnMouseMove(uint32_t(uFlags), pt.x, pt.y);
    else if ((uFlags & kMkLButton) != 0)
        HoverAt(pt);
}

void CIrregularWin::HoverAt(SvxPoint pt)
{
    CNavItem* pHit = GetOptionsBarLayout().HitTest(pt);
    // The radio group's hit child changes with every hit test (tool tips' too): the popup keeps the button it
    // highlighted itself and unhighlights that one.
    const bool fGroup = pHit && pHit->GetID() == evxNavModeGroup;
    CNavRadioButton* pChild = fGroup ? static_cast<CNavRadioGroup*>(pHit)->HitChild() : nullptr;
    if (pHit == m_pHovered && pChild == m_pHoveredRadio)
        return;
    if (pChild != m_pHoveredRadio)
    {
        if (m_pHoveredRadio)
            m_pHoveredRadio->Unhighlight();
        m_pHoveredRadio = pChild;
        if (pChild)
            pChild->Highlight();
    }
    if (pHit == m_pHovered)
        return;
    if (m_pHovered && m_pHovered->GetID() != evxNavModeGroup)
        m_pHovered->Unhighlight();
    m_pHovered = pHit;
    if (pHit && !fGroup)
        pHit->Highlight();
}

void CIrregularWin::EraseAndEndOutline()
{
    if (!m_dragFrame.IsDragging())
        return;
    const SvxPoint ptLast = m_dragFrame.LastPosition();
    m_dragFrame.Move(ptLast.x, ptLast.y);
    m_dragFrame.End();
}

void CIrregularWin::AbandonPress()
{
    EraseAndEndOutline();
    m_fCaptured = false;
    CNavItem* pItem = m_pActive;
    if (!pItem)
    {
        pItem = m_pHovered;
        m_pHovered = nullptr;
        if (m_pHoveredRadio)
            m_pHoveredRadio->Unhighlight();
        m_pHoveredRadio = nullptr;
    }
    if (pItem)
        pItem->OnLButtonUp(0, kOutsideEveryItem.x, kOutsideEveryItem.y);
    Send(NAVM_HOLDVISIBLE, 0, 0);
}

void CIrregularWin::OnCancelMode()
{
    if (!m_fCaptured)
        return;
    if (Host().GetCapture() != this)
    {
        EraseAndEndOutline();
        m_fCaptured = false;
        return;
    }
    AbandonPress();
    ReleaseOwnCapture();
}

void CIrregularWin::OnCaptureLost()
{
    if (!m_fCaptured)
        return;
    AbandonPress();
    FireNavReleaseCapture(this);
}

void CIrregularWin::ReleaseOwnCapture()
{
    if (Host().GetCapture() != this)
        return;
    Host().ReleaseCapture();
    FireNavReleaseCapture(this);
}

// ---- tool tips -------------------------------------------------------------------------------------------

int32_t CIrregularWin::ToolTipIdAt(SvxPoint pt)
{
    CNavItem* pHit = GetOptionsBarLayout().HitTest(pt);
    if (!pHit)
        return evxNavNoButton;
    if (pHit->GetID() != evxNavModeGroup)
        return pHit->GetID();
    CNavRadioButton* pChild = static_cast<CNavRadioGroup*>(pHit)->HitChild();
    return pChild ? pChild->GetID() : evxNavNoButton;
}

std::u16string_view CIrregularWin::ToolTipTextAt(SvxPoint ptClient)
{
    const uint16_t wString = NavPopupToolTip(ToolTipIdAt(ptClient));
    return wString ? NavResources().String(wString) : std::u16string_view();
}

} // namespace Quillomere
