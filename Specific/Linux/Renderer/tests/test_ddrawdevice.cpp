// Tests of blitrender's DirectDraw device over the memory surfaces: modes, surfaces and their sizes,
// clearing and presenting, pixel layouts, the 8-bit palette and its remap, the fog table, failures at the
// start, lost surfaces, display mode changes and the logo.
#include "Renderer/tests/fixtures/renderer_world.h"

#include "Core/base/exception.h"
#include "Platform/ddraw.h"
#include "Renderer/logo.h"
#include "Renderer/raster.h"

#include <algorithm>
#include <cmath>

namespace Quillomere::Test
{
namespace
{

// Runs the renderer on in-memory displays and windows and checks the software device through what
// it leaves behind: window pixels, surface sizes, palette entries, fog amounts and diagnostic
// lines. Most tests take a CvxTestView, which brings up display, window and renderer together; the
// palette and failure tests build these by hand, because the display must be prepared before the
// processor is created. Pixels travel in two steps, first into the back buffer by Clear or
// Process, then to the window by Present, so a test paints the back buffer a known colour
// beforehand to prove that a later step changed it.
constexpr SvxRGBA8 kBlack{0, 0, 0, 255};
constexpr SvxRGBA8 kRed{255, 0, 0, 255};

class DirectDraw : public RendererWorld
{
protected:
    // A colour over the whole back buffer, so that a clear shows.
    static void Paint(CvxMultiDevice& device, uint32_t uPixel)
    {
        // The null rectangles make the fill cover the whole surface, including what lies outside
        // the client area. A failed ASSERT here leaves Paint but not the calling test.
        SvxBltFX fx;
        fx.dwFillColor = uPixel;
        ASSERT_EQ(device.BackSurface()->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx), DD_OK);
    }
    static std::vector<std::string> ModeNames(CvxMultiRenderer& renderer)
    {
        // The returned count and the array's own count must agree, which is checked on each call,
        // so callers need to compare the names alone.
        CvxContiguousArray<CvxString> astrNames;
        const int32_t cNames = renderer.GetModeNames(astrNames);
        std::vector<std::string> a;
        for (int32_t i = 0; i < astrNames.Count(); ++i)
            a.push_back(astrNames.Data()[i].UTF8());
        EXPECT_EQ(cNames, astrNames.Count());
        return a;
    }
    // One frame of the world's scene, shown.
    void Frame(CvxTestView& view)
    {
        // Process draws the scene under the root into the back buffer and Present then shows it,
        // so the root has to be set first.
        view.Renderer().SetRoot(m_pRoot->EntityID());
        view.Renderer().Process();
        view.Renderer().Present();
    }
};

TEST_F(DirectDraw, AHeadlessViewShowsAnEmptySceneBlack)
{
    CvxTestView view(64, 48);
    CvxMultiRenderer& renderer = view.Renderer();
    EXPECT_EQ(ModeNames(renderer), (std::vector<std::string>{"Auto detect (DirectDraw)", "DirectDraw"}));
    // A mode the table does not have runs as mode 0.
    EXPECT_EQ(renderer.SetFlags(0x05020F24), 1);
    // The top byte of the flags holds the requested mode: 0x05020F24 asks for mode 5. The request
    // is kept as it was made, while the current mode tells what really runs.
    EXPECT_EQ(view.Device().iRequestedMode(), 5);
    EXPECT_EQ(view.Device().iCurrentMode(), 0);
    EXPECT_EQ(renderer.SetViewport(0, 0, 64, 48), 1);
    // White beforehand, so that the black counted after the frame must come from the frame's own
    // clear.
    Paint(view.Device(), 0x00FFFFFF);
    EXPECT_EQ(view.Window().CountPixels(kBlack), 0);
    Frame(view);
    EXPECT_EQ(view.Window().CountPixels(kBlack), 64 * 48);
    EXPECT_EQ(view.Window().cPresents(), 1);
    // The window's client area starts at (40, 30) on the screen, so a 64 x 48 view ends at (104,
    // 78).
    EXPECT_EQ(view.Device().ScreenRect(), (SvxRect{40, 30, 104, 78}));
}

TEST_F(DirectDraw, ASmallClientGetsSurfacesOfFiftyButClearsAndPresentsItsOwnSize)
{
    // Without non-local video memory the back buffer lies in system memory, cleared row by row.
    CvxTestView view(30, 20, 0x20F24, 32, false, evxFailNonLocal);
    CvxMultiDevice& device = view.Device();
    // Surfaces have a least side of 50, whereas Width and Height go on reporting the client's 30 x
    // 20. Code that mixes up the two sizes clears or presents the wrong area.
    EXPECT_EQ(device.BackSurface()->Width(), 50);
    EXPECT_EQ(device.BackSurface()->Height(), 50);
    EXPECT_EQ(device.fBackInVideoMemory(), 0);
    EXPECT_EQ(device.Width(), 30);
    EXPECT_EQ(device.Height(), 20);
    Paint(device, 0x00FFFFFF);
    EXPECT_EQ(device.Clear(1), 1);
    // (29, 19) is the last pixel of the client and row 20 is the first row beyond it, so the two
    // checks fix the edge of the row-by-row clear.
    EXPECT_EQ(device.BackSurface()->ColourAt(29, 19), kBlack);
    EXPECT_EQ(device.BackSurface()->ColourAt(0, 20), (SvxRGBA8{255, 255, 255, 255}))
        << "rows past the client stay";
    EXPECT_EQ(device.Present(0), 1);
    EXPECT_EQ(view.Window().CountPixels(kBlack), 30 * 20);
    EXPECT_EQ(device.ScreenRect(), (SvxRect{40, 30, 70, 50}));

    // A zero-width client area keeps the surfaces; the viewport is as asked.
    CvxDirectDrawSurface* pBack = device.BackSurface();
    // The arguments are edges, not a size: left 10 and right 10 give a width of 0.
    EXPECT_EQ(view.Renderer().SetViewport(10, 0, 10, 20), 1);
    // The same pointer means that the surfaces were not made anew.
    EXPECT_EQ(device.BackSurface(), pBack);
    EXPECT_EQ(view.Renderer().ViewportWidth(), 0);
    // The same mode again keeps them too; a new size makes new ones.
    EXPECT_EQ(view.Renderer().SetFlags(0x20F24), 1);
    EXPECT_EQ(device.BackSurface(), pBack);
    EXPECT_EQ(view.Renderer().SetViewport(0, 0, 80, 60), 1);
    EXPECT_EQ(device.BackSurface()->Width(), 80);
    EXPECT_EQ(device.ScreenRect(), (SvxRect{40, 30, 120, 90}));
}

TEST_F(DirectDraw, AVideoMemoryBackBufferIsClearedWholeByAColourFill)
{
    CvxTestView view(30, 20);
    CvxMultiDevice& device = view.Device();
    EXPECT_EQ(device.fBackInVideoMemory(), 1);
    Paint(device, 0x00FFFFFF);
    EXPECT_EQ(device.Clear(1), 1);
    // (49, 49) lies outside the 30 x 20 client but inside the 50 x 50 surface, so the fill ignores
    // the client's size, unlike the clear in system memory.
    EXPECT_EQ(device.BackSurface()->ColourAt(49, 49), kBlack);
    // With a background entity the colour stays.
    Paint(device, 0x00FFFFFF);
    EXPECT_EQ(device.Clear(0), 1);
    EXPECT_EQ(device.BackSurface()->ColourAt(0, 0), (SvxRGBA8{255, 255, 255, 255}));
}

// The depth buffer is cleared only when a polygon with depth has been drawn since the last clear.
TEST_F(DirectDraw, TheDepthBufferIsClearedOnlyWhenItHoldsDepth)
{
    CvxTestView view(30, 20);
    CvxMultiDevice& device = view.Device();
    ASSERT_NE(device.DepthBuffer(), nullptr);
    EXPECT_EQ(device.fDepthClean(), 1);
    // All three points are zero, so the triangle has no area. The depth flag follows the polygon's
    // flags, not the pixels it covers.
    SvxFacetPoint aPoints[3] = {};
    device.DrawPolygon(3, aPoints, 0x10400, kPointStrideUntextured);
    EXPECT_EQ(device.fDepthClean(), 1);
    // Differs from the call before in bit 0 alone, the bit that gives a polygon depth.
    device.DrawPolygon(3, aPoints, 0x10401, kPointStrideUntextured);
    EXPECT_EQ(device.fDepthClean(), 0);
    // An argument of 0 spares the colour but still clears the depth buffer.
    device.Clear(0);
    EXPECT_EQ(device.fDepthClean(), 1);
}

// One display format with the values the device must derive from it. For a channel of n bits, the
// loss is 8 - n and the maximum 2^n - 1: green in the 16-bit row has 6 bits, so loss 2 and maximum
// 63, shifted up by 5. The 8-bit row has no channels in the pixel and keeps shift 0, loss 0 and
// maximum 255.
struct SvxLayoutCase
{
    int32_t iDepth;
    bool fRedAtBit0;
    int32_t iLayout;
    int32_t aiShift[3];
    int32_t aiLoss[3];
    int32_t aiMaximum[3];
    // Full red as a pixel value: 31 << 10 is 0x7C00 and 31 << 11 is 0xF800. On the 8-bit display
    // it is a palette index, 10 + 36 * 5 = 190.
    uint32_t uLogoRed;
};

const SvxLayoutCase kLayouts[] = {
    {15, false, 1, {10, 5, 0}, {3, 3, 3}, {31, 31, 31}, 0x7C00},
    {16, false, 2, {11, 5, 0}, {3, 2, 3}, {31, 63, 31}, 0xF800},
    {24, false, 3, {16, 8, 0}, {0, 0, 0}, {255, 255, 255}, 0xFF0000},
    {32, false, 3, {16, 8, 0}, {0, 0, 0}, {255, 255, 255}, 0xFF0000},
    {32, true, 4, {0, 8, 16}, {0, 0, 0}, {255, 255, 255}, 0x0000FF},
    {8, false, 0, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}, 190},
};

