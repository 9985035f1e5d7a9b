// The headless host's answers and recordings.
#include "Controls/headlesshost.h"

#include "Controls/window.h"

#include <algorithm>

namespace Quillomere
{
namespace
{

uint64_t HashOf(const CvxCanvas& canvas, const SvxRect& rc)
{
    uint64_t h = 0xcbf29ce484222325u;
    const SvxRect rcPart = Intersect(rc, canvas.Bounds());
    for (int32_t y = rcPart.top; y < rcPart.bottom; ++y)
        for (int32_t x = rcPart.left; x < rcPart.right; ++x)
        {
            const SvxRGBA p = canvas.At(x, y);
            for (uint8_t b : {p.r, p.g, p.b, p.a})
                h = (h ^ b) * 0x100000001b3u;
        }
    return h;
}

} // namespace

void CvxFakeClock::WaitForPulse(uint32_t uPeriodMs, uint32_t uLimitMs)
{
    m_uNow += m_fPulsing ? std::min(uPeriodMs, uLimitMs) : uLimitMs;
    m_auWaits.push_back(m_uNow);
}

// The button face of the classic light grey.
CvxHeadlessHost::CvxHeadlessHost() : m_uButtonFace(MakeColorRef(192, 192, 192)) {}

CvxHeadlessHost::~CvxHeadlessHost() = default;

void CvxHeadlessHost::SetKeyDown(EvxModifierKey eKey, bool fDown)
{
    m_afKeys[eKey == EvxModifierKey::Shift ? 0 : 1] = fDown;
}

bool CvxHeadlessHost::IsKeyDown(EvxModifierKey eKey)
{
    return m_afKeys[eKey == EvxModifierKey::Shift ? 0 : 1];
}

void CvxHeadlessHost::ChangeButtonFace(uint32_t uColorRef)
{
    if (uColorRef == m_uButtonFace)
        return;
    m_uButtonFace = uColorRef;
    BroadcastSysColourChange();
}

void CvxHeadlessHost::SetScreen(const SvxRect& rcScreen, const SvxRect& rcWorkArea) noexcept
{
    m_rcScreen = rcScreen;
    m_rcWorkArea = rcWorkArea;
}

void CvxHeadlessHost::Press(uint32_t uMessage, SvxPoint ptScreen)
{
    if (m_pWatcher)
        m_pWatcher->OnPress(uMessage, WindowFromPoint(ptScreen));
}

void CvxHeadlessHost::MenuMessage(uint32_t uMessage, uintptr_t wParam, SvxPoint ptScreen)
{
    if (m_pFilter)
        m_pFilter->OnMenuMessage(uMessage, wParam, PointParam(ptScreen));
}

void CvxHeadlessHost::RelayToolTipMessage(CvxWindow&, uint32_t, uintptr_t, intptr_t)
{
    ++m_toolTips.cRelayed;
}

void CvxHeadlessHost::ActivateToolTips(bool fActive)
{
    ++m_toolTips.cActivated;
    m_fToolTipsActive = fActive;
}

void CvxHeadlessHost::MoveCapture(CvxWindow* pWindow)
{
    CvxWindow* pLoser = m_pCapture;
    m_pCapture = pWindow;
    m_apCaptures.push_back(pWindow);
    if (pLoser && pLoser != pWindow)
        pLoser->Send(evxWmCaptureChanged, 0, reinterpret_cast<intptr_t>(pWindow));
}

void CvxHeadlessHost::SetCapture(CvxWindow& window)
{
    MoveCapture(&window);
}

void CvxHeadlessHost::ReleaseCapture()
{
    MoveCapture(nullptr);
}

void CvxHeadlessHost::LoseCapture()
{
    if (m_pCapture)
        MoveCapture(nullptr);
}

void CvxHeadlessHost::ForgetCapture(CvxWindow&)
{
    // The holder is going: it is told nothing more.
    m_pCapture = nullptr;
    m_apCaptures.push_back(nullptr);
}

int32_t CvxHeadlessHost::RunModalDialog(const SvxDialogTemplate& dialog, CvxWindow*)
{
    m_awDialogs.push_back(dialog.wId);
    m_pLastDialog = &dialog;
    for (const SvxDialogItem& item : dialog.aItems)
        if (item.eKind == EvxDialogItemKind::Animation &&
            (!dialog.pResources || dialog.pResources->cClipFrames(item.wResource) == 0))
            return 0;
    return m_iDialogResult;
}

bool CvxHeadlessHost::InstallPressWatcher(CvxPressWatcher& watcher)
{
    if (m_fHooksFail)
        return false;
    m_pWatcher = &watcher;
    return true;
}

bool CvxHeadlessHost::InstallMenuLoopFilter(CvxMenuLoopFilter& filter)
{
    if (m_fHooksFail)
        return false;
    m_pFilter = &filter;
    return true;
}

bool CvxHeadlessHost::BeginOutline()
{
    m_fOutline = true;
    return true;
}

void CvxHeadlessHost::FrameOutline(const CvxRegion& region, int32_t, int32_t)
{
    const auto it = std::find(m_aOutline.begin(), m_aOutline.end(), region);
    if (it != m_aOutline.end())
        m_aOutline.erase(it);
    else
        m_aOutline.push_back(region);
}

void CvxHeadlessHost::EndOutline()
{
    m_fOutline = false;
}

void CvxHeadlessHost::OnWindowDrawn(CvxWindow& window, const SvxRect& rc)
{
    m_aDraws.push_back({m_clock.Milliseconds(), &window, rc, HashOf(window.Canvas(), rc)});
}

} // namespace Quillomere
