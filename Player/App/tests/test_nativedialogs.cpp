// The shell's native dialogs in the running player: the engine's dialog routing reaching the substitutes
// over the engine's own blocks, the setup sheet, the programs' alert boxes on the frame, help, and the quit
// command ending the player.
#include "App/tests/player_fixture.h"

#include "App/dialogengine.h"
#include "App/mainframe.h"

#include "Dialogs/resourcetext.h"
#include "Engine/arena.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/configrecords.h"
#include "Engine/deviceinstall.h"
#include "Engine/inputdevices.h"
#include "Engine/tables.h"
#include "Engine/worldbuilder.h"
#include "Rxl/enginebinding.h"
#include "ShellDialogs/displaysettings.h"
#include "ShellDialogs/pickers.h"
#include "ShellDialogs/propresponse.h"
#include "ShellDialogs/setup.h"

#include <cstring>
#include <tuple>

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

// Fixture for dialogs that run modally: such a call does not return until the dialog ends, so each
// test queues with runner.Then the callback that will inspect and close the dialog, and only then
// makes the call that opens it. One callback serves one run, in queue order.
class NativeDialogs : public PlayerAppTest
{
protected:
    NativeDialogs() { SetDialogRunner(&runner); }
    // A destructor's body runs before the members are destroyed, so the global runner pointer is
    // cleared while runner still exists and is not left pointing at a dead object.
    ~NativeDialogs() override { SetDialogRunner(nullptr); }

    EngineState& State() { return app->Engine().State(); }
    // An engine block of cb bytes whose pointer stands iOrigin bytes in, holding the bytes there.
    EAddr Block(uint32_t cb, uint32_t iOrigin, std::string_view str)
    {
        // The caller must keep iOrigin + str.size() within cb, since the copy below does not check
        // it. The result points inside the block, so with iOrigin 8 the block's start is 8 bytes
        // below the returned address.
        const EAddr block = EngineAlloc(State().arena, cb);
        EXPECT_NE(block, kNullAddr);
        uint8_t* pb = State().arena.Span(block, cb);
        // Each byte before the pointer gets its own value, 0xA0, 0xA1 and so on, so a test can
        // tell whether a block that was moved brought them along in the right order.
        for (uint32_t i = 0; i < iOrigin; ++i)
            pb[i] = uint8_t(0xA0 + i);
        std::memcpy(pb + iOrigin, str.data(), str.size());
        return block + iOrigin;
    }
    // The NUL-terminated text at an engine address.
    std::string TextAt(EAddr addr)
    {
        // The address may lie inside a block, so the owning block is looked up first. The span
        // then runs from addr to that block's end: 192 bytes for an address 8 into a block of 200.
        // The text must have its NUL within that range.
        ArenaBlock block;
        EXPECT_TRUE(State().arena.Find(addr, block));
        const uint8_t* pb = State().arena.Span(addr, block.addr + block.cb - addr);
        return reinterpret_cast<const char*>(pb);
    }

