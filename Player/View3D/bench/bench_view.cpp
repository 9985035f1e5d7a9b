// Whole frames at 640 x 480 on the 8-bit memory display: view building, facets and the software fill
// together, first for 5000 flat facets in view, then with lights, clipping and depth ordering on at 1,000 to
// 20,000 facets; and the depth ordering alone over growing numbers of nodes.
#include "Engine/bytes.h"
#include "Engine/headlessengine.h"
#include "Engine/worldbuilder.h"
#include "View3D/viewbinding.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <filesystem>
#include <unistd.h>

namespace Quillomere
{
namespace
{

void FlatFacetFrames(benchmark::State& st)
{
    // A grid of 11 x 11 points on the object's near face, 200 triangles, facing the eye.
    ShapeSpec grid;
    grid.strName = "grid";
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 10; ++i)
            grid.points.push_back({static_cast<int16_t>(i * 1638), static_cast<int16_t>(j * 1638), 0});
    for (int j = 0; j < 10; ++j)
        for (int i = 0; i < 10; ++i)
        {
            uint16_t a = static_cast<uint16_t>(j * 11 + i);
            grid.polygons.push_back({{a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 12)},
                                     static_cast<uint8_t>(2 + (i + j) % 8)});
            grid.polygons.push_back({{a, static_cast<uint16_t>(a + 12), static_cast<uint16_t>(a + 11)},
                                     static_cast<uint8_t>(10 + (i + j) % 8)});
        }
    WorldBuilder world;
    world.Shape(grid);
    // 25 objects of 200 facets in a 5 x 5 wall before the eye.
    for (int k = 0; k < 25; ++k)
    {
        ObjectSpec& o = world.Add(static_cast<uint16_t>(1 + k));
        o.aiSize[0] = o.aiSize[1] = 400;
        o.aiSize[2] = 10;
        o.aiPosition[0] = -1000 + 400 * (k % 5);
        o.aiPosition[1] = -1000 + 400 * (k / 5);
        o.aiPosition[2] = 1500;
    }
    auto folder = std::filesystem::temp_directory_path() / ("view3d_bench_" + std::to_string(::getpid()));
    std::string strError;
    if (!world.WriteSet(folder.string(), strError))
    {
        st.SkipWithError(strError.c_str());
        return;
    }
    HeadlessEngine engine(640, 480);
    // The configured capacity of the display list, large enough for the whole wall.
    EngineState& s = engine.State();
    s.views.cbDisplayList = 160000;
    s.views.displayList = EngineAllocFixed(s.arena, 2 * s.views.cbDisplayList);
    ViewEngineBinding view(s);
    if (engine.Open(folder.string()) != 0)
    {
        st.SkipWithError(engine.Error().c_str());
        return;
    }
    int64_t cFacets = 0;
    for (auto _ : st)
    {
        engine.RunFrames(1);
        cFacets += view.Pipeline().PolygonTotal();
    }
    st.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["facets_per_s"] =
        benchmark::Counter(static_cast<double>(cFacets), benchmark::Counter::kIsRate);
    st.counters["facets_per_frame"] = static_cast<double>(cFacets) / static_cast<double>(st.iterations());
    std::filesystem::remove_all(folder);
}
BENCHMARK(FlatFacetFrames)->Unit(benchmark::kMillisecond);

// The light record's bytes after its chunk head: range, flags, position, angles, beam and distance exponents.
ByteVector LightRecord(int32_t iRange, uint16_t uFlags, int32_t x, int32_t y, int32_t z, uint16_t uBeam)
{
    ByteVector rec(62, 0);
    StoreI32(rec.data(), iRange);
    StoreU16(rec.data() + 8, uFlags);
    StoreI32(rec.data() + 10, x);
    StoreI32(rec.data() + 14, y);
    StoreI32(rec.data() + 18, z);
    StoreU16(rec.data() + 46, uBeam);
    StoreU16(rec.data() + 50, 100);
    return rec;
}

