// Motion and collision over small worlds: falling, landing and bouncing on the ground, drive limits and
// friction, walls that stop or let a box slide, steps that are climbed, solid and ghost objects, pushing,
// spins and cel animations.
#include "Engine/collision.h"
#include "Engine/motion.h"

#include "Engine/tests/world_fixture.h"

#include <vector>

namespace Quillomere::Test
{
namespace
{

// The bytes of a motion record after its chunk head, set field by field at their record offsets.
struct MotionBytes
{
    ByteVector ab = ByteVector(MotionField::kLength - kChunkHead, 0);
    MotionBytes() { I32(MotionField::kType, static_cast<int32_t>(MotionType::kOn)); }
    MotionBytes& I32(uint32_t off, int32_t v)
    {
        StoreI32(ab.data() + off - kChunkHead, v);
        return *this;
    }
    MotionBytes& I16(uint32_t off, int16_t v)
    {
        StoreI16(ab.data() + off - kChunkHead, v);
        return *this;
    }
    MotionBytes& Type(uint32_t bits)
    {
        return I32(MotionField::kType, static_cast<int32_t>(MotionType::kOn | bits));
    }
    MotionBytes& Gravity(int16_t g)
    {
        return I16(MotionField::kGravity, g).I16(MotionField::kInitialGravity, g);
    }
    MotionBytes& Drive(int32_t x, int32_t y, int32_t z)
    {
        return I32(MotionField::kDrive, x).I32(MotionField::kDrive + 4, y).I32(MotionField::kDrive + 8, z);
    }
};

class MotionTest : public PlayerWorld
{
protected:
    // An object of the given size at the given place under the root.
    static void Box(WorldBuilder& wb, uint16_t n, Point3 at, Point3 size, uint16_t parent = 0)
    {
        ObjectSpec& o = wb.Add(n, parent);
        o.aiPosition[0] = at.x;
        o.aiPosition[1] = at.y;
        o.aiPosition[2] = at.z;
        o.aiSize[0] = size.x;
        o.aiSize[1] = size.y;
        o.aiSize[2] = size.z;
    }

    void Load(const WorldBuilder& wb) { ASSERT_EQ(Index(wb.WorldBlock()), 0) << state.strError; }

    uint8_t* Head(uint16_t n) { return state.arena.Host(state.ObjectHead(n)); }
    uint8_t* Motion(uint16_t n) { return ObjectRecord(state, n, kSubMotion, MotionField::kLength); }
    Point3 Position(uint16_t n)
    {
        const uint8_t* pb = Head(n) + ObjectHead::kPosition;
        return {LoadI32(pb), LoadI32(pb + 4), LoadI32(pb + 8)};
    }
    void Step() { motion.RunMotion(state.ObjectHead(0)); }

