// The shell's substitutes for engine dialogs: the table and its answers, the world information editor and
// viewer, the behaviour-language windows, the screen-file name and the frame rates.
#include "ShellDialogs/tests/dialog_fixture.h"

namespace Quillomere
{
namespace
{

using ShellDialogTable = DialogTest;

// Names match whole and case-sensitively: lower case and a trailing space are both refused. A
// leading "~" asks for a window to be closed and is known for the print, error and timings
// windows, while "~EDIT_RATES" is refused because the frame rates dialog is modal and has ended by
// the time its request returns.
TEST_F(ShellDialogTable, FindsTheTenNamesExactly)
{
    const struct
    {
        const char* pszName;
        int32_t iFound;
    } cases[] = {
        {"EDIT_W_HELP", 1},   {"ALERT_HELP", 1},   {"EDIT_SCREENNAME", 1},
        {"RXL_PRINT", 1},     {"~RXL_PRINT", 1},   {"RXL_ERROR", 1},
        {"~RXL_ERROR", 1},    {"MENU_V_TIMES", 1}, {"~MENU_V_TIMES", 1},
        {"EDIT_RATES", 1},    {"edit_w_help", 0},  {"EDIT_W_HELP ", 0},
        {"EDIT_PICKLIST", 0}, {"EDIT_D_SBALL", 0}, {"", 0},
        {"~EDIT_RATES", 0},
    };
    for (const auto& c : cases)
    {
        // Seeded with -7 so that a refused name which wrote anything, even 0, would show.
        int32_t iAnswer = -7;
        EXPECT_EQ(dialogs.FindShellDialog(c.pszName, iAnswer), c.iFound) << c.pszName;
        if (!c.iFound)
        {
            // A refused name leaves the caller's answer as it was.
            EXPECT_EQ(iAnswer, -7) << c.pszName;
        }
    }
}

// A request leaves its answer in the engine; FindShellDialog moves it to the caller and zeroes the
// engine's copy, so that the next request cannot pick up an old one. The discard counter is
// cumulative: it stays at 1 through both later requests because neither of them may discard input.
TEST_F(ShellDialogTable, HandsTheAnswerOverResetsItAndDiscardsInputUnlessKeptOrPending)
{
    engine.SetBlock("");
    int32_t iAnswer = 0;
    // ~RXL_PRINT answers Cancel.
    ASSERT_EQ(dialogs.FindShellDialog("~RXL_PRINT", iAnswer), 1);
    EXPECT_EQ(iAnswer, ShellAnswer::kCancel);
    EXPECT_EQ(engine.iAnswer, 0);
    EXPECT_EQ(engine.cDiscards, 1u);
    engine.uDisplayFlags = kDisplayKeepInput;
    dialogs.FindShellDialog("~RXL_PRINT", iAnswer);
    EXPECT_EQ(engine.cDiscards, 1u);
    // The flag is cleared so that the next check rests on the pending window alone.
    engine.uDisplayFlags = 0;
    // An open error window is pending: input stays.
    dialogs.FindShellDialog("RXL_ERROR", iAnswer);
    EXPECT_NE(engine.hPendingDialog, 0u);
    EXPECT_EQ(engine.cDiscards, 1u);
}

// The limit bounds the length of the result, and line feeds are handed out from the front while
// room remains. Three carriage returns with a limit of 4 have room for one, so only the first gets
// its line feed; with a limit of 3 none does. A carriage return that already has its line feed is
// not given a second, and a line feed standing alone passes through.
TEST(WorldTextLineEnds, GainLineFeedsOnlyWhereTheLimitLeavesRoom)
{
    const struct
    {
        std::string strIn;
        size_t cLimit;
        std::string strOut;
    } cases[] = {
        {"a\rb\r", 100, "a\r\nb\r\n"},
        {"a\r\nb", 100, "a\r\nb"},
        {"\n\r\r", 100, "\n\r\n\r\n"},
        {"\r\r\r", 3, "\r\r\r"},
        {"\r\r\r", 4, "\r\n\r\r"},
        {std::string(kWorldTextLimit, '\r'), kWorldTextLimit, std::string(kWorldTextLimit, '\r')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WithLineFeeds(c.strIn, c.cLimit), c.strOut);
    // Only a line feed that follows a carriage return is dropped. The lone one between b and c
    // stays, so the two functions undo each other only for text whose line ends are carriage
    // returns and that had room to grow.
    EXPECT_EQ(WithoutLineFeeds("a\r\nb\nc\r\r\n"), "a\rb\nc\r\r");
}

using WorldInformation = DialogTest;

// The block separates lines with a bare carriage return while the edit control needs pairs, so the
// text is converted on the way in and back on the way out. The same edit is tried with a block
// that can grow and with one that cannot.
TEST_F(WorldInformation, EditedTextGoesBackCrOnlyGrowingTheBlockOrCutToIt)
{
    for (const bool fCanGrow : {true, false})
    {
        SCOPED_TRACE(fCanGrow);
        engine.SetBlock("one\rtwo");
        engine.fCanGrow = fCanGrow;
        dialogs.SetSharedPosition(SvxPoint{5, 6});
        // Steps are queued before the request, because FindShellDialog runs a modal dialog to its
        // end and the step is what operates it meanwhile.
        runner.Then(
            [&](CvxWindow& window)
            {
                auto& dialog = As<CPersistentDialog>(window);
                CvxDialogControl& text = *dialog.Item(1695);
                EXPECT_EQ(text.Text(), "one\r\ntwo");
                EXPECT_TRUE(text.IsFixedPitch());
                EXPECT_EQ(text.Caret(), text.Text().size());
                EXPECT_EQ(dialog.WindowRect().TopLeft(), (SvxPoint{5, 6}));
                // Fifteen characters in the control become thirteen in the block once the two line
                // feeds are gone.
                text.SetText("one\r\ntwo\r\nthree");
                dialog.Press(IDOK);
            });
        int32_t iAnswer = 0;
        dialogs.FindShellDialog("EDIT_W_HELP", iAnswer);
        EXPECT_EQ(iAnswer, ShellAnswer::kOK);
        // Without growth the text is cut to the seven characters the block held before, which here
        // ends exactly after "two".
        EXPECT_EQ(engine.BlockText(), fCanGrow ? "one\rtwo\rthree" : "one\rtwo");
        // OK forgets the shared position, unlike the step buttons, which keep it for the next
        // dialog.
        EXPECT_FALSE(dialogs.SharedPosition());
    }
}

// Text that already fills the limit has no room for line feeds, so the control shows it with bare
// carriage returns. Had it been lengthened, the control would hold more than the limit and the
// text would no longer be sure to fit its fixed block on the way back.
TEST_F(WorldInformation, CrOnlyTextAtTheLimitIsNotLengthenedAndStaysInItsBlock)
{
    const std::string strText(kWorldTextLimit, '\r');
    engine.SetBlock(strText);
    engine.fCanGrow = false;
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& dialog = As<CPersistentDialog>(window);
            EXPECT_EQ(dialog.Item(1695)->Text().size(), kWorldTextLimit);
            dialog.Press(IDOK);
        });
    int32_t iAnswer = 0;
    dialogs.FindShellDialog("EDIT_W_HELP", iAnswer);
    EXPECT_EQ(engine.BlockText(), strText);
    // The block keeps its size, one byte more than the text.
    EXPECT_EQ(engine.abBlock.size(), kWorldTextLimit + 1);
}

// Delete, Next and Previous end the editor with their own answers, and the engine is expected to
// ask again for another text. The place is kept so that the editor reopens where the user had
// moved it.
TEST_F(WorldInformation, StepButtonsRememberThePlaceAndAnswer)
{
    const struct
    {
        uint16_t wButton;
        int32_t iAnswer;
    } cases[] = {{1899, ShellAnswer::kDelete}, {1898, ShellAnswer::kNext}, {1897, ShellAnswer::kPrevious}};
    for (const auto& c : cases)
    {
        engine.SetBlock("text");
        runner.Then(
            [&](CvxWindow& window)
            {
                auto& dialog = As<CPersistentDialog>(window);
                dialog.MoveTo({300, 200});
                dialog.Press(c.wButton);
            });
        SvxPoint ptReopened;
        // The second opening only reads the place; the step presses nothing.
        runner.Then([&](CvxWindow& window) { ptReopened = window.WindowRect().TopLeft(); });
        int32_t iAnswer = 0;
        dialogs.FindShellDialog("EDIT_W_HELP", iAnswer);
        EXPECT_EQ(iAnswer, c.iAnswer);
        dialogs.FindShellDialog("EDIT_W_HELP", iAnswer);
        EXPECT_EQ(ptReopened, (SvxPoint{300, 200}));
        // Forgets the place so that the next case does not start from this one's.
        dialogs.SetSharedPosition(std::nullopt);
    }
}

// The engine addresses items by its own numbers: item 3 of EDIT_W_HELP is button 1897 here, and in
// the viewer's test item 4 of ALERT_HELP is button 1898.
TEST_F(WorldInformation, EngineItemFlagsDisableStepsAndInsertChoicesAnswer)
{
    engine.SetBlock("text");
    engine.itemFlags[{"EDIT_W_HELP", 3}] = kItemDisabledFlag;
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& dialog = As<CPersistentDialog>(window);
            EXPECT_FALSE(dialog.Item(1897)->IsEnabled());
            EXPECT_TRUE(dialog.Item(1898)->IsEnabled());
            dialog.Press(1897); // disabled: nothing
            EXPECT_FALSE(dialog.HasEnded());
            // The insert choice opens inside this press and takes the next queued step, so it has
            // already been cancelled when the following line runs.
            dialog.Press(1900);
            // A cancelled insert leaves the editor open.
            EXPECT_FALSE(dialog.HasEnded());
            dialog.Press(1900);
            EXPECT_TRUE(dialog.HasEnded());
        });
    // These two steps serve the two presses of 1900 in order: the first cancels, the second picks
    // 1304, which ends the insert choice and the editor together with the answer kInsertThird.
    runner.Then([](CvxWindow& insert) { As<CvxShellDialog>(insert).Press(IDCANCEL); });
    runner.Then([](CvxWindow& insert) { As<CvxShellDialog>(insert).Press(1304); });
    int32_t iAnswer = 0;
    dialogs.FindShellDialog("EDIT_W_HELP", iAnswer);
    EXPECT_EQ(iAnswer, ShellAnswer::kInsertThird);
    // Nothing left in the queue proves that the insert choice opened both times.
    EXPECT_EQ(runner.Pending(), 0u);
}

