// The buttons' mouse handling, highlighting and animations.
#include "Wayfinder/navbuttons.h"

#include "Wayfinder/navanimation.h"
#include "Wayfinder/navcontrol.h"
#include "Wayfinder/navimage.h"

namespace Quillomere
{
namespace
{

// Locks drawing of the window for the object's life, when no other window holds the lock: what is drawn in
// the meantime is discarded and repainted once unlocked.
class CvxUpdateLock
{
public:
    explicit CvxUpdateLock(CvxWindow* pWindow)
        : m_pWindow(pWindow), m_fLocked(pWindow && pWindow->Host().LockWindowUpdate(pWindow))
    {
    }
    ~CvxUpdateLock()
    {
        if (m_fLocked)
            m_pWindow->Host().LockWindowUpdate(nullptr);
    }
    CvxUpdateLock(const CvxUpdateLock&) = delete;
    CvxUpdateLock& operator=(const CvxUpdateLock&) = delete;

private:
    CvxWindow* m_pWindow;
    bool m_fLocked;
};

CNavImage* FirstFrame(CNavAnimation* pAnimation)
{
    return pAnimation ? pAnimation->GetFrame(0) : nullptr;
}

} // namespace

// ---- push button -----------------------------------------------------------------------------------------

CNavButton::CNavButton(int32_t iId, uint16_t wMaskId, CvxWindow* pWindow, CNavAnimation* pHover)
    : CNavInputItem(FirstFrame(pHover), wMaskId, pWindow, iId), m_pHover(pHover)
{
}

void CNavButton::Activate(bool fActive)
{
    if (m_pHover)
        fActive ? m_pHover->Acquire() : m_pHover->Release();
    CNavInputItem::Activate(fActive);
}

void CNavButton::OnLButtonDown(uint32_t, int32_t, int32_t)
{
    m_fPressed = true;
    NavTakeMouse(Window(), this);
    Highlight();
}

void CNavButton::OnLButtonUp(uint32_t, int32_t x, int32_t y)
{
    Unhighlight();
    if (m_fPressed)
        NavLetGo(Window());
    m_fPressed = false;
    if (IsHit(x, y))
        FireNavButtonPressed(Window(), GetID());
}

void CNavButton::OnMouseMove(uint32_t, int32_t x, int32_t y)
{
    FollowPress(m_fPressed, m_fHighlighted, x, y);
}

void CNavButton::Highlight()
{
    if (m_fHighlighted)
        return;
    PlayForward(m_pHover);
    NavHold(Window(), true);
    m_fHighlighted = true;
}

void CNavButton::Unhighlight()
{
    if (!m_fHighlighted)
        return;
    PlayBackward(m_pHover);
    m_fHighlighted = false;
    NavHold(Window(), false);
}

// ---- action button ---------------------------------------------------------------------------------------

CNavAnimatedButton::CNavAnimatedButton(int32_t iId, uint16_t wMaskId, CvxWindow* pWindow,
                                       CNavAnimation* pHover, CNavAnimation* pClick)
    : CNavButton(iId, wMaskId, pWindow, pHover), m_pClick(pClick)
{
}

void CNavAnimatedButton::Activate(bool fActive)
{
    if (m_pClick)
        fActive ? m_pClick->Acquire() : m_pClick->Release();
    CNavButton::Activate(fActive);
}

void CNavAnimatedButton::OnLButtonUp(uint32_t, int32_t x, int32_t y)
{
    const bool fHit = IsHit(x, y);
    if (fHit)
    {
        {
            const CvxUpdateLock lock(Window());
            Unhighlight();
        }
        PlayForward(m_pClick);
    }
    else
        Unhighlight();
    if (m_fPressed)
        NavLetGo(Window());
    m_fPressed = false;
    if (fHit)
        FireNavButtonPressed(Window(), GetID());
}

// ---- menu button -----------------------------------------------------------------------------------------

// While the host's menu is open: a move back onto the bar outside the button, or a release on the bar, ends
// the menu; the release is handed back to the bar.
class CNavMenuButton::CvxMenuFilter : public CvxMenuLoopFilter
{
public:
    CvxMenuFilter(CvxWindow* pParent, const SvxRect& rcButton, CvxWindow* pOwner)
        : m_pParent(pParent), m_rcButton(rcButton), m_pOwner(pOwner), m_rcOwner(pOwner->WindowRect())
    {
    }

