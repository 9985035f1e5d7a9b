// The one-line text editor of the dialogs' text fields: its state, replacing a range of the text, placing
// the caret with the scroll and the selection, one key at a time (editing, the clipboard, caret moves), and
// drawing the visible part; with the word moves it shares with the text areas.
#pragma once

#include "Dialogs/drawing.h"
#include "Dialogs/entrytext.h"

#include <vector>

namespace Quillomere
{

struct LineEditState
{
    int16_t iCaret = -1; // -1 while the field is not being edited
    int16_t iAnchor = -1;
    int16_t iSelectionEnd = -1;
    int16_t x = 0, y = 0; // the edit box's left and the text line's top, relative to the item
    int16_t cchMax = 0;
    int16_t cchWidth = 0;
    int16_t ink = 0, paper = 0, font = 0;
    int16_t iRightAligned = 0;
    int16_t iScroll = 0; // the first visible character; negative when right aligned
    // The edit buffer while editing (NUL-terminated, never shorter than the maximum length and its NUL),
    // else empty.
    std::vector<char> buffer;
    CharMap map{};
    // When a drag beyond the visible text last scrolled it.
    uint32_t uLastDragScroll = 0;
};

// The length of the buffer's text, bounded by the buffer.
int32_t EditTextLength(const std::vector<char>& buffer);

// Replaces [from, to) of the text by the replacement: 0 and nothing changed when the result would be longer
// than the maximum or than the buffer holds.
int16_t ReplaceTextRange(std::vector<char>& buffer, int32_t cchMax, int32_t iFrom, int32_t iTo,
                         const char* pch, int32_t cch);

// Moves the caret to p (clamped to the text), scrolling it into view and showing the caret there; with a
// shift bit in the modifiers the selection follows, without it one is cleared (-1: neither). 1 when the
// text must be drawn again.
int16_t PlaceLineCaret(DialogSystem& system, LineEditState& state, int32_t p, int32_t iModifiers);

// One key: 1 when it was used. iOut is 1 after a change, the refused character when the text is full, or
// the key code of a key the editor does not know.
int16_t LineEditorKey(DialogSystem& system, LineEditState& state, int16_t iCharacter, int16_t iKeyCode,
                      int16_t iModifiers, int16_t& iOut);

// What a key asks of an editor: a character, a caret move, or one of the editing commands, which come from
// the key codes (control-C, -X, -V, delete, shift-delete, shift-insert and the copy key).
enum class EditOp
{
    kCharacter,
    kMove,
    kBackspace,
    kDelete,
    kCut,
    kCopy,
    kPaste
};
EditOp EditOperation(int16_t iCharacter, int16_t iKeyCode, int16_t iModifiers);

// Columns from..to of the visible text (-1, -1 the whole width), the selection in swapped colours.
void DrawLineEditor(DialogSystem& system, LineEditState& state, const ItemBox& item, int16_t iFrom,
                    int16_t iTo, uint8_t uFlags);

// Word moves: letters, digits and "_" make words (class 0), a blank is -1, the text's end 2, the rest 1.
int8_t CharClass(char c);
int32_t PreviousWordStart(const char* psz, int32_t p);
int32_t NextWordStart(const char* psz, int32_t p);

// The key codes the keyboard driver reports for the keys the editors know.
namespace EditKey
{
bool IsHome(int16_t k);
bool IsEnd(int16_t k);
bool IsUp(int16_t k);
bool IsDown(int16_t k);
bool IsPageUp(int16_t k);
bool IsPageDown(int16_t k);
bool IsLeft(int16_t k);  // without the word-move code
bool IsRight(int16_t k); // likewise
bool IsInsert(int16_t k);
bool IsDelete(int16_t k);
inline constexpr int16_t kWordLeft = -109, kWordRight = -108, kCopy = -78;
inline constexpr int16_t kC = 0x2E, kX = 0x2D, kV = 0x2F;
} // namespace EditKey

} // namespace Quillomere
