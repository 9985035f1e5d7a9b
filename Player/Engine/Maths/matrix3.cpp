// Rotation matrices of 16-bit fixed-point fractions: products, building from binary angles with their
// right-angle codes, and the decomposition back into angles.
#include "Engine/Maths/matrix3.h"

namespace Quillomere
{
namespace
{

Matrix3 RotationX(BinaryAngle a) noexcept
{
    const int16_t s = Sine(a), c = Cosine(a);
    return {{kFixedOne, 0, 0, 0, c, s, 0, static_cast<int16_t>(-s), c}};
}

Matrix3 RotationY(BinaryAngle b) noexcept
{
    const int16_t s = Sine(b), c = Cosine(b);
    return {{c, 0, s, 0, kFixedOne, 0, static_cast<int16_t>(-s), 0, c}};
}

Matrix3 RotationZ(BinaryAngle c) noexcept
{
    const int16_t s = Sine(c), co = Cosine(c);
    return {{co, s, 0, static_cast<int16_t>(-s), co, 0, 0, 0, kFixedOne}};
}

RightAngleCode QuarterTurnCode(BinaryAngle a, BinaryAngle b, BinaryAngle c) noexcept
{
    if (((a | b | c) & 0x3FFF) != 0)
        return kGeneralMatrix;
    return static_cast<RightAngleCode>(((a >> 14) << 4) | ((b >> 14) << 2) | (c >> 14));
}

} // namespace

void MatMul3(const Matrix3& a, const Matrix3& b, Matrix3& out) noexcept
{
    // The sum wraps in 32 bits as the products of any three 16-bit pairs may. The nine elements are written
    // out so that the compiler keeps them in registers.
    const auto element = [&a, &b](int row, int column) noexcept
    {
        const uint32_t sum = static_cast<uint32_t>(int32_t{a(row, 0)} * b(0, column)) +
                             static_cast<uint32_t>(int32_t{a(row, 1)} * b(1, column)) +
                             static_cast<uint32_t>(int32_t{a(row, 2)} * b(2, column));
        return static_cast<int16_t>(static_cast<int32_t>(sum) >> 14);
    };
    const Matrix3 product = {{element(0, 0), element(0, 1), element(0, 2), element(1, 0), element(1, 1),
                              element(1, 2), element(2, 0), element(2, 1), element(2, 2)}};
    out = product;
}

RightAngleCode MatFromAngles(BinaryAngle a, BinaryAngle b, BinaryAngle c, Matrix3& out) noexcept
{
    Matrix3 xy;
    MatMul3(RotationX(a), RotationY(b), xy);
    MatMul3(RotationZ(c), xy, out);
    return QuarterTurnCode(a, b, c);
}

RightAngleCode MatFromAnglesInv(BinaryAngle a, BinaryAngle b, BinaryAngle c, Matrix3& out) noexcept
{
    Matrix3 xz;
    MatMul3(RotationX(a), RotationZ(c), xz);
    MatMul3(RotationY(b), xz, out);
    const RightAngleCode code = QuarterTurnCode(a, b, c);
    return code == kGeneralMatrix ? code : static_cast<RightAngleCode>(code | kInverseOrder);
}

AngleTriple AnglesFromMatrix(const Matrix3& m) noexcept
{
    // m = Ry(b) Rx(a) Rz(c): m12 = sin a, and (m02, m22) = cos a (sin b, cos b).
    const int32_t m02 = m(0, 2), m22 = m(2, 2);
    // Only two elements of -32768 overflow 31 bits; their root is still 46340.
    const int64_t sumSquares = int64_t{m02} * m02 + int64_t{m22} * m22;
    const int32_t r = ISqrt(static_cast<int32_t>(sumSquares > INT32_MAX ? INT32_MAX : sumSquares));
    AngleTriple angles;
    angles.a = ArcTan2(m(1, 2), r);
    if (r > 50)
    {
        angles.b = ArcTan2(m02, m22);
        angles.c = ArcTan2(-int32_t{m(1, 0)}, m(1, 1));
    }
    else
    {
        angles.b = ArcTan2(-int32_t{m(2, 0)}, m(0, 0));
        angles.c = 0;
    }
    return angles;
}

} // namespace Quillomere
