// The keyword table: its shape, the look-ups by text and by id, the stored record form, id encoding and
// add-in registration.
#include "Rxl/keywords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

using namespace Quillomere;

namespace
{

// Visits the records by index from 0 to Count() - 1 and adds one for each that the predicate
// accepts. The predicate is a template parameter, so a lambda taking a const RxlKeyword& fits.
int CountIf(const RxlKeywordTable& table, auto predicate)
{
    int n = 0;
    for (int i = 0; i < table.Count(); ++i)
        n += predicate(table.Record(i)) ? 1 : 0;
    return n;
}

// Builds a record that registration accepts by default. The name is copied without its terminating
// zero and its length is not checked against the array, so callers must pass a name that fits
// record.name. An id of 0 asks for no particular slot.
RxlKeyword AddInRecord(const char* name, uint16_t id = 0, uint16_t flags = RxlKeywordFlags::kOrdinary)
{
    RxlKeyword record;
    std::copy_n(name, std::char_traits<char>::length(name), record.name.begin());
    record.id = id;
    // The high digit is the number of arguments and the low digit the number of results, so 0x21
    // takes two and gives one, like + in the table.
    record.arity = 0x21;
    record.flags = flags;
    // 0x00 is an integer and 0x01 an object, which suits the call myfn(1, #2) used further down.
    record.argumentTypes = {0x00, 0x01};
    return record;
}

} // namespace

// These totals pin the built-in vocabulary: adding, removing or reflagging a record means updating
// the matching numbers here.
TEST(RxlKeywordTableShape, CountsOfRecordsIdsAndFlags)
{
    const RxlKeywordTable table;
    // Of the 971 records, 707 have opcode ids below 832 and 256 are add-in slots, which leaves 8
    // outside both ranges.
    EXPECT_EQ(table.Count(), 971);
    EXPECT_EQ(CountIf(table, [](const RxlKeyword& r) { return r.id < 832; }), 707);
    EXPECT_EQ(CountIf(table, [](const RxlKeyword& r) { return r.flags == 0x0100; }), 123);
    EXPECT_EQ(CountIf(table, [](const RxlKeyword& r) { return r.flags == 0x0101; }), 18);
    EXPECT_EQ(CountIf(table, [](const RxlKeyword& r) { return r.flags == 0x2100; }), 140);
    EXPECT_EQ(CountIf(table, [](const RxlKeyword& r) { return r.id >= 1024 && r.id < 1280; }), 256);
    EXPECT_EQ(CountIf(table, [](const RxlKeyword& r) { return r.flags == 0x0020; }), 6);
    // Equal neighbours are allowed because one id may have several spellings. The ascending order
    // keeps all the records of an id next to each other.
    for (int i = 1; i < table.Count(); ++i)
        ASSERT_LE(table.Record(i - 1).id, table.Record(i).id) << "record " << i;
}

TEST(RxlKeywordTableShape, OpcodesThatRunWithoutASourceWordHaveNoRecord)
{
    const RxlKeywordTable table;
    for (uint16_t id : {34, 35, 257, 261, 262, 263, 280, 344, 345, 363, 475})
        EXPECT_EQ(table.FindKeywordById(id), -1) << id;
    // The set collapses alternative spellings: 832 - 154 gives 678 distinct opcode ids, so 29 of
    // the 707 opcode records are further spellings of an id already present.
    std::set<uint16_t> ids;
    for (int i = 0; i < table.Count(); ++i)
        if (table.Record(i).id < 832)
            ids.insert(table.Record(i).id);
    EXPECT_EQ(832 - static_cast<int>(ids.size()), 154); // opcode numbers without a record
}

