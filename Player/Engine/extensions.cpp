// Add-in functions: registration into the APP keyword records and the extension table.
#include "Engine/extensions.h"

#include "Engine/bytes.h"

#include <cstring>

namespace Quillomere
{

namespace
{
constexpr uint32_t kNameBytes = 10;
constexpr uint16_t kAppFlags = 0x0800;

// A free record must carry both the name "APP" with its NUL and the flags 0x0800.
// RegisterRxlFunction refuses those flags, so a registered function that happens to be called
// "APP" still counts as taken.
bool IsUnregisteredApp(const uint8_t* pb)
{
    return std::memcmp(pb, "APP\0", 4) == 0 && LoadU16(pb + 14) == kAppFlags;
}

// A keyword name: up to 10 bytes, NUL ended when shorter.
std::string NameOf(const uint8_t* pb)
{
    // The length test comes first, because a name that fills all 10 bytes has no NUL and is
    // followed directly by the id.
    size_t cb = 0;
    while (cb < kNameBytes && pb[cb])
        ++cb;
    return std::string(reinterpret_cast<const char*>(pb), cb);
}
} // namespace

int16_t RegisterRxlFunction(EngineState& state, const uint8_t* pbRecord, RxlAddInFunction handler)
{
    if (static_cast<int8_t>(pbRecord[13]) != 0)
        return -2;
    uint16_t uFlags = LoadU16(pbRecord + 14);
    if (uFlags != 0x0000 && uFlags != 0x0100 && uFlags != 0x0101 && uFlags != 0x2100)
        return -3;
    std::string strName = NameOf(pbRecord);
    uint8_t* pbApps = state.arena.Host(state.cells.keywordsApp);
    if (state.keywordNameInUse && state.keywordNameInUse(strName.c_str()))
        return -4;
    for (uint32_t n = 0; n < kExtensionSlots; ++n)
    {
        const uint8_t* pb = pbApps + n * kKeywordRecordLength;
        // Free records are passed over, since they all bear the same name and say nothing about a
        // clash.
        if (!IsUnregisteredApp(pb) && NameOf(pb) == strName)
            return -4;
    }
    uint16_t uId = LoadU16(pbRecord + 10);
    int32_t iSlot = -1;
    // The wanted id is honoured only inside the table: 1030 asks for slot 6. An id out of range or
    // already taken falls through to the search below, which a found slot ends at once.
    if (uId >= 1024 && uId < 1024 + kExtensionSlots &&
        IsUnregisteredApp(pbApps + (uId - 1024) * kKeywordRecordLength))
        iSlot = uId - 1024;
    for (uint32_t n = 0; iSlot < 0 && n < kExtensionSlots; ++n)
        if (IsUnregisteredApp(pbApps + n * kKeywordRecordLength))
            iSlot = static_cast<int32_t>(n);
    if (iSlot < 0)
        return -1;
    uint8_t* pb = pbApps + iSlot * kKeywordRecordLength;
    std::memcpy(pb, pbRecord, kNameBytes);
    // Bytes 10 and 11 are left out of both copies, so the record keeps its own id even when the
    // caller's record asked for another.
    std::memcpy(pb + 12, pbRecord + 12, kKeywordRecordLength - 12);
    state.extensions[iSlot] = std::move(handler);
    return static_cast<int16_t>(1024 + iSlot);
}

int16_t UnregisterRxlFunction(EngineState& state, int32_t n)
{
    // Since 1024 is a multiple of 256, a slot number and its id lead to the same slot: 6 and 1030
    // both give 6.
    uint32_t iSlot = static_cast<uint32_t>(n) & 255;
    uint8_t* pb = state.arena.Host(state.cells.keywordsApp) + iSlot * kKeywordRecordLength;
    if (LoadU16(pb + 10) != 1024 + iSlot)
        return -1;
    state.extensions[iSlot] = nullptr;
    // The record is cleared whole before the free form is written, so that nothing of the old name
    // or argument types remains and IsUnregisteredApp accepts it again.
    std::memset(pb, 0, kKeywordRecordLength);
    std::memcpy(pb, "APP", 3);
    StoreU16(pb + 10, static_cast<uint16_t>(1024 + iSlot));
    StoreU16(pb + 14, kAppFlags);
    return 0;
}

} // namespace Quillomere