    void OnMenuMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override
    {
        const SvxPoint pt = PointOfParam(lParam);
        if (uMessage == evxWmMouseMove)
        {
            if (m_rcOwner.Contains(pt) && !m_rcButton.Contains(pt))
            {
                CancelMenu();
                m_fRecapture = true;
            }
        }
        else if (uMessage == evxWmLButtonUp)
        {
            if (m_rcOwner.Contains(pt))
                CancelMenu();
            m_pOwner->Send(evxWmLButtonUp, wParam, lParam);
        }
    }

    bool Recapture() const noexcept { return m_fRecapture; }

private:
    void CancelMenu()
    {
        if (m_pParent)
            m_pParent->Send(evxWmCancelMode);
    }

    CvxWindow* m_pParent;
    SvxRect m_rcButton;
    CvxWindow* m_pOwner;
    SvxRect m_rcOwner;
    bool m_fRecapture = false;
};

void CNavMenuButton::OnLButtonUp(uint32_t, int32_t, int32_t)
{
    Unhighlight();
    if (m_fPressed)
        NavLetGo(Window());
    m_fPressed = false;
}

void CNavMenuButton::Highlight()
{
    CNavButton::Highlight();
    CvxWindow* pOwner = Window();
    if (!pOwner)
        return;
    const SvxPoint ptTopLeft = pOwner->ClientToScreen(GetRect().TopLeft());
    const SvxPoint ptBottomRight = pOwner->ClientToScreen(GetRect().BottomRight());
    CvxControl* pControl = NavControlOf(pOwner);
    CvxMenuFilter filter(pControl ? pControl->Parent() : nullptr,
                         {ptTopLeft.x, ptTopLeft.y, ptBottomRight.x, ptBottomRight.y}, pOwner);
    CvxControlHost& host = pOwner->Host();
    const bool fFiltering = host.InstallMenuLoopFilter(filter);
    FireNavMenuSelected(pOwner, GetID(), ptTopLeft.x, ptTopLeft.y);
    if (fFiltering)
        host.RemoveMenuLoopFilter();
    if (filter.Recapture())
    {
        host.SetCapture(*pOwner);
        FireNavSetCapture(pOwner);
    }
}

// ---- toggle button ---------------------------------------------------------------------------------------

void CNavToggleButton::OnLButtonUp(uint32_t, int32_t x, int32_t y)
{
    if (IsHit(x, y))
    {
        const CvxUpdateLock lock(Window());
        m_fOn = !m_fOn;
        if (m_pHover)
            SetImage(m_pHover->GetFrame(m_fOn ? m_pHover->FrameCount() - 1 : 0));
        FireNavButtonPressed(Window(), GetID());
        if (Window())
            Window()->Send(NAVM_HOLDVISIBLE, m_fOn ? 1 : 0, 0);
    }
    Unhighlight();
    if (m_fPressed)
        NavLetGo(Window());
    m_fPressed = false;
}

void CNavToggleButton::Highlight()
{
    if (m_fHighlighted)
        return;
    NavHold(Window(), true);
    m_fHighlighted = true;
    m_fOn ? PlayBackward(m_pHover) : PlayForward(m_pHover);
}

void CNavToggleButton::Unhighlight()
{
    if (!m_fHighlighted)
        return;
    m_fOn ? PlayForward(m_pHover) : PlayBackward(m_pHover);
    m_fHighlighted = false;
    NavHold(Window(), false);
}

// ---- radio button ----------------------------------------------------------------------------------------

CNavRadioButton::CNavRadioButton(int32_t iId, uint16_t wMaskId, CvxWindow* pWindow, CNavAnimation* pHover,
                                 CNavImage* pSelected)
    : CNavInputItem(FirstFrame(pHover), wMaskId, pWindow, iId), m_pHover(pHover), m_pSelected(pSelected),
      m_pUnselected(FirstFrame(pHover))
{
}

void CNavRadioButton::Activate(bool fActive)
{
    if (m_pHover)
        fActive ? m_pHover->Acquire() : m_pHover->Release();
    for (CNavImage* pImage : {m_pSelected, m_pUnselected})
        if (pImage)
            fActive ? pImage->Acquire() : pImage->Release();
    CNavInputItem::Activate(fActive);
}

void CNavRadioButton::OnLButtonDown(uint32_t, int32_t, int32_t)
{
    m_fPressed = true;
    Highlight();
}

void CNavRadioButton::OnLButtonUp(uint32_t, int32_t x, int32_t y)
{
    Unhighlight();
    m_fPressed = false;
    if (IsHit(x, y))
        FireNavButtonPressed(Window(), GetID());
}

void CNavRadioButton::OnMouseMove(uint32_t, int32_t x, int32_t y)
{
    FollowPress(m_fPressed, m_fHighlighted, x, y);
}

void CNavRadioButton::Highlight()
{
    if (m_fHighlighted)
        return;
    if (!m_fSelected)
        PlayForward(m_pHover);
    NavHold(Window(), true);
    m_fHighlighted = true;
}

void CNavRadioButton::Unhighlight()
{
    if (!m_fHighlighted)
        return;
    if (!m_fSelected)
        PlayBackward(m_pHover);
    m_fHighlighted = false;
    NavHold(Window(), false);
}

void CNavRadioButton::SetSelected(bool fSelected)
{
    if (fSelected == m_fSelected)
        return;
    m_fSelected = fSelected;
    SetImage(fSelected ? m_pSelected : m_pUnselected);
}

// ---- options button --------------------------------------------------------------------------------------

CNavOptionsPopupLink* NavOptionsPopupOf(CvxWindow* pWindow) noexcept
{
    auto* pOwner = dynamic_cast<CNavOptionsPopupOwner*>(NavControlOf(pWindow));
    return pOwner ? pOwner->OptionsPopup() : nullptr;
}

CNavOptionsButton::CNavOptionsButton(int32_t iId, CvxWindow* pWindow, uint16_t wMaskId, CNavImage* pImage,
                                     CNavAnimation* pPress)
    : CNavInputItem(pImage, wMaskId, pWindow, iId), m_pPopupParent(pWindow), m_pPress(pPress)
{
}

void CNavOptionsButton::Activate(bool fActive)
{
    if (CNavOptionsPopupLink* pPopup = NavOptionsPopupOf(m_pPopupParent))
        fActive ? pPopup->Open(m_pPopupParent) : pPopup->Close();
    if (m_pPress)
        fActive ? m_pPress->Acquire() : m_pPress->Release();
    CNavInputItem::Activate(fActive);
}

void CNavOptionsButton::Draw(CvxDC& dc)
{
    if (CNavOptionsPopupLink* pPopup = NavOptionsPopupOf(m_pPopupParent))
        pPopup->InvalidateIfOpen();
    CNavInputItem::Draw(dc);
}

void CNavOptionsButton::OnLButtonDown(uint32_t uFlags, int32_t x, int32_t y)
{
    if (CNavOptionsPopupLink* pPopup = NavOptionsPopupOf(m_pPopupParent))
        pPopup->ShowOptionsBar(*this, uFlags, x, y);
}

void CNavOptionsButton::OnLButtonUp(uint32_t, int32_t, int32_t)
{
    Unhighlight();
    NavLetGo(Window());
}

void CNavOptionsButton::OnMouseMove(uint32_t uFlags, int32_t x, int32_t y)
{
    if (CNavOptionsPopupLink* pPopup = NavOptionsPopupOf(m_pPopupParent))
        pPopup->OnDragFromButton(*this, uFlags, x, y);
}

void CNavOptionsButton::Highlight()
{
    PlayForward(m_pPress);
    NavHold(Window(), true);
}

void CNavOptionsButton::Unhighlight()
{
    PlayBackward(m_pPress);
    NavHold(Window(), false);
}

} // namespace Quillomere
