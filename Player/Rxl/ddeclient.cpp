// RXL's DDE client: the conversation and link tables, the waits for a server's answer, and the functions.
#include "Rxl/ddeclient.h"

#include "Rxl/interpreter.h"
#include "Rxl/iocontext.h"
#include "Rxl/stringfunctions.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace Quillomere
{

namespace
{

// Results that reach the program. -1 also stands for an unknown item and for a request the server
// answers without data.
constexpr int32_t kResultBadConversation = -1;
constexpr int32_t kResultNotPosted = -2;
constexpr int32_t kResultInitiating = -3;
constexpr int32_t kResultNoMemory = -4;
constexpr int32_t kResultNoFreeLink = -5;
constexpr int32_t kResultTimedOut = -6;
constexpr int32_t kResultRefused = -7;
// Await's answers beside the errors: a positive acknowledgement, and a request's data taken.
constexpr int32_t kResultAcknowledged = 0;
constexpr int32_t kResultDataTaken = 1;

bool SameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

int32_t PostError(DdePost p)
{
    return p == DdePost::kNoMemory ? kResultNoMemory : kResultNotPosted;
}

} // namespace

// Maps the program's number to a connected conversation. Otherwise returns null with error set: -1
// when the number is out of range or its slot is free, -3 while no server has answered. The range
// is tested before the table is indexed. On success error is left alone.
RxlDdeClient::Conversation* RxlDdeClient::Connected(int32_t conv, int32_t& error)
{
    if (conv < 0 || conv >= kConversations || m_conversations[static_cast<size_t>(conv)].state == kFree)
    {
        error = kResultBadConversation;
        return nullptr;
    }
    Conversation& c = m_conversations[static_cast<size_t>(conv)];
    if (c.state == kInitiating)
    {
        error = kResultInitiating;
        return nullptr;
    }
    return &c;
}

// Links come from one pool shared by all conversations and are chained by index, a negative index
// ending a chain. A new link goes in front, so of two links on the same item FindLink meets the
// newer first.
int RxlDdeClient::TakeLink(Conversation& c, const std::string& item, EAddr buffer, int32_t length)
{
    for (int i = 0; i < kLinks; ++i)
    {
        Link& l = m_links[static_cast<size_t>(i)];
        if (l.state != kFree)
            continue;
        l = Link{kLinkInUse, c.firstLink, false, buffer, std::max(length, 0), item};
        c.firstLink = static_cast<int16_t>(i);
        return i;
    }
    return -1;
}

// The item must match exactly, case included, unlike in Receive, where the case of incoming names
// is ignored.
int RxlDdeClient::FindLink(const Conversation& c, const std::string& item) const
{
    for (int16_t i = c.firstLink; i >= 0; i = m_links[static_cast<size_t>(i)].next)
        if (m_links[static_cast<size_t>(i)].item == item)
            return i;
    return -1;
}

// When the item is unknown c still points to the conversation, so callers go by the returned link,
// which is 0 or more just when both were found.
int RxlDdeClient::NamedLink(int32_t conv, const std::string& item, Conversation*& c, int32_t& error)
{
    c = Connected(conv, error);
    const int link = c ? FindLink(*c, item) : -1;
    if (c && link < 0)
        error = kResultBadConversation;
    return link;
}

void RxlDdeClient::FreeLink(Conversation& c, int link)
{
    // at walks the places that hold an index, the head first, so that the first link and a later
    // one are taken out the same way. The link is cleared last because its next is needed for the
    // chain.
    for (int16_t* at = &c.firstLink; *at >= 0; at = &m_links[static_cast<size_t>(*at)].next)
        if (*at == link)
        {
            *at = m_links[static_cast<size_t>(link)].next;
            break;
        }
    m_links[static_cast<size_t>(link)] = Link{};
}

void RxlDdeClient::FreeConversation(Conversation& c)
{
    // The links go first: once c is reset its chain is lost and they would stay taken in the pool.
    while (c.firstLink >= 0)
        FreeLink(c, c.firstLink);
    c = Conversation{};
}

DdeMessage RxlDdeClient::To(const Conversation& c, DdeMessageKind kind, const std::string& item) const
{
    DdeMessage m;
    m.kind = kind;
    m.server = c.server;
    m.item = item;
    return m;
}

void RxlDdeClient::CopyInto(EngineArena& arena, const Link& link, const std::string& data)
{
    // A length-limited copy: the text up to its zero, zeros after it up to the length, and no zero of its
    // own when the text fills the length. The program's length is trusted only inside its string's block.
    ArenaBlock block;
    if (link.buffer == kNullAddr || !arena.Find(link.buffer, block))
        return;
    // The bytes left in the block bound the copy: with 50 bytes at 100, a buffer at 120 and length
    // 100, n is 30.
    const uint32_t n =
        std::min<uint32_t>(static_cast<uint32_t>(link.length), block.addr + block.cb - link.buffer);
    uint8_t* p = n ? arena.Span(link.buffer, n) : nullptr;
    if (!p)
        return;
    // With n = 8 a text of 5 is followed by three zeros, and a text of 8 or more gets none.
    const size_t text = std::min<size_t>(strnlen(data.data(), data.size()), n);
    std::memcpy(p, data.data(), text);
    std::memset(p + text, 0, n - text);
}

int32_t RxlDdeClient::Await(EngineArena* arena, const Conversation& c, int link)
{
    using Clock = std::chrono::steady_clock;
    // One deadline covers the whole wait, so messages that are dropped on the way do not lengthen
    // it.
    const Clock::time_point deadline = Clock::now() + kAnswerWait;
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return kResultTimedOut;
        const std::optional<DdeMessage> m = Transport().Wait(left);
        if (!m)
            return kResultTimedOut;
        switch (m->kind)
        {
        case DdeMessageKind::kTerminate:
        case DdeMessageKind::kQuit:
            return kResultBadConversation;
        case DdeMessageKind::kAck:
            if (m->server == c.server)
                return m->positive ? kResultAcknowledged : kResultRefused;
            break;
        case DdeMessageKind::kData:
            // Get alone passes an arena and a link. During the waits of Send, AddLink and Execute
            // a data message is dropped, as is one from another server.
            if (arena && link >= 0 && m->server == c.server)
            {
                Link& l = m_links[static_cast<size_t>(link)];
                CopyInto(*arena, l, m->data);
                l.newData = true;
                if (m->ackRequested)
                    Transport().Post(To(c, DdeMessageKind::kAck, m->item));
                return kResultDataTaken;
            }
            break;
        default:
            break; // any other message of the exchange is taken and dropped
        }
    }
}

