// The Sound node's attribute: its description, its properties and the listener's pan and gain.
#include "VRMLNodes/sound.h"

#include "VRMLNodes/nodeparts.h"

#include "Core/base/matrix.h"
#include "Core/interfaces/tfminterfaces.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/propconverters.h"
#include "Core/model/proptable.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Quillomere
{

namespace
{

using C = CvxAttrVRMLSound;

// 1/pi as the float that turns an angle into the pan's half turns.
constexpr float kInversePi = 0.31831014f;

// An attenuation ellipsoid with the sound at one focus, from its back and front distances (negative ones
// count as 0): its half length a, the offset m of its centre along the direction, and the factor e/b that
// stretches the sideways axes onto a sphere of radius a.
struct SvxEllipsoid
{
    float a = 0.0f;
    float m = 0.0f;
    float fSide = 0.0f;
    bool fEmpty = true;

    SvxEllipsoid(float fBack, float fFront)
    {
        const float fB = std::max(fBack, 0.0f);
        const float fF = std::max(fFront, 0.0f);
        if (fB + fF <= 0.0f)
            return;
        fEmpty = false;
        a = (fB + fF) / 2.0f;
        m = (fF - fB) / 2.0f;
        const float e = std::max(fB, fF);
        const auto b = static_cast<float>(std::sqrt(static_cast<double>(a * a - m * m)));
        // A focus at the very end flattens the ellipsoid onto its axis: off the axis is outside.
        fSide = b > 0.0f ? e / b : std::numeric_limits<float>::infinity();
    }
    // The scaled distance of the point, which is below a inside.
    float Distance(const CvxVector3D& p) const
    {
        const auto Scaled = [this](float f) { return f == 0.0f ? 0.0f : f * fSide; };
        const float x = Scaled(p.x());
        const float y = Scaled(p.y());
        const float z = p.z() - m;
        return static_cast<float>(std::sqrt(static_cast<double>(x * x + y * y + z * z)));
    }
};

// The listener's camera interface, from its implementor entry.
CvxCameraInterface* ListenerCamera(CvxAttribute* pListener)
{
    return pListener != nullptr ? CvxAttributeInterface<CvxCameraInterface>::Resolve(pListener) : nullptr;
}

// The transform of the attribute's entity to the world, or the identity without an entity.
CvxMatrix EntityToWorld(const CvxAttribute& attribute)
{
    const CvxEntity* pEntity = attribute.Entity();
    return pEntity != nullptr ? pEntity->TransformEntityToWorld(nullptr) : CvxMatrix(evxMatrixIdent);
}

CvxMatrix WorldToEntity(const CvxAttribute& attribute)
{
    const CvxEntity* pEntity = attribute.Entity();
    return pEntity != nullptr ? pEntity->TransformWorldToEntity(nullptr) : CvxMatrix(evxMatrixIdent);
}

} // namespace

CvxAttrVRMLSound::CvxAttrVRMLSound(CvxEntity* pEntity) : TvxAttributeKind(pEntity)
{
    LinkToEntity();
}

CvxAttrVRMLSound::CvxAttrVRMLSound(const CvxAttrVRMLSound& a)
    : TvxAttributeKind(a), m_vDirection(a.m_vDirection), m_fIntensity(a.m_fIntensity),
      m_vLocation(a.m_vLocation), m_fMaxBack(a.m_fMaxBack), m_fMaxFront(a.m_fMaxFront),
      m_fMinBack(a.m_fMinBack), m_fMinFront(a.m_fMinFront), m_fPriority(a.m_fPriority),
      m_idSource(a.m_idSource), m_iSpatialize(a.m_iSpatialize)
{
}

template <>
struct TvxPropertyRows<CvxAttrVRMLSound>
{
    using C = CvxAttrVRMLSound;
    static constexpr SvxPropertyEntry kRows[] = {
        {"Direction", C::kPropDirection, evxPropVector3D, evxUsageAll, 1, Bind<C, &C::m_vDirection>()},
        {"Intensity", C::kPropIntensity, evxPropFloat, evxUsageAll, 1, Bind<C, &C::m_fIntensity>()},
        {"Location", C::kPropLocation, evxPropVector3D, evxUsageAll, 1, Bind<C, &C::m_vLocation>()},
        {"MaxBack", C::kPropMaxBack, evxPropFloat, evxUsageAll, 1, Bind<C, &C::m_fMaxBack>()},
        {"MaxFront", C::kPropMaxFront, evxPropFloat, evxUsageAll, 1, Bind<C, &C::m_fMaxFront>()},
        {"MinBack", C::kPropMinBack, evxPropFloat, evxUsageAll, 1, Bind<C, &C::m_fMinBack>()},
        {"MinFront", C::kPropMinFront, evxPropFloat, evxUsageAll, 1, Bind<C, &C::m_fMinFront>()},
        {"Priority", C::kPropPriority, evxPropFloat, evxUsageAll, 1, Bind<C, &C::m_fPriority>()},
        {"Source", C::kPropSource, evxPropEntityRef, evxUsageAll, 1, Bind<C, &C::m_idSource>()},
        {"Spatialize", C::kPropSpatialize, evxPropInt, evxUsageAll, 1, Bind<C, &C::m_iSpatialize>()},
    };
};

const SvxAttributeTable CvxAttrVRMLSound::kTable = AttributeTable<TvxPropertyRows<CvxAttrVRMLSound>::kRows>(
    RegistryPaths::Narrow::kAttrSoundSourceSound, "CvxAttrVRMLSound", "VRMLSound");
const SvxImplementorEntry CvxAttrVRMLSound::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplSoundSourceSound}};

