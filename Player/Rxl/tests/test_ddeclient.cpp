// The DDE client functions: conversations that no server answers, the error results through a scripted
// server, the length-limited copies into program strings, hot links and their new-data marks, and the
// tables cleared when a world starts.
#include "Rxl/tests/io_fixture.h"

#include "Rxl/ddeclient.h"
#include "Rxl/interpreter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>

using namespace Quillomere;

namespace
{

// Message stamps this id on what it builds unless told otherwise, so a test sends from a foreign
// server with kServer + 1, which is 8.
constexpr uint32_t kServer = 7;

// A server that answers the initiate for one application and topic and, for each message posted to it,
// queues what `answer` says; what it was sent is kept.
class ScriptedServer : public DdeTransport
{
public:
    // The ack is the same whatever names were asked for. Only two empty names get no answer, since
    // one empty name on its own still connects.
    std::vector<DdeInitiateAck> Initiate(const std::string& application, const std::string& topic) override
    {
        if (application.empty() && topic.empty())
            return {};
        return {{kServer, "Sheets", "Prices"}};
    }
    DdePost Post(const DdeMessage& m) override
    {
        // Recording comes before the result check, so `posted` also holds messages that the
        // transport then refused.
        posted.push_back(m);
        if (postResult != DdePost::kPosted)
            return postResult;
        // Calling an unset std::function would throw. Without a script the queue stays as it is,
        // and an empty queue looks to the client like a server that never replied.
        if (answer)
            answer(m, replies);
        return DdePost::kPosted;
    }
    std::optional<DdeMessage> Wait(std::chrono::milliseconds) override
    {
        // The time allowed is ignored: an empty queue counts as a time-out at once, so the cases
        // without an answer cost no real waiting.
        if (replies.empty())
            return std::nullopt;
        DdeMessage m = replies.front();
        replies.pop_front();
        return m;
    }

    std::vector<DdeMessage> posted;
    std::deque<DdeMessage> replies;
    // The queue is passed by reference, so a script may append to it or, as the table of error
    // results does, replace what is left in it.
    std::function<void(const DdeMessage&, std::deque<DdeMessage>&)> answer;
    DdePost postResult = DdePost::kPosted;
};

DdeMessage Message(DdeMessageKind kind, std::string item = {}, std::string data = {}, bool positive = true,
                   uint32_t server = kServer)
{
    DdeMessage m;
    m.kind = kind;
    m.server = server;
    m.item = std::move(item);
    m.data = std::move(data);
    m.positive = positive;
    return m;
}

class RxlDde : public Test::RxlIoTest
{
protected:
    int32_t Call(const std::function<void(RxlAssembler&)>& build) { return Value(build); }
    // The default names differ in case from the "Sheets" and "Prices" of the server's ack, and the
    // conversation is still expected to connect.
    int32_t Open(const char* application = "SHEETS", const char* topic = "prices")
    {
        return Call([&](RxlAssembler& a) { a.String(application).String(topic).Op("ddeopen"); });
    }
    // A buffer of `room` bytes before the end of its block, filled with '#'; `skycol` references it.
    uint8_t* Buffer(uint32_t room)
    {
        const EAddr block = EngineAlloc(arena, 64);
        // Counting back from the real block size, not from the 64 bytes asked for, puts the
        // block's end exactly `room` bytes after the reference. A copy that ignores the bound
        // would therefore run out of the block.
        const EAddr at = block + EngineBlockSize(64) - room;
        world.cells[RxlCell::SkyColour] = at;
        // The filler tells a byte that was never written from a zero written as padding.
        std::memset(arena.Host(at), '#', room);
        return arena.Host(at);
    }
    int32_t Get(int32_t conv, const char* item, int32_t length)
    {
        return Call([&](RxlAssembler& a) { a.Int(conv).String(item).Op("skycol").Int(length).Op("ddeget"); });
    }
    int32_t AddLink(int32_t conv, const char* item, int32_t length)
    {
        return Call([&](RxlAssembler& a)
                    { a.Int(conv).String(item).Op("skycol").Int(length).Op("ddelink"); });
    }
    int32_t ConvText(const char* op, int32_t conv, const char* text)
    {
        return Call([&](RxlAssembler& a) { a.Int(conv).String(text).Op(op); });
    }

