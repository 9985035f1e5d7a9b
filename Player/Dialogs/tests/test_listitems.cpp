// The list scroll bar, which hides the rows past the end of the data and moves their data offset, and the
// option buttons.
#include "Dialogs/listitems.h"
#include "Dialogs/tests/dialog_fixture.h"

namespace Quillomere::Test
{
namespace
{

// Item 1 is the scroll bar and items 2 to 11 are its rows, ten children of 16 pixels that together
// fill its height of 160. The minimum is fixed at 0.
std::string ListDialog(int32_t iValue, int32_t iMax)
{
    std::string str =
        "dialog LIST type=1 x=0 y=0 w=200 h=180\n  item 1 type=15 x=10 y=10 w=150 h=160 flags=0x8000 value=" +
        std::to_string(iValue) + " on=0 off=" + std::to_string(iMax) + " f14=10 f15=1 f16=8 f17=30 f18=2\n";
    for (int32_t i = 0; i < 10; ++i)
        str += "  item " + std::to_string(2 + i) + " type=5 parent=1 x=0 y=" + std::to_string(16 * i) +
               " w=130 h=16\n";
    return str + "end\n";
}

struct ListBench : DialogBench
{
    ResourceBlock block;
    int32_t d = 0;
    explicit ListBench(const std::string& strText) : block(BlockOfText(strText))
    {
        d = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, "LIST"));
        EXPECT_GT(d, 0);
    }
    // Returns zero-based row numbers, item number less 2, read from the hidden flag in the
    // records, which is where scrolling leaves its result.
    std::vector<int32_t> Shown()
    {
        std::vector<int32_t> shown;
        OpenDialog& entry = *system.Entry(d);
        for (int32_t i = 2; i < 12; ++i)
            if (!(static_cast<uint32_t>(system.GetItemField(block, entry.states[i].item, 5)) &
                  ItemFlag::kHidden))
                shown.push_back(i - 2);
        return shown;
    }
    int32_t Value() { return system.GetItemField(block, system.Entry(d)->states[1].item, 11); }
    // Sends a button press, or another kind of event, to one region of the bar; region 2 is the up
    // arrow and region 3 the down arrow.
    int32_t Input(uint16_t uKind, int16_t iRegion)
    {
        DialogEvent e;
        e.uKind = uKind;
        e.iButtons = 1;
        e.iCharacter = 1;
        e.iRegion = iRegion;
        return system.SendInput(d, 1, e);
    }
};

TEST(ListScrollBar, HidesTheRowsPastTheEndOfTheData)
{
    // Ten rows, two of them kept visible at the end, three steps left to the maximum: rows 0 to 5 show.
    ListBench bench(ListDialog(100, 130));
    // In steps of 10 the values 100 to 130 need four rows, and the two extra ones make six.
    EXPECT_EQ(bench.Shown(), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    // ScrollChildRows works on the current item, so the bar has to be made current before it is
    // called directly.
    bench.system.iContextDialog = static_cast<int16_t>(bench.d);
    bench.system.iContextItem = 1;
    EXPECT_EQ(ScrollChildRows(bench.system, 100, 0, 130, 10), 8);

    ListBench start(ListDialog(0, 300));
    EXPECT_EQ(start.Shown().size(), 10u);
}

TEST(ListScrollBar, ArrowsAndTrackMoveTheValueAndTheRowsDataOffset)
{
    ListBench bench(ListDialog(0, 300));
    // A result of 5 reports a changed value. At a limit the press changes nothing and gives 0.
    EXPECT_EQ(bench.Input(8, 3), 5) << "down arrow";
    EXPECT_EQ(bench.Value(), 10);
    // Entry 2 is the first row. Its data offset follows the value, which is how the rows come to
    // show other data without moving.
    EXPECT_EQ(bench.system.Entry(bench.d)->states[2].iDataOffset, 10);
    EXPECT_EQ(bench.Input(8, 2), 5) << "up arrow";
    EXPECT_EQ(bench.Value(), 0);
    EXPECT_EQ(bench.Input(8, 2), 0) << "at the minimum already";
    EXPECT_EQ(bench.Value(), 0);

    // Near the end the value keeps a full list of rows in view.
    ListBench end(ListDialog(250, 300));
    EXPECT_EQ(end.Input(8, 3), 5);
    // The press moves the value back from 250 to 230: there the tenth row stands for 230 + 90 =
    // 320, the maximum of 300 plus the two extra rows.
    EXPECT_EQ(end.Value(), 230);
}

const char* const kOptions = R"(
dialog OPT type=1 x=0 y=0 w=200 h=100
  item 1 type=19 x=10 y=10 w=80 h=14 flags=0x8000 text="Radio" value=0 on=2
  item 2 type=20 x=10 y=30 w=80 h=14 flags=0x8000 text="Check" value=0 on=1 off=0
  item 3 type=20 x=10 y=50 w=80 h=14 flags=0xC000 text="Disabled" value=0 on=1 off=0
end
)";

TEST(OptionButtons, ACheckBoxTogglesOnEveryPressARadioButtonOnlySwitchesOn)
{
    struct Case
    {
        int32_t iItem;
        uint16_t uKind;
        int16_t iCharacter;
        int32_t iResult, iValue;
    };
    // The cases run in order on one open dialog, and each starts from the value that the one
    // before left. The radio button takes its on value, 2, at the first press and reports 0
    // afterwards. The check box goes 1, 0, 1, where the last change comes from character -1 in a
    // key event, which acts like a press. Kind 16 changes nothing, and neither does a press on the
    // disabled item 3.
    const Case cases[] = {
        {1, 8, 1, 5, 2},    {1, 8, 1, 0, 2},     {1, 512, -1, 0, 2}, {2, 8, 1, 5, 1}, {2, 8, 1, 5, 0},
        {2, 512, -1, 5, 1}, {2, 512, 'x', 0, 1}, {2, 16, 1, 0, 1},   {3, 8, 1, 0, 0},
    };
    DialogBench bench;
    ResourceBlock block = BlockOfText(kOptions);
    DialogSystem& s = bench.system;
    int32_t d = s.OpenDialogRecord(block, s.FindDialogInBlock(&block, "OPT"));
    s.bKeyTaken = true;
    for (const Case& c : cases)
    {
        DialogEvent e;
        e.uKind = c.uKind;
        e.iCharacter = c.iCharacter;
        e.iButtons = 1;
        EXPECT_EQ(s.SendInput(d, c.iItem, e), c.iResult) << c.iItem << " " << c.uKind;
        uint32_t item = s.Entry(d)->states[c.iItem].item;
        EXPECT_EQ(s.GetItemField(block, item, 11), c.iValue) << c.iItem << " " << c.uKind;
        // The on value is field 12 and differs between items, 2 for the radio button and 1 for the
        // check boxes, so the bit is compared with that field and not with a nonzero value.
        EXPECT_EQ((static_cast<uint32_t>(s.GetItemField(block, item, 5)) & ItemFlag::kPressed) != 0,
                  c.iValue == s.GetItemField(block, item, 12))
            << "the pressed bit follows the value";
    }
    // Character -1 isn't handed back, not even by the radio button that was already on and had
    // nothing to change.
    EXPECT_EQ(s.returnedKeys, (std::vector<int16_t>{'x'})) << "other keys go back to the key routing";
}

} // namespace
} // namespace Quillomere::Test
