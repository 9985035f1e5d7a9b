#include "Dialogs/dialogsystem.h"

#include <algorithm>

namespace Quillomere
{

OpenDialog MakeBackgroundEntry();

DialogSystem::DialogSystem() : background(MakeBackgroundEntry())
{
    abKeyState.fill(0);
}

uint8_t DialogSystem::ResolveColour(int32_t iCode) const
{
    if (iCode < 256)
        return static_cast<uint8_t>(iCode);
    return abSystemColours[static_cast<uint32_t>(iCode & 0xFF) % abSystemColours.size()];
}

OpenDialog* DialogSystem::Entry(int32_t iDialog)
{
    if (iDialog < 1 || iDialog > static_cast<int32_t>(open.size()))
        return nullptr;
    return &open[iDialog - 1];
}

ItemState* DialogSystem::CurrentState()
{
    OpenDialog* pEntry = Entry(iContextDialog);
    if (!pEntry || iContextItem < 0 || iContextItem >= static_cast<int32_t>(pEntry->states.size()))
        return nullptr;
    return &pEntry->states[iContextItem];
}

uint8_t* DialogSystem::AllocItemPrivate(uint32_t cb)
{
    ItemState* pState = CurrentState();
    if (!pState || pState->bPrivate)
        return nullptr;
    pState->priv.assign(cb ? cb : 1, 0);
    pState->bPrivate = true;
    return pState->priv.data();
}

uint8_t* DialogSystem::GetItemPrivate()
{
    ItemState* pState = CurrentState();
    return pState && pState->bPrivate ? pState->priv.data() : nullptr;
}

void DialogSystem::SetItemStateFlags(uint32_t u)
{
    if (ItemState* p = CurrentState())
        p->uFlags |= u;
}
void DialogSystem::ClearItemStateFlags(uint32_t u)
{
    if (ItemState* p = CurrentState())
        p->uFlags &= ~u;
}
int32_t DialogSystem::TestItemStateFlags(uint32_t u)
{
    ItemState* p = CurrentState();
    return p && (p->uFlags & u) ? 1 : 0;
}
void DialogSystem::SetDialogFlags(uint32_t u)
{
    if (OpenDialog* p = Entry(iContextDialog))
        p->uFlags |= u;
}
void DialogSystem::ClearDialogFlags(uint32_t u)
{
    if (OpenDialog* p = Entry(iContextDialog))
        p->uFlags &= ~u;
}

int32_t DialogSystem::GetItemDataOffset()
{
    ItemState* p = CurrentState();
    return p ? p->iDataOffset : 0;
}

void DialogSystem::SetChildDataOffsets(int32_t iOffset)
{
    ItemState* p = CurrentState();
    OpenDialog* pEntry = Entry(iContextDialog);
    if (!p || !pEntry)
        return;
    int16_t iChild = pEntry->pBlock->FirstChild(p->item);
    if (iChild >= 0)
        SetSubtreeDataOffset(*pEntry, iChild, iOffset);
}

void DialogSystem::SetSubtreeDataOffset(OpenDialog& entry, int32_t n, int32_t iOffset)
{
    // An explicit stack over the child and sibling links; the links were checked to form a tree.
    std::vector<int32_t> pending{n};
    size_t cVisits = 0;
    while (!pending.empty() && cVisits++ <= entry.states.size())
    {
        int32_t i = pending.back();
        pending.pop_back();
        if (i < 0 || i >= static_cast<int32_t>(entry.states.size()) || entry.states[i].item == kNoRecord)
            continue;
        entry.states[i].iDataOffset = iOffset;
        pending.push_back(entry.pBlock->NextSibling(entry.states[i].item));
        pending.push_back(entry.pBlock->FirstChild(entry.states[i].item));
    }
}

void DialogSystem::AddItemRegion(const ItemRegion& region)
{
    ItemState* p = CurrentState();
    OpenDialog* pEntry = Entry(iContextDialog);
    if (!p || !pEntry)
        return;
    int32_t cUsed = static_cast<int32_t>(pEntry->regions.size());
    if (p->iFirstRegion < 0)
    {
        p->iFirstRegion = static_cast<int16_t>(std::min(cUsed, 32767));
        p->cRegions = 0;
    }
    // Only the last item to add regions may add more: an item's regions stay consecutive.
    if (p->iFirstRegion + p->cRegions < cUsed || cUsed >= 32767)
        return;
    pEntry->regions.push_back(region);
    ++p->cRegions;
}

void DialogSystem::AddWholeItemRegion(const ItemMessage& msg, int16_t iPointer, uint16_t uMask)
{
    if (!(static_cast<uint32_t>(GetItemField(*msg.pBlock, msg.item, 5)) & ItemFlag::kTakesFocus))
        return;
    AddItemRegion({msg.rect[0], msg.rect[1], msg.rect[2], msg.rect[3], 1, iPointer, uMask});
}

const ItemRegion* DialogSystem::FindItemRegion(int16_t iCode)
{
    ItemState* p = CurrentState();
    OpenDialog* pEntry = Entry(iContextDialog);
    if (!p || !pEntry || p->iFirstRegion < 0)
        return nullptr;
    for (int32_t i = 0; i < p->cRegions; ++i)
    {
        size_t at = static_cast<size_t>(p->iFirstRegion + i);
        if (at < pEntry->regions.size() && pEntry->regions[at].iCode == iCode)
            return &pEntry->regions[at];
    }
    return nullptr;
}

int16_t DialogSystem::BuildItemMessage(ItemMessage& msg, int32_t iDialog, int32_t iItem, int16_t iCode,
                                       int16_t cb)
{
    OpenDialog* pEntry = EntryOrBackground(iDialog);
    if (!pEntry || iItem < 0 || iItem >= static_cast<int32_t>(pEntry->states.size()) ||
        pEntry->states[iItem].item == kNoRecord)
        return 0;
    const ItemState& s = pEntry->states[iItem];
    msg.iCode = iCode;
    msg.cbSize = cb;
    msg.pBlock = pEntry->pBlock;
    msg.dialog = pEntry->dialog;
    msg.item = s.item;
    msg.iDialog = static_cast<int16_t>(iDialog);
    msg.iItem = static_cast<int16_t>(iItem);
    msg.rect[0] = s.left;
    msg.rect[1] = s.top;
    msg.rect[2] = s.right;
    msg.rect[3] = s.bottom;
    return 1;
}

void DialogSystem::DrawItemTree(ItemMessage& msg, OpenDialog& entry, int32_t n)
{
    // The item, its descendants, and (below the first item) its siblings, in link order. Siblings are walked
    // in a loop rather than by recursion so that a long row of items does not deepen the stack.
    ++m_cDrawDepth;
    bool bOutermost = m_cDrawDepth == 1;
    for (int32_t i = n; i >= 0 && i < static_cast<int32_t>(entry.states.size());)
    {
        const ItemState& s = entry.states[i];
        if (s.item == kNoRecord)
            break;
        msg.item = s.item;
        msg.iItem = static_cast<int16_t>(i);
        msg.rect[0] = s.left;
        msg.rect[1] = s.top;
        msg.rect[2] = s.right;
        msg.rect[3] = s.bottom;
        SendItemMessage(msg);
        // The handler may have changed the flags (a switch panel hides itself).
        uint32_t uFlags = static_cast<uint32_t>(GetItemField(*entry.pBlock, s.item, 5));
        int16_t iChild = entry.pBlock->FirstChild(s.item);
        if (iChild >= 0 && !(uFlags & (ItemFlag::kHidden | ItemFlag::kNoChildDraw)) && m_cDrawDepth < 250)
            DrawItemTree(msg, entry, iChild);
        if (bOutermost)
            break;
        i = entry.pBlock->NextSibling(s.item);
    }
    --m_cDrawDepth;
}

void DialogSystem::RedrawCurrentItem()
{
    OpenDialog* pEntry = Entry(iContextDialog);
    if (!pEntry || iContextItem < 0 || iContextItem >= static_cast<int32_t>(pEntry->states.size()))
        RaiseFatalInternalError("Redraw request from invalid dialogue/item");
    ItemMessage msg;
    if (!BuildItemMessage(msg, iContextDialog, iContextItem, ItemCode::kDraw, 24))
        return;
    DrawItemTree(msg, *pEntry, iContextItem);
    bDialogChanged = true;
}

namespace
{
// Child and sibling links name -1 or an existing item other than the root, TAB links -1 or an existing
// item, redraw anchors an existing item; and following child and sibling links from the root never comes
// back to an item, so the draw, layout and hit walks end.
bool LinksFormTree(const ResourceBlock& block, const std::vector<ItemState>& states)
{
    auto exists = [&](int32_t i)
    { return i >= 0 && i < static_cast<int32_t>(states.size()) && states[i].item != kNoRecord; };
    for (const ItemState& s : states)
    {
        if (s.item == kNoRecord)
            continue;
        for (int16_t iLink : {block.FirstChild(s.item), block.NextSibling(s.item)})
            if (iLink != -1 && (iLink == 0 || !exists(iLink)))
                return false;
        for (int16_t iLink : {block.NextTab(s.item), block.PreviousTab(s.item)})
            if (iLink != -1 && !exists(iLink))
                return false;
        if (!exists(block.RedrawAnchor(s.item)))
            return false;
    }
    std::vector<uint8_t> seen(states.size(), 0);
    std::vector<int32_t> pending{0};
    while (!pending.empty())
    {
        int32_t i = pending.back();
        pending.pop_back();
        if (i < 0)
            continue;
        if (seen[i])
            return false;
        seen[i] = 1;
        pending.push_back(block.NextSibling(states[i].item));
        pending.push_back(block.FirstChild(states[i].item));
    }
    return true;
}
} // namespace

int32_t DialogSystem::BuildItemStates(std::vector<ItemState>& out, ResourceBlock& block, uint32_t dialog)
{
    if (dialog == kNoRecord || !block.RecordFits(dialog) ||
        !(static_cast<uint32_t>(GetItemField(block, dialog, 5)) & ItemFlag::kRoot) ||
        block.ItemNumber(dialog) != 0)
        return -1;
    int64_t cbDialog = GetItemField(block, dialog, 11);
    int32_t iHighest = -1, cRecords = 0;
    std::vector<uint32_t> records;
    uint32_t at = dialog;
    for (;;)
    {
        if (block.ItemType(at) == -1)
            break;
        // A dialog ends at its terminator, which lies inside the size its root gives.
        if (at - dialog >= cbDialog || !block.RecordFits(at) || block.ItemType(at) >= kItemTypeCount ||
            block.ItemType(at) < 0)
            return -1;
        if (at != dialog && (static_cast<uint32_t>(GetItemField(block, at, 5)) & ItemFlag::kRoot))
            return -1;
        int16_t iNumber = block.ItemNumber(at);
        if (iNumber < 0)
            return -1;
        iHighest = std::max<int32_t>(iHighest, iNumber);
        ++cRecords;
        records.push_back(at);
        at += block.RecordSize(at);
    }
    int32_t cItems = iHighest + 1;
    if (cItems < cRecords || cItems <= 0)
        return -1;
    std::vector<ItemState> states(static_cast<size_t>(cItems));
    for (uint32_t rec : records)
        states[block.ItemNumber(rec)].item = rec;
    if (!LinksFormTree(block, states))
        return -1;

    int32_t cx = pSurface ? pSurface->Width() : 640, cy = pSurface ? pSurface->Height() : 480;
    int32_t iSavedX = 0, iSavedY = 0;
    bool bX = xNextDialog >= 0 && xNextDialog < cx, bY = yNextDialog >= 0 && yNextDialog < cy;
    int16_t iSavedContext = iContextDialog;
    iContextDialog = -1;
    if (bX)
    {
        iSavedX = GetItemField(block, dialog, 1);
        SetItemField(block, dialog, 1, xNextDialog);
    }
    if (bY)
    {
        iSavedY = GetItemField(block, dialog, 2);
        SetItemField(block, dialog, 2, yNextDialog);
    }
    LayoutItemTree(states, block, -1, 0, 0, 0, cx - 1, cy - 1);
    if (bX)
        SetItemField(block, dialog, 1, iSavedX);
    if (bY)
        SetItemField(block, dialog, 2, iSavedY);
    iContextDialog = iSavedContext;
    xNextDialog = yNextDialog = -1;
    out = std::move(states);
    return cItems;
}

namespace
{
// One axis of an item's place in its parent's area: position q and size z become the absolute position and
// the size.
void PlaceOnAxis(int64_t& q, int64_t& z, int64_t iStart, int64_t iExtent)
{
    if (q < 0)
    {
        if (z <= 0)
            z = iExtent >> 1;
        if (q == -32768)
            q = (iExtent - z - 1) >> 1;
        else
            q = q + iExtent - 1;
    }
    else if (z <= 0)
        z = z + iExtent - q;
    q += iStart;
}
} // namespace

void DialogSystem::LayoutItemTree(std::vector<ItemState>& states, const ResourceBlock& block, int32_t iParent,
                                  int32_t n, int32_t al, int32_t at, int32_t ar, int32_t ab)
{
    if (++m_cLayoutDepth > 250)
    {
        --m_cLayoutDepth;
        return;
    }
    int32_t cItems = static_cast<int32_t>(states.size());
    // Siblings share the parent's area; they are walked in a loop, children by recursion.
    for (int32_t i = n; i >= 0 && i < cItems && states[i].item != kNoRecord;
         i = block.NextSibling(states[i].item))
    {
        uint32_t item = states[i].item;
        int64_t x = GetItemField(block, item, 1), y = GetItemField(block, item, 2);
        int64_t w = GetItemField(block, item, 3), h = GetItemField(block, item, 4);
        int64_t px = int64_t{ar} - al + 1, py = int64_t{ab} - at + 1;
        PlaceOnAxis(x, w, al, px);
        PlaceOnAxis(y, h, at, py);
        if (i == 0)
        {
            if (w < 0 || w > px)
                w = 0;
            if (h < 0 || h > py)
                h = 0;
            if (x < al)
                x = al;
            if (x + w - 1 > ar)
                x = ar - w + 1;
            if (y < at)
                y = at;
            if (y + h - 1 > ab)
                y = ab - h + 1;
        }
        auto clamp16 = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); };
        ItemState& s = states[i];
        s.iParent = static_cast<int16_t>(iParent);
        s.left = clamp16(x);
        s.top = clamp16(y);
        s.right = clamp16(x + w - 1);
        s.bottom = clamp16(y + h - 1);
        int16_t iChild = block.FirstChild(item);
        if (iChild >= 0 && w > 0 && h > 0)
            LayoutItemTree(states, block, i, iChild, s.left, s.top, s.right, s.bottom);
    }
    --m_cLayoutDepth;
}

