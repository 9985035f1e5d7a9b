// The command texts of the DDE server: replies and outcomes for a table of texts, the world's changes, the
// bounds on parameters, tokens and the reply.
#include "Dde/ddecommands.h"
#include "Dde/tests/ddeworld.h"

#include <gtest/gtest.h>

namespace Quillomere
{
namespace
{

// Each row runs in a world and an interpreter of its own, so no row can lean on a counter that an
// earlier one set. The reply joins one answer per command with semicolons, and a failing command
// adds its error as the last answer.
TEST(DdeCommands, RepliesAndOutcomes)
{
    const struct
    {
        // Numbers may be decimal, octal or hex: 010 names counter 8 and 0x40 is 64. A number too
        // large for 32 bits is held at the limit, so 99999999999 is stored as 2147483647.
        const char* text;
        // For MoveWindow the number after Bad Argument counts from the last argument: x in
        // (0,0,x,100) is 2 and y in (y,0,0,100) is 4. SetCounter and GetTrigger count from the
        // first, so (1,zz) gives 2.
        const char* reply;
        bool ok;
    } cases[] = {
        {"[SetCounter(3,10)][GetCounter(3)]", "OK;10", true},
        {"[setcounter(64,1)]", "Range:Counter:64,0,64", false},
        {"[GetCounter(-1)]", "Range:Counter:-1,0,64", false},
        {"[MoveWindow(0,0,x,100)]", "Args:Bad Argument:2", false},
        {"[MoveWindow(y,0,0,100)]", "Args:Bad Argument:4", false},
        {"[SetCounter(1,zz)]", "Args:Bad Argument:2", false},
        {"[GetViewpoint()]", "Syntax:Unexpected Symbol:]:(", false},
        {"[Foo]", "Syntax:Unrecognised Command:Foo", false},
        {"[SetCounter]", "Syntax:Unexpected Symbol:(:]", false},
        {"[SetCounter()]", "Syntax:Unexpected Symbol:Parameter:)", false},
        {"[SetCounter(1 2)]", "Syntax:Unexpected Symbol:):2", false},
        {"[SetCounter(1,2]", "Syntax:Unexpected Symbol:):]", false},
        {"[GetCounter(1)", "Syntax:Unexpected Symbol:]:EOF", false},
        {"GetCounter(1)", "Syntax:Unexpected Symbol:[:GetCounter", false},
        {"[[", "Syntax:Unexpected Symbol:Command:[", false},
        {"[GetCounter(1)]@", "0;Syntax:Unexpected Symbol:[:@", false},
        {"[SetCounter(1)]", "Args:Wrong Number:2:1", false},
        {"[SetCounter(1,2,3)]", "Args:Wrong Number:2:3", false},
        {"", "", true},
        {"  [ GetCounter ( 0x40 ) ]  ", "Range:Counter:64,0,64", false},
        {"[SetCounter(010,-0x7)][GetCounter(8)]", "OK;-7", true},
        {"[SetMarker(1,5)] [Bad", "OK;Syntax:Unrecognised Command:Bad", false},
        {"[SetMarker(256,1)]", "Range:Marker:256,0,256", false},
        {"[SetMarker(3,128)]", "Range:NewValue:128,-128,127", false},
        {"[ModMarker(3,-129)]", "Range:Increment:-129,-128,127", false},
        {"[SetMarker(3,100)][ModMarker(3,28)]", "OK;ModRange:Marker:100,28,-128,127", false},
        {"[SetMarker(3,-100)][ModMarker(3,-20)][Getmarker(3)]", "OK;OK;-120", true},
        {"[SetCounter(0,2147483647)][ModCounter(0,1)]",
         "OK;ModRange:Counter:2147483647,1,-2147483648,2147483647", false},
        {"[SetCounter(0,99999999999)][GetCounter(0)]", "OK;2147483647", true},
        {"[SetViewpoint(3)][GetViewpoint]", "OK;3", true},
        {"[SetViewpoint(4)]", "Range:Viewpoint:4,1,3", false},
        {"[SetViewpoint(0)]", "Range:Viewpoint:0,1,3", false},
        {"[SetViewpoint(2)]", "Viewpoint:2", false},
        {"[ShowWindow(ShowMaximized)]", "OK", true},
        {"[ShowWindow(sideways)]", "BadShowCmd:sideways", false},
        {"[SetTrigger(door,33)][GetTrigger(door,1)][GetTrigger(DOOR,2)]", "OK;1;BadObject:DOOR", false},
        {"[SetTrigger(9,20)][GetTrigger(9,20)]", "OK;0", true},
        {"[GetTrigger(7,0)]", "BadObject:7", false},
        {"[GetTrigger(door,x)]", "Args:Bad Argument:2", false},
        {"[HideWindowFrame][ExitTembrax]", "OK;OK", true},
    };
    for (const auto& c : cases)
    {
        DdeWorld world;
        CvxDdeCommands commands(world);
        EXPECT_EQ(commands.Execute(c.text), c.ok) << c.text;
        EXPECT_EQ(commands.Reply(), c.reply) << c.text;
    }
}

// Commands are carried out one at a time as the text is read. Nothing checks the whole text
// beforehand and nothing is rolled back after an error.
TEST(DdeCommands, TheWorldChangesOnlyBeforeTheError)
{
    DdeWorld world;
    CvxDdeCommands commands(world);
    EXPECT_FALSE(commands.Execute("[SetMarker(1,5)][SetCounter(2,7)][setcounter(64,1)][SetCounter(3,1)]"));
    EXPECT_EQ(world.markers[1], 5);
    EXPECT_EQ(world.counters[2], 7);
    EXPECT_EQ(world.counters[3], 0);
    EXPECT_FALSE(commands.Execute("[SetCounter(5,1)][SetCounter(6"));
    // The second text breaks off inside its second command, yet the first command has already set
    // counter 5.
    EXPECT_EQ(world.counters[5], 1);
    EXPECT_EQ(world.counters[6], 0);
}

TEST(DdeCommands, FrameCommandsReachTheFrame)
{
    DdeWorld world;
    CvxDdeCommands commands(world);
    EXPECT_TRUE(
        commands.Execute("[MoveWindow(1,2,300,0x100)][ShowWindow(hide)][HideWindowFrame][ExitTembrax]"));
    // The world logs its calls in order, with the numbers already converted: 0x100 arrives as 256
    // and the name hide as 0.
    EXPECT_EQ(world.done, (std::vector<std::string>{"move 1,2,300,256", "show 0", "command 33004", "close"}));
    EXPECT_TRUE(commands.Execute("[SetTrigger(lamp,3)]"));
    // The second parameter is a bit number: 3 sets the bit of value 8 in the object's word.
    EXPECT_EQ(world.triggers[9], 1 << 3);
}

// Names match without regard to case but only as a whole, so shows fails although show is known.
// The codes are the Windows SW_ values, and -1 stands for an unknown name.
TEST(DdeCommands, ShowNames)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"hide", 0},
        {"MAXIMIZE", 3},
        {"minimize", 6},
        {"restore", 9},
        {"show", 5},
        {"showdefault", 10},
        {"showmaximized", 3},
        {"showminimized", 2},
        {"showminnoactive", 7},
        {"showna", 8},
        {"shownoactivate", 4},
        {"ShowNormal", 1},
        {"shows", -1},
        {"", -1},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(DdeShowCode(name), code) << name;
}

