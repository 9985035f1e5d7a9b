// The plug-in's exports, its NPP_* functions, the instances and streams, and the adapter window's handling of
// what the player sends.
#include "Plugin/plugin.h"

#include "Bus/socketbus.h"
#include "Controls/canvas.h"
#include "Dde/ddeobject.h"
#include "Dde/pagelinks.h"
#include "Platform/tempfolder.h"
#include "Plugin/linkservice.h"
#include "Plugin/progress.h"
#include "Protocol/protocol.h"
#include "Shared/watcher.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <set>
#include <strings.h>
#include <unistd.h>

namespace Quillomere
{

namespace
{
NPNetscapeFuncs* g_pBrowser = nullptr;
NPPluginFuncs* g_pPlugin = nullptr;
int16_t g_iLevel = 4; // the browser's plug-in interface level: 2, 3 or 4
CvxDownloadTable* g_pDownloads = nullptr;
std::string* g_pPrivateFolder = nullptr;
// The library's DDE with the browser, its one DDE server, and the players page links may reach.
CvxPageLinkRelay* g_pRelay = nullptr;
CvxPluginDde* g_pDde = nullptr;
CDDEObject* g_pDdeObject = nullptr;
// The browser's windows that a hook of the library holds.
std::set<uint32_t>* g_pHooked = nullptr;
// Set while a plug-in window moves itself, so that the size it causes is not answered with another move.
bool g_fMovingSelf = false;

constexpr const char* kCaption = "Quillomere Tembrax";
constexpr size_t kNameMax = 259;

NPWindowSystem* WindowSystem()
{
    return g_pBrowser != nullptr ? g_pBrowser->windowSystem : nullptr;
}

CvxDownloadTable& Downloads()
{
    if (g_pDownloads == nullptr)
        g_pDownloads = new CvxDownloadTable;
    return *g_pDownloads;
}

void Status(NPP npp, const std::string& str)
{
    if (g_pBrowser != nullptr && g_pBrowser->status != nullptr)
        g_pBrowser->status(npp, str.c_str());
}

NPError DestroyBrowserStream(NPP npp, NPStream* pStream, NPReason reason)
{
    if (g_pBrowser == nullptr || g_pBrowser->version < NPVERS_HAS_STREAMOUTPUT ||
        g_pBrowser->destroystream == nullptr)
        return NPERR_INCOMPATIBLE_VERSION_ERROR;
    return g_pBrowser->destroystream(npp, pStream, reason);
}

void ShowProgress(PluginInstance& inst, int32_t iPercent, const std::string& strName, int64_t cbSoFar = -1)
{
    if (inst.pWindow != nullptr && inst.pWindow->canvas != nullptr)
        DrawProgress(*inst.pWindow->canvas, iPercent, strName, cbSoFar);
}

// The part of a URL after its last '/' (the whole URL without one), at most 255 characters.
std::string DownloadName(const std::string& strUrl)
{
    const size_t i = strUrl.rfind('/');
    return (i == std::string::npos ? strUrl : strUrl.substr(i + 1)).substr(0, 255);
}

void DeleteWorldFile(PluginInstance& inst)
{
    if (inst.pWorldFile != nullptr)
    {
        std::fclose(inst.pWorldFile);
        inst.pWorldFile = nullptr;
    }
    if (!inst.strWorldPath.empty())
    {
        unlink(inst.strWorldPath.c_str());
        inst.strWorldPath.clear();
    }
}

void LaunchPlayer(PluginInstance& inst)
{
    ShowProgress(inst, kProgressLaunching, {});
    inst.fWorldComplete = true;
    NPWindowSystem* pWs = WindowSystem();
    if (inst.strWorldPath.empty() || inst.pWindow == nullptr || inst.pWindow->window == 0 ||
        !inst.pAdapterWindow || pWs == nullptr)
        return;
    CPluginWnd& wnd = *inst.pAdapterWindow;

    const std::string strFolder = PlayerFolder();
    NotifyOrStartWatcher(*pWs->net, strFolder, BrowserTopLevel(pWs->windows, inst.pWindow->window), true);
    inst.strLinkBase = LinkBaseOf(inst.strWorldUrl, true).substr(0, 255);
    const std::string strName = !inst.strName.empty() ? inst.strName : FileTitle(inst.strWorldUrl);
    const auto aArgs = PluginArguments(wnd.Global(), strName, inst.bar, g_iLevel >= 3, inst.strWorldPath);
    if (!inst.process.Start(PlayerProgram(strFolder), aArgs, strFolder))
    {
        ShowProgress(inst, kProgressCannotLaunch, {});
        return;
    }
    uint32_t hwndFrame = 0;
    if (WaitForPlayerReady(*pWs->bus, wnd.Local(), inst.process, kReadyTimeout, &hwndFrame) !=
        EvxReadyResult::Ready)
    {
        ShowProgress(inst, kProgressCannotLaunch, {});
        return;
    }
    wnd.SetFrame(hwndFrame);
    wnd.SetPlayerReady();
    // The frame bears the name it was given on the command line; page links find it by that name.
    if (g_pRelay != nullptr)
        g_pRelay->AddFrame(hwndFrame, SanitiseEmbedName(strName));
    if (inst.pScript)
        inst.pScript->OnPlayerReady();
    // The player has opened the world: its copy is no longer needed.
    DeleteWorldFile(inst);

    const uint16_t atomWorld = pWs->atoms->AddAtom(inst.strWorldUrl.substr(0, kAtomNameMax));
    const uint16_t atomBase = pWs->atoms->AddAtom(inst.strLinkBase);
    if (atomWorld != 0)
        wnd.PostToPlayer(ToPlayer::kSetWorldName, 0, atomWorld);
    if (atomBase != 0)
        wnd.PostToPlayer(ToPlayer::kSetLinkBase, 0, atomBase);
    wnd.PostToPlayer(ToPlayer::kRepaintView, 0, 0);
}

void StopInstancePlayer(PluginInstance& inst)
{
    NPWindowSystem* pWs = WindowSystem();
    const uint32_t hwndFrame = inst.pAdapterWindow ? inst.pAdapterWindow->Frame() : 0;
    if (g_pRelay != nullptr)
        g_pRelay->RemoveFrame(hwndFrame);
    StopPlayer(
        inst.process, hwndFrame,
        [&](uint32_t hwnd, uint32_t message)
        { return pWs != nullptr && pWs->net->Post(hwnd, message, 0, 0); },
        [&]
        {
            SvxMessage msg;
            if (pWs != nullptr)
                pWs->bus->Peek(msg, false);
        });
}

bool EqualNoCase(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}
} // namespace

FILE* CreateTempFile(const std::string& strFolder, const std::string& strExtension, std::string& strPath)
{
    std::string strDir = strFolder;
    if (strDir.empty())
    {
        if (g_pPrivateFolder == nullptr)
        {
            std::string strTemplate = SystemTempFolder() + "/npvx3d32-XXXXXX";
            if (mkdtemp(strTemplate.data()) == nullptr)
                return nullptr;
            g_pPrivateFolder = new std::string(strTemplate);
        }
        strDir = *g_pPrivateFolder;
    }
    std::string strTemplate = strDir + "/vx" + "XXXXXX." + strExtension;
    const int fd = mkstemps(strTemplate.data(), static_cast<int>(strExtension.size() + 1));
    if (fd < 0)
        return nullptr;
    FILE* pFile = fdopen(fd, "wb");
    if (pFile == nullptr)
    {
        close(fd);
        unlink(strTemplate.c_str());
        return nullptr;
    }
    strPath = strTemplate;
    return pFile;
}

uint32_t CvxDownloadTable::Add(std::unique_ptr<EntityDownload> p)
{
    while (m_idNext == 0 || m_map.count(m_idNext) != 0)
        ++m_idNext;
    const uint32_t id = m_idNext++;
    m_map.emplace(id, std::move(p));
    return id;
}

EntityDownload* CvxDownloadTable::Find(uint32_t id) const
{
    const auto it = m_map.find(id);
    return it == m_map.end() ? nullptr : it->second.get();
}

uint32_t CvxDownloadTable::FindUnbound(const std::string& strName) const
{
    for (const auto& [id, p] : m_map)
        if (!p->fBound && strcasecmp(p->strName.c_str(), strName.c_str()) == 0)
            return id;
    return 0;
}

void CvxDownloadTable::Remove(uint32_t id)
{
    m_map.erase(id);
}

void CvxDownloadTable::RemoveInstance(NPP npp)
{
    for (auto it = m_map.begin(); it != m_map.end();)
    {
        EntityDownload& d = *it->second;
        if (d.npp != npp)
        {
            ++it;
            continue;
        }
        // A file handed to the player is the player's; one still being fetched goes.
        const bool bHandedOver = d.fBound && d.pStream == nullptr;
        if (d.pFile != nullptr)
            std::fclose(d.pFile);
        if (!bHandedOver && !d.strTempPath.empty())
            unlink(d.strTempPath.c_str());
        it = m_map.erase(it);
    }
}

CSubclassedWnd::CSubclassedWnd(NPWindowHooks* pHooks, uint32_t hwnd) : m_pHooks(pHooks), m_hwnd(hwnd)
{
    if (pHooks == nullptr || pHooks->hook == nullptr || hwnd == 0)
        return;
    if (g_pHooked == nullptr)
        g_pHooked = new std::set<uint32_t>;
    if (!g_pHooked->insert(hwnd).second)
        return;
    m_uCookie = pHooks->hook(pHooks->host, hwnd, &CSubclassedWnd::Dispatch, this);
    if (m_uCookie == 0)
        g_pHooked->erase(hwnd);
}

CSubclassedWnd::~CSubclassedWnd()
{
    if (m_uCookie == 0)
        return;
    if (m_pHooks->unhook != nullptr)
        m_pHooks->unhook(m_pHooks->host, m_uCookie);
    g_pHooked->erase(m_hwnd);
    if (g_pHooked->empty())
    {
        delete g_pHooked;
        g_pHooked = nullptr;
    }
}

uint32_t CSubclassedWnd::Dispatch(void* pData, uint32_t message, uint32_t wParam, uint32_t lParam,
                                  NPPreviousProc previous, void* pPrevious)
{
    return static_cast<CSubclassedWnd*>(pData)->WindowProc(message, wParam, lParam, previous, pPrevious);
}

NPRect32 BrowserWindowRect(NPWindowHooks* pHooks, uint32_t hwnd)
{
    NPRect32 rc{0, 0, 0, 0};
    if (pHooks == nullptr || pHooks->windowRect == nullptr || !pHooks->windowRect(pHooks->host, hwnd, &rc))
        return {0, 0, 0, 0};
    return rc;
}

uint32_t BrowserTopLevel(NPWindowHooks* pHooks, uint32_t hwnd)
{
    if (pHooks == nullptr || pHooks->parentOf == nullptr)
        return hwnd;
    // A browser's tree is shallow; the bound keeps a parent cycle from holding the thread.
    for (int i = 0; i < 256; ++i)
    {
        const uint32_t hwndParent = pHooks->parentOf(pHooks->host, hwnd);
        if (hwndParent == 0 || hwndParent == hwnd)
            break;
        hwnd = hwndParent;
    }
    return hwnd;
}

namespace
{
bool SameRect(const NPRect32& a, const NPRect32& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Moves the window to (1, 1) in its parent, the parent's size less the margins, without repainting.
void FitIntoParent(NPWindowHooks* pHooks, uint32_t hwnd, const NPRect32& rcParent, int32_t cxLess,
                   int32_t cyLess)
{
    if (pHooks == nullptr || pHooks->moveWindow == nullptr)
        return;
    const int32_t cx = std::max(rcParent.right - rcParent.left - cxLess, 0);
    const int32_t cy = std::max(rcParent.bottom - rcParent.top - cyLess, 0);
    pHooks->moveWindow(pHooks->host, hwnd, 1, 1, cx, cy);
}
} // namespace

CPluginParentWnd::CPluginParentWnd(NPWindowHooks* pHooks, NPWindowSystem& ws, uint32_t hwndParent,
                                   uint32_t hwndPlugin)
    : CSubclassedWnd(pHooks, hwndParent), m_ws(ws), m_hwndPlugin(hwndPlugin)
{
}

uint32_t CPluginParentWnd::WindowProc(uint32_t message, uint32_t wParam, uint32_t lParam,
                                      NPPreviousProc previous, void* pPrevious)
{
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && wParam == kSpaceKey)
    {
        // The player's own key: the page does not scroll.
        if (m_hwndFrame != 0)
            m_ws.net->Post(m_hwndFrame, message, kSpaceKey, lParam);
        return 0;
    }
    const uint32_t uResult = previous(pPrevious, message, wParam, lParam);
    if (message == NPWM_SIZE)
    {
        const NPRect32 rcParent = BrowserWindowRect(Hooks(), Window());
        if (!SameRect(rcParent, BrowserWindowRect(Hooks(), m_hwndPlugin)))
            FitIntoParent(Hooks(), m_hwndPlugin, rcParent, 4, 2);
    }
    return uResult;
}

CPluginWnd::CPluginWnd(PluginInstance& instance, NPWindowSystem& ws, uint32_t hwndPlugin, int16_t iLevel)
    : CSubclassedWnd(ws.windows, hwndPlugin), m_instance(instance), m_ws(ws), m_iLevel(iLevel)
{
    m_hwndLocal = ws.bus->CreateWindow(
        [this](const SvxMessage& msg, const SvxCopyData* pCopy) { return Handle(msg, pCopy); }, false);
    m_hwndGlobal = ws.net->Publish(m_hwndLocal);
    if (ws.windows != nullptr && ws.windows->parentOf != nullptr)
        if (const uint32_t hwndParent = ws.windows->parentOf(ws.windows->host, hwndPlugin); hwndParent != 0)
            m_pParent = std::make_unique<CPluginParentWnd>(ws.windows, ws, hwndParent, hwndPlugin);
}

void CPluginWnd::SetFrame(uint32_t hwnd)
{
    m_hwndFrame = hwnd;
    if (m_pParent)
        m_pParent->SetFrame(hwnd);
}

void CPluginWnd::OnSize()
{
    if (m_iLevel < 4 && !g_fMovingSelf && m_pParent)
    {
        const NPRect32 rcParent = BrowserWindowRect(Hooks(), m_pParent->Window());
        if (!SameRect(rcParent, BrowserWindowRect(Hooks(), Window())))
        {
            g_fMovingSelf = true;
            FitIntoParent(Hooks(), Window(), rcParent, 4, 2);
            g_fMovingSelf = false;
        }
    }
    PostToPlayer(ToPlayer::kFollowAdapterWindow, 0, 0);
}

void CPluginWnd::WindowChanged()
{
    NPWindowHooks* pHooks = Hooks();
    if (m_iLevel >= 4 || pHooks == nullptr || pHooks->parentOf == nullptr)
    {
        PostToPlayer(ToPlayer::kFollowAdapterWindow, 0, 0);
        return;
    }
    const uint32_t hwndParent = pHooks->parentOf(pHooks->host, Window());
    if (hwndParent != 0 && (!m_pParent || hwndParent != m_pParent->Window()))
    {
        m_pParent.reset();
        m_pParent = std::make_unique<CPluginParentWnd>(pHooks, m_ws, hwndParent, Window());
        m_pParent->SetFrame(m_hwndFrame);
        PostToPlayer(kPluginParentChanged, 0, hwndParent);
        FitIntoParent(pHooks, Window(), BrowserWindowRect(pHooks, hwndParent), 2, 2);
    }
    OnSize();
}

uint32_t CPluginWnd::WindowProc(uint32_t message, uint32_t wParam, uint32_t lParam, NPPreviousProc previous,
                                void* pPrevious)
{
    switch (message)
    {
    case NPWM_PAINT:
        // The player draws the view; the status text is drawn only by the progress drawing.
        if (m_hwndFrame != 0)
        {
            PostToPlayer(ToPlayer::kRepaintView, 0, 0);
            ShowPlayerView();
        }
        return 0;
    case NPWM_SIZE:
        OnSize();
        return 0;
    default:
        return previous(pPrevious, message, wParam, lParam);
    }
}

void CPluginWnd::ShowPlayerView()
{
    if (!m_viewShare.IsOpen() && !m_viewShare.Open(m_hwndGlobal))
        return;
    CvxCanvas* pCanvas = m_instance.pWindow != nullptr ? m_instance.pWindow->canvas : nullptr;
    if (pCanvas == nullptr || !m_viewShare.Read(m_view, m_view.uSequence))
        return;
    // The player's frame is a child at the window's origin; what lies outside the window is cut off.
    const int32_t cx = std::min(m_view.cWidth, pCanvas->Width());
    const int32_t cy = std::min(m_view.cHeight, pCanvas->Height());
    for (int32_t y = 0; y < cy; ++y)
    {
        const uint8_t* pb = m_view.abRGB.data() + size_t(y) * size_t(m_view.cWidth) * 3;
        const std::span<SvxRGBA> row = pCanvas->Row(y);
        for (int32_t x = 0; x < cx; ++x, pb += 3)
            row[size_t(x)] = SvxRGBA{pb[0], pb[1], pb[2], 255};
    }
}

CPluginWnd::~CPluginWnd()
{
    // The name of the shared view goes with the window, also when the player could not remove it.
    m_viewShare.Remove();
    if (m_hwndGlobal != 0)
        CvxNamedMapping::Remove(ViewShareMappingName(m_hwndGlobal));
    m_pParent.reset();
    for (const auto& [hEntity, atom] : m_aPathAtoms)
        m_ws.atoms->DeleteAtom(atom);
    if (m_hwndGlobal != 0)
        m_ws.net->Withdraw(m_hwndGlobal);
    m_ws.bus->DestroyWindow(m_hwndLocal);
}

void CPluginWnd::RememberPathAtom(uint32_t hEntity, uint16_t atom)
{
    const auto [it, bNew] = m_aPathAtoms.emplace(hEntity, atom);
    if (!bNew)
    {
        m_ws.atoms->DeleteAtom(it->second);
        it->second = atom;
    }
}

bool CPluginWnd::PostToPlayer(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    return m_hwndFrame != 0 && m_ws.net->Post(m_hwndFrame, message, wParam, lParam);
}

uint32_t CPluginScriptPlayer::Frame() const
{
    return m_instance.pAdapterWindow ? m_instance.pAdapterWindow->Frame() : 0;
}

uint32_t CPluginScriptPlayer::Send(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    const uint32_t hwnd = Frame();
    return hwnd != 0 ? m_instance.pAdapterWindow->WindowSystem().net->Send(hwnd, message, wParam, lParam) : 0;
}

bool CPluginScriptPlayer::Post(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    return m_instance.pAdapterWindow && m_instance.pAdapterWindow->PostToPlayer(message, wParam, lParam);
}

uint32_t CPluginScriptPlayer::SendCopyData(uint32_t uKind, const uint8_t* pb, uint32_t cb)
{
    const uint32_t hwnd = Frame();
    if (hwnd == 0)
        return 0;
    CPluginWnd& wnd = *m_instance.pAdapterWindow;
    return wnd.WindowSystem().net->SendCopyData(hwnd, wnd.Global(), uKind, pb, cb);
}

SvxEntityPositionRecord& CPluginScriptPlayer::EntityPositionReply()
{
    return m_instance.pAdapterWindow ? m_instance.pAdapterWindow->EntityPositionReply() : m_noReply;
}

uint32_t CPluginWnd::FetchEntity(uint16_t atom, uint32_t hEntity)
{
    std::string strUrl;
    if (!m_ws.atoms->GetAtomName(atom, strUrl))
        return 0;
    auto p = std::make_unique<EntityDownload>();
    p->strName = DownloadName(strUrl);
    p->hEntity = hEntity;
    p->npp = m_instance.npp;
    p->hwndFrame = m_hwndFrame;
    p->pFile = CreateTempFile(AdapterTempFolder(), SafeExtension(p->strName, "tmp"), p->strTempPath);
    uint32_t id = 0;
    if (p->pFile != nullptr)
        id = Downloads().Add(std::move(p));
    const NPError err = g_pBrowser != nullptr && g_pBrowser->geturl != nullptr
                            ? g_pBrowser->geturl(m_instance.npp, strUrl.c_str(), nullptr)
                            : NPError(NPERR_GENERIC_ERROR);
    // Without a file the entity could never be completed: it fails as a refused URL does.
    if (err != NPERR_NO_ERROR || id == 0)
        PostToPlayer(ToPlayer::kEntityFetchFailed, 2, hEntity);
    return id;
}

uint32_t CPluginWnd::Handle(const SvxMessage& msg, const SvxCopyData* pCopy)
{
    if (msg.message == WM_COPYDATA)
    {
        if (pCopy == nullptr)
            return 0;
        if (pCopy->uKind == CopyKind::kViewpointMove)
        {
            const auto r = DecodeViewpointRecord(pCopy->pb, pCopy->cb);
            if (!r)
                return 0;
            if (m_instance.pScript)
                m_instance.pScript->OnViewpointMove(*r);
            return 1;
        }
        if (pCopy->uKind == CopyKind::kEntityPosition)
        {
            const auto r = DecodeEntityPositionRecord(pCopy->pb, pCopy->cb);
            if (!r)
                return 0;
            m_entityPosition = *r;
            return 1;
        }
        return 0;
    }
    if (m_instance.pLinks)
        if (const auto r =
                m_instance.pLinks->Request(msg.message, msg.wParam, msg.lParam, m_instance.strLinkBase))
            return *r;
    switch (msg.message)
    {
    case ToAdapter::kStatusText:
    {
        std::string str;
        if (m_ws.atoms->GetAtomName(static_cast<uint16_t>(msg.wParam), str))
            Status(m_instance.npp, str.substr(0, 255));
        return 0;
    }
    case AddInToAdapter::kVideoMemoryWarning:
        ShowProgress(m_instance, kProgressCannotLaunch, {});
        if (m_ws.messageBox != nullptr)
            m_ws.messageBox(kVideoMemoryWarningText, kCaption);
        return 0;
    case ToAdapter::kFetchEntity:
        return FetchEntity(static_cast<uint16_t>(msg.wParam), msg.lParam);
    case ToAdapter::kCreateEntityComplete:
    {
        if (m_instance.pScript)
            m_instance.pScript->OnPlayerNotification(msg.message, msg.wParam, msg.lParam);
        // The player has read the path by now: its atom can go.
        const auto it = m_aPathAtoms.find(msg.lParam);
        if (it != m_aPathAtoms.end())
        {
            m_ws.atoms->DeleteAtom(it->second);
            m_aPathAtoms.erase(it);
        }
        return 0;
    }
    case ToAdapter::kReleaseEntityFile:
    {
        EntityDownload* pDl = Downloads().Find(msg.lParam);
        if (pDl == nullptr || pDl->npp != m_instance.npp)
            return 0;
        if (pDl->fBound && pDl->pStream == nullptr)
        {
            // Already handed to the player, which owns the file now.
            Downloads().Remove(msg.lParam);
            return 0;
        }
        if (pDl->pFile != nullptr)
        {
            std::fclose(pDl->pFile);
            pDl->pFile = nullptr;
        }
        unlink(pDl->strTempPath.c_str());
        if (pDl->pStream != nullptr)
        {
            NPStream* pStream = pDl->pStream;
            Downloads().Remove(msg.lParam);
            DestroyBrowserStream(m_instance.npp, pStream, NPRES_USER_BREAK);
        }
        else
            pDl->fCancelled = true; // its stream is refused when it comes
        return 0;
    }
    case ToAdapter::kGetMovementValues:
    {
        // Without an observer every value is 0.
        const SvxMovementRecord r =
            m_instance.pScript ? m_instance.pScript->MovementValues() : SvxMovementRecord{};
        const auto bytes = EncodeMovementRecord(r);
        if (m_hwndFrame != 0)
            m_ws.net->SendCopyData(m_hwndFrame, m_hwndGlobal, CopyKind::kMovementInput, bytes.data(),
                                   static_cast<uint32_t>(bytes.size()));
        return 0;
    }
    default:
        // ActivateEntity, RXLEvent, MouseEnter and MouseLeave go to the page's observer.
        if (m_instance.pScript)
            m_instance.pScript->OnPlayerNotification(msg.message, msg.wParam, msg.lParam);
        return 0;
    }
}

} // namespace Quillomere

