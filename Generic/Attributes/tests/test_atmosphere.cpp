// Tests of the atmosphere attribute: its start values, the interface setters that take no change stamp, the
// properties that do, and the IDs it ignores.
#include "Attributes/tests/scene_fixture.h"

#include "Core/model/description.h"

namespace Quillomere::Test
{
namespace
{

using Atmosphere = CvxAttrAtmosphere;

class AtmosphereTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        m_pAtmosphere = new Atmosphere(m_pEntity);
    }
    Atmosphere* m_pAtmosphere = nullptr;
};

TEST_F(AtmosphereTest, NewAtmosphereHasNoFog)
{
    const CvxColor clr = m_pAtmosphere->FogColor(nullptr);
    EXPECT_EQ(clr.Red(), 0.0f);
    EXPECT_EQ(clr.Green(), 0.0f);
    EXPECT_EQ(clr.Blue(), 0.0f);
    EXPECT_EQ(m_pAtmosphere->FogType(nullptr), 0);
    EXPECT_EQ(m_pAtmosphere->FogStartRange(nullptr), 0.0f);
    EXPECT_EQ(m_pAtmosphere->FogLimit(nullptr), 0.0f);
}

TEST_F(AtmosphereTest, InterfaceSettersTakeNoStampAndPropertiesDo)
{
    const uint32_t uBefore = m_pAtmosphere->LastChange();
    m_pAtmosphere->SetFogLimit(50.0f, nullptr);
    m_pAtmosphere->SetFogStartRange(5.0f, nullptr);
    m_pAtmosphere->SetFogType(2, nullptr);
    m_pAtmosphere->SetFogColor(CvxColor(0.5f, 0.25f, 1.0f), nullptr);
    EXPECT_EQ(m_pAtmosphere->LastChange(), uBefore);
    EXPECT_EQ(GetFloat(*m_pAtmosphere, {Atmosphere::kPropFogLimit}), 50.0f);
    EXPECT_EQ(GetFloat(*m_pAtmosphere, {Atmosphere::kPropFogStartRange}), 5.0f);
    EXPECT_EQ(GetInt(*m_pAtmosphere, {Atmosphere::kPropFogType}), 2);
    EXPECT_EQ(GetColor(*m_pAtmosphere, {Atmosphere::kPropFogColor}).Green(), 0.25f);

    SetFloat(*m_pAtmosphere, {Atmosphere::kPropFogLimit}, 80.0f);
    EXPECT_GT(m_pAtmosphere->LastChange(), uBefore);
    EXPECT_EQ(m_pAtmosphere->FogLimit(nullptr), 80.0f);
    SetInt(*m_pAtmosphere, {Atmosphere::kPropFogType}, 1);
    EXPECT_EQ(m_pAtmosphere->FogType(nullptr), 1);
    SetFloat(*m_pAtmosphere, {Atmosphere::kPropFogStartRange}, 3.0f);
    EXPECT_EQ(m_pAtmosphere->FogStartRange(nullptr), 3.0f);
}

TEST_F(AtmosphereTest, FogColourKeepsOnlyRedGreenAndBlue)
{
    SetColor(*m_pAtmosphere, {Atmosphere::kPropFogColor}, CvxTransparentColor(0.2f, 0.4f, 0.6f, 0.5f));
    const CvxTransparentColor clr = GetColor(*m_pAtmosphere, {Atmosphere::kPropFogColor});
    EXPECT_EQ(clr.Red(), 0.2f);
    EXPECT_EQ(clr.Green(), 0.4f);
    EXPECT_EQ(clr.Blue(), 0.6f);
    EXPECT_EQ(clr.Alpha(), 1.0f);
}

TEST_F(AtmosphereTest, OtherIDsAreIgnored)
{
    EXPECT_EQ(GetString(*m_pAtmosphere, {kPropIDName}), "");
    const uint32_t uBefore = m_pAtmosphere->LastChange();
    EXPECT_NO_THROW(SetString(*m_pAtmosphere, {kPropIDName}, "Haze"));
    EXPECT_EQ(m_pAtmosphere->strName().Latin1(), "");
    EXPECT_GT(m_pAtmosphere->LastChange(), uBefore);
    EXPECT_EQ(GetInt(*m_pAtmosphere, {99}), -12345);
    EXPECT_NO_THROW(SetInt(*m_pAtmosphere, {99}, 1));

    const CvxAttributeDescription* pDescription = CvxAttributeDescription::TranslateID(Atmosphere::m_Type);
    ASSERT_NE(pDescription, nullptr);
    EXPECT_EQ(pDescription->pProperty(kPropIDName), nullptr);
    EXPECT_EQ(pDescription->pProperty(kPropIDEntity), nullptr);
    EXPECT_NE(pDescription->pProperty(Atmosphere::kPropFogLimit), nullptr);
}

TEST_F(AtmosphereTest, NamedPathsAndTheEntityIndex)
{
    m_pAtmosphere->SetNamedPropertyValue(CvxString("FogLimit"), CvxPropertyValueFloat(12.0f));
    EXPECT_EQ(m_pAtmosphere->FogLimit(nullptr), 12.0f);
    const SvxInterfaceIndexCount* pCount = m_pEntity->FindInterfaceType(CvxAtmosphereInterface::m_Type);
    ASSERT_NE(pCount, nullptr);
    EXPECT_EQ(pCount->Interface<CvxAtmosphereInterface>(0)->FogLimit(nullptr), 12.0f);
}

} // namespace
} // namespace Quillomere::Test
