// RXL's shape edits, containment and names: a shape's box points set, a facet's attribute byte, whether an
// object's centre lies in another's box, the names the world's blocks give objects, shapes, sounds and
// images, and the player's edition code.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlShapeFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
