// The scanner as the tests drive it: a file's bytes scanned to the end, every token with its line, number
// and text, and what the scanner wrote to the error stream.
#pragma once

#include "VRMLReader/parsetree.h"
#include "VRMLReader/scanner.h"
#include "VRMLReader/vrmltokens.h"

#include "Core/io/stream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quillomere::Test
{

struct SvxToken
{
    int32_t iToken;
    int32_t iLine;
    int32_t iInteger; // number slot 0 as an integer
    float fFloat;     // number slot 0 as a float
    double dNumber;
    std::u16string text; // an identifier's text or a string's value
};

// Records the identifiers it is asked about and makes each a plain identifier.
class CvxRecordingParser : public CvxVRMLScannerClient
{
public:
    SvxParserLValue& lvalToken() noexcept override { return m_value; }
    int32_t LookupIdentifier(const CvxConstantString& strText) override
    {
        m_strLast.assign(strText.String(), static_cast<size_t>(strText.Length()));
        return evxTokIdentifier;
    }

    SvxParserLValue m_value;
    std::u16string m_strLast;
};

class CvxTestScanner : public CvxVRMLScanner
{
public:
    using CvxVRMLScanner::CvxVRMLScanner;
    std::vector<std::string> m_fatalErrors;

protected:
    void FatalError(const char* pszText) override { m_fatalErrors.emplace_back(pszText); }
};

struct SvxScan
{
    std::vector<SvxToken> tokens; // up to and including the first 382
    std::vector<std::string> fatalErrors;
};

// Scans the bytes to the end (and a few calls past it, which must give 382 again).
inline SvxScan ScanBytes(const std::string& strBytes)
{
    CvxMemoryInputStream stream(strBytes.data(), strBytes.size());
    CvxTestScanner scanner(&stream);
    CvxRecordingParser parser;
    scanner.SetParser(&parser);
    SvxScan scan;
    for (;;)
    {
        const int32_t iToken = scanner.Scan();
        SvxParserLValue& v = parser.m_value;
        SvxToken token{iToken, v.iLine, v.aNumbers[0].i, v.aNumbers[0].f, v.dNumber, {}};
        if (iToken == evxTokIdentifier)
            token.text = parser.m_strLast;
        if (auto* pString = dynamic_cast<CvxParseSFStringValue*>(v.pNode))
        {
            const CvxString& s = pString->strValue();
            token.text.assign(s.String(), static_cast<size_t>(s.Length()));
        }
        delete v.pNode;
        v.pNode = nullptr;
        scan.tokens.push_back(token);
        if (iToken == evxTokEndOfFile)
            break;
    }
    for (int i = 0; i < 3; ++i)
        if (scanner.Scan() != evxTokEndOfFile)
            scan.tokens.push_back(SvxToken{-1, 0, 0, 0, 0, {}});
    scan.fatalErrors = scanner.m_fatalErrors;
    return scan;
}

// The body after a VRML97 header line.
inline SvxScan ScanBody(const std::string& strBody)
{
    return ScanBytes("#VRML V2.0 utf8\n" + strBody);
}

} // namespace Quillomere::Test
