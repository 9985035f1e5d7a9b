// The text form's lexical layer: names, white space and comments, numbers in the forms the writer gives
// them, strings with their escapes and continuations, characters, skipping, and the text forms of strings.
#include "SceneStore/scenetext.h"

#include "Core/base/numfmt.h"
#include "Core/io/archive.h"
#include "Core/io/stream.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace Quillomere
{
namespace
{

// A scanner over a copy of a text held in memory.
struct SvxScan
{
    // Inside the constructor's initializer list the plain name strText means the parameter, which
    // has already been moved from; this->strText names the member, so the stream gets the address
    // and size of the text that stays alive with the object.
    explicit SvxScan(std::string strText)
        : strText(std::move(strText)), stream(this->strText.data(), this->strText.size()), scanner(stream)
    {
    }
    // Declared in this order because members are built in it: the stream points into strText and
    // the scanner reads from the stream. With the stream first, it would take the data of a string
    // not yet constructed. The text must stay unchanged while the scanner is in use.
    std::string strText;
    CvxMemoryInputStream stream;
    CvxSceneTextScanner scanner;
};

// The code of the XvxArchive that fn throws, with its text; -1 when it throws none.
struct SvxFailure
{
    int32_t iCode = -1;
    std::string strText;
};

// Runs fn once. Only an XvxArchive is turned into a result; any other exception passes through and
// fails the calling test.
SvxFailure Failure(const std::function<void()>& fn)
{
    SvxFailure failure;
    try
    {
        fn();
    }
    catch (const XvxArchive& x)
    {
        failure.iCode = x.Error();
        failure.strText = x.strDescription().Latin1();
    }
    return failure;
}

std::u16string U16(const CvxConstantString& s)
{
    // Building a std::u16string from a null pointer is undefined even for length 0, so an empty
    // literal stands in when String() is null. Passing the length keeps NUL characters inside the
    // string.
    return std::u16string(s.String() != nullptr ? s.String() : u"", static_cast<size_t>(s.Length()));
}

// Reads one string value from the start of the text and ignores what follows it. An XvxArchive
// passes through to the caller, so the tests of malformed text wrap this call in Failure.
std::u16string ReadString(const std::string& strText)
{
    SvxScan scan(strText);
    CvxString str;
    scan.scanner.ReadString(str);
    return U16(str);
}

// The writer's output for one string. cDepth sets the indentation of continuation lines, which
// begin with cDepth + 2 tabs: two at depth 0, four at depth 2.
std::string Written(const std::u16string& s, int32_t cDepth = 0)
{
    CvxMemoryOutputStream out;
    TvxWriteSceneString(out, CvxConstantString(s.data(), static_cast<int32_t>(s.size())), cDepth);
    return out.Data();
}

TEST(SceneTextNames, NamesEndAtAColonOrASpaceAndSkipWhiteSpaceAndComments)
{
    using namespace std::string_literals;
    // The s suffix matters: a plain literal would end at the NUL, and the last name, X, would
    // never be reached. The NUL counts as white space here, as do the vertical tab and form feed,
    // while the colons inside the comment end no name.
    SvxScan scan("World: \n{ \n\t// a comment: with a colon\r\n\tName:\"Demo\"\v\fTree\tEntity\rID\0X "s);
    EXPECT_EQ(scan.scanner.ReadName(), "World");
    EXPECT_EQ(scan.scanner.ReadName(), "{");
    EXPECT_EQ(scan.scanner.ReadName(), "Name");
    CvxString str;
    scan.scanner.ReadString(str);
    EXPECT_EQ(U16(str), u"Demo");
    EXPECT_EQ(scan.scanner.ReadName(), "Tree");
    EXPECT_EQ(scan.scanner.ReadName(), "Entity");
    EXPECT_EQ(scan.scanner.ReadName(), "ID");
    EXPECT_EQ(scan.scanner.ReadName(), "X");
}

TEST(SceneTextNames, ASlashThatBeginsNoCommentBelongsToTheNextItem)
{
    // The scanner has to see the character after a slash to know whether a comment begins. Before
    // x it does not, so the slash becomes part of the name; the last slash has nothing after it,
    // which gives code 7.
    SvxScan scan("/x: //y\n/");
    EXPECT_EQ(scan.scanner.ReadName(), "/x");
    EXPECT_EQ(Failure([&] { scan.scanner.ReadName(); }).iCode, 7);
}

TEST(SceneTextNames, TheEndOfTheFileBeforeOrInsideANameIsReported)
{
    for (const char* pszText : {"", "   ", "// only a comment", "}", "World"})
    {
        SCOPED_TRACE(pszText);
        SvxScan scan(pszText);
        const SvxFailure failure = Failure([&] { scan.scanner.ReadName(); });
        EXPECT_EQ(failure.iCode, 7);
        EXPECT_EQ(failure.strText, "Unexpected end of file found");
    }
    // A name needs a character after it to end it: "}" at the very end of the text is reported
    // above, but with a line feed behind it the same name is read.
    SvxScan scan("}\n");
    EXPECT_EQ(scan.scanner.ReadName(), "}");
}

TEST(SceneTextNumbers, IntegersReadAsTheStreamConversionReadsThem)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"12 ", 12},
        {"  -7\n", -7},
        {"+5 ", 5},
        {"2147483647 ", 2147483647},
        {"-2147483648 ", INT32_MIN},
        {"// c\n 42 ", 42},
        {"0007 ", 7},
        {"12abc", 12},
    };
    for (const auto& [pszText, iValue] : cases)
    {
        SCOPED_TRACE(pszText);
        SvxScan scan(pszText);
        EXPECT_EQ(scan.scanner.ReadInt(), iValue);
    }
    // ReadByte keeps the low eight bits of the number and does not reject it: 300 - 256 = 44.
    SvxScan scan("300 ");
    EXPECT_EQ(scan.scanner.ReadByte(), 44);
}

