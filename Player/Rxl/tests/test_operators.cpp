// The operators: numeric promotion, address arithmetic, comparisons, bits and logic, the maths functions,
// references and typed cells, conversions and ports, each against the value or status it must give.
#include "Rxl/tests/assembler/rxlassembler.h"

#include "Engine/bytes.h"
#include "Rxl/interpreter.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>

using namespace Quillomere;

namespace
{

constexpr int16_t kI = RxlTypes::kInteger;
constexpr int16_t kX = RxlTypes::kFixed;
constexpr int16_t kF = RxlTypes::kFloat;
constexpr int16_t kO = RxlTypes::kObject;

// Gives the 16.16 payload of a fixed number: 1.5 becomes 98304. The cast cuts off toward zero,
// which does not matter for the values used here, as they are exact in 16 binary places.
int32_t Fx(double v)
{
    return static_cast<int32_t>(v * 65536.0);
}
// Gives the bit pattern of a float, as a payload holds it. Comparing bits makes the check exact,
// with no tolerance.
int32_t Fl(float v)
{
    return std::bit_cast<int32_t>(v);
}

// One program and the single value it must leave. The payload is the raw 32 bits, so fixed and
// float results go through Fx and Fl and only the type tells them apart.
struct ValueCase
{
    const char* what;
    std::function<void(RxlAssembler&)> build;
    int16_t type;
    int32_t payload;
};

// Runs short assembled programs in a bare interpreter, without the engine's frames. A test with
// several runs keeps one interpreter and one world, so settings such as the random seed last from
// run to run.
class RxlOperators : public ::testing::Test
{
protected:
    RxlOperators() : world(arena), rxl(arena, world) { world.Add(0); }

    struct Outcome
    {
        int16_t status;
        int depth;
        RxlValue top;
    };

    // Assembles the code, closes it with end and installs it as the main program of object 1. It
    // then starts at offset 4, behind the chunk head. The chunk address stays in the member, so
    // that a test can work out where a literal inside the program lies.
    Outcome Run(const std::function<void(RxlAssembler&)>& build)
    {
        RxlAssembler a;
        build(a);
        a.Op("end");
        chunk = world.SetProgram(1, RxlPrograms::kMain, a.Code());
        rxl.Machine().currentObject = 1;
        const int16_t status = rxl.RunProgram(chunk, 4);
        return {status, rxl.Machine().valueDepth, rxl.Get()};
    }

    // Each case ends normally with its one value on the stack.
    template <size_t N>
    void ExpectAll(const ValueCase (&cases)[N])
    {
        // The checks do not abort, so one wrong operator does not hide the results of the cases
        // behind it. A depth of 1 also shows that nothing from the run before is left on the
        // stack.
        for (const ValueCase& c : cases)
        {
            const Outcome o = Run(c.build);
            EXPECT_EQ(o.status, RxlStatus::kEnded) << c.what;
            EXPECT_EQ(o.depth, 1) << c.what;
            EXPECT_EQ(o.top.type, c.type) << c.what;
            EXPECT_EQ(o.top.payload, c.payload) << c.what;
        }
    }

