// How the object functions of RXL reach world objects.
#include "Rxl/objectaccess.h"

#include "Engine/Maths/objectframes.h"
#include "Engine/bytes.h"
#include "Rxl/interpreter.h"
#include "Rxl/operators.h"

#include <vector>

namespace Quillomere::RxlObjects
{

namespace
{
// Deeper chains than the tree may hold are damaged links; the walk stops there.
constexpr int kMaxChain = 80;
} // namespace

// The range test has to come before the narrowing to 16 bits, which would otherwise turn a large
// number into that of another object.
int32_t Valid(RxlInterpreter& rxl, int32_t object) noexcept
{
    if (object < 0 || object >= RxlPrograms::kMaxObjects)
        return -1;
    const uint16_t n = static_cast<uint16_t>(object);
    return rxl.Link().HighestSubRecord(n) >= 0 && rxl.Link().SubRecord(n, 0) ? object : -1;
}

// The functions here that take an object number run Valid on it again, directly or through Record
// and Head, so a handler can pass on a -1 from here untested and get null or -1 back.
int32_t PopObject(RxlInterpreter& rxl) noexcept
{
    return Valid(rxl, rxl.PopAs(RxlTypes::kObject));
}

EAddr RecordAddress(RxlInterpreter& rxl, int32_t object, int k, uint32_t cb) noexcept
{
    // Valid comes first because the cast to 16 bits relies on its range check. The head (k = 0)
    // needs no comparison with the highest sub-record, since Valid has already found it.
    if (Valid(rxl, object) < 0 || (k > 0 && rxl.Link().HighestSubRecord(static_cast<uint16_t>(object)) < k))
        return kNullAddr;
    const EAddr chunk = rxl.Link().SubRecord(static_cast<uint16_t>(object), k);
    return chunk && rxl.DataBytes(chunk, cb) ? chunk : kNullAddr;
}

// Turns the checked address into a host pointer for reading and writing. RecordAddress serves
// where a program is to receive the address itself.
uint8_t* Record(RxlInterpreter& rxl, int32_t object, int k, uint32_t cb) noexcept
{
    const EAddr chunk = RecordAddress(rxl, object, k, cb);
    return chunk ? rxl.DataBytes(chunk, cb) : nullptr;
}

uint8_t* Head(RxlInterpreter& rxl, int32_t object) noexcept
{
    return Record(rxl, object, 0, kHeadBytes);
}

int32_t Parent(RxlInterpreter& rxl, int32_t object) noexcept
{
    const uint8_t* head = Head(rxl, object);
    if (!head)
        return -1;
    // The head stores its parent as an arena address, not as a number, so the parent's bytes are
    // checked before its own number is read from them.
    const EAddr parent = LoadU32(head + kHeadParent);
    const uint8_t* parentHead = parent ? rxl.DataBytes(parent, kHeadBytes) : nullptr;
    if (!parentHead)
        return -1;
    const int32_t number = LoadU16(parentHead + 6);
    // Only a head the index holds counts: a stale pointer names no object.
    return Valid(rxl, number) >= 0 && rxl.Link().SubRecord(static_cast<uint16_t>(number), 0) == parent
               ? number
               : -1;
}

int32_t FirstChild(RxlInterpreter& rxl, int32_t object) noexcept
{
    // The Valid test guards the narrowing to 16 bits, so the link is asked about existing objects
    // only.
    return Valid(rxl, object) < 0 ? -1 : rxl.Link().FirstChild(static_cast<uint16_t>(object));
}

int32_t NextSibling(RxlInterpreter& rxl, int32_t object) noexcept
{
    return Valid(rxl, object) < 0 ? -1 : rxl.Link().NextSibling(static_cast<uint16_t>(object));
}

AngleTriple OwnAngles(RxlInterpreter& rxl, int32_t object) noexcept
{
    // The three angles end at byte 10, so a placement record too short for the centre of rotation
    // still gives its angles here.
    const uint8_t* placement = Record(rxl, object, kPlacement, 10);
    if (!placement)
        return {};
    return {LoadU16(placement + 4), LoadU16(placement + 6), LoadU16(placement + 8)};
}

namespace
{
// Lists the object first and then its ancestors outwards, one frame each. A missing object gives
// an empty list.
std::vector<ObjectFrame> Chain(RxlInterpreter& rxl, int32_t object)
{
    std::vector<ObjectFrame> chain;
    for (int32_t at = Valid(rxl, object); at >= 0 && static_cast<int>(chain.size()) < kMaxChain;
         at = Parent(rxl, at))
    {
        const uint8_t* head = Head(rxl, at);
        ObjectFrame frame;
        frame.position = {LoadI32(head + kHeadPosition), LoadI32(head + kHeadPosition + 4),
                          LoadI32(head + kHeadPosition + 8)};
        // All 30 bytes must be there, since the pivot ends at byte 30. Without them the object
        // still takes its place in the chain with its position and the frame's default angles and
        // pivot.
        if (const uint8_t* placement = Record(rxl, at, kPlacement, 30))
        {
            frame.angles = {LoadU16(placement + 4), LoadU16(placement + 6), LoadU16(placement + 8)};
            frame.pivot = {LoadI32(placement + 18), LoadI32(placement + 22), LoadI32(placement + 26)};
        }
        chain.push_back(frame);
    }
    return chain;
}
} // namespace

// Converts p in place. The chain is gathered anew on each call, so changes a program has just made
// to a position or angle count at once, at a cost that grows with the object's depth.
AngleTriple ToWorld(RxlInterpreter& rxl, int32_t object, Point3& p, uint8_t lockFlags) noexcept
{
    const std::vector<ObjectFrame> chain = Chain(rxl, object);
    return ObjectToWorld(p, chain, lockFlags);
}

void ToObject(RxlInterpreter& rxl, int32_t object, Point3& p) noexcept
{
    const std::vector<ObjectFrame> chain = Chain(rxl, object);
    WorldToObject(p, chain);
}

Point3 ReferencePoint(RxlInterpreter& rxl, int32_t object) noexcept
{
    if (const uint8_t* placement = Record(rxl, object, kPlacement, 30))
        return {LoadI32(placement + 18), LoadI32(placement + 22), LoadI32(placement + 26)};
    // Without a usable placement record the middle of the object stands in: a size of 100 by 60 by
    // 41 gives (50, 30, 20).
    if (const uint8_t* head = Head(rxl, object))
        return {LoadI32(head + kHeadSize) >> 1, LoadI32(head + kHeadSize + 4) >> 1,
                LoadI32(head + kHeadSize + 8) >> 1};
    return {};
}

void PushField(RxlInterpreter& rxl, int32_t object, int k, uint32_t offset, int16_t type) noexcept
{
    // The offset plus the size of the type must lie within the record, so the whole field is
    // covered and not just its first byte.
    const EAddr chunk = RecordAddress(rxl, object, k, offset + RxlStorageSize(type));
    // One pointer is pushed either way, so the program's stack has the same depth whether or not
    // the field exists.
    rxl.PushPointer(type, chunk ? chunk + offset : kNullAddr);
}

bool PositionAssignable(RxlInterpreter& rxl, int32_t object) noexcept
{
    const uint8_t* head = Head(rxl, object);
    // The four bytes asked of record 21 and of the motion record only test that they exist;
    // nothing is read from them.
    return head && ((LoadU32(head + kHeadFlags) & 0x20000000) || RecordAddress(rxl, object, 21, 4) ||
                    RecordAddress(rxl, object, kMotion, 4));
}

// Puts the reference below the value, as for an assignment in a program, and lets RxlAssign do the
// work. The last Pop takes away the value left on the stack.
void StoreThrough(RxlInterpreter& rxl, RxlValue ref, int16_t type, int32_t value) noexcept
{
    rxl.PushTyped(ref.type, ref.payload);
    rxl.PushTyped(type, value);
    RxlAssign(rxl);
    rxl.Pop();
}

void PushObject(RxlInterpreter& rxl, int32_t object) noexcept
{
    // Object 0 and "no object" both reach the program as 0.
    rxl.PushTyped(RxlTypes::kObject, object < 0 ? 0 : object);
}

bool PopReferences(RxlInterpreter& rxl, RxlValue* refs, size_t n) noexcept
{
    bool ok = true;
    // Counts down because the last argument lies on top: with n = 3 it fills refs[2], refs[1],
    // refs[0]. All n values are popped even after an unsuitable one.
    for (size_t i = n; i-- > 0;)
    {
        refs[i] = rxl.Pop();
        // Both bits of 0x60 are required, so a plain address with only 0x40 is refused.
        ok = ok && (refs[i].type & kRw) == kRw;
    }
    if (!ok)
        rxl.Fail(RxlStatus::kTypeMismatch);
    return ok && rxl.Running();
}

AngleTriple WorldAngles(RxlInterpreter& rxl, int32_t object) noexcept
{
    // Uses the same chain as ToWorld, but returns the accumulated rotation, where ToWorld returns
    // minus the sum of the angles.
    const std::vector<ObjectFrame> chain = Chain(rxl, object);
    return ObjectWorldAngles(chain);
}

AngleTriple CombineRotation(RxlInterpreter& rxl, int32_t object, const AngleTriple& angles) noexcept
{
    const std::vector<ObjectFrame> chain = Chain(rxl, object);
    return CombineObjectRotation(angles, chain);
}

} // namespace Quillomere::RxlObjects
