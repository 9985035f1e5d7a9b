// The atmosphere attribute: the fog of a view (its type, colour, start distance and limit).
#include "Attributes/atmosphere.h"

#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"

namespace Quillomere
{

using namespace PropType;

template <>
struct TvxPropertyRows<CvxAttrAtmosphere>
{
    using C = CvxAttrAtmosphere;
    static constexpr SvxPropertyEntry kRows[] = {
        {"FogType", C::kPropFogType, kInt, evxUsageAll, 1, Bind<C, &C::m_iFogType>()},
        {"FogColor", C::kPropFogColor, kColor, evxUsageAll, 1, Bind<C, CvxAsOpaqueColor, &C::m_clrFog>()},
        {"FogStartRange", C::kPropFogStartRange, kFloat, evxUsageAll, 1, Bind<C, &C::m_fFogStartRange>()},
        {"FogLimit", C::kPropFogLimit, kFloat, evxUsageAll, 1, Bind<C, &C::m_fFogLimit>()},
    };
};

const SvxAttributeTable CvxAttrAtmosphere::kTable = AttributeTable<TvxPropertyRows<CvxAttrAtmosphere>::kRows>(
    RegistryPaths::Narrow::kAttrAtmosphereStandard, "Atmosphere", "Atmosphere");
const SvxImplementorEntry CvxAttrAtmosphere::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplAtmosphereStandard}};

CvxAttrAtmosphere::CvxAttrAtmosphere(CvxEntity* pEntity) : TvxAttribute(pEntity)
{
    LinkToEntity();
}

int32_t CvxAttrAtmosphere::FogType(CvxContextInterface*)
{
    return m_iFogType;
}

void CvxAttrAtmosphere::SetFogType(int32_t iType, CvxContextInterface*)
{
    m_iFogType = iType;
}

CvxColor CvxAttrAtmosphere::FogColor(CvxContextInterface*)
{
    return m_clrFog;
}

void CvxAttrAtmosphere::SetFogColor(CvxColor color, CvxContextInterface*)
{
    m_clrFog = color;
}

float CvxAttrAtmosphere::FogStartRange(CvxContextInterface*)
{
    return m_fFogStartRange;
}

void CvxAttrAtmosphere::SetFogStartRange(float fRange, CvxContextInterface*)
{
    m_fFogStartRange = fRange;
}

float CvxAttrAtmosphere::FogLimit(CvxContextInterface*)
{
    return m_fFogLimit;
}

void CvxAttrAtmosphere::SetFogLimit(float fLimit, CvxContextInterface*)
{
    m_fFogLimit = fLimit;
}

} // namespace Quillomere
