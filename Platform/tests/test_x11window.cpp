// Tests of the X11 view window on a private Xvfb: what a present shows (by shared memory and by XPutImage),
// clipping at the client area, and the events the window hands on: resize, keys, mouse, close, destruction.
#include "Platform/ddraw.h"
#include "Platform/display.h"
#include "Platform/x11window.h"
#include "tests/xvfbserver.h"

// GoogleTest before Xlib, whose macros (None, Bool) would otherwise rename its identifiers.
#include <gtest/gtest.h>

#include "tests/xevents.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

// What the window handed on, one line per event.
class CvxEventLog : public CvxX11WindowEvents
{
public:
    void OnExpose() override { astrEvents.push_back("expose"); }
    void OnResize(int32_t w, int32_t h) override
    {
        astrEvents.push_back("resize " + std::to_string(w) + "x" + std::to_string(h));
    }
    void OnKey(uint32_t uKeySym) override { astrEvents.push_back("key " + std::to_string(uKeySym)); }
    void OnKeyUp(uint32_t uKeySym) override { astrEvents.push_back("keyup " + std::to_string(uKeySym)); }
    void OnMouse(int32_t iButton, bool fDown, int32_t x, int32_t y, uint32_t uButtons) override
    {
        astrEvents.push_back("mouse " + std::to_string(iButton) + (fDown ? " down " : " up ") +
                             std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(uButtons));
    }
    void OnClose() override { astrEvents.push_back("close"); }

    bool Saw(const std::string& str) const
    {
        for (const std::string& s : astrEvents)
            if (s == str)
                return true;
        return false;
    }
    std::vector<std::string> astrEvents;
};

class X11Window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        NIVREL_REQUIRE_XVFB(m_server);
        std::string strProblem;
        m_pConnection = CvxX11Connection::Open(m_server.Name().c_str(), strProblem);
        ASSERT_NE(m_pConnection, nullptr) << strProblem;
        m_pDisplay = std::make_unique<CvxDisplay>(m_pConnection->BitsPerPixel());
        m_pObserver = XOpenDisplay(m_server.Name().c_str());
        ASSERT_NE(m_pObserver, nullptr);
    }
    void TearDown() override
    {
        if (m_pObserver != nullptr)
            XCloseDisplay(m_pObserver);
    }
    std::unique_ptr<CvxX11ViewWindow> MakeWindow(int32_t w, int32_t h, bool fTryShm = true)
    {
        std::string strProblem;
        auto pWindow =
            CvxX11ViewWindow::Create(*m_pConnection, *m_pDisplay, w, h, "test", strProblem, fTryShm);
        EXPECT_NE(pWindow, nullptr) << strProblem;
        return pWindow;
    }
    // Pumps until the log has the line, at most two seconds.
    bool PumpUntil(CvxX11ViewWindow& window, CvxEventLog& log, const std::string& strEvent)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!log.Saw(strEvent) && std::chrono::steady_clock::now() < end)
            if (!window.PumpEvents(20, log))
                break;
        return log.Saw(strEvent);
    }

    Quillomere::Test::CvxXvfbServer m_server;
    std::unique_ptr<CvxX11Connection> m_pConnection;
    std::unique_ptr<CvxDisplay> m_pDisplay;
    ::Display* m_pObserver = nullptr;
};

