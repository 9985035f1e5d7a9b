// The VRML scale transform: its description, properties and matrices.
#include "VRMLNodes/vrmlscale.h"

#include "VRMLNodes/nodeparts.h"

#include "Core/model/entity.h"
#include "Core/model/propconverters.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

namespace Quillomere
{

namespace
{

float Reciprocal(float f) noexcept
{
    return f != 0.0f ? 1.0f / f : 0.0f;
}

} // namespace

template <>
struct TvxPropertyRows<CvxAttrVRMLScale>
{
    using C = CvxAttrVRMLScale;
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"x", C::kPropX, evxPropFloat, evxUsageNotSaved, 1, Bind<C, CvxX, &C::m_vecScale>()},
        {"y", C::kPropY, evxPropFloat, evxUsageNotSaved, 1, Bind<C, CvxY, &C::m_vecScale>()},
        {"z", C::kPropZ, evxPropFloat, evxUsageNotSaved, 1, Bind<C, CvxZ, &C::m_vecScale>()},
        {"Matrix", C::kPropMatrix, evxPropMatrix | evxPropReadOnly, evxUsageNotSaved, 1,
         Bind<C, TvxGetter<&C::Matrix>>()},
        // "Current" is saved by every scene writer (mask -2), the scale-orientation pair as any saved
        // property.
        {"Current", C::kPropCurrent, evxPropVector3D, -2, 1, Bind<C, &C::m_vecScale>()},
        {"Axis", C::kPropAxis, evxPropVector3D, evxUsageAll, 1, Bind<C, &C::m_vecAxis>()},
        {"Angle", C::kPropAngle, evxPropFloat, evxUsageAll, 1, Bind<C, CvxAsDegrees, &C::m_angle>()},
    };
};

const SvxAttributeTable CvxAttrVRMLScale::kTable = AttributeTable<TvxPropertyRows<CvxAttrVRMLScale>::kRows>(
    RegistryPaths::Narrow::kAttrTransformScaleVRML, "VRML Scale", "VRMLScale");
const SvxImplementorEntry CvxAttrVRMLScale::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplTransformGlobalScaleVRML, CvxAttrVRMLScale::kOrder}};

void CvxAttrVRMLScale::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
}

void CvxAttrVRMLScale::RemoveDescription()
{
    RemoveKind();
}

CvxAttrVRMLScale::CvxAttrVRMLScale(CvxEntity* pEntity) : TvxAttributeKind(pEntity)
{
    LinkToEntity();
}

CvxMatrix CvxAttrVRMLScale::Compose(const CvxMatrix& mScale, const CvxMatrix& m) const
{
    // Products read right to left: R- first, then m, then the scale, then R+, so that the scale acts along
    // the axes the scale orientation turns to.
    return AxisRotation(m_angle, m_vecAxis) * mScale * m * AxisRotation(-m_angle, m_vecAxis);
}

CvxMatrix CvxAttrVRMLScale::Matrix() const
{
    return Compose(CvxMatrix(m_vecScale.x(), m_vecScale.y(), m_vecScale.z()), CvxMatrix(evxMatrixIdent));
}

CvxMatrix& CvxAttrVRMLScale::TransformToParent(CvxMatrix& m, CvxContextInterface*)
{
    m = Compose(CvxMatrix(m_vecScale.x(), m_vecScale.y(), m_vecScale.z()), m);
    return m;
}

CvxMatrix& CvxAttrVRMLScale::TransformFromParent(CvxMatrix& m, CvxContextInterface*)
{
    m = Compose(CvxMatrix(Reciprocal(m_vecScale.x()), Reciprocal(m_vecScale.y()), Reciprocal(m_vecScale.z())),
                m);
    return m;
}

} // namespace Quillomere
