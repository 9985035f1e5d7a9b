// The list scroll bar (type 15), which scrolls the rows below it through the bound data area, and the
// option buttons: radio buttons (type 19) and check boxes (type 20).
#include "Dialogs/listitems.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{
constexpr uint16_t kLeft = 4, kPress = 8, kRelease = 16, kRepeat = 32, kMove = 256, kKey = 512;
// These flags stay with the item between messages, so a release or a move can tell what the press
// before it began.
constexpr uint32_t kUpPressed = 0x20000u, kDownPressed = 0x40000u, kDragging = 0x10000u;

// An item that answers as soon as its value changes (0x40 without 0x400) ends the dialog.
void EndOnChange(DialogSystem& s, uint32_t uFlags)
{
    if ((uFlags & 0x440) == 0x40)
        s.RequestDialogEnd();
}

// The item's private memory, loaded and stored again by the messages that need it. Track and thumb
// edges are relative to the item's top, m.rect[1]. The thumb edges come from the last draw, and
// input compares the pointer with them.
struct ListScrollBarState
{
    int16_t iTrackTop = 0, iTrackBottom = 0;
    int16_t iThumbTop = 0, iThumbBottom = 0;
    int16_t cVisibleRows = 0;
    // The value and limits the rows were last scrolled for; a draw compares them with the fields
    // to notice a change made elsewhere.
    int32_t iValue = 0, iMinimum = 0, iMaximum = 0;
};

bool LoadListState(DialogSystem& s, ListScrollBarState& st)
{
    return LoadItemPrivate(s, st);
}

void StoreListState(DialogSystem& s, const ListScrollBarState& st)
{
    StoreItemPrivate(s, st);
}

// The item box inside its border, grown back by the pixel the sunken and bevelled styles keep.
ItemBox InnerBox(DialogSystem& s, const ItemMessage& m)
{
    ItemBox box = BoxOfMessage(s, m);
    InsetItemBox(box);
    if (box.uFlags & (0x40000u | 0x800u))
        OutsetItemBox(box);
    return box;
}

int32_t ClampValue(int32_t v, int32_t iMin, int32_t iMax)
{
    return std::min(std::max(v, iMin), iMax);
}
} // namespace

// Works on the current item and returns the number of its children, hidden ones included, less the
// count in field 18. The callers keep that as cVisibleRows, so hiding rows near the end of the
// data does not change it.
int32_t ScrollChildRows(DialogSystem& s, int32_t iValue, int32_t iMinimum, int32_t iMaximum, int32_t iStep)
{
    ItemState* pItem = s.CurrentState();
    OpenDialog* pEntry = s.Entry(s.iContextDialog);
    if (!pItem || !pEntry || pItem->item == kNoRecord)
        return 0;
    (void)iMinimum;
    s.SetChildDataOffsets(iValue);
    int32_t r = s.GetItemField(*pEntry->pBlock, pItem->item, 18);
    // A step of 0 scrolls nothing: every row stays shown.
    int64_t b = iStep ? (int64_t{iMaximum} - iValue) / iStep : INT32_MAX;
    int32_t cChildren = 0;
    for (uint32_t child = s.FirstChildItem(); child != kNoRecord; child = s.NextChildItem(), ++cChildren)
    {
        uint32_t f = static_cast<uint32_t>(s.GetItemField(*pEntry->pBlock, child, 5));
        // Children are counted from 0, and field 18 lets that many more stay shown. With a maximum
        // of 9, a value of 7, a step of 1 and r at 0, b is 2, so children 0 to 2 stay and later
        // ones are hidden. Clearing the flag brings rows back when the value falls again.
        uint32_t g = cChildren > b + r ? f | ItemFlag::kHidden : f & ~ItemFlag::kHidden;
        if (g != f)
            s.SetItemField(*pEntry->pBlock, child, 5, static_cast<int32_t>(g));
    }
    return cChildren - r;
}

