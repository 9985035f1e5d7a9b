// The event queue: queued events (CvxNivrelEventBase; CvxNivrelRunHXLEvent with its call data CvxFuncData),
// the three priority rings of CvxEventQueue, its optional dispatch thread, and the process's queue.
#pragma once

#include "Core/base/thread.h"
#include "Core/base/ustring.h"
#include "Core/model/registrypaths.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

class CvxEntity;
class CvxWorld;
template <class T, class R>
class CvxPointOfInterest;

// A piece of deferred work. Its producer creates it and queues it; from then on the queue owns it and ends it
// with SelfDestruct: after it ran, when it was purged or refused, or when the queue stops. Nothing else
// deletes an event, so the destructor is protected.
class CvxNivrelEventBase
{
public:
    // The ring an event goes to: 0 and 2 select rings 0 and 2, every other value ring 1.
    enum EvxPriority : int32_t
    {
        evxEventHigh = 0,
        evxEventNormal = 1,
        evxEventLow = 2,
    };
    enum EvxPState : int32_t
    {
        evxEventActive = 0,
        evxEventPurged = 1,
    };

    CvxNivrelEventBase(CvxWorld* pWorld, const CvxConstantString& strName, int32_t id, EvxPriority ePriority,
                       int32_t iValue);
    CvxNivrelEventBase(const CvxNivrelEventBase&) = delete;
    CvxNivrelEventBase& operator=(const CvxNivrelEventBase&) = delete;

    virtual void Execute() = 0;
    // Deletes the event.
    virtual void SelfDestruct() = 0;

    // Hands the event to the process's queue (Add / AddUnique); without a queue the event destroys itself.
    // 1 when it was queued, else 0 (the event is gone either way as far as the caller is concerned).
    int32_t Queue();
    int32_t QueueUnique();
    // Marks the pending events of this event's ring and ID as purged; this event is only the pattern and
    // destroys itself. Returns 0.
    int32_t Purge();

    CvxWorld* pWorld() const noexcept { return m_pWorld; }
    int32_t Value() const noexcept { return m_iValue; }
    const CvxString& Name() const noexcept { return m_strName; }
    int32_t ID() const noexcept { return m_id; }
    void SetID(int32_t id) noexcept { m_id = id; }
    EvxPriority Priority() const noexcept { return m_ePriority; }
    // Milliseconds of the system's tick count when the event was queued.
    int32_t AddTime() const noexcept { return m_iAddTime; }
    void SetAddTime(int32_t iTime) noexcept { m_iAddTime = iTime; }
    int32_t Running() const noexcept { return m_cRunning; }
    // Increments the running count and returns it.
    int32_t SetRunning() noexcept { return ++m_cRunning; }
    bool IsActive() const noexcept { return m_eState == evxEventActive; }
    bool IsPurged() const noexcept { return m_eState == evxEventPurged; }
    EvxPState PurgedState() const noexcept { return m_eState; }
    void SetActiveState() noexcept { m_eState = evxEventActive; }
    void SetPurgedState() noexcept { m_eState = evxEventPurged; }

    // The ring of a priority.
    static int32_t Ring(EvxPriority ePriority) noexcept
    {
        return ePriority == evxEventHigh ? 0 : ePriority == evxEventLow ? 2 : 1;
    }

protected:
    virtual ~CvxNivrelEventBase() = default;

private:
    friend struct SvxEventQueueState;

    CvxWorld* m_pWorld;
    int32_t m_iValue;
    CvxString m_strName;
    int32_t m_iAddTime;
    EvxPriority m_ePriority;
    int32_t m_id;
    int32_t m_cRunning;
    EvxPState m_eState;
    // The queue's list of the events of one ring that are running (taken out of the ring, not yet destroyed).
    CvxNivrelEventBase* m_pNextRunning;
};

// The call data of an HXL function that an event runs. The texts are 8-bit (Latin-1, '?' for characters above
// 255), cut to their field and always terminated.
class CvxFuncData
{
public:
    static constexpr int32_t kNameChars = 32;
    static constexpr int32_t kSignatureChars = 8;
    static constexpr int32_t kArgumentBytes = 16;
    // The entity's address in lower-case hexadecimal (a 64-bit address has up to 16 digits), "_", the name.
    static constexpr int32_t kKeyChars = 2 * static_cast<int32_t>(sizeof(void*)) + 1 + kNameChars;

    // "OnDefault", no entity (key "0_OnDefault"), "()v", no arguments.
    CvxFuncData();
    // A length of 0 or less copies nothing; more than 16 bytes copies the first 16.
    CvxFuncData(CvxEntity* pEntity, const CvxConstantString& strName, const CvxConstantString& strSignature,
                const void* pArguments, int32_t cArguments);

    const char* FunctionName() const noexcept { return m_szName; }
    const char* Key() const noexcept { return m_szKey; }
    const char* Signature() const noexcept { return m_szSignature; }
    const unsigned char* Arguments() const noexcept { return m_abArguments; }
    int32_t ArgLen() const noexcept { return m_cArguments; }
    CvxEntity* Entity() const noexcept { return m_pEntity; }

private:
    void Fill(CvxEntity* pEntity, const CvxConstantString& strName, const CvxConstantString& strSignature,
              const void* pArguments, int32_t cArguments);

