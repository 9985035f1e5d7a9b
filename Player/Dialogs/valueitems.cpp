// The palette grid (type 11), the sliders (12, 13), the cycle button (14), the number field (18) and the
// list box (28): items whose value the user picks, steps or types.
#include "Dialogs/valueitems.h"

#include "Dialogs/editfields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace Quillomere
{

namespace
{
// Draws and runs the dialog items that hold a value, and registers one handler per item type in
// the dialog system's table. Each handler switches on the message code. The grid, cycle button,
// number field and list box keep their value in field 11 of the item: input writes the field and
// asks for a redraw, and drawing reads it back. The list box also keeps its scroll state in
// private memory allocated at initialisation, and its drawing stores the row count and thumb
// position that its input then tests. The number field edits a text copy, and only EndNumberEdit
// writes that back to field 11.
constexpr uint16_t kLeft = 4, kPress = 8, kRelease = 16, kRepeat = 32, kMove = 256, kKey = 512;
// Bits of the item state flags. kUpPressed has the same value as kUntouched below; the list box
// uses the first and the number field the second, so one item never gives the bit both meanings
// here.
constexpr uint32_t kDragging = 0x10000u, kUpPressed = 0x20000u, kDownPressed = 0x40000u;
// kCaretHeld is set among the dialog's flags, not the item's, so it does not compete with the item
// bits.
constexpr uint32_t kUntouched = 0x20000u, kCaretHeld = 0x2000000u;

// Asks for the dialog to end only when bit 0x40 is set and bit 0x400 is clear: flags of 0x40 end
// it, 0x440 do not.
void EndOnChange(DialogSystem& s, uint32_t uFlags)
{
    if ((uFlags & 0x440) == 0x40)
        s.RequestDialogEnd();
}

// A line of single pixels from one point to another, the longer side taking one pixel a step.
void DrawLine(DialogSystem& s, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t iColour)
{
    // Both ends are drawn, so the line has n + 1 pixels. From (0,0) to (4,2) n is 4 and y runs 0,
    // 0, 1, 1, 2 as x goes from 0 to 4.
    int32_t dx = x1 - x0, dy = y1 - y0;
    int32_t n = std::max(std::abs(dx), std::abs(dy));
    // A line of no length would divide by zero in the loop, so it is drawn as its single pixel
    // here.
    if (n == 0)
    {
        FillRectCode(s, x0, y0, x0, y0, iColour);
        return;
    }
    for (int32_t i = 0; i <= n; ++i)
    {
        // The product is taken in 64 bits, because the distance times the step can pass the 32-bit
        // range on long lines.
        int32_t x = x0 + static_cast<int32_t>(int64_t{dx} * i / n);
        int32_t y = y0 + static_cast<int32_t>(int64_t{dy} * i / n);
        FillRectCode(s, x, y, x, y, iColour);
    }
}

// Palette grid ---------------------------------------------------------------------------------------------

// Grids beyond this many cells have cells narrower than a pixel on any display: they draw nothing.
constexpr int64_t kMaxGridCells = 65536;

// Pixel bounds of one cell, with all four edges belonging to the cell.
struct CellRect
{
    int32_t l, t, r, b;
};

// Finds the bounds of cell i, counted row by row, in a grid of c columns and r rows; both must be
// at least 1. Each right edge is the next cell's left edge less one, so rounding leaves no gaps or
// overlaps. A box 10 pixels wide with 3 columns, starting at 0, gives 0-2, 3-5 and 6-9, and the
// last cell takes the spare pixel.
CellRect GridCell(const ItemBox& box, int32_t c, int32_t r, int64_t i)
{
    int64_t W = box.right - box.left + 1, H = box.bottom - box.top + 1;
    int64_t k = i % c, j = i / c;
    return {static_cast<int32_t>(box.left + k * W / c), static_cast<int32_t>(box.top + j * H / r),
            static_cast<int32_t>(box.left + (k + 1) * W / c - 1),
            static_cast<int32_t>(box.top + (j + 1) * H / r - 1)};
}

// Runs of cells whose colours belong to a palette ramp: an arrowhead opens a run, a line runs through it, and
// an arrowhead closes it in the first cell after it.
void MarkPaletteRamps(DialogSystem& s, const ItemBox& box, int32_t c, int32_t r)
{
    constexpr int32_t kMark = 15;
    // The cell number doubles as the colour number that indexes the ramp table, so the walk stops
    // at 256 just as the colour fill does.
    int64_t n = std::min<int64_t>(int64_t{c} * r, 256);
    bool bInRun = false;
    for (int64_t i = 0; i < n; ++i)
    {
        CellRect cell = GridCell(box, c, r, i);
        int32_t cx = (cell.l + cell.r) / 2, cy = (cell.t + cell.b) / 2;
        // The arrowheads reach a quarter of the cell from its centre, so they shrink with the
        // cells.
        int32_t qx = (cell.r - cell.l + 1) / 4, qy = (cell.b - cell.t + 1) / 4;
        bool bRamp = s.aiPaletteRamp[static_cast<size_t>(i)] > 0;
        if (bRamp && !bInRun)
        {
            DrawLine(s, cx, cy, cx + qx, cy - qy, kMark);
            DrawLine(s, cx, cy, cx + qx, cy + qy, kMark);
            FillRectCode(s, cx, cy, cell.r, cy, kMark);
        }
        else if (bRamp)
            FillRectCode(s, cell.l, cy, cell.r, cy, kMark);
        else if (bInRun)
        {
            FillRectCode(s, cell.l, cy, cx, cy, kMark);
            DrawLine(s, cx, cy, cx - qx, cy - qy, kMark);
            DrawLine(s, cx, cy, cx - qx, cy + qy, kMark);
        }
        // The state carries over from the end of one row to the start of the next, so a ramp that
        // wraps continues its line without a new arrowhead.
        bInRun = bRamp;
    }
}

// Paints in layers: the frame, the colour cells, the crossed cell 0, the optional ramp marks, and
// last the selection outline, which must lie on top. It returns 1 when the grid size or the
// selection cannot be drawn.
int32_t DrawPaletteGrid(DialogSystem& s, const ItemMessage& m)
{
    ItemBox box = BoxOfMessage(s, m);
    if (box.uFlags & ItemFlag::kHidden)
        return 0;
    int32_t iRun = box.uFlags & 0x1000000u ? 7 : 6;
    DrawItemFrame(s, box);
    int32_t c = Field(s, m, 12), r = Field(s, m, 13);
    if (c < 1 || r < 1 || int64_t{c} * r > kMaxGridCells)
        return 1;
    int64_t cCells = int64_t{c} * r;
    // Only 256 cells get a colour of their own; a larger grid still has cells beyond them that the
    // selection can outline.
    for (int64_t i = 0; i < std::min<int64_t>(cCells, 256); ++i)
    {
        CellRect cell = GridCell(box, c, r, i);
        FillRectCode(s, cell.l, cell.t, cell.r, cell.b, static_cast<int32_t>(i), iRun);
    }
    // Cell 0 has already been filled with colour 0; it is painted over with the paper colour and
    // crossed out in ink.
    CellRect zero = GridCell(box, c, r, 0);
    FillRectCode(s, zero.l, zero.t, zero.r, zero.b, box.paper, iRun);
    DrawLine(s, zero.l, zero.t, zero.r, zero.b, box.ink);
    DrawLine(s, zero.r, zero.t, zero.l, zero.b, box.ink);
    if (s.bMarkPaletteRamps && iRun == 6)
        MarkPaletteRamps(s, box, c, r);
    int64_t iFrom = Field(s, m, 11), iTo = Field(s, m, 14);
    // A last cell of -1 marks a single selection. This has to be settled before the swap, which
    // would otherwise move the -1 to the front and fail the range test below.
    if (iTo == -1)
        iTo = iFrom;
    if (iFrom > iTo)
        std::swap(iFrom, iTo);
    // The swapped range can lie partly outside the grid; GridCell would then give bounds outside
    // the box, so nothing is outlined.
    if (iFrom < 0 || iTo >= cCells)
        return 1;
    // An edge is drawn only where the neighbour is not selected, so the range gets one common
    // outline. With 4 columns and cells 2 to 5 selected, cell 3 still gets its right edge because
    // it ends a row, although cell 4 is selected.
    auto selected = [&](int64_t i) { return i >= iFrom && i <= iTo; };
    for (int64_t i = iFrom; i <= iTo; ++i)
    {
        CellRect cell = GridCell(box, c, r, i);
        int64_t k = i % c, j = i / c;
        if (j == 0 || !selected(i - c))
            FillRectCode(s, cell.l, cell.t, cell.r, cell.t, box.ink);
        if (j == r - 1 || !selected(i + c))
            FillRectCode(s, cell.l, cell.b, cell.r, cell.b, box.ink);
        if (k == 0 || !selected(i - 1))
            FillRectCode(s, cell.l, cell.t, cell.l, cell.b, box.ink);
        if (k == c - 1 || !selected(i + 1))
            FillRectCode(s, cell.r, cell.t, cell.r, cell.b, box.ink);
    }
    return 0;
}

// Turns the pointer position into a cell number and updates the selection in fields 11 and 14. It
// returns 5 when the selection changed and 0 when it did not.
int32_t PaletteGridInput(DialogSystem& s, const ItemMessage& m)
{
    uint32_t uFlags = FlagsOf(s, m);
    if (!m.pEvent || (uFlags & ItemFlag::kDisabled))
        return 0;
    int32_t c = Field(s, m, 12), r = Field(s, m, 13);
    if (c < 1 || r < 1)
        return 1;
    const DialogEvent& e = *m.pEvent;
    double rCellWidth = (static_cast<double>(m.rect[2]) - m.rect[0]) / c;
    double rCellHeight = (static_cast<double>(m.rect[3]) - m.rect[1]) / r;
    // Written as a negated test so that an empty or reversed rectangle stops here, before the
    // divisions below.
    if (!(rCellWidth > 0) || !(rCellHeight > 0))
        return 0;
    double rColumn = std::floor((e.x - m.rect[0]) / rCellWidth);
    double rRow = std::floor((e.y - m.rect[1]) / rCellHeight);
    // The range is tested while the numbers are still doubles, so only a column and row inside the
    // grid are converted to integers.
    if (rColumn < 0 || rColumn > c - 1 || rRow < 0 || rRow > r - 1)
        return 0;
    int64_t u64 = static_cast<int64_t>(rRow) * c + static_cast<int64_t>(rColumn);
    if (u64 > INT32_MAX)
        return 0;
    int32_t u = static_cast<int32_t>(u64);
    int32_t iFirst = Field(s, m, 11), iLast = Field(s, m, 14);
    // The -1 in field 14 chooses the mode and must survive every update: a single selection moves
    // field 11 only.
    bool bSingle = iLast == -1;
    int32_t iNewFirst = iFirst, iNewLast = iLast;
    // A press starts a new range and a move with a button held shifts only its far end. Pressing
    // cell 10 and dragging to cell 4 stores 10 and 4 in that order; drawing puts them in order.
    if (e.uKind == kPress)
    {
        iNewFirst = u;
        iNewLast = bSingle ? -1 : u;
    }
    else if (e.uKind == kMove && e.iButtons)
    {
        if (bSingle)
            iNewFirst = u;
        else
            iNewLast = u;
    }
    else if (e.uKind == kRelease)
        EndOnChange(s, uFlags);
    if (iNewFirst == iFirst && iNewLast == iLast)
        return 0;
    s.SetItemField(BlockOf(m), m.item, 11, iNewFirst);
    s.SetItemField(BlockOf(m), m.item, 14, iNewLast);
    s.RedrawCurrentItem();
    return 5;
}

// Sliders --------------------------------------------------------------------------------------------------

int32_t SliderItem(DialogSystem& s, ItemMessage& m, int32_t iType)
{
    switch (m.iCode)
    {
    case ItemCode::kDraw:
        DrawSlider(s, m, iType);
        return 0;
    case ItemCode::kInitialise:
        // 312 is the sum of kPress, kRelease, kRepeat and kMove (8 + 16 + 32 + 256).
        s.AddWholeItemRegion(m, -1, 312);
        return 0;
    case ItemCode::kInput:
        if (!m.pEvent)
            return 0;
        // Both directions share one input routine; a horizontal slider (12) passes the left and
        // right edges with x, a vertical one the top and bottom edges with y.
        if (iType == 12)
            return SliderInput(s, m, m.rect[0], m.rect[2], m.pEvent->x, iType);
        return SliderInput(s, m, m.rect[1], m.rect[3], m.pEvent->y, iType);
    case ItemCode::kFocusChange:
        // A drag the focus leaves behind ends with it, so that a later move cannot carry it on.
        if (m.aiTail[0] == 1 && s.TestItemStateFlags(kDragging))
        {
            s.ClearItemStateFlags(kDragging);
            s.bPointerCapture = false;
        }
        return 0;
    default:
        return 0;
    }
}

// Cycle button ---------------------------------------------------------------------------------------------

// The value held between the lowest and the highest value, the lowest winning when they cross.
int64_t CycleValue(DialogSystem& s, const ItemMessage& m)
{
    int64_t v = Field(s, m, 11);
    v = std::max<int64_t>(v, Field(s, m, 12));
    // The bound in field 13 is applied last and so decides when the two cross: field 12 at 10 and
    // field 13 at 5 give 5.
    return std::min<int64_t>(v, Field(s, m, 13));
}

// Shows the text line that belongs to the value, the lines being separated by carriage returns.
// With a lowest value of 3 and a value of 5, two separators are skipped and the third line is
// shown.
int32_t CycleButtonDraw(DialogSystem& s, const ItemMessage& m)
{
    ItemBox box = BoxOfMessage(s, m);
    if (box.uFlags & ItemFlag::kHidden)
        return 0;
    DrawItemFrame(s, box);
    const char* psz = s.GetItemString(*m.pBlock, m.item, 9);
    if (!psz || !*psz)
        return 1;
    int64_t n = CycleValue(s, m) - Field(s, m, 12);
    // A negative line number arises when the limits cross; only the frame is drawn then.
    if (n < 0)
        return 0;
    for (int64_t i = 0; i < n; ++i)
    {
        psz = std::strchr(psz, '\r');
        if (!psz)
            return 0; // the text has fewer lines
        ++psz;
    }
    char line[256];
    CopyTextLine(psz, line);
    DrawTextInBox(s, box, line, static_cast<int16_t>(Field(s, m, 10)));
    return 0;
}

// Steps the value by field 14 on a press, wrapping to the opposite limit rather than carrying the
// excess over. With limits 0 and 5 and a step of 4, the value goes 0, 4, 0. A negative step wraps
// from the lowest to the highest.
int32_t CycleButtonInput(DialogSystem& s, const ItemMessage& m)
{
    uint32_t uFlags = FlagsOf(s, m);
    if (!m.pEvent || (uFlags & (ItemFlag::kHidden | ItemFlag::kDisabled)))
        return 0;
    const DialogEvent& e = *m.pEvent;
    if (e.uKind != kPress || !(e.iCharacter & 1))
        return 0;
    // Held in 64 bits so that adding the step cannot overflow near the ends of the 32-bit range.
    int64_t v = CycleValue(s, m), iLow = Field(s, m, 12), iHigh = Field(s, m, 13);
    int64_t n = v + Field(s, m, 14);
    if (n < iLow)
        n = iHigh;
    else if (n > iHigh)
        n = iLow;
    // Compared with the stored field, not the clamped value, so a stored value outside the limits
    // is still replaced even when the step is 0.
    if (n == Field(s, m, 11))
        return 0;
    s.SetItemField(BlockOf(m), m.item, 11, static_cast<int32_t>(n));
    s.RedrawCurrentItem();
    EndOnChange(s, uFlags);
    return 5;
}

// Number field ---------------------------------------------------------------------------------------------

LineEditState* LineEditOf(DialogSystem& s)
{
    ItemState* pState = s.CurrentState();
    return pState ? pState->pLineEdit.get() : nullptr;
}

// The kind of number sits in bits 8 to 11 of the format word in field 14: 0x0300 gives 3.
// EndNumberEdit reads kinds 1 and 2 as real numbers, 3 as hexadecimal, 0 as decimal and 4 as an
// angle.
int32_t NumberKind(DialogSystem& s, const ItemMessage& m)
{
    return static_cast<int32_t>((static_cast<uint32_t>(Field(s, m, 14)) >> 8) & 0xF);
}

const char* CharClassOfKind(int32_t iKind)
{
    if (iKind == 1 || iKind == 2)
        return kRealCharClass;
    if (iKind == 3)
        return kHexCharClass;
    return kDecimalCharClass;
}

std::string NumberText(DialogSystem& s, const ItemMessage& m)
{
    std::string str;
    FormatItemNumber(s, *m.pBlock, m.item, 11, static_cast<uint32_t>(Field(s, m, 14)), str);
    return str;
}

const char* SkipBlanks(const char* p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// A decimal integer from the leading digits, with its sign; beyond the 32-bit range it saturates.
int64_t ParseDecimal(const char* p)
{
    // Text without digits, including an empty one, comes out as 0.
    p = SkipBlanks(p);
    bool bNegative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    int64_t v = 0;
    // Capping at 2^32 after every digit keeps the next multiplication well inside 64 bits, yet the
    // result still lies outside any 32-bit limits, so the caller's range check notices it.
    for (; *p >= '0' && *p <= '9'; ++p)
        v = std::min<int64_t>(v * 10 + (*p - '0'), int64_t{1} << 32);
    return bNegative ? -v : v;
}

// Hexadecimal digits of either case up to the first other character, keeping the low 32 bits.
int64_t ParseHex(const char* p)
{
    uint32_t v = 0;
    for (p = SkipBlanks(p);; ++p)
    {
        char c = *p;
        int32_t d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (d < 0)
            break;
        // Older digits are shifted out at the top, so 123456789 keeps 23456789.
        v = v << 4 | static_cast<uint32_t>(d);
    }
    // The 32 bits are read as signed, so FFFFFFFF becomes -1 and compares correctly with limits
    // stored as signed fields.
    return static_cast<int32_t>(v);
}

// A real number in the "C" form whatever the process locale; 0 when the text does not start with one.
double ParseReal(const char* p)
{
    p = SkipBlanks(p);
    // std::from_chars does not accept a leading plus sign, so it is skipped here.
    if (*p == '+')
        ++p;
    double r = 0;
    std::from_chars(p, p + std::strlen(p), r, std::chars_format::general);
    return r;
}

int32_t NumberFieldDraw(DialogSystem& s, const ItemMessage& m)
{
    std::string str = NumberText(s, m);
    return DrawLineField(s, m, str.c_str());
}

// Opens the edit when the focus arrives (2) and closes it when the focus leaves (1). Returning 1
// on leaving keeps the focus on the field.
int32_t NumberFieldFocus(DialogSystem& s, const ItemMessage& m)
{
    if (m.aiTail[0] == 2)
    {
        if (!BeginNumberEdit(s, m))
            return 1;
        // The dereference relies on BeginNumberEdit having returned 1, which it does only when the
        // line edit state exists.
        LineEditState& st = *LineEditOf(s);
        st.iRightAligned = FlagsOf(s, m) & 0x100000u ? 0 : 1;
        // While this flag stands, leaving the field skips EndNumberEdit, so a value nobody edited
        // is not replaced by its formatted and perhaps rounded text.
        s.SetItemStateFlags(kUntouched);
        s.SetDialogFlags(kCaretHeld);
        s.TakeTextCaret();
        PlaceLineCaret(s, st, st.iCaret, -1);
        RedrawEdit(s);
        return 0;
    }
    if (m.aiTail[0] != 1)
        return 0;
    LineEditState* pState = LineEditOf(s);
    // An empty buffer means that no edit is open, so there is nothing to parse or close.
    if (!pState || pState->buffer.empty())
        return 0;
    if (!s.TestItemStateFlags(kUntouched) && !EndNumberEdit(s, m, 0))
        return 1; // out of range: the focus stays until the number is mended or Escape puts it back
    StopEditing(s, *pState);
    RedrawEdit(s);
    return 0;
}

int32_t NumberFieldInput(DialogSystem& s, const ItemMessage& m)
{
    // Escape rebuilds the text from field 11, which still holds the old value because typing
    // changes only the buffer. Marking it untouched again lets the focus leave without a range
    // check.
    if (m.pEvent && m.pEvent->uKind == kKey && m.pEvent->iCharacter == 27)
    {
        LineEditState* pState = LineEditOf(s);
        if (!pState || pState->buffer.empty())
            return 0;
        BeginNumberEdit(s, m);
        s.SetItemStateFlags(kUntouched);
        PlaceLineCaret(s, *pState, pState->iCaret, -1);
        RedrawEdit(s);
        return 0;
    }
    LineEditState* pState = LineEditOf(s);
    if (pState && !pState->buffer.empty())
        RedrawEdit(s);
    return EditableItemInput(s, m);
}

// List box -------------------------------------------------------------------------------------------------

// The lines of a list box: those of its text, no more than the values from its first to its last value
// hold; line k stands for the lower of the two plus k.
struct ListLines
{
    int32_t cLines = 0;
    int32_t iFirstValue = 0;
};

// With values 10 to 12 and five lines of text, three lines count and stand for 10, 11 and 12. The
// result is at least 1 line, which lets callers use cLines - 1 as a valid last line.
ListLines LinesOf(DialogSystem& s, const ItemMessage& m, const char* psz)
{
    int64_t lo = Field(s, m, 12), hi = Field(s, m, 13);
    if (hi < lo)
        std::swap(lo, hi);
    int64_t cText = std::max(CountTextLines(psz), 1);
    return {static_cast<int32_t>(std::min(cText, hi - lo + 1)), static_cast<int32_t>(lo)};
}

// The box the list box draws in: its rectangle inside the frame, grown back by the pixel of the outline
// that is drawn round it.
ItemBox ListOutlineBox(DialogSystem& s, const ItemMessage& m)
{
    ItemBox box = BoxOfMessage(s, m);
    ItemBox inner = box;
    if (InsetItemBox(inner))
    {
        inner.left = static_cast<int16_t>(inner.left - 1), inner.top = static_cast<int16_t>(inner.top - 1);
        inner.right = static_cast<int16_t>(inner.right + 1),
        inner.bottom = static_cast<int16_t>(inner.bottom + 1);
    }
    return inner;
}

int32_t RowHeight(DialogSystem& s, const ItemMessage& m)
{
    int16_t w, h;
    GetFontMetrics(s, static_cast<int16_t>(Field(s, m, 10)), w, h);
    // Never below 1, because callers divide by it.
    return std::max<int16_t>(h, 1);
}

// The rows the box has room for inside its frame; drawing, which counts from the outline round the frame,
// comes to the same number.
int32_t RowsOf(DialogSystem& s, const ItemMessage& m)
{
    ItemBox box = BoxOfMessage(s, m);
    InsetItemBox(box);
    // One pixel stays free above and below the rows. Inside a frame from 10 to 51 with rows of 8
    // pixels, (51 - 10 - 1) / 8 gives 5 rows, which fill 11 to 50.
    return std::clamp((box.bottom - box.top - 1) / RowHeight(s, m), 0, 32767);
}

// Allocates the private state and lays out the pointer regions: 0 for the lines, 1 for the track,
// 2 for the up arrow and 3 for the down arrow. ListBoxInput switches on these numbers and
// ListBoxDraw looks regions up by them, so they must stay in step.
int32_t ListBoxInitialise(DialogSystem& s, const ItemMessage& m)
{
    if (!(FlagsOf(s, m) & ItemFlag::kTakesFocus))
        return 0;
    ItemBox box = BoxOfMessage(s, m);
    InsetItemBox(box);
    if (!s.AllocItemPrivate(sizeof(ListBoxState)))
        return 1;
    ListBoxState st;
    ListLines lines = LinesOf(s, m, s.GetItemString(*m.pBlock, m.item, 9));
    int32_t cRows = RowsOf(s, m);
    st.cRows = static_cast<int16_t>(cRows);
    // The scroll bar is decided here only, when the rows cannot show every line; drawing later
    // refreshes the row count but not this choice.
    if (cRows < lines.cLines)
    {
        int16_t aw = 0, ah = 0;
        GetSpriteSize(s, -50, aw, ah);
        // The bar is as wide as the arrow sprite and the lines end one pixel before it: a right
        // edge of 99 and a width of 12 put the bar at 88 to 99 and end the lines at 87.
        int16_t x0 = static_cast<int16_t>(box.right - aw + 1);
        s.AddItemRegion({x0, static_cast<int16_t>(box.bottom - ah + 1), box.right, box.bottom, 3, -1, 60});
        s.AddItemRegion({x0, static_cast<int16_t>(box.top + ah), box.right,
                         static_cast<int16_t>(box.bottom - ah), 1, -1, 312});
        s.AddItemRegion({x0, box.top, box.right, static_cast<int16_t>(box.top + ah - 1), 2, -1, 60});
        s.AddItemRegion({box.left, box.top, static_cast<int16_t>(x0 - 1), box.bottom, 0, -1, 284});
        st.bScrollBar = 1;
    }
    else
        s.AddItemRegion({box.left, box.top, box.right, box.bottom, 0, -1, 284});
    StoreItemPrivate(s, st);
    return 0;
}

// The thumb over the track for the lines shown: its top and bottom in pixels from the track's top.
void PlaceThumb(ListBoxState& st, int32_t cLines, int32_t cTrack)
{
    int64_t cLength = std::max<int64_t>(6, int64_t{cTrack} * st.cRows / std::max(cLines, 1));
    cLength = std::min<int64_t>(cLength, std::max(cTrack, 0));
    int64_t iOffset =
        cLines > st.cRows ? (int64_t{cTrack} - cLength + 1) * st.iFirst / (cLines - st.cRows) : 0;
    // At the last page the offset comes one pixel past the track; the thumb keeps to it.
    int64_t iBottom = std::min<int64_t>(iOffset + cLength - 1, cTrack - 1);
    st.iThumbTop = static_cast<int16_t>(std::min(iOffset, iBottom));
    st.iThumbBottom = static_cast<int16_t>(iBottom);
}

// Draws the outline, then the scroll bar, then the visible lines. It also writes the row count and
// thumb position back to the private state, which the next input depends on.
int32_t ListBoxDraw(DialogSystem& s, const ItemMessage& m)
{
    ItemBox box = BoxOfMessage(s, m);
    if (box.uFlags & ItemFlag::kHidden)
        return 0;
    // Grows the box back by one pixel as ListOutlineBox does. Input measures rows from that box,
    // so both must agree or clicks would land on the wrong line.
    if (DrawItemFrame(s, box))
    {
        box.left = static_cast<int16_t>(box.left - 1), box.top = static_cast<int16_t>(box.top - 1);
        box.right = static_cast<int16_t>(box.right + 1), box.bottom = static_cast<int16_t>(box.bottom + 1);
    }
    FillRectCode(s, box.left, box.top, box.right, box.top, SystemColour(7));
    FillRectCode(s, box.left, box.bottom, box.right, box.bottom, SystemColour(7));
    FillRectCode(s, box.left, box.top, box.left, box.bottom, SystemColour(7));
    FillRectCode(s, box.right, box.top, box.right, box.bottom, SystemColour(7));
    const char* psz = s.GetItemString(*m.pBlock, m.item, 9);
    ListBoxState st;
    bool bState = LoadItemPrivate(s, st);
    if (!psz || !bState)
        return 1;
    ListLines lines = LinesOf(s, m, psz);
    int16_t font = static_cast<int16_t>(Field(s, m, 10));
    int16_t w, h;
    GetFontMetrics(s, font, w, h);
    w = std::max<int16_t>(w, 1), h = std::max<int16_t>(h, 1);
    st.cRows = static_cast<int16_t>(RowsOf(s, m));
    int32_t cxBar = 0;
    const ItemRegion* pTrack = st.bScrollBar ? s.FindItemRegion(1) : nullptr;
    const ItemRegion* pUp = st.bScrollBar ? s.FindItemRegion(2) : nullptr;
    const ItemRegion* pDown = st.bScrollBar ? s.FindItemRegion(3) : nullptr;
    if (pTrack && pUp && pDown)
    {
        cxBar = pTrack->right - pTrack->left + 1;
        ItemBox bar{pUp->left, pUp->top, pDown->right, pDown->bottom, box.ink, box.paper, box.uFlags};
        DrawVerticalArrows(s, bar);
        ItemBox track{pTrack->left,
                      pTrack->top,
                      pTrack->right,
                      pTrack->bottom,
                      s.ResolveColour(SystemColour(35)),
                      s.ResolveColour(SystemColour(36)),
                      0};
        PlaceThumb(st, lines.cLines, pTrack->bottom - pTrack->top + 1);
        DrawVerticalTrack(s, track, st.iThumbTop, st.iThumbBottom);
    }
    StoreItemPrivate(s, st);
    // The bar's width is taken off before counting whole characters. A box from 0 to 99 with a 12
    // pixel bar and 6 pixel characters has room for 84 / 6 = 14.
    int32_t cCols = std::max((box.right - box.left - 3 - cxBar) / w, 0);
    int32_t iSelected = Field(s, m, 11);
    const char* p = psz;
    char line[256];
    // Lines vary in length, so the text is walked from its start and the lines above the first
    // visible one are read only to step over them.
    for (int32_t k = 0; k < lines.cLines && k < st.iFirst + st.cRows; ++k)
    {
        int32_t cb = CopyTextLine(p, line);
        p += cb;
        if (k < st.iFirst)
            continue;
        int32_t y = box.top + 2 + (k - st.iFirst) * h;
        bool bSelected = int64_t{lines.iFirstValue} + k == iSelected;
        if (bSelected)
            FillRectCode(s, box.left + 1, y, box.right - 1 - cxBar, y + h - 1, box.ink);
        int32_t cch = std::min(static_cast<int32_t>(std::strlen(line)), cCols);
        if (cch > 0 && s.pSurface)
            s.pSurface->Text(box.left + 2, y, static_cast<uint8_t>(bSelected ? box.paper : box.ink),
                             static_cast<uint8_t>(bSelected ? box.ink : box.paper), font, line, cch);
    }
    return 0;
}

// Works on a copy of the private state: the region under the pointer changes the scroll position
// or the chosen value, then the position is clamped, stored and, if anything visible changed,
// redrawn. It returns 5 when the list scrolled or another line was chosen.
int32_t ListBoxInput(DialogSystem& s, const ItemMessage& m)
{
    uint32_t uFlags = FlagsOf(s, m);
    if (!m.pEvent || (uFlags & (ItemFlag::kHidden | ItemFlag::kDisabled)))
        return 0;
    const char* psz = s.GetItemString(*m.pBlock, m.item, 9);
    ListBoxState st;
    if (!psz || !LoadItemPrivate(s, st))
        return 1;
    const DialogEvent& e = *m.pEvent;
    ListLines lines = LinesOf(s, m, psz);
    ListBoxState old = st;
    int32_t iSelected = Field(s, m, 11), iNewSelected = iSelected;
    // A press carries its button in iCharacter, a repeat in iButtons. Counting both keeps an arrow
    // or the track scrolling while the button is held.
    bool bPressed = (e.uKind == kPress && (e.iCharacter & 1)) || (e.uKind == kRepeat && (e.iButtons & 1));
    bool bArrowReleased = false;
    // A page is one line less than the visible rows, so one line stays in view across the jump.
    int32_t cPage = std::max(st.cRows - 1, 1);
    switch (e.iRegion)
    {
    case 0:
    {
        ItemBox box = ListOutlineBox(s, m);
        int32_t iRow = std::clamp((e.y - box.top - 2) / RowHeight(s, m), 0, std::max(st.cRows - 1, 0));
        if (e.y - box.top - 2 < 0)
            iRow = 0;
        int32_t k = std::min(iRow + st.iFirst, lines.cLines - 1);
        if ((e.uKind == kPress && (e.iCharacter & 1)) || (e.uKind == kMove && (e.iButtons & 1)))
            iNewSelected = static_cast<int32_t>(int64_t{lines.iFirstValue} + k);
        else if (e.uKind == kRelease && (e.iCharacter & 1))
            EndOnChange(s, uFlags);
        break;
    }
    case 2:
    case 3:
    {
        uint32_t uArrow = e.iRegion == 2 ? kUpPressed : kDownPressed;
        if (bPressed)
        {
            if (e.iRegion == 2 && st.iFirst > 0)
                --st.iFirst;
            else if (e.iRegion == 3 && st.iFirst + st.cRows < lines.cLines)
                ++st.iFirst;
            // Set even when the list is already at its end, so that the release or the pointer
            // leaving is still recognised and leads to a redraw.
            s.SetItemStateFlags(uArrow);
        }
        else if ((e.uKind == kRelease || e.uKind == kLeft) && s.TestItemStateFlags(uArrow))
        {
            s.ClearItemStateFlags(uArrow);
            bArrowReleased = true;
        }
        break;
    }
    case 1:
    {
        const ItemRegion* pTrack = s.FindItemRegion(1);
        if (!pTrack)
            break;
        int32_t yTrack = e.y - pTrack->top;
        int32_t cTrack = pTrack->bottom - pTrack->top + 1;
        bool bDragging = s.TestItemStateFlags(kDragging);
        if (bPressed && !bDragging)
        {
            // The distance is held within 16 bits so that the cast cannot wrap to the other end;
            // the clamp after the switch brings it into the list.
            if (yTrack < st.iThumbTop)
                st.iFirst = static_cast<int16_t>(std::max(st.iFirst - cPage, -32768));
            else if (yTrack > st.iThumbBottom)
                st.iFirst = static_cast<int16_t>(std::min(st.iFirst + cPage, 32767));
            else if (e.uKind == kPress)
            {
                s.SetItemStateFlags(kDragging);
                st.iGrab = static_cast<int16_t>(yTrack);
                s.bPointerCapture = true;
            }
        }
        else if (e.uKind == kMove && (e.iButtons & 1) && bDragging && cTrack > 0)
        {
            int64_t iMoved = (int64_t{yTrack} - st.iGrab) * lines.cLines / cTrack;
            int64_t iFirst = std::clamp<int64_t>(st.iFirst + iMoved, 0, std::max(lines.cLines - st.cRows, 0));
            // The grab point moves only when the list scrolls, so small moves add up. With 20
            // lines on a track of 100 pixels, 3 pixels give 0 lines, but 3 more are measured from
            // the same point and 6 give 1. Moving it each time would stop slow drags from
            // scrolling.
            if (iFirst != st.iFirst)
            {
                st.iFirst = static_cast<int16_t>(iFirst);
                st.iGrab = static_cast<int16_t>(yTrack);
            }
        }
        else if (e.uKind == kRelease && (e.iCharacter & 1) && bDragging)
        {
            s.ClearItemStateFlags(kDragging);
            s.bPointerCapture = false;
        }
        break;
    }
    default:
        break;
    }
    // The last page stays full, and the list never starts above its first line.
    st.iFirst = static_cast<int16_t>(std::min<int32_t>(st.iFirst, std::max(lines.cLines - st.cRows, 0)));
    st.iFirst = std::max<int16_t>(st.iFirst, 0);
    bool bMoved = st.iFirst != old.iFirst, bChosen = iNewSelected != iSelected;
    if (!bMoved && !bChosen && !bArrowReleased)
    {
        // Stored even though nothing visible changed, because a press on the thumb has just
        // recorded the grab point.
        StoreItemPrivate(s, st);
        return 0;
    }
    if (bChosen)
        s.SetItemField(BlockOf(m), m.item, 11, iNewSelected);
    // Drawing loads the scroll position from the private state, so it is stored before the redraw
    // is asked for.
    StoreItemPrivate(s, st);
    s.RedrawCurrentItem();
    return bMoved || bChosen ? 5 : 0;
}

// A thumb drag takes the pointer capture in ListBoxInput; losing the focus gives it back and
// clears the drag, so a later move cannot scroll the list.
int32_t EndDragOnFocusLoss(DialogSystem& s, const ItemMessage& m)
{
    if (m.aiTail[0] == 1 && s.TestItemStateFlags(kDragging))
    {
        s.ClearItemStateFlags(kDragging);
        s.bPointerCapture = false;
    }
    return 0;
}
} // namespace

// Fills the edit buffer from field 11 with the whole text selected and the caret at its end. It
// serves both the arrival of the focus and Escape. It returns 0 when the item has no line edit
// state.
int32_t BeginNumberEdit(DialogSystem& s, const ItemMessage& m)
{
    LineEditState* pState = LineEditOf(s);
    if (!pState)
        return 0;
    LineEditState& st = *pState;
    std::string t = NumberText(s, m);
    // The cap keeps the length within the 16-bit fields of the edit state that it is stored in
    // below.
    int32_t len = static_cast<int32_t>(std::min<size_t>(t.size(), 32000));
    int32_t n = std::max<int32_t>(st.cchWidth, len);
    // A buffer too short for the text and its closing zero is dropped and allocated anew;
    // otherwise the existing one is reused.
    if (!st.buffer.empty() && st.buffer.size() < static_cast<size_t>(len) + 1)
        st.buffer.clear();
    if (st.buffer.empty())
        st.buffer.assign(static_cast<size_t>(n) + 10, 0);
    std::fill(st.buffer.begin(), st.buffer.end(), 0);
    std::memcpy(st.buffer.data(), t.data(), static_cast<size_t>(len));
    st.cchMax = static_cast<int16_t>(n);
    st.iCaret = static_cast<int16_t>(len);
    // Negative when the text is shorter than the field: a width of 8 and a length of 3 give -5.
    st.iScroll = static_cast<int16_t>(len - st.cchWidth);
    st.iAnchor = 0;
    st.iSelectionEnd = static_cast<int16_t>(len);
    CompileCharClass(CharClassOfKind(NumberKind(s, m)), st.map);
    return 1;
}

// Parses the buffer according to the number's kind and writes field 11. A value outside fields 12
// and 13 is refused with 0 when iClamp is 0, leaving the field unchanged, and otherwise moved to
// the nearer limit. It returns 1 without writing when no edit is open or the kind is above 4.
int32_t EndNumberEdit(DialogSystem& s, const ItemMessage& m, int32_t iClamp)
{
    LineEditState* pState = LineEditOf(s);
    int32_t iKind = NumberKind(s, m);
    if (!pState || pState->buffer.empty() || iKind > 4)
        return 1;
    std::string str(pState->buffer.data(), static_cast<size_t>(EditTextLength(pState->buffer)));
    ResourceBlock& block = BlockOf(m);
    if (iKind == 1 || iKind == 2)
    {
        double r = ParseReal(str.c_str());
        // For real kinds the value and its limits are stored as floats, so they need the float
        // accessors; the integer path below would misread them.
        double lo = s.GetItemFieldFloat(block, m.item, 12), hi = s.GetItemFieldFloat(block, m.item, 13);
        if (r < lo || r > hi)
        {
            if (!iClamp)
                return 0;
            r = r < lo ? lo : hi;
        }
        s.SetItemFieldFloat(block, m.item, 11, static_cast<float>(r));
        return 1;
    }
    int64_t v = 0;
    if (iKind == 0)
        v = ParseDecimal(str.c_str());
    else if (iKind == 3)
        v = ParseHex(str.c_str());
    else
    {
        // Kind 4 is typed in degrees and stored as 65536 units to a full turn: 90 becomes 16384
        // and 1 becomes 182.
        double r = std::trunc(ParseReal(str.c_str()) * 65536.0 / 360.0 + 0.5);
        // Clamped before the cast, since converting a double beyond the 64-bit range is undefined.
        // The bound of 2^32 still lies outside any 32-bit limits, so the range check below catches
        // it.
        v = static_cast<int64_t>(std::clamp(r, -4294967296.0, 4294967296.0));
    }
    int64_t lo = Field(s, m, 12), hi = Field(s, m, 13);
    if (v < lo || v > hi)
    {
        if (!iClamp)
            return 0;
        v = v < lo ? lo : hi;
    }
    s.SetItemField(block, m.item, 11, static_cast<int32_t>(v));
    return 1;
}

int32_t PaletteGridItem(DialogSystem& s, ItemMessage& m)
{
    switch (m.iCode)
    {
    case ItemCode::kDraw:
        return DrawPaletteGrid(s, m);
    case ItemCode::kInitialise:
        // 280 is kPress, kRelease and kMove added up (8 + 16 + 256), the kinds PaletteGridInput
        // acts on.
        s.AddWholeItemRegion(m, -1, 280);
        return 0;
    case ItemCode::kInput:
        return PaletteGridInput(s, m);
    default:
        return 0;
    }
}

int32_t HorizontalSliderItem(DialogSystem& s, ItemMessage& m)
{
    return SliderItem(s, m, 12);
}

int32_t VerticalSliderItem(DialogSystem& s, ItemMessage& m)
{
    return SliderItem(s, m, 13);
}

int32_t CycleButtonItem(DialogSystem& s, ItemMessage& m)
{
    switch (m.iCode)
    {
    case ItemCode::kDraw:
        return CycleButtonDraw(s, m);
    case ItemCode::kInitialise:
        s.AddWholeItemRegion(m, -1, 8);
        return 0;
    case ItemCode::kInput:
        return CycleButtonInput(s, m);
    default:
        return 0;
    }
}

int32_t NumberFieldItem(DialogSystem& s, ItemMessage& m)
{
    switch (m.iCode)
    {
    case ItemCode::kDraw:
        return NumberFieldDraw(s, m);
    case ItemCode::kInitialise:
        return InitLineField(s, m);
    case ItemCode::kInput:
        return NumberFieldInput(s, m);
    case ItemCode::kFocusChange:
        return NumberFieldFocus(s, m);
    default:
        return 0;
    }
}

// Initialisation must come first: it allocates the private state without which drawing stops after
// the outline and input returns 1.
int32_t ListBoxItem(DialogSystem& s, ItemMessage& m)
{
    switch (m.iCode)
    {
    case ItemCode::kDraw:
        return ListBoxDraw(s, m);
    case ItemCode::kInitialise:
        return ListBoxInitialise(s, m);
    case ItemCode::kInput:
        return ListBoxInput(s, m);
    case ItemCode::kFocusChange:
        return EndDragOnFocusLoss(s, m);
    default:
        return 0;
    }
}

// The index into the table is the item type, so each handler must sit at the number its type has
// in the resources.
void InstallValueItemHandlers(DialogSystem& s)
{
    s.handlers[11] = PaletteGridItem;
    s.handlers[12] = HorizontalSliderItem;
    s.handlers[13] = VerticalSliderItem;
    s.handlers[14] = CycleButtonItem;
    s.handlers[18] = NumberFieldItem;
    s.handlers[28] = ListBoxItem;
}

} // namespace Quillomere
