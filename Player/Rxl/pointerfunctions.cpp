// RXL's direct pointer functions.
#include "Rxl/pointerfunctions.h"

#include "Engine/bytes.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using RxlObjects::kRo;
using RxlObjects::kRw;

// Answers RXL's mouse queries from the device and passes its pointer commands on to the engine
// link. Position and Buttons share the pointer record: a successful read is stored there first,
// and the answer then comes from the record, so a failed read gives the last stored value. The
// setters pop their arguments and act only while the program is running.
constexpr uint32_t kPointerX = 0;
constexpr uint32_t kPointerY = 2;
constexpr uint32_t kPointerButtons = 4;
constexpr uint16_t kMouseDisabled = 0x8000;
// The buttons as the hardware has them, and as the engine's pointer record names them.
constexpr uint16_t kLeft = 1, kRight = 2, kMiddle = 4;
constexpr uint16_t kPrimary = 1, kSecondary = 2, kThird = 4;

// Asks for six bytes, x and y and the button word, in one piece. The result can be null, so
// callers test it before loading or storing.
uint8_t* PointerRecord(RxlInterpreter& rxl)
{
    return rxl.DataBytes(rxl.Link().Cell(RxlCell::Pointer), kPointerButtons + 2);
}

// mousex and mousey: the device's position now, kept in the pointer record.
template <uint32_t Offset>
void Position(RxlInterpreter& rxl)
{
    uint8_t* pb = PointerRecord(rxl);
    int16_t x = 0, y = 0;
    uint16_t buttons = 0;
    if (rxl.Link().ReadPointerDevice(x, y, buttons) && pb)
    {
        StoreI16(pb + kPointerX, x);
        StoreI16(pb + kPointerY, y);
    }
    // Without a record the answer is the local x or y, which starts at 0.
    rxl.PushTyped(kInteger, pb ? LoadI16(pb + Offset) : (Offset == kPointerX ? x : y));
}

void Buttons(RxlInterpreter& rxl)
{
    RxlEngineLink& link = rxl.Link();
    uint8_t* pb = PointerRecord(rxl);
    uint16_t bits = pb ? LoadU16(pb + kPointerButtons) : 0;
    int16_t x = 0, y = 0;
    uint16_t hardware = 0;
    // While the shell has the mouse disabled, the last bits stand.
    if ((link.InputWord() & kMouseDisabled) == 0 && link.ReadPointerDevice(x, y, hardware))
    {
        // With the buttons swapped the hardware's right button counts as primary: hardware 2 gives
        // primary true and secondary false, so the low bits become 1.
        const bool swapped = link.ButtonsSwapped();
        const bool primary = (hardware & (swapped ? kRight : kLeft)) != 0;
        const bool secondary = (hardware & (swapped ? kLeft : kRight)) != 0;
        const bool third = (hardware & kMiddle) != 0;
        // Only the three button bits are replaced; the other bits of the stored word survive the
        // update.
        bits = static_cast<uint16_t>(bits & ~(kPrimary | kSecondary | kThird));
        bits = static_cast<uint16_t>(bits | (primary ? kPrimary : 0) | (secondary ? kSecondary : 0) |
                                     (third ? kThird : 0));
        if (pb)
            StoreU16(pb + kPointerButtons, bits);
    }
    rxl.PushTyped(kInteger, static_cast<int16_t>(bits));
}

void GetShape(RxlInterpreter& rxl)
{
    rxl.PushPointer(kRo | kShort, rxl.Link().Cell(RxlCell::PointerShape));
}

void SetShape(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    if (rxl.Running())
        rxl.Link().SetPointerShape(static_cast<int16_t>(n));
}

void SetPosition(RxlInterpreter& rxl)
{
    // Arguments come off the stack last first, so y is popped before x.
    const int32_t y = rxl.PopAs(kInteger);
    const int32_t x = rxl.PopAs(kInteger);
    if (rxl.Running())
        rxl.Link().MovePointer(static_cast<int16_t>(x), static_cast<int16_t>(y));
}

void PointerOff(RxlInterpreter& rxl)
{
    // Only a pointer shown exactly once is hidden, so repeated calls need one mouseon to undo them.
    if (rxl.Link().PointerCount() == 0)
        rxl.Link().HidePointer();
}

void PointerOn(RxlInterpreter& rxl)
{
    rxl.Link().ShowPointer();
}

} // namespace

void RegisterRxlPointerFunctions(RxlInterpreter& interpreter)
{
    interpreter.SetHandler(476, &Position<kPointerX>);
    interpreter.SetHandler(477, &Position<kPointerY>);
    interpreter.SetHandler(478, &Buttons);
    interpreter.SetHandler(694, &GetShape);
    interpreter.SetHandler(695, &SetShape);
    interpreter.SetHandler(696, &SetPosition);
    interpreter.SetHandler(697, &PointerOff);
    interpreter.SetHandler(698, &PointerOn);
}

} // namespace Quillomere