int32_t ListScrollBarItem(DialogSystem& s, ItemMessage& m)
{
    uint32_t uFlags = FlagsOf(s, m);
    int32_t iMin = s.GetItemField(*m.pBlock, m.item, 12), iMax = s.GetItemField(*m.pBlock, m.item, 13);
    int32_t iStep = s.GetItemField(*m.pBlock, m.item, 14);
    int16_t aw = 0, ah = 0;
    GetSpriteSize(s, -50, aw, ah);
    switch (m.iCode)
    {
    case ItemCode::kInitialise:
    {
        int32_t v = s.GetItemField(*m.pBlock, m.item, 11);
        int32_t vClamped = ClampValue(v, iMin, iMax);
        if (vClamped != v)
            s.SetItemField(BlockOf(m), m.item, 11, vClamped);
        ListScrollBarState st;
        st.cVisibleRows = static_cast<int16_t>(ScrollChildRows(s, vClamped, iMin, iMax, iStep));
        st.iValue = vClamped, st.iMinimum = iMin, st.iMaximum = iMax;
        if (!s.AllocItemPrivate(sizeof st))
            return 1;
        if (uFlags & ItemFlag::kTakesFocus)
        {
            ItemBox box = InnerBox(s, m);
            int16_t x0 = static_cast<int16_t>(box.right - aw + 1);
            // Regions 2 and 3 are the arrows; input treats any other as the track. With a box from
            // 100 to 200 and arrows 12 high, the arrows take 100 to 111 and 189 to 200 and the
            // track 112 to 188, so no pixel belongs to two regions.
            s.AddItemRegion({x0, static_cast<int16_t>(box.top + ah), box.right,
                             static_cast<int16_t>(box.bottom - ah), 1, -1, 312});
            s.AddItemRegion({x0, box.top, box.right, static_cast<int16_t>(box.top + ah - 1), 2, -1, 60});
            s.AddItemRegion(
                {x0, static_cast<int16_t>(box.bottom - ah + 1), box.right, box.bottom, 3, -1, 60});
            st.iTrackTop = static_cast<int16_t>(box.top + ah - m.rect[1]);
            st.iTrackBottom = static_cast<int16_t>(box.bottom - ah - m.rect[1]);
        }
        StoreListState(s, st);
        return 0;
    }
    case ItemCode::kDraw:
    {
        ListScrollBarState st;
        bool bState = LoadListState(s, st);
        int32_t v = s.GetItemField(*m.pBlock, m.item, 11);
        // A value or limit changed outside this handler reaches the rows here, before the bar is
        // drawn from it.
        if (bState && (v != st.iValue || iMin != st.iMinimum || iMax != st.iMaximum))
        {
            st.cVisibleRows = static_cast<int16_t>(ScrollChildRows(s, v, iMin, iMax, iStep));
            st.iValue = v, st.iMinimum = iMin, st.iMaximum = iMax;
        }
        ItemBox box = BoxOfMessage(s, m);
        if (box.uFlags & ItemFlag::kHidden)
            return 0;
        DrawItemFrame(s, box);
        if (box.uFlags & (0x40000u | 0x800u))
            OutsetItemBox(box);
        FillRectCode(s, box.left, box.top, box.right, box.top, SystemColour(7));
        FillRectCode(s, box.left, box.bottom, box.right, box.bottom, SystemColour(7));
        FillRectCode(s, box.left, box.top, box.left, box.bottom, SystemColour(7));
        FillRectCode(s, box.right, box.top, box.right, box.bottom, SystemColour(7));
        ItemBox bar{
            static_cast<int16_t>(box.right - aw + 1), box.top, box.right, box.bottom, 0, 0, box.uFlags};
        DrawVerticalArrows(s, bar);
        ItemBox track{static_cast<int16_t>(box.right - aw + 1),
                      static_cast<int16_t>(box.top + ah - 1),
                      box.right,
                      static_cast<int16_t>(box.bottom - ah + 1),
                      s.ResolveColour(SystemColour(35)),
                      s.ResolveColour(SystemColour(36)),
                      0};
        int64_t mTrack = int64_t{box.bottom} - box.top + 3 - 2 * ah;
        int64_t t = 0, o = mTrack;
        // The step is added because the row at iMax counts too: 0 to 99 by 1 spans 100.
        int64_t cSpan = int64_t{iStep} + iMax - iMin;
        if (bState && int64_t{iStep} * st.cVisibleRows < cSpan && cSpan > 0)
        {
            // Field 15 sets the thumb's share of the span and field 16 its least length. With 10
            // of 100 on a track of 79 the share is 7 pixels, which a least length of 8 raises to
            // 8.
            int64_t cLength =
                std::clamp<int64_t>(s.GetItemField(*m.pBlock, m.item, 15) * mTrack / cSpan,
                                    s.GetItemField(*m.pBlock, m.item, 16), std::max<int64_t>(mTrack, 0));
            // The divisor is the distance from iMin to the last value that still fills every row.
            // For 0 to 99 by 1 and 10 rows it is 99 - 9 = 90, so value 45 puts a thumb of 8 on a
            // track of 79 at 45 * 72 / 90 = 36.
            int64_t iDenominator = int64_t{iMax} + (1 - st.cVisibleRows) * int64_t{iStep} - iMin;
            t = iDenominator ? (int64_t{v} - iMin) * (mTrack - cLength + 1) / iDenominator : 0;
            o = t + cLength - 1;
        }
        DrawVerticalTrack(s, track, static_cast<int32_t>(t), static_cast<int32_t>(o));
        if (bState)
        {
            st.iThumbTop = static_cast<int16_t>(t + track.top - m.rect[1]);
            st.iThumbBottom = static_cast<int16_t>(o + track.top - m.rect[1]);
            StoreListState(s, st);
        }
        return 0;
    }
    case ItemCode::kInput:
    {
        ListScrollBarState st;
        if (!m.pEvent || !LoadListState(s, st))
            return 1;
        const DialogEvent& e = *m.pEvent;
        int32_t v0 = ClampValue(s.GetItemField(*m.pBlock, m.item, 11), iMin, iMax), v = v0;
        int32_t iPage = s.GetItemField(*m.pBlock, m.item, 17);
        bool bPressed = (e.uKind == kPress || e.uKind == kRepeat) && (e.iButtons & 1);
        bool bRedraw = false;
        if (e.iRegion == 2 || e.iRegion == 3)
        {
            uint32_t uArrow = e.iRegion == 2 ? kUpPressed : kDownPressed;
            if (bPressed)
            {
                s.SetItemStateFlags(uArrow);
                v += e.iRegion == 2 ? -iStep : iStep;
            }
            else if ((e.uKind == kLeft || e.uKind == kRelease) && s.TestItemStateFlags(uArrow))
            {
                s.ClearItemStateFlags(uArrow);
                bRedraw = true;
            }
        }
        else
        {
            int32_t u = m.rect[1] + st.iThumbTop, w = m.rect[1] + st.iThumbBottom;
            bool bDragging = s.TestItemStateFlags(kDragging);
            if (bPressed && !bDragging)
            {
                if (e.y > w)
                    v += iPage;
                else if (e.y < u)
                    v -= iPage;
                else if (e.uKind == kPress)
                {
                    // Only a fresh press starts a drag. A repeat does not, so holding the button
                    // to page never turns into a drag when the thumb arrives under the pointer.
                    s.SetItemStateFlags(kDragging);
                    s.bPointerCapture = true;
                }
            }
            else if (e.uKind == kRelease && bDragging)
            {
                s.ClearItemStateFlags(kDragging);
                s.bPointerCapture = false;
                bRedraw = true;
            }
            else if (e.uKind == kMove && (e.iButtons & 1) && bDragging && iStep)
            {
                int32_t d = e.y - ((u + w) >> 1);
                int32_t cTrack = st.iTrackBottom - st.iTrackTop + 1;
                double rMoved = cTrack ? static_cast<double>(d) * (int64_t{iMax} - iMin) / cTrack : 0.0;
                int16_t iMoved = static_cast<int16_t>(static_cast<int32_t>(rMoved));
                // Only whole steps count. A pointer 10 pixels below the thumb's middle, on a track
                // of 77 with limits 0 and 99, gives 990 / 77 = 12; with a step of 5 that is 2
                // steps, so v grows by 10.
                v += iStep * (iMoved / iStep);
            }
        }
        int32_t iResult = 0;
        if (v != v0)
        {
            // Keeps the last page full: with a maximum of 99, 10 rows and a step of 1, a value of
            // 95 leaves 5 rows and is pulled back to 90. For a list shorter than the page this
            // lands below iMin, which the clamp after it corrects.
            if (iStep && (int64_t{iMax} - v) / iStep + 1 < st.cVisibleRows)
                v = iMax - iStep * (st.cVisibleRows - 1);
            v = ClampValue(v, iMin, iMax);
            if (v != v0)
            {
                s.SetItemField(BlockOf(m), m.item, 11, v);
                st.cVisibleRows = static_cast<int16_t>(ScrollChildRows(s, v, iMin, iMax, iStep));
                // Storing the value just scrolled for keeps the next draw from scrolling the rows
                // again.
                st.iValue = v;
                StoreListState(s, st);
                EndOnChange(s, uFlags);
                iResult = 5;
                bRedraw = true;
            }
        }
        if (bRedraw)
            s.RedrawCurrentItem();
        return iResult;
    }
    case ItemCode::kFocusChange:
        if (m.aiTail[0] == 1 && s.TestItemStateFlags(kDragging))
            s.bPointerCapture = false;
        return 0;
    }
    return 0;
}

