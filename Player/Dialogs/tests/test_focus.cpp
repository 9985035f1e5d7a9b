// The focus: moving it with the consent of the item that loses it, the relations both sides are told, and
// the TAB stops and default items it may go to.
#include "Dialogs/tests/dialog_fixture.h"

#include <functional>

namespace Quillomere::Test
{
namespace
{

// Every focus-change message an item gets: dialog, item, phase, relation. Items whose value field holds 1
// refuse to let the focus go.
struct FocusTrace
{
    // The trace is shared by all benches, so each bench clears it once its dialogs are open, and a
    // test clears it again before each move it wants to check alone.
    static inline std::vector<std::array<int32_t, 4>> seen;
    static int32_t Handler(DialogSystem& s, ItemMessage& m)
    {
        // Each item covers itself with a region when it is initialised. A key event later takes
        // its region number and mask from there, so these bits must match kMask in the event
        // tests.
        if (m.iCode == ItemCode::kInitialise)
            s.AddWholeItemRegion(m, -1, 8 | 16 | 64 | 512);
        if (m.iCode != ItemCode::kFocusChange)
            return 0;
        seen.push_back({m.iDialog, m.iItem, m.aiTail[0], m.aiTail[1]});
        // Phase 1 asks the item that loses the focus and phase 2 tells the one that gains it. Only
        // phase 1 can be answered with a refusal, so an item whose value is 1 can still receive
        // the focus.
        return m.aiTail[0] == 1 && s.GetItemField(*m.pBlock, m.item, 11) == 1 ? 1 : 0;
    }
};

// Read with the texts and the tests, 0x8000 marks a TAB stop, 0x4000 a disabled item, 0x40000000 a
// hidden one and 8 the default item. Item 4 is not hidden itself, only its parent 3 is. Item 5
// starts with value 1 and so holds on to the focus until a test clears it.
const char* const kDialogs = R"(
dialog A type=1 x=0 y=0 w=200 h=100
  item 1 type=6 x=0 y=0 w=20 h=10 flags=0x8000 text="one"
  item 2 type=6 x=0 y=10 w=20 h=10 flags=0xC000 text="disabled"
  item 3 type=5 x=0 y=20 w=100 h=40 flags=0x40000100
  item 4 type=6 parent=3 x=0 y=0 w=20 h=10 flags=0x8000 text="in a hidden panel"
  item 5 type=6 x=0 y=70 w=20 h=10 flags=0x8008 text="default" value=1
  item 6 type=6 x=30 y=70 w=20 h=10 flags=0x40000008 text="default, hidden"
end
dialog B type=1 x=0 y=0 w=100 h=100
  item 1 type=6 x=0 y=0 w=20 h=10 flags=0x8000 text="b1"
end
dialog C type=1 x=0 y=0 w=100 h=100
  item 1 type=6 x=0 y=0 w=20 h=10 text="no TAB stop"
end
)";

struct FocusBench : DialogBench
{
    ResourceBlock block = BlockOfText(kDialogs);
    int32_t iA = 0, iB = 0, iC = 0;
    FocusBench()
    {
        // The handlers must be installed before the dialogs open, since the items add their
        // regions on the initialise message. Type 0 is the background root, whose messages show up
        // as dialog 0, item 0.
        system.handlers[6] = FocusTrace::Handler;
        system.handlers[0] = FocusTrace::Handler;
        iA = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, "A"));
        iB = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, "B"));
        iC = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, "C"));
        FocusTrace::seen.clear();
    }
};

