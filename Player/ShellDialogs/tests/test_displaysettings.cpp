// The Display page and the timings window: fields and scroll bars that move together within their ranges,
// the angle's units, out-of-range entries that keep the page open, OK's commands and flags, and the timings
// averaged over the interval that persists in the settings.
#include "ShellDialogs/displaysettings.h"
#include "ShellDialogs/timings.h"

#include "ShellDialogs/tests/setup_fixture.h"

#include <bit>
#include <cstring>

namespace Quillomere
{
namespace
{

using namespace DisplayControl;

// Each test changes the engine's values if it needs to, then calls Run, which drives one modal
// sheet from opening to closing. The engine lives as long as the test, so values stored by one Run
// are the starting values of the next.
class DisplayPage : public SetupTest
{
protected:
    void SetUp() override
    {
        SetupTest::SetUp();
        engine.iMovementStep = 25000;
        // A full turn is 65536 units, so 8192 is 45 degrees.
        engine.iAngularStep = 8192;
        engine.iDetailLevel = -3;
        engine.iZoomRatio = 1024;
        engine.bBackgroundMode = 2;
        // Bits 0 and 2 are set, which opens the page with X and Z locked and Y free.
        engine.bViewpointLocks = 0x05;
        engine.uDisplayFlags = 0x10;
    }
    // Runs the sheet on the Display page, painted, with the step; then OK unless the step ended it.
    void Run(std::function<void(CDisplayPage&, CSetup&)> step, bool fPaint = true)
    {
        // The step has to be queued before RunSetupSheet, which does not return until the sheet
        // has ended. The lambda keeps its own copies of step and fPaint.
        runner.Then(
            [&, step, fPaint](CvxWindow& window)
            {
                auto& sheet = dynamic_cast<CSetup&>(window);
                auto& page = dynamic_cast<CDisplayPage&>(*sheet.ActivePage());
                // Typed entries count only once the page has painted, so without this the tests
                // that type values would store nothing.
                if (fPaint)
                    page.Update();
                step(page, sheet);
                if (!sheet.HasEnded())
                    sheet.PressOK();
                // An entry that OK refuses leaves the sheet open; cancelling then lets
                // RunSetupSheet return instead of keeping the test in the modal loop.
                if (!sheet.HasEnded())
                    sheet.PressCancel();
            });
        // The last argument is the index of the page to open, which the first test confirms
        // through CurrentPage().
        RunSetupSheet(engine, "Setup", 1);
    }
};

TEST_F(DisplayPage, OpensWithTheEngineValuesInFieldsAndBars)
{
    Run(
        [&](CDisplayPage& page, CSetup& sheet)
        {
            EXPECT_EQ(sheet.CurrentPage(), 1);
            EXPECT_EQ(page.Item(kMovementStep)->Text(), "25000");
            // The bar counts in thousands: 25000 / 1000 = 25.
            EXPECT_EQ(page.Item(kMovementBar)->Pos(), 25);
            EXPECT_EQ(page.Item(kAngle)->Text(), "45.00");
            EXPECT_EQ(page.Item(kAngleBar)->Pos(), 45);
            EXPECT_EQ(page.Item(kDetail)->Text(), "-3");
            // The bar starts at 0 while the detail level starts at -10, so the position is the
            // level plus 10: -3 + 10 = 7.
            EXPECT_EQ(page.Item(kDetailBar)->Pos(), 7);
            EXPECT_EQ(page.Item(kZoom)->Text(), "1024");
            EXPECT_EQ(page.Item(kZoomBar)->Pos(), 1024);
            EXPECT_EQ(page.Item(kBackground)->Current(), 2);
            EXPECT_EQ(page.Item(kBackground)->Lines()[1].strText, "Horizon - No redraw");
            EXPECT_TRUE(page.Item(kLockX)->IsChecked());
            EXPECT_FALSE(page.Item(kLockY)->IsChecked());
            EXPECT_TRUE(page.Item(kLockZ)->IsChecked());
            EXPECT_TRUE(page.Item(kCrosshair)->IsChecked());
            EXPECT_TRUE(page.Item(kPointerMouse)->IsChecked());
            EXPECT_FALSE(page.Item(kPointerCrosshair)->IsChecked());
            // Ends the sheet here, so Run does not go on to press OK.
            sheet.PressCancel();
        });
    // A short angle is printed in five places.
    engine.iAngularStep = 182;
    Run(
        [&](CDisplayPage& page, CSetup& sheet)
        {
            // 182 * 360 / 65536 is just under 1 and rounds to 1.00; the leading blank fills the
            // fifth place.
            EXPECT_EQ(page.Item(kAngle)->Text(), " 1.00");
            sheet.PressCancel();
        });
}

TEST_F(DisplayPage, AngleTypedOrScrolledStoresItsUnits)
{
    const struct
    {
        const char* pszTyped;
        // Units are degrees * 65536 / 360 with the fraction dropped: 89.5 gives 16292.98 and is
        // stored as 16292. The bar drops the fraction of a degree too and stands at 89.
        int16_t iStored;
        int32_t iBar;
    } typed[] = {{"90", 16384, 90}, {"45", 8192, 45}, {"0", 0, 0}, {"89.5", 16292, 89}, {"1", 182, 1}};
    for (const auto& c : typed)
    {
        Run(
            [&](CDisplayPage& page, CSetup&)
            {
                page.Type(kAngle, c.pszTyped);
                EXPECT_EQ(page.Item(kAngleBar)->Pos(), c.iBar) << c.pszTyped;
            });
        // Read after Run has pressed OK and the sheet has ended.
        EXPECT_EQ(engine.iAngularStep, c.iStored) << c.pszTyped;
    }
    const struct
    {
        int32_t iTrack;
        int16_t iStored;
        const char* pszShown;
    } scrolled[] = {{90, 16384, "90.00"}, {89, 16201, "89.00"}, {1, 182, " 1.00"}, {0, 0, " 0.00"}};
    for (const auto& c : scrolled)
    {
        Run(
            [&](CDisplayPage& page, CSetup&)
            {
                // Tracking passes the position itself, in whole degrees, and the field is
                // rewritten from it: 89 shows "89.00" and stores 16201, cut from 16201.96.
                page.Scroll(kAngleBar, EvxScrollCode::Track, c.iTrack);
                EXPECT_EQ(page.Item(kAngle)->Text(), c.pszShown);
            });
        EXPECT_EQ(engine.iAngularStep, c.iStored) << c.iTrack;
    }
}

TEST_F(DisplayPage, ScrollBarsStepByTheirLinesAndPagesWithinTheirRanges)
{
    // A page is 10 on the movement bar, 5 on the detail bar and 16 on the zoom bar, and a step
    // past the end stops at the end: 95 + 10 gives 100, 2 - 5 gives 0, and 260 - 16 gives 256. The
    // detail field shows the position less 10, so 2 reads "-8".
    const struct
    {
        uint16_t wBar;
        int32_t iFrom;
        EvxScrollCode eCode;
        int32_t iTo;
        const char* pszField;
    } cases[] = {
        {kMovementBar, 25, EvxScrollCode::PageRight, 35, "35000"},
        {kMovementBar, 95, EvxScrollCode::PageRight, 100, "100000"},
        {kMovementBar, 0, EvxScrollCode::LineLeft, 0, "0"},
        {kAngleBar, 85, EvxScrollCode::PageRight, 90, "90.00"},
        {kDetailBar, 7, EvxScrollCode::PageLeft, 2, "-8"},
        {kDetailBar, 2, EvxScrollCode::PageLeft, 0, "-10"},
        {kDetailBar, 7, EvxScrollCode::Right, 20, "10"},
        {kZoomBar, 1024, EvxScrollCode::PageRight, 1040, "1040"},
        {kZoomBar, 260, EvxScrollCode::PageLeft, 256, "256"},
        {kZoomBar, 16380, EvxScrollCode::LineRight, 16381, "16381"},
        {kZoomBar, 1024, EvxScrollCode::Left, 256, "256"},
    };
    Run(
        [&](CDisplayPage& page, CSetup& sheet)
        {
            for (const auto& c : cases)
            {
                // Each row sets its own start, so the rows can share one sheet without depending
                // on one another.
                page.Item(c.wBar)->SetPos(c.iFrom);
                page.Scroll(c.wBar, c.eCode);
                EXPECT_EQ(page.Item(c.wBar)->Pos(), c.iTo) << c.wBar << " from " << c.iFrom;
                // A bar's id is one above the id of its field, so the field is found by
                // subtracting 1.
                EXPECT_EQ(page.Item(uint16_t(c.wBar - 1))->Text(), c.pszField)
                    << c.wBar << " from " << c.iFrom;
            }
            EXPECT_TRUE(page.IsModified());
            sheet.PressCancel();
        });
}

TEST_F(DisplayPage, OutOfRangeEntriesKeepTheOldValueAndThePageOpen)
{
    // Accepted ranges include both ends: 0 to 100000 for the movement step, 0 to 90 for the angle,
    // -10 to 10 for the detail and 256 to 16384 for the zoom. Trailing characters and an empty
    // field are refused like a value out of range.
    const struct
    {
        uint16_t wField;
        const char* pszBad;
        const char* pszGood;
    } cases[] = {
        {kMovementStep, "100001", "100000"},
        {kMovementStep, "-1", "0"},
        {kMovementStep, "12x", "12"},
        {kAngle, "90.5", "90"},
        {kDetail, "11", "-10"},
        {kDetail, "-11", "10"},
        {kZoom, "255", "256"},
        {kZoom, "16385", "16384"},
        {kAngle, "", "0"},
    };
    for (const auto& c : cases)
    {
        engine.boxes.clear();
        // Read anew for each row, because the good entry of the row before has already been
        // stored: 100000, then 0, then 12.
        const int32_t iOldStep = engine.iMovementStep;
        Run(
            [&](CDisplayPage& page, CSetup& sheet)
            {
                page.Type(c.wField, c.pszBad);
                EXPECT_EQ(page.MovementStep(), iOldStep);
                sheet.PressOK();
                EXPECT_FALSE(sheet.HasEnded()) << c.pszBad;
                // Leaving for another page is refused for the same reason as OK, so a bad entry
                // cannot be left behind on a hidden page.
                EXPECT_FALSE(sheet.SelectPage(0)) << c.pszBad;
                page.Type(c.wField, c.pszGood);
                sheet.PressOK();
                EXPECT_TRUE(sheet.HasEnded()) << c.pszGood;
            });
        // The bad entry, the refused OK and the refused page change raise two boxes between them;
        // the good entry adds none.
        ASSERT_EQ(engine.boxes.size(), 2u) << c.pszBad;
        EXPECT_EQ(engine.boxes[0], (std::pair<std::string, bool>{std::string(kOutOfRangeText), true}));
    }
    // The values left are those of the last good entry for each field.
    EXPECT_EQ(engine.iMovementStep, 12);
    EXPECT_EQ(engine.iDetailLevel, 10);
    EXPECT_EQ(engine.iZoomRatio, 16384);
}

TEST_F(DisplayPage, FieldsAreNotReadBeforeThePageHasPainted)
{
    Run(
        [&](CDisplayPage& page, CSetup&)
        {
            // This is far above the limit of 100000, yet it raises no box and OK still closes the
            // sheet.
            page.Type(kMovementStep, "999999");
            page.Type(kZoom, "512");
        },
        false);
    EXPECT_TRUE(engine.boxes.empty());
    // Even the valid 512 is ignored, so the zoom keeps its starting value.
    EXPECT_EQ(engine.iZoomRatio, 1024);
}

TEST_F(DisplayPage, OKTogglesOnlyTheChangedLocksAndSetsTheDisplayBits)
{
    Run(
        [&](CDisplayPage& page, CSetup&)
        {
            // Y goes from free to locked and Z from locked to free. X is left alone and must not
            // produce a command.
            page.Press(kLockY);
            page.Press(kLockZ);
            page.Press(kCrosshair);
            page.Press(kPointerCrosshair);
            page.Item(kBackground)->SetCurrent(3);
            // Check boxes reach the engine only through OK.
            EXPECT_TRUE(engine.commands.empty());
        });
    // One toggle for each changed lock, Y before Z. Sending one for X as well would flip a lock
    // the user did not touch.
    EXPECT_EQ(engine.commands, (std::vector<std::pair<uint32_t, int32_t>>{{0x46000074, 0}, {0x46000075, 0}}));
    EXPECT_EQ(engine.uDisplayFlags, 0x20u);
    EXPECT_EQ(engine.bBackgroundMode, 3);
    EXPECT_TRUE(engine.preferences.fModified);
    // The locks themselves are the engine's: the page only asked for the toggles.
    EXPECT_EQ(engine.bViewpointLocks, 0x05);
}

class TimingsWindow : public SetupTest
{
protected:
    // Hands the engine's next request a record whose every integer is the value and whose frame rate is
    // the rate.
    void Request(int32_t iValue, float flRate)
    {
        engine.abBlock.assign(SvxTimingRecord::kBytes, 0);
        // Integer i holds iValue + i, so a field that showed its neighbour's number would be
        // noticed. The twelve integers fill bytes 0 to 47 and the rate's bit pattern follows at
        // 48.
        for (size_t i = 0; i < 12; ++i)
            StoreI32(&engine.abBlock[4 * i], iValue + int32_t(i));
        StoreU32(&engine.abBlock[48], std::bit_cast<uint32_t>(flRate));
        int32_t iAnswer = 0;
        ASSERT_EQ(dialogs.FindShellDialog("MENU_V_TIMES", iAnswer), 1);
    }
    std::string Field(size_t i) const
    {
        // The timings window must exist, as the pointer is used unchecked.
        return dialogs.TimingsWindow()->Item(TimingsControl::kFields[i])->Text();
    }
    std::optional<uint32_t> Stored() const
    {
        // Empty when the setting holds no number, which keeps "not stored" apart from a stored 0.
        return ProfileStore().User().GetNumber(ProfileSectionKey(kPreferencesSection), kTimingsSetting);
    }

