// Depth ordering: sibling nodes put back to front by their boxes, their draw-order lists and their
// distances, checked on the sorted display list and on the pixels where two boxes overlap on the screen.
#include "View3D/depthsort.h"
#include "View3D/tests/listreader.h"

#include <gtest/gtest.h>

using namespace Quillomere;
using namespace Quillomere::Testing;

namespace
{
struct Cube
{
    uint16_t uNumber;
    int32_t lo[3], size[3];
    uint8_t uColour = 20;
    // Draw-order entries: the other object's number, with 0x8000 when this one is drawn in front of it.
    std::vector<uint16_t> order = {};
    bool bInward = false; // seen from inside: a room
};

TempWorld CubesWorld(const std::string& strName, const std::vector<Cube>& cubes)
{
    WorldBuilder world;
    world.Shape(BoxShape("cube", false));
    world.Shape(BoxShape("room", true));
    for (const Cube& c : cubes)
    {
        ObjectSpec& o = world.Add(c.uNumber);
        for (int i = 0; i < 3; ++i)
        {
            o.aiPosition[i] = c.lo[i];
            o.aiSize[i] = c.size[i];
        }
        o.uObjectType = c.bInward ? 1 : 0;
        o.subs.push_back({1, ByteVector(6, c.uColour)});
        if (!c.order.empty())
        {
            // The order record: entries {colour number, value, 2 bytes}; colour 99 is no facet's, so the
            // values are never marked hidden.
            ByteVector rec;
            PutU16(rec, static_cast<uint16_t>(c.order.size()));
            for (uint16_t v : c.order)
            {
                PutI16(rec, 99);
                PutU16(rec, v);
                PutU16(rec, 0);
            }
            o.subs.push_back({11, rec});
        }
    }
    return TempWorld(strName, world);
}

std::vector<uint16_t> TopLevelOrder(const EngineState& s)
{
    std::vector<uint16_t> out;
    EAddr node = LoadU32(s.arena.Host(s.views.displayList) + NodeField::kChild);
    for (int g = 0; node && g < 1000; ++g)
    {
        out.push_back(LoadU16(s.arena.Host(node) + NodeField::kObjectNumber));
        node = LoadU32(s.arena.Host(node) + NodeField::kNext);
    }
    return out;
}
} // namespace

TEST(DepthSort, OverlappingBoxesAreDrawnBackToFrontFromEveryCameraPosition)
{
    // The near cube comes first in the world, so unsorted the far one would be drawn over it.
    struct Offset
    {
        int32_t dx, dy;
    } const aOffsets[] = {{0, 0}, {-300, -300}, {200, -300}, {300, -350}, {-380, 150}};
    for (const Offset& d : aOffsets)
    {
        TempWorld world = CubesWorld("overlap", {{1, {d.dx - 200, d.dy - 200, 2000}, {400, 400, 400}, 20},
                                                 {2, {d.dx, d.dy, 3000}, {400, 400, 400}, 30}});
        ViewRun run;
        ASSERT_EQ(run.Run(world), "");
        EXPECT_EQ(TopLevelOrder(run.engine.State()), (std::vector<uint16_t>{2, 1})) << d.dx << "," << d.dy;
        // A point of the far cube's front face that the near cube hides, and one it leaves in view.
        int x = 160 + (d.dx + 100) * 320 / 1500, y = 100 - (d.dy + 100) * 200 / 1500;
        EXPECT_EQ(run.Pixel(x, y), 20) << d.dx << "," << d.dy;
        // A point of the far cube's front face outside the near cube's projected corners shows the far cube.
        auto px = [](int32_t wx, int32_t z) { return 160 + wx * 640 / z; };
        auto py = [](int32_t wy, int32_t z) { return 100 - wy * 400 / z; };
        int left = std::min(px(d.dx - 200, 2000), px(d.dx - 200, 2400)) - 2;
        int right = std::max(px(d.dx + 200, 2000), px(d.dx + 200, 2400)) + 2;
        int top = std::min(py(d.dy + 200, 2000), py(d.dy + 200, 2400)) - 2;
        int bottom = std::max(py(d.dy - 200, 2000), py(d.dy - 200, 2400)) + 2;
        int cSeen = 0;
        for (int32_t bx = 10; bx < 400; bx += 20)
            for (int32_t by = 10; by < 400; by += 20)
            {
                int x2 = px(d.dx + bx, 3000), y2 = py(d.dy + by, 3000);
                if (x2 < 0 || x2 >= 320 || y2 < 0 || y2 >= 200 ||
                    (x2 >= left && x2 <= right && y2 >= top && y2 <= bottom))
                    continue;
                EXPECT_EQ(run.Pixel(x2, y2), 30) << d.dx << "," << d.dy << " at " << x2 << "," << y2;
                ++cSeen;
            }
        EXPECT_GT(cSeen, 0) << d.dx << "," << d.dy;
    }
}

