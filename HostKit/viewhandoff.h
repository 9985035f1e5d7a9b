// The hand-off from a 3D view to the renderer that draws it: the view's "RendererFlags", "Camera", "Root",
// "Background" and "Atmosphere" given to the renderer where they changed, as render and view both draw.
#pragma once

#include "Core/model/attribute.h"
#include "Core/model/propvalue.h"

#include <cstdint>

namespace Quillomere
{

class CvxRendererInterface;

// The view's property NAME, read as TValue (a default value when the view has no such property).
template <class TValue>
TValue ReadView(CvxAttribute& view, const char16_t* pszName)
{
    TValue value;
    view.GetNamedPropertyValue(CvxString(pszName), &value);
    return value;
}

class CvxViewHandOff
{
public:
    // The flags the renderer was made with; the rest is given at the first hand-off.
    explicit CvxViewHandOff(int32_t fFlags = 0) noexcept : m_fFlags(fFlags) {}

    // What the view names given to the renderer where it differs from what it was given last: the flags, the
    // camera (also at the first hand-off), the root, the background and the atmosphere.
    void HandOff(CvxAttribute& view, CvxRendererInterface& renderer);

private:
    CvxAttributeID m_idCamera;
    CvxEntityID m_idRoot;
    CvxEntityID m_idBackground;
    CvxEntityID m_idAtmosphere;
    int32_t m_fFlags;
};

} // namespace Quillomere
