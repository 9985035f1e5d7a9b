// The converters of property bindings: the parts that need the world of an attribute.
#include "Core/model/propconverters.h"

#include "Core/model/world.h"

namespace Quillomere
{

CvxEntityID CvxInOwnWorld::Get(const CvxAttribute& owner, const int32_t& id)
{
    const CvxWorld* pWorld = owner.World();
    return CvxEntityID(pWorld != nullptr ? pWorld->ID() : 0, id);
}

} // namespace Quillomere
