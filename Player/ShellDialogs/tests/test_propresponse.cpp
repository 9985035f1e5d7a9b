// The proportional device response sheet: the page it opens on and records, loading and storing a device's
// values, the slider and field coupling with its range checks, Select, OK and Cancel.
#include "ShellDialogs/propresponse.h"

#include "ShellDialogs/tests/dialog_fixture.h"

namespace Quillomere
{
namespace
{

// Number of bytes in front of the block's origin. The first of them, reached as At(-2), holds the
// page to open on.
constexpr size_t kBefore = 2;

// Prepares a block with three devices whose values all follow from the device and axis index, so a
// wrong offset shows up as a wrong number. Offsets in the tests count from the block's origin.
class DeviceResponse : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // Device d's sensitivities 1 + d + k, dead zones 10 * (d + 1) + k, axes 2 + d.
        std::string str(80, '\0');
        // The type name has 22 characters from offset 16 and would reach offset 37, while the
        // first device begins at 34. It must be written before the device values, which then
        // replace its last four characters.
        engine.SetBlock(str, kBefore, false);
        const char szType[] = "SpaceMouseProfessional";
        for (size_t i = 0; i + 1 < sizeof szType; ++i)
            *At(16 + std::ptrdiff_t(i)) = uint8_t(szType[i]);
        // A device takes 13 bytes from 34 + 13 * d: six sensitivities, six dead zones and the
        // number of axes. Device 1 thus has 2 to 7 at offset 47, 20 to 25 at 53 and 3 at 59.
        for (int d = 0; d < 3; ++d)
        {
            for (int k = 0; k < 6; ++k)
            {
                *At(34 + 13 * d + k) = uint8_t(1 + d + k);
                *At(40 + 13 * d + k) = uint8_t(10 * (d + 1) + k);
            }
            *At(46 + 13 * d) = uint8_t(2 + d);
        }
    }
    // Accepts negative offsets for the bytes before the origin. The address is looked up on each
    // call, so it stays right after a test has resized the block.
    uint8_t* At(std::ptrdiff_t i) { return engine.DataBlock().At(i); }
    // Gives the page active at the time of the call; after a page change it must be called again.
    // The reference cast throws if the page is of another type.
    static CPropResponsePage& Page(CvxWindow& window)
    {
        return dynamic_cast<CPropResponsePage&>(*As<CPropertySheetBase>(window).ActivePage());
    }
};

TEST_F(DeviceResponse, OpensOnThePageTheBlockNamesAndRecordsThePageShown)
{
    // The low two bits name the page and the others are kept. The value 3 names no page, so the
    // sheet opens on page 0 and records that: 0x7F becomes 0x7F & 0xFC = 0x7C.
    const struct
    {
        uint8_t bIn;
        int32_t iOpened;
        uint8_t bAfter;
    } cases[] = {{0x00, 0, 0x00}, {0xF1, 1, 0xF1}, {0x02, 2, 0x02}, {0x03, 0, 0x00}, {0x7F, 0, 0x7C}};
    for (const auto& c : cases)
    {
        *At(-2) = c.bIn;
        // Stays -1 if the handler is not run, which none of the cases expects.
        int32_t iOpened = -1;
        runner.Then(
            [&](CvxWindow& window)
            {
                auto& sheet = As<CPropertySheetBase>(window);
                iOpened = sheet.ActiveIndex();
                EXPECT_EQ(sheet.Caption(), "Proportional Control Setup");
                EXPECT_FALSE(sheet.HasApplyButton());
                EXPECT_FALSE(sheet.HasHelpButton());
                ASSERT_EQ(sheet.Pages().size(), 3u);
                for (size_t i = 0; i < 3; ++i)
                {
                    EXPECT_EQ(sheet.Pages()[i]->Caption(), "Device " + std::to_string(i + 1));
                    EXPECT_FALSE(sheet.Pages()[i]->HasHelpButton());
                }
                sheet.PressCancel();
            });
        dialogs.DeviceResponseSubstitute("EDIT_D_SBALL");
        EXPECT_EQ(iOpened, c.iOpened) << int(c.bIn);
        // The page is recorded although the sheet was cancelled.
        EXPECT_EQ(*At(-2), c.bAfter) << int(c.bIn);
        EXPECT_EQ(engine.iAnswer, ShellAnswer::kCancel);
    }
    // Moving to the third page records it, keeping the other bits.
    *At(-2) = 0xA0;
    runner.Then(
        [](CvxWindow& window)
        {
            As<CPropertySheetBase>(window).SelectPage(2);
            As<CPropertySheetBase>(window).PressOK();
        });
    dialogs.DeviceResponseSubstitute("EDIT_D_SBALL");
    EXPECT_EQ(*At(-2), 0xA2);
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kOK);
}

