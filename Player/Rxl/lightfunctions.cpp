// RXL's light, fog and ambient functions.
#include "Rxl/lightfunctions.h"

#include "Engine/bytes.h"
#include "Rxl/colourmodels.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

#include <array>
#include <cstring>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using namespace RxlObjects;

// Kind handed to PushField and Record to pick an object's light record.
constexpr int kLight = 14;
constexpr uint32_t kLightFlags = 12;
// Both bits lie in the 16-bit word at kLightFlags. Switch changes only kLightOn; opcode 601 hands
// out the whole word writable.
constexpr uint16_t kLightOn = 0x8000, kLightInitiallyOn = 0x4000;
// Three bytes each and packed: the current colour is bytes 58-60, the initial one 61-63, and the
// next field starts at 64.
constexpr uint32_t kLightColour = 58, kLightInitialColour = 61;
// Ends just after the last field registered below, the 16-bit one at 66.
constexpr uint32_t kLightBytes = 68;

// The fog and ambient record of the world.
constexpr uint32_t kFogStart = 36, kFogColour = 60, kAmbientColour = 68, kFogAmbientBytes = 76;
// Holds for the fog and ambient record only: 60 pairs with 64 and 68 with 72, which ends at 76,
// the record size. A light's initial colour follows after three bytes.
constexpr uint32_t kInitialColour = 4; // the initial colour follows each current one
constexpr uint32_t kInitialValue = 4;  // and each initial distance its current one

constexpr int16_t kU16 = kUnsigned | kShort, kU8 = kUnsigned | kChar;

// Pushes a reference to the field instead of its value, so one handler serves both reading and
// assignment; Type says whether writing is allowed and how wide the field is.
template <uint32_t Offset, int16_t Type>
void LightField(RxlInterpreter& rxl)
{
    PushField(rxl, PopObject(rxl), kLight, Offset, Type);
}

uint8_t* Light(RxlInterpreter& rxl, int32_t object)
{
    // Asking for the full 68 bytes covers every light offset used here, so callers only have to
    // test for null.
    return Record(rxl, object, kLight, kLightBytes);
}

// Pushes no result, and an object without a light record is left alone.
template <bool On>
void Switch(RxlInterpreter& rxl)
{
    if (uint8_t* light = Light(rxl, PopObject(rxl)))
    {
        // The word is read, changed in one bit and written back, so the initial-state bit and the
        // others survive: 0x4001 becomes 0xC001 when switched on and 0x4001 again when switched
        // off.
        const uint16_t flags = LoadU16(light + kLightFlags);
        StoreU16(light + kLightFlags, On ? flags | kLightOn : flags & ~kLightOn);
    }
}

template <uint16_t Bit>
void IsOn(RxlInterpreter& rxl)
{
    const uint8_t* light = Light(rxl, PopObject(rxl));
    // True is -1, all bits set, and false is 0; an object without a light also answers 0.
    rxl.PushTyped(kInteger, light && (LoadU16(light + kLightFlags) & Bit) ? -1 : 0);
}

// The getters: three references checked (status -8 and nothing stored), then the model; the colour bytes
// converted into the model (0, 0, 0 where there are none).
void StoreColour(RxlInterpreter& rxl, const std::array<RxlValue, 3>& refs, int32_t model,
                 const uint8_t* colour)
{
    // Without colour bytes the model is not consulted, so the result is 0, 0, 0 in whichever model
    // was asked for.
    const RxlRgb out = colour ? ColourFromModel(model, {colour[0], colour[1], colour[2]}) : RxlRgb{0, 0, 0};
    for (size_t i = 0; i < 3; ++i)
        StoreThrough(rxl, refs[i], kInteger, out[i]);
}

// Operands come off in reverse: the three references, then the model, then the object.
void GetLightColour(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!PopReferences(rxl, refs))
        return;
    const int32_t model = rxl.PopAs(kInteger);
    const uint8_t* light = Light(rxl, PopObject(rxl));
    // Tested after the last pop, so an operand that stopped the program leaves the caller's
    // variables untouched. A missing light still stores zeros.
    if (rxl.Running())
        StoreColour(rxl, refs, model, light ? light + kLightColour : nullptr);
}

void SetLightColour(RxlInterpreter& rxl)
{
    // The colour with its model lies above the object on the stack, so it has to be popped first.
    const RxlModelColour colour = PopModelColour(rxl);
    uint8_t* light = Light(rxl, PopObject(rxl));
    if (rxl.Running() && light)
        colour.Into(light + kLightColour);
}

void ResetLightColour(RxlInterpreter& rxl)
{
    // Exactly three bytes: a fourth would land on byte 61, the first of the initial colour.
    if (uint8_t* light = Light(rxl, PopObject(rxl)))
        std::memcpy(light + kLightColour, light + kLightInitialColour, 3);
}

uint8_t* FogAmbient(RxlInterpreter& rxl)
{
    // The cell holds an engine address, which DataBytes turns into a host pointer for all 76
    // bytes; callers treat null as no record.
    return rxl.DataBytes(rxl.Link().Cell(RxlCell::FogAmbient), kFogAmbientBytes);
}

