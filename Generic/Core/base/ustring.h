// UTF-16 strings: the non-owning view CvxConstantString, the owning CvxString, and the TvxC character
// functions.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace Quillomere
{

// A view over 16-bit characters that it does not own; the text need not be NUL-terminated.
// The hash is a cache: const operations fill it in, every change of the characters clears it. Threads may
// share a string for reading, so the cache is read and filled atomically (any thread computes the same
// value).
class CvxConstantString
{
public:
    CvxConstantString(const char16_t* pText = nullptr);
    CvxConstantString(const char16_t* pText, int32_t cLength);
    CvxConstantString(const CvxConstantString& s)
        : m_pText(s.m_pText), m_cLength(s.m_cLength), m_uHash(CachedHash(s))
    {
    }
    CvxConstantString& operator=(const CvxConstantString& s)
    {
        m_pText = s.m_pText;
        m_cLength = s.m_cLength;
        m_uHash = CachedHash(s);
        return *this;
    }
    ~CvxConstantString() = default;

    const char16_t* String() const { return m_pText; }
    int32_t Length() const { return m_cLength; }

    uint32_t Hash() const
    {
        const uint32_t uHash = CachedHash(*this);
        return uHash != 0 ? uHash : ReHash();
    }
    uint32_t ReHash() const;

    int32_t Compare(const CvxConstantString& s) const;
    int32_t Compare(const CvxConstantString& s, int32_t n) const;
    int32_t CompareI(const CvxConstantString& s) const;
    int32_t CompareI(const CvxConstantString& s, int32_t n) const;

    bool operator==(const CvxConstantString& s) const;
    bool operator!=(const CvxConstantString& s) const { return !(*this == s); }
    bool operator<(const CvxConstantString& s) const { return Compare(s) < 0; }
    bool operator<=(const CvxConstantString& s) const { return Compare(s) <= 0; }
    bool operator>(const CvxConstantString& s) const { return Compare(s) > 0; }
    bool operator>=(const CvxConstantString& s) const { return Compare(s) >= 0; }

    // The character at i, or 0 outside 0..length-1.
    char16_t operator[](int32_t i) const;

    CvxConstantString Extract(int32_t iStart) const;
    CvxConstantString ExtractNon0Term(int32_t iFirst, int32_t iLast) const;

    // Searches return absolute indices, -1 when nothing is found, the own text is absent or start is out of
    // range, and start when the searched-for text is absent or empty. They see what the length covers.
    int32_t FindString(const CvxConstantString& s, int32_t iStart = 0) const;
    int32_t FindRString(const CvxConstantString& s, int32_t iStart = 0) const;
    int32_t FindChar(char16_t c, int32_t iStart = 0) const;
    int32_t FindRChar(char16_t c, int32_t iStart = 0) const;
    int32_t FindChar(const CvxConstantString& set, int32_t iStart = 0) const;
    int32_t FindRChar(const CvxConstantString& set, int32_t iStart = 0) const;

    // Number conversions in the "C" locale, whatever the process locale is.
    int32_t ToDecInt() const;
    uint32_t ToHexInt() const;
    float ToFloat() const;
    double ToDouble() const;

    // 8-bit copies for data (Latin-1: one byte per character, '?' for characters above 255).
    // ANSI() returns a new[] buffer the caller deletes, or null for an empty text.
    char* ANSI() const;
    char* ANSI(char* pBuffer, int32_t cSize) const;
    std::string Latin1() const;
    // File names handed to the operating system are UTF-8.
    std::string UTF8() const;

protected:
    // The cached hash of another string as it stands (0 when not computed), without computing it.
    static uint32_t CachedHash(const CvxConstantString& s)
    {
        return std::atomic_ref<uint32_t>(s.m_uHash).load(std::memory_order_relaxed);
    }

    const char16_t* m_pText;
    int32_t m_cLength;
    mutable uint32_t m_uHash;
};

enum EvxBase : int32_t
{
    evxBaseOctal = 8,
    evxBaseDecimal = 10,
    evxBaseHex = 16,
};

// An owning string; its text is always NUL-terminated when present, a string of length 0 has no buffer.
class CvxString : public CvxConstantString
{
public:
    CvxString();
    CvxString(const CvxString& s);
    CvxString(CvxString&& s) noexcept;
    CvxString(const CvxConstantString& s);
    CvxString(const char16_t* pText);
    CvxString(const CvxConstantString& s, int32_t iStart);
    CvxString(const CvxConstantString& s, int32_t iFirst, int32_t iLast);
    // 8-bit text is Latin-1: one character per byte. With a count, the bytes end at the count or at a NUL
    // among them, whichever comes first.
    CvxString(const char* pText);
    CvxString(const unsigned char* pText);
    CvxString(const char* pText, int32_t cBytes);
    CvxString(const unsigned char* pText, int32_t cBytes);
    CvxString(int32_t iValue, EvxBase base);
    CvxString(float f);
    CvxString(double d);
    ~CvxString();

    // Malformed UTF-8 reads as U+FFFD (one for each maximal ill-formed part); characters above U+FFFF become
    // surrogate pairs.
    static CvxString FromUTF8(std::string_view utf8);
    // Every byte of the view becomes one character, NUL bytes included.
    static CvxString FromLatin1(std::string_view text);

    CvxString& operator=(const CvxString& s);
    CvxString& operator=(CvxString&& s) noexcept;
    CvxString& operator=(const CvxConstantString& s);
    CvxString& operator+=(const CvxConstantString& s);
    CvxString& Append(char16_t c);
    // Appends as operator+= does, but a buffer that must grow for it grows to room for twice the new length,
    // which later appends and assignments fill in place: a text built by many appends is copied a number of
    // times that grows with the logarithm of its length, not with the length. Any other reallocation gives
    // the string the buffer of its length again.
    CvxString& AppendGrowing(const CvxConstantString& s);

    using CvxConstantString::operator[];
    // Clears the hash; outside 0..length-1 a reference to a scratch character.
    char16_t& operator[](int32_t i);

    CvxString Extract(int32_t iStart) const;
    CvxString Extract(int32_t iFirst, int32_t iLast) const;

    // ExpandEscapes writes controls as \a \b \t \n \r or \x and four hexadecimal digits, and puts a backslash
    // before quotes and backslashes; TranslateEscapes reads such text back.
    CvxString ExpandEscapes() const;
    CvxString TranslateEscapes() const;
    // Replaces each %name% (not after a backslash) by the macro's value, or by nothing for an unknown macro;
    // a "%" that is never closed is kept as written with the rest of the text.
    CvxString ExpandMacros() const;

    // Characters the buffer holds for a length: the smallest multiple of 16 above it; 0 for length 0.
    static int32_t CapacityFor(int32_t cLength) { return cLength == 0 ? 0 : (cLength + 16) & ~15; }
    int32_t Capacity() const { return m_cGrown > 0 ? m_cGrown : CapacityFor(m_cLength); }

private:
    char16_t* MutableText() { return const_cast<char16_t*>(m_pText); }
    // Whether the buffer holds the characters of cLength and its terminator.
    bool Holds(int32_t cLength) const
    {
        return m_pText != nullptr && (CapacityFor(cLength) == CapacityFor(m_cLength) || cLength < m_cGrown);
    }
    // Sets the length, keeping the characters that remain and terminating; the hash is cleared.
    void Resize(int32_t cLength);
    // Replace or extend the text with characters that may lie inside this string's own buffer.
    void AssignChars(const char16_t* pText, int32_t cLength);
    void AppendChars(const char16_t* pText, int32_t cLength);
    void Release();

    // The characters the buffer holds when AppendGrowing made it larger than its length's capacity; 0 when
    // it holds its length's capacity.
    int32_t m_cGrown = 0;
};

CvxString operator+(const CvxConstantString& a, const CvxConstantString& b);
std::ostream& operator<<(std::ostream& os, const CvxConstantString& s);

// The macro look-up behind ExpandMacros: given a macro name, appends its value to pResult and returns true,
// or returns false when there is no such macro. The registry installs its own; without one no macro is known.
using PvxMacroLookup = bool (*)(const CvxConstantString& name, CvxString& result);
void CvxSetMacroLookup(PvxMacroLookup pLookup);

// Hash of a string key for CvxMap: the cached hash.
inline uint32_t PairHashValue(const CvxConstantString& s)
{
    return s.Hash();
}

// The hash of UTF-16 text for the standard unordered maps keyed by std::u16string that are searched by a
// view, without a copy of the text (std::equal_to<> beside it). Their keys are names of a few to a few dozen
// characters: FNV-1a over the units answers those sooner than the library's hash of the bytes does.
struct SvxTextHash
{
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const noexcept
    {
        uint64_t u = 14695981039346656037ull;
        for (const char16_t c : text)
            u = (u ^ static_cast<uint64_t>(c)) * 1099511628211ull;
        return static_cast<size_t>(u);
    }
};

// Character functions over NUL-terminated UTF-16 text, independent of the C library's locale.
char16_t TvxCToUpper(char16_t c);
char16_t TvxCToLower(char16_t c);
bool TvxCIsSpace(char16_t c);
int32_t TvxCLen(const char16_t* s);
char16_t* TvxCCpy(char16_t* d, const char16_t* s);
char16_t* TvxCNCpy(char16_t* d, const char16_t* s, int32_t n);
int32_t TvxCCmp(const char16_t* a, const char16_t* b);
int32_t TvxCNCmp(const char16_t* a, const char16_t* b, int32_t n);
int32_t TvxCNICmp(const char16_t* a, const char16_t* b, int32_t n);
char16_t* TvxCCat(char16_t* d, const char16_t* s);
const char16_t* TvxCStr(const char16_t* s, const char16_t* p);
const char16_t* TvxCRStr(const char16_t* s, const char16_t* p);
const char16_t* TvxCChr(const char16_t* s, char16_t c);
const char16_t* TvxCRChr(const char16_t* s, char16_t c);
const char16_t* TvxCPBrk(const char16_t* s, const char16_t* set);
int32_t TvxCCSpn(const char16_t* s, const char16_t* set);
int32_t TvxCRCSpn(const char16_t* s, const char16_t* set);

// The value in decimal ("-12"), as messages write counts, IDs and positions.
inline CvxString Decimal(int32_t i)
{
    return CvxString(i, evxBaseDecimal);
}

} // namespace Quillomere
