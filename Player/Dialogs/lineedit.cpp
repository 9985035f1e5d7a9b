// The one-line text editor, its word moves, and the engine clipboard that its copy, cut and paste use.
#include "Dialogs/lineedit.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Quillomere
{

namespace EditKey
{
bool IsHome(int16_t k)
{
    return k == 0x47 || k == 0x67 || k == -105;
}
bool IsEnd(int16_t k)
{
    return k == 0x4F || k == 0x6F || k == -107;
}
bool IsUp(int16_t k)
{
    return k == 0x48 || k == 0x68 || k == -83;
}
bool IsDown(int16_t k)
{
    return k == 0x50 || k == 0x70 || k == -79;
}
bool IsPageUp(int16_t k)
{
    return k == 0x49 || k == 0x69;
}
bool IsPageDown(int16_t k)
{
    return k == 0x51 || k == 0x71;
}
bool IsLeft(int16_t k)
{
    return k == 0x4B || k == 0x6B;
}
bool IsRight(int16_t k)
{
    return k == 0x4D || k == 0x6D;
}
bool IsInsert(int16_t k)
{
    return k == 0x52 || k == 0x72;
}
bool IsDelete(int16_t k)
{
    return k == 0x53 || k == 0x73;
}
} // namespace EditKey

int16_t DialogSystem::SetClipboardText(const char* pb, int32_t n)
{
    if (n < 0 || (n > 0 && !pb))
        return 0;
    try
    {
        // The 16 spare zero bytes end the text with a NUL even when the copied range has none, as
        // with a selection in the middle of an edit buffer. Building the block apart from the
        // clipboard keeps the old contents when the allocation throws.
        std::vector<uint8_t> block(static_cast<size_t>(n) + 16, 0);
        std::memcpy(block.data(), pb, static_cast<size_t>(n));
        clipboard = std::move(block);
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
    iClipboardKind = 5;
    return 1;
}

// The pointer leads into the clipboard's own storage, so the next SetClipboardText makes it
// invalid. An empty copied text still gives a pointer, because its block holds the 16 zero bytes.
const char* DialogSystem::ClipboardText() const
{
    return iClipboardKind == 5 && !clipboard.empty() ? reinterpret_cast<const char*>(clipboard.data())
                                                     : nullptr;
}

int32_t EditTextLength(const std::vector<char>& buffer)
{
    const void* pEnd = std::memchr(buffer.data(), 0, buffer.size());
    return pEnd ? static_cast<int32_t>(static_cast<const char*>(pEnd) - buffer.data())
                : static_cast<int32_t>(buffer.size());
}

int16_t ReplaceTextRange(std::vector<char>& buffer, int32_t cchMax, int32_t iFrom, int32_t iTo,
                         const char* pch, int32_t cch)
{
    if (buffer.empty() || cch < 0)
        return 0;
    int32_t len = EditTextLength(buffer);
    iTo = std::min(iTo, len);
    iFrom = std::max(iFrom, 0);
    if (iFrom > iTo)
        std::swap(iFrom, iTo);
    // The swap can bring an iFrom beyond the text into iTo. With 5 characters, a range of 10 to 3
    // becomes 3 to 10 and then 3 to 5.
    iTo = std::min(iTo, len);
    // 64 bits keep the sum from overflowing. Replacing 1 to 3 of 5 characters by 4 new ones gives
    // 5 - 2 + 4 = 7, which needs a cchMax of 7 and a buffer of 8.
    int64_t cchNew = int64_t{len} - (iTo - iFrom) + cch;
    // The buffer bounds the text as well as the field's maximum, with room for the NUL.
    if (cchNew > cchMax || cchNew + 1 > static_cast<int64_t>(buffer.size()))
        return 0;
    // The tail moves before the new text is copied, or it would be overwritten; its old and new
    // places may overlap, hence memmove. The old NUL stays behind, since the last write sets one
    // at the new length.
    if (cch != iTo - iFrom)
        std::memmove(buffer.data() + iFrom + cch, buffer.data() + iTo, static_cast<size_t>(len - iTo));
    if (cch)
        std::memcpy(buffer.data() + iFrom, pch, static_cast<size_t>(cch));
    buffer[static_cast<size_t>(cchNew)] = 0;
    return 1;
}

int16_t PlaceLineCaret(DialogSystem& s, LineEditState& st, int32_t p, int32_t iModifiers)
{
    int32_t len = EditTextLength(st.buffer);
    p = std::clamp(p, 0, len);
    int16_t iOldScroll = st.iScroll;
    // A text that fits needs no scrolling. Right aligned, 3 characters in a width of 10 give a
    // scroll of 3 - 10 = -7, so the first one appears in column 7.
    if (st.cchWidth >= len)
        st.iScroll = static_cast<int16_t>(st.iRightAligned ? len - st.cchWidth : 0);
    else if (p > st.iScroll + st.cchWidth)
        st.iScroll = static_cast<int16_t>(p - st.cchWidth);
    else if (p < st.iScroll)
        st.iScroll = static_cast<int16_t>(p);
    int16_t w, h;
    GetFontMetrics(s, st.font, w, h);
    s.SetCaretAppearance(0, 0, st.ink, st.paper, st.font);
    // The caret may stand just behind the last column: in a longer text with a width of 10 and no
    // scroll, position 10 leaves the scroll alone and 12 makes it 2.
    s.SetCaretPosition(static_cast<int16_t>((p - st.iScroll) * w + st.x - 1), st.y);
    s.ShowCaret();
    int16_t iResult = st.iScroll != iOldScroll;
    if (iModifiers != -1)
    {
        if (iModifiers & 3)
        {
            // A new selection starts at the caret's old place, so iCaret may change only after
            // this.
            if (st.iAnchor == -1)
                st.iAnchor = st.iCaret;
            st.iSelectionEnd = static_cast<int16_t>(p);
            st.iCaret = static_cast<int16_t>(p);
            return 1;
        }
        if (st.iAnchor != -1 || st.iSelectionEnd != -1)
        {
            st.iAnchor = st.iSelectionEnd = -1;
            iResult = 1;
        }
    }
    st.iCaret = static_cast<int16_t>(p);
    return iResult;
}

EditOp EditOperation(int16_t c, int16_t k, int16_t m)
{
    using namespace EditKey;
    // The order of the tests matters. Delete and insert count only without a character, while the
    // control letters are recognised whatever c holds, and before the test that turns keys held
    // with bit 4 or 8 into moves.
    if (c == 0 && IsDelete(k))
        return m & 3 ? EditOp::kCut : EditOp::kDelete;
    if (c == 0 && IsInsert(k) && (m & 3))
        return EditOp::kPaste;
    if (c == 0 && k == kCopy)
        return EditOp::kCopy;
    if ((m & 4) && (k == kC || k == kX || k == kV))
        return k == kC ? EditOp::kCopy : k == kX ? EditOp::kCut : EditOp::kPaste;
    if ((m & 0xC) || c == 0)
        return EditOp::kMove;
    return c == 8 ? EditOp::kBackspace : EditOp::kCharacter;
}

int16_t LineEditorKey(DialogSystem& s, LineEditState& st, int16_t c, int16_t k, int16_t m, int16_t& iOut)
{
    using namespace EditKey;
    if (st.buffer.empty())
        return 0;
    int32_t lo = st.iCaret, hi = st.iCaret;
    if (st.iAnchor != -1)
    {
        lo = std::min(st.iAnchor, st.iSelectionEnd);
        hi = std::max(st.iAnchor, st.iSelectionEnd);
    }
    int32_t len = EditTextLength(st.buffer);
    lo = std::clamp(lo, 0, len);
    hi = std::clamp(hi, 0, len);
    EditOp op = EditOperation(c, k, m);

    // The text that replaces [lo, hi).
    std::vector<char> insert;
    uint8_t mapped = 0;
    switch (op)
    {
    case EditOp::kMove:
    {
        int32_t iTarget;
        const char* psz = st.buffer.data();
        if (IsLeft(k))
            iTarget = st.iCaret - 1;
        else if (k == kWordLeft)
            iTarget = PreviousWordStart(psz, st.iCaret);
        else if (IsRight(k))
            iTarget = st.iCaret + 1;
        else if (k == kWordRight)
            iTarget = NextWordStart(psz, st.iCaret);
        else if (IsHome(k))
            iTarget = 0;
        else if (IsEnd(k))
            iTarget = st.cchMax;
        else
        {
            if (k != 0)
                iOut = k;
            return 0;
        }
        // Targets may lie outside the text, such as -1 for left at the start or cchMax for end;
        // PlaceLineCaret clamps them. iOut changes only when a redraw is due.
        if (int16_t iPlaced = PlaceLineCaret(s, st, iTarget, m))
            iOut = iPlaced;
        return 1;
    }
    case EditOp::kBackspace:
        // A selection is deleted as a whole; only an empty range grows to one character. At the
        // start of the text it stays empty, and the key still counts as used.
        if (lo == hi && st.iCaret > 0)
            lo = st.iCaret - 1, hi = st.iCaret;
        break;
    case EditOp::kDelete:
        if (lo == hi && st.iCaret < len)
            lo = st.iCaret, hi = st.iCaret + 1;
        break;
    case EditOp::kCopy:
    case EditOp::kCut:
        if (lo == hi)
            return 1;
        // A cut removes the text only once the clipboard has taken it, so a failed copy loses
        // nothing.
        if (!s.SetClipboardText(st.buffer.data() + lo, hi - lo) || op == EditOp::kCopy)
            return 1;
        break;
    case EditOp::kPaste:
    {
        const char* psz = s.ClipboardText();
        if (!psz)
            return 1;
        // The pasted text ends at its first refused character, and is cut to what the field has room for.
        int32_t cchRoom = std::max(
            0, std::min<int32_t>(st.cchMax, static_cast<int32_t>(st.buffer.size()) - 1) - (len - (hi - lo)));
        size_t cbClip = s.clipboard.size();
        for (size_t i = 0; i < cbClip && psz[i] && static_cast<int32_t>(insert.size()) < cchRoom; ++i)
        {
            uint8_t ch = st.map[static_cast<uint8_t>(psz[i])];
            if (!ch)
                break;
            insert.push_back(static_cast<char>(ch));
        }
        break;
    }
    case EditOp::kCharacter:
        mapped = st.map[static_cast<uint8_t>(c)];
        if (!mapped)
            return 0;
        insert.push_back(static_cast<char>(mapped));
        break;
    }
    // Only a typed character leaves mapped non-zero, so a full field hands that character back in
    // iOut. One that the map refuses has already returned, with iOut unchanged.
    if (!ReplaceTextRange(st.buffer, st.cchMax, lo, hi, insert.data(), static_cast<int32_t>(insert.size())))
    {
        iOut = mapped;
        return 0;
    }
    // Passing 0 instead of m clears the selection; a shift key held for a capital letter would
    // otherwise extend it.
    PlaceLineCaret(s, st, lo + static_cast<int32_t>(insert.size()), 0);
    iOut = 1;
    return 1;
}

void DrawLineEditor(DialogSystem& s, LineEditState& st, const ItemBox& item, int16_t iFrom, int16_t iTo,
                    uint8_t)
{
    if (st.buffer.empty() || !s.pSurface || st.cchWidth <= 0)
        return;
    // The field shows one line: the text ends at its first carriage return or its maximum length.
    int32_t n = EditTextLength(st.buffer);
    if (char* pcr = static_cast<char*>(std::memchr(st.buffer.data(), 13, static_cast<size_t>(n))))
        n = static_cast<int32_t>(pcr - st.buffer.data());
    n = std::clamp<int32_t>(n, 0, st.cchMax);
    // The cut is made in the edit buffer itself, not just in the drawing, so later keys work on
    // the shortened text.
    if (static_cast<size_t>(n) < st.buffer.size())
        st.buffer[static_cast<size_t>(n)] = 0;
    int32_t g = std::max<int32_t>(std::min(iFrom, iTo), 0);
    int32_t e = std::max(iFrom, iTo);
    if (e < 0 || e >= st.cchWidth)
        e = st.cchWidth - 1;
    int32_t lo = INT32_MAX, hi = INT32_MAX;
    if (st.iAnchor >= 0 && st.iSelectionEnd >= 0 && st.iAnchor != st.iSelectionEnd)
    {
        lo = std::min(st.iAnchor, st.iSelectionEnd) - st.iScroll;
        hi = std::max(st.iAnchor, st.iSelectionEnd) - st.iScroll;
    }
    std::vector<char> line(static_cast<size_t>(st.cchWidth), ' ');
    for (int32_t col = g; col <= e; ++col)
    {
        int32_t i = col + st.iScroll;
        line[static_cast<size_t>(col)] = i >= 0 && i < n ? st.buffer[static_cast<size_t>(i)] : ' ';
    }
    int16_t w, h;
    GetFontMetrics(s, st.font, w, h);
    while (g <= e)
    {
        bool bSelected = g >= lo && g < hi;
        // Each pass draws one run of equal colours. With 10 columns, lo at 3 and hi at 6, the runs
        // are 0 to 2, 3 to 5 and 6 to 9. Without a selection lo is beyond every column, which
        // leaves a single plain run.
        int32_t iRunEnd = g < lo ? lo - 1 : g < hi ? hi - 1 : e;
        iRunEnd = std::min(iRunEnd, e);
        uint8_t ink = static_cast<uint8_t>(bSelected ? st.paper : st.ink);
        uint8_t paper = static_cast<uint8_t>(bSelected ? st.ink : st.paper);
        s.pSurface->FillRect(item.left + st.x + g * w, item.top + st.y,
                             item.left + st.x + (iRunEnd + 1) * w - 1, item.top + st.y + h - 1, paper, 6);
        s.pSurface->Text(item.left + st.x + g * w, item.top + st.y, ink, paper, st.font, line.data() + g,
                         iRunEnd - g + 1);
        g = iRunEnd + 1;
    }
}

int8_t CharClass(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
        return 0;
    if (c == ' ')
        return -1;
    return c == 0 ? 2 : 1;
}

int32_t PreviousWordStart(const char* psz, int32_t p)
{
    if (!psz || p <= 0)
        return 0;
    p = std::min<int32_t>(p, static_cast<int32_t>(std::strlen(psz)));
    // Blanks before p are skipped first, then the run of one class in front of them. In "ab, cd"
    // position 4 goes to 2, the comma, and 2 goes to 0.
    while (p > 0 && psz[p - 1] == ' ')
        --p;
    if (p == 0)
        return 0;
    int8_t iClass = CharClass(psz[p - 1]);
    while (p > 0 && CharClass(psz[p - 1]) == iClass)
        --p;
    return p;
}

int32_t NextWordStart(const char* psz, int32_t p)
{
    if (!psz)
        return 0;
    int32_t len = static_cast<int32_t>(std::strlen(psz));
    p = std::clamp(p, 0, len);
    if (psz[p] == 0)
        return p;
    int8_t iClass = CharClass(psz[p]);
    while (psz[p] && CharClass(psz[p]) == iClass)
        ++p;
    while (psz[p] == ' ')
        ++p;
    return p;
}

} // namespace Quillomere
