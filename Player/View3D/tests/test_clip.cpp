// Clipping against the view pyramid: single edges by hand, then rooms seen from inside, whose walls reach
// behind the eye and past every side of the window.
#include "Engine/headlessengine.h"
#include "View3D/clip.h"
#include "View3D/tests/listreader.h"
#include "View3D/viewbinding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace Quillomere;
using namespace Quillomere::Testing;

TEST(ClipEdge, EndsAreCutOntoThePlanesInOrder)
{
    struct Case
    {
        const char* pszWhat;
        ClipVertex a, b;
        bool bVisible;
        ClipVertex a2, b2;
    } const aCases[] = {
        {"inside stays", {10, -20, 100}, {-30, 40, 200}, true, {10, -20, 100}, {-30, 40, 200}},
        {"x = 2w to x = 0 is cut halfway at x = w",
         {200, 0, 100},
         {0, 0, 100},
         true,
         {100, 0, 100},
         {0, 0, 100}},
        {"both right of the pyramid", {200, 0, 100}, {300, 0, 100}, false, {}, {}},
        {"across from left to right", {-300, 0, 100}, {300, 0, 100}, true, {-100, 0, 100}, {100, 0, 100}},
        // Cut onto x = -w, the end is then above the pyramid like the other end: nothing is left.
        {"past the top-left corner", {-300, 50, 100}, {50, 300, 100}, false, {}, {}},
        // From behind the eye along the view axis: the cut lands on the apex, w = 0.
        {"behind the eye on the axis", {0, 0, -100}, {0, 0, 100}, true, {0, 0, 0}, {0, 0, 100}},
        // Behind and to the side: the left cut leaves it right of the pyramid, the right cut brings it in.
        {"behind and beside", {30, 10, -100}, {30, 10, 300}, true, {30, 10, 30}, {30, 10, 300}},
        {"y = -w cut with truncation", {0, -301, 100}, {7, 0, 100}, true, {4, -100, 100}, {7, 0, 100}},
    };
    for (const Case& c : aCases)
    {
        ClipVertex a = c.a, b = c.b;
        bool bVisible = ClipEdge(a, b);
        EXPECT_EQ(bVisible, c.bVisible) << c.pszWhat;
        if (bVisible && c.bVisible)
        {
            EXPECT_EQ(a, c.a2) << c.pszWhat << ": a " << a.x << " " << a.y << " " << a.w;
            EXPECT_EQ(b, c.b2) << c.pszWhat << ": b " << b.x << " " << b.y << " " << b.w;
            EXPECT_EQ(PyramidOutcode(a), 0) << c.pszWhat;
            EXPECT_EQ(PyramidOutcode(b), 0) << c.pszWhat;
        }
    }
}

namespace
{
// A room of the inward box shape, the eye at the origin looking along +z: walls of colours 1..6 (near, far,
// left, right, bottom, top) in palette entries 10..15.
struct Room
{
    WorldBuilder world;
    explicit Room(const int32_t (&aiMin)[3], const int32_t (&aiSize)[3])
    {
        world.Shape(BoxShape("room", true));
        ObjectSpec& o = world.Add(1);
        for (int i = 0; i < 3; ++i)
        {
            o.aiPosition[i] = aiMin[i];
            o.aiSize[i] = aiSize[i];
        }
        o.subs.push_back({1, ByteVector{10, 11, 12, 13, 14, 15}});
    }
};

// The wall that the ray through window point (fx, fy) meets first in a room from (-hx, -hy, near) to (hx, hy,
// far), for the default window (320 x 200, projection scales 320 and 200, zoom one half).
uint8_t WallAt(double fx, double fy, double hx, double hy, double far)
{
    // The ray: x = (fx - 160) z / 640, y = -(fy - 100) z / 400.
    double kx = (fx - 160) / 640.0, ky = -(fy - 100) / 400.0;
    struct Hit
    {
        double z;
        uint8_t colour;
    } hits[] = {{far, 11},
                {kx < 0 ? hx / -kx : 1e18, 12},
                {kx > 0 ? hx / kx : 1e18, 13},
                {ky < 0 ? hy / -ky : 1e18, 14},
                {ky > 0 ? hy / ky : 1e18, 15}};
    return std::min_element(std::begin(hits), std::end(hits),
                            [](const Hit& a, const Hit& b) { return a.z < b.z; })
        ->colour;
}

// The wall a pixel shows, or 0 when a neighbouring pixel meets another (the edge's own pixels are shared).
uint8_t ExpectedWall(int px, int py, double hx, double hy, double far)
{
    uint8_t c = WallAt(px + 0.5, py + 0.5, hx, hy, far);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (WallAt(px + 0.5 + 1.5 * dx, py + 0.5 + 1.5 * dy, hx, hy, far) != c)
                return 0;
    return c;
}
} // namespace

