// Property tables: the descriptions, properties and implementor entries a table registers, and their removal.
#include "Core/model/proptable.h"

#include "Core/model/core.h"
#include "Core/model/registry.h"

namespace Quillomere
{

namespace
{

// Walks depth first: each property is constructed before its own sub-properties, and those before
// the next sibling. Rows A (children B, C) and D arrive as A, B, C, D. A row without children ends
// the recursion through its empty span.
void AddChildren(CvxAttributeProperty* pParent, std::span<const SvxPropertyEntry> children)
{
    for (const SvxPropertyEntry& entry : children)
    {
        auto* pProperty = new CvxAttributeProperty(pParent, entry.pszName.String(), entry.type, entry.usage,
                                                   entry.id, entry.count);
        AddChildren(pProperty, entry.children);
    }
}

// Deletes the entry at a path when it is of kind K.
template <class K>
void RemoveEntryAt(const char* pszPath)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    // Without a registry there is nothing to remove, and the lock below needs one to work on.
    if (pRegistry == nullptr)
        return;
    // Held across both the lookup and the delete, so that the entry found cannot be removed by
    // another thread in between.
    CvxRegistryWriteLock lock(pRegistry);
    if (auto* pEntry = pRegistry->FindAs<K>(CvxString(pszPath)))
        delete pEntry;
}

} // namespace

void AddProperties(CvxDescription* pDescription, std::span<const SvxPropertyEntry> properties,
                   const CvxConstantString& strMethodFunction)
{
    for (const SvxPropertyEntry& entry : properties)
    {
        if (entry.type == PropType::kMethod)
        {
            // Only null selects the default function; an empty, non-null pszHXLName counts as a
            // name given. The row's ID, use mask, count and children are not read for a method.
            new CvxAttributeMethod(pDescription, entry.pszName.String(),
                                   entry.pszHXLName != nullptr ? CvxString(entry.pszHXLName)
                                                               : CvxString(strMethodFunction));
            continue;
        }
        auto* pProperty = new CvxAttributeProperty(pDescription, entry.pszName.String(), entry.type,
                                                   entry.usage, entry.id, entry.count);
        AddChildren(pProperty, entry.children);
    }
}

CvxAttributeDescription* RegisterAttributeTable(const SvxAttributeTable& table,
                                                PvxAttributeFactory pfnFactory, CvxModule* pModule)
{
    // The registry owns the description from here; the description owns its properties.
    auto* pDescription =
        new CvxAttributeDescription(CvxString(table.pszPath), CvxString(table.pszName),
                                    CvxString(table.pszTag), table.usage, pfnFactory, pModule, nullptr);
    // Only the description tree is built here: the table's index and the bindings in its rows are
    // not consulted. A null method function becomes an empty string.
    AddProperties(pDescription, table.properties,
                  CvxString(table.pszMethodFunction != nullptr ? table.pszMethodFunction : ""));
    return pDescription;
}

CvxAttributeComponentDescription* RegisterComponentTable(const SvxComponentTable& table,
                                                         PvxComponentFactory pfnFactory, CvxModule* pModule)
{
    auto* pDescription = new CvxAttributeComponentDescription(
        CvxString(table.pszPath), CvxString(table.pszTag), pfnFactory, pModule, nullptr);
    // A component table has no default script function, so a method row here must name its own or
    // it is bound to the default-constructed string.
    AddProperties(pDescription, table.properties);
    return pDescription;
}

void AddImplementorEntry(CvxAttributeInterfaceBase* pEntry, int32_t iOrder)
{
    // Set first, so that the description receives an entry that already carries its final ordering
    // value.
    pEntry->SetiOrder(iOrder);
    // When the attribute type has no description the entry is attached to nothing, and the caller
    // is not told.
    if (CvxAttributeDescription* pDescription = CvxAttributeDescription::TranslateID(pEntry->AttributeType()))
        pDescription->AddInterface(pEntry);
}

void RemoveAttributeDescriptionAt(const char* pszPath)
{
    RemoveEntryAt<CvxAttributeDescription>(pszPath);
}

void RemoveComponentDescriptionAt(const char* pszPath)
{
    RemoveEntryAt<CvxAttributeComponentDescription>(pszPath);
}

void RemoveImplementorAt(const char* pszPath)
{
    CvxRegistry* pRegistry = CvxCore::pRegistry();
    if (pRegistry == nullptr)
        return;
    // RemoveEntryAt does not fit here, because detaching has to happen between the lookup and the
    // delete, all three under this one lock.
    CvxRegistryWriteLock lock(pRegistry);
    auto* pEntry = pRegistry->FindAs<CvxAttributeInterfaceBase>(CvxString(pszPath));
    if (pEntry == nullptr)
        return;
    // A description that outlives its entry must not keep pointing at it.
    if (CvxAttributeDescription* pDescription = CvxAttributeDescription::TranslateID(pEntry->AttributeType()))
        pDescription->RemoveInterface(pEntry);
    // Must stay last: both the type lookup and RemoveInterface above still use the entry.
    delete pEntry;
}

} // namespace Quillomere
