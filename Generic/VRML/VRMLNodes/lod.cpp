// The LOD: its description, its levels and ranges, and the choice of a level for the viewer.
#include "VRMLNodes/lod.h"

#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

namespace Quillomere
{

// Chooses which entry of a level list to show from the eye's distance to a center point. The
// property rows give access to the levels, ranges and center. PreProcess brings the camera
// position into the entity's coordinates, LevelFor turns the distance into an index, and
// RelinkShown gets that index with m_idShown, which lasts from one call to the next. Renumber
// keeps the list and that remembered ID in step.
template <>
struct TvxPropertyRows<CvxAttrLOD>
{
    using C = CvxAttrLOD;
    static constexpr SvxPropertyEntry kRows[] = {
        {"NumLevels", C::kPropNumLevels, evxPropInt, evxUsageNotSaved, 1,
         Bind<C, CvxNodeListCount, &C::m_aidLevels>()},
        {"Level", C::kPropLevel, evxPropEntityRef | evxPropArray, evxUsageAll, 0,
         Bind<C, CvxNodeListElements, &C::m_aidLevels>()},
        {"NumRanges", C::kPropNumRanges, evxPropInt, evxUsageNotSaved, 1,
         Bind<C, CvxNodeListCount, &C::m_afRanges>()},
        {"Range", C::kPropRange, evxPropFloat | evxPropArray, evxUsageAll, 0,
         Bind<C, CvxNodeListElements, &C::m_afRanges>()},
        {"Center", C::kPropCenter, evxPropVector3D, evxUsageAll, 1, Bind<C, &C::m_vecCenter>()},
    };
};

const SvxAttributeTable CvxAttrLOD::kTable = AttributeTable<TvxPropertyRows<CvxAttrLOD>::kRows>(
    RegistryPaths::Narrow::kAttrLODVRML, "VRMLLOD", "VRMLLOD");
const SvxImplementorEntry CvxAttrLOD::kImplementors[1] = {{RegistryPaths::Narrow::kImplPreProcessLODVRML}};

void CvxAttrLOD::RegisterDescription(CvxModule* pModule)
{
    RegisterKind(pModule);
}

void CvxAttrLOD::RemoveDescription()
{
    RemoveKind();
}

CvxAttrLOD::CvxAttrLOD(CvxEntity* pEntity) : TvxAttributeKind(pEntity)
{
    LinkToEntity();
}

void CvxAttrLOD::Renumber(const CvxRenumber& renumber)
{
    CvxAttribute::Renumber(renumber);
    RenumberEntities(m_aidLevels, renumber);
    m_idShown.Renumber(renumber);
}

int32_t CvxAttrLOD::LevelFor(float fDistance) const noexcept
{
    const int32_t cLevels = m_aidLevels.Count();
    if (cLevels == 0)
        return -1;
    int32_t i = 0;
    // The first test keeps the index on an existing level when there are too many ranges, the
    // second stops when the ranges run out. With three levels and ranges 10 and 20, distance 5
    // gives 0, exactly 10 gives 1 and 25 gives 2.
    while (i < cLevels - 1 && i < m_afRanges.Count() && fDistance >= m_afRanges.At(i))
        ++i;
    return i;
}

void CvxAttrLOD::PreProcess(CvxContextInterface* pContext)
{
    CvxEntity* pEntity = Entity();
    CvxMatrix mViewerToWorld;
    if (pEntity == nullptr || !ViewerToWorld(evxViewerStandardCamera, mViewerToWorld))
        return;
    // The eye is the origin of viewer space; w is 1 so that the matrix's translation applies.
    const CvxVector3D vecEye = mViewerToWorld * CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f);
    const CvxVector3D vecLocal = pEntity->TransformWorldToEntity(pContext) * CvxVector4D(vecEye);
    RelinkShown(m_aidLevels, pEntity, LevelFor((vecLocal - m_vecCenter).Magnitude()), m_idShown);
}

} // namespace Quillomere