TEST(RxlKeywordTableShape, ArityTypesClassesAndPrecedence)
{
    const RxlKeywordTable table;
    struct Case
    {
        uint16_t id;
        const char* name;
        uint8_t arity;
        int8_t keywordClass;
        uint16_t flags;
        uint8_t resultType;
    };
    // A spelling does not identify a record. "table" stands under 17 and 20, and "=" under 66 with
    // arity 0x21 and under 112 with 0x20, so the look-up here goes by id.
    const Case cases[] = {
        {0, "end", 0x00, 0, 0x0800, 0x00},          {1, "if", 0x10, 1, 0x0000, 0x00},
        {17, "table", 0x11, 17, 0x0000, 0x00},      {20, "table", 0x11, 17, 0x0000, 0x00},
        {18, "break", 0x00, 32, 0x0000, 0x00},      {19, "\"", 0x01, 37, 0x0000, 0x40},
        {21, "alloc", 0x01, 43, 0x0101, 0x61},      {48, "+", 0x21, 0, 0x008B, 0xFF},
        {51, "/", 0x21, 0, 0x0088, 0x00},           {66, "=", 0x21, 0, 0x0097, 0xFF},
        {68, "-", 0x11, 0, 0x0085, 0x00},           {113, "*", 0x11, 0, 0x0083, 0x00},
        {112, "=", 0x20, 0, 0x0020, 0x00},          {141, "counter", 0x11, 0, 0x2100, 0x60},
        {150, "gvar", 0x21, 0, 0x2100, 0x6F},       {168, "sound", 0x40, 0, 0x1000, 0x00},
        {240, "", 0x01, 20, 0x0000, 0x00},          {247, "$", 0x01, 27, 0x0000, 0x00},
        {251, "%", 0x01, 31, 0x0000, 0x00},         {269, "aposrot", 0xA0, 0, 0x0000, 0x00},
        {702, "product", 0x01, 0, 0x0101, 0x41},    {1522, "angle", 0x00, 15, 0x0000, 0x00},
        {1535, "unsigned", 0x00, 38, 0x0000, 0x00},
    };
    for (const Case& c : cases)
    {
        const int index = table.FindKeywordById(c.id);
        // A missing id gives -1, which must not reach Record() as an index, so the test stops here
        // instead of carrying on.
        ASSERT_GE(index, 0) << c.id;
        const RxlKeyword& r = table.Record(index);
        EXPECT_EQ(r.Name(), c.name) << c.id;
        EXPECT_EQ(r.arity, c.arity) << c.id;
        EXPECT_EQ(r.keywordClass, c.keywordClass) << c.id;
        EXPECT_EQ(r.flags, c.flags) << c.id;
        EXPECT_EQ(r.resultType, c.resultType) << c.id;
    }
    // limit(i, i, i): three integer arguments.
    const RxlKeyword& limit = table.Record(table.FindKeywordById(71));
    EXPECT_EQ(limit.ArgumentCount(), 3);
    EXPECT_EQ(limit.argumentTypes[2], 0x00);
    // The entry after the last argument is 0x00, the same code as an integer. Only the argument
    // count tells where the list ends.
    EXPECT_EQ(limit.argumentTypes[3], 0x00);
    // a * b / c groups as a * (b / c): / binds tighter.
    EXPECT_LT(table.Record(table.FindKeywordById(51)).Precedence(),
              table.Record(table.FindKeywordById(50)).Precedence());
}

// The match needs no word boundary: "ifx" gives "if" with length 2. Among equal spellings the
// earlier record is normally taken, so "=" gives 66 and not 112, but "sound" gives 368 although
// 168 has that name too.
TEST(RxlFindKeyword, LongestPrefixFirstRecordWins)
{
    const RxlKeywordTable table;
    struct Case
    {
        const char* text;
        const char* name;
        uint16_t id;
        int length;
    };
    const Case cases[] = {
        {"<=x", "<=", 84, 2},       {"ifx", "if", 1, 2},
        {"ifs", "if", 1, 2},        {"endwhilex", "endwhile", 7, 8},
        {"-1", "-1", 43, 2},        {"=", "=", 66, 1},
        {"+=", "+=", 75, 2},        {"sound(1,2,3,4)", "sound", 368, 5},
        {"then", "then", 3, 4},     {"counter(0)", "counter", 141, 7},
        {"print", "print", 159, 5}, {"-print-", "-print-", 159, 7},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no match can have, so a length that was never written fails the
        // comparison below.
        int length = -1;
        const int index = table.FindKeyword(c.text, 0, &length);
        ASSERT_GE(index, 0) << c.text;
        EXPECT_EQ(table.Record(index).Name(), c.name) << c.text;
        EXPECT_EQ(table.Record(index).id, c.id) << c.text;
        EXPECT_EQ(length, c.length) << c.text;
    }
}

