// The VRML97 scanner: character classes, the header and normal states, numbers through std::from_chars,
// strings, comments, line counting, UTF-8 decoding and progress reports.
#include "VRMLReader/scanner.h"

#include "VRMLReader/parsetree.h"
#include "VRMLReader/vrmltokens.h"

#include "Core/io/stream.h"
#include "Core/model/poi.h"
#include "Core/model/registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace Quillomere
{

namespace
{

// ---- character classes ------------------------------------------------------------------------------------

enum EvxCharClass : uint8_t
{
    evxClsEnd = 0,    // U+0000: the zeros after the buffer's characters
    evxClsSpace,      // space, tab, comma
    evxClsLF,         // line feed
    evxClsCR,         // carriage return
    evxClsHash,       // "#"
    evxClsQuote,      // double quote
    evxClsDigit,      // "0" - "9"
    evxClsSign,       // "+", "-"
    evxClsDot,        // "."
    evxClsIdentifier, // begins an identifier
    evxClsSingle,     // a one-character token: control characters, "'", "[", "\", "]", "{", "}"
};

// Flags beside the class: what may follow inside an identifier, a hexadecimal digit, and what ends the plain
// run of a string.
constexpr uint8_t kIdentifierPart = 1;
constexpr uint8_t kHexDigit = 2;
constexpr uint8_t kStringStop = 4;
constexpr uint8_t kCommentStop = 8;

struct SvxCharTable
{
    uint8_t aClass[128];
    uint8_t aFlags[128];

    constexpr SvxCharTable() : aClass(), aFlags()
    {
        for (int c = 0; c < 128; ++c)
        {
            uint8_t cls = evxClsIdentifier;
            if (c == 0)
                cls = evxClsEnd;
            else if (c == ' ' || c == '\t' || c == ',')
                cls = evxClsSpace;
            else if (c == '\n')
                cls = evxClsLF;
            else if (c == '\r')
                cls = evxClsCR;
            else if (c < 0x20)
                cls = evxClsSingle;
            else if (c == '#')
                cls = evxClsHash;
            else if (c == '"')
                cls = evxClsQuote;
            else if (c >= '0' && c <= '9')
                cls = evxClsDigit;
            else if (c == '+' || c == '-')
                cls = evxClsSign;
            else if (c == '.')
                cls = evxClsDot;
            else if (c == '\'' || c == '[' || c == '\\' || c == ']' || c == '{' || c == '}')
                cls = evxClsSingle;
            aClass[c] = cls;
            uint8_t flags = 0;
            if (cls == evxClsIdentifier || cls == evxClsDigit || cls == evxClsSign)
                flags |= kIdentifierPart;
            if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))
                flags |= kHexDigit;
            if (c == 0 || c == '"' || c == '\\' || c == '\n')
                flags |= kStringStop;
            if (c == 0 || c == '\n' || c == '\r')
                flags |= kCommentStop;
            aFlags[c] = flags;
        }
    }
};
constexpr SvxCharTable kChars;

// Every character from U+0080 up is a letter: decoded text of any script makes identifiers, and only ASCII
// digits make numbers.
inline uint8_t Class(char16_t c) noexcept
{
    return c < 128 ? kChars.aClass[c] : static_cast<uint8_t>(evxClsIdentifier);
}
inline bool IsIdentifierPart(char16_t c) noexcept
{
    return c >= 128 || (kChars.aFlags[c] & kIdentifierPart) != 0;
}
inline bool IsDigit(char16_t c) noexcept
{
    return c >= u'0' && c <= u'9';
}
inline bool IsHexDigit(char16_t c) noexcept
{
    return c < 128 && (kChars.aFlags[c] & kHexDigit) != 0;
}
inline bool IsStringStop(char16_t c) noexcept
{
    return c < 128 && (kChars.aFlags[c] & kStringStop) != 0;
}
inline bool IsCommentStop(char16_t c) noexcept
{
    return c < 128 && (kChars.aFlags[c] & kCommentStop) != 0;
}

// ---- keywords ---------------------------------------------------------------------------------------------

