// The text-area engine of item type 16: a text buffer in wrapped rows with a table of the visible ones,
// scrolling, the caret and the selection, keys, the pointer over the text and its arrows, and drawing.
#pragma once

#include "Dialogs/lineedit.h"

#include <array>

namespace Quillomere
{

inline constexpr int32_t kTextAreaRows = 400;

struct TextRowEntry
{
    int32_t iStart = -1; // -1 unused
    int16_t cchText = 0; // without its closing carriage return
    int16_t cchWhole = 0;
};

struct TextAreaState
{
    uint8_t bHorizontalBar = 0;
    uint8_t bVerticalBar = 1;
    int16_t text[4] = {0, 0, -1, -1}; // the text rectangle relative to the item's top-left corner
    uint8_t uFont = 0;
    int16_t cVisibleRows = 1;
    int16_t cVisibleColumns = 1;
    int16_t cWrap = 1;
    int16_t cFilled = 0;
    int32_t cchText = 0;
    int32_t cRows = 0;
    // The text: field 11's buffer and the bytes it may use, its NUL included.
    char* psz = nullptr;
    int32_t cbText = 0;
    int16_t iFirstColumn = 0;
    int32_t iFirstRow = 0;
    int32_t iCaret = 0;
    int32_t iSelectionA = -1, iSelectionB = -1;
    int16_t dirty[4] = {0, 0, 0, 0};
    // The vertical thumb's top and bottom from the track's start (-1 without a bar), and where the pointer
    // holds it while it is dragged.
    int16_t aiVerticalThumb[2] = {-1, -1};
    int16_t iVerticalGrab = 0;
    int16_t aiHorizontalThumb[2] = {-1, -1};
    int16_t iHorizontalGrab = 0;
    std::array<TextRowEntry, kTextAreaRows> rows{};
};

// Rows: the length of the row from p (a carriage return ends it and belongs to it).
int32_t NextRowLength(const char* psz, int32_t p, int32_t cWrap);
int32_t CountTextRows(TextAreaState& state);
void FillVisibleRows(TextAreaState& state);
int32_t ScrollTextRowsUp(TextAreaState& state, int32_t n);
int32_t ScrollTextRowsDown(TextAreaState& state, int32_t n);
// 0 visible (with its column and visible row), 1 below the visible rows, -1 above them or no rows.
int16_t LocateTextPosition(const TextAreaState& state, int32_t p, int16_t& iColumn, int16_t& iRow);
int16_t MoveTextCaret(TextAreaState& state, int32_t p, int16_t iMode);
int16_t MoveTextCaretToCell(TextAreaState& state, int32_t iColumn, int32_t iRow, int16_t iMode);
int16_t SetTextSelection(TextAreaState& state, int32_t a, int32_t b);
int32_t FindWordBounds(const char* psz, int32_t p, int32_t& iStart, int32_t& iEnd);
int32_t FindParagraphBounds(const char* psz, int32_t p, int32_t& iStart, int32_t& iEnd);

// The thumbs for track lengths dh (horizontal) and dv (vertical): the share of the text in view and where.
void ComputeTextAreaThumbs(TextAreaState& state, int32_t dh, int32_t dv);

int32_t TextAreaItem(DialogSystem& system, ItemMessage& msg);
void InstallTextAreaHandler(DialogSystem& system);

} // namespace Quillomere
