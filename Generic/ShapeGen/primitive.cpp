// The primitive attribute pattern: subdivision counts, the shared geometry cache and the registration of a
// primitive's description and interface entries.
#include "ShapeGen/primitive.h"

#include "Core/model/core.h"
#include "Core/model/registry.h"
#include "Core/model/registrypaths.h"

#include <algorithm>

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

const SvxPrimitiveGeometry& CvxPrimitiveGeometryCache::Geometry(int32_t n)
{
    std::unique_ptr<SvxPrimitiveGeometry>& pGeometry = m_apGeometry[ClampSubdivisions(n)];
    if (pGeometry == nullptr)
    {
        // The entry is only published once it is complete: a failed build leaves it empty.
        auto pNew = std::make_unique<SvxPrimitiveGeometry>();
        m_pfnBuild(ClampSubdivisions(n), *pNew);
        pGeometry = std::move(pNew);
    }
    return *pGeometry;
}

bool CvxPrimitiveGeometryCache::IsBuilt(int32_t n) const noexcept
{
    return n >= kMinSubdivisions && n <= kMaxSubdivisions && m_apGeometry[n] != nullptr;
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