// A surface of the display's format whose pixel (x, y) is (x * 3, y * 2, x ^ y) in 8-bit red, green, blue.
CvxDirectDrawSurface* PatternSurface(CvxDisplay& display, int32_t w, int32_t h)
{
    CvxDirectDraw* pDirectDraw = nullptr;
    EXPECT_EQ(DirectDrawCreate(&display, &pDirectDraw, nullptr), DD_OK);
    SvxSurfaceDesc desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.ddsCaps = DDSCAPS_OFFSCREENPLAIN;
    desc.dwWidth = w;
    desc.dwHeight = h;
    CvxDirectDrawSurface* pSurface = nullptr;
    EXPECT_EQ(pDirectDraw->CreateSurface(desc, &pSurface, nullptr), DD_OK);
    pDirectDraw->Release();
    SvxSurfaceDesc locked;
    EXPECT_EQ(pSurface->Lock(nullptr, locked, 0), DD_OK);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const uint32_t u =
                (uint32_t((x * 3) & 0xFF) << 16) | (uint32_t((y * 2) & 0xFF) << 8) | uint32_t((x ^ y) & 0xFF);
            std::memcpy(static_cast<uint8_t*>(locked.lpSurface) + size_t(y) * size_t(locked.lPitch) +
                            size_t(x) * 4,
                        &u, 4);
        }
    pSurface->Unlock(locked.lpSurface);
    return pSurface;
}

