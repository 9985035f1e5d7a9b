// EXTERNPROTO loading: each declaration's handler fetches the file that holds the definition, checks the
// definition's interface against the declared one, puts a copy of it in the stub's place and gives every
// instance made from the stub a copy wired to the instance's events. The URLs of a declaration are tried in
// order until one yields a definition.
#pragma once

#include "Core/base/ustring.h"
#include "Core/io/multiloader.h"
#include "Core/io/urlloads.h"
#include "Core/model/attribute.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quillomere
{

class CvxEntity;
class CvxWorld;
struct SvxExternProtoDeclaration;

class CvxExternProtoHandler
{
public:
    // What became of the declaration.
    enum EvxState : int32_t
    {
        evxWaiting = 0,
        evxFetching = 1,
        evxBound = 2,
        // Every URL failed (or there was none); the stub stays the prototype's only definition.
        evxFailed = 3,
    };

    // The declaring world is world, whose pending loads count this handler from Start until it is done.
    // Failures and interface mismatches go to the core's error list.
    CvxExternProtoHandler(const SvxExternProtoDeclaration& declaration, CvxWorld& world);
    CvxExternProtoHandler(const CvxExternProtoHandler&) = delete;
    CvxExternProtoHandler& operator=(const CvxExternProtoHandler&) = delete;
    ~CvxExternProtoHandler();

    // Tries the URLs from the first; the handler is done (and may be deleted by its list) once State is
    // evxBound or evxFailed.
    void Start();

    EvxState State() const noexcept { return m_eState.load(std::memory_order_acquire); }
    // Whether the handler has let go of everything and may be deleted: it is finished and none of its calls
    // (Start, the loader's callbacks) still runs.
    bool fDone() const noexcept { return m_fDone.load(std::memory_order_acquire); }
    // The bound copy of the definition (null IDs until then).
    CvxEntityID Definition() const;

    static CvxMultiLoader<CvxExternProtoHandler>& Loader();
    static CvxLoadBook& Book();

private:
    friend class CvxExternProtoList;
    // Marks one of the handler's calls as running, so the list deletes the handler only after the call
    // returned; a handler that the list has withdrawn does nothing in a call that starts later.
    class CvxBusyScope
    {
    public:
        explicit CvxBusyScope(CvxExternProtoHandler& handler);
        CvxBusyScope(const CvxBusyScope&) = delete;
        CvxBusyScope& operator=(const CvxBusyScope&) = delete;
        ~CvxBusyScope();
        // False when the handler was withdrawn: the call must return at once.
        bool fActive() const noexcept { return m_fActive; }

    private:
        CvxExternProtoHandler& m_handler;
        bool m_fActive;
    };

    using CvxFileReady = CvxFunctorMember<CvxExternProtoHandler, SvxFileReady, CvxWorld*>;
    using CvxWorldReady = CvxFunctorMember<CvxExternProtoHandler, CvxWorld*, int32_t>;

    EvxFunctor OnFileReady(SvxFileReady& ready, CvxWorld*& pWorld);
    EvxFunctor OnWorldReady(CvxWorld*& pWorld, int32_t& iState);
    // Starts the fetch of the URL at m_iURL, or of the next one that a reader accepts; false when none is
    // left.
    bool RequestFrom();
    // The next URL after a failure of the current one, or the end of the handler.
    void TryNext();
    enum class EvxBind
    {
        bound,
        // The file holds no such PROTO (or the stub or the declaring world went): the next URL is tried.
        notFound,
        // The definition's interface differs from the declaration's (reported): no further URL is tried.
        mismatch,
    };
    EvxBind Bind(CvxWorld& fetched);
    // The fetched world's definition of the prototype, or null.
    CvxEntity* FindDefinition(CvxWorld& fetched) const;
    // Whether every declared event has a definition event of the same value type; a mismatch is reported.
    bool CheckInterface(CvxEntity& stub, CvxEntity& definition) const;
    // Adds to the recorded instances every other copy of the stub in the world (whose write lock the caller
    // holds): copies made after the parse, by copying an instance or a PROTO whose body holds one.
    void CollectInstances(CvxWorld& world, CvxEntity& stub);
    // Gives each recorded instance its own copy of the bound definition, wired by event name.
    void RebindInstances(CvxWorld& world, CvxEntity& definition);
    void Finish(EvxState eState);
    // Withdraws the fetch and gives the world's pending load back, as given up; only when no call runs and
    // none can start (the list has marked the handler withdrawn).
    void Withdraw();

    CvxString m_strName;
    CvxEntityID m_idStub;
    int32_t m_idWorld;
    std::vector<CvxURL> m_aURLs;
    // The request keys of the libraries being read when the handler was declared (see RequestFrom).
    std::vector<std::string> m_astrChain;
    std::vector<CvxEntityID> m_aidInstances;
    // The URL now being fetched (index into m_astrURLs).
    size_t m_iURL = 0;
    std::atomic<EvxState> m_eState{evxWaiting};
    std::atomic<bool> m_fDone{false};
    // Guarded by the list's lock: the calls running now, whether Finish ran, whether the list withdrew the
    // handler.
    int32_t m_cBusy = 0;
    bool m_fFinished = false;
    bool m_fWithdrawn = false;
    mutable std::mutex m_mutex;
    CvxEntityID m_idDefinition;
    std::unique_ptr<CvxFileReady> m_pFileReady;
    std::unique_ptr<CvxWorldReady> m_pWorldReady;
    // Held from Start to the end, over all URLs, so the world's loads do not look done between two tries.
    CvxPendingLoad m_pending;
    TvxURLRequest<CvxExternProtoHandler> m_request;
};

// The handlers of every file read, from the end of its parse until each is done: it outlives the parser
// that declared them. Done handlers are deleted by the next Add or Collect, never inside their own callback.
class CvxExternProtoList
{
public:
    static CvxExternProtoList& Instance();

    // Makes a handler for each declaration of a file read into world and starts it.
    void StartAll(const std::vector<SvxExternProtoDeclaration>& aDeclarations, CvxWorld& world);
    // Deletes the handlers that are done; the number still pending.
    int32_t Collect();
    // Waits at most iMilliseconds until every handler is done, then collects; true when none is left.
    bool WaitAndCollect(int32_t iMilliseconds);
    // Before the module's code goes: waits at most iMilliseconds for the pending handlers, then withdraws
    // those that still wait for a fetch and waits as long again for the calls still running, so that no
    // fetch thread calls into the module afterwards. Each withdrawn handler writes one entry; a handler
    // whose call did not end within the limit is reported and left. True when none is left.
    bool Shutdown(int32_t iMilliseconds);

private:
    friend class CvxExternProtoHandler;
    // With the list's lock held: the handler is done once it is finished and no call of it runs.
    void SettleLocked(CvxExternProtoHandler& handler);

    std::mutex m_mutex;
    std::condition_variable m_cvDone;
    std::vector<std::unique_ptr<CvxExternProtoHandler>> m_apHandlers;
};

} // namespace Quillomere
