// The VRML camera attribute: its description, properties and the camera interface computed from a
// viewpoint's parameters.
#include "VRMLNodes/vrmlcamera.h"

#include "Core/model/entity.h"
#include "Core/model/propvalue.h"

#include <cmath>

namespace Quillomere
{

namespace
{

using C = CvxAttrVRMLCamera;

constexpr const char16_t* kDescriptionPath = u"Attributes/Camera/VRML";
constexpr const char16_t* kImplementorPath = u"AttrInterfaces/Camera/VRML";

constexpr SvxNodeProperty kOrientation[] = {
    {u"Axis", C::kPropAxis, evxPropVector3D, evxUsageAll, 1},
    {u"Angle", C::kPropAngle, evxPropFloat, evxUsageAll, 1},
};

constexpr SvxNodeProperty kProperties[] = {
    kNodePropertyName,
    kNodePropertyEntity,
    {u"View", C::kPropView, evxPropMatrix | evxPropReadOnly, evxUsageNotSaved, 1},
    {u"Position", C::kPropPosition, evxPropVector3D, evxUsageAll, 1},
    {u"Orientation", C::kPropOrientation, evxPropGroup, evxUsageAll, 1, {}, kOrientation},
    {u"FieldOfView", C::kPropFieldOfView, evxPropFloat, evxUsageAll, 1},
    {u"ScreenAspect", C::kPropScreenAspect, evxPropFloat, evxUsageAll, 1},
    {u"Description", C::kPropDescription, evxPropString, evxUsageAll, 1},
    {u"Jump", C::kPropJump, evxPropInt, evxUsageAll, 1},
    {u"x", C::kPropX, evxPropFloat, evxUsageNotSaved, 1},
    {u"y", C::kPropY, evxPropFloat, evxUsageNotSaved, 1},
    {u"z", C::kPropZ, evxPropFloat, evxUsageNotSaved, 1},
};

// The narrowest and widest field of view the matrices take: tan (f / 2) stays finite and non-zero.
constexpr float kMinFieldOfView = 0.0001f;
constexpr float kMaxFieldOfView = 3.1414927f;
// The range of the magnitude of ratio * aspect the matrices take: both it and its reciprocal stay finite.
constexpr float kMinViewShape = 0.000001f;
constexpr float kMaxViewShape = 1000000.0f;

// The direction of each clipping plane before the view's shape, and its distance.
struct SvxPlaneSource
{
    CvxVector4D vecDirection;
    float fDistance;
};
const SvxPlaneSource kPlaneSources[C::kNumClipPlanes] = {
    {{0.0f, 0.0f, -1.0f, 1.0f}, C::kFarDistance},
    {{-1.0f, 0.0f, -1.0f, 1.0f}, 0.0f},
    {{1.0f, 0.0f, -1.0f, 1.0f}, 0.0f},
    {{0.0f, -1.0f, -1.0f, 1.0f}, 0.0f},
    {{0.0f, 1.0f, -1.0f, 1.0f}, 0.0f},
    {{0.0f, 0.0f, 1.0f, 1.0f}, C::kNearDistance},
};

// A turn about an axis that has no direction (zero, or not finite) would fill the matrix with NaNs: such an
// axis turns nothing.
bool HasDirection(const CvxVector3D& vec)
{
    const float f = vec.x() * vec.x() + vec.y() * vec.y() + vec.z() * vec.z();
    return f > 0.0f && std::isfinite(f);
}

} // namespace

CvxAttrVRMLCamera::CvxAttrVRMLCamera(CvxEntity* pEntity)
    : TvxNodeAttribute(pEntity), m_vecPosition(0.0f, 0.0f, 0.0f), m_vecAxis(0.0f, 1.0f, 0.0f)
{
    LinkToEntity();
}

CvxAttrVRMLCamera::CvxAttrVRMLCamera(const CvxAttrVRMLCamera& a)
    : TvxNodeAttribute(a), m_vecPosition(a.m_vecPosition), m_vecAxis(a.m_vecAxis), m_fAngle(a.m_fAngle),
      m_fFieldOfView(a.m_fFieldOfView), m_fScreenAspect(a.m_fScreenAspect), m_iNoJump(a.m_iNoJump),
      m_strDescription(a.m_strDescription)
{
}

void CvxAttrVRMLCamera::RegisterDescription()
{
    AddInterface<CvxCameraInterface>(
        RegisterType(kDescriptionPath, u"VRML Camera", u"VRMLCamera", kProperties), kImplementorPath);
}

void CvxAttrVRMLCamera::RemoveDescription()
{
    RemoveNodeDescription(kDescriptionPath, {kImplementorPath});
}

void CvxAttrVRMLCamera::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case kPropX:
        pValue->SetFloat(m_vecPosition.x());
        break;
    case kPropY:
        pValue->SetFloat(m_vecPosition.y());
        break;
    case kPropZ:
        pValue->SetFloat(m_vecPosition.z());
        break;
    case kPropView:
        pValue->SetMatrix(MatrixViewLeft(nullptr));
        break;
    case kPropPosition:
        pValue->SetVector3D(m_vecPosition);
        break;
    case kPropAxis:
        pValue->SetVector3D(m_vecAxis);
        break;
    case kPropAngle:
        pValue->SetFloat(m_fAngle.fDegrees());
        break;
    case kPropFieldOfView:
        pValue->SetFloat(m_fFieldOfView.fDegrees());
        break;
    case kPropScreenAspect:
        pValue->SetFloat(m_fScreenAspect);
        break;
    case kPropJump:
        pValue->SetInt(m_iNoJump == 0 ? 1 : 0);
        break;
    case kPropDescription:
        pValue->SetString(m_strDescription);
        break;
    default:
        CvxAttribute::GetPropertyValue(pPath, pValue);
        break;
    }
}

