// RXL's viewpoint and clock functions.
#include "Rxl/viewfunctions.h"

#include "Engine/bytes.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

#include <array>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using namespace RxlObjects;

// Gives programs direct references into the camera record, a stored viewpoint number, a box test
// and the clock's fields. A camera reference is the record's address plus an offset fixed by the
// template, or null without a camera, and writes through a kRw type land in the record itself. The
// two viewpoint functions share one number in the language state. The clock functions store
// through three references instead of pushing. Registration binds each opcode to its handler or
// template instance.
template <uint32_t Offset, int16_t Type>
void CameraReference(RxlInterpreter& rxl)
{
    const EAddr camera = rxl.Link().Cell(RxlCell::Camera);
    rxl.PushPointer(Type, camera ? camera + Offset : kNullAddr);
}

// The stored number counts from 0 and the program's from 1, so a stored 0 is given as 1.
void GetViewpoint(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, rxl.Link().LanguageState().viewpoint + 1);
}

// The engine does not select viewpoints yet: the choice is kept for getvp, and the camera is not moved.
void SetViewpoint(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    // Numbers below 1 are ignored and the earlier choice stays.
    if (n >= 1 && rxl.Running())
        rxl.Link().LanguageState().viewpoint = n - 1;
}

// The argument is popped and dropped, which keeps the stack level for the program.
void SetViewType(RxlInterpreter& rxl)
{
    rxl.PopAs(kInteger);
}

// Without viewpoint records in the engine these are null addresses.
void ViewpointWord(RxlInterpreter& rxl)
{
    // 0x41 is the address bit 0x40 with storage type 1, a short cell.
    rxl.PushPointer(0x41, kNullAddr);
}

// Inside when the camera, brought into the object's coordinates, lies in the box from its origin to its
// size, faces included.
void CameraInside(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    const uint8_t* head = Head(rxl, object);
    const uint8_t* camera = rxl.DataBytes(rxl.Link().Cell(RxlCell::Camera), RxlCamera::kLength);
    bool inside = false;
    // Without an object head or a camera the answer is 0, not a failure.
    if (head && camera)
    {
        // The position is the camera's first three longs, and ToObject converts it in place. With
        // a size of 100, a coordinate of 100 still counts as inside and 101 does not.
        Point3 p{LoadI32(camera), LoadI32(camera + 4), LoadI32(camera + 8)};
        ToObject(rxl, object, p);
        const int32_t size[3] = {LoadI32(head + kHeadSize), LoadI32(head + kHeadSize + 4),
                                 LoadI32(head + kHeadSize + 8)};
        inside = p.x >= 0 && p.x <= size[0] && p.y >= 0 && p.y <= size[1] && p.z >= 0 && p.z <= size[2];
    }
    rxl.PushTyped(kInteger, inside ? 1 : 0);
}

// The engine clock's bytes: hours, minutes, seconds, day, month (0..11), year.
template <uint32_t First, int MonthAt>
void ClockFields(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!PopReferences(rxl, refs))
        return;
    const uint8_t* clock = rxl.DataBytes(rxl.Link().Cell(RxlCell::EngineClock), 6);
    for (uint32_t i = 0; i < 3; ++i)
    {
        int32_t value = clock ? clock[First + i] : 0;
        // MonthAt is the index among the three fields, not a byte of the clock; -1 matches none.
        // The month goes from 0..11 to 1..12.
        if (static_cast<int>(i) == MonthAt)
            ++value;
        StoreThrough(rxl, refs[i], kInteger, value);
    }
}

} // namespace

void RegisterRxlViewFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    using namespace RxlCamera;
    constexpr int16_t kRwLong = kRw | kLong, kRwAngle = kRw | kAngle;
    // The last two entries split the clock: bytes 0..2 are the time, without a month, and bytes
    // 3..5 the date, with the month at index 1.
    static constexpr Entry kEntries[] = {
        {180, &CameraReference<kPosition, kRwLong>},
        {181, &CameraReference<kPosition + 4, kRwLong>},
        {182, &CameraReference<kPosition + 8, kRwLong>},
        {183, &CameraReference<kAngles, kRwAngle>},
        {184, &CameraReference<kAngles + 2, kRwAngle>},
        {185, &CameraReference<kAngles + 4, kRwAngle>},
        {186, &CameraReference<kOffsets, kRwLong>},
        {187, &CameraReference<kOffsets + 4, kRwLong>},
        {188, &CameraReference<kOffsets + 8, kRwLong>},
        {189, &CameraReference<kAngleOffsets, kRwAngle>},
        {190, &CameraReference<kAngleOffsets + 2, kRwAngle>},
        {191, &CameraReference<kAngleOffsets + 4, kRwAngle>},
        {192, &CameraReference<kLock, kRw | kUnsigned | kChar>},
        {195, &CameraReference<kViewType, kRo | kChar>},
        {176, &GetViewpoint},
        {177, &SetViewpoint},
        {149, &SetViewType},
        {178, &ViewpointWord},
        {194, &ViewpointWord},
        {179, &CameraInside},
        {196, &ClockFields<0, -1>},
        {197, &ClockFields<3, 1>},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
