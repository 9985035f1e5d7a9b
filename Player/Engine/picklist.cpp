// The pick list's data block.
#include "Engine/picklist.h"

#include "Engine/bytes.h"

#include <cstring>

namespace Quillomere
{

// Builds the dialog's data as two engine-heap blocks, one of joined texts and one of fixed-size
// entries pointing into it. The constructor sets m_list last, once both allocations have
// succeeded, so Valid() tells whether the whole structure exists. The caller gives Data() and
// DataLength() to the dialog, then asks Chosen(), which scans the flags the dialog left in the
// entries.
PickListBlock::PickListBlock(EngineArena& arena, const std::string& strTitle,
                             const std::vector<std::string>& astrNames, int32_t iCurrent)
    : m_arena(arena), m_cNames(static_cast<uint32_t>(astrNames.size()))
{
    std::string strTexts = strTitle + '\0';
    for (const std::string& str : astrNames)
        strTexts += str + '\0';
    // The two extra entries are the header and the end entry; three names need 8 + 5 * 9 = 53
    // bytes. The 64-bit sum lets the limit check see an oversized list before the size is cut to
    // 32 bits.
    const uint64_t cbList = kPickListPrefix + (uint64_t{m_cNames} + 2) * kPickEntryBytes;
    if (strTexts.size() > kEngineAllocMax || cbList > kEngineAllocMax)
        return;
    m_texts = EngineAlloc(arena, static_cast<uint32_t>(strTexts.size()));
    const EAddr list = m_texts ? EngineAlloc(arena, static_cast<uint32_t>(cbList)) : kNullAddr;
    if (list == kNullAddr)
    {
        EngineFree(arena, m_texts);
        m_texts = kNullAddr;
        return;
    }
    m_list = list;
    std::memcpy(arena.Host(m_texts), strTexts.data(), strTexts.size());
    uint8_t* pb = arena.Host(m_list);
    StoreU32(pb, m_texts);
    uint8_t* pbEntries = pb + kPickListPrefix;
    pbEntries[8] = PickFlag::kSingle;
    // The first name starts after the title and its terminating zero.
    EAddr text = m_texts + static_cast<EAddr>(strTitle.size() + 1);
    for (uint32_t i = 0; i < m_cNames; ++i)
    {
        uint8_t* pbEntry = pbEntries + (i + 1) * kPickEntryBytes;
        StoreU32(pbEntry, text);
        StoreI32(pbEntry + 4, static_cast<int32_t>(i));
        pbEntry[8] = static_cast<int32_t>(i) == iCurrent ? PickFlag::kCurrent : 0;
        text += static_cast<EAddr>(astrNames[i].size() + 1);
    }
}

PickListBlock::~PickListBlock()
{
    EngineFree(m_arena, m_list);
    EngineFree(m_arena, m_texts);
}

uint32_t PickListBlock::DataLength() const
{
    // Leaves out the 8-byte prefix, because Data() already points past it.
    return (m_cNames + 2) * static_cast<uint32_t>(kPickEntryBytes);
}

int32_t PickListBlock::Chosen() const
{
    // The dialog writes only flags, but the entries are read through the oracle all the same.
    const uint8_t* pb = Valid() ? m_arena.Span(Data(), DataLength()) : nullptr;
    // Entry 0 is the header, so name i is read from entry i + 1.
    for (uint32_t i = 0; pb && i < m_cNames; ++i)
        if (pb[(i + 1) * kPickEntryBytes + 8] & PickFlag::kChosen)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace Quillomere
