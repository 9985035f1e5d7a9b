// The shape table: each shape of the shape block by number, with its point list, facet references and
// polygon list checked against one another when the block loads.
#pragma once

#include "Engine/enginestate.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

// Shape numbers run from -1 (the default shape) to 5000.
inline constexpr int32_t kShapeFirst = -1;
inline constexpr int32_t kShapeLast = 5000;
inline constexpr uint32_t kShapeEntries = kShapeLast - kShapeFirst + 1;
// A table entry: u32 addresses of the point list, the facet references and the polygon list (0 none).
inline constexpr uint32_t kShapeEntry = 12;
inline constexpr uint32_t kEngineFlagDefaultShape = 0x4000;

// Checks a shape block's bytes: every group starts with a point list whose entries fit its chunk, a polygon
// list's entries fit theirs and name points of their own shape, facet references fit, and there are at most
// 5001 shapes. False with "shape N: fault" in strError.
bool CheckShapeBlock(const uint8_t* pb, size_t cb, std::string& strError);

// Builds the table from the loaded (and checked) shape block, and the default entry -1: the engine's
// built-in shape under EngineFlags 0x4000 or when there is no shape block, else the block's first chunk as
// point list without facet tables. 0, or kEngineNoMemory.
int32_t BuildShapeTable(EngineState& state);

// A shape's lists, or null: numbers outside -1..5000 and shapes the block does not have give null.
EAddr ShapePoints(const EngineState& state, int32_t n);
EAddr ShapeFacetRefs(const EngineState& state, int32_t n);
EAddr ShapePolygons(const EngineState& state, int32_t n);

} // namespace Quillomere
