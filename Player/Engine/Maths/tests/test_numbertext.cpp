// Integers written into fields of a width with spaces or zeros, signed or as two's complement, and read back
// with their run of minus signs.
#include "Engine/Maths/numbertext.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <string_view>

namespace Quillomere::Test
{
namespace
{

// Checks that integers are written into fields correctly in three bases and that such text is
// parsed back to the same values. Base selects which format or parse function a table row runs
// through. Formatted turns the byte count from the writers into a string, and Bytes turns text
// into the byte span that the parsers take. The last test joins both directions, feeding the
// output of Formatted to the parser of the same base.
enum Base
{
    kDecimal,
    kHex,
    kBinary
};

// The writers return a length and Formatted builds the string from it, so no terminator is needed.
// A negative count becomes a text that no expected number matches.
std::string Formatted(Base base, int32_t value, uint16_t code)
{
    uint8_t abBuffer[64];
    std::span<uint8_t> buffer(abBuffer);
    const int32_t cb = base == kDecimal ? FormatDecimal(value, buffer, code)
                       : base == kHex   ? FormatHex(value, buffer, code)
                                        : FormatBinary(value, buffer, code);
    return cb < 0 ? "(no room)"
                  : std::string(reinterpret_cast<const char*>(abBuffer), static_cast<size_t>(cb));
}

// The span borrows the characters, so the text must outlive it. Its size comes from the view,
// which keeps embedded zero bytes.
std::span<const uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(FormatNumber, FieldsSignsAndBases)
{
    struct Case
    {
        Base base;
        int32_t value;
        // Low 14 bits give the least width, 0x8000 fills with zeros and 0x4000 writes the value as
        // unsigned. 0xC000 | 12 with -5 thus gives ten digits, 4294967291, behind two zeros.
        uint16_t code;
        const char* pszText;
    };
    const Case aCases[] = {
        {kDecimal, 42, 0, "42"},
        {kDecimal, 0, 0, "0"},
        {kDecimal, 42, 5, "   42"},
        {kDecimal, 12345, 2, "12345"}, // the width is a least width
        {kDecimal, -42, 5, "  -42"},
        {kDecimal, 42, 0x8000 | 5, "00042"},
        {kDecimal, -42, 0x8000 | 5, "-0042"},
        {kDecimal, INT_MIN, 0, "-2147483648"},
        {kDecimal, -1, 0x4000, "4294967295"},
        {kDecimal, -5, 0xC000 | 12, "004294967291"},
        {kDecimal, 7, 0x4000 | 3, "  7"},
        {kHex, 255, 0, "FF"},
        {kHex, 255, 0x8000 | 4, "00FF"},
        {kHex, -255, 0, "-FF"},
        {kHex, -1, 0x4000, "FFFFFFFF"},
        {kHex, INT_MIN, 0x4000, "80000000"},
        {kHex, 0x1234ABCD, 10, "  1234ABCD"},
        {kBinary, 5, 0x8000 | 8, "00000101"},
        {kBinary, -2, 0x4000, "11111111111111111111111111111110"},
        {kBinary, -2, 3, "-10"},
        {kBinary, 0, 3, "  0"},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(Formatted(c.base, c.value, c.code), c.pszText)
            << "base " << c.base << " value " << c.value << " code 0x" << std::hex << c.code;
}

TEST(FormatNumber, AFieldLargerThanTheBufferWritesNothing)
{
    // The spans cover five of the six bytes, so the last one shows any write past the end.
    uint8_t abBuffer[6] = {'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(FormatDecimal(123456, std::span<uint8_t>(abBuffer, 5), 0), -1);
    // Two digits would fit, but the field of six does not.
    EXPECT_EQ(FormatDecimal(12, std::span<uint8_t>(abBuffer, 5), 6), -1);
    EXPECT_EQ(FormatHex(1, std::span<uint8_t>(abBuffer, 5), 0x3FFF), -1);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(abBuffer), 6), "xxxxxx");
    // Exactly filling it is fine; the byte after it is the caller's.
    EXPECT_EQ(FormatDecimal(-1234, std::span<uint8_t>(abBuffer, 5), 0), 5);
    EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(abBuffer), 6), "-1234x");
}

TEST(ParseNumber, SpacesARunOfMinusSignsAndDigits)
{
    struct Case
    {
        Base base;
        std::string_view text;
        int32_t value;
        // Count of bytes consumed, spaces and minus signs included: " - 5" stops at the second
        // space with 2 and value 0.
        size_t end;
    };
    // Values wrap at 32 bits, so 4294967297 reads as 1. The literal with the zero byte is split
    // because "\034" would be one octal escape.
    const Case aCases[] = {
        {kDecimal, "123", 123, 3},
        {kDecimal, "  123x", 123, 5},
        {kDecimal, "-5", -5, 2},
        {kDecimal, "--5", 5, 3},
        {kDecimal, "---5;", -5, 4},
        {kDecimal, " - 5", 0, 2},
        {kDecimal, "+5", 0, 0},
        {kDecimal, "", 0, 0},
        {kDecimal, "2147483648", INT_MIN, 10},
        {kDecimal, "4294967297", 1, 10},
        {kDecimal,
         std::string_view("12\0"
                          "34",
                          5),
         12, 2},
        {kHex, "fF", 255, 2},
        {kHex, "-Ab1g", -0xAB1, 4},
        {kHex, "FFFFFFFF", -1, 8},
        {kBinary, "1012", 5, 3},
        {kBinary, "--110", 6, 5},
    };
    for (const Case& c : aCases)
    {
        // A non-zero start shows that the parser stores 0 even when it finds no digits.
        int32_t value = 0x5A5A5A5A;
        const size_t end = c.base == kDecimal ? ParseDecimal(value, Bytes(c.text))
                           : c.base == kHex   ? ParseHex(value, Bytes(c.text))
                                              : ParseBinary(value, Bytes(c.text));
        EXPECT_EQ(value, c.value) << "base " << c.base << " '" << c.text << "'";
        EXPECT_EQ(end, c.end) << "base " << c.base << " '" << c.text << "'";
    }
}

TEST(ParseNumber, StopsAtTheEndOfTheText)
{
    int32_t value = 0;
    // The digits 3 and 4 still follow in memory, so reading past the span would change the value.
    EXPECT_EQ(ParseDecimal(value, Bytes("1234").first(2)), 2u);
    EXPECT_EQ(value, 12);
}

TEST(ParseNumber, ReadsBackWhatFormatWrites)
{
    for (const int32_t v : {0, 1, -1, 99, -12345, INT_MAX, INT_MIN})
        for (const Base base : {kDecimal, kHex, kBinary})
        {
            // Width 40 holds the longest text, a minus sign and 32 binary digits for INT_MIN, and
            // fits the 64-byte buffer.
            const std::string text = Formatted(base, v, 0x8000 | 40);
            int32_t value = 0;
            const size_t end = base == kDecimal ? ParseDecimal(value, Bytes(text))
                               : base == kHex   ? ParseHex(value, Bytes(text))
                                                : ParseBinary(value, Bytes(text));
            EXPECT_EQ(value, v) << text;
            EXPECT_EQ(end, text.size()) << text;
        }
}

} // namespace
} // namespace Quillomere::Test