TEST(DepthSort, PairsAreOrderedByBoxesListsAndDistances)
{
    struct Case
    {
        const char* pszWhat;
        std::vector<Cube> cubes;
        std::vector<uint16_t> sorted;
    } const aCases[] = {
        {"the far one first",
         {{1, {-200, -200, 2000}, {400, 400, 400}}, {2, {-200, -200, 3000}, {400, 400, 400}}},
         {2, 1}},
        {"already back to front",
         {{2, {-200, -200, 3000}, {400, 400, 400}}, {1, {-200, -200, 2000}, {400, 400, 400}}},
         {2, 1}},
        {"left and right of the eye keep their order",
         {{1, {-600, -200, 2000}, {400, 400, 400}}, {2, {200, -200, 2000}, {400, 400, 800}}},
         {1, 2}},
        {"left and right of the eye keep their order, swapped",
         {{2, {200, -200, 2000}, {400, 400, 800}}, {1, {-600, -200, 2000}, {400, 400, 400}}},
         {2, 1}},
        // A room around the eye and a cube beyond its far wall: the room is drawn last either way.
        {"a box around the eye after the box beyond it",
         {{1, {-1000, -1000, -1000}, {2000, 2000, 2000}, 20, {}, true},
          {2, {-200, -200, 2000}, {400, 400, 400}}},
         {2, 1}},
        {"a box around the eye after the box beyond it, swapped",
         {{2, {-200, -200, 2000}, {400, 400, 400}},
          {1, {-1000, -1000, -1000}, {2000, 2000, 2000}, 20, {}, true}},
         {2, 1}},
        {"intersecting: the larger city-block distance first",
         {{1, {-200, -200, 2000}, {400, 400, 400}}, {2, {-100, -100, 2100}, {400, 400, 400}}},
         {2, 1}},
        {"intersecting at equal distances keep their order",
         {{1, {-200, -200, 2000}, {400, 400, 400}}, {2, {-100, -200, 1900}, {400, 400, 400}}},
         {1, 2}},
        {"intersecting at equal distances keep their order, swapped",
         {{2, {-100, -200, 1900}, {400, 400, 400}}, {1, {-200, -200, 2000}, {400, 400, 400}}},
         {2, 1}},
        // Draw-order lists win over the boxes.
        {"the near one lists the far one as in front of it",
         {{2, {-200, -200, 3000}, {400, 400, 400}}, {1, {-200, -200, 2000}, {400, 400, 400}, 20, {2}}},
         {1, 2}},
        {"the far one lists itself in front of the near one",
         {{2, {-200, -200, 3000}, {400, 400, 400}, 20, {0x8000 | 1}},
          {1, {-200, -200, 2000}, {400, 400, 400}}},
         {1, 2}},
        {"the far one lists itself behind the near one",
         {{1, {-200, -200, 2000}, {400, 400, 400}}, {2, {-200, -200, 3000}, {400, 400, 400}, 20, {1}}},
         {2, 1}},
        {"a list naming another object leaves the pair to the boxes",
         {{1, {-200, -200, 2000}, {400, 400, 400}, 20, {0x8000 | 7}},
          {2, {-200, -200, 3000}, {400, 400, 400}}},
         {2, 1}},
    };
    for (const Case& c : aCases)
    {
        TempWorld world = CubesWorld("pairs", c.cubes);
        ViewRun run;
        ASSERT_EQ(run.Run(world), "") << c.pszWhat;
        EXPECT_EQ(TopLevelOrder(run.engine.State()), c.sorted) << c.pszWhat;
    }
}

TEST(DepthSort, ThreeBoxesInARowComeOutFarthestFirstWhateverTheirBuildingOrder)
{
    const Cube near{1, {-200, -200, 2000}, {400, 400, 400}}, middle{2, {-200, -200, 3000}, {400, 400, 400}},
        far{3, {-200, -200, 4000}, {400, 400, 400}};
    const std::vector<Cube> aOrders[] = {{near, middle, far}, {near, far, middle}, {middle, near, far},
                                         {middle, far, near}, {far, near, middle}, {far, middle, near}};
    for (const auto& cubes : aOrders)
    {
        TempWorld world = CubesWorld("three", cubes);
        ViewRun run;
        ASSERT_EQ(run.Run(world), "");
        EXPECT_EQ(TopLevelOrder(run.engine.State()), (std::vector<uint16_t>{3, 2, 1}))
            << cubes[0].uNumber << cubes[1].uNumber << cubes[2].uNumber;
    }
}

