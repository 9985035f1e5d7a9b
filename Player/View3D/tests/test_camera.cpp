// The camera of a view: angle and position offsets, the parallel view, the detail bias, a display that
// renders whole views, and the second object list merged into the first one's box tree.
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/frame.h"
#include "Engine/headlessengine.h"
#include "Engine/worldbuilder.h"
#include "View3D/tests/cubeshape.h"
#include "View3D/viewbinding.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <sstream>

using namespace Quillomere;

namespace
{
ObjectSpec& Box(WorldBuilder& world, uint16_t n, uint16_t parent, std::array<int32_t, 3> at, int32_t size)
{
    ObjectSpec& o = world.Add(n, parent);
    for (int axis = 0; axis < 3; ++axis)
    {
        o.aiPosition[axis] = at[static_cast<size_t>(axis)];
        o.aiSize[axis] = size;
    }
    o.subs.push_back({1, ByteVector{10, 11, 12, 13, 14, 15}});
    return o;
}

struct World
{
    std::filesystem::path folder;
    HeadlessEngine engine;
    std::unique_ptr<ViewEngineBinding> pView;
    World(const std::string& strName, const WorldBuilder& builder)
    {
        folder =
            std::filesystem::temp_directory_path() / ("view3d_cam_" + strName + std::to_string(::getpid()));
        std::string strError;
        EXPECT_TRUE(builder.WriteSet(folder.string(), strError)) << strError;
        pView = std::make_unique<ViewEngineBinding>(engine.State());
        EXPECT_EQ(engine.Open(folder.string()), 0) << engine.Error();
    }
    ~World()
    {
        pView.reset();
        std::filesystem::remove_all(folder);
    }
    EngineState& State() { return engine.State(); }
    ViewPipeline& Pipeline() { return pView->Pipeline(); }
    // The node lines of the display list (numbers with their indentation).
    std::string Nodes()
    {
        std::istringstream in(DumpDisplayList(State(), State().views.displayList));
        std::string line, out;
        while (std::getline(in, line))
            if (line.find("node") != std::string::npos)
                out += line + "\n";
        return out;
    }
};
} // namespace

TEST(ViewCamera, AngleOffsetsTurnTheViewAndTheCameraIsWrittenBack)
{
    // A cube ahead and one to the right; a quarter turn about y by the angle offsets shows only one of them.
    WorldBuilder builder;
    builder.Shape(CubeShape());
    Box(builder, 1, 0, {-200, -200, 1800}, 400);
    Box(builder, 2, 0, {1800, -200, -200}, 400);
    World world("offsets", builder);
    EngineState& s = world.State();
    world.engine.RunFrames(1);
    EXPECT_EQ(world.Nodes(), "node 0\n  node 1\n");
    // A turn of minus a quarter about y looks along +x, where the second cube is; plus a quarter looks
    // along -x at nothing.
    for (auto [a, pszNodes] :
         {std::pair{0xC000, "node 0\n  node 2\n"}, std::pair{0x4000, "node 0\n  node 0\n"}})
    {
        uint8_t* pbWindow = s.arena.Host(s.cells.window);
        StoreU16(pbWindow + WindowField::kAngleOffsets + 2, static_cast<uint16_t>(a));
        StoreI32(pbWindow + WindowField::kPositionOffsets + 4, 7);
        world.Pipeline().BuildView(s.ObjectHead(0));
        EXPECT_EQ(world.Nodes(), pszNodes) << a;
        EXPECT_EQ(LoadI32(pbWindow + WindowField::kCameraPosition + 4), 7)
            << "the eye is the offset position";
    }
}

