// Viewpoint paths: the current point advances and wraps, position keys interpolate around the path, view
// keys turn the camera the short way, look along the path, and set the zoom.
#include "Engine/collision.h"
#include "Engine/motion.h"

#include "Engine/tests/world_fixture.h"

#include <vector>

namespace Quillomere::Test
{
namespace
{

struct PositionKey
{
    uint16_t point;
    int32_t x, y, z;
};

struct ViewKey
{
    uint16_t point;
    uint16_t kind;
    int16_t a, b, c, zoom;
};

// One entry of the viewpoint list.
ByteVector ViewpointBytes(int16_t object, uint16_t n, uint16_t current,
                          const std::vector<PositionKey>& positions, const std::vector<ViewKey>& views,
                          int16_t defaultZoom = 0x2000)
{
    ByteVector ab(ViewpointField::kKeys, 0);
    StoreI16(ab.data() + ViewpointField::kObject, object);
    StoreU16(ab.data() + ViewpointField::kCurrentPoint, current);
    StoreU16(ab.data() + ViewpointField::kPointCount, n);
    StoreU16(ab.data() + ViewpointField::kPositionKeys, static_cast<uint16_t>(positions.size()));
    StoreU16(ab.data() + ViewpointField::kViewKeys, static_cast<uint16_t>(views.size()));
    StoreI16(ab.data() + ViewpointField::kDefaultZoom, defaultZoom);
    for (const PositionKey& k : positions)
    {
        PutU16(ab, k.point);
        PutU16(ab, 0);
        PutI32(ab, k.x);
        PutI32(ab, k.y);
        PutI32(ab, k.z);
    }
    for (const ViewKey& k : views)
    {
        PutU16(ab, k.point);
        PutU16(ab, k.kind);
        PutI16(ab, k.a);
        PutI16(ab, k.b);
        PutI16(ab, k.c);
        PutI16(ab, k.zoom);
    }
    StoreU16(ab.data(), static_cast<uint16_t>(ab.size()));
    return ab;
}

class ViewPathTest : public PlayerWorld
{
protected:
    // A world whose viewpoint 0 is the given entry, attached to object 1, and whose window shows viewpoint 0.
    void Load(const ByteVector& entry)
    {
        WorldBuilder wb;
        wb.Add(1, 0);
        // A first entry of another viewpoint, so that the entry walk is exercised.
        ByteVector list = ViewpointBytes(-1, 0, 0, {}, {});
        list.insert(list.end(), entry.begin(), entry.end());
        wb.Sub(0, kSubViewpoints, list);
        ASSERT_EQ(Index(wb.WorldBlock()), 0) << state.strError;
        state.SetDefaultConfiguration(320, 200);
        StoreI16(Window() + WindowField::kViewpoint, 1);
    }
    uint8_t* Window() { return state.arena.Host(state.cells.window); }
    uint8_t* Entry()
    {
        uint32_t cb = 0;
        return state.arena.Host(ViewpointEntry(state, 1, cb));
    }
    uint16_t Current() { return LoadU16(Entry() + ViewpointField::kCurrentPoint); }
    Point3 Offset()
    {
        const uint8_t* pb = Window() + WindowField::kPositionOffsets;
        return {LoadI32(pb), LoadI32(pb + 4), LoadI32(pb + 8)};
    }
    int16_t Angle(int i) { return LoadI16(Window() + WindowField::kAngleOffsets + 2 * i); }
    int16_t Zoom() { return LoadI16(Window() + WindowField::kZoom); }

