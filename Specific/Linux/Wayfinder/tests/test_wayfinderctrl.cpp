// The control as its hosts see it: the type description and defaults, its size and fixed height, drags that
// become movement values, the events of presses, menus and cancelled captures, the help after clicks
// without drags, tool tips, and two controls side by side.
#include "Wayfinder/tests/wayfinder_fixture.h"

#include "Wayfinder/navbuttonids.h"
#include "Wayfinder/navdragarea.h"
#include "Wayfinder/navimage.h"

#include <gtest/gtest.h>

#include <string>

namespace Quillomere
{
namespace
{

namespace kit = Quillomere::Test;

// Level sits in the default bar type 0 and Reset in this one. HitPoint tests against the layout on
// show, so a test must switch to this type before it asks for the Reset item's point.
constexpr int16_t kBarTypeReset = 1;

class NavCtrl : public testing::Test
{
protected:
    NavCtrl()
    {
        // Must come before the control is built, since creation already picks a layout. BarItem
        // takes items from the large set by default, so with the small set on show HitPoint would
        // find none of them.
        host.SetDialogBaseUnits(0x0010000A); // 10 wide: the large set
        // The 640 x 60 window covers x 100 to 740 and y 300 to 360. A pad there is more than 128
        // pixels from each edge of the screen, so plain drags are not scaled up.
        bar = std::make_unique<kit::SvxNavControl>(host, SvxPoint{100, 300});
    }

    CWayfinderCtrl& Ctrl() { return bar->ctrl; }
    kit::CNavEventLog& Log() { return bar->log; }
    CNavItem& Item(EvxNavItem eItem) { return kit::BarItem(Ctrl(), eItem); }
    SvxPoint HitPoint(EvxNavItem eItem) { return kit::HitPoint(Ctrl(), Item(eItem)); }
    std::array<int16_t, 6> Poll() { return kit::Poll(Ctrl()); }

    // Presses the pad, moves the pointer by v and polls while it is held.
    std::array<int16_t, 6> Drag(EvxNavItem ePad, SvxPoint v)
    {
        // Client coordinates, taken before the press so that v counts from the very pixel pressed.
        // The button is still down on return: a test that drags again has to release first.
        const SvxPoint pt = HitPoint(ePad);
        kit::Press(Ctrl(), pt);
        kit::Move(Ctrl(), {pt.x + v.x, pt.y + v.y});
        return Poll();
    }

