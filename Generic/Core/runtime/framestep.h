// The frame step: what a host runs once per frame to move a world on in time.
#pragma once

namespace Quillomere
{

class CvxWorld;

// Brings every updatable attribute of the world up to the time (Update with that time, in the order of the
// attributes' IDs, each once however many entities see it), then raises the world's "POI/World/OnUpdate", by
// which the world's listeners (the VRML browser among them) deliver what those updates raised. Attributes
// made by an update wait for the next frame; attributes deleted by one are skipped. Nothing for a null world.
void StepWorldFrame(CvxWorld* pWorld, double dNow);

// The two halves of StepWorldFrame, for a host that raises several worlds' points after the updates: every
// updatable attribute of the world brought to the time, and the world's "POI/World/OnUpdate" raised.
void UpdateWorldAttributes(CvxWorld* pWorld, double dNow);
void RaiseWorldUpdate(CvxWorld* pWorld);

} // namespace Quillomere
