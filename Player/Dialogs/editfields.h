// The one-line editable fields of the dialogs: the shared field set-up and input, text fields, and the
// number fields that show and take object and shape names.
#pragma once

#include "Dialogs/lineedit.h"

namespace Quillomere
{

// Sets up the line editor of a one-line field (types 8, 9, 10 and 18) for the current item, with its region
// over the edit box: 1 without a caption.
int32_t InitLineField(DialogSystem& system, const ItemMessage& msg);
// The pointer and keys of the current item's line editor; 1 when the item has none.
int32_t EditableItemInput(DialogSystem& system, const ItemMessage& msg);
// Shows what an edit changed: the caret comes off while the item is drawn again.
void RedrawEdit(DialogSystem& system);
// Ends the edit of the current item's line editor: the buffer goes, and with it the caret, the dialog's
// caret flag and a drag selection under way.
void StopEditing(DialogSystem& system, LineEditState& state);
// Draws a one-line field's caption and its field: the edit buffer while the item owns the caret, else the
// shown text (none: nothing). 1 without a caption.
int32_t DrawLineField(DialogSystem& system, const ItemMessage& msg, const char* pszShown);
// Focus gained and lost for a number field (field n) that shows names of kind 0 (objects) or 1 (shapes).
int32_t EditNameField(DialogSystem& system, const ItemMessage& msg, int32_t n, int32_t iKind);
// The name of a number ("%d" when it has none), null for another kind; and the number of a typed name: an
// exact match, else the shortest name it begins, else the number typed; -1 for an empty text or no names.
const char* NameOfNumber(DialogSystem& system, int32_t n, int32_t iKind);
int32_t NumberOfName(DialogSystem& system, const char* psz, int32_t iKind);

int32_t EditFieldItem(DialogSystem& system, ItemMessage& msg);
void InstallEditFieldHandlers(DialogSystem& system);

} // namespace Quillomere
