// CvxHXLScanner: reading the source, mapping its characters, and turning the automaton's matches into tokens
// and nodes.
#include "Hxl/Compiler/scanner.h"

#include "Hxl/Compiler/hxlsource.h"
#include "Hxl/Compiler/parsenode.h"
#include "Hxl/Compiler/parser.h"
#include "Hxl/Compiler/scanrules.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attribute.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"
#include "Core/model/world.h"

#include "hxlparse.hpp"
#include "hxlscan.hpp"

#include <charconv>
#include <cmath>
#include <iostream>
#include <vector>

namespace Quillomere
{

namespace
{

// The first characters of the ten-digit runs of other scripts, each in digit order.
constexpr char16_t kDigitRuns[] = {0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66,
                                   0x0C66, 0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0xFF10};

// The most characters a source may hold: positions stay well inside 32 bits.
constexpr size_t kMaxSourceChars = size_t(1) << 28;

// The token of a name by the kind of node its look-up found.
int32_t NameToken(int32_t iTokType)
{
    // Kinds without a token of their own share tokID with unresolved names. The parser then tells
    // the two apart by the node, since Name passes on the found node here and a fresh
    // CvxParseIDUnresolved when the look-up gives null.
    switch (iTokType)
    {
    case CvxParseNode::evxTokFunction:
        return tokFUNCTIONNAME;
    case CvxParseNode::evxTokType:
        return tokTYPEDEFNAME;
    case CvxParseNode::evxTokVariable:
        return tokVARIABLENAME;
    case CvxParseNode::evxTokPublicVariable:
        return tokPUBLICVARIABLENAME;
    case CvxParseNode::evxTokScope:
        return tokSCOPENAME;
    case CvxParseNode::evxTokAttrType:
        return tokATTRTYPENAME;
    case CvxParseNode::evxTokCompType:
        return tokCOMPTYPENAME;
    case CvxParseNode::evxTokAttrProp:
        return tokATTRPROPNAME;
    case CvxParseNode::evxTokInterface:
        return tokINTERFACENAME;
    default:
        return tokID;
    }
}

// Digits of the base, saturated at cMax.
uint64_t ReadDigits(const char* p, const char* pEnd, uint32_t uBase, uint64_t uMax)
{
    // Characters are not checked: the rule that matched must already have limited them to digits
    // of the base. An empty range gives 0.
    uint64_t u = 0;
    for (; p < pEnd; ++p)
    {
        const char c = *p;
        const uint32_t d = c >= '0' && c <= '9'   ? uint32_t(c - '0')
                           : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                                                  : uint32_t(c - 'A' + 10);
        // The test after each digit keeps u at or below uMax before the next multiplication. With
        // limits of at most 32 bits the 64-bit product cannot wrap, however long the literal is.
        // Decimal 2147483648 against INT32_MAX comes back as 2147483647.
        u = u * uBase + d;
        if (u > uMax)
            return uMax;
    }
    return u;
}

// Converts with from_chars, which ignores the locale, so the decimal separator is a point on every
// machine.
double ReadFloat(const char* p, const char* pEnd)
{
    double d = 0.0;
    // On a range error from_chars leaves d untouched and does not say which end was passed, so the
    // sign of the exponent decides: 1e400 becomes HUGE_VAL, 1e-400 becomes 0.
    const auto result = std::from_chars(p, pEnd, d, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
    {
        // Too large a value is infinite, too small a one 0, as the C conversion gives them.
        const std::string_view text(p, static_cast<size_t>(pEnd - p));
        const size_t iExponent = text.find_first_of("eE");
        const bool fSmall =
            iExponent != std::string_view::npos && iExponent + 1 < text.size() && text[iExponent + 1] == '-';
        d = fSmall ? 0.0 : HUGE_VAL;
    }
    return d;
}

} // namespace

// Gives exactly one byte for one UTF-16 unit, which lets TokenText use an offset in the mapped
// bytes as an index into the source text. A surrogate pair therefore becomes two letters Z.
unsigned char MapScanChar(char16_t c) noexcept
{
    if (c < 0x0100)
        return static_cast<unsigned char>(c);
    // U+0663 lies 3 past the run starting at U+0660 and maps to '3', so number literals in these
    // scripts convert like ASCII ones.
    for (const char16_t cFirst : kDigitRuns)
        if (c >= cFirst && c < cFirst + 10)
            return static_cast<unsigned char>('0' + (c - cFirst));
    return 'Z';
}

// The source's characters as read, the bytes the automaton scans, and the automaton.
struct CvxHXLScanner::SvxState
{
    std::vector<char16_t> achText;
    std::vector<char> abMapped;
    yyscan_t pAutomaton = nullptr;

