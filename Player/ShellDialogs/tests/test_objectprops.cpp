// The object property viewer and the other shell dialogs: when the viewer opens, the rows it builds and
// lays out, its help, the question silenced for good, the active views list, the end-of-load hook and the
// text metrics.
#include "ShellDialogs/objectprops.h"

#include "ShellDialogs/tests/setup_fixture.h"

namespace Quillomere
{
namespace
{

using T = SvxObjectProperty::Type;

// Drives the property viewer and the smaller shell dialogs without a screen. A test first fills
// the engine with object kinds, properties or views, then queues with runner.Then what should
// happen to the next modal dialog, and only then makes the call that opens it, since that call
// returns after the dialog has ended. The outcome is read from the returned answer, the engine's
// recorded boxes and calls, the runner's count of runs and the help requests. The font of 6 by 16
// set here is what the viewer's expected layout is worked out from.
class ObjectDialogs : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        SetMetricsFont({"Metrics", 6, 16});
    }
    std::vector<SvxObjectProperty> Properties() const
    {
        // The fields are type, name, whole number, real number, text, text size and choices.
        // Colour is a text like Label, but its list of choices turns it into a drop-down; Visible
        // keeps its state in the whole number, where 1 means checked.
        std::vector<SvxObjectProperty> a(5);
        a[0] = {T::Integer, "Count", -42, 0, "", 0, {}};
        a[1] = {T::Real, "Scale", 0, 1234567.0, "", 0, {}};
        a[2] = {T::Text, "Label", 0, 0, "hello", 16, {}};
        a[3] = {T::Text, "Colour", 0, 0, "green", 8, {"red", "green", "blue"}};
        a[4] = {T::Flag, "Visible", 1, 0, "", 0, {}};
        return a;
    }
};

TEST_F(ObjectDialogs, ObjectsWithoutPropertiesSaySoUnlessQuiet)
{
    // Each object asked about lacks something: 5 and 32700 have properties but are of kinds 30 and
    // 40, 6 is of kind 31 but has an empty list, and 99 is not known at all.
    engine.kinds = {{5, 30}, {6, 31}, {32700, 40}, {7, 31}};
    engine.properties[6] = {};
    engine.properties[32700] = Properties();
    engine.properties[5] = Properties();
    for (const uint32_t iObject : {5u, 6u, 32700u, 99u})
    {
        engine.boxes.clear();
        ShowObjectProperties(engine, iObject, false);
        EXPECT_EQ(engine.boxes,
                  (std::vector<std::pair<std::string, bool>>{{std::string(kNoPropertiesText), false}}))
            << iObject;
        ShowObjectProperties(engine, iObject, true);
        // The boxes are not cleared after the loud call, so a count still at 1 shows that the
        // quiet call added none.
        EXPECT_EQ(engine.boxes.size(), 1u) << iObject;
    }
    EXPECT_EQ(runner.Runs(), 0u);
}

TEST_F(ObjectDialogs, TheSilencingSettingOnlyHoldsForQuietCallsWithoutAlt)
{
    engine.kinds[9] = 31;
    engine.properties[9] = Properties();
    // Asserted, because without the stored setting the last case below would open the viewer and
    // fail for the wrong reason.
    ASSERT_EQ(SetSettingNumber("Preferences", "NoPropertiesDlg", 1), kProfileWriteDone);
    const struct
    {
        bool fQuiet;
        bool fAlt;
        // Only a quiet call without Alt obeys the setting; an explicit call or a held Alt key
        // opens the viewer all the same.
        bool fOpens;
    } cases[] = {{false, false, true}, {false, true, true}, {true, true, true}, {true, false, false}};
    for (const auto& c : cases)
    {
        // The runner's count grows over the whole test, so each case compares it with the value
        // before its own call.
        const uint32_t cRuns = runner.Runs();
        engine.fAlt = c.fAlt;
        ShowObjectProperties(engine, 9, c.fQuiet);
        EXPECT_EQ(runner.Runs() - cRuns, c.fOpens ? 1u : 0u) << c.fQuiet << c.fAlt;
    }
    EXPECT_TRUE(engine.boxes.empty());
}

