// The software rasteriser of the DirectDraw device: the polygon set-up that hands spans to the span table,
// and the general span routine and pixel writer every table entry starts with.
#include "Renderer/ddrawdevice.h"

namespace Quillomere
{

// Scan conversion is not part of the device yet: the back buffer, its depth buffer, the tables and the
// frame's marks are kept as the rasteriser needs them, but polygons leave no pixels.
void CvxMultiDevice::RasterisePolygon(int32_t, const SvxFacetPoint*, uint32_t, int32_t) {}

void SpanGeneral(CvxMultiDevice&) {}

void WritePixelGeneral(CvxMultiDevice&, uint8_t*, int32_t, int32_t, int32_t) {}

} // namespace Quillomere
