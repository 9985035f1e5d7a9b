// UTF-16 strings: the non-owning view CvxConstantString, the owning CvxString, and the TvxC character
// functions.
#include "Core/base/ustring.h"

#include "Core/base/numfmt.h"

#include <array>
#include <atomic>
#include <charconv>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

namespace Quillomere
{

namespace
{

// CRC-32, generator 0x04C11DB7, most significant bit first.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
        {
            crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        }
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

constexpr uint32_t CrcByte(uint32_t crc, uint32_t b)
{
    return (crc << 8) ^ kCrcTable[((crc >> 24) ^ b) & 0xFF];
}

// Several bytes at once (slicing): table k holds the CRC of byte i followed by k zero bytes, so that four
// characters cost eight independent table reads instead of a chain of eight.
constexpr std::array<uint32_t, 256> MakeCrcZerosTable(int cZeros)
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i)
    {
        uint32_t crc = CrcByte(0, i);
        for (int k = 0; k < cZeros; ++k)
            crc = CrcByte(crc, 0);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable1 = MakeCrcZerosTable(1);
constexpr std::array<uint32_t, 256> kCrcTable2 = MakeCrcZerosTable(2);
constexpr std::array<uint32_t, 256> kCrcTable3 = MakeCrcZerosTable(3);
constexpr std::array<uint32_t, 256> kCrcTable4 = MakeCrcZerosTable(4);
constexpr std::array<uint32_t, 256> kCrcTable5 = MakeCrcZerosTable(5);
constexpr std::array<uint32_t, 256> kCrcTable6 = MakeCrcZerosTable(6);
constexpr std::array<uint32_t, 256> kCrcTable7 = MakeCrcZerosTable(7);

// The same as CrcByte(CrcByte(crc, c & 0xFF), c >> 8).
constexpr uint32_t CrcChar(uint32_t crc, uint32_t c)
{
    return (crc << 16) ^ kCrcTable1[((crc >> 24) ^ c) & 0xFF] ^ kCrcTable[((crc >> 16) ^ (c >> 8)) & 0xFF];
}

// The same as CrcChar(CrcChar(crc, c0), c1).
constexpr uint32_t CrcChars(uint32_t crc, uint32_t c0, uint32_t c1)
{
    const uint32_t x = crc ^ ((c0 & 0xFF) << 24 | (c0 >> 8) << 16 | (c1 & 0xFF) << 8 | (c1 >> 8));
    return kCrcTable3[x >> 24] ^ kCrcTable2[(x >> 16) & 0xFF] ^ kCrcTable1[(x >> 8) & 0xFF] ^
           kCrcTable[x & 0xFF];
}

// The same as CrcChars(CrcChars(crc, c0, c1), c2, c3): the first two characters meet the CRC, the last two
// only shift through it.
constexpr uint32_t CrcQuad(uint32_t crc, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3)
{
    const uint32_t x = crc ^ ((c0 & 0xFF) << 24 | (c0 >> 8) << 16 | (c1 & 0xFF) << 8 | (c1 >> 8));
    return kCrcTable7[x >> 24] ^ kCrcTable6[(x >> 16) & 0xFF] ^ kCrcTable5[(x >> 8) & 0xFF] ^
           kCrcTable4[x & 0xFF] ^ kCrcTable3[c2 & 0xFF] ^ kCrcTable2[c2 >> 8] ^ kCrcTable1[c3 & 0xFF] ^
           kCrcTable[c3 >> 8];
}

static_assert(CrcChar(0x12345678u, 0xABCDu) == CrcByte(CrcByte(0x12345678u, 0xCDu), 0xABu));
static_assert(CrcChar(0xFFFFFFFFu, 0x00FFu) == CrcByte(CrcByte(0xFFFFFFFFu, 0xFFu), 0x00u));
static_assert(CrcChars(0x12345678u, 0xABCDu, 0x0102u) == CrcChar(CrcChar(0x12345678u, 0xABCDu), 0x0102u));
static_assert(CrcChars(0x89ABCDEFu, 0xFF00u, 0x00FFu) == CrcChar(CrcChar(0x89ABCDEFu, 0xFF00u), 0x00FFu));
static_assert(CrcQuad(0x12345678u, 0xABCDu, 0x0102u, 0xFEDCu, 0x8001u) ==
              CrcChars(CrcChars(0x12345678u, 0xABCDu, 0x0102u), 0xFEDCu, 0x8001u));
static_assert(CrcQuad(0xFFFFFFFFu, 0x00FFu, 0xFF00u, 0x7F80u, 0x0000u) ==
              CrcChars(CrcChars(0xFFFFFFFFu, 0x00FFu, 0xFF00u), 0x7F80u, 0x0000u));

std::atomic<PvxMacroLookup> g_pMacroLookup{nullptr};

// Characters before the first NUL, never more than the length: the part that NUL-scanning operations see.
int32_t ScanLength(const char16_t* pText, int32_t cLength)
{
    if (pText == nullptr)
    {
        return 0;
    }
    int32_t i = 0;
    while (i < cLength && pText[i] != 0)
    {
        ++i;
    }
    return i;
}

bool IsNumberSpace(char16_t c)
{
    return c == 32 || (c >= 9 && c <= 13);
}

bool IsOctalDigit(char16_t c)
{
    return c >= u'0' && c <= u'7';
}

int32_t CheckedSum(int32_t a, int32_t b)
{
    // The capacity adds up to 16 characters to the length; it must stay representable.
    if (b > std::numeric_limits<int32_t>::max() - 16 - a)
    {
        throw std::length_error("CvxString too long");
    }
    return a + b;
}

// Compares up to n characters as the C library's wide strncmp does: characters as unsigned 16-bit values, the
// difference of the first pair that differs, stopping where both end. Places beyond a text's length read as
// NUL, so a view that is not terminated is never read past its end.
int32_t CompareUnits(const char16_t* a, int32_t cA, const char16_t* b, int32_t cB, int32_t n, bool bFold)
{
    for (int32_t i = 0; i < n; ++i)
    {
        char16_t ca = i < cA ? a[i] : 0;
        char16_t cb = i < cB ? b[i] : 0;
        if (bFold)
        {
            ca = TvxCToUpper(ca);
            cb = TvxCToUpper(cb);
        }
        if (ca != cb)
        {
            return static_cast<int32_t>(ca) - static_cast<int32_t>(cb);
        }
        if (ca == 0)
        {
            return 0;
        }
    }
    return 0;
}

int32_t CompareStrings(const CvxConstantString& a, const CvxConstantString& b, bool bFold)
{
    if (a.String() == nullptr)
    {
        return b.String() != nullptr ? -1 : 0;
    }
    if (b.String() == nullptr)
    {
        return 1;
    }
    const int32_t cCommon = a.Length() < b.Length() ? a.Length() : b.Length();
    const int32_t iResult = CompareUnits(a.String(), a.Length(), b.String(), b.Length(), cCommon, bFold);
    if (iResult != 0)
    {
        return iResult;
    }
    return a.Length() < b.Length() ? -1 : (a.Length() > b.Length() ? 1 : 0);
}

int32_t CompareStrings(const CvxConstantString& a, const CvxConstantString& b, int32_t n, bool bFold)
{
    if (a.String() == nullptr)
    {
        return b.String() != nullptr ? -1 : 0;
    }
    if (b.String() == nullptr)
    {
        return n;
    }
    return CompareUnits(a.String(), a.Length(), b.String(), b.Length(), n, bFold);
}

std::u16string_view View(const CvxConstantString& s)
{
    return s.String() != nullptr ? std::u16string_view(s.String(), static_cast<size_t>(s.Length()))
                                 : std::u16string_view();
}

// A set of characters ends at its first NUL, as the C library's span functions read it.
std::u16string_view SetView(const CvxConstantString& set)
{
    return std::u16string_view(set.String(), static_cast<size_t>(ScanLength(set.String(), set.Length())));
}

// Whether a search that starts at iStart has any characters to look at.
bool Searchable(const CvxConstantString& s, int32_t iStart)
{
    return s.String() != nullptr && iStart >= 0 && iStart < s.Length();
}

// A forward search's result as an index, -1 for none.
int32_t FoundAt(size_t i)
{
    return i == std::u16string_view::npos ? -1 : static_cast<int32_t>(i);
}

// A backward search runs from the end and stops at iStart: a hit before iStart counts as none.
int32_t FoundFrom(size_t i, int32_t iStart)
{
    return i == std::u16string_view::npos || i < static_cast<size_t>(iStart) ? -1 : static_cast<int32_t>(i);
}

CvxString FromUnits(const std::u16string& text)
{
    return CvxString(CvxConstantString(text.data(), static_cast<int32_t>(text.size())));
}

// The "C" locale, for number reading that must not follow the process locale.
locale_t CLocale()
{
    static const locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_locale;
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80)
    {
        out += static_cast<char>(cp);
    }
    else if (cp < 0x800)
    {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr char16_t kReplacement = 0xFFFD;

void AppendHexEscape(std::u16string& out, char16_t c)
{
    out += u"\\x";
    for (int shift = 12; shift >= 0; shift -= 4)
    {
        out += static_cast<char16_t>(HexDigit(static_cast<uint32_t>(c) >> shift));
    }
}

} // namespace

// -----------------------------------------------------------------------------------------------------------
// CvxConstantString

CvxConstantString::CvxConstantString(const char16_t* pText)
    : m_pText(pText), m_cLength(TvxCLen(pText)), m_uHash(0)
{
}

CvxConstantString::CvxConstantString(const char16_t* pText, int32_t cLength)
    : m_pText(pText), m_cLength(pText != nullptr && cLength > 0 ? cLength : 0), m_uHash(0)
{
}

uint32_t CvxConstantString::ReHash() const
{
    if (m_pText == nullptr)
    {
        return 0;
    }
    uint32_t crc = 0;
    int32_t i = 0;
    for (; i + 3 < m_cLength; i += 4)
    {
        crc = CrcQuad(crc, m_pText[i], m_pText[i + 1], m_pText[i + 2], m_pText[i + 3]);
    }
    if (i + 1 < m_cLength)
    {
        crc = CrcChars(crc, m_pText[i], m_pText[i + 1]);
        i += 2;
    }
    if (i < m_cLength)
    {
        crc = CrcChar(crc, m_pText[i]);
    }
    std::atomic_ref<uint32_t>(m_uHash).store(crc, std::memory_order_relaxed);
    return crc;
}

int32_t CvxConstantString::Compare(const CvxConstantString& s) const
{
    return CompareStrings(*this, s, false);
}

int32_t CvxConstantString::Compare(const CvxConstantString& s, int32_t n) const
{
    return CompareStrings(*this, s, n, false);
}

int32_t CvxConstantString::CompareI(const CvxConstantString& s) const
{
    return CompareStrings(*this, s, true);
}

int32_t CvxConstantString::CompareI(const CvxConstantString& s, int32_t n) const
{
    return CompareStrings(*this, s, n, true);
}

bool CvxConstantString::operator==(const CvxConstantString& s) const
{
    // Hashing a string only to compare it costs more than the comparison: the hashes are used when both
    // are cached already, and otherwise the lengths and characters decide.
    if (m_cLength != s.m_cLength || (m_pText == nullptr) != (s.m_pText == nullptr))
        return false;
    const uint32_t uHash = CachedHash(*this);
    const uint32_t uOther = CachedHash(s);
    if (uHash != 0 && uOther != 0 && uHash != uOther)
        return false;
    return View(*this) == View(s);
}

char16_t CvxConstantString::operator[](int32_t i) const
{
    return i >= 0 && i < m_cLength ? m_pText[i] : 0;
}

CvxConstantString CvxConstantString::Extract(int32_t iStart) const
{
    if (iStart < 0 || iStart >= m_cLength)
    {
        return CvxConstantString();
    }
    return CvxConstantString(m_pText + iStart, m_cLength - iStart);
}

CvxConstantString CvxConstantString::ExtractNon0Term(int32_t iFirst, int32_t iLast) const
{
    if (iFirst < 0 || iFirst > iLast || iLast >= m_cLength)
    {
        return CvxConstantString();
    }
    return CvxConstantString(m_pText + iFirst, iLast - iFirst + 1);
}

// The searches work on the characters the length covers (a view need not be terminated); a searched-for text
// or set of length 0 matches at the start.

int32_t CvxConstantString::FindString(const CvxConstantString& s, int32_t iStart) const
{
    if (!Searchable(*this, iStart))
    {
        return -1;
    }
    if (s.Length() == 0)
    {
        return iStart;
    }
    const size_t i = View(*this).find(View(s), static_cast<size_t>(iStart));
    return FoundAt(i);
}

int32_t CvxConstantString::FindRString(const CvxConstantString& s, int32_t iStart) const
{
    if (!Searchable(*this, iStart))
    {
        return -1;
    }
    if (s.Length() == 0)
    {
        return iStart;
    }
    const size_t i = View(*this).rfind(View(s));
    return FoundFrom(i, iStart);
}

int32_t CvxConstantString::FindChar(char16_t c, int32_t iStart) const
{
    if (!Searchable(*this, iStart))
    {
        return -1;
    }
    const size_t i = View(*this).find(c, static_cast<size_t>(iStart));
    return FoundAt(i);
}

int32_t CvxConstantString::FindRChar(char16_t c, int32_t iStart) const
{
    if (!Searchable(*this, iStart))
    {
        return -1;
    }
    const size_t i = View(*this).rfind(c);
    return FoundFrom(i, iStart);
}

int32_t CvxConstantString::FindChar(const CvxConstantString& set, int32_t iStart) const
{
    if (!Searchable(*this, iStart))
    {
        return -1;
    }
    if (set.Length() == 0)
    {
        return iStart;
    }
    // start + the span of leading characters outside the set, or -1 when the span reaches the end.
    const size_t i = View(*this).find_first_of(SetView(set), static_cast<size_t>(iStart));
    return FoundAt(i);
}

int32_t CvxConstantString::FindRChar(const CvxConstantString& set, int32_t iStart) const
{
    if (!Searchable(*this, iStart))
    {
        return -1;
    }
    if (set.Length() == 0)
    {
        return iStart;
    }
    // length - the span of trailing characters outside the set - 1, or -1 when that span covers the part
    // searched.
    const size_t i = View(*this).find_last_of(SetView(set));
    return FoundFrom(i, iStart);
}

int32_t CvxConstantString::ToDecInt() const
{
    const int32_t n = ScanLength(m_pText, m_cLength);
    int32_t i = 0;
    while (i < n && IsNumberSpace(m_pText[i]))
    {
        ++i;
    }
    bool bNegative = false;
    if (i < n && (m_pText[i] == u'+' || m_pText[i] == u'-'))
    {
        bNegative = m_pText[i] == u'-';
        ++i;
    }
    // Accumulate the magnitude; beyond the range the result saturates as the C library's strtol does.
    const uint32_t uLimit = bNegative ? 0x80000000u : 0x7FFFFFFFu;
    uint32_t uValue = 0;
    bool bOverflow = false;
    for (; i < n && m_pText[i] >= u'0' && m_pText[i] <= u'9'; ++i)
    {
        const uint32_t uDigit = m_pText[i] - u'0';
        if (bOverflow || uValue > (uLimit - uDigit) / 10)
        {
            bOverflow = true;
            continue;
        }
        uValue = uValue * 10 + uDigit;
    }
    if (bOverflow)
    {
        return bNegative ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    }
    return bNegative ? static_cast<int32_t>(0u - uValue) : static_cast<int32_t>(uValue);
}

uint32_t CvxConstantString::ToHexInt() const
{
    const int32_t n = ScanLength(m_pText, m_cLength);
    int32_t i = 0;
    while (i < n && IsNumberSpace(m_pText[i]))
    {
        ++i;
    }
    bool bNegative = false;
    if (i < n && (m_pText[i] == u'+' || m_pText[i] == u'-'))
    {
        bNegative = m_pText[i] == u'-';
        ++i;
    }
    // "0x" is a prefix only when a hexadecimal digit follows it; otherwise the 0 alone is the number.
    if (i + 2 < n && m_pText[i] == u'0' && (m_pText[i + 1] == u'x' || m_pText[i + 1] == u'X') &&
        HexDigitValue(m_pText[i + 2]) >= 0)
    {
        i += 2;
    }
    uint32_t uValue = 0;
    bool bOverflow = false;
    for (int iDigit; i < n && (iDigit = HexDigitValue(m_pText[i])) >= 0; ++i)
    {
        if (uValue > 0x0FFFFFFFu)
        {
            bOverflow = true;
        }
        uValue = (uValue << 4) | static_cast<uint32_t>(iDigit);
    }
    if (bOverflow)
    {
        return 0xFFFFFFFFu;
    }
    return bNegative ? 0u - uValue : uValue;
}

double CvxConstantString::ToDouble() const
{
    // Only ASCII characters can belong to a number; the text is read up to the first other one.
    const int32_t n = ScanLength(m_pText, m_cLength);
    std::string ascii;
    for (int32_t i = 0; i < n && m_pText[i] < 128; ++i)
    {
        ascii += static_cast<char>(m_pText[i]);
    }
    if (ascii.empty())
    {
        return 0.0;
    }
    return strtod_l(ascii.c_str(), nullptr, CLocale());
}

float CvxConstantString::ToFloat() const
{
    return static_cast<float>(ToDouble());
}

char* CvxConstantString::ANSI() const
{
    const int32_t n = ScanLength(m_pText, m_cLength);
    if (n < 1)
    {
        return nullptr;
    }
    char* pResult = new char[static_cast<size_t>(n) + 1];
    for (int32_t i = 0; i < n; ++i)
    {
        pResult[i] = m_pText[i] < 256 ? static_cast<char>(m_pText[i]) : '?';
    }
    pResult[n] = 0;
    return pResult;
}

char* CvxConstantString::ANSI(char* pBuffer, int32_t cSize) const
{
    if (pBuffer == nullptr || cSize < 1)
    {
        return nullptr;
    }
    const int32_t n = ScanLength(m_pText, m_cLength);
    const int32_t cCopy = n < cSize ? n : cSize;
    for (int32_t i = 0; i < cCopy; ++i)
    {
        pBuffer[i] = m_pText[i] < 256 ? static_cast<char>(m_pText[i]) : '?';
    }
    if (cCopy < cSize)
    {
        pBuffer[cCopy] = 0;
    }
    if (cCopy == 0)
    {
        return nullptr;
    }
    pBuffer[cSize - 1] = 0;
    return pBuffer;
}

std::string CvxConstantString::Latin1() const
{
    std::string text(static_cast<size_t>(m_cLength), '\0');
    for (int32_t i = 0; i < m_cLength; ++i)
    {
        text[static_cast<size_t>(i)] = m_pText[i] < 256 ? static_cast<char>(m_pText[i]) : '?';
    }
    return text;
}

std::string CvxConstantString::UTF8() const
{
    std::string text;
    text.reserve(static_cast<size_t>(m_cLength));
    for (int32_t i = 0; i < m_cLength; ++i)
    {
        const uint32_t c = m_pText[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < m_cLength && m_pText[i + 1] >= 0xDC00 &&
            m_pText[i + 1] <= 0xDFFF)
        {
            AppendUtf8(text, 0x10000 + ((c - 0xD800) << 10) + (m_pText[i + 1] - 0xDC00u));
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            AppendUtf8(text, kReplacement); // a surrogate without its partner
        }
        else
        {
            AppendUtf8(text, c);
        }
    }
    return text;
}

// -----------------------------------------------------------------------------------------------------------
// CvxString

CvxString::CvxString() : CvxConstantString(nullptr, 0) {}

CvxString::CvxString(const CvxString& s) : CvxConstantString(nullptr, 0)
{
    AssignChars(s.m_pText, s.m_cLength);
    m_uHash = m_cLength != 0 ? CachedHash(s) : 0;
}

CvxString::CvxString(CvxString&& s) noexcept : CvxConstantString(nullptr, 0)
{
    m_pText = s.m_pText;
    m_cLength = s.m_cLength;
    m_uHash = s.m_uHash;
    m_cGrown = s.m_cGrown;
    s.m_pText = nullptr;
    s.m_cLength = 0;
    s.m_uHash = 0;
    s.m_cGrown = 0;
}

CvxString::CvxString(const CvxConstantString& s) : CvxConstantString(nullptr, 0)
{
    AssignChars(s.String(), s.Length());
    m_uHash = m_cLength != 0 ? CachedHash(s) : 0;
}

CvxString::CvxString(const char16_t* pText) : CvxConstantString(nullptr, 0)
{
    AssignChars(pText, TvxCLen(pText));
}

CvxString::CvxString(const CvxConstantString& s, int32_t iStart) : CvxConstantString(nullptr, 0)
{
    if (iStart < 0)
    {
        iStart = 0;
    }
    if (s.String() != nullptr && iStart < s.Length())
    {
        AssignChars(s.String() + iStart, s.Length() - iStart);
    }
}

CvxString::CvxString(const CvxConstantString& s, int32_t iFirst, int32_t iLast)
    : CvxConstantString(nullptr, 0)
{
    if (iFirst < 0)
    {
        iFirst = 0;
    }
    if (iLast > s.Length() - 1)
    {
        iLast = s.Length() - 1;
    }
    if (s.String() != nullptr && iFirst <= iLast)
    {
        AssignChars(s.String() + iFirst, iLast - iFirst + 1);
    }
}

CvxString::CvxString(const char* pText) : CvxString(reinterpret_cast<const unsigned char*>(pText)) {}

CvxString::CvxString(const unsigned char* pText) : CvxConstantString(nullptr, 0)
{
    if (pText == nullptr)
    {
        return;
    }
    const size_t cBytes = std::strlen(reinterpret_cast<const char*>(pText));
    if (cBytes > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 16))
    {
        throw std::length_error("CvxString too long");
    }
    Resize(static_cast<int32_t>(cBytes));
    for (size_t i = 0; i < cBytes; ++i)
    {
        MutableText()[i] = pText[i];
    }
}

CvxString::CvxString(const char* pText, int32_t cBytes)
    : CvxString(reinterpret_cast<const unsigned char*>(pText), cBytes)
{
}

CvxString::CvxString(const unsigned char* pText, int32_t cBytes) : CvxConstantString(nullptr, 0)
{
    if (pText == nullptr || cBytes <= 0)
    {
        return;
    }
    // The bytes are read up to a NUL among them, as the C library's conversion stops there.
    int32_t n = 0;
    while (n < cBytes && pText[n] != 0)
    {
        ++n;
    }
    Resize(n);
    for (int32_t i = 0; i < n; ++i)
    {
        MutableText()[i] = pText[i];
    }
}

CvxString::CvxString(int32_t iValue, EvxBase base) : CvxConstantString(nullptr, 0)
{
    char acBuffer[40];
    std::to_chars_result result;
    if (base == evxBaseOctal || base == evxBaseHex)
    {
        result = std::to_chars(acBuffer, acBuffer + sizeof acBuffer, static_cast<uint32_t>(iValue),
                               static_cast<int>(base));
    }
    else
    {
        result = std::to_chars(acBuffer, acBuffer + sizeof acBuffer, iValue);
    }
    *this = FromLatin1(std::string_view(acBuffer, static_cast<size_t>(result.ptr - acBuffer)));
}

CvxString::CvxString(float f) : CvxString(static_cast<double>(f)) {}

CvxString::CvxString(double d) : CvxString(FromLatin1(CvxFormatG(d, 6))) {}

CvxString::~CvxString()
{
    delete[] MutableText();
}

CvxString CvxString::FromUTF8(std::string_view utf8)
{
    std::u16string units;
    units.reserve(utf8.size());
    const size_t n = utf8.size();
    size_t i = 0;
    while (i < n)
    {
        const uint32_t b0 = static_cast<unsigned char>(utf8[i]);
        if (b0 < 0x80)
        {
            units += static_cast<char16_t>(b0);
            ++i;
            continue;
        }
        // Lead byte: the number of continuation bytes and the allowed range of the first one, which excludes
        // overlong forms, encoded surrogates and values above U+10FFFF.
        int cMore = 0;
        uint32_t uLow = 0x80, uHigh = 0xBF, cp = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF)
        {
            cMore = 1;
            cp = b0 & 0x1F;
        }
        else if (b0 >= 0xE0 && b0 <= 0xEF)
        {
            cMore = 2;
            cp = b0 & 0x0F;
            uLow = b0 == 0xE0 ? 0xA0 : 0x80;
            uHigh = b0 == 0xED ? 0x9F : 0xBF;
        }
        else if (b0 >= 0xF0 && b0 <= 0xF4)
        {
            cMore = 3;
            cp = b0 & 0x07;
            uLow = b0 == 0xF0 ? 0x90 : 0x80;
            uHigh = b0 == 0xF4 ? 0x8F : 0xBF;
        }
        else
        {
            units += kReplacement;
            ++i;
            continue;
        }
        ++i;
        bool bComplete = true;
        for (int k = 0; k < cMore; ++k)
        {
            const uint32_t b = i < n ? static_cast<unsigned char>(utf8[i]) : 0;
            if (i >= n || b < uLow || b > uHigh)
            {
                // The maximal valid prefix becomes one replacement; the offending byte is read afresh.
                bComplete = false;
                break;
            }
            cp = (cp << 6) | (b & 0x3F);
            uLow = 0x80;
            uHigh = 0xBF;
            ++i;
        }
        if (!bComplete)
        {
            units += kReplacement;
        }
        else if (cp >= 0x10000)
        {
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        else
        {
            units += static_cast<char16_t>(cp);
        }
    }
    return FromUnits(units);
}

CvxString CvxString::FromLatin1(std::string_view text)
{
    if (text.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max() - 16))
    {
        throw std::length_error("CvxString too long");
    }
    CvxString result;
    result.Resize(static_cast<int32_t>(text.size()));
    for (size_t i = 0; i < text.size(); ++i)
    {
        result.MutableText()[i] = static_cast<unsigned char>(text[i]);
    }
    return result;
}