TEST_F(DirectDraw, EachDisplayDepthGivesItsPixelLayoutAndLogoColours)
{
    for (const SvxLayoutCase& c : kLayouts)
    {
        SCOPED_TRACE(::testing::Message() << c.iDepth << (c.fRedAtBit0 ? " red at bit 0" : ""));
        CvxTestView view(32, 32, 0x20F24, c.iDepth, c.fRedAtBit0);
        const CvxMultiDevice& device = view.Device();
        EXPECT_EQ(device.PixelLayout(), c.iLayout);
        for (int32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(device.Shift(i), c.aiShift[i]) << i;
            EXPECT_EQ(device.Loss(i), c.aiLoss[i]) << i;
            EXPECT_EQ(device.Maximum(i), c.aiMaximum[i]) << i;
        }
        // Black is index 10 in the palette, the first entry of the colour cube, and pixel value 0
        // in the other layouts.
        EXPECT_EQ(device.LogoColour(1), c.iDepth == 8 ? 10u : 0u);
        EXPECT_EQ(device.LogoColour(2), c.uLogoRed);
        EXPECT_EQ(device.fPaletteIndexed(), c.iDepth == 8 ? 1 : 0);
        // A 15-bit display reports a depth of 16; the layout, 1 against 2, is what tells it from a
        // true 16-bit one.
        EXPECT_EQ(device.ColourDepth(), c.iDepth == 15 ? 16 : c.iDepth);
        // 16-bit and 8-bit back buffers draw through their span families, every other one through the
        // general routine; fog and per-pixel lighting always take the general routine.
        for (int32_t i = 0; i < CvxMultiDevice::kSpanEntries - 1; ++i)
            EXPECT_EQ(device.Span(i), c.iDepth == 8    ? SpanMember8(i)
                                      : c.iDepth <= 16 ? SpanMember16(i)
                                                       : &SpanGeneral)
                << i;
        EXPECT_EQ(device.Span(CvxMultiDevice::kSpanEntries - 1), &SpanGeneral);
        // Layouts 3 and 4 share the general writer.
        EXPECT_EQ(device.PixelWriter(), c.iDepth == 8    ? &WritePixel8
                                        : c.iLayout == 1 ? &WritePixel555
                                        : c.iLayout == 2 ? &WritePixel565
                                                         : &WritePixelGeneral);
    }
}

