// The headless host: every hook answers with what was set and records what it was asked; presses and menu
// messages reach their watcher and filter; the outline frames cancel by exclusive or; the capture is
// forgotten with its window; the fake clock moves only when waited on.
#include "Controls/headlesshost.h"
#include "Controls/window.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quillomere
{
namespace
{

TEST(HeadlessHost, AnswersWithTheValuesSet)
{
    CvxHeadlessHost host;
    EXPECT_FALSE(host.IsKeyDown(EvxModifierKey::Shift));
    host.SetKeyDown(EvxModifierKey::Control, true);
    EXPECT_TRUE(host.IsKeyDown(EvxModifierKey::Control));
    EXPECT_FALSE(host.IsKeyDown(EvxModifierKey::Shift));
    host.SetDialogBaseUnits(0x0014000A);
    EXPECT_EQ(host.DialogBaseUnits() & 0xFFFF, 10u);
    host.SetScreen({0, 0, 800, 600}, {0, 0, 800, 570});
    EXPECT_EQ(host.WorkArea(), (SvxRect{0, 0, 800, 570}));
    host.SetDialogResult(7);
    const SvxDialogTemplate help{1617, u"Help", false, {0, 0, 186, 112}, u"MS Sans Serif", 8, {}};
    EXPECT_EQ(host.RunModalDialog(help, nullptr), 7);
    EXPECT_EQ(std::vector<uint16_t>(host.Dialogs().begin(), host.Dialogs().end()),
              (std::vector<uint16_t>{1617}));
    EXPECT_EQ(host.LastDialog(), &help);
    CvxWindow window(host);
    host.RelayToolTipMessage(window, evxWmMouseMove, 0, 0);
    host.HideToolTip();
    host.ActivateToolTips(false);
    EXPECT_EQ(host.ToolTips().cRelayed, 1);
    EXPECT_EQ(host.ToolTips().cHidden, 1);
    EXPECT_FALSE(host.ToolTipsActive());
}

TEST(HeadlessHost, TellsTopLevelWindowsWhenTheButtonFaceChanges)
{
    CvxHeadlessHost host;
    CvxMessageLogWindow top(host), child(host);
    top.Create(nullptr, {0, 0, 10, 10}, false);
    child.Create(&top, {0, 0, 5, 5}, true);
    host.ChangeButtonFace(host.ButtonFaceColour());
    EXPECT_TRUE(top.Messages().empty());
    host.ChangeButtonFace(MakeColorRef(1, 2, 3));
    EXPECT_EQ(host.ButtonFaceColour(), 0x030201u);
    EXPECT_EQ(std::vector<uint32_t>(top.Messages().begin(), top.Messages().end()),
              (std::vector<uint32_t>{evxWmSysColorChange}));
    EXPECT_TRUE(child.Messages().empty());
}

TEST(HeadlessHost, TellsAChildThatWatchesTheColoursOnceUntilItStopsOrGoes)
{
    CvxHeadlessHost host;
    CvxMessageLogWindow top(host), child(host), other(host);
    top.Create(nullptr, {0, 0, 10, 10}, true);
    child.Create(&top, {0, 0, 5, 5}, true);
    other.Create(&top, {5, 0, 10, 5}, true);
    host.WatchSysColours(child);
    host.WatchSysColours(child);
    host.WatchSysColours(top); // a top-level window hears it once all the same
    host.WatchSysColours(other);
    other.Destroy();
    host.ChangeButtonFace(MakeColorRef(9, 9, 9));
    EXPECT_EQ(child.Messages().size(), 1u);
    EXPECT_EQ(top.Messages().size(), 1u);
    EXPECT_TRUE(other.Messages().empty());
    host.UnwatchSysColours(child);
    host.ChangeButtonFace(MakeColorRef(8, 8, 8));
    EXPECT_EQ(child.Messages().size(), 1u);
}

TEST(HeadlessHost, OwnsTheCaptureAndForgetsADestroyedHolder)
{
    CvxHeadlessHost host;
    CvxWindow a(host), b(host);
    a.Create(nullptr, {0, 0, 10, 10}, true);
    b.Create(nullptr, {0, 0, 10, 10}, true);
    host.SetCapture(a);
    EXPECT_EQ(host.GetCapture(), &a);
    host.SetCapture(b);
    b.Destroy();
    EXPECT_EQ(host.GetCapture(), nullptr);
    EXPECT_EQ(std::vector<CvxWindow*>(host.CaptureChanges().begin(), host.CaptureChanges().end()),
              (std::vector<CvxWindow*>{&a, &b, nullptr}));
}

TEST(HeadlessHost, TellsTheHolderThatLosesTheCaptureWhoHasItNow)
{
    CvxHeadlessHost host;
    CvxMessageLogWindow a(host), b(host);
    a.Create(nullptr, {0, 0, 10, 10}, true);
    b.Create(nullptr, {0, 0, 10, 10}, true);
    host.SetCapture(a);
    host.SetCapture(a);
    EXPECT_TRUE(a.Messages().empty()) << "taking it again loses nothing";
    host.SetCapture(b);
    host.ReleaseCapture();
    host.LoseCapture();
    EXPECT_EQ(std::vector<uint32_t>(a.Messages().begin(), a.Messages().end()),
              (std::vector<uint32_t>{evxWmCaptureChanged}));
    EXPECT_EQ(std::vector<uint32_t>(b.Messages().begin(), b.Messages().end()),
              (std::vector<uint32_t>{evxWmCaptureChanged}));
    host.SetCapture(b);
    host.LoseCapture();
    EXPECT_EQ(b.Messages().size(), 2u);
    EXPECT_EQ(host.GetCapture(), nullptr);
}

struct CvxPressLog : CvxPressWatcher, CvxMenuLoopFilter
{
    void OnPress(uint32_t uMessage, CvxWindow* pTarget) override { aPresses.push_back({uMessage, pTarget}); }
    void OnMenuMessage(uint32_t uMessage, uintptr_t, intptr_t lParam) override
    {
        aMenu.push_back({uMessage, PointOfParam(lParam)});
    }
    std::vector<std::pair<uint32_t, CvxWindow*>> aPresses;
    std::vector<std::pair<uint32_t, SvxPoint>> aMenu;
};

TEST(HeadlessHost, HandsPressesAndMenuMessagesToTheirWatchers)
{
    CvxHeadlessHost host;
    CvxWindow popup(host);
    popup.Create(nullptr, {100, 100, 200, 150}, true);
    CvxPressLog log;
    host.Press(evxWmLButtonDown, {10, 10});
    EXPECT_TRUE(log.aPresses.empty());
    ASSERT_TRUE(host.InstallPressWatcher(log));
    host.Press(evxWmRButtonDown, {10, 10});
    host.Press(evxWmLButtonUp, {150, 120});
    EXPECT_EQ(log.aPresses, (std::vector<std::pair<uint32_t, CvxWindow*>>{{evxWmRButtonDown, nullptr},
                                                                          {evxWmLButtonUp, &popup}}));
    host.RemovePressWatcher();
    EXPECT_FALSE(host.HasPressWatcher());
    ASSERT_TRUE(host.InstallMenuLoopFilter(log));
    host.MenuMessage(evxWmMouseMove, 0, {-3, 700});
    EXPECT_EQ(log.aMenu.size(), 1u);
    EXPECT_EQ(log.aMenu[0].second, (SvxPoint{-3, 700}));
    host.RemoveMenuLoopFilter();
    host.SetHooksFail(true);
    EXPECT_FALSE(host.InstallPressWatcher(log));
    EXPECT_FALSE(host.InstallMenuLoopFilter(log));
}

TEST(HeadlessHost, OutlineFramesCancelWhenDrawnTwice)
{
    CvxHeadlessHost host;
    ASSERT_TRUE(host.BeginOutline());
    host.ConfineCursor(host.WorkArea());
    CvxRegion rgn = CvxRegion::FromRect({0, 0, 10, 10});
    host.FrameOutline(rgn, 4, 4);
    CvxRegion moved = rgn;
    moved.Offset(5, 0);
    host.FrameOutline(rgn, 4, 4);
    host.FrameOutline(moved, 4, 4);
    ASSERT_EQ(host.OutlineFrames().size(), 1u);
    EXPECT_EQ(host.OutlineFrames()[0], moved);
    EXPECT_TRUE(host.CursorConfinement());
    host.EndOutline();
    host.ReleaseCursor();
    EXPECT_FALSE(host.OutlineBegun());
    EXPECT_FALSE(host.CursorConfinement());
}

TEST(FakeClock, MovesOnlyWhenWaitedOn)
{
    CvxFakeClock clock;
    EXPECT_EQ(clock.Milliseconds(), 0u);
    clock.WaitForPulse(20, 50);
    clock.SetPulsing(false);
    clock.WaitForPulse(20, 50);
    clock.Advance(5);
    clock.SetPulsing(true);
    clock.WaitForPulse(80, 50);
    EXPECT_EQ(clock.Milliseconds(), 125u);
    EXPECT_EQ(std::vector<uint32_t>(clock.Waits().begin(), clock.Waits().end()),
              (std::vector<uint32_t>{20, 70, 125}));
}

} // namespace
} // namespace Quillomere