    // Declared before bar so that it is destroyed after it: the control's Destroy still calls into
    // the host.
    kit::CNavRecordingHost host;
    std::unique_ptr<kit::SvxNavControl> bar;
};

// ---- type description and properties -------------------------------------------------------------------

TEST(NavCtrlDescription, ListsTheMembersInTheTypeLibrarysOrderAndFindsThemByName)
{
    // The expected list below runs 8, 9, 10 and then 1 to 7, so the table is not sorted by id. Ids
    // are the contract with hosts, while the order is what a type browser would list; the test
    // pins both.
    const SvxDispInterface& dispatch = WayfinderDispatchInterface();
    std::vector<int32_t> aiOrder;
    for (const SvxDispMember& member : dispatch.aMembers)
    {
        aiOrder.push_back(member.iDispId);
        EXPECT_EQ(dispatch.IdOfName(member.strName), member.iDispId);
    }
    EXPECT_EQ(aiOrder, (std::vector<int32_t>{8, 9, 10, 1, 2, 3, 4, 5, 6, 7, 15, 11, 12, 13, 14, -552}));
    EXPECT_TRUE(dispatch.fHidden);
    EXPECT_EQ(dispatch.strName, u"IQuillomereTembraxWayfinderControl");
    EXPECT_EQ(dispatch.strHelp, u"Dispatch interface for Quillomere Tembrax Wayfinder Control");

    kit::CNavRecordingHost host;
    CWayfinderCtrl ctrl(host);
    // Names match in any case: "navigationmode" and "GETMOVEMENT" both resolve, while a name not
    // in the table gives kDispIdUnknown instead of a neighbour's id.
    EXPECT_EQ(ctrl.GetIDsOfNames(u"navigationmode"), evxWfNavigationMode);
    EXPECT_EQ(ctrl.GetIDsOfNames(u"GETMOVEMENT"), evxWfGetMovement);
    EXPECT_EQ(ctrl.GetIDsOfNames(u"Speed"), kDispIdUnknown);

    const SvxTypeLibrary& library = WayfinderTypeLibrary();
    EXPECT_EQ(library.strName, u"QuillomereTembraxWayfinderControlLib");
    EXPECT_EQ(library.strHelpFile, u"Wayfinder.hlp");
    EXPECT_EQ(library.uLocale, 0x409u);
    // An ASSERT, not an EXPECT, because the next two lines index element 0.
    ASSERT_EQ(library.apCoClasses.size(), 1u);
    // Compares addresses, not contents. This works because each accessor returns its one
    // function-local static object on every call.
    EXPECT_EQ(library.apCoClasses[0]->pDefault, &dispatch);
    EXPECT_EQ(library.apCoClasses[0]->pDefaultSource, &NavEventInterface());
}

TEST(NavCtrlDescription, ANewControlHasTheDefaultsAndTheInitialSize)
{
    // No Create yet: OnCreate derives the colours from the button face and would overwrite the six
    // doubles at ids 1 to 6 before they are read.
    kit::CNavRecordingHost host;
    CWayfinderCtrl ctrl(host);
    const std::pair<int32_t, CvxVariant> aDefaults[] = {
        {1, CvxVariant::Double(-1.0)}, {2, CvxVariant::Double(-1.0)}, {3, CvxVariant::Double(2.5)},
        {4, CvxVariant::Double(2.5)},  {5, CvxVariant::Double(4.5)},  {6, CvxVariant::Double(4.5)},
        {7, CvxVariant::Bool(false)},  {8, CvxVariant::Short(0)},     {9, CvxVariant::Short(0)},
        {10, CvxVariant::Short(0)},    {15, CvxVariant::Bool(true)}};
    for (const auto& [iDispId, expected] : aDefaults)
    {
        CvxVariant value;
        // The id is streamed so that a failure inside the loop tells which property it was.
        ASSERT_EQ(ctrl.GetProperty(iDispId, value), evxDispOk) << iDispId;
        EXPECT_EQ(value, expected) << iDispId;
    }
    ctrl.Create(nullptr, SvxRect::FromSize({0, 0}, ctrl.InitialSize()), true);
    EXPECT_EQ(ctrl.ClientRect().Size(), (SvxSize{640, 60}));
}

TEST(NavCtrlDescription, TheFixedHeightFollowsTheDialogBaseUnitAndNotTheVariableLength)
{
    // The low word decides: 0x000A is 10, above the limit of 9, and gives the large set with
    // height 55; 0x0009 is 9, not above it, and gives the small set with height 42.
    for (const auto& [uUnits, iHeight] : {std::pair{0x0010000Au, 55}, std::pair{0x00100009u, 42}})
    {
        kit::CNavRecordingHost host;
        host.SetDialogBaseUnits(uUnits);
        kit::SvxNavControl bar(host, {0, 0});
        EXPECT_EQ(bar.ctrl.GetFixedHeight(), iHeight);
        CvxVariant result;
        // The new length lays out the items at 400 pixels and leaves the window alone, which is
        // why the layout's rectangle and the window's differ at the end of the test.
        ASSERT_EQ(bar.ctrl.Invoke(evxWfSetVariableLength, std::array{CvxVariant::Short(400)}), evxDispOk);
        ASSERT_EQ(bar.ctrl.Invoke(evxWfGetFixedHeight, {}, &result), evxDispOk);
        EXPECT_EQ(result, CvxVariant::Short(int16_t(iHeight)));
        // Asking for the current layout does not lay it out again, so the 400 from the call is
        // still there to be read.
        EXPECT_EQ(bar.ctrl.GetCurrentLayout().GetRect(), (SvxRect{0, 0, 400, iHeight}));
        EXPECT_EQ(bar.ctrl.WindowRect(), (SvxRect{0, 0, 640, 60}));
    }
}

TEST_F(NavCtrl, ANavigationModeOutOfRangeKeepsTheModeAndMarksTheControlModified)
{
    // Mode 1 first, so that a kept mode can be told from a fall back to the default of 0.
    ASSERT_EQ(Ctrl().SetProperty(evxWfNavigationMode, CvxVariant::Short(1)), evxDispOk);
    // Setting mode 1 has raised the flag already; without clearing it the last check would hold
    // whatever the rejected value did.
    Ctrl().SetModifiedFlag(false);
    // A value out of range is no error to the host: the call reports success and the setter drops
    // the value.
    ASSERT_EQ(Ctrl().SetProperty(evxWfNavigationMode, CvxVariant::Short(3)), evxDispOk);
    EXPECT_EQ(Ctrl().GetNavigationMode(), 1);
    EXPECT_TRUE(Ctrl().IsModified());
}

TEST_F(NavCtrl, TheSavedStateHoldsTheVersionOnly)
{
    // The version's lowest byte comes first, so these bytes read back as 0x00010000.
    EXPECT_EQ(Ctrl().SaveState(), (std::array<uint8_t, 4>{0x00, 0x00, 0x01, 0x00}));
    // A type other than the default, set before the round trip: it is still 2 afterwards because
    // loading touches no property.
    Ctrl().SetBarType(2);
    EXPECT_TRUE(Ctrl().LoadState(Ctrl().SaveState()));
    EXPECT_EQ(Ctrl().GetBarType(), 2);
    // One byte short of a version is refused; the length is what LoadState checks.
    EXPECT_FALSE(Ctrl().LoadState(std::array<uint8_t, 3>{0, 0, 1}));
}

// ---- drags ---------------------------------------------------------------------------------------------

TEST_F(NavCtrl, ADragOnTheStrafePadBecomesItsMovementValues)
{
    struct SvxCase
    {
        SvxPoint v;
        bool fAbsolute;
        int16_t nX, nY;
    };
    // A straight drag loses the dead zone of 2: 10 gives 8. Without absolute mode the value stops
    // at 128, so 200 gives 128; with it 200 gives 198. On a diagonal each axis loses more, 40 to
    // 36 and 20 to 13, and the opposite drag gives the same figures negated.
    const SvxCase aCases[] = {
        {{10, 0}, false, 8, 0},    {{200, 0}, false, 128, 0},     {{200, 0}, true, 198, 0},
        {{40, 20}, false, 36, 13}, {{-40, -20}, false, -36, -13}, {{2, 1}, false, 0, 0},
    };
    for (const SvxCase& c : aCases)
    {
        // Set in every round, as all cases run on one control and the mode of the case before
        // would carry over.
        ASSERT_EQ(Ctrl().SetProperty(evxWfAbsoluteMode, CvxVariant::Bool(c.fAbsolute)), evxDispOk);
        const std::array<int16_t, 6> a = Drag(EvxNavItem::StrafePad, c.v);
        EXPECT_EQ(a, (std::array<int16_t, 6>{c.nX, c.nY, 0, 0, 0, 0})) << c.v.x << ", " << c.v.y;
        kit::Release(Ctrl(), HitPoint(EvxNavItem::StrafePad));
        EXPECT_EQ(Poll(), (std::array<int16_t, 6>{})) << "a release writes 0";
    }
}

TEST_F(NavCtrl, ADragNearTheScreensEdgeReachesFullStrengthThere)
{
    const SvxPoint pt = HitPoint(EvxNavItem::StrafePad);
    // The press point is kept in client coordinates, which stay valid when the window moves; the
    // screen position is needed just to work out how far to move it.
    const SvxPoint ptScreen = Ctrl().ClientToScreen(pt);
    // The press 64 pixels before the right edge of the 1024-pixel screen.
    Ctrl().Move(Ctrl().WindowRect().Offset(1024 - 64 - ptScreen.x, 0));
    kit::Press(Ctrl(), pt);
    kit::Move(Ctrl(), {pt.x + 16, pt.y});
    EXPECT_EQ(Poll()[0], 30); // 16 x 128 / 64 = 32, less the dead zone of 2
    kit::Release(Ctrl(), pt);

    // The arguments are the drag, the press on the screen and the screen's rectangle. Within 128
    // pixels of the edge ahead, the drag grows by 128 over that distance: at x 960 the edge is 64
    // away, so 16 becomes 32.
    EXPECT_EQ(CNavDragArea::ScaleToScreenEdge({16, 0}, {960, 300}, {0, 0, 1024, 768}), (SvxPoint{32, 0}));
    // Each axis has its own edge: 64 pixels to the left double -10 to -20, and 100 pixels to the
    // top turn -5 into -6.4, cut to -6.
    EXPECT_EQ(CNavDragArea::ScaleToScreenEdge({-10, -5}, {64, 100}, {0, 0, 1024, 768}), (SvxPoint{-20, -6}));
    // Both edges ahead are further than 128 pixels, so the drag comes back unchanged.
    EXPECT_EQ(CNavDragArea::ScaleToScreenEdge({10, 5}, {512, 300}, {0, 0, 1024, 768}), (SvxPoint{10, 5}));
}

TEST_F(NavCtrl, TheSpeedKeysAreReadAtThePoll)
{
    // 102 less the dead zone is 100, a round base for the factors. The drag stays held through the
    // loop with no further move, so a changed value can come from the poll alone.
    Drag(EvxNavItem::StrafePad, {102, 0});
    const std::pair<std::array<bool, 2>, int16_t> aCases[] = {
        {{false, false}, 100}, {{true, false}, 200}, {{false, true}, 300}, {{true, true}, 400}};
    for (const auto& [afKeys, nX] : aCases)
    {
        // Both keys are written each time, so none stays down from the previous case. Shift adds 1
        // to the factor and Control adds 2, which makes 4 with both.
        host.SetKeyDown(EvxModifierKey::Shift, afKeys[0]);
        host.SetKeyDown(EvxModifierKey::Control, afKeys[1]);
        EXPECT_EQ(Poll()[0], nX);
    }
}

TEST_F(NavCtrl, MovementSaturatesInsteadOfWrapping)
{
    // Without absolute mode the drag would stop at 128 and come nowhere near the limit.
    ASSERT_EQ(Ctrl().SetProperty(evxWfAbsoluteMode, CvxVariant::Bool(true)), evxDispOk);
    Drag(EvxNavItem::StrafePad, {10002, 0});
    EXPECT_EQ(Ctrl().MovementValue(1), 10000);
    host.SetKeyDown(EvxModifierKey::Shift, true);
    host.SetKeyDown(EvxModifierKey::Control, true);
    // 10000 x 4 is 40000, which a plain cast to 16 bits would turn into -25536.
    EXPECT_EQ(Poll()[0], 32767);
    // The point does not matter for ending a drag: the release goes to the active item, not to the
    // one under the pointer.
    kit::Release(Ctrl(), {0, 0});
    // One pixel before the right edge, 300 pixels scale to 38400.
    const SvxPoint pt = HitPoint(EvxNavItem::StrafePad);
    // Puts the press at x 1023, so the edge ahead is 1 pixel away and the factor is the full 128.
    Ctrl().Move(Ctrl().WindowRect().Offset(1023 - Ctrl().ClientToScreen(pt).x, 0));
    kit::Press(Ctrl(), pt);
    kit::Move(Ctrl(), {pt.x + 300, pt.y});
    // Reads the stored value, before any speed factor, so this is the limit applied when the pad
    // writes. Both keys are still down here and have no effect on it.
    EXPECT_EQ(Ctrl().MovementValue(1), 32767);
    // To the left the edge is 1023 pixels away, so nothing is scaled: -30000 moves towards zero by
    // the dead zone of 2.
    kit::Move(Ctrl(), {pt.x - 30000, pt.y});
    EXPECT_EQ(Ctrl().MovementValue(1), -29998);
}

TEST_F(NavCtrl, EachPadWritesTheAxesItNames)
{
    // The walk pad's horizontal axis (code 5) comes back sixth, its vertical one (code 3) third.
    EXPECT_EQ(Drag(EvxNavItem::WalkPad, {40, 20}), (std::array<int16_t, 6>{0, 0, 13, 0, 0, 36}));
    // Hosts poll through the dispatch interface, with six references.
    std::array<int16_t, 6> a{};
    // Each argument refers to one element of a, so the call writes its results straight into the
    // array.
    const std::array aRefs{CvxVariant::ShortRef(&a[0]), CvxVariant::ShortRef(&a[1]),
                           CvxVariant::ShortRef(&a[2]), CvxVariant::ShortRef(&a[3]),
                           CvxVariant::ShortRef(&a[4]), CvxVariant::ShortRef(&a[5])};
    // The walk pad is still held from the drag above; a release before this call would leave six
    // zeros to read.
    ASSERT_EQ(Ctrl().Invoke(evxWfGetMovement, aRefs), evxDispOk);
    EXPECT_EQ(a, (std::array<int16_t, 6>{0, 0, 13, 0, 0, 36}));
    kit::Release(Ctrl(), {0, 0});
    // Mode 1 shows the fly look pad, which HitPoint could not find in mode 0.
    Ctrl().SetNavigationMode(1);
    // The fly look pad's horizontal axis (code 6) comes back fifth, its vertical one (code 4) fourth.
    EXPECT_EQ(Drag(EvxNavItem::FlyLookPad, {40, 20}), (std::array<int16_t, 6>{0, 0, 0, 13, 36, 0}));
    kit::Release(Ctrl(), {0, 0});
    EXPECT_EQ(Poll(), (std::array<int16_t, 6>{}));
}

TEST_F(NavCtrl, SwitchedOffAxesWriteNothingAndStayOffAcrossModes)
{
    // The first argument is the vertical strafe axis and the second the horizontal one, the
    // reverse of the x, y order in which the values are polled.
    Ctrl().SetMovementAxes(true, false, true, true, true, true); // strafe horizontal off
    EXPECT_EQ(Drag(EvxNavItem::StrafePad, {40, 20}), (std::array<int16_t, 6>{0, 13, 0, 0, 0, 0}));
    kit::Release(Ctrl(), {0, 0});
    Ctrl().SetNavigationMode(2);
    // In mode 2 the flags are stored but no pad is switched, so the strafe pad keeps what it was
    // given in mode 0.
    Ctrl().SetMovementAxes(false, false, false, false, false, false); // examine mode: nothing changes
    Ctrl().SetNavigationMode(0);
    // The item is handed out as its base class; the axis queries exist on the drag area.
    auto& strafe = static_cast<CNavDragArea&>(Item(EvxNavItem::StrafePad));
    EXPECT_FALSE(strafe.IsHorizontalEnabled());
    EXPECT_TRUE(strafe.IsVerticalEnabled());
}

TEST(NavCtrlAxes, SwitchingAxesBeforeTheFirstLayoutSkipsThePadsNotYetBuilt)
{
    kit::CNavRecordingHost host;
    CWayfinderCtrl ctrl(host);
    // The control has no pads yet, and each null entry is skipped.
    ctrl.SetMovementAxes(false, false, false, false, false, false);
    // Null shows that switching axes did not build the layouts as a side effect.
    EXPECT_EQ(ctrl.Layouts(), nullptr);
    // Called for its effect: it builds the store and fills in the pads that the next call
    // switches.
    ctrl.GetCurrentLayout();
    ctrl.SetMovementAxes(false, false, true, true, true, true);
    // Entry 0 is the strafe pad, which the first two arguments control.
    EXPECT_FALSE(ctrl.MovementAreas()[0]->IsHorizontalEnabled());
    EXPECT_FALSE(ctrl.MovementAreas()[0]->IsVerticalEnabled());
}

// ---- events --------------------------------------------------------------------------------------------

TEST_F(NavCtrl, APressAndReleaseOnAButtonTakeAndGiveBackTheMouseAndFireItsId)
{
    const SvxPoint pt = HitPoint(EvxNavItem::Level);
    kit::Press(Ctrl(), pt);
    // The control holds the mouse even though the press was on a button, so the release reaches it
    // wherever the pointer has gone.
    EXPECT_EQ(host.GetCapture(), &Ctrl());
    kit::Release(Ctrl(), pt);
    EXPECT_EQ(host.GetCapture(), nullptr);
    // The capture is given back before the button fires, so a host handling the button press finds
    // the mouse free. 11 is the id of Level.
    EXPECT_EQ(Log().aEvents,
              (std::vector<kit::SvxNavEvent>{{kNavEventSetCapture, {}},
                                             {kNavEventReleaseCapture, {}},
                                             {kNavEventButtonPressed, {CvxVariant::Short(11)}}}));

    Log().Clear();
    kit::Press(Ctrl(), pt);
    // Above the client area. The button is let go without its event, leaving just the two capture
    // events.
    kit::Release(Ctrl(), {pt.x, -20}); // off its shape
    EXPECT_EQ(Log().DispIds(), (std::vector<int32_t>{kNavEventSetCapture, kNavEventReleaseCapture}));
}

TEST_F(NavCtrl, ResetFiresAfterItsClickAnimation)
{
    // Before HitPoint, since the bar type decides whether the button can be hit at all.
    Ctrl().SetBarType(kBarTypeReset);
    const SvxPoint pt = HitPoint(EvxNavItem::Reset);
    kit::Press(Ctrl(), pt);
    // Drops what the press has drawn, so that the list holds the release's frames alone.
    host.ClearDraws();
    // Read before the release, as the whole animation runs inside it on the fake clock.
    const uint32_t uReleased = host.FakeClock().Milliseconds();
    kit::Release(Ctrl(), pt);
    ASSERT_EQ(Log().DispIds().back(), kNavEventButtonPressed);
    EXPECT_EQ(Log().aEvents.back().aArgs[0], CvxVariant::Short(evxNavReset));
    // The event carries the time of the last frame, 180 ms after the release: a host that reacts
    // to it does not cut the animation short.
    EXPECT_EQ(Log().auTimes.back(), uReleased + 180);
    // The two frames of unhighlighting are drawn under the lock: only the seven click frames show.
    std::vector<uint32_t> auDrawn;
    for (const CvxHeadlessHost::SvxDraw& draw : host.Draws())
        auDrawn.push_back(draw.uTime - uReleased);
    // Seven frames, 20 ms apart. The first shows at 60 because the time before it goes to the
    // frames drawn under the lock.
    EXPECT_EQ(auDrawn, (std::vector<uint32_t>{60, 80, 100, 120, 140, 160, 180}));
}

TEST_F(NavCtrl, TheViewpointListAsksForItsMenuAtItsTopLeftOnTheScreen)
{
    const SvxPoint pt = HitPoint(EvxNavItem::ViewpointList);
    kit::Press(Ctrl(), pt);
    const SvxPoint ptMenu = Ctrl().ClientToScreen(Item(EvxNavItem::ViewpointList).GetRect().TopLeft());
    // The press has first taken the capture, so the menu event is the second one. "At least"
    // leaves room for the capture being taken again after the menu.
    ASSERT_GE(Log().aEvents.size(), 2u);
    EXPECT_EQ(Log().aEvents[1], (kit::SvxNavEvent{kNavEventMenuSelected,
                                                  {CvxVariant::Short(evxNavViewpointList),
                                                   CvxVariant::Long(ptMenu.x), CvxVariant::Long(ptMenu.y)}}));
    kit::Release(Ctrl(), pt);
    // The list has fired on the press; its release ends with the capture event and adds no button
    // event.
    EXPECT_EQ(Log().DispIds().back(), kNavEventReleaseCapture);
}

TEST_F(NavCtrl, CancelModeWhileCapturingOnlyGivesBackTheMouse)
{
    const SvxPoint pt = HitPoint(EvxNavItem::Level);
    kit::Press(Ctrl(), pt);
    // Drops the capture event of the press, so what follows is the cancel's doing alone.
    Log().Clear();
    Ctrl().Send(evxWmCancelMode);
    // No button event, although the press was on Level: the control releases the item at a point
    // outside every item.
    EXPECT_EQ(Log().DispIds(), (std::vector<int32_t>{kNavEventReleaseCapture}));
    EXPECT_EQ(Ctrl().ActiveItem(), nullptr);
    EXPECT_EQ(host.GetCapture(), nullptr);
    Ctrl().Send(evxWmCancelMode);
    EXPECT_EQ(Log().aEvents.size(), 1u) << "without the capture nothing fires";
}

// ---- help after clicks ---------------------------------------------------------------------------------

TEST_F(NavCtrl, TheFourthClickOnPadsWithoutADragShowsTheHelpAndStartsNoDrag)
{
    const SvxPoint pt = HitPoint(EvxNavItem::StrafePad);
    // With no offset there is no move message at all, which is what makes it a click without a
    // drag.
    auto click = [&](SvxPoint v)
    {
        kit::Press(Ctrl(), pt);
        if (v != SvxPoint{})
            kit::Move(Ctrl(), {pt.x + v.x, pt.y + v.y});
        kit::Release(Ctrl(), pt);
    };
    // Two clicks, a drag and three clicks make five clicks without a drag, yet no help: the drag
    // has started the count again, and the next press is the fourth after it.
    click({});
    click({});
    click({30, 0}); // a drag in between counts afresh
    click({});
    click({});
    click({});
    EXPECT_TRUE(host.Dialogs().empty());
    // The help comes on the press itself, not on the release, so the dialog is already listed
    // here.
    kit::Press(Ctrl(), pt);
    EXPECT_EQ(std::vector<uint16_t>(host.Dialogs().begin(), host.Dialogs().end()),
              (std::vector<uint16_t>{CWayfinderCtrl::kHelpDialog}));
    // With no active item the move below has nowhere to go, so the pad writes no movement while
    // the button is still down.
    EXPECT_EQ(Ctrl().ActiveItem(), nullptr);
    kit::Move(Ctrl(), {pt.x + 50, pt.y});
    EXPECT_EQ(Poll(), (std::array<int16_t, 6>{}));
    kit::Release(Ctrl(), pt);
    EXPECT_EQ(Ctrl().HelpCountdown().Count(), 3);
}

// ---- direction sets ------------------------------------------------------------------------------------

TEST(NavDirectionSet, PicksTheDirectionOutsideTheDeadZoneAndTheFrameByStrength)
{
    // A drag of 30, 40 has length 50 and picks frame 2 of 8. 100, 100 picks 7, the last index, and
    // no drag picks 0.
    EXPECT_EQ(CNavDirectionSet::FrameForDistance(30, 40, 8), 2);
    EXPECT_EQ(CNavDirectionSet::FrameForDistance(100, 100, 8), 7);
    EXPECT_EQ(CNavDirectionSet::FrameForDistance(0, 0, 8), 0);
    // y grows downwards, so a negative one is north. 2 is still inside the dead zone and 3 is
    // outside it. With 40, 6 the small vertical part is dropped, which leaves plain east.
    const std::pair<SvxPoint, int32_t> aCases[] = {
        {{2, 0}, kNavNoDirection},   {{3, 0}, evxNavEast},         {{-3, 0}, evxNavWest},
        {{0, -3}, evxNavNorth},      {{0, 3}, evxNavSouth},        {{40, -20}, evxNavNorthEast},
        {{40, 20}, evxNavSouthEast}, {{-40, 20}, evxNavSouthWest}, {{-40, -20}, evxNavNorthWest},
        {{40, 6}, evxNavEast}};
    for (const auto& [v, iDirection] : aCases)
        EXPECT_EQ(CNavDirectionSet::DirectionOf(v.x, v.y), iDirection) << v.x << ", " << v.y;
}

TEST_F(NavCtrl, AMoveInsideTheDeadZoneShowsTheCentreImage)
{
    auto& strafe = static_cast<CNavDragArea&>(Item(EvxNavItem::StrafePad));
    CNavDirectionSet* pSet = strafe.EnabledDirections();
    ASSERT_NE(pSet, nullptr);
    // Null means no direction; the pad then shows the centre image.
    EXPECT_EQ(pSet->PickAnimation(2, 0), nullptr);
    EXPECT_EQ(pSet->PickAnimation(3, 0), pSet->Direction(evxNavEast));
    const SvxPoint pt = HitPoint(EvxNavItem::StrafePad);
    const SvxRect rc = strafe.GetRect();
    // A second canvas of the control's size takes the centre image at the pad's own rectangle, so
    // both can be compared at the same coordinates.
    CvxCanvas expected(Ctrl().ClientRect().Width(), Ctrl().ClientRect().Height());
    CvxDC dc(expected);
    pSet->Centre()->Draw(dc, rc);
    // Compares inside the pad's rectangle, because the rest of the expected canvas has nothing
    // drawn on it.
    auto showsCentre = [&]
    {
        for (int32_t y = rc.top; y < rc.bottom; ++y)
            for (int32_t x = rc.left; x < rc.right; ++x)
                if (Ctrl().Canvas().At(x, y) != expected.At(x, y))
                    return false;
        return true;
    };
    kit::Press(Ctrl(), pt);
    kit::Move(Ctrl(), {pt.x + 30, pt.y});
    // Proves that the comparison can fail; without it the check after the move back could pass on
    // a pad that never changed.
    ASSERT_FALSE(showsCentre()) << "a drag east shows the east picture";
    // Still the same held drag, measured from the press and not from the last move: 2 pixels from
    // there is back inside the dead zone.
    kit::Move(Ctrl(), {pt.x + 2, pt.y});
    EXPECT_TRUE(showsCentre());
    kit::Release(Ctrl(), pt);
}

// ---- tool tips -----------------------------------------------------------------------------------------

TEST_F(NavCtrl, ToolTipsNameTheItemUnderThePointer)
{
    // The three pads share one text, so a tip does not tell them apart; the buttons have one each.
    const std::pair<EvxNavItem, std::u16string_view> aBarType0[] = {
        {EvxNavItem::Level, u"Level the world"},
        {EvxNavItem::NextViewpoint, u"Select the next viewpoint"},
        {EvxNavItem::PreviousViewpoint, u"Select the previous viewpoint"},
        {EvxNavItem::ViewpointList, u"List of available viewpoints"},
        {EvxNavItem::RowOptions, u"Display options bar"},
        {EvxNavItem::StrafePad, u"Click and drag to move"},
        {EvxNavItem::WalkPad, u"Click and drag to move"},
        {EvxNavItem::WalkLookPad, u"Click and drag to move"}};
    for (const auto& [eItem, strTip] : aBarType0)
        EXPECT_EQ(Ctrl().ToolTipTextAt(HitPoint(eItem)), strTip) << int32_t(eItem);
    // Between the web link and the pads lies only the background.
    EXPECT_EQ(Ctrl().ItemIdAt({200, 30}), evxNavNoButton);
    EXPECT_TRUE(Ctrl().ToolTipTextAt({200, 30}).empty());
    Ctrl().SetBarType(kBarTypeReset);
    EXPECT_EQ(Ctrl().ToolTipTextAt(HitPoint(EvxNavItem::Reset)), u"Reset the world");
}

// ---- two controls --------------------------------------------------------------------------------------

TEST(NavCtrlPair, EachControlFiresItsOwnEventsAndOutlivesTheOther)
{
    kit::CNavRecordingHost host;
    host.SetDialogBaseUnits(0x0010000A);
    // On the heap, so that the test can destroy it while the second control lives on.
    auto pFirst = std::make_unique<kit::SvxNavControl>(host, SvxPoint{0, 0});
    // 100 pixels lower, clear of the first control's height of 60.
    kit::SvxNavControl second(host, {0, 100});
    // If the two shared their items, a press in one would show up in the other.
    ASSERT_NE(&kit::BarItem(pFirst->ctrl, EvxNavItem::Level), &kit::BarItem(second.ctrl, EvxNavItem::Level));
    auto click = [](kit::SvxNavControl& bar)
    {
        const SvxPoint pt = kit::HitPoint(bar.ctrl, kit::BarItem(bar.ctrl, EvxNavItem::Level));
        // Clears the log of the clicked control alone, so an event that strays into the other's
        // log remains to be counted.
        bar.log.Clear();
        kit::Press(bar.ctrl, pt);
        kit::Release(bar.ctrl, pt);
    };
    click(*pFirst);
    EXPECT_TRUE(second.log.aEvents.empty());
    // Capture taken, capture given back, button pressed.
    EXPECT_EQ(pFirst->log.aEvents.size(), 3u);
    click(second);
    // Still the three events of its own click; one more would have come from the second control.
    EXPECT_EQ(pFirst->log.aEvents.size(), 3u);
    pFirst.reset();
    click(second);
    EXPECT_EQ(second.log.aEvents.back(), (kit::SvxNavEvent{kNavEventButtonPressed, {CvxVariant::Short(11)}}));
    kit::Press(second.ctrl, kit::HitPoint(second.ctrl, kit::BarItem(second.ctrl, EvxNavItem::StrafePad)));
    // A fixed point instead of an offset: the test asks whether the pad still writes a value, not
    // which one.
    kit::Move(second.ctrl, {400, 30});
    EXPECT_NE(second.ctrl.MovementValue(1), 0);
}

} // namespace
} // namespace Quillomere
