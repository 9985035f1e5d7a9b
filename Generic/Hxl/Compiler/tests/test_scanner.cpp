// The scanner: the token rules in their priority, line counting, literal values, the alphabet of other
// scripts, and the end of the token stream.
#include "Hxl/Compiler/tests/textsource.h"

#include "Hxl/Compiler/parsenode.h"

#include "hxlparse.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

// One token as "name", "name=value" for a literal or "name:text" for a name.
std::string Describe(int32_t iToken, const SvxParserLValue& value)
{
    std::ostringstream os;
    os << CvxHXLParser::TokenName(iToken);
    const CvxParseNode* pNode = value.pNode;
    if (const auto* p = dynamic_cast<const CvxParseLiteralInt*>(pNode))
        os << '=' << p->Value();
    else if (const auto* p = dynamic_cast<const CvxParseLiteralDouble*>(pNode))
        os << '=' << p->Value();
    else if (const auto* p = dynamic_cast<const CvxParseLiteralString*>(pNode))
        os << '=' << p->Value().UTF8();
    else if (const auto* p = dynamic_cast<const CvxParseIDUnresolved*>(pNode))
        os << ':' << p->Name().UTF8();
    return os.str();
}

// Every token up to tokENDOFFILE, which is left out; the lines of the tokens in *paLines.
std::vector<std::string> Tokens(const std::u16string& text, std::vector<int32_t>* paLines = nullptr)
{
    Quillomere::Test::SvxParse parse(text);
    std::vector<std::string> a;
    for (int i = 0; i < 1000; ++i)
    {
        const int32_t iToken = parse.scanner.Scan();
        if (iToken == tokENDOFFILE || iToken == 0)
            break;
        a.push_back(Describe(iToken, parse.parser.CurrentValue()));
        if (paLines != nullptr)
            paLines->push_back(parse.parser.CurrentValue().iLine);
    }
    return a;
}

using Tokens_t = std::vector<std::string>;

TEST(Scanner, CommentsEndWithALineBreak)
{
    EXPECT_EQ(Tokens(u"a//b\n"), (Tokens_t{"tokID:a"}));
    EXPECT_EQ(Tokens(u"a//b"), (Tokens_t{"tokID:a", "'/'", "'/'", "tokID:b"}));
    EXPECT_EQ(Tokens(u"/* x */"), (Tokens_t{"'/'", "'*'", "tokID:x", "'*'", "'/'"}));
}

TEST(Scanner, LineBreaksOfEveryKindCountOneLine)
{
    std::vector<int32_t> aLines;
    Tokens(u"a\r\nb\n\rc\r\rd\ne//x\r\nf", &aLines);
    EXPECT_EQ(aLines, (std::vector<int32_t>{1, 2, 3, 5, 6, 7}));
}

TEST(Scanner, NumbersAreConvertedAndSaturated)
{
    const std::pair<const char16_t*, const char*> aCases[] = {
        {u"0x7fffffff", "tokINTLIT=2147483647"},
        {u"0xffffffff", "tokINTLIT=-1"},
        {u"0x1ffffffff", "tokINTLIT=-1"},
        {u"017", "tokINTLIT=15"},
        {u"017.5", "tokFLOATLIT=17.5"},
        {u"1.", "tokFLOATLIT=1"},
        {u"99999999999", "tokINTLIT=2147483647"},
        {u"08", "tokINTLIT=8"},
        {u"010", "tokINTLIT=8"},
        {u"0", "tokINTLIT=0"},
        {u"2.5e-3", "tokFLOATLIT=0.0025"},
        {u"1.0e999", "tokFLOATLIT=inf"},
        {u"\x0663\xFF13", "tokINTLIT=33"},
    };
    for (const auto& [pszText, pszToken] : aCases)
        EXPECT_EQ(Tokens(pszText), (Tokens_t{pszToken})) << pszToken;
    EXPECT_EQ(Tokens(u"1e5"), (Tokens_t{"tokINTLIT=1", "tokID:e5"}));
    EXPECT_EQ(Tokens(u".5"), (Tokens_t{"'.'", "tokINTLIT=5"}));
}

