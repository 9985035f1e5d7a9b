/*
 * Converts between typed text and item numbers, and compiles a character class into a 256-entry
 * lookup table. Nothing is remembered between calls. A class is read through a cursor passed by
 * reference: CompileCharClass picks the sections, ClassRange the ranges inside one and ClassChar
 * the single characters. The hexadecimal digits of typed numbers and of class escapes go through
 * the same HexValue.
 */
#include "Dialogs/entrytext.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace Quillomere
{

namespace
{
// Hexadecimal digits of either case, -1 for any other character.
int32_t HexValue(char c)
{
    return CharIndex(static_cast<char>(c >= 'a' && c <= 'f' ? c - 'a' + 'A' : c), "0123456789ABCDEF");
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
} // namespace

int32_t ParseEntryNumber(const char* psz)
{
    if (!psz)
        return 0;
    while (IsBlank(*psz))
        ++psz;
    if (psz[0] == '0' && (psz[1] == 'x' || psz[1] == 'X'))
    {
        uint32_t u = 0;
        for (const char* p = psz + 2; HexValue(*p) >= 0; ++p)
            u = (u << 4) | static_cast<uint32_t>(HexValue(*p));
        return static_cast<int32_t>(u);
    }
    int64_t i = 0;
    // The cap is applied after each digit, so i never exceeds INT32_MAX and the next step, at most
    // ten times that plus 9, stays well inside 64 bits.
    for (const char* p = psz; *p >= '0' && *p <= '9'; ++p)
        i = std::min<int64_t>(i * 10 + (*p - '0'), INT32_MAX);
    return static_cast<int32_t>(i);
}

namespace
{
// A real in fixed or exponent form with the given decimals; the exponent gets at least three digits.
std::string RealText(double r, int32_t cDecimals, bool bExponent)
{
    // Room for the longest fixed form: a double has up to 309 digits before the point, and the
    // four-bit decimals field adds at most 15 after it.
    char buf[400];
    auto [pEnd, ec] =
        std::to_chars(buf, buf + sizeof buf, r,
                      bExponent ? std::chars_format::scientific : std::chars_format::fixed, cDecimals);
    if (ec != std::errc())
        return "0";
    std::string str(buf, pEnd);
    size_t e = str.find('e');
    if (bExponent && e != std::string::npos && e + 2 <= str.size())
    {
        // The digits after the 'e' and its sign are counted: "1.5e+05" has two, so one zero goes
        // in and it becomes "1.5e+005".
        size_t cDigits = str.size() - (e + 2);
        if (cDigits < 3)
            str.insert(e + 2, 3 - cDigits, '0');
    }
    return str;
}
} // namespace

bool FormatItemNumber(const DialogSystem& system, const ResourceBlock& block, uint32_t item, int32_t n,
                      uint32_t w, std::string& strOut)
{
    int32_t cDecimals = static_cast<int32_t>((w >> 20) & 0xF);
    switch ((w >> 8) & 0xF)
    {
    case 0:
        strOut = std::to_string(system.GetItemField(block, item, n));
        return true;
    case 1:
    case 2:
        strOut = RealText(system.GetItemFieldFloat(block, item, n), cDecimals, ((w >> 8) & 0xF) == 2);
        return true;
    case 3:
    {
        char buf[16];
        auto [pEnd, ec] = std::to_chars(buf, buf + sizeof buf,
                                        static_cast<uint32_t>(system.GetItemField(block, item, n)), 16);
        std::string str(buf, pEnd);
        for (char& c : str)
            c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
        strOut = str;
        return true;
    }
    case 4:
        // 65536 units make a full turn: 16384 with one decimal gives "90.0".
        strOut = RealText(system.GetItemField(block, item, n) * 360.0 / 65536.0, cDecimals, false);
        return true;
    default:
        return false;
    }
}

namespace
{
// Reads one character of a class at p, moving p past it; false at the end of the text.
bool ClassChar(const char*& p, uint8_t& c)
{
    if (!*p)
        return false;
    if (p[0] == '\'' && p[1] && p[2] == '\'')
    {
        c = static_cast<uint8_t>(p[1]);
        p += 3;
        return true;
    }
    if (p[0] == '\\' && p[1])
    {
        char e = p[1];
        p += 2;
        switch (e)
        {
        case '0':
            c = 0;
            return true;
        case 'a':
            c = '\a';
            return true;
        case 'b':
            c = '\b';
            return true;
        case 'n':
            c = '\n';
            return true;
        case 'r':
            c = '\r';
            return true;
        case 't':
            c = '\t';
            return true;
        case 'x':
        {
            uint32_t u = 0;
            for (; HexValue(*p) >= 0; ++p)
                u = (u << 4) | static_cast<uint32_t>(HexValue(*p));
            c = static_cast<uint8_t>(u);
            return true;
        }
        default:
            c = static_cast<uint8_t>(e);
            return true;
        }
    }
    c = static_cast<uint8_t>(*p++);
    return true;
}

// A range: a character, or c1-c2 in either order; false at the end of the section.
bool ClassRange(const char*& p, uint8_t& lo, uint8_t& hi)
{
    if (!*p || *p == ';' || !ClassChar(p, lo))
        return false;
    hi = lo;
    // A '-' that ends the text or the section is left for the next call, which reads it as a
    // character of its own.
    if (p[0] == '-' && p[1] && p[1] != ';')
    {
        ++p;
        ClassChar(p, hi);
        if (hi < lo)
            std::swap(lo, hi);
    }
    return true;
}
} // namespace

void CompileCharClass(const char* pszClass, CharMap& map)
{
    if (!pszClass || !*pszClass)
    {
        for (size_t c = 0; c < map.size(); ++c)
            map[c] = static_cast<uint8_t>(c);
        return;
    }
    map.fill(0);
    const char* p = pszClass;
    while (*p)
    {
        char section = *p++;
        uint8_t lo, hi;
        if (section == 'A')
        {
            // The counter is wider than the characters because hi may be 255, where a uint8_t
            // would wrap to 0 and never pass it.
            while (ClassRange(p, lo, hi))
                for (int32_t c = lo; c <= hi; ++c)
                    map[c] = static_cast<uint8_t>(c);
        }
        else if (section == 'M')
        {
            uint8_t tlo, thi;
            while (ClassRange(p, lo, hi) && ClassRange(p, tlo, thi))
            {
                // A lone source character takes the first character of the target, even a refused
                // one, and is kept away from the division by hi - lo below.
                if (lo == hi)
                {
                    map[lo] = tlo;
                    continue;
                }
                for (int32_t c = lo; c <= hi; ++c)
                {
                    // The source range is spread evenly over the target range: with a-f onto A-F,
                    // 'c' gives 65 + 2 * 5 / 5 = 67, 'C'. Targets still refused are passed over,
                    // so the A section that allows them has to come before the M section.
                    int32_t t = tlo + (c - lo) * (thi - tlo) / (hi - lo);
                    if (map[t])
                        map[c] = static_cast<uint8_t>(t);
                }
            }
        }
        else
        {
            CompileCharClass(kDefaultCharClass, map);
            return;
        }
        if (*p == ';')
            ++p;
    }
}

int32_t CharIndex(char c, const char* psz)
{
    // For c = 0 strchr would find the terminating NUL, and HexValue would then take the end of a
    // text for a digit.
    const char* p = psz && c ? std::strchr(psz, c) : nullptr;
    return p ? static_cast<int32_t>(p - psz) : -1;
}

} // namespace Quillomere
