// The int operators and comparisons the fast loop's superinstructions carry out, as lists of their forms, so
// that the loop's handlers and the loops carried out as one record are made from the same expressions.
#pragma once

#include <climits>
#include <cstdint>

namespace Quillomere
{

inline int32_t Wrap(uint32_t u) noexcept
{
    return static_cast<int32_t>(u);
}

} // namespace Quillomere

// In the order of their known natives: X(form, name, refuse, expression of x and y); refuse is true for the
// operands the native itself reports (division by zero). Int arithmetic wraps in 32 bits; the most negative
// int divided by -1 is itself, its remainder 0.
#define VX_INT_BINARIES(X, form)                                                                             \
    X(form, Add, false, Wrap(static_cast<uint32_t>(x) + static_cast<uint32_t>(y)))                           \
    X(form, Subtract, false, Wrap(static_cast<uint32_t>(x) - static_cast<uint32_t>(y)))                      \
    X(form, Multiply, false, Wrap(static_cast<uint32_t>(x) * static_cast<uint32_t>(y)))                      \
    X(form, Divide, y == 0, x == INT32_MIN && y == -1 ? INT32_MIN : x / y)                                   \
    X(form, Remainder, y == 0, y == -1 ? 0 : x % y)                                                          \
    X(form, ShiftLeft, false, Wrap(static_cast<uint32_t>(x) << (static_cast<uint32_t>(y) & 31u)))            \
    X(form, ShiftRight, false, x >> (static_cast<uint32_t>(y) & 31u))                                        \
    X(form, And, false, x& y)                                                                                \
    X(form, Or, false, x | y)                                                                                \
    X(form, Xor, false, x ^ y)
#define VX_INT_COMPARISONS(X, form)                                                                          \
    X(form, Equal, false, x == y)                                                                            \
    X(form, NotEqual, false, x != y)                                                                         \
    X(form, Less, false, x < y)                                                                              \
    X(form, Greater, false, x > y)                                                                           \
    X(form, LessEqual, false, x <= y)                                                                        \
    X(form, GreaterEqual, false, x >= y)