    struct SvxPickItem
    {
        const char* pszText;
        uint8_t bFlags;
    };
    // A pick list in the engine's heap, made the dialog data block: the title's address and 4 spare bytes
    // before the pointer, the header entry, the items and the end entry, with the texts in a block of
    // their own.
    EAddr PickList(uint8_t bHeader, const char* pszTitle, std::initializer_list<SvxPickItem> items)
    {
        // The title and the item texts stand one after the other, each with its NUL. "Fruit" with
        // pear, fig and plum takes 6 + 5 + 4 + 5 = 20 bytes.
        std::string strTexts = std::string(pszTitle) + '\0';
        for (const SvxPickItem& item : items)
            strTexts += std::string(item.pszText) + '\0';
        const EAddr texts = Block(uint32_t(strTexts.size()), 0, strTexts);
        // Room for the 8 bytes before the pointer and for two entries more than there are items,
        // so three items make five entries. The last entry is never written and stays zero, which
        // is the end entry.
        std::vector<uint8_t> ab(8 + (items.size() + 2) * kPickEntryBytes, 0);
        StoreU32(ab.data(), texts);
        // The first 8 skips the bytes before the pointer, the second is the place of the flag byte
        // within an entry. The items' flags below use the same place.
        ab[8 + 8] = bHeader;
        // Addresses are worked out by the same lengths that built strTexts: after "Fruit" the
        // items' texts start at texts + 6, + 11 and + 15. A change to how the texts are joined
        // must be made here as well.
        EAddr text = texts + EAddr(std::strlen(pszTitle) + 1);
        // Entry 0 is the header, so items count from 1, as they do in Chosen.
        size_t i = 1;
        for (const SvxPickItem& item : items)
        {
            StoreU32(&ab[8 + i * kPickEntryBytes], text);
            ab[8 + i * kPickEntryBytes + 8] = item.bFlags;
            text += EAddr(std::strlen(item.pszText) + 1);
            ++i;
        }
        const EAddr block = EngineAlloc(State().arena, uint32_t(ab.size()));
        std::memcpy(State().arena.Span(block, uint32_t(ab.size())), ab.data(), ab.size());
        // The engine's pointer is to the header entry, not to the block's start. The title's
        // address is then found 8 bytes before the pointer.
        State().dialogs.dataBlock = block + 8;
        return block + 8;
    }
    // The items of a pick list marked chosen, counted from 1.
    std::vector<size_t> Chosen(EAddr list, size_t cItems)
    {
        std::vector<size_t> ai;
        // The span covers the header and the items but not the end entry. If the address gives no
        // span, pb is null and the result is an empty list.
        const uint8_t* pb = State().arena.Span(list, uint32_t((cItems + 1) * kPickEntryBytes));
        for (size_t i = 1; pb && i <= cItems; ++i)
            if (pb[i * kPickEntryBytes + 8] & PickFlag::kChosen)
                ai.push_back(i);
        return ai;
    }

    CvxScriptedDialogRunner runner;
};

TEST_F(NativeDialogs, TheWorldTextEditorWritesTheEnginesBlockGrowingItAndKeepingTheBytesBeforeItsPointer)
{
    Start("");
    // A block of 256 bytes with its pointer 8 bytes in; the edited text needs more than the block holds.
    const EAddr data = Block(200, 8, "one\rtwo");
    State().dialogs.dataBlock = data;
    // The stored text becomes "one\r" plus 600 characters and a NUL, 605 bytes, so the editor has
    // to put it into a larger block.
    const std::string strLong(600, 'x');
    runner.Then(
        [&](CvxWindow& window)
        {
            // The cast to a reference throws std::bad_cast when a window of another class was
            // opened, so a wrong dialog fails the test instead of being driven by mistake.
            auto& dialog = dynamic_cast<CPersistentDialog&>(window);
            // The engine ends a line with a lone CR, the edit control with CR LF. The text is
            // converted on the way in here and back again on OK, which the check of "one\r" after
            // the call shows.
            EXPECT_EQ(dialog.Item(1695)->Text(), "one\r\ntwo");
            dialog.Item(1695)->SetText("one\r\n" + strLong);
            dialog.Press(IDOK);
        });
    int32_t iAnswer = 0;
    EXPECT_EQ(app->Shell()->FindShellDialog("EDIT_W_HELP", iAnswer), 1);
    EXPECT_EQ(iAnswer, ShellAnswer::kOK);
    EXPECT_EQ(runner.Runs(), 1u);
    // The pointer is read anew because growing the text may have replaced the block, and data may
    // no longer be the address in use.
    const EAddr moved = State().dialogs.dataBlock;
    EXPECT_EQ(TextAt(moved), "one\r" + strLong);
    const uint8_t* pbBefore = State().arena.Span(moved - 8, 8);
    // The loop reads through this pointer, so a null must end the test here.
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
    // The dialog still counts as the shell's own and is answered with 1 even though there is no
    // data to edit.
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
        // Only item 3 is reported disabled. That must show up as control 1897 being disabled while
        // 1898 stays usable.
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
    // The list is searched rather than compared as a whole, so the order and number of the other
    // items asked about do not matter.
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair<std::string, int32_t>("EDIT_W_HELP", 3)),
              asked.end());
}