int32_t DialogSystem::OpenDialogRecord(ResourceBlock& block, uint32_t dialog, DataArea data)
{
    if (static_cast<int32_t>(open.size()) >= kMaxOpenDialogs)
        return 0;
    std::vector<ItemState> states;
    if (BuildItemStates(states, block, dialog) < 0)
        return 0;
    OpenDialog entry;
    entry.pBlock = &block;
    entry.dialog = dialog;
    entry.states = std::move(states);
    entry.data = data;
    if (pSurface && !entry.states.empty() && !(GetItemField(block, dialog, 12) & 0x2))
    {
        const ItemState& root = entry.states[0];
        entry.savedBackground = pSurface->ReadPixels(root.left, root.top, root.right, root.bottom);
        entry.bHasBackground = true;
    }
    entry.uFlags = (static_cast<uint32_t>(GetItemField(block, dialog, 12)) & 0xFFF) |
                   (static_cast<uint32_t>(m_uGroup & 0xF) << 12);
    open.push_back(std::move(entry));
    int32_t iDialog = static_cast<int32_t>(open.size());
    for (int32_t i = 0; i < static_cast<int32_t>(open.back().states.size()); ++i)
    {
        ItemMessage msg;
        if (BuildItemMessage(msg, iDialog, i, ItemCode::kInitialise, 24))
            SendItemMessage(msg);
    }
    return iDialog;
}

