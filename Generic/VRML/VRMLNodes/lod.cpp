// The LOD: its description, its levels and ranges, and the choice of a level for the viewer.
#include "VRMLNodes/lod.h"

#include "VRMLNodes/nodedescription.h"

#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

namespace Quillomere
{

namespace
{

constexpr const char16_t* kPath = RegistryPaths::kAttrLODVRML;
constexpr const char16_t* kPreProcessPath = RegistryPaths::kImplPreProcessLODVRML;

} // namespace

void CvxAttrLOD::RegisterDescription()
{
    static constexpr SvxNodeProperty kProperties[] = {
        {u"NumLevels", kPropNumLevels, evxPropInt, evxUsageNotSaved, 1},
        {u"Level", kPropLevel, evxPropEntityRef | evxPropArray, evxUsageAll, 0},
        {u"NumRanges", kPropNumRanges, evxPropInt, evxUsageNotSaved, 1},
        {u"Range", kPropRange, evxPropFloat | evxPropArray, evxUsageAll, 0},
        {u"Center", kPropCenter, evxPropVector3D, evxUsageAll, 1},
    };
    CvxAttributeDescription* pDescription =
        RegisterNodeDescription(kPath, u"VRMLLOD", u"VRMLLOD", &Create, kProperties);
    m_Type = pDescription->ID();
    AddNodeInterface<CvxPreProcessInterface, CvxAttrLOD>(pDescription, kPreProcessPath);
}

void CvxAttrLOD::RemoveDescription()
{
    RemoveNodeDescription(kPath, {kPreProcessPath});
}

CvxAttribute* CvxAttrLOD::Create(CvxEntity* pEntity)
{
    return new CvxAttrLOD(pEntity);
}

CvxAttrLOD::CvxAttrLOD(CvxEntity* pEntity) : CvxAttribute(pEntity)
{
    if (pEntity != nullptr)
        pEntity->LinkAttribute(this);
}

CvxAttribute* CvxAttrLOD::Duplicate(CvxRenumber& renumber) const
{
    auto* pCopy = new CvxAttrLOD(*this);
    RecordDuplicate(renumber, *pCopy);
    return pCopy;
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
    const CvxVector3D vecEye = mViewerToWorld * CvxVector4D(0.0f, 0.0f, 0.0f, 1.0f);
    const CvxVector3D vecLocal = pEntity->TransformWorldToEntity(pContext) * CvxVector4D(vecEye);
    RelinkShown(m_aidLevels, pEntity, LevelFor((vecLocal - m_vecCenter).Magnitude()), m_idShown);
}

void CvxAttrLOD::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    switch (pPath[0])
    {
    case kPropNumLevels:
        pValue->SetInt(m_aidLevels.Count());
        return;
    case kPropLevel:
        m_aidLevels.Get(pPath[1], pValue, kPropLevel, m_Type);
        return;
    case kPropNumRanges:
        pValue->SetInt(m_afRanges.Count());
        return;
    case kPropRange:
        m_afRanges.Get(pPath[1], pValue, kPropRange, m_Type);
        return;
    case kPropCenter:
        pValue->SetVector3D(m_vecCenter);
        return;
    default:
        return;
    }
}

void CvxAttrLOD::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    switch (pPath[0])
    {
    case kPropNumLevels:
        m_aidLevels.Resize(value.Int(), kPropNumLevels, m_Type);
        return;
    case kPropLevel:
        m_aidLevels.Set(pPath[1], value, kPropLevel, m_Type);
        return;
    case kPropNumRanges:
        m_afRanges.Resize(value.Int(), kPropNumRanges, m_Type);
        return;
    case kPropRange:
        m_afRanges.Set(pPath[1], value, kPropRange, m_Type);
        return;
    case kPropCenter:
        m_vecCenter = value.Vector3D();
        return;
    default:
        CvxAttribute::SetPropertyValue(pPath, value);
    }
}

} // namespace Quillomere
