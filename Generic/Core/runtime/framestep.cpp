// The frame step: the updatable attributes of a world, then its update point.
#include "Core/runtime/framestep.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attribute.h"
#include "Core/model/core.h"
#include "Core/model/interface.h"
#include "Core/model/poi.h"
#include "Core/model/world.h"

#include <cstdint>

namespace Quillomere
{

void StepWorldFrame(CvxWorld* pWorld, double dNow)
{
    UpdateWorldAttributes(pWorld, dNow);
    RaiseWorldUpdate(pWorld);
}

void UpdateWorldAttributes(CvxWorld* pWorld, double dNow)
{
    if (pWorld == nullptr)
        return;
    // The table, not the entity graph: an entity derived from a template sees the template's attributes,
    // which a walk over entities would update once for every entity that sees them.
    const int32_t cSlots = CvxUpdatableInterface::Type() > 0 ? pWorld->cAttributeSlots() : 0;
    for (int32_t id = 1; id < cSlots; ++id)
    {
        CvxAttribute* pAttribute = pWorld->FindAttribute(id);
        if (CvxUpdatableInterface* pUpdatable =
                CvxAttributeInterface<CvxUpdatableInterface>::Resolve(pAttribute))
            pUpdatable->Update(dNow, nullptr);
    }
}

void RaiseWorldUpdate(CvxWorld* pWorld)
{
    if (pWorld == nullptr)
        return;
    if (CvxWorld::CvxPoint* pPoint = pWorld->pOnUpdate())
    {
        int32_t iResult = 0;
        pPoint->Raise(pWorld, iResult);
    }
}

} // namespace Quillomere
