// The DDE management layer over the exchange's messages.
#include "Dde/ddeml.h"

#include <algorithm>
#include <cctype>

namespace Quillomere
{

namespace
{
std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}
} // namespace

CvxDdeInstance::CvxDdeInstance(CvxMessageBus& bus, IvxAtomTable& atoms, SvxDdeLinks links,
                               IvxDdeCallback* pCallback)
    : m_bus(bus), m_atoms(atoms), m_links(std::move(links)), m_pCallback(pCallback)
{
    // Initiates go to top-level windows only: this one hears them for every service of the instance.
    m_hwndService = m_bus.CreateWindow(
        [this](const SvxMessage& msg, const SvxCopyData*) { return OnServiceWindow(msg); }, true);
}

CvxDdeInstance::~CvxDdeInstance()
{
    // The owner of the callback may be going too: the last conversations end without telling it.
    m_pCallback = nullptr;
    while (!m_convs.empty())
        Disconnect(m_convs.begin()->first);
    m_bus.DestroyWindow(m_hwndService);
}

bool CvxDdeInstance::RegisterService(const std::string& strName)
{
    return !strName.empty() && m_services.insert(Lower(strName)).second;
}

bool CvxDdeInstance::UnregisterService(const std::string& strName)
{
    return m_services.erase(Lower(strName)) != 0;
}

bool CvxDdeInstance::HasService(const std::string& strName) const
{
    return m_services.count(Lower(strName)) != 0;
}

uint32_t CvxDdeInstance::PartnerOf(uint32_t hConv) const
{
    const auto it = m_convs.find(hConv);
    return it == m_convs.end() ? 0 : it->second.hwndPartner;
}

uint32_t CvxDdeInstance::MakeConvWindow()
{
    return m_bus.CreateWindow([this](const SvxMessage& msg, const SvxCopyData* pCopy)
                              { return OnConvWindow(msg.hwnd, msg, pCopy); },
                              false);
}

uint32_t CvxDdeInstance::OnServiceWindow(const SvxMessage& msg)
{
    if (msg.message == WM_DDE_INITIATE)
        OnInitiate(msg.wParam, msg.lParam);
    return 0;
}

void CvxDdeInstance::OnInitiate(uint32_t hwndClient, uint32_t lParam)
{
    // An instance does not answer its own initiates.
    if (m_pCallback == nullptr || hwndClient == 0 || hwndClient == m_hwndInitiating ||
        m_convs.count(hwndClient) != 0)
        return;
    std::string strService, strTopic;
    const auto atomService = static_cast<uint16_t>(lParam);
    const auto atomTopic = static_cast<uint16_t>(lParam >> 16);
    if (atomService == 0 || !m_atoms.GetAtomName(atomService, strService) || !HasService(strService))
        return;
    if (atomTopic == 0 || !m_atoms.GetAtomName(atomTopic, strTopic))
        return;
    if (!m_pCallback->OnConnect(strService, strTopic))
        return;
    const uint32_t hConv = MakeConvWindow();
    if (hConv == 0)
        return;
    Conv& c = m_convs[hConv];
    c.hwndPartner = hwndClient;
    c.fServer = true;
    c.strService = strService;
    c.strTopic = strTopic;
    const uint16_t a = m_atoms.AddAtom(strService);
    const uint16_t t = m_atoms.AddAtom(strTopic);
    if (m_links.send)
        m_links.send(hwndClient, WM_DDE_ACK, hConv, DdeAtomPair(a, t));
    m_pCallback->OnConnectConfirm(hConv, strService, strTopic);
}

