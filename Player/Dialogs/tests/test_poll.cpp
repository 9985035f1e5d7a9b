// Dialog events from the keyboard and the pointer: the target under the pointer, presses, clicks and double
// clicks by the timing settings, repeats, leaving and entering regions, keys, capture and owner groups.
#include "Dialogs/tests/dialog_fixture.h"
#include "Engine/clock.h"

namespace Quillomere::Test
{
namespace
{

// Items whose one region takes the event mask in their value field.
int32_t MaskedRegion(DialogSystem& s, ItemMessage& m)
{
    if (m.iCode == ItemCode::kInitialise)
        s.AddWholeItemRegion(m, 0, static_cast<uint16_t>(s.GetItemField(*m.pBlock, m.item, 11)));
    return 0;
}

const char* const kDialogs = R"(
dialog P type=1 x=0 y=0 w=200 h=100
  item 1 type=6 x=10 y=10 w=60 h=30 flags=0x8000 value=0x23E
  item 2 type=6 x=70 y=10 w=60 h=30 flags=0x8000 value=0x11E
  item 3 type=6 x=10 y=50 w=60 h=30 flags=0xC000 value=0x3E
end
dialog Q type=1 x=150 y=0 w=100 h=100
  item 1 type=6 x=0 y=0 w=100 h=100 flags=0x8000 value=0x3E
end
)";

struct PollBench : DialogBench
{
    ResourceBlock block = BlockOfText(kDialogs);
    ManualClock clock;
    ScriptedDialogInput input;
    int32_t iP = 0;
    PollBench()
    {
        system.handlers[6] = MaskedRegion;
        system.pClock = &clock;
        system.pInput = &input;
        iP = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, "P"));
    }
    // Puts the pointer on an item's top-left corner plus an offset.
    void PointAt(int32_t iDialog, int32_t iItem, int16_t dx = 0, int16_t dy = 0)
    {
        const ItemState& state = system.Entry(iDialog)->states[iItem];
        input.x = static_cast<int16_t>(state.left + 2 + dx);
        input.y = static_cast<int16_t>(state.top + 2 + dy);
    }
    uint16_t Poll() { return system.PollDialogEvent().uKind; }
};

TEST(PollDialogEvent, ReleasesAreClicksOnlyWhenSoonAndNearEnough)
{
    struct Case
    {
        uint32_t uHeldMs;
        int16_t dx, dy;
        uint16_t uKind;
    } const cases[] = {
        {250, 0, 0, 16}, {150, 4, 0, 64}, {150, 5, 0, 16}, {200, 0, 0, 64},
        {201, 0, 0, 16}, {0, -4, 0, 64},  {0, 3, 3, 16},   {10, 0, -5, 16},
    };
    for (const Case& c : cases)
    {
        PollBench bench;
        ASSERT_TRUE(bench.iP);
        bench.PointAt(bench.iP, 1, 10, 10);
        EXPECT_EQ(bench.Poll(), 2) << "entered";
        bench.input.iButtons = 1;
        DialogEvent press = bench.system.PollDialogEvent();
        EXPECT_EQ(press.uKind, 8);
        EXPECT_EQ((std::array{press.iButtons, press.iCharacter, press.iTargetItem}),
                  (std::array<int16_t, 3>{1, 1, 1}));
        bench.clock.Advance(c.uHeldMs);
        bench.PointAt(bench.iP, 1, static_cast<int16_t>(10 + c.dx), static_cast<int16_t>(10 + c.dy));
        bench.input.iButtons = 0;
        DialogEvent release = bench.system.PollDialogEvent();
        EXPECT_EQ(release.uKind, c.uKind) << c.uHeldMs << " ms, " << c.dx << ", " << c.dy;
        EXPECT_EQ((std::array{release.iButtons, release.iCharacter}), (std::array<int16_t, 2>{0, 1}));
        EXPECT_EQ(release.uTime, c.uHeldMs);
    }
}

TEST(PollDialogEvent, SecondClickSoonAfterTheFirstIsADoubleClick)
{
    PollBench bench;
    DialogSystem& s = bench.system;
    bench.PointAt(bench.iP, 1);
    bench.Poll();
    auto click = [&](uint32_t uGapMs)
    {
        bench.clock.Advance(uGapMs);
        bench.input.iButtons = 1;
        EXPECT_EQ(bench.Poll(), 8);
        bench.clock.Advance(50);
        bench.input.iButtons = 0;
        return bench.Poll();
    };
    EXPECT_EQ(click(0), 64);
    EXPECT_EQ(click(100), 128);
    EXPECT_EQ(click(1000), 64) << "long after the last click";
    EXPECT_EQ(click(500), 64) << "the last click was pressed 550 ms before this release";
    // A second button pressed over the first one's hold is its own press and becomes the press record, so
    // releasing the first button soon after is a click of the first button with the second still held.
    bench.clock.Advance(1000);
    bench.input.iButtons = 1;
    EXPECT_EQ(bench.Poll(), 8);
    bench.input.iButtons = 3;
    DialogEvent e = s.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 3>{e.uKind, e.iButtons, e.iCharacter}), (std::array<int32_t, 3>{8, 3, 2}));
    bench.input.iButtons = 2;
    e = s.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 3>{e.uKind, e.iButtons, e.iCharacter}),
              (std::array<int32_t, 3>{64, 2, 1}));
}

