// CvxAttrInline: the sub-world attribute, which reads the world a URL names in the background, waits for that
// world's own loads, merges it into its own world and hangs its scene below its entity.
#include "Attributes/subworld.h"

#include "Core/base/exception.h"
#include "Core/base/locks.h"
#include "Core/io/archive.h"
#include "Core/model/entity.h"
#include "Core/model/registrypaths.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"

#include <condition_variable>
#include <cstdio>
#include <exception>
#include <map>
#include <mutex>
#include <thread>

namespace Quillomere
{

// A merge that waits for the loads of the world it merges. It runs once, on the thread that ends the last of
// those loads (or at once when there are none); the attribute's going cancels it, or waits for it when it
// runs.
struct SvxMergeJob
{
    enum class EvxState
    {
        Waiting,
        Running,
        Done,
        Cancelled,
    };

    SvxMergeJob(CvxAttrInline* pOwner_, CvxWorld* pLoaded_) : pOwner(pOwner_), pLoaded(pLoaded_) {}

    void Run(bool fAbandoned)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (eState != EvxState::Waiting)
                return;
            eState = EvxState::Running;
            idRunner = std::this_thread::get_id();
        }
        // Loads given up with their attributes mean the loaded world is being taken down: nothing is merged.
        if (fAbandoned)
            pOwner->m_pending.Release(true);
        else
            // Inside the attribute's own request the thread is the one that sets the world up and may hold
            // it; a merge that waited for loads runs later, on whichever thread ended the last of them, and
            // must take the world's lock like any other writer.
            pOwner->Merge(*pLoaded, !CvxRequestScope::fInside(pOwner));
        std::lock_guard<std::mutex> lock(mutex);
        eState = EvxState::Done;
        cvDone.notify_all();
    }

    // True when the merge will never run: the caller then gives back the pending load itself.
    bool Cancel()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (eState == EvxState::Waiting)
        {
            eState = EvxState::Cancelled;
            return true;
        }
        if (eState == EvxState::Running && idRunner != std::this_thread::get_id())
            cvDone.wait(lock, [this] { return eState == EvxState::Done; });
        return false;
    }

    std::mutex mutex;
    std::condition_variable cvDone;
    EvxState eState = EvxState::Waiting;
    std::thread::id idRunner;
    CvxAttrInline* const pOwner;
    CvxWorld* const pLoaded;
};

namespace
{

// Where each world read for a sub-world came from: the URL it was requested with and the world that asked.
class CvxOriginTable
{
public:
    void Enter(int32_t idWorld, const std::string& strURL, int32_t idParent)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_origins[idWorld] = SvxOrigin{strURL, idParent};
    }
    void Forget(int32_t idWorld)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_origins.erase(idWorld);
    }
    // The URLs from the world up to the first world that no sub-world brought in (nearest first), and the
    // ID of that world.
    std::vector<std::string> Chain(const CvxWorld* pWorld, int32_t& idTop)
    {
        std::vector<std::string> astrURLs;
        idTop = pWorld != nullptr ? pWorld->ID() : 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Each step goes to an older world (a world asks before the one it asks for exists), so the walk
        // ends; the bound only guards against a table gone wrong.
        for (int32_t i = 0; i <= kMaxSubWorldDepth + 1; ++i)
        {
            const auto it = m_origins.find(idTop);
            if (it == m_origins.end())
                break;
            astrURLs.push_back(it->second.strURL);
            idTop = it->second.idParent;
        }
        return astrURLs;
    }

private:
    struct SvxOrigin
    {
        std::string strURL;
        int32_t idParent;
    };
    std::mutex m_mutex;
    std::map<int32_t, SvxOrigin> m_origins;
};

CvxOriginTable& OriginTable()
{
    static CvxOriginTable table;
    return table;
}

// The absolute form without its fragment, as requests are keyed.
std::string ComparableURL(const CvxConstantString& strURL)
{
    if (strURL.Length() == 0)
        return std::string();
    return RequestURLFor(CvxURL(CvxString(strURL))).strURL().UTF8();
}

} // namespace

template <>
struct TvxPropertyRows<CvxAttrInline>
{
    using C = CvxAttrInline;
    static constexpr SvxPropertyEntry kRows[] = {
        {"URL", C::kPropURL, PropType::kString, evxUsageAll, 1, Bind<C, CvxURLText, &C::m_url>()},
    };
};

const SvxAttributeTable CvxAttrInline::kTable = AttributeTable<TvxPropertyRows<CvxAttrInline>::kRows>(
    RegistryPaths::Narrow::kAttrInlineStandard, "Inline", "Inline");

CvxMultiLoader<CvxAttrInline>& CvxAttrInline::Loader()
{
    static CvxMultiLoader<CvxAttrInline> loader;
    return loader;
}

CvxLoadBook& CvxAttrInline::Book()
{
    static CvxLoadBook book;
    return book;
}

