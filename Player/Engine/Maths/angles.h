// Binary angles, the sine and tangent tables, and the integer inverse functions and square root built on
// them.
#pragma once

#include <array>
#include <cstdint>

namespace Quillomere
{

// A binary angle: 65536 units to the full turn, so 0x4000 is a right angle; sums wrap modulo a turn.
using BinaryAngle = uint16_t;

inline constexpr BinaryAngle kRightAngle = 0x4000;
inline constexpr BinaryAngle kHalfTurn = 0x8000;

// A fixed-point fraction in 16 bits: 16384 stands for 1.0.
inline constexpr int32_t kFixedOne = 16384;

inline constexpr int32_t kSineEntries = 8192;
inline constexpr int32_t kTangentEntries = 1025;

// Entry i is round(16384 sin(2 pi i / 8192)): one entry per 8 units of binary angle.
extern const std::array<int16_t, kSineEntries> SineTable;
// Entry i is round(16384 tan(pi i / 4096)) for 0 to 45 degrees, again 8 units of binary angle apart.
extern const std::array<int16_t, kTangentEntries> TangentTable;

inline int16_t Sine(BinaryAngle a) noexcept
{
    return SineTable[a >> 3];
}

inline int16_t Cosine(BinaryAngle a) noexcept
{
    return SineTable[static_cast<BinaryAngle>(a + kRightAngle) >> 3];
}

// The binary angle of the direction (x, y) with y the sine side, to within 8 units: the ratio of the smaller
// to the larger magnitude is looked up in the tangent table and unfolded into its octant. The zero vector,
// which has no direction, gives 0x2000 as the ratio of the two equal magnitudes would.
BinaryAngle ArcTan2(int32_t y, int32_t x) noexcept;

// The angle in -0x4000..0x4000 whose table sine is v (16384 = 1.0), found in the sine table's first quarter;
// where several entries share v, the one farthest from zero is taken, so 16384 gives exactly a right angle.
// Values beyond +-16384 count as +-16384.
int16_t ArcSin(int32_t v) noexcept;

// The angle in 0..0x8000 whose table cosine is v, as a signed 16-bit value (a half turn reads -32768).
int16_t ArcCos(int32_t v) noexcept;

// The integer square root by Newton's iteration from n / 2: n itself below 2. It lands on the root or one
// above it.
int32_t ISqrt(int32_t n) noexcept;

// The heading of the direction (dx, dy, dz), ArcTan2(dx, dz) (0 looks along +z), with its pitch, ArcTan2(dy,
// horizontal length), stored through pitch.
BinaryAngle AnglesToTarget(int32_t dx, int32_t dy, int32_t dz, BinaryAngle& pitch) noexcept;

} // namespace Quillomere
