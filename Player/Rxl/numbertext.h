// RXL's number and string text: how the compiler reads number literals and string escapes, and how the
// decompiler writes literals back so that they read as the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillomere
{

// A number literal as the text gives it.
struct RxlNumber
{
    enum class Kind : uint8_t
    {
        None,    // no digit where the number should start
        Integer, // 32-bit, accumulated with wrap-around
        Fixed,   // a point and at most 4 digits after it
        Float,   // more digits after the point, or an exponent
        Error,   // an exponent without digits, or beyond the float range
    };
    Kind kind = Kind::None;
    int radix = 10; // 10, 16 (0x) or 2 (0b): the decompiler prints the number back in the same form
    int32_t integer = 0;
    float real = 0.0f;
};

// Reads a number at the start of text: a run of "+" and "-" signs (each "-" flips it), then 0x and up to 8
// hexadecimal digits, 0b and up to 32 binary digits, or decimal digits with an optional point, fraction and
// exponent. The number ends at the first character that does not fit. *pUsed gets the characters read
// (0 with kind None).
RxlNumber RxlScanNumber(std::string_view text, size_t* pUsed) noexcept;

// The bytes an integer literal takes: -128..127 one, -32768..32767 two, -524288..524287 three, else four.
int RxlIntegerBytes(int32_t value) noexcept;
// The first literal opcode of a radix: 240 decimal, 244 hexadecimal, 248 binary.
int RxlLiteralBase(int radix) noexcept;

// The decompiler's forms: "%1.4f" of value / 65536; "%1.6f" for 0 and magnitudes from 0.001 below 10000000,
// else "%1.6e" with the three-digit exponent of the player's C library; "0x" and upper-case hexadecimal
// digits and "0b" and binary digits, negative values as their 32-bit two's complement.
std::string RxlFixedText(int32_t value);
std::string RxlFloatText(float value);
std::string RxlHexText(int32_t value);
std::string RxlBinaryText(int32_t value);
// A string literal's bytes between double quotes, with the escapes the compiler reads.
std::string RxlQuoted(std::string_view bytes);

} // namespace Quillomere
