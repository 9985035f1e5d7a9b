// The text-editor dialog: its record, and the loop that answers OK or Cancel and hands a block of the text
// to its hook.
#include "Dialogs/systemtexts.h"
#include "Dialogs/tests/dialog_fixture.h"
#include "Dialogs/texteditor.h"
#include "Engine/clock.h"

#include <deque>

namespace Quillomere::Test
{
namespace
{

// A user who clicks items of named dialogs in turn, one step a pump: over the item (the pointer leaves one
// region and enters the next on two polls), press, release.
struct EditorBench : DialogBench
{
    ResourceBlock systemBlock{
        std::vector<uint8_t>(SystemResourceBytes().begin(), SystemResourceBytes().end())};
    ManualClock clock;
    ScriptedDialogInput input;
    ScriptedAlertPresenter alerts;
    std::deque<std::pair<std::string, int32_t>> clicks;
    // Counts the pumps spent on the front click, 0 to 3, and returns to 0 when that click leaves
    // the queue.
    int32_t iPhase = 0;
    EditorBench()
    {
        // The system holds plain addresses of these members and the pump captures this, so a bench
        // must stay where it was built: a copy would still use the first one's clock, input and
        // queue.
        system.pSystemBlock = &systemBlock;
        system.pClock = &clock;
        system.pInput = &input;
        system.pAlerts = &alerts;
        system.pumpMessages = [this]
        {
            // With the queue used up, the pointer and button stay as the last release left them.
            // The pump answers true below 20000 ms and false from there on, which bounds a run
            // that no click closes.
            if (clicks.empty())
                return clock.Milliseconds() < 20000;
            // When no open dialog has the wanted name, the click and its phase wait for a later
            // pump. A test can therefore queue clicks for a dialog that an earlier click has yet
            // to open.
            for (int32_t d = 1; d <= static_cast<int32_t>(system.open.size()); ++d)
            {
                const OpenDialog& entry = system.open[d - 1];
                if (system.GetItemString(*entry.pBlock, entry.dialog, 9) != clicks.front().first)
                    continue;
                const ItemState& item = entry.states[clicks.front().second];
                // The middle of the item's rectangle: left 10 and right 30 give x 20.
                input.x = static_cast<int16_t>((item.left + item.right) / 2);
                input.y = static_cast<int16_t>((item.top + item.bottom) / 2);
                // Phases 0 and 1 hover, 2 holds the button down and 3 lets it go, so one click
                // takes four pumps.
                input.iButtons = iPhase == 2 ? 1 : 0;
                if (++iPhase == 4)
                {
                    iPhase = 0;
                    clicks.pop_front();
                }
            }
            return clock.Milliseconds() < 20000;
        };
    }
};

TEST(TextEditor, TheRecordHoldsTheTextAndTheDialogsMode)
{
    EditorBench bench;
    auto pRecord = CreateTextEditor(bench.system, 7, "hello world", 99, 3);
    ASSERT_NE(pRecord, nullptr);
    const uint8_t* pb = pRecord->data.data();
    EXPECT_EQ(LoadI32(pb), 7);
    EXPECT_EQ(LoadI32(pb + 8), 2) << "EDIT_T_TEXT2 exists";
    // A fresh record has no selection, stored as -1 and -1.
    EXPECT_EQ((std::array{LoadI32(pb + 12), LoadI32(pb + 16), LoadI32(pb + 20)}), (std::array{0, -1, -1}));
    EXPECT_EQ(LoadI32(pb + 32), 99);
    EXPECT_EQ(LoadI16(pb + 54), 1);
    EXPECT_EQ(LoadI16(pb + 68), 3);
    EXPECT_EQ(pRecord->Text(), "hello world");
    SetTextEditorSelection(*pRecord, 4, 2, 5);
    EXPECT_EQ(LoadI32(pRecord->data.data() + 16), 2);
    SetTextEditorStrings(*pRecord, "a", "bc", "def");
    // The values at 40, 44 and 56 are offsets from the start of the record, not pointers. The base
    // is read from data again because pb would be stale if storing the strings had moved the
    // buffer.
    for (auto [off, str] : {std::pair{40u, "a"}, {44u, "bc"}, {56u, "def"}})
        EXPECT_STREQ(
            reinterpret_cast<const char*>(pRecord->data.data() + LoadU32(pRecord->data.data() + off)), str);
    // Freeing also clears the caller's pointer.
    FreeTextEditor(pRecord);
    EXPECT_EQ(pRecord, nullptr);

    // This bench has no system block to find the editor's dialogs in, so there is no record, and
    // running without one counts as Cancel.
    DialogBench none;
    EXPECT_EQ(CreateTextEditor(none.system, 0, "x", 0, 0), nullptr) << "without its dialogs";
    EXPECT_EQ(RunTextEditor(none.system, nullptr), kAnswerCancel);
}

TEST(TextEditor, TheBlockOperationHandsTheSelectionOrTheWholeTextToItsHook)
{
    struct Case
    {
        const char* pszWhat;
        // The end is exclusive: 2 and 5 in "hello world" cover characters 2, 3 and 4, "llo".
        int32_t iStart, iEnd;
        std::vector<std::pair<std::string, int32_t>> clicks;
        int32_t iHookAnswer;
        int32_t iAnswer;
        std::vector<std::string> blocks;
        size_t cAlerts;
    };
    // In EDIT_T_TEXT2 item 3 starts the block operation, 2 closes with kAnswerFirst and 4 cancels.
    // In EDIT_T_CPRBLCK item 2 takes the selection and 3 the whole text.
    const Case cases[] = {
        {"the selection",
         2,
         5,
         {{"EDIT_T_TEXT2", 3}, {"EDIT_T_CPRBLCK", 2}, {"EDIT_T_TEXT2", 2}},
         1,
         kAnswerFirst,
         {"llo"},
         0},
        {"the whole text",
         5,
         2,
         {{"EDIT_T_TEXT2", 3}, {"EDIT_T_CPRBLCK", 3}, {"EDIT_T_TEXT2", 4}},
         1,
         kAnswerCancel,
         {"hello world"},
         0},
        {"a hook that fails is reported",
         2,
         5,
         {{"EDIT_T_TEXT2", 3}, {"EDIT_T_CPRBLCK", 2}, {"EDIT_T_TEXT2", 2}},
         0,
         kAnswerFirst,
         {"llo"},
         1},
        {"no selection asks first, and Escape ends the operation",
         -1,
         -1,
         {{"EDIT_T_TEXT2", 3}, {"EDIT_T_TEXT2", 2}},
         1,
         kAnswerFirst,
         {},
         1},
    };
    for (const Case& c : cases)
    {
        EditorBench bench;
        // Only the address matters here: a recognisable binding to compare with after the run.
        DataArea before{reinterpret_cast<uint8_t*>(&bench), 4};
        bench.system.currentData = before;
        bench.clicks.assign(c.clicks.begin(), c.clicks.end());
        auto pRecord = CreateTextEditor(bench.system, 0, "hello world", 0, 0);
        SetTextEditorSelection(*pRecord, 0, c.iStart, c.iEnd);
        std::vector<std::string> blocks;
        int32_t iAnswer = RunTextEditor(bench.system, pRecord.get(),
                                        [&](const char* pch, int32_t cch)
                                        {
                                            // The hook gets a pointer and a length, so the block
                                            // is copied by count and not up to a terminator.
                                            blocks.emplace_back(pch, static_cast<size_t>(cch));
                                            return c.iHookAnswer;
                                        });
        EXPECT_EQ(iAnswer, c.iAnswer) << c.pszWhat;
        EXPECT_EQ(blocks, c.blocks) << c.pszWhat;
        EXPECT_EQ(bench.alerts.shown.size(), c.cAlerts) << c.pszWhat;
        // A click left over would mean that its dialog never opened.
        EXPECT_TRUE(bench.clicks.empty()) << c.pszWhat;
        EXPECT_EQ(bench.system.currentData.pb, before.pb) << c.pszWhat << ": the previous binding is back";
        EXPECT_TRUE(bench.system.open.empty()) << c.pszWhat;
    }
}

} // namespace
} // namespace Quillomere::Test
