// The one-line editable fields: text fields (type 8) and the object- and shape-number fields that show names
// (types 9 and 10), with the pointer and key input they share and the names of numbers.
#include "Dialogs/editfields.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Quillomere
{

namespace
{
constexpr uint16_t kIdle = 1, kPress = 8, kRelease = 16, kDoubleClick = 128, kMove = 0x100, kKey = 0x200;
// kUntouched is set when editing starts and cleared by a press or an accepted key; a name field
// left with it still set keeps its number without a lookup. kDragSelecting goes together with the
// pointer capture. kCaretHeld is a flag of the dialog, the other two are flags of the item.
constexpr uint32_t kUntouched = 0x20000u, kDragSelecting = 0x10000u, kCaretHeld = 0x2000000u;
constexpr int32_t kNameFieldLength = 32;

LineEditState* LineEditOf(DialogSystem& s)
{
    ItemState* pState = s.CurrentState();
    return pState ? pState->pLineEdit.get() : nullptr;
}

// Dialog 0 with item 0 stands for no owner, so that pair does not count as a match even when the
// context is also 0 and 0.
bool OwnsCaret(const DialogSystem& s)
{
    return s.iCaretDialog == s.iContextDialog && s.iCaretItem == s.iContextItem &&
           (s.iCaretDialog != 0 || s.iCaretItem != 0);
}

// The bounds of the word (a run of one character class) at a position of the text.
void WordBounds(const char* psz, int32_t len, int32_t p, int32_t& iStart, int32_t& iEnd)
{
    // A position past the end falls on the last character, so a double click to the right of the
    // text picks the last word.
    p = std::clamp(p, 0, std::max(len - 1, 0));
    iStart = iEnd = p;
    if (len == 0)
        return;
    int8_t iClass = CharClass(psz[p]);
    while (iStart > 0 && CharClass(psz[iStart - 1]) == iClass)
        --iStart;
    // iEnd is one past the word. If letters share a class and the space has another, position 3 of
    // "ab cd" gives 3 to 5.
    while (iEnd < len && CharClass(psz[iEnd]) == iClass)
        ++iEnd;
}

} // namespace

// Shows the caret again only when HideCaret reports that it was visible, so a redraw does not turn
// on a caret that was off.
void RedrawEdit(DialogSystem& s)
{
    int16_t iShown = s.HideCaret();
    s.RedrawCurrentItem();
    if (iShown)
        s.ShowCaret();
}

namespace
{
// The edit buffer for a text: the maximum length and its NUL, with some room to spare.
void StartEditing(LineEditState& st, const char* psz, int32_t cchMax)
{
    // The limit is kept in 16 bits, hence the cap of 32767.
    st.cchMax = static_cast<int16_t>(std::clamp(cchMax, 0, 32767));
    // The buffer starts as all zeros, so the text copied in is already terminated. It is never
    // empty after this, even for an empty text, and that marks the field as being edited.
    st.buffer.assign(static_cast<size_t>(st.cchMax) + 10, 0);
    size_t cch = std::min(std::strlen(psz), static_cast<size_t>(st.cchMax));
    std::memcpy(st.buffer.data(), psz, cch);
    int32_t len = static_cast<int32_t>(cch);
    st.iAnchor = 0;
    st.iSelectionEnd = static_cast<int16_t>(len);
    // iCaret is a column within the visible part, so iCaret + iScroll is the position in the text.
    // With 10 columns and 14 characters the scroll is 4 and the caret column 10, which is position
    // 14, the end.
    if (st.cchWidth < len)
    {
        st.iCaret = st.cchWidth;
        st.iScroll = static_cast<int16_t>(len - st.cchWidth);
    }
    else
    {
        st.iScroll = 0;
        st.iCaret = static_cast<int16_t>(len);
    }
}
} // namespace

// Emptying the buffer is what ends the edit: drawing and input test for it. Callers must take the
// text out first. A drag still under way is ended too, or the pointer would stay captured by a
// field that no longer edits.
void StopEditing(DialogSystem& s, LineEditState& st)
{
    st.buffer.clear();
    st.buffer.shrink_to_fit();
    st.iCaret = -1;
    st.iAnchor = st.iSelectionEnd = -1;
    s.ReleaseTextCaret();
    s.ClearDialogFlags(kCaretHeld);
    if (s.TestItemStateFlags(kDragSelecting))
    {
        s.ClearItemStateFlags(kDragSelecting);
        s.bPointerCapture = false;
    }
}

int32_t DrawLineField(DialogSystem& s, const ItemMessage& m, const char* pszShown)
{
    ItemBox box = BoxOfMessage(s, m);
    if (box.uFlags & ItemFlag::kHidden)
        return 0;
    const char* pszCaption = s.GetItemString(*m.pBlock, m.item, 9);
    if (!pszCaption)
        return 1;
    int16_t font = static_cast<int16_t>(s.GetItemField(*m.pBlock, m.item, 10));
    // LayoutEditCaption shrinks box to the cells of the field; the line editor is given the whole
    // item box instead, because its text offset is counted from the item's corner.
    ItemBox item = box;
    LayoutEditCaption(s, box, pszCaption, font, true);
    LineEditState* pState = LineEditOf(s);
    // The live buffer is drawn only while this item also owns the caret; otherwise the stored text
    // is drawn, or just the caption when there is none.
    if (pState && !pState->buffer.empty() && OwnsCaret(s))
        DrawLineEditor(s, *pState, item, -1, -1, 2);
    else if (pszShown)
        DrawTextLineInBox(s, box, pszShown, font);
    return 0;
}

int32_t InitLineField(DialogSystem& s, const ItemMessage& m)
{
    uint32_t uFlags = static_cast<uint32_t>(s.GetItemField(*m.pBlock, m.item, 5));
    // An item that neither takes focus nor is hidden gets no edit state, so the later messages
    // that need one return 1 for it.
    if (!(uFlags & (ItemFlag::kTakesFocus | ItemFlag::kHidden)))
        return 0;
    const char* pszCaption = s.GetItemString(*m.pBlock, m.item, 9);
    ItemState* pItem = s.CurrentState();
    if (!pszCaption || !pItem)
        return 1;
    int16_t font = static_cast<int16_t>(s.GetItemField(*m.pBlock, m.item, 10));
    ItemBox box = BoxOfMessage(s, m);
    // Measures only; drawing is left to DrawLineField.
    LayoutEditCaption(s, box, pszCaption, font, false);
    s.AddItemRegion({box.left, box.top, box.right, box.bottom, 0, TextPointerForFont(s, font), 921});
    int16_t w, h;
    GetFontMetrics(s, font, w, h);
    auto pState = std::make_shared<LineEditState>();
    // Offsets are kept relative to the item's rectangle, and EditableItemInput adds the current
    // left edge back, so they hold if the item moves.
    pState->x = static_cast<int16_t>(box.left - m.rect[0]);
    // Centres one line of text: for a box from 10 to 25 and a height of 8, (25 - 10 - 8 + 1) >> 1
    // is 4, so the text starts at 14.
    pState->y = static_cast<int16_t>(box.top + ((box.bottom - box.top - h + 1) >> 1) - m.rect[1]);
    // Whole cells that fit: 80 pixels at 8 each give 10. cchMax is only a starting value, set
    // again when the field gains the focus.
    pState->cchWidth = pState->cchMax = static_cast<int16_t>((box.right - box.left + 1) / w);
    pState->ink = s.ResolveColour(s.GetItemField(*m.pBlock, m.item, 6));
    pState->paper = s.ResolveColour(s.GetItemField(*m.pBlock, m.item, 7));
    pState->font = font;
    pItem->pLineEdit = std::move(pState);
    return 0;
}

int32_t EditableItemInput(DialogSystem& s, const ItemMessage& m)
{
    LineEditState* pState = LineEditOf(s);
    if (!pState || !m.pEvent)
        return 1;
    // Focus and caret are checked before the empty buffer, so a field with nothing to edit must be
    // turned away by the caller, as EditFieldItem does.
    if (s.iFocusDialog != s.iContextDialog || s.iFocusItem != s.iContextItem)
        RaiseFatalInternalError("SYSTEM ERROR: Editable item does not own focus");
    if (!OwnsCaret(s))
        RaiseFatalInternalError("SYSTEM ERROR: Editable item does not own cursor");
    LineEditState& st = *pState;
    const DialogEvent& e = *m.pEvent;
    if (st.buffer.empty())
        return 0;
    int16_t w, h;
    GetFontMetrics(s, st.font, w, h);
    int32_t xText = m.rect[0] + st.x;
    // Half a cell is added so that the caret goes to the nearer edge of a character. With w 8 and
    // xText 100, x 103 gives column 0 and x 104 gives column 1, before the scroll is added.
    int32_t iColumn = (e.x + w / 2 - xText) / w + st.iScroll;
    if (e.x + w / 2 - xText < 0)
        iColumn = st.iScroll - 1; // left of the text, whatever the division rounds to
    bool bFirstHeld = e.iButtons & 1;
    bool bChanged = false;
    // Must come before the plain move branch, which would place the caret at once without the
    // delay. Idle events count as well, so this goes on while the pointer rests outside the text.
    if ((e.uKind == kMove || e.uKind == kIdle) && bFirstHeld && s.TestItemStateFlags(kDragSelecting) &&
        (iColumn < st.iScroll || iColumn > st.iScroll + st.cchWidth))
    {
        // Dragging beyond the visible text scrolls it a column at a time.
        if (e.uTime - st.uLastDragScroll >
            static_cast<uint32_t>(std::max<int16_t>(s.timing.iDragScrollMs, 0)))
        {
            st.uLastDragScroll = e.uTime;
            bChanged = PlaceLineCaret(s, st, st.iCaret + (iColumn < st.iScroll ? -1 : 1), 1);
        }
    }
    else if (e.uKind == kPress && (e.iCharacter & 1))
    {
        s.ClearItemStateFlags(kUntouched);
        bChanged = PlaceLineCaret(s, st, iColumn, e.iModifiers);
    }
    else if (e.uKind == kDoubleClick && (e.iCharacter & 1))
    {
        int32_t len = EditTextLength(st.buffer), iStart = 0, iEnd = len;
        // With modifier bit 4 the bounds stay at 0 and len, which selects the whole text instead
        // of a word.
        if (!(e.iModifiers & 4))
            WordBounds(st.buffer.data(), len, iColumn, iStart, iEnd);
        st.iAnchor = static_cast<int16_t>(iStart);
        st.iSelectionEnd = static_cast<int16_t>(iEnd);
        // -1 is passed wherever the selection has just been set by hand, while drags pass 1.
        PlaceLineCaret(s, st, iColumn, -1);
        bChanged = true;
    }
    else if (e.uKind == kMove && bFirstHeld)
    {
        if (!s.TestItemStateFlags(kDragSelecting))
        {
            s.SetItemStateFlags(kDragSelecting);
            s.bPointerCapture = true;
            // Starting the clock here makes the first scroll wait a full interval.
            st.uLastDragScroll = e.uTime;
        }
        bChanged = PlaceLineCaret(s, st, iColumn, 1);
    }
    else if (e.uKind == kRelease && (e.iCharacter & 1))
    {
        s.ClearItemStateFlags(kDragSelecting);
        s.bPointerCapture = false;
    }
    else if (e.uKind == kKey && e.iCharacter != -1)
    {
        int16_t iOut = 0;
        // A key the editor accepts ends the untouched state even if it changes nothing to redraw;
        // one it refuses goes back to the system.
        if (LineEditorKey(s, st, e.iCharacter, e.iKeyCode, e.iModifiers, iOut))
        {
            s.ClearItemStateFlags(kUntouched);
            bChanged = iOut != 0;
        }
        else
            s.ReturnKeyToSystem(e);
    }
    if (bChanged)
        RedrawEdit(s);
    return 0;
}

int32_t EditFieldItem(DialogSystem& s, ItemMessage& m)
{
    switch (m.iCode)
    {
    case ItemCode::kDraw:
        return DrawLineField(s, m, s.GetItemString(*m.pBlock, m.item, 11));
    case ItemCode::kInitialise:
        return InitLineField(s, m);
    case ItemCode::kInput:
    {
        // A field whose record holds no room for its text takes the focus with nothing to edit, and so
        // without the caret (below): its input is ignored, not taken for an editor that lost its caret (the
        // internal error that would end the player at a damaged dialog's first key).
        char* pszText = nullptr;
        s.ItemStringRoom(*const_cast<ResourceBlock*>(m.pBlock), m.item, 11, pszText);
        return pszText ? EditableItemInput(s, m) : 1;
    }
    case ItemCode::kFocusChange:
    {
        char* pszText = nullptr;
        int32_t cbRoom = s.ItemStringRoom(*const_cast<ResourceBlock*>(m.pBlock), m.item, 11, pszText);
        if (!pszText)
            return 0;
        LineEditState* pState = LineEditOf(s);
        // 2 means the field gains the focus; other values are treated as losing it.
        if (m.aiTail[0] == 2)
        {
            if (!pState)
                return 1;
            StartEditing(*pState, pszText, s.GetItemField(*m.pBlock, m.item, 13));
            uint32_t uFlags = static_cast<uint32_t>(s.GetItemField(*m.pBlock, m.item, 5));
            pState->iRightAligned = (uFlags & 0x200000u) ? 1 : 0;
            const char* pszClass = s.GetItemString(*m.pBlock, m.item, 12);
            CompileCharClass(pszClass ? pszClass : kDefaultCharClass, pState->map);
            s.SetItemStateFlags(kUntouched);
            s.SetDialogFlags(kCaretHeld);
            // The caret is taken before the redraw, since DrawLineField shows the editor only to
            // the caret's owner.
            s.TakeTextCaret();
            PlaceLineCaret(s, *pState, pState->iCaret + pState->iScroll, -1);
            RedrawEdit(s);
            return 0;
        }
        if (!pState || pState->buffer.empty())
            return 1;
        // Back into the field's own string: the field's maximum and the room its storage has both bound it.
        int32_t cch =
            std::min({EditTextLength(pState->buffer), static_cast<int32_t>(pState->cchMax), cbRoom - 1});
        // With 12 characters typed, a maximum of 10 and room for 9 bytes, 8 characters and the NUL
        // are stored. This has to precede StopEditing, which empties the buffer.
        std::memcpy(pszText, pState->buffer.data(), static_cast<size_t>(std::max(cch, 0)));
        pszText[std::max(cch, 0)] = 0;
        StopEditing(s, *pState);
        RedrawEdit(s);
        return 0;
    }
    }
    return 0;
}

// A number without a name is returned as digits in a static buffer that the next such call
// overwrites, so use or copy the result before then. Kinds other than 0 and 1 give null.
const char* NameOfNumber(DialogSystem& s, int32_t n, int32_t iKind)
{
    static char szNumber[16];
    if (iKind != 0 && iKind != 1)
        return nullptr;
    if (s.pNames)
        if (const char* psz = s.pNames->NameOf(iKind, n))
            return psz;
    std::snprintf(szNumber, sizeof szNumber, "%d", n);
    return szNumber;
}

// Ignores the case of ASCII letters. A name of the same length as the text wins at once, then the
// shortest name that begins with it: "bal" finds "Ball" before "Ballroom". Among equally short
// names the first listed is kept.
int32_t NumberOfName(DialogSystem& s, const char* psz, int32_t iKind)
{
    std::vector<DialogNameSource::Named> names;
    if ((iKind != 0 && iKind != 1) || !psz || !*psz || !s.pNames || !s.pNames->Names(iKind, names))
        return -1;
    auto lower = [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); };
    size_t cchText = std::min<size_t>(std::strlen(psz), kNameFieldLength);
    const DialogNameSource::Named* pBest = nullptr;
    size_t cchBest = 0;
    for (const DialogNameSource::Named& named : names)
    {
        size_t cchName = std::min<size_t>(named.strName.size(), kNameFieldLength);
        if (cchName < cchText)
            continue;
        bool bPrefix = true;
        for (size_t i = 0; i < cchText && bPrefix; ++i)
            bPrefix = lower(named.strName[i]) == lower(psz[i]);
        if (!bPrefix)
            continue;
        if (cchName == cchText)
            return named.iNumber;
        if (!pBest || cchName < cchBest)
            pBest = &named, cchBest = cchName;
    }
    // Typed digits are read as a number only when no name begins with them.
    return pBest ? pBest->iNumber : ParseEntryNumber(psz);
}

