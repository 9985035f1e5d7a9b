// The frame's message box and file dialog on the headless frame's pop-ups: the keys and clicks that answer
// them, the size a text gives a box, and the paths a file dialog lets out.
#include "ShellDialogs/framedialogs.h"
#include "ShellDialogs/framepopups.h"
#include "ShellDialogs/painter.h"

#include "ShellDialogs/tests/dialog_fixture.h"

#include "support/files.h"

#include <filesystem>

namespace Quillomere
{
namespace
{

// Runs message boxes and file dialogs on a headless frame and checks what they answer. Key, mouse
// and close events are queued before the blocking call that shows the dialog, or from the present
// callback while it runs. Each event names a pop-up by number; numbers start at 1 and go up with
// every dialog opened, so a test must count its runs. Text, list lines and sizes exist only while
// a dialog is up, so they are read in that callback. When the queue runs dry, the dialog ends as
// if it had been cancelled.
constexpr uint32_t kReturn = 0xFF0D;
constexpr uint32_t kEscape = 0xFF1B;
constexpr uint32_t kTab = 0xFF09;

SvxUiEvent PopupKey(int32_t iPopup, uint32_t uKeySym)
{
    SvxUiEvent e;
    e.eKind = SvxUiEvent::Kind::PopupKey;
    e.iPopup = iPopup;
    e.uKeySym = uKeySym;
    return e;
}

SvxUiEvent PopupMouse(int32_t iPopup, SvxPoint pt, bool fDown)
{
    SvxUiEvent e;
    e.eKind = SvxUiEvent::Kind::PopupMouse;
    e.iPopup = iPopup;
    e.iButton = 1;
    e.fDown = fDown;
    e.pt = pt;
    return e;
}

class FrameDialogs : public DialogTest
{
protected:
    // The base fixture is set up first; the runner then sends each modal run to the pop-ups
    // instead of the base fixture's own runner.
    void SetUp() override
    {
        DialogTest::SetUp();
        SetDialogRunner(&popups);
    }
    // Printable characters use their own byte value as key symbol. The cast to uint8_t keeps a
    // negative char from sign-extending into a huge symbol.
    void Type(int32_t iPopup, std::string_view str)
    {
        for (char c : str)
            ui.PushEvent(PopupKey(iPopup, uint8_t(c)));
    }
    // The one shell dialog shown now.
    CvxShellDialog* Shown()
    {
        // Top-level windows of another type are skipped. The callers use the result without a null
        // check, so they call this only from a present callback, when a dialog is up.
        for (CvxWindow* pWindow : host.TopLevelWindows())
            if (auto* pDialog = dynamic_cast<CvxShellDialog*>(pWindow))
                return pDialog;
        return nullptr;
    }
    // Clicks the control while its dialog is shown, the first time the pop-up is presented.
    void ClickOnFirstPresent(uint16_t wId)
    {
        ui.OnPopupPresented(
            [this, wId, fDone = false](int32_t iPopup, const CvxHeadlessFrameUi::SvxPopup&) mutable
            {
                // Handling the click can present the pop-up again. Without this flag, which lives
                // in the mutable lambda, each new picture would queue another click.
                if (std::exchange(fDone, true))
                    return;
                const SvxRect rc = RectInTopLevel(*Shown()->Item(wId));
                const SvxPoint pt{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
                // Both halves are needed: a button answers on the release, and only if the press
                // was on it too.
                ui.PushEvent(PopupMouse(iPopup, pt, true));
                ui.PushEvent(PopupMouse(iPopup, pt, false));
            });
    }

    CvxHeadlessFrameUi ui;
    // Declared after ui because it is built from it; members are destroyed in reverse order, so ui
    // also outlives it.
    CvxFramePopups popups{ui, host};
};

TEST_F(FrameDialogs, MessageBoxKeysAndTheEndOfInputAnswerByItsButtons)
{
    struct Case
    {
        uint32_t uType;
        std::vector<uint32_t> keys;
        int32_t iAnswer;
    };
    // Return presses the focused button, which is the first one at the start. With MB_YESNOCANCEL
    // one Tab moves from Yes to No; with MB_OKCANCEL two Tabs wrap round to OK. Escape and an
    // empty queue give the same answer: Cancel where there is one, otherwise No, or OK for a lone
    // button.
    const Case cases[] = {
        {MB_OK, {kReturn}, IDOK},
        {MB_OK, {kEscape}, IDOK},
        {MB_OK, {}, IDOK},
        {MB_OKCANCEL, {kReturn}, IDOK},
        {MB_OKCANCEL, {kEscape}, IDCANCEL},
        {MB_OKCANCEL, {kTab, kReturn}, IDCANCEL},
        {MB_OKCANCEL, {kTab, kTab, kReturn}, IDOK},
        {MB_YESNO, {kReturn}, IDYES},
        {MB_YESNO, {kEscape}, IDNO},
        {MB_YESNO, {}, IDNO},
        {MB_YESNO | MB_ICONQUESTION, {kTab, kReturn}, IDNO},
        {MB_YESNOCANCEL, {kReturn}, IDYES},
        {MB_YESNOCANCEL, {kTab, kReturn}, IDNO},
        {MB_YESNOCANCEL, {kEscape}, IDCANCEL},
        {MB_YESNOCANCEL, {}, IDCANCEL},
    };
    // A closed pop-up's number is not used again, so the keys of the n-th case must be addressed
    // to pop-up n.
    int32_t iPopup = 1;
    for (const Case& c : cases)
    {
        for (uint32_t u : c.keys)
            ui.PushEvent(PopupKey(iPopup, u));
        EXPECT_EQ(RunMessageBoxDialog(host, "Save the changes?", "Quillomere Tembrax", c.uType), c.iAnswer)
            << c.uType << " after " << c.keys.size() << " keys";
        EXPECT_EQ(ui.Popup(iPopup), nullptr) << "the box's pop-up is closed";
        ++iPopup;
    }
    EXPECT_EQ(ui.PopupsOpened(), std::vector<std::string>(std::size(cases), "Quillomere Tembrax"));
}

TEST_F(FrameDialogs, MessageBoxButtonsAnswerWhenClickedAndClosingLeavesIt)
{
    ClickOnFirstPresent(uint16_t(IDNO));
    EXPECT_EQ(RunMessageBoxDialog(host, "Save?", "Title", MB_YESNOCANCEL), IDNO);

    // Removes the clicking callback, so that only the close event can answer the second box, which
    // is pop-up 2.
    ui.OnPopupPresented({});
    SvxUiEvent close;
    close.eKind = SvxUiEvent::Kind::PopupClose;
    close.iPopup = 2;
    ui.PushEvent(close);
    EXPECT_EQ(RunMessageBoxDialog(host, "Save?", "Title", MB_YESNOCANCEL), IDCANCEL);
}

TEST_F(FrameDialogs, MessageBoxTextIsShownWholeAndTheBoxStaysWithinAScreen)
{
    std::string strText;
    // The text control is looked up by kNoControlId, and its text is copied out because the dialog
    // is gone once the run returns.
    ui.OnPopupPresented([&](int32_t, const CvxHeadlessFrameUi::SvxPopup&)
                        { strText = Shown()->Item(kNoControlId)->Text(); });
    RunMessageBoxDialog(host, "Fish & Chips\r\nline two", "Menu", MB_OK);
    // The ampersand is shown, not taken for a mnemonic; both line breaks are kept.
    EXPECT_EQ(strText, "Fish && Chips\nline two");

    // One line without spaces, and a great many lines: the box stays within a screen.
    for (const std::string& strHuge : {std::string(100000, 'x'), std::string(100000, '\n')})
    {
        SvxSize size;
        ui.OnPopupPresented([&](int32_t, const CvxHeadlessFrameUi::SvxPopup& popup) { size = popup.size; });
        RunMessageBoxDialog(host, strHuge, "Huge", MB_OK);
        EXPECT_GT(size.cx, 0);
        EXPECT_LE(size.cx, 640);
        EXPECT_LE(size.cy, 480);
    }
}

// Fields between bars alternate between a description and its patterns, so in the second filter
// bmp and gif come from field two and tga from field four. Patterns are split at semicolons and
// lower-cased; *.* names no extension.
TEST(FrameDialogFilters, ExtensionsComeFromThePatternFields)
{
    EXPECT_EQ(ExtensionsOfFilter("Device information files|*.inf||"), (std::vector<std::string>{"inf"}));
    EXPECT_EQ(ExtensionsOfFilter("Pictures|*.BMP;*.gif|Targa|*.tga||"),
              (std::vector<std::string>{"bmp", "gif", "tga"}));
    EXPECT_TRUE(ExtensionsOfFilter("All files|*.*||").empty());
    EXPECT_TRUE(ExtensionsOfFilter("").empty());
}

class FileDialog : public FrameDialogs
{
protected:
    void SetUp() override
    {
        FrameDialogs::SetUp();
        // The names cover the filter: B.INF must match inf despite its case, notes.txt must be
        // left out, and c.inf can be reached only by entering sub.
        folder.Write("a.inf", "a");
        folder.Write("B.INF", "b");
        folder.Write("notes.txt", "n");
        folder.Write("sub/c.inf", "c");
        request.strCaption = "Open";
        request.strFolder = folder.Path();
        request.aExtensions = {"inf"};
    }
    std::string In(const std::string& strName) const
    {
        // The dialog answers with resolved paths, so the folder is resolved here as well; a
        // temporary folder reached through a symbolic link would otherwise compare unequal.
        return (std::filesystem::weakly_canonical(folder.Path()) / strName).string();
    }
    std::vector<std::string> ListedLines()
    {
        std::vector<std::string> a;
        for (const SvxListLine& line : Shown()->Item(FileDialogItem::kList)->Lines())
            a.push_back(line.strText);
        return a;
    }

