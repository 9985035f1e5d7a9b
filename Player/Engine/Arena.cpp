// The engine arena: reservation, page commits, best-fit allocation with coalescing, and the bounds oracle.
#include "Engine/Arena.h"

#include "Engine/Bytes.h"

#include <cstring>
#include <sys/mman.h>

namespace Quillomere
{

namespace
{
// Pages are committed in steps of this size, so that a run of small allocations does not call mprotect each.
constexpr uint64_t kCommitStep = 1024 * 1024;
// Offsets are 32-bit EAddr values, so no arena may span more than 4 GiB. The end of a full one,
// 0x100000000, no longer fits an EAddr, which is why ends and m_top are held in 64 bits.
constexpr uint64_t kAddressSpace = 0x100000000ull;
} // namespace

EngineArena::EngineArena(uint64_t cbReserve)
{
    if (cbReserve > kAddressSpace)
        cbReserve = kAddressSpace;
    cbReserve = (cbReserve + kCommitStep - 1) / kCommitStep * kCommitStep;
    // The minimum, 0x110000, is not a multiple of the commit step, so Commit has to clamp its
    // rounded end to the reserve.
    if (cbReserve < kArenaGuardBytes + kCommitStep)
        cbReserve = kArenaGuardBytes + kCommitStep;
    void* pv = mmap(nullptr, cbReserve, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    // On failure the base stays null, and AllocExact then refuses every request.
    if (pv != MAP_FAILED)
    {
        m_pbBase = static_cast<uint8_t*>(pv);
        m_cbReserve = cbReserve;
    }
}

EngineArena::~EngineArena()
{
    if (m_pbBase)
        munmap(m_pbBase, m_cbReserve);
}

// Makes the bytes below cbEnd accessible. The committed end only grows: freed ranges keep their
// pages, so reusing them needs no further call. A first request up to 0x10100 opens 0x10000 to
// 0x100000.
bool EngineArena::Commit(uint64_t cbEnd)
{
    if (cbEnd <= m_cbCommitted)
        return true;
    if (cbEnd > m_cbReserve)
        return false;
    uint64_t cbNew = (cbEnd + kCommitStep - 1) / kCommitStep * kCommitStep;
    if (cbNew > m_cbReserve)
        cbNew = m_cbReserve;
    // The guard bytes stay inaccessible: a stray host access through Host(0) faults at once.
    uint64_t cbFrom = m_cbCommitted < kArenaGuardBytes ? kArenaGuardBytes : m_cbCommitted;
    if (mprotect(m_pbBase + cbFrom, cbNew - cbFrom, PROT_READ | PROT_WRITE) != 0)
        return false;
    m_cbCommitted = cbNew;
    return true;
}

// Keeps three rules: both free maps hold the same ranges, no two free ranges touch, and none ends
// at m_top.
void EngineArena::AddFree(EAddr addr, uint32_t cb)
{
    // Merge with the free neighbours on both sides.
    auto itNext = m_freeByAddr.lower_bound(addr);
    if (itNext != m_freeByAddr.begin())
    {
        auto itPrev = std::prev(itNext);
        if (uint64_t{itPrev->first} + itPrev->second == addr)
        {
            addr = itPrev->first;
            cb += itPrev->second;
            RemoveFree(itPrev);
        }
    }
    itNext = m_freeByAddr.lower_bound(addr);
    if (itNext != m_freeByAddr.end() && uint64_t{addr} + cb == itNext->first)
    {
        cb += itNext->second;
        RemoveFree(itNext);
    }
    // A range that reaches the top lowers it instead of being recorded. With 0x10000..0x10100 free
    // and m_top at 0x10200, freeing the block at 0x10100 merges the two and puts m_top back to
    // 0x10000.
    if (uint64_t{addr} + cb == m_top)
    {
        m_top = addr;
        return;
    }
    m_freeByAddr.emplace(addr, cb);
    m_freeBySize.emplace(cb, addr);
}

void EngineArena::RemoveFree(std::map<EAddr, uint32_t>::iterator it)
{
    // The size entry goes first because its key is read through the iterator, which the second
    // erase invalidates.
    m_freeBySize.erase({it->second, it->first});
    m_freeByAddr.erase(it);
}

EAddr EngineArena::AllocExact(uint32_t cb)
{
    if (!m_pbBase || cb == 0 || (cb & 255) != 0)
        return kNullAddr;
    EAddr addr = kNullAddr;
    // Finds the smallest range that fits, and the lowest address among equal sizes.
    auto itFit = m_freeBySize.lower_bound({cb, 0});
    if (itFit != m_freeBySize.end())
    {
        addr = itFit->second;
        uint32_t cbFree = itFit->first;
        RemoveFree(m_freeByAddr.find(addr));
        // The remainder needs no merging: the range was already merged, so what follows it is a
        // live block.
        if (cbFree > cb)
        {
            m_freeByAddr.emplace(addr + cb, cbFree - cb);
            m_freeBySize.emplace(cbFree - cb, addr + cb);
        }
    }
    else
    {
        // Commit runs before m_top moves, so a failure leaves the arena's bookkeeping unchanged.
        if (m_top + cb > m_cbReserve || !Commit(m_top + cb))
            return kNullAddr;
        addr = static_cast<EAddr>(m_top);
        m_top += cb;
    }
    // Recycled ranges still hold their former contents.
    std::memset(m_pbBase + addr, 0, cb);
    m_live.emplace(addr, cb);
    m_cbInUse += cb;
    return addr;
}

bool EngineArena::FreeBlock(EAddr addr)
{
    auto it = m_live.find(addr);
    if (it == m_live.end())
        return false;
    // The size is read before the erase invalidates the iterator. A second free of the same
    // address finds no entry and returns false, unless the address has been handed out again.
    uint32_t cb = it->second;
    m_live.erase(it);
    m_cbInUse -= cb;
    AddFree(addr, cb);
    return true;
}

EAddr EngineArena::ReallocExact(EAddr addr, uint32_t cb)
{
    auto it = m_live.find(addr);
    if (it == m_live.end() || cb == 0 || (cb & 255) != 0)
        return kNullAddr;
    uint32_t cbOld = it->second;
    if (cb <= cbOld)
    {
        if (cb < cbOld)
        {
            it->second = cb;
            m_cbInUse -= cbOld - cb;
            AddFree(addr + cb, cbOld - cb);
        }
        return addr;
    }
    // Grow in place when the bytes after the block are free or fresh.
    uint64_t end = uint64_t{addr} + cbOld;
    uint32_t cbMore = cb - cbOld;
    // If the block ends at 4 GiB the cast gives 0, which matches no free range because the guard
    // bytes are never freed.
    auto itFree = m_freeByAddr.find(static_cast<EAddr>(end));
    if (itFree != m_freeByAddr.end() && itFree->second >= cbMore)
    {
        uint32_t cbFree = itFree->second;
        // Growing 0x10000 from 0x100 to 0x300 bytes with 0x300 free behind it takes 0x200 and
        // gives 0x100 back at 0x10300.
        RemoveFree(itFree);
        if (cbFree > cbMore)
            AddFree(static_cast<EAddr>(end + cbMore), cbFree - cbMore);
    }
    else if (end == m_top && m_top + cbMore <= m_cbReserve && Commit(m_top + cbMore))
        m_top += cbMore;
    else
    {
        // Old and new block exist together until the copy is done, so the move needs room for
        // both; if it fails, the old one is untouched.
        EAddr addrNew = AllocExact(cb);
        if (addrNew == kNullAddr)
            return kNullAddr;
        std::memcpy(m_pbBase + addrNew, m_pbBase + addr, cbOld);
        FreeBlock(addr);
        return addrNew;
    }
    std::memset(m_pbBase + end, 0, cbMore);
    it->second = cb;
    m_cbInUse += cbMore;
    return addr;
}

bool EngineArena::Find(EAddr addr, ArenaBlock& block) const
{
    // The candidate is the last block starting at or below addr. With blocks of 0x100 bytes at
    // 0x10000 and 0x10200, address 0x10150 steps back to the first, lies past its end and is
    // refused.
    auto it = m_live.upper_bound(addr);
    if (it == m_live.begin())
        return false;
    --it;
    if (uint64_t{addr} >= uint64_t{it->first} + it->second)
        return false;
    block.addr = it->first;
    block.cb = it->second;
    return true;
}

bool EngineArena::Contains(EAddr addr, uint32_t cb) const
{
    ArenaBlock block;
    if (!Find(addr, block))
        return false;
    // The sums are 64-bit so that a huge cb cannot wrap round: 0x10000 + 0xFFFFFFFF would be
    // 0xFFFF in 32 bits and pass.
    return uint64_t{addr} + cb <= uint64_t{block.addr} + block.cb;
}

uint8_t* EngineArena::Span(EAddr addr, uint32_t cb)
{
    return Contains(addr, cb) ? m_pbBase + addr : nullptr;
}

const uint8_t* EngineArena::Span(EAddr addr, uint32_t cb) const
{
    return Contains(addr, cb) ? m_pbBase + addr : nullptr;
}

EAddr EngineArena::AddressOf(const uint8_t* pb) const
{
    // Tests only the reservation, not whether a live block holds the byte. The base itself gives
    // 0, the same as null.
    if (!m_pbBase || pb < m_pbBase || pb >= m_pbBase + m_cbReserve)
        return kNullAddr;
    return static_cast<EAddr>(pb - m_pbBase);
}

bool EngineArena::Read8(EAddr addr, uint8_t& u) const
{
    const uint8_t* pb = Span(addr, 1);
    if (!pb)
        return false;
    u = *pb;
    return true;
}

bool EngineArena::Read16(EAddr addr, uint16_t& u) const
{
    // The whole cell must fit, so reading at a block's last byte fails and leaves u unchanged. Odd
    // addresses work, since the value is put together from single bytes.
    const uint8_t* pb = Span(addr, 2);
    if (!pb)
        return false;
    u = LoadU16(pb);
    return true;
}

bool EngineArena::Read32(EAddr addr, uint32_t& u) const
{
    const uint8_t* pb = Span(addr, 4);
    if (!pb)
        return false;
    u = LoadU32(pb);
    return true;
}

bool EngineArena::Write8(EAddr addr, uint8_t u)
{
    uint8_t* pb = Span(addr, 1);
    if (!pb)
        return false;
    *pb = u;
    return true;
}

bool EngineArena::Write16(EAddr addr, uint16_t u)
{
    uint8_t* pb = Span(addr, 2);
    if (!pb)
        return false;
    StoreU16(pb, u);
    return true;
}

bool EngineArena::Write32(EAddr addr, uint32_t u)
{
    // All four bytes are checked before the first is stored, so a refused write changes nothing.
    uint8_t* pb = Span(addr, 4);
    if (!pb)
        return false;
    StoreU32(pb, u);
    return true;
}

EAddr EngineAlloc(EngineArena& arena, uint32_t cb)
{
    if (cb > kEngineAllocMax)
        return kNullAddr;
    // A size of 0 yields a 256-byte block, and 256 yields 512. The largest accepted size becomes
    // 0x7FFFFF00.
    return arena.AllocExact(EngineBlockSize(cb));
}

EAddr EngineRealloc(EngineArena& arena, EAddr addr, uint32_t cb)
{
    if (cb > kEngineAllocMax)
        return kNullAddr;
    if (addr == kNullAddr)
        return arena.AllocExact(EngineBlockSize(cb));
    // A size of 0 does not free the block but resizes it to 256 bytes.
    return arena.ReallocExact(addr, EngineBlockSize(cb));
}

int32_t EngineFree(EngineArena& arena, EAddr addr)
{
    // An address that starts no live block changes nothing, and the result is still 0.
    if (addr != kNullAddr)
        arena.FreeBlock(addr);
    return 0;
}

} // namespace Quillomere
