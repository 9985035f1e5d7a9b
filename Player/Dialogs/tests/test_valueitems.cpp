// The items whose value the user picks, steps or types: the palette grid, the sliders, the cycle button,
// the number field and the list box.
#include "Dialogs/lineedit.h"
#include "Dialogs/tests/dialog_fixture.h"
#include "Dialogs/valueitems.h"

namespace Quillomere::Test
{
namespace
{

// A dialog opened from resource text, with its items sent messages by number.
struct ValueBench : DialogBench
{
    // The constructor gives the dialog system a pointer to this member, so a bench has to be built
    // in place. A copy would still point at the block of the bench it was copied from.
    ResourceBlock block;
    int32_t d = 0;
    ValueBench(const std::string& strText, const char* pszName, DialogSurface* pOther = nullptr,
               bool bSprites = false)
        : block(BlockOfText(strText))
    {
        // The surface is swapped before the dialog opens, so anything drawn on opening already
        // goes to it. Tests that pass a RecordingSurface clear its texts before the draw they
        // check.
        if (pOther)
            system.pSurface = pOther;
        // Sprites are loaded ahead of the opening, and the list box tests are the ones that ask
        // for them.
        if (bSprites)
            LoadSystemSprites(system);
        system.pUserBlock = &block;
        d = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, pszName));
        // The ASSERT macros return from the function and so cannot be used in a constructor. A
        // failed opening is recorded here and the test body still runs.
        EXPECT_GT(d, 0);
        system.bKeyTaken = true;
    }
    // The item number indexes the states directly, so item 1 is states[1]. The dialog must be
    // open, since the entry is dereferenced unchecked.
    uint32_t Item(int32_t i) { return system.Entry(d)->states[static_cast<size_t>(i)].item; }
    int32_t Get(int32_t i, int32_t n) { return system.GetItemField(block, Item(i), n); }
    void Set(int32_t i, int32_t n, int32_t v) { system.SetItemField(block, Item(i), n, v); }
    // Sends one pointer event and hands back the item's result. The tests expect 5 when a value or
    // the first shown line changed, 0 when nothing did, and 1 when the item cannot work with its
    // fields or state. Each dialog here sits at (0, 0), so positions can be read straight from the
    // resource text.
    int32_t Pointer(int32_t i, uint16_t uKind, int16_t x, int16_t y, int16_t iButtons = 1,
                    int16_t iRegion = 1)
    {
        DialogEvent e;
        e.uKind = uKind;
        e.iButtons = iButtons;
        // A press names the buttons it pressed, a release the first button.
        e.iCharacter = static_cast<int16_t>(uKind == 8 ? iButtons : uKind == 16 ? 1 : 0);
        e.x = x;
        e.y = y;
        e.iRegion = iRegion;
        return system.SendInput(d, i, e);
    }
    // Keys are sent as characters with a key code of 0 unless a test gives one; Escape, for
    // instance, goes in as character 27.
    int32_t Key(int32_t i, int16_t iCharacter, int16_t iKeyCode = 0)
    {
        DialogEvent e;
        e.uKind = 512;
        e.iCharacter = iCharacter;
        e.iKeyCode = iKeyCode;
        return system.SendInput(d, i, e);
    }
    // Sends the draw message to one item alone, so that the handler's own result can be checked,
    // which DrawDialog does not give.
    int32_t Draw(int32_t i)
    {
        ItemMessage msg;
        EXPECT_TRUE(system.BuildItemMessage(msg, d, i, ItemCode::kDraw, 24));
        return system.SendItemMessage(msg);
    }
    // Reads the flag from the dialog's entry, which can still be looked up after an item has ended
    // the dialog.
    bool Ended() { return system.Entry(d)->uFlags & DialogFlag::kEndedByItem; }
};

// Palette grid
// -----------------------------------------------------------------------------------------------

