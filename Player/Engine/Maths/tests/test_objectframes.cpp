// Conversions through chains of objects: each object turns about its pivot and moves by its position, lock
// flags leave angles out, the world-to-object conversion undoes it, and the chain's rotation is accumulated.
#include "Engine/Maths/objectframes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace Quillomere::Test
{
namespace
{

int AngleDistance(int a, int b)
{
    const int d = (a - b) & 0xFFFF;
    return d > 0x8000 ? 0x10000 - d : d;
}

void ExpectAnglesNear(const AngleTriple& found, const AngleTriple& expected, int tolerance)
{
    EXPECT_LE(AngleDistance(found.a, expected.a), tolerance) << std::hex << found.a << " " << expected.a;
    EXPECT_LE(AngleDistance(found.b, expected.b), tolerance) << std::hex << found.b << " " << expected.b;
    EXPECT_LE(AngleDistance(found.c, expected.c), tolerance) << std::hex << found.c << " " << expected.c;
}

ObjectFrame Frame(AngleTriple angles, Point3 pivot, Point3 position)
{
    ObjectFrame frame;
    frame.angles = angles;
    frame.pivot = pivot;
    frame.position = position;
    return frame;
}

// A child turned a quarter about z and placed at (10, 0, 0) in its parent, which is turned a quarter about y
// and placed at (1000, 0, 0) in the world.
const std::vector<ObjectFrame> kTwoLevels = {
    Frame({0, 0, 0x4000}, {}, {10, 0, 0}),
    Frame({0, 0x4000, 0}, {}, {1000, 0, 0}),
};

TEST(ObjectToWorld, MovesByThePositionOfEveryObject)
{
    const std::vector<ObjectFrame> chain = {Frame({}, {5, 5, 5}, {1, 2, 3}), Frame({}, {}, {-10, 20, 30})};
    Point3 p{100, 200, 300};
    EXPECT_EQ(ObjectToWorld(p, chain, 0), AngleTriple{});
    EXPECT_EQ(p, (Point3{91, 222, 333}));
}

TEST(ObjectToWorld, TurnsAboutThePivot)
{
    // A quarter about y takes (x, z) to (z, -x): the point 100 along x from the pivot ends 100 along -z.
    const std::vector<ObjectFrame> chain = {Frame({0, 0x4000, 0}, {50, 0, 50}, {1000, 0, 0})};
    Point3 p{150, 7, 50};
    const AngleTriple angles = ObjectToWorld(p, chain, 0);
    EXPECT_EQ(p, (Point3{1050, 7, -50}));
    EXPECT_EQ(angles, (AngleTriple{0, 0xC000, 0}));
}

TEST(ObjectToWorld, WalksUpThroughTheParents)
{
    // (1, 0, 0) turns about z to (0, -1, 0), moves to (10, -1, 0), turns about y to (0, -1, -10), moves to
    // (1000, -1, -10).
    Point3 p{1, 0, 0};
    const AngleTriple angles = ObjectToWorld(p, kTwoLevels, 0);
    EXPECT_EQ(p, (Point3{1000, -1, -10}));
    EXPECT_EQ(angles, (AngleTriple{0, 0xC000, 0xC000}));
}

TEST(ObjectToWorld, LockFlagsLeaveTheObjectsOwnAnglesOutAndTheSums)
{
    struct Case
    {
        uint8_t flags;
        Point3 point;
        AngleTriple angles;
    };
    const Case aCases[] = {
        // Without its own turn the child's point is (11, 0, 0) in the parent; the parent still turns it.
        {kLockAngleC, {1000, 0, -11}, {0, 0xC000, 0}},
        {kLockAllAngles, {1000, 0, -11}, {0, 0, 0}},
        // The parent's b is applied but no longer summed.
        {kLockAngleB, {1000, -1, -10}, {0, 0, 0xC000}},
        {kLockAngleA, {1000, -1, -10}, {0, 0xC000, 0xC000}},
    };
    for (const Case& c : aCases)
    {
        Point3 p{1, 0, 0};
        EXPECT_EQ(ObjectToWorld(p, kTwoLevels, c.flags), c.angles) << int{c.flags};
        EXPECT_EQ(p, c.point) << int{c.flags};
    }
}

TEST(ObjectToWorld, AMissingObjectGivesTheOriginAndNoAngles)
{
    Point3 p{5, 6, 7};
    EXPECT_EQ(ObjectToWorld(p, {}, 0), AngleTriple{});
    EXPECT_EQ(p, Point3{});
}

TEST(WorldToObject, UndoesTheConversionToWorld)
{
    // Quarter turns convert exactly.
    Point3 p{1000, -1, -10};
    WorldToObject(p, kTwoLevels);
    EXPECT_EQ(p, (Point3{1, 0, 0}));

    // General angles within the rounding of a few 16384ths of the distances involved.
    const std::vector<ObjectFrame> chain = {
        Frame({0x1234, 0x0F00, 0xE000}, {300, -200, 100}, {5000, 0, -7000}),
        Frame({0x0000, 0x2A00, 0x0000}, {0, 0, 0}, {-100000, 2000, 300000}),
        Frame({0xF800, 0x0000, 0x0400}, {1000, 1000, 1000}, {0, 0, 0}),
    };
    const Point3 aStarts[] = {{0, 0, 0}, {1234, -5678, 9012}, {-40000, 30000, 20000}};
    for (const Point3& start : aStarts)
    {
        Point3 q = start;
        ObjectToWorld(q, chain, 0);
        WorldToObject(q, chain);
        EXPECT_LE(std::abs(q.x - start.x), 200) << start.x;
        EXPECT_LE(std::abs(q.y - start.y), 200) << start.y;
        EXPECT_LE(std::abs(q.z - start.z), 200) << start.z;
    }

    Point3 unchanged{1, 2, 3};
    WorldToObject(unchanged, {});
    EXPECT_EQ(unchanged, (Point3{1, 2, 3}));
}

TEST(ObjectWorldAngles, AccumulatesTheRotationsOfTheChain)
{
    const std::vector<ObjectFrame> single = {Frame({0x1000, 0x2345, 0xF000}, {9, 9, 9}, {1, 2, 3})};
    ExpectAnglesNear(ObjectWorldAngles(single), {0x1000, 0x2345, 0xF000}, 40);

    // Turns about the same axis add up; objects without angles change nothing.
    const std::vector<ObjectFrame> sameAxis = {Frame({0, 0x1000, 0}, {}, {}), Frame({}, {}, {5, 5, 5}),
                                               Frame({0, 0x2800, 0}, {}, {})};
    ExpectAnglesNear(ObjectWorldAngles(sameAxis), {0, 0x3800, 0}, 40);

    // The child's quarter about z seen through the parent's quarter about y.
    const AngleTriple found = ObjectWorldAngles(kTwoLevels);
    Matrix3 expected, m;
    MatFromAnglesInv(found.a, found.b, found.c, m);
    EXPECT_EQ(m, ChainRotation(kTwoLevels));
    MatFromAnglesInv(0, 0x4000, 0x4000, expected);
    EXPECT_EQ(ChainRotation(kTwoLevels), expected);

    EXPECT_EQ(ObjectWorldAngles({}), AngleTriple{});
}

TEST(CombineObjectRotation, CarriesARotationThroughTheChain)
{
    const std::vector<ObjectFrame> chain = {Frame({0, 0x4000, 0}, {}, {}), Frame({0, 0x1000, 0}, {}, {})};
    ExpectAnglesNear(CombineObjectRotation({0, 0x1000, 0}, chain), {0, 0x6000, 0}, 40);
    ExpectAnglesNear(CombineObjectRotation({0x0800, 0, 0}, {}), {0x0800, 0, 0}, 40);
    // With no rotation of its own it is the chain's rotation.
    EXPECT_EQ(CombineObjectRotation({}, kTwoLevels), ObjectWorldAngles(kTwoLevels));
}

} // namespace
} // namespace Quillomere::Test
