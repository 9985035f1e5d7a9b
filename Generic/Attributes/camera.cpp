// The camera attribute: a viewpoint's current and initial records, and the view, normalisation and projection
// matrices and the view-volume planes made from a record.
#include "Attributes/camera.h"

#include "Attributes/transforms.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"

#include <cmath>

namespace Quillomere
{

using namespace PropType;

namespace
{

constexpr float kfPi = 3.1415927f;
const CvxVector3D kvecYAxis(0.0f, 1.0f, 0.0f);

float PositiveOr1(float f) noexcept
{
    return f > 0.0f ? f : 1.0f;
}

} // namespace

// ---- the record's matrices and planes
// ------------------------------------------------------------------------

// Each building step is applied after the ones before it, so the steps read in the order a point goes through
// them: the view matrices move the eye to the origin, turn the world against the camera's angles, then move
// to the eye of a stereo pair and turn by its convergence.

CvxMatrix SvxCameraRecord::ViewLeft() const
{
    CvxMatrix m(-vecPosition);
    m.Rotate(-fElevation, -fPan, -fTilt, evxRotYXZ);
    m.Translate(-fSeparation, 0.0f, 0.0f);
    return m.Rotate(fConvergence, kvecYAxis);
}

CvxMatrix SvxCameraRecord::ViewRight() const
{
    CvxMatrix m(-vecPosition);
    m.Rotate(-fElevation, -fPan, -fTilt, evxRotYXZ);
    m.Translate(fSeparation, 0.0f, 0.0f);
    return m.Rotate(-fConvergence, kvecYAxis);
}

CvxMatrix SvxCameraRecord::InverseViewLeft() const
{
    CvxMatrix m(-fConvergence, kvecYAxis);
    m.Translate(fSeparation, 0.0f, 0.0f);
    m.Rotate(fElevation, fPan, fTilt, evxRotZXY);
    return m.Translate(vecPosition);
}

CvxMatrix SvxCameraRecord::InverseViewRight() const
{
    CvxMatrix m(fConvergence, kvecYAxis);
    m.Translate(-fSeparation, 0.0f, 0.0f);
    m.Rotate(fElevation, fPan, fTilt, evxRotZXY);
    return m.Translate(vecPosition);
}

CvxMatrix SvxCameraRecord::Normalize(float fRatio) const
{
    CvxMatrix m(evxMatrixIdent);
    m.ShearZ(fScanX, fScanY);
    return m.Scale(1.0f / (fAspect * PositiveOr1(fRatio) * fZoom), 1.0f / fZoom, 1.0f);
}

CvxMatrix SvxCameraRecord::InverseNormalize(float fRatio) const
{
    CvxMatrix m(fAspect * PositiveOr1(fRatio) * fZoom, fZoom, 1.0f);
    return m.ShearZ(-fScanX, -fScanY);
}

float SvxCameraRecord::ProjectionFar() const
{
    float f = fFar > fNear ? fFar : fNear * 10000.0f;
    if (f == fNear)
        f = fNear + 1.0f;
    return f;
}

CvxMatrix SvxCameraRecord::Projection(float fRatio) const
{
    const float n = fNear;
    const float f = ProjectionFar();
    CvxMatrix m(evxMatrixIdent);
    for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = 0; b < 4; ++b)
            m.SetElement(a, b, 0.0f);
    m.SetElement(0, 0, 1.0f / (fAspect * PositiveOr1(fRatio) * fZoom));
    m.SetElement(1, 1, 1.0f / fZoom);
    if (iProjection == 0)
    {
        m.SetElement(2, 0, fScanX);
        m.SetElement(2, 1, fScanY);
        m.SetElement(2, 2, -(f + n) / (f - n));
        m.SetElement(2, 3, -1.0f);
        m.SetElement(3, 2, -2.0f * f * n / (f - n));
    }
    else
    {
        m.SetElement(2, 2, -2.0f / (f - n));
        m.SetElement(3, 2, -(f + n) / (f - n));
        m.SetElement(3, 3, 1.0f);
    }
    m.SetType(evxMatrixGeneral);
    return m;
}

