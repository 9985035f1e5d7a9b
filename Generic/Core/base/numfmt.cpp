// Number text in the general ("%g") form of the Windows C library: three-digit exponents, locale-independent.
#include "Core/base/numfmt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Quillomere
{

namespace
{

// Digits are generated to at most this many places; further places are zeros, which the general form drops.
constexpr int kMaxDigits = 17;

// The significant digits of a positive finite value rounded to a given count, and the decimal exponent of the
// first digit.
struct SvxDigits
{
    char acDigit[kMaxDigits + 1];
    int cDigits;
    int iExponent;
};

// Reads the output of std::to_chars in scientific form ("d.ddde+XX" or "de+XX") into digits and exponent.
void ReadScientific(const char* p, const char* pEnd, SvxDigits& digits)
{
    digits.cDigits = 0;
    for (; p < pEnd && *p != 'e'; ++p)
    {
        if (*p >= '0' && *p <= '9' && digits.cDigits <= kMaxDigits)
        {
            digits.acDigit[digits.cDigits++] = *p;
        }
    }
    int iExponent = 0;
    bool bNegative = false;
    if (p < pEnd)
    {
        ++p; // 'e'
        if (p < pEnd && (*p == '+' || *p == '-'))
        {
            bNegative = *p == '-';
            ++p;
        }
        for (; p < pEnd; ++p)
        {
            iExponent = iExponent * 10 + (*p - '0');
        }
    }
    digits.iExponent = bNegative ? -iExponent : iExponent;
}

// Number of significant decimal digits in the exact value of a positive finite double whose decimal exponent
// is iExponent (trailing zeros of an integer not counted).
int ExactDigitCount(double dMagnitude, int iExponent)
{
    int iBinaryExponent = 0;
    const double dFraction = std::frexp(dMagnitude, &iBinaryExponent);
    uint64_t uMantissa = static_cast<uint64_t>(std::ldexp(dFraction, 53));
    iBinaryExponent -= 53;
    while ((uMantissa & 1) == 0)
    {
        uMantissa >>= 1;
        ++iBinaryExponent;
    }
    if (iBinaryExponent < 0)
    {
        // m * 2^-k = m * 5^k / 10^k: exactly k decimal places, the last one non-zero.
        return iExponent - iBinaryExponent + 1;
    }
    // An integer m * 2^e: its trailing decimal zeros are min(e, number of factors 5 in m).
    int cFives = 0;
    while (uMantissa % 5 == 0)
    {
        uMantissa /= 5;
        ++cFives;
    }
    return iExponent + 1 - std::min(iBinaryExponent, cFives);
}

// Rounds a positive finite value to cDigits (1..kMaxDigits) significant digits; exact halfway cases go away
// from zero, as the Windows library rounds, where std::to_chars would round them to even.
SvxDigits RoundToDigits(double dMagnitude, int cDigits)
{
    char acBuffer[64];
    SvxDigits longer;
    auto result = std::to_chars(acBuffer, acBuffer + sizeof acBuffer, dMagnitude,
                                std::chars_format::scientific, cDigits);
    ReadScientific(acBuffer, result.ptr, longer);

    // One digit more shows a possible tie: it ends in 5 and is exact. No carry can have happened then, so its
    // exponent is the value's own.
    if (longer.acDigit[cDigits] == '5' && ExactDigitCount(dMagnitude, longer.iExponent) == cDigits + 1)
    {
        SvxDigits digits = longer;
        digits.cDigits = cDigits;
        int i = cDigits - 1;
        while (i >= 0 && digits.acDigit[i] == '9')
        {
            digits.acDigit[i--] = '0';
        }
        if (i >= 0)
        {
            ++digits.acDigit[i];
        }
        else
        {
            digits.acDigit[0] = '1';
            ++digits.iExponent;
        }
        return digits;
    }

    SvxDigits digits;
    result = std::to_chars(acBuffer, acBuffer + sizeof acBuffer, dMagnitude, std::chars_format::scientific,
                           cDigits - 1);
    ReadScientific(acBuffer, result.ptr, digits);
    return digits;
}

void AppendExponent(std::string& text, int iExponent)
{
    text += 'e';
    text += iExponent < 0 ? '-' : '+';
    char acBuffer[16];
    auto result = std::to_chars(acBuffer, acBuffer + sizeof acBuffer, iExponent < 0 ? -iExponent : iExponent);
    for (std::ptrdiff_t c = result.ptr - acBuffer; c < 3; ++c)
    {
        text += '0';
    }
    text.append(acBuffer, result.ptr);
}

// Lays digits out in the general form for a precision.
std::string LayOut(bool bNegative, const SvxDigits& digits, int iPrecision)
{
    std::string text;
    if (bNegative)
    {
        text += '-';
    }
    int cDigits = digits.cDigits;
    while (cDigits > 1 && digits.acDigit[cDigits - 1] == '0')
    {
        --cDigits;
    }
    const int iExponent = digits.iExponent;
    if (iExponent < -4 || iExponent >= iPrecision)
    {
        text += digits.acDigit[0];
        if (cDigits > 1)
        {
            text += '.';
            text.append(digits.acDigit + 1, static_cast<size_t>(cDigits - 1));
        }
        AppendExponent(text, iExponent);
    }
    else if (iExponent >= 0)
    {
        const int cInteger = iExponent + 1;
        text.append(digits.acDigit, static_cast<size_t>(std::min(cInteger, cDigits)));
        if (cInteger > cDigits)
        {
            text.append(static_cast<size_t>(cInteger - cDigits), '0');
        }
        else if (cDigits > cInteger)
        {
            text += '.';
            text.append(digits.acDigit + cInteger, static_cast<size_t>(cDigits - cInteger));
        }
    }
    else
    {
        text += "0.";
        text.append(static_cast<size_t>(-iExponent - 1), '0');
        text.append(digits.acDigit, static_cast<size_t>(cDigits));
    }
    return text;
}

const char* SpecialText(double value)
{
    if (std::isinf(value))
    {
        return value < 0 ? "-1.#INF" : "1.#INF";
    }
    return std::signbit(value) ? "-1.#QNAN" : "1.#QNAN";
}

// Significant digits of the shortest text that std::to_chars finds to read back to the value.
template <typename T>
int ShortestDigitCount(T value)
{
    char acBuffer[64];
    auto result = std::to_chars(acBuffer, acBuffer + sizeof acBuffer, value, std::chars_format::scientific);
    SvxDigits digits;
    ReadScientific(acBuffer, result.ptr, digits);
    return digits.cDigits;
}

template <typename T>
bool ReadsBackAs(const std::string& text, T value)
{
    T back{};
    auto result = std::from_chars(text.data(), text.data() + text.size(), back);
    return result.ec == std::errc() && std::memcmp(&back, &value, sizeof value) == 0;
}

} // namespace

std::string CvxFormatG(double value, int precision)
{
    if (!std::isfinite(value))
    {
        return SpecialText(value);
    }
    if (precision < 0)
    {
        precision = 6;
    }
    else if (precision == 0)
    {
        precision = 1;
    }
    const bool bNegative = std::signbit(value);
    if (value == 0)
    {
        return bNegative ? "-0" : "0";
    }
    const SvxDigits digits = RoundToDigits(std::fabs(value), std::min(precision, kMaxDigits));
    return LayOut(bNegative, digits, precision);
}

std::string CvxFormatShortest(double value)
{
    if (!std::isfinite(value))
    {
        return SpecialText(value);
    }
    std::string text;
    for (int iPrecision = std::max(6, ShortestDigitCount(value)); iPrecision <= 17; ++iPrecision)
    {
        text = CvxFormatG(value, iPrecision);
        if (ReadsBackAs(text, value))
        {
            break;
        }
    }
    return text;
}

std::string CvxFormatShortest(float value)
{
    if (!std::isfinite(value))
    {
        return SpecialText(value);
    }
    std::string text;
    for (int iPrecision = std::max(6, ShortestDigitCount(value)); iPrecision <= 9; ++iPrecision)
    {
        text = CvxFormatG(value, iPrecision);
        double dBack = 0;
        const bool bDoubleOk =
            std::from_chars(text.data(), text.data() + text.size(), dBack).ec == std::errc() &&
            static_cast<float>(dBack) == value;
        if (ReadsBackAs(text, value) && bDoubleOk)
        {
            break;
        }
    }
    return text;
}

std::string CvxFormatQuotedChar(uint16_t c)
{
    if (c >= 32 && c <= 127)
        return std::string("'") + static_cast<char>(c) + "'";
    std::string strHex;
    for (uint32_t v = c; v != 0 || strHex.empty(); v >>= 4)
        strHex.insert(strHex.begin(), HexDigit(v));
    return "'\\x" + strHex + "'";
}

} // namespace Quillomere
