// What the control shows before the player draws: which text in which width, the logo's place, and the
// percentage's arithmetic.
#include "Control/zemdraw.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Quillomere;

namespace
{
SvxZemDrawState Downloading(uint64_t cbProgress, uint64_t cbMax, const std::string& strWorld = "x")
{
    SvxZemDrawState s;
    s.cbProgress = cbProgress;
    s.cbMax = cbMax;
    s.uStatus = 5;
    s.strWorld = strWorld;
    return s;
}
} // namespace

TEST(ZemDraw, TextsAndTheirShorterForms)
{
    SvxZemDrawState error = Downloading(0, 0, "w.kvw");
    error.uStatus = 100;
    SvxZemDrawState launching = Downloading(10, 10);
    launching.fPlayerProcess = true;
    SvxZemDrawState cannot = launching;
    cannot.fCannotLaunch = true;
    SvxZemDrawState design = Downloading(5, 10);
    design.fUserMode = false;
    struct Case
    {
        SvxZemDrawState state;
        int32_t cx;
        const char* pszText;
    };
    const Case aCases[] = {
        {Downloading(50, 100), 400, "Downloading 'x' - 50% complete."},
        {Downloading(0, 0), 400, "Downloading 'x' - 0% complete."},
        {Downloading(99, 100), 400, "Downloading 'x' - 99% complete."},
        {Downloading(150, 100), 400, "Downloading 'x' - 100% complete."},
        {Downloading(77, 0), 400, "Downloading 'x' - 77 bytes."},
        {Downloading(50, 100, "a-long-world-name.kvw"), 7 * 40, "Downloading World - 50% complete."},
        {Downloading(50, 100, ""), 400, "Downloading World - 50% complete."},
        {Downloading(50, 100), 7 * 13, "50% complete."},
        {Downloading(50, 100), 7 * 31, "Downloading 'x' - 50% complete."}, // exactly as wide as the bounds
        {error, 400, "Error Downloading 'w.kvw' - World Not Found."},
        {error, 7 * 43, "Error Downloading World - World Not Found."},
        {error, 10, "Error Downloading World - World Not Found."}, // there is no shorter form
        {launching, 400, "Launching Tembrax."},
        {cannot, 400, "Cannot launch Tembrax."},
        {design, 400, ""},
    };
    for (const Case& t : aCases)
        EXPECT_EQ(ZemStatusText(t.state, t.cx), t.pszText) << t.pszText;
}

TEST(ZemDraw, PercentInSixtyFourBits)
{
    EXPECT_EQ(ZemPercent(0, 0), 0u);
    EXPECT_EQ(ZemPercent(5, 0), 0u);
    EXPECT_EQ(ZemPercent(50'000'000, 100'000'000), 50u); // x 100 would wrap 32 bits
    EXPECT_EQ(ZemPercent(UINT64_MAX - 1, UINT64_MAX), 99u);
    EXPECT_EQ(ZemPercent(UINT64_MAX, UINT64_MAX), 100u);
}

TEST(ZemDraw, LogoAndTextLayout)
{
    struct Case
    {
        int32_t cx, cy;
        bool fUserMode;
        bool fLogo;
        SvxRect rcLogo;
        int32_t yText, cyText;
    };
    const Case aCases[] = {
        // B = min(2 x 16 + 50, height); logo top (height - B) / 2; text top logo top + B - 16.
        {400, 400, true, true, {121, 159, 279, 209}, 225, 16},
        {158, 66, true, true, {0, 0, 158, 50}, 50, 16},
        {157, 400, true, false, {}, 192, 16},
        {400, 65, true, false, {}, 24, 16},
        // Design mode: no text, the logo alone when it fits.
        {400, 400, false, true, {121, 175, 279, 225}, 225, 0},
        {158, 50, false, true, {0, 0, 158, 50}, 50, 0},
    };
    for (const Case& t : aCases)
    {
        SvxZemDrawState state = Downloading(1, 2);
        state.fUserMode = t.fUserMode;
        const SvxZemDrawing d = LayoutZemDrawing(state, {0, 0, t.cx, t.cy});
        EXPECT_TRUE(d.fDrawn);
        EXPECT_EQ(d.fLogo, t.fLogo) << t.cx << "x" << t.cy;
        if (t.fLogo)
        {
            EXPECT_EQ(d.rcLogo, t.rcLogo) << t.cx << "x" << t.cy;
        }
        EXPECT_EQ(d.rcText.top, t.yText) << t.cx << "x" << t.cy;
        EXPECT_EQ(d.rcText.Height(), t.cyText);
        EXPECT_EQ(d.rcText.left, (t.cx - d.rcText.Width()) / 2); // centred
    }

    // Nothing is drawn while the player draws, or once it is ready in user mode.
    SvxZemDrawState running = Downloading(1, 2);
    running.iReadyState = 4;
    EXPECT_FALSE(LayoutZemDrawing(running, {0, 0, 400, 400}).fDrawn);
    running.fCannotLaunch = true;
    EXPECT_TRUE(LayoutZemDrawing(running, {0, 0, 400, 400}).fDrawn);
    SvxZemDrawState framed = Downloading(1, 2);
    framed.fFrameWindow = true;
    EXPECT_FALSE(LayoutZemDrawing(framed, {0, 0, 400, 400}).fDrawn);
}

TEST(ZemDraw, DrawsInTheAmbientColours)
{
    CvxCanvas canvas;
    canvas.Resize(300, 200);
    SvxZemDrawState state = Downloading(1, 2);
    state.uBackColour = 0x00112233; // blue 0x11, green 0x22, red 0x33
    state.uForeColour = 0x000000FF;
    const SvxZemDrawing d = DrawZem(canvas, state, canvas.Bounds());
    EXPECT_EQ(canvas.At(0, 0), (SvxRGBA{0x33, 0x22, 0x11, 255}));
    // The first character, 'D', in the player's font and the fore colour: its stem the whole glyph high, its
    // bowl hollow in the back colour.
    ASSERT_EQ(d.strText.substr(0, 1), "D");
    const SvxRGBA fore{0xFF, 0, 0, 255};
    const int32_t x = d.rcText.left + kStatusGlyphLeft;
    const int32_t yTop = d.rcText.top + kStatusGlyphTop;
    for (int32_t y = yTop; y < yTop + 7 * kStatusGlyphScale; ++y)
        EXPECT_EQ(canvas.At(x, y), fore) << y;
    EXPECT_EQ(canvas.At(x + 4, yTop + 3 * kStatusGlyphScale), fore);
    EXPECT_EQ(canvas.At(x + 2, yTop + 3 * kStatusGlyphScale), (SvxRGBA{0x33, 0x22, 0x11, 255}));
    EXPECT_EQ(canvas.At(d.rcText.left, yTop), (SvxRGBA{0x33, 0x22, 0x11, 255}));
}
