// The multi-loader: CvxMultiLoaderBase (the live loaders and the per-archive-type counters that keep finished
// entries while readers exist) and the template CvxMultiLoader, which fetches each URL text once and hands
// the world read from it to every object waiting for it.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/list.h"
#include "Core/io/archive.h"
#include "Core/io/url.h"
#include "Core/model/poi.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Quillomere
{

class CvxWorld;

// What a file-ready functor receives: the entry's URL and the state the URL reported.
struct SvxFileReady
{
    CvxURL* pURL;
    SvxLoaderState state;
};

// Called for every state a fetch reports; on state 2 it reads the local file into a new world, stores the
// world through its result and returns evxFunctorStop (1); otherwise evxFunctorContinue (0).
using CvxFileReadyFunctor = CvxFunctorBase<SvxFileReady, CvxWorld*>;
// Called once per waiting object with the world read from the file. A null world means the load failed
// (the fetch failed, or the file could not be read); the result slot holds the fetch's end state (2 or 3) on
// the way in. The object takes what it needs and cancels its own registration.
using CvxWorldReadyFunctor = CvxFunctorBase<CvxWorld*, int32_t>;

class CvxMultiLoaderBase
{
public:
    CvxMultiLoaderBase() noexcept = default;
    CvxMultiLoaderBase(const CvxMultiLoaderBase&) = delete;
    CvxMultiLoaderBase& operator=(const CvxMultiLoaderBase&) = delete;
    virtual ~CvxMultiLoaderBase() { Unregister(); }

    // Deletes the entries nobody waits for; nothing here.
    virtual void ClearEntries() {}

    // The counter of an archive type up or down by one; a counter that comes down to 0 makes every loader
    // clear its entries. Types outside 0 .. kArchiveTypeLimit - 1 have no counter.
    static void ForbidClears(int32_t type) noexcept;
    static void AllowClears(int32_t type);
    // ClearEntries of every live loader, in construction order.
    static void DestroyAllEntries();
    // The counter of a type (0 for a type without one).
    static int32_t cForbid(int32_t type) noexcept;

protected:
    // A loader enters itself once it is fully built and leaves before it is taken apart, so the walk of
    // DestroyAllEntries never meets a half-made or half-destroyed loader. Leaving waits for a walk that is
    // calling the loader.
    void Register();
    void Unregister() noexcept;

private:
    static std::atomic<int32_t> m_Forbid[kArchiveTypeLimit];
};

template <class T>
class CvxMultiLoader;

// One object waiting for a URL: the object, its callbacks, and whether the world was handed to it.
template <class T>
struct SvxRegisteredHandler : public CvxListNode
{
    SvxRegisteredHandler(T* pObject_, CvxFileReadyFunctor* pFileReady_, CvxWorldReadyFunctor* pWorldReady_)
        : pObject(pObject_), pFileReady(pFileReady_), pWorldReady(pWorldReady_)
    {
    }

    T* pObject;
    // Kept for every object, so that when the object that asked first goes, the next one reads the file.
    CvxFileReadyFunctor* pFileReady;
    CvxWorldReadyFunctor* pWorldReady;
    bool fDelivered = false;
};

// One URL text: the entry's own copy of the URL, the world read from it, and the objects waiting.
template <class T>
struct SvxMultiLoaderEntry : public CvxListNode
{
    SvxMultiLoaderEntry(EvxArchiveType type_, const CvxURL& url) : type(type_), pURL(new CvxURL(url)) {}
    SvxMultiLoaderEntry(const SvxMultiLoaderEntry&) = delete;
    SvxMultiLoaderEntry& operator=(const SvxMultiLoaderEntry&) = delete;
    // The URL goes first: destroying it waits for a fetch running on another thread, whose notifications
    // still reach the loader functor and read this entry's state.
    ~SvxMultiLoaderEntry() override
    {
        pURL.reset();
        pLoaderFunctor.reset();
    }

    EvxArchiveType type;
    std::unique_ptr<CvxURL> pURL;
    // Not deleted with the entry: worlds belong to the universe.
    CvxWorld* pWorld = nullptr;
    std::unique_ptr<CvxLoaderFunctor> pLoaderFunctor;
    CvxList<SvxRegisteredHandler<T>> lstHandlers;

    // Callbacks in progress on this entry (the fetch's notifications, an immediate hand-over in Request).
    int32_t cBusy = 0;
    // The fetch has reported something, so it runs on a loader thread of its own.
    bool fStarted = false;
    // The fetch has ended and every object waiting then was given the result; later requests get it at once.
    bool fFinished = false;
    // Out of the live list; fDeletePending: whoever ends the last callback deletes it.
    bool fDoomed = false;
    bool fDeletePending = false;
    // The handler whose callback runs now, and on which thread, so Cancel from another thread waits for it.
    SvxRegisteredHandler<T>* pCalling = nullptr;
    std::thread::id idCalling;
};

// The functor an entry's URL reports to; it passes every notification to the loader.
template <class T>
class CvxMultiLoaderFunctor : public CvxLoaderFunctor
{
public:
    CvxMultiLoaderFunctor(CvxMultiLoader<T>* pLoader, SvxMultiLoaderEntry<T>* pEntry)
        : m_pLoader(pLoader), m_pEntry(pEntry)
    {
    }
    EvxFunctor Call(SvxLoaderState& state, int32_t&) override
    {
        return m_pLoader->OnLoaderEvent(m_pEntry, state);
    }

private:
    CvxMultiLoader<T>* m_pLoader;
    SvxMultiLoaderEntry<T>* m_pEntry;
};

// One loader per class T of waiting objects (a module keeps one for each attribute class that loads files).
// Each URL text is fetched once; the file is read by the callback of the first object still waiting, on the
// fetch's loader thread, and the world is handed to every waiting object. An entry stays after its last
// object has gone while a reader of its archive type exists, so that objects made by that reader find it.
//
// Callbacks run without the loader's lock held; Cancel of an object whose callback runs on another thread
// waits until that callback has returned, so the object may be destroyed afterwards. An entry that has to go
// while a callback of it runs is deleted once that callback has returned.
template <class T>
class CvxMultiLoader : public CvxMultiLoaderBase
{
public:
    using Entry = SvxMultiLoaderEntry<T>;
    using Handler = SvxRegisteredHandler<T>;

    CvxMultiLoader() { Register(); }
    ~CvxMultiLoader() override;

    // Registers the object for the URL's text. A new text starts a fetch (priority 3) of the entry's own copy
    // of the URL; a known one only adds the object, and when that entry's fetch is over the object is given
    // its result at once, on this thread.
    void Request(EvxArchiveType type, const CvxURL& url, T* pObject, CvxFileReadyFunctor* pFileReady,
                 CvxWorldReadyFunctor* pWorldReady);
    // Removes the object's registration for the URL's text; the entry goes with its last object unless a
    // reader of its type exists.
    void Cancel(const CvxURL& url, T* pObject);
    // Gives up every entry and its fetch, once no callback runs; the loader serves new requests afterwards.
    // A module calls it for its loaders when it is unloaded: the system runs a library's static destructors
    // while it holds its own library lock, and a fetch still opening its transfer library needs that lock
    // to end, so the destructor must find nothing left to wait for.
    void AbandonEntries();
    // Deletes every entry without objects while no reader of its type exists.
    void ClearEntries() override;
    // Every entry that holds the world forgets it.
    virtual void ForgetWorld(CvxWorld* pWorld);

    // The number of live entries (for tests and diagnostics).
    int32_t cEntries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lstEntries.Length();
    }
    // The number of objects waiting for the URL's text.
    int32_t cHandlers(const CvxURL& url) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Entry* pEntry = FindEntry(url.strURL());
        return pEntry != nullptr ? pEntry->lstHandlers.Length() : 0;
    }