TEST(ClipRoom, FarWallCoveringTheWindowBecomesAFourCornerFill)
{
    // A cube room of 8000 around the eye: every edge of the far wall lies outside the pyramid, and the view
    // axis passes through it.
    Room room({-4000, -4000, -4000}, {8000, 8000, 8000});
    TempWorld folder("roomfill", room.world);
    ViewRun run;
    run.engine.State().views.iVertexSize = 10;
    ASSERT_EQ(run.Run(folder), "");
    HeadlessEngine& engine = run.engine;
    std::vector<Record> records = Records(engine.State());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].uCount, 0x8004);
    EXPECT_EQ(records[0].uColour, 2);
    EXPECT_EQ(records[0].uShade, 11);
    using P = std::pair<int16_t, int16_t>;
    EXPECT_EQ(records[0].points, (std::vector<P>{{0, 199}, {319, 199}, {319, 0}, {0, 0}}));
    EXPECT_EQ(run.view.Pipeline().SuppressionCounter(), 1);
    // The corners carry the depth where the wall's plane meets the pyramid's edges: z 4000, w 2000.
    const EngineState& s = engine.State();
    const uint8_t* pbList = s.arena.Host(s.views.displayList);
    EAddr node = LoadU32(pbList + NodeField::kChild);
    const uint8_t* pbRun = s.arena.Host(node + kNodeHeadLength);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(LoadI32(pbRun + 6 + 6 + 10 * k + 6), 2000) << k;
    for (int y = 0; y < 200; y += 7)
        for (int x = 0; x < 320; x += 7)
            ASSERT_EQ(engine.Display().Presented()[y * 320 + x], 11) << x << "," << y;
    // A patterned colour (its description's bytes 4 to 7 set) keeps the four corners as an ordinary polygon.
    ASSERT_NE(s.views.selectedDescriptions, kNullAddr);
    run.engine.State().arena.Host(s.views.selectedDescriptions)[4 + 8 * 11 + 5] = 1;
    run.engine.RunFrames(1);
    records = Records(s);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].uCount, 4);
    EXPECT_EQ(run.view.Pipeline().SuppressionCounter(), 1); // not raised for it
}

TEST(ClipRoom, WallsReachingBehindTheEyeAreClippedAtTheBorderWithTheirCorners)
{
    // A long room, wider than high, the eye near its back wall: the side walls, floor and ceiling run from
    // behind the eye to the far wall and leave the pyramid through its sides.
    Room room({-1000, -500, -1000}, {2000, 1000, 10000});
    TempWorld folder("roomwalls", room.world);
    ViewRun run;
    ASSERT_EQ(run.Run(folder), "");
    HeadlessEngine& engine = run.engine;
    using P = std::pair<int16_t, int16_t>;
    std::map<uint16_t, std::vector<P>> walls;
    for (const Record& r : Records(engine.State()))
    {
        EXPECT_EQ(r.uCount & 0x8000, 0) << r.uColour;
        walls[r.uColour] = r.points;
    }
    // The near wall is behind the eye; the far wall lies wholly inside the pyramid.
    EXPECT_EQ(walls.count(1), 0u);
    EXPECT_EQ(walls[2], (std::vector<P>{{231, 122}, {231, 78}, {89, 78}, {89, 122}}));
    // The ceiling leaves through the right side and comes back through the left: the window's top corners
    // (corners 2 and 3) close it; the floor leaves through the left and comes back through the bottom, which
    // takes corner 0.
    EXPECT_EQ(walls[6], (std::vector<P>{{231, 78}, {480, 0}, {319, 0}, {0, 0}, {-160, 0}, {89, 78}}));
    EXPECT_EQ(walls[5], (std::vector<P>{{480, 200}, {231, 122}, {89, 122}, {-160, 200}, {0, 199}}));
    // The side walls leave and return through the same side: no corners.
    EXPECT_EQ(walls[3], (std::vector<P>{{-160, 0}, {-160, 200}, {89, 122}, {89, 78}}));
    // Every pixel away from the walls' edges shows the wall its ray meets first: no gap, no overdraw.
    int cChecked = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            if (uint8_t c = ExpectedWall(x, y, 1000, 500, 9000))
            {
                ASSERT_EQ(engine.Display().Presented()[y * 320 + x], c) << x << "," << y;
                ++cChecked;
            }
    EXPECT_GT(cChecked, 50000);
}

TEST(ClipRoom, FloorCrossingBehindTheEyeIsClippedNotWrapped)
{
    // Only a floor: a quad from behind the eye to far in front. Unclipped, its near corners would project
    // through the centre and wrap it over the upper half.
    WorldBuilder world;
    ShapeSpec floor;
    floor.strName = "floor";
    floor.points = {{0, 0, 0}, {16384, 0, 0}, {16384, 0, 16384}, {0, 0, 16384}};
    floor.polygons = {{{0, 1, 2, 3}, 1}};
    world.Shape(floor);
    ObjectSpec& o = world.Add(1);
    o.aiPosition[0] = -3000;
    o.aiPosition[1] = -400;
    o.aiPosition[2] = -2000;
    o.aiSize[0] = 6000;
    o.aiSize[1] = 1;
    o.aiSize[2] = 12000;
    o.subs.push_back({1, ByteVector{40}});
    TempWorld folder("floor", world);
    ViewRun run;
    ASSERT_EQ(run.Run(folder), "");
    HeadlessEngine& engine = run.engine;
    std::vector<Record> records = Records(engine.State());
    ASSERT_EQ(records.size(), 1u);
    for (auto [x, y] : records[0].points)
        EXPECT_GE(y, 100 + 400 * 200 / 5000) << x; // nothing above the far edge's row
    const auto& px = engine.Display().Presented();
    // Above the horizon: sky, never the floor; below the far edge, floor across the whole width.
    for (int x = 0; x < 320; x += 5)
    {
        EXPECT_NE(px[50 * 320 + x], 40) << x;
        EXPECT_EQ(px[190 * 320 + x], 40) << x;
    }
}