    EngineMotion motion{state};
};

TEST_F(MotionTest, AFallingBoxLandsOnTheGroundAndSettles)
{
    struct Case
    {
        int16_t restitution;
        std::vector<int32_t> heights;
    } cases[] = {
        // Without restitution it stops where it lands.
        {0, {900, 700, 400, 0, 0, 0, 0}},
        // Half the landing speed comes back until a bounce falls below 50.
        {8192, {900, 700, 400, 0, 0, 150, 200, 150, 0, 0, 25, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        WorldBuilder wb;
        Box(wb, 1, {0, 1000, 0}, {100, 100, 100});
        wb.Sub(1, kSubMotion,
               MotionBytes().Gravity(100).I16(MotionField::kRestitution + 2, c.restitution).ab);
        Load(wb);
        std::vector<int32_t> heights;
        for (size_t i = 0; i < c.heights.size(); ++i)
        {
            Step();
            heights.push_back(Position(1).y);
        }
        EXPECT_EQ(heights, c.heights) << c.restitution;
        // Settled: no gravity, standing on the ground, and the landing was marked.
        EXPECT_EQ(LoadI16(Motion(1) + MotionField::kGravity), 0);
        EXPECT_EQ(LoadI32(Motion(1) + MotionField::kExternal + 4), 0);
        EXPECT_EQ(LoadI16(Motion(1) + MotionField::kStoodOn), 0);
        EXPECT_TRUE(LoadU16(Head(1) + ObjectHead::kTrigger) & 0x8000);
    }
}

TEST_F(MotionTest, ALandingBouncesBackItsRoundedShareOfTheSpeedOrSettlesBelow50)
{
    struct Case
    {
        int16_t restitution;
        int32_t bounce;
        int16_t gravity;
    } cases[] = {{8000, 488, 500}, {16384, 1000, 500}, {820, 50, 500}, {800, 0, 0}};
    for (const Case& c : cases)
    {
        WorldBuilder wb;
        Box(wb, 1, {0, 1000, 0}, {100, 100, 100});
        wb.Sub(1, kSubMotion,
               MotionBytes().Gravity(500).I16(MotionField::kRestitution + 2, c.restitution).ab);
        Load(wb);
        Step();
        Step(); // lands at 1000 a frame
        EXPECT_EQ(Position(1).y, 0);
        EXPECT_EQ(LoadI32(Motion(1) + MotionField::kExternal + 4), c.bounce) << c.restitution;
        EXPECT_EQ(LoadI16(Motion(1) + MotionField::kGravity), c.gravity) << c.restitution;
        EXPECT_EQ(LoadI16(Motion(1) + MotionField::kFallSpeed), 0);
    }
}

TEST_F(MotionTest, ABoxThatKeepsItsGravityLandsWithTheFlagThatStopsItAccumulating)
{
    WorldBuilder wb;
    Box(wb, 1, {0, 100, 0}, {100, 100, 100});
    wb.Sub(1, kSubMotion, MotionBytes().Gravity(100).I32(MotionField::kInitialType, 0x40).ab);
    Load(wb);
    Step(); // falls 100 onto the ground
    Step(); // pressed into it: lands
    EXPECT_EQ(Position(1).y, 0);
    EXPECT_EQ(LoadI16(Motion(1) + MotionField::kGravity), 100);
    EXPECT_TRUE(LoadU32(Motion(1) + MotionField::kType) & MotionType::kNoGravity);
    Step();
    EXPECT_EQ(Position(1).y, 0);
}

TEST_F(MotionTest, DrivesAreLimitedAndForcesRunDownByFriction)
{
    struct Case
    {
        int32_t drive, limit, expectedDrive;
        int32_t force;
        int16_t friction;
        uint32_t type;
        int32_t expectedForce;
    } cases[] = {
        {5000, 3000, 3000, 0, 0, 0, 0},
        {-5000, 3000, -3000, 0, 0, 0, 0},
        {5000, 0, 5000, 0, 0, 0, 0},
        {0, 0, 0, 1, 1, 0, 0},
        {0, 0, 0, 100000, 0, 0, 100000},
        {0, 0, 0, 100, 8192, 0, 50},
        {0, 0, 0, -100, 8192, 0, -50},
        {0, 0, 0, -3, 1, 0, -2},                    // too small to shrink: one unit
        {0, 0, 0, 700, 0, MotionType::kImpulse, 0}, // an impulse is used once
    };
    for (const Case& c : cases)
    {
        WorldBuilder wb;
        Box(wb, 1, {0, 0, 0}, {100, 100, 100});
        wb.Sub(1, kSubMotion,
               MotionBytes()
                   .Type(MotionType::kNoCollision | c.type)
                   .Drive(c.drive, 0, 0)
                   .I32(MotionField::kMaxDrive, c.limit)
                   .I32(MotionField::kExternal + 8, c.force)
                   .I16(MotionField::kFriction + 4, c.friction)
                   .ab);
        Load(wb);
        Step();
        EXPECT_EQ(LoadI32(Motion(1) + MotionField::kDrive), c.expectedDrive) << c.drive << " " << c.limit;
        EXPECT_EQ(LoadI32(Motion(1) + MotionField::kExternal + 8), c.expectedForce) << c.force;
        // Without collision the object moves by drive and force.
        EXPECT_EQ(Position(1).x, c.expectedDrive);
        EXPECT_EQ(Position(1).z, c.type & MotionType::kImpulse ? c.force : c.expectedForce);
    }
}

TEST_F(MotionTest, ARecordWithoutItsOnBitDoesNothing)
{
    WorldBuilder wb;
    Box(wb, 1, {0, 500, 0}, {100, 100, 100});
    MotionBytes m;
    m.I32(MotionField::kType, 0).Drive(300, 0, 0).Gravity(50);
    wb.Sub(1, kSubMotion, m.ab);
    Load(wb);
    Step();
    EXPECT_EQ(Position(1), (Point3{0, 500, 0}));
}

TEST_F(MotionTest, AWallStopsABoxAtItsFaceAndABoxBesideItKeepsItsSpeedAlongIt)
{
    WorldBuilder wb;
    Box(wb, 1, {0, 0, 0}, {100, 100, 100});
    wb.Sub(
        1, kSubMotion,
        MotionBytes().Drive(300, 0, 0).I32(MotionField::kType, static_cast<int32_t>(MotionType::kOn | 2)).ab);
    Box(wb, 2, {500, 0, -1000}, {100, 1000, 6000});                     // the wall
    wb.Sub(2, kSubMotion, MotionBytes().I32(MotionField::kType, 3).ab); // class 3, motion off
    Box(wb, 3, {400, 0, 2000}, {100, 100, 100});                        // beside the wall
    wb.Sub(3, kSubMotion, MotionBytes().Drive(0, 0, 250).ab);
    Load(wb);
    Step();
    EXPECT_EQ(Position(1).x, 300);
    Step();
    EXPECT_EQ(Position(1).x, 400); // its right face meets the wall's left face
    EXPECT_EQ(LoadI16(Motion(1) + MotionField::kHitObject), 2);
    EXPECT_EQ(LoadI16(Motion(2) + MotionField::kHitObject), 1);
    EXPECT_EQ(LoadU16(Head(1) + ObjectHead::kTrigger), 0x8000 | (1 << 3));
    EXPECT_EQ(LoadU16(Head(2) + ObjectHead::kTrigger), 0x8000 | (1 << 2));
    // The drive ended with the hit.
    EXPECT_EQ(LoadI32(Motion(1) + MotionField::kDrive), 0);
    Step();
    EXPECT_EQ(Position(1).x, 400);
    // Box 3 touches the wall's face all the way and is never stopped by it.
    EXPECT_EQ(Position(3), (Point3{400, 0, 2750}));
    EXPECT_EQ(LoadU16(Head(3) + ObjectHead::kTrigger), 0);
}

TEST_F(MotionTest, AWalkerClimbsAStepNoHigherThanItsClimbHeight)
{
    struct Case
    {
        int32_t stepHeight;
        Point3 afterOne, afterTwo;
    } cases[] = {
        {80, {100, 80, 0}, {250, 80, 0}},
        {100, {100, 100, 0}, {250, 100, 0}},
        {101, {100, 0, 0}, {100, 0, 0}},
    };
    for (const Case& c : cases)
    {
        WorldBuilder wb;
        Box(wb, 1, {0, 0, 0}, {100, 100, 100});
        wb.Sub(1, kSubMotion, MotionBytes().Drive(150, 0, 0).I16(MotionField::kClimb, 100).ab);
        Box(wb, 2, {200, 0, -500}, {2000, c.stepHeight, 1000});
        Load(wb);
        Step();
        EXPECT_EQ(Position(1), c.afterOne) << c.stepHeight;
        Step();
        EXPECT_EQ(Position(1), c.afterTwo) << c.stepHeight;
        if (c.stepHeight <= 100)
        {
            EXPECT_EQ(LoadI16(Motion(1) + MotionField::kStoodOn), 2);
        }
    }
}

TEST_F(MotionTest, HiddenObjectsWithTheInvertBitBlockAndVisibleOnesDoNot)
{
    struct Case
    {
        uint32_t wallState;
        uint32_t wallFlags;
        int32_t x;
    } cases[] = {
        {0, 0, 400},
        {0x80000000, 0, 600},
        {0x80004000, 0, 400},
        {0x4000, 0, 600},
        {0, MotionState::kFlagNeverCollides, 600},
    };
    for (const Case& c : cases)
    {
        WorldBuilder wb;
        Box(wb, 1, {300, 0, 0}, {100, 100, 100});
        wb.Sub(1, kSubMotion, MotionBytes().Drive(300, 0, 0).ab);
        Box(wb, 2, {500, 0, -1000}, {100, 1000, 3000});
        wb.Find(2)->iState = static_cast<int32_t>(c.wallState);
        wb.Find(2)->iFlags = static_cast<int32_t>(c.wallFlags);
        Load(wb);
        Step();
        EXPECT_EQ(Position(1).x, c.x) << std::hex << c.wallState << " " << c.wallFlags;
    }
}

TEST_F(MotionTest, ContainersDecideWhetherTheirChildrenAreTested)
{
    // The wall hangs inside a container; the mover outside the container's box is never stopped.
    for (bool bInside : {true, false})
    {
        WorldBuilder wb;
        Box(wb, 1, {0, 0, 0}, {100, 100, 100});
        wb.Sub(1, kSubMotion, MotionBytes().Drive(300, 0, 0).ab);
        Box(wb, 5, {0, 0, bInside ? -2000 : 5000}, {4000, 4000, 4000});
        wb.Find(5)->iFlags = static_cast<int32_t>(MotionState::kFlagContainer);
        // The wall's place is relative to the container: the same world place in both cases.
        Box(wb, 2, {500, 0, bInside ? 1000 : -6000}, {100, 1000, 3000}, 5);
        Load(wb);
        Step();
        EXPECT_EQ(Position(1).x, 300);
        Step();
        EXPECT_EQ(Position(1).x, bInside ? 400 : 600) << bInside;
    }
}

TEST_F(MotionTest, APushableBoxTakesOverTheMoversVelocity)
{
    WorldBuilder wb;
    Box(wb, 1, {300, 0, 0}, {100, 100, 100});
    wb.Sub(1, kSubMotion, MotionBytes().Drive(200, 0, 0).ab);
    Box(wb, 2, {500, 0, 0}, {100, 100, 100});
    wb.Sub(2, kSubMotion, MotionBytes().Type(MotionType::kPushable).I32(MotionField::kExternal, 50).ab);
    Load(wb);
    Step();
    // Box 1 went first and stopped at box 2's face; its velocity became box 2's force, by which box 2 then
    // moved.
    EXPECT_EQ(Position(1).x, 400);
    EXPECT_EQ(LoadI32(Motion(2) + MotionField::kExternal), 200);
    EXPECT_EQ(Position(2).x, 700);
    // The push keeps the mover's drive.
    EXPECT_EQ(LoadI32(Motion(1) + MotionField::kDrive), 200);
}

TEST_F(MotionTest, TheGroundGivesABoxStandingOnItNoMoveDownAndSideways)
{
    WorldBuilder wb;
    Box(wb, 1, {0, 0, 0}, {100, 100, 100});
    Box(wb, 2, {1000, 10, 0}, {100, 100, 100});
    Load(wb);
    CollisionTests tests(state);
    SweepResult r = motion.SweepObject(1, {50, -30, 70});
    EXPECT_TRUE(r.bHit);
    EXPECT_EQ(r.face, 3);
    EXPECT_EQ(r.allowed, (Point3{}));
    // Above the ground only the fall is cut.
    r = tests.Sweep(2, {50, -30, 70});
    EXPECT_EQ(r.allowed, (Point3{50, -10, 70}));
}

TEST_F(MotionTest, SpinsTurnThePlacementAndFrozenTreesStayPut)
{
    WorldBuilder wb;
    Box(wb, 1, {0, 0, 0}, {100, 100, 100});
    ByteVector place(kPlacementLength - kChunkHead, 0);
    StoreU16(place.data(), 0xFF00);
    wb.Sub(1, kSubPlacement, place);
    ByteVector spin(12, 0);
    StoreU16(spin.data(), 0x200);
    StoreU16(spin.data() + 2, 0x10);
    wb.Sub(1, kSubSpin, spin);
    Box(wb, 2, {0, 1000, 0}, {100, 100, 100});
    wb.Find(2)->iState = static_cast<int32_t>(MotionState::kFrozenTree);
    wb.Sub(2, kSubMotion, MotionBytes().Gravity(100).ab);
    Load(wb);
    Step();
    const uint8_t* pbPlace = ObjectRecord(state, 1, kSubPlacement, kPlacementLength);
    EXPECT_EQ(LoadU16(pbPlace + 4), 0x0100);
    EXPECT_EQ(LoadU16(pbPlace + 6), 0x10);
    EXPECT_EQ(Position(2).y, 1000);
}

TEST_F(MotionTest, CelAnimationsStepByTheirModes)
{
    struct Case
    {
        uint8_t mode;
        int16_t value, step;
        int frames;
        int16_t expectedValue, expectedStep;
        uint8_t expectedMode;
    } cases[] = {
        {5, 512, 256, 1, 768, 256, 5},  // once: still running on cel 3
        {5, 512, 256, 2, 1024, 256, 0}, // and stops on cel 4
        {5, 512, 256, 5, 1024, 256, 0},
        {1, 1024, 256, 1, 512, 256, 1},   // loop: past the last cel to the first
        {2, 1024, 256, 1, 1024, -256, 2}, // bounce: back where it was, the step turned
        {3, 768, 256, 3, 1024, 256, 0},   // one loop step
        {8, 1024, 256, 1, 768, -256, 8},  // mirror at the last cel
        {8, 512, -256, 1, 768, 256, 8},   // and at the first
        {10, 1024, 256, 1, 768, -256, 0},
        {6, 512, -256, 1, 512, 256, 0}, // there and back ends when the step turns positive
        {0, 600, 256, 1, 600, 256, 0},
        {12, 600, 256, 1, 600, 256, 12},
    };
    for (const Case& c : cases)
    {
        WorldBuilder wb;
        Box(wb, 1, {0, 0, 0}, {100, 100, 100});
        wb.Find(1)->iState = static_cast<int32_t>(MotionState::kCelsRun);
        ByteVector cels(2 + kCelEntryLength, 0);
        StoreU16(cels.data(), 1);
        cels[2] = 2;
        cels[3] = 4;
        StoreI16(cels.data() + 4, c.value);
        StoreI16(cels.data() + 8, c.step);
        cels[12] = c.mode;
        wb.Sub(1, kSubCels, cels);
        Load(wb);
        for (int i = 0; i < c.frames; ++i)
            Step();
        const uint8_t* e = ObjectRecord(state, 1, kSubCels, 6 + kCelEntryLength) + 6;
        EXPECT_EQ(LoadI16(e + 2), c.expectedValue) << int(c.mode) << " " << c.value;
        EXPECT_EQ(LoadI16(e + 6), c.expectedStep) << int(c.mode);
        EXPECT_EQ(e[10], c.expectedMode) << int(c.mode);
    }
}

TEST(MotionCache, TheFramesBoxCacheMovesTheWorldAsTheRecordsDo)
{
    // Falling, driven boxes among still ones, a turned one, and a container with a mover and a wall inside.
    WorldBuilder wb;
    MotionBytes mover = MotionBytes().Gravity(12).Drive(30, 0, -11).I16(MotionField::kClimb, 40);
    mover.I16(MotionField::kRestitution + 2, 9000).I16(MotionField::kFriction, 100);
    for (uint16_t n = 1; n <= 60; ++n)
    {
        ObjectSpec& o = wb.Add(n, 0);
        o.aiPosition[0] = (n % 8) * 150;
        o.aiPosition[1] = n > 30 ? 300 + (n % 5) * 90 : 0;
        o.aiPosition[2] = (n % 5) * 170;
        o.aiSize[0] = o.aiSize[1] = o.aiSize[2] = 100;
        if (n > 30)
            wb.Sub(n, kSubMotion, mover.ab);
    }
    // A stack of falling boxes: each lands on the one below, which moved earlier in the same frame.
    for (uint16_t n = 61; n <= 66; ++n)
    {
        ObjectSpec& o = wb.Add(n, 0);
        o.aiPosition[0] = 3000;
        o.aiPosition[1] = 200 + (n - 61) * 160;
        o.aiSize[0] = o.aiSize[1] = o.aiSize[2] = 100;
        wb.Sub(n, kSubMotion, MotionBytes().Gravity(15).ab);
    }
    ByteVector place(kPlacementLength - kChunkHead, 0);
    StoreU16(place.data() + 2, 0x1800);
    wb.Sub(7, kSubPlacement, place);
    ObjectSpec& box = wb.Add(100, 0);
    box.iFlags = static_cast<int32_t>(MotionState::kFlagContainer);
    box.aiPosition[0] = -2000;
    box.aiSize[0] = box.aiSize[1] = box.aiSize[2] = 1500;
    wb.Add(101, 100).aiPosition[1] = 600;
    wb.Sub(101, kSubMotion, mover.ab);
    ObjectSpec& wall = wb.Add(102, 100);
    wall.aiPosition[0] = 700;
    wall.aiSize[0] = 50;
    wall.aiSize[1] = wall.aiSize[2] = 1500;
    const ByteVector ab = wb.WorldBlock();

    struct World
    {
        EngineState state{64 * 1024 * 1024};
        EngineMotion motion{state};
        explicit World(const ByteVector& ab)
        {
            const EAddr world = LoadIntoArena(state, ab);
            state.world.block = world;
            state.world.cbData = static_cast<uint32_t>(ab.size());
            EXPECT_EQ(InitWorld(state, world, state.world.cbData), 0) << state.strError;
        }
        std::vector<int32_t> Positions()
        {
            std::vector<int32_t> out;
            for (uint32_t n = 1; n <= 102; ++n)
                if (const EAddr head = state.ObjectHead(n))
                    for (uint32_t i = 0; i < 3; ++i)
                        out.push_back(LoadI32(state.arena.Host(head) + ObjectHead::kPosition + 4 * i));
            return out;
        }
    };
    World cached(ab), direct(ab);
    for (int frame = 0; frame < 40; ++frame)
    {
        cached.motion.RunMotion(cached.state.ObjectHead(0));
        direct.motion.MoveObjects(direct.state.ObjectHead(0), 7);
        ASSERT_EQ(cached.Positions(), direct.Positions()) << frame;
    }
    // And they did move.
    EXPECT_NE(cached.Positions(), World(ab).Positions());
}

TEST_F(MotionTest, DamagedRecordsAreSkipped)
{
    WorldBuilder wb;
    Box(wb, 1, {0, 500, 0}, {100, 100, 100});
    // A motion record too short for its fields, and a box list that claims more boxes than it holds.
    ByteVector shortMotion(40, 0);
    StoreU32(shortMotion.data(), MotionType::kOn);
    wb.Sub(1, kSubMotion, shortMotion);
    Box(wb, 2, {0, 1000, 0}, {100, 100, 100});
    wb.Sub(2, kSubMotion, MotionBytes().Gravity(100).ab);
    ByteVector boxes(2 + kCollisionBoxLength, 0);
    StoreU16(boxes.data(), 500);
    StoreI32(boxes.data() + 2, 100);
    StoreI32(boxes.data() + 6, 100);
    StoreI32(boxes.data() + 10, 100);
    wb.Sub(2, kSubCollisionBoxes, boxes);
    Load(wb);
    CollisionTests tests(state);
    EXPECT_EQ(tests.BoxCount(2), 1u);
    Step();
    EXPECT_EQ(Position(1).y, 500);
    EXPECT_EQ(Position(2).y, 900);
}

} // namespace
} // namespace Quillomere::Test
