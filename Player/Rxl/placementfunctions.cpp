// RXL's placement, tree and colour functions.
#include "Rxl/placementfunctions.h"

#include "Engine/bytes.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using namespace RxlObjects;

// Handlers that place objects in the world, hand out references to their fields, walk and change
// the object tree, and edit their colour tables. Arguments are popped last first, with objects as
// numbers where a negative one means none. Object data is reached through Head and Record, which
// can give null, so handlers test the result before reading it. Results go back as pushed values,
// as typed references that a script can read or assign through, or through references the script
// passed in. Changes to the tree itself are left to the interpreter's link.
constexpr uint32_t kFlagsMovable = 0x20000000;
// Either of these two bits in the state word makes Closest pass over an object.
constexpr uint32_t kStateHidden = 0x80000000;
constexpr uint32_t kStateKilled = 0x20000000;

// --- world conversions
// -----------------------------------------------------------------------------------------

void StorePoint(RxlInterpreter& rxl, const RxlValue* refs, const Point3& p)
{
    StoreThrough(rxl, refs[0], kInteger, p.x);
    StoreThrough(rxl, refs[1], kInteger, p.y);
    StoreThrough(rxl, refs[2], kInteger, p.z);
}

// The references must stand in the order a, b, c; each angle is stored as a fixed-point number of
// degrees.
void StoreAngles(RxlInterpreter& rxl, const RxlValue* refs, const AngleTriple& a)
{
    StoreThrough(rxl, refs[0], kFixed, FixedDegrees(a.a));
    StoreThrough(rxl, refs[1], kFixed, FixedDegrees(a.b));
    StoreThrough(rxl, refs[2], kFixed, FixedDegrees(a.c));
}

// Pops the object and the point before it (z last argument of the three).
Point3 PopPoint(RxlInterpreter& rxl, int32_t& object)
{
    object = PopObject(rxl);
    Point3 p;
    p.z = rxl.PopAs(kInteger);
    p.y = rxl.PopAs(kInteger);
    p.x = rxl.PopAs(kInteger);
    return p;
}

void AbsolutePosition(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!PopReferences(rxl, refs))
        return;
    int32_t object = -1;
    Point3 p = PopPoint(rxl, object);
    // ToWorld rewrites the point in place and also returns the object's world angles, which are
    // not needed here.
    ToWorld(rxl, object, p);
    StorePoint(rxl, refs.data(), p);
}

void AbsoluteRotation(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!PopReferences(rxl, refs))
        return;
    // ToWorld needs a point to convert, so it gets a scratch one whose result is dropped.
    Point3 origin;
    const AngleTriple angles = ToWorld(rxl, PopObject(rxl), origin);
    StoreAngles(rxl, refs.data(), angles);
}

void AbsolutePositionAndRotation(RxlInterpreter& rxl)
{
    std::array<RxlValue, 6> refs;
    if (!PopReferences(rxl, refs))
        return;
    int32_t object = -1;
    Point3 p = PopPoint(rxl, object);
    // The angles are taken with a scratch point because ToWorld would overwrite p, which must be
    // converted exactly once. References 0 to 2 then receive the point and 3 to 5 the angles.
    Point3 origin;
    const AngleTriple angles = ToWorld(rxl, object, origin);
    ToWorld(rxl, object, p);
    StorePoint(rxl, refs.data(), p);
    StoreAngles(rxl, refs.data() + 3, angles);
}

// Point n of the object: n < 8 a corner of its size box (bit 0 x, bit 1 y, bit 2 z: set for the positive
// side); shape points are not reached from here yet, so they read as the origin.
void PointOffset(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!PopReferences(rxl, refs))
        return;
    const int32_t n = rxl.PopAs(kInteger);
    const uint8_t* head = Head(rxl, PopObject(rxl));
    Point3 p;
    // With no head, or n outside 0 .. 7, p keeps its default and is still stored, so the script's
    // variables are written either way.
    if (head && n >= 0 && n < 8)
    {
        const int32_t sx = LoadI32(head + kHeadSize), sy = LoadI32(head + kHeadSize + 4),
                      sz = LoadI32(head + kHeadSize + 8);
        // For n = 5, bits 0 and 2 are set, so sizes 10, 20, 30 give (10, -20, 30).
        p = {(n & 1) ? sx : -sx, (n & 2) ? sy : -sy, (n & 4) ? sz : -sz};
    }
    StorePoint(rxl, refs.data(), p);
}