// The viewer shares the editor's controls but hides Delete, Insert and Cancel, moves OK to the
// place of button 1897 and makes the window shorter. Text changed in the control is dropped even
// on OK.
TEST_F(WorldInformation, TheViewerShowsOnlyOkAndNeverWritesTheWorld)
{
    engine.SetBlock("line\r");
    engine.itemFlags[{"ALERT_HELP", 4}] = kItemDisabledFlag;
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& dialog = As<CPersistentDialog>(window);
            EXPECT_EQ(dialog.Caption(), "World Information");
            EXPECT_FALSE(dialog.Item(1899)->IsShown());
            EXPECT_FALSE(dialog.Item(1900)->IsShown());
            EXPECT_FALSE(dialog.Item(IDCANCEL)->IsShown());
            EXPECT_FALSE(dialog.Item(1898)->IsEnabled());
            EXPECT_EQ(dialog.Focus(), IDOK);
            EXPECT_EQ(dialog.Item(IDOK)->WindowRect().TopLeft(), dialog.Item(1897)->WindowRect().TopLeft());
            EXPECT_LT(dialog.WindowRect().Height(), 276);
            dialog.Item(1695)->SetText("changed");
            dialog.Press(IDOK);
        });
    int32_t iAnswer = 0;
    dialogs.FindShellDialog("ALERT_HELP", iAnswer);
    EXPECT_EQ(iAnswer, ShellAnswer::kOK);
    EXPECT_EQ(engine.BlockText(), "line\r");
}

