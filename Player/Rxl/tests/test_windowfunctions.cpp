// RXL's window and screen functions in the headless engine: switching windows and window groups, the size
// and scale references, showing and hiding, and filling the screen, the window and rectangles directly.
#include "Rxl/tests/engineworld.h"

#include <vector>

namespace Quillomere::Test
{
namespace
{

class WindowFunctions : public RxlEngineWorld
{
protected:
    // Six windows in chain order 0..5 on the 64 x 32 display, groups starting at 0, 3 and 5; window w shows
    // viewpoint 10 + w.
    void OpenWindows(const std::string& program)
    {
        WorldBuilder wb;
        for (int16_t w = 0; w < 6; ++w)
        {
            WindowSpec spec;
            spec.x = static_cast<int16_t>(w * 10);
            spec.y = 2;
            spec.cx = 10;
            spec.cy = 20;
            spec.iViewpoint = static_cast<int16_t>(10 + w);
            spec.uFlags = w == 3 || w == 5 ? 0x20 : 0;
            wb.Window(spec);
        }
        wb.Add(2, 0, "runner");
        if (!program.empty())
            wb.Program(2, Compiled(program + " stopc(me);"));
        Open(wb);
        engine.State().services.selectWindowLayout = [this](int16_t n)
        {
            layouts.push_back(n);
            return 0;
        };
        engine.State().services.showEngineMenu = [this] { ++menus; };
    }
    uint8_t* Window(int w) { return engine.State().arena.Host(engine.State().views.aWindows[w]); }
    // The windows whose hidden bit is clear.
    std::vector<int> Shown()
    {
        std::vector<int> shown;
        for (int w = 0; w < 6; ++w)
            if (!(Window(w)[WindowField::kWindowFlags] & kWindowHidden))
                shown.push_back(w);
        return shown;
    }
    uint8_t Pixel(int x, int y) { return engine.Display().Working()[static_cast<size_t>(y) * 64 + x]; }
    // Runs a program in the running mode, outside the frame loop, so the display keeps what it drew.
    void Run(const std::function<void(RxlAssembler&)>& build)
    {
        engine.State().views.uRunMode = kRunModeRunning;
        Evaluate(build);
    }
    std::vector<int16_t> layouts;
    int menus = 0;
};

TEST_F(WindowFunctions, SwitchingWithinAGroupChangesOnlyTheCurrentWindow)
{
    OpenWindows("");
    engine.RunFrames(1);
    Run([](RxlAssembler& a) { a.Int(3).Op("setwin"); }); // from the last window drawn, 5
    layouts.clear();
    menus = 0;
    const std::vector<int> before = Shown();
    Run([](RxlAssembler& a) { a.Int(4).Op("setwin"); });
    EXPECT_EQ(engine.State().views.iCurrentWindow, 4);
    EXPECT_EQ(Shown(), before);
    EXPECT_TRUE(layouts.empty());
    EXPECT_EQ(menus, 0);
    EXPECT_EQ(Evaluate([](RxlAssembler& a) { a.Op("getwin"); }).payload, 4);
}

TEST_F(WindowFunctions, SwitchingToAnotherGroupShowsOnlyThatGroup)
{
    OpenWindows("");
    engine.RunFrames(1);
    Run([](RxlAssembler& a) { a.Int(1).Op("setwin"); });
    layouts.clear();
    menus = 0;
    // Window 4 starts no group: its group 3..4 shows, no layout is activated.
    Run([](RxlAssembler& a) { a.Int(4).Op("setwin"); });
    EXPECT_EQ(Shown(), (std::vector<int>{3, 4}));
    EXPECT_TRUE(layouts.empty());
    // Window 5 starts a group: it shows alone and its layout is activated with the engine menu.
    Run([](RxlAssembler& a) { a.Int(5).Op("setwin"); });
    EXPECT_EQ(Shown(), (std::vector<int>{5}));
    EXPECT_EQ(layouts, (std::vector<int16_t>{5}));
    EXPECT_EQ(menus, 1);
    // The chain's first window starts a group too.
    Run([](RxlAssembler& a) { a.Int(0).Op("setwin"); });
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(layouts, (std::vector<int16_t>{5, 0}));
    // The current copy carries the window's own flags.
    EXPECT_EQ(
        engine.State().arena.Host(engine.State().cells.window)[WindowField::kWindowFlags] & kWindowHidden, 0);
}

TEST_F(WindowFunctions, SwitchingWritesTheCopyBackAndGivesTheUserTheViewpointWord)
{
    OpenWindows("");
    engine.RunFrames(1);
    Run([](RxlAssembler& a) { a.Int(1).Op("setwin"); });
    // A scale written through the copy of window 1 is in its record after the switch.
    Run([](RxlAssembler& a) { a.Op("xscale").Int(1234).Op("="); });
    Run([](RxlAssembler& a) { a.Int(2).Op("setwin"); });
    EXPECT_EQ(LoadI16(Window(1) + WindowField::kViewScaleX), 1234);
    EXPECT_EQ(engine.State().input.awUserWindowWord[0], 12);
}

TEST_F(WindowFunctions, SwitchingIsRefusedForMissingWindowsAndOutsideTheRunningMode)
{
    OpenWindows("");
    engine.RunFrames(1);
    Run([](RxlAssembler& a) { a.Int(1).Op("setwin"); });
    for (int32_t n : {-1, 6, 31, 40000})
    {
        Run([n](RxlAssembler& a) { a.Int(n).Op("setwin"); });
        EXPECT_EQ(engine.State().views.iCurrentWindow, 1) << n;
    }
    engine.State().views.uRunMode = kRunModeOutside;
    Evaluate([](RxlAssembler& a) { a.Int(4).Op("setwin"); });
    EXPECT_EQ(engine.State().views.iCurrentWindow, 1);
    EXPECT_EQ(Shown(), (std::vector<int>{0, 1, 2}));
}

TEST_F(WindowFunctions, AspectScalesKeepTheLongerSideAtOne)
{
    OpenWindows("");
    struct Case
    {
        uint16_t width, height;
        int16_t x, y;
    };
    const Case cases[] = {{320, 200, 10240, 16384}, {200, 320, 16384, 10240}, {100, 100, 16384, 16384}};
    for (const Case& c : cases)
    {
        uint8_t* pb = engine.State().arena.Host(engine.State().cells.window);
        StoreU16(pb + WindowField::kScaleX, c.width);
        StoreU16(pb + WindowField::kScaleY, c.height);
        Run([](RxlAssembler& a) { a.Op("ascale"); });
        EXPECT_EQ(LoadI16(pb + WindowField::kViewScaleX), c.x) << c.width << "x" << c.height;
        EXPECT_EQ(LoadI16(pb + WindowField::kViewScaleY), c.y) << c.width << "x" << c.height;
    }
}

TEST_F(WindowFunctions, SizeCentreAndVisibilityOfTheCurrentWindow)
{
    OpenWindows(
        "setwin(1); setwsize(30, 12, 8, 6); counter(0) = xwinsize; counter(1) = ywinsize;"
        "counter(2) = xconcent; counter(3) = ywincent; counter(4) = ixwnsize; counter(5) = iycnsize;"
        "counter(6) = nextwin; winoff; counter(7) = winon?; conson; counter(8) = winon?; setact(77);");
    engine.RunFrames(2);
    const int32_t expected[] = {8, 6, 30, 12, 10, 20, 2, 0, -1};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(Counter(i), expected[i]) << "counter " << i;
    // The new size and centre are set up into the record's clip rectangle.
    EXPECT_EQ(LoadI16(Window(1) + WindowField::kClipLeft), 26);
    EXPECT_EQ(LoadI16(Window(1) + WindowField::kClipRight), 33);
    EXPECT_EQ(LoadI16(Window(1) + WindowField::kClipTop), 9);
    EXPECT_EQ(LoadI16(Window(1) + WindowField::kClipBottom), 14);
}

TEST_F(WindowFunctions, RectanglesAreSortedClampedOrSkippedOffTheScreen)
{
    OpenWindows("");
    struct Case
    {
        int32_t x0, y0, x1, y1;
        int left, top, right, bottom; // left > right: nothing drawn
    };
    const Case cases[] = {
        {-10, -10, 5, 5, 0, 0, 5, 5}, {5, 5, -10, -10, 0, 0, 5, 5}, {60, 28, 100, 100, 60, 28, 63, 31},
        {-5, -5, -1, -1, 1, 0, 0, 0}, {64, 0, 70, 5, 1, 0, 0, 0},   {0, 32, 5, 40, 1, 0, 0, 0},
        {10, 4, 12, 4, 10, 4, 12, 4},
    };
    for (const Case& c : cases)
    {
        Run([](RxlAssembler& a) { a.Int(0).Op("clrscrn"); });
        engine.State().dialogs = {};
        Run([&](RxlAssembler& a)
            { a.Int(c.x0).Int(c.y0).Int(c.x1).Int(c.y1).Int(0x107).Int(0).Op("drawrect"); });
        int drawn = 0, wrong = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const bool inside = x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                drawn += Pixel(x, y) == 7 ? 1 : 0;
                wrong += (Pixel(x, y) == 7) != inside ? 1 : 0;
            }
        EXPECT_EQ(wrong, 0) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        // Drawing marks the display drawn directly; without flag bit 0 the views are drawn as usual.
        EXPECT_EQ(engine.State().dialogs.bDirectlyDrawn, drawn > 0);
        EXPECT_FALSE(engine.State().dialogs.bSkipViews);
    }
}

TEST_F(WindowFunctions, DirectFillsStayOverTheNextFrameWhenAskedTo)
{
    OpenWindows("");
    engine.RunFrames(1);
    // Window 0 covers x 0..9, y 2..21 and is drawn with the plain background.
    Run([](RxlAssembler& a) { a.Int(0).Op("setwin"); });
    Run([](RxlAssembler& a) { a.Int(9).Op("clrwin"); });
    EXPECT_EQ(Pixel(0, 2), 9);
    EXPECT_EQ(Pixel(9, 21), 9);
    EXPECT_NE(Pixel(10, 2), 9);
    EXPECT_NE(Pixel(0, 1), 9);
    EXPECT_TRUE(engine.State().dialogs.bSkipViews);
    engine.RunFrames(1);
    EXPECT_EQ(Pixel(5, 10), 9); // the frame drew no background over it
    engine.RunFrames(1);
    EXPECT_NE(Pixel(5, 10), 9); // the one after does
    // drawrect with flag bit 0 keeps its drawing the same way; clrscrn fills the whole screen.
    Run([](RxlAssembler& a) { a.Int(1).Int(3).Int(4).Int(6).Int(5).Int(1).Op("drawrect"); });
    EXPECT_TRUE(engine.State().dialogs.bSkipViews);
    Run([](RxlAssembler& a) { a.Int(11).Op("clrscrn"); });
    EXPECT_EQ(Pixel(0, 0), 11);
    EXPECT_EQ(Pixel(63, 31), 11);
}

TEST_F(WindowFunctions, ScreenSizeAndDisplayModes)
{
    OpenWindows("counter(0) = screenw; counter(1) = screenh;");
    engine.RunFrames(1);
    EXPECT_EQ(Counter(0), 64);
    EXPECT_EQ(Counter(1), 32);
    std::vector<int16_t> codes;
    engine.State().services.dispatchCommand = [&codes](int16_t code) { codes.push_back(code); };
    Run([](RxlAssembler& a) { a.Op("resinc").Op("resdec"); });
    EXPECT_EQ(codes, (std::vector<int16_t>{109, 110}));
}

} // namespace
} // namespace Quillomere::Test