int16_t DialogSystem::CloseDialogue(int32_t iDialog)
{
    OpenDialog* pEntry = Entry(iDialog);
    if (!pEntry)
        return 0;
    if (iFocusDialog == iDialog)
    {
        // The focus goes back to where the parent left it; an item that will not let go keeps the dialog
        // open.
        OpenDialog* pParent = Entry(pEntry->iParent);
        if (!SetFocus(pParent ? pEntry->iParent : 0, pParent ? pParent->iFocusItem : 0))
            return 0;
    }
    for (int32_t i = 0; i < static_cast<int32_t>(Entry(iDialog)->states.size()); ++i)
    {
        ItemMessage msg;
        if (BuildItemMessage(msg, iDialog, i, ItemCode::kClose, 24))
            SendItemMessage(msg);
    }
    // What lay under the dialog comes back, and the dialogs above it that overlap it are put back over it.
    // A floating dialog off the screen leaves the view the frame drew where it was.
    if (OpenDialog* pClosing = Entry(iDialog); pClosing->bFloatingOff)
        pClosing->bHasBackground = false;
    std::vector<int32_t> lifted;
    LiftDialog(iDialog, lifted);
    lifted.erase(std::remove(lifted.begin(), lifted.end(), iDialog), lifted.end());
    PutBackDialogs(lifted);
    UnlinkDialogEntry(iDialog);
    return 1;
}

