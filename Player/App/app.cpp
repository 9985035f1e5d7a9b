// The application: start-up in its 22 steps, the run loop's pump, recent files, help and its commands.
#include "App/app.h"

#include "App/dialogengine.h"
#include "App/document.h"
#include "App/keycodes.h"
#include "App/links.h"
#include "App/mainframe.h"
#include "App/movebar.h"
#include "App/sharedblock.h"
#include "App/view.h"

#include "Dialogs/itemattributes.h"
#include "Protocol/protocol.h"
#include "Protocol/viewshare.h"
#include "Rxl/enginebinding.h"
#include "Shell/buffers.h"
#include "Shell/enginelinks.h"
#include "Shell/enginepaths.h"
#include "Shell/profile.h"
#include "Shell/shelltypes.h"
#include "View3D/viewbinding.h"

#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace Quillomere
{

namespace
{
constexpr const char* kRecentFileSection = "Recent File List";

std::string FolderOf(const std::string& strPath)
{
    const size_t i = strPath.find_last_of('/');
    return i == std::string::npos ? std::string(".") : i == 0 ? std::string("/") : strPath.substr(0, i);
}

std::string WithSeparator(std::string str)
{
    if (!str.empty() && str.back() != '/' && str.back() != '\\')
        str += '/';
    return str;
}

// X buttons as the view's messages carry them.
constexpr uint32_t kMkLeft = 0x1, kMkRight = 0x2, kMkMiddle = 0x10;

uint32_t MouseKeys(uint32_t uButtons)
{
    return (uButtons & 1 ? kMkLeft : 0) | (uButtons & 2 ? kMkRight : 0) | (uButtons & 4 ? kMkMiddle : 0);
}

uint32_t PointParam32(SvxPoint pt)
{
    return uint32_t(uint16_t(int16_t(pt.x))) | uint32_t(uint16_t(int16_t(pt.y))) << 16;
}
} // namespace

std::string HomeLink()
{
    return GetPreference(kHomeLinkSetting, kDefaultHomeLink);
}

std::string DocumentsFolder()
{
    for (const char* pszName : {"XDG_DOCUMENTS_DIR", "HOME"})
    {
        const char* psz = std::getenv(pszName);
        if (psz != nullptr && *psz != 0)
            return WithSeparator(psz);
    }
    return {};
}

// What the engine asks of the shell, answered by the application's frame and view.
class CWinZEMApp::CvxPlayerShell : public HeadlessShellServices
{
public:
    explicit CvxPlayerShell(CWinZEMApp& app) : m_app(app) {}
    int32_t PumpAppMessages() override { return m_app.PumpAppMessages(); }
    void UpdateViewBarButtons(int32_t iView) override
    {
        if (m_app.m_pFrame)
            m_app.Frame().UpdateViewBarButtons(iView);
    }
    void ShowMovementBar(int32_t bShow) override
    {
        if (m_app.m_pFrame)
            m_app.Frame().ShowMovementBar(bShow != 0);
    }
    std::string ShortPathOf(const std::string& strPath) override
    {
        char sz[kEnginePathBytes];
        Quillomere::ShortPathOf(strPath.c_str(), sz, sizeof sz);
        return sz;
    }
    void RestoreFrameAfterModeChange() override
    {
        if (m_app.m_pFrame)
            m_app.Frame().RestoreFrameAfterModeChange();
    }
    void ToggleDisplayOption() override
    {
        if (m_app.m_pView)
            m_app.View().ToggleDisplayOption();
    }
    void ToggleFullScreen() override
    {
        if (m_app.m_pFrame)
            m_app.Frame().ToggleFullScreen();
    }
    int32_t SetMenuBarSlotText(int32_t iSlot, const std::string& strText) override
    {
        if (!m_app.m_pFrame || iSlot < 0 || iSlot >= kMenuBarSlots)
            return 0;
        m_app.Frame().SetMenuBarSlotText(iSlot, strText);
        return 1;
    }
    int32_t UrlStreamOpen(const std::string& strUrl, const std::string& strMode) override
    {
        // The engine's streams count a negative handle as none; the add-in answers 0 for a failure.
        const int32_t h = CvxLinkServices(m_app).UrlStreamOpen(strUrl, strMode);
        return h == 0 ? -1 : h;
    }
    int32_t UrlStreamRead(uint8_t* pb, uint32_t cbItem, uint32_t cItems, int32_t hStream) override
    {
        return CvxLinkServices(m_app).UrlStreamRead(pb, cbItem, cItems, uint32_t(hStream));
    }
    int32_t UrlStreamGetc(int32_t hStream) override
    {
        return CvxLinkServices(m_app).UrlStreamGetc(uint32_t(hStream));
    }
    int32_t UrlStreamClose(int32_t hStream) override
    {
        return CvxLinkServices(m_app).UrlStreamClose(uint32_t(hStream));
    }
    void PollMovementBar() override
    {
        if (m_app.m_pFrame)
            m_app.Frame().PollMovementBar();
    }
    void UpdateMovementAxes() override
    {
        if (m_app.m_pFrame)
            m_app.Frame().UpdateMovementAxes();
    }
    int32_t FindShellDialog(const std::string& strName, int32_t& iAnswer) override
    {
        iAnswer = 0;
        return m_app.m_pDialogs ? m_app.m_pDialogs->FindShellDialog(strName, iAnswer) : 0;
    }
    void ShowPickListDialog(const std::string& strName) override
    {
        if (m_app.m_pDialogs)
            m_app.m_pDialogs->ShowPickListDialog(strName);
    }
    void ShowDeviceSettingsDialog(const std::string& strName) override
    {
        if (m_app.m_pDialogs)
            m_app.m_pDialogs->ShowDeviceSettingsDialog(strName);
    }
    void ShowSetupSheet(int32_t iPage) override
    {
        if (m_app.m_pDialogs)
            m_app.m_pDialogs->ShowSetupSheet(iPage);
    }
    void SendMovementValues() override
    {
        if (m_app.IsPlugin() && m_app.m_pFrame)
            m_app.Frame().Handlers().SendMovementValues([this](uint32_t m, uint32_t w, uint32_t l)
                                                        { return m_app.SendToAdapter(m, w, l); });
    }

private:
    CWinZEMApp& m_app;
};

CWinZEMApp::CWinZEMApp(SvxPlayerEnvironment env) : m_env(std::move(env))
{
    m_strLibraryFolder =
        !m_env.strLibraryFolder.empty() ? m_env.strLibraryFolder : FolderOf(m_env.strProgramPath) + "/../lib";
    // The engine's add-ins: the link add-in, from the library folder. One that is missing is reported when
    // the engine starts.
    SvxLinkHost host{};
    host.pContext = this;
    host.pfnPluginMode = [](void* p) { return static_cast<CWinZEMApp*>(p)->IsPlugin() ? 1 : 0; };
    host.pszOpener = kLinkOpener;
    host.pfnSendToAdapter = [](void* p, uint32_t m, uint32_t w, uint32_t l)
    { return static_cast<CWinZEMApp*>(p)->SendToAdapter(m, w, l); };
    host.pfnAddAtom = [](void* p, const char* psz)
    { return static_cast<CWinZEMApp*>(p)->Atoms().AddAtom(psz); };
    host.pfnDeleteAtom = [](void* p, uint16_t u) { static_cast<CWinZEMApp*>(p)->Atoms().DeleteAtom(u); };
    auto pLink = std::make_unique<CvxLinkAddInLibrary>();
    std::string strError;
    if (pLink->Load(m_strLibraryFolder + "/" + kLinkAddInLibraryName, host, strError))
    {
        m_pLinkAddIn = std::move(pLink);
        CvxLinkAddInLibrary* p = m_pLinkAddIn.get();
        m_addIns.push_back({kLinkAddInName, [p](int32_t iCode, uint8_t* pb, uint32_t cb)
                            { return p->Service(iCode, pb, cb); }});
    }
    else
        std::fprintf(stderr, "tembrax: %s\n", strError.c_str());
}

CWinZEMApp::~CWinZEMApp()
{
    // The native dialogs go first: their windows use the engine's blocks and the frame's window layer. The
    // view and frame leave the bus before the engine they show goes; the engine's menu commands leave them
    // first.
    if (m_pEngine)
        LeaveEngineMenu(m_pEngine->State(), m_pEngine->System());
    m_pDialogs.reset();
    m_pView.reset();
    m_pFrame.reset();
    m_pDoc.reset();
    if (m_pEngine)
        m_pEngine->Commands().SetPicker(nullptr);
    m_pViewBinding.reset();
    m_pRxl.reset();
    m_pEngine.reset();
    m_addIns.clear();
    m_pLinkAddIn.reset();
    if (!m_strTempFolder.empty())
        RemoveFolderTree(m_strTempFolder);
}

ShellServices* CWinZEMApp::Shell()
{
    return m_pShell.get();
}

const SvxAddIn* CWinZEMApp::FindAddIn(const std::string& strName) const
{
    for (const SvxAddIn& a : m_addIns)
        if (a.strName == strName)
            return &a;
    return nullptr;
}

uint32_t CWinZEMApp::SendToAdapter(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    if (AdapterWindow() == 0)
        return 0;
    return m_env.pRemote ? m_env.pRemote->Send(AdapterWindow(), message, wParam, lParam)
                         : Bus().Send(AdapterWindow(), message, wParam, lParam);
}

bool CWinZEMApp::PostToAdapter(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    if (AdapterWindow() == 0)
        return false;
    return m_env.pRemote ? m_env.pRemote->Post(AdapterWindow(), message, wParam, lParam)
                         : Bus().Post(AdapterWindow(), message, wParam, lParam);
}

uint32_t CWinZEMApp::SendCopyToAdapter(uint32_t uKind, const uint8_t* pb, uint32_t cb, uint32_t hwndFrom)
{
    if (AdapterWindow() == 0)
        return 0;
    return m_env.pRemote ? m_env.pRemote->SendCopyData(AdapterWindow(), hwndFrom, uKind, pb, cb)
                         : Bus().SendCopyData(AdapterWindow(), hwndFrom, uKind, pb, cb);
}

bool CWinZEMApp::AdapterExists()
{
    return m_env.pRemote ? m_env.pRemote->IsWindow(AdapterWindow()) : Bus().IsWindow(AdapterWindow());
}

void CWinZEMApp::AddRecentFile(const std::string& strPath)
{
    if (strPath.empty())
        return;
    std::erase(m_recent, strPath);
    m_recent.push_front(strPath);
    while (m_recent.size() > size_t(kRecentFileCount))
        m_recent.pop_back();
    for (size_t i = 0; i < m_recent.size(); ++i)
        WriteProfileString(kRecentFileSection, "File" + std::to_string(i + 1), m_recent[i]);
}

bool CWinZEMApp::InitInstance(const std::string& strCommandLine)
{
    // 1-2: the framework's profile key is the settings' own; the C run-time's time zone.
    tzset();
    // 3-5: the switches and the world path.
    m_cmd = ParseCommandLine(strCommandLine);
    if (m_cmd.fIdle)
    {
        sched_param param{};
        m_fIdlePriority = sched_setscheduler(0, SCHED_IDLE, &param) == 0;
    }
    m_strWorldPath = m_cmd.strWorldPath;
    // 6: the loading flag and the recent files.
    fLoading = true;
    for (int32_t i = 1; i <= kRecentFileCount; ++i)
    {
        char sz[kEnginePathBytes] = {};
        const std::string strName = "File" + std::to_string(i);
        if (GetProfileSetting(kRecentFileSection, strName.c_str(), "", sz, sizeof sz) && sz[0] != 0)
            m_recent.push_back(sz);
    }
    m_strProgramFolder = FolderOf(m_env.strProgramPath);
    // 7: the document template's three classes.
    m_pShell = std::make_unique<CvxPlayerShell>(*this);
    m_pDialogs = std::make_unique<CvxPlayerDialogs>(*this);
    m_pDoc = std::make_unique<CWinZEMDoc>(*this);
    m_pFrame = std::make_unique<CWinZEMMainFrame>(*this);
    // 8: the file types, stand-alone only.
    if (!IsPlugin())
    {
        RegisterDocumentType(ProfileStore().Classes(), kDocumentTemplate);
        RegisterShellTypes(ProfileStore().Classes(), m_env.strProgramPath);
    }
    // 9: the cursors.
    Ui().SetCursor(SvxCursor{});
    // 10: a new document: the frame, then the view, whose first update starts the engine.
    m_pDoc->OnNewDocument();
    if (!m_pFrame->Create())
    {
        m_iExitCode = -1;
        return false;
    }
    m_pView = std::make_unique<CWinZEMView>(*this);
    m_pView->StartEngine(m_strWorldPath);
    // The world's dialogs join the engine as soon as there is one.
    m_pDialogs->JoinEngine();
    // 11: a temporary folder, when the engine has none.
    if (m_pEngine && m_pEngine->State().strTempFolder.empty())
    {
        const std::string strDocuments = DocumentsFolder();
        m_pEngine->State().strTempFolder =
            !strDocuments.empty() ? strDocuments : WithSeparator(EngineDataFolder());
    }
    // 12: the objects folder.
    m_strObjectsFolder = WithSeparator(GetPreference("WarehousePath", ".")) + "Objects/My Objects/";
    // 13: an engine that did not start.
    if (!fEngineStarted)
    {
        if (IsPlugin())
        {
            m_pView->Notifier().PlayerReady(0, true);
            m_iExitCode = 1;
            return false;
        }
    }
    // 15: the preference "Position".
    m_pFrame->ApplyStartPosition(GetPreference(kPositionSetting, "none"));
    // 16: the view bar.
    m_pFrame->UpdateViewBarButtons(m_pFrame->CurrentViewIndex());
    // 17: the world of the command line, or the page's embed name.
    if ((!m_strWorldPath.empty() || !m_cmd.strEmbedName.empty()) && fEngineStarted)
    {
        if (!m_cmd.strEmbedName.empty())
        {
            m_pDoc->SetPathName(m_strWorldPath, false);
            m_pDoc->SetTitle(m_cmd.strEmbedName);
        }
        else if (!FindPathIgnoringCase(m_strWorldPath))
        {
            Ui().MessageBox(kFileNotFound, kApplicationTitle, MB_OK);
            m_strWorldPath.clear();
        }
        else
        {
            m_pDoc->SetPathName(m_strWorldPath, true);
            m_pDoc->SetTitleFromPath(m_strWorldPath);
        }
    }
    m_pFrame->UpdateTitle();
    // 18: the wait cursor ends.
    Ui().SetCursor(SvxCursor{});
    // 19: the adapter hears that the player is ready.
    if (IsPlugin())
        m_pView->Notifier().PlayerReady(m_pFrame->PublishedWindow(), false);
    // 21: the display-mode check (the memory display offers one mode, without hardware 3D).
    m_pFrame->CheckHardwareModes(0, false);
    // 22: ready.
    fShellReady = true;
    return true;
}

void CWinZEMApp::TranslateUiEvents()
{
    if (!m_pView || !m_pFrame)
        return;
    const uint32_t hwndView = m_pView->Window();
    SvxUiEvent e;
    while (Ui().NextEvent(e))
    {
        switch (e.eKind)
        {
        case SvxUiEvent::Kind::KeyDown:
        case SvxUiEvent::Kind::KeyUp:
            // The navigation bar speeds its drags up while Shift or Ctrl is held.
            if (CZEMMoveBar* pBar = m_pFrame->MoveBar())
            {
                if (e.uKeySym == KeySym::kShiftL || e.uKeySym == KeySym::kShiftR)
                    pBar->Host().SetKeyDown(EvxModifierKey::Shift, e.eKind == SvxUiEvent::Kind::KeyDown);
                else if (e.uKeySym == KeySym::kControlL || e.uKeySym == KeySym::kControlR)
                    pBar->Host().SetKeyDown(EvxModifierKey::Control, e.eKind == SvxUiEvent::Kind::KeyDown);
            }
            Bus().Post(hwndView, e.eKind == SvxUiEvent::Kind::KeyDown ? WM_KEYDOWN : WM_KEYUP, e.uKeySym,
                       uint32_t(ScanCodeOfKeySym(e.uKeySym)) << 16);
            break;
        case SvxUiEvent::Kind::Mouse:
        {
            static constexpr uint32_t kDown[4] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MBUTTONDOWN,
                                                  WM_RBUTTONDOWN};
            static constexpr uint32_t kUp[4] = {WM_MOUSEMOVE, WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
            if (e.iButton >= 0 && e.iButton <= 3)
                Bus().Post(hwndView, e.fDown ? kDown[e.iButton] : kUp[e.iButton], MouseKeys(e.uButtons),
                           PointParam32(e.pt));
            else if ((e.iButton == 4 || e.iButton == 5) && e.fDown)
                Bus().Post(hwndView, WM_MOUSEWHEEL,
                           uint32_t(uint16_t(int16_t(e.iButton == 4 ? 120 : -120))) << 16,
                           PointParam32(e.pt));
            break;
        }
        case SvxUiEvent::Kind::Close:
            Bus().Post(m_pFrame->Window(), WM_CLOSE, 0, 0);
            break;
        case SvxUiEvent::Kind::Resize:
        {
            // The bars take their room first; the view gets what is left.
            m_pFrame->RecalcLayout();
            const SvxSize size = Ui().ViewSize();
            Bus().Post(hwndView, WM_SIZE, 0, uint32_t(uint16_t(size.cx)) | uint32_t(uint16_t(size.cy)) << 16);
            break;
        }
        case SvxUiEvent::Kind::BarMouse:
            if (e.iBar == FrameBar::kMovement && m_pFrame->MoveBar())
                m_pFrame->MoveBar()->OnMouse(e);
            break;
        case SvxUiEvent::Kind::Expose:
            Bus().Post(hwndView, WM_PAINT, 0, 0);
            if (m_pFrame->MoveBar())
                m_pFrame->MoveBar()->Present(true);
            break;
        case SvxUiEvent::Kind::FocusLost:
            Bus().Post(hwndView, WM_KILLFOCUS, 0, 0);
            break;
        case SvxUiEvent::Kind::PopupKey:
        case SvxUiEvent::Kind::PopupMouse:
        case SvxUiEvent::Kind::PopupClose:
        case SvxUiEvent::Kind::PopupExpose:
            // The modeless dialogs' input (a modal dialog takes its own while it runs).
            if (m_pDialogs)
                m_pDialogs->Popups().HandleEvent(e);
            break;
        }
    }
}

int32_t CWinZEMApp::PumpAppMessages()
{
    TranslateUiEvents();
    SvxMessage msg;
    while (Bus().Peek(msg, false))
    {
        m_iIdleCount = 0;
        if (msg.message == WM_QUIT)
        {
            m_iExitCode = static_cast<int>(static_cast<int32_t>(msg.wParam));
            return 0;
        }
        Bus().Peek(msg, true);
        Bus().Dispatch(msg);
        TranslateUiEvents();
    }
    // What the native dialogs posted to themselves (placements, focus) is delivered with the messages, and
    // the modeless ones are shown as they are now.
    DispatchPostedMessages();
    if (m_pDialogs)
        m_pDialogs->Popups().Refresh();
    // The framework's idle processing has nothing more to do after one step.
    if (m_iIdleCount >= 0)
        m_iIdleCount = -1;
    return 1;
}

int CWinZEMApp::Run()
{
    while (m_pView && m_pView->EngineRunning())
    {
        // 1: the sound device's per-pass call.
        if (SoundDriver* pSound = m_pEngine->State().drivers.apSound[0])
            pSound->Service();
        // 2: the messages, or the end.
        if (PumpAppMessages() == 0)
            return ExitInstance();
        // 3: one frame.
        if (!fPaused)
            m_pView->PlayerTick(m_pView->MouseX(), m_pView->MouseY());
        // 4: the counters.
        m_pView->CountPass();
        ++m_iIdleCount;
    }
    // Without a running engine the plain loop serves the windows until the quit message.
    for (;;)
    {
        TranslateUiEvents();
        SvxMessage msg;
        if (Bus().Peek(msg, true))
        {
            if (msg.message == WM_QUIT)
            {
                m_iExitCode = static_cast<int>(static_cast<int32_t>(msg.wParam));
                return ExitInstance();
            }
            Bus().Dispatch(msg);
        }
        else
            Ui().WaitForInput(20, -1);
    }
}

int CWinZEMApp::ExitInstance()
{
    Ui().SetCursor(SvxCursor{});
    WriteProfileString(kPreferencesSection, "Running", "off");
    // The dialogs' places are kept for the run only.
    ClearPlacements();
    return m_iExitCode;
}

void CWinZEMApp::ExitAtOnce(int iCode)
{
    // The page's entity files and unpacked worlds live in the process's temporary folder.
    if (!m_strTempFolder.empty())
        RemoveFolderTree(m_strTempFolder);
    // So is the name of the view shown in the adapter's window, which no destructor removes on this way out.
    if (IsPlugin())
        CvxNamedMapping::Remove(ViewShareMappingName(AdapterWindow()));
    std::fflush(nullptr);
    _exit(iCode);
}

void CWinZEMApp::OpenDocumentFile(const std::string& strPath)
{
    if (m_pView && m_pView->EngineRunning())
    {
        m_pDoc->SetPathName(kUntitled, false);
        strPreselectedFile = strPath;
        iPendingShellCommand = kShellOpenWorld;
        return;
    }
    m_pDoc->SetPathName(m_strWorldPath, true);
    m_pDoc->SetTitleFromPath(strPath);
    m_strWorldPath.clear();
}

void CWinZEMApp::WinHelp(uint32_t uData, uint32_t uCommand)
{
    const std::string strFolder = WithSeparator(m_strProgramFolder);
    if ((uCommand == HELP_CONTEXT && uData == 128) || uCommand == HELP_INDEX || uCommand == HELP_FINDER)
        m_help.push_back({strFolder + "tembrax.hlp", HELP_INDEX, 0});
    else if (uCommand == HELP_CONTEXT)
        m_help.push_back({strFolder + "cxtembra.hlp", HELP_CONTEXTPOPUP, uData});
}

void CWinZEMApp::OnCommand(int32_t iCommand)
{
    // The view takes its commands before the framework routes them.
    if (m_pView && m_pView->OnCommand(iCommand))
        return;
    if (m_pFrame && m_pFrame->OnCommand(iCommand))
        return;
    const std::string strFolder = WithSeparator(m_strProgramFolder);
    if (iCommand >= kRecentFileFirst && iCommand <= kRecentFileLast)
    {
        const size_t i = size_t(iCommand - kRecentFileFirst);
        if (i >= m_recent.size())
            return;
        char sz[kEnginePathBytes];
        ShortPathOf(m_recent[i].c_str(), sz, sizeof sz);
        strPreselectedFile = sz;
        iPendingShellCommand = kShellOpenWorld;
        return;
    }
    switch (iCommand)
    {
    case AppCommand::kHomeWorld:
        CvxLinkServices(*this).LinkFollow(HomeLink(), kTopFrame);
        break;
    case AppCommand::kHelpFinder:
        m_help.push_back({strFolder + "master.hlp", HELP_KEY, 0});
        break;
    case AppCommand::kReference:
        m_help.push_back({strFolder + "ref.hlp", HELP_INDEX, 0});
        break;
    case AppCommand::kTutorial:
    {
        char sz[kEnginePathBytes];
        GetProfileSetting(kPreferencesSection.data(), "TutorialsPath", m_strProgramFolder.c_str(), sz,
                          sizeof sz);
        m_help.push_back({WithSeparator(sz) + "tutorial.hlp", HELP_INDEX, 0});
        break;
    }
    default:
        break;
    }
}

} // namespace Quillomere