    Quillomere::Test::CvxTempFolder folder;
    SvxFileRequest request;
};

TEST_F(FileDialog, ListsTheParentFoldersAndTheFilesOfItsExtensions)
{
    std::vector<std::string> aLines;
    std::string strFolder;
    ui.OnPopupPresented(
        [&](int32_t, const CvxHeadlessFrameUi::SvxPopup&)
        {
            aLines = ListedLines();
            strFolder = Shown()->Item(FileDialogItem::kFolder)->Text();
        });
    EXPECT_EQ(RunFileDialog(host, request), std::nullopt);
    // Folders come first, in brackets, then files with capitals ahead of small letters: B.INF
    // before a.inf.
    EXPECT_EQ(aLines, (std::vector<std::string>{"[..]", "[sub]", "B.INF", "a.inf"}));
    EXPECT_EQ(strFolder, std::filesystem::weakly_canonical(folder.Path()).string());
}

TEST_F(FileDialog, ATypedNameIsTakenInTheFolderShownAndFoldersAreEntered)
{
    // Typing a folder's name enters it; then a file of it is chosen.
    Type(1, "sub");
    // This Return enters sub and keeps pop-up 1 open. The next name must not be joined to the old
    // one in the field, or the answer would not be sub/c.inf.
    ui.PushEvent(PopupKey(1, kReturn));
    Type(1, "c.inf");
    ui.PushEvent(PopupKey(1, kReturn));
    EXPECT_EQ(RunFileDialog(host, request), In("sub/c.inf"));

    // An open request needs a file that is there: the dialog stays open, and Escape cancels.
    Type(2, "missing.inf");
    ui.PushEvent(PopupKey(2, kReturn));
    ui.PushEvent(PopupKey(2, kEscape));
    EXPECT_EQ(RunFileDialog(host, request), std::nullopt);

    // A save request names a new file, given the default extension.
    request.fSave = true;
    // aExtensions still holds inf, so the .bmp in the answer can come only from this default.
    request.strDefaultExt = "bmp";
    Type(3, "shot");
    ui.PushEvent(PopupKey(3, kReturn));
    EXPECT_EQ(RunFileDialog(host, request), In("shot.bmp"));
}

TEST_F(FileDialog, ANameOfferedByAWorldKeepsOnlyItsLastPart)
{
    request.fSave = true;
    struct Case
    {
        const char* pszOffered;
        const char* pszField;
    };
    const Case cases[] = {
        {"../../../etc/passwd", "passwd"},
        {"/home/someone/.profile", ".profile"},
        {"..", ""},
        {"picture.bmp", "picture.bmp"},
    };
    int32_t iPopup = 1;
    for (const Case& c : cases)
    {
        request.strDefaultName = c.pszOffered;
        // This marker tells a field that was really empty, as expected for "..", from a callback
        // that never ran.
        std::string strField = "unset";
        ui.OnPopupPresented([&](int32_t, const CvxHeadlessFrameUi::SvxPopup&)
                            { strField = Shown()->Item(FileDialogItem::kName)->Text(); });
        ui.PushEvent(PopupKey(iPopup++, kReturn));
        const std::optional<std::string> chosen = RunFileDialog(host, request);
        EXPECT_EQ(strField, c.pszField) << c.pszOffered;
        if (*c.pszField)
            EXPECT_EQ(chosen, In(c.pszField)) << c.pszOffered;
        else
            EXPECT_EQ(chosen, std::nullopt) << "nothing is chosen from an empty field and no line";
    }
}

TEST_F(FileDialog, AListLineChosenWithAnEmptyFieldIsTaken)
{
    ui.OnPopupPresented(
        [this, fDone = false](int32_t, const CvxHeadlessFrameUi::SvxPopup&) mutable
        {
            if (std::exchange(fDone, true))
                return;
            Shown()->Item(FileDialogItem::kList)->SetCurrent(3);
            ui.PushEvent(PopupKey(1, kReturn));
        });
    EXPECT_EQ(RunFileDialog(host, request), In("a.inf"));
}

} // namespace
} // namespace Quillomere
