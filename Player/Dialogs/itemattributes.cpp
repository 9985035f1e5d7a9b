// Items of stored dialogs by attribute code, and the names of the keys bound to engine commands.
#include "Dialogs/itemattributes.h"

#include "Dialogs/resource.h"
#include "Dialogs/userresources.h"
#include "Engine/arena.h"
#include "Engine/bytes.h"
#include "Engine/picklist.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>
#include <vector>

namespace Quillomere
{

namespace
{
// Reads and changes items of stored dialogs through attribute codes, which are mapped to field
// numbers or to one of two negative link codes. The plain accessors act on the dialog held in
// s.attributeDialog, so one must be selected first; the variants that take a dialog swap it in
// through OnDialog and put the old one back. KeyCodeText searches the key map for a command and
// builds the key's label. JoinEngineMenu fills the callbacks of the system commands with lambdas
// built on these accessors; they keep raw pointers to the dialog system and the engine state, so
// both must live until LeaveEngineMenu clears the callbacks.
constexpr int16_t kFirstChildLink = -2, kNextSiblingLink = -1;
// Callers see 255 for no link, while the record itself stores -1.
constexpr int32_t kNoLink = 255;
constexpr uint32_t kLinkOffset[2] = {6, 8}; // first child, next sibling

// The result refers to the selection slot itself, not to a copy, so it must not be kept across a
// call that selects another dialog.
const ItemRef& CurrentDialog(DialogSystem& s)
{
    if (!s.attributeDialog)
        RaiseFatalInternalError("No dialog selected via ZE2_FindDial\n");
    return s.attributeDialog;
}

uint32_t ItemOf(DialogSystem& s, const ItemRef& dialog, int32_t iItem)
{
    return s.GetDialogItem(*dialog.pBlock, dialog.item, iItem);
}

// The link word of an item's head: 0 first child, 1 next sibling.
uint32_t LinkOffset(int16_t iField)
{
    // Any code but -2 picks the next-sibling offset, so this is called only for link codes: -2
    // gives byte 6 and -1 gives byte 8.
    return kLinkOffset[iField == kFirstChildLink ? 0 : 1];
}

// Runs f with the given dialog as the current one, putting the current one back afterwards.
template <typename F>
int32_t OnDialog(DialogSystem& s, const ItemRef& dialog, F f)
{
    // With no dialog f does not run, so the accessor inside it does not reach the fatal error of
    // CurrentDialog.
    if (!dialog)
        return 0;
    // Taken by value, because the next line overwrites the slot.
    ItemRef saved = s.attributeDialog;
    s.attributeDialog = dialog;
    int32_t iResult = 0;
    // An exception from f must not leave the borrowed dialog selected, or later calls that name no
    // dialog would act on it.
    try
    {
        iResult = f();
    }
    catch (...)
    {
        s.attributeDialog = saved;
        throw;
    }
    s.attributeDialog = saved;
    return iResult;
}

// The names of the keys without a character: the system message of each key code, the cursor block's codes
// being the keypad's with 32 added.
struct KeyName
{
    int32_t iKey, iMessage;
};
constexpr KeyName kKeyNames[] = {
    {87, 420}, {88, 421},                                  // F11, F12
    {71, 399}, {73, 400}, {76, 401}, {79, 402}, {81, 403}, // Home, Page Up, keypad centre, End, Page Down
    {82, 404}, {83, 405},                                  // Insert, Delete
    {72, 406}, {80, 407}, {75, 408}, {77, 409},            // Up, Down, Left, Right
};

int32_t KeyNameMessage(int32_t iKey)
{
    // Bit 7 is dropped, so code 200 is looked up as 72 and gives message 406.
    iKey &= 0x7F;
    if (iKey >= 59 && iKey <= 68)
        return 410 + iKey - 59; // F1 to F10
    // Code 104 is 72 + 32 and gives 406 as well. Messages from 420 up take no part in the shift,
    // so F11 and F12 match only at 87 and 88, not at 119 and 120.
    for (const KeyName& name : kKeyNames)
        if (iKey == name.iKey || (name.iMessage < 420 && iKey == name.iKey + 32))
            return name.iMessage;
    return 0;
}
constexpr int32_t kEnterKeyMessage = 425;
} // namespace

int32_t OpenDialogByName(DialogSystem& s, const char* pszName)
{
    return s.OpenDialogue(pszName);
}

ItemRef ZE2_FindDial(DialogSystem& s, const char* pszName)
{
    // Whatever the search gives is stored, so a failed search does not leave the earlier dialog
    // selected.
    s.attributeDialog = pszName ? s.FindDialogByName(pszName) : ItemRef{};
    return s.attributeDialog;
}

int16_t ItemFieldOfAttribute(int32_t iCode)
{
    // Codes 1 to 7 are the field numbers themselves. Above them several codes can share a field: 9
    // and 11 both give field 11, so a write through one is seen through the other.
    if (iCode >= 1 && iCode <= 7)
        return static_cast<int16_t>(iCode);
    switch (iCode)
    {
    case 8:
        return 10;
    case 9:
    case 11:
        return 11;
    case 10:
    case 68:
    case 69:
    case 70:
        return 9;
    case 12:
        return 8;
    case 17:
        return kFirstChildLink;
    case 18:
        return kNextSiblingLink;
    case 36:
        return 14;
    case 48:
    case 49:
    case 59:
        return 12;
    case 50:
    case 56:
    case 57:
    case 58:
        return 13;
    default:
        return 0;
    }
}

namespace
{
// The item and field an attribute of an item of the current dialog stands for.
struct AttributeTarget
{
    // Points at the system's selection slot, so it describes the right dialog only while the
    // selection stands.
    const ItemRef* pDialog;
    uint32_t item;
    int16_t iField;
};

AttributeTarget TargetOf(DialogSystem& s, int32_t iItem, int32_t iCode)
{
    const ItemRef& dialog = CurrentDialog(s);
    return {&dialog, ItemOf(s, dialog, iItem), ItemFieldOfAttribute(iCode)};
}
} // namespace

int32_t GetItemAttribute(DialogSystem& s, int32_t iItem, int32_t iCode)
{
    AttributeTarget t = TargetOf(s, iItem, iCode);
    // Field 0 is how ItemFieldOfAttribute reports an unknown code; it must be stopped here, before
    // it is taken for a real field number.
    if (t.item == kNoRecord || t.iField == 0)
        return 0;
    const ItemRef& dialog = *t.pDialog;
    uint32_t item = t.item;
    int16_t iField = t.iField;
    // Links are not numbered fields, so they are read from the item's head through the block.
    if (iField < 0)
    {
        int16_t iLink =
            iField == kFirstChildLink ? dialog.pBlock->FirstChild(item) : dialog.pBlock->NextSibling(item);
        // SetItemAttribute turns 255 back into -1, so a link that is read and written again stays
        // as it was.
        return iLink == -1 ? kNoLink : iLink;
    }
    return s.GetItemField(*dialog.pBlock, item, iField);
}

int32_t SetItemAttribute(DialogSystem& s, int32_t iItem, int32_t iCode, int32_t iValue)
{
    AttributeTarget t = TargetOf(s, iItem, iCode);
    if (t.item == kNoRecord || t.iField == 0)
        return 0;
    const ItemRef& dialog = *t.pDialog;
    uint32_t item = t.item;
    int16_t iField = t.iField;
    if (iField < 0)
    {
        // A link names an item number or none; anything beyond a 16-bit item number is refused.
        int32_t iLink = iValue == kNoLink ? -1 : iValue;
        // 255 has become -1 and passes; 40000 is above INT16_MAX and gives 0 with nothing written.
        // The record is checked as well, because the store below goes straight into the block's
        // bytes.
        if (iLink < -1 || iLink > INT16_MAX || !dialog.pBlock->RecordFits(item))
            return 0;
        StoreI16(dialog.pBlock->At(item + LinkOffset(iField)), static_cast<int16_t>(iLink));
        // The answer is the link as stored, so clearing it with 255 returns -1.
        return iLink;
    }
    return s.SetItemField(*dialog.pBlock, item, iField, iValue);
}

int32_t GetItemFlags(DialogSystem& s, int32_t iItem)
{
    const ItemRef& dialog = CurrentDialog(s);
    uint32_t item = ItemOf(s, dialog, iItem);
    return item == kNoRecord ? 0 : s.GetItemField(*dialog.pBlock, item, 5);
}

int32_t GetItemAttributeOf(DialogSystem& s, const ItemRef& dialog, int32_t iItem, int32_t iCode)
{
    return OnDialog(s, dialog, [&] { return GetItemAttribute(s, iItem, iCode); });
}

int32_t SetItemAttributeOf(DialogSystem& s, const ItemRef& dialog, int32_t iItem, int32_t iCode,
                           int32_t iValue)
{
    return OnDialog(s, dialog, [&] { return SetItemAttribute(s, iItem, iCode, iValue); });
}

int32_t GetItemFlagsOf(DialogSystem& s, const ItemRef& dialog, int32_t iItem)
{
    return OnDialog(s, dialog, [&] { return GetItemFlags(s, iItem); });
}

std::optional<std::string> GetItemStringOf(DialogSystem& s, const ItemRef& dialog, int32_t iItem,
                                           int32_t iField)
{
    if (!dialog)
        return std::nullopt;
    const uint32_t item = ItemOf(s, dialog, iItem);
    if (item == kNoRecord)
        return std::nullopt;
    // A null string becomes an empty one, which keeps nullopt for a missing dialog or item alone.
    // The menu callback in JoinEngineMenu relies on that difference.
    const char* psz = s.GetItemString(*dialog.pBlock, item, iField);
    return std::string(psz ? psz : "");
}

namespace
{
int32_t ChangeItemFlags(DialogSystem& s, const ItemRef& dialog, int32_t iItem, uint32_t uClear, uint32_t uSet)
{
    if (!dialog)
        return 0;
    uint32_t item = ItemOf(s, dialog, iItem);
    if (item == kNoRecord)
        return 0;
    // Bits are cleared before others are set, so a bit in both masks ends up set. Flags 0x13 with
    // 0x3 cleared and 0x20 set give 0x30.
    uint32_t uFlags = (static_cast<uint32_t>(s.GetItemField(*dialog.pBlock, item, 5)) & ~uClear) | uSet;
    s.SetItemField(*dialog.pBlock, item, 5, static_cast<int32_t>(uFlags));
    return static_cast<int32_t>(uFlags);
}
} // namespace

int32_t ClearItemFlags(DialogSystem& s, const ItemRef& dialog, int32_t iItem, uint32_t uBits)
{
    return ChangeItemFlags(s, dialog, iItem, uBits, 0);
}

int32_t SetItemFlags(DialogSystem& s, const ItemRef& dialog, int32_t iItem, uint32_t uBits)
{
    return ChangeItemFlags(s, dialog, iItem, 0, uBits);
}

const char* KeyCodeText(DialogSystem& s, int32_t iCommand)
{
    std::string& str = s.strKeyCodeText;
    str.clear();
    // The text has already been cleared, so each early return hands back an empty string and not
    // the label of the previous call.
    if (iCommand == 0 || !s.pArena || s.keyMap == kNullAddr)
        return str.c_str();
    // The map is read as 1024 words in four banks of 256 keys. The first match wins, so a command
    // at entries 30 and 286 shows the key without a modifier. A word that cannot be read is passed
    // over.
    int32_t i = 0;
    for (uint32_t uWord = 0; i < 1024; ++i)
        if (s.pArena->Read32(s.keyMap + 4 * static_cast<uint32_t>(i), uWord) &&
            uWord == static_cast<uint32_t>(iCommand))
            break;
    if (i == 1024)
        return str.c_str();
    static const char* const kPrefixes[4] = {"", "Shift+", "Ctrl+", "Alt+"};
    // Entry 300 gives bank 1, "Shift+", and key 44.
    str = kPrefixes[i / 256];
    int32_t iKey = i % 256;
    // Stays 0 when there is no character table, which sends the key on to the lookup by name.
    uint8_t ch = 0;
    if (s.keyCharacters != kNullAddr)
        s.pArena->Read8(s.keyCharacters + static_cast<uint32_t>(iKey), ch);
    const char* pszName = nullptr;
    // Tested before the other characters, since a carriage return is not 0 and would otherwise be
    // added to the label as it is.
    if (ch == '\r')
        pszName = SystemString(kEnterKeyMessage);
    else if (ch != 0)
        str += static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
    else if (int32_t iMessage = KeyNameMessage(iKey))
        pszName = SystemString(iMessage);
    if (pszName)
        str += pszName;
    return str.c_str();
}

namespace
{
// What the menu commands read of a menu's items: the next-sibling link (255 none), the command word, and the
// string field naming a submenu.
constexpr int32_t kNextSiblingAttribute = 18;
// Attribute 12 still goes through ItemFieldOfAttribute, which makes it field 8; the string field
// below is passed on as a field number directly.
constexpr int32_t kCommandAttribute = 12;
constexpr int32_t kSubmenuNameField = 8;
} // namespace

void JoinEngineMenu(DialogSystem& system, EngineState& state, SystemCommands& commands)
{
    // The lambdas outlive this call, so they capture pointers by value and not the reference
    // parameters.
    DialogSystem* pSystem = &system;
    EngineMenuAccess& menu = commands.menu;
    menu.item = [pSystem](int32_t iItem, EngineMenuItem& item)
    {
        DialogSystem& s = *pSystem;
        // Looked up on each call, so the answer follows the menu that is current at that moment.
        const ItemRef dialog = s.FindDialogByName(s.EngineMenuName());
        if (!dialog || iItem < 1)
            return false;
        // If item 4 is the first without a next sibling, item 4 is still given and item 5 is
        // refused. An absent item reads as 0 and not as 255, so it is the string lookup below that
        // catches it.
        for (int32_t i = 1; i < iItem; ++i)
            if (GetItemAttributeOf(s, dialog, i, kNextSiblingAttribute) == kNoLink)
                return false;
        std::optional<std::string> strSubmenu = GetItemStringOf(s, dialog, iItem, kSubmenuNameField);
        if (!strSubmenu)
            return false;
        // The caller's item is filled only after the checks, so a refusal leaves it untouched.
        item.uFlags = static_cast<uint32_t>(GetItemFlagsOf(s, dialog, iItem));
        item.strSubmenu = std::move(*strSubmenu);
        item.iCommand = GetItemAttributeOf(s, dialog, iItem, kCommandAttribute);
        return true;
    };
    menu.highlight = [pSystem](int32_t iItem, bool bOn)
    {
        DialogSystem& s = *pSystem;
        const ItemRef dialog = s.FindDialogByName(s.EngineMenuName());
        if (bOn)
            SetItemFlags(s, dialog, iItem, ItemFlag::kPressed);
        else
            ClearItemFlags(s, dialog, iItem, ItemFlag::kPressed);
    };
    menu.showMenu = [pSystem](const std::string& strMenu) { pSystem->ShowEngineMenu(strMenu); };
    EngineState* pState = &state;
    menu.dialogPass = [pSystem, pState]
    {
        OpenDialogByName(*pSystem, "");
        if (pState->stages.drawBanner)
            pState->stages.drawBanner();
    };
    // The help dialog shows one page as its bound data, its previous (3) and next (4) items disabled at the
    // ends.
    commands.dialogs.helpPage = [pSystem](const HelpPage& page)
    {
        DialogSystem& s = *pSystem;
        const ItemRef dialog = s.FindDialogByName(kHelpDialog);
        if (!dialog)
            return int32_t{0};
        // Both items are written for each page, cleared as well as disabled, because the flags
        // stay in the stored dialog and would carry over from the page before.
        for (const auto& [iItem, bDisabled] : {std::pair{3, page.bFirst}, std::pair{4, page.bLast}})
        {
            if (bDisabled)
                SetItemFlags(s, dialog, iItem, ItemFlag::kDisabled);
            else
                ClearItemFlags(s, dialog, iItem, ItemFlag::kDisabled);
        }
        std::vector<uint8_t> text(page.strText.begin(), page.strText.end());
        // The copy by iterators leaves out the terminator, so it is added here.
        text.push_back(0);
        return s.OpenDialogueOver(kHelpDialog, {text.data(), static_cast<uint32_t>(text.size())});
    };
    // The about dialog's data: the engine address of the build text at 0, the version text from 4, and four
    // zero bytes from 10.
    commands.dialogs.about = [pSystem, pState](const std::string& strBuild, const std::string& strVersion)
    {
        DialogSystem& s = *pSystem;
        if (!s.FindDialogByName(kAboutDialog))
            return int32_t{0};
        const EAddr build = EngineAlloc(pState->arena, static_cast<uint32_t>(strBuild.size() + 1));
        if (build == kNullAddr)
            return int32_t{0};
        std::memcpy(pState->arena.Host(build), strBuild.c_str(), strBuild.size() + 1);
        // Filled with zeros so that the version text is terminated: at most five characters go to
        // bytes 4 to 8, and byte 9 stays 0. A text of seven characters keeps its first five.
        std::array<uint8_t, 14> data{};
        StoreU32(data.data(), build);
        std::memcpy(data.data() + 4, strVersion.c_str(), std::min<size_t>(strVersion.size(), 5));
        const int32_t answer =
            s.OpenDialogueOver(kAboutDialog, {data.data(), static_cast<uint32_t>(data.size())});
        // Freed only after the dialog has returned, because its data holds this address.
        EngineFree(pState->arena, build);
        return answer;
    };
    commands.dialogs.alert = [pSystem](const std::string& strText, int32_t iCaptionType, int32_t iKind)
    { return pSystem->ShowAlert(strText.c_str(), iCaptionType, iKind); };
    commands.dialogs.network = [pSystem](std::span<uint8_t> data)
    {
        DialogSystem& s = *pSystem;
        if (!s.FindDialogByName(kNetworkDialog))
            return int32_t{0};
        const DataArea previous = s.currentData;
        s.currentData = {data.data(), static_cast<uint32_t>(data.size())};
        const int32_t answer = OpenDialogByName(s, kNetworkDialog);
        s.currentData = previous;
        return answer;
    };
    commands.dialogs.outOfMemory = [pSystem] { pSystem->ShowAlert(SystemString(kMessageNoMemory), 3, 1); };
    // A dialog over engine data: bound to it for the world's dialogs, and named as the engine's data block
    // for the shell's, which may move it.
    const auto overEngineData = [pSystem, pState](const char* pszDialog, EAddr& data, uint32_t cb)
    {
        DialogSystem& s = *pSystem;
        // A null span ends the call before any shared state has been changed.
        uint8_t* pb = pState->arena.Span(data, cb);
        if (!pb)
            return int32_t{0};
        const DataArea previous = s.currentData;
        const EAddr previousBlock = pState->dialogs.dataBlock;
        s.currentData = {pb, cb};
        pState->dialogs.dataBlock = data;
        const int32_t answer = OpenDialogByName(s, pszDialog);
        // Must come before the restore below: the dialog may have moved the block, and the caller
        // has to go on with the new address, not with the block that was current earlier.
        data = pState->dialogs.dataBlock;
        s.currentData = previous;
        pState->dialogs.dataBlock = previousBlock;
        return answer;
    };
    commands.dialogs.edit = [overEngineData](const std::string& strDialog, EAddr& data, uint32_t cb)
    { return overEngineData(strDialog.c_str(), data, cb); };
    // PickList: the single-choice list of the names in the engine heap, shown by the pick-list dialog.
    commands.dialogs.pickList = [pSystem, pState, overEngineData](const std::string& strTitle,
                                                                  const std::vector<std::string>& astrNames,
                                                                  int32_t iCurrent)
    {
        PickListBlock list(pState->arena, strTitle, astrNames, iCurrent);
        if (!list.Valid())
        {
            pSystem->ShowAlert(SystemString(kMessageNoMemory), 3, 1);
            return int32_t{-1};
        }
        // A local copy, because overEngineData writes the block's address back through its
        // reference parameter.
        EAddr data = list.Data();
        const int32_t answer = overEngineData(kPickListDialog, data, list.DataLength());
        // The choice is read only after the first answer and while the block is still at its own
        // address; otherwise the result is -1, as for a list that could not be built.
        return answer == kAnswerFirst && data == list.Data() ? list.Chosen() : int32_t{-1};
    };
    // The current menu shown again fills the menu-bar slots anew.
    state.services.showEngineMenu = [pSystem]
    {
        // Copied out first, because the name is needed again after the menu has been forgotten.
        const std::string strMenu = pSystem->EngineMenuName();
        pSystem->ForgetEngineMenu();
        pSystem->ShowEngineMenu(strMenu);
    };
}

void LeaveEngineMenu(EngineState& state, SystemCommands& commands)
{
    // Resets both groups as a whole, including callbacks set by others; of the services only the
    // one JoinEngineMenu set is cleared.
    commands.menu = {};
    commands.dialogs = {};
    state.services.showEngineMenu = nullptr;
}

} // namespace Quillomere
