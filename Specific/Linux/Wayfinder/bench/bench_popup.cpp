// Benchmarks of the options popup: fetching its tree for the current settings (which its paints, mouse
// messages and tool tips do), and opening it from the options button and closing it by a press outside.
#include "Wayfinder/navbuttons.h"
#include "Wayfinder/navoptionspopup.h"
#include "Wayfinder/wayfinderctrl.h"

#include "Controls/headlesshost.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace Quillomere;

struct SvxBarWithPopup
{
    SvxBarWithPopup()
    {
        host.SetDialogBaseUnits(0x0010000A);
        ctrl.Create(nullptr, SvxRect::FromSize({100, 300}, ctrl.InitialSize()), true);
    }
    CvxHeadlessHost host;
    CWayfinderCtrl ctrl{host};
};

void FetchTheOptionsBarLayout(benchmark::State& state)
{
    SvxBarWithPopup bar;
    for (auto _ : state)
        benchmark::DoNotOptimize(&bar.ctrl.Popup().GetOptionsBarLayout());
}
BENCHMARK(FetchTheOptionsBarLayout);

void OpenAndCloseThePopup(benchmark::State& state)
{
    SvxBarWithPopup bar;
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
