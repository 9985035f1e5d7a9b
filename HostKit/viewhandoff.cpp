// The hand-off from a 3D view to its renderer.
#include "HostKit/viewhandoff.h"

#include "Core/interfaces/renderer.h"

namespace Quillomere
{

void CvxViewHandOff::HandOff(CvxAttribute& view, CvxRendererInterface& renderer)
{
    const int32_t fFlags = ReadView<CvxPropertyValueInt>(view, u"RendererFlags").Int();
    if (fFlags != m_fFlags)
        renderer.SetFlags(uint32_t(m_fFlags = fFlags));
    const CvxAttributeID idCamera = ReadView<CvxPropertyValueAttributeID>(view, u"Camera").AttrID();
    if (idCamera != m_idCamera || m_idRoot.IsNull())
        renderer.SetCameraAttribute(m_idCamera = idCamera);
    const CvxEntityID idRoot = ReadView<CvxPropertyValueEntityID>(view, u"Root").EntityID();
    if (idRoot != m_idRoot)
        renderer.SetRoot(m_idRoot = idRoot);
    const CvxEntityID idBackground = ReadView<CvxPropertyValueEntityID>(view, u"Background").EntityID();
    if (idBackground != m_idBackground)
        renderer.SetBackground(m_idBackground = idBackground);
    const CvxEntityID idAtmosphere = ReadView<CvxPropertyValueEntityID>(view, u"Atmosphere").EntityID();
    if (idAtmosphere != m_idAtmosphere)
        renderer.SetAtmosphere(m_idAtmosphere = idAtmosphere);
}

} // namespace Quillomere
