// What each instruction does to the stack: the values pushed, the conversions (with INT_MIN for what an int
// cannot hold), the adjustment every instruction adds before its result, results of calls placed by the
// call's adjustment, strings from static data, switch tables that the program wrote over, withdrawn natives
// and natives that reach below their frame.
#include "Executor/tests/run_fixture.h"

#include <climits>
#include <cmath>

namespace Quillomere::Test
{
namespace
{

struct SvxIntCase
{
    const char* pszBody;
    int32_t iExpected;
};

struct SvxDoubleCase
{
    const char* pszBody;
    double dExpected;
};

TEST_F(Running, PushesAndConversionsToInt)
{
    const SvxIntCase aCases[] = {
        {"push_0", 0},
        {"push_1", 1},
        {"push_-1", -1},
        {"push_I -123456", -123456},
        {"push_C 65535\ncast_(c)i", 65535},
        {"push_I 70000\ncast_(i)c\ncast_(c)i", 4464},
        {"push_I -1\ncast_(i)c\ncast_(c)i", 65535},
        {"push_F 2.9\ncast_(f)i", 2},
        {"push_F -2.9\ncast_(f)i", -2},
        {"push_F 3e9\ncast_(f)i", INT_MIN},
        {"push_F -3e9\ncast_(f)i", INT_MIN},
        {"push_F nan\ncast_(f)i", INT_MIN},
        {"push_F 65601.7\ncast_(f)c\ncast_(c)i", 65},
        {"push_F 1e10\ncast_(f)c\ncast_(c)i", 0},
        {"push_D 2147483647.9\ncast_(d)i", INT_MAX},
        {"push_D -2147483648.9\ncast_(d)i", INT_MIN},
        {"push_D 2147483648.0\ncast_(d)i", INT_MIN},
        {"push_D -2147483649.0\ncast_(d)i", INT_MIN},
        {"push_D inf\ncast_(d)i", INT_MIN},
        {"push_D -nan\ncast_(d)i", INT_MIN},
        {"push_D_align 0 -70000.7\ncast_(d)c\ncast_(c)i", 61072},
        {"pushd_-1.0\ncast_(d)i", -1},
        {"push_1.0\ncast_(f)i", 1},
        {"push_-1.0\ncast_(f)i", -1},
        {"push_0.0\ncast_(f)i", 0},
        {"push_Y 17", 17},
        {"push_y -3", -3},
    };
    for (const SvxIntCase& c : aCases)
    {
        Recorded().Clear();
        RunBody(std::string(c.pszBody) + "\nrecord@(i)v\ndepth@()v");
        EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{c.iExpected, 0})) << c.pszBody;
    }
    EXPECT_EQ(ErrorText(), "");
}

TEST_F(Running, ConversionsToDouble)
{
    const SvxDoubleCase aCases[] = {
        {"push_I -7\ncast_(i)d", -7.0},
        {"push_I 16777217\ncast_(i)f\ncast_(f)d", 16777216.0},
        {"push_D 0.1\ncast_(d)f\ncast_(f)d", static_cast<double>(0.1f)},
        {"push_F 1.5\ncast_(f)d", 1.5},
        {"push_C 65\ncast_(c)f\ncast_(f)d", 65.0},
        {"push_C 65535\ncast_(c)d", 65535.0},
        {"pushd_0.0", 0.0},
        {"pushd_1.0", 1.0},
        {"pushd_-1.0", -1.0},
        {"push_D 2.5", 2.5},
        {"push_D_align 0 -0.125", -0.125},
    };
    for (const SvxDoubleCase& c : aCases)
    {
        Recorded().Clear();
        RunBody(std::string(c.pszBody) + "\nrecord@(d)v\ndepth@()v");
        EXPECT_EQ(Recorded().adDoubles, std::vector<double>{c.dExpected}) << c.pszBody;
        EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{0}) << c.pszBody;
    }
}

// Every instruction takes its operands, adds its adjustment and then pushes its result; depth@()v records
// the depth above the frame's evaluation stack.
TEST_F(Running, TheAdjustmentComesBeforeTheResult)
{
    const struct
    {
        const char* pszBody;
        int32_t iDepth;
    } aCases[] = {
        {"push_1\npush_I 5 adjust=4", 12},
        {"push_1\npush_I 5 adjust=4\ndrop_I adjust=-4", 4},
        {"push_1\ncast_(i)d adjust=4", 12},
        {"push_1\npush_D 1.0\ncast_(d)i adjust=-4", 4},
        {"push_C 1 adjust=2", 4},
        {"push_0\njznp 0 adjust=4", 8},
        {"push_1\njznp 0 adjust=4", 4},
        {"push_1\njz 0 adjust=4", 4},
        {"push_I 2\npush_I 3\noperator+@(i,i)i adjust=8", 12},
        {"push_I 2\npush_I 3\nrecord@(i)v adjust=-4", 0},
        {"jmp 0 adjust=8", 8},
        {"push_I 8\ndrop 4 adjust=4", 4},
    };
    for (const auto& c : aCases)
    {
        Recorded().Clear();
        RunBody(std::string(c.pszBody) + "\ndepth@()v");
        EXPECT_EQ(ErrorText(), "") << c.pszBody;
        EXPECT_EQ(Recorded().aiInts.empty() ? -1 : Recorded().aiInts.back(), c.iDepth) << c.pszBody;
    }
}

