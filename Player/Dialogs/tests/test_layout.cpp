// Item states and layout: positions from fields 1 to 4, the dialogs that are refused, data offsets and
// regions.
#include "Dialogs/tests/dialog_fixture.h"

namespace Quillomere::Test
{
namespace
{

// One row of the placement table. The arrays hold left, top, right and bottom with both far edges
// inclusive, so a box 200 wide that starts at 219 ends at 418.
struct LayoutCase
{
    const char* pszWhat;
    int32_t cxDisplay;
    const char* pszDialog; // the root's place
    const char* pszChild;  // item 1's place, or null
    int16_t aiRoot[4];
    int16_t aiChild[4];
};

TEST(Layout, PlacesRootsAndChildrenByTheirFields)
{
    // A centred box starts one below the even split: (640 - 200) / 2 is 220 and the root lands on
    // 219, and the child 20 wide in 100 lands on 39, not 40. A root that would pass the right edge
    // is pushed back, 600 to 540, but one wider than the display keeps its x and gets right = left
    // - 1, a box without columns. A negative child x counts from the parent's far edge, 99 - 10 =
    // 89, and a negative width ends short of it, 119 - 4 = 115.
    const LayoutCase cases[] = {
        {"centred root", 640, "x=-32768 y=0 w=200 h=50", nullptr, {219, 0, 418, 49}, {}},
        {"root past the right edge", 640, "x=600 y=0 w=100 h=50", nullptr, {540, 0, 639, 49}, {}},
        {"root wider than the display", 320, "x=10 y=0 w=400 h=50", nullptr, {10, 0, 9, 49}, {}},
        {"root before the left edge", 320, "x=-500 y=0 w=50 h=50", nullptr, {0, 0, 49, 49}, {}},
        {"child counted from the far edge",
         640,
         "x=0 y=0 w=100 h=100",
         "x=-10 y=5 w=0 h=0",
         {0, 0, 99, 99},
         {89, 5, 138, 99}},
        {"child filling to the far edge less 4",
         640,
         "x=20 y=10 w=100 h=100",
         "x=10 y=10 w=-4 h=0",
         {20, 10, 119, 109},
         {30, 20, 115, 109}},
        {"centred child",
         640,
         "x=0 y=0 w=100 h=60",
         "x=-32768 y=-32768 w=20 h=10",
         {0, 0, 99, 59},
         {39, 24, 58, 33}},
    };
    for (const LayoutCase& c : cases)
    {
        std::string strText = std::string("dialog D type=1 ") + c.pszDialog + "\n";
        if (c.pszChild)
            strText += std::string("item 1 type=6 ") + c.pszChild + "\n";
        strText += "end\n";
        ResourceBlock block = BlockOfText(strText);
        EngineArena arena;
        // The system is wired by hand here because the display width changes from case to case,
        // and the clamping of the root depends on it.
        MemoryDisplayDriver driver(arena, c.cxDisplay, 480);
        DriverSurface surface(arena, driver);
        DialogSystem system;
        system.pSurface = &surface;
        std::vector<ItemState> states;
        // The result counts the root as an entry, so a dialog with one child gives 2. The
        // assertion also guards the indexing of states below.
        ASSERT_EQ(system.BuildItemStates(states, block, 256), c.pszChild ? 2 : 1) << c.pszWhat;
        EXPECT_EQ((std::vector<int16_t>{states[0].left, states[0].top, states[0].right, states[0].bottom}),
                  (std::vector<int16_t>(c.aiRoot, c.aiRoot + 4)))
            << c.pszWhat;
        if (c.pszChild)
        {
            EXPECT_EQ(
                (std::vector<int16_t>{states[1].left, states[1].top, states[1].right, states[1].bottom}),
                (std::vector<int16_t>(c.aiChild, c.aiChild + 4)))
                << c.pszWhat;
            EXPECT_EQ(states[1].iParent, 0);
        }
    }
}

TEST(Layout, ItemNumbersWithGapsLeaveEmptyEntries)
{
    // Entries are indexed by item number, so the highest number, 5, gives six entries, although
    // the dialog holds a root and two items.
    ResourceBlock block =
        BlockOfText("dialog D x=0 y=0 w=50 h=50\n item 1 type=6\n item 5 type=6 x=2\nend\n");
    DialogBench bench;
    std::vector<ItemState> states;
    ASSERT_EQ(bench.system.BuildItemStates(states, block, 256), 6);
    for (int32_t i : {2, 3, 4})
        EXPECT_EQ(states[i].item, kNoRecord);
    EXPECT_EQ(states[5].left, 2);
    // The redraw walk skips the empty entries: drawing the dialog reaches items 1 and 5 only.
    int32_t iDialog = bench.system.OpenDialogRecord(block, 256);
    ASSERT_NE(iDialog, 0);
    bench.system.DrawDialog(iDialog);
}

TEST(Layout, PendingPositionPlacesTheNextDialogAndLeavesItsFields)
{
    ResourceBlock block = BlockOfText("dialog D x=30 y=40 w=50 h=50\nend\n");
    DialogBench bench;
    // A coordinate of -1 means that none is pending, while 0 is a real position. Only y is
    // replaced here, so x still comes from the record.
    bench.system.xNextDialog = -1;
    bench.system.yNextDialog = 0;
    std::vector<ItemState> states;
    ASSERT_EQ(bench.system.BuildItemStates(states, block, 256), 1);
    EXPECT_EQ(states[0].left, 30);
    EXPECT_EQ(states[0].top, 0);
    // The pending value goes into the item state alone; the record keeps its 40, and the next
    // opening without a pending position would use it again.
    EXPECT_EQ(bench.system.GetItemField(block, 256, 2), 40);
    // The pending position serves one dialog and is reset once used.
    EXPECT_EQ(bench.system.yNextDialog, -1);
}

// Sets a link word of item n of the first dialog.
void SetLink(ResourceBlock& block, DialogSystem& system, int32_t n, uint32_t off, int16_t iValue)
{
    uint32_t item = system.GetDialogItem(block, 256, n);
    // A fatal assertion leaves only this helper. The store is skipped, but the calling test goes
    // on with an unchanged block.
    ASSERT_NE(item, kNoRecord);
    StoreI16(block.At(item + off), iValue);
}

TEST(Layout, RefusesDialogsWhoseRecordsOrLinksAreNotATree)
{
    // The tree before damage: items 1 and 3 are children of the root, and item 2 is the child of
    // item 1. A child link from 2 to 1 therefore closes the loop 1, 2, 1, which a walk without a
    // check would never leave.
    const char* pszText =
        "dialog D x=0 y=0 w=50 h=50\n item 1 type=5\n item 2 type=6 parent=1\n item 3 type=6\nend\n";
    struct Case
    {
        const char* pszWhat;
        int32_t iItem;
        uint32_t off;
        int16_t iValue;
    };
    // The offsets count from the start of the item record: 4 is the item number, 6 the child link,
    // 8 the sibling link, 10 the TAB link and 14 the redraw anchor.
    const Case cases[] = {
        {"a child link back to an ancestor", 2, 6, 1},
        {"a sibling link back to the first sibling", 3, 8, 1},
        {"an item that is its own sibling", 3, 8, 3},
        {"a link to the root", 2, 8, 0},
        {"a link to a missing item", 1, 6, 9},
        {"a TAB link to a missing item", 1, 10, 12},
        {"a redraw anchor that names no item", 2, 14, 40},
        {"a second root flag", 2, 18 + 6 * 4 + 2, 0x2000},
        {"a repeated item number", 3, 4, 2},
        {"a negative item number", 3, 4, -3},
    };
    for (const Case& c : cases)
    {
        // Each case damages the block in place, so it needs a freshly built one.
        ResourceBlock block = BlockOfText(pszText);
        DialogBench bench;
        // The root flag sits in a 32-bit word, which the 16-bit SetLink can't write whole. This
        // branch stores the flag constant itself and does not read the case's iValue.
        if (c.off == 18 + 6 * 4 + 2)
        {
            uint32_t item = bench.system.GetDialogItem(block, 256, c.iItem);
            StoreU32(block.At(item + c.off), ItemFlag::kRoot);
        }
        else
            SetLink(block, bench.system, c.iItem, c.off, c.iValue);
        std::vector<ItemState> states;
        EXPECT_EQ(bench.system.BuildItemStates(states, block, 256), -1) << c.pszWhat;
        // Opening has to refuse what building the states refuses; 0 is the handle that stands for
        // no dialog.
        EXPECT_EQ(bench.system.OpenDialogRecord(block, 256), 0) << c.pszWhat;
    }
    // The same text without damage opens, which shows that the refusals above come from the
    // altered words and not from the dialog itself.
    ResourceBlock good = BlockOfText(pszText);
    DialogBench bench;
    EXPECT_EQ(bench.system.OpenDialogRecord(good, 256), 1);
}

TEST(Layout, DataOffsetsReachTheWholeSubtreeAndRegionsStayConsecutive)
{
    ResourceBlock block = BlockOfText("dialog D x=0 y=0 w=100 h=100\n"
                                      " item 1 type=5\n item 2 type=5 parent=1\n item 3 type=6 parent=2\n"
                                      " item 4 type=6 parent=1\n item 5 type=6\nend\n");
    DialogBench bench;
    DialogSystem& s = bench.system;
    int32_t iDialog = s.OpenDialogRecord(block, 256);
    ASSERT_NE(iDialog, 0);
    OpenDialog& entry = *s.Entry(iDialog);
    // The walk starts at item 2 and takes in its child 3 and also its following sibling 4. The
    // parent 1 and the parent's sibling 5 keep offset 0.
    s.SetSubtreeDataOffset(entry, 2, 40);
    std::vector<int32_t> offsets;
    for (const ItemState& st : entry.states)
        offsets.push_back(st.iDataOffset);
    EXPECT_EQ(offsets, (std::vector<int32_t>{0, 0, 40, 40, 40, 0}));

    // Items 1 and 2 add regions; item 1 cannot add one after item 2 has.
    s.iContextDialog = static_cast<int16_t>(iDialog);
    // AddItemRegion adds to the current item, so the context fields must be set before each group
    // of calls. The fifth value of a region is the id that FindItemRegion looks for, and two items
    // may use the same id.
    s.iContextItem = 1;
    s.AddItemRegion({0, 0, 5, 5, 1, 0, 8});
    s.AddItemRegion({0, 0, 5, 5, 2, 0, 8});
    s.iContextItem = 2;
    s.AddItemRegion({1, 1, 2, 2, 1, 0, 8});
    s.iContextItem = 1;
    s.AddItemRegion({0, 0, 5, 5, 3, 0, 8});
    // The late region with id 3 was dropped: item 1 still counts two, and the dialog holds 2 + 1 =
    // 3. One count per item describes its regions only while they lie next to each other in the
    // shared list.
    EXPECT_EQ(entry.states[1].cRegions, 2);
    EXPECT_EQ(s.FindItemRegion(3), nullptr);
    ASSERT_NE(s.FindItemRegion(2), nullptr);
    EXPECT_EQ(entry.regions.size(), 3u);
    // A private state is allocated once.
    EXPECT_NE(s.AllocItemPrivate(16), nullptr);
    EXPECT_EQ(s.AllocItemPrivate(16), nullptr);
    // Without a current item, asking for the private state gives null, but asking for a redraw is
    // a fatal error.
    s.iContextDialog = -1;
    EXPECT_EQ(s.GetItemPrivate(), nullptr);
    EXPECT_THROW(s.RedrawCurrentItem(), FatalInternalError);
}

} // namespace
} // namespace Quillomere::Test
