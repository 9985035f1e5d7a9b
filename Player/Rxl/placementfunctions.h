// RXL's placement, tree and colour functions: world conversions, references to an object's position, size,
// rotation and head fields, moves in the tree, the nearest object, and the colour tables.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlPlacementFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
