// Two processes over the socket bus: atoms, sends nested across the processes, copies, a mapping, and the
// checks on who may connect and what a packet may claim.
#include "Bus/mapping.h"
#include "Bus/sharedatoms.h"
#include "Bus/socketbus.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace Quillomere;

namespace
{
constexpr uint32_t kAskAtom = WM_USER + 0x100;     // wParam: an atom the child deletes; answers its own atom
constexpr uint32_t kFillMapping = WM_USER + 0x101; // lParam: the mapping id; answers the size written
constexpr uint32_t kBroadcast = WM_USER + 0x102;   // posted to every top-level window
constexpr uint32_t kSlow = WM_USER + 0x103;        // answers wParam after 300 ms
constexpr uint32_t kPayload = WM_USER + 0x104;     // posted with a payload whose first byte counts them
constexpr uint32_t kPayloads = WM_USER + 0x105;    // answers how many payloads came whole and in order

// A private folder for one test's sockets, removed when the test ends.
struct TestFolder
{
    TestFolder()
    {
        const char* pszTmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(pszTmp && *pszTmp ? pszTmp : "/tmp") + "/bus-test-XXXXXX";
        if (mkdtemp(tmpl.data()))
            path = tmpl;
    }
    ~TestFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string path;
};

std::string AtomTableName()
{
    return "atoms-socket-test:" + std::to_string(getpid());
}

// A child process with a bus and one published window; it reports the checks that failed in its exit status.
struct Child
{
    pid_t pid = -1;
    uint32_t hwnd = 0;
    int fdDone = -1; // written by the parent when the child may end (for a child without a message loop)
    bool bLoop = false;

    // proc gets the child's socket bus and a count of failures to raise; bLoop runs a message loop until
    // WM_QUIT, else the child waits for the parent's word on the pipe.
    void
    Start(const std::string& folder, std::optional<uint32_t> uidPeers, bool bWithLoop,
          std::function<uint32_t(CvxSocketBus&, CvxMessageBus&, const SvxMessage&, const SvxCopyData*, int&)>
              proc,
          std::function<int(CvxSocketBus&)> atEnd = {})
    {
        bLoop = bWithLoop;
        // A child that has ended leaves its pipe closed: the parent's write must fail, not kill it.
        signal(SIGPIPE, SIG_IGN);
        int ready[2], done[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(done), 0);
        const std::string atoms = AtomTableName();
        pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
        {
            int cFailed = 0;
            {
                CvxMessageBus bus;
                CvxSocketBus net(bus, folder, uidPeers);
                const uint32_t hwndLocal = bus.CreateWindow([&](const SvxMessage& m, const SvxCopyData* c)
                                                            { return proc(net, bus, m, c, cFailed); });
                if (!net.Start() || net.Publish(hwndLocal) != (static_cast<uint32_t>(getpid()) << 8 | 1))
                    _exit(100);
                [[maybe_unused]] ssize_t n = write(ready[1], "r", 1);
                SvxMessage msg;
                if (bLoop)
                    while (bus.Get(msg))
                        bus.Dispatch(msg);
                else
                {
                    char c;
                    n = read(done[0], &c, 1);
                }
                if (atEnd)
                    cFailed += atEnd(net);
            }
            _exit(cFailed);
        }
        close(ready[1]);
        close(done[0]);
        fdDone = done[1];
        char c = 0;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        hwnd = static_cast<uint32_t>(pid) << 8 | 1;
    }