namespace
{
int32_t OptionButton(DialogSystem& s, ItemMessage& m, bool bCheckBox)
{
    uint32_t uFlags = FlagsOf(s, m);
    switch (m.iCode)
    {
    case ItemCode::kInitialise:
        s.AddWholeItemRegion(m, -1, 520);
        return 0;
    case ItemCode::kDraw:
    {
        ItemBox box = BoxOfMessage(s, m);
        if (box.uFlags & ItemFlag::kHidden)
            return 0;
        DrawItemFrame(s, box);
        // The button is on when the value in field 11 equals its own on value in field 12. The
        // pressed flag is worked out again while drawing, so a value changed elsewhere shows here
        // too.
        bool bOn = s.GetItemField(*m.pBlock, m.item, 11) == s.GetItemField(*m.pBlock, m.item, 12);
        uint32_t uShown = bOn ? uFlags | ItemFlag::kPressed : uFlags & ~ItemFlag::kPressed;
        if (uShown != uFlags)
            s.SetItemField(BlockOf(m), m.item, 5, static_cast<int32_t>(uShown));
        int32_t iImage = bCheckBox ? (bOn ? 197 : 199) : (bOn ? 195 : 196);
        ItemBox image = box;
        // The image changes a copy of the box because the caption still needs the item's own
        // flags.
        image.uFlags = (box.uFlags & ~0xF00000u) | 0xD00000u;
        DrawSpriteInBox(s, image, iImage);
        int16_t cx = 0, cy = 0;
        GetSpriteSize(s, iImage, cx, cy);
        box.left = static_cast<int16_t>(box.left + cx + 4);
        DrawItemCaption(s, box, *m.pBlock, m.item, 9);
        return 0;
    }
    case ItemCode::kInput:
    {
        if (!m.pEvent || (uFlags & ItemFlag::kDisabled))
            return 0;
        const DialogEvent& e = *m.pEvent;
        // A key that carries a character is handed back; only a key event with iCharacter at -1
        // operates the button.
        if (e.uKind == kKey && e.iCharacter != -1)
        {
            s.ReturnKeyToSystem(e);
            return 0;
        }
        bool bActs = (e.uKind == kPress && (e.iCharacter & 1)) || (e.uKind == kKey && e.iCharacter == -1);
        if (!bActs)
            return 0;
        int32_t iValue = s.GetItemField(*m.pBlock, m.item, 11), iOn = s.GetItemField(*m.pBlock, m.item, 12);
        int32_t iNew = iOn;
        // Only a check box can go off, to the value in field 13; a radio button that is on stays
        // on and reports no change. A check box holding neither value, such as 2 with 1 for on and
        // 0 for off, turns on.
        if (bCheckBox && iValue == iOn)
            iNew = s.GetItemField(*m.pBlock, m.item, 13);
        if (iNew == iValue)
            return 0;
        s.SetItemField(BlockOf(m), m.item, 11, iNew);
        s.SetItemField(
            BlockOf(m), m.item, 5,
            static_cast<int32_t>(iNew == iOn ? uFlags | ItemFlag::kPressed : uFlags & ~ItemFlag::kPressed));
        EndOnChange(s, uFlags);
        s.RedrawCurrentItem();
        return 5;
    }
    }
    return 0;
}
} // namespace

int32_t RadioButtonItem(DialogSystem& s, ItemMessage& m)
{
    return OptionButton(s, m, false);
}

int32_t CheckBoxItem(DialogSystem& s, ItemMessage& m)
{
    return OptionButton(s, m, true);
}

void InstallListItemHandlers(DialogSystem& s)
{
    // The index is the item type, and entries for other types are left as they are.
    s.handlers[15] = ListScrollBarItem;
    s.handlers[19] = RadioButtonItem;
    s.handlers[20] = CheckBoxItem;
}

} // namespace Quillomere