    char m_szName[kNameChars + 1];
    char m_szKey[kKeyChars + 1];
    char m_szSignature[kSignatureChars + 1];
    unsigned char m_abArguments[kArgumentBytes];
    int32_t m_cArguments;
    CvxEntity* m_pEntity;
};

// The point an HXL run event raises, with its call data as the argument.
using CvxRunHXLPoint = CvxPointOfInterest<CvxFuncData, int32_t>;
inline constexpr const char16_t* kRunHXLPoint = RegistryPaths::kPoiUIComponentHXLExecute;

// Runs an HXL function by raising "POI/UIComponent/HXL/Execute": below the registry's root for the system
// world (or no world), else relative to the event's world. The point and the world are looked up when the
// event runs, so an event that outlives either does nothing rather than touch what is gone.
class CvxNivrelRunHXLEvent : public CvxNivrelEventBase
{
public:
    // Owns the call data.
    CvxNivrelRunHXLEvent(CvxWorld* pWorld, int32_t id, CvxFuncData* pData, EvxPriority ePriority,
                         int32_t iValue);

    void Execute() override;
    // Deletes the call data and the event.
    void SelfDestruct() override;

    CvxFuncData* pFuncData() const noexcept { return m_pData; }

protected:
    ~CvxNivrelRunHXLEvent() override;

private:
    bool m_fSystem;
    int32_t m_idWorld;
    CvxFuncData* m_pData;
};

struct SvxEventQueueState;

// The optional thread that pumps a queue by itself: it dispatches until the queue is drained, then parks
// until the next Add wakes it (no polling).
class CvxDispatchThread : public CvxThread
{
public:
    explicit CvxDispatchThread(std::shared_ptr<SvxEventQueueState> pQueue,
                               EvxThreadPriority ePriority = evxPriorityNormal);
    ~CvxDispatchThread() override;

protected:
    void Execute() override;

private:
    friend struct SvxEventQueueState;

    std::shared_ptr<SvxEventQueueState> m_pQueue;
    // Guarded by the queue's critical section.
    bool m_fEnded;
    bool m_fOrphaned;
    std::thread::id m_idRunning;
};

// Three rings of 128 slots (127 usable), one per priority, served ring 0 first; at most 50 events of one ring
// per Dispatch. The queue's data lives in a block that the dispatch thread shares, so that a thread abandoned
// by a timed-out Stop never touches a deleted queue.
class CvxEventQueue
{
public:
    static constexpr int32_t kRings = 3;
    static constexpr int32_t kRingSlots = 128;
    static constexpr int32_t kRunsPerRing = 50;
    static constexpr int32_t kStopTimeOut = 10000;

    // An inactive queue: it refuses events until Start.
    CvxEventQueue();
    CvxEventQueue(const CvxEventQueue&) = delete;
    CvxEventQueue& operator=(const CvxEventQueue&) = delete;
    // Stops the queue.
    ~CvxEventQueue();

    // Activates the queue (when it has no thread yet); threaded, it creates a dispatch thread that waits for
    // the first event.
    void Start(int32_t fThreaded);
    // Stops the dispatch thread (waiting at most the time-out; a thread that does not end is reported on
    // standard error and left to end by itself), deactivates the queue and destroys every pending event
    // without running it.
    void Stop(int32_t iTimeOut = kStopTimeOut);

    // 1 when the event was stored; 0 when it was refused (inactive queue, full ring, or for AddUnique an
    // event of the same ID in its ring that is pending and not purged, or running), in which case it has
    // destroyed itself.
    int32_t Add(CvxNivrelEventBase* pEvent);
    int32_t AddUnique(CvxNivrelEventBase* pEvent);
    // Marks every pending event of the pattern's ring and ID as purged; the pattern destroys itself.
    int32_t Purge(CvxNivrelEventBase* pPattern);
    // Runs pending events, ring 0 before 1 before 2 at every step, at most 50 of each ring. 1 when it stopped
    // because every ring was empty and no event failed; 0 when a ring was left with events, an event threw,
    // or the queue is inactive.
    int32_t Dispatch();

    void SetThreadPriority(EvxThreadPriority ePriority);
    int32_t fActive() const;
    void SetfActive(int32_t fActive);

    // The number of events stored since Start, and of events pending in a ring (for diagnostics).
    int32_t cAdded() const;
    int32_t cPending(int32_t iRing) const;
    // The dispatch thread's priority as the queue last set it.
    EvxThreadPriority ThreadPriority() const;
    bool fThreaded() const;

private:
    std::shared_ptr<SvxEventQueueState> m_pState;
};

// The process's queue. StartEventQueue creates and starts it (nothing when it exists), StopEventQueue stops
// and deletes it, DispatchEvent dispatches it once and returns what Dispatch returned (0 without a queue).
// They may be called from any thread; a call in progress keeps the queue alive while another thread stops it.
void StartEventQueue(int32_t fThreaded);
void StopEventQueue();
int32_t DispatchEvent();

} // namespace Quillomere
