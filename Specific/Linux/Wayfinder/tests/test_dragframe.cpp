// The drag outline: it confines the cursor to the work area while it is up, follows the pointer with frames
// that erase themselves when drawn twice, and ends exactly once, also when its owner goes without ending it.
#include "Wayfinder/navdragframe.h"

#include "Controls/headlesshost.h"

#include <gtest/gtest.h>

#include <optional>

namespace Quillomere
{
namespace
{

class NavDragFrame : public testing::Test
{
protected:
    NavDragFrame() { popup.Create(nullptr, {300, 200, 400, 250}, true); }

    // The shape in the popup's client coordinates, and where it lies on the screen with the popup moved by
    // (dx, dy).
    static CvxRegion Shape() { return CvxRegion::FromRect({0, 0, 100, 50}); }
    static CvxRegion OnScreen(int32_t dx, int32_t dy)
    {
        return CvxRegion::FromRect({300 + dx, 200 + dy, 400 + dx, 250 + dy});
    }

    CvxHeadlessHost host;
    CvxWindow popup{host};
};

TEST_F(NavDragFrame, FollowsThePointerWithOneFrameAndConfinesTheCursorMeanwhile)
{
    CNavDragFrame frame(popup);
    frame.Begin(Shape(), 10, 10);
    EXPECT_TRUE(host.OutlineBegun());
    EXPECT_EQ(host.CursorConfinement(), std::optional<SvxRect>(host.WorkArea()));
    frame.Move(10, 10);
    ASSERT_EQ(host.OutlineFrames().size(), 1u);
    EXPECT_EQ(host.OutlineFrames()[0], OnScreen(0, 0));
    // The caller erases the frame at the last position, then draws it at the new one.
    frame.Move(frame.LastPosition().x, frame.LastPosition().y);
    frame.Move(25, 5);
    ASSERT_EQ(host.OutlineFrames().size(), 1u);
    EXPECT_EQ(host.OutlineFrames()[0], OnScreen(15, -5));
    EXPECT_EQ(frame.LastPosition(), (SvxPoint{25, 5}));
    frame.End();
    EXPECT_FALSE(host.OutlineBegun());
    EXPECT_FALSE(host.CursorConfinement().has_value());
    EXPECT_FALSE(frame.IsDragging());
}

TEST_F(NavDragFrame, EndsAtMostOnceAndWhenItGoes)
{
    auto pFrame = std::make_optional<CNavDragFrame>(popup);
    pFrame->End();
    pFrame->Begin(Shape(), 0, 0);
    pFrame->End();
    // Another's confinement after the end is not undone by a second end.
    host.ConfineCursor({0, 0, 10, 10});
    pFrame->End();
    pFrame->Move(5, 5);
    EXPECT_TRUE(host.OutlineFrames().empty());
    EXPECT_EQ(host.CursorConfinement(), (std::optional<SvxRect>(SvxRect{0, 0, 10, 10})));

    host.ReleaseCursor();
    pFrame->Begin(Shape(), 0, 0);
    pFrame->Begin(Shape(), 3, 3); // a second begin ends the first
    EXPECT_TRUE(pFrame->IsDragging());
    pFrame.reset();
    EXPECT_FALSE(host.OutlineBegun());
    EXPECT_FALSE(host.CursorConfinement().has_value());
}

} // namespace
} // namespace Quillomere
