// The entity a graph node or attribute is, for the walks that meet every node of a world.
#pragma once

#include "Core/model/entity.h"

namespace Quillomere
{

// The node as an entity, or null, by the node's own answer (no walk of the class hierarchy).
inline CvxEntity* EntityOf(CvxDAGNode* pNode) noexcept
{
    return NodeCast<CvxEntity>(pNode);
}

} // namespace Quillomere
