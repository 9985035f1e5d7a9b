// Collision tests over the world's two object lists: box bounds in world coordinates, the swept test of a
// mover's boxes with its nearest contact, and the support under a mover.
#pragma once

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/motion.h"

#include <vector>

namespace Quillomere
{

// The bytes of sub-record k of an object when its chunk holds at least cb bytes; null otherwise.
inline uint8_t* ObjectRecord(EngineState& state, uint32_t object, int16_t k, uint32_t cb)
{
    const EAddr rec = state.SubRecord(object, k);
    uint8_t* pb = rec ? state.arena.Span(rec, cb) : nullptr;
    return pb && LoadU16(pb + 2) >= cb ? pb : nullptr;
}
// The same for a record read to the end of its chunk: the whole chunk lies inside its block.
inline uint8_t* WholeObjectRecord(EngineState& state, uint32_t object, int16_t k, uint32_t cb)
{
    uint8_t* pb = ObjectRecord(state, object, k, cb);
    return pb && state.arena.Span(state.SubRecord(object, k), LoadU16(pb + 2)) ? pb : nullptr;
}
inline const uint8_t* WholeObjectRecord(const EngineState& state, uint32_t object, int16_t k, uint32_t cb)
{
    return WholeObjectRecord(const_cast<EngineState&>(state), object, k, cb);
}
inline const uint8_t* ObjectRecord(const EngineState& state, uint32_t object, int16_t k, uint32_t cb)
{
    return ObjectRecord(const_cast<EngineState&>(state), object, k, cb);
}

// An axis-aligned box in world coordinates.
struct WorldBox
{
    Point3 lo;
    Point3 hi;
};

class CollisionTests;

// The objects that take part in collision tests and their world boxes, taken once at the start of a frame's
// motion and refreshed for each object that moves; within the frame only motion moves objects, so the tests
// walk this in place of the records.
class CollisionCache
{
public:
    void Build(const CollisionTests& tests, EAddr first, EAddr second);
    // The object's boxes again, and those of its cached subtree, after it moved or turned.
    void Refresh(const CollisionTests& tests, uint16_t object);

private:
    friend class CollisionTests;
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Entry
    {
        uint16_t object;
        bool bContainer;
        uint32_t firstBox;
        uint32_t cBoxes;
        uint32_t child; // a container's children, in order
        uint32_t next;
    };
    uint32_t BuildList(const CollisionTests& tests, EAddr head, uint32_t depth);
    void Fill(const CollisionTests& tests, uint32_t entry);

    std::vector<Entry> m_entries;
    std::vector<WorldBox> m_boxes;
    std::vector<uint32_t> m_index; // entry by object number
    uint32_t m_first = kNone;
    uint32_t m_second = kNone;
};

class CollisionTests
{
public:
    // With a cache, the lists are walked from it.
    explicit CollisionTests(const EngineState& state, const CollisionCache* pCache = nullptr);

    // The object's collision boxes: its box list, or one box from its origin to its size.
    uint32_t BoxCount(uint16_t object) const;
    // Box i in world coordinates (bounds of its eight corners when a rotation turns it).
    WorldBox Box(uint16_t object, uint32_t i) const;
    // How an object's coordinates reach the world: a translation alone, or turned by some placement.
    struct Frame
    {
        bool bTurned = false;
        Point3 offset; // the translation when nothing turns
    };
    Frame FrameOf(uint16_t object) const;
    WorldBox Box(uint16_t object, uint32_t i, const Frame& frame) const;
    // A point of the object's coordinates in world coordinates: each placement turns it about its pivot,
    // then the position moves it into the parent's coordinates.
    Point3 BoxPointToWorld(Point3 p, uint16_t object) const;
    // The swept test of the mover's boxes along the move against both object lists and the ground plane.
    SweepResult Sweep(uint16_t mover, const Point3& move) const;
    // The smallest gap under the mover's boxes moved by the move (0: standing), and what it stands on (0:
    // the ground or nothing).
    int32_t Support(uint16_t mover, const Point3& move, int32_t& supportObject) const;
    // Whether an object takes part in collision tests at all.
    bool TakesPart(uint16_t object, uint16_t mover) const;

private:
    struct Contact
    {
        Point3 start;
        Point3 move;
        Point3 lo; // the swept range
        Point3 hi;
        Point3 size; // the mover box's size, by which the other boxes grow
        Point3 best;
        int ownBox;
        uint16_t mover;
        SweepResult* pResult;
    };
    template <typename Visit>
    void WalkList(EAddr head, uint16_t mover, const Point3& size, uint32_t depth, const Visit& visit) const;
    template <typename Visit>
    void WalkLists(uint16_t mover, const Point3& size, const Visit& visit) const;
    void SweepLists(Contact& c) const;
    void TestBox(const WorldBox& box, uint16_t object, int otherBox, Contact& c) const;
    void SupportLists(const Point3& corner, const Point3& size, uint16_t mover, int32_t& best,
                      int32_t& support) const;
    template <typename Visit>
    void WalkCached(uint32_t entry, uint16_t mover, const Point3& size, uint32_t depth,
                    const Visit& visit) const;
    friend class CollisionCache;

public:
    EAddr FirstList() const;
    EAddr SecondList() const;
    EAddr Linked(EAddr head, uint32_t field) const;

private:
    // Sub-record look-ups: inside the world block and the index's tables the bounds are checked against
    // those blocks, found once, instead of the arena's block map; elsewhere through the arena.
    const uint8_t* Record(uint32_t object, int16_t k, uint32_t cb) const;
    const uint8_t* Bytes(EAddr addr, uint32_t cb) const;
    EAddr SubRecordAddress(uint32_t object, int16_t k) const;

    const EngineState& m_state;
    const CollisionCache* m_pCache = nullptr;
    EAddr m_worldLo = 0;
    uint64_t m_worldHi = 0;
    EAddr m_tablesLo = 0;
    uint64_t m_tablesHi = 0;
};

} // namespace Quillomere
