// The X11 frame: the window of the view window code, its events queued for the layer's caller.
#include "Controls/x11frameui.h"

#include "Platform/x11frame.h"

#include <cstdio>

namespace Quillomere
{

struct CvxX11FrameUi::SvxState
{
    std::unique_ptr<CvxX11FrameWindow> pWindow;
    // What the window system keeps no record of for us: bars, panes, menu, cursor, style.
    CvxHeadlessFrameUi kept;
    EvxShowState eShow = EvxShowState::Normal;
};

CvxX11FrameUi::CvxX11FrameUi() : m_p(std::make_unique<SvxState>()) {}
CvxX11FrameUi::~CvxX11FrameUi() = default;

std::unique_ptr<CvxX11FrameUi> CvxX11FrameUi::Open(const char* pszDisplay, std::string& strProblem)
{
    std::unique_ptr<CvxX11FrameWindow> pWindow = CvxX11FrameWindow::Open(pszDisplay, strProblem);
    if (!pWindow)
        return nullptr;
    std::unique_ptr<CvxX11FrameUi> pUi(new CvxX11FrameUi());
    pUi->m_p->pWindow = std::move(pWindow);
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
    SetStyle(uStyle);
    return true;
}

bool CvxX11FrameUi::FrameExists() const
{
    return m_p->pWindow->Exists();
}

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

SvxRect CvxX11FrameUi::FrameRect() const
{
    return m_p->kept.FrameRect();
}

SvxSize CvxX11FrameUi::ViewSize() const
{
    SvxSize size;
    m_p->pWindow->ClientSize(size.cx, size.cy);
    return size;
}

void CvxX11FrameUi::SetMenu(const std::string& strMenu)
{
    m_p->kept.SetMenu(strMenu);
}

std::string CvxX11FrameUi::Menu() const
{
    return m_p->kept.Menu();
}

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
    std::string strLine = strText;
    for (char& c : strLine)
        if (c == '\n' || c == '\r')
            c = ' ';
    std::fprintf(stderr, "%s: %s\n", strCaption.c_str(), strLine.c_str());
    return m_p->kept.MessageBox(strText, strCaption, uType);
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
    m_p->pWindow->PresentRGB(pbRGB, cWidth, cHeight);
}

bool CvxX11FrameUi::PointerOverView() const
{
    return m_p->pWindow->PointerInside();
}

bool CvxX11FrameUi::NextEvent(SvxUiEvent& event)
{
    CvxX11FrameWindow::SvxEvent e;
    if (!m_p->pWindow->NextEvent(e))
        return false;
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
    event.size = {e.cx, e.cy};
    return true;
}

void CvxX11FrameUi::WaitForInput(int32_t iMilliseconds, int iOtherDescriptor)
{
    m_p->pWindow->Wait(iMilliseconds, iOtherDescriptor);
}

unsigned long CvxX11FrameUi::XWindow() const
{
    return m_p->pWindow->XWindow();
}

} // namespace Quillomere
