// The dynamic data exchange's messages as they travel over our bus. A message carries its payload with it
// instead of a handle to shared memory, so nothing outlives a message and no handle crosses a process.
//
// - WM_DDE_INITIATE is sent (synchronously) to every top-level window, wParam the client window, lParam the
//   application atom in the low word and the topic atom in the high word; a server answers inside that send
//   by sending WM_DDE_ACK with the same layout and atoms of its own, which the client reads and deletes.
// - Every other message is posted with wParam the sender's window, lParam 0 and a payload of kind
//   kDdePayloadKind (ours, little-endian): u16 word (the ACK's status, the DATA/POKE/ADVISE flags), u16
//   clipboard format, u8 item-name length, the item name's bytes, then the data (DATA and POKE: the text;
//   EXECUTE: the command). A posted message that carries no well-formed payload is dropped.
#pragma once

#include "Bus/bus.h"
#include "Bus/socketbus.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Quillomere
{

inline constexpr uint32_t WM_DDE_FIRST = 0x3E0;
inline constexpr uint32_t WM_DDE_INITIATE = 0x3E0;
inline constexpr uint32_t WM_DDE_TERMINATE = 0x3E1;
inline constexpr uint32_t WM_DDE_ADVISE = 0x3E2;
inline constexpr uint32_t WM_DDE_UNADVISE = 0x3E3;
inline constexpr uint32_t WM_DDE_ACK = 0x3E4;
inline constexpr uint32_t WM_DDE_DATA = 0x3E5;
inline constexpr uint32_t WM_DDE_REQUEST = 0x3E6;
inline constexpr uint32_t WM_DDE_POKE = 0x3E7;
inline constexpr uint32_t WM_DDE_EXECUTE = 0x3E8;
inline constexpr uint32_t WM_DDE_LAST = 0x3E8;

inline constexpr uint16_t CF_TEXT = 1;
// ACK status bits.
inline constexpr uint16_t kDdeAck = 0x8000;
inline constexpr uint16_t kDdeBusy = 0x4000;
// DATA, POKE and ADVISE flags.
inline constexpr uint16_t kDdeAckReq = 0x8000;
inline constexpr uint16_t kDdeDeferUpd = 0x4000;
inline constexpr uint16_t kDdeRelease = 0x2000;
inline constexpr uint16_t kDdeResponse = 0x1000;

inline constexpr uint32_t kDdePayloadKind = 0x44444500;
inline constexpr size_t kDdeItemMax = 255;
// The largest payload a message carries; longer data is cut.
inline constexpr size_t kDdeDataMax = 60 * 1024;

struct SvxDdePacket
{
    uint16_t uWord = 0;
    uint16_t uFormat = CF_TEXT;
    std::string strItem;
    std::string strData;
};

std::vector<uint8_t> EncodeDdePacket(const SvxDdePacket& p);
// Nothing when the sizes do not agree with the bytes.
std::optional<SvxDdePacket> DecodeDdePacket(const uint8_t* pb, uint32_t cb);
// The packet a message brought: only posted DDE messages with our payload kind.
std::optional<SvxDdePacket> DdePacketOf(const SvxCopyData* pCopy);

inline uint32_t DdeAtomPair(uint16_t lo, uint16_t hi)
{
    return static_cast<uint32_t>(lo) | static_cast<uint32_t>(hi) << 16;
}

// How the exchange reaches other windows.
struct SvxDdeLinks
{
    // Posts a DDE message with its packet from the window hwndFrom; false when it could not be delivered.
    std::function<bool(uint32_t hwnd, uint32_t message, uint32_t hwndFrom, const SvxDdePacket& p)> post;
    // A synchronous send with no payload: initiates and their acknowledgements.
    std::function<uint32_t(uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)> send;
    // Every top-level window, for an initiate.
    std::function<std::vector<uint32_t>()> topLevelWindows;
};

// The links over one bus: posts go as queued sends that carry their payload (served in order, before
// posted messages), the initiate's sends wait at most the time given for each window.
SvxDdeLinks DdeLinksOverBus(CvxMessageBus& bus);
// The links between processes: every window is a published (global) handle, posts carry their payload over
// the sockets, and an initiate goes to the published top-level windows of every process of the user.
SvxDdeLinks DdeLinksOverNet(CvxSocketBus& net);

} // namespace Quillomere
