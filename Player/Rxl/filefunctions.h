// RXL's file functions: eight file slots shared by every program, local files confined to the data root and
// the shell's URL streams, block and character transfer, seek and tell, file selection, remove and rename.
#pragma once

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table; they reach files through the link's I/O context
// and fail (-1) where it has none.
void RegisterRxlFileFunctions(RxlInterpreter& interpreter);

} // namespace Quillomere