TEST(RxlFindKeyword, SearchingOnFindsTheNextSpellingAndNothingMatchesNothing)
{
    const RxlKeywordTable table;
    int length = 0;
    // The second argument is the record index to start from. Passing the last hit plus one lets a
    // caller turn down a candidate and try the next: "-1" gives the constant 43, then binary minus
    // 49, and a further search gives negation 68.
    const int negOne = table.FindKeyword("-1", 0, &length);
    const int minus = table.FindKeyword("-1", negOne + 1, &length);
    EXPECT_EQ(table.Record(minus).id, 49); // binary minus, then negation after it
    EXPECT_EQ(length, 1);
    EXPECT_EQ(table.Record(table.FindKeyword("-x", minus + 1, &length)).id, 68);

    // "IF" fails where "if" matches, so the comparison is case-sensitive.
    for (const char* text : {"", "@", "Zz", "IF"})
    {
        // A non-zero start value proves that a failed search resets the length to 0 and does not
        // leave the old one behind.
        length = 7;
        EXPECT_EQ(table.FindKeyword(text, 0, &length), -1) << text;
        EXPECT_EQ(length, 0) << text;
    }
    // Unnamed records (literals, procedure calls) never match.
    EXPECT_EQ(table.FindKeyword("", 0, nullptr), -1);
}

// Where an id has several spellings the last record is returned, so text and id look-ups need not
// give the same word: "endwhile" is found as id 7, but id 7 gives back "wend". Likewise "-print-"
// comes back as "print".
TEST(RxlFindKeywordById, LastRecordOfAnIdAndMissingIds)
{
    const RxlKeywordTable table;
    struct Case
    {
        uint16_t id;
        const char* name;
    };
    const Case cases[] = {{3, "endif"},   {7, "wend"},   {18, "break"}, {81, "!="},
                          {100, "bset"},  {101, "bclr"}, {102, "bchg"}, {103, "btst"},
                          {159, "print"}, {1024, "APP"}, {1279, "APP"}, {1535, "unsigned"}};
    for (const Case& c : cases)
    {
        const int index = table.FindKeywordById(c.id);
        ASSERT_GE(index, 0) << c.id;
        EXPECT_EQ(table.Record(index).Name(), c.name) << c.id;
    }
    // The ids cover gaps inside the opcodes (25, 34), the first id past them (832), the first past
    // the add-in slots (1280) and the largest 16-bit value.
    for (uint16_t id : {25, 34, 832, 1000, 1280, 1527, 1536, 65535})
        EXPECT_EQ(table.FindKeywordById(id), -1) << id;
}

TEST(RxlKeywordRecord, TwentySevenBytesRoundTrip)
{
    const RxlKeywordTable table;
    const RxlKeyword& gvar = table.Record(table.FindKeywordById(150));
    std::array<uint8_t, RxlKeyword::kEncodedSize> bytes{};
    gvar.Encode(bytes);
    // The layout is ten name bytes padded with zeros, the id with its low byte first, arity,
    // class, the flags with their low byte first (0x00, 0x21 is 0x2100), the result type and ten
    // argument types: 10 + 2 + 1 + 1 + 2 + 1 + 10 = 27.
    const std::array<uint8_t, 27> expected = {'g',  'v',  'a',  'r',  0,    0, 0, 0, 0, 0, 150, 0, 0x21, 0,
                                              0x00, 0x21, 0x6F, 0x00, 0x01, 0, 0, 0, 0, 0, 0,   0, 0};
    EXPECT_EQ(bytes, expected);
    const RxlKeyword back = RxlKeyword::Decode(bytes);
    EXPECT_EQ(back.Name(), "gvar");
    EXPECT_EQ(back.id, 150);
    EXPECT_EQ(back.flags, 0x2100);
    EXPECT_EQ(back.argumentTypes, gvar.argumentTypes);
}

// In the two-byte form the first byte is 251 plus the id's high byte and the second is its low
// byte. Id 511 is 0x1FF, giving 252 and 255.
TEST(RxlKeywordIds, WrittenAsOneOrTwoBytes)
{
    struct Case
    {
        uint16_t id;
        int count;
        uint8_t first;
        uint8_t second;
    };
    // For 1520 (0x5F0) the sum 251 + 5 is 256, which wraps to 0 in a byte. That first byte equals
    // the encoding of id 0, so only the returned count tells the two apart.
    const Case cases[] = {{0, 1, 0, 0},       {251, 1, 251, 0},  {256, 2, 252, 0},  {511, 2, 252, 255},
                          {512, 2, 253, 0},   {768, 2, 254, 0},  {1024, 2, 255, 0}, {1279, 2, 255, 255},
                          {1520, 2, 0, 0xF0}, {1535, 2, 0, 0xFF}};
    for (const Case& c : cases)
    {
        std::array<uint8_t, 2> out{};
        EXPECT_EQ(EncodeKeywordId(c.id, out), c.count) << c.id;
        EXPECT_EQ(out[0], c.first) << c.id;
        if (c.count == 2)
        {
            EXPECT_EQ(out[1], c.second) << c.id;
        }
    }
}

