// Rotation matrices of 16-bit fixed-point fractions: products, building from binary angles with their
// right-angle codes, and the decomposition back into angles.
#pragma once

#include "Engine/Maths/angles.h"

#include <cstdint>

namespace Quillomere
{

// A 3x3 matrix of fixed-point fractions (16384 = 1.0), row by row: m[3 * row + column]. It turns column
// vectors: x' = m[0] x + m[1] y + m[2] z, and so on.
struct Matrix3
{
    int16_t m[9] = {};

    int16_t operator()(int row, int column) const noexcept { return m[3 * row + column]; }
    bool operator==(const Matrix3&) const = default;
};

inline constexpr Matrix3 kIdentityMatrix = {{kFixedOne, 0, 0, 0, kFixedOne, 0, 0, 0, kFixedOne}};

// What a matrix built from angles is, so that point transforms can skip it: kGeneralMatrix, or the quarter
// turns of each angle when all three are whole quarter turns (bits 4-5 those of a, 2-3 of b, 0-1 of c) with
// kInverseOrder for a matrix in the order of MatFromAnglesInv. Bits 0-5 all zero: the identity.
using RightAngleCode = uint16_t;
inline constexpr RightAngleCode kGeneralMatrix = 0xFFFF;
inline constexpr RightAngleCode kInverseOrder = 0x40;

// out = a x b, each element the 32-bit sum of three products shifted right by 14 (towards minus infinity).
// out may be a or b.
void MatMul3(const Matrix3& a, const Matrix3& b, Matrix3& out) noexcept;

// out = Rz(c) x (Rx(a) x Ry(b)): turns about y, then x, then z.
RightAngleCode MatFromAngles(BinaryAngle a, BinaryAngle b, BinaryAngle c, Matrix3& out) noexcept;
// out = Ry(b) x (Rx(a) x Rz(c)): turns about z, then x, then y; the rotation of an object's placement.
RightAngleCode MatFromAnglesInv(BinaryAngle a, BinaryAngle b, BinaryAngle c, Matrix3& out) noexcept;

// Three binary angles a, b, c about x, y and z.
struct AngleTriple
{
    BinaryAngle a = 0;
    BinaryAngle b = 0;
    BinaryAngle c = 0;

    bool operator==(const AngleTriple&) const = default;
};

// The angles whose MatFromAnglesInv is m, with a in -0x4000..0x4000. Where a is within about 0.2 degrees of
// a right angle, b and c cannot be told apart: c is then 0 and b carries their difference.
AngleTriple AnglesFromMatrix(const Matrix3& m) noexcept;

} // namespace Quillomere
