// The help-enabled bases: placements kept per class for the run, help contexts of controls and menu items,
// the help hit test, the question-mark style, sheets reopening where they were, and the focus notification.
#include "ShellDialogs/tests/dialog_fixture.h"

namespace Quillomere
{
namespace
{

// Order matters here: a help request on a static without an id takes the id of the control after
// it, so "Name:" resolves to edit 1000 and "trailing" to IDOK. The tests also reach these statics
// by position, as Children()[0] and Children()[2].
constexpr SvxControlTemplate kControls[] = {
    {EvxControlKind::Static, kNoControlId, "Name:", {10, 10, 60, 22}},
    {EvxControlKind::Edit, 1000, "", {70, 10, 200, 22}},
    {EvxControlKind::Static, kNoControlId, "trailing", {10, 40, 60, 52}},
    {EvxControlKind::Button, IDOK, "OK", {10, 80, 60, 100}},
};
// Both templates carry the same controls but differ in place and size, 220 by 120 here against 150
// by 100 in kSecond, so an opened rectangle shows whether the template or a stored placement
// supplied it.
constexpr SvxShellDialogTemplate kFirst{300, "First", {100, 100, 320, 220}, kControls};
constexpr SvxShellDialogTemplate kSecond{301, "Second", {50, 60, 200, 160}, kControls};

class CAlphaDialog : public CDialogWithHelp
{
public:
    using CDialogWithHelp::CDialogWithHelp;
    // Destroying here keeps ClassName answering "CAlphaDialog" during the teardown. In a base
    // destructor the virtual call would already resolve to the base's own version, and placements
    // are stored under the class name.
    ~CAlphaDialog() override { Destroy(); }
    const char* ClassName() const override { return "CAlphaDialog"; }
};

class CBetaDialog : public CDialogWithHelp
{
public:
    using CDialogWithHelp::CDialogWithHelp;
    ~CBetaDialog() override { Destroy(); }
    const char* ClassName() const override { return "CBetaDialog"; }
};

class CFailingDialog : public CDialogWithHelp
{
public:
    using CDialogWithHelp::CDialogWithHelp;
    const char* ClassName() const override { return "CFailingDialog"; }

protected:
    // The answer -1 makes creation fail, and DoModal then returns -1 as well.
    intptr_t OnCreateMessage() override { return -1; }
};

using DialogPlacement = DialogTest;

TEST_F(DialogPlacement, ReopensWhereTheClassWasClosedWhateverTheTemplate)
{
    const SvxRect rcMoved{400, 300, 620, 420};
    // Steps are queued before the dialogs run, and each DoModal takes the next one. The three
    // steps here therefore belong to the first CAlphaDialog, the second one and the CBetaDialog,
    // in that order.
    runner.Then(
        [&](CvxWindow& dialog)
        {
            // Never shown before: the template's place.
            EXPECT_EQ(dialog.WindowRect(), kFirst.rc);
            dialog.Move(rcMoved);
            As<CvxShellDialog>(dialog).Press(IDOK);
        });
    SvxRect rcSecondOpened;
    runner.Then([&](CvxWindow& dialog) { rcSecondOpened = dialog.WindowRect(); });
    SvxRect rcBetaOpened;
    runner.Then([&](CvxWindow& dialog) { rcBetaOpened = dialog.WindowRect(); });

    EXPECT_EQ(CAlphaDialog(host, kFirst, nullptr).DoModal(), IDOK);
    // The temporary dialog has been destroyed by this statement, so the rectangle comes from the
    // per-class store and not from a live window.
    EXPECT_EQ(StoredDialogPlacement("CAlphaDialog"), rcMoved);
    // Another template of the same class opens at the moved rectangle.
    EXPECT_EQ(CAlphaDialog(host, kSecond, nullptr).DoModal(), IDCANCEL);
    // The size comes back with the position: kSecond alone would give 150 by 100, but the dialog
    // opens 220 by 120.
    EXPECT_EQ(rcSecondOpened, rcMoved);
    // Another class on the same template has its own entry.
    CBetaDialog(host, kFirst, nullptr).DoModal();
    EXPECT_EQ(rcBetaOpened, kFirst.rc);
    // Closing without a move still writes an entry, here the template's own rectangle.
    EXPECT_EQ(StoredDialogPlacement("CBetaDialog"), kFirst.rc);
    // The second instance closed where it opened.
    EXPECT_EQ(StoredDialogPlacement("CAlphaDialog"), rcMoved);
}

TEST_F(DialogPlacement, BaseClassNamesAreNeitherRestoredNorAllSaved)
{
    // The exact help base never saves; the persistent dialog saves but never restores.
    struct SvxCase
    {
        const char* pszClass;
        bool fSaved;
        bool fRestored;
    };
    const SvxCase cases[] = {
        {"CDialogWithHelp", false, false},
        {"CPersistentDialog", true, false},
        {"CPermanentDialog", true, true},
    };
    // One class serves the three rows by answering the row's name from ClassName, so the rows
    // differ in nothing but the name that the base sees.
    class CNamed : public CDialogWithHelp
    {
    public:
        CNamed(CvxControlHost& host, const char* pszClass)
            : CDialogWithHelp(host, kFirst, nullptr), m_pszClass(pszClass)
        {
        }
        ~CNamed() override { Destroy(); }
        const char* ClassName() const override { return m_pszClass; }

    private:
        // Held as a bare pointer, so the string must outlive the dialog; the rows pass literals,
        // which do.
        const char* m_pszClass;
    };
    for (const SvxCase& c : cases)
    {
        SCOPED_TRACE(c.pszClass);
        const SvxRect rcMoved{10, 20, 230, 140};
        // The first DoModal below takes this step and moves the dialog; the second takes the next
        // step and records where the dialog opened.
        runner.Then([&](CvxWindow& dialog) { dialog.Move(rcMoved); });
        SvxRect rcReopened;
        runner.Then([&](CvxWindow& dialog) { rcReopened = dialog.WindowRect(); });
        CNamed(host, c.pszClass).DoModal();
        // Checked between the two runs, so that the entry can only stem from the first close.
        EXPECT_EQ(StoredDialogPlacement(c.pszClass).has_value(), c.fSaved);
        CNamed(host, c.pszClass).DoModal();
        // The CPersistentDialog row separates saving from restoring: its entry exists, yet the
        // dialog reopens at kFirst.rc.
        EXPECT_EQ(rcReopened, c.fRestored ? rcMoved : kFirst.rc);
    }
}

using DialogHelp = DialogTest;

TEST_F(DialogHelp, ControlsAndMenuItemsMapToTheirContexts)
{
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& dialog = As<CvxShellDialog>(window);
            EXPECT_NE(dialog.ExStyle() & WS_EX_CONTEXTHELP, 0u);
            const SvxHelpInfo aInfo[] = {
                {SvxHelpInfo::Kind::Window, 1000, dialog.Item(1000)},
                // A static without an id gives the next control's context in Z order.
                {SvxHelpInfo::Kind::Window, -1, dialog.Children()[0]},
                {SvxHelpInfo::Kind::MenuItem, 57664, nullptr},
                // A later static without an id: OK follows it.
                {SvxHelpInfo::Kind::Window, -1, dialog.Children()[2]},
            };
            // The message carries the address of the SvxHelpInfo in its last parameter and answers
            // 1 once handled.
            for (const SvxHelpInfo& info : aInfo)
                EXPECT_EQ(dialog.Send(DialogMessage::kHelp, 0, reinterpret_cast<intptr_t>(&info)), 1);
            // The hit test: over the first static, over the edit field, over no control.
            EXPECT_EQ(dialog.Send(DialogMessage::kHelpHitTest, 0, PointParam({15, 15})), 0x50000 + 1000);
            EXPECT_EQ(dialog.Send(DialogMessage::kHelpHitTest, 0, PointParam({100, 15})), 0x50000 + 1000);
            EXPECT_EQ(dialog.Send(DialogMessage::kHelpHitTest, 0, PointParam({15, 45})), 0x50000 + IDOK);
            // The point lies inside the 220 by 120 dialog but outside the four control rectangles,
            // so the answer is a plain 0 without the 0x50000 base.
            EXPECT_EQ(dialog.Send(DialogMessage::kHelpHitTest, 0, PointParam({210, 110})), 0);
        });
    CAlphaDialog(host, kFirst, nullptr).DoModal();
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0x50000 + 1000, kHelpContextCommand},
        {0x50000 + 1000, kHelpContextCommand},
        {0x10000 + 57664, kHelpContextCommand},
        {0x50000 + IDOK, kHelpContextCommand},
    };
    // Four requests match the four kHelp messages, so the hit tests answered with a context but
    // opened no help. A control's id is added to 0x50000, which makes 1000 into 0x503E8, while a
    // menu item's id is added to 0x10000.
    EXPECT_EQ(help.requests, expected);
}