// ---- the 8-bit palette ------------------------------------------------------------------------------------

TEST_F(DirectDraw, AnEightBitDisplayGetsTheColourCubeInTheForeground)
{
    CvxTestView view(32, 32, 0x20F24, 8);
    const CvxMultiDevice& device = view.Device();
    EXPECT_EQ(ModeNames(view.Renderer()),
              (std::vector<std::string>{"Auto detect (DirectDraw)", "DirectDraw"}));
    // The device's own palette and the display's system palette are compared entry by entry, since
    // filling the first does not yet prove that it was realized.
    SvxPaletteEntry aSystem[kPaletteSize];
    view.Display().GetSystemPaletteEntries(0, kPaletteSize, aSystem);
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t g = 0; g < 6; ++g)
            for (int32_t b = 0; b < 6; ++b)
            {
                // Red 1, green 2 and blue 3 give entry 10 + 36 + 12 + 3 = 61. The cube's 216
                // colours fill entries 10 to 225.
                const int32_t i = 10 + 36 * r + 6 * g + b;
                // Six levels in steps of 51 reach from 0 to 255. PC_NOCOLLAPSE asks for a system
                // entry of its own instead of a match with a colour already there.
                const SvxPaletteEntry cube{uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b), PC_NOCOLLAPSE};
                EXPECT_EQ(device.PaletteEntry(i), cube) << i;
                EXPECT_EQ(aSystem[i], cube) << "realized in the foreground: " << i;
            }
    EXPECT_EQ(device.PaletteEntry(9), (SvxPaletteEntry{166, 202, 240, 0})) << "the static colours stay";
    EXPECT_EQ(device.PaletteEntry(255), (SvxPaletteEntry{255, 255, 255, 0}));
    // In the foreground, own and system indices coincide, so the remap is the identity.
    for (int32_t i = 0; i < kPaletteSize; ++i)
        EXPECT_EQ(device.Remap(i), i);
    CvxDeviceContext* pDC = view.Renderer().pDC();
    ASSERT_NE(pDC->pSelectedPalette(), nullptr);
    EXPECT_EQ(pDC->pSelectedPalette()->iVersion(), 0x300);
    EXPECT_EQ(pDC->fBackgroundPalette(), 0);
    // Realizing again on focus keeps the palette that was displaced at the start.
    view.Renderer().RealizePalette(1);
    EXPECT_EQ(pDC->pSelectedPalette()->iVersion(), 0x300);
    view.Renderer().SetViewport(0, 0, 40, 40);
    EXPECT_EQ(pDC->pSelectedPalette()->iVersion(), 0x300) << "new surfaces, a new palette";
}