TEST_F(Running, ACallsResultLiesWhereItsAdjustmentPutsIt)
{
    Load(R"(
inc:    function 8 0
        argument -24
        reinterpret_cast<I>@(&I)i
        push_1
        operator+@(i,i)i
        return 4 4
main:   function 16 0
        push_I 5
        call_local @inc adjust=4
        depth@()v
        record@(i)v
        push_I 40
        call_local @inc
        depth@()v
        record@(i)v
        return_v 0
.data   .int 0
.public main ()v main)");
    Call("main", "()v");
    // The first result at 4, above the slot its argument left; the second where its argument was.
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{8, 6, 8, 41}));
    EXPECT_EQ(ErrorText(), "");
}

// The argument block of a call ends at the top rounded up to a multiple of 4: the 4-byte block of "(c)v"
// holds the char pushed last and a zero byte pair.
TEST_F(Running, AnArgumentBlockEndsAtAFourByteBoundary)
{
    Load(R"(
show:   function 8 0
        argument -24
        reinterpret_cast<I>@(&I)i
        record@(i)v
        return_v 4
main:   function 16 0
        push_I -1
        push_C 65
        call_local @show
        depth@()v
        return_v 0
.data   .int 0
.public main ()v main)");
    Call("main", "()v");
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{65, 4}));
}

TEST_F(Running, AStringConstantBecomesAStringValue)
{
    Load(R"(
f:      function 8 0
        push_S $hi
        text@(s)v
        push_S $end
        text@(s)v
        return_v 0
.data   .int 0
hi:     .string hello
end:    .char 65
        .char 66
.public f ()v f)");
    Call("f", "()v");
    // The last text runs to the end of the static data, which holds no 0 unit after it.
    EXPECT_EQ(Recorded().astrTexts, (std::vector<std::string>{"hello", "AB"}));
}

TEST_F(Running, PushTNamesTheObjectsWorld)
{
    RunBody("push_T 77\nrecord@(i)v\nrecord@(i)v");
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{77, m_pWorld->ID()}));
}

// A switch whose table the program first writes over (its tables lie in writable static data): its jumps
// are checked as they are taken. The code lies at: g 0 to 4, f's header 5 to 7, the store 8 to 13, the value
// 14 to 16, the switch 17 and 18, its base 19.
TEST_F(Running, ASwitchTableWrittenOverAtRunTimeIsCheckedWhenItJumps)
{
    const std::string strBadJump = "Error   28008 ( 0): Array bounds exceeded (executor)\n";
    const struct
    {
        const char* pszWhat;
        const char* pszLabel;
        int32_t iWritten;
        int32_t iValue;
        std::string strError;
        std::vector<int32_t> aiRecorded;
    } aCases[] = {
        {"the entry rewritten to another instruction", "entry", 3, 7, "", {2}},
        {"the default rewritten to another instruction", "default", 3, 8, "", {2}},
        {"an entry into an operand", "entry", 1, 7, strBadJump, {}},
        {"a default into an operand", "default", 1, 8, strBadJump, {}},
        {"an entry outside the code", "entry", 1000, 7, strBadJump, {}},
        {"an entry into another function", "entry", -16, 7, strBadJump, {}},
        {"an entry to the function's own header", "entry", -14, 7, strBadJump, {}},
        {"a count past the static data", "table", 1000, 500, strBadJump, {}},
    };
    for (const auto& c : aCases)
    {
        CvxCore::arcError().Reset();
        Recorded().Clear();
        Load(std::string(R"(
g:      function 4 0
        return_v 0
f:      function 16 0
        staticvar $)") +
             c.pszLabel + "\npush_I " + std::to_string(c.iWritten) + R"(
        operator=@(&i,i)&i
        drop_I
        argument -24
        reinterpret_cast<I>@(&I)i
        switch_array $table
base:   push_I 1
        record@(i)v
        push_I 2
        record@(i)v
        return_v 4
.data   .int 0
table:  .int 1
        .int 7
default: .int 6
entry:  .int 0
.public f (i)v f)");
        Call("f", "(i)v", {c.iValue});
        EXPECT_EQ(ErrorText(), c.strError) << c.pszWhat;
        EXPECT_EQ(Recorded().aiInts, c.aiRecorded) << c.pszWhat;
    }
}

TEST_F(Running, AWithdrawnNativeStopsTheProgram)
{
    const int32_t opcode = RegisterNative("gone@()v");
    RunBody("push_I 1\nrecord@(i)v\ngone@()v\npush_I 2\nrecord@(i)v");
    EXPECT_EQ(Recorded().aiInts, (std::vector<int32_t>{1, 2}));
    RemoveNative(opcode);
    Recorded().Clear();
    Call("f", "()v");
    EXPECT_EQ(Recorded().aiInts, std::vector<int32_t>{1});
    EXPECT_EQ(ErrorText(), "Error   28001 ( 0): Illegal opcode (executor)\n");
}

TEST_F(Running, ANativeReachesNoLowerThanItsFrame)
{
    // The caller's 3 lies below the callee's frame; the callee's addition finds one argument only.
    Load(R"(
add:    function 8 0
        push_I 4
        operator+@(i,i)i
        record@(i)v
        return_v 0
main:   function 8 0
        push_I 3
        call_local @add
        return_v 0
.data   .int 0
.public main ()v main)");
    Call("main", "()v");
    EXPECT_TRUE(Recorded().aiInts.empty());
    EXPECT_EQ(ErrorText(), "Error   28008 ( 0): Array bounds exceeded (executor)\n");
}

} // namespace
} // namespace Quillomere::Test
