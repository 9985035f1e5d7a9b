// The engine arena: the heap's rounding, the bounds oracle, reuse of freed blocks and checked access.
#include "Engine/Arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Quillomere
{
namespace
{

// These tests pin down the arena's contract through its public calls: EngineAlloc, EngineFree and
// EngineRealloc change the heap, while Find, Span and the checked reads and writes show what it
// then holds. Every test builds its own arena, so none depends on another's blocks. Sizes follow
// one rule throughout: the request is rounded down to a multiple of 256 and 256 is added, so 300
// becomes 512 and 256 becomes 512 too. Several expected addresses also rely on fresh blocks lying
// next to each other.
TEST(EngineHeap, RoundsDownToAMultipleOf256AndAddsOneMore)
{
    EngineArena arena;
    struct Case
    {
        uint32_t cbAsked;
        uint32_t cbBlock;
    };
    for (Case c : {Case{0, 256}, Case{1, 256}, Case{255, 256}, Case{256, 512}, Case{300, 512}, Case{511, 512},
                   Case{4096, 4352}})
    {
        EAddr addr = EngineAlloc(arena, c.cbAsked);
        ASSERT_NE(addr, kNullAddr) << c.cbAsked;
        ArenaBlock block;
        ASSERT_TRUE(arena.Find(addr, block));
        EXPECT_EQ(block.addr, addr);
        EXPECT_EQ(block.cb, c.cbBlock) << "asked " << c.cbAsked;
    }
}

TEST(EngineHeap, SizesAboveTheLimitGiveNullWithoutAllocating)
{
    EngineArena arena;
    // The limit is tested on the size asked for. The later request, 0x7FFFFEFF, is below it and
    // rounds to 0x7FFFFF00, so there it is the reservation that refuses.
    EXPECT_EQ(EngineAlloc(arena, 0x7FFFFF00), kNullAddr);
    EXPECT_EQ(EngineAlloc(arena, 0xFFFFFFFF), kNullAddr);
    EXPECT_EQ(arena.BlockCount(), 0u);
    // More than the reservation holds is refused too, and the arena still works afterwards.
    EXPECT_EQ(EngineAlloc(arena, 0x7FFFFEFF), kNullAddr);
    EXPECT_NE(EngineAlloc(arena, 16), kNullAddr);
}

TEST(EngineHeap, NeverHandsOutTheFirst64KiB)
{
    EngineArena arena;
    for (int i = 0; i < 8; ++i)
        EXPECT_GE(EngineAlloc(arena, 10), kArenaGuardBytes);
}

TEST(EngineHeap, BlocksStartZeroed)
{
    EngineArena arena;
    EAddr a = EngineAlloc(arena, 100);
    // The fill covers all 256 bytes that a request for 100 receives, so the later check also
    // proves the rounding slack is cleared.
    std::memset(arena.Host(a), 0xAB, 256);
    EngineFree(arena, a);
    EAddr b = EngineAlloc(arena, 100);
    // The test needs the same address back; a different block could be zero without ever having
    // been dirtied.
    ASSERT_EQ(b, a);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(arena.Host(b)[i], 0) << i;
}

TEST(EngineHeap, FreedBlocksAreReusedAndNeighboursMerge)
{
    EngineArena arena;
    EAddr a = EngineAlloc(arena, 0);
    EAddr b = EngineAlloc(arena, 0);
    EAddr c = EngineAlloc(arena, 0);
    // A live block after c keeps the hole from joining the free space behind it, so the hole is
    // exactly three blocks long.
    EAddr keep = EngineAlloc(arena, 0);
    (void)keep;
    EXPECT_EQ(EngineFree(arena, a), 0);
    EXPECT_EQ(EngineFree(arena, c), 0);
    // Freeing the middle block last makes it merge with a free neighbour on both sides at once.
    EXPECT_EQ(EngineFree(arena, b), 0);
    // The three freed neighbours now make one 768-byte hole that a 700-byte block fits exactly.
    EXPECT_EQ(EngineAlloc(arena, 600), a);
    EXPECT_EQ(arena.BytesInUse(), 768u + 256u);
}

TEST(EngineHeap, FreeingNullOrAStrangerChangesNothing)
{
    EngineArena arena;
    EAddr a = EngineAlloc(arena, 10);
    EXPECT_EQ(EngineFree(arena, kNullAddr), 0);
    // An address inside a block does not name it: a free needs the exact start.
    EXPECT_EQ(EngineFree(arena, a + 8), 0);
    EXPECT_EQ(arena.BlockCount(), 1u);
    EngineFree(arena, a);
    EngineFree(arena, a); // a second free of the same block is ignored
    EXPECT_EQ(arena.BlockCount(), 0u);
}

TEST(EngineHeap, ReallocKeepsContentsAndRoundsLikeAlloc)
{
    EngineArena arena;
    EAddr a = EngineAlloc(arena, 10);
    EAddr blocker = EngineAlloc(arena, 10); // forces a move when a grows
    for (int i = 0; i < 256; ++i)
        arena.Host(a)[i] = static_cast<uint8_t>(i);
    // 1000 rounds to 768 + 256 = 1024, which cannot fit in place because the blocker follows a.
    EAddr b = EngineRealloc(arena, a, 1000);
    ASSERT_NE(b, kNullAddr);
    ArenaBlock block;
    ASSERT_TRUE(arena.Find(b, block));
    EXPECT_EQ(block.cb, 1024u);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(arena.Host(b)[i], i);
    // The part gained by growing must read as zero, just as a new block does.
    for (int i = 256; i < 1024; ++i)
        ASSERT_EQ(arena.Host(b)[i], 0);
    EXPECT_NE(b, a);
    EXPECT_FALSE(arena.Find(a, block));
    // Shrinking keeps the start; null allocates afresh.
    EXPECT_EQ(EngineRealloc(arena, b, 0), b);
    ASSERT_TRUE(arena.Find(b, block));
    EXPECT_EQ(block.cb, 256u);
    EXPECT_NE(EngineRealloc(arena, kNullAddr, 5), kNullAddr);
    (void)blocker;
}

TEST(EngineHeap, ReallocThatCannotGrowLeavesTheBlockAlone)
{
    EngineArena arena(4 * 1024 * 1024);
    EAddr a = EngineAlloc(arena, 10);
    arena.Host(a)[0] = 42;
    // Three refusals follow: a size at the limit, a size larger than this 4 MiB arena, and an
    // address that is not a block's start. After each the caller still owns the old block.
    EXPECT_EQ(EngineRealloc(arena, a, 0x7FFFFF00), kNullAddr);
    EXPECT_EQ(EngineRealloc(arena, a, 64 * 1024 * 1024), kNullAddr);
    EXPECT_EQ(EngineRealloc(arena, a + 4, 100), kNullAddr);
    ArenaBlock block;
    ASSERT_TRUE(arena.Find(a, block));
    EXPECT_EQ(block.cb, 256u);
    EXPECT_EQ(arena.Host(a)[0], 42);
}

TEST(BoundsOracle, AnswersWhichBlockHoldsAnAddress)
{
    EngineArena arena;
    // 300 rounds to 512, so a + 511 is the last byte that belongs to a.
    EAddr a = EngineAlloc(arena, 300);
    EAddr b = EngineAlloc(arena, 0);
    ArenaBlock block;
    struct Case
    {
        EAddr addr;
        bool bFound;
        EAddr addrBlock;
    };
    // The expectation for a + 512 is computed, because that address is found only when b directly
    // follows a.
    for (Case c :
         {Case{a, true, a}, Case{a + 511, true, a}, Case{a + 512, b == a + 512, b}, Case{b + 255, true, b},
          Case{b + 256, false, 0}, Case{a - 1, false, 0}, Case{0, false, 0}, Case{0xFFFFFFFF, false, 0}})
    {
        EXPECT_EQ(arena.Find(c.addr, block), c.bFound) << std::hex << c.addr;
        if (c.bFound)
        {
            EXPECT_EQ(block.addr, c.addrBlock);
        }
    }
    EngineFree(arena, b);
    EXPECT_FALSE(arena.Find(b, block));
}

TEST(BoundsOracle, SpansMustLieInsideOneBlock)
{
    EngineArena arena;
    EAddr a = EngineAlloc(arena, 0);
    EAddr b = EngineAlloc(arena, 0);
    // The straddling cases below mean something only if the two blocks touch.
    ASSERT_EQ(b, a + 256);
    EXPECT_NE(arena.Span(a, 256), nullptr);
    EXPECT_EQ(arena.Span(a + 1, 256), nullptr);       // runs one byte into the neighbour
    EXPECT_EQ(arena.Span(a + 255, 2), nullptr);       // straddles two live blocks
    EXPECT_EQ(arena.Span(0xFFFFFFF0, 0x20), nullptr); // wraps the 32-bit space
    EXPECT_NE(arena.Span(a + 255, 1), nullptr);
}

TEST(BoundsOracle, CheckedAccessIsLittleEndianAndRefusesStrayCells)
{
    EngineArena arena;
    EAddr a = EngineAlloc(arena, 0);
    ASSERT_TRUE(arena.Write32(a + 4, 0x11223344));
    EXPECT_EQ(arena.Host(a)[4], 0x44);
    EXPECT_EQ(arena.Host(a)[7], 0x11);
    uint16_t u16 = 0;
    // The write stored the bytes 44 33 22 11 from a + 4, so the two at a + 5 are 33 22, which read
    // low byte first as 0x2233.
    ASSERT_TRUE(arena.Read16(a + 5, u16));
    EXPECT_EQ(u16, 0x2233);
    uint32_t u32 = 0;
    // Four bytes from offset 254 would end at 258, past the 256-byte block.
    EXPECT_FALSE(arena.Read32(a + 254, u32));
    EXPECT_FALSE(arena.Write16(a + 255, 1));
    EXPECT_FALSE(arena.Write8(a + 256, 1));
    EXPECT_FALSE(arena.Read8(100, *reinterpret_cast<uint8_t*>(&u16)));
}

TEST(BoundsOracle, AManyBlockChurnKeepsTheMapConsistent)
{
    EngineArena arena;
    std::vector<std::pair<EAddr, uint32_t>> live;
    // A fixed seed makes the sequence of allocations and frees the same on every run, so a failure
    // can be repeated.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u; };
    for (int step = 0; step < 4000; ++step)
    {
        if (live.empty() || next() % 3 != 0)
        {
            uint32_t cb = next() % 5000;
            EAddr addr = EngineAlloc(arena, cb);
            ASSERT_NE(addr, kNullAddr);
            // The whole rounded block is filled with a byte taken from its address, so a block
            // that overlaps another leaves a wrong value in it.
            std::memset(arena.Host(addr), static_cast<int>(addr >> 8), EngineBlockSize(cb));
            live.push_back({addr, EngineBlockSize(cb)});
        }
        else
        {
            size_t i = next() % live.size();
            EngineFree(arena, live[i].first);
            live.erase(live.begin() + static_cast<ptrdiff_t>(i));
        }
    }
    uint64_t cbTotal = 0;
    for (auto [addr, cb] : live)
    {
        ArenaBlock block;
        // Looking up the last byte checks the block's extent as well as its start.
        ASSERT_TRUE(arena.Find(addr + cb - 1, block));
        EXPECT_EQ(block.addr, addr);
        EXPECT_EQ(block.cb, cb);
        EXPECT_EQ(arena.Host(addr)[cb - 1], static_cast<uint8_t>(addr >> 8)) << "a block was overwritten";
        cbTotal += cb;
    }
    EXPECT_EQ(arena.BytesInUse(), cbTotal);
}

} // namespace
} // namespace Quillomere
