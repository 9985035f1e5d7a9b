// The registered-message client: its message table, the connection and its notifications.
#include "Protocol/clientlink.h"

namespace Quillomere
{

// Connects one outside client window to the player through messages registered by name. The
// constructor turns the names into numbers, and Handle maps an incoming number back to its table
// index, then answers it or names the adapter message that serves it. The table order must match
// EvxClientMessage, since the same index selects the name, the number and the operation.
// Notifications go the other way through Tell, which sends only while a client is connected and
// its window exists. The before-first-frame flag makes sure a connection hears of a world once,
// whichever comes first, the client or the world name.
const std::array<SvxClientMessageInfo, kClientMessageCount> kClientMessages = {{
    {"Tembrax StartConnection", 0},
    {"Tembrax EndConnection", 0},
    {"Tembrax SetTrigger", ToPlayer::kSetTrigger},
    {"Tembrax GetTrigger", ToPlayer::kGetTrigger},
    {"Tembrax SetCounter", ToPlayer::kSetCounter},
    {"Tembrax ModCounter", ToPlayer::kModCounter},
    {"Tembrax GetCounter", ToPlayer::kGetCounter},
    {"Tembrax SetMarker", ToPlayer::kSetMarker},
    {"Tembrax ModMarker", ToPlayer::kModMarker},
    {"Tembrax GetMarker", ToPlayer::kGetMarker},
    {"Tembrax SetViewpoint", ToPlayer::kSetViewpoint},
    {"Tembrax EnableOnViewpointMove", ToPlayer::kEnableOnViewpointMove},
    {"Tembrax EnableOnActivateEntity", ToPlayer::kEnableOnActivateEntity},
    {"Tembrax CreateEntity", ToPlayer::kCreateEntity},
    {"Tembrax DeleteEntity", ToPlayer::kDeleteEntity},
    {"Tembrax SetEntityShowState", ToPlayer::kSetEntityShowState},
    {"Tembrax GetEntityShowState", ToPlayer::kGetEntityShowState},
    {"Tembrax GetEntityPosition", ToPlayer::kGetEntityPosition},
    {"Tembrax SetEntityName", ToPlayer::kSetEntityName},
    {"Tembrax DoEntityGesture", ToPlayer::kDoEntityGesture},
    {"Tembrax GetWorld", 0},
    {"Tembrax OnCreateEntityComplete", 0},
    {"Tembrax OnActivateEntity", 0},
    {"Tembrax OnBeforeFirstFrame", 0},
    {"Tembrax OnAfterLastFrame", 0},
}};

CvxClientConnection::CvxClientConnection(IvxAtomTable& atoms, SvxClientTransport transport)
    : m_atoms(atoms), m_transport(std::move(transport))
{
    // The parameter has been moved from, so the member is used here. Without a registerMessage
    // function all numbers stay 0 and no registered message is recognised.
    for (size_t i = 0; i < kClientMessageCount; ++i)
        m_auNumbers[i] =
            m_transport.registerMessage ? m_transport.registerMessage(kClientMessages[i].pszName) : 0;
}

std::optional<uint32_t> CvxClientConnection::Handle(uint32_t message, uint32_t wParam, uint32_t lParam,
                                                    uint32_t* pAdapterMessage)
{
    // This message has a fixed number, not a registered one, so it must be caught before the range
    // test below.
    if (message == ToPlayer::kSetWorldName)
    {
        SetWorldName(static_cast<uint16_t>(lParam));
        return 0;
    }
    // Registered numbers are atoms; 0 means the registration failed and matches nothing.
    if (message < kAtomFirst)
        return std::nullopt;
    size_t i = 0;
    while (i < kClientMessageCount && m_auNumbers[i] != message)
        ++i;
    if (i == kClientMessageCount)
        return std::nullopt;
    switch (static_cast<EvxClientMessage>(i))
    {
    case EvxClientMessage::kStartConnection:
        return StartConnection(wParam);
    case EvxClientMessage::kEndConnection:
        return EndConnection(wParam);
    case EvxClientMessage::kGetWorld:
        return GetWorld();
    default:
        break;
    }
    if (kClientMessages[i].uAdapterMessage == 0)
        return std::nullopt; // the player's own notifications mean nothing when they come in
    // The result is still empty here, so the caller can tell this case from an unknown message
    // only by the value written. It is left untouched otherwise; set it to a known value before
    // the call.
    if (pAdapterMessage)
        *pAdapterMessage = kClientMessages[i].uAdapterMessage;
    return std::nullopt;
}

bool CvxClientConnection::ClientThere() const
{
    // A transport without isWindow counts as no client at all.
    return m_hwndClient != 0 && m_transport.isWindow && m_transport.isWindow(m_hwndClient);
}

void CvxClientConnection::Tell(EvxClientMessage m, uint32_t wParam, uint32_t lParam)
{
    if (ClientThere() && m_transport.send)
        m_transport.send(m_hwndClient, Number(m), wParam, lParam);
}

uint32_t CvxClientConnection::StartConnection(uint32_t hwndClient)
{
    // While a handle is held, any further start is refused with 0, even from the same window.
    if (m_hwndClient != 0 || hwndClient == 0)
        return 0;
    // The handle and the flag are set before Tell, which needs the handle and may lead the client
    // to call back during the send.
    m_hwndClient = hwndClient;
    if (!m_strWorldName.empty())
    {
        m_fBeforeFirstFrame = true;
        Tell(EvxClientMessage::kOnBeforeFirstFrame, 0, 0);
    }
    return 1;
}

uint32_t CvxClientConnection::EndConnection(uint32_t hwndClient)
{
    if (m_hwndClient == 0 || hwndClient != m_hwndClient)
        return 0;
    // The state is cleared before the send, so a client that calls back finds the connection
    // already closed and may start a new one. Tell cannot be used here because it reads the
    // cleared handle.
    const uint32_t hwndOld = m_hwndClient;
    m_hwndClient = 0;
    m_fBeforeFirstFrame = false;
    if (m_transport.isWindow && m_transport.isWindow(hwndOld) && m_transport.send)
        m_transport.send(hwndOld, Number(EvxClientMessage::kOnAfterLastFrame), 0, 0);
    return 1;
}

uint32_t CvxClientConnection::GetWorld()
{
    if (ClientThere() && m_transport.sendCopy)
    {
        std::string strRecord = m_strWorldName;
        // The NUL is counted in the size sent, so a world without a name still gives a record of
        // one byte.
        strRecord.push_back('\0');
        m_transport.sendCopy(m_hwndClient, CopyKind::kWorldName,
                             reinterpret_cast<const uint8_t*>(strRecord.data()),
                             static_cast<uint32_t>(strRecord.size()));
    }
    return 0;
}

void CvxClientConnection::SetWorldName(uint16_t atomName)
{
    std::string strName;
    m_atoms.GetAtomName(atomName, strName);
    // The atom is released once its text is read, so the sender must not expect to use this
    // reference again.
    m_atoms.DeleteAtom(atomName);
    if (strName.size() > kWorldNameMax)
        strName.resize(kWorldNameMax);
    m_strWorldName = strName;
    // Without a client the name is just kept, and StartConnection tells the news later. Once the
    // flag is set, further names replace the stored one without another message.
    if (!m_fBeforeFirstFrame && ClientThere())
    {
        m_fBeforeFirstFrame = true;
        Tell(EvxClientMessage::kOnBeforeFirstFrame, 0, 0);
    }
}

void CvxClientConnection::CreateEntityComplete(uint32_t uResult, uint32_t hEntity)
{
    Tell(EvxClientMessage::kOnCreateEntityComplete, uResult, hEntity);
}

void CvxClientConnection::ActivateEntity(uint32_t uBit, uint32_t hEntity)
{
    Tell(EvxClientMessage::kOnActivateEntity, uBit, hEntity);
}

void CvxClientConnection::CopyToClient(uint32_t uKind, const uint8_t* pb, uint32_t cb)
{
    if (ClientThere() && m_transport.sendCopy)
        m_transport.sendCopy(m_hwndClient, uKind, pb, cb);
}

void CvxClientConnection::PlayerEnds()
{
    if (!ClientThere())
        return;
    const uint32_t m = Number(EvxClientMessage::kOnAfterLastFrame);
    // A hung client must not hold up the end: it gets the message posted instead.
    if (!m_transport.sendTimeout || !m_transport.sendTimeout(m_hwndClient, m, 0, 0, kLastFrameTimeout))
        if (m_transport.post)
            m_transport.post(m_hwndClient, m, 0, 0);
}

} // namespace Quillomere
