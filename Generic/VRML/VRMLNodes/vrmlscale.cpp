// The VRML scale transform: its description, properties and matrices.
#include "VRMLNodes/vrmlscale.h"

#include "VRMLNodes/nodedescription.h"
#include "VRMLNodes/nodeparts.h"

#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

namespace Quillomere
{

namespace
{

constexpr const char16_t* kPath = RegistryPaths::kAttrTransformScaleVRML;
constexpr const char16_t* kGlobalTfmPath = RegistryPaths::kImplTransformGlobalScaleVRML;

float Reciprocal(float f) noexcept
{
    return f != 0.0f ? 1.0f / f : 0.0f;
}

} // namespace

void CvxAttrVRMLScale::RegisterDescription()
{
    static constexpr SvxNodeProperty kProperties[] = {
        kNodePropertyName,
        kNodePropertyEntity,
        {u"x", kPropX, evxPropFloat, evxUsageNotSaved, 1},
        {u"y", kPropY, evxPropFloat, evxUsageNotSaved, 1},
        {u"z", kPropZ, evxPropFloat, evxUsageNotSaved, 1},
        {u"Matrix", kPropMatrix, evxPropMatrix | evxPropReadOnly, evxUsageNotSaved, 1},
        // "Current" is saved by every scene writer (mask -2), the scale-orientation pair as any saved
        // property.
        {u"Current", kPropCurrent, evxPropVector3D, -2, 1},
        {u"Axis", kPropAxis, evxPropVector3D, evxUsageAll, 1},
        {u"Angle", kPropAngle, evxPropFloat, evxUsageAll, 1},
    };
    CvxAttributeDescription* pDescription =
        RegisterNodeDescription(kPath, u"VRML Scale", u"VRMLScale", &Create, kProperties);
    m_Type = pDescription->ID();
    AddNodeInterface<CvxGlobalTfmInterface, CvxAttrVRMLScale>(pDescription, kGlobalTfmPath, kOrder);
}

void CvxAttrVRMLScale::RemoveDescription()
{
    RemoveNodeDescription(kPath, {kGlobalTfmPath});
}

CvxAttribute* CvxAttrVRMLScale::Create(CvxEntity* pEntity)
{
    return new CvxAttrVRMLScale(pEntity);
}

CvxAttrVRMLScale::CvxAttrVRMLScale(CvxEntity* pEntity) : CvxAttribute(pEntity)
{
    if (pEntity != nullptr)
        pEntity->LinkAttribute(this);
}

CvxAttribute* CvxAttrVRMLScale::Duplicate(CvxRenumber& renumber) const
{
    auto* pCopy = new CvxAttrVRMLScale(*this);
    RecordDuplicate(renumber, *pCopy);
    return pCopy;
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

void CvxAttrVRMLScale::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case kPropX:
        pValue->SetFloat(m_vecScale.x());
        return;
    case kPropY:
        pValue->SetFloat(m_vecScale.y());
        return;
    case kPropZ:
        pValue->SetFloat(m_vecScale.z());
        return;
    case kPropCurrent:
        pValue->SetVector3D(m_vecScale);
        return;
    case kPropMatrix:
        pValue->SetMatrix(Matrix());
        return;
    case kPropAxis:
        pValue->SetVector3D(m_vecAxis);
        return;
    case kPropAngle:
        pValue->SetFloat(m_angle.fDegrees());
        return;
    default:
        CvxAttribute::GetPropertyValue(pPath, pValue);
    }
}

void CvxAttrVRMLScale::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    switch (pPath[0])
    {
    case kPropX:
        m_vecScale.x(value.Float());
        return;
    case kPropY:
        m_vecScale.y(value.Float());
        return;
    case kPropZ:
        m_vecScale.z(value.Float());
        return;
    case kPropCurrent:
        m_vecScale = value.Vector3D();
        return;
    case kPropAxis:
        m_vecAxis = value.Vector3D();
        return;
    case kPropAngle:
        m_angle = CvxAngle::FromDegrees(value.Float());
        return;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
    }
}

} // namespace Quillomere
