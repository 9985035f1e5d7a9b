// Entities from the page: requests and fetched files, the entity messages and the activation reports.
#include "Protocol/entities.h"

#include <algorithm>
#include <vector>

namespace Quillomere
{

namespace
{

// Turns page requests for entities into fetched files and loaded world objects, and reports the
// outcome to the adapter and the client. Requests and files are kept apart: several requests for
// one URL share a File, so it is fetched once, and cRefs counts the requests not yet deleted.
// CreateEntity starts a fetch or joins one, and EntityFileReady or EntityFetchFailed later settles
// the requests attached to it. The other operations reach the world through a loaded request's
// object. Link calls may come back into this class, so state is set before them and requests are
// looked up again afterwards. Close releases what is left.
constexpr uint32_t kHiddenBit = 0x80000000u;

} // namespace

CvxPageEntities::CvxPageEntities(IvxEntityWorld& world, IvxAtomTable& atoms, SvxEntityLinks links)
    : m_world(world), m_atoms(atoms), m_links(std::move(links))
{
}

// Destruction does not run Close, so the owner must call it while the world and the links still
// work.
CvxPageEntities::~CvxPageEntities() = default;

// The place of the handle varies: delete, show state and position take it from lParam, name and
// gesture from wParam. An empty result means the message was not handled here, whereas 0 is an
// answer.
std::optional<uint32_t> CvxPageEntities::Handle(uint32_t message, uint32_t wParam, uint32_t lParam,
                                                const SvxCopyData* pCopy)
{
    switch (message)
    {
    case ToPlayer::kCreateEntity:
        return CreateEntity(static_cast<uint16_t>(wParam));
    case ToPlayer::kEntityFileReady:
        EntityFileReady(static_cast<uint16_t>(wParam), lParam);
        return 0;
    case ToPlayer::kEntityFetchFailed:
        EntityFetchFailed(wParam, lParam);
        return 0;
    case ToPlayer::kDeleteEntity:
        DeleteEntity(lParam);
        return 0;
    case ToPlayer::kSetEntityShowState:
        return SetEntityShowState(lParam, wParam != 0);
    case ToPlayer::kGetEntityShowState:
        return GetEntityShowState(lParam);
    case ToPlayer::kGetEntityPosition:
        return GetEntityPosition(lParam);
    case ToPlayer::kSetEntityName:
        return SetEntityName(wParam, static_cast<uint16_t>(lParam));
    case ToPlayer::kDoEntityGesture:
        return DoEntityGesture(wParam, static_cast<int32_t>(lParam));
    case WM_COPYDATA:
        if (pCopy && pCopy->uKind == CopyKind::kSetEntityPosition)
        {
            const auto r = DecodeEntityPositionRecord(pCopy->pb, pCopy->cb);
            // A record that cannot be decoded is answered with 0; other kinds of copied data are
            // left to the caller.
            return r ? SetEntityPosition(*r) : 0;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

CvxPageEntities::Request* CvxPageEntities::Find(uint32_t hEntity)
{
    const auto it = m_byHandle.find(hEntity);
    return it == m_byHandle.end() ? nullptr : &*it->second;
}

const CvxPageEntities::Request* CvxPageEntities::Find(uint32_t hEntity) const
{
    const auto it = m_byHandle.find(hEntity);
    return it == m_byHandle.end() ? nullptr : &*it->second;
}

// Gives 0 unless the request is loaded and its object still exists with an entity record. The
// world is asked each time because the object may have gone since loading. Object 0 cannot be an
// entity here, which frees 0 to mean none.
int32_t CvxPageEntities::EntityObject(uint32_t hEntity) const
{
    const Request* r = Find(hEntity);
    if (!r || r->eState != EvxRequestState::kLoaded || r->iObject <= 0)
        return 0;
    return m_world.ObjectExists(r->iObject) && m_world.HasEntityRecord(r->iObject) ? r->iObject : 0;
}

uint32_t CvxPageEntities::NewHandle()
{
    // Ids go round past 0 and past any still in use, so a handle is never given out twice at once.
    while (m_nextHandle == 0 || m_byHandle.count(m_nextHandle))
        ++m_nextHandle;
    return m_nextHandle++;
}

void CvxPageEntities::Remove(uint32_t hEntity)
{
    const auto it = m_byHandle.find(hEntity);
    if (it == m_byHandle.end())
        return;
    // m_byHandle stores the position in m_requests, so it must be read for the list erase before
    // its own entry goes. The file's cRefs is not changed here; DeleteEntity has already lowered
    // it.
    m_requests.erase(it->second);
    m_byHandle.erase(it);
}

void CvxPageEntities::FreeFile(File* pFile)
{
    // Requests deleted while the file was fetching go with it: nothing will ever arrive for them.
    for (auto it = m_requests.begin(); it != m_requests.end();)
    {
        if (it->pFile == pFile)
        {
            m_byHandle.erase(it->hEntity);
            it = m_requests.erase(it);
        }
        else
            ++it;
    }
    // The file goes last, since the requests removed above still pointed to it.
    m_files.remove_if([pFile](const File& f) { return &f == pFile; });
}

// The result is 0 for a loaded entity, 1 for one that failed to load or whose file had failed
// earlier, or the code passed to EntityFetchFailed.
void CvxPageEntities::Complete(uint32_t uResult, uint32_t hEntity)
{
    if (m_links.postToAdapter)
        m_links.postToAdapter(ToAdapter::kCreateEntityComplete, uResult, hEntity);
    if (m_links.clientCreateComplete)
        m_links.clientCreateComplete(uResult, hEntity);
}

// Expects r.pFile to be set with its local path filled in. State and object are stored before
// Complete, and r is not touched after it, because a receiver may delete the request from within
// the call.
void CvxPageEntities::Load(Request& r)
{
    const int32_t iObject = m_world.LoadEntityFile(r.pFile->strLocal, r.hEntity);
    if (iObject > 0)
    {
        r.eState = EvxRequestState::kLoaded;
        r.iObject = iObject;
        r.pFile->eState = EvxEntityFileState::kAvailable;
        Complete(0, r.hEntity);
    }
    else
    {
        r.eState = EvxRequestState::kFailed;
        Complete(1, r.hEntity);
    }
}

uint32_t CvxPageEntities::CreateEntity(uint16_t atomUrl)
{
    std::string strUrl;
    m_atoms.GetAtomName(atomUrl, strUrl);
    // The URL is cut before the search, so a long one is compared in the same form in which it was
    // stored.
    if (strUrl.size() > kEntityUrlMax)
        strUrl.resize(kEntityUrlMax);
    const uint32_t hEntity = NewHandle();
    // New requests go to the front, so walking the list meets the newest first.
    m_requests.push_front(Request{hEntity, -1, EvxRequestState::kFetchRequested, nullptr});
    m_byHandle[hEntity] = m_requests.begin();
    Request& r = m_requests.front();

    const auto file =
        std::find_if(m_files.begin(), m_files.end(), [&](const File& f) { return f.strUrl == strUrl; });
    if (file != m_files.end())
    {
        r.pFile = &*file;
        ++file->cRefs;
        switch (file->eState)
        {
        case EvxEntityFileState::kFetching:
            r.eState = EvxRequestState::kWaiting;
            break;
        // With the file already settled, the completion is reported before the caller has received
        // the handle it refers to.
        case EvxEntityFileState::kAvailable:
            Load(r);
            break;
        case EvxEntityFileState::kFailed:
            r.eState = EvxRequestState::kFailed;
            Complete(1, hEntity);
            break;
        }
        return hEntity;
    }
    // File and request are linked before the adapter is called, because it may deliver the file or
    // report a failure inside that call.
    m_files.push_front(File{strUrl, {}, 1, EvxEntityFileState::kFetching, 0, false});
    r.pFile = &m_files.front();
    // The adapter answers with its download id; what it sends inside the call may already touch the file.
    const uint32_t uDownload =
        m_links.sendToAdapter ? m_links.sendToAdapter(ToAdapter::kFetchEntity, atomUrl, hEntity) : 0;
    // A request deleted during the call is no longer found, and a file that has already arrived
    // must not get a download id, so the id is stored only while the fetch is really open.
    if (const Request* now = Find(hEntity); now && now->pFile &&
                                            now->pFile->eState == EvxEntityFileState::kFetching &&
                                            now->pFile->strLocal.empty())
        now->pFile->uDownload = uDownload;
    return hEntity;
}

// Deletes a file only if unpacking made it or the world calls it the player's; a path belonging to
// someone else stays on disk.
void CvxPageEntities::DeleteOwned(const std::string& strPath, bool fMade)
{
    if (!strPath.empty() && (fMade || m_world.IsPlayerFile(strPath)))
        m_world.RemoveFile(strPath);
}

void CvxPageEntities::EntityFileReady(uint16_t atomFile, uint32_t hEntity)
{
    Request* r = Find(hEntity);
    // Only the request that asked for the file, while its file is still on its way.
    if (!r || !r->pFile || r->pFile->eState != EvxEntityFileState::kFetching ||
        (r->eState != EvxRequestState::kFetchRequested &&
         r->eState != EvxRequestState::kDeletedWhileFetching))
        return;
    std::string strPath;
    m_atoms.GetAtomName(atomFile, strPath);
    if (strPath.size() > kEntityUrlMax)
        strPath.resize(kEntityUrlMax);
    // UnpackWorld may replace strPath with the unpacked file's path, so the delivered path is kept
    // for the deletion below.
    const std::string strDelivered = strPath;
    const int32_t iUnpack = m_world.UnpackWorld(strPath);
    if (iUnpack == kPackedCorrupt)
        return;
    File* pFile = r->pFile;
    if (iUnpack == kUnpacked)
    {
        DeleteOwned(strDelivered, false);
        // Remembered so that Close deletes the unpacked file even if IsPlayerFile would not claim
        // it.
        pFile->fUnpacked = true;
    }
    pFile->strLocal = strPath;
    pFile->uDownload = 0;
    // The request that started the fetch was deleted, but others may be waiting. It is dropped
    // without a completion, and the file is marked available by hand since no load happens for it.
    if (r->eState == EvxRequestState::kDeletedWhileFetching)
    {
        Remove(hEntity);
        pFile->eState = EvxEntityFileState::kAvailable;
    }
    else
        Load(*r);
    // The others waiting on the file, in list order; a completion may re-enter, so each is found afresh.
    std::vector<uint32_t> waiting;
    // Handles are copied first because Load may change the list. If 5 started the fetch and 6 and
    // 7 joined it, 5 is loaded first, then 7 and 6. From here pFile is compared but not followed.
    for (const Request& w : m_requests)
        if (w.pFile == pFile && w.eState == EvxRequestState::kWaiting)
            waiting.push_back(w.hEntity);
    for (uint32_t h : waiting)
        if (Request* w = Find(h); w && w->eState == EvxRequestState::kWaiting)
            Load(*w);
}

void CvxPageEntities::EntityFetchFailed(uint32_t uCode, uint32_t hEntity)
{
    Request* r = Find(hEntity);
    if (!r || !r->pFile || r->pFile->eState != EvxEntityFileState::kFetching)
        return;
    File* pFile = r->pFile;
    // The file is marked failed before anyone is told, so a new request for the URL made from a
    // completion fails at once instead of waiting.
    pFile->eState = EvxEntityFileState::kFailed;
    pFile->uDownload = 0;
    // Every request on the file learns of the failure: none of them would ever be answered otherwise.
    std::vector<uint32_t> told;
    if (r->eState == EvxRequestState::kFetchRequested)
        told.push_back(hEntity);
    for (const Request& w : m_requests)
        if (w.pFile == pFile && w.eState == EvxRequestState::kWaiting)
            told.push_back(w.hEntity);
    // This loop may erase the request r points to, so r must not be used after it.
    for (auto it = m_requests.begin(); it != m_requests.end();)
    {
        // A request deleted while fetching has nobody left to tell.
        if (it->pFile == pFile && it->eState == EvxRequestState::kDeletedWhileFetching)
        {
            m_byHandle.erase(it->hEntity);
            it = m_requests.erase(it);
        }
        else
            ++it;
    }
    // An earlier completion may have deleted a later request, so each handle is looked up before
    // it is told.
    for (uint32_t h : told)
        if (Request* w = Find(h))
        {
            w->eState = EvxRequestState::kFailed;
            Complete(uCode, h);
        }
}

void CvxPageEntities::DeleteEntity(uint32_t hEntity)
{
    Request* r = Find(hEntity);
    // A request already marked as deleted is skipped, otherwise a second call would lower the
    // file's count twice.
    if (!r || r->eState == EvxRequestState::kDeletedWhileFetching)
        return;
    File* pFile = r->pFile;
    if (pFile)
        --pFile->cRefs;
    // Say A started the fetch and B joined it, so the count is 2. Deleting A leaves 1 and only
    // marks A; deleting B then gives 0, the download is released, and FreeFile removes A along
    // with the file.
    if (pFile && pFile->cRefs <= 0 && pFile->eState == EvxEntityFileState::kFetching)
    {
        // The last request on a fetch still running: the adapter may drop the download.
        if (pFile->uDownload != 0 && m_links.postToAdapter)
            m_links.postToAdapter(ToAdapter::kReleaseEntityFile, 0, pFile->uDownload);
        Remove(hEntity);
        FreeFile(pFile);
        return;
    }
    if (pFile && pFile->eState == EvxEntityFileState::kFetching &&
        r->eState == EvxRequestState::kFetchRequested)
    {
        // The file it asked for still arrives for it; EntityFileReady removes it then.
        r->eState = EvxRequestState::kDeletedWhileFetching;
        return;
    }
    // The file's entry stays after its last loaded entity is gone, so a later request for the same
    // URL can load it without a fetch; the local copy is left for Close.
    if (r->eState == EvxRequestState::kLoaded && r->iObject > 0)
        m_world.UnloadEntity(r->iObject);
    Remove(hEntity);
}

uint32_t CvxPageEntities::SetEntityShowState(uint32_t hEntity, bool fShown)
{
    if (const int32_t o = EntityObject(hEntity))
    {
        const uint32_t u = m_world.StateWord(o);
        // Only the top bit changes: hiding 0x00000005 gives 0x80000005, and showing it restores
        // 0x00000005.
        m_world.SetStateWord(o, fShown ? u & ~kHiddenBit : u | kHiddenBit);
    }
    return 0;
}

uint32_t CvxPageEntities::GetEntityShowState(uint32_t hEntity)
{
    const int32_t o = EntityObject(hEntity);
    // An unknown or unloaded handle gives 0, the same answer as a hidden entity.
    return o && (m_world.StateWord(o) & kHiddenBit) == 0 ? 1 : 0;
}

uint32_t CvxPageEntities::SetEntityPosition(const SvxEntityPositionRecord& rec)
{
    const int32_t o = EntityObject(rec.hEntity);
    if (!o)
        return 0;
    m_world.SetPosition(o, {rec.x, rec.y, rec.z});
    std::array<uint16_t, 3> a{};
    // The angles read here are not used; the call only finds out whether the object has a rotation
    // to set.
    if (m_world.Rotation(o, a))
        m_world.SetRotation(o, {static_cast<uint16_t>(AngleFromDegrees(rec.rx)),
                                static_cast<uint16_t>(AngleFromDegrees(rec.ry)),
                                static_cast<uint16_t>(AngleFromDegrees(rec.rz))});
    return 1;
}

uint32_t CvxPageEntities::GetEntityPosition(uint32_t hEntity)
{
    const Request* r = Find(hEntity);
    if (!r || r->eState != EvxRequestState::kLoaded)
        return 0;
    SvxEntityPositionRecord rec;
    rec.hEntity = hEntity;
    // A loaded request whose object has gone still gets an answer: the record goes out with the
    // handle and the values it was created with. The return value says only that the request was
    // loaded; the position itself travels in the copied record.
    if (r->iObject > 0 && m_world.ObjectExists(r->iObject))
    {
        const std::array<int32_t, 3> p = m_world.Position(r->iObject);
        rec.x = p[0];
        rec.y = p[1];
        rec.z = p[2];
        std::array<uint16_t, 3> a{};
        if (m_world.Rotation(r->iObject, a))
        {
            rec.rx = DegreesFromAngle(a[0]);
            rec.ry = DegreesFromAngle(a[1]);
            rec.rz = DegreesFromAngle(a[2]);
        }
    }
    const auto bytes = EncodeEntityPositionRecord(rec);
    if (m_links.copyToAdapter)
        m_links.copyToAdapter(CopyKind::kEntityPosition, bytes.data(), kEntityPositionRecordSize);
    if (m_links.copyToClient)
        m_links.copyToClient(CopyKind::kEntityPosition, bytes.data(), kEntityPositionRecordSize);
    return 1;
}

uint32_t CvxPageEntities::SetEntityName(uint32_t hEntity, uint16_t atomName)
{
    if (const int32_t o = EntityObject(hEntity))
    {
        std::string strName;
        m_atoms.GetAtomName(atomName, strName);
        // One byte is kept free for the NUL.
        if (strName.size() > kEntityNameBytes - 1)
            strName.resize(kEntityNameBytes - 1);
        m_world.SetEntityName(o, strName);
    }
    return 0;
}

uint32_t CvxPageEntities::DoEntityGesture(uint32_t hEntity, int32_t iGesture)
{
    if (const int32_t o = EntityObject(hEntity))
        m_world.SetGesture(o, iGesture);
    return 0;
}

// Walks from the object up through its parents to the nearest one with an entity record, gathering
// trigger bits on the way and clearing the reported ones. With mask 0x0006, a child word of 0x0002
// and an entity word of 0x0005, the gathered bits are 0x0007: bits 1 and 2 are reported and the
// words become 0 and 0x0001. The masked bits are cleared even when no entity is found.
void CvxPageEntities::ReportEntityActivation(int32_t iObject, uint16_t uReportMask)
{
    uint16_t uBits = 0;
    uint32_t hEntity = 0;
    bool fFound = false;
    // The walk is bounded by the object limit, so a damaged parent chain cannot loop for ever.
    for (int32_t o = iObject, n = 0; o >= 0 && n < 32700 && m_world.ObjectExists(o);
         o = m_world.Parent(o), ++n)
    {
        const uint16_t uWord = m_world.TriggerWord(o);
        uBits |= uWord;
        m_world.SetTriggerWord(o, static_cast<uint16_t>(uWord & ~uReportMask));
        if (m_world.HasEntityRecord(o))
        {
            hEntity = m_world.EntityHandle(o);
            fFound = true;
            break;
        }
    }
    if (!fFound)
        return;
    // One report goes out per bit, lowest first, with the bit's index rather than its mask.
    for (uint32_t i = 0; i < 16; ++i)
        if ((uReportMask & uBits) & (1u << i))
        {
            if (m_links.sendToAdapter)
                m_links.sendToAdapter(ToAdapter::kActivateEntity, i, hEntity);
            if (m_links.clientActivate)
                m_links.clientActivate(i, hEntity);
        }
}

void CvxPageEntities::Close()
{
    // Further calls do nothing, so downloads are not released twice and files are not deleted
    // twice.
    if (m_fClosed)
        return;
    m_fClosed = true;
    for (const File& f : m_files)
    {
        // Open downloads are handed back to the adapter, and available files are deleted if they
        // are the player's own. Failed files need neither.
        if (f.eState == EvxEntityFileState::kFetching && f.uDownload != 0 && m_links.postToAdapter)
            m_links.postToAdapter(ToAdapter::kReleaseEntityFile, 0, f.uDownload);
        else if (f.eState == EvxEntityFileState::kAvailable)
            DeleteOwned(f.strLocal, f.fUnpacked);
    }
}

std::optional<EvxRequestState> CvxPageEntities::RequestState(uint32_t hEntity) const
{
    const Request* r = Find(hEntity);
    return r ? std::optional(r->eState) : std::nullopt;
}

int32_t CvxPageEntities::RequestObject(uint32_t hEntity) const
{
    const Request* r = Find(hEntity);
    // Gives -1 for an unknown handle and also for a request that has not loaded, since iObject
    // starts at -1.
    return r ? r->iObject : -1;
}

const CvxPageEntities::File* CvxPageEntities::FileOf(const std::string& strUrl) const
{
    for (const File& f : m_files)
        if (f.strUrl == strUrl)
            return &f;
    return nullptr;
}

std::optional<EvxEntityFileState> CvxPageEntities::FileState(const std::string& strUrl) const
{
    const File* f = FileOf(strUrl);
    return f ? std::optional(f->eState) : std::nullopt;
}

int32_t CvxPageEntities::FileCount(const std::string& strUrl) const
{
    const File* f = FileOf(strUrl);
    // A count of 0 means the file is known but has no live request; -1 means the URL is not known.
    return f ? f->cRefs : -1;
}

} // namespace Quillomere