private:
    friend class CvxMultiLoaderFunctor<T>;
    using Lock = std::unique_lock<std::mutex>;

    EvxFunctor OnLoaderEvent(Entry* pEntry, SvxLoaderState& state);
    // Hands the world (null for a failure) to every handler not given a result yet, one at a time.
    void Deliver(Entry* pEntry, CvxWorld* pWorld, int32_t iState, Lock& lock);
    // After a failure: drops the handlers that were told, and the entry when it is left without any.
    void DropFailed(Entry* pEntry, std::vector<Entry*>& apDelete);
    // Takes the entry out of the live list; it is deleted now (into apDelete) when nothing runs on it, else
    // by the callback that ends last.
    void Doom(Entry* pEntry, std::vector<Entry*>& apDelete);
    void DoomIfUnwanted(Entry* pEntry, std::vector<Entry*>& apDelete)
    {
        if (!pEntry->fDoomed && pEntry->lstHandlers.IsEmpty() && cForbid(pEntry->type) <= 0)
            Doom(pEntry, apDelete);
    }
    // With the lock held, after a callback ended: the entry when it is now the caller's to delete.
    void EndCallback(Entry* pEntry, std::vector<Entry*>& apDelete)
    {
        --pEntry->cBusy;
        if (pEntry->fDoomed && pEntry->fDeletePending && pEntry->cBusy == 0 && pEntry->fFinished &&
            !m_fClosing)
        {
            m_lstDoomed.UnLink(pEntry);
            apDelete.push_back(pEntry);
        }
        m_cvIdle.notify_all();
    }
    Entry* FindEntry(const CvxConstantString& strURL) const
    {
        for (Entry* pEntry : m_lstEntries)
            if (pEntry->pURL->strURL() == strURL)
                return pEntry;
        return nullptr;
    }
    static void DeleteAll(std::vector<Entry*>& apDelete)
    {
        for (Entry* pEntry : apDelete)
            delete pEntry;
        apDelete.clear();
    }

    mutable std::mutex m_mutex;
    // Signalled whenever a callback ends.
    std::condition_variable m_cvIdle;
    CvxList<Entry> m_lstEntries;
    // Doomed entries waiting for their last callback.
    CvxList<Entry> m_lstDoomed;
    bool m_fClosing = false;
};

