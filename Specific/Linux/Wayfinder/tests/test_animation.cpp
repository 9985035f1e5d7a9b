// Frame animations on the host's clock: which frames a play draws, when, and for how long it blocks; the
// limit on frames; counted acquisition; and what an animation without frames or without a visible window
// does.
#include "Wayfinder/tests/nav_fixture.h"

#include "Wayfinder/navanimation.h"
#include "Wayfinder/navimage.h"

#include <gtest/gtest.h>

#include <memory>

namespace Quillomere
{
namespace
{

namespace kit = Quillomere::Test;

// The ids run from 9200 to 9216, one for each of the 17 frames the fixture builds.
constexpr uint16_t kFirstFrame = 9200;

// Frame i is a flat 10 x 10 bitmap of grey 10 + 10 i.
uint8_t FrameGrey(int32_t i)
{
    // Frame 16, the highest used, gives 170. From frame 25 on the byte would wrap (260 becomes 4)
    // and Played could not decode it.
    return uint8_t(10 + 10 * i);
}

class NavAnimation : public ::testing::Test
{
protected:
    NavAnimation()
    {
        // Seventeen frames are one more than an animation keeps, so the limit is tested with a
        // real image.
        for (int32_t i = 0; i < 17; ++i)
        {
            resources.Add(uint16_t(kFirstFrame + i), kit::FlatBitmap(10, 10, FrameGrey(i)));
            apFrames.push_back(std::make_unique<CNavImage>(uint16_t(kFirstFrame + i), -1.0, 1, 1));
        }
    }

    CNavImage* Frame(int32_t i) { return apFrames[size_t(i)].get(); }

    // The frames the window received since the start, as frame numbers with their times.
    std::vector<std::pair<uint32_t, int32_t>> Played() const
    {
        std::vector<std::pair<uint32_t, int32_t>> a;
        // Red alone names the frame, as the inverse of FrameGrey: red 80 gives (80 - 10) / 10 = 7.
        for (const auto& sample : host.aSamples)
            a.push_back({sample.uTime, (sample.colour.r - 10) / 10});
        return a;
    }