TEST(SceneTextNumbers, TextThatIsNoNumberEndsTheReadWithAnError)
{
    // A sign must have a digit directly after it, so "- 1" is no number. The two long values lie
    // one step outside the int32_t range. Text with nothing but white space gives 7, the end of
    // the file, and not 4.
    const std::pair<const char*, int32_t> cases[] = {
        {"abc ", 4}, {"- 1", 4}, {"2147483648 ", 4}, {"-2147483649 ", 4}, {"} ", 4}, {"   ", 7}, {"", 7},
    };
    for (const auto& [pszText, iCode] : cases)
    {
        SCOPED_TRACE(pszText);
        SvxScan scan(pszText);
        const SvxFailure failure = Failure([&] { scan.scanner.ReadInt(); });
        EXPECT_EQ(failure.iCode, iCode);
        if (iCode == 4)
        {
            EXPECT_EQ(failure.strText, "Expecting a number value after token.");
        }
    }
}

TEST(SceneTextNumbers, FloatsAndDoublesReadTheWritersForms)
{
    // Exponents of three digits are accepted as well as short ones. A value too small for a
    // double, such as 1e-400, reads as zero without an error, unlike one too large.
    const std::pair<const char*, double> cases[] = {
        {"0.1 ", 0.1},
        {"1.23457e+006 ", 1234570.0},
        {"1e+010 ", 1e10},
        {"-2.5e-005 ", -2.5e-5},
        {".5 ", 0.5},
        {"7 ", 7.0},
        {"1E3 ", 1000.0},
        {"1e-400 ", 0.0},
        {"1.7976931348623157e+308 ", std::numeric_limits<double>::max()},
        {"4.9406564584124654e-324 ", std::numeric_limits<double>::denorm_min()},
    };
    for (const auto& [pszText, dValue] : cases)
    {
        SCOPED_TRACE(pszText);
        SvxScan scan(pszText);
        EXPECT_EQ(scan.scanner.ReadDouble(), dValue);
        // The largest double has no float counterpart, so it is left out here. The smallest one
        // stays in, since the cast makes it 0 and ReadFloat has to agree.
        if (std::fabs(dValue) <= std::numeric_limits<float>::max())
        {
            SvxScan scanFloat(pszText);
            EXPECT_EQ(scanFloat.scanner.ReadFloat(), static_cast<float>(dValue));
        }
    }
}