TEST_F(DeviceResponse, APageLoadsItsDeviceAndSwitchingStoresTheOneLeftFirst)
{
    *At(-2) = 0;
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& sheet = As<CPropertySheetBase>(window);
            CPropResponsePage& page = Page(window);
            EXPECT_FALSE(page.Item(2579)->IsEnabled());
            EXPECT_FALSE(page.Item(2582)->IsShown());
            EXPECT_EQ(page.Item(2579)->Text(), "SpaceMouseProfe");
            // The list offers 0 to 6 axes, so the line number is the number of axes: 2 for the
            // first device.
            EXPECT_EQ(page.Item(2583)->Current(), 2);
            EXPECT_EQ(page.Item(2583)->Lines().size(), 7u);
            // Sensitivities run from 0 to 15 and dead zones from 0 to 63.
            EXPECT_EQ(page.Item(2596)->RangeMax(), 15);
            EXPECT_EQ(page.Item(2596)->PageSize(), 1);
            EXPECT_EQ(page.Item(2650)->RangeMax(), 63);
            EXPECT_EQ(page.Item(2650)->PageSize(), 6);
            EXPECT_EQ(page.Item(2650)->LineSize(), 1);
            // Z Rot: sensitivity slider 2645 with field 2589, dead zone slider 2650 with field 2595.
            EXPECT_EQ(page.Item(2645)->Pos(), 6);
            EXPECT_EQ(page.Item(2589)->Text(), "6");
            EXPECT_EQ(page.Item(2650)->Pos(), 15);
            EXPECT_EQ(page.Item(2595)->Text(), "15");
            page.Slide(2645, 12);
            EXPECT_EQ(page.Item(2589)->Text(), "12");
            page.Item(2583)->SetCurrent(5);
            // Changing the page stores the one being left, so these bytes are checked here, inside
            // the handler and before Cancel.
            ASSERT_TRUE(sheet.SelectPage(1));
            // Stored before the second device is shown.
            EXPECT_EQ(*At(34 + 5), 12);
            EXPECT_EQ(*At(46), 5);
            CPropResponsePage& second = Page(window);
            EXPECT_EQ(second.Device(), 1);
            // For the second device the sixth sensitivity is 1 + 1 + 5 = 7 and the first dead zone
            // 10 * 2 + 0 = 20.
            EXPECT_EQ(second.Item(2645)->Pos(), 7);
            EXPECT_EQ(second.Item(2600)->Pos(), 20);
            sheet.PressCancel();
        });
    dialogs.DeviceResponseSubstitute("EDIT_D_SBALL");
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kCancel);
}

TEST_F(DeviceResponse, TypedValuesMoveTheSliderAndOutOfRangeKeepsThePage)
{
    *At(-2) = 0;
    runner.Then(
        [&](CvxWindow& window)
        {
            auto& sheet = As<CPropertySheetBase>(window);
            CPropResponsePage& page = Page(window);
            // While typing, the slider goes to the nearest end of its range and no message
            // appears. The long number does not fit 32 bits and must still end at 15 instead of
            // wrapping.
            const struct
            {
                uint16_t wField;
                uint16_t wSlider;
                const char* pszText;
                int32_t iPos;
            } cases[] = {
                {2584, 2596, "99", 15},          {2584, 2596, "-3", 0},  {2584, 2596, "7", 7},
                {2584, 2596, "99999999999", 15}, {2590, 2600, "63", 63}, {2590, 2600, "64", 63},
            };
            for (const auto& c : cases)
            {
                page.Type(c.wField, c.pszText);
                EXPECT_EQ(page.Item(c.wSlider)->Pos(), c.iPos) << c.pszText;
            }
            // The last case left "64" in this field. It is made valid again so that the next
            // refusals come from field 2584 alone.
            page.Type(2590, "10");
            page.Type(2584, "99");
            EXPECT_FALSE(sheet.SelectPage(1));
            EXPECT_EQ(sheet.ActiveIndex(), 0);
            sheet.PressOK();
            EXPECT_FALSE(sheet.HasEnded());
            page.Type(2584, "9");
            // Text that is not a number is refused with the same message as a number out of range.
            page.Type(2595, "x");
            EXPECT_FALSE(sheet.SelectPage(2));
            page.Type(2595, "0");
            sheet.PressOK();
            EXPECT_TRUE(sheet.HasEnded());
        });
    dialogs.DeviceResponseSubstitute("EDIT_D_SBALL");
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kOK);
    // One message for each refused attempt, in order: the page change and OK with "99", then the
    // page change with "x". The typing itself added none.
    const std::vector<std::string> expected = {"Please enter a number between 0 and 15.",
                                               "Please enter a number between 0 and 15.",
                                               "Please enter a number between 0 and 63."};
    EXPECT_EQ(engine.rangeMessages, expected);
    EXPECT_EQ(*At(34), 9);
    EXPECT_EQ(*At(40 + 5), 0);
    // The fifth dead zone of the first device still has its starting value, 10 + 4.
    EXPECT_EQ(*At(40 + 4), 14); // untouched fields keep their values
}

TEST_F(DeviceResponse, SelectEndsAtOnceWithoutReadingThePageBack)
{
    *At(-2) = 1;
    runner.Then(
        [&](CvxWindow& window)
        {
            CPropResponsePage& page = Page(window);
            // Both edits would show if the page were read back: the slider would change the stored
            // 2, and "99" would raise a range message.
            page.Slide(2596, 0);
            page.Type(2584, "99");
            page.Press(2580);
        });
    dialogs.DeviceResponseSubstitute("EDIT_D_SBALL");
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kNext);
    EXPECT_EQ(*At(34 + 13), 2);
    EXPECT_TRUE(engine.rangeMessages.empty());
}

TEST_F(DeviceResponse, ABlockTooShortForTheThirdDeviceIsLeftAlone)
{
    // The third device would occupy offsets 60 to 72, so a block of 60 bytes ends exactly where it
    // begins.
    engine.abBlock.resize(kBefore + 60);
    *At(-2) = 2;
    runner.Then(
        [](CvxWindow& window)
        {
            CPropResponsePage& page = Page(window);
            // With nothing to load, the sliders stand at 0 and no number of axes is selected. OK
            // must not grow the block to store them.
            EXPECT_EQ(page.Item(2645)->Pos(), 0);
            EXPECT_EQ(page.Item(2583)->Current(), -1);
            As<CPropertySheetBase>(window).PressOK();
        });
    dialogs.DeviceResponseSubstitute("EDIT_D_SBALL");
    EXPECT_EQ(engine.abBlock.size(), kBefore + 60);
    EXPECT_EQ(engine.iAnswer, ShellAnswer::kOK);
}

} // namespace
} // namespace Quillomere
