// libFuzzer target of the world and shape loaders: any bytes as a world block are indexed or refused with one
// line, and an indexed world's tree is whole: every object's parents end at the top within the depth limit,
// edits keep it so, motion steps it, and nothing reads or writes outside the block (AddressSanitizer watches
// the arena's pages).
#include "Engine/block.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/motion.h"
#include "Engine/shapes.h"
#include "Engine/world.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Quillomere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t cSize)
{
    static EngineState* pState = new EngineState(256 * 1024 * 1024);
    EngineState& state = *pState;
    if (cSize > 1 << 20)
        return 0;
    EAddr world = EngineAlloc(state.arena, static_cast<uint32_t>(cSize));
    if (world == kNullAddr)
        std::abort();
    std::memcpy(state.arena.Host(world), pData, cSize);
    state.world.block = world;
    state.world.cbData = static_cast<uint32_t>(cSize);
    int32_t r = InitWorld(state, world, static_cast<uint32_t>(cSize));
    if (r != kEngineOk)
    {
        if (state.strError.empty() || state.strError.find('\n') != std::string::npos || state.ObjectHead(0))
            std::abort();
    }
    else
    {
        uint32_t cObjects = 0;
        for (uint32_t n = 0; n < kObjectLimit; ++n)
        {
            EAddr head = state.ObjectHead(n);
            if (head == kNullAddr)
                continue;
            ++cObjects;
            if (head < world || head + ObjectHead::kMinLength > world + cSize)
                std::abort();
            if (ObjectDepth(state, head) < 0)
                std::abort();
            for (int k = 1; k <= state.HighestSubRecord(n); ++k)
                if (EAddr sub = state.SubRecord(n, k))
                    ResetObjectProgram(state, sub);
            FindWorldChunk(state, static_cast<uint16_t>(n), kNameHead);
        }
        // Move a few objects about; the tree must stay whole and index again.
        for (uint32_t n = 1; n < kObjectLimit && cObjects > 1; n += 97)
        {
            EAddr head = state.ObjectHead(n);
            if (!head)
                continue;
            LinkObjectUnder(state, head, state.ObjectHead(pData[n % cSize] % 8));
            if (ObjectDepth(state, head) < 0)
                std::abort();
        }
        if (BuildObjectIndex(state, world, static_cast<uint32_t>(cSize)) != kEngineOk)
            std::abort();
        // Two frames of motion: drives, collisions, spins, cels and viewpoint paths read only the records
        // they find inside their chunks.
        static EngineMotion* pMotion = new EngineMotion(state);
        if (state.views.aWindows[0] == kNullAddr)
            state.SetDefaultConfiguration(320, 200);
        state.views.uRunMode = kRunModeRunning;
        for (int frame = 0; frame < 2; ++frame)
            pMotion->RunMotion(state.ObjectHead(0));
        if (ObjectDepth(state, state.ObjectHead(0)) < 0)
            std::abort();
    }
    // The same bytes as a sprite block: every image is checked against them.
    for (uint32_t n = 0, c = SpriteImageCount(pData, cSize); n < c && n < 4096; ++n)
    {
        SpriteImage image;
        std::string strError;
        if (ReadSpriteImage(pData, cSize, n, image, strError) &&
            uint64_t{image.offPixels} + uint64_t{image.cx} * image.cy > cSize)
            std::abort();
    }
    // And as a shape block: a block that passes the check gives a table whose lists lie inside it and whose
    // polygons name their own points.
    std::string strShapeError;
    if (CheckShapeBlock(pData, cSize, strShapeError))
    {
        state.world.shapes = world;
        state.world.cbShapes = static_cast<uint32_t>(cSize);
        if (BuildShapeTable(state) != kEngineOk)
            std::abort();
        for (int32_t n = 0; n <= kShapeLast; ++n)
        {
            EAddr points = ShapePoints(state, n), polygons = ShapePolygons(state, n);
            if (points == kNullAddr)
                break;
            if (!state.arena.Contains(points, LoadU16(state.arena.Host(points) + 2)))
                std::abort();
            if (polygons == kNullAddr)
                continue;
            const uint8_t* pb = state.arena.Host(polygons);
            uint32_t cPoints = LoadU16(state.arena.Host(points) + 4);
            for (uint32_t i = 0, off = 6, c = LoadU16(pb + 4); i < c; ++i)
            {
                for (uint32_t k = 0; k < pb[off]; ++k)
                    if (LoadU16(pb + off + 4 + 2 * k) >= cPoints)
                        std::abort();
                off += 4 + 2 * pb[off];
            }
        }
        state.world.shapes = kNullAddr;
        state.world.cbShapes = 0;
        BuildShapeTable(state);
    }
    else if (strShapeError.empty())
        std::abort();
    ClearObjectIndex(state);
    EngineFree(state.arena, world);
    state.world.block = kNullAddr;
    return 0;
}