std::vector<std::string> CvxAttrInline::Origins(const CvxWorld* pWorld, int32_t& cLevels)
{
    int32_t idTop = 0;
    std::vector<std::string> astrURLs = OriginTable().Chain(pWorld, idTop);
    cLevels = static_cast<int32_t>(astrURLs.size());
    // The chain ends at a world read by other means (a host, a reader): its own file, when known, ends it.
    CvxUniverse* pUniverse = CvxCore::pUniverse();
    const CvxWorld* pTop = idTop == (pWorld != nullptr ? pWorld->ID() : 0)
                               ? pWorld
                               : (pUniverse != nullptr ? pUniverse->FindWorld(idTop) : nullptr);
    const std::string strFile = ComparableURL(WorldFileURL(pTop));
    if (!strFile.empty())
        astrURLs.push_back(strFile);
    return astrURLs;
}

// ---- life -------------------------------------------------------------------------------------------------

CvxAttrInline::CvxAttrInline(CvxEntity* pEntity)
    : TvxAttribute(pEntity), m_pFileReady(new CvxFileReady(nullptr, this, &CvxAttrInline::OnFileReady)),
      m_pWorldReady(new CvxWorldReady(nullptr, this, &CvxAttrInline::OnWorldReady))
{
    LinkToEntity();
}

CvxAttrInline::CvxAttrInline(const CvxAttrInline& src)
    : TvxAttribute(src), m_url(src.m_url.strURL(), src.m_url.strBaseURL()),
      m_pFileReady(new CvxFileReady(nullptr, this, &CvxAttrInline::OnFileReady)),
      m_pWorldReady(new CvxWorldReady(nullptr, this, &CvxAttrInline::OnWorldReady))
{
}

CvxAttrInline::~CvxAttrInline()
{
    GiveUp();
}

void CvxAttrInline::ShutDown()
{
    GiveUp();
}

void CvxAttrInline::LeaveLoader()
{
    if (m_fInLoader.exchange(false, std::memory_order_acq_rel))
        CvxLoadBook::DeleteWorlds(Book().Leave(m_strKey));
}

void CvxAttrInline::EndRequest()
{
    LeaveLoader();
    m_pending.Release(false);
    // Last: once cancelled, the attribute may be destroyed at once.
    Loader().Cancel(m_urlRequest, this);
}

void CvxAttrInline::GiveUp()
{
    m_fGivingUp.store(true, std::memory_order_release);
    // Cancelling first waits for a callback of this attribute running on another thread; the merge it may
    // have scheduled is then cancelled, or waited for when it runs.
    if (m_fRequested.load(std::memory_order_acquire))
        Loader().Cancel(m_urlRequest, this);
    LeaveLoader();
    if (m_pJob != nullptr && !m_pJob->Cancel())
        return;
    m_pending.Release(true);
}

void CvxAttrInline::Initialize()
{
    if (m_url.strPath().Length() == 0 || m_fRequested.load(std::memory_order_acquire))
        return;
    CvxWorld* pWorld = World();
    const CvxString strPath = m_url.strPath();
    if (!CvxArchiveDescriptionInput::HandleExtension(strPath))
    {
        m_fRequested.store(true, std::memory_order_release);
        ReportLoadFailure(NotSupportedText(m_url.strURL()));
        return;
    }
    CvxURL urlRequest = RequestURLFor(m_url);
    const std::string strKey = urlRequest.strURL().UTF8();

    // A file that includes itself, directly or through others, would wait for its own load for ever; a
    // chain of new names would nest without end.
    int32_t cLevels = 0;
    const std::vector<std::string> astrOrigins = Origins(pWorld, cLevels);
    for (const std::string& strOrigin : astrOrigins)
    {
        if (strOrigin == strKey)
        {
            m_fRequested.store(true, std::memory_order_release);
            ReportLoadFailure(CvxString(u"File \"") + m_url.strURL() +
                              CvxString(u"\" is not loaded: it includes itself."));
            return;
        }
    }
    if (cLevels + 1 > kMaxSubWorldDepth)
    {
        m_fRequested.store(true, std::memory_order_release);
        ReportLoadFailure(CvxString(u"File \"") + m_url.strURL() +
                          CvxString(u"\" is not loaded: sub-worlds are nested more than ") +
                          CvxString(kMaxSubWorldDepth, evxBaseDecimal) + CvxString(u" deep."));
        return;
    }

    const EvxArchiveType type = CvxArchiveDescriptionInput::TypeFromExtension(strPath);
    m_urlRequest = urlRequest;
    m_strKey = strKey;
    if (pWorld != nullptr)
        m_pending.Take(*pWorld);
    Book().Enter(m_strKey);
    m_fInLoader.store(true, std::memory_order_release);
    m_fRequested.store(true, std::memory_order_release);
    if (pWorld != nullptr)
    {
        char szLine[96];
        std::snprintf(szLine, sizeof szLine, "INLINE+ : %p - %d", static_cast<void*>(pWorld),
                      static_cast<int>(CvxPendingLoads::cPending(pWorld->ID())));
        CvxCore::Diagnostic(CvxString(szLine));
    }
    try
    {
        CvxRequestScope scope(this);
        Loader().Request(type, m_urlRequest, this, m_pFileReady.get(), m_pWorldReady.get());
    }
    catch (...)
    {
        ReportLoadFailure(CurrentExceptionText());
        EndRequest();
    }
}

