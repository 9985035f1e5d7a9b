// Motion and collision of a world of n driven, falling boxes among n still ones: object steps per second.
#include "Engine/collision.h"
#include "Engine/motion.h"
#include "Engine/world.h"
#include "Engine/worldbuilder.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace Quillomere
{
namespace
{

// Builds the data of a motion sub-record without its 4-byte chunk head; the fields not set here
// stay 0.
ByteVector MoverRecord()
{
    ByteVector ab(MotionField::kLength - 4, 0);
    // MotionField offsets count from the chunk's start, head included, while this buffer starts
    // after the head; hence the 4 taken off.
    const auto i32 = [&](uint32_t off, int32_t v) { std::memcpy(ab.data() + off - 4, &v, 4); };
    const auto i16 = [&](uint32_t off, int16_t v) { std::memcpy(ab.data() + off - 4, &v, 2); };
    i32(MotionField::kType, static_cast<int32_t>(MotionType::kOn));
    i16(MotionField::kGravity, 10);
    i16(MotionField::kInitialGravity, 10);
    i16(MotionField::kClimb, 50);
    i32(MotionField::kDrive, 20);
    i32(MotionField::kDrive + 8, 7);
    i16(MotionField::kRestitution + 2, 8000);
    return ab;
}

void MotionStep(benchmark::State& st)
{
    const int32_t n = static_cast<int32_t>(st.range(0));
    WorldBuilder wb;
    const ByteVector mover = MoverRecord();
    // Object numbers start at 1 because 0 is the root. The first n objects are the still ones, so
    // both halves can share one grid index.
    for (int32_t i = 0; i < 2 * n; ++i)
    {
        // Still boxes on a grid, a mover above each of them.
        const bool bMover = i >= n;
        // Object n + k gets the same k as still box k and so the same x and z.
        const int32_t k = bMover ? i - n : i;
        ObjectSpec& o = wb.Add(static_cast<uint16_t>(i + 1), 0);
        // Rows of 32 with 300 between origins leave gaps of 200 between boxes of 100. For example,
        // k = 33 lands at x 300, z 300.
        o.aiPosition[0] = (k % 32) * 300;
        o.aiPosition[1] = bMover ? 400 + (k % 7) * 50 : 0;
        o.aiPosition[2] = (k / 32) * 300;
        o.aiSize[0] = o.aiSize[1] = o.aiSize[2] = 100;
        if (bMover)
            wb.Sub(static_cast<uint16_t>(i + 1), kSubMotion, mover);
    }
    const ByteVector ab = wb.WorldBlock();
    EngineState state(256 * 1024 * 1024);
    EAddr world = EngineAlloc(state.arena, static_cast<uint32_t>(ab.size()));
    std::memcpy(state.arena.Host(world), ab.data(), ab.size());
    // The block's address and size go into the state before InitWorld; CollisionTests also takes
    // its address range from world.block.
    state.world.block = world;
    state.world.cbData = static_cast<uint32_t>(ab.size());
    if (InitWorld(state, world, state.world.cbData) != 0)
    {
        st.SkipWithError(state.strError.c_str());
        return;
    }
    EngineMotion motion(state);
    const EAddr root = state.ObjectHead(0);
    // The world is not put back between iterations, so a step starts from where the one before
    // left the movers.
    for (auto _ : st)
        motion.RunMotion(root);
    // Only the n movers count as items, while the counter below reports all 2n objects.
    st.SetItemsProcessed(st.iterations() * n);
    st.counters["objects"] = 2.0 * n;
}
BENCHMARK(MotionStep)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Quillomere