// --- template implementation -------------------------------------------------------------------------------

template <class T>
CvxMultiLoader<T>::~CvxMultiLoader()
{
    Unregister();
    AbandonEntries();
}

template <class T>
void CvxMultiLoader<T>::AbandonEntries()
{
    std::vector<Entry*> apDelete;
    {
        Lock lock(m_mutex);
        m_fClosing = true;
        for (Entry* pEntry : m_lstEntries)
            pEntry->fDoomed = true;
        auto fBusy = [this]
        {
            for (Entry* pEntry : m_lstEntries)
                if (pEntry->cBusy > 0)
                    return true;
            for (Entry* pEntry : m_lstDoomed)
                if (pEntry->cBusy > 0)
                    return true;
            return false;
        };
        m_cvIdle.wait(lock, [&] { return !fBusy(); });
        for (Entry* pEntry : m_lstEntries)
        {
            m_lstEntries.UnLink(pEntry);
            apDelete.push_back(pEntry);
        }
        for (Entry* pEntry : m_lstDoomed)
        {
            m_lstDoomed.UnLink(pEntry);
            apDelete.push_back(pEntry);
        }
    }
    // Without the lock: a fetch still running reports to its doomed entry while its URL waits for it.
    DeleteAll(apDelete);
    Lock lock(m_mutex);
    m_fClosing = false;
}