    ~SvxState()
    {
        // The automaton scans abMapped in place. The destructor's body runs before the members are
        // destroyed, so the automaton goes while its buffer still exists.
        if (pAutomaton != nullptr)
            hxlscan_lex_destroy(pAutomaton);
    }
};

CvxHXLScanner::CvxHXLScanner(CvxSourceInterface& source) : m_source(source) {}

// Defined here because unique_ptr needs the complete SvxState to delete it, and the header only
// declares that type.
CvxHXLScanner::~CvxHXLScanner() = default;

int32_t CvxHXLScanner::Input(char16_t* pDest, int32_t& cRead, int32_t cMost)
{
    if (auto* pText = dynamic_cast<CvxAttrHXLSource*>(&m_source))
    {
        cRead = pText->Read(pDest, cMost);
        if (cRead < cMost)
            pDest[cRead] = 0;
        return cRead;
    }
    // Any other source is read one character at a time. The 0 is written only when it comes before
    // cMost characters; a full buffer has no terminator, so callers must go by the count.
    cRead = 0;
    while (cRead < cMost)
    {
        char16_t ch = 0;
        m_source >> ch;
        pDest[cRead] = ch;
        if (ch == 0)
            break;
        ++cRead;
    }
    return cRead;
}

void CvxHXLScanner::FatalError(const CvxConstantString& strText)
{
    std::cerr << strText << std::endl;
}

int32_t CvxHXLScanner::Wrap()
{
    return 1;
}

void CvxHXLScanner::Start()
{
    m_pState = std::make_unique<SvxState>();
    std::vector<char16_t>& achText = m_pState->achText;
    for (;;)
    {
        const size_t cHeld = achText.size();
        // Grows the text by a whole chunk, with one element to spare, and then cuts it back to the
        // count read, which also drops a stored 0.
        achText.resize(cHeld + kReadChunk + 1);
        int32_t cRead = 0;
        Input(achText.data() + cHeld, cRead, kReadChunk);
        achText.resize(cHeld + static_cast<size_t>(cRead));
        // A short read marks the end. A source of 10000 characters arrives as 8192 and then 1808;
        // one of exactly 8192 needs a second read that returns 0.
        if (cRead < kReadChunk || achText.size() >= kMaxSourceChars)
            break;
    }
    // The automaton's buffer ends in the two 0 characters it stops at.
    std::vector<char>& abMapped = m_pState->abMapped;
    abMapped.resize(achText.size() + 2, 0);
    // Nearly every character of a source is Latin-1, which maps to itself without the call.
    for (size_t i = 0; i < achText.size(); ++i)
    {
        const char16_t c = achText[i];
        abMapped[i] = static_cast<char>(c < 0x0100 ? static_cast<unsigned char>(c) : MapScanChar(c));
    }
    if (hxlscan_lex_init_extra(this, &m_pState->pAutomaton) != 0)
    {
        // A null automaton keeps the destructor from destroying it and makes Scan skip its loop
        // and go straight to tokENDOFFILE.
        m_pState->pAutomaton = nullptr;
        FatalError(CvxString(u"out of dynamic memory in CreateBuffer()"));
        return;
    }
    // The size passed includes the two closing 0 characters. The buffer is used without a copy, so
    // abMapped must not be resized or moved from here on.
    if (hxlscan__scan_buffer(abMapped.data(), abMapped.size(), m_pState->pAutomaton) == nullptr)
        FatalError(CvxString(u"out of dynamic memory in CreateBuffer()"));
}

void CvxHXLScanner::Finish() noexcept
{
    // Both flags must change with the reset: a later Scan then returns at its first test and
    // neither starts again nor reaches the null m_pState.
    m_pState.reset();
    m_fFirstCall = 0;
    m_fEndSent = 1;
}

CvxConstantString CvxHXLScanner::TokenText() const
{
    if (m_pState == nullptr || m_pState->pAutomaton == nullptr)
        return CvxConstantString();
    const char* pText = hxlscan_get_text(m_pState->pAutomaton);
    // The matched text points into abMapped, so its distance from the start is also the token's
    // index in achText, where the characters stand unmapped.
    const ptrdiff_t iStart = pText - m_pState->abMapped.data();
    const int cLength = hxlscan_get_leng(m_pState->pAutomaton);
    // Refuses a match that does not lie wholly within the source's own characters, such as one
    // touching the closing 0s.
    if (iStart < 0 || static_cast<size_t>(iStart) + static_cast<size_t>(cLength) > m_pState->achText.size())
        return CvxConstantString();
    return CvxConstantString(m_pState->achText.data() + iStart, cLength);
}

int32_t CvxHXLScanner::Give(int32_t iToken, CvxParseNode* pNode)
{
    SvxParserLValue& value = m_pParser->CurrentValue();
    // The slot is discarded before it is refilled, and pNode is written even when null, so no
    // token shows the node of the one before. The parser is used for the end tokens too, so
    // SetParser must have been called by then.
    m_pParser->DiscardValue(&value);
    value.iLine = m_iLine;
    value.pNode = pNode;
    return iToken;
}

// Runs the automaton until a rule yields a token. Positive answers are token numbers and pass
// through, line breaks only advance the count, and the other negative answers go to Literal.
int32_t CvxHXLScanner::Scan()
{
    if (m_fEndSent)
        return Give(0, nullptr);
    if (m_fFirstCall)
    {
        m_fFirstCall = 0;
        Start();
    }
    try
    {
        while (m_pState->pAutomaton != nullptr)
        {
            const int iRule = hxlscan_lex(m_pState->pAutomaton);
            // The automaton answers 0 at the end of its input; Wrap then decides whether scanning
            // stops.
            if (iRule == 0)
            {
                if (Wrap() != 0)
                    break;
                continue;
            }
            if (iRule == ScanRules::evxLineBreak)
            {
                ++m_iLine;
                continue;
            }
            if (iRule > 0)
                return Give(iRule, nullptr);
            return Literal(iRule);
        }
    }
    catch (const ScanRules::SvxScanFatal& fatal)
    {
        // A fatal error in the automaton is reported and then ends the stream like an ordinary end
        // of source.
        FatalError(CvxString(fatal.pszText));
    }
    m_fEndSent = 1;
    return Give(tokENDOFFILE, nullptr);
}

// Numbers are read from the mapped bytes, where digits of other scripts are already ASCII. Quoted
// tokens and names go through TokenText, since mapping would have turned many of their characters
// into Z.
int32_t CvxHXLScanner::Literal(int32_t iRule)
{
    const char* pText = hxlscan_get_text(m_pState->pAutomaton);
    const char* pEnd = pText + hxlscan_get_leng(m_pState->pAutomaton);
    // The text between the quotes of a quoted token, made for the two that need it (most tokens are names
    // and numbers).
    const auto Inner = [this]
    {
        const CvxConstantString strText = TokenText();
        return strText.Length() >= 2 ? CvxString(strText, 1, strText.Length() - 2) : CvxString();
    };
    switch (iRule)
    {
    case ScanRules::evxOctal:
        // Skips the leading character of the octal form: 017 reads the digits 17 and gives 15.
        return Give(tokINTLIT, new CvxParseLiteralInt(
                                   static_cast<int32_t>(ReadDigits(pText + 1, pEnd, 8, INT32_MAX)), m_iLine));
    case ScanRules::evxDecimal:
        return Give(tokINTLIT, new CvxParseLiteralInt(
                                   static_cast<int32_t>(ReadDigits(pText, pEnd, 10, INT32_MAX)), m_iLine));
    case ScanRules::evxHex:
        // Hex may fill all 32 bits and is then reinterpreted as signed, so 0xFFFFFFFF gives -1,
        // whereas octal and decimal stop at INT32_MAX.
        return Give(tokINTLIT, new CvxParseLiteralInt(static_cast<int32_t>(static_cast<uint32_t>(
                                                          ReadDigits(pText + 2, pEnd, 16, UINT32_MAX))),
                                                      m_iLine));
    case ScanRules::evxFloat:
        return Give(tokFLOATLIT, new CvxParseLiteralDouble(ReadFloat(pText, pEnd), m_iLine));
    case ScanRules::evxChar:
    {
        const CvxString strInner = Inner();
        // Only text starting with a backslash is translated; otherwise the first UTF-16 unit is
        // the value, so 'A' gives 65.
        const int32_t iValue = strInner[0] == u'\\' ? strInner.TranslateEscapes()[0] : strInner[0];
        return Give(tokCHARLIT, new CvxParseLiteralChar(iValue, m_iLine));
    }
    case ScanRules::evxString:
        return Give(tokSTRINGLIT, new CvxParseLiteralString(Inner().TranslateEscapes(), m_iLine));
    case ScanRules::evxQuotedName:
        return QuotedName();
    case ScanRules::evxName:
        return Name();
    default:
        // A single character is its own token number, '+' giving 43. The unsigned cast keeps
        // characters from 0x80 up from becoming negative numbers.
        return Give(static_cast<unsigned char>(*pText), nullptr);
    }
}

int32_t CvxHXLScanner::Name()
{
    const CvxConstantString strText = TokenText();
    if (CvxParseNode* pNode = m_pParser->LookupScanName(strText, m_iLine))
    {
        // The node takes the line of this use of the name, whatever position it had from the
        // look-up.
        pNode->SetPosition(m_iLine);
        return Give(NameToken(pNode->tokType()), pNode);
    }
    return Give(tokID, new CvxParseIDUnresolved(strText, m_iLine));
}

// Resolves a quoted name in two steps, from the registry path to an attribute name and from its ID
// to the attribute in the parser's world. If either step fails, or there is no world or registry,
// the name stays an unresolved identifier.
int32_t CvxHXLScanner::QuotedName()
{
    const CvxConstantString strText = TokenText();
    CvxWorld* pWorld = m_pParser->pWorld();
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pWorld != nullptr && pRegistry != nullptr)
    {
        const CvxString strPath =
            CvxString(RegistryPaths::kAttributeNamesPrefix) + CvxString(strText, 1, strText.Length() - 2);
        const auto* pName = dynamic_cast<const CvxAttributeName*>(pRegistry->Find(strPath, pWorld));
        CvxAttribute* pAttribute = pName != nullptr ? pWorld->FindAttribute(pName->ID()) : nullptr;
        if (pAttribute != nullptr)
        {
            // An entity is also an attribute here, so the cast tells them apart. Its reference
            // carries type 0 instead of the attribute's own type.
            const bool fEntity = dynamic_cast<CvxEntity*>(pAttribute) != nullptr;
            const int32_t idType = fEntity ? 0 : pAttribute->Type();
            return Give(fEntity ? tokENTITYNAME : tokATTRNAME,
                        new CvxParseAttributeRef(pName->ID(), idType, m_iLine));
        }
    }
    // The unresolved node receives the whole token, quotes included, unlike the path above.
    return Give(tokID, new CvxParseIDUnresolved(strText, m_iLine));
}

} // namespace Quillomere
