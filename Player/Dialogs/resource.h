// Resource blocks and the records of the in-world dialogs: dialogs as runs of item records, item fields that
// hold their value inline or in a bound data area, the look-ups, and the item protocol that hands messages
// to the handler of each item type. Records are addressed by byte offset into their block, and every read
// is bounded by the block, by the item's own record and by the data area's size.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Quillomere
{

// An inconsistency of the dialog system that ordinary data cannot cause. Data that could reach one is
// refused before it gets there; tests catch it.
class FatalInternalError : public std::runtime_error
{
public:
    explicit FatalInternalError(const std::string& strText) : std::runtime_error(strText) {}
};
[[noreturn]] void RaiseFatalInternalError(const char* pszText);

namespace ItemFlag
{
inline constexpr uint32_t kRoot = 0x20000000u;
inline constexpr uint32_t kHidden = 0x40000000u;
inline constexpr uint32_t kNoChildDraw = 0x100u;
inline constexpr uint32_t kDisabled = 0x4000u;
inline constexpr uint32_t kPressed = 0x80u;
inline constexpr uint32_t kTakesFocus = 0x8000u;
} // namespace ItemFlag

namespace ValueType
{
inline constexpr int16_t kNone = 0;
inline constexpr int16_t kInteger = 1;
inline constexpr int16_t kReal = 2;
inline constexpr int16_t kString = 3;
} // namespace ValueType

inline constexpr uint32_t kResourceHeaderLength = 256;
inline constexpr uint32_t kItemHeaderLength = 18;
inline constexpr uint32_t kItemFieldLength = 6;
inline constexpr int32_t kMaxItemFields = 19;
inline constexpr uint32_t kNoRecord = 0xFFFFFFFFu;

// A data area a dialog is bound to: bytes with their size, so that a field beyond it reads 0.
struct DataArea
{
    uint8_t* pb = nullptr;
    uint32_t cb = 0;
    explicit operator bool() const { return pb != nullptr; }
};

// A resource block ("RESC", version 5.10): its bytes, header included.
class ResourceBlock
{
public:
    ResourceBlock() = default;
    explicit ResourceBlock(std::vector<uint8_t> ab) : m_ab(std::move(ab)) {}
    // True when the header carries the tag, the version and no second chunk list.
    static bool HeaderIsValid(std::span<const uint8_t> ab);

    std::vector<uint8_t>& Bytes() { return m_ab; }
    const std::vector<uint8_t>& Bytes() const { return m_ab; }
    uint32_t Size() const { return static_cast<uint32_t>(m_ab.size()); }

    // The record header words at an item's offset; -1 (type) or 0 when the bytes are not in the block.
    int16_t ItemType(uint32_t item) const;
    uint16_t RecordSize(uint32_t item) const;
    int16_t ItemNumber(uint32_t item) const;
    int16_t FirstChild(uint32_t item) const { return Word(item, 6); }
    int16_t NextSibling(uint32_t item) const { return Word(item, 8); }
    int16_t NextTab(uint32_t item) const { return Word(item, 10); }
    int16_t PreviousTab(uint32_t item) const { return Word(item, 12); }
    uint16_t RedrawAnchor(uint32_t item) const { return static_cast<uint16_t>(Word(item, 14)); }
    // True when the whole record (header and the size it claims, at least the header) lies in the block.
    bool RecordFits(uint32_t item) const;
    // Fields the record holds: its descriptors that lie inside its own size, at most 19.
    int32_t FieldCount(uint32_t item) const;
    uint8_t* At(uint32_t off) { return m_ab.data() + off; }
    const uint8_t* At(uint32_t off) const { return m_ab.data() + off; }

private:
    int16_t Word(uint32_t item, uint32_t off) const;
    std::vector<uint8_t> m_ab;
};

// Bit fields: bit i of the field is bit (offset + i) of the little-endian bit string at byte position pos.
// Bytes outside [0, cb) read as 0 and are not written.
int32_t ReadBitField(const uint8_t* pb, uint32_t cb, int32_t iBitOffset, int32_t cBits, int64_t iPos,
                     bool bUnsigned);
void WriteBitField(uint8_t* pb, uint32_t cb, int32_t iBitOffset, int32_t cBits, int64_t iPos, int32_t iValue);

struct DialogEvent;

// The record handed to an item handler.
struct ItemMessage
{
    int16_t iCode = 0;
    int16_t cbSize = 24;
    const ResourceBlock* pBlock = nullptr;
    uint32_t dialog = kNoRecord; // offset of the root item
    uint32_t item = kNoRecord;
    int16_t iDialog = -1;
    int16_t iItem = -1;
    int16_t rect[4] = {0, 0, -1, -1};
    // Tail: the input event (261), or the words of 262 and 263.
    DialogEvent* pEvent = nullptr;
    int16_t aiTail[4] = {0, 0, 0, 0};
};

namespace ItemCode
{
inline constexpr int16_t kDraw = 256;
inline constexpr int16_t kInitialise = 257;
inline constexpr int16_t kClose = 258;
inline constexpr int16_t kInput = 261;
inline constexpr int16_t kFocusChange = 262;
inline constexpr int16_t kFocusRequest = 263;
} // namespace ItemCode

class DialogSystem;
using ItemHandler = int32_t (*)(DialogSystem&, ItemMessage&);
inline constexpr int32_t kItemTypeCount = 29;
inline constexpr int32_t kMaxNestedSends = 21;

// The dialog record a message's item belongs to, with the item it names.
struct ItemRef
{
    ResourceBlock* pBlock = nullptr;
    uint32_t item = kNoRecord;
    explicit operator bool() const { return pBlock && item != kNoRecord; }
};

} // namespace Quillomere
