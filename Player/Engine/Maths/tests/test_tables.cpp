// The sine and tangent tables hold the rounded values they stand for, and the sine and cosine of binary
// angles read them at the right places.
#include "Engine/Maths/angles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace Quillomere::Test
{
namespace
{

TEST(SineTable, EveryEntryIsTheRoundedSine)
{
    for (int i = 0; i < kSineEntries; ++i)
        ASSERT_EQ(SineTable[i], std::lround(16384 * std::sin(2 * std::numbers::pi * i / 8192)))
            << "entry " << i;
    EXPECT_EQ(SineTable[0], 0);
    EXPECT_EQ(SineTable[2048], 16384);
    EXPECT_EQ(SineTable[6144], -16384);
}

TEST(TangentTable, EveryEntryIsTheRoundedTangentUpToFortyFiveDegrees)
{
    for (int i = 0; i < kTangentEntries; ++i)
        ASSERT_EQ(TangentTable[i], std::lround(16384 * std::tan(std::numbers::pi * i / 4096)))
            << "entry " << i;
    EXPECT_EQ(TangentTable[1024], 16384);
}

TEST(SineTable, SineAndCosineOfBinaryAngles)
{
    struct Case
    {
        BinaryAngle a;
        int16_t sine, cosine;
    };
    const Case aCases[] = {
        {0x0000, 0, 16384},
        {0x4000, 16384, 0},
        {0x8000, 0, -16384},
        {0xC000, -16384, 0},
        {0x2000, 11585, 11585},
        {0xE000, -11585, 11585},
        // The low three bits do not reach the table; the cosine wraps past a full turn.
        {0x4007, 16384, 0},
        {0xFFFF, -13, 16384},
    };
    for (const Case& c : aCases)
    {
        EXPECT_EQ(Sine(c.a), c.sine) << std::hex << c.a;
        EXPECT_EQ(Cosine(c.a), c.cosine) << std::hex << c.a;
    }
}

} // namespace
} // namespace Quillomere::Test