struct SvxKeyword
{
    const char* pszText;
    int32_t iToken;
};
constexpr SvxKeyword kKeywords[] = {
    {"SFBool", evxTokTypeSFBool},
    {"SFColor", evxTokTypeSFColor},
    {"SFFloat", evxTokTypeSFFloat},
    {"SFImage", evxTokTypeSFImage},
    {"SFInt32", evxTokTypeSFInt32},
    {"SFNode", evxTokTypeSFNode},
    {"SFRotation", evxTokTypeSFRotation},
    {"SFString", evxTokTypeSFString},
    {"SFTime", evxTokTypeSFTime},
    {"SFVec2f", evxTokTypeSFVec2f},
    {"SFVec3f", evxTokTypeSFVec3f},
    {"MFColor", evxTokTypeMFColor},
    {"MFFloat", evxTokTypeMFFloat},
    {"MFInt32", evxTokTypeMFInt32},
    {"MFRotation", evxTokTypeMFRotation},
    {"MFString", evxTokTypeMFString},
    {"MFTime", evxTokTypeMFTime},
    {"MFVec2f", evxTokTypeMFVec2f},
    {"MFVec3f", evxTokTypeMFVec3f},
    {"MFNode", evxTokTypeMFNode},
    {"TRUE", evxTokTrue},
    {"FALSE", evxTokFalse},
    {"DEF", evxTokDEF},
    {"USE", evxTokUSE},
    {"PROTO", evxTokPROTO},
    {"EXTERNPROTO", evxTokEXTERNPROTO},
    {"TO", evxTokTO},
    {"IS", evxTokIS},
    {"ROUTE", evxTokROUTE},
    {"NULL", evxTokNULL},
    {"eventIn", evxTokEventIn},
    {"eventOut", evxTokEventOut},
    {"field", evxTokField},
    {"exposedField", evxTokExposedField},
};
constexpr size_t kLongestKeyword = 12;

// The keyword's token for the whole text (exact, case included), or 0.
int32_t Keyword(const char16_t* p, size_t cLength) noexcept
{
    if (cLength < 2 || cLength > kLongestKeyword)
        return 0;
    for (const SvxKeyword& keyword : kKeywords)
    {
        const char* q = keyword.pszText;
        if (static_cast<unsigned char>(q[0]) != p[0] || std::strlen(q) != cLength)
            continue;
        size_t i = 1;
        while (i < cLength && static_cast<unsigned char>(q[i]) == p[i])
            ++i;
        if (i == cLength)
            return keyword.iToken;
    }
    return 0;
}

// ---- numbers ----------------------------------------------------------------------------------------------

// The longest number text converted; longer literals convert from their start.
constexpr size_t kNumberChars = 79;

// The ASCII text of a number token (digits, signs, ".", "e", "x" only) in a local area.
size_t Narrow(const char16_t* p, size_t cLength, char* pOut) noexcept
{
    const size_t c = std::min(cLength, kNumberChars);
    for (size_t i = 0; i < c; ++i)
        pOut[i] = static_cast<char>(p[i]);
    return c;
}

// Hexadecimal ("0x" and digits): modulo 2 to the 32, so 0xFFFFFFFF is -1. Only the last eight digits count.
int32_t HexValue(const char16_t* p, size_t cLength) noexcept
{
    p += 2;
    cLength -= 2;
    if (cLength > 8)
    {
        p += cLength - 8;
        cLength = 8;
    }
    char text[8];
    const size_t c = Narrow(p, cLength, text);
    uint32_t u = 0;
    std::from_chars(text, text + c, u, 16);
    return static_cast<int32_t>(u);
}

// A literal that no double holds is infinite when its exponent is positive and zero when it is negative.
// The powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int32_t kMaxExactPower = 22;
// Significant digits whose integer a double holds exactly (10^15 < 2^53).
constexpr int32_t kMaxExactDigits = 15;

// The significant digits of a decimal literal, gathered as the scanner passes them, and the power of ten
// that scales them.
struct SvxDecimalDigits
{
    // The first kMaxExactDigits significant digits; cDigits counts them all.
    uint64_t uDigits = 0;
    int32_t cDigits = 0;
    int32_t iScale = 0;
    // False when the exponent has more digits than an exact power of ten could need.
    bool fShortExponent = true;

    void Add(char16_t c) noexcept
    {
        // Zeros before the first significant digit count for nothing.
        if (uDigits == 0 && c == u'0')
            return;
        if (++cDigits <= kMaxExactDigits)
            uDigits = uDigits * 10 + static_cast<uint64_t>(c - u'0');
    }

