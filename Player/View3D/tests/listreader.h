// Test support: the polygon records of a built display list, in drawing order, and small worlds of box
// shapes.
#pragma once

#include "Engine/bytes.h"
#include "Engine/enginestate.h"
#include "Engine/headlessengine.h"
#include "Engine/worldbuilder.h"
#include "View3D/view3d.h"
#include "View3D/viewbinding.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Quillomere::Testing
{

struct Record
{
    uint16_t uNode = 0; // the object number of the node
    uint16_t uColour = 0;
    uint8_t uFlags = 0;
    uint8_t uShade = 0;
    uint16_t uCount = 0; // as stored, with the window-filling bit
    std::vector<std::pair<int16_t, int16_t>> points;
};

inline void ReadNodes(const EngineState& s, EAddr node, std::vector<Record>& out, int depth = 0)
{
    const uint32_t V = static_cast<uint32_t>(std::max<int16_t>(s.views.iVertexSize, 4));
    for (int guard = 0; node && guard < 10000 && depth < 70; ++guard)
    {
        const uint8_t* pbN = s.arena.Host(node);
        EAddr at = node + LoadU16(pbN + NodeField::kFirstCommand);
        while (LoadU16(s.arena.Host(at)) != kNodeEndMark)
        {
            const uint8_t* pbC = s.arena.Host(at);
            uint16_t cb = LoadU16(pbC + 2);
            if (cb < 4)
            {
                ADD_FAILURE() << "a command of length " << cb;
                return;
            }
            if (LoadU16(pbC) == kCommandPolygons)
            {
                uint32_t off = 6;
                for (uint32_t r = 0; r < LoadU16(pbC + 4) && off + 6 <= cb; ++r)
                {
                    Record rec;
                    rec.uNode = LoadU16(pbN + NodeField::kObjectNumber);
                    rec.uColour = LoadU16(pbC + off);
                    rec.uFlags = pbC[off + 2];
                    rec.uShade = pbC[off + 3];
                    rec.uCount = LoadU16(pbC + off + 4);
                    for (uint32_t i = 0; i < (rec.uCount & 0x7FFFu); ++i)
                        rec.points.emplace_back(LoadI16(pbC + off + 6 + V * i),
                                                LoadI16(pbC + off + 8 + V * i));
                    off += 6 + V * (rec.uCount & 0x7FFFu);
                    out.push_back(rec);
                }
            }
            at += cb;
        }
        if (EAddr child = LoadU32(pbN + NodeField::kChild))
            ReadNodes(s, child, out, depth + 1);
        node = LoadU32(pbN + NodeField::kNext);
    }
}

inline std::vector<Record> Records(const EngineState& s)
{
    std::vector<Record> out;
    ReadNodes(s, s.views.displayList, out);
    return out;
}

// The unit box's corners as 14-bit fractions: corner index bit 4 x, bit 2 y, bit 1 z.
inline ShapeSpec BoxShape(const std::string& strName, bool bInward)
{
    ShapeSpec shape;
    shape.strName = strName;
    for (int i = 0; i < 8; ++i)
        shape.points.push_back({static_cast<int16_t>(i & 4 ? 16384 : 0),
                                static_cast<int16_t>(i & 2 ? 16384 : 0),
                                static_cast<int16_t>(i & 1 ? 16384 : 0)});
    // Near, far, left, right, bottom, top; counter-clockwise from outside, colours 1..6.
    shape.polygons = {{{0, 4, 6, 2}, 1}, {{1, 3, 7, 5}, 2}, {{1, 0, 2, 3}, 3},
                      {{4, 5, 7, 6}, 4}, {{0, 1, 5, 4}, 5}, {{2, 6, 7, 3}, 6}};
    if (bInward)
        for (auto& p : shape.polygons)
            std::reverse(p.first.begin(), p.first.end());
    return shape;
}

// A block set written to a temporary folder and removed with the object.
struct TempWorld
{
    std::filesystem::path folder;
    TempWorld(const std::string& strName, WorldBuilder& world)
    {
        folder =
            std::filesystem::temp_directory_path() / ("view3d_" + strName + "_" + std::to_string(::getpid()));
        std::string strError;
        bOk = world.WriteSet(folder.string(), strError);
        strWhy = strError;
    }
    ~TempWorld() { std::filesystem::remove_all(folder); }
    bool bOk = false;
    std::string strWhy;
};

// A headless engine with the view pipeline bound, for one world.
struct ViewRun
{
    HeadlessEngine engine;
    ViewEngineBinding view{engine.State()};
    // Opens the world and runs n frames; the error text, empty when all went well.
    std::string Run(const TempWorld& world, uint32_t cFrames = 1)
    {
        if (!world.bOk)
            return world.strWhy;
        if (engine.Open(world.folder.string()) != 0)
            return engine.Error();
        engine.RunFrames(cFrames);
        return {};
    }
    uint8_t Pixel(int x, int y)
    {
        return engine.Display().Presented()[static_cast<size_t>(y) * engine.Display().Width() + x];
    }
};

} // namespace Quillomere::Testing
