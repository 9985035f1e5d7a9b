// RXL's version, platform, property and orientation functions: the player's version and platform, the
// display's capabilities and graphics configurations, an object's named properties, the sky and ground
// settings, automatic sounds, rotations and bearings in degrees, the active facet, and the shell's movement
// bar and property dialog.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlVersionFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
