// The transform attributes: orientation about a centre, position, scale and the 2D texture transform.
#include "Attributes/transforms.h"

#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"

namespace Quillomere
{

using namespace PropType;

CvxMatrix RotationMatrix(float fAngle, const CvxVector3D& vAxis)
{
    if (vAxis.Magnitude2() == 0.0f)
        return CvxMatrix(evxMatrixIdent);
    return CvxMatrix(fAngle, vAxis);
}

float SafeReciprocal(float f) noexcept
{
    return f != 0.0f ? 1.0f / f : 0.0f;
}

// The saved values of an orientation and a position are a group with the IDs of the top-level properties,
// which the scene writers skip (use mask 1), so that a file holds each value once; both rows of an ID bind
// it alike.
template <>
struct TvxPropertyRows<CvxAttrOrient>
{
    using C = CvxAttrOrient;
    static constexpr SvxPropertyBinding kCentre = Bind<C, &C::m_vecCentre>();
    static constexpr SvxPropertyBinding kAxis = Bind<C, &C::m_vecAxis>();
    static constexpr SvxPropertyBinding kAngle = Bind<C, CvxAsDegrees, &C::m_angle>();
    static constexpr SvxPropertyEntry kCurrent[] = {
        {"Centre", C::kPropCentre, kVector, evxUsageAllButNotSaved, 1, kCentre},
        {"Axis", C::kPropAxis, kVector, evxUsageAllButNotSaved, 1, kAxis},
        {"Angle", C::kPropAngle, kFloat, evxUsageAllButNotSaved, 1, kAngle},
    };
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"cx", C::kPropCx, kFloat, evxUsageNotSaved, 1, Bind<C, CvxX, &C::m_vecCentre>()},
        {"cy", C::kPropCy, kFloat, evxUsageNotSaved, 1, Bind<C, CvxY, &C::m_vecCentre>()},
        {"cz", C::kPropCz, kFloat, evxUsageNotSaved, 1, Bind<C, CvxZ, &C::m_vecCentre>()},
        {"ax", C::kPropAx, kFloat, evxUsageNotSaved, 1, Bind<C, CvxX, &C::m_vecAxis>()},
        {"ay", C::kPropAy, kFloat, evxUsageNotSaved, 1, Bind<C, CvxY, &C::m_vecAxis>()},
        {"az", C::kPropAz, kFloat, evxUsageNotSaved, 1, Bind<C, CvxZ, &C::m_vecAxis>()},
        {"Angle", C::kPropAngle, kFloat, evxUsageNotSaved, 1, kAngle},
        {"Axis", C::kPropAxis, kVector, evxUsageNotSaved, 1, kAxis},
        {"Centre", C::kPropCentre, kVector, evxUsageNotSaved, 1, kCentre},
        {"Matrix", C::kPropMatrix, kMatrix, evxUsageNotSaved, 1,
         Bind<C, TvxAccessors<&C::Matrix, &C::SetRotationFrom>>()},
        {"InverseMatrix", C::kPropInverseMatrix, kReadOnlyMatrix, evxUsageNotSaved, 1,
         Bind<C, TvxGetter<&C::InverseMatrix>>()},
        {"Current", C::kPropCurrent, kGroup, evxUsageAllButNotSaved, 1, {}, kCurrent},
    };
};