TEST(DepthSort, SortTableGrowsInStepsOfEighty)
{
    for (auto [cObjects, cExpected] : {std::pair{80, 80}, std::pair{81, 160}})
    {
        std::vector<Cube> cubes;
        for (int i = 0; i < cObjects; ++i)
            cubes.push_back(
                {static_cast<uint16_t>(1 + i), {-1400 + 35 * i, -20, 3000 + 10 * i}, {20, 20, 20}});
        TempWorld world = CubesWorld("table", cubes);
        ViewRun run;
        ASSERT_EQ(run.Run(world), "");
        std::vector<uint16_t> order = TopLevelOrder(run.engine.State());
        ASSERT_EQ(order.size(), static_cast<size_t>(cObjects));
        EXPECT_EQ(run.view.Sorter().TableCapacity(), static_cast<size_t>(cExpected));
        // The object numbers stood in for by table indices during the sort are all back.
        std::sort(order.begin(), order.end());
        for (int i = 0; i < cObjects; ++i)
            EXPECT_EQ(order[i], 1 + i);
    }
}

TEST(DepthSort, AngularTestPassesWhenTheRangesMeetAsSeenFromTheEye)
{
    // A = depth 10..20, lateral -5..5 (its edges are the rays through (-5, 10) and (5, 10)).
    struct Case
    {
        const char* pszWhat;
        int32_t b[4];
        bool bPass;
    } const aCases[] = {
        {"straight behind", {30, 40, -1, 1}, true},
        {"wholly above the upper edge", {30, 40, 100, 110}, false},
        {"wholly below the lower edge", {30, 40, -110, -100}, false},
        {"touching the upper edge", {30, 40, 20, 30}, true},
        {"just past the upper edge", {30, 40, 21, 30}, false},
        {"across the whole range", {30, 40, -500, 500}, true},
        {"large values are scaled to 15 bits", {300000, 400000, -10000, 10000}, true},
    };
    const int32_t a[4] = {10, 20, -5, 5};
    for (const Case& c : aCases)
        EXPECT_EQ(DepthSorter::AngularOverlapTest(a, c.b), c.bPass) << c.pszWhat;
    // Mirrored: A behind on the negative side, B beyond it.
    const int32_t aNeg[4] = {-20, -10, -5, 5}, bNeg[4] = {-40, -30, 100, 110}, bNegIn[4] = {-40, -30, -1, 1};
    EXPECT_FALSE(DepthSorter::AngularOverlapTest(aNeg, bNeg));
    EXPECT_TRUE(DepthSorter::AngularOverlapTest(aNeg, bNegIn));
}

TEST(DepthSort, OrderRecordValuesOfHiddenColoursAreMarkedInTheDrawOrderCommand)
{
    // The cube's front face (colour 1) faces the eye, its back face (colour 2) faces away.
    WorldBuilder builder;
    builder.Shape(BoxShape("cube", false));
    ObjectSpec& o = builder.Add(1);
    o.aiPosition[0] = o.aiPosition[1] = -200;
    o.aiPosition[2] = 2000;
    o.aiSize[0] = o.aiSize[1] = o.aiSize[2] = 400;
    o.subs.push_back({1, ByteVector(6, 20)});
    ByteVector rec;
    PutU16(rec, 3);
    for (auto [colour, value] : {std::pair{2, 5}, std::pair{1, 6}, std::pair{2, 7}})
    {
        PutI16(rec, static_cast<int16_t>(colour));
        PutU16(rec, static_cast<uint16_t>(value));
        PutU16(rec, 0);
    }
    o.subs.push_back({11, rec});
    TempWorld world("marks", builder);
    ViewRun run;
    ASSERT_EQ(run.Run(world), "");
    const EngineState& s = run.engine.State();
    EAddr node = LoadU32(s.arena.Host(s.views.displayList) + NodeField::kChild);
    const uint8_t* pbC = s.arena.Host(node + kNodeHeadLength);
    ASSERT_EQ(LoadU16(pbC), kCommandOrder);
    ASSERT_EQ(LoadU16(pbC + 2), 10);
    EXPECT_EQ(LoadU16(pbC + 4), 0x8005);
    EXPECT_EQ(LoadU16(pbC + 6), 6);
    EXPECT_EQ(LoadU16(pbC + 8), 0x8007);
    // The polygon run follows with the one visible face.
    EXPECT_EQ(LoadU16(pbC + 10), kCommandPolygons);
    std::vector<Record> records = Records(s);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].uColour, 1);
}
