// The primitive attribute pattern: subdivision counts, the shared geometry cache and the registration of a
// primitive's description and interface entries.
#include "ShapeGen/primitive.h"

#include "Core/model/core.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace Quillomere
{

namespace
{

// The interface entries of every primitive, in the order they are made and removed.
const char* const kInterfaceKinds[] = {"Vertices", "Facets", "Normals", "TexCoords"};

// Deletes the entry at a path when it is of kind K and there is a registry.
template <class K>
void DeleteEntryAt(const CvxConstantString& strPath)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    CvxRegistryWriteLock lock(pRegistry);
    delete pRegistry->FindAs<K>(strPath);
}

// Adds the properties below the description (pParent null) or below a property, each followed by its own
// sub-properties. A property that cannot be allocated is left out with its sub-properties.
void AddProperties(CvxDescription* pDescription, CvxAttributeProperty* pParent,
                   std::span<const SvxPrimitiveProperty> properties)
{
    for (const SvxPrimitiveProperty& p : properties)
    {
        try
        {
            const CvxString strName(p.pszName);
            if (p.type == evxPropMethod)
            {
                new CvxAttributeMethod(pDescription, strName,
                                       CvxString(p.pszHXLName != nullptr ? p.pszHXLName : ""));
                continue;
            }
            CvxAttributeProperty* pProperty =
                pParent != nullptr
                    ? new CvxAttributeProperty(pParent, strName, p.type, p.usage, p.id, p.count)
                    : new CvxAttributeProperty(pDescription, strName, p.type, p.usage, p.id, p.count);
            AddProperties(pDescription, pProperty, p.children);
        }
        catch (const std::bad_alloc&)
        {
        }
    }
}

} // namespace

int32_t ClampSubdivisions(int32_t n) noexcept
{
    return std::clamp(n, kMinSubdivisions, kMaxSubdivisions);
}

CvxPrimitiveGeometryCache::~CvxPrimitiveGeometryCache()
{
    for (std::atomic<SvxPrimitiveGeometry*>& p : m_apGeometry)
        delete p.load(std::memory_order_relaxed);
}

const SvxPrimitiveGeometry& CvxPrimitiveGeometryCache::Geometry(int32_t n)
{
    std::atomic<SvxPrimitiveGeometry*>& entry = m_apGeometry[ClampSubdivisions(n)];
    if (const SvxPrimitiveGeometry* p = entry.load(std::memory_order_acquire))
        return *p;
    CvxEnterCriticalSection hold(&m_csBuild);
    if (const SvxPrimitiveGeometry* p = entry.load(std::memory_order_relaxed))
        return *p;
    // The entry is only published once it is complete: a failed build leaves it empty.
    auto pNew = std::make_unique<SvxPrimitiveGeometry>();
    m_pfnBuild(ClampSubdivisions(n), *pNew);
    entry.store(pNew.get(), std::memory_order_release);
    return *pNew.release();
}

bool CvxPrimitiveGeometryCache::IsBuilt(int32_t n) const noexcept
{
    return n >= kMinSubdivisions && n <= kMaxSubdivisions &&
           m_apGeometry[n].load(std::memory_order_acquire) != nullptr;
}

int32_t RegisterPrimitiveDescription(const SvxPrimitiveTable& table, PvxAttributeFactory pfnFactory,
                                     CvxModule* pModule)
{
    const CvxString strWord(table.pszWord);
    CvxAttributeDescription* pDescription = nullptr;
    try
    {
        // The registry owns the description from here; the description owns its properties.
        pDescription =
            new CvxAttributeDescription(CvxString(RegistryPaths::Narrow::kAttrGeometryPrefix) + strWord,
                                        strWord, strWord, pfnFactory, pModule, nullptr);
    }
    catch (const std::bad_alloc&)
    {
        return -1;
    }
    const SvxPrimitiveProperty kStandard[] = {
        {"Name", kPropIDName, evxPropString, evxUsageNotSaved, 1},
        {"Entity", kPropIDEntity, evxPropEntityRef | evxPropReadOnly, evxUsageNotSaved, 1},
    };
    AddProperties(pDescription, nullptr, kStandard);
    AddProperties(pDescription, nullptr, table.properties);
    return pDescription->ID();
}

CvxString strPrimitiveInterfacePath(const char* pszKind, const char* pszWord)
{
    return CvxString(RegistryPaths::Narrow::kImplGeometryPrefix) + CvxString(pszKind) + CvxString("/") +
           CvxString(pszWord);
}

void AddPrimitiveInterface(CvxAttributeInterfaceBase* pEntry)
{
    pEntry->SetiOrder(0);
    if (CvxAttributeDescription* pDescription = CvxAttributeDescription::TranslateID(pEntry->AttributeType()))
        pDescription->AddInterface(pEntry);
}

void RemovePrimitiveDescription(const SvxPrimitiveTable& table)
{
    DeleteEntryAt<CvxAttributeDescription>(CvxString(RegistryPaths::Narrow::kAttrGeometryPrefix) +
                                           CvxString(table.pszWord));
    // The description went first, so no description is left that points at an entry deleted here.
    for (const char* pszKind : kInterfaceKinds)
        DeleteEntryAt<CvxAttributeInterfaceBase>(strPrimitiveInterfacePath(pszKind, table.pszWord));
}

} // namespace Quillomere
