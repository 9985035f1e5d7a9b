// Windows on two threads: sends across threads, the nest of sends, time-outs, posting and quitting.
#include "Bus/bus.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <optional>
#include <thread>
#include <vector>

using namespace Quillomere;

namespace
{
// A thread that owns one window and runs a message loop until WM_QUIT.
class WindowThread
{
public:
    WindowThread(CvxMessageBus& bus, TvxWindowProc proc, bool bTopLevel = true) : m_bus(bus)
    {
        std::promise<uint32_t> made;
        m_thread = std::thread(
            [&, proc = std::move(proc)]() mutable
            {
                const uint32_t hwnd = m_bus.CreateWindow(std::move(proc), bTopLevel);
                made.set_value(hwnd);
                SvxMessage msg;
                while (m_bus.Get(msg))
                    m_bus.Dispatch(msg);
                m_bus.DestroyWindow(hwnd);
            });
        m_hwnd = made.get_future().get();
    }
    ~WindowThread()
    {
        m_bus.Post(m_hwnd, kQuit, 0, 0);
        m_thread.join();
    }
    uint32_t Hwnd() const { return m_hwnd; }
    // A posted message that makes the window's thread quit.
    static constexpr uint32_t kQuit = WM_USER + 0x300;

private:
    CvxMessageBus& m_bus;
    std::thread m_thread;
    uint32_t m_hwnd = 0;
};

TvxWindowProc QuitOn(CvxMessageBus& bus, TvxWindowProc inner)
{
    return [&bus, inner](const SvxMessage& msg, const SvxCopyData* pCopy) -> uint32_t
    {
        if (msg.message == WindowThread::kQuit)
        {
            bus.PostQuit(3);
            return 0;
        }
        return inner(msg, pCopy);
    };
}
} // namespace

TEST(BusThreads, SendAcrossThreadsRunsOnTheOwnerAndReturnsItsResult)
{
    CvxMessageBus bus;
    std::atomic<std::thread::id> served{};
    WindowThread other(bus, QuitOn(bus,
                                   [&](const SvxMessage& msg, const SvxCopyData*) -> uint32_t
                                   {
                                       served = std::this_thread::get_id();
                                       return msg.wParam * 10 + msg.lParam;
                                   }));
    EXPECT_EQ(bus.Send(other.Hwnd(), WM_USER + 5, 4, 2), 42u);
    EXPECT_NE(served.load(), std::this_thread::get_id());
    EXPECT_TRUE(bus.IsWindow(other.Hwnd()));
}

TEST(BusThreads, NestedSendsBothComplete)
{
    CvxMessageBus bus;
    std::atomic<uint32_t> hwndMine{0};
    // The other window answers by first asking this thread's window, while this thread waits in its send.
    WindowThread other(bus, QuitOn(bus,
                                   [&](const SvxMessage& msg, const SvxCopyData*) -> uint32_t
                                   {
                                       const uint32_t inner = bus.Send(hwndMine, WM_USER + 1, msg.wParam, 0);
                                       return inner + 1;
                                   }));
    std::atomic<int> cInner{0};
    hwndMine = bus.CreateWindow(
        [&](const SvxMessage& msg, const SvxCopyData*) -> uint32_t
        {
            ++cInner;
            return msg.wParam * 2;
        });
    EXPECT_EQ(bus.Send(other.Hwnd(), WM_USER + 2, 20, 0), 41u);
    EXPECT_EQ(cInner.load(), 1);
    bus.DestroyWindow(hwndMine);
}

