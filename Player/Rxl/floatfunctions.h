// RXL's floating-point maths: powers, logarithms and exponentials, the absolute value, and the trigonometric
// functions and their inverses in degrees, each computed in double precision and given as a float.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// The degree conversions take pi as 3.1415926, as the language always has.
inline constexpr double kRxlRadiansPerDegree = 0.017453292222222222;
inline constexpr double kRxlDegreesPerRadian = 57.295780490442965;

// Enters the functions into an interpreter's opcode table.
void RegisterRxlFloatFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
