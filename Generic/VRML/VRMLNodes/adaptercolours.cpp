// The adapter's colour rules (ColorList, Material): colours into a node's colour list of colour components,
// a material's colours into their entries of it.
#include "VRMLNodes/adapterrules.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"

#include <algorithm>

namespace Quillomere
{

namespace AdapterRules
{

namespace
{

// The entries of a material's colour list, in the order of its fields' names here.
constexpr const char16_t* kMaterialColors[] = {u"diffuseColor", u"specularColor", u"emissiveColor"};

// The colour component a colour list holds.
constexpr const char16_t* kColorComponentPath = RegistryPaths::kCompColorsRGB;

// A new colour component holding the colour, or null when its description is not registered.
CvxAttributeComponent* NewColorComponent(const CvxColor& color)
{
    const auto* pDescription = dynamic_cast<const CvxAttributeComponentDescription*>(
        CvxCore::Registry().Find(CvxConstantString(kColorComponentPath)));
    CvxAttributeComponent* pComponent = pDescription != nullptr ? pDescription->Create() : nullptr;
    if (pComponent != nullptr)
        WriteProperty(*pComponent, PropertyPath(*pDescription, CvxConstantString(u"Color")),
                      CvxPropertyValueVector3D(CvxVector3D(color.Red(), color.Green(), color.Blue())));
    return pComponent;
}

} // namespace

// Writes the colour into slot i of the colour list (grown to hold it, the new slots black).
void WriteColor(CvxSiblingAttribute& colors, int32_t i, const CvxColor& color)
{
    if (colors.pAttribute() == nullptr || i < 0 || i >= kMaxElements)
        return;
    const int32_t cOld = colors.Count();
    if (i >= cOld)
    {
        colors.SetCount(i + 1);
        for (int32_t j = cOld; j < i; ++j)
            WriteColor(colors, j, CvxColor(0.0f, 0.0f, 0.0f));
    }
    if (CvxAttributeComponent* pComponent = NewColorComponent(color))
        colors.SetElement(i, CvxPropertyValuePointer(pComponent));
}

// The colours become the list's, in order.
void WriteColorList(CvxSiblingAttribute& colors, const CvxVRMLMFValue<SvxVRMLSFColor>& value)
{
    if (colors.pAttribute() == nullptr)
        return;
    const int32_t c = std::min(value.Count(), kMaxElements);
    colors.SetCount(c);
    if (const auto* pPlain = value.pPlain())
    {
        for (int32_t i = 0; i < c; ++i)
            WriteColor(colors, i, pPlain->Values().Data()[i]);
        return;
    }
    for (int32_t i = 0; i < c; ++i)
        if (const CvxObjectColor* pColor = value.pObject()->Data()[i].pObject())
            WriteColor(colors, i, *pColor);
        else
            WriteColor(colors, i, CvxColor(0.0f, 0.0f, 0.0f));
}

// A material's colour into its entry of the node's colour list (made on first use), the surface's
// property naming the entry.
void WriteMaterialColor(const SvxVRMLFieldEntry& field, const SvxRuleTarget& target, CvxEntity& owner,
                        const void* pValue)
{
    const int32_t iEntry = CodeOf(CvxConstantString(field.pszName), kMaterialColors);
    const SvxVRMLSFColor value = TransferredValue<SvxVRMLSFColor>(pValue);
    CvxSiblingAttribute colors(&owner, kColorsPath, "NumColors", "Color[0]");
    if (iEntry < 0 || value.pObject() == nullptr || colors.CreateWhenMissing() == nullptr)
        return;
    WriteColor(colors, iEntry, *value.pObject());
    const int32_t ai[] = {iEntry};
    WriteProperties<CvxPropertyValueInt>(target, std::span<const int32_t>(ai));
}

} // namespace AdapterRules

} // namespace Quillomere