TEST_F(DirectDraw, ABackgroundPaletteWritesTheNearestSystemColourTheFirstOnTies)
{
    // The system palette has to hold its test colours before the processor starts, because the
    // remap is first worked out at the start. Hence the display, the window and the processor are
    // made one by one.
    CvxDisplay display(8);
    SvxPaletteEntry aSystem[kPaletteSize] = {};
    // Entries 20 and 30 are equal to force a tie, which the lower index must win. Entries left at
    // zero are black, so black finds entry 0.
    aSystem[20] = {51, 0, 0, 0};
    aSystem[30] = {51, 0, 0, 0};
    aSystem[40] = {100, 0, 0, 0};
    aSystem[250] = {250, 250, 250, 0};
    aSystem[251] = {255, 255, 254, 0};
    CvxHeadlessViewWindow window(display, 32, 32);
    display.SetSystemPaletteEntries(0, kPaletteSize, aSystem);
    CvxSystemInfo info;
    info.pwldSystem = &CvxCore::wldSystem();
    // Bit 0x40000, added to the usual 0x20F24, asks for a background palette.
    info.uFlags = 0x60F24;
    info.pwndView = &window;
    CvxProcessor* pProcessor = Description().CreateProcessor(&info);
    auto& renderer = *static_cast<CvxMultiRenderer*>(pProcessor);
    const CvxMultiDevice& device = renderer.Device();
    EXPECT_EQ(renderer.fBackgroundPalette(), 1);
    EXPECT_EQ(renderer.pDC()->fBackgroundPalette(), 1);
    struct SvxRemap
    {
        int32_t iOwn;
        int32_t iSystem;
    };
    // Own entry 46 is (51, 0, 0) and finds 20; 82 is (102, 0, 0), nearest to (100, 0, 0) at 40; 10
    // is black; 225 is white, nearer to 251 than to 250.
    for (const SvxRemap& r :
         {SvxRemap{10 + 36, 20}, SvxRemap{10 + 72, 40}, SvxRemap{10, 0}, SvxRemap{225, 251}})
        EXPECT_EQ(device.Remap(r.iOwn), r.iSystem) << r.iOwn;
    SvxPaletteEntry aAfter[kPaletteSize];
    display.GetSystemPaletteEntries(0, kPaletteSize, aAfter);
    EXPECT_TRUE(std::equal(aSystem, aSystem + kPaletteSize, aAfter))
        << "a background palette takes nothing over";
    // Focus does not bring a background palette forward.
    renderer.RealizePalette(1);
    EXPECT_EQ(device.Remap(10 + 36), 20);
    // Another window changes the system palette: the remap follows.
    aSystem[30] = {0, 0, 0, 0};
    aSystem[20] = {0, 0, 0, 0};
    display.SetSystemPaletteEntries(0, kPaletteSize, aSystem);
    renderer.SystemPaletteChanged();
    // With 20 and 30 now black, (51, 0, 0) is 51 away from black but 49 away from (100, 0, 0), so
    // entry 40 wins.
    EXPECT_EQ(device.Remap(10 + 36), 40);
    // A processor created by hand is destroyed by hand, while the window and the display it was
    // given still exist.
    Description().DestroyProcessor(pProcessor);
}