int32_t EditNameField(DialogSystem& s, const ItemMessage& m, int32_t n, int32_t iKind)
{
    LineEditState* pState = LineEditOf(s);
    if (!pState)
        return 1;
    ResourceBlock& block = *const_cast<ResourceBlock*>(m.pBlock);
    if (m.aiTail[0] == 2)
    {
        const char* pszName = NameOfNumber(s, s.GetItemField(block, m.item, n), iKind);
        pState->cchMax = kNameFieldLength;
        pState->buffer.assign(256, 0);
        size_t cch = pszName ? std::min(std::strlen(pszName), static_cast<size_t>(kNameFieldLength)) : 0;
        if (cch)
            std::memcpy(pState->buffer.data(), pszName, cch);
        int32_t len = static_cast<int32_t>(cch);
        pState->iAnchor = 0;
        pState->iSelectionEnd = static_cast<int16_t>(len);
        uint32_t uFlags = static_cast<uint32_t>(s.GetItemField(block, m.item, 5));
        pState->iRightAligned = (uFlags & 0x100000u) ? 0 : 1;
        if (len > pState->cchWidth)
        {
            pState->iScroll = static_cast<int16_t>(len - pState->cchWidth);
            pState->iCaret = pState->cchWidth;
        }
        else
            pState->iCaret = static_cast<int16_t>(len);
        CompileCharClass(kDefaultCharClass, pState->map);
        s.SetItemStateFlags(kUntouched);
        s.TakeTextCaret();
        PlaceLineCaret(s, *pState, len, -1);
        s.SetDialogFlags(kCaretHeld);
        RedrawEdit(s);
        return 0;
    }
    if (pState->buffer.empty())
        return 0;
    // Looking up an unedited name could change the value, since two numbers may share a name and
    // the lookup returns the first. After a failed lookup the buffer is kept and editing goes on.
    if (!s.TestItemStateFlags(kUntouched))
    {
        int16_t v = static_cast<int16_t>(NumberOfName(s, pState->buffer.data(), iKind));
        if (v == -1)
            return 1; // an empty text or no names to look in: the focus stays
        s.SetItemField(block, m.item, n, v);
    }
    StopEditing(s, *pState);
    RedrawEdit(s);
    return 0;
}