    // The arena must stay declared before the world and the interpreter. Members are built in the
    // order of declaration, and both of these are constructed from it.
    EngineArena arena{64ull * 1024 * 1024};
    RxlTestWorld world;
    RxlInterpreter rxl;
    EAddr chunk = kNullAddr;
};

TEST_F(RxlOperators, ArithmeticAndPromotion)
{
    // A float operand makes the result a float, otherwise a fixed one makes it fixed: 3 + 0.5 is
    // 0x30000 + 0x8000 = 0x38000. Integer division cuts toward zero, so -7 / 2 is -3 with the
    // remainder -1. INT_MIN / -1 must wrap, because the same division in C++ is undefined. limit
    // gives its result in the common type of its three operands, even when the value itself was an
    // integer.
    const ValueCase cases[] = {
        {"3 + 2.5f", [](RxlAssembler& a) { a.Int(3).Float(2.5f).Op("+"); }, kF, Fl(5.5f)},
        {"3 + fixed 0.5", [](RxlAssembler& a) { a.Int(3).Fixed(0.5).Op("+"); }, kX, Fx(3.5)},
        {"fixed 1.5 * fixed 2", [](RxlAssembler& a) { a.Fixed(1.5).Fixed(2.0).Op("*"); }, kX, Fx(3.0)},
        {"int * fixed raw", [](RxlAssembler& a) { a.Int(3).Fixed(1.5).Op("*"); }, kX, Fx(4.5)},
        {"7 / 2", [](RxlAssembler& a) { a.Int(7).Int(2).Op("/"); }, kI, 3},
        {"-7 / 2", [](RxlAssembler& a) { a.Int(-7).Int(2).Op("/"); }, kI, -3},
        {"-7 % 2", [](RxlAssembler& a) { a.Int(-7).Int(2).Op("%"); }, kI, -1},
        {"INT_MIN / -1", [](RxlAssembler& a) { a.Int(INT32_MIN).Int(-1).Op("/"); }, kI, INT32_MIN},
        {"INT_MIN % -1", [](RxlAssembler& a) { a.Int(INT32_MIN).Int(-1).Op("%"); }, kI, 0},
        {"wrapping sum", [](RxlAssembler& a) { a.Int(INT32_MAX).Int(1).Op("+"); }, kI, INT32_MIN},
        {"fixed / fixed", [](RxlAssembler& a) { a.Fixed(3.0).Fixed(2.0).Op("/"); }, kX, Fx(1.5)},
        {"int / fixed", [](RxlAssembler& a) { a.Int(3).Fixed(2.0).Op("/"); }, kX, Fx(1.5)},
        {"fixed / int", [](RxlAssembler& a) { a.Fixed(3.0).Int(2).Op("/"); }, kX, Fx(1.5)},
        {"float - int", [](RxlAssembler& a) { a.Float(1.0f).Int(3).Op("-"); }, kF, Fl(-2.0f)},
        {"negate fixed", [](RxlAssembler& a) { a.Fixed(1.5).Id(68); }, kX, Fx(-1.5)},
        {"abs float", [](RxlAssembler& a) { a.Float(-2.0f).Op("abs"); }, kF, Fl(2.0f)},
        {"sgn fixed", [](RxlAssembler& a) { a.Fixed(-0.25).Op("sgn"); }, kI, -1},
        {"sqrt", [](RxlAssembler& a) { a.Int(16).Op("sqrt"); }, kF, Fl(4.0f)},
        {"limit 5 1 3", [](RxlAssembler& a) { a.Int(5).Int(1).Int(3).Op("limit"); }, kI, 3},
        {"limit 0 1 3", [](RxlAssembler& a) { a.Int(0).Int(1).Int(3).Op("limit"); }, kI, 1},
        {"limit 2 1.0 3", [](RxlAssembler& a) { a.Int(2).Float(1.0f).Int(3).Op("limit"); }, kF, Fl(2.0f)},
        {"limit fixed", [](RxlAssembler& a) { a.Int(5).Fixed(1.0).Int(3).Op("limit"); }, kX, Fx(3.0)},
        {"extend", [](RxlAssembler& a) { a.Int(0x18000).Op("extend"); }, kI, -32768},
        {"extbyte", [](RxlAssembler& a) { a.Int(0x1FF).Op("extbyte"); }, kI, -1},
        {"bree", [](RxlAssembler& a) { a.Fixed(90.0).Op("bree"); }, kI, 0x4000},
        {"deg", [](RxlAssembler& a) { a.Int(0x4000).Op("deg"); }, kX, Fx(90.0)},
    };
    // The two conversions at the end of the table are inverse: 90 degrees is a quarter of 65536,
    // which is 0x4000.
    ExpectAll(cases);
}

TEST_F(RxlOperators, BitsLogicAndComparisons)
{
    // Shift counts and bit numbers are taken modulo 32: 1 << 33 is 1 << 1 = 2, and bit 36 is bit 4
    // with the value 16. True is -1 throughout. The logical operators see a fixed 0.5 as 0,
    // although its payload is not zero.
    const ValueCase cases[] = {
        {"<<", [](RxlAssembler& a) { a.Int(1).Int(33).Op("<<"); }, kI, 2},
        {">> arithmetic", [](RxlAssembler& a) { a.Int(-8).Int(1).Op(">>"); }, kI, -4},
        {"setb", [](RxlAssembler& a) { a.Int(0).Int(36).Op("setb"); }, kI, 16},
        {"bclr", [](RxlAssembler& a) { a.Int(7).Int(1).Op("bclr"); }, kI, 5},
        {"btst", [](RxlAssembler& a) { a.Int(4).Int(2).Op("btst"); }, kI, -1},
        {"~", [](RxlAssembler& a) { a.Int(0).Op("~"); }, kI, -1},
        {"0.5 && 1 is false", [](RxlAssembler& a) { a.Fixed(0.5).Int(1).Op("&&"); }, kI, 0},
        {"^^", [](RxlAssembler& a) { a.Int(3).Int(0).Op("^^"); }, kI, -1},
        {"! float zero", [](RxlAssembler& a) { a.Float(0.0f).Op("!"); }, kI, -1},
        {"== objects", [](RxlAssembler& a) { a.Object(3).Object(3).Op("=="); }, kI, -1},
        {"int < fixed", [](RxlAssembler& a) { a.Int(1).Fixed(1.5).Op("<"); }, kI, -1},
        {"float >= int", [](RxlAssembler& a) { a.Float(2.0f).Int(2).Op(">="); }, kI, -1},
        {"address == null", [](RxlAssembler& a) { a.String("x").Op("null").Op("=="); }, kI, 0},
        {"0<", [](RxlAssembler& a) { a.Float(-0.5f).Op("0<"); }, kI, -1},
        {"0>=", [](RxlAssembler& a) { a.Int(0).Op("0>="); }, kI, -1},
    };
    ExpectAll(cases);
}

TEST_F(RxlOperators, FailuresStopWithTheirStatus)
{
    struct Case
    {
        const char* what;
        std::function<void(RxlAssembler&)> build;
        int16_t status;
    };
    // The statuses separate similar mistakes. Assigning to a number is a bad reference, while
    // assigning to an untyped string address is not a reference at all. Objects neither add nor
    // compare with integers, two addresses cannot be added, and the port operators stop as bad
    // opcodes.
    const Case cases[] = {
        {"divide by zero", [](RxlAssembler& a) { a.Int(1).Int(0).Op("/"); }, RxlStatus::kDivisionByZero},
        {"remainder by zero", [](RxlAssembler& a) { a.Int(1).Int(0).Op("%"); }, RxlStatus::kDivisionByZero},
        {"sqrt of negative", [](RxlAssembler& a) { a.Int(-1).Op("sqrt"); }, RxlStatus::kNegativeRoot},
        {"me == 5", [](RxlAssembler& a) { a.Op("me").Int(5).Op("=="); }, RxlStatus::kTypeMismatch},
        {"object + 1", [](RxlAssembler& a) { a.Op("me").Int(1).Op("+"); }, RxlStatus::kTypeMismatch},
        {"5 - address", [](RxlAssembler& a) { a.Int(5).String("x").Op("-"); }, RxlStatus::kTypeMismatch},
        {"address + address", [](RxlAssembler& a) { a.String("x").String("y").Op("+"); },
         RxlStatus::kTypeMismatch},
        {"angle address + 1", [](RxlAssembler& a) { a.String("ab").Int(0x42).Op("settype").Int(1).Op("+"); },
         RxlStatus::kTypeMismatch},
        {"object of fixed", [](RxlAssembler& a) { a.Fixed(1.0).Op("object"); }, RxlStatus::kBadConversion},
        {"int of a string", [](RxlAssembler& a) { a.String("x").Op("int"); }, RxlStatus::kBadConversion},
        {"assign to a number", [](RxlAssembler& a) { a.Int(1).Int(2).Op("="); }, RxlStatus::kBadReference},
        {"assign to a plain address", [](RxlAssembler& a) { a.String("abcd").Int(2).Op("="); },
         RxlStatus::kNotAReference},
        {"dereference a number", [](RxlAssembler& a) { a.Int(1).Id(113); }, RxlStatus::kBadReference},
        {"write of a number", [](RxlAssembler& a) { a.Int(1).Op("write"); }, RxlStatus::kTypeMismatch},
        {"outp", [](RxlAssembler& a) { a.Int(1).Int(2).Op("outp"); }, RxlStatus::kBadOpcode},
        {"inpw", [](RxlAssembler& a) { a.Int(1).Op("inpw"); }, RxlStatus::kBadOpcode},
        {"= with one value", [](RxlAssembler& a) { a.Int(1).Op("="); }, RxlStatus::kValueUnderflow},
        {"neg of an unsigned cell", [](RxlAssembler& a) { a.Alloc(4).Int(0x68).Op("settype").Op("neg"); },
         RxlStatus::kTypeMismatch},
    };
    // Only the status is compared. What a failed program leaves on the stack is not part of the
    // expectation.
    for (const Case& c : cases)
        EXPECT_EQ(Run(c.build).status, c.status) << c.what;
}

TEST_F(RxlOperators, AddressArithmetic)
{
    // A string moved by 3 bytes reads its fourth character.
    Outcome o = Run([](RxlAssembler& a) { a.String("abcdef").Int(3).Op("+").Id(113); });
    EXPECT_EQ(o.status, RxlStatus::kEnded);
    EXPECT_EQ(o.top.payload, 'd');

    // Adding 4 to a null pointer yields null.
    o = Run([](RxlAssembler& a) { a.Op("null").Int(4).Op("+"); });
    EXPECT_EQ(o.status, RxlStatus::kEnded);
    // The sum stays a null reference with its type. Had the 4 been added, later reads would go to
    // address 4 instead of being treated as null.
    EXPECT_EQ(o.top.type, RxlTypes::kLongReference);
    EXPECT_EQ(o.top.payload, 0);

    // Two long pointers 12 bytes apart are 3 apart: the same literal pushed twice by a loop, one moved by 3.
    o = Run(
        [](RxlAssembler& a)
        {
            // The loop pushes one literal twice and so gives the same address both times. Two
            // separate literals would lie at different places and spoil the distance.
            a.Int(2).Repeat().String("abcdefghijklmnop").Int(0x43).Op("settype").Next();
            // Only the upper pointer moves, by 3 * 4 = 12 bytes. The swap puts it first in the
            // subtraction, so the result is 3 and not -3.
            a.Int(3).Op("+").Raw({RxlOp::kSwap}).Op("-");
        });
    EXPECT_EQ(o.status, RxlStatus::kEnded);
    EXPECT_EQ(o.top.type, kI);
    EXPECT_EQ(o.top.payload, 3);

    // index moves an angle address by 2 bytes, where + refuses angle addresses.
    o = Run([](RxlAssembler& a) { a.String("abcd").Int(0x42).Op("settype").Int(1).Op("index"); });
    EXPECT_EQ(o.status, RxlStatus::kEnded);
    // The sum is 4 bytes of chunk head, 3 bytes in front of the literal's text and 2 bytes for one
    // step of an angle address.
    EXPECT_EQ(static_cast<EAddr>(o.top.payload), chunk + 4 + 3 + 2);
    EXPECT_EQ(o.top.type, 0x42);
}

TEST_F(RxlOperators, TypedCellsAssignAndMove)
{
    // A cell of one type, the operation on it, the value that operation leaves on the stack and
    // the cell's four bytes afterwards.
    struct Case
    {
        const char* what;
        int16_t cellType;
        std::vector<uint8_t> initial;
        std::function<void(RxlAssembler&)> operation; // the reference is on the stack
        int16_t type;
        int32_t payload;
        std::vector<uint8_t> after;
    };
    // Narrow cells wrap at their own width and come back sign-extended: 255 + 1 gives 0 in an
    // unsigned char, and 1 | 0x8000 gives -32767 in a short. Bytes are stored low end first. ++
    // adds one unit of the cell's type: 0x10000 for fixed, and for an angle one degree, 65536 /
    // 360 cut to 182.
    const Case cases[] = {
        {"++ unsigned char 255",
         0x68,
         {255, 0, 0, 0},
         [](RxlAssembler& a) { a.Op("++"); },
         kI,
         0,
         {0, 0, 0, 0}},
        {"++ signed char 127",
         0x60,
         {127, 0, 0, 0},
         [](RxlAssembler& a) { a.Op("++"); },
         kI,
         -128,
         {0x80, 0, 0, 0}},
        {"+= float",
         0x65,
         {0, 0, 0x80, 0x3F},
         [](RxlAssembler& a) { a.Float(0.5f).Op("+="); },
         kF,
         Fl(1.5f),
         {0, 0, 0xC0, 0x3F}},
        {"++ fixed moves by 1.0",
         0x64,
         {0, 0, 1, 0},
         [](RxlAssembler& a) { a.Op("++"); },
         kX,
         Fx(2.0),
         {0, 0, 2, 0}},
        {"++ angle adds a degree",
         0x62,
         {0, 0, 0, 0},
         [](RxlAssembler& a) { a.Op("++"); },
         kI,
         182,
         {182, 0, 0, 0}},
        {"= long",
         0x63,
         {0, 0, 0, 0},
         [](RxlAssembler& a) { a.Int(0x01020304).Op("="); },
         kI,
         0x01020304,
         {4, 3, 2, 1}},
        {"= angle from fixed degrees",
         0x62,
         {0, 0, 0, 0},
         [](RxlAssembler& a) { a.Fixed(90.0).Op("="); },
         kI,
         0x4000,
         {0, 0x40, 0, 0}},
        {"|= short",
         0x61,
         {1, 0, 0, 0},
         [](RxlAssembler& a) { a.Int(0x8000).Op("|="); },
         kI,
         -32767,
         {1, 0x80, 0, 0}},
        {"-= long", 0x63, {10, 0, 0, 0}, [](RxlAssembler& a) { a.Int(3).Op("-="); }, kI, 7, {7, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const Outcome o = Run(
            [&](RxlAssembler& a)
            {
                // An alloc buffer that starts with the cell's initial bytes.
                a.Raw({RxlOp::kAlloc, 4, 0});
                // The bytes follow the alloc opcode and its length word 4, 0 inside the program.
                // Each case must give exactly four, or the interpreter would take the rest of the
                // code at the wrong place.
                for (uint8_t b : c.initial)
                    a.Raw({b});
                // settype turns the plain buffer address into a reference to a cell of the case's
                // type, which the operation then finds on the stack.
                a.Int(c.cellType).Op("settype");
                c.operation(a);
            });
        ASSERT_EQ(o.status, RxlStatus::kEnded) << c.what;
        EXPECT_EQ(o.top.type, c.type) << c.what;
        EXPECT_EQ(o.top.payload, c.payload) << c.what;
        // The cell lies inside the program itself, behind 4 bytes of chunk head and 3 bytes of
        // alloc opcode and length. All four bytes are compared, so a one-byte or two-byte store
        // that spills into its neighbours fails.
        const uint8_t* cell = arena.Host(chunk + 4 + 3);
        EXPECT_EQ(std::vector<uint8_t>(cell, cell + 4), c.after) << c.what;
    }
}

TEST_F(RxlOperators, ReadsAndStoresThroughReferences)
{
    // * of an angle cell gives fixed degrees; = of an angle cell gives the binary angle.
    Outcome o =
        Run([](RxlAssembler& a) { a.Alloc(2).Int(0x62).Op("settype").Int(0x4000).Op("=").Op("drop"); });
    EXPECT_EQ(o.status, RxlStatus::kEnded);

    // A null reference stores nothing and gives 0; * of null gives 0.
    o = Run([](RxlAssembler& a) { a.Op("null").Int(5).Op("="); });
    EXPECT_EQ(o.status, RxlStatus::kEnded);
    // The result is 0 and not the assigned 5, so a program can tell that nothing was stored.
    EXPECT_EQ(o.top.payload, 0);
    o = Run([](RxlAssembler& a) { a.Op("null").Id(113); });
    EXPECT_EQ(o.status, RxlStatus::kEnded);
    EXPECT_EQ(o.top.payload, 0);

    // The statement form takes the value first and leaves nothing.
    o = Run([](RxlAssembler& a) { a.Int(9).Alloc(4).Int(0x63).Op("settype").Id(112); });
    EXPECT_EQ(o.status, RxlStatus::kEnded);
    // Unlike =, which leaves the stored value, this form takes both operands away.
    EXPECT_EQ(o.depth, 0);
    // The literal 9 in front of the alloc takes 2 bytes, which moves the cell that much further
    // than in the typed cell test.
    EXPECT_EQ(LoadI32(arena.Host(chunk + 4 + 2 + 3)), 9);

    // A string stored into a pointer cell of another pointer type is stored as null; the program runs on.
    o = Run(
        [](RxlAssembler& a)
        {
            a.Alloc(4).Int(0xE3).Op("settype"); // a reference to a cell that holds a long pointer
            // The string's address has another pointer type than the cell's content, so the
            // assignment gives null instead of the address.
            a.String("abc").Op("=");
        });
    EXPECT_EQ(o.status, RxlStatus::kEnded);
    EXPECT_EQ(o.top.payload, 0);
}

TEST_F(RxlOperators, ConversionsInPlace)
{
    // A fixed number is rounded down and a float is cut toward zero, so -1.5 gives -2 and -1.
    // Floats too large for an integer stop at INT32_MAX. fix scales the value, but settype changes
    // only the type: 7 keeps its payload and then means 7 / 65536.
    const ValueCase cases[] = {
        {"int of fixed -1.5", [](RxlAssembler& a) { a.Fixed(-1.5).Op("int"); }, kI, -2},
        {"int of float -1.5", [](RxlAssembler& a) { a.Float(-1.5f).Op("int"); }, kI, -1},
        {"int of a huge float", [](RxlAssembler& a) { a.Float(1e20f).Op("int"); }, kI, INT32_MAX},
        {"fix of 2", [](RxlAssembler& a) { a.Int(2).Op("fix"); }, kX, Fx(2.0)},
        {"object of 4", [](RxlAssembler& a) { a.Int(4).Op("object"); }, kO, 4},
        {"settype", [](RxlAssembler& a) { a.Int(7).Int(kX).Op("settype"); }, kX, 7},
    };
    ExpectAll(cases);
}

TEST_F(RxlOperators, AngleMathsAndRandomNumbers)
{
    // Sines and cosines are integers with 16384 standing for 1.0, and asn and acs take the same
    // scale. Halving both arguments of atn keeps their ratio, so large values still give the right
    // angle. random does not fail for a limit of zero or less but gives the limit back.
    const ValueCase cases[] = {
        {"sin 90", [](RxlAssembler& a) { a.Fixed(90.0).Op("sin"); }, kI, 16384},
        {"cos -90 wraps", [](RxlAssembler& a) { a.Fixed(-90.0).Op("cos"); }, kI, 0},
        {"cos 0", [](RxlAssembler& a) { a.Fixed(0.0).Op("cos"); }, kI, 16384},
        {"atn(1, 0)", [](RxlAssembler& a) { a.Int(1).Int(0).Op("atn"); }, kX, Fx(90.0)},
        {"atn of large values halves first", [](RxlAssembler& a) { a.Int(0).Int(-1000000).Op("atn"); }, kX,
         Fx(-180.0)},
        {"asn 16384", [](RxlAssembler& a) { a.Int(16384).Op("asn"); }, kX, Fx(90.0)},
        {"acs 16384", [](RxlAssembler& a) { a.Int(16384).Op("acs"); }, kX, 0},
        {"random(1)", [](RxlAssembler& a) { a.Int(1).Op("random"); }, kI, 0},
        {"random(0)", [](RxlAssembler& a) { a.Int(0).Op("random"); }, kI, 0},
        {"random(-3)", [](RxlAssembler& a) { a.Int(-3).Op("random"); }, kI, -3},
    };
    ExpectAll(cases);
    // random(n) stays in 0..n-1, for small and for large n, and a seed repeats its sequence.
    for (int32_t n : {6, 70000, 0x7FFFFFFF})
        for (int i = 0; i < 200; ++i)
        {
            // The three limits cover a small range, one that does not fit in 16 bits and the
            // largest positive integer.
            const Outcome o = Run([n](RxlAssembler& a) { a.Int(n).Op("random"); });
            ASSERT_GE(o.top.payload, 0) << n;
            ASSERT_LT(o.top.payload, n) << n;
        }
    const auto draws = [&]
    {
        return Run([](RxlAssembler& a)
                   { a.Int(77).Op("ranseed").Int(1000).Op("random").Int(1000).Op("random"); });
    };
    const Outcome first = draws();
    // The first number lies below the top of the stack and has to be copied now, because the next
    // draws() replaces the stack.
    const RxlValue firstBelow = rxl.Get(1);
    const Outcome second = draws();
    EXPECT_EQ(first.top.payload, second.top.payload);
    EXPECT_EQ(firstBelow.payload, rxl.Get(1).payload);
}

TEST_F(RxlOperators, CellAccessOutsideTheArenaIsRefused)
{
    // A reference made up from a number: the access is checked, the run stops with a bad reference.
    const Outcome o = Run([](RxlAssembler& a) { a.Int(0x7FFFFFF0).Int(0x63).Op("settype").Int(1).Op("="); });
    // The address lies far beyond the 64 MB arena, so the store has to be stopped before it
    // touches host memory.
    EXPECT_EQ(o.status, RxlStatus::kBadReference);
    // The low end is refused as well: 16 is not null, so it does not get the quiet 0 that a null
    // reference reads.
    const Outcome read = Run([](RxlAssembler& a) { a.Int(16).Int(0x43).Op("settype").Id(113); });
    EXPECT_EQ(read.status, RxlStatus::kBadReference);
}

} // namespace