// ---- fog --------------------------------------------------------------------------------------------------

// With K1 = 60 x 1000 x 32768 and K2 = 0, table entry 1000 stands for eye distance 60.
TEST_F(DirectDraw, TheFogTableIsBuiltOnlyWhenItsValuesChange)
{
    CvxTestView view(32, 32);
    CvxMultiDevice& device = view.Device();
    device.SetDepthConstants(60.0f * 1000.0f * 32768.0f, 0.0f);
    const float afColour[3] = {0.5f, 0.25f, 1.0f};
    device.SetFog(afColour, 10.0f, 110.0f, kFogLinear);
    // Distance 60 is halfway between the start 10 and the end 110: half of 255 is 127.5, cut to
    // 127.
    EXPECT_EQ(device.FogAmount(1000), 127);
    EXPECT_EQ(device.FogAmount(0), 255) << "infinitely far";
    EXPECT_EQ(device.FogAmount(65535), 0) << "nearer than the start";
    EXPECT_EQ(device.FogColour()[0], 128);
    EXPECT_EQ(device.FogColour()[1], 64);
    EXPECT_EQ(device.FogColour()[2], 255);

    // The same values again build nothing, whatever the depth constants say now.
    device.SetDepthConstants(120.0f * 1000.0f * 32768.0f, 0.0f);
    device.SetFog(nullptr, 10.0f, 110.0f, kFogLinear);
    EXPECT_EQ(device.FogAmount(1000), 127);
    EXPECT_EQ(device.FogColour()[0], 128) << "no colour keeps the colour";

    // The changed mode forces a new table, which takes up the depth constants set earlier. The
    // exponent is the distance over the end, 120 / 110, without the start.
    device.SetFog(nullptr, 10.0f, 110.0f, kFogExponential);
    EXPECT_EQ(device.FogAmount(1000), static_cast<int32_t>((1.0f - std::exp(-120.0f / 110.0f)) * 255.0f));
    device.SetFog(nullptr, 10.0f, 110.0f, kFogExponential2);
    const float q = 120.0f / 110.0f;
    EXPECT_EQ(device.FogAmount(1000), static_cast<int32_t>((1.0f - std::exp(-(q * q))) * 255.0f));

    // A limit of 0 is no fog at all; the same fog afterwards is built again.
    device.SetFog(nullptr, 0.0f, 0.0f, kFogLinear);
    // Steps of 997 sample the whole table without visiting each entry.
    for (int32_t i = 0; i < CvxMultiDevice::kFogEntries; i += 997)
        ASSERT_EQ(device.FogAmount(i), 0) << i;
    // These are the values from before the limit of 0. Had the device not noted that fog was off
    // in between, it would take them as unchanged and leave the table at zero.
    device.SetFog(nullptr, 10.0f, 110.0f, kFogExponential2);
    EXPECT_GT(device.FogAmount(1000), 0);
}

// ---- failures ---------------------------------------------------------------------------------------------

struct SvxFailureCase
{
    uint32_t uFailures;
    // Null stands for a start that fails without a diagnostic line.
    const char* pszLine;
};

