// The message bus: our stand-in for windows, window messages, global atoms and registered messages, as the
// player, its shell and the browser adapters use them.
//
// Design. A window is a 32-bit handle (never 0) with a window procedure and an owner thread, the thread that
// created it. Every thread that owns windows has a queue of posted messages and a queue of sent messages.
// - Post appends to the owner's posted queue and returns at once.
// - Send from the owner thread calls the procedure directly. From another thread it appends to the owner's
//   sent queue and waits; while it waits, the sender serves the sends addressed to its own windows, so two
//   threads that send to each other in a nest both complete (a window thread waiting inside a send handles
//   what the other side sends it meanwhile). The owner serves its sent queue in Get, Peek and inside its own
//   sends, before posted messages, as a window thread does.
// - SendTimeout gives up after the time-out: the result is dropped, the message may still be served later.
// - A send to a window that is destroyed, or whose thread never serves it before the window goes, fails
//   with result 0.
// - WM_COPYDATA is a send with a payload (kind, size, bytes); the bytes are visible to the procedure during
//   the call only, as on the platform.
// - Atoms and registered messages share one table of numbers 0xC000..0xFFFF: an atom is reference counted
//   and its name is at most 255 characters, compared without regard to case; a registered message's number
//   is an atom that is never deleted, so one name gives one number.
// One mutex guards the whole bus; procedures run without it, so they may send, post and destroy freely.
// Between processes the same calls travel over CvxSocketBus (socketbus.h), which queues what arrives on the
// owner threads here; atoms shared by processes live in CvxSharedAtomTable (sharedatoms.h) and named
// mappings in CvxNamedMapping (mapping.h). The protocol's handlers see atoms through IvxAtomTable only.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quillomere
{

inline constexpr uint32_t WM_NULL = 0x0000;
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_COPYDATA = 0x004A;
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_USER = 0x0400;

inline constexpr uint16_t kAtomFirst = 0xC000;
inline constexpr uint16_t kAtomLast = 0xFFFF;
inline constexpr size_t kAtomNameMax = 255;

// The payload of a WM_COPYDATA: the kind (dwData), the size and the bytes.
struct SvxCopyData
{
    uint32_t uKind = 0;
    uint32_t cb = 0;
    const uint8_t* pb = nullptr;
};

struct SvxMessage
{
    uint32_t hwnd = 0;
    uint32_t message = 0;
    uint32_t wParam = 0;
    uint32_t lParam = 0;
};

// A window procedure: the message, and for WM_COPYDATA the payload (null otherwise).
using TvxWindowProc = std::function<uint32_t(const SvxMessage& msg, const SvxCopyData* pCopy)>;

// The global atoms as the protocol's handlers use them, whichever bus carries the messages.
class IvxAtomTable
{
public:
    virtual ~IvxAtomTable() = default;
    virtual uint16_t AddAtom(const std::string& strName) = 0;
    virtual bool DeleteAtom(uint16_t atom) = 0;
    virtual bool GetAtomName(uint16_t atom, std::string& strName) const = 0;
};

class CvxMessageBus : public IvxAtomTable
{
public:
    CvxMessageBus() = default;
    ~CvxMessageBus();
    CvxMessageBus(const CvxMessageBus&) = delete;
    CvxMessageBus& operator=(const CvxMessageBus&) = delete;

    // A window owned by the calling thread; a top-level window receives broadcasts.
    uint32_t CreateWindow(TvxWindowProc proc, bool bTopLevel = true);
    // Fails the sends still waiting for it; false when it was no window.
    bool DestroyWindow(uint32_t hwnd);
    bool IsWindow(uint32_t hwnd) const;
    // Every top-level window, by handle.
    std::vector<uint32_t> TopLevelWindows() const;

    bool Post(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam);
    // Posts WM_QUIT with the exit code to the calling thread's queue.
    void PostQuit(uint32_t uExitCode);
    // The result of the procedure; 0 when the window does not exist or went before serving it.
    uint32_t Send(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam);
    // false on a time-out or a missing window; the result otherwise.
    bool SendTimeout(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam,
                     std::chrono::milliseconds timeout, uint32_t* pResult);
    // WM_COPYDATA from the window hwndFrom (wParam) with the payload.
    uint32_t SendCopyData(uint32_t hwnd, uint32_t hwndFrom, uint32_t uKind, const void* pv, uint32_t cb);
    // Posts to every top-level window; the number of windows reached.
    uint32_t Broadcast(uint32_t message, uint32_t wParam, uint32_t lParam);

    // Serves the sent messages waiting for the calling thread, then takes (or with bRemove false, looks at)
    // the first posted message; false when there is none.
    bool Peek(SvxMessage& msg, bool bRemove);
    // Waits for a posted message, serving sends meanwhile; false for WM_QUIT (msg.wParam is its code).
    bool Get(SvxMessage& msg);
    // Calls the procedure of msg.hwnd; 0 when it is no window.
    uint32_t Dispatch(const SvxMessage& msg);

    // For a transport that carries messages between processes. SendAsync queues a send (with a payload of
    // its own for WM_COPYDATA when pCopy is given) on the owner thread and returns at once; done gets whether
    // a procedure served it and the result, on the serving thread, or on the destroying thread when the
    // window goes first. A reply is a wait that another thread completes: WaitReply serves the calling
    // thread's sent messages meanwhile, as a send does, and gives false on a failure or a time-out.
    using TvxSendDone = std::function<void(bool bServed, uint32_t uResult)>;
    bool SendAsync(const SvxMessage& msg, const SvxCopyData* pCopy, TvxSendDone done);
    uint64_t BeginReply();
    void CompleteReply(uint64_t token, bool bOk, uint32_t uResult);
    bool WaitReply(uint64_t token, const std::chrono::milliseconds* pTimeout, uint32_t* pResult);

    // Registered messages: the same name (any case) gives the same number; 0 for an empty or long name.
    uint32_t RegisterMessage(const std::string& strName);

    // Global atoms: 0 when the name is empty, too long or the table is full.
    uint16_t AddAtom(const std::string& strName) override;
    uint16_t FindAtom(const std::string& strName) const;
    // How many atoms and registered names exist.
    uint32_t AtomCount() const;
    // Drops one reference; the atom goes with its last. false for an atom that does not exist.
    bool DeleteAtom(uint16_t atom) override;
    // The name, or false for an atom that does not exist.
    bool GetAtomName(uint16_t atom, std::string& strName) const override;

private:
    struct SentItem
    {
        SvxMessage msg;
        const SvxCopyData* pCopy = nullptr;
        bool bDone = false;
        bool bFailed = false;
        uint32_t uResult = 0;
        std::thread::id sender;
        TvxSendDone done;             // set for a send nobody waits for
        std::vector<uint8_t> payload; // the bytes of such a send's WM_COPYDATA
        SvxCopyData copy;
    };
    struct ThreadQueue
    {
        std::deque<SvxMessage> posted;
        std::deque<std::shared_ptr<SentItem>> sent;
        std::condition_variable cv;
        uint32_t uQuitCode = 0;
        bool bQuit = false;
    };
    struct Window
    {
        std::shared_ptr<TvxWindowProc> proc;
        std::thread::id owner;
        bool bTopLevel = true;
    };
    struct Atom
    {
        std::string strName;
        uint32_t cRefs = 0;
        bool bPermanent = false;
    };

    ThreadQueue& QueueOf(std::thread::id id); // with the lock held
    uint32_t SendMessage(uint32_t hwnd, const SvxMessage& msg, const SvxCopyData* pCopy,
                         const std::chrono::milliseconds* pTimeout, bool* pbOk);
    // Serves one waiting sent message of the calling thread; false when there was none. Takes the lock.
    bool ServeOneSent(std::unique_lock<std::mutex>& lock);
    // Waits for the item while serving sends; false on a time-out (the item then left wherever it is).
    bool WaitServing(std::unique_lock<std::mutex>& lock, const std::shared_ptr<SentItem>& item,
                     const std::chrono::milliseconds* pTimeout);
    uint16_t AddAtomLocked(const std::string& strName, bool bPermanent);
    uint16_t FindAtomLocked(const std::string& strName) const;

    mutable std::mutex m_mutex;
    std::map<uint32_t, Window> m_windows;
    std::map<std::thread::id, std::unique_ptr<ThreadQueue>> m_queues;
    std::map<uint16_t, Atom> m_atoms;
    std::map<std::string, uint16_t> m_atomsByName; // by the name in lower case
    uint32_t m_nextAtom = kAtomFirst;              // where the search for a free number starts
    uint32_t m_nextWindow = 1;
    std::map<uint64_t, std::shared_ptr<SentItem>> m_replies;
    uint64_t m_nextReply = 1;
};

} // namespace Quillomere