CvxString& CvxString::operator=(const CvxString& s)
{
    const uint32_t uHash = CachedHash(s);
    AssignChars(s.m_pText, s.m_cLength);
    m_uHash = m_cLength != 0 ? uHash : 0;
    return *this;
}

CvxString& CvxString::operator=(CvxString&& s) noexcept
{
    if (this != &s)
    {
        delete[] MutableText();
        m_pText = s.m_pText;
        m_cLength = s.m_cLength;
        m_uHash = s.m_uHash;
        m_cGrown = s.m_cGrown;
        s.m_pText = nullptr;
        s.m_cLength = 0;
        s.m_uHash = 0;
        s.m_cGrown = 0;
    }
    return *this;
}

CvxString& CvxString::operator=(const CvxConstantString& s)
{
    const uint32_t uHash = CachedHash(s);
    AssignChars(s.String(), s.Length());
    m_uHash = m_cLength != 0 ? uHash : 0;
    return *this;
}

CvxString& CvxString::operator+=(const CvxConstantString& s)
{
    AppendChars(s.String(), s.Length());
    return *this;
}

CvxString& CvxString::AppendGrowing(const CvxConstantString& s)
{
    const int32_t cLength = s.Length();
    if (s.String() == nullptr || cLength <= 0)
        return *this;
    const int32_t cNew = CheckedSum(m_cLength, cLength);
    if (Holds(cNew))
        return *this += s;
    // Twice the new length, a multiple of 16 so that every length below it keeps its capacity inside the
    // buffer, and never more than an int counts.
    const int64_t cWanted = (2 * static_cast<int64_t>(cNew) + 15) & ~int64_t{15};
    const int32_t cGrown = cWanted <= INT32_MAX - 15 ? static_cast<int32_t>(cWanted) : CapacityFor(cNew);
    char16_t* pNew = new char16_t[static_cast<size_t>(cGrown)];
    if (m_cLength > 0)
        std::memcpy(pNew, m_pText, static_cast<size_t>(m_cLength) * sizeof(char16_t));
    // The old buffer is still alive, so a source inside it (s += s) is read intact.
    std::memcpy(pNew + m_cLength, s.String(), static_cast<size_t>(cLength) * sizeof(char16_t));
    delete[] MutableText();
    m_pText = pNew;
    m_cLength = cNew;
    pNew[cNew] = 0;
    m_uHash = 0;
    m_cGrown = cGrown > CapacityFor(cNew) ? cGrown : 0;
    return *this;
}

