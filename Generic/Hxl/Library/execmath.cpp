// The maths handlers of doubles.
#include "Hxl/Library/execmath.h"

#include <cmath>

namespace Quillomere
{

namespace HxlLibrary
{

namespace
{

// The degree factors are single-precision constants, applied in double precision.
constexpr double kDegreesToRadians = static_cast<double>(0.017453292f);
// The inverse functions multiply a result in radians by this: asin(1) is 1.5707963, which gives
// 90.
constexpr double kRadiansToDegrees = static_cast<double>(57.295776f);

// For handlers with a single double, an 8-byte block; Atan2 and Pow open their own 16-byte block
// instead.
double TakeDouble(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 8);
    return args.Double();
}

// Callers pass their own __LINE__, so the error carries the line of the failing test. As this
// never returns, the handlers need no return after it.
[[noreturn]] void FailDomain(CvxExecutorState* pState, int32_t iLine)
{
    Fail(pState, evxExecDomain, iLine, kFamilyMath);
}

} // namespace

void Sin(CvxExecutorState* pState)
{
    pState->PushDouble(std::sin(TakeDouble(pState) * kDegreesToRadians));
}

void Cos(CvxExecutorState* pState)
{
    pState->PushDouble(std::cos(TakeDouble(pState) * kDegreesToRadians));
}

void Tan(CvxExecutorState* pState)
{
    pState->PushDouble(std::tan(TakeDouble(pState) * kDegreesToRadians));
}

void Asin(CvxExecutorState* pState)
{
    const double x = TakeDouble(pState);
    // Written as a negated range test so that a NaN, for which both comparisons are false, fails
    // too. The ends are allowed: 1 gives 90 degrees.
    if (!(x >= -1.0 && x <= 1.0))
        FailDomain(pState, __LINE__);
    // The result goes out as a float although the argument is a double, whereas Sin, Cos and Tan
    // push a double.
    pState->PushFloat(static_cast<float>(std::asin(x) * kRadiansToDegrees));
}

void Acos(CvxExecutorState* pState)
{
    const double x = TakeDouble(pState);
    if (!(x >= -1.0 && x <= 1.0))
        FailDomain(pState, __LINE__);
    pState->PushFloat(static_cast<float>(std::acos(x) * kRadiansToDegrees));
}

void Atan(CvxExecutorState* pState)
{
    pState->PushFloat(static_cast<float>(std::atan(TakeDouble(pState)) * kRadiansToDegrees));
}

void Atan2(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 16);
    // y comes first in the block. Both are passed on so that the quadrant is kept: y = 1, x = -1
    // gives 135 degrees, where the quotient alone would give -45.
    const double y = args.Double();
    const double x = args.Double();
    pState->PushFloat(static_cast<float>(std::atan2(y, x) * kRadiansToDegrees));
}

void Sqrt(CvxExecutorState* pState)
{
    const double x = TakeDouble(pState);
    if (!(x >= 0.0))
        FailDomain(pState, __LINE__);
    pState->PushDouble(std::sqrt(x));
}

void Pow(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 16);
    const double x = args.Double();
    const double y = args.Double();
    // Zero to a positive power is answered here, before the exponent test, which would otherwise
    // refuse 0 to the 0.5. Zero to the 0 goes on to std::pow and gives 1.
    if (x == 0.0 && y > 0.0)
    {
        pState->PushDouble(0.0);
        return;
    }
    // A negative base has a real power only for whole exponents; a NaN fails the test as well.
    if (!(x > 0.0) && !(std::floor(y) == y))
        FailDomain(pState, __LINE__);
    pState->PushDouble(std::pow(x, y));
}

void Exp(CvxExecutorState* pState)
{
    pState->PushDouble(std::exp(TakeDouble(pState)));
}

void Log(CvxExecutorState* pState)
{
    const double x = TakeDouble(pState);
    // Zero is refused here, unlike in Sqrt, because its logarithm is not finite.
    if (!(x > 0.0))
        FailDomain(pState, __LINE__);
    pState->PushDouble(std::log(x));
}

void Log10(CvxExecutorState* pState)
{
    const double x = TakeDouble(pState);
    if (!(x > 0.0))
        FailDomain(pState, __LINE__);
    pState->PushDouble(std::log10(x));
}

void Random(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    Fail(pState, evxExecIllegalOpcode, __LINE__, kFamilyMath);
}

void RanSeed(CvxExecutorState* pState)
{
    CvxLibraryArguments args(pState, 4);
    Fail(pState, evxExecIllegalOpcode, __LINE__, kFamilyMath);
}

} // namespace HxlLibrary

} // namespace Quillomere
