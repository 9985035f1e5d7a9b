// The view pipeline end to end on small worlds: the display list of a cube, the picture it draws, the
// limits of the buffer and the vertex array, and the rules of the software filler.
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/frame.h"
#include "Engine/headlessengine.h"
#include "Engine/worldbuilder.h"
#include "View3D/tests/cubeshape.h"
#include "View3D/viewbinding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

using namespace Quillomere;

namespace
{
struct CubeWorld
{
    std::filesystem::path folder;
    explicit CubeWorld(const std::string& strName, int32_t iObjects = 1, int32_t cPoints = 8)
    {
        folder =
            std::filesystem::temp_directory_path() / ("view3d_" + strName + "_" + std::to_string(::getpid()));
        WorldBuilder world;
        ShapeSpec shape = CubeShape();
        for (int32_t i = 8; i < cPoints; ++i)
            shape.points.push_back({0, 0, 0});
        world.Shape(shape);
        world.Colour(1, 0, 0, 80);
        world.Colour(10, 200, 40, 40);
        for (int32_t i = 0; i < iObjects; ++i)
        {
            ObjectSpec& cube = world.Add(static_cast<uint16_t>(1 + i));
            cube.aiSize[0] = cube.aiSize[1] = cube.aiSize[2] = 400;
            cube.aiPosition[0] = -200;
            cube.aiPosition[1] = -200;
            cube.aiPosition[2] = 1800;
            cube.uObjectType = 0;
            // The colour table: colour numbers 1..6 draw in palette entries 10..15.
            cube.subs.push_back({1, ByteVector{10, 11, 12, 13, 14, 15}});
        }
        std::string strError;
        EXPECT_TRUE(world.WriteSet(folder.string(), strError)) << strError;
    }
    ~CubeWorld() { std::filesystem::remove_all(folder); }
};

uint8_t Pixel(HeadlessEngine& engine, int x, int y)
{
    return engine.Display().Presented()[static_cast<size_t>(y) * engine.Display().Width() + x];
}
} // namespace

TEST(ViewBuilding, CubeDisplayListHasOneNodeWithItsFrontFace)
{
    CubeWorld world("list");
    HeadlessEngine engine;
    ViewEngineBinding view(engine.State());
    ASSERT_EQ(engine.Open(world.folder.string()), 0) << engine.Error();
    engine.RunFrames(1);
    EAddr start = engine.State().views.displayList;
    // Only the face towards the eye is drawn; the others face away.
    EXPECT_EQ(DumpDisplayList(engine.State(), start), "node 0\n"
                                                      "  node 1\n"
                                                      "    command 1 length 28\n"
                                                      "      polygon colour 1 shade 10: (89, 144) (231, 144) "
                                                      "(231, 56) (89, 56)\n");
    const uint8_t* pb = engine.State().arena.Host(start);
    EXPECT_EQ(LoadU16(pb + 2), 24);
    EXPECT_EQ(LoadU16(pb + 24), 0xFFFF);
    EXPECT_EQ(LoadU32(pb + NodeField::kChild), start + 26);
    EXPECT_EQ(view.Pipeline().PolygonTotal(), 1);
}

TEST(ViewBuilding, EmptyWorldStillHasOneEmptyNodeUnderTheRoot)
{
    WorldBuilder builder;
    auto folder = std::filesystem::temp_directory_path() / ("view3d_empty_" + std::to_string(::getpid()));
    std::string strError;
    ASSERT_TRUE(builder.WriteSet(folder.string(), strError)) << strError;
    HeadlessEngine engine;
    ViewEngineBinding view(engine.State());
    ASSERT_EQ(engine.Open(folder.string()), 0) << engine.Error();
    engine.RunFrames(1);
    EXPECT_EQ(DumpDisplayList(engine.State(), engine.State().views.displayList), "node 0\n  node 0\n");
    std::filesystem::remove_all(folder);
}