// 16 x 4 cells of 10 x 10 pixels from (10, 10); ink 200, paper 201.
std::string GridDialog(int32_t iFirst, int32_t iLast, uint32_t uFlags = 0x8000)
{
    // The first colour goes in as value and is read back as field 11, the last one as field 14. A
    // last colour of -1 stands for a single pick, while 0 or more makes the grid hold a range. The
    // 16 columns are field 12.
    return "dialog GRID type=1 x=0 y=0 w=200 h=100\n  item 1 type=11 x=10 y=10 w=160 h=40 ink=200 paper=201 "
           "flags=" +
           std::to_string(uFlags) + " value=" + std::to_string(iFirst) +
           " on=16 off=4 f14=" + std::to_string(iLast) + "\nend\n";
}

// The middle of a cell of the grid's input rectangle.
int16_t CellX(int32_t iColumn)
{
    // Column 4 gives 10 + 40 + 5 = 55, the middle of the cell that covers 50 to 59.
    return static_cast<int16_t>(10 + iColumn * 10 + 5);
}
int16_t CellY(int32_t iRow)
{
    // Row 2 gives 35. Together with column 1 that is (25, 35), the cell of colour 2 * 16 + 1 = 33.
    return static_cast<int16_t>(10 + iRow * 10 + 5);
}

// A colour is row * 16 + column: the press at column 1, row 2 is 33, and the drags end at 2 * 16 +
// 4 = 36 and 3 * 16 + 4 = 52. Within a case the steps share one bench, because a drag depends on
// the press before it.
TEST(PaletteGrid, PressesAndDragsPickASingleColourOrARange)
{
    // One event and what must hold after it: the result, then fields 11 and 14. A second move over
    // the same cell gives 0, as the colour stays the same.
    struct Step
    {
        uint16_t uKind;
        int32_t iColumn, iRow;
        int32_t iResult, iFirst, iLast;
    };
    struct Case
    {
        const char* pszWhat;
        int32_t iFirst, iLast;
        std::vector<Step> steps;
    } const cases[] = {
        {"a press in the third row, second column picks colour 33", 0, -1, {{8, 1, 2, 5, 33, -1}}},
        {"a single colour follows a drag",
         0,
         -1,
         {{8, 1, 2, 5, 33, -1}, {256, 4, 2, 5, 36, -1}, {256, 4, 2, 0, 36, -1}}},
        {"a range starts at the press and a drag moves its end",
         5,
         5,
         {{8, 1, 2, 5, 33, 33}, {256, 4, 3, 5, 33, 52}}},
        {"a release changes nothing", 7, -1, {{16, 1, 1, 0, 7, -1}}},
    };
    for (const Case& c : cases)
    {
        ValueBench bench(GridDialog(c.iFirst, c.iLast), "GRID");
        for (const Step& st : c.steps)
        {
            EXPECT_EQ(bench.Pointer(1, st.uKind, CellX(st.iColumn), CellY(st.iRow)), st.iResult) << c.pszWhat;
            EXPECT_EQ(bench.Get(1, 11), st.iFirst) << c.pszWhat;
            EXPECT_EQ(bench.Get(1, 14), st.iLast) << c.pszWhat;
        }
    }
}

// The three grids differ in their flags alone. A release ends the dialog with 0x8040, and the
// added 0x400 of the second grid keeps it open.
TEST(PaletteGrid, ReleaseEndsTheDialogOnlyForAnAnsweringGridAndADisabledGridIgnoresPresses)
{
    ValueBench answering(GridDialog(0, -1, 0x8040), "GRID");
    answering.Pointer(1, 16, CellX(0), CellY(0));
    EXPECT_TRUE(answering.Ended());

    ValueBench quiet(GridDialog(0, -1, 0x8440), "GRID");
    quiet.Pointer(1, 16, CellX(0), CellY(0));
    EXPECT_FALSE(quiet.Ended());

    // 0xC000 is the usual 0x8000 with the disabling 0x4000 added. The press is on cell 1 * 16 + 3
    // = 19, so a grid that took it would no longer hold 0.
    ValueBench disabled(GridDialog(0, -1, 0xC000), "GRID");
    EXPECT_EQ(disabled.Pointer(1, 8, CellX(3), CellY(1)), 0);
    EXPECT_EQ(disabled.Get(1, 11), 0);
}

