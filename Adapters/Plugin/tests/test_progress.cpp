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
    const SvxProgressLayout layout = DrawProgress(canvas, 50, "w.kvw");
    EXPECT_EQ(canvas.At(0, 0), kProgressGrey);
    EXPECT_EQ(canvas.At(199, 39), kProgressGrey);
    // The first character's cell is inked.
    EXPECT_EQ(canvas.At(layout.rcText.left + 3, layout.rcText.top + kProgressTextHeight / 2),
              (SvxRGBA{0, 0, 0, 255}));
}