TEST(RxlAddInKeywords, RegistrationResultsAndSlots)
{
    RxlKeywordTable table;
    EXPECT_EQ(table.RegisterAppKeyword(AddInRecord("myfn")), 1024);
    EXPECT_EQ(table.RegisterAppKeyword(AddInRecord("wanted", 1030, 0x2100)), 1030);
    // The fallback is 1025 because "myfn" already holds 1024.
    EXPECT_EQ(table.RegisterAppKeyword(AddInRecord("taken", 1030)),
              1025); // 1030 is in use: the first free one
    EXPECT_EQ(table.RegisterAppKeyword(AddInRecord("myfn")), RxlRegisterResult::kNameTaken);
    EXPECT_EQ(table.RegisterAppKeyword(AddInRecord("if")), RxlRegisterResult::kNameTaken);
    // Free slots carry the name "APP" themselves, so an add-in cannot take it.
    EXPECT_EQ(table.RegisterAppKeyword(AddInRecord("APP")), RxlRegisterResult::kNameTaken);
    // 0x008B are the flags of the + operator and 0x0800 those of "end". Both are refused, while
    // 0x2100 was accepted above.
    EXPECT_EQ(table.RegisterAppKeyword(AddInRecord("op", 0, 0x008B)), RxlRegisterResult::kWrongFlags);
    EXPECT_EQ(table.RegisterAppKeyword(AddInRecord("stop2", 0, 0x0800)), RxlRegisterResult::kWrongFlags);
    RxlKeyword classed = AddInRecord("classed");
    // A class other than 0 is refused even when name and flags are acceptable; 1 is the class of
    // "if".
    classed.keywordClass = 1;
    EXPECT_EQ(table.RegisterAppKeyword(classed), RxlRegisterResult::kWrongClass);

    // The compiler now matches the new word; the decompiler finds it by id.
    int length = 0;
    const int found = table.FindKeyword("myfn(1, #2)", 0, &length);
    ASSERT_GE(found, 0);
    EXPECT_EQ(table.Record(found).id, 1024);
    EXPECT_EQ(table.Record(found).arity, 0x21);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(table.Record(table.FindKeywordById(1030)).Name(), "wanted");

    // The argument is a slot number, not an id: slot 0 is id 1024. The slot's record is not
    // removed but turned back into the "APP" placeholder, so the id can still be found while the
    // word no longer matches.
    EXPECT_EQ(table.UnregisterAppKeyword(0), 0);
    EXPECT_EQ(table.FindKeyword("myfn", 0, &length), -1);
    const RxlKeyword& back = table.Record(table.FindKeywordById(1024));
    EXPECT_EQ(back.Name(), "APP");
    EXPECT_EQ(back.flags, 0x0800);
    EXPECT_EQ(back.arity, 0);
    // Slot numbers are taken modulo 256.
    EXPECT_EQ(table.UnregisterAppKeyword(256 + 6), 0);
    // 262 modulo 256 is 6, the slot of id 1030, so this removes "wanted".
    EXPECT_EQ(table.Record(table.FindKeywordById(1030)).Name(), "APP");
}

TEST(RxlAddInKeywords, NoFreeSlotWhenAllAreTaken)
{
    RxlKeywordTable table;
    // Each name has to be different, or registration would stop at kNameTaken before the slots run
    // out. The expected ids show that the lowest free slot is handed out first.
    for (int n = 0; n < RxlKeywordTable::kAppSlots; ++n)
    {
        const std::string name = "fn" + std::to_string(n);
        ASSERT_EQ(table.RegisterAppKeyword(AddInRecord(name.c_str())), 1024 + n);
    }
    EXPECT_EQ(table.RegisterAppKeyword(AddInRecord("onemore")), RxlRegisterResult::kNoFreeSlot);
    EXPECT_EQ(table.UnregisterAppKeyword(17), 0);
    // The slot just released is the only free one, so the new word gets 1041.
    EXPECT_EQ(table.RegisterAppKeyword(AddInRecord("onemore")), 1024 + 17);
    // Every table starts from the constant vocabulary.
    EXPECT_EQ(RxlKeywordTable().Record(RxlKeywordTable().FindKeywordById(1024)).Name(), "APP");
}
