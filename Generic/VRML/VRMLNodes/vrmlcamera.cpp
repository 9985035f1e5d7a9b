// The VRML camera attribute: its description, properties and the camera interface computed from a
// viewpoint's parameters.
#include "VRMLNodes/vrmlcamera.h"

#include "Core/model/entity.h"
#include "Core/model/propconverters.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"

#include <cmath>

namespace Quillomere
{

namespace
{

using C = CvxAttrVRMLCamera;

// The view matrix, computed from the position and orientation; a write changes nothing.
struct CvxCameraView : CvxIgnoredWrite
{
    // The matrix is worked out again on each read, so a read after a write to Position, Axis or
    // Angle needs no refresh. The null context is enough because MatrixViewLeft ignores its
    // argument.
    static void Get(const C& camera, const C&, const int32_t*, CvxPropertyValue* pValue)
    {
        // The camera interface's matrix call takes no const object, though it changes nothing.
        pValue->SetMatrix(const_cast<C&>(camera).MatrixViewLeft(nullptr));
    }
};

// "Jump" is held as its opposite, so that a new camera jumps: 1 for any value but 0.
struct CvxJumpAsNoJump
{
    using Value = int32_t;
    static int32_t Get(const int32_t& iNoJump) noexcept { return iNoJump == 0 ? 1 : 0; }
    // A round trip keeps only zero or non-zero: writing 7 holds 0 and reads back as 1, writing 0
    // holds 1 and reads back as 0.
    static void Set(int32_t& iNoJump, int32_t iJump) noexcept { iNoJump = iJump == 0 ? 1 : 0; }
};

// The narrowest and widest field of view the matrices take: tan (f / 2) stays finite and non-zero.
constexpr float kMinFieldOfView = 0.0001f;
// Just under pi, where tan (f / 2) has its pole: the half tangent stays at about 20000 here, and
// at about 0.00005 at the narrow end.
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
    // The squares may leave the range of a float. Components of about 1e20 sum to infinity and
    // those of about 1e-30 to zero, so both count as having no direction; a NaN fails the first
    // comparison.
    const float f = vec.x() * vec.x() + vec.y() * vec.y() + vec.z() * vec.z();
    return f > 0.0f && std::isfinite(f);
}

} // namespace

template <>
struct TvxPropertyRows<CvxAttrVRMLCamera>
{
    // The orientation is written through its axis and angle.
    static constexpr SvxPropertyEntry kOrientation[] = {
        {"Axis", C::kPropAxis, evxPropVector3D, evxUsageAll, 1, Bind<C, &C::m_vecAxis>()},
        {"Angle", C::kPropAngle, evxPropFloat, evxUsageAll, 1, Bind<C, CvxAsDegrees, &C::m_fAngle>()},
    };
    // Position and x, y, z are bound to the same member, and only Position is marked to be saved.
    // A write to Orientation itself is ignored, its two parts being bound to the members.
    static constexpr SvxPropertyEntry kRows[] = {
        kPropertyName,
        kPropertyEntity,
        {"View", C::kPropView, evxPropMatrix | evxPropReadOnly, evxUsageNotSaved, 1,
         Bind<C, CvxCameraView>()},
        {"Position", C::kPropPosition, evxPropVector3D, evxUsageAll, 1, Bind<C, &C::m_vecPosition>()},
        {"Orientation", C::kPropOrientation, evxPropGroup, evxUsageAll, 1, Bind<C, CvxIgnoredWrite>(),
         kOrientation},
        {"FieldOfView", C::kPropFieldOfView, evxPropFloat, evxUsageAll, 1,
         Bind<C, CvxAsDegrees, &C::m_fFieldOfView>()},
        {"ScreenAspect", C::kPropScreenAspect, evxPropFloat, evxUsageAll, 1, Bind<C, &C::m_fScreenAspect>()},
        {"Description", C::kPropDescription, evxPropString, evxUsageAll, 1, Bind<C, &C::m_strDescription>()},
        {"Jump", C::kPropJump, evxPropInt, evxUsageAll, 1, Bind<C, CvxJumpAsNoJump, &C::m_iNoJump>()},
        {"x", C::kPropX, evxPropFloat, evxUsageNotSaved, 1, Bind<C, CvxX, &C::m_vecPosition>()},
        {"y", C::kPropY, evxPropFloat, evxUsageNotSaved, 1, Bind<C, CvxY, &C::m_vecPosition>()},
        {"z", C::kPropZ, evxPropFloat, evxUsageNotSaved, 1, Bind<C, CvxZ, &C::m_vecPosition>()},
    };
};

const SvxAttributeTable CvxAttrVRMLCamera::kTable = AttributeTable<TvxPropertyRows<CvxAttrVRMLCamera>::kRows>(
    RegistryPaths::Narrow::kAttrCameraVRML, "VRML Camera", "VRMLCamera");
