// RXL's state, display and text functions: markers, counters, the share block, program variables and loop
// counters, the engine's display settings, the virtual clock, messages and the print ring.
#pragma once

#include <string_view>

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlStateFunctions(RxlInterpreter& interpreter);

// The print formats' texts when the message file has none (or one that does not take the arguments).
std::string_view DefaultPrintFormat(int message);

} // namespace Quillomere
