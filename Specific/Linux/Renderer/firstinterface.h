// The first implementation of an interface on an entity: the renderer reads one of each kind.
#pragma once

#include "Core/model/entity.h"
#include "Core/model/interface.h"

namespace Quillomere
{

// The first implementation of the interface I on the entity, or null (also for a null entity).
template <class I>
I* FirstInterface(const CvxEntity* pEntity)
{
    if (pEntity == nullptr)
        return nullptr;
    const SvxInterfaceIndexCount* pCount = pEntity->FindInterfaceType(I::Type());
    return pCount != nullptr && pCount->n > 0 ? pCount->Interface<I>(0) : nullptr;
}

} // namespace Quillomere
