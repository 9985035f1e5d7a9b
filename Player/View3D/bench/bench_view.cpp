// Whole frames of a world of 5000 flat facets at 640 x 480 on the 8-bit memory display: view building,
// facets and the software fill together.
#include "Engine/headlessengine.h"
#include "Engine/worldbuilder.h"
#include "View3D/viewbinding.h"

#include <benchmark/benchmark.h>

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

} // namespace
} // namespace Quillomere