TEST(Scanner, CharactersStringsAndQuotedNames)
{
    Quillomere::Test::SvxParse parse(u"'\\x41' '\\n' '\\0' '\\q' 'a' '\\0101'");
    for (const int32_t iValue : std::initializer_list<int32_t>{65, 10, 0, 'q', 'a', 65})
    {
        EXPECT_EQ(parse.scanner.Scan(), tokCHARLIT);
        const auto* pChar = dynamic_cast<const CvxParseLiteralChar*>(parse.parser.CurrentValue().pNode);
        ASSERT_NE(pChar, nullptr);
        EXPECT_EQ(pChar->Value(), iValue);
    }
    EXPECT_EQ(Tokens(u"'ab'"), (Tokens_t{"tokID:'ab'"}));
    // A hexadecimal escape runs as far as hexadecimal digits go: \x41b is one character.
    EXPECT_EQ(Tokens(u"\"it\\'s\" \"a\\x41g\" \"\\101\" \"\\x41b\""),
              (Tokens_t{"tokSTRINGLIT=it's", "tokSTRINGLIT=aAg", "tokSTRINGLIT=101", "tokSTRINGLIT=\u041b"}));
    // No literal spans a line, and a quote of the other kind must be escaped.
    EXPECT_EQ(Tokens(u"\"a\nb\"").front(), "'\"'");
    EXPECT_EQ(Tokens(u"\"a'b\"").front(), "'\"'");
}

TEST(Scanner, KeywordsOperatorsAndNames)
{
    EXPECT_EQ(Tokens(u"while While vector2d ignore goto"),
              (Tokens_t{"tokWHILE", "tokID:While", "tokVECTOR2D", "tokIGNORE", "tokGOTO"}));
    EXPECT_EQ(Tokens(u"<<= ->* ... :: a=b"), (Tokens_t{"tokLSHIFTASSIGN", "tokPOINTSTOSTAR", "tokELLIPSIS",
                                                       "tokSCOPE", "tokID:a", "'='", "tokID:b"}));
    // é is a character of its own, Ж and the digits of other scripts stand in names.
    const std::vector<std::string> aAccent = Tokens(u"ab\u00e9c");
    ASSERT_EQ(aAccent.size(), 3u);
    EXPECT_EQ(aAccent[0], "tokID:ab");
    EXPECT_EQ(aAccent[2], "tokID:c");
    EXPECT_EQ(Tokens(u"a\u0416\u0663"), (Tokens_t{"tokID:a\u0416\u0663"}));
}

TEST(Scanner, TheStreamEndsOnceAndStaysEnded)
{
    Quillomere::Test::SvxParse parse(u"x");
    EXPECT_EQ(parse.scanner.Scan(), tokID);
    EXPECT_EQ(parse.scanner.Scan(), tokENDOFFILE);
    EXPECT_EQ(parse.scanner.Scan(), 0);
    EXPECT_EQ(parse.scanner.Scan(), 0);
}

TEST(Scanner, ASourceEndsAtItsFirstZeroAndIsNotCut)
{
    EXPECT_EQ(Tokens(std::u16string(u"a b\0c", 5)), (Tokens_t{"tokID:a", "tokID:b"}));
    // A name and a comment line much longer than one read of the source.
    const std::u16string strLong(40000, u'x');
    EXPECT_EQ(Tokens(strLong + u" y"), (Tokens_t{"tokID:" + std::string(40000, 'x'), "tokID:y"}));
    std::vector<int32_t> aLines;
    Tokens(u"//" + strLong + u"\nz", &aLines);
    EXPECT_EQ(aLines, (std::vector<int32_t>{2}));
}

} // namespace
} // namespace Quillomere
