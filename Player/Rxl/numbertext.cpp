// RXL's number and string text, read and written.
#include "Rxl/numbertext.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Quillomere
{

namespace
{

// Takes ASCII digits only and does not depend on the locale. The '\0' that at() in RxlScanNumber
// returns past the end is no digit, so the digit loops stop there.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Gives -1 for a character that is no hexadecimal digit, so RxlScanNumber can use the sign of the
// result as its loop test.
int HexDigit(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

RxlNumber RxlScanNumber(std::string_view text, size_t* pUsed) noexcept
{
    RxlNumber n;
    *pUsed = 0;
    size_t i = 0;
    bool negative = false;
    // Each '-' flips the sign and each '+' leaves it, so "--5" reads as 5 and "-+5" as -5.
    while (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative ^= text[i++] == '-';
    // Reads past the end yield '\0', which matches no digit, prefix, point or exponent, so the
    // lookahead at i + 1 needs no bounds test of its own.
    const auto at = [&](size_t k) { return k < text.size() ? text[k] : '\0'; };
    // *pUsed is still 0 here, so signs with no digit after them are not consumed.
    if (!IsDigit(at(i)))
        return n;
    // Unsigned, so that overflow wraps instead of being undefined: 4294967295 comes out as the
    // integer -1.
    uint32_t value = 0;
    n.kind = RxlNumber::Kind::Integer;
    if (at(i) == '0' && (at(i + 1) == 'x' || at(i + 1) == 'X'))
    {
        n.radix = 16;
        i += 2;
        // The count stops at eight digits: 0x123456789 reads as 0x12345678 and the 9 is left to
        // the caller.
        for (int d = 0; d < 8 && HexDigit(at(i)) >= 0; ++d)
            value = value * 16 + static_cast<uint32_t>(HexDigit(at(i++)));
    }
    else if (at(i) == '0' && (at(i + 1) == 'b' || at(i + 1) == 'B'))
    {
        n.radix = 2;
        i += 2;
        for (int d = 0; d < 32 && (at(i) == '0' || at(i) == '1'); ++d)
            value = value * 2 + static_cast<uint32_t>(at(i++) - '0');
    }
    else
    {
        // Marks the first digit after the signs. std::from_chars accepts no leading '+', so it
        // gets the text from here and the sign is applied to its result afterwards.
        const size_t start = i;
        while (IsDigit(at(i)))
            value = value * 10 + static_cast<uint32_t>(at(i++) - '0');
        bool point = false;
        bool exponent = false;
        size_t fraction = 0;
        if (at(i) == '.')
        {
            point = true;
            ++i;
            while (IsDigit(at(i)))
            {
                ++i;
                ++fraction;
            }
        }
        // An 'e' directly after the number is taken as an exponent, so "12e" is an Error rather
        // than 12 followed by a name.
        if (at(i) == 'e' || at(i) == 'E')
        {
            exponent = true;
            ++i;
            if (at(i) == '+' || at(i) == '-')
                ++i;
            if (!IsDigit(at(i)))
                n.kind = RxlNumber::Kind::Error;
            while (IsDigit(at(i)))
                ++i;
        }
        if (n.kind != RxlNumber::Kind::Error && (point || exponent))
        {
            // 2.5 has one digit after the point and is Fixed, 2.50000 has five and is Float, and
            // 1e3 has no point and is Float.
            n.kind = point && fraction <= 4 ? RxlNumber::Kind::Fixed : RxlNumber::Kind::Float;
            float f = 0.0f;
            const auto [end, ec] = std::from_chars(text.data() + start, text.data() + i, f);
            // The conversion must succeed and end exactly where the scan above ended. 1e99 lies
            // beyond the float range and becomes an Error here.
            if (ec != std::errc() || end != text.data() + i || !std::isfinite(f))
                n.kind = RxlNumber::Kind::Error;
            n.real = negative ? -f : f;
        }
    }
    // Negating in unsigned arithmetic keeps -2147483648 well defined. For Fixed and Float this
    // field still holds the digits before the point, so 2.5 gives integer 2 and real 2.5.
    n.integer = static_cast<int32_t>(negative ? 0u - value : value);
    *pUsed = i;
    return n;
}

int RxlIntegerBytes(int32_t value) noexcept
{
    if (value >= -128 && value <= 127)
        return 1;
    if (value >= -32768 && value <= 32767)
        return 2;
    // The three-byte range is that of 20 signed bits, not 24, so 600000 already takes four bytes.
    if (value >= -524288 && value <= 524287)
        return 3;
    return 4;
}

// The bases lie four apart, which is also the largest size RxlIntegerBytes returns. A radix other
// than 16 or 2 gets the decimal base.
int RxlLiteralBase(int radix) noexcept
{
    return radix == 16 ? 244 : radix == 2 ? 248 : 240;
}

// Dividing by a power of two in double is exact, so only the rounding to four places loses
// anything: 98304 gives "1.5000".
std::string RxlFixedText(int32_t value)
{
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value / 65536.0, std::chars_format::fixed, 4);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0.0000");
}

std::string RxlFloatText(float value)
{
    char buffer[128];
    const float magnitude = std::fabs(value);
    // Zero needs its own test because its magnitude lies below 0.001. NaN fails all of these
    // comparisons and takes the scientific branch.
    if (value == 0.0f || (magnitude >= 0.001f && magnitude < 10000000.0f))
    {
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                             std::chars_format::fixed, 6);
        return ec == std::errc() ? std::string(buffer, end) : std::string("0.000000");
    }
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                         std::chars_format::scientific, 6);
    if (ec != std::errc())
        return "0.000000";
    std::string text(buffer, end);
    // The exponent has at least three digits, as the player's C library writes it.
    const size_t e = text.find('e');
    // e + 2 steps over the 'e' and the sign to the exponent's digits: 20000000 comes as
    // "2.000000e+07" and leaves as "2.000000e+007". Infinity and NaN have no 'e' in their text and
    // pass unchanged.
    if (e != std::string::npos && e + 2 < text.size())
    {
        const size_t digits = text.size() - (e + 2);
        if (digits < 3)
            text.insert(e + 2, 3 - digits, '0');
    }
    return text;
}

std::string RxlHexText(int32_t value)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    uint32_t v = static_cast<uint32_t>(value);
    std::string digits;
    // The body runs at least once, so 0 gives "0x0". The unsigned copy shifts in zeros, so a
    // negative value ends too: -1 gives "0xFFFFFFFF".
    do
    {
        digits.insert(digits.begin(), kDigits[v & 15]);
        v >>= 4;
    } while (v);
    return "0x" + digits;
}

std::string RxlBinaryText(int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    std::string digits;
    // As in RxlHexText, 0 still gets one digit: "0b0". A negative value gives 32 digits, just as
    // many as RxlScanNumber reads back.
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + (v & 1)));
        v >>= 1;
    } while (v);
    return "0b" + digits;
}

std::string RxlQuoted(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "\"";
    for (const char c : bytes)
    {
        // Where char is signed, a byte from 128 up would be negative and pass the test for control
        // characters below; the unsigned copy prevents that.
        const auto u = static_cast<unsigned char>(c);
        switch (c)
        {
        case '\0':
            text += "\\0";
            break;
        case '\b':
            text += "\\b";
            break;
        case '\t':
            text += "\\t";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\r':
            text += "\\r";
            break;
        case '"':
            text += "\\\"";
            break;
        case '\\':
            text += "\\\\";
            break;
        default:
            // The remaining control bytes get exactly two hexadecimal digits, so byte 7 becomes
            // \x07. Bytes from 32 up, those above 127 included, are copied as they are.
            if (u < 32)
            {
                text += "\\x";
                text += kDigits[u >> 4];
                text += kDigits[u & 15];
            }
            else
                text += c;
        }
    }
    return text + "\"";
}

} // namespace Quillomere
