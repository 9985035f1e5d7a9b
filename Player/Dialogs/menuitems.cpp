// The five menu-entry item types: drawing with highlight, marks and key names, the keys that walk a menu bar
// and its drop-downs, and opening the dialogs that titles and submenu entries name.
#include "Dialogs/menuitems.h"

#include "Dialogs/itemattributes.h"

#include <algorithm>

namespace Quillomere
{

namespace
{
// Serves five menu item types through one shared handler: each public function passes its type
// number to MenuEntry, which sorts messages into drawing, set-up, focus changes and input. Input
// then splits three ways, for titles, submenu entries, and the command, option and toggle entries.
// Menus form a chain of open dialogs, and a key that one menu cannot use is rewritten in the event
// and delivered again to the item focused next. The item state flags carry the highlight and a
// pending open request between messages, and a focus change clears that request.
constexpr uint16_t kEntered = 2, kPress = 8, kRelease = 16, kKey = 512;
constexpr int16_t kUp = 104, kDown = 112, kLeft = 107, kRight = 109;
// Left and Right handed on from a drop-down to its menu bar.
constexpr int16_t kLeftFromChild = -3, kRightFromChild = -2;
constexpr int16_t kEnter = 13, kActivate = -1, kTab = 9, kTabKeyCode = 15, kShift = 0x3;
constexpr uint32_t kTakesFocusState = 0x1u, kHighlighted = 0x10000u, kOpenRequested = 0x20000u;
constexpr uint32_t kHoldsHighlight = 0x2000000u;
constexpr uint32_t kOpensChild = 0x8000000u, kReplaces = 0x2u;

// The values are item type numbers and also the slots that InstallMenuItemHandlers fills, so
// renumbering one moves its handler.
enum MenuType
{
    kSubmenu = 21,
    kTitle = 22,
    kCommand = 23,
    kOption = 24,
    kToggle = 25
};

// Takes the arrow itself and the code ToParentMenu puts in its place. SubmenuInput tests the two
// codes separately, because there they can lead to different actions.
bool IsLeft(int16_t k)
{
    return k == kLeft || k == kLeftFromChild;
}

bool IsRight(int16_t k)
{
    return k == kRight || k == kRightFromChild;
}

// The open child dialog of the message's dialog, 0 when none.
int32_t ChildOf(DialogSystem& s, const ItemMessage& m)
{
    OpenDialog* pEntry = s.Entry(m.iDialog);
    // The child's number alone is not enough: it must still lead to an entry, so a number left
    // behind by a closed dialog counts as no child.
    return pEntry && s.Entry(pEntry->iChild) ? pEntry->iChild : 0;
}

// Whether this entry opened the dialog's open child: the dialog remembers the entry the focus left.
bool OpenedTheChild(DialogSystem& s, const ItemMessage& m)
{
    OpenDialog* pEntry = s.Entry(m.iDialog);
    // ChildOf has to come first: a nonzero answer proves that pEntry is not null.
    return ChildOf(s, m) && pEntry->iFocusItem == m.iItem;
}

bool HasParent(DialogSystem& s, const ItemMessage& m)
{
    OpenDialog* pEntry = s.Entry(m.iDialog);
    return pEntry && s.Entry(pEntry->iParent);
}

// The event has become another key for the item that now has the focus: the loop delivers it once more.
void PassOn(DialogSystem& s)
{
    s.bDeliverAgain = true;
}

void CloseChildChain(DialogSystem& s, const ItemMessage& m)
{
    if (int32_t iChild = ChildOf(s, m))
        s.CloseDialogueChain(iChild);
}

void MoveAlongTabs(DialogSystem& s, const ItemMessage& m, bool bForward)
{
    s.SetFocus(m.iDialog, s.NextTabItem(m.iDialog, m.iItem, bForward ? 1 : 0));
}

// Opens the dialog the entry names: the chain opens it when the entry ends its dialog, at the position
// given.
void RequestOpen(DialogSystem& s, int32_t x, int32_t y)
{
    // The flags go in before the redraw so that the entry is drawn highlighted. kOpenRequested
    // keeps a second press or key from asking again until FocusChange clears it.
    s.SetItemStateFlags(kHighlighted | kOpenRequested);
    s.SetNextDialogPosition(x, y);
    s.RequestDialogEnd();
    s.RedrawCurrentItem();
}

int32_t Initialise(DialogSystem& s, const ItemMessage& m)
{
    uint32_t uFlags = FlagsOf(s, m);
    // An entry that takes no focus keeps its flags as they are and gets neither the region nor the
    // focus state.
    if (!(uFlags & ItemFlag::kTakesFocus))
        return 0;
    s.SetItemField(BlockOf(m), m.item, 5, static_cast<int32_t>((uFlags & ~0x40801u) | 0x10000000u));
    s.AddWholeItemRegion(m, -1, 542);
    s.SetItemStateFlags(kTakesFocusState);
    return 0;
}

int32_t Draw(DialogSystem& s, const ItemMessage& m, int32_t iType)
{
    ItemBox box = BoxOfMessage(s, m);
    if (box.uFlags & ItemFlag::kHidden)
        return 0;
    // FocusChange clears the highlight flag when the focus goes into the opened menu, so a title
    // or submenu entry also counts as highlighted while the child it opened is there.
    bool bHighlighted = s.TestItemStateFlags(kHighlighted) ||
                        ((iType == kSubmenu || iType == kTitle) && OpenedTheChild(s, m));
    // Swapped before the box is copied, so that frame, mark, caption and key name all use the same
    // inverted colours.
    if (bHighlighted)
        std::swap(box.ink, box.paper);
    DrawItemFrame(s, box);
    int16_t cxMark = 0, cyMark = 0;
    // Sprite -70 sets the mark column for all types but the title, including entries that draw no
    // mark, so their captions line up. With a left edge of 10 and a mark 7 wide, the mark spans 11
    // to 17 and the caption starts at 19.
    GetSpriteSize(s, -70, cxMark, cyMark);
    ItemBox text = box;
    text.uFlags = (box.uFlags & ~BoxFlag::kHorizontal) | 0x100000u;
    if (iType == kTitle)
        text.left = static_cast<int16_t>(text.left + 8);
    else
    {
        // An option or toggle is on when its value, field 11, equals its "on" value, field 12.
        if ((iType == kOption || iType == kToggle) && Field(s, m, 11) == Field(s, m, 12))
        {
            ItemBox mark = box;
            mark.left = static_cast<int16_t>(box.left + 1);
            mark.right = static_cast<int16_t>(box.left + cxMark);
            mark.uFlags = (box.uFlags & ~0xF00000u) | 0x100000u;
            DrawSpriteInBox(s, mark, iType == kOption ? -70 : -69);
        }
        text.left = static_cast<int16_t>(text.left + cxMark + 2);
    }
    DrawItemCaption(s, text, *m.pBlock, m.item, 9);
    ItemBox right = box;
    right.uFlags = (box.uFlags & ~BoxFlag::kHorizontal) | 0x200000u;
    int16_t font = static_cast<int16_t>(Field(s, m, 10));
    // The right edge shows either the submenu sign or the name of the key in field 8. Titles show
    // neither, and entries flagged kOpensChild or kReplaces get no key name.
    if (iType == kSubmenu)
        DrawTextLineInBox(s, right, "\x10", font);
    else if (iType != kTitle && !(box.uFlags & (kOpensChild | kReplaces)))
        DrawTextLineInBox(s, right, KeyCodeText(s, Field(s, m, 8)), font);
    return 0;
}

// Phase 2 gives the entry the highlight and phase 1 takes it away. Relation 1 stands for a move
// between an opener and its own menu: the flags still change, but the redraw is left out because
// Draw keeps the opener inverted through OpenedTheChild.
int32_t FocusChange(DialogSystem& s, const ItemMessage& m, int32_t iType)
{
    int32_t iPhase = m.aiTail[0], iRelation = m.aiTail[1];
    bool bOpener = iType == kSubmenu || iType == kTitle;
    if (iPhase == 2)
    {
        s.SetItemStateFlags(kHighlighted);
        s.SetDialogFlags(kHoldsHighlight);
        if (!bOpener || iRelation != 1)
            s.RedrawCurrentItem();
    }
    else if (iPhase == 1 && s.TestItemStateFlags(kHighlighted))
    {
        s.ClearItemStateFlags(kHighlighted);
        s.ClearDialogFlags(kHoldsHighlight);
        if (!bOpener || iRelation != 1)
        {
            // Leaving for anything but the entry's own menu closes that menu.
            if (bOpener)
                CloseChildChain(s, m);
            s.RedrawCurrentItem();
        }
    }
    // Cleared in every phase, so that a title or submenu entry can ask for its menu again after
    // the focus has moved.
    s.ClearItemStateFlags(kOpenRequested);
    return 0;
}

// Left and Right in a drop-down: back to the menu bar, which moves on to its previous or next title.
bool ToParentMenu(DialogSystem& s, const ItemMessage& m, DialogEvent& e)
{
    // The focus must move first, since the rewritten key is meant for the parent's item. If there
    // is no parent or the move fails, the event stays untouched and the caller can still hand the
    // key back.
    if (!HasParent(s, m) || !s.FocusParentDialog())
        return false;
    // The special codes tell the parent that the key comes from below. Right in a nested menu
    // becomes -2; the submenu entry above closes its child and passes -2 on to the title, which
    // moves to the next title and opens it.
    if (IsLeft(e.iKeyCode))
        e.iKeyCode = kLeftFromChild;
    else if (IsRight(e.iKeyCode))
        e.iKeyCode = kRightFromChild;
    PassOn(s);
    s.RedrawCurrentItem();
    return true;
}

// The keys of a command, option or toggle entry; true when the key was one of its own.
bool EntryKey(DialogSystem& s, const ItemMessage& m, DialogEvent& e)
{
    if (e.iKeyCode == kUp || e.iKeyCode == kDown)
    {
        MoveAlongTabs(s, m, e.iKeyCode == kDown);
        return true;
    }
    // A false answer from ToParentMenu makes EntryInput return the arrow to the system.
    if (IsLeft(e.iKeyCode) || IsRight(e.iKeyCode))
        return ToParentMenu(s, m, e);
    return false;
}

void Choose(DialogSystem& s, const ItemMessage& m, int32_t iType)
{
    int32_t iValue = Field(s, m, 11), iOn = Field(s, m, 12);
    // An option always takes its "on" value, so choosing it twice changes nothing. A toggle
    // switches: with field 12 at 1 and field 13 at 0, a value of 1 becomes 0, and 0 or any other
    // value becomes 1.
    int32_t iNew = iType == kOption || iValue != iOn ? iOn : Field(s, m, 13);
    s.SetItemField(BlockOf(m), m.item, 11, iNew);
    s.RedrawCurrentItem();
    s.RequestDialogEnd();
}

int32_t EntryInput(DialogSystem& s, const ItemMessage& m, DialogEvent& e, int32_t iType)
{
    // Tests the character, not the key code, and comes before EntryKey, so activation wins over
    // the arrows.
    bool bActivates = e.uKind == kKey && (e.iCharacter == kEnter || e.iCharacter == kActivate);
    if (iType == kCommand)
    {
        // A release counts without an earlier press on the same entry, so the button can go down
        // on a title and come up on the entry wanted. A command stores no value; it only ends its
        // menu.
        if (bActivates || e.uKind == kRelease)
            s.RequestDialogEnd();
        else if (e.uKind == kKey && !EntryKey(s, m, e))
            s.ReturnKeyToSystem(e);
        return 0;
    }
    if (bActivates || e.uKind == kRelease)
        Choose(s, m, iType);
    else if (iType == kToggle && e.uKind == kPress && !s.TestItemStateFlags(kHighlighted))
    {
        s.SetItemStateFlags(kHighlighted);
        s.RedrawCurrentItem();
    }
    else if (e.uKind == kKey && !EntryKey(s, m, e))
        s.ReturnKeyToSystem(e);
    return 0;
}

int32_t TitleInput(DialogSystem& s, const ItemMessage& m, DialogEvent& e)
{
    auto open = [&]
    {
        // Any open child of the bar gets the focus, whichever title opened it. Otherwise the
        // drop-down is placed 4 left of the title, but not below 0, and one under its bottom edge:
        // left 2 and bottom 15 give (0, 16).
        if (ChildOf(s, m))
            s.FocusChildDialog();
        else if (!s.TestItemStateFlags(kOpenRequested))
            RequestOpen(s, std::max(m.rect[0] - 4, 0), m.rect[3] + 1);
    };
    if (e.uKind == kKey)
    {
        if (e.iCharacter == kEnter || e.iCharacter == kActivate || e.iKeyCode == kDown)
            open();
        else if (IsLeft(e.iKeyCode) || IsRight(e.iKeyCode))
        {
            bool bLeft = IsLeft(e.iKeyCode);
            if (!ChildOf(s, m))
            {
                // Without a drop-down the bar walks its titles as TAB does.
                e.iCharacter = kTab;
                e.iKeyCode = kTabKeyCode;
                // Left becomes Shift+TAB and Right plain TAB. Both shift bits are set or cleared,
                // so a shift key held down cannot turn Right around.
                e.iModifiers = static_cast<int16_t>(bLeft ? e.iModifiers | kShift : e.iModifiers & ~kShift);
                s.ReturnKeyToSystem(e);
                return 0;
            }
            // The old drop-down closes before the focus moves. The event then becomes Enter with
            // key code 0, so that the title reached opens its own drop-down when the loop delivers
            // the event again.
            CloseChildChain(s, m);
            MoveAlongTabs(s, m, !bLeft);
            e.iCharacter = kEnter;
            e.iKeyCode = 0;
            PassOn(s);
        }
        else
            s.ReturnKeyToSystem(e);
        return 0;
    }
    // Entering with the button held counts as a press, so dragging along the bar opens one title
    // after another. While a request is pending, the press is ignored altogether.
    if ((e.uKind == kPress || (e.uKind == kEntered && (e.iButtons & 1))) &&
        !s.TestItemStateFlags(kOpenRequested))
        open();
    else if (e.uKind == kRelease)
        s.FocusChildDialog();
    return 0;
}

int32_t SubmenuInput(DialogSystem& s, const ItemMessage& m, DialogEvent& e)
{
    auto open = [&]
    {
        // Another entry of the same menu may own the open child, so this asks for the opener and
        // not just for a child. A foreign child is closed before this entry requests its own, at
        // its right edge and 2 above its top.
        if (OpenedTheChild(s, m))
            s.FocusChildDialog();
        else if (!s.TestItemStateFlags(kOpenRequested))
        {
            CloseChildChain(s, m);
            RequestOpen(s, m.rect[2], m.rect[1] - 2);
        }
    };
    if (e.uKind == kKey)
    {
        if (e.iKeyCode == kUp || e.iKeyCode == kDown)
        {
            CloseChildChain(s, m);
            MoveAlongTabs(s, m, e.iKeyCode == kDown);
        }
        else if (e.iKeyCode == kLeft || e.iKeyCode == kLeftFromChild)
        {
            // Without a parent menu the key is used up here and not returned to the system.
            if (!HasParent(s, m))
                return 0;
            // Left goes back one level at a time: an open submenu is closed first, and only
            // without one does the focus move to the parent.
            if (ChildOf(s, m))
                CloseChildChain(s, m);
            else
                ToParentMenu(s, m, e);
        }
        else if (e.iKeyCode == kRightFromChild)
        {
            // Right coming from the submenu must climb on towards the bar. Handled as a plain
            // Right, it would open the submenu again.
            if (!HasParent(s, m))
                return 0;
            CloseChildChain(s, m);
            ToParentMenu(s, m, e);
        }
        else if (e.iCharacter == kEnter || e.iCharacter == kActivate || e.iKeyCode == kRight)
            open();
        else
            s.ReturnKeyToSystem(e);
        return 0;
    }
    if (e.uKind == kPress || (e.uKind == kEntered && (e.iButtons & 1)))
        open();
    else if (e.uKind == kRelease)
        s.FocusChildDialog();
    return 0;
}

int32_t MenuEntry(DialogSystem& s, ItemMessage& m, int32_t iType)
{
    switch (m.iCode)
    {
    case ItemCode::kDraw:
        return Draw(s, m, iType);
    case ItemCode::kInitialise:
        return Initialise(s, m);
    case ItemCode::kFocusChange:
        return FocusChange(s, m, iType);
    case ItemCode::kInput:
    {
        if (!m.pEvent)
            return 0;
        DialogEvent& e = *m.pEvent;
        // Only input is held back from a disabled entry; it is still drawn and still follows focus
        // changes. Its keys go back to the system, while pointer events are dropped.
        if (FlagsOf(s, m) & ItemFlag::kDisabled)
        {
            if (e.uKind == kKey)
                s.ReturnKeyToSystem(e);
            return 0;
        }
        if (iType == kTitle)
            return TitleInput(s, m, e);
        if (iType == kSubmenu)
            return SubmenuInput(s, m, e);
        return EntryInput(s, m, e, iType);
    }
    default:
        return 0;
    }
}
} // namespace

// The handler table calls with system and message only, so each type needs its own function to
// supply the type number.
int32_t SubmenuEntryItem(DialogSystem& s, ItemMessage& m)
{
    return MenuEntry(s, m, kSubmenu);
}

int32_t MenuTitleItem(DialogSystem& s, ItemMessage& m)
{
    return MenuEntry(s, m, kTitle);
}

int32_t MenuCommandItem(DialogSystem& s, ItemMessage& m)
{
    return MenuEntry(s, m, kCommand);
}

int32_t MenuOptionItem(DialogSystem& s, ItemMessage& m)
{
    return MenuEntry(s, m, kOption);
}

int32_t MenuToggleItem(DialogSystem& s, ItemMessage& m)
{
    return MenuEntry(s, m, kToggle);
}

void InstallMenuItemHandlers(DialogSystem& s)
{
    // MenuEntry tells the types apart by the number its wrapper passes, so slot and wrapper must
    // agree.
    s.handlers[kSubmenu] = SubmenuEntryItem;
    s.handlers[kTitle] = MenuTitleItem;
    s.handlers[kCommand] = MenuCommandItem;
    s.handlers[kOption] = MenuOptionItem;
    s.handlers[kToggle] = MenuToggleItem;
}

} // namespace Quillomere
