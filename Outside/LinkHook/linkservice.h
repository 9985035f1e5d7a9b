// The link add-in's interface: the entry the player calls when it loads the add-in, what the player offers
// it (the host record), the add-in's service record, the service codes, and the byte layout of each
// service's record. Records are plain little-endian bytes whatever the host's pointer size: a text or a
// buffer is a 32-bit offset from the record's first byte to where it lies inside the same record.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quillomere
{

// The add-in's registered name, and its library in the program's library folder.
inline constexpr const char* kLinkAddInRegisteredName = "NETHOOKW";
inline constexpr const char* kLinkAddInLibraryName = "NETHOOKW.so";
// The entry (C linkage) that starts the add-in and fills its service record; 0 when it cannot start.
inline constexpr const char* kLinkAddInEntry = "LinkAddInStart";
// The entry that ends it: children it started are reaped and its state freed.
inline constexpr const char* kLinkAddInExit = "LinkAddInStop";

// Service codes of the service entry.
namespace LinkCode
{
inline constexpr int32_t kFollowLink = 0;
inline constexpr int32_t kPluginStart = 1;
inline constexpr int32_t kOpenStream = 3;
inline constexpr int32_t kCloseReadStream = 4;
inline constexpr int32_t kRead = 5;
inline constexpr int32_t kGetc = 6;
inline constexpr int32_t kCloseWriteStream = 9;
inline constexpr int32_t kWrite = 10;
inline constexpr int32_t kPutc = 11;
inline constexpr int32_t kPuts = 12;
} // namespace LinkCode
// The end-of-file value of the character services.
inline constexpr int32_t kLinkEof = -1;

extern "C"
{
    // What the player offers the add-in. In plug-in mode the add-in reaches the browser through the adapter
    // window: pfnSendToAdapter sends a window message there and gives the answer; atoms are the player's
    // global atoms. Stand-alone it opens links with the opener program, run with the link as its one
    // argument.
    struct SvxLinkHost
    {
        void* pContext;
        // Non-zero in plug-in mode (asked at each call: the host may learn its mode after loading the
        // add-in).
        int32_t (*pfnPluginMode)(void* pContext);
        const char* pszOpener;
        uint32_t (*pfnSendToAdapter)(void* pContext, uint32_t uMessage, uint32_t wParam, uint32_t lParam);
        uint16_t (*pfnAddAtom)(void* pContext, const char* pszText);
        void (*pfnDeleteAtom)(void* pContext, uint16_t uAtom);
    };

    // The add-in's service record; the service entry is its third entry.
    struct SvxLinkAddIn
    {
        const char* pszName;
        void* pInstance;
        int32_t (*pfnService)(void* pInstance, int32_t iCode, uint8_t* pbRecord, uint32_t cbRecord);
    };

    using PfnLinkAddInStart = int32_t (*)(const SvxLinkHost* pHost, SvxLinkAddIn* pAddIn);
    using PfnLinkAddInStop = void (*)(SvxLinkAddIn* pAddIn);
}

// Record layouts: a record starts with its 32-bit fields; the texts and buffers its offsets name follow.
// Codes 0 and 3 {u32 text, u32 text}; 4, 6 and 9 the u32 stream handle alone; 5 and 10 {u32 buffer, u32 item
// size, u32 item count, u32 stream} (the buffer of size x count bytes after the fields); 11 packed into 5
// bytes {u8 character, u32 stream at 1}; 12 {u32 text, u32 stream}. Texts end with a NUL inside the record.
class CvxLinkRecord
{
public:
    // A record of the fields; texts and buffers are appended with Text and Buffer, which write their
    // offsets into the field they fill.
    explicit CvxLinkRecord(uint32_t cFields) : m_ab(4 * size_t(cFields), 0) {}
    void Field(uint32_t iField, uint32_t u);
    void Text(uint32_t iField, std::string_view str);
    // Space of cb bytes (filled with the data when given); its offset.
    uint32_t Buffer(uint32_t iField, uint32_t cb, const uint8_t* pbData = nullptr);
    // The packed record of the put-character service.
    static CvxLinkRecord Putc(uint8_t uChar, uint32_t hStream);
    // A record of the stream handle alone.
    static CvxLinkRecord Handle(uint32_t hStream);

    uint8_t* Data() { return m_ab.data(); }
    uint32_t Size() const { return static_cast<uint32_t>(m_ab.size()); }

private:
    CvxLinkRecord() = default;
    std::vector<uint8_t> m_ab;
};

// Reading a record as the add-in receives it: every offset, length and text is checked against the record.
class CvxLinkRecordReader
{
public:
    CvxLinkRecordReader(uint8_t* pb, uint32_t cb) : m_pb(pb), m_cb(pb ? cb : 0) {}
    std::optional<uint32_t> Field(uint32_t iField) const;
    // The NUL-terminated text the field's offset names.
    std::optional<std::string> Text(uint32_t iField) const;
    // The cb bytes from the offset the field names.
    std::optional<std::span<uint8_t>> Bytes(uint32_t iField, uint64_t cb) const;
    // The packed put-character record.
    std::optional<std::pair<uint8_t, uint32_t>> Putc() const;

private:
    uint8_t* m_pb;
    uint32_t m_cb;
};

} // namespace Quillomere