    CvxShellDialogs dialogs{engine};
};

TEST_F(TimingsWindow, ShowsTheMeanOfTheLastIntervalEveryIntervalFrames)
{
    // Stored before the first request, because that request opens the window, which takes its
    // interval from the setting.
    ASSERT_EQ(SetSettingNumber("Preferences", "TimingsUpdate", 3), kProfileWriteDone);
    Request(10, 20.0f);
    ASSERT_NE(dialogs.TimingsWindow(), nullptr);
    EXPECT_TRUE(dialogs.TimingsWindow()->IsShown());
    EXPECT_EQ(dialogs.TimingsWindow()->Item(TimingsControl::kUpdateEvery)->Text(), "3");
    // Fields stay blank until a full interval of three frames has been counted.
    EXPECT_EQ(Field(0), "");
    Request(20, 25.0f);
    EXPECT_EQ(Field(0), "");
    Request(31, 30.5f);
    // (10 + 20 + 31) / 3 in whole numbers; the frame rate with one decimal.
    EXPECT_EQ(Field(0), "20");
    // Field 11 averages 21, 31 and 42: 94 / 3 is 31 in whole numbers. The rate is 75.5 / 3 =
    // 25.17, shown as 25.2.
    EXPECT_EQ(Field(11), "31");
    EXPECT_EQ(Field(12), "25.2");
    // The next three frames start afresh.
    Request(100, 1.0f);
    Request(100, 1.0f);
    // After two of the three frames the previous mean is still on display.
    EXPECT_EQ(Field(0), "20");
    Request(100, 1.0f);
    EXPECT_EQ(Field(0), "100");
    EXPECT_EQ(Field(12), " 1.0");
}

TEST_F(TimingsWindow, ZeroFreezesTheDisplayUntilAPositiveIntervalAndTheFreezePersists)
{
    Request(10, 5.0f);
    // With no interval stored, the first frame is shown at once, as with an interval of 1.
    EXPECT_EQ(Field(0), "10");
    for (const char* pszFrozen : {"0", "-4", "x"})
    {
        dialogs.TimingsWindow()->TypeInterval(pszFrozen);
        // Zero, a negative number and text that is no number end in the same frozen state.
        EXPECT_EQ(dialogs.TimingsWindow()->Interval(), kTimingsFrozen) << pszFrozen;
        Request(50, 5.0f);
        EXPECT_EQ(Field(0), "10") << pszFrozen;
    }
    dialogs.TimingsWindow()->TypeInterval("1");
    Request(50, 5.0f);
    EXPECT_EQ(Field(0), "50");
    dialogs.TimingsWindow()->TypeInterval("0");

    int32_t iAnswer = 0;
    // Bit 0x01 goes with the timings window: closing it clears that bit and leaves 0x10 as it was.
    engine.uDisplayFlags = 0x11;
    ASSERT_EQ(dialogs.FindShellDialog("~MENU_V_TIMES", iAnswer), 1);
    EXPECT_EQ(iAnswer, ShellAnswer::kCancel);
    EXPECT_EQ(dialogs.TimingsWindow(), nullptr);
    EXPECT_EQ(engine.uDisplayFlags, 0x10u);
    EXPECT_EQ(Stored(), uint32_t(kTimingsFrozen));
    // The next window starts frozen.
    Request(70, 5.0f);
    EXPECT_EQ(dialogs.TimingsWindow()->Interval(), kTimingsFrozen);
    EXPECT_EQ(Field(0), "");
}

TEST_F(TimingsWindow, AStoredIntervalThatIsNotPositiveFreezes)
{
    // Read as signed numbers these are 0, -7 and the lowest 32-bit value, none of them positive.
    for (const uint32_t uStored : {0u, uint32_t(-7), 0x80000000u})
    {
        ASSERT_EQ(SetSettingNumber("Preferences", "TimingsUpdate", uStored), kProfileWriteDone);
        Request(10, 5.0f);
        EXPECT_EQ(dialogs.TimingsWindow()->Interval(), kTimingsFrozen) << uStored;
        Request(10, 5.0f);
        EXPECT_EQ(Field(0), "") << uStored;
        int32_t iAnswer = 0;
        // Closes the window so that the next row opens a new one and reads the setting again.
        dialogs.FindShellDialog("~MENU_V_TIMES", iAnswer);
    }
}

TEST_F(TimingsWindow, AWindowTheUserClosedEndsWithTheNextRequest)
{
    Request(10, 5.0f);
    dialogs.TimingsWindow()->Press(IDCANCEL);
    // Closing by the user only hides the window; the object stays until the next request finds it
    // hidden, destroys it and clears bit 0x01.
    EXPECT_FALSE(dialogs.TimingsWindow()->IsShown());
    engine.uDisplayFlags = 0x01;
    Request(10, 5.0f);
    EXPECT_EQ(dialogs.TimingsWindow(), nullptr);
    EXPECT_EQ(engine.uDisplayFlags, 0u);
    // A request whose record is too short opens the window without counting a frame.
    engine.abBlock.assign(10, 0);
    int32_t iAnswer = 0;
    ASSERT_EQ(dialogs.FindShellDialog("MENU_V_TIMES", iAnswer), 1);
    // The short record still opens the window, and the next complete record is then shown as the
    // first frame.
    ASSERT_NE(dialogs.TimingsWindow(), nullptr);
    Request(40, 5.0f);
    EXPECT_EQ(Field(0), "40");
}

} // namespace
} // namespace Quillomere