using RxlWindows = DialogTest;

// The print window is modeless: a request fills it, pumps messages once and returns with the
// window still open. The engine's window flag is set by the test and must be cleared by the "~"
// request.
TEST_F(RxlWindows, PrintLinesFillTheStaticsInOrderAndCloseAnswersCancel)
{
    for (size_t i = 0; i < 10; ++i)
        engine.astrPrintLines[i] = "line " + std::to_string(i);
    engine.fPrintWindow = true;
    int32_t iAnswer = 0;
    dialogs.FindShellDialog("RXL_PRINT", iAnswer);
    CRXLPrintDlg* pPrint = dialogs.PrintWindow();
    ASSERT_NE(pPrint, nullptr);
    // The ids do not run in line order: 1422 shows the last line, not the second.
    const uint16_t aIds[] = {1421, 1423, 1424, 1425, 1426, 1427, 1428, 1429, 1430, 1422};
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(pPrint->Item(aIds[i])->Text(), engine.astrPrintLines[i]);
    EXPECT_TRUE(pPrint->IsShown());
    EXPECT_EQ(engine.cPumps, 1u);
    // Close only hides; the next print refreshes the same window.
    pPrint->Press(IDOK);
    EXPECT_FALSE(pPrint->IsShown());
    dialogs.FindShellDialog("RXL_PRINT", iAnswer);
    // The same pointer shows that the window was kept while hidden and not built anew.
    EXPECT_EQ(dialogs.PrintWindow(), pPrint);
    dialogs.FindShellDialog("~RXL_PRINT", iAnswer);
    EXPECT_EQ(iAnswer, ShellAnswer::kCancel);
    EXPECT_EQ(dialogs.PrintWindow(), nullptr);
    EXPECT_FALSE(engine.fPrintWindow);
}

