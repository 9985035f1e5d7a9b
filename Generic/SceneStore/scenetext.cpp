// Text scene encoding: the scanner that reads names, numbers, strings and characters of the text form (with
// its white space and "//" comments), and the text forms the writer gives strings and characters.
#include "SceneStore/scenetext.h"

#include "Core/base/numfmt.h"
#include "Core/io/archive.h"
#include "Core/io/stream.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace Quillomere
{

namespace
{

constexpr int kEnd = CvxInputStream::kEnd;

// White space of the stream's own notion, skipped before every item.
bool IsBlank(int c) noexcept
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// What ends a token name.
bool EndsName(int c) noexcept
{
    return c == ':' || c == ' ' || c == 9 || c == 10 || c == 13 || c == 0;
}

bool IsDigit(int c) noexcept
{
    return c >= '0' && c <= '9';
}

[[noreturn]] void ThrowArchive(int32_t iCode, const char16_t* pszText)
{
    VX_THROW(XvxArchive, iCode, CvxString(pszText));
}

} // namespace

void CvxSceneStringBuffer::AppendSlow(char16_t c)
{
    const size_t cLength = m_fWide ? m_strWide.size() : m_strLatin1.size();
    if (cLength >= static_cast<size_t>(m_cMaxLength))
    {
        VX_THROW(XvxArchive, evxArcTooLarge,
                 CvxString(u"String longer than the limit of ") + CvxString(m_cMaxLength, evxBaseDecimal) +
                     CvxString(u" characters."));
    }
    if (!m_fWide && c > 255)
    {
        // From here on two bytes a character: what was collected moves over once.
        m_strWide.resize(m_strLatin1.size());
        for (size_t i = 0; i < m_strLatin1.size(); ++i)
            m_strWide[i] = static_cast<unsigned char>(m_strLatin1[i]);
        std::string().swap(m_strLatin1);
        m_fWide = true;
    }
    if (m_fWide)
        m_strWide.push_back(c);
    else
        m_strLatin1.push_back(static_cast<char>(c));
}

void CvxSceneStringBuffer::MoveTo(CvxString& str)
{
    // Buffers up to this size are kept for the next string; larger ones were made for one long value.
    constexpr size_t kKeepBytes = 64 * 1024;
    if (m_fWide)
    {
        str = CvxConstantString(m_strWide.data(), static_cast<int32_t>(m_strWide.size()));
        if (m_strWide.capacity() * sizeof(char16_t) > kKeepBytes)
            std::u16string().swap(m_strWide);
    }
    else
    {
        str = CvxString::FromLatin1(m_strLatin1);
        if (m_strLatin1.capacity() > kKeepBytes)
            std::string().swap(m_strLatin1);
    }
    Clear();
}

int CvxSceneTextScanner::Get()
{
    if (m_cPutBack >= 0)
    {
        const int c = m_cPutBack;
        m_cPutBack = -1;
        return c;
    }
    return m_stream.Get();
}

int CvxSceneTextScanner::Peek()
{
    return m_cPutBack >= 0 ? m_cPutBack : m_stream.Peek();
}

int CvxSceneTextScanner::GetOrThrow()
{
    const int c = Get();
    if (c == kEnd)
        TvxThrowEndOfStream(m_stream);
    return c;
}

int64_t CvxSceneTextScanner::Position() const
{
    return m_stream.Position() - (m_cPutBack >= 0 ? 1 : 0);
}

void CvxSceneTextScanner::SkipBlanks()
{
    for (;;)
    {
        const int c = Peek();
        if (IsBlank(c))
        {
            Get();
            continue;
        }
        if (c != '/')
            return;
        Get();
        if (Peek() != '/')
        {
            // Not a comment: the "/" belongs to whatever is read next.
            m_cPutBack = '/';
            return;
        }
        for (int d = Get(); d != kEnd && d != '\n' && d != '\r'; d = Get())
        {
        }
    }
}

std::string_view CvxSceneTextScanner::ReadName()
{
    SkipBlanks();
    size_t cName = 0;
    for (int c = GetOrThrow(); !EndsName(c); c = GetOrThrow())
    {
        if (cName < kMaxName)
            m_acName[cName++] = static_cast<char>(c);
    }
    return std::string_view(m_acName, cName);
}

void CvxSceneTextScanner::ThrowNotNumber() const
{
    ThrowArchive(evxArcExpectValue, u"Expecting a number value after token.");
}

void CvxSceneTextScanner::ScanNumber(bool fFloat)
{
    SkipBlanks();
    if (Peek() == kEnd)
        TvxThrowEndOfStream(m_stream);
    m_strNumber.clear();
    auto take = [this]
    {
        if (m_strNumber.size() >= kMaxNumber)
            ThrowNotNumber();
        m_strNumber.push_back(static_cast<char>(Get()));
    };
    if (Peek() == '+' || Peek() == '-')
        take();
    while (IsDigit(Peek()))
        take();
    if (!fFloat)
        return;
    if (Peek() == '.')
    {
        take();
        while (IsDigit(Peek()))
            take();
    }
    if (Peek() == 'e' || Peek() == 'E')
    {
        // The exponent is taken only when digits follow its sign, as the stream conversion does.
        Get();
        const int cSign = Peek();
        if (cSign == '+' || cSign == '-')
        {
            Get();
            if (!IsDigit(Peek()))
                ThrowNotNumber();
            m_strNumber.push_back('e');
            m_strNumber.push_back(static_cast<char>(cSign));
        }
        else if (IsDigit(cSign))
            m_strNumber.push_back('e');
        else
            ThrowNotNumber();
        while (IsDigit(Peek()))
            take();
    }
}

int32_t CvxSceneTextScanner::ReadInt()
{
    ScanNumber(false);
    const char* p = m_strNumber.data();
    const char* pEnd = p + m_strNumber.size();
    if (p < pEnd && *p == '+')
        ++p;
    int32_t i = 0;
    const auto result = std::from_chars(p, pEnd, i);
    if (result.ec != std::errc() || result.ptr != pEnd)
        ThrowNotNumber();
    return i;
}

uint8_t CvxSceneTextScanner::ReadByte()
{
    return static_cast<uint8_t>(ReadInt() & 0xFF);
}

bool CvxSceneTextScanner::ScanSpecial(double& d)
{
    const bool fNegative = !m_strNumber.empty() && m_strNumber[0] == '-';
    const bool fSigned = !m_strNumber.empty() && (m_strNumber[0] == '-' || m_strNumber[0] == '+');
    const std::string_view mantissa = std::string_view(m_strNumber).substr(fSigned ? 1 : 0);
    if (mantissa != "1." || Peek() != '#')
        return false;
    Get();
    char acWord[8];
    size_t cWord = 0;
    while (cWord < sizeof acWord && Peek() >= 'A' && Peek() <= 'Z')
        acWord[cWord++] = static_cast<char>(Get());
    const std::string_view word(acWord, cWord);
    if (word == "INF")
        d = std::numeric_limits<double>::infinity();
    else if (word == "QNAN" || word == "SNAN" || word == "IND")
        d = std::numeric_limits<double>::quiet_NaN();
    else
        ThrowNotNumber();
    d = std::copysign(d, fNegative ? -1.0 : 1.0);
    return true;
}

double CvxSceneTextScanner::ParseDouble(bool fFloat, float& f)
{
    ScanNumber(true);
    double dSpecial = 0.0;
    if (ScanSpecial(dSpecial))
    {
        f = static_cast<float>(dSpecial);
        return dSpecial;
    }
    const char* p = m_strNumber.data();
    const char* pEnd = p + m_strNumber.size();
    if (p < pEnd && *p == '+')
        ++p;
    double d = 0.0;
    std::from_chars_result result;
    if (fFloat)
        result = std::from_chars(p, pEnd, f);
    else
        result = std::from_chars(p, pEnd, d);
    if (result.ptr != pEnd || result.ec == std::errc::invalid_argument)
        ThrowNotNumber();
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too small gives a zero of the sign, as the C library's conversion does; too large is no value.
        long double ld = 0.0L;
        const auto wide = std::from_chars(p, pEnd, ld);
        if (wide.ec != std::errc() || std::fabs(ld) >= 1.0L)
            ThrowNotNumber();
        d = *p == '-' ? -0.0 : 0.0;
        f = static_cast<float>(d);
    }
    return d;
}