// These names fill the syntax errors, where the expected symbol comes first and the found one
// second: a text that ends before its closing bracket gives "]:EOF".
TEST(DdeCommands, TokenNames)
{
    const std::pair<EvxDdeToken, const char*> cases[] = {
        {EvxDdeToken::kEOF, "EOF"},         {EvxDdeToken::kOpen, "["},
        {EvxDdeToken::kClose, "]"},         {EvxDdeToken::kOpenParen, "("},
        {EvxDdeToken::kCloseParen, ")"},    {EvxDdeToken::kComma, ","},
        {EvxDdeToken::kCommand, "Command"}, {EvxDdeToken::kParameter, "Parameter"},
        {EvxDdeToken::kUnknown, "Unknown"},
    };
    for (const auto& [t, name] : cases)
        EXPECT_EQ(DdeTokenName(t), name);
}

TEST(DdeCommands, OutsideTextsStayWithinTheirBounds)
{
    DdeWorld world;
    CvxDdeCommands commands(world);
    // Eleven parameters end the text with no word of reply.
    EXPECT_FALSE(commands.Execute("[SetCounter(1,2)][MoveWindow(1,2,3,4,5,6,7,8,9,10,11)]"));
    EXPECT_EQ(commands.Reply(), "OK");
    // The text's zero ends it.
    EXPECT_TRUE(commands.Execute(std::string_view("[GetCounter(1)]\0[Foo]", 20)));
    // The 2 was stored by the first text of this test, since the world lives on between executes.
    // The reply starts afresh each time, or it would read OK;2.
    EXPECT_EQ(commands.Reply(), "2");
    // Ten parameters are counted.
    EXPECT_FALSE(commands.Execute("[MoveWindow(1,2,3,4,5,6,7,8,9,10)]"));
    EXPECT_EQ(commands.Reply(), "Args:Wrong Number:4:10");
    // A name longer than a token goes on as the next token.
    const std::string strLong(129, 'a');
    EXPECT_FALSE(commands.Execute("[" + strLong + "bbb]"));
    // The words before the name take 28 characters, so 71 of the name fill the reply to 99.
    EXPECT_EQ(commands.Reply(), "Syntax:Unrecognised Command:" + strLong.substr(0, 71));
    // The reply stops at 99 characters however many answers there are.
    std::string strText;
    for (int i = 0; i < 40; ++i)
        strText += "[SetCounter(1,-1234567)][GetCounter(1)]";
    // Each pair answers with 12 characters, separators included, so 40 pairs far exceed the limit.
    // A cut reply does not make the execute fail.
    EXPECT_TRUE(commands.Execute(strText));
    EXPECT_EQ(commands.Reply().size(), kDdeReplyMax);
    EXPECT_EQ(commands.Reply().substr(0, 14), "OK;-1234567;OK");
}

} // namespace
} // namespace Quillomere
