// The bar's images: counted loading, tiled and clipped drawing, recolouring that rewrites only the colour
// table, bitmaps that are not valid and images that hold nothing drawing nothing; and composed images:
// the blend, when a refresh recomposes, and layered images over composed bases.
#include "Wayfinder/tests/nav_fixture.h"

#include "Wayfinder/navcolour.h"
#include "Wayfinder/navimage.h"
#include "Wayfinder/navlayouttable.h"

#include <gtest/gtest.h>

namespace Quillomere
{
namespace
{

namespace kit = Quillomere::Test;
using kit::CNavTestResources;

constexpr SvxRGBA kSentinel{1, 2, 3, 4};

// A 3 x 2 bitmap whose pixels are the greys 10 x (1 + x + 3 y).
constexpr uint16_t kSmall = 9001;
uint8_t SmallGrey(int32_t x, int32_t y)
{
    return uint8_t(10 * (1 + x + 3 * y));
}

class NavImages : public ::testing::Test
{
protected:
    NavImages()
    {
        resources.Add(kSmall, kit::GreyBitmap(3, 2, SmallGrey));
        std::vector<uint8_t> abRle = kit::FlatBitmap(3, 2, 50);
        abRle[16] = 1;
        resources.Add(kRle, abRle);
    }

    CvxCanvas Drawn(CNavImage& image, const SvxRect& rc, SvxSize size = {12, 8})
    {
        CvxCanvas canvas(size.cx, size.cy, kSentinel);
        CvxDC dc(canvas);
        image.Draw(dc, rc);
        return canvas;
    }