// The engine polls with the same name until it gets an answer other than 0. A press is only
// recorded by the window; the next poll hands it over, writes the tick back to the block and
// destroys the window.
TEST_F(RxlWindows, PolledErrorWindowKeepsTheAnswerZeroUntilAPress)
{
    const struct
    {
        uint16_t wPress;
        bool fTick;
        int32_t iAnswer;
        uint8_t bFlag;
    } cases[] = {
        {1809, false, ShellAnswer::kErrorFirst, 0},
        {1810, true, ShellAnswer::kErrorSecond, 1},
        {IDCANCEL, false, ShellAnswer::kErrorContinue, 0},
        {1493, false, ShellAnswer::kErrorContinue, 1}, // ticking the box is itself the press
    };
    for (const auto& c : cases)
    {
        engine.SetBlock("bad\rline", 1);
        // The first byte of the block holds the state of box 1493: it ticks the box on opening and
        // receives its state after a press.
        engine.abBlock[0] = 1;
        engine.fErrorWindow = true;
        int32_t iAnswer = -1;
        // Repeated polls find the window open and leave it so. The answer starts at -1 to show
        // that 0 is really written.
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_EQ(dialogs.FindShellDialog("RXL_ERROR", iAnswer), 1);
            EXPECT_EQ(iAnswer, 0);
            ASSERT_NE(dialogs.ErrorWindow(), nullptr);
        }
        CRXLErrorDlg& error = *dialogs.ErrorWindow();
        EXPECT_EQ(error.Item(1434)->Text(), "bad\r\nline");
        EXPECT_TRUE(error.Item(1493)->IsChecked());
        // In the last case the box is cleared first, so pressing 1493 ticks it again and the flag
        // comes back as 1.
        if (!c.fTick)
            error.Item(1493)->SetCheck(false);
        error.Press(c.wPress);
        dialogs.FindShellDialog("RXL_ERROR", iAnswer);
        EXPECT_EQ(iAnswer, c.iAnswer);
        EXPECT_EQ(engine.abBlock[0], c.bFlag);
        EXPECT_EQ(dialogs.ErrorWindow(), nullptr);
        EXPECT_EQ(engine.hPendingDialog, 0u);
        EXPECT_FALSE(engine.fErrorWindow);
    }
    // Closing an error window that is not open answers 0, and only closing an open one answers
    // Cancel. The print window differs: its "~" request answers Cancel even when none is open.
    int32_t iAnswer = 0;
    dialogs.FindShellDialog("~RXL_ERROR", iAnswer);
    EXPECT_EQ(iAnswer, 0);
    dialogs.FindShellDialog("RXL_ERROR", iAnswer);
    dialogs.FindShellDialog("~RXL_ERROR", iAnswer);
    EXPECT_EQ(iAnswer, ShellAnswer::kCancel);
    EXPECT_EQ(dialogs.ErrorWindow(), nullptr);
}