TEST(SceneTextNumbers, InfinitiesAndNaNsReadInTheFormTheWriterGivesThem)
{
    const double dInf = std::numeric_limits<double>::infinity();
    for (double d : {dInf, -dInf})
    {
        SvxScan scan(CvxFormatShortest(d) + " ");
        EXPECT_EQ(scan.scanner.ReadDouble(), d);
    }
    // A NaN compares unequal to everything, itself included, so the class and the sign bit are
    // checked in place of the value.
    for (const char* pszText : {"1.#QNAN ", "-1.#QNAN ", "1.#IND "})
    {
        SvxScan scan(pszText);
        const float f = scan.scanner.ReadFloat();
        EXPECT_TRUE(std::isnan(f));
        EXPECT_EQ(std::signbit(f), pszText[0] == '-');
    }
    // The exponent marker needs at least one digit after it, and overflow is an error for either
    // sign.
    for (const char* pszText : {"1.#XYZ ", "1e ", "1e+ ", "1e400 ", "-1e400 "})
    {
        SCOPED_TRACE(pszText);
        SvxScan scan(pszText);
        EXPECT_EQ(Failure([&] { scan.scanner.ReadDouble(); }).iCode, 4);
    }
    // Within the range of a double but above the largest float, about 3.4028e38, so the limit is
    // that of the type asked for.
    SvxScan scan("3.5e38 ");
    EXPECT_EQ(Failure([&] { scan.scanner.ReadFloat(); }).iCode, 4);
}

TEST(SceneTextNumbers, ShortestFormsReadBackToTheSameBits)
{
    // The seed is fixed and the standard defines this generator's sequence, so a failure can be
    // repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i)
    {
        const uint64_t uBits = (uint64_t{random()} << 32) | random();
        const double d = std::bit_cast<double>(uBits);
        const float f = std::bit_cast<float>(static_cast<uint32_t>(uBits));
        // NaNs are left out because their text form has no place for the payload bits. Infinities,
        // subnormals and both zeros remain.
        if (!std::isnan(d))
        {
            SvxScan scan(CvxFormatShortest(d) + " ");
            // Comparing bits also tells -0 from +0, which == would accept as equal.
            EXPECT_EQ(std::bit_cast<uint64_t>(scan.scanner.ReadDouble()), uBits) << CvxFormatShortest(d);
        }
        if (!std::isnan(f))
        {
            SvxScan scan(CvxFormatShortest(f) + " ");
            EXPECT_EQ(std::bit_cast<uint32_t>(scan.scanner.ReadFloat()), std::bit_cast<uint32_t>(f));
        }
    }
}

TEST(SceneTextStrings, EscapesReadAsTheirCharacters)
{
    // An octal escape is a number in base 8, so \012 is 10, a line feed. A hexadecimal one runs on
    // while hexadecimal digits follow, so Z ends \x263a. An unknown escape gives the character
    // itself, a raw line feed is kept, a plus sign joins the next quoted piece, and the byte E9
    // reads as the Latin-1 character U+00E9.
    const std::pair<const char*, std::u16string> cases[] = {
        {"\"abc\" ", u"abc"},
        {"\"\" ", u""},
        {"\"\\a\\b\\f\\n\\r\\t\\v\" ", u"\a\b\f\n\r\t\v"},
        {"\"\\\"\\'\\\\\" ", u"\"'\\"},
        {"\"\\0\" ", std::u16string(1, u'\0')},
        {"\"\\012x\" ", u"\nx"},
        {"\"\\x41\\xff\\x263a\" ", u"A\u00ff\u263a"},
        {"\"\\x263aZ\" ", u"\u263aZ"},
        {"\"\\q\" ", u"q"},
        {"\"raw\nbreak\" ", u"raw\nbreak"},
        {"\"a\\n\"+\n\t\t\t\"b\" ", u"a\nb"},
        {"\"one\"+\"two\"+ // comment\n \"three\" ", u"onetwothree"},
        {"\"\xe9\" ", u"\u00e9"},
    };
    for (const auto& [pszText, strValue] : cases)
    {
        SCOPED_TRACE(pszText);
        EXPECT_EQ(ReadString(pszText), strValue);
    }
}

TEST(SceneTextStrings, MalformedStringsAreReported)
{
    // A backslash before a tab or vertical tab gives 17, before a line feed or carriage return 18.
    // The complete "abc" with nothing behind it still gives 7, because the scanner must look past
    // the closing quote for a plus sign.
    const std::tuple<const char*, int32_t, const char*> cases[] = {
        {"abc ", 4, "Expecting string value after token."},
        {"\"a\\\tb\" ", 17, "Invalid character in string."},
        {"\"a\\\x0b\" ", 17, "Invalid character in string."},
        {"\"a\\\nb\" ", 18, "Invalid linefeed in string."},
        {"\"a\\\rb\" ", 18, "Invalid linefeed in string."},
        {"\"\\xg\" ", 17, "Invalid character in string."},
        {"\"abc", 7, "Unexpected end of file found"},
        {"\"abc\\", 7, "Unexpected end of file found"},
        {"\"abc\"", 7, "Unexpected end of file found"},
        {"\"abc\"+", 7, "Unexpected end of file found"},
        {"\"abc\"+x", 4, "Expecting string value after token."},
    };
    for (const auto& [pszText, iCode, pszMessage] : cases)
    {
        SCOPED_TRACE(pszText);
        const std::string strText = pszText;
        const SvxFailure failure = Failure([&] { ReadString(strText); });
        EXPECT_EQ(failure.iCode, iCode);
        EXPECT_EQ(failure.strText, pszMessage);
    }
}

