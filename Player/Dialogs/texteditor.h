// The text-editor dialog that add-ins and the behaviour language open over a text: its record, which the
// dialog's fields address, and the loop that serves it, with the block operation that hands the selected or
// the whole text on.
#pragma once

#include "Dialogs/dialogsystem.h"

#include <functional>
#include <memory>

namespace Quillomere
{

// The record and the strings it points at, in one data area: the 70 record bytes first, then an empty
// string, the text and the strings set later. Pointers in the record are offsets into the area.
struct TextEditorRecord
{
    std::vector<uint8_t> data;
    // The text as the dialog left it.
    std::string Text() const;
};

inline constexpr int32_t kTextEditorRecordLength = 70;
inline constexpr int32_t kAnswerBlock = 0x10000003, kAnswerBlockSelection = 0x10000004,
                         kAnswerBlockWhole = 0x10000005, kAnswerEditorClose = 0x54000001;

// Null when neither text-editor dialog exists or memory runs out.
std::unique_ptr<TextEditorRecord> CreateTextEditor(DialogSystem& system, int32_t a, const char* pszText,
                                                   int32_t c, int16_t d);
void SetTextEditorSelection(TextEditorRecord& record, int32_t iCursor, int32_t iStart, int32_t iEnd);
void SetTextEditorStrings(TextEditorRecord& record, const char* psz40, const char* psz44, const char* psz56);
void FreeTextEditor(std::unique_ptr<TextEditorRecord>& record);
// Serves the dialog until OK, Cancel or a close answer: that answer (Cancel for a null record). A block
// operation hands its bytes to the hook; a hook that answers 0 failed and an alert says so.
int32_t RunTextEditor(DialogSystem& system, TextEditorRecord* pRecord,
                      const std::function<int32_t(const char*, int32_t)>& blockOutput = {});

} // namespace Quillomere