TEST(ViewBuilding, ShapeOverTheVertexArrayIsDrawnWithoutGeometry)
{
    // 2040 points and the eight corners fill the vertex array exactly; one point more does not fit.
    for (auto [cPoints, bDrawn] : {std::pair{2040, true}, std::pair{2041, false}})
    {
        CubeWorld world("points" + std::to_string(cPoints), 1, cPoints);
        HeadlessEngine engine;
        ViewEngineBinding view(engine.State());
        ASSERT_EQ(engine.Open(world.folder.string()), 0) << engine.Error();
        engine.RunFrames(1);
        EXPECT_EQ(view.Pipeline().PolygonTotal(), bDrawn ? 1 : 0) << cPoints;
    }
}

TEST(ViewBuilding, FullBufferEndsTheWalkWithEveryNodeClosed)
{
    // 40000 bytes hold far fewer than 2000 nodes; the list must stay well formed all the same.
    CubeWorld world("full", 2000);
    HeadlessEngine engine;
    ViewEngineBinding view(engine.State());
    ASSERT_EQ(engine.Open(world.folder.string()), 0) << engine.Error();
    engine.RunFrames(1);
    const EngineState& s = engine.State();
    EXPECT_LE(view.Pipeline().WritePosition(), s.views.displayList + s.views.cbDisplayList);
    EXPECT_LE(view.Pipeline().WritePosition() + kWalkMargin,
              s.views.displayList + s.views.cbDisplayList + 100);
    std::string dump = DumpDisplayList(s, s.views.displayList);
    size_t cNodes = 0;
    for (size_t at = dump.find("node"); at != std::string::npos; at = dump.find("node", at + 1))
        ++cNodes;
    EXPECT_EQ(static_cast<int32_t>(cNodes) - 1, view.Pipeline().PolygonTotal());
}

TEST(ViewDrawing, CubeIsDrawnInItsColourTableColourOverSkyAndGround)
{
    CubeWorld world("picture");
    HeadlessEngine engine;
    ViewEngineBinding view(engine.State());
    ASSERT_EQ(engine.Open(world.folder.string()), 0) << engine.Error();
    engine.RunFrames(1);
    // The level camera puts the horizon on the centre row: seven sky bands of 6 rows above it, from 216 at
    // the top down by one, then the ground from 197 up to 200 below.
    struct
    {
        int x, y;
        uint8_t colour;
    } const aPoints[] = {{160, 100, 10}, {89, 56, 10},    {231, 144, 10}, {88, 100, 197}, {232, 100, 197},
                         {160, 55, 216}, {160, 145, 200}, {5, 5, 216},    {5, 57, 216},   {5, 58, 215},
                         {5, 63, 215},   {5, 64, 214},    {5, 93, 210},   {5, 94, 209},   {5, 99, 209},
                         {5, 105, 197},  {5, 106, 198},   {5, 117, 199},  {5, 118, 200},  {319, 199, 200}};
    for (const auto& p : aPoints)
        EXPECT_EQ(Pixel(engine, p.x, p.y), p.colour) << p.x << "," << p.y;
}

class ViewFill : public ::testing::Test
{
protected:
    HeadlessEngine engine{320, 200};
    ViewPipeline pipeline{engine.State()};

    void SetUp() override
    {
        engine.State().drivers.pDisplay = &engine.Display();
        // The clip rectangle of the default window.
        pipeline.BuildView(kNullAddr);
    }
    const std::vector<uint8_t>& Pixels() { return engine.Display().Working(); }
};

TEST_F(ViewFill, RectangleFillsBothCornersInEitherOrder)
{
    pipeline.FillRect(5, 9, 1, 2, 7);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(Pixels()[y * 320 + x], (x >= 1 && x <= 5 && y >= 2 && y <= 9) ? 7 : 0) << x << "," << y;
}

TEST_F(ViewFill, PolygonBelowTheLastRowDrawsNothing)
{
    const int16_t xy[] = {10, 1024, 50, 1030, 10, 1040};
    pipeline.FillPolygon(xy, 3, 9);
    for (uint8_t b : Pixels())
        ASSERT_EQ(b, 0);
    EXPECT_EQ(LoadI16(engine.State().arena.Host(engine.State().cells.spanList) + 2), 0);
}

