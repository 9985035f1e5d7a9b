// The alert box over a scripted presenter, the hand-over of dialog names to the shell, and the engine menu.
#include "Dialogs/tests/dialog_fixture.h"

#include "Engine/shellservices.h"

namespace Quillomere::Test
{
namespace
{

TEST(Alert, ButtonsLabelsAndCaptionsByKind)
{
    struct Case
    {
        int32_t iKind;
        std::array<const char*, 5> labels;
        std::array<int32_t, 5> answers;
    };
    // A slot without a button holds -1. The place depends on the number of buttons: a single one
    // takes the second slot, a pair the fourth and fifth, three the first three.
    const int32_t N = -1, F = kAnswerFirst, C = kAnswerCancel, M = kAnswerMiddle;
    const Case cases[] = {
        {0, {"", "OK", "", "", ""}, {N, F, N, N, N}},
        {1, {"", "OK", "", "", ""}, {N, F, N, N, N}},
        {2, {"", "&Cancel", "", "", ""}, {N, C, N, N, N}},
        {3, {"", "", "", "OK", "&Cancel"}, {N, N, N, F, C}},
        {4, {"", "", "", "OK", "&Cancel"}, {N, N, N, F, C}},
        {5, {"OK", "C&ontinue", "&Cancel", "", ""}, {F, M, C, N, N}},
        {6, {"&Save", "&Discard", "&Cancel", "", ""}, {F, M, C, N, N}},
        {7, {"&Remap", "&Leave", "&Cancel", "", ""}, {F, M, C, N, N}},
        {99, {"", "OK", "", "", ""}, {N, F, N, N, N}},
    };
    for (const Case& c : cases)
    {
        DialogSystem system;
        ScriptedAlertPresenter presenter;
        presenter.script = {
            0x0001}; // the middle answer of three-button boxes is 0x58000003, id 3; 1 is first
        system.pAlerts = &presenter;
        system.ShowAlert("Message", 2, c.iKind);
        ASSERT_FALSE(presenter.shown.empty());
        const AlertBox& box = presenter.shown[0];
        for (int32_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(box.astrLabels[i], c.labels[i]) << "kind " << c.iKind << " button " << i + 1;
            EXPECT_EQ(box.aiAnswers[i], c.answers[i]) << "kind " << c.iKind << " button " << i + 1;
        }
    }
    DialogSystem system;
    ScriptedAlertPresenter presenter;
    system.pAlerts = &presenter;
    // Captions 1 and 2 give the program's name, 3 and 0 the error caption. Clearing shown makes
    // at(0) the box of the current call.
    for (auto [iCaption, pszCaption] :
         {std::pair{1, "Quillomere Tembrax"}, std::pair{2, "Quillomere Tembrax"},
          std::pair{3, "Tembrax - Error"}, std::pair{0, "Tembrax - Error"}})
    {
        presenter.shown.clear();
        system.ShowAlert(nullptr, iCaption, 1);
        EXPECT_EQ(presenter.shown.at(0).strCaption, pszCaption);
        EXPECT_EQ(presenter.shown.at(0).strMessage, "Bad String");
    }
}

TEST(Alert, EscapeAndButtonsEndTheBoxOnlyWithAShownAnswer)
{
    struct Case
    {
        int32_t iKind;
        std::vector<int32_t> script;
        int32_t iAnswer;
        size_t cCommands;
    };
    // Command 1 is the first answer, 2 Cancel or Escape, 3 the middle one. Kinds 0 and 1 show the
    // same single OK, but kind 1 takes 2 as its OK, while kind 0 ignores it and waits for the 1
    // that follows.
    const Case cases[] = {
        {1, {2}, kAnswerFirst, 1},     {3, {2}, kAnswerCancel, 1},
        {0, {2, 1}, kAnswerFirst, 2},  // Escape leaves the box open
        {5, {7, 3}, kAnswerMiddle, 2}, // an id no button carries does nothing
        {6, {1}, kAnswerFirst, 1},
    };
    for (const Case& c : cases)
    {
        DialogSystem system;
        ScriptedAlertPresenter presenter;
        presenter.script = c.script;
        system.pAlerts = &presenter;
        EXPECT_EQ(system.ShowAlert("m", 1, c.iKind), c.iAnswer) << "kind " << c.iKind;
        EXPECT_EQ(presenter.shown.size(), c.cCommands) << "kind " << c.iKind;
        EXPECT_FALSE(system.AlertShowing());
    }
}

// A presenter that asks for a second alert while the first shows.
struct NestingPresenter : AlertPresenter
{
    DialogSystem* pSystem = nullptr;
    int32_t iInner = 0;
    int32_t NextCommand(const AlertBox&) override
    {
        // Runs inside the outer ShowAlert, so a box is already showing. The inner call must return
        // without reaching NextCommand, or this would recurse without end; the 1 then presses the
        // outer box's OK.
        iInner = pSystem->ShowAlert("again", 1, 1);
        return 1;
    }
};

TEST(Alert, SecondAlertWhileOneShowsIsCancelledAndKeysCountAsReleased)
{
    DialogSystem system;
    NestingPresenter presenter;
    presenter.pSystem = &system;
    system.pAlerts = &presenter;
    // A key state of 2 must become 4 over the alert, while 0 has nothing to release and stays 0.
    system.abKeyState['A'] = 2;
    system.abKeyState['B'] = 0;
    EXPECT_EQ(system.ShowAlert("m", 1, 1), kAnswerFirst);
    EXPECT_EQ(presenter.iInner, kAnswerCancel);
    EXPECT_EQ(system.abKeyState['A'], 4);
    EXPECT_EQ(system.abKeyState['B'], 0);
}

// A shell that counts its dialogs and can be made to keep one showing.
struct CountingShell : HeadlessShellServices
{
    bool bStayOpen = false;
    void ShowShellMenuBar(const std::string& strName) override
    {
        HeadlessShellServices::ShowShellMenuBar(strName);
        // With bStayOpen the shell still counts as active after the call, so the router has to
        // keep the dialog pending.
        iShellDialogActive = bStayOpen;
        iShellDialogAnswer = 0x4D000001;
    }
};

// A return of 1 means the shell took the call, 0 that it did not. The log tells the routes apart:
// only a name sent to the second table leaves an entry with the words shell dialog.
TEST(ShellRouting, ShellNamesGoToTheShellAndOthersToItsSecondTable)
{
    CountingShell shell;
    DialogSystem system;
    system.pShell = &shell;
    for (const char* pszName : {"MENU_W_MAIN", "MENU_S_MAIN", "MENU_N_MAIN", "MENU_P_MAIN", "MENU_K_MAIN",
                                "MENU_E_MAIN", "MENU_L_MAIN", "EDIT_D_SBALL", "EDIT_PICKLIST"})
    {
        shell.log.clear();
        int32_t iAnswer = -7;
        EXPECT_EQ(system.RouteDialogToShell(pszName, &iAnswer), 1) << pszName;
        ASSERT_EQ(shell.log.size(), 1u) << pszName;
        EXPECT_NE(shell.log[0].find(pszName), std::string::npos);
        EXPECT_EQ(shell.log[0].find("shell dialog"), std::string::npos)
            << pszName << " went to the second table";
    }
    shell.log.clear();
    int32_t iAnswer = -7;
    EXPECT_EQ(system.RouteDialogToShell("menu_w_main", &iAnswer), 0) << "names compare exactly";
    EXPECT_EQ(shell.log, (std::vector<std::string>{"shell dialog menu_w_main"}));

    // A shell dialog that stays open is offered again to calls without a name until it leaves its answer.
    shell.bStayOpen = true;
    system.abKeyState[5] = 2;
    EXPECT_EQ(system.RouteDialogToShell("MENU_W_MAIN", &iAnswer), 1);
    EXPECT_EQ(system.abKeyState[5], 4) << "input is discarded before the shell's dialog";
    shell.log.clear();
    EXPECT_EQ(system.RouteDialogToShell(nullptr, &iAnswer), 1);
    EXPECT_EQ(shell.log, (std::vector<std::string>{"menu bar MENU_W_MAIN"}));
    // The shell now closes its dialog with a new answer. bStayOpen is still true, so another
    // ShowShellMenuBar call would put back 0x4D000001; reading 0x4D000005 shows that the answer is
    // collected without one. After that nothing is pending and the nameless call returns 0.
    shell.iShellDialogActive = 0;
    shell.iShellDialogAnswer = 0x4D000005;
    EXPECT_EQ(system.RouteDialogToShell(nullptr, &iAnswer), 1);
    EXPECT_EQ(iAnswer, 0x4D000005);
    EXPECT_EQ(system.RouteDialogToShell(nullptr, &iAnswer), 0);
}

// Only items of type 6 fill slots, so item 2 is passed over, while item 4, a button without text,
// takes an empty slot. Items 1 and 3 to 9 make up the eight; 10 and 11 are dropped. Cleaning turns
// the slash into a blank and shrinks the blanks and carriage return of item 3 to one blank.
TEST(EngineMenu, SlotsTakeTheFirstEightButtonLabelsCleaned)
{
    ResourceBlock block =
        BlockOfText("dialog MENU type=1 w=10 h=10\n"
                    " item 1 type=6 text=\"File/Open\"\n item 2 type=5 text=\"not a button\"\n"
                    " item 3 type=6 text=\"A \\r  B\"\n item 4 type=6\n"
                    " item 5 type=6 text=\"3\"\n item 6 type=6 text=\"4\"\n item 7 type=6 text=\"5\"\n"
                    " item 8 type=6 text=\"6\"\n item 9 type=6 text=\"7\"\n item 10 type=6 text=\"8\"\n"
                    " item 11 type=6 text=\"9\"\nend\n"
                    "dialog SHORT type=1 w=10 h=10\n item 1 type=6 text=\"Only\"\nend\n");
    HeadlessShellServices shell;
    DialogSystem system;
    system.pShell = &shell;
    system.pUserBlock = &block;
    EXPECT_EQ(system.EngineMenuName(), "UNKNOWN");
    system.ShowEngineMenu("MENU");
    const std::vector<std::string> expected = {"File Open", "A B", "", "3", "4", "5", "6", "7"};
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_EQ(shell.astrMenuSlots[i], expected[i]) << "slot " << i;
    // The same name again does not rebuild; after forgetting it does; a shorter menu leaves "NONE".
    shell.astrMenuSlots[0] = "touched";
    system.ShowEngineMenu("MENU");
    EXPECT_EQ(shell.astrMenuSlots[0], "touched");
    // An unknown name leaves the remembered menu in place, so MENU would still be skipped as
    // already built until ForgetEngineMenu is called.
    system.ShowEngineMenu("MISSING");
    EXPECT_EQ(system.EngineMenuName(), "MENU");
    system.ForgetEngineMenu();
    system.ShowEngineMenu("MENU");
    EXPECT_EQ(shell.astrMenuSlots[0], "File Open");
    system.ShowEngineMenu("SHORT");
    EXPECT_EQ(shell.astrMenuSlots[0], "Only");
    // NONE marks a slot past the last button, unlike the empty text of a button without a label.
    EXPECT_EQ(shell.astrMenuSlots[1], "NONE");
}

TEST(ProgramAlert, ButtonSetsByTypeWithTheirSlots)
{
    struct Case
    {
        int32_t iType;
        std::array<const char*, 5> labels;
        std::array<int32_t, 5> codes;
    };
    // Codes are 1 for OK, 2 for Cancel and 3 for the middle button, hence 1, 3, 2 across a row of
    // three. Types 1 to 6 have the layouts of ShowAlert's kinds 2 to 7, so the two numberings must
    // not be mixed. Types 9 and -1 fall back to the single OK.
    const Case cases[] = {
        {0, {"", "&OK", "", "", ""}, {-1, 1, -1, -1, -1}},
        {1, {"", "&Cancel", "", "", ""}, {-1, 2, -1, -1, -1}},
        {2, {"", "", "", "&OK", "&Cancel"}, {-1, -1, -1, 1, 2}},
        {3, {"", "", "", "&OK", "&Cancel"}, {-1, -1, -1, 1, 2}},
        {4, {"&OK", "Continue", "&Cancel", "", ""}, {1, 3, 2, -1, -1}},
        {5, {"&Save", "&Discard", "&Cancel", "", ""}, {1, 3, 2, -1, -1}},
        {6, {"&Remap", "&Leave", "&Cancel", "", ""}, {1, 3, 2, -1, -1}},
        {9, {"", "&OK", "", "", ""}, {-1, 1, -1, -1, -1}},
        {-1, {"", "&OK", "", "", ""}, {-1, 1, -1, -1, -1}},
    };
    for (const Case& c : cases)
    {
        DialogSystem system;
        ScriptedAlertPresenter presenter;
        system.pAlerts = &presenter;
        system.ShowProgramAlert("Go on?", c.iType);
        ASSERT_FALSE(presenter.shown.empty());
        const AlertBox& box = presenter.shown[0];
        EXPECT_EQ(box.strCaption, "Quillomere Tembrax");
        EXPECT_EQ(box.strMessage, "Go on?");
        for (size_t i = 0; i < 5; ++i)
        {
            EXPECT_EQ(box.astrLabels[i], c.labels[i]) << "type " << c.iType << " slot " << i;
            EXPECT_EQ(box.aiAnswers[i], c.codes[i]) << "type " << c.iType << " slot " << i;
        }
    }
}

TEST(ProgramAlert, AnswersOneZeroOrMinusOneAndEscapeIsOkOnlyForTheSingleOk)
{
    struct Case
    {
        int32_t iType;
        std::vector<int32_t> script;
        int32_t iResult;
        size_t cCommands;
    };
    // Command 1 returns 1, 2 returns 0 and 3 returns -1. The single OK of types 0 and 9 turns
    // command 2 into 1, while the lone Cancel of type 1 returns 0. For type 2 the 3 is skipped and
    // the 2 ends the box.
    const Case cases[] = {
        {0, {2}, 1, 1},    {9, {2}, 1, 1}, {4, {2}, 0, 1},    {4, {3}, -1, 1}, {5, {1}, 1, 1},
        {6, {3}, -1, 1},   {1, {2}, 0, 1}, {2, {3, 2}, 0, 2}, // no middle button in a row of two
        {3, {7, 1}, 1, 2},                                    // a command no button carries is ignored
    };
    for (const Case& c : cases)
    {
        DialogSystem system;
        ScriptedAlertPresenter presenter;
        presenter.script = c.script;
        system.pAlerts = &presenter;
        EXPECT_EQ(system.ShowProgramAlert("m", c.iType), c.iResult) << c.iType;
        EXPECT_EQ(presenter.shown.size(), c.cCommands) << c.iType;
        EXPECT_FALSE(system.AlertShowing());
    }
    DialogSystem system;
    // With no presenter to ask, even this three-button box answers 1, as if its first button were
    // pressed.
    EXPECT_EQ(system.ShowProgramAlert("no presenter", 4), 1);
}

TEST(ProgramAlert, ASecondAlertWhileOneIsUpAnswersMinusOneAndShowsNothing)
{
    struct NestingPresenter : AlertPresenter
    {
        DialogSystem* pSystem = nullptr;
        int32_t iNested = 0;
        int cShown = 0;
        int32_t NextCommand(const AlertBox&) override
        {
            ++cShown;
            // ShowAlert answers kAnswerCancel when nested, but this call gives -1, the value the
            // middle button also returns.
            iNested = pSystem->ShowProgramAlert("again", 0);
            return 1;
        }
    };
    DialogSystem system;
    NestingPresenter presenter;
    presenter.pSystem = &system;
    system.pAlerts = &presenter;
    EXPECT_EQ(system.ShowProgramAlert("first", 4), 1);
    EXPECT_EQ(presenter.iNested, -1);
    EXPECT_EQ(presenter.cShown, 1);
}

TEST(ProgramDialog, AMissingNameAnswersCancelAndKeepsTheDataAreaAndGroup)
{
    DialogSystem system;
    uint8_t abOwn[4] = {};
    system.currentData = {abOwn, sizeof abOwn};
    system.SetDialogGroup(3);
    uint8_t abProgram[8] = {};
    const DataArea data{abProgram, sizeof abProgram};
    EXPECT_EQ(system.OpenProgramDialog("NO_SUCH_DIALOG", &data), kAnswerCancel);
    EXPECT_EQ(system.currentData.pb, abOwn);
    // SetDialogGroup returns the group it replaces, which is how the kept 3 is read.
    EXPECT_EQ(system.SetDialogGroup(0), 3);
}

} // namespace
} // namespace Quillomere::Test
