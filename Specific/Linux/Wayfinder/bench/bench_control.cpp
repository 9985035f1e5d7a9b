// Benchmarks of the control: building its 18 layouts (the first fetch), fetching the layout afterwards (which
// every paint, mouse message and tool tip does), laying the bar out at a new width, a drag's mouse move,
// painting the whole bar, and the options popup: fetching its tree and opening and closing it.
#include "Wayfinder/navbuttons.h"
#include "Wayfinder/navcontainers.h"
#include "Wayfinder/navoptionspopup.h"
#include "Wayfinder/wayfinderctrl.h"

#include "Controls/headlesshost.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace Quillomere;

void BuildEveryLayout(benchmark::State& state)
{
    CvxHeadlessHost host;
    for (auto _ : state)
    {
        CWayfinderCtrl ctrl(host);
        benchmark::DoNotOptimize(&ctrl.GetCurrentLayout());
    }
}
BENCHMARK(BuildEveryLayout)->Unit(benchmark::kMillisecond);

// A control on a host whose dialog base unit picks the large set.
struct SvxBar
{
    SvxBar()
    {
        host.SetDialogBaseUnits(0x0010000A);
        ctrl.Create(nullptr, SvxRect::FromSize({100, 300}, ctrl.InitialSize()), true);
    }
    CvxHeadlessHost host;
    CWayfinderCtrl ctrl{host};
};

void FetchTheCurrentLayout(benchmark::State& state)
{
    SvxBar bar;
    for (auto _ : state)
        benchmark::DoNotOptimize(&bar.ctrl.GetCurrentLayout());
}
BENCHMARK(FetchTheCurrentLayout);

void LayOutAtANewWidth(benchmark::State& state)
{
    SvxBar bar;
    int16_t iWidth = 200;
    for (auto _ : state)
    {
        bar.ctrl.SetVariableLength(iWidth);
        iWidth = iWidth < 640 ? int16_t(iWidth + 1) : int16_t(200);
    }
}
BENCHMARK(LayOutAtANewWidth);

// A drag on the strafe pad: every move writes the values and draws the direction picture.
void MoveWhileDragging(benchmark::State& state)
{
    SvxBar bar;
    const SvxPoint ptPad{265, 27};
    bar.ctrl.Send(evxWmLButtonDown, kMkLButton, PointParam(ptPad));
    int32_t dx = 0;
    for (auto _ : state)
    {
        bar.ctrl.Send(evxWmMouseMove, kMkLButton, PointParam({ptPad.x + dx, ptPad.y + dx / 2}));
        dx = dx < 150 ? dx + 1 : -150;
    }
    bar.ctrl.Send(evxWmLButtonUp, 0, PointParam(ptPad));
}
BENCHMARK(MoveWhileDragging);

void PaintTheWholeBar(benchmark::State& state)
{
    SvxBar bar;
    for (auto _ : state)
    {
        bar.ctrl.Invalidate(false);
        bar.ctrl.Update();
    }
}
BENCHMARK(PaintTheWholeBar);

void FetchTheOptionsBarLayout(benchmark::State& state)
{
    SvxBar bar;
    for (auto _ : state)
        benchmark::DoNotOptimize(&bar.ctrl.Popup().GetOptionsBarLayout());
}
BENCHMARK(FetchTheOptionsBarLayout);

// The options button opens the popup pinned; a press elsewhere closes it.
void OpenAndCloseThePopup(benchmark::State& state)
{
    SvxBar bar;
    auto& button =
        static_cast<CNavOptionsButton&>(bar.ctrl.Layouts()->Item(evxNavLarge, EvxNavItem::RowOptions));
    for (auto _ : state)
    {
        bar.ctrl.Popup().ShowOptionsBar(button, 0, 0, 0);
        bar.ctrl.Send(NAVM_CLEARACTIVEITEM);
        bar.host.Press(evxWmLButtonDown, {0, 0});
    }
}
BENCHMARK(OpenAndCloseThePopup)->Unit(benchmark::kMicrosecond);

} // namespace