TEST(PollDialogEvent, HeldButtonRepeatsAfterTheDelayThenEachInterval)
{
    PollBench bench;
    bench.PointAt(bench.iP, 1);
    bench.Poll();
    bench.input.iButtons = 1;
    EXPECT_EQ(bench.Poll(), 8);
    std::vector<uint16_t> kinds;
    for (uint32_t ms : {0u, 300u, 1u, 80u, 1u, 80u, 1u})
    {
        bench.clock.Advance(ms);
        kinds.push_back(bench.Poll());
    }
    EXPECT_EQ(kinds, (std::vector<uint16_t>{1, 1, 32, 1, 32, 1, 32}));

    // A region without the repeat bit only reports that nothing changed.
    PollBench other;
    other.PointAt(other.iP, 2);
    other.Poll();
    other.input.iButtons = 1;
    other.Poll();
    other.clock.Advance(2000);
    other.Poll();
    other.clock.Advance(2000);
    EXPECT_EQ(other.Poll(), 1);
}

TEST(PollDialogEvent, LeavingOneRegionForAnotherReportsTheFirstThenEntersTheSecond)
{
    PollBench bench;
    DialogSystem& s = bench.system;
    bench.PointAt(bench.iP, 1);
    DialogEvent e = s.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 3>{e.uKind, e.iTargetDialog, e.iTargetItem}),
              (std::array<int32_t, 3>{2, bench.iP, 1}));
    bench.PointAt(bench.iP, 2);
    e = s.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 3>{e.uKind, e.iTargetDialog, e.iTargetItem}),
              (std::array<int32_t, 3>{4, bench.iP, 1}));
    e = s.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 4>{e.uKind, e.iTargetDialog, e.iTargetItem, e.uRegionMask}),
              (std::array<int32_t, 4>{2, bench.iP, 2, 0x11E}));
    // Moves count only inside a region that asks for them.
    bench.PointAt(bench.iP, 2, 5, 5);
    EXPECT_EQ(bench.Poll(), 0x100);
    bench.PointAt(bench.iP, 2, 5, 5);
    EXPECT_EQ(bench.Poll(), 1);
    bench.PointAt(bench.iP, 2);
    bench.Poll();
    bench.PointAt(bench.iP, 1);
    bench.Poll();
    bench.Poll();
    bench.PointAt(bench.iP, 1, 5, 5);
    EXPECT_EQ(bench.Poll(), 1);

    // A hidden item is not hit; over the dialog's bare root there is no target, so the pointer leaves.
    bench.PointAt(bench.iP, 3);
    e = s.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 2>{e.uKind, e.iTargetItem}), (std::array<int32_t, 2>{4, 1}));
    e = s.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 2>{e.uKind, e.iTargetDialog}), (std::array<int32_t, 2>{1, -1}));
}

TEST(PollDialogEvent, OnlyTheTopDialogUnderThePointerIsSearched)
{
    PollBench bench;
    DialogSystem& s = bench.system;
    int32_t iQ = s.OpenDialogRecord(bench.block, s.FindDialogInBlock(&bench.block, "Q"));
    ASSERT_TRUE(iQ);
    // Item 2 of P lies partly under Q: where Q covers it, Q's item is the target.
    bench.input.x = 160;
    bench.input.y = 20;
    DialogEvent e = s.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 2>{e.iTargetDialog, e.iTargetItem}), (std::array<int32_t, 2>{iQ, 1}));
}

TEST(PollDialogEvent, KeysCaptureAndGroupsDecideTheTarget)
{
    PollBench bench;
    DialogSystem& s = bench.system;
    bench.PointAt(bench.iP, 1);
    bench.Poll();

    // A waiting key is fetched with a snapshot of the key states and keeps the previous target.
    s.abKeyState[65] = 1;
    bench.input.keys.push_back({'a', 30, 0x4});
    bench.PointAt(bench.iP, 2);
    DialogEvent e = s.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 5>{e.uKind, e.iCharacter, e.iKeyCode, e.iModifiers, e.iTargetItem}),
              (std::array<int32_t, 5>{0x200, 'a', 30, 0x4, 1}));
    EXPECT_TRUE(s.bKeyTaken);
    EXPECT_EQ(s.abKeySnapshot[65], 1);
    EXPECT_TRUE(bench.input.keys.empty());

    // While a drag holds the capture, the dragged item stays the target off its regions.
    s.bPointerCapture = true;
    bench.input.iButtons = 1;
    e = s.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 2>{e.uKind, e.iTargetItem}), (std::array<int32_t, 2>{8, 1}));
    bench.input.x = 300;
    bench.input.y = 190;
    e = s.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 2>{e.uKind, e.iTargetItem}), (std::array<int32_t, 2>{1, 1}));
    s.bPointerCapture = false;
    bench.input.iButtons = 0;

    // A dialog of group 1 gets nothing while the current group is 0, and its keys stay waiting.
    PollBench grouped;
    DialogSystem& g = grouped.system;
    g.CloseDialogue(grouped.iP);
    EXPECT_EQ(g.SetDialogGroup(1), 0);
    int32_t iP = g.OpenDialogRecord(grouped.block, g.FindDialogInBlock(&grouped.block, "P"));
    EXPECT_EQ(g.SetDialogGroup(0), 1);
    ASSERT_TRUE(g.SetFocus(iP, 1));
    EXPECT_FALSE(g.DialogInGroup(iP));
    EXPECT_TRUE(g.DialogInGroup(0));
    grouped.PointAt(iP, 1);
    EXPECT_EQ(grouped.Poll(), 0);
    grouped.input.iButtons = 1;
    EXPECT_EQ(grouped.Poll(), 0);
    grouped.input.keys.push_back({'x', 45, 0});
    e = g.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 2>{e.uKind, e.iCharacter}), (std::array<int32_t, 2>{0, 0}));
    EXPECT_EQ(grouped.input.keys.size(), 1u);
    g.SetDialogGroup(1);
    e = g.PollDialogEvent();
    EXPECT_EQ((std::array<int32_t, 2>{e.uKind, e.iCharacter}), (std::array<int32_t, 2>{0x200, 'x'}));
}

} // namespace
} // namespace Quillomere::Test