CvxString& CvxString::Append(char16_t c)
{
    if (c != 0)
    {
        AppendChars(&c, 1);
    }
    return *this;
}

char16_t& CvxString::operator[](int32_t i)
{
    m_uHash = 0;
    if (i >= 0 && i < m_cLength)
    {
        return MutableText()[i];
    }
    // Writes through an index out of range land here and are forgotten by the next such call.
    thread_local char16_t s_cScratch = 0;
    s_cScratch = 0;
    return s_cScratch;
}

CvxString CvxString::Extract(int32_t iStart) const
{
    return CvxString(*this, iStart);
}

CvxString CvxString::Extract(int32_t iFirst, int32_t iLast) const
{
    return CvxString(*this, iFirst, iLast);
}

CvxString CvxString::ExpandEscapes() const
{
    const int32_t n = ScanLength(m_pText, m_cLength);
    std::u16string out;
    out.reserve(static_cast<size_t>(n) + 8);
    // A hexadecimal escape takes every hexadecimal digit after it when read back, so a digit that follows one
    // is written as an escape as well; otherwise the text would not read back as it was.
    bool bAfterHexEscape = false;
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = m_pText[i];
        char16_t cLetter = 0;
        switch (c)
        {
        case 7:
            cLetter = u'a';
            break;
        case 8:
            cLetter = u'b';
            break;
        case 9:
            cLetter = u't';
            break;
        case 10:
            cLetter = u'n';
            break;
        case 13:
            cLetter = u'r';
            break;
        default:
            break;
        }
        if (cLetter != 0)
        {
            out += u'\\';
            out += cLetter;
            bAfterHexEscape = false;
        }
        else if (c < 32 || (bAfterHexEscape && HexDigitValue(c) >= 0))
        {
            AppendHexEscape(out, c);
            bAfterHexEscape = true;
        }
        else
        {
            if (c == u'"' || c == u'\'' || c == u'\\')
            {
                out += u'\\';
            }
            out += c;
            bAfterHexEscape = false;
        }
    }
    return FromUnits(out);
}