float CvxSceneTextScanner::ReadFloat()
{
    float f = 0.0f;
    ParseDouble(true, f);
    return f;
}

double CvxSceneTextScanner::ReadDouble()
{
    float f = 0.0f;
    return ParseDouble(false, f);
}

char16_t CvxSceneTextScanner::ReadCodeEscape(int iBase, int64_t iStart, bool fString)
{
    // Every digit that follows belongs to the escape; a value past 16 bits has no character to stand for.
    uint32_t u = 0;
    for (int iDigit = HexDigitValue(static_cast<char32_t>(Peek())); iDigit >= 0 && iDigit < iBase;
         iDigit = HexDigitValue(static_cast<char32_t>(Peek())))
    {
        Get();
        u = std::min<uint32_t>(u * static_cast<uint32_t>(iBase) + static_cast<uint32_t>(iDigit), 0x10000);
    }
    if (u > 0xFFFF)
    {
        const int32_t iByte = static_cast<int32_t>(std::min<int64_t>(iStart, INT32_MAX));
        CvxString strText(fString ? u"Invalid character in string: " : u"Invalid character value: ");
        strText += CvxString(u"the escape at byte ") + CvxString(iByte, evxBaseDecimal);
        strText += CvxString(u" is above \\xffff.");
        VX_THROW(XvxArchive, evxArcBadCharacter, strText);
    }
    return static_cast<char16_t>(u);
}

