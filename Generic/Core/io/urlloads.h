// What the URL-loaded attributes (pictures, sub-worlds, sound clips) share: the pending-load count of each
// world with a wait that any number of threads may make, the per-attribute hold on one pending load, the book
// of loaded worlds per URL that lets several attributes use one fetch, the URL a load is requested with, and
// the mark of a request made on the current thread.
#pragma once

#include "Core/base/exception.h"
#include "Core/base/ustring.h"
#include "Core/io/archive.h"
#include "Core/io/multiloader.h"
#include "Core/io/url.h"
#include "Core/model/attribute.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/registry.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Quillomere
{

class CvxWorld;

// The loads that will still change a world, counted by world ID. A load is registered when an attribute asks
// for its file and released exactly once when it ends, fails or is cancelled, so the count returns to where
// it was. Waiting looks at the count itself, so any number of waiters may wait for the same world, and a
// world whose loads have ended is waited for not at all.
//
// Each registration is also entered in the world's own modifier count, and each release raises the world's
// semaphore once, for callers that wait through the world (a host before it writes a world it has read).
//
// A load given up because its attribute went (shut down or destroyed, usually with its world) marks the
// world's loads abandoned: what waits for them is told so, and must not use the world.
class CvxPendingLoads
{
public:
    // Told, when the world's loads are over, whether any of them was given up with its attribute.
    using CvxIdleFunction = std::function<void(bool fAbandoned)>;

    static void Register(CvxWorld& world);
    // The world may be gone by now (its ID stays valid as a key); pWorld is null then.
    static void Release(CvxWorld* pWorld, int32_t idWorld, bool fAbandoned = false);
    static int32_t cPending(int32_t idWorld);
    // Waits at most iMilliseconds (negative: without a limit) until nothing of the world is pending; true
    // when nothing is.
    static bool Wait(int32_t idWorld, int32_t iMilliseconds = -1);
    // Runs fn once nothing of the world is pending: now, on this thread, when nothing is; else on the thread
    // whose release brings the count to 0, after that release.
    static void WhenIdle(int32_t idWorld, CvxIdleFunction fn);

private:
    struct SvxWorldLoads
    {
        int32_t cPending = 0;
        bool fAbandoned = false;
        std::vector<CvxIdleFunction> afnIdle;
    };
    struct SvxTable
    {
        std::mutex mutex;
        std::condition_variable cvIdle;
        std::map<int32_t, SvxWorldLoads> loads;
    };
    static SvxTable& Table();
};

// One attribute's hold on one pending load of its world: taken when it asks for its file, given back once
// (whichever of the ends of the load comes first: the load's own end, a cancellation, the attribute's
// destruction).
class CvxPendingLoad
{
public:
    CvxPendingLoad() noexcept = default;
    CvxPendingLoad(const CvxPendingLoad&) = delete;
    CvxPendingLoad& operator=(const CvxPendingLoad&) = delete;
    ~CvxPendingLoad() { Release(true); }

    void Take(CvxWorld& world);
    // Nothing when nothing is held. fAbandoned: the load was given up with its attribute.
    void Release(bool fAbandoned = false) noexcept;
    bool fHeld() const noexcept { return m_fHeld.load(std::memory_order_acquire); }

private:
    std::atomic<bool> m_fHeld{false};
    CvxWorld* m_pWorld = nullptr;
    int32_t m_idWorld = 0;
};

// The worlds read for one attribute class, by the URL text that was requested (the loader's key, in UTF-8):
// how many attributes still wait for the text, the world read from it, and the local file it was read from,
// so that a second attribute can read its own copy and no second fetch is needed. A world that an attribute
// takes for its own (Claim) is never handed out or deleted by the book; any other is deleted once no
// attribute waits for it or reads it. The calls that can give a world up return the worlds to delete, which
// the caller deletes (DeleteWorlds) outside every lock.
//
// The loader hands the same world pointer to every attribute waiting for the text, also to one that asks
// after the world was given up; Find answers only for the world the book holds for the text now, so a world
// that is gone is never touched.
class CvxLoadBook
{
public:
    using CvxWorlds = std::vector<CvxWorld*>;

    void Enter(const std::string& strKey);
    CvxWorlds Leave(const std::string& strKey);
    // Records the world read for the text and its local file; a world recorded before that nobody uses any
    // more is given up.
    CvxWorlds SetLoaded(const std::string& strKey, CvxWorld* pWorld, const CvxString& strCacheFile);
    // Whether the book holds pWorld for the text (pWorld may be stale: it is only compared). The local file
    // is given whenever one was recorded for the text.
    bool Find(const std::string& strKey, CvxWorld* pWorld, CvxString& strCacheFile);
    // Takes the text's world for the caller when it is pWorld and nobody took it before; true when it is the
    // caller's now.
    bool Claim(const std::string& strKey, CvxWorld* pWorld);
    // Keeps the text's world (when it is pWorld) while the caller reads it; true when it did. Unpin lets it
    // go.
    bool Pin(const std::string& strKey, CvxWorld* pWorld);
    CvxWorlds Unpin(const std::string& strKey);

    int32_t cWaiting(const std::string& strKey);
    // The world the book holds for the text, or null (for tests).
    CvxWorld* pWorld(const std::string& strKey);

    // Deletes the worlds, reporting a failing tear-down to the core's error list.
    static void DeleteWorlds(const CvxWorlds& apWorlds);

private:
    struct SvxRecord
    {
        int32_t cWaiting = 0;
        int32_t cPinned = 0;
        CvxWorld* pWorld = nullptr;
        bool fClaimed = false;
        CvxString strCacheFile;
        // Worlds replaced by a newer read while someone still read them.
        CvxWorlds apRetired;
    };
    // With the lock held: what the record can give up now.
    static CvxWorlds Settle(SvxRecord& record);

    std::mutex m_mutex;
    // Records stay: the local file of a text is kept for a late request.
    std::map<std::string, SvxRecord> m_records;
};

// The URL an attribute's file is requested with: the absolute form of the attribute's URL, so that one text
// names one file wherever it was written (a relative name in two folders names two files), with the original
// base kept when the absolute form has a scheme, so a URL below a remote base still counts as one (and may
// not read local files).
CvxURL RequestURLFor(const CvxURL& url);

// The URL of the file a world was read from: its scene file information's, or empty.
CvxString WorldFileURL(const CvxWorld* pWorld);

// The property converter of a URL: its text; a written text is taken relative to the file the attribute's
// world was read from.
struct CvxURLText
{
    using Value = CvxString;
    static CvxString Get(const CvxURL& url) { return url.strURL(); }
    static void Set(const CvxAttribute& owner, CvxURL& url, const CvxString& strText)
    {
        url.SetstrURL(strText, WorldFileURL(owner.World()));
    }
};

// The code of the core error list entry that every loading failure writes (at position 0).
inline constexpr int32_t kLoadFailureCode = 10000;
// One entry in the core's error list (position 0, code 10000), as every loading failure of these attributes
// writes.
void ReportLoadFailure(const CvxConstantString& strText);

// What both loaders do when their file is ready: a finished download is read into a world (pfnRead(url,
// cache file), null when the read failed and was reported), the book takes it, and the waiters get it unless
// the book has given it up already; a failed download is reported once.
template <class Read>
EvxFunctor TvxOnFileReady(SvxFileReady& ready, CvxWorld*& pWorld, CvxLoadBook& book,
                          const std::string& strKey, Read pfnRead)
{
    switch (ready.state.eState)
    {
    case evxDownloadComplete:
    {
        const CvxString strCacheFile = ready.pURL->strCacheFile();
        CvxWorld* pLoaded = pfnRead(*ready.pURL, strCacheFile);
        if (pLoaded == nullptr)
            return evxFunctorContinue;
        CvxLoadBook::DeleteWorlds(book.SetLoaded(strKey, pLoaded, strCacheFile));
        CvxString strIgnored;
        if (!book.Find(strKey, pLoaded, strIgnored))
            return evxFunctorContinue;
        pWorld = pLoaded;
        return evxFunctorStop;
    }
    case evxDownloadFailed:
        ReportLoadFailure(CvxString(u"Download failed for file ") + ready.pURL->strAbsoluteURL());
        return evxFunctorContinue;
    default:
        return evxFunctorContinue;
    }
}
// "File "<text>" is not a supported format."
CvxString NotSupportedText(const CvxConstantString& strURL);

// The fetched file read into a new unnamed world by the input archive that the local copy's name picks (it
// keeps the URL's ending); null after a failure, which is reported and leaves no world behind.
CvxWorld* ReadFetchedWorld(CvxURL& url, const CvxString& strCacheFile);

// The implementor entries of interface I among the leaves below the registry folder, in registry order. They
// are collected first and used after the registry's lock is given up, since a copy from a loaded world then
// takes a world's lock (the registry comes before a world in the lock order).
template <class I>
std::vector<const CvxAttributeInterface<I>*> TvxImplementorsBelow(const char16_t* pszFolder)
{
    std::vector<const CvxAttributeInterface<I>*> apEntries;
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return apEntries;
    CvxRegistryReadLock lock(pRegistry);
    CvxRegistryEntry* pFolder = pRegistry->Find(CvxString(pszFolder));
    if (pFolder == nullptr)
        return apEntries;
    IvxDepthFirst walk(pFolder);
    for (CvxDAGNode* pNode = walk.This(); pNode != nullptr; pNode = walk.Next())
    {
        if (pNode == pFolder || pNode->cChildren() > 0)
            continue;
        const auto* pEntry = dynamic_cast<const CvxAttributeInterface<I>*>(pNode);
        if (pEntry != nullptr && pEntry->InterfaceType() == I::m_Type)
            apEntries.push_back(pEntry);
    }
    return apEntries;
}

// Offers copy(source) each implementation of I on the entity that an implementor entry below the folder
// serves, entry by entry in registry order and along each entry's attribute chain, until copy answers true;
// whether one did.
template <class I, class Copy>
bool TvxCopyFromFirst(CvxEntity& entity, const char16_t* pszFolder, Copy copy)
{
    for (const CvxAttributeInterface<I>* pEntry : TvxImplementorsBelow<I>(pszFolder))
    {
        for (CvxDAGNode* pNode = entity.FindAttributeType(pEntry->AttributeType()); pNode != nullptr;
             pNode = pNode->Child())
        {
            I* pSource = pEntry->CastInterface(static_cast<CvxAttribute*>(pNode));
            if (pSource != nullptr && copy(*pSource))
                return true;
        }
    }
    return false;
}

// What a world handler does with the world the loader hands it for the key: while the book keeps that world
// it is used in place (pinned); once the book gave it up (every earlier waiter took its copy), the local file
// is read again with pfnRead into a world of the handler's own, used and deleted, so nothing is fetched
// twice. use(world) runs once at most; false when there was no world to use.
template <class Read, class Use>
bool TvxUseLoadedWorld(CvxLoadBook& book, const std::string& strKey, const CvxURL& urlRequest,
                       CvxWorld* pWorld, Read pfnRead, Use use)
{
    if (pWorld == nullptr)
        return false;
    if (book.Pin(strKey, pWorld))
    {
        use(*pWorld);
        CvxLoadBook::DeleteWorlds(book.Unpin(strKey));
        return true;
    }
    CvxString strCacheFile;
    book.Find(strKey, nullptr, strCacheFile);
    if (strCacheFile.Length() == 0)
        return false;
    CvxURL url(urlRequest);
    url.SetstrCacheFile(strCacheFile);
    CvxWorld* pCopy = pfnRead(url, strCacheFile);
    if (pCopy == nullptr)
        return false;
    use(*pCopy);
    CvxLoadBook::DeleteWorlds({pCopy});
    return true;
}

// Marks, for the span of a request, that the calling thread is inside the request of that object, so that a
// callback the loader makes at once on the same thread (for a file that was loaded before) knows it.
class CvxRequestScope
{
public:
    explicit CvxRequestScope(const void* pObject) noexcept;
    CvxRequestScope(const CvxRequestScope&) = delete;
    CvxRequestScope& operator=(const CvxRequestScope&) = delete;
    ~CvxRequestScope();

    // Whether this thread is inside a request of pObject.
    static bool fInside(const void* pObject) noexcept;

private:
    const void* m_pPrevious;
};

// One attribute's request of its file from the multi-loader of its class T (T::Loader ()) with the book of
// that class (T::Book ()): the URL it was requested with and the loader's key, its place in the book and its
// hold on the world's pending loads. Start counts the load before it asks, since the load may end before the
// request returns; the load then ends once, by End (from the attribute's own callback: out of the book, the
// pending load given back, the registration cancelled last, as the attribute may be destroyed as soon as it
// is) or by Withdraw (from outside the callbacks: the registration cancelled first, waiting for a callback
// running on another thread, so that nothing reaches the attribute afterwards).
template <class T>
class TvxURLRequest
{
public:
    TvxURLRequest() = default;
    TvxURLRequest(const TvxURLRequest&) = delete;
    TvxURLRequest& operator=(const TvxURLRequest&) = delete;

    // Asks for the file of url (in its request form) for pObject; a failure to ask is reported and ends the
    // load at once.
    void Start(T* pObject, CvxWorld* pWorld, EvxArchiveType type, const CvxURL& url,
               CvxFileReadyFunctor* pFileReady, CvxWorldReadyFunctor* pWorldReady)
    {
        m_urlRequest = RequestURLFor(url);
        m_strKey = m_urlRequest.strURL().UTF8();
        if (pWorld != nullptr)
            m_pending.Take(*pWorld);
        T::Book().Enter(m_strKey);
        m_fInBook.store(true, std::memory_order_release);
        m_fRequested.store(true, std::memory_order_release);
        try
        {
            CvxRequestScope scope(pObject);
            T::Loader().Request(type, m_urlRequest, pObject, pFileReady, pWorldReady);
        }
        catch (...)
        {
            ReportLoadFailure(CurrentExceptionText());
            End(pObject);
        }
    }
    void End(T* pObject)
    {
        LeaveBook();
        m_pending.Release(false);
        T::Loader().Cancel(m_urlRequest, pObject);
    }
    // fAbandoned: the load is given up because the attribute goes.
    void Withdraw(T* pObject, bool fAbandoned)
    {
        if (m_fRequested.exchange(false, std::memory_order_acq_rel))
            T::Loader().Cancel(m_urlRequest, pObject);
        LeaveBook();
        m_pending.Release(fAbandoned);
    }

    const CvxURL& URL() const noexcept { return m_urlRequest; }
    // The loader's key (empty before the first request).
    const std::string& Key() const noexcept { return m_strKey; }
    // Whether the load still counts as pending for the world.
    bool fPending() const noexcept { return m_pending.fHeld(); }

private:
    void LeaveBook()
    {
        if (m_fInBook.exchange(false, std::memory_order_acq_rel))
            CvxLoadBook::DeleteWorlds(T::Book().Leave(m_strKey));
    }

    std::atomic<bool> m_fRequested{false};
    CvxURL m_urlRequest;
    std::string m_strKey;
    std::atomic<bool> m_fInBook{false};
    CvxPendingLoad m_pending;
};

} // namespace Quillomere