CvxString CvxString::TranslateEscapes() const
{
    const int32_t n = ScanLength(m_pText, m_cLength);
    std::u16string out;
    out.reserve(static_cast<size_t>(n));
    auto add = [&out](uint32_t uValue)
    {
        const char16_t c = static_cast<char16_t>(uValue & 0xFFFF);
        if (c != 0)
        {
            out += c;
        }
    };
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = m_pText[i];
        if (c != u'\\')
        {
            out += c;
            continue;
        }
        if (i + 1 >= n)
        {
            break; // a backslash that ends the text is dropped
        }
        const char16_t e = m_pText[++i];
        switch (e)
        {
        case u'a':
            add(7);
            break;
        case u'b':
            add(8);
            break;
        case u't':
            add(9);
            break;
        case u'n':
            add(10);
            break;
        case u'r':
            add(13);
            break;
        case u'0':
        {
            // The 0 is the first octal digit.
            uint32_t uValue = 0;
            while (i < n && IsOctalDigit(m_pText[i]))
            {
                uValue = uValue * 8 + static_cast<uint32_t>(m_pText[i] - u'0');
                ++i;
            }
            --i;
            add(uValue);
            break;
        }
        case u'x':
        {
            uint32_t uValue = 0;
            int iDigit;
            while (i + 1 < n && (iDigit = HexDigitValue(m_pText[i + 1])) >= 0)
            {
                uValue = (uValue << 4) | static_cast<uint32_t>(iDigit);
                ++i;
            }
            add(uValue);
            break;
        }
        default:
            add(e);
            break;
        }
    }
    return FromUnits(out);
}

