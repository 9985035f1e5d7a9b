// What the node attributes of the library share: their descriptions built from property tables, the "Name"
// and "Entity" properties every one of them lists first, and the bound that keeps their growing lists finite.
#pragma once

#include "Core/base/ustring.h"
#include "Core/model/description.h"

#include <cstdint>
#include <new>
#include <span>

namespace Quillomere
{

// One property of a node attribute's description.
struct SvxNodeAttrProperty
{
    const char16_t* pszName;
    int32_t type;
    int32_t usage;
    int32_t id;
    int32_t count;
};

// "Name" (a string) and "Entity" (the read-only entity reference), neither saved: the first two properties
// of every node attribute.
inline constexpr SvxNodeAttrProperty kNodeNameProperty = {u"Name", evxPropString, evxUsageNotSaved, -29, 1};
inline constexpr SvxNodeAttrProperty kNodeEntityProperty = {u"Entity", evxPropEntityRef | evxPropReadOnly,
                                                            evxUsageNotSaved, -20, 1};

// A new description at the path, owned by the library's module in no world, with the properties in table
// order (a property with sub-properties is added by the caller afterwards).
CvxAttributeDescription* NewNodeAttrDescription(const char16_t* pszPath, const char16_t* pszName,
                                                const char16_t* pszShortName, PvxAttributeFactory pfnFactory,
                                                std::span<const SvxNodeAttrProperty> properties);
// A new attribute of class A on the owner: the descriptions' factory, null when memory cannot be had.
template <class A>
CvxAttribute* NewNodeAttribute(CvxEntity* pOwner)
{
    try
    {
        return new A(pOwner);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

// Adds one property.
CvxAttributeProperty* AddNodeAttrProperty(CvxDescription* pDescription, const SvxNodeAttrProperty& property);

// The index of an element a property path names, checked before a list grows to hold it: -1 (the count) and
// 0 or more up to the most elements a node list holds pass; any other negative index gives -2 (touch
// nothing); beyond the bound, XvxPropertyValueIndex for the property.
int32_t NodeListIndex(int32_t i, int32_t idProperty);

} // namespace Quillomere