template <class T>
void CvxMultiLoader<T>::Request(EvxArchiveType type, const CvxURL& url, T* pObject,
                                CvxFileReadyFunctor* pFileReady, CvxWorldReadyFunctor* pWorldReady)
{
    std::vector<Entry*> apDelete;
    Entry* pStart = nullptr;
    {
        Lock lock(m_mutex);
        const CvxString strURL = url.strURL();
        Entry* pEntry = FindEntry(strURL);
        if (pEntry != nullptr)
        {
            Handler* pHandler = new Handler(pObject, pFileReady, pWorldReady);
            pEntry->lstHandlers.LinkLast(pHandler);
            if (pEntry->fFinished)
            {
                // The fetch is over: nothing will call this object later, so it gets the result now.
                ++pEntry->cBusy;
                const bool fFailed = pEntry->pWorld == nullptr;
                Deliver(pEntry, pEntry->pWorld, fFailed ? evxDownloadFailed : evxDownloadComplete, lock);
                if (fFailed)
                    DropFailed(pEntry, apDelete);
                EndCallback(pEntry, apDelete);
            }
        }
        else
        {
            pEntry = new Entry(type, url);
            pEntry->pLoaderFunctor.reset(new CvxMultiLoaderFunctor<T>(this, pEntry));
            pEntry->pURL->SetpCallbackFunctor(pEntry->pLoaderFunctor.get());
            pEntry->lstHandlers.LinkLast(new Handler(pObject, pFileReady, pWorldReady));
            m_lstEntries.LinkLast(pEntry);
            // The fetch counts as a callback in progress until it has started, so the entry cannot be
            // deleted under GetFileASync.
            ++pEntry->cBusy;
            pStart = pEntry;
        }
    }
    DeleteAll(apDelete);
    if (pStart == nullptr)
        return;

    // A loader thread that could not be made leaves the error code -1 and reports nothing. The host may set
    // -1 too, but only after the start notification, which the loader functor records first.
    pStart->pURL->SetErrorCode(evxAsyncOK);
    bool fCalled = false;
    try
    {
        pStart->pURL->GetFileASync(evxPriorityNormal);
        fCalled = true;
    }
    catch (...)
    {
    }
    bool fNoThread = !fCalled || pStart->pURL->ErrorCode() == evxAsyncUnknown;
    if (fNoThread)
    {
        Lock lock(m_mutex);
        fNoThread = !pStart->fStarted;
    }
    if (fNoThread)
    {
        // No loader thread: the fetch failed before it began, and nothing else will report it.
        SvxLoaderState state{pStart->pURL.get(), evxDownloadFailed, nullptr, 0};
        OnLoaderEvent(pStart, state);
    }
    Lock lock(m_mutex);
    EndCallback(pStart, apDelete);
    lock.unlock();
    DeleteAll(apDelete);
}

template <class T>
void CvxMultiLoader<T>::Cancel(const CvxURL& url, T* pObject)
{
    std::vector<Entry*> apDelete;
    {
        Lock lock(m_mutex);
        const CvxString strURL = url.strURL();
        for (;;)
        {
            Entry* pEntry = FindEntry(strURL);
            if (pEntry == nullptr)
                return;
            Handler* pHandler = nullptr;
            for (Handler* p : pEntry->lstHandlers)
                if (p->pObject == pObject)
                {
                    pHandler = p;
                    break;
                }
            if (pHandler == nullptr)
                return;
            if (pEntry->pCalling == pHandler && pEntry->idCalling != std::this_thread::get_id())
            {
                // Its callback runs on another thread; wait, then look again (anything may have changed).
                m_cvIdle.wait(lock);
                continue;
            }
            delete pHandler;
            DoomIfUnwanted(pEntry, apDelete);
            break;
        }
    }
    DeleteAll(apDelete);
}

template <class T>
void CvxMultiLoader<T>::ClearEntries()
{
    std::vector<Entry*> apDelete;
    {
        Lock lock(m_mutex);
        for (Entry* pEntry : m_lstEntries)
            DoomIfUnwanted(pEntry, apDelete);
    }
    DeleteAll(apDelete);
}

template <class T>
void CvxMultiLoader<T>::ForgetWorld(CvxWorld* pWorld)
{
    Lock lock(m_mutex);
    for (Entry* pEntry : m_lstEntries)
        if (pEntry->pWorld == pWorld)
            pEntry->pWorld = nullptr;
    for (Entry* pEntry : m_lstDoomed)
        if (pEntry->pWorld == pWorld)
            pEntry->pWorld = nullptr;
}

template <class T>
void CvxMultiLoader<T>::Doom(Entry* pEntry, std::vector<Entry*>& apDelete)
{
    m_lstEntries.UnLink(pEntry);
    pEntry->fDoomed = true;
    if (pEntry->cBusy == 0 && pEntry->fFinished)
    {
        apDelete.push_back(pEntry);
    }
    else
    {
        // A fetch or a callback is still under way: the one that ends last deletes the entry. Nobody waits
        // for the fetch's file any more, so the host may give it up.
        if (!pEntry->fFinished)
            pEntry->pURL->CancelFetch();
        pEntry->fDeletePending = true;
        m_lstDoomed.LinkLast(pEntry);
    }
}

