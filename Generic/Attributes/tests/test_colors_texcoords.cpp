// Tests of the colour components and the colours attribute (opaque evaluation, change tests), and of the
// standard and simple texture coordinates.
#include "Attributes/tests/geo_fixture.h"

namespace Quillomere::Test
{
namespace
{

using ColorsAndCoordinates = GeometryTest;

std::vector<float> Channels(const CvxTransparentColor& c)
{
    return {c.Red(), c.Green(), c.Blue(), c.Alpha()};
}

TEST_F(ColorsAndCoordinates, AnRGBComponentReadsItsChannelsAndIgnoresItsDescriptionWritten)
{
    CvxColorRGB rgb;
    EXPECT_EQ(GetVector(rgb, {4}), CvxVector3D(0, 0, 0));
    SetVector(rgb, {4}, CvxVector3D(1, 0, 0));
    EXPECT_EQ(GetFloat(rgb, {1}), 1.0f);
    EXPECT_EQ(GetFloat(rgb, {2}), 0.0f);
    EXPECT_EQ(GetFloat(rgb, {3}), 0.0f);
    CvxPropertyValueString name;
    rgb.GetPropertyValue(Path({5}).data(), &name);
    EXPECT_EQ(name.String(), CvxColor(1, 0, 0).strName());
    rgb.SetPropertyValue(Path({5}).data(), CvxPropertyValueString(CvxString("Blue")));
    EXPECT_EQ(rgb.colColor().Red(), 1.0f);
    EXPECT_EQ(rgb.colColor().Blue(), 0.0f);
    SetFloat(rgb, {3}, 0.5f);
    EXPECT_EQ(GetVector(rgb, {4}), CvxVector3D(1, 0, 0.5f));
}

TEST_F(ColorsAndCoordinates, ColorsEvaluateOpaqueAndTheirChangeTestFollowsTheStamp)
{
    const CvxColorRGB red(CvxColor(1, 0, 0));
    const CvxColorRGB grey(CvxColor(0.5f, 0.5f, 0.5f));
    const CvxColorComponent* ap[] = {&red, &grey};
    auto* pColors = new CvxAttrColors(m_pEntity, ap, 2);
    const CvxContiguousArray<CvxTransparentColor>& aColors = pColors->Colors(nullptr);
    ASSERT_EQ(aColors.Count(), 2);
    EXPECT_EQ(Channels(aColors.Data()[0]), (std::vector<float>{1, 0, 0, 1}));
    EXPECT_EQ(aColors.Data()[1].Alpha(), 1.0f);

    const auto iBefore = static_cast<int32_t>(CvxCore::CurrentChange());
    EXPECT_EQ(pColors->ColorChanged(iBefore, nullptr), 0);
    auto* pComponent = static_cast<CvxAttributeComponent*>(GetPointer(*pColors, {2, 1}, nullptr));
    ASSERT_NE(pComponent, nullptr);
    SetFloat(*pComponent, {2}, 1.0f);
    EXPECT_EQ(Channels(pColors->Colors(nullptr).Data()[1]), (std::vector<float>{0.5f, 1, 0.5f, 1}));
    EXPECT_EQ(pColors->ColorChanged(iBefore, nullptr), 1);
    EXPECT_EQ(pColors->ColorChanged(static_cast<int32_t>(CvxCore::CurrentChange()), nullptr), 0);

    // An empty slot is black, opaque, and reported.
    SetInt(*pColors, {1}, 3);
    EXPECT_EQ(Channels(pColors->Colors(nullptr).Data()[2]), (std::vector<float>{0, 0, 0, 1}));
    EXPECT_EQ(cWarnings(), 1);
    EXPECT_EQ(GetPointer(*pColors, {2, 3}, pColors), nullptr);
}

TEST_F(ColorsAndCoordinates, StandardCoordinatesEvaluateLikeVertices)
{
    const CvxVertexAbs a(CvxVector3D(0, 0, 0));
    const CvxVertexAbs b(CvxVector3D(1, 0, 0));
    const CvxVertexGeom g;
    const CvxVertex* ap[] = {&a, &b, &g};
    auto* pCoordinates = new CvxAttrTexCoords(m_pEntity, ap, 3);
    EXPECT_EQ(Vectors(pCoordinates->Coordinates(nullptr)),
              (std::vector<CvxVector3D>{{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}}));
    EXPECT_EQ(GetInt(*pCoordinates, {1}), 3);
    EXPECT_EQ(m_pEntity->FindInterfaceType(CvxTexCoordInterface::Type())->n, 1);
}

TEST_F(ColorsAndCoordinates, SimpleCoordinatesAreTheStoredArrayEveryTime)
{
    const CvxVector3D a[] = {{0.25f, 0.75f, 0}, {1, 1, 0}};
    auto* pCoordinates = new CvxAttrTexCoordsSimple(m_pEntity, a, 2);
    const CvxContiguousArray<CvxVector3D>* pFirst = &pCoordinates->Coordinates(nullptr);
    EXPECT_EQ(&pCoordinates->Coordinates(nullptr), pFirst);
    EXPECT_EQ(Vectors(*pFirst), (std::vector<CvxVector3D>{{0.25f, 0.75f, 0}, {1, 1, 0}}));
    // Outside the array nothing is read or written, and nothing is thrown.
    EXPECT_EQ(GetVector(*pCoordinates, {2, 9}), CvxVector3D(-1, -2, -3));
    SetVector(*pCoordinates, {2, 9}, CvxVector3D());
    EXPECT_EQ(pCoordinates->cValues(), 2);
}

} // namespace
} // namespace Quillomere::Test
