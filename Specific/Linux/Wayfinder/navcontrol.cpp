// The control pointer, the event interface and the item messages.
#include "Wayfinder/navcontrol.h"

#include "Wayfinder/navitem.h"

namespace Quillomere
{
namespace
{

constexpr SvxDispParam kButtonPressedParams[] = {{u"wButtonID", evxVtI2}};
constexpr SvxDispParam kMenuSelectedParams[] = {
    {u"wButtonID", evxVtI2}, {u"xPosMenu", evxVtI4}, {u"yPosMenu", evxVtI4}};

constexpr SvxDispMember kEvents[] = {
    {kNavEventButtonPressed, u"ButtonPressed", EvxDispMemberKind::Method, evxVtEmpty, kButtonPressedParams},
    {kNavEventMenuSelected, u"MenuSelected", EvxDispMemberKind::Method, evxVtEmpty, kMenuSelectedParams},
    {kNavEventSetCapture, u"SetCapture", EvxDispMemberKind::Method, evxVtEmpty, {}},
    {kNavEventReleaseCapture, u"ReleaseCapture", EvxDispMemberKind::Method, evxVtEmpty, {}},
};

} // namespace

const SvxDispInterface& NavEventInterface() noexcept
{
    static const SvxDispInterface events{*SvxClassId::Parse("{97421A68-570F-49C3-8792-8335D1888C59}"),
                                         u"IQuillomereTembraxWayfinderControlEvents",
                                         u"Event interface for Quillomere Tembrax Wayfinder Control", false,
                                         kEvents};
    return events;
}

CvxControl* NavControlOf(CvxWindow* pWindow) noexcept
{
    for (CvxWindow* p = pWindow; p; p = p->Parent())
    {
        if (auto* pControl = dynamic_cast<CvxControl*>(p))
            return pControl;
        if (auto* pOwned = dynamic_cast<CNavControlWindow*>(p))
            return pOwned->OwningControl();
    }
    return nullptr;
}

void FireNavButtonPressed(CvxWindow* pWindow, int32_t iId)
{
    if (CvxControl* pControl = NavControlOf(pWindow))
        pControl->FireEvent(kNavEventButtonPressed, {CvxVariant::Short(int16_t(iId))});
}

void FireNavMenuSelected(CvxWindow* pWindow, int32_t iId, int32_t xScreen, int32_t yScreen)
{
    if (CvxControl* pControl = NavControlOf(pWindow))
        pControl->FireEvent(kNavEventMenuSelected, {CvxVariant::Short(int16_t(iId)),
                                                    CvxVariant::Long(xScreen), CvxVariant::Long(yScreen)});
}

void FireNavSetCapture(CvxWindow* pWindow)
{
    if (CvxControl* pControl = NavControlOf(pWindow))
        pControl->FireEvent(kNavEventSetCapture, {});
}

void FireNavReleaseCapture(CvxWindow* pWindow)
{
    if (CvxControl* pControl = NavControlOf(pWindow))
        pControl->FireEvent(kNavEventReleaseCapture, {});
}

void NavTakeMouse(CvxWindow* pWindow, CNavItem* pItem)
{
    if (pWindow)
        pWindow->Send(NAVM_SETACTIVEITEM, reinterpret_cast<uintptr_t>(pItem), 0);
}

bool NavDispatchMouseMessage(CNavMouseHandler& handler, uint32_t uMessage, uintptr_t wParam, intptr_t lParam)
{
    switch (uMessage)
    {
    case evxWmLButtonDown:
        handler.OnLButtonDown(wParam, PointOfParam(lParam));
        return true;
    case evxWmLButtonUp:
        handler.OnLButtonUp(wParam, PointOfParam(lParam));
        return true;
    case evxWmMouseMove:
        handler.OnMouseMove(wParam, PointOfParam(lParam));
        return true;
    case evxWmCancelMode:
        handler.OnCancelMode();
        return true;
    default:
        return false;
    }
}

bool NavHandleActiveItemMessage(uint32_t uMessage, uintptr_t wParam, CNavItem*& pActive)
{
    if (uMessage == NAVM_SETACTIVEITEM)
    {
        if (pActive)
            pActive->Unhighlight();
        pActive = reinterpret_cast<CNavItem*>(wParam);
        return true;
    }
    if (uMessage == NAVM_CLEARACTIVEITEM)
    {
        pActive = nullptr;
        return true;
    }
    return false;
}

void NavLetGo(CvxWindow* pWindow)
{
    if (pWindow)
        pWindow->Send(NAVM_CLEARACTIVEITEM, 0, 0);
}

void NavHold(CvxWindow* pWindow, bool fHold)
{
    if (pWindow)
        pWindow->Send(NAVM_HOLDVISIBLE, fHold ? 1 : 0, 0);
}

} // namespace Quillomere
