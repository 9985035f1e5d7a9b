// Shape-point edits and positional sound starts in a world of 200 objects: calls per second.
#include "Engine/headlessengine.h"
#include "Engine/worldbuilder.h"
#include "Rxl/enginebinding.h"
#include "Rxl/tests/assembler/rxlassembler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace Quillomere;

namespace
{

// A world of 200 objects of shape 0 (one box point), opened from a block set in a temporary folder.
struct MediaWorld
{
    MediaWorld()
    {
        char folder[] = "/tmp/rxl-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        path = folder;
        WorldBuilder wb;
        for (uint16_t n = 1; n <= 200; ++n)
        {
            ObjectSpec& o = wb.Add(n, 0);
            o.aiPosition[0] = 10 * n;
            o.aiPosition[2] = 500;
        }
        ShapeSpec shape;
        shape.points.push_back({0, 0, 0});
        wb.Shape(shape);
        std::string strError;
        if (!wb.WriteSet(path, strError) || engine.Open(path) != 0)
            std::abort();
    }
    ~MediaWorld() { std::filesystem::remove_all(path); }

    // Runs the code 100 times as a program of object 1.
    int16_t Run(const std::vector<uint8_t>& code)
    {
        const std::vector<uint8_t> chunk = RxlChunk(RxlPrograms::kMain, code);
        EngineArena& arena = engine.State().arena;
        const EAddr at = EngineAlloc(arena, static_cast<uint32_t>(chunk.size()));
        std::copy(chunk.begin(), chunk.end(), arena.Host(at));
        RxlInterpreter& machine = rxl.Interpreter();
        machine.Machine().currentObject = 1;
        int16_t status = 0;
        for (int i = 0; i < 100; ++i)
            status = machine.RunProgram(at, 4);
        EngineFree(arena, at);
        return status;
    }

    std::string path;
    HeadlessEngine engine{64, 32, 64 * 1024 * 1024};
    RxlEngineBinding rxl{engine.State()};
};

template <typename Build>
void Calls(benchmark::State& state, Build build)
{
    MediaWorld world;
    RxlAssembler a;
    build(a);
    a.Op("end");
    for (auto _ : state)
        if (world.Run(a.Code()) != RxlStatus::kEnded)
            state.SkipWithError("the program fails");
    state.counters["calls/s"] =
        benchmark::Counter(100.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Every call marks the objects of the shape for drawing, which walks the object numbers.
void SetShapePoint(benchmark::State& state)
{
    Calls(state, [](RxlAssembler& a) { a.Object(1).Int(8).Int(1).Int(5).Int(5).Int(5).Op("setppos"); });
}
BENCHMARK(SetShapePoint)->Unit(benchmark::kMicrosecond);

// The same call for a point the shape does not have: what the edit costs without the marking.
void SetShapePointOutOfRange(benchmark::State& state)
{
    Calls(state, [](RxlAssembler& a) { a.Object(1).Int(9).Int(1).Int(5).Int(5).Int(5).Op("setppos"); });
}
BENCHMARK(SetShapePointOutOfRange)->Unit(benchmark::kMicrosecond);

void StartPositionalSound(benchmark::State& state)
{
    Calls(state, [](RxlAssembler& a) { a.Int(1).Int(60).Int(-256).Int(0).Id(368).Op("drop"); });
}
BENCHMARK(StartPositionalSound)->Unit(benchmark::kMicrosecond);

} // namespace
