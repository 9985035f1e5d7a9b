// The argument texts of the browser's DDE interface and its topic table.
#include "Dde/ddeargs.h"

#include <gtest/gtest.h>

using namespace Quillomere;

TEST(DdeTopics, TableOrderAndLookup)
{
    ASSERT_EQ(kBrowserTopics.size(), 27u);
    EXPECT_STREQ(kBrowserTopics[0], "WWW_Activate");
    EXPECT_STREQ(kBrowserTopics[9], "WWW_OpenURL");
    EXPECT_STREQ(kBrowserTopics[13], "WWW_RegisterProtocol");
    EXPECT_STREQ(kBrowserTopics[19], "WWW_UnRegisterProtocol");
    EXPECT_STREQ(kBrowserTopics[26], "WWW_WindowChange");
    for (size_t i = 0; i < kBrowserTopics.size(); ++i)
        EXPECT_EQ(BrowserTopicIndex(kBrowserTopics[i]), i) << kBrowserTopics[i];
    EXPECT_EQ(BrowserTopicIndex("www_openurl"), 9u); // DDE names compare without regard to case
    EXPECT_FALSE(BrowserTopicIndex("WWW_OpenURLs"));
    EXPECT_FALSE(BrowserTopicIndex("System"));
    EXPECT_FALSE(BrowserTopicIndex(""));
}

TEST(DdeArgs, BuildText)
{
    struct Case
    {
        const char* pszSignature;
        std::vector<SvxDdeArg> aValues;
        const char* pszExpected;
    };
    const Case aCases[] = {
        {"QCS,QCS",
         {SvxDdeArg::Text("TEMBRAX1"), SvxDdeArg::Text("quillomere")},
         "\"TEMBRAX1\",\"quillomere\""},
        {"DW,BL,BL",
         {SvxDdeArg::Number(4294967295u), SvxDdeArg::Bool(true), SvxDdeArg::Bool(false)},
         "4294967295,TRUE,FALSE"},
        {"QCS", {SvxDdeArg::Text("say \"hi\", then go")}, "\"say \\\"hi\\\", then go\""},
        {"CS,DW", {SvxDdeArg::Text("a,b"), SvxDdeArg::Number(7)}, "a,b,7"},      // CS is taken unchanged
        {"DW,QCS,DW", {SvxDdeArg::Number(1), {}, SvxDdeArg::Number(3)}, "1,,3"}, // a missing value: nothing
        {"DW,XX,DW", {SvxDdeArg::Number(1), SvxDdeArg::Number(2), SvxDdeArg::Number(3)}, "1"}, // XX ends it
        {"DW,DW", {}, ""}, // no value at all gives no text
        {"QCS", {SvxDdeArg::Text("")}, "\"\""},
    };
    for (const Case& c : aCases)
        EXPECT_EQ(BuildArgumentText(c.pszSignature, c.aValues), c.pszExpected) << c.pszSignature;
}

TEST(DdeArgs, TakeArgument)
{
    const std::string s = "\"a,\\\"b\\\"\",,12,plain text,\"last";
    EXPECT_EQ(TakeArgument(s, 1).value_or("?"), "a,\\\"b\\\""); // quoted: whole, without its quotes
    EXPECT_FALSE(TakeArgument(s, 2));                           // empty
    EXPECT_EQ(TakeArgument(s, 3).value_or("?"), "12");
    EXPECT_EQ(TakeArgument(s, 4).value_or("?"), "plain text");
    EXPECT_EQ(TakeArgument(s, 5).value_or("?"), "last"); // an unclosed quote runs to the end
    EXPECT_FALSE(TakeArgument(s, 6));
    EXPECT_FALSE(TakeArgument(s, 0));
    EXPECT_FALSE(TakeArgument("", 1));
    EXPECT_FALSE(TakeArgument("\"", 1));
    EXPECT_FALSE(TakeArgument("\\\"", 2)); // no comma: no second argument
}

