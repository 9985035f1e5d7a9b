// The text-area engine: rows of a wrapped text and the table of the visible ones, scrolling, the caret and
// the selection, the keys and the pointer of item type 16, and its drawing.
#include "Dialogs/textarea.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{
// Each kind is a single bit, so kinds can also be added up into the masks that InitTextArea gives
// its regions.
constexpr uint16_t kIdle = 1, kLeft = 4, kPress = 8, kRelease = 16, kRepeat = 32, kDoubleClick = 128,
                   kMove = 256, kKey = 512;
// The first seven of these bits live in the item's state flags and together make up 0x7F0000, the
// mask cleared when the focus changes. kCaretHeld is a flag of the dialog instead.
constexpr uint32_t kLeftPressed = 0x100000u, kRightPressed = 0x200000u, kColumnThumbDrag = 0x80000u;
constexpr uint32_t kUpPressed = 0x20000u, kDownPressed = 0x40000u, kThumbDrag = 0x10000u,
                   kSelecting = 0x400000u, kCaretHeld = 0x2000000u;

// Tells whether the text ends with an empty row the caret can stand on: "ab" has one row, "ab"
// with a return behind it has two, and an empty text has one. The length is tested first, so no
// character before the buffer is read.
bool EndsParagraphs(const TextAreaState& st)
{
    return st.cchText == 0 || st.psz[st.cchText - 1] == 13;
}

// Resets the whole table and not just the filled part, since DrawTextRows looks at all visible
// rows, filled or not.
void ClearRows(TextAreaState& st)
{
    for (TextRowEntry& entry : st.rows)
        entry = TextRowEntry{};
    st.cFilled = 0;
}

// Adds a row of n characters from p. cchWhole counts a closing return and cchText leaves it out:
// "ab" and a return give 3 and 2. The next row starts cchWhole further on, while drawing and the
// caret use cchText. Callers check for room in the table first.
void AddRow(TextAreaState& st, int32_t p, int32_t n)
{
    TextRowEntry& entry = st.rows[static_cast<size_t>(st.cFilled++)];
    entry.iStart = p;
    entry.cchWhole = static_cast<int16_t>(n);
    entry.cchText = static_cast<int16_t>(n > 0 && st.psz[p + n - 1] == 13 ? n - 1 : n);
}

// Keeps the row count between 1 and the size of the table, so loops bounded by it stay inside the
// rows array even before a state is set up.
int32_t VisibleRows(const TextAreaState& st)
{
    return std::clamp<int32_t>(st.cVisibleRows, 1, kTextAreaRows);
}

// The row of a position counted from a row start q numbered r: q and r move on to the row that holds p.
void RowOfPosition(const TextAreaState& st, int32_t p, int32_t& q, int32_t& r)
{
    // Needs q to be the start of a row and p not to lie before it. Walking from the first visible
    // row saves going through the text above it.
    for (;;)
    {
        int32_t n = NextRowLength(st.psz, q, st.cWrap);
        // A position at the very end of a row belongs to the row below, unless there is none. At
        // width 4, "abcdefgh" puts position 4 in row 1, and position 8 stays in row 1 as well.
        bool bLastRow = st.psz[q + n] == 0 && (n == 0 || st.psz[q + n - 1] != 13);
        if (n == 0 || p < q + n || (p == q + n && bLastRow))
            return;
        q += n;
        ++r;
    }
}

// The horizontal scroll that shows a column, and the selection a caret move leaves; shared by both moves.
int16_t FinishCaretMove(TextAreaState& st, int32_t p, int32_t iColumn, bool bScrolled, int32_t a, int32_t b)
{
    // The selection a, b is the one to hold after the move. The result is 1 when cells must be
    // drawn again. It can be 0 although the caret moved, which is why TextAreaItem compares the
    // caret itself.
    if (iColumn < st.iFirstColumn)
    {
        st.iFirstColumn = static_cast<int16_t>(iColumn);
        bScrolled = true;
    }
    else if (iColumn >= st.iFirstColumn + st.cVisibleColumns && st.cVisibleColumns < st.cWrap)
    {
        // Brings the column in as the last visible one: column 25 with 20 visible gives 6, so 6 to
        // 25 show. If the full wrap width is visible nothing scrolls, and the caret may stand
        // behind the last column.
        st.iFirstColumn = static_cast<int16_t>(iColumn - st.cVisibleColumns + 1);
        bScrolled = true;
    }
    if (bScrolled)
    {
        // After a scroll the dirty cells are the whole view, as first column, first row, last
        // column, last row. The selection is stored directly here, because SetTextSelection would
        // narrow that area to the changed part.
        st.dirty[0] = 0, st.dirty[1] = 0;
        st.dirty[2] = static_cast<int16_t>(st.cVisibleColumns - 1),
        st.dirty[3] = static_cast<int16_t>(VisibleRows(st) - 1);
        st.iSelectionA = a, st.iSelectionB = b;
        st.iCaret = p;
        return 1;
    }
    int16_t iResult = SetTextSelection(st, a, b);
    st.iCaret = p;
    return iResult;
}

// Letters and digits of ASCII count, and so do colon, dot and underscore, so "notes.txt:12" is
// picked as one word.
bool InWord(char c)
{
    char u = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return (u >= 'A' && u <= 'Z') || (c >= '0' && c <= '9') || c == ':' || c == '.' || c == '_';
}
} // namespace

// Returns the length of the row at p, with its return if it has one, and 0 only at the end of the
// text. A return right after a full row belongs to that row: at width 4, "abcd" and a return make
// one row of 5, not a row of 4 and an empty one.
int32_t NextRowLength(const char* psz, int32_t p, int32_t cWrap)
{
    // A width below 1 would give a length of 0, which callers take for the end of the text.
    cWrap = std::max(cWrap, 1);
    int32_t n = 0;
    while (psz[p + n] && n < cWrap)
    {
        if (psz[p + n] == 13)
            return n + 1;
        ++n;
    }
    return psz[p + n] == 13 ? n + 1 : n;
}

// Walks the text from its start, counts the rows and fills the table from iFirstRow on. It is the
// function to call after iFirstRow was set directly or the text changed at large, as it depends on
// no earlier row start.
int32_t CountTextRows(TextAreaState& st)
{
    ClearRows(st);
    if (!st.psz)
        return st.cRows = 0;
    st.cchText = static_cast<int32_t>(std::strlen(st.psz));
    int32_t p = 0, iRow = 0, n = 0;
    for (;; ++iRow)
    {
        n = NextRowLength(st.psz, p, st.cWrap);
        // The empty row at the end is entered like any other, and taken out below if the text does
        // not end with a return.
        if (iRow >= st.iFirstRow && st.cFilled < VisibleRows(st))
            AddRow(st, p, n);
        if (n == 0)
            break;
        p += n;
    }
    // The empty row after a text that does not end its paragraph is no row of its own.
    st.cRows = iRow + 1;
    if (!EndsParagraphs(st))
    {
        st.cRows = iRow;
        // The last entry is removed only if it is that empty row. The table may have been full
        // before the walk reached it, and then its last entry is a real row.
        if (st.cFilled > 0 && st.rows[static_cast<size_t>(st.cFilled - 1)].iStart == p &&
            st.rows[static_cast<size_t>(st.cFilled - 1)].cchWhole == 0)
            st.rows[static_cast<size_t>(--st.cFilled)] = TextRowEntry{};
    }
    return st.cRows;
}

// Refills the table from the start of its first row, without walking the text above. iFirstRow and
// cRows are left alone, so the caller must keep them in step with rows[0].iStart.
void FillVisibleRows(TextAreaState& st)
{
    // Taken before ClearRows, which wipes the entry it is read from.
    int32_t p = std::clamp(st.rows[0].iStart, 0, st.cchText);
    ClearRows(st);
    while (st.cFilled < VisibleRows(st))
    {
        int32_t n = NextRowLength(st.psz, p, st.cWrap);
        if (n == 0)
        {
            if (EndsParagraphs(st))
                AddRow(st, p, 0);
            break;
        }
        AddRow(st, p, n);
        p += n;
    }
}

