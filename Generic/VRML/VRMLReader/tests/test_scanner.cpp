// The scanner: tokens and their values (keywords, identifiers, numbers, strings, one-character tokens),
// comments and line counting, the header state, the end of the input, UTF-8 text, and text that crosses the
// buffer's refills.
#include "VRMLReader/tests/scanner_fixture.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace Quillomere::Test
{
namespace
{

using namespace std::string_view_literals;

// Token numbers as a compact string: "384 383:DEFx 321=-12 322~1.5 323'a'".
std::string Describe(const SvxScan& scan)
{
    std::string s;
    for (const SvxToken& t : scan.tokens)
    {
        if (!s.empty())
            s += ' ';
        s += std::to_string(t.iToken);
        if (t.iToken == evxTokInteger)
            s += "=" + std::to_string(t.iInteger);
        else if (t.iToken == evxTokFloat)
        {
            char text[32];
            std::snprintf(text, sizeof text, "~%g", static_cast<double>(t.fFloat));
            s += text;
        }
        else if (t.iToken == evxTokIdentifier || t.iToken == evxTokString)
            s += (t.iToken == evxTokIdentifier ? ":" : "'") + CvxString(t.text.c_str()).UTF8() +
                 (t.iToken == evxTokString ? "'" : "");
    }
    return s;
}

struct SvxTokenCase
{
    std::string_view body;
    const char* pszTokens; // after the header's 258
};

TEST(VRMLScanner, TokensOfTheNormalState)
{
    const SvxTokenCase cases[] = {
        {"DEF DEFx def", "384 383:DEFx 383:def 382"},
        {"-12 012 0x1F -0x1F", "321=-12 321=12 321=31 321=0 383:x1F 382"},
        {"1. .5 1e3 +2.5E-2", "322~1 322~0.5 322~1000 322~0.025 382"},
        {"1e", "321=1 383:e 382"},
        {".e5", "46 383:e5 382"},
        {"a.b", "383:a 46 383:b 382"},
        {"1,2\t3", "321=1 321=2 321=3 382"},
        {"0x 0XfF 0x1G", "321=0 383:x 321=255 321=1 383:G 382"},
        {"+ - . +.5 -x", "43 45 46 322~0.5 45 383:x 382"},
        {"1.e5 2E+2 3e-x", "322~100000 322~200 321=3 383:e-x 382"},
        {"TRUE FALSE TRUE2 NULL USE PROTO EXTERNPROTO TO IS ROUTE",
         "324 325 383:TRUE2 391 385 386 387 388 389 390 382"},
        {"eventIn eventOut field exposedField eventin", "392 393 394 395 383:eventin 382"},
        {"SFBool SFVec3f MFColor MFInt32 MFNode MFVec3f SFNodeX", "261 271 272 274 280 279 383:SFNodeX 382"},
        {"[ ] { } ' \\ \x01", "91 93 123 125 39 92 1 382"},
        {"a+b-c a#b", "383:a+b-c 383:a 35 383:b 382"},
        {"\"a\\\"b\" \"c\\\\d\" \"\"", "323'a\"b' 323'c\\d' 323'' 382"},
        {"\"a\\nb\" x", "34 383:a 92 383:nb 34 383:x 382"},
        {"\"open", "34 383:open 382"},
        {"# hi there", "35 383:hi 383:there 382"},
        {"1 # a comment\n2", "321=1 321=2 382"},
        {"DEF\0USE"sv, "384 382"},
        {"$x ~y !z", "383:$x 383:~y 383:!z 382"},
    };
    for (const SvxTokenCase& c : cases)
        EXPECT_EQ(Describe(ScanBody(std::string(c.body))), std::string("258 ") + c.pszTokens) << c.body;
}

TEST(VRMLScanner, IntegersSaturateInDecimalAndWrapInHexadecimal)
{
    const struct
    {
        const char* pszText;
        int32_t iValue;
    } cases[] = {
        {"2147483647", std::numeric_limits<int32_t>::max()},
        {"2147483648", std::numeric_limits<int32_t>::max()},
        {"99999999999999999999999", std::numeric_limits<int32_t>::max()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"-99999999999", std::numeric_limits<int32_t>::min()},
        {"+0000000000000000000000000000000000000000000000000000000000000000000000000000000000000007", 7},
        {"0xFFFFFFFF", -1},
        {"0x1FFFFFFFF", -1},
        {"0x100000000", 0},
        {"0x7fffffff", std::numeric_limits<int32_t>::max()},
    };
    for (const auto& c : cases)
    {
        const SvxScan scan = ScanBody(c.pszText);
        ASSERT_EQ(scan.tokens.size(), 3u) << c.pszText;
        EXPECT_EQ(scan.tokens[1].iToken, evxTokInteger) << c.pszText;
        EXPECT_EQ(scan.tokens[1].iInteger, c.iValue) << c.pszText;
    }
}

TEST(VRMLScanner, FloatsKeepTheLiteralsDoubleBesideTheirSinglePrecision)
{
    const SvxScan scan =
        ScanBody("1000000.1 1e999 -1e999 1e-999 3.4028235e38 1." + std::string(100, '0') + "5");
    ASSERT_EQ(scan.tokens.size(), 8u);
    EXPECT_EQ(scan.tokens[1].dNumber, 1000000.1);
    EXPECT_EQ(scan.tokens[1].fFloat, 1000000.1f);
    EXPECT_EQ(scan.tokens[2].fFloat, std::numeric_limits<float>::infinity());
    EXPECT_EQ(scan.tokens[2].dNumber, std::numeric_limits<double>::infinity());
    EXPECT_EQ(scan.tokens[3].fFloat, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(scan.tokens[4].dNumber, 0.0);
    EXPECT_EQ(scan.tokens[5].fFloat, std::numeric_limits<float>::max());
    // A literal longer than 79 characters converts from its first 79.
    EXPECT_EQ(scan.tokens[6].iToken, evxTokFloat);
    EXPECT_EQ(scan.tokens[6].dNumber, 1.0);
}

// Every float literal has the double that a correctly rounding conversion of its text gives, whether the
// scanner takes its quick exact route (few digits, a small power of ten) or the full conversion: the cases
// sit on both sides of each limit of the quick route, and a sweep of generated literals covers the rest.
TEST(VRMLScanner, FloatsAreTheCorrectlyRoundedDoubleOfTheirText)
{
    std::vector<std::string> literals = {
        "0.1",
        "-0.0",
        "+0.5",
        "0.",
        ".0",
        "1.5e0",
        "123456789012345.",
        "1234567890123456.",
        "0.123456789012345",
        "0.1234567890123456",
        "9007199254740993.0",
        "1e22",
        "1e23",
        "1e-22",
        "1e-23",
        "5e-324",
        "1.7976931348623157e308",
        "000000000000000000001.5",
        "0.000000000000000000000123",
        "123.456e-20",
        "123.456e+21",
        "4.35",
        "2.675",
        "1.00000000000000011102230246251565404236316680908203125",
        "0.30000000000000004",
        "1e0000",
        "1.e5",
        "-3.4028235e38",
        "7.038531e-26",
        "99999999999999.9e8",
        "0.999999999999999",
        "8.589973e9",
    };
    // A fixed sequence of literals of every shape: up to 18 digits, the point anywhere or nowhere, with or
    // without an exponent of up to 30.
    uint64_t uState = 0x9E3779B97F4A7C15u;
    auto next = [&uState](uint64_t uRange)
    {
        uState = uState * 6364136223846793005u + 1442695040888963407u;
        return (uState >> 33) % uRange;
    };
    for (int i = 0; i < 4000; ++i)
    {
        std::string s = next(2) != 0 ? "-" : "";
        const uint64_t cDigits = 1 + next(18);
        const uint64_t iPoint = next(cDigits + 1);
        for (uint64_t k = 0; k < cDigits; ++k)
        {
            if (k == iPoint)
                s += '.';
            s += static_cast<char>('0' + next(10));
        }
        if (iPoint == cDigits)
            s += '.';
        if (next(2) != 0)
            s += (next(2) != 0 ? "e-" : "e") + std::to_string(next(31));
        literals.push_back(s);
    }
    std::string strBody;
    for (const std::string& s : literals)
        strBody += s + " ";
    const SvxScan scan = ScanBody(strBody);
    ASSERT_EQ(scan.tokens.size(), literals.size() + 2);
    for (size_t i = 0; i < literals.size(); ++i)
    {
        const std::string& s = literals[i];
        const char* pBegin = s.c_str() + (s[0] == '+' ? 1 : 0);
        double dExpected = 0.0;
        std::from_chars(pBegin, s.c_str() + s.size(), dExpected);
        const SvxToken& t = scan.tokens[i + 1];
        ASSERT_EQ(t.iToken, evxTokFloat) << s;
        EXPECT_EQ(std::bit_cast<uint64_t>(t.dNumber), std::bit_cast<uint64_t>(dExpected)) << s;
    }
}

TEST(VRMLScanner, LinesCountEveryLineEndForm)
{
    // LF, CR, LF CR and CR LF are one line end each; LF LF is two.
    const SvxScan scan = ScanBody("a\nb\rc\n\rd\r\ne\n\nf # note\r\ng");
    const int32_t aLines[] = {1, 2, 3, 4, 5, 6, 8, 9};
    ASSERT_EQ(scan.tokens.size(), 9u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(scan.tokens[i].iLine, aLines[i]) << i;
}

TEST(VRMLScanner, StringsCountTheirLineFeedsButNotTheirCarriageReturns)
{
    const SvxScan lf = ScanBody("\"one\ntwo\nthree\" x");
    ASSERT_EQ(lf.tokens.size(), 4u);
    EXPECT_EQ(lf.tokens[1].iLine, 2);
    EXPECT_EQ(lf.tokens[1].text, u"one\ntwo\nthree");
    EXPECT_EQ(lf.tokens[2].iLine, 4);
    const SvxScan cr = ScanBody("\"one\rtwo\rthree\" x");
    ASSERT_EQ(cr.tokens.size(), 4u);
    EXPECT_EQ(cr.tokens[2].iLine, 2);
}

TEST(VRMLScanner, HeaderStateTokens)
{
    const struct
    {
        std::string strBytes;
        const char* pszTokens;
        int32_t iLastLine; // of the token before 382
        int cJams;
    } cases[] = {
        {"#VRML V2.0 utf8\r\nDEF", "258 384 382", 2, 0},
        {"#VRML V2.0 utf8 with a comment\n\rDEF", "258 384 382", 2, 0},
        {"#VRML V1.0 ascii\nDEF", "259 260 260 260 382", 2, 0},
        // The header rules apply wherever the header state is still in force.
        {" #VRML V2.0 utf8\n", "260 258 382", 1, 0},
        {"\n#VRML V2.0 utf8\nDEF", "258 384 382", 2, 1},
        {"\r#VRML V2.0 utf8\nx", "260 258 383:x 382", 2, 0},
        {"#VRML V2.0 utf8", "260 260 260 260 260 260 260 260 260 260 260 260 260 260 260 382", 1, 0},
        // A byte-order mark is one character.
        {"\xEF\xBB\xBF#VRML V2.0 utf8\n", "260 258 382", 1, 0},
        {"", "382", 1, 0},
    };
    for (const auto& c : cases)
    {
        const SvxScan scan = ScanBytes(c.strBytes);
        EXPECT_EQ(Describe(scan), c.pszTokens) << c.strBytes;
        ASSERT_GE(scan.tokens.size(), 1u);
        if (scan.tokens.size() >= 2)
        {
            EXPECT_EQ(scan.tokens[scan.tokens.size() - 2].iLine, c.iLastLine) << c.strBytes;
        }
        EXPECT_EQ(scan.fatalErrors.size(), static_cast<size_t>(c.cJams)) << c.strBytes;
        for (const std::string& s : scan.fatalErrors)
            EXPECT_EQ(s, "flex scanner jammed");
    }
}

TEST(VRMLScanner, UTF8TextArrivesAsUTF16)
{
    const SvxScan scan = ScanBody("\"Gr\xC3\xBC\xC3\x9F"
                                  "e\" \"\xE6\x97\xA5\xE6\x9C\xAC\" \"a\xFF"
                                  "b\xE6\x97\" "
                                  "\"\xF0\x9F\x98\x80\" Gr\xC3\xBC\xC3\x9F"
                                  "e \xC3\xA9t\xC3\xA9");
    ASSERT_EQ(scan.tokens.size(), 8u);
    EXPECT_EQ(scan.tokens[1].text, u"Grüße");
    EXPECT_EQ(scan.tokens[2].text, u"日本");
    // A byte that starts nothing and a cut sequence each give one replacement character.
    EXPECT_EQ(scan.tokens[3].text, u"a\uFFFDb\uFFFD");
    EXPECT_EQ(scan.tokens[4].text, u"\U0001F600");
    // Characters from U+0080 up are letters.
    EXPECT_EQ(scan.tokens[5].iToken, evxTokIdentifier);
    EXPECT_EQ(scan.tokens[5].text, u"Grüße");
    EXPECT_EQ(scan.tokens[6].text, u"été");
}

TEST(VRMLScanner, LongTokensReadWholeAcrossRefills)
{
    const std::string strLong(1000000, 'w');
    const SvxScan scan = ScanBody("\"" + strLong + "\" " + strLong + " 7");
    ASSERT_EQ(scan.tokens.size(), 5u);
    EXPECT_EQ(scan.tokens[1].iToken, evxTokString);
    EXPECT_EQ(scan.tokens[1].text.size(), strLong.size());
    EXPECT_EQ(scan.tokens[2].iToken, evxTokIdentifier);
    EXPECT_EQ(scan.tokens[2].text.size(), strLong.size());
    EXPECT_EQ(scan.tokens[3].iInteger, 7);
}

// A token beyond the buffer's limit ends the input where it stands, with the overflow message, instead of
// growing the buffer without end.
TEST(VRMLScanner, ATokenPastTheLimitEndsTheInput)
{
    const SvxScan scan = ScanBody("x " + std::string(CvxVRMLScanner::kMaxTokenChars + 16, 'w') + " 7");
    EXPECT_EQ(Describe(scan), "258 383:x 382");
    EXPECT_EQ(scan.fatalErrors, std::vector<std::string>{"fatal error - scanner input buffer overflow"});
}

// Every token of a long file comes out the same whichever refill boundary falls inside it: the pattern's
// length is prime to the read size, so each token meets the boundary at some offset.
TEST(VRMLScanner, TokensSplitByRefillsScanAlike)
{
    const std::string strPattern = "-12.5e-1 0x1F\r\n\"\xC3\xBC\\\"\" #c\n\xE6\x97\xA5x 7 ";
    std::string strBody;
    const int cRepeats = 3000;
    for (int i = 0; i < cRepeats; ++i)
        strBody += strPattern;
    const SvxScan scan = ScanBody(strBody);
    ASSERT_EQ(scan.tokens.size(), 1u + 5u * cRepeats + 1u);
    for (int i = 0; i < cRepeats; ++i)
    {
        const SvxToken* t = &scan.tokens[1 + 5 * i];
        ASSERT_EQ(t[0].iToken, evxTokFloat) << i;
        EXPECT_EQ(t[0].dNumber, -1.25) << i;
        ASSERT_EQ(t[1].iInteger, 31) << i;
        ASSERT_EQ(t[2].text, u"ü\"") << i;
        ASSERT_EQ(t[3].text, u"日x") << i;
        ASSERT_EQ(t[4].iInteger, 7) << i;
        ASSERT_EQ(t[4].iLine, 4 + 2 * i) << i;
    }
}

TEST(VRMLScanner, ScanningWithoutAParserOwnsItsStrings)
{
    const std::string strBytes = "#VRML V2.0 utf8\n\"a\" \"b\" name";
    CvxMemoryInputStream stream(strBytes.data(), strBytes.size());
    {
        CvxVRMLScanner scanner(&stream);
        EXPECT_EQ(scanner.Scan(), evxTokVRML97Header);
        EXPECT_EQ(scanner.Scan(), evxTokString);
        EXPECT_EQ(scanner.Scan(), evxTokString);
        EXPECT_EQ(scanner.Scan(), evxTokIdentifier);
        EXPECT_EQ(scanner.Scan(), evxTokEndOfFile);
        EXPECT_EQ(scanner.Line(), 2);
    }
    // Each string was released by the next token and the last one with the scanner: a new object takes the
    // slot they used, and the table does not grow.
    const int32_t cSlots = CvxObjectHandleBase::NumSlots();
    CvxObjectHandleBase h(new CvxObjectString(CvxString(u"probe")));
    EXPECT_EQ(CvxObjectHandleBase::NumSlots(), cSlots);
}

} // namespace
} // namespace Quillomere::Test
