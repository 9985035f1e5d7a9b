// The shell's native dialogs in the running player: the engine's dialog routing reaching the substitutes
// over the engine's own blocks, the setup sheet, the programs' alert boxes on the frame, help, and the quit
// command ending the player.
#include "playerfixture.h"

#include "dialogengine.h"

#include "Engine/arena.h"
#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Rxl/enginebinding.h"
#include "ShellDialogs/displaysettings.h"
#include "ShellDialogs/pickers.h"
#include "ShellDialogs/setup.h"

#include <cstring>

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

class NativeDialogs : public PlayerAppTest
{
protected:
    NativeDialogs() { SetDialogRunner(&runner); }
    ~NativeDialogs() override { SetDialogRunner(nullptr); }

    EngineState& State() { return app->Engine().State(); }
    // An engine block of cb bytes whose pointer stands iOrigin bytes in, holding the bytes there.
    EAddr Block(uint32_t cb, uint32_t iOrigin, std::string_view str)
    {
        const EAddr block = EngineAlloc(State().arena, cb);
        EXPECT_NE(block, kNullAddr);
        uint8_t* pb = State().arena.Span(block, cb);
        for (uint32_t i = 0; i < iOrigin; ++i)
            pb[i] = uint8_t(0xA0 + i);
        std::memcpy(pb + iOrigin, str.data(), str.size());
        return block + iOrigin;
    }
    // The NUL-terminated text at an engine address.
    std::string TextAt(EAddr addr)
    {
        ArenaBlock block;
        EXPECT_TRUE(State().arena.Find(addr, block));
        const uint8_t* pb = State().arena.Span(addr, block.addr + block.cb - addr);
        return reinterpret_cast<const char*>(pb);
    }

    CvxScriptedDialogRunner runner;
};

TEST_F(NativeDialogs, TheWorldTextEditorWritesTheEnginesBlockGrowingItAndKeepingTheBytesBeforeItsPointer)
{
    Start("");
    // A block of 256 bytes with its pointer 8 bytes in; the edited text needs more than the block holds.
    const EAddr data = Block(200, 8, "one\rtwo");
    State().dialogs.dataBlock = data;
    const std::string strLong(600, 'x');
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& dialog = dynamic_cast<CPersistentDialog&>(window);
            EXPECT_EQ(dialog.Item(1695)->Text(), "one\r\ntwo");
            dialog.Item(1695)->SetText("one\r\n" + strLong);
            dialog.Press(IDOK);
        });
    int32_t iAnswer = 0;
    EXPECT_EQ(app->Shell()->FindShellDialog("EDIT_W_HELP", iAnswer), 1);
    EXPECT_EQ(iAnswer, ShellAnswer::kOK);
    EXPECT_EQ(runner.Runs(), 1u);
    const EAddr moved = State().dialogs.dataBlock;
    EXPECT_EQ(TextAt(moved), "one\r" + strLong);
    const uint8_t* pbBefore = State().arena.Span(moved - 8, 8);
    ASSERT_NE(pbBefore, nullptr);
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(pbBefore[i], 0xA0 + i);
}

TEST_F(NativeDialogs, WithoutADataBlockTheEditorShowsNothingAndWritesNothing)
{
    Start("");
    State().dialogs.dataBlock = kNullAddr;
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dialog = dynamic_cast<CPersistentDialog&>(window);
            EXPECT_EQ(dialog.Item(1695)->Text(), "");
            dialog.Item(1695)->SetText("lost");
            dialog.Press(IDOK);
        });
    int32_t iAnswer = 0;
    EXPECT_EQ(app->Shell()->FindShellDialog("EDIT_W_HELP", iAnswer), 1);
    EXPECT_EQ(State().dialogs.dataBlock, kNullAddr);
    // A name that is not a substitute's is left to the engine.
    EXPECT_EQ(app->Shell()->FindShellDialog("edit_w_help", iAnswer), 0);
}

TEST_F(NativeDialogs, TheEnginesItemFlagsReachTheSubstitutes)
{
    Start("");
    State().dialogs.dataBlock = Block(64, 0, "text");
    std::vector<std::pair<std::string, int32_t>> asked;
    State().dialogs.itemFlagsOf = [&](const std::string& strDialog, int32_t iItem)
    {
        asked.emplace_back(strDialog, iItem);
        return iItem == 3 ? kItemDisabledFlag : 0u;
    };
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dialog = dynamic_cast<CPersistentDialog&>(window);
            EXPECT_FALSE(dialog.Item(1897)->IsEnabled());
            EXPECT_TRUE(dialog.Item(1898)->IsEnabled());
            dialog.Press(IDCANCEL);
        });
    int32_t iAnswer = 0;
    app->Shell()->FindShellDialog("EDIT_W_HELP", iAnswer);
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair<std::string, int32_t>("EDIT_W_HELP", 3)),
              asked.end());
}

