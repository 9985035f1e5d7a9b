// The list scroll bar, which scrolls the rows below it through the dialog's bound data, and the option
// buttons (radio buttons and check boxes).
#pragma once

#include "Dialogs/drawing.h"

namespace Quillomere
{

// For the current item, a list scroll bar: hands the value to its rows as their data offset and hides the
// rows past the end of the data (a child i is hidden when i > (maximum - value) / step + field 18); the
// number of rows it shows, the children less field 18.
int32_t ScrollChildRows(DialogSystem& system, int32_t iValue, int32_t iMinimum, int32_t iMaximum,
                        int32_t iStep);

int32_t ListScrollBarItem(DialogSystem& system, ItemMessage& msg);
int32_t RadioButtonItem(DialogSystem& system, ItemMessage& msg);
int32_t CheckBoxItem(DialogSystem& system, ItemMessage& msg);
void InstallListItemHandlers(DialogSystem& system);

} // namespace Quillomere
