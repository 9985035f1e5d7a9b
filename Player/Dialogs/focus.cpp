// The focus of the dialog chain: which item has it, moving it with the consent of the items on both sides,
// and the TAB stops, default items and selectability that decide where it may go.
#include "Dialogs/dialogsystem.h"
#include "Dialogs/resourcetext.h"

namespace Quillomere
{

namespace
{
// The background's dialog: one type-0 root over the whole view whose answer is Cancel.
ResourceBlock& BackgroundBlock()
{
    // Built on the first call and kept until the program ends, since the background entry holds
    // only a pointer to it.
    static ResourceBlock block = []
    {
        std::string strError;
        return ResourceBlock(BuildResourceBlock(
            "dialog BACKGROUND type=0 x=0 y=0 w=10000 h=10000 answer=0x58000002\nend\n", strError));
    }();
    return block;
}
} // namespace

// The background has one item and one region like a small opened dialog, so the routing code can
// index its states and regions without a special case.
OpenDialog MakeBackgroundEntry()
{
    OpenDialog entry;
    entry.pBlock = &BackgroundBlock();
    entry.dialog = kResourceHeaderLength;
    ItemState state;
    state.item = entry.dialog;
    state.left = 0, state.top = 0, state.right = 1280, state.bottom = 1024;
    state.iFirstRegion = 0;
    state.cRegions = 1;
    entry.states.push_back(std::move(state));
    entry.regions.push_back(ItemRegion{0, 0, 1280, 1024, 0, -1, 0xFFFE});
    entry.iChild = 0;
    entry.iParent = 0;
    entry.uFlags = 0x1; // non-modal: a loop whose focus is on the background returns after one event
    return entry;
}

OpenDialog* DialogSystem::EntryOrBackground(int32_t iDialog)
{
    return iDialog == 0 ? &background : Entry(iDialog);
}

// How the target lies from the focus: 0 is the focus itself, 2 another item of the same dialog, 1
// a dialog further down the child chain, -1 anywhere else. From the background, other targets
// count as 1. For a chain 2, 3, 4 with the focus in 2, a target in 4 gives 1 and one in dialog 1
// gives -1.
int32_t DialogSystem::FocusRelation(int32_t iDialog, int32_t iItem)
{
    if (iDialog == iFocusDialog && iItem == iFocusItem)
        return 0;
    if (iFocusDialog == 0 && iFocusItem == 0)
        return 1;
    if (iDialog == iFocusDialog)
        return 2;
    // Down the focus dialog's child chain; a chain longer than the table holds is corrupt and not followed.
    const OpenDialog* pEntry = Entry(iFocusDialog);
    for (int32_t c = 0; pEntry && pEntry->iChild >= 1 && c < kMaxOpenDialogs; ++c)
    {
        if (pEntry->iChild == iDialog)
            return 1;
        pEntry = Entry(pEntry->iChild);
    }
    return -1;
}

// Two messages make the move: the item that has the focus is asked first and can refuse with a
// non-zero answer, which ends the call with 0; then the new item is told, and its answer is not
// looked at.
int16_t DialogSystem::SetFocus(int32_t iDialog, int32_t iItem)
{
    if (iDialog == iFocusDialog && iItem == iFocusItem)
        return 1;
    if (iDialog == 0 && iItem != 0)
        RaiseFatalInternalError("Invalid background focus item");
    int32_t iRelation = FocusRelation(iDialog, iItem);
    ItemMessage msg;
    if (!BuildItemMessage(msg, iFocusDialog, iFocusItem, ItemCode::kFocusChange, 28))
        return 0;
    msg.aiTail[0] = 1;
    msg.aiTail[1] = static_cast<int16_t>(iRelation);
    if (SendItemMessage(msg) != 0)
        return 0;
    // Between the two messages the focus belongs to the background. When the second message cannot
    // be built it stays there, so a 0 from this method does not prove that the focus is still on
    // the old item.
    iFocusDialog = 0;
    iFocusItem = 0;
    if (!BuildItemMessage(msg, iDialog, iItem, ItemCode::kFocusChange, 28))
        return 0;
    msg.aiTail[0] = 2;
    // The new item gets the relation as seen from its own side: 1 becomes -1 and -1 becomes 1,
    // while 2 reads the same both ways.
    msg.aiTail[1] = static_cast<int16_t>(iRelation == 1 || iRelation == -1 ? -iRelation : iRelation);
    // Set before the message goes out, so that code run by the new item's handler already finds it
    // as the focus.
    iFocusDialog = static_cast<int16_t>(iDialog);
    iFocusItem = static_cast<int16_t>(iItem);
    SendItemMessage(msg);
    return 1;
}

// Inside one dialog SetFocus moves the focus directly; otherwise the root item of the focus dialog
// is sent the target in the message tail, and the move is left to its handler. 1 comes back only
// once a pass finds the focus on the target; a pass that moves nothing gives 0.
int16_t DialogSystem::SetFocusChain(int32_t iDialog, int32_t iItem, int32_t iKind)
{
    // Each step moves the focus one dialog along the chain, and a chain holds at most the open dialogs, so
    // ten steps that have not arrived mean the dialogs pass the focus round in a circle: stop there.
    for (int32_t iPass = 0; iPass < 10; ++iPass)
    {
        int32_t iRelation = FocusRelation(iDialog, iItem);
        if (iRelation == 0)
            return 1;
        int32_t iFrom = iFocusDialog, iFromItem = iFocusItem;
        if (OpenDialog* pFrom = Entry(iFrom))
            pFrom->uFlags &= ~0xFF0000u;
        if (iRelation == 2)
            SetFocus(iDialog, iItem);
        else
        {
            ItemMessage msg;
            if (!BuildItemMessage(msg, iFrom, 0, ItemCode::kFocusRequest, 32))
                return 0;
            msg.aiTail[0] = static_cast<int16_t>(iKind);
            msg.aiTail[1] = static_cast<int16_t>(iRelation);
            msg.aiTail[2] = static_cast<int16_t>(iDialog);
            msg.aiTail[3] = static_cast<int16_t>(iItem);
            SendItemMessage(msg);
        }
        // Whether the focus moved is decided before a close renumbers the dialogs.
        bool bMoved = iFocusDialog != iFrom || iFocusItem != iFromItem;
        // Looked up again because handlers have run since. When the closed dialog stood before the
        // target, the target's number drops by one: closing 2 turns target 4 into 3.
        OpenDialog* pFrom = Entry(iFrom);
        if (pFrom && (pFrom->uFlags & DialogFlag::kCloseRequested) && CloseDialogue(iFrom) && iFrom < iDialog)
            --iDialog;
        if (!bMoved)
            return 0;
    }
    return 0;
}

int16_t DialogSystem::FocusParentDialog()
{
    OpenDialog* pFocus = Entry(iFocusDialog);
    if (!pFocus)
        return 0;
    int32_t iParent = pFocus->iParent;
    OpenDialog* pParent = Entry(iParent);
    return SetFocus(pParent ? iParent : 0, pParent ? pParent->iFocusItem : 0);
}

int16_t DialogSystem::FocusChildDialog()
{
    if (iFocusDialog == 0 && iFocusItem == 0)
        return 0;
    OpenDialog* pFocus = EntryOrBackground(iFocusDialog);
    if (!pFocus || !Entry(pFocus->iChild))
        return 0;
    int32_t iChild = pFocus->iChild;
    int32_t iFrom = iFocusDialog, iFromItem = iFocusItem;
    int16_t iResult = SetFocus(iChild, NextTabItem(iChild, 0, 1));
    // The item left behind is noted in its dialog, where FocusParentDialog finds it on the way
    // back.
    if (OpenDialog* pFrom = EntryOrBackground(iFrom))
        pFrom->iFocusItem = static_cast<int16_t>(iFromItem);
    return iResult;
}

// The owner pair 0, 0 means that the caret is free. The context item can take it only then, so the
// previous owner must have called ReleaseTextCaret first.
void DialogSystem::TakeTextCaret()
{
    HideCaret();
    if (iCaretDialog != 0 || iCaretItem != 0)
        RaiseFatalInternalError("Cursor not released");
    iCaretDialog = iContextDialog;
    iCaretItem = iContextItem;
}

void DialogSystem::ReleaseTextCaret()
{
    // The test for 0, 0 is needed for a context of 0, 0, which would otherwise match a caret
    // nobody owns.
    if (iContextDialog != iCaretDialog || iContextItem != iCaretItem ||
        (iCaretDialog == 0 && iCaretItem == 0))
        RaiseFatalInternalError("Cursor not owned");
    HideCaret();
    iCaretDialog = 0;
    iCaretItem = 0;
    iCaretColumn = -1;
}

void DialogSystem::ReturnKeyToSystem(const DialogEvent& e)
{
    returnedKeys.push_back(e.iCharacter);
    // RouteKeyEvent works only on a key that was both taken and handed back, so the second flag is
    // raised only when the first is set.
    if (bKeyTaken)
        bKeyHandedBack = true;
    else
        strTrace += "SYSTEM ERROR:No key event to be returned to system\n";
}

// Common end of FirstChildItem and NextChildItem: notes state index n as the place of the walk and
// returns its record. An index out of range, -1 included, or more steps than the dialog has items
// ends the walk. There is one place and one step count, so a walk begun inside another overwrites
// it.
uint32_t DialogSystem::ChildWalkItem(int32_t n)
{
    OpenDialog* pEntry = Entry(iContextDialog);
    // The links form a tree (checked when the dialog opened); the steps are bounded all the same.
    if (!pEntry || n < 0 || n >= static_cast<int32_t>(pEntry->states.size()) ||
        m_cChildSteps++ >= pEntry->states.size())
    {
        m_iChildWalk = -1;
        return kNoRecord;
    }
    m_iChildWalk = n;
    return pEntry->states[n].item;
}

uint32_t DialogSystem::FirstChildItem()
{
    m_cChildSteps = 0;
    ItemState* pState = CurrentState();
    OpenDialog* pEntry = Entry(iContextDialog);
    if (!pState || pState->item == kNoRecord)
        return ChildWalkItem(-1);
    return ChildWalkItem(pEntry->pBlock->FirstChild(pState->item));
}

uint32_t DialogSystem::NextChildItem()
{
    OpenDialog* pEntry = Entry(iContextDialog);
    if (!pEntry || m_iChildWalk < 0 || m_iChildWalk >= static_cast<int32_t>(pEntry->states.size()) ||
        pEntry->states[m_iChildWalk].item == kNoRecord)
        return ChildWalkItem(-1);
    return ChildWalkItem(pEntry->pBlock->NextSibling(pEntry->states[m_iChildWalk].item));
}

int32_t DialogSystem::TopOfChain(int32_t iDialog)
{
    for (int32_t c = 0; c < kMaxOpenDialogs; ++c)
    {
        OpenDialog* pEntry = Entry(iDialog);
        if (!pEntry || !Entry(pEntry->iParent))
            break;
        iDialog = pEntry->iParent;
    }
    return iDialog;
}

bool DialogSystem::FocusAllowed(const DialogEvent& e)
{
    OpenDialog* pEntry = EntryOrBackground(e.iTargetDialog);
    if (!pEntry || e.iTargetItem < 0 || e.iTargetItem >= static_cast<int32_t>(pEntry->states.size()) ||
        pEntry->states[e.iTargetItem].item == kNoRecord)
        return false;
    // Two bits of field 5 decide. With neither, only an event of kind 8 may bring the focus; with
    // 0x10000000 alone, button bit 0 must be set; with 0x200, alone or with the other, no further
    // condition applies.
    uint32_t uRule =
        static_cast<uint32_t>(GetItemField(*pEntry->pBlock, pEntry->states[e.iTargetItem].item, 5)) &
        0x10000200u;
    if (uRule == 0)
        return e.uKind == 8;
    if (uRule == 0x10000000u)
        return e.iButtons & 1;
    return true;
}

int16_t DialogSystem::RouteFocusEvent(DialogEvent& e)
{
    constexpr uint16_t kKey = 512, kClick = 64, kDoubleClick = 128, kRelease = 16;
    if (e.uKind == kKey)
    {
        OpenDialog* pEntry = EntryOrBackground(iFocusDialog);
        if (!pEntry || iFocusItem < 0 || iFocusItem >= static_cast<int32_t>(pEntry->states.size()))
            return 0;
        // A key has no position of its own: it is aimed at the focus item and takes the code and
        // mask of that item's first region. An item without a region gets no keys.
        const ItemState& state = pEntry->states[iFocusItem];
        if (state.iFirstRegion < 0 || state.cRegions < 1 ||
            state.iFirstRegion >= static_cast<int32_t>(pEntry->regions.size()))
            return 0;
        const ItemRegion& region = pEntry->regions[state.iFirstRegion];
        e.iTargetDialog = iFocusDialog;
        e.iTargetItem = iFocusItem;
        e.iRegion = region.iCode;
        e.iRegionPointer = 0;
        e.uRegionMask = region.uMask;
    }
    if (e.iRegionPointer != 0)
        iPointerShape = e.iRegionPointer;
    if (e.iTargetDialog < 0)
        e.uKind = 0;
    if (e.uKind == 0)
        return 0;
    // A region that does not take clicks or double clicks gets a release instead: a click (64) on
    // a mask of 0x10 becomes 16 and passes the test below.
    if ((e.uKind == kClick && !(e.uRegionMask & 0x40)) ||
        (e.uKind == kDoubleClick && !(e.uRegionMask & 0x80)))
        e.uKind = kRelease;
    if (!(e.uRegionMask & e.uKind))
        return 0;
    if (e.iTargetDialog == iFocusDialog && e.iTargetItem == iFocusItem)
        return 1;
    if (!FocusAllowed(e))
        return 0;
    // With relation 1 the target may lie in the chain below the focus, which must then stay open.
    // For any other target the child dialogs are closed first, and one that refuses stops the
    // move.
    if (FocusRelation(e.iTargetDialog, e.iTargetItem) != 1)
    {
        OpenDialog* pFocus = Entry(iFocusDialog);
        if (pFocus && Entry(pFocus->iChild))
        {
            // The target moves down by the closed dialogs that stood before it.
            int32_t cBefore = 0;
            for (int32_t i = pFocus->iChild, c = 0; Entry(i) && c < kMaxOpenDialogs;
                 i = Entry(i)->iChild, ++c)
                cBefore += i < e.iTargetDialog;
            if (!CloseDialogueChain(pFocus->iChild))
                return 0;
            // With the focus in 2, its chain 3 and 4 and the target in 5, cBefore is 2 and the
            // target becomes 3.
            e.iTargetDialog = static_cast<int16_t>(e.iTargetDialog - cBefore);
        }
    }
    return SetFocusChain(e.iTargetDialog, e.iTargetItem, 1) ? 1 : 0;
}

namespace
{
char UpperCase(uint8_t c)
{
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
}
} // namespace

// Tries a key that was handed back on several uses in turn: Return for the default item, TAB, the
// focus dialog's hot keys, those of other dialogs, and last the engine's key state. Where a use
// sets bDeliverAgain, it also sets the character to -1.
int16_t DialogSystem::RouteKeyEvent(DialogEvent& e)
{
    constexpr int16_t kReturn = 13, kTabKey = 15;
    constexpr int16_t kShift = 0x3, kAlternate = 0x8;
    auto clearFlags = [this] { bKeyTaken = bKeyHandedBack = bDeliverAgain = false; };
    if (!bKeyTaken || !bKeyHandedBack)
    {
        strTrace += "SYSTEM ERROR:No key event to be processed by system\n";
        return 0;
    }
    // -1 marks an event already used to move the focus; when it comes back here it is dropped, so
    // that it does not start a second search.
    if (e.iCharacter == -1)
    {
        clearFlags();
        return 0;
    }
    OpenDialog* pFocus = Entry(iFocusDialog);
    // Closes the focus dialog's children before the focus moves inside it; false when one refuses.
    auto closeChildren = [this]
    {
        OpenDialog* p = Entry(iFocusDialog);
        return !p || !Entry(p->iChild) || CloseDialogueChain(p->iChild);
    };
    if (pFocus && e.iCharacter == kReturn)
    {
        int32_t iDefault = FindDefaultItem(iFocusDialog);
        if (iDefault >= 0)
        {
            if (!closeChildren())
            {
                clearFlags();
                return 1;
            }
            if (SetFocus(iFocusDialog, iDefault))
            {
                e.iCharacter = -1;
                bDeliverAgain = true;
                return 1;
            }
        }
    }
    else if (pFocus && e.iKeyCode == kTabKey)
    {
        strTrace += "Searching for TAB sequence\n";
        int32_t iDirection = e.iModifiers & kShift ? -1 : 1;
        int32_t t = NextTabItem(iFocusDialog, iFocusItem, iDirection);
        // NextTabItem returns its starting item when it finds nothing. The focus item may stand
        // outside the TAB links, so the search is repeated from the root.
        if (t == iFocusItem)
            t = NextTabItem(iFocusDialog, 0, iDirection);
        if (t == 0 || t == iFocusItem)
            strTrace += "No TAB item found\n";
        else
        {
            clearFlags();
            if (!closeChildren())
                return 1;
            SetFocus(iFocusDialog, t);
            return 0;
        }
    }
    pFocus = Entry(iFocusDialog);
    bool bAlternate = e.iModifiers & kAlternate;
    // The hot-key letter: the typed character without alternate, or the key's own letter for a key without
    // a character held with alternate.
    char letter = 0;
    if (e.iCharacter > 0 && !bAlternate)
        letter = UpperCase(static_cast<uint8_t>(e.iCharacter));
    else if (e.iCharacter == 0 && bAlternate && pInput)
        letter = UpperCase(static_cast<uint8_t>(pInput->KeyLetter(e.iKeyCode)));
    // Both searches run only with a non-zero letter; with 0, an item whose hot-key byte is 0 would
    // match. RecordFits has to come before the byte at offset 16 is read.
    auto hotKeyItem = [this, letter](int32_t d, bool bAnyItem) -> int32_t
    {
        const OpenDialog* p = Entry(d);
        for (int32_t i = 0; p && i < static_cast<int32_t>(p->states.size()); ++i)
        {
            const ItemState& state = p->states[i];
            if (state.item != kNoRecord && (bAnyItem || (state.uFlags & 1)) &&
                p->pBlock->RecordFits(state.item) && UpperCase(*p->pBlock->At(state.item + 16)) == letter &&
                ItemSelectable(d, i))
                return i;
        }
        return -1;
    };
    if (pFocus && letter)
    {
        // Local hot keys: without alternate only items that ask for plain letters (state flag bit 0) take
        // them.
        strTrace += std::string("Scanning for hot key '") + letter + "'\n";
        if (int32_t i = hotKeyItem(iFocusDialog, bAlternate); i >= 0)
        {
            // A matching item uses up the key even when the focus is refused; the event is
            // delivered again only after a successful SetFocus.
            bKeyHandedBack = false;
            if (SetFocus(iFocusDialog, i))
            {
                e.iCharacter = -1;
                bDeliverAgain = true;
            }
            return 1;
        }
        strTrace += "Local HotKey not found\n";
    }
    if (!(pFocus && (pFocus->uFlags & 0x4000000)) && e.iCharacter == 0 && e.iKeyCode != 0 && bAlternate &&
        letter)
    {
        // Global hot keys: the other top-level dialogs of the current group, in table order.
        for (int32_t d = 1; d <= static_cast<int32_t>(open.size()); ++d)
        {
            if (d == iFocusDialog || open[d - 1].iParent != 0 || !DialogInGroup(d))
                continue;
            int32_t i = hotKeyItem(d, true);
            if (i < 0)
                continue;
            if (!SetFocusChain(d, i, 1))
                return 0;
            e.iCharacter = -1;
            bDeliverAgain = true;
            return 1;
        }
        strTrace += "Global HotKey not found\n";
    }
    // Left to the engine: a non-modal dialog without a text entry lets the key's state through to the poll.
    if (pFocus && (pFocus->uFlags & 0x1) && !(pFocus->uFlags & 0x2000000))
        abKeyState[e.iKeyCode & 0xFF] = abKeySnapshot[e.iKeyCode & 0xFF];
    clearFlags();
    return 0;
}

// An item can be selected when it is neither disabled nor hidden and no ancestor is hidden or has
// kNoChildDraw set. A disabled ancestor does not count against it.
int16_t DialogSystem::ItemSelectable(int32_t iDialog, int32_t iItem)
{
    OpenDialog* pEntry = Entry(iDialog);
    if (!pEntry || iItem < 0 || iItem >= static_cast<int32_t>(pEntry->states.size()) ||
        pEntry->states[iItem].item == kNoRecord)
        return 0;
    const ResourceBlock& block = *pEntry->pBlock;
    auto flags = [&](int32_t n)
    { return static_cast<uint32_t>(GetItemField(block, pEntry->states[n].item, 5)); };
    if (flags(iItem) & (ItemFlag::kDisabled | ItemFlag::kHidden))
        return 0;
    // The parent links form a tree (the dialog opened only so), but the walk is bounded all the same.
    int32_t n = pEntry->states[iItem].iParent;
    for (size_t c = 0; n >= 0 && c < pEntry->states.size(); ++c)
    {
        if (n >= static_cast<int32_t>(pEntry->states.size()) || pEntry->states[n].item == kNoRecord ||
            (flags(n) & (ItemFlag::kHidden | ItemFlag::kNoChildDraw)))
            return 0;
        n = pEntry->states[n].iParent;
    }
    return n < 0 ? 1 : 0;
}

// Follows the TAB links from iItem, forwards for direction 1 and backwards otherwise, past items
// that cannot take the focus. Coming round to the start, or to a link that leads nowhere, returns
// iItem itself, meaning nothing found. With links 1, 2, 3, 1 and item 2 disabled, 1 leads to 3 and
// 3 to 1.
int32_t DialogSystem::NextTabItem(int32_t iDialog, int32_t iItem, int32_t iDirection)
{
    OpenDialog* pEntry = Entry(iDialog);
    if (!pEntry || iItem < 0 || iItem >= static_cast<int32_t>(pEntry->states.size()))
        return iItem;
    const ResourceBlock& block = *pEntry->pBlock;
    int32_t n = iItem;
    for (size_t c = 0; c < pEntry->states.size(); ++c)
    {
        uint32_t item = pEntry->states[n].item;
        if (item == kNoRecord)
            break;
        n = iDirection == 1 ? block.NextTab(item) : block.PreviousTab(item);
        if (n < 0 || n == iItem || n >= static_cast<int32_t>(pEntry->states.size()) ||
            pEntry->states[n].item == kNoRecord)
            break;
        uint32_t uFlags = static_cast<uint32_t>(GetItemField(block, pEntry->states[n].item, 5));
        if ((uFlags & ItemFlag::kTakesFocus) && !(uFlags & (ItemFlag::kDisabled | ItemFlag::kHidden)) &&
            ItemSelectable(iDialog, n))
            return n;
    }
    return iItem;
}

// Takes the first selectable item in table order with bit 0x8 in field 5, so a disabled default
// item gives way to a later one; -1 when there is none.
int32_t DialogSystem::FindDefaultItem(int32_t iDialog)
{
    OpenDialog* pEntry = Entry(iDialog);
    if (!pEntry)
        return -1;
    for (int32_t i = 0; i < static_cast<int32_t>(pEntry->states.size()); ++i)
        if (pEntry->states[i].item != kNoRecord &&
            (static_cast<uint32_t>(GetItemField(*pEntry->pBlock, pEntry->states[i].item, 5)) & 0x8u) &&
            ItemSelectable(iDialog, i))
            return i;
    return -1;
}

} // namespace Quillomere
