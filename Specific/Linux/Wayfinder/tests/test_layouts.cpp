// The bar's 18 layouts as a control builds them: what one size set holds, which children each root has,
// what the movement areas are, which children show at which widths (each layout written as a PNG file into
// the test output folder), and how colours reach the images.
#include "Wayfinder/tests/wayfinder_fixture.h"

#include "Wayfinder/navbitmapfile.h"
#include "Wayfinder/navcolour.h"
#include "Wayfinder/navimage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Quillomere
{
namespace
{

namespace kit = Quillomere::Test;

class NavLayouts : public testing::Test
{
protected:
    NavLayouts()
    {
        // Both host values are set before the control is built, as its first layout and colours
        // come from them. The low word of the base units, 10 here, selects the large set when the
        // size is automatic.
        host.SetDialogBaseUnits(0x0010000A);
        host.ChangeButtonFace(MakeColorRef(212, 208, 200));
        bar = std::make_unique<kit::SvxNavControl>(host, SvxPoint{0, 0});
    }

    CWayfinderCtrl& Ctrl() { return bar->ctrl; }
    CNavLayoutStore& Store() { return *Ctrl().Layouts(); }

    kit::CNavRecordingHost host;
    // Declared after the host it refers to, so the control is destroyed first.
    std::unique_ptr<kit::SvxNavControl> bar;
};

// Gives the ids in child order, which is the order the tests compare. The item has to be a
// container: the cast to a reference throws std::bad_cast otherwise, which fails the test instead
// of reading a wrong object.
std::vector<int32_t> ChildIds(CNavItem& item)
{
    std::vector<int32_t> a;
    auto& container = dynamic_cast<CNavContainer&>(item);
    for (int32_t i = 0; i < container.cChildren(); ++i)
        a.push_back(container.Child(i)->GetID());
    return a;
}

// The figures tie in with the other tests: 90 is the number of plain images in a set, and 89 is
// the sum of the 81 foreground and 8 fixed-layer images below.
TEST_F(NavLayouts, EachSizeSetHoldsTheObjectsOfTheTable)
{
    for (EvxNavSizeSet eSet : {evxNavLarge, evxNavSmall})
        EXPECT_EQ(Store().Counts(eSet), (SvxNavLayoutCounts{90, 89, 50, 13, 7, 9, 6, 9, 0})) << eSet;
    EXPECT_EQ(Store().ForegroundImages(evxNavLarge).size(), 81u);
    EXPECT_EQ(Store().FixedLayerImages(evxNavLarge).size(), 8u);
}

// Root() takes the size set, the bar type and the mode. The walk and fly roots share their
// children by address, except for the pad row, and the two rows share their first two pads as
// well. Whatever changes a shared item therefore shows in both roots.
TEST_F(NavLayouts, TheRootsHoldTheRowsOfTheirBarTypeAndMode)
{
    CNavItemGroup& examine = Store().Root(evxNavLarge, 2, 2);
    ASSERT_EQ(examine.cChildren(), 1);
    EXPECT_EQ(ChildIds(*examine.Child(0)), (std::vector<int32_t>{5, 4, 6}));

    CNavItemGroup& walk = Store().Root(evxNavLarge, 0, 0);
    CNavItemGroup& fly = Store().Root(evxNavLarge, 0, 1);
    ASSERT_EQ(walk.cChildren(), 5);
    ASSERT_EQ(fly.cChildren(), 5);
    for (int32_t i : {0, 1, 3, 4})
        EXPECT_EQ(walk.Child(i), fly.Child(i)) << i;
    auto& walkRow = dynamic_cast<CNavContainer&>(*walk.Child(2));
    auto& flyRow = dynamic_cast<CNavContainer&>(*fly.Child(2));
    EXPECT_EQ(walkRow.Child(0), flyRow.Child(0));
    EXPECT_EQ(walkRow.Child(1), flyRow.Child(1));
    EXPECT_EQ(walkRow.Child(2)->GetID(), 3);
    EXPECT_EQ(flyRow.Child(2)->GetID(), 19);
    // Pads 3 and 19 take each other's place, so equal sizes keep the row from shifting when the
    // mode changes.
    EXPECT_EQ(walkRow.Child(2)->GetRect().Size(), flyRow.Child(2)->GetRect().Size());
    EXPECT_EQ(ChildIds(*Store().Root(evxNavLarge, 1, 0).Child(3)), (std::vector<int32_t>{10, 11, 7}));
    EXPECT_EQ(ChildIds(*Store().Root(evxNavSmall, 0, 0).Child(3)), (std::vector<int32_t>{21, 11, 7}));
}

// Runs through 2 x 3 x 3 = 18 layouts. The list doesn't follow what a layout shows: bar type 2 in
// mode 2 has only pads 5, 4 and 6, yet all seven are listed, in the same order.
TEST_F(NavLayouts, TheMovementAreasAreTheSetsSevenPadsInEveryLayout)
{
    for (int16_t iSize : {1, 2})
        for (int16_t iBarType : {0, 1, 2})
            for (int16_t iMode : {0, 1, 2})
            {
                Ctrl().SetGeneralSize(iSize);
                Ctrl().SetBarType(iBarType);
                Ctrl().SetNavigationMode(iMode);
                std::vector<int32_t> aiIds;
                for (CNavDragArea* pPad : Ctrl().MovementAreas())
                    aiIds.push_back(pPad->GetID());
                EXPECT_EQ(aiIds, (std::vector<int32_t>{1, 2, 3, 19, 4, 6, 5}));
                // Compares addresses, because the ids are the same in both sets and could not tell
                // a pad of the wrong set.
                EXPECT_EQ(Ctrl().MovementAreas()[0], &kit::BarItem(Ctrl(), EvxNavItem::StrafePad,
                                                                   iSize == 1 ? evxNavSmall : evxNavLarge));
            }
}

// With the automatic size, a low word of 10 gives the large set and 9 the small one. An explicit
// size wins over that: 2 stays large although the base unit is still 9. The layout is asked for
// anew each time, since a change of size or bar type selects another root.
TEST_F(NavLayouts, TheGeneralSizeChoosesTheSetAndTheDialogBaseUnitDecidesAutomatically)
{
    EXPECT_EQ(&Ctrl().GetCurrentLayout(), &Store().Root(evxNavLarge, 0, 0));
    host.SetDialogBaseUnits(0x00100009);
    EXPECT_EQ(&Ctrl().GetCurrentLayout(), &Store().Root(evxNavSmall, 0, 0));
    Ctrl().SetGeneralSize(2);
    EXPECT_EQ(&Ctrl().GetCurrentLayout(), &Store().Root(evxNavLarge, 0, 0));
    Ctrl().SetBarType(1);
    Ctrl().SetGeneralSize(1);
    EXPECT_EQ(&Ctrl().GetCurrentLayout(), &Store().Root(evxNavSmall, 1, 0));
    EXPECT_EQ(Ctrl().GetFixedHeight(), 42);
}

// ---- widths --------------------------------------------------------------------------------------------

// Which of a root's children show: narrow web link, wide web link, pad row, right row, lone options.
enum EvxShown : uint32_t
{
    evxNarrow = 1,
    evxWide = 2,
    evxPads = 4,
    evxRight = 8,
    evxLone = 16,
};

uint32_t ShownChildren(CNavItemGroup& root)
{
    uint32_t f = 0;
    // The bits stand in the order of the root's children. The table has five entries, so the root
    // may have no more children than that.
    const uint32_t afBits[] = {evxNarrow, evxWide, evxPads, evxRight, evxLone};
    for (int32_t i = 0; i < root.cChildren(); ++i)
        f |= root.Child(i)->IsShown() ? afBits[i] : 0;
    return f;
}

// Four limits separate five looks, and each limit is tried at its exact width and one pixel below.
// For the large set with bar type 0, width 466 still shows the wide link, while 465 falls to the
// next look with the narrow one.
TEST_F(NavLayouts, NarrowerBarsShowFewerAndSmallerChildren)
{
    struct SvxCase
    {
        int16_t iSize;
        int16_t iBarType;
        std::array<int16_t, 4> aiFrom; // where each of the four wider looks begins
    };
    const SvxCase aCases[] = {{2, 0, {493, 466, 303, 292}},
                              {2, 1, {491, 466, 303, 292}},
                              {1, 0, {383, 358, 237, 204}},
                              {1, 1, {383, 358, 237, 204}}};
    const uint32_t afLooks[] = {evxWide | evxPads | evxRight, evxWide | evxPads | evxLone,
                                evxNarrow | evxPads | evxLone, evxNarrow | evxPads, evxPads};
    const std::string strFolder = NIVREL_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(strFolder);
    for (const SvxCase& c : aCases)
    {
        Ctrl().SetGeneralSize(c.iSize);
        Ctrl().SetBarType(c.iBarType);
        // The reference may be kept for all widths of a case: the width only changes which
        // children show, not which root is in use.
        CNavItemGroup& root = Ctrl().GetCurrentLayout();
        for (size_t i = 0; i < c.aiFrom.size(); ++i)
            for (int16_t iWidth : {c.aiFrom[i], int16_t(c.aiFrom[i] - 1)})
            {
                Ctrl().SetVariableLength(iWidth);
                // At the limit itself look i holds, one pixel below it look i + 1. The last limit,
                // i = 3, reaches index 4, the pads alone.
                const uint32_t fExpected = afLooks[iWidth == c.aiFrom[i] ? i : i + 1];
                EXPECT_EQ(ShownChildren(root), fExpected)
                    << "size " << c.iSize << ", bar type " << c.iBarType << ", width " << iWidth;
                CvxCanvas picture(iWidth, Ctrl().GetFixedHeight());
                CvxDC dc(picture);
                root.Draw(dc);
                // Size, bar type and width together make each name unique, as in
                // layout_large_bartype0_493.png, so the 32 pictures don't overwrite one another.
                const std::string strPath = strFolder + "/layout_" + (c.iSize == 2 ? "large" : "small") +
                                            "_bartype" + std::to_string(c.iBarType) + "_" +
                                            std::to_string(iWidth) + ".png";
                ASSERT_TRUE(kit::WritePng(strPath, picture)) << strPath;
            }
    }
}

TEST_F(NavLayouts, AtFullWidthThePadsAreCentredOverABackgroundThatRepeatsEvery26Pixels)
{
    CNavItemGroup& root = Ctrl().GetCurrentLayout();
    ASSERT_EQ(ShownChildren(root), evxWide | evxPads | evxRight);
    const SvxRect rcPads = root.Child(2)->GetRect(), rcRight = root.Child(3)->GetRect();
    // The pad row is 167 wide. Its left edge is 320 - 83 = 237, the two halves taken separately;
    // half of the difference, 473, would give 236.
    EXPECT_EQ(rcPads, (SvxRect{237, 0, 404, 55}));
    EXPECT_EQ(rcRight, (SvxRect{477, 0, 640, 55}));

    // The canvas holds what was last painted, so a full repaint has to happen before its pixels
    // are read.
    Ctrl().Invalidate(true);
    Ctrl().Update();
    const CvxCanvas& canvas = Ctrl().Canvas();
    const SvxRect rcWide = root.Child(1)->GetRect();
    // The limits come first because the caller also asks about x + 26, which near the right end
    // lies outside the canvas. Such points count as no background, so their pixels are never read.
    auto isBackground = [&](int32_t x, int32_t y)
    {
        return x < 640 && y < 55 && !rcWide.Contains({x, y}) && !rcPads.Contains({x, y}) &&
               !rcRight.Contains({x, y});
    };
    SvxDibView tile;
    ASSERT_EQ(ReadNavBitmapResource(NavResources().Bitmap(703), tile), EvxNavBitmapError::None);
    int32_t cRepeats = 0, cFaceGrey = 0;
    for (int32_t y = 0; y < 55; ++y)
        for (int32_t x = 0; x < 640; ++x)
        {
            if (!isBackground(x, y))
                continue;
            if (isBackground(x + 26, y))
            {
                ASSERT_EQ(canvas.At(x + 26, y), canvas.At(x, y)) << x << ", " << y;
                ++cRepeats;
            }
            // With the (212, 208, 200) button face the grey of 204 comes out as the face itself.
            if (tile.ColourAt(tile.IndexAt(x % 26, y % 55)).red == 204)
            {
                ASSERT_EQ(canvas.At(x, y), (SvxRGBA{212, 208, 200, 255})) << x << ", " << y;
                ++cFaceGrey;
            }
        }
    // Keeps the test from passing with nothing compared: more pixel pairs than one whole 26 x 55
    // tile must have been checked.
    EXPECT_GT(cRepeats, 26 * 55);
    EXPECT_GT(cFaceGrey, 0);
}

// ---- colours -------------------------------------------------------------------------------------------

TEST_F(NavLayouts, ANewBackgroundHueReachesEveryPlainImageOnceAndNoMaskedOne)
{
    const int64_t cBefore = Store().ColourApplications();
    Ctrl().GetCurrentLayout();
    EXPECT_EQ(Store().ColourApplications(), cBefore) << "nothing changed";
    ASSERT_EQ(Ctrl().SetProperty(evxWfBackgroundHue, CvxVariant::Double(120.0)), evxDispOk);
    Ctrl().GetCurrentLayout();
    EXPECT_EQ(Store().ColourApplications(), cBefore + 180);
    Ctrl().GetCurrentLayout();
    EXPECT_EQ(Store().ColourApplications(), cBefore + 180);
    for (EvxNavSizeSet eSet : {evxNavLarge, evxNavSmall})
    {
        for (CNavImage* pImage : Store().PlainImages(eSet))
            ASSERT_EQ(pImage->Hue(), 120.0);
        for (CNavImage* pImage : Store().ForegroundImages(eSet))
            ASSERT_EQ(pImage->Hue(), 240.0);
    }
}

// Changes foreground and background values alike, and none of them may reach the fixed layers. The
// two kinds of layer, four of each, account for all eight images of a set.
TEST_F(NavLayouts, TheLayersOfLayeredImagesKeepTheirFixedColours)
{
    ASSERT_EQ(Ctrl().SetProperty(evxWfForegroundHue, CvxVariant::Double(30.0)), evxDispOk);
    ASSERT_EQ(Ctrl().SetProperty(evxWfForegroundGammaSat, CvxVariant::Double(3.0)), evxDispOk);
    ASSERT_EQ(Ctrl().SetProperty(evxWfBackgroundGammaVal, CvxVariant::Double(7.0)), evxDispOk);
    Ctrl().GetCurrentLayout();
    for (EvxNavSizeSet eSet : {evxNavLarge, evxNavSmall})
    {
        int32_t cTop = 0, cMiddle = 0;
        for (CNavImage* pImage : Store().FixedLayerImages(eSet))
        {
            // Comparing doubles exactly is fine here, as these are set values and not results of a
            // calculation.
            const std::array<double, 3> a{pImage->Hue(), pImage->GammaSat(), pImage->GammaVal()};
            cTop += a == std::array<double, 3>{0.0, 10.0, 15.0} ? 1 : 0;
            cMiddle += a == std::array<double, 3>{0.0, 0.0, 0.0} ? 1 : 0;
        }
        EXPECT_EQ(cTop, 4);
        EXPECT_EQ(cMiddle, 4);
        // Shows that the new hue did get through to the foreground images; otherwise untouched
        // layers would prove nothing.
        EXPECT_EQ(Store().ForegroundImages(eSet)[0]->Hue(), 30.0);
    }
}

// Setting any one colour value, here a foreground gamma, ends the following for the background as
// well. The host's next change is then ignored, and the hue stays that of (40, 80, 160).
TEST_F(NavLayouts, SettingAColourStopsFollowingTheHostUntilAskedAgain)
{
    const SvxNavHSV face = ColorRefToHSV(MakeColorRef(212, 208, 200));
    EXPECT_EQ(Ctrl().BackgroundHue(), face.dHue);
    host.ChangeButtonFace(MakeColorRef(40, 80, 160));
    EXPECT_EQ(Ctrl().BackgroundHue(), ColorRefToHSV(MakeColorRef(40, 80, 160)).dHue) << "the host's change";

    ASSERT_EQ(Ctrl().SetProperty(evxWfForegroundGammaVal, CvxVariant::Double(2.0)), evxDispOk);
    EXPECT_FALSE(Ctrl().AutoUpdateColours());
    host.ChangeButtonFace(MakeColorRef(212, 208, 200));
    EXPECT_EQ(Ctrl().ForegroundGammaVal(), 2.0);
    EXPECT_EQ(Ctrl().BackgroundHue(), ColorRefToHSV(MakeColorRef(40, 80, 160)).dHue);

    // Turning it on again reads the host's present face at once, without waiting for another
    // change, and puts the foreground back to 240, 1 and 8, so the 2.0 set above is lost.
    ASSERT_EQ(Ctrl().SetProperty(evxWfAutoUpdateColours, CvxVariant::Bool(true)), evxDispOk);
    EXPECT_EQ(Ctrl().BackgroundHue(), face.dHue);
    EXPECT_EQ(Ctrl().ForegroundHue(), 240.0);
    EXPECT_EQ(Ctrl().ForegroundGammaSat(), 1.0);
    EXPECT_EQ(Ctrl().ForegroundGammaVal(), 8.0);
}

// Grey has no saturation, which gives a saturation gamma of 0, and white also takes the value
// gamma to 10. These are the edge cases of the conversion, and they must give finite numbers. No
// colour was set before, so the control still follows the host.
TEST_F(NavLayouts, GreyAndWhiteFacesGiveTheLimitingGammas)
{
    host.ChangeButtonFace(MakeColorRef(128, 128, 128));
    EXPECT_EQ(Ctrl().BackgroundGammaSat(), 0.0);
    host.ChangeButtonFace(MakeColorRef(255, 255, 255));
    EXPECT_EQ(Ctrl().BackgroundGammaVal(), 10.0);
    EXPECT_EQ(Ctrl().BackgroundGammaSat(), 0.0);
}

} // namespace
} // namespace Quillomere
