// The entity a graph node or attribute is, for the walks that meet every node of a world.
#pragma once

#include "Core/model/entity.h"

#include <typeinfo>

namespace Quillomere
{

// The node as an entity, or null. Nearly every entity is a plain CvxEntity, which is told by its exact type
// without walking the class hierarchy.
inline CvxEntity* EntityOf(CvxDAGNode* pNode) noexcept
{
    if (pNode == nullptr)
        return nullptr;
    return typeid(*pNode) == typeid(CvxEntity) ? static_cast<CvxEntity*>(pNode)
                                               : dynamic_cast<CvxEntity*>(pNode);
}

} // namespace Quillomere
