// The automation conversion of variants: empty, null, numbers, booleans and strings into one another with
// rounding half to even and overflow; the null string apart from the empty one; objects and arrays kept whole
// and counted.
#include "Automation/dispatch.h"

#include <gtest/gtest.h>

#include <limits>

namespace Quillomere
{
namespace
{

// Checks the wider conversion, VariantChangeType, which also reads and writes strings and takes
// empty as zero, and then the cases where a value must be kept rather than converted: null
// strings, objects and arrays. Conversions run through a table of source, target type, status and
// expected value, with a marker in the output to show that failures write nothing. Object lifetime
// is observed through a counter that the test owns and a counted object changes when it is created
// and destroyed. The last test covers a separate matter, element indexes spelled as member names.
TEST(VariantChangeType, ConvertsByTheAutomationRules)
{
    struct Case
    {
        CvxVariant from;
        EvxVarType eTo;
        EvxDispResult eResult;
        CvxVariant expected;
    };
    const double kHuge = 1e300;
    // Some rows look alike but fail for different reasons: "70000" is a readable number that
    // overflows a short, while "12abc" is no number at all. "0.5" becomes true because it is
    // compared with zero without being rounded to 0 first. A boolean turns into the text "-1", not
    // into a word. Empty converts to zero or empty text, whereas null converts to neither.
    const Case cases[] = {
        {CvxVariant::Double(2.7), evxVtI4, evxDispOk, CvxVariant::Long(3)},
        {CvxVariant::Double(7.5), evxVtI4, evxDispOk, CvxVariant::Long(8)},
        {CvxVariant::Double(2.5), evxVtI4, evxDispOk, CvxVariant::Long(2)},
        {CvxVariant::Double(-3.5), evxVtI2, evxDispOk, CvxVariant::Short(-4)},
        {CvxVariant::String(u"12"), evxVtI4, evxDispOk, CvxVariant::Long(12)},
        {CvxVariant::String(u" 2.5 "), evxVtI4, evxDispOk, CvxVariant::Long(2)},
        {CvxVariant::String(u"-1e2"), evxVtR8, evxDispOk, CvxVariant::Double(-100)},
        {CvxVariant::String(u"+0.25"), evxVtR4, evxDispOk, CvxVariant::Float(0.25f)},
        {CvxVariant::Bool(true), evxVtR4, evxDispOk, CvxVariant::Float(-1)},
        {CvxVariant::Bool(true), evxVtI4, evxDispOk, CvxVariant::Long(-1)},
        {CvxVariant(), evxVtI4, evxDispOk, CvxVariant::Long(0)},
        {CvxVariant(), evxVtR8, evxDispOk, CvxVariant::Double(0)},
        {CvxVariant(), evxVtBool, evxDispOk, CvxVariant::Bool(false)},
        {CvxVariant(), evxVtBstr, evxDispOk, CvxVariant::String(u"")},
        {CvxVariant::Null(), evxVtI4, evxDispTypeMismatch, {}},
        {CvxVariant::Null(), evxVtBstr, evxDispTypeMismatch, {}},
        {CvxVariant::Long(1), evxVtNull, evxDispTypeMismatch, {}},
        {CvxVariant::String(u"abc"), evxVtI4, evxDispTypeMismatch, {}},
        {CvxVariant::String(u"12abc"), evxVtR8, evxDispTypeMismatch, {}},
        {CvxVariant::String(u""), evxVtI4, evxDispTypeMismatch, {}},
        {CvxVariant::String(u"nan"), evxVtR8, evxDispTypeMismatch, {}},
        {CvxVariant::String(u"\u0661"), evxVtI4, evxDispTypeMismatch, {}},
        {CvxVariant::String(u"70000"), evxVtI2, evxDispOverflow, {}},
        {CvxVariant::Double(kHuge), evxVtR4, evxDispOverflow, {}},
        {CvxVariant::Double(2147483647.6), evxVtI4, evxDispOverflow, {}},
        {CvxVariant::String(u"True"), evxVtBool, evxDispOk, CvxVariant::Bool(true)},
        {CvxVariant::String(u"false"), evxVtBool, evxDispOk, CvxVariant::Bool(false)},
        {CvxVariant::String(u"0.5"), evxVtBool, evxDispOk, CvxVariant::Bool(true)},
        {CvxVariant::Long(-42), evxVtBstr, evxDispOk, CvxVariant::String(u"-42")},
        {CvxVariant::Double(0.1), evxVtBstr, evxDispOk, CvxVariant::String(u"0.1")},
        {CvxVariant::Double(1e20), evxVtBstr, evxDispOk, CvxVariant::String(u"1E+20")},
        {CvxVariant::Float(0.1f), evxVtBstr, evxDispOk, CvxVariant::String(u"0.1")},
        {CvxVariant::Bool(true), evxVtBstr, evxDispOk, CvxVariant::String(u"-1")},
        {CvxVariant::DoubleArray(std::vector<double>{1, 2}), evxVtR8, evxDispTypeMismatch, {}},
        {CvxVariant::Dispatch(nullptr), evxVtI4, evxDispTypeMismatch, {}},
        {CvxVariant::Long(5), evxVtEmpty, evxDispOk, CvxVariant()},
    };
    for (const Case& c : cases)
    {
        CvxVariant out = CvxVariant::Short(99);
        EXPECT_EQ(VariantChangeType(out, c.from, c.eTo), c.eResult)
            << int(c.from.Type()) << " to " << int(c.eTo);
        if (c.eResult == evxDispOk)
            EXPECT_EQ(out, c.expected) << int(c.from.Type()) << " to " << int(c.eTo);
        else
            EXPECT_EQ(out, CvxVariant::Short(99));
    }
}

TEST(VariantChangeType, KeepsTheNullStringApartFromTheEmptyOne)
{
    const CvxVariant null = CvxVariant::NullString();
    const CvxVariant empty = CvxVariant::String(u"");
    EXPECT_EQ(null.Type(), evxVtBstr);
    EXPECT_TRUE(null.AsString().empty());
    EXPECT_TRUE(null.IsNullString());
    EXPECT_FALSE(empty.IsNullString());
    EXPECT_NE(null, empty);
    CvxVariant out;
    // Copying to the same type must carry the null mark along, not just the empty text.
    ASSERT_EQ(VariantChangeType(out, null, evxVtBstr), evxDispOk);
    EXPECT_TRUE(out.IsNullString());
    // A null string has no digits to read, so it is a mismatch like the empty string, not zero
    // like an empty variant.
    EXPECT_EQ(VariantChangeType(out, null, evxVtI4), evxDispTypeMismatch);
}

// An object that only counts its references.
class CvxCounted : public CvxComObject<IvxDispatch>
{
public:
    // The counter belongs to the test and has to outlive the object, whose destructor still writes
    // to it.
    explicit CvxCounted(int& cAlive) : m_cAlive(cAlive) { ++m_cAlive; }
    ~CvxCounted() override { --m_cAlive; }
    // Clears the caller's pointer before refusing, as the interface asks for null along with
    // evxNoInterface.
    EvxDispResult QueryInterface(const SvxClassId&, void** ppv) override
    {
        *ppv = nullptr;
        return evxNoInterface;
    }
    uint32_t GetTypeInfoCount() override { return 0; }
    EvxDispResult GetIDsOfNames(std::u16string_view, int32_t&) override { return evxDispUnknownName; }
    EvxDispResult Invoke(int32_t, uint16_t, SvxDispParams&, CvxVariant*) override
    {
        return evxDispMemberNotFound;
    }

private:
    int& m_cAlive;
};

TEST(VariantChangeType, HoldsObjectsAndArraysWhole)
{
    int cAlive = 0;
    {
        // A new object starts with a count of 0, so the reference taken by the variant is its
        // first, and no separate Release is due for the creation.
        CvxVariant object = CvxVariant::Dispatch(new CvxCounted(cAlive));
        CvxVariant copy;
        ASSERT_EQ(VariantChangeType(copy, object, evxVtDispatch), evxDispOk);
        EXPECT_EQ(copy.AsDispatch(), object.AsDispatch());
        // Drops the first holder. The object must live on through the copy, which shares the
        // object and holds a reference of its own.
        object = CvxVariant();
        EXPECT_EQ(cAlive, 1);
        // AddRef returns the new count: one reference held by the copy plus this one make 2. The
        // Release after it gives the extra one back; without it the object would survive the block
        // and the counter would stay at 1.
        EXPECT_EQ(copy.AsDispatch()->AddRef(), 2u);
        copy.AsDispatch()->Release();
    }
    // The copy was destroyed at the end of the block and took the last reference with it, so the
    // object must be gone.
    EXPECT_EQ(cAlive, 0);

    const double ad[] = {1.5, -2, 3};
    const CvxVariant array = CvxVariant::DoubleArray(ad);
    EXPECT_EQ(array.Type(), evxVtR8Array);
    ASSERT_EQ(array.AsDoubleArray().size(), 3u);
    EXPECT_EQ(array.AsDoubleArray()[1], -2);
    // Asking for an array or an object from a number gives an empty span or null, not an array of
    // one element.
    EXPECT_TRUE(CvxVariant::Double(1).AsDoubleArray().empty());
    EXPECT_EQ(CvxVariant::Long(1).AsDispatch(), nullptr);
}

TEST(DispIdOfIndexName, ReadsLeadingDigitsAsAnIndex)
{
    struct Case
    {
        std::u16string_view strName;
        int32_t iDispId;
    };
    // The index is added to kDispIdFirstDynamic, so "007" is 7 and gives 107, and "2abc" stops at
    // the letter and gives 102. The largest usable index is 2147483547, as 100 more is the int32_t
    // maximum 2147483647; one higher must give kDispIdUnknown instead of wrapping round. A sign or
    // a blank in front is no digit, so such names are no index.
    const Case cases[] = {
        {u"3", 103},
        {u"2abc", 102},
        {u"0", 100},
        {u"007", 107},
        {u"x3", kDispIdUnknown},
        {u"-1", kDispIdUnknown},
        {u" 1", kDispIdUnknown},
        {u"", kDispIdUnknown},
        {u"2147483547", 2147483647},
        {u"2147483548", kDispIdUnknown},
        {u"99999999999999999999", kDispIdUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DispIdOfIndexName(c.strName), c.iDispId) << std::string(c.strName.begin(), c.strName.end());
}

} // namespace
} // namespace Quillomere