// The window's pixels as 0xRRGGBB, read back from the server by another client.
std::vector<uint32_t> ReadBack(::Display* pDisplay, Window window, int32_t w, int32_t h)
{
    std::vector<uint32_t> au;
    XImage* pImage = XGetImage(pDisplay, window, 0, 0, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (pImage == nullptr)
        return au;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            au.push_back(uint32_t(XGetPixel(pImage, x, y)) & 0xFFFFFF);
    XDestroyImage(pImage);
    return au;
}

TEST_F(X11Window, PresentShowsTheSurfaceByEitherPath)
{
    EXPECT_EQ(m_pConnection->BitsPerPixel(), 32) << "24-bit TrueColor takes 32-bit back buffers";
    for (const bool fTryShm : {true, false})
    {
        SCOPED_TRACE(fTryShm ? "MIT-SHM" : "XPutImage");
        auto pWindow = MakeWindow(160, 120, fTryShm);
        ASSERT_NE(pWindow, nullptr);
        EXPECT_EQ(pWindow->ClientRect(), (SvxRect{0, 0, 160, 120}));
        CvxDirectDrawSurface* pSurface = PatternSurface(*m_pDisplay, 160, 120);
        const SvxPoint ptOrigin = pWindow->ClientToScreen(SvxPoint{});
        const SvxPoint ptCorner = pWindow->ClientToScreen(SvxPoint{5, 7});
        EXPECT_EQ(ptCorner.x - ptOrigin.x, 5);
        EXPECT_EQ(ptCorner.y - ptOrigin.y, 7);
        pWindow->Present(*pSurface, SvxRect{0, 0, 160, 120},
                         SvxRect{ptOrigin.x, ptOrigin.y, ptOrigin.x + 160, ptOrigin.y + 120});
        EXPECT_EQ(pWindow->fSharedMemory(), fTryShm) << "a local Xvfb shares memory";
        const std::vector<uint32_t> au = ReadBack(m_pObserver, pWindow->XWindow(), 160, 120);
        ASSERT_EQ(au.size(), 160u * 120u);
        int32_t cWrong = 0;
        for (int32_t y = 0; y < 120; ++y)
            for (int32_t x = 0; x < 160; ++x)
            {
                const uint32_t uWanted =
                    (uint32_t((x * 3) & 0xFF) << 16) | (uint32_t((y * 2) & 0xFF) << 8) | uint32_t(x ^ y);
                cWrong += au[size_t(y) * 160 + size_t(x)] != uWanted ? 1 : 0;
            }
        EXPECT_EQ(cWrong, 0);

        // A source partly outside the surface shown partly outside the client area: only the overlap lands,
        // from the right place; the rest of the window keeps what it showed.
        pWindow->Present(*pSurface, SvxRect{150, 110, 190, 150},
                         SvxRect{ptOrigin.x, ptOrigin.y + 115, ptOrigin.x + 40, ptOrigin.y + 155});
        const std::vector<uint32_t> auAfter = ReadBack(m_pObserver, pWindow->XWindow(), 160, 120);
        ASSERT_EQ(auAfter.size(), au.size());
        EXPECT_EQ(auAfter[size_t(115) * 160 + 0],
                  (uint32_t(150 * 3 & 0xFF) << 16) | (220u << 8) | (150u ^ 110u));
        EXPECT_EQ(auAfter[size_t(119) * 160 + 9],
                  (uint32_t(159 * 3 & 0xFF) << 16) | (228u << 8) | (159u ^ 114u));
        EXPECT_EQ(auAfter[size_t(119) * 160 + 10], au[size_t(119) * 160 + 10]) << "beyond the surface's edge";
        EXPECT_EQ(auAfter[size_t(114) * 160 + 0], au[size_t(114) * 160 + 0]);
        pSurface->Release();
    }
}

TEST_F(X11Window, EventsReachTheReceiver)
{
    auto pWindow = MakeWindow(160, 120);
    ASSERT_NE(pWindow, nullptr);
    CvxEventLog log;
    EXPECT_TRUE(PumpUntil(*pWindow, log, "expose")) << "mapping exposes the window";

    XResizeWindow(m_pObserver, pWindow->XWindow(), 200, 150);
    XFlush(m_pObserver);
    EXPECT_TRUE(PumpUntil(*pWindow, log, "resize 200x150"));
    EXPECT_EQ(pWindow->ClientRect(), (SvxRect{0, 0, 200, 150}));

    const Window window = pWindow->XWindow();
    Quillomere::Test::SendKey(m_pObserver, window, XK_Up);
    EXPECT_TRUE(PumpUntil(*pWindow, log, "key " + std::to_string(XK_Up)));
    Quillomere::Test::SendButton(m_pObserver, window, true, Button1, 30, 40, 0);
    EXPECT_TRUE(PumpUntil(*pWindow, log, "mouse 1 down 30,40 0"));
    Quillomere::Test::SendMotion(m_pObserver, window, 50, 41, Button1Mask);
    EXPECT_TRUE(PumpUntil(*pWindow, log, "mouse 0 up 50,41 1"));
    // The right and middle buttons held are reported beside the left one.
    Quillomere::Test::SendMotion(m_pObserver, window, 51, 42, Button3Mask);
    EXPECT_TRUE(PumpUntil(*pWindow, log, "mouse 0 up 51,42 2"));
    Quillomere::Test::SendMotion(m_pObserver, window, 52, 43, Button1Mask | Button2Mask | Button3Mask);
    EXPECT_TRUE(PumpUntil(*pWindow, log, "mouse 0 up 52,43 7"));
    Quillomere::Test::SendClose(m_pObserver, window);
    EXPECT_TRUE(PumpUntil(*pWindow, log, "close"));
}

// A key held down is one press and one release: the server's repeats (a release and a press of the key at
// one time) are not handed on, while a press after a release at another time is a press of its own.
TEST_F(X11Window, AHeldKeyIsOnePressAndOneReleaseWhateverItsRepeats)
{
    auto pWindow = MakeWindow(64, 48);
    ASSERT_NE(pWindow, nullptr);
    CvxEventLog log;
    ASSERT_TRUE(PumpUntil(*pWindow, log, "expose"));
    const Window window = pWindow->XWindow();
    using Quillomere::Test::SendKeyEvent;
    SendKeyEvent(m_pObserver, window, XK_Up, true, 100);
    for (Time time : {200, 300, 400})
    {
        SendKeyEvent(m_pObserver, window, XK_Up, false, time);
        SendKeyEvent(m_pObserver, window, XK_Up, true, time);
    }
    SendKeyEvent(m_pObserver, window, XK_Up, false, 500);
    SendKeyEvent(m_pObserver, window, XK_Up, true, 600);
    SendKeyEvent(m_pObserver, window, XK_Up, false, 700);
    XSync(m_pObserver, False);
    log.astrEvents.clear();
    const std::string strDown = "key " + std::to_string(XK_Up), strUp = "keyup " + std::to_string(XK_Up);
    ASSERT_TRUE(PumpUntil(*pWindow, log, strUp));
    // The second press comes after the first release.
    for (int i = 0; i < 20 && std::count(log.astrEvents.begin(), log.astrEvents.end(), strUp) < 2; ++i)
        pWindow->PumpEvents(50, log);
    EXPECT_EQ(log.astrEvents, (std::vector<std::string>{strDown, strUp, strDown, strUp}));
}

// A window destroyed by someone else ends the pump; presents and queries afterwards do nothing and the X
// errors they cause are counted, not fatal.
TEST_F(X11Window, WindowDestroyedUnderTheLoop)
{
    auto pWindow = MakeWindow(64, 48);
    ASSERT_NE(pWindow, nullptr);
    CvxDirectDrawSurface* pSurface = PatternSurface(*m_pDisplay, 64, 48);
    XDestroyWindow(m_pObserver, pWindow->XWindow());
    XFlush(m_pObserver);
    CvxEventLog log;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    bool fAlive = true;
    while (fAlive && std::chrono::steady_clock::now() < end)
        fAlive = pWindow->PumpEvents(20, log);
    EXPECT_FALSE(fAlive);
    EXPECT_TRUE(log.Saw("close"));
    EXPECT_EQ(pWindow->ClientRect(), SvxRect{});
    SvxNativeWindow native;
    EXPECT_FALSE(pWindow->GetNativeWindow(native));
    pWindow->Present(*pSurface, SvxRect{0, 0, 64, 48}, SvxRect{0, 0, 64, 48});
    pSurface->Release();
    pWindow.reset();
}

// A server without MIT-SHM: presents go through XPutImage and show the same.
TEST(X11WindowWithoutSharedMemory, PresentsByXPutImage)
{
    Quillomere::Test::CvxXvfbServer server("MIT-SHM");
    NIVREL_REQUIRE_XVFB(server);
    std::string strProblem;
    auto pConnection = CvxX11Connection::Open(server.Name().c_str(), strProblem);
    ASSERT_NE(pConnection, nullptr) << strProblem;
    CvxDisplay display(pConnection->BitsPerPixel());
    auto pWindow = CvxX11ViewWindow::Create(*pConnection, display, 40, 30, "test", strProblem);
    ASSERT_NE(pWindow, nullptr) << strProblem;
    EXPECT_FALSE(pWindow->fSharedMemory());
    CvxDirectDrawSurface* pSurface = PatternSurface(display, 40, 30);
    const SvxPoint ptOrigin = pWindow->ClientToScreen(SvxPoint{});
    pWindow->Present(*pSurface, SvxRect{0, 0, 40, 30},
                     SvxRect{ptOrigin.x, ptOrigin.y, ptOrigin.x + 40, ptOrigin.y + 30});
    ::Display* pObserver = XOpenDisplay(server.Name().c_str());
    ASSERT_NE(pObserver, nullptr);
    const std::vector<uint32_t> au = ReadBack(pObserver, pWindow->XWindow(), 40, 30);
    XCloseDisplay(pObserver);
    ASSERT_EQ(au.size(), 40u * 30u);
    EXPECT_EQ(au[size_t(29) * 40 + 39], (uint32_t(39 * 3) << 16) | (58u << 8) | (39u ^ 29u));
    EXPECT_EQ(au[size_t(7) * 40 + 5], (uint32_t(5 * 3) << 16) | (14u << 8) | (5u ^ 7u));
    pSurface->Release();
}

TEST(X11Connection, NoDisplayIsOneLine)
{
    std::string strProblem;
    EXPECT_EQ(CvxX11Connection::Open(":59999", strProblem), nullptr);
    EXPECT_NE(strProblem.find(":59999"), std::string::npos) << strProblem;
    EXPECT_EQ(strProblem.find('\n'), std::string::npos);
}

} // namespace
} // namespace Quillomere