    ScriptedServer server;
};

TEST_F(RxlDde, AConversationNoServerAnswersStaysInitiating)
{
    // The null transport is the default: nothing is running to answer.
    Buffer(16);
    const int32_t conv = Open();
    // ddeopen answers with the record's number even when no server replied, so a result of 0 or
    // more does not mean connected. The state has to be read for that.
    ASSERT_EQ(conv, 0);
    EXPECT_EQ(world.io.dde.ConversationAt(0).state, RxlDdeClient::kInitiating);
    EXPECT_EQ(Get(conv, "A1", 4), -3);
    EXPECT_EQ(AddLink(conv, "A1", 4), -3);
    EXPECT_EQ(Call([](RxlAssembler& a) { a.Int(0).String("A1").String("x").Int(1).Op("ddesend"); }), -3);
    for (const char* op : {"ddeunlnk", "ddenew?", "ddeexec"})
        EXPECT_EQ(ConvText(op, conv, "A1"), -3) << op;
    // Closing answers that it was not connected, and frees the record, which nothing else could.
    EXPECT_EQ(Call([](RxlAssembler& a) { a.Int(0).Op("ddeclose"); }), -1);
    EXPECT_EQ(world.io.dde.ConversationAt(0).state, RxlDdeClient::kFree);
    // Two of these numbers, -1 and 32, name no record, and 1 names a free one. The result is the
    // same -1 that closing an unconnected conversation gave.
    for (int32_t conv : {-1, 32, 1})
        EXPECT_EQ(Call([&](RxlAssembler& a) { a.Int(conv).Op("ddeclose"); }), -1) << conv;
    EXPECT_EQ(Get(32, "A1", 4), -1);
    // Record 0 was freed above, so the numbers are handed out from 0 again without a gap until the
    // table is full.
    for (int i = 0; i < RxlDdeClient::kConversations; ++i)
        ASSERT_EQ(Open(), i);
    EXPECT_EQ(Open(), -1);
}

TEST_F(RxlDde, TheErrorResultsComeFromTheServersAnswers)
{
    world.io.dde.SetTransport(&server);
    Buffer(16);
    const int32_t conv = Open();
    ASSERT_EQ(world.io.dde.ConversationAt(conv).state, RxlDdeClient::kConnected);
    using K = DdeMessageKind;
    struct Case
    {
        const char* what;
        DdePost post;
        std::vector<DdeMessage> replies; // the answers in order; none: the wait times out
        int32_t get, send, link, exec;
    };
    // A ddeget is satisfied by data alone, so even a positive ack gives it -1. In the last row the
    // ack from server 8 is positive and would give 0 if it were taken; the -7 shows that the wait
    // went on to the negative ack from server 7. That row also shows that the terminate and the
    // quit before it left the conversation usable.
    const Case cases[] = {
        {"positive ack", DdePost::kPosted, {Message(K::kAck)}, -1, 0, 0, 0},
        {"negative ack", DdePost::kPosted, {Message(K::kAck, "", "", false)}, -1, -7, -7, -7},
        {"not posted", DdePost::kNotPosted, {}, -2, -2, -2, -2},
        {"no memory", DdePost::kNoMemory, {}, -4, -4, -4, -4},
        {"no answer", DdePost::kPosted, {}, -6, -6, -6, -6},
        {"terminate", DdePost::kPosted, {Message(K::kTerminate)}, -1, -1, -1, -1},
        {"quit", DdePost::kPosted, {Message(K::kQuit)}, -1, -1, -1, -1},
        // Other messages, and another server's answer, are taken and dropped while waiting.
        {"dropped first",
         DdePost::kPosted,
         {Message(K::kAdvise), Message(K::kAck, "", "", true, kServer + 1), Message(K::kAck, "", "", false)},
         -1,
         -7,
         -7,
         -7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        server.postResult = c.post;
        // Assigning replaces the queue, so an answer that one function left unread cannot reach
        // the next one.
        server.answer = [&](const DdeMessage&, std::deque<DdeMessage>& q)
        { q.assign(c.replies.begin(), c.replies.end()); };
        EXPECT_EQ(Get(conv, "A1", 4), c.get);
        EXPECT_EQ(Call([&](RxlAssembler& a) { a.Int(conv).String("A1").String("x").Int(1).Op("ddesend"); }),
                  c.send);
        EXPECT_EQ(AddLink(conv, "A1", 4), c.link);
        EXPECT_EQ(ConvText("ddeexec", conv, "[Recalc]"), c.exec);
    }
    // ddeget's link went every time; ddelink's stayed, failure or not.
    int links = 0;
    // The chain runs through the link table by index and ends at a negative one. Eight rows leave
    // eight links although every one names "A1", so a repeated item gets a link of its own.
    for (int16_t i = world.io.dde.ConversationAt(conv).firstLink; i >= 0; i = world.io.dde.LinkAt(i).next)
        ++links;
    EXPECT_EQ(links, static_cast<int>(std::size(cases)));
}

TEST_F(RxlDde, AllLinksInUseGiveMinusFive)
{
    world.io.dde.SetTransport(&server);
    server.answer = [](const DdeMessage& m, std::deque<DdeMessage>& q)
    {
        if (m.kind == DdeMessageKind::kAdvise)
            q.push_back(Message(DdeMessageKind::kAck));
    };
    const int32_t conv = Open();
    // Going to the client directly spares a program run and a buffer for each link. The null
    // address and zero length do for links that receive no data here.
    for (int i = 0; i < RxlDdeClient::kLinks; ++i)
        ASSERT_EQ(world.io.dde.AddLink(conv, "B" + std::to_string(i), kNullAddr, 0), 0);
    Buffer(8);
    EXPECT_EQ(AddLink(conv, "C", 8), -5);
    // A request takes a link for as long as it lasts, so a full table stops ddeget as well as
    // ddelink.
    EXPECT_EQ(Get(conv, "C", 8), -5);
    // Unlinking one makes room again.
    EXPECT_EQ(ConvText("ddeunlnk", conv, "B17"), 0);
    EXPECT_EQ(AddLink(conv, "C", 8), 0);
}

TEST_F(RxlDde, ARequestCopiesAtMostItsLengthAndDropsItsLink)
{
    world.io.dde.SetTransport(&server);
    // Only requests are answered: the client's acknowledgement of the data must not queue more.
    server.answer = [](const DdeMessage& m, std::deque<DdeMessage>& q)
    {
        if (m.kind != DdeMessageKind::kRequest)
            return;
        DdeMessage data = Message(DdeMessageKind::kData, m.item, "abcdefgh");
        data.ackRequested = true;
        q.push_back(data);
    };
    const int32_t conv = Open();
    const uint8_t* buffer = Buffer(12);
    // Five of the eight bytes arrive and no closing zero follows them, so the sixth byte is still
    // '#'.
    EXPECT_EQ(Get(conv, "A1", 5), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), 12), "abcde#######");
    EXPECT_EQ(server.posted.back().kind, DdeMessageKind::kAck); // the server asked for one
    EXPECT_EQ(ConvText("ddenew?", conv, "A1"), -1);
    // A shorter text is padded with zeros up to the length; a length past the string's block is cut at it.
    server.answer = [](const DdeMessage& m, std::deque<DdeMessage>& q)
    { q.push_back(Message(DdeMessageKind::kData, m.item, "xy")); };
    EXPECT_EQ(Get(conv, "A1", 4), 0);
    // The 'e' at index 4 is left from the first request, which shows that padding stops at the
    // length of 4. The explicit 12 is needed because the expected text contains zeros.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), 12), std::string("xy\0\0e#######", 12));
    server.answer = [](const DdeMessage& m, std::deque<DdeMessage>& q)
    { q.push_back(Message(DdeMessageKind::kData, m.item, std::string(40, 'z'))); };
    const uint8_t* tail = Buffer(3);
    // The program asks for 1000 bytes and the server offers 40, but only 3 lie between the
    // reference and the end of the block.
    EXPECT_EQ(Get(conv, "A1", 1000), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tail), 3), "zzz");
    EXPECT_EQ(world.io.dde.ConversationAt(conv).firstLink, -1);
}

