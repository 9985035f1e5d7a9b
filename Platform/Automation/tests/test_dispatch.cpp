// Automation: the variant's conversions, and dispatch by dispid against a type description: names found
// without regard to case, arguments counted and converted to their declared types, by-reference parameters
// taken only as references, results converted back.
#include "Automation/dispatch.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace Quillomere
{
namespace
{

// Checks two layers: the strict conversion a variant does by itself, then dispatch by dispid on a
// small object built from constexpr description tables. Calls enter through the public operations
// of CvxDispatch, which look the dispid up in the description, convert the values and hand them to
// the object's overridden operations; what those return is converted on the way back. The object
// keeps what it received in public fields, so a test can see both the status and whether a refused
// call reached the object. Each test makes its own object, so no state passes between tests.
TEST(Variant, ConvertsAsAutomationDoes)
{
    struct Case
    {
        CvxVariant from;
        EvxVarType eTo;
        EvxDispResult eResult;
        CvxVariant expected;
    };
    // Halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. The range is judged after
    // rounding: 32767.4 becomes 32767 and fits a short, while 32767.6 becomes 32768 and overflows.
    // True is -1 as a number. Strings and empty variants are mismatches for a numeric type here,
    // unlike in VariantChangeType.
    const Case cases[] = {
        {CvxVariant::Short(-7), evxVtI4, evxDispOk, CvxVariant::Long(-7)},
        {CvxVariant::Long(-7), evxVtR8, evxDispOk, CvxVariant::Double(-7)},
        {CvxVariant::Double(2.5), evxVtI2, evxDispOk, CvxVariant::Short(2)},
        {CvxVariant::Double(3.5), evxVtI2, evxDispOk, CvxVariant::Short(4)},
        {CvxVariant::Double(-2.5), evxVtI4, evxDispOk, CvxVariant::Long(-2)},
        {CvxVariant::Double(32767.4), evxVtI2, evxDispOk, CvxVariant::Short(32767)},
        {CvxVariant::Double(32767.6), evxVtI2, evxDispOverflow, {}},
        {CvxVariant::Long(70000), evxVtI2, evxDispOverflow, {}},
        {CvxVariant::Double(std::numeric_limits<double>::quiet_NaN()), evxVtI4, evxDispOverflow, {}},
        {CvxVariant::Bool(true), evxVtI2, evxDispOk, CvxVariant::Short(-1)},
        {CvxVariant::Bool(false), evxVtR8, evxDispOk, CvxVariant::Double(0)},
        {CvxVariant::Long(2), evxVtBool, evxDispOk, CvxVariant::Bool(true)},
        {CvxVariant::Double(0), evxVtBool, evxDispOk, CvxVariant::Bool(false)},
        {CvxVariant::String(u"1"), evxVtI2, evxDispTypeMismatch, {}},
        {CvxVariant::Short(1), evxVtBstr, evxDispTypeMismatch, {}},
        {CvxVariant::String(u"text"), evxVtBstr, evxDispOk, CvxVariant::String(u"text")},
        {CvxVariant(), evxVtI2, evxDispTypeMismatch, {}},
        {CvxVariant::Short(1), evxVtI2Ref, evxDispTypeMismatch, {}},
    };
    for (const Case& c : cases)
    {
        // The 99 is a marker: a failed conversion must leave the output as it was, so the marker
        // has to be found again below.
        CvxVariant out = CvxVariant::Short(99);
        EXPECT_EQ(c.from.ConvertTo(c.eTo, out), c.eResult);
        if (c.eResult == evxDispOk)
            EXPECT_EQ(out, c.expected);
        else
            EXPECT_EQ(out, CvxVariant::Short(99));
    }
    // A reference converts to its own type with the pointer unchanged, but it is not read through
    // to give a plain short.
    int16_t i = 5;
    CvxVariant ref;
    ASSERT_EQ(CvxVariant::ShortRef(&i).ConvertTo(evxVtI2Ref, ref), evxDispOk);
    EXPECT_EQ(ref.AsShortRef(), &i);
    EXPECT_EQ(CvxVariant::ShortRef(&i).ConvertTo(evxVtI2, ref), evxDispTypeMismatch);
}

// An accessor of another type gives that type's zero value instead of converting: 1.5 read as a
// short is 0, not 1 or 2.
TEST(Variant, GivesDefaultsForOtherTypes)
{
    const CvxVariant d = CvxVariant::Double(1.5);
    EXPECT_EQ(d.Type(), evxVtR8);
    EXPECT_EQ(d.AsShort(), 0);
    EXPECT_EQ(d.AsLong(), 0);
    EXPECT_FALSE(d.AsBool());
    EXPECT_TRUE(d.AsString().empty());
    EXPECT_EQ(d.AsShortRef(), nullptr);
    EXPECT_EQ(CvxVariant().Type(), evxVtEmpty);
}

// An object with a double property, a short property, a method that fills six shorts and one that returns
// a long declared as a short.
constexpr SvxDispParam kSixShorts[] = {{u"nX", evxVtI2Ref},    {u"nY", evxVtI2Ref},
                                       {u"nZ", evxVtI2Ref},    {u"nPitch", evxVtI2Ref},
                                       {u"nRoll", evxVtI2Ref}, {u"nYaw", evxVtI2Ref}};
constexpr SvxDispParam kOneShort[] = {{u"wPixels", evxVtI2}};
// The dispids are neither consecutive nor in ascending order, so a lookup by position in the table
// would fail these tests.
constexpr SvxDispMember kMembers[] = {
    {8, u"NavigationMode", EvxDispMemberKind::Property, evxVtI2, {}},
    {1, u"BackgroundHue", EvxDispMemberKind::Property, evxVtR8, {}},
    {11, u"GetMovement", EvxDispMemberKind::Method, evxVtEmpty, kSixShorts},
    {12, u"GetFixedHeight", EvxDispMemberKind::Method, evxVtI2, {}},
    {13, u"SetVariableLength", EvxDispMemberKind::Method, evxVtEmpty, kOneShort},
};
// CvxDispatch keeps a reference to its description, so this one lives at namespace scope and
// outlasts the objects the tests create.
const SvxDispInterface kInterface{{}, u"ITest", u"", true, kMembers};

class CvxTestObject : public CvxDispatch
{
public:
    CvxTestObject() : CvxDispatch(kInterface) {}

    int16_t iMode = 0;
    double dHue = -1;
    // Copies of the arguments of the latest call as the object received them, that is, after
    // conversion. Copied references still point at the caller's variables.
    std::vector<CvxVariant> aLastArgs;

protected:
    CvxVariant OnGetProperty(int32_t iDispId) override
    {
        // The mode comes back as a long: the dispatch converts it to the declared short.
        return iDispId == 8 ? CvxVariant::Long(iMode) : CvxVariant::Double(dHue);
    }
    void OnSetProperty(int32_t iDispId, const CvxVariant& value) override
    {
        if (iDispId == 8)
        {
            // The caller may pass a double or a long; by the time the value arrives here it must
            // already have the declared type, as AsShort would give 0 for another one.
            EXPECT_EQ(value.Type(), evxVtI2);
            iMode = value.AsShort();
        }
        else
            dHue = value.AsDouble();
    }
    CvxVariant OnInvoke(int32_t iDispId, std::span<const CvxVariant> aArgs) override
    {
        aLastArgs.assign(aArgs.begin(), aArgs.end());
        // Writes 10, 20 and so on up to 60 through the six references. The pointers are not
        // checked here: the dispatch base has to turn away plain values and null references first.
        if (iDispId == 11)
            for (size_t i = 0; i < aArgs.size(); ++i)
                *aArgs[i].AsShortRef() = int16_t(10 * (i + 1));
        // The long 55 differs on purpose from the declared short result, so that the conversion of
        // results is exercised too.
        return iDispId == 12 ? CvxVariant::Long(55) : CvxVariant();
    }
};

TEST(Dispatch, FindsMembersByNameWithoutCase)
{
    CvxTestObject object;
    EXPECT_EQ(object.GetIDsOfNames(u"NavigationMode"), 8);
    EXPECT_EQ(object.GetIDsOfNames(u"navigationmode"), 8);
    EXPECT_EQ(object.GetIDsOfNames(u"GETMOVEMENT"), 11);
    // A mere prefix of a member's name is no match, and neither is the empty name.
    EXPECT_EQ(object.GetIDsOfNames(u"NavigationMod"), kDispIdUnknown);
    EXPECT_EQ(object.GetIDsOfNames(u""), kDispIdUnknown);
}

TEST(Dispatch, ConvertsPropertyValuesToTheirDeclaredTypes)
{
    CvxTestObject object;
    // 1.6 is rounded to 2 before the object sees it.
    EXPECT_EQ(object.SetProperty(8, CvxVariant::Double(1.6)), evxDispOk);
    EXPECT_EQ(object.iMode, 2);
    CvxVariant value;
    EXPECT_EQ(object.GetProperty(8, value), evxDispOk);
    EXPECT_EQ(value, CvxVariant::Short(2));
    // The text "2" is refused although VariantChangeType would read it as a number, and 40000 is
    // too large for a short. The mode is still 2 afterwards, so neither failed put reached the
    // object.
    EXPECT_EQ(object.SetProperty(8, CvxVariant::String(u"2")), evxDispTypeMismatch);
    EXPECT_EQ(object.SetProperty(8, CvxVariant::Long(40000)), evxDispOverflow);
    EXPECT_EQ(object.iMode, 2);
    EXPECT_EQ(object.SetProperty(1, CvxVariant::Short(240)), evxDispOk);
    EXPECT_EQ(object.dHue, 240.0);
    // A method is no property, an unknown dispid nothing.
    EXPECT_EQ(object.GetProperty(11, value), evxDispMemberNotFound);
    EXPECT_EQ(object.SetProperty(99, CvxVariant::Short(1)), evxDispMemberNotFound);
    // The kind is checked in this direction as well: a property cannot be called as a method.
    EXPECT_EQ(object.Invoke(8, {}), evxDispMemberNotFound);
}

TEST(Dispatch, CallsMethodsWithCountedConvertedArguments)
{
    CvxTestObject object;
    std::array<int16_t, 6> ai{};
    // The variants hold pointers into the array, which therefore has to stay in place for as long
    // as they are used.
    std::vector<CvxVariant> aRefs;
    for (int16_t& i : ai)
        aRefs.push_back(CvxVariant::ShortRef(&i));
    EXPECT_EQ(object.Invoke(11, aRefs), evxDispOk);
    EXPECT_EQ(ai, (std::array<int16_t, 6>{10, 20, 30, 40, 50, 60}));
    // The count must match the description exactly; five references for six parameters are
    // refused.
    EXPECT_EQ(object.Invoke(11, std::span(aRefs).first(5)), evxDispBadParamCount);
    // A by-reference parameter takes nothing but a reference of its type. A plain short has no
    // variable to write to, and a null reference is refused as well, since the object would write
    // through it.
    aRefs[2] = CvxVariant::Short(3);
    EXPECT_EQ(object.Invoke(11, aRefs), evxDispTypeMismatch);
    aRefs[2] = CvxVariant::ShortRef(nullptr);
    EXPECT_EQ(object.Invoke(11, aRefs), evxDispTypeMismatch);

    const CvxVariant length[] = {CvxVariant::Long(400)};
    // Forgets the references of the earlier call, so that the size checked below can come from
    // this call alone.
    object.aLastArgs.clear();
    EXPECT_EQ(object.Invoke(13, length), evxDispOk);
    ASSERT_EQ(object.aLastArgs.size(), 1u);
    EXPECT_EQ(object.aLastArgs[0], CvxVariant::Short(400));

    CvxVariant result;
    EXPECT_EQ(object.Invoke(12, {}, &result), evxDispOk);
    EXPECT_EQ(result, CvxVariant::Short(55));
}

TEST(Dispatch, AnswersCallsInTheDispatchInterfacesShape)
{
    CvxTestObject object;
    // In this shape the value of a put is recognised by its name, so the id list goes along with
    // the single argument.
    const int32_t aPut[] = {kDispIdPropertyPut};
    CvxVariant value[] = {CvxVariant::Double(2.6)};
    EXPECT_EQ(object.Invoke(8, evxDispatchPropertyPut, SvxDispParams{value, aPut}, nullptr), evxDispOk);
    EXPECT_EQ(object.iMode, 3);
    // A put needs its one value named as the put's.
    EXPECT_EQ(object.Invoke(8, evxDispatchPropertyPut, SvxDispParams{value, {}}, nullptr),
              evxDispBadParamCount);
    CvxVariant result;
    // A script engine may not know whether it means a method or a property; with both flags set,
    // the dispid of a property is answered as a get.
    EXPECT_EQ(object.Invoke(8, evxDispatchPropertyGet | evxDispatchMethod, SvxDispParams{}, &result),
              evxDispOk);
    EXPECT_EQ(result, CvxVariant::Short(3));
    // A property get takes no arguments, so the one passed here makes the count wrong.
    EXPECT_EQ(object.Invoke(8, evxDispatchPropertyGet, SvxDispParams{value, {}}, &result),
              evxDispBadParamCount);

    // Arguments arrive last first and reach the object in its own order.
    std::array<int16_t, 6> ai{};
    std::vector<CvxVariant> aReversed;
    for (auto it = ai.rbegin(); it != ai.rend(); ++it)
        aReversed.push_back(CvxVariant::ShortRef(&*it));
    const SvxDispParams params{aReversed, {}};
    // The references were pushed from the last to the first, so Arg(0) reads element 6 - 1 - 0 =
    // 5, which points at ai[0]. Position 6 lies past the end and gives null.
    EXPECT_EQ(params.Arg(0)->AsShortRef(), &ai[0]);
    EXPECT_EQ(params.Arg(6), nullptr);
    EXPECT_EQ(object.Invoke(11, evxDispatchMethod, params, nullptr), evxDispOk);
    EXPECT_EQ(ai, (std::array<int16_t, 6>{10, 20, 30, 40, 50, 60}));
    // The flags must suit the member's kind: a method asked for as a property get alone is
    // reported as not found, just like an unknown dispid.
    EXPECT_EQ(object.Invoke(11, evxDispatchPropertyGet, params, nullptr), evxDispMemberNotFound);
    EXPECT_EQ(object.Invoke(77, evxDispatchMethod, params, nullptr), evxDispMemberNotFound);
}

} // namespace
} // namespace Quillomere
