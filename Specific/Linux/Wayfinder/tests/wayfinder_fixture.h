// What the control's tests share: a control created on a headless host at a place on its 1024 x 768 screen,
// the events it fires, and the mouse fed to it as window messages.
#pragma once

#include "Wayfinder/tests/nav_fixture.h"

#include "Wayfinder/navcontainers.h"
#include "Wayfinder/wayfinderctrl.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Quillomere::Test
{

// The events a control fired, with the fake clock's time of each.
class CNavEventLog : public CvxEventSink
{
public:
    explicit CNavEventLog(CvxClock& clock) : m_clock(clock) {}

    void OnEvent(int32_t iDispId, std::span<const CvxVariant> aArgs) override
    {
        aEvents.push_back({iDispId, std::vector<CvxVariant>(aArgs.begin(), aArgs.end())});
        auTimes.push_back(m_clock.Milliseconds());
    }

    std::vector<int32_t> DispIds() const
    {
        std::vector<int32_t> a;
        for (const SvxNavEvent& e : aEvents)
            a.push_back(e.iDispId);
        return a;
    }
    void Clear()
    {
        aEvents.clear();
        auTimes.clear();
    }

    std::vector<SvxNavEvent> aEvents;
    std::vector<uint32_t> auTimes;

private:
    CvxClock& m_clock;
};

// A control with its own event log, created as a top-level window at the screen point.
struct SvxNavControl
{
    SvxNavControl(CvxHeadlessHost& host, SvxPoint ptScreen) : ctrl(host), log(host.FakeClock())
    {
        ctrl.Events().Advise(log);
        ctrl.Create(nullptr, SvxRect::FromSize(ptScreen, ctrl.InitialSize()), true);
    }
    // The control's last events (a popup giving back the capture) reach the log while it still exists.
    ~SvxNavControl() { ctrl.Destroy(); }

    CWayfinderCtrl ctrl;
    CNavEventLog log;
};

inline void Press(CvxWindow& window, SvxPoint pt)
{
    window.Send(evxWmLButtonDown, kMkLButton, PointParam(pt));
}
inline void Move(CvxWindow& window, SvxPoint pt)
{
    window.Send(evxWmMouseMove, kMkLButton, PointParam(pt));
}
inline void Release(CvxWindow& window, SvxPoint pt)
{
    window.Send(evxWmLButtonUp, 0, PointParam(pt));
}

// The point of the item's hot area nearest its rectangle's centre, in the control's client coordinates.
inline SvxPoint HitPoint(CWayfinderCtrl& ctrl, CNavItem& item)
{
    const SvxRect rc = item.GetRect();
    const SvxPoint ptCentre{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    std::optional<SvxPoint> best;
    int64_t iBest = 0;
    for (int32_t y = rc.top; y < rc.bottom; ++y)
        for (int32_t x = rc.left; x < rc.right; ++x)
        {
            const int64_t d =
                int64_t(x - ptCentre.x) * (x - ptCentre.x) + int64_t(y - ptCentre.y) * (y - ptCentre.y);
            if ((!best || d < iBest) && ctrl.GetCurrentLayout().HitTest({x, y}) == &item)
            {
                best = SvxPoint{x, y};
                iBest = d;
            }
        }
    EXPECT_TRUE(best.has_value()) << "no hot pixel in the item";
    return best.value_or(ptCentre);
}

// The six values GetMovement gives, in its parameter order nX, nY, nZ, nPitch, nRoll, nYaw.
inline std::array<int16_t, 6> Poll(CWayfinderCtrl& ctrl)
{
    std::array<int16_t, 6> a{};
    ctrl.GetMovement(a[0], a[1], a[2], a[3], a[4], a[5]);
    return a;
}

inline CNavItem& BarItem(CWayfinderCtrl& ctrl, EvxNavItem eItem, EvxNavSizeSet eSet = evxNavLarge)
{
    return ctrl.Layouts()->Item(eSet, eItem);
}

} // namespace Quillomere::Test
