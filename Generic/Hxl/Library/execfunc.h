// The scalar handlers: conversions, construction, assignment and compound assignment of int, char, float,
// double, world, entity and attribute operands held in variables ("&"), attribute properties ("@") and
// component properties ("%"); print of scalars, sleep and the clocks.
#pragma once

#include "Hxl/Library/librarynative.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Quillomere
{

namespace HxlLibrary
{

// A float or double as an int: truncated toward zero; NaN and values outside the int range give INT_MIN, as
// the executor's casts do.
template <class F>
int32_t TruncateToInt(F value) noexcept
{
    if (!(value > static_cast<F>(INT32_MIN) - 1) || !(value < static_cast<F>(INT32_MAX) + 1))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The conversions of the scalar table: int to char keeps the low 16 bits, floating values go to char through
// int.
template <class To, class From>
To ConvertScalar(From value) noexcept
{
    if constexpr (std::is_same_v<To, From>)
        return value;
    else if constexpr (std::is_same_v<To, uint16_t>)
    {
        if constexpr (std::is_floating_point_v<From>)
            return static_cast<uint16_t>(static_cast<uint32_t>(TruncateToInt(value)) & 0xffffu);
        else
            return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xffffu);
    }
    else if constexpr (std::is_same_v<To, int32_t> && std::is_floating_point_v<From>)
        return TruncateToInt(value);
    else
        return static_cast<To>(value);
}

// "(&I)i", "(@F)d" ...: the operand read and converted to the result's letter.
template <class From, EvxPlace P, class To>
void Convert(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, PlaceSlot(P).cBytes);
    CvxScalarPlace<From, P> place(args);
    To::Push(pState, ConvertScalar<typename To::T>(place.Read()));
}

// "(&i,i)v": the value stored into the variable; a null reference stores nothing.
template <class L>
void Construct(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({kSlotWord, L::kSlot}));
    CvxScalarPlace<L, evxPlaceReference> place(args);
    place.Write(L::Take(args));
}

// "(&i,i)i", "(@i,i)i" ...: the value stored where the place exists; the value is the result either way.
template <class L, EvxPlace P>
void Assign(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({PlaceSlot(P), L::kSlot}));
    CvxScalarPlace<L, P> place(args);
    const typename L::T value = L::Take(args);
    place.Write(value);
    L::Push(pState, value);
}

// The compound operators on the stack types: ints wrap in two's complement, chars in 16 bits unsigned, floats
// and doubles are IEEE. Shift counts are taken modulo 32.
template <class T>
struct SvxArithmetic
{
    static T Wrap(uint32_t u) noexcept
    {
        if constexpr (std::is_same_v<T, uint16_t>)
            return static_cast<uint16_t>(u & 0xffffu);
        else
            return static_cast<T>(u);
    }
};