// ---- loading ----------------------------------------------------------------------------------------------

CvxWorld* CvxAttrInline::ReadSubWorld(CvxURL& url, const CvxString& strCacheFile)
{
    CvxWorld* pLoaded = nullptr;
    std::unique_ptr<CvxArchiveInput> pReader;
    try
    {
        pLoaded = new CvxWorld(CvxString());
        CvxWorld* pParent = World();
        OriginTable().Enter(pLoaded->ID(), m_strKey, pParent != nullptr ? pParent->ID() : 0);
        pReader.reset(CvxArchiveDescriptionInput::CreateFromExtension(strCacheFile, url));
        if (pReader == nullptr)
            VX_THROW(XvxArchive, evxArcBadFormat, strCacheFile + CvxString(kArcTextNotRecognised));
        {
            CvxWriteLock lock(&pLoaded->Lock());
            pReader->Load(*pLoaded);
        }
        pReader.reset();
        return pLoaded;
    }
    catch (...)
    {
        ReportLoadFailure(CurrentExceptionText());
    }
    pReader.reset();
    if (pLoaded != nullptr)
    {
        OriginTable().Forget(pLoaded->ID());
        CvxLoadBook::DeleteWorlds({pLoaded});
    }
    return nullptr;
}

EvxFunctor CvxAttrInline::OnFileReady(SvxFileReady& ready, CvxWorld*& pWorld)
{
    return TvxOnFileReady(ready, pWorld, Book(), m_strKey,
                          [this](CvxURL& url, const CvxString& strCacheFile)
                          { return ReadSubWorld(url, strCacheFile); });
}

EvxFunctor CvxAttrInline::OnWorldReady(CvxWorld*& pWorld, int32_t&)
{
    // The first attribute served takes the world that was read; every other one reads the local file again,
    // so each merges a scene of its own and none waits for loads that another one's merge has used up.
    CvxWorld* pMine = nullptr;
    if (pWorld != nullptr)
    {
        if (Book().Claim(m_strKey, pWorld))
            pMine = pWorld;
        else
        {
            CvxString strCacheFile;
            Book().Find(m_strKey, nullptr, strCacheFile);
            if (strCacheFile.Length() > 0)
            {
                CvxURL url(m_urlRequest);
                url.SetstrCacheFile(strCacheFile);
                pMine = ReadSubWorld(url, strCacheFile);
            }
        }
    }
    if (pMine == nullptr)
    {
        // The fetch or the read failed (and said so): nothing is merged.
        EndRequest();
        return evxFunctorStop;
    }
    LeaveLoader();

    auto pJob = std::make_shared<SvxMergeJob>(this, pMine);
    m_pJob = pJob;
    CvxPendingLoads::WhenIdle(pMine->ID(), [pJob](bool fAbandoned) { pJob->Run(fAbandoned); });
    // Last: once cancelled, the attribute may be destroyed at once (a merge still to come is cancelled then).
    Loader().Cancel(m_urlRequest, this);
    return evxFunctorStop;
}

void CvxAttrInline::Merge(CvxWorld& loaded, bool fLockWorld)
{
    CvxWorld* pWorld = World();
    CvxEntity* pEntity = Entity();
    if (pWorld != nullptr && pWorld != &loaded)
    {
        try
        {
            // The attribute's world first, then the loaded one. The thread that gives the load up waits for
            // this merge and may hold the attribute's world (a reader deleting the node it is in): the merge
            // then gives way rather than wait for that lock, and nothing is merged.
            CvxMultipleReadSingleWrite* pLock = fLockWorld ? &pWorld->Lock() : nullptr;
            if (pLock != nullptr && !pLock->WriteLockUnless(m_fGivingUp))
            {
                m_pending.Release(true);
                return;
            }
            const std::unique_ptr<CvxMultipleReadSingleWrite, void (*)(CvxMultipleReadSingleWrite*)> held(
                pLock, [](CvxMultipleReadSingleWrite* p) { p->WriteUnLock(); });
            CvxWriteLock lockLoaded(&loaded.Lock());
            CvxEntity* pScene = loaded.pentSceneRoot();
            pWorld->MergeWorld(&loaded);
            if (pScene != nullptr && pEntity != nullptr)
            {
                pScene->UnLink();
                pScene->LinkLastChild(pEntity);
            }
        }
        catch (...)
        {
            ReportLoadFailure(CurrentExceptionText());
        }
    }
    // The emptied world stays (it keeps the modules its file loaded, whose code the merged attributes run).
    m_pending.Release(false);
}

} // namespace Quillomere
