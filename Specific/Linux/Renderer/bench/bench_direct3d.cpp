// Benchmarks of the Direct3D path drawing through the Mesa GL TL device into a 640 x 480 headless view: a
// frame of small triangles that alternate textured and untextured (so the states change on every polygon),
// and the scene end alone, which copies the pbuffer into the back buffer.
#include "Renderer/bench/benchview.h"

#include "Platform/tlmesa.h"
#include "Renderer/materials.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace Quillomere;

void BM_MesaFrameOfTriangles(benchmark::State& state)
{
    if (!MesaTLAvailable())
    {
        state.SkipWithError("no EGL display with pbuffers");
        return;
    }
    const SvxTLDeviceInfo mesa = MesaTLDevice();
    Bench::CvxBenchView view(0x02020F24, 32, &mesa);
    CvxMultiDevice& device = view.Renderer().Device();
    CvxMultiMap& map = *view.Renderer().MapFor(1);
    std::vector<uint8_t> ab(64 * 64 * 4, 200);
    map.SetImage(64, 64, ab.data());
    CvxMultiMaterial material(&view.Renderer(), &device, 0);
    material.pMap = &map;
    const int32_t cTriangles = static_cast<int32_t>(state.range(0));
    for (auto _ : state)
    {
        device.Clear(1);
        for (int32_t i = 0; i < cTriangles; ++i)
        {
            const float x = float(i % 60) * 10.0f, y = float(i / 60 % 45) * 10.0f;
            const D3DTLVERTEX av[3] = {{x, y, 0.5f, 1.0f, 0xFF8080FF, 0, 0, 0},
                                       {x + 9, y, 0.5f, 1.0f, 0xFF80FF80, 0, 1, 0},
                                       {x, y + 9, 0.5f, 1.0f, 0xFFFF8080, 0, 0, 1}};
            const bool fTextured = i % 2 == 0;
            device.SetMaterial(fTextured ? &material : nullptr);
            device.DrawPolygonDirect3D(3, av, fTextured ? 0x20009 : 0x20001);
        }
        device.EndFrame();
    }
    device.SetMaterial(nullptr);
    state.SetItemsProcessed(state.iterations() * cTriangles);
}
BENCHMARK(BM_MesaFrameOfTriangles)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