    static constexpr uint16_t kRle = 9002;
    CNavTestResources resources;
};

SvxRGBA Opaque(uint8_t b)
{
    return {b, b, b, 255};
}

bool Untouched(const CvxCanvas& canvas)
{
    for (const SvxRGBA& p : canvas.Pixels())
        if (p != kSentinel)
            return false;
    return true;
}

TEST_F(NavImages, KnowTheirSizeAtOnceAndLoadOnlyWhileAcquired)
{
    CNavImage image(kSmall, -1.0, 2.5, 4.5);
    EXPECT_EQ(image.GetSize(), (SvxSize{3, 2}));
    EXPECT_FALSE(image.IsLoaded());
    image.Acquire();
    image.Acquire();
    EXPECT_TRUE(image.IsLoaded());
    EXPECT_EQ(image.cReferences(), 2);
    EXPECT_EQ(image.DrawingColours().size(), 256u);
    image.Release();
    EXPECT_TRUE(image.IsLoaded());
    image.Release();
    EXPECT_FALSE(image.IsLoaded());
    EXPECT_TRUE(image.DrawingColours().empty());
    // Releasing what holds nothing does nothing.
    image.Release();
    EXPECT_EQ(image.cReferences(), 0);
    image.Acquire();
    EXPECT_EQ(image.cReferences(), 1);
}

TEST_F(NavImages, TileFromTheTopLeftCornerInsideTheRectangleOnly)
{
    CNavImage image(kSmall, -1.0, 1, 1);
    image.Acquire();
    const SvxRect rc{1, 1, 9, 6};
    const CvxCanvas canvas = Drawn(image, rc);
    for (int32_t y = 0; y < canvas.Height(); ++y)
        for (int32_t x = 0; x < canvas.Width(); ++x)
            EXPECT_EQ(canvas.At(x, y),
                      rc.Contains({x, y}) ? Opaque(SmallGrey((x - 1) % 3, (y - 1) % 2)) : kSentinel)
                << x << ", " << y;
}

// The images of a layout are drawn after a release (another root became current): they hold no colour table
// any more and draw nothing.
TEST_F(NavImages, AnImageThatHoldsNothingDrawsNothing)
{
    CNavImage image(kSmall, -1.0, 1, 1);
    EXPECT_TRUE(Untouched(Drawn(image, {0, 0, 12, 8})));
    image.Acquire();
    EXPECT_FALSE(Untouched(Drawn(image, {0, 0, 12, 8})));
    image.Release();
    EXPECT_TRUE(Untouched(Drawn(image, {0, 0, 12, 8})));
}

TEST_F(NavImages, BitmapsThatAreNotValidOrMissingDrawNothing)
{
    for (uint16_t wId : {kRle, uint16_t(0), uint16_t(60000)})
    {
        CNavImage image(wId, -1.0, 1, 1);
        EXPECT_EQ(image.GetSize(), (SvxSize{0, 0})) << wId;
        image.Acquire();
        EXPECT_FALSE(image.Bits().IsValid()) << wId;
        EXPECT_EQ(image.Refresh(), 0) << wId;
        EXPECT_TRUE(Untouched(Drawn(image, {0, 0, 12, 8}))) << wId;
        image.Release();
    }
}

TEST_F(NavImages, RecolouringRewritesTheColourTableNotThePixels)
{
    // The bar's background tile.
    const std::span<const uint8_t> abResource = NavModuleResources().Bitmap(703);
    const std::vector<uint8_t> abBefore(abResource.begin(), abResource.end());
    CNavImage image(703, 240, 1, 8);
    image.Acquire();
    const CvxCanvas canvas = Drawn(image, {0, 0, 26, 55}, {26, 55});
    EXPECT_TRUE(std::equal(abResource.begin(), abResource.end(), abBefore.begin()));
    EXPECT_EQ(image.Bits().pBits, abResource.data() + 40 + 1024);
    SvxRgbQuad grey204{204, 204, 204, 0}, expected{};
    RecolourTable({&grey204, 1}, {&expected, 1}, 240, 1, 8);
    EXPECT_EQ(image.DrawingColours()[204], expected);
    // The tile's ground shows in the recoloured entry.
    EXPECT_EQ(canvas.At(3, 20), (SvxRGBA{expected.red, expected.green, expected.blue, 255}));
}

TEST_F(NavImages, ColourChangesMarkTheImageForRecolouringAtItsNextDraw)
{
    CNavImage image(kSmall, 240, 1, 8);
    image.Acquire();
    EXPECT_EQ(image.Refresh(), 1);
    EXPECT_EQ(image.Refresh(), 0);
    image.SetColours(240, 1, 8);
    EXPECT_TRUE(image.IsRecoloured());
    image.SetHue(120);
    EXPECT_FALSE(image.IsRecoloured());
    Drawn(image, {0, 0, 3, 2});
    EXPECT_TRUE(image.IsRecoloured());
    // A negative gamma is not stored but still marks the image.
    image.SetGammas(-2, 8);
    EXPECT_EQ(image.GammaSat(), 1);
    EXPECT_FALSE(image.IsRecoloured());
    EXPECT_EQ(image.Refresh(), 1);
    // A release forgets the recolouring with the table.
    image.Release();
    EXPECT_FALSE(image.IsRecoloured());
}

TEST(NavMaskedImageBlend, MixesRedGreenAndBlueByTheMasksRedByte)
{
    const SvxRGBA foreground[] = {{200, 100, 0, 9}, {200, 100, 0, 9}, {200, 100, 0, 9}, {7, 8, 9, 9}};
    const SvxRGBA mask[] = {{128, 0, 0, 0}, {255, 1, 1, 1}, {0, 255, 255, 255}, {1, 0, 0, 0}};
    SvxRGBA picture[] = {{10, 20, 30, 77}, {10, 20, 30, 77}, {10, 20, 30, 77}, {255, 255, 255, 77}};
    CNavMaskedImage::Blend(picture, foreground, mask, 4);
    EXPECT_EQ(picture[0],
              (SvxRGBA{(128 * 200 + 127 * 10) / 255, (128 * 100 + 127 * 20) / 255, 127 * 30 / 255, 77}));
    EXPECT_EQ(picture[1], (SvxRGBA{200, 100, 0, 77}));
    EXPECT_EQ(picture[2], (SvxRGBA{10, 20, 30, 77}));
    EXPECT_EQ(picture[3], (SvxRGBA{(7 + 254 * 255) / 255, (8 + 254 * 255) / 255, (9 + 254 * 255) / 255, 77}));
    // Never past the shortest of the three.
    CNavMaskedImage::Blend(picture, std::span(foreground, 1), mask, 4);
}

// A composed image of a foreground of grey 64 (coloured 240, 1, 8) over a base of grey 204 (its own colours)
// through a mask whose columns are 0, 128 and 255.
class NavMaskedImages : public NavImages
{
protected:
    static constexpr uint16_t kForeground = 9101, kBase = 9102, kMask = 9103;

