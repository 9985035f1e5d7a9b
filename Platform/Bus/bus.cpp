/*
 * Passes messages between threads by queueing them under one mutex and waking the condition
 * variable of the thread that has to act next. Posted messages stay in the owner's queue until
 * Peek or Get hands them out, and Dispatch then runs the procedure. Cross-thread sends,
 * asynchronous sends and replies share one record, SentItem: whoever finishes it sets bDone, then
 * runs its completion or wakes the sender waiting in WaitServing. Queued sends run in
 * ServeOneSent, reached from Peek, Get and WaitServing, so a thread that calls none of these
 * leaves its senders waiting. Atoms share the mutex but not the queues.
 */
#include "Bus/bus.h"

#include <algorithm>
#include <cctype>

namespace Quillomere
{

namespace
{
// Gives the key of m_atomsByName. Each lookup, insertion and removal there must go through it, or
// a name would be missed in another case.
std::string Folded(const std::string& str)
{
    std::string out = str;
    // tolower is undefined for negative values other than EOF, hence the cast to unsigned char for
    // bytes above 127.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

CvxMessageBus::~CvxMessageBus() = default;

// Creates the queue on first use. Queues are not removed while the bus lives and each sits in its
// own allocation, so a reference stays valid while the mutex is released, which Get, SendMessage
// and WaitServing rely on.
CvxMessageBus::ThreadQueue& CvxMessageBus::QueueOf(std::thread::id id)
{
    auto& p = m_queues[id];
    if (!p)
        p = std::make_unique<ThreadQueue>();
    return *p;
}

uint32_t CvxMessageBus::CreateWindow(TvxWindowProc proc, bool bTopLevel)
{
    std::lock_guard lock(m_mutex);
    // Handles are never 0 and not reused while the bus lives, so a stale handle names no window.
    const uint32_t hwnd = m_nextWindow++;
    // The procedure is held by shared_ptr because it is called without the lock: the caller's copy
    // keeps it alive if the window is destroyed during the call.
    m_windows[hwnd] =
        Window{std::make_shared<TvxWindowProc>(std::move(proc)), std::this_thread::get_id(), bTopLevel};
    QueueOf(std::this_thread::get_id());
    return hwnd;
}

// Messages already posted to the window stay queued; Dispatch gives 0 for them because the handle
// is gone. A send that its owner has already taken off the queue is not found here and completes
// with its real result.
bool CvxMessageBus::DestroyWindow(uint32_t hwnd)
{
    std::vector<TvxSendDone> failed;
    {
        std::lock_guard lock(m_mutex);
        if (!m_windows.erase(hwnd))
            return false;
        for (auto& [id, q] : m_queues)
        {
            auto& sent = q->sent;
            for (auto it = sent.begin(); it != sent.end();)
            {
                if ((*it)->msg.hwnd == hwnd)
                {
                    (*it)->bDone = (*it)->bFailed = true;
                    if ((*it)->done)
                        failed.push_back(std::move((*it)->done));
                    else
                        QueueOf((*it)->sender).cv.notify_all();
                    it = sent.erase(it);
                }
                else
                    ++it;
            }
        }
    }
    // A transport's completion may write to a socket: never with the bus locked.
    for (TvxSendDone& done : failed)
        done(false, 0);
    return true;
}

std::vector<uint32_t> CvxMessageBus::TopLevelWindows() const
{
    std::lock_guard lock(m_mutex);
    std::vector<uint32_t> v;
    for (const auto& [hwnd, w] : m_windows)
        if (w.bTopLevel)
            v.push_back(hwnd);
    return v;
}

bool CvxMessageBus::IsWindow(uint32_t hwnd) const
{
    std::lock_guard lock(m_mutex);
    return m_windows.count(hwnd) != 0;
}

// The message lands in the queue of the window's owner, whichever thread posts it.
bool CvxMessageBus::Post(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(hwnd);
    if (it == m_windows.end())
        return false;
    ThreadQueue& q = QueueOf(it->second.owner);
    q.posted.push_back({hwnd, message, wParam, lParam});
    q.cv.notify_all();
    return true;
}

void CvxMessageBus::PostQuit(uint32_t uExitCode)
{
    std::lock_guard lock(m_mutex);
    ThreadQueue& q = QueueOf(std::this_thread::get_id());
    // Quit is a flag, not a queue entry, so messages still posted are delivered first. A second
    // call before it is taken just replaces the exit code.
    q.bQuit = true;
    q.uQuitCode = uExitCode;
    q.cv.notify_all();
}

uint32_t CvxMessageBus::Broadcast(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    std::lock_guard lock(m_mutex);
    uint32_t c = 0;
    for (const auto& [hwnd, w] : m_windows)
    {
        if (!w.bTopLevel)
            continue;
        ThreadQueue& q = QueueOf(w.owner);
        q.posted.push_back({hwnd, message, wParam, lParam});
        q.cv.notify_all();
        ++c;
    }
    return c;
}

// Expects the lock held and returns with it held, but releases it around the procedure and the
// completion. Callers must therefore look at the queues and maps again afterwards.
bool CvxMessageBus::ServeOneSent(std::unique_lock<std::mutex>& lock)
{
    ThreadQueue& q = QueueOf(std::this_thread::get_id());
    if (q.sent.empty())
        return false;
    std::shared_ptr<SentItem> item = q.sent.front();
    // Taken off before the procedure runs, so that a nested Get, Peek or send inside the procedure
    // goes on to the next item instead of serving this one again.
    q.sent.pop_front();
    const auto it = m_windows.find(item->msg.hwnd);
    uint32_t uResult = 0;
    bool bFailed = true;
    if (it != m_windows.end())
    {
        const std::shared_ptr<TvxWindowProc> proc = it->second.proc;
        lock.unlock();
        uResult = (*proc)(item->msg, item->pCopy);
        lock.lock();
        bFailed = false;
    }
    item->uResult = uResult;
    item->bFailed = bFailed;
    item->bDone = true;
    if (item->done)
    {
        // Moved out and called unlocked, so the completion may itself call the bus.
        TvxSendDone done = std::move(item->done);
        lock.unlock();
        done(!bFailed, uResult);
        lock.lock();
    }
    else
        QueueOf(item->sender).cv.notify_all();
    return true;
}

bool CvxMessageBus::WaitServing(std::unique_lock<std::mutex>& lock, const std::shared_ptr<SentItem>& item,
                                const std::chrono::milliseconds* pTimeout)
{
    ThreadQueue& own = QueueOf(std::this_thread::get_id());
    // The deadline is fixed once, so time spent serving others counts. It is tested only when
    // nothing is left to serve: with a 100 ms limit, a nested procedure of 150 ms delays the
    // return until it ends.
    const auto deadline = pTimeout ? std::chrono::steady_clock::now() + *pTimeout
                                   : std::chrono::steady_clock::time_point::max();
    while (!item->bDone)
    {
        // Sends addressed to this thread's windows are served while it waits: the nest of the protocol.
        if (ServeOneSent(lock))
            continue;
        // Both reasons to wake arrive on this thread's own condition variable: a finished item
        // notifies its sender's queue, a new send its target's. Posted messages do not end the
        // wait.
        if (!pTimeout)
            own.cv.wait(lock, [&] { return item->bDone || !own.sent.empty(); });
        else if (!own.cv.wait_until(lock, deadline, [&] { return item->bDone || !own.sent.empty(); }))
            return false;
    }
    return true;
}

// When the window does not exist, this returns false and done is not called; the caller has to
// handle that case itself.
bool CvxMessageBus::SendAsync(const SvxMessage& msg, const SvxCopyData* pCopy, TvxSendDone done)
{
    auto item = std::make_shared<SentItem>();
    item->msg = msg;
    if (pCopy)
    {
        // The bytes are copied because the call returns before they are read. A null pb gives an
        // empty payload whatever cb says.
        item->payload.assign(pCopy->pb, pCopy->pb + (pCopy->pb ? pCopy->cb : 0));
        item->copy = {pCopy->uKind, static_cast<uint32_t>(item->payload.size()), item->payload.data()};
        item->pCopy = &item->copy;
    }
    item->done = std::move(done);
    std::lock_guard lock(m_mutex);
    const auto it = m_windows.find(msg.hwnd);
    if (it == m_windows.end())
        return false;
    ThreadQueue& target = QueueOf(it->second.owner);
    target.sent.push_back(std::move(item));
    target.cv.notify_all();
    return true;
}

// Take the token before the request goes out: a completion that comes before WaitReply is then
// kept in the record. The calling thread is noted as the one to wake, so the same thread must call
// WaitReply.
uint64_t CvxMessageBus::BeginReply()
{
    std::lock_guard lock(m_mutex);
    auto item = std::make_shared<SentItem>();
    item->sender = std::this_thread::get_id();
    const uint64_t token = m_nextReply++;
    m_replies[token] = std::move(item);
    return token;
}

void CvxMessageBus::CompleteReply(uint64_t token, bool bOk, uint32_t uResult)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_replies.find(token);
    // A completion that comes after WaitReply has dropped the token, or a second one for the same
    // token, changes nothing.
    if (it == m_replies.end() || it->second->bDone)
        return;
    it->second->uResult = uResult;
    it->second->bFailed = !bOk;
    it->second->bDone = true;
    QueueOf(it->second->sender).cv.notify_all();
}

bool CvxMessageBus::WaitReply(uint64_t token, const std::chrono::milliseconds* pTimeout, uint32_t* pResult)
{
    std::unique_lock lock(m_mutex);
    const auto it = m_replies.find(token);
    if (it == m_replies.end())
        return false;
    // The wait releases the lock, so the record is held by its own pointer and the entry is erased
    // by token rather than through the iterator.
    const std::shared_ptr<SentItem> item = it->second;
    const bool bDone = WaitServing(lock, item, pTimeout);
    m_replies.erase(token);
    if (!bDone || item->bFailed)
        return false;
    if (pResult)
        *pResult = item->uResult;
    return true;
}

uint32_t CvxMessageBus::SendMessage(uint32_t hwnd, const SvxMessage& msg, const SvxCopyData* pCopy,
                                    const std::chrono::milliseconds* pTimeout, bool* pbOk)
{
    *pbOk = false;
    std::unique_lock lock(m_mutex);
    const auto it = m_windows.find(hwnd);
    if (it == m_windows.end())
        return 0;
    const std::thread::id self = std::this_thread::get_id();
    // A send to the thread's own window runs at once, ahead of sends already queued for it, and
    // pTimeout has no effect on it.
    if (it->second.owner == self)
    {
        const std::shared_ptr<TvxWindowProc> proc = it->second.proc;
        lock.unlock();
        *pbOk = true;
        return (*proc)(msg, pCopy);
    }
    auto item = std::make_shared<SentItem>();
    item->msg = msg;
    item->pCopy = pCopy;
    item->sender = self;
    ThreadQueue& target = QueueOf(it->second.owner);
    target.sent.push_back(item);
    target.cv.notify_all();
    if (!WaitServing(lock, item, pTimeout))
    {
        // If the item is still queued it is withdrawn; if the owner has already taken it, nothing
        // matches here.
        auto& sent = target.sent;
        sent.erase(std::remove(sent.begin(), sent.end(), item), sent.end());
        // A message being served when the time runs out still completes; its result is dropped.
        return 0;
    }
    *pbOk = !item->bFailed;
    return item->uResult;
}

uint32_t CvxMessageBus::Send(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)
{
    bool bOk = false;
    return SendMessage(hwnd, {hwnd, message, wParam, lParam}, nullptr, nullptr, &bOk);
}

bool CvxMessageBus::SendTimeout(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam,
                                std::chrono::milliseconds timeout, uint32_t* pResult)
{
    bool bOk = false;
    const uint32_t uResult = SendMessage(hwnd, {hwnd, message, wParam, lParam}, nullptr, &timeout, &bOk);
    // On failure *pResult keeps its old value.
    if (bOk && pResult)
        *pResult = uResult;
    return bOk;
}

uint32_t CvxMessageBus::SendCopyData(uint32_t hwnd, uint32_t hwndFrom, uint32_t uKind, const void* pv,
                                     uint32_t cb)
{
    // The payload is not copied. It may live in this frame because the send has no time-out and
    // returns only once the item is finished.
    const SvxCopyData copy{uKind, pv ? cb : 0, static_cast<const uint8_t*>(pv)};
    bool bOk = false;
    return SendMessage(hwnd, {hwnd, WM_COPYDATA, hwndFrom, 0}, &copy, nullptr, &bOk);
}

// Unlike Get, this returns true for WM_QUIT. With bRemove false the quit flag stays set, so the
// next call reports it again.
bool CvxMessageBus::Peek(SvxMessage& msg, bool bRemove)
{
    std::unique_lock lock(m_mutex);
    while (ServeOneSent(lock))
    {
    }
    ThreadQueue& q = QueueOf(std::this_thread::get_id());
    if (!q.posted.empty())
    {
        msg = q.posted.front();
        if (bRemove)
            q.posted.pop_front();
        return true;
    }
    if (q.bQuit)
    {
        msg = {0, WM_QUIT, q.uQuitCode, 0};
        if (bRemove)
            q.bQuit = false;
        return true;
    }
    return false;
}

// After two posts and PostQuit(3), this returns true twice, then false with wParam 3. Clearing the
// flag lets the thread run another loop later.
bool CvxMessageBus::Get(SvxMessage& msg)
{
    std::unique_lock lock(m_mutex);
    ThreadQueue& q = QueueOf(std::this_thread::get_id());
    for (;;)
    {
        while (ServeOneSent(lock))
        {
        }
        if (!q.posted.empty())
        {
            msg = q.posted.front();
            q.posted.pop_front();
            return true;
        }
        if (q.bQuit)
        {
            msg = {0, WM_QUIT, q.uQuitCode, 0};
            q.bQuit = false;
            return false;
        }
        q.cv.wait(lock, [&] { return !q.posted.empty() || !q.sent.empty() || q.bQuit; });
    }
}

// Runs the procedure on the calling thread without comparing it with the window's owner.
uint32_t CvxMessageBus::Dispatch(const SvxMessage& msg)
{
    std::unique_lock lock(m_mutex);
    const auto it = m_windows.find(msg.hwnd);
    if (it == m_windows.end())
        return 0;
    const std::shared_ptr<TvxWindowProc> proc = it->second.proc;
    lock.unlock();
    return (*proc)(msg, nullptr);
}

uint16_t CvxMessageBus::FindAtomLocked(const std::string& strName) const
{
    const auto it = m_atomsByName.find(Folded(strName));
    return it == m_atomsByName.end() ? 0 : it->second;
}

uint16_t CvxMessageBus::AddAtomLocked(const std::string& strName, bool bPermanent)
{
    if (strName.empty() || strName.size() > kAtomNameMax)
        return 0;
    if (const uint16_t atom = FindAtomLocked(strName))
    {
        Atom& a = m_atoms[atom];
        // Permanence is only ever gained: AddAtom("x") followed by RegisterMessage("X") gives the
        // same number and makes it undeletable.
        a.bPermanent = a.bPermanent || bPermanent;
        ++a.cRefs;
        return atom;
    }
    constexpr uint32_t cNumbers = kAtomLast - kAtomFirst + 1;
    if (m_atoms.size() >= cNumbers)
        return 0;
    for (uint32_t i = 0; i < cNumbers; ++i)
    {
        // The search starts after the last number given out and wraps around. From 0xFFFF, i = 0
        // tries 0xFFFF and i = 1 gives 0x4000 % 0x4000 = 0, so 0xC000.
        const auto n = static_cast<uint16_t>(kAtomFirst + (m_nextAtom - kAtomFirst + i) % cNumbers);
        if (!m_atoms.count(n))
        {
            m_atoms[n] = Atom{strName, 1, bPermanent};
            m_atomsByName[Folded(strName)] = n;
            m_nextAtom = n == kAtomLast ? kAtomFirst : n + 1u;
            return n;
        }
    }
    return 0;
}

uint32_t CvxMessageBus::RegisterMessage(const std::string& strName)
{
    std::lock_guard lock(m_mutex);
    return AddAtomLocked(strName, true);
}

uint16_t CvxMessageBus::AddAtom(const std::string& strName)
{
    std::lock_guard lock(m_mutex);
    return AddAtomLocked(strName, false);
}

uint16_t CvxMessageBus::FindAtom(const std::string& strName) const
{
    std::lock_guard lock(m_mutex);
    return FindAtomLocked(strName);
}

uint32_t CvxMessageBus::AtomCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<uint32_t>(m_atoms.size());
}

bool CvxMessageBus::DeleteAtom(uint16_t atom)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_atoms.find(atom);
    if (it == m_atoms.end())
        return false;
    // An atom added twice goes with the second delete. For a permanent one the count is left alone
    // and the call still returns true.
    if (!it->second.bPermanent && --it->second.cRefs == 0)
    {
        // The name entry goes first, since its key is read from the atom that the next line
        // erases.
        m_atomsByName.erase(Folded(it->second.strName));
        m_atoms.erase(it);
    }
    return true;
}

// Gives the spelling of the first add: after "Foo" and then "FOO" it is "Foo".
bool CvxMessageBus::GetAtomName(uint16_t atom, std::string& strName) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_atoms.find(atom);
    if (it == m_atoms.end())
        return false;
    strName = it->second.strName;
    return true;
}

} // namespace Quillomere
