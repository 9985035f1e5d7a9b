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

} // namespace Quillomere
