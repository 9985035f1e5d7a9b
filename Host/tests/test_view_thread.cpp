// Tests of nivrel view on a private Xvfb: the window shows what render draws (the software renderer to the
// pixel, OpenGL within the renderers' agreement), keys and drags move the camera as render shows the moved
// camera, a resize makes the next frame the new size and a moved window keeps showing its frames, and Escape,
// the close message, a destroyed window and
// --frames end it with 0; without a display it exits 2 with one line.
#include "Host/tests/pictures.h"
#include "support/nivrel.h"

#include "tests/xvfbserver.h"

// GoogleTest before Xlib, whose macros (None, Bool) would otherwise rename its identifiers.
#include <gtest/gtest.h>

#include "tests/xevents.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace NivrelTesting
{

using Quillomere::Test::Lines;
using Quillomere::Test::Quote;
using Quillomere::Test::RunNivrelIn;
using SvxRun = Quillomere::Test::SvxNivrelRun;
namespace
{

const std::string kExamples = NIVREL_EXAMPLES_DIR;
using Clock = std::chrono::steady_clock;
// Mesa without its shader cache, and llvmpipe drawing on the calling thread: its own rasteriser threads
// synchronise in ways that ThreadSanitizer reports inside Mesa. One thread draws the same pictures.
const std::string kMesaSetUp = "MESA_SHADER_CACHE_DISABLE=true LP_NUM_THREADS=0";

// nivrel view running on the display, its standard error kept in a file.
class CvxViewProcess
{
public:
    CvxViewProcess(const std::string& strDisplay, const std::string& strFolder,
                   const std::vector<std::string>& astrArgs)
        : m_strErrFile(strFolder + "/view.err")
    {
        std::vector<std::string> astrArgv = {NIVREL_PROGRAM, "view"};
        astrArgv.insert(astrArgv.end(), astrArgs.begin(), astrArgs.end());
        std::vector<char*> apsz;
        for (std::string& str : astrArgv)
            apsz.push_back(str.data());
        apsz.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0)
        {
            if (strDisplay.empty())
                unsetenv("DISPLAY");
            else
                setenv("DISPLAY", strDisplay.c_str(), 1);
            setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
            setenv("LP_NUM_THREADS", "0", 1);
            const int fdErr = open(m_strErrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int fdNull = open("/dev/null", O_WRONLY);
            if (fdErr >= 0)
                dup2(fdErr, 2);
            if (fdNull >= 0)
                dup2(fdNull, 1);
            if (chdir(strFolder.c_str()) != 0)
                _exit(126);
            execv(apsz[0], apsz.data());
            _exit(127);
        }
    }
    CvxViewProcess(const CvxViewProcess&) = delete;
    CvxViewProcess& operator=(const CvxViewProcess&) = delete;
    ~CvxViewProcess()
    {
        if (m_pid > 0 && m_iStatus < 0)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }

    // The exit status, or -1 when it has not ended within the time.
    int Wait(std::chrono::milliseconds limit)
    {
        const auto end = Clock::now() + limit;
        while (m_iStatus < 0)
        {
            int iStatus = 0;
            if (waitpid(m_pid, &iStatus, WNOHANG) == m_pid)
                m_iStatus = WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : 128 + WTERMSIG(iStatus);
            else if (Clock::now() >= end)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return m_iStatus;
    }
    std::vector<std::string> ErrLines() const
    {
        std::ifstream is(m_strErrFile);
        return Lines(std::string(std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()));
    }

private:
    std::string m_strErrFile;
    pid_t m_pid = -1;
    int m_iStatus = -1;
};

class View : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NIVREL_REQUIRE_XVFB(m_server);
        m_folder = std::filesystem::temp_directory_path() /
                   ("nivrel_view_" + std::to_string(::getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_folder);
        m_pDisplay = XOpenDisplay(m_server.Name().c_str());
        ASSERT_NE(m_pDisplay, nullptr);
        // A window that went early (a program that ended) fails the test's reads, not the test program.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    void TearDown() override
    {
        if (m_pDisplay != nullptr)
            XCloseDisplay(m_pDisplay);
        std::filesystem::remove_all(m_folder);
    }

    std::unique_ptr<CvxViewProcess> StartView(const std::vector<std::string>& astrArgs)
    {
        return std::make_unique<CvxViewProcess>(m_server.Name(), m_folder.string(), astrArgs);
    }
    // What render draws of the file at the size.
    SvxPicture Rendered(const std::string& strWorld, const std::string& strSize,
                        const std::string& strRenderer = "software")
    {
        const std::string strOut = (m_folder / ("r" + std::to_string(m_cRenders++) + ".png")).string();
        const SvxRun run =
            RunNivrelIn(m_folder.string(),
                        {"render", strWorld, "-o", strOut, "--size", strSize, "--renderer", strRenderer},
                        "MESA_SHADER_CACHE_DISABLE=true");
        EXPECT_EQ(run.iStatus, 0) << run.strErr;
        return ReadPicture(strOut);
    }
    // A copy of the example world whose camera starts at the position and Pan (degrees) given.
    std::string MovedCamera(const char* pszName, const std::string& strPosition, float fPanDegrees)
    {
        std::ifstream is(kExamples + "/shapes.qws");
        std::string strText((std::istreambuf_iterator<char>(is)), std::istreambuf_iterator<char>());
        const size_t i = strText.find("ID: 16 ");
        EXPECT_NE(i, std::string::npos);
        char szPan[32];
        std::snprintf(szPan, sizeof szPan, "%.9g", double(fPanDegrees));
        const std::string strCurrent = "Position: { " + strPosition + " } Pan: " + szPan + " ";
        const std::string strRecord = strCurrent + "Initial: { " + strCurrent + "} ";
        strText.insert(i + 7, strRecord);
        const std::string strPath = (m_folder / pszName).string();
        std::ofstream(strPath) << strText;
        return strPath;
    }
    // The mapped top-level window of nivrel view, waiting for it at most five seconds; 0 when none came.
    Window FindViewWindow()
    {
        const auto end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end)
        {
            Window root = 0, parent = 0;
            Window* pChildren = nullptr;
            unsigned int cChildren = 0;
            Window found = 0;
            if (XQueryTree(m_pDisplay, DefaultRootWindow(m_pDisplay), &root, &parent, &pChildren, &cChildren))
            {
                for (unsigned int i = 0; i < cChildren && found == 0; ++i)
                {
                    char* pszName = nullptr;
                    XWindowAttributes attributes;
                    if (XFetchName(m_pDisplay, pChildren[i], &pszName) && pszName != nullptr &&
                        std::string(pszName).rfind("nivrel view ", 0) == 0 &&
                        XGetWindowAttributes(m_pDisplay, pChildren[i], &attributes) &&
                        attributes.map_state == IsViewable)
                        found = pChildren[i];
                    if (pszName != nullptr)
                        XFree(pszName);
                }
                XFree(pChildren);
            }
            if (found != 0)
                return found;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }
    SvxPicture Shown(Window window, int32_t cWidth, int32_t cHeight)
    {
        SvxPicture picture;
        XImage* pImage =
            XGetImage(m_pDisplay, window, 0, 0, unsigned(cWidth), unsigned(cHeight), AllPlanes, ZPixmap);
        if (pImage == nullptr)
            return picture;
        picture.cWidth = cWidth, picture.cHeight = cHeight;
        for (int32_t y = 0; y < cHeight; ++y)
            for (int32_t x = 0; x < cWidth; ++x)
            {
                const unsigned long u = XGetPixel(pImage, x, y);
                picture.abPixels.push_back(uint8_t(u >> 16));
                picture.abPixels.push_back(uint8_t(u >> 8));
                picture.abPixels.push_back(uint8_t(u));
            }
        XDestroyImage(pImage);
        return picture;
    }
    // Whether the window comes to show the picture exactly within three seconds.
    bool Shows(Window window, const SvxPicture& picture)
    {
        const auto end = Clock::now() + std::chrono::seconds(3);
        do
        {
            if (Shown(window, picture.cWidth, picture.cHeight).abPixels == picture.abPixels)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (Clock::now() < end);
        return false;
    }
    // The example world in a 160x120 view, shown as render draws it.
    void ViewShapes(std::unique_ptr<CvxViewProcess>& pView, Window& window, SvxPicture& start)
    {
        pView = StartView({kExamples + "/shapes.qws", "--size", "160x120"});
        window = FindViewWindow();
        ASSERT_NE(window, 0u) << "no window mapped";
        start = Rendered(kExamples + "/shapes.qws", "160x120");
        ASSERT_TRUE(Shows(window, start));
    }
    void SendKey(Window window, KeySym keysym) { Quillomere::Test::SendKey(m_pDisplay, window, keysym); }
    // A drag with the left button from (x, y) by dx, dy.
    void SendDrag(Window window, int32_t x, int32_t y, int32_t dx, int32_t dy)
    {
        Quillomere::Test::SendButton(m_pDisplay, window, true, Button1, x, y, 0);
        Quillomere::Test::SendMotion(m_pDisplay, window, x + dx, y + dy, Button1Mask);
        Quillomere::Test::SendButton(m_pDisplay, window, false, Button1, x + dx, y + dy, Button1Mask);
    }
    // The process ends with 0 within a second of the time given, with nothing on standard error.
    static void ExpectQuickCleanEnd(CvxViewProcess& view, Clock::time_point start)
    {
        EXPECT_EQ(view.Wait(std::chrono::seconds(5)), 0);
        const double dSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_LT(dSeconds, 1.0) << "the program ends within a second";
        EXPECT_EQ(view.ErrLines(), std::vector<std::string>{});
    }

    Quillomere::Test::CvxXvfbServer m_server;
    std::filesystem::path m_folder;
    ::Display* m_pDisplay = nullptr;
    int32_t m_cRenders = 0;
};

TEST_F(View, ShowsWhatRenderDrawsTurnsLeftFollowsAResizeAndEndsOnEscape)
{
    const std::string strWorld = kExamples + "/shapes.qws";
    auto pView = StartView({strWorld, "--size", "160x120"});
    const Window window = FindViewWindow();
    ASSERT_NE(window, 0u) << "no window mapped";
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(m_pDisplay, window, &attributes));
    EXPECT_EQ(attributes.width, 160);
    EXPECT_EQ(attributes.height, 120);
    EXPECT_TRUE(Shows(window, Rendered(strWorld, "160x120"))) << "the window shows render's picture";

    // Left turns 5 degrees: the picture of the camera started at Pan 5.
    const std::string strLeft = MovedCamera("left.qws", "0 0 0", 5.0f);
    const SvxPicture left = Rendered(strLeft, "160x120");
    ASSERT_NE(left.abPixels, Rendered(strWorld, "160x120").abPixels) << "the turn shows";
    SendKey(window, XK_Left);
    EXPECT_TRUE(Shows(window, left));

    XResizeWindow(m_pDisplay, window, 200, 150);
    XFlush(m_pDisplay);
    const SvxPicture resized = Rendered(strLeft, "200x150");
    EXPECT_TRUE(Shows(window, resized)) << "the next frames are 200x150";
    // A window moved on the screen still shows its frames at its client area.
    XMoveWindow(m_pDisplay, window, 120, 90);
    XFlush(m_pDisplay);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(Shows(window, resized)) << "the frames follow the moved window";

    const auto start = Clock::now();
    SendKey(window, XK_Escape);
    ExpectQuickCleanEnd(*pView, start);
}

TEST_F(View, UpDownAndADragMoveTheCameraAndTheCloseMessageEndsIt)
{
    std::unique_ptr<CvxViewProcess> pView;
    Window window = 0;
    SvxPicture start;
    ASSERT_NO_FATAL_FAILURE(ViewShapes(pView, window, start));

    // Up moves 0.1 (speed 1 without a NavigationInfo) along the view direction, -Z at Pan 0; Down back.
    const SvxPicture up = Rendered(MovedCamera("up.qws", "0 0 -0.1", 0.0f), "160x120");
    ASSERT_NE(up.abPixels, start.abPixels) << "the move shows";
    SendKey(window, XK_Up);
    EXPECT_TRUE(Shows(window, up));
    SendKey(window, XK_Down);
    EXPECT_TRUE(Shows(window, start));

    // 20 pixels to the right take 0.1 radians from Pan.
    SendDrag(window, 50, 60, 20, 0);
    const float fPan = static_cast<float>(double(-0.1f) * 57.29577951308232);
    const SvxPicture dragged = Rendered(MovedCamera("drag.qws", "0 0 0", fPan), "160x120");
    ASSERT_NE(dragged.abPixels, start.abPixels) << "the turn shows";
    EXPECT_TRUE(Shows(window, dragged));

    const auto startClose = Clock::now();
    Quillomere::Test::SendClose(m_pDisplay, window);
    ExpectQuickCleanEnd(*pView, startClose);
}

// The server of a test sends no key repeats, as a server without autorepeat would not: a key held down is
// one press, and movement follows the time it is held, not the presses. After the release it stops.
TEST_F(View, AKeyHeldDownMovesUntilItIsReleased)
{
    std::unique_ptr<CvxViewProcess> pView;
    Window window = 0;
    SvxPicture start;
    ASSERT_NO_FATAL_FAILURE(ViewShapes(pView, window, start));
    const SvxPicture oneStep = Rendered(MovedCamera("step.qws", "0 0 -0.1", 0.0f), "160x120");

    Quillomere::Test::SendKeyEvent(m_pDisplay, window, XK_Up, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Quillomere::Test::SendKeyEvent(m_pDisplay, window, XK_Up, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const SvxPicture held = Shown(window, 160, 120);
    EXPECT_NE(held.abPixels, start.abPixels);
    EXPECT_NE(held.abPixels, oneStep.abPixels) << "held 0.6 s, the camera moved as far as one press";
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Shown(window, 160, 120).abPixels, held.abPixels) << "the camera moves on after the release";

    const auto startClose = Clock::now();
    Quillomere::Test::SendClose(m_pDisplay, window);
    ExpectQuickCleanEnd(*pView, startClose);
}

TEST_F(View, TheOpenGLRendererShowsWhatItRendersThroughItsWindowSurface)
{
    const std::string strWorld = kExamples + "/shapes.qws";
    auto pView = StartView({strWorld, "--size", "160x120", "--renderer", "opengl"});
    const Window window = FindViewWindow();
    ASSERT_NE(window, 0u) << "no window mapped";
    const SvxPicture rendered = Rendered(strWorld, "160x120", "opengl");
    // The first frames may still be on their way.
    SvxPicture shown;
    const auto end = Clock::now() + std::chrono::seconds(3);
    for (;;)
    {
        shown = Shown(window, 160, 120);
        int64_t cInside = 0;
        const double dMean = MeanDifferenceInsideCoverage(rendered, shown, cInside);
        if ((cInside > 160 * 120 / 10 && dMean >= 0.0 && dMean <= 12.0) || Clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ExpectAgreementInsideCoverage(rendered, shown, 12.0);

    const auto start = Clock::now();
    SendKey(window, XK_Escape);
    ExpectQuickCleanEnd(*pView, start);
}

// (With the software renderer: Mesa's window surface keeps a few bytes of a window that went under it.)
TEST_F(View, AWindowDestroyedUnderTheLoopEndsTheProgram)
{
    auto pView = StartView({kExamples + "/shapes.qws", "--size", "64x48"});
    const Window window = FindViewWindow();
    ASSERT_NE(window, 0u) << "no window mapped";
    const auto start = Clock::now();
    XDestroyWindow(m_pDisplay, window);
    XFlush(m_pDisplay);
    ExpectQuickCleanEnd(*pView, start);
}

TEST_F(View, FramesEndsItAndWithoutADisplayItExitsTwoWithOneLine)
{
    auto pFrames = StartView({kExamples + "/shapes.qws", "--size", "64x48", "--frames", "3"});
    EXPECT_EQ(pFrames->Wait(std::chrono::seconds(10)), 0);
    EXPECT_EQ(pFrames->ErrLines(), std::vector<std::string>{});

    CvxViewProcess noDisplay("", m_folder.string(), {kExamples + "/shapes.qws"});
    EXPECT_EQ(noDisplay.Wait(std::chrono::seconds(10)), 2);
    EXPECT_EQ(noDisplay.ErrLines().size(), 1u);

    // A world shown with errors reported exits 1, as render does for its picture.
    const std::string strMisspelt = (m_folder / "misspelt.wrl").string();
    std::ofstream(strMisspelt) << "#VRML V2.0 utf8\nShap { }\nViewpoint { }\nShape { geometry Box { } }\n";
    auto pErrors = StartView({strMisspelt, "--size", "64x48", "--frames", "2"});
    EXPECT_EQ(pErrors->Wait(std::chrono::seconds(10)), 1);
    EXPECT_EQ(pErrors->ErrLines(),
              std::vector<std::string>{"nivrel: " + strMisspelt +
                                       ":2: error: Unrecognised node type \"Shap\" [20000]"});

    // A world without a camera is shown from the default viewpoint, which can be navigated: nothing to say.
    auto pEmpty = StartView({kExamples + "/demo.qws", "--size", "64x48", "--frames", "2"});
    EXPECT_EQ(pEmpty->Wait(std::chrono::seconds(10)), 0);
    EXPECT_EQ(pEmpty->ErrLines(), std::vector<std::string>{});
}

TEST_F(View, AVRMLWorldWithoutAViewpointIsShownAndMovedFromTheDefaultViewpoint)
{
    std::ofstream(m_folder / "box.wrl")
        << "#VRML V2.0 utf8\n"
        << "Shape { appearance Appearance { material Material { diffuseColor 1 0 0 } } geometry Box { } }\n";
    auto pView = StartView({"box.wrl", "--size", "320x240"});
    const Window window = FindViewWindow();
    ASSERT_NE(window, 0u) << "no window mapped";
    const SvxPicture start = Rendered("box.wrl", "320x240");
    EXPECT_TRUE(Shows(window, start));
    const auto cRed = [](const SvxPicture& picture)
    {
        int32_t c = 0;
        for (size_t i = 0; i + 2 < picture.abPixels.size(); i += 3)
            c += picture.abPixels[i] > 128 && picture.abPixels[i + 1] < 64 ? 1 : 0;
        return c;
    };
    const int32_t cStart = cRed(start);
    ASSERT_GT(cStart, 1000) << "the box shows";
    // Ten steps of 0.1 along -Z bring the front face from 9 to 8 away: it grows by (9 / 8)^2.
    for (int i = 0; i < 10; ++i)
        SendKey(window, XK_Up);
    int32_t cNow = 0;
    for (const auto end = Clock::now() + std::chrono::seconds(3); Clock::now() < end;)
    {
        cNow = cRed(Shown(window, 320, 240));
        if (cNow > cStart * 6 / 5)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(cNow, cStart * 6 / 5) << "the box comes nearer";
    const auto startEnd = Clock::now();
    SendKey(window, XK_Escape);
    ExpectQuickCleanEnd(*pView, startEnd);
}

// The example world its script builds is shown as render draws it: the sphere read from text and placed
// through a matrix on the right, the box on the left painted with the four pixel words the script wrote,
// red and blue in one column and green and white in the other.
TEST_F(View, TheBuilderExampleShowsWhatItsScriptBuilt)
{
    const std::string strWorld = kExamples + "/builder.wrl";
    auto pView = StartView({strWorld, "--size", "160x120"});
    const Window window = FindViewWindow();
    ASSERT_NE(window, 0u) << "no window mapped";
    const SvxPicture picture = Rendered(strWorld, "160x120");
    EXPECT_TRUE(Shows(window, picture)) << "the window shows render's picture";
    const auto at = [&](int32_t x, int32_t y) { return PixelAt(picture, x, y); };
    const std::vector<int> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};
    const bool fLeft = (at(35, 48) == red && at(35, 72) == blue) || (at(35, 48) == blue && at(35, 72) == red);
    const bool fRight =
        (at(58, 48) == green && at(58, 72) == white) || (at(58, 48) == white && at(58, 72) == green);
    EXPECT_TRUE(fLeft && fRight) << "the box shows the script's pixels";
    const std::vector<int> sphere = at(110, 58);
    EXPECT_TRUE(sphere[0] > 200 && sphere[1] > 150 && sphere[2] < 60)
        << "the sphere is yellow where it was placed";
    EXPECT_EQ(at(80, 58), (std::vector<int>{0, 0, 0})) << "nothing stands between them";
    const auto start = Clock::now();
    SendKey(window, XK_Escape);
    ExpectQuickCleanEnd(*pView, start);
}

TEST_F(View, AWrongCommandLineExitsTwoWithOneLine)
{
    const std::string strWorld = kExamples + "/shapes.qws";
    const std::vector<std::vector<std::string>> aastrArgs = {
        {"view"},
        {"view", strWorld, strWorld},
        {"view", strWorld, "--frames", "0"},
        {"view", strWorld, "--frames", "many"},
        {"view", strWorld, "--size", "64"},
        {"view", strWorld, "--renderer", "magic"},
        {"view", "missing.qws", "--frames", "1"},
    };
    for (const std::vector<std::string>& astrArgs : aastrArgs)
    {
        const SvxRun run = RunNivrelIn(m_folder.string(), astrArgs, "DISPLAY=" + m_server.Name());
        EXPECT_EQ(run.iStatus, 2) << astrArgs.back() << ": " << run.strErr;
        EXPECT_EQ(run.astrErrLines.size(), 1u) << astrArgs.back() << ": " << run.strErr;
    }
}

} // namespace
} // namespace NivrelTesting