TEST_F(RxlDde, AHotLinkMarksNewDataOnceAndTakesOnlyItsServersItem)
{
    world.io.dde.SetTransport(&server);
    server.answer = [](const DdeMessage&, std::deque<DdeMessage>& q)
    { q.push_back(Message(DdeMessageKind::kAck)); };
    const int32_t conv = Open();
    const uint8_t* buffer = Buffer(8);
    ASSERT_EQ(AddLink(conv, "Price", 8), 0);
    EXPECT_EQ(server.posted.back().kind, DdeMessageKind::kAdvise);
    EXPECT_EQ(ConvText("ddenew?", conv, "Price"), 0);
    // Data from server 8 must not set the mark, although the item fits the link.
    world.io.dde.Receive(arena, Message(DdeMessageKind::kData, "PRICE", "12", true, kServer + 1));
    EXPECT_EQ(ConvText("ddenew?", conv, "Price"), 0);
    // The server's spelling "PRICE" finds the link made as "Price": incoming items match without
    // regard to case, unlike the names a program gives. The four characters leave room for zeros
    // within the length of 8, so the buffer can be read as a string.
    world.io.dde.Receive(arena, Message(DdeMessageKind::kData, "PRICE", "12.5"));
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "12.5");
    EXPECT_EQ(ConvText("ddenew?", conv, "Price"), 1);
    // Asking clears the mark, so one arrival is reported once.
    EXPECT_EQ(ConvText("ddenew?", conv, "Price"), 0);
    EXPECT_EQ(ConvText("ddenew?", conv, "PRICE"), -1); // the program's names match with case
    EXPECT_EQ(ConvText("ddeunlnk", conv, "PRICE"), -1);
    EXPECT_EQ(ConvText("ddeunlnk", conv, "Price"), 0);
    EXPECT_EQ(server.posted.back().kind, DdeMessageKind::kUnadvise);
    EXPECT_EQ(ConvText("ddenew?", conv, "Price"), -1);
}