template <class T>
void CvxMultiLoader<T>::DropFailed(Entry* pEntry, std::vector<Entry*>& apDelete)
{
    for (Handler* pHandler : pEntry->lstHandlers)
        if (pHandler->fDelivered)
            delete pHandler;
    DoomIfUnwanted(pEntry, apDelete);
}

template <class T>
void CvxMultiLoader<T>::Deliver(Entry* pEntry, CvxWorld* pWorld, int32_t iState, Lock& lock)
{
    for (;;)
    {
        Handler* pHandler = nullptr;
        for (Handler* p : pEntry->lstHandlers)
            if (!p->fDelivered)
            {
                pHandler = p;
                break;
            }
        if (pHandler == nullptr)
            return;
        pHandler->fDelivered = true;
        CvxWorldReadyFunctor* pWorldReady = pHandler->pWorldReady;
        pEntry->pCalling = pHandler;
        pEntry->idCalling = std::this_thread::get_id();
        lock.unlock();
        try
        {
            CvxWorld* pArgument = pWorld;
            int32_t iResult = iState;
            if (pWorldReady != nullptr)
                (*pWorldReady)(pArgument, iResult);
        }
        catch (...)
        {
            lock.lock();
            pEntry->pCalling = nullptr;
            m_cvIdle.notify_all();
            throw;
        }
        lock.lock();
        pEntry->pCalling = nullptr;
        m_cvIdle.notify_all();
    }
}

template <class T>
EvxFunctor CvxMultiLoader<T>::OnLoaderEvent(Entry* pEntry, SvxLoaderState& state)
{
    const bool fFinal = state.eState == evxDownloadComplete || state.eState == evxDownloadFailed;
    std::vector<Entry*> apDelete;
    Lock lock(m_mutex);
    pEntry->fStarted = true;
    if (m_fClosing)
        return evxFunctorStop;
    if (pEntry->fDoomed && pEntry->lstHandlers.IsEmpty())
    {
        // Nobody waits: nothing to read. The end notification lets a pending deletion happen.
        if (fFinal)
        {
            pEntry->fFinished = true;
            ++pEntry->cBusy;
            EndCallback(pEntry, apDelete);
            lock.unlock();
            DeleteAll(apDelete);
        }
        return evxFunctorStop;
    }
    ++pEntry->cBusy;
    try
    {
        // The file is read by the first object still waiting: the one that asked first, unless it has gone.
        Handler* pReader = pEntry->lstHandlers.First();
        CvxFileReadyFunctor* pFileReady = pReader != nullptr ? pReader->pFileReady : nullptr;
        CvxWorld* pWorld = pEntry->pWorld;
        EvxFunctor result = evxFunctorContinue;
        if (pFileReady != nullptr)
        {
            pEntry->pCalling = pReader;
            pEntry->idCalling = std::this_thread::get_id();
            lock.unlock();
            SvxFileReady ready{pEntry->pURL.get(), state};
            try
            {
                result = (*pFileReady)(ready, pWorld);
            }
            catch (...)
            {
                lock.lock();
                pEntry->pCalling = nullptr;
                throw;
            }
            lock.lock();
            pEntry->pCalling = nullptr;
            m_cvIdle.notify_all();
            if (result != evxFunctorContinue)
                pEntry->pWorld = pWorld;
        }
        if ((result != evxFunctorContinue && pEntry->pWorld != nullptr) || fFinal)
        {
            CvxWorld* pDeliver = pEntry->pWorld;
            Deliver(pEntry, pDeliver, pDeliver != nullptr ? evxDownloadComplete : evxDownloadFailed, lock);
            if (fFinal)
            {
                // Set in the same hold of the lock that found no one left to tell, so a request made from
                // now on is answered at once.
                pEntry->fFinished = true;
                if (pDeliver == nullptr)
                    DropFailed(pEntry, apDelete);
                else
                    DoomIfUnwanted(pEntry, apDelete);
            }
        }
    }
    catch (...)
    {
        if (fFinal)
            pEntry->fFinished = true;
        EndCallback(pEntry, apDelete);
        lock.unlock();
        DeleteAll(apDelete);
        throw;
    }
    EndCallback(pEntry, apDelete);
    lock.unlock();
    // On the fetch's own thread at its end notification, where the URL may be destroyed.
    DeleteAll(apDelete);
    return evxFunctorStop;
}

} // namespace Quillomere
