// Clipping one edge against the view pyramid |x| <= w, |y| <= w, w >= 0, in view space (x, y and the clip
// depth w).
#pragma once

#include <cstdint>

namespace Quillomere
{

struct ClipVertex
{
    int32_t x = 0, y = 0, w = 0;
    bool operator==(const ClipVertex&) const = default;
};

// The pyramid outcode of a point: the bits of TransformedVertex's outcodes (right, left, above, below,
// behind).
uint8_t PyramidOutcode(const ClipVertex& v);

// Clips the edge between a and b in place: end a against each plane it lies outside of, in the order x = -w,
// x = w, y = -w, y = w, w = 0, then end b the same way; every cut point lies on the edge (products first,
// divisions truncating towards zero) with the plane's own coordinate set exactly onto the plane. False when
// the edge lies wholly outside.
bool ClipEdge(ClipVertex& a, ClipVertex& b);

} // namespace Quillomere
