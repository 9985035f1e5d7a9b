// Per-vertex colours: the colour components, the RGB component, and the colours attribute (a list of colour
// components evaluated in order).
#include "Attributes/colors.h"

namespace Quillomere
{

namespace
{

using namespace PropType;

constexpr SvxPropertyEntry kRGBProperties[] = {
    {"r", 1, kFloat, evxUsageNotSaved, 1},
    {"g", 2, kFloat, evxUsageNotSaved, 1},
    {"b", 3, kFloat, evxUsageNotSaved, 1},
    {"Color", 4, kVector, evxUsageAll, 1},
    {"Description", 5, kReadOnlyString, evxUsageNotSaved, 1},
};
constexpr SvxPropertyEntry kColorsProperties[] = {
    kPropertyName,
    kPropertyEntity,
    {"NumColors", 1, kInt, evxUsageNotSaved, 1},
    {"Color", 2, kComponentArray, evxUsageAll, 0},
};

} // namespace

const SvxComponentTable CvxColorRGB::kTable{"AttributeComponents/Colors/RGB", "RGB", kRGBProperties};

void CvxColorRGB::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case 1:
        pValue->SetFloat(m_color.Red());
        break;
    case 2:
        pValue->SetFloat(m_color.Green());
        break;
    case 3:
        pValue->SetFloat(m_color.Blue());
        break;
    case 4:
        pValue->SetVector3D(CvxVector3D(m_color.Red(), m_color.Green(), m_color.Blue()));
        break;
    case 5:
        pValue->SetString(m_color.strName());
        break;
    default:
        break;
    }
}

void CvxColorRGB::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    switch (pPath[0])
    {
    case 1:
        m_color.Red(value.Float());
        break;
    case 2:
        m_color.Green(value.Float());
        break;
    case 3:
        m_color.Blue(value.Float());
        break;
    case 4:
    {
        const CvxVector3D& vec = value.Vector3D();
        m_color = CvxColor(vec.x(), vec.y(), vec.z());
        break;
    }
    default:
        break;
    }
}

CvxColor CvxColorRGB::Color(const CvxEvaluated<CvxTransparentColor>&) const
{
    return m_color;
}

const SvxAttributeTable CvxAttrColors::kTable{"Attributes/Geometry/Colors/Standard", "Colors", "Colors",
                                              kColorsProperties};
const SvxImplementorEntry CvxAttrColors::kImplementors[1] = {{"AttrInterfaces/Geometry/Colors/Standard"}};

CvxAttrColors::CvxAttrColors(CvxEntity* pEntity) : TvxComponentListAttribute(pEntity)
{
    LinkToEntity();
}

CvxAttrColors::CvxAttrColors(CvxEntity* pEntity, const CvxColorComponent* const* papColors, int32_t cColors)
    : TvxComponentListAttribute(pEntity, papColors, cColors)
{
    LinkToEntity();
}

void CvxAttrColors::RegisterComponents()
{
    CvxColorRGB::RegisterDescription();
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
