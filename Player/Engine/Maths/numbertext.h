// Integers written right-aligned in a field and read back, in bases 10, 16 and 2, as byte text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Quillomere
{

// The format code of FormatDecimal, FormatHex and FormatBinary: the field width in bits 0-13, and two flags.
enum : uint16_t
{
    kFormatWidthMask = 0x3FFF,
    kFormatZeroFill = 0x8000, // fill the field with zeros instead of spaces
    kFormatUnsigned = 0x4000, // write a negative value as its 32-bit two's complement, without a minus sign
};

// Writes value right-aligned in a field of at least the code's width (digits in upper case) at the start of
// buffer and returns the number of bytes written, where the caller puts the terminating NUL; with
// kFormatZeroFill a minus sign comes before the zeros. A field that does not fit in buffer writes nothing
// and gives -1.
int32_t FormatDecimal(int32_t value, std::span<uint8_t> buffer, uint16_t code) noexcept;
int32_t FormatHex(int32_t value, std::span<uint8_t> buffer, uint16_t code) noexcept;
int32_t FormatBinary(int32_t value, std::span<uint8_t> buffer, uint16_t code) noexcept;

// Reads a number from the start of text, which ends at its end or at a NUL: spaces are skipped, then a run of
// "-" signs (each flips the sign), then digits accumulate value x base + digit in 32 bits (wrapping) as long
// as they come. Stores the value (0 without digits) and returns the position after the last byte taken.
size_t ParseDecimal(int32_t& value, std::span<const uint8_t> text) noexcept;
// Digits 0-9 and A-F in either case.
size_t ParseHex(int32_t& value, std::span<const uint8_t> text) noexcept;
size_t ParseBinary(int32_t& value, std::span<const uint8_t> text) noexcept;

} // namespace Quillomere
