// RXL's operators: arithmetic, comparisons, bits and logic, the maths functions that need no tables,
// references and typed-cell assignment, conversions and ports.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the operators' handlers into an interpreter's opcode table.
void RegisterRxlOperators(RxlInterpreter& interpreter);

// The ordinary assignment for library functions that store through reference arguments: pops a value and
// the reference below it, stores the value converted for the cell and pushes the value the cell then holds
// (0 through a null reference, which stores nothing).
void RxlAssign(RxlInterpreter& interpreter);

} // namespace Quillomere
