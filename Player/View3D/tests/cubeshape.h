// The cube the view tests draw: its eight box corners as points and six faces, each counter-clockwise as
// seen from outside (front (near), back, left, right, bottom, top) in colour numbers 1 to 6.
#pragma once

#include "Engine/worldbuilder.h"

namespace Quillomere
{

inline ShapeSpec CubeShape()
{
    ShapeSpec shape;
    shape.strName = "cube";
    // Box corner index of a cube point: bit 4 x, bit 2 y, bit 1 z.
    for (int i = 0; i < 8; ++i)
        shape.points.push_back({static_cast<int16_t>(i & 4 ? 16384 : 0),
                                static_cast<int16_t>(i & 2 ? 16384 : 0),
                                static_cast<int16_t>(i & 1 ? 16384 : 0)});
    shape.polygons = {{{0, 4, 6, 2}, 1}, {{1, 3, 7, 5}, 2}, {{1, 0, 2, 3}, 3},
                      {{4, 5, 7, 6}, 4}, {{0, 1, 5, 4}, 5}, {{2, 6, 7, 3}, 6}};
    return shape;
}

} // namespace Quillomere
