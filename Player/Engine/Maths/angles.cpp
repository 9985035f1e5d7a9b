// Binary angles, the sine and tangent tables, and the integer inverse functions and square root built on
// them.
#include "Engine/Maths/angles.h"

#include <cstdlib>

namespace Quillomere
{
namespace
{

// The tables are built by the compiler, so they are constant data and every build holds the same values.
// The series run in long double on arguments of at most pi / 4, far more precisely than the rounding to 14
// bits needs.
constexpr long double kPi = 3.141592653589793238462643383279502884L;

constexpr long double SinSeries(long double x)
{
    long double term = x, sum = x;
    for (int k = 1; k < 14; ++k)
    {
        term *= -x * x / ((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}

constexpr long double CosSeries(long double x)
{
    long double term = 1, sum = 1;
    for (int k = 1; k < 14; ++k)
    {
        term *= -x * x / ((2 * k - 1) * (2 * k));
        sum += term;
    }
    return sum;
}

// Rounds half away from zero; no entry lies on a half.
constexpr int16_t RoundFraction(long double v)
{
    return static_cast<int16_t>(v >= 0 ? static_cast<int32_t>(v + 0.5L) : -static_cast<int32_t>(-v + 0.5L));
}

constexpr std::array<int16_t, kSineEntries> MakeSineTable()
{
    std::array<int16_t, kSineEntries> table{};
    constexpr int32_t kQuarter = kSineEntries / 4;
    // The first quarter from the series (sine up to 45 degrees, the cosine of the rest), the others by
    // symmetry.
    for (int32_t i = 0; i <= kQuarter; ++i)
    {
        const long double v = i <= kQuarter / 2 ? SinSeries(kPi * i / (2 * kQuarter))
                                                : CosSeries(kPi * (kQuarter - i) / (2 * kQuarter));
        table[i] = RoundFraction(kFixedOne * v);
    }
    for (int32_t i = kQuarter + 1; i <= 2 * kQuarter; ++i)
        table[i] = table[2 * kQuarter - i];
    for (int32_t i = 2 * kQuarter + 1; i < kSineEntries; ++i)
        table[i] = static_cast<int16_t>(-table[i - 2 * kQuarter]);
    return table;
}

constexpr std::array<int16_t, kTangentEntries> MakeTangentTable()
{
    std::array<int16_t, kTangentEntries> table{};
    for (int32_t i = 0; i < kTangentEntries; ++i)
    {
        const long double x = kPi * i / 4096;
        table[i] = RoundFraction(kFixedOne * SinSeries(x) / CosSeries(x));
    }
    return table;
}

// The magnitude of a 32-bit value, also of the most negative one.
uint32_t Magnitude(int32_t v) noexcept
{
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
}

} // namespace

constexpr std::array<int16_t, kSineEntries> SineTable = MakeSineTable();
constexpr std::array<int16_t, kTangentEntries> TangentTable = MakeTangentTable();

BinaryAngle ArcTan2(int32_t y, int32_t x) noexcept
{
    const uint32_t ay = Magnitude(y), ax = Magnitude(x);
    const bool bSteep = ay > ax;
    uint32_t smaller = bSteep ? ax : ay, larger = bSteep ? ay : ax;
    // Both halve together until smaller x 16384 fits in 31 bits; the ratio is at most 16384 after that.
    while (smaller > 0x1FFFF)
    {
        smaller >>= 1;
        larger >>= 1;
    }
    const uint32_t ratio = larger == 0 ? 0x7FFFFFFFu : smaller * kFixedOne / larger;

    // The probe that matches, or the last one probed.
    int32_t lo = 0, hi = kTangentEntries - 1, mid = 0;
    while (lo <= hi)
    {
        mid = (lo + hi) >> 1;
        const uint32_t entry = static_cast<uint32_t>(TangentTable[mid]);
        if (entry == ratio)
            break;
        if (entry < ratio)
            lo = mid + 1;
        else
            hi = mid - 1;
    }

    BinaryAngle angle = static_cast<BinaryAngle>(mid << 3);
    if (bSteep)
        angle = static_cast<BinaryAngle>(kRightAngle - angle);
    if (x < 0)
        angle ^= kHalfTurn;
    if ((x ^ y) < 0)
        angle = static_cast<BinaryAngle>(0u - angle);
    return angle;
}

int16_t ArcSin(int32_t v) noexcept
{
    const uint32_t target = Magnitude(v);
    // The last index of the first quarter whose entry does not exceed the magnitude.
    int32_t lo = 0, hi = kSineEntries / 4;
    while (lo < hi)
    {
        const int32_t mid = (lo + hi + 1) >> 1;
        if (static_cast<uint32_t>(SineTable[mid]) <= target)
            lo = mid;
        else
            hi = mid - 1;
    }
    const int32_t angle = lo << 3;
    return static_cast<int16_t>(v < 0 ? -angle : angle);
}

int16_t ArcCos(int32_t v) noexcept
{
    return static_cast<int16_t>(static_cast<uint16_t>(kRightAngle - ArcSin(v)));
}

int32_t ISqrt(int32_t n) noexcept
{
    if (n < 2)
        return n;
    int32_t x = n / 2;
    for (int step = 0; step < 16; ++step)
    {
        const int32_t next = (x + n / x) / 2;
        if (next == x)
            break;
        x = next;
    }
    // From n / 2 the iteration needs more than 16 steps above about 5.9e8; it still descends there, so it is
    // carried on until it stands at most one above the root. Below, where 16 steps always reach the root or
    // one above it, this changes nothing.
    while (static_cast<int64_t>(x - 1) * (x - 1) > n)
        x = (x + n / x) / 2;
    return x;
}

BinaryAngle AnglesToTarget(int32_t dx, int32_t dy, int32_t dz, BinaryAngle& pitch) noexcept
{
    // Halving keeps the sum of the two horizontal squares within 31 bits.
    while (Magnitude(dx) > 32000 || Magnitude(dz) > 32000)
    {
        dx /= 2;
        dy /= 2;
        dz /= 2;
    }
    pitch = ArcTan2(dy, ISqrt(dx * dx + dz * dz));
    return ArcTan2(dx, dz);
}

} // namespace Quillomere
