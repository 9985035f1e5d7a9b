// The frame's services in the running player: an outside client steering it through the registered
// messages, a DDE client running commands against its world, and the close that waits for the DDE
// conversations to end.
#include "App/tests/player_fixture.h"

#include "App/mainframe.h"
#include "App/pageservices.h"

#include "Dde/ddewire.h"
#include "Protocol/clientlink.h"

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

// Plays an outside program against the player's frame on the in-process bus. Windows made by
// Client write into the shared logs seen and packets, so a test clears or counts these to tell one
// exchange from the next. Sent messages have been answered by the time Send returns, while posted
// ones need Pump or the player's own loop before their replies can be checked.
struct FrameServicesTest : PlayerAppTest
{
    std::vector<SvxMessage> seen;
    std::vector<SvxDdePacket> packets;
    bool answerTerminate = false;

    uint32_t Client()
    {
        return bus.CreateWindow(
            [this](const SvxMessage& m, const SvxCopyData* pCopy)
            {
                seen.push_back(m);
                if (const auto p = DdePacketOf(pCopy))
                    packets.push_back(*p);
                // An acknowledgement without copy data answers the opening of a conversation. Its
                // lParam carries two atoms, one in each 16-bit half, and the receiver has to
                // delete them.
                if (m.message == WM_DDE_ACK && !pCopy)
                {
                    bus.DeleteAtom(uint16_t(m.lParam));
                    bus.DeleteAtom(uint16_t(m.lParam >> 16));
                }
                // Off by default, so a test decides when the conversation may end. The reply goes
                // to the window in wParam, which is the sender.
                if (m.message == WM_DDE_TERMINATE && answerTerminate)
                    DdeLinksOverBus(bus).post(m.wParam, WM_DDE_TERMINATE, m.hwnd, SvxDdePacket{});
                return 0u;
            });
    }
    void Pump()
    {
        // Runs until the queue is empty, so replies posted by a handler during the loop are
        // delivered too.
        SvxMessage m;
        while (bus.Peek(m, true))
            bus.Dispatch(m);
    }
};

TEST_F(FrameServicesTest, ARegisteredClientSteersThePlayer)
{
    Start(BuildRoom(temp));
    const uint32_t frame = app->Frame().Window();
    const uint32_t client = Client();
    const auto msg = [this](const char* name) { return bus.RegisterMessage(name); };
    EXPECT_EQ(bus.Send(frame, msg("Tembrax StartConnection"), client, 0), 1u);
    // A second client is refused with 0 while the first holds the connection.
    EXPECT_EQ(bus.Send(frame, msg("Tembrax StartConnection"), Client(), 0), 0u);
    bus.Send(frame, msg("Tembrax SetCounter"), 5, 77);
    EXPECT_EQ(bus.Send(frame, msg("Tembrax GetCounter"), 5, 0), 77u);
    // The adapter's numbers reach the same counter.
    EXPECT_EQ(bus.Send(frame, ToPlayer::kGetCounter, 5, 0), 77u);
    // An entity the engine cannot load completes with 1 to the client.
    seen.clear();
    const uint32_t h = bus.Send(frame, msg("Tembrax CreateEntity"), bus.AddAtom("http://x/e.zem"), 0);
    EXPECT_NE(h, 0u);
    // Nothing writes e.zem into the temp folder, so the load fails and the completion carries 1
    // together with the handle from the creation.
    bus.Send(frame, ToPlayer::kEntityFileReady, bus.AddAtom(temp.File("e.zem")), h);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, msg("Tembrax OnCreateEntityComplete"));
    EXPECT_EQ(seen.back().wParam, 1u);
    EXPECT_EQ(seen.back().lParam, h);
    EXPECT_EQ(bus.Send(frame, msg("Tembrax EndConnection"), client, 0), 1u);
    EXPECT_EQ(seen.back().message, msg("Tembrax OnAfterLastFrame"));
}

TEST_F(FrameServicesTest, ADdeClientRunsCommandsAndTheCloseWaitsForItsEnd)
{
    Start(BuildRoom(temp));
    const uint32_t frame = app->Frame().Window();
    const uint32_t client = Client();
    bus.Send(frame, WM_DDE_INITIATE, client, DdeAtomPair(bus.AddAtom("WQZV"), bus.AddAtom("Commands")));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_DDE_ACK);
    const SvxDdeLinks links = DdeLinksOverBus(bus);
    // The request must follow the execute, because "Result" is the outcome of the commands run
    // before it.
    links.post(frame, WM_DDE_EXECUTE, client,
               SvxDdePacket{0, CF_TEXT, {}, "[SetCounter(3,10)][GetCounter(3)]"});
    links.post(frame, WM_DDE_REQUEST, client, SvxDdePacket{0, CF_TEXT, "Result", {}});
    Pump();
    // The acknowledgement of the initiate had no packet, so just the execute's acknowledgement and
    // the requested data count here.
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].uWord, kDdeAck);
    EXPECT_EQ(packets[1].strData, "OK;10");
    EXPECT_EQ(bus.Send(frame, ToPlayer::kGetCounter, 3, 0), 10u);

    // The close ends the conversation first; the client's answer completes it.
    answerTerminate = true;
    // Posted rather than sent, so that the close is handled inside Run, whose loop then also
    // carries the terminate messages both ways.
    bus.Post(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_FALSE(ui.FrameExists());
    EXPECT_EQ(seen.back().message, WM_DDE_TERMINATE);
}

} // namespace