// angle3d(a, b, &v): the two-angle step, the x angle stored into v, the y angle the result.
void TwoAnglesInto(RxlInterpreter& rxl)
{
    const RxlValue ref = rxl.Pop();
    // Both bits of kRw must be present, since the x angle is written through this reference. The
    // test comes before the objects are popped, so a failure leaves them on the stack.
    if ((ref.type & kRw) != kRw)
    {
        rxl.Fail(RxlStatus::kTypeMismatch);
        return;
    }
    const int32_t b = PopObject(rxl);
    const int32_t a = PopObject(rxl);
    auto centre = [&](int32_t object)
    {
        Point3 p = ReferencePoint(rxl, object);
        // This call must come before the pair is built, because it turns p from the object's own
        // reference point into a world position.
        AngleTriple out = ToWorld(rxl, object, p);
        return std::pair{p, out};
    };
    const auto [pa, unused] = centre(a);
    const auto [pb, bWorld] = centre(b);
    const AngleTriple own = OwnAngles(rxl, b);
    BinaryAngle pitch = 0;
    // The differences run from b to a, so the angles point from b towards a. The angles of a play
    // no part.
    const BinaryAngle heading = AnglesToTarget(pa.x - pb.x, pa.y - pb.y, pa.z - pb.z, pitch);
    // The own and world angles of b are added, and the cast wraps the sum at 16 bits: 65000 + 1000
    // becomes 464.
    StoreThrough(rxl, ref, kFixed, FixedDegrees(static_cast<uint16_t>(pitch + own.a + bWorld.a)));
    rxl.PushTyped(kFixed, FixedDegrees(static_cast<uint16_t>(heading + own.b + bWorld.b)));
}

// --- field references
// ------------------------------------------------------------------------------------------

bool HasRecord(RxlInterpreter& rxl, int32_t object, int k)
{
    // Presence is tested by asking for the record's first four bytes.
    return RecordAddress(rxl, object, k, 4) != kNullAddr;
}

template <int Axis>
void Position(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    // The right to assign is decided when the reference is made and carried in its type, so the
    // same field can be writable for one object and read-only for another.
    const bool movable = PositionAssignable(rxl, object);
    PushField(rxl, object, 0, kHeadPosition + 4 * Axis, static_cast<int16_t>((movable ? kRw : kRo) | kLong));
}

template <int Axis>
void Size(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    // Only an object that has record 15 gets a writable size; for others the same field is pushed
    // read-only.
    const bool resizable = HasRecord(rxl, object, 15);
    PushField(rxl, object, 0, kHeadSize + 4 * Axis, static_cast<int16_t>((resizable ? kRw : kRo) | kLong));
}

// One body serves the plain field opcodes: the record number, byte offset and type are fixed at
// compile time by the table at the end. Record 0 is the head.
template <int K, uint32_t Offset, int16_t Type>
void Field(RxlInterpreter& rxl)
{
    PushField(rxl, PopObject(rxl), K, Offset, Type);
}

// --- the tree
// --------------------------------------------------------------------------------------------------

void Relink(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    // Object 0 and negative numbers are never passed on, which also keeps a negative from turning
    // into a large number in the cast to 16 bits.
    if (object > 0 && rxl.Running())
        rxl.Link().Relink(static_cast<uint16_t>(object));
}

void Movable(RxlInterpreter& rxl)
{
    const int32_t flag = rxl.PopAs(kInteger);
    const int32_t object = PopObject(rxl);
    uint8_t* head = Head(rxl, object);
    if (!head || !rxl.Running())
        return;
    const uint32_t flags = LoadU32(head + kHeadFlags);
    // Only the one bit changes and the other flags are kept. The new flag must be stored before
    // the link is told to relink the object.
    StoreU32(head + kHeadFlags, flag ? flags | kFlagsMovable : flags & ~kFlagsMovable);
    if (object > 0)
        rxl.Link().Relink(static_cast<uint16_t>(object));
}

// An object counts as inside its own subtree. The walk gives up after 100 steps and answers false,
// so a looped parent chain cannot hang it.
bool InSubtree(RxlInterpreter& rxl, int32_t root, int32_t object)
{
    // Up from the object: the parent chain is bounded by the tree's depth.
    for (int32_t at = object, steps = 0; at >= 0 && steps < 100; at = Parent(rxl, at), ++steps)
        if (at == root)
            return true;
    return false;
}

