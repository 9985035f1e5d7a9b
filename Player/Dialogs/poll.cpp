// Turning the keyboard and the pointer into dialog events: what lies under the pointer, and the timing
// that tells a click from a plain release and a double click from two clicks.
#include "Dialogs/dialogsystem.h"
#include "Engine/clock.h"

namespace Quillomere
{

namespace
{
// All four edges belong to the rectangle, so left 10 and right 19 cover ten columns. One whose
// right is below its left, such as 0 to -1, holds no point.
bool Inside(int32_t l, int32_t t, int32_t r, int32_t b, int32_t x, int32_t y)
{
    return x >= l && x <= r && y >= t && y <= b;
}

// The region's pointer and mask are left out: two records over the same region code of one item
// are the same target even if those differ.
bool SameTarget(const PointerRecord& a, const PointerRecord& b)
{
    return a.iDialog == b.iDialog && a.iItem == b.iItem && a.iRegion == b.iRegion;
}

// Position, buttons and time stay as they are in the receiving record, so a fresh reading can take
// over an older target.
void CopyTarget(PointerRecord& to, const PointerRecord& from)
{
    to.iDialog = from.iDialog;
    to.iItem = from.iItem;
    to.iRegion = from.iRegion;
    to.iPointer = from.iPointer;
    to.uMask = from.uMask;
}

// A release against an earlier record: soon enough, over a region of the same code, for a button the
// record held, and near enough (squared distance, at full width so that far pointers cannot wrap).
bool PassesClick(const PointerRecord& record, const PointerRecord& release, int16_t iButtons, int32_t ms,
                 int32_t iDistance)
{
    int64_t dx = static_cast<int64_t>(release.x) - record.x;
    int64_t dy = static_cast<int64_t>(release.y) - record.y;
    // The unsigned subtraction gives the elapsed time even when the millisecond counter has
    // wrapped between the records. The distance limit is itself a square: with 16, a shift of (4,
    // 0) passes and one of (3, 3), which makes 18, does not. A record over no dialog (-1) fails at
    // once.
    return record.iDialog >= 0 && release.uTime - record.uTime <= static_cast<uint32_t>(ms) &&
           release.iRegion == record.iRegion && (iButtons & record.iButtons) &&
           dx * dx + dy * dy <= iDistance;
}
} // namespace

// Groups are four bits wide, so 0x12 selects group 2. The previous group is returned so that a
// caller can put it back.
uint8_t DialogSystem::SetDialogGroup(uint8_t uGroup)
{
    uint8_t uPrevious = m_uGroup;
    m_uGroup = uGroup & 0xF;
    return uPrevious;
}

// The group sits in bits 12 to 15 of the entry's flags. A number without an entry counts as in the
// group, which lets events over no dialog through.
bool DialogSystem::DialogInGroup(int32_t iDialog)
{
    OpenDialog* pEntry = Entry(iDialog);
    return !pEntry || ((pEntry->uFlags >> 12) & 0xF) == m_uGroup;
}

// Searches depth first and fills the target part of p on the first hit. Children come before the
// item's own regions, and earlier siblings before later ones. An item outside whose rectangle the
// pointer lies is dropped with its whole subtree, so a child cannot be hit beyond its parent's
// edge. cSteps is shared by the whole recursion.
bool DialogSystem::HitItem(OpenDialog& entry, int32_t n, PointerRecord& p, size_t& cSteps)
{
    // The links were checked when the dialog opened; the walk is bounded by the item count all the same.
    if (n < 0 || n >= static_cast<int32_t>(entry.states.size()) || cSteps++ > entry.states.size())
        return false;
    const ItemState& state = entry.states[n];
    if (state.item == kNoRecord)
        return false;
    // Field 5 holds the item flags; a hidden or disabled item takes its children out of the search
    // with it.
    uint32_t uFlags = static_cast<uint32_t>(GetItemField(*entry.pBlock, state.item, 5));
    if ((uFlags & (0x40000000u | 0x4000u)) ||
        !Inside(state.left, state.top, state.right, state.bottom, p.x, p.y))
        return false;
    if (!(uFlags & 0x100))
    {
        for (int32_t c = entry.pBlock->FirstChild(state.item);
             c >= 0 && c < static_cast<int32_t>(entry.states.size()) && entry.states[c].item != kNoRecord &&
             cSteps <= entry.states.size();
             c = entry.pBlock->NextSibling(entry.states[c].item))
            if (HitItem(entry, c, p, cSteps))
                return true;
    }
    // The index and the count are both tested, so a region run that claims more than the dialog
    // has ends at the last region.
    for (int32_t r = state.iFirstRegion, c = 0;
         r >= 0 && c < state.cRegions && r < static_cast<int32_t>(entry.regions.size()); ++r, ++c)
    {
        const ItemRegion& region = entry.regions[r];
        if (Inside(region.left, region.top, region.right, region.bottom, p.x, p.y))
        {
            p.iItem = static_cast<int16_t>(n);
            p.iRegion = region.iCode;
            p.iPointer = region.iPointer;
            p.uMask = region.uMask;
            return true;
        }
    }
    return false;
}

// Dialog numbers start at 1 for the first open dialog, with 0 left for the background, hence the
// walk from open.size() down to 0. If the dialog found has no region under the pointer, iDialog
// stays -1, the same as over nothing.
void DialogSystem::HitTest(PointerRecord& p)
{
    p.iDialog = -1;
    p.iItem = p.iRegion = p.iPointer = 0;
    p.uMask = 0;
    for (int32_t d = static_cast<int32_t>(open.size()); d >= 0; --d)
    {
        OpenDialog* pEntry = EntryOrBackground(d);
        if (!pEntry || pEntry->states.empty() || !pEntry->pBlock)
            continue;
        const ItemState& root = pEntry->states[0];
        if (!Inside(root.left, root.top, root.right, root.bottom, p.x, p.y))
            continue;
        // Only the top-most dialog under the pointer is searched: what it covers cannot be hit.
        size_t cSteps = 0;
        if (HitItem(*pEntry, 0, p, cSteps))
            p.iDialog = static_cast<int16_t>(d);
        return;
    }
}

// Copies what the buffer holds and leaves settings beyond its end unchanged. Colours come from
// bytes 34 to 74, and the seven timing values are little-endian words from byte 75, so the last
// one needs cb to be at least 89.
void DialogSystem::ApplyDialogSettings(const uint8_t* pb, uint32_t cb)
{
    constexpr uint32_t kColours = 34, kTiming = 75;
    if (!pb)
        return;
    // The colour table runs up to the timing values.
    for (uint32_t i = 0; i < kTiming - kColours && kColours + i < cb && i < abSystemColours.size(); ++i)
        abSystemColours[i] = pb[kColours + i];
    int16_t* apiTiming[] = {&timing.iDoubleClickMs, &timing.iDoubleClickDistance, &timing.iClickMs,
                            &timing.iClickDistance, &timing.iRepeatDelayMs,       &timing.iRepeatIntervalMs,
                            &timing.iDragScrollMs};
    for (uint32_t i = 0; i < 7; ++i)
    {
        uint32_t off = kTiming + 2 * i;
        if (off + 2 <= cb)
            *apiTiming[i] = static_cast<int16_t>(pb[off] | (pb[off + 1] << 8));
    }
}

// Compares a new pointer reading with m_pointer, the last one accepted, and reports one event. A
// waiting key comes first, then button changes, movement and repeats on an unchanged target, then
// leaving and entering. The records for press, last click and repeat carry the timing from poll to
// poll.
DialogEvent DialogSystem::PollDialogEvent()
{
    constexpr uint16_t kNothing = 1, kEnter = 2, kLeave = 4, kPress = 8, kRelease = 16, kRepeat = 32,
                       kClick = 64, kDoubleClick = 128, kMove = 0x100, kKey = 0x200;
    uint32_t uTime = pClock ? pClock->Milliseconds() : uNow;
    DialogEvent e;
    e.uTime = uTime;
    e.iModifiers = pInput ? pInput->Modifiers() : 0;
    PointerRecord now;
    now.uTime = uTime;
    now.iButtons = pInput ? pInput->ReadPointer(now.x, now.y) : 0;
    bool bMoved = now.x != m_pointer.x || now.y != m_pointer.y;
    bool bKeyWaiting = pInput && pInput->KeyWaiting();
    if (bKeyWaiting && DialogInGroup(iFocusDialog))
    {
        abKeySnapshot = abKeyState;
        bKeyTaken = true;
        pInput->FetchKey(e.iCharacter, e.iKeyCode, e.iModifiers);
        // The key event keeps the previous target, so fetching a key does not also look like
        // entering or leaving a region.
        CopyTarget(now, m_pointer);
    }
    else if (bPointerCapture)
        CopyTarget(now, m_pointer);
    else
        HitTest(now);
    // Movement counts only over a region whose mask has bit 0x100, the same bit as kMove; the
    // repeat test below uses kRepeat's bit 0x20 in the same way.
    if (bMoved && !(now.uMask & 0x100))
        bMoved = false;

    uint16_t uKind = kNothing;
    const PointerRecord* pReported = &now;
    int16_t iButtons = now.iButtons;
    if (bKeyWaiting)
        uKind = kKey;
    else if (SameTarget(now, m_pointer))
    {
        // With button bits 1 held before and 3 now, the pressed set is 2. If one poll brings both
        // a press and a release, the press is the one reported.
        int16_t iPressed = static_cast<int16_t>(now.iButtons & ~m_pointer.iButtons);
        int16_t iReleased = static_cast<int16_t>(m_pointer.iButtons & ~now.iButtons);
        if (iPressed)
        {
            uKind = kPress;
            iButtons = static_cast<int16_t>(m_pointer.iButtons | iPressed);
            e.iCharacter = iPressed;
            m_press = now;
        }
        else if (iReleased)
        {
            e.iCharacter = iReleased;
            uKind = kRelease;
            if (PassesClick(m_press, now, iReleased, timing.iClickMs, timing.iClickDistance))
            {
                uKind = kClick;
                // The double click time runs from the press of the first click to the release of
                // the second, because m_lastClick takes over the press record.
                if (PassesClick(m_lastClick, now, iReleased, timing.iDoubleClickMs,
                                timing.iDoubleClickDistance))
                    uKind = kDoubleClick;
                else
                    m_lastClick = m_press;
            }
        }
        else if (bMoved)
            uKind = kMove;
        else if (now.uMask & 0x20)
        {
            bool bSame = m_repeat.iDialog == now.iDialog && m_repeat.iItem == now.iItem &&
                         m_repeat.iRegion == now.iRegion;
            uint32_t uWait = m_repeat.cRepeats == 0 ? static_cast<uint32_t>(timing.iRepeatDelayMs)
                                                    : static_cast<uint32_t>(timing.iRepeatIntervalMs);
            // A change of buttons restarts the wait. With a delay of 500 and an interval of 100,
            // the first repeat comes more than 500 ms after that restart and later ones more than
            // 100 ms after the one before.
            if (now.iButtons != m_repeat.iButtons)
                m_repeat = {now.iButtons, now.iDialog, now.iItem, now.iRegion, uTime, 0};
            else if (now.iButtons && bSame && uTime - m_repeat.uTime > uWait)
            {
                uKind = kRepeat;
                m_repeat.uTime = uTime;
                ++m_repeat.cRepeats;
            }
        }
    }
    else if (m_pointer.iDialog >= 0)
    {
        uKind = kLeave;
        // A leave event names the target being left, while its position is the current one.
        pReported = &m_pointer;
    }
    else if (now.iDialog >= 0)
        uKind = kEnter;
    if (!DialogInGroup(pReported->iDialog))
        uKind = 0;

    e.uKind = uKind;
    e.iButtons = iButtons;
    e.x = now.x;
    e.y = now.y;
    e.iTargetDialog = pReported->iDialog;
    e.iTargetItem = pReported->iItem;
    e.iRegion = pReported->iRegion;
    e.iRegionPointer = pReported->iPointer;
    e.uRegionMask = pReported->uMask;
    if (uKind == kLeave)
    {
        // The next poll then finds the new target as entered.
        now.iDialog = now.iItem = now.iRegion = -1;
        now.x = now.y = -1;
    }
    // An event filtered out by its group does not replace the last record, so the same change of
    // target is found again once the group allows it.
    if (uKind != 0)
        m_pointer = now;
    return e;
}

} // namespace Quillomere
