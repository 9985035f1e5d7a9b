// The object view drawn by the engine's view pipeline: the object it names appears inside the item's box
// only, the camera follows the object and turns round it, and the frame's own view and window are left as
// they were.
#include "Dialogs/engineobjectview.h"
#include "Dialogs/tests/dialog_fixture.h"
#include "Engine/blockformats.h"
#include "Engine/headlessengine.h"
#include "View3D/tests/cubeshape.h"
#include "View3D/viewbinding.h"

#include <filesystem>
#include <limits>
#include <map>

namespace Quillomere::Test
{
namespace
{

const char* const kView = R"(
dialog VIEW type=1 x=0 y=0 w=320 h=200
  item 1 type=17 x=180 y=20 w=101 h=81 flags=0x8000 value=0 on=0 off=0 f14=0
end
)";

// A holder (object 1, far from the world's camera) carrying a cube (object 2) whose six faces draw in
// palette entries 10 to 15; a second cube (object 3) stands in front of the world's camera.
struct ViewWorld
{
    std::filesystem::path folder;
    ViewWorld()
    {
        folder =
            std::filesystem::temp_directory_path() / ("dialogs_objectview_" + std::to_string(::getpid()));
        WorldBuilder world;
        world.Shape(CubeShape());
        for (int i = 0; i < 16; ++i)
            world.Colour(static_cast<uint8_t>(i), static_cast<uint8_t>(10 * i), 40, 40);
        ObjectSpec& holder = world.Add(1);
        holder.aiSize[0] = holder.aiSize[1] = holder.aiSize[2] = 400;
        holder.aiPosition[0] = 30000;
        holder.aiPosition[2] = -30000;
        holder.uObjectType = 1000; // no shape: only its child is seen
        ObjectSpec& cube = world.Add(2);
        cube.uParent = 1;
        cube.aiSize[0] = cube.aiSize[1] = cube.aiSize[2] = 400;
        cube.uObjectType = 0;
        cube.subs.push_back({1, ByteVector{10, 11, 12, 13, 14, 15}});
        ObjectSpec& other = world.Add(3);
        other.aiSize[0] = other.aiSize[1] = other.aiSize[2] = 400;
        other.aiPosition[0] = other.aiPosition[1] = -200;
        other.aiPosition[2] = 1800;
        other.uObjectType = 0;
        other.subs.push_back({1, ByteVector{10, 11, 12, 13, 14, 15}});
        std::string strError;
        EXPECT_TRUE(world.WriteSet(folder.string(), strError)) << strError;
    }
    ~ViewWorld() { std::filesystem::remove_all(folder); }
};

struct EngineViewBench
{
    ViewWorld world;
    HeadlessEngine engine;
    ViewEngineBinding view{engine.State()};
    DriverSurface surface{engine.State().arena, engine.Display()};
    DialogSystem system;
    EngineObjectViews renderer{engine.State(), view.Pipeline(), view.Sorter()};
    ResourceBlock block = BlockOfText(kView);
    int32_t d = -1;
    uint32_t item = 0;
    EngineViewBench()
    {
        EXPECT_EQ(engine.Open(world.folder.string()), 0) << engine.Error();
        engine.RunFrames(1);
        system.pSurface = &surface;
        for (int32_t i = 0; i < 64; ++i)
            system.abSystemColours[i] = static_cast<uint8_t>(16 + i);
        InstallBasicItemHandlers(system);
        system.pObjectViews = &renderer;
        d = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, "VIEW"));
        item = system.Entry(d)->states[1].item;
        system.SetItemField(block, item, 11, static_cast<int32_t>(engine.State().ObjectHead(1)));
        system.SetItemFieldFloat(block, item, 14, 1200.0f);
    }
    uint8_t Pixel(int32_t x, int32_t y)
    {
        return engine.Display().Working()[static_cast<size_t>(y) * engine.Display().Width() + x];
    }
    // The palette entries seen in the rectangle, with their pixel counts.
    std::map<uint8_t, int> Colours(int32_t l, int32_t t, int32_t r, int32_t b)
    {
        std::map<uint8_t, int> seen;
        for (int32_t y = t; y <= b; ++y)
            for (int32_t x = l; x <= r; ++x)
                ++seen[Pixel(x, y)];
        return seen;
    }
    void Redraw()
    {
        // A plain background, so that anything drawn outside the item shows.
        surface.FillRect(0, 0, 319, 199, 99, 6);
        system.DrawDialog(d);
    }
};

