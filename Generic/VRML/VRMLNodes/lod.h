// "Attributes/LOD/VRML": the levels of a VRML LOD, of which the one for the viewer's distance hangs below it.
#pragma once

#include "VRMLNodes/nodeparts.h"

#include "Core/base/vector.h"
#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attribute.h"
#include "Core/model/attrkind.h"
#include "Core/model/proptable.h"

#include <cstdint>

namespace Quillomere
{

// Before the entity is drawn, measures the eye's distance to Center in the LOD's own coordinates, picks the
// level whose range holds it, and relinks that level as the entity's last child (the others detached), so
// that renderers, pickers and scripts see only the current level.
class CvxAttrLOD : public TvxAttributeKind<CvxAttrLOD, CvxPreProcessInterface>
{
public:
    static constexpr int32_t kPropNumLevels = 1, kPropLevel = 2, kPropNumRanges = 3, kPropRange = 4;
    static constexpr int32_t kPropCenter = 5;
    static const SvxAttributeTable kTable;
    static const SvxImplementorEntry kImplementors[1];
    // A read of an ID the rows do not bind answers nothing; a write goes to the attribute part.
    static constexpr bool kIgnoresUnboundReads = true;

    static void RegisterDescription(CvxModule* pModule = pVRMLNodesModule());
    static void RemoveDescription();

    explicit CvxAttrLOD(CvxEntity* pEntity);
    CvxAttrLOD(const CvxAttrLOD&) = default;

    const CvxNodeEntityList& aidLevels() const noexcept { return m_aidLevels; }
    const TvxNodeList<float>& afRanges() const noexcept { return m_afRanges; }
    const CvxVector3D& vecCenter() const noexcept { return m_vecCenter; }
    // The level shown at the distance D: the first i with D below Range[i]; with fewer levels than ranges
    // plus one, the last level covers every distance beyond (a file that leaves levels out still shows its
    // coarsest one); -1 without levels.
    int32_t LevelFor(float fDistance) const noexcept;

    void Renumber(const CvxRenumber& renumber) override;

    // Picks and relinks the level; without a bound viewpoint or its camera the tree stays as it is.
    void PreProcess(CvxContextInterface* pContext) override;

private:
    friend struct TvxPropertyRows<CvxAttrLOD>;

    CvxNodeEntityList m_aidLevels;
    // The entity this node linked below its own last, which a changed list may no longer name.
    CvxEntityID m_idShown;
    TvxNodeList<float> m_afRanges;
    CvxVector3D m_vecCenter;
};

} // namespace Quillomere
