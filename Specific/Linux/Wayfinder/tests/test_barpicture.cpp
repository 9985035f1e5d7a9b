// A bar drawn from the real bitmaps into a window and written as a PNG file (to the test output folder):
// the walk pad row and the right row over the tiled background, coloured as the system's button face makes
// them. The tile repeats every 26 pixels, nothing is drawn outside the root, and every background pixel is
// the recoloured colour table entry of its grey.
#include "Wayfinder/tests/nav_fixture.h"

#include "Wayfinder/navanimation.h"
#include "Wayfinder/navbuttons.h"
#include "Wayfinder/navcolour.h"
#include "Wayfinder/navcontainers.h"
#include "Wayfinder/navdragarea.h"
#include "Wayfinder/navimage.h"
#include "Wayfinder/navlayouttable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace Quillomere
{
namespace
{

namespace kit = Quillomere::Test;

// Alpha 0 sets this apart from every drawn background pixel, which is expected to have alpha 255.
constexpr SvxRGBA kSentinel{255, 0, 255, 0};

// Builds the items of the large set from the table, as the layouts do, with the colours given.
class CvxBarBuilder
{
public:
    // The window is kept by reference and must outlive the builder; the two colour sets are
    // copied.
    CvxBarBuilder(CvxWindow& window, SvxNavColours background, SvxNavColours foreground)
        : m_window(window), m_background(background), m_foreground(foreground)
    {
    }

    CNavImage* Plain(uint16_t wBitmap)
    {
        return Keep(std::make_unique<CNavImage>(wBitmap, m_background.dHue, m_background.dGammaSat,
                                                m_background.dGammaVal));
    }

    // Builds the image from the bottom up. The base takes the background colours; a mask then lays
    // the same foreground bitmap over it in other colours. A layered picture nests two masks, the
    // middle layer inside the top one. A picture that is none gives null, which callers pass on as
    // it is.
    CNavImage* Picture(const SvxNavPicture& p)
    {
        if (p.IsNone())
            return nullptr;
        CNavImage* pBase = Plain(p.wForeground);
        if (p.IsPlain())
            return pBase;
        if (!p.IsLayered())
            return Masked(p.wForeground, p.wMask, pBase, m_foreground);
        return Masked(p.wForeground, p.wTopMask,
                      Masked(p.wForeground, p.wMask, pBase, kNavMiddleLayerColours), kNavTopLayerColours);
    }

    CNavAnimation* Animation(std::initializer_list<CNavImage*> apFrames)
    {
        m_apAnimations.push_back(std::make_unique<CNavAnimation>(&m_window, apFrames));
        return m_apAnimations.back().get();
    }

    // Picks the class from the table entry and feeds it the large set's pictures. The images and
    // animations made on the way stay with the builder, so the item can use plain pointers to
    // them.
    CNavItem* Item(EvxNavItem eItem)
    {
        const SvxNavItemEntry& item = NavItem(eItem);
        const SvxNavItemBitmaps& b = item.aBitmaps[evxNavLarge];
        CNavImage* pFirst = Picture(b.aFrames[0]);
        switch (item.eClass)
        {
        case EvxNavItemClass::DragArea:
            return Keep(std::make_unique<CNavDragArea>(item.iId, item.iHorizontalAxis, item.iVerticalAxis,
                                                       b.wHitMask, &m_window, Picture(b.aStates[0]),
                                                       Picture(b.aStates[1]), Picture(b.aStates[2]),
                                                       Picture(b.aStates[3]), nullptr, nullptr, nullptr));
        case EvxNavItemClass::OptionsButton:
        {
            // The resting image and the first frame of the press are one object, not two copies of
            // the same picture.
            CNavAnimation* pPress = Animation({pFirst, Picture(b.aFrames[1])});
            return Keep(std::make_unique<CNavOptionsButton>(item.iId, &m_window, b.wHitMask, pFirst, pPress));
        }
        case EvxNavItemClass::MenuButton:
            return Keep(std::make_unique<CNavMenuButton>(item.iId, b.wHitMask, &m_window,
                                                         Animation({pFirst, Picture(b.aFrames[1])})));
        default:
            return Keep(std::make_unique<CNavButton>(item.iId, b.wHitMask, &m_window,
                                                     Animation({pFirst, Picture(b.aFrames[1])})));
        }
    }

    // Children are built before their row, and a child that is itself a row is built by recursion,
    // so nested groups come out as in the table.
    CNavItemRow* Row(EvxNavRow eRow)
    {
        std::vector<CNavItem*> ap;
        for (const SvxNavNode& node : NavRow(eRow).aChildren)
            ap.push_back(node.eKind == EvxNavNodeKind::Item ? Item(EvxNavItem(node.iIndex))
                                                            : Row(EvxNavRow(node.iIndex)));
        // An initializer list has its length fixed in the source, so shorter rows are filled up
        // with null pointers to eight. A table row with more than eight children would lose the
        // rest here.
        ap.resize(8);
        return Keep(std::make_unique<CNavItemRow>(
            std::initializer_list<CNavItem*>{ap[0], ap[1], ap[2], ap[3], ap[4], ap[5], ap[6], ap[7]}));
    }

private:
    CNavImage* Masked(uint16_t wForeground, uint16_t wMask, CNavImage* pBase, SvxNavColours colours)
    {
        return Keep(std::make_unique<CNavMaskedImage>(wForeground, wMask, pBase, colours.dHue,
                                                      colours.dGammaSat, colours.dGammaVal));
    }

    template <typename T>
    T* Keep(std::unique_ptr<T> p)
    {
        // The pointer is read before the move empties p. It stays valid while the vectors grow,
        // since only the owning pointers move and not the objects.
        T* pRaw = p.get();
        // The type decides the owner at compile time: whatever derives from CNavImage goes to the
        // images, the rest to the items. Animations are stored by Animation itself.
        if constexpr (std::is_base_of_v<CNavImage, T>)
            m_apImages.push_back(std::move(p));
        else
            m_apItems.push_back(std::move(p));
        return pRaw;
    }

    CvxWindow& m_window;
    SvxNavColours m_background;
    SvxNavColours m_foreground;
    // Members are destroyed in reverse order: items first, then animations, then images, so
    // whatever points to an object goes before it.
    std::vector<std::unique_ptr<CNavImage>> m_apImages;
    std::vector<std::unique_ptr<CNavAnimation>> m_apAnimations;
    std::vector<std::unique_ptr<CNavItem>> m_apItems;
};

// The background colours the system's button face gives.
SvxNavColours ButtonFaceColours(CvxControlHost& host)
{
    const SvxNavHSV face = ButtonFaceHSV(host);
    // Finds the exponent g for which d to the power g is the level, so the level to the power 1/g
    // is d again. A value of 212/255 = 0.831 with level 0.8 gives about 1.21. The ends are set by
    // hand, because log(0) is infinite and log(1) = 0 would be a divisor.
    auto gamma = [](double d, double dLevel) {
        return d == 0 ? 0.0 : d == 1 ? 10.0 : std::log(dLevel) / std::log(d);
    };
    return {face.dHue, gamma(face.dSaturation, 0.2), gamma(face.dValue, 0.8)};
}

TEST(NavBarPicture, ARowOverTheTiledBackground)
{
    kit::CNavRecordingHost host;
    // The face must be set before ButtonFaceColours reads it below.
    host.ChangeButtonFace(MakeColorRef(212, 208, 200));
    // The window is 40 pixels wider and 15 higher than the root, which leaves a strip where
    // drawing outside the root would show.
    kit::CNavTestWindow window(host, {0, 0, 560, 70});
    window.Canvas().Fill(kSentinel);
    const SvxNavColours background = ButtonFaceColours(host);
    CvxBarBuilder builder(window, background, {240, 1, 8});
    CNavImage* pTile = builder.Plain(703);
    CNavItemRow* pPads = builder.Row(EvxNavRow::WalkPadRow);
    CNavItemRow* pRight = builder.Row(EvxNavRow::RightRowOfBarType0);
    CNavItemGroup root({0, 0}, pTile, {{pPads, 20, kNavAlignTopCentre}, {pRight, 25, kNavAlignTopRight}});
    root.Activate(true);
    const SvxRect rcRoot{0, 0, 520, 55};
    root.Placement().iWidth = rcRoot.Width();
    root.Placement().iHeight = rcRoot.Height();
    root.Layout(rcRoot);
    // A hidden row would leave its place to the background and distort the pixel counts below.
    ASSERT_TRUE(pPads->IsShown());
    ASSERT_TRUE(pRight->IsShown());
    CvxDC dc = window.GetDC();
    root.Draw(dc);

    const std::string strFolder = NIVREL_TEST_OUTPUT_DIR;
    std::filesystem::create_directories(strFolder);
    const std::string strPath = strFolder + "/bar_row_over_703.png";
    ASSERT_TRUE(kit::WritePng(strPath, window.Canvas()));
    // The checks read the file back, so they cover the written picture as well as the drawing.
    const CvxCanvas png = kit::ReadPng(strPath);
    ASSERT_EQ(png.Size(), window.Canvas().Size());

    SvxDibView tile;
    ASSERT_EQ(ReadNavBitmapResource(NavModuleResources().Bitmap(703), tile), EvxNavBitmapError::None);
    // The 26 and 55 used as moduli below hold only for a tile of this size.
    ASSERT_EQ((SvxSize{tile.iWidth, tile.iHeight}), (SvxSize{26, 55}));
    std::array<SvxRgbQuad, 256> aGreys{}, aColours{};
    for (int32_t i = 0; i < 256; ++i)
        aGreys[size_t(i)] = tile.ColourAt(i);
    // The expected colours come from the same recolouring function, so the pixel loop tests tiling
    // and table lookup. The colours themselves are pinned by the comparison with the button face
    // at the end.
    RecolourTable(aGreys, aColours, background.dHue, background.dGammaSat, background.dGammaVal);

    auto isBackground = [&](int32_t x, int32_t y)
    {
        return rcRoot.Contains({x, y}) && !pPads->GetRect().Contains({x, y}) &&
               !pRight->GetRect().Contains({x, y});
    };
    int32_t cBackground = 0, cRepeats = 0, cIcon = 0;
    for (int32_t y = 0; y < png.Height(); ++y)
        for (int32_t x = 0; x < png.Width(); ++x)
        {
            const SvxRGBA p = png.At(x, y);
            if (!rcRoot.Contains({x, y}))
            {
                ASSERT_EQ(p, kSentinel) << x << ", " << y;
                continue;
            }
            if (!isBackground(x, y))
            {
                // Counts clearly blue pixels. The ground is about (212, 208, 200), with less blue
                // than red, and so does not count.
                cIcon += p.b > p.r + 40 ? 1 : 0;
                continue;
            }
            // The tile starts at the root's corner, so column 30 shows tile column 4.
            const SvxRgbQuad c = aColours[tile.IndexAt(x % 26, y % 55)];
            ASSERT_EQ(p, (SvxRGBA{c.red, c.green, c.blue, 255})) << x << ", " << y;
            ++cBackground;
            // The test for x + 26 also keeps the read inside the root and so inside the picture.
            if (isBackground(x + 26, y))
            {
                ASSERT_EQ(png.At(x + 26, y), p) << x << ", " << y;
                ++cRepeats;
            }
        }
    // The large rows are 167 and 163 wide in the layout table, which leaves 190 of 520 columns.
    // The repeats need a lower bound, since the last 26 columns of each gap have no partner.
    EXPECT_GT(cBackground, 100 * 55);
    EXPECT_GT(cRepeats, 50 * 55);
    // The icons are drawn in the foreground's blue.
    EXPECT_GT(cIcon, 500);
    // The ground of the background, grey 204, is the button face.
    const SvxRgbQuad ground = aColours[204];
    // One step of tolerance allows for rounding on the way through HSV and the gammas.
    EXPECT_NEAR(ground.red, 212, 1);
    EXPECT_NEAR(ground.green, 208, 1);
    EXPECT_NEAR(ground.blue, 200, 1);
}

} // namespace
} // namespace Quillomere
