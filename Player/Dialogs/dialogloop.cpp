// The modal dialog loop: opening a dialog by name, polling events, routing them through the focus and
// the keys, and ending with the answer of the item that activates.
#include "Dialogs/dialogsystem.h"
#include "Engine/clock.h"

#include <cstring>

namespace Quillomere
{

namespace
{
// These bits are tested in an open dialog's uFlags, and kModal also in field 12 of a record that
// is not open yet, so the bit must mean the same in both places.
constexpr uint32_t kNonModal = 0x1, kModal = 0x20;
constexpr uint32_t kOutsideAnswers = 0x1000000u, kCaretHeld = 0x2000000u;
// Its high byte is 0x54, so it differs from the 0x58 answers on which ActivateItem closes a
// non-modal dialog.
constexpr int32_t kAnswerOutside = 0x5400000A;
} // namespace

// The result steers OpenDialogue: 1 lets the pass go on to key routing and the exit tests, 2
// starts the next pass at once, and 3 has the loop activate the focus item.
int32_t DialogSystem::DeliverFocusEvent(DialogEvent& e)
{
    OpenDialog* pEntry = Entry(iFocusDialog);
    if (pEntry && (pEntry->uFlags & 0x8))
    {
        // A dialog that comes to the top when it takes input; the event's target follows it.
        bool bTarget = e.iTargetDialog == iFocusDialog;
        int32_t iTop = BringDialogToTop(iFocusDialog);
        if (bTarget)
            e.iTargetDialog = static_cast<int16_t>(iTop);
        // Coming to the top renumbers the table and the focus with it, so the entry is looked up
        // again under the new index.
        pEntry = Entry(iFocusDialog);
    }
    if (!pEntry || iFocusItem < 0 || iFocusItem >= static_cast<int32_t>(pEntry->states.size()) ||
        pEntry->states[iFocusItem].item == kNoRecord)
        return 1;
    uint32_t f = static_cast<uint32_t>(GetItemField(*pEntry->pBlock, pEntry->states[iFocusItem].item, 5));
    // With 0x400 but not 0x40 the item's handler is never asked: a press or auto-repeat with the
    // first button down activates it directly. With both bits set the message goes out below, and
    // only a result of 5 activates.
    if ((f & 0x440) == 0x400)
    {
        if (e.uKind == 0x200)
        {
            if (e.iCharacter == -1)
                return 3;
            returnedKeys.push_back(e.iCharacter);
            // Only a key fetched in this pass counts as handed back; that flag is what lets the
            // loop call RouteKeyEvent.
            bKeyHandedBack = bKeyTaken;
            return 1;
        }
        return (e.uKind == 8 || e.uKind == 32) && (e.iButtons & 1) ? 3 : 1;
    }
    // MoveDialog runs its own pointer loop until the button is released, so the press is used up
    // and the result is 2 whether or not the dialog moved.
    if (e.uKind == 8 && (e.iCharacter & 1) && (f & 0x10000))
    {
        MoveDialog(iFocusDialog, e);
        return 2;
    }
    // Bits 16 to 23 hold the close request (0x20000) and the end request (0x400000). Clearing them
    // first means that whatever is found after the send was set while this event was handled.
    pEntry->uFlags &= ~0xFF0000u;
    ItemMessage msg;
    if (!BuildItemMessage(msg, iFocusDialog, iFocusItem, ItemCode::kInput, 32))
        return 1;
    msg.pEvent = &e;
    int32_t iResult = SendItemMessage(msg);
    // The handler may have closed or reordered dialogs, so the pointer from before the send must
    // not be used again.
    pEntry = Entry(iFocusDialog);
    if (!pEntry)
        return 2;
    // An item that asks for both is activated, not just closed, because the end request is tested
    // first.
    if (pEntry->uFlags & DialogFlag::kEndedByItem)
        return 3;
    if (pEntry->uFlags & DialogFlag::kCloseRequested)
        return CloseDialogue(iFocusDialog) ? 2 : 1;
    return (f & 0x440) == 0x440 && iResult == 5 ? 3 : 1;
}

// True ends the loop with iAnswer. False keeps it running: the item is gone, it named a dialog to
// open, or its own dialog refused to close.
bool DialogSystem::ActivateItem(int32_t iDialog, int32_t iItem, int32_t& iAnswer)
{
    OpenDialog* pEntry = Entry(iDialog);
    if (!pEntry || iItem < 0 || iItem >= static_cast<int32_t>(pEntry->states.size()) ||
        pEntry->states[iItem].item == kNoRecord)
        return false;
    uint32_t item = pEntry->states[iItem].item;
    if (OpenDialogOfItem(iDialog, item))
        return false;
    bool bModal = pEntry->uFlags & kModal;
    iAnswer = GetItemField(*pEntry->pBlock, item, 8);
    // A non-modal dialog stays open unless the answer's high byte is 0x58: 0x58000001 goes on to
    // close it, while 0x5400000A is returned with the dialog still up.
    if (!bModal && (static_cast<uint32_t>(iAnswer) >> 24) != 0x58)
    {
        pEntry->uFlags &= ~0xFF0000u;
        return true;
    }
    if (!CloseDialogue(iDialog))
        return false;
    if (bModal)
        return true;
    // The non-modal dialog is gone, but the loop may end only if the focus has not landed on a
    // dialog that still needs it, such as a modal one or one with the caret bit set.
    SetFocusChain(0, 0, 4);
    OpenDialog* pFocus = Entry(iFocusDialog);
    return !pFocus || ((pFocus->uFlags & kNonModal) && !(pFocus->uFlags & kCaretHeld));
}

void DialogSystem::LinkChildDialog(int32_t iParent, int32_t iDialog)
{
    OpenDialog* pParent = Entry(iParent);
    OpenDialog* pChild = Entry(iDialog);
    // A parent has room for one child. If it already has an open one, the new dialog stays
    // unlinked and therefore top-level.
    if (!pParent || !pChild || Entry(pParent->iChild))
        return;
    pParent->iChild = static_cast<int16_t>(iDialog);
    pChild->iParent = static_cast<int16_t>(iParent);
    // The parent's entry keeps the item the focus goes back to.
    if (iFocusDialog == iParent)
        pParent->iFocusItem = iFocusItem;
}

bool DialogSystem::OpenDialogOfItem(int32_t iDialog, uint32_t item)
{
    OpenDialog* pEntry = Entry(iDialog);
    uint32_t f = static_cast<uint32_t>(GetItemField(*pEntry->pBlock, item, 5));
    bool bChild = f & 0x8000000u, bReplace = f & 0x2u;
    // Exactly one of the two flags must be set; with both or neither, the item is treated as an
    // ordinary answer.
    if (bChild == bReplace)
        return false;
    const char* pszName = GetItemString(*pEntry->pBlock, item, 8);
    ItemRef ref = pszName ? FindDialogByName(pszName) : ItemRef{};
    if (!ref)
        return false;
    // A record that is already open is not opened twice; the false result makes ActivateItem go on
    // to the item's answer.
    for (const OpenDialog& entry : open)
        if (entry.pBlock == ref.pBlock && entry.dialog == ref.item)
            return false;
    // The data area is copied now because closing the dialog in the replace case removes the entry
    // that holds it.
    DataArea data = pEntry->data;
    // A refused close still reports true, so the activation is spent without producing an answer.
    if (bReplace && !CloseDialogue(iDialog))
        return true;
    if (int32_t d = OpenNamedRecord(ref, pszName, bChild ? iDialog : iFocusDialog, data))
        SetFocusChain(d, NextTabItem(d, 0, 1), bChild ? 3 : 2);
    return true;
}

int32_t DialogSystem::OpenNamedRecord(const ItemRef& ref, const std::string& strName, int32_t iParent,
                                      DataArea data)
{
    strTrace += "Opening dialogue " + strName + "\n";
    int32_t d = OpenDialogRecord(*ref.pBlock, ref.item, data);
    if (!d)
    {
        strTrace += "Failed to open new dialogue\n";
        return 0;
    }
    LinkChildDialog(iParent, d);
    DrawDialog(d);
    return d;
}

int32_t DialogSystem::OpenDialogue(const char* pszName)
{
    std::string strName = pszName ? pszName : "";
    bool bNew = !strName.empty();
    RedrawPassDialogs();
    // A name that is already open only clears bNew, and the call then runs the loop over the
    // dialogs as they stand.
    for (int32_t d = 1; bNew && d <= static_cast<int32_t>(open.size()); ++d)
    {
        const char* psz = GetItemString(*open[d - 1].pBlock, open[d - 1].dialog, 9);
        if (psz && strName == psz)
            bNew = false;
    }
    if (bNew)
    {
        int32_t iShellAnswer = 0;
        if (RouteDialogToShell(strName.c_str(), &iShellAnswer))
            return iShellAnswer;
        ItemRef ref = FindDialogByName(strName);
        if (!ref)
            return kAnswerCancel;
        bool bChild = m_bOpenNextAsChild;
        m_bOpenNextAsChild = false;
        if (static_cast<uint32_t>(GetItemField(*ref.pBlock, ref.item, 12)) & kModal)
        {
            // The focus item has to let go before a modal dialog may take the focus from it.
            int32_t iDialog = iFocusDialog, iItem = iFocusItem;
            if (!SetFocus(iDialog, 0) || !SetFocus(iDialog, iItem))
                return kAnswerCancel;
            bChild = true;
        }
        int32_t d = OpenNamedRecord(ref, strName, bChild ? iFocusDialog : 0, currentData);
        if (!d)
            return kAnswerCancel;
        int32_t t = NextTabItem(d, 0, 1);
        // The modal branch already had the focus item's consent above, so the focus moves
        // directly; other dialogs ask along the chain.
        if (Entry(d)->uFlags & kModal)
            SetFocus(d, t);
        else
            SetFocusChain(d, t, 2);
    }
    if (!bInFrame)
    {
        RestoreFloatingDialogs();
        return -1;
    }

    int32_t iAnswer = -1;
    DialogEvent e;
    // With no dialog open there is nothing to serve.
    while (!open.empty())
    {
        // When the last pass asked for redelivery, e and the key flags are kept and no new event
        // is polled, which is why e lives outside the loop.
        if (!bDeliverAgain)
        {
            RedrawPassDialogs();
            BlinkCaret();
            bKeyTaken = bKeyHandedBack = false;
            e = PollDialogEvent();
            uLastEventKey = static_cast<uint8_t>(e.iKeyCode);
            iLastEventButtons = e.iButtons;
        }
        bDeliverAgain = false;
        bool bEnded = false;
        if (e.uKind == 0x200 && e.iCharacter == 27 && Entry(iFocusDialog))
        {
            // Escape answers through the focus dialog's root.
            int32_t d = iFocusDialog;
            // If the root's answer field is 0, Escape falls through to ordinary routing, but by
            // then the focus has already moved to the root.
            if (SetFocus(d, 0) && iFocusDialog == d && iFocusItem == 0 &&
                GetItemField(*Entry(d)->pBlock, Entry(d)->dialog, 8) != 0)
            {
                OpenDialog* pEntry = Entry(d);
                // Dialogs chained below must close first; if one refuses, Escape is dropped and
                // the dialog stays.
                if (Entry(pEntry->iChild) && !CloseDialogueChain(pEntry->iChild))
                    continue;
                bEnded = ActivateItem(d, 0, iAnswer);
                if (bEnded)
                    break;
                continue;
            }
        }
        if (OpenDialog* pFocus = Entry(iFocusDialog);
            pFocus && e.uKind == 128 && (e.iCharacter & 1) && e.iTargetDialog == iFocusDialog &&
            iFocusItem >= 0 && iFocusItem < static_cast<int32_t>(pFocus->states.size()) &&
            pFocus->states[iFocusItem].item != kNoRecord &&
            (static_cast<uint32_t>(GetItemField(*pFocus->pBlock, pFocus->states[iFocusItem].item, 5)) &
             0x80000))
        {
            // A double click on such an item chooses the dialog's default item.
            int32_t d = iFocusDialog, iDefault = FindDefaultItem(d);
            // The default item must really have received the focus, since a refusal by the current
            // item cancels the choice.
            if (iDefault < 0 || !SetFocus(d, iDefault) || iFocusDialog != d || iFocusItem != iDefault)
                continue;
            if (Entry(Entry(d)->iChild) && !CloseDialogueChain(Entry(d)->iChild))
                continue;
            if (ActivateItem(d, iDefault, iAnswer))
                break;
            continue;
        }
        int16_t iRouted = RouteFocusEvent(e);
        if (!iRouted)
        {
            // The event was not for the focus item. A fetched key is handed back for routing; a
            // press, a release or a move with a button held over the background gives the outside
            // answer, if the dialog asks for it.
            OpenDialog* pFocus = Entry(iFocusDialog);
            if (e.uKind == 0x200 && bKeyTaken)
            {
                returnedKeys.push_back(e.iCharacter);
                bKeyHandedBack = true;
            }
            else if (pFocus && (pFocus->uFlags & kOutsideAnswers) && e.iTargetDialog == 0 &&
                     (e.uKind == 8 || e.uKind == 16 || (e.uKind == 0x100 && e.iButtons)))
                iAnswer = kAnswerOutside;
        }
        else
        {
            int32_t iDelivered = DeliverFocusEvent(e);
            if (iDelivered == 2)
                continue;
            if (iDelivered == 3)
            {
                if (ActivateItem(iFocusDialog, iFocusItem, iAnswer))
                    break;
                continue;
            }
        }
        if (bKeyHandedBack && RouteKeyEvent(e))
            continue;
        OpenDialog* pFocus = Entry(iFocusDialog);
        if (pFocus && (pFocus->uFlags & kNonModal))
        {
            // A non-modal dialog normally gets one pass, then the loop returns -1 or the outside
            // answer. With the caret bit set it keeps looping until an outside answer comes.
            if (!(pFocus->uFlags & kCaretHeld) || iAnswer == kAnswerOutside)
                break;
        }
        if (pumpMessages && !pumpMessages())
        {
            iAnswer = kAnswerCancel;
            break;
        }
        // An outside answer that did not end the loop in this pass is forgotten, so it cannot leak
        // into a later one.
        iAnswer = -1;
        // Nothing new: give the processor away until the next poll instead of spinning.
        if (e.uKind <= 1 && pClock)
            pClock->Sleep(uIdleMs);
    }
    xNextDialog = yNextDialog = -1;
    abKeyState.fill(0);
    RestoreFloatingDialogs();
    return iAnswer;
}

std::optional<std::vector<DialogSystem::SavedDialog>> DialogSystem::SaveAndCloseDialogs()
{
    std::vector<SavedDialog> saved;
    for (int32_t d = 1; d <= static_cast<int32_t>(open.size()); ++d)
    {
        const OpenDialog& entry = open[d - 1];
        const char* psz = GetItemString(*entry.pBlock, entry.dialog, 9);
        // Only top-level names of up to 19 characters are kept; a child dialog is closed below but
        // not remembered.
        if (entry.iParent == 0 && psz && std::strlen(psz) < 20)
            saved.push_back({psz, entry.data});
    }
    // Closing the highest index leaves the lower ones unchanged, and the size is read anew for
    // each round.
    while (!open.empty())
        if (!CloseDialogue(static_cast<int32_t>(open.size())))
            return std::nullopt;
    return saved;
}

bool DialogSystem::ReopenDialogs(const std::vector<SavedDialog>& saved)
{
    bool bAll = true;
    // One failure does not stop the rest. The saved order is the table order, so the dialogs that
    // do open keep their relative stacking.
    for (const SavedDialog& dialog : saved)
    {
        ItemRef ref = FindDialogByName(dialog.strName);
        if (!ref || !OpenDialogRecord(*ref.pBlock, ref.item, dialog.data))
            bAll = false;
    }
    return bAll;
}

} // namespace Quillomere
