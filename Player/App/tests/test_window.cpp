// tembrax in a window of a private X server: the world shown as the headless runner draws it, the arrow
// keys moving the view, and the window's close ending the program.
#include "App/tests/barprobe.h"
#include "App/tests/player_fixture.h"
#include "App/tests/playerprocess.h"

#include "Engine/headlessengine.h"
#include "Rxl/enginebinding.h"
#include "View3D/viewbinding.h"

#include "tests/xvfbserver.h"
#include <gtest/gtest.h>

#include "tests/xevents.h"

#include <X11/Xutil.h>

#include "Platform/pngwriter.h"

#include <filesystem>
#include <set>

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

using namespace std::chrono_literals;

// Runs the player as a separate process and judges it from outside, by the pixels of its window,
// its exit status and the output it leaves in a file. The two windowed tests share one course:
// build a world, start the player on a private X server, poll until a window with the expected
// title exists, poll until its picture is right, send input events, then ask for a close. Pictures
// pass between the helpers as packed RGB rows of kWidth pixels, so grabs, headless renderings and
// PNG files all use one layout. The last two tests need no window and look only at exit status and
// text.
constexpr int32_t kWidth = 600;
constexpr int32_t kHeight = 400;

// The RGB triples of the window's client area (its top cRows rows); empty when it cannot be read.
std::vector<uint8_t> Grab(::Display* pDisplay, Window window, int cRows = kHeight)
{
    XImage* pImage = XGetImage(pDisplay, window, 0, 0, kWidth, unsigned(cRows), AllPlanes, ZPixmap);
    if (pImage == nullptr)
        return {};
    std::vector<uint8_t> rgb;
    rgb.reserve(size_t(kWidth) * size_t(cRows) * 3);
    for (int y = 0; y < cRows; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // The shifts expect red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: a pixel
            // 0xFF8040 is stored as 255, 128, 64.
            const unsigned long u = XGetPixel(pImage, x, y);
            rgb.push_back(uint8_t(u >> 16));
            rgb.push_back(uint8_t(u >> 8));
            rgb.push_back(uint8_t(u));
        }
    // Frees the pixel data together with the XImage; the returned vector is a copy.
    XDestroyImage(pImage);
    return rgb;
}

// Looks only at direct children of the root window and compares the whole title. That suffices
// here because nothing reparents the player's window; under a window manager that wraps windows in
// frames it would be a grandchild and be missed. The result is 0 when no title matches, which
// callers use as the sign to try again.
Window FindWindowTitled(::Display* pDisplay, const std::string& strTitle)
{
    Window root = 0, parent = 0;
    Window* pChildren = nullptr;
    unsigned int cChildren = 0;
    Window found = 0;
    if (XQueryTree(pDisplay, DefaultRootWindow(pDisplay), &root, &parent, &pChildren, &cChildren))
    {
        for (unsigned int i = 0; i < cChildren && found == 0; ++i)
        {
            char* pszName = nullptr;
            // A window without a name fails the call or leaves the pointer null, and is passed
            // over. A name that was returned belongs to the caller, hence the XFree below.
            if (XFetchName(pDisplay, pChildren[i], &pszName) && pszName != nullptr)
            {
                if (strTitle == pszName)
                    found = pChildren[i];
                XFree(pszName);
            }
        }
        XFree(pChildren);
    }
    return found;
}

// Grabs until the picture satisfies the test or the time is over; the last picture.
std::vector<uint8_t> GrabUntil(::Display* pDisplay, Window window,
                               const std::function<bool(const std::vector<uint8_t>&)>& fGood,
                               int cRows = kHeight)
{
    // The loop body runs before the clock is looked at, so there is at least one grab. When time
    // runs out the last picture comes back although fGood refused it, so callers have to check the
    // result again. fGood must also cope with an empty vector, which Grab returns on failure.
    std::vector<uint8_t> rgb;
    const auto end = std::chrono::steady_clock::now() + 10s;
    do
    {
        rgb = Grab(pDisplay, window, cRows);
        if (fGood(rgb))
            break;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end);
    return rgb;
}

