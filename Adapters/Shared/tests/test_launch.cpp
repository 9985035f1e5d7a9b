// The shared launch code: bar colours, the player's argument lists, the safe forms of page text, and the
// player process's start and end.
#include "Core/base/numfmt.h"
#include "Shared/launch.h"

#include "Bus/socketbus.h"
#include "Shared/watcher.h"

#include "Protocol/protocol.h"
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Quillomere;

namespace
{
// Joins the three numbers as formatted text, so a case is compared after rounding, such as
// 0.786359, and needs no tolerance of its own.
std::string G3(double h, double s, double v)
{
    return CvxFormatG(h) + " " + CvxFormatG(s) + " " + CvxFormatG(v);
}
} // namespace

TEST(BarColours, FromButtonFaceAndOtherColours)
{
    struct Case
    {
        uint8_t r, g, b;
        const char* pszExpected;
    };
    // The transformed numbers are exponents. For 200, 100, 50 the saturation is 0.75 and the value
    // 200/255; 0.75 to the power 5.5945 is 0.2, and 200/255 to the power 0.91849 is 0.8. Swapping
    // red and blue changes only the hue, from 20 to 220.
    const Case aCases[] = {
        {192, 192, 192, "0 0 0.786359"}, // grey: saturation 0 is left, the value transformed
        {200, 100, 50, "20 5.5945 0.91849"},
        {50, 100, 200, "220 5.5945 0.91849"},
        {255, 0, 0, "0 1 1"}, // saturation and value of 1 have no finite exponent and stay 1
        {255, 255, 255, "0 0 1"},
        {0, 0, 0, "0 0 0"},
    };
    for (const Case& c : aCases)
    {
        // No expected result contains -1, so an output left unwritten fails the comparison.
        double h = -1, s = -1, v = -1;
        DefaultBarColours(c.r, c.g, c.b, h, s, v);
        EXPECT_EQ(G3(h, s, v), c.pszExpected) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
    // The default background is what the grey 192, 192, 192 gives in the table above.
    const SvxBarSettings bar = DefaultBarSettings();
    EXPECT_EQ(G3(bar.dBarBackgroundHue, bar.dBarBackgroundSat, bar.dBarBackgroundVal), "0 0 0.786359");
    EXPECT_EQ(G3(bar.dBarForegroundHue, bar.dBarForegroundSat, bar.dBarForegroundVal), "240 1 8");
}

TEST(PlayerArguments, PluginFormInOrder)
{
    SvxBarSettings bar = DefaultBarSettings();
    bar.iBarSize = 2;
    const std::vector<std::string> aIdle = {"/plugin:4097", "/name:castle",   "/BarSize:2",      "/BHue:0",
                                            "/BSat:0",      "/BVal:0.786359", "/FHue:240",       "/FSat:1",
                                            "/FVal:8",      "/idle",          "/tmp/x/vxAbc.kvw"};
    EXPECT_EQ(PluginArguments(4097, "castle", bar, true, "/tmp/x/vxAbc.kvw"), aIdle);
    // Index 9 is "/idle". Without the idle flag that one argument goes and the order of the others
    // stays.
    std::vector<std::string> aNoIdle = aIdle;
    aNoIdle.erase(aNoIdle.begin() + 9);
    EXPECT_EQ(PluginArguments(4097, "castle", bar, false, "/tmp/x/vxAbc.kvw"), aNoIdle);

    // Both hide switches go between the bar values and "/idle", so the 11 arguments become 13 and
    // the world file stays last.
    bar.fHideFrame = bar.fHideMovementBar = true;
    const auto a = PluginArguments(1, "c", bar, true, "w.zem");
    ASSERT_EQ(a.size(), 13u);
    EXPECT_EQ(a[9], "/HideFrame");
    EXPECT_EQ(a[10], "/HideMovementBar");
    EXPECT_EQ(a[11], "/idle");
}

TEST(PlayerArguments, ControlFormHasPaletteAndIdleAndNoName)
{
    SvxBarSettings bar = DefaultBarSettings();
    bar.fHideMovementBar = true;
    // The palette switch follows the bar values and comes before the hide switch. An empty world
    // name still takes its place as an empty last argument, so the count does not depend on it.
    const std::vector<std::string> aExpected = {"/plugin:77",       "/BarSize:0",     "/BHue:0",
                                                "/BSat:0",          "/BVal:0.786359", "/FHue:240",
                                                "/FSat:1",          "/FVal:8",        "/BackgroundPalette",
                                                "/HideMovementBar", "/idle",          ""};
    EXPECT_EQ(ControlArguments(77, bar, ""), aExpected);
}

TEST(PageText, NameCannotInjectSwitches)
{
    struct Case
    {
        const char* pszName;
        const char* pszSwitch;
    };
    // White space is dropped wherever it stands, a slash only from the front of the name. "evil
    // /HideFrame /x" therefore keeps its inner slashes but becomes one unbroken word.
    const Case aCases[] = {
        {"castle", "/name:castle"},
        {"evil /HideFrame /x", "/name:evil/HideFrame/x"},
        {"//idle", "/name:idle"},
        {" \t/ a\nb", "/name:ab"},
        {"", "/name:"},
    };
    for (const Case& c : aCases)
    {
        const auto a = PluginArguments(1, c.pszName, {}, false, "w.kvw");
        // The switches for instance and name, seven bar values and the file make 10. The count
        // must be the same for every name, or part of a name has become an argument.
        ASSERT_EQ(a.size(), 10u) << c.pszName;
        EXPECT_EQ(a[1], c.pszSwitch) << c.pszName;
    }
}

TEST(PageText, SafeExtensionTitleAndLinkBase)
{
    // An extension is kept, in its own case, when it is one to eight letters or digits after the
    // last dot; anything else gives the fallback. Eight digits pass and nine letters do not.
    const std::pair<const char*, const char*> aExt[] = {
        {"robot.kvw", "kvw"},   {"a.b.JKW", "JKW"},   {"noext", "tmp"}, {"x.", "tmp"},
        {"x.abcdefghi", "tmp"}, {"x.ab/../c", "tmp"}, {"x.k v", "tmp"}, {"x.12345678", "12345678"},
    };
    for (const auto& [psz, pszExpected] : aExt)
        EXPECT_EQ(SafeExtension(psz, "tmp"), pszExpected) << psz;

    // The title runs from the last separator, slash or backslash, to the last dot, so "b.c.zem"
    // gives "b.c".
    const std::pair<const char*, const char*> aTitle[] = {{"w/castle.kvw", "castle"},
                                                          {"http://h/a/b.c.zem", "b.c"},
                                                          {"c:\\w\\x.jkw", "x"},
                                                          {"plain", "plain"},
                                                          {"", ""}};
    for (const auto& [psz, pszExpected] : aTitle)
        EXPECT_EQ(FileTitle(psz), pszExpected) << psz;

    struct Base
    {
        const char* pszUrl;
        // Matters only for a name without a separator: true gives back the whole name, false an
        // empty base.
        bool bWhole;
        const char* pszExpected;
    };
    // A forward slash wins over a later backslash: "a/b\c" is cut at the slash and gives "a". The
    // backslash counts when there is no slash.
    const Base aBase[] = {
        {"http://h/w/castle.kvw", true, "http://h/w"},
        {"c:\\w\\x.zem", false, "c:\\w"},
        {"a/b\\c", true, "a"},
        {"castle.kvw", true, "castle.kvw"},
        {"castle.kvw", false, ""},
    };
    for (const Base& b : aBase)
        EXPECT_EQ(LinkBaseOf(b.pszUrl, b.bWhole), b.pszExpected) << b.pszUrl;
}

TEST(PlayerProcess, StartsWithArgumentArrayAndReportsExit)
{
    // The fake player takes its mode from the environment, so this has to be set before Start. In
    // this mode it ends with code 3.
    setenv("FAKEPLAYER_MODE", "exit", 1);
    unsetenv("FAKEPLAYER_LOG");
    CvxPlayerProcess process;
    // The space and the semicolon would be split or run by a shell; here each string is one
    // argument.
    ASSERT_TRUE(process.Start(ADAPTER_FAKE_PLAYER, {"a b", "; touch x"}, "/"));
    EXPECT_TRUE(process.WaitEnd(std::chrono::seconds(20)));
    EXPECT_EQ(process.ExitCode(), 3);

    // A program that does not exist fails in Start itself, not later through an exit code.
    CvxPlayerProcess missing;
    EXPECT_FALSE(missing.Start("/nonexistent/TEMBRAX.EXE", {}, "/"));
    EXPECT_FALSE(missing.Started());
    unsetenv("FAKEPLAYER_MODE");
}

TEST(PlayerProcess, StopWithoutFrameKillsAtOnce)
{
    setenv("FAKEPLAYER_MODE", "ignore-close", 1);
    CvxPlayerProcess process;
    // Without "/plugin:" the fake player ends with 2 at once; sleep stands for a player that never gets
    // ready.
    ASSERT_TRUE(process.Start("/bin/sleep", {"60"}, "/"));
    int cPosts = 0;
    // Frame 0 means there is no window to post a close to, so the callback must not run and the
    // process must have ended by the time the call returns.
    EXPECT_FALSE(StopPlayer(process, 0, [&](uint32_t, uint32_t) { return ++cPosts > 0; }));
    EXPECT_EQ(cPosts, 0);
    EXPECT_TRUE(process.Ended());
    unsetenv("FAKEPLAYER_MODE");
}

TEST(PlayerProcess, ReadyWaitEndsOnFailureReplyOrExit)
{
    char szDir[] = "/tmp/adapter-ready-XXXXXX";
    ASSERT_NE(mkdtemp(szDir), nullptr);
    // Set before the bus starts and before any child is launched, so that both work with this
    // fresh directory.
    setenv("XDG_RUNTIME_DIR", szDir, 1);
    unsetenv("FAKEPLAYER_LOG");
    CvxMessageBus bus;
    CvxSocketBus net(bus);
    ASSERT_TRUE(net.Start());
    const uint32_t hwnd = bus.CreateWindow([](const SvxMessage&, const SvxCopyData*) { return 0u; }, false);
    // The published handle is the one the child gets in its switch; the wait below uses the local
    // one.
    const uint32_t hwndGlobal = net.Publish(hwnd);
    // A message for the window that is not PlayerReady stays queued for later.
    bus.Post(hwnd, WM_USER + 0x99, 1, 2);
    struct Case
    {
        const char* pszMode;
        EvxReadyResult result;
    };
    // The empty mode is the ordinary player, which reports ready and then keeps running until it
    // is stopped.
    const Case aCases[] = {{"engine-fail", EvxReadyResult::EngineFailed},
                           {"exit", EvxReadyResult::Exited},
                           {"", EvxReadyResult::Ready}};
    for (const Case& c : aCases)
    {
        setenv("FAKEPLAYER_MODE", c.pszMode, 1);
        CvxPlayerProcess process;
        ASSERT_TRUE(
            process.Start(ADAPTER_FAKE_PLAYER, {kPluginSwitch + std::to_string(hwndGlobal), "w.kvw"}, "/"));
        // Starts at 0 for each case, as the frame may be filled in only when the result is Ready.
        uint32_t hwndFrame = 0;
        EXPECT_EQ(WaitForPlayerReady(bus, hwnd, process, kReadyTimeout, &hwndFrame), c.result) << c.pszMode;
        EXPECT_EQ(hwndFrame != 0, c.result == EvxReadyResult::Ready) << c.pszMode;
        // Only the ready player has to be told to close; the other two end by themselves. WaitEnd
        // then covers all three.
        if (hwndFrame != 0)
        {
            EXPECT_TRUE(
                StopPlayer(process, hwndFrame, [&](uint32_t h, uint32_t m) { return net.Post(h, m, 0, 0); }));
        }
        EXPECT_TRUE(process.WaitEnd(std::chrono::seconds(20)));
    }
    // The foreign message must have survived all three waits, which shows that a wait takes only
    // its own messages from the queue.
    SvxMessage msg;
    ASSERT_TRUE(bus.Peek(msg, true));
    EXPECT_EQ(msg.message, WM_USER + 0x99u);
    unsetenv("FAKEPLAYER_MODE");
    net.Withdraw(hwndGlobal);
    bus.DestroyWindow(hwnd);
}

TEST(Watcher, StartedOnceToldAfterwardsAndEndsWithItsWindows)
{
    char szDir[] = "/tmp/adapter-watch-XXXXXX";
    ASSERT_NE(mkdtemp(szDir), nullptr);
    const std::string strDir = szDir;
    setenv("XDG_RUNTIME_DIR", szDir, 1);
    // The watcher is looked up by this name in the folder handed to NotifyOrStartWatcher.
    std::filesystem::create_symlink(ADAPTER_WATCHER, strDir + "/VXWatch.exe");
    CvxMessageBus bus;
    CvxSocketBus net(bus);
    ASSERT_TRUE(net.Start());
    // Keeps dispatching this process's messages while it waits, for at most 2000 rounds of 10 ms,
    // about 20 seconds, and then tests the condition once more.
    const auto serveUntil = [&](const std::function<bool()>& condition)
    {
        for (int i = 0; i < 2000 && !condition(); ++i)
        {
            SvxMessage msg;
            while (bus.Peek(msg, true))
                bus.Dispatch(msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    };
    const uint32_t hwndA =
        net.Publish(bus.CreateWindow([](const SvxMessage&, const SvxCopyData*) { return 0u; }));
    const uint32_t hwndB =
        net.Publish(bus.CreateWindow([](const SvxMessage&, const SvxCopyData*) { return 0u; }));
    EXPECT_EQ(FindWatcher(net), 0u);
    // With no watcher running this call starts one. It can be found only once the new process has
    // published its window, hence the wait that follows.
    NotifyOrStartWatcher(net, strDir, hwndA, true);
    ASSERT_TRUE(serveUntil([&] { return FindWatcher(net) != 0; }));
    const uint32_t hwndWatcher = FindWatcher(net);
    // A second browser window goes to the same watcher.
    NotifyOrStartWatcher(net, strDir, hwndB, true);
    EXPECT_EQ(FindWatcher(net), hwndWatcher);
    net.Withdraw(hwndA);
    // Still watching B.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    EXPECT_EQ(FindWatcher(net), hwndWatcher);
    // With its last window gone the watcher ends by itself; nothing here tells it to.
    net.Withdraw(hwndB);
    EXPECT_TRUE(serveUntil([&] { return FindWatcher(net) == 0; }));
    // With an error code remove_all does not throw, so a failed clean-up does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(strDir, ec);
}