CvxString CvxString::ExpandMacros() const
{
    const int32_t n = ScanLength(m_pText, m_cLength);
    const PvxMacroLookup pLookup = g_pMacroLookup.load(std::memory_order_acquire);
    std::u16string out;
    out.reserve(static_cast<size_t>(n));
    char16_t cPrevious = u' ';
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = m_pText[i];
        if (c != u'%' || cPrevious == u'\\')
        {
            out += c;
            cPrevious = c;
            continue;
        }
        int32_t iClose = i + 1;
        while (iClose < n && m_pText[iClose] != u'%')
        {
            ++iClose;
        }
        if (iClose >= n)
        {
            // A reference that is never closed is not a reference: it stays as written.
            out.append(m_pText + i, static_cast<size_t>(n - i));
            break;
        }
        if (pLookup != nullptr)
        {
            CvxString value;
            if (pLookup(CvxConstantString(m_pText + i + 1, iClose - i - 1), value) && value.Length() != 0)
            {
                out.append(value.String(), static_cast<size_t>(value.Length()));
            }
        }
        cPrevious = u'%';
        i = iClose;
    }
    return FromUnits(out);
}

void CvxString::Resize(int32_t cLength)
{
    if (cLength <= 0)
    {
        Release();
        return;
    }
    if (!Holds(cLength))
    {
        char16_t* pNew = new char16_t[static_cast<size_t>(CapacityFor(cLength))];
        m_cGrown = 0;
        const int32_t cKeep = m_cLength < cLength ? m_cLength : cLength;
        if (cKeep > 0)
        {
            std::memcpy(pNew, m_pText, static_cast<size_t>(cKeep) * sizeof(char16_t));
        }
        delete[] MutableText();
        m_pText = pNew;
    }
    m_cLength = cLength;
    MutableText()[cLength] = 0;
    m_uHash = 0;
}

