// HXL's integer and floating arithmetic as both the native operators and constant folding compute it: 32-bit
// two's complement without undefined behaviour, shift counts taken modulo 32, and float to int conversion
// with INT_MIN for what an int cannot hold.
#pragma once

#include <cstdint>

namespace Quillomere::HxlArithmetic
{

constexpr int32_t Wrap(uint32_t u) noexcept
{
    return static_cast<int32_t>(u);
}

constexpr int32_t Add(int32_t a, int32_t b) noexcept
{
    return Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
constexpr int32_t Subtract(int32_t a, int32_t b) noexcept
{
    return Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
constexpr int32_t Multiply(int32_t a, int32_t b) noexcept
{
    return Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
constexpr int32_t Negate(int32_t a) noexcept
{
    return Wrap(0u - static_cast<uint32_t>(a));
}
// The divisor is not 0. The most negative int divided by -1 wraps to itself and leaves remainder 0: the one
// quotient that does not fit traps nowhere.
constexpr int32_t Divide(int32_t a, int32_t b) noexcept
{
    return b == -1 ? Negate(a) : a / b;
}
constexpr int32_t Remainder(int32_t a, int32_t b) noexcept
{
    return b == -1 ? 0 : a % b;
}
constexpr int32_t ShiftLeft(int32_t a, int32_t b) noexcept
{
    return Wrap(static_cast<uint32_t>(a) << (static_cast<uint32_t>(b) & 31u));
}
// Arithmetic: the sign fills the vacated bits.
constexpr int32_t ShiftRight(int32_t a, int32_t b) noexcept
{
    return a >> (static_cast<uint32_t>(b) & 31u);
}

// Truncated toward zero; not a number and values outside the int range give INT_MIN, as the executor's
// conversions do.
constexpr int32_t TruncateToInt(double d) noexcept
{
    if (!(d > -2147483649.0 && d < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(d);
}

} // namespace Quillomere::HxlArithmetic
