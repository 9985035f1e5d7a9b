// RXL's string functions: the C string operations on zero-ended byte strings in program storage, tolerant of
// null strings, and the conversions between strings and numbers.
#pragma once

#include "Engine/arena.h"

#include <cstdint>
#include <string_view>

namespace Quillomere
{

class RxlInterpreter;

// Enters the functions into an interpreter's opcode table.
void RegisterRxlStringFunctions(RxlInterpreter& interpreter);

// The storage a program's string may use from addr: the bytes up to the end of the arena block that holds it
// (0 for null or an address outside every block). Every write through a bare string pointer stays inside it.
uint32_t RxlStringRoom(RxlInterpreter& interpreter, EAddr addr) noexcept;
// The zero-ended text at addr, cut at the end of its storage; `terminated` tells whether the zero was inside.
std::string_view RxlStringAt(RxlInterpreter& interpreter, EAddr addr, bool* terminated = nullptr) noexcept;

} // namespace Quillomere
