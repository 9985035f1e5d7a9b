// RXL's spin, cel animation, jump and frame-flag functions.
#include "Rxl/spinfunctions.h"

#include "Engine/bytes.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using namespace RxlObjects;

// Gives programs references into an object's spin and animation records, moves objects at once,
// and reports bits of the frame's event word. The record functions are templates whose arguments
// fix a field's byte offset and type, so the table at the end defines which opcode reaches which
// field. The four moves all end in one helper that takes a displacement and chooses between the
// engine's collision move and a plain change of the object's stored position.
constexpr int kSpin = 5;
constexpr int kAnimation = 7;
constexpr uint32_t kAnimationEntryBytes = 14;

template <uint32_t Offset, int16_t Type>
void SpinField(RxlInterpreter& rxl)
{
    PushField(rxl, PopObject(rxl), kSpin, Offset, Type);
}

// Byte Offset of animation n (1-based, at most the record's count) of the object; null otherwise.
template <uint32_t Offset, int16_t Type>
void AnimationField(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    const int32_t object = PopObject(rxl);
    EAddr at = kNullAddr;
    // Six bytes are enough to read the count at byte 4; the field itself is checked separately
    // below.
    if (const uint8_t* record = Record(rxl, object, kAnimation, 6);
        record && n >= 1 && n <= LoadU16(record + 4))
    {
        // Entries of 14 bytes follow the 6-byte start: field 10 of animation 2 lies at 6 + 14 + 10
        // = 30.
        const uint32_t offset = 6 + kAnimationEntryBytes * static_cast<uint32_t>(n - 1) + Offset;
        // The record is asked for again with a length that reaches the end of this field, because
        // the count alone does not prove that the entry is there.
        if (const EAddr chunk = RecordAddress(rxl, object, kAnimation, offset + RxlStorageSize(Type)))
            at = chunk + offset;
    }
    // A reference is pushed in either case, so a bad number gives a null reference of the right
    // type and not a missing value.
    rxl.PushPointer(Type, at);
}

// Pops obj and the three values before it; false when the object may not move (the values are dropped).
bool PopMove(RxlInterpreter& rxl, int32_t& object, Point3& v)
{
    object = PopObject(rxl);
    v.z = rxl.PopAs(kInteger);
    v.y = rxl.PopAs(kInteger);
    v.x = rxl.PopAs(kInteger);
    return rxl.Running() && PositionAssignable(rxl, object);
}

void SetPosition(uint8_t* head, const Point3& p)
{
    StoreI32(head + kHeadPosition, p.x);
    StoreI32(head + kHeadPosition + 4, p.y);
    StoreI32(head + kHeadPosition + 8, p.z);
}

Point3 GetPosition(const uint8_t* head)
{
    return {LoadI32(head + kHeadPosition), LoadI32(head + kHeadPosition + 4),
            LoadI32(head + kHeadPosition + 8)};
}

// Adds as unsigned so that a sum past the range wraps, where signed overflow would be undefined:
// 2147483647 + 1 becomes -2147483648.
Point3 Sum(const Point3& a, const Point3& b)
{
    return {static_cast<int32_t>(static_cast<uint32_t>(a.x) + static_cast<uint32_t>(b.x)),
            static_cast<int32_t>(static_cast<uint32_t>(a.y) + static_cast<uint32_t>(b.y)),
            static_cast<int32_t>(static_cast<uint32_t>(a.z) + static_cast<uint32_t>(b.z))};
}

// Moves by d: through the engine's collision move when the object has a motion record and the engine has
// one, else directly.
void MoveBy(RxlInterpreter& rxl, int32_t object, const Point3& d, bool collide)
{
    uint8_t* head = Head(rxl, object);
    // When the collision move reports true, the position must not be changed again here, or the
    // object would move twice.
    if (collide && RecordAddress(rxl, object, kMotion, 4) &&
        rxl.Link().CollideMove(static_cast<uint16_t>(object), d.x, d.y, d.z))
        return;
    SetPosition(head, Sum(GetPosition(head), d));
}

template <bool Collide>
void MoveRelative(RxlInterpreter& rxl)
{
    int32_t object = -1;
    Point3 d;
    if (PopMove(rxl, object, d))
        MoveBy(rxl, object, d, Collide);
}

template <bool Collide>
void MoveAbsolute(RxlInterpreter& rxl)
{
    int32_t object = -1;
    Point3 target;
    if (!PopMove(rxl, object, target))
        return;
    // The target becomes a displacement so that absolute and relative moves share MoveBy. Wrapping
    // does no harm: from 2000000000 to -2000000000 the difference wraps to 294967296, and adding
    // that in Sum wraps to exactly the target.
    const Point3 now = GetPosition(Head(rxl, object));
    const Point3 d{static_cast<int32_t>(static_cast<uint32_t>(target.x) - static_cast<uint32_t>(now.x)),
                   static_cast<int32_t>(static_cast<uint32_t>(target.y) - static_cast<uint32_t>(now.y)),
                   static_cast<int32_t>(static_cast<uint32_t>(target.z) - static_cast<uint32_t>(now.z))};
    MoveBy(rxl, object, d, Collide);
}

template <uint32_t Bit>
void FrameFlag(RxlInterpreter& rxl)
{
    // True is -1, all bits set, and false is 0. The event word is only read, so asking twice
    // within a frame does not use a flag up.
    rxl.PushTyped(kInteger, (rxl.Link().FrameEventWord() & Bit) ? -1 : 0);
}

} // namespace

void RegisterRxlSpinFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    // Some fields overlap: 346 reaches the second byte of the short that 338 reaches, and 349, 347
    // and 348 do the same for 341, 342 and 343. A write through one shows in the other.
    static constexpr Entry kEntries[] = {
        {328, &SpinField<4, kRw | kAngle>},
        {329, &SpinField<6, kRw | kAngle>},
        {330, &SpinField<8, kRw | kAngle>},
        {331, &SpinField<10, kRo | kAngle>},
        {332, &SpinField<12, kRo | kAngle>},
        {333, &SpinField<14, kRo | kAngle>},
        {336, &AnimationField<10, kRw | kChar>},
        {337, &AnimationField<11, kRo | kChar>},
        {338, &AnimationField<2, kRw | kUnsigned | kShort>},
        {346, &AnimationField<3, kRw | kUnsigned | kChar>},
        {339, &AnimationField<0, kRo | kUnsigned | kChar>},
        {340, &AnimationField<1, kRo | kUnsigned | kChar>},
        {341, &AnimationField<4, kRo | kUnsigned | kShort>},
        {349, &AnimationField<5, kRo | kUnsigned | kChar>},
        {342, &AnimationField<6, kRw | kShort>},
        {347, &AnimationField<7, kRw | kChar>},
        {343, &AnimationField<8, kRo | kShort>},
        {348, &AnimationField<9, kRo | kChar>},
        {344, &AnimationField<12, kRw | kUnsigned | kChar>},
        {345, &AnimationField<13, kRo | kUnsigned | kChar>},
        {373, &MoveRelative<false>},
        {374, &MoveAbsolute<false>},
        {375, &MoveRelative<true>},
        {376, &MoveAbsolute<true>},
        {379, &FrameFlag<0x1>},
        {380, &FrameFlag<0x2>},
        {381, &FrameFlag<0x4>},
        {382, &FrameFlag<0x8>},
        {383, &FrameFlag<0x10>},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