    // The value when the digits and their power of ten are both exact in a double: then one multiplication
    // or division, being correctly rounded, gives the correctly rounded value of the literal, the same double
    // the full conversion gives. False for every other literal, which the full conversion reads.
    bool ExactValue(bool fNegative, double& d) const noexcept
    {
        if (cDigits > kMaxExactDigits || !fShortExponent)
            return false;
        double v = 0.0;
        if (uDigits != 0)
        {
            if (iScale < -kMaxExactPower || iScale > kMaxExactPower)
                return false;
            v = static_cast<double>(uDigits);
            v = iScale < 0 ? v / kExactPowersOfTen[-iScale] : v * kExactPowersOfTen[iScale];
        }
        d = fNegative ? -v : v;
        return true;
    }

    // The value of an integer literal, saturated to 32 bits as the platform's conversion of an overlong
    // literal did.
    int32_t IntegerValue(bool fNegative) const noexcept
    {
        constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
        // Ten digits at most are kept whole: the sum stays far inside 64 bits.
        const int64_t iMagnitude = cDigits <= 10 ? static_cast<int64_t>(uDigits) : kMax + 1;
        if (fNegative)
            return static_cast<int32_t>(-std::min(iMagnitude, kMax + 1));
        return static_cast<int32_t>(std::min(iMagnitude, kMax));
    }
};

// The full conversion of a float literal's text.
double FloatValue(const char16_t* p, size_t cLength) noexcept
{
    char text[kNumberChars + 1];
    const size_t c = Narrow(p, cLength, text);
    const char* pBegin = text;
    if (*pBegin == '+')
        ++pBegin;
    double d = 0.0;
    const std::from_chars_result result = std::from_chars(pBegin, text + c, d);
    if (result.ec == std::errc::result_out_of_range)
    {
        const bool fNegative = *pBegin == '-';
        const char* pExponent = std::find_if(pBegin, static_cast<const char*>(text + c),
                                             [](char ch) { return ch == 'e' || ch == 'E'; });
        const bool fTiny = pExponent + 1 < text + c && pExponent[1] == '-';
        d = fTiny ? 0.0 : std::numeric_limits<double>::infinity();
        if (fNegative)
            d = -d;
    }
    return d;
}

float ToFloat(double d) noexcept
{
    constexpr double kMax = std::numeric_limits<float>::max();
    if (d > kMax || d < -kMax)
    {
        // Beyond the largest float, but a double that rounds to it stays finite.
        if (std::fabs(d) < static_cast<double>(std::nextafter(std::numeric_limits<float>::max(),
                                                              std::numeric_limits<float>::infinity())))
            return static_cast<float>(d);
        return d > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(d);
}

// ---- UTF-8 ------------------------------------------------------------------------------------------------

constexpr char16_t kReplacement = 0xFFFD;

// The length of the valid start of a sequence whose first byte is b0 and its second b1 (the second byte's
// range depends on the first), and the sequence's full length; a first byte that starts nothing gives 0.
inline int SequenceLength(uint8_t b0) noexcept
{
    if (b0 >= 0xC2 && b0 <= 0xDF)
        return 2;
    if (b0 >= 0xE0 && b0 <= 0xEF)
        return 3;
    if (b0 >= 0xF0 && b0 <= 0xF4)
        return 4;
    return 0;
}
inline bool SecondByteFits(uint8_t b0, uint8_t b1) noexcept
{
    if (b0 == 0xE0)
        return b1 >= 0xA0 && b1 <= 0xBF;
    if (b0 == 0xED)
        return b1 >= 0x80 && b1 <= 0x9F;
    if (b0 == 0xF0)
        return b1 >= 0x90 && b1 <= 0xBF;
    if (b0 == 0xF4)
        return b1 >= 0x80 && b1 <= 0x8F;
    return b1 >= 0x80 && b1 <= 0xBF;
}

// Decodes [p, pEnd) into pOut (room for as many characters as bytes) and returns the characters written. An
// ill-formed sequence gives one U+FFFD for its longest valid start (or for its first byte). A sequence that
// the end cuts is left in place (cConsumed stops before it) unless fFinal, when it is ill-formed too.
size_t DecodeUTF8(const uint8_t* p, const uint8_t* pEnd, bool fFinal, char16_t* pOut,
                  size_t& cConsumed) noexcept
{
    const uint8_t* const pStart = p;
    char16_t* q = pOut;
    while (p < pEnd)
    {
        // Runs of ASCII, sixteen and then eight bytes at a time.
#ifdef __SSE2__
        while (pEnd - p >= 16)
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (_mm_movemask_epi8(bytes) != 0)
                break;
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), _mm_unpackhi_epi8(bytes, zero));
            p += 16;
            q += 16;
        }