TEST_F(NativeDialogs, ThePickListThroughTheDialogRoutingMarksTheEnginesEntriesAndAnswersTheEngine)
{
    Start("");
    const EAddr list =
        PickList(PickFlag::kSingle, "Fruit", {{"pear", 0}, {"fig", PickFlag::kCurrent}, {"plum", 0}});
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
    // The answer has been handed over through iAnswer, and the shell's own field must read 0
    // afterwards so that it cannot be taken for the answer of a later dialog.
    EXPECT_EQ(app->Shell()->iShellDialogAnswer, 0);
    EXPECT_EQ(Chosen(list, 3), (std::vector<size_t>{2}));
}

TEST_F(NativeDialogs, AdoptChildIsOfferedAgainOnTheEnginesNextCallOnly)
{
    Start("");
    const EAddr list = PickList(PickFlag::kSingle | PickFlag::kFilter, "Adopt Child",
                                {{"one", 0}, {"two", PickFlag::kCurrent}});
    // The first run ends with button 2539, which gives kThird and keeps the picker remembered. The
    // second run ends with OK, which forgets it.
    runner.Then([](CvxWindow& window) { dynamic_cast<CEditWPickObjDlg&>(window).Press(2539); });
    runner.Then([](CvxWindow& window) { dynamic_cast<CEditWPickObjDlg&>(window).Press(IDOK); });
    DialogSystem& routing = app->Dialogs().Programs();
    int32_t iAnswer = 0;
    EXPECT_EQ(routing.RouteDialogToShell("EDIT_PICKLIST", &iAnswer), 1);
    EXPECT_EQ(iAnswer, ShellAnswer::kThird);
    EXPECT_EQ(app->Shell()->iShellDialogActive, 1);
    // The engine's call without a name runs the remembered picker again.
    iAnswer = 0;
    EXPECT_EQ(routing.RouteDialogToShell(nullptr, &iAnswer), 1);
    EXPECT_EQ(iAnswer, ShellAnswer::kOK);
    EXPECT_EQ(runner.Runs(), 2u);
    EXPECT_EQ(Chosen(list, 2), (std::vector<size_t>{2}));
    EXPECT_EQ(app->Shell()->iShellDialogActive, 0);
    // The picker is offered again once only: a further call without a name returns 0, and the run
    // count stays at 2.
    EXPECT_EQ(routing.RouteDialogToShell(nullptr, &iAnswer), 0);
    EXPECT_EQ(runner.Runs(), 2u);
}

TEST_F(NativeDialogs, TheDeviceResponseSheetOpensOnTheEnginesPageAndRecordsTheOneShown)
{
    Start("");
    // The page bits stand 2 bytes before the pointer: page 2 (the second device) with other bits set.
    const EAddr data = Block(100, 2, std::string(80, '\0'));
    *State().arena.Span(data - 2, 1) = 0xF1;
    State().dialogs.dataBlock = data;
    runner.Then(
        [](CvxWindow& window)
        {
            auto& sheet = dynamic_cast<CPropertySheetBase&>(window);
            EXPECT_EQ(sheet.Caption(), "Proportional Control Setup");
            // The page number in the low bits counts from 0, so 0xF1 opens the page with index 1.
            EXPECT_EQ(sheet.ActiveIndex(), 1);
            EXPECT_TRUE(sheet.SelectPage(2));
            sheet.PressCancel();
        });
    int32_t iAnswer = 0;
    EXPECT_EQ(app->Dialogs().Programs().RouteDialogToShell("EDIT_D_SBALL", &iAnswer), 1);
    EXPECT_EQ(iAnswer, ShellAnswer::kCancel);
    // Going to page 2 turns 0xF1 into 0xF2: the page bits change and the upper four stay as they
    // were. The page is recorded although the sheet was cancelled.
    EXPECT_EQ(*State().arena.Span(data - 2, 1), 0xF2);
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
    // The cases share one player and build on each other, because a page above 10 depends on the
    // page the case before it left. Reordering them changes what is expected.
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
        // Shows that the sheet really opened. If it had not, the callback would still be waiting
        // and its checks would have been skipped without a failure.
        EXPECT_EQ(runner.Pending(), 0u);
        EXPECT_EQ(app->Dialogs().LastSetupPage(), c.fDisplay ? 1 : 0);
    }
}

