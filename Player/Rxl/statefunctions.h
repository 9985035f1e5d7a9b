// RXL's state, display and text functions: markers, counters, the share block, program variables and loop
// counters, the engine's display settings, the virtual clock, messages and the print ring.
#pragma once

#include <string>
#include <string_view>

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach the engine through its link.
void RegisterRxlStateFunctions(RxlInterpreter& interpreter);

// The print formats' texts when the message file has none (or one that does not take the arguments).
std::string_view DefaultPrintFormat(int message);
// The format of system message `message` when its text takes exactly the conversions given (d an integer, f
// a double, s a string, in order), else the default.
std::string PrintFormat(RxlInterpreter& rxl, int message, std::string_view expected);

} // namespace Quillomere