#endif
        while (pEnd - p >= 8)
        {
            uint64_t w;
            std::memcpy(&w, p, 8);
            if ((w & 0x8080808080808080ull) != 0)
                break;
            for (int i = 0; i < 8; ++i)
                q[i] = p[i];
            p += 8;
            q += 8;
        }
        if (p == pEnd)
            break;
        const uint8_t b0 = *p;
        if (b0 < 0x80)
        {
            *q++ = b0;
            ++p;
            continue;
        }
        const int cSequence = SequenceLength(b0);
        if (cSequence == 0)
        {
            *q++ = kReplacement;
            ++p;
            continue;
        }
        int cValid = 1;
        while (cValid < cSequence && p + cValid < pEnd)
        {
            const uint8_t b = p[cValid];
            const bool fFits = cValid == 1 ? SecondByteFits(b0, b) : (b >= 0x80 && b <= 0xBF);
            if (!fFits)
                break;
            ++cValid;
        }
        if (cValid < cSequence)
        {
            if (p + cValid == pEnd && !fFinal)
                break;
            *q++ = kReplacement;
            p += cValid;
            continue;
        }
        uint32_t u = b0 & (0xFF >> (cSequence + 1));
        for (int i = 1; i < cSequence; ++i)
            u = (u << 6) | (p[i] & 0x3F);
        if (u >= 0x10000)
        {
            u -= 0x10000;
            *q++ = static_cast<char16_t>(0xD800 + (u >> 10));
            *q++ = static_cast<char16_t>(0xDC00 + (u & 0x3FF));
        }
        else
            *q++ = static_cast<char16_t>(u);
        p += cSequence;
    }
    cConsumed = static_cast<size_t>(p - pStart);
    return static_cast<size_t>(q - pOut);
}

// The characters read past the buffer's end before a rule decides: the sign, digit and exponent look-ahead of
// numbers needs three; a line end one.
constexpr int32_t kLookAhead = 4;
// Zeros after the characters, so that every look-ahead within kLookAhead reads a zero, never past the buffer.
constexpr int32_t kSentinels = kLookAhead;
// The most bytes of a cut UTF-8 sequence kept from one read for the next.
constexpr size_t kMaxPendingBytes = 3;

const char16_t kHeader97[] = u"#VRML V2.0 utf8";
const char16_t kHeader1[] = u"#VRML V1.0";

} // namespace

// ---- the scanner ------------------------------------------------------------------------------------------

CvxVRMLScanner::CvxVRMLScanner(CvxInputStream* pStream) : m_pStream(pStream)
{
    if (CvxRegistry* pRegistry = CvxCore::pRegistry())
        m_pProgress = pRegistry->FindAs<BootStrap::CvxProgressPoint>(CvxString(BootStrap::kProgress));
    if (m_pStream != nullptr)
        m_cStreamLength = m_pStream->SourceSize();
}

CvxVRMLScanner::~CvxVRMLScanner()
{
    delete m_ownValue.pNode;
}

void CvxVRMLScanner::SetParser(CvxVRMLScannerClient* pParser) noexcept
{
    delete m_ownValue.pNode;
    m_ownValue.pNode = nullptr;
    m_pParser = pParser;
    m_pValue = pParser != nullptr ? &pParser->lvalToken() : &m_ownValue;
}

void CvxVRMLScanner::FatalError(const char* pszText)
{
    std::cerr << pszText << '\n';
}

void CvxVRMLScanner::ReportProgress(size_t cDelivered)
{
    if (m_pProgress == nullptr)
        return;
    const int64_t iPosition = m_pStream->SourcePosition();
    int32_t iPercent = -1;
    if (cDelivered != 0 && !m_pStream->Eof() && m_cStreamLength > 0)
    {
        // A compressed source is taken ahead of what it delivers: its end is not yet the end of the text.
        iPercent =
            iPosition >= m_cStreamLength ? 99 : static_cast<int32_t>(iPosition * 100 / m_cStreamLength);
    }
    int32_t iUnused = 0;
    m_pProgress->Raise(iPercent, iUnused);
}