// The text keeps its top left corner and takes up all growth. Cancel follows the right and bottom
// edges, button 1809 only the bottom one, so 50 more in width moves Cancel alone.
TEST_F(RxlWindows, ErrorWindowGrowsItsTextAndKeepsButtonsAtTheEdges)
{
    engine.SetBlock("x", 1);
    int32_t iAnswer = 0;
    dialogs.FindShellDialog("RXL_ERROR", iAnswer);
    CRXLErrorDlg& error = *dialogs.ErrorWindow();
    const SvxRect rc = error.WindowRect();
    const SvxRect rcText = error.Item(1434)->WindowRect();
    const SvxRect rcCancel = error.Item(IDCANCEL)->WindowRect();
    const SvxRect rcFirst = error.Item(1809)->WindowRect();
    error.Move({rc.left, rc.top, rc.right + 50, rc.bottom + 30});
    EXPECT_EQ(error.Item(1434)->WindowRect(),
              (SvxRect{rcText.left, rcText.top, rcText.right + 50, rcText.bottom + 30}));
    EXPECT_EQ(error.Item(IDCANCEL)->WindowRect(), rcCancel.Offset(50, 30));
    EXPECT_EQ(error.Item(1809)->WindowRect(), rcFirst.Offset(0, 30));
    // Never smaller than its first size.
    error.Move({rc.left, rc.top, rc.right - 100, rc.bottom - 100});
    EXPECT_EQ(error.WindowRect().Size(), rc.Size());
    dialogs.FindShellDialog("~RXL_ERROR", iAnswer);
}

// The directory is kept and the name ends at its first dot, so "a.b.bmp" gives "a". The name is
// then cut to six characters, with a separator before it counting as one: "screenshot" gives
// "screen", but "\picture" gives "\pictu". A path that ends in its separator is returned whole.
TEST(ScreenNameStem, KeepsAShortStemWithoutItsExtension)
{
    const struct
    {
        const char* pszPath;
        const char* pszStem;
    } cases[] = {
        {"C:\\shots\\picture.bmp", "C:\\shots\\pictu"},
        {"C:\\shots\\a.b.bmp", "C:\\shots\\a"},
        {"/home/u/shot.png", "/home/u/shot"},
        {"screenshot.tga", "screen"},
        {"ab.c", "ab"},
        {"C:x.gif", "C:x"},
        {"dir\\", "dir\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScreenNameStem(c.pszPath), c.pszStem) << c.pszPath;
}

using ScreenName = DialogTest;

TEST_F(ScreenName, BrowseAsksWithTheFormatsFilterAndOkStoresNameAndFormat)
{
    // The block holds two names of 128 bytes each: the current one at 0 and the last one at 128.
    std::string strBlock(256, '\0');
    std::memcpy(strBlock.data(), "shot", 4);
    std::memcpy(strBlock.data() + 128, "last", 4);
    engine.SetBlock(strBlock, 0, false);
    engine.iScreenFormat = 2;
    engine.chosenFile = "/tmp/holiday.jpg";
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& dialog = As<CScreenNameDlg>(window);
            EXPECT_EQ(dialog.Item(2926)->Text(), "shot");
            EXPECT_EQ(dialog.Item(2928)->Text(), "last");
            EXPECT_EQ(dialog.Item(2927)->Current(), 2);
            dialog.Press(2925);
            EXPECT_EQ(dialog.Item(2926)->Text(), "/tmp/holid");
            // With no format selected the second request must lack the 0x00100000 bit that the
            // first one carries.
            dialog.Item(2927)->SetCurrent(-1);
            dialog.Press(2925);
            dialog.Item(2927)->SetCurrent(5);
            // Far longer than its half of the block: 127 characters and the closing zero are
            // stored, so the last name at 128 survives.
            dialog.Item(2926)->SetText(std::string(300, 'n'));
            dialog.Press(IDOK);
        });
    int32_t iAnswer = 0;
    dialogs.FindShellDialog("EDIT_SCREENNAME", iAnswer);
    EXPECT_EQ(iAnswer, ShellAnswer::kOK);
    const std::vector<std::pair<std::string, uint32_t>> expected = {{"Save Screen", 0x80100000},
                                                                    {"Save Screen", 0x80000000}};
    EXPECT_EQ(engine.fileRequests, expected);
    EXPECT_EQ(engine.BlockText(), std::string(127, 'n'));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&engine.abBlock[128])), "last");
    EXPECT_EQ(engine.iScreenFormat, 5);
    // Leaving it answers Cancel.
    dialogs.FindShellDialog("EDIT_SCREENNAME", iAnswer);
    EXPECT_EQ(iAnswer, ShellAnswer::kCancel);
}