TEST(DialogHelpContext, NoWindowWithAnIdAnswersZero)
{
    CvxHeadlessHost host;
    static constexpr SvxControlTemplate kStatics[] = {
        {EvxControlKind::Static, kNoControlId, "a", {0, 0, 10, 10}},
        {EvxControlKind::Static, kNoControlId, "b", {0, 10, 10, 20}},
    };
    constexpr SvxShellDialogTemplate kTmpl{1, "x", {0, 0, 50, 50}, kStatics};
    CAlphaDialog dialog(host, kTmpl, nullptr);
    ASSERT_TRUE(dialog.CreateModeless());
    // The search from the first static meets another static without an id and then the end of the
    // children, so there is no id to add to the base.
    EXPECT_EQ(ControlHelpContext(dialog.Children()[0]), 0u);
    EXPECT_EQ(ControlHelpContext(nullptr), 0u);
}

TEST_F(DialogHelp, FailedCreationAnswersMinusOneWithoutTheQuestionMark)
{
    // A named object rather than a temporary, because its style is read after DoModal has
    // returned.
    CFailingDialog dialog(host, kFirst, nullptr);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_EQ(dialog.ExStyle() & WS_EX_CONTEXTHELP, 0u);
    EXPECT_EQ(runner.Runs(), 0u);
}