int32_t CvxVRMLScanner::Input(char16_t* pPlace, int32_t cMax)
{
    if (m_pStream == nullptr || cMax <= static_cast<int32_t>(kMaxPendingBytes))
        return 0;
    if (m_bytes.empty())
        m_bytes.resize(kReadBytes + kMaxPendingBytes);
    for (;;)
    {
        size_t cGot = 0;
        if (!m_fStreamDone)
        {
            const size_t cWant = std::min<size_t>(kReadBytes, static_cast<size_t>(cMax) - m_cPendingBytes);
            cGot = m_pStream->Read(m_bytes.data() + m_cPendingBytes, cWant);
            // A zero byte ends the input there.
            if (const void* pZero = std::memchr(m_bytes.data() + m_cPendingBytes, 0, cGot))
            {
                cGot = static_cast<size_t>(static_cast<const uint8_t*>(pZero) - m_bytes.data()) -
                       m_cPendingBytes;
                m_fStreamDone = true;
            }
            // A stream at its end (or failed) gives nothing more: the next read is not made.
            if (cGot == 0 || m_pStream->Eof() || m_pStream->Fail())
                m_fStreamDone = true;
            ReportProgress(m_fStreamDone ? 0 : cGot);
        }
        const size_t cBytes = m_cPendingBytes + cGot;
        size_t cConsumed = 0;
        const size_t cChars =
            DecodeUTF8(m_bytes.data(), m_bytes.data() + cBytes, m_fStreamDone, pPlace, cConsumed);
        m_cPendingBytes = cBytes - cConsumed;
        std::memmove(m_bytes.data(), m_bytes.data() + cConsumed, m_cPendingBytes);
        if (cChars != 0 || m_fStreamDone)
            return static_cast<int32_t>(cChars);
    }
}

void CvxVRMLScanner::Refill()
{
    const int32_t cPending = m_iEnd - m_iPos;
    if (m_iPos != 0)
        std::memmove(m_buffer.data(), m_buffer.data() + m_iPos,
                     static_cast<size_t>(cPending) * sizeof(char16_t));
    m_iPos = 0;
    m_iEnd = cPending;
    // A token longer than one read is read on in steps as long as itself, so rescanning it stays linear.
    const int32_t cWanted = std::max(kReadBytes, cPending);
    int32_t cAdded = 0;
    while (cAdded < cWanted && !m_fInputDone)
    {
        if (m_iEnd >= kMaxTokenChars)
        {
            FatalError("fatal error - scanner input buffer overflow");
            m_fInputDone = true;
            m_fEnded = true;
            break;
        }
        const size_t cRoom = static_cast<size_t>(m_iEnd) + kReadBytes + kMaxPendingBytes + kSentinels;
        if (m_buffer.size() < cRoom)
            m_buffer.resize(std::max(cRoom, m_buffer.size() * 2));
        const int32_t cGot =
            Input(m_buffer.data() + m_iEnd, kReadBytes + static_cast<int32_t>(kMaxPendingBytes));
        if (cGot == 0 && Wrap() != 0)
            m_fInputDone = true;
        m_iEnd += cGot;
        cAdded += cGot;
    }
    std::fill_n(m_buffer.data() + m_iEnd, kSentinels, u'\0');
}

int32_t CvxVRMLScanner::Scan()
{
    if (m_fFirstCall)
    {
        m_fFirstCall = false;
        Refill();
    }
    for (;;)
    {
        if (m_fEnded)
            return evxTokEndOfFile;
        const int32_t iToken = m_fHeaderState ? ScanHeader() : ScanNormal();
        if (iToken != kNeedMore)
            return iToken;
        Refill();
    }
}

inline bool CvxVRMLScanner::NearEnd(const char16_t* p) const noexcept
{
    return !m_fInputDone && m_buffer.data() + m_iEnd - p < kLookAhead;
}

inline int32_t CvxVRMLScanner::Take(const char16_t* p, int32_t iToken) noexcept
{
    m_iPos = static_cast<int32_t>(p - m_buffer.data());
    return iToken;
}

inline void CvxVRMLScanner::BeginToken() noexcept
{
    // Without a parser the scanner owns what its own value holds.
    if (m_pValue == &m_ownValue)
        delete m_ownValue.pNode;
    m_pValue->iLine = m_iLine;
    m_pValue->pNode = nullptr;
}

const char16_t* CvxVRMLScanner::LineEnd(const char16_t* p) const noexcept
{
    if (NearEnd(p + 1))
        return nullptr;
    if ((p[0] == u'\n' && p[1] == u'\r') || (p[0] == u'\r' && p[1] == u'\n'))
        return p + 2;
    return p + 1;
}

