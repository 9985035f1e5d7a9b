// The geometry interfaces: vertices, normals, texture coordinates, per-vertex colours, facets and cull hints.
#include "Core/geominterfaces.h"

namespace Quillomere
{

namespace
{

constexpr SvxInterfaceMethod kVertexMethods[] = {{"NumVertices"}, {"Vertices"}};
constexpr SvxInterfaceMethod kNormalMethods[] = {{"NumNormals"}, {"Normals"}};
constexpr SvxInterfaceMethod kTexCoordMethods[] = {{"NumCoordinates"}, {"Coordinates"}};
constexpr SvxInterfaceMethod kColorMethods[] = {{"NumColors"}, {"Colors"}, {"ColorChanged"}};
constexpr SvxInterfaceMethod kCullHintMethods[] = {{"Intersects"}};

const SvxInterfaceTable kVertexTable{"Vertex", kVertexMethods};
const SvxInterfaceTable kNormalTable{"Normal", kNormalMethods};
const SvxInterfaceTable kTexCoordTable{"TexCoord", kTexCoordMethods};
const SvxInterfaceTable kColorTable{"Color", kColorMethods};
// The facet functions exist for scripts all the same; the description lists no methods.
const SvxInterfaceTable kFacetTable{"Facet", {}};
const SvxInterfaceTable kCullHintTable{"CullHint", kCullHintMethods};

} // namespace

VX_DEFINE_STANDARD_INTERFACE(CvxVertexInterface, kVertexTable)
VX_DEFINE_STANDARD_INTERFACE(CvxNormalInterface, kNormalTable)
VX_DEFINE_STANDARD_INTERFACE(CvxTexCoordInterface, kTexCoordTable)
VX_DEFINE_STANDARD_INTERFACE(CvxColorInterface, kColorTable)
VX_DEFINE_STANDARD_INTERFACE(CvxFacetInterface, kFacetTable)
VX_DEFINE_STANDARD_INTERFACE(CvxCullHintInterface, kCullHintTable)

} // namespace Quillomere
