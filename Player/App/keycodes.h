// The keys of the window system as the engine knows them: X key symbols to the engine's scan codes (the PC
// keyboard's set 1, as the world's key maps are written), through one table.
#pragma once

#include <cstdint>

namespace Quillomere
{

// The engine's scan codes the shell itself names.
namespace ScanCode
{
inline constexpr uint8_t kEscape = 0x01;
inline constexpr uint8_t kDigit1 = 0x02; // 1..9 are 0x02..0x0A, 0 is 0x0B
inline constexpr uint8_t kDigit0 = 0x0B;
inline constexpr uint8_t kS = 0x1F;
inline constexpr uint8_t kT = 0x14;
inline constexpr uint8_t kComma = 0x33;
inline constexpr uint8_t kFullStop = 0x34;
inline constexpr uint8_t kF12 = 0x58;
inline constexpr uint8_t kUp = 0x48;
inline constexpr uint8_t kLeft = 0x4B;
inline constexpr uint8_t kRight = 0x4D;
inline constexpr uint8_t kDown = 0x50;
} // namespace ScanCode

// The X key symbols of the modifier keys.
namespace KeySym
{
inline constexpr uint32_t kShiftL = 0xFFE1;
inline constexpr uint32_t kShiftR = 0xFFE2;
inline constexpr uint32_t kControlL = 0xFFE3;
inline constexpr uint32_t kControlR = 0xFFE4;
inline constexpr uint32_t kAltL = 0xFFE9;
inline constexpr uint32_t kAltR = 0xFFEA;
} // namespace KeySym

// The scan code of the key symbol (letters in either case), 0 for a key the engine does not know.
uint8_t ScanCodeOfKeySym(uint32_t uKeySym);

} // namespace Quillomere
