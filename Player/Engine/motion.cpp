// The frame's motion step: the object walk, drive, force, gravity and friction, the collision move with its
// slide, climb, push, bounce and support, spins and cel animations.
#include "Engine/motion.h"

#include "Engine/Maths/matrix3.h"
#include "Engine/collision.h"

#include <algorithm>

namespace Quillomere
{

namespace
{
// Stands in for a greatest drive of 0, and caps a force before friction scales it.
constexpr int32_t kNoDriveLimit = 0x3fffffff;

int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

Point3 LoadPoint(const uint8_t* pb)
{
    return {LoadI32(pb), LoadI32(pb + 4), LoadI32(pb + 8)};
}

void StorePoint(uint8_t* pb, const Point3& p)
{
    StoreI32(pb, p.x);
    StoreI32(pb + 4, p.y);
    StoreI32(pb + 8, p.z);
}

// v x (16384 - k) / 16384, towards minus infinity, without overflow.
int32_t Scale(int32_t v, int16_t k)
{
    // Here k is the part taken away, in 16384ths: with k 4096, 1000 becomes 750. Rounding goes
    // down, so -3 with the same k stays -3; MotionStep has to allow for that.
    return Clamp32((int64_t{v} * (16384 - int64_t{k})) >> 14);
}

// The drive turned into world axes by the coupled object's placement, when it has one.
Point3 TurnByCoupled(const EngineState& state, const uint8_t* pbMotion, Point3 d)
{
    // An object without a coupled placement keeps its drive as it is, as if it were given in world
    // axes already.
    const uint8_t* pbPlace =
        ObjectRecord(state, LoadU16(pbMotion + MotionField::kCoupled), kSubPlacement, kPlacementLength);
    if (!pbPlace)
        return d;
    Matrix3 m;
    const RightAngleCode code =
        MatFromAnglesInv(LoadU16(pbPlace + 4), LoadU16(pbPlace + 6), LoadU16(pbPlace + 8), m);
    TransformPoint(d, m, code);
    return d;
}

void SetCollisionBits(EngineState& state, uint16_t object, uint16_t bits)
{
    // The bits are added to those already there, so several hits in one frame all stay visible. An
    // object that is not found is passed over.
    if (uint8_t* pb = state.arena.Span(state.ObjectHead(object), ObjectHead::kMinLength))
        StoreU16(pb + ObjectHead::kTrigger, static_cast<uint16_t>(LoadU16(pb + ObjectHead::kTrigger) | bits));
}

// The bit a collision class sets in the other object's word (class 0 sets none).
uint16_t ClassBit(const uint8_t* pbMotion)
{
    // Class 3 gives 8. Class 0 would give bit 0, so it is caught and gives no bit at all.
    const uint32_t c = LoadU32(pbMotion + MotionField::kType) & MotionType::kClassMask;
    return c ? static_cast<uint16_t>(1u << c) : 0;
}

// Gravity 0 after landing, or the initial gravity for objects that keep it without accumulating.
void Settle(uint8_t* pbMotion)
{
    // This may set kNoGravity in the record, so a caller that holds a copy of the type word must
    // load it again afterwards.
    if (LoadU32(pbMotion + MotionField::kInitialType) & MotionType::kNoGravity)
    {
        StoreI16(pbMotion + MotionField::kGravity, LoadI16(pbMotion + MotionField::kInitialGravity));
        StoreU32(pbMotion + MotionField::kType,
                 LoadU32(pbMotion + MotionField::kType) | MotionType::kNoGravity);
    }
    else
        StoreI16(pbMotion + MotionField::kGravity, 0);
}

// Whether the drive points away from the face it is blocked by.
bool PointsOut(int face, const Point3& d)
{
    // Faces come in pairs by axis, so face / 2 is the axis: x, y, z. An even face is left in the
    // negative direction and an odd one in the positive; face 3 is therefore the one an object
    // lands on. A drive with no part along the axis does not point out.
    switch (face)
    {
    case 0:
        return d.x < 0;
    case 1:
        return d.x > 0;
    case 2:
        return d.y < 0;
    case 3:
        return d.y > 0;
    case 4:
        return d.z < 0;
    case 5:
        return d.z > 0;
    default:
        return false;
    }
}
} // namespace

EngineMotion::EngineMotion(EngineState& state) : m_state(state), m_pCache(std::make_unique<CollisionCache>())
{
    // Both callbacks hold this object's address, so it must stay where it is while they are set.
    // The destructor empties them, and the state must still exist then.
    state.stages.runMotion = [this](EAddr root) { RunMotion(root); };
    state.services.collideMove = [this](uint16_t object, int32_t x, int32_t y, int32_t z) {
        CollideObject(object, {x, y, z});
    };
}

EngineMotion::~EngineMotion()
{
    m_state.stages.runMotion = nullptr;
    m_state.services.collideMove = nullptr;
}

void EngineMotion::RunMotion(EAddr root)
{
    const CollisionTests tests(m_state);
    // The cache is built before anything moves and used only during this walk, where MoveObjects
    // refreshes it after each object. A move requested through the service outside the walk finds
    // m_bCaching false and tests without the cache.
    m_pCache->Build(tests, tests.FirstList(), tests.SecondList());
    m_bCaching = true;
    MoveObjects(root, 7);
    m_bCaching = false;
}

// The flags choose what is walked: 1 the object itself, 2 its siblings, 4 its children. Links are
// offsets from the object's own address, with 0 for none. The count and the depth bound the walk,
// so links that form a ring cannot keep it going forever.
void EngineMotion::MoveObjects(EAddr head, int walkFlags, uint32_t depth)
{
    for (uint32_t n = 0; head != kNullAddr && n < kObjectLimit; ++n)
    {
        uint8_t* pbHead = m_state.arena.Span(head, ObjectHead::kMinLength);
        if (!pbHead)
            return;
        const uint16_t object = LoadU16(pbHead + ObjectHead::kNumber);
        // The object may not be indexed any more (a program rebuilt the index): it is absent then.
        if (m_state.ObjectHead(object) != head)
            return;
        const uint32_t stateWord = LoadU32(pbHead + ObjectHead::kState);
        // The next sibling is read before the object is stepped, so the walk follows the link as
        // it was before the motion.
        const EAddr next =
            (walkFlags & 2) ? LoadI32(pbHead + ObjectHead::kNextSibling) == 0
                                  ? kNullAddr
                                  : head + static_cast<uint32_t>(LoadI32(pbHead + ObjectHead::kNextSibling))
                            : kNullAddr;
        // A frozen tree skips the object with all its children, but its siblings are still walked.
        if ((walkFlags & 1) && !(stateWord & MotionState::kFrozenTree))
        {
            // This bit stops only the motion step; spin, cels and children still run.
            if (!(stateWord & MotionState::kNoMotion))
                if (uint8_t* pbMotion = ObjectRecord(m_state, object, kSubMotion, MotionField::kLength))
                    if (LoadU32(pbMotion + MotionField::kType) & MotionType::kOn)
                        MotionStep(object, pbHead, pbMotion);
            Spin(object, stateWord);
            // What moved or turned has new boxes for the objects that move after it.
            if (m_bCaching)
                m_pCache->Refresh(CollisionTests(m_state), object);
            if (stateWord & MotionState::kCelsRun)
                StepCels(object);
            if (object == 0 && m_state.views.uRunMode == kRunModeRunning)
                StepViewpointPaths();
            const int32_t child = LoadI32(m_state.arena.Host(head) + ObjectHead::kFirstChild);
            if ((walkFlags & 4) && child != 0 && depth < kMaxTreeDepth)
                MoveObjects(head + static_cast<uint32_t>(child), 7, depth + 1);
        }
        if (!(walkFlags & 2))
            return;
        head = next;
    }
}

void EngineMotion::MotionStep(uint16_t object, uint8_t* pbHead, uint8_t* pbMotion)
{
    // The drive, limited per axis to its greatest value (0: none).
    Point3 drive = LoadPoint(pbMotion + MotionField::kDrive);
    // The sign of the limit does not matter: 500 and -500 both keep the drive within -500 to 500.
    // The absolute value is taken in 64 bits because the lowest 32-bit number has no positive
    // counterpart there. The limited drive is stored back, so any excess is gone for later frames
    // too.
    for (int i = 0; i < 3; ++i)
    {
        int32_t* pv = i == 0 ? &drive.x : i == 1 ? &drive.y : &drive.z;
        const int32_t limit = LoadI32(pbMotion + MotionField::kMaxDrive + 4 * i);
        const int64_t bound = limit == 0 ? kNoDriveLimit : std::abs(int64_t{limit});
        *pv = static_cast<int32_t>(std::clamp<int64_t>(*pv, -bound, bound));
    }
    StorePoint(pbMotion + MotionField::kDrive, drive);
    const Point3 worldDrive = (LoadU32(pbHead + ObjectHead::kState) & MotionState::kWorldDrive)
                                  ? drive
                                  : TurnByCoupled(m_state, pbMotion, drive);

    // Positive y is up. The fall speed grows by the gravity in each frame: with gravity 10 it goes
    // 0, -10, -20 until a hit or a lost support resets it.
    uint32_t type = LoadU32(pbMotion + MotionField::kType);
    if (!(type & MotionType::kNoGravity))
        StoreI16(pbMotion + MotionField::kFallSpeed,
                 static_cast<int16_t>(LoadI16(pbMotion + MotionField::kFallSpeed) -
                                      LoadI16(pbMotion + MotionField::kGravity)));

    // An impulse is cleared in the record, but the local copy still acts in this frame. Any other
    // force is reduced by friction first, and the reduced force is what acts now and is kept for
    // the next frame.
    Point3 force = LoadPoint(pbMotion + MotionField::kExternal);
    if (type & MotionType::kImpulse)
        StorePoint(pbMotion + MotionField::kExternal, {});
    else
    {
        for (int i = 0; i < 3; ++i)
        {
            int32_t* pv = i == 0 ? &force.x : i == 1 ? &force.y : &force.z;
            const int16_t k = LoadI16(pbMotion + MotionField::kFriction + 2 * i);
            if (*pv == 0 || k == 0)
                continue;
            const int32_t v = std::clamp(*pv, -kNoDriveLimit, kNoDriveLimit);
            // Rounding down can leave a small negative force unchanged: -3 with friction 4096
            // scales to -3, and the step below makes it -2. Without that step it would push
            // forever.
            int32_t decayed = Scale(v, k);
            // A force too small to shrink by the factor still runs down.
            if (decayed == v)
                decayed += v > 0 ? -1 : 1;
            *pv = decayed;
        }
        StorePoint(pbMotion + MotionField::kExternal, force);
    }

    // The sums are made in 64 bits and cut to the 32-bit range, so large values stop at the limit
    // and do not change sign.
    const Point3 velocity{
        Clamp32(int64_t{worldDrive.x} + force.x),
        Clamp32(int64_t{worldDrive.y} + force.y + LoadI16(pbMotion + MotionField::kFallSpeed)),
        Clamp32(int64_t{worldDrive.z} + force.z)};
    StorePoint(pbMotion + MotionField::kVelocity, velocity);
    // An object at rest with an initial gravity still goes through the collision step. Its support
    // is tested there, and that is how it starts to fall when what it stood on moves away.
    if (velocity != Point3{} || LoadI16(pbMotion + MotionField::kInitialGravity) != 0)
        CollideObject(object, velocity);
}

SweepResult EngineMotion::SweepObject(uint16_t object, const Point3& move) const
{
    return CollisionTests(m_state, m_bCaching ? m_pCache.get() : nullptr).Sweep(object, move);
}

// Sweeps the move, slides and sweeps again if it is blocked at once, then settles the hit, tests
// the support and adds the allowed move to the position. MotionStep calls it with the frame's
// velocity and the collideMove service with a move of its own; without a motion record nothing
// moves.
void EngineMotion::CollideObject(uint16_t object, Point3 v)
{
    uint8_t* pbHead = m_state.arena.Span(m_state.ObjectHead(object), ObjectHead::kMinLength);
    uint8_t* pbMotion = ObjectRecord(m_state, object, kSubMotion, MotionField::kLength);
    if (!pbHead || !pbMotion)
        return;
    const uint32_t stateWord = LoadU32(pbHead + ObjectHead::kState);
    uint32_t type = LoadU32(pbMotion + MotionField::kType);
    // The drive is kept before a one-frame drive is cleared, because the slide below still has to
    // know where it pointed.
    const Point3 keptDrive = LoadPoint(pbMotion + MotionField::kDrive);
    if (type & MotionType::kOneFrameDrive)
        StorePoint(pbMotion + MotionField::kDrive, {});
    Point3 position = LoadPoint(pbHead + ObjectHead::kPosition);
    // The whole move is taken, with no hit recorded, no support test and no foot.
    if (type & MotionType::kNoCollision)
    {
        StorePoint(pbHead + ObjectHead::kPosition,
                   {Clamp32(int64_t{position.x} + v.x), Clamp32(int64_t{position.y} + v.y),
                    Clamp32(int64_t{position.z} + v.z)});
        return;
    }

    // The foot: the placement of the first child that is not hidden.
    uint8_t* pbFoot = nullptr;
    if (!(type & (MotionType::kNoFoot | MotionType::kOneFrameDrive)))
    {
        EAddr child = LoadI32(pbHead + ObjectHead::kFirstChild) == 0
                          ? kNullAddr
                          : m_state.ObjectHead(object) +
                                static_cast<uint32_t>(LoadI32(pbHead + ObjectHead::kFirstChild));
        for (uint32_t n = 0; child != kNullAddr && n < kObjectLimit; ++n)
        {
            const uint8_t* pbChild = m_state.arena.Span(child, ObjectHead::kMinLength);
            if (!pbChild)
                break;
            if (!(LoadU32(pbChild + ObjectHead::kState) & MotionState::kHidden))
            {
                pbFoot = ObjectRecord(m_state, LoadU16(pbChild + ObjectHead::kNumber), kSubPlacement,
                                      kPlacementLength);
                break;
            }
            const int32_t next = LoadI32(pbChild + ObjectHead::kNextSibling);
            child = next == 0 ? kNullAddr : child + static_cast<uint32_t>(next);
        }
    }

    const CollisionTests tests(m_state, m_bCaching ? m_pCache.get() : nullptr);
    SweepResult r = tests.Sweep(object, v);
    // Only a move that gets nowhere is turned into a slide; one that is cut short goes straight to
    // the hit handling with the part it was allowed.
    if (r.bHit && r.allowed == Point3{})
    {
        // Blocked at once: slide along the face when the drive still presses into it.
        const bool bYFace = r.face == 2 || r.face == 3;
        const int16_t gravity = LoadI16(pbMotion + MotionField::kGravity);
        const int16_t climb = LoadI16(pbMotion + MotionField::kClimb);
        if (bYFace || gravity != 0 || int64_t{r.obstacleTop} - v.y <= climb)
        {
            StoreI16(pbMotion + MotionField::kFallSpeed, 0);
            const Point3 d = TurnByCoupled(m_state, pbMotion, keptDrive);
            // Without a drive, or with one leading away from the face, the first result stands and
            // the object bounces, climbs or pushes from it.
            if (d != Point3{} && !PointsOut(r.face, d))
            {
                const auto fric = [&](int i) { return LoadI16(pbMotion + MotionField::kFriction + 2 * i); };
                Point3 slide = v;
                int axis = r.face / 2;
                const int a1 = axis == 0 ? 1 : 0, a2 = axis == 2 ? 1 : 2;
                int32_t* c[3] = {&slide.x, &slide.y, &slide.z};
                // The part of the move into the face is dropped and the other two are reduced by
                // their own axes' friction. On face 3 with x friction 4096, a move of 300, -20, 0
                // becomes 225, 0, 0. If nothing is left beside the blocked axis there is no slide.
                if (*c[a1] != 0 || *c[a2] != 0)
                {
                    *c[axis] = 0;
                    *c[a1] = Scale(*c[a1], fric(a1));
                    *c[a2] = Scale(*c[a2], fric(a2));
                    // A force kept on the blocked axis would press into the face again in the next
                    // frame.
                    StoreI32(pbMotion + MotionField::kExternal + 4 * axis, 0);
                    // Sliding on face 3 counts as having landed, so gravity is settled here.
                    if (r.face == 3)
                    {
                        Settle(pbMotion);
                        type = LoadU32(pbMotion + MotionField::kType);
                    }
                    v = slide;
                    // The second sweep replaces the first. If the slide is free, the face that
                    // caused it is not reported as a hit.
                    r = tests.Sweep(object, v);
                }
            }
        }
    }

    bool bStanding = false;
    if (r.bHit)
    {
        // The object's own word gets this bit even when it is quiet; the hit numbers, the other
        // object's marks and the push are left out then.
        SetCollisionBits(m_state, object, 0x8000);
        uint8_t* pbOther = r.hitObject != 0 ? ObjectRecord(m_state, static_cast<uint16_t>(r.hitObject),
                                                           kSubMotion, MotionField::kLength)
                                            : nullptr;
        bool bPushed = false;
        if (!(stateWord & MotionState::kQuiet))
        {
            StoreI16(pbMotion + MotionField::kHitObject, static_cast<int16_t>(r.hitObject));
            StoreI16(pbMotion + MotionField::kHitBox, static_cast<int16_t>(r.ownBox));
            // The ground is no object: nothing else is marked for it.
            if (r.hitObject != 0)
                SetCollisionBits(m_state, static_cast<uint16_t>(r.hitObject),
                                 static_cast<uint16_t>(0x8000 | ClassBit(pbMotion)));
            if (pbOther)
            {
                // Both sides record the meeting, each with the other's number and its own box, so
                // either can be asked about it.
                StoreI16(pbOther + MotionField::kHitObject, static_cast<int16_t>(object));
                StoreI16(pbOther + MotionField::kHitBox, static_cast<int16_t>(r.otherBox));
                SetCollisionBits(m_state, object, ClassBit(pbOther));
                if ((LoadU32(pbOther + MotionField::kType) & MotionType::kPushable) &&
                    !(type & MotionType::kNoPush))
                {
                    // The push raises the other object's force to the mover's speed on each axis
                    // where that is larger in size. It replaces and does not add, so lasting
                    // contact does not build up speed: a force of 100 met by -300 becomes -300,
                    // one of 400 met by 300 stays.
                    const int32_t vs[3] = {v.x, v.y, v.z};
                    for (int i = 0; i < 3; ++i)
                    {
                        uint8_t* pbForce = pbOther + MotionField::kExternal + 4 * i;
                        if (std::abs(int64_t{LoadI32(pbForce)}) < std::abs(int64_t{vs[i]}))
                            StoreI32(pbForce, vs[i]);
                    }
                    StoreI16(pbOther + MotionField::kFallSpeed, 0);
                    // A push takes the place of climbing and bouncing: the mover keeps its drive
                    // and its force.
                    bPushed = true;
                }
            }
        }
        if (!bPushed)
        {
            const int16_t gravity = LoadI16(pbMotion + MotionField::kGravity);
            const int16_t climb = LoadI16(pbMotion + MotionField::kClimb);
            // An object at gravity 0 that meets a side face may step up. The obstacle's top is
            // measured from where the object is, as it becomes the y part of the move: with climb
            // 50, v.y 0 and a top of 30 it rises by 30.
            if (r.face != 2 && r.face != 3 && gravity == 0 && int64_t{r.obstacleTop} - v.y <= climb)
            {
                r.allowed.y = r.obstacleTop;
                StoreI16(pbMotion + MotionField::kStoodOn, static_cast<int16_t>(r.hitObject));
                bStanding = true;
            }
            else
            {
                // Gravity must add up again after a bounce. Settle below may set the bit once more
                // when the object comes to rest.
                type &= ~MotionType::kNoGravity;
                StoreU32(pbMotion + MotionField::kType, type);
                const Point3 velocity = LoadPoint(pbMotion + MotionField::kVelocity);
                const int32_t vel[3] = {velocity.x, velocity.y, velocity.z};
                int32_t bounce[3];
                for (int i = 0; i < 3; ++i)
                {
                    const int16_t rest = LoadI16(pbMotion + MotionField::kRestitution + 2 * i);
                    // Restitution is in 16384ths and is rounded by adding half. A y velocity of
                    // -400 with 8192 gives -200, and the turn on the face's axis makes it 200.
                    bounce[i] = Clamp32((int64_t{vel[i]} * rest + 8192) >> 14);
                    if (i == r.face / 2)
                        bounce[i] = Clamp32(-int64_t{bounce[i]});
                }
                if (r.face == 3)
                {
                    StoreI16(pbMotion + MotionField::kStoodOn, static_cast<int16_t>(r.hitObject));
                    bStanding = true;
                    // A rebound below 50 is dropped; otherwise the object would go on hopping in
                    // ever smaller steps and not settle.
                    if (bounce[1] < 50)
                    {
                        Settle(pbMotion);
                        type = LoadU32(pbMotion + MotionField::kType);
                        bounce[1] = 0;
                    }
                    // A landing faster than the greatest y velocity sets a bit of its own: with
                    // 600, a velocity of -700 sets it and -500 does not.
                    if (int64_t{velocity.y} + LoadI32(pbMotion + MotionField::kMaxVelocity + 4) < 0)
                        SetCollisionBits(m_state, object, 0x4000);
                }
                // The rebound is handed on as force, which MotionStep adds to the velocity in the
                // next frame. Velocity and drive are cleared so that they do not carry the object
                // back into the face.
                StorePoint(pbMotion + MotionField::kExternal, {bounce[0], bounce[1], bounce[2]});
                StorePoint(pbMotion + MotionField::kVelocity, {});
                StorePoint(pbMotion + MotionField::kDrive, {});
            }
        }
        StoreI16(pbMotion + MotionField::kFallSpeed, 0);
    }

    if (!bStanding && !(stateWord & MotionState::kQuiet))
    {
        int32_t support = 0;
        // The support is tested with the allowed move, not yet added to the position. An object
        // already found standing by the hit skips the test.
        if (tests.Support(object, r.allowed, support) != 0)
        {
            StoreI16(pbMotion + MotionField::kStoodOn, 0);
            // Gravity is restored only when it was 0, so an object already falling keeps the speed
            // it has gathered.
            if (LoadI16(pbMotion + MotionField::kGravity) == 0)
            {
                // Nothing under it: it starts to fall.
                StoreI16(pbMotion + MotionField::kFallSpeed, 0);
                StoreI16(pbMotion + MotionField::kGravity, LoadI16(pbMotion + MotionField::kInitialGravity));
            }
        }
        else
        {
            StoreI16(pbMotion + MotionField::kStoodOn, static_cast<int16_t>(support));
            if (pbFoot)
            {
                // On support the foot's first and third angles go back to 0; the second is left
                // alone.
                StoreI16(pbFoot + 4, 0);
                StoreI16(pbFoot + 8, 0);
            }
        }
    }

    position = LoadPoint(pbHead + ObjectHead::kPosition);
    StorePoint(pbHead + ObjectHead::kPosition,
               {Clamp32(int64_t{position.x} + r.allowed.x), Clamp32(int64_t{position.y} + r.allowed.y),
                Clamp32(int64_t{position.z} + r.allowed.z)});
    // A walking foot swings while the object is driven forwards or back.
    const int32_t driveZ = LoadI32(pbMotion + MotionField::kDrive + 8);
    // The drive is read again after the hit handling, and a bounce has cleared it by then, so the
    // foot does not swing in that frame. The angle wraps at 16 bits.
    if (!(type & MotionType::kOneFrameDrive) && pbFoot && LoadI16(pbMotion + MotionField::kGravity) != 0 &&
        (!(type & MotionType::kNoGravity) || (stateWord & MotionState::kNoMotion)) && driveZ != 0)
        StoreU16(pbFoot + 4, static_cast<uint16_t>(LoadU16(pbFoot + 4) + (driveZ < 0 ? 64 : -64)));
}

void EngineMotion::Spin(uint16_t object, uint32_t stateWord)
{
    if (stateWord & MotionState::kNoSpin)
        return;
    const uint8_t* pbSpin = ObjectRecord(m_state, object, kSubSpin, 10);
    uint8_t* pbPlace = ObjectRecord(m_state, object, kSubPlacement, kPlacementLength);
    if (!pbSpin || !pbPlace)
        return;
    // The three turning speeds are added to the three angles after the position in the placement.
    // The sum wraps at 16 bits: 65530 plus 10 gives 4.
    for (uint32_t i = 0; i < 3; ++i)
        StoreU16(pbPlace + 4 + 2 * i,
                 static_cast<uint16_t>(LoadU16(pbPlace + 4 + 2 * i) + LoadU16(pbSpin + 4 + 2 * i)));
}

namespace
{
// One step of a cel entry by its mode; the mode after it.
struct CelStep
{
    // Positions and steps are in 256ths of a cel, so 768 is cel 3. The range includes lo but not
    // hi, which lies one cel past the last.
    int32_t v;
    int32_t s;
    int32_t lo;
    int32_t hi;
    int32_t last; // the last cel x 256

