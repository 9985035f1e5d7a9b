// The VRML97 scanner: cuts the text of one file into the grammar's tokens, over 16-bit characters decoded
// from the file's UTF-8, and reports how far it has read.
#pragma once

#include "VRMLReader/parservalue.h"

#include "Core/model/core.h"

#include <cstdint>
#include <vector>

namespace Quillomere
{

class CvxInputStream;

// The numbers of whole elements of a numeric list, read without the grammar: each element's numbers in
// order (an integer's int32 for a list of integers, else the float each number makes as a value), and the
// first element's tokens as Scan gives them (number, line and value), for the parser to pass on.
struct SvxNumberElements
{
    static constexpr int32_t kMaxArity = 4;

    std::vector<UvxParserNumber> aValues;
    int32_t aiFirstTokens[kMaxArity] = {};
    SvxParserLValue aFirstValues[kMaxArity];
};

// One scanner reads one file for one parser. Tokens are returned by number (see vrmltokens.h); the token
// value of the parser gets the line of every token, an integer's or a float's number, and a string's value.
// A token has no length limit below kMaxTokenChars; nothing is read or written past the buffer.
class CvxVRMLScanner
{
public:
    // The longest token the buffer grows to hold (characters); a longer one ends the input.
    static constexpr int32_t kMaxTokenChars = int32_t(1) << 24;
    // The most bytes one read takes from the stream.
    static constexpr int32_t kReadBytes = 8191;

    // Starts in the header state at line 1; finds "POI/BootStrap/Progress" and measures the stream.
    explicit CvxVRMLScanner(CvxInputStream* pStream);
    CvxVRMLScanner(const CvxVRMLScanner&) = delete;
    CvxVRMLScanner& operator=(const CvxVRMLScanner&) = delete;
    virtual ~CvxVRMLScanner();

    // The next token: never 0; 382 at the end of the input and on every call after it.
    int32_t Scan();
    // The parser whose token value is filled and whose look-up decides identifiers; without one identifiers
    // are 383 and the values go to the scanner's own token value.
    void SetParser(CvxVRMLScannerClient* pParser) noexcept;
    // The current line, from 1.
    int32_t Line() const noexcept { return m_iLine; }
    // Reads at most cMaxElements whole elements of iArity number tokens each (integers only when fIntegers),
    // as far as the text read so far holds them, and returns how many it read, their numbers in
    // elements.aValues. It stops before the first element that another token, or the end of what is read,
    // would cut: what follows is scanned as before, so the tokens, values and lines are those Scan gives.
    int32_t ScanNumberElements(int32_t iArity, bool fIntegers, int32_t cMaxElements,
                               SvxNumberElements& elements);

protected:
    // Decodes the next bytes of the stream into at most cMax characters at pPlace and returns how many; 0 at
    // the end of the stream or at a zero byte, and after it. Reports progress after every read.
    virtual int32_t Input(char16_t* pPlace, int32_t cMax);
    // Writes the text and a line end to the standard error stream; scanning goes on.
    virtual void FatalError(const char* pszText);
    // 1: nothing follows the end of the stream.
    virtual int32_t Wrap() { return 1; }

private:
    // What a token rule gives when the decision needs characters not yet read.
    static constexpr int32_t kNeedMore = -1;

    int32_t ScanHeader();
    int32_t ScanNormal();
    // The rules of the normal state from a character that begins a number, a string or a comment.
    int32_t ScanNumber(const char16_t* p);
    // The number token at p: its end, its token (kNeedMore when the text read may not hold all of it; the
    // character's own token when a sign or a full stop begins no number) and its value.
    struct SvxNumber
    {
        const char16_t* pEnd = nullptr;
        int32_t iToken = 0;
        int32_t i = 0;
        float f = 0.0f;
        double d = 0.0;
    };
    int32_t ReadNumber(const char16_t* p, SvxNumber& number) const noexcept;
    // ReadNumber for the common plain literals; 0 for every other text, which ReadNumber reads.
    int32_t ReadPlainNumber(const char16_t* p, SvxNumber& number) const noexcept;
    int32_t ScanString(const char16_t* p);
    int32_t ScanIdentifier(const char16_t* p);
    // A line end at p (LF, CR, LF CR or CR LF): its end, or null when the next character is not read yet.
    const char16_t* LineEnd(const char16_t* p) const noexcept;
    // True when a token ending at p might go on in characters not read yet.
    bool NearEnd(const char16_t* p) const noexcept;
    // The token [iPos, p) is taken: the scan goes on at p.
    int32_t Take(const char16_t* p, int32_t iToken) noexcept;
    // Moves the pending text to the buffer's start and reads more; at the end of input or past the token
    // limit it marks the input done.
    void Refill();
    void ReportProgress(size_t cDelivered);
    void BeginToken() noexcept;

    CvxInputStream* m_pStream;
    CvxVRMLScannerClient* m_pParser = nullptr;
    SvxParserLValue m_ownValue;
    SvxParserLValue* m_pValue = &m_ownValue;
    BootStrap::CvxProgressPoint* m_pProgress = nullptr;
    int64_t m_cStreamLength = -1;

    // Decoded characters [0, m_iEnd) followed by zeros, which mark the end of what has been read.
    std::vector<char16_t> m_buffer;
    int32_t m_iPos = 0;
    int32_t m_iEnd = 0;
    // The bytes of a UTF-8 sequence that the last read cut, kept for the next.
    std::vector<uint8_t> m_bytes;
    size_t m_cPendingBytes = 0;

    int32_t m_iLine = 1;
    bool m_fFirstCall = true;
    bool m_fHeaderState = true;
    bool m_fStreamDone = false; // the stream gave its last byte (or a zero byte)
    bool m_fInputDone = false;  // nothing more comes into the buffer
    bool m_fEnded = false;      // 382 was returned
};

} // namespace Quillomere