void CvxAttrVRMLCamera::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    switch (pPath[0])
    {
    case kPropX:
        m_vecPosition.x(value.Float());
        break;
    case kPropY:
        m_vecPosition.y(value.Float());
        break;
    case kPropZ:
        m_vecPosition.z(value.Float());
        break;
    case kPropView:
    case kPropOrientation:
        // The view matrix is computed, and the orientation is written through its axis and angle.
        break;
    case kPropPosition:
        m_vecPosition = value.Vector3D();
        break;
    case kPropAxis:
        m_vecAxis = value.Vector3D();
        break;
    case kPropAngle:
        m_fAngle = CvxAngle::FromDegrees(value.Float());
        break;
    case kPropFieldOfView:
        m_fFieldOfView = CvxAngle::FromDegrees(value.Float());
        break;
    case kPropScreenAspect:
        m_fScreenAspect = value.Float();
        break;
    case kPropJump:
        m_iNoJump = value.Int() == 0 ? 1 : 0;
        break;
    case kPropDescription:
        m_strDescription = value.String();
        break;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
        break;
    }
}

float CvxAttrVRMLCamera::HalfViewTangent() const
{
    float f = m_fFieldOfView.fRadians();
    if (!(f >= kMinFieldOfView))
        f = kMinFieldOfView;
    else if (f > kMaxFieldOfView)
        f = kMaxFieldOfView;
    return static_cast<float>(std::tan(static_cast<double>(f) / 2.0));
}

float CvxAttrVRMLCamera::ViewShape(float fRatio) const
{
    const float c = fRatio * m_fScreenAspect;
    const float fMagnitude = std::fabs(c);
    if (!(fMagnitude >= kMinViewShape))
        return std::copysign(kMinViewShape, c);
    if (fMagnitude > kMaxViewShape)
        return std::copysign(kMaxViewShape, c);
    return c;
}

int32_t CvxAttrVRMLCamera::IsStereo(CvxContextInterface*)
{
    return 0;
}

CvxMatrix CvxAttrVRMLCamera::MatrixViewLeft(CvxContextInterface*)
{
    CvxMatrix m(-m_vecPosition);
    if (HasDirection(m_vecAxis))
        m.Rotate(-m_fAngle, m_vecAxis);
    return m;
}

CvxMatrix CvxAttrVRMLCamera::MatrixViewRight(CvxContextInterface* pContext)
{
    return MatrixViewLeft(pContext);
}

CvxMatrix CvxAttrVRMLCamera::InverseViewLeft(CvxContextInterface*)
{
    CvxMatrix m = HasDirection(m_vecAxis) ? CvxMatrix(m_fAngle, m_vecAxis) : CvxMatrix(evxMatrixIdent);
    return m.Translate(m_vecPosition);
}

