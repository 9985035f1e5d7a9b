// A small DDE management layer over the exchange's messages on our bus: service names, conversations by
// handle, synchronous requests and pokes, and a callback for the server side. The browser's DDE interface
// and the plug-in's server both speak through it; the messages themselves are those of Dde/ddewire.h.
//
// Every conversation has a window of its own at each end, so a partner tells conversations apart by window
// as the exchange does. A conversation's handle is its local window. Everything runs on the thread that made
// the instance; a request's wait serves that thread's sent messages, which is how the answer arrives.
#pragma once

#include "Bus/bus.h"
#include "Dde/ddewire.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Quillomere
{

// What a server side answers. The handle is the conversation's, as the instance gave it.
class IvxDdeCallback
{
public:
    virtual ~IvxDdeCallback() = default;
    // An initiate for one of the instance's services: true accepts it.
    virtual bool OnConnect(const std::string& strService, const std::string& strTopic) = 0;
    virtual void OnConnectConfirm(uint32_t hConv, const std::string& strService,
                                  const std::string& strTopic) = 0;
    // A conversation of either end has ended, whichever side ended it.
    virtual void OnDisconnect(uint32_t hConv) = 0;
    // The data of a request in text format; none answers with a refusal.
    virtual std::optional<std::string> OnRequest(uint32_t hConv, const std::string& strTopic,
                                                 const std::string& strItem) = 0;
    // The acknowledgement status of a poke (kDdeAck when taken, 0 when not).
    virtual uint16_t OnPoke(uint32_t hConv, const std::string& strTopic, const std::string& strItem,
                            const std::string& strData) = 0;
};

class CvxDdeInstance
{
public:
    // pCallback may be null for a client only.
    CvxDdeInstance(CvxMessageBus& bus, IvxAtomTable& atoms, SvxDdeLinks links, IvxDdeCallback* pCallback);
    ~CvxDdeInstance();
    CvxDdeInstance(const CvxDdeInstance&) = delete;
    CvxDdeInstance& operator=(const CvxDdeInstance&) = delete;

    // Services this instance answers initiates for (compared without regard to case).
    bool RegisterService(const std::string& strName);
    bool UnregisterService(const std::string& strName);
    bool HasService(const std::string& strName) const;

    // A conversation with the first server of the service on the topic; 0 when none answers.
    uint32_t Connect(const std::string& strService, const std::string& strTopic);
    // Conversations with every server that answers, in the order of their answers.
    std::vector<uint32_t> ConnectList(const std::string& strService, const std::string& strTopic);
    // Ends a conversation (client or server end); false when it is none of this instance's.
    bool Disconnect(uint32_t hConv);

    // A request in text format: the data, or none on a refusal, a time-out or an unknown conversation.
    std::optional<std::string> Request(uint32_t hConv, const std::string& strItem,
                                       std::chrono::milliseconds timeout);
    // A poke: the partner's acknowledgement status, 0 on a time-out or an unknown conversation.
    uint16_t Poke(uint32_t hConv, const std::string& strItem, const std::string& strData,
                  std::chrono::milliseconds timeout);

    bool IsConversation(uint32_t hConv) const { return m_convs.count(hConv) != 0; }
    size_t Conversations() const { return m_convs.size(); }
    // The partner's window of a conversation, 0 when none.
    uint32_t PartnerOf(uint32_t hConv) const;

private:
    struct Conv
    {
        uint32_t hwndPartner = 0;
        bool fServer = false;
        std::string strService, strTopic;
        // A client's transaction waiting for its answer.
        uint64_t token = 0;
        std::string strPendingItem;
        std::optional<std::string> answer;
        uint16_t uAck = 0;
    };

    uint32_t OnServiceWindow(const SvxMessage& msg);
    uint32_t OnConvWindow(uint32_t hConv, const SvxMessage& msg, const SvxCopyData* pCopy);
    void OnInitiate(uint32_t hwndClient, uint32_t lParam);
    void Post(uint32_t hConv, uint32_t message, const SvxDdePacket& p);
    // Posts a client's request or poke and waits for its answer; true when one came. *ppConv is the
    // conversation afterwards (null when it is none, or ended meanwhile).
    bool Transact(uint32_t hConv, uint32_t message, SvxDdePacket p, std::chrono::milliseconds timeout,
                  Conv** ppConv);
    void Forget(uint32_t hConv);
    uint32_t MakeConvWindow();

    CvxMessageBus& m_bus;
    IvxAtomTable& m_atoms;
    SvxDdeLinks m_links;
    IvxDdeCallback* m_pCallback;
    uint32_t m_hwndService = 0;
    std::set<std::string> m_services; // in lower case
    std::map<uint32_t, Conv> m_convs;
    // The initiate in progress: the client window and the answers it collected.
    uint32_t m_hwndInitiating = 0;
    std::vector<std::pair<uint32_t, std::string>> m_acks; // server window, topic
};

} // namespace Quillomere
