// The window bookkeeping every host shares: top-level windows, finding a window under a point, and the
// update lock.
#include "Controls/host.h"

#include "Controls/window.h"

#include <algorithm>

namespace Quillomere
{
namespace
{

CvxWindow* DeepestAt(CvxWindow& window, SvxPoint ptScreen)
{
    if (!window.IsShown() || !window.HoldsClientPoint(window.ScreenToClient(ptScreen)))
        return nullptr;
    const std::span<CvxWindow* const> apChildren = window.Children();
    for (auto it = apChildren.rbegin(); it != apChildren.rend(); ++it)
        if (CvxWindow* pHit = DeepestAt(**it, ptScreen))
            return pHit;
    return &window;
}

} // namespace

CvxControlHost::~CvxControlHost() = default;

void CvxControlHost::OnWindowDrawn(CvxWindow&, const SvxRect&) {}

void CvxControlHost::BroadcastSysColourChange()
{
    // A window may go while another handles the message: each is sent it only while still listed.
    std::vector<CvxWindow*> apWindows = m_apTopLevel;
    for (CvxWindow* pWatcher : m_apColourWatchers)
        if (std::find(apWindows.begin(), apWindows.end(), pWatcher) == apWindows.end())
            apWindows.push_back(pWatcher);
    auto isListed = [this](CvxWindow* p)
    {
        return std::find(m_apTopLevel.begin(), m_apTopLevel.end(), p) != m_apTopLevel.end() ||
               std::find(m_apColourWatchers.begin(), m_apColourWatchers.end(), p) != m_apColourWatchers.end();
    };
    for (CvxWindow* pWindow : apWindows)
        if (isListed(pWindow))
            pWindow->Send(evxWmSysColorChange);
}

void CvxControlHost::WatchSysColours(CvxWindow& window)
{
    if (std::find(m_apColourWatchers.begin(), m_apColourWatchers.end(), &window) == m_apColourWatchers.end())
        m_apColourWatchers.push_back(&window);
}

void CvxControlHost::UnwatchSysColours(CvxWindow& window)
{
    std::erase(m_apColourWatchers, &window);
}

CvxWindow* CvxControlHost::WindowFromPoint(SvxPoint ptScreen) const
{
    for (auto it = m_apTopLevel.rbegin(); it != m_apTopLevel.rend(); ++it)
        if (CvxWindow* pHit = DeepestAt(**it, ptScreen))
            return pHit;
    return nullptr;
}

bool CvxControlHost::LockWindowUpdate(CvxWindow* pWindow)
{
    if (!pWindow)
    {
        CvxWindow* pWasLocked = m_pLocked;
        m_pLocked = nullptr;
        if (pWasLocked)
            pWasLocked->UpdateUnlocked();
        return true;
    }
    if (m_pLocked && m_pLocked != pWindow)
        return false;
    m_pLocked = pWindow;
    return true;
}

void CvxControlHost::WindowCreated(CvxWindow& window)
{
    if (!window.Parent())
        m_apTopLevel.push_back(&window);
}

void CvxControlHost::WindowDestroyed(CvxWindow& window)
{
    std::erase(m_apTopLevel, &window);
    std::erase(m_apColourWatchers, &window);
    if (m_pLocked == &window)
        m_pLocked = nullptr;
    if (GetCapture() == &window)
        ForgetCapture(window);
}

} // namespace Quillomere
