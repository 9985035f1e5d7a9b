// RXL's shape edits, containment and names.
#include "Rxl/shapefunctions.h"

#include "Engine/Maths/matrix3.h"
#include "Engine/Maths/transform.h"
#include "Engine/bytes.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using namespace RxlObjects;

constexpr uint32_t kHeadType = 54;
constexpr int kImageMap = 28;
constexpr int kSoundMap = 29;
constexpr uint16_t kAnimatedPoint = 0x8000;
constexpr uint16_t kBoxPoint = 1;
constexpr int32_t kCornerPoints = 8;
constexpr uint32_t kFlagsWorldPlaced = 0x20000000;

int32_t ShapeOf(const uint8_t* head)
{
    return static_cast<int16_t>(LoadU16(head + kHeadType));
}

// The bytes of a chunk as its length word gives them, when they lie in one block.
uint8_t* Chunk(RxlInterpreter& rxl, EAddr chunk, uint32_t& cb)
{
    const uint8_t* head = chunk ? rxl.DataBytes(chunk, 4) : nullptr;
    cb = head ? LoadU16(head + 2) : 0;
    return cb >= 4 ? rxl.DataBytes(chunk, cb) : nullptr;
}

// setppos(obj, point, frame, x, y, z): a box point of the object's shape, in fractions of its size.
void SetPoint(RxlInterpreter& rxl)
{
    const int32_t z = rxl.PopAs(kInteger), y = rxl.PopAs(kInteger), x = rxl.PopAs(kInteger);
    const int32_t frame = rxl.PopAs(kInteger), point = rxl.PopAs(kInteger);
    const int32_t object = PopObject(rxl);
    const uint8_t* head = Head(rxl, object);
    if (!rxl.Running() || !head)
        return;
    const int32_t shape = ShapeOf(head);
    uint32_t cb = 0;
    uint8_t* list = Chunk(rxl, rxl.Link().ShapePoints(shape), cb);
    if (!list || cb < 8 || LoadI16(list) != 0)
        return;
    const int32_t count = LoadU16(list + 4), frames = LoadU16(list + 6);
    if (frame < 1 || frame > frames || point - kCornerPoints < 0 || point - kCornerPoints >= count)
        return;
    uint32_t at = 8;
    const auto length = [&](uint32_t off)
    { return (LoadU16(list + off) & kAnimatedPoint) ? 2u + 6u * static_cast<uint32_t>(frames) : 8u; };
    for (int32_t i = 0; i < point - kCornerPoints; ++i)
    {
        if (at + 2 > cb)
            return;
        at += length(at);
    }
    if (at + 2 > cb)
        return;
    const uint16_t word = LoadU16(list + at);
    const uint32_t triple = at + 2 + ((word & kAnimatedPoint) ? 6u * static_cast<uint32_t>(frame - 1) : 0u);
    if ((word & 7) != kBoxPoint || triple + 6 > cb)
        return;
    const int32_t values[3] = {x, y, z};
    for (uint32_t axis = 0; axis < 3; ++axis)
    {
        const int64_t size = LoadI32(head + kHeadSize + 4 * axis);
        const int64_t v = size == 0 ? 0 : (int64_t{values[axis]} * 0x4000 + 8192) / size;
        StoreI16(list + triple + 2 * axis, static_cast<int16_t>(v));
    }
    // Objects of the same shape are drawn afresh, as after a world start.
    if (rxl.Link().RedrawShape(shape))
        return;
    const EAddr table = rxl.Link().Cell(RxlCell::ObjectBytes);
    for (int32_t n = table ? rxl.Link().NextObject(-1) : -1; n >= 0; n = rxl.Link().NextObject(n))
    {
        const uint8_t* other = Head(rxl, n);
        if (other && ShapeOf(other) == shape)
            if (uint8_t* byte = rxl.DataBytes(table + static_cast<uint32_t>(n), 1))
                *byte = 255;
    }
}

// facattr(shape, facet): the attribute byte of the facet with that id in the shape's polygon list.
void FacetAttribute(RxlInterpreter& rxl)
{
    const int32_t facet = rxl.PopAs(kInteger), shape = rxl.PopAs(kInteger);
    EAddr at = kNullAddr;
    if (rxl.Running() && shape >= -1 && shape <= 5000)
    {
        const EAddr chunk = rxl.Link().ShapePolygons(shape);
        uint32_t cb = 0;
        if (const uint8_t* list = Chunk(rxl, chunk, cb); list && cb >= 6)
        {
            uint32_t off = 6;
            for (uint32_t i = 0, c = LoadU16(list + 4); i < c && off + 4 <= cb; ++i)
            {
                if (LoadU16(list + off + 2) == static_cast<uint16_t>(facet))
                {
                    at = chunk + off + 1;
                    break;
                }
                off += 4u + 2u * list[off];
            }
        }
    }
    rxl.PushPointer(kRw | kUnsigned | kChar, at);
}