template <>
struct TvxPropertyRows<CvxAttrPos>
{
    using C = CvxAttrPos;
    static constexpr SvxPropertyBinding kPosition = Bind<C, &C::m_vecPosition>();
    static constexpr SvxPropertyBinding kOrigin = Bind<C, &C::m_vecOrigin>();
    static constexpr SvxPropertyEntry kCurrent[] = {
        {"Position", C::kPropPosition, kVector, evxUsageAllButNotSaved, 1, kPosition},
        {"Origin", C::kPropOrigin, kVector, evxUsageAllButNotSaved, 1, kOrigin},
    };
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"x", C::kPropX, kFloat, evxUsageNotSaved, 1, Bind<C, CvxX, &C::m_vecPosition>()},
        {"y", C::kPropY, kFloat, evxUsageNotSaved, 1, Bind<C, CvxY, &C::m_vecPosition>()},
        {"z", C::kPropZ, kFloat, evxUsageNotSaved, 1, Bind<C, CvxZ, &C::m_vecPosition>()},
        {"ox", C::kPropOx, kFloat, evxUsageNotSaved, 1, Bind<C, CvxX, &C::m_vecOrigin>()},
        {"oy", C::kPropOy, kFloat, evxUsageNotSaved, 1, Bind<C, CvxY, &C::m_vecOrigin>()},
        {"oz", C::kPropOz, kFloat, evxUsageNotSaved, 1, Bind<C, CvxZ, &C::m_vecOrigin>()},
        {"Position", C::kPropPosition, kVector, evxUsageNotSaved, 1, kPosition},
        {"Origin", C::kPropOrigin, kVector, evxUsageNotSaved, 1, kOrigin},
        {"Current", C::kPropCurrent, kGroup, evxUsageAllButNotSaved, 1, {}, kCurrent},
    };
};

template <>
struct TvxPropertyRows<CvxAttrScale>
{
    using C = CvxAttrScale;
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"x", C::kPropX, kFloat, evxUsageNotSaved, 1, Bind<C, CvxX, &C::m_vecFactors>()},
        {"y", C::kPropY, kFloat, evxUsageNotSaved, 1, Bind<C, CvxY, &C::m_vecFactors>()},
        {"z", C::kPropZ, kFloat, evxUsageNotSaved, 1, Bind<C, CvxZ, &C::m_vecFactors>()},
        {"Matrix", C::kPropMatrix, kReadOnlyMatrix, evxUsageNotSaved, 1, Bind<C, TvxGetter<&C::Matrix>>()},
        {"Current", C::kPropCurrent, kVector, evxUsageAllButNotSaved, 1, Bind<C, &C::m_vecFactors>()},
    };
};

template <>
struct TvxPropertyRows<CvxAttrTexTransform2D>
{
    using C = CvxAttrTexTransform2D;
    // The members of a compact group: the two coordinates of one of the vectors.
    template <CvxVector2D C::*pVector, int32_t idX>
    static constexpr SvxPropertyEntry kXY[] = {
        {"x", idX, kFloat, evxUsageAll, 1, Bind<C, CvxX, pVector>()},
        {"y", idX + 1, kFloat, evxUsageAll, 1, Bind<C, CvxY, pVector>()},
    };
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"Angle", C::kPropAngle, kFloat, evxUsageAll, 1, Bind<C, CvxAsDegrees, &C::m_angle>()},
        {"Center", C::kPropCenter, kCompactGroup, evxUsageAll, 1, {}, kXY<&C::m_vecCenter, C::kPropCenterX>},
        {"Scale", C::kPropScale, kCompactGroup, evxUsageAll, 1, {}, kXY<&C::m_vecScale, C::kPropScaleX>},
        {"Translate",
         C::kPropTranslate,
         kCompactGroup,
         evxUsageAll,
         1,
         {},
         kXY<&C::m_vecTranslate, C::kPropTranslateX>},
        {"Shear", C::kPropShear, kCompactGroup, evxUsageAll, 1, {}, kXY<&C::m_vecShear, C::kPropShearX>},
        {"Matrix", C::kPropMatrix, kReadOnlyMatrix, evxUsageNotSaved, 1, Bind<C, TvxGetter<&C::mMatrix>>()},
        {"InverseMatrix", C::kPropInverseMatrix, kReadOnlyMatrix, evxUsageNotSaved, 1,
         Bind<C, TvxGetter<&C::mInverseMatrix>>()},
    };
};

// ---- orientation
// ---------------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrOrient::kTable = AttributeTable<TvxPropertyRows<CvxAttrOrient>::kRows>(
    RegistryPaths::Narrow::kAttrTransformOrientationAxisStandard, "Orientation", "Orientation");