int32_t RxlDdeClient::Open(const std::string& application, const std::string& topic)
{
    const auto free = std::find_if(m_conversations.begin(), m_conversations.end(),
                                   [](const Conversation& c) { return c.state == kFree; });
    if (free == m_conversations.end())
        return -1;
    free->state = kInitiating;
    free->application = application;
    free->topic = topic;
    for (const DdeInitiateAck& ack : Transport().Initiate(application, topic))
    {
        bool fTaken = false;
        for (Conversation& c : m_conversations)
            if (c.state == kInitiating && SameNoCase(c.application, ack.application) &&
                SameNoCase(c.topic, ack.topic))
            {
                c.state = kConnected;
                c.server = ack.server;
                fTaken = true;
                break;
            }
        // A further server that answered holds a conversation nobody will use: it is ended at once.
        if (!fTaken)
        {
            DdeMessage m;
            m.kind = DdeMessageKind::kTerminate;
            m.server = ack.server;
            Transport().Post(m);
        }
    }
    // The number is returned even when no server answered; the slot then stays initiating, and Get
    // or Send on it gives -3. A full table gives -1.
    return static_cast<int32_t>(free - m_conversations.begin());
}

int32_t RxlDdeClient::Close(int32_t conv)
{
    int32_t error = 0;
    Conversation* c = Connected(conv, error);
    if (!c)
    {
        // A conversation no server answered could never be closed otherwise, and 32 of them would use up
        // the table until the next world.
        if (error == kResultInitiating)
            FreeConversation(m_conversations[static_cast<size_t>(conv)]);
        return kResultBadConversation;
    }
    while (c->firstLink >= 0)
    {
        const int link = c->firstLink;
        // Built and posted before FreeLink, which clears the item's name. A failed post does not
        // stop the closing.
        Transport().Post(To(*c, DdeMessageKind::kUnadvise, m_links[static_cast<size_t>(link)].item));
        FreeLink(*c, link);
    }
    // The conversation stays until the server's own terminate comes back.
    return Transport().Post(To(*c, DdeMessageKind::kTerminate)) == DdePost::kPosted ? 0 : kResultNotPosted;
}