TEST_F(ObjectDialogs, ViewerBuildsOneRowPerPropertyAndLaysThemOut)
{
    engine.kinds[9] = 31;
    engine.properties[9] = Properties();
    runner.Then(
        [&](CvxWindow& window)
        {
            // A cast to a reference throws if another dialog was opened, so the steps below cannot
            // run on the wrong window.
            auto& dlg = dynamic_cast<CPropertyViewerDlg&>(window);
            // Labels and values take ids from 256 in order; the flag is one check box.
            ASSERT_EQ(dlg.RowControlCount(), 9u);
            // The real number 1234567.0 is shown with six significant digits and a three-digit
            // exponent. C's %g requires only two exponent digits, so plain printing may give e+06
            // instead. The drop-down's own text stays empty; its choice is checked through Current
            // below.
            const struct
            {
                uint16_t wId;
                EvxControlKind eKind;
                const char* pszText;
            } rows[] = {
                {256, EvxControlKind::Static, "Count"},     {257, EvxControlKind::Edit, "-42"},
                {258, EvxControlKind::Static, "Scale"},     {259, EvxControlKind::Edit, "1.23457e+006"},
                {260, EvxControlKind::Static, "Label"},     {261, EvxControlKind::Edit, "hello"},
                {262, EvxControlKind::Static, "Colour"},    {263, EvxControlKind::ComboBox, ""},
                {264, EvxControlKind::CheckBox, "Visible"},
            };
            for (const auto& r : rows)
            {
                CvxDialogControl* p = dlg.RowControl(r.wId);
                ASSERT_NE(p, nullptr) << r.wId;
                EXPECT_EQ(p->Kind(), r.eKind) << r.wId;
                EXPECT_EQ(p->Text(), r.pszText) << r.wId;
            }
            // The property's size of 16 includes the terminator, which leaves 15 characters to
            // type.
            EXPECT_EQ(dlg.RowControl(261)->LimitText(), 15u);
            EXPECT_EQ(dlg.RowControl(263)->Current(), 1);
            EXPECT_EQ(dlg.RowControl(263)->Lines().size(), 3u);
            EXPECT_TRUE(dlg.RowControl(264)->IsChecked());

            // Labels start at the margin (w = 6) and are as wide as the widest ("Colour", 6 characters);
            // values start a gap (w * 7 / 4 = 10) after them; rows are h * 12 / 8 + h * 2 / 8 = 28 apart,
            // from h * 4 / 8 = 8; the drop-down row is taller by h * 100 / 8 = 200.
            auto rc = [&](uint16_t wId)
            {
                // WindowRect is in screen coordinates; only the corner has to be moved into the
                // client area, as the size is the same in both.
                const SvxRect r = dlg.RowControl(wId)->WindowRect();
                return SvxRect::FromSize(dlg.ScreenToClient(r.TopLeft()), r.Size());
            };
            EXPECT_EQ(rc(256).left, 6);
            EXPECT_EQ(rc(256).Width(), 36);
            // A label sits 4 below the top of its row, while the value beside it starts at the
            // row's top, 8.
            EXPECT_EQ(rc(256).top, 8 + 4);
            EXPECT_EQ(rc(257).left, 6 + 36 + 10);
            EXPECT_EQ(rc(257).right, dlg.ClientRect().Width() - 6);
            EXPECT_EQ(rc(257).top, 8);
            EXPECT_EQ(rc(259).top, 36);
            // The drop-down is the fourth row: 8 + 3 * 28 = 92.
            EXPECT_EQ(rc(263).top, 92);
            EXPECT_EQ(rc(263).Height(), 24 + 200);
            // Here the 4 is the gap between rows, not a label's offset: the drop-down ends at 92 +
            // 224 = 316, and the check box starts right at the top of the next row, 320.
            EXPECT_EQ(rc(264).top, 92 + 224 + 4);
            // The dialog holds every row and its own buttons, at its old width.
            const SvxRect rcOK = dlg.Item(IDOK)->WindowRect();
            // The buttons take the place of the row after the last one, 320 + 28 = 348.
            EXPECT_EQ(dlg.ScreenToClient(rcOK.TopLeft()).y, 320 + 28);
            EXPECT_EQ(dlg.WindowRect().Width(), 320);
            EXPECT_GE(dlg.ClientRect().Height(), 348 + rcOK.Height());

            // Every row's help is the viewer's one context; the template's own controls keep theirs.
            SvxHelpInfo info;
            info.pItem = dlg.RowControl(259);
            dlg.Send(DialogMessage::kHelp, 0, reinterpret_cast<intptr_t>(&info));
            info.pItem = dlg.Item(2911);
            dlg.Send(DialogMessage::kHelp, 0, reinterpret_cast<intptr_t>(&info));
            dlg.Press(IDOK);
        });
    ShowObjectProperties(engine, 9, false);
    EXPECT_EQ(help.requests,
              (std::vector<std::pair<uint32_t, uint32_t>>{{330467, 1}, {kControlHelpBase + 2911, 1}}));
}