TEST(PlayerWindow, ShowsTheWorldMovesWithTheArrowKeysAndEndsWhenClosed)
{
    CvxXvfbServer server;
    NIVREL_REQUIRE_XVFB(server);
    CvxTempFolder temp("tembrax-window");
    const std::string strRoom = BuildRoom(temp);
    const std::string strRuntime = temp.File("run");
    // Mode 0700 is what the XDG rules ask of a runtime folder: access for its owner alone.
    mkdir(strRuntime.c_str(), 0700);
    // Runtime and config folders inside the temporary folder keep the settings of whoever runs the
    // test out of the result. The output file is what the failure messages further down print.
    CvxPlayerProcess player({strRoom},
                            {{"DISPLAY", server.Name()},
                             {"XDG_RUNTIME_DIR", strRuntime},
                             {"XDG_CONFIG_HOME", temp.File("config")}},
                            temp.File("output"));
    ASSERT_GT(player.Pid(), 0);

    // What the headless runner draws at the same size: the client area above the movement bar.
    const int32_t cyView = kHeight - ProbeBar(kWidth).cyBar;
    std::vector<uint8_t> expected;
    {
        // The inner scope ends the bindings and then the engine, in reverse order of construction,
        // before the window is looked at. Only the copied picture in expected lives on.
        HeadlessEngine engine(kWidth, cyView);
        RxlEngineBinding rxl(engine.State());
        ViewEngineBinding view(engine.State());
        ASSERT_EQ(engine.Open(strRoom), 0) << engine.Error();
        engine.StartUp();
        engine.RunFrames(1);
        expected = engine.Display().PresentedRGB();
    }
    // If the reference were all black, a window that had drawn nothing would match it, so a blank
    // reference stops the test here.
    const std::vector<uint8_t> blank(expected.size(), 0);
    ASSERT_NE(expected, blank);

    ::Display* pDisplay = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(pDisplay, nullptr);
    Window window = 0;
    // The window appears some time after the process has started, so its title is asked for every
    // 50 ms for up to ten seconds.
    for (auto end = std::chrono::steady_clock::now() + 10s;
         window == 0 && std::chrono::steady_clock::now() < end;)
    {
        window = FindWindowTitled(pDisplay, "room - Tembrax");
        if (window == 0)
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, 0u) << ReadFile(temp.File("output"));

    // Only the cyView rows above the movement bar are grabbed, since the headless engine draws no
    // bar.
    const std::vector<uint8_t> shown = GrabUntil(
        pDisplay, window, [&](const auto& rgb) { return rgb == expected; }, cyView);
    // Checked first, because an empty grab would also count as different from blank.
    ASSERT_EQ(shown.size(), expected.size());
    EXPECT_NE(shown, blank);
    EXPECT_TRUE(shown == expected) << "the window does not show what the headless runner draws";

    // Up held for a while moves the view forward, Left then turns it.
    std::vector<uint8_t> last = shown;
    // Each key is measured against the picture left by the key before it, so Left has to change
    // something itself and cannot pass on what Up did.
    for (KeySym key : {KeySym(XK_Up), KeySym(XK_Left)})
    {
        SendKeyEvent(pDisplay, window, key, true);
        // The pause leaves time for frames to run while the key is down.
        std::this_thread::sleep_for(200ms);
        SendKeyEvent(pDisplay, window, key, false);
        const std::vector<uint8_t> moved = GrabUntil(
            pDisplay, window, [&](const auto& rgb) { return rgb != last; }, cyView);
        EXPECT_NE(moved, last) << "key " << key;
        last = moved;
    }

    SendClose(pDisplay, window);
    // An empty optional does not equal one holding 0, so only a normal exit with status 0 passes.
    EXPECT_EQ(player.Wait(10s), std::optional<int>(0)) << ReadFile(temp.File("output"));
    XCloseDisplay(pDisplay);
}

// Writes the picture (rows of kWidth) into the test output folder, for a person to look at.
void KeepPicture(const std::vector<uint8_t>& rgb, const std::string& strName)
{
    std::filesystem::create_directories(TEMBRAX_TEST_OUTPUT);
    // A row takes 600 x 3 = 1800 bytes, so 720000 bytes make 400 rows. Deriving the count lets
    // pictures of any height be kept.
    const int cRows = int(rgb.size() / (size_t(kWidth) * 3));
    WritePngRGB((std::string(TEMBRAX_TEST_OUTPUT) + "/" + strName).c_str(), kWidth, cRows, rgb.data(),
                kWidth * 3);
}

