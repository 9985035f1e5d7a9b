// The shell's dialogs on the frame layer: their pictures against golden pictures, the frame's clicks and keys
// driving them to their answers, modeless windows following the host, and closing a pop-up.
#include "ShellDialogs/framepopups.h"
#include "ShellDialogs/painter.h"
#include "ShellDialogs/pickers.h"
#include "ShellDialogs/propresponse.h"

#include "ShellDialogs/tests/dialog_fixture.h"

#include "support/png.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace Quillomere
{
namespace
{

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

SvxUiEvent PopupKey(int32_t iPopup, uint32_t uKeySym)
{
    SvxUiEvent e;
    e.eKind = SvxUiEvent::Kind::PopupKey;
    e.iPopup = iPopup;
    e.uKeySym = uKeySym;
    return e;
}

std::string PngText(const CvxHeadlessFrameUi::SvxPopup& popup)
{
    std::vector<Test::Bytes> rows;
    const size_t cbRow = size_t(popup.size.cx) * 3;
    for (int32_t y = 0; y < popup.size.cy; ++y)
        rows.emplace_back(popup.abPicture.begin() + std::ptrdiff_t(cbRow * size_t(y)),
                          popup.abPicture.begin() + std::ptrdiff_t(cbRow * size_t(y + 1)));
    const Test::Bytes png = Test::BuildPng(uint32_t(popup.size.cx), uint32_t(popup.size.cy), 8, 2, rows);
    return std::string(png.begin(), png.end());
}

class FramePopups : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        SetDialogRunner(&popups);
        ui.OnPopupPresented([this](int32_t iPopup, const CvxHeadlessFrameUi::SvxPopup& popup)
                            { shown.emplace_back(iPopup, popup); });
    }

    // A pick list of the items (flags 0) with its title.
    void SetList(uint8_t bHeader, const char* pszTitle, std::initializer_list<const char*> items)
    {
        std::vector<uint8_t> ab;
        auto put32 = [&](uint32_t u)
        {
            for (int i = 0; i < 4; ++i)
                ab.push_back(uint8_t(u >> (8 * i)));
        };
        uint32_t uNext = 0x1000;
        engine.texts[uNext] = pszTitle;
        put32(uNext++);
        put32(0);
        put32(0xAAAA);
        put32(0);
        ab.push_back(bHeader);
        for (const char* psz : items)
        {
            engine.texts[uNext] = psz;
            put32(uNext++);
            put32(7);
            ab.push_back(0);
        }
        ab.insert(ab.end(), kPickEntryBytes, 0);
        engine.abBlock = ab;
        engine.iOrigin = 8;
    }
    uint8_t FlagsOf(size_t iItem) const { return engine.abBlock[8 + iItem * kPickEntryBytes + 8]; }

    CvxHeadlessFrameUi ui;
    CvxFramePopups popups{ui, host};
    std::vector<std::pair<int32_t, CvxHeadlessFrameUi::SvxPopup>> shown;
};

TEST_F(FramePopups, DialogsAndSheetsMatchTheirGoldenPictures)
{
    struct Case
    {
        const char* pszGolden;
        std::function<void()> open;
    };
    const Case cases[] = {
        {"tests/golden/single_picker.png",
         [&]
         {
             SetList(PickFlag::kSingle, "Fruit", {"pear", "apple", "fig"});
             dialogs.PickListSubstitute("EDIT_PICKLIST");
         }},
        {"tests/golden/response_sheet.png",
         [&]
         {
             engine.SetBlock(std::string(80, '\0'), 2, false);
             dialogs.DeviceResponseSubstitute("EDIT_D_SBALL");
         }},
        {"tests/golden/world_information.png",
         [&]
         {
             engine.SetBlock("Welcome.\rThe door is locked.");
             int32_t iAnswer = 0;
             dialogs.FindShellDialog("ALERT_HELP", iAnswer);
         }},
    };
    for (const Case& c : cases)
    {
        shown.clear();
        // No input follows: the dialog is shown once and then cancelled.
        c.open();
        ASSERT_FALSE(shown.empty()) << c.pszGolden;
        const std::string strActual = PngText(shown.front().second);
        if (std::getenv("NIVREL_UPDATE_GOLDEN"))
            std::ofstream(c.pszGolden, std::ios::binary) << strActual;
        std::ifstream in(c.pszGolden, std::ios::binary);
        ASSERT_TRUE(in) << c.pszGolden;
        std::ostringstream golden;
        golden << in.rdbuf();
        if (golden.str() != strActual)
        {
            const std::string strOut = std::string(std::strrchr(c.pszGolden, '/') + 1) + ".actual.png";
            std::ofstream(strOut, std::ios::binary) << strActual;
            ADD_FAILURE() << "the drawn dialog differs from " << c.pszGolden << "; see " << strOut;
        }
        // The pop-up went with the dialog.
        EXPECT_EQ(ui.Popup(shown.front().first), nullptr) << c.pszGolden;
    }
    EXPECT_EQ(ui.PopupsOpened(),
              (std::vector<std::string>{"Fruit", "Proportional Control Setup", "World Information"}));
}

