// The item-attribute interface: the system commands, the behaviour language, the add-ins and the shell read
// and change items of stored dialogs by attribute codes instead of field numbers, on a dialog selected by
// name; and the display text of the key bound to an engine command, which menu entries show.
#pragma once

#include "Dialogs/dialogsystem.h"
#include "Engine/systemcommands.h"

#include <optional>
#include <string>

namespace Quillomere
{

// The answer of the dialog loop for the named dialog.
int32_t OpenDialogByName(DialogSystem& system, const char* pszName);

// Finds a dialog by name (user resources first) and makes it the interface's current dialog; none clears it.
ItemRef ZE2_FindDial(DialogSystem& system, const char* pszName);

// The item field an attribute code stands for: -2 the first-child link, -1 the next-sibling link, 0 none.
int16_t ItemFieldOfAttribute(int32_t iCode);

// On the current dialog; without one the caller broke the protocol (an internal error). Absent items,
// unknown codes and refused writes give 0. The links read and take 255 for none.
int32_t GetItemAttribute(DialogSystem& system, int32_t iItem, int32_t iCode);
int32_t SetItemAttribute(DialogSystem& system, int32_t iItem, int32_t iCode, int32_t iValue);
int32_t GetItemFlags(DialogSystem& system, int32_t iItem);

// The same on a given dialog, the current one kept as it was; a missing dialog gives 0.
int32_t GetItemAttributeOf(DialogSystem& system, const ItemRef& dialog, int32_t iItem, int32_t iCode);
int32_t SetItemAttributeOf(DialogSystem& system, const ItemRef& dialog, int32_t iItem, int32_t iCode,
                           int32_t iValue);
int32_t GetItemFlagsOf(DialogSystem& system, const ItemRef& dialog, int32_t iItem);

// String field n of item iItem of a dialog; none when the dialog or the item does not exist.
std::optional<std::string> GetItemStringOf(DialogSystem& system, const ItemRef& dialog, int32_t iItem,
                                           int32_t iField);

// The item's flags with the bits taken away or added: the new flags, 0 for an absent item.
int32_t ClearItemFlags(DialogSystem& system, const ItemRef& dialog, int32_t iItem, uint32_t uBits);
int32_t SetItemFlags(DialogSystem& system, const ItemRef& dialog, int32_t iItem, uint32_t uBits);

// Gives the system commands the engine menu of this dialog system: its items for the menu commands (the
// first item whose next-sibling link reads none is the last), their highlight, showing a menu, a pass of the
// open dialogs, and showing the current menu again; and the help, about and alert dialogs of the system
// commands. Leave takes them back.
void JoinEngineMenu(DialogSystem& system, EngineState& state, SystemCommands& commands);
void LeaveEngineMenu(EngineState& state, SystemCommands& commands);

// The key bound first to a command word in the key map, as "Shift+", "Ctrl+" or "Alt+" and the key's
// character in upper case or its name; empty for 0 or an unbound command. The text lives in the system and
// is overwritten by the next call.
const char* KeyCodeText(DialogSystem& system, int32_t iCommand);

} // namespace Quillomere