// Pixels are picked so that each one tells cells, cross and outline apart. Cell 0 covers (10, 10)
// to (19, 19), and the later cells follow at steps of 10.
TEST(PaletteGrid, DrawsEachCellInItsColourCellZeroCrossedAndTheRangeOutlined)
{
    // The range 17..19 is cells 1 to 3 of the second row: (20, 20)-(49, 29).
    ValueBench bench(GridDialog(17, 19), "GRID");
    bench.system.DrawDialog(bench.d);
    EXPECT_EQ(bench.Pixel(25, 35), 33) << "cell 33 in its own colour";
    EXPECT_EQ(bench.Pixel(165, 45), 63) << "the last cell";
    EXPECT_EQ(bench.Pixel(12, 15), 201) << "cell 0 in the paper";
    EXPECT_EQ(bench.Pixel(14, 14), 200) << "and crossed in the ink";
    // The coordinates add up to 29 = 10 + 19, which puts this pixel on the second diagonal of cell
    // 0; (14, 14) above is on the first.
    EXPECT_EQ(bench.Pixel(12, 17), 200);
    // One pixel from each selected cell: 20 starts cell 17, 35 is inside cell 18 and 49 is the
    // last column of cell 19.
    for (int32_t x : {20, 35, 49})
        EXPECT_EQ(bench.Pixel(x, 20), 200) << "top edge of the range at " << x;
    EXPECT_EQ(bench.Pixel(20, 25), 200) << "its left edge";
    EXPECT_EQ(bench.Pixel(49, 25), 200) << "its right edge";
    EXPECT_EQ(bench.Pixel(29, 25), 17) << "no edge between two selected cells";
    EXPECT_EQ(bench.Pixel(30, 25), 18);

    // Columns or rows below 1, and a selection outside the grid, leave it undrawn.
    bench.Set(1, 14, 64);
    EXPECT_EQ(bench.Draw(1), 1);
    // The range is made valid again first, so that the column count of 0 is the one thing left
    // that can stop the drawing.
    bench.Set(1, 14, 19);
    bench.Set(1, 12, 0);
    EXPECT_EQ(bench.Draw(1), 1);
    // The column count is still 0 here, so a press is turned away with the same result as the
    // drawing.
    EXPECT_EQ(bench.Pointer(1, 8, CellX(1), CellY(1)), 1);
}

// Sliders
// ----------------------------------------------------------------------------------------------------

TEST(Sliders, PressesBesideTheKnobPageAndAnEmptyRangeOrStepTakesNoInput)
{
    // The bounds and the step go into the text as on, off and f14. The page size is f15=10, which
    // takes the value from 50 to 60 in the first case.
    struct Case
    {
        const char* pszWhat;
        int32_t iLow, iHigh, iStep;
        int32_t iResult, iValue;
    } const cases[] = {
        {"a press right of the knob pages up", 0, 100, 1, 5, 60},
        {"an empty range ignores the press", 50, 50, 1, 0, 50},
        {"a step of 0 ignores the press", 0, 100, 0, 0, 50},
    };
    for (const Case& c : cases)
    {
        std::string str =
            "dialog S type=1 x=0 y=0 w=200 h=100\n  item 1 type=12 x=10 y=10 w=160 h=12 flags=0x8000 "
            "value=50 on=" +
            std::to_string(c.iLow) + " off=" + std::to_string(c.iHigh) + " f14=" + std::to_string(c.iStep) +
            " f15=10 f16=6 f17=10\nend\n";
        ValueBench bench(str, "S");
        // The slider runs from x = 10 for 160 pixels, so 165 is close to its right end and beyond
        // a knob that stands at the middle.
        EXPECT_EQ(bench.Pointer(1, 8, 165, 15), c.iResult) << c.pszWhat;
        EXPECT_EQ(bench.system.GetItemFieldFloat(bench.block, bench.Item(1), 11), c.iValue) << c.pszWhat;
    }
}

