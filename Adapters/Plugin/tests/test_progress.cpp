// The plug-in's status texts, their fallbacks by width, and where the text and logo are drawn.
#include "Plugin/progress.h"

#include <gtest/gtest.h>

using namespace Quillomere;

TEST(ProgressText, TextsAndFallbacks)
{
    const std::string strUrl = "http://example.org/worlds/castle.kvw";
    struct Case
    {
        int32_t iPercent;
        std::string strName;
        int32_t cx;
        int64_t cbSoFar;
        const char* pszExpected;
    };
    const Case aCases[] = {
        {42, strUrl, 2000, -1, "Downloading 'http://example.org/worlds/castle.kvw' - 42% complete."},
        {42, strUrl, 300, -1, "Downloading World - 42% complete."}, // the URL form is too wide
        {42, strUrl, 100, -1, "42% complete."},                     // so is the world form
        {7, "", 2000, -1, "Downloading World - 7% complete."},      // no name
        {0, strUrl, 2000, 5000000000LL,
         "Downloading 'http://example.org/worlds/castle.kvw' - 5000000000 bytes."},
        {0, strUrl, 100, 12, "12 bytes."},
        {kProgressLaunching, strUrl, 10, -1, "Launching Tembrax."},
        {kProgressCannotLaunch, strUrl, 10, -1, "Cannot launch Tembrax."},
        {-7, "", 10, -1, "Cannot launch Tembrax."},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(ProgressText(c.iPercent, c.strName, c.cx, c.cbSoFar), c.pszExpected) << c.cx;
}

TEST(ProgressText, LayoutCentresTextAndPlacesLogoAbove)
{
    // Room for the logo: the block of logo and two text lines is centred, the text at its bottom.
    const SvxProgressLayout big = LayoutProgress(kProgressLaunching, {}, 400, 300);
    ASSERT_TRUE(big.fLogo);
    const int32_t cyBlock = 2 * kProgressTextHeight + kLogoHeight;
    EXPECT_EQ(big.rcLogo.left, (400 - kLogoWidth) / 2);
    EXPECT_EQ(big.rcLogo.top, (300 - cyBlock) / 2);
    EXPECT_EQ(big.rcText.top, (300 - cyBlock) / 2 + cyBlock - kProgressTextHeight);
    EXPECT_EQ(big.rcText.left + big.rcText.right, 400); // centred
    // Too narrow for the logo: the text alone, centred both ways.
    const SvxProgressLayout narrow = LayoutProgress(kProgressLaunching, {}, 150, 300);
    EXPECT_FALSE(narrow.fLogo);
    EXPECT_EQ(narrow.rcText.top, (300 - kProgressTextHeight) / 2);
    // Just high enough for the logo, not for the whole block: the block is the client height.
    const SvxProgressLayout low =
        LayoutProgress(kProgressLaunching, {}, 400, kProgressTextHeight + kLogoHeight);
    ASSERT_TRUE(low.fLogo);
    EXPECT_EQ(low.rcLogo.top, 0);
    EXPECT_EQ(low.rcText.bottom, kProgressTextHeight + kLogoHeight);
}

TEST(ProgressText, DrawingFillsGreyAndDrawsTheText)
{
    CvxCanvas canvas(200, 40, SvxRGBA{1, 2, 3, 255});
    const SvxProgressLayout layout = DrawProgress(canvas, kProgressLaunching, {});
    ASSERT_EQ(layout.strText, "Launching Tembrax.");
    EXPECT_EQ(canvas.At(0, 0), kProgressGrey);
    EXPECT_EQ(canvas.At(199, 39), kProgressGrey);
    const SvxRGBA black{0, 0, 0, 255};
    // The 'L' of the first cell as the font shapes it: its stem the whole glyph high, its foot five pixels
    // wide, and grey beside the stem above the foot.
    const int32_t x = layout.rcText.left + kStatusGlyphLeft;
    const int32_t yTop = layout.rcText.top + kStatusGlyphTop;
    const int32_t yFoot = yTop + 6 * kStatusGlyphScale;
    for (int32_t y = yTop; y < yFoot + kStatusGlyphScale; ++y)
        EXPECT_EQ(canvas.At(x, y), black) << y;
    for (int32_t dx = 0; dx < 5; ++dx)
        EXPECT_EQ(canvas.At(x + dx, yFoot), black) << dx;
    EXPECT_EQ(canvas.At(x + 2, yTop + 4), kProgressGrey);
    // The cell's margins and the blank between the words stay grey.
    EXPECT_EQ(canvas.At(layout.rcText.left, yTop + 4), kProgressGrey);
    const int32_t xBlank = layout.rcText.left + 9 * kProgressCharWidth;
    for (int32_t dx = 0; dx < kProgressCharWidth; ++dx)
        for (int32_t y = layout.rcText.top; y < layout.rcText.bottom; ++y)
            ASSERT_EQ(canvas.At(xBlank + dx, y), kProgressGrey) << dx << " " << y;
}