int32_t CvxVRMLScanner::ScanHeader()
{
    for (;;)
    {
        const char16_t* p = m_buffer.data() + m_iPos;
        const char16_t c = *p;
        if (c == 0)
        {
            if (!m_fInputDone)
                return kNeedMore;
            m_fEnded = true;
            return evxTokEndOfFile;
        }
        if (c == u'\n')
        {
            FatalError("flex scanner jammed");
            Take(p + 1, 0);
            continue;
        }
        BeginToken();
        if (c != u'#')
            return Take(p + 1, evxTokOtherHeader);
        for (const char16_t* pszHeader : {kHeader97, kHeader1})
        {
            const size_t cHeader = std::char_traits<char16_t>::length(pszHeader);
            size_t i = 0;
            while (i < cHeader && p[i] == pszHeader[i])
                ++i;
            if (i < cHeader)
            {
                if (p[i] == 0 && !m_fInputDone)
                    return kNeedMore;
                continue;
            }
            const char16_t* r = p + cHeader;
            while (!IsCommentStop(*r))
                ++r;
            if (*r == 0)
            {
                if (!m_fInputDone)
                    return kNeedMore;
                break;
            }
            const char16_t* pNext = LineEnd(r);
            if (pNext == nullptr)
                return kNeedMore;
            ++m_iLine;
            const bool f97 = pszHeader == kHeader97;
            m_fHeaderState = !f97;
            return Take(pNext, f97 ? evxTokVRML97Header : evxTokVRML1Header);
        }
        return Take(p + 1, evxTokOtherHeader);
    }
}

int32_t CvxVRMLScanner::ScanNormal()
{
    for (;;)
    {
        const char16_t* p = m_buffer.data() + m_iPos;
        const char16_t c = *p;
        switch (Class(c))
        {
        case evxClsEnd:
            if (!m_fInputDone)
                return kNeedMore;
            m_fEnded = true;
            BeginToken();
            return evxTokEndOfFile;
        case evxClsSpace:
            do
                ++p;
            while (Class(*p) == evxClsSpace);
            Take(p, 0);
            continue;
        case evxClsLF:
        case evxClsCR:
        {
            const char16_t* pNext = LineEnd(p);
            if (pNext == nullptr)
                return kNeedMore;
            ++m_iLine;
            Take(pNext, 0);
            continue;
        }
        case evxClsHash:
        {
            const char16_t* r = p + 1;
            while (!IsCommentStop(*r))
                ++r;
            if (*r == 0)
            {
                if (!m_fInputDone)
                    return kNeedMore;
                // Not closed by a line end: not a comment.
                BeginToken();
                return Take(p + 1, '#');
            }
            const char16_t* pNext = LineEnd(r);
            if (pNext == nullptr)
                return kNeedMore;
            ++m_iLine;
            Take(pNext, 0);
            continue;
        }
        case evxClsQuote:
            return ScanString(p);
        case evxClsDigit:
        case evxClsSign:
        case evxClsDot:
            return ScanNumber(p);
        case evxClsIdentifier:
            return ScanIdentifier(p);
        default:
            BeginToken();
            return Take(p + 1, c);
        }
    }
}

int32_t CvxVRMLScanner::ScanIdentifier(const char16_t* p)
{
    const char16_t* r = p + 1;
    while (IsIdentifierPart(*r))
        ++r;
    if (NearEnd(r))
        return kNeedMore;
    BeginToken();
    const size_t cLength = static_cast<size_t>(r - p);
    if (const int32_t iKeyword = Keyword(p, cLength))
        return Take(r, iKeyword);
    Take(r, 0);
    if (m_pParser == nullptr)
        return evxTokIdentifier;
    return m_pParser->LookupIdentifier(CvxConstantString(p, static_cast<int32_t>(cLength)));
}

