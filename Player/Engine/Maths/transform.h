// Point transforms by rotation matrices, exact to 48 bits for world points and in 16 bits for view-space
// vertices, with the shortcut for whole quarter turns, and the outcodes of vertices against the view pyramid.
#pragma once

#include "Engine/Maths/matrix3.h"

#include <cstdint>

namespace Quillomere
{

// A point in world or object coordinates.
struct Point3
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;

    bool operator==(const Point3&) const = default;
};

// One entry of the view-space vertex arrays (16 bytes).
struct TransformedVertex
{
    int16_t x = 0;
    int16_t y = 0; // positive is up on the screen
    int16_t depth =
        0; // the clip depth w: z x zoom / 16384, the bound of the pyramid and the divisor of projection
    int16_t z = 0;     // distance in front of the eye
    int16_t shift = 0; // the range-reduction shift applied to this vertex
    uint8_t unused[6] = {};
};
static_assert(sizeof(TransformedVertex) == 16);

// Turns p in place. kGeneralMatrix: each coordinate becomes floor((row . p + 8192) / 16384) with the sum
// taken exactly, the result kept in 32 bits. A code whose bits 0-5 are zero: p is unchanged. Any other code:
// the matrix is not read; p is turned by the code's quarter turns, as the matrix would turn it.
void TransformPoint(Point3& p, const Matrix3& m, RightAngleCode code) noexcept;

// The same for the x, y and z words of a vertex (its depth is not touched), the sum taken in 32 bits and each
// coordinate kept in 16.
void TransformShortPoint(TransformedVertex& v, const Matrix3& m, RightAngleCode code) noexcept;

// Outcode bits of a vertex against the view pyramid |x| <= w, |y| <= w, w >= 0 (w the clip depth).
enum : uint8_t
{
    kOutRight = 0x01,  // w < x
    kOutLeft = 0x02,   // w < -x
    kOutAbove = 0x04,  // w < y
    kOutBelow = 0x08,  // w < -y
    kOutBehind = 0x10, // w < 0
};

// Stores the outcode of each of the n vertices into outcodes and returns (OR of them) << 8 | (AND of them):
// a zero high byte means all lie inside, a non-zero low byte that all lie outside one plane. n <= 0 stores
// nothing and gives 0x00FF.
uint16_t ClipOutcode(const TransformedVertex* pVertices, uint8_t* pOutcodes, int32_t n) noexcept;

} // namespace Quillomere
