// RXL's operators: arithmetic, comparisons, bits and logic, the maths functions that need no tables,
// references and typed-cell assignment, conversions and ports.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the operators' handlers into an interpreter's opcode table.
void RegisterRxlOperators(RxlInterpreter& interpreter);

} // namespace Quillomere