TEST(DdeArgs, ScanText)
{
    const auto a = ScanArgumentText("QCS,DW,BL,CS,BL,DW", "\"x \\\"y\\\", z\",42,true,raw,FALSE,");
    ASSERT_EQ(a.size(), 6u);
    EXPECT_EQ(a[0].str, "x \"y\", z");
    EXPECT_EQ(a[1].u, 42u);
    EXPECT_EQ(a[2].u, 1u); // "TRUE" in any case
    EXPECT_EQ(a[3].str, "raw");
    EXPECT_EQ(a[4].u, 0u);
    EXPECT_EQ(a[5].u, 0u); // none gives 0

    // The standard decimal reader: leading blanks, a sign, digits up to the first other character.
    struct Case
    {
        const char* pszText;
        uint32_t u;
    };
    for (const Case& c : {Case{" 17xyz", 17}, Case{"-1", 4294967295u}, Case{"+8", 8}, Case{"abc", 0},
                          Case{"4294967296", 4294967295u}, Case{"99999999999999999999999", 4294967295u},
                          Case{"-5", 4294967291u}})
        EXPECT_EQ(ScanArgumentText("DW", c.pszText)[0].u, c.u) << c.pszText;
    // An unrecognised type ends the signature.
    EXPECT_EQ(ScanArgumentText("DW,?,DW", "1,2,3").size(), 1u);
}

TEST(DdeArgs, BuildAndScanRoundTrip)
{
    const std::vector<std::string> aTexts = {"", "plain", "a,b", "\"", "\\\"", "end\\", "x\"y\",z", ",,,"};
    for (const std::string& str : aTexts)
    {
        const std::string text =
            BuildArgumentText("QCS,DW,BL,QCS", {SvxDdeArg::Text(str), SvxDdeArg::Number(123456),
                                                SvxDdeArg::Bool(true), SvxDdeArg::Text("tail," + str)});
        const auto a = ScanArgumentText("QCS,DW,BL,QCS", text);
        // A text ending in a backslash runs into its closing quote; every other text comes back as it went.
        if (str == "end\\")
            continue;
        EXPECT_EQ(a[0].str, str) << text;
        EXPECT_EQ(a[1].u, 123456u) << text;
        EXPECT_EQ(a[2].u, 1u) << text;
        EXPECT_EQ(a[3].str, "tail," + str) << text;
    }
    // Single quotes for page links.
    const std::string text =
        BuildArgumentText("QCS,DW", {SvxDdeArg::Text("it's"), SvxDdeArg::Number(2)}, '\'');
    EXPECT_EQ(text, "'it\\'s',2");
    EXPECT_EQ(ScanArgumentText("QCS,DW", text, '\'')[0].str, "it's");
}

TEST(DdeArgs, ReplyData)
{
    EXPECT_EQ(MakeReplyData("DW", {SvxDdeArg::Number(0x01020304)}), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(MakeReplyData("BL", {SvxDdeArg::Bool(true)}), std::string("\x01\x00", 2));
    EXPECT_EQ(MakeReplyData("BL", {SvxDdeArg::Bool(false)}), std::string("\x00\x00", 2));
    EXPECT_EQ(MakeReplyData("QCS", {SvxDdeArg::Text("/tmp/nstest1")}), std::string("\"/tmp/nstest1\"\0", 15));

    EXPECT_EQ(ReadReplyData("DW", std::string("\x04\x03\x02\x01", 4))[0].u, 0x01020304u);
    EXPECT_EQ(ReadReplyData("BL", std::string("\x01\x00", 2))[0].u, 1u);
    EXPECT_EQ(ReadReplyData("DW", "ab")[0].u, 0u); // too short for its number
    EXPECT_EQ(ReadReplyData("BL", "")[0].u, 0u);
    const auto a = ReadReplyData("QCS,DW", std::string("\"x\",5\0junk", 10));
    EXPECT_EQ(a[0].str, "x");
    EXPECT_EQ(a[1].u, 5u);
}
