// The Direct3D drawing path of the DirectDraw device, which has no Direct3D device to draw through.
#include "Renderer/ddrawdevice.h"

namespace Quillomere
{

// No mode selects the Direct3D path: the device falls back to its software modes.
void CvxMultiDevice::DrawPolygonDirect3D(int32_t, const D3DTLVERTEX*, uint32_t) {}

} // namespace Quillomere
