// Depth ordering of sibling nodes by their eye-relative boxes: n passes of pairwise comparisons that move a
// node lying behind another in front of it in the list, with draw-order lists, intersecting boxes and the
// driver's own overlap handling deciding the cases the boxes cannot.
#include "View3D/depthsort.h"

#include "Engine/Maths/matrix3.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/drivers.h"
#include "View3D/view3d.h"

#include <algorithm>
#include <cstdlib>

namespace Quillomere
{

namespace
{
// The capacity is a whole number of steps: 81 nodes give 160 entries. As 32000 is 400 steps, a
// list of exactly 32000 still fits, while 32001 would need 32080 and is refused.
constexpr uint32_t kTableStep = 80;
// The table never grows past this; longer lists keep their building order.
constexpr uint32_t kTableLimit = 32000;
constexpr uint32_t kObjectAbsolute = 0x20000000u;
constexpr uint32_t kObjectRotatedBox = 0x800000u;
constexpr uint32_t kObjectUnsortedChildren = 0x80000000u;
constexpr int32_t kEyeLimit = 18688;

// Halves both numbers together until each fits in 15 bits.
void Fit15(int64_t& p, int64_t& q)
{
    // Both numbers lose the same number of bits, so their ratio survives up to rounding: (100000,
    // 300) becomes (25000, 75) after two halvings.
    while (std::llabs(p) > 0x7fff || std::llabs(q) > 0x7fff)
    {
        p >>= 1;
        q >>= 1;
    }
}

// Strict on both ends: a range that only touches zero, such as [0, 5], does not straddle it.
bool Straddles(int32_t lo, int32_t hi)
{
    return lo < 0 && 0 < hi;
}

// The closed counterpart of Straddles: [0, 5] contains zero, so a box whose face lies exactly at
// the eye counts as reaching it.
bool Contains(int32_t lo, int32_t hi)
{
    return lo <= 0 && 0 <= hi;
}
} // namespace

// The result is in the same coordinates as lo, because the pivot is subtracted before the turn and
// added back after it. The caller still has to add the object's position.
void TurnedBoxBounds(const uint8_t* pbPlacement, const int64_t (&lo)[3], const int64_t (&size)[3],
                     int64_t (&outLo)[3], int64_t (&outHi)[3])
{
    // The box's eight corners turned about the placement pivot; their bounds.
    Matrix3 m;
    MatFromAnglesInv(LoadU16(pbPlacement + 4), LoadU16(pbPlacement + 6), LoadU16(pbPlacement + 8), m);
    const int64_t pivot[3] = {LoadI32(pbPlacement + 18), LoadI32(pbPlacement + 22),
                              LoadI32(pbPlacement + 26)};
    for (int i = 0; i < 3; ++i)
    {
        // Reversed extremes, so the first corner sets both bounds.
        outLo[i] = INT64_MAX;
        outHi[i] = INT64_MIN;
    }
    for (int k = 0; k < 8; ++k)
    {
        int64_t d[3];
        // The bits of k choose the faces: 4 for the far x, 2 for the far y, 1 for the far z. So k
        // = 5 is the corner at far x, near y and far z.
        for (int i = 0; i < 3; ++i)
            d[i] = lo[i] + ((k & (4 >> i)) ? size[i] : 0) - pivot[i];
        for (int i = 0; i < 3; ++i)
        {
            // The matrix entries carry 14 fraction bits; adding 8192, half a unit, makes the shift
            // round to the nearest whole number.
            int64_t t = (m.m[3 * i] * d[0] + m.m[3 * i + 1] * d[1] + m.m[3 * i + 2] * d[2] + 8192) >> 14;
            outLo[i] = std::min(outLo[i], pivot[i] + t);
            outHi[i] = std::max(outHi[i], pivot[i] + t);
        }
    }
}

uint16_t DepthSorter::Flags(EAddr node) const
{
    return LoadU16(m_state.arena.Host(node) + NodeField::kOrderWord);
}

void DepthSorter::SetFlags(EAddr node, uint16_t uFlags)
{
    StoreU16(m_state.arena.Host(node) + NodeField::kOrderWord, uFlags);
}

// Sorts the root's children, not the root itself; SortSiblings stores the new first child in the
// root. Without display info the flags count as zero, so the list is sorted and overlaps are
// decided here rather than left to the driver.
EAddr DepthSorter::DepthSortView(const Point3& eye)
{
    EAddr root = m_state.views.displayList;
    const uint8_t* pbInfo = m_state.drivers.displayInfo
                                ? m_state.arena.Span(m_state.drivers.displayInfo, DisplayInfoField::kLength)
                                : nullptr;
    uint32_t uInfo = pbInfo ? LoadU32(pbInfo + DisplayInfoField::kFlags) : 0;
    EAddr first = LoadU32(m_state.arena.Host(root) + NodeField::kChild);
    if ((uInfo & kDisplayNoOrdering) || first == kNullAddr)
        return root;
    // Mode, overlap handling, eye and origin are fixed here before the first SortSiblings; the
    // recursion changes only the eye and the origin, and puts those back.
    m_iMode = iSortMode & 3;
    m_bOverlaps = (uInfo & kDisplayOverlaps) != 0;
    m_eye = eye;
    m_origin = {};
    SortSiblings(first, root, m_iMode == 1);
    return root;
}

// The caller must have checked that the object head can be read, as BuildSortTable does; it is
// read here without another test.
void DepthSorter::NodeBox(uint16_t uNumber, EAddr head, Box& box) const
{
    const uint8_t* pbO = m_state.arena.Span(head, ObjectHead::kMinLength);
    int64_t off[3] = {0, 0, 0}, size[3];
    for (int i = 0; i < 3; ++i)
        size[i] = LoadI32(pbO + ObjectHead::kSize + 4 * i);
    EAddr bounds = m_state.SubRecord(uNumber, kSubBoundsOverride);
    const uint8_t* pbB = bounds ? m_state.arena.Span(bounds, kBoundsOverrideLength) : nullptr;
    // The override counts only if its own length word covers the whole record; it then replaces
    // both the size and the zero offset taken from the object head.
    if (pbB && LoadU16(pbB + 2) >= kBoundsOverrideLength)
        for (int i = 0; i < 3; ++i)
        {
            off[i] = LoadI32(pbB + 4 + 4 * i);
            size[i] = LoadI32(pbB + 16 + 4 * i);
        }
    int64_t pos[3];
    for (int i = 0; i < 3; ++i)
        pos[i] = LoadI32(pbO + ObjectHead::kPosition + 4 * i);
    uint32_t uFlags = LoadU32(pbO + ObjectHead::kFlags);
    int64_t lo[3], hi[3];
    EAddr place = m_state.SubRecord(uNumber, kSubPlacement);
    const uint8_t* pbP = place ? m_state.arena.Span(place, kPlacementLength) : nullptr;
    bool bTurned = false;
    // The box is turned only if the object asks for it, the placement record is long enough and at
    // least one angle is not zero. Otherwise the plain box below is used.
    if ((uFlags & kObjectRotatedBox) && pbP && LoadU16(pbP + 2) >= kPlacementLength)
    {
        BinaryAngle a = LoadU16(pbP + 4), b = LoadU16(pbP + 6), c = LoadU16(pbP + 8);
        if (a != 0 || b != 0 || c != 0)
        {
            bTurned = true;
            int64_t box[3] = {off[0], off[1], off[2]};
            TurnedBoxBounds(pbP, box, size, lo, hi);
            for (int i = 0; i < 3; ++i)
            {
                lo[i] += pos[i];
                hi[i] += pos[i];
            }
        }
    }
    if (!bTurned)
        for (int i = 0; i < 3; ++i)
        {
            // A negative size puts the far face below the near one, so the ends are ordered here.
            // The overlap and side tests rely on minimum before maximum.
            int64_t a = pos[i] + off[i], b = pos[i] + off[i] + size[i];
            lo[i] = std::min(a, b);
            hi[i] = std::max(a, b);
        }
    const int32_t origin[3] = {m_origin.x, m_origin.y, m_origin.z};
    const int32_t eye[3] = {m_eye.x, m_eye.y, m_eye.z};
    for (int i = 0; i < 3; ++i)
    {
        // Absolutely positioned objects are not moved by the frame; the eye is relative to the frame.
        int64_t shift = (uFlags & kObjectAbsolute) ? origin[i] : 0;
        // With eye 100, origin 30 and a low face at 50, a relative object gives 50 - 70 = -20,
        // which is 80 seen from 100. An absolute one gives 50 - 30 - 70 = -50, which is 50 seen
        // from 100.
        int64_t e = int64_t{eye[i]} - origin[i];
        box.v[2 * i] = WrapWorld(lo[i] - shift - e);
        box.v[2 * i + 1] = WrapWorld(hi[i] - shift - e);
    }
}

// While a list is being sorted, each node's object number is replaced by its table index, which
// lets CompareNodes find the entry directly. The real number waits in the entry, so
// RestoreObjectNumbers must run before anything else reads the nodes' numbers or the table is
// filled again. False means the list is too long to sort.
bool DepthSorter::BuildSortTable(EAddr first, uint32_t n)
{
    bool bOk = true;
    if (m_table.size() < n)
    {
        size_t cap = m_table.size();
        while (cap < n)
            cap += kTableStep;
        if (cap > kTableLimit)
            bOk = false;
        else
            m_table.resize(cap);
    }
    // Reset for each list, so that CompareNodes searches draw-order lists only where this list has
    // one.
    m_bOrderLists = false;
    EAddr node = first;
    for (uint32_t i = 0; i < n; ++i)
    {
        uint8_t* pbN = m_state.arena.Host(node);
        int16_t iNumber = LoadI16(pbN + NodeField::kObjectNumber);
        if (!bOk)
        {
            // The list stays as built; the numbers are marked so that the restore gives them back.
            StoreI16(pbN + NodeField::kObjectNumber, static_cast<int16_t>(-iNumber));
            node = LoadU32(pbN + NodeField::kNext);
            continue;
        }
        Entry& e = m_table[i];
        // The table is reused from list to list, so an old box or draw-order list must not survive
        // in the entry.
        e = Entry{};
        e.iNumber = iNumber;
        StoreI16(pbN + NodeField::kObjectNumber, static_cast<int16_t>(i));
        EAddr head = LoadU32(pbN + NodeField::kObject);
        // A node without a readable object keeps an empty box; CompareNodes checks bObject before
        // it looks at boxes.
        e.bObject = head != kNullAddr && m_state.arena.Span(head, ObjectHead::kMinLength);
        if (e.bObject)
            NodeBox(static_cast<uint16_t>(iNumber), head, e.box);
        // The node's first draw-order command.
        EAddr at = node + LoadU16(pbN + NodeField::kFirstCommand);
        // At most 64 commands are searched, which bounds the walk whatever the lengths say.
        for (uint32_t g = 0; g < 64; ++g)
        {
            const uint8_t* pbC = m_state.arena.Span(at, 4);
            if (!pbC || LoadU16(pbC) == kNodeEndMark)
                break;
            uint16_t cb = LoadU16(pbC + 2);
            // A length below the four header bytes is invalid; zero would keep the walk on the
            // same command.
            if (cb < 4)
                break;
            if (LoadU16(pbC) == kCommandOrder)
            {
                e.order = at + 4;
                // Four header bytes, then one word per entry: a command of length 10 holds three
                // entries.
                e.cOrder = static_cast<uint16_t>((cb - 4) / 2);
                m_bOrderLists = true;
                break;
            }
            at += cb;
        }
        node = LoadU32(pbN + NodeField::kNext);
    }
    return bOk;
}

// Nodes may have moved since the table was built, but each still carries the index of its own
// entry, so the walk can start from the new head.
void DepthSorter::RestoreObjectNumbers(EAddr first, uint32_t n)
{
    EAddr node = first;
    for (uint32_t i = 0; i < n && node; ++i)
    {
        uint8_t* pbN = m_state.arena.Host(node);
        int16_t v = LoadI16(pbN + NodeField::kObjectNumber);
        if (v < 0)
            v = static_cast<int16_t>(-v);
        else if (static_cast<size_t>(v) < m_table.size())
            v = m_table[static_cast<size_t>(v)].iNumber;
        StoreI16(pbN + NodeField::kObjectNumber, v);
        node = LoadU32(pbN + NodeField::kNext);
    }
}

// Each box is reduced to its two silhouette points, and the slopes lateral/depth of those points
// are compared by cross products, without division. A must not straddle both axes;
// SeparatingPlanesTest skips such planes.
bool DepthSorter::AngularOverlapTest(const int32_t (&a)[4], const int32_t (&b)[4])
{
    // The depth axis is the first unless A straddles it; mirrored so that A lies on its positive side.
    bool bSwap = Straddles(a[0], a[1]);
    int64_t aDepth[2] = {bSwap ? a[2] : a[0], bSwap ? a[3] : a[1]};
    int64_t aLat[2] = {bSwap ? a[0] : a[2], bSwap ? a[1] : a[3]};
    int64_t bDepth[2] = {bSwap ? b[2] : b[0], bSwap ? b[3] : b[1]};
    int64_t bLat[2] = {bSwap ? b[0] : b[2], bSwap ? b[1] : b[3]};
    // Negating a range exchanges its ends, hence the swaps: [-9, -4] becomes [4, 9]. B is mirrored
    // too, so that the two keep their relation.
    if (aDepth[1] <= 0 && aDepth[0] < 0)
    {
        aDepth[0] = -aDepth[0];
        aDepth[1] = -aDepth[1];
        std::swap(aDepth[0], aDepth[1]);
        bDepth[0] = -bDepth[0];
        bDepth[1] = -bDepth[1];
        std::swap(bDepth[0], bDepth[1]);
    }
    int64_t w0 = aDepth[0], w1 = aDepth[1];
    // Only the part of B on A's side of the eye counts; depths behind it are cut to zero.
    int64_t bNear = std::max<int64_t>(bDepth[0], 0), bFar = std::max<int64_t>(bDepth[1], 0);
    // Silhouette points (lateral, depth).
    int64_t p1[2] = {aLat[0], aLat[0] < 0 ? w0 : w1};
    int64_t p2[2] = {aLat[1], aLat[1] < 0 ? w1 : w0};
    int64_t q1[2] = {bLat[0], bLat[0] < 0 ? bNear : bFar};
    int64_t q2[2] = {bLat[1], bLat[1] < 0 ? bFar : bNear};
    // Comparing fractions by cross products needs denominators that are not negative; turning both
    // signs keeps the slope.
    for (int64_t* p : {p1, p2, q1, q2})
        if (p[1] < 0)
        {
            p[0] = -p[0];
            p[1] = -p[1];
        }
    // The two laterals, and likewise the two depths, stand on opposite sides of the same
    // comparison. Reducing each pair together therefore scales both products alike.
    Fit15(p1[0], q2[0]);
    Fit15(p1[1], q2[1]);
    Fit15(p2[0], q1[0]);
    Fit15(p2[1], q1[1]);
    // True when A's lowest slope lies above B's highest, so the ranges are apart. Equal slopes
    // count as overlapping.
    if (q2[1] * p1[0] > q2[0] * p1[1])
        return false;
    // The same from the other side. With A at depth 4 to 9, lateral -2 to 3, and B at depth 10 to
    // 12, lateral 20 to 22, 20 * 4 = 80 exceeds 12 * 3 = 36: no overlap.
    if (q1[0] * p2[1] > q1[1] * p2[0])
        return false;
    return true;
}

bool DepthSorter::SeparatingPlanesTest(const Box& a, const Box& b)
{
    const int32_t* A = a.v;
    const int32_t* B = b.v;
    // An eye inside A, or on its surface, sees B through A whatever the planes say.
    if (Contains(A[0], A[1]) && Contains(A[2], A[3]) && Contains(A[4], A[5]))
        return true;
    // The planes x-z, y-z and y-x, as (first axis, second axis).
    static constexpr int kPlanes[3][2] = {{0, 2}, {1, 2}, {1, 0}};
    for (const auto& plane : kPlanes)
    {
        int u = plane[0], v = plane[1];
        // Here the eye falls inside A's outline in this plane, so no line through the eye can part
        // the boxes and the plane decides nothing.
        if (Straddles(A[2 * u], A[2 * u + 1]) && Straddles(A[2 * v], A[2 * v + 1]))
            continue;
        const int32_t ra[4] = {A[2 * u], A[2 * u + 1], A[2 * v], A[2 * v + 1]};
        const int32_t rb[4] = {B[2 * u], B[2 * u + 1], B[2 * v], B[2 * v + 1]};
        // One plane with separate angles is enough: neither box can then cover the other.
        if (!AngularOverlapTest(ra, rb))
            return false;
    }
    return true;
}

// Returns 0 to leave the pair as it is, 1 if B must be drawn before A, and 2 or 3 for a conflict
// the driver has to resolve. Both nodes must hold table indices in place of their object numbers,
// so this works only between BuildSortTable and RestoreObjectNumbers.
int32_t DepthSorter::CompareNodes(EAddr nodeA, EAddr nodeB) const
{
    int16_t ia = LoadI16(m_state.arena.Host(nodeA) + NodeField::kObjectNumber);
    int16_t ib = LoadI16(m_state.arena.Host(nodeB) + NodeField::kObjectNumber);
    const Entry& A = m_table[static_cast<size_t>(ia)];
    const Entry& B = m_table[static_cast<size_t>(ib)];
    // Nodes without an object are drawn first: nothing is moved in front of one, and the next test
    // moves one in front of a node that has an object.
    if (A.iNumber == B.iNumber || !A.bObject)
        return 0;
    if (!B.bObject)
        return 1;
    if (m_bOrderLists)
    {
        // Finds the first entry whose low 15 bits are the other object's number and leaves the
        // whole word in uWord for its top bit.
        auto find = [&](const Entry& e, int16_t iOther, uint16_t& uWord)
        {
            const uint8_t* pb = e.order ? m_state.arena.Span(e.order, 2u * e.cOrder) : nullptr;
            for (uint32_t i = 0; pb && i < e.cOrder; ++i)
            {
                uWord = LoadU16(pb + 2 * i);
                if ((uWord & 0x7FFF) == static_cast<uint16_t>(iOther))
                    return true;
            }
            return false;
        };
        uint16_t w = 0;
        // The top bit in A's list means that B is drawn before A: the entry 0x8005 against object
        // 5 gives 1. In B's list the same bit means the reverse. A's list is asked first and wins
        // if both name each other.
        if (find(A, B.iNumber, w))
            return (w & 0x8000) ? 1 : 0;
        if (find(B, A.iNumber, w))
            return (w & 0x8000) ? 0 : 1;
    }
    const int32_t* a = A.box.v;
    const int32_t* b = B.box.v;
    bool bOverlap[3];
    // Strict comparisons, so boxes that only share a face, such as [0, 5] and [5, 9], count as
    // apart on that axis.
    for (int i = 0; i < 3; ++i)
        bOverlap[i] = a[2 * i] < b[2 * i + 1] && b[2 * i] < a[2 * i + 1];
    if (bOverlap[0] && bOverlap[1] && bOverlap[2])
    {
        // Intersecting boxes: the centres' city-block distances from the eye.
        int64_t dA = 0, dB = 0;
        for (int i = 0; i < 3; ++i)
        {
            // The sum is taken in 64 bits, as two 32-bit coordinates could overflow.
            dA += std::llabs((int64_t{a[2 * i]} + a[2 * i + 1]) >> 1);
            dB += std::llabs((int64_t{b[2 * i]} + b[2 * i + 1]) >> 1);
        }
        // Without overlap handling in the driver, or in mode 3, the box with the farther centre is
        // drawn first and no conflict is reported.
        if (!m_bOverlaps || m_iMode == 3)
            return dB > dA ? 1 : 0;
        bool bA8 = Flags(nodeA) & kNodeDistanceOrder, bB8 = Flags(nodeB) & kNodeDistanceOrder;
        if (!bA8)
            return 2;
        if (!bB8)
            return 3;
        return 2 + (dB > dA ? 1 : 0);
    }
    // A has to be the nearer box on every axis where the two are apart; a single axis that says
    // otherwise leaves the pair alone. Axes on which they overlap have no say.
    for (int i = 0; i < 3; ++i)
    {
        if (bOverlap[i])
            continue;
        int32_t a0 = a[2 * i], a1 = a[2 * i + 1], b0 = b[2 * i], b1 = b[2 * i + 1];
        bool bNearer;
        // A range that reaches the eye is the nearest possible, and A is asked first. Below zero
        // the larger end is nearer: A = [-10, -4] beats B = [-30, -20], because -4 > -20.
        if (Contains(a0, a1))
            bNearer = true;
        else if (Contains(b0, b1))
            bNearer = false;
        else if (a1 < 0 && b1 < 0)
            bNearer = a1 > b1 || (a1 == b1 && a0 > b0);
        else if (a0 >= 0 && b0 >= 0)
            bNearer = a0 < b0 || (a0 == b0 && a1 < b1);
        else
            bNearer = false; // on opposite sides of the eye
        if (!bNearer)
            return 0;
    }
    // Being nearer matters only if A can hide part of B, so the move is asked for only when their
    // angles overlap too.
    return SeparatingPlanesTest(A.box, B.box) ? 1 : 0;
}

// Each pass settles one node by moving the later nodes that must be drawn first in front of it.
// Afterwards the object numbers are restored, the parent gets the new first child, and the
// children of each node are sorted in turn.
void DepthSorter::SortSiblings(EAddr first, EAddr parent, bool bMark)
{
    uint32_t n = 0;
    for (EAddr node = first; node && n < kObjectLimit;
         node = LoadU32(m_state.arena.Host(node) + NodeField::kNext))
    {
        ++n;
        if (bMark)
            SetFlags(node, Flags(node) | kNodeConflict);
    }
    if (m_done.size() < n)
        m_done.resize(n + n / 2);
    // Indexed by table index, not by place in the list, so a mark stays with its node when the
    // node moves.
    std::fill_n(m_done.begin(), n, uint8_t{0});
    EAddr head = first;
    // If the table cannot hold the list, its order is left alone, but the numbers are still
    // restored and the children still visited.
    if (BuildSortTable(first, n))
    {
        auto number = [&](EAddr node)
        { return static_cast<size_t>(LoadI16(m_state.arena.Host(node) + NodeField::kObjectNumber)); };
        auto next = [&](EAddr node) { return LoadU32(m_state.arena.Host(node) + NodeField::kNext); };
        auto prev = [&](EAddr node) { return LoadU32(m_state.arena.Host(node) + NodeField::kPrevious); };
        auto setNext = [&](EAddr node, EAddr v)
        {
            if (node)
                StoreU32(m_state.arena.Host(node) + NodeField::kNext, v);
        };
        auto setPrev = [&](EAddr node, EAddr v)
        {
            if (node)
                StoreU32(m_state.arena.Host(node) + NodeField::kPrevious, v);
        };
        EAddr start = head;
        const bool bMarkConflicts = m_bOverlaps && m_iMode != 3;
        // Each pass marks one node as done, so n passes are enough. Nodes ahead of start are
        // already done.
        for (uint32_t pass = 0; pass < n; ++pass)
        {
            EAddr a = start;
            while (a && m_done[number(a)])
                a = next(a);
            if (!a)
                break;
            EAddr firstMoved = kNullAddr;
            for (EAddr b = next(a); b;)
            {
                // Read before B is relinked, since moving B changes its next link.
                EAddr after = next(b);
                int32_t r = CompareNodes(a, b);
                uint16_t fa = Flags(a), fb = Flags(b);
                // The conflict bit is tested first, so results 2 and 3 both mark the pair and move
                // nothing.
                if (r & 2)
                {
                    SetFlags(a, fa | kNodeConflict);
                    SetFlags(b, fb | kNodeConflict);
                }
                else if ((fa & kNodeConflict) && (fb & kNodeConflict) && !(fa & kNodeDistanceOrder) &&
                         !(fb & kNodeDistanceOrder))
                {
                }
                else if (r & 1)
                {
                    // B was settled in an earlier pass, so the order runs in a circle. Moving B
                    // again could go on without end; the pair keeps its order and is marked if the
                    // driver resolves overlaps.
                    if (m_done[number(b)])
                    {
                        if (bMarkConflicts)
                        {
                            SetFlags(a, fa | kNodeConflict);
                            SetFlags(b, fb | kNodeConflict);
                        }
                    }
                    else
                    {
                        // B is drawn before A: unlinked and put in front of it.
                        setNext(prev(b), after);
                        setPrev(after, prev(b));
                        // Read before A's previous link is overwritten; null means that A was the
                        // head and B takes its place.
                        EAddr before = prev(a);
                        setPrev(b, before);
                        setNext(b, a);
                        setPrev(a, b);
                        if (before)
                            setNext(before, b);
                        else
                            head = b;
                        // Later moves land between this node and A, so it stays the foremost: in A
                        // B C with both moved, the list becomes B C A and the next pass starts at
                        // B.
                        if (!firstMoved)
                            firstMoved = b;
                    }
                }
                b = after;
            }
            m_done[number(a)] = 1;
            start = firstMoved ? firstMoved : next(a);
        }
    }
    // Must come before the descent below, because the child lists refill the same table and done
    // marks.
    RestoreObjectNumbers(head, n);
    if (parent)
        StoreU32(m_state.arena.Host(parent) + NodeField::kChild, head);
    for (EAddr node = head; node; node = LoadU32(m_state.arena.Host(node) + NodeField::kNext))
        if (LoadU32(m_state.arena.Host(node) + NodeField::kChild))
            DescendInto(node);
}

// Moves the eye and origin into the node's object frame, sorts the children there and restores
// both. Without a readable object head there is no frame, and the whole subtree keeps its order.
void DepthSorter::DescendInto(EAddr node)
{
    const uint8_t* pbN = m_state.arena.Host(node);
    EAddr head = LoadU32(pbN + NodeField::kObject);
    const uint8_t* pbO = head ? m_state.arena.Span(head, ObjectHead::kMinLength) : nullptr;
    if (!pbO)
        return;
    Point3 eye = m_eye, origin = m_origin;
    Point3 pos{LoadI32(pbO + ObjectHead::kPosition), LoadI32(pbO + ObjectHead::kPosition + 4),
               LoadI32(pbO + ObjectHead::kPosition + 8)};
    uint32_t uFlags = LoadU32(pbO + ObjectHead::kFlags);
    EAddr place = m_state.SubRecord(LoadU16(pbO + ObjectHead::kNumber), kSubPlacement);
    const uint8_t* pbP = place ? m_state.arena.Span(place, kPlacementLength) : nullptr;
    if (pbP && LoadU16(pbP + 2) >= kPlacementLength)
    {
        m_origin = {WrapWorld(int64_t{m_origin.x} + pos.x), WrapWorld(int64_t{m_origin.y} + pos.y),
                    WrapWorld(int64_t{m_origin.z} + pos.z)};
        // The eye taken into the object's turned frame about its pivot, reduced to fit the turn's 16 bits.
        int64_t base[3] = {int64_t{m_origin.x} + LoadI32(pbP + 18), int64_t{m_origin.y} + LoadI32(pbP + 22),
                           int64_t{m_origin.z} + LoadI32(pbP + 26)};
        int64_t e[3] = {m_eye.x - base[0], m_eye.y - base[1], m_eye.z - base[2]};
        int n = 0;
        // An eye component of 50000 is halved to 25000 and then 12500, giving n = 2; the turned
        // result is shifted back by the same two bits. Only low bits are lost, and the casts to 16
        // bits below stay in range.
        while (std::max({std::llabs(e[0]), std::llabs(e[1]), std::llabs(e[2])}) > kEyeLimit && n < 48)
        {
            for (int64_t& c : e)
                c >>= 1;
            ++n;
        }
        Matrix3 m;
        // The eye is turned by the negated angles instead of turning every child, so the
        // children's boxes can be used as they are stored.
        RightAngleCode code = MatFromAngles(static_cast<BinaryAngle>(-LoadI16(pbP + 4)),
                                            static_cast<BinaryAngle>(-LoadI16(pbP + 6)),
                                            static_cast<BinaryAngle>(-LoadI16(pbP + 8)), m);
        TransformedVertex v;
        v.x = static_cast<int16_t>(e[0]);
        v.y = static_cast<int16_t>(e[1]);
        v.z = static_cast<int16_t>(e[2]);
        TransformShortPoint(v, m, code);
        m_eye = {WrapWorld((int64_t{v.x} << n) + base[0]), WrapWorld((int64_t{v.y} << n) + base[1]),
                 WrapWorld((int64_t{v.z} << n) + base[2])};
    }
    else if (uFlags & kObjectAbsolute)
        m_origin = pos;
    else
        m_origin = {WrapWorld(int64_t{m_origin.x} + pos.x), WrapWorld(int64_t{m_origin.y} + pos.y),
                    WrapWorld(int64_t{m_origin.z} + pos.z)};
    // With the flag set everything below this node keeps its order, as deeper lists are reached
    // only through SortSiblings. A node in conflict passes the mark on to its children.
    if (!(uFlags & kObjectUnsortedChildren))
        SortSiblings(LoadU32(pbN + NodeField::kChild), node,
                     (LoadU16(pbN + NodeField::kOrderWord) & kNodeConflict) != 0);
    // The next sibling is measured from the parent's frame, so both must be put back.
    m_eye = eye;
    m_origin = origin;
}

} // namespace Quillomere