TEST(ViewCamera, ParallelViewGivesEveryVertexOneDepthWhateverTheDistance)
{
    std::string strOutline;
    for (int32_t z : {1800, 3600})
    {
        WorldBuilder builder;
        builder.Shape(CubeShape());
        Box(builder, 1, 0, {-200, -200, z}, 400);
        World world("parallel" + std::to_string(z), builder);
        EngineState& s = world.State();
        StoreI16(s.arena.Host(s.cells.display) + DisplayCell::kParallelDepth, 1000);
        StoreI16(s.arena.Host(s.cells.display) + DisplayCell::kParallelShift, 1);
        world.engine.RunFrames(1);
        const TransformedVertex* v = world.Pipeline().Vertices();
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(v[i].z, 1000) << i;
        std::string dump = DumpDisplayList(s, s.views.displayList);
        std::string outline = dump.substr(dump.find("polygon"));
        if (strOutline.empty())
            strOutline = outline;
        EXPECT_EQ(outline, strOutline) << "the projected size does not depend on the distance";
        // x and y are halved: corner (-200, -200) at depth 500 lands at (160 - 64, 100 + 40).
        EXPECT_NE(outline.find("(96, 140)"), std::string::npos) << outline;
    }
}

TEST(ViewCamera, DetailBiasScalesTheDistanceBeforeTheChainChoosesAMember)
{
    // Object 1 (far 1500) with object 2 as its coarser member. Box centre distance 2 d (the zoom halves it).
    struct
    {
        int16_t bias;
        int32_t d;
        uint16_t uDrawn;
    } const aCases[] = {
        {0, 2000, 2}, {3, 2000, 1}, {3, 2950, 2}, {0, 1300, 1}, {-2, 1300, 2}, {-2, 950, 1}, {-20, 950, 2},
    };
    for (const auto& c : aCases)
    {
        WorldBuilder builder;
        builder.Shape(CubeShape());
        Box(builder, 1, 0, {-200, -200, 2 * c.d - 200}, 400);
        Box(builder, 2, 0, {-200, -200, 2 * c.d - 200}, 400).iFlags = static_cast<int32_t>(kObjectNotDrawn);
        ByteVector detail;
        PutI32(detail, 500);
        PutI32(detail, 1500);
        PutU16(detail, 2);
        builder.Sub(1, 4, detail);
        World world("bias", builder);
        EngineState& s = world.State();
        StoreI16(s.arena.Host(s.cells.display) + DisplayCell::kDetailBias, c.bias);
        world.engine.RunFrames(1);
        EXPECT_EQ(world.Nodes(), "node 0\n  node " + std::to_string(c.uDrawn) + "\n") << c.bias << " " << c.d;
    }
}

TEST(ViewCamera, DisplayThatRendersByItselfGetsTheWholeViewAndTheListKeepsOnlyItsRoot)
{
    WorldBuilder builder;
    builder.Shape(CubeShape());
    Box(builder, 1, 0, {-200, -200, 1800}, 400);
    World world("whole", builder);
    EngineState& s = world.State();
    RecordingDisplayDriver recorder{s.arena, 320, 200, kDisplayRendersView};
    ASSERT_TRUE(OpenDisplay(s, recorder));
    StoreI16(s.arena.Host(s.cells.display) + DisplayCell::kParallelDepth, 77);
    recorder.Clear();
    world.Pipeline().BuildView(s.ObjectHead(0));
    EXPECT_EQ(world.Nodes(), "node 0\n");
    ASSERT_EQ(recorder.Calls().size(), 1u);
    const auto& call = recorder.Calls()[0];
    ASSERT_EQ(call.strSlot, "view");
    const uint8_t* pb = call.abRecord.data();
    EXPECT_EQ(LoadU32(pb), s.ObjectHead(0));
    EXPECT_EQ(LoadU16(pb + 4), 0);
    EXPECT_EQ(LoadU32(s.arena.Host(LoadU32(pb + 14))), s.views.displayList + 26)
        << "the write pointer's cell";
    EXPECT_EQ(LoadI16(pb + 20), 77);
    EXPECT_EQ(world.Pipeline().PolygonTotal(), 0);
}

