// Stacked dialogs keep what lies under them: closing one, also from under others, puts back exactly the
// pixels it covered and leaves the dialogs over it as they were.
#include "Dialogs/tests/dialog_fixture.h"

namespace Quillomere::Test
{
namespace
{

const char* const kDialogs = R"(
dialog A type=1 x=10 y=10 w=120 h=80 paper=7 ink=1 border=2
  item 1 type=6 x=10 y=10 w=60 h=16 flags=0x8000 paper=9 ink=1 text="A one"
end
dialog B type=1 x=60 y=40 w=120 h=80 paper=12 ink=1 border=2
  item 1 type=6 x=10 y=10 w=60 h=16 flags=0x8000 paper=3 ink=1 text="B one"
end
dialog C type=1 x=150 y=20 w=100 h=60 paper=5 ink=1 border=2
end
dialog N type=1 x=0 y=0 w=40 h=40 paper=4 options=0x2
end
)";

struct StackBench : DialogBench
{
    ResourceBlock block = BlockOfText(kDialogs);
    StackBench() { FillPattern(); }
    int32_t Open(const char* pszName)
    {
        int32_t d = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, pszName));
        system.DrawDialog(d);
        return d;
    }
    std::vector<uint8_t> Screen() const { return driver.Working(); }
};

TEST(Stacking, ClosingADialogFromUnderOthersRestoresExactlyWhatItCovered)
{
    StackBench bench;
    std::vector<uint8_t> base = bench.Screen();
    int32_t iA = bench.Open("A");
    std::vector<uint8_t> withA = bench.Screen();
    ASSERT_NE(withA, base);
    bench.Open("B");
    bench.Open("C");
    ASSERT_EQ(bench.system.open.size(), 3u);

    // What B and C alone over the background look like.
    StackBench expected;
    expected.Open("B");
    expected.Open("C");

    ASSERT_EQ(bench.system.CloseDialogue(iA), 1);
    EXPECT_EQ(bench.Screen(), expected.Screen()) << "A's uncovered part shows the background, B stays whole";
    // The later dialogs' backgrounds were taken anew: closing them leaves the background exactly.
    ASSERT_EQ(bench.system.CloseDialogue(1), 1);
    ASSERT_EQ(bench.system.CloseDialogue(1), 1);
    EXPECT_EQ(bench.Screen(), base);
}

TEST(Stacking, TopDialogClosesToThePixelsUnderItAndOneWithoutABackgroundLeavesItsPixels)
{
    StackBench bench;
    std::vector<uint8_t> base = bench.Screen();
    bench.Open("A");
    std::vector<uint8_t> withA = bench.Screen();
    int32_t iB = bench.Open("B");
    ASSERT_EQ(bench.system.CloseDialogue(iB), 1);
    EXPECT_EQ(bench.Screen(), withA);

    int32_t iN = bench.Open("N");
    std::vector<uint8_t> withN = bench.Screen();
    ASSERT_EQ(bench.system.CloseDialogue(iN), 1);
    EXPECT_EQ(bench.Screen(), withN) << "the dialog keeps no background to put back";
    ASSERT_EQ(bench.system.CloseDialogue(1), 1);
    // A puts back what it covered; N's pixels outside A stay.
    EXPECT_EQ(bench.Pixel(20, 20), base[20 * 320 + 20]);
    EXPECT_EQ(bench.Pixel(5, 5), withN[5 * 320 + 5]);
    EXPECT_NE(bench.Pixel(5, 5), base[5 * 320 + 5]);
}

TEST(Stacking, BroughtToTopTheDialogLiesOverTheOthersWithEveryLinkRenumbered)
{
    StackBench bench;
    DialogSystem& s = bench.system;
    int32_t iA = bench.Open("A");
    int32_t iB = bench.Open("B");
    bench.Open("C");
    // B is A's child; the focus and the caret are in A.
    s.Entry(iA)->iChild = static_cast<int16_t>(iB);
    s.Entry(iB)->iParent = static_cast<int16_t>(iA);
    ASSERT_TRUE(s.SetFocus(iA, 1));
    s.iCaretDialog = static_cast<int16_t>(iA);
    s.iCaretItem = 1;

    EXPECT_EQ(s.BringDialogToTop(iA), 3);
    EXPECT_EQ(s.GetItemString(bench.block, s.Entry(3)->dialog, 9), std::string("A"));
    EXPECT_EQ(
        (std::array<int32_t, 4>{s.Entry(3)->iChild, s.Entry(1)->iParent, s.iFocusDialog, s.iCaretDialog}),
        (std::array<int32_t, 4>{1, 3, 3, 3}));
    EXPECT_EQ(s.Entry(2)->iParent, 0) << "C stays top-level";

    // The screen is what opening B, C and then A gives.
    StackBench expected;
    expected.Open("B");
    expected.Open("C");
    expected.Open("A");
    EXPECT_EQ(bench.Screen(), expected.Screen());
}

} // namespace
} // namespace Quillomere::Test
