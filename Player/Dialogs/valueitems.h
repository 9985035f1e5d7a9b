// The items that hold a value the user changes: the palette grid, the horizontal and vertical sliders, the
// cycle button, the number field and the list box.
#pragma once

#include "Dialogs/drawing.h"

namespace Quillomere
{

int32_t PaletteGridItem(DialogSystem& system, ItemMessage& msg);
int32_t HorizontalSliderItem(DialogSystem& system, ItemMessage& msg);
int32_t VerticalSliderItem(DialogSystem& system, ItemMessage& msg);
int32_t CycleButtonItem(DialogSystem& system, ItemMessage& msg);
int32_t NumberFieldItem(DialogSystem& system, ItemMessage& msg);
int32_t ListBoxItem(DialogSystem& system, ItemMessage& msg);

// For the current number field: puts its formatted value into the edit buffer, all of it selected, with the
// characters its number kind takes (1, or 0 when the item has no line editor).
int32_t BeginNumberEdit(DialogSystem& system, const ItemMessage& msg);
// Reads the edit buffer back into the value field: 0 when the number lies outside the field's bounds and
// iClamp is 0 (with iClamp set the bound is stored instead); 1 when stored or when there is nothing to read.
int32_t EndNumberEdit(DialogSystem& system, const ItemMessage& msg, int32_t iClamp);

// The private state of a list box.
struct ListBoxState
{
    int16_t cRows = 0;
    int16_t iFirst = 0;
    int16_t bScrollBar = 0;
    int16_t iThumbTop = 0, iThumbBottom = 0; // pixels from the track's top
    int16_t iGrab = 0;
};

void InstallValueItemHandlers(DialogSystem& system);

} // namespace Quillomere