namespace
{
bool Overlap(const ItemState& a, const ItemState& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
} // namespace

void DialogSystem::LiftDialog(int32_t iDialog, std::vector<int32_t>& lifted)
{
    OpenDialog* pEntry = Entry(iDialog);
    if (!pEntry || pEntry->bLifted || pEntry->states.empty())
        return;
    for (int32_t d = static_cast<int32_t>(open.size()); d > iDialog; --d)
    {
        OpenDialog* pAbove = Entry(d);
        if (!pAbove->bLifted && !pAbove->states.empty() && Overlap(pAbove->states[0], pEntry->states[0]))
            LiftDialog(d, lifted);
    }
    const ItemState& root = pEntry->states[0];
    if (pSurface)
    {
        pEntry->liftedImage = pSurface->ReadPixels(root.left, root.top, root.right, root.bottom);
        if (pEntry->bHasBackground)
            pSurface->WritePixels(root.left, root.top, root.right, root.bottom, pEntry->savedBackground);
    }
    pEntry->savedBackground.clear();
    pEntry->bLifted = true;
    lifted.push_back(iDialog);
}

int32_t DialogSystem::BringDialogToTop(int32_t iDialog)
{
    if (!Entry(iDialog))
        return 0;
    int32_t n = static_cast<int32_t>(open.size());
    std::vector<int32_t> lifted;
    LiftDialog(iDialog, lifted);
    lifted.erase(std::remove(lifted.begin(), lifted.end(), iDialog), lifted.end());
    PutBackDialogs(lifted);
    lifted.push_back(iDialog);
    PutBackDialogs(lifted);
    if (iDialog == n)
        return n;
    auto renumber = [iDialog, n](int16_t& i)
    {
        if (i == iDialog)
            i = static_cast<int16_t>(n);
        else if (i > iDialog && i <= n)
            --i;
    };
    OpenDialog moved = std::move(open[iDialog - 1]);
    open.erase(open.begin() + (iDialog - 1));
    open.push_back(std::move(moved));
    for (OpenDialog& entry : open)
    {
        renumber(entry.iParent);
        renumber(entry.iChild);
    }
    renumber(iFocusDialog);
    renumber(iCaretDialog);
    renumber(m_pointer.iDialog);
    return n;
}

void DialogSystem::PutBackDialogs(std::vector<int32_t>& lifted)
{
    std::sort(lifted.begin(), lifted.end());
    for (int32_t d : lifted)
    {
        OpenDialog* pEntry = Entry(d);
        if (!pEntry || !pEntry->bLifted)
            continue;
        const ItemState& root = pEntry->states[0];
        if (pSurface)
        {
            if (pEntry->bHasBackground)
                pEntry->savedBackground = pSurface->ReadPixels(root.left, root.top, root.right, root.bottom);
            pSurface->WritePixels(root.left, root.top, root.right, root.bottom, pEntry->liftedImage);
        }
        pEntry->liftedImage.clear();
        pEntry->bLifted = false;
    }
    lifted.clear();
}

void DialogSystem::UnlinkDialogEntry(int32_t iDialog)
{
    OpenDialog* pEntry = Entry(iDialog);
    if (!pEntry)
        RaiseFatalInternalError("Invalid dialog number");
    int32_t n = static_cast<int32_t>(open.size());
    int16_t iParent = pEntry->iParent, iChild = pEntry->iChild;
    if (iParent < 0 || iParent > n || iParent == iDialog)
        RaiseFatalInternalError("Corrupt dialog link");
    for (int32_t i = 1; i <= n; ++i)
        if (i != iDialog && i != iParent && Entry(i)->iChild == iDialog)
            RaiseFatalInternalError("Double link to dialog");
    if (iCaretDialog == iDialog)
        RaiseFatalInternalError("Removing dialog index entry with cursor");
    if (iFocusDialog == iDialog)
        RaiseFatalInternalError("Removing dialog index entry with focus");
    // The chain closes over the gap: the parent takes the child, the child the parent.
    if (OpenDialog* pParent = Entry(iParent))
        pParent->iChild = iChild;
    if (OpenDialog* pChild = Entry(iChild))
        pChild->iParent = iParent;
    open.erase(open.begin() + (iDialog - 1));
    // The later dialogs move down one place.
    auto lower = [iDialog](int16_t& iIndex)
    {
        if (iIndex > iDialog)
            --iIndex;
    };
    for (OpenDialog& entry : open)
    {
        lower(entry.iChild);
        lower(entry.iParent);
    }
    lower(background.iChild);
    lower(iFocusDialog);
    lower(iCaretDialog);
}

int16_t DialogSystem::CloseDialogueChain(int32_t iDialog)
{
    if (!Entry(iDialog))
        RaiseFatalInternalError("Invalid dialog number passed to CloseDialogueChain");
    // Last-first: each time the end of the chain below iDialog. The chain holds at most the open dialogs.
    for (int32_t cClosed = 0; cClosed <= kMaxOpenDialogs; ++cClosed)
    {
        int32_t iLast = iDialog;
        for (int32_t c = 0; Entry(Entry(iLast)->iChild); ++c)
        {
            if (c >= kMaxOpenDialogs)
                RaiseFatalInternalError("Corrupt dialog link");
            iLast = Entry(iLast)->iChild;
        }
        if (!CloseDialogue(iLast))
            return 0;
        if (iLast == iDialog)
            return 1;
        if (iLast < iDialog)
            --iDialog;
    }
    RaiseFatalInternalError("Corrupt dialog link");
}

void DialogSystem::DrawDialog(int32_t iDialog)
{
    OpenDialog* pEntry = Entry(iDialog);
    ItemMessage msg;
    if (!pEntry || !BuildItemMessage(msg, iDialog, 0, ItemCode::kDraw, 24))
        return;
    DrawItemTree(msg, *pEntry, 0);
    bDialogChanged = true;
}

int32_t DialogSystem::SendInput(int32_t iDialog, int32_t iItem, DialogEvent& event)
{
    OpenDialog* pEntry = Entry(iDialog);
    ItemMessage msg;
    if (!pEntry || !BuildItemMessage(msg, iDialog, iItem, ItemCode::kInput, 28))
        return 0;
    pEntry->uFlags &= ~0x00FF0000u;
    msg.pEvent = &event;
    return SendItemMessage(msg);
}

} // namespace Quillomere