TEST(BusThreads, SendTimeoutGivesUpOnABusyWindow)
{
    CvxMessageBus bus;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<void> entered;
    WindowThread other(bus, QuitOn(bus,
                                   [&](const SvxMessage& msg, const SvxCopyData*) -> uint32_t
                                   {
                                       if (msg.message == WM_USER + 9)
                                       {
                                           entered.set_value();
                                           released.wait();
                                       }
                                       return 5;
                                   }));
    // The window's thread is held inside a posted message, so the send is not served in time.
    bus.Post(other.Hwnd(), WM_USER + 9, 0, 0);
    entered.get_future().wait();
    uint32_t uResult = 77;
    EXPECT_FALSE(bus.SendTimeout(other.Hwnd(), WM_USER + 1, 0, 0, std::chrono::milliseconds(50), &uResult));
    EXPECT_EQ(uResult, 77u);
    release.set_value();
    EXPECT_TRUE(bus.SendTimeout(other.Hwnd(), WM_USER + 1, 0, 0, std::chrono::seconds(30), &uResult));
    EXPECT_EQ(uResult, 5u);
}

TEST(BusThreads, CopyDataPayloadIsVisibleDuringTheCall)
{
    CvxMessageBus bus;
    std::string seen;
    uint32_t kindSeen = 0, fromSeen = 0;
    WindowThread other(bus, QuitOn(bus,
                                   [&](const SvxMessage& msg, const SvxCopyData* pCopy) -> uint32_t
                                   {
                                       if (msg.message != WM_COPYDATA || !pCopy)
                                           return 0;
                                       kindSeen = pCopy->uKind;
                                       fromSeen = msg.wParam;
                                       seen.assign(reinterpret_cast<const char*>(pCopy->pb), pCopy->cb);
                                       return 1;
                                   }));
    const char text[] = "hello";
    EXPECT_EQ(bus.SendCopyData(other.Hwnd(), 99, 5, text, sizeof text), 1u);
    EXPECT_EQ(kindSeen, 5u);
    EXPECT_EQ(fromSeen, 99u);
    EXPECT_EQ(seen, std::string(text, sizeof text));
}

TEST(BusThreads, MissingAndDestroyedWindowsFail)
{
    CvxMessageBus bus;
    uint32_t uResult = 9;
    EXPECT_EQ(bus.Send(12345, WM_USER, 0, 0), 0u);
    EXPECT_FALSE(bus.SendTimeout(12345, WM_USER, 0, 0, std::chrono::milliseconds(1), &uResult));
    EXPECT_FALSE(bus.Post(12345, WM_USER, 0, 0));
    EXPECT_FALSE(bus.IsWindow(0));

    // A send waiting on a window whose thread destroys it before serving it fails instead of hanging.
    std::promise<uint32_t> made;
    std::promise<void> sendQueued;
    std::thread owner(
        [&]
        {
            const uint32_t hwnd =
                bus.CreateWindow([](const SvxMessage&, const SvxCopyData*) -> uint32_t { return 1; });
            made.set_value(hwnd);
            sendQueued.get_future().wait();
            bus.DestroyWindow(hwnd);
        });
    const uint32_t hwnd = made.get_future().get();
    std::thread sender(
        [&]
        {
            uint32_t r = 0;
            EXPECT_FALSE(bus.SendTimeout(hwnd, WM_USER, 0, 0, std::chrono::seconds(60), &r));
        });
    // Give the sender a moment to queue; the result holds either way (a send after the destroy fails too).
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sendQueued.set_value();
    sender.join();
    owner.join();
    EXPECT_FALSE(bus.IsWindow(hwnd));
}