    kit::CNavTestResources resources;
    // Declared after the resources and so destroyed before them. The tests' animations point to
    // these images without owning them and, as locals, go first.
    std::vector<std::unique_ptr<CNavImage>> apFrames;
    kit::CNavRecordingHost host;
    kit::CNavTestWindow window{host};
    const SvxRect rc{5, 5, 15, 15};
};

TEST_F(NavAnimation, PlaysBackwardFromTheLastFrameWhenAskedToStartPastIt)
{
    CNavAnimation animation(&window,
                            {Frame(0), Frame(1), Frame(2), Frame(3), Frame(4), Frame(5), Frame(6), Frame(7)});
    animation.Acquire();
    // The start of 100 is clamped to frame 7, the last of eight. Each frame takes 20 ms, the first
    // included, so the play ends at 160.
    animation.PlayBackward(rc, 100);
    const std::vector<std::pair<uint32_t, int32_t>> expected = {{20, 7},  {40, 6},  {60, 5},  {80, 4},
                                                                {100, 3}, {120, 2}, {140, 1}, {160, 0}};
    EXPECT_EQ(Played(), expected);
    EXPECT_EQ(host.FakeClock().Milliseconds(), 160u);
    // The window is held visible for the play.
    EXPECT_EQ(window.aHolds, (std::vector<std::pair<uintptr_t, intptr_t>>{{1, 0}, {0, 0}}));
}

TEST_F(NavAnimation, PlaysForwardFromTheFirstFrameGiven)
{
    CNavAnimation animation(&window, {Frame(0), Frame(1), Frame(2)});
    animation.Acquire();
    animation.PlayForward(rc, 1);
    EXPECT_EQ(Played(), (std::vector<std::pair<uint32_t, int32_t>>{{20, 1}, {40, 2}}));
    // A negative start is clamped to frame 0. Clock and samples run on from the first play, so
    // three frames join the two already there and the first of them is stamped 60.
    animation.PlayForward(rc, -4);
    EXPECT_EQ(Played().size(), 5u);
    EXPECT_EQ(Played()[2], (std::pair<uint32_t, int32_t>{60, 0}));
}

TEST_F(NavAnimation, NeverWaitsLongerThanItsLimitForAFrame)
{
    // Without pulses each wait runs to its limit of 50 ms, against 20 ms with them.
    host.FakeClock().SetPulsing(false);
    CNavAnimation animation(&window, {Frame(0), Frame(1)});
    animation.Acquire();
    animation.PlayForward(rc, 0);
    EXPECT_EQ(Played(), (std::vector<std::pair<uint32_t, int32_t>>{{50, 0}, {100, 1}}));
}

TEST_F(NavAnimation, KeepsTheFirstSixteenFramesAndStopsAtANullOne)
{
    CNavAnimation animation(&window, {Frame(0), Frame(1), Frame(2), Frame(3), Frame(4), Frame(5), Frame(6),
                                      Frame(7), Frame(8), Frame(9), Frame(10), Frame(11), Frame(12),
                                      Frame(13), Frame(14), Frame(15), Frame(16)});
    EXPECT_EQ(animation.FrameCount(), 16);
    EXPECT_EQ(animation.GetFrame(15), Frame(15));
    EXPECT_EQ(animation.GetFrame(16), nullptr);
    animation.Acquire();
    EXPECT_TRUE(Frame(15)->IsLoaded());
    EXPECT_FALSE(Frame(16)->IsLoaded());
    // The null ends the list, so frame 3 behind it is dropped and not moved up.
    CNavAnimation shorter(&window, {Frame(0), Frame(1), nullptr, Frame(3)});
    EXPECT_EQ(shorter.FrameCount(), 2);
}

TEST_F(NavAnimation, AcquiresItsFramesOnceWhileAcquired)
{
    CNavAnimation animation(&window, {Frame(0), Frame(1)});
    animation.Acquire();
    animation.Acquire();
    // The second Acquire raises only the animation's own count; the frame is still held once. The
    // first Release must therefore keep it loaded and the second unload it.
    EXPECT_EQ(Frame(0)->cReferences(), 1);
    animation.Release();
    EXPECT_TRUE(Frame(1)->IsLoaded());
    animation.Release();
    EXPECT_FALSE(Frame(1)->IsLoaded());
    // A Release too many leaves the count at 0 instead of taking it below.
    animation.Release();
    EXPECT_EQ(animation.cReferences(), 0);
}

TEST_F(NavAnimation, DrawsNothingOutsideItsFramesOrIntoAnInvisibleWindow)
{
    CNavAnimation animation(&window, {Frame(0), Frame(1)});
    animation.Acquire();
    // Index 2 is one past the last frame. The animation is acquired first, so an empty result
    // comes from the index and not from unloaded images.
    animation.DrawFrame(2, rc);
    animation.DrawFrame(-1, rc);
    EXPECT_TRUE(host.aSamples.empty());
    window.Show(false);
    animation.PlayForward(rc, 0);
    EXPECT_TRUE(host.aSamples.empty());
    // The play still takes its time.
    EXPECT_EQ(host.FakeClock().Milliseconds(), 40u);
}

TEST_F(NavAnimation, WithoutFramesAPlayNeitherDrawsNorWaits)
{
    CNavAnimation empty(&window, {});
    EXPECT_EQ(empty.GetFrame(0), nullptr);
    empty.PlayForward(rc, 0);
    empty.PlayBackward(rc, 3);
    EXPECT_TRUE(host.aSamples.empty());
    EXPECT_EQ(host.FakeClock().Milliseconds(), 0u);
}

} // namespace
} // namespace Quillomere