TEST(EngineObjectView, DrawsTheObjectInsideTheItemOnly)
{
    EngineViewBench bench;
    bench.Redraw();
    // Seen head on from the front, the cube's near face (entry 10) is in the middle of the box, on the
    // paper of entry 1 around it.
    EXPECT_EQ(bench.Pixel(230, 60), 10);
    auto inside = bench.Colours(183, 23, 277, 97);
    EXPECT_GT(inside[10], 100);
    EXPECT_GT(inside[1], 100);
    for (auto [colour, count] : inside)
        EXPECT_TRUE(colour == 1 || colour == 10 || colour >= 16) << int(colour) << " x " << count;
    // Nothing of the object spills over the item's box.
    auto outside = bench.Colours(0, 0, 170, 199);
    EXPECT_EQ(outside.size(), 1u);
    EXPECT_EQ(outside[99], 171 * 200);

    // Distances no camera can stand at still leave everything outside the box alone.
    for (float rDistance : {1e30f, -1e30f, std::numeric_limits<float>::infinity()})
    {
        bench.system.SetItemFieldFloat(bench.block, bench.item, 14, rDistance);
        bench.Redraw();
        EXPECT_EQ(bench.Colours(0, 0, 170, 199)[99], 171 * 200) << rDistance;
    }
}

TEST(EngineObjectView, CameraFollowsTheObjectAndCirclesIt)
{
    EngineViewBench bench;
    bench.Redraw();
    auto before = bench.Colours(180, 20, 280, 100);

    // The holder moves: the view follows it and shows the same picture.
    EngineState& s = bench.engine.State();
    uint8_t* pbHolder = s.arena.Host(s.ObjectHead(1));
    StoreI32(pbHolder + ObjectHead::kPosition, -12345);
    StoreI32(pbHolder + ObjectHead::kPosition + 4, 777);
    bench.Redraw();
    EXPECT_EQ(bench.Colours(180, 20, 280, 100), before);

    // A quarter turn of heading either way shows a side face instead of the front; half a turn the back.
    std::map<uint8_t, int> seen;
    for (uint16_t uHeading : {0x4000, 0x8000, 0xC000})
    {
        bench.system.SetItemField(bench.block, bench.item, 13, uHeading);
        bench.Redraw();
        uint8_t c = bench.Pixel(230, 60);
        EXPECT_NE(c, 10) << std::hex << uHeading;
        EXPECT_GE(c, 11) << std::hex << uHeading;
        EXPECT_LE(c, 13) << std::hex << uHeading;
        ++seen[c];
    }
    EXPECT_EQ(seen.size(), 3u) << "each heading shows another face";

    // Farther away the object is smaller.
    bench.system.SetItemField(bench.block, bench.item, 13, 0);
    bench.Redraw();
    int near = bench.Colours(180, 20, 280, 100)[10];
    bench.system.SetItemFieldFloat(bench.block, bench.item, 14, 2400.0f);
    bench.Redraw();
    int far = bench.Colours(180, 20, 280, 100)[10];
    EXPECT_GT(far, 0);
    EXPECT_LT(4 * far, near + near / 4);
}

TEST(EngineObjectView, LeavesTheFramesViewAndWindowAsTheyWere)
{
    EngineViewBench bench;
    EngineState& s = bench.engine.State();
    const EAddr list = s.views.displayList;
    const std::string strList = DumpDisplayList(s, list);
    std::vector<uint8_t> abWindow(s.arena.Host(s.cells.window),
                                  s.arena.Host(s.cells.window) + kWindowHeadLength);
    bench.Redraw();
    EXPECT_EQ(s.views.displayList, list);
    EXPECT_EQ(DumpDisplayList(s, list), strList);
    EXPECT_EQ(
        std::vector<uint8_t>(s.arena.Host(s.cells.window), s.arena.Host(s.cells.window) + kWindowHeadLength),
        abWindow);
    // The frame's drawing still draws the world's own cube, at the window's centre.
    bench.surface.FillRect(0, 0, 319, 199, 99, 6);
    bench.view.Pipeline().DrawView();
    EXPECT_EQ(bench.Pixel(160, 100), 10);
    EXPECT_EQ(bench.Pixel(300, 20), 99);
}

TEST(EngineObjectView, TakesOnlyHeadsOfTheWorldIndex)
{
    EngineViewBench bench;
    EngineState& s = bench.engine.State();
    const EAddr holder = s.ObjectHead(1);
    struct
    {
        uint32_t value;
        bool bHead;
    } const aCases[] = {
        {holder, true},
        {s.ObjectHead(0), true},  // the world root has children
        {s.ObjectHead(2), false}, // a head without a child
        {holder + 2, false},      // inside a head
        {0, false},
        {0xFFFFFFF0u, false},    // outside the arena
        {s.cells.window, false}, // engine bytes that are no head
    };
    for (const auto& c : aCases)
        EXPECT_EQ(bench.renderer.IsObjectHead(c.value), c.bHead) << std::hex << c.value;
    // A value that is no head draws only the paper.
    bench.system.SetItemField(bench.block, bench.item, 11, static_cast<int32_t>(holder + 2));
    bench.Redraw();
    auto inside = bench.Colours(183, 23, 277, 97);
    EXPECT_EQ(inside[1], 95 * 75);
}

} // namespace
} // namespace Quillomere::Test
