// The scalar handlers through the stack: conversions, assignment and compound assignment on variables and
// properties, the argument block's layout, print, the clocks, and the maths functions.
#include "Hxl/Library/tests/librarystack.h"

#include "Core/model/universe.h"

#include <climits>
#include <cmath>

namespace Quillomere::Test
{

using Scalars = LibraryWorld;

// Reads a variable of one type as another. Characters are 16-bit and unsigned, which decides where
// values wrap.
TEST_F(Scalars, ConversionsTruncateWrapAndMapOutOfRangeToTheIntMinimum)
{
    // 65601 is 65536 + 65, and the low 16 bits leave 65.
    S().Reference(S().Variable<int32_t>(65601)).Call(u"reinterpret_cast<C>", u"(&I)c");
    EXPECT_EQ(S().Result<uint16_t>(), 65);
    // Truncation goes towards zero: -2.7 becomes -2, where rounding down would give -3.
    S().Reference(S().Variable<float>(-2.7f)).Call(u"reinterpret_cast<I>", u"(&F)i");
    EXPECT_EQ(S().Result<int32_t>(), -2);
    // The fraction goes first and the wrap follows: 70000 - 65536 = 4464.
    S().Reference(S().Variable<double>(70000.5)).Call(u"reinterpret_cast<C>", u"(&D)c");
    EXPECT_EQ(S().Result<uint16_t>(), 4464);
    // A plain C++ cast of a value that does not fit an int is undefined, so the result has to be
    // chosen explicitly. Too large a number and NaN both give INT_MIN.
    S().Reference(S().Variable<double>(1e10)).Call(u"reinterpret_cast<I>", u"(&D)i");
    EXPECT_EQ(S().Result<int32_t>(), INT_MIN);
    S().Reference(S().Variable<float>(NAN)).Call(u"reinterpret_cast<I>", u"(&F)i");
    EXPECT_EQ(S().Result<int32_t>(), INT_MIN);
    // The character is widened without a sign, so 0xffff becomes 65535 and not -1.
    S().Reference(S().Variable<uint16_t>(0xffff)).Call(u"reinterpret_cast<I>", u"(&C)i");
    EXPECT_EQ(S().Result<int32_t>(), 0xffff);
    // A null reference reads as 0.
    S().Reference(0).Call(u"reinterpret_cast<D>", u"(&I)d");
    EXPECT_EQ(S().Result<double>(), 0.0);
}

TEST_F(Scalars, CompoundAssignmentWrapsShiftsModulo32AndRefusesDivisionByZero)
{
    struct SvxCase
    {
        const char16_t* pszName;
        int32_t iOld;
        int32_t iRight;
        int32_t iNew;
    };
    // Shift counts are taken modulo 32, so 33 shifts by 1, and a right shift keeps the sign.
    // INT_MIN divided by -1 does not fit an int and can trap on the processor; the expected
    // results are INT_MIN and a remainder of 0. A remainder takes the sign of the left side: -7 %
    // 2 is -1. INT_MAX * 2 wraps to -2.
    const SvxCase cases[] = {
        {u"operator>>=", -8, 1, -4},       {u"operator<<=", 1, 33, 2},
        {u"operator>>=", 8, 33, 4},        {u"operator_div=", INT_MIN, -1, INT_MIN},
        {u"operator%=", INT_MIN, -1, 0},   {u"operator%=", -7, 2, -1},
        {u"operator*=", INT_MAX, 2, -2},   {u"operator+=", INT_MAX, 1, INT_MIN},
        {u"operator^=", 0x0f, 0xff, 0xf0},
    };
    for (const SvxCase& c : cases)
    {
        const uint32_t uVariable = S().Variable(c.iOld);
        S().Reference(uVariable).Int(c.iRight).Call(c.pszName, u"(&i,i)i");
        EXPECT_EQ(S().Result<int32_t>(), c.iNew) << CvxString(c.pszName).Latin1() << " " << c.iOld;
        // The pushed result and the stored value are checked separately, since a handler could get
        // one right and not the other.
        EXPECT_EQ(S().Read<int32_t>(uVariable), c.iNew);
    }
    const uint32_t uChar = S().Variable<uint16_t>(0x8000);
    // A character shifts in zeros from the left, so 0x8000 becomes 0x4000 and no sign is carried
    // along.
    S().Reference(uChar).Int(1).Call(u"operator>>=", u"(&c,i)c");
    EXPECT_EQ(S().Result<uint16_t>(), 0x4000);
    // The count is not reduced to the width of a character. A shift by 16 moves each of the 16
    // bits out and leaves 0, where a count modulo 16 would change nothing.
    S().Reference(uChar).Int(16).Call(u"operator<<=", u"(&c,i)c");
    EXPECT_EQ(S().Result<uint16_t>(), 0);
    const uint32_t uZero = S().Variable<uint16_t>(0);
    // 0 - 1 wraps to 65535, the largest character.
    S().Reference(uZero).Char(1).Call(u"operator-=", u"(&c,c)c");
    EXPECT_EQ(S().Read<uint16_t>(uZero), 65535);

    const uint32_t uInt = S().Variable<int32_t>(9);
    S().Reference(uInt).Int(0);
    const SvxRunTimeError error = RunTimeErrorOf([&] { S().Call(u"operator_div=", u"(&i,i)i"); });
    EXPECT_EQ(error.iCode, evxExecDivideByZero);
    EXPECT_EQ(error.strFile, "execfunc");
    // The divisor is tested before anything is stored, so the variable still holds 9 after the
    // error.
    EXPECT_EQ(S().Read<int32_t>(uInt), 9);
    S().Reference(uZero).Char(0);
    EXPECT_EQ(RunTimeErrorOf([&] { S().Call(u"operator%=", u"(&c,c)c"); }).iCode, evxExecDivideByZero);
    // Floats divide by zero as IEEE does.
    const uint32_t uFloat = S().Variable<float>(1.0f);
    S().Reference(uFloat).Float(0.0f).Call(u"operator_div=", u"(&f,f)f");
    EXPECT_TRUE(std::isinf(S().Result<float>()));
}

// The place of the operator in the name tells the two forms apart: "operator++" pushes the old
// value, "--operator" the new one. The variable changes either way.
TEST_F(Scalars, IncrementsPushTheOldOrTheNewValue)
{
    const uint32_t uChar = S().Variable<uint16_t>(65535);
    // Pushes the old 65535 while the variable wraps round to 0.
    S().Reference(uChar).Call(u"operator++", u"(&c)c");
    EXPECT_EQ(S().Result<uint16_t>(), 65535);
    EXPECT_EQ(S().Read<uint16_t>(uChar), 0);
    const uint32_t uDouble = S().Variable<double>(1.5);
    S().Reference(uDouble).Call(u"--operator", u"(&d)d");
    EXPECT_EQ(S().Result<double>(), 0.5);
    // With a null reference there is neither an old value nor a right-hand side to push, so the
    // result is 0.
    S().Reference(0).Call(u"++operator", u"(&i)i");
    EXPECT_EQ(S().Result<int32_t>(), 0);
}

// A script goes on running when the target of an assignment is gone. The handler skips the store
// and pushes the right-hand value unchanged, without applying the operator: 7 comes back from "*="
// as 7.
TEST_F(Scalars, NullReferencesAndMissingOwnersChangeNothingAndPushTheRightHandValue)
{
    S().Reference(0).Int(7).Call(u"operator*=", u"(&i,i)i");
    EXPECT_EQ(S().Result<int32_t>(), 7);
    S().Reference(0).Double(2.5).Call(u"operator=", u"(&d,d)d");
    EXPECT_EQ(S().Result<double>(), 2.5);
    // The number belongs to no attribute of the world, so the lookup of the owner fails while the
    // path itself is valid.
    const CvxAttributeID idGone(m_pWorld->ID(), 999999);
    S().ID(idGone).Reference(S().Path(1)).Int(5).Call(u"operator+=", u"(@i,i)i");
    EXPECT_EQ(S().Result<int32_t>(), 5);
    S().ID(idGone).Reference(S().Path(1)).Call(u"++operator", u"(@i)i");
    EXPECT_EQ(S().Result<int32_t>(), 0);
    S().ID(idGone).Reference(S().Path(3)).Call(u"reinterpret_cast<F>", u"(@D)f");
    EXPECT_EQ(S().Result<float>(), 0.0f);
    // In the "%" forms the owner is an object handle and not an ID. Handle 0 stands for no object,
    // and the missing owner is treated in the same way.
    S().Int(0).Reference(S().Path(1)).Int(3).Call(u"operator-=", u"(%i,i)i");
    EXPECT_EQ(S().Result<int32_t>(), 3);
}

// Runs the same operators on properties. The path numbers 1 to 4 reach the members i, f, d and w
// of m_props, and each write is checked in the member itself.
TEST_F(Scalars, PropertiesAreReadAndWrittenThroughTheOwner)
{
    const CvxAttributeID id = m_pHolder->AttributeID();
    m_pHolder->m_props.i = 10;
    // 10 - 4 gives 6, both as the result and in the property. The decrement below then pushes that
    // 6 and leaves 5.
    S().ID(id).Reference(S().Path(1)).Int(4).Call(u"operator-=", u"(@i,i)i");
    EXPECT_EQ(S().Result<int32_t>(), 6);
    EXPECT_EQ(m_pHolder->m_props.i, 6);
    S().ID(id).Reference(S().Path(1)).Call(u"operator--", u"(@i)i");
    EXPECT_EQ(S().Result<int32_t>(), 6);
    EXPECT_EQ(m_pHolder->m_props.i, 5);
    m_pHolder->m_props.d = -3.75;
    // Reads a double property as an int with the same truncation as for variables: -3.75 gives -3.
    S().ID(id).Reference(S().Path(3)).Call(u"reinterpret_cast<I>", u"(@D)i");
    EXPECT_EQ(S().Result<int32_t>(), -3);
    S().ID(id).Reference(S().Path(4)).Int(m_pWorld->ID()).Call(u"operator=", u"(@w,w)w");
    EXPECT_EQ(S().Result<int32_t>(), m_pWorld->ID());
    EXPECT_EQ(m_pHolder->m_props.w, m_pWorld->ID());
    // The entity property every attribute serves.
    S().ID(id).Reference(S().Path(kPropIDEntity)).Call(u"reinterpret_cast<E>", u"(@E)e");
    EXPECT_EQ(S().Result<CvxEntityID>(), m_pEntity->EntityID());

    // A component held by handle.
    auto* pPart = new CvxTestPart();
    // The component is wrapped in an object so that a handle can refer to it. hPart has to outlive
    // the call, since pPart is read directly afterwards.
    const CvxObjectHandleBase hPart(static_cast<CvxObject*>(new CvxObjectComponent(pPart)));
    pPart->m_props.f = 1.5f;
    S().Handle(hPart).Reference(S().Path(2)).Float(2.0f).Call(u"operator*=", u"(%f,f)f");
    EXPECT_EQ(S().Result<float>(), 3.0f);
    EXPECT_EQ(pPart->m_props.f, 3.0f);
    // The call had a reference of its own among the arguments. Back at 1, just hPart holds the
    // object.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(hPart.Get()), 1);
}

// Checks the position of the top as well as the values: a handler with the wrong argument layout
// could still compute correctly from lucky bytes but would leave the stack out of step for the
// next one.
TEST_F(Scalars, ArgumentsLieAtTheirAlignmentsAndTheResultGoesAtTheAdjustedTop)
{
    // "(&d,d)d": the reference at 0, the double at 8; with an adjustment of 8 the result ends where the 16
    // bytes ended.
    const uint32_t uDouble = S().Variable<double>(1.0);
    // The last argument of Call is the adjustment. The result starts at base + 8 and takes 8
    // bytes, so the top is at base + 16.
    S().Reference(uDouble).Double(2.25).Call(u"operator+=", u"(&d,d)d", 8);
    EXPECT_EQ(S().Top(), CvxLibraryStack::kArguments + 16);
    EXPECT_EQ(S().Result<double>(), 3.25);
    // A void handler leaves the top at base + adjustment.
    const uint32_t uInt = S().Variable<int32_t>(0);
    // With nothing to push, a negative adjustment leaves the top below the start of the arguments,
    // here by 4 bytes.
    S().Reference(uInt).Int(42).Call(u"@construct", u"(&i,i)v", -4);
    EXPECT_EQ(S().Top(), CvxLibraryStack::kArguments - 4);
    EXPECT_EQ(S().Read<int32_t>(uInt), 42);
    // "(&c,c)" is 6 bytes: the char right after the reference; the result is pushed at the block's start.
    const uint32_t uChar = S().Variable<uint16_t>(0);
    // The reference takes bytes 0 to 3 and the character, which needs an alignment of 2, bytes 4
    // and 5. The 2-byte result replaces them from the start, so the top is at base + 2.
    S().Reference(uChar).Char(66).Call(u"operator=", u"(&c,c)c");
    EXPECT_EQ(S().Top(), CvxLibraryStack::kArguments + 2);
    EXPECT_EQ(S().Result<uint16_t>(), 66);
}

TEST_F(Scalars, PrintWritesOneLinePerValue)
{
    struct SvxCase
    {
        // Each case pushes its own argument through a function, because the values differ in type
        // and size.
        std::function<void(CvxLibraryStack&)> push;
        const char16_t* pszSignature;
        std::string strLine;
    };
    const int32_t idSystem = CvxCore::wldSystem().ID();
    // Doubles print with 12 significant digits, so 1234567 appears in full here although its
    // conversion to a string shortens it. A control character is written in hexadecimal inside the
    // quotes. A world that can be found is printed with its name, and an unknown number such as -3
    // without one.
    const SvxCase cases[] = {
        {[](CvxLibraryStack& s) { s.Float(0.1f); }, u"(f)v", "0.1\n"},
        {[](CvxLibraryStack& s) { s.Double(1.0 / 3.0); }, u"(d)v", "0.333333333333\n"},
        {[](CvxLibraryStack& s) { s.Double(1234567.0); }, u"(d)v", "1234567\n"},
        {[](CvxLibraryStack& s) { s.Int(-5); }, u"(i)v", "-5\n"},
        {[](CvxLibraryStack& s) { s.Char(65); }, u"(c)v", "'A'\n"},
        {[](CvxLibraryStack& s) { s.Char(10); }, u"(c)v", "'\\xa'\n"},
        {[](CvxLibraryStack& s) { s.ID(CvxEntityID(1, 42)); }, u"(e)v", "Ent 1:42\n"},
        {[](CvxLibraryStack& s) { s.ID(CvxAttributeID(1, 7)); }, u"(t)v", "Attr 1:7\n"},
        {[&](CvxLibraryStack& s) { s.Int(idSystem); }, u"(w)v",
         "World " + std::to_string(idSystem) + " '" + CvxCore::wldSystem().strName().Latin1() + "'\n"},
        {[](CvxLibraryStack& s) { s.Int(-3); }, u"(w)v", "World -3\n"},
    };
    for (const SvxCase& c : cases)
    {
        c.push(S());
        EXPECT_EQ(OutputOf([&] { S().Call(u"print", c.pszSignature); }), c.strLine);
    }
}

TEST_F(Scalars, SleepAndTheClocks)
{
    // The script clock is set by hand, which makes the wake-up time exact: 100 + 2.5 = 102.5.
    // Sleep itself does not wait; it records that time and changes the run state.
    S().State().SetCurrentTime(100.0);
    S().Double(2.5).Call(u"sleep", u"(d)v");
    EXPECT_EQ(S().State().RunState(), 1);
    EXPECT_EQ(S().State().WakeUpTime(), 102.5);
    // Returns the script clock that was set above, still 100, however much real time has passed.
    S().Call(u"time", u"()d");
    EXPECT_EQ(S().Result<double>(), 100.0);
    // Real time moves on between the two readings, so they are compared with a tolerance of 1.
    const double dBefore = CvxCore::GetSystemTime();
    S().Call(u"realtime", u"()d");
    EXPECT_NEAR(S().Result<double>(), dBefore, 1.0);
    // Initialised just before the call, so the world's elapsed time must be close to 0.
    m_pWorld->Initialize();
    S().Int(m_pWorld->ID()).Call(u"elapsedtime", u"(w)d");
    EXPECT_NEAR(S().Result<double>(), 0.0, 1.0);
    // World 0 cannot be resolved. Unlike a property access with a missing owner, this raises an
    // error.
    S().Int(0);
    const SvxRunTimeError error = RunTimeErrorOf([&] { S().Call(u"elapsedtime", u"(w)d"); });
    EXPECT_EQ(error.iCode, evxExecNoAttribute);
    EXPECT_EQ(error.strFile, "execfunc");
}

// Holds the exact results of the maths handlers, including their rounding, and then the inputs
// they refuse.
TEST_F(Scalars, MathsInDegreesWithDomainErrors)
{
    S().Double(30.0).Call(u"sin", u"(d)d");
    // The value fits a degree factor rounded to single precision: 0.01745329238 in place of
    // 0.01745329252 puts the sine about 3.5e-9 below 0.5. The tolerance of 1e-11 is tight enough
    // to reject a more exact factor.
    EXPECT_NEAR(S().Result<double>(), 0.49999999649, 1e-11);
    S().Double(30.0).Call(u"sin", u"(d)d");
    EXPECT_NE(S().Result<double>(), 0.5);
    S().Double(1.0).Call(u"asin", u"(d)f");
    // This is the float next below 90, and the angle from atan2 further down is the one next below
    // 180. Both are compared exactly, so a more precise conversion back to degrees would fail.
    EXPECT_EQ(S().Result<float>(), 89.99999237f);
    S().Double(0.0).Double(-1.0).Call(u"atan2", u"(d,d)f");
    EXPECT_EQ(S().Result<float>(), 179.99998474f);
    // A negative base is allowed with a whole exponent: -8 cubed is -512. With 0.5 as the exponent
    // it is a domain error in the table below.
    S().Double(-8.0).Double(3.0).Call(u"pow", u"(d,d)d");
    EXPECT_EQ(S().Result<double>(), -512.0);
    S().Double(0.0).Double(2.0).Call(u"pow", u"(d,d)d");
    EXPECT_EQ(S().Result<double>(), 0.0);
    // The float form counts 0 as positive and gives 1, while the int form below gives 0 for 0.
    S().Float(0.0f).Call(u"sgn", u"(f)f");
    EXPECT_EQ(S().Result<float>(), 1.0f);
    S().Int(0).Call(u"sgn", u"(i)i");
    EXPECT_EQ(S().Result<int32_t>(), 0);
    // The arguments are the value, the lower and the upper bound: 5 is cut to 3, and -1 is raised
    // to 0.
    S().Int(5).Int(0).Int(3).Call(u"limit", u"(i,i,i)i");
    EXPECT_EQ(S().Result<int32_t>(), 3);
    S().Int(-1).Int(0).Int(3).Call(u"limit", u"(i,i,i)i");
    EXPECT_EQ(S().Result<int32_t>(), 0);
    S().Float(-1.5f).Call(u"floor", u"(f)f");
    EXPECT_EQ(S().Result<float>(), -2.0f);
    S().Float(-1.5f).Call(u"ceiling", u"(f)f");
    EXPECT_EQ(S().Result<float>(), -1.0f);
    // The positive counterpart of INT_MIN does not fit an int, so the value comes back unchanged.
    S().Int(INT_MIN).Call(u"abs", u"(i)i");
    EXPECT_EQ(S().Result<int32_t>(), INT_MIN);
    S().Double(2.0).Double(3.0).Call(u"max", u"(d,d)d");
    EXPECT_EQ(S().Result<double>(), 3.0);

    struct SvxDomain
    {
        std::function<void(CvxLibraryStack&)> push;
        const char16_t* pszName;
        const char16_t* pszSignature;
        int32_t iCode;
    };
    // 1.0000001 lies just outside the range of asin. NaN must be refused as well, although it
    // compares neither below -1 nor above 1, so a test for those two conditions alone would let it
    // through. The logarithms refuse 0 and negative numbers. The two random functions answer with
    // the illegal opcode error.
    const SvxDomain failures[] = {
        {[](CvxLibraryStack& s) { s.Double(1.0000001); }, u"asin", u"(d)f", evxExecDomain},
        {[](CvxLibraryStack& s) { s.Double(NAN); }, u"acos", u"(d)f", evxExecDomain},
        {[](CvxLibraryStack& s) { s.Double(-8.0).Double(0.5); }, u"pow", u"(d,d)d", evxExecDomain},
        {[](CvxLibraryStack& s) { s.Double(-1.0); }, u"sqrt", u"(d)d", evxExecDomain},
        {[](CvxLibraryStack& s) { s.Double(0.0); }, u"log", u"(d)d", evxExecDomain},
        {[](CvxLibraryStack& s) { s.Double(-2.0); }, u"log10", u"(d)d", evxExecDomain},
        {[](CvxLibraryStack& s) { s.Int(6); }, u"random", u"(i)i", evxExecIllegalOpcode},
        {[](CvxLibraryStack& s) { s.Int(6); }, u"ranseed", u"(i)v", evxExecIllegalOpcode},
    };
    for (const SvxDomain& c : failures)
    {
        c.push(S());
        const SvxRunTimeError error = RunTimeErrorOf([&] { S().Call(c.pszName, c.pszSignature); });
        EXPECT_EQ(error.iCode, c.iCode) << CvxString(c.pszName).Latin1();
        EXPECT_EQ(error.strFile, "execmath");
    }
}

} // namespace Quillomere::Test
