// RXL's object functions: triggers and activation, state bits, layers, transfers of control to other
// objects' programs, engine commands, distances and directions, coordinate conversion, tree walks and wait.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlObjectFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