// Moves the view up by at most n rows and returns how many it managed. Rows are found by going
// back through the text, since the table knows nothing above its first row.
int32_t ScrollTextRowsUp(TextAreaState& st, int32_t n)
{
    if (st.cFilled == 0)
        return 0;
    int32_t iStart = st.rows[0].iStart, cSteps = 0;
    int32_t W = std::max<int32_t>(st.cWrap, 1);
    while (cSteps < n && iStart > 0)
    {
        if (st.psz[iStart - 1] == 13)
        {
            // The last wrapped row of the paragraph before.
            int32_t iPrevious = iStart - 1;
            while (iPrevious > 0 && st.psz[iPrevious - 1] != 13)
                --iPrevious;
            int32_t L = iStart - 1 - iPrevious;
            // A paragraph of 10 characters at width 4 has rows at 0, 4 and 8, and ((10 - 1) / 4) *
            // 4 gives 8. With 8 characters the result is 4, because the return adds no row of its
            // own.
            iStart = iPrevious + ((L - 1) / W) * W;
        }
        else
        {
            int32_t iParagraph = iStart;
            while (iParagraph > 0 && st.psz[iParagraph - 1] != 13)
                --iParagraph;
            // Less than one width into its paragraph there is no wrapped row above to go to.
            if (iStart - iParagraph < W)
                break;
            iStart -= W;
        }
        ++cSteps;
        --st.iFirstRow;
    }
    // FillVisibleRows takes its starting point from this entry, so it is set before the call.
    st.rows[0].iStart = iStart;
    FillVisibleRows(st);
    return cSteps;
}

int32_t ScrollTextRowsDown(TextAreaState& st, int32_t n)
{
    // A table that is not full already shows the end of the text, so there is nothing below to
    // bring in.
    if (st.cFilled < VisibleRows(st))
        return 0;
    int32_t cSteps = 0;
    while (cSteps < n)
    {
        const TextRowEntry& last = st.rows[static_cast<size_t>(st.cFilled - 1)];
        int32_t iNext = last.iStart + last.cchWhole;
        // Stops when the last visible row is the final one. A text that ends with a return still
        // has its empty row to come when iNext equals the length; without the return it does not.
        if (last.cchWhole == 0 || iNext > st.cchText || (iNext == st.cchText && !EndsParagraphs(st)))
            break;
        ++st.iFirstRow;
        // The first row's whole length, return included, leads to the start of the second, which
        // becomes the top of the view.
        st.rows[0].iStart += st.rows[0].cchWhole;
        FillVisibleRows(st);
        ++cSteps;
    }
    return cSteps;
}

// Returns -1 for a position above the view, 1 below it and 0 inside, and sets the column and row
// in the last case alone. The row counts from the top of the view, and the column from the row's
// start without regard to iFirstColumn.
int16_t LocateTextPosition(const TextAreaState& st, int32_t p, int16_t& iColumn, int16_t& iRow)
{
    if (st.cFilled == 0 || p < st.rows[0].iStart)
        return -1;
    const TextRowEntry& last = st.rows[static_cast<size_t>(st.cFilled - 1)];
    if (p > last.iStart + last.cchText)
        return 1;
    // The search runs upwards, so a position shared by two rows goes to the lower one. At width 4
    // position 4 is column 0 of the second row, but if the first row is the last visible one it is
    // column 4 there.
    int32_t i = st.cFilled - 1;
    while (i > 0 && st.rows[static_cast<size_t>(i)].iStart > p)
        --i;
    iRow = static_cast<int16_t>(i);
    iColumn = static_cast<int16_t>(p - st.rows[static_cast<size_t>(i)].iStart);
    return 0;
}

// Moves the caret to a text position and scrolls just far enough to show it. A mode of -1 leaves
// the selection as it is, a mode with one of its two low bits extends it, and other modes drop it.
int16_t MoveTextCaret(TextAreaState& st, int32_t p, int16_t iMode)
{
    p = std::clamp(p, 0, st.cchText);
    bool bScrolled = false;
    int16_t iColumn = 0, iRow = 0;
    int16_t iWhere = LocateTextPosition(st, p, iColumn, iRow);
    if (iWhere == 1)
    {
        int32_t q = st.rows[0].iStart, r = st.iFirstRow;
        RowOfPosition(st, p, q, r);
        // The row becomes the last visible one: row 12 with 5 rows visible gives a first row of 8.
        st.iFirstRow = std::max(r - VisibleRows(st) + 1, 0);
        CountTextRows(st);
        bScrolled = true;
    }
    else if (iWhere == -1)
    {
        // Above the view the search has to begin at the start of the text, and the row found
        // becomes the first visible one. Its start is known by then, so refilling the table is
        // enough.
        int32_t q = 0, r = 0;
        RowOfPosition(st, p, q, r);
        st.iFirstRow = r;
        st.rows[0].iStart = q;
        FillVisibleRows(st);
        bScrolled = true;
    }
    // The rows may have changed by now, so the position is looked up again to get its column.
    if (LocateTextPosition(st, p, iColumn, iRow) != 0)
        iColumn = 0;
    int32_t a = st.iSelectionA, b = st.iSelectionB;
    // In -1 the low bits are set too, so it has to be ruled out before they are tested.
    if (iMode != -1)
    {
        if (iMode & 3)
        {
            // The fixed end is the one of the present selection, else the old caret, else the new
            // position. It must be chosen before FinishCaretMove changes the caret.
            a = st.iSelectionA != -1 ? st.iSelectionA : st.iCaret != -1 ? st.iCaret : p;
            b = p;
        }
        else
            a = b = -1;
    }
    return FinishCaretMove(st, p, iColumn, bScrolled, a, b);
}

// Row and column count from the start of the text, not of the view. This serves up, down and the
// pointer, where the place on the screen is known but the position is not.
int16_t MoveTextCaretToCell(TextAreaState& st, int32_t iColumn, int32_t iRow, int16_t iMode)
{
    iColumn = std::clamp<int32_t>(iColumn, 0, st.cWrap);
    iRow = std::clamp(iRow, 0, std::max(st.cRows - 1, 0));
    bool bScrolled = false;
    if (iRow < st.iFirstRow || iRow >= st.iFirstRow + VisibleRows(st))
    {
        // A row above becomes the first visible one and a row below the last, so the view moves no
        // further than it has to.
        st.iFirstRow = iRow < st.iFirstRow ? iRow : iRow - VisibleRows(st) + 1;
        CountTextRows(st);
        bScrolled = true;
    }
    if (st.cFilled == 0)
        return 0;
    int32_t r = std::clamp(iRow - st.iFirstRow, 0, st.cFilled - 1);
    const TextRowEntry& entry = st.rows[static_cast<size_t>(r)];
    // A short row pulls the caret to its end: moving from column 30 to a row of 12 characters
    // lands at column 12.
    iColumn = std::min<int32_t>(iColumn, entry.cchText);
    int32_t p = entry.iStart + iColumn;
    int32_t a = -1, b = -1;
    if (iMode & 3)
    {
        a = st.iSelectionA != -1 ? st.iSelectionA : st.iCaret != -1 ? st.iCaret : p;
        b = p;
    }
    return FinishCaretMove(st, p, iColumn, bScrolled, a, b);
}

