// The script objects' dispatch: every exception of a member becomes its dispatch code, typed members are
// counted and converted by their table, numeric names reach elements, and objects live by their references.
#include "JsEngine/scriptdispatch.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <vector>

namespace Quillomere
{
namespace
{

constexpr SvxClassId kIidTest{{0x11, 0x22, 0x33, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01}};
// Callers pass arguments last first, so the declared order h, s, v is the reverse of how they lie
// in a call's argument vector.
constexpr SvxDispParam kHsv[] = {{u"h", evxVtR8}, {u"s", evxVtR8}, {u"v", evxVtR8}};
// OnMember switches on these ids. They stay below 100 because an element's id is 100 plus its
// index.
constexpr SvxDispMember kMembers[] = {
    {1, u"length", EvxDispMemberKind::Property, evxVtI4, {}},
    {2, u"setHSV", EvxDispMemberKind::Method, evxVtEmpty, kHsv},
    {3, u"toString", EvxDispMemberKind::Method, evxVtBstr, {}},
    {4, u"fail", EvxDispMemberKind::Method, evxVtEmpty, {}},
};
constexpr SvxDispInterface kInterface{kIidTest, u"ITest", u"", false, kMembers};

// An array of doubles with a length, a three-argument method, a text, and a member that throws what the test
// sets; it counts how many of its kind are alive.
class CvxTestArray : public CvxDispatchWithArrayAccess<IvxDispatch>
{
public:
    // The counter is kept by reference, so it must outlive the object; the destructor still writes
    // to it.
    explicit CvxTestArray(int& cAlive) : CvxDispatchWithArrayAccess(&kInterface), m_cAlive(cAlive)
    {
        ++m_cAlive;
    }
    ~CvxTestArray() override { --m_cAlive; }