TEST(ViewCamera, SecondListGoesIntoTheBoxesThatHoldOrOverlapItsObjects)
{
    WorldBuilder builder;
    builder.Shape(CubeShape());
    // List 1: a room (1) with a small box (2) inside; two boxes side by side (3, 4).
    Box(builder, 1, 0, {-1000, -1000, 2000}, 2000);
    Box(builder, 2, 1, {100, 100, 100}, 200);
    Box(builder, 3, 0, {-1000, -500, 5000}, 1000);
    Box(builder, 4, 0, {0, -500, 5000}, 1000);
    // List 2: one box inside the room but not inside box 2, one straddling boxes 3 and 4, one apart.
    Box(builder, 10, kTopLevel, {500, 500, 2500}, 100);
    Box(builder, 11, kTopLevel, {-200, -100, 5200}, 400);
    Box(builder, 12, kTopLevel, {-300, -100, 9000}, 400);
    World world("merge", builder);
    world.engine.RunFrames(1);
    // Siblings come back to front from the eye at the origin looking along z.
    EXPECT_EQ(world.Nodes(), "node 0\n"
                             "  node 12\n"
                             "  node 4\n"
                             "    node 11\n"
                             "  node 3\n"
                             "    node 11\n"
                             "  node 1\n"
                             "    node 2\n"
                             "    node 10\n");
}

TEST(ViewTextures, TexturedFacetGetsItsRecordBeforeItsPolygonWhileTheLevelAllows)
{
    // The front face (colour 1) textured by image 1 at level 2; images 0 and 1 from the sprite block.
    auto texture = [](int16_t iImage, int16_t iLevel)
    {
        ByteVector list;
        PutU16(list, 1);
        PutI16(list, 1);      // colour number
        PutI16(list, iImage); // image
        for (uint16_t w : {11, 22, 33, 44})
            PutU16(list, w);
        PutI16(list, iLevel);
        list.resize(2 + 26, 0);
        return list;
    };
    struct
    {
        int8_t detail;
        int16_t iImage;
        std::vector<int16_t> remap;
        bool bTextured;
    } const aCases[] = {
        {0, 1, {}, true},     {1, 1, {}, true},       {2, 1, {}, false},  {0, 0, {}, false},
        {0, 1, {0, 1}, true}, {0, 1, {0, -1}, false}, {0, 1, {0}, false}, {0, 5, {}, false},
    };
    for (const auto& c : aCases)
    {
        WorldBuilder builder;
        builder.Shape(CubeShape());
        Box(builder, 1, 0, {-200, -200, 1800}, 400);
        builder.Sub(1, 26, texture(c.iImage, 2));
        if (!c.remap.empty())
        {
            ByteVector remap;
            PutU16(remap, static_cast<uint16_t>(c.remap.size()));
            for (int16_t r : c.remap)
                PutI16(remap, r);
            builder.Sub(1, 28, remap);
        }
        builder.Sprite(2, 2, ByteVector(4, 3));
        builder.Sprite(8, 4, ByteVector(32, 5));
        World world("texture", builder);
        EngineState& s = world.State();
        s.arena.Host(s.cells.display)[DisplayCell::kDetailSetting] = static_cast<uint8_t>(c.detail);
        world.engine.RunFrames(1);
        const uint8_t* pbRun = s.arena.Host(s.views.displayList + 26 + 24);
        ASSERT_EQ(LoadU16(pbRun), 1);
        ASSERT_EQ(LoadU16(pbRun + 4), c.bTextured ? 2 : 1) << int{c.detail} << " " << c.iImage;
        EXPECT_EQ(world.Pipeline().PolygonTotal(), 1);
        if (!c.bTextured)
            continue;
        const uint8_t* pb = pbRun + 6;
        EXPECT_EQ(LoadU16(pb), 1);
        EXPECT_EQ(pb[2], 0x10);
        EXPECT_EQ(pb[3], 10);
        // (42 + 6 x 4) / 4 rounded up: 17 units of V = 4.
        EXPECT_EQ(LoadU16(pb + 4), 17);
        EXPECT_EQ(LoadU16(pb + 6), 8);
        EXPECT_EQ(LoadU16(pb + 8), 4);
        EXPECT_EQ(LoadU32(pb + 10), LoadU32(s.arena.Host(s.views.imageTable) + 22 + 18));
        EXPECT_EQ(LoadU16(pb + 14), 11);
        EXPECT_EQ(LoadU16(pb + 20), 44);
        EXPECT_EQ(LoadI16(pb + 22), 2 + c.detail);
        // The first vertex in view space: the front face's corner 0 at (-200, -200), depth 900.
        EXPECT_EQ(LoadI16(pb + 24), -200);
        EXPECT_EQ(LoadI16(pb + 26), -200);
        EXPECT_EQ(LoadI16(pb + 28), 900);
        EXPECT_EQ(LoadI16(pb + 48), -200);
        // The polygon record follows; the software fill paints the image (all colour 5) over it.
        const uint8_t* pbPolygon = pb + 6 + 4 * 17;
        EXPECT_EQ(LoadU16(pbPolygon + 4), 4);
        EXPECT_EQ(world.engine.Display().Presented()[100 * 320 + 160], 5);
        EXPECT_NE(DumpDisplayList(s, s.views.displayList)
                      .find("texture colour 1 image 8x4 level " + std::to_string(2 + c.detail) +
                            "\n      polygon colour 1 shade 10:"),
                  std::string::npos);
    }
}