TEST(PlayerWindow, ShowsTheMovementBarAndADragOnItMovesTheView)
{
    CvxXvfbServer server;
    NIVREL_REQUIRE_XVFB(server);
    CvxTempFolder temp("tembrax-window");
    // The room with its walk axes on the bar: Z move forward and back, Y rotate left and right.
    const std::string strWorld =
        BuildWorld(temp, "walk",
                   ReadFile(TEMBRAX_EXAMPLES "/room.txt") + "\ninput-axis 2 4 0x46000008 0x46000009\n"
                                                            "input-axis 4 4 0x46000010 0x46000011\n");
    const SvxBarProbe probe = ProbeBar(kWidth);
    ASSERT_GT(probe.cyBar, 0);
    // The point is dereferenced below for the drag, so the test cannot go on without it.
    ASSERT_TRUE(probe.ptDrag.has_value());
    const int32_t cyView = kHeight - probe.cyBar;
    const std::string strRuntime = temp.File("run");
    mkdir(strRuntime.c_str(), 0700);
    CvxPlayerProcess player({strWorld},
                            {{"DISPLAY", server.Name()},
                             {"XDG_RUNTIME_DIR", strRuntime},
                             {"XDG_CONFIG_HOME", temp.File("config")}},
                            temp.File("output"));
    ASSERT_GT(player.Pid(), 0);
    ::Display* pDisplay = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(pDisplay, nullptr);
    Window window = 0;
    for (auto end = std::chrono::steady_clock::now() + 10s;
         window == 0 && std::chrono::steady_clock::now() < end;)
    {
        window = FindWindowTitled(pDisplay, "walk - Tembrax");
        if (window == 0)
            std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(window, 0u) << ReadFile(temp.File("output"));

    // The bar's strip along the bottom shows the control: not black, and more than one colour.
    auto barRows = [&](const std::vector<uint8_t>& rgb)
    { return std::vector<uint8_t>(rgb.begin() + ptrdiff_t(size_t(kWidth) * cyView * 3), rgb.end()); };
    // Counts distinct colours by packing each triple into one number; an empty picture gives 0.
    auto colours = [](const std::vector<uint8_t>& rgb)
    {
        std::set<uint32_t> set;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3)
            set.insert(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
        return set.size();
    };
    auto viewRows = [&](const std::vector<uint8_t>& rgb)
    { return std::vector<uint8_t>(rgb.begin(), rgb.begin() + ptrdiff_t(size_t(kWidth) * cyView * 3)); };
    const std::vector<uint8_t> before = GrabUntil(pDisplay, window,
                                                  [&](const auto& rgb)
                                                  {
                                                      // The size has to be tested first: barRows and
                                                      // viewRows step to an offset inside the picture,
                                                      // which an empty grab does not have.
                                                      return rgb.size() == size_t(kWidth) * kHeight * 3 &&
                                                             colours(barRows(rgb)) > 8 &&
                                                             colours(viewRows(rgb)) > 1;
                                                  });
    // GrabUntil may have timed out, so the size is asserted again before the rows are split.
    ASSERT_EQ(before.size(), size_t(kWidth) * kHeight * 3);
    KeepPicture(before, "movementbar-before.png");
    EXPECT_GT(colours(barRows(before)), 8u) << "the movement bar is not drawn";
    const std::vector<uint8_t> viewBefore = viewRows(before);
    ASSERT_GT(colours(viewBefore), 1u) << "the world is not drawn";

    // A drag on the walk pad, held for a while: the view moves, as the walk axes say.
    const SvxPoint pt{probe.ptDrag->x, cyView + probe.ptDrag->y};
    // X reports the button state as it was before each event. The first move and the press
    // therefore carry 0, the move during the drag and the release carry Button1Mask.
    SendMotion(pDisplay, window, pt.x, pt.y, 0);
    SendButton(pDisplay, window, true, Button1, pt.x, pt.y, 0);
    SendMotion(pDisplay, window, pt.x + 12, pt.y + 12, Button1Mask);
    std::this_thread::sleep_for(300ms);
    // Only the world's rows are compared, because the bar may change its own look while it is
    // dragged. The button is still down here, so the change is seen during the drag.
    const std::vector<uint8_t> during = GrabUntil(
        pDisplay, window, [&](const auto& rgb) { return rgb != viewBefore; }, cyView);
    SendButton(pDisplay, window, false, Button1, pt.x + 12, pt.y + 12, Button1Mask);
    EXPECT_NE(during, viewBefore) << "the drag did not move the view";
    const std::vector<uint8_t> after = Grab(pDisplay, window);
    KeepPicture(after, "movementbar-after.png");

    SendClose(pDisplay, window);
    EXPECT_EQ(player.Wait(10s), std::optional<int>(0)) << ReadFile(temp.File("output"));
    XCloseDisplay(pDisplay);
}

TEST(PlayerWindow, WithoutADisplayThePlayerSaysSoInOneLineAndExits2)
{
    CvxTempFolder temp("tembrax-window");
    // No world is written at this path, so the one line of output has to be about the display and
    // come with status 2.
    CvxPlayerProcess player({temp.File("world")}, {{"DISPLAY", ""}, {"XDG_CONFIG_HOME", temp.File("config")}},
                            temp.File("output"));
    EXPECT_EQ(player.Wait(10s), std::optional<int>(2));
    const std::string strOutput = ReadFile(temp.File("output"));
    // Counting newlines demands a finished line: text without a line end would count 0.
    EXPECT_EQ(std::count(strOutput.begin(), strOutput.end(), '\n'), 1) << strOutput;
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(strOutput.rfind("tembrax: ", 0), 0u) << strOutput;
}

TEST(PlayerWindow, HelpListsTheSwitches)
{
    const SvxRun run = RunCommand(Quote(TEMBRAX) + " --help");
    EXPECT_EQ(run.iStatus, 0);
    // Only the presence of each name is tested, so the help text may be reordered or reworded
    // freely.
    for (const char* psz : {"/plugin:", "/name:", "/base:", "/16bit", "/BarSize:", "/BHue:", "/FVal:",
                            "/BackgroundPalette", "/HideFrame", "/HideMovementBar", "/idle", "WORLD"})
        EXPECT_NE(run.strOut.find(psz), std::string::npos) << psz;
}

} // namespace
