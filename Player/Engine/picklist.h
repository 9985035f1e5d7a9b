// The pick list's data: the block that PickList hands the pick-list dialog "EDIT_PICKLIST" and reads the
// choice back from, and the flags of its entries.
#pragma once

#include "Engine/arena.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere
{

namespace PickFlag
{
// Header flags.
inline constexpr uint8_t kSingle = 0x01;
inline constexpr uint8_t kFilter = 0x04;
// Item flags.
inline constexpr uint8_t kChosen = 0x02;
inline constexpr uint8_t kCurrent = 0x04;
} // namespace PickFlag

inline constexpr size_t kPickEntryBytes = 9;
// Before the entries: the u32 address of the title text, then 4 spare bytes.
inline constexpr uint32_t kPickListPrefix = 8;
inline constexpr const char* kPickListDialog = "EDIT_PICKLIST";

// A single-choice pick list in the engine heap: the prefix, then 9-byte entries {u32 text address, i32
// number, u8 flags}: the header entry (its flags at 8), one entry per name numbered from 0 (the current one
// marked), and an entry with a null text. The texts live in a block of their own. Both blocks go with it.
class PickListBlock
{
public:
    PickListBlock(EngineArena& arena, const std::string& strTitle, const std::vector<std::string>& astrNames,
                  int32_t iCurrent);
    ~PickListBlock();
    PickListBlock(const PickListBlock&) = delete;
    PickListBlock& operator=(const PickListBlock&) = delete;

    // False when the engine had no memory for it.
    bool Valid() const { return m_list != kNullAddr; }
    // The dialog's data: the header entry's address, and the bytes from there to the end entry's last.
    EAddr Data() const { return m_list + kPickListPrefix; }
    uint32_t DataLength() const;
    // The number of the first entry the dialog marked chosen, or -1.
    int32_t Chosen() const;

private:
    EngineArena& m_arena;
    EAddr m_list = kNullAddr;
    EAddr m_texts = kNullAddr;
    uint32_t m_cNames = 0;
};

} // namespace Quillomere