namespace Quillomere::Test
{
namespace
{

TEST(ViewTextures, TheSoftwareFillPaintsTheImageFromTheFirstVertexWithItsOffsetsAndTransparentTexels)
{
    // A 2 x 2 image on the front face: texels (0, 0) = 3, (1, 0) = 4, (0, 1) = 4 and (1, 1) transparent.
    struct
    {
        uint16_t xoff, yoff;
        uint8_t aExpected[4]; // at the quarter of the face nearest each of its corners in order
    } const aCases[] = {
        {0, 0, {3, 4, 10, 4}},
        {1, 0, {4, 3, 4, 10}},
        {0, 1, {4, 10, 4, 3}},
    };
    for (const auto& c : aCases)
    {
        WorldBuilder builder;
        builder.Shape(CubeShape());
        Box(builder, 1, 0, {-200, -200, 1800}, 400);
        ByteVector list;
        PutU16(list, 1);
        PutI16(list, 1); // the front face's colour number
        PutI16(list, 1); // image 1
        for (uint16_t w : {256, 256, 0, 0})
            PutU16(list, w);
        PutI16(list, 0);
        list.resize(2 + 26, 0);
        StoreU16(list.data() + 10, c.xoff);
        StoreU16(list.data() + 12, c.yoff);
        builder.Sub(1, 26, list);
        builder.Sprite(2, 2, ByteVector(4, 7));
        builder.Sprite(2, 2, ByteVector{3, 4, 4, 0});
        World world("texfill", builder);
        EngineState& s = world.State();
        world.engine.RunFrames(1);
        const uint8_t* pbRun = s.arena.Host(s.views.displayList + 26 + 24);
        ASSERT_EQ(LoadU16(pbRun + 4), 2);
        const uint8_t* pbPolygon = pbRun + 6 + 6 + 4 * 17;
        ASSERT_EQ(LoadU16(pbPolygon + 4), 4);
        int32_t cx = 0, cy = 0;
        for (int k = 0; k < 4; ++k)
            cx += LoadI16(pbPolygon + 6 + 4 * k), cy += LoadI16(pbPolygon + 8 + 4 * k);
        cx /= 4, cy /= 4;
        const std::vector<uint8_t>& ab = world.engine.Display().Presented();
        for (int k = 0; k < 4; ++k)
        {
            const int32_t x = (cx + LoadI16(pbPolygon + 6 + 4 * k)) / 2;
            const int32_t y = (cy + LoadI16(pbPolygon + 8 + 4 * k)) / 2;
            EXPECT_EQ(ab[static_cast<size_t>(y) * 320 + x], c.aExpected[k])
                << "offsets " << c.xoff << "," << c.yoff << " corner " << k;
        }
        // Outside the face the picture is as without a texture: no texel lands beyond the polygon's rows.
        EXPECT_NE(ab[10 * 320 + 10], 3);
        EXPECT_NE(ab[10 * 320 + 10], 4);
    }
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

TEST(ViewTextures, ATurnedFaceIsTexturedWithPerspectiveNotAcrossTheScreen)
{
    // A face turned away on one side: a 2 x 1 image (3 | 4) changes colour where the face's own middle
    // is seen, which lies off the middle of its outline on the screen.
    WorldBuilder builder;
    builder.Shape(CubeShape());
    Box(builder, 1, 0, {-100, -100, 1100}, 200);
    ByteVector list;
    PutU16(list, 1);
    PutI16(list, 1);
    PutI16(list, 1);
    for (uint16_t w : {256, 256, 0, 0})
        PutU16(list, w);
    PutI16(list, 0);
    list.resize(2 + 26, 0);
    builder.Sub(1, 26, list);
    ByteVector placement(26, 0);
    StoreU16(placement.data() + 2, 0x2800);
    for (int axis = 0; axis < 3; ++axis)
        StoreI32(placement.data() + 14 + 4 * axis, 100);
    builder.Sub(1, 3, placement);
    builder.Sprite(2, 2, ByteVector(4, 7));
    builder.Sprite(2, 1, ByteVector{3, 4});
    World world("texturn", builder);
    EngineState& s = world.State();
    world.engine.RunFrames(1);
    // The texture record among the run's items (the turned cube shows a side face too).
    const uint8_t* pbRun = s.arena.Host(s.views.displayList + 26 + 24);
    const uint32_t V = static_cast<uint32_t>(std::max<int16_t>(s.views.iVertexSize, 4));
    const uint8_t* pbTexture = pbRun + 6;
    for (uint16_t i = 0; i < LoadU16(pbRun + 4) && !(pbTexture[2] & 0x10); ++i)
        pbTexture += 6 + V * (LoadU16(pbTexture + 4) & 0x7FFF);
    ASSERT_EQ(pbTexture[2] & 0x10, 0x10);
    const uint8_t* pbWindow = s.arena.Host(s.cells.window);
    const double sx = LoadU16(pbWindow + WindowField::kScaleX), sy = LoadU16(pbWindow + WindowField::kScaleY);
    const double cx = LoadI16(pbWindow + WindowField::kCentreX),
                 cy = LoadI16(pbWindow + WindowField::kCentreY);
    double v[3][3];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            v[i][k] = LoadI16(pbTexture + 24 + 6 * i + 2 * k);
    // The point at fraction f along the first edge, half way along the second, as the eye sees it.
    auto seen = [&](double f)
    {
        double p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = v[0][k] + f * (v[1][k] - v[0][k]) + 0.5 * (v[2][k] - v[1][k]);
        return std::array<double, 2>{cx + p[0] * sx / p[2], cy - p[1] * sy / p[2]};
    };
    const std::vector<uint8_t>& ab = world.engine.Display().Presented();
    for (double f : {0.1, 0.25, 0.47, 0.53, 0.75, 0.9})
    {
        const auto q = seen(f);
        EXPECT_EQ(ab[static_cast<size_t>(std::lround(q[1])) * 320 + static_cast<size_t>(std::lround(q[0]))],
                  f < 0.5 ? 3 : 4)
            << f;
    }
    // Mapped across the screen instead, the change would fall outside the samples either side of it.
    const auto a = seen(0), b = seen(1), lo = seen(0.47), hi = seen(0.53);
    const double flat = (a[0] + b[0]) / 2;
    EXPECT_TRUE(flat < std::min(lo[0], hi[0]) || flat > std::max(lo[0], hi[0]))
        << flat << " " << lo[0] << " " << hi[0];
}

} // namespace
} // namespace Quillomere::Test