TEST(Focus, MovesWithConsentAndTellsBothSidesTheirRelation)
{
    FocusBench bench;
    DialogSystem& s = bench.system;
    ASSERT_TRUE(bench.iA && bench.iB && bench.iC);
    // From the background: the background root is asked, then the item told; the relation is mirrored.
    EXPECT_EQ(s.SetFocus(bench.iA, 1), 1);
    // Each entry is dialog, item, phase, relation. The background sees the target as 1 (below it),
    // the target sees the background as -1.
    EXPECT_EQ(FocusTrace::seen, (std::vector<std::array<int32_t, 4>>{{0, 0, 1, 1}, {bench.iA, 1, 2, -1}}));
    EXPECT_EQ(s.SetFocus(bench.iA, 1), 1) << "already there";
    EXPECT_EQ(FocusTrace::seen.size(), 2u) << "no message when the focus does not move";

    // Within a dialog the relation is 2 on both sides; an item holding 1 keeps the focus.
    FocusTrace::seen.clear();
    EXPECT_EQ(s.SetFocus(bench.iA, 5), 1);
    EXPECT_EQ(FocusTrace::seen,
              (std::vector<std::array<int32_t, 4>>{{bench.iA, 1, 1, 2}, {bench.iA, 5, 2, 2}}));
    FocusTrace::seen.clear();
    EXPECT_EQ(s.SetFocus(bench.iB, 1), 0);
    // The refusal ends the move after its first message: the target in B is not told anything, and
    // the focus stays where it was.
    EXPECT_EQ(FocusTrace::seen, (std::vector<std::array<int32_t, 4>>{{bench.iA, 5, 1, -1}}));
    EXPECT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}), (std::pair<int16_t, int16_t>{bench.iA, 5}));

    // A dialog below the focus dialog in its child chain is related 1; the one above it sees -1.
    s.SetItemField(bench.block, s.Entry(bench.iA)->states[5].item, 11, 0);
    // The chain is linked by hand as A to C to B, so B lies two links below A. The walk must
    // follow the links and not the dialog numbers, as C is 3 and B is 2.
    s.Entry(bench.iA)->iChild = static_cast<int16_t>(bench.iC);
    s.Entry(bench.iC)->iChild = static_cast<int16_t>(bench.iB);
    EXPECT_EQ(s.FocusRelation(bench.iB, 1), 1);
    EXPECT_EQ(s.FocusRelation(bench.iA, 1), 2);
    // The result is 0 for the focus item itself, 2 for another item of its dialog, 1 for a dialog
    // further down the chain and -1 for everything else.
    EXPECT_EQ(s.FocusRelation(bench.iA, 5), 0);
    FocusTrace::seen.clear();
    EXPECT_EQ(s.SetFocus(bench.iB, 1), 1);
    EXPECT_EQ(FocusTrace::seen,
              (std::vector<std::array<int32_t, 4>>{{bench.iA, 5, 1, 1}, {bench.iB, 1, 2, -1}}));
    EXPECT_EQ(s.FocusRelation(bench.iA, 5), -1);

    // A child chain that loops is not followed for ever.
    s.Entry(bench.iB)->iChild = static_cast<int16_t>(bench.iB);
    EXPECT_EQ(s.FocusRelation(bench.iC, 1), -1);

    // The background takes only its root; a target that does not exist leaves the focus on the background.
    EXPECT_THROW(s.SetFocus(0, 1), FatalInternalError);
    // The old item has already given up the focus when the missing target is noticed, so the focus
    // ends on the background and does not return to B's item 1.
    EXPECT_EQ(s.SetFocus(bench.iB, 9), 0);
    EXPECT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}), (std::pair<int16_t, int16_t>{0, 0}));
}

TEST(Focus, TabStopsAndDefaultItemsSkipWhatCannotTakeInput)
{
    FocusBench bench;
    DialogSystem& s = bench.system;
    struct Case
    {
        // iNext is the item expected from NextTabItem; it equals iItem where there is nowhere to
        // go.
        int32_t iDialog, iItem, iDirection, iNext;
    };
    // In A only items 1 and 5 qualify, so both directions from 1 lead to 5. Item 3 is passed over
    // too, being hidden and no TAB stop.
    const Case cases[] = {
        {bench.iA, 1, 1, 5},  // 2 is disabled, 4 lies in a hidden panel
        {bench.iA, 5, 1, 1},  // the ring wraps
        {bench.iA, 1, -1, 5}, // backwards
        {bench.iA, 0, 1, 1},  // from the root: the ring's first stop
        {bench.iB, 1, 1, 1},  // the only stop is the item itself
        {bench.iC, 0, 1, 0},  // no TAB stop at all
        {bench.iC, 7, 1, 7},  // no such item
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.NextTabItem(c.iDialog, c.iItem, c.iDirection), c.iNext)
            << c.iDialog << ":" << c.iItem << " dir " << c.iDirection;

    EXPECT_EQ(s.FindDefaultItem(bench.iA), 5) << "the hidden default item 6 does not count";
    EXPECT_EQ(s.FindDefaultItem(bench.iB), -1);
    EXPECT_EQ(s.FindDefaultItem(0), -1) << "the background has no default item";
    // Items 0, 1 and 5 can take input. 2 is disabled, 3 and 6 are hidden, 4 lies inside the hidden
    // 3, and 7 does not exist. Being a TAB stop is not required, as the root shows.
    const std::array<int32_t, 8> abSelectable = {1, 1, 0, 0, 0, 1, 0, 0};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(s.ItemSelectable(bench.iA, i), abSelectable[i]) << "item " << i;
    EXPECT_EQ(s.ItemSelectable(0, 0), 0) << "the background never counts";
}

