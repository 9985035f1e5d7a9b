// RXL's spin, cel animation, jump and frame-flag functions: references into an object's spin and animation
// records, immediate moves of its position, and the flags of the frame's events.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlSpinFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
