// Sibling attributes reached by registry path, and the record of a sibling an attribute filled itself.
#include "Core/model/sibling.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"

namespace Quillomere
{

CvxSiblingAttribute::CvxSiblingAttribute(CvxEntity* pEntity, const char* pszPath, const char* pszCount,
                                         const char* pszElement)
    : m_pEntity(pEntity)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    auto* pDescription = pRegistry != nullptr
                             ? dynamic_cast<CvxAttributeDescription*>(pRegistry->Find(CvxString(pszPath)))
                             : nullptr;
    if (pDescription == nullptr || pEntity == nullptr)
        return;
    try
    {
        pDescription->GetPropertyValueID(m_aiCountPath, CvxString(pszCount));
        if (pszElement != nullptr &&
            (m_iElement = pDescription->GetPropertyValueID(m_aiElementPath, CvxString(pszElement))) < 0)
            return;
    }
    catch (const XvxPropertyValueParse&)
    {
        return;
    }
    m_pDescription = pDescription;
    m_pAttribute = pEntity->FindAttributeType(pDescription->ID());
}

CvxAttribute* CvxSiblingAttribute::CreateWhenMissing()
{
    if (m_pAttribute == nullptr && m_pDescription != nullptr)
        m_pAttribute = m_pDescription->Create(m_pEntity);
    return m_pAttribute;
}

int32_t CvxSiblingAttribute::Count() const
{
    if (m_pAttribute == nullptr)
        return 0;
    CvxPropertyValueInt value(0);
    m_pAttribute->GetPropertyValue(m_aiCountPath.Data(), &value);
    return value.Int();
}

void CvxSiblingAttribute::SetCount(int32_t n)
{
    m_pAttribute->SetPropertyValue(m_aiCountPath.Data(), CvxPropertyValueInt(n));
}

void CvxSiblingAttribute::SetElement(int32_t n, const CvxPropertyValue& value)
{
    m_aiElementPath.Data()[m_iElement] = n;
    m_pAttribute->SetPropertyValue(m_aiElementPath.Data(), value);
}

bool SvxGeneratedSibling::IsOf(const CvxAttribute* pAttribute) const noexcept
{
    return pAttribute != nullptr && !fInherited && pAttribute->AttributeID() == id &&
           pAttribute->LastChange() == uStamp;
}

void SvxGeneratedSibling::Remember(const CvxAttribute& attribute) noexcept
{
    id = attribute.AttributeID();
    uStamp = attribute.LastChange();
    fInherited = false;
}

SvxGeneratedSibling SvxGeneratedSibling::Inherit(const SvxGeneratedSibling& original)
{
    SvxGeneratedSibling record;
    if (original.IsOf(original.id.pAttribute()))
    {
        record = original;
        record.fInherited = true;
    }
    return record;
}

void SvxGeneratedSibling::Renumber(const CvxRenumber& renumber)
{
    if (id.IsNull())
        return;
    id.Renumber(renumber);
    if (!fInherited)
        return;
    // The copied sibling as the copying left it.
    const CvxAttribute* pCopy = id.pAttribute();
    uStamp = pCopy != nullptr ? pCopy->LastChange() : 0;
    fInherited = false;
}

} // namespace Quillomere