TEST_F(NativeDialogs, TheDialogsHelpGoesToThePlayersHelpService)
{
    Start("");
    CallDialogHelp(0x50000 + 1897);
    // back() on an empty list is undefined, so the test must stop here if no request was recorded.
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
    // The result depends on the type as well as the button: OK gives 0 for type 1 but 1 for type
    // 2. Type 0 gives 1 even on Cancel, and the three-button types give 1 for Yes, -1 for No and 0
    // for Cancel. Type 9 behaves like type 0.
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
        // The boxes of earlier cases stay in the list, so each case checks that exactly one was
        // added.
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
    // This block is handed to the program's dialog and differs from the one the engine has in use,
    // so the last check can tell whether the earlier pointer was put back.
    const EAddr data = Block(64, 0, "program data");
    EXPECT_EQ(app->Rxl()->OpenProgramDialog("NO_SUCH_DIALOG", data), ShellAnswer::kCancel);
    EXPECT_EQ(State().dialogs.dataBlock, before);
}

TEST_F(NativeDialogs, TheQuitCommandEndsThePlayer)
{
    Start("");
    // The command is queued before Run because Run does not return until the player ends. It waits
    // in the queue until the running player takes it.
    app->Engine().Commands().QueueCommand(0x4600003E, 0);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_FALSE(ui.FrameExists());
    // The empty default would be returned if the preference were missing, so "off" proves that it
    // was stored.
    EXPECT_STREQ(GetPreference("Running", ""), "off");
}

TEST_F(NativeDialogs, QuittingAChangedWorldAsksToSaveItAndCancelKeepsThePlayerRunning)
{
    Start(BuildRoom(temp));
    ASSERT_FALSE(State().world.strPath.empty());
    State().world.bModified = true;
    // Cancel keeps the player; the second quit's No ends it without saving.
    ui.QueueAnswer(IDCANCEL);
    ui.QueueAnswer(IDNO);
    app->Engine().Commands().QueueCommand(0x4600003E, 0);
    // Both commands are queued ahead because nothing can be added from here once Run has started.
    // Cancel refuses the first, and the same Run goes on to take the second, which makes the two
    // message boxes counted below.
    app->Engine().Commands().QueueCommand(0x4600003E, 0);
    EXPECT_EQ(app->Run(), 0);
    ASSERT_EQ(ui.MessageBoxes().size(), 2u);
    EXPECT_EQ(ui.MessageBoxes()[0].strText, CvxPlayerDialogs::kSaveChangesQuestion);
    EXPECT_EQ(ui.MessageBoxes()[0].uType, MB_YESNOCANCEL | MB_ICONQUESTION);
    // The frame closing after the quit does not ask again.
    EXPECT_FALSE(ui.FrameExists());
}

TEST_F(NativeDialogs, TheSaveQuestionSavesOnYesAndStaysWhenTheWorldCannotBeSaved)
{
    Start(BuildRoom(temp));
    // 0x58000001 lets the caller go on, whether nothing had to be saved or saving worked.
    // 0x58000002 further down stops it.
    EXPECT_EQ(app->Dialogs().QuerySaveChanges(), 0x58000001) << "an unchanged world is not asked about";
    EXPECT_TRUE(ui.MessageBoxes().empty());

    State().world.bModified = true;
    ui.QueueAnswer(IDYES);
    EXPECT_EQ(app->Dialogs().QuerySaveChanges(), 0x58000001);
    EXPECT_FALSE(State().world.bModified);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);

    // A folder that cannot be written (a file stands there): the failure is shown and the quit cancelled.
    State().world.bModified = true;
    // The world's path now names a plain file, so nothing can be saved beneath it.
    State().world.strPath = temp.Write("not-a-folder", "x");
    ui.QueueAnswer(IDYES);
    EXPECT_EQ(app->Dialogs().QuerySaveChanges(), 0x58000002);
    // One box from the first save, then the second question and the notice of the failure, which
    // is therefore at index 2.
    ASSERT_EQ(ui.MessageBoxes().size(), 3u);
    EXPECT_EQ(ui.MessageBoxes()[2].uType, MB_OK | MB_ICONEXCLAMATION);
    // A failed save must leave the world marked as changed, or the next quit would drop the
    // changes without asking.
    EXPECT_TRUE(State().world.bModified);
}