const SvxImplementorEntry CvxAttrOrient::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplTransformGlobalOrientationAxisStandard}};

CvxAttrOrient::CvxAttrOrient(CvxEntity* pEntity) : TvxAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrOrient::CvxAttrOrient(const CvxAttrOrient& a)
    : TvxAttribute(a), m_vecCentre(a.m_vecCentre), m_vecAxis(a.m_vecAxis), m_angle(a.m_angle)
{
    ComputeMatrices();
}

void CvxAttrOrient::SetCentre(const CvxVector3D& vec)
{
    Change();
    m_vecCentre = vec;
    ComputeMatrices();
}

void CvxAttrOrient::SetAxisAngle(const CvxVector3D& vecAxis, float fAngle)
{
    Change();
    m_vecAxis = vecAxis;
    m_angle = fAngle;
    ComputeMatrices();
}

void CvxAttrOrient::ComputeMatrices()
{
    m_mRotateOut = RotationMatrix(m_angle, m_vecAxis);
    m_mRotateOut.Translate(m_vecCentre);
    m_mToCentre = CvxMatrix(-m_vecCentre);
    m_mInverseRotate = CvxMatrix(-m_vecCentre);
    m_mInverseRotate.PreMultiply(RotationMatrix(-m_angle, m_vecAxis));
    m_mFromCentre = CvxMatrix(m_vecCentre);
}

CvxMatrix CvxAttrOrient::Matrix() const
{
    return CvxMatrix(m_mToCentre).PreMultiply(m_mRotateOut);
}

CvxMatrix CvxAttrOrient::InverseMatrix() const
{
    return CvxMatrix(m_mInverseRotate).PreMultiply(m_mFromCentre);
}

void CvxAttrOrient::SetRotationFrom(const CvxMatrix& m)
{
    CvxVector3D vecAxis;
    const float fAngle = CvxQuaternion(m).AxisAngle(vecAxis);
    m_vecAxis = vecAxis;
    m_angle = fAngle;
}

void CvxAttrOrient::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    TvxAttribute::SetPropertyValue(pPath, value);
    ComputeMatrices();
}

CvxMatrix& CvxAttrOrient::TransformToParent(CvxMatrix& m, CvxContextInterface*)
{
    m *= m_mToCentre;
    return m.PreMultiply(m_mRotateOut);
}

CvxMatrix& CvxAttrOrient::TransformFromParent(CvxMatrix& m, CvxContextInterface*)
{
    m *= m_mInverseRotate;
    return m.PreMultiply(m_mFromCentre);
}

// ---- position
// ------------------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrPos::kTable = AttributeTable<TvxPropertyRows<CvxAttrPos>::kRows>(
    RegistryPaths::Narrow::kAttrTransformPositionStandard, "Position", "Position");
const SvxImplementorEntry CvxAttrPos::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplTransformGlobalPositionStandard, CvxAttrPos::kOrder}};

CvxAttrPos::CvxAttrPos(CvxEntity* pEntity) : TvxAttribute(pEntity)
{
    LinkToEntity();
}

void CvxAttrPos::SetPosition(const CvxVector3D& vec)
{
    Change();
    m_vecPosition = vec;
}

void CvxAttrPos::SetOrigin(const CvxVector3D& vec)
{
    Change();
    m_vecOrigin = vec;
}

CvxMatrix& CvxAttrPos::TransformToParent(CvxMatrix& m, CvxContextInterface*)
{
    return m.Translate(m_vecPosition);
}

CvxMatrix& CvxAttrPos::TransformFromParent(CvxMatrix& m, CvxContextInterface*)
{
    return m *= CvxMatrix(-m_vecPosition);
}

// ---- scale
// ---------------------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrScale::kTable = AttributeTable<TvxPropertyRows<CvxAttrScale>::kRows>(
    RegistryPaths::Narrow::kAttrTransformScaleStandard, "Scale", "Scale");
const SvxImplementorEntry CvxAttrScale::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplTransformLocalScaleStandard}};

