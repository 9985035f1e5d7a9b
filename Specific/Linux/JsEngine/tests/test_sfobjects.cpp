// The rotation arithmetic under the SFRotation object: the rotation between two directions of any length,
// and a vector turned by a rotation, half turns included; the transforms a VrmlMatrix composes and
// decomposes; and the value interface of the objects that are no field values.
#include "JsEngine/mfobjects.h"
#include "JsEngine/sfobjects.h"
#include "JsEngine/vrmlmatrix.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Quillomere
{
namespace
{

constexpr float kPi = 3.14159265f;

void ExpectNear(const CvxVector3D& v, const CvxVector3D& vExpected, const char* pszCase)
{
    EXPECT_NEAR(v.x(), vExpected.x(), 1e-5f) << pszCase;
    EXPECT_NEAR(v.y(), vExpected.y(), 1e-5f) << pszCase;
    EXPECT_NEAR(v.z(), vExpected.z(), 1e-5f) << pszCase;
}

TEST(SFRotationArithmetic, TurnsVectorsRightHandedIncludingHalfTurns)
{
    const struct
    {
        const char* pszCase;
        SvxVRMLSFRotationStruct r;
        CvxVector3D v;
        CvxVector3D vExpected;
    } aCases[] = {
        {"quarter about z", {0, 0, 1, 1.5707964f}, {1, 0, 0}, {0, 1, 0}},
        {"half about z", {0, 0, 1, kPi}, {1, 0, 0}, {-1, 0, 0}},
        {"half about y", {0, 1, 0, kPi}, {1, 2, 3}, {-1, 2, -3}},
        {"half about an axis of length 2", {2, 0, 0, kPi}, {0, 1, 0}, {0, -1, 0}},
        {"none", {0, 1, 0, 0}, {1, 2, 3}, {1, 2, 3}},
        {"full turn", {1, 0, 0, 2 * kPi}, {1, 2, 3}, {1, 2, 3}},
        {"zero axis", {0, 0, 0, 1.5707964f}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& c : aCases)
        ExpectNear(RotatedVector(c.r, c.v), c.vExpected, c.pszCase);
}

// Whatever the two directions, the rotation found is finite and turns the first onto the second.
TEST(SFRotationArithmetic, TheRotationBetweenTwoDirectionsIsValidForAnyLengthAndParallelPairs)
{
    const struct
    {
        const char* pszCase;
        CvxVector3D vFrom;
        CvxVector3D vTo;
    } aCases[] = {
        {"unit, perpendicular", {1, 0, 0}, {0, 1, 0}}, {"long and short", {3, 0, 0}, {0, 0.5f, 0.5f}},
        {"same direction", {0, 2, 0}, {0, 5, 0}},      {"opposite along x", {1, 0, 0}, {-4, 0, 0}},
        {"opposite along y", {0, 1, 0}, {0, -1, 0}},   {"opposite, slanted", {1, 1, 1}, {-2, -2, -2}},
    };
    for (const auto& c : aCases)
    {
        const SvxVRMLSFRotationStruct r = RotationBetween(c.vFrom, c.vTo);
        for (const float f : {r.m_x, r.m_y, r.m_z, r.m_fAngle})
            EXPECT_TRUE(std::isfinite(f)) << c.pszCase;
        CvxVector3D vFrom = c.vFrom;
        CvxVector3D vTo = c.vTo;
        vFrom.Unit();
        vTo.Unit();
        ExpectNear(RotatedVector(r, vFrom), vTo, c.pszCase);
    }
    // Unit vectors keep the plain cross-product form.
    const SvxVRMLSFRotationStruct r = RotationBetween({1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(CvxVector3D(r.m_x, r.m_y, r.m_z), CvxVector3D(0, 0, 1));
    EXPECT_NEAR(r.m_fAngle, kPi / 2, 1e-6f);
    // A zero vector has no direction: no turn.
    const SvxVRMLSFRotationStruct none = RotationBetween({0, 0, 0}, {0, 1, 0});
    EXPECT_EQ(none.m_fAngle, 0.0f);
    EXPECT_EQ(none.m_y, 1.0f);
}

// A matrix composed from a transform without shear decomposes into parts that compose it again, with a
// center and a scale orientation folded into the translation and rotation; a singular one does not.
TEST(VrmlMatrixTransforms, ADecomposedTransformComposesTheSameMatrixAgain)
{
    const SvxVRMLSFRotationStruct none{0, 0, 1, 0};
    const struct
    {
        const char* pszCase;
        CvxVector3D t;
        SvxVRMLSFRotationStruct r;
        CvxVector3D s;
        SvxVRMLSFRotationStruct so;
        CvxVector3D c;
    } aCases[] = {
        {"identity", {0, 0, 0}, none, {1, 1, 1}, none, {0, 0, 0}},
        {"translation and scale", {1, 2, 3}, none, {2, 3, 4}, none, {0, 0, 0}},
        {"rotation about y", {0, -1, 0}, {0, 1, 0, 0.7f}, {1, 2, 1}, none, {0, 0, 0}},
        {"slanted axis", {5, 0, 1}, {1, 1, 1, 2.5f}, {0.5f, 0.5f, 3}, none, {0, 0, 0}},
        {"center", {1, 0, 0}, {0, 0, 1, 1.0f}, {1, 1, 1}, none, {2, 3, 0}},
        {"scale orientation of a uniform scale",
         {0, 0, 0},
         {1, 0, 0, 0.3f},
         {2, 2, 2},
         {0, 1, 0, 1.2f},
         {0, 0, 0}},
        {"mirrored", {0, 0, 0}, {0, 0, 1, 0.5f}, {-1, -2, -3}, none, {0, 0, 0}},
    };
    for (const auto& c : aCases)
    {
        const CvxMatrix m = TransformMatrix(c.t, c.r, c.s, c.so, c.c);
        SvxDecomposedTransform d;
        ASSERT_TRUE(DecomposeTransform(m, d)) << c.pszCase;
        EXPECT_TRUE(std::isfinite(d.rotation.m_fAngle)) << c.pszCase;
        const CvxMatrix again = TransformMatrix(d.vTranslation, d.rotation, d.vScale, none, {0, 0, 0});
        for (int32_t k = 0; k < 16; ++k)
            EXPECT_NEAR(again.Elements()[k], m.Elements()[k], 1e-4f) << c.pszCase << ", element " << k;
    }
    // The identity has no turn: angle 0 about the default axis.
    SvxDecomposedTransform d;
    ASSERT_TRUE(DecomposeTransform(CvxMatrix(evxMatrixIdent), d));
    EXPECT_EQ(d.rotation.m_fAngle, 0.0f);
    EXPECT_EQ(CvxVector3D(d.rotation.m_x, d.rotation.m_y, d.rotation.m_z), CvxVector3D(0, 0, 1));
    CvxMatrix flat(evxMatrixIdent);
    flat.SetElement(2, 2, 0.0f);
    flat.SetType(evxMatrixGeneral);
    EXPECT_FALSE(DecomposeTransform(flat, d));
}

// A matrix, a free MF value and a pixel view are never bound to a global name: both value members answer
// E_UNEXPECTED and leave the object as it was.
TEST(ScriptValueObjects, ObjectsThatAreNoFieldValuesRefuseTheValueInterface)
{
    CvxComPtr<CvxVrmlMatrix> pMatrix(CvxVrmlMatrix::Create(CvxMatrix(evxMatrixIdent)));
    pMatrix->Release();
    CvxComPtr<CvxConcreteMFType<SvxVRMLSFFloat>> pFloats(CvxConcreteMFType<SvxVRMLSFFloat>::Create());
    pFloats->Release();
    for (IvxDispatch* pObject :
         {static_cast<IvxDispatch*>(pMatrix.Get()), static_cast<IvxDispatch*>(pFloats.Get())})
    {
        IVRMLType* pType = nullptr;
        ASSERT_EQ(pObject->QueryInterface(kIidVRMLType, reinterpret_cast<void**>(&pType)), evxDispOk);
        const CvxComPtr<IVRMLType> pHeld(pType);
        pType->Release();
        CvxVariant value = CvxVariant::Long(7);
        EXPECT_EQ(pType->SetValue(CvxVariant::Dispatch(pObject)), EvxDispResult(0x8000FFFF));
        EXPECT_EQ(pType->GetValue(value), EvxDispResult(0x8000FFFF));
        EXPECT_EQ(value.AsLong(), 7);
    }
    EXPECT_EQ(pMatrix->ToString(), CvxString(u"1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1"));
    EXPECT_EQ(pFloats->Length(), 0);
}

} // namespace
} // namespace Quillomere
