// The two transforms of the grouping nodes: the VRML scale about its scale orientation, and the Billboard's
// turn toward the viewer, about an axis or aligned with the viewer.
#include "VRMLNodes/tests/grouping/grouping_fixture.h"

#include <bit>
#include <cstring>

namespace Quillomere::Test
{
namespace
{

class VRMLScale : public GroupingTest
{
protected:
    CvxAttrVRMLScale* NewScale(CvxEntity* pEntity = nullptr)
    {
        return static_cast<CvxAttrVRMLScale*>(
            AddAttribute(pEntity != nullptr ? pEntity : NewNode(), u"Attributes/Transform/Scale/VRML"));
    }
    static void Set(CvxAttribute* p, const char16_t* pszName, const CvxPropertyValue& value)
    {
        p->SetNamedPropertyValue(CvxString(pszName), value);
    }
};

TEST_F(VRMLScale, AnglesAreHeldInRadiansAndShownInDegrees)
{
    CvxAttrVRMLScale* pScale = NewScale();
    Set(pScale, u"Angle", CvxPropertyValueFloat(90.0f));
    EXPECT_EQ(std::bit_cast<uint32_t>(pScale->fAngle()), 0x3FC90FDBu);
    CvxPropertyValueFloat angle;
    pScale->GetNamedPropertyValue(CvxString(u"Angle"), &angle);
    EXPECT_NEAR(angle.Float(), 90.0f, 1e-4f);
}

TEST_F(VRMLScale, ScalesAlongTheTurnedAxesAndItsInverseUndoesIt)
{
    CvxAttrVRMLScale* pScale = NewScale();
    // Defaults: nothing moves.
    CvxMatrix mDefault(evxMatrixIdent);
    ExpectNear(Apply(pScale->TransformToParent(mDefault, nullptr), CvxVector3D(1, 2, 3)), 1, 2, 3);

    Set(pScale, u"Current", CvxPropertyValueVector3D(CvxVector3D(2, 1, 1)));
    Set(pScale, u"Axis", CvxPropertyValueVector3D(CvxVector3D(0, 0, 1)));
    Set(pScale, u"Angle", CvxPropertyValueFloat(90.0f));
    CvxMatrix mTo(evxMatrixIdent), mFrom(evxMatrixIdent);
    pScale->TransformToParent(mTo, nullptr);
    pScale->TransformFromParent(mFrom, nullptr);
    // The x scale now acts along y.
    ExpectNear(Apply(mTo, CvxVector3D(0, 1, 0)), 0, 2, 0);
    ExpectNear(Apply(mTo, CvxVector3D(1, 0, 0)), 1, 0, 0);
    ExpectNear(Apply(pScale->Matrix(), CvxVector3D(0, 1, 0)), 0, 2, 0);
    const CvxMatrix mBoth = mTo * mFrom;
    for (const CvxVector3D& p : {CvxVector3D(1, 0, 0), CvxVector3D(0, 1, 0), CvxVector3D(0.3f, -2, 5)})
        ExpectNear(Apply(mBoth, p), p.x(), p.y(), p.z(), 1e-6f);

    // At 45 degrees the scaled direction is the turned x axis (1, 1, 0) / sqrt 2, as VRML97 composes
    // SR S -SR; its perpendicular (-1, 1, 0) keeps its length.
    Set(pScale, u"Angle", CvxPropertyValueFloat(45.0f));
    CvxMatrix m45(evxMatrixIdent);
    pScale->TransformToParent(m45, nullptr);
    ExpectNear(Apply(m45, CvxVector3D(1, 1, 0)), 2, 2, 0);
    ExpectNear(Apply(m45, CvxVector3D(-1, 1, 0)), -1, 1, 0);
}

TEST_F(VRMLScale, IsComposedBeforeTheEntitysOtherTransforms)
{
    CvxEntity* pEntity = NewNode();
    // A turn of 90 degrees about z, then a move to (0, 0, 5): the scale must act in the entity's own frame.
    new CvxAttrTestPlace(
        pEntity, CvxMatrix(kPi / 2, CvxVector3D(0, 0, 1)).PreMultiply(CvxMatrix(CvxVector3D(0, 0, 5))));
    CvxAttrVRMLScale* pScale = NewScale(pEntity);
    Set(pScale, u"Current", CvxPropertyValueVector3D(CvxVector3D(2, 1, 1)));
    ExpectNear(Apply(pEntity->TransformEntityToParent(nullptr), CvxVector3D(1, 0, 0)), 0, 2, 5);
    ExpectNear(Apply(pEntity->TransformParentToEntity(nullptr), CvxVector3D(0, 2, 5)), 1, 0, 0);
}

TEST_F(VRMLScale, AZeroFactorCollapsesTheInverseToo)
{
    CvxAttrVRMLScale* pScale = NewScale();
    Set(pScale, u"Current", CvxPropertyValueVector3D(CvxVector3D(0, 2, 1)));
    CvxMatrix mFrom(evxMatrixIdent);
    pScale->TransformFromParent(mFrom, nullptr);
    const CvxVector3D p = Apply(mFrom, CvxVector3D(3, 4, 5));
    ExpectNear(p, 0, 2, 5);
    EXPECT_TRUE(std::isfinite(p.x()));
}

TEST_F(VRMLScale, ACopyKeepsTheValues)
{
    CvxAttrVRMLScale* pScale = NewScale();
    Set(pScale, u"Current", CvxPropertyValueVector3D(CvxVector3D(3, 1, 1)));
    Set(pScale, u"Angle", CvxPropertyValueFloat(30.0f));
    CvxRenumber renumber;
    std::unique_ptr<CvxAttribute> pCopy(pScale->Duplicate(renumber));
    auto* pScaleCopy = static_cast<CvxAttrVRMLScale*>(pCopy.get());
    EXPECT_EQ(pScaleCopy->vecScale(), CvxVector3D(3, 1, 1));
    EXPECT_EQ(pScaleCopy->fAngle(), pScale->fAngle());
}

class Billboard : public GroupingTest
{
protected:
    CvxAttrBillBoard* NewBillboard(const CvxVector3D& vecAxis, CvxEntity* pParent = nullptr)
    {
        auto* p = static_cast<CvxAttrBillBoard*>(
            AddAttribute(NewNode(pParent), u"Attributes/Transform/Orientation/Billboard/VRML"));
        p->SetNamedPropertyValue(CvxString(u"AxisOfRotation"), CvxPropertyValueVector3D(vecAxis));
        return p;
    }
    // Where the billboard's z axis points in its parent's frame after a pass.
    static CvxVector3D TurnedZ(CvxAttrBillBoard* p)
    {
        p->PreProcess(nullptr);
        return Apply(p->Entity()->TransformEntityToParent(nullptr), CvxVector3D(0, 0, 1));
    }
};

TEST_F(Billboard, TurnsAboutItsAxisTowardTheViewer)
{
    CvxAttrBillBoard* pBillboard = NewBillboard(CvxVector3D(0, 1, 0));
    // No viewpoint bound: unturned.
    ExpectNear(TurnedZ(pBillboard), 0, 0, 1);

    BindViewerAt(10, 0, 0);
    // +90 degrees about y turns z onto +x.
    ExpectNear(TurnedZ(pBillboard), 1, 0, 0);
    CvxVector3D vecAxis;
    EXPECT_NEAR(CvxQuaternion(pBillboard->mRotation()).AxisAngle(vecAxis), kPi / 2, 1e-5f);
    ExpectNear(vecAxis, 0, 1, 0);
    // The pass is redone from scratch, not added onto the last one.
    ExpectNear(TurnedZ(pBillboard), 1, 0, 0);
}

TEST_F(Billboard, AViewerInFrontOrAboveGivesTheIdentity)
{
    CvxAttrBillBoard* pBillboard = NewBillboard(CvxVector3D(0, 1, 0));
    BindViewerAt(0, 0, 10);
    ExpectNear(TurnedZ(pBillboard), 0, 0, 1);
    // On the axis: no direction to turn to, and no NaN either.
    BindViewerAt(0, 10, 0, 2.0);
    const CvxVector3D z = TurnedZ(pBillboard);
    EXPECT_TRUE(std::isfinite(z.x()) && std::isfinite(z.y()) && std::isfinite(z.z()));
    ExpectNear(z, 0, 0, 1);
}

TEST_F(Billboard, WorksInItsOwnFrameBelowATurnedParent)
{
    CvxEntity* pTransform = NewNode();
    new CvxAttrTestPlace(pTransform, CvxMatrix(kPi / 2, CvxVector3D(0, 0, 1)));
    CvxAttrBillBoard* pBillboard = NewBillboard(CvxVector3D(0, 1, 0), pTransform);
    BindViewerAt(0, 10, 10);
    // The viewer is at (10, 0, 10) in the parent's frame: 45 degrees about the local y axis.
    const CvxVector3D z = TurnedZ(pBillboard);
    ExpectNear(z, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    CvxVector3D vecAxis;
    EXPECT_NEAR(CvxQuaternion(pBillboard->mRotation()).AxisAngle(vecAxis), kPi / 4, 1e-5f);
    // In the world the turned z points at the viewer.
    const CvxVector3D zWorld =
        Apply(pBillboard->Entity()->TransformEntityToWorld(nullptr), CvxVector3D(0, 0, 1));
    ExpectNear(zWorld, 0, std::sqrt(0.5f), std::sqrt(0.5f));
}

TEST_F(Billboard, ViewerAlignmentFacesTheViewerWithYUpOnTheScreen)
{
    CvxAttrBillBoard* pBillboard = NewBillboard(CvxVector3D(0, 0, 0));
    // A viewer up and to the right, its camera rolled by 30 degrees about its line of sight (z).
    const CvxMatrix mViewer =
        CvxMatrix(0.5f, CvxVector3D(0, 0, 1)).PreMultiply(CvxMatrix(CvxVector3D(5, 5, 5)));
    BindViewer(mViewer);
    pBillboard->PreProcess(nullptr);
    const CvxMatrix& m = pBillboard->mRotation();
    const CvxVector3D z = Apply(m, CvxVector3D(0, 0, 1));
    const CvxVector3D y = Apply(m, CvxVector3D(0, 1, 0));
    const float f = 1.0f / std::sqrt(3.0f);
    ExpectNear(z, f, f, f);
    // y lies in the plane of the line of sight and the viewer's up direction, on the up side.
    const CvxVector3D vecUp = Apply(mViewer, CvxVector3D(0, 1, 0)) - Apply(mViewer, CvxVector3D(0, 0, 0));
    const CvxVector3D vecNormal = vecUp % z;
    EXPECT_NEAR(y * vecNormal, 0.0f, 1e-5f);
    EXPECT_GT(y * vecUp, 0.0f);
    // The inverse undoes it.
    ExpectNear(Apply(pBillboard->mInverse(), z), 0, 0, 1);
}

} // namespace
} // namespace Quillomere::Test
