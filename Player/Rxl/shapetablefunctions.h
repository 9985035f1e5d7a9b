// RXL's functions over the tables that shape and draw an object: bends, the label, point pairs and fire,
// collision cubes, bounds, initial size and position, textures and the image map, the object's text, the
// texture detail setting, and the parameters of the running procedure.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlShapeTableFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