void SvxCameraRecord::ClipPlanes(float fRatio, CvxContiguousArray<CvxPlane>& apln) const
{
    CvxMatrix mShape(1.0f / (fAspect * PositiveOr1(fRatio)), 1.0f, fZoom);
    mShape.ShearZ(-fScanX, -fScanY);

    struct SvxPlaneSource
    {
        CvxVector3D v;
        float d;
    };
    const SvxPlaneSource aSources[6] = {
        {{0.0f, 0.0f, -1.0f}, fNear}, {{-1.0f, 0.0f, -1.0f}, 0.0f}, {{1.0f, 0.0f, -1.0f}, 0.0f},
        {{0.0f, -1.0f, -1.0f}, 0.0f}, {{0.0f, 1.0f, -1.0f}, 0.0f},  {{0.0f, 0.0f, 1.0f}, fFar},
    };
    apln.SetCount(fFar > 0.0f ? 6 : 5);
    for (int32_t i = 0; i < apln.Count(); ++i)
    {
        const CvxVector4D r =
            mShape * CvxVector4D(aSources[i].v.x(), aSources[i].v.y(), aSources[i].v.z(), 1.0f);
        CvxPlane& pln = apln.Data()[i];
        pln.SetNormal(CvxVector3D(r.x(), r.y(), r.z()));
        pln.Setd(aSources[i].d);
    }
}

// ---- the properties
// ------------------------------------------------------------------------------------------

namespace
{

// Aspect and Zoom divide in every matrix: a value that is not positive would make them meaningless, so it
// keeps the old one.
struct SvxPositive
{
    using Value = float;
    static float Get(const float& f) noexcept { return f; }
    static void Set(float& f, float v) noexcept
    {
        if (v > 0.0f)
            f = v;
    }
};

// The head-up display shown as its entity's ID (0 for none). Nothing sets it through a property: a write
// does nothing, and does not even look at its value.
struct SvxHUDID
{
    static constexpr bool kUsesPath = true;
    static void Get(const CvxAttrCamera&, CvxEntity* const& p, const int32_t*, CvxPropertyValue* pValue)
    {
        pValue->SetInt(p != nullptr ? p->ID() : 0);
    }
    static void Set(CvxAttrCamera&, CvxEntity*&, const int32_t*, const CvxPropertyValue&) noexcept {}
};

} // namespace

// Both records have the same rows: those of the initial record have the IDs of the current record's plus
// kInitialOffset (d below), except its coordinates x, y, z (from idX) and its Position.
template <>
struct TvxPropertyRows<CvxAttrCamera>
{
    using C = CvxAttrCamera;
    using R = SvxCameraRecord;

    template <R C::*p, int32_t d>
    static constexpr SvxPropertyEntry kScan[] = {
        {"x", C::kPropScanX + d, kFloat, evxUsageAll, 1, Bind<C, p, &R::fScanX>()},
        {"y", C::kPropScanY + d, kFloat, evxUsageAll, 1, Bind<C, p, &R::fScanY>()},
    };
    template <R C::*p, int32_t d>
    static constexpr SvxPropertyEntry kClip[] = {
        {"Near", C::kPropNear + d, kFloat, evxUsageAll, 1, Bind<C, p, &R::fNear>()},
        {"Far", C::kPropFar + d, kFloat, evxUsageAll, 1, Bind<C, p, &R::fFar>()},
    };
    template <R C::*p, int32_t d>
    static constexpr SvxPropertyEntry kStereo[] = {
        {"Separation", C::kPropSeparation + d, kFloat, evxUsageAll, 1, Bind<C, p, &R::fSeparation>()},
        {"Convergence", C::kPropConvergence + d, kFloat, evxUsageAll, 1,
         Bind<C, CvxAsDegrees, p, &R::fConvergence>()},
    };
    template <R C::*p, int32_t d>
    static constexpr SvxPropertyEntry kFocus[] = {
        {"Depth", C::kPropFocusDepth + d, kFloat, evxUsageAll, 1, Bind<C, p, &R::fFocusDepth>()},
        {"FieldDepth", C::kPropFocusFieldDepth + d, kFloat, evxUsageAll, 1,
         Bind<C, p, &R::fFocusFieldDepth>()},
    };
    template <R C::*p, int32_t d>
    static constexpr SvxPropertyEntry kFlare[] = {
        {"Growth", C::kPropFlareGrowth + d, kFloat, evxUsageAll, 1, Bind<C, p, &R::fFlareGrowth>()},
        {"Position", C::kPropFlarePosition + d, kFloat, evxUsageAll, 1, Bind<C, p, &R::fFlarePosition>()},
        {"Attenuation", C::kPropFlareAttenuation + d, kFloat, evxUsageAll, 1,
         Bind<C, p, &R::fFlareAttenuation>()},
    };
    // A record's rows from "Pan" to "Description".
    template <R C::*p, int32_t d, int32_t idX>
    static constexpr std::array<SvxPropertyEntry, 17> kRecord{{
        {"Pan", C::kPropPan + d, kFloat, evxUsageAll, 1, Bind<C, CvxAsDegrees, p, &R::fPan>()},
        {"Elevation", C::kPropElevation + d, kFloat, evxUsageAll, 1,
         Bind<C, CvxAsDegrees, p, &R::fElevation>()},
        {"Tilt", C::kPropTilt + d, kFloat, evxUsageAll, 1, Bind<C, CvxAsDegrees, p, &R::fTilt>()},
        {"Aspect", C::kPropAspect + d, kFloat, evxUsageAll, 1, Bind<C, SvxPositive, p, &R::fAspect>()},
        {"Zoom", C::kPropZoom + d, kFloat, evxUsageAll, 1, Bind<C, SvxPositive, p, &R::fZoom>()},
        {"x", idX, kFloat, evxUsageNotSaved, 1, Bind<C, CvxX, p, &R::vecPosition>()},
        {"y", idX + 1, kFloat, evxUsageNotSaved, 1, Bind<C, CvxY, p, &R::vecPosition>()},
        {"z", idX + 2, kFloat, evxUsageNotSaved, 1, Bind<C, CvxZ, p, &R::vecPosition>()},
        {"Scan", C::kPropScan + d, kCompactGroup, evxUsageAll, 1, {}, kScan<p, d>},
        {"Clip", C::kPropClip + d, kCompactGroup, evxUsageAll, 1, {}, kClip<p, d>},
        {"Projection", C::kPropProjection + d, kInt, evxUsageAll, 1, Bind<C, p, &R::iProjection>()},
        {"Stereo", C::kPropStereo + d, kCompactGroup, evxUsageAll, 1, {}, kStereo<p, d>},
        {"Focus", C::kPropFocus + d, kCompactGroup, evxUsageAll, 1, {}, kFocus<p, d>},
        {"Exposure", C::kPropExposure + d, kFloat, evxUsageAll, 1, Bind<C, p, &R::fExposure>()},
        {"Flare", C::kPropFlare + d, kCompactGroup, evxUsageAll, 1, {}, kFlare<p, d>},
        {"HUD", C::kPropHUD + d, kInt, evxUsageAll, 1, Bind<C, SvxHUDID, p, &R::pHUD>()},
        {"Description", C::kPropDescription + d, kString, evxUsageAll, 1, Bind<C, p, &R::strDescription>()},
    }};