CvxAttrScale::CvxAttrScale(CvxEntity* pEntity) : TvxAttribute(pEntity), m_vecFactors(1.0f, 1.0f, 1.0f)
{
    LinkToEntity();
}

void CvxAttrScale::SetFactors(const CvxVector3D& vec)
{
    Change();
    m_vecFactors = vec;
}

CvxMatrix CvxAttrScale::Matrix() const
{
    return CvxMatrix(m_vecFactors.x(), m_vecFactors.y(), m_vecFactors.z());
}

CvxMatrix& CvxAttrScale::TransformToParent(CvxMatrix& m, CvxContextInterface*)
{
    return m.PreMultiply(Matrix());
}

CvxMatrix& CvxAttrScale::TransformFromParent(CvxMatrix& m, CvxContextInterface*)
{
    return m *= CvxMatrix(SafeReciprocal(m_vecFactors.x()), SafeReciprocal(m_vecFactors.y()),
                          SafeReciprocal(m_vecFactors.z()));
}

// ---- texture transform
// ---------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrTexTransform2D::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrTexTransform2D>::kRows>(
        RegistryPaths::Narrow::kAttrTransformTextureStandard2D, "TexTransform2D", "TexTransform2D");
const SvxImplementorEntry CvxAttrTexTransform2D::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplTransformTextureStandard2D}};

CvxAttrTexTransform2D::CvxAttrTexTransform2D(CvxEntity* pEntity) : TvxAttribute(pEntity)
{
    ComputeMatrices();
    LinkToEntity();
}

CvxAttrTexTransform2D::CvxAttrTexTransform2D(const CvxAttrTexTransform2D& a)
    : TvxAttribute(a), m_angle(a.m_angle), m_vecCenter(a.m_vecCenter), m_vecScale(a.m_vecScale),
      m_vecTranslate(a.m_vecTranslate), m_vecShear(a.m_vecShear)
{
    ComputeMatrices();
}

void CvxAttrTexTransform2D::ComputeMatrices()
{
    // Each step is applied after the ones before it, so the steps read in the order a point goes through
    // them.
    const float cx = m_vecCenter.x(), cy = m_vecCenter.y();
    m_mMatrix = CvxMatrix(CvxVector3D(m_vecTranslate.x(), m_vecTranslate.y(), 0.0f));
    m_mMatrix.Translate(cx, cy, 0.0f);
    m_mMatrix.Rotate(0.0f, 0.0f, m_angle, evxRotXYZ);
    m_mMatrix.Scale(m_vecScale.x(), m_vecScale.y(), 1.0f);
    m_mMatrix.ShearZ(m_vecShear.x(), m_vecShear.y());
    m_mMatrix.Translate(-cx, -cy, 0.0f);

    m_mInverseMatrix = CvxMatrix(CvxVector3D(cx, cy, 0.0f));
    m_mInverseMatrix.ShearZ(-m_vecShear.x(), -m_vecShear.y());
    m_mInverseMatrix.Scale(SafeReciprocal(m_vecScale.x()), SafeReciprocal(m_vecScale.y()), 1.0f);
    m_mInverseMatrix.Rotate(0.0f, 0.0f, -m_angle, evxRotXYZ);
    m_mInverseMatrix.Translate(-cx, -cy, 0.0f);
    m_mInverseMatrix.Translate(-m_vecTranslate.x(), -m_vecTranslate.y(), 0.0f);
}

void CvxAttrTexTransform2D::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    TvxAttribute::SetPropertyValue(pPath, value);
    ComputeMatrices();
}

CvxMatrix& CvxAttrTexTransform2D::TransformToParent(CvxMatrix& m, CvxContextInterface*)
{
    return m.PreMultiply(m_mMatrix);
}

CvxMatrix& CvxAttrTexTransform2D::TransformFromParent(CvxMatrix& m, CvxContextInterface*)
{
    return m *= m_mInverseMatrix;
}

} // namespace Quillomere
