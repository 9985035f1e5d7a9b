// Lists of numbers read in whole elements: the scanner's elements are the numbers its tokens give, it stops
// where they stop, and what follows scans as before; the parser's values, limits and messages are those of
// lists read token by token.
#include "VRMLReader/tests/event_values.h"
#include "VRMLReader/tests/parser_fixture.h"
#include "VRMLReader/tests/scanner_fixture.h"

#include "VRMLNodes/vrmlvalues.h"

#include <bit>
#include <string>
#include <vector>

namespace Quillomere::Test
{

inline bool operator==(const SvxToken& a, const SvxToken& b)
{
    return a.iToken == b.iToken && a.iLine == b.iLine && a.iInteger == b.iInteger &&
           std::bit_cast<uint64_t>(a.dNumber) == std::bit_cast<uint64_t>(b.dNumber) && a.text == b.text;
}

inline std::ostream& operator<<(std::ostream& os, const SvxToken& t)
{
    return os << "token " << t.iToken << " line " << t.iLine << " value " << t.iInteger << "/" << t.dNumber;
}

namespace
{

// ---- the scanner ------------------------------------------------------------------------------------------

struct SvxListScan
{
    std::vector<uint32_t> aNumbers; // each number's slot as the list keeps it, by its bits
    std::vector<SvxToken> rest;     // the tokens from the first that is not one of the list's numbers
    int32_t cElementReads = 0;      // calls that read elements
};

uint32_t Bits(const UvxParserNumber& n)
{
    return std::bit_cast<uint32_t>(n.i);
}

SvxToken TokenOf(int32_t iToken, const SvxParserLValue& v)
{
    return SvxToken{iToken, v.iLine, v.aNumbers[0].i, v.aNumbers[0].f, v.dNumber, {}};
}

// The text after "[", read as the parser reads a list: with fElements, whole elements wherever an element
// begins (at most cMax of them in all); else token by token.
SvxListScan ScanList(const std::string& strList, int32_t iArity, bool fIntegers, bool fElements,
                     int32_t cMax = 1 << 24)
{
    const std::string strBytes = "#VRML V2.0 utf8\n[" + strList;
    CvxMemoryInputStream stream(strBytes.data(), strBytes.size());
    CvxTestScanner scanner(&stream);
    CvxRecordingParser parser;
    scanner.SetParser(&parser);
    SvxListScan scan;
    scanner.Scan(); // the header
    scanner.Scan(); // "["
    SvxNumberElements elements;
    int32_t cNumbers = 0;
    bool fInList = true;
    for (;;)
    {
        if (fInList && fElements && cNumbers % iArity == 0 && cNumbers / iArity < cMax)
            if (const int32_t c =
                    scanner.ScanNumberElements(iArity, fIntegers, cMax - cNumbers / iArity, elements))
            {
                ++scan.cElementReads;
                EXPECT_EQ(elements.aValues.size(), static_cast<size_t>(c * iArity));
                // The first element's tokens are those the list's numbers came from.
                for (int32_t i = 0; i < iArity; ++i)
                {
                    const SvxParserLValue& v = elements.aFirstValues[i];
                    const bool fFloat = elements.aiFirstTokens[i] == evxTokFloat;
                    EXPECT_TRUE(fFloat || elements.aiFirstTokens[i] == evxTokInteger);
                    if (!fIntegers)
                    {
                        EXPECT_EQ(elements.aValues[i].f,
                                  fFloat ? v.aNumbers[0].f : static_cast<float>(v.aNumbers[0].i));
                    }
                }
                for (const UvxParserNumber& n : elements.aValues)
                    scan.aNumbers.push_back(Bits(n));
                cNumbers += c * iArity;
                continue;
            }
        // As the parser does, each token starts from an empty value.
        parser.m_value = SvxParserLValue{};
        const int32_t iToken = scanner.Scan();
        SvxParserLValue& v = parser.m_value;
        const bool fNumber = iToken == evxTokInteger || (iToken == evxTokFloat && !fIntegers);
        if (fInList && fNumber)
        {
            UvxParserNumber n;
            if (fIntegers)
                n.i = v.aNumbers[0].i;
            else
                n.f = iToken == evxTokFloat ? v.aNumbers[0].f : static_cast<float>(v.aNumbers[0].i);
            scan.aNumbers.push_back(Bits(n));
            ++cNumbers;
        }
        else
        {
            fInList = false;
            SvxToken token = TokenOf(iToken, v);
            if (iToken == evxTokIdentifier)
                token.text = parser.m_strLast;
            scan.rest.push_back(token);
        }
        delete v.pNode;
        v.pNode = nullptr;
        if (iToken == evxTokEndOfFile)
            break;
    }
    return scan;
}

// Points of varied lengths on lines ending as strLineEnd, with a comment on every seventh line: long enough
// that refills cut numbers, comments and line ends alike.
std::string LongList(int32_t cLines, const std::string& strLineEnd)
{
    std::string s;
    for (int32_t i = 0; i < cLines; ++i)
    {
        s += std::to_string(i) + "." + std::to_string(i % 13) + " -" + std::to_string(i % 97) + "e-2,+" +
             std::to_string(i * 7 % 1000);
        if (i % 7 == 3)
            s += " # point " + std::to_string(i);
        s += strLineEnd;
    }
    return s;
}

struct SvxListCase
{
    const char* pszName;
    std::string strList;
    int32_t iArity;
    bool fIntegers;
    int32_t cMax;
    bool fReadsElements; // the scanner reads some elements at once
};

void PrintTo(const SvxListCase& c, std::ostream* pOut)
{
    *pOut << c.pszName;
}

class VRMLNumberElements : public ::testing::TestWithParam<SvxListCase>
{
};

TEST_P(VRMLNumberElements, GiveTheNumbersAndLeaveTheTokensTheirTokensGive)
{
    const SvxListCase& c = GetParam();
    const SvxListScan tokens = ScanList(c.strList, c.iArity, c.fIntegers, false);
    const SvxListScan elements = ScanList(c.strList, c.iArity, c.fIntegers, true, c.cMax);
    EXPECT_EQ(elements.aNumbers, tokens.aNumbers);
    EXPECT_EQ(elements.rest, tokens.rest);
    EXPECT_EQ(elements.cElementReads > 0, c.fReadsElements);
}

const SvxListCase kListCases[] = {
    {"Vectors", "0 0 0, 1 2.5 -3, .5 +4 1e3 ]", 3, false, 1 << 24, true},
    {"IntegersAndHexadecimal", "0 1 2 -1 0x1F 0XfF -2147483649 99999999999 ]", 1, true, 1 << 24, true},
    {"AFloatStopsAnIntegerList", "0 1 2 1.5 3 ]", 1, true, 1 << 24, true},
    {"ACutElementIsLeftToTheTokens", "1 2 3 4 5 ]", 3, false, 1 << 24, true},
    {"AnIdentifierInside", "1 2 3 4 x 6 ]", 3, false, 1 << 24, true},
    {"SignsAndStopsBeginningNoNumber", "1 2 3 - 4 5 6 . 7 ]", 3, false, 1 << 24, true},
    {"NumbersRunTogether", "1.5.5-2e2e3 4 ]", 3, false, 1 << 24, true},
    {"PlainLiteralsAtTheirEdges",
     "-0.0 0.000001234 123456789 1234567890 -999999999 12345678.9012345 123456789.0123456 1. -5 007 0.1e 12x "
     "]",
     1, false, 1 << 24, true},
    {"PlainIntegersAtTheirEdges", "999999999 -999999999 1000000000 -2147483648 2147483648 0 -0 ]", 1, true,
     1 << 24, true},
    {"OverlongAndOutOfRange", "1e40 -1e-50 123456789012345678901234567890.5 1e99999 ]", 2, false, 1 << 24,
     true},
    {"LineEndsOfEveryForm", "1 2 3\r\n4 5 6\r7 8 9\n\r1 1 1\n\n2 2 2 ]", 3, false, 1 << 24, true},
    {"CommentsBetweenNumbers", "1 # one\n2 #\n3 4 5 6 # last", 3, false, 1 << 24, true},
    {"AnUnclosedCommentAtTheEnd", "1 2 3 #", 3, false, 1 << 24, true},
    {"TheEndInsideAnElement", "1 2 3 4", 3, false, 1 << 24, true},
    {"NothingToRead", "]", 3, false, 1 << 24, false},
    {"ATokenFirst", "x 1 2 3 ]", 3, false, 1 << 24, false},
    {"RotationsWithALimit", "0 1 0 0, 1 0 0 3.14, 0 0 1 1, 1 1 1 1 ]", 4, false, 2, true},
    {"LongLinesAcrossRefills", LongList(4000, "\n") + "]", 3, false, 1 << 24, true},
    {"LongCRLFLinesAcrossRefills", LongList(3000, "\r\n") + "1 2 x ]", 3, false, 1 << 24, true},
    {"LongIntegersAcrossRefills", std::string(30000, '7') + " 1 2 ]", 1, true, 1 << 24, true},
};

INSTANTIATE_TEST_SUITE_P(Table, VRMLNumberElements, ::testing::ValuesIn(kListCases),
                         [](const ::testing::TestParamInfo<SvxListCase>& info)
                         { return std::string(info.param.pszName); });

// ---- the parser -------------------------------------------------------------------------------------------

constexpr int32_t kError = 20000;

// Each element's numbers, to compare lists of any numeric type.
std::vector<float> Numbers(const SvxVRMLSFVec3F& v)
{
    return {v.pObject()->x(), v.pObject()->y(), v.pObject()->z()};
}
std::vector<float> Numbers(const SvxVRMLSFVec2F& v)
{
    return {v.pObject()->x(), v.pObject()->y()};
}
std::vector<float> Numbers(const SvxVRMLSFColor& v)
{
    return {v.pObject()->Red(), v.pObject()->Green(), v.pObject()->Blue()};
}
std::vector<float> Numbers(const SvxVRMLSFRotation& v)
{
    const SvxVRMLSFRotationStruct& r = v.pObject()->Value();
    return {r.m_x, r.m_y, r.m_z, r.m_fAngle};
}
std::vector<float> Numbers(const SvxVRMLSFFloat& v)
{
    return {v.m_value};
}
std::vector<float> Numbers(const SvxVRMLSFInt32& v)
{
    return {static_cast<float>(v.m_value)};
}

class VRMLNumberLists : public VRMLParserTest
{
protected:
    // A PROTO's field declaration reads its list token by token; a field assignment of a node reads it in
    // whole elements. Both keep the same values.
    template <class S>
    static void ExpectSameValues(const char* pszType, const char* pszNode, const char16_t* pszField,
                                 const std::string& strList)
    {
        const SvxParsed parsed = Read(std::string("PROTO P [ exposedField ") + pszType + " v [ " + strList +
                                      " ] ] { Group { } }\n" + "DEF declared P { }\nDEF assigned " + pszNode +
                                      " { " + CvxString(pszField).UTF8() + " [ " + strList + " ] }\n");
        // The nodes' own checks may report on the values (interpolator lengths, say), but not the reading.
        ASSERT_EQ(parsed.iResult, 0);
        const auto declared = ValueOf<CvxVRMLMFValue<S>>(parsed.Find(u"declared"), u"v");
        const auto assigned = ValueOf<CvxVRMLMFValue<S>>(parsed.Find(u"assigned"), pszField);
        ASSERT_NE(declared.pObject(), nullptr) << pszType;
        ASSERT_NE(assigned.pObject(), nullptr) << pszType;
        ASSERT_EQ(assigned.pObject()->Count(), declared.pObject()->Count()) << pszType;
        EXPECT_GT(assigned.pObject()->Count(), 1000) << pszType;
        for (int32_t i = 0; i < assigned.pObject()->Count(); ++i)
            ASSERT_EQ(Numbers(assigned.pObject()->At(i)), Numbers(declared.pObject()->At(i)))
                << pszType << " element " << i;
    }
};

TEST_F(VRMLNumberLists, ReadInWholeElementsTheyKeepTheValuesOfListsReadTokenByToken)
{
    const std::string strNumbers = LongList(1500, "\n");
    ExpectSameValues<SvxVRMLSFVec3F>("MFVec3f", "Coordinate", u"point", strNumbers);
    ExpectSameValues<SvxVRMLSFColor>("MFColor", "Color", u"color", strNumbers);
    ExpectSameValues<SvxVRMLSFFloat>("MFFloat", "ScalarInterpolator", u"key", strNumbers);
    ExpectSameValues<SvxVRMLSFVec2F>("MFVec2f", "TextureCoordinate", u"point", strNumbers);
    ExpectSameValues<SvxVRMLSFRotation>("MFRotation", "OrientationInterpolator", u"keyValue", strNumbers);
    std::string strIntegers;
    for (int32_t i = 0; i < 5000; ++i)
        strIntegers += std::to_string(i * 31 % 4099 - 7) + (i % 4 == 3 ? " -1\n" : " ");
    ExpectSameValues<SvxVRMLSFInt32>("MFInt32", "IndexedFaceSet", u"coordIndex", strIntegers);
}

// A list's end, and a fault after many lines of it, give the messages of a short list, on their own lines.
TEST_F(VRMLNumberLists, MessagesAfterALongListAreThoseOfAShortOneOnTheirLines)
{
    constexpr int32_t kLines = 4000;
    const std::string strLong = LongList(kLines, "\n");
    const std::string strStart = "Shape { geometry IndexedFaceSet { coord Coordinate { point [ ";
    for (const char* pszTail : {"1 2 3 ]", "1 2 x ]", "1 2 3 4 ]", "1 2 3 ] } coordIndex [ 0 1 1.5 2 ]",
                                "1 2 3 ] } coordIndex [ 0 1 -1\n 2 ] color Color { color [ 1 0 ] }", "1 2 3"})
    {
        // The short list's tail is on line 3, the long one's on line 2 + kLines.
        const SvxParsed shortList = Read("\n" + strStart + pszTail + " } } }\n");
        const SvxParsed longList = Read(strStart + strLong + pszTail + " } } }\n");
        EXPECT_EQ(longList.iResult, shortList.iResult) << pszTail;
        EXPECT_FALSE(shortList.messages.empty() && std::string(pszTail) != "1 2 3 ]") << pszTail;
        std::vector<SvxMessageEntry> expected = shortList.messages;
        for (SvxMessageEntry& m : expected)
            m.iLine += kLines - 1;
        EXPECT_EQ(longList.messages, expected) << pszTail;
    }
}

// The limit counts the elements read at once: the first refused one is reported at its own line.
TEST_F(VRMLParserTest, TheFirstElementPastTheLimitIsReportedAtItsLine)
{
    const SvxParsed parsed = ReadFile("#VRML V2.0 utf8\nDEF c Coordinate { point [\n0 0 0\n1 0 0\n1 1 0\n"
                                      "0 1 0\n0 0 1\n1 0 1 ] }\n",
                                      false, nullptr, 4);
    ASSERT_EQ(parsed.iResult, 0);
    EXPECT_EQ(ValueOf<CvxVRMLMFValue<SvxVRMLSFVec3F>>(parsed.Find(u"c"), u"point").Count(), 4);
    EXPECT_EQ(parsed.messages,
              (std::vector<SvxMessageEntry>{
                  {7, kError, "A field holds at most 4 values; the values after them are skipped."}}));
}

} // namespace
} // namespace Quillomere::Test
