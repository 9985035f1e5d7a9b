// What the reader tests read from a node's event table: the table and an event's current value by name.
#pragma once

#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include "Core/base/ustring.h"
#include "Core/model/entity.h"

namespace Quillomere::Test
{

// The entity's event table, or null (also for a null entity).
inline CvxAttrEventInfo* EventsOf(const CvxEntity* pEntity)
{
    return CvxAttrEventInfo::FindOn(pEntity);
}

// The current value of the named event; a value-initialised T when there is no such event.
template <class T>
T ValueOf(CvxEntity* pEntity, const char16_t* pszEvent)
{
    T value{};
    CvxAttrEventInfo* pTable = EventsOf(pEntity);
    CvxVRMLEvent* pEvent = pTable != nullptr ? pTable->FindEvent(CvxString(pszEvent)) : nullptr;
    if (pEvent != nullptr)
        pEvent->GetValue(&value, sizeof(T));
    return value;
}

} // namespace Quillomere::Test
