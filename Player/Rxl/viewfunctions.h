// RXL's viewpoint and clock functions: references to the camera of the current window, the viewpoint
// choice, the inside test of the camera, and the engine clock's time and date.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlViewFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
