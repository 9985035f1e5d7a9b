// The six interpolators: the value each sends for a fraction (key search, the blends, hue wrap, slerp, the
// arc of normals, vector lists), the time it carries, and how the key lists grow and shrink.
#include "VRMLNodes/tests/anim/anim_fixture.h"

#include "VRMLNodes/interpolators.h"

#include "Core/model/renumber.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

class Interpolators : public AnimTest
{
protected:
    // An interpolator of class A on an entity with a recorder of its value_changed, read as the kind.
    template <class A>
    A* New(char kind)
    {
        auto* pEntity = new CvxEntity(m_pWorld->pentRoot());
        auto* pInterpolator = new A(pEntity);
        m_pRecorder = new CvxAttrTestRecorder(pEntity);
        m_pRecorder->Watch(SymbolID(u"value_changed", A::kKind.pszSignature), "value", kind);
        return pInterpolator;
    }
    static void Keys(CvxAttribute* p, std::vector<float> keys)
    {
        for (size_t i = 0; i < keys.size(); ++i)
            p->SetImmediatePropertyValue(CvxPropertyValueFloat(keys[i]), {3, static_cast<int32_t>(i)});
    }
    template <class V>
    static void Values(CvxAttribute* p, const std::vector<V>& values, int32_t idSub = 0)
    {
        for (size_t i = 0; i < values.size(); ++i)
            p->SetImmediatePropertyValue(values[i], {5, static_cast<int32_t>(i), idSub});
    }
    // The event a fraction written at the time sends, or "" when none.
    std::string At(CvxAttribute* p, float f, double dTime = 1.0)
    {
        p->SetImmediatePropertyValue(CvxTimedPropertyValueFloat(f, dTime), {1});
        const std::vector<std::string> a = m_pRecorder->TakeEvents();
        EXPECT_LE(a.size(), 1u);
        return a.empty() ? "" : a[0];
    }

    CvxAttrTestRecorder* m_pRecorder = nullptr;
};

using Floats = std::vector<CvxPropertyValueFloat>;
Floats F(std::initializer_list<float> a)
{
    Floats values;
    for (float f : a)
        values.emplace_back(f);
    return values;
}
using Vectors = std::vector<CvxPropertyValueVector3D>;
using Colors = std::vector<CvxPropertyValueColor>;

TEST_F(Interpolators, AScalarFractionFindsItsIntervalAndCarriesTheWritesTime)
{
    auto* p = New<CvxAttrScalarInterpolator>('f');
    EXPECT_EQ(At(p, 0.5f), "value 0 @1") << "no keys";
    Keys(p, {0.0f, 1.0f});
    Values(p, F({10.0f, 20.0f}));
    struct Case
    {
        float f;
        const char* pszSent;
    };
    for (const Case& c :
         {Case{-0.5f, "value 10 @7.5"}, Case{0.25f, "value 12.5 @7.5"}, Case{1.0f, "value 20 @7.5"},
          Case{2.0f, "value 20 @7.5"}, Case{0.25f, "value 12.5 @7.5"}})
        EXPECT_EQ(At(p, c.f, 7.5), c.pszSent) << c.f;
    // Equal keys: the first interval that holds the fraction, at its end.
    Keys(p, {0.0f, 0.5f, 0.5f, 1.0f});
    Values(p, F({10.0f, 20.0f, 30.0f, 40.0f}));
    EXPECT_EQ(At(p, 0.5f), "value 20 @1");
    // Keys out of order: the first interval that holds the fraction.
    Keys(p, {0.0f, 0.4f, 0.2f, 1.0f});
    EXPECT_EQ(At(p, 0.6f), "value 35 @1");
}

TEST_F(Interpolators, ColoursBlendInHSVTheShorterWayRoundTheHue)
{
    struct Case
    {
        std::vector<CvxTransparentColor> values;
        std::vector<float> keys;
        float f;
        const char* pszSent;
    };
    const CvxTransparentColor red(1.0f, 0.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f),
        black(0.0f, 0.0f, 0.0f, 1.0f), white(1.0f, 1.0f, 1.0f, 1.0f);
    const Case cases[] = {
        // Hue 0 to 240 goes through 300 (magenta), not 120 (green).
        {{red, blue}, {0.0f, 1.0f}, 0.5f, "value 1 0 1 @1"},
        // Black has no hue or saturation of its own: only the value rises.
        {{black, red}, {0.0f, 1.0f}, 0.5f, "value 0.5 0 0 @1"},
        // At t = 1 toward white the saturation is 0: white whatever the hue.
        {{red, white, blue}, {0.0f, 0.5f, 1.0f}, 0.5f, "value 1 1 1 @1"},
    };
    for (const Case& c : cases)
    {
        auto* p = New<CvxAttrColorInterpolator>('o');
        Keys(p, c.keys);
        Colors values;
        for (const CvxTransparentColor& color : c.values)
            values.emplace_back(color);
        Values(p, values);
        EXPECT_EQ(At(p, c.f), c.pszSent);
    }
    // The key values read back as RGB.
    auto* p = New<CvxAttrColorInterpolator>('o');
    Values(p, Colors{CvxPropertyValueColor(blue)});
    CvxPropertyValueColor back;
    p->GetImmediatePropertyValue(&back, {5, 0});
    EXPECT_EQ(back.Color().Blue(), 1.0f);
    EXPECT_EQ(back.Color().Red(), 0.0f);
}

