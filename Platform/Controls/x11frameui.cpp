// The X11 frame: the window of the view window code, its events queued for the layer's caller.
#include "Controls/x11frameui.h"

#include "Platform/x11frame.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace Quillomere
{

// Runs the frame as one X11 window and hands its input to the caller as SvxUiEvent values. Calls
// that change something visible go to the X window; state the server is not asked for lives in a
// headless frame record, and some calls feed both. Bars are strips stacked up from the bottom of
// the client area, and the view is whatever height remains above them. Pop-ups are separate
// windows looked up by id. NextEvent drains pop-ups before the frame and decides whether a mouse
// event belongs to the view or to a bar, while WaitForInput sleeps until one of these sources has
// something to read.
struct CvxX11FrameUi::SvxState
{
    std::unique_ptr<CvxX11FrameWindow> pWindow;
    // The display the frame was opened on, for the pop-ups' connections.
    std::string strDisplay;
    // Each entry owns its window, so erasing an id or replacing its pointer destroys that pop-up.
    std::map<int32_t, std::unique_ptr<CvxX11FrameWindow>> mapPopups;
    // What the window system keeps no record of for us: bars, panes, menu, cursor, style.
    CvxHeadlessFrameUi kept;
    // The state last asked for through SetShowState; nothing here updates it from the window
    // manager.
    EvxShowState eShow = EvxShowState::Normal;
    // The bars that take strips of the client area's bottom, stacked upwards by id, with their heights.
    std::map<int32_t, int32_t> mapBarAreas;
    // The pointer's last place in the client area, to tell the view from the bars under it.
    int32_t yPointer = 0;
    // The bar a button went down over: it keeps the mouse until the button comes up.
    int32_t iCapturingBar = -1;
    TvxMessageBoxRunner runMessageBox;

    int32_t BarsHeight() const
    {
        int32_t cy = 0;
        for (const auto& [iBar, cyBar] : mapBarAreas)
            cy += cyBar;
        return cy;
    }
    // The top of the bar's strip in client coordinates.
    int32_t BarTop(int32_t iBar, int32_t cyClient) const
    {
        // Bars are walked in ascending id, each one lowering y by its height. With a client height
        // of 400, bar 0 of 20 and bar 1 of 30, bar 0 starts at 380 and bar 1 at 350. An id without
        // a strip yields the top of the whole stack.
        int32_t y = cyClient;
        for (const auto& [i, cyBar] : mapBarAreas)
        {
            y -= cyBar;
            if (i == iBar)
                break;
        }
        return y;
    }
};

// The constructor and destructor are defined here because SvxState is an incomplete type in the
// header, and unique_ptr needs the full type to delete it.
CvxX11FrameUi::CvxX11FrameUi() : m_p(std::make_unique<SvxState>()) {}
CvxX11FrameUi::~CvxX11FrameUi() = default;

std::unique_ptr<CvxX11FrameUi> CvxX11FrameUi::Open(const char* pszDisplay, std::string& strProblem)
{
    std::unique_ptr<CvxX11FrameWindow> pWindow = CvxX11FrameWindow::Open(pszDisplay, strProblem);
    if (!pWindow)
        return nullptr;
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<CvxX11FrameUi> pUi(new CvxX11FrameUi());
    pUi->m_p->pWindow = std::move(pWindow);
    pUi->m_p->strDisplay = pszDisplay ? pszDisplay : "";
    return pUi;
}

bool CvxX11FrameUi::CreateFrame(const SvxRect& rcFrame, uint32_t uStyle, const std::string& strTitle,
                                uint64_t uParentNative, std::string& strProblem)
{
    SvxState& s = *m_p;
    if (!s.kept.CreateFrame(rcFrame, uStyle, strTitle, uParentNative, strProblem))
        return false;
    if (!s.pWindow->Create(rcFrame.left, rcFrame.top, rcFrame.Width(), rcFrame.Height(), strTitle.c_str(),
                           static_cast<unsigned long>(uParentNative), strProblem))
        return false;
    // Create is not told the style, so the caption decoration is applied here, once the window has
    // been made.
    SetStyle(uStyle);
    return true;
}

bool CvxX11FrameUi::FrameExists() const
{
    return m_p->pWindow->Exists();
}

// Pop-ups are not touched: they are windows of their own and stay until ClosePopup or the end of
// this object.
void CvxX11FrameUi::DestroyFrame()
{
    m_p->pWindow->Destroy();
    m_p->kept.DestroyFrame();
}

void CvxX11FrameUi::SetTitle(const std::string& strTitle)
{
    m_p->kept.SetTitle(strTitle);
    m_p->pWindow->SetTitle(strTitle.c_str());
}

std::string CvxX11FrameUi::Title() const
{
    return m_p->kept.Title();
}

void CvxX11FrameUi::SetStyle(uint32_t uStyle)
{
    m_p->kept.SetStyle(uStyle);
    // A child sits inside another program's window, where no window manager decorates it, so its
    // decoration is left alone.
    if (!(uStyle & FrameStyle::kChild))
        m_p->pWindow->SetDecorated((uStyle & FrameStyle::kCaption) != 0);
}

uint32_t CvxX11FrameUi::Style() const
{
    return m_p->kept.Style();
}

void CvxX11FrameUi::SetShowState(EvxShowState eState)
{
    SvxState& s = *m_p;
    if (eState == EvxShowState::Minimised)
        s.pWindow->Iconify();
    else
        s.pWindow->SetMaximised(eState == EvxShowState::Maximised);
    s.eShow = eState;
}

EvxShowState CvxX11FrameUi::ShowState() const
{
    return m_p->eShow;
}

void CvxX11FrameUi::SetFrameRect(const SvxRect& rc)
{
    m_p->kept.SetFrameRect(rc);
    // The headless record's own resize notice is not ours: the server sends the real one.
    SvxUiEvent ignored;
    while (m_p->kept.NextEvent(ignored))
    {
    }
    m_p->pWindow->MoveResize(rc.left, rc.top, rc.Width(), rc.Height());
}

// Answers from the headless record rather than asking the X server where the window is.
SvxRect CvxX11FrameUi::FrameRect() const
{
    return m_p->kept.FrameRect();
}

SvxSize CvxX11FrameUi::ViewSize() const
{
    SvxSize size;
    m_p->pWindow->ClientSize(size.cx, size.cy);
    // Bars taller than the client area would give a negative height: 40 of client under 50 of bars
    // becomes 0.
    size.cy = std::max(0, size.cy - m_p->BarsHeight());
    return size;
}

int32_t CvxX11FrameUi::ClientWidth() const
{
    int32_t cx = 0, cy = 0;
    m_p->pWindow->ClientSize(cx, cy);
    return cx;
}

void CvxX11FrameUi::SetBarArea(int32_t iBar, int32_t cyHeight)
{
    // A height of zero or less gives the strip back, so the map holds only positive heights and
    // BarsHeight can add them without checks.
    if (cyHeight > 0)
        m_p->mapBarAreas[iBar] = cyHeight;
    else
        m_p->mapBarAreas.erase(iBar);
}

int32_t CvxX11FrameUi::BarArea(int32_t iBar) const
{
    auto it = m_p->mapBarAreas.find(iBar);
    return it != m_p->mapBarAreas.end() ? it->second : 0;
}

void CvxX11FrameUi::PresentBar(int32_t iBar, const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight)
{
    const int32_t cyBar = BarArea(iBar);
    if (cyBar <= 0)
        return;
    int32_t cx = 0, cy = 0;
    m_p->pWindow->ClientSize(cx, cy);
    // The image is cut to the height of the strip, so a taller one cannot spill onto the bar below
    // it.
    m_p->pWindow->PresentRGBAt(pbRGB, cWidth, std::min(cHeight, cyBar), 0, m_p->BarTop(iBar, cy));
}

int32_t CvxX11FrameUi::TrackPopupMenu(const std::vector<SvxMenuItem>& aItems, SvxPoint ptScreen,
                                      uint32_t uFlags)
{
    return m_p->kept.TrackPopupMenu(aItems, ptScreen, uFlags);
}

// The text goes to the headless record alone; no X selection is claimed here.
void CvxX11FrameUi::SetClipboardText(const std::string& strText)
{
    m_p->kept.SetClipboardText(strText);
}

std::string CvxX11FrameUi::ClipboardText() const
{
    return m_p->kept.ClipboardText();
}

void CvxX11FrameUi::SetMenu(const std::string& strMenu)
{
    m_p->kept.SetMenu(strMenu);
}

std::string CvxX11FrameUi::Menu() const
{
    return m_p->kept.Menu();
}

// Only the shown flag is recorded. The room a bar takes from the view is set separately, through
// SetBarArea.
void CvxX11FrameUi::ShowBar(int32_t iBar, bool fShow)
{
    m_p->kept.ShowBar(iBar, fShow);
}

bool CvxX11FrameUi::IsBarShown(int32_t iBar) const
{
    return m_p->kept.IsBarShown(iBar);
}

void CvxX11FrameUi::SetPaneText(int32_t iPane, const std::string& strText)
{
    m_p->kept.SetPaneText(iPane, strText);
}

std::string CvxX11FrameUi::PaneText(int32_t iPane) const
{
    return m_p->kept.PaneText(iPane);
}

int32_t CvxX11FrameUi::MessageBox(const std::string& strText, const std::string& strCaption, uint32_t uType)
{
    if (m_p->runMessageBox)
        return m_p->runMessageBox(strText, strCaption, uType);
    // Line breaks become spaces so that the message stays on one line; a CR LF pair leaves two
    // spaces.
    std::string strLine = strText;
    for (char& c : strLine)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "%s: %s\n", strCaption.c_str(), strLine.c_str());
    // The low four bits select the set of buttons; the icon and default-button bits above them are
    // masked off, so 0x24 is treated as 4.
    switch (uType & 0xF)
    {
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
        return IDCANCEL;
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

void CvxX11FrameUi::SetMessageBoxRunner(TvxMessageBoxRunner fn)
{
    m_p->runMessageBox = std::move(fn);
}

void CvxX11FrameUi::SetCursor(const SvxCursor& cursor)
{
    m_p->kept.SetCursor(cursor);
}

SvxCursor CvxX11FrameUi::Cursor() const
{
    return m_p->kept.Cursor();
}

void CvxX11FrameUi::PresentView(const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight)
{
    m_p->pWindow->PresentRGB(pbRGB, cWidth, cHeight, ViewSize().cy);
}

// yPointer changes only when NextEvent takes a mouse event of the frame, so the answer is as
// recent as the last such event the caller has fetched.
bool CvxX11FrameUi::PointerOverView() const
{
    return m_p->pWindow->PointerInside() && m_p->yPointer < ViewSize().cy;
}

bool CvxX11FrameUi::OpenPopup(int32_t iPopup, const SvxRect& rcScreen, const std::string& strTitle)
{
    // An id names one pop-up at most, so the old one goes first. An empty rectangle or a failed
    // opening therefore leaves the id with no pop-up.
    ClosePopup(iPopup);
    if (rcScreen.IsEmpty())
        return false;
    std::string strProblem;
    std::unique_ptr<CvxX11FrameWindow> pPopup = CvxX11FrameWindow::Open(m_p->strDisplay.c_str(), strProblem);
    if (!pPopup || !pPopup->Create(rcScreen.left, rcScreen.top, rcScreen.Width(), rcScreen.Height(),
                                   strTitle.c_str(), 0, strProblem))
        return false;
    // Stored only once the window exists; on the failure paths above, the unique_ptr destroys the
    // half-made window, and the reason text is dropped with it.
    m_p->mapPopups[iPopup] = std::move(pPopup);
    return true;
}

void CvxX11FrameUi::PresentPopup(int32_t iPopup, const uint8_t* pbRGB, int32_t cWidth, int32_t cHeight)
{
    auto it = m_p->mapPopups.find(iPopup);
    if (it != m_p->mapPopups.end())
        it->second->PresentRGB(pbRGB, cWidth, cHeight);
}

void CvxX11FrameUi::ClosePopup(int32_t iPopup)
{
    m_p->mapPopups.erase(iPopup);
}

bool CvxX11FrameUi::NextEvent(SvxUiEvent& event)
{
    CvxX11FrameWindow::SvxEvent e;
    // The pop-ups' input first: while one is open it is what the user works with.
    for (auto it = m_p->mapPopups.begin(); it != m_p->mapPopups.end(); ++it)
    {
        // Pop-ups are asked in ascending id, and the first one with an event to report ends the
        // call.
        if (!it->second->NextEvent(e))
            continue;
        event = SvxUiEvent{};
        event.iPopup = it->first;
        event.uKeySym = e.uKeySym;
        event.iButton = e.iButton;
        event.fDown = e.fDown;
        event.pt = {e.x, e.y};
        event.uButtons = e.uButtons;
        switch (e.eKind)
        {
        case CvxX11FrameWindow::SvxEvent::kKeyDown:
            event.eKind = SvxUiEvent::Kind::PopupKey;
            return true;
        case CvxX11FrameWindow::SvxEvent::kMouse:
            event.eKind = SvxUiEvent::Kind::PopupMouse;
            return true;
        case CvxX11FrameWindow::SvxEvent::kClose:
            event.eKind = SvxUiEvent::Kind::PopupClose;
            return true;
        case CvxX11FrameWindow::SvxEvent::kExpose:
        case CvxX11FrameWindow::SvxEvent::kResize:
            event.eKind = SvxUiEvent::Kind::PopupExpose;
            return true;
        // Releases of keys in a pop-up are not reported: the event is consumed and the search
        // moves on to the next pop-up.
        case CvxX11FrameWindow::SvxEvent::kKeyUp:
            break;
        }
    }
    if (!m_p->pWindow->NextEvent(e))
        return false;
    // Indexed directly by the window's event kind, so the order here must match the order of that
    // enumeration.
    static constexpr SvxUiEvent::Kind kKinds[] = {SvxUiEvent::Kind::KeyDown, SvxUiEvent::Kind::KeyUp,
                                                  SvxUiEvent::Kind::Mouse,   SvxUiEvent::Kind::Close,
                                                  SvxUiEvent::Kind::Resize,  SvxUiEvent::Kind::Expose};
    event = SvxUiEvent{};
    event.eKind = kKinds[e.eKind];
    event.uKeySym = e.uKeySym;
    // X numbers the buttons left, middle, right, then the wheel's two directions.
    event.iButton = e.iButton;
    event.fDown = e.fDown;
    event.pt = {e.x, e.y};
    event.uButtons = e.uButtons;
    // A resize reports the view's size, with the bars' strips already taken off the client height.
    event.size = {e.cx, std::max(0, e.cy - m_p->BarsHeight())};
    if (event.eKind == SvxUiEvent::Kind::Mouse)
    {
        // Kept in client coordinates before any bar is considered, since PointerOverView compares
        // it with the view's height.
        m_p->yPointer = e.y;
        int32_t cx = 0, cy = 0;
        m_p->pWindow->ClientSize(cx, cy);
        // Over a bar's strip the mouse is the bar's, and stays so while a button pressed there is down.
        const bool fButton = e.iButton >= 1 && e.iButton <= 3;
        // A capturing bar wins over the hit test below, so a drag that leaves its strip still
        // reaches it.
        int32_t iBarHit = m_p->iCapturingBar;
        if (iBarHit < 0)
            for (const auto& [iBar, cyBar] : m_p->mapBarAreas)
            {
                // Strips are half open: with a client height of 400 and a bar 0 of 20, rows 380 to
                // 399 hit it.
                const int32_t yTop = m_p->BarTop(iBar, cy);
                if (e.y >= yTop && e.y < yTop + cyBar)
                    iBarHit = iBar;
            }
        // The capturing bar may have lost its strip since the press. The event then stays an
        // ordinary mouse event and the capture ends.
        if (iBarHit >= 0 && m_p->mapBarAreas.count(iBarHit))
        {
            event.eKind = SvxUiEvent::Kind::BarMouse;
            event.iBar = iBarHit;
            // Relative to the strip's top, and negative when a captured drag goes above it: row
            // 370 against a top of 380 gives -10.
            event.pt.y = e.y - m_p->BarTop(iBarHit, cy);
            // Only buttons 1 to 3 start or end a capture; wheel steps and plain movement leave it
            // as it is.
            if (fButton)
                m_p->iCapturingBar = e.fDown ? iBarHit : -1;
        }
        else
            m_p->iCapturingBar = -1;
    }
    return true;
}

void CvxX11FrameUi::WaitForInput(int32_t iMilliseconds, int iOtherDescriptor)
{
    if (m_p->mapPopups.empty())
    {
        m_p->pWindow->Wait(iMilliseconds, iOtherDescriptor);
        return;
    }
    std::vector<pollfd> aWait;
    auto add = [&](const CvxX11FrameWindow& window)
    {
        if (window.Descriptor() >= 0)
            aWait.push_back({window.Descriptor(), POLLIN, 0});
        // Events already read from the connection no longer make its descriptor readable, so they
        // have to be asked about separately.
        return window.HasQueuedEvents();
    };
    bool fQueued = add(*m_p->pWindow);
    for (const auto& [iPopup, pPopup] : m_p->mapPopups)
        fQueued = add(*pPopup) || fQueued;
    if (iOtherDescriptor >= 0)
        aWait.push_back({iOtherDescriptor, POLLIN, 0});
    // With events queued, poll could sleep although there is work to do. Returning on a negative
    // time also keeps poll from waiting without limit, which is what it does with one.
    if (fQueued || iMilliseconds <= 0)
        return;
    // The result is not needed: the caller finds out what arrived by calling NextEvent.
    poll(aWait.data(), aWait.size(), iMilliseconds);
}

unsigned long CvxX11FrameUi::XWindow() const
{
    return m_p->pWindow->XWindow();
}

} // namespace Quillomere