void CvxString::AssignChars(const char16_t* pText, int32_t cLength)
{
    if (pText == nullptr || cLength <= 0)
    {
        Release();
        return;
    }
    CheckedSum(cLength, 0);
    if (Holds(cLength))
    {
        std::memmove(MutableText(), pText, static_cast<size_t>(cLength) * sizeof(char16_t));
    }
    else
    {
        // Copy before freeing: the source may be a part of the old buffer.
        char16_t* pNew = new char16_t[static_cast<size_t>(CapacityFor(cLength))];
        m_cGrown = 0;
        std::memcpy(pNew, pText, static_cast<size_t>(cLength) * sizeof(char16_t));
        delete[] MutableText();
        m_pText = pNew;
    }
    m_cLength = cLength;
    MutableText()[cLength] = 0;
    m_uHash = 0;
}

void CvxString::AppendChars(const char16_t* pText, int32_t cLength)
{
    if (pText == nullptr || cLength <= 0)
    {
        return;
    }
    const int32_t cNew = CheckedSum(m_cLength, cLength);
    if (Holds(cNew))
    {
        // The source lies before the old end or outside the buffer: nothing it holds is overwritten.
        std::memmove(MutableText() + m_cLength, pText, static_cast<size_t>(cLength) * sizeof(char16_t));
    }
    else
    {
        char16_t* pNew = new char16_t[static_cast<size_t>(CapacityFor(cNew))];
        m_cGrown = 0;
        if (m_cLength > 0)
        {
            std::memcpy(pNew, m_pText, static_cast<size_t>(m_cLength) * sizeof(char16_t));
        }
        // The old buffer is still alive, so a source inside it (s += s) is read intact.
        std::memcpy(pNew + m_cLength, pText, static_cast<size_t>(cLength) * sizeof(char16_t));
        delete[] MutableText();
        m_pText = pNew;
    }
    m_cLength = cNew;
    MutableText()[cNew] = 0;
    m_uHash = 0;
}