// Stores the selection and works out which cells look different. Returns 1 if any of them may be
// visible. A is the fixed end and B the moving one, so A may be the larger; a pair with one end at
// -1 counts as no selection.
int16_t SetTextSelection(TextAreaState& st, int32_t a, int32_t b)
{
    int32_t oa = st.iSelectionA, ob = st.iSelectionB;
    if (oa == -1 || ob == -1)
        oa = ob = -1;
    if (a == -1 || b == -1)
        a = b = -1;
    st.iSelectionA = a;
    st.iSelectionB = b;
    // Returns before the dirty cells are written, so an area worked out earlier survives a call
    // that changes nothing. The typing code relies on that.
    if (a == oa && b == ob)
        return 0;
    int32_t lo, hi;
    if (a == -1)
        lo = std::min(oa, ob), hi = std::max(oa, ob);
    else if (oa == -1)
        lo = std::min(a, b), hi = std::max(a, b);
    else
    {
        int32_t nlo = std::min(a, b), nhi = std::max(a, b), olo = std::min(oa, ob), ohi = std::max(oa, ob);
        // If one end stayed, only the stretch between the two other ends changes: going from 5..10
        // to 5..14 leaves 10..14 to draw. If both ends moved, the span over both selections is
        // drawn.
        if (nlo == olo)
            lo = std::min(nhi, ohi), hi = std::max(nhi, ohi);
        else if (nhi == ohi)
            lo = std::min(nlo, olo), hi = std::max(nlo, olo);
        else
            lo = std::min(nlo, olo), hi = std::max(nhi, ohi);
    }
    int16_t c1 = 0, r1 = 0, c2 = 0, r2 = 0;
    int16_t w1 = LocateTextPosition(st, lo, c1, r1), w2 = LocateTextPosition(st, hi, c2, r2);
    // Both ends above the view, or both below, means that no visible row is touched.
    if (w1 == w2 && w1 != 0)
        return 0;
    // The columns are made relative to the scrolled view and may come out negative or too large.
    // DrawTextRows cuts them to the visible cells.
    int16_t x1 = w1 == -1 ? 0 : static_cast<int16_t>(c1 - st.iFirstColumn), y1 = w1 == -1 ? 0 : r1;
    int16_t x2 =
        w2 == 1 ? static_cast<int16_t>(st.cVisibleColumns - 1) : static_cast<int16_t>(c2 - st.iFirstColumn);
    int16_t y2 = w2 == 1 ? static_cast<int16_t>(VisibleRows(st) - 1) : r2;
    st.dirty[0] = x1, st.dirty[1] = y1, st.dirty[2] = x2, st.dirty[3] = y2;
    if (y1 == y2 && ((x1 < 0 && x2 < 0) || (x1 >= st.cVisibleColumns && x2 >= st.cVisibleColumns)))
        return 0;
    return 1;
}

// iEnd is the place of the closing return or of the final zero, so the return itself is not part
// of the paragraph. p has to lie within the text.
int32_t FindParagraphBounds(const char* psz, int32_t p, int32_t& iStart, int32_t& iEnd)
{
    iStart = p;
    while (iStart > 0 && psz[iStart - 1] != 13)
        --iStart;
    iEnd = p;
    while (psz[iEnd] && psz[iEnd] != 13)
        ++iEnd;
    return iEnd - iStart;
}

// With p right behind a word the word is still found, since the search also looks at the character
// before p. Between two blanks both bounds equal p and the length is 0.
int32_t FindWordBounds(const char* psz, int32_t p, int32_t& iStart, int32_t& iEnd)
{
    iStart = p;
    while (iStart > 0 && InWord(psz[iStart - 1]))
        --iStart;
    iEnd = p;
    while (psz[iEnd] && InWord(psz[iEnd]))
        ++iEnd;
    return iEnd - iStart;
}

// dh and dv are the track lengths in pixels. Thumb ends are stored as offsets from the track's
// start, both inclusive, and stay at -1 for a bar the area does not have.
void ComputeTextAreaThumbs(TextAreaState& st, int32_t dh, int32_t dv)
{
    st.aiVerticalThumb[0] = st.aiVerticalThumb[1] = -1;
    if (st.bVerticalBar)
    {
        int32_t t = 0, b = dv - 1;
        if (st.psz && VisibleRows(st) < st.cRows)
        {
            // With 10 of 40 rows visible in a track of 100 the thumb is 25 long. At the last first
            // row, 30, it starts at 75 * 30 / 30 = 75 and ends at 99, the end of the track. It is
            // kept at least 8 pixels long so that it can be grabbed.
            int32_t cLength = std::max<int32_t>(VisibleRows(st) * dv / st.cRows, 8);
            if (cLength >= dv)
                cLength = dv - 1;
            t = (dv - cLength) * st.iFirstRow / (st.cRows - VisibleRows(st));
            b = t + cLength - 1;
        }
        st.aiVerticalThumb[0] = static_cast<int16_t>(t), st.aiVerticalThumb[1] = static_cast<int16_t>(b);
    }
    st.aiHorizontalThumb[0] = st.aiHorizontalThumb[1] = -1;
    if (st.bHorizontalBar)
    {
        // If all columns are visible one is added, so the thumb ends a little short: 20 of 20
        // columns in a track of 105 gives 105 * 20 / 21 = 100.
        int32_t e = st.cWrap + (st.cWrap == st.cVisibleColumns || st.cWrap == 0 ? 1 : 0);
        int32_t l = 0, r = dh - 1;
        if (st.psz && st.cVisibleColumns < e)
        {
            int32_t cLength = std::max<int32_t>(dh * st.cVisibleColumns / e, 8);
            if (cLength >= dh)
                cLength = dh - 1;
            l = st.iFirstColumn * (dh - cLength) / (e - st.cVisibleColumns);
            r = l + cLength - 1;
        }
        st.aiHorizontalThumb[0] = static_cast<int16_t>(l), st.aiHorizontalThumb[1] = static_cast<int16_t>(r);
    }
}