TEST_F(ViewFill, PolygonsSharingAnEdgeLeaveNoGapAndShareOnlyItsPixels)
{
    // Two triangles on either side of a random shared edge: every pixel between their outer edges is
    // covered.
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> dx(20, 300), dy(10, 190);
    for (int iCase = 0; iCase < 200; ++iCase)
    {
        engine.Display().Update(kNullAddr);
        std::vector<uint8_t>& work = const_cast<std::vector<uint8_t>&>(Pixels());
        std::fill(work.begin(), work.end(), 0);
        int16_t top = static_cast<int16_t>(dy(rng) / 2),
                bottom = static_cast<int16_t>(top + 20 + dy(rng) / 3);
        int16_t xTop = static_cast<int16_t>(dx(rng) / 2 + 60),
                xBottom = static_cast<int16_t>(dx(rng) / 2 + 60);
        const int16_t left[] = {xTop, top, 0, static_cast<int16_t>((top + bottom) / 2), xBottom, bottom};
        const int16_t right[] = {xTop, top, xBottom, bottom, 319, static_cast<int16_t>((top + bottom) / 2)};
        pipeline.FillPolygon(left, 3, 3);
        std::vector<uint8_t> leftOnly = work;
        std::fill(work.begin(), work.end(), 0);
        pipeline.FillPolygon(right, 3, 5);
        // Both fills take the shared edge's own pixel of a row (the driver fills its crossings inclusively),
        // never more than that one.
        int cOverlap = 0;
        for (size_t i = 0; i < work.size(); ++i)
            if (leftOnly[i] && work[i])
                ++cOverlap;
        EXPECT_LE(cOverlap, bottom - top + 1) << "case " << iCase;
        for (size_t i = 0; i < work.size(); ++i)
            if (leftOnly[i] && !work[i])
                work[i] = leftOnly[i];
        for (int y = top + 1; y < bottom; ++y)
        {
            // Along the row the left triangle's pixels run into the right one's with nothing left between.
            int first = -1, last = -1;
            for (int x = 0; x < 320; ++x)
                if (work[y * 320 + x])
                {
                    if (first < 0)
                        first = x;
                    last = x;
                }
            for (int x = first; x <= last; ++x)
                ASSERT_NE(work[y * 320 + x], 0) << "case " << iCase << " gap at " << x << "," << y;
        }
    }
}

// The point kinds, each against the cube's box: eye at the origin, the box from (-200, -200, 1800) to
// (200, 200, 2200), the view matrix the identity and the clip depth half of z.
TEST(ViewPoints, EveryKindLandsWhereItsEncodingSays)
{
    CubeWorld world("points");
    HeadlessEngine engine;
    ViewEngineBinding view(engine.State());
    ASSERT_EQ(engine.Open(world.folder.string()), 0) << engine.Error();
    engine.RunFrames(1);
    EngineState& s = engine.State();
    ByteVector list;
    auto point = [&](uint16_t header, std::initializer_list<int16_t> words)
    {
        PutU16(list, header);
        for (int16_t w : words)
            PutI16(list, w);
    };
    PutI16(list, 0);
    PutU16(list, 0); // the length, set below
    PutI16(list, 9);
    PutI16(list, 2);                                // two frames for animated points
    point(1, {16384, 16384, 16384});                // 8: box corner 7
    point(1, {0, 0, 0});                            // 9: box corner 0
    point(0, {100, 50, 0});                         // 10: object point
    point(2, {8, 9, 1});                            // 11: midpoint of 8 and 9, shift 1
    point(2, {8, 9, static_cast<int16_t>(0x8008)}); // 12: shift 8, factor 128: the midpoint again
    point(3, {10, 20, 30});                         // 13: offset from the eye-relative position
    point(0x8000, {1, 1, 1, 2, 2, 2});              // 14: animated, no animation record: the first set
    point(2, {200, 9, 1});                          // 15: a reference beyond the written vertices
    point(5, {1, 2, 3});                            // 16: an unused kind leaves its slot alone
    StoreU16(list.data() + 2, static_cast<uint16_t>(list.size()));
    EAddr addr = EngineAlloc(s.arena, static_cast<uint32_t>(list.size()));
    std::memcpy(s.arena.Host(addr), list.data(), list.size());

    ViewPipeline& p = view.Pipeline();
    p.SetWalkPosition(s.ObjectHead(1), {0, 0, 0}, {-200, -200, 1800});
    uint16_t uBox = p.TransformBoxCorners(s.ObjectHead(1));
    EXPECT_EQ(uBox, 0x0000); // every corner inside the pyramid
    p.TransformShapePoints(addr);
    const TransformedVertex* v = p.Vertices();
    struct
    {
        int i;
        int16_t x, y, z;
    } const aExpected[] = {{0, -200, -200, 1800}, {7, 200, 200, 2200},    {8, 200, 200, 2200},
                           {9, -200, -200, 1800}, {10, -100, -150, 1800}, {11, 0, 0, 2000},
                           {12, 0, 0, 2000},      {13, -190, -180, 1830}, {14, -199, -199, 1801},
                           {15, 0, 0, 0}};
    for (const auto& e : aExpected)
    {
        EXPECT_EQ(v[e.i].x, e.x) << e.i;
        EXPECT_EQ(v[e.i].y, e.y) << e.i;
        EXPECT_EQ(v[e.i].z, e.z) << e.i;
        EXPECT_EQ(v[e.i].depth, e.z / 2) << e.i;
    }
    EngineFree(s.arena, addr);
}

