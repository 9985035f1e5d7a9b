// RXL's floating-point maths against the C library on the same inputs, degrees converted with the language's
// own constants; the domain checks that stop a program with -5; integer and fixed arguments taken as floats.
#include "Rxl/tests/assembler/rxlassembler.h"

#include "Rxl/interpreter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <vector>

using namespace Quillomere;

namespace
{

// Each program here pushes its arguments, runs one maths keyword and ends, and the fixture reports
// the status, the stack depth and the top value. Expected results are worked out in double with
// the C library, narrowed to float and compared exactly, while a separate test checks angles
// against their true values within a tolerance. The Run that takes a name assembles the program
// and passes it to the Run that takes an assembler, which stores it as object 1's main program.
class RxlFloatFunctions : public ::testing::Test
{
protected:
    RxlFloatFunctions() : world(arena), rxl(arena, world) { world.Add(0); }

    // Copied out straight after a run, so a later run on the same interpreter cannot change it.
    // After a failed run top is no result, and the tests then look at status alone.
    struct Outcome
    {
        int16_t status;
        int depth;
        RxlValue top;
    };
    // Runs keyword `name` on the float arguments.
    Outcome Run(const char* name, std::initializer_list<float> args)
    {
        RxlAssembler a;
        for (float f : args)
            a.Float(f);
        a.Op(name).Op("end");
        return Run(a);
    }
    // The caller must already have added "end"; nothing is appended here.
    Outcome Run(RxlAssembler& a)
    {
        const EAddr chunk = world.SetProgram(1, RxlPrograms::kMain, a.Code());
        rxl.Machine().currentObject = 1;
        const int16_t status = rxl.RunProgram(chunk, 4);
        return {status, rxl.Machine().valueDepth, rxl.Get()};
    }

