// RXL's motion parameters, messages between objects and key tables: references into an object's motion
// record, the message queue of programs, and the engine's key map.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlMotionFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
