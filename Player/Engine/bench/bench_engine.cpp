// The engine's hot look-ups: the bounds oracle among many blocks, and indexing a world of many objects.
#include "Engine/world.h"
#include "Engine/worldbuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace Quillomere
{
namespace
{

// Measures the address look-up behind Span for 100 to 100000 live blocks. The blocks are allocated
// before the timed loop, so only the look-up counts.
void OracleLookUp(benchmark::State& st)
{
    EngineArena arena;
    std::vector<EAddr> blocks;
    // Sizes run from 16 to 915 bytes, so the 4 bytes read at offset 8 below fit even the smallest
    // block.
    for (int64_t i = 0; i < st.range(0); ++i)
        blocks.push_back(EngineAlloc(arena, static_cast<uint32_t>(16 + (i * 37) % 900)));
    size_t i = 0;
    for (auto _ : st)
    {
        // An address 8 bytes into a block makes the look-up find the block that contains it, not
        // just one that starts there.
        benchmark::DoNotOptimize(arena.Span(blocks[i] + 8, 4));
        // 7919 is prime and shares no factor with the block counts, so the stride reaches every
        // block before it repeats one, in a scattered order.
        i = (i + 7919) % blocks.size();
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(OracleLookUp)->Arg(100)->Arg(10000)->Arg(100000);

void IndexWorld(benchmark::State& st)
{
    WorldBuilder wb;
    for (int64_t n = 1; n <= st.range(0); ++n)
    {
        wb.Add(static_cast<uint16_t>(n), static_cast<uint16_t>(n <= 10 ? 0 : 1 + n % 10));
        // 26 data bytes and the 4-byte chunk head make the 30 bytes of kPlacementLength.
        wb.Sub(static_cast<uint16_t>(n), 3, std::vector<uint8_t>(26, 0));
    }
    ByteVector ab = wb.WorldBlock();
    EngineState state;
    EAddr world = EngineAlloc(state.arena, static_cast<uint32_t>(ab.size()));
    std::memcpy(state.arena.Host(world), ab.data(), ab.size());
    for (auto _ : st)
        benchmark::DoNotOptimize(InitWorld(state, world, static_cast<uint32_t>(ab.size())));
    st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(IndexWorld)->Arg(100)->Arg(5000);

} // namespace
} // namespace Quillomere