TEST(ViewBuilding, CulledObjectHidesItsChildrenUnlessNeverCulled)
{
    // The parent lies behind the eye; its child is straight ahead.
    for (auto [iFlags, cPolygons] : {std::pair{0, 0}, std::pair{static_cast<int32_t>(kObjectNeverCulled), 1}})
    {
        WorldBuilder builder;
        builder.Shape(CubeShape());
        ObjectSpec& parent = builder.Add(1);
        parent.aiPosition[2] = -5000;
        parent.aiSize[0] = parent.aiSize[1] = parent.aiSize[2] = 100;
        parent.iFlags = iFlags;
        ObjectSpec& child = builder.Add(2, 1);
        child.aiSize[0] = child.aiSize[1] = child.aiSize[2] = 400;
        child.aiPosition[0] = -200;
        child.aiPosition[1] = -200;
        child.aiPosition[2] = 6800;
        auto folder = std::filesystem::temp_directory_path() / ("view3d_cull_" + std::to_string(::getpid()));
        std::string strError;
        ASSERT_TRUE(builder.WriteSet(folder.string(), strError)) << strError;
        HeadlessEngine engine;
        ViewEngineBinding view(engine.State());
        ASSERT_EQ(engine.Open(folder.string()), 0) << engine.Error();
        engine.RunFrames(1);
        EXPECT_EQ(view.Pipeline().PolygonTotal(), cPolygons) << iFlags;
        std::filesystem::remove_all(folder);
    }
}

TEST(ViewBuilding, DetailChainKeepsItsChoiceUntilTheFarOrNearDistance)
{
    // Object 1 (near 500, far 1500) with object 2 as its coarser level, drawn only through the chain. The
    // distance is that of the box centre halved once for the zoom of one half: position z - 200 + 200 / 2.
    WorldBuilder builder;
    builder.Shape(CubeShape());
    for (uint16_t n : {1, 2})
    {
        ObjectSpec& o = builder.Add(n);
        o.aiSize[0] = o.aiSize[1] = o.aiSize[2] = 400;
        o.aiPosition[0] = o.aiPosition[1] = -200;
        o.aiPosition[2] = 1800;
    }
    builder.Find(2)->iFlags = static_cast<int32_t>(kObjectNotDrawn);
    ByteVector detail;
    PutI32(detail, 500);
    PutI32(detail, 1500);
    PutU16(detail, 2);
    builder.Sub(1, 4, detail);
    auto folder = std::filesystem::temp_directory_path() / ("view3d_detail_" + std::to_string(::getpid()));
    std::string strError;
    ASSERT_TRUE(builder.WriteSet(folder.string(), strError)) << strError;
    HeadlessEngine engine;
    ViewEngineBinding view(engine.State());
    ASSERT_EQ(engine.Open(folder.string()), 0) << engine.Error();
    EngineState& s = engine.State();
    // Box centre z for a distance d after the zoom halving: 2 d.
    for (auto [d, uDrawn] :
         {std::pair{1000, 1}, std::pair{1500, 2}, std::pair{1000, 2}, std::pair{499, 1}, std::pair{1499, 1}})
    {
        StoreI32(s.arena.Host(s.ObjectHead(1)) + ObjectHead::kPosition + 8, 2 * d - 200);
        engine.RunFrames(1);
        std::string dump = DumpDisplayList(s, s.views.displayList);
        std::string strHead = "node 0\n  node " + std::to_string(uDrawn) + "\n";
        EXPECT_EQ(dump.substr(0, strHead.size()), strHead) << d << "\n" << dump;
    }
    std::filesystem::remove_all(folder);
}

