// The behaviour language's DDE transport over the bus.
#include "Dde/ddeclientlink.h"

namespace Quillomere
{

// The bus, the atom table and whatever the callbacks capture are held by reference or used later,
// so they must outlive the transport. The links are moved in, so the caller's copy is spent.
CvxDdeClientTransport::CvxDdeClientTransport(CvxMessageBus& bus, IvxAtomTable& atoms, SvxDdeLinks links,
                                             uint32_t hwndClient,
                                             std::function<void(const DdeMessage&)> receive)
    : m_bus(bus), m_atoms(atoms), m_links(std::move(links)), m_hwnd(hwndClient), m_receive(std::move(receive))
{
}

std::vector<DdeInitiateAck> CvxDdeClientTransport::Initiate(const std::string& application,
                                                            const std::string& topic)
{
    m_acks.clear();
    // An empty name travels as atom 0, the DDE wildcard that matches any application or topic; it
    // owns no atom, hence the tests before each delete below.
    const uint16_t a = application.empty() ? 0 : m_atoms.AddAtom(application);
    const uint16_t t = topic.empty() ? 0 : m_atoms.AddAtom(topic);
    m_fInitiating = true;
    if (m_links.topLevelWindows && m_links.send)
        for (uint32_t hwnd : m_links.topLevelWindows())
            // Not the client window itself: a program reaches its own player through the engine.
            if (hwnd != m_hwnd)
                m_links.send(hwnd, WM_DDE_INITIATE, m_hwnd, DdeAtomPair(a, t));
    // The sends have returned by now, so their acknowledgements are already in m_acks; one
    // arriving after this point is answered with a terminate instead.
    m_fInitiating = false;
    if (a)
        m_atoms.DeleteAtom(a);
    if (t)
        m_atoms.DeleteAtom(t);
    return std::move(m_acks);
}

void CvxDdeClientTransport::OnInitiateAck(uint32_t hwndServer, uint32_t lParam)
{
    // The application atom is the low word and the topic atom the high one: 0xC002C001 gives a =
    // 0xC001 and t = 0xC002. Both names must be read before the atoms are deleted.
    const uint16_t a = static_cast<uint16_t>(lParam);
    const uint16_t t = static_cast<uint16_t>(lParam >> 16);
    DdeInitiateAck ack;
    ack.server = hwndServer;
    m_atoms.GetAtomName(a, ack.application);
    m_atoms.GetAtomName(t, ack.topic);
    m_atoms.DeleteAtom(a);
    m_atoms.DeleteAtom(t);
    if (m_fInitiating)
        m_acks.push_back(std::move(ack));
    else if (m_links.post)
        // Too late for any initiate: the server's conversation is ended at once, so it frees its record.
        m_links.post(hwndServer, WM_DDE_TERMINATE, m_hwnd, SvxDdePacket{});
}

DdePost CvxDdeClientTransport::Post(const DdeMessage& m)
{
    SvxDdePacket p;
    p.strItem = m.item;
    switch (m.kind)
    {
    case DdeMessageKind::kAck:
        p.uWord = m.positive ? kDdeAck : 0;
        break;
    case DdeMessageKind::kPoke:
        p.uWord = kDdeRelease;
        p.strData = m.data;
        break;
    case DdeMessageKind::kAdvise:
        p.uWord = kDdeAckReq;
        break;
    case DdeMessageKind::kExecute:
        p.strData = m.data;
        break;
    default:
        break;
    }
    // Size is tested before the kind, so an oversized item or data reports kNoMemory whether or
    // not the message could be posted.
    if (p.strItem.size() > kDdeItemMax || p.strData.size() > kDdeDataMax)
        return DdePost::kNoMemory;
    if (m.kind == DdeMessageKind::kQuit || m.kind == DdeMessageKind::kInitiate || !m_links.post)
        return DdePost::kNotPosted;
    // The kind's numeric value goes out as the window message, so the enumerators must stay equal
    // to the WM_DDE numbers; OnMessage casts the other way.
    return m_links.post(m.server, static_cast<uint32_t>(m.kind), m_hwnd, p) ? DdePost::kPosted
                                                                            : DdePost::kNotPosted;
}

std::optional<DdeMessage> CvxDdeClientTransport::Wait(std::chrono::milliseconds timeout)
{
    // A message queued earlier is returned at once, without waiting.
    if (m_inbox.empty())
    {
        // The wait serves the thread's sent messages, which is how the server's posts arrive.
        ++m_cWaits;
        const uint64_t token = m_bus.BeginReply();
        // Waits can nest, because serving sent messages may start another one; the outer token is
        // put back afterwards so that OnMessage completes the innermost wait.
        const uint64_t outer = m_token;
        m_token = token;
        m_bus.WaitReply(token, &timeout, nullptr);
        m_token = outer;
        --m_cWaits;
    }
    if (m_inbox.empty())
        return std::nullopt;
    DdeMessage m = std::move(m_inbox.front());
    m_inbox.pop_front();
    return m;
}

void CvxDdeClientTransport::OnMessage(uint32_t message, uint32_t hwndFrom, const SvxDdePacket& p)
{
    DdeMessage m;
    m.kind = static_cast<DdeMessageKind>(message);
    m.server = hwndFrom;
    m.item = p.strItem;
    m.data = p.strData;
    // Only an acknowledgement can be negative; every other message counts as positive.
    m.positive = message == WM_DDE_ACK ? (p.uWord & kDdeAck) != 0 : true;
    m.ackRequested = message == WM_DDE_DATA && (p.uWord & kDdeAckReq) != 0;
    if (m_cWaits > 0)
    {
        // The message is queued before the reply is completed, so the woken Wait finds it in the
        // inbox.
        m_inbox.push_back(std::move(m));
        if (m_token)
            m_bus.CompleteReply(m_token, true, 0);
    }
    else if (m_receive)
        m_receive(m);
}

} // namespace Quillomere