TEST_F(ObjectDialogs, HelpAboveTheRowIdsUsesTheControlContext)
{
    // A flag takes a single id, so 300 of them fill 256 to 555 and controls exist on both sides of
    // the limit: 511 still gets the viewer's context, 512 the one made from its own id.
    std::vector<SvxObjectProperty> a(300, SvxObjectProperty{T::Flag, "f", 0, 0, "", 0, {}});
    engine.kinds[9] = 31;
    engine.properties[9] = a;
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& dlg = dynamic_cast<CPropertyViewerDlg&>(window);
            SvxHelpInfo info;
            info.pItem = dlg.RowControl(511);
            dlg.Send(DialogMessage::kHelp, 0, reinterpret_cast<intptr_t>(&info));
            info.pItem = dlg.RowControl(512);
            dlg.Send(DialogMessage::kHelp, 0, reinterpret_cast<intptr_t>(&info));
        });
    ShowObjectProperties(engine, 9, false);
    EXPECT_EQ(help.requests,
              (std::vector<std::pair<uint32_t, uint32_t>>{{330467, 1}, {kControlHelpBase + 512, 1}}));
}

TEST_F(ObjectDialogs, AQuestionSilencedOnceReturnsItsAnswerWithoutShowing)
{
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dlg = dynamic_cast<CDoNotShowAgainDlg&>(window);
            EXPECT_EQ(dlg.Caption(), "Information");
            EXPECT_EQ(dlg.Item(2793)->Text(), "Close the world?");
            EXPECT_EQ(dlg.Item(2792)->Text(), "&Do not show this dialog again");
            EXPECT_FALSE(dlg.Item(2792)->IsChecked());
            dlg.Press(IDYES);
        });
    // The last argument differs from the button pressed, so IDYES can only have come from the
    // press. The box was left unticked, which is why the same question is shown again below.
    EXPECT_EQ(CDoNotShowAgainDlg(host, nullptr, "Close the world?", "AskClose", IDNO).DoModal(), IDYES);
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dlg = dynamic_cast<CDoNotShowAgainDlg&>(window);
            // The box has to be ticked before the answer is pressed, since the answer ends the
            // dialog.
            dlg.Press(2792);
            dlg.Press(IDNO);
        });
    EXPECT_EQ(CDoNotShowAgainDlg(host, nullptr, "Close the world?", "AskClose", IDYES).DoModal(), IDNO);
    const uint32_t cRuns = runner.Runs();
    // The question was silenced while answering No, yet that answer is not what comes back: the
    // result is the last constructor argument, IDYES as well as IDNO.
    for (const int32_t iAnswer : {IDYES, IDNO})
        EXPECT_EQ(CDoNotShowAgainDlg(host, nullptr, "Close the world?", "AskClose", iAnswer).DoModal(),
                  iAnswer);
    EXPECT_EQ(runner.Runs(), cRuns);
    // Another question is not silenced by it; leaving a question without an answer counts as No.
    EXPECT_EQ(CDoNotShowAgainDlg(host, nullptr, "Other?", "AskOther", IDYES).DoModal(), IDNO);
}

