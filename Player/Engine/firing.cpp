// Firing: one object launched from a point pair of another, placed at the pair's origin and sent towards its
// direction point.
#include "Engine/collision.h"
#include "Engine/motion.h"
#include "Engine/shapes.h"

#include <cmath>

namespace Quillomere
{

namespace
{
// Point records of a shape's point list: u16 header (bit 15 animated), then i16 x, y, z per frame.
constexpr uint32_t kPointListHead = 8;
constexpr uint32_t kPointRecord = 8;
constexpr uint16_t kPointAnimated = 0x8000;
constexpr uint16_t kPointKindMask = 7;

// Point n (0-based, as polygons name them) of the object's shape in its own coordinates, first frame; false
// when the shape has no such point.
bool ShapePoint(const EngineState& state, uint16_t object, uint32_t n, Point3& p)
{
    const uint8_t* pbHead = ObjectRecord(state, object, kSubHead, ObjectHead::kMinLength);
    const EAddr list = pbHead ? ShapePoints(state, LoadI16(pbHead + ObjectHead::kObjectType)) : kNullAddr;
    const uint8_t* pbList = list ? state.arena.Span(list, kPointListHead) : nullptr;
    if (!pbList)
        return false;
    const uint32_t cbList = LoadU16(pbList + 2);
    pbList = state.arena.Span(list, cbList);
    if (!pbList || cbList < kPointListHead)
        return false;
    const uint32_t cPoints = LoadU16(pbList + 4);
    const uint32_t cFrames = std::max<uint32_t>(LoadU16(pbList + 6), 1);
    if (n >= cPoints)
        return false;
    uint32_t off = kPointListHead;
    for (uint32_t i = 0;; ++i)
    {
        if (off + kPointRecord > cbList)
            return false;
        const uint32_t cbRec = (LoadU16(pbList + off) & kPointAnimated) ? 2 + 6 * cFrames : kPointRecord;
        if (off + cbRec > cbList)
            return false;
        if (i == n)
        {
            p = {LoadI16(pbList + off + 2), LoadI16(pbList + off + 4), LoadI16(pbList + off + 6)};
            // Kind 1 points are 14-bit fractions of the object's size.
            if ((LoadU16(pbList + off) & kPointKindMask) == 1)
                p = {static_cast<int32_t>((int64_t{LoadI32(pbHead + ObjectHead::kSize)} * p.x) >> 14),
                     static_cast<int32_t>((int64_t{LoadI32(pbHead + ObjectHead::kSize + 4)} * p.y) >> 14),
                     static_cast<int32_t>((int64_t{LoadI32(pbHead + ObjectHead::kSize + 8)} * p.z) >> 14)};
            return true;
        }
        off += cbRec;
    }
}

// The object's origin in world terms by its parents' positions, for an engine without the maths library.
Point3 UnrotatedWorldOrigin(const EngineState& state, EAddr head)
{
    int64_t x = 0, y = 0, z = 0;
    for (uint32_t depth = 0; head != kNullAddr && depth <= kMaxTreeDepth; ++depth)
    {
        const uint8_t* pb = state.arena.Span(head, ObjectHead::kMinLength);
        if (!pb)
            break;
        x += LoadI32(pb + ObjectHead::kPosition);
        y += LoadI32(pb + ObjectHead::kPosition + 4);
        z += LoadI32(pb + ObjectHead::kPosition + 8);
        head = LoadU32(pb + ObjectHead::kParent);
    }
    return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(z)};
}

Point3 ToWorld(const EngineState& state, uint16_t object, Point3 p)
{
    if (state.maths.objectToWorld)
    {
        int16_t a = 0, b = 0, c = 0;
        state.maths.objectToWorld(p.x, p.y, p.z, object, 0, a, b, c);
        return p;
    }
    const Point3 o = UnrotatedWorldOrigin(state, state.ObjectHead(object));
    return {static_cast<int32_t>(int64_t{p.x} + o.x), static_cast<int32_t>(int64_t{p.y} + o.y),
            static_cast<int32_t>(int64_t{p.z} + o.z)};
}
} // namespace

int32_t FireObject(EngineState& state, int32_t shooter, int32_t pair, int32_t projectile)
{
    if (shooter < 0 || shooter >= static_cast<int32_t>(kObjectLimit) || projectile < 0 ||
        projectile >= static_cast<int32_t>(kObjectLimit) || pair < 0)
        return -1;
    const uint16_t uShooter = static_cast<uint16_t>(shooter), uProjectile = static_cast<uint16_t>(projectile);
    const uint8_t* pbPairs = WholeObjectRecord(state, uShooter, kSubPointPairs, 6);
    uint8_t* pbMotion = WholeObjectRecord(state, uProjectile, kSubMotion, MotionField::kLength);
    uint8_t* pbHead = ObjectRecord(state, uProjectile, kSubHead, ObjectHead::kMinLength);
    if (!pbPairs || !pbMotion || !pbHead)
        return -1;
    const uint32_t cPairs = LoadU16(pbPairs + 4);
    const uint32_t at = 6 + 4 * static_cast<uint32_t>(pair);
    if (static_cast<uint32_t>(pair) >= cPairs || at + 4 > LoadU16(pbPairs + 2))
        return -1;
    Point3 origin, aim;
    if (!ShapePoint(state, uShooter, LoadU16(pbPairs + at), origin) ||
        !ShapePoint(state, uShooter, LoadU16(pbPairs + at + 2), aim))
        return -1;
    origin = ToWorld(state, uShooter, origin);
    aim = ToWorld(state, uShooter, aim);

    // The projectile's position is kept relative to its parent.
    Point3 place = origin;
    const EAddr parent = LoadU32(pbHead + ObjectHead::kParent);
    if (const uint8_t* pbParent = parent ? state.arena.Span(parent, ObjectHead::kMinLength) : nullptr)
    {
        const uint16_t uParent = LoadU16(pbParent + ObjectHead::kNumber);
        if (state.maths.worldToObject)
            state.maths.worldToObject(place.x, place.y, place.z, uParent);
        else
        {
            const Point3 o = UnrotatedWorldOrigin(state, parent);
            place = {static_cast<int32_t>(int64_t{place.x} - o.x),
                     static_cast<int32_t>(int64_t{place.y} - o.y),
                     static_cast<int32_t>(int64_t{place.z} - o.z)};
        }
    }
    StoreI32(pbHead + ObjectHead::kPosition, place.x);
    StoreI32(pbHead + ObjectHead::kPosition + 4, place.y);
    StoreI32(pbHead + ObjectHead::kPosition + 8, place.z);

    // The direction goes into the external force (world axes) and its length into the fuel word, which the
    // frame step leaves to the programs.
    const int64_t dx = int64_t{aim.x} - origin.x, dy = int64_t{aim.y} - origin.y,
                  dz = int64_t{aim.z} - origin.z;
    StoreI32(pbMotion + MotionField::kExternal, static_cast<int32_t>(dx));
    StoreI32(pbMotion + MotionField::kExternal + 4, static_cast<int32_t>(dy));
    StoreI32(pbMotion + MotionField::kExternal + 8, static_cast<int32_t>(dz));
    const double length = std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
    StoreI32(pbMotion + MotionField::kFuel, static_cast<int32_t>(std::min(length, 2147483647.0)));
    return 0;
}

} // namespace Quillomere