// No release is sent in this test. The loss of the focus alone has to end both the pointer capture
// and the drag flag, or later moves would still go to the slider.
TEST(Sliders, LosingTheFocusInADragEndsTheDrag)
{
    ValueBench bench(
        "dialog S type=1 x=0 y=0 w=200 h=100\n"
        "  item 1 type=13 x=10 y=10 w=12 h=80 flags=0x8000 value=0 on=0 off=100 f14=1 f15=100 f16=6 f17=10\n"
        "  item 2 type=6 x=40 y=10 w=40 h=12 flags=0x8000 text=\"B\"\n"
        "end\n",
        "S");
    // The slider needs the focus before the drag, as otherwise moving it to item 2 would take
    // nothing away from item 1.
    ASSERT_EQ(bench.system.SetFocus(bench.d, 1), 1);
    // The knob fills the track: a press anywhere on it starts a drag.
    bench.Pointer(1, 8, 15, 50);
    EXPECT_TRUE(bench.system.bPointerCapture);
    ASSERT_EQ(bench.system.SetFocus(bench.d, 2), 1);
    EXPECT_FALSE(bench.system.bPointerCapture);
    // 0x10000 is the drag bit in the item's state flags.
    EXPECT_EQ(bench.system.Entry(bench.d)->states[1].uFlags & 0x10000u, 0u);
}

// Cycle button
// -----------------------------------------------------------------------------------------------

TEST(CycleButton, StepsThroughItsValuesWrappingAtBothEnds)
{
    ValueBench bench(
        "dialog C type=1 x=0 y=0 w=200 h=100\n"
        "  item 1 type=14 x=10 y=10 w=60 h=12 flags=0x8000 text=\"one\\rtwo\\rthree\" value=1 on=1 "
        "off=3 f14=-1\nend\n",
        "C");
    // The step is -1 and the value starts at 1, so the first press falls below the minimum and
    // wraps to 3. Then come 2 and 1, and the fourth press wraps again.
    for (int32_t iExpected : {3, 2, 1, 3})
    {
        EXPECT_EQ(bench.Pointer(1, 8, 20, 15), 5);
        EXPECT_EQ(bench.Get(1, 11), iExpected);
    }
    EXPECT_EQ(bench.Pointer(1, 16, 20, 15), 0) << "only presses step";
    EXPECT_EQ(bench.Pointer(1, 8, 20, 15, 2), 0) << "of the first button";
    EXPECT_EQ(bench.Get(1, 11), 3);
}

TEST(CycleButton, ShowsTheLineOfItsValueHeldInItsRange)
{
    struct Case
    {
        int32_t iValue;
        const char* pszText;
        const char* pszShown; // null: nothing drawn
        int32_t iResult;
    } const cases[] = {
        {2, "one\\rtwo\\rthree", "two", 0},
        {7, "one\\rtwo\\rthree", "three", 0},
        {-4, "one\\rtwo\\rthree", "one", 0},
        {3, "one\\rtwo", nullptr, 0},
        {1, "", nullptr, 1},
    };
    for (const Case& c : cases)
    {
        // Declared before the bench, which keeps a pointer to it, so that the surface is destroyed
        // after the bench.
        RecordingSurface rec;
        ValueBench bench("dialog C type=1 x=0 y=0 w=200 h=100\n  item 1 type=14 x=10 y=10 w=60 h=12 text=\"" +
                             std::string(c.pszText) + "\" value=" + std::to_string(c.iValue) +
                             " on=1 off=3 f14=1\nend\n",
                         "C", &rec);
        rec.texts.clear();
        EXPECT_EQ(bench.Draw(1), c.iResult) << c.iValue;
        if (c.pszShown)
        {
            // An ASSERT, because the next line reads element 0 and the vector may be empty on a
            // failure.
            ASSERT_EQ(rec.texts.size(), 1u) << c.iValue;
            EXPECT_EQ(rec.texts[0].str, c.pszShown);
        }
        else
            EXPECT_TRUE(rec.texts.empty()) << c.iValue;
    }
}

