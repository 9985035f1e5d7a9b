// Sibling attributes reached by registry path, and the record of a sibling an attribute filled itself.
#include "Core/model/sibling.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"

#include <string>
#include <vector>

namespace Quillomere
{

namespace
{

// What one (path, count, element) triple resolved to: the description and its two property paths, kept
// while the registry's generation says that the path still leads there. Each thread keeps its own few, so
// the attributes that reach a sibling on every node of a world resolve its texts once.
struct SvxSiblingResolution
{
    const char* pszPath;
    const char* pszCount;
    const char* pszElement;
    std::string strPath, strCount, strElement;
    const CvxRegistry* pRegistry;
    uint64_t uGeneration;
    CvxAttributeDescription* pDescription;
    CvxContiguousArray<int32_t> aiCountPath;
    CvxContiguousArray<int32_t> aiElementPath;
    int32_t iElement;

    bool IsFor(const char* pszP, const char* pszC, const char* pszE) const noexcept
    {
        return pszP == pszPath && pszC == pszCount && pszE == pszElement && strPath == pszP &&
               strCount == pszC && (pszE == nullptr || strElement == pszE);
    }
};

constexpr size_t kMaxResolutions = 32;
thread_local std::vector<SvxSiblingResolution> t_aResolutions;

// The description that the texts lead to with its property paths, or null (not kept: the description may
// be registered later).
const SvxSiblingResolution* Resolve(CvxRegistry& registry, const char* pszPath, const char* pszCount,
                                    const char* pszElement)
{
    const auto kept = [&](uint64_t uGeneration) -> const SvxSiblingResolution*
    {
        for (const SvxSiblingResolution& r : t_aResolutions)
            if (r.IsFor(pszPath, pszCount, pszElement) && r.pRegistry == &registry &&
                r.uGeneration == uGeneration)
                return &r;
        return nullptr;
    };
    // A kept resolution still holds while the generation reads what it read: whatever would make the path
    // lead elsewhere moves the generation on first, so only a miss takes the lock.
    if (const SvxSiblingResolution* pKept = kept(registry.Generation()))
        return pKept;
    uint64_t uGeneration = 0;
    CvxAttributeDescription* pDescription = nullptr;
    {
        CvxRegistryReadLock lock(&registry);
        uGeneration = registry.Generation();
        if (const SvxSiblingResolution* pKept = kept(uGeneration))
            return pKept;
        pDescription = dynamic_cast<CvxAttributeDescription*>(registry.Find(CvxString(pszPath)));
    }
    if (pDescription == nullptr)
        return nullptr;
    SvxSiblingResolution r{
        pszPath,   pszCount,    pszElement,   pszPath, pszCount, pszElement != nullptr ? pszElement : "",
        &registry, uGeneration, pDescription, {},      {},       -1};
    try
    {
        pDescription->GetPropertyValueID(r.aiCountPath, CvxString(pszCount));
        if (pszElement != nullptr &&
            (r.iElement = pDescription->GetPropertyValueID(r.aiElementPath, CvxString(pszElement))) < 0)
            return nullptr;
    }
    catch (const XvxPropertyValueParse&)
    {
        return nullptr;
    }
    for (SvxSiblingResolution& old : t_aResolutions)
        if (old.IsFor(pszPath, pszCount, pszElement))
        {
            old = std::move(r);
            return &old;
        }
    if (t_aResolutions.size() >= kMaxResolutions)
        t_aResolutions.erase(t_aResolutions.begin());
    t_aResolutions.push_back(std::move(r));
    return &t_aResolutions.back();
}

} // namespace

CvxSiblingAttribute::CvxSiblingAttribute(CvxEntity* pEntity, const char* pszPath, const char* pszCount,
                                         const char* pszElement)
    : m_pEntity(pEntity)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr || pEntity == nullptr)
        return;
    const SvxSiblingResolution* pResolved = Resolve(*pRegistry, pszPath, pszCount, pszElement);
    if (pResolved == nullptr)
        return;
    m_aiCountPath = pResolved->aiCountPath;
    m_aiElementPath = pResolved->aiElementPath;
    m_iElement = pResolved->iElement;
    m_pDescription = pResolved->pDescription;
    m_pAttribute = pEntity->FindAttributeType(m_pDescription->ID());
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
