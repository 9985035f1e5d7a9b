// Collision tests over the world's two object lists: box bounds in world coordinates, the swept test of a
// mover's boxes with its nearest contact, and the support under a mover.
#pragma once

#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/motion.h"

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

class CollisionTests
{
public:
    explicit CollisionTests(const EngineState& state);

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
    void SweepList(EAddr head, Contact& c) const;
    void TestBox(const WorldBox& box, uint16_t object, int otherBox, Contact& c) const;
    void SupportList(EAddr head, const Point3& corner, const Point3& size, uint16_t mover, int32_t& best,
                     int32_t& support) const;
    EAddr FirstList() const;
    EAddr SecondList() const;
    EAddr Linked(EAddr head, uint32_t field) const;

    // Sub-record look-ups: inside the world block and the index's tables the bounds are checked against
    // those blocks, found once, instead of the arena's block map; elsewhere through the arena.
    const uint8_t* Record(uint32_t object, int16_t k, uint32_t cb) const;
    const uint8_t* Bytes(EAddr addr, uint32_t cb) const;
    EAddr SubRecordAddress(uint32_t object, int16_t k) const;

    const EngineState& m_state;
    EAddr m_worldLo = 0;
    uint64_t m_worldHi = 0;
    EAddr m_tablesLo = 0;
    uint64_t m_tablesHi = 0;
};

} // namespace Quillomere