// Number field
// -----------------------------------------------------------------------------------------------

std::string NumberDialog(uint32_t uFormat, int32_t iValue, int32_t iMin, int32_t iMax)
{
    // The format is field 14, and the bounds go in as on and off. Item 2 is there to give the
    // focus somewhere to go, which is how the tests try to finish an edit.
    return "dialog N type=1 x=0 y=0 w=200 h=100\n"
           "  item 1 type=18 x=10 y=10 w=150 h=12 flags=0x8000 text=\"Value __________\" value=" +
           std::to_string(iValue) + " on=" + std::to_string(iMin) + " off=" + std::to_string(iMax) +
           " f14=" + std::to_string(uFormat) +
           "\n  item 2 type=6 x=10 y=40 w=40 h=12 flags=0x8000 text=\"OK\"\nend\n";
}

// With format 0x400 a full turn is 65536, so 16384 * 360 / 65536 shows as 90; the added 0x200000
// gives two decimals. 0x300 shows hexadecimal and 0 plain decimal.
TEST(NumberField, ShowsItsValueInItsFormat)
{
    struct Case
    {
        uint32_t uFormat;
        int32_t iValue;
        const char* pszShown;
    } const cases[] = {
        {0x400, 16384, "90"},
        {0x200400, 16384, "90.00"},
        {0x300, 255, "FF"},
        {0x000, -12, "-12"},
    };
    for (const Case& c : cases)
    {
        RecordingSurface rec;
        ValueBench bench(NumberDialog(c.uFormat, c.iValue, -100000, 100000), "N", &rec);
        rec.texts.clear();
        EXPECT_EQ(bench.Draw(1), 0);
        // The label may be drawn as a text of its own, so one recorded text that equals the number
        // exactly is enough.
        bool bShown = false;
        for (const auto& t : rec.texts)
            bShown |= t.str == c.pszShown;
        EXPECT_TRUE(bShown) << c.pszShown;
    }
}

// Focus opens the edit, the typed keys replace the selected old text, and moving the focus to item
// 2 tries to store it. 45 degrees become 45 * 65536 / 360 = 8192. A number out of bounds is not
// stored, and the focus change is refused.
TEST(NumberField, TypedNumbersAreReadInTheFieldsKindAndBoundsKeepTheFocus)
{
    struct Case
    {
        const char* pszWhat;
        uint32_t uFormat;
        int32_t iValue, iMin, iMax;
        const char* pszTyped;
        bool bLeaves;
        int32_t iStored;
    } const cases[] = {
        {"degrees become a binary angle", 0x400, 16384, 0, 65535, "45", true, 8192},
        {"hexadecimal digits of either case", 0x300, 0, 0, 1000, "ff", true, 255},
        {"a decimal integer", 0x000, 5, -50, 50, "-42", true, -42},
        {"a number above the maximum keeps the focus", 0x000, 5, 0, 100, "150", false, 5},
        {"a number below the minimum keeps the focus", 0x000, 5, 10, 100, "3", false, 5},
    };
    for (const Case& c : cases)
    {
        ValueBench bench(NumberDialog(c.uFormat, c.iValue, c.iMin, c.iMax), "N");
        ASSERT_EQ(bench.system.SetFocus(bench.d, 1), 1) << c.pszWhat;
        for (const char* p = c.pszTyped; *p; ++p)
            bench.Key(1, *p);
        // SetFocus returns 0 when the field holds on to the focus. The focus item is checked below
        // as well, so the result and the state have to agree.
        EXPECT_EQ(bench.system.SetFocus(bench.d, 2), c.bLeaves ? 1 : 0) << c.pszWhat;
        EXPECT_EQ(bench.Get(1, 11), c.iStored) << c.pszWhat;
        EXPECT_EQ(bench.system.iFocusItem, c.bLeaves ? 2 : 1) << c.pszWhat;
    }
}