    // The child's exit status.
    int Wait()
    {
        // A child with a message loop has ended on its own; writing to its closed pipe would raise SIGPIPE.
        if (!bLoop)
        {
            [[maybe_unused]] ssize_t n = write(fdDone, "d", 1);
        }
        close(fdDone);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
    }
};

// One raw packet to a process's socket, and the reply's wParam (served) and lParam (result).
bool RawRequest(const std::string& folder, pid_t pid, const std::vector<uint8_t>& packet, uint32_t* pServed)
{
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s/%d", folder.c_str(), static_cast<int>(pid));
    bool bOk = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0 &&
               send(fd, packet.data(), packet.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(packet.size());
    uint8_t reply[64];
    bOk = bOk && recv(fd, reply, sizeof(reply), 0) == 32;
    if (bOk)
        *pServed = reply[16];
    close(fd);
    return bOk;
}

std::vector<uint8_t> PacketBytes(std::initializer_list<uint32_t> fields, size_t cbExtra)
{
    std::vector<uint8_t> out;
    for (uint32_t v : fields)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    out.resize(out.size() + cbExtra, 0x41);
    return out;
}
} // namespace

TEST(SocketBusThreads, TwoProcessesPassAtomsNestedCopiesAndAMapping)
{
    const TestFolder temp;
    const std::string& folder = temp.path;
    ASSERT_FALSE(folder.empty());
    const std::string atomTable = AtomTableName();
    // The table's name goes however the test ends; the forked child leaves with _exit and removes nothing.
    const std::unique_ptr<const std::string, void (*)(const std::string*)> removeTable(
        &atomTable, [](const std::string* p) { CvxNamedMapping::Remove(*p); });
    static const uint8_t kMovement[12] = {100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x9C, 0xFF};

    Child child;
    child.Start(
        folder, std::nullopt, true,
        [atomTable, cBroadcasts = 0](CvxSocketBus& net, CvxMessageBus& bus, const SvxMessage& m,
                                     const SvxCopyData* c, int& cFailed) mutable -> uint32_t
        {
            CvxSharedAtomTable atoms(atomTable);
            switch (m.message)
            {
            case kAskAtom:
            {
                std::string str;
                cFailed += !atoms.GetAtomName(static_cast<uint16_t>(m.wParam), str) || str != "from parent";
                cFailed += !atoms.DeleteAtom(static_cast<uint16_t>(m.wParam));
                return atoms.AddAtom("from child");
            }
            case kFillMapping:
            {
                CvxNamedMapping map;
                if (!map.Open("ZEMGetColSet:" + std::to_string(m.lParam), 1028))
                    return 0;
                map.Data()[0] = 0x00;
                map.Data()[1] = 0x03;
                return map.Size();
            }
            case WM_COPYDATA:
            {
                cFailed += !c || c->uKind != 6 || c->cb != 12 || std::memcmp(c->pb, kMovement, 12) != 0;
                // Answered inside the parent's send: the parent serves it while it waits.
                const uint8_t record[24] = {7};
                return net.SendCopyData(m.wParam, static_cast<uint32_t>(getpid()) << 8 | 1, 1, record, 24) ==
                               5
                           ? 1
                           : 0;
            }
            case kSlow:
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return m.wParam;
            case kBroadcast:
                cFailed += m.wParam != 3 || m.lParam != 4;
                ++cBroadcasts;
                return 0;
            case WM_CLOSE:
                // Exactly the one broadcast came before the close.
                cFailed += cBroadcasts != 1;
                bus.PostQuit(0);
                return 0;
            default:
                return 0;
            }
        });
    ASSERT_GT(child.pid, 0);

    CvxMessageBus bus;
    CvxSocketBus net(bus, folder);
    uint32_t cNested = 0;
    const uint32_t hwndLocal = bus.CreateWindow(
        [&](const SvxMessage& m, const SvxCopyData* c) -> uint32_t
        {
            if (m.message != WM_COPYDATA || !c || c->uKind != 1 || c->cb != 24 || c->pb[0] != 7 ||
                m.wParam != child.hwnd)
                return 0;
            ++cNested;
            return 5;
        });
    ASSERT_TRUE(net.Start());
    const uint32_t hwnd = net.Publish(hwndLocal);
    ASSERT_NE(hwnd, 0u);

    EXPECT_TRUE(net.IsWindow(child.hwnd));
    EXPECT_FALSE(net.IsWindow(child.hwnd + 1)); // a slot the child never published

    // An atom made here is read and deleted there, and the answer is an atom made there.
    CvxSharedAtomTable atoms(atomTable);
    ASSERT_TRUE(atoms.Usable());
    const uint16_t mine = atoms.AddAtom("from parent");
    const auto theirs = static_cast<uint16_t>(net.Send(child.hwnd, kAskAtom, mine, 0));
    std::string str;
    EXPECT_EQ(atoms.FindAtom("from parent"), 0); // its number may already name the answer
    ASSERT_TRUE(atoms.GetAtomName(theirs, str));
    EXPECT_EQ(str, "from child");
    EXPECT_TRUE(atoms.DeleteAtom(theirs));
    EXPECT_EQ(atoms.AtomCount(), 0u);

    // A copy there, answered by a copy back here while this thread waits.
    EXPECT_EQ(net.SendCopyData(child.hwnd, hwnd, 6, kMovement, 12), 1u);
    EXPECT_EQ(cNested, 1u);
    // A copy that names a window of a third process as its sender is refused before it reaches the child.
    EXPECT_EQ(net.SendCopyData(child.hwnd, (hwnd + 0x100) | 1, 6, kMovement, 12), 0u);

    // The mapping made here is filled there.
    const std::string mapName = "ZEMGetColSet:" + std::to_string(hwnd);
    CvxNamedMapping map;
    ASSERT_TRUE(map.OpenOrCreate(mapName, 1028));
    EXPECT_EQ(net.Send(child.hwnd, kFillMapping, 0, hwnd), 1028u);
    EXPECT_EQ(map.Data()[0] | map.Data()[1] << 8, 768);
    CvxNamedMapping::Remove(mapName);

    // Packets whose sizes disagree with what arrived are answered as failures.
    uint32_t uServed = 9;
    const uint32_t kSend = 1, kCopy = 5;
    const struct
    {
        std::vector<uint8_t> packet;
        const char* what;
    } damaged[] = {
        {PacketBytes({kSend, 1, child.hwnd, kAskAtom, 0, 0, 0, 0}, 4), "bytes past a send"},
        {PacketBytes({kCopy, 2, child.hwnd, WM_COPYDATA, hwnd, 0, 6, 100}, 12),
         "a copy shorter than it says"},
        {PacketBytes({kCopy, 3, child.hwnd, WM_COPYDATA, hwnd, 0, 6, 0xFFFFFFF0u}, 0), "a huge size"},
        {PacketBytes({kSend, 4, child.hwnd, kAskAtom, 0, 0, 0, 0}, kMaxCopyData + 64), "a packet too big"},
    };
    for (const auto& d : damaged)
    {
        ASSERT_TRUE(RawRequest(folder, child.pid, d.packet, &uServed)) << d.what;
        EXPECT_EQ(uServed, 0u) << d.what;
    }

    // A send that runs out of time fails; its late answer is not taken for the next one's.
    uint32_t uResult = 0;
    EXPECT_FALSE(net.SendTimeout(child.hwnd, kSlow, 11, 0, std::chrono::milliseconds(30), &uResult));
    EXPECT_TRUE(net.SendTimeout(child.hwnd, kSlow, 12, 0, std::chrono::milliseconds(5000), &uResult));
    EXPECT_EQ(uResult, 12u);

    // A broadcast reaches this process's window and the child's; the posts keep their order.
    EXPECT_EQ(net.Broadcast(kBroadcast, 3, 4), 2u);
    EXPECT_TRUE(net.Post(child.hwnd, WM_CLOSE, 0, 0));
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_FALSE(net.IsWindow(child.hwnd));
    EXPECT_EQ(net.Send(child.hwnd, kAskAtom, 0, 0), 0u);
}

TEST(SocketBusThreads, PostsCarryTheirPayloadsInOrderAndProcessesListTheirWindows)
{
    const TestFolder temp;
    const std::string& folder = temp.path;
    ASSERT_FALSE(folder.empty());
    const uint32_t hwndParent = static_cast<uint32_t>(getpid()) << 8 | 1;
    Child child;
    child.Start(folder, std::nullopt, true,
                [hwndParent, cGood = 0u](CvxSocketBus&, CvxMessageBus& bus, const SvxMessage& m,
                                         const SvxCopyData* c, int& cFailed) mutable -> uint32_t
                {
                    switch (m.message)
                    {
                    case kPayload:
                    {
                        // The n-th payload's bytes are all n.
                        const bool bWhole =
                            c && c->uKind == 77 && c->cb > 0 && m.wParam == hwndParent &&
                            std::all_of(c->pb, c->pb + c->cb, [&](uint8_t b) { return b == cGood; });
                        cFailed += !bWhole;
                        cGood += bWhole;
                        return 0;
                    }
                    case kPayloads:
                        return cGood;
                    case WM_CLOSE:
                        bus.PostQuit(0);
                        return 0;
                    default:
                        return 0;
                    }
                });
    ASSERT_GT(child.pid, 0);

    CvxMessageBus bus;
    CvxSocketBus net(bus, folder);
    const uint32_t hwndLocal = bus.CreateWindow([](const SvxMessage&, const SvxCopyData*) { return 0u; });
    bus.CreateWindow([](const SvxMessage&, const SvxCopyData*) { return 0u; }); // top-level, not published
    ASSERT_TRUE(net.Start());
    ASSERT_EQ(net.Publish(hwndLocal), hwndParent);

    const uint32_t acb[] = {1u, 1000u, kMaxCopyData};
    for (uint8_t n = 0; n < 3; ++n)
    {
        const std::vector<uint8_t> bytes(acb[n], n);
        EXPECT_TRUE(net.PostCopyData(child.hwnd, kPayload, hwndParent, 0, 77, bytes.data(), acb[n]))
            << acb[n];
    }
    const std::vector<uint8_t> tooBig(kMaxCopyData + 1, 3);
    EXPECT_FALSE(net.PostCopyData(child.hwnd, kPayload, hwndParent, 0, 77, tooBig.data(), kMaxCopyData + 1));
    // A post that names a window of a third process as its sender is dropped where it arrives.
    const uint8_t one = 3;
    EXPECT_TRUE(net.PostCopyData(child.hwnd, kPayload, (hwndParent + 0x100) | 1, 0, 77, &one, 1));
    // The send goes the same way as the posts and is served after them.
    EXPECT_EQ(net.Send(child.hwnd, kPayloads, 0, 0), 3u);

    // This process's published top-level window first, then the child's; the unpublished one is not known.
    EXPECT_EQ(net.TopLevelWindows(), (std::vector<uint32_t>{hwndParent, child.hwnd}));
    EXPECT_TRUE(net.Post(child.hwnd, WM_CLOSE, 0, 0));
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_EQ(net.TopLevelWindows(), (std::vector<uint32_t>{hwndParent}));
}

TEST(SocketBusThreads, AnotherUsersConnectionIsRefused)
{
    const TestFolder temp;
    const std::string& folder = temp.path;
    ASSERT_FALSE(folder.empty());
    // Both children start before this process has threads: a process with threads must not fork.
    // The first takes only peers of another uid, as if this process belonged to someone else.
    Child child;
    child.Start(
        folder, getuid() + 1, false,
        [](CvxSocketBus&, CvxMessageBus&, const SvxMessage&, const SvxCopyData*, int& cFailed) -> uint32_t
        {
            ++cFailed; // nothing may arrive
            return 0;
        },
        [](CvxSocketBus& net) { return net.RefusedPeers() >= 1 ? 0 : 50; });
    ASSERT_GT(child.pid, 0);
    Child other;
    other.Start(
        folder, std::nullopt, false,
        [](CvxSocketBus&, CvxMessageBus&, const SvxMessage&, const SvxCopyData*, int& cFailed) -> uint32_t
        {
            ++cFailed;
            return 0;
        });
    ASSERT_GT(other.pid, 0);

    CvxMessageBus bus;
    CvxSocketBus net(bus, folder);
    ASSERT_TRUE(net.Start());
    uint32_t uResult = 7;
    EXPECT_FALSE(net.SendTimeout(child.hwnd, WM_USER, 1, 2, std::chrono::milliseconds(2000), &uResult));
    EXPECT_EQ(uResult, 7u);
    EXPECT_EQ(child.Wait(), 0);

    // And a process refuses a listener of another user: the check holds on both ends.
    CvxSocketBus strict(bus, folder, getuid() + 1);
    EXPECT_TRUE(net.IsWindow(other.hwnd));
    EXPECT_FALSE(strict.IsWindow(other.hwnd));
    EXPECT_EQ(other.Wait(), 0);
}

TEST(SocketBusThreads, AFolderOthersMayEnterIsNotUsed)
{
    const TestFolder temp;
    const std::string& folder = temp.path;
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    CvxMessageBus bus;
    CvxSocketBus net(bus, folder);
    EXPECT_FALSE(net.Start());
    ASSERT_EQ(chmod(folder.c_str(), 0700), 0);
    EXPECT_TRUE(net.Start());
}