int32_t CvxVRMLScanner::ReadNumber(const char16_t* p, SvxNumber& number) const noexcept
{
    const char16_t* q = p;
    if (*q == u'+' || *q == u'-')
        ++q;
    // "0x" and hexadecimal digits, without a sign: longer than any decimal reading of the same text.
    if (q == p && q[0] == u'0' && (q[1] == u'x' || q[1] == u'X') && IsHexDigit(q[2]))
    {
        const char16_t* r = q + 3;
        while (IsHexDigit(*r))
            ++r;
        if (NearEnd(r))
            return number.iToken = kNeedMore;
        number.i = HexValue(p, static_cast<size_t>(r - p));
        number.d = number.i;
        number.pEnd = r;
        return number.iToken = evxTokInteger;
    }
    // One pass finds the literal's end and gathers its digits.
    SvxDecimalDigits digits;
    const char16_t* r = q;
    while (IsDigit(*r))
        digits.Add(*r++);
    bool fFloat = false;
    if (r > q)
    {
        if (*r == u'.')
        {
            ++r;
            for (; IsDigit(*r); --digits.iScale)
                digits.Add(*r++);
            fFloat = true;
        }
    }
    else if (*r == u'.' && IsDigit(r[1]))
    {
        ++r;
        for (; IsDigit(*r); --digits.iScale)
            digits.Add(*r++);
        fFloat = true;
    }
    else
    {
        // A sign or a full stop that begins no number.
        if (NearEnd(q + 1))
            return number.iToken = kNeedMore;
        number.pEnd = p + 1;
        return number.iToken = *p;
    }
    if (*r == u'e' || *r == u'E')
    {
        const char16_t* s = r + 1;
        const bool fNegativeExponent = *s == u'-';
        if (*s == u'+' || *s == u'-')
            ++s;
        if (IsDigit(*s))
        {
            int32_t iExponent = 0;
            for (int32_t c = 0; IsDigit(*s); ++s)
            {
                if (++c > 4)
                    digits.fShortExponent = false;
                else
                    iExponent = iExponent * 10 + (*s - u'0');
            }
            digits.iScale += fNegativeExponent ? -iExponent : iExponent;
            r = s;
            fFloat = true;
        }
    }
    if (NearEnd(r))
        return number.iToken = kNeedMore;
    number.pEnd = r;
    const bool fNegative = *p == u'-';
    if (fFloat)
    {
        const size_t cLength = static_cast<size_t>(r - p);
        double d = 0.0;
        // Literals longer than the converted length convert from their start, as the full conversion does.
        if (cLength > kNumberChars || !digits.ExactValue(fNegative, d))
            d = FloatValue(p, cLength);
        number.f = ToFloat(d);
        number.d = d;
        return number.iToken = evxTokFloat;
    }
    number.i = digits.IntegerValue(fNegative);
    number.d = number.i;
    return number.iToken = evxTokInteger;
}

int32_t CvxVRMLScanner::ReadPlainNumber(const char16_t* p, SvxNumber& number) const noexcept
{
    // The literals lists are mostly made of: a minus or not, digits, and a fraction or not; few enough digits
    // that the integer or the one division ReadNumber would take is exact. Anything else is ReadNumber's.
    const char16_t* r = p + (*p == u'-' ? 1 : 0);
    const char16_t* const pDigits = r;
    uint64_t u = 0;
    for (uint32_t d; (d = static_cast<uint32_t>(*r) - u'0') < 10; ++r)
        u = u * 10 + d;
    const int32_t cWhole = static_cast<int32_t>(r - pDigits);
    if (cWhole == 0)
        return 0;
    int32_t cFraction = -1;
    if (*r == u'.')
    {
        const char16_t* const pFraction = ++r;
        for (uint32_t d; (d = static_cast<uint32_t>(*r) - u'0') < 10; ++r)
            u = u * 10 + d;
        cFraction = static_cast<int32_t>(r - pFraction);
    }
    const char16_t c = *r;
    if (c == u'.' || c == u'e' || c == u'E' || c == u'x' || c == u'X' || NearEnd(r))
        return 0;
    const bool fNegative = pDigits != p;
    number.pEnd = r;
    if (cFraction < 0)
    {
        // Nine digits never reach the saturation of 32 bits.
        if (cWhole > 9)
            return 0;
        number.i = static_cast<int32_t>(fNegative ? -static_cast<int64_t>(u) : static_cast<int64_t>(u));
        number.d = number.i;
        return number.iToken = evxTokInteger;
    }
    if (cWhole + cFraction > kMaxExactDigits)
        return 0;
    const double v = static_cast<double>(u) / kExactPowersOfTen[cFraction];
    number.d = fNegative ? -v : v;
    number.f = static_cast<float>(number.d);
    return number.iToken = evxTokFloat;
}

int32_t CvxVRMLScanner::ScanNumber(const char16_t* p)
{
    SvxNumber number;
    const int32_t iToken = ReadNumber(p, number);
    if (iToken == kNeedMore)
        return kNeedMore;
    BeginToken();
    if (iToken == evxTokFloat)
        m_pValue->aNumbers[0].f = number.f;
    else if (iToken == evxTokInteger)
        m_pValue->aNumbers[0].i = number.i;
    else
        return Take(number.pEnd, iToken);
    m_pValue->dNumber = number.d;
    return Take(number.pEnd, iToken);
}