// The back buffer row needs two failures at once: without non-local memory alone the device falls
// back to system memory and starts.
const SvxFailureCase kFailures[] = {
    {evxFailCreate, "-- DirectDraw creation failed."},
    {evxFailCooperative, "-- DirectDraw set cooperative level failed."},
    {evxFailPrimary, "-- DirectDraw front buffer creation failed."},
    {evxFailNonLocal | evxFailSystemMemory, "-- DirectDraw back buffer creation failed."},
    {evxFailSurfaceDesc, "-- Failed to get surface description for back buffer."},
    {evxFailClipper, "-- DirectDraw Clipper creation failed."},
    {evxFailClipperWindow, "-- DirectDraw attaching Clipper to window failed."},
    {evxFailClipperAttach, "-- DirectDraw attaching Clipper to front buffer failed."},
    // A machine without the library or its entries fails silently; so does a back buffer that cannot be
    // locked.
    {evxNoLibrary, nullptr},
    {evxNoCreateEntry, nullptr},
    {evxNoEnumerateEntry, nullptr},
    {evxFailLock, nullptr},
};

TEST_F(DirectDraw, AFailingStartThrowsAfterOneLineAndLeavesTheCount)
{
    for (const SvxFailureCase& c : kFailures)
    {
        SCOPED_TRACE(c.pszLine != nullptr ? c.pszLine : "silent");
        CvxDisplay display;
        display.SetFailures(c.uFailures);
        CvxHeadlessViewWindow window(display, 64, 48);
        CvxSystemInfo info;
        info.pwndView = &window;
        // A start that throws must not leave its processor in the count.
        const int32_t cBefore = Description().cProcessors();
        bool fThrown = false;
        const std::string strLines = DiagnosticsOf(
            [&]
            {
                // The exception is caught inside the function whose output is collected, so the
                // collected lines still come back to the test.
                try
                {
                    Description().CreateProcessor(&info);
                }
                catch (const XvxException& x)
                {
                    fThrown = true;
                    EXPECT_EQ(x.Line(), 105);
                    EXPECT_EQ(x.FileName(), CvxString("multirend"));
                    // The description is the same for each cause; just the diagnostic line tells
                    // the failures apart.
                    EXPECT_EQ(x.strDescription().UTF8(),
                              "The renderer cannot start: the DirectDraw device cannot start in the window");
                }
            });
        EXPECT_TRUE(fThrown);
        EXPECT_EQ(strLines, c.pszLine != nullptr ? std::string(c.pszLine) + "\n" : std::string());
        EXPECT_EQ(Description().cProcessors(), cBefore);
    }
}

// A mode past the table runs as mode 0; without non-local video memory the back buffer lies in system memory.
TEST_F(DirectDraw, WithoutNonLocalMemoryTheBackBufferFallsToSystemMemory)
{
    CvxTestView view(64, 48, 0x02020F24, 32, false, evxFailNonLocal);
    EXPECT_EQ(view.Renderer().fReady(), 1);
    SvxSurfaceDesc desc;
    ASSERT_EQ(view.Device().BackSurface()->GetSurfaceDesc(desc), DD_OK);
    // Masked, because the surface may carry other capability bits as well.
    EXPECT_EQ(desc.ddsCaps & DDSCAPS_SYSTEMMEMORY, DDSCAPS_SYSTEMMEMORY);
}

// Each device has its own mode table: a second view leaves the first one's names alone.
TEST_F(DirectDraw, ANewViewLeavesTheModesOfAnother)
{
    CvxTestView first(32, 32);
    {
        // The second view comes and goes while the first one lives, so both its start and its end
        // could disturb the first one's table.
        CvxTestView second(32, 32);
        EXPECT_EQ(ModeNames(second.Renderer()).size(), 2u);
    }
    EXPECT_EQ(ModeNames(first.Renderer()).size(), 2u);
}

// ---- presenting -------------------------------------------------------------------------------------------

TEST_F(DirectDraw, PresentRestoresLostSurfacesAndShowsTheNextFrame)
{
    CvxTestView view(64, 48);
    Frame(view);
    ASSERT_EQ(view.Window().cPresents(), 1);
    view.Display().LoseSurfaces();
    // Present restores the surfaces and reports success although it shows nothing. Restored
    // surfaces do not bring their old picture back, so a new frame has to be drawn before anything
    // can be shown.
    EXPECT_EQ(view.Renderer().Present(), 1);
    EXPECT_EQ(view.Window().cPresents(), 1) << "the lost frame is not shown";
    EXPECT_EQ(view.Device().BackSurface()->IsLost(), DD_OK);
    Frame(view);
    EXPECT_EQ(view.Window().cPresents(), 2);
}