using namespace Quillomere;

namespace
{
PluginInstance* InstanceOf(NPP npp)
{
    return npp != nullptr ? static_cast<PluginInstance*>(npp->pdata) : nullptr;
}

// Completes an entity download whose stream ended: the file goes to the player.
void FinishEntity(uint32_t id)
{
    EntityDownload* pDl = Downloads().Find(id);
    NPWindowSystem* pWs = WindowSystem();
    if (pDl == nullptr)
        return;
    if (pDl->pFile != nullptr)
    {
        std::fclose(pDl->pFile);
        pDl->pFile = nullptr;
    }
    pDl->pStream = nullptr;
    PluginInstance* pInst = InstanceOf(pDl->npp);
    if (pWs == nullptr || pInst == nullptr || !pInst->pAdapterWindow)
        return;
    CPluginWnd& wnd = *pInst->pAdapterWindow;
    const uint16_t atom = pWs->atoms->AddAtom(pDl->strTempPath);
    if (atom != 0 && wnd.PostToPlayer(ToPlayer::kEntityFileReady, atom, pDl->hEntity))
        wnd.RememberPathAtom(pDl->hEntity, atom);
    else if (atom != 0)
        pWs->atoms->DeleteAtom(atom);
}

// DDE with the browser: one server, which registers the page-link scheme when it is the first.
void StartDde()
{
    NPWindowSystem* pWs = WindowSystem();
    if (g_pDde != nullptr || pWs == nullptr || pWs->bus == nullptr || pWs->net == nullptr ||
        pWs->atoms == nullptr)
        return;
    CvxSocketBus* pNet = pWs->net;
    g_pRelay =
        new CvxPageLinkRelay(*pWs->atoms, [pNet](uint32_t hwnd, uint32_t message, uint32_t w, uint32_t l)
                             { return pNet->Post(hwnd, message, w, l); });
    std::string strTemp = AdapterTempFolder();
    if (strTemp.empty())
        strTemp = SystemTempFolder();
    // The browser and this library share the browser's bus: DDE names are atoms of that bus.
    g_pDde = new CvxPluginDde(
        *pWs->bus, *pWs->bus, DdeLinksOverBus(*pWs->bus),
        [](const std::string& strUrl)
        {
            if (g_pRelay != nullptr)
                g_pRelay->RunPageCommands(strUrl);
        },
        strTemp);
    g_pDdeObject = &g_pDde->CreateObject();
    if (g_pDde->Objects().size() == 1)
        g_pDde->RegisterScheme(*g_pDdeObject);
}

void EndDde()
{
    if (g_pDde != nullptr)
    {
        if (g_pDde->Objects().size() == 1)
            g_pDde->UnregisterScheme(*g_pDdeObject);
        g_pDde->DeleteObject(*g_pDdeObject);
        g_pDdeObject = nullptr;
        // What the conversations' ends left on the bus is served before the exchange goes.
        SvxMessage msg;
        if (NPWindowSystem* pWs = WindowSystem(); pWs != nullptr && pWs->bus != nullptr)
            pWs->bus->Peek(msg, false);
        delete g_pDde;
        g_pDde = nullptr;
    }
    delete g_pRelay;
    g_pRelay = nullptr;
}
} // namespace