namespace
{
// Null before InitTextArea has stored a state for the current item. The item keeps ownership, so
// the pointer is meant for the duration of one message.
TextAreaState* AreaOf(DialogSystem& s)
{
    ItemState* pItem = s.CurrentState();
    return pItem && pItem->pTextArea ? pItem->pTextArea.get() : nullptr;
}

bool OwnsCaret(const DialogSystem& s)
{
    // Two zeros mean that nobody has the caret, and they must not match a context that is zero as
    // well.
    return s.iCaretDialog == s.iContextDialog && s.iCaretItem == s.iContextItem &&
           (s.iCaretDialog != 0 || s.iCaretItem != 0);
}

// Binds the state to field 11's buffer and the position fields; the rows are counted anew when the text or
// the first row changed from outside.
bool TakeFields(DialogSystem& s, const ItemMessage& m, TextAreaState& st)
{
    // Between messages the fields are the lasting record, and they can be changed from outside. So
    // each message that needs them loads them first, and PutFields stores them after input. False
    // means that the item has no text buffer.
    char* psz = nullptr;
    int32_t cbRoom = s.ItemStringRoom(*const_cast<ResourceBlock*>(m.pBlock), m.item, 11, psz);
    if (!psz)
        return false;
    // Compared before the new values are stored, or the difference would be lost.
    bool bRecount = psz != st.psz || s.GetItemField(*m.pBlock, m.item, 16) != st.iFirstRow;
    st.psz = psz;
    st.cbText = cbRoom;
    st.iFirstColumn = static_cast<int16_t>(s.GetItemField(*m.pBlock, m.item, 15));
    st.iFirstRow = std::max(s.GetItemField(*m.pBlock, m.item, 16), 0);
    st.iCaret = s.GetItemField(*m.pBlock, m.item, 17);
    st.iSelectionA = s.GetItemField(*m.pBlock, m.item, 18);
    st.iSelectionB = s.GetItemField(*m.pBlock, m.item, 19);
    // The length is compared too, because a text rewritten in the same buffer leaves the pointer
    // unchanged.
    if (bRecount || st.cchText != static_cast<int32_t>(std::strlen(psz)))
        CountTextRows(st);
    return true;
}

// Writes the position back, with the scroll kept inside the text.
void PutFields(DialogSystem& s, const ItemMessage& m, TextAreaState& st)
{
    ResourceBlock& block = *const_cast<ResourceBlock*>(m.pBlock);
    int32_t iWrapField = s.GetItemField(block, m.item, 14);
    // With a wrap field of 80 and 20 visible columns the first column is held to 0 to 60. Paging
    // to the right may overshoot and relies on this.
    if (st.cVisibleColumns < iWrapField)
        st.iFirstColumn =
            static_cast<int16_t>(std::clamp<int32_t>(st.iFirstColumn, 0, iWrapField - st.cVisibleColumns));
    // Holds the last page full: 40 rows with 10 visible stop at 30, and a text shorter than the
    // view stays at 0. The table is rebuilt only if this changed the first row.
    int32_t iFirstRow = std::clamp(st.iFirstRow, 0, std::max(st.cRows - VisibleRows(st), 0));
    if (iFirstRow != st.iFirstRow)
    {
        st.iFirstRow = iFirstRow;
        CountTextRows(st);
    }
    s.SetItemField(block, m.item, 17, st.iCaret);
    s.SetItemField(block, m.item, 15, st.iFirstColumn);
    s.SetItemField(block, m.item, 16, st.iFirstRow);
    s.SetItemField(block, m.item, 18, st.iSelectionA);
    s.SetItemField(block, m.item, 19, st.iSelectionB);
}

// Puts the caret at iCaret, or hides it if that place is scrolled out of view. Callers first make
// sure that this item owns the caret.
void ShowTextAreaCaret(DialogSystem& s, TextAreaState& st, const ItemBox& box)
{
    int16_t iColumn = 0, iRow = 0;
    if (LocateTextPosition(st, st.iCaret, iColumn, iRow) != 0)
    {
        s.HideCaret();
        return;
    }
    iColumn = static_cast<int16_t>(iColumn - st.iFirstColumn);
    // A column equal to the visible count is still allowed, as the caret may stand behind the last
    // visible character.
    if (iColumn < 0 || iColumn > st.cVisibleColumns)
    {
        s.HideCaret();
        return;
    }
    int16_t w, h;
    GetFontMetrics(s, st.uFont, w, h);
    s.HideCaret();
    s.SetCaretAppearance(0, 0, box.ink, box.paper, st.uFont);
    // One pixel to the left of the cell puts the caret on the boundary between two characters. The
    // position is relative to the item, like st.text.
    s.SetCaretPosition(static_cast<int16_t>(w * iColumn + st.text[0] - 1),
                       static_cast<int16_t>(h * iRow + st.text[1]));
    s.ShowCaret();
}

// The visible cells from (c0, r0) to (c1, r1) in reading order: the first row from c0, the last up to c1.
void DrawTextRows(DialogSystem& s, TextAreaState& st, const ItemBox& box, int32_t r0, int32_t c0, int32_t r1,
                  int32_t c1)
{
    if (!s.pSurface)
        return;
    int16_t w, h;
    GetFontMetrics(s, st.uFont, w, h);
    const int32_t C = st.cVisibleColumns, R = VisibleRows(st);
    // A start beyond the right edge means the beginning of the next row, and an end before the
    // left edge means the end of the row above. That follows from the reading order in which the
    // dirty cells are given.
    if (c0 >= C)
        c0 = 0, ++r0;
    c0 = std::max(c0, 0);
    if (c1 >= C)
        c1 = C - 1;
    else if (c1 < 0)
        c1 = C - 1, --r1;
    r0 = std::max(r0, 0);
    r1 = std::min(r1, R - 1);
    if (r0 > r1 || r1 < 0 || (r0 == r1 && c0 > c1))
        return;
    // Without a selection both ends become -1, and then no position passes the test p >= lo and p
    // < hi.
    int32_t lo = std::min(st.iSelectionA, st.iSelectionB), hi = std::max(st.iSelectionA, st.iSelectionB);
    if (lo < 0 || lo == hi)
        lo = hi = -1;
    for (int32_t r = r0; r <= r1; ++r)
    {
        int32_t x0 = box.left + st.text[0], y = box.top + st.text[1] + h * r;
        const TextRowEntry& entry = st.rows[static_cast<size_t>(r)];
        for (int32_t c = r == r0 ? c0 : 0; c <= (r == r1 ? c1 : C - 1); ++c)
        {
            // A negative start marks a table entry without a row, and its cells are painted as
            // plain paper.
            int32_t p = entry.iStart < 0 ? -1 : entry.iStart + st.iFirstColumn + c;
            bool bText = entry.iStart >= 0 && st.iFirstColumn + c < entry.cchText;
            // The cells after a row's text are selected when its end lies inside the selection.
            int32_t pEnd = entry.iStart + entry.cchText;
            // So a selection that runs over a line break shows the rest of that row in selected
            // colours too.
            bool bSelected = bText ? p >= lo && p < hi : entry.iStart >= 0 && pEnd >= lo && pEnd < hi;
            uint8_t ink = static_cast<uint8_t>(bSelected ? box.paper : box.ink);
            uint8_t paper = static_cast<uint8_t>(bSelected ? box.ink : box.paper);
            char ch = bText ? st.psz[p] : ' ';
            // Each cell is painted in its paper first, which also wipes old characters where the
            // text has become shorter.
            s.pSurface->FillRect(x0 + c * w, y, x0 + (c + 1) * w - 1, y + h - 1, paper, 6);
            if (ch != ' ')
                s.pSurface->Text(x0 + c * w, y, ink, paper, st.uFont, &ch, 1);
        }
    }
}

void DrawTextRows(DialogSystem& s, TextAreaState& st, const ItemBox& box)
{
    DrawTextRows(s, st, box, 0, 0, VisibleRows(st) - 1, st.cVisibleColumns - 1);
}

// The bars at the box's right edge (and bottom, with a horizontal bar): arrows, tracks and thumbs.
void DrawTextAreaScrollBars(DialogSystem& s, TextAreaState* pState, const ItemBox& box)
{
    // Without a state, which happens when the item has no text to show, the vertical bar alone is
    // drawn and its thumb fills the track.
    int16_t aw = 0, ah = 0;
    GetSpriteSize(s, -50, aw, ah);
    bool bHorizontal = pState && pState->bHorizontalBar;
    ItemBox V{static_cast<int16_t>(box.right - aw + 1),
              box.top,
              box.right,
              static_cast<int16_t>(box.bottom - (bHorizontal ? ah : 0)),
              0,
              0,
              box.uFlags};
    DrawVerticalArrows(s, V);
    // The length of the track drawn below, which overlaps each arrow by one pixel. For a bar from
    // 0 to 99 with arrows 12 high the track covers 11 to 88, and 99 + 3 - 24 gives the same 78.
    int32_t dv = V.bottom - V.top + 3 - 2 * ah;
    int32_t dh = 0;
    if (bHorizontal)
    {
        // With both bars present the square where they meet belongs to neither, so it is filled
        // separately.
        FillRectCode(s, box.right - aw + 1, box.bottom - ah + 1, box.right - 1, box.bottom - 1,
                     SystemColour(36));
        ItemBox H{box.left,
                  static_cast<int16_t>(box.bottom - ah + 1),
                  static_cast<int16_t>(box.right - aw),
                  box.bottom,
                  0,
                  0,
                  box.uFlags};
        DrawHorizontalArrows(s, H);
        dh = H.right - H.left + 3 - 2 * aw;
    }
    // The thumbs are worked out while drawing and kept in the state. TrackInput later compares the
    // pointer with these numbers, so a press is judged by the thumb as it was last drawn.
    if (pState)
        ComputeTextAreaThumbs(*pState, dh, dv);
    uint8_t ink = s.ResolveColour(SystemColour(35)), paper = s.ResolveColour(SystemColour(36));
    ItemBox vTrack{V.left,  static_cast<int16_t>(V.top + ah - 1),
                   V.right, static_cast<int16_t>(V.bottom - ah + 1),
                   ink,     paper,
                   0};
    DrawVerticalTrack(s, vTrack, pState ? pState->aiVerticalThumb[0] : 0,
                      pState ? pState->aiVerticalThumb[1] : dv - 1);
    if (bHorizontal)
    {
        ItemBox hTrack{static_cast<int16_t>(box.left + aw - 1),
                       static_cast<int16_t>(box.bottom - ah + 1),
                       static_cast<int16_t>(box.right - 2 * aw + 1),
                       box.bottom,
                       ink,
                       paper,
                       0};
        DrawHorizontalTrack(s, hTrack, pState->aiHorizontalThumb[0], pState->aiHorizontalThumb[1]);
    }
}

// Measures the item, creates its state, registers its pointer regions and restores the saved
// position. Returns 1 if the item has no state to attach to.
int32_t InitTextArea(DialogSystem& s, const ItemMessage& m)
{
    ItemState* pItem = s.CurrentState();
    if (!pItem)
        return 1;
    ResourceBlock& block = *const_cast<ResourceBlock*>(m.pBlock);
    uint32_t uFlags = static_cast<uint32_t>(s.GetItemField(block, m.item, 5));
    // With this flag the area starts at the top with no selection. Without it the position left in
    // the fields is taken up again.
    if (uFlags & 0x10)
    {
        s.SetItemField(block, m.item, 15, 0);
        s.SetItemField(block, m.item, 16, 0);
        s.SetItemField(block, m.item, 18, -1);
        s.SetItemField(block, m.item, 19, -1);
        s.SetItemField(block, m.item, 17, 0);
    }
    auto pState = std::make_shared<TextAreaState>();
    TextAreaState& st = *pState;
    int16_t font = static_cast<int16_t>(s.GetItemField(block, m.item, 10));
    int16_t w, h, aw = 0, ah = 0;
    GetFontMetrics(s, font, w, h);
    GetSpriteSize(s, -50, aw, ah);
    ItemBox I = BoxOfMessage(s, m);
    InsetItemBox(I);
    // B is the box the scroll bars sit in. For some frames it is one step larger than I, from
    // which the text rectangle is taken.
    ItemBox B = I;
    if (uFlags & (0x40000u | 0x1000u | 0x800u))
        OutsetItemBox(B);
    bool bEditable = uFlags & ItemFlag::kTakesFocus;
    // An area that takes the focus keeps a margin one character wide to the left of its text, and
    // it becomes region 7 below. The right side leaves room for the vertical bar.
    int32_t L = I.left + 2 + (bEditable ? w : 0), T = I.top + 2, R = I.right - aw - 1, Bt = I.bottom - 2;
    int32_t iWrapField = s.GetItemField(block, m.item, 14);
    // A wrap field of 0 or less means wrapping at the columns that fit; otherwise the field
    // decides, even if it is wider than the box.
    st.cWrap = static_cast<int16_t>(std::max(iWrapField > 0 ? iWrapField : (R - L + 1) / w, 1));
    int32_t G = B.bottom;
    // The horizontal bar exists only if the wanted width does not fit. It takes its height from
    // both the text and the vertical bar.
    if (iWrapField > 0 && (R - L + 1) / w < iWrapField)
    {
        st.bHorizontalBar = 1;
        Bt -= ah;
        G -= ah;
    }
    // Stored relative to the item's rectangle; the drawing and pointer code add the present origin
    // back.
    st.text[0] = static_cast<int16_t>(L - m.rect[0]), st.text[1] = static_cast<int16_t>(T - m.rect[1]);
    st.text[2] = static_cast<int16_t>(R - m.rect[0]), st.text[3] = static_cast<int16_t>(Bt - m.rect[1]);
    st.cVisibleColumns = static_cast<int16_t>(std::clamp<int32_t>((R - L - 1) / w, 1, st.cWrap));
    // The row table holds 400 rows: a taller area shows that many.
    st.cVisibleRows = static_cast<int16_t>(std::clamp<int32_t>((Bt - T - 1) / h, 1, kTextAreaRows));
    st.uFont = static_cast<uint8_t>(font);
    int16_t iPointer = TextPointerForFont(s, font);
    int32_t F = B.right - aw;
    auto add = [&](int32_t l, int32_t t, int32_t r, int32_t b, int16_t iCode, int16_t iPtr, uint16_t uMask)
    {
        s.AddItemRegion({static_cast<int16_t>(l), static_cast<int16_t>(t), static_cast<int16_t>(r),
                         static_cast<int16_t>(b), iCode, iPtr, uMask});
    };
    if (bEditable)
    {
        // The masks are sums of the event kinds at the top: 921 is key, move, double click,
        // release, press and idle. The arrows' 60 is repeat, release, press and left, and the
        // tracks' 312 is move, repeat, release and press. An area that takes no focus gets no text
        // regions but can still be scrolled.
        add(L, T, R, Bt, 0, iPointer, 921);
        add(L - w, T, L, Bt, 7, iPointer, 921);
    }
    add(F + 1, G - ah + 1, F + aw, G, 3, -1, 60);
    add(F + 1, B.top + ah, F + aw, G - ah, 1, -1, 312);
    add(F + 1, B.top, F + aw, B.top + ah - 1, 2, -1, 60);
    if (st.bHorizontalBar)
    {
        add(B.left, G + 1, B.left + aw - 1, G + ah, 5, -1, 60);
        add(B.left + aw, G + 1, F - aw, G + ah, 4, -1, 312);
        add(F - aw + 1, G + 1, F, G + ah, 6, -1, 60);
    }
    pItem->pTextArea = pState;
    st.iFirstRow = -1; // counts the rows below whatever the fields say
    if (TakeFields(s, m, st))
    {
        // Mode -1 scrolls the saved caret into view and keeps the saved selection. PutFields then
        // stores any scrolling this caused.
        MoveTextCaret(st, st.iCaret, -1);
        PutFields(s, m, st);
    }
    return 0;
}

// What an input leaves to be drawn: the whole item, or the dirty cells (and the caret in either case).
struct Repaint
{
    bool bWhole = false;
    bool bCells = false;
};

// A key is either a caret move, which returns early, or an edit. Each edit is reduced to replacing
// lo..hi by strInsert, and one common part below checks the length, splices the text and decides
// what to redraw. Returns 1 when the edit cannot be made.
int32_t TextAreaKey(DialogSystem& s, const ItemMessage& m, TextAreaState& st, Repaint& repaint)
{
    using namespace EditKey;
    const DialogEvent& e = *m.pEvent;
    int16_t c = e.iCharacter, k = e.iKeyCode, mods = e.iModifiers;
    // Modifier 0x8 alone blanks the key, but together with 0x4 the key goes through.
    if ((mods & 0x8) && !(mods & 0x4))
        k = 0, c = 0;
    int32_t W = s.GetItemField(*m.pBlock, m.item, 14);
    if (W <= 0)
        W = 255;
    int32_t cchMax = s.GetItemField(*m.pBlock, m.item, 13);
    // As the line editor reads keys, with alternate alone doing nothing and TAB typing blanks.
    EditOp op = EditOperation(c, k, mods);
    bool bTab = op == EditOp::kCharacter && c == 9;

    int32_t len = st.cchText;
    int32_t caret = std::clamp(st.iCaret, 0, len);
    bool bSelection = st.iSelectionA >= 0 && st.iSelectionB >= 0 && st.iSelectionA != st.iSelectionB;
    // Without a selection both ends are the caret, so typing replaces an empty range and is a
    // plain insertion.
    int32_t lo = bSelection ? std::min(st.iSelectionA, st.iSelectionB) : caret;
    int32_t hi = bSelection ? std::max(st.iSelectionA, st.iSelectionB) : caret;
    lo = std::clamp(lo, 0, len), hi = std::clamp(hi, 0, len);
    std::string strInsert;
    if (op == EditOp::kMove)
    {
        int16_t iMoved = 0;
        int32_t ps = 0, pe = 0;
        FindParagraphBounds(st.psz, caret, ps, pe);
        int16_t iColumn = 0, iRow = 0;
        bool bVisible = LocateTextPosition(st, caret, iColumn, iRow) == 0;
        int32_t iAbsRow = st.iFirstRow + iRow;
        if (IsHome(k))
        {
            // At the end of a paragraph the caret counts with the row it stands behind. With a
            // wrap field of 10 and a paragraph of 10 characters, position 10 is taken as 9, and
            // Home goes to 0 and not to 10.
            int32_t q = caret == pe && pe > ps ? caret - 1 : caret;
            iMoved |= MoveTextCaret(st, mods & 4 ? 0 : ps + ((q - ps) / W) * W, mods);
        }
        else if (IsEnd(k))
        {
            if (mods & 4)
                iMoved |= MoveTextCaret(st, len, mods);
            else if (caret < pe)
            {
                // With a wrap field of 10, End from position 3 of a long paragraph goes to 9, the
                // last place that still belongs to that row, as 10 starts the next. If the
                // paragraph ends right behind that character the caret goes to its end instead.
                int32_t t = std::min(((caret - ps) / W + 1) * W - 1, pe - ps) + ps;
                iMoved |= MoveTextCaret(st, t == pe - 1 ? t + 1 : t, mods);
            }
        }
        else if (IsLeft(k) || k == kWordLeft)
        {
            if (caret > 0)
                iMoved |= MoveTextCaret(
                    st, (mods & 4) || k == kWordLeft ? PreviousWordStart(st.psz, caret) : caret - 1, mods);
        }
        else if (IsRight(k) || k == kWordRight)
        {
            if (caret < len)
                iMoved |= MoveTextCaret(
                    st, (mods & 4) || k == kWordRight ? NextWordStart(st.psz, caret) : caret + 1, mods);
        }
        else if (IsUp(k) || IsDown(k) || IsPageUp(k) || IsPageDown(k))
        {
            int32_t cStep = IsUp(k) || IsDown(k) ? 1 : VisibleRows(st);
            bool bUp = IsUp(k) || IsPageUp(k);
            // If the caret is scrolled out of view, the first key just brings it back, since no
            // row on the screen is known for it.
            if (!bVisible)
                iMoved |= MoveTextCaret(st, caret, mods);
            else if (!bUp && IsPageDown(k) && iAbsRow + cStep >= st.cRows)
                iMoved |= MoveTextCaret(st, len, mods);
            else if ((bUp && caret > 0) || (!bUp && caret < len))
            {
                // Control with Up or Down scrolls the view by a row as well, so that the caret keeps its
                // place on the screen while there is text to scroll to.
                if ((mods & 4) && cStep == 1)
                {
                    if (bUp)
                        ScrollTextRowsUp(st, 1);
                    else if (st.iFirstRow < st.cRows)
                        ScrollTextRowsDown(st, 1);
                }
                // iAbsRow was taken before the scrolling above and counts from the start of the
                // text, so it still names the caret's old row.
                iMoved |= MoveTextCaretToCell(st, st.iFirstColumn + iColumn, iAbsRow + (bUp ? -cStep : cStep),
                                              mods);
            }
        }
        else
        {
            // Move keys not handled here are handed back and not swallowed.
            s.ReturnKeyToSystem(e);
            return 0;
        }
        repaint.bCells = iMoved != 0;
        return 0;
    }
    switch (op)
    {
    case EditOp::kBackspace:
        // A selection is deleted as it is; otherwise the range becomes the one character before
        // the caret.
        if (!bSelection)
        {
            if (caret == 0 || len == 0)
                return 0;
            lo = caret - 1, hi = caret;
        }
        break;
    case EditOp::kDelete:
        if (!bSelection)
        {
            if (caret >= len)
                return 0;
            lo = caret, hi = caret + 1;
        }
        break;
    case EditOp::kCopy:
    case EditOp::kCut:
        if (!bSelection)
            return 0;
        // For a cut, the text must have reached the clipboard before it is deleted. If that fails,
        // the text stays and the result is 1.
        if (!s.SetClipboardText(st.psz + lo, hi - lo))
            return 1;
        if (op == EditOp::kCopy)
            return 0;
        break;
    case EditOp::kPaste:
    {
        const char* pszClip = s.ClipboardText();
        if (!pszClip)
            return 1;
        // The length is bounded by the size of the clipboard buffer, in case it holds no closing
        // zero.
        strInsert.assign(pszClip, strnlen(pszClip, s.clipboard.size()));
        // A paste longer than the room left is cut to it.
        int64_t cchRoom = std::min<int64_t>(cchMax, st.cbText) - 1 - (int64_t{len} - (hi - lo));
        // The selection that will be replaced counts as room, and one byte is kept for the closing
        // zero. With a limit of 100, a buffer of 80, 70 characters and 5 selected, 80 - 1 - 65 =
        // 14 may be pasted. A negative room gives an empty insertion.
        strInsert.resize(
            static_cast<size_t>(std::clamp<int64_t>(cchRoom, 0, static_cast<int64_t>(strInsert.size()))));
        break;
    }
    case EditOp::kCharacter:
        // The four blanks of a TAB count as four characters in the length check that follows.
        strInsert = bTab ? std::string("    ") : std::string(1, static_cast<char>(c));
        break;
    case EditOp::kMove:
        break;
    }
    int32_t n = static_cast<int32_t>(strInsert.size());
    int64_t cchNew = int64_t{len} - (hi - lo) + n;
    // The text stays shorter than the field's buffer size, and inside the bytes the buffer has.
    if (cchNew >= cchMax || cchNew >= st.cbText)
        return 1;
    // An edit inside one paragraph that keeps its row count redraws from the edit to the paragraph's last
    // row; anything else recounts the rows and redraws the whole area. The row count is checked at the
    // width the rows really wrap at.
    int32_t ps = 0, pe = 0;
    const int32_t L = FindParagraphBounds(st.psz, lo, ps, pe);
    const int32_t cWrap = std::max<int32_t>(st.cWrap, 1);
    int16_t iColumn = 0, iRow = 0, iEndColumn = 0, iEndRow = 0;
    // At width 10, a character added to a paragraph of 20 takes its rows from 19 / 10 + 1 = 2 to
    // 20 / 10 + 1 = 3, so the rows below shift. A return put in or taken out does the same, and an
    // edit that starts outside the view has no first cell to redraw from.
    bool bSeveral = std::memchr(st.psz + lo, 13, static_cast<size_t>(hi - lo)) != nullptr ||
                    strInsert.find('\r') != std::string::npos ||
                    (L - (hi - lo) - 1 + n) / cWrap + 1 != (L - 1) / cWrap + 1 ||
                    LocateTextPosition(st, lo, iColumn, iRow) != 0;
    if (!bSeveral)
    {
        // Looked up before the text is changed, while the table and pe still describe the same
        // text. The paragraph keeps its number of rows, so its last row holds after the edit too.
        const int16_t iWhere = LocateTextPosition(st, pe, iEndColumn, iEndRow);
        st.dirty[0] = static_cast<int16_t>(iColumn - st.iFirstColumn);
        st.dirty[1] = iRow;
        st.dirty[2] = static_cast<int16_t>(st.cVisibleColumns - 1);
        st.dirty[3] = iWhere == 0 ? iEndRow : static_cast<int16_t>(VisibleRows(st) - 1);
    }
    // The tail moves first and takes the closing zero along. The ranges can overlap, so memmove is
    // needed, and copying the insertion first could overwrite the tail.
    std::memmove(st.psz + lo + n, st.psz + hi, static_cast<size_t>(len - hi) + 1);
    std::memcpy(st.psz + lo, strInsert.data(), static_cast<size_t>(n));
    // Set before the rows are filled, because FillVisibleRows uses the length to find the end of
    // the text.
    st.cchText = static_cast<int32_t>(cchNew);
    if (bSeveral)
        CountTextRows(st);
    else
        FillVisibleRows(st);
    // Dropped before the caret moves. MoveTextCaret then finds no selection to change and leaves
    // the dirty cells from above alone, so its result is nonzero only if the view scrolled.
    st.iSelectionA = st.iSelectionB = -1;
    const int16_t iMoved = MoveTextCaret(st, lo + n, 0);
    repaint.bWhole = bSeveral || iMoved != 0;
    repaint.bCells = true;
    return 0;
}

// One scroll track, along the axis at iPos: a press beside the thumb pages towards the pointer (auto-repeat
// pages on), a press on the thumb grabs it, a move with the button held drags it (the drag gets the
// thumb's new start from the track's start), and the release lets go. True when the view may have moved.
template <typename Page, typename Drag>
bool TrackInput(DialogSystem& s, const DialogEvent& e, bool bFirst, int32_t iPos, int32_t iStart,
                const int16_t (&thumb)[2], int16_t& iGrab, uint32_t uDragFlag, Page page, Drag drag)
{
    // Repeats arrive during a drag too, so the flag is part of the paging test; otherwise holding
    // the thumb still could page.
    const bool bDragging = s.TestItemStateFlags(uDragFlag);
    if ((e.uKind == kPress || e.uKind == kRepeat) && bFirst && !bDragging)
    {
        if (iPos > iStart + thumb[1])
            page(true);
        else if (iPos < iStart + thumb[0])
            page(false);
        else if (e.uKind == kPress)
        {
            // A repeat that finds the thumb under the pointer does nothing, so paging stops once
            // the thumb gets there. A new press grabs it, and the capture keeps the drag going
            // outside the track.
            s.SetItemStateFlags(uDragFlag);
            // Remembers where on the thumb it was taken. With the track at 100, the thumb at 20
            // and the pointer at 130 this is 10, so a move to 145 asks for a thumb start of 35.
            iGrab = static_cast<int16_t>(iPos - thumb[0] - iStart);
            s.bPointerCapture = true;
        }
        return true;
    }
    if (e.uKind == kRelease && bDragging)
    {
        s.ClearItemStateFlags(uDragFlag);
        s.bPointerCapture = false;
        return false;
    }
    if (e.uKind == kMove && (e.iButtons & 1) && bDragging)
        return drag(iPos - iGrab - iStart);
    return false;
}

int32_t TextAreaPointer(DialogSystem& s, const ItemMessage& m, TextAreaState& st, Repaint& repaint)
{
    const DialogEvent& e = *m.pEvent;
    // Moves and idle events carry the held buttons, while the other kinds name their button in
    // iCharacter.
    bool bFirst = (e.uKind == kMove || e.uKind == kIdle) ? (e.iButtons & 1) : (e.iCharacter & 1);
    int16_t w, h;
    GetFontMetrics(s, st.uFont, w, h);
    // The columns beyond the box: the wrap width the field asks for (the area has a horizontal bar only
    // then).
    const int32_t iWrapField = s.GetItemField(*m.pBlock, m.item, 14);
    const int32_t cColumns = st.cVisibleColumns;
    if (e.iRegion == 2 || e.iRegion == 3 || e.iRegion == 5 || e.iRegion == 6)
    {
        const uint32_t uArrow = e.iRegion == 2   ? kUpPressed
                                : e.iRegion == 3 ? kDownPressed
                                : e.iRegion == 5 ? kLeftPressed
                                                 : kRightPressed;
        if ((e.uKind == kPress || e.uKind == kRepeat) && bFirst)
        {
            if (e.iRegion == 2 && st.iFirstRow > 0)
                ScrollTextRowsUp(st, 1);
            else if (e.iRegion == 3 && st.iFirstRow < st.cRows)
                ScrollTextRowsDown(st, 1);
            else if (e.iRegion == 5 && st.iFirstColumn > 0)
                --st.iFirstColumn;
            else if (e.iRegion == 6 && st.iFirstColumn + cColumns < iWrapField)
                ++st.iFirstColumn;
            // Set even if there was nothing left to scroll, so the item is redrawn for the press,
            // and the release or the pointer leaving finds the bit to clear.
            s.SetItemStateFlags(uArrow);
            repaint.bWhole = true;
        }
        else if ((e.uKind == kLeft || e.uKind == kRelease) && s.TestItemStateFlags(uArrow))
        {
            s.ClearItemStateFlags(uArrow);
            repaint.bWhole = true;
        }
        return 0;
    }
    if (e.iRegion == 1 || e.iRegion == 4)
    {
        const ItemRegion* pTrack = s.FindItemRegion(e.iRegion);
        if (!pTrack)
            return 0;
        if (e.iRegion == 1)
        {
            const int32_t cVisible = VisibleRows(st);
            auto page = [&](bool bForward)
            {
                // One row less than the view is paged, so with 10 rows the last one shown becomes
                // the first.
                if (bForward && st.iFirstRow < st.cRows)
                    ScrollTextRowsDown(st, cVisible - 1);
                else if (!bForward && st.iFirstRow > 0)
                    ScrollTextRowsUp(st, cVisible - 1);
            };
            auto drag = [&](int32_t d)
            {
                // The pixels the thumb can travel, which is the track without the thumb's own
                // length.
                int32_t cSpan =
                    pTrack->bottom - pTrack->top - (st.aiVerticalThumb[1] - st.aiVerticalThumb[0]) - 1;
                // Without rows to scroll or pixels to travel there is nothing to do, and the
                // division below would have no valid divisor.
                if (cVisible >= st.cRows || cSpan <= 0)
                    return false;
                // With 40 rows, 10 visible and 75 pixels of travel, a thumb start of 25 gives row
                // 25 * 30 / 75 = 10. Dragging past either end stops at the first or last page.
                st.iFirstRow = std::clamp(d * (st.cRows - cVisible) / cSpan, 0, st.cRows - cVisible);
                CountTextRows(st);
                return true;
            };
            repaint.bWhole = TrackInput(s, e, bFirst, e.y, pTrack->top, st.aiVerticalThumb, st.iVerticalGrab,
                                        kThumbDrag, page, drag);
        }
        else
        {
            const int32_t cPage = std::max(cColumns - 1, 1);
            auto page = [&](bool bForward)
            {
                // This may go beyond the last full view; PutFields brings the column back before
                // anything is drawn.
                if (bForward && st.iFirstColumn + cColumns < iWrapField)
                    st.iFirstColumn = static_cast<int16_t>(st.iFirstColumn + cPage);
                else if (!bForward && st.iFirstColumn > 0)
                    st.iFirstColumn = static_cast<int16_t>(std::max(st.iFirstColumn - cPage, 0));
            };
            auto drag = [&](int32_t d)
            {
                const int32_t cSpan =
                    pTrack->right - pTrack->left - (st.aiHorizontalThumb[1] - st.aiHorizontalThumb[0]);
                if (cColumns >= iWrapField || cSpan <= 0)
                    return false;
                st.iFirstColumn = static_cast<int16_t>(
                    std::clamp(d * (iWrapField - cColumns) / cSpan, 0, iWrapField - cColumns));
                return true;
            };
            repaint.bWhole = TrackInput(s, e, bFirst, e.x, pTrack->left, st.aiHorizontalThumb,
                                        st.iHorizontalGrab, kColumnThumbDrag, page, drag);
        }
        return 0;
    }
    if (e.iRegion != 0 && e.iRegion != 7)
        return 0;
    // Rounds to the nearest boundary between characters. With w = 8, 4 pixels into the text gives
    // 7 / 8 = 0 and 5 pixels gives 8 / 8 = 1. In the margin the column can be negative and is
    // clamped below.
    int32_t iColumn = (e.x - (m.rect[0] + st.text[0]) - 1 + w / 2) / w;
    // The division rounds towards zero, so the row turns negative only when the pointer is a whole
    // row above the text.
    int32_t iRow = (e.y - (m.rect[1] + st.text[1])) / h;
    uint16_t uKind = e.uKind;
    // Idle events count here, so the text goes on scrolling while the pointer is held still
    // outside it.
    if (s.TestItemStateFlags(kSelecting) && (uKind == kMove || uKind == kIdle) && (e.iButtons & 1))
    {
        // Dragging outside the text scrolls it.
        bool bScrolled = false;
        if (iRow < 0 && st.iFirstRow > 0)
            bScrolled = ScrollTextRowsUp(st, 1) > 0;
        else if (iRow >= VisibleRows(st) && st.iFirstRow < st.cRows)
            bScrolled = ScrollTextRowsDown(st, 1) > 0;
        if (iColumn < 0 && st.iFirstColumn > 0)
        {
            --st.iFirstColumn;
            bScrolled = true;
        }
        else if (iColumn >= cColumns && st.iFirstColumn + cColumns < iWrapField)
        {
            ++st.iFirstColumn;
            bScrolled = true;
        }
        // After a scroll an idle event is handled like a move, so the selection grows to the text
        // that came into view.
        if (bScrolled)
            uKind = kMove;
    }
    iColumn = std::clamp<int32_t>(iColumn, 0, st.cVisibleColumns);
    // The first row is added after the scrolling above, so the result counts from the start of the
    // text at its new position.
    iRow = std::clamp<int32_t>(iRow, 0, VisibleRows(st) - 1) + st.iFirstRow;
    int16_t iMoved = 0;
    // The event's modifiers serve as the mode, so a press can extend the selection as well as drop
    // it.
    if (uKind == kPress && bFirst)
        iMoved |= MoveTextCaretToCell(st, st.iFirstColumn + iColumn, iRow, e.iModifiers);
    else if (uKind == kMove && (e.iButtons & 1))
    {
        if (!s.TestItemStateFlags(kSelecting))
        {
            s.SetItemStateFlags(kSelecting);
            s.bPointerCapture = true;
        }
        // Mode 1 extends from the fixed end, which on the first move is the caret set by the
        // press.
        iMoved |= MoveTextCaretToCell(st, st.iFirstColumn + iColumn, iRow, 1);
    }
    else if (uKind == kDoubleClick && bFirst)
    {
        int32_t iStart = 0, iEnd = 0;
        // The position is the stored caret and not the pointer, as the press that came before has
        // already moved the caret there.
        int32_t p = std::clamp(s.GetItemField(*m.pBlock, m.item, 17), 0, st.cchText);
        if (e.iModifiers & 4)
            FindParagraphBounds(st.psz, p, iStart, iEnd);
        else
            FindWordBounds(st.psz, p, iStart, iEnd);
        // The caret goes first, with the mode that leaves the selection alone, and then the
        // selection is set. If this scrolls the view, TextAreaItem notices and redraws the whole
        // item.
        iMoved |= MoveTextCaret(st, iEnd, -1);
        iMoved |= SetTextSelection(st, iStart, iEnd);
    }
    else if (uKind == kRelease && bFirst)
    {
        s.ClearItemStateFlags(kSelecting);
        s.bPointerCapture = false;
    }
    else
        return 0;
    repaint.bCells = iMoved != 0;
    return 0;
}
} // namespace

