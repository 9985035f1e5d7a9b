// Per-vertex colours: the colour components, the RGB component, and the colours attribute (a list of colour
// components evaluated in order).
#include "Attributes/colors.h"

#include "Core/model/propconverters.h"

namespace Quillomere
{

namespace
{

using namespace PropType;

constexpr SvxPropertyEntry kColorsProperties[] = {
    kPropertyName,
    kPropertyEntity,
    {"NumColors", 1, kInt, evxUsageNotSaved, 1},
    {"Color", 2, kComponentArray, evxUsageAll, 0},
};

} // namespace

template <>
struct TvxPropertyRows<CvxColorRGB>
{
    using C = CvxColorRGB;
    static constexpr SvxPropertyEntry kRows[] = {
        {"r", 1, kFloat, evxUsageNotSaved, 1, Bind<C, TvxChannel<0>, &C::m_color>()},
        {"g", 2, kFloat, evxUsageNotSaved, 1, Bind<C, TvxChannel<1>, &C::m_color>()},
        {"b", 3, kFloat, evxUsageNotSaved, 1, Bind<C, TvxChannel<2>, &C::m_color>()},
        {"Color", 4, kVector, evxUsageAll, 1, Bind<C, CvxColorAsVector, &C::m_color>()},
        {"Description", 5, kReadOnlyString, evxUsageNotSaved, 1, Bind<C, CvxColorName, &C::m_color>()},
    };
};

const SvxComponentTable CvxColorRGB::kTable =
    ComponentTable<TvxPropertyRows<CvxColorRGB>::kRows>(RegistryPaths::Narrow::kCompColorsRGB, "RGB");

CvxColor CvxColorRGB::Color(const CvxEvaluated<CvxTransparentColor>&) const
{
    return m_color;
}

const SvxAttributeTable CvxAttrColors::kTable{RegistryPaths::Narrow::kAttrGeometryColorsStandard, "Colors",
                                              "Colors", kColorsProperties};
const SvxImplementorEntry CvxAttrColors::kImplementors[1] = {
    {RegistryPaths::Narrow::kImplGeometryColorsStandard}};

CvxAttrColors::CvxAttrColors(CvxEntity* pEntity) : TvxComponentListAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrColors::CvxAttrColors(CvxEntity* pEntity, const CvxColorComponent* const* papColors, int32_t cColors)
    : TvxComponentListAttribute(pEntity, papColors, cColors)
{
    LinkToEntity();
}

void CvxAttrColors::RegisterComponents(CvxModule* pModule)
{
    CvxColorRGB::RegisterDescription(pModule);
}

void CvxAttrColors::RemoveDescription()
{
    CvxColorRGB::RemoveDescription();
    TvxComponentListAttribute::RemoveDescription();
}

const CvxContiguousArray<CvxTransparentColor>& CvxAttrColors::Colors(CvxContextInterface*)
{
    // Opaque (an alpha of 1) whatever the component gives.
    return TvxEvaluateList(
        m_cache, *this, List(), CvxTransparentColor(), "Colors",
        [](const CvxColorComponent& component, const CvxEvaluated<CvxTransparentColor>& acolSoFar)
        { return CvxTransparentColor(component.Color(acolSoFar)); });
}

int32_t CvxAttrColors::ColorChanged(int32_t iStamp, CvxContextInterface*)
{
    return ChangedSince(static_cast<uint32_t>(iStamp)) ? 1 : 0;
}

} // namespace Quillomere
