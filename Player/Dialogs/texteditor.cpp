// The text-editor dialog: its record in a data area of its own and the loop around "EDIT_T_TEXT2".
#include "Dialogs/texteditor.h"
#include "Engine/bytes.h"
#include "Engine/clock.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Quillomere
{

namespace
{
// Builds a text-editor record as one growable byte area, with fields at fixed byte offsets and
// strings named by their offset from its start. CreateTextEditor lays out the record and appends
// the text, and the setters add a selection and further strings. RunTextEditor binds the area as
// the dialog system's current data, reopens the dialog until an answer ends the loop, and then
// puts the former data area back. Appending can move the bytes, so strings have to be set before
// the run and not during it.
constexpr uint32_t kEmptyString = kTextEditorRecordLength;
// Two zero bytes, at 70 and 71, hold the empty string, so the text starts at 72.
constexpr uint32_t kText = kEmptyString + 2;

// Appends a string to the area and gives its offset.
uint32_t AppendString(std::vector<uint8_t>& data, const char* psz)
{
    // The size before the append is where the string begins: "abc" added to 72 bytes gives 72 and
    // leaves 76. A null pointer adds a lone terminator.
    uint32_t off = static_cast<uint32_t>(data.size());
    size_t cch = psz ? std::strlen(psz) : 0;
    data.insert(data.end(), psz, psz + cch);
    data.push_back(0);
    return off;
}

// The bytes of the string an offset of the record names, bounded by the area.
std::string StringAt(const std::vector<uint8_t>& data, uint32_t off)
{
    if (off >= data.size())
        return {};
    const uint8_t* pb = data.data() + off;
    // A string without a terminator ends with the area.
    const void* pEnd = std::memchr(pb, 0, data.size() - off);
    return std::string(reinterpret_cast<const char*>(pb),
                       pEnd ? static_cast<const uint8_t*>(pEnd) - pb : data.size() - off);
}
} // namespace

std::string TextEditorRecord::Text() const
{
    return data.size() >= kTextEditorRecordLength ? StringAt(data, LoadU32(data.data() + 4)) : std::string();
}

std::unique_ptr<TextEditorRecord> CreateTextEditor(DialogSystem& s, int32_t a, const char* pszText, int32_t c,
                                                   int16_t d)
{
    int32_t iMode = s.FindDialogByName("EDIT_T_TEXT2") ? 2 : s.FindDialogByName("EDIT_T_TEXT1") ? 1 : 0;
    if (!iMode)
        return nullptr;
    try
    {
        auto pRecord = std::make_unique<TextEditorRecord>();
        std::vector<uint8_t>& data = pRecord->data;
        data.assign(kText, 0);
        AppendString(data, pszText);
        // Taken only after the append, which may have moved the area.
        uint8_t* pb = data.data();
        StoreI32(pb + 0, a);
        StoreU32(pb + 4, kText);
        StoreI32(pb + 8, iMode);
        StoreI32(pb + 12, 0);
        // -1 at both ends means no selection; RunTextEditor counts a block as selected only when
        // both are at least 0 and differ.
        StoreI32(pb + 16, -1);
        StoreI32(pb + 20, -1);
        StoreI32(pb + 32, c);
        // These fields name a terminated string from the start. SetTextEditorStrings replaces
        // those at 40, 44 and 56, and RunTextEditor those at 60 and 64.
        for (uint32_t off : {40u, 44u, 56u, 60u, 64u})
            StoreU32(pb + off, kEmptyString);
        StoreI16(pb + 54, 1);
        StoreI16(pb + 68, d);
        return pRecord;
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void SetTextEditorSelection(TextEditorRecord& r, int32_t iCursor, int32_t iStart, int32_t iEnd)
{
    StoreI32(r.data.data() + 12, iCursor);
    StoreI32(r.data.data() + 16, iStart);
    StoreI32(r.data.data() + 20, iEnd);
}

void SetTextEditorStrings(TextEditorRecord& r, const char* psz40, const char* psz44, const char* psz56)
{
    // The three appends come before the stores because each may move the area; offsets survive
    // that, pointers would not. Strings set earlier stay in the area, so repeated calls make it
    // grow.
    uint32_t a = AppendString(r.data, psz40), b = AppendString(r.data, psz44),
             c = AppendString(r.data, psz56);
    StoreU32(r.data.data() + 40, a);
    StoreU32(r.data.data() + 44, b);
    StoreU32(r.data.data() + 56, c);
    StoreI16(r.data.data() + 54, 1);
}

void FreeTextEditor(std::unique_ptr<TextEditorRecord>& record)
{
    record.reset();
}

int32_t RunTextEditor(DialogSystem& s, TextEditorRecord* pRecord,
                      const std::function<int32_t(const char*, int32_t)>& blockOutput)
{
    if (!pRecord || pRecord->data.size() < kTextEditorRecordLength)
        return kAnswerCancel;
    std::vector<uint8_t>& data = pRecord->data;
    // The two 40-byte buffers go in before the area is bound: binding takes its address.
    for (uint32_t off : {60u, 64u})
    {
        // With 80 bytes in the area, the field at 60 gets 80 and the one at 64 gets 120. A further
        // run appends two new buffers.
        StoreU32(data.data() + off, static_cast<uint32_t>(data.size()));
        data.insert(data.end(), 40, 0);
    }
    DataArea previous = s.currentData;
    s.currentData = DataArea{data.data(), static_cast<uint32_t>(data.size())};
    auto focusItem4 = [&s]
    {
        if (s.Entry(s.iFocusDialog))
            s.SetFocus(s.iFocusDialog, 4);
    };
    int32_t iAnswer = kAnswerCancel;
    for (;;)
    {
        iAnswer = s.OpenDialogue("EDIT_T_TEXT2");
        if (iAnswer == -1)
        {
            // Not while a button is held: the item pressed keeps the focus until its release.
            if (!s.uLastEventKey && !s.iLastEventButtons)
                focusItem4();
            // The dialog is non-modal and comes back after every event: the shell lives on and the clock
            // waits between passes here. A dialog that cannot loop in this frame is not waited for.
            if (!s.bInFrame || s.open.empty())
                break;
            // A pump that answers false ends the run as a Cancel, and the dialog is not opened
            // again.
            if (s.pumpMessages && !s.pumpMessages())
            {
                iAnswer = kAnswerCancel;
                break;
            }
            if (s.pClock)
                s.pClock->Sleep(s.uIdleMs);
            continue;
        }
        if (iAnswer == kAnswerBlock)
        {
            // Text and selection are read before the child dialog opens, so the block is cut from
            // the text as it stood when it was asked for.
            std::string strText = pRecord->Text();
            int32_t iStart = LoadI32(data.data() + 16), iEnd = LoadI32(data.data() + 20);
            int32_t cchText = static_cast<int32_t>(strText.size());
            std::string strChosen;
            bool bChosen = true;
            if (iStart >= 0 && iEnd >= 0 && iStart != iEnd)
            {
                s.OpenNextAsChild();
                int32_t iWhich = s.OpenDialogue("EDIT_T_CPRBLCK");
                // The ends may stand in either order or beyond the text: 9 and 4 over 7 characters
                // give 4 and 7, a block of 3.
                int32_t lo = std::clamp(std::min(iStart, iEnd), 0, cchText);
                int32_t hi = std::clamp(std::max(iStart, iEnd), 0, cchText);
                if (iWhich == kAnswerBlockSelection)
                    strChosen = strText.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
                else if (iWhich == kAnswerBlockWhole)
                    strChosen = strText;
                else
                    bChosen = false;
            }
            else if (s.ShowAlert(SystemString(262), 2, 3) == kAnswerCancel)
                bChosen = false;
            else
                strChosen = strText;
            // bChosen tells a declined operation from an empty text, which is still handed on.
            // Without a hook the alert comes up as it does for a hook that answers 0.
            if (bChosen &&
                (!blockOutput || !blockOutput(strChosen.data(), static_cast<int32_t>(strChosen.size()))))
                s.ShowAlert(SystemString(263), 2, 1);
            continue;
        }
        if (iAnswer == kAnswerEditorClose)
        {
            s.CloseDialogue(s.iFocusDialog);
            break;
        }
        if (iAnswer == kAnswerFirst || iAnswer == kAnswerCancel)
            break;
        focusItem4();
    }
    // Each break of the loop leads here, so the binding to this record's bytes is gone before the
    // caller can free the record.
    s.currentData = previous;
    return iAnswer;
}

} // namespace Quillomere