int32_t RxlDdeClient::Get(EngineArena& arena, int32_t conv, const std::string& item, EAddr buffer,
                          int32_t length)
{
    int32_t error = 0;
    Conversation* c = Connected(conv, error);
    if (!c)
        return error;
    // The link lives for this one request: it carries the buffer to Await, which fills it, and it
    // is freed below whatever the outcome.
    const int link = TakeLink(*c, item, buffer, length);
    if (link < 0)
        return kResultNoFreeLink;
    int32_t r = 0;
    if (const DdePost p = Transport().Post(To(*c, DdeMessageKind::kRequest, item)); p != DdePost::kPosted)
        r = PostError(p);
    else if (const int32_t answer = Await(&arena, *c, link); answer == kResultDataTaken)
        r = 0;
    else // an acknowledgement instead of data: the server cannot supply the item
        r = answer == kResultAcknowledged || answer == kResultRefused ? kResultBadConversation : answer;
    FreeLink(*c, link);
    return r;
}

int32_t RxlDdeClient::Send(int32_t conv, const std::string& item, std::string data)
{
    int32_t error = 0;
    Conversation* c = Connected(conv, error);
    if (!c)
        return error;
    DdeMessage m = To(*c, DdeMessageKind::kPoke, item);
    m.data = std::move(data);
    if (const DdePost p = Transport().Post(m); p != DdePost::kPosted)
        return PostError(p);
    // No arena and no link: an acknowledgement is the answer waited for, giving 0, or -7 when it
    // is negative. Silence gives -6.
    return Await(nullptr, *c, -1);
}

int32_t RxlDdeClient::AddLink(int32_t conv, const std::string& item, EAddr buffer, int32_t length)
{
    int32_t error = 0;
    Conversation* c = Connected(conv, error);
    if (!c)
        return error;
    // After a failure the link stays in the list until it is unlinked, closed or the world starts again.
    if (TakeLink(*c, item, buffer, length) < 0)
        return kResultNoFreeLink;
    // The link is in the chain before the server is asked, so Receive can place the item's data as
    // soon as it arrives.
    if (const DdePost p = Transport().Post(To(*c, DdeMessageKind::kAdvise, item)); p != DdePost::kPosted)
        return PostError(p);
    return Await(nullptr, *c, -1);
}

int32_t RxlDdeClient::Unlink(int32_t conv, const std::string& item)
{
    int32_t error = 0;
    Conversation* c = nullptr;
    const int link = NamedLink(conv, item, c, error);
    if (link < 0)
        return error;
    // The link is freed once the message is out; when posting fails it stays and the program can
    // try again.
    if (Transport().Post(To(*c, DdeMessageKind::kUnadvise, item)) != DdePost::kPosted)
        return kResultNotPosted;
    FreeLink(*c, link);
    return 0;
}

int32_t RxlDdeClient::NewData(int32_t conv, const std::string& item)
{
    int32_t error = 0;
    Conversation* c = nullptr;
    const int link = NamedLink(conv, item, c, error);
    if (link < 0)
        return error;
    // Reading clears the flag, so 1 is given once however many times the item arrived since the
    // last call. Errors are negative and cannot be mistaken for 0 or 1.
    return std::exchange(m_links[static_cast<size_t>(link)].newData, false) ? 1 : 0;
}

int32_t RxlDdeClient::Execute(int32_t conv, const std::string& command)
{
    int32_t error = 0;
    Conversation* c = Connected(conv, error);
    if (!c)
        return error;
    DdeMessage m = To(*c, DdeMessageKind::kExecute);
    m.data = command;
    if (const DdePost p = Transport().Post(m); p != DdePost::kPosted)
        return PostError(p);
    return Await(nullptr, *c, -1);
}

void RxlDdeClient::Receive(EngineArena& arena, const DdeMessage& message)
{
    if (message.kind == DdeMessageKind::kTerminate)
    {
        // This is also where a conversation that Close has ended gives up its slot, when the
        // server's own terminate comes back.
        for (Conversation& c : m_conversations)
            if (c.state == kConnected && c.server == message.server)
                FreeConversation(c);
        return;
    }
    if (message.kind != DdeMessageKind::kData)
        return;
    // The links of the sender's conversations alone: another server's item of the same name is not this one.
    bool taken = false;
    for (Conversation& c : m_conversations)
    {
        if (c.state != kConnected || c.server != message.server)
            continue;
        // There is no stop at the first match: the same item linked twice, or in two conversations
        // with this server, fills every buffer. One acknowledgement then answers the message, if
        // any link took it and the server asked.
        for (int16_t i = c.firstLink; i >= 0; i = m_links[static_cast<size_t>(i)].next)
            if (Link& l = m_links[static_cast<size_t>(i)]; SameNoCase(l.item, message.item))
            {
                CopyInto(arena, l, message.data);
                l.newData = true;
                taken = true;
            }
    }
    if (taken && message.ackRequested)
    {
        DdeMessage ack;
        ack.kind = DdeMessageKind::kAck;
        ack.server = message.server;
        ack.item = message.item;
        Transport().Post(ack);
    }
}

