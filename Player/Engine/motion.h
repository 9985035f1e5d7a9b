// The frame's motion step: drive, force, gravity and friction with swept-box collision, sliding, climbing,
// bouncing and support; spins and cel animations; and the viewpoint paths that the cameras follow.
#pragma once

#include "Engine/Maths/transform.h"
#include "Engine/enginestate.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace Quillomere
{

// The motion record (sub-record 22): offsets from the chunk's first byte.
namespace MotionField
{
inline constexpr uint32_t kType = 4;
inline constexpr uint32_t kInitialType = 8;
inline constexpr uint32_t kFuel = 12;
inline constexpr uint32_t kHitObject = 20;
inline constexpr uint32_t kHitBox = 22;
inline constexpr uint32_t kCoupled = 26;
inline constexpr uint32_t kGravity = 28;
inline constexpr uint32_t kInitialGravity = 30;
inline constexpr uint32_t kClimb = 32;
inline constexpr uint32_t kDrive = 36;        // i32 x, y, z
inline constexpr uint32_t kExternal = 60;     // i32 x, y, z
inline constexpr uint32_t kMaxDrive = 84;     // i32 x, y, z
inline constexpr uint32_t kFriction = 108;    // i16 x, y, z
inline constexpr uint32_t kRestitution = 144; // i16 x, y, z
inline constexpr uint32_t kVelocity = 156;    // i32 x, y, z
inline constexpr uint32_t kMaxVelocity = 180; // i32 x, y, z
inline constexpr uint32_t kStoodOn = 248;
inline constexpr uint32_t kFallSpeed = 250;
inline constexpr uint32_t kLength = 252;
} // namespace MotionField

// Motion type bits.
namespace MotionType
{
inline constexpr uint32_t kOn = 0x80000000;
inline constexpr uint32_t kNoCollision = 0x10;
inline constexpr uint32_t kOneFrameDrive = 0x20;
inline constexpr uint32_t kNoGravity = 0x40;
inline constexpr uint32_t kPushable = 0x80;
inline constexpr uint32_t kNoPush = 0x200;
inline constexpr uint32_t kNoFoot = 0x400;
inline constexpr uint32_t kImpulse = 0x1000;
inline constexpr uint32_t kClassMask = 0xF;
} // namespace MotionType

// Object state and flag bits motion reads.
namespace MotionState
{
inline constexpr uint32_t kHidden = 0x80000000;
inline constexpr uint32_t kFrozenTree = 0x20000000;
inline constexpr uint32_t kNoMotion = 0x10000000;
inline constexpr uint32_t kCelsRun = 0x8000000;
inline constexpr uint32_t kWorldDrive = 0x1000000;
inline constexpr uint32_t kNoSpin = 0x200000;
inline constexpr uint32_t kQuiet = 0x1000;
inline constexpr uint32_t kInvertSolid = 0x4000;
inline constexpr uint32_t kFlagNeverCollides = 0x10000000;
inline constexpr uint32_t kFlagContainer = 0x40000000;
inline constexpr uint32_t kFlagOwnRotationOff = 0x1000000;
} // namespace MotionState

// Sub-records motion reads besides the head and the placement.
inline constexpr int16_t kSubSpin = 5;
inline constexpr int16_t kSubCels = 7;
inline constexpr int16_t kSubCollisionBoxes = 20;
inline constexpr uint32_t kCelEntryLength = 14;
inline constexpr uint32_t kCollisionBoxLength = 48;

// Faces of a box that a move meets: 0 min x, 1 max x, 2 min y, 3 max y (a top), 4 min z, 5 max z.
inline constexpr int kFaceNone = -1;

// What one collision test found: the contact variables of a sweep.
struct SweepResult
{
    bool bHit = false;
    int32_t hitObject = 0; // 0: the ground plane
    int face = kFaceNone;
    int ownBox = 0;   // 1 + index
    int otherBox = 0; // 1 + index
    Point3 allowed;
    int32_t obstacleTop = 0;
};

// The viewpoint list (object 0's sub-record 17): entries that begin with their u16 length.
namespace ViewpointField
{
inline constexpr uint32_t kObject = 2;
inline constexpr uint32_t kCurrentPoint = 14;
inline constexpr uint32_t kPointCount = 16;
inline constexpr uint32_t kPositionKeys = 18; // bits 0-11
inline constexpr uint32_t kViewKeys = 20;
inline constexpr uint32_t kDefaultZoom = 22;
inline constexpr uint32_t kKeys = 26;
inline constexpr uint32_t kPositionKeyLength = 16;
inline constexpr uint32_t kViewKeyLength = 12;
} // namespace ViewpointField

// The address of entry n of the world's viewpoint list, with its length; null when there is none.
EAddr ViewpointEntry(const EngineState& state, int32_t n, uint32_t& cb);
// The detached view that system command 111 makes: its eye and angles are the world's, whatever the
// viewpoint list holds.
inline constexpr int16_t kDetachedViewpoint = 100;
// The object viewpoint n is attached to, or -1.
int32_t ViewpointObject(const EngineState& state, int32_t n);

// Places the projectile at the world position of the shooter's point pair's origin point (pair 0-based) and
// gives its motion record the direction to the pair's direction point: the vector as external force, its
// length as fuel. 0, or -1 and nothing changes when an object, the pair, its points or the projectile's
// motion record is missing.
int32_t FireObject(EngineState& state, int32_t shooter, int32_t pair, int32_t projectile);

class CollisionCache;

// Motion joined to an engine: fills the frame's motion stage and the collision move of the service table.
class EngineMotion
{
public:
    explicit EngineMotion(EngineState& state);
    ~EngineMotion();
    EngineMotion(const EngineMotion&) = delete;
    EngineMotion& operator=(const EngineMotion&) = delete;

    // The frame's step over the root, its siblings and their subtrees (walk flags 1 the object, 2 its
    // following siblings, 4 its children).
    void RunMotion(EAddr root);
    void MoveObjects(EAddr head, int walkFlags, uint32_t depth = 0);
    // Moves one object by up to the move, as its collisions allow.
    void CollideObject(uint16_t object, Point3 move);
    // One swept test of the object's boxes along the move.
    SweepResult SweepObject(uint16_t object, const Point3& move) const;
    // Advances the current window's viewpoint one point along its path and sets the window's camera.
    void StepViewpointPath();
    // The path points built for viewpoint n, in the viewpoint object's coordinates.
    void SetPath(int32_t n, std::vector<Point3> points) { m_paths[n] = std::move(points); }

private:
    void MotionStep(uint16_t object, uint8_t* pbHead, uint8_t* pbMotion);
    void Spin(uint16_t object, uint32_t stateWord);
    void StepCels(uint16_t object);
    void StepViewpointPaths();

    EngineState& m_state;
    // The frame's collision boxes while RunMotion walks the world.
    std::unique_ptr<CollisionCache> m_pCache;
    bool m_bCaching = false;
    std::map<int32_t, std::vector<Point3>> m_paths;
    std::map<int32_t, int16_t> m_lastHeading;
};

} // namespace Quillomere
