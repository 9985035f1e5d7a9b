// The light attributes: point, spot and directional lights, each serving the light interface and, through
// the same interface part, the vector field interface.
#include "Attributes/lights.h"

#include "Attributes/transforms.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"

namespace Quillomere
{

using namespace PropType;

namespace
{

constexpr float kfPi = 3.1415927f;
constexpr float kfFarAway = 1.0e30f;
constexpr int32_t kFloatArray = evxPropFloat | evxPropArray; // 34
constexpr int32_t kAttenuationCount = 3;

} // namespace

template <class C>
struct TvxLightRows
{
    // "Name" and "Entity", then the switch, scope and colour values at the IDs of light C.
    template <int32_t idEnabled, int32_t idScope, int32_t idColor, int32_t idIntensity, int32_t idAmbient>
    static constexpr std::array<SvxPropertyEntry, 7> kShared{{
        kPropertyName,
        kPropertyEntity,
        {"Enabled", idEnabled, kInt, evxUsageAll, 1, Bind<C, CvxAsSwitch, &C::m_iEnabled>()},
        {"Scope", idScope, kInt, evxUsageAll, 1, Bind<C, &C::m_iScope>()},
        {"Color", idColor, kColor, evxUsageAll, 1, Bind<C, CvxAsOpaqueColor, &C::m_clrColor>()},
        {"Intensity", idIntensity, kFloat, evxUsageAll, 1, Bind<C, &C::m_fIntensity>()},
        {"AmbientIntensity", idAmbient, kFloat, evxUsageAll, 1, Bind<C, &C::m_fAmbientIntensity>()},
    }};
    // The position, reach and attenuation of the point and spot lights (the attenuation's length is fixed:
    // element -1 reads it, and no write changes it).
    static constexpr std::array<SvxPropertyEntry, 3> kPlacement{{
        {"Position", 8, kVector, evxUsageAll, 1, Bind<C, &C::m_vecPosition>()},
        {"Radius", 9, kFloat, evxUsageAll, 1, Bind<C, &C::m_fRadius>()},
        {"Attenuation", 10, kFloatArray, evxUsageAll, kAttenuationCount,
         Bind<C, CvxFixedElements, &C::m_afAttenuation>()},
    }};
    static constexpr std::array<SvxPropertyEntry, 3> kCoordinates{{
        {"x", 1, kFloat, evxUsageNotSaved, 1, Bind<C, CvxX, &C::m_vecPosition>()},
        {"y", 2, kFloat, evxUsageNotSaved, 1, Bind<C, CvxY, &C::m_vecPosition>()},
        {"z", 3, kFloat, evxUsageNotSaved, 1, Bind<C, CvxZ, &C::m_vecPosition>()},
    }};
};

template <>
struct TvxPropertyRows<CvxAttrLightPoint>
{
    using R = TvxLightRows<CvxAttrLightPoint>;
    static constexpr auto kRows = JoinRows(R::kShared<4, 11, 5, 6, 7>, R::kPlacement, R::kCoordinates);
};

template <>
struct TvxPropertyRows<CvxAttrLightSpot>
{
    using C = CvxAttrLightSpot;
    using R = TvxLightRows<C>;
    static constexpr auto kRows =
        JoinRows(R::kShared<4, 14, 5, 6, 7>, R::kPlacement,
                 std::array<SvxPropertyEntry, 3>{{
                     {"Direction", 11, kVector, evxUsageAll, 1, Bind<C, &C::m_vecDirection>()},
                     {"BeamWidth", 12, kFloat, evxUsageAll, 1, Bind<C, CvxAsDegrees, &C::m_beamWidth>()},
                     {"CutoffAngle", 13, kFloat, evxUsageAll, 1, Bind<C, CvxAsDegrees, &C::m_cutoffAngle>()},
                 }},
                 R::kCoordinates);
};

template <>
struct TvxPropertyRows<CvxAttrLightDirectional>
{
    using C = CvxAttrLightDirectional;
    static constexpr auto kRows = JoinRows(
        TvxLightRows<C>::kShared<1, 6, 2, 3, 4>,
        std::array<SvxPropertyEntry, 1>{{
            {"Direction", 5, kVector, evxUsageAll, 1, Bind<C, CvxDirectionAsVector, &C::m_vecDirection>()},
        }});
};

// ---- point
// ---------------------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrLightPoint::kTable = AttributeTable<TvxPropertyRows<CvxAttrLightPoint>::kRows>(
    RegistryPaths::Narrow::kAttrLightGlobalPoint, "PointLight", "PointLight");