// T gives the focus back and closes when the focus goes elsewhere, K refuses to. The value field
// of K's item starts at 0, and a closing test later raises it to 1 to make that item hold the
// focus.
const char* const kChain = R"(
dialog P type=1 x=0 y=0 w=200 h=100
  item 1 type=6 x=0 y=0 w=20 h=10 flags=0x8000 text="p1"
  item 2 type=6 x=0 y=20 w=20 h=10 flags=0x8000 text="p2"
end
dialog T type=1 x=0 y=0 w=100 h=100
  item 1 type=6 x=0 y=0 w=20 h=10 flags=0x8000 text="t1"
end
dialog K type=2 x=0 y=0 w=100 h=100 options=1
  item 1 type=6 x=0 y=0 w=20 h=10 flags=0x8000 text="k1" value=0
end
)";

// P with a child of the named dialog opened from P's item 2, the focus in the child.
struct ChainBench : DialogBench
{
    ResourceBlock block = BlockOfText(kChain);
    int32_t iP = 0, iChild = 0;
    explicit ChainBench(const char* pszChild)
    {
        // Only type 6 gets the tracing handler here, so moves through the background or a root
        // leave no entries in the trace, unlike in FocusBench.
        system.handlers[6] = FocusTrace::Handler;
        iP = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, "P"));
        iChild = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, pszChild));
        // Opening a dialog does not link it to another one, so both directions are set by hand.
        // They must be in place before FocusChildDialog, which takes no argument and goes from the
        // focus dialog to its child.
        system.Entry(iP)->iChild = static_cast<int16_t>(iChild);
        system.Entry(iChild)->iParent = static_cast<int16_t>(iP);
        EXPECT_EQ(system.SetFocusChain(iP, 2, 1), 1) << "from the background into P";
        EXPECT_EQ(system.FocusChildDialog(), 1);
        // The set-up moves leave messages of their own; clearing them lets a test compare the
        // whole trace.
        FocusTrace::seen.clear();
    }
};

TEST(FocusChain, ATransientChildGivesTheFocusBackAndClosesAKeepFocusChildRefuses)
{
    ChainBench transient("T");
    DialogSystem& s = transient.system;
    EXPECT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}), (std::pair<int16_t, int16_t>{2, 1}));
    EXPECT_EQ(s.Entry(transient.iP)->iFocusItem, 2) << "the parent remembers where its focus was";
    // A click on P's item 1: the child hands the focus back to P's item 2, is closed, then P moves it on.
    EXPECT_EQ(s.SetFocusChain(transient.iP, 1, 1), 1);
    EXPECT_EQ(s.open.size(), 1u);
    EXPECT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}), (std::pair<int16_t, int16_t>{1, 1}));
    EXPECT_EQ(s.Entry(transient.iP)->iChild, -1) << "the closed child's link ended";
    // Two full moves appear: T's item 1 asked and P's item 2 told, with relations -1 and 1 because
    // P is the parent; then P's item 2 asked and item 1 told, both with 2 as they share a dialog.
    EXPECT_EQ(FocusTrace::seen,
              (std::vector<std::array<int32_t, 4>>{{2, 1, 1, -1}, {1, 2, 2, 1}, {1, 2, 1, 2}, {1, 1, 2, 2}}));

    ChainBench keep("K");
    // A refusing child stops the whole request: nothing is closed and the focus is still on its
    // item.
    EXPECT_EQ(keep.system.SetFocusChain(keep.iP, 1, 1), 0);
    EXPECT_EQ(keep.system.open.size(), 2u);
    EXPECT_EQ((std::pair{keep.system.iFocusDialog, keep.system.iFocusItem}),
              (std::pair<int16_t, int16_t>{2, 1}));
}

TEST(FocusChain, ATargetThatCanNeverBeReachedStopsAfterTenSteps)
{
    // The focus swings between the background and P's root as each step fails to reach item 9.
    ChainBench bench("T");
    // P has no item 9, so no step can succeed and only the step limit ends the loop. The call then
    // reports 0.
    EXPECT_EQ(bench.system.SetFocusChain(bench.iP, 9, 1), 0);
    EXPECT_EQ(bench.system.iFocusItem, 0) << "left on the background or P's root, never on a missing item";
    EXPECT_EQ(bench.system.open.size(), 1u)
        << "the child gave the focus back to P on the first step and closed";
}

