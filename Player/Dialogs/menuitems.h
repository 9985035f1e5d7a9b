// The menu entries: the submenu entry (type 21), the menu-bar title (22), the command entry (23), the option
// entry (24) and the toggle entry (25). A title opens its drop-down below itself, a submenu entry its menu to
// the right; a command entry ends its menu so that the chain answers with its command word.
#pragma once

#include "Dialogs/drawing.h"

namespace Quillomere
{

int32_t SubmenuEntryItem(DialogSystem& system, ItemMessage& msg);
int32_t MenuTitleItem(DialogSystem& system, ItemMessage& msg);
int32_t MenuCommandItem(DialogSystem& system, ItemMessage& msg);
int32_t MenuOptionItem(DialogSystem& system, ItemMessage& msg);
int32_t MenuToggleItem(DialogSystem& system, ItemMessage& msg);
void InstallMenuItemHandlers(DialogSystem& system);

} // namespace Quillomere
