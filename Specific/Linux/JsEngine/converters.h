// The event converters keyed by the event's type ID: the script object bound to a field or eventOut of the
// Script node, an event's value as a variant, and a variant written into an event for the browser to send.
#pragma once

#include "Automation/dispatch.h"

namespace Quillomere
{

class CvxVRMLEvent;

// Fills the three maps from the event classes' type IDs, which the VRML library must have assigned. Again
// (a second load) it changes nothing.
void RegisterValueConverters();
// A new script object bound to the field or eventOut, with one reference for the caller; XvxTypeMismatch for
// an event whose type has no maker.
IvxDispatch* MakeBoundValue(CvxVRMLEvent* pEvent);
// The eventIn's, eventOut's or exposedField's current value as the script receives it; XvxTypeMismatch for
// a type without a getter.
CvxVariant GetEventVariant(CvxVRMLEvent* pEvent);
// The value converted to the eventIn's or exposedField's type and set for the script; XvxTypeMismatch when it
// does not convert, and the event is untouched.
void SetEventVariant(CvxVRMLEvent* pEvent, const CvxVariant& value);

} // namespace Quillomere