struct SvxOpMultiply
{
    template <class T, class R>
    static T Apply(CvxExecutorState*, T a, R b)
    {
        if constexpr (std::is_integral_v<T>)
            return SvxArithmetic<T>::Wrap(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
        else
            return a * b;
    }
};

struct SvxOpAdd
{
    template <class T, class R>
    static T Apply(CvxExecutorState*, T a, R b)
    {
        if constexpr (std::is_integral_v<T>)
            return SvxArithmetic<T>::Wrap(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
        else
            return a + b;
    }
};

struct SvxOpSubtract
{
    template <class T, class R>
    static T Apply(CvxExecutorState*, T a, R b)
    {
        if constexpr (std::is_integral_v<T>)
            return SvxArithmetic<T>::Wrap(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
        else
            return a - b;
    }
};

// Integer division by zero is error 5; INT_MIN / -1 wraps to INT_MIN and its remainder is 0.
struct SvxOpDivide
{
    template <class T, class R>
    static T Apply(CvxExecutorState* pState, T a, R b)
    {
        if constexpr (std::is_integral_v<T>)
        {
            if (b == 0)
                Fail(pState, evxExecDivideByZero, __LINE__, kFamilyFunc);
            if constexpr (std::is_same_v<T, int32_t>)
                if (a == INT32_MIN && b == -1)
                    return INT32_MIN;
            return static_cast<T>(a / b);
        }
        else
            return a / b;
    }
};

struct SvxOpRemainder
{
    template <class T, class R>
    static T Apply(CvxExecutorState* pState, T a, R b)
    {
        if (b == 0)
            Fail(pState, evxExecDivideByZero, __LINE__, kFamilyFunc);
        if constexpr (std::is_same_v<T, int32_t>)
            if (b == -1)
                return 0;
        return static_cast<T>(a % b);
    }
};

struct SvxOpShiftLeft
{
    template <class T>
    static T Apply(CvxExecutorState*, T a, int32_t b)
    {
        const uint32_t n = static_cast<uint32_t>(b) & 31u;
        if constexpr (std::is_same_v<T, uint16_t>)
            return n >= 16 ? 0 : static_cast<uint16_t>((static_cast<uint32_t>(a) << n) & 0xffffu);
        else
            return static_cast<int32_t>(static_cast<uint32_t>(a) << n);
    }
};

struct SvxOpShiftRight
{
    template <class T>
    static T Apply(CvxExecutorState*, T a, int32_t b)
    {
        const uint32_t n = static_cast<uint32_t>(b) & 31u;
        if constexpr (std::is_same_v<T, uint16_t>)
            return n >= 16 ? 0 : static_cast<uint16_t>(a >> n);
        else
            return a >> n;
    }
};

struct SvxOpAnd
{
    template <class T>
    static T Apply(CvxExecutorState*, T a, int32_t b)
    {
        return SvxArithmetic<T>::Wrap(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
    }
};

struct SvxOpOr
{
    template <class T>
    static T Apply(CvxExecutorState*, T a, int32_t b)
    {
        return SvxArithmetic<T>::Wrap(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
    }
};

struct SvxOpXor
{
    template <class T>
    static T Apply(CvxExecutorState*, T a, int32_t b)
    {
        return SvxArithmetic<T>::Wrap(static_cast<uint32_t>(a) ^ static_cast<uint32_t>(b));
    }
};

// "(&i,i)i", "(@f,f)f", "(&c,i)c" ...: old OP right stored and pushed; where the place does not exist nothing
// is read or written and the right-hand value is the result.
template <class L, EvxPlace P, class Op, class R = L>
void Compound(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({PlaceSlot(P), R::kSlot}));
    CvxScalarPlace<L, P> place(args);
    const typename R::T right = R::Take(args);
    if (!place.Exists())
    {
        L::Push(pState, ConvertScalar<typename L::T>(right));
        return;
    }
    const typename L::T value = Op::Apply(pState, place.Read(), right);
    place.Write(value);
    L::Push(pState, value);
}

// "(&i)i" ...: one added or subtracted; the post forms push the old value. Where the place does not exist
// nothing changes and 0 is the result.
template <class L, EvxPlace P, int32_t kStep, bool kPost>
void Increment(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, PlaceSlot(P).cBytes);
    CvxScalarPlace<L, P> place(args);
    using T = typename L::T;
    if (!place.Exists())
    {
        L::Push(pState, T{});
        return;
    }
    const T old = place.Read();
    T value;
    if constexpr (std::is_integral_v<T>)
        value = SvxArithmetic<T>::Wrap(static_cast<uint32_t>(old) + static_cast<uint32_t>(kStep));
    else
        value = old + static_cast<T>(kStep);
    place.Write(value);
    L::Push(pState, kPost ? old : value);
}

void PrintInt(CvxExecutorState* pState);
void PrintFloat(CvxExecutorState* pState);
void PrintDouble(CvxExecutorState* pState);
void PrintChar(CvxExecutorState* pState);
void PrintEntity(CvxExecutorState* pState);
void PrintAttribute(CvxExecutorState* pState);
void PrintWorld(CvxExecutorState* pState);
void Sleep(CvxExecutorState* pState);
void Time(CvxExecutorState* pState);
void RealTime(CvxExecutorState* pState);
void ElapsedTime(CvxExecutorState* pState);
void ElapsedTimeOfWorld(CvxExecutorState* pState);

// One line on standard output; the line end flushes it.
void WriteLine(const std::string& strLine);

} // namespace HxlLibrary

} // namespace Quillomere