TEST_F(DirectDraw, ADisplayThatChangesItsDepthRestartsTheDeviceAtTheNextPresent)
{
    CvxTestView view(64, 48, 0x20F24, 16);
    Frame(view);
    // The same depth as at the start asks for no restart.
    EXPECT_EQ(view.Renderer().DisplayModeChanged(), 16);
    EXPECT_EQ(view.Device().fReinitialise(), 0);
    view.Display().SetMode(32);
    EXPECT_EQ(view.Renderer().DisplayModeChanged(), 32);
    EXPECT_EQ(view.Device().fReinitialise(), 1);
    // DisplayModeChanged just marks the device; the restart happens inside this Present, which
    // again returns 1 without showing a picture.
    EXPECT_EQ(view.Renderer().Present(), 1);
    EXPECT_EQ(view.Window().cPresents(), 1) << "the restart shows nothing";
    EXPECT_EQ(view.Device().fReinitialise(), 0);
    EXPECT_EQ(view.Device().ColourDepth(), 32);
    EXPECT_EQ(view.Device().PixelLayout(), 3);
    Frame(view);
    EXPECT_EQ(view.Window().cPresents(), 2);
    EXPECT_EQ(view.Window().CountPixels(kBlack), 64 * 48);
}

TEST_F(DirectDraw, NothingIsShownWhileAFrameIsOpen)
{
    CvxTestView view(64, 48);
    SvxFacetPoint aPoints[3] = {};
    // Drawing opens the frame by itself, and EndFrame has to close it before Present shows
    // anything.
    view.Device().DrawPolygon(3, aPoints, 0x10401, kPointStrideUntextured);
    EXPECT_EQ(view.Device().fFrameOpen(), 1);
    EXPECT_EQ(view.Renderer().Present(), 1);
    EXPECT_EQ(view.Window().cPresents(), 0);
    view.Device().EndFrame();
    EXPECT_EQ(view.Renderer().Present(), 1);
    EXPECT_EQ(view.Window().cPresents(), 1);
}

TEST_F(DirectDraw, TheLogoIsDrawnSixRowsAboveTheBottomWhenAsked)
{
    const int32_t cRed =
        static_cast<int32_t>(std::count(LogoPixels(), LogoPixels() + kLogoWidth * kLogoHeight, 2));
    // Without red pixels in the logo, the comparisons below would pass on an empty picture.
    ASSERT_GT(cRed, 0);
    for (const int32_t iDepth : {8, 16, 32})
    {
        SCOPED_TRACE(iDepth);
        CvxTestView plain(200, 48, 0x20F24, iDepth);
        Frame(plain);
        EXPECT_EQ(plain.Window().CountPixels(kBlack), 200 * 48);

        // Bit 0x100000 in the flags asks for the logo; otherwise the two views are alike.
        CvxTestView logo(200, 48, 0x120F24, iDepth);
        Frame(logo);
        // Five bits of red come back as 31 << 3 = 248.
        const SvxRGBA8 red = iDepth == 16 ? SvxRGBA8{248, 0, 0, 255} : kRed;
        EXPECT_EQ(logo.Window().CountPixels(red), cRed);
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 200; ++x)
                if (logo.Window().Pixel(x, y) == red)
                {
                    ASSERT_GE(x, 3);
                    ASSERT_LT(x, 3 + kLogoWidth);
                    ASSERT_GE(y, 48 - 16);
                    ASSERT_LT(y, 48 - 6);
                    // The logo's top left corner is at (3, 32) in a client 48 rows high, so taking
                    // 3 and 32 away leads back to the logo's own pixel.
                    EXPECT_EQ(LogoPixels()[(y - 32) * kLogoWidth + x - 3], 2);
                }
    }
    // A client smaller than the logo shows what fits: logo rows 6 to 9 at the top, columns 0 to 56.
    CvxTestView small(60, 10, 0x120F24);
    Frame(small);
    int32_t cVisible = 0;
    // In a client 10 rows high the logo starts at row 10 - 16 = -6, which cuts off its rows 0 to
    // 5. Of the 60 columns, 57 remain right of the margin of 3.
    for (int32_t y = 6; y < kLogoHeight; ++y)
        cVisible += static_cast<int32_t>(
            std::count(LogoPixels() + y * kLogoWidth, LogoPixels() + y * kLogoWidth + 57, 2));
    ASSERT_GT(cVisible, 0);
    EXPECT_EQ(small.Window().CountPixels(kRed), cVisible);
}

} // namespace
} // namespace Quillomere::Test
