// Integers written right-aligned in a field and read back, in bases 10, 16 and 2, as byte text.
#include "Engine/Maths/numbertext.h"

namespace Quillomere
{
namespace
{

// Builds the digits backwards in a scratch array, settles the field size, and only then writes, so
// a buffer that is too small is left untouched.
int32_t FormatInBase(int32_t value, std::span<uint8_t> buffer, uint16_t code, uint32_t base) noexcept
{
    const bool bMinus = value < 0 && (code & kFormatUnsigned) == 0;
    // Negating as unsigned also covers INT32_MIN, whose magnitude 2147483648 has no int32_t form.
    uint32_t magnitude = bMinus ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);

    // Base 2 is the longest case: 32 bits give at most 32 digits.
    uint8_t abDigits[32];
    int32_t cDigits = 0;
    // The test comes last so that 0 still yields one digit.
    do
    {
        abDigits[cDigits++] = static_cast<uint8_t>("0123456789ABCDEF"[magnitude % base]);
        magnitude /= base;
    } while (magnitude != 0);

    // The minus sign counts towards the width. For -42 in width 5, cNumber is 3 and cFill is 2,
    // giving "  -42", or "-0042" with kFormatZeroFill. A number wider than the field widens it and
    // is never cut.
    const int32_t cNumber = cDigits + (bMinus ? 1 : 0);
    const int32_t cWidth = code & kFormatWidthMask;
    const int32_t cField = cWidth > cNumber ? cWidth : cNumber;
    if (static_cast<size_t>(cField) > buffer.size())
        return -1;

    int32_t i = 0;
    const int32_t cFill = cField - cNumber;
    if ((code & kFormatZeroFill) != 0)
    {
        if (bMinus)
            buffer[i++] = '-';
        for (int32_t k = 0; k < cFill; ++k)
            buffer[i++] = '0';
    }
    else
    {
        for (int32_t k = 0; k < cFill; ++k)
            buffer[i++] = ' ';
        if (bMinus)
            buffer[i++] = '-';
    }
    // The lowest digit was stored first, so the array is read from its end.
    while (cDigits > 0)
        buffer[i++] = abDigits[--cDigits];
    return i;
}

// The value of a digit in the base, or -1.
int32_t DigitValue(uint8_t ch, uint32_t base) noexcept
{
    int32_t digit = -1;
    if (ch >= '0' && ch <= '9')
        digit = ch - '0';
    else if (ch >= 'A' && ch <= 'F')
        digit = ch - 'A' + 10;
    else if (ch >= 'a' && ch <= 'f')
        digit = ch - 'a' + 10;
    // The base check makes a digit such as '2' end a binary number. A NUL matches none of the
    // ranges, which is how it ends the text.
    return digit >= 0 && static_cast<uint32_t>(digit) < base ? digit : -1;
}

// The returned position counts spaces and signs even when no digit follows: "  -" stores 0 and
// returns 3.
size_t ParseInBase(int32_t& value, std::span<const uint8_t> text, uint32_t base) noexcept
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool bNegative = false;
    // "--5" reads as 5. Spaces are skipped only before the signs, so "- 5" stops after the sign
    // with 0.
    while (i < text.size() && text[i] == '-')
    {
        bNegative = !bNegative;
        ++i;
    }
    uint32_t accumulated = 0;
    for (int32_t digit; i < text.size() && (digit = DigitValue(text[i], base)) >= 0; ++i)
        accumulated = accumulated * base + static_cast<uint32_t>(digit);
    // The conversion keeps the bit pattern, so the hexadecimal text FFFFFFFF reads as -1.
    value = static_cast<int32_t>(bNegative ? 0u - accumulated : accumulated);
    return i;
}

} // namespace

int32_t FormatDecimal(int32_t value, std::span<uint8_t> buffer, uint16_t code) noexcept
{
    return FormatInBase(value, buffer, code, 10);
}

int32_t FormatHex(int32_t value, std::span<uint8_t> buffer, uint16_t code) noexcept
{
    return FormatInBase(value, buffer, code, 16);
}

int32_t FormatBinary(int32_t value, std::span<uint8_t> buffer, uint16_t code) noexcept
{
    return FormatInBase(value, buffer, code, 2);
}

size_t ParseDecimal(int32_t& value, std::span<const uint8_t> text) noexcept
{
    return ParseInBase(value, text, 10);
}

size_t ParseHex(int32_t& value, std::span<const uint8_t> text) noexcept
{
    return ParseInBase(value, text, 16);
}

size_t ParseBinary(int32_t& value, std::span<const uint8_t> text) noexcept
{
    return ParseInBase(value, text, 2);
}

} // namespace Quillomere