TEST_F(ViewFill, BarFillsItsShareOfTheWidthRoundedToTheNearestColumn)
{
    // Style bytes: 0 layout, 1 frame (none), 2 background 3, 3 fill 7.
    const uint32_t style = 0x07030000;
    struct
    {
        int32_t v, cFilled;
    } const aCases[] = {{500, 51}, {0, 1}, {-5, 1}, {1000, 101}, {4000, 101}, {4, 1}, {5, 2}};
    for (const auto& c : aCases)
    {
        pipeline.DrawBar(5, 10, 20, 101, 5, c.v, style);
        int cFilled = 0, cBack = 0;
        for (int x = 0; x < 320; ++x)
        {
            cFilled += Pixels()[22 * 320 + x] == 7;
            cBack += Pixels()[22 * 320 + x] == 3;
        }
        EXPECT_EQ(cFilled, c.cFilled) << c.v;
        EXPECT_EQ(cFilled + cBack, 101) << c.v;
        EXPECT_EQ(Pixels()[22 * 320 + 10], 7) << "a bar from the left starts at its left edge";
    }
}

TEST_F(ViewFill, DialNeedlePointsUpAtZeroAndTurnsClockwise)
{
    const uint32_t style = 0x09020000; // background 2, needle 9
    struct
    {
        int32_t degrees, x, y;
    } const aCases[] = {{0, 110, 100}, {90, 120, 110}, {180, 110, 120}, {270, 100, 110}};
    for (const auto& c : aCases)
    {
        pipeline.DrawDial(100, 100, 21, 21, c.degrees, style);
        EXPECT_EQ(Pixels()[c.y * 320 + c.x], 9) << c.degrees;
        // The opposite end of the diameter is not on the needle.
        EXPECT_EQ(Pixels()[(220 - c.y) * 320 + (220 - c.x)], 2) << c.degrees;
    }
}

TEST_F(ViewFill, LogoIsDrawnOnlyWhenTheProjectionScalesAreLargeEnough)
{
    // The window's projection scales: 320 x 200 by default; 120 x 125 is exactly 15000.
    for (auto [sx, sy, bDrawn] : {std::tuple{320, 200, true}, std::tuple{120, 125, false}})
    {
        std::vector<uint8_t>& work = const_cast<std::vector<uint8_t>&>(Pixels());
        std::fill(work.begin(), work.end(), 0);
        uint8_t* pbWindow = engine.State().arena.Host(engine.State().cells.window);
        StoreU16(pbWindow + WindowField::kScaleX, static_cast<uint16_t>(sx));
        StoreU16(pbWindow + WindowField::kScaleY, static_cast<uint16_t>(sy));
        pipeline.DrawLogo();
        // Its frame spans rows 189 to 198 (above the clip bottom 199) and columns 0 to 133 or one more.
        int x0 = 320, x1 = -1, y0 = 200, y1 = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if (work[y * 320 + x])
                    x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        if (!bDrawn)
        {
            EXPECT_EQ(x1, -1) << sx << "x" << sy;
            continue;
        }
        EXPECT_EQ(x0, 0);
        EXPECT_EQ(y0, 189);
        EXPECT_EQ(y1, 198);
        EXPECT_EQ(x1 - x0 + 1, 135) << "each run is drawn to its last pixel plus one";
    }
}

