// The Anchor's stored lists: description, properties and copies.
#include "VRMLNodes/anchor.h"

#include "VRMLNodes/nodedescription.h"

#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registrypaths.h"
#include "Core/model/renumber.h"

namespace Quillomere
{

namespace
{

constexpr const char16_t* kPath = RegistryPaths::kAttrStorageAnchorVRML;

} // namespace

void CvxAttrVRMLAnchor::RegisterDescription()
{
    static constexpr SvxNodeProperty kProperties[] = {
        kNodePropertyName,
        kNodePropertyEntity,
        {u"URL", kPropURL, evxPropString | evxPropArray, evxUsageAll, 0},
        {u"Parameter", kPropParameter, evxPropString | evxPropArray, evxUsageAll, 0},
    };
    CvxAttributeDescription* pDescription =
        RegisterNodeDescription(kPath, u"VRML Anchor", u"VRMLAnchor", &Create, kProperties);
    m_Type = pDescription->ID();
}

void CvxAttrVRMLAnchor::RemoveDescription()
{
    RemoveNodeDescription(kPath, {});
}

CvxAttribute* CvxAttrVRMLAnchor::Create(CvxEntity* pEntity)
{
    return new CvxAttrVRMLAnchor(pEntity);
}

CvxAttrVRMLAnchor::CvxAttrVRMLAnchor(CvxEntity* pEntity) : CvxAttribute(pEntity)
{
    if (pEntity != nullptr)
        pEntity->LinkAttribute(this);
}

CvxAttribute* CvxAttrVRMLAnchor::Duplicate(CvxRenumber& renumber) const
{
    auto* pCopy = new CvxAttrVRMLAnchor(*this);
    RecordDuplicate(renumber, *pCopy);
    return pCopy;
}

TvxNodeList<CvxString>* CvxAttrVRMLAnchor::pList(int32_t idProperty) noexcept
{
    if (idProperty == kPropURL)
        return &m_astrURL;
    if (idProperty == kPropParameter)
        return &m_astrParameter;
    return nullptr;
}

void CvxAttrVRMLAnchor::GetPropertyValue(const int32_t* pPath, CvxPropertyValue* pValue)
{
    if (TvxNodeList<CvxString>* pastr = pList(pPath[0]))
        pastr->Get(pPath[1], pValue, pPath[0], m_Type);
    else
        CvxAttribute::GetPropertyValue(pPath, pValue);
}

void CvxAttrVRMLAnchor::SetPropertyValue(const int32_t* pPath, const CvxPropertyValue& value)
{
    Change();
    if (TvxNodeList<CvxString>* pastr = pList(pPath[0]))
        pastr->Set(pPath[1], value, pPath[0], m_Type);
    else
        CvxAttribute::SetPropertyValue(pPath, value);
}

} // namespace Quillomere
