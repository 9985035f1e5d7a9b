// Benchmarks of the Direct3D path drawing through the Mesa GL TL device into a 640 x 480 headless view: a
// frame of small triangles that alternate textured and untextured (so the states change on every polygon),
// and the scene end alone, which copies the pbuffer into the back buffer.
#include "benchview.h"

#include "Platform/tlmesa.h"
#include "Renderer/materials.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using namespace Quillomere;

// A view whose display offers the Mesa device, in mode 2.
class CvxMesaView
{
public:
    CvxMesaView() : m_description(Bench::Description()), m_display(32), m_window(m_display, 640, 480)
    {
        m_display.AddTLDevice(MesaTLDevice());
        m_info.pwldSystem = &CvxCore::wldSystem();
        m_info.uFlags = 0x02020F24;
        m_info.pwndView = &m_window;
        m_pRenderer = static_cast<CvxMultiRenderer*>(m_description.CreateProcessor(&m_info));
    }
    CvxMesaView(const CvxMesaView&) = delete;
    CvxMesaView& operator=(const CvxMesaView&) = delete;
    ~CvxMesaView() { m_description.DestroyProcessor(m_pRenderer); }

    CvxMultiRenderer& Renderer() { return *m_pRenderer; }
    CvxMultiDevice& Device() { return m_pRenderer->Device(); }

private:
    CvxMultiRendererDescription& m_description;
    CvxDisplay m_display;
    CvxHeadlessViewWindow m_window;
    CvxSystemInfo m_info;
    CvxMultiRenderer* m_pRenderer = nullptr;
};

void BM_MesaFrameOfTriangles(benchmark::State& state)
{
    if (!MesaTLAvailable())
    {
        state.SkipWithError("no EGL display with pbuffers");
        return;
    }
    CvxMesaView view;
    CvxMultiDevice& device = view.Device();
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
