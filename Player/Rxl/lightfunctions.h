// RXL's light, fog and ambient functions: references to the fields of light records, lights switched on and
// off, the colours of lights, fog and ambient light in a colour model, the fog distances, and the relighting
// of the world.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlLightFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
