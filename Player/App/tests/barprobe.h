// The navigation bar as the player's movement bar lays it out, made in-process on a screenless host: its
// height at a width, and a point of its walk pad from which a drag gives movement along the walk axes.
#pragma once

#include "App/movebar.h"

#include "Wayfinder/wayfinderids.h"

#include <gtest/gtest.h>

#include <optional>

namespace Quillomere::Test
{

struct SvxBarProbe
{
    int32_t cyBar = 0;
    std::optional<SvxPoint> ptDrag; // where a press and a move of (12, 12) drag Z move or Y rotate
};

inline SvxBarProbe ProbeBar(int32_t cxBar)
{
    SvxBarProbe probe;
    CvxHeadlessHost host;
    CvxClassRegistry registry;
    CvxControlLibrary library;
    std::string strError;
    EXPECT_TRUE(library.Load(NIVREL_LIBRARY_DIR "/" + std::string(kWayfinderLibraryName), registry, strError))
        << strError;
    const std::optional<SvxClassId> clsid = SvxClassId::Parse(kWayfinderControlClassId);
    std::unique_ptr<CvxControl> pControl = clsid ? registry.Create(*clsid, host) : nullptr;
    if (!pControl)
        return probe;
    CvxWindow bar(host);
    bar.Create(nullptr, SvxRect{}, true);
    pControl->Create(&bar, SvxRect{}, true);
    CWayfinder wayfinder;
    wayfinder.Attach(pControl.get());
    wayfinder.SetBarType(1);
    wayfinder.SetGeneralSize(0);
    probe.cyBar = wayfinder.GetFixedHeight();
    pControl->Move(SvxRect::FromSize({0, 0}, {cxBar, probe.cyBar}));
    for (int32_t x = 2; x + 12 < cxBar && !probe.ptDrag; x += 3)
    {
        const SvxPoint pt{x, probe.cyBar / 2};
        pControl->Send(evxWmLButtonDown, kMkLButton, PointParam(pt));
        pControl->Send(evxWmMouseMove, kMkLButton, PointParam({pt.x + 12, pt.y + 12}));
        std::array<int16_t, 6> a{};
        wayfinder.GetMovement(a[0], a[1], a[2], a[3], a[4], a[5]);
        pControl->Send(evxWmLButtonUp, 0, PointParam({pt.x + 12, pt.y + 12}));
        // Only the walk pad's axes: a press on a button would do something else.
        if ((a[2] != 0 || a[5] != 0) && a[0] == 0 && a[1] == 0 && a[3] == 0 && a[4] == 0)
            probe.ptDrag = pt;
    }
    pControl->Destroy();
    pControl.reset();
    bar.Destroy();
    library.Unload();
    return probe;
}

} // namespace Quillomere::Test