TEST(BusThreads, PostPeekDispatchQuitAndBroadcast)
{
    CvxMessageBus bus;
    std::vector<uint32_t> got;
    const uint32_t top = bus.CreateWindow(
        [&](const SvxMessage& msg, const SvxCopyData*) -> uint32_t
        {
            got.push_back(msg.message);
            return msg.lParam;
        });
    const uint32_t child = bus.CreateWindow(
        [&](const SvxMessage& msg, const SvxCopyData*) -> uint32_t { return msg.lParam; }, false);
    SvxMessage msg;
    EXPECT_FALSE(bus.Peek(msg, true));
    ASSERT_TRUE(bus.Post(top, WM_USER + 1, 0, 11));
    ASSERT_TRUE(bus.Peek(msg, false));
    ASSERT_TRUE(bus.Peek(msg, true)); // a look leaves it queued
    EXPECT_EQ(msg.message, WM_USER + 1);
    EXPECT_EQ(bus.Dispatch(msg), 11u);
    EXPECT_FALSE(bus.Peek(msg, true));

    EXPECT_EQ(bus.Broadcast(WM_USER + 7, 0, 0), 1u);
    ASSERT_TRUE(bus.Peek(msg, true));
    EXPECT_EQ(msg.hwnd, top);

    bus.Post(top, WM_USER + 2, 0, 0);
    bus.PostQuit(4);
    // Posted messages come before the quit.
    ASSERT_TRUE(bus.Get(msg));
    EXPECT_EQ(msg.message, WM_USER + 2);
    EXPECT_FALSE(bus.Get(msg));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 4u);
    EXPECT_EQ(got, (std::vector<uint32_t>{WM_USER + 1}));
    bus.DestroyWindow(child);
    bus.DestroyWindow(top);
}

TEST(BusThreads, TransportSendsAndRepliesCompleteOnceEachWay)
{
    CvxMessageBus bus;
    std::atomic<uint32_t> cCopyBytes{0};
    WindowThread owner(bus, QuitOn(bus,
                                   [&](const SvxMessage& msg, const SvxCopyData* pCopy) -> uint32_t
                                   {
                                       if (pCopy)
                                           cCopyBytes += pCopy->cb;
                                       return msg.wParam * 2;
                                   }));

    // A queued send is served on the owner thread; its copy is the bus's own, so the caller's may go at once.
    std::promise<std::pair<bool, uint32_t>> served;
    {
        std::vector<uint8_t> bytes(10, 1);
        const SvxCopyData copy{6, 10, bytes.data()};
        ASSERT_TRUE(bus.SendAsync({owner.Hwnd(), WM_COPYDATA, 21, 0}, &copy,
                                  [&](bool bOk, uint32_t r) {
                                      served.set_value({bOk, r});
                                  }));
    }
    EXPECT_EQ(served.get_future().get(), std::make_pair(true, 42u));
    EXPECT_EQ(cCopyBytes.load(), 10u);
    EXPECT_FALSE(bus.SendAsync({12345, WM_USER, 0, 0}, nullptr, [](bool, uint32_t) { FAIL(); }));

    // A window that goes before serving a queued send fails it with 0. This thread owns the window and
    // never serves it, so the send waits until the window is destroyed.
    const uint32_t hwndIdle = bus.CreateWindow([](const SvxMessage&, const SvxCopyData*) { return 9u; });
    std::optional<std::pair<bool, uint32_t>> failed;
    ASSERT_TRUE(bus.SendAsync({hwndIdle, WM_USER, 0, 0}, nullptr,
                              [&](bool bOk, uint32_t r) {
                                  failed = {bOk, r};
                              }));
    EXPECT_FALSE(failed);
    bus.DestroyWindow(hwndIdle);
    EXPECT_EQ(failed, std::make_pair(false, 0u));

    // A reply completed by another thread ends the wait with its result; a second completion is ignored, and
    // a reply nobody completes times out.
    const uint64_t token = bus.BeginReply();
    std::thread completer(
        [&]
        {
            bus.CompleteReply(token, true, 77);
            bus.CompleteReply(token, true, 78);
        });
    uint32_t uResult = 0;
    EXPECT_TRUE(bus.WaitReply(token, nullptr, &uResult));
    EXPECT_EQ(uResult, 77u);
    completer.join();
    const uint64_t never = bus.BeginReply();
    const std::chrono::milliseconds shortWait(20);
    EXPECT_FALSE(bus.WaitReply(never, &shortWait, &uResult));
    EXPECT_FALSE(bus.WaitReply(never, &shortWait, &uResult)); // the token is gone after its wait
}
