// The shared view of plug-in mode: what the player writes is what the adapter reads, once per view, and a
// mapping that another writer left torn or filled with sizes out of bounds is not read.
#include "Protocol/viewshare.h"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace Quillomere;

namespace
{
// A window id of this process's own, so that test programs running side by side never meet.
uint32_t TestWindow(uint32_t n)
{
    return static_cast<uint32_t>(getpid()) << 8 | n;
}

struct Share
{
    explicit Share(uint32_t n) : hwnd(TestWindow(n)) { EXPECT_TRUE(player.Create(hwnd)); }
    ~Share() { player.Remove(); }
    uint32_t hwnd;
    CvxViewShare player;
};
} // namespace

TEST(ViewShare, TheAdapterReadsTheLatestViewOnce)
{
    Share s(1);
    CvxViewShare adapter;
    ASSERT_TRUE(adapter.Open(s.hwnd));
    SvxSharedView view;
    EXPECT_FALSE(adapter.Read(view)); // nothing written yet

    const std::vector<uint8_t> ab = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    s.player.Write(ab.data(), 2, 2);
    ASSERT_TRUE(adapter.Read(view));
    EXPECT_EQ(view.cWidth, 2);
    EXPECT_EQ(view.cHeight, 2);
    EXPECT_EQ(view.abRGB, ab);
    // The same view again is no news; the next one is.
    EXPECT_FALSE(adapter.Read(view, view.uSequence));
    const std::vector<uint8_t> abNext(3 * 1 * 3, 200);
    s.player.Write(abNext.data(), 3, 1);
    ASSERT_TRUE(adapter.Read(view, view.uSequence));
    EXPECT_EQ(view.cWidth, 3);
    EXPECT_EQ(view.abRGB, abNext);
}

TEST(ViewShare, LargerViewsAreCutToTheLargestSize)
{
    Share s(2);
    const int32_t cx = static_cast<int32_t>(kViewShareMaxWidth) + 5;
    std::vector<uint8_t> ab(size_t(cx) * 2 * 3);
    for (size_t i = 0; i < ab.size(); ++i)
        ab[i] = static_cast<uint8_t>(i / 3 % 251);
    s.player.Write(ab.data(), cx, 2);
    CvxViewShare adapter;
    ASSERT_TRUE(adapter.Open(s.hwnd));
    SvxSharedView view;
    ASSERT_TRUE(adapter.Read(view));
    ASSERT_EQ(view.cWidth, static_cast<int32_t>(kViewShareMaxWidth));
    // The second row starts with the second row of the view, not with the cut-off end of the first.
    EXPECT_EQ(view.abRGB[size_t(kViewShareMaxWidth) * 3], ab[size_t(cx) * 3]);
}

TEST(ViewShare, TornOrOutOfBoundsMappingsAreNotRead)
{
    struct Case
    {
        uint32_t uSequence, cx, cy;
    };
    const Case aCases[] = {
        {3, 2, 2},                       // a writer that never finished
        {2, kViewShareMaxWidth + 1, 1},  // too wide
        {2, 1, kViewShareMaxHeight + 1}, // too high
        {2, 0, 5},                       // empty
        {2, 0xFFFFFFFFu, 0xFFFFFFFFu},   // sizes whose product overflows
    };
    uint32_t n = 10;
    for (const Case& c : aCases)
    {
        Share s(n++);
        CvxNamedMapping raw;
        ASSERT_TRUE(raw.Open(ViewShareMappingName(s.hwnd), kViewShareSize));
        uint8_t* pb = raw.Data();
        const uint32_t au[3] = {c.uSequence, c.cx, c.cy};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                pb[4 * i + j] = static_cast<uint8_t>(au[i] >> (8 * j));
        CvxViewShare adapter;
        ASSERT_TRUE(adapter.Open(s.hwnd));
        SvxSharedView view;
        EXPECT_FALSE(adapter.Read(view)) << c.uSequence << " " << c.cx << " " << c.cy;
    }
}