    // The overshoot is kept when wrapping: in a range of 0 to 1024, 1000 plus 100 becomes 76. One
    // wrap is made per step.
    void Loop()
    {
        v += s;
        if (v >= hi)
            v += lo - hi;
        else if (v < lo)
            v += hi - lo;
    }
    // True when it bounced.
    bool Bounce()
    {
        // A step that would leave the range is undone and turned round: 1000 plus 100 against 1024
        // stays at 1000, with the step now -100.
        v += s;
        if (v >= hi || v < lo)
        {
            s = -s;
            v += s;
            return true;
        }
        return false;
    }
    // Reflects at the last cel itself and not at the end of the range, and carries the overshoot
    // back: with last 768, 700 plus 100 becomes 736.
    bool Mirror()
    {
        v += s;
        bool bReflected = false;
        if (v > last)
        {
            v = 2 * last - v;
            s = -s;
            bReflected = true;
        }
        if (v < lo)
        {
            v = 2 * lo - v;
            s = -s;
            bReflected = true;
        }
        return bReflected;
    }
};
} // namespace

void EngineMotion::StepCels(uint16_t object)
{
    uint8_t* pb = WholeObjectRecord(m_state, object, kSubCels, 6);
    if (!pb)
        return;
    // The count is limited to the entries that fit the record's own length, so a larger number in
    // the data does not lead past it.
    const uint32_t count = std::min<uint32_t>(LoadU16(pb + 4), (LoadU16(pb + 2) - 6u) / kCelEntryLength);
    for (uint32_t i = 0; i < count; ++i)
    {
        uint8_t* e = pb + 6 + kCelEntryLength * i;
        // The first two bytes name the first and last cel: 2 and 5 give a range of 512 to 1536
        // with last at 1280.
        CelStep c{LoadI16(e + 2), LoadI16(e + 6), e[0] * 256, (e[1] + 1) * 256, e[1] * 256};
        uint8_t mode = e[10];
        switch (mode)
        {
        case 1:
            c.Loop();
            break;
        case 2:
            c.Bounce();
            break;
        // Modes 3, 4 and 9 take one step and then set mode 0, which the default case leaves alone
        // until something sets a mode again.
        case 3:
            c.Loop();
            mode = 0;
            break;
        case 4:
            c.Bounce();
            mode = 0;
            break;
        // Runs once through the range and stops before the step that would wrap: with step 256 and
        // end 1024 it stops at 768.
        case 5:
            c.Loop();
            if ((c.s > 0 && c.v + c.s >= c.hi) || (c.s <= 0 && c.v + c.s < c.lo))
                mode = 0;
            break;
        // The step is already turned when this is tested, so a positive one means the low end was
        // hit: one run ends there. Mode 7 ends at whichever end comes first.
        case 6:
            if (c.Bounce() && c.s > 0)
                mode = 0;
            break;
        case 7:
            if (c.Bounce())
                mode = 0;
            break;
        case 8:
            c.Mirror();
            break;
        case 9:
            c.Mirror();
            mode = 0;
            break;
        case 10:
        case 11:
            if (c.Mirror())
                mode = 0;
            break;
        default:
            // This continues the loop over the entries, so nothing is written back for a stopped
            // or unknown mode.
            continue;
        }
        StoreI16(e + 2, static_cast<int16_t>(c.v));
        StoreI16(e + 6, static_cast<int16_t>(c.s));
        e[10] = mode;
    }
}

} // namespace Quillomere