// Handles all messages of the item type. Drawing and input both load the fields first; input also
// stores them and then redraws as little as it can.
int32_t TextAreaItem(DialogSystem& s, ItemMessage& m)
{
    switch (m.iCode)
    {
    case ItemCode::kInitialise:
        return InitTextArea(s, m);
    case ItemCode::kDraw:
    {
        ItemBox box = BoxOfMessage(s, m);
        if (box.uFlags & ItemFlag::kHidden)
            return 0;
        DrawItemFrame(s, box);
        if (box.uFlags & (0x40000u | 0x800u))
            OutsetItemBox(box);
        TextAreaState* pState = AreaOf(s);
        if (!pState || !TakeFields(s, m, *pState))
        {
            DrawTextAreaScrollBars(s, nullptr, box);
            return 0;
        }
        DrawTextAreaScrollBars(s, pState, box);
        // The box is fetched anew, because the one above may have been enlarged for the frame and
        // the bars.
        DrawTextRows(s, *pState, BoxOfMessage(s, m));
        if (OwnsCaret(s))
            ShowTextAreaCaret(s, *pState, BoxOfMessage(s, m));
        return 0;
    }
    case ItemCode::kFocusChange:
    {
        TextAreaState* pState = AreaOf(s);
        // A value of 2 means that the focus arrives, and other values that it leaves.
        if (m.aiTail[0] == 2)
        {
            s.TakeTextCaret();
            if (pState &&
                (static_cast<uint32_t>(s.GetItemField(*m.pBlock, m.item, 5)) & ItemFlag::kTakesFocus) &&
                TakeFields(s, m, *pState))
                ShowTextAreaCaret(s, *pState, BoxOfMessage(s, m));
            s.SetDialogFlags(kCaretHeld);
        }
        else
        {
            s.ReleaseTextCaret();
            s.ClearDialogFlags(kCaretHeld);
            // 0x490000 is made up of kSelecting, kColumnThumbDrag and kThumbDrag, the three states
            // that capture the pointer. It is tested before the next step clears them.
            if (s.TestItemStateFlags(0x490000u))
                s.bPointerCapture = false;
        }
        s.ClearItemStateFlags(0x7F0000u);
        return 0;
    }
    case ItemCode::kInput:
    {
        TextAreaState* pState = AreaOf(s);
        if (!pState || !m.pEvent)
            return 1;
        if (!TakeFields(s, m, *pState))
            return 0;
        TextAreaState& st = *pState;
        // Kept from before the input, so that scrolling is noticed even where the handler reported
        // nothing to draw.
        const int16_t iFirstColumn = st.iFirstColumn;
        const int32_t iFirstRow = st.iFirstRow, iCaret = st.iCaret;
        Repaint repaint;
        int32_t iResult =
            m.pEvent->uKind == kKey ? TextAreaKey(s, m, st, repaint) : TextAreaPointer(s, m, st, repaint);
        // Stored before any redraw, since the draw message reads the position back from the fields
        // and would otherwise show the old view.
        PutFields(s, m, st);
        if (repaint.bWhole || st.iFirstColumn != iFirstColumn || st.iFirstRow != iFirstRow)
        {
            int16_t iShown = s.HideCaret();
            s.RedrawCurrentItem();
            if (iShown)
                s.ShowCaret();
        }
        else if (repaint.bCells || st.iCaret != iCaret)
        {
            // Only the cells that changed are drawn again, under the caret, which then shows at its place.
            const ItemBox box = BoxOfMessage(s, m);
            if (repaint.bCells)
            {
                int16_t iShown = s.HideCaret();
                // The dirty cells are stored column first, while the function takes the row first,
                // hence the crossed order.
                DrawTextRows(s, st, box, st.dirty[1], st.dirty[0], st.dirty[3], st.dirty[2]);
                if (iShown)
                    s.ShowCaret();
            }
            // This also covers a caret that moved without changing a cell, where nothing above was
            // drawn.
            if (OwnsCaret(s))
                ShowTextAreaCaret(s, st, box);
        }
        return iResult;
    }
    }
    return 0;
}

void InstallTextAreaHandler(DialogSystem& s)
{
    // Item type 16 is dispatched through this slot.
    s.handlers[16] = TextAreaItem;
}

} // namespace Quillomere