TEST_F(NativeDialogs, ThePickListThroughTheDialogRoutingMarksTheEnginesEntriesAndAnswersTheEngine)
{
    Start("");
    // Texts in the engine's heap, then the list: the title's address and 4 spare bytes before the
    // pointer, the header entry, three entries and the end entry.
    const EAddr texts = Block(64, 0, std::string("Fruit\0pear\0fig\0plum\0", 20));
    const EAddr aTexts[] = {texts + 6, texts + 11, texts + 15};
    std::vector<uint8_t> ab(8 + 5 * kPickEntryBytes, 0);
    StoreU32(ab.data(), texts);
    ab[8 + 8] = PickFlag::kSingle;
    for (size_t i = 0; i < 3; ++i)
    {
        StoreU32(&ab[8 + (i + 1) * kPickEntryBytes], aTexts[i]);
        ab[8 + (i + 1) * kPickEntryBytes + 8] = i == 1 ? PickFlag::kCurrent : 0;
    }
    const EAddr block = EngineAlloc(State().arena, uint32_t(ab.size()));
    std::memcpy(State().arena.Span(block, uint32_t(ab.size())), ab.data(), ab.size());
    State().dialogs.dataBlock = block + 8;
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dialog = dynamic_cast<CEditWPickObjDlg&>(window);
            EXPECT_EQ(dialog.Caption(), "Fruit");
            const CvxDialogControl& list = *dialog.Item(1831);
            ASSERT_EQ(list.Lines().size(), 3u);
            EXPECT_EQ(list.Lines()[size_t(list.Current())].strText, "fig");
            dialog.Press(IDOK);
        });
    int32_t iAnswer = 0;
    EXPECT_EQ(app->Dialogs().Programs().RouteDialogToShell("EDIT_PICKLIST", &iAnswer), 1);
    EXPECT_EQ(iAnswer, ShellAnswer::kOK);
    EXPECT_EQ(app->Shell()->iShellDialogAnswer, 0);
    const uint8_t* pb = State().arena.Span(block, uint32_t(ab.size()));
    std::vector<uint8_t> abChosen;
    for (size_t i = 1; i <= 3; ++i)
        abChosen.push_back(pb[8 + i * kPickEntryBytes + 8] & PickFlag::kChosen);
    EXPECT_EQ(abChosen, (std::vector<uint8_t>{0, PickFlag::kChosen, 0}));
}

TEST_F(NativeDialogs, TheSetupSheetOpensOnThePageAskedOrAbove10OnThePageShownLast)
{
    Start("");
    struct SvxCase
    {
        int32_t iPage;
        bool fDisplay;
    };
    // 11 after the Display page reopens it; 0 goes back to Devices, and 20 after that stays there.
    const SvxCase kCases[] = {{1, true}, {11, true}, {0, false}, {20, false}};
    for (const SvxCase& c : kCases)
    {
        SCOPED_TRACE(c.iPage);
        runner.Then(
            [&](CvxWindow& window)
            {
                auto& sheet = dynamic_cast<CSetup&>(window);
                EXPECT_EQ(sheet.Caption(), "Tembrax Setup");
                EXPECT_EQ(dynamic_cast<CDisplayPage*>(sheet.ActivePage()) != nullptr, c.fDisplay);
                sheet.PressCancel();
            });
        app->Shell()->ShowSetupSheet(c.iPage);
        EXPECT_EQ(runner.Pending(), 0u);
        EXPECT_EQ(app->Dialogs().LastSetupPage(), c.fDisplay ? 1 : 0);
    }
}

TEST_F(NativeDialogs, TheDialogsHelpGoesToThePlayersHelpService)
{
    Start("");
    CallDialogHelp(0x50000 + 1897);
    ASSERT_FALSE(app->HelpRequests().empty());
    EXPECT_EQ(app->HelpRequests().back(),
              (SvxHelpRequest{temp.File("bin") + "/cxtembra.hlp", HELP_CONTEXTPOPUP, 0x50000 + 1897}));
}

TEST_F(NativeDialogs, ProgramAlertsAreTheFramesMessageBoxesWithTheirAnswers)
{
    Start("");
    struct SvxCase
    {
        int32_t iType;
        std::optional<int32_t> choice;
        uint32_t uBox;
        int32_t iResult;
    };
    const SvxCase kCases[] = {
        {0, std::nullopt, MB_OK, 1},
        {0, IDCANCEL, MB_OK, 1},
        {1, IDOK, MB_OK, 0},
        {2, IDOK, MB_OKCANCEL, 1},
        {3, IDCANCEL, MB_OKCANCEL, 0},
        {4, IDYES, MB_YESNOCANCEL | MB_ICONQUESTION, 1},
        {5, IDNO, MB_YESNOCANCEL | MB_ICONQUESTION, -1},
        {6, IDCANCEL, MB_YESNOCANCEL | MB_ICONQUESTION, 0},
        {9, std::nullopt, MB_OK, 1},
    };
    for (const SvxCase& c : kCases)
    {
        SCOPED_TRACE(c.iType);
        if (c.choice)
            ui.QueueAnswer(*c.choice);
        const size_t cBefore = ui.MessageBoxes().size();
        EXPECT_EQ(app->Rxl()->ShowProgramAlert("Keep the changes?", c.iType), c.iResult);
        ASSERT_EQ(ui.MessageBoxes().size(), cBefore + 1);
        EXPECT_EQ(ui.MessageBoxes().back().strText, "Keep the changes?");
        EXPECT_EQ(ui.MessageBoxes().back().strCaption, "Quillomere Tembrax");
        EXPECT_EQ(ui.MessageBoxes().back().uType, c.uBox);
    }
}

TEST_F(NativeDialogs, AProgramDialogTheWorldLacksIsCancelledAndLeavesTheDataBlockAsItWas)
{
    Start("");
    const EAddr before = Block(64, 0, "before");
    State().dialogs.dataBlock = before;
    const EAddr data = Block(64, 0, "program data");
    EXPECT_EQ(app->Rxl()->OpenProgramDialog("NO_SUCH_DIALOG", data), ShellAnswer::kCancel);
    EXPECT_EQ(State().dialogs.dataBlock, before);
}

TEST_F(NativeDialogs, TheQuitCommandEndsThePlayer)
{
    Start("");
    app->Engine().Commands().QueueCommand(0x4600003E, 0);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_FALSE(ui.FrameExists());
    EXPECT_STREQ(GetPreference("Running", ""), "off");
}

} // namespace
