// The string functions: agreement with the C library, null strings, copies cut to their destination's
// storage, and the number conversions with their format texts.
#include "Rxl/tests/io_fixture.h"

#include "Rxl/interpreter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <optional>

using namespace Quillomere;

namespace
{

class RxlStrings : public Test::RxlIoTest
{
protected:
    RxlValue Top() const { return rxl.Get(0); }
    // The text a string result points at, or nothing for a null string.
    std::optional<std::string> TopText() const
    {
        const RxlValue v = Top();
        if (v.payload == 0)
            return std::nullopt;
        return std::string(reinterpret_cast<const char*>(arena.Host(static_cast<EAddr>(v.payload))));
    }
    // A destination of its own: `skycol` then references it, `room` bytes before the end of a block.
    uint8_t* Destination(uint32_t room)
    {
        const EAddr block = EngineAlloc(arena, 200);
        destination = block + EngineBlockSize(200) - room;
        world.cells[RxlCell::SkyColour] = destination;
        return arena.Host(destination);
    }

    EAddr destination = kNullAddr;
};

// Each search and comparison against the C library on the same texts: the integer results by sign, the string
// results by the text they point at.
TEST_F(RxlStrings, SearchesAndComparisonsAgreeWithTheCLibrary)
{
    struct Case
    {
        const char* s;
        const char* t;
    };
    const Case cases[] = {{"abc", "abd"},         {"abc", "abc"}, {"abcd", "abc"}, {"", "a"},
                          {"hello world", "o w"}, {"xyz", ""},    {"a\xff", "a"},  {"banana", "an"},
                          {"aaab", "a"},          {"abc", "cba"}};
    const auto sign = [](int r) { return (r > 0) - (r < 0); };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.s) + " / " + c.t);
        const auto text = [&](const char* name)
        {
            Run([&](RxlAssembler& a) { a.String(c.s).String(c.t).Op(name); });
            return TopText();
        };
        const auto number = [&](const char* name, std::optional<int> n = std::nullopt)
        {
            Run(
                [&](RxlAssembler& a)
                {
                    a.String(c.s).String(c.t);
                    if (n)
                        a.Int(*n);
                    a.Op(name);
                });
            return Top().payload;
        };
        const auto suffix = [](const char* p) { return p ? std::optional<std::string>(p) : std::nullopt; };
        EXPECT_EQ(number("strcmp"), sign(std::strcmp(c.s, c.t)));
        EXPECT_EQ(number("strncmp", 2), sign(std::strncmp(c.s, c.t, 2)));
        EXPECT_EQ(number("strspn"), static_cast<int32_t>(std::strspn(c.s, c.t)));
        EXPECT_EQ(number("strcspn"), static_cast<int32_t>(std::strcspn(c.s, c.t)));
        EXPECT_EQ(text("strstr"), suffix(std::strstr(c.s, c.t)));
        EXPECT_EQ(text("strpbrk"), suffix(std::strpbrk(c.s, c.t)));
        for (int ch : {int{'a'}, int{'b'}, int{'c'}, int{'n'}, 0, 0x161})
        {
            const auto find = [&](const char* name)
            {
                Run([&](RxlAssembler& a) { a.String(c.s).Int(ch).Op(name); });
                return TopText();
            };
            EXPECT_EQ(find("strchr"), suffix(std::strchr(c.s, ch & 0xFF))) << ch;
            EXPECT_EQ(find("strrchr"), suffix(std::strrchr(c.s, ch & 0xFF))) << ch;
        }
        Run([&](RxlAssembler& a) { a.String(c.s).Op("strlen"); });
        EXPECT_EQ(Top().payload, static_cast<int32_t>(std::strlen(c.s)));
    }
}

TEST_F(RxlStrings, CopiesAndAppendsAgreeWithTheCLibrary)
{
    // strncpy over a longer text adds no zero; a shorter source pads with zeros.
    Run([](RxlAssembler& a)
        { a.Alloc(12).String("xyz123").Op("strcpy").String("abcdef").Int(3).Op("strncpy"); });
    EXPECT_EQ(TopText(), "abc123");
    Run([](RxlAssembler& a) { a.Alloc(12).String("xyz123").Op("strcpy").String("ab").Int(5).Op("strncpy"); });
    EXPECT_EQ(TopText(), "ab");
    EXPECT_EQ(arena.Host(static_cast<EAddr>(Top().payload))[5], '3');
    Run([](RxlAssembler& a) { a.Alloc(12).String("ab").Op("strcpy").String("cdef").Op("strcat"); });
    EXPECT_EQ(TopText(), "abcdef");
    Run([](RxlAssembler& a) { a.Alloc(12).String("ab").Op("strcpy").String("cdef").Int(2).Op("strncat"); });
    EXPECT_EQ(TopText(), "abcd");
    EXPECT_EQ(Top().type, RxlTypes::kString);
}