TEST_F(Interpolators, OrientationsSlerpAndAreSentInRadians)
{
    auto* p = New<CvxAttrOrientationInterpolator>('o');
    EXPECT_EQ(At(p, 0.5f), "value 0 0 1 0 @1") << "no keys";
    Keys(p, {0.0f, 1.0f});
    Values(p,
           Vectors{CvxPropertyValueVector3D(CvxVector3D(0.0f, 1.0f, 0.0f)),
                   CvxPropertyValueVector3D(CvxVector3D(0.0f, 1.0f, 0.0f))},
           6);
    Values(p, F({0.0f, 90.0f}), 7);
    EXPECT_EQ(At(p, 0.5f), "value 0 1 0 0.785398 @1");
    EXPECT_EQ(At(p, 1.0f), "value 0 1 0 1.5708 @1");
    // The identity has no axis.
    EXPECT_EQ(At(p, 0.0f), "value 0 1 0 0 @1");
    CvxPropertyValueFloat angle;
    p->GetImmediatePropertyValue(&angle, {5, 1, 7});
    EXPECT_EQ(angle.Float(), 90.0f) << "key angles are kept in degrees";
}

TEST_F(Interpolators, PositionsAndVectorListsBlendLinearly)
{
    auto* pPosition = New<CvxAttrPositionInterpolator>('o');
    Keys(pPosition, {0.0f, 1.0f});
    Values(pPosition, Vectors{CvxPropertyValueVector3D(CvxVector3D(0.0f, 0.0f, 0.0f)),
                              CvxPropertyValueVector3D(CvxVector3D(10.0f, 20.0f, 30.0f))});
    EXPECT_EQ(At(pPosition, 0.5f, 3.0), "value 5 10 15 @3");

    auto* pCoordinate = New<CvxAttrCoordinateInterpolator>('o');
    Keys(pCoordinate, {0.0f, 1.0f});
    Vectors values;
    for (int32_t i = 0; i < 6; ++i)
        values.emplace_back(CvxVector3D(static_cast<float>(i), 0.0f, 0.0f));
    Values(pCoordinate, values);
    EXPECT_EQ(At(pCoordinate, 0.5f), "value [1.5 0 0, 2.5 0 0, 3.5 0 0] @1");
    EXPECT_EQ(At(pCoordinate, 1.0f), "value [3 0 0, 4 0 0, 5 0 0] @1");
    // Seven values do not divide into two keys: nothing is sent, and the fraction is not taken.
    Values(pCoordinate, Vectors{CvxPropertyValueVector3D(CvxVector3D())}, 0);
    pCoordinate->SetImmediatePropertyValue(CvxPropertyValueVector3D(CvxVector3D()), {5, 6});
    EXPECT_EQ(At(pCoordinate, 0.25f), "");
    EXPECT_EQ(pCoordinate->Fraction(), 1.0f);
    pCoordinate->SetImmediatePropertyValue(CvxPropertyValueInt(0), {3, -1});
    EXPECT_EQ(At(pCoordinate, 0.25f), "value [] @1") << "no keys";
}