void CvxString::Release()
{
    delete[] MutableText();
    m_pText = nullptr;
    m_cLength = 0;
    m_uHash = 0;
    m_cGrown = 0;
}

// -----------------------------------------------------------------------------------------------------------
// Free functions

CvxString operator+(const CvxConstantString& a, const CvxConstantString& b)
{
    CvxString result(a);
    result += b;
    return result;
}

std::ostream& operator<<(std::ostream& os, const CvxConstantString& s)
{
    const int32_t n = ScanLength(s.String(), s.Length());
    std::string bytes(static_cast<size_t>(n), '.');
    for (int32_t i = 0; i < n; ++i)
    {
        if (s.String()[i] < 256)
        {
            bytes[static_cast<size_t>(i)] = static_cast<char>(s.String()[i]);
        }
    }
    return os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CvxSetMacroLookup(PvxMacroLookup pLookup)
{
    g_pMacroLookup.store(pLookup, std::memory_order_release);
}

// -----------------------------------------------------------------------------------------------------------
// TvxC character functions

char16_t TvxCToUpper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

char16_t TvxCToLower(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

bool TvxCIsSpace(char16_t c)
{
    return c == 0 || c == 9 || c == 10 || c == 13 || c == 32;
}

int32_t TvxCLen(const char16_t* s)
{
    if (s == nullptr)
    {
        return 0;
    }
    const char16_t* p = s;
    while (*p != 0)
    {
        ++p;
    }
    return static_cast<int32_t>(p - s);
}

char16_t* TvxCCpy(char16_t* d, const char16_t* s)
{
    char16_t* p = d;
    while ((*p++ = *s++) != 0)
    {
    }
    return d;
}

char16_t* TvxCNCpy(char16_t* d, const char16_t* s, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        d[i] = s[i];
        if (s[i] == 0)
        {
            break;
        }
    }
    return d;
}

int32_t TvxCCmp(const char16_t* a, const char16_t* b)
{
    for (;; ++a, ++b)
    {
        if (*a != *b)
        {
            return static_cast<int32_t>(*a) - static_cast<int32_t>(*b);
        }
        if (*a == 0)
        {
            return 0;
        }
    }
}

int32_t TvxCNCmp(const char16_t* a, const char16_t* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        if (a[i] != b[i])
        {
            return static_cast<int32_t>(a[i]) - static_cast<int32_t>(b[i]);
        }
        if (a[i] == 0)
        {
            return 0;
        }
    }
    return 0;
}