TEST(TextCaret, OneOwnerAtATimeAndOnlyTheOwnerGivesItBack)
{
    FocusBench bench;
    DialogSystem& s = bench.system;
    // Taking and releasing the caret act for the context item, not for the focus item. A message
    // send would set that context; here it is set by hand.
    auto as = [&](int32_t iDialog, int32_t iItem)
    {
        s.iContextDialog = static_cast<int16_t>(iDialog);
        s.iContextItem = static_cast<int16_t>(iItem);
    };
    EXPECT_THROW(s.ReleaseTextCaret(), FatalInternalError) << "nobody holds it";
    as(bench.iA, 1);
    s.TakeTextCaret();
    EXPECT_EQ((std::pair{s.iCaretDialog, s.iCaretItem}), (std::pair<int16_t, int16_t>{bench.iA, 1}));
    as(bench.iA, 5);
    EXPECT_THROW(s.TakeTextCaret(), FatalInternalError) << "held by another item";
    EXPECT_THROW(s.ReleaseTextCaret(), FatalInternalError) << "released by an item that does not hold it";
    as(bench.iA, 1);
    s.iCaretColumn = 4;
    s.ReleaseTextCaret();
    // Dialog 0, item 0 stands for no owner, and the column goes back from 4 to -1 so that the next
    // owner does not inherit it.
    EXPECT_EQ((std::tuple{s.iCaretDialog, s.iCaretItem, s.iCaretColumn}),
              (std::tuple<int16_t, int16_t, int32_t>{0, 0, -1}));
    as(bench.iB, 1);
    s.TakeTextCaret();
    EXPECT_EQ(s.iCaretDialog, bench.iB) << "free again once given back";
}

TEST(ChildWalk, WalksTheCurrentItemsChildrenInLinkOrder)
{
    ResourceBlock block = BlockOfText("dialog L type=1 x=0 y=0 w=100 h=100\n"
                                      " item 1 type=5 x=0 y=0 w=50 h=50\n"
                                      " item 4 type=6 parent=1 x=0 y=0 w=5 h=5\n"
                                      " item 2 type=6 parent=1 x=0 y=10 w=5 h=5\n"
                                      " item 3 type=6 parent=2 x=0 y=0 w=2 h=2\n"
                                      "end\n");
    DialogBench bench;
    DialogSystem& s = bench.system;
    // 256 is the first record after the header, so the dialog can be opened without looking up its
    // name.
    int32_t iDialog = s.OpenDialogRecord(block, 256);
    ASSERT_EQ(iDialog, 1);
    auto walk = [&](int32_t iItem)
    {
        s.iContextDialog = static_cast<int16_t>(iDialog);
        s.iContextItem = static_cast<int16_t>(iItem);
        std::vector<int32_t> numbers;
        // NextChildItem takes no argument and continues from where FirstChildItem began, so the
        // two must be called in this order. The limit of 10 makes a link that loops fail the
        // comparison and not hang the test.
        for (uint32_t item = s.FirstChildItem(); item != kNoRecord && numbers.size() < 10;
             item = s.NextChildItem())
            numbers.push_back(block.ItemNumber(item));
        return numbers;
    };
    EXPECT_EQ(walk(0), (std::vector<int32_t>{1}));
    // Item 4 is written before item 2, so the order is not by number. Item 3 belongs to 2 and is
    // therefore no child of 1.
    EXPECT_EQ(walk(1), (std::vector<int32_t>{4, 2})) << "writing order, grandchildren left out";
    EXPECT_EQ(walk(3), (std::vector<int32_t>{}));
    EXPECT_EQ(walk(9), (std::vector<int32_t>{})) << "an item beyond the dialog";
    s.iContextDialog = 2;
    EXPECT_EQ(s.FirstChildItem(), kNoRecord) << "a dialog that is not open";
}