TEST_F(Interpolators, NormalsTurnAlongTheArcAndStayUnitLength)
{
    auto* p = New<CvxAttrNormalInterpolator>('o');
    Keys(p, {0.0f, 1.0f});
    Values(p, Vectors{CvxPropertyValueVector3D(CvxVector3D(2.0f, 0.0f, 0.0f)),
                      CvxPropertyValueVector3D(CvxVector3D(0.0f, 3.0f, 0.0f))});
    EXPECT_EQ(At(p, 0.5f), "value [0.707107 0.707107 0] @1");
    EXPECT_EQ(At(p, 1.0f / 3.0f), "value [0.866025 0.5 0] @1");
    EXPECT_EQ(At(p, 0.0f), "value [2 0 0] @1") << "a key value is sent as held";
    // Equal normals (a cosine that may round past 1) and opposite ones give unit vectors.
    struct Case
    {
        CvxVector3D a;
        CvxVector3D b;
    };
    for (const Case& c : {Case{CvxVector3D(0.6f, 0.8f, 0.0f), CvxVector3D(0.6f, 0.8f, 0.0f)},
                          Case{CvxVector3D(1.0f, 0.0f, 0.0f), CvxVector3D(-1.0f, 0.0f, 0.0f)},
                          Case{CvxVector3D(0.0f, 0.0f, 1.0f), CvxVector3D(0.0f, 0.0f, -1.0f)}})
    {
        const CvxVector3D v = CvxAttrNormalInterpolator::Blend(c.a, c.b, 0.5f);
        EXPECT_NEAR(v.Magnitude(), 1.0f, 1e-5f);
        EXPECT_TRUE(std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()));
        // Halfway between opposite normals lies at right angles to both.
        if (c.a * c.b < 0.0f)
        {
            EXPECT_NEAR(v * c.a, 0.0f, 1e-5f);
        }
    }
}