// A world of objects of 200 lit facets each (a bumped grid, so that neighbouring facets differ in light) in a
// square wall before the eye; a point, a spot and a directional light.
struct PipelineWorld
{
    std::filesystem::path folder;
    std::string strError;
    PipelineWorld(int32_t cObjects, int32_t cFacetsPerObject, const std::string& strName, int32_t iSize = 400)
    {
        ShapeSpec grid;
        grid.strName = "grid";
        int32_t side = cFacetsPerObject >= 200 ? 10 : 1;
        for (int j = 0; j <= side; ++j)
            for (int i = 0; i <= side; ++i)
                grid.points.push_back({static_cast<int16_t>(i * 16384 / side),
                                       static_cast<int16_t>(j * 16384 / side),
                                       static_cast<int16_t>(((i + j) % 3) * 2000)});
        for (int j = 0; j < side; ++j)
            for (int i = 0; i < side; ++i)
            {
                uint16_t a = static_cast<uint16_t>(j * (side + 1) + i);
                uint16_t r = static_cast<uint16_t>(side + 1);
                grid.polygons.push_back({{a, static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + r + 1)},
                                         static_cast<uint8_t>(1 + (i + j) % 4)});
                grid.polygons.push_back({{a, static_cast<uint16_t>(a + r + 1), static_cast<uint16_t>(a + r)},
                                         static_cast<uint8_t>(1 + (i + j + 1) % 4)});
            }
        WorldBuilder world;
        world.Shape(grid);
        int32_t cols = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(cObjects))));
        for (int k = 0; k < cObjects; ++k)
        {
            ObjectSpec& o = world.Add(static_cast<uint16_t>(1 + k));
            o.aiSize[0] = o.aiSize[1] = iSize;
            o.aiSize[2] = 40;
            // Rows and columns around the view axis, staggered in depth so that the boxes order.
            o.aiPosition[0] = -iSize / 2 * cols + iSize * (k % cols);
            o.aiPosition[1] = -iSize / 2 * cols + iSize * (k / cols);
            o.aiPosition[2] = 1500 + 50 * ((k * 7) % 5);
            o.subs.push_back({1, ByteVector{10, 20, 30, 40}});
            o.subs.push_back({23, ByteVector{10, 20, 30, 40}});
        }
        const uint16_t uLights = static_cast<uint16_t>(cObjects + 1);
        const ByteVector lights[] = {LightRecord(3000, 0x8000, 0, 0, 0, 0),
                                     LightRecord(4000, 0x8000, 500, 500, 0, 200),
                                     LightRecord(1, 0xA000, 1, 1, -4, 0)};
        for (int i = 0; i < 3; ++i)
        {
            ObjectSpec& l = world.Add(static_cast<uint16_t>(uLights + i));
            l.iFlags = 0x10000000;
            l.subs.push_back({14, lights[i]});
        }
        folder = std::filesystem::temp_directory_path() /
                 ("view3d_bench_" + strName + "_" + std::to_string(::getpid()));
        if (!world.WriteSet(folder.string(), strError) && strError.empty())
            strError = "could not write the world";
    }
    ~PipelineWorld() { std::filesystem::remove_all(folder); }
};

// Opens the world with the lights on and the four base colours' ramps of 15 steps.
bool OpenLit(HeadlessEngine& engine, const PipelineWorld& world, benchmark::State& st)
{
    EngineState& s = engine.State();
    s.views.cbDisplayList = 1000000;
    s.views.displayList = EngineAllocFixed(s.arena, s.views.cbDisplayList);
    if (!world.strError.empty() || engine.Open(world.folder.string()) != 0)
    {
        st.SkipWithError(world.strError.empty() ? engine.Error().c_str() : world.strError.c_str());
        return false;
    }
    s.uEngineFlags |= kEngineFlagLights;
    s.world.uAmbientLevel = 40;
    if (s.views.selectedRamps)
        for (int c : {10, 20, 30, 40})
            s.arena.Host(s.views.selectedRamps)[4 + c] = 15;
    return true;
}

void LitClippedSortedFrames(benchmark::State& st)
{
    const int32_t cFacets = static_cast<int32_t>(st.range(0));
    // A wall a third wider than the view pyramid at its depth, whatever the count: the outer ring is clipped.
    int32_t cols = static_cast<int32_t>(std::ceil(std::sqrt(cFacets / 200.0)));
    PipelineWorld world(cFacets / 200, 200, "pipeline" + std::to_string(cFacets), 2000 / cols);
    HeadlessEngine engine(640, 480);
    ViewEngineBinding view(engine.State());
    if (!OpenLit(engine, world, st))
        return;
    int64_t cDrawn = 0;
    for (auto _ : st)
    {
        engine.RunFrames(1);
        cDrawn += view.Pipeline().PolygonTotal();
    }
    st.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(st.iterations()), benchmark::Counter::kIsRate);
    st.counters["facets_per_frame"] = static_cast<double>(cDrawn) / static_cast<double>(st.iterations());
    st.counters["lights"] = view.Pipeline().LightCount();
}
BENCHMARK(LitClippedSortedFrames)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// The depth ordering alone, over one list of n nodes (objects of two facets each), to show its n-squared
// growth against the frame above.
void DepthSortNodes(benchmark::State& st)
{
    const int32_t cNodes = static_cast<int32_t>(st.range(0));
    // The whole wall inside the view, so that every object has a node.
    int32_t cols = static_cast<int32_t>(std::ceil(std::sqrt(static_cast<double>(cNodes))));
    PipelineWorld world(cNodes, 2, "sort" + std::to_string(cNodes), 1200 / cols);
    HeadlessEngine engine(640, 480);
    ViewEngineBinding view(engine.State());
    if (!OpenLit(engine, world, st))
        return;
    engine.RunFrames(1);
    EngineState& s = engine.State();
    for (auto _ : st)
        benchmark::DoNotOptimize(view.Sorter().DepthSortView(view.Pipeline().Eye()));
    int32_t cListed = 0;
    for (EAddr node = LoadU32(s.arena.Host(s.views.displayList) + NodeField::kChild);
         node && cListed < 100000; node = LoadU32(s.arena.Host(node) + NodeField::kNext))
        ++cListed;
    st.counters["nodes"] = cListed;
}
BENCHMARK(DepthSortNodes)->Arg(25)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace Quillomere
