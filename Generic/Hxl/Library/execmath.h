// The maths handlers: trigonometry in degrees, roots, powers, logarithms, and the small numeric functions
// registered per type.
#pragma once

#include "Hxl/Library/librarynative.h"

#include <cmath>
#include <type_traits>

namespace Quillomere
{

namespace HxlLibrary
{

void Sin(CvxExecutorState* pState);
void Cos(CvxExecutorState* pState);
void Tan(CvxExecutorState* pState);
void Asin(CvxExecutorState* pState);
void Acos(CvxExecutorState* pState);
void Atan(CvxExecutorState* pState);
void Atan2(CvxExecutorState* pState);
void Sqrt(CvxExecutorState* pState);
void Pow(CvxExecutorState* pState);
void Exp(CvxExecutorState* pState);
void Log(CvxExecutorState* pState);
void Log10(CvxExecutorState* pState);
// random and ranseed: no generator is defined for HXL, so both end the code with error 1.
void Random(CvxExecutorState* pState);
void RanSeed(CvxExecutorState* pState);

// "(i)i", "(f)f", "(d)d": the argument unless it is below 0; the int minimum stays itself.
template <class L>
void Abs(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, L::kSlot.cBytes);
    const typename L::T x = L::Take(args);
    if constexpr (std::is_integral_v<typename L::T>)
        L::Push(pState, x < 0 ? static_cast<typename L::T>(0u - static_cast<uint32_t>(x)) : x);
    else
        L::Push(pState, x < 0 ? -x : x);
}

template <class L, bool kMax>
void MaxMin(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({L::kSlot, L::kSlot}));
    const typename L::T a = L::Take(args);
    const typename L::T b = L::Take(args);
    if constexpr (kMax)
        L::Push(pState, a > b ? a : b);
    else
        L::Push(pState, b < a ? b : a);
}

// The int sign is -1, 0 or 1; a floating sign is -1 below 0 (and for NaN), else 1, so that zero gives 1.
template <class L>
void Sgn(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, L::kSlot.cBytes);
    using T = typename L::T;
    const T x = L::Take(args);
    if constexpr (std::is_integral_v<T>)
        L::Push(pState, x > 0 ? 1 : x < 0 ? -1 : 0);
    else
        L::Push(pState, x < 0 || std::isnan(x) ? T(-1) : T(1));
}

// x above lo: x if below hi, else hi; otherwise lo. The bounds are not compared with each other.
template <class L>
void Limit(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, BlockBytes({L::kSlot, L::kSlot, L::kSlot}));
    const typename L::T x = L::Take(args);
    const typename L::T lo = L::Take(args);
    const typename L::T hi = L::Take(args);
    L::Push(pState, x > lo ? (x < hi ? x : hi) : lo);
}

template <class L, bool kFloor>
void Round(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, L::kSlot.cBytes);
    const typename L::T x = L::Take(args);
    L::Push(pState, kFloor ? std::floor(x) : std::ceil(x));
}

} // namespace HxlLibrary

} // namespace Quillomere
