/*
 * Runs a CvxFrameNotifier against a recording link and compares the calls it makes, in order, with
 * expected text lines. Recorder builds the link: its callbacks append one line per call to a
 * shared list, and a flag decides whether the adapter window still counts as alive. The callbacks
 * keep a pointer to the Recorder, so it must stay in place and outlive the notifier that holds
 * them.
 */
#include "Protocol/notify.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quillomere;

namespace
{
// Every delivery as one line, in order.
struct Recorder
{
    std::vector<std::string> lines;
    bool bAdapterAlive = true;
    SvxAdapterLink Link(uint32_t hwndAdapter)
    {
        SvxAdapterLink link;
        link.hwndAdapter = hwndAdapter;
        link.send = [this](uint32_t m, uint32_t w, uint32_t l)
        {
            lines.push_back("send " + std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
            return 0u;
        };
        link.post = [this](uint32_t m, uint32_t w, uint32_t l)
        {
            lines.push_back("post " + std::to_string(m) + " " + std::to_string(w) + " " + std::to_string(l));
            return true;
        };
        link.sendCopy = [this](uint32_t k, const uint8_t* pb, uint32_t cb)
        {
            // Only the first byte of the data is kept, which is enough to tell viewpoint 5 from
            // viewpoint 6.
            lines.push_back("copy " + std::to_string(k) + " " + std::to_string(cb) + " " +
                            std::to_string(pb[0]));
            return 1u;
        };
        link.isWindow = [this](uint32_t) { return bAdapterAlive; };
        return link;
    }
};
} // namespace

TEST(FrameNotifier, SendsInTheProtocolsOrderAndOnlyChanges)
{
    Recorder rec;
    CvxFrameNotifier n(rec.Link(0x1234));
    n.PlayerReady(77, false);
    // Two frames: the pointer comes in once, the palette changes in the first, the camera moves once.
    const SvxViewpointRecord here{5, 0, 0, 0, 90, 0};
    for (int frame = 0; frame < 2; ++frame)
    {
        n.PointerOver(true);
        if (frame == 0)
            n.PaletteChanged();
        n.ViewpointMoved(here, true);
    }
    n.ViewpointMoved(here, false);
    n.ViewpointMoved({6, 0, 0, 0, 90, 0}, false); // not enabled: nothing, and not remembered
    n.ViewpointMoved({6, 0, 0, 0, 90, 0}, true);
    n.PointerOver(false);
    // The second frame adds no line, since the pointer state and viewpoint are unchanged.
    const std::vector<std::string> expected = {
        "post 1026 77 0", "send 1049 0 0", "post 1042 0 0", "copy 1 24 5", "copy 1 24 6", "send 1050 0 0",
    };
    EXPECT_EQ(rec.lines, expected);
    EXPECT_FALSE(n.AdapterGone());
    rec.bAdapterAlive = false;
    EXPECT_EQ(n.AdapterGone(), 1);
}

TEST(FrameNotifier, AFailedStartAndStandAloneMode)
{
    Recorder rec;
    CvxFrameNotifier failed(rec.Link(0x1234));
    failed.PlayerReady(77, true);
    // A failed start posts 0 in place of the handle 77, with 1 as the last value.
    EXPECT_EQ(rec.lines, std::vector<std::string>{"post 1026 0 1"});

    Recorder alone;
    // The callbacks are still set, so an empty list shows that the notifier itself holds back when
    // the adapter is 0.
    CvxFrameNotifier n(alone.Link(0));
    n.PlayerReady(77, false);
    n.PointerOver(true);
    n.PaletteChanged();
    n.ViewpointMoved({}, true);
    alone.bAdapterAlive = false;
    EXPECT_TRUE(alone.lines.empty());
    EXPECT_FALSE(n.AdapterGone());
}