TEST(NumberField, LowerCaseHexIsEnteredAsUpperCaseAndEscapePutsTheValueBack)
{
    ValueBench bench(NumberDialog(0x300, 0xAB, 0, 1000), "N");
    ASSERT_EQ(bench.system.SetFocus(bench.d, 1), 1);
    // Looked up once the field has the focus, when the buffer holds the value written as text.
    LineEditState& st = *bench.system.Entry(bench.d)->states[1].pLineEdit;
    EXPECT_STREQ(st.buffer.data(), "AB");
    EXPECT_EQ(st.iAnchor, 0) << "the whole text is selected";
    EXPECT_EQ(st.iSelectionEnd, 2);
    // The whole text is selected, so this key replaces "AB" instead of adding to it. The second
    // 'f' is then added behind it.
    bench.Key(1, 'f');
    bench.Key(1, 'z'); // not a hexadecimal digit: refused
    bench.Key(1, 'f');
    EXPECT_STREQ(st.buffer.data(), "FF");

    // Out of range, then Escape: the value comes back and the focus can leave with it unchanged.
    ValueBench bounded(NumberDialog(0, 7, 0, 100), "N");
    ASSERT_EQ(bounded.system.SetFocus(bounded.d, 1), 1);
    for (char c : std::string("999"))
        bounded.Key(1, c);
    EXPECT_EQ(bounded.system.SetFocus(bounded.d, 2), 0);
    bounded.Key(1, 27);
    EXPECT_STREQ(bounded.system.Entry(bounded.d)->states[1].pLineEdit->buffer.data(), "7");
    EXPECT_EQ(bounded.system.SetFocus(bounded.d, 2), 1);
    EXPECT_EQ(bounded.Get(1, 11), 7);
    EXPECT_EQ(bounded.system.iCaretItem, 0) << "the caret went with the edit";
}

// EndNumberEdit is tried twice on the same typed 250. With a last argument of 0 it returns 0 and
// leaves 7 stored; with 1 it brings 250 down to the maximum of 100, stores that and returns 1.
TEST(NumberField, EndNumberEditClampsWhenAsked)
{
    ValueBench bench(NumberDialog(0, 7, 0, 100), "N");
    ASSERT_EQ(bench.system.SetFocus(bench.d, 1), 1);
    for (char c : std::string("250"))
        bench.Key(1, c);
    // The function is called directly and not through SendItemMessage, so the test names the
    // current dialog and item itself.
    bench.system.iContextDialog = static_cast<int16_t>(bench.d);
    bench.system.iContextItem = 1;
    ItemMessage msg;
    ASSERT_TRUE(bench.system.BuildItemMessage(msg, bench.d, 1, ItemCode::kFocusChange, 28));
    EXPECT_EQ(EndNumberEdit(bench.system, msg, 0), 0);
    EXPECT_EQ(bench.Get(1, 11), 7);
    EXPECT_EQ(EndNumberEdit(bench.system, msg, 1), 1);
    EXPECT_EQ(bench.Get(1, 11), 100);
}

// List box
// ---------------------------------------------------------------------------------------------------