std::vector<uint32_t> CvxDdeInstance::ConnectList(const std::string& strService, const std::string& strTopic)
{
    std::vector<uint32_t> aConvs;
    if (!m_links.topLevelWindows || !m_links.send || strService.empty() || strTopic.empty())
        return aConvs;
    const uint16_t a = m_atoms.AddAtom(strService);
    const uint16_t t = m_atoms.AddAtom(strTopic);
    uint32_t hwndClient = 0;
    for (uint32_t hwnd : m_links.topLevelWindows())
    {
        if (hwnd == m_hwndService)
            continue;
        // A client window of its own for each conversation, so that each server knows its partner apart.
        if (hwndClient == 0)
            hwndClient = MakeConvWindow();
        if (hwndClient == 0)
            break;
        m_acks.clear();
        m_hwndInitiating = hwndClient;
        m_links.send(hwnd, WM_DDE_INITIATE, hwndClient, DdeAtomPair(a, t));
        m_hwndInitiating = 0;
        for (size_t i = 0; i < m_acks.size(); ++i)
        {
            if (i > 0)
            {
                // One conversation per client window: a second answer is ended at once.
                if (m_links.post)
                    m_links.post(m_acks[i].first, WM_DDE_TERMINATE, hwndClient, SvxDdePacket{});
                continue;
            }
            Conv& c = m_convs[hwndClient];
            c.hwndPartner = m_acks[i].first;
            c.strService = strService;
            c.strTopic = m_acks[i].second;
            aConvs.push_back(hwndClient);
        }
        if (!m_acks.empty())
            hwndClient = 0;
    }
    m_acks.clear();
    if (hwndClient != 0)
        m_bus.DestroyWindow(hwndClient);
    m_atoms.DeleteAtom(a);
    m_atoms.DeleteAtom(t);
    return aConvs;
}

uint32_t CvxDdeInstance::Connect(const std::string& strService, const std::string& strTopic)
{
    std::vector<uint32_t> a = ConnectList(strService, strTopic);
    for (size_t i = 1; i < a.size(); ++i)
        Disconnect(a[i]);
    return a.empty() ? 0 : a[0];
}

void CvxDdeInstance::Post(uint32_t hConv, uint32_t message, const SvxDdePacket& p)
{
    const auto it = m_convs.find(hConv);
    if (it != m_convs.end() && m_links.post)
        m_links.post(it->second.hwndPartner, message, hConv, p);
}

void CvxDdeInstance::Forget(uint32_t hConv)
{
    const auto it = m_convs.find(hConv);
    if (it == m_convs.end())
        return;
    if (it->second.token != 0)
        m_bus.CompleteReply(it->second.token, false, 0);
    m_convs.erase(it);
    m_bus.DestroyWindow(hConv);
    if (m_pCallback != nullptr)
        m_pCallback->OnDisconnect(hConv);
}

bool CvxDdeInstance::Disconnect(uint32_t hConv)
{
    if (m_convs.count(hConv) == 0)
        return false;
    Post(hConv, WM_DDE_TERMINATE, SvxDdePacket{});
    Forget(hConv);
    return true;
}

bool CvxDdeInstance::Transact(uint32_t hConv, uint32_t message, SvxDdePacket p,
                              std::chrono::milliseconds timeout, Conv** ppConv)
{
    *ppConv = nullptr;
    auto it = m_convs.find(hConv);
    if (it == m_convs.end() || it->second.fServer || it->second.token != 0 || p.strItem.empty())
        return false;
    Conv& c = it->second;
    c.token = m_bus.BeginReply();
    c.strPendingItem = p.strItem;
    c.answer.reset();
    c.uAck = 0;
    const uint64_t token = c.token;
    Post(hConv, message, p);
    const bool fOk = m_bus.WaitReply(token, &timeout, nullptr);
    // The conversation may have ended while we waited.
    it = m_convs.find(hConv);
    if (it == m_convs.end())
        return false;
    it->second.token = 0;
    *ppConv = &it->second;
    return fOk;
}

std::optional<std::string> CvxDdeInstance::Request(uint32_t hConv, const std::string& strItem,
                                                   std::chrono::milliseconds timeout)
{
    SvxDdePacket p;
    p.uFormat = CF_TEXT;
    p.strItem = strItem;
    Conv* pConv = nullptr;
    const bool fOk = Transact(hConv, WM_DDE_REQUEST, std::move(p), timeout, &pConv);
    if (pConv == nullptr)
        return std::nullopt;
    std::optional<std::string> answer = std::move(pConv->answer);
    pConv->answer.reset();
    return fOk ? answer : std::nullopt;
}

