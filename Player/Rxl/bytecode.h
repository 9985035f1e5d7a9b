// RXL byte code: the opcodes the interpreter itself gives meaning to, and the length of every instruction.
#pragma once

#include <cstdint>
#include <span>

namespace Quillomere
{

namespace RxlOp
{
inline constexpr uint16_t kEnd = 0;
inline constexpr uint16_t kIf = 1;
inline constexpr uint16_t kElse = 2;
inline constexpr uint16_t kThen = 3;
inline constexpr uint16_t kDo = 4;
inline constexpr uint16_t kUntil = 5;
inline constexpr uint16_t kWhile = 6;
inline constexpr uint16_t kEndWhile = 7;
inline constexpr uint16_t kRepeat = 8;
inline constexpr uint16_t kNext = 9;
inline constexpr uint16_t kProc = 10;
inline constexpr uint16_t kCallShort = 11;
inline constexpr uint16_t kSwitch = 12;
inline constexpr uint16_t kCase = 13;
inline constexpr uint16_t kResume = 14;
inline constexpr uint16_t kDefVar = 15;
inline constexpr uint16_t kInit = 16;
inline constexpr uint16_t kTable = 17;
inline constexpr uint16_t kExit = 18;
inline constexpr uint16_t kString = 19;
inline constexpr uint16_t kObjectTable = 20;
inline constexpr uint16_t kAlloc = 21;
inline constexpr uint16_t kCallLong = 22;
inline constexpr uint16_t kBreakRepeat = 23;
inline constexpr uint16_t kLock = 24;
inline constexpr uint16_t kDrop = 33;
inline constexpr uint16_t kRotate = 34;
inline constexpr uint16_t kSwap = 35;
inline constexpr uint16_t kWaitFrame = 128;
inline constexpr uint16_t kStopFrame = 129;
inline constexpr uint16_t kResetProgram = 130;
inline constexpr uint16_t kReturn = 131;
inline constexpr uint16_t kWaitFrames = 132;
inline constexpr uint16_t kReturnValue = 133;
inline constexpr uint16_t kFloatLiteral = 236;
inline constexpr uint16_t kFixedLiteral = 238;
inline constexpr uint16_t kObjectLiteral = 239;
inline constexpr uint16_t kIntLiteral8 = 240;  // 240, 244, 248: the radix only matters to the decompiler
inline constexpr uint16_t kIntLiteral32 = 251; // the last of the twelve integer literals
inline constexpr uint8_t kFirstPrefix = 252;   // 252..254 lead the two-byte opcodes
inline constexpr uint8_t kExtensionPrefix = 255;
inline constexpr uint16_t kOpcodeCount = 832;
inline constexpr uint16_t kExtensionSlots = 256;
} // namespace RxlOp

// Bytes of the fixed records inside the code.
inline constexpr uint32_t kRxlProcHeaderBytes = 12;
inline constexpr uint32_t kRxlResumeHeadBytes = 7;
inline constexpr uint32_t kRxlSavedValueBytes = 6;
inline constexpr uint32_t kRxlSavedEntryBytes = 4;

// The length in bytes of the instruction that starts at code[at], decided by its first byte and the count or
// length bytes of the variable-length instructions; 2 for the two-byte opcodes and extension slots. 0 when
// the instruction (or the bytes that give its length) would run past the end of code.
uint32_t RxlInstructionLength(std::span<const uint8_t> code, uint32_t at) noexcept;

// Puts a program chunk's byte code (from codeOffset) back to its loaded state, as a world start and `resetf`
// do: every resume offset 0, every defvar variable cleared (arrays keep their element count), every init
// block run again (done flag 1) when a defvar block precedes it, else its flag cleared. The walk goes
// instruction by instruction and stops at the first end opcode met at an instruction start; nothing outside
// the chunk is read or written.
void RxlResetProgram(std::span<uint8_t> chunk, uint32_t codeOffset) noexcept;

} // namespace Quillomere
