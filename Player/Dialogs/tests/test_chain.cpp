// The dialog chain's own operations: closing by name, all at once or the focus chain, opening the dialog an
// activated item names, dragging a dialog to a new place, the per-pass redraw of floating dialogs, and the
// timing and colours read from the configuration's dialog settings.
#include "Dialogs/tests/dialog_fixture.h"
#include "Engine/clock.h"

namespace Quillomere::Test
{
namespace
{

const char* const kDialogs = R"(
dialog A type=2 x=10 y=10 w=120 h=80 paper=7 ink=1 border=2 options=0x20 answer=0x58000002
  item 1 type=6 x=10 y=10 w=60 h=16 flags=0x18000 paper=9 ink=1 text="drag me"
  item 2 type=6 x=10 y=40 w=60 h=16 flags=0x8009840 paper=3 ink=1 text="More" answer="B"
  item 3 type=6 x=80 y=40 w=30 h=16 flags=0x9842 paper=3 ink=1 text="Swap" answer="C"
end
dialog B type=1 x=60 y=40 w=120 h=80 paper=12 ink=1 border=2 answer=0x58000002
  item 1 type=6 x=10 y=10 w=60 h=16 flags=0x9840 paper=3 ink=1 text="B one" answer=0x58000001
end
dialog C type=1 x=150 y=20 w=100 h=60 paper=5 ink=1 border=2 answer=0x58000002
  item 1 type=6 x=10 y=10 w=60 h=16 flags=0x9840 paper=3 ink=1 text="C one" answer=0x58000001
end
dialog F type=1 x=200 y=100 w=60 h=40 paper=6 ink=1 options=0x15
end
)";

struct ChainBench : UserBench
{
    ChainBench() : UserBench(kDialogs) { FillPattern(); }
    int32_t Open(const char* pszName)
    {
        int32_t d = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, pszName));
        system.DrawDialog(d);
        return d;
    }
    std::string NameOf(int32_t d) { return system.GetItemString(block, system.Entry(d)->dialog, 9); }
};

TEST(DialogChain, ClosingByNameAllOrTheFocusChain)
{
    ChainBench bench;
    DialogSystem& s = bench.system;
    std::vector<uint8_t> base = bench.driver.Working();
    bench.Open("A");
    int32_t iB = bench.Open("B");
    bench.Open("C");
    EXPECT_EQ(s.CloseDialogueByName("B"), 1);
    ASSERT_EQ(s.open.size(), 2u);
    EXPECT_EQ(bench.NameOf(2), "C");
    EXPECT_EQ(s.CloseDialogueByName("B"), 0) << "no longer open";
    EXPECT_EQ(s.CloseDialogueByName("NOSUCH"), 0);
    EXPECT_EQ(s.CloseAllDialogs(), 2);
    EXPECT_TRUE(s.open.empty());
    EXPECT_EQ(bench.driver.Working(), base);
    EXPECT_EQ(s.CloseAllDialogs(), 0);

    // The focus chain: A with its child B, and C beside them; the chain goes, C stays.
    int32_t iA = bench.Open("A");
    iB = bench.Open("B");
    bench.Open("C");
    s.Entry(iA)->iChild = static_cast<int16_t>(iB);
    s.Entry(iB)->iParent = static_cast<int16_t>(iA);
    ASSERT_EQ(s.SetFocus(iB, 1), 1);
    s.xNextDialog = s.yNextDialog = 50;
    s.CloseFocusDialogChain();
    ASSERT_EQ(s.open.size(), 1u);
    EXPECT_EQ(bench.NameOf(1), "C");
    EXPECT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}), (std::pair<int16_t, int16_t>{0, 0}));
    EXPECT_EQ(s.xNextDialog, -1);
}