const SvxImplementorEntry CvxAttrVRMLCamera::kImplementors[1] = {{RegistryPaths::Narrow::kImplCameraVRML}};

CvxAttrVRMLCamera::CvxAttrVRMLCamera(CvxEntity* pEntity)
    : TvxAttributeKind(pEntity), m_vecPosition(0.0f, 0.0f, 0.0f), m_vecAxis(0.0f, 1.0f, 0.0f)
{
    LinkToEntity();
}

// The clipping plane array is left out of the copy on purpose: ClipPlanes fills it again on every
// call, so it holds no state of the camera.
CvxAttrVRMLCamera::CvxAttrVRMLCamera(const CvxAttrVRMLCamera& a)
    : TvxAttributeKind(a), m_vecPosition(a.m_vecPosition), m_vecAxis(a.m_vecAxis), m_fAngle(a.m_fAngle),
      m_fFieldOfView(a.m_fFieldOfView), m_fScreenAspect(a.m_fScreenAspect), m_iNoJump(a.m_iNoJump),
      m_strDescription(a.m_strDescription)
{
}

void CvxAttrVRMLCamera::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
}

void CvxAttrVRMLCamera::RemoveDescription()
{
    RemoveKind();
}

float CvxAttrVRMLCamera::HalfViewTangent() const
{
    float f = m_fFieldOfView.fRadians();
    // Written as a negated comparison so that a NaN takes this branch too; f < kMinFieldOfView
    // would let it through to the tangent.
    if (!(f >= kMinFieldOfView))
        f = kMinFieldOfView;
    else if (f > kMaxFieldOfView)
        f = kMaxFieldOfView;
    return static_cast<float>(std::tan(static_cast<double>(f) / 2.0));
}

// The shape c of the view that the matrices divide by. A ratio of 1.5 with a ScreenAspect of 2
// gives 3; a product of 0 becomes 0.000001 and an infinite one 1000000. The sign is kept, so a
// negative ScreenAspect still mirrors the view after clamping.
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

// World to camera: the position is taken away first, then the turn is undone with the negated
// angle. With the camera at (0, 0, 10) and no turn, the world's origin ends at (0, 0, -10).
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

// Camera to world, the turn first and then the move, which reverses MatrixViewLeft. Both have to
// treat an axis without direction alike, or they stop being inverses.
CvxMatrix CvxAttrVRMLCamera::InverseViewLeft(CvxContextInterface*)
{
    CvxMatrix m = HasDirection(m_vecAxis) ? CvxMatrix(m_fAngle, m_vecAxis) : CvxMatrix(evxMatrixIdent);
    return m.Translate(m_vecPosition);
}

CvxMatrix CvxAttrVRMLCamera::InverseViewRight(CvxContextInterface* pContext)
{
    return InverseViewLeft(pContext);
}

// Scales the view so that the field of view spans its smaller side. At 90 degrees t is 1: a shape
// of 2 scales x by 0.5 and y by 1, a shape of 0.5 scales x by 1 and y by 0.5. At a shape of 1 both
// branches agree. A negative shape takes the second branch and flips y.
CvxMatrix CvxAttrVRMLCamera::MatrixNormalize(float fRatio, CvxContextInterface*)
{
    const float t = HalfViewTangent();
    const float c = ViewShape(fRatio);
    CvxMatrix m(evxMatrixIdent);
    if (c >= 1.0f)
        return m.Scale(1.0f / (t * c), 1.0f / t, 1.0f);
    return m.Scale(1.0f / t, c / t, 1.0f);
}

// The reciprocal of each factor in MatrixNormalize; the test on c and the clamped helpers must
// stay the same in both. The lower bound on the shape's magnitude keeps t / c finite.
CvxMatrix CvxAttrVRMLCamera::InverseNormalize(float fRatio, CvxContextInterface*)
{
    const float t = HalfViewTangent();
    const float c = ViewShape(fRatio);
    CvxMatrix m(evxMatrixIdent);
    if (c >= 1.0f)
        return m.Scale(t * c, t, 1.0f);
    return m.Scale(t, t / c, 1.0f);
}

// A perspective matrix with its far plane at infinity: neither FarClip's distance nor the field of
// view enters it. Depth becomes (-z - 2n) / -z, which gives -1 at z = -n, 0 at z = -2n and nears 1
// far away.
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
    // The elements above replace those of an identity, and the result divides by -z, so the matrix
    // can no longer pass for an identity or a plain affine one.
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

// The result refers to the camera's own array, which the next call overwrites: a caller that needs
// the planes for two ratios must copy the first set.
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
    // The held value goes out as it is, so this is the opposite of the "Jump" property: 0 for a
    // camera that jumps, 1 for one that does not.
    return m_iNoJump;
}

const CvxConstantString& CvxAttrVRMLCamera::Description(CvxContextInterface*)
{
    return m_strDescription;
}

} // namespace Quillomere