    static constexpr auto kInitial = JoinRows(std::array<SvxPropertyEntry, 1>{{
                                                  {"Position", C::kPropInitialPosition, kVector, evxUsageAll,
                                                   1, Bind<C, &C::m_initial, &R::vecPosition>()},
                                              }},
                                              kRecord<&C::m_initial, C::kInitialOffset, C::kPropInitialX>);

    static constexpr auto kRows =
        JoinRows(std::array<SvxPropertyEntry, 8>{{
                     kPropertyName,
                     kPropertyEntity,
                     {"ViewLeft", C::kPropViewLeft, kReadOnlyMatrix, evxUsageNotSaved, 1,
                      Bind<C, TvxGetter<&R::ViewLeft>, &C::m_current>()},
                     {"ViewRight", C::kPropViewRight, kReadOnlyMatrix, evxUsageNotSaved, 1,
                      Bind<C, TvxGetter<&R::ViewRight>, &C::m_current>()},
                     {"InverseViewLeft", C::kPropInverseViewLeft, kReadOnlyMatrix, evxUsageNotSaved, 1,
                      Bind<C, TvxGetter<&R::InverseViewLeft>, &C::m_current>()},
                     {"InverseViewRight", C::kPropInverseViewRight, kReadOnlyMatrix, evxUsageNotSaved, 1,
                      Bind<C, TvxGetter<&R::InverseViewRight>, &C::m_current>()},
                     {"Position", C::kPropPosition, kVector, evxUsageAll, 1,
                      Bind<C, &C::m_current, &R::vecPosition>()},
                     {"ViewDirection", C::kPropViewDirection, kVector, evxUsageNotSaved, 1,
                      Bind<C, TvxAccessors<&C::ViewDirection, &C::SetViewDirection>>()},
                 }},
                 kRecord<&C::m_current, 0, C::kPropX>,
                 std::array<SvxPropertyEntry, 2>{{
                     {"Initial", C::kPropInitial, kGroup, evxUsageAll, 1, {}, kInitial},
                     {"ViewMatrix", C::kPropViewMatrix, kMatrix, evxUsageNotSaved, 1,
                      Bind<C, TvxAccessors<nullptr, &C::SetViewMatrix>>()},
                 }});
};

// ---- the attribute
// -------------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrCamera::kTable = AttributeTable<TvxPropertyRows<CvxAttrCamera>::kRows>(
    RegistryPaths::Narrow::kAttrCameraStandard, "Camera", "Camera");