bool CvxSceneTextScanner::ReadEscape(char16_t& c, bool fString)
{
    // The backslash was the byte just taken.
    const int64_t iStart = Position() - 1;
    const int e = GetOrThrow();
    switch (e)
    {
    case 'a':
        c = 7;
        return true;
    case 'b':
        c = 8;
        return true;
    case 'f':
        c = 12;
        return true;
    case 'n':
        c = 10;
        return true;
    case 'r':
        c = 13;
        return true;
    case 't':
        c = 9;
        return true;
    case 'v':
        c = 11;
        return true;
    case '"':
    case '\'':
    case '\\':
        c = static_cast<char16_t>(e);
        return true;
    case '0':
        c = ReadCodeEscape(8, iStart, fString);
        return true;
    case 'x':
        if (HexDigitValue(static_cast<char32_t>(Peek())) < 0)
            ThrowArchive(evxArcBadCharacter,
                         fString ? u"Invalid character in string." : u"Invalid character value.");
        c = ReadCodeEscape(16, iStart, fString);
        return true;
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
        ThrowArchive(evxArcBadCharacter,
                     fString ? u"Invalid character in string." : u"Invalid character value.");
    case 10:
    case 13:
        ThrowArchive(evxArcBadLinefeed,
                     fString ? u"Invalid linefeed in string." : u"Invalid linefeed in character value.");
    default:
        if (!fString)
            return false;
        c = static_cast<char16_t>(e);
        return true;
    }
}

void CvxSceneTextScanner::ReadString(CvxString& str)
{
    m_text.Clear();
    for (;;)
    {
        SkipBlanks();
        const int cQuote = GetOrThrow();
        if (cQuote != '"')
            ThrowArchive(evxArcExpectValue, u"Expecting string value after token.");
        for (int c = GetOrThrow(); c != '"'; c = GetOrThrow())
        {
            char16_t ch = static_cast<char16_t>(c);
            if (c == '\\')
                ReadEscape(ch, true);
            m_text.Append(ch);
        }
        if (GetOrThrow() != '+')
            break;
    }
    m_text.MoveTo(str);
}

void CvxSceneTextScanner::ReadChar(char16_t& c)
{
    SkipBlanks();
    if (GetOrThrow() != '\'')
        ThrowArchive(evxArcExpectValue, u"Expecting a character value after token.");
    const int d = GetOrThrow();
    if (d == '\\')
    {
        char16_t e = c;
        if (ReadEscape(e, false))
            c = e;
    }
    else
        c = static_cast<char16_t>(d);
    if (GetOrThrow() != '\'')
        ThrowArchive(evxArcExpectValue, u"Expecting a character value after token.");
}

void CvxSceneTextScanner::SkipWord()
{
    for (int c = Peek(); !IsBlank(c); c = Peek())
    {
        if (c == kEnd)
            TvxThrowEndOfStream(m_stream);
        Get();
    }
}

void CvxSceneTextScanner::SkipItem()
{
    SkipBlanks();
    switch (Peek())
    {
    case kEnd:
        TvxThrowEndOfStream(m_stream);
    case '"':
    {
        CvxString str;
        ReadString(str);
        return;
    }
    case '\'':
    {
        char16_t c = 0;
        ReadChar(c);
        return;
    }
    case '{':
        Get();
        SkipList();
        return;
    default:
        SkipWord();
        return;
    }
}

