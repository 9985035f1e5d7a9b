// Matrix products truncate, matrices built from angles are the stated products with their right-angle codes,
// and the decomposition gives back the angles.
#include "Engine/Maths/matrix3.h"

#include "Engine/Maths/tests/quarterturns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Quillomere::Test
{
namespace
{

// The mask brings any difference, negative ones included, into one turn: 0x0010 and 0xFFF0 are
// 0x20 apart in either order.
int AngleDistance(int a, int b)
{
    const int d = (a - b) & 0xFFFF;
    return d > 0x8000 ? 0x10000 - d : d;
}

// For a rotation the transpose is the inverse, which the negated-angle test relies on.
Matrix3 Transposed(const Matrix3& m)
{
    Matrix3 t;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.m[3 * r + c] = m(c, r);
    return t;
}

// The elementary rotations as the real matrices they stand for.
struct Real3
{
    double m[3][3];
};

Real3 Product(const Real3& a, const Real3& b)
{
    // The elements are summed up in place, so p must start at zero.
    Real3 p{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                p.m[r][c] += a.m[r][k] * b.m[k][c];
    return p;
}

// The table holds one entry per 8 units, so the matrices stand for the angle without its low three bits.
double Radians(BinaryAngle a)
{
    return (a & 0xFFF8) * std::numbers::pi / 32768;
}

Real3 RealX(BinaryAngle a)
{
    const double s = std::sin(Radians(a)), c = std::cos(Radians(a));
    // The signs follow the fixed-point rotation about x, with the positive sine above the
    // diagonal; the real matrices must keep the same convention for the products to be comparable.
    return {{{1, 0, 0}, {0, c, s}, {0, -s, c}}};
}

Real3 RealY(BinaryAngle b)
{
    const double s = std::sin(Radians(b)), c = std::cos(Radians(b));
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Real3 RealZ(BinaryAngle c)
{
    const double s = std::sin(Radians(c)), co = std::cos(Radians(c));
    return {{{co, s, 0}, {-s, co, 0}, {0, 0, 1}}};
}

// The real elements are scaled by 16384 to the fixed-point unit, so the tolerance counts units of
// the last place. EXPECT rather than ASSERT lets one run report every element that is off.
void ExpectNear(const Matrix3& m, const Real3& real, int tolerance, const char* pszWhat)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_LE(std::abs(m(r, c) - real.m[r][c] * 16384), tolerance)
                << pszWhat << " element " << r << c;
}

// The samples mix angles that are no multiple of 8, values of a near both right angles, and a turn
// of a single table step.
const AngleTriple kSampleAngles[] = {
    {0x1000, 0x2345, 0x0F00}, {0xF000, 0x8000, 0x1234}, {0x3E00, 0xC123, 0x7777},
    {0xC200, 0x0100, 0xFFF0}, {0x0008, 0x0000, 0x0000}, {0x2000, 0x2000, 0x2000},
};

TEST(MatMul3, TruncatesTowardsMinusInfinity)
{
    Matrix3 a, b, out;
    a.m[0] = 3;
    a.m[4] = 16383;
    a.m[8] = 16384;
    b.m[0] = -1;
    b.m[4] = 1;
    b.m[8] = -16384;
    MatMul3(a, b, out);
    // The three diagonal cases are -3 >> 14 = -1, where division would give 0, then 16383 >> 14 =
    // 0, and the exact -1.0.
    EXPECT_EQ(out, (Matrix3{{-1, 0, 0, 0, 0, 0, 0, 0, -16384}}));
}

TEST(MatMul3, SumsEachRowByColumnAndMayWriteOverAnInput)
{
    const Matrix3 a = {{1, 2, 3, 4, 5, 6, 7, 8, 9}};
    const Matrix3 b = {{16384, 0, 8192, 0, 16384, 0, -16384, 8192, 0}};
    // Elements of b are 1.0, 0.5 and -1.0, so the sums can be followed by hand: the first is 1 - 3
    // = -2, and the second is 2 + 1.5 = 3.5, cut to 3. The halves show that the shift comes after
    // the sum, not after each product.
    const Matrix3 expected = {{-2, 3, 0, -2, 8, 2, -2, 12, 3}};
    Matrix3 out;
    MatMul3(a, b, out);
    EXPECT_EQ(out, expected);
    // The same object is passed as input and output, first on the left and then on the right. This
    // would fail if MatMul3 stored elements while still reading its inputs.
    Matrix3 left = a, right = b;
    MatMul3(left, right, left);
    EXPECT_EQ(left, expected);
    left = a;
    MatMul3(left, right, right);
    EXPECT_EQ(right, expected);
}

TEST(MatMul3, ExtremeElementsWrapInThirtyTwoBits)
{
    Matrix3 a, b, out;
    a.m[0] = a.m[1] = -32768;
    a.m[2] = 16384;
    b.m[0] = b.m[3] = -32768;
    b.m[6] = 16384;
    // The sum 0x90000000 is negative as a signed number, but the result keeps only its bits 14 to
    // 29, which the wrap doesn't alter.
    MatMul3(a, b, out);
    // 2^30 + 2^30 + 2^28 shifted by 14 is 147456, which keeps 16384 in 16 bits.
    EXPECT_EQ(out.m[0], 16384);
}

TEST(MatFromAngles, NoAngleGivesTheIdentityInBothOrders)
{
    Matrix3 m;
    EXPECT_EQ(MatFromAngles(0, 0, 0, m), 0x00);
    EXPECT_EQ(m, kIdentityMatrix);
    // The identity built in the inverse order still carries kInverseOrder, so a test for no
    // rotation has to look at bits 0-5 alone.
    EXPECT_EQ(MatFromAnglesInv(0, 0, 0, m), 0x40);
    EXPECT_EQ(m, kIdentityMatrix);
}

TEST(MatFromAngles, CodesCountQuarterTurnsAndMarkTheOrder)
{
    struct Case
    {
        BinaryAngle a, b, c;
        RightAngleCode code, codeInv;
    };
    // In the second case 3, 2 and 1 quarter turns give 0x30 | 0x08 | 0x01 = 0x39, and the inverse
    // order adds 0x40. One unit beyond a quarter turn on any axis makes the matrix general, and
    // that code is the same in both orders because the flag isn't added to it.
    const Case aCases[] = {
        {0x4000, 0x4000, 0, 0x14, 0x54}, {0xC000, 0x8000, 0x4000, 0x39, 0x79},
        {0x4001, 0, 0, 0xFFFF, 0xFFFF},  {0, 0x4001, 0, 0xFFFF, 0xFFFF},
        {0, 0, 0x4001, 0xFFFF, 0xFFFF},  {0x2000, 0x4000, 0x4000, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : aCases)
    {
        Matrix3 m;
        EXPECT_EQ(MatFromAngles(c.a, c.b, c.c, m), c.code) << std::hex << c.a << " " << c.b << " " << c.c;
        EXPECT_EQ(MatFromAnglesInv(c.a, c.b, c.c, m), c.codeInv)
            << std::hex << c.a << " " << c.b << " " << c.c;
    }
}

TEST(MatFromAngles, QuarterTurnMatricesHoldOnlyZeroAndWholeOnes)
{
    ForEachQuarterTurnMatrix(
        [](const Matrix3& m, RightAngleCode code)
        {
            // A failed ASSERT leaves only the lambda, so the remaining matrices are still checked;
            // the printed code tells which triple and order failed.
            for (const int16_t e : m.m)
                ASSERT_TRUE(e == 0 || std::abs(e) == 16384) << "code 0x" << std::hex << code;
        });
}

TEST(MatFromAngles, BuildsTheStatedProductsOfTheElementaryRotations)
{
    // The nesting of the Product calls mirrors the order in which each builder multiplies. The
    // tolerance of 4 units leaves room for the rounded table values and the two truncating
    // products.
    for (const AngleTriple& t : kSampleAngles)
    {
        Matrix3 m;
        MatFromAngles(t.a, t.b, t.c, m);
        ExpectNear(m, Product(RealZ(t.c), Product(RealX(t.a), RealY(t.b))), 4, "MatFromAngles");
        MatFromAnglesInv(t.a, t.b, t.c, m);
        ExpectNear(m, Product(RealY(t.b), Product(RealX(t.a), RealZ(t.c))), 4, "MatFromAnglesInv");
    }
    // The two quarter-turn matrices of the same angles differ.
    Matrix3 m, inv;
    // The first rows are (0, 0, 1) and (0, -1, 0) in units of 1.0. Both matrices have the
    // quarter-turn bits 0x14, so only kInverseOrder tells them apart.
    MatFromAngles(0x4000, 0x4000, 0, m);
    MatFromAnglesInv(0x4000, 0x4000, 0, inv);
    EXPECT_NE(m, inv);
}

TEST(MatFromAngles, NegatedAnglesGiveTheTransposeOfTheInverseOrder)
{
    // Each triple is taken by value because it is masked to multiples of 8 below.
    for (AngleTriple t : kSampleAngles)
    {
        // Negating an angle that is no multiple of 8 reads other table entries.
        t = {static_cast<BinaryAngle>(t.a & 0xFFF8), static_cast<BinaryAngle>(t.b & 0xFFF8),
             static_cast<BinaryAngle>(t.c & 0xFFF8)};
        Matrix3 m, inv;
        // WorldToObject depends on this relation to undo ObjectToWorld. The two sides truncate
        // different products, hence a tolerance of 2 units instead of equality.
        MatFromAngles(static_cast<BinaryAngle>(-t.a), static_cast<BinaryAngle>(-t.b),
                      static_cast<BinaryAngle>(-t.c), m);
        MatFromAnglesInv(t.a, t.b, t.c, inv);
        const Matrix3 t2 = Transposed(inv);
        for (int i = 0; i < 9; ++i)
            EXPECT_LE(std::abs(m.m[i] - t2.m[i]), 2)
                << std::hex << t.a << " " << t.b << " " << t.c << " element " << i;
    }
}

TEST(AnglesFromMatrix, GivesBackTheAnglesWithin40Units)
{
    // The values of a stop at 0x3F00 on either side, short of the right angles, where b and c
    // could no longer be recovered separately. The other two angles run all the way round.
    const BinaryAngle aA[] = {0x0000, 0x0100, 0x1000, 0x2A00, 0x3F00, 0xC100, 0xE000, 0xFF00};
    const BinaryAngle aOther[] = {0x0000, 0x0010, 0x1234, 0x4000, 0x7FF0, 0x8000, 0xA5A5, 0xF000};
    for (const BinaryAngle a : aA)
        for (const BinaryAngle b : aOther)
            for (const BinaryAngle c : aOther)
            {
                Matrix3 m;
                MatFromAnglesInv(a, b, c, m);
                const AngleTriple found = AnglesFromMatrix(m);
                ASSERT_LE(AngleDistance(found.a, a), 40) << std::hex << a << " " << b << " " << c;
                ASSERT_LE(AngleDistance(found.b, b), 40) << std::hex << a << " " << b << " " << c;
                ASSERT_LE(AngleDistance(found.c, c), 40) << std::hex << a << " " << b << " " << c;
            }
}

TEST(AnglesFromMatrix, AtARightAngleUpOrDownTheDifferenceOfTheOthersGoesToB)
{
    struct Case
    {
        BinaryAngle b, c;
    };
    const Case aCases[] = {{0x3000, 0x1000}, {0x1000, 0x3000}, {0x8000, 0x0000}, {0x0000, 0x4000}};
    for (const Case& k : aCases)
    {
        Matrix3 m;
        // With a at a right angle, elements 02 and 22 are zero, so their root is 0 and
        // AnglesFromMatrix takes its branch for small lengths.
        MatFromAnglesInv(0x4000, k.b, k.c, m);
        const AngleTriple found = AnglesFromMatrix(m);
        EXPECT_EQ(found.a, 0x4000);
        EXPECT_EQ(found.c, 0);
        // The difference may be negative: 0x1000 - 0x3000 is -0x2000, which AngleDistance treats
        // as 0xE000.
        EXPECT_LE(AngleDistance(found.b, k.b - k.c), 40) << std::hex << k.b << " " << k.c;
    }
}

TEST(AnglesFromMatrix, ToleratesAMatrixOfExtremeElements)
{
    Matrix3 m;
    // This is no rotation, but the two squares add up to 2^31, one more than INT32_MAX, which
    // exercises the clamp before ISqrt. Two equal negative sides then put b at 0xA000.
    for (int16_t& e : m.m)
        e = -32768;
    const AngleTriple found = AnglesFromMatrix(m);
    EXPECT_EQ(found.b, 0xA000);
}

} // namespace
} // namespace Quillomere::Test