uint16_t CvxDdeInstance::Poke(uint32_t hConv, const std::string& strItem, const std::string& strData,
                              std::chrono::milliseconds timeout)
{
    SvxDdePacket p;
    p.uWord = kDdeRelease;
    p.uFormat = CF_TEXT;
    p.strItem = strItem;
    p.strData = strData;
    Conv* pConv = nullptr;
    const bool fOk = Transact(hConv, WM_DDE_POKE, std::move(p), timeout, &pConv);
    return fOk && pConv != nullptr ? pConv->uAck : 0;
}

uint32_t CvxDdeInstance::OnConvWindow(uint32_t hConv, const SvxMessage& msg, const SvxCopyData* pCopy)
{
    if (msg.message == WM_DDE_ACK && pCopy == nullptr)
    {
        // An initiate's answer, inside its send: the atoms are ours to delete.
        const auto a = static_cast<uint16_t>(msg.lParam);
        const auto t = static_cast<uint16_t>(msg.lParam >> 16);
        std::string strTopic;
        m_atoms.GetAtomName(t, strTopic);
        m_atoms.DeleteAtom(a);
        m_atoms.DeleteAtom(t);
        if (hConv == m_hwndInitiating)
            m_acks.emplace_back(msg.wParam, strTopic);
        else if (m_links.post)
            m_links.post(msg.wParam, WM_DDE_TERMINATE, hConv, SvxDdePacket{});
        return 0;
    }
    const std::optional<SvxDdePacket> packet = DdePacketOf(pCopy);
    const auto it = m_convs.find(hConv);
    // Only the partner speaks on a conversation; anything else is no message of it.
    if (!packet || it == m_convs.end() || msg.wParam != it->second.hwndPartner)
        return 0;
    Conv& c = it->second;
    switch (msg.message)
    {
    case WM_DDE_TERMINATE:
        // The partner ended it: the answering terminate, then the conversation goes.
        Post(hConv, WM_DDE_TERMINATE, SvxDdePacket{});
        Forget(hConv);
        return 0;
    case WM_DDE_REQUEST:
    {
        if (!c.fServer)
            return 0;
        std::optional<std::string> data;
        if (packet->uFormat == CF_TEXT && m_pCallback != nullptr)
            data = m_pCallback->OnRequest(hConv, c.strTopic, packet->strItem);
        SvxDdePacket reply;
        reply.strItem = packet->strItem;
        if (data)
        {
            reply.uWord = kDdeResponse | kDdeRelease;
            reply.uFormat = CF_TEXT;
            reply.strData = std::move(*data);
            Post(hConv, WM_DDE_DATA, reply);
        }
        else
            Post(hConv, WM_DDE_ACK, reply);
        return 0;
    }
    case WM_DDE_POKE:
    {
        if (!c.fServer)
            return 0;
        SvxDdePacket reply;
        reply.strItem = packet->strItem;
        if (m_pCallback != nullptr)
            reply.uWord = m_pCallback->OnPoke(hConv, c.strTopic, packet->strItem, packet->strData);
        Post(hConv, WM_DDE_ACK, reply);
        return 0;
    }
    case WM_DDE_ADVISE:
    case WM_DDE_UNADVISE:
    case WM_DDE_EXECUTE:
    {
        // No links and no commands: refused.
        SvxDdePacket reply;
        reply.strItem = packet->strItem;
        Post(hConv, WM_DDE_ACK, reply);
        return 0;
    }
    case WM_DDE_DATA:
        if (c.fServer || c.token == 0 || packet->strItem != c.strPendingItem)
            return 0;
        if (packet->uWord & kDdeAckReq)
        {
            SvxDdePacket ack;
            ack.uWord = kDdeAck;
            ack.strItem = packet->strItem;
            Post(hConv, WM_DDE_ACK, ack);
        }
        c.answer = packet->strData;
        m_bus.CompleteReply(c.token, true, 1);
        return 0;
    case WM_DDE_ACK:
        if (c.fServer || c.token == 0 || packet->strItem != c.strPendingItem)
            return 0;
        c.uAck = packet->uWord;
        m_bus.CompleteReply(c.token, true, 0);
        return 0;
    default:
        return 0;
    }
}

} // namespace Quillomere