TEST(DialogChain, AnActivatedItemOpensTheDialogItNamesAsAChildOrInItsPlace)
{
    // "More" (item 2) opens B below A; B's own button then answers and the loop goes on in A, whose Swap
    // (item 3) closes A and opens C, whose button ends the loop.
    ChainBench bench;
    DialogSystem& s = bench.system;
    // The pointer arrives over each button before it presses it.
    bench.steps = {{50, 40, 60, 0, 0},   {100, 40, 60, 1, 0},  {150, 40, 60, 0, 0},  {250, 80, 60, 0, 0},
                   {300, 80, 60, 1, 0},  {350, 80, 60, 0, 0},  {450, 100, 60, 0, 0}, {500, 100, 60, 1, 0},
                   {550, 100, 60, 0, 0}, {650, 170, 40, 0, 0}, {700, 170, 40, 1, 0}, {750, 170, 40, 0, 0}};
    std::vector<std::vector<std::string>> seen;
    auto pump = s.pumpMessages;
    s.pumpMessages = [&]
    {
        std::vector<std::string> names;
        for (int32_t d = 1; d <= static_cast<int32_t>(s.open.size()); ++d)
            names.push_back(bench.NameOf(d));
        if (seen.empty() || seen.back() != names)
            seen.push_back(names);
        return pump();
    };
    EXPECT_EQ(s.OpenDialogue("A"), kAnswerFirst);
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"A"}, {"A", "B"}, {"A"}, {"C"}}));
    EXPECT_TRUE(s.open.empty());
}

TEST(DialogChain, DraggingMovesTheDialogAndRestoresWhatItUncovers)
{
    ChainBench bench;
    DialogSystem& s = bench.system;
    std::vector<uint8_t> base = bench.driver.Working();
    // A drawn straight at its new place over the same background, for comparison.
    ChainBench expected;
    uint32_t dialog = expected.system.FindDialogInBlock(&expected.block, "A");
    expected.system.SetItemField(expected.block, dialog, 1, 40);
    expected.system.SetItemField(expected.block, dialog, 2, 30);

    // Press on "drag me" at (30, 28), drag by (+30, +20) through a few places, release.
    bench.steps = {{50, 30, 28, 0, 0},  {100, 30, 28, 1, 0}, {200, 50, 30, 1, 0},
                   {300, 60, 48, 1, 0}, {400, 60, 48, 0, 0}, {600, 0, 0, 0, 27}};
    EXPECT_EQ(s.OpenDialogue("A"), kAnswerCancel) << "Escape ends the loop through the root";
    EXPECT_EQ(s.GetItemField(bench.block, s.FindDialogInBlock(&bench.block, "A"), 1), 40);
    EXPECT_EQ(s.GetItemField(bench.block, s.FindDialogInBlock(&bench.block, "A"), 2), 30);
    EXPECT_EQ(bench.driver.Working(), base) << "closing at the new place leaves the background exactly";

    // The moved dialog on the screen is the dialog drawn there.
    bench.iNext = 0;
    bench.clock.Set(0);
    s.SetItemField(bench.block, s.FindDialogInBlock(&bench.block, "A"), 1, 10);
    s.SetItemField(bench.block, s.FindDialogInBlock(&bench.block, "A"), 2, 10);
    s.bInFrame = false;
    ASSERT_EQ(s.OpenDialogue("A"), -1);
    bench.input.x = 30, bench.input.y = 28, bench.input.iButtons = 1;
    DialogEvent press;
    press.uKind = 8;
    press.x = 30, press.y = 28;
    press.iCharacter = 1;
    bench.steps = {{bench.clock.Milliseconds() + 50, 60, 48, 1, 0},
                   {bench.clock.Milliseconds() + 100, 60, 48, 0, 0}};
    EXPECT_TRUE(s.MoveDialog(1, press));
    expected.system.bInFrame = false;
    ASSERT_EQ(expected.system.OpenDialogue("A"), -1);
    EXPECT_EQ(bench.driver.Working(), expected.driver.Working());
    const ItemState& root = s.Entry(1)->states[0];
    EXPECT_EQ((std::array<int32_t, 4>{root.left, root.top, root.right, root.bottom}),
              (std::array<int32_t, 4>{40, 30, 159, 109}));

    // Escape during the drag puts it back where it was.
    std::vector<uint8_t> before = bench.driver.Working();
    bench.input.x = 50, bench.input.y = 38, bench.input.iButtons = 1;
    press.x = 50, press.y = 38;
    bench.iNext = 0;
    bench.steps = {{bench.clock.Milliseconds() + 50, 90, 60, 1, 0},
                   {bench.clock.Milliseconds() + 100, 90, 60, 1, 27}};
    EXPECT_FALSE(s.MoveDialog(1, press));
    EXPECT_EQ(bench.driver.Working(), before);
}