TEST_F(NativeDialogs, ClosingTheFrameOnAChangedWorldIsRefusedOnCancel)
{
    Start(BuildRoom(temp));
    State().world.bModified = true;
    ui.QueueAnswer(IDCANCEL);
    bus.Post(app->Frame().Window(), WM_CLOSE, 0, 0);
    // Post only queues the message. The player has to run some passes before the close is handled,
    // otherwise the frame would exist simply because nothing had happened yet.
    Passes(2);
    EXPECT_TRUE(ui.FrameExists());
    ui.QueueAnswer(IDNO);
    bus.Post(app->Frame().Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_FALSE(ui.FrameExists());
    EXPECT_EQ(ui.MessageBoxes().size(), 2u);
}

} // namespace

TEST_F(NativeDialogs, OnTheirOwnThePlayersDialogsShowOnTheFrameAndTheFramesInputAnswersThem)
{
    // Without a runner of the test's, the player runs its modal dialogs on the frame's pop-ups.
    SetDialogRunner(nullptr);
    Start("");
    State().dialogs.dataBlock = Block(64, 0, "one");
    auto popupEvent = [](SvxUiEvent::Kind eKind, SvxPoint pt, bool fDown, uint32_t uKeySym)
    {
        SvxUiEvent e;
        e.eKind = eKind;
        // Pop-ups are numbered from 1 in the order they open, so these events are meant for the
        // first dialog the player will show. They are pushed beforehand because the modal call
        // below takes them while it runs.
        e.iPopup = 1;
        e.iButton = 1;
        e.pt = pt;
        e.fDown = fDown;
        e.uKeySym = uKeySym;
        return e;
    };
    using K = SvxUiEvent::Kind;
    // Into the text below its last line, a character typed there, then OK pressed and released.
    ui.PushEvent(popupEvent(K::PopupMouse, {300, 150}, true, 0));
    ui.PushEvent(popupEvent(K::PopupMouse, {300, 150}, false, 0));
    ui.PushEvent(popupEvent(K::PopupKey, {}, false, '!'));
    ui.PushEvent(popupEvent(K::PopupMouse, {360, 257}, true, 0));
    ui.PushEvent(popupEvent(K::PopupMouse, {360, 257}, false, 0));
    int32_t iAnswer = 0;
    EXPECT_EQ(app->Shell()->FindShellDialog("EDIT_W_HELP", iAnswer), 1);
    EXPECT_EQ(iAnswer, ShellAnswer::kOK);
    // The click below the last line puts the caret at the end of the text, so the typed character
    // lands behind "one".
    EXPECT_EQ(TextAt(State().dialogs.dataBlock), "one!");
    ASSERT_EQ(ui.PopupsOpened(), (std::vector<std::string>{"Edit World Information"}));
    EXPECT_EQ(ui.Popup(1), nullptr);

    // A modeless window appears with the player's next pass and goes when the program closes it.
    app->Dialogs().Engine().astrPrintLines[0] = "hello";
    app->Shell()->FindShellDialog("RXL_PRINT", iAnswer);
    // Opening a modeless window does not wait for it, and the pop-up is made only in the player's
    // next pass. It becomes number 2, as the closed dialog's number is not used again.
    Passes(1);
    ASSERT_EQ(ui.PopupsOpened().size(), 2u);
    EXPECT_EQ(ui.PopupsOpened()[1], "RXL Program Output");
    EXPECT_NE(ui.Popup(2), nullptr);
    // The same name with a leading ~ closes the window, and here too the pop-up goes only with the
    // next pass.
    app->Shell()->FindShellDialog("~RXL_PRINT", iAnswer);
    Passes(1);
    EXPECT_EQ(ui.Popup(2), nullptr);
}

