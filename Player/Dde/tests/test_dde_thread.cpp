// A world's program reading a counter of another player whose server runs on a thread of its own: the
// initiate's nested sends and the posts both ways cross the threads.
#include "Dde/ddeclientlink.h"
#include "Dde/ddeserver.h"
#include "Dde/tests/ddeworld.h"
#include "Rxl/tests/io_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <thread>

namespace Quillomere
{
namespace
{

// Puts two DDE servers on one message bus, one on a thread with its own message loop and one on
// the test's thread, and lets a program talk to the first through the window of the second. The
// program opens a conversation, executes a command, fetches the reply and closes. StartOther has
// to come before the open, and the fixture's destructor posts kStop to end the loop and then joins
// the thread.
constexpr uint32_t kStop = WM_USER + 1;

struct PlayerOnAThread : Test::RxlIoTest
{
    CvxMessageBus bus;
    SvxDdeLinks links = DdeLinksOverBus(bus);
    DdeWorld otherWorld, ownWorld;
    CvxDdeServer own{bus, ownWorld, links};
    std::thread other;
    uint32_t otherFrame = 0;

    void StartOther()
    {
        std::promise<uint32_t> made;
        other = std::thread(
            [this, &made]
            {
                CvxDdeServer server(bus, otherWorld, links);
                const uint32_t hwnd = bus.CreateWindow(
                    [&](const SvxMessage& m, const SvxCopyData* pCopy)
                    {
                        if (m.message == kStop)
                        {
                            bus.PostQuit(0);
                            return 0u;
                        }
                        uint32_t r = 0;
                        server.OnMessage(m, pCopy, &r);
                        return r;
                    });
                server.Start(hwnd);
                // The handle is handed over only after Start, since until then the server ignores
                // initiates.
                made.set_value(hwnd);
                SvxMessage m;
                while (bus.Get(m))
                    bus.Dispatch(m);
                bus.DestroyWindow(hwnd);
            });
        // The thread holds made by reference, so StartOther must not return before the value is
        // set.
        otherFrame = made.get_future().get();
    }
    ~PlayerOnAThread() override
    {
        // Destroying a joinable std::thread would end the process. Joining in the destructor's
        // body also keeps bus, links and otherWorld alive until the loop has finished.
        if (other.joinable())
        {
            bus.Post(otherFrame, kStop, 0, 0);
            other.join();
        }
    }
};

TEST_F(PlayerOnAThread, AProgramReadsACounterAcrossThreads)
{
    // Written before the thread exists, so the other server sees the value without a lock.
    otherWorld.counters[9] = -5;
    StartOther();
    const uint32_t ownFrame = bus.CreateWindow(
        [this](const SvxMessage& m, const SvxCopyData* pCopy)
        {
            uint32_t r = 0;
            own.OnMessage(m, pCopy, &r);
            return r;
        });
    own.Start(ownFrame);
    CvxDdeClientTransport transport(bus, bus, links, ownFrame,
                                    [this](const DdeMessage& m) { world.io.dde.Receive(arena, m); });
    // Answers for the program arrive at ownFrame, and its server passes them on only when a client
    // is set.
    own.SetClient(&transport);
    world.io.dde.SetTransport(&transport);

    const EAddr block = EngineAlloc(arena, 64);
    world.cells[RxlCell::SkyColour] = block;
    // The filler makes it visible which bytes the fetch below really wrote.
    std::memset(arena.Host(block), '#', 64);

    // The names differ in case from the server's own, so this also covers matching that ignores
    // case.
    ASSERT_EQ(Value([](RxlAssembler& a) { a.String("wqzv").String("COMMANDS").Op("ddeopen"); }), 0);
    ASSERT_EQ(world.io.dde.ConversationAt(0).server, otherFrame);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).String("[GetCounter(9)]").Op("ddeexec"); }), 0);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).String("Result").Op("skycol").Int(4).Op("ddeget"); }), 0);
    // The explicit length keeps both zeros in the comparison: they must have replaced the '#'
    // filler after the two characters of "-5".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(arena.Host(block)), 4), std::string("-5\0\0", 4));
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("ddeclose"); }), 0);
}

} // namespace
} // namespace Quillomere
