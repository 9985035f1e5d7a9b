// Depth ordering of the display list: every list of sibling nodes ordered back to front by the nodes'
// boxes as seen from the eye (or by the objects' explicit draw-order lists), then each node's children in
// that node's object frame.
#pragma once

#include "Engine/Maths/transform.h"
#include "Engine/enginestate.h"

#include <cstdint>
#include <vector>

namespace Quillomere
{

// A node's sort flags (the u16 at byte 22 of its head).
inline constexpr uint16_t kNodeConflict = 4;
inline constexpr uint16_t kNodeDistanceOrder = 8;
// DisplayInfo flags: the driver needs no ordering; the driver resolves overlaps itself.
inline constexpr uint32_t kDisplayNoOrdering = 0x20;
inline constexpr uint32_t kDisplayOverlaps = 0x200;

// The bounds, relative to the object's position, of a box (minimum and size in the object's coordinates)
// turned about the pivot of the object's placement record (its angles at 4, 6, 8, its pivot at 18, 22, 26).
void TurnedBoxBounds(const uint8_t* pbPlacement, const int64_t (&lo)[3], const int64_t (&size)[3],
                     int64_t (&outLo)[3], int64_t (&outHi)[3]);

class DepthSorter
{
public:
    explicit DepthSorter(EngineState& state) : m_state(state) {}

    // Sorts the display list built for the eye at the camera's world position; the root node.
    EAddr DepthSortView(const Point3& eye);

    // The low two bits: 1 marks every node as a conflict before sorting; 3 orders intersecting boxes by
    // distance and never marks conflicts.
    int32_t iSortMode = 0;
    // Entries the sort table has room for (it grows in steps of 80 and is kept between frames).
    size_t TableCapacity() const { return m_table.size(); }

    // One node's box relative to the eye: x min, x max, y min, y max, z min, z max.
    struct Box
    {
        int32_t v[6] = {};
    };
    // Whether the angular ranges of A = [a0, a1] x [b0, b1] and B = [c0, c1] x [d0, d1] in one plane (first
    // axis, second axis) overlap as seen from the origin.
    static bool AngularOverlapTest(const int32_t (&a)[4], const int32_t (&b)[4]);
    // Whether A's box must be drawn after B's by their planes: A contains the eye, or the angular test
    // passes in the x-z, y-z and y-x planes.
    static bool SeparatingPlanesTest(const Box& a, const Box& b);

private:
    struct Entry
    {
        Box box;
        EAddr order = kNullAddr; // the node's draw-order list (the code-4 command's entries)
        uint16_t cOrder = 0;
        int16_t iNumber = 0; // the node's object number while its list is sorted
        bool bObject = false;
    };

    void SortSiblings(EAddr first, EAddr parent, bool bMark);
    int32_t CompareNodes(EAddr a, EAddr b) const;
    bool BuildSortTable(EAddr first, uint32_t n);
    void NodeBox(uint16_t uNumber, EAddr head, Box& box) const;
    void RestoreObjectNumbers(EAddr first, uint32_t n);
    void DescendInto(EAddr node);
    uint16_t Flags(EAddr node) const;
    void SetFlags(EAddr node, uint16_t uFlags);

    EngineState& m_state;
    std::vector<Entry> m_table;
    std::vector<uint8_t> m_done;
    Point3 m_eye, m_origin;
    bool m_bOverlaps = false;
    bool m_bOrderLists = false;
    int32_t m_iMode = 0;
};

} // namespace Quillomere
