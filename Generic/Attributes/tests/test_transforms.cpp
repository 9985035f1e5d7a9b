// Tests of the transform attributes: orientation about a centre, position, scale, the 2D texture transform,
// and the entity transforms they compose into.
#include "Attributes/tests/scene_fixture.h"

#include "Core/model/description.h"
#include "Core/model/interface.h"
#include "Core/model/renumber.h"

#include <cmath>

namespace Quillomere::Test
{
namespace
{

using Orient = CvxAttrOrient;
using Pos = CvxAttrPos;
using Scale = CvxAttrScale;
using Tex = CvxAttrTexTransform2D;

const CvxVector3D kZ(0.0f, 0.0f, 1.0f);
constexpr float kfQuarter = 90.0f * kfDegreesToRadians;

bool IsFinite(const CvxMatrix& m)
{
    for (int32_t i = 0; i < 16; ++i)
        if (!std::isfinite(m.Elements()[i]))
            return false;
    return true;
}

class TransformsTest : public SceneTest
{
};

// ---- orientation
// -------------------------------------------------------------------------------------------

TEST_F(TransformsTest, OrientationAngleIsStoredInRadiansAndShownInDegrees)
{
    struct
    {
        float fDegrees;
        float fRadians;
    } const aCases[] = {{90.0f, 1.5707963f}, {45.0f, 0.78539816f}, {-180.0f, -3.1415927f}, {0.0f, 0.0f}};
    for (const auto& c : aCases)
    {
        Orient* pOrient = new Orient(m_pEntity);
        SetFloat(*pOrient, {Orient::kPropAngle}, c.fDegrees);
        EXPECT_FLOAT_EQ(pOrient->fAngle(), c.fRadians) << c.fDegrees;
        EXPECT_NEAR(GetFloat(*pOrient, {Orient::kPropAngle}), c.fDegrees, 1e-4f) << c.fDegrees;
        // The stored value is the single-precision product, exactly.
        EXPECT_EQ(pOrient->fAngle(), c.fDegrees * 0.017453292f);
    }
}

TEST_F(TransformsTest, OrientationWithoutCentreIsThePlainRotation)
{
    Orient* pOrient = new Orient(m_pEntity);
    SetVector(*pOrient, {Orient::kPropAxis}, kZ);
    SetFloat(*pOrient, {Orient::kPropAngle}, 90.0f);
    EXPECT_TRUE(MatrixNear(GetMatrix(*pOrient, {Orient::kPropMatrix}), CvxMatrix(kfQuarter, kZ)));
    EXPECT_TRUE(MatrixNear(GetMatrix(*pOrient, {Orient::kPropInverseMatrix}), CvxMatrix(-kfQuarter, kZ)));
}

TEST_F(TransformsTest, OrientationTurnsAboutItsCentre)
{
    Orient* pOrient = new Orient(m_pEntity);
    SetFloat(*pOrient, {Orient::kPropCx}, 1.0f);
    SetFloat(*pOrient, {Orient::kPropAz}, 1.0f);
    SetFloat(*pOrient, {Orient::kPropAngle}, 90.0f);
    EXPECT_TRUE(Near(pOrient->vecCentre(), CvxVector3D(1.0f, 0.0f, 0.0f)));

    const CvxMatrix m = GetMatrix(*pOrient, {Orient::kPropMatrix});
    const CvxMatrix mInverse = GetMatrix(*pOrient, {Orient::kPropInverseMatrix});
    struct
    {
        CvxVector3D p, q;
    } const aCases[] = {
        {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, // the centre stays
        {{2.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}},
        {{1.0f, 1.0f, 5.0f}, {0.0f, 0.0f, 5.0f}},
    };
    for (const auto& c : aCases)
    {
        EXPECT_TRUE(Near(Apply(m, c.p), c.q, 1e-5f)) << Text(Apply(m, c.p));
        EXPECT_TRUE(Near(Apply(mInverse, c.q), c.p, 1e-5f)) << Text(Apply(mInverse, c.q));
    }

    // Applied to the identity, the interface gives the same matrix; from the parent, its inverse.
    CvxMatrix mTo(evxMatrixIdent);
    pOrient->TransformToParent(mTo, nullptr);
    EXPECT_TRUE(MatrixNear(mTo, m));
    CvxMatrix mFrom(evxMatrixIdent);
    pOrient->TransformFromParent(mFrom, nullptr);
    EXPECT_TRUE(MatrixNear(mFrom, mInverse));
}

TEST_F(TransformsTest, OrientationPutsTheGivenMatrixBetweenCentreAndRotation)
{
    Orient* pOrient = new Orient(m_pEntity);
    SetVector(*pOrient, {Orient::kPropCentre}, CvxVector3D(1.0f, 0.0f, 0.0f));
    SetVector(*pOrient, {Orient::kPropAxis}, kZ);
    SetFloat(*pOrient, {Orient::kPropAngle}, 90.0f);

    // [T(-C), m, R, T(C)] with m = T(0, 1, 0): (1, 0, 0) -> (0, 0, 0) -> (0, 1, 0) -> (-1, 0, 0) -> (0, 0,
    // 0).
    CvxMatrix m(CvxVector3D(0.0f, 1.0f, 0.0f));
    pOrient->TransformToParent(m, nullptr);
    EXPECT_TRUE(Near(Apply(m, CvxVector3D(1.0f, 0.0f, 0.0f)), CvxVector3D(0.0f, 0.0f, 0.0f), 1e-5f));

    // [T(-C), R(-a), m, T(C)] with the same m: (1, 1, 0) -> (0, 1, 0) -> (1, 0, 0) -> (1, 1, 0) -> (2, 1, 0).
    CvxMatrix mFrom(CvxVector3D(0.0f, 1.0f, 0.0f));
    pOrient->TransformFromParent(mFrom, nullptr);
    EXPECT_TRUE(Near(Apply(mFrom, CvxVector3D(1.0f, 1.0f, 0.0f)), CvxVector3D(2.0f, 1.0f, 0.0f), 1e-5f));
}

TEST_F(TransformsTest, WritingTheMatrixTakesItsRotationAndKeepsTheCentre)
{
    Orient* pOrient = new Orient(m_pEntity);
    SetVector(*pOrient, {Orient::kPropCentre}, CvxVector3D(3.0f, 4.0f, 5.0f));
    const CvxVector3D vecAxis = CvxVector3D(1.0f, 2.0f, 2.0f) / 3.0f;
    SetMatrix(*pOrient, {Orient::kPropMatrix}, CvxMatrix(1.0f, vecAxis));
    EXPECT_NEAR(pOrient->fAngle(), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(pOrient->vecAxis(), vecAxis, 1e-5f)) << Text(pOrient->vecAxis());
    EXPECT_TRUE(Near(pOrient->vecCentre(), CvxVector3D(3.0f, 4.0f, 5.0f)));

    SetMatrix(*pOrient, {Orient::kPropMatrix}, CvxMatrix(evxMatrixIdent));
    EXPECT_EQ(pOrient->fAngle(), 0.0f);
    EXPECT_TRUE(Near(pOrient->vecAxis(), CvxVector3D()));
}

TEST_F(TransformsTest, ZeroAxisMeansNoRotation)
{
    Orient* pOrient = new Orient(m_pEntity);
    SetVector(*pOrient, {Orient::kPropCentre}, CvxVector3D(1.0f, 2.0f, 3.0f));
    SetFloat(*pOrient, {Orient::kPropAngle}, 30.0f);
    const CvxMatrix m = GetMatrix(*pOrient, {Orient::kPropMatrix});
    EXPECT_TRUE(IsFinite(m));
    EXPECT_TRUE(MatrixNear(m, CvxMatrix(evxMatrixIdent)));
    CvxMatrix mTo(CvxVector3D(1.0f, 0.0f, 0.0f));
    pOrient->TransformToParent(mTo, nullptr);
    EXPECT_TRUE(MatrixNear(mTo, CvxMatrix(CvxVector3D(1.0f, 0.0f, 0.0f))));
}

TEST_F(TransformsTest, OrientationGroupAndUnknownIDsAreRejected)
{
    Orient* pOrient = new Orient(m_pEntity);
    EXPECT_THROW(GetFloat(*pOrient, {Orient::kPropCurrent}), XvxPropertyValueID);
    EXPECT_THROW(SetFloat(*pOrient, {Orient::kPropCurrent}, 1.0f), XvxPropertyValueID);
    EXPECT_THROW(SetMatrix(*pOrient, {Orient::kPropInverseMatrix}, CvxMatrix(evxMatrixIdent)),
                 XvxPropertyValueID);
    EXPECT_THROW(GetFloat(*pOrient, {99}), XvxPropertyValueID);
}

TEST_F(TransformsTest, DuplicatedOrientationHasItsOwnMatrices)
{
    Orient* pOrient = new Orient(m_pEntity);
    SetVector(*pOrient, {Orient::kPropCentre}, CvxVector3D(1.0f, 0.0f, 0.0f));
    SetVector(*pOrient, {Orient::kPropAxis}, kZ);
    SetFloat(*pOrient, {Orient::kPropAngle}, 90.0f);
    CvxRenumber renumber;
    CvxAttribute* pCopy = pOrient->Duplicate(renumber);
    EXPECT_NE(pCopy->ID(), pOrient->ID());
    CvxMatrix mCopy(evxMatrixIdent), mOriginal(evxMatrixIdent);
    static_cast<Orient*>(pCopy)->TransformToParent(mCopy, nullptr);
    pOrient->TransformToParent(mOriginal, nullptr);
    EXPECT_TRUE(MatrixNear(mCopy, mOriginal));
    EXPECT_FALSE(MatrixNear(mCopy, CvxMatrix(evxMatrixIdent)));
    delete pCopy;
}

// ---- position
// ----------------------------------------------------------------------------------------------

TEST_F(TransformsTest, PositionPropertiesAddressTheirCoordinates)
{
    Pos* pPos = new Pos(m_pEntity);
    SetVector(*pPos, {Pos::kPropPosition}, CvxVector3D(1.0f, 2.0f, 3.0f));
    SetVector(*pPos, {Pos::kPropOrigin}, CvxVector3D(4.0f, 5.0f, 6.0f));
    const struct
    {
        int32_t id;
        float f;
    } aCases[] = {{Pos::kPropX, 1.0f},  {Pos::kPropY, 2.0f},  {Pos::kPropZ, 3.0f},
                  {Pos::kPropOx, 4.0f}, {Pos::kPropOy, 5.0f}, {Pos::kPropOz, 6.0f}};
    for (const auto& c : aCases)
        EXPECT_EQ(GetFloat(*pPos, {c.id}), c.f) << c.id;
    SetFloat(*pPos, {Pos::kPropY}, -7.0f);
    SetFloat(*pPos, {Pos::kPropOz}, 8.0f);
    EXPECT_TRUE(Near(GetVector(*pPos, {Pos::kPropPosition}), CvxVector3D(1.0f, -7.0f, 3.0f)));
    EXPECT_TRUE(Near(GetVector(*pPos, {Pos::kPropOrigin}), CvxVector3D(4.0f, 5.0f, 8.0f)));
}

TEST_F(TransformsTest, PositionTranslatesAndItsOriginMovesNothing)
{
    Pos* pPos = new Pos(m_pEntity);
    pPos->SetPosition(CvxVector3D(1.0f, 2.0f, 3.0f));
    pPos->SetOrigin(CvxVector3D(100.0f, 100.0f, 100.0f));
    CvxMatrix mTo(evxMatrixIdent);
    pPos->TransformToParent(mTo, nullptr);
    EXPECT_TRUE(MatrixNear(mTo, CvxMatrix(CvxVector3D(1.0f, 2.0f, 3.0f))));
    CvxMatrix mFrom(evxMatrixIdent);
    pPos->TransformFromParent(mFrom, nullptr);
    EXPECT_TRUE(MatrixNear(mFrom, CvxMatrix(CvxVector3D(-1.0f, -2.0f, -3.0f))));

    // To the parent the translation comes after m, from the parent before it.
    CvxMatrix mScaled(2.0f, 2.0f, 2.0f);
    pPos->TransformToParent(mScaled, nullptr);
    EXPECT_TRUE(Near(Apply(mScaled, CvxVector3D(1.0f, 1.0f, 1.0f)), CvxVector3D(3.0f, 4.0f, 5.0f)));
    CvxMatrix mScaledFrom(2.0f, 2.0f, 2.0f);
    pPos->TransformFromParent(mScaledFrom, nullptr);
    EXPECT_TRUE(Near(Apply(mScaledFrom, CvxVector3D(1.0f, 2.0f, 3.0f)), CvxVector3D(0.0f, 0.0f, 0.0f)));
}

TEST_F(TransformsTest, PositionEntryComesLastAmongGlobalTransforms)
{
    auto* pEntry = dynamic_cast<CvxAttributeInterfaceBase*>(
        CvxCore::Registry().Find(CvxString("AttrInterfaces/Transform/Global/Position/Standard")));
    ASSERT_NE(pEntry, nullptr);
    EXPECT_EQ(pEntry->iOrder(), -3000000);
    auto* pOrientEntry = dynamic_cast<CvxAttributeInterfaceBase*>(
        CvxCore::Registry().Find(CvxString("AttrInterfaces/Transform/Global/Orientation/Axis-Standard")));
    ASSERT_NE(pOrientEntry, nullptr);
    EXPECT_EQ(pOrientEntry->iOrder(), 0);

    // Whatever order they were added in, the entity lists the position after the orientation.
    Pos* pPos = new Pos(m_pEntity);
    Orient* pOrient = new Orient(m_pEntity);
    const SvxInterfaceIndexCount* pCount = m_pEntity->FindInterfaceType(CvxGlobalTfmInterface::m_Type);
    ASSERT_NE(pCount, nullptr);
    ASSERT_EQ(pCount->n, 2);
    EXPECT_EQ(pCount->Attribute(0), pOrient);
    EXPECT_EQ(pCount->Attribute(1), pPos);
}

// ---- scale
// -------------------------------------------------------------------------------------------------

TEST_F(TransformsTest, NewScaleLeavesItsEntityAsItIs)
{
    Scale* pScale = new Scale(m_pEntity);
    EXPECT_TRUE(Near(GetVector(*pScale, {Scale::kPropCurrent}), CvxVector3D(1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(MatrixNear(GetMatrix(*pScale, {Scale::kPropMatrix}), CvxMatrix(evxMatrixIdent)));
    EXPECT_TRUE(MatrixNear(m_pEntity->TransformLocalToEntity(nullptr), CvxMatrix(evxMatrixIdent)));
}

TEST_F(TransformsTest, ScaleAndItsInverse)
{
    Scale* pScale = new Scale(m_pEntity);
    SetFloat(*pScale, {Scale::kPropX}, 2.0f);
    SetFloat(*pScale, {Scale::kPropY}, 4.0f);
    SetFloat(*pScale, {Scale::kPropZ}, 8.0f);
    EXPECT_TRUE(MatrixNear(GetMatrix(*pScale, {Scale::kPropMatrix}), CvxMatrix(2.0f, 4.0f, 8.0f)));
    EXPECT_TRUE(MatrixNear(m_pEntity->TransformLocalToEntity(nullptr), CvxMatrix(2.0f, 4.0f, 8.0f)));
    EXPECT_TRUE(MatrixNear(m_pEntity->TransformEntityToLocal(nullptr), CvxMatrix(0.5f, 0.25f, 0.125f)));
    SetVector(*pScale, {Scale::kPropCurrent}, CvxVector3D(3.0f, 3.0f, 3.0f));
    EXPECT_EQ(GetFloat(*pScale, {Scale::kPropY}), 3.0f);
    EXPECT_THROW(SetMatrix(*pScale, {Scale::kPropMatrix}, CvxMatrix(evxMatrixIdent)), XvxPropertyValueID);
}

TEST_F(TransformsTest, ZeroScaleFactorHasAFiniteInverse)
{
    Scale* pScale = new Scale(m_pEntity);
    pScale->SetFactors(CvxVector3D(0.0f, 2.0f, 1.0f));
    CvxMatrix m(evxMatrixIdent);
    pScale->TransformFromParent(m, nullptr);
    EXPECT_TRUE(IsFinite(m));
    EXPECT_TRUE(MatrixNear(m, CvxMatrix(0.0f, 0.5f, 1.0f)));
}

// ---- texture transform
// -------------------------------------------------------------------------------------

TEST_F(TransformsTest, DefaultTextureTransformIsTheIdentity)
{
    Tex* pTex = new Tex(m_pEntity);
    EXPECT_TRUE(MatrixNear(GetMatrix(*pTex, {Tex::kPropMatrix}), CvxMatrix(evxMatrixIdent)));
    EXPECT_TRUE(MatrixNear(GetMatrix(*pTex, {Tex::kPropInverseMatrix}), CvxMatrix(evxMatrixIdent)));
    EXPECT_EQ(GetFloat(*pTex, {Tex::kPropScaleX}), 1.0f);
    EXPECT_EQ(GetFloat(*pTex, {Tex::kPropScaleY}), 1.0f);
}

TEST_F(TransformsTest, TextureTranslation)
{
    Tex* pTex = new Tex(m_pEntity);
    SetFloat(*pTex, {Tex::kPropTranslateX}, 0.5f);
    EXPECT_TRUE(
        MatrixNear(GetMatrix(*pTex, {Tex::kPropMatrix}), CvxMatrix(CvxVector3D(0.5f, 0.0f, 0.0f)), 0.0f));
    EXPECT_TRUE(MatrixNear(GetMatrix(*pTex, {Tex::kPropInverseMatrix}),
                           CvxMatrix(CvxVector3D(-0.5f, 0.0f, 0.0f)), 0.0f));
}

TEST_F(TransformsTest, TextureTransformAppliesItsStepsInOrder)
{
    // A coordinate is translated, moved by the centre, turned, scaled and sheared, and moved back.
    struct
    {
        const char* pszWhat;
        float fAngle;
        CvxVector2D center, scale, translate, shear;
        CvxVector3D p, q;
    } const aCases[] = {
        {"turn", 90.0f, {0.5f, 0.5f}, {1.0f, 1.0f}, {}, {}, {1.0f, 0.5f, 0.0f}, {-1.5f, 1.0f, 0.0f}},
        {"scale", 0.0f, {0.5f, 0.5f}, {2.0f, 3.0f}, {}, {}, {1.0f, 1.0f, 0.0f}, {2.5f, 4.0f, 0.0f}},
        {"translate first",
         90.0f,
         {},
         {2.0f, 2.0f},
         {0.25f, 0.0f},
         {},
         {1.0f, 0.0f, 0.0f},
         {0.0f, 2.5f, 0.0f}},
        {"shear by z", 0.0f, {}, {1.0f, 1.0f}, {}, {0.5f, 0.25f}, {0.0f, 0.0f, 2.0f}, {1.0f, 0.5f, 2.0f}},
    };
    for (const auto& c : aCases)
    {
        Tex* pTex = new Tex(m_pEntity);
        SetFloat(*pTex, {Tex::kPropAngle}, c.fAngle);
        SetFloat(*pTex, {Tex::kPropCenterX}, c.center.x());
        SetFloat(*pTex, {Tex::kPropCenterY}, c.center.y());
        SetFloat(*pTex, {Tex::kPropScaleX}, c.scale.x());
        SetFloat(*pTex, {Tex::kPropScaleY}, c.scale.y());
        SetFloat(*pTex, {Tex::kPropTranslateX}, c.translate.x());
        SetFloat(*pTex, {Tex::kPropTranslateY}, c.translate.y());
        SetFloat(*pTex, {Tex::kPropShearX}, c.shear.x());
        SetFloat(*pTex, {Tex::kPropShearY}, c.shear.y());
        CvxMatrix mTo(evxMatrixIdent);
        pTex->TransformToParent(mTo, nullptr);
        EXPECT_TRUE(Near(Apply(mTo, c.p), c.q, 1e-5f)) << c.pszWhat << ": " << Text(Apply(mTo, c.p));
        CvxMatrix mFrom(evxMatrixIdent);
        pTex->TransformFromParent(mFrom, nullptr);
        EXPECT_TRUE(Near(Apply(mFrom, c.q), c.p, 1e-5f)) << c.pszWhat << ": " << Text(Apply(mFrom, c.q));
    }
}

TEST_F(TransformsTest, TextureMatrixTimesItsInverseIsTheIdentity)
{
    Tex* pTex = new Tex(m_pEntity);
    SetFloat(*pTex, {Tex::kPropAngle}, 33.0f);
    SetFloat(*pTex, {Tex::kPropCenterX}, 0.3f);
    SetFloat(*pTex, {Tex::kPropCenterY}, -0.2f);
    SetFloat(*pTex, {Tex::kPropScaleX}, 2.5f);
    SetFloat(*pTex, {Tex::kPropScaleY}, 0.5f);
    SetFloat(*pTex, {Tex::kPropTranslateX}, 0.7f);
    SetFloat(*pTex, {Tex::kPropTranslateY}, 0.1f);
    SetFloat(*pTex, {Tex::kPropShearX}, 0.4f);
    SetFloat(*pTex, {Tex::kPropShearY}, -0.3f);
    CvxMatrix m = pTex->mMatrix();
    m.PreMultiply(pTex->mInverseMatrix());
    EXPECT_TRUE(MatrixNear(m, CvxMatrix(evxMatrixIdent), 1e-5f));
    EXPECT_NEAR(GetFloat(*pTex, {Tex::kPropAngle}), 33.0f, 1e-4f);
}

TEST_F(TransformsTest, ZeroTextureScaleHasAFiniteInverse)
{
    Tex* pTex = new Tex(m_pEntity);
    SetFloat(*pTex, {Tex::kPropScaleX}, 0.0f);
    EXPECT_TRUE(IsFinite(pTex->mInverseMatrix()));
}

TEST_F(TransformsTest, TextureGroupIDsAreRejected)
{
    Tex* pTex = new Tex(m_pEntity);
    for (const int32_t id : {Tex::kPropCenter, Tex::kPropScale, Tex::kPropTranslate, Tex::kPropShear})
    {
        EXPECT_THROW(GetFloat(*pTex, {id}), XvxPropertyValueID) << id;
        EXPECT_THROW(SetFloat(*pTex, {id}, 1.0f), XvxPropertyValueID) << id;
    }
    EXPECT_THROW(SetMatrix(*pTex, {Tex::kPropMatrix}, CvxMatrix(evxMatrixIdent)), XvxPropertyValueID);
}

TEST_F(TransformsTest, NamedPathsReachTheGroupMembers)
{
    Tex* pTex = new Tex(m_pEntity);
    pTex->SetNamedPropertyValue(CvxString("Translate.x"), CvxPropertyValueFloat(0.25f));
    pTex->SetNamedPropertyValue(CvxString("Scale.y"), CvxPropertyValueFloat(4.0f));
    EXPECT_EQ(pTex->vecTranslate().x(), 0.25f);
    EXPECT_EQ(pTex->vecScale().y(), 4.0f);
    Orient* pOrient = new Orient(m_pEntity);
    pOrient->SetNamedPropertyValue(CvxString("Current.Angle"), CvxPropertyValueFloat(90.0f));
    EXPECT_FLOAT_EQ(pOrient->fAngle(), kfQuarter);
}

// ---- entity transforms
// -------------------------------------------------------------------------------------

TEST_F(TransformsTest, EntityTransformsApplyPositionLastOnEveryLevel)
{
    // parent: turn 90 degrees about z, then move by (10, 0, 0); child: the same turn, then (1, 0, 0).
    CvxEntity* pParent = m_pEntity;
    CvxEntity* pChild = NewEntity(pParent);
    for (CvxEntity* pEntity : {pParent, pChild})
    {
        // The position first, so that only its ordering value can put it last.
        new Pos(pEntity);
        Orient* pOrient = new Orient(pEntity);
        pOrient->SetAxisAngle(kZ, kfQuarter);
    }
    static_cast<Pos*>(pParent->FindAttributeType(Pos::m_Type))->SetPosition(CvxVector3D(10.0f, 0.0f, 0.0f));
    static_cast<Pos*>(pChild->FindAttributeType(Pos::m_Type))->SetPosition(CvxVector3D(1.0f, 0.0f, 0.0f));

    // (1, 0, 0) -> turn (0, 1, 0) -> move (1, 1, 0) -> turn (-1, 1, 0) -> move (9, 1, 0).
    const CvxMatrix mToWorld = pChild->TransformEntityToWorld(nullptr);
    EXPECT_TRUE(Near(Apply(mToWorld, CvxVector3D(1.0f, 0.0f, 0.0f)), CvxVector3D(9.0f, 1.0f, 0.0f), 1e-5f))
        << Text(Apply(mToWorld, CvxVector3D(1.0f, 0.0f, 0.0f)));
    const CvxMatrix mFromWorld = pChild->TransformWorldToEntity(nullptr);
    EXPECT_TRUE(Near(Apply(mFromWorld, CvxVector3D(9.0f, 1.0f, 0.0f)), CvxVector3D(1.0f, 0.0f, 0.0f), 1e-5f))
        << Text(Apply(mFromWorld, CvxVector3D(9.0f, 1.0f, 0.0f)));
}

TEST_F(TransformsTest, EveryWriteTakesANewChangeStamp)
{
    Orient* pOrient = new Orient(m_pEntity);
    Pos* pPos = new Pos(m_pEntity);
    Scale* pScale = new Scale(m_pEntity);
    Tex* pTex = new Tex(m_pEntity);
    for (CvxAttribute* pAttribute : std::initializer_list<CvxAttribute*>{pOrient, pPos, pScale, pTex})
    {
        const uint32_t uBefore = pAttribute->LastChange();
        SetString(*pAttribute, {kPropIDName}, "Changed");
        EXPECT_GT(pAttribute->LastChange(), uBefore);
    }
}

} // namespace
} // namespace Quillomere::Test