TEST(CloseDialogs, ClosingHandsTheFocusBackAndTheChainClosesOverTheGap)
{
    // P (1) has the child T (2), T the child K (3); a fourth dialog B stands alone after them.
    ChainBench bench("T");
    DialogSystem& s = bench.system;
    int32_t iK = s.OpenDialogRecord(bench.block, s.FindDialogInBlock(&bench.block, "K"));
    int32_t iAlone = s.OpenDialogRecord(bench.block, s.FindDialogInBlock(&bench.block, "T"));
    // The links below use these numbers as they are, so the test stops here if the dialogs did not
    // open in this order.
    ASSERT_EQ((std::array<int32_t, 2>{iK, iAlone}), (std::array<int32_t, 2>{3, 4}));
    s.Entry(2)->iChild = 3;
    s.Entry(3)->iParent = 2;
    s.Entry(4)->iChild = -1;

    // Closing the middle of the chain: P takes K as its child, and everything above 2 moves down.
    EXPECT_EQ(s.CloseDialogue(2), 1) << "the focus goes back to P's item 2";
    EXPECT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}), (std::pair<int16_t, int16_t>{1, 2}));
    ASSERT_EQ(s.open.size(), 3u);
    // P's link goes from 2 to K's 3, and then every number above the closed 2 drops by one, so it
    // reads 2 again. K's parent changes from T to P in the same step.
    EXPECT_EQ(s.Entry(1)->iChild, 2);
    EXPECT_EQ(s.Entry(2)->iParent, 1);
    // The lone dialog moved from 4 to 3 but had no parent, and the renumbering must not invent
    // one.
    EXPECT_EQ(s.Entry(3)->iParent, 0);

    // An item that will not let the focus go keeps its dialog open.
    ASSERT_EQ(s.SetFocus(2, 1), 1);
    // This uses the table as it stands after the first closing: dialog 2 is now K. With its value
    // at 1, K's item refuses in phase 1.
    ASSERT_EQ(s.SetItemField(bench.block, s.Entry(2)->states[1].item, 11, 1), 1);
    ASSERT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}), (std::pair<int16_t, int16_t>{2, 1}));
    EXPECT_EQ(s.CloseDialogue(2), 0);
    // All three dialogs are still open afterwards, so P was not closed before its child K refused:
    // the chain closes from the far end back to the dialog given.
    EXPECT_EQ(s.CloseDialogueChain(1), 0) << "the chain stops at the dialog that refuses";
    EXPECT_EQ(s.open.size(), 3u);
    s.SetItemField(bench.block, s.Entry(2)->states[1].item, 11, 0);
    EXPECT_EQ(s.CloseDialogueChain(1), 1);
    ASSERT_EQ(s.open.size(), 1u) << "only the lone dialog is left";
    // With the whole chain gone there is no parent to return to, so the focus falls to the
    // background.
    EXPECT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}), (std::pair<int16_t, int16_t>{0, 0}));
    // CloseDialogue answers a number that is not open with 0, while CloseDialogueChain treats one
    // as an internal error.
    EXPECT_EQ(s.CloseDialogue(5), 0) << "not open";
}

TEST(CloseDialogs, LinksThatDoNotFitTheTableAreInternalErrors)
{
    struct Case
    {
        const char* pszWhat;
        std::function<void(DialogSystem&)> corrupt;
        std::function<void(DialogSystem&)> close;
        const char* pszError;
    };
    // Each case starts with P as 1, T as its child 2 and an unlinked K as 3. A parent of 9 is past
    // those three; K naming 2 gives T a second parent; T naming 1 closes the circle 1, 2, 1. The
    // last case needs no damage, because 7 is not open.
    const Case cases[] = {
        {"parent beyond the table", [](DialogSystem& s) { s.Entry(2)->iParent = 9; },
         [](DialogSystem& s) { s.CloseDialogue(2); }, "Corrupt dialog link"},
        {"two parents", [](DialogSystem& s) { s.Entry(3)->iChild = 2; },
         [](DialogSystem& s) { s.CloseDialogue(2); }, "Double link to dialog"},
        {"chain in a circle", [](DialogSystem& s) { s.Entry(2)->iChild = 1; },
         [](DialogSystem& s) { s.CloseDialogueChain(1); }, "Corrupt dialog link"},
        {"caret owner", [](DialogSystem& s) { s.iCaretDialog = 3, s.iCaretItem = 1; },
         [](DialogSystem& s) { s.CloseDialogue(3); }, "Removing dialog index entry with cursor"},
        {"no such chain", [](DialogSystem&) {}, [](DialogSystem& s) { s.CloseDialogueChain(7); },
         "Invalid dialog number passed to CloseDialogueChain"},
    };
    for (const Case& c : cases)
    {
        // Every case gets a new bench, as a thrown error can leave the table half changed.
        ChainBench bench("T");
        bench.system.OpenDialogRecord(bench.block, bench.system.FindDialogInBlock(&bench.block, "K"));
        c.corrupt(bench.system);
        try
        {
            c.close(bench.system);
            // This line is reached only when nothing was thrown. It records the failure without
            // leaving the loop, so the other cases still run.
            ADD_FAILURE() << c.pszWhat << ": no internal error";
        }
        catch (const FatalInternalError& e)
        {
            EXPECT_STREQ(e.what(), c.pszError) << c.pszWhat;
        }
    }
}