TEST_F(Interpolators, TheCountsCutOrGrowBothListsByRepeatingTheirLastElements)
{
    auto* p = New<CvxAttrScalarInterpolator>('f');
    p->SetImmediatePropertyValue(CvxPropertyValueInt(3), {2});
    EXPECT_EQ(p->Key().Count(), 3);
    EXPECT_EQ(p->KeyValue().Count(), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(p->Key()[i] + p->KeyValue()[i], 0.0f);
    Keys(p, {0.0f, 0.5f, 1.0f});
    Values(p, F({1.0f, 2.0f, 3.0f}));
    // Growing the key values repeats the last key and value.
    p->SetImmediatePropertyValue(CvxPropertyValueInt(5), {4});
    EXPECT_EQ(p->Key().Count(), 5);
    EXPECT_EQ(p->Key()[4], 1.0f);
    EXPECT_EQ(p->KeyValue()[4], 3.0f);
    // Writing past the end: the new elements copy the last one.
    p->SetImmediatePropertyValue(CvxPropertyValueFloat(9.0f), {5, 7});
    EXPECT_EQ(p->KeyValue().Count(), 8);
    EXPECT_EQ(p->KeyValue()[6], 3.0f);
    EXPECT_EQ(p->KeyValue()[7], 9.0f);
    // Cutting cuts both.
    p->SetImmediatePropertyValue(CvxPropertyValueInt(2), {3, -1});
    EXPECT_EQ(p->Key().Count(), 2);
    EXPECT_EQ(p->KeyValue().Count(), 2);
    // A negative index other than -1 touches nothing; an index past the bound is refused.
    p->SetImmediatePropertyValue(CvxPropertyValueFloat(5.0f), {3, -2});
    p->SetImmediatePropertyValue(CvxPropertyValueInt(99), {5, -7});
    CvxPropertyValueFloat untouched(-1.0f);
    p->GetImmediatePropertyValue(&untouched, {3, -2});
    EXPECT_EQ(untouched.Float(), -1.0f);
    EXPECT_EQ(p->Key().Count(), 2);
    EXPECT_EQ(p->KeyValue().Count(), 2);
    EXPECT_THROW(p->SetImmediatePropertyValue(CvxPropertyValueFloat(1.0f), {3, INT32_MAX}),
                 XvxPropertyValueIndex);
    EXPECT_THROW(p->SetImmediatePropertyValue(CvxPropertyValueInt(INT32_MAX), {2}), XvxPropertyValueIndex);
    // The first key of an empty key list comes with a default first key value, one more of each per step.
    auto* pValuesOnly = New<CvxAttrScalarInterpolator>('f');
    Values(pValuesOnly, F({4.0f, 5.0f}));
    pValuesOnly->SetImmediatePropertyValue(CvxPropertyValueInt(2), {2});
    EXPECT_EQ(pValuesOnly->Key().Count(), 2);
    ASSERT_EQ(pValuesOnly->KeyValue().Count(), 3);
    EXPECT_EQ(pValuesOnly->KeyValue()[0], 0.0f);
    EXPECT_EQ(pValuesOnly->KeyValue()[2], 5.0f);
    // Reading past the end grows the list.
    CvxPropertyValueFloat key;
    p->GetImmediatePropertyValue(&key, {3, 3});
    EXPECT_EQ(p->Key().Count(), 4);
    EXPECT_EQ(key.Float(), p->Key()[1]);
}

TEST_F(Interpolators, ADuplicateKeepsTheListsAndEveryWriteSendsAfresh)
{
    auto* p = New<CvxAttrScalarInterpolator>('f');
    Keys(p, {0.0f, 1.0f});
    Values(p, F({10.0f, 20.0f}));
    EXPECT_EQ(At(p, 0.5f, 2.0), "value 15 @2");
    EXPECT_EQ(At(p, 0.5f, 2.0), "value 15 @2") << "the same fraction sends again";
    const uint32_t uBefore = p->LastChange();
    At(p, 0.5f);
    EXPECT_GT(p->LastChange(), uBefore);

    CvxRenumber renumber;
    auto* pCopy = static_cast<CvxAttrScalarInterpolator*>(p->Duplicate(renumber));
    p->Entity()->LinkAttribute(pCopy);
    int32_t idCopy = 0;
    EXPECT_TRUE(renumber.RenumberAttributeID(p->ID(), idCopy));
    EXPECT_EQ(idCopy, pCopy->ID());
    EXPECT_EQ(pCopy->Key().Count(), 2);
    EXPECT_EQ(pCopy->KeyValue()[1], 20.0f);
    EXPECT_EQ(pCopy->Fraction(), 0.0f);
}

// Every interpolator's description names its properties in the same order, with IDs that reach the same
// members; only the orientation's key value is a group, of an axis and an angle.
TEST_F(Interpolators, TheDescriptionsNameTheKeysKeyValuesAndTheOrientationsGroupMembers)
{
    struct SvxCase
    {
        const char16_t* pszPath;
        bool fGroup;
    };
    const SvxCase aCases[] = {
        {CvxAttrScalarInterpolator::kKind.pszPath, false},
        {CvxAttrOrientationInterpolator::kKind.pszPath, true},
        {CvxAttrPositionInterpolator::kKind.pszPath, false},
        {CvxAttrColorInterpolator::kKind.pszPath, false},
        {CvxAttrCoordinateInterpolator::kKind.pszPath, false},
        {CvxAttrNormalInterpolator::kKind.pszPath, false},
    };
    const std::pair<const char*, int32_t> aNames[] = {
        {"Fraction", 1}, {"NumKeys", 2}, {"Key[0]", 3}, {"NumKeyValues", 4}, {"KeyValue[0]", 5}};
    for (const SvxCase& c : aCases)
    {
        const auto* pDescription =
            dynamic_cast<const CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(c.pszPath)));
        ASSERT_NE(pDescription, nullptr);
        for (const auto& [pszName, id] : aNames)
        {
            CvxContiguousArray<int32_t> path;
            pDescription->GetPropertyValueID(path, CvxString(pszName));
            ASSERT_GE(path.Count(), 1);
            EXPECT_EQ(path.Data()[0], id) << pszName;
        }
        CvxContiguousArray<int32_t> path;
        if (!c.fGroup)
        {
            EXPECT_THROW(pDescription->GetPropertyValueID(path, CvxString("KeyValue[0].Angle")),
                         XvxPropertyValueParse);
            continue;
        }
        EXPECT_EQ(pDescription->GetPropertyValueID(path, CvxString("KeyValue[2].Angle")), 1);
        ASSERT_EQ(path.Count(), 3);
        EXPECT_EQ(path.Data()[2], 7);
    }
}

// Of the IDs that no property names, none reads or writes anything; "Name" goes to the attribute part.
TEST_F(Interpolators, IDsOutsideThePropertiesTouchNothingAndTheNameIsTheAttributes)
{
    auto* p = New<CvxAttrPositionInterpolator>('j');
    for (int32_t id : {0, 6, 99, -1})
    {
        p->SetImmediatePropertyValue(CvxPropertyValueInt(4), {id});
        CvxPropertyValueInt untouched(-5);
        p->GetImmediatePropertyValue(&untouched, {id});
        EXPECT_EQ(untouched.Int(), -5) << id;
    }
    EXPECT_EQ(p->Key().Count(), 0);
    EXPECT_EQ(p->KeyValue().Count(), 0);
    p->SetImmediatePropertyValue(CvxPropertyValueString(CvxString(u"mover")), {kPropIDName});
    CvxPropertyValueString name;
    p->GetImmediatePropertyValue(&name, {kPropIDName});
    EXPECT_EQ(name.String(), CvxString(u"mover"));
}

} // namespace
} // namespace Quillomere::Test
