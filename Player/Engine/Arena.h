// The engine arena: one reserved address range whose 32-bit offsets are the engine's pointers, its
// allocator, and the bounds oracle that every world- or program-controlled dereference goes through.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace Quillomere
{

// An engine address: a byte offset from the arena's base. 0 is the null pointer.
using EAddr = uint32_t;
inline constexpr EAddr kNullAddr = 0;

// The first bytes of the arena are never handed out, so that small numbers mistaken for addresses (a null
// pointer plus a field offset, an object number) never name live memory.
inline constexpr uint32_t kArenaGuardBytes = 0x10000;
// Virtual space reserved by default; pages are committed only as allocations reach them.
inline constexpr uint64_t kArenaDefaultReserve = 512ull * 1024 * 1024;
// The largest size EngineAlloc takes: above it the rounding would overflow the 31-bit size.
inline constexpr uint32_t kEngineAllocMax = 0x7FFFFEFF;

// Every block is rounded down to a multiple of 256 and then grows by 256, so it is always larger than asked.
constexpr uint32_t EngineBlockSize(uint32_t cb) noexcept
{
    return (cb & ~uint32_t{255}) + 256;
}

// One allocation as the oracle knows it.
struct ArenaBlock
{
    EAddr addr = kNullAddr;
    uint32_t cb = 0;
};

class EngineArena
{
public:
    explicit EngineArena(uint64_t cbReserve = kArenaDefaultReserve);
    ~EngineArena();
    EngineArena(const EngineArena&) = delete;
    EngineArena& operator=(const EngineArena&) = delete;

    // A block of exactly cb bytes (a multiple of 256), zero-filled; null when the arena is full.
    EAddr AllocExact(uint32_t cb);
    // Frees a live block; false (and nothing changes) for an address that does not start one.
    bool FreeBlock(EAddr addr);
    // Resizes a live block to cb bytes (a multiple of 256), keeping its contents and zero-filling what grows;
    // null (the block unchanged) when there is no room.
    EAddr ReallocExact(EAddr addr, uint32_t cb);

    // The oracle: the live block that holds addr, or false.
    bool Find(EAddr addr, ArenaBlock& block) const;
    // True when [addr, addr + cb) lies inside one live block.
    bool Contains(EAddr addr, uint32_t cb) const;
    // The host bytes of [addr, addr + cb) when they lie inside one live block, else null. cb 0 asks only that
    // addr lies inside a block.
    uint8_t* Span(EAddr addr, uint32_t cb);
    const uint8_t* Span(EAddr addr, uint32_t cb) const;
    // The host bytes of a block the engine itself allocated and sized; no oracle look-up. Only for addresses
    // the engine holds, never for ones read from a world or a program.
    uint8_t* Host(EAddr addr) { return m_pbBase + addr; }
    const uint8_t* Host(EAddr addr) const { return m_pbBase + addr; }
    // The engine address of host bytes inside the arena (null for bytes outside it).
    EAddr AddressOf(const uint8_t* pb) const;

    // Checked little-endian access through the oracle; false when the cell is not inside one block.
    bool Read8(EAddr addr, uint8_t& u) const;
    bool Read16(EAddr addr, uint16_t& u) const;
    bool Read32(EAddr addr, uint32_t& u) const;
    bool Write8(EAddr addr, uint8_t u);
    bool Write16(EAddr addr, uint16_t u);
    bool Write32(EAddr addr, uint32_t u);

    size_t BlockCount() const { return m_live.size(); }
    uint64_t BytesInUse() const { return m_cbInUse; }

private:
    bool Commit(uint64_t cbEnd);
    void AddFree(EAddr addr, uint32_t cb);
    void RemoveFree(std::map<EAddr, uint32_t>::iterator it);

    uint8_t* m_pbBase = nullptr;
    uint64_t m_cbReserve = 0;
    uint64_t m_cbCommitted = 0;
    uint64_t m_top = kArenaGuardBytes;
    uint64_t m_cbInUse = 0;
    std::map<EAddr, uint32_t> m_live;
    std::map<EAddr, uint32_t> m_freeByAddr;
    std::set<std::pair<uint32_t, EAddr>> m_freeBySize;
};

// The engine heap of the player: every engine allocation goes through these.
// EngineAlloc: (size & ~255) + 256 bytes, zero-filled; null for a size above 0x7FFFFEFF or when the arena is
// full.
EAddr EngineAlloc(EngineArena& arena, uint32_t cb);
// Same rounding; a null block is allocated afresh. A size above 0x7FFFFEFF, an address that is not a live
// block, or a full arena gives null and leaves the block as it was.
EAddr EngineRealloc(EngineArena& arena, EAddr addr, uint32_t cb);
// Frees a non-null block; 0.
int32_t EngineFree(EngineArena& arena, EAddr addr);

} // namespace Quillomere
