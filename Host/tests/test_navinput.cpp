// Keys and left-button drags as view turns them into the browser's six movement values.
#include "Host/navinput.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace Quillomere
{
namespace
{

TEST(NavigationInput, KeysMoveATenthAndTurnFiveDegrees)
{
    struct Case
    {
        uint32_t uKeySym;
        bool fMoves;
        SvxMovement movement;
    };
    const Case aCases[] = {
        {XK_Up, true, {0, 0, 0.1f, 0, 0, 0}},
        {XK_Down, true, {0, 0, -0.1f, 0, 0, 0}},
        {XK_Left, true, {0, 0, 0, 0, 0, 0.0872664626f}},
        {XK_Right, true, {0, 0, 0, 0, 0, -0.0872664626f}},
        {XK_Escape, false, {}},
        {XK_a, false, {}},
    };
    for (const Case& c : aCases)
    {
        SvxMovement movement{1, 1, 1, 1, 1, 1};
        EXPECT_EQ(KeyMovement(c.uKeySym, movement), c.fMoves) << c.uKeySym;
        EXPECT_EQ(movement, c.movement) << c.uKeySym;
    }
}

// A key held down moves ten steps a second from its press, the first step at once, until its release; its
// repeats and keys that move nothing add nothing.
TEST(NavigationInput, AHeldKeyMovesForAsLongAsItIsDown)
{
    CvxHeldKeys keys;
    SvxMovement movement;
    ASSERT_TRUE(keys.Press(XK_Up, 10.0, movement));
    EXPECT_EQ(movement, (SvxMovement{0, 0, 0.1f, 0, 0, 0})) << "a tap is a step";
    EXPECT_FALSE(keys.Press(XK_Up, 10.02, movement)) << "a repeat";
    EXPECT_FALSE(keys.Advance(10.05, movement)) << "half a step is owed, one was given";
    ASSERT_TRUE(keys.Advance(10.3, movement));
    EXPECT_FLOAT_EQ(movement.fZ, 0.2f) << "three steps in 0.3 s, one of them given";
    EXPECT_EQ(movement.fYaw, 0.0f);

    // A second key held meanwhile moves alongside.
    ASSERT_TRUE(keys.Press(XK_Left, 10.3, movement));
    EXPECT_EQ(movement, (SvxMovement{0, 0, 0, 0, 0, 0.0872664626f}));
    ASSERT_TRUE(keys.Advance(10.4, movement));
    EXPECT_FLOAT_EQ(movement.fZ, 0.1f);
    EXPECT_FLOAT_EQ(movement.fYaw, 0.0f) << "Left is owed one step at 10.4 and was given it";
    ASSERT_TRUE(keys.Release(XK_Up, 10.5, movement));
    EXPECT_FLOAT_EQ(movement.fZ, 0.1f) << "held 0.5 s: five steps in all";
    EXPECT_FALSE(keys.Release(XK_Up, 10.6, movement)) << "it is up already";
    ASSERT_TRUE(keys.Advance(10.6, movement));
    EXPECT_EQ(movement.fZ, 0.0f) << "released keys move no more";
    EXPECT_FLOAT_EQ(movement.fYaw, 2 * 0.0872664626f);

    EXPECT_FALSE(keys.Press(XK_a, 11.0, movement));
    EXPECT_FALSE(keys.Release(XK_a, 11.1, movement));
    // A tap released before its first step is due moves one step, no more.
    EXPECT_TRUE(keys.Press(XK_Down, 12.0, movement));
    EXPECT_FALSE(keys.Release(XK_Down, 12.05, movement));
}

TEST(NavigationInput, ADragTurnsPerHorizontalPixelAndMovesPerVerticalPixelFromItsLastPosition)
{
    CvxDragMovement drag;
    SvxMovement movement;
    EXPECT_FALSE(drag.Motion(10, 10, movement)) << "no drag before a press";
    drag.Press(100, 50);
    ASSERT_TRUE(drag.Motion(120, 50, movement));
    EXPECT_EQ(movement, (SvxMovement{0, 0, 0, 0, 0, -0.1f})) << "20 pixels to the right take 0.1 from Pan";
    ASSERT_TRUE(drag.Motion(120, 40, movement));
    EXPECT_FLOAT_EQ(movement.fZ, 0.1f) << "10 pixels up move 0.1 forward";
    EXPECT_EQ(movement.fYaw, 0.0f);
    EXPECT_FALSE(drag.Motion(120, 40, movement)) << "nothing moved";
    ASSERT_TRUE(drag.Motion(115, 45, movement));
    EXPECT_FLOAT_EQ(movement.fYaw, 0.025f);
    EXPECT_FLOAT_EQ(movement.fZ, -0.05f);
    drag.Release();
    EXPECT_FALSE(drag.Motion(200, 200, movement));
}

} // namespace
} // namespace Quillomere
