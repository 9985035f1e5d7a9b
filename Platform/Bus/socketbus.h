// The bus between processes: each process that takes part listens on a Unix-domain SOCK_SEQPACKET socket
// named after its pid in a per-user folder of mode 0700 (under $XDG_RUNTIME_DIR, else the temporary folder),
// and a window that it publishes is known to the others as pid << 8 | slot (slots 1..255).
//
// - Send, SendTimeout and SendCopyData to another process's window travel as one packet each and wait for the
//   reply packet; while waiting, the thread serves the sends addressed to its own windows, whether they come
//   from its own process or over a socket, so nested sends between two processes both complete.
// - A send that arrives is queued on the window's owner thread (CvxMessageBus::SendAsync); the reply goes
// back
//   when the procedure returns, so one thread reads every socket and never waits for a procedure.
// - Every peer's uid is checked with SO_PEERCRED on both sides of a connection: only the same user (or the
// uid
//   given for a test) takes part. A WM_COPYDATA names its sender's window in wParam; one whose window is not
//   of the connected process is refused with 0, as is any packet whose sizes do not agree.
// - PostCopyData posts a message that carries a payload: it arrives as a send nobody waits for (served in
//   order, before posted messages), and like a WM_COPYDATA it must name a window of its sender's process in
//   wParam. TopLevelWindows asks every process in the folder for its published top-level windows.
// Packets (ours, little-endian): u32 type, u32 sequence, u32 window, u32 message, u32 wParam, u32 lParam, u32
// copy kind, u32 copy size, then the copy's bytes (at most kMaxCopyData); a window list is u32 handles.
#pragma once

#include "Bus/bus.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Quillomere
{

inline constexpr uint32_t kMaxCopyData = 64 * 1024;

// Its operations are virtual so that a library handed the bus object (a plug-in through the browser's
// table) runs the code of the bus's own module, not its own copy: connections and the other objects the bus
// keeps are then made by code that stays loaded when the library is unloaded.
class CvxSocketBus
{
public:
    // Carries the messages of the local bus. strFolder empty: DefaultFolder(). uidPeers: the uid a peer must
    // have, the process's own when not given.
    explicit CvxSocketBus(CvxMessageBus& local, std::string strFolder = {},
                          std::optional<uint32_t> uidPeers = std::nullopt);
    virtual ~CvxSocketBus();
    CvxSocketBus(const CvxSocketBus&) = delete;
    CvxSocketBus& operator=(const CvxSocketBus&) = delete;

    // Makes (or checks) the folder and starts listening; false (errno set) when the folder is not the user's
    // own with mode 0700 or the socket cannot be made.
    virtual bool Start();
    // "$XDG_RUNTIME_DIR/quillomere-bus", else "$TMPDIR/quillomere-bus-UID" ($TMPDIR defaulting to /tmp).
    static std::string DefaultFolder();

    // The handle other processes use for a local window, 0 when all 255 slots are taken.
    virtual uint32_t Publish(uint32_t hwndLocal);
    virtual void Withdraw(uint32_t hwndGlobal);
    static uint32_t ProcessOf(uint32_t hwndGlobal) { return hwndGlobal >> 8; }

    virtual bool IsWindow(uint32_t hwnd);
    virtual bool Post(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam);
    virtual uint32_t Send(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam);
    virtual bool SendTimeout(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam,
                             std::chrono::milliseconds timeout, uint32_t* pResult);
    // WM_COPYDATA from hwndFrom, one of this process's published windows.
    virtual uint32_t SendCopyData(uint32_t hwnd, uint32_t hwndFrom, uint32_t uKind, const void* pv,
                                  uint32_t cb);

    // Posts the message with a payload (at most kMaxCopyData bytes) from hwndFrom, one of this process's
    // published windows; false when it could not be sent.
    virtual bool PostCopyData(uint32_t hwnd, uint32_t message, uint32_t hwndFrom, uint32_t lParam,
                              uint32_t uKind, const void* pv, uint32_t cb);
    // The published top-level windows of this process, then those of every other process in the folder
    // that answers within the time-out (each process waited for in turn).
    virtual std::vector<uint32_t>
    TopLevelWindows(std::chrono::milliseconds timeout = std::chrono::milliseconds(2000));

    // Posts to every top-level window of this process and of every process in the folder; the number of
    // local windows reached plus the number of other processes it went to.
    virtual uint32_t Broadcast(uint32_t message, uint32_t wParam, uint32_t lParam);

    // Connections refused because the peer was another user.
    virtual uint32_t RefusedPeers() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace Quillomere