    EngineMotion motion{state};
};

TEST_F(ViewPathTest, TheCurrentPointAdvancesOnePerStepAndWraps)
{
    struct Case
    {
        uint16_t n, current, next;
    } cases[] = {{0, 0, 0}, {1, 0, 0}, {100, 99, 0}, {100, 5, 6}, {2, 1, 0}};
    for (const Case& c : cases)
    {
        Load(ViewpointBytes(1, c.n, c.current, {}, {}));
        motion.StepViewpointPath();
        EXPECT_EQ(Current(), c.next) << c.n << " " << c.current;
    }
}

TEST_F(ViewPathTest, PositionKeysInterpolateAroundThePath)
{
    const std::vector<PositionKey> keys = {{10, 1000, 0, -400}, {30, 2000, 400, 0}};
    struct Case
    {
        uint16_t point; // after the step
        Point3 expected;
    } cases[] = {
        {35, {1750, 300, -100}}, // from the key at 30 towards the one at 10: span 20, offset 5
        {20, {1500, 200, -200}}, {5, {1250, 100, -300}}, // no key before: from 30 round the end, offset 15
        {10, {1000, 0, -400}},                           // on a key: span 0
        {30, {2000, 400, 0}},
    };
    for (const Case& c : cases)
    {
        Load(ViewpointBytes(1, 40, static_cast<uint16_t>(c.point - 1), keys, {}));
        motion.StepViewpointPath();
        EXPECT_EQ(Offset(), c.expected) << c.point;
    }
}

TEST_F(ViewPathTest, FixedViewKeysTurnTheShortWayRound)
{
    const std::vector<ViewKey> keys = {{0, 0x8000, 0x100, static_cast<int16_t>(0xF000), 0, 1000},
                                       {10, 0x8000, 0x300, 0x1000, 40, 3000}};
    struct Case
    {
        uint16_t point;
        int16_t pitch, heading, roll, zoom;
    } cases[] = {
        {5, 0x200, 0, 20, 2000},
        {15, 0x200, 0, 20, 2000}, // from the key at 10 round to the one at 0
        {10, 0x300, 0x1000, 40, 3000},
        {2, 358, static_cast<int16_t>(0xF000 + 0x2000 * 2 / 10), 8, 1400},
    };
    for (const Case& c : cases)
    {
        Load(ViewpointBytes(1, 20, static_cast<uint16_t>(c.point - 1), {}, keys));
        motion.StepViewpointPath();
        EXPECT_EQ(Angle(0), c.pitch) << c.point;
        EXPECT_EQ(Angle(1), c.heading) << c.point;
        EXPECT_EQ(Angle(2), c.roll) << c.point;
        EXPECT_EQ(Zoom(), c.zoom) << c.point;
    }
}

TEST_F(ViewPathTest, AZoomOfMinusOneLeavesItAndMinusTwoIsTheDefault)
{
    struct Case
    {
        int16_t a, b;
        int16_t expected;
    } cases[] = {{-1, 3000, 0x2000}, {3000, -1, 0x2000}, {-2, 3000, 2000}, {-2, -2, 1000}, {500, 500, 500}};
    for (const Case& c : cases)
    {
        Load(ViewpointBytes(1, 20, 4, {}, {{0, 0x8000, 0, 0, 0, c.a}, {10, 0x8000, 0, 0, 0, c.b}}, 1000));
        motion.StepViewpointPath();
        EXPECT_EQ(Zoom(), c.expected) << c.a << " " << c.b;
    }
}

TEST_F(ViewPathTest, ABuiltPathPlacesTheCameraAndAKeyLooksAlongIt)
{
    Load(ViewpointBytes(1, 4, 0, {}, {{0, 0x8002, 1, 0, 0, -1}}));
    // Points along +x: looking ahead along it turns the heading a quarter turn.
    motion.SetPath(1, {{0, 0, 0}, {100, 0, 0}, {200, 0, 0}, {300, 0, 0}});
    motion.StepViewpointPath();
    EXPECT_EQ(Offset(), (Point3{100, 0, 0}));
    EXPECT_EQ(Angle(0), 0);
    EXPECT_EQ(static_cast<uint16_t>(Angle(1)), 0xC000);
    EXPECT_EQ(Window()[WindowField::kLockFlags], 7);
    EXPECT_EQ(Zoom(), 0x2000);
}

TEST_F(ViewPathTest, MotionStepsThePathOfTheWindowOnlyWhileTheWorldRuns)
{
    Load(ViewpointBytes(1, 40, 9, {{10, 1000, 0, 0}, {30, 2000, 0, 0}}, {}));
    state.views.uRunMode = kRunModeOutside;
    motion.RunMotion(state.ObjectHead(0));
    EXPECT_EQ(Current(), 9);
    state.views.uRunMode = kRunModeRunning;
    motion.RunMotion(state.ObjectHead(0));
    motion.RunMotion(state.ObjectHead(0));
    EXPECT_EQ(Current(), 11);
    // The camera went back into the window's own record, which the frame selects before it draws.
    ASSERT_TRUE(state.SelectWindowRecord(0));
    EXPECT_EQ(Offset(), (Point3{1050, 0, 0}));
    // A viewpoint that belongs to no object is not played.
    StoreI16(Window() + WindowField::kViewpoint, 0);
    motion.RunMotion(state.ObjectHead(0));
    EXPECT_EQ(Current(), 11);
}

TEST_F(ViewPathTest, KeyCountsBeyondTheEntryAreCutToWhatItHolds)
{
    ByteVector entry = ViewpointBytes(1, 40, 9, {{10, 1000, 0, 0}}, {{0, 0x8000, 0, 0, 0, 700}});
    StoreU16(entry.data() + ViewpointField::kPositionKeys, 0xFFF);
    StoreU16(entry.data() + ViewpointField::kViewKeys, 5000);
    Load(entry);
    motion.StepViewpointPath();
    EXPECT_EQ(Current(), 10);
}

} // namespace
} // namespace Quillomere::Test
