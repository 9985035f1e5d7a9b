// The bar's leaf items: placement, the hit test through the mask, and the buttons and the drag area on the
// fake clock: what they draw when, the mouse they take and let go, the holds, and the events they fire.
#include "Wayfinder/tests/nav_fixture.h"

#include "Wayfinder/navanimation.h"
#include "Wayfinder/navbuttonids.h"
#include "Wayfinder/navbuttons.h"
#include "Wayfinder/navcontainers.h"
#include "Wayfinder/navdragarea.h"
#include "Wayfinder/navimage.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quillomere
{
namespace
{

namespace kit = Quillomere::Test;

// Kinds 1 to 9 run row by row from the top left, and kind 0 behaves like 1. Kind 5 for 20 x 10 in
// 101 x 55 gives x = 50 - 10 = 40 and y = 27 - 5 = 22; kind 9 gives x = 101 - 20 = 81 and y = 55 -
// 10 = 45.
TEST(NavPlacement, AlignsByKindInAThreeByThreeGrid)
{
    struct Case
    {
        int32_t iKind;
        SvxSize parent;
        SvxSize size;
        SvxPoint expected;
    };
    const Case cases[] = {
        {0, {101, 55}, {20, 10}, {0, 0}},
        {1, {101, 55}, {20, 10}, {0, 0}},
        {2, {101, 55}, {20, 10}, {40, 0}},
        {3, {101, 55}, {20, 10}, {81, 0}},
        {4, {101, 55}, {20, 10}, {0, 22}},
        {5, {101, 55}, {20, 10}, {40, 22}},
        {6, {101, 55}, {20, 10}, {81, 22}},
        {7, {101, 55}, {20, 10}, {0, 45}},
        {8, {101, 55}, {20, 10}, {40, 45}},
        {9, {101, 55}, {20, 10}, {81, 45}},
        // The halves are taken separately: 50 - 10.
        {5, {101, 55}, {20, 55}, {40, 0}},
        // Taller than the parent: a negative offset.
        {9, {101, 55}, {20, 60}, {81, -5}},
        {5, {101, 55}, {21, 61}, {40, -3}},
    };
    // Each case builds a fresh placement, so no offset of an earlier case can leak into the next.
    for (const Case& c : cases)
    {
        CNavPlacement placement;
        placement.iKind = c.iKind;
        placement.iWidth = c.size.cx;
        placement.iHeight = c.size.cy;
        placement.Align(c.parent);
        EXPECT_EQ((SvxPoint{placement.x, placement.y}), c.expected) << c.iKind;
        // The rectangle passed in is only 10 x 10, smaller than the item in both directions. The
        // result keeps the item's own size and uses just the left and top (100, 200) as origin, so
        // ComputeRect neither clips nor scales.
        placement.ComputeRect({100, 200, 110, 210});
        EXPECT_EQ(placement.rc, (SvxRect{100 + c.expected.x, 200 + c.expected.y,
                                         100 + c.expected.x + c.size.cx, 200 + c.expected.y + c.size.cy}))
            << c.iKind;
    }
}

// Bitmaps of the tests: 20 x 20 frames of one grey each (ids 9300 + grey), a mask black but for its
// top-left 5 x 5 corner, a mask of 12 x 12 only, and one that is not valid.
constexpr uint16_t kMask = 9400, kSmallMask = 9401, kBadMask = 9402;

// Grey 10 gives 9301 and grey 250 gives 9325, so the frame ids stay clear of the mask ids from
// 9400 on. Greys must be multiples of 10 from 10 to 250, since no others are registered, and 105
// would share its id with 100.
uint16_t FrameId(uint8_t bGrey)
{
    return uint16_t(9300 + bGrey / 10);
}

// Members are destroyed in reverse order: the animations go before the images they point at, and
// both before the window and its host. Items under test are locals of the test body, so they are
// gone before the fixture is.
class NavItems : public ::testing::Test
{
protected:
    NavItems()
    {
        // The counter is wider than the grey: a uint8_t would wrap from 250 to 4 and the loop
        // would never end.
        for (int32_t b = 10; b <= 250; b += 10)
            resources.Add(FrameId(uint8_t(b)), kit::FlatBitmap(20, 20, uint8_t(b)));
        // The predicate returns true where the mask is to be hit, so only x and y both below 5
        // miss.
        resources.Add(kMask,
                      kit::HitMaskBitmap(20, 20, [](int32_t x, int32_t y) { return x >= 5 || y >= 5; }));
        resources.Add(kSmallMask, kit::HitMaskBitmap(12, 12, [](int32_t, int32_t) { return true; }));
        std::vector<uint8_t> abBad = kit::HitMaskBitmap(20, 20, [](int32_t, int32_t) { return true; });
        // Only the first byte is spoiled. The mask otherwise covers all 20 x 20 pixels, so a miss
        // on it can only come from the mask being refused.
        abBad[0] = 12;
        resources.Add(kBadMask, abBad);
    }

    // The fixture owns the image and the caller gets a plain pointer, valid until the test ends.
    // Growing the vector moves the unique_ptrs, not the images. Each call makes a new object, even
    // for a grey asked for before, so tests can compare images by address.
    CNavImage* Image(uint8_t bGrey)
    {
        apImages.push_back(std::make_unique<CNavImage>(FrameId(bGrey), -1.0, 1, 1));
        return apImages.back().get();
    }
    // Frames keep the order of the greys. The list handed to the constructor is written out with
    // seven entries, so shorter animations are filled up with null; an eighth grey would be
    // dropped without notice.
    CNavAnimation* Animation(std::initializer_list<uint8_t> abGreys)
    {
        std::vector<CNavImage*> ap;
        for (uint8_t b : abGreys)
            ap.push_back(Image(b));
        while (ap.size() < 7)
            ap.push_back(nullptr);
        apAnimations.push_back(std::make_unique<CNavAnimation>(
            &window, std::initializer_list<CNavImage*>{ap[0], ap[1], ap[2], ap[3], ap[4], ap[5], ap[6]}));
        return apAnimations.back().get();
    }
    // Lays the item out at (10, 10) and activates it.
    template <typename T>
    T& Place(T& item)
    {
        // The 20 x 20 items of these tests end up at {10, 10, 30, 30}, so a window point less 10
        // in each direction is its pixel in the mask. Activation comes second, and until then the
        // item is neither hit nor holds its images.
        item.Layout({10, 10, 400, 60});
        item.Activate(true);
        return item;
    }

    // The greys drawn since the last call, with their times.
    std::vector<std::pair<uint32_t, uint8_t>> Drawn()
    {
        std::vector<std::pair<uint32_t, uint8_t>> a;
        // Each sample carries the fake clock's time, which is what lets the tests check the pace
        // without waiting.
        for (const auto& sample : host.aSamples)
            a.push_back({sample.uTime, sample.colour.r});
        host.aSamples.clear();
        return a;
    }

    kit::CNavTestResources resources;
    kit::CNavRecordingHost host;
    kit::CNavTestWindow window{host};
    std::vector<std::unique_ptr<CNavImage>> apImages;
    std::vector<std::unique_ptr<CNavAnimation>> apAnimations;
};

// A hit needs four things at once: active, shown, inside the rectangle and black in the mask.
// Point (14, 14) is mask pixel (4, 4), still white; (15, 14) is (5, 4), already black. (29, 29) is
// the last pixel, (19, 19).
TEST_F(NavItems, AreHitWhereTheirMaskIsBlackInsideTheirRectangle)
{
    CNavButton button(evxNavLevel, kMask, &window, Animation({100, 200}));
    EXPECT_EQ(button.HitTest({15, 15}), nullptr); // not active yet
    Place(button);
    struct Case
    {
        SvxPoint pt;
        bool fHit;
    };
    const Case cases[] = {
        {{15, 15}, true},  {{29, 29}, true},  {{10, 29}, true}, {{29, 10}, true},
        {{12, 12}, false}, {{14, 14}, false}, {{15, 14}, true}, // the white corner
        {{30, 15}, false}, {{15, 30}, false}, {{9, 15}, false}, // right and bottom edges are outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(button.HitTest(c.pt), c.fHit ? &button : nullptr) << c.pt.x << ", " << c.pt.y;
    button.Show(false);
    EXPECT_EQ(button.HitTest({15, 15}), nullptr);
    // Now shown but inactive, the reverse of the check before, so each of the two flags is seen to
    // block the hit by itself.
    button.Activate(false);
    button.Show(true);
    EXPECT_EQ(button.HitTest({15, 15}), nullptr);
}

// The item is 20 x 20 but its mask only 12 x 12. (21, 21) is mask pixel (11, 11), the last one;
// (22, 15) is column 12 and (15, 25) is row 15, inside the item but beyond the mask, and they must
// miss rather than read past its data.
TEST_F(NavItems, TheHitTestStaysInsideTheMaskAndABadMaskHitsNothing)
{
    CNavButton small(evxNavLevel, kSmallMask, &window, Animation({100}));
    Place(small);
    EXPECT_EQ(small.HitTest({21, 21}), &small);
    EXPECT_EQ(small.HitTest({22, 15}), nullptr);
    EXPECT_EQ(small.HitTest({15, 25}), nullptr);
    CNavButton bad(evxNavLevel, kBadMask, &window, Animation({100}));
    Place(bad);
    EXPECT_EQ(bad.HitTest({15, 15}), nullptr);
}

TEST_F(NavItems, AMissOnTheMaskLetsTheContainerTryItsNextChild)
{
    // The two masks differ on purpose: where the first one is white in its corner, the second one
    // is black.
    CNavButton first(1, kMask, &window, Animation({100})), second(2, kSmallMask, &window, Animation({100}));
    CNavItemRow row({&first, &second});
    // Both at the row's left edge.
    second.Placement().x = 0;
    Place(row);
    // (12, 12) is pixel (2, 2), white for the first child, so the second gets its turn. (20, 20)
    // is pixel (10, 10), black in both masks, and there the earlier child wins.
    EXPECT_EQ(row.HitTest({12, 12}), &second);
    EXPECT_EQ(row.HitTest({20, 20}), &first);
    EXPECT_EQ(row.HitTest({5, 5}), nullptr);
}

// The press takes the mouse, so the moves and the release reach the button even off its shape.
// Each frame shows 20 ms after the one before: up the frames at 20 and 40, back down them at 60
// and 80.
TEST_F(NavItems, APushButtonHighlightsOnThePaceOfTheClockAndFiresOnlyOnARelease)
{
    CNavButton button(evxNavLevel, kMask, &window, Animation({100, 200}));
    Place(button);
    button.OnLButtonDown(0, 15, 15);
    EXPECT_EQ(window.pActive, &button);
    EXPECT_TRUE(button.IsHighlighted());
    EXPECT_EQ(Drawn(), (std::vector<std::pair<uint32_t, uint8_t>>{{20, 100}, {40, 200}}));
    // Off its shape (the white corner, inside its rectangle): unhighlighted, back to the normal frame.
    button.OnMouseMove(0, 12, 12);
    EXPECT_FALSE(button.IsHighlighted());
    EXPECT_EQ(Drawn(), (std::vector<std::pair<uint32_t, uint8_t>>{{60, 200}, {80, 100}}));
    button.OnMouseMove(0, 20, 20);
    EXPECT_TRUE(button.IsHighlighted());
    EXPECT_EQ(Drawn().size(), 2u);
    // A release off the shape fires nothing, but lets go and unhighlights.
    button.OnLButtonUp(0, 100, 100);
    EXPECT_FALSE(button.IsHighlighted());
    EXPECT_EQ(window.pActive, nullptr);
    EXPECT_TRUE(window.Presses().empty());
    // Moves without a press do nothing.
    button.OnMouseMove(0, 20, 20);
    EXPECT_FALSE(button.IsHighlighted());
    button.OnLButtonDown(0, 15, 15);
    button.OnLButtonUp(0, 16, 16);
    EXPECT_EQ(window.Presses(), (std::vector<int16_t>{evxNavLevel}));
    // Its highlight holds the window once, its animations hold it while they play.
    int32_t cHolds = 0;
    // Each entry with 1 takes a hold and each other one gives it back. The sum must be zero after
    // a full press, an aborted one and the moves between, or the window would stay held for good.
    for (const auto& [w, l] : window.aHolds)
        cHolds += w == 1 ? 1 : -1;
    EXPECT_EQ(cHolds, 0);
}

// The release runs in a fixed order: unhighlight under the lock, click animation, then the event.
// A handler may therefore rely on the click having been shown in full.
TEST_F(NavItems, AnActionButtonPlaysItsClickBeforeItFires)
{
    CNavAnimation* pHover = Animation({100, 200});
    CNavAnimatedButton button(evxNavReset, kMask, &window, pHover, Animation({110, 120, 130, 200, 100}));
    Place(button);
    uint32_t uFiredAt = 0;
    // The handler notes the fake time at which the event arrives, to be compared with the time of
    // the last click frame.
    window.onEvent = [&](int32_t) { uFiredAt = host.FakeClock().Milliseconds(); };
    button.OnLButtonDown(0, 15, 15);
    Drawn();
    // Drawn() drops the frames of the press, and Update() settles what is still invalid, so that
    // the invalid rectangle checked at the end comes from the release alone.
    window.Update();
    const uint32_t uReleasedAt = host.FakeClock().Milliseconds();
    button.OnLButtonUp(0, 15, 15);
    // The unhighlight plays while drawing is locked: it takes its time but draws nothing; the click shows.
    EXPECT_EQ(Drawn(), (std::vector<std::pair<uint32_t, uint8_t>>{{uReleasedAt + 60, 110},
                                                                  {uReleasedAt + 80, 120},
                                                                  {uReleasedAt + 100, 130},
                                                                  {uReleasedAt + 120, 200},
                                                                  {uReleasedAt + 140, 100}}));
    EXPECT_EQ(window.Presses(), (std::vector<int16_t>{evxNavReset}));
    EXPECT_EQ(uFiredAt, uReleasedAt + 140);
    // What the lock kept from the screen is to be repainted.
    EXPECT_EQ(window.InvalidRect(), button.GetRect());
    EXPECT_EQ(host.LockedWindow(), nullptr);
}

// Three clicks give on, off, on. The look at rest is the first frame when off and the last one,
// index 2 of three, when on; the middle frame is only passed through.
TEST_F(NavItems, AToggleSwitchesBetweenItsFirstAndLastFrameAndFiresEachTime)
{
    CNavAnimation* pAnimation = Animation({100, 150, 200});
    CNavToggleButton toggle(evxNavKeepOpen, kMask, &window, pAnimation);
    Place(toggle);
    for (int32_t i = 0; i < 3; ++i)
    {
        toggle.OnLButtonDown(0, 15, 15);
        // The press has sent holds of its own; without clearing them the front entry below would
        // not be that of the release.
        window.aHolds.clear();
        toggle.OnLButtonUp(0, 15, 15);
        const bool fOn = i % 2 == 0;
        EXPECT_EQ(toggle.State(), fOn);
        EXPECT_EQ(toggle.Image(), pAnimation->GetFrame(fOn ? 2 : 0));
        // The new state is a hold of its own, sent before the unhighlight's plays.
        ASSERT_FALSE(window.aHolds.empty());
        EXPECT_EQ(window.aHolds.front(), (std::pair<uintptr_t, intptr_t>{fOn ? 1u : 0u, 0}));
    }
    EXPECT_EQ(window.Presses(), (std::vector<int16_t>(3, evxNavKeepOpen)));
    // The third click left the toggle on. A release off its shape must keep that state and add no
    // fourth event.
    toggle.OnLButtonDown(0, 15, 15);
    toggle.OnLButtonUp(0, 100, 15);
    EXPECT_TRUE(toggle.State());
    EXPECT_EQ(window.Presses().size(), 3u);
}

// The press already previews the look that the release will bring: from off it ends on 200, from
// on it ends on 100. The release then stays on that look instead of playing back to the old one.
TEST_F(NavItems, ATogglePlaysTowardsTheOtherLookAndBack)
{
    CNavToggleButton toggle(evxNavKeepOpen, kMask, &window, Animation({100, 150, 200}));
    Place(toggle);
    toggle.OnLButtonDown(0, 15, 15);
    EXPECT_EQ(Drawn().back().second, 200);
    // Released on it: on, and the unhighlight plays towards the on look.
    toggle.OnLButtonUp(0, 15, 15);
    EXPECT_EQ(Drawn().back().second, 200);
    toggle.OnLButtonDown(0, 15, 15);
    EXPECT_EQ(Drawn().back().second, 100);
}

// The click only reports; the selection changes through SetSelected, called by whoever owns the
// group. The image for the selected look is loaded and released along with the button's
// activation, even while it isn't shown.
TEST_F(NavItems, ARadioButtonFiresOnItsReleaseWithoutTakingTheMouse)
{
    CNavImage* pSelected = Image(50);
    CNavRadioButton radio(evxNavFlyMode, kMask, &window, Animation({100, 200}), pSelected);
    Place(radio);
    EXPECT_TRUE(pSelected->IsLoaded());
    radio.OnLButtonDown(0, 15, 15);
    EXPECT_EQ(window.pActive, nullptr);
    EXPECT_TRUE(radio.IsHighlighted());
    radio.OnLButtonUp(0, 15, 15);
    EXPECT_EQ(window.Presses(), (std::vector<int16_t>{evxNavFlyMode}));
    // Kept before the selection replaces it, to check later that deselecting brings back this very
    // image.
    const CNavImage* pUnselected = radio.Image();
    radio.SetSelected(true);
    EXPECT_EQ(radio.Image(), pSelected);
    Drawn();
    // While selected its highlight plays nothing.
    radio.OnLButtonDown(0, 15, 15);
    EXPECT_TRUE(Drawn().empty());
    radio.OnLButtonUp(0, 15, 15);
    // Selecting twice must change nothing. If the second call took the current image for the
    // unselected one, the SetSelected(false) below could not restore the right look.
    radio.SetSelected(true);
    EXPECT_EQ(radio.Image(), pSelected);
    radio.SetSelected(false);
    EXPECT_EQ(radio.Image(), pUnselected);
    radio.Activate(false);
    EXPECT_FALSE(pSelected->IsLoaded());
}

// A control window inside a container window at (100, 200) on the screen, the host's, which hears when its
// menu is to end.
class NavMenuItems : public NavItems
{
protected:
    // The control's rectangle is relative to its container, so its origin on the screen is (100,
    // 200) + (0, 20) = (100, 220).
    NavMenuItems()
    {
        container.Create(nullptr, {100, 200, 700, 300}, true);
        control.Create(&container, {0, 20, 400, 80}, true);
    }

    CvxMessageLogWindow container{host};
    kit::CNavTestWindow control{host};
};

// The button sits at (10, 10) in the control, hence at (110, 230) on the screen, which is what the
// event carries. The handler plays the host's menu loop and runs inside OnLButtonDown, so the loop
// filter exists during it and is gone once the press returns.
TEST_F(NavMenuItems, AMenuButtonAsksForItsMenuAtItsTopLeftCornerOnTheScreen)
{
    CNavMenuButton menu(evxNavViewpointList, kMask, &control, Animation({100, 200}));
    Place(menu);
    bool fFiltered = false;
    control.onEvent = [&](int32_t iDispId)
    {
        // Taking back the capture fires an event as well, and it arrives here too. Without this
        // return the handler would play the menu moves again for it.
        if (iDispId != kNavEventMenuSelected)
            return;
        fFiltered = host.HasMenuLoopFilter();
        // The host's menu loop sees the pointer move over the menu button, then onto the bar beside it.
        host.MenuMessage(evxWmMouseMove, 0, {115, 235});
        EXPECT_TRUE(container.Messages().empty());
        host.MenuMessage(evxWmMouseMove, 0, {300, 250});
    };
    menu.OnLButtonDown(0, 15, 15);
    ASSERT_GE(control.aEvents.size(), 1u);
    EXPECT_EQ(control.aEvents[0], (kit::SvxNavEvent{kNavEventMenuSelected,
                                                    {CvxVariant::Short(evxNavViewpointList),
                                                     CvxVariant::Long(110), CvxVariant::Long(230)}}));
    EXPECT_TRUE(fFiltered);
    EXPECT_FALSE(host.HasMenuLoopFilter());
    // The move onto the bar ended the menu and gave the bar the capture back.
    EXPECT_EQ(std::vector<uint32_t>(container.Messages().begin(), container.Messages().end()),
              (std::vector<uint32_t>{evxWmCancelMode}));
    EXPECT_EQ(host.GetCapture(), &control);
    ASSERT_EQ(control.aEvents.size(), 2u);
    EXPECT_EQ(control.aEvents[1].iDispId, kNavEventSetCapture);
    // The menu has used up the press, so the release that follows fires no button event.
    menu.OnLButtonUp(0, 15, 15);
    EXPECT_TRUE(control.Presses().empty());
}

// The menu loop swallows the release, so the filter has to end the menu and pass the release on to
// the control exactly once. (450, 250) on the screen is (350, 30) in the bar. Unlike after a move,
// nobody keeps the capture.
TEST_F(NavMenuItems, AReleaseDuringTheMenuGoesBackToTheBar)
{
    CNavMenuButton menu(evxNavViewpointList, kMask, &control, Animation({100, 200}));
    Place(menu);
    control.onEvent = [&](int32_t iDispId)
    {
        if (iDispId == kNavEventMenuSelected)
            host.MenuMessage(evxWmLButtonUp, 0, {450, 250});
    };
    menu.OnLButtonDown(0, 15, 15);
    EXPECT_EQ(std::vector<uint32_t>(container.Messages().begin(), container.Messages().end()),
              (std::vector<uint32_t>{evxWmCancelMode}));
    EXPECT_EQ(std::count(control.aMessages.begin(), control.aMessages.end(), evxWmLButtonUp), 1);
    EXPECT_EQ(host.GetCapture(), nullptr);
}

// Code 0 means that the area has no such axis, and enabling it is ignored without a redraw. A real
// change swaps the image and draws it at once; the times stay 0 because no animation runs.
TEST_F(NavItems, ADragAreaShowsTheImageOfItsEnabledAxes)
{
    CNavImage *pNone = Image(10), *pBoth = Image(20), *pHorizontal = Image(30), *pVertical = Image(40);
    CNavDirectionSet directions(
        Image(50), {Animation({60}), nullptr, nullptr, nullptr, Animation({70}), nullptr, nullptr, nullptr});
    // Only a vertical axis: horizontal code 0.
    CNavDragArea pad(evxNavExamineZoomPad, 0, 3, kMask, &window, pNone, pBoth, pHorizontal, pVertical,
                     nullptr, nullptr, &directions);
    EXPECT_EQ(pad.Image(), pVertical);
    Place(pad);
    EXPECT_TRUE(directions.IsLoaded());
    EXPECT_TRUE(pNone->IsLoaded());
    pad.EnableHorizontal(true);
    EXPECT_FALSE(pad.IsHorizontalEnabled());
    EXPECT_EQ(pad.Image(), pVertical);
    EXPECT_TRUE(Drawn().empty());
    pad.EnableVertical(false);
    EXPECT_EQ(pad.Image(), pNone);
    EXPECT_EQ(Drawn(), (std::vector<std::pair<uint32_t, uint8_t>>{{0, 10}}));
    // With no axis enabled there is no direction set to show, so the pressed look falls back to
    // the plain image, grey 10.
    pad.DrawPressed();
    EXPECT_EQ(Drawn(), (std::vector<std::pair<uint32_t, uint8_t>>{{0, 10}}));
    pad.EnableVertical(true);
    pad.DrawPressed();
    // 40 is the vertical image drawn on enabling, 50 the base image of the direction set drawn for
    // the press.
    EXPECT_EQ(Drawn(), (std::vector<std::pair<uint32_t, uint8_t>>{{0, 40}, {0, 50}}));
    EXPECT_EQ(pad.EnabledDirections(), &directions);
    // Hidden, it draws nothing.
    pad.Show(false);
    // The state still changes while hidden; only the drawing is left out.
    pad.EnableVertical(false);
    EXPECT_TRUE(Drawn().empty());
    pad.Activate(false);
    for (CNavImage* p : {pNone, pBoth, pHorizontal, pVertical})
        EXPECT_FALSE(p->IsLoaded());
    EXPECT_FALSE(directions.IsLoaded());
}

// Setting an image on an inactive button just stores it. On an active one the old image is
// released and the new one loaded, so that loads and releases stay paired and deactivation frees
// the image held at that moment.
TEST_F(NavItems, AnImageItemSwapsItsHoldOnlyWhileItHoldsOne)
{
    CNavImage *pA = Image(10), *pB = Image(20);
    CNavButton button(evxNavLevel, kMask, &window, Animation({100}));
    button.SetImage(pA);
    EXPECT_FALSE(pA->IsLoaded());
    Place(button);
    EXPECT_TRUE(pA->IsLoaded());
    button.SetImage(pB);
    EXPECT_FALSE(pA->IsLoaded());
    EXPECT_TRUE(pB->IsLoaded());
    EXPECT_EQ(button.GetRect().Width(), 20);
    button.Activate(false);
    EXPECT_FALSE(pB->IsLoaded());
}

// Without a popup the press itself draws nothing and takes no time: the frames after the explicit
// Highlight() still come at 20 and 40.
TEST_F(NavItems, AnOptionsButtonWithoutAPopupStillPlaysItsPress)
{
    CNavAnimation* pPress = Animation({100, 200});
    CNavOptionsButton options(evxNavOptions, &window, kMask, pPress->GetFrame(0), pPress);
    Place(options);
    EXPECT_TRUE(pPress->IsLoaded());
    options.OnLButtonDown(0, 15, 15);
    EXPECT_TRUE(Drawn().empty());
    options.Highlight();
    EXPECT_EQ(Drawn(), (std::vector<std::pair<uint32_t, uint8_t>>{{20, 100}, {40, 200}}));
    // Set by hand to stand for a button that has the mouse, so that the release can be seen to let
    // go of it.
    window.pActive = &options;
    options.OnLButtonUp(0, 15, 15);
    EXPECT_EQ(Drawn(), (std::vector<std::pair<uint32_t, uint8_t>>{{60, 200}, {80, 100}}));
    EXPECT_EQ(window.pActive, nullptr);
    EXPECT_TRUE(window.Presses().empty());
}

// The bar and the popup have separate tables, and 0 means no tip. The seven pads share one tip,
// while an item found in only one of the two places has 0 in the other.
TEST(NavButtonIds, ToolTipsOnTheBarAndInThePopup)
{
    EXPECT_EQ(NavBarToolTip(evxNavWebLink), 202);
    for (int32_t iPad : {1, 2, 3, 4, 5, 6, 19})
        EXPECT_EQ(NavBarToolTip(iPad), 221) << iPad;
    EXPECT_EQ(NavBarToolTip(evxNavOptions), 209);
    EXPECT_EQ(NavBarToolTip(evxNavKeepOpen), 0);
    EXPECT_EQ(NavPopupToolTip(evxNavKeepOpen), 210);
    EXPECT_EQ(NavPopupToolTip(evxNavMenu), 211);
    EXPECT_EQ(NavPopupToolTip(evxNavGoToObject), 214);
    EXPECT_EQ(NavPopupToolTip(evxNavModeGroup), 0);
    EXPECT_EQ(NavPopupToolTip(evxNavWalkMode), 223);
    EXPECT_EQ(NavPopupToolTip(evxNavFlyMode), 224);
    EXPECT_EQ(NavPopupToolTip(evxNavExamineMode), 225);
    for (int32_t i : {10, 11, 15, 16, 17})
    {
        EXPECT_EQ(NavBarToolTip(i), NavPopupToolTip(i)) << i;
        EXPECT_NE(NavBarToolTip(i), 0) << i;
    }
    // One sum covers both tables for ids that have no tip in either, including a negative one and
    // one far out of range.
    for (int32_t i : {-1, 12, 21, 22, 1000})
        EXPECT_EQ(NavBarToolTip(i) + NavPopupToolTip(i), 0) << i;
}

} // namespace
} // namespace Quillomere