void Adopt(RxlInterpreter& rxl)
{
    const int32_t child = PopObject(rxl);
    const int32_t parent = PopObject(rxl);
    // The conditions run left to right, so the link is called only when the rest hold. Refusing a
    // parent inside the child's subtree prevents a cycle: if 4 is the parent of 6, putting 4 under
    // 6 is refused, because the way up from 6 meets 4. An object cannot adopt itself for the same
    // reason.
    const bool ok = rxl.Running() && child > 0 && parent >= 0 && !InSubtree(rxl, child, parent) &&
                    rxl.Link().Adopt(static_cast<uint16_t>(parent), static_cast<uint16_t>(child)) == 0;
    rxl.PushTyped(kInteger, ok ? 0 : -1);
}

Point3 HalfSize(const uint8_t* head)
{
    return {LoadI32(head + kHeadSize) >> 1, LoadI32(head + kHeadSize + 4) >> 1,
            LoadI32(head + kHeadSize + 8) >> 1};
}

void Closest(RxlInterpreter& rxl)
{
    // The argument is a distance limit, and a negative one stands for the largest 32-bit value.
    int64_t best = rxl.PopAs(kInteger);
    if (best < 0)
        best = std::numeric_limits<int32_t>::max();
    const int32_t object = PopObject(rxl);
    const uint8_t* head = Head(rxl, object);
    int32_t found = -1;
    if (head)
    {
        Point3 centre = HalfSize(head);
        ToWorld(rxl, object, centre);
        int visits = 0;
        // Candidates are the siblings that follow object 0, and children further down are not
        // searched. The visit count ends the loop even if the chain runs in a circle.
        for (int32_t at = NextSibling(rxl, 0); at >= 0 && visits < RxlPrograms::kMaxObjects;
             at = NextSibling(rxl, at), ++visits)
        {
            const uint8_t* h = Head(rxl, at);
            if (!h || at == object || (LoadU32(h + kHeadState) & (kStateHidden | kStateKilled)))
                continue;
            const Point3 half = HalfSize(h);
            // The distance is the sum of the three axis differences between centres, not a
            // straight line. With centre (10, 0, 0), a candidate at (20, 5, 0) and halves (2, 3,
            // 4), it is 12 + 8 + 4 = 24. Sums are 64-bit so that far positions cannot overflow.
            const int64_t d = std::llabs(int64_t{half.x} + LoadI32(h + kHeadPosition) - centre.x) +
                              std::llabs(int64_t{half.y} + LoadI32(h + kHeadPosition + 4) - centre.y) +
                              std::llabs(int64_t{half.z} + LoadI32(h + kHeadPosition + 8) - centre.z);
            // The strict comparison leaves out an object exactly at the limit, and on a tie the
            // one earlier in the chain wins.
            if (d < best)
            {
                best = d;
                found = at;
            }
        }
    }
    PushObject(rxl, found);
}

// The first of the object's siblings: its parent's first child, or the top-level chain's first object.
int32_t FirstOfChain(RxlInterpreter& rxl, int32_t object)
{
    const int32_t parent = object >= 0 ? Parent(rxl, object) : -1;
    return parent >= 0 ? FirstChild(rxl, parent) : NextSibling(rxl, 0);
}

void PreviousSibling(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    int32_t previous = -1;
    if (object >= 0)
    {
        int visits = 0;
        // The chain is walked forward, remembering the object just passed: in 3, 7, 9 the previous
        // sibling of 9 is 7, and 3 gives -1.
        for (int32_t at = FirstOfChain(rxl, object);
             at >= 0 && at != object && visits < RxlPrograms::kMaxObjects;
             at = NextSibling(rxl, at), ++visits)
            previous = at;
        if (FirstOfChain(rxl, object) == object)
            previous = -1;
    }
    PushObject(rxl, previous);
}

void FirstSibling(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    // A negative object and one without a parent both get the first child of object 0; the rest
    // start from their parent.
    PushObject(rxl, object < 0 || Parent(rxl, object) < 0 ? FirstChild(rxl, 0) : FirstOfChain(rxl, object));
}

int32_t ChainLength(RxlInterpreter& rxl, int32_t first)
{
    int32_t n = 0;
    // The first object is counted too, a negative start gives 0, and the limit stops a circular
    // chain.
    for (int32_t at = first; at >= 0 && n < RxlPrograms::kMaxObjects; at = NextSibling(rxl, at))
        ++n;
    return n;
}

void ChildCount(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    rxl.PushTyped(kInteger, object < 0 ? 0 : ChainLength(rxl, FirstChild(rxl, object)));
}

