// What the bar's items share with the control that shows them: the private messages between items and their
// window, the control's events, and how an item finds the control it fires them through: its own window's.
#pragma once

#include "Automation/dispatch.h"
#include "Controls/control.h"

#include <cstdint>

namespace Quillomere
{

class CNavItem;

// wParam: the item (CNavItem*). The window unhighlights its previous active item, remembers this one and
// routes button-up and mouse-move messages to it.
inline constexpr uint32_t NAVM_SETACTIVEITEM = 0x8001;
// wParam: 0 or the item. The window forgets its active item.
inline constexpr uint32_t NAVM_CLEARACTIVEITEM = 0x8002;
// wParam: 1 hold, 0 release; lParam: 1 from the options button or the options hook, else 0. Only the options
// popup acts on it.
inline constexpr uint32_t NAVM_HOLDVISIBLE = 0x8003;

// The events of the control (dispids).
inline constexpr int32_t kNavEventButtonPressed = 1;
inline constexpr int32_t kNavEventMenuSelected = 2;
inline constexpr int32_t kNavEventSetCapture = 3;
inline constexpr int32_t kNavEventReleaseCapture = 4;

// The control's event interface, IQuillomereTembraxWayfinderControlEvents.
const SvxDispInterface& NavEventInterface() noexcept;

// A window of a control's own that shows items without being the control (the options popup): items in it
// fire through that control.
class CNavControlWindow
{
public:
    virtual ~CNavControlWindow() = default;
    virtual CvxControl* OwningControl() noexcept = 0;
};

// The control an item in the window fires through: the window or its nearest ancestor that is a control, or
// the control a CNavControlWindow names; null for none. Each control's items thus reach only their own
// control, however many live in the process.
CvxControl* NavControlOf(CvxWindow* pWindow) noexcept;

// Fires ButtonPressed with the id through the window's control, when it has one.
void FireNavButtonPressed(CvxWindow* pWindow, int32_t iId);
void FireNavMenuSelected(CvxWindow* pWindow, int32_t iId, int32_t xScreen, int32_t yScreen);
void FireNavSetCapture(CvxWindow* pWindow);
void FireNavReleaseCapture(CvxWindow* pWindow);

// The messages an item sends to its window, synchronously: taking the mouse, letting it go, and holding the
// window visible or releasing the hold.
void NavTakeMouse(CvxWindow* pWindow, CNavItem* pItem);
// The mouse messages of a window that shows items, as its handlers take them.
class CNavMouseHandler
{
public:
    virtual void OnLButtonDown(uintptr_t uFlags, SvxPoint pt) = 0;
    virtual void OnLButtonUp(uintptr_t uFlags, SvxPoint pt) = 0;
    virtual void OnMouseMove(uintptr_t uFlags, SvxPoint pt) = 0;
    virtual void OnCancelMode() = 0;

protected:
    ~CNavMouseHandler() = default;
};

// Hands a button press, release, move or cancel mode to the handler; false for any other message.
bool NavDispatchMouseMessage(CNavMouseHandler& handler, uint32_t uMessage, uintptr_t wParam, intptr_t lParam);
// What a window that shows items does with NAVM_SETACTIVEITEM and NAVM_CLEARACTIVEITEM, on its active item;
// false for any other message.
bool NavHandleActiveItemMessage(uint32_t uMessage, uintptr_t wParam, CNavItem*& pActive);
void NavLetGo(CvxWindow* pWindow);
void NavHold(CvxWindow* pWindow, bool fHold);

} // namespace Quillomere