TEST(SceneTextStrings, TheWriterEscapesAsTheTableSays)
{
    // U+00FE goes out as a raw byte, but U+00FF is escaped. Escapes carry no leading zeros, so
    // unescaped digits after one would merge with it: \x1 and 9 would read back as \x19. In the
    // U+00FF, a, b case the escape of a is itself hexadecimal, so b must be escaped as well; g
    // ends such a run. A line feed at the end starts no continuation line.
    const std::pair<std::u16string, std::string> cases[] = {
        {u"abc", "\"abc\" "},
        {u"", "\"\" "},
        {u"\a\b\t\v\f\r", "\"\\a\\b\\t\\v\\f\\r\" "},
        {u"\"'\\", "\"\\\"\\'\\\\\" "},
        {u"a\u00ffz\u263a", "\"a\\xffz\\x263a\" "},
        {std::u16string(1, u'\0') + u"z", "\"\\x0z\" "},
        {u"\x1f\u00fe", "\"\\x1f\xfe\" "},
        {u"trailing\n", "\"trailing\\n\" "},
        // A hexadecimal digit right after a hexadecimal escape is escaped too, so the escape ends there.
        {u"\u00ffab", "\"\\xff\\x61\\x62\" "},
        {u"\u00ffgA", "\"\\xffgA\" "},
        {u"\x01"
         u"9",
         "\"\\x1\\x39\" "},
    };
    for (const auto& [strValue, strText] : cases)
    {
        SCOPED_TRACE(strText);
        EXPECT_EQ(Written(strValue), strText);
        EXPECT_EQ(ReadString(strText), strValue);
    }
}

TEST(SceneTextStrings, ALineFeedInsideAStringContinuesItOnAnIndentedLine)
{
    EXPECT_EQ(Written(u"a\nb"), "\"a\\n\"+\n\t\t\"b\" ");
    EXPECT_EQ(Written(u"a\nb\nc", 2), "\"a\\n\"+\n\t\t\t\t\"b\\n\"+\n\t\t\t\t\"c\" ");
    // The line break and tabs stand between the quoted pieces, so they do not become part of the
    // value.
    EXPECT_EQ(ReadString(Written(u"a\nb\nc", 2)), u"a\nb\nc");
}

TEST(SceneTextStrings, AnyStringReadsBackAsItWasWritten)
{
    // Strings drawn from the characters that need care: controls, quotes, hex digits, line feeds, Latin-1,
    // and characters beyond it.
    using namespace std::string_literals;
    // Without the s suffix the leading NUL would leave the alphabet empty, and the modulo below
    // would divide by zero.
    const std::u16string alphabet = u"\0\a\n\r\t\x1f\"'\\0a9fFgxz+/ \u00fe\u00ff\u0100\u263a\uffff"s;
    std::mt19937 random(11);
    for (int i = 0; i < 500; ++i)
    {
        std::u16string s;
        const size_t n = random() % 12;
        for (size_t k = 0; k < n; ++k)
            s.push_back(alphabet[random() % alphabet.size()]);
        EXPECT_EQ(ReadString(Written(s, static_cast<int32_t>(random() % 4))), s);
    }
}

TEST(SceneTextStrings, TheCoresOwnEscapedTextReadsBackAsAStringValue)
{
    // CvxString::ExpandEscapes delimits its four-digit hexadecimal escapes the same way (a hexadecimal digit
    // after one is escaped too), so its text between quotes reads back through the scene scanner. (It ends
    // its text at a NUL character, so the strings here hold none.)
    using namespace std::string_literals;
    const std::u16string alphabet = u"\x01\a\n\r\t\x1f\"'\\0a9fFgxz \u00e9\u00ff"s;
    std::mt19937 random(13);
    for (int i = 0; i < 300; ++i)
    {
        std::u16string s;
        const size_t n = random() % 10;
        for (size_t k = 0; k < n; ++k)
            s.push_back(alphabet[random() % alphabet.size()]);
        const CvxString strEscaped =
            CvxString(CvxConstantString(s.data(), static_cast<int32_t>(s.size()))).ExpandEscapes();
        // The closing space lets the scanner see that no plus sign follows; without it the read
        // would end in the end-of-file error.
        EXPECT_EQ(ReadString("\"" + strEscaped.Latin1() + "\" "), s);
    }
}

