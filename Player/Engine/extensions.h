// Add-in functions of the behaviour language: the 256 APP keyword records and the extension slots.
#pragma once

#include "Engine/enginestate.h"

#include <cstdint>

namespace Quillomere
{

// Registers an add-in function from a 27-byte keyword record {name[10], u16 id, u8 arity, i8 class, u16
// flags, u8 result type, u8 argument types[10]}: class 0 (else -2), flags 0x0000, 0x0100, 0x0101 or 0x2100
// (else -3), a name that no keyword and no registered function has (else -4). It takes the APP record of the
// given id while that is unregistered, else the first unregistered one (none: -1), copies bytes 0-9 and 12-26
// over it, keeps its id 1024 + n, puts the handler into extension slot n and returns the id.
int16_t RegisterRxlFunction(EngineState& state, const uint8_t* pbRecord, RxlAddInFunction handler);
// Clears extension slot n & 255 and restores its record to the unregistered APP form; 0, or -1 when no record
// has the id 1024 + (n & 255).
int16_t UnregisterRxlFunction(EngineState& state, int32_t n);

} // namespace Quillomere