using FrameRates = DialogTest;

// The engine keeps a minimum frame time in milliseconds and a scale in 256ths, while the dialog
// shows frames per second and a plain factor. A rate of 30 gives 1000 / 30 = 33.3, stored as 33;
// 256 gives 3.9, rounded to 4; a scale of 0.5 gives 128. A rate of 0 stores a time of 0 instead of
// dividing by it.
TEST_F(FrameRates, ShowsAndStoresTimeAndScale)
{
    engine.wMinFrameTime = 40;
    engine.wTimeScale = 384;
    engine.uDisplayFlags = 0x40;
    const struct
    {
        const char* pszRate;
        const char* pszScale;
        bool fEnabled;
        uint16_t wTime;
        uint16_t wScale;
    } cases[] = {
        {"0", "1", true, 0, 256},
        {"30", "0.5", false, 33, 128},
        {"256", "0", true, 4, 0},
        {"0.02", "2", false, 50000, 512},
    };
    for (const auto& c : cases)
    {
        runner.Then(
            [&](CvxWindow& window)
            {
                auto& dialog = As<CEditFrameRates>(window);
                dialog.Item(2484)->SetText(c.pszRate);
                dialog.Item(2486)->SetText(c.pszScale);
                dialog.Item(2482)->SetCheck(c.fEnabled);
                dialog.Press(IDOK);
            });
        int32_t iAnswer = 0;
        dialogs.FindShellDialog("EDIT_RATES", iAnswer);
        EXPECT_EQ(iAnswer, ShellAnswer::kOK);
        EXPECT_EQ(engine.wMinFrameTime, c.wTime) << c.pszRate;
        EXPECT_EQ(engine.wTimeScale, c.wScale);
        // The flag follows the check box alone, whatever the rate: it is set even with a rate of
        // 0.
        EXPECT_EQ(engine.uDisplayFlags, c.fEnabled ? kDisplayFrameLimit : 0u);
    }
    engine.wMinFrameTime = 40;
    engine.wTimeScale = 384;
    engine.uDisplayFlags = kDisplayFrameLimit;
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& dialog = As<CEditFrameRates>(window);
            // The way back: 1000 / 40 = 25 and 384 / 256 = 1.5, both shown with two decimals.
            EXPECT_EQ(dialog.Item(2484)->Text(), "25.00");
            EXPECT_EQ(dialog.Item(2486)->Text(), "1.50");
            EXPECT_TRUE(dialog.Item(2482)->IsChecked());
            // OK refuses each of these with a message and stays open. 257 lies just past the
            // accepted 256, and "1e999" is too large for a number.
            for (const char* psz : {"257", "-1", "abc", "", "1e999"})
            {
                dialog.Item(2484)->SetText(psz);
                dialog.Press(IDOK);
                EXPECT_FALSE(dialog.HasEnded()) << psz;
            }
        });
    int32_t iAnswer = 0;
    dialogs.FindShellDialog("EDIT_RATES", iAnswer);
    // The step never got an OK accepted, so the dialog ends with Cancel and the stored frame time
    // is untouched.
    EXPECT_EQ(iAnswer, ShellAnswer::kCancel);
    EXPECT_EQ(engine.rangeMessages.size(), 5u);
    EXPECT_EQ(engine.rangeMessages[0], "Please enter a number between 0 and 256.");
    EXPECT_EQ(engine.wMinFrameTime, 40);
}

} // namespace
} // namespace Quillomere