TEST_F(ObjectDialogs, ActiveViewsListsTheViewSlotsAndSelectsOne)
{
    // Slots count from 0 and the list names them from 1, so slot 4 reads "View 5" and slot 99
    // "View 100".
    engine.views = {{0, true}, {4, true}, {99, true}};
    CActiveViews views(engine, nullptr);
    views.Open();
    EXPECT_TRUE(engine.fActiveViews);
    // This reference is used again after the second Open, so Open must refill the same control and
    // not replace it.
    const CvxDialogControl& list = *views.Item(1688);
    ASSERT_EQ(list.Lines().size(), 3u);
    EXPECT_EQ(list.Lines()[1].strText, "View 5");
    EXPECT_EQ(list.Lines()[2].strText, "View 100");
    views.SelectLine(1);
    EXPECT_EQ(engine.calls.back(), "select view 4");
    // Opening again refills the list and focuses it.
    engine.views.erase(0);
    views.Open();
    EXPECT_EQ(list.Lines().size(), 2u);
    EXPECT_EQ(views.Focus(), 1688);
    views.Press(IDCANCEL);
    EXPECT_FALSE(engine.fActiveViews);
    EXPECT_FALSE(views.Exists());
}

TEST_F(ObjectDialogs, FileImportClosesTheStatusDialogOnlyForAPresentRecordWithoutBit10)
{
    const uint8_t abPresent[] = {1, 0, 0, 0};
    const uint8_t abAbsent[] = {0, 0, 0, 0};
    const struct
    {
        std::span<const uint8_t> ab;
        uint32_t uFlags;
        // The 10 in the test's name is hexadecimal. 0xEF sets every bit of the low byte except
        // 0x10 and still closes the dialog, so no other bit there matters. An empty span counts as
        // an absent record.
        bool fCloses;
    } cases[] = {{abPresent, 0, true},
                 {abPresent, 0x10, false},
                 {abPresent, 0xEF, true},
                 {abAbsent, 0, false},
                 {{}, 0, false}};
    for (const auto& c : cases)
    {
        // Called searches the recorded calls, so a close left over from an earlier case would be
        // found again.
        engine.calls.clear();
        EXPECT_EQ(StartFileImport(engine, "/w/a.wld", c.ab, c.uFlags), 0);
        EXPECT_EQ(engine.Called("close status"), c.fCloses) << c.uFlags;
    }
}

TEST_F(ObjectDialogs, MetricsFollowTheFontInTheirOrder)
{
    CvxTextMetrics metrics;
    metrics.SetMetricsFont({"Face", 7, 13});
    // The values stand in the order of EvxMeasure, so reordering that enumeration breaks the test.
    // They follow from this object's font of 7 by 13, not from the fixture's.
    const int32_t aiExpected[] = {7, 13, 7, 6, 87, 19, 22, 13, 3, 162, 3, 12, 11};
    for (size_t i = 0; i < std::size(aiExpected); ++i)
        EXPECT_EQ(metrics.Measure(EvxMeasure(i)), aiExpected[i]) << i;
    EXPECT_EQ(metrics.TextWidth("abcd"), 28);
}

TEST_F(ObjectDialogs, MoreVirtualWorldsIsAPageWithAClose)
{
    runner.Then(
        [](CvxWindow& window)
        {
            auto& dlg = dynamic_cast<CMoreVirtual&>(window);
            EXPECT_EQ(dlg.Caption(), "More Virtual Worlds");
            EXPECT_EQ(dlg.Item(IDOK)->Text(), "Close");
            // The button labelled Close carries the id IDOK, hence the answer below.
            dlg.Press(IDOK);
        });
    EXPECT_EQ(CMoreVirtual(host, nullptr).DoModal(), IDOK);
}

} // namespace
} // namespace Quillomere
