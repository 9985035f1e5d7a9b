// The inverse tangent, sine and cosine over the tables, the integer square root and the direction angles
// towards a target.
#include "Engine/Maths/angles.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Quillomere::Test
{
namespace
{

// The distance between two binary angles along the shorter way round.
int AngleDistance(int a, int b)
{
    const int d = (a - b) & 0xFFFF;
    return d > 0x8000 ? 0x10000 - d : d;
}

double UnitsOf(double radians)
{
    return radians * 32768 / std::numbers::pi;
}

TEST(ArcTan2, AxesDiagonalsAndTheirSigns)
{
    struct Case
    {
        int32_t y, x;
        BinaryAngle angle;
    };
    const Case aCases[] = {
        {0, 1, 0x0000},
        {1, 0, 0x4000},
        {0, -1, 0x8000},
        {-1, 0, 0xC000},
        {5, 5, 0x2000},
        {5, -5, 0x6000},
        {-5, -5, 0xA000},
        {-5, 5, 0xE000},
        // The extremes need no 33rd bit.
        {INT_MIN, 0, 0xC000},
        {INT_MIN, INT_MIN, 0xA000},
        {INT_MAX, INT_MIN, 0x6000},
        {0, INT_MIN, 0x8000},
        // The zero vector reads as the ratio of two equal sides.
        {0, 0, 0x2000},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(ArcTan2(c.y, c.x), c.angle) << "ArcTan2(" << c.y << ", " << c.x << ")";
}

TEST(ArcTan2, FollowsTheTrueAngleAllRoundAtEveryScale)
{
    // Large radii make both sides halve before the ratio is taken.
    for (const double radius : {1000.0, 1e6, 2.1e9})
        for (int turn = 0; turn < 0x10000; turn += 37)
        {
            const double theta = turn * std::numbers::pi / 32768;
            const auto y = static_cast<int32_t>(std::llround(radius * std::sin(theta)));
            const auto x = static_cast<int32_t>(std::llround(radius * std::cos(theta)));
            const double exact = UnitsOf(std::atan2(y, x));
            ASSERT_LE(AngleDistance(ArcTan2(y, x), static_cast<int>(std::lround(exact))), 9)
                << "radius " << radius << " angle " << turn;
        }
}

TEST(ArcSin, ExactAtZeroAndTheRightAngles)
{
    EXPECT_EQ(ArcSin(0), 0);
    EXPECT_EQ(ArcSin(16384), 0x4000);
    EXPECT_EQ(ArcSin(-16384), -0x4000);
    EXPECT_EQ(ArcSin(20000), 0x4000);
    EXPECT_EQ(ArcSin(INT_MIN), -0x4000);
    EXPECT_EQ(ArcCos(16384), 0);
    EXPECT_EQ(ArcCos(0), 0x4000);
    // A half turn as a signed 16-bit angle.
    EXPECT_EQ(ArcCos(-16384), -32768);
}

TEST(ArcSin, GivesTheLargestTableAngleWhoseSineDoesNotExceedTheValue)
{
    for (int32_t v = -16384; v <= 16384; ++v)
    {
        const int16_t angle = ArcSin(v);
        const int magnitude = std::abs(angle);
        ASSERT_EQ(magnitude % 8, 0);
        ASSERT_LE(magnitude, 0x4000);
        const auto up = static_cast<BinaryAngle>(magnitude);
        ASSERT_LE(Sine(up), std::abs(v)) << v;
        if (magnitude < 0x4000)
        {
            ASSERT_GT(Sine(static_cast<BinaryAngle>(up + 8)), std::abs(v)) << v;
        }
        ASSERT_EQ(angle < 0, v < 0 && angle != 0) << v;
        // The cosine mirrors it about the right angle.
        ASSERT_EQ(static_cast<uint16_t>(ArcCos(v)), static_cast<uint16_t>(0x4000 - angle)) << v;
    }
}

TEST(ISqrt, SmallValuesFollowTheSixteenStepIteration)
{
    struct Case
    {
        int32_t n, root;
    };
    // Below 2 the value itself; where the iteration swings between the root and one above, the sixteenth step
    // decides (24 gives 5, 120 gives 11).
    const Case aCases[] = {{-7, -7}, {0, 0},  {1, 1},    {2, 1},    {3, 1},          {8, 2},
                           {24, 5},  {99, 9}, {100, 10}, {120, 11}, {1 << 29, 23171}};
    for (const Case& c : aCases)
        EXPECT_EQ(ISqrt(c.n), c.root) << c.n;
}

TEST(ISqrt, LargeValuesStillReachTheRoot)
{
    // Sixteen steps from n / 2 are too few above about 5.9e8: 2^31 - 1 would give 46665.
    EXPECT_EQ(ISqrt(INT_MAX), 46340);
    EXPECT_EQ(ISqrt(1 << 30), 32768);
    for (int64_t n = 2; n <= INT_MAX; n += 7919 * 131)
    {
        const int64_t root = ISqrt(static_cast<int32_t>(n));
        ASSERT_LE((root - 1) * (root - 1), n) << n;
        ASSERT_GT((root + 1) * (root + 1), n) << n;
    }
}

TEST(AnglesToTarget, HeadingFromXAndZAndPitchFromTheHorizontalLength)
{
    struct Case
    {
        int32_t dx, dy, dz;
        BinaryAngle heading, pitch;
    };
    const Case aCases[] = {
        {0, 0, 100, 0x0000, 0x0000},
        {100, 0, 0, 0x4000, 0x0000},
        {0, 0, -100, 0x8000, 0x0000},
        {-100, 0, 0, 0xC000, 0x0000},
        {0, 100, 100, 0x0000, 0x2000},
        {0, -100, 100, 0x0000, 0xE000},
        {100, 0, 100, 0x2000, 0x0000},
        // Straight up: no horizontal length.
        {0, 100, 0, 0x2000, 0x4000},
        // Halved together until the horizontal parts fit; the squares must not overflow.
        {2000000000, 0, 2000000000, 0x2000, 0x0000},
        {INT_MIN, 0, INT_MIN, 0xA000, 0x0000},
    };
    for (const Case& c : aCases)
    {
        BinaryAngle pitch = 0x1234;
        EXPECT_EQ(AnglesToTarget(c.dx, c.dy, c.dz, pitch), c.heading) << c.dx << " " << c.dy << " " << c.dz;
        EXPECT_EQ(pitch, c.pitch) << c.dx << " " << c.dy << " " << c.dz;
    }
}

TEST(AnglesToTarget, PitchFollowsTheTrueElevationForLargeDistances)
{
    // Elevations of about 45 degrees at distances where the horizontal square sum is near 2^31.
    for (const int32_t dy : {30000, 32000, 45000, 1000000, 46000000})
    {
        BinaryAngle pitch = 0;
        AnglesToTarget(30000, dy, 20000, pitch);
        const double exact = UnitsOf(std::atan2(dy, std::hypot(30000.0, 20000.0)));
        EXPECT_LE(AngleDistance(pitch, static_cast<int>(std::lround(exact))), 9) << dy;
    }
}

} // namespace
} // namespace Quillomere::Test
