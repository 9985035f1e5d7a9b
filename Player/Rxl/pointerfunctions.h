// RXL's direct pointer functions: the position and buttons read from the system at the moment of the call
// (and written into the engine's pointer record, so the engine sees the same values), the pointer's shape,
// its position and whether it shows.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

void RegisterRxlPointerFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
