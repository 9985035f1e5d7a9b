// RXL's palette functions: entries set from a colour model, filled, rotated, restored from the loaded
// palette, faded between two palettes of the palette block and read back, and the block palette selected.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlPaletteFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