TEST_F(NativeDialogs, TheWorldsDialogsGiveTheEngineItsItemFlagsAndRunOnTheFramesKeys)
{
    SetDialogRunner(nullptr);
    Start("");
    // The world's resource block: the engine's own editor dialog with Previous disabled, and a dialog of the
    // world's programs whose root answers Escape.
    std::string strError;
    // Item 3 differs from its neighbours by the bit 0x4000 in its flags, which marks it disabled.
    // In ASK the root and the OK button have different answers, so the result tells which of them
    // ended the dialog.
    const std::vector<uint8_t> ab = BuildResourceBlock(R"(
dialog EDIT_W_HELP type=1 x=-32768 y=-32768 w=200 h=100 flags=0x1000 ink=1 paper=7
  item 1 type=6 x=8 y=8 w=60 h=16 flags=0x8000 paper=7 ink=1 text="Text"
  item 2 type=6 x=8 y=30 w=60 h=16 flags=0x8000 paper=7 ink=1 text="Other"
  item 3 type=6 x=8 y=52 w=60 h=16 flags=0xC000 paper=7 ink=1 text="Previous"
  item 4 type=6 x=80 y=52 w=60 h=16 flags=0x8000 paper=7 ink=1 text="Next"
end
dialog ASK type=1 x=20 y=20 w=120 h=60 flags=0x1000 ink=1 paper=7 options=0x20 answer=0x58000005
  item 1 type=6 x=10 y=20 w=60 h=16 flags=0x9840 paper=7 ink=1 text="OK" answer=0x58000001
end
)",
                                                       strError);
    ASSERT_EQ(strError, "");
    const EAddr resources = EngineAlloc(State().arena, uint32_t(ab.size()));
    std::memcpy(State().arena.Span(resources, uint32_t(ab.size())), ab.data(), ab.size());
    State().world.resources = resources;
    State().world.cbResources = uint32_t(ab.size());

    int32_t iAnswer = 0;
    app->Shell()->FindShellDialog("ALERT_HELP", iAnswer);
    // The last two rows ask for an item the dialog does not have and for a dialog that does not
    // exist. Both must give 0 rather than fail.
    const struct
    {
        const char* pszDialog;
        int32_t iItem;
        uint32_t uFlags;
    } cases[] = {
        {"EDIT_W_HELP", 3, 0xC000}, {"EDIT_W_HELP", 4, 0x8000}, {"EDIT_W_HELP", 9, 0}, {"NONE", 3, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(State().dialogs.GetItemFlagsOf(c.pszDialog, c.iItem), c.uFlags)
            << c.pszDialog << " " << c.iItem;

    // Without input to come, a world dialog is cancelled instead of waiting for ever; with Escape typed on
    // the frame it answers through its root, drawn into the display the frame was shown.
    EXPECT_EQ(app->Dialogs().OpenProgramDialog("ASK", kNullAddr), kAnswerCancel);
    const uint32_t cPresents = ui.Presents();
    SvxUiEvent escape;
    escape.eKind = SvxUiEvent::Kind::KeyDown;
    // The X11 key symbol for Escape.
    escape.uKeySym = 0xFF1B;
    ui.PushEvent(escape);
    // The value is the root's answer from the resource text, not the 0x58000001 of its OK button.
    EXPECT_EQ(app->Dialogs().OpenProgramDialog("ASK", kNullAddr), 0x58000005);
    EXPECT_GT(ui.Presents(), cPresents);
    EXPECT_TRUE(app->Dialogs().Programs().open.empty());
}

TEST_F(NativeDialogs, TheDevicesPagesResetReopensTheEnginesProportionalDeviceWithItsListedSettings)
{
    Start("");
    // The preferences list settings for the engine's device; a settings record is active.
    ByteVector list;
    PutU16(list, 5);
    // The length covers the whole class record: 6 bytes for class, length and count, 5 for the
    // device's number, state byte and settings length, and 3 for the settings, 14 in all. The
    // 0xFFFF that ends the list is not part of it.
    PutU16(list, 6 + 5 + 3);
    PutU16(list, 1);
    PutI16(list, 0);
    list.push_back(1);
    PutI16(list, 3);
    list.insert(list.end(), {5, 6, 7});
    PutU16(list, 0xFFFF);
    BlockWriter prefs(kTagPrefs, kOurBlockVersion);
    prefs.Chunk(kPrefsDeviceList, list);
    prefs.End();
    BlockWriter config(kTagConfig, kOurBlockVersion);
    config.Chunk(kConfigInputLayout, ByteVector(300, 0));
    config.End();
    for (auto [pAddr, pcb, pBlock] : {std::tuple{&State().prefs, &State().cbPrefs, &prefs},
                                      std::tuple{&State().world.config, &State().world.cbConfig, &config}})
    {
        *pAddr = EngineAlloc(State().arena, pBlock->Size());
        std::memcpy(State().arena.Host(*pAddr), pBlock->Bytes().data(), pBlock->Size());
        *pcb = pBlock->Size();
    }
    ASSERT_EQ(LoadInputLayout(State(), 0), 0);
    ScriptedProportional& device = app->Engine().Proportional();
    // Opens are counted from here, since the player may have opened the device while starting.
    const uint32_t cOpens = device.Opens();
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& sheet = dynamic_cast<CSetup&>(window);
            auto& page = dynamic_cast<CDevicesPage&>(*sheet.ActivePage());
            const std::vector<SvxListLine>& lines = page.Item(SetupControl::kDeviceList)->Lines();
            const auto it = std::find_if(lines.begin(), lines.end(),
                                         [](const SvxListLine& line)
                                         { return line.strText.rfind("Proportional:", 0) == 0; });
            // The iterator is used right after this, so a missing line must end the callback.
            ASSERT_NE(it, lines.end());
            EXPECT_NE(it->strText.find("Enabled"), std::string::npos);
            page.SelectRow(int32_t(it - lines.begin()));
            page.Press(SetupControl::kReset);
            // The sheet ends with Cancel, so the new opening checked below comes from the Reset
            // button and not from storing the sheet.
            sheet.PressCancel();
        });
    app->Shell()->ShowSetupSheet(0);
    EXPECT_EQ(device.Opens(), cOpens + 1);
    // One opening more than closings: with one opening before, Reset closes that one and opens a
    // second, which stays open.
    EXPECT_EQ(device.Closes(), cOpens);
    EXPECT_TRUE(device.IsOpen());
    // The three listed bytes come first, and the byte after them is zero.
    EXPECT_EQ(ByteVector(device.Settings().begin(), device.Settings().begin() + 4), (ByteVector{5, 6, 7, 0}));
}

