// CvxHXLScanner, the HXL token scanner: the source's UTF-16 text mapped onto an 8-bit alphabet, matched by a
// generated automaton, literals converted and names classified for the parser.
#pragma once

#include "Core/base/ustring.h"

#include <cstdint>
#include <memory>

namespace Quillomere
{

class CvxHXLParser;
class CvxParseNode;
class CvxSourceInterface;

// The character the automaton sees for a UTF-16 character: below U+0100 itself, a decimal digit of another
// script the digit it stands for, anything else the letter Z.
unsigned char MapScanChar(char16_t c) noexcept;

class CvxHXLScanner
{
public:
    // How many characters Input is asked for at a time.
    static constexpr int32_t kReadChunk = 8192;

    explicit CvxHXLScanner(CvxSourceInterface& source);
    CvxHXLScanner(const CvxHXLScanner&) = delete;
    CvxHXLScanner& operator=(const CvxHXLScanner&) = delete;
    virtual ~CvxHXLScanner();

    // Before the first Scan: the parser whose current value each token fills and which looks names up.
    void SetParser(CvxHXLParser* pParser) noexcept { m_pParser = pParser; }

    // The next token number; after the last token tokENDOFFILE once, then 0.
    int32_t Scan();
    // The current line, from 1.
    int32_t Line() const noexcept { return m_iLine; }
    // The text of the last token as read (UTF-16).
    CvxConstantString TokenText() const;
    // Lets go of the source's text and the automaton once the parse is over (the passes after it read the
    // tree only): a copy of the whole source is not held beside the tree. Scan then gives 0, TokenText an
    // empty text; Line stays.
    void Finish() noexcept;

    // Reads up to cMost characters into pDest, stopping after a 0 (stored, not counted); the count read.
    virtual int32_t Input(char16_t* pDest, int32_t& cRead, int32_t cMost);
    // Writes the text and a line end to the standard error stream.
    virtual void FatalError(const CvxConstantString& strText);
    // 1: nothing follows the end of this source.
    virtual int32_t Wrap();

private:
    struct SvxState;

    // Reads the whole source up to its first 0 and starts the automaton over its mapped characters.
    void Start();
    // The token of a rule whose text the scanner converts.
    int32_t Literal(int32_t iRule);
    int32_t Name();
    int32_t QuotedName();
    // The token with its node (which carries the current line).
    int32_t Give(int32_t iToken, CvxParseNode* pNode);

    CvxSourceInterface& m_source;
    CvxHXLParser* m_pParser = nullptr;
    int32_t m_iLine = 1;
    int32_t m_fFirstCall = 1;
    int32_t m_fEndSent = 0;
    std::unique_ptr<SvxState> m_pState;
};

} // namespace Quillomere
