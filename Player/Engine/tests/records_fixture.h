// Images of record blocks (the 256-byte header, typed records, the end marker) for the tests of the
// preferences' and configuration's records.
#pragma once

#include "Engine/block.h"
#include "Engine/bytes.h"
#include "Engine/enginestate.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace Quillomere::Test
{

using Raw = std::vector<uint8_t>;

// The header, the records {type, data} with their heads, then the end marker unless told not to.
inline Raw RecordBlock(std::initializer_list<std::pair<int16_t, Raw>> records, bool bMarker = true)
{
    Raw ab(kBlockHeaderSize, 0);
    for (const auto& [type, data] : records)
    {
        const size_t at = ab.size();
        ab.resize(at + 4 + data.size());
        StoreI16(&ab[at], type);
        StoreU16(&ab[at + 2], static_cast<uint16_t>(4 + data.size()));
        std::copy(data.begin(), data.end(), ab.begin() + std::ptrdiff_t(at + 4));
    }
    if (bMarker)
        ab.insert(ab.end(), {0xFF, 0xFF, 4, 0});
    return ab;
}

// Puts a block image into a fresh engine allocation (the heap's rounding gives its capacity).
inline void LoadBlock(EngineArena& arena, EAddr& addr, uint32_t& cbUsed, const Raw& ab)
{
    addr = EngineAlloc(arena, static_cast<uint32_t>(ab.size()));
    std::copy(ab.begin(), ab.end(), arena.Host(addr));
    cbUsed = static_cast<uint32_t>(ab.size());
}

inline Raw BlockImage(const EngineArena& arena, EAddr addr, uint32_t cbUsed)
{
    if (addr == kNullAddr)
        return {};
    const uint8_t* pb = arena.Host(addr);
    return {pb, pb + cbUsed};
}

inline uint32_t BlockCapacity(const EngineArena& arena, EAddr addr)
{
    ArenaBlock block;
    return addr != kNullAddr && arena.Find(addr, block) ? block.cb : 0;
}

// Takes every byte the arena has left, so that the next allocation or growth fails; the blocks stay taken.
inline void FillArena(EngineArena& arena)
{
    for (uint32_t cb = 1u << 30; cb >= 256; cb /= 2)
        while (EngineAlloc(arena, cb - 256) != kNullAddr)
        {
        }
}

} // namespace Quillomere::Test