TEST_F(RxlDde, PokeAndExecuteCarryTheProgramsText)
{
    world.io.dde.SetTransport(&server);
    server.answer = [](const DdeMessage&, std::deque<DdeMessage>& q)
    { q.push_back(Message(DdeMessageKind::kAck)); };
    const int32_t conv = Open();
    EXPECT_EQ(Call([&](RxlAssembler& a) { a.Int(conv).String("A1").String("hello").Int(3).Op("ddesend"); }),
              0);
    EXPECT_EQ(server.posted.back().kind, DdeMessageKind::kPoke);
    EXPECT_EQ(server.posted.back().item, "A1");
    // The length argument limits what is sent: 3 of the 5 characters of "hello".
    EXPECT_EQ(server.posted.back().data, "hel");
    // A length past the data's storage reads no further than its block.
    uint8_t* tail = Buffer(4);
    // No zero is copied after the four letters, so the end of the block is all that can stop the
    // read for the length of 5000.
    std::memcpy(tail, "wxyz", 4);
    EXPECT_EQ(Call([&](RxlAssembler& a) { a.Int(conv).String("A1").Op("skycol").Int(5000).Op("ddesend"); }),
              0);
    EXPECT_EQ(server.posted.back().data, "wxyz");
    EXPECT_EQ(ConvText("ddeexec", conv, "[Open(\"a.xls\")]"), 0);
    EXPECT_EQ(server.posted.back().kind, DdeMessageKind::kExecute);
    EXPECT_EQ(server.posted.back().data, "[Open(\"a.xls\")]");
}

TEST_F(RxlDde, ClosingEndsTheLinksAndTheServersTerminateFreesTheConversation)
{
    world.io.dde.SetTransport(&server);
    server.answer = [](const DdeMessage&, std::deque<DdeMessage>& q)
    { q.push_back(Message(DdeMessageKind::kAck)); };
    const int32_t conv = Open();
    Buffer(8);
    ASSERT_EQ(AddLink(conv, "A", 8), 0);
    ASSERT_EQ(AddLink(conv, "B", 8), 0);
    // Forgetting the two advises lets the checks below count just what closing posts.
    server.posted.clear();
    EXPECT_EQ(Call([&](RxlAssembler& a) { a.Int(conv).Op("ddeclose"); }), 0);
    // Links are ended before the conversation: one unadvise for each of the two, then the
    // terminate.
    ASSERT_EQ(server.posted.size(), 3u);
    EXPECT_EQ(server.posted[0].kind, DdeMessageKind::kUnadvise);
    EXPECT_EQ(server.posted[1].kind, DdeMessageKind::kUnadvise);
    EXPECT_EQ(server.posted[2].kind, DdeMessageKind::kTerminate);
    // Closing only asks for the end. The record stays taken until the server's own terminate
    // arrives, so it cannot be reused while messages may still come for it.
    EXPECT_EQ(world.io.dde.ConversationAt(conv).state, RxlDdeClient::kConnected);
    EXPECT_EQ(world.io.dde.ConversationAt(conv).firstLink, -1);
    world.io.dde.Receive(arena, Message(DdeMessageKind::kTerminate));
    EXPECT_EQ(world.io.dde.ConversationAt(conv).state, RxlDdeClient::kFree);

    // A world start closes every conversation and clears both tables, even with no answer to come.
    ASSERT_EQ(Open(), 0);
    ASSERT_EQ(AddLink(0, "A", 8), 0);
    ASSERT_EQ(Call([](RxlAssembler& a) { a.Int(0).Int(0).Op("ddeopen"); }), 1); // null names
    // With nothing posted, no terminate can come back, so CloseAll has to free the records without
    // waiting for one.
    server.postResult = DdePost::kNotPosted;
    world.io.dde.CloseAll();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(world.io.dde.ConversationAt(i).state, RxlDdeClient::kFree);
    for (int i = 0; i < RxlDdeClient::kLinks; ++i)
        ASSERT_EQ(world.io.dde.LinkAt(i).state, RxlDdeClient::kFree);
}

} // namespace