TEST_F(FramePopups, ClicksChooseALineAndPressOkOnRelease)
{
    SetList(PickFlag::kSingle, "Fruit", {"pear", "apple", "fig"});
    // Sorted: apple, fig, pear. The first pop-up is number 1; its list starts at (8, 8).
    const SvxPoint ptFig{40, 8 + 2 + kListLineHeight + 4};
    const SvxPoint ptOK{200, 227};
    ui.PushEvent(PopupMouse(1, ptFig, true));
    ui.PushEvent(PopupMouse(1, ptFig, false));
    // A press that leaves the button before the release does nothing; the next one presses OK.
    ui.PushEvent(PopupMouse(1, ptOK, true));
    ui.PushEvent(PopupMouse(1, {4, 4}, false));
    ui.PushEvent(PopupMouse(1, ptOK, true));
    ui.PushEvent(PopupMouse(1, ptOK, false));
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kOK);
    // The picture is painted once when the pop-up opens and once for each event but the last, which ends the
    // dialog and closes the pop-up.
    EXPECT_EQ(popups.PaintCount(), 6u);
    EXPECT_EQ(FlagsOf(3) & PickFlag::kChosen, PickFlag::kChosen);
    EXPECT_EQ(FlagsOf(1) & PickFlag::kChosen, 0);
    EXPECT_EQ(FlagsOf(2) & PickFlag::kChosen, 0);
    // The chosen line was shown highlighted before OK: a later picture differs from the first.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_NE(shown.front().second.abPicture, shown.back().second.abPicture);
}

TEST_F(FramePopups, KeysTypeIntoTheFocusedFieldAndEscapeOrClosingCancels)
{
    engine.SetBlock(std::string(80, '\0'), 2, false);
    *engine.DataBlock().At(34) = 3;
    // The X Trans sensitivity field of the first page, under the tab strip.
    const SvxPoint ptField{160, kSheetTabHeight + 64 + 4};
    ui.PushEvent(PopupMouse(1, ptField, true));
    ui.PushEvent(PopupMouse(1, ptField, false));
    for (uint32_t u : {0xFF08u, 0xFF08u, uint32_t('9'), uint32_t('9')})
        ui.PushEvent(PopupKey(1, u));
    // Tab moves on to the next control; Return is OK, which reports the range and keeps the sheet open while
    // the value is wrong; Escape cancels.
    ui.PushEvent(PopupKey(1, 0xFF09));
    ui.PushEvent(PopupKey(1, 0xFF0D));
    ui.PushEvent(PopupKey(1, 0xFF1B));
    CvxDialogControl* pSlider = nullptr;
    int32_t iPosAfterTyping = -1;
    ui.OnPopupPresented(
        [&](int32_t, const CvxHeadlessFrameUi::SvxPopup&)
        {
            for (CvxWindow* pWindow : host.TopLevelWindows())
                if (auto* pSheet = dynamic_cast<CPropertySheetBase*>(pWindow); pSheet && pSheet->ActivePage())
                    if ((pSlider = pSheet->ActivePage()->Item(2596)) != nullptr &&
                        pSheet->ActivePage()->Item(2584)->Text() == "99")
                        iPosAfterTyping = pSlider->Pos();
        });
    dialogs.DeviceResponseSubstitute("EDIT_D_SBALL");
    EXPECT_EQ(iPosAfterTyping, 15);
    EXPECT_EQ(engine.rangeMessages, (std::vector<std::string>{"Please enter a number between 0 and 15."}));
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kCancel);
    EXPECT_EQ(*engine.DataBlock().At(34), 3);

    // The user closing the pop-up cancels a dialog as Cancel does.
    SetList(PickFlag::kSingle, "Fruit", {"pear"});
    engine.iAnswer = 0;
    SvxUiEvent close;
    close.eKind = SvxUiEvent::Kind::PopupClose;
    close.iPopup = 2;
    ui.PushEvent(close);
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kCancel);
    EXPECT_EQ(FlagsOf(1) & PickFlag::kChosen, 0);
}

TEST_F(FramePopups, ModelessWindowsFollowTheHostAndTakeNoInputDuringAModalRun)
{
    engine.astrPrintLines = {"hello", "world"};
    dialogs.RxlPrint("RXL_PRINT");
    popups.Refresh();
    ASSERT_EQ(ui.PopupsOpened(), (std::vector<std::string>{"RXL Program Output"}));
    const CvxHeadlessFrameUi::SvxPopup* pPopup = ui.Popup(1);
    ASSERT_NE(pPopup, nullptr);
    const uint32_t cPresents = pPopup->cPresents;
    // Nothing changed: nothing is shown again.
    popups.Refresh();
    EXPECT_EQ(ui.Popup(1)->cPresents, cPresents);

    // A modal picker runs over it; a click into the print window meanwhile reaches nothing.
    SetList(PickFlag::kSingle, "Fruit", {"pear"});
    ui.PushEvent(PopupMouse(1, {10, 10}, true));
    ui.PushEvent(PopupKey(1, 0xFF1B));
    ui.PushEvent(PopupKey(2, 0xFF0D));
    dialogs.PickListSubstitute("EDIT_PICKLIST");
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kOK);
    EXPECT_NE(ui.Popup(1), nullptr);

    dialogs.RxlPrintClose("RXL_PRINT_CLOSE");
    popups.Refresh();
    EXPECT_EQ(ui.Popup(1), nullptr);
}

} // namespace
} // namespace Quillomere