extern "C"
{

    NPError NPP_Initialize()
    {
        const uint8_t major = g_pBrowser != nullptr ? static_cast<uint8_t>(g_pBrowser->version >> 8) : 0;
        const uint8_t minor = g_pBrowser != nullptr ? static_cast<uint8_t>(g_pBrowser->version & 0xff) : 0;
        if (major == 0 && minor == 6)
            g_iLevel = 2;
        else if (major == 0 && minor == 9)
            g_iLevel = 3;
        else
            g_iLevel = 4;
        StartDde();
        return NPERR_NO_ERROR;
    }

    void NPP_Shutdown()
    {
        EndDde();
        delete g_pDownloads;
        g_pDownloads = nullptr;
        if (g_pPrivateFolder != nullptr)
        {
            rmdir(g_pPrivateFolder->c_str());
            delete g_pPrivateFolder;
            g_pPrivateFolder = nullptr;
        }
    }

    NPError NPP_New(NPMIMEType, NPP instance, uint16_t mode, int16_t argc, char* argn[], char* argv[],
                    NPSavedData*)
    {
        if (instance == nullptr)
            return NPERR_INVALID_INSTANCE_ERROR;
        void* pv = g_pBrowser != nullptr && g_pBrowser->memalloc != nullptr
                       ? g_pBrowser->memalloc(sizeof(PluginInstance))
                       : nullptr;
        if (pv == nullptr)
            return NPERR_OUT_OF_MEMORY_ERROR;
        auto* pInst = new (pv) PluginInstance;
        instance->pdata = pInst;
        pInst->npp = instance;
        if (NPWindowSystem* pWs = WindowSystem(); pWs != nullptr && pWs->atoms != nullptr)
        {
            pInst->pScriptPlayer = std::make_unique<CPluginScriptPlayer>(*pInst, *pWs->atoms);
            pInst->pScript = std::make_unique<CvxPageScript>(*pInst->pScriptPlayer);
        }
        pInst->uMode = mode;
        pInst->bar = DefaultBarSettings();
        for (int16_t i = 0; i < argc && argn != nullptr && argv != nullptr; ++i)
        {
            const char* pszName = argn[i];
            const char* pszValue = argv[i] != nullptr ? argv[i] : "";
            if (EqualNoCase(pszName, "src"))
            {
                if (pInst->strName.empty())
                    pInst->strName = FileTitle(pszValue).substr(0, kNameMax);
            }
            else if (EqualNoCase(pszName, "name"))
                pInst->strName = std::string(pszValue).substr(0, kNameMax);
            else if (EqualNoCase(pszName, "HideFrame"))
                pInst->bar.fHideFrame = std::atoi(pszValue) != 0;
            else if (EqualNoCase(pszName, "HideMovementBar"))
                pInst->bar.fHideMovementBar = std::atoi(pszValue) != 0;
            else if (EqualNoCase(pszName, "BarSize"))
                pInst->bar.iBarSize = static_cast<int16_t>(std::atoi(pszValue));
            else if (EqualNoCase(pszName, "BarBackgroundHue"))
                pInst->bar.dBarBackgroundHue = std::atof(pszValue);
            else if (EqualNoCase(pszName, "BarBackgroundSat"))
                pInst->bar.dBarBackgroundSat = std::atof(pszValue);
            else if (EqualNoCase(pszName, "BarBackgroundVal"))
                pInst->bar.dBarBackgroundVal = std::atof(pszValue);
            else if (EqualNoCase(pszName, "BarForegroundHue"))
                pInst->bar.dBarForegroundHue = std::atof(pszValue);
            else if (EqualNoCase(pszName, "BarForegroundSat"))
                pInst->bar.dBarForegroundSat = std::atof(pszValue);
            else if (EqualNoCase(pszName, "BarForegroundVal"))
                pInst->bar.dBarForegroundVal = std::atof(pszValue);
        }
        pInst->strTempFolder = AdapterTempFolder();
        if (NPWindowSystem* pWs = WindowSystem(); pWs != nullptr && pWs->atoms != nullptr)
            pInst->pLinks =
                std::make_unique<CvxPluginLinkService>(instance, *pWs->atoms, g_pBrowser, g_iLevel);
        return NPERR_NO_ERROR;
    }

    NPError NPP_Destroy(NPP instance, NPSavedData**)
    {
        if (instance == nullptr)
            return NPERR_INVALID_INSTANCE_ERROR;
        PluginInstance* pInst = InstanceOf(instance);
        if (pInst == nullptr)
            return NPERR_NO_ERROR;
        StopInstancePlayer(*pInst);
        if (pInst->pScript)
            pInst->pScript->OnDestroyed();
        if (pInst->pWorldStream != nullptr && pInst->pWorldStream->pdata != nullptr)
            static_cast<StreamRecord*>(pInst->pWorldStream->pdata)->pInstance = nullptr;
        Downloads().RemoveInstance(instance);
        pInst->pAdapterWindow.reset();
        pInst->pLinks.reset();
        DeleteWorldFile(*pInst);
        pInst->~PluginInstance();
        if (g_pBrowser != nullptr && g_pBrowser->memfree != nullptr)
            g_pBrowser->memfree(pInst);
        instance->pdata = nullptr;
        return NPERR_NO_ERROR;
    }

    NPError NPP_SetWindow(NPP instance, NPWindow* pWindow)
    {
        if (instance == nullptr)
            return NPERR_INVALID_INSTANCE_ERROR;
        PluginInstance* pInst = InstanceOf(instance);
        if (pWindow == nullptr || pInst == nullptr)
            return NPERR_GENERIC_ERROR;
        if (pWindow->window == 0)
        {
            if (pInst->pWindow != nullptr && pInst->pAdapterWindow)
            {
                StopInstancePlayer(*pInst);
                pInst->pAdapterWindow.reset();
            }
            pInst->pWindow = nullptr;
            return NPERR_NO_ERROR;
        }
        pInst->pWindow = pWindow;
        if (!pInst->pAdapterWindow)
        {
            NPWindowSystem* pWs = WindowSystem();
            if (pWs == nullptr || pWs->bus == nullptr || pWs->net == nullptr || pWs->atoms == nullptr)
                return NPERR_GENERIC_ERROR;
            pInst->pAdapterWindow = std::make_unique<CPluginWnd>(*pInst, *pWs, pWindow->window, g_iLevel);
            if (pInst->fWorldComplete && !pInst->process.Started())
                LaunchPlayer(*pInst);
        }
        else
            pInst->pAdapterWindow->WindowChanged();
        return NPERR_NO_ERROR;
    }

    NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* pStream, NPBool, uint16_t* pStype)
    {
        if (instance == nullptr)
            return NPERR_INVALID_INSTANCE_ERROR;
        PluginInstance* pInst = InstanceOf(instance);
        if (pInst == nullptr || pStream == nullptr)
            return NPERR_GENERIC_ERROR;
        auto* pRec = new (std::nothrow) StreamRecord;
        if (pRec == nullptr)
            return NPERR_OUT_OF_MEMORY_ERROR;
        pStream->pdata = pRec;
        const std::string strUrl = pStream->url != nullptr ? pStream->url : "";
        if (!pInst->fWorldComplete && pInst->pWorldStream == nullptr)
        {
            pRec->kind = EvxStreamKind::World;
            pRec->pInstance = pInst;
            pInst->pWorldStream = pStream;
            pInst->strWorldUrl = strUrl;
            const std::string strType = type != nullptr ? type : "";
            const size_t iDash = strType.rfind('-');
            const std::string strExt = SafeExtension(
                iDash == std::string::npos ? std::string() : "." + strType.substr(iDash + 1), "zem");
            pInst->pWorldFile = CreateTempFile(pInst->strTempFolder, strExt, pInst->strWorldPath);
            if (pInst->pWorldFile == nullptr)
            {
                pInst->pWorldStream = nullptr;
                delete pRec;
                pStream->pdata = nullptr;
                return NPERR_GENERIC_ERROR;
            }
            if (pStype != nullptr)
                *pStype = NP_ASFILE;
            return NPERR_NO_ERROR;
        }
        if (pInst->pLinks)
        {
            bool bDestroy = false;
            if (pInst->pLinks->BindStream(pStream, *pRec, bDestroy))
            {
                if (bDestroy)
                {
                    delete pRec;
                    pStream->pdata = nullptr;
                    DestroyBrowserStream(instance, pStream, NPRES_USER_BREAK);
                }
                return NPERR_NO_ERROR;
            }
        }
        const uint32_t id = Downloads().FindUnbound(DownloadName(strUrl));
        if (id != 0)
        {
            EntityDownload* pDl = Downloads().Find(id);
            if (pDl->fCancelled)
            {
                Downloads().Remove(id);
                delete pRec;
                pStream->pdata = nullptr;
                DestroyBrowserStream(instance, pStream, NPRES_USER_BREAK);
                return NPERR_NO_ERROR;
            }
            pRec->kind = EvxStreamKind::Entity;
            pRec->idDownload = id;
            pDl->pStream = pStream;
            pDl->fBound = true;
            return NPERR_NO_ERROR;
        }
        pRec->kind = EvxStreamKind::Other;
        return NPERR_NO_ERROR;
    }

    int32_t NPP_WriteReady(NPP instance, NPStream* pStream)
    {
        PluginInstance* pInst = InstanceOf(instance);
        const auto* pRec = pStream != nullptr ? static_cast<const StreamRecord*>(pStream->pdata) : nullptr;
        if (pRec != nullptr && pRec->kind == EvxStreamKind::UrlRead)
            return pInst != nullptr && pInst->pLinks ? pInst->pLinks->WriteReady(*pRec) : 0;
        return (1 << 28) - 1;
    }

    int32_t NPP_Write(NPP instance, NPStream* pStream, int32_t offset, int32_t len, void* pBuffer)
    {
        PluginInstance* pInst = InstanceOf(instance);
        auto* pRec = pStream != nullptr ? static_cast<StreamRecord*>(pStream->pdata) : nullptr;
        if (pInst == nullptr || pRec == nullptr || len < 0 || (len > 0 && pBuffer == nullptr))
            return -1;
        switch (pRec->kind)
        {
        case EvxStreamKind::World:
        {
            if (pRec->pInstance == nullptr || pInst->pWorldFile == nullptr)
                return -1;
            if (std::fwrite(pBuffer, 1, static_cast<size_t>(len), pInst->pWorldFile) !=
                static_cast<size_t>(len))
                return -1;
            const int64_t cbSoFar = static_cast<int64_t>(offset < 0 ? 0 : offset) + len;
            const std::string strUrl = pStream->url != nullptr ? pStream->url : "";
            if (pStream->end == 0)
                ShowProgress(*pInst, 0, strUrl, cbSoFar);
            else
                ShowProgress(*pInst,
                             static_cast<int32_t>(std::min<int64_t>(cbSoFar * 100 / pStream->end, 100)),
                             strUrl);
            return len;
        }
        case EvxStreamKind::UrlRead:
            return pInst->pLinks ? pInst->pLinks->Write(*pRec, len, pBuffer) : 0;
        case EvxStreamKind::Entity:
        {
            EntityDownload* pDl = Downloads().Find(pRec->idDownload);
            if (pDl == nullptr || pDl->pFile == nullptr)
                return -1;
            return std::fwrite(pBuffer, 1, static_cast<size_t>(len), pDl->pFile) == static_cast<size_t>(len)
                       ? len
                       : -1;
        }
        default:
            return 0;
        }
    }

    NPError NPP_DestroyStream(NPP instance, NPStream* pStream, NPReason reason)
    {
        if (instance == nullptr)
            return NPERR_INVALID_INSTANCE_ERROR;
        auto* pRec = pStream != nullptr ? static_cast<StreamRecord*>(pStream->pdata) : nullptr;
        if (pRec == nullptr)
            return NPERR_NO_ERROR;
        PluginInstance* pInst = InstanceOf(instance);
        if (pRec->kind == EvxStreamKind::World && pInst != nullptr && pRec->pInstance == pInst)
        {
            pInst->pWorldStream = nullptr;
            long cbWritten = -1;
            if (pInst->pWorldFile != nullptr)
            {
                cbWritten = std::ftell(pInst->pWorldFile);
                const bool bFlushed = std::fclose(pInst->pWorldFile) == 0;
                pInst->pWorldFile = nullptr;
                if (!bFlushed)
                    cbWritten = -1;
            }
            const bool bComplete = reason == NPRES_DONE && cbWritten >= 0 &&
                                   static_cast<uint64_t>(cbWritten) >= static_cast<uint64_t>(pStream->end);
            if (bComplete)
                // The file stays until the player reports ready or the instance goes, so that a launch that
                // waits for the window still finds it.
                LaunchPlayer(*pInst);
            else
                DeleteWorldFile(*pInst);
        }
        else if (pRec->kind == EvxStreamKind::Entity)
            FinishEntity(pRec->idDownload);
        else if ((pRec->kind == EvxStreamKind::UrlRead || pRec->hLink != 0) && pInst != nullptr &&
                 pInst->pLinks)
            pInst->pLinks->EndStream(*pRec, reason);
        pStream->pdata = nullptr;
        delete pRec;
        return NPERR_NO_ERROR;
    }

    void NPP_StreamAsFile(NPP, NPStream*, const char*) {}

    void NPP_Print(NPP, NPPrint* pPrint)
    {
        if (pPrint != nullptr && pPrint->mode == NP_FULL)
            pPrint->print.fullPrint.pluginPrinted = 0;
    }

    void NPP_URLNotify(NPP, const char*, NPReason, void*) {}

    NPError NP_GetEntryPoints(NPPluginFuncs* pFuncs)
    {
        if (pFuncs == nullptr)
            return NPERR_INVALID_FUNCTABLE_ERROR;
        pFuncs->version = 11;
        pFuncs->newp = NPP_New;
        pFuncs->destroy = NPP_Destroy;
        pFuncs->setwindow = NPP_SetWindow;
        pFuncs->newstream = NPP_NewStream;
        pFuncs->destroystream = NPP_DestroyStream;
        pFuncs->asfile = NPP_StreamAsFile;
        pFuncs->writeready = NPP_WriteReady;
        pFuncs->write = NPP_Write;
        pFuncs->print = NPP_Print;
        pFuncs->event = nullptr;
        g_pPlugin = pFuncs;
        return NPERR_NO_ERROR;
    }

    NPError NP_Initialize(NPNetscapeFuncs* pFuncs)
    {
        if (pFuncs == nullptr)
            return NPERR_INVALID_FUNCTABLE_ERROR;
        g_pBrowser = pFuncs;
        if ((pFuncs->version >> 8) != 0)
            return NPERR_INCOMPATIBLE_VERSION_ERROR;
        if ((pFuncs->version & 0xff) >= NPVERS_HAS_NOTIFICATION && g_pPlugin != nullptr)
        {
            g_pPlugin->urlnotify = NPP_URLNotify;
            g_pPlugin->javaClass = nullptr; // no Java classes of ours
        }
        return NPP_Initialize();
    }

    NPError NP_Shutdown()
    {
        NPP_Shutdown();
        g_pBrowser = nullptr;
        g_pPlugin = nullptr;
        return NPERR_NO_ERROR;
    }

} // extern "C"
