// The options popup CIrregularWin: a borderless top-level window of one control, shaped by a polygon, that
// shows the options bar just above the control's right end. It opens pinned from the options button, stays
// open while something holds it, closes after a command or at a press anywhere else (which the host reports
// to its watch on presses), and, while its toggle holds it open, can be dragged to another place with an
// outline over the desktop. Its items fire through its control.
#pragma once

#include "Wayfinder/navbuttons.h"
#include "Wayfinder/navcontrol.h"
#include "Wayfinder/navdragframe.h"
#include "Wayfinder/navlayouts.h"

#include "Controls/host.h"
#include "Controls/region.h"
#include "Controls/window.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Quillomere
{

class CNavItem;
class CNavItemGroup;
class CNavRadioButton;
class CWayfinderCtrl;

class CIrregularWin : public CvxWindow,
                      public CNavControlWindow,
                      public CNavOptionsPopupLink,
                      private CNavMouseHandler,
                      private CvxPressWatcher
{
public:
    // The popup of the control, on the control's host; its window exists while an options button of the
    // control is active.
    explicit CIrregularWin(CWayfinderCtrl& control);
    ~CIrregularWin() override;

    // The shape of the bar type (0 or 1) and size set over a root that wide, in window coordinates, filled
    // with the winding rule; empty for the other bar types, whose layouts have no options button.
    static CvxRegion Shape(int32_t iBarType, EvxNavSizeSet eSet, int32_t iWidth);

    // The options-bar tree for the control's settings now, never null: the trees are built at the first call,
    // the control's colours reach their images when they changed, and a full tree shows the control's
    // navigation mode selected.
    CNavItemGroup& GetOptionsBarLayout();
    // The options-bar store the first GetOptionsBarLayout built; null before.
    CNavLayoutStore* Layouts() const noexcept { return m_pLayouts.get(); }

    // The shape is made and the current tree activated at the first build; each build is undone by a release.
    void BuildShape();
    void ReleaseShape();

    bool IsPinned() const noexcept { return m_fPinned; }
    int32_t HoldCount() const noexcept { return m_cHolds; }
    bool IsCaptured() const noexcept { return m_fCaptured; }
    bool IsWatchingPresses() const noexcept { return m_fWatching; }
    CNavItem* ActiveItem() const noexcept { return m_pActive; }
    CNavItem* HoveredItem() const noexcept { return m_pHovered; }
    const CNavDragFrame& DragFrame() const noexcept { return m_dragFrame; }

    // The tool tip's id at the client point (a radio group's hit child for the group), or 21 over none.
    int32_t ToolTipIdAt(SvxPoint pt);
    std::u16string_view ToolTipTextAt(SvxPoint ptClient) override;

    // CNavControlWindow.
    CvxControl* OwningControl() noexcept override;

    // CNavOptionsPopupLink.
    void Open(CvxWindow* pOwner) override;
    void Close() override;
    void InvalidateIfOpen() override;
    void ShowOptionsBar(CNavOptionsButton& button, uint32_t uFlags, int32_t x, int32_t y) override;
    void OnDragFromButton(CNavOptionsButton& button, uint32_t uFlags, int32_t x, int32_t y) override;

protected:
    intptr_t OnMessage(uint32_t uMessage, uintptr_t wParam, intptr_t lParam) override;
    void OnPaint(CvxDC& dc) override;
    void OnDestroy() override;

private:
    // CvxPressWatcher: a press outside the popup unpins it; any press ends the watch, as does a release on
    // the popup.
    void OnPress(uint32_t uMessage, CvxWindow* pTarget) override;

    intptr_t OnHoldVisible(uintptr_t wHold, intptr_t lPin);
    // CNavMouseHandler.
    void OnLButtonDown(uintptr_t uFlags, SvxPoint pt) override;
    void OnLButtonUp(uintptr_t uFlags, SvxPoint pt) override;
    void OnMouseMove(uintptr_t uFlags, SvxPoint pt) override;
    void OnCancelMode() override;
    void HoverAt(SvxPoint pt);
    // The capture went elsewhere while the popup had it.
    void OnCaptureLost();
    // Ends a press that cannot finish: the outline is erased and ended, the item that had the press is
    // released outside every item, and the press's hold let go.
    void AbandonPress();
    void EraseAndEndOutline();
    void StopWatching();
    void ReleaseOwnCapture();
    bool HoldsWindow(const CvxWindow* pWindow) const noexcept;

    CWayfinderCtrl& m_control;
    std::unique_ptr<CNavLayoutStore> m_pLayouts;
    CNavItemGroup* m_pShapedRoot = nullptr;
    CNavItem* m_pActive = nullptr;
    CNavItem* m_pHovered = nullptr;
    CNavRadioButton* m_pHoveredRadio = nullptr;
    bool m_fVisible = false;
    int32_t m_cShapeReferences = 0;
    CvxRegion m_shape;
    bool m_fCaptured = false;
    CNavDragFrame m_dragFrame{*this};
    int32_t m_cHolds = 0;
    bool m_fPinned = false;
    bool m_fWatching = false;
};

} // namespace Quillomere
