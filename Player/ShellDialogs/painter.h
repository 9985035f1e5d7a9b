// The shell's dialogs and sheets drawn into pictures: the face, each shown control by its kind, a sheet's
// tabs and buttons, in the player's own fixed-pitch font; and what lies under a point of such a picture.
#pragma once

#include "ShellDialogs/dialogbases.h"

#include "Controls/canvas.h"
#include "Engine/font.h"

#include <cstdint>

namespace Quillomere
{

// The painter's sizes, which the pop-ups' hit tests and the boxes' layouts follow: a character cell and a
// text line of the fixed-pitch font, the inset of an edit field's text and of a slider's track, and a push
// button (the sheet's and the boxes').
inline constexpr int32_t kTextCellWidth = kFontGlyphWidth + 1;
inline constexpr int32_t kTextLineHeight = kFontGlyphHeight + 3;
inline constexpr int32_t kEditTextInset = 3;
inline constexpr int32_t kSliderTrackInset = 4;
inline constexpr int32_t kButtonWidth = 72;
inline constexpr int32_t kButtonHeight = 22;

// The sheet's own parts, in its client pixels: the tab strip above the pages and the button row below.
inline constexpr int32_t kSheetTabHeight = 24;
inline constexpr int32_t kSheetButtonTop = 272;

// The picture of a top-level dialog or sheet (its client area), with every shown child; the window's size.
CvxCanvas PaintShellWindow(CvxWindow& window, uint16_t wFocus);

// What a point of the window's client area falls on.
struct SvxShellHit
{
    enum class Kind : uint8_t
    {
        Nothing,
        Control, // pControl, inside the dialog or page pOwner
        Tab,     // the sheet's tab iIndex
        SheetOK,
        SheetCancel,
    };
    Kind eKind = Kind::Nothing;
    CvxDialogControl* pControl = nullptr;
    CvxWindow* pOwner = nullptr;
    int32_t iIndex = 0;
};
SvxShellHit HitShellWindow(CvxWindow& window, SvxPoint ptClient);

// The rectangle of a control in its top-level window's client pixels.
SvxRect RectInTopLevel(const CvxWindow& control);
// The first list line shown in a list of that height with that current line.
int32_t FirstShownLine(const CvxDialogControl& list);
// The height of a list line.
inline constexpr int32_t kListLineHeight = 10;

} // namespace Quillomere
