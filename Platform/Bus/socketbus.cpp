// The bus between processes over Unix-domain sockets of one user.
#include "Bus/socketbus.h"

#include "Platform/tempfolder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace Quillomere
{

namespace
{
// These values travel between processes, so both ends must agree on them.
enum : uint32_t
{
    kPacketSend = 1,
    kPacketPost = 2,
    kPacketReply = 3, // wParam: 1 served, 0 failed; lParam: the result
    kPacketIsWindow = 4,
    kPacketCopyData = 5,
    kPacketBroadcast = 6,
    kPacketPostCopy = 7,
    kPacketWindows = 8,    // asks for the published top-level windows
    kPacketWindowList = 9, // the answer: u32 handles
};
// One handle for each usable slot, 1 to 255; slot 0 is not given out.
constexpr uint32_t kMaxWindowList = 255;
constexpr size_t kPacketHeader = 32;

// The fields cross the socket in this order as eight 32-bit numbers, which makes the 32-byte
// header; cb counts the payload bytes after it.
struct Packet
{
    uint32_t type = 0, seq = 0, hwnd = 0, message = 0, wParam = 0, lParam = 0, kind = 0, cb = 0;
};

// The low byte goes first whatever the machine's own order: 0x1234 is stored as 34 12 00 00.
void Store32(uint8_t* pb, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        pb[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t Load32(const uint8_t* pb)
{
    // The top byte is cast before its shift, because shifting it as a signed int could reach the
    // sign bit.
    return pb[0] | pb[1] << 8 | pb[2] << 16 | static_cast<uint32_t>(pb[3]) << 24;
}

// The peer's uid must be the one allowed; its pid is returned.
bool PeerAllowed(int fd, uint32_t uidPeers, uint32_t* pPid)
{
    ucred cred{};
    socklen_t cb = sizeof(cred);
    // The kernel recorded these credentials when the connection was made or the listener set up,
    // so they do not depend on anything the peer sends.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cb) != 0 || cb != sizeof(cred))
        return false;
    *pPid = static_cast<uint32_t>(cred.pid);
    return cred.uid == uidPeers;
}

bool SocketAddress(const std::string& strPath, sockaddr_un& addr)
{
    addr = {};
    addr.sun_family = AF_UNIX;
    // The path must leave room for its terminating zero, which the copy below includes.
    if (strPath.size() >= sizeof(addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, strPath.c_str(), strPath.size() + 1);
    return true;
}
} // namespace

// One socket to one peer, shared by the maps in State and by callers in the middle of a request;
// the descriptor closes when the last holder lets go. mutexWrite is for sending only, while
// mutexPending guards the pending requests, the lists, the sequence counter and bDead.
struct Connection
{
    explicit Connection(int fdIn, uint32_t pid) : fd(fdIn), peerPid(pid) {}
    ~Connection() { close(fd); }
    const int fd;
    const uint32_t peerPid;
    std::mutex mutexWrite;
    std::mutex mutexPending;
    std::map<uint32_t, uint64_t> pending;            // sequence -> the local bus's reply token
    std::map<uint32_t, std::vector<uint32_t>> lists; // window lists that came for a pending sequence
    uint32_t nextSeq = 0;
    bool bDead = false;

    bool Write(const Packet& p, const void* pv)
    {
        std::vector<uint8_t> buf(kPacketHeader + p.cb);
        const uint32_t fields[] = {p.type, p.seq, p.hwnd, p.message, p.wParam, p.lParam, p.kind, p.cb};
        for (size_t i = 0; i < 8; ++i)
            Store32(buf.data() + 4 * i, fields[i]);
        if (p.cb)
            std::memcpy(buf.data() + kPacketHeader, pv, p.cb);
        std::lock_guard lock(mutexWrite);
        // The socket keeps packet borders, so header and payload must leave in a single send.
        // MSG_NOSIGNAL turns a closed peer into a false return instead of a SIGPIPE that could end
        // the process.
        return send(fd, buf.data(), buf.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(buf.size());
    }
};

// What the public calls and the socket thread share. Requests go out on outbound connections, and
// their replies come back on the same ones; inbound connections carry the peers' requests and our
// answers to them. Where both locks are needed, mutex is taken before a connection's mutexPending.
struct CvxSocketBus::State
{
    CvxMessageBus& local;
    std::string strFolder;
    uint32_t uidPeers = 0;
    uint32_t pidSelf = 0;
    int fdListen = -1;
    int fdWake = -1;
    std::thread io;
    std::atomic<bool> bStop{false};

    std::mutex mutex; // guards everything below
    std::array<uint32_t, 256> slots{};
    std::map<uint32_t, std::shared_ptr<Connection>> outbound; // by the peer's pid
    std::vector<std::shared_ptr<Connection>> inbound;
    uint32_t cRefused = 0;

    explicit State(CvxMessageBus& bus) : local(bus) {}

    std::string SocketPath(uint32_t pid) const { return strFolder + "/" + std::to_string(pid); }

    void Wake() const
    {
        // Adds to the eventfd's counter, which ends the poll in Run. The descriptor does not
        // block, and a write that fails because the counter is full does no harm: a wake-up is
        // already waiting.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = write(fdWake, &one, sizeof(one));
    }

    // The other processes with a socket in the folder, by the names the bus gives them: a pid in decimal.
    std::vector<uint32_t> Peers() const
    {
        std::vector<uint32_t> pids;
        if (DIR* pDir = opendir(strFolder.c_str()))
        {
            while (const dirent* pEntry = readdir(pDir))
            {
                const std::string name = pEntry->d_name;
                // The length limit comes before the conversion, and the digit test also drops "."
                // and "..".
                if (name.empty() || name.size() > 10 ||
                    name.find_first_not_of("0123456789") != std::string::npos)
                    continue;
                const unsigned long pid = std::strtoul(name.c_str(), nullptr, 10);
                // A global handle keeps the pid above an 8-bit slot, so only pids below 2^24 fit:
                // 4242 is taken, 20000000 is not.
                if (pid != 0 && pid < (1u << 24) && pid != pidSelf)
                    pids.push_back(static_cast<uint32_t>(pid));
            }
            closedir(pDir);
        }
        return pids;
    }

    // The local window of one of our global handles, 0 for none.
    uint32_t LocalOf(uint32_t hwnd)
    {
        if (ProcessOf(hwnd) != pidSelf)
            return 0;
        std::lock_guard lock(mutex);
        // Slot 0 stays empty, so a handle made of the pid alone finds no window.
        return slots[hwnd & 0xFF];
    }

    std::shared_ptr<Connection> ConnectionTo(uint32_t pid)
    {
        {
            std::lock_guard lock(mutex);
            const auto it = outbound.find(pid);
            if (it != outbound.end())
            {
                // bDead is set under this lock. A dead connection may still be in the map for a
                // moment before Drop removes it; then a new one is made and takes its place.
                std::lock_guard lockPending(it->second->mutexPending);
                if (!it->second->bDead)
                    return it->second;
            }
        }
        sockaddr_un addr;
        if (pid == 0 || !SocketAddress(SocketPath(pid), addr))
            return nullptr;
        const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return nullptr;
        uint32_t pidPeer = 0;
        // The listener must be the process the handle names, and of the allowed user.
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
            !PeerAllowed(fd, uidPeers, &pidPeer) || pidPeer != pid)
        {
            close(fd);
            return nullptr;
        }
        auto conn = std::make_shared<Connection>(fd, pid);
        {
            std::lock_guard lock(mutex);
            outbound[pid] = conn;
        }
        // The thread may be in a poll that began before this connection existed. Waking it makes
        // it build its list anew, so that replies on the new socket are read.
        Wake();
        return conn;
    }

    // Ends every request waiting on the connection. The flag and the swap share one lock, so a
    // request has either registered in time and is failed here, or sees bDead and fails itself.
    // The tokens are completed after the lock is released.
    static void Fail(Connection& c, CvxMessageBus& bus)
    {
        std::map<uint32_t, uint64_t> pending;
        {
            std::lock_guard lock(c.mutexPending);
            c.bDead = true;
            pending.swap(c.pending);
        }
        for (const auto& [seq, token] : pending)
            bus.CompleteReply(token, false, 0);
    }

    // A request that waits for its reply; false when it could not be made or failed.
    bool Request(uint32_t hwnd, Packet p, const void* pv, const std::chrono::milliseconds* pTimeout,
                 uint32_t* pResult, std::vector<uint32_t>* pList = nullptr)
    {
        const std::shared_ptr<Connection> conn = ConnectionTo(ProcessOf(hwnd));
        if (!conn)
            return false;
        // The token is what this thread will wait on; the socket thread finds it through the
        // sequence number and completes it when the reply arrives.
        const uint64_t token = local.BeginReply();
        {
            std::lock_guard lock(conn->mutexPending);
            if (conn->bDead)
                local.CompleteReply(token, false, 0);
            else
            {
                // Registering comes before Write, because the reply could otherwise arrive while
                // its number is still unknown and be dropped. Counting starts at 1, so a seq still
                // 0 below means the connection was dead and nothing is to be sent.
                p.seq = ++conn->nextSeq;
                conn->pending[p.seq] = token;
            }
        }
        if (p.seq && !conn->Write(p, pv))
        {
            // Nothing went out, so no reply can come; completing the token as failed keeps the
            // wait below from hanging.
            std::lock_guard lock(conn->mutexPending);
            conn->pending.erase(p.seq);
            local.CompleteReply(token, false, 0);
        }
        const bool bOk = local.WaitReply(token, pTimeout, pResult);
        std::lock_guard lock(conn->mutexPending);
        // After a timeout the number is forgotten, and OnPacket ignores a reply that comes later.
        // On success OnPacket has already removed it.
        if (!bOk)
            conn->pending.erase(p.seq);
        // A list may have been stored just as the wait ran out, so it is removed in either case
        // and handed over only on success.
        if (const auto it = conn->lists.find(p.seq); it != conn->lists.end())
        {
            if (bOk && pList)
                *pList = std::move(it->second);
            conn->lists.erase(it);
        }
        return bOk;
    }

    // The published windows of this process that are top-level windows of the local bus.
    std::vector<uint32_t> OwnTopLevel()
    {
        // The local bus is asked before the lock is taken, so its call does not run under our
        // mutex.
        const std::vector<uint32_t> top = local.TopLevelWindows();
        std::vector<uint32_t> out;
        std::lock_guard lock(mutex);
        for (uint32_t slot = 1; slot < slots.size(); ++slot)
            if (slots[slot] != 0 && std::find(top.begin(), top.end(), slots[slot]) != top.end())
                out.push_back(pidSelf << 8 | slot);
        return out;
    }

    static void Reply(const std::weak_ptr<Connection>& weak, uint32_t seq, bool bOk, uint32_t uResult)
    {
        // The answer may be ready long after the peer has gone. The weak pointer lets the
        // connection close meanwhile, and the answer is then dropped.
        if (const std::shared_ptr<Connection> conn = weak.lock())
        {
            const Packet r{.type = kPacketReply, .seq = seq, .wParam = bOk ? 1u : 0u, .lParam = uResult};
            conn->Write(r, nullptr);
        }
    }

    // Runs on the socket thread for one packet. cb is what lies in the buffer and bWhole says that
    // nothing was cut off. Requests are passed to the local bus and answered on the connection
    // they came by; replies complete the token of the waiting request. Malformed packets are
    // ignored, except that a send or copy is answered with a failure so that its sender stops
    // waiting.
    void OnPacket(const std::shared_ptr<Connection>& conn, const uint8_t* pb, size_t cb, bool bWhole)
    {
        if (cb < kPacketHeader)
            return;
        Packet p;
        uint32_t* fields[] = {&p.type, &p.seq, &p.hwnd, &p.message, &p.wParam, &p.lParam, &p.kind, &p.cb};
        for (size_t i = 0; i < 8; ++i)
            *fields[i] = Load32(pb + 4 * i);
        // The sizes must agree with the packet as it came: nothing is read past what arrived.
        const bool bSizes = bWhole && p.cb <= kMaxCopyData && p.cb == cb - kPacketHeader;
        const uint32_t hwndLocal = LocalOf(p.hwnd);
        switch (p.type)
        {
        case kPacketReply:
        {
            uint64_t token = 0;
            {
                std::lock_guard lock(conn->mutexPending);
                // A number that is not pending belongs to a reply that came late or twice.
                // Connections made by peers hold no pending requests, so a reply on one of them
                // ends here too.
                const auto it = conn->pending.find(p.seq);
                if (it == conn->pending.end())
                    return;
                token = it->second;
                conn->pending.erase(it);
            }
            local.CompleteReply(token, p.wParam != 0, p.lParam);
            return;
        }
        case kPacketIsWindow:
            Reply(conn, p.seq, hwndLocal != 0 && local.IsWindow(hwndLocal), 0);
            return;
        case kPacketWindows:
        {
            // At most 255 slots of 4 bytes give 1020 bytes, so a single packet carries the list.
            const std::vector<uint32_t> windows = OwnTopLevel();
            std::vector<uint8_t> ab(4 * windows.size());
            for (size_t i = 0; i < windows.size(); ++i)
                Store32(ab.data() + 4 * i, windows[i]);
            const Packet r{.type = kPacketWindowList, .seq = p.seq, .cb = static_cast<uint32_t>(ab.size())};
            conn->Write(r, ab.data());
            return;
        }
        case kPacketWindowList:
        {
            // Only whole lists of the peer's own windows, for a request still waiting.
            if (!bSizes || p.cb % 4 != 0 || p.cb / 4 > kMaxWindowList)
                return;
            std::vector<uint32_t> windows;
            for (uint32_t off = 0; off < p.cb; off += 4)
            {
                const uint32_t h = Load32(pb + kPacketHeader + off);
                // For a peer with pid 0x1234, 0x123403 is kept, while 0x123400 has no slot and
                // 0x999903 names another process.
                if (ProcessOf(h) == conn->peerPid && (h & 0xFF) != 0)
                    windows.push_back(h);
            }
            uint64_t token = 0;
            {
                std::lock_guard lock(conn->mutexPending);
                const auto it = conn->pending.find(p.seq);
                if (it == conn->pending.end())
                    return;
                token = it->second;
                conn->pending.erase(it);
                // The list is stored before the token is completed, so the waiting thread finds it
                // as soon as it wakes.
                conn->lists[p.seq] = std::move(windows);
            }
            local.CompleteReply(token, true, 0);
            return;
        }
        case kPacketPostCopy:
        {
            // Like a copy, it names a window of the process on the other end; nobody waits for its result.
            if (!bSizes || !hwndLocal || ProcessOf(p.wParam) != conn->peerPid)
                return;
            // The payload pointer leads into Run's buffer, which the next recv overwrites.
            const SvxCopyData copy{p.kind, p.cb, pb + kPacketHeader};
            local.SendAsync({hwndLocal, p.message, p.wParam, p.lParam}, &copy, [](bool, uint32_t) {});
            return;
        }
        case kPacketPost:
            if (bSizes && p.cb == 0 && hwndLocal)
                local.Post(hwndLocal, p.message, p.wParam, p.lParam);
            return;
        case kPacketBroadcast:
            // Goes to the local windows only. The sender reaches each process itself, so passing
            // it on from here would make broadcasts circle.
            if (bSizes && p.cb == 0)
                local.Broadcast(p.message, p.wParam, p.lParam);
            return;
        case kPacketSend:
        case kPacketCopyData:
        {
            const bool bCopy = p.type == kPacketCopyData;
            // A copy names its sender's window, which must belong to the process on the other end.
            const bool bSender = !bCopy || (p.message == WM_COPYDATA && ProcessOf(p.wParam) == conn->peerPid);
            // A plain send must carry no payload.
            if (!bSizes || !hwndLocal || !bSender || (!bCopy && p.cb != 0))
            {
                Reply(conn, p.seq, false, 0);
                return;
            }
            const SvxCopyData copy{p.kind, p.cb, pb + kPacketHeader};
            const std::weak_ptr<Connection> weak = conn;
            const uint32_t seq = p.seq;
            // The callback holds only the weak pointer and the number, not the packet, so it can
            // run after this call has returned. If the local bus does not take the message, the
            // failure is reported at once.
            if (!local.SendAsync({hwndLocal, p.message, p.wParam, p.lParam}, bCopy ? &copy : nullptr,
                                 [weak, seq](bool bServed, uint32_t uResult)
                                 { Reply(weak, seq, bServed, uResult); }))
                Reply(conn, p.seq, false, 0);
            return;
        }
        default:
            return;
        }
    }

    void Run()
    {
        // The spare byte lets a packet one byte over the limit arrive in full, to be refused by
        // the size check instead of passing for a packet of the largest size.
        std::vector<uint8_t> buf(kPacketHeader + kMaxCopyData + 1);
        while (!bStop.load())
        {
            // Shared pointers are copied under the lock, so poll runs without it, and a connection
            // dropped in this round stays valid until the round ends.
            std::vector<std::shared_ptr<Connection>> conns;
            {
                std::lock_guard lock(mutex);
                for (const auto& [pid, c] : outbound)
                    conns.push_back(c);
                conns.insert(conns.end(), inbound.begin(), inbound.end());
            }
            std::vector<pollfd> fds = {{fdWake, POLLIN, 0}, {fdListen, POLLIN, 0}};
            for (const auto& c : conns)
                fds.push_back({c->fd, POLLIN, 0});
            if (poll(fds.data(), fds.size(), -1) < 0)
            {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[0].revents)
            {
                // Reading sets the counter back to zero; otherwise the next poll would return at
                // once, again and again.
                uint64_t n = 0;
                [[maybe_unused]] const ssize_t r = read(fdWake, &n, sizeof(n));
            }
            if (fds[1].revents & POLLIN)
                Accept();
            for (size_t i = 0; i < conns.size(); ++i)
            {
                // The first two entries are the wake descriptor and the listener, so conns[0] goes
                // with fds[2].
                if (!fds[i + 2].revents)
                    continue;
                // MSG_TRUNC returns the packet's true length even when it is larger than the
                // buffer. MSG_DONTWAIT keeps one socket from holding up all the others.
                const ssize_t n = recv(conns[i]->fd, buf.data(), buf.size(), MSG_TRUNC | MSG_DONTWAIT);
                if (n < 0 && (errno == EAGAIN || errno == EINTR))
                    continue;
                // Zero means the peer has closed or sent an empty packet; both end the connection,
                // as does an error that is not a mere retry.
                if (n <= 0)
                {
                    Drop(conns[i]);
                    continue;
                }
                const bool bWhole = static_cast<size_t>(n) <= buf.size();
                OnPacket(conns[i], buf.data(), std::min(static_cast<size_t>(n), buf.size()), bWhole);
            }
        }
    }

    void Accept()
    {
        const int fd = accept4(fdListen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        uint32_t pid = 0;
        std::lock_guard lock(mutex);
        if (!PeerAllowed(fd, uidPeers, &pid))
        {
            // Refused before a Connection exists to own the descriptor, so it is closed by hand.
            ++cRefused;
            close(fd);
            return;
        }
        inbound.push_back(std::make_shared<Connection>(fd, pid));
    }

    void Drop(const std::shared_ptr<Connection>& conn)
    {
        Fail(*conn, local);
        std::lock_guard lock(mutex);
        std::erase(inbound, conn);
        // Compared by pointer and not by pid: ConnectionTo may already have put a newer connection
        // to the same process here, and that one must stay.
        for (auto it = outbound.begin(); it != outbound.end(); ++it)
            if (it->second == conn)
            {
                outbound.erase(it);
                break;
            }
    }
};

CvxSocketBus::CvxSocketBus(CvxMessageBus& local, std::string strFolder, std::optional<uint32_t> uidPeers)
    : m_state(std::make_shared<State>(local))
{
    // Nothing is opened yet; the folder and the sockets wait for Start.
    m_state->strFolder = strFolder.empty() ? DefaultFolder() : std::move(strFolder);
    m_state->uidPeers = uidPeers.value_or(getuid());
    m_state->pidSelf = static_cast<uint32_t>(getpid());
}

CvxSocketBus::~CvxSocketBus()
{
    State& s = *m_state;
    if (s.io.joinable())
    {
        // The thread polls both descriptors, so it must have ended before they are closed. The
        // flag is set before the wake-up, so that the woken loop sees it.
        s.bStop = true;
        s.Wake();
        s.io.join();
    }
    if (s.fdListen >= 0)
    {
        close(s.fdListen);
        unlink(s.SocketPath(s.pidSelf).c_str());
    }
    if (s.fdWake >= 0)
        close(s.fdWake);
    std::vector<std::shared_ptr<Connection>> conns;
    {
        std::lock_guard lock(s.mutex);
        for (const auto& [pid, c] : s.outbound)
            conns.push_back(c);
        conns.insert(conns.end(), s.inbound.begin(), s.inbound.end());
        s.outbound.clear();
        s.inbound.clear();
    }
    // Threads still waiting for a peer's reply get a failure. This happens after the lock is
    // released, since failing a request calls into the local bus.
    for (const auto& c : conns)
        State::Fail(*c, s.local);
}

std::string CvxSocketBus::DefaultFolder()
{
    const char* pszRuntime = std::getenv("XDG_RUNTIME_DIR");
    // A relative path is ignored, as it would depend on each process's current folder. The
    // fallback carries the user's id, so users sharing a temporary folder get different ones.
    if (pszRuntime && pszRuntime[0] == '/')
        return std::string(pszRuntime) + "/quillomere-bus";
    return SystemTempFolder() + "/quillomere-bus-" + std::to_string(getuid());
}

bool CvxSocketBus::Start()
{
    State& s = *m_state;
    if (s.io.joinable())
        return true;
    if (mkdir(s.strFolder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    // A folder that someone else made, or that others may enter, is not used: it could hold their sockets.
    const int fdDir = open(s.strFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fdDir < 0)
        return false;
    struct stat st
    {
    };
    // The open descriptor is examined, and O_NOFOLLOW has refused a link in the folder's place.
    // Mode 0700 passes, 0750 does not.
    const bool bOwn =
        fstat(fdDir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
    close(fdDir);
    if (!bOwn)
    {
        errno = EACCES;
        return false;
    }
    sockaddr_un addr;
    const std::string path = s.SocketPath(s.pidSelf);
    if (!SocketAddress(path, addr))
    {
        errno = ENAMETOOLONG;
        return false;
    }
    s.fdListen = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (s.fdListen < 0)
        return false;
    // A socket left by an ended process of the same pid is ours to replace.
    unlink(path.c_str());
    if (bind(s.fdListen, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(s.fdListen, 16) != 0)
    {
        // close may change errno, so the reason for the failure is kept for the caller.
        const int e = errno;
        close(s.fdListen);
        s.fdListen = -1;
        errno = e;
        return false;
    }
    s.fdWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (s.fdWake < 0)
        return false;
    // The thread starts last, because Run uses both descriptors from its first round.
    s.io = std::thread([&s] { s.Run(); });
    return true;
}

uint32_t CvxSocketBus::Publish(uint32_t hwndLocal)
{
    State& s = *m_state;
    std::lock_guard lock(s.mutex);
    // Publishing a window twice returns the same handle. In process 0x1234, slot 3 gives 0x123403.
    for (uint32_t slot = 1; slot < s.slots.size(); ++slot)
        if (s.slots[slot] == hwndLocal)
            return s.pidSelf << 8 | slot;
    for (uint32_t slot = 1; slot < s.slots.size(); ++slot)
        if (s.slots[slot] == 0)
        {
            s.slots[slot] = hwndLocal;
            return s.pidSelf << 8 | slot;
        }
    // All 255 slots are taken.
    return 0;
}

void CvxSocketBus::Withdraw(uint32_t hwndGlobal)
{
    State& s = *m_state;
    if (ProcessOf(hwndGlobal) != s.pidSelf)
        return;
    std::lock_guard lock(s.mutex);
    // The slot is free for the next window published, which then gets the same global handle.
    s.slots[hwndGlobal & 0xFF] = 0;
}

uint32_t CvxSocketBus::Broadcast(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    State& s = *m_state;
    // The result adds the local bus's own count to one for each process the packet was sent to;
    // nobody reports how many windows received it there.
    uint32_t c = s.local.Broadcast(message, wParam, lParam);
    const std::vector<uint32_t> pids = s.Peers();
    const Packet p{.type = kPacketBroadcast, .message = message, .wParam = wParam, .lParam = lParam};
    for (const uint32_t pid : pids)
    {
        // A socket left by a process that has ended refuses the connection and is passed over.
        const std::shared_ptr<Connection> conn = s.ConnectionTo(pid);
        c += conn && conn->Write(p, nullptr);
    }
    return c;
}

bool CvxSocketBus::PostCopyData(uint32_t hwnd, uint32_t message, uint32_t hwndFrom, uint32_t lParam,
                                uint32_t uKind, const void* pv, uint32_t cb)
{
    State& s = *m_state;
    // Without data the size must be zero too, or Write would copy from a null pointer.
    if (!pv)
        cb = 0;
    if (cb > kMaxCopyData)
        return false;
    const SvxCopyData copy{uKind, cb, static_cast<const uint8_t*>(pv)};
    if (ProcessOf(hwnd) == s.pidSelf)
    {
        const uint32_t hwndLocal = s.LocalOf(hwnd);
        return hwndLocal &&
               s.local.SendAsync({hwndLocal, message, hwndFrom, lParam}, &copy, [](bool, uint32_t) {});
    }
    const std::shared_ptr<Connection> conn = s.ConnectionTo(ProcessOf(hwnd));
    const Packet p{.type = kPacketPostCopy,
                   .hwnd = hwnd,
                   .message = message,
                   .wParam = hwndFrom,
                   .lParam = lParam,
                   .kind = uKind,
                   .cb = cb};
    // True means that the packet was sent; whether the window over there took it is not reported.
    return conn && conn->Write(p, pv);
}

std::vector<uint32_t> CvxSocketBus::TopLevelWindows(std::chrono::milliseconds timeout)
{
    State& s = *m_state;
    std::vector<uint32_t> windows = s.OwnTopLevel();
    for (const uint32_t pid : s.Peers())
    {
        // Slot 0 names no window, so pid << 8 addresses the process as a whole.
        const Packet p{.type = kPacketWindows, .hwnd = pid << 8};
        std::vector<uint32_t> list;
        // Peers are asked one after another, each with the full timeout: three silent ones at 200
        // ms can take 600 ms. A peer that fails adds nothing, and the others are still listed.
        if (s.Request(pid << 8, p, nullptr, &timeout, nullptr, &list))
            windows.insert(windows.end(), list.begin(), list.end());
    }
    return windows;
}

uint32_t CvxSocketBus::RefusedPeers() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->cRefused;
}

bool CvxSocketBus::IsWindow(uint32_t hwnd)
{
    State& s = *m_state;
    if (ProcessOf(hwnd) == s.pidSelf)
    {
        const uint32_t hwndLocal = s.LocalOf(hwnd);
        return hwndLocal && s.local.IsWindow(hwndLocal);
    }
    const Packet p{.type = kPacketIsWindow, .hwnd = hwnd};
    const std::chrono::milliseconds timeout(5000);
    // The other process puts its answer in the reply's served flag, so false means either no such
    // window or no answer within five seconds.
    return s.Request(hwnd, p, nullptr, &timeout, nullptr);
}

bool CvxSocketBus::Post(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)
{
    State& s = *m_state;
    if (ProcessOf(hwnd) == s.pidSelf)
    {
        const uint32_t hwndLocal = s.LocalOf(hwnd);
        return hwndLocal && s.local.Post(hwndLocal, message, wParam, lParam);
    }
    const std::shared_ptr<Connection> conn = s.ConnectionTo(ProcessOf(hwnd));
    const Packet p{.type = kPacketPost, .hwnd = hwnd, .message = message, .wParam = wParam, .lParam = lParam};
    return conn && conn->Write(p, nullptr);
}

bool CvxSocketBus::SendTimeout(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam,
                               std::chrono::milliseconds timeout, uint32_t* pResult)
{
    State& s = *m_state;
    if (ProcessOf(hwnd) == s.pidSelf)
    {
        const uint32_t hwndLocal = s.LocalOf(hwnd);
        return hwndLocal && s.local.SendTimeout(hwndLocal, message, wParam, lParam, timeout, pResult);
    }
    const Packet p{.type = kPacketSend, .hwnd = hwnd, .message = message, .wParam = wParam, .lParam = lParam};
    // False covers a peer that cannot be reached, a message it did not serve and a timeout alike.
    return s.Request(hwnd, p, nullptr, &timeout, pResult);
}

uint32_t CvxSocketBus::Send(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)
{
    State& s = *m_state;
    if (ProcessOf(hwnd) == s.pidSelf)
    {
        const uint32_t hwndLocal = s.LocalOf(hwnd);
        return hwndLocal ? s.local.Send(hwndLocal, message, wParam, lParam) : 0;
    }
    const Packet p{.type = kPacketSend, .hwnd = hwnd, .message = message, .wParam = wParam, .lParam = lParam};
    uint32_t uResult = 0;
    // No timeout is passed. A result of 0 cannot be told from a failure; SendTimeout returns the
    // two separately.
    return s.Request(hwnd, p, nullptr, nullptr, &uResult) ? uResult : 0;
}

uint32_t CvxSocketBus::SendCopyData(uint32_t hwnd, uint32_t hwndFrom, uint32_t uKind, const void* pv,
                                    uint32_t cb)
{
    State& s = *m_state;
    if (!pv)
        cb = 0;
    if (ProcessOf(hwnd) == s.pidSelf)
    {
        const uint32_t hwndLocal = s.LocalOf(hwnd);
        return hwndLocal ? s.local.SendCopyData(hwndLocal, hwndFrom, uKind, pv, cb) : 0;
    }
    // The receiver refuses a larger payload anyway, so it is stopped before a packet is built. The
    // limit applies here only to windows of other processes.
    if (cb > kMaxCopyData)
        return 0;
    const Packet p{.type = kPacketCopyData,
                   .hwnd = hwnd,
                   .message = WM_COPYDATA,
                   .wParam = hwndFrom,
                   .kind = uKind,
                   .cb = cb};
    uint32_t uResult = 0;
    return s.Request(hwnd, p, pv, nullptr, &uResult) ? uResult : 0;
}

} // namespace Quillomere