void CvxAttrVRMLSound::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
}

void CvxAttrVRMLSound::RemoveDescription()
{
    RemoveKind();
}

void CvxAttrVRMLSound::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    m_idSource.Renumber(renumber);
}

CvxSoundDataInterface* CvxAttrVRMLSound::SoundData(CvxContextInterface*)
{
    if (m_idSource.IsNull() || CvxSoundDataInterface::m_Type <= 0)
        return nullptr;
    CvxEntity* pSource = m_idSource.pEntity();
    if (pSource == nullptr)
        return nullptr;
    const SvxInterfaceIndexCount* pCount = pSource->FindInterfaceType(CvxSoundDataInterface::m_Type);
    return pCount != nullptr && pCount->n > 0 ? pCount->Interface<CvxSoundDataInterface>(0) : nullptr;
}

float CvxAttrVRMLSound::Gain(CvxAttribute* pListener, CvxContextInterface* pContext)
{
    if (m_iSpatialize == 0)
        return 1.0f;
    CvxCameraInterface* pCamera = ListenerCamera(pListener);
    if (pCamera == nullptr || SoundData(pContext) == nullptr)
        return 0.0f;
    // The listener's eye in the sound's coordinates, relative to the sound.
    const CvxVector4D vEye =
        EntityToWorld(*pListener) * (pCamera->InverseViewLeft(nullptr) * CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f));
    CvxVector4D vP = WorldToEntity(*this) * vEye;
    vP = CvxVector4D(CvxVector3D(vP) - m_vLocation);
    // Turned so that the sound's direction is +Z.
    CvxVector3D vD;
    const CvxVector3D vZ(0.0f, 0.0f, 1.0f);
    if (UnitOf(m_vDirection, vD) && vD * vZ < 1.0f)
    {
        const auto fAngle = static_cast<float>(std::acos(static_cast<double>(std::max(vD * vZ, -1.0f))));
        CvxVector3D vAxis = vD % vZ;
        // Straight backwards any sideways axis turns it round.
        if (vAxis.Magnitude2() == 0.0f)
            vAxis = CvxVector3D(1.0f, 0.0f, 0.0f);
        vP = vP * AxisRotation(-fAngle, vAxis);
    }
    const CvxVector3D p(vP);

    const SvxEllipsoid inner(m_fMinBack, m_fMinFront);
    const SvxEllipsoid outer(m_fMaxBack, m_fMaxFront);
    float fGain = 0.0f;
    if (!inner.fEmpty && inner.Distance(p) < inner.a)
        fGain = m_fIntensity;
    else if (outer.fEmpty || outer.Distance(p) > outer.a)
        fGain = 0.0f;
    else if (outer.a <= inner.a)
        fGain = m_fIntensity;
    else
    {
        const auto fDistance = static_cast<float>(std::sqrt(static_cast<double>(p.Magnitude2())));
        fGain = (1.0f - (fDistance - inner.a) / (outer.a - inner.a)) * m_fIntensity;
        fGain = std::max(fGain, 0.01f);
    }
    return std::clamp(fGain, 0.0f, 1.0f);
}

float CvxAttrVRMLSound::Pan(CvxAttribute* pListener, CvxContextInterface* pContext)
{
    CvxCameraInterface* pCamera = ListenerCamera(pListener);
    if (m_iSpatialize == 0 || pCamera == nullptr || SoundData(pContext) == nullptr)
        return 0.0f;
    // The sound's place in the listener's view.
    const CvxMatrix mView = pCamera->MatrixViewLeft(nullptr) * WorldToEntity(*pListener);
    const CvxVector4D p = mView * (EntityToWorld(*this) * CvxVector4D(m_vLocation));
    float h =
        static_cast<float>(std::atan2(static_cast<double>(p.x()), static_cast<double>(-p.z()))) * kInversePi;
    if (h > 0.5f)
        h = 1.0f - h;
    if (h < -0.5f)
        h = -(h + 1.0f);
    return h;
}

} // namespace Quillomere