    std::vector<double> ad{1, 2, 3};
    std::vector<CvxVariant> aLastArgs;
    std::function<void()> fnFail;

protected:
    CvxVariant OnMember(const SvxDispMember& member, uint16_t wKind,
                        std::span<const CvxVariant> aArgs) override
    {
        // The arguments arrive here already converted and in declared order, which is what the
        // tests compare.
        aLastArgs.assign(aArgs.begin(), aArgs.end());
        switch (member.iDispId)
        {
        case 1:
            // A put resizes first and then shares the return below with the get, so both give the
            // current length.
            if (wKind == evxDispatchPropertyPut)
                ad.resize(size_t(aArgs[0].AsLong()));
            // A double, which the dispatch gives back as the declared integer.
            return CvxVariant::Double(double(ad.size()));
        // The table declares toString as a text, so the number returned here leaves the dispatch
        // as a string: 5 becomes "5".
        case 3:
            return CvxVariant::Long(int32_t(ad.size()));
        case 4:
            // A test sets fnFail before it invokes id 4; an empty std::function would throw
            // std::bad_function_call instead.
            fnFail();
            return {};
        default:
            return {};
        }
    }
    CvxVariant GetElement(uint32_t uIndex) override
    {
        // Valid indexes run from 0 to size - 1. Resolving a name does not check this range, so
        // every access has to.
        if (uIndex >= ad.size())
            throw XvxBadIndex();
        return CvxVariant::Double(ad[uIndex]);
    }
    void SetElement(uint32_t uIndex, const CvxVariant& value) override
    {
        if (uIndex >= ad.size())
            throw XvxBadIndex();
        // Converting into a local leaves the element unchanged when the value does not convert.
        CvxVariant d;
        if (VariantChangeType(d, value, evxVtR8) != evxDispOk)
            throw XvxTypeMismatch();
        ad[uIndex] = d.AsDouble();
    }

private:
    int& m_cAlive;
};

// cAlive stands before p: it is initialised before the constructor counts up in it, and still
// exists when the release of p counts down.
struct SvxHeld
{
    int cAlive = 0;
    CvxComPtr<CvxTestArray> p{new CvxTestArray(cAlive)};
};

// Takes aArgs last first, as Invoke expects them, and returns the dispatch code without checking
// it.
EvxDispResult Call(IvxDispatch& object, int32_t iDispId, uint16_t wFlags, std::vector<CvxVariant> aArgs,
                   CvxVariant* pResult = nullptr)
{
    static const int32_t aPut[] = {kDispIdPropertyPut};
    SvxDispParams params{aArgs, {}};
    // A property put marks its value with the reserved named id; every other call goes without
    // named ids.
    if (wFlags & evxDispatchPropertyPut)
        params.aNamedIds = aPut;
    return object.Invoke(iDispId, wFlags, params, pResult);
}

TEST(ExceptionSafeDispatch, TurnsEveryExceptionIntoItsCode)
{
    struct Case
    {
        const char* pszName;
        std::function<void()> fnThrow;
        EvxDispResult eResult;
    };
    // The four script exceptions have codes of their own; whatever else is thrown, even a plain
    // int, ends as 0x8007000E. The last case shows that a member which returns normally reports
    // success.
    const Case cases[] = {
        {"bad index", [] { throw XvxBadIndex(); }, EvxDispResult(0x8002000B)},
        {"type mismatch", [] { throw XvxTypeMismatch(); }, EvxDispResult(0x80020005)},
        {"bad param count", [] { throw XvxBadParamCount(); }, EvxDispResult(0x8002000E)},
        {"member not found", [] { throw XvxMemberNotFound(); }, EvxDispResult(0x80020003)},
        {"another error", [] { VX_THROW(XvxTimeOut); }, EvxDispResult(0x8007000E)},
        {"allocation", [] { throw std::bad_alloc(); }, EvxDispResult(0x8007000E)},
        {"standard", [] { throw std::runtime_error("x"); }, EvxDispResult(0x8007000E)},
        {"anything", [] { throw 7; }, EvxDispResult(0x8007000E)},
        {"nothing", [] {}, evxDispOk},
    };
    SvxHeld held;
    for (const Case& c : cases)
    {
        held.p->fnFail = c.fnThrow;
        EXPECT_EQ(Call(*held.p, 4, evxDispatchMethod, {}), c.eResult) << c.pszName;
    }
}

TEST(ExceptionSafeDispatch, CountsAndConvertsTypedMembers)
{
    SvxHeld held;
    CvxVariant result;
    // Arguments come last first; each is converted to its declared double.
    EXPECT_EQ(Call(*held.p, 2, evxDispatchMethod,
                   {CvxVariant::String(u"0.5"), CvxVariant::Bool(true), CvxVariant::Long(240)}),
              evxDispOk);
    // 240 was passed last and so is h. True becomes -1, the automation value of true, and the text
    // "0.5" becomes a number.
    EXPECT_EQ(held.p->aLastArgs, (std::vector<CvxVariant>{CvxVariant::Double(240), CvxVariant::Double(-1),
                                                          CvxVariant::Double(0.5)}));
    EXPECT_EQ(Call(*held.p, 2, evxDispatchMethod, {CvxVariant::String(u"abc"), CvxVariant(), CvxVariant()}),
              evxDispTypeMismatch);
    EXPECT_EQ(Call(*held.p, 2, evxDispatchMethod, {CvxVariant::Long(1)}), evxDispBadParamCount);
    // A known id asked for in a way its kind does not allow gets the same answer as the unknown id
    // 99 below.
    EXPECT_EQ(Call(*held.p, 2, evxDispatchPropertyGet, {}), evxDispMemberNotFound);
    EXPECT_EQ(Call(*held.p, 99, evxDispatchMethod, {}), evxDispMemberNotFound);

    EXPECT_EQ(Call(*held.p, 1, evxDispatchPropertyPut, {CvxVariant::String(u"5")}), evxDispOk);
    EXPECT_EQ(held.p->ad.size(), 5u);
    // Null has no integer value, so the put is refused before the resize, and the length read next
    // is still 5.
    EXPECT_EQ(Call(*held.p, 1, evxDispatchPropertyPut, {CvxVariant::Null()}), evxDispTypeMismatch);
    // Get and method flags may come together; for a property this is a read. OnMember answers
    // Double(5), and the declared type makes it Long(5).
    EXPECT_EQ(Call(*held.p, 1, evxDispatchPropertyGet | evxDispatchMethod, {}, &result), evxDispOk);
    EXPECT_EQ(result, CvxVariant::Long(5));
    EXPECT_EQ(Call(*held.p, 3, evxDispatchMethod, {}, &result), evxDispOk);
    EXPECT_EQ(result, CvxVariant::String(u"5"));
}

TEST(DispatchWithArrayAccess, ReadsDigitNamesAsIndexes)
{
    SvxHeld held;
    struct Case
    {
        std::u16string_view strName;
        EvxDispResult eResult;
        int32_t iDispId;
    };
    // Leading digits decide: "2abc" reads as 2 and gives 100 + 2 = 102, while "x3" and "-1" do not
    // begin with a digit. "3" resolves although the array ends at index 2. Member names match in
    // any case.
    const Case cases[] = {
        {u"3", evxDispOk, 103},
        {u"2abc", evxDispOk, 102},
        {u"x3", evxDispUnknownName, kDispIdUnknown},
        {u"-1", evxDispUnknownName, kDispIdUnknown},
        {u"LENGTH", evxDispOk, 1},
        {u"toString", evxDispOk, 3},
    };
    for (const Case& c : cases)
    {
        // Starting from 0 shows that a failed lookup also writes the id, as kDispIdUnknown.
        int32_t iDispId = 0;
        EXPECT_EQ(held.p->GetIDsOfNames(c.strName, iDispId), c.eResult);
        EXPECT_EQ(iDispId, c.iDispId);
    }
}

TEST(DispatchWithArrayAccess, GetsAndPutsElements)
{
    SvxHeld held;
    CvxVariant result;
    EXPECT_EQ(Call(*held.p, 102, evxDispatchPropertyGet | evxDispatchMethod, {}, &result), evxDispOk);
    EXPECT_EQ(result, CvxVariant::Double(3));
    EXPECT_EQ(Call(*held.p, 101, evxDispatchPropertyPut, {CvxVariant::String(u"7.25")}), evxDispOk);
    EXPECT_EQ(held.p->ad[1], 7.25);
    // Id 103 is index 3, one past the last element. A put there fails too and does not grow the
    // array.
    EXPECT_EQ(Call(*held.p, 103, evxDispatchPropertyGet, {}, &result), evxDispBadIndex);
    EXPECT_EQ(Call(*held.p, 103, evxDispatchPropertyPut, {CvxVariant::Long(1)}), evxDispBadIndex);
    EXPECT_EQ(Call(*held.p, 100, evxDispatchPropertyPut, {CvxVariant::Long(1), CvxVariant::Long(2)}),
              evxDispBadParamCount);
    EXPECT_EQ(Call(*held.p, 100, evxDispatchPropertyPut, {CvxVariant::String(u"x")}), evxDispTypeMismatch);
    EXPECT_EQ(Call(*held.p, 100, evxDispatchMethod, {}), evxDispMemberNotFound);
    // Only the put to id 101 took effect; the refused ones left no trace.
    EXPECT_EQ(held.p->ad, (std::vector<double>{1, 7.25, 3}));
}

TEST(ExceptionSafeDispatch, AnswersItsInterfacesAndLivesByReferences)
{
    int cAlive = 0;
    IvxDispatch* pObject = new CvxTestArray(cAlive);
    // A new object starts with no references, so the first AddRef answers 1.
    EXPECT_EQ(pObject->AddRef(), 1u);
    EXPECT_EQ(pObject->GetTypeInfoCount(), 1u);
    for (const SvxClassId& iid : {kIidUnknown, kIidDispatch, kIidTest})
    {
        void* pv = nullptr;
        ASSERT_EQ(pObject->QueryInterface(iid, &pv), evxDispOk);
        EXPECT_EQ(pv, static_cast<void*>(pObject));
        // Each successful query added a reference. Without this release the final one below would
        // not reach 0.
        pObject->Release();
    }
    // A non-null start value makes it visible that a refused query clears the pointer.
    void* pv = &cAlive;
    EXPECT_EQ(pObject->QueryInterface(SvxClassId{}, &pv), evxNoInterface);
    EXPECT_EQ(pv, nullptr);
    EXPECT_EQ(pObject->QueryInterface(kIidTest, nullptr), evxPointer);
    EXPECT_EQ(cAlive, 1);
    // The refused queries added no reference, so this release is the last and destroys the object;
    // pObject must not be used afterwards.
    EXPECT_EQ(pObject->Release(), 0u);
    EXPECT_EQ(cAlive, 0);
}

} // namespace
} // namespace Quillomere
