// The exchange's payload record and its links over the bus.
#include "Dde/ddewire.h"

#include <algorithm>

namespace Quillomere
{

namespace
{
// How long an initiate waits for one window (or one process's list of windows): a window that does not
// serve its queue must not hang it.
constexpr std::chrono::milliseconds kInitiateWait(2000);
// Every packet fits one message between processes.
static_assert(5 + kDdeItemMax + kDdeDataMax <= kMaxCopyData);
} // namespace

// Cuts an item or data that is too long instead of failing. The item "Result" without data takes 5
// + 6 = 11 bytes, the fifth of them holding 6. The data's length is not written, because the
// decoder takes everything after the item as data.
std::vector<uint8_t> EncodeDdePacket(const SvxDdePacket& p)
{
    const size_t cbItem = std::min(p.strItem.size(), kDdeItemMax);
    const size_t cbData = std::min(p.strData.size(), kDdeDataMax);
    std::vector<uint8_t> v;
    v.reserve(5 + cbItem + cbData);
    v.push_back(static_cast<uint8_t>(p.uWord));
    v.push_back(static_cast<uint8_t>(p.uWord >> 8));
    v.push_back(static_cast<uint8_t>(p.uFormat));
    v.push_back(static_cast<uint8_t>(p.uFormat >> 8));
    // The item was cut to at most 255 bytes, so its length fits this single byte; a larger
    // kDdeItemMax would need a wider field.
    v.push_back(static_cast<uint8_t>(cbItem));
    v.insert(v.end(), p.strItem.begin(), p.strItem.begin() + static_cast<std::ptrdiff_t>(cbItem));
    v.insert(v.end(), p.strData.begin(), p.strData.begin() + static_cast<std::ptrdiff_t>(cbData));
    return v;
}

std::optional<SvxDdePacket> DecodeDdePacket(const uint8_t* pb, uint32_t cb)
{
    // The five header bytes must be present before pb[4] is read. The upper bound is the largest
    // encoded size, 5 + 255 + 61440 = 61700.
    if (!pb || cb < 5 || cb > 5 + kDdeItemMax + kDdeDataMax)
        return std::nullopt;
    const size_t cbItem = pb[4];
    // The length byte comes from the sender. Without this check the copies would read past the
    // buffer and cb - 5 - cbItem would wrap around: 8 bytes claiming an item of 4 fail here, as 9
    // > 8.
    if (5 + cbItem > cb)
        return std::nullopt;
    SvxDdePacket p;
    // Low byte first, so the bytes 0x00 and 0x80 give 0x8000, which is kDdeAck.
    p.uWord = static_cast<uint16_t>(pb[0] | pb[1] << 8);
    p.uFormat = static_cast<uint16_t>(pb[2] | pb[3] << 8);
    p.strItem.assign(reinterpret_cast<const char*>(pb + 5), cbItem);
    p.strData.assign(reinterpret_cast<const char*>(pb + 5 + cbItem), cb - 5 - cbItem);
    return p;
}

std::optional<SvxDdePacket> DdePacketOf(const SvxCopyData* pCopy)
{
    if (!pCopy || pCopy->uKind != kDdePayloadKind)
        return std::nullopt;
    return DecodeDdePacket(pCopy->pb, pCopy->cb);
}

// The functions hold the bus by reference, so it must outlive the links and every copy of them.
SvxDdeLinks DdeLinksOverBus(CvxMessageBus& bus)
{
    SvxDdeLinks links;
    links.post = [&bus](uint32_t hwnd, uint32_t message, uint32_t hwndFrom, const SvxDdePacket& p)
    {
        const std::vector<uint8_t> bytes = EncodeDdePacket(p);
        const SvxCopyData copy{kDdePayloadKind, static_cast<uint32_t>(bytes.size()), bytes.data()};
        // Nobody waits for a post: the answer is dropped.
        return bus.SendAsync({hwnd, message, hwndFrom, 0}, &copy, [](bool, uint32_t) {});
    };
    links.send = [&bus](uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)
    {
        // A send that fails or times out yields 0, which the caller cannot tell from a window that
        // answered 0.
        uint32_t uResult = 0;
        return bus.SendTimeout(hwnd, message, wParam, lParam, kInitiateWait, &uResult) ? uResult : 0u;
    };
    links.topLevelWindows = [&bus] { return bus.TopLevelWindows(); };
    return links;
}

// Holds the net by reference under the same lifetime rule. Listing the windows is given a time
// limit here too, not just the sends.
SvxDdeLinks DdeLinksOverNet(CvxSocketBus& net)
{
    SvxDdeLinks links;
    links.post = [&net](uint32_t hwnd, uint32_t message, uint32_t hwndFrom, const SvxDdePacket& p)
    {
        const std::vector<uint8_t> bytes = EncodeDdePacket(p);
        return net.PostCopyData(hwnd, message, hwndFrom, 0, kDdePayloadKind, bytes.data(),
                                static_cast<uint32_t>(bytes.size()));
    };
    links.send = [&net](uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam)
    {
        uint32_t uResult = 0;
        return net.SendTimeout(hwnd, message, wParam, lParam, kInitiateWait, &uResult) ? uResult : 0u;
    };
    links.topLevelWindows = [&net] { return net.TopLevelWindows(kInitiateWait); };
    return links;
}

} // namespace Quillomere
