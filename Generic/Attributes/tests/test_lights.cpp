// Tests of the light attributes: defaults, the colour, switch, angle and attenuation properties of the three
// kinds, what their light and vector field interfaces answer, and their two implementor entries.
#include "Attributes/tests/scene_fixture.h"

#include "Core/model/description.h"
#include "Core/model/interface.h"
#include "Core/model/renumber.h"

#include <string>

namespace Quillomere::Test
{
namespace
{

using Point = CvxAttrLightPoint;
using Spot = CvxAttrLightSpot;
using Directional = CvxAttrLightDirectional;

// Channels are compared exactly, without a tolerance, so an expected colour must be a product that
// comes out the same in float arithmetic, as 0.5 times 1 does.
bool Same(const CvxColor& a, const CvxColor& b)
{
    return a.Red() == b.Red() && a.Green() == b.Green() && a.Blue() == b.Blue();
}

// The h part counts too. It is what tells a light at a point (h is 1) from one that is just a
// direction (h is 0) when x, y and z agree.
bool Same(const CvxVector4D& a, const CvxVector4D& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.z() == b.z() && a.h() == b.h();
}

class LightsTest : public SceneTest
{
protected:
    // One light of each kind, as their light interfaces.
    std::vector<CvxLightInterface*> AllKinds()
    {
        // The lights are built on the fixture's entity, and the tests that loop over them do not
        // delete them. The order is point, spot, directional.
        return {new Point(m_pEntity), new Spot(m_pEntity), new Directional(m_pEntity)};
    }
    static void SetNamed(CvxAttributeComponent& c, const char* pszPath, const CvxPropertyValue& value)
    {
        c.SetNamedPropertyValue(CvxString(pszPath), value);
    }
};

TEST_F(LightsTest, NewPointLight)
{
    Point* pLight = new Point(m_pEntity);
    // The 100 is the intensity on a white colour. DuplicateCopiesEveryField shows the same white:
    // with an intensity of 2 it expects (2, 2, 2). Ambient has an intensity of its own, which
    // starts at 0.
    EXPECT_TRUE(Same(pLight->DiffuseColor(nullptr), CvxColor(100.0f, 100.0f, 100.0f)));
    EXPECT_TRUE(Same(pLight->SpecularColor(nullptr), CvxColor(100.0f, 100.0f, 100.0f)));
    EXPECT_TRUE(Same(pLight->AmbientColor(nullptr), CvxColor(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Same(pLight->Position(nullptr), CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(pLight->Radius(nullptr), 1.0e30f);
    EXPECT_TRUE(Near(pLight->Attenuation(nullptr), CvxVector3D(0.1f, 0.0f, 1.0f), 0.0f));
    // Pi radians to every side of the axis is the full sphere, so a point light is not narrowed to
    // a cone.
    EXPECT_EQ(pLight->CutoffAngle(nullptr), 3.1415927f);
    EXPECT_EQ(pLight->BeamWidth(nullptr), 0.0f);
    EXPECT_EQ(pLight->Scope(nullptr), -1);
    EXPECT_TRUE(Near(pLight->Direction(nullptr), CvxVector3D()));
}

TEST_F(LightsTest, ColourTimesIntensityForEveryKind)
{
    for (CvxLightInterface* pLight : AllKinds())
    {
        // The cast goes across from the light interface to the attribute part of the same object.
        // Named access is needed from there on because the kinds number their properties
        // differently: Intensity is 6 on a point or spot light but 3 on a directional one.
        auto& c = dynamic_cast<CvxAttributeComponent&>(*dynamic_cast<CvxAttribute*>(pLight));
        SetNamed(c, "Intensity", CvxPropertyValueFloat(0.5f));
        SetNamed(c, "Color", CvxPropertyValueColor(CvxTransparentColor(1.0f, 0.0f, 0.0f, 0.25f)));
        SetNamed(c, "AmbientIntensity", CvxPropertyValueFloat(0.2f));
        // Diffuse and specular are colour times intensity: (1, 0, 0) times 0.5. Ambient is colour
        // times ambient intensity alone, giving 0.2 for red; had the plain intensity entered as
        // well, it would be 0.1.
        EXPECT_TRUE(Same(pLight->DiffuseColor(nullptr), CvxColor(0.5f, 0.0f, 0.0f)));
        EXPECT_TRUE(Same(pLight->SpecularColor(nullptr), CvxColor(0.5f, 0.0f, 0.0f)));
        EXPECT_TRUE(Same(pLight->AmbientColor(nullptr), CvxColor(0.2f, 0.0f, 0.0f)));
        // Only the colour part is kept: it reads back opaque.
        CvxPropertyValueColor value;
        c.GetNamedPropertyValue(CvxString("Color"), &value);
        EXPECT_EQ(value.Color().Alpha(), 1.0f);
        EXPECT_EQ(value.Color().Red(), 1.0f);
    }
}

TEST_F(LightsTest, EnabledIsAFlag)
{
    for (CvxLightInterface* pLight : AllKinds())
    {
        auto& c = dynamic_cast<CvxAttributeComponent&>(*dynamic_cast<CvxAttribute*>(pLight));
        struct
        {
            // Any value but zero is stored as 1. The 0 between 7 and -1 switches the light off
            // again, so a -1 that was ignored would show up as a stored 0.
            int32_t iWritten, iStored;
        } const aCases[] = {{7, 1}, {0, 0}, {-1, 1}, {1, 1}};
        for (const auto& k : aCases)
        {
            SetNamed(c, "Enabled", CvxPropertyValueInt(k.iWritten));
            CvxPropertyValueInt value;
            c.GetNamedPropertyValue(CvxString("Enabled"), &value);
            EXPECT_EQ(value.Int(), k.iStored) << k.iWritten;
            EXPECT_EQ(pLight->IsEnabled(nullptr), k.iStored);
            EXPECT_EQ(pLight->IsActive(nullptr), k.iStored);
        }
        // Scope is stored as given, not turned into a flag. IsGlobal still answers 1 afterwards,
        // for the directional light too, although its entries are registered under Local paths.
        SetNamed(c, "Scope", CvxPropertyValueInt(12));
        EXPECT_EQ(pLight->Scope(nullptr), 12);
        EXPECT_EQ(pLight->IsGlobal(nullptr), 1);
        EXPECT_EQ(pLight->FieldType(nullptr), 0);
    }
}

TEST_F(LightsTest, EachKindHasItsOwnPropertyIDs)
{
    struct
    {
        const char* pszName;
        // An ID of -1 means that the kind must not have the property at all. Spot lights put three
        // properties at 11 to 13, which moves their Scope from 11 to 14; directional lights have
        // no coordinates, so their numbering starts with Enabled at 1. The bare numbers in the
        // other tests' paths come from this table.
        int32_t idPoint, idSpot, idDirectional;
    } const aCases[] = {
        {"Enabled", 4, 4, 1},      {"Scope", 11, 14, 6},          {"Color", 5, 5, 2},
        {"Intensity", 6, 6, 3},    {"AmbientIntensity", 7, 7, 4}, {"Position", 8, 8, -1},
        {"Radius", 9, 9, -1},      {"Attenuation", 10, 10, -1},   {"Direction", -1, 11, 5},
        {"BeamWidth", -1, 12, -1}, {"CutoffAngle", -1, 13, -1},   {"x", 1, 1, -1},
        {"z", 3, 3, -1},
    };
    const CvxAttributeDescription* apDescriptions[] = {
        CvxAttributeDescription::TranslateID(Point::m_Type),
        CvxAttributeDescription::TranslateID(Spot::m_Type),
        CvxAttributeDescription::TranslateID(Directional::m_Type)};
    for (const auto& c : aCases)
    {
        const int32_t aid[] = {c.idPoint, c.idSpot, c.idDirectional};
        for (int32_t k = 0; k < 3; ++k)
        {
            ASSERT_NE(apDescriptions[k], nullptr);
            // Stays null when no property bears the name, which is the expected result for the -1
            // cells.
            const CvxAttributeProperty* pProperty = nullptr;
            for (CvxChildIterator<CvxAttributeProperty> it = apDescriptions[k]->Properties();
                 it.This() != nullptr; it.Next())
                if (it.This()->Name().Latin1() == c.pszName)
                    pProperty = it.This();
            if (aid[k] < 0)
                EXPECT_EQ(pProperty, nullptr) << c.pszName << " " << k;
            else
            {
                // The assertion ends the test on null, so the ID below is not read through a null
                // pointer.
                ASSERT_NE(pProperty, nullptr) << c.pszName << " " << k;
                EXPECT_EQ(pProperty->ID(), aid[k]) << c.pszName << " " << k;
            }
        }
    }
}

TEST_F(LightsTest, PositionAndCoordinates)
{
    for (CvxAttribute* pAttribute :
         std::initializer_list<CvxAttribute*>{new Point(m_pEntity), new Spot(m_pEntity)})
    {
        // Property 8 is the whole position, and 1 to 3 are its x, y and z on the same stored
        // value. Writing (1, 2, 3) and then -4 to property 2 must therefore read back as (1, -4,
        // 3).
        SetVector(*pAttribute, {8}, CvxVector3D(1.0f, 2.0f, 3.0f));
        SetFloat(*pAttribute, {2}, -4.0f);
        EXPECT_EQ(GetFloat(*pAttribute, {1}), 1.0f);
        EXPECT_EQ(GetFloat(*pAttribute, {3}), 3.0f);
        EXPECT_TRUE(Near(GetVector(*pAttribute, {8}), CvxVector3D(1.0f, -4.0f, 3.0f)));
        auto* pLight = dynamic_cast<CvxLightInterface*>(pAttribute);
        EXPECT_TRUE(Same(pLight->Position(nullptr), CvxVector4D(1.0f, -4.0f, 3.0f, 1.0f)));
        // A light with a position gives no field vector: the answer is zero for point and spot,
        // whereas the directional light answers with its direction.
        EXPECT_TRUE(Near(pLight->GetFieldVector(nullptr, nullptr), CvxVector3D()));
        SetFloat(*pAttribute, {9}, 25.0f);
        EXPECT_EQ(pLight->Radius(nullptr), 25.0f);
    }
}

TEST_F(LightsTest, AttenuationIsAFixedArrayOfThree)
{
    Point* pLight = new Point(m_pEntity);
    // Element -1 of an array property stands for its count.
    EXPECT_EQ(GetInt(*pLight, {10, -1}), 3);
    EXPECT_EQ(GetFloat(*pLight, {10, 0}), 0.1f);
    EXPECT_EQ(GetFloat(*pLight, {10, 2}), 1.0f);
    // Outside the array a read leaves the value alone and a write changes nothing.
    EXPECT_EQ(GetFloat(*pLight, {10, 3}), -12345.0f);
    SetFloat(*pLight, {10, 1}, 0.5f);
    SetFloat(*pLight, {10, 3}, 9.0f);
    // Writing to the count element does not resize this array: the count is still 3 at the end.
    // The material table, in contrast, takes such a write as a new size.
    SetFloat(*pLight, {10, -1}, 9.0f);
    SetFloat(*pLight, {10, -7}, 9.0f);
    EXPECT_TRUE(Near(pLight->Attenuation(nullptr), CvxVector3D(0.1f, 0.5f, 1.0f), 0.0f));
    EXPECT_EQ(GetInt(*pLight, {10, -1}), 3);
}

TEST_F(LightsTest, SpotAnglesAreShownInDegrees)
{
    Spot* pSpot = new Spot(m_pEntity);
    // The light interface answers in radians, while properties 12 and 13 take and give degrees.
    // The default cut-off of 0.7853982 is 45 degrees, and the default beam width is one radian.
    EXPECT_EQ(pSpot->CutoffAngle(nullptr), 0.7853982f);
    EXPECT_EQ(pSpot->BeamWidth(nullptr), 1.0f);
    SetFloat(*pSpot, {13}, 45.0f);
    // The exact comparison fixes the conversion as one multiplication by the float factor for pi /
    // 180. The way back to degrees may round, so it is checked with a tolerance.
    EXPECT_EQ(pSpot->CutoffAngle(nullptr), 45.0f * 0.017453292f);
    EXPECT_FLOAT_EQ(pSpot->CutoffAngle(nullptr), 0.7853982f);
    EXPECT_NEAR(GetFloat(*pSpot, {13}), 45.0f, 1e-4f);
    SetFloat(*pSpot, {12}, 30.0f);
    EXPECT_NEAR(pSpot->BeamWidth(nullptr), 0.5235988f, 1e-6f);
    EXPECT_NEAR(GetFloat(*pSpot, {12}), 30.0f, 1e-4f);
}

TEST_F(LightsTest, SpotDirectionIsItsOwn)
{
    Spot* pSpot = new Spot(m_pEntity);
    EXPECT_TRUE(Near(pSpot->Direction(nullptr), CvxVector3D(0.0f, 0.0f, -1.0f)));
    SetVector(*pSpot, {11}, CvxVector3D(0.0f, -1.0f, 0.0f));
    // Moving the light must leave its direction alone: it is a vector of its own, not a target
    // point seen from the position.
    SetVector(*pSpot, {8}, CvxVector3D(5.0f, 5.0f, 5.0f));
    EXPECT_TRUE(Near(pSpot->Direction(nullptr), CvxVector3D(0.0f, -1.0f, 0.0f)));
    EXPECT_TRUE(Near(GetVector(*pSpot, {11}), CvxVector3D(0.0f, -1.0f, 0.0f)));
}

TEST_F(LightsTest, DirectionalLightLiesAtInfinity)
{
    Directional* pLight = new Directional(m_pEntity);
    EXPECT_TRUE(Same(pLight->Position(nullptr), CvxVector4D(0.0f, 0.0f, 1.0f, 0.0f)));
    SetVector(*pLight, {5}, CvxVector3D(0.0f, -1.0f, 0.0f));
    // The position is the direction negated, with h 0: a light shining along (0, -1, 0) lies
    // towards (0, 1, 0). Negating a zero part can give -0, which Same still counts as equal to 0.
    EXPECT_TRUE(Same(pLight->Position(nullptr), CvxVector4D(0.0f, 1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Near(pLight->GetFieldVector(nullptr, nullptr), CvxVector3D(0.0f, -1.0f, 0.0f)));
    // Direction() stays zero for this kind even after the write. Callers get the vector from
    // GetFieldVector or from property 5.
    EXPECT_TRUE(Near(pLight->Direction(nullptr), CvxVector3D()));
    EXPECT_EQ(pLight->Radius(nullptr), 1.0e30f);
    EXPECT_EQ(pLight->CutoffAngle(nullptr), 3.1415927f);
    EXPECT_TRUE(Near(pLight->Attenuation(nullptr), CvxVector3D()));
    EXPECT_TRUE(Near(GetVector(*pLight, {5}), CvxVector3D(0.0f, -1.0f, 0.0f)));
    EXPECT_EQ(pLight->vecDirection().h(), 0.0f);
    // The IDs of a directional light end at 6, so 7, which is AmbientIntensity on the other two
    // kinds, is rejected here.
    EXPECT_THROW(GetFloat(*pLight, {7}), XvxPropertyValueID);
}

TEST_F(LightsTest, BothEntriesLeadToTheSameInterfacePart)
{
    struct
    {
        int32_t idType;
        const char* pszLight;
        const char* pszField;
        CvxAttribute* pAttribute;
    } const aCases[] = {
        {Point::m_Type, "AttrInterfaces/Light/Global/Point", "AttrInterfaces/VectorField/Global/Light/Point",
         new Point(m_pEntity)},
        {Spot::m_Type, "AttrInterfaces/Light/Global/Spot", "AttrInterfaces/VectorField/Global/Light/Spot",
         new Spot(m_pEntity)},
        {Directional::m_Type, "AttrInterfaces/Light/Local/Directional",
         "AttrInterfaces/VectorField/Local/Light/Directional", new Directional(m_pEntity)},
    };
    for (const auto& c : aCases)
    {
        const CvxAttributeDescription* pDescription = CvxAttributeDescription::TranslateID(c.idType);
        ASSERT_NE(pDescription, nullptr);
        CvxAttributeInterfaceBase* pLightEntry = pDescription->FindInterface(CvxLightInterface::m_Type);
        CvxAttributeInterfaceBase* pFieldEntry = pDescription->FindInterface(CvxVectorFieldInterface::m_Type);
        ASSERT_NE(pLightEntry, nullptr);
        ASSERT_NE(pFieldEntry, nullptr);
        // Looking up by interface type and looking up by path must give the very same entry
        // object, not two equal ones.
        EXPECT_EQ(pLightEntry, CvxCore::Registry().Find(CvxString(c.pszLight)));
        EXPECT_EQ(pFieldEntry, CvxCore::Registry().Find(CvxString(c.pszField)));
        auto* pLight = static_cast<CvxLightInterface*>(pLightEntry->Cast(c.pAttribute));
        auto* pField = static_cast<CvxVectorFieldInterface*>(pFieldEntry->Cast(c.pAttribute));
        // Both entries have to arrive at one and the same field part of the light. The pointers
        // are compared after conversion, since the two interface types need not share an address.
        EXPECT_EQ(static_cast<CvxVectorFieldInterface*>(pLight), pField);
        EXPECT_EQ(CvxAttributeInterface<CvxVectorFieldInterface>::Resolve(c.pAttribute), pField);
    }
}

TEST_F(LightsTest, DuplicateCopiesEveryField)
{
    Spot* pSpot = new Spot(m_pEntity);
    // The IDs are the spot column of the table above: Enabled, Scope, Intensity, the second
    // attenuation factor, Direction and BeamWidth. The values differ from a new light's, so a
    // field that was not copied shows its default.
    SetInt(*pSpot, {4}, 0);
    SetInt(*pSpot, {14}, 3);
    SetFloat(*pSpot, {6}, 2.0f);
    SetFloat(*pSpot, {10, 1}, 0.25f);
    SetVector(*pSpot, {11}, CvxVector3D(1.0f, 0.0f, 0.0f));
    SetFloat(*pSpot, {12}, 20.0f);
    CvxRenumber renumber;
    CvxAttribute* pCopy = pSpot->Duplicate(renumber);
    auto* pSpotCopy = static_cast<Spot*>(pCopy);
    EXPECT_EQ(pSpotCopy->IsEnabled(nullptr), 0);
    EXPECT_EQ(pSpotCopy->Scope(nullptr), 3);
    EXPECT_TRUE(Same(pSpotCopy->DiffuseColor(nullptr), CvxColor(2.0f, 2.0f, 2.0f)));
    EXPECT_EQ(pSpotCopy->Attenuation(nullptr).y(), 0.25f);
    EXPECT_TRUE(Near(pSpotCopy->Direction(nullptr), CvxVector3D(1.0f, 0.0f, 0.0f)));
    // Compared with the original rather than with a number, since 20 degrees went through the
    // conversion to radians.
    EXPECT_EQ(pSpotCopy->BeamWidth(nullptr), pSpot->BeamWidth(nullptr));
    delete pCopy;
}

TEST_F(LightsTest, UnknownIDsAreRejectedAndWritesTakeAStamp)
{
    for (CvxLightInterface* pLight : AllKinds())
    {
        auto* pAttribute = dynamic_cast<CvxAttribute*>(pLight);
        EXPECT_THROW(GetFloat(*pAttribute, {99}), XvxPropertyValueID);
        const uint32_t uBefore = pAttribute->LastChange();
        // Adds up to 3 for a directional light and to 6 for the others, which is Intensity in both
        // cases. The write has to raise the attribute's change stamp.
        SetFloat(*pAttribute, {3 + (pAttribute->Type() == Directional::m_Type ? 0 : 3)}, 1.0f);
        EXPECT_GT(pAttribute->LastChange(), uBefore);
    }
}

} // namespace
} // namespace Quillomere::Test
