// What the reader tests read from a node's attributes: an attribute by its description's path, and one of
// its properties as a number.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"

#include <cmath>

namespace Quillomere::Test
{

// The node's attribute of that description, with the ID path of its property; null when there is none.
inline CvxAttribute* AttributeOf(const CvxEntity* pNode, const char16_t* pszDescription,
                                 const char16_t* pszProperty, CvxContiguousArray<int32_t>& ids)
{
    const auto* pDescription =
        dynamic_cast<const CvxAttributeDescription*>(CvxCore::Registry().Find(CvxString(pszDescription)));
    CvxAttribute* pAttribute =
        pNode != nullptr && pDescription != nullptr ? pNode->FindAttributeType(pDescription->ID()) : nullptr;
    if (pAttribute != nullptr)
        pDescription->GetPropertyValueID(ids, CvxString(pszProperty));
    return pAttribute;
}

// The property of the node's attribute of that description as a number (NaN when there is none).
inline double NumberOf(const CvxEntity* pNode, const char16_t* pszDescription, const char16_t* pszProperty,
                       bool fInt)
{
    CvxContiguousArray<int32_t> ids;
    CvxAttribute* pAttribute = AttributeOf(pNode, pszDescription, pszProperty, ids);
    if (pAttribute == nullptr)
        return std::nan("");
    if (fInt)
    {
        CvxPropertyValueInt value(0);
        pAttribute->GetPropertyValue(ids.Data(), &value);
        return value.Int();
    }
    CvxPropertyValueFloat value(0.0f);
    pAttribute->GetPropertyValue(ids.Data(), &value);
    return value.Float();
}

} // namespace Quillomere::Test
