// What both adapters share in answering the player's link add-in: the request text of read and write
// requests, the transfer mappings that carry their bytes, and which links a world may send the browser to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace Quillomere
{

class IvxAtomTable;

// The longest link text of NavigateLink, and of the URL, type and text atoms of the stream requests.
inline constexpr size_t kLinkTextMax = 259;
inline constexpr size_t kStreamTextMax = 255;

// A read or write request: "size count handle", each number decimal or "0x" hexadecimal; a missing or
// unreadable number is 0.
struct SvxTransferRequest
{
    uint32_t cbItem = 0;
    uint32_t cItems = 0;
    uint32_t hStream = 0;
    // size x count without wrapping, at most kMaxTransferBytes: an answer must fit the 32-bit result.
    uint32_t Bytes() const noexcept;
};
inline constexpr uint32_t kMaxTransferBytes = 0x7FFFFFFF;

SvxTransferRequest ParseTransferRequest(const std::string& strText);

// Puts cb bytes into the read transfer mapping of the handle ("URLRead:%lx"): a fresh mapping of exactly cb
// bytes, which fill writes (it gets the view and cb and gives how many bytes it wrote). The name stays for
// the add-in to open after the answer; the mapping holds the bytes until the next request of the stream or
// RemoveReadTransfer. false when no mapping could be made.
bool PutReadTransfer(uint32_t hStream, uint32_t cb, const std::function<uint32_t(uint8_t*, uint32_t)>& fill,
                     uint32_t* pcbWritten = nullptr);
void RemoveReadTransfer(uint32_t hStream);

// Opens the add-in's write transfer mapping of the handle (named "URLRead:%lx" as a read's is), which must
// really hold cb bytes (the system's size of the object is checked, not the request's word), and hands its
// bytes to use. false when it does not exist or is shorter.
bool TakeWriteTransfer(uint32_t hStream, uint32_t cb,
                       const std::function<void(const uint8_t*, uint32_t)>& use);

// The text of an atom, cut to cchMax characters; atom 0 gives the empty text. false when the atom is not
// there.
bool AtomText(const IvxAtomTable& atoms, uint16_t atom, size_t cchMax, std::string& str);
// The URL (low word) and the target frame (high word) of NavigateLink, each at most kLinkTextMax characters;
// both atoms are deleted, whatever they held. false when the URL's atom is 0 or either could not be read.
bool TakeLinkAtoms(IvxAtomTable& atoms, uint32_t lParam, std::string& strUrl, std::string& strTarget);

// Whether a world may have the browser follow the link: http:, https: or a link without a scheme (relative
// to the page), and no control characters. Any other scheme, "javascript:" first of all, is refused.
bool IsNavigableLink(const std::string& strUrl);

// A new handle for a read or write stream, never 0. Handles name the process-wide transfer mappings, so they
// are unique in the process and start at a random point: two adapters of one user rarely share one.
uint32_t NewLinkHandle();

} // namespace Quillomere