// Ten lines in a box of four rows, with a scroll bar.
struct ListBoxBench : ValueBench
{
    // Builds ten lines parted by an escaped return, with none before the first. Values 0 to 9
    // match the line numbers. ROWS stands in for the height, so the text has to go through Sized
    // before it can be parsed.
    static std::string Text(uint32_t uFlags)
    {
        std::string strLines;
        for (int32_t i = 0; i < 10; ++i)
            strLines += (i ? "\\r" : "") + std::string("line ") + std::to_string(i);
        return "dialog L type=1 x=0 y=0 w=200 h=100\n  item 1 type=28 x=10 y=10 w=100 h=ROWS flags=" +
               std::to_string(uFlags) + " text=\"" + strLines + "\" value=0 on=0 off=9\nend\n";
    }
    static std::string Sized(uint32_t uFlags)
    {
        // The height depends on the font, and the font is needed before the dialog exists. A
        // separate bench is opened just to measure it; a font 8 pixels high would give 4 * 8 + 2 =
        // 34.
        DialogBench probe;
        int16_t w, h;
        GetFontMetrics(probe.system, 0, w, h);
        std::string str = Text(uFlags);
        str.replace(str.find("ROWS"), 4, std::to_string(4 * h + 2));
        return str;
    }
    explicit ListBoxBench(uint32_t uFlags = 0x8000) : ValueBench(Sized(uFlags), "L", nullptr, true) {}
    // Returns a copy of the private bytes at this moment, so tests call it again after each
    // message. Copying with memcpy avoids reading the byte array through a pointer of another
    // type.
    ListBoxState State()
    {
        ListBoxState st;
        std::memcpy(&st, system.Entry(d)->states[1].priv.data(), sizeof st);
        return st;
    }
    // The regions of all items share one table, and an item owns the run that starts at
    // iFirstRegion. The search stays inside that run, because another item may use the same code.
    const ItemRegion& Region(int16_t iCode)
    {
        OpenDialog& entry = *system.Entry(d);
        const ItemState& state = entry.states[1];
        for (int32_t i = 0; i < state.cRegions; ++i)
            if (entry.regions[static_cast<size_t>(state.iFirstRegion + i)].iCode == iCode)
                return entry.regions[static_cast<size_t>(state.iFirstRegion + i)];
        // The failure is recorded and an existing region is returned, as the function must give
        // back a valid reference.
        ADD_FAILURE() << "no region " << iCode;
        return entry.regions[0];
    }
};

// A page is 4 - 1 = 3 lines, so one line of the old view stays visible: 0, 3, 6. Six is also the
// last possible first line, 10 - 4, which leaves the last page full.
TEST(ListBox, PagesDownByARowLessThanAPageAndKeepsTheLastPageFull)
{
    ListBoxBench bench;
    ASSERT_EQ(bench.State().cRows, 4);
    ASSERT_EQ(bench.State().bScrollBar, 1);
    EXPECT_EQ(bench.State().iFirst, 0);
    const ItemRegion track = bench.Region(1);
    int16_t x = track.left, yBottom = track.bottom;
    EXPECT_EQ(bench.Pointer(1, 8, x, yBottom, 1, 1), 5);
    EXPECT_EQ(bench.State().iFirst, 3) << "lines 3 to 6 show";
    // The release ends the first press, so that the next one starts anew.
    bench.Pointer(1, 16, x, yBottom, 0, 1);
    EXPECT_EQ(bench.Pointer(1, 8, x, yBottom, 1, 1), 5);
    EXPECT_EQ(bench.State().iFirst, 6);
    // The thumb now reaches the track's end: a press there takes the thumb.
    EXPECT_EQ(bench.State().iThumbBottom, track.bottom - track.top);
    EXPECT_EQ(bench.Pointer(1, 8, x, yBottom, 1, 1), 0);
    EXPECT_EQ(bench.State().iFirst, 6);
    // The last press took hold of the thumb. Without this release the drag would still be on when
    // the track above the thumb is pressed.
    bench.Pointer(1, 16, x, yBottom, 0, 1);
    EXPECT_EQ(bench.Pointer(1, 8, x, track.top, 1, 1), 5) << "above the thumb pages up";
    EXPECT_EQ(bench.State().iFirst, 3);
}