CvxMatrix CvxAttrVRMLCamera::InverseViewRight(CvxContextInterface* pContext)
{
    return InverseViewLeft(pContext);
}

CvxMatrix CvxAttrVRMLCamera::MatrixNormalize(float fRatio, CvxContextInterface*)
{
    const float t = HalfViewTangent();
    const float c = ViewShape(fRatio);
    CvxMatrix m(evxMatrixIdent);
    if (c >= 1.0f)
        return m.Scale(1.0f / (t * c), 1.0f / t, 1.0f);
    return m.Scale(1.0f / t, c / t, 1.0f);
}

CvxMatrix CvxAttrVRMLCamera::InverseNormalize(float fRatio, CvxContextInterface*)
{
    const float t = HalfViewTangent();
    const float c = ViewShape(fRatio);
    CvxMatrix m(evxMatrixIdent);
    if (c >= 1.0f)
        return m.Scale(t * c, t, 1.0f);
    return m.Scale(t, t / c, 1.0f);
}

CvxMatrix CvxAttrVRMLCamera::MatrixProjection(float fRatio, CvxContextInterface*)
{
    const float n = kNearDistance;
    const float afElements[16] = {n / ViewShape(fRatio),
                                  0.0f,
                                  0.0f,
                                  0.0f,
                                  0.0f,
                                  n,
                                  0.0f,
                                  0.0f,
                                  0.0f,
                                  0.0f,
                                  -1.0f,
                                  -1.0f,
                                  0.0f,
                                  0.0f,
                                  -2.0f * n,
                                  0.0f};
    CvxMatrix m(evxMatrixIdent);
    for (int32_t i = 0; i < 16; ++i)
        m.SetElement(i / 4, i % 4, afElements[i]);
    m.SetType(evxMatrixGeneral);
    return m;
}

int32_t CvxAttrVRMLCamera::ProjectionMode(CvxContextInterface*)
{
    return 0;
}

float CvxAttrVRMLCamera::NearClip(CvxContextInterface*)
{
    return kNearDistance;
}

float CvxAttrVRMLCamera::FarClip(CvxContextInterface*)
{
    return kFarDistance;
}

const CvxContiguousArray<CvxPlane>& CvxAttrVRMLCamera::ClipPlanes(float fRatio, CvxContextInterface*)
{
    const CvxMatrix mShape(1.0f / ViewShape(fRatio), 1.0f, HalfViewTangent());
    if (m_aplnClip.Count() < kNumClipPlanes)
        m_aplnClip.SetCount(kNumClipPlanes);
    for (int32_t k = 0; k < kNumClipPlanes; ++k)
    {
        const CvxVector4D r = mShape * kPlaneSources[k].vecDirection;
        CvxPlane& pln = m_aplnClip.Data()[k];
        pln.SetNormal(CvxVector3D(r.x(), r.y(), r.z()));
        pln.Setd(kPlaneSources[k].fDistance);
    }
    return m_aplnClip;
}

float CvxAttrVRMLCamera::FocusDepth(CvxContextInterface*)
{
    return 1.0f;
}

float CvxAttrVRMLCamera::FocusFieldDepth(CvxContextInterface*)
{
    return 1e30f;
}

float CvxAttrVRMLCamera::ExposureTime(CvxContextInterface*)
{
    return 0.0f;
}

float CvxAttrVRMLCamera::LensFlareGrowth(CvxContextInterface*)
{
    return 0.0f;
}

float CvxAttrVRMLCamera::LensFlarePosition(CvxContextInterface*)
{
    return 0.0f;
}

float CvxAttrVRMLCamera::LensFlareAttenuation(CvxContextInterface*)
{
    return 0.0f;
}

CvxEntity* CvxAttrVRMLCamera::HUD(CvxContextInterface*)
{
    return nullptr;
}

int32_t CvxAttrVRMLCamera::Transition(CvxContextInterface*)
{
    return m_iNoJump;
}

const CvxConstantString& CvxAttrVRMLCamera::Description(CvxContextInterface*)
{
    return m_strDescription;
}

} // namespace Quillomere