TEST(FocusEvents, EventsReachTheFocusItemOrMoveTheFocusWhenTheTargetLetsThem)
{
    // An event kind is a single bit, and a region's mask is the sum of the kinds it takes. kRepeat
    // and kDoubleClick are left out of kMask on purpose of the cases below: a repeat is then
    // refused, a double click turned into a release.
    constexpr uint16_t kPress = 8, kRelease = 16, kRepeat = 32, kClick = 64, kDoubleClick = 128, kKey = 512;
    constexpr uint16_t kMask = 8 | 16 | 64 | 512;
    struct Case
    {
        const char* pszWhat;
        uint16_t uKind;
        int16_t iTargetItem;
        uint16_t uMask;
        int16_t iResult;
        uint16_t uKindAfter;
        int16_t iFocusAfter;
    };
    // Without 64 in its mask a region gets a click as a release, 16, which the mask still holds.
    // Only the press moves the focus; a release over another item returns 0 and leaves it alone.
    const Case cases[] = {
        {"a key goes to the focus item", kKey, -1, 0, 1, kKey, 1},
        {"a press elsewhere moves the focus", kPress, 5, kMask, 1, kPress, 5},
        {"a release elsewhere does not", kRelease, 5, kMask, 0, kRelease, 1},
        {"a release on the focus item", kRelease, 1, kMask, 1, kRelease, 1},
        {"a click where clicks pass", kClick, 1, kMask, 1, kClick, 1},
        {"a click where they do not", kClick, 1, kMask & ~64, 1, kRelease, 1},
        {"a double click becomes a release", kDoubleClick, 1, kMask, 1, kRelease, 1},
        {"a kind the region does not take", kRepeat, 1, kMask, 0, kRepeat, 1},
    };
    for (const Case& c : cases)
    {
        FocusBench bench;
        DialogSystem& s = bench.system;
        ASSERT_EQ(s.SetFocus(bench.iA, 1), 1);
        DialogEvent e;
        e.uKind = c.uKind;
        e.iButtons = 1;
        // A key carries no target of its own, shown by -1 in both fields; routing has to fill it
        // in from the focus.
        e.iTargetDialog = static_cast<int16_t>(c.iTargetItem < 0 ? -1 : bench.iA);
        e.iTargetItem = c.iTargetItem;
        e.uRegionMask = c.uMask;
        EXPECT_EQ(s.RouteFocusEvent(e), c.iResult) << c.pszWhat;
        EXPECT_EQ(e.uKind, c.uKindAfter) << c.pszWhat;
        EXPECT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}),
                  (std::pair<int16_t, int16_t>{bench.iA, c.iFocusAfter}))
            << c.pszWhat;
        // The target, region and mask of a key come from the region that the focus item added when
        // it was initialised, not from the zero mask in the event.
        if (c.uKind == kKey)
            EXPECT_EQ((std::tuple{e.iTargetItem, e.iRegion, e.uRegionMask}),
                      (std::tuple<int16_t, int16_t, uint16_t>{1, 1, kMask}));
    }

    // No target: the event becomes nothing; a region's pointer shape is selected on the way.
    FocusBench bench;
    DialogEvent e;
    e.uKind = kPress;
    e.iRegionPointer = -42;
    EXPECT_EQ(bench.system.RouteFocusEvent(e), 0);
    EXPECT_EQ(e.uKind, 0);
    // The shape is taken over before the missing target ends the routing, so it changes even
    // though the call returns 0.
    EXPECT_EQ(bench.system.iPointerShape, -42);
}

TEST(FocusEvents, APressOutsideTheFocusChainClosesTheChildrenFirst)
{
    // The focus on P, whose child is T; a press on K (opened after both) closes T first, so that K moves down
    // into its place; then P, a transient dialog, hands the focus on towards K and closes as well.
    ChainBench bench("T");
    DialogSystem& s = bench.system;
    int32_t iK = s.OpenDialogRecord(bench.block, s.FindDialogInBlock(&bench.block, "K"));
    ASSERT_EQ(iK, 3);
    // SetFocus moves the focus from T back to P without closing T, so the child is still open when
    // the press arrives.
    ASSERT_EQ(s.SetFocus(bench.iP, 2), 1);
    DialogEvent e;
    e.uKind = 8;
    e.iButtons = 1;
    e.iTargetDialog = 3;
    e.iTargetItem = 1;
    e.uRegionMask = 8;
    EXPECT_EQ(s.RouteFocusEvent(e), 1);
    // T was 2 and K was 3. An event that kept the old number would point past the end of the table
    // once T is gone.
    EXPECT_EQ(e.iTargetDialog, 2) << "the target followed K down when T closed";
    ASSERT_EQ(s.open.size(), 1u);
    // K is identified by its record offset, because its number changes with every dialog closed
    // below it.
    EXPECT_EQ(s.open[0].dialog, s.FindDialogInBlock(&bench.block, "K"));
    // P's closing moves K down a second time, from 2 to 1, and the focus moves with it.
    EXPECT_EQ((std::pair{s.iFocusDialog, s.iFocusItem}), (std::pair<int16_t, int16_t>{1, 1}));
}