const SvxImplementorEntry CvxAttrCamera::kImplementors[1] = {{RegistryPaths::Narrow::kImplCameraStandard}};

CvxAttrCamera::CvxAttrCamera(CvxEntity* pEntity) : TvxAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrCamera::CvxAttrCamera(const CvxAttrCamera& a)
    : TvxAttribute(a), m_current(a.m_current), m_initial(a.m_initial)
{
}

void CvxAttrCamera::Initialize()
{
    m_current = m_initial;
}

CvxVector3D CvxAttrCamera::ViewDirection() const
{
    // The setter's Pan is atan2 (x, z) - pi and its Elevation atan2 (y, |(x, z)|); this is that, turned
    // round.
    const double dPan = m_current.fPan, dElevation = m_current.fElevation;
    const double dHorizontal = std::cos(dElevation);
    return CvxVector3D(static_cast<float>(-std::sin(dPan) * dHorizontal),
                       static_cast<float>(std::sin(dElevation)),
                       static_cast<float>(-std::cos(dPan) * dHorizontal));
}

void CvxAttrCamera::SetViewDirection(const CvxVector3D& vec)
{
    const double x = vec.x(), y = vec.y(), z = vec.z();
    m_current.fPan = static_cast<float>(std::atan2(x, z) - static_cast<double>(kfPi));
    m_current.fElevation = static_cast<float>(std::atan2(y, std::sqrt(x * x + z * z)));
}

void CvxAttrCamera::SetViewMatrix(const CvxMatrix& m)
{
    const CvxVector3D vecAngles = m.GetEulerAngles(evxRotZXY);
    m_current.fElevation = vecAngles.x();
    m_current.fPan = vecAngles.y();
    m_current.fTilt = vecAngles.z();
}

int32_t CvxAttrCamera::IsStereo(CvxContextInterface*)
{
    return m_current.fSeparation != 0.0f ? 1 : 0;
}

CvxMatrix CvxAttrCamera::MatrixViewLeft(CvxContextInterface*)
{
    return m_current.ViewLeft();
}

CvxMatrix CvxAttrCamera::MatrixViewRight(CvxContextInterface*)
{
    return m_current.ViewRight();
}

CvxMatrix CvxAttrCamera::InverseViewLeft(CvxContextInterface*)
{
    return m_current.InverseViewLeft();
}

CvxMatrix CvxAttrCamera::InverseViewRight(CvxContextInterface*)
{
    return m_current.InverseViewRight();
}

CvxMatrix CvxAttrCamera::MatrixNormalize(float fAspect, CvxContextInterface*)
{
    return m_current.Normalize(fAspect);
}

CvxMatrix CvxAttrCamera::InverseNormalize(float fAspect, CvxContextInterface*)
{
    return m_current.InverseNormalize(fAspect);
}

CvxMatrix CvxAttrCamera::MatrixProjection(float fAspect, CvxContextInterface*)
{
    return m_current.Projection(fAspect);
}

int32_t CvxAttrCamera::ProjectionMode(CvxContextInterface*)
{
    return m_current.iProjection;
}

float CvxAttrCamera::NearClip(CvxContextInterface*)
{
    return m_current.fNear;
}

float CvxAttrCamera::FarClip(CvxContextInterface*)
{
    return m_current.fFar;
}

const CvxContiguousArray<CvxPlane>& CvxAttrCamera::ClipPlanes(float fAspect, CvxContextInterface*)
{
    m_current.ClipPlanes(fAspect, m_aplnClip);
    return m_aplnClip;
}

float CvxAttrCamera::FocusDepth(CvxContextInterface*)
{
    return m_current.fFocusDepth;
}

float CvxAttrCamera::FocusFieldDepth(CvxContextInterface*)
{
    return m_current.fFocusFieldDepth;
}

float CvxAttrCamera::ExposureTime(CvxContextInterface*)
{
    return m_current.fExposure;
}

float CvxAttrCamera::LensFlareGrowth(CvxContextInterface*)
{
    return m_current.fFlareGrowth;
}

float CvxAttrCamera::LensFlarePosition(CvxContextInterface*)
{
    return m_current.fFlarePosition;
}

float CvxAttrCamera::LensFlareAttenuation(CvxContextInterface*)
{
    return m_current.fFlareAttenuation;
}

CvxEntity* CvxAttrCamera::HUD(CvxContextInterface*)
{
    return m_current.pHUD;
}

int32_t CvxAttrCamera::Transition(CvxContextInterface*)
{
    return 0;
}

const CvxConstantString& CvxAttrCamera::Description(CvxContextInterface*)
{
    return m_current.strDescription;
}

} // namespace Quillomere