    EngineArena arena{64ull * 1024 * 1024};
    RxlTestWorld world;
    RxlInterpreter rxl;
};

TEST_F(RxlFloatFunctions, EachFunctionAgreesWithTheCLibrary)
{
    struct Case
    {
        const char* name;
        std::vector<float> args;
        double expected;
    };
    // These are 3.1415926 / 180 and 180 / 3.1415926. Full pi could move a result by one float step
    // and break the exact comparison below.
    constexpr double kRad = 0.017453292222222222, kDeg = 57.295780490442965;
    // Arguments reach the machine as floats, so values such as 0.3f are widened from float for the
    // expected result too: 0.3f is not the double 0.3.
    const Case cases[] = {
        {"pow", {2.5f, 3.0f}, std::pow(2.5, 3.0)},
        {"pow", {-8.0f, 1.0f}, -8.0},
        {"pow", {-2.0f, -3.0f}, std::pow(-2.0, -3.0)},
        {"pow", {0.0f, 0.5f}, 0.0},
        {"pow", {10.0f, 0.3f}, std::pow(10.0, static_cast<double>(0.3f))},
        {"log", {2.0f}, std::log(2.0)},
        {"log", {0.001f}, std::log(static_cast<double>(0.001f))},
        {"log10", {1234.5f}, std::log10(1234.5)},
        {"exp", {1.5f}, std::exp(1.5)},
        {"exp", {-20.0f}, std::exp(-20.0)},
        {"fabs", {-3.25f}, 3.25},
        {"fsin", {30.0f}, std::sin(30.0 * kRad)},
        {"fsin", {-200.0f}, std::sin(-200.0 * kRad)},
        {"fcos", {60.0f}, std::cos(60.0 * kRad)},
        {"fcos", {400.0f}, std::cos(400.0 * kRad)},
        {"ftan", {45.0f}, std::tan(45.0 * kRad)},
        {"ftan", {-89.0f}, std::tan(-89.0 * kRad)},
        {"fasin", {0.5f}, std::asin(0.5) * kDeg},
        {"fasin", {-1.0f}, std::asin(-1.0) * kDeg},
        {"facos", {0.25f}, std::acos(0.25) * kDeg},
        {"facos", {1.0f}, 0.0},
        {"fatan", {1.0f}, std::atan(1.0) * kDeg},
        {"fatan", {-1e6f}, std::atan(-1e6) * kDeg},
        {"fatan2", {1.0f, -1.0f}, std::atan2(1.0, -1.0) * kDeg},
        {"fatan2", {-2.0f, -0.5f}, std::atan2(-2.0, -0.5) * kDeg},
        {"fatan2", {0.0f, 0.0f}, 0.0},
    };
    for (const Case& c : cases)
    {
        RxlAssembler a;
        for (float f : c.args)
            a.Float(f);
        a.Op(c.name).Op("end");
        const Outcome o = Run(a);
        SCOPED_TRACE(c.name + std::string("(") + std::to_string(c.args[0]) + ")");
        ASSERT_EQ(o.status, RxlStatus::kEnded);
        // Two-argument functions such as pow must take both values off the stack and leave one
        // result.
        EXPECT_EQ(o.depth, 1);
        EXPECT_EQ(o.top.type, RxlTypes::kFloat);
        // The payload holds the float's bits, so it is reinterpreted, not converted.
        EXPECT_EQ(std::bit_cast<float>(o.top.payload), static_cast<float>(c.expected));
    }
}

TEST_F(RxlFloatFunctions, DegreesUsePiAsTheLanguageTakesIt)
{
    // Within float precision of the exact values, though pi is short by 5e-8.
    EXPECT_NEAR(std::bit_cast<float>(Run("fsin", {90.0f}).top.payload), 1.0f, 1e-6f);
    // The tolerance is wider here because neighbouring floats near 90 lie about 7.6e-6 apart. The
    // short pi adds about 1.5e-6, less than one such step.
    EXPECT_NEAR(std::bit_cast<float>(Run("fasin", {1.0f}).top.payload), 90.0f, 1e-5f);
    EXPECT_NEAR(std::bit_cast<float>(Run("fatan2", {1.0f, 0.0f}).top.payload), 90.0f, 1e-5f);
    EXPECT_NEAR(std::bit_cast<float>(Run("fcos", {180.0f}).top.payload), -1.0f, 1e-6f);
}

TEST_F(RxlFloatFunctions, ArgumentsOutsideTheDomainStopWithMinusFive)
{
    // A zero base needs an exponent above zero, so pow(0, 0) stops the program although C's pow
    // gives 1. A negative base needs a whole exponent: -8 to the power 1 works above, 0.5 does
    // not.
    const std::pair<const char*, std::vector<float>> cases[] = {
        {"pow", {0.0f, 0.0f}}, {"pow", {0.0f, -1.0f}}, {"pow", {-8.0f, 0.5f}}, {"log", {0.0f}},
        {"log", {-1.0f}},      {"log10", {0.0f}},      {"fasin", {1.5f}},      {"facos", {-1.01f}},
    };
    for (const auto& [name, args] : cases)
    {
        RxlAssembler a;
        for (float f : args)
            a.Float(f);
        a.Op(name).Op("end");
        const Outcome o = Run(a);
        EXPECT_EQ(o.status, RxlStatus::kDivisionByZero) << name << " " << args[0];
    }
}

TEST_F(RxlFloatFunctions, IntegerAndFixedArgumentsAreTakenAsTheirValues)
{
    RxlAssembler a;
    // The base is pushed first: 2 to the power 10 is 1024, while swapped arguments would give 100.
    a.Int(2).Fixed(10.0).Op("pow").Op("end");
    EXPECT_EQ(std::bit_cast<float>(Run(a).top.payload), 1024.0f);
    RxlAssembler b;
    b.Fixed(-0.5).Op("fabs").Op("end");
    EXPECT_EQ(std::bit_cast<float>(Run(b).top.payload), 0.5f);
    // Anything else than a number is a type fault.
    RxlAssembler c;
    c.String("x").Op("fsin").Op("end");
    EXPECT_EQ(Run(c).status, RxlStatus::kTypeMismatch);
}

} // namespace
