// Locks: the recursive critical section with its scoped holder, the counting semaphore, and the
// writer-preferring reader-writer lock with its scoped read and write holders.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Quillomere
{

// A lock that the thread holding it may enter again; it is free once every Enter has been matched by a Leave.
class CvxCriticalSection
{
public:
    CvxCriticalSection() = default;
    CvxCriticalSection(const CvxCriticalSection&) = delete;
    CvxCriticalSection& operator=(const CvxCriticalSection&) = delete;
    ~CvxCriticalSection() = default;

    // The holder is told by its thread ID, so entering again costs no more than a compare: the handle table
    // and the other innermost locks are entered several times for every value a node copies. Only the
    // holding thread ever stores its own ID, and clears it before it lets go, so another thread never reads
    // its own ID there.
    void Enter()
    {
        if (EnteredAgain())
            return;
        m_mutex.lock();
        TakeOwnership();
    }
    // Nonzero when the section was entered without waiting.
    int32_t TryEnter()
    {
        if (EnteredAgain())
            return 1;
        if (!m_mutex.try_lock())
            return 0;
        TakeOwnership();
        return 1;
    }
    void Leave()
    {
        if (--m_cDepth > 0)
            return;
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        m_mutex.unlock();
    }

private:
    // True, one level deeper, when the calling thread holds the section already.
    bool EnteredAgain() noexcept
    {
        if (m_owner.load(std::memory_order_relaxed) != std::this_thread::get_id())
            return false;
        ++m_cDepth;
        return true;
    }
    // The mutex just taken: the caller holds the section once.
    void TakeOwnership() noexcept
    {
        m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
        m_cDepth = 1;
    }

    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    // How often the holder has entered; read and written only by the holder.
    uint32_t m_cDepth = 0;
};

// Holds a critical section for its lifetime; Leave and ReEnter give it up and take it again in between.
// A null section makes a holder that does nothing.
class CvxEnterCriticalSection
{
public:
    explicit CvxEnterCriticalSection(CvxCriticalSection* pCritical) : m_fHeld(0), m_pCritical(pCritical)
    {
        ReEnter();
    }
    CvxEnterCriticalSection(const CvxEnterCriticalSection&) = delete;
    CvxEnterCriticalSection& operator=(const CvxEnterCriticalSection&) = delete;
    ~CvxEnterCriticalSection() { Leave(); }

    // Leaves only when held, enters only when not held, so a holder never leaves more often than it entered.
    void Leave()
    {
        if (m_fHeld)
        {
            m_fHeld = 0;
            m_pCritical->Leave();
        }
    }
    void ReEnter()
    {
        if (!m_fHeld && m_pCritical != nullptr)
        {
            m_pCritical->Enter();
            m_fHeld = 1;
        }
    }
    int32_t fHeld() const { return m_fHeld; }

private:
    int32_t m_fHeld;
    CvxCriticalSection* m_pCritical;
};

// A counting semaphore that starts at 0 and holds at most 32767 counts.
class CvxSemaphore
{
public:
    static constexpr int32_t cMaximum = 32767;

    CvxSemaphore() = default;
    CvxSemaphore(const CvxSemaphore&) = delete;
    CvxSemaphore& operator=(const CvxSemaphore&) = delete;
    ~CvxSemaphore() = default;

    // Adds one count and lets one waiter through; at the maximum it adds nothing and returns 0, else 1.
    int32_t Up();
    // Waits, without a time limit, until it can take one count.
    void Down();
    // Waits at most the given time (0: not at all); 1 when a count was taken, 0 on time-out.
    int32_t Down(int32_t iMilliseconds);
    int32_t Count() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cvAvailable;
    int32_t m_cCount = 0;
};

// Many readers or one writer. A writer that waits goes before every reader that comes after it, so a steady
// stream of readers cannot keep a writer out. The writer may take the write side again (each WriteLock is
// matched by a WriteUnLock; the last one frees the lock), so code that changes a world may take its lock
// whether or not its caller already holds it. Otherwise not re-entrant: a thread that holds the read side
// and asks for the write side (or asks for either side twice while a writer waits) waits for itself.
class CvxMultipleReadSingleWrite
{
public:
    CvxMultipleReadSingleWrite() = default;
    CvxMultipleReadSingleWrite(const CvxMultipleReadSingleWrite&) = delete;
    CvxMultipleReadSingleWrite& operator=(const CvxMultipleReadSingleWrite&) = delete;
    ~CvxMultipleReadSingleWrite() = default;

    void ReadLock();
    void ReadUnLock();
    void WriteLock();
    // WriteLock, unless fGiveUp turns true first: false then, and nothing is held. The flag is looked at
    // every few milliseconds while the wait lasts, so a thread whose lock is held by the thread that wants it
    // to give up (one that cancels the work this thread does) gets out of the way.
    bool WriteLockUnless(const std::atomic<bool>& fGiveUp);
    void WriteUnLock();

    // The counters as they are at the moment of the call (for diagnostics; they may change at once).
    int32_t cWaitingReaders() const;
    int32_t cWaitingWriters() const;
    int32_t cActiveReaders() const;
    int32_t cActiveWriters() const;

private:
    // Called with m_mutex held once the lock has become free of the side that kept the waiters out.
    void WakeWaiters();

    int32_t m_cWaitingReaders = 0;
    int32_t m_cWaitingWriters = 0;
    int32_t m_cActiveReaders = 0;
    int32_t m_cActiveWriters = 0;
    // The thread holding the write side, and how many more times it has taken it.
    std::thread::id m_writer;
    int32_t m_cWriterDepth = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_cvReaders;
    std::condition_variable m_cvWriters;
};

// Holds the read side of a reader-writer lock for its lifetime. UnLock and ReLock give it up and take it
// again in between; each does nothing when the holder is already in that state, and the destructor unlocks
// only a held lock, so the lock's counters stay right however the two are called. A null lock makes a holder
// that does nothing.
class CvxReadLock
{
public:
    explicit CvxReadLock(CvxMultipleReadSingleWrite* pLock);
    CvxReadLock(const CvxReadLock&) = delete;
    CvxReadLock& operator=(const CvxReadLock&) = delete;
    ~CvxReadLock();

    void UnLock();
    void ReLock();
    int32_t fHeld() const { return m_fHeld; }

private:
    CvxMultipleReadSingleWrite* m_pLock;
    int32_t m_fHeld;
};

// The write side's holder, with the same rules as CvxReadLock.
class CvxWriteLock
{
public:
    explicit CvxWriteLock(CvxMultipleReadSingleWrite* pLock);
    CvxWriteLock(const CvxWriteLock&) = delete;
    CvxWriteLock& operator=(const CvxWriteLock&) = delete;
    ~CvxWriteLock();

    void UnLock();
    void ReLock();
    int32_t fHeld() const { return m_fHeld; }

private:
    CvxMultipleReadSingleWrite* m_pLock;
    int32_t m_fHeld;
};

} // namespace Quillomere
