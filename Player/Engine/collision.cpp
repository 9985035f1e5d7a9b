// Collision tests: world bounds of collision boxes, swept tests against the object lists and the ground
// plane, and the support under a mover.
#include "Engine/collision.h"

#include "Engine/Maths/matrix3.h"

#include <algorithm>
#include <cstdlib>

namespace Quillomere
{

namespace
{
// Coordinates are added in 64 bits and brought back here, so a sum out of range sticks at the
// 32-bit limit instead of overflowing.
int32_t Clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Gives an axis by number, 0 x, 1 y, 2 z, so the tests can loop over axes; this overload returns a
// reference that can be assigned to.
int32_t& At(Point3& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}
int32_t At(const Point3& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// Widens first, because the magnitude of INT32_MIN does not fit 32 bits.
int64_t Magnitude(int32_t v)
{
    return std::abs(static_cast<int64_t>(v));
}

// The face a move along an axis meets: min x 0, max x 1, min y 2, max y 3, min z 4, max z 5.
int FaceOf(int axis, int32_t move)
{
    return 2 * axis + (move > 0 ? 0 : 1);
}

// Bounds a walk along siblings, so a list that loops back on itself still ends.
constexpr uint32_t kListLimit = kObjectLimit;
} // namespace

// Notes the address ranges of the world block and the sub-record tables once, so that most reads
// can skip the arena's look-up. The ranges are not renewed, so an instance must not outlive a
// change of either block.
CollisionTests::CollisionTests(const EngineState& state, const CollisionCache* pCache)
    : m_state(state), m_pCache(pCache)
{
    ArenaBlock block;
    if (state.world.block && state.arena.Find(state.world.block, block))
    {
        m_worldLo = block.addr;
        m_worldHi = uint64_t{block.addr} + block.cb;
    }
    if (state.world.subTables && state.arena.Find(state.world.subTables, block))
    {
        m_tablesLo = block.addr;
        m_tablesHi = uint64_t{block.addr} + block.cb;
    }
}

// An address range inside the world block is turned into a pointer directly; anything else goes
// through the arena's checked Span. Callers test the result for null.
const uint8_t* CollisionTests::Bytes(EAddr addr, uint32_t cb) const
{
    if (addr >= m_worldLo && uint64_t{addr} + cb <= m_worldHi && addr != kNullAddr)
        return m_state.arena.Host(addr);
    return m_state.arena.Span(addr, cb);
}

// Finds a sub-record in two steps: the index holds one 4-byte table address per object, and the
// table one 4-byte record address per type. Type 3 is thus read at table + 12. The type is first
// held against the object's highest one, so the table is not read past its end.
EAddr CollisionTests::SubRecordAddress(uint32_t object, int16_t k) const
{
    if (k < 0 || m_state.HighestSubRecord(object) < k)
        return kNullAddr;
    const EAddr table = LoadU32(m_state.arena.Host(m_state.world.indexTables) + 4 * object);
    if (table == kNullAddr)
        return kNullAddr;
    const EAddr entry = table + 4 * static_cast<uint32_t>(k);
    // Only an entry wholly inside the noted table block is read directly; others take the state's
    // own look-up.
    if (entry >= m_tablesLo && uint64_t{entry} + 4 <= m_tablesHi)
        return LoadU32(m_state.arena.Host(entry));
    return m_state.SubRecord(object, k);
}

// Returns a record only if cb bytes can be read and the chunk's own length word covers them too.
// After that, callers may read fields at fixed offsets below cb without further checks.
const uint8_t* CollisionTests::Record(uint32_t object, int16_t k, uint32_t cb) const
{
    const EAddr rec = SubRecordAddress(object, k);
    const uint8_t* pb = rec ? Bytes(rec, cb) : nullptr;
    return pb && LoadU16(pb + 2) >= cb ? pb : nullptr;
}

// Follows a relative link of an object head. The target is returned only when a whole minimum head
// can be read there, which lets the list walks read its fields without checking again.
EAddr CollisionTests::Linked(EAddr head, uint32_t field) const
{
    const uint8_t* pb = Bytes(head, ObjectHead::kMinLength);
    const int32_t offset = pb ? LoadI32(pb + field) : 0;
    if (offset == 0)
        return kNullAddr;
    // The offset is signed, and unsigned addition wraps, so links backwards work: head 5000 with
    // offset -1000 gives 4000.
    const EAddr target = head + static_cast<uint32_t>(offset);
    return Bytes(target, ObjectHead::kMinLength) ? target : kNullAddr;
}

// The root's children form the first list and its siblings the second. Both are null when the root
// or the link is missing.
EAddr CollisionTests::FirstList() const
{
    const EAddr root = m_state.ObjectHead(0);
    return root ? Linked(root, ObjectHead::kFirstChild) : kNullAddr;
}

EAddr CollisionTests::SecondList() const
{
    const EAddr root = m_state.ObjectHead(0);
    return root ? Linked(root, ObjectHead::kNextSibling) : kNullAddr;
}

uint32_t CollisionTests::BoxCount(uint16_t object) const
{
    // A stored count of 5 in a chunk with room for 2 boxes gives 2. A list that says 0 leaves the
    // object with no box at all.
    if (const uint8_t* pb = Record(object, kSubCollisionBoxes, 6))
    {
        const uint32_t count = LoadU16(pb + 4);
        // Only the boxes the chunk holds count.
        return std::min<uint32_t>(count, (LoadU16(pb + 2) - 6u) / kCollisionBoxLength);
    }
    // Without a box list, the object counts as one box, which Box takes from the size in its head;
    // without a head, it has none.
    return SubRecordAddress(object, kSubHead) ? 1 : 0;
}

// Carries a point from an object's own coordinates to the world by climbing the parent chain. At
// each level the point is turned about the pivot first and moved by the position second; the pivot
// is given in the coordinates before that move, so the order matters. The depth limit ends a chain
// of parents that loops.
Point3 CollisionTests::BoxPointToWorld(Point3 p, uint16_t object) const
{
    EAddr head = SubRecordAddress(object, kSubHead);
    bool bFirst = true;
    for (uint32_t depth = 0; head != kNullAddr && depth <= kMaxTreeDepth; ++depth)
    {
        const uint8_t* pbHead = Bytes(head, ObjectHead::kMinLength);
        if (!pbHead)
            break;
        const uint16_t number = LoadU16(pbHead + ObjectHead::kNumber);
        const uint8_t* pbPlace = Record(number, kSubPlacement, kPlacementLength);
        // The flag switches off only the starting object's own rotation; the rotations of its
        // parents still apply.
        const bool bSkip =
            bFirst && (LoadU32(pbHead + ObjectHead::kFlags) & MotionState::kFlagOwnRotationOff);
        // With all three angles 0, the matrix work is skipped, as it would change nothing.
        if (pbPlace && !bSkip && (LoadU16(pbPlace + 4) | LoadU16(pbPlace + 6) | LoadU16(pbPlace + 8)) != 0)
        {
            const Point3 pivot{LoadI32(pbPlace + 18), LoadI32(pbPlace + 22), LoadI32(pbPlace + 26)};
            Matrix3 m;
            const RightAngleCode code =
                MatFromAnglesInv(LoadU16(pbPlace + 4), LoadU16(pbPlace + 6), LoadU16(pbPlace + 8), m);
            Point3 q{Clamp32(int64_t{p.x} - pivot.x), Clamp32(int64_t{p.y} - pivot.y),
                     Clamp32(int64_t{p.z} - pivot.z)};
            TransformPoint(q, m, code);
            p = {Clamp32(int64_t{q.x} + pivot.x), Clamp32(int64_t{q.y} + pivot.y),
                 Clamp32(int64_t{q.z} + pivot.z)};
        }
        p.x = Clamp32(int64_t{p.x} + LoadI32(pbHead + ObjectHead::kPosition));
        p.y = Clamp32(int64_t{p.y} + LoadI32(pbHead + ObjectHead::kPosition + 4));
        p.z = Clamp32(int64_t{p.z} + LoadI32(pbHead + ObjectHead::kPosition + 8));
        head = LoadU32(pbHead + ObjectHead::kParent);
        bFirst = false;
    }
    return p;
}

// Sums the positions up the parent chain, so that an object without rotation needs one addition
// per corner. An object at (10, 0, 5) in a parent at (100, 20, 0) gets the offset (110, 20, 5).
// Its test for a rotation must stay the same as the one in BoxPointToWorld, or the two ways of
// placing a box would disagree.
CollisionTests::Frame CollisionTests::FrameOf(uint16_t object) const
{
    Frame f;
    EAddr head = SubRecordAddress(object, kSubHead);
    bool bFirst = true;
    for (uint32_t depth = 0; head != kNullAddr && depth <= kMaxTreeDepth; ++depth)
    {
        const uint8_t* pbHead = Bytes(head, ObjectHead::kMinLength);
        if (!pbHead)
            break;
        const uint8_t* pbPlace =
            Record(LoadU16(pbHead + ObjectHead::kNumber), kSubPlacement, kPlacementLength);
        const bool bSkip =
            bFirst && (LoadU32(pbHead + ObjectHead::kFlags) & MotionState::kFlagOwnRotationOff);
        if (pbPlace && !bSkip && (LoadU16(pbPlace + 4) | LoadU16(pbPlace + 6) | LoadU16(pbPlace + 8)) != 0)
        {
            // One rotation anywhere in the chain makes a plain offset useless. The offset is only
            // partly summed here and must not be read when bTurned is set.
            f.bTurned = true;
            return f;
        }
        f.offset = {Clamp32(int64_t{f.offset.x} + LoadI32(pbHead + ObjectHead::kPosition)),
                    Clamp32(int64_t{f.offset.y} + LoadI32(pbHead + ObjectHead::kPosition + 4)),
                    Clamp32(int64_t{f.offset.z} + LoadI32(pbHead + ObjectHead::kPosition + 8))};
        head = LoadU32(pbHead + ObjectHead::kParent);
        bFirst = false;
    }
    return f;
}

WorldBox CollisionTests::Box(uint16_t object, uint32_t i) const
{
    return Box(object, i, FrameOf(object));
}

// Gives box i as an axis-aligned box in the world. The frame must come from FrameOf for the same
// object; callers with several boxes pass it in to climb the parent chain once.
WorldBox CollisionTests::Box(uint16_t object, uint32_t i, const Frame& frame) const
{
    Point3 lo, size;
    // The length asked for covers boxes 0 to i, so box i lies wholly inside the chunk. A box holds
    // its size first and its lower corner after it.
    if (const uint8_t* pb = Record(object, kSubCollisionBoxes, 6 + kCollisionBoxLength * (i + 1)))
    {
        const uint8_t* pbBox = pb + 6 + kCollisionBoxLength * i;
        size = {LoadI32(pbBox), LoadI32(pbBox + 4), LoadI32(pbBox + 8)};
        lo = {LoadI32(pbBox + 12), LoadI32(pbBox + 16), LoadI32(pbBox + 20)};
    }
    else if (const uint8_t* pbHead = Bytes(SubRecordAddress(object, kSubHead), ObjectHead::kMinLength))
        size = {LoadI32(pbHead + ObjectHead::kSize), LoadI32(pbHead + ObjectHead::kSize + 4),
                LoadI32(pbHead + ObjectHead::kSize + 8)};
    const Point3 hi{Clamp32(int64_t{lo.x} + size.x), Clamp32(int64_t{lo.y} + size.y),
                    Clamp32(int64_t{lo.z} + size.z)};
    const auto add = [](const Point3& a, const Point3& b) {
        return Point3{Clamp32(int64_t{a.x} + b.x), Clamp32(int64_t{a.y} + b.y), Clamp32(int64_t{a.z} + b.z)};
    };
    if (!frame.bTurned)
    {
        // Sizes may be negative, so the ends are put in order: a corner at 100 with size -30 gives
        // 70 to 100.
        const Point3 a = add(lo, frame.offset), b = add(hi, frame.offset);
        return {{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)},
                {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}};
    }
    // A turned box is bounded by its eight corners.
    WorldBox box{{INT32_MAX, INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN, INT32_MIN}};
    // The bits of k choose the corner: k = 5 takes the high x, low y and high z. After a turn, any
    // corner may be the outermost one, so all eight are tried. The result encloses the turned box
    // and can be larger than it.
    for (int k = 0; k < 8; ++k)
    {
        const Point3 c =
            BoxPointToWorld({(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z}, object);
        box.lo = {std::min(box.lo.x, c.x), std::min(box.lo.y, c.y), std::min(box.lo.z, c.z)};
        box.hi = {std::max(box.hi.x, c.x), std::max(box.hi.y, c.y), std::max(box.hi.z, c.z)};
    }
    return box;
}

// Decides whether an object can stop this mover. The mover itself, objects without a readable head
// and those flagged as never colliding are left out.
bool CollisionTests::TakesPart(uint16_t object, uint16_t mover) const
{
    if (object == mover)
        return false;
    const uint8_t* pb = Bytes(SubRecordAddress(object, kSubHead), ObjectHead::kMinLength);
    if (!pb)
        return false;
    // Bits 31 and 14 must be equal: 0 and 0x80004000 take part, while 0x80000000 and 0x00004000 do
    // not.
    const uint32_t state = LoadU32(pb + ObjectHead::kState);
    // Bit 14 inverts visibility for collision: hidden walls block, visible ghosts do not.
    return ((state >> 31) & 1) == ((state >> 14) & 1) &&
           !(LoadU32(pb + ObjectHead::kFlags) & MotionState::kFlagNeverCollides);
}

// Tests the path of a single point, the mover's lower corner, against one box that has already
// been grown by the mover's size. For each moving axis it finds where the path crosses the face it
// would meet, and accepts the crossing if it lies on that face. At most one face is recorded per
// box.
void CollisionTests::TestBox(const WorldBox& g, uint16_t object, int otherBox, Contact& c) const
{
    // The vertical axis comes last, so where a path meets a side face and a top or bottom at once,
    // the side face is reported.
    for (int axis : {0, 2, 1})
    {
        const int32_t m = At(c.move, axis);
        if (m == 0)
            continue;
        // Moving up an axis meets the box's low face, moving down it the high face. A face outside
        // the swept range is not reached in this move.
        const int32_t plane = m > 0 ? At(g.lo, axis) : At(g.hi, axis);
        if (plane < At(c.lo, axis) || plane > At(c.hi, axis))
            continue;
        Point3 contact;
        At(contact, axis) = plane;
        bool bInside = true;
        // Works out the other two coordinates at the crossing. With start (0, 0, 0), move (10, 4,
        // 0) and a face at x = 5, the share in y is 5 * 4 / 10 = 2. The share is cut towards zero,
        // and the face's edges count as on it.
        for (int other = 0; other < 3; ++other)
        {
            if (other == axis)
                continue;
            const int32_t mo = At(c.move, other);
            const int32_t s = At(c.start, other);
            // Floating point keeps the product from overflowing; the share is bounded before it is an
            // integer.
            const double share =
                std::clamp(static_cast<double>(int64_t{plane} - At(c.start, axis)) * mo / m, -4e18, 4e18);
            const int32_t v = mo == 0 ? s : Clamp32(s + static_cast<int64_t>(share));
            At(contact, other) = v;
            bInside = bInside && At(g.lo, other) <= v && v <= At(g.hi, other);
        }
        if (!bInside)
            continue;
        // The nearest contact wins.
        const Point3 d{Clamp32(Magnitude(Clamp32(int64_t{contact.x} - c.start.x))),
                       Clamp32(Magnitude(Clamp32(int64_t{contact.y} - c.start.y))),
                       Clamp32(Magnitude(Clamp32(int64_t{contact.z} - c.start.z)))};
        // A contact replaces the best so far if it is nearer on at least one axis. One that is no
        // nearer on all three ends the test of this box.
        if (d.x >= c.best.x && d.y >= c.best.y && d.z >= c.best.z)
            return;
        // best stays in c, so later boxes in the same walk have to beat this contact.
        c.best = d;
        SweepResult& r = *c.pResult;
        r.bHit = true;
        r.face = FaceOf(axis, m);
        r.ownBox = c.ownBox;
        r.otherBox = otherBox;
        r.hitObject = object;
        // The allowed move leads from the start exactly to the contact point.
        r.allowed = {Clamp32(int64_t{contact.x} - c.start.x), Clamp32(int64_t{contact.y} - c.start.y),
                     Clamp32(int64_t{contact.z} - c.start.z)};
        // Height of the obstacle's top over the mover's bottom: a top at 30 and a bottom at 10
        // give 20. Growing the box moved only its lower corner, so hi.y is still the real top.
        r.obstacleTop = Clamp32(int64_t{g.hi.y} - c.start.y);
        return;
    }
}

// Copies one sibling list into entries linked by index and returns the first index, or kNone for
// an empty list. An object that does not take part is left out with its whole subtree. A head that
// is not null must be readable, as Linked guarantees.
uint32_t CollisionCache::BuildList(const CollisionTests& tests, EAddr head, uint32_t depth)
{
    uint32_t first = kNone, prev = kNone;
    for (uint32_t n = 0; head != kNullAddr && n < kListLimit;
         ++n, head = tests.Linked(head, ObjectHead::kNextSibling))
    {
        const uint8_t* pbHead = tests.Bytes(head, ObjectHead::kMinLength);
        const uint16_t object = LoadU16(pbHead + ObjectHead::kNumber);
        // The walk takes each object once: a list that meets an object again ends there.
        if (!tests.TakesPart(object, 0xFFFF) || m_index[object] != kNone)
            continue;
        const uint32_t entry = static_cast<uint32_t>(m_entries.size());
        const bool bContainer = LoadU32(pbHead + ObjectHead::kFlags) & MotionState::kFlagContainer;
        // The entry starts with no boxes and no links; Fill adds the boxes, and the line after
        // next hangs it on its predecessor.
        m_entries.push_back({object, bContainer, 0, 0, kNone, kNone});
        m_index[object] = entry;
        (prev == kNone ? first : m_entries[prev].next) = entry;
        prev = entry;
        Fill(tests, entry);
        if (bContainer && depth < kMaxTreeDepth)
        {
            // The recursion adds to m_entries and may move its storage, so the entry is reached by
            // index afterwards and no reference is held across the call.
            const uint32_t child = BuildList(tests, tests.Linked(head, ObjectHead::kFirstChild), depth + 1);
            m_entries[entry].child = child;
        }
    }
    return first;
}

// Recomputes an entry's boxes from the current world. While their number stays the same, they are
// overwritten in place; when it changes, new slots are taken at the end and the old ones lie idle
// until the next Build.
void CollisionCache::Fill(const CollisionTests& tests, uint32_t entry)
{
    Entry& e = m_entries[entry];
    const uint32_t count = tests.BoxCount(e.object);
    if (e.cBoxes != count)
    {
        e.firstBox = static_cast<uint32_t>(m_boxes.size());
        e.cBoxes = count;
        m_boxes.resize(m_boxes.size() + count);
    }
    // One frame serves all boxes of the object, which saves climbing the parent chain for each.
    const CollisionTests::Frame frame = tests.FrameOf(e.object);
    for (uint32_t j = 0; j < count; ++j)
        m_boxes[e.firstBox + j] = tests.Box(e.object, j, frame);
}

// Starts afresh: the index is cleared before either list is read. Both lists share it, so an
// object found in the first is not entered again by the second.
void CollisionCache::Build(const CollisionTests& tests, EAddr first, EAddr second)
{
    m_entries.clear();
    m_boxes.clear();
    m_index.assign(kObjectLimit, kNone);
    m_first = BuildList(tests, first, 0);
    m_second = BuildList(tests, second, 0);
}

// To be called when an object has moved. Children are placed relative to their parents, so the
// boxes of its cached descendants are computed again too. Which objects are cached, and how they
// are linked, stays as Build found it. An object that is not cached is ignored.
void CollisionCache::Refresh(const CollisionTests& tests, uint16_t object)
{
    if (object >= m_index.size() || m_index[object] == kNone)
        return;
    // The object, then its cached subtree: only containers' children are cached.
    std::vector<std::pair<uint32_t, uint32_t>> stack{{m_index[object], 0}};
    while (!stack.empty())
    {
        const auto [entry, depth] = stack.back();
        stack.pop_back();
        Fill(tests, entry);
        // Only the children chain is followed from here, never the entry's own next link, so
        // siblings of the moved object are left alone.
        if (depth < kMaxTreeDepth)
            for (uint32_t c = m_entries[entry].child; c != kNone; c = m_entries[c].next)
                stack.push_back({c, depth + 1});
    }
}

// Does the work of WalkList on the cache. Taking part was settled by Build, so only the mover has
// to be skipped here, and its children go with it.
template <typename Visit>
void CollisionTests::WalkCached(uint32_t entry, uint16_t mover, const Point3& size, uint32_t depth,
                                const Visit& visit) const
{
    const CollisionCache& cache = *m_pCache;
    for (; entry != CollisionCache::kNone; entry = cache.m_entries[entry].next)
    {
        const CollisionCache::Entry& e = cache.m_entries[entry];
        if (e.object == mover)
            continue;
        bool bChildren = false;
        for (uint32_t j = 0; j < e.cBoxes; ++j)
        {
            WorldBox g = cache.m_boxes[e.firstBox + j];
            // A box from x 100 to 200 and a mover 40 wide give 60 to 200: the mover's lower corner
            // lies in that range just when the two overlap.
            g.lo = {Clamp32(int64_t{g.lo.x} - size.x), Clamp32(int64_t{g.lo.y} - size.y),
                    Clamp32(int64_t{g.lo.z} - size.z)};
            // visit stands before the ||, so it runs for the remaining boxes even after one has
            // already asked for the children.
            bChildren = visit(e.object, static_cast<int>(j + 1), g, e.bContainer) || bChildren;
        }
        if (e.bContainer && bChildren && depth < kMaxTreeDepth)
            WalkCached(e.child, mover, size, depth + 1, visit);
    }
}

// Walks a list of objects that take part, each box grown by the mover's size towards negative x, y and z (so
// that the mover counts as its lower corner): visit(object, 1 + box index, grown box, container) says whether
// a container's children are searched too (after its boxes).
template <typename Visit>
void CollisionTests::WalkList(EAddr head, uint16_t mover, const Point3& size, uint32_t depth,
                              const Visit& visit) const
{

    // Heads are read without a check here, because FirstList, SecondList and Linked hand out only
    // readable ones.
    for (uint32_t n = 0; head != kNullAddr && n < kListLimit;
         ++n, head = Linked(head, ObjectHead::kNextSibling))
    {
        const uint16_t object = LoadU16(m_state.arena.Host(head) + ObjectHead::kNumber);
        if (!TakesPart(object, mover))
            continue;
        const bool bContainer =
            LoadU32(m_state.arena.Host(head) + ObjectHead::kFlags) & MotionState::kFlagContainer;
        bool bChildren = false;
        const uint32_t count = BoxCount(object);
        // Taken once per object and used for all its boxes, as in the cache.
        const Frame frame = FrameOf(object);
        for (uint32_t j = 0; j < count; ++j)
        {
            WorldBox g = Box(object, j, frame);
            g.lo = {Clamp32(int64_t{g.lo.x} - size.x), Clamp32(int64_t{g.lo.y} - size.y),
                    Clamp32(int64_t{g.lo.z} - size.z)};
            bChildren = visit(object, static_cast<int>(j + 1), g, bContainer) || bChildren;
        }
        if (bContainer && bChildren && depth < kMaxTreeDepth)
            WalkList(Linked(head, ObjectHead::kFirstChild), mover, size, depth + 1, visit);
    }
}

// Both object lists, from the cache when there is one.
template <typename Visit>
void CollisionTests::WalkLists(uint16_t mover, const Point3& size, const Visit& visit) const
{
    // With a cache, the world is not read for boxes, so the answers are only as fresh as the last
    // Build or Refresh.
    if (m_pCache)
    {
        WalkCached(m_pCache->m_first, mover, size, 0, visit);
        WalkCached(m_pCache->m_second, mover, size, 0, visit);
        return;
    }
    WalkList(FirstList(), mover, size, 0, visit);
    WalkList(SecondList(), mover, size, 0, visit);
}

void CollisionTests::SweepLists(Contact& c) const
{
    // Boxes outside the swept range are dropped first. The comparisons are strict, so sliding
    // flush along a wall is no hit: a path that stays at x = 200 does not enter a grown box from
    // 60 to 200. A container is never an obstacle itself; touching one of its boxes only opens its
    // children to the search.
    WalkLists(c.mover, c.size,
              [&](uint16_t object, int box, const WorldBox& g, bool bContainer)
              {
                  if (!(c.lo.x < g.hi.x && c.hi.x > g.lo.x && c.lo.y < g.hi.y && c.hi.y > g.lo.y &&
                        c.lo.z < g.hi.z && c.hi.z > g.lo.z))
                      return false;
                  if (!bContainer)
                      TestBox(g, object, box, c);
                  return bContainer;
              });
}

// Finds how much of a move is possible. The mover's boxes are tried in turn, and r.allowed carries
// the shortened move from one to the next, so the result describes the contact that cut it last.
SweepResult CollisionTests::Sweep(uint16_t mover, const Point3& move) const
{
    SweepResult r;
    r.allowed = move;
    const uint32_t count = BoxCount(mover);
    for (uint32_t i = 0; i < count; ++i)
    {
        const WorldBox box = Box(mover, i);
        const Point3 p = box.lo;
        Contact c{};
        c.start = p;
        c.move = move;
        // The range the lower corner sweeps, put in order for moves in either direction.
        for (int axis = 0; axis < 3; ++axis)
        {
            const int32_t end = Clamp32(int64_t{At(p, axis)} + At(move, axis));
            At(c.lo, axis) = std::min(At(p, axis), end);
            At(c.hi, axis) = std::max(At(p, axis), end);
        }
        c.size = {Clamp32(int64_t{box.hi.x} - box.lo.x), Clamp32(int64_t{box.hi.y} - box.lo.y),
                  Clamp32(int64_t{box.hi.z} - box.lo.z)};
        c.ownBox = static_cast<int>(i + 1);
        c.mover = mover;
        c.pResult = &r;
        // Once nothing is left of the move, no list can shorten it further and the search is
        // skipped.
        if (r.allowed != Point3{})
        {
            // Contacts have to beat what earlier boxes left: if the first box stopped after 6 of
            // 10 units along x, a contact of the second at 8 is ignored.
            c.best = {Clamp32(Magnitude(r.allowed.x)), Clamp32(Magnitude(r.allowed.y)),
                      Clamp32(Magnitude(r.allowed.z))};
            SweepLists(c);
        }
        // The ground plane y = 0: a box at or above it does not pass below it.
        if (p.y >= 0 && int64_t{p.y} + r.allowed.y < 0)
        {
            // The ground is reported as object 0 with box 0 and face 3, the number FaceOf gives
            // for a move down the y axis.
            r.bHit = true;
            r.hitObject = 0;
            r.face = 3;
            r.ownBox = static_cast<int>(i + 1);
            r.otherBox = 0;
            // From height 5, a fall of 8 is cut to 5. x and z are kept in that case, but a box
            // already at height 0 that pushes downwards loses its sideways move as well.
            r.allowed.y = -p.y;
            if (p.y == 0)
                r.allowed.x = r.allowed.z = 0;
        }
    }
    return r;
}

// Looks for the highest top under a box's lower corner. best comes in as the largest gap that
// still counts and shrinks with each support found: from a bottom at 120, tops at 50 and then 100
// leave 70 and then 20.
void CollisionTests::SupportLists(const Point3& corner, const Point3& size, uint16_t mover, int32_t& best,
                                  int32_t& support) const
{
    WalkLists(mover, size,
              [&](uint16_t object, int, const WorldBox& g, bool bContainer)
              {
                  // The footprints must truly overlap; a mover that only touches an edge is not
                  // held up by it.
                  if (!(g.lo.x < corner.x && corner.x < g.hi.x && g.lo.z < corner.z && corner.z < g.hi.z))
                      return false;
                  const int32_t bottom = corner.y, top = g.hi.y;
                  // An equal gap counts too, so an object whose top is level with the ground, or
                  // with an earlier support, takes its place.
                  const bool bAbove = bottom >= top && int64_t{bottom} - top <= best;
                  // A container's box is never a support: it only says whether its children are searched.
                  if (bContainer)
                      return bAbove || (top > bottom && bottom >= BoxPointToWorld({}, object).y);
                  if (bAbove)
                  {
                      best = Clamp32(int64_t{bottom} - top);
                      support = object;
                  }
                  return false;
              });
}

// Returns the height of the mover over what lies beneath it after the given move. An object is
// named only when a box rests on it exactly, with a gap of 0; otherwise supportObject stays 0. A
// mover without boxes gets 0 for both.
int32_t CollisionTests::Support(uint16_t mover, const Point3& move, int32_t& supportObject) const
{
    int32_t gap = 0;
    supportObject = 0;
    const uint32_t count = BoxCount(mover);
    for (uint32_t i = 0; i < count; ++i)
    {
        const WorldBox box = Box(mover, i);
        const Point3 corner{Clamp32(int64_t{box.lo.x} + move.x), Clamp32(int64_t{box.lo.y} + move.y),
                            Clamp32(int64_t{box.lo.z} + move.z)};
        const Point3 size{Clamp32(int64_t{box.hi.x} - box.lo.x), Clamp32(int64_t{box.hi.y} - box.lo.y),
                          Clamp32(int64_t{box.hi.z} - box.lo.z)};
        // The ground is the first support: the height of the box's bottom over it.
        gap = corner.y;
        // 0 stands for the ground and remains if no object is found at the ground's height or
        // above it.
        int32_t support = 0;
        SupportLists(corner, size, mover, gap, support);
        // A box at rest settles the matter for the whole mover, so its other boxes are not tried.
        if (gap == 0)
        {
            supportObject = support;
            break;
        }
    }
    return gap;
}

} // namespace Quillomere