void RxlDdeClient::CloseAll()
{
    // Close on a free slot returns -1 and posts nothing. The tables are then emptied without
    // waiting for the servers' own terminates, which would otherwise hold the slots.
    for (int32_t i = 0; i < kConversations; ++i)
        Close(i);
    m_conversations.fill(Conversation{});
    m_links.fill(Link{});
}

namespace
{

using namespace RxlTypes;

// A string argument's text; a null string is an empty name.
std::string Text(RxlInterpreter& rxl)
{
    const EAddr addr = rxl.PopPointer(kString);
    return addr ? std::string(RxlStringAt(rxl, addr)) : std::string();
}

// Runs f on the client and pushes its result; -1 when the engine gives programs no I/O.
template <typename F>
void Answer(RxlInterpreter& rxl, F&& f)
{
    // When taking the arguments has stopped the run, nothing is sent or pushed; so callers pop
    // them all first.
    if (!rxl.Running())
        return;
    RxlIoContext* io = rxl.Link().Io();
    rxl.PushTyped(kInteger, io ? f(io->dde) : -1);
}

void DdeOpen(RxlInterpreter& rxl)
{
    // Arguments come off in reverse, the last one first, so the order of these statements fixes
    // the order the program must push them in.
    const std::string topic = Text(rxl);
    const std::string application = Text(rxl);
    Answer(rxl, [&](RxlDdeClient& d) { return d.Open(application, topic); });
}

void DdeClose(RxlInterpreter& rxl)
{
    const int32_t conv = rxl.PopAs(kInteger);
    Answer(rxl, [&](RxlDdeClient& d) { return d.Close(conv); });
}

void DdeGet(RxlInterpreter& rxl)
{
    const int32_t length = rxl.PopAs(kInteger);
    const EAddr buffer = rxl.PopPointer(kString);
    const std::string item = Text(rxl);
    const int32_t conv = rxl.PopAs(kInteger);
    Answer(rxl, [&](RxlDdeClient& d) { return d.Get(rxl.Arena(), conv, item, buffer, length); });
}

void DdeSend(RxlInterpreter& rxl)
{
    const int32_t length = rxl.PopAs(kInteger);
    const EAddr data = rxl.PopPointer(kString);
    const std::string item = Text(rxl);
    const int32_t conv = rxl.PopAs(kInteger);
    // The length bytes from the data, never past the storage of its block.
    const uint32_t n =
        std::min<uint32_t>(static_cast<uint32_t>(std::max(length, 0)), RxlStringRoom(rxl, data));
    // With length 10 and 6 bytes of room, 6 are sent, zeros among them included. With a negative
    // length, or data that cannot be read, the message goes out empty.
    const uint8_t* p = n ? rxl.DataBytes(data, n) : nullptr;
    std::string bytes = p ? std::string(reinterpret_cast<const char*>(p), n) : std::string();
    Answer(rxl, [&](RxlDdeClient& d) { return d.Send(conv, item, std::move(bytes)); });
}

void DdeLink(RxlInterpreter& rxl)
{
    const int32_t length = rxl.PopAs(kInteger);
    const EAddr buffer = rxl.PopPointer(kString);
    const std::string item = Text(rxl);
    const int32_t conv = rxl.PopAs(kInteger);
    // The buffer's address outlives this call: Receive writes through it whenever data for the
    // item arrives, and CopyInto looks the block up again each time.
    Answer(rxl, [&](RxlDdeClient& d) { return d.AddLink(conv, item, buffer, length); });
}

// One handler body for the functions that take a conversation and one text; the method is a
// template argument, so each registration below gets a plain function of its own.
template <int32_t (RxlDdeClient::*Call)(int32_t, const std::string&)>
void ConvAndText(RxlInterpreter& rxl)
{
    const std::string text = Text(rxl);
    const int32_t conv = rxl.PopAs(kInteger);
    Answer(rxl, [&](RxlDdeClient& d) { return (d.*Call)(conv, text); });
}

} // namespace

void RegisterRxlDdeFunctions(RxlInterpreter& rxl)
{
    rxl.SetHandler(704, &DdeOpen);
    rxl.SetHandler(705, &DdeClose);
    rxl.SetHandler(706, &DdeGet);
    rxl.SetHandler(707, &DdeSend);
    rxl.SetHandler(708, &DdeLink);
    rxl.SetHandler(709, &ConvAndText<&RxlDdeClient::Unlink>);
    rxl.SetHandler(710, &ConvAndText<&RxlDdeClient::NewData>);
    rxl.SetHandler(711, &ConvAndText<&RxlDdeClient::Execute>);
}

} // namespace Quillomere