int32_t TvxCNICmp(const char16_t* a, const char16_t* b, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t ca = TvxCToUpper(a[i]);
        const char16_t cb = TvxCToUpper(b[i]);
        if (ca != cb)
        {
            return static_cast<int32_t>(ca) - static_cast<int32_t>(cb);
        }
        if (ca == 0)
        {
            return 0;
        }
    }
    return 0;
}

char16_t* TvxCCat(char16_t* d, const char16_t* s)
{
    char16_t* pEnd = d + TvxCLen(d);
    TvxCCpy(pEnd, s);
    return pEnd;
}

const char16_t* TvxCStr(const char16_t* s, const char16_t* p)
{
    const std::u16string_view text(s);
    const size_t i = text.find(std::u16string_view(p));
    return i == std::u16string_view::npos ? nullptr : s + i;
}

const char16_t* TvxCRStr(const char16_t* s, const char16_t* p)
{
    const std::u16string_view text(s);
    const size_t i = text.rfind(std::u16string_view(p));
    return i == std::u16string_view::npos ? nullptr : s + i;
}

const char16_t* TvxCChr(const char16_t* s, char16_t c)
{
    for (;; ++s)
    {
        if (*s == c)
        {
            return s;
        }
        if (*s == 0)
        {
            return nullptr;
        }
    }
}

const char16_t* TvxCRChr(const char16_t* s, char16_t c)
{
    for (const char16_t* p = s + TvxCLen(s); p != s;)
    {
        if (*--p == c)
        {
            return p;
        }
    }
    return nullptr;
}

const char16_t* TvxCPBrk(const char16_t* s, const char16_t* set)
{
    const int32_t k = TvxCCSpn(s, set);
    return s[k] != 0 ? s + k : nullptr;
}

int32_t TvxCCSpn(const char16_t* s, const char16_t* set)
{
    const std::u16string_view text(s);
    const size_t i = text.find_first_of(std::u16string_view(set));
    return static_cast<int32_t>(i == std::u16string_view::npos ? text.size() : i);
}

int32_t TvxCRCSpn(const char16_t* s, const char16_t* set)
{
    const std::u16string_view text(s);
    const size_t i = text.find_last_of(std::u16string_view(set));
    return static_cast<int32_t>(i == std::u16string_view::npos ? text.size() : text.size() - i - 1);
}

} // namespace Quillomere
