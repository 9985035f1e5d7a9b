// The text-area engine: wrapped rows and the visible row table, scrolling, caret moves and the selection,
// and the keys of a text area item editing a buffer in its dialog's data.
#include "Dialogs/tests/dialog_fixture.h"
#include "Dialogs/textarea.h"

namespace Quillomere::Test
{
namespace
{

// An engine over a text buffer, with wrap width, visible rows and columns.
struct Area
{
    // st.psz points into this buffer, so it must not be resized once the state is set up, and a
    // copied Area would still point at the text of the original.
    std::vector<char> buffer;
    TextAreaState st;
    // Zero columns means that the whole wrap width is in view.
    Area(const std::string& str, int16_t cWrap, int16_t cRows, int16_t cColumns = 0)
    {
        buffer.assign(str.begin(), str.end());
        // The 64 zero bytes end the text, and cbText counts them as part of the buffer.
        buffer.resize(str.size() + 64, 0);
        st.psz = buffer.data();
        st.cbText = static_cast<int32_t>(buffer.size());
        st.cWrap = cWrap;
        st.cVisibleRows = cRows;
        st.cVisibleColumns = cColumns ? cColumns : cWrap;
        // Counting needs the text, the width and the visible rows, so it comes last; it also fills
        // the row table.
        CountTextRows(st);
    }
    // Only the first cFilled entries of the table are read. Each pair is a row's start and its
    // length with the carriage return.
    std::vector<std::pair<int32_t, int32_t>> Rows() const
    {
        std::vector<std::pair<int32_t, int32_t>> rows;
        for (int32_t i = 0; i < st.cFilled; ++i)
            rows.push_back(
                {st.rows[static_cast<size_t>(i)].iStart, st.rows[static_cast<size_t>(i)].cchWhole});
        return rows;
    }
};

// With ten columns, a carriage return right after a full row stays in that row, giving 11 bytes,
// and leaves an empty row at 11. Ten characters without one make a single row, and an empty text
// still has one row.
TEST(TextAreaRows, WrapAtTheWidthAndEndAtCarriageReturns)
{
    struct Case
    {
        const char* pszText;
        int32_t cRows;
        std::vector<std::pair<int32_t, int32_t>> rows; // start, bytes with the carriage return
    };
    const Case cases[] = {
        {"123456789012", 2, {{0, 10}, {10, 2}}},
        {"1234567890\r", 2, {{0, 11}, {11, 0}}},
        {"ab\r\rcd", 3, {{0, 3}, {3, 1}, {4, 2}}},
        {"", 1, {{0, 0}}},
        {"1234567890", 1, {{0, 10}}},
    };
    for (const Case& c : cases)
    {
        Area area(c.pszText, 10, 5);
        EXPECT_EQ(area.st.cRows, c.cRows) << c.pszText;
        EXPECT_EQ(area.Rows(), c.rows) << c.pszText;
    }
    Area cr("1234567890\r", 10, 5);
    EXPECT_EQ(cr.st.rows[0].cchText, 10) << "the carriage return belongs to the row but is not shown";
}

TEST(TextAreaRows, TheTableHoldsTheVisibleRowsAndScrolls)
{
    // Twelve rows of three letters; four visible.
    std::string str;
    // Each row takes four bytes, so row n starts at 4 * n, and the last carriage return adds an
    // empty thirteenth row.
    for (int32_t i = 0; i < 12; ++i)
        str += std::string(3, static_cast<char>('a' + i)) + "\r";
    Area area(str, 10, 4);
    EXPECT_EQ(area.st.cRows, 13);
    EXPECT_EQ(area.st.cFilled, 4);
    // The scroll functions return how many rows they really moved. Three rows down puts byte 12 at
    // the top.
    EXPECT_EQ(ScrollTextRowsDown(area.st, 3), 3);
    EXPECT_EQ(area.st.iFirstRow, 3);
    EXPECT_EQ(area.st.rows[0].iStart, 12);
    EXPECT_EQ(ScrollTextRowsUp(area.st, 5), 3) << "up to the top only";
    EXPECT_EQ(area.st.rows[0].iStart, 0);
    // The furthest first row is 13 - 4 = 9, where the last four rows fill the view.
    EXPECT_EQ(ScrollTextRowsDown(area.st, 100), 9) << "down to the final empty row";
    EXPECT_EQ(area.st.iFirstRow, 9);

    // Up into a paragraph that wraps lands on its last wrapped row.
    Area wrapped("abcdefghijklmnopqrstuvw\rxyz", 10, 1);
    // The first 23 letters and their carriage return take rows at 0, 10 and 20, so row 3 starts at
    // 24. Setting the first row does not move the table; the count after it does.
    wrapped.st.iFirstRow = 3;
    CountTextRows(wrapped.st);
    EXPECT_EQ(wrapped.st.rows[0].iStart, 24);
    EXPECT_EQ(ScrollTextRowsUp(wrapped.st, 1), 1);
    EXPECT_EQ(wrapped.st.rows[0].iStart, 20);
    EXPECT_EQ(ScrollTextRowsUp(wrapped.st, 1), 1);
    EXPECT_EQ(wrapped.st.rows[0].iStart, 10);
}

// A thousand rows are asked to be visible, but the table stops at its own size while cRows still
// counts all 501. Positions beyond the table can therefore be found only after scrolling.
TEST(TextAreaRows, TheRowTableNeverHoldsMoreThanItsFourHundredRows)
{
    std::string str;
    for (int32_t i = 0; i < 500; ++i)
        str += "x\r";
    Area area(str, 10, 1000);
    EXPECT_EQ(area.st.cFilled, kTextAreaRows);
    EXPECT_EQ(area.st.cRows, 501);
    int16_t iColumn = 0, iRow = 0;
    // Each row is two bytes, so 2 * 399 is the start of the last row in the table. A result of 0
    // means the position lies in the table, with its column and row written to the two references.
    EXPECT_EQ(LocateTextPosition(area.st, 2 * 399, iColumn, iRow), 0);
    EXPECT_EQ(iRow, 399);
    EXPECT_EQ(LocateTextPosition(area.st, 2 * 400, iColumn, iRow), 1) << "the 401st row lies below the table";
    EXPECT_EQ(MoveTextCaret(area.st, 2 * 450, 0), 1) << "moving there scrolls";
    EXPECT_EQ(LocateTextPosition(area.st, 2 * 450, iColumn, iRow), 0);
}

// Each row is five bytes, so row n starts at 5 * n.
TEST(TextAreaCaret, MovesScrollTheRowIntoViewAndTheSelectionFollowsTheShiftKeys)
{
    std::string str;
    for (int32_t i = 0; i < 10; ++i)
        str += "row" + std::to_string(i) + "\r";
    Area area(str, 10, 3);
    // Byte 27 lies in row 5. With three rows in view, the least scrolling that shows it puts rows
    // 3 to 5 there.
    EXPECT_EQ(MoveTextCaret(area.st, 5 * 5 + 2, 0), 1);
    EXPECT_EQ(area.st.iFirstRow, 3) << "the caret's row is the last visible one";
    // A last argument of 1 extends the selection: the old caret, 27, becomes the fixed end A and
    // the new caret the moving end B.
    EXPECT_EQ(MoveTextCaret(area.st, 5 * 5 + 3, 1), 1) << "a visible selection change";
    EXPECT_EQ((std::pair{area.st.iSelectionA, area.st.iSelectionB}), (std::pair{27, 28}));
    EXPECT_EQ(MoveTextCaret(area.st, 0, 1), 1);
    EXPECT_EQ(area.st.iFirstRow, 0);
    // B may lie before A; the ends are not sorted, so A keeps marking where the selection began.
    EXPECT_EQ((std::pair{area.st.iSelectionA, area.st.iSelectionB}), (std::pair{27, 0}));
    MoveTextCaret(area.st, 1, 0);
    // Moving without shift drops the selection, which is written as -1 at both ends.
    EXPECT_EQ((std::pair{area.st.iSelectionA, area.st.iSelectionB}), (std::pair{-1, -1}));
    // A cell beyond a row's text puts the caret at the row's end.
    MoveTextCaretToCell(area.st, 9, 1, 0);
    // Row 1 starts at byte 5 and has four characters, so its end is 9, in front of the carriage
    // return. That this equals the column asked for is chance.
    EXPECT_EQ(area.st.iCaret, 9);
}

// Bounds are a start and an exclusive end. Position 9 is in name.ext, bytes 7 to 14, so the pair
// is 7 and 15. The first paragraph stops at the carriage return at 20, and the second runs from 21
// to the end of the text at 25.
TEST(TextAreaWords, PathsSplitAtBackslashesButKeepColonsAndFullStops)
{
    const char* psz = "C:\\dir\\name.ext rest\rnext";
    int32_t s = 0, e = 0;
    EXPECT_EQ(FindWordBounds(psz, 1, s, e), 2);
    EXPECT_EQ((std::pair{s, e}), (std::pair{0, 2}));
    FindWordBounds(psz, 9, s, e);
    EXPECT_EQ((std::pair{s, e}), (std::pair{7, 15}));
    EXPECT_EQ(FindParagraphBounds(psz, 3, s, e), 20);
    FindParagraphBounds(psz, 22, s, e);
    EXPECT_EQ((std::pair{s, e}), (std::pair{21, 25}));
}

// A text area whose text lives in the dialog's data, 64 bytes of which the text may use.
const char* const kAreaDialog = R"(
dialog AREA type=1 x=0 y=0 w=300 h=180
  item 1 type=16 x=10 y=10 w=200 h=100 flags=0x8000 value=0 off=40 f14=10 f15=0 f16=0 f17=0 f18=-1 f19=-1
end
)";

// Opens the area over bytes the test owns and sends keys straight to item 1. Edits are made in
// those bytes, so a test can read the text back from them directly.
struct AreaBench : DialogBench
{
    ResourceBlock block = BlockOfText(kAreaDialog);
    // The dialog gets a pointer into this vector, so it must not be resized while the dialog is
    // open. Zeros after the text end it for Text().
    std::vector<uint8_t> data = std::vector<uint8_t>(64, 0);
    int32_t d = 0;
    explicit AreaBench(const std::string& strText)
    {
        std::copy(strText.begin(), strText.end(), data.begin());
        uint32_t dialog = system.FindDialogInBlock(&block, "AREA");
        uint32_t item = system.GetDialogItem(block, dialog, 1);
        // Turns field 11 from a plain value into one bound to the dialog's data. A field takes six
        // bytes, two for its type and four for its value, so the type lies at 12 + 66 = 78 and the
        // value at 80. This is done before opening, since the area is set up then.
        StoreU16(block.At(item + 12 + 6 * 11), kBound | 3);
        StoreU32(block.At(item + 14 + 6 * 11), Location(0, 8, 0));
        d = system.OpenDialogRecord(block, dialog, DataArea{data.data(), static_cast<uint32_t>(data.size())});
        EXPECT_GT(d, 0);
        EXPECT_EQ(system.SetFocus(d, 1), 1);
        // Set as polling sets it on fetching a key, since Key() builds its events itself.
        system.bKeyTaken = true;
    }
    // Takes character, key code and modifiers, and passes on SendInput's result, which is 1 for a
    // key the area refuses.
    int32_t Key(int16_t c, int16_t k = 0, int16_t m = 0)
    {
        DialogEvent e;
        e.uKind = 512;
        e.iCharacter = c;
        e.iKeyCode = k;
        e.iModifiers = m;
        return system.SendInput(d, 1, e);
    }
    std::string Text() const { return reinterpret_cast<const char*>(data.data()); }
    // Reads a field of the item: 14 is the wrap width, 15 the first column, 16 the first row, 17
    // the caret, 18 and 19 the selection's ends. The dialog's data is made current first, because
    // fields can be bound to it.
    int32_t Field(int32_t n)
    {
        OpenDialog& entry = *system.Entry(d);
        system.currentData = entry.data;
        return system.GetItemField(block, entry.states[1].item, n);
    }
};

TEST(TextAreaKeys, TypingSelectingAndTheClipboardEditTheBufferInItsData)
{
    struct Key
    {
        int16_t c, k, m;
    };
    // Modifier 1 is shift and 4 is control. Control with a letter arrives as a control character,
    // 3 for C, 22 for V and 24 for X.
    const Key kShiftLeft{0, 0x4B, 1}, kEnd{0, 0x4F, 4}, kHome{0, 0x47, 4}, kCtrlC{3, 0x2E, 4},
        kCtrlV{22, 0x2F, 4}, kCtrlX{24, 0x2D, 4}, kBackspace{8, 0x0E, 0}, kTab{9, 0x0F, 0},
        kPageDown{0, 0x51, 0};
    struct Case
    {
        const char* pszWhat;
        const char* pszStart;
        std::vector<Key> keys;
        const char* pszText;
        int32_t iCaret, iA, iB;
    };
    // The caret starts at 0. In the cut case it goes to 6, two shift-lefts select "ef", the cut
    // leaves "abcd", and pasting at the start gives "efabcd" with the caret at 2. The item's limit
    // is 40 bytes with the closing zero, so text can grow to 39: with 37 characters there, a paste
    // of "23456" adds only "23".
    const Case cases[] = {
        {"typing at the caret", "abc", {{'x', 0, 0}, {'y', 0, 0}}, "xyabc", 2, -1, -1},
        {"TAB inserts four blanks", "abc", {kTab}, "    abc", 4, -1, -1},
        {"shift-left selects, a character replaces it",
         "abc",
         {kEnd, kShiftLeft, kShiftLeft, {'Z', 0, 0}},
         "aZ",
         2,
         -1,
         -1},
        {"copy and paste", "abc", {kEnd, kShiftLeft, kShiftLeft, kCtrlC, kEnd, kCtrlV}, "abcbc", 5, -1, -1},
        {"cut", "abcdef", {kEnd, kShiftLeft, kShiftLeft, kCtrlX, kHome, kCtrlV}, "efabcd", 2, -1, -1},
        {"backspace", "abc", {kEnd, kBackspace}, "ab", 2, -1, -1},
        {"an insertion that reaches the buffer size is refused",
         "0123456789012345678901234567890123456789"
         "",
         {{'!', 0, 0}},
         "0123456789012345678901234567890123456789",
         0,
         -1,
         -1},
        {"a paste longer than the room left is cut",
         "0123456789012345678901234567890123456",
         {kEnd, kShiftLeft, kShiftLeft, kShiftLeft, kShiftLeft, kShiftLeft, kCtrlC, kEnd, kCtrlV},
         "012345678901234567890123456789012345623",
         39,
         -1,
         -1},
        {"page down on the last page goes to the end", "ab\rcd\ref", {kPageDown}, "ab\rcd\ref", 8, -1, -1},
    };
    for (const Case& c : cases)
    {
        AreaBench bench(c.pszStart);
        // Emptied so that a paste can bring in only what the same case copied or cut.
        bench.system.clipboard.clear();
        bench.system.iClipboardKind = 0;
        for (const Key& key : c.keys)
            bench.Key(key.c, key.k, key.m);
        EXPECT_EQ(bench.Text(), c.pszText) << c.pszWhat;
        EXPECT_EQ(bench.Field(17), c.iCaret) << c.pszWhat;
        EXPECT_EQ(bench.Field(18), c.iA) << c.pszWhat;
        EXPECT_EQ(bench.Field(19), c.iB) << c.pszWhat;
    }
    // Forty characters already fill the 40 bytes, so there is no room for one more.
    AreaBench full("0123456789012345678901234567890123456789");
    EXPECT_EQ(full.Key('!'), 1) << "refused whole";
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

// The thumb's length is the track's times the visible share: 200 * 10 / 100 = 20 pixels, 0 to 19.
// From row 45 it starts at 200 * 45 / 100 = 90. A thousand rows would give 2 pixels, but the thumb
// stays 8 long, and with five rows it fills the track.
TEST(TextAreaBars, TheThumbShowsTheShareAndPlaceOfTheRowsInView)
{
    struct Case
    {
        // dv is the track's length in pixels; the thumb's two ends are both inclusive.
        int32_t cRows, cVisible, iFirst, dv;
        int16_t iTop, iBottom;
    };
    // A hundred rows, ten in view: a tenth of the track; at the last page the thumb ends at the track's end.
    const Case cases[] = {
        {100, 10, 0, 200, 0, 19}, {100, 10, 90, 200, 180, 199}, {100, 10, 45, 200, 90, 109},
        {1000, 10, 0, 200, 0, 7}, {5, 10, 0, 200, 0, 199},
    };
    for (const Case& c : cases)
    {
        std::string str;
        for (int32_t i = 0; i + 1 < c.cRows; ++i)
            str += "x\r";
        // The last row has no carriage return, as that would add an empty row and spoil the count.
        str += "x";
        Area area(str, 10, static_cast<int16_t>(c.cVisible));
        area.st.iFirstRow = c.iFirst;
        // Counted again so that the table starts at the new first row before the thumb is
        // computed.
        CountTextRows(area.st);
        ComputeTextAreaThumbs(area.st, 0, c.dv);
        EXPECT_EQ((std::pair{area.st.aiVerticalThumb[0], area.st.aiVerticalThumb[1]}),
                  (std::pair{c.iTop, c.iBottom}))
            << c.cRows << " rows from " << c.iFirst;
    }
}

TEST(TextAreaBars, ArrowsAndTheTrackScrollTheRows)
{
    std::string str;
    for (int32_t i = 0; i < 30; ++i)
        str += "r\r";
    // The dialog opens without text. The 60 bytes are then written into its 64 bytes of data,
    // which leaves zeros to end them, and the dialog is drawn before it gets any event.
    AreaBench bench("");
    std::copy(str.begin(), str.end(), bench.data.begin());
    DialogSystem& s = bench.system;
    s.DrawDialog(bench.d);
    // The region is given by hand, where polling would find it under the pointer: 1 is the
    // vertical track, 2 the up arrow and 3 the down arrow.
    auto send = [&](uint16_t uKind, int16_t iRegion, int16_t y)
    {
        DialogEvent e;
        e.uKind = uKind;
        e.iRegion = iRegion;
        e.iButtons = 1;
        e.iCharacter = 1;
        e.y = y;
        return s.SendInput(bench.d, 1, e);
    };
    send(8, 3, 0);
    EXPECT_EQ(bench.Field(16), 1) << "the down arrow scrolls one row";
    send(16, 3, 0);
    send(8, 2, 0);
    EXPECT_EQ(bench.Field(16), 0) << "the up arrow back";
    // A press on the track below the thumb pages down by a view less one row.
    OpenDialog& entry = *s.Entry(bench.d);
    const ItemState& item = entry.states[1];
    const ItemRegion* pTrack = nullptr;
    // An item's regions lie one after another in the dialog's list, from iFirstRegion on, so they
    // are searched there by code.
    for (int32_t i = 0; i < item.cRegions; ++i)
        if (entry.regions[static_cast<size_t>(item.iFirstRegion + i)].iCode == 1)
            pTrack = &entry.regions[static_cast<size_t>(item.iFirstRegion + i)];
    ASSERT_NE(pTrack, nullptr);
    int32_t cVisible = item.pTextArea->cVisibleRows;
    // The view is at the top, so the track's lower end is clear of the thumb. One row stays in
    // view for context: with ten visible, the first row would become 9.
    send(8, 1, pTrack->bottom);
    EXPECT_EQ(bench.Field(16), cVisible - 1);
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

// Finds a region of item 1 by its code, or returns null. The pointer leads into the dialog's own
// list, so it holds only as long as that list is unchanged.
const ItemRegion* RegionOf(DialogSystem& s, int32_t d, int16_t iCode)
{
    OpenDialog& entry = *s.Entry(d);
    const ItemState& item = entry.states[1];
    for (int32_t i = 0; i < item.cRegions; ++i)
        if (entry.regions[static_cast<size_t>(item.iFirstRegion + i)].iCode == iCode)
            return &entry.regions[static_cast<size_t>(item.iFirstRegion + i)];
    return nullptr;
}

// Sends a pointer event for the first button: kind 8 is a press, 16 a release, 32 a repeat and 256
// a move. iButtons stays 1 even for a release, so the kind alone tells them apart.
int32_t SendPointer(AreaBench& bench, uint16_t uKind, int16_t iRegion, int16_t x, int16_t y)
{
    DialogEvent e;
    e.uKind = uKind;
    e.iRegion = iRegion;
    e.iButtons = 1;
    e.iCharacter = 1;
    e.x = x, e.y = y;
    return bench.system.SendInput(bench.d, 1, e);
}

// Writes the field only; the view catches up at the next draw or event, so callers follow it with
// one of these.
void SetField(AreaBench& bench, int32_t n, int32_t v)
{
    OpenDialog& entry = *bench.system.Entry(bench.d);
    bench.system.currentData = entry.data;
    bench.system.SetItemField(bench.block, entry.states[1].item, n, v);
}

// A row of 37 characters in an area whose rows are 60 columns wide, more than the box shows: the area has
// a horizontal bar.
struct WideArea : AreaBench
{
    int32_t cVisible = 0;
    // The base class has already opened the dialog with a width of 10. Width and text are now set
    // and a second dialog is opened from the same record over the same data. d then names the
    // second; the first stays open.
    WideArea() : AreaBench("")
    {
        OpenDialog& entry = *system.Entry(d);
        system.currentData = entry.data;
        // The width is read when the area is set up: the dialog is opened again with it.
        system.SetItemField(block, entry.states[1].item, 14, 60);
        uint32_t dialog = system.FindDialogInBlock(&block, "AREA");
        std::string str = "0123456789abcdefghijklmnopqrstuvwxyzA";
        std::copy(str.begin(), str.end(), data.begin());
        d = system.OpenDialogRecord(block, dialog, DataArea{data.data(), static_cast<uint32_t>(data.size())});
        EXPECT_EQ(system.SetFocus(d, 1), 1);
        system.DrawDialog(d);
        // The visible columns depend on the box and the font, so the tests take them from the area
        // instead of fixing a number.
        cVisible = system.Entry(d)->states[1].pTextArea->cVisibleColumns;
    }
};

TEST(TextAreaBars, LeftAndRightArrowsScrollTheColumnsWithinTheWrapWidth)
{
    WideArea bench;
    ASSERT_EQ(bench.system.Entry(bench.d)->states[1].pTextArea->bHorizontalBar, 1);
    ASSERT_LT(bench.cVisible, 60);
    SendPointer(bench, 8, 5, 0, 0);
    EXPECT_EQ(bench.Field(15), 0) << "nothing left of column 0";
    // The press itself scrolls one column; the release only lets the arrow up, which is why the
    // field is still 1 after it.
    SendPointer(bench, 8, 6, 0, 0);
    EXPECT_TRUE(bench.system.Entry(bench.d)->states[1].uFlags & 0x200000u) << "the arrow shows pressed";
    SendPointer(bench, 16, 6, 0, 0);
    EXPECT_FALSE(bench.system.Entry(bench.d)->states[1].uFlags & 0x200000u);
    EXPECT_EQ(bench.Field(15), 1);
    // Held down, the right arrow stops where the last columns of the wrap width are in view.
    for (int32_t i = 0; i < 80; ++i)
        SendPointer(bench, 32, 6, 0, 0);
    // Eighty repeats are more than the 60 columns could need, so the limit must be what stops
    // them. With 33 columns in view it would be 27.
    EXPECT_EQ(bench.Field(15), 60 - bench.cVisible);
    SendPointer(bench, 8, 5, 0, 0);
    EXPECT_EQ(bench.Field(15), 59 - bench.cVisible);
}

TEST(TextAreaBars, TheHorizontalTrackPagesAndItsThumbDragsTheColumns)
{
    WideArea bench;
    DialogSystem& s = bench.system;
    const ItemRegion* pTrack = RegionOf(s, bench.d, 4);
    ASSERT_NE(pTrack, nullptr);
    // The edges are copied, so that the events below do not depend on the region list staying as
    // it is.
    const int16_t left = pTrack->left, right = pTrack->right, y = pTrack->top;
    // At column 0 the thumb is at the left end, so a press at the right end hits bare track and
    // pages.
    SendPointer(bench, 8, 4, right, y);
    EXPECT_EQ(bench.Field(15), std::min(bench.cVisible - 1, 60 - bench.cVisible))
        << "a page of the visible columns less one, within the wrap width";
    SendPointer(bench, 8, 4, left, y);
    EXPECT_EQ(bench.Field(15), 0);
    // A narrower page: ten columns more than the box shows.
    SetField(bench, 14, bench.cVisible + 10);
    SendPointer(bench, 8, 4, right, y);
    // The limit is the width less the visible columns, now 10, which is less than a page and so
    // decides.
    EXPECT_EQ(bench.Field(15), 10);
    SetField(bench, 14, 60);
    SendPointer(bench, 8, 4, left, y);
    EXPECT_EQ(bench.Field(15), 0);

    // The thumb is grabbed a pixel in from its left end and dragged: the columns follow in proportion.
    const TextAreaState& st = *s.Entry(bench.d)->states[1].pTextArea;
    // The thumb's ends count from the track's left edge. They are copied because st is the live
    // state, whose thumb moves during the drag.
    const int16_t t0 = st.aiHorizontalThumb[0], t1 = st.aiHorizontalThumb[1];
    ASSERT_GT(t1, t0);
    SendPointer(bench, 8, 4, static_cast<int16_t>(left + t0 + 1), y);
    EXPECT_TRUE(s.bPointerCapture);
    EXPECT_EQ(bench.Field(15), 0) << "a press on the thumb only grabs it";
    // The way the thumb can travel: the track's length less the thumb's, where the two inclusive
    // ends cancel out.
    const int32_t cSpan = right - left - (t1 - t0);
    for (int16_t dx : {10, 25, 400})
    {
        SendPointer(bench, 256, 4, static_cast<int16_t>(left + t0 + 1 + dx), y);
        // With a span of 100 and 27 hidden columns, 25 pixels give 25 * 27 / 100 = 6 columns,
        // rounded down; 400 pixels would give 108 and are held at 27. The pixel between the
        // thumb's end and the grab does not count.
        EXPECT_EQ(bench.Field(15), std::min(dx * (60 - bench.cVisible) / cSpan, 60 - bench.cVisible)) << dx;
    }
    SendPointer(bench, 16, 4, left, y);
    EXPECT_FALSE(s.bPointerCapture);
    // If the drag were still on, this move to the left end would bring back column 0.
    SendPointer(bench, 256, 4, left, y);
    EXPECT_EQ(bench.Field(15), 60 - bench.cVisible) << "no drag after the release";
}

TEST(TextAreaBars, ASelectionDraggedPastTheRightEdgeScrollsTheColumns)
{
    WideArea bench;
    DialogSystem& s = bench.system;
    const ItemRegion* pText = RegionOf(s, bench.d, 0);
    ASSERT_NE(pText, nullptr);
    const int16_t y = static_cast<int16_t>(pText->top + 2);
    // The press lands in the first column, so the fixed end of the selection is 0.
    SendPointer(bench, 8, 0, static_cast<int16_t>(pText->left + 1), y);
    SendPointer(bench, 256, 0, static_cast<int16_t>(pText->left + 20), y);
    EXPECT_EQ(bench.Field(15), 0);
    const int16_t xBeyond = static_cast<int16_t>(pText->right + 30);
    for (int32_t i = 1; i <= 3; ++i)
    {
        // The pointer stays at the same spot outside; it is the repeated event, not further
        // movement, that scrolls on.
        SendPointer(bench, 256, 0, xBeyond, y);
        EXPECT_GE(bench.Field(15), i) << "each move outside scrolls on";
    }
    // The selection runs from the press to past the columns in view; back left of the text it scrolls back.
    EXPECT_EQ(bench.Field(18), 0);
    EXPECT_GT(bench.Field(19), bench.cVisible);
    const int32_t iFirst = bench.Field(15);
    SendPointer(bench, 256, 0, static_cast<int16_t>(pText->left - 30), y);
    EXPECT_LT(bench.Field(15), iFirst);
    SendPointer(bench, 16, 0, static_cast<int16_t>(pText->left - 30), y);
    EXPECT_FALSE(s.bPointerCapture);
}

// Each row is two bytes, so the caret's field is twice its row. Control moves the view by one row
// along with the caret, unless the view is already at the top.
TEST(TextAreaKeys, ControlUpAndDownScrollTheViewWithTheCaret)
{
    std::string str;
    for (int32_t i = 0; i < 30; ++i)
        str += "r\r";
    const int16_t kUp = 0x48, kDown = 0x50;
    struct Case
    {
        // The fifth case cannot scroll above row 0, so only the caret moves, from 3 to 2. In the
        // last one the caret stands on the first visible row and both go from 4 to 3.
        const char* pszWhat;
        int32_t iFirst, iCaretRow;
        int16_t k, m;
        int32_t iFirstAfter, iCaretRowAfter;
    };
    const Case cases[] = {
        {"down moves the caret only", 0, 5, kDown, 0, 0, 6},
        {"control-down scrolls as well", 0, 5, kDown, 4, 1, 6},
        {"control-up scrolls back", 4, 7, kUp, 4, 3, 6},
        {"up moves the caret only", 4, 7, kUp, 0, 4, 6},
        {"control-up at the top moves the caret only", 0, 3, kUp, 4, 0, 2},
        {"control-up with the caret on the first row", 4, 4, kUp, 4, 3, 3},
    };
    for (const Case& c : cases)
    {
        AreaBench bench("");
        std::copy(str.begin(), str.end(), bench.data.begin());
        SetField(bench, 16, c.iFirst);
        SetField(bench, 17, 2 * c.iCaretRow);
        // Both fields are set behind the area's back, so it is drawn once before the key is sent.
        bench.system.DrawDialog(bench.d);
        bench.Key(0, c.k, c.m);
        EXPECT_EQ(bench.Field(16), c.iFirstAfter) << c.pszWhat;
        EXPECT_EQ(bench.Field(17), 2 * c.iCaretRowAfter) << c.pszWhat;
    }
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

// The pixels of the item, with the caret hidden.
std::vector<uint8_t> AreaPixels(AreaBench& bench)
{
    // Returns the pixels row by row with both edges included, which the index computed in the
    // drawing test relies on. The caret is hidden while reading, as its pixels would differ
    // between pictures, and comes back only if it was showing.
    const ItemState& item = bench.system.Entry(bench.d)->states[1];
    int16_t iShown = bench.system.HideCaret();
    std::vector<uint8_t> ab;
    for (int32_t y = item.top; y <= item.bottom; ++y)
        for (int32_t x = item.left; x <= item.right; ++x)
            ab.push_back(bench.Pixel(x, y));
    if (iShown)
        bench.system.ShowCaret();
    return ab;
}

// Two single pixels are painted over the text as marks. A mark that survives the keys proves its
// place was not drawn again; one that is gone proves it was.
TEST(TextAreaDrawing, AnEditInsideOneRowRedrawsOnlyFromTheEditOnAndMatchesAWholeRedraw)
{
    // Both names stand for the same key; the modifier makes the difference.
    const int16_t kShiftRight = 0x4D, kRight = 0x4D;
    struct Key
    {
        int16_t c, k, m;
    };
    struct Case
    {
        const char* pszWhat;
        int32_t iCaret;
        std::vector<Key> keys;
        bool bWhole; // the marks at the first cell of row 0 and on row 3 are drawn over
    };
    // The last case types five characters in front of seven. Twelve do not fit ten columns, so row
    // 0 wraps and the rows below move down, as they do when a carriage return splits it.
    const Case cases[] = {
        {"a character typed mid-row", 2, {{'x', 0, 0}}, false},
        {"backspace", 3, {{8, 0x0E, 0}}, false},
        {"delete", 1, {{0, 0x53, 0}}, false},
        {"the caret moved", 1, {{0, kRight, 0}}, false},
        {"a selection made with shift", 1, {{0, kShiftRight, 1}, {0, kShiftRight, 1}}, false},
        {"a carriage return splits the row", 2, {{13, 0x1C, 0}}, true},
        {"a row that wraps anew", 0, {{'x', 0, 0}, {'y', 0, 0}, {'z', 0, 0}, {'w', 0, 0}, {'v', 0, 0}}, true},
    };
    for (const Case& c : cases)
    {
        // Rows of 10 columns: "abcdefg" has room for three more characters before it wraps.
        AreaBench bench("abcdefg\rrow 1\rrow 2\rrow 3\rrow 4");
        SetField(bench, 17, c.iCaret);
        // Ink and paper of their own, so that every cell drawn shows.
        SetField(bench, 6, 40);
        SetField(bench, 7, 30);
        bench.system.DrawDialog(bench.d);
        const TextAreaState& st = *bench.system.Entry(bench.d)->states[1].pTextArea;
        const ItemState& item = bench.system.Entry(bench.d)->states[1];
        int16_t w = 0, h = 0;
        GetFontMetrics(bench.system, st.uFont, w, h);
        // The text's top-left corner on the screen; the area keeps it relative to the item.
        const int32_t x0 = item.left + st.text[0], y0 = item.top + st.text[1];
        // The first mark lies in column 0, left of the edits expected to be partial. The second
        // lies in row 3, which such an edit has no reason to touch.
        bench.surface.FillRect(x0, y0, x0, y0, 250, 6);
        bench.surface.FillRect(x0 + 1, y0 + 3 * h + 1, x0 + 1, y0 + 3 * h + 1, 250, 6);
        for (const Key& key : c.keys)
            bench.Key(key.c, key.k, key.m);
        // The caret could cover a mark and make it look drawn over.
        bench.system.HideCaret();
        EXPECT_EQ(bench.Pixel(x0, y0) != 250, c.bWhole) << c.pszWhat;
        EXPECT_EQ(bench.Pixel(x0 + 1, y0 + 3 * h + 1) != 250, c.bWhole) << c.pszWhat;
        // Put the marks back as a whole redraw would draw them, then the pictures must agree.
        std::vector<uint8_t> abPartial = AreaPixels(bench);
        bench.system.DrawDialog(bench.d);
        std::vector<uint8_t> abWhole = AreaPixels(bench);
        const int32_t cx = item.right - item.left + 1;
        // Each value is a mark's distance below the text's top; the second mark also lies one
        // pixel further right, hence the added 1.
        for (int32_t mark : {0, 3 * h + 1})
        {
            const size_t at =
                static_cast<size_t>((y0 - item.top + mark) * cx + (x0 - item.left) + (mark ? 1 : 0));
            // The marks are the test's own pixels, so they are taken from the whole redraw; a
            // difference at any other pixel still fails the comparison.
            abPartial[at] = abWhole[at];
        }
        EXPECT_EQ(abPartial, abWhole) << c.pszWhat;
    }
}

} // namespace
} // namespace Quillomere::Test
