// The behaviour language's DDE conversations over the bus: the transport that RXL's client posts through,
// with the frame window as its client window. An initiate is sent to every top-level window and collects
// the acknowledgements that come back inside those sends. What arrives for the client while one of its
// calls waits is queued for that call; what arrives otherwise (hot-link data, a server's terminate) goes
// to the client at once.
#pragma once

#include "Bus/bus.h"
#include "Dde/ddewire.h"
#include "Rxl/ddeclient.h"

#include <deque>
#include <functional>

namespace Quillomere
{

class CvxDdeClientTransport final : public DdeTransport
{
public:
    // receive: a message outside a wait (the client's Receive over the engine's arena).
    CvxDdeClientTransport(CvxMessageBus& bus, IvxAtomTable& atoms, SvxDdeLinks links, uint32_t hwndClient,
                          std::function<void(const DdeMessage&)> receive);

    std::vector<DdeInitiateAck> Initiate(const std::string& application, const std::string& topic) override;
    DdePost Post(const DdeMessage& message) override;
    std::optional<DdeMessage> Wait(std::chrono::milliseconds timeout) override;

    // From the server window's procedure: an initiate's acknowledgement (the atoms in lParam, which the
    // client deletes), and any other message for the client.
    void OnInitiateAck(uint32_t hwndServer, uint32_t lParam);
    void OnMessage(uint32_t message, uint32_t hwndFrom, const SvxDdePacket& p);

private:
    CvxMessageBus& m_bus;
    IvxAtomTable& m_atoms;
    SvxDdeLinks m_links;
    uint32_t m_hwnd;
    std::function<void(const DdeMessage&)> m_receive;
    bool m_fInitiating = false;
    std::vector<DdeInitiateAck> m_acks;
    int m_cWaits = 0;
    uint64_t m_token = 0;
    std::deque<DdeMessage> m_inbox;
};

} // namespace Quillomere
