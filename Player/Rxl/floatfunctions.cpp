// RXL's floating-point maths.
#include "Rxl/floatfunctions.h"

#include "Rxl/interpreter.h"

#include <bit>
#include <cmath>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;

// The argument as a double; false when the program has failed.
bool PopArgument(RxlInterpreter& rxl, double& x)
{
    // PopFloat also converts integers and fixed-point values. After a type mismatch x holds
    // meaningless bits, so callers must stop on false before using it or pushing a result.
    x = rxl.PopFloat(kFloat);
    return rxl.Running();
}

void PushResult(RxlInterpreter& rxl, double v)
{
    // Stack payloads are 32-bit integers, so the float's bits are stored unchanged; PopFloat turns
    // them back the same way.
    rxl.PushTyped(kFloat, std::bit_cast<int32_t>(static_cast<float>(v)));
}

// Status -5 (nothing pushed) outside the function's domain.
bool Domain(RxlInterpreter& rxl, bool inside)
{
    if (!inside)
        rxl.Fail(RxlStatus::kDivisionByZero);
    return inside;
}

void Power(RxlInterpreter& rxl)
{
    double y = 0, x = 0;
    // The exponent is on top of the stack and is popped before the base.
    if (!PopArgument(rxl, y) || !PopArgument(rxl, x))
        return;
    // Two cases have no real result: zero to a power of zero or less, and a negative base with a
    // fractional exponent. -2 to the power 3 gives -8, while -2 to the power 0.5 fails.
    if (Domain(rxl, !(x == 0 && y <= 0) && !(x < 0 && y != std::floor(y))))
        PushResult(rxl, std::pow(x, y));
}

template <double (*F)(double)>
void Logarithm(RxlInterpreter& rxl)
{
    double x = 0;
    // The comparison is false for NaN too, so NaN fails here like zero and negative numbers.
    if (PopArgument(rxl, x) && Domain(rxl, x > 0))
        PushResult(rxl, F(x));
}

double Ln(double x)
{
    return std::log(x);
}
double Log10(double x)
{
    return std::log10(x);
}
double Exp(double x)
{
    return std::exp(x);
}
double Fabs(double x)
{
    return std::fabs(x);
}
double Sine(double degrees)
{
    return std::sin(degrees * kRxlRadiansPerDegree);
}
double Cosine(double degrees)
{
    return std::cos(degrees * kRxlRadiansPerDegree);
}
double Tangent(double degrees)
{
    return std::tan(degrees * kRxlRadiansPerDegree);
}
double ArcSine(double x)
{
    return std::asin(x) * kRxlDegreesPerRadian;
}
double ArcCosine(double x)
{
    return std::acos(x) * kRxlDegreesPerRadian;
}
double ArcTangent(double x)
{
    return std::atan(x) * kRxlDegreesPerRadian;
}

// For functions that accept any argument. Overflow is no failure: Exp of 1000 pushes infinity.
template <double (*F)(double)>
void Unchecked(RxlInterpreter& rxl)
{
    double x = 0;
    if (PopArgument(rxl, x))
        PushResult(rxl, F(x));
}

template <double (*F)(double)>
void WithinOne(RxlInterpreter& rxl)
{
    double x = 0;
    // An argument of 1.5 fails here instead of letting asin or acos produce NaN; a NaN argument
    // fails both comparisons.
    if (PopArgument(rxl, x) && Domain(rxl, x >= -1 && x <= 1))
        PushResult(rxl, F(x));
}

// x is on top of the stack, with y below it. The signs of both choose the quadrant: y = 1 and x =
// -1 give about 135 degrees, where the plain quotient would give -45.
void ArcTangent2(RxlInterpreter& rxl)
{
    double x = 0, y = 0;
    if (PopArgument(rxl, x) && PopArgument(rxl, y))
        PushResult(rxl, std::atan2(y, x) * kRxlDegreesPerRadian);
}

} // namespace

void RegisterRxlFloatFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    // Opcodes 362 to 365 are absent from this table, so their handlers stay as they are.
    static constexpr Entry kEntries[] = {
        {352, &Power},
        {353, &Logarithm<&Ln>},
        {354, &Logarithm<&Log10>},
        {355, &Unchecked<&Exp>},
        {356, &Unchecked<&Fabs>},
        {357, &Unchecked<&Sine>},
        {358, &Unchecked<&Cosine>},
        {359, &Unchecked<&Tangent>},
        {360, &WithinOne<&ArcSine>},
        {361, &WithinOne<&ArcCosine>},
        {366, &Unchecked<&ArcTangent>},
        {367, &ArcTangent2},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