TEST(ListBox, ArrowsScrollALineAndTheTextRowsSelectTheirValues)
{
    ListBoxBench bench;
    // Code 2 is the arrow up, 3 the arrow down and 0 the text rows; code 1, used in the test
    // above, is the track.
    const ItemRegion up = bench.Region(2), down = bench.Region(3), text = bench.Region(0);
    EXPECT_EQ(bench.Pointer(1, 8, up.left, up.top, 1, 2), 0) << "at the top already";
    EXPECT_EQ(bench.Pointer(1, 16, up.left, up.top, 0, 2), 0) << "releasing the arrow only redraws";
    EXPECT_EQ(bench.Pointer(1, 8, down.left, down.top, 1, 3), 5);
    EXPECT_EQ(bench.State().iFirst, 1);
    // 0x40000 marks the down arrow as pressed, and the release must clear it again.
    EXPECT_NE(bench.system.Entry(bench.d)->states[1].uFlags & 0x40000u, 0u);
    bench.Pointer(1, 16, down.left, down.top, 0, 3);
    EXPECT_EQ(bench.system.Entry(bench.d)->states[1].uFlags & 0x40000u, 0u);

    int16_t w, h;
    GetFontMetrics(bench.system, 0, w, h);
    // The third row shows line 3 now.
    EXPECT_EQ(bench.Pointer(1, 8, text.left + 4, static_cast<int16_t>(text.top + 1 + 2 * h + h / 2), 1, 0),
              5);
    EXPECT_EQ(bench.Get(1, 11), 3);
    // Below the last row the pointer counts as on it.
    EXPECT_EQ(bench.Pointer(1, 256, text.left + 4, static_cast<int16_t>(text.bottom + 30), 1, 0), 5);
    EXPECT_EQ(bench.Get(1, 11), 4);
}

TEST(ListBox, ThumbDragMovesTheFirstLineWithinTheText)
{
    ListBoxBench bench;
    const ItemRegion track = bench.Region(1);
    int16_t x = track.left;
    // The thumb's position is kept relative to the track, so the track's top is added to get a
    // pointer position.
    int16_t yThumb = static_cast<int16_t>(track.top + bench.State().iThumbTop);
    EXPECT_EQ(bench.Pointer(1, 8, x, yThumb, 1, 1), 0) << "a press on the thumb starts a drag";
    EXPECT_TRUE(bench.system.bPointerCapture);
    // 200 pixels is far below the box, which shows that the drag goes on outside the track and
    // that the first line stops at 10 - 4 = 6.
    EXPECT_EQ(bench.Pointer(1, 256, x, static_cast<int16_t>(yThumb + 200), 1, 1), 5);
    EXPECT_EQ(bench.State().iFirst, 6) << "held to the last page";
    bench.Pointer(1, 16, x, yThumb, 0, 1);
    EXPECT_FALSE(bench.system.bPointerCapture);
}

TEST(ListBox, ItsValuesBoundTheLinesItHolds)
{
    // Ten lines of text, but the values run from 5 to 5: one line, no scroll bar, and every row picks it.
    std::string str = ListBoxBench::Sized(0x8000);
    // The text searched for is 10 characters long, and so is its replacement, so nothing else in
    // the resource moves.
    str.replace(str.find("on=0 off=9"), 10, "on=5 off=5");
    ValueBench bench(str, "L", nullptr, true);
    ListBoxState st;
    std::memcpy(&st, bench.system.Entry(bench.d)->states[1].priv.data(), sizeof st);
    EXPECT_EQ(st.bScrollBar, 0);
    int16_t w, h;
    GetFontMetrics(bench.system, 0, w, h);
    EXPECT_EQ(bench.Pointer(1, 8, 20, static_cast<int16_t>(12 + h / 2), 1, 0), 5);
    EXPECT_EQ(bench.Get(1, 11), 5);
    // The third row is pressed, but the single value 5 is already set, so nothing changes and the
    // result is 0.
    EXPECT_EQ(bench.Pointer(1, 8, 20, static_cast<int16_t>(12 + 2 * h + h / 2), 1, 0), 0);
    EXPECT_EQ(bench.Get(1, 11), 5);
}

// The flags are 0, so the 0x8000 that the other list boxes carry is missing. Input and drawing
// both return 1.
TEST(ListBox, WithoutTheFocusFlagItHasNoStateAndTakesNoInput)
{
    ListBoxBench bench(0);
    EXPECT_EQ(bench.Pointer(1, 8, 20, 20, 1, 0), 1);
    EXPECT_EQ(bench.Draw(1), 1);
}

} // namespace
} // namespace Quillomere::Test