void SiblingCount(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    const int32_t parent = object >= 0 ? Parent(rxl, object) : -1;
    // The count includes the object itself. Without a parent the chain is counted from object 0,
    // which is then included.
    rxl.PushTyped(kInteger, object < 0 ? 0 : ChainLength(rxl, parent >= 0 ? FirstChild(rxl, parent) : 0));
}

void ObjectCount(RxlInterpreter& rxl)
{
    int32_t n = 0;
    // Each comparison adds 0 or 1, so gaps between valid object numbers do no harm.
    for (int32_t i = 0; i < RxlPrograms::kMaxObjects; ++i)
        n += Valid(rxl, i) >= 0;
    rxl.PushTyped(kInteger, n);
}

// --- colours
// ---------------------------------------------------------------------------------------------------

// A colour table: sub-record 1 (current) or 2 (initial), its colour bytes and their number.
struct Colours
{
    // Points at the first colour for direct reads and writes; null when there is no table, with
    // count then 0.
    uint8_t* bytes = nullptr;
    int32_t count = 0;
    // The address of the same first colour, needed because references are pushed as addresses, not
    // pointers.
    EAddr first = kNullAddr;
};

Colours ColourTable(RxlInterpreter& rxl, int32_t object, int k)
{
    const uint8_t* head = Record(rxl, object, k, 4);
    if (!head)
        return {};
    // The stored length includes the four-byte head, so a length of 20 means 16 colours, and 4 or
    // less means an empty table.
    const int32_t length = LoadU16(head + 2);
    const EAddr chunk = RecordAddress(rxl, object, k, 4);
    uint8_t* bytes = length > 4 ? rxl.DataBytes(chunk + 4, static_cast<uint32_t>(length - 4)) : nullptr;
    return bytes ? Colours{bytes, length - 4, chunk + 4} : Colours{};
}

void ColourCount(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, ColourTable(rxl, PopObject(rxl), 1).count);
}

void InitialColourCount(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, ColourTable(rxl, PopObject(rxl), 2).count);
}

template <int K, int16_t Type>
void ColourReference(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    const int32_t n = rxl.PopAs(kInteger);
    const Colours c = ColourTable(rxl, object, K);
    // Colour 1 is the first byte. A number outside the table gives a null reference and does not
    // fail, unlike SetColour.
    rxl.PushPointer(Type, n >= 1 && n <= c.count ? c.first + static_cast<uint32_t>(n - 1) : kNullAddr);
}

void SetColour(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    const int32_t n = rxl.PopAs(kInteger);
    const int32_t colour = rxl.PopAs(kInteger);
    // An invalid object is passed over silently, while a valid one with a colour number outside
    // its table, or with no table, fails.
    if (Valid(rxl, object) < 0 || !rxl.Running())
        return;
    const Colours c = ColourTable(rxl, object, 1);
    if (n < 1 || n > c.count)
    {
        rxl.Fail(RxlStatus::kBadReference);
        return;
    }
    c.bytes[n - 1] = static_cast<uint8_t>(colour);
}

// Turns a 1-based range 0-based and clamps it to the table: false (status -12) when it starts below 1.
bool ColourRange(RxlInterpreter& rxl, int32_t count, int32_t& first, int32_t& last, bool swap)
{
    --first;
    --last;
    if (swap && first > last)
        std::swap(first, last);
    // Both ends are cut, so with 16 colours the range 5 .. 20 becomes 4 .. 15, and 18 .. 20
    // becomes just the last colour. An end below 1 is still negative here and fails.
    first = std::min(first, count - 1);
    last = std::min(last, count - 1);
    if (first < 0 || last < 0)
    {
        rxl.Fail(RxlStatus::kBadReference);
        return false;
    }
    return true;
}

void SetColours(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    int32_t last = rxl.PopAs(kInteger);
    int32_t first = rxl.PopAs(kInteger);
    const int32_t colour = rxl.PopAs(kInteger);
    const Colours c = ColourTable(rxl, object, 1);
    // Testing the bytes first means ColourRange gets a count of at least 1. After a failure its
    // first and last must not be used.
    if (!c.bytes || !rxl.Running() || !ColourRange(rxl, c.count, first, last, true))
        return;
    std::fill(c.bytes + first, c.bytes + last + 1, static_cast<uint8_t>(colour));
}

