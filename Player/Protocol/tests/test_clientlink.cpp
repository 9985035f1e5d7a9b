// The registered-message client over the bus: the 25 names, connecting and disconnecting, the first-frame
// notice exactly once and before StartConnection's answer, the world name, and the end of the player.
#include "Protocol/clientlink.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace Quillomere
{
namespace
{

// Drives a CvxClientConnection through a CvxMessageBus, with plain handlers standing as windows.
// The frame window hands each message it receives to the connection's Handle, and the connection
// reaches the client windows back through the transport lambdas made in SetUp. Client windows and
// the frame write into one shared log, so a test can compare both the content and the order of
// what happened. Tests connect a client by sending kStartConnection to the frame with the client's
// window in wParam.
struct ClientFixture : ::testing::Test
{
    CvxMessageBus bus;
    std::vector<std::string> log; // what the client windows saw, in order
    std::unique_ptr<CvxClientConnection> connection;
    // Stays 0 until SetUp creates the window. The sendCopy lambda captures this and reads the
    // field when called, so it sees the later value.
    uint32_t frame = 0;

    void SetUp() override
    {
        SvxClientTransport t;
        t.registerMessage = [this](const std::string& s) { return bus.RegisterMessage(s); };
        t.isWindow = [this](uint32_t h) { return bus.IsWindow(h); };
        t.send = [this](uint32_t h, uint32_t m, uint32_t w, uint32_t l) { return bus.Send(h, m, w, l); };
        t.sendTimeout = [this](uint32_t h, uint32_t m, uint32_t w, uint32_t l, std::chrono::milliseconds to)
        {
            uint32_t r = 0;
            // The window's reply in r is dropped; the connection gets just SendTimeout's own
            // result.
            return bus.SendTimeout(h, m, w, l, to, &r);
        };
        t.post = [this](uint32_t h, uint32_t m, uint32_t w, uint32_t l) { return bus.Post(h, m, w, l); };
        t.sendCopy = [this](uint32_t h, uint32_t k, const uint8_t* pb, uint32_t cb)
        { return bus.SendCopyData(h, frame, k, pb, cb); };
        // Built before the frame window, because that window's handler dereferences connection for
        // every message.
        connection = std::make_unique<CvxClientConnection>(bus, t);
        frame = bus.CreateWindow(
            [this](const SvxMessage& m, const SvxCopyData*)
            {
                uint32_t adapter = 0;
                const auto r = connection->Handle(m.message, m.wParam, m.lParam, &adapter);
                // A nonzero adapter is the message number the frame should pass on. It is logged
                // here instead of being passed on.
                if (adapter)
                    log.push_back("forward " + std::to_string(adapter));
                // A message the connection does not answer also gives 0, so a 0 from Send alone
                // does not tell a refusal from an unhandled message.
                return r.value_or(0);
            });
    }

    uint32_t Client(const std::string& name)
    {
        return bus.CreateWindow(
            [this, name](const SvxMessage& m, const SvxCopyData* pCopy)
            {
                std::string s = name + ":" + NameOf(m.message);
                // Appends the kind and then exactly cb bytes, so a terminating zero in the data
                // becomes part of the log entry.
                if (pCopy)
                    s += " " + std::to_string(pCopy->uKind) + " " +
                         std::string(reinterpret_cast<const char*>(pCopy->pb), pCopy->cb);
                log.push_back(s);
                return 0u;
            });
    }
    std::string NameOf(uint32_t message) const
    {
        // Registered numbers are known only at run time, so the name is found by searching the
        // table. Adding 8 skips the prefix "Tembrax ": "Tembrax OnAfterLastFrame" is logged as
        // "OnAfterLastFrame".
        for (size_t i = 0; i < kClientMessageCount; ++i)
            if (connection->Number(EvxClientMessage(i)) == message)
                return kClientMessages[i].pszName + 8;
        return message == WM_COPYDATA ? "copy" : std::to_string(message);
    }
    uint32_t Msg(EvxClientMessage m) const { return connection->Number(m); }
    void SetWorldName(const std::string& s) { bus.Send(frame, ToPlayer::kSetWorldName, 0, bus.AddAtom(s)); }
};

TEST_F(ClientFixture, TwentyFiveDistinctNamesRegistered)
{
    std::set<uint32_t> numbers;
    for (size_t i = 0; i < kClientMessageCount; ++i)
    {
        EXPECT_EQ(std::string(kClientMessages[i].pszName).rfind("Tembrax ", 0), 0u);
        // Registering a name again must give the number it already has, which is how two programs
        // agree on a message.
        EXPECT_EQ(connection->Number(EvxClientMessage(i)), bus.RegisterMessage(kClientMessages[i].pszName));
        numbers.insert(connection->Number(EvxClientMessage(i)));
    }
    // The set drops duplicates, so an equal count proves that no two names share a number.
    EXPECT_EQ(numbers.size(), kClientMessageCount);
    EXPECT_EQ(bus.RegisterMessage("Tembrax OnAfterLastFrame"), Msg(EvxClientMessage::kOnAfterLastFrame));
}

TEST_F(ClientFixture, StartWithAWorldNamedTellsTheFirstFrameBeforeAnswering)
{
    // No client is connected yet, so the first-frame notice stays owed until one connects.
    SetWorldName("world.zem");
    const uint32_t a = Client("a");
    const uint32_t answer = bus.Send(frame, Msg(EvxClientMessage::kStartConnection), a, 0);
    // Logged after Send has returned, so the notice standing ahead of it proves it was delivered
    // inside the call.
    log.push_back("answer " + std::to_string(answer));
    EXPECT_EQ(log, (std::vector<std::string>{"a:OnBeforeFirstFrame", "answer 1"}));
    // A second client is refused and told nothing.
    const uint32_t b = Client("b");
    EXPECT_EQ(bus.Send(frame, Msg(EvxClientMessage::kStartConnection), b, 0), 0u);
    EXPECT_EQ(connection->Client(), a);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ClientFixture, FirstFrameComesWithTheWorldNameExactlyOnce)
{
    const uint32_t a = Client("a");
    // Connecting succeeds without a world, but the notice is held back until a name arrives.
    EXPECT_EQ(bus.Send(frame, Msg(EvxClientMessage::kStartConnection), a, 0), 1u);
    EXPECT_TRUE(log.empty());
    SetWorldName("one");
    // The second name replaces the stored one without repeating the notice.
    SetWorldName("two");
    EXPECT_EQ(log, std::vector<std::string>{"a:OnBeforeFirstFrame"});
    EXPECT_EQ(connection->WorldName(), "two");
    // The world name's atom is the player's to delete.
    EXPECT_EQ(bus.FindAtom("two"), 0);
}

TEST_F(ClientFixture, EndConnectionOnlyFromTheClient)
{
    const uint32_t a = Client("a");
    const uint32_t b = Client("b");
    bus.Send(frame, Msg(EvxClientMessage::kStartConnection), a, 0);
    // The sender is identified by wParam, so b cannot end a's connection.
    EXPECT_EQ(bus.Send(frame, Msg(EvxClientMessage::kEndConnection), b, 0), 0u);
    EXPECT_EQ(connection->Client(), a);
    EXPECT_EQ(bus.Send(frame, Msg(EvxClientMessage::kEndConnection), a, 0), 1u);
    EXPECT_EQ(connection->Client(), 0u);
    // No world was named, so there was no first-frame notice, yet ending the connection still
    // sends the last-frame one.
    EXPECT_EQ(log, std::vector<std::string>{"a:OnAfterLastFrame"});
    // Free again: the other window may connect.
    EXPECT_EQ(bus.Send(frame, Msg(EvxClientMessage::kStartConnection), b, 0), 1u);
}

TEST_F(ClientFixture, OperationsForwardToTheAdapterHandlers)
{
    const struct
    {
        EvxClientMessage m;
        uint32_t adapter;
    } cases[] = {
        {EvxClientMessage::kSetCounter, ToPlayer::kSetCounter},
        {EvxClientMessage::kGetTrigger, ToPlayer::kGetTrigger},
        {EvxClientMessage::kEnableOnActivateEntity, ToPlayer::kEnableOnActivateEntity},
        {EvxClientMessage::kCreateEntity, ToPlayer::kCreateEntity},
        {EvxClientMessage::kDoEntityGesture, ToPlayer::kDoEntityGesture},
    };
    for (const auto& c : cases)
    {
        uint32_t adapter = 0;
        // No value together with a set adapter means "forward this". No client is connected here,
        // so the translation does not depend on one.
        EXPECT_FALSE(connection->Handle(Msg(c.m), 1, 2, &adapter).has_value());
        EXPECT_EQ(adapter, c.adapter);
    }
    // The player's own notifications and unrelated numbers are not taken.
    uint32_t adapter = 0;
    EXPECT_FALSE(connection->Handle(Msg(EvxClientMessage::kOnAfterLastFrame), 0, 0, &adapter));
    EXPECT_FALSE(connection->Handle(ToPlayer::kSetCounter, 0, 0, &adapter));
    EXPECT_EQ(adapter, 0u);
}

TEST_F(ClientFixture, GetWorldCopiesTheNameToTheClientWhoeverAsks)
{
    const uint32_t a = Client("a");
    bus.Send(frame, Msg(EvxClientMessage::kStartConnection), a, 0);
    SetWorldName("w.zem");
    // Drops the first-frame notice that came with the world name.
    log.clear();
    const uint32_t other = Client("other");
    // The asker is in wParam, but the name goes to the connected client a, and the reply itself is
    // 0.
    EXPECT_EQ(bus.Send(frame, Msg(EvxClientMessage::kGetWorld), other, 0), 0u);
    // The length 15 is given because the text ends in a zero, which the one-argument string
    // constructor would cut off: 9 characters of "a:copy 5 ", 5 of "w.zem" and the zero.
    EXPECT_EQ(log, std::vector<std::string>{std::string("a:copy 5 w.zem\0", 15)});
}

TEST_F(ClientFixture, NotificationsSkipAVanishedClient)
{
    const uint32_t a = Client("a");
    bus.Send(frame, Msg(EvxClientMessage::kStartConnection), a, 0);
    connection->CreateEntityComplete(0, 9);
    connection->ActivateEntity(3, 9);
    EXPECT_EQ(log, (std::vector<std::string>{"a:OnCreateEntityComplete", "a:OnActivateEntity"}));
    bus.DestroyWindow(a);
    // The connection still holds a's number, but the window is gone, so neither call may add to
    // the two entries.
    connection->CreateEntityComplete(0, 9);
    connection->PlayerEnds();
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(ClientFixture, PlayerEndTellsTheClientAndKeepsTheState)
{
    const uint32_t a = Client("a");
    bus.Send(frame, Msg(EvxClientMessage::kStartConnection), a, 0);
    connection->PlayerEnds();
    EXPECT_EQ(log, std::vector<std::string>{"a:OnAfterLastFrame"});
    // Unlike kEndConnection, the player's end does not clear the client.
    EXPECT_EQ(connection->Client(), a);
}

} // namespace
} // namespace Quillomere