int32_t NameFieldItem(DialogSystem& s, ItemMessage& m, int32_t iKind)
{
    switch (m.iCode)
    {
    case ItemCode::kDraw:
        return DrawLineField(s, m, NameOfNumber(s, s.GetItemField(*m.pBlock, m.item, 11), iKind));
    case ItemCode::kInitialise:
        return InitLineField(s, m);
    case ItemCode::kInput:
        // Handled ahead of the shared input, so Escape is not offered to the line editor or
        // returned to the system while the field is being edited.
        if (m.pEvent && m.pEvent->uKind == kKey && m.pEvent->iCharacter == 27)
        {
            // Escape gives the field back its current value.
            LineEditState* pState = LineEditOf(s);
            if (!pState)
                return 1;
            if (pState->buffer.empty())
                return 0;
            const char* pszName = NameOfNumber(s, s.GetItemField(*m.pBlock, m.item, 11), iKind);
            int32_t len = EditTextLength(pState->buffer);
            ReplaceTextRange(pState->buffer, pState->cchMax, 0, len, pszName,
                             static_cast<int32_t>(std::min(std::strlen(pszName), size_t{kNameFieldLength})));
            // Marked untouched again, so leaving the field now keeps the stored number without a
            // lookup.
            s.SetItemStateFlags(kUntouched);
            RedrawEdit(s);
            return 0;
        }
        return EditableItemInput(s, m);
    case ItemCode::kFocusChange:
        return EditNameField(s, m, 11, iKind);
    }
    return 0;
}

void InstallEditFieldHandlers(DialogSystem& s)
{
    // Types 9 and 10 share one handler and differ only in the kind of name, 0 or 1, that they pass
    // on.
    s.handlers[8] = EditFieldItem;
    s.handlers[9] = [](DialogSystem& s, ItemMessage& m) { return NameFieldItem(s, m, 0); };
    s.handlers[10] = [](DialogSystem& s, ItemMessage& m) { return NameFieldItem(s, m, 1); };
}

} // namespace Quillomere
