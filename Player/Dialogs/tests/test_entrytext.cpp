// Number entry in dialog fields: typed numbers, the formats a field's number is shown in, and the character
// classes that limit what a field takes.
#include "Dialogs/tests/dialog_fixture.h"

#include "Dialogs/entrytext.h"

#include <bit>

namespace Quillomere::Test
{
namespace
{

TEST(EntryNumbers, TypedNumbersReadHexOrDecimalUpToTheFirstOtherCharacter)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"0x1f", 31},
        {"  12", 12},
        {" 0x1F", 31},
        {"12ab", 12},
        {"abc", 0},
        {"", 0},
        {"   ", 0},
        {"-5", 0},
        {"0x", 0},
        {"0xffffffff", -1},
        {"99999999999", INT32_MAX},
        {"007", 7},
        {nullptr, 0},
    };
    for (auto [psz, i] : cases)
        EXPECT_EQ(ParseEntryNumber(psz), i) << (psz ? psz : "null");
}

TEST(EntryNumbers, FieldNumbersAreFormattedByKindAndDecimals)
{
    // Field 1 an integer, field 2 a real.
    std::vector<uint8_t> ab(kResourceHeaderLength, 0);
    std::vector<uint8_t> item =
        ItemBytes(18, 1, {{kInline | 1, 0}, {kInline | 2, std::bit_cast<uint32_t>(-1234.5678f)}});
    ab.insert(ab.end(), item.begin(), item.end());
    ResourceBlock block(std::move(ab));
    DialogSystem system;
    struct Case
    {
        int32_t iValue;
        int32_t n;
        uint32_t w;
        const char* pszText;
    };
    const Case cases[] = {
        {-42, 1, 0x000, "-42"},          {0, 2, 0x200100, "-1234.57"}, {0, 2, 0x000100, "-1235"},
        {0, 2, 0x300200, "-1.235e+003"}, {-1, 1, 0x300, "FFFFFFFF"},   {0xBEEF, 1, 0x300, "BEEF"},
        {16384, 1, 0x100400, "90.0"}, // a quarter turn
        {-8192, 1, 0x200400, "-45.00"},
    };
    for (const Case& c : cases)
    {
        system.SetItemField(block, 256, 1, c.iValue);
        std::string str = "unchanged";
        EXPECT_TRUE(FormatItemNumber(system, block, 256, c.n, c.w, str)) << std::hex << c.w;
        EXPECT_EQ(str, c.pszText) << std::hex << c.w;
    }
    std::string str = "kept";
    EXPECT_FALSE(FormatItemNumber(system, block, 256, 1, 0x500, str));
    EXPECT_EQ(str, "kept") << "an unknown kind leaves the text as it was";
}

TEST(CharClasses, ClassesAllowRangesAndMapOneRangeOntoAnother)
{
    CharMap map;
    CompileCharClass(kHexCharClass, map);
    EXPECT_EQ(map['b'], 'B');
    EXPECT_EQ(map['f'], 'F');
    EXPECT_EQ(map['g'], 0);
    EXPECT_EQ(map['G'], 0);
    EXPECT_EQ(map['7'], '7');
    EXPECT_EQ(map['C'], 'C');

    CompileCharClass(kRealCharClass, map);
    for (char c : std::string("0123456789+-.eE"))
        EXPECT_EQ(map[static_cast<uint8_t>(c)], c) << c;
    EXPECT_EQ(map[','], 0);
    EXPECT_EQ(map['\''], 0) << "a quoted character is itself, not its quotes";

    CompileCharClass(kDefaultCharClass, map);
    for (int32_t c : {0, 9, 10, 13})
        EXPECT_EQ(map[c], 0) << c;
    EXPECT_EQ(map[0xFF], 0xFF);
    EXPECT_EQ(map[' '], ' ');

    struct Case
    {
        const char* pszClass;
        uint8_t c;
        uint8_t entered;
    };
    const Case cases[] = {
        {"", 0x80, 0x80},                               // an empty class takes everything as itself
        {"Az-a", 'm', 'm'},                             // a range given high to low
        {"A\\x41\\t", 'A', 'A'},                        // escapes
        {"A\\x41\\t", '\t', '\t'},  {"A\\;", ';', ';'}, // an escaped section end
        {"A0-9;Mx0", 'x', '0'},   // a one-character source takes the target's first character
        {"AA-C;Ma-zX-Z", 'm', 0}, // a target outside the allowed characters is not taken
        {"AA-Z;Ma-zA-Z", 'm', 'M'}, {"A0-9;Q", 'x', 'x'}, // an unknown section gives the default class
    };
    for (const Case& c : cases)
    {
        CompileCharClass(c.pszClass, map);
        EXPECT_EQ(map[c.c], c.entered) << c.pszClass << " " << int(c.c);
    }
}

TEST(CharClasses, CharIndexFindsTheFirstPosition)
{
    EXPECT_EQ(CharIndex('B', "0123456789ABCDEF"), 11);
    EXPECT_EQ(CharIndex('g', "0123456789ABCDEF"), -1);
    EXPECT_EQ(CharIndex('\0', "abc"), -1);
}

} // namespace
} // namespace Quillomere::Test