// Every function with a null string: string results are null strings (type 0x50), integers 0; the ends of
// texts count for strchr.
TEST_F(RxlStrings, NullStringsGiveTheNullTolerantResults)
{
    // strings: how many leading arguments are strings; the others are integers.
    const auto withNull = [&](const char* name, int strings, int arguments, bool number)
    {
        for (int nullAt = 0; nullAt < strings; ++nullAt)
        {
            SCOPED_TRACE(std::string(name) + " null at " + std::to_string(nullAt));
            const int16_t status = Run(
                [&](RxlAssembler& a)
                {
                    for (int i = 0; i < arguments; ++i)
                    {
                        if (i == nullAt)
                            a.Int(0);
                        else if (i >= strings)
                            a.Int('a');
                        else
                            a.Alloc(8);
                    }
                    a.Op(name);
                });
            ASSERT_EQ(status, RxlStatus::kEnded);
            EXPECT_EQ(Top().payload, 0);
            if (!number)
            {
                EXPECT_EQ(Top().type, 0x50);
            }
        }
    };
    for (const char* name : {"strcat", "strcpy", "strstr", "strpbrk"})
        withNull(name, 2, 2, false);
    for (const char* name : {"strncat", "strncpy"})
        withNull(name, 2, 3, false);
    for (const char* name : {"strchr", "strrchr"})
        withNull(name, 1, 2, false);
    for (const char* name : {"strcmp", "strspn", "strcspn"})
        withNull(name, 2, 2, true);
    withNull("strncmp", 2, 3, true);
    withNull("strlen", 1, 1, true);
    withNull("atol", 1, 1, true);
    Run([](RxlAssembler& a) { a.Int(0).String("abc").Op("strcmp"); });
    EXPECT_EQ(Top().payload, 0);
    Run([](RxlAssembler& a) { a.Int(0).Op("atof"); });
    EXPECT_EQ(Top().type, RxlTypes::kFloat);
    EXPECT_EQ(std::bit_cast<float>(Top().payload), 0.0f);
    Run([](RxlAssembler& a) { a.Int(0).Int(7).Op("ltoa"); });
    EXPECT_EQ(Top().type, RxlTypes::kString);
    EXPECT_EQ(Top().payload, 0);
    Run([](RxlAssembler& a) { a.String("abc").Int(0).Op("strchr"); });
    EXPECT_EQ(TopText(), "");
}

// A destination 6 bytes before the end of its storage: copies, appends, counted copies and number texts stop
// there with the zero in the last byte, and the block after it keeps its bytes.
TEST_F(RxlStrings, WritesAreCutAtTheEndOfTheDestination)
{
    const std::string longText(300, 'x');
    const auto check = [&](const std::function<void(RxlAssembler&)>& build, const std::string& expected)
    {
        uint8_t* dst = Destination(6);
        const EAddr after = EngineAlloc(arena, 200);
        std::memset(arena.Host(after), 0xAA, 256);
        ASSERT_EQ(Run(build), RxlStatus::kEnded);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(dst), strnlen(reinterpret_cast<char*>(dst), 6)),
                  expected);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(arena.Host(after)[i], 0xAA) << i;
    };
    check([&](RxlAssembler& a) { a.Op("skycol").String(longText).Op("strcpy"); }, "xxxxx");
    check([&](RxlAssembler& a)
          { a.Op("skycol").String("ab").Op("strcpy").Op("skycol").String(longText).Op("strcat"); },
          "abxxx");
    check([&](RxlAssembler& a) { a.Op("skycol").String(longText).Int(400).Op("strncpy"); }, "xxxxxx");
    check([&](RxlAssembler& a) { a.Op("skycol").Int(-123456789).Op("ltoa"); }, "-1234");
    check([&](RxlAssembler& a) { a.Op("skycol").Float(3.25f).Op("ftoa"); }, "3.250");
}

TEST_F(RxlStrings, NumberConversionsAndTheirFormatTexts)
{
    Run([](RxlAssembler& a) { a.String("1.5e2").Op("atof"); });
    EXPECT_EQ(Top().type, RxlTypes::kFloat);
    EXPECT_EQ(std::bit_cast<float>(Top().payload), 150.0f);
    struct Case
    {
        const char* text;
        int32_t value;
    };
    for (const Case& c : {Case{"12abc", 12}, Case{"  -7", -7}, Case{"abc", 0}, Case{"99999999999", INT32_MAX},
                          Case{"-99999999999", INT32_MIN}})
    {
        Run([&](RxlAssembler& a) { a.String(c.text).Op("atol"); });
        EXPECT_EQ(Top().payload, c.value) << c.text;
    }
    Run([](RxlAssembler& a) { a.Alloc(40).Int(-42).Op("ltoa"); });
    EXPECT_EQ(TopText(), "-42");
    Run([](RxlAssembler& a) { a.Alloc(40).Float(2.5f).Op("ftoa"); });
    EXPECT_EQ(TopText(), "2.500000");
    // The system messages' formats are used when they take one argument of the right kind, else ours.
    world.messages[290] = "%.2f units";
    world.messages[291] = "[%05ld]";
    Run([](RxlAssembler& a) { a.Alloc(40).Float(2.5f).Op("ftoa"); });
    EXPECT_EQ(TopText(), "2.50 units");
    Run([](RxlAssembler& a) { a.Alloc(40).Int(42).Op("ltoa"); });
    EXPECT_EQ(TopText(), "[00042]");
    world.messages[291] = "id %d";
    Run([](RxlAssembler& a) { a.Alloc(40).Int(-42).Op("ltoa"); });
    EXPECT_EQ(TopText(), "id -42");
    world.messages[290] = "%s";
    world.messages[291] = "%d %d";
    Run([](RxlAssembler& a) { a.Alloc(40).Float(2.5f).Op("ftoa"); });
    EXPECT_EQ(TopText(), "2.500000");
    Run([](RxlAssembler& a) { a.Alloc(40).Int(42).Op("ltoa"); });
    EXPECT_EQ(TopText(), "42");
}

} // namespace