TEST(SceneTextCharacters, QuotedCharactersAndTheirEscapes)
{
    const std::pair<const char*, char16_t> cases[] = {
        {"'a' ", u'a'}, {" '\\n' ", u'\n'}, {"'\\x263a' ", u'\u263a'}, {"'\\'' ", u'\''}, {"'\\q' ", u'#'},
    };
    for (const auto& [pszText, c] : cases)
    {
        SCOPED_TRACE(pszText);
        SvxScan scan(pszText);
        // The preset shows in the \q case: an unknown escape leaves the caller's value untouched,
        // where the same escape in a string gives q.
        char16_t value = u'#';
        scan.scanner.ReadChar(value);
        EXPECT_EQ(value, c);
    }
    const std::tuple<const char*, int32_t, const char*> failures[] = {
        {"a ", 4, "Expecting a character value after token."},
        {"'ab' ", 4, "Expecting a character value after token."},
        {"'\\\t' ", 17, "Invalid character value."},
        {"'\\\n' ", 18, "Invalid linefeed in character value."},
        {"'a", 7, "Unexpected end of file found"},
    };
    for (const auto& [pszText, iCode, pszMessage] : failures)
    {
        SCOPED_TRACE(pszText);
        SvxScan scan(pszText);
        char16_t value = 0;
        const SvxFailure failure = Failure([&] { scan.scanner.ReadChar(value); });
        EXPECT_EQ(failure.iCode, iCode);
        EXPECT_EQ(failure.strText, pszMessage);
    }
    for (char16_t c : {u'a', u'\'', u'\\', u'\0', u'\n', u'\u263a'})
    {
        CvxMemoryOutputStream out;
        TvxWriteSceneChar(out, c);
        SvxScan scan(out.Data());
        // Preset to a character that is not among those written, so a read that stores nothing is
        // noticed.
        char16_t value = u'#';
        scan.scanner.ReadChar(value);
        EXPECT_EQ(value, c);
    }
}

TEST(SceneTextSkipping, ItemsAndListsAreSkippedWhole)
{
    // Four items come before the number: a string, a character, a whole nested list and a word
    // with its colon. Braces inside quotes do not count towards the nesting.
    SvxScan scan("\"a } b\" 'x' { a { \"}\" '}' } } word: 12 Next: ");
    scan.scanner.SkipItem();
    scan.scanner.SkipItem();
    scan.scanner.SkipItem();
    scan.scanner.SkipItem();
    EXPECT_EQ(scan.scanner.ReadInt(), 12);
    EXPECT_EQ(scan.scanner.ReadName(), "Next");

    // SkipList starts after the list's opening brace, so it stops behind the first closing brace
    // that has no partner in the text, here the one before After.
    SvxScan rest("a: \"{\" { { } } 'q' } After: ");
    rest.scanner.SkipList();
    EXPECT_EQ(rest.scanner.ReadName(), "After");
}

TEST(SceneTextSkipping, TheEndOfTheFileWhileSkippingIsReported)
{
    for (const char* pszText : {"", "word", "\"open", "{ a { b } "})
    {
        SCOPED_TRACE(pszText);
        SvxScan scan(pszText);
        EXPECT_EQ(Failure([&] { scan.scanner.SkipItem(); }).iCode, 7);
        // A fresh scanner, as the first has already run to the end of its text.
        SvxScan scanList(pszText);
        EXPECT_EQ(Failure([&] { scanList.scanner.SkipList(); }).iCode, 7);
    }
}

TEST(SceneTextSkipping, ListsTooDeepToSkipAreRefused)
{
    // One opening brace more than the limit and no closing ones. Code 15 instead of 7 shows that
    // the depth check stops the skipping before the end of the text does.
    const std::string strDeep(kSceneMaxListDepth + 1, '{');
    std::string strText;
    for (char c : strDeep)
        strText += std::string(1, c) + " ";
    SvxScan scan(strText);
    EXPECT_EQ(Failure([&] { scan.scanner.SkipList(); }).iCode, 15);
}

} // namespace
} // namespace Quillomere
