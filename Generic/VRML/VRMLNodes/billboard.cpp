// The Billboard: its description and the rotation toward the viewer.
#include "VRMLNodes/billboard.h"

#include "VRMLNodes/nodeparts.h"

#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

#include <cmath>

namespace Quillomere
{

namespace
{

const CvxVector3D kZ(0.0f, 0.0f, 1.0f);
const CvxVector3D kY(0.0f, 1.0f, 0.0f);

// The signed angle that turns the direction from about the unit axis onto to (both perpendicular to it).
float AngleAbout(const CvxVector3D& vecAxis, const CvxVector3D& vecFrom, const CvxVector3D& vecTo)
{
    return std::atan2((vecFrom % vecTo) * vecAxis, vecFrom * vecTo);
}

} // namespace

template <>
struct TvxPropertyRows<CvxAttrBillBoard>
{
    using C = CvxAttrBillBoard;
    static constexpr SvxPropertyEntry kRows[] = {
        {"AxisOfRotation", C::kPropAxisOfRotation, evxPropVector3D, evxUsageAll, 1, Bind<C, &C::m_vecAxis>()},
    };
};

const SvxAttributeTable CvxAttrBillBoard::kTable = AttributeTable<TvxPropertyRows<CvxAttrBillBoard>::kRows>(
    RegistryPaths::Narrow::kAttrTransformOrientationBillboardVRML, "VRMLBillboard", "VRMLBillboard");
const SvxImplementorEntry CvxAttrBillBoard::kImplementors[2] = {
    {RegistryPaths::Narrow::kImplTransformGlobalOrientationBillboardVRML},
    {RegistryPaths::Narrow::kImplPreProcessBillboardVRML}};

void CvxAttrBillBoard::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
}

void CvxAttrBillBoard::RemoveDescription()
{
    RemoveKind();
}

CvxAttrBillBoard::CvxAttrBillBoard(CvxEntity* pEntity) : TvxAttributeKind(pEntity)
{
    LinkToEntity();
}

CvxMatrix& CvxAttrBillBoard::TransformToParent(CvxMatrix& m, CvxContextInterface*)
{
    return m.PreMultiply(m_mRotation);
}

CvxMatrix& CvxAttrBillBoard::TransformFromParent(CvxMatrix& m, CvxContextInterface*)
{
    return m *= m_mInverse;
}

void CvxAttrBillBoard::PreProcess(CvxContextInterface* pContext)
{
    m_mRotation = CvxMatrix(evxMatrixIdent);
    m_mInverse = CvxMatrix(evxMatrixIdent);
    CvxEntity* pEntity = Entity();
    CvxMatrix mViewerToWorld;
    if (pEntity == nullptr || !ViewerToWorld(evxViewerStandardCamera, mViewerToWorld))
        return;
    // World to the billboard's frame before its own rotation: to the entity, then the rotation of the last
    // pass put back (which the entity's matrix includes).
    CvxMatrix mWorldToFrame = pEntity->TransformWorldToEntity(pContext);
    mWorldToFrame.PreMultiply(m_mRotation);
    const CvxMatrix mViewerToFrame = mWorldToFrame * mViewerToWorld;
    const CvxVector3D vecEye = mViewerToFrame * CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f);
    const CvxVector3D vecAbove = mViewerToFrame * CvxVector4D(0.0f, 1.0f, 0.0f, 1.0f);
    TurnToward(vecEye, vecAbove - vecEye);
}

void CvxAttrBillBoard::TurnToward(const CvxVector3D& vecEye, const CvxVector3D& vecUp)
{
    CvxVector3D d;
    if (!UnitOf(vecEye, d))
        return;
    CvxVector3D vecAxis;
    if (UnitOf(m_vecAxis, vecAxis))
    {
        // About the axis: the projections of z and of the direction to the viewer onto the plane across it.
        CvxVector3D p, q;
        if (!UnitOf(vecAxis % d, p) || !UnitOf(vecAxis % kZ, q))
            return;
        const float t = AngleAbout(vecAxis, q, p);
        m_mRotation = CvxMatrix(t, vecAxis);
        m_mInverse = CvxMatrix(-t, vecAxis);
        return;
    }
    // Viewer alignment: z onto d, then about d until y lies in the plane of d and the viewer's up direction.
    CvxMatrix r1(evxMatrixIdent), r1Inverse(evxMatrixIdent);
    CvxVector3D a1;
    if (UnitOf(kZ % d, a1))
    {
        const float t1 = AngleAbout(a1, kZ, d);
        r1 = CvxMatrix(t1, a1);
        r1Inverse = CvxMatrix(-t1, a1);
    }
    else if (kZ * d < 0.0f)
        return; // straight behind: no one turn is the right one
    // r1 turns about the origin, so the point at y is the turned y axis.
    const CvxVector3D y1 = r1 * CvxVector4D(kY);
    CvxVector3D p, q;
    if (!UnitOf(vecUp - d * (vecUp * d), p) || !UnitOf(y1 - d * (y1 * d), q))
    {
        m_mRotation = r1;
        m_mInverse = r1Inverse;
        return;
    }
    const float t2 = AngleAbout(d, q, p);
    // r1 first, then the turn about d; the inverse undoes them in the opposite order.
    m_mRotation = r1;
    m_mRotation.PreMultiply(CvxMatrix(t2, d));
    m_mInverse = CvxMatrix(-t2, d);
    m_mInverse.PreMultiply(r1Inverse);
}

} // namespace Quillomere