const SvxImplementorEntry CvxAttrLightPoint::kImplementors[2] = {
    {RegistryPaths::Narrow::kImplLightGlobalPoint},
    {RegistryPaths::Narrow::kImplVectorFieldGlobalLightPoint}};
CvxAttrLightPoint::CvxAttrLightPoint(CvxEntity* pEntity) : TvxLight(pEntity)
{
    LinkToEntity();
}

CvxVector3D CvxAttrLightPoint::GetFieldVector(const CvxVector3D*, CvxContextInterface*)
{
    return CvxVector3D();
}

CvxVector4D CvxAttrLightPoint::Position(CvxContextInterface*)
{
    return CvxVector4D(vecPosition());
}

float CvxAttrLightPoint::Radius(CvxContextInterface*)
{
    return fRadius();
}

CvxVector3D CvxAttrLightPoint::Attenuation(CvxContextInterface*)
{
    return vecAttenuation();
}

float CvxAttrLightPoint::CutoffAngle(CvxContextInterface*)
{
    return kfPi;
}

float CvxAttrLightPoint::BeamWidth(CvxContextInterface*)
{
    return 0.0f;
}

CvxVector3D CvxAttrLightPoint::Direction(CvxContextInterface*)
{
    return CvxVector3D();
}

// ---- spot
// ----------------------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrLightSpot::kTable = AttributeTable<TvxPropertyRows<CvxAttrLightSpot>::kRows>(
    RegistryPaths::Narrow::kAttrLightGlobalSpot, "SpotLight", "SpotLight");
const SvxImplementorEntry CvxAttrLightSpot::kImplementors[2] = {
    {RegistryPaths::Narrow::kImplLightGlobalSpot}, {RegistryPaths::Narrow::kImplVectorFieldGlobalLightSpot}};
CvxAttrLightSpot::CvxAttrLightSpot(CvxEntity* pEntity) : TvxLight(pEntity)
{
    LinkToEntity();
}

CvxVector3D CvxAttrLightSpot::GetFieldVector(const CvxVector3D*, CvxContextInterface*)
{
    return CvxVector3D();
}

CvxVector4D CvxAttrLightSpot::Position(CvxContextInterface*)
{
    return CvxVector4D(vecPosition());
}

float CvxAttrLightSpot::Radius(CvxContextInterface*)
{
    return fRadius();
}

CvxVector3D CvxAttrLightSpot::Attenuation(CvxContextInterface*)
{
    return vecAttenuation();
}

float CvxAttrLightSpot::CutoffAngle(CvxContextInterface*)
{
    return m_cutoffAngle;
}

float CvxAttrLightSpot::BeamWidth(CvxContextInterface*)
{
    return m_beamWidth;
}

CvxVector3D CvxAttrLightSpot::Direction(CvxContextInterface*)
{
    return m_vecDirection;
}

// ---- directional
// ---------------------------------------------------------------------------------------------

const SvxAttributeTable CvxAttrLightDirectional::kTable =
    AttributeTable<TvxPropertyRows<CvxAttrLightDirectional>::kRows>(
        RegistryPaths::Narrow::kAttrLightLocalDirectional, "DirectionalLight", "DirectionalLight");
const SvxImplementorEntry CvxAttrLightDirectional::kImplementors[2] = {
    {RegistryPaths::Narrow::kImplLightLocalDirectional},
    {RegistryPaths::Narrow::kImplVectorFieldLocalLightDirectional}};
CvxAttrLightDirectional::CvxAttrLightDirectional(CvxEntity* pEntity) : TvxLight(pEntity)
{
    LinkToEntity();
}

CvxVector3D CvxAttrLightDirectional::GetFieldVector(const CvxVector3D*, CvxContextInterface*)
{
    return CvxVector3D(m_vecDirection.x(), m_vecDirection.y(), m_vecDirection.z());
}

CvxVector4D CvxAttrLightDirectional::Position(CvxContextInterface*)
{
    return CvxVector4D(-m_vecDirection.x(), -m_vecDirection.y(), -m_vecDirection.z(), 0.0f);
}

float CvxAttrLightDirectional::Radius(CvxContextInterface*)
{
    return kfFarAway;
}

CvxVector3D CvxAttrLightDirectional::Attenuation(CvxContextInterface*)
{
    return CvxVector3D();
}

float CvxAttrLightDirectional::CutoffAngle(CvxContextInterface*)
{
    return kfPi;
}

float CvxAttrLightDirectional::BeamWidth(CvxContextInterface*)
{
    return 0.0f;
}

CvxVector3D CvxAttrLightDirectional::Direction(CvxContextInterface*)
{
    return CvxVector3D();
}

} // namespace Quillomere
