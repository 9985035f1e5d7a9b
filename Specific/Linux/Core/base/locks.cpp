// Locks: the recursive critical section with its scoped holder, the counting semaphore, and the
// writer-preferring reader-writer lock with its scoped read and write holders.
#include "Core/base/locks.h"

#include <chrono>

namespace Quillomere
{

// ---- CvxSemaphore
// ------------------------------------------------------------------------------------------

int32_t CvxSemaphore::Up()
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_cCount >= cMaximum)
            return 0;
        ++m_cCount;
    }
    m_cvAvailable.notify_one();
    return 1;
}

void CvxSemaphore::Down()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    m_cvAvailable.wait(guard, [this] { return m_cCount > 0; });
    --m_cCount;
}

int32_t CvxSemaphore::Down(int32_t iMilliseconds)
{
    std::unique_lock<std::mutex> guard(m_mutex);
    if (!m_cvAvailable.wait_for(guard, std::chrono::milliseconds(iMilliseconds < 0 ? 0 : iMilliseconds),
                                [this] { return m_cCount > 0; }))
        return 0;
    --m_cCount;
    return 1;
}

int32_t CvxSemaphore::Count() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_cCount;
}

// ---- CvxMultipleReadSingleWrite
// ----------------------------------------------------------------------------

void CvxMultipleReadSingleWrite::ReadLock()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    // A waiting writer keeps new readers out as well as an active one.
    if (m_cActiveWriters > 0 || m_cWaitingWriters > 0)
    {
        ++m_cWaitingReaders;
        m_cvReaders.wait(guard, [this] { return m_cActiveWriters == 0 && m_cWaitingWriters == 0; });
        --m_cWaitingReaders;
    }
    ++m_cActiveReaders;
}

void CvxMultipleReadSingleWrite::ReadUnLock()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_cActiveReaders <= 0)
        return; // an unlock without a lock would make the counters lie to every later caller
    if (--m_cActiveReaders == 0)
        WakeWaiters();
}

void CvxMultipleReadSingleWrite::WriteLock()
{
    std::unique_lock<std::mutex> guard(m_mutex);
    if (m_cActiveWriters > 0 && m_writer == std::this_thread::get_id())
    {
        ++m_cWriterDepth;
        return;
    }
    if (m_cActiveWriters > 0 || m_cActiveReaders > 0)
    {
        ++m_cWaitingWriters;
        m_cvWriters.wait(guard, [this] { return m_cActiveWriters == 0 && m_cActiveReaders == 0; });
        --m_cWaitingWriters;
    }
    ++m_cActiveWriters;
    m_writer = std::this_thread::get_id();
}

bool CvxMultipleReadSingleWrite::WriteLockUnless(const std::atomic<bool>& fGiveUp)
{
    constexpr std::chrono::milliseconds kLook(5);
    std::unique_lock<std::mutex> guard(m_mutex);
    if (m_cActiveWriters > 0 && m_writer == std::this_thread::get_id())
    {
        ++m_cWriterDepth;
        return true;
    }
    if (m_cActiveWriters > 0 || m_cActiveReaders > 0)
    {
        ++m_cWaitingWriters;
        const auto fFree = [this] { return m_cActiveWriters == 0 && m_cActiveReaders == 0; };
        while (!fFree())
        {
            if (fGiveUp.load(std::memory_order_acquire))
            {
                --m_cWaitingWriters;
                // A wake-up meant for a writer may have come here; and readers held back only by this wait
                // may go now.
                if (m_cActiveWriters == 0 && m_cActiveReaders == 0)
                    WakeWaiters();
                else if (m_cActiveWriters == 0 && m_cWaitingWriters == 0 && m_cWaitingReaders > 0)
                    m_cvReaders.notify_all();
                return false;
            }
            m_cvWriters.wait_for(guard, kLook, fFree);
        }
        --m_cWaitingWriters;
    }
    ++m_cActiveWriters;
    m_writer = std::this_thread::get_id();
    return true;
}

void CvxMultipleReadSingleWrite::WriteUnLock()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (m_cActiveWriters <= 0)
        return;
    if (m_cWriterDepth > 0)
    {
        --m_cWriterDepth;
        return;
    }
    --m_cActiveWriters;
    m_writer = std::thread::id();
    WakeWaiters();
}

void CvxMultipleReadSingleWrite::WakeWaiters()
{
    // One writer if any waits; otherwise every waiting reader at once. Woken threads test their condition
    // again, so a reader woken while a writer has slipped in simply goes back to waiting.
    if (m_cWaitingWriters > 0)
        m_cvWriters.notify_one();
    else if (m_cWaitingReaders > 0)
        m_cvReaders.notify_all();
}

int32_t CvxMultipleReadSingleWrite::cWaitingReaders() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_cWaitingReaders;
}

int32_t CvxMultipleReadSingleWrite::cWaitingWriters() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_cWaitingWriters;
}

int32_t CvxMultipleReadSingleWrite::cActiveReaders() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_cActiveReaders;
}

int32_t CvxMultipleReadSingleWrite::cActiveWriters() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_cActiveWriters;
}

// ---- CvxReadLock / CvxWriteLock
// ----------------------------------------------------------------------------

CvxReadLock::CvxReadLock(CvxMultipleReadSingleWrite* pLock) : m_pLock(pLock), m_fHeld(0)
{
    ReLock();
}

CvxReadLock::~CvxReadLock()
{
    UnLock();
}

void CvxReadLock::UnLock()
{
    if (m_fHeld)
    {
        m_fHeld = 0;
        m_pLock->ReadUnLock();
    }
}

void CvxReadLock::ReLock()
{
    if (!m_fHeld && m_pLock != nullptr)
    {
        m_pLock->ReadLock();
        m_fHeld = 1;
    }
}

CvxWriteLock::CvxWriteLock(CvxMultipleReadSingleWrite* pLock) : m_pLock(pLock), m_fHeld(0)
{
    ReLock();
}

CvxWriteLock::~CvxWriteLock()
{
    UnLock();
}

void CvxWriteLock::UnLock()
{
    if (m_fHeld)
    {
        m_fHeld = 0;
        m_pLock->WriteUnLock();
    }
}

void CvxWriteLock::ReLock()
{
    if (!m_fHeld && m_pLock != nullptr)
    {
        m_pLock->WriteLock();
        m_fHeld = 1;
    }
}

} // namespace Quillomere
