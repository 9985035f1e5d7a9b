// The DDE server over the bus, seen from a client window: initiates and the pool, requests of every item,
// executes with their acknowledgements and reply, refusals, terminates and the server's stop; and a world's
// program in one player reading a counter of another player through its server.
#include "Dde/ddeclientlink.h"
#include "Dde/ddeserver.h"
#include "Dde/tests/ddeworld.h"
#include "Rxl/tests/io_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Quillomere
{
namespace
{

// A player's frame window whose procedure offers everything to its server.
uint32_t ServerWindow(CvxMessageBus& bus, CvxDdeServer& server)
{
    // The procedure holds the server by reference, so the server must outlive the last message to
    // this window. The window comes first because Start needs its handle.
    const uint32_t hwnd = bus.CreateWindow(
        [&server](const SvxMessage& m, const SvxCopyData* pCopy)
        {
            // Stays 0, and so is the window's result, unless the server sets it.
            uint32_t r = 0;
            server.OnMessage(m, pCopy, &r);
            return r;
        });
    server.Start(hwnd);
    return hwnd;
}

// One message as a client window got it. Either the two names or the packet is filled, depending
// on how the message carried its content.
struct Seen
{
    uint32_t message = 0;
    uint32_t from = 0;
    std::string a, b;    // an initiate answer's service and topic names
    SvxDdePacket packet; // every other message's payload
};

// Members are built in the order they are declared: links needs the bus, and the server needs bus,
// world and links, so they cannot be reordered freely.
struct DdeServerFixture : ::testing::Test
{
    CvxMessageBus bus;
    DdeWorld world;
    SvxDdeLinks links = DdeLinksOverBus(bus);
    CvxDdeServer server{bus, world, links};
    uint32_t frame = 0;
    std::vector<Seen> seen;

    void SetUp() override { frame = ServerWindow(bus, server); }
    // All clients of a test write into the same list, and a record does not say which client
    // received it. Tests therefore empty the list between steps.
    uint32_t Client()
    {
        return bus.CreateWindow(
            [this](const SvxMessage& m, const SvxCopyData* pCopy)
            {
                Seen s{m.message, m.wParam, {}, {}, {}};
                // An acknowledgement without copied data answers an initiate: the low half of
                // lParam is the service atom and the high half the topic atom. The receiver
                // deletes both once read, otherwise the atom count at the end of a test would not
                // return to 0.
                if (m.message == WM_DDE_ACK && !pCopy)
                {
                    bus.GetAtomName(uint16_t(m.lParam), s.a);
                    bus.GetAtomName(uint16_t(m.lParam >> 16), s.b);
                    bus.DeleteAtom(uint16_t(m.lParam));
                    bus.DeleteAtom(uint16_t(m.lParam >> 16));
                }
                else if (const auto p = DdePacketOf(pCopy))
                    s.packet = *p;
                seen.push_back(s);
                return 0u;
            });
    }
    // An empty name is sent as atom 0, which asks for any service or any topic. The answers are in
    // the list when this returns, so callers need no Pump.
    void Initiate(uint32_t client, const char* service, const char* topic)
    {
        const uint16_t a = *service ? bus.AddAtom(service) : 0;
        const uint16_t t = *topic ? bus.AddAtom(topic) : 0;
        bus.Send(frame, WM_DDE_INITIATE, client, DdeAtomPair(a, t));
        // The client's own atoms go only after the send, because the server reads the names from
        // them while it handles the initiate.
        if (a)
            bus.DeleteAtom(a);
        if (t)
            bus.DeleteAtom(t);
    }
    void Pump()
    {
        SvxMessage m;
        // Runs until the queue is empty, so messages posted by the handlers themselves are
        // delivered too.
        while (bus.Peek(m, true))
            bus.Dispatch(m);
    }
    void Post(uint32_t client, uint32_t message, const std::string& item, const std::string& data = {},
              uint16_t format = CF_TEXT)
    {
        links.post(frame, message, client, SvxDdePacket{0, format, item, data});
        Pump();
    }
    // The one message the client got since the last call.
    Seen Answer()
    {
        // A missing message fails the test but still returns an empty record, so back() is not
        // called on an empty list.
        EXPECT_EQ(seen.size(), 1u);
        Seen s = seen.empty() ? Seen{} : seen.back();
        seen.clear();
        return s;
    }
    uint32_t Connected(const char* topic = kDdeCommandsTopic)
    {
        const uint32_t c = Client();
        Initiate(c, "WQZV", topic);
        // Drops the acknowledgement of the initiate, so that Answer counts only what follows.
        seen.clear();
        return c;
    }
};

TEST_F(DdeServerFixture, InitiatesOpenOneConversationPerTopicAsked)
{
    const struct
    {
        const char* service;
        const char* topic;
        // The topics that answer, in the order their acknowledgements arrive. An empty list means
        // that the server stays silent.
        std::vector<std::string> topics;
    } cases[] = {
        {"WQZV", "Commands", {"Commands"}},
        {"wqzv", "system", {"System"}},
        {"WQZV", "", {"System", "Commands"}},
        {"", "Commands", {"Commands"}},
        {"Other", "System", {}},
        {"WQZV", "Nothing", {}},
    };
    size_t open = 0;
    for (const auto& c : cases)
    {
        const uint32_t client = Client();
        Initiate(client, c.service, c.topic);
        // Stops the test on a mismatch, since the loop below indexes the expected topics by the
        // number of answers.
        ASSERT_EQ(seen.size(), c.topics.size()) << c.service << "/" << c.topic;
        for (size_t i = 0; i < seen.size(); ++i)
        {
            EXPECT_EQ(seen[i].message, WM_DDE_ACK);
            EXPECT_EQ(seen[i].from, frame);
            // Atoms keep the first spelling of a name: the client's own may still be there.
            EXPECT_STRCASEEQ(seen[i].a.c_str(), "WQZV");
            EXPECT_STRCASEEQ(seen[i].b.c_str(), c.topics[i].c_str());
        }
        open += seen.size();
        seen.clear();
    }
    // The conversations of all the rows stay open side by side: 1 + 1 + 2 + 1 makes 5.
    EXPECT_EQ(server.OpenConversations(), open);
    // Every atom of the exchange went again.
    EXPECT_EQ(bus.AtomCount(), 0u);
}

// An initiate without a topic opens two conversations, so 25 clients fill the pool. The next
// client gets no answer at all rather than a refusal.
TEST_F(DdeServerFixture, APoolOfFifty)
{
    for (int i = 0; i < 25; ++i)
        Initiate(Client(), "WQZV", "");
    EXPECT_EQ(seen.size(), 50u);
    seen.clear();
    Initiate(Client(), "WQZV", "System");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(server.OpenConversations(), 50u);
}

TEST_F(DdeServerFixture, AnExecuteAnswersWithItsAcknowledgementAndLeavesItsReply)
{
    const uint32_t c = Connected();
    // The text has 33 characters; with the written zero and the literal's own terminator that
    // makes 35, so the server receives trailing zeros after the command.
    Post(c, WM_DDE_EXECUTE, {}, std::string("[SetCounter(3,10)][GetCounter(3)]\0", 35));
    Seen ack = Answer();
    EXPECT_EQ(ack.message, WM_DDE_ACK);
    EXPECT_EQ(ack.packet.uWord, kDdeAck);
    // The acknowledgement tells only success or failure. The words of the reply wait on the server
    // until the client requests the item Result.
    Post(c, WM_DDE_REQUEST, "Result");
    Seen data = Answer();
    EXPECT_EQ(data.message, WM_DDE_DATA);
    EXPECT_EQ(data.packet.strItem, "Result");
    EXPECT_EQ(data.packet.strData, "OK;10");
    EXPECT_EQ(data.packet.uWord, kDdeResponse | kDdeRelease);
    EXPECT_EQ(data.packet.uFormat, CF_TEXT);

    Post(c, WM_DDE_EXECUTE, {}, "[setcounter(64,1)]");
    // A word of 0 is the negative acknowledgement. The error text has replaced the earlier reply.
    EXPECT_EQ(Answer().packet.uWord, 0);
    EXPECT_EQ(server.ReplyOf(c), "Range:Counter:64,0,64");
    EXPECT_EQ(world.counters[3], 10);
}

TEST_F(DdeServerFixture, RequestsOfEveryItem)
{
    const uint32_t sys = Connected(kDdeSystemTopic);
    const uint32_t cmd = Connected(kDdeCommandsTopic);
    const struct
    {
        // The last row uses a window that never initiated, and its request is refused like that
        // for an unknown item.
        uint32_t client;
        const char* item;
        const char* text; // null: refused
    } cases[] = {
        {sys, "Topics", "System\tCommands"},
        {sys, "SysItems", "Topics\tSysItems\tFormats\tTopicItemList\tHelp\tStatus"},
        {sys, "TopicItemList", "Topics\tSysItems\tFormats\tTopicItemList\tHelp\tStatus"},
        {sys, "Formats", "TEXT"},
        {sys, "help", "Please refer to the manual for details of the DDE server support provided."},
        {sys, "Status", "Ready"},
        {sys, "Result", nullptr},
        {cmd, "TopicItemList", "TopicItemList\tFormats\tResult"},
        {cmd, "Formats", "TEXT"},
        {cmd, "Result", ""},
        {cmd, "Topics", nullptr},
        {Client(), "Topics", nullptr},
    };
    for (const auto& c : cases)
    {
        Post(c.client, WM_DDE_REQUEST, c.item);
        const Seen s = Answer();
        EXPECT_EQ(s.packet.strItem, c.item);
        if (c.text)
        {
            EXPECT_EQ(s.message, WM_DDE_DATA) << c.item;
            // Result before the first execute is data with an empty text, not a refusal.
            EXPECT_EQ(s.packet.strData, c.text) << c.item;
        }
        else
        {
            EXPECT_EQ(s.message, WM_DDE_ACK) << c.item;
            EXPECT_EQ(s.packet.uWord, 0) << c.item;
        }
    }
    // Only CF_TEXT is offered.
    Post(sys, WM_DDE_REQUEST, "Status", {}, 2);
    EXPECT_EQ(Answer().message, WM_DDE_ACK);
}

TEST_F(DdeServerFixture, LinksAndPokesAreRefused)
{
    const uint32_t c = Connected();
    for (uint32_t m : {WM_DDE_ADVISE, WM_DDE_UNADVISE, WM_DDE_POKE})
    {
        Post(c, m, "Result", "x");
        const Seen s = Answer();
        EXPECT_EQ(s.message, WM_DDE_ACK);
        EXPECT_EQ(s.packet.uWord, 0);
        // The refusal names the item, so a client can tell which of its requests it belongs to.
        EXPECT_EQ(s.packet.strItem, "Result");
    }
}

TEST_F(DdeServerFixture, ExecutesOnSystemGoToTheShellAndOthersAreRefused)
{
    std::vector<std::string> shell;
    // On the System topic the whole text goes to this function instead of the command interpreter,
    // and its result decides between a positive and a negative acknowledgement.
    server.shellCommand = [&](const std::string& s)
    {
        shell.push_back(s);
        return s == "[open(\"a.zem\")]";
    };
    const uint32_t sys = Connected(kDdeSystemTopic);
    Post(sys, WM_DDE_EXECUTE, {}, "[open(\"a.zem\")]");
    EXPECT_EQ(Answer().packet.uWord, kDdeAck);
    Post(sys, WM_DDE_EXECUTE, {}, "[other]");
    EXPECT_EQ(Answer().packet.uWord, 0);
    EXPECT_EQ(shell.size(), 2u);
    // This client has no conversation, so its execute is refused although the command itself is
    // valid.
    Post(Client(), WM_DDE_EXECUTE, {}, "[GetCounter(1)]");
    EXPECT_EQ(Answer().packet.uWord, 0);
}

TEST_F(DdeServerFixture, AnExecuteInsideAnExecuteIsBusy)
{
    const uint32_t c = Connected();
    struct Reentering : DdeWorld
    {
        // Must be set before a ShowWindow command runs, because calling an empty function throws.
        std::function<void()> inside;
        void ShowWindow(int32_t) override { inside(); }
    } reentering;
    CvxDdeServer inner(bus, reentering, links);
    // The same client talks to a second server whose command handles messages meanwhile.
    const uint32_t innerFrame = ServerWindow(bus, inner);
    bus.Send(innerFrame, WM_DDE_INITIATE, c, DdeAtomPair(bus.AddAtom("WQZV"), bus.AddAtom("Commands")));
    seen.clear();
    reentering.inside = [&]
    {
        // Runs in the middle of the outer command: the second execute is posted and pumped while
        // the first has not returned.
        links.post(innerFrame, WM_DDE_EXECUTE, c, SvxDdePacket{0, CF_TEXT, {}, "[GetCounter(1)]"});
        Pump();
    };
    links.post(innerFrame, WM_DDE_EXECUTE, c, SvxDdePacket{0, CF_TEXT, {}, "[ShowWindow(show)]"});
    Pump();
    ASSERT_EQ(seen.size(), 2u);
    // The nested execute is turned away first, as the outer one is acknowledged only after its
    // command has ended. The reply kept is that of the outer command.
    EXPECT_EQ(seen[0].packet.uWord, kDdeBusy);
    EXPECT_EQ(seen[1].packet.uWord, kDdeAck);
    EXPECT_EQ(inner.ReplyOf(c), "OK");
}

TEST_F(DdeServerFixture, ATerminateFromTheClientIsAnswered)
{
    const uint32_t c = Connected();
    Post(c, WM_DDE_TERMINATE, {});
    EXPECT_EQ(Answer().message, WM_DDE_TERMINATE);
    EXPECT_EQ(server.OpenConversations(), 0u);
}

TEST_F(DdeServerFixture, StoppingEndsTheConversationsAndTheLastTerminateClosesTheFrame)
{
    // False means that there is no conversation to wait for, so the caller can close at once.
    EXPECT_FALSE(CvxDdeServer(bus, world, links).Stop());
    const uint32_t a = Connected();
    const uint32_t b = Connected(kDdeSystemTopic);
    // True means that terminates are on their way to both clients and that the server will close
    // the frame itself.
    EXPECT_TRUE(server.Stop());
    Pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, WM_DDE_TERMINATE);
    EXPECT_EQ(seen[1].message, WM_DDE_TERMINATE);
    seen.clear();
    // No new conversations while stopping.
    Initiate(Client(), "WQZV", "");
    EXPECT_TRUE(seen.empty());
    Post(a, WM_DDE_TERMINATE, {});
    // One conversation is still open, so the frame must not close yet.
    EXPECT_TRUE(world.done.empty());
    Post(b, WM_DDE_TERMINATE, {});
    EXPECT_EQ(world.done, std::vector<std::string>{"close"});
    EXPECT_TRUE(seen.empty()); // the server does not answer terminates it asked for
    EXPECT_FALSE(server.Stop());
}

TEST_F(DdeServerFixture, MessagesWithoutTheirPayloadAreDropped)
{
    const uint32_t c = Connected();
    // Three ways to lack a usable payload: a plain post, a send without data, and a send whose
    // bytes do not decode. None of them even gets a negative acknowledgement.
    bus.Post(frame, WM_DDE_REQUEST, c, 0);
    const uint8_t junk[3] = {1, 2, 3};
    bus.SendAsync({frame, WM_DDE_EXECUTE, c, 0}, nullptr, [](bool, uint32_t) {});
    const SvxCopyData bad{kDdePayloadKind, 3, junk};
    bus.SendAsync({frame, WM_DDE_EXECUTE, c, 0}, &bad, [](bool, uint32_t) {});
    Pump();
    EXPECT_TRUE(seen.empty());
    // The decoder is also asked directly, since the silence above does not tell which step dropped
    // the message.
    EXPECT_FALSE(DecodeDdePacket(junk, 3));
    const uint8_t longItem[6] = {0, 0, 1, 0, 9, 'x'};
    EXPECT_FALSE(DecodeDdePacket(longItem, 6));
}

// Two players on one bus: a world's program in the first reads a counter of the second through its server.
struct TwoPlayers : Test::RxlIoTest
{
    CvxMessageBus bus;
    SvxDdeLinks links = DdeLinksOverBus(bus);
    DdeWorld otherWorld, ownWorld;
    CvxDdeServer other{bus, otherWorld, links}, own{bus, ownWorld, links};
    uint32_t otherFrame = 0, ownFrame = 0;
    std::unique_ptr<CvxDdeClientTransport> transport;

    TwoPlayers()
    {
        ownFrame = ServerWindow(bus, own);
        otherFrame = ServerWindow(bus, other);
        // What comes in for the client side is handed to the program's DDE state together with the
        // arena.
        transport = std::make_unique<CvxDdeClientTransport>(
            bus, bus, links, ownFrame, [this](const DdeMessage& m) { world.io.dde.Receive(arena, m); });
        // The frame's procedure passes messages only to this server, so the server has to know the
        // transport to hand on the answers meant for the program.
        own.SetClient(transport.get());
        world.io.dde.SetTransport(transport.get());
        otherWorld.counters[4] = 42;
    }
    // Places the buffer in the last bytes of its block, so that a write beyond it would leave the
    // block, and fills it with # to show bytes left untouched. Its address goes into a cell that
    // programs read with skycol.
    uint8_t* Buffer(uint32_t room)
    {
        const EAddr block = EngineAlloc(arena, 64);
        const EAddr at = block + EngineBlockSize(64) - room;
        world.cells[RxlCell::SkyColour] = at;
        std::memset(arena.Host(at), '#', room);
        return arena.Host(at);
    }
};

TEST_F(TwoPlayers, AProgramReadsACounterOfAnotherPlayer)
{
    uint8_t* pb = Buffer(8);
    const int32_t conv = Value([](RxlAssembler& a) { a.String("WQZV").String("Commands").Op("ddeopen"); });
    // The programs below name the conversation by the literal 0, so the test cannot go on with
    // another number.
    ASSERT_EQ(conv, 0);
    ASSERT_EQ(world.io.dde.ConversationAt(conv).state, RxlDdeClient::kConnected);
    EXPECT_EQ(world.io.dde.ConversationAt(conv).server, otherFrame);
    // The player's own server was not asked.
    EXPECT_EQ(own.OpenConversations(), 0u);
    EXPECT_EQ(other.OpenConversations(), 1u);

    EXPECT_EQ(
        Value([](RxlAssembler& a) { a.Int(0).String("[SetCounter(5,7)][GetCounter(4)]").Op("ddeexec"); }), 0);
    EXPECT_EQ(otherWorld.counters[5], 7);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).String("Result").Op("skycol").Int(8).Op("ddeget"); }), 0);
    // The reply takes 5 of the 8 bytes and zeros fill the other 3, so no # may remain.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pb), 8), std::string("OK;42\0\0\0", 8));
    // A refused command is the negative acknowledgement.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).String("[Foo]").Op("ddeexec"); }), -7);
    // No hot links on this server.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).String("Result").Op("skycol").Int(8).Op("ddelink"); }),
              -7);

    // Closing: the server's terminate comes back and frees the conversation on both sides.
    EXPECT_EQ(Value([](RxlAssembler& a) { a.Int(0).Op("ddeclose"); }), 0);
    SvxMessage m;
    while (bus.Peek(m, true))
        bus.Dispatch(m);
    EXPECT_EQ(other.OpenConversations(), 0u);
    EXPECT_EQ(world.io.dde.ConversationAt(conv).state, RxlDdeClient::kFree);
    EXPECT_EQ(bus.AtomCount(), 0u);
}

TEST_F(TwoPlayers, FurtherServersThatAnswerAreLetGo)
{
    // A third player answers the same initiate: only one conversation is kept.
    DdeWorld thirdWorld;
    CvxDdeServer third{bus, thirdWorld, links};
    ServerWindow(bus, third);
    EXPECT_EQ(Value([](RxlAssembler& a) { a.String("WQZV").String("Commands").Op("ddeopen"); }), 0);
    SvxMessage m;
    while (bus.Peek(m, true))
        bus.Dispatch(m);
    // Either server may be the one that is kept, so only the sum is checked.
    EXPECT_EQ(other.OpenConversations() + third.OpenConversations(), 1u);
}

} // namespace
} // namespace Quillomere
