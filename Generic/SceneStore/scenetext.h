// Text scene encoding: the scanner that reads names, numbers, strings and characters of the text form (with
// its white space and "//" comments), and the text forms the writer gives strings and characters.
#pragma once

#include "SceneStore/scenelimits.h"

#include "Core/base/ustring.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Quillomere
{

class CvxInputStream;
class CvxOutputStream;

// Collects the characters of one string value: one byte each while they are Latin-1 (as nearly all are), two
// from the first character above 255 on; and refuses to grow beyond the string limit (code 16).
class CvxSceneStringBuffer
{
public:
    CvxSceneStringBuffer() = default;
    CvxSceneStringBuffer(const CvxSceneStringBuffer&) = delete;
    CvxSceneStringBuffer& operator=(const CvxSceneStringBuffer&) = delete;

    void SetMaxLength(int32_t cMaxLength) noexcept { m_cMaxLength = cMaxLength < 0 ? 0 : cMaxLength; }
    void Clear() noexcept
    {
        m_strLatin1.clear();
        m_strWide.clear();
        m_fWide = false;
    }
    void Append(char16_t c)
    {
        if (m_fWide || c > 255 || m_strLatin1.size() >= static_cast<size_t>(m_cMaxLength))
            AppendSlow(c);
        else
            m_strLatin1.push_back(static_cast<char>(c));
    }
    // Replaces str with the characters and empties the buffer; a large buffer gives its memory back, so that
    // one long string does not stay allocated for the rest of the file.
    void MoveTo(CvxString& str);

private:
    void AppendSlow(char16_t c);

    int32_t m_cMaxLength = SvxSceneLimits().cMaxStringLength;
    bool m_fWide = false;
    std::string m_strLatin1;
    std::u16string m_strWide;
};

// Reads the text form. Every byte is one character (Latin-1). White space is space, tab, line feed, carriage
// return, vertical tab and form feed; a comment runs from "//" to the next line break. Failures throw
// XvxArchive with the codes of the archive framework.
class CvxSceneTextScanner
{
public:
    explicit CvxSceneTextScanner(CvxInputStream& stream) : m_stream(stream) {}
    CvxSceneTextScanner(const CvxSceneTextScanner&) = delete;
    CvxSceneTextScanner& operator=(const CvxSceneTextScanner&) = delete;

    // Skips white space and comments, then collects characters up to a ":" or a space character (NUL, tab,
    // line feed, carriage return, space) and consumes that terminator. The end of the file before or inside
    // the name throws code 7. The view stays valid until the next call; names longer than kMaxName are cut
    // there (no token is that long, so such a name is unknown either way).
    std::string_view ReadName();

    // Decimal numbers as the C library's stream conversion reads them (an optional sign; for floats a
    // fraction and an exponent), plus the forms the writer gives infinities and NaNs ("1.#INF", "-1.#QNAN").
    // Code 7 at the end of the file; text that is not a number, or one out of range, throws code 4.
    int32_t ReadInt();
    float ReadFloat();
    double ReadDouble();
    // A decimal integer, its low 8 bits.
    uint8_t ReadByte();
    // A quoted string with escapes; a "+" right after the closing quote continues it with the next quoted
    // part. An escape of a character above 0xFFFF is refused (code 17, with the escape's byte position).
    void ReadString(CvxString& str);
    void SetMaxStringLength(int32_t cMaxLength) noexcept { m_text.SetMaxLength(cMaxLength); }
    // A character between single quotes; an escape letter that means nothing leaves c unchanged.
    void ReadChar(char16_t& c);
    // Skip the value after a token (a string, a character, a whole list, or a word), or the rest of the
    // current list up to and including its "}".
    void SkipItem();
    void SkipList();

    // The bytes taken from the stream so far.
    int64_t Position() const;

    static constexpr size_t kMaxName = 256;
    // Longer number texts are refused (code 4): no number needs them.
    static constexpr size_t kMaxNumber = 1024;

private:
    int Get();
    int Peek();
    int GetOrThrow();
    void SkipBlanks();
    // The number text (sign, digits, fraction and exponent as allowed) into m_strNumber.
    void ScanNumber(bool fFloat);
    // The escape after a backslash; fString selects the messages and whether an unknown letter is kept.
    bool ReadEscape(char16_t& c, bool fString);
    // The character of an octal or hexadecimal escape that began at iStart: the digits after it, in that
    // base.
    char16_t ReadCodeEscape(int iBase, int64_t iStart, bool fString);
    // Drops characters up to the next white space.
    void SkipWord();
    // Infinity or NaN after "1." (the text so far in m_strNumber); false when it is not one of those forms.
    bool ScanSpecial(double& d);
    double ParseDouble(bool fFloat, float& f);
    [[noreturn]] void ThrowNotNumber() const;

    CvxInputStream& m_stream;
    // A "/" that began no comment is given back here and read again first.
    int m_cPutBack = -1;
    char m_acName[kMaxName];
    std::string m_strNumber;
    CvxSceneStringBuffer m_text;
};

// The text of a string value: a double quote, the characters with the escapes of the text form, a double
// quote and a space. A line feed inside the string closes it and continues it ("+) on a new line indented by
// cDepth + 2 tabs. A character written as a hexadecimal escape is delimited: a hexadecimal digit right after
// one is written as an escape too, so the text reads back as it was written.
void TvxWriteSceneString(CvxOutputStream& stream, const CvxConstantString& str, int32_t cDepth);
// A character value: a single quote, the character (escaped as in strings), a single quote and a space.
void TvxWriteSceneChar(CvxOutputStream& stream, char16_t c);
// Text as Latin-1 bytes, "." for characters above 255 (token names and comments).
void TvxWriteLatin1(CvxOutputStream& stream, const CvxConstantString& str);

} // namespace Quillomere
