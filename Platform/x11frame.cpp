// The frame window over the X11 view window, its events queued.
#include "Platform/x11frame.h"

#include "Platform/display.h"
#include "Platform/x11window.h"

#include <poll.h>

#include <algorithm>
#include <deque>

namespace Quillomere
{

namespace
{
using SvxEvent = CvxX11FrameWindow::SvxEvent;

// Turns the callbacks of the view window's PumpEvents into stored events. One pump can make
// several callbacks while NextEvent hands out one event per call, so the rest wait here in order
// of arrival.
class CvxQueuedEvents : public CvxX11WindowEvents
{
public:
    std::deque<SvxEvent> events;
    void OnExpose() override { Push(SvxEvent::kExpose); }
    void OnResize(int32_t cWidth, int32_t cHeight) override
    {
        SvxEvent& e = Push(SvxEvent::kResize);
        e.cx = cWidth;
        e.cy = cHeight;
    }
    void OnKey(uint32_t uKeySym) override { Push(SvxEvent::kKeyDown).uKeySym = uKeySym; }
    void OnKeyUp(uint32_t uKeySym) override { Push(SvxEvent::kKeyUp).uKeySym = uKeySym; }
    void OnMouse(int32_t iButton, bool fDown, int32_t x, int32_t y, uint32_t uButtons) override
    {
        SvxEvent& e = Push(SvxEvent::kMouse);
        e.iButton = iButton;
        e.fDown = fDown;
        e.x = x;
        e.y = y;
        e.uButtons = uButtons;
    }
    void OnClose() override { Push(SvxEvent::kClose); }

private:
    // Appends an event with default fields and returns it so that the caller can fill in what its
    // kind carries; fields that do not belong to the kind keep their defaults. The reference must
    // not be kept, since NextEvent removes the element.
    SvxEvent& Push(SvxEvent::Kind eKind)
    {
        events.push_back(SvxEvent{});
        events.back().eKind = eKind;
        return events.back();
    }
};
} // namespace

struct CvxX11FrameWindow::SvxState
{
    // The order of the members matters: they are destroyed from the last to the first, so the
    // window goes while the display and the connection it refers to still exist.
    std::unique_ptr<CvxX11Connection> pConnection;
    CvxDisplay display;
    std::unique_ptr<CvxX11ViewWindow> pWindow;
    CvxQueuedEvents queued;
};

CvxX11FrameWindow::CvxX11FrameWindow() : m_p(std::make_unique<SvxState>()) {}
CvxX11FrameWindow::~CvxX11FrameWindow() = default;

std::unique_ptr<CvxX11FrameWindow> CvxX11FrameWindow::Open(const char* pszDisplay, std::string& strProblem)
{
    std::unique_ptr<CvxX11Connection> pConnection = CvxX11Connection::Open(pszDisplay, strProblem);
    if (!pConnection)
        return nullptr;
    std::unique_ptr<CvxX11FrameWindow> p(new CvxX11FrameWindow());
    // The display takes its pixel depth from the X connection here, before Create can make a
    // window on it. The frame returned has no window yet.
    p->m_p->display.SetMode(pConnection->BitsPerPixel());
    p->m_p->pConnection = std::move(pConnection);
    return p;
}

bool CvxX11FrameWindow::Create(int32_t x, int32_t y, int32_t cx, int32_t cy, const char* pszTitle,
                               unsigned long uParent, std::string& strProblem)
{
    SvxState& s = *m_p;
    // Calling this again replaces the window: the new one is made first and the old one destroyed
    // by the assignment. When making it fails, pWindow ends up null and Exists answers false.
    s.pWindow = CvxX11ViewWindow::Create(*s.pConnection, s.display, cx, cy, pszTitle, strProblem);
    if (!s.pWindow)
        return false;
    // A child sits at its parent's origin, so x and y are used only without a parent. The window
    // is created at (0, 0) and has to be moved to its place afterwards.
    if (uParent != 0)
        s.pWindow->Reparent(uParent);
    else
        s.pWindow->MoveResize(x, y, cx, cy);
    return true;
}

bool CvxX11FrameWindow::Exists() const
{
    return m_p->pWindow != nullptr;
}

void CvxX11FrameWindow::Destroy()
{
    // The connection and the queue stay, so Create can be called again and events already queued
    // can still be fetched.
    m_p->pWindow.reset();
}

void CvxX11FrameWindow::SetTitle(const char* pszTitle)
{
    if (m_p->pWindow)
        m_p->pWindow->SetTitle(pszTitle);
}

void CvxX11FrameWindow::MoveResize(int32_t x, int32_t y, int32_t cx, int32_t cy)
{
    if (m_p->pWindow)
        m_p->pWindow->MoveResize(x, y, cx, cy);
}

void CvxX11FrameWindow::SetDecorated(bool fDecorated)
{
    if (m_p->pWindow)
        m_p->pWindow->SetDecorated(fDecorated);
}

void CvxX11FrameWindow::SetMaximised(bool fMaximised)
{
    if (m_p->pWindow)
        m_p->pWindow->SetMaximised(fMaximised);
}

void CvxX11FrameWindow::Iconify()
{
    if (m_p->pWindow)
        m_p->pWindow->Iconify();
}

void CvxX11FrameWindow::ClientSize(int32_t& cx, int32_t& cy) const
{
    // Without a window the size is 0 by 0. With one, ClientRect asks the X server on each call.
    const SvxRect rc = m_p->pWindow ? m_p->pWindow->ClientRect() : SvxRect{};
    cx = rc.Width();
    cy = rc.Height();
}

void CvxX11FrameWindow::PresentRGB(const uint8_t* pbRGB, int32_t cx, int32_t cy, int32_t cyArea)
{
    CvxX11ViewWindow* pWindow = m_p->pWindow.get();
    if (pWindow == nullptr || pbRGB == nullptr)
        return;
    SvxRect rcClient = pWindow->ClientRect();
    if (cyArea >= 0)
    {
        // Limits both the client area and the picture to the top cyArea rows, so nothing below
        // them is painted.
        rcClient.bottom = std::min(rcClient.bottom, rcClient.top + cyArea);
        cy = std::min(cy, cyArea);
    }
    // The two strips do not overlap. A 640 by 480 picture in an 800 by 600 client area gets {640,
    // 0, 800, 600} on the right and {0, 480, 640, 600} below.
    if (rcClient.Width() > cx)
        pWindow->FillBlack({cx, 0, rcClient.right, rcClient.bottom});
    if (rcClient.Height() > cy)
        pWindow->FillBlack({0, cy, std::min(cx, rcClient.right), rcClient.bottom});
    pWindow->PresentRGB(pbRGB, cx, cy, 0, 0);
}

void CvxX11FrameWindow::PresentRGBAt(const uint8_t* pbRGB, int32_t cx, int32_t cy, int32_t x, int32_t y)
{
    if (m_p->pWindow && pbRGB != nullptr)
        m_p->pWindow->PresentRGB(pbRGB, cx, cy, x, y);
}

bool CvxX11FrameWindow::PointerInside() const
{
    return m_p->pWindow && m_p->pWindow->PointerInside();
}

bool CvxX11FrameWindow::NextEvent(SvxEvent& event)
{
    SvxState& s = *m_p;
    // The window is pumped only once the queue is empty, and with a time of 0, so it never waits.
    // A false result means the window is gone on the server.
    if (s.queued.events.empty() && s.pWindow && !s.pWindow->PumpEvents(0, s.queued))
        s.pWindow.reset(); // its close is queued already
    if (s.queued.events.empty())
        return false;
    event = s.queued.events.front();
    s.queued.events.pop_front();
    return true;
}

void CvxX11FrameWindow::Wait(int32_t iMilliseconds, int iOtherDescriptor)
{
    SvxState& s = *m_p;
    // Events already queued would not wake the poll, so it must not start while there are some.
    // Nothing is read here; the caller fetches input with NextEvent afterwards.
    if (!s.queued.events.empty() || iMilliseconds <= 0 || !s.pWindow)
        return;
    pollfd aWait[2] = {{s.pWindow->ConnectionDescriptor(), POLLIN, 0}, {iOtherDescriptor, POLLIN, 0}};
    poll(aWait, iOtherDescriptor >= 0 ? 2 : 1, iMilliseconds);
}

int CvxX11FrameWindow::Descriptor() const
{
    return m_p->pWindow ? m_p->pWindow->ConnectionDescriptor() : -1;
}

bool CvxX11FrameWindow::HasQueuedEvents() const
{
    return !m_p->queued.events.empty();
}

unsigned long CvxX11FrameWindow::XWindow() const
{
    return m_p->pWindow ? m_p->pWindow->XWindow() : 0;
}

} // namespace Quillomere
