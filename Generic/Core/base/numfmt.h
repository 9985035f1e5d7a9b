// Number text: the general ("%g") form of the Windows C library with three-digit exponents,
// locale-independent, the hexadecimal digits that escapes and encodings read and write, and a char as HXL
// prints it.
#pragma once

#include <cstdint>
#include <string>

namespace Quillomere
{

// The value as "%.<precision>g" prints it on Windows: fixed form when the decimal exponent X (after rounding
// to precision significant digits) satisfies -4 <= X < precision, exponent form otherwise; trailing zeros and
// a trailing point are dropped; the exponent has a sign and at least three digits ("1e+006", "1.5e-005").
// Exact halfway cases round away from zero. A negative precision means 6, 0 means 1; digits beyond the
// seventeenth are zeros (which the form drops). Infinities print as "1.#INF" / "-1.#INF", NaNs as "1.#QNAN" /
// "-1.#QNAN".
std::string CvxFormatG(double value, int precision = 6);

// The fewest significant digits (at least six, at most 17) that read back to the same double, laid out as
// CvxFormatG lays them out for that precision; a value that six digits represent exactly prints as "%g" does.
std::string CvxFormatShortest(double value);

// As above for a float: at most 9 digits, and the text reads back to the same float whether it is parsed as a
// float or parsed as a double and then narrowed.
std::string CvxFormatShortest(float value);

// A UTF-16 unit as HXL prints a char: between single quotes, printable ASCII (32 to 127) as itself, any
// other as "\x" and its hexadecimal digits ("'A'", "'\xa'").
std::string CvxFormatQuotedChar(uint16_t c);

// The value of a hexadecimal digit of either case (any character type), or -1 for any other character.
constexpr int HexDigitValue(char32_t c) noexcept
{
    if (c >= U'0' && c <= U'9')
        return static_cast<int>(c - U'0');
    if (c >= U'a' && c <= U'f')
        return static_cast<int>(c - U'a') + 10;
    if (c >= U'A' && c <= U'F')
        return static_cast<int>(c - U'A') + 10;
    return -1;
}

// The lower-case hexadecimal digit of the low four bits of v.
constexpr char HexDigit(uint32_t v) noexcept
{
    return "0123456789abcdef"[v & 15];
}

// The upper-case hexadecimal digit of the low four bits of v, as "%XX" escapes write it.
constexpr char HexDigitUpper(uint32_t v) noexcept
{
    return "0123456789ABCDEF"[v & 15];
}

} // namespace Quillomere
