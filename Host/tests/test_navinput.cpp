// Keys and left-button drags as view turns them into the browser's six movement values.
#include "navinput.h"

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
