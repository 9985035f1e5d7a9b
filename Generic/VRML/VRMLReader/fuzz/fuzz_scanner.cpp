// Fuzz target: the VRML97 scanner on arbitrary bytes, every token taken to the end of the input, with its
// string values; a token 0, or anything but 382 after 382, is a failure.
#include "VRMLReader/parsetree.h"
#include "VRMLReader/scanner.h"
#include "VRMLReader/vrmltokens.h"

#include "Core/io/stream.h"

#include <cstdint>
#include <cstdlib>

namespace
{

using namespace Quillomere;

// A parser that takes every identifier as a plain one and frees each token's node.
class CvxFuzzParser : public CvxVRMLScannerClient
{
public:
    ~CvxFuzzParser() override { delete m_value.pNode; }
    SvxParserLValue& lvalToken() noexcept override { return m_value; }
    int32_t LookupIdentifier(const CvxConstantString& strText) override
    {
        m_cCharacters += strText.Length();
        return evxTokIdentifier;
    }
    void Discard()
    {
        delete m_value.pNode;
        m_value.pNode = nullptr;
    }

    SvxParserLValue m_value;
    int64_t m_cCharacters = 0;
};

// The scanner's error stream stays quiet.
class CvxQuietScanner : public CvxVRMLScanner
{
public:
    using CvxVRMLScanner::CvxVRMLScanner;

protected:
    void FatalError(const char*) override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cBytes)
{
    CvxMemoryInputStream stream(pData, cBytes);
    CvxQuietScanner scanner(&stream);
    CvxFuzzParser parser;
    scanner.SetParser(&parser);
    int32_t iToken = 0;
    do
    {
        iToken = scanner.Scan();
        if (iToken == 0 || scanner.Line() < 1)
            std::abort();
        parser.Discard();
    } while (iToken != evxTokEndOfFile);
    if (scanner.Scan() != evxTokEndOfFile)
        std::abort();
    return 0;
}