TEST_F(NativeDialogs, AnInstalledDeviceGoesIntoTheEnginesPreferencesAndStoringTheSheetKeepsIt)
{
    Start("");
    // The preferences: the header, a type-6 record, the device list {class 5: device 1 without settings},
    // the end marker.
    std::vector<uint8_t> ab(256, 0);
    const auto record = [&](int16_t type, std::vector<uint8_t> data)
    {
        const size_t at = ab.size();
        ab.resize(at + 4);
        StoreI16(&ab[at], type);
        // A record's length includes its own 4-byte head, so the device list with 13 bytes of data
        // is stored as 17.
        StoreU16(&ab[at + 2], uint16_t(4 + data.size()));
        ab.insert(ab.end(), data.begin(), data.end());
    };
    record(6, {});
    record(33, {5, 0, 11, 0, 1, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF});
    record(-1, {});
    EngineState& state = State();
    state.prefs = EngineAlloc(state.arena, uint32_t(ab.size()));
    std::memcpy(state.arena.Host(state.prefs), ab.data(), ab.size());
    state.cbPrefs = uint32_t(ab.size());
    CvxPlayerDialogEngine& setup = app->Dialogs().Engine();
    setup.LoadSetupRecords();
    EXPECT_EQ(setup.strProgramFolder, app->ProgramFolder());
    // An edit of the sheet's copy made before the install is not lost to it, nor the install to the copy.
    SvxNetworkRecord network;
    network.iTotalUsers = 3;
    // Changes only the sheet's copy of the preferences. It must survive the install that follows
    // and reach the engine with StoreSetupRecords.
    ASSERT_TRUE(setup.StoreNetworkRecord(network, false));
    SvxDeviceInstall install{"NEW.DRV", std::nullopt, 5, 2, {7, 8}};
    EXPECT_EQ(setup.InstallDevice(install), 0);
    setup.StoreSetupRecords();
    // Address and size are read from the state again, as storing a larger block may have replaced
    // the one allocated above.
    const std::vector<uint8_t> after(state.arena.Host(state.prefs),
                                     state.arena.Host(state.prefs) + state.cbPrefs);
    // The 84 bytes are the new driver record, 7 the device's entry (5 bytes of head and 2 of
    // settings), and 20 the network record. The offsets below follow: the driver at 260, the list
    // at 260 + 84 = 344, and the network record at 344 + 4 + 20 = 368.
    ASSERT_EQ(after.size(), ab.size() + 84 + 7 + 20);
    EXPECT_EQ(LoadI16(&after[260]), 32);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&after[264])), "NEW.DRV");
    // Against the list before, the class length grows from 11 to 18 and the count from 1 to 2. The
    // new entry is device 2, state 0, settings length 2 and the bytes 7 and 8.
    const std::vector<uint8_t> list = {5, 0, 18, 0, 2, 0, 1, 0, 0, 0, 0, 2, 0, 0, 2, 0, 7, 8, 0xFF, 0xFF};
    EXPECT_EQ(LoadI16(&after[344]), 33);
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + 348, after.begin() + 348 + 20), list);
    EXPECT_EQ(LoadI16(&after[368]), 26);
    EXPECT_EQ(LoadI16(&after[372]), 3);
    EXPECT_NE(state.uModifiedBlocks & kModifiedPreferences, 0u);
    // The number is listed now; a driver name that leaves the program's folder is refused too.
    EXPECT_EQ(setup.InstallDevice(install), -1);
    // Number 4 is not in the list yet, so this refusal can only come from the driver's name.
    install.iDevice = 4;
    install.strDriver = "../NEW.DRV";
    EXPECT_EQ(setup.InstallDevice(install), -1);
    // The refused installs must not have added anything to the sheet's copy.
    EXPECT_EQ(setup.preferences.cbLength, after.size());
}