void RotateColours(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    int32_t last = rxl.PopAs(kInteger);
    int32_t first = rxl.PopAs(kInteger);
    const int32_t k = rxl.PopAs(kInteger);
    const Colours c = ColourTable(rxl, object, 1);
    // The range is not swapped here, so a reversed one does nothing, as does a range of one
    // colour.
    if (!c.bytes || !rxl.Running() || !ColourRange(rxl, c.count, first, last, false) || first >= last ||
        k == 0)
        return;
    const int32_t span = last - first + 1;
    // k places towards first is a left rotation; -k towards last a right one; whole turns change nothing.
    const int32_t shift = static_cast<int32_t>(((int64_t{k} % span) + span) % span);
    // For colours 1 2 3 4, k = 1 gives 2 3 4 1, while k = -1 becomes shift 3 and gives 4 1 2 3.
    std::rotate(c.bytes + first, c.bytes + first + shift, c.bytes + last + 1);
}

void ResetColours(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    int32_t last = rxl.PopAs(kInteger);
    int32_t first = rxl.PopAs(kInteger);
    const Colours current = ColourTable(rxl, object, 1);
    const Colours initial = ColourTable(rxl, object, 2);
    if (!current.bytes || !initial.bytes || !rxl.Running() ||
        !ColourRange(rxl, current.count, first, last, true))
        return;
    // The range was cut to the current table only, so the loop also stops at the end of the
    // initial one; current colours beyond that stay as they are.
    for (int32_t i = first; i <= last && i < initial.count; ++i)
        current.bytes[i] = initial.bytes[i];
}

void AnimationColour(RxlInterpreter& rxl)
{
    const int32_t col = rxl.PopAs(kInteger);
    const int32_t row = rxl.PopAs(kInteger);
    const int32_t object = PopObject(rxl);
    const uint8_t* table = Record(rxl, object, 10, 8);
    EAddr at = kNullAddr;
    if (table)
    {
        const int32_t perRow = LoadU16(table + 4), rows = LoadU16(table + 6);
        if (row >= 1 && row <= rows && col >= 1 && col <= perRow)
        {
            // Colours follow the 8-byte head row by row: with 16 per row, row 2, column 3 is at 8
            // + 16 + 2 = 26. The record is then asked for 27 bytes so that the colour itself lies
            // inside it; otherwise the reference stays null.
            const uint32_t offset = 8u + static_cast<uint32_t>((row - 1) * perRow + (col - 1));
            if (const EAddr chunk = RecordAddress(rxl, object, 10, offset + 1))
                at = chunk + offset;
        }
    }
    rxl.PushPointer(0x68, at);
}

} // namespace

void RegisterRxlPlacementFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    // Each opcode appears once. Template arguments give the record, offset and access type, so
    // they must match the record layout.
    static constexpr Entry kEntries[] = {
        {267, &AbsolutePosition},
        {268, &AbsoluteRotation},
        {269, &AbsolutePositionAndRotation},
        {270, &TwoAnglesInto},
        {271, &PointOffset},
        {272, &Position<0>},
        {273, &Position<1>},
        {274, &Position<2>},
        {275, &Size<0>},
        {276, &Size<1>},
        {277, &Size<2>},
        {278, &Field<0, kHeadState, kRw | kLong>},
        {279, &Field<0, kHeadFlags, kRo | kLong>},
        {280, &Field<0, 50, kRo | kLong>},
        {281, &Field<0, 54, kRo | kUnsigned | kShort>},
        {304, &Field<kPlacement, 4, kRw | kAngle>},
        {305, &Field<kPlacement, 6, kRw | kAngle>},
        {306, &Field<kPlacement, 8, kRw | kAngle>},
        {307, &Field<kPlacement, 10, kRo | kAngle>},
        {308, &Field<kPlacement, 12, kRo | kAngle>},
        {309, &Field<kPlacement, 14, kRo | kAngle>},
        {310, &Field<kPlacement, 18, kRo | kLong>},
        {311, &Field<kPlacement, 22, kRo | kLong>},
        {312, &Field<kPlacement, 26, kRo | kLong>},
        {320, &Field<4, 4, kRo | kLong>},
        {321, &Field<4, 8, kRo | kLong>},
        {322, &Field<4, 12, kRo | kUnsigned | kShort>},
        {282, &Relink},
        {283, &Movable},
        {294, &Adopt},
        {315, &Closest},
        {316, &PreviousSibling},
        {319, &FirstSibling},
        {317, &ChildCount},
        {318, &SiblingCount},
        {299, &ObjectCount},
        {288, &ColourCount},
        {289, &ColourReference<1, kRw | kUnsigned | kChar>},
        {290, &SetColour},
        {291, &SetColours},
        {292, &RotateColours},
        {293, &ResetColours},
        {296, &InitialColourCount},
        {297, &ColourReference<2, kRo | kUnsigned | kChar>},
        {300, &AnimationColour},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
