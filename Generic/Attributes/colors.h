// Per-vertex colours: the colour components, the RGB component, and the colours attribute (a list of colour
// components evaluated in order).
#pragma once

#include "Attributes/attrpattern.h"
#include "Core/base/color.h"
#include "Core/interfaces/geominterfaces.h"

#include <cstdint>

namespace Quillomere
{

// A colour given by a component. Color is given the colours evaluated so far (all of lower index).
class CvxColorComponent : public CvxAttributeComponent
{
public:
    virtual CvxColor Color(const CvxEvaluated<CvxTransparentColor>& acolSoFar) const = 0;
    virtual CvxColorComponent* Duplicate() const = 0;
};

// "AttributeComponents/Colors/RGB" ("RGB"): a colour, black by default. "r", "g", "b" (1 to 3) as floats,
// "Color" (4) as a vector (x red, y green, z blue), "Description" (5) the colour's English name (writing it
// does nothing).
class CvxColorRGB : public TvxComponent<CvxColorRGB, CvxColorComponent>
{
public:
    static const SvxComponentTable kTable;

    CvxColorRGB() = default;
    explicit CvxColorRGB(const CvxColor& color) : m_color(color) {}

    const CvxColor& colColor() const noexcept { return m_color; }
    void SetcolColor(const CvxColor& color) noexcept { m_color = color; }

    CvxColor Color(const CvxEvaluated<CvxTransparentColor>& acolSoFar) const override;

private:
    friend struct TvxPropertyRows<CvxColorRGB>;

    CvxColor m_color;
};

// "Attributes/Geometry/Colors/Standard" ("Colors"): a list of colour components; the evaluated colours are
// opaque.
class CvxAttrColors : public TvxComponentListAttribute<CvxAttrColors, CvxColorComponent, CvxColorInterface>
{
public:
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    static constexpr bool kNullForBadIndex = true;

    explicit CvxAttrColors(CvxEntity* pEntity);
    CvxAttrColors(CvxEntity* pEntity, const CvxColorComponent* const* papColors, int32_t cColors);
    CvxAttrColors(const CvxAttrColors& a) = default;

    // The RGB component after the colours' own entries; its removal comes first.
    static void RegisterComponents(CvxModule* pModule);
    static void RemoveDescription();

    int32_t cColors() const noexcept { return cComponents(); }
    CvxColorComponent* const* papColors() const noexcept { return papComponents(); }
    void SetpapColors(const CvxColorComponent* const* ap, int32_t n) { SetpapComponents(ap, n); }

    static CvxColorInterface* CastToColorInterface(CvxAttribute* p) noexcept
    {
        return CastToInterface<CvxColorInterface>(p);
    }
    static CvxFunctorTyped*
    CreateFunctorColorInterface(CvxAttributeInterface<CvxColorInterface>::PvxCallback pfn,
                                CvxProcessor* pProcessor)
    {
        return CreateFunctorInterface<CvxColorInterface>(pfn, pProcessor);
    }

    const CvxContiguousArray<CvxTransparentColor>& Colors(CvxContextInterface* pContext) override;
    // Non-zero when the stamp (taken as unsigned) is lower than the attribute's change stamp.
    int32_t ColorChanged(int32_t iStamp, CvxContextInterface* pContext) override;

private:
    CvxEvaluatedCache<CvxTransparentColor> m_cache;
};

} // namespace Quillomere
