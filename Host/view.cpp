// nivrel view: the window's events on the main thread, frames on the "WorldUpdate" thread.
#include "Host/view.h"

#include "Host/commands.h"
#include "Host/convert.h"
#include "Host/navinput.h"
#include "Host/viewsession.h"
#include "Host/worldupdate.h"
#include "HostKit/bootstrap.h"
#include "HostKit/diagnostics.h"

#include "Core/base/exception.h"
#include "Core/interfaces/browserpoint.h"
#include "Core/interfaces/renderer.h"
#include "Core/model/core.h"
#include "Core/model/errorlist.h"
#include "Core/runtime/evtqueue.h"
#include "Platform/display.h"
#include "Platform/tlmesa.h"
#include "Platform/x11window.h"

#include <X11/keysym.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace Quillomere
{

const char* const kViewHelp =
    "Reads FILE into a new world and binds it to a 3D view as render does, and shows it in a window of the "
    "X\n"
    "display ($DISPLAY), drawn 60 times a second at the core's clock.\n"
    "  --size WxH             the window's client size (default 640x480)\n"
    "  --renderer software|opengl  the renderer (default software)\n"
    "  --flags N              the renderer's flags, decimal or 0x hexadecimal (default 0x20F24)\n"
    "  --frames N             end after N frames (default: run until closed)\n"
    "Up and Down move along the view direction, Left and Right turn: a step a press, and ten steps a\n"
    "second for as long as the key is held down. A drag with the left button turns (horizontally) and\n"
    "moves (vertically, up is forward). Escape or closing the window ends it.\n"
    "Exit status: 0 when closed or after the frames, 1 when a frame failed or errors were reported, 2\n"
    "without a display, when FILE cannot be read, nothing starts or the command line is wrong.\n";

namespace
{

// How long the window thread waits for events before it looks whether the frames have ended.
constexpr int32_t kPumpMilliseconds = 20;
// How long the update thread may take to finish its frame once asked to stop.
constexpr int32_t kStopMilliseconds = 1000;

struct SvxViewSettings
{
    SvxViewOptions view;
    // 0: until closed.
    int32_t cFrames = 0;
};

std::string ParseSettings(const SvxHostOptions& options, SvxViewSettings& settings)
{
    const std::string strProblem = ParseViewOptions(options, settings.view);
    if (!strProblem.empty())
        return strProblem;
    if (!options.strFrames.empty())
    {
        int64_t i = 0;
        if (!ParseInt(options.strFrames, i) || i < 1 || i > 1000000000)
            return "--frames takes a number of frames, 1 or more (got '" + options.strFrames + "')";
        settings.cFrames = static_cast<int32_t>(i);
    }
    return std::string();
}

// A movement of the user's, handed to the update thread through the core's event queue: the camera changes
// only between frames, on the thread that draws them.
class CvxNavigateEvent : public CvxNivrelEventBase
{
public:
    explicit CvxNavigateEvent(const SvxMovement& movement)
        : CvxNivrelEventBase(nullptr, CvxString(u"Navigate"), 0, evxEventNormal, 0), m_movement(movement)
    {
    }
    void Execute() override
    {
        BrowserPoint::Ask({.kind = BrowserPoint::EvxRequest::evxNavigate,
                           .afMovement = {m_movement.fX, m_movement.fY, m_movement.fZ, m_movement.fPitch,
                                          m_movement.fRoll, m_movement.fYaw}});
    }
    void SelfDestruct() override { delete this; }

private:
    SvxMovement m_movement;
};

// The window's events on the window thread: paint and resize go to the renderer (which takes its frame lock,
// so never inside a frame), movements to the update thread, Escape and close end the loop.
class CvxViewEvents : public CvxX11WindowEvents
{
public:
    CvxViewEvents(CvxRendererInterface& renderer, bool fNavigable)
        : m_renderer(renderer), m_fNavigable(fNavigable)
    {
    }

    bool fQuit() const noexcept { return m_fQuit; }

    void OnExpose() override { m_renderer.Present(); }
    // Also for a window that only moved: the device keeps where on the screen its client area lies.
    void OnResize(int32_t cWidth, int32_t cHeight) override { m_renderer.SetViewport(0, 0, cWidth, cHeight); }
    void OnKey(uint32_t uKeySym) override
    {
        if (uKeySym == XK_Escape)
        {
            m_fQuit = true;
            return;
        }
        SvxMovement movement;
        if (m_keys.Press(uKeySym, Now(), movement))
            Move(movement);
    }
    void OnKeyUp(uint32_t uKeySym) override
    {
        SvxMovement movement;
        if (m_keys.Release(uKeySym, Now(), movement))
            Move(movement);
    }
    // Between events: keys held down move on.
    void Advance()
    {
        SvxMovement movement;
        if (m_keys.Advance(Now(), movement))
            Move(movement);
    }
    void OnMouse(int32_t iButton, bool fDown, int32_t x, int32_t y, uint32_t uButtons) override
    {
        if (iButton == 1 && fDown)
            m_drag.Press(x, y);
        else if (iButton == 1)
            m_drag.Release();
        SvxMovement movement;
        if (iButton == 0 && (uButtons & 1u) != 0 && m_drag.Motion(x, y, movement))
            Move(movement);
    }
    void OnClose() override { m_fQuit = true; }

private:
    static double Now()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    void Move(const SvxMovement& movement)
    {
        if (m_fNavigable)
            (new CvxNavigateEvent(movement))->Queue();
    }

    CvxRendererInterface& m_renderer;
    const bool m_fNavigable;
    CvxDragMovement m_drag;
    CvxHeldKeys m_keys;
    bool m_fQuit = false;
};

int View(CvxBootstrapHost& host, CvxX11Connection& connection, const std::string& strIn,
         const SvxViewSettings& settings, const std::vector<std::string>& astrModules)
{
    CvxDisplay display(connection.BitsPerPixel());
    // The one TL device that draws, for the Direct3D path (mode 2 of the caller's flags).
    display.AddTLDevice(MesaTLDevice());
    std::string strProblem;
    const std::string strTitle = "nivrel view " + strIn;
    std::unique_ptr<CvxX11ViewWindow> pWindow = CvxX11ViewWindow::Create(
        connection, display, settings.view.cWidth, settings.view.cHeight, strTitle.c_str(), strProblem);
    if (pWindow == nullptr)
    {
        PrintFailure(strProblem);
        return 2;
    }
    std::string strFailure;
    {
        CvxViewSession session(host, strIn, settings.view.fSoftware, astrModules);
        if (session.pWorld() == nullptr)
            return 2;
        GiveEmptyScene(*session.pWorld(), strIn);
        strProblem = session.Open(*pWindow, settings.view.uFlags);
        if (!strProblem.empty())
        {
            PrintFailure(strProblem);
            return 2;
        }
        if (!session.fCamera())
            ReportWarning(
                InputLabel(strIn),
                "the world has no camera: it keeps the renderer's fixed view and cannot be navigated");
        CvxWorldUpdateThread thread(session, settings.cFrames);
        if (thread.Start(1) == 0)
        {
            PrintFailure("the WorldUpdate thread could not be started");
            return 2;
        }
        CvxViewEvents events(*session.pRenderer(), session.fCamera());
        while (!events.fQuit() && !thread.fFinished())
        {
            if (!pWindow->PumpEvents(kPumpMilliseconds, events))
                break;
            events.Advance();
        }
        try
        {
            thread.Stop(kStopMilliseconds);
        }
        catch (const XvxTimeOut&)
        {
            // It is left to itself, never killed; what it uses cannot be torn down under it.
            PrintFailure("the WorldUpdate thread did not end within a second and is left running");
            std::cerr.flush();
            std::_Exit(1);
        }
        strFailure = thread.strFailure();
        session.CloseRenderer();
    }
    pWindow.reset();
    if (!strFailure.empty())
    {
        PrintFailure(strFailure);
        return 1;
    }
    // As render: a world shown with errors reported is shown, but not clean.
    return CvxCore::arcError().cErrors() > 0 || HostErrorCount() > 0 ? 1 : 0;
}

} // namespace

int RunView(const SvxHostOptions& options)
{
    if (options.astrArguments.size() != 1)
    {
        PrintFailure("view takes one argument, FILE (got " + std::to_string(options.astrArguments.size()) +
                     ")");
        return 2;
    }
    SvxViewSettings settings;
    std::string strProblem = ParseSettings(options, settings);
    if (!strProblem.empty())
    {
        PrintFailure(strProblem);
        return 2;
    }
    std::unique_ptr<CvxX11Connection> pConnection = CvxX11Connection::Open(nullptr, strProblem);
    if (pConnection == nullptr)
    {
        PrintFailure(strProblem);
        return 2;
    }
    return RunWithHost(options, 2,
                       [&](CvxBootstrapHost& host)
                       {
                           int iResult = 2;
                           if (!host.SceneStoreFailure().empty())
                               PrintFailure("the scene store is not available: " + host.SceneStoreFailure());
                           else
                               iResult = View(host, *pConnection, options.astrArguments[0], settings,
                                              options.astrModules);
                           PrintErrorLines(InputLabel(options.astrArguments[0]));
                           return iResult;
                       });
}

} // namespace Quillomere