void CvxSceneTextScanner::SkipList()
{
    // Nested lists are counted rather than recursed into, so any depth is skipped in constant stack space.
    int32_t cDepth = 1;
    while (cDepth > 0)
    {
        SkipBlanks();
        switch (Peek())
        {
        case kEnd:
            TvxThrowEndOfStream(m_stream);
        case '}':
            Get();
            --cDepth;
            break;
        case '{':
            Get();
            if (++cDepth > kSceneMaxListDepth)
                ThrowArchive(evxArcTooDeep, kArcTextTooDeep);
            break;
        case '"':
        {
            CvxString str;
            ReadString(str);
            break;
        }
        case '\'':
        {
            char16_t c = 0;
            ReadChar(c);
            break;
        }
        default:
            SkipWord();
            break;
        }
    }
}

// -----------------------------------------------------------------------------------------------------------
// Writing

namespace
{

// "\x" and the code in lower-case hexadecimal without leading zeros.
void PutHexEscape(CvxOutputStream& stream, char16_t c)
{
    char a[8];
    int n = 0;
    uint32_t u = c;
    do
    {
        a[n++] = HexDigit(u);
        u >>= 4;
    } while (u != 0);
    stream.Put('\\');
    stream.Put('x');
    while (n > 0)
        stream.Put(a[--n]);
}

// One character of a string or character value; returns whether it was written as a hexadecimal escape.
// cQuote is the quote of the value (escaped with a backslash), bAfterHex whether the previous character was a
// hexadecimal escape.
bool PutEscaped(CvxOutputStream& stream, char16_t c, bool bAfterHex)
{
    char cLetter = 0;
    switch (c)
    {
    case 7:
        cLetter = 'a';
        break;
    case 8:
        cLetter = 'b';
        break;
    case 9:
        cLetter = 't';
        break;
    case 10:
        cLetter = 'n';
        break;
    case 11:
        cLetter = 'v';
        break;
    case 12:
        cLetter = 'f';
        break;
    case 13:
        cLetter = 'r';
        break;
    case '"':
    case '\'':
    case '\\':
        cLetter = static_cast<char>(c);
        break;
    default:
        break;
    }
    if (cLetter != 0)
    {
        stream.Put('\\');
        stream.Put(cLetter);
        return false;
    }
    if (c < 32 || c > 254 || (bAfterHex && HexDigitValue(static_cast<char32_t>(c)) >= 0))
    {
        PutHexEscape(stream, c);
        return true;
    }
    stream.Put(static_cast<char>(c));
    return false;
}

} // namespace

void TvxWriteSceneString(CvxOutputStream& stream, const CvxConstantString& str, int32_t cDepth)
{
    stream.Put('"');
    const char16_t* p = str.String();
    const int32_t n = p != nullptr ? str.Length() : 0;
    bool bAfterHex = false;
    for (int32_t i = 0; i < n; ++i)
    {
        const char16_t c = p[i];
        // The common case: a printable character that needs no escape.
        if (c >= 32 && c <= 254 && c != '"' && c != '\'' && c != '\\' &&
            !(bAfterHex && HexDigitValue(static_cast<char32_t>(c)) >= 0))
        {
            stream.Put(static_cast<char>(c));
            bAfterHex = false;
            continue;
        }
        bAfterHex = PutEscaped(stream, c, bAfterHex);
        if (c == 10 && i + 1 < n)
        {
            stream.Write("\"+\n", 3);
            for (int32_t t = 0; t < cDepth + 2; ++t)
                stream.Put('\t');
            stream.Put('"');
        }
    }
    stream.Write("\" ", 2);
}

void TvxWriteSceneChar(CvxOutputStream& stream, char16_t c)
{
    stream.Put('\'');
    PutEscaped(stream, c, false);
    stream.Write("' ", 2);
}

void TvxWriteLatin1(CvxOutputStream& stream, const CvxConstantString& str)
{
    const char16_t* p = str.String();
    const int32_t n = p != nullptr ? str.Length() : 0;
    for (int32_t i = 0; i < n; ++i)
        stream.Put(p[i] < 256 ? static_cast<char>(p[i]) : '.');
}

} // namespace Quillomere
