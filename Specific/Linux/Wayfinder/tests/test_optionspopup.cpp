// The options popup of a control: where it opens, how presses, drags and the host's reports open, hold,
// move and close it, the menu sequence from inside it, its four trees with their settings, and its tool tips.
#include "Wayfinder/tests/wayfinder_fixture.h"

#include "Wayfinder/navbuttonids.h"
#include "Wayfinder/navbuttons.h"
#include "Wayfinder/navoptionspopup.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace Quillomere
{
namespace
{

namespace kit = Quillomere::Test;

// Low word 10, high word 16. With these units general size 0 yields the same 404 by 54 full tree
// as general size 2, which the settings test below relies on.
constexpr uint32_t kLargeUnits = 0x0010000A;

class NavPopup : public testing::Test
{
protected:
    NavPopup()
    {
        // Set before the control is made, so that the control meets these units from its creation
        // on.
        host.SetDialogBaseUnits(kLargeUnits);
        bar = std::make_unique<kit::SvxNavControl>(host, SvxPoint{200, 300});
    }

    CWayfinderCtrl& Ctrl() { return bar->ctrl; }
    CIrregularWin& Popup() { return Ctrl().Popup(); }
    kit::CNavEventLog& Log() { return bar->log; }

    // A point of the control where the item of that id is hit.
    SvxPoint BarPointOf(int32_t iId)
    {
        // The scan goes row by row and returns the topmost, then leftmost hit. Right and bottom
        // are exclusive, and the answer holds only for the layout of the moment: after a change of
        // bar type or mode, ask again.
        const SvxRect rc = Ctrl().ClientRect();
        for (int32_t y = rc.top; y < rc.bottom; ++y)
            for (int32_t x = rc.left; x < rc.right; ++x)
                if (Ctrl().ItemIdAt({x, y}) == iId)
                    return {x, y};
        // Marks the test failed but lets it run on, with the origin as the point.
        ADD_FAILURE() << "no point of the bar hits " << iId;
        return {};
    }

    // A point of the popup where the item of that id (21: the background inside the shape) is hit.
    SvxPoint PopupPointOf(int32_t iId)
    {
        // The bounding rectangle is wider than the shaped window, so each point must lie inside
        // the shape as well as hit the item. Without the first test a cut-off corner could pass
        // for background.
        const SvxRect rc = Popup().ClientRect();
        for (int32_t y = rc.top; y < rc.bottom; ++y)
            for (int32_t x = rc.left; x < rc.right; ++x)
                if (Popup().HoldsClientPoint({x, y}) && Popup().ToolTipIdAt({x, y}) == iId)
                    return {x, y};
        ADD_FAILURE() << "no point of the popup hits " << iId;
        return {};
    }

    // The popup's client point in the control's client coordinates.
    SvxPoint InControl(SvxPoint ptPopup) { return Ctrl().ScreenToClient(Popup().ClientToScreen(ptPopup)); }

    // Delivers both messages straight to the window, bypassing the host's press watch; tests of
    // the watch call host.Press themselves.
    void Click(CvxWindow& window, SvxPoint pt)
    {
        kit::Press(window, pt);
        kit::Release(window, pt);
    }

    // A click on the options button opens the popup pinned.
    void OpenPinned()
    {
        // The press opens the popup and the release over the same button leaves it pinned. A drag
        // into the popup, in contrast, closes it on release.
        Click(Ctrl(), BarPointOf(evxNavOptions));
        // A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_TRUE(Popup().IsWindowVisible());
        ASSERT_TRUE(Popup().IsPinned());
        // Drops the events of the opening click, so that index 0 of the log is the first event the
        // test itself causes.
        Log().Clear();
    }

    // Reads the full tree of the large set, whichever tree is showing. Children 0, 1 and 2 are
    // walk, fly and examine. The casts are unchecked, so the row must stay a radio group of radio
    // buttons.
    CNavRadioButton& ModeButton(int32_t iChild)
    {
        auto& group =
            static_cast<CNavRadioGroup&>(Popup().Layouts()->Row(evxNavLarge, EvxNavRow::FullModeGroup));
        return *static_cast<CNavRadioButton*>(group.Child(iChild));
    }

    // Declared before the control, which is built on it, so that the control is destroyed first.
    kit::CNavRecordingHost host;
    std::unique_ptr<kit::SvxNavControl> bar;
};

// ---- opening ---------------------------------------------------------------------------------------------

TEST_F(NavPopup, OpensOverTheControlsTopRightAndNeverLeftOfTheScreen)
{
    struct SvxCase
    {
        SvxRect rcControl;
        int32_t xPopup;
    };
    // The popup's right edge meets the control's: 1140 - 404 = 736. For the control ending at 100
    // that would be -304, so the popup is held at 0.
    for (const SvxCase& c : {SvxCase{{0, 200, 100, 260}, 0}, SvxCase{{500, 200, 1140, 260}, 736}})
    {
        kit::SvxNavControl other(host, c.rcControl.TopLeft());
        other.ctrl.Move(c.rcControl);
        auto& button = static_cast<CNavOptionsButton&>(kit::BarItem(other.ctrl, EvxNavItem::RowOptions));
        // Opened by a direct call, without any press, the popup is pinned just as after a click.
        other.ctrl.Popup().ShowOptionsBar(button, 0, 0, 0);
        // The top is 200 - 54 + 1 = 147, so the popup's lowest pixel row overlaps the top row of
        // the control.
        EXPECT_EQ(other.ctrl.Popup().WindowRect(), (SvxRect::FromSize({c.xPopup, 200 - 54 + 1}, {404, 54})))
            << c.rcControl.left;
        EXPECT_TRUE(other.ctrl.Popup().IsWindowVisible());
        EXPECT_TRUE(other.ctrl.Popup().IsPinned());
    }
}

TEST_F(NavPopup, EachControlHasItsOwnPopupWhoseItemsFireThroughIt)
{
    // Both controls share one host, so a popup or an event route kept per host instead of per
    // control would show up here.
    kit::SvxNavControl other(host, {200, 500});
    EXPECT_NE(&other.ctrl.Popup(), &Popup());
    EXPECT_EQ(other.ctrl.Popup().OwningControl(), &other.ctrl);
    OpenPinned();
    Click(Popup(), PopupPointOf(evxNavLevel));
    EXPECT_EQ(Log().DispIds(),
              (std::vector<int32_t>{kNavEventSetCapture, kNavEventButtonPressed, kNavEventReleaseCapture}));
    // The other control's log stays empty, although its popup holds the same items.
    EXPECT_TRUE(other.log.aEvents.empty());
}

TEST_F(NavPopup, ADragFromTheOptionsButtonIntoThePopupReleasedOverACommandFiresItAndCloses)
{
    const SvxPoint ptButton = BarPointOf(evxNavOptions);
    kit::Press(Ctrl(), ptButton);
    ASSERT_TRUE(Popup().IsWindowVisible());
    const SvxPoint ptLevel = PopupPointOf(evxNavLevel);
    // The control still has the capture, so the move reaches it in its own client coordinates even
    // though the pointer is over the popup. It answers by handing the capture on.
    kit::Move(Ctrl(), InControl(ptLevel));
    EXPECT_EQ(host.GetCapture(), &Popup());
    EXPECT_EQ(Ctrl().ActiveItem(), nullptr);
    EXPECT_EQ(Log().DispIds(), (std::vector<int32_t>{kNavEventSetCapture})) << "the capture moves silently";
    // From here on messages go to the popup, as it now has the capture. The move makes the item
    // under the pointer active, so that the release can fire it.
    kit::Move(Popup(), ptLevel);
    kit::Release(Popup(), ptLevel);
    // One capture pair spans the whole drag across two windows, with the command between: 11 is
    // what this button reports.
    EXPECT_EQ(Log().aEvents, (std::vector<kit::SvxNavEvent>{{kNavEventSetCapture, {}},
                                                            {kNavEventButtonPressed, {CvxVariant::Short(11)}},
                                                            {kNavEventReleaseCapture, {}}}));
    EXPECT_FALSE(Popup().IsWindowVisible());
    EXPECT_EQ(host.GetCapture(), nullptr);
    // A hold left behind would keep the popup open the next time, so each one taken during the
    // drag must have been let go.
    EXPECT_EQ(Popup().HoldCount(), 0);
}

// ---- holding open and dragging ---------------------------------------------------------------------------

TEST_F(NavPopup, TheKeepOpenToggleHoldsThePopupWhichItsBackgroundThenDrags)
{
    OpenPinned();
    Click(Popup(), PopupPointOf(evxNavKeepOpen));
    // Level would close a pinned popup; the toggle's hold is what keeps it open here.
    Click(Popup(), PopupPointOf(evxNavLevel));
    EXPECT_TRUE(Popup().IsWindowVisible());
    // Each click logs capture, button, release, so index 1 is the button event of the first click,
    // the toggle's.
    EXPECT_EQ(Log().aEvents[1], (kit::SvxNavEvent{kNavEventButtonPressed, {CvxVariant::Short(8)}}));

    const SvxRect rcBefore = Popup().WindowRect();
    // Copied, so that the expected outlines keep the shape the popup had before the drag.
    const CvxRegion shape = *Popup().Region();
    // The region counts from the window's own corner while the outline is drawn on the screen, so
    // the expected frame is the shape moved by the window's corner plus the drag distance.
    auto onScreen = [&](int32_t dx, int32_t dy)
    {
        CvxRegion r = shape;
        r.Offset(rcBefore.left + dx, rcBefore.top + dy);
        return r;
    };
    const SvxPoint pt = PopupPointOf(kNavNoButton);
    // A press on the background of a held popup starts an outline drag and confines the cursor to
    // the work area until it ends.
    kit::Press(Popup(), pt);
    EXPECT_TRUE(host.OutlineBegun());
    EXPECT_EQ(host.CursorConfinement(), std::optional<SvxRect>(host.WorkArea()));
    ASSERT_EQ(host.OutlineFrames().size(), 1u);
    EXPECT_EQ(host.OutlineFrames()[0], onScreen(0, 0));
    // Client coordinates may run outside the window during the drag: the difference from the press
    // point, (-30, -100), is the distance moved.
    kit::Move(Popup(), {pt.x - 30, pt.y - 100});
    ASSERT_EQ(host.OutlineFrames().size(), 1u) << "the frame before was erased";
    EXPECT_EQ(host.OutlineFrames()[0], onScreen(-30, -100));
    // The release erases the last outline, frees the cursor and moves the window by the whole
    // distance. The popup stays open because the toggle's hold outlasts that of the press.
    kit::Release(Popup(), {pt.x - 30, pt.y - 100});
    EXPECT_TRUE(host.OutlineFrames().empty());
    EXPECT_FALSE(host.OutlineBegun());
    EXPECT_FALSE(host.CursorConfinement().has_value());
    EXPECT_EQ(Popup().WindowRect(), rcBefore.Offset(-30, -100));
    EXPECT_TRUE(Popup().IsWindowVisible());
}

TEST_F(NavPopup, AToggleLeftOnHoldsThePopupOpenAfterTheBarChangesItsLayout)
{
    OpenPinned();
    Click(Popup(), PopupPointOf(evxNavKeepOpen));
    Ctrl().SetNavigationMode(1); // the bar's root changes: the popup goes and comes back
    EXPECT_FALSE(Popup().IsWindowVisible());
    OpenPinned();
    // Nobody touched the toggle since the layout changed, so staying open after a command proves
    // that its state came through the closing and reopening.
    Click(Popup(), PopupPointOf(evxNavLevel));
    EXPECT_TRUE(Popup().IsWindowVisible());
    // The second click on the toggle lets its hold go, and the popup closes with that same click.
    Click(Popup(), PopupPointOf(evxNavKeepOpen));
    EXPECT_FALSE(Popup().IsWindowVisible()) << "the toggle switched off lets it close";
}

TEST_F(NavPopup, TheOutlineDragEndsOnEveryWayOut)
{
    struct SvxWayOut
    {
        std::function<void()> act;
        // The press ends with it, and the capture goes.
        bool fEndsPress;
    };
    // Ending the drag must not depend on a button release: whatever stops it has to erase the
    // outline and free the cursor, or both would stay behind on the screen.
    const SvxWayOut aWaysOut[] = {
        {[this] { Popup().Send(evxWmCancelMode); }, true},
        {[this] { host.LoseCapture(); }, true},
        // The toggle's hold and the press's hold let go: the popup hides.
        {[this] { Popup().Send(NAVM_HOLDVISIBLE, 0, 0), Popup().Send(NAVM_HOLDVISIBLE, 0, 0); }, false},
        {[this] { Ctrl().SetBarType(2); }, true}, // no options button: the popup goes
    };
    for (const SvxWayOut& wayOut : aWaysOut)
    {
        // Destroys the old control before the next one is made. Assignment alone would build the
        // new control first, with the old one and its popup still on the host.
        bar.reset();
        bar = std::make_unique<kit::SvxNavControl>(host, SvxPoint{200, 300});
        OpenPinned();
        // Needed for the drag: the background of a popup that is merely pinned does not start one.
        Click(Popup(), PopupPointOf(evxNavKeepOpen));
        const SvxPoint pt = PopupPointOf(kNavNoButton);
        kit::Press(Popup(), pt);
        kit::Move(Popup(), {pt.x + 5, pt.y});
        ASSERT_TRUE(host.OutlineBegun());
        wayOut.act();
        EXPECT_FALSE(host.OutlineBegun());
        EXPECT_TRUE(host.OutlineFrames().empty());
        EXPECT_FALSE(host.CursorConfinement().has_value());
        // Letting the holds go hides the popup and ends the outline, but makes no promise about
        // the capture, so that case is left out here.
        if (wayOut.fEndsPress)
        {
            EXPECT_FALSE(Popup().IsCaptured());
            EXPECT_NE(host.GetCapture(), &Popup());
            EXPECT_EQ(Log().DispIds().back(), kNavEventReleaseCapture);
        }
    }
}

TEST_F(NavPopup, CancelModeReleasesTheItemUnderThePressAndTheCapture)
{
    OpenPinned();
    kit::Press(Popup(), PopupPointOf(evxNavLevel));
    Popup().Send(evxWmCancelMode);
    // No button event stands between the two: a cancelled press must not fire the item it began
    // on.
    EXPECT_EQ(Log().DispIds(), (std::vector<int32_t>{kNavEventSetCapture, kNavEventReleaseCapture}));
    EXPECT_EQ(Popup().ActiveItem(), nullptr);
    EXPECT_EQ(host.GetCapture(), nullptr);
    // Cancelling also ends the pinned state, so the popup closes although nothing was chosen.
    EXPECT_FALSE(Popup().IsWindowVisible());
}

// ---- the press watch -------------------------------------------------------------------------------------

TEST_F(NavPopup, APressOutsideClosesAPinnedPopupAndOnTheOptionsButtonReopensIt)
{
    OpenPinned();
    ASSERT_TRUE(host.HasPressWatcher());
    // The point lies away from both the bar and the popup. A right press counts as well as a left
    // one, and the watch goes with the popup.
    host.Press(evxWmRButtonDown, {10, 10});
    EXPECT_FALSE(Popup().IsWindowVisible());
    EXPECT_FALSE(host.HasPressWatcher());

    OpenPinned();
    const SvxPoint ptButton = BarPointOf(evxNavOptions);
    // Reports the press to the watch alone; the Click below then delivers it to the button. The
    // watch closes the popup first, so the button finds it closed and opens it anew instead of
    // toggling it shut.
    host.Press(evxWmLButtonDown, Ctrl().ClientToScreen(ptButton));
    EXPECT_FALSE(Popup().IsWindowVisible()) << "the watch sees the press first";
    Click(Ctrl(), ptButton);
    EXPECT_TRUE(Popup().IsWindowVisible());
    EXPECT_TRUE(Popup().IsPinned());
    EXPECT_TRUE(host.HasPressWatcher());
}

TEST_F(NavPopup, APressInsideOnlyEndsTheWatchAndTheReleaseCloses)
{
    OpenPinned();
    const SvxPoint pt = PopupPointOf(kNavNoButton);
    // The same press comes twice, first to the watch and then to the window. Inside the popup the
    // watch only retires, leaving the closing to the release.
    host.Press(evxWmLButtonDown, Popup().ClientToScreen(pt));
    EXPECT_TRUE(Popup().IsWindowVisible());
    EXPECT_FALSE(host.HasPressWatcher());
    kit::Press(Popup(), pt);
    EXPECT_FALSE(host.OutlineBegun()) << "a pinned popup is not dragged";
    // The release over the background closes the pinned popup even though no item is fired.
    kit::Release(Popup(), pt);
    EXPECT_FALSE(Popup().IsWindowVisible());
}

TEST_F(NavPopup, WithoutAWatchThePopupIsNotPinnedOpen)
{
    // With no watch, a press elsewhere could not close a pinned popup, so the click must leave it
    // hidden rather than open for good.
    host.SetHooksFail(true);
    Click(Ctrl(), BarPointOf(evxNavOptions));
    EXPECT_FALSE(Popup().IsWindowVisible());
    EXPECT_FALSE(Popup().IsPinned());
}

// ---- the menu sequence -----------------------------------------------------------------------------------

TEST(NavPopupMenu, AMoveOntoTheBarOutsideTheMenuButtonCancelsTheHostsMenuAndTheBarRecaptures)
{
    kit::CNavRecordingHost host;
    host.SetDialogBaseUnits(kLargeUnits);
    // The parent records the messages it gets, which shows whether and when the control asks it to
    // cancel a menu.
    CvxMessageLogWindow frame(host);
    frame.Create(nullptr, {0, 0, 1024, 700}, true);
    CWayfinderCtrl ctrl(host);
    kit::CNavEventLog log(host.FakeClock());
    ctrl.Events().Advise(log);
    ctrl.Create(&frame, SvxRect::FromSize({100, 400}, ctrl.InitialSize()), true);
    CIrregularWin& popup = ctrl.Popup();
    auto& button = static_cast<CNavOptionsButton&>(kit::BarItem(ctrl, EvxNavItem::RowOptions));
    popup.ShowOptionsBar(button, 0, 0, 0);
    ctrl.Send(NAVM_CLEARACTIVEITEM);

    CNavItem& menu = popup.Layouts()->Item(evxNavLarge, EvxNavItem::FullMenu);
    const SvxRect rcMenu = menu.GetRect();
    // Stands in for a host that opens its menu while it handles the event. The callback therefore
    // runs in the middle of the press below, before kit::Press returns.
    struct CvxMenuHost : CvxEventSink
    {
        void OnEvent(int32_t iDispId, std::span<const CvxVariant>) override
        {
            if (iDispId == kNavEventMenuSelected)
                onMenu();
        }
        std::function<void()> onMenu;
    } menuHost;
    menuHost.onMenu = [&]
    {
        // The filter has to be in place before the event fires, since the host's menu loop runs
        // inside the handler.
        EXPECT_TRUE(host.HasMenuLoopFilter());
        host.MenuMessage(evxWmMouseMove, 0, popup.ClientToScreen({rcMenu.left + 2, rcMenu.top + 2}));
        EXPECT_TRUE(frame.Messages().empty()) << "a move over the button leaves the menu open";
        // Thirty pixels right of the button: the pointer has left it, so the frame is told to
        // cancel its menu.
        host.MenuMessage(evxWmMouseMove, 0, popup.ClientToScreen({rcMenu.right + 30, rcMenu.top + 10}));
    };
    ctrl.Events().Advise(menuHost);
    kit::Press(popup, {(rcMenu.left + rcMenu.right) / 2, (rcMenu.top + rcMenu.bottom) / 2});
    const SvxPoint ptMenu = popup.ClientToScreen(rcMenu.TopLeft());
    // The menu event carries code 9 and the button's top left corner in screen coordinates, where
    // a host can place its menu. The second capture event is the popup taking the capture back
    // once the menu is gone.
    EXPECT_EQ(log.aEvents, (std::vector<kit::SvxNavEvent>{{kNavEventSetCapture, {}},
                                                          {kNavEventMenuSelected,
                                                           {CvxVariant::Short(9), CvxVariant::Long(ptMenu.x),
                                                            CvxVariant::Long(ptMenu.y)}},
                                                          {kNavEventSetCapture, {}}}));
    // Exactly one message: the move inside the button sent none, and the move outside sent a
    // single cancel.
    EXPECT_EQ(std::vector<uint32_t>(frame.Messages().begin(), frame.Messages().end()),
              (std::vector<uint32_t>{evxWmCancelMode}));
    EXPECT_EQ(host.GetCapture(), &popup);
    EXPECT_FALSE(host.HasMenuLoopFilter());
    // The popup gives back the capture as the control goes, while its sinks still listen.
    ctrl.Destroy();
    // Both sinks are declared after the control and so die before it. Leaving the end to the
    // control's destructor would be too late for them to hear this event.
    EXPECT_EQ(log.DispIds().back(), kNavEventReleaseCapture);
}

// ---- trees -----------------------------------------------------------------------------------------------

TEST_F(NavPopup, EachSizeSetHoldsTheOptionsBarsObjects)
{
    // Called for its effect: it makes sure the trees exist before they are counted.
    Popup().GetOptionsBarLayout();
    for (EvxNavSizeSet eSet : {evxNavLarge, evxNavSmall})
    {
        // Both size sets hold the same numbers of objects. The 42 returns in the colour test
        // below, so a change of the trees touches both tests.
        EXPECT_EQ(Popup().Layouts()->Counts(eSet), (SvxNavLayoutCounts{43, 42, 18, 0, 0, 17, 4, 2, 1}))
            << eSet;
        EXPECT_TRUE(Popup().Layouts()->FixedLayerImages(eSet).empty());
    }
}

TEST_F(NavPopup, TheSettingsChooseTheTreeAndAFullTreeShowsTheMode)
{
    struct SvxCase
    {
        int16_t iGeneralSize;
        int16_t iBarType;
        SvxSize size;
        int32_t iItemHeight;
    };
    // Size 1 with type 2 gives 293 by 54, the same as size 2 with type 1: type 2 uses the large
    // compact tree even at the small size. In the small full tree the root, 49 high, is taller
    // than its first child, 46.
    const SvxCase aCases[] = {
        {2, 0, {404, 54}, 54}, {2, 1, {293, 54}, 54}, {1, 0, {345, 49}, 46},
        {1, 1, {258, 46}, 46}, {1, 2, {293, 54}, 54}, {0, 0, {404, 54}, 54},
    };
    for (const SvxCase& c : aCases)
    {
        Ctrl().SetGeneralSize(c.iGeneralSize);
        Ctrl().SetBarType(c.iBarType);
        Ctrl().SetNavigationMode(1);
        CNavItemGroup& root = Popup().GetOptionsBarLayout();
        EXPECT_EQ(root.GetRect().Size(), c.size) << c.iGeneralSize << ", " << c.iBarType;
        EXPECT_EQ(root.Child(0)->GetRect().Width(), c.size.cx);
        EXPECT_EQ(root.Child(0)->GetRect().Height(), c.iItemHeight);
    }
    // Back to the large full tree, the one ModeButton reads. Mode 1 still stands from the loop, so
    // the fly button must be selected.
    Ctrl().SetGeneralSize(2);
    Ctrl().SetBarType(0);
    Popup().GetOptionsBarLayout();
    EXPECT_EQ(std::vector<bool>(
                  {ModeButton(0).IsSelected(), ModeButton(1).IsSelected(), ModeButton(2).IsSelected()}),
              (std::vector<bool>{false, true, false}));
    EXPECT_EQ(ModeButton(1).GetID(), evxNavFlyMode);
    // A compact tree leaves the selection as it was.
    Ctrl().SetBarType(1);
    // The mode is now 2, but the full tree is not the one laid out, so its fly button stays
    // selected: the mode is carried over only when a full tree is asked for.
    Ctrl().SetNavigationMode(2);
    Popup().GetOptionsBarLayout();
    EXPECT_TRUE(ModeButton(1).IsSelected());
}

TEST_F(NavPopup, TheShapeLeavesTheCornersOut)
{
    OpenPinned();
    // The popup is 404 wide, so 0 and 403 are the outermost columns, and (202, 27) is its middle.
    EXPECT_FALSE(Popup().HoldsClientPoint({0, 0}));
    EXPECT_FALSE(Popup().HoldsClientPoint({403, 0}));
    EXPECT_TRUE(Popup().HoldsClientPoint({202, 27}));
    // The cut-off corner belongs to no window here, so a press there passes the popup by.
    EXPECT_EQ(host.WindowFromPoint(Popup().ClientToScreen({0, 0})), nullptr);
    // 258 is the width of the small compact tree. Its shape is inset by 3 on both sides, 258 - 3 =
    // 255, and ends at 45, one less than the tree's height of 46.
    EXPECT_EQ(CIrregularWin::Shape(1, evxNavSmall, 258).Bounds(), (SvxRect{3, 0, 255, 45}));
    // No shape exists for type 2, and the answer is an empty region.
    EXPECT_TRUE(CIrregularWin::Shape(2, evxNavLarge, 404).IsEmpty());
}

TEST_F(NavPopup, AColourChangeReachesTheOptionsBarAtTheNextCall)
{
    // The first call settles the layout and its colours, so that the count taken next is a steady
    // starting point.
    Popup().GetOptionsBarLayout();
    const int64_t cBefore = Popup().Layouts()->ColourApplications();
    Popup().GetOptionsBarLayout();
    EXPECT_EQ(Popup().Layouts()->ColourApplications(), cBefore) << "unchanged colours are not applied";
    ASSERT_EQ(Ctrl().SetProperty(evxWfForegroundHue, CvxVariant::Double(120.0)), evxDispOk);
    Popup().GetOptionsBarLayout();
    // The new colour goes to both size sets, not just the one on show: 2 * 42 = 84 further
    // applications.
    EXPECT_EQ(Popup().Layouts()->ColourApplications(), cBefore + 2 * 42);
}

// ---- tool tips and hover ---------------------------------------------------------------------------------

TEST_F(NavPopup, ToolTipsNameTheItemUnderThePointer)
{
    struct SvxCase
    {
        int32_t iId;
        std::u16string_view strTip;
    };
    const SvxCase aFull[] = {{evxNavKeepOpen, u"Show/Hide options bar"},
                             {evxNavMenu, u"Display the menu"},
                             {evxNavLevel, u"Level the world"},
                             {evxNavNextViewpoint, u"Select the next viewpoint"},
                             {evxNavPreviousViewpoint, u"Select the previous viewpoint"},
                             {evxNavViewpointList, u"List of available viewpoints"},
                             {evxNavGoToObject, u"Go to object"},
                             {evxNavWalkMode, u"Change to walk navigation mode"},
                             {evxNavFlyMode, u"Change to fly navigation mode"},
                             {evxNavExamineMode, u"Change to examine mode"}};
    OpenPinned();
    for (const SvxCase& c : aFull)
        EXPECT_EQ(Popup().ToolTipTextAt(PopupPointOf(c.iId)), c.strTip) << c.iId;
    // The background inside the shape has no tip, which is an empty string.
    EXPECT_EQ(Popup().ToolTipTextAt(PopupPointOf(kNavNoButton)), u"");
    // Closes the pinned popup through the watch before the bar type changes, so that the next
    // click opens it with the compact tree.
    host.Press(evxWmLButtonDown, {0, 0});
    Ctrl().SetBarType(1);
    Click(Ctrl(), BarPointOf(evxNavOptions));
    EXPECT_EQ(Popup().ToolTipTextAt(PopupPointOf(evxNavReset)), u"Reset the world");
}

TEST_F(NavPopup, ADraggedPointerHighlightsTheModeButtonsInTurn)
{
    kit::Press(Ctrl(), BarPointOf(evxNavOptions));
    // The popup's points can be asked for only after the press has opened it. This move hands the
    // capture over, so later moves go to the popup.
    kit::Move(Ctrl(), InControl(PopupPointOf(evxNavLevel)));
    ASSERT_EQ(host.GetCapture(), &Popup());
    const int32_t aIds[] = {evxNavWalkMode, evxNavFlyMode, evxNavExamineMode};
    for (int32_t i = 0; i < 3; ++i)
    {
        kit::Move(Popup(), PopupPointOf(aIds[i]));
        // Checks all three buttons after each move: the one under the pointer is highlighted, and
        // the one before it has lost its highlight.
        for (int32_t j = 0; j < 3; ++j)
            EXPECT_EQ(ModeButton(j).IsHighlighted(), i == j) << aIds[i];
    }
    // Leaves the group and comes back, which catches a group that remembers its last button and
    // skips it on return.
    kit::Move(Popup(), PopupPointOf(evxNavLevel));
    kit::Move(Popup(), PopupPointOf(evxNavFlyMode));
    EXPECT_TRUE(ModeButton(1).IsHighlighted()) << "coming back highlights again";
    EXPECT_EQ(Popup().HoldCount(), 2) << "the drag's hold and the highlight's";
    Popup().ToolTipTextAt(PopupPointOf(evxNavExamineMode)); // a tip's hit test between moves changes nothing
    // The last real move was to the fly button, so the release fires 19 although the tip was asked
    // for over the examine button.
    kit::Release(Popup(), PopupPointOf(evxNavFlyMode));
    EXPECT_EQ(Log().aEvents[1], (kit::SvxNavEvent{kNavEventButtonPressed, {CvxVariant::Short(19)}}));
    EXPECT_TRUE(ModeButton(1).IsSelected());
    // Both holds are let go with the release, or the popup would still be open.
    EXPECT_FALSE(Popup().IsWindowVisible());
}

} // namespace
} // namespace Quillomere