TEST(ViewBuilding, QuarterTurnAboutTheCentreShowsASideFaceInTheSameOutline)
{
    // Turned about y around its own centre the cube keeps its outline, but a side face now faces the eye.
    WorldBuilder builder;
    builder.Shape(CubeShape());
    ObjectSpec& cube = builder.Add(1);
    cube.aiSize[0] = cube.aiSize[1] = cube.aiSize[2] = 400;
    cube.aiPosition[0] = cube.aiPosition[1] = -200;
    cube.aiPosition[2] = 1800;
    cube.subs.push_back({1, ByteVector{10, 11, 12, 13, 14, 15}});
    ByteVector placement(26, 0);
    StoreU16(placement.data() + 2, 0x4000);
    for (int axis = 0; axis < 3; ++axis)
        StoreI32(placement.data() + 14 + 4 * axis, 200);
    builder.Sub(1, 3, placement);
    auto folder = std::filesystem::temp_directory_path() / ("view3d_turn_" + std::to_string(::getpid()));
    std::string strError;
    ASSERT_TRUE(builder.WriteSet(folder.string(), strError)) << strError;
    HeadlessEngine engine;
    ViewEngineBinding view(engine.State());
    ASSERT_EQ(engine.Open(folder.string()), 0) << engine.Error();
    engine.RunFrames(1);
    uint8_t centre = Pixel(engine, 160, 100);
    EXPECT_TRUE(centre == 12 || centre == 13) << int{centre};
    EXPECT_EQ(Pixel(engine, 89, 56), centre);
    EXPECT_EQ(Pixel(engine, 231, 144), centre);
    EXPECT_NE(Pixel(engine, 87, 100), centre);
    EXPECT_NE(Pixel(engine, 233, 100), centre);
    EXPECT_EQ(view.Pipeline().PolygonTotal(), 1);
    std::filesystem::remove_all(folder);
}

TEST(ViewBuilding, HiddenNotDrawnAndHiddenLayerObjectsDrawNoFacets)
{
    struct
    {
        const char* pszCase;
        uint32_t uState, uFlags, uEngineFlags;
        uint16_t uLayer;
        const char* pszList;
    } const aCases[] = {
        {"drawn", 0, 0, 0, 0, nullptr},
        {"hidden", kObjectHidden, 0, 0, 0, "node 0\n  node 0\n"},
        {"not drawn", 0, kObjectNotDrawn, 0, 0, "node 0\n  node 0\n"},
        {"hidden layer", 0, 0, 0, 17, "node 0\n  node 0\n"},
        // Shown as a box: the node stands, with an empty polygon run.
        {"hidden shown", kObjectHidden, 0, kEngineFlagShowHidden, 0,
         "node 0\n  node 1\n    command 1 length 6\n"},
    };
    for (const auto& c : aCases)
    {
        CubeWorld world("hidden");
        HeadlessEngine engine;
        ViewEngineBinding view(engine.State());
        ASSERT_EQ(engine.Open(world.folder.string()), 0) << engine.Error();
        EngineState& s = engine.State();
        uint8_t* pbHead = s.arena.Host(s.ObjectHead(1));
        StoreU32(pbHead + ObjectHead::kState, c.uState);
        StoreU32(pbHead + ObjectHead::kFlags, c.uFlags);
        StoreU16(pbHead + ObjectHead::kLayer, c.uLayer);
        s.uEngineFlags = c.uEngineFlags;
        // Layer 17 is bit 1 of the second word of the hidden-layer set.
        StoreU16(s.arena.Host(s.cells.hiddenLayers) + 2, 0x0002);
        engine.RunFrames(1);
        std::string dump = DumpDisplayList(s, s.views.displayList);
        if (c.pszList)
            EXPECT_EQ(dump, c.pszList) << c.pszCase;
        else
            EXPECT_EQ(view.Pipeline().PolygonTotal(), 1) << c.pszCase;
    }
}