// Whether the centre of object a, in world coordinates, lies in the box of object b: the point is carried
// into b's frame down b's chain of ancestors, turning it at every level that has a placement.
bool Inside(RxlInterpreter& rxl, int32_t a, int32_t b)
{
    const uint8_t* headA = Head(rxl, a);
    const uint8_t* headB = Head(rxl, b);
    if (!headA || !headB)
        return false;
    Point3 p{LoadI32(headA + kHeadSize) >> 1, LoadI32(headA + kHeadSize + 4) >> 1,
             LoadI32(headA + kHeadSize + 8) >> 1};
    ToWorld(rxl, a, p);
    std::vector<int32_t> chain;
    for (int32_t at = b; at >= 0 && chain.size() < 80; at = Parent(rxl, at))
        chain.push_back(at);
    int64_t origin[3] = {0, 0, 0};
    int64_t q[3] = {p.x, p.y, p.z};
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    {
        const uint8_t* head = Head(rxl, *it);
        const int64_t position[3] = {LoadI32(head + kHeadPosition), LoadI32(head + kHeadPosition + 4),
                                     LoadI32(head + kHeadPosition + 8)};
        const uint8_t* placement = Record(rxl, *it, kPlacement, 30);
        if (!placement)
        {
            const bool world = (LoadU32(head + kHeadFlags) & kFlagsWorldPlaced) != 0;
            for (int i = 0; i < 3; ++i)
                origin[i] = world ? position[i] : origin[i] + position[i];
            continue;
        }
        int64_t pivot[3];
        for (int i = 0; i < 3; ++i)
        {
            origin[i] += position[i];
            pivot[i] = origin[i] + LoadI32(placement + 18 + 4 * i);
            q[i] -= pivot[i];
        }
        int shift = 0;
        while (std::max({std::llabs(q[0]), std::llabs(q[1]), std::llabs(q[2])}) > 0x4900)
        {
            for (int64_t& c : q)
                c /= 2;
            ++shift;
        }
        Matrix3 m;
        const RightAngleCode code = MatFromAngles(static_cast<BinaryAngle>(-LoadU16(placement + 4)),
                                                  static_cast<BinaryAngle>(-LoadU16(placement + 6)),
                                                  static_cast<BinaryAngle>(-LoadU16(placement + 8)), m);
        TransformedVertex v;
        v.x = static_cast<int16_t>(q[0]);
        v.y = static_cast<int16_t>(q[1]);
        v.z = static_cast<int16_t>(q[2]);
        TransformShortPoint(v, m, code);
        q[0] = int64_t{v.x} * (int64_t{1} << shift) + pivot[0];
        q[1] = int64_t{v.y} * (int64_t{1} << shift) + pivot[1];
        q[2] = int64_t{v.z} * (int64_t{1} << shift) + pivot[2];
    }
    for (int i = 0; i < 3; ++i)
    {
        const int64_t size = LoadI32(headB + kHeadSize + 4 * static_cast<uint32_t>(i));
        if (q[i] < origin[i] || q[i] > origin[i] + size)
            return false;
    }
    return true;
}

void IsInside(RxlInterpreter& rxl)
{
    const int32_t b = PopObject(rxl), a = PopObject(rxl);
    rxl.PushTyped(kInteger, rxl.Running() && Inside(rxl, a, b) ? 1 : 0);
}

// The first object of the top-level chain after object 0, other than obj, whose centre lies in obj's box.
void FirstInside(RxlInterpreter& rxl)
{
    const int32_t box = PopObject(rxl);
    int32_t found = -1;
    if (rxl.Running() && box >= 0)
    {
        int32_t at = NextSibling(rxl, 0);
        for (int steps = 0; at >= 0 && steps < RxlPrograms::kMaxObjects; ++steps, at = NextSibling(rxl, at))
            if (at != box && Inside(rxl, at, box))
            {
                found = at;
                break;
            }
    }
    PushObject(rxl, found);
}

// A name chunk's text (from byte 6), when it ends inside the chunk; else the null string.
void PushName(RxlInterpreter& rxl, int16_t type, int32_t id)
{
    EAddr text = kNullAddr;
    if (id >= 0 && id <= 0xFFFF)
    {
        const EAddr chunk = rxl.Link().NameChunk(type, static_cast<uint16_t>(id));
        uint32_t cb = 0;
        if (const uint8_t* pb = Chunk(rxl, chunk, cb); pb && cb > 6 && std::memchr(pb + 6, 0, cb - 6))
            text = chunk + 6;
    }
    rxl.PushPointer(kString, text);
}

void ObjectName(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    PushName(rxl, 0, object);
}

void ShapeName(RxlInterpreter& rxl)
{
    PushName(rxl, 1, rxl.PopAs(kInteger));
}

// The sound or image number n of an object through its map: a sound map's entries are numbered 1..count, an
// image map's 1..count - 1 (its entry n at 6 + 2n); a number outside them names nothing (-1).
template <int Map, int16_t NameType, uint32_t EntryBase, int32_t CountLess>
void MappedName(RxlInterpreter& rxl)
{
    int32_t n = rxl.PopAs(kInteger);
    const int32_t object = PopObject(rxl);
    if (const EAddr chunk = RecordAddress(rxl, object, Map, 6))
    {
        const int32_t count = LoadU16(rxl.DataBytes(chunk, 6) + 4) - CountLess;
        const uint8_t* entry = n >= 1 && n <= count
                                   ? rxl.DataBytes(chunk + EntryBase + 2u * static_cast<uint32_t>(n), 2)
                                   : nullptr;
        n = entry ? LoadU16(entry) : -1;
    }
    PushName(rxl, NameType, n);
}

void Product(RxlInterpreter& rxl)
{
    rxl.PushPointer(kString, rxl.Link().Cell(RxlCell::EditionCode));
}

} // namespace

void RegisterRxlShapeFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    static constexpr Entry kEntries[] = {
        {286, &SetPoint},
        {295, &FacetAttribute},
        {193, &IsInside},
        {314, &FirstInside},
        {404, &ObjectName},
        {405, &ShapeName},
        {406, &MappedName<kSoundMap, 6, 4, 0>},
        {407, &MappedName<kImageMap, 7, 6, 1>},
        {702, &Product},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