    NavMaskedImages()
    {
        resources.Add(kForeground, kit::FlatBitmap(3, 2, 64));
        resources.Add(kBase, kit::FlatBitmap(3, 2, 204));
        resources.Add(kMask, kit::GreyBitmap(3, 2,
                                             [](int32_t x, int32_t) {
                                                 return uint8_t(x == 0 ? 0 : x == 1 ? 128 : 255);
                                             }));
    }

    static SvxRGBA ForegroundColour()
    {
        SvxRgbQuad grey{64, 64, 64, 0}, c{};
        RecolourTable({&grey, 1}, {&c, 1}, 240, 1, 8);
        return {c.red, c.green, c.blue, 255};
    }
};

TEST_F(NavMaskedImages, ComposeTheForegroundOverTheBaseThroughTheMask)
{
    CNavImage base(kBase, -1.0, 1, 1);
    CNavMaskedImage icon(kForeground, kMask, &base, 240, 1, 8);
    icon.Acquire();
    EXPECT_TRUE(base.IsLoaded());
    const SvxRGBA f = ForegroundColour();
    const CvxCanvas canvas = Drawn(icon, {0, 0, 3, 2});
    EXPECT_EQ(canvas.At(0, 1), Opaque(204));
    EXPECT_EQ(canvas.At(1, 0),
              (SvxRGBA{uint8_t((128 * f.r + 127 * 204) / 255), uint8_t((128 * f.g + 127 * 204) / 255),
                       uint8_t((128 * f.b + 127 * 204) / 255), 255}));
    EXPECT_EQ(canvas.At(2, 1), f);
    icon.Release();
    EXPECT_FALSE(base.IsLoaded());
    EXPECT_TRUE(Untouched(Drawn(icon, {0, 0, 12, 8})));
}

TEST_F(NavMaskedImages, RecomposeWhenTheirOwnOrTheirBasesColoursChange)
{
    CNavImage tile(kBase, 0, 1, 1);
    CNavImage baseA(kBase, 0, 1, 1), baseB(kBase, 0, 1, 1);
    CNavMaskedImage iconA(kForeground, kMask, &baseA, 240, 1, 8),
        iconB(kForeground, kMask, &baseB, 240, 1, 8);
    for (CNavImage* p : {&tile, static_cast<CNavImage*>(&iconA), static_cast<CNavImage*>(&iconB)})
        p->Acquire();
    EXPECT_EQ(tile.Refresh(), 1);
    // Acquisition composed them: a refresh has nothing to do, a second one neither.
    EXPECT_EQ(iconA.Refresh(), 0);
    EXPECT_EQ(iconA.Refresh(), 0);

    // New background colours go to every plain image: the tile and the bases.
    for (CNavImage* p : {&tile, &baseA, &baseB})
        p->SetColours(120, 1, 1);
    EXPECT_EQ(tile.Refresh(), 1);
    EXPECT_EQ(iconA.Refresh(), 1);
    EXPECT_EQ(iconB.Refresh(), 1);
    EXPECT_EQ(iconA.Refresh(), 0);

    // New foreground colours go to the icons alone.
    for (CNavMaskedImage* p : {&iconA, &iconB})
        p->SetColours(0, 1, 8);
    EXPECT_TRUE(baseA.IsRecoloured());
    EXPECT_EQ(iconA.Refresh(), 1);
    EXPECT_EQ(iconB.Refresh(), 1);
    EXPECT_EQ(tile.Refresh(), 0);
    EXPECT_EQ(baseA.Refresh(), 0);
    SvxRgbQuad grey{64, 64, 64, 0}, red{};
    RecolourTable({&grey, 1}, {&red, 1}, 0, 1, 8);
    EXPECT_EQ(iconA.Picture().At(2, 0), (SvxRGBA{red.red, red.green, red.blue, 255}));
}

TEST_F(NavMaskedImages, ABadMaskShowsTheBaseAndABadForegroundNothing)
{
    CNavImage base(kBase, -1.0, 1, 1);
    CNavMaskedImage badMask(kForeground, kRle, &base, 240, 1, 8);
    badMask.Acquire();
    const CvxCanvas canvas = Drawn(badMask, {0, 0, 3, 2});
    for (int32_t x = 0; x < 3; ++x)
        EXPECT_EQ(canvas.At(x, 0), Opaque(204));
    CNavImage base2(kBase, -1.0, 1, 1);
    CNavMaskedImage badForeground(kRle, kMask, &base2, 240, 1, 8);
    badForeground.Acquire();
    EXPECT_EQ(badForeground.GetSize(), (SvxSize{0, 0}));
    EXPECT_TRUE(Untouched(Drawn(badForeground, {0, 0, 12, 8})));
}

// The wide web link's layered image: the glyph in the top layer's red over the shadow in the middle layer's
// black over the plain ground. Each layer's base is drawn through its own (composing) drawing.
TEST_F(NavMaskedImages, LayeredImagesComposeOverComposedBases)
{
    const SvxNavPicture picture = NavItem(EvxNavItem::WideWebLink).aBitmaps[evxNavLarge].aFrames[0];
    ASSERT_TRUE(picture.IsLayered());
    CNavImage plain(picture.wForeground, -1.0, 1, 1);
    CNavMaskedImage middle(picture.wForeground, picture.wMask, &plain, kNavMiddleLayerColours.dHue,
                           kNavMiddleLayerColours.dGammaSat, kNavMiddleLayerColours.dGammaVal);
    CNavMaskedImage top(picture.wForeground, picture.wTopMask, &middle, kNavTopLayerColours.dHue,
                        kNavTopLayerColours.dGammaSat, kNavTopLayerColours.dGammaVal);
    top.Acquire();
    SvxDibView fg, shadow, glyph;
    ReadNavBitmapResource(NavModuleResources().Bitmap(picture.wForeground), fg);
    ReadNavBitmapResource(NavModuleResources().Bitmap(picture.wMask), shadow);
    ReadNavBitmapResource(NavModuleResources().Bitmap(picture.wTopMask), glyph);
    int32_t cGlyph = 0, cShadow = 0;
    for (int32_t y = 0; y < fg.iHeight; ++y)
        for (int32_t x = 0; x < fg.iWidth; ++x)
        {
            const SvxRGBA p = top.Picture().At(x, y);
            if (glyph.IndexAt(x, y) == 255)
            {
                SvxRgbQuad grey{0, 0, fg.IndexAt(x, y), 0}, c{};
                RecolourTable({&grey, 1}, {&c, 1}, 0, 10, 15);
                EXPECT_EQ(p, (SvxRGBA{c.red, c.green, c.blue, 255}));
                EXPECT_GT(p.r, 2 * p.g);
                ++cGlyph;
            }
            else if (glyph.IndexAt(x, y) == 0 && shadow.IndexAt(x, y) == 255)
            {
                EXPECT_EQ(p, (SvxRGBA{0, 0, 0, 255}));
                ++cShadow;
            }
            else if (glyph.IndexAt(x, y) == 0 && shadow.IndexAt(x, y) == 0)
            {
                EXPECT_EQ(p, Opaque(fg.IndexAt(x, y)));
            }
        }
    EXPECT_GT(cGlyph, 100);
    EXPECT_GT(cShadow, 20);
}

} // namespace
} // namespace Quillomere
