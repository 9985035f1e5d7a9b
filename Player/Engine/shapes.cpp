// The shape table and the check of shape blocks.
#include "Engine/shapes.h"

#include "Engine/block.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/world.h"
#include "Engine/worldbuilder.h"

#include <cstring>

namespace Quillomere
{

namespace
{
// The number of points of a point list that fits its chunk, or -1 with the fault.
int32_t CheckPoints(const uint8_t* pbChunk, uint16_t cb, std::string& strFault)
{
    // The point count at 4 and the frame count at 6 must lie inside the chunk before they are
    // read.
    if (cb < 8)
    {
        strFault = "its point list is shorter than its 8-byte head";
        return -1;
    }
    uint32_t cPoints = LoadU16(pbChunk + 4);
    uint32_t cFrames = LoadU16(pbChunk + 6);
    uint32_t off = 8;
    for (uint32_t i = 0; i < cPoints; ++i)
    {
        // Two checks are needed per point: this one covers the flag word about to be read, the
        // later one the coordinates whose number depends on that word.
        if (off + 2 > cb)
        {
            strFault = "point " + std::to_string(i) + " runs past its point list";
            return -1;
        }
        uint16_t uFlags = LoadU16(pbChunk + off);
        // With bit 0x8000 set, a point carries one coordinate triple per frame, and a frame count
        // of 0 is taken as 1. With three frames such a point takes 2 + 3 * 6 = 20 bytes, an
        // ordinary one 8.
        uint32_t cTriples = (uFlags & 0x8000) ? (cFrames ? cFrames : 1) : 1;
        off += 2 + 6 * cTriples;
        if (off > cb)
        {
            strFault = "point " + std::to_string(i) + " runs past its point list";
            return -1;
        }
    }
    // Bytes left over after the last point are accepted.
    return static_cast<int32_t>(cPoints);
}

// Checks that the polygons fit their chunk and refer to existing points. The count comes from the
// shape's point list, which therefore has to be checked first.
bool CheckPolygons(const uint8_t* pbChunk, uint16_t cb, int32_t cPoints, std::string& strFault)
{
    if (cb < 6)
    {
        strFault = "its polygon list is shorter than its head";
        return false;
    }
    uint32_t c = LoadU16(pbChunk + 4);
    uint32_t off = 6;
    for (uint32_t i = 0; i < c; ++i)
    {
        if (off + 4 > cb)
        {
            strFault = "polygon " + std::to_string(i) + " runs past its polygon list";
            return false;
        }
        // A polygon is a 4-byte head, whose first byte is the corner count, followed by one u16
        // point number per corner; four corners take 12 bytes.
        uint32_t cCorners = pbChunk[off];
        if (off + 4 + 2 * cCorners > cb)
        {
            strFault = "polygon " + std::to_string(i) + " runs past its polygon list";
            return false;
        }
        for (uint32_t k = 0; k < cCorners; ++k)
        {
            uint16_t uPoint = LoadU16(pbChunk + off + 4 + 2 * k);
            // Point numbers count from 0, so with 8 points the highest valid one is 7.
            if (static_cast<int32_t>(uPoint) >= cPoints)
            {
                strFault = "polygon " + std::to_string(i) + " names point " + std::to_string(uPoint) +
                           " of " + std::to_string(cPoints);
                return false;
            }
        }
        off += 4 + 2 * cCorners;
    }
    return true;
}

// Walks the groups of a checked shape block: calls f(shape number, chunk) for each of its chunks.
template <typename F>
void ForEachShapeChunk(const uint8_t* pb, size_t cb, F f)
{
    ChunkWalker walker(pb, cb, kBlockHeaderSize);
    ChunkInfo chunk;
    // Each point list starts a new shape, so the first one makes n 0. Chunks ahead of it find n at
    // -1 and are not passed to f.
    int32_t n = -1;
    while (walker.Next(chunk))
    {
        if (chunk.type == kShapePoints)
            ++n;
        // A false result from f ends the walk early.
        if (n >= 0 && !f(n, chunk))
            return;
    }
}
} // namespace

bool CheckShapeBlock(const uint8_t* pb, size_t cb, std::string& strError)
{
    // The general block check comes first, since the chunk walk below relies on a sound chunk
    // structure.
    if (!CheckBlock(pb, cb, strError))
        return false;
    // Lives outside the callback so that the count from a shape's point list is still there when
    // its polygon chunk arrives.
    int32_t cPoints = 0;
    bool bOk = true;
    ForEachShapeChunk(pb, cb,
                      [&](int32_t n, const ChunkInfo& chunk)
                      {
                          std::string strFault;
                          const uint8_t* pbChunk = pb + chunk.off;
                          if (n > kShapeLast)
                              strFault = "the block holds more than 5001 shapes";
                          else if (chunk.type == kShapePoints)
                              cPoints = CheckPoints(pbChunk, chunk.cb, strFault);
                          else if (chunk.type == kShapePolygons)
                              CheckPolygons(pbChunk, chunk.cb, cPoints, strFault);
                          else if (chunk.type == kShapeFacetRefs &&
                                   (chunk.cb < 6 || 6u + 2u * LoadU16(pbChunk + 4) > chunk.cb))
                              strFault = "its facet references run past their chunk";
                          // The fault text, not the return values of the check functions, decides
                          // here; the first fault found ends the walk and is the one reported.
                          if (strFault.empty())
                              return true;
                          strError = "shape " + std::to_string(n) + ": " + strFault;
                          bOk = false;
                          return false;
                      });
    if (bOk)
    {
        // Chunks before the first point list belong to no shape.
        ChunkWalker walker(pb, cb, kBlockHeaderSize);
        ChunkInfo chunk;
        // The walk above skips such leading chunks silently, so they need this separate test. A
        // block without any chunks passes it.
        if (walker.Next(chunk) && chunk.type != kShapePoints)
        {
            strError = "the first chunk (type " + std::to_string(chunk.type) + ") is not a point list";
            return false;
        }
    }
    return bOk;
}

namespace
{
// A cube of eight points and six faces in colour 1, for worlds without shapes.
ByteVector DefaultShapeBlock()
{
    WorldBuilder wb;
    ShapeSpec cube;
    // Bits 0, 1 and 2 of the point number choose the sign of x, y and z: point 5 (binary 101) is
    // (16384, -16384, 16384).
    for (int i = 0; i < 8; ++i)
        cube.points.push_back({static_cast<int16_t>(i & 1 ? 16384 : -16384),
                               static_cast<int16_t>(i & 2 ? 16384 : -16384),
                               static_cast<int16_t>(i & 4 ? 16384 : -16384)});
    // The four corners of a face share one bit value; 0, 2, 3 and 1 all have bit 2 clear and so
    // form the side at z = -16384.
    for (const auto& face : std::vector<std::vector<uint16_t>>{
             {0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}})
        cube.polygons.push_back({face, 1});
    wb.Shape(cube);
    return wb.ShapeBlock();
}
} // namespace

// Fills the table that maps shape numbers to chunk addresses. Table and built-in cube are
// allocated on first use and kept, so later calls refill the same memory. The world's shape block
// must have passed CheckShapeBlock, because its shape numbers index the table here without a
// further range test.
int32_t BuildShapeTable(EngineState& state)
{
    ViewState& v = state.views;
    if (v.shapeTable == kNullAddr)
    {
        v.shapeTable = EngineAlloc(state.arena, kShapeEntries * kShapeEntry);
        if (v.shapeTable == kNullAddr)
            return kEngineNoMemory;
    }
    // Wipes the addresses of an earlier fill, so that shapes the present block lacks, or chunks a
    // shape lacks, read as 0.
    std::memset(state.arena.Host(v.shapeTable), 0, kShapeEntries * kShapeEntry);
    if (v.defaultShapes == kNullAddr)
    {
        ByteVector ab = DefaultShapeBlock();
        v.defaultShapes = EngineAlloc(state.arena, static_cast<uint32_t>(ab.size()));
        if (v.defaultShapes == kNullAddr)
            return kEngineNoMemory;
        std::memcpy(state.arena.Host(v.defaultShapes), ab.data(), ab.size());
        v.cbDefaultShapes = static_cast<uint32_t>(ab.size());
    }
    auto fill = [&](EAddr block, uint32_t cb, bool bDefaultOnly)
    {
        ForEachShapeChunk(state.arena.Host(block), cb,
                          [&](int32_t n, const ChunkInfo& chunk)
                          {
                              // Entry 0 is the default shape, so the world's shape n goes into
                              // entry n + 1. A default-only fill stops at the block's second
                              // shape.
                              int32_t iEntry = bDefaultOnly ? 0 : n + 1;
                              if (bDefaultOnly && n > 0)
                                  return false;
                              uint8_t* pbEntry = state.arena.Host(v.shapeTable) +
                                                 kShapeEntry * static_cast<uint32_t>(iEntry);
                              // Point list, facet references and polygons are stored at 0, 4 and 8
                              // of the entry; 12 stands for chunk types that are not recorded. If
                              // a shape has two chunks of one recorded type, the later address
                              // replaces the earlier.
                              uint32_t offField = chunk.type == kShapePoints      ? 0
                                                  : chunk.type == kShapeFacetRefs ? 4
                                                  : chunk.type == kShapePolygons  ? 8
                                                                                  : 12;
                              if (offField < 12)
                                  StoreU32(pbEntry + offField, block + chunk.off);
                              return true;
                          });
    };
    // The cube becomes the default when the engine flag asks for it or when the world brings no
    // shapes; the world's numbered entries are filled in either case.
    bool bBuiltIn = (state.uEngineFlags & kEngineFlagDefaultShape) || state.world.shapes == kNullAddr;
    if (bBuiltIn)
        fill(v.defaultShapes, v.cbDefaultShapes, true);
    if (state.world.shapes != kNullAddr)
    {
        fill(state.world.shapes, state.world.cbShapes, false);
        if (!bBuiltIn)
        {
            // The default entry is the block's first chunk as a point list, without facet tables.
            uint8_t* pbDefault = state.arena.Host(v.shapeTable);
            // The first chunk lies directly behind the block header, and CheckShapeBlock accepts
            // no other type than a point list there.
            StoreU32(pbDefault, state.world.shapes + kBlockHeaderSize);
            StoreU32(pbDefault + 4, kNullAddr);
            StoreU32(pbDefault + 8, kNullAddr);
        }
    }
    return kEngineOk;
}

namespace
{
EAddr ShapeField(const EngineState& state, int32_t n, uint32_t offField)
{
    // The range is tested before the table is indexed; a number outside it, or a table not built
    // yet, gives a null address.
    if (n < kShapeFirst || n > kShapeLast || state.views.shapeTable == kNullAddr)
        return kNullAddr;
    // Adds the same 1 as BuildShapeTable, stepping over the default entry: shape 0 is read from
    // entry 1.
    return LoadU32(state.arena.Host(state.views.shapeTable) + kShapeEntry * static_cast<uint32_t>(n + 1) +
                   offField);
}
} // namespace

EAddr ShapePoints(const EngineState& state, int32_t n)
{
    // The offsets passed here and in the two functions below must match those BuildShapeTable
    // stores at.
    return ShapeField(state, n, 0);
}
EAddr ShapeFacetRefs(const EngineState& state, int32_t n)
{
    // Reads as 0 for a shape that has no facet reference chunk.
    return ShapeField(state, n, 4);
}
EAddr ShapePolygons(const EngineState& state, int32_t n)
{
    return ShapeField(state, n, 8);
}

} // namespace Quillomere