// The label has no id and stands before the slider, so help on either of them leads to 2600.
constexpr SvxControlTemplate kPageControls[] = {
    {EvxControlKind::Static, kNoControlId, "label", {10, 10, 60, 22}},
    {EvxControlKind::Slider, 2600, "", {70, 10, 200, 22}},
};
constexpr SvxShellDialogTemplate kPage{456, "Response", {0, 0, 300, 200}, kPageControls};

class CAlphaSheet : public CPropertySheetWithQuestionMark
{
public:
    using CPropertySheetWithQuestionMark::CPropertySheetWithQuestionMark;
    ~CAlphaSheet() override { Destroy(); }
    const char* ClassName() const override { return "CAlphaSheet"; }
};

using SheetPlacement = DialogTest;

TEST_F(SheetPlacement, ADerivedSheetReopensWhereItWasTheQuestionMarkSheetAtItsDefault)
{
    const SvxRect rcMoved{500, 400, 900, 700};
    // The first pass uses the derived sheet, the second the exact one. Each pass queues two steps,
    // and the two runs of the inner loop consume them: move, then record.
    for (int i = 0; i < 2; ++i)
    {
        runner.Then([&](CvxWindow& sheet) { sheet.Move(rcMoved); });
        SvxRect rcReopened;
        runner.Then([&](CvxWindow& sheet) { rcReopened = sheet.WindowRect(); });
        const bool fExact = i == 1;
        for (int iRun = 0; iRun < 2; ++iRun)
        {
            // Declared before the sheet so that it is destroyed after the sheet it was added to.
            // Page and sheet are new in each run, so a remembered position must come from the
            // store.
            CPropertyPageWithHelp page(host, kPage, "Device 1");
            std::unique_ptr<CPropertySheetBase> pSheet;
            if (fExact)
                pSheet = std::make_unique<CPropertySheetWithQuestionMark>(host, "Sheet", nullptr, 0);
            else
                pSheet = std::make_unique<CAlphaSheet>(host, "Sheet", nullptr, 0);
            pSheet->AddPage(page);
            pSheet->DoModal();
            EXPECT_NE(pSheet->ExStyle() & WS_EX_CONTEXTHELP, 0u);
        }
        // The moved rectangle is 400 by 300 as well, so the position alone tells the two outcomes
        // apart. For the exact sheet, the second close replaces the moved rectangle in the store
        // with this default.
        const SvxRect rcDefault{0, 0, 400, 300};
        EXPECT_EQ(rcReopened, fExact ? rcDefault : rcMoved) << (fExact ? "exact" : "derived");
        // Both save where they were closed last.
        EXPECT_EQ(StoredSheetPlacement(fExact ? "CPropertySheetWithQuestionMark" : "CAlphaSheet"),
                  rcReopened);
    }
}

TEST_F(SheetPlacement, HelpOnAPageControlAndThePageHitTest)
{
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& sheet = As<CPropertySheetBase>(window);
            CPropertyPageWithHelp& page = *sheet.ActivePage();
            const SvxHelpInfo info{SvxHelpInfo::Kind::Window, -1, page.Children()[0]};
            // The request goes to the sheet although the label belongs to the page; it still
            // resolves to the slider that follows the label on the page.
            EXPECT_EQ(sheet.Send(DialogMessage::kHelp, 0, reinterpret_cast<intptr_t>(&info)), 1);
            EXPECT_EQ(page.Send(DialogMessage::kHelpHitTest, 0, PointParam({100, 15})), 0x50000 + 2600);
        });
    CPropertyPageWithHelp page(host, kPage, "Device 1");
    CPropertySheetWithQuestionMark sheet(host, "Sheet", nullptr, 0);
    sheet.AddPage(page);
    sheet.DoModal();
    // The hit test on the page adds no request, so one is left from kHelp. The assertion also
    // guards the index below.
    ASSERT_EQ(help.requests.size(), 1u);
    EXPECT_EQ(help.requests[0].first, 0x50000u + 2600);
}

TEST_F(DialogHelp, FocusNotifyStaticPostsToItsOwner)
{
    constexpr SvxControlTemplate kStatic{EvxControlKind::Static, 2700, "", {0, 0, 10, 10}};
    CvxMessageLogWindow owner(host);
    owner.Create(nullptr, {0, 0, 100, 100}, true);
    CFocusNotifyStatic control(host, kStatic);
    control.Create(&owner, kStatic.rc, true);
    control.SetNotify(&owner);
    // Gaining the focus queues the notification for the window given to SetNotify; the owner's log
    // fills only when the posted messages are dispatched.
    control.Send(DialogMessage::kSetFocus);
    // Posted, not sent.
    EXPECT_TRUE(owner.Messages().empty());
    DispatchPostedMessages();
    ASSERT_EQ(owner.Messages().size(), 1u);
    EXPECT_EQ(owner.Messages()[0], DialogMessage::kFocusNotify);
}

} // namespace
} // namespace Quillomere
