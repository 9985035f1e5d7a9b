// The registered-message client: one outside program at a time steers the player through 25 messages
// registered by name ("Tembrax " and the operation), so their numbers agree between processes. The client's
// operations are the adapter's own handlers under other numbers; this class keeps the connection, the world
// name and the before-first-frame flag, and tells the client what happens.
#pragma once

#include "Bus/bus.h"
#include "Protocol/protocol.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Quillomere
{

enum class EvxClientMessage : uint32_t
{
    kStartConnection,
    kEndConnection,
    kSetTrigger,
    kGetTrigger,
    kSetCounter,
    kModCounter,
    kGetCounter,
    kSetMarker,
    kModMarker,
    kGetMarker,
    kSetViewpoint,
    kEnableOnViewpointMove,
    kEnableOnActivateEntity,
    kCreateEntity,
    kDeleteEntity,
    kSetEntityShowState,
    kGetEntityShowState,
    kGetEntityPosition,
    kSetEntityName,
    kDoEntityGesture,
    kGetWorld,
    kOnCreateEntityComplete,
    kOnActivateEntity,
    kOnBeforeFirstFrame,
    kOnAfterLastFrame,
};
inline constexpr size_t kClientMessageCount = 25;

// Each registered message: its name, and the adapter message whose handler serves it with the same
// parameters (0: the connection's own, or a message to the client).
struct SvxClientMessageInfo
{
    const char* pszName;
    uint32_t uAdapterMessage;
};
extern const std::array<SvxClientMessageInfo, kClientMessageCount> kClientMessages;

inline constexpr uint32_t kWorldNameMax = 255;
inline constexpr std::chrono::milliseconds kLastFrameTimeout{1000};

// How the connection reaches windows: the bus, or the transport between processes.
struct SvxClientTransport
{
    std::function<uint32_t(const std::string& strName)> registerMessage;
    std::function<bool(uint32_t hwnd)> isWindow;
    std::function<uint32_t(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)> send;
    std::function<bool(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam,
                       std::chrono::milliseconds timeout)>
        sendTimeout;
    std::function<bool(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)> post;
    // WM_COPYDATA to the window, with the frame window as its sender.
    std::function<uint32_t(uint32_t hwnd, uint32_t uKind, const uint8_t* pb, uint32_t cb)> sendCopy;
};

class CvxClientConnection
{
public:
    // Registers the 25 messages.
    CvxClientConnection(IvxAtomTable& atoms, SvxClientTransport transport);

    // A registered message to the player: the connection's own are answered here; the others come back as
    // the adapter message whose handler serves them (in *pAdapterMessage) with nothing answered yet. The
    // adapter's SetWorldName is taken here as well. Nothing for every other message.
    std::optional<uint32_t> Handle(uint32_t message, uint32_t wParam, uint32_t lParam,
                                   uint32_t* pAdapterMessage);

    uint32_t StartConnection(uint32_t hwndClient);
    uint32_t EndConnection(uint32_t hwndClient);
    uint32_t GetWorld();
    void SetWorldName(uint16_t atomName);

    // Notifications, when a client is connected and its window still exists.
    void CreateEntityComplete(uint32_t uResult, uint32_t hEntity);
    void ActivateEntity(uint32_t uBit, uint32_t hEntity);
    void CopyToClient(uint32_t uKind, const uint8_t* pb, uint32_t cb);
    // At the player's end: OnAfterLastFrame within the time-out, else posted; the state stays.
    void PlayerEnds();

    uint32_t Number(EvxClientMessage m) const { return m_auNumbers[static_cast<size_t>(m)]; }
    uint32_t Client() const { return m_hwndClient; }
    bool ToldBeforeFirstFrame() const { return m_fBeforeFirstFrame; }
    const std::string& WorldName() const { return m_strWorldName; }

private:
    bool ClientThere() const;
    void Tell(EvxClientMessage m, uint32_t wParam, uint32_t lParam);

    IvxAtomTable& m_atoms;
    SvxClientTransport m_transport;
    std::array<uint32_t, kClientMessageCount> m_auNumbers{};
    uint32_t m_hwndClient = 0;
    bool m_fBeforeFirstFrame = false;
    std::string m_strWorldName;
};

} // namespace Quillomere
