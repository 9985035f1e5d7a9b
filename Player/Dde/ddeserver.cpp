// The player's DDE server: initiates, requests, executes, refusals and terminates.
#include "Dde/ddeserver.h"

#include "Dde/ddeclientlink.h"

#include <strings.h>

namespace Quillomere
{

namespace
{

// Serves DDE conversations from a fixed pool, where a client window and an index into kTopics
// identify a slot. OnMessage sorts what arrives: initiates open slots, requests read item texts,
// executes run commands and leave their reply in the slot, and terminates free it. Posted
// acknowledgements, data and terminates that match no slot go on to the client transport, if one
// is set. Initiates are ignored until Start has run and again after Stop, which moves open slots
// to terminating; the last terminate to come back then asks the world to close.
constexpr size_t kAnyTopic = static_cast<size_t>(-1);

// Conversations store a topic as its index in kTopics, and OnExecute relies on the order of the
// rows: 0 is System, 1 is Commands.
struct Topic
{
    const char* pszName;
    // Unused places are null, and both HasItem and the joining in ItemText skip them.
    std::array<const char*, 6> apszItems;
    bool fCommands;
};
// The service's topics and their items, each offered in CF_TEXT only.
constexpr Topic kTopics[] = {
    {kDdeSystemTopic, {"Topics", "SysItems", "Formats", "TopicItemList", "Help", "Status"}, false},
    {kDdeCommandsTopic, {"TopicItemList", "Formats", "Result", nullptr, nullptr, nullptr}, true},
};
constexpr size_t kTopicCount = sizeof kTopics / sizeof kTopics[0];

bool SameNoCase(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

bool HasItem(size_t iTopic, const std::string& strItem)
{
    for (const char* psz : kTopics[iTopic].apszItems)
        if (psz && SameNoCase(strItem, psz))
            return true;
    return false;
}

} // namespace

CvxDdeServer::CvxDdeServer(IvxAtomTable& atoms, IvxDdeWorld& world, SvxDdeLinks links)
    : m_atoms(atoms), m_world(world), m_links(std::move(links)), m_commands(world)
{
}

void CvxDdeServer::Start(uint32_t hwndServer)
{
    m_hwnd = hwndServer;
    m_pool.fill(Conversation{});
    m_fAccepting = true;
    m_fStopping = false;
    m_fBusy = false;
}

// A false result means no slot was in use, so no PostClose will follow from OnTerminate. Slots
// already terminating count as in use but are not sent a second terminate.
bool CvxDdeServer::Stop()
{
    m_fAccepting = false;
    if (OpenConversations() == 0)
        return false;
    m_fStopping = true;
    for (Conversation& c : m_pool)
        if (c.state == kOpen)
        {
            // The state changes before the post, so the client's returning terminate finds the
            // slot terminating and is not answered with yet another one.
            c.state = kTerminating;
            if (m_links.post)
                m_links.post(c.hwndClient, WM_DDE_TERMINATE, m_hwnd, SvxDdePacket{});
        }
    return true;
}

size_t CvxDdeServer::OpenConversations() const
{
    size_t n = 0;
    for (const Conversation& c : m_pool)
        n += c.state != kFree;
    return n;
}

std::string CvxDdeServer::ReplyOf(uint32_t hwndClient) const
{
    for (const Conversation& c : m_pool)
        if (c.state != kFree && c.hwndClient == hwndClient && kTopics[c.iTopic].fCommands)
            return c.strReply;
    return {};
}

// Returns the first match in pool order, terminating slots included, so a caller that needs an
// open one checks the state itself. kAnyTopic serves terminates, which name a window but no topic.
CvxDdeServer::Conversation* CvxDdeServer::Find(uint32_t hwndClient, size_t iTopic)
{
    for (Conversation& c : m_pool)
        if (c.state != kFree && c.hwndClient == hwndClient && (iTopic == kAnyTopic || c.iTopic == iTopic))
            return &c;
    return nullptr;
}

// Both topics offer Formats and TopicItemList; for a client with two open conversations the
// earlier slot in the pool answers those.
CvxDdeServer::Conversation* CvxDdeServer::FindServing(uint32_t hwndClient, const std::string& strItem)
{
    // One client may hold a conversation on each topic: the one whose topic offers the item answers.
    for (Conversation& c : m_pool)
        if (c.state == kOpen && c.hwndClient == hwndClient && HasItem(c.iTopic, strItem))
            return &c;
    return nullptr;
}

// Status 0 refuses. This acknowledgement is posted with a packet, unlike the one for an initiate,
// which is sent with atoms in lParam.
void CvxDdeServer::Ack(uint32_t hwnd, uint16_t uStatus, const std::string& strItem)
{
    SvxDdePacket p;
    p.uWord = uStatus;
    p.strItem = strItem;
    if (m_links.post)
        m_links.post(hwnd, WM_DDE_ACK, m_hwnd, p);
}

bool CvxDdeServer::OnMessage(const SvxMessage& msg, const SvxCopyData* pCopy, uint32_t* pResult)
{
    if (pResult)
        *pResult = 0;
    if (msg.message < WM_DDE_FIRST || msg.message > WM_DDE_LAST)
        return false;
    const uint32_t hwndFrom = msg.wParam;
    if (msg.message == WM_DDE_INITIATE)
    {
        OnInitiate(hwndFrom, msg.lParam);
        return true;
    }
    // Both kinds of acknowledgement share one message number and only the missing payload tells
    // them apart, so this must come before the check below that drops messages without a packet.
    if (msg.message == WM_DDE_ACK && !pCopy)
    {
        // The answer to an initiate, inside its send: the atoms sit directly in lParam.
        if (m_pClient)
            m_pClient->OnInitiateAck(hwndFrom, msg.lParam);
        else
        {
            // With no client to read them, the atoms that came with the answer are released here
            // instead of staying in the table.
            m_atoms.DeleteAtom(static_cast<uint16_t>(msg.lParam));
            m_atoms.DeleteAtom(static_cast<uint16_t>(msg.lParam >> 16));
        }
        return true;
    }
    const std::optional<SvxDdePacket> packet = DdePacketOf(pCopy);
    if (!packet)
        return true; // a DDE message without its payload is no message of ours
    switch (msg.message)
    {
    case WM_DDE_TERMINATE:
        // The server's own conversations have first claim; the client hears of a terminate only
        // when no slot belongs to the sender.
        if (!OnTerminate(hwndFrom) && m_pClient)
            m_pClient->OnMessage(msg.message, hwndFrom, *packet);
        return true;
    case WM_DDE_ACK:
    case WM_DDE_DATA:
        // The server asks for no acknowledgements and receives no data: these are the language's.
        if (m_pClient)
            m_pClient->OnMessage(msg.message, hwndFrom, *packet);
        return true;
    case WM_DDE_REQUEST:
        OnRequest(hwndFrom, *packet);
        return true;
    case WM_DDE_ADVISE:
    case WM_DDE_UNADVISE:
    case WM_DDE_POKE:
        // No hot or warm links, and nothing to poke.
        Ack(hwndFrom, 0, packet->strItem);
        return true;
    case WM_DDE_EXECUTE:
        OnExecute(hwndFrom, *packet);
        return true;
    default:
        return true;
    }
}

// A zero atom leaves its name empty, and an empty name matches anything. With two slots free, an
// initiate with both atoms zero opens System and Commands and sends two acknowledgements, while
// one naming "commands" opens a single slot. A name that does not match, or an atom that cannot be
// resolved, gets no answer at all.
void CvxDdeServer::OnInitiate(uint32_t hwndClient, uint32_t lParam)
{
    if (!m_fAccepting || m_fStopping || hwndClient == 0)
        return;
    std::string strService, strTopic;
    const uint16_t atomService = static_cast<uint16_t>(lParam);
    const uint16_t atomTopic = static_cast<uint16_t>(lParam >> 16);
    if (atomService && !m_atoms.GetAtomName(atomService, strService))
        return;
    if (atomTopic && !m_atoms.GetAtomName(atomTopic, strTopic))
        return;
    if (!strService.empty() && !SameNoCase(strService, kDdeServiceName))
        return;
    for (size_t i = 0; i < kTopicCount; ++i)
    {
        if (!strTopic.empty() && !SameNoCase(strTopic, kTopics[i].pszName))
            continue;
        Conversation* c = nullptr;
        for (Conversation& k : m_pool)
            if (k.state == kFree)
            {
                c = &k;
                break;
            }
        if (!c)
            return; // a full pool opens nothing more
        *c = Conversation{hwndClient, i, kOpen, {}};
        // Each acknowledgement carries atoms of its own because its receiver deletes them. The
        // slot is already open here, so messages handled during the send can find it.
        const uint16_t a = m_atoms.AddAtom(kDdeServiceName);
        const uint16_t t = m_atoms.AddAtom(kTopics[i].pszName);
        if (m_links.send)
            m_links.send(hwndClient, WM_DDE_ACK, m_hwnd, DdeAtomPair(a, t));
    }
}

// Expects an item that FindServing has matched to this topic, since any other name falls through
// to the reply text. On Commands, TopicItemList gives TopicItemList, Formats and Result, separated
// by tabs.
std::string CvxDdeServer::ItemText(const Conversation& c, const std::string& strItem) const
{
    const auto join = [](auto&& names)
    {
        std::string s;
        for (const char* psz : names)
            if (psz)
            {
                if (!s.empty())
                    s += '\t';
                s += psz;
            }
        return s;
    };
    if (SameNoCase(strItem, "Topics"))
    {
        std::array<const char*, kTopicCount> names{};
        for (size_t i = 0; i < kTopicCount; ++i)
            names[i] = kTopics[i].pszName;
        return join(names);
    }
    if (SameNoCase(strItem, "SysItems") || SameNoCase(strItem, "TopicItemList"))
        return join(kTopics[c.iTopic].apszItems);
    if (SameNoCase(strItem, "Formats"))
        return kDdeFormatsText;
    if (SameNoCase(strItem, "Help"))
        return kDdeHelpText;
    if (SameNoCase(strItem, "Status"))
        return kDdeStatusText;
    return c.strReply; // "Result"
}

void CvxDdeServer::OnRequest(uint32_t hwndClient, const SvxDdePacket& p)
{
    const Conversation* c = FindServing(hwndClient, p.strItem);
    if (!c || p.uFormat != CF_TEXT)
    {
        Ack(hwndClient, 0, p.strItem);
        return;
    }
    SvxDdePacket data;
    // kDdeAckReq is left out, so the client is not asked to acknowledge the data.
    data.uWord = kDdeResponse | kDdeRelease;
    data.uFormat = CF_TEXT;
    data.strItem = p.strItem;
    data.strData = ItemText(*c, p.strItem);
    // If the data cannot be posted, a refusal is tried in its place so that the client is not left
    // waiting.
    if (!m_links.post || !m_links.post(hwndClient, WM_DDE_DATA, m_hwnd, data))
        Ack(hwndClient, 0, p.strItem);
}

// Prefers the client's Commands conversation and turns to the shell commands of System only when
// that one is not open. A text without a zero is taken whole, as find then gives npos. The reply
// is stored even when a command fails, so Result can still be requested.
void CvxDdeServer::OnExecute(uint32_t hwndClient, const SvxDdePacket& p)
{
    // The command text ends at its zero.
    const std::string strText = p.strData.substr(0, p.strData.find('\0'));
    Conversation* c = Find(hwndClient, 1);
    if (!c || c->state != kOpen)
    {
        if (Conversation* s = Find(hwndClient, 0); s && s->state == kOpen && shellCommand)
        {
            Ack(hwndClient, shellCommand(strText) ? kDdeAck : 0, {});
            return;
        }
        Ack(hwndClient, 0, {});
        return;
    }
    // One m_commands, with one reply text, serves all conversations; an execute arriving while
    // another runs would overwrite that text, so it is answered as busy.
    if (m_fBusy)
    {
        Ack(hwndClient, kDdeBusy, {});
        return;
    }
    // A command may handle messages, and with them this very conversation's end: it is found again after.
    m_fBusy = true;
    const bool fOk = m_commands.Execute(strText);
    m_fBusy = false;
    if (Conversation* again = Find(hwndClient, 1))
        again->strReply = m_commands.Reply();
    Ack(hwndClient, fOk ? kDdeAck : 0, {});
}

// Frees the slot, then acts on the state it had: an open one is answered with a terminate, a
// terminating one was already sent its own by Stop. With two slots terminating, the first
// terminate back leaves a count of 1, and the second leaves 0 and posts the close.
bool CvxDdeServer::OnTerminate(uint32_t hwndClient)
{
    Conversation* c = Find(hwndClient, kAnyTopic);
    if (!c)
        return false;
    const uint8_t state = c->state;
    *c = Conversation{};
    if (state == kOpen)
    {
        if (m_links.post)
            m_links.post(hwndClient, WM_DDE_TERMINATE, m_hwnd, SvxDdePacket{});
    }
    else if (m_fStopping && OpenConversations() == 0)
    {
        m_fStopping = false;
        m_world.PostClose();
    }
    return true;
}

} // namespace Quillomere
