// Point transforms: exact sums for world points, 16-bit sums for vertices, the quarter-turn shortcut that
// must agree with the matrix, and the outcodes against the view pyramid.
#include "Engine/Maths/transform.h"

#include "Engine/Maths/tests/quarterturns.h"

#include <gtest/gtest.h>

#include <climits>

namespace Quillomere::Test
{
namespace
{

// A matrix with only its first row set.
Matrix3 FirstRow(int16_t m0, int16_t m1, int16_t m2)
{
    Matrix3 m;
    m.m[0] = m0;
    m.m[1] = m1;
    m.m[2] = m2;
    return m;
}

// A matrix that no quarter turn equals, to show that a code's shortcut does not read it.
const Matrix3 kGarbage = {{123, -4567, 89, 1000, 2, -3, 31000, -31000, 7}};

const Point3 kPoints[] = {
    {1, 2, 3},
    {-1000, 70000, -3},
    {INT_MAX, INT_MIN, 0},
    {INT_MIN, INT_MIN, INT_MIN},
    {123456789, -987654, 42},
};

TEST(TransformPoint, RoundsHalfUp)
{
    struct Case
    {
        int32_t x, result;
    };
    const Case aCases[] = {{8192, 1}, {8191, 0}, {-8192, 0}, {-8193, -1}, {24576, 2}, {-24577, -2}};
    for (const Case& c : aCases)
    {
        Point3 p{c.x, 0, 0};
        TransformPoint(p, FirstRow(1, 0, 0), kGeneralMatrix);
        EXPECT_EQ(p.x, c.result) << c.x;
    }
}

TEST(TransformPoint, SumsBeyondThirtyTwoBitsExactly)
{
    // The products cancel to 2^31 - 1 only in the full sum.
    Point3 p{INT_MAX, INT_MAX, 0};
    TransformPoint(p, FirstRow(16384, -16383, 0), kGeneralMatrix);
    EXPECT_EQ(p.x, 131072);
    // A result past 32 bits keeps its low 32 bits.
    p = {INT_MAX, INT_MAX, INT_MAX};
    TransformPoint(p, FirstRow(16383, 16383, 16383), kGeneralMatrix);
    EXPECT_EQ(p.x, 2147090429);
    // Each row reads the point as it was.
    p = {100, 200, 300};
    TransformPoint(p, Matrix3{{0, 16384, 0, 0, 0, 16384, 16384, 0, 0}}, kGeneralMatrix);
    EXPECT_EQ(p, (Point3{200, 300, 100}));
}

TEST(TransformPoint, IdentityCodesLeaveThePointAndIgnoreTheMatrix)
{
    for (const RightAngleCode code : {RightAngleCode{0x00}, RightAngleCode{0x40}})
        for (const Point3& start : kPoints)
        {
            Point3 p = start;
            TransformPoint(p, kGarbage, code);
            EXPECT_EQ(p, start) << code;
        }
}

TEST(TransformPoint, TheShortcutTurnsAsTheMatrixDoesForEveryQuarterTurnCode)
{
    ForEachQuarterTurnMatrix(
        [](const Matrix3& m, RightAngleCode code)
        {
            ASSERT_NE(code, kGeneralMatrix);
            for (const Point3& start : kPoints)
            {
                Point3 byMatrix = start, byCode = start;
                TransformPoint(byMatrix, m, kGeneralMatrix);
                TransformPoint(byCode, kGarbage, code);
                ASSERT_EQ(byCode, byMatrix) << "code 0x" << std::hex << code;
            }
        });
}

TEST(TransformPoint, TheTwoOrdersTurnAGeneralPointDifferently)
{
    Matrix3 m, inv;
    const RightAngleCode code = MatFromAngles(0x4000, 0x4000, 0, m);
    const RightAngleCode codeInv = MatFromAnglesInv(0x4000, 0x4000, 0, inv);
    ASSERT_EQ(code, 0x14);
    ASSERT_EQ(codeInv, 0x54);
    Point3 p{1, 2, 3}, pInv{1, 2, 3};
    TransformPoint(p, m, code);
    TransformPoint(pInv, inv, codeInv);
    // Rz Rx Ry turns about y first: (1, 2, 3) -> (3, 2, -1) -> (3, -1, -2); Ry Rx Rz about x first:
    // (1, 2, 3) -> (1, 3, -2) -> (-2, 3, -1).
    EXPECT_EQ(p, (Point3{3, -1, -2}));
    EXPECT_EQ(pInv, (Point3{-2, 3, -1}));
}

TEST(TransformShortPoint, RoundsInSixteenBitsAndLeavesTheDepth)
{
    struct Case
    {
        int16_t x, result;
    };
    const Case aCases[] = {{8192, 1}, {-8192, 0}, {-8193, -1}};
    for (const Case& c : aCases)
    {
        TransformedVertex v;
        v.x = c.x;
        v.depth = 777;
        v.shift = 3;
        v.unused[5] = 9;
        TransformShortPoint(v, FirstRow(1, 0, 0), kGeneralMatrix);
        EXPECT_EQ(v.x, c.result) << c.x;
        EXPECT_EQ(v.depth, 777);
        EXPECT_EQ(v.shift, 3);
        EXPECT_EQ(v.unused[5], 9);
    }
    // Sums that pass 31 bits wrap rather than overflow.
    TransformedVertex v;
    v.x = v.y = v.z = -32768;
    TransformShortPoint(v, FirstRow(-32768, -32768, -32768), kGeneralMatrix);
    EXPECT_EQ(v.x, 0);
}

TEST(TransformShortPoint, TheShortcutTurnsAsTheMatrixDoes)
{
    const TransformedVertex aStarts[] = {
        {1, 2, 50, 3, 0, {}}, {-32768, 32767, -5, -1, 2, {}}, {300, -400, 9, 500, 1, {}}};
    ForEachQuarterTurnMatrix(
        [&](const Matrix3& m, RightAngleCode code)
        {
            for (const TransformedVertex& start : aStarts)
            {
                TransformedVertex byMatrix = start, byCode = start;
                TransformShortPoint(byMatrix, m, kGeneralMatrix);
                TransformShortPoint(byCode, kGarbage, code);
                ASSERT_EQ(byCode.x, byMatrix.x) << "code 0x" << std::hex << code;
                ASSERT_EQ(byCode.y, byMatrix.y) << "code 0x" << std::hex << code;
                ASSERT_EQ(byCode.z, byMatrix.z) << "code 0x" << std::hex << code;
                ASSERT_EQ(byCode.depth, start.depth);
            }
        });
}

TEST(ClipOutcode, EachSideOfThePyramid)
{
    struct Case
    {
        int16_t x, y, w;
        uint8_t outcode;
    };
    const Case aCases[] = {
        {0, 0, 10, 0x00},
        {10, 10, 10, 0x00},
        {-10, -10, 10, 0x00}, // on the planes counts as inside
        {11, 0, 10, 0x01},
        {-11, 0, 10, 0x02},
        {0, 11, 10, 0x04},
        {0, -11, 10, 0x08},
        {11, -11, 10, 0x09},
        {0, 0, 0, 0x00},
        // Behind the eye, with the side bits that hold.
        {0, 0, -1, 0x1F},
        {-1, 0, -1, 0x1E},
        {5, -1, -1, 0x19},
        {-32768, 32767, 32767, 0x02},
    };
    for (const Case& c : aCases)
    {
        TransformedVertex v;
        v.x = c.x;
        v.y = c.y;
        v.depth = c.w;
        v.z = -999; // the view depth plays no part
        uint8_t outcode = 0xEE;
        EXPECT_EQ(ClipOutcode(&v, &outcode, 1), (c.outcode << 8) | c.outcode)
            << c.x << " " << c.y << " " << c.w;
        EXPECT_EQ(outcode, c.outcode) << c.x << " " << c.y << " " << c.w;
    }
}

TEST(ClipOutcode, CombinesTheVerticesAndStoresNothingForNone)
{
    TransformedVertex aVertices[3];
    aVertices[0] = {11, 0, 10, 0, 0, {}};   // right
    aVertices[1] = {20, 20, 10, 0, 0, {}};  // right and above
    aVertices[2] = {20, -20, 10, 0, 0, {}}; // right and below
    uint8_t aOutcodes[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(ClipOutcode(aVertices, aOutcodes, 3), 0x0D01);
    EXPECT_EQ(aOutcodes[0], 0x01);
    EXPECT_EQ(aOutcodes[1], 0x05);
    EXPECT_EQ(aOutcodes[2], 0x09);
    EXPECT_EQ(aOutcodes[3], 0xEE);

    aVertices[0] = {0, 0, 10, 0, 0, {}};
    EXPECT_EQ(ClipOutcode(aVertices, aOutcodes, 3), 0x0D00);

    for (const int32_t n : {0, -1, INT_MIN})
    {
        aOutcodes[0] = 0xEE;
        EXPECT_EQ(ClipOutcode(aVertices, aOutcodes, n), 0x00FF) << n;
        EXPECT_EQ(aOutcodes[0], 0xEE);
    }
}

} // namespace
} // namespace Quillomere::Test
