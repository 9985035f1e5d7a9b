// The control: site, activation, the world and entity downloads, the player's launch and stop, the adapter
// window's handling of what the player sends, ITembrax's members and their persistence, and the drawing.
#include "Control/zemctrl.h"

#include "Bus/mapping.h"
#include "Control/tembraxlib.h"
#include "Controls/settings.h"
#include "Shared/watcher.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace Quillomere
{

namespace
{
// The first caption goes with the failed launch, the second with the video memory warning.
constexpr const char* kDefaultCaption = "zemctl";
constexpr const char* kCaption = "Quillomere Tembrax";

// Joins surrogate pairs and replaces a lone surrogate with U+FFFD, so the result is valid UTF-8
// for any input. D83D DE00 becomes 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98
// 80.
std::string Utf8(std::u16string_view str)
{
    std::string s;
    for (size_t i = 0; i < str.size(); ++i)
    {
        uint32_t c = str[i];
        // The length is tested before the next unit is read, so a high surrogate at the end falls
        // through to the replacement. The increment inside the sum consumes the second half of the
        // pair.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < str.size() && str[i + 1] >= 0xDC00 && str[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (str[++i] - 0xDC00);
        else if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        // The shift binds tighter than the bitwise or, so 0xE9 gives 0xC0 | 3 = C3 and then 0x80 |
        // 0x29 = A9.
        if (c < 0x80)
            s += static_cast<char>(c);
        else if (c < 0x800)
        {
            s += static_cast<char>(0xC0 | c >> 6);
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
        else if (c < 0x10000)
        {
            s += static_cast<char>(0xE0 | c >> 12);
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
        else
        {
            s += static_cast<char>(0xF0 | c >> 18);
            s += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            s += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

// Atom and message texts are Latin-1, one byte per character.
std::u16string FromLatin1(const std::string& str)
{
    // The loop variable is unsigned because a signed char of 0xE9 would widen to 0xFFE9 instead of
    // 0x00E9.
    std::u16string s;
    for (unsigned char c : str)
        s += static_cast<char16_t>(c);
    return s;
}

// The way back loses information: a unit above 0xFF becomes '?', and a surrogate pair becomes two
// of them. Text made by FromLatin1 returns unchanged.
std::string Latin1(std::u16string_view str)
{
    std::string s;
    for (char16_t c : str)
        s += c < 0x100 ? static_cast<char>(c) : '?';
    return s;
}

// to_chars gives the shortest text that reads back as the same number and ignores the locale, so
// 0.1 is stored as "0.1" everywhere. It writes no terminating zero, hence the length taken from
// its end pointer.
std::string DoubleText(double d)
{
    char sz[64];
    const auto r = std::to_chars(sz, sz + sizeof(sz), d);
    return std::string(sz, r.ptr);
}
} // namespace

// Returns no value for an absent name, which loading needs to tell apart from an empty text.
std::optional<std::string> CvxPropertyBag::Read(std::string_view strName) const
{
    for (const auto& [strKey, strValue] : m_aValues)
        if (SettingNamesEqual(strKey, strName))
            return strValue;
    return std::nullopt;
}

// Replaces the value under a matching name and keeps the spelling first used, so a bag holds one
// entry per name and Read can stop at its first match.
void CvxPropertyBag::Write(std::string_view strName, std::string strValue)
{
    for (auto& [strKey, strOld] : m_aValues)
        if (SettingNamesEqual(strKey, strName))
        {
            strOld = std::move(strValue);
            return;
        }
    m_aValues.emplace_back(std::string(strName), std::move(strValue));
}

// Drops the previous file first, so a sink has at most one temporary file and cannot lose track of
// an older one. The extension comes from the URL, with the default as the fallback.
bool CFileSink::CreateFile(const std::string& strUrl, const char* pszDefaultExtension)
{
    RemoveFile();
    m_pFile = CreateDownloadFile(DownloadExtension(strUrl, pszDefaultExtension), m_strTempPath);
    return m_pFile != nullptr;
}

// A short write, for example on a full disk, is a failure, as is a write without an open file.
bool CFileSink::Write(const uint8_t* pb, size_t cb)
{
    return m_pFile != nullptr && std::fwrite(pb, 1, cb, m_pFile) == cb;
}

// fclose writes out what is still buffered, so a full disk may show up only here and the result
// has to be checked. The pointer is cleared even on failure, because the stream cannot be used
// after fclose. The file itself stays on disk.
bool CFileSink::CloseFile()
{
    if (m_pFile == nullptr)
        return false;
    const bool bFlushed = std::fclose(m_pFile) == 0;
    m_pFile = nullptr;
    return bFlushed;
}

// Closes before deleting and then forgets the path, so a second call does nothing and cannot
// delete a later file of the same name.
void CFileSink::RemoveFile()
{
    if (m_pFile != nullptr)
    {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    if (!m_strTempPath.empty())
    {
        unlink(m_strTempPath.c_str());
        m_strTempPath.clear();
    }
}

bool CWorldSink::SetUrl(const std::string& strUrl)
{
    return CreateFile(strUrl, "zem");
}

void CWorldSink::Done()
{
    // False also covers a file that was never created, so the player is not started on an
    // incomplete world.
    if (!CloseFile())
    {
        Failed();
        return;
    }
    // The transfer is over: stopping the player later has no download left to cancel.
    Close();
    // The sink keeps the file while the player uses it. It is deleted by the next Reset, which
    // Start reaches only after the old player has been stopped.
    m_ctrl.LaunchPlayer(TempPath());
}

void CWorldSink::Failed()
{
    // The status is set before closing. It stays until Reset, and OnDraw passes it on so the error
    // can be shown.
    Progress(kBindStatusFailed, 0, 0);
    Close();
}

// The byte counts change only in the data phase, so a failure leaves the last counts standing. A
// data notice with 0 bytes is stored without a redraw, while a failure redraws at once.
void CWorldSink::Progress(uint32_t uStatus, uint64_t cbProgress, uint64_t cbMax)
{
    m_uStatus = uStatus;
    if (uStatus >= kBindStatusBeginDownloadData && uStatus <= kBindStatusEndDownloadData)
    {
        m_cbProgress = cbProgress;
        m_cbMax = cbMax;
        if (cbProgress != 0)
            m_ctrl.Redraw();
    }
    else if (uStatus == kBindStatusFailed)
        m_ctrl.Redraw();
}

void CWorldSink::Reset()
{
    // The transfer is closed before its file goes, so it cannot deliver into a removed one. The
    // cleared status takes away an error left by the previous attempt.
    Close();
    RemoveFile();
    m_uStatus = 0;
    m_cbProgress = m_cbMax = 0;
}

bool CEntitySink::SetUrl(const std::string& strUrl)
{
    return CreateFile(strUrl, "kpc");
}

// Hands the finished file to the player. The path travels as an atom, which has to live until the
// player reports the entity complete, so it is kept by entity handle. When the message cannot be
// sent, both the atom and the file are removed here.
void CEntitySink::Done()
{
    if (!CloseFile())
    {
        Failed();
        return;
    }
    // The player owns the file from now on.
    const std::string strPath = TempPath();
    // The path was copied first because the sink gives up its file here and must not delete it
    // later.
    ReleaseFile();
    IvxZemSite* pSite = m_ctrl.m_pSite;
    if (pSite == nullptr)
        return;
    const uint16_t atom = pSite->Atoms().AddAtom(strPath);
    if (atom != 0 && pSite->Net().Post(m_hwndFrame, ToPlayer::kEntityFileReady, atom, m_hEntity))
    {
        // emplace leaves an existing entry alone. If handle 7 still holds an atom from an earlier
        // download, that atom is deleted and the new one takes its place, so one atom is held per
        // handle.
        auto [it, bNew] = m_ctrl.m_aPathAtoms.emplace(m_hEntity, atom);
        if (!bNew)
        {
            pSite->Atoms().DeleteAtom(it->second);
            it->second = atom;
        }
    }
    else
    {
        // Nobody will read it.
        if (atom != 0)
            pSite->Atoms().DeleteAtom(atom);
        unlink(strPath.c_str());
    }
}

void CEntitySink::Failed()
{
    // Uses the frame that asked for the entity, remembered when the sink was made, and not
    // whatever frame the control has now.
    if (m_ctrl.m_pSite != nullptr && m_hwndFrame != 0)
        m_ctrl.m_pSite->Net().Post(m_hwndFrame, ToPlayer::kEntityFetchFailed, 2, m_hEntity);
    Close();
}

CZEMCtrl::CZEMCtrl(CvxControlHost& host)
    : CvxControl(host, TembraxInterface(), TembraxEventInterface()),
      m_pWorld(std::make_unique<CWorldSink>(*this))
{
    // Two copies of the defaults: one that pages may change, and one that OnResetState restores.
    m_bar = DefaultBarSettings();
    m_barCreated = m_bar;
}

// Stops the player while the site, the world sink and the event sinks are still there, since
// stopping posts messages and fires events. Path atoms of entities that were not reported complete
// are deleted here. The site must outlive the control.
CZEMCtrl::~CZEMCtrl()
{
    StopPlayer();
    m_pWorld->CleanUp();
    m_pWorld.reset();
    m_aEntities.clear();
    if (m_pSite != nullptr)
    {
        for (const auto& [hEntity, atom] : m_aPathAtoms)
            m_pSite->Atoms().DeleteAtom(atom);
        // The published name is withdrawn before the window behind it goes, so no other process
        // can address a destroyed window.
        if (m_hwndGlobal != 0)
            m_pSite->Net().Withdraw(m_hwndGlobal);
        m_pSite->Bus().DestroyWindow(m_hwndLocal);
    }
    Destroy();
}

void CZEMCtrl::SetClientSite(IvxZemSite* pSite)
{
    if (m_pSite != nullptr || pSite == nullptr)
        return; // the site is set once
    m_pSite = pSite;
    m_pLinks = std::make_unique<CvxControlLinkService>(*pSite);
    // The handler captures this, so the window has to be destroyed no later than the control,
    // which the destructor does.
    m_hwndLocal = pSite->Bus().CreateWindow(
        [this](const SvxMessage& msg, const SvxCopyData* pCopy) { return Handle(msg, pCopy); }, false);
    // The global handle is what the player gets as its address for messages. If it is 0,
    // activation is refused.
    m_hwndGlobal = pSite->Net().Publish(m_hwndLocal);
}

bool CZEMCtrl::OnActivateInPlace()
{
    if (m_pSite == nullptr || m_hwndGlobal == 0)
        return false;
    const bool bWasActive = m_bInPlaceActive;
    // Set before Start, which does nothing in user mode while the control is inactive. A second
    // activation finds the flag set and leaves a running player alone.
    m_bInPlaceActive = true;
    if (!bWasActive)
        Start();
    return true;
}

void CZEMCtrl::OnHide()
{
    // The world's name is kept, so a later activation loads it again from the start.
    StopPlayer();
    m_bInPlaceActive = false;
}

void CZEMCtrl::OnDestroy()
{
    StopPlayer();
    m_bInPlaceActive = false;
}

void CZEMCtrl::OnResetState()
{
    // Changes the stored values only: a running player goes on, and nothing is downloaded until
    // the next start.
    m_strWorld.clear();
    m_bar = m_barCreated;
}

void CZEMCtrl::OnSize(SvxSize)
{
    PostToPlayer(ToPlayer::kFollowAdapterWindow, 0, 0);
}

// In user mode this leads to the player, directly for an empty world or a local folder and through
// a download otherwise. Outside user mode there is no player, and the control just reports ready
// state 4.
void CZEMCtrl::Start()
{
    if (m_pSite == nullptr)
        return;
    if (m_pSite->UserMode())
    {
        if (!m_bInPlaceActive)
            return;
        if (m_strWorld.empty())
        {
            LaunchPlayer({});
            return;
        }
        // Clears the error and the temporary file of the previous attempt before either path
        // below, so a local folder does not show an old failure.
        m_pWorld->Reset();
        const std::string strUrl = Utf8(m_strWorld);
        // A world on this machine that is a block set's folder is the player's to open where it is: there is
        // no single file to copy.
        std::string strLocal;
        // With an error code, a missing or unreadable path counts as no directory instead of
        // throwing.
        std::error_code ec;
        if (LocalPathOfUrl(strUrl, strLocal) && std::filesystem::is_directory(strLocal, ec))
        {
            LaunchPlayer(strLocal);
            return;
        }
        if (!m_pWorld->SetUrl(strUrl))
        {
            m_pWorld->Failed();
            return;
        }
        auto pFile = std::make_unique<CSinkMonikerFile>(*m_pWorld);
        // The reference is taken before ownership moves to the sink. Attaching comes before
        // opening, so a notification during Open finds the sink attached.
        CSinkMonikerFile& file = *pFile;
        m_pWorld->Attach(std::move(pFile));
        if (!file.Open(m_pSite->BindHost(), strUrl))
            m_pWorld->Failed();
        return;
    }
    if (m_iReadyState != 4)
        SetReadyState(4);
}

void CZEMCtrl::SetReadyState(int32_t iState)
{
    // Stored before the event fires, so a handler that reads the property gets the state it was
    // told about.
    m_iReadyState = iState;
    FireEvent(evxTxEvReadyStateChange, {CvxVariant::Long(iState)});
}

void CZEMCtrl::WorldChanged(std::u16string strWorld)
{
    // The new name is in place before StopPlayer fires its events, so handlers already read the
    // new world. Start then does nothing if the control is not active in user mode.
    m_strWorld = std::move(strWorld);
    StopPlayer();
    Start();
}

void CZEMCtrl::Redraw()
{
    if (Exists())
        Invalidate(true);
    if (m_pSite != nullptr)
        m_pSite->OnViewChange();
}

// Does nothing while a player process is held, so at most one runs per control. The ready state
// does not change here; it becomes 4 when the player reports its frame.
void CZEMCtrl::LaunchPlayer(const std::string& strWorldPath)
{
    if (m_pSite == nullptr || m_pProcess)
        return;
    const std::string strFolder = PlayerFolder();
    const uint32_t hwndTop = m_pSite->TopLevelWindow();
    if (hwndTop != 0)
        NotifyOrStartWatcher(m_pSite->Net(), strFolder, hwndTop, false);
    const std::string strProgram = PlayerProgram(strFolder);
    // The bar settings reach the player as arguments, so a property changed later counts from the
    // next launch.
    const auto aArgs = ControlArguments(m_hwndGlobal, m_bar, strWorldPath);
    auto pProcess = std::make_unique<CvxPlayerProcess>();
    if (!pProcess->Start(strProgram, aArgs, strFolder))
    {
        // Saved at once, because building the strings below may change errno.
        const int iError = errno;
        std::string strCommand = strProgram;
        for (const std::string& str : aArgs)
            strCommand += " " + str;
        // The cut texts take up to 1300 characters, the fixed text 50 and the number at most 11,
        // so 1361 fit and neither is shortened further.
        char sz[1400];
        std::snprintf(sz, sizeof(sz), "CreateProcess failed, code (%d), path(%s), directory(%s)", iError,
                      strCommand.substr(0, 1000).c_str(), strFolder.substr(0, 300).c_str());
        m_pSite->MessageBox(sz, kDefaultCaption);
        return;
    }
    // Stored only after a successful start, so a non-null process means the launch worked.
    m_pProcess = std::move(pProcess);
    Redraw();
}

// Returns the control to ready state 1 and drops everything tied to the running player. It may be
// called at any time, and a second call finds nothing to stop. The ready state event comes first
// and the last-frame event comes at the end.
void CZEMCtrl::StopPlayer()
{
    if (m_iReadyState != 1)
        SetReadyState(1);
    if (!m_pProcess)
    {
        // A download still under way fails: its error status shows until the next start.
        if (m_pWorld && m_pWorld->Attached())
            m_pWorld->Failed();
        return;
    }
    CvxSocketBus* pNet = m_pSite != nullptr ? &m_pSite->Net() : nullptr;
    CvxMessageBus* pBus = m_pSite != nullptr ? &m_pSite->Bus() : nullptr;
    // The namespace is written out because the plain name would find this member function instead.
    Quillomere::StopPlayer(
        *m_pProcess, m_hwndFrame,
        [&](uint32_t hwnd, uint32_t message) { return pNet != nullptr && pNet->Post(hwnd, message, 0, 0); },
        [&]
        {
            // The callback only peeks and dispatches nothing itself, so queued messages are not
            // handled through it halfway through the stop.
            SvxMessage msg;
            if (pBus != nullptr)
                pBus->Peek(msg, false);
        });
    m_pProcess.reset();
    // With the frame at 0, PostToPlayer and SendToPlayer do nothing and OnDraw goes back to
    // drawing for itself.
    m_hwndFrame = 0;
    m_bCannotLaunch = false;
    if (m_pWorld && m_pWorld->Attached())
        m_pWorld->Failed();
    if (m_pLinks)
        m_pLinks->RemoveAll();
    m_aEntities.clear();
    // Fired last, when the process and frame are already gone, so a handler sees a stopped
    // control. It fires only if a process existed, whereas the ready state event does not depend
    // on one.
    FireEvent(evxTxEvAfterLastFrame, {});
}

void CZEMCtrl::OnPlayerReady(uint32_t hwndFrame)
{
    // An engine that could not start answers without a frame and ends; there is nothing to talk to.
    if (hwndFrame == 0 || !m_pProcess || m_pSite == nullptr)
        return;
    // The frame is stored before any event, so a script's handler can already call the player.
    // Ready state 4 is announced before the first-frame event.
    m_hwndFrame = hwndFrame;
    m_pSite->OnViewChange();
    if (m_iReadyState != 4)
        SetReadyState(4);
    if (!m_strWorld.empty())
    {
        IvxAtomTable& atoms = m_pSite->Atoms();
        const std::string strWorld = Latin1(m_strWorld);
        // Atom names have a maximum length, so a longer name is cut to fit. An atom of 0 means it
        // could not be added, and nothing is posted.
        const uint16_t atomWorld = atoms.AddAtom(strWorld.substr(0, kAtomNameMax));
        if (atomWorld != 0)
            PostToPlayer(ToPlayer::kSetWorldName, 0, atomWorld);
        // The base is worked out from the whole name and cut afterwards; cutting first could
        // change the result.
        const uint16_t atomBase = atoms.AddAtom(LinkBaseOf(strWorld, false).substr(0, kAtomNameMax));
        if (atomBase != 0)
            PostToPlayer(ToPlayer::kSetLinkBase, 0, atomBase);
    }
    FireEvent(evxTxEvBeforeFirstFrame, {});
    // Size changes before this moment were dropped for want of a frame, so the player is told once
    // to take up the current window.
    PostToPlayer(ToPlayer::kFollowAdapterWindow, 0, 0);
}

// False when there is no frame yet or any more, so callers need no check of their own before
// posting.
bool CZEMCtrl::PostToPlayer(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    return m_pSite != nullptr && m_hwndFrame != 0 &&
           m_pSite->Net().Post(m_hwndFrame, message, wParam, lParam);
}

// 0 is returned without a frame too, so a caller cannot tell a missing player from an answer of 0.
uint32_t CZEMCtrl::SendToPlayer(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    if (m_pSite == nullptr || m_hwndFrame == 0)
        return 0;
    return m_pSite->Net().Send(m_hwndFrame, message, wParam, lParam);
}

uint32_t CZEMCtrl::CScriptPlayer::SendCopyData(uint32_t uKind, const uint8_t* pb, uint32_t cb)
{
    // The frame is set only in OnPlayerReady, which requires a site, and the site is not taken
    // away again. That is why the site is used below without a check.
    if (Frame() == 0)
        return 0;
    return m_ctrl.m_pSite->Net().SendCopyData(m_ctrl.m_hwndFrame, m_ctrl.m_hwndGlobal, uKind, pb, cb);
}

// Starts the download of one entity file and answers with an id the player later uses to release
// it. An answer of 0 means no download was recorded. The entity handle is separate: it says which
// entity the result is for.
uint32_t CZEMCtrl::FetchEntity(uint16_t atom, uint32_t hEntity)
{
    std::string strUrl;
    if (m_pSite == nullptr || !m_pSite->Atoms().GetAtomName(atom, strUrl))
        return 0;
    auto p = std::make_unique<CEntitySink>(*this, hEntity, m_hwndFrame);
    CEntitySink& sink = *p;
    if (!sink.SetUrl(strUrl))
    {
        PostToPlayer(ToPlayer::kEntityFetchFailed, 2, hEntity);
        return 0;
    }
    // 0 is reserved for refusal, and after the counter wraps an old id may still be in use. With
    // the counter at 0 and id 1 taken, the next download gets 2.
    while (m_idNextEntity == 0 || m_aEntities.count(m_idNextEntity) != 0)
        ++m_idNextEntity;
    const uint32_t id = m_idNextEntity++;
    // Entered before the transfer is opened, so the map owns the sink by the time notifications
    // can arrive.
    m_aEntities.emplace(id, std::move(p));
    auto pFile = std::make_unique<CSinkMonikerFile>(sink);
    CSinkMonikerFile& file = *pFile;
    sink.Attach(std::move(pFile));
    // A failed open is reported by message, but the id is still returned. The closed sink stays in
    // the map until the player releases it or is stopped.
    if (!file.Open(m_pSite->BindHost(), strUrl))
    {
        PostToPlayer(ToPlayer::kEntityFetchFailed, 2, hEntity);
        sink.Close();
    }
    return id;
}

// Tries three receivers in turn: copied data by kind, then the link service, then the switch for
// the control's own messages. The result goes back to a sender that waits for it, and anything
// unrecognised gives 0.
uint32_t CZEMCtrl::Handle(const SvxMessage& msg, const SvxCopyData* pCopy)
{
    if (msg.message == WM_COPYDATA)
    {
        if (pCopy == nullptr)
            return 0;
        if (pCopy->uKind == CopyKind::kViewpointMove)
        {
            // A record that cannot be decoded is answered with 0 and fires no event; 1 confirms
            // that it was used.
            const auto r = DecodeViewpointRecord(pCopy->pb, pCopy->cb);
            if (!r)
                return 0;
            FireEvent(evxTxEvViewpointMove,
                      {CvxVariant::Long(r->x), CvxVariant::Long(r->y), CvxVariant::Long(r->z),
                       CvxVariant::Float(r->a), CvxVariant::Float(r->yaw), CvxVariant::Float(r->c)});
            return 1;
        }
        if (pCopy->uKind == CopyKind::kEntityPosition)
        {
            const auto r = DecodeEntityPositionRecord(pCopy->pb, pCopy->cb);
            if (!r)
                return 0;
            // Only stored, without an event: the record overwrites the one before, so it holds the
            // latest position received.
            m_entityPosition = *r;
            return 1;
        }
        return 0;
    }
    if (m_pLinks)
        if (const auto r = m_pLinks->Request(msg.message, msg.wParam, msg.lParam))
            return *r;
    switch (msg.message)
    {
    case ToAdapter::kStatusText:
    {
        std::string str;
        // The text is cut to 255 characters before the site gets it, and an unknown atom leaves
        // the status bar as it was.
        if (m_pSite != nullptr && m_pSite->Atoms().GetAtomName(static_cast<uint16_t>(msg.wParam), str))
            m_pSite->SetStatusText(str.substr(0, 255));
        return 0;
    }
    case ToAdapter::kPlayerReady:
        OnPlayerReady(msg.wParam);
        return 0;
    case AddInToAdapter::kVideoMemoryWarning:
        // Set before the redraw because OnDraw passes the flag on. It lasts until StopPlayer
        // clears it.
        m_bCannotLaunch = true;
        Redraw();
        if (m_pSite != nullptr)
            m_pSite->MessageBox(kVideoMemoryWarningText, kCaption);
        return 0;
    case ToAdapter::kPaletteChanged:
        if (m_pSite != nullptr)
            m_pSite->OnViewChange();
        return 0;
    case ToAdapter::kFetchEntity:
        return FetchEntity(static_cast<uint16_t>(msg.wParam), msg.lParam);
    case ToAdapter::kCreateEntityComplete:
    {
        // The entity handle is in the second parameter. Its path atom is no longer needed now, and
        // the event fires whether or not one was held.
        const auto it = m_aPathAtoms.find(msg.lParam);
        if (it != m_aPathAtoms.end() && m_pSite != nullptr)
        {
            m_pSite->Atoms().DeleteAtom(it->second);
            m_aPathAtoms.erase(it);
        }
        FireEvent(evxTxEvCreateEntityComplete, {CvxVariant::Long(static_cast<int32_t>(msg.lParam)),
                                                CvxVariant::Long(static_cast<int32_t>(msg.wParam))});
        return 0;
    }
    case ToAdapter::kActivateEntity:
        // The low 16 bits are taken as a signed number, so 0xFFFF reaches the script as -1.
        FireEvent(evxTxEvActivateEntity, {CvxVariant::Long(static_cast<int32_t>(msg.lParam)),
                                          CvxVariant::Short(static_cast<int16_t>(msg.wParam & 0xFFFF))});
        return 0;
    // An id that is not in the map erases nothing, so a repeated release does no harm.
    case ToAdapter::kReleaseEntityFile:
        // Only downloads of this control, by their id: anything else the player names is refused.
        m_aEntities.erase(msg.lParam);
        return 0;
    case AddInToAdapter::kRXLEvent:
        FireEvent(evxTxEvRXLEvent, {CvxVariant::Long(static_cast<int32_t>(msg.wParam)),
                                    CvxVariant::Long(static_cast<int32_t>(msg.lParam))});
        return 0;
    case ToAdapter::kGetMovementValues:
    {
        // The record starts at zero, and the handlers write through the references while the event
        // runs. Values nobody sets are sent as 0. The encoding must therefore come after the
        // event, and the record must stay alive until then.
        SvxMovementRecord r{};
        auto& v = r.values;
        FireEvent(evxTxEvGetMovementValues,
                  {CvxVariant::ShortRef(&v[0]), CvxVariant::ShortRef(&v[1]), CvxVariant::ShortRef(&v[2]),
                   CvxVariant::ShortRef(&v[3]), CvxVariant::ShortRef(&v[4]), CvxVariant::ShortRef(&v[5])});
        const auto bytes = EncodeMovementRecord(r);
        // The values travel back as a copied record and not as the result of this message, which
        // is 0.
        if (m_pSite != nullptr && m_hwndFrame != 0)
            m_pSite->Net().SendCopyData(m_hwndFrame, m_hwndGlobal, CopyKind::kMovementInput, bytes.data(),
                                        static_cast<uint32_t>(bytes.size()));
        return 0;
    }
    case ToAdapter::kMouseEnter:
        FireEvent(evxTxEvMouseEnter, {});
        return 0;
    case ToAdapter::kMouseLeave:
        FireEvent(evxTxEvMouseLeave, {});
        return 0;
    default:
        return 0;
    }
}

CvxVariant CZEMCtrl::OnGetProperty(int32_t iDispId)
{
    switch (iDispId)
    {
    case evxTxReadyState:
        return CvxVariant::Long(m_iReadyState);
    case evxTxWorld:
    case evxTxSRC:
        // World and SRC are two names for the same text, so setting either one changes both.
        return CvxVariant::String(m_strWorld);
    case evxTxHideMovementBar:
        return CvxVariant::Bool(m_bar.fHideMovementBar);
    case evxTxHideFrame:
        return CvxVariant::Bool(m_bar.fHideFrame);
    case evxTxBarSize:
        return CvxVariant::Short(m_bar.iBarSize);
    case evxTxBarBackgroundHue:
        return CvxVariant::Double(m_bar.dBarBackgroundHue);
    case evxTxBarBackgroundSat:
        return CvxVariant::Double(m_bar.dBarBackgroundSat);
    case evxTxBarBackgroundVal:
        return CvxVariant::Double(m_bar.dBarBackgroundVal);
    case evxTxBarForegroundHue:
        return CvxVariant::Double(m_bar.dBarForegroundHue);
    case evxTxBarForegroundSat:
        return CvxVariant::Double(m_bar.dBarForegroundSat);
    case evxTxBarForegroundVal:
        return CvxVariant::Double(m_bar.dBarForegroundVal);
    default:
        return {};
    }
}

void CZEMCtrl::OnSetProperty(int32_t iDispId, const CvxVariant& value)
{
    switch (iDispId)
    {
    case evxTxWorld:
    case evxTxSRC:
        // Restarts the player even if the text is the same as before. The bar settings below are
        // only stored and wait for the next launch.
        WorldChanged(std::u16string(value.AsString()));
        break;
    case evxTxHideMovementBar:
        m_bar.fHideMovementBar = value.AsBool();
        break;
    case evxTxHideFrame:
        m_bar.fHideFrame = value.AsBool();
        break;
    case evxTxBarSize:
        m_bar.iBarSize = value.AsShort();
        break;
    case evxTxBarBackgroundHue:
        m_bar.dBarBackgroundHue = value.AsDouble();
        break;
    case evxTxBarBackgroundSat:
        m_bar.dBarBackgroundSat = value.AsDouble();
        break;
    case evxTxBarBackgroundVal:
        m_bar.dBarBackgroundVal = value.AsDouble();
        break;
    case evxTxBarForegroundHue:
        m_bar.dBarForegroundHue = value.AsDouble();
        break;
    case evxTxBarForegroundSat:
        m_bar.dBarForegroundSat = value.AsDouble();
        break;
    case evxTxBarForegroundVal:
        m_bar.dBarForegroundVal = value.AsDouble();
        break;
    default:
        break; // the ready state is the control's own
    }
}

CvxVariant CZEMCtrl::OnInvoke(int32_t iDispId, std::span<const CvxVariant> a)
{
    // The arguments were checked against the method's parameters before the call: texts are BSTRs,
    // references point at their values.
    const auto text = [&](size_t i) { return Latin1(a[i].AsString()); };
    const auto flag = [&](size_t i) -> uint8_t { return a[i].AsBool() ? 1 : 0; };
    // A span of one over the caller's own variable, so the script call writes its result straight
    // to the caller.
    const auto longOut = [&](size_t i) { return std::span<int32_t>(a[i].AsLongRef(), 1); };
    const auto floatOut = [&](size_t i) { return std::span<float>(a[i].AsFloatRef(), 1); };
    CvxPageScript& s = m_script;
    switch (iDispId)
    {
    case evxTxSetTrigger:
        s.SetTrigger(text(0), a[1].AsShort());
        return {};
    case evxTxSetCounter:
        s.SetCounter(a[0].AsShort(), a[1].AsLong());
        return {};
    case evxTxModCounter:
        s.ModCounter(a[0].AsShort(), a[1].AsLong());
        return {};
    case evxTxSetMarker:
        s.SetMarker(a[0].AsShort(), a[1].AsShort());
        return {};
    case evxTxModMarker:
        s.ModMarker(a[0].AsShort(), a[1].AsShort());
        return {};
    case evxTxSetViewpoint:
        s.SetViewpoint(a[0].AsShort());
        return {};
    case evxTxCreateEntity:
        return CvxVariant::Long(s.CreateEntity(text(0)));
    case evxTxDeleteEntity:
        s.DeleteEntity(a[0].AsLong());
        return {};
    case evxTxSetEntityShowState:
        s.SetEntityShowState(a[0].AsLong(), flag(1));
        return {};
    case evxTxGetEntityShowState:
        return CvxVariant::Bool(s.GetEntityShowState(a[0].AsLong()));
    case evxTxSetEntityPosition:
        s.SetEntityPosition(a[0].AsLong(), a[1].AsLong(), a[2].AsLong(), a[3].AsLong(), a[4].AsFloat(),
                            a[5].AsFloat(), a[6].AsFloat());
        return {};
    case evxTxGetEntityPosition:
        // Argument 0 is the handle; arguments 1 to 6 are outputs, three whole numbers followed by
        // three floats.
        s.GetEntityPosition(a[0].AsLong(), longOut(1), longOut(2), longOut(3), floatOut(4), floatOut(5),
                            floatOut(6));
        return {};
    case evxTxGetVersion:
        s.GetVersion(longOut(0), longOut(1), longOut(2));
        return {};
    case evxTxSetEntityName:
        s.SetEntityName(a[0].AsLong(), text(1));
        return {};
    case evxTxEnableOnViewpointMove:
        s.EnableOnViewpointMove(flag(0));
        return {};
    case evxTxEnableOnActivateEntity:
        s.EnableOnActivateEntity(a[0].AsShort());
        return {};
    case evxTxSetViewpointPosition:
        s.SetViewpointPosition(a[0].AsLong(), a[1].AsLong(), a[2].AsLong(), a[3].AsFloat(), a[4].AsFloat(),
                               a[5].AsFloat());
        return {};
    case evxTxDoEntityGesture:
        s.DoEntityGesture(a[0].AsLong(), a[1].AsLong());
        return {};
    case evxTxGetTrigger:
        return CvxVariant::Short(s.GetTrigger(text(0)));
    case evxTxGetCounter:
        return CvxVariant::Long(s.GetCounter(a[0].AsShort()));
    case evxTxGetMarker:
        return CvxVariant::Short(s.GetMarker(a[0].AsShort()));
    case evxTxGetLongProperty:
        return CvxVariant::Long(s.GetLongProperty(text(0), text(1)));
    case evxTxSetLongProperty:
        s.SetLongProperty(text(0), text(1), a[2].AsLong());
        return {};
    case evxTxGetFloatProperty:
        return CvxVariant::Float(s.GetFloatProperty(text(0), text(1)));
    case evxTxSetFloatProperty:
        s.SetFloatProperty(text(0), text(1), a[2].AsFloat());
        return {};
    case evxTxGetStringProperty:
        // Texts from the player are Latin-1 and are widened byte by byte, the reverse of what is
        // done to the arguments.
        return CvxVariant::String(FromLatin1(s.GetStringProperty(text(0), text(1))));
    case evxTxSetStringProperty:
        s.SetStringProperty(text(0), text(1), text(2));
        return {};
    case evxTxGetBoolProperty:
        return CvxVariant::Bool(s.GetBoolProperty(text(0), text(1)));
    case evxTxSetBoolProperty:
        s.SetBoolProperty(text(0), text(1), flag(2));
        return {};
    case evxTxEnableGetMovementValues:
        s.EnableGetMovementValues(flag(0));
        return {};
    case evxTxEnableMouse:
        s.EnableMouse(flag(0));
        return {};
    default:
        return {};
    }
}

// Works in both directions over the same names. Loading replaces every exchanged setting, with a
// default where the bag has nothing usable, and neither starts nor stops the player. Values are
// therefore loaded before activation.
void CZEMCtrl::DoPropExchange(CvxPropertyBag& bag, bool bLoading)
{
    const auto exchangeString = [&](const char* pszName, std::u16string& str)
    {
        if (!bLoading)
        {
            bag.Write(pszName, Utf8(str));
            return;
        }
        const auto v = bag.Read(pszName);
        str = v ? FromLatin1(*v) : std::u16string();
    };
    // A missing name and a text that cannot be converted both give no value, so a BarSize of "abc"
    // ends up as the default, like an absent one.
    const auto read = [&](const char* pszName, EvxVarType eType) -> std::optional<CvxVariant>
    {
        const auto v = bag.Read(pszName);
        if (!v)
            return std::nullopt;
        CvxVariant out;
        if (VariantChangeType(out, CvxVariant::String(FromLatin1(*v)), eType) != evxDispOk)
            return std::nullopt;
        return out;
    };
    // True is saved as "-1", the automation value for true. An absent flag loads as false,
    // whatever it was before.
    const auto exchangeBool = [&](const char* pszName, bool& f)
    {
        if (!bLoading)
            bag.Write(pszName, f ? "-1" : "0");
        else
            f = read(pszName, evxVtBool).value_or(CvxVariant::Bool(false)).AsBool();
    };
    // The default is passed by value, so a caller may hand in the field itself and keep its
    // present value when the bag has none.
    const auto exchangeDouble = [&](const char* pszName, double& d, double dDefault)
    {
        if (!bLoading)
            bag.Write(pszName, DoubleText(d));
        else
            d = read(pszName, evxVtR8).value_or(CvxVariant::Double(dDefault)).AsDouble();
    };

    // Works on a copy, with SRC taking precedence. World is consulted only when SRC is empty, and
    // for the same reason saving a non-empty world writes SRC alone.
    std::u16string strWorld = m_strWorld;
    exchangeString("SRC", strWorld);
    if (strWorld.empty())
        exchangeString("World", strWorld);
    exchangeBool("HideFrame", m_bar.fHideFrame);
    exchangeBool("HideMovementBar", m_bar.fHideMovementBar);
    if (!bLoading)
        bag.Write("BarSize", std::to_string(m_bar.iBarSize));
    else
        m_bar.iBarSize = read("BarSize", evxVtI2).value_or(CvxVariant::Short(0)).AsShort();
    // The colours default to what they are now, computed when the control was made.
    exchangeDouble("BarBackgroundHue", m_bar.dBarBackgroundHue, m_bar.dBarBackgroundHue);
    exchangeDouble("BarBackgroundSat", m_bar.dBarBackgroundSat, m_bar.dBarBackgroundSat);
    exchangeDouble("BarBackgroundVal", m_bar.dBarBackgroundVal, m_bar.dBarBackgroundVal);
    exchangeDouble("BarForegroundHue", m_bar.dBarForegroundHue, m_bar.dBarForegroundHue);
    exchangeDouble("BarForegroundSat", m_bar.dBarForegroundSat, m_bar.dBarForegroundSat);
    exchangeDouble("BarForegroundVal", m_bar.dBarForegroundVal, m_bar.dBarForegroundVal);
    // Assigned directly and not through WorldChanged, so loading does not launch anything. The
    // next Start uses the name.
    if (bLoading)
        m_strWorld = strWorld;
}

SvxZemDrawing CZEMCtrl::OnDraw(CvxCanvas& canvas, const SvxRect& rcBounds)
{
    // Once the player has a frame it paints the view itself, so it is only asked to repaint, and
    // the returned drawing is empty.
    if (m_hwndFrame != 0)
    {
        PostToPlayer(ToPlayer::kRepaintView, 0, 0);
        return {};
    }
    SvxZemDrawState state;
    // Without a site the control draws as in user mode, and the ambient colours keep the defaults
    // of the drawing state.
    state.fUserMode = m_pSite == nullptr || m_pSite->UserMode();
    state.iReadyState = m_iReadyState;
    state.fCannotLaunch = m_bCannotLaunch;
    state.fPlayerProcess = m_pProcess != nullptr;
    state.uStatus = m_pWorld->Status();
    state.cbProgress = m_pWorld->ProgressBytes();
    state.cbMax = m_pWorld->MaximumBytes();
    state.strWorld = Utf8(m_strWorld);
    if (m_pSite != nullptr)
    {
        state.uBackColour = m_pSite->AmbientBackColour();
        state.uForeColour = m_pSite->AmbientForeColour();
    }
    return DrawZem(canvas, state, rcBounds);
}

void CZEMCtrl::OnPaint(CvxDC&)
{
    OnDraw(Canvas(), ClientRect());
}

// Fetches the palette through a shared block named after the player's frame. The block is created
// first, then the player is asked to fill it, and the bytes are copied before the block is
// removed. No value is returned without a frame, without the block or on an answer of 0.
std::optional<std::vector<uint8_t>> CZEMCtrl::OnGetColorSet()
{
    if (m_hwndFrame == 0 || m_pSite == nullptr)
        return std::nullopt;
    const std::string strName = ColourSetMappingName(m_hwndFrame);
    CvxNamedMapping mapping;
    if (!mapping.OpenOrCreate(strName, kColourSetBlockSize))
        return std::nullopt;
    // Sent and not posted: the call has to wait for the player's byte count, since the block is
    // read straight afterwards.
    const uint32_t cb = SendToPlayer(ToPlayer::kGetColourSet, 0, m_hwndFrame);
    std::optional<std::vector<uint8_t>> palette;
    if (cb != 0)
    {
        // The result has the full block size and starts at zero, so a shorter answer leaves a zero
        // tail. The smaller of the two sizes limits the copy, so a count larger than the block
        // cannot read past it.
        palette.emplace(kColourSetBlockSize, 0);
        std::memcpy(palette->data(), mapping.Data(), std::min<uint32_t>(cb, kColourSetBlockSize));
    }
    // Also reached when the answer was 0, so the name does not stay behind.
    mapping.Close();
    CvxNamedMapping::Remove(strName);
    return palette;
}

} // namespace Quillomere
