// The frame's services in the running player: an outside client steering it through the registered
// messages, a DDE client running commands against its world, and the close that waits for the DDE
// conversations to end.
#include "App/tests/player_fixture.h"

#include "App/mainframe.h"
#include "App/pageservices.h"

#include "Dde/ddewire.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/packedworld.h"
#include "Engine/worldbuilder.h"
#include "Protocol/clientlink.h"

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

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
                if (m.message == WM_DDE_ACK && !pCopy)
                {
                    bus.DeleteAtom(uint16_t(m.lParam));
                    bus.DeleteAtom(uint16_t(m.lParam >> 16));
                }
                if (m.message == WM_DDE_TERMINATE && answerTerminate)
                    DdeLinksOverBus(bus).post(m.wParam, WM_DDE_TERMINATE, m.hwnd, SvxDdePacket{});
                return 0u;
            });
    }
    void Pump()
    {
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
    EXPECT_EQ(bus.Send(frame, msg("Tembrax StartConnection"), Client(), 0), 0u);
    bus.Send(frame, msg("Tembrax SetCounter"), 5, 77);
    EXPECT_EQ(bus.Send(frame, msg("Tembrax GetCounter"), 5, 0), 77u);
    // The adapter's numbers reach the same counter.
    EXPECT_EQ(bus.Send(frame, ToPlayer::kGetCounter, 5, 0), 77u);
    // An entity the engine cannot load completes with 1 to the client.
    seen.clear();
    const uint32_t h = bus.Send(frame, msg("Tembrax CreateEntity"), bus.AddAtom("http://x/e.zem"), 0);
    EXPECT_NE(h, 0u);
    bus.Send(frame, ToPlayer::kEntityFileReady, bus.AddAtom(temp.File("e.zem")), h);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, msg("Tembrax OnCreateEntityComplete"));
    EXPECT_EQ(seen.back().wParam, 1u);
    EXPECT_EQ(seen.back().lParam, h);
    EXPECT_EQ(bus.Send(frame, msg("Tembrax EndConnection"), client, 0), 1u);
    EXPECT_EQ(seen.back().message, msg("Tembrax OnAfterLastFrame"));
}

TEST_F(FrameServicesTest, AnEntityFromThePageJoinsTheWorldAndLeavesIt)
{
    Start(BuildRoom(temp));
    const uint32_t frame = app->Frame().Window();
    const uint32_t client = Client();
    const auto msg = [this](const char* name) { return bus.RegisterMessage(name); };
    ASSERT_EQ(bus.Send(frame, msg("Tembrax StartConnection"), client, 0), 1u);
    WorldBuilder wb;
    wb.Add(1, 0, "leg");
    const ByteVector abBlock = wb.WorldBlock();
    const EngineState& state = app->Engine().State();
    auto objects = [&]
    {
        uint32_t c = 0;
        for (uint32_t n = 0; n < kObjectLimit; ++n)
            c += state.ObjectHead(n) != kNullAddr;
        return c;
    };
    const uint32_t cBefore = objects();
    // Delivered as it is and packed: both load.
    const std::string astrFiles[] = {
        temp.Write("chair.wld", std::string(abBlock.begin(), abBlock.end())),
        [&]
        {
            const ByteVector ab = PackWorldBytes(abBlock.data(), abBlock.size());
            return temp.Write("chair.kpc", std::string(ab.begin(), ab.end()));
        }(),
    };
    std::vector<uint32_t> handles;
    for (const std::string& strFile : astrFiles)
    {
        seen.clear();
        const uint32_t h = bus.Send(frame, ToPlayer::kCreateEntity, bus.AddAtom("http://x/" + strFile), 0);
        bus.Send(frame, ToPlayer::kEntityFileReady, bus.AddAtom(strFile), h);
        ASSERT_FALSE(seen.empty()) << strFile;
        EXPECT_EQ(seen.back().message, msg("Tembrax OnCreateEntityComplete"));
        EXPECT_EQ(seen.back().wParam, 0u) << strFile;
        EXPECT_EQ(seen.back().lParam, h);
        // Hidden until the page shows it.
        EXPECT_EQ(bus.Send(frame, ToPlayer::kGetEntityShowState, 0, h), 0u);
        bus.Send(frame, ToPlayer::kSetEntityShowState, 1, h);
        EXPECT_EQ(bus.Send(frame, ToPlayer::kGetEntityShowState, 0, h), 1u);
        handles.push_back(h);
    }
    EXPECT_EQ(objects(), cBefore + 4);
    // The frames go on over the grown world.
    Passes(2);
    for (uint32_t h : handles)
        bus.Send(frame, ToPlayer::kDeleteEntity, 0, h);
    EXPECT_EQ(objects(), cBefore);
    Passes(1);
}

TEST_F(FrameServicesTest, AnEntityArrivingDuringAFrameWaitsForTheFramesEnd)
{
    Start(BuildRoom(temp));
    const uint32_t frame = app->Frame().Window();
    const uint32_t client = Client();
    const auto msg = [this](const char* name) { return bus.RegisterMessage(name); };
    ASSERT_EQ(bus.Send(frame, msg("Tembrax StartConnection"), client, 0), 1u);
    WorldBuilder wb;
    const ByteVector abBlock = wb.WorldBlock();
    const std::string strFile = temp.Write("stool.wld", std::string(abBlock.begin(), abBlock.end()));
    EngineState& state = app->Engine().State();
    // As when the frame serves the message while it waits inside a send.
    state.dialogs.bInFrame = true;
    const uint32_t h = bus.Send(frame, ToPlayer::kCreateEntity, bus.AddAtom("http://x/stool"), 0);
    seen.clear();
    EXPECT_EQ(bus.Send(frame, ToPlayer::kEntityFileReady, bus.AddAtom(strFile), h), 0u);
    EXPECT_TRUE(seen.empty());
    state.dialogs.bInFrame = false;
    Pump();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().message, msg("Tembrax OnCreateEntityComplete"));
    EXPECT_EQ(seen.back().wParam, 0u);
    // A second request for the file that comes during a frame cannot load now: it fails, and the world
    // stays as it is.
    state.dialogs.bInFrame = true;
    const uint32_t h2 = bus.Send(frame, ToPlayer::kCreateEntity, bus.AddAtom("http://x/stool"), 0);
    EXPECT_EQ(seen.back().wParam, 1u);
    EXPECT_EQ(seen.back().lParam, h2);
    state.dialogs.bInFrame = false;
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
    links.post(frame, WM_DDE_EXECUTE, client,
               SvxDdePacket{0, CF_TEXT, {}, "[SetCounter(3,10)][GetCounter(3)]"});
    links.post(frame, WM_DDE_REQUEST, client, SvxDdePacket{0, CF_TEXT, "Result", {}});
    Pump();
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].uWord, kDdeAck);
    EXPECT_EQ(packets[1].strData, "OK;10");
    EXPECT_EQ(bus.Send(frame, ToPlayer::kGetCounter, 3, 0), 10u);

    // The close ends the conversation first; the client's answer completes it.
    answerTerminate = true;
    bus.Post(frame, WM_CLOSE, 0, 0);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_FALSE(ui.FrameExists());
    EXPECT_EQ(seen.back().message, WM_DDE_TERMINATE);
}

} // namespace