TEST(DialogChain, DraggingKeepsTheDialogOnTheScreen)
{
    ChainBench bench;
    DialogSystem& s = bench.system;
    int32_t d = bench.Open("A");
    bench.input.x = 30, bench.input.y = 28, bench.input.iButtons = 1;
    DialogEvent press;
    press.x = 30, press.y = 28;
    bench.steps = {{50, -100, -100, 1, 0}, {100, -100, -100, 0, 0}};
    EXPECT_TRUE(s.MoveDialog(d, press));
    const ItemState& root = s.Entry(d)->states[0];
    EXPECT_EQ((std::pair{root.left, root.top}), (std::pair<int16_t, int16_t>{0, 0}));
    bench.steps = {{bench.clock.Milliseconds() + 50, 1000, 1000, 1, 0},
                   {bench.clock.Milliseconds() + 100, 1000, 1000, 0, 0}};
    bench.iNext = 0;
    bench.input.iButtons = 1;
    press.x = 5, press.y = 5;
    EXPECT_TRUE(s.MoveDialog(d, press));
    EXPECT_EQ((std::pair{root.right, root.bottom}), (std::pair<int16_t, int16_t>{319, 199}));
}

TEST(DialogChain, AFloatingDialogGivesTheFrameItsPlaceAndComesBackOverTheNewView)
{
    ChainBench bench;
    DialogSystem& s = bench.system;
    std::vector<uint8_t> base = bench.driver.Working();
    s.bInFrame = false;
    ASSERT_EQ(s.OpenDialogue("F"), -1);
    EXPECT_EQ(bench.driver.Working(), base)
        << "handed back to the frame, the floating dialog is off the screen";
    // The frame draws a new view; the next pass puts the dialog over it.
    bench.surface.FillRect(0, 0, 319, 199, 42, 6);
    std::vector<uint8_t> view = bench.driver.Working();
    s.RedrawPassDialogs();
    EXPECT_NE(bench.driver.Working(), view);
    EXPECT_EQ(bench.Pixel(210, 110), s.ResolveColour(6)) << "the dialog is drawn";
    EXPECT_EQ(bench.Pixel(100, 50), 42);
    s.RestoreFloatingDialogs();
    EXPECT_EQ(bench.driver.Working(), view) << "what it covered is the new view";
    s.RedrawPassDialogs();
    EXPECT_EQ(s.CloseDialogueByName("F"), 1);
    EXPECT_EQ(bench.driver.Working(), view);
}

TEST(DialogChain, TheConfigurationsDialogSettingsGiveTheTimingAndTheColours)
{
    ChainBench bench;
    DialogSystem& s = bench.system;
    std::vector<uint8_t> record(89, 0);
    for (int32_t i = 0; i < 41; ++i)
        record[34 + i] = static_cast<uint8_t>(100 + i);
    const int16_t aiTiming[] = {300, 25, 100, 4, 200, 50, 20};
    for (int32_t i = 0; i < 7; ++i)
        StoreI16(record.data() + 75 + 2 * i, aiTiming[i]);
    s.ApplyDialogSettings(record.data(), static_cast<uint32_t>(record.size()));
    EXPECT_EQ(s.timing.iDoubleClickMs, 300);
    EXPECT_EQ(s.timing.iDoubleClickDistance, 25);
    EXPECT_EQ(s.timing.iClickMs, 100);
    EXPECT_EQ(s.timing.iClickDistance, 4);
    EXPECT_EQ(s.timing.iRepeatDelayMs, 200);
    EXPECT_EQ(s.timing.iRepeatIntervalMs, 50);
    EXPECT_EQ(s.timing.iDragScrollMs, 20);
    EXPECT_EQ(s.ResolveColour(256 + 3), 103);

    // A short record changes only what it holds.
    DialogSystem fresh;
    fresh.ApplyDialogSettings(record.data(), 79);
    EXPECT_EQ(fresh.timing.iDoubleClickMs, 300);
    EXPECT_EQ(fresh.timing.iDoubleClickDistance, 25);
    EXPECT_EQ(fresh.timing.iClickMs, 200);
    EXPECT_EQ(fresh.timing.iDragScrollMs, 50);

    // The click time now is 100 ms: a release 150 ms after the press is a plain release.
    bench.Open("B");
    bench.input.x = 80, bench.input.y = 60;
    s.PollDialogEvent();
    bench.input.iButtons = 1;
    EXPECT_EQ(s.PollDialogEvent().uKind, 8);
    bench.clock.Advance(150);
    bench.input.iButtons = 0;
    EXPECT_EQ(s.PollDialogEvent().uKind, 16);
}

} // namespace
} // namespace Quillomere::Test