TEST_F(NativeDialogs, TheSetupSheetShowsTheEnginesDevicesAndValuesAndOkWritesThemBack)
{
    Start("");
    const EAddr display = State().cells.display;
    StoreI16(State().arena.Span(display, DisplayCell::kLength) + DisplayCell::kDetailLevel, -3);
    State().views.uBackgroundMode = 1;
    StoreU16(State().arena.Span(State().cells.shellMouse, 12) + 8, 0x0025);
    CvxPlayerDialogEngine& setup = app->Dialogs().Engine();
    // Cancel has to come first: it leaves the engine's values alone, so the second round starts
    // from the same -3, 1 and 0x0025. After OK they would be different.
    for (const int32_t iEnd : {IDCANCEL, IDOK})
    {
        runner.Then(
            [&](CvxWindow& window)
            {
                auto& sheet = dynamic_cast<CSetup&>(window);
                // The devices the engine has open, each enabled in its class's first driver slot.
                std::vector<int32_t> aiClasses;
                for (const DeviceListEntry& entry : DeviceEntries(setup.abDeviceList))
                {
                    aiClasses.push_back(entry.uClass);
                    EXPECT_EQ(setup.abDeviceList[entry.offState], kDeviceEnabled);
                    EXPECT_EQ(setup.aDrivers[size_t(entry.uClass)][0].iDevice, entry.iDevice);
                }
                EXPECT_NE(std::find(aiClasses.begin(), aiClasses.end(), DeviceClass::kDisplay),
                          aiClasses.end());
                // In the second round this also shows that opening the sheet reads the values from
                // the engine again, because the cancelled round left 4 in this field.
                EXPECT_EQ(setup.iDetailLevel, -3);
                EXPECT_EQ(setup.bBackgroundMode, 1);
                EXPECT_EQ(setup.wPointerMode, 0x0025);
                // What the pages would store on OK.
                setup.iDetailLevel = 4;
                setup.bBackgroundMode = 2;
                setup.wPointerMode = 0x0021;
                iEnd == IDOK ? sheet.PressOK() : sheet.PressCancel();
            });
        app->Shell()->ShowSetupSheet(0);
        const bool fStored = iEnd == IDOK;
        EXPECT_EQ(LoadI16(State().arena.Span(display, DisplayCell::kLength) + DisplayCell::kDetailLevel),
                  fStored ? 4 : -3);
        EXPECT_EQ(State().views.uBackgroundMode, fStored ? 2 : 1);
        EXPECT_EQ(LoadU16(State().arena.Span(State().cells.shellMouse, 12) + 8), fStored ? 0x0021 : 0x0025);
    }
}