TEST(FocusKeys, ReturnTabAndHotKeysMoveTheFocusAndTheRestGoesBackToTheEngine)
{
    struct Case
    {
        const char* pszWhat;
        int16_t iCharacter, iKeyCode, iModifiers;
        bool bHotKeyItem; // item 5 answers its hot key "D" to plain letters
        bool bNonModal;
        int16_t iResult;
        int16_t iFocusAfter;
        int16_t iCharacterAfter;
        const char* pszTrace;
    };
    // A used character becomes -1, and a character that arrives as -1 starts no search, so its
    // trace stays empty. TAB moves the focus but leaves the character alone and returns 0. Both
    // TAB directions end on 5 because A has just two stops.
    const Case cases[] = {
        {"Return activates the default item", 13, 28, 0, false, false, 1, 5, -1, ""},
        {"TAB goes to the next stop", 0, 15, 0, false, false, 0, 5, 0, "Searching for TAB sequence\n"},
        {"shift-TAB the other way", 0, 15, 1, false, false, 0, 5, 0, "Searching for TAB sequence\n"},
        {"a plain letter reaches an item that asks for it", 'd', 0x20, 0, true, false, 1, 5, -1,
         "Scanning for hot key 'D'\n"},
        {"and no other", 'd', 0x20, 0, false, false, 0, 1, 'd',
         "Scanning for hot key 'D'\nLocal HotKey not found\n"},
        {"a used key is spent", -1, 0x20, 0, true, false, 0, 1, -1, ""},
        {"a non-modal dialog hands the key to the engine", 'q', 0x10, 0, false, true, 0, 1, 'q',
         "Scanning for hot key 'Q'\nLocal HotKey not found\n"},
    };
    for (const Case& c : cases)
    {
        FocusBench bench;
        DialogSystem& s = bench.system;
        ASSERT_EQ(s.SetFocus(bench.iA, 1), 1);
        OpenDialog& a = *s.Entry(bench.iA);
        if (c.bHotKeyItem)
        {
            *bench.block.At(a.states[5].item + 16) = 'D';
            // This state bit lets the item answer to a plain letter; a hot-key letter alone is not
            // enough. The letter is stored as 'D' and typed as 'd', so the search must not depend
            // on case.
            a.states[5].uFlags |= 1;
        }
        if (c.bNonModal)
            a.uFlags |= 0x1;
        // The snapshot holds the key as pressed while abKeyState does not, so the last check in
        // the loop can tell whether the key was handed on to the engine.
        s.abKeySnapshot[c.iKeyCode & 0xFF] = 0x80;
        // Both flags must be set before each call; without them RouteKeyEvent reports a system
        // error, as the end of this test shows.
        s.bKeyTaken = s.bKeyHandedBack = true;
        DialogEvent e;
        e.uKind = 512;
        e.iCharacter = c.iCharacter;
        e.iKeyCode = c.iKeyCode;
        e.iModifiers = c.iModifiers;
        EXPECT_EQ(s.RouteKeyEvent(e), c.iResult) << c.pszWhat;
        EXPECT_EQ(s.iFocusItem, c.iFocusAfter) << c.pszWhat;
        EXPECT_EQ(e.iCharacter, c.iCharacterAfter) << c.pszWhat;
        EXPECT_EQ(s.strTrace, c.pszTrace) << c.pszWhat;
        // Another delivery is asked for only when this call used up the character, not when it was
        // already -1 on arrival.
        EXPECT_EQ(s.bDeliverAgain, c.iCharacterAfter == -1 && c.iCharacter != -1) << c.pszWhat;
        // The pressed state gets through to the engine only from a non-modal dialog; under the
        // others the engine sees the key as up.
        EXPECT_EQ(s.abKeyState[c.iKeyCode & 0xFF], c.bNonModal ? 0x80 : 0) << c.pszWhat;
    }

    // A dialog without TAB stops keeps the focus; a key nobody handed back is an error of the loop.
    FocusBench bench;
    DialogSystem& s = bench.system;
    // Item 1 of C is no TAB stop, yet it can be given the focus directly. TAB then finds nowhere
    // to go and leaves it there.
    ASSERT_EQ(s.SetFocus(bench.iC, 1), 1);
    s.bKeyTaken = s.bKeyHandedBack = true;
    DialogEvent tab;
    tab.uKind = 512;
    tab.iKeyCode = 15;
    EXPECT_EQ(s.RouteKeyEvent(tab), 0);
    EXPECT_EQ(s.strTrace, "Searching for TAB sequence\nNo TAB item found\n");
    EXPECT_EQ(s.iFocusItem, 1);
    s.strTrace.clear();
    // The same event is sent again without setting the two flags, since the first call has used
    // them up.
    EXPECT_EQ(s.RouteKeyEvent(tab), 0);
    EXPECT_EQ(s.strTrace, "SYSTEM ERROR:No key event to be processed by system\n");
}

} // namespace
TEST(FocusKeys, AlternateLettersReachTheFocusDialogsItemsFirstThenTheOtherTopLevelDialogs)
{
    // Keys held with alternate carry no character: their letter comes from the keyboard's key table.
    struct Case
    {
        const char* pszWhat;
        char cLocal, cGlobal; // hot-key bytes of A's item 5 and B's item 1 (0: none)
        uint32_t uFocusDialogFlags;
        uint8_t uGroupOfB;
        int16_t iResult;
        std::pair<std::string, int16_t> focusAfter; // the focus dialog's name and item
        const char* pszTrace;
    };
    // In the first case both dialogs offer 'G' and the focus dialog's item wins, so the search
    // never reaches B. The trace shows how far each search went: with 0x4000000 set the global
    // part is not started, so its "not found" line is missing.
    const Case cases[] = {
        {"the focus dialog's own item, no state bit needed",
         'G',
         'G',
         0,
         0,
         1,
         {"A", 5},
         "Scanning for hot key 'G'\n"},
        // A, a transient dialog, closes as the focus leaves it.
        {"another top-level dialog",
         0,
         'G',
         0,
         0,
         1,
         {"B", 1},
         "Scanning for hot key 'G'\nLocal HotKey not found\n"},
        {"not when the focus dialog keeps global hot keys out",
         0,
         'G',
         0x4000000,
         0,
         0,
         {"A", 1},
         "Scanning for hot key 'G'\nLocal HotKey not found\n"},
        {"not in a dialog of another group",
         0,
         'G',
         0,
         1,
         0,
         {"A", 1},
         "Scanning for hot key 'G'\nLocal HotKey not found\nGlobal HotKey not found\n"},
        {"nowhere",
         0,
         0,
         0,
         0,
         0,
         {"A", 1},
         "Scanning for hot key 'G'\nLocal HotKey not found\nGlobal HotKey not found\n"},
    };
    for (const Case& c : cases)
    {
        FocusBench bench;
        DialogSystem& s = bench.system;
        // The background's own root, which passes the focus on to the dialog asked for.
        DialogSystem plain;
        InstallBasicItemHandlers(plain);
        s.handlers[0] = plain.handlers[0];
        ScriptedDialogInput input;
        // The key table gives a small 'g' for key 0x22, while the trace and the hot-key bytes have
        // 'G'; the letter is raised to a capital before it is compared.
        input.acKeyLetters[0x22] = 'g';
        s.pInput = &input;
        ASSERT_EQ(s.SetFocus(bench.iA, 1), 1);
        OpenDialog& a = *s.Entry(bench.iA);
        // Both references are for setting up only. Routing the key may close A, which moves B to
        // another number.
        OpenDialog& b = *s.Entry(bench.iB);
        *bench.block.At(a.states[5].item + 16) = c.cLocal;
        *bench.block.At(b.states[1].item + 16) = c.cGlobal;
        a.uFlags |= c.uFocusDialogFlags;
        // The group lies in the flag bits from 12 up, so group 1 adds 0x1000. A stays in group 0,
        // and its global hot keys do not reach a dialog of another group.
        b.uFlags |= static_cast<uint32_t>(c.uGroupOfB) << 12;
        s.bKeyTaken = s.bKeyHandedBack = true;
        DialogEvent e;
        e.uKind = 512;
        e.iCharacter = 0;
        e.iKeyCode = 0x22;
        e.iModifiers = 0x8;
        EXPECT_EQ(s.RouteKeyEvent(e), c.iResult) << c.pszWhat;
        // The focus dialog must be open before its name can be read below.
        ASSERT_NE(s.Entry(s.iFocusDialog), nullptr) << c.pszWhat;
        // The name, field 9 of the root, is compared in place of the number: when A closes, B
        // moves down from 2 to 1, and the number alone would look like A's.
        std::string strFocus = s.GetItemString(bench.block, s.Entry(s.iFocusDialog)->dialog, 9);
        EXPECT_EQ((std::pair{strFocus, s.iFocusItem}), c.focusAfter) << c.pszWhat;
        EXPECT_EQ(s.strTrace, c.pszTrace) << c.pszWhat;
        EXPECT_EQ(e.iCharacter, c.iResult ? -1 : 0)
            << c.pszWhat << ": a used key is delivered again as spent";
    }
}

} // namespace Quillomere::Test