int32_t CvxVRMLScanner::ScanNumberElements(int32_t iArity, bool fIntegers, int32_t cMaxElements,
                                           SvxNumberElements& elements)
{
    elements.aValues.clear();
    if (m_fHeaderState || m_fEnded || iArity < 1 || iArity > SvxNumberElements::kMaxArity || cMaxElements < 1)
        return 0;
    const char16_t* p = m_buffer.data() + m_iPos;
    int32_t iLine = m_iLine;
    // Where the last whole element ends: the scan goes on there.
    const char16_t* pElementEnd = p;
    int32_t iElementLine = iLine;
    int32_t cElements = 0;
    int32_t cNumbers = 0; // of the element being read
    for (;;)
    {
        // The separators before the next number, as the normal state passes over them.
        const char16_t c = *p;
        const uint8_t cls = Class(c);
        if (cls == evxClsSpace)
        {
            do
                ++p;
            while (Class(*p) == evxClsSpace);
            continue;
        }
        if (cls == evxClsLF || cls == evxClsCR || cls == evxClsHash)
        {
            const char16_t* r = p;
            if (cls == evxClsHash)
                while (!IsCommentStop(*++r))
                {
                }
            if (*r == 0)
                break;
            const char16_t* pNext = LineEnd(r);
            if (pNext == nullptr)
                break;
            ++iLine;
            p = pNext;
            continue;
        }
        if (cls != evxClsDigit && cls != evxClsSign && cls != evxClsDot)
            break;
        SvxNumber number;
        int32_t iToken = ReadPlainNumber(p, number);
        if (iToken == 0)
            iToken = ReadNumber(p, number);
        if (iToken != evxTokInteger && (iToken != evxTokFloat || fIntegers))
            break;
        UvxParserNumber value;
        if (fIntegers)
            value.i = number.i;
        else
            value.f = iToken == evxTokFloat ? number.f : static_cast<float>(number.i);
        elements.aValues.push_back(value);
        if (cElements == 0)
        {
            SvxParserLValue& first = elements.aFirstValues[cNumbers];
            first = SvxParserLValue{};
            first.iLine = iLine;
            if (iToken == evxTokFloat)
                first.aNumbers[0].f = number.f;
            else
                first.aNumbers[0].i = number.i;
            first.dNumber = number.d;
            elements.aiFirstTokens[cNumbers] = iToken;
        }
        p = number.pEnd;
        if (++cNumbers < iArity)
            continue;
        cNumbers = 0;
        pElementEnd = p;
        iElementLine = iLine;
        if (++cElements == cMaxElements)
            break;
    }
    elements.aValues.resize(static_cast<size_t>(cElements) * static_cast<size_t>(iArity));
    if (cElements != 0)
    {
        m_iPos = static_cast<int32_t>(pElementEnd - m_buffer.data());
        m_iLine = iElementLine;
    }
    return cElements;
}

int32_t CvxVRMLScanner::ScanString(const char16_t* p)
{
    const char16_t* r = p + 1;
    int32_t cLineFeeds = 0;
    bool fEscapes = false;
    for (;;)
    {
        while (!IsStringStop(*r))
            ++r;
        const char16_t c = *r;
        if (c == u'"')
            break;
        if (c == u'\n')
        {
            ++cLineFeeds;
            ++r;
            continue;
        }
        if (c == u'\\' && (r[1] == u'"' || r[1] == u'\\'))
        {
            fEscapes = true;
            r += 2;
            continue;
        }
        // The end of what is read, or a backslash before another character: no string here, unless more text
        // is still to come.
        const bool fCut = c == 0 || r[1] == 0;
        if (fCut && NearEnd(r + 1))
            return kNeedMore;
        BeginToken();
        return Take(p + 1, '"');
    }
    BeginToken();
    const char16_t* pText = p + 1;
    const int32_t cText = static_cast<int32_t>(r - pText);
    CvxObjectString* pString = nullptr;
    if (!fEscapes)
        pString = new CvxObjectString(CvxConstantString(pText, cText));
    else
    {
        std::u16string text;
        text.reserve(static_cast<size_t>(cText));
        for (const char16_t* s = pText; s < r; ++s)
        {
            if (*s == u'\\')
                ++s;
            text.push_back(*s);
        }
        pString = new CvxObjectString(CvxConstantString(text.data(), static_cast<int32_t>(text.size())));
    }
    m_pValue->pNode = new CvxParseSFStringValue(pString, m_iLine);
    m_iLine += cLineFeeds;
    return Take(r + 1, evxTokString);
}

} // namespace Quillomere
