// The descriptions of node attributes, and the index check of their lists.
#include "VRMLNodes/nodeattribute.h"

#include "VRMLNodes/vrmlevent.h"
#include "VRMLNodes/vrmlvalues.h"

#include <cstdint>

namespace Quillomere
{

// Builds an attribute description from a table of property rows and checks list indices before a
// list grows. Each row becomes a property constructed on the description, in table order.
CvxAttributeDescription* NewNodeAttrDescription(const char16_t* pszPath, const char16_t* pszName,
                                                const char16_t* pszShortName, PvxAttributeFactory pfnFactory,
                                                std::span<const SvxNodeAttrProperty> properties)
{
    auto* pDescription =
        new CvxAttributeDescription(CvxString(pszPath), CvxString(pszName), CvxString(pszShortName),
                                    pfnFactory, pVRMLNodesModule(), nullptr);
    for (const SvxNodeAttrProperty& property : properties)
        AddNodeAttrProperty(pDescription, property);
    return pDescription;
}

CvxAttributeProperty* AddNodeAttrProperty(CvxDescription* pDescription, const SvxNodeAttrProperty& property)
{
    return new CvxAttributeProperty(pDescription, CvxString(property.pszName), property.type, property.usage,
                                    property.id, property.count);
}

int32_t NodeListIndex(int32_t i, int32_t idProperty)
{
    if (i < -1)
        return -2;
    // The check takes a count, so index 4 asks for 5 elements. INT32_MAX is passed unchanged
    // because adding 1 would overflow a signed integer. The call's result is dropped; it is made
    // only for its refusal of counts that are too large.
    if (i >= 0)
        CheckedVRMLCount(i == INT32_MAX ? i : i + 1, kVRMLMaxElements, idProperty);
    return i;
}

} // namespace Quillomere