// Offset picks fog or ambient, current or initial; apart from having no object to pop, this works
// as GetLightColour does.
template <uint32_t Offset>
void GetRecordColour(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!PopReferences(rxl, refs))
        return;
    const int32_t model = rxl.PopAs(kInteger);
    const uint8_t* record = FogAmbient(rxl);
    if (rxl.Running())
        StoreColour(rxl, refs, model, record ? record + Offset : nullptr);
}

// Registered for the two current colours only, so the initial ones stay intact for the resets.
template <uint32_t Offset>
void SetRecordColour(RxlInterpreter& rxl)
{
    const RxlModelColour colour = PopModelColour(rxl);
    uint8_t* record = FogAmbient(rxl);
    if (rxl.Running() && record)
        colour.Into(record + Offset);
}

void ResetAmbient(RxlInterpreter& rxl)
{
    // Copies bytes 72-75 over 68-71. Here the colours are four bytes apart, so four can be copied
    // without overlap.
    if (uint8_t* record = FogAmbient(rxl))
        std::memcpy(record + kAmbientColour, record + kAmbientColour + kInitialColour, 4);
}

void ResetFog(RxlInterpreter& rxl)
{
    uint8_t* record = FogAmbient(rxl);
    if (!record)
        return;
    std::memcpy(record + kFogColour, record + kFogColour + kInitialColour, 4);
    // Start, end and density are pairs eight bytes apart: 40 goes to 36, 48 to 44 and 56 to 52.
    for (uint32_t i = 0; i < 3; ++i)
        std::memcpy(record + kFogStart + 8 * i, record + kFogStart + 8 * i + kInitialValue, 4);
}

// Fog start, end and density (every 8 bytes from 36), current or initial; null without a record.
template <uint32_t Offset, int16_t Type>
void FogValue(RxlInterpreter& rxl)
{
    // FogAmbient serves only as a presence test; what is pushed is the engine address. Without the
    // test, a missing record would give a small non-null address made of the offset alone.
    rxl.PushPointer(Type, FogAmbient(rxl) ? rxl.Link().Cell(RxlCell::FogAmbient) + Offset : kNullAddr);
}

template <RxlCell Cell, int16_t Type>
void AmbientLevel(RxlInterpreter& rxl)
{
    // The level is a cell of its own outside the fog and ambient record, so the cell's address is
    // pushed directly.
    rxl.PushPointer(Type, rxl.Link().Cell(Cell));
}

void Relight(RxlInterpreter& rxl)
{
    rxl.Link().Relight();
}

} // namespace

// Call it once the interpreter exists and before programs use these opcodes.
void RegisterRxlLightFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    constexpr int16_t kRwLong = kRw | kLong, kRoLong = kRo | kLong;
    // Current values are writable and their initial twins read-only: 584-586 reach offsets 14, 18
    // and 22, and 587-589 the twins 12 bytes on at 26, 30 and 34. Offset and type must match the
    // record layout, as nothing here checks them.
    static constexpr Entry kEntries[] = {
        {576, &LightField<4, kRwLong>},
        {577, &LightField<8, kRoLong>},
        {601, &LightField<kLightFlags, kRw | kU16>},
        {584, &LightField<14, kRwLong>},
        {585, &LightField<18, kRwLong>},
        {586, &LightField<22, kRwLong>},
        {587, &LightField<26, kRoLong>},
        {588, &LightField<30, kRoLong>},
        {589, &LightField<34, kRoLong>},
        {590, &LightField<38, kRw | kAngle>},
        {591, &LightField<40, kRw | kAngle>},
        {592, &LightField<42, kRw | kAngle>},
        {593, &LightField<44, kRo | kAngle>},
        {594, &LightField<46, kRo | kAngle>},
        {595, &LightField<48, kRo | kAngle>},
        {580, &LightField<50, kRw | kU16>},
        {581, &LightField<52, kRo | kU16>},
        {582, &LightField<54, kRw | kU16>},
        {583, &LightField<56, kRo | kU16>},
        {574, &LightField<64, kRw | kU16>},
        {575, &LightField<66, kRo | kU16>},
        {598, &Switch<true>},
        {599, &Switch<false>},
        {603, &IsOn<kLightOn>},
        {604, &IsOn<kLightInitiallyOn>},
        {596, &GetLightColour},
        {597, &SetLightColour},
        {602, &ResetLightColour},
        {600, &Relight},
        {578, &AmbientLevel<RxlCell::AmbientLevel, kRw | kU8>},
        {579, &AmbientLevel<RxlCell::AmbientInitial, kRo | kU8>},
        {723, &GetRecordColour<kAmbientColour>},
        {724, &GetRecordColour<kAmbientColour + kInitialColour>},
        {725, &SetRecordColour<kAmbientColour>},
        {726, &ResetAmbient},
        {731, &GetRecordColour<kFogColour>},
        {732, &GetRecordColour<kFogColour + kInitialColour>},
        {733, &SetRecordColour<kFogColour>},
        {734, &ResetFog},
        {737, &FogValue<kFogStart, kRwLong>},
        {738, &FogValue<kFogStart + 8, kRwLong>},
        {739, &FogValue<kFogStart + 16, kRwLong>},
        {740, &FogValue<kFogStart + kInitialValue, kRoLong>},
        {741, &FogValue<kFogStart + 8 + kInitialValue, kRoLong>},
        {742, &FogValue<kFogStart + 16 + kInitialValue, kRoLong>},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
