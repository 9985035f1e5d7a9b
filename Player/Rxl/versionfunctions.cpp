// RXL's version, platform, property and orientation functions.
#include "Rxl/versionfunctions.h"

#include "Engine/Maths/angles.h"
#include "Engine/Maths/matrix3.h"
#include "Engine/bytes.h"
#include "Engine/drivers.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using namespace RxlObjects;

// Each handler here takes its arguments from the interpreter's stack, the last one first, and then
// pushes a result or stores results through references. Where references are passed they lie on
// top of the stack, so they are popped before the other arguments, and a failed PopReferences ends
// the handler. Most handlers test Running() after their pops, so a failed pop does not reach the
// engine. The property functions share one chunk layout, an 8-byte head followed by fixed-size
// entries, and the two horizon functions share an 8-byte buffer and the bands of the language
// state. The table at the end binds opcodes to handlers.
constexpr int kRootColours = 1;
constexpr int kProperties = 31;
constexpr int kAutomaticSounds = 34;
// An entry is 46 bytes: a 16-bit type at byte 0, a 32-byte name at byte 2 and 12 bytes from byte
// 34 for the value.
constexpr uint32_t kPropertyEntry = 46;
constexpr uint32_t kPropertyName = 2;
constexpr uint32_t kPropertyNameBytes = 32;
constexpr uint32_t kPropertyValue = 34;
// This bit of the engine options travels as bit 3 of byte 7 in the horizon buffer.
constexpr uint32_t kOptionFixedSkyZoom = 0x400;

// The value is a template argument, so every instance is a plain function without state that fits
// the handler table.
template <int32_t Value>
void Constant(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, Value);
}

// Gives the whole display record or null; callers test for null before reading a field.
const uint8_t* Display(RxlInterpreter& rxl)
{
    return rxl.DataBytes(rxl.Link().Cell(RxlCell::DisplayInfo), DisplayInfoField::kLength);
}

// Pushes 1 when a bit of Flag is set in the display's flags, and 0 when it is clear or there is no
// display record.
template <uint32_t Flag>
void Capability(RxlInterpreter& rxl)
{
    const uint8_t* info = Display(rxl);
    rxl.PushTyped(kInteger, info && (LoadU32(info + DisplayInfoField::kFlags) & Flag) ? 1 : 0);
}

// --- properties
// ---------------------------------------------------------------------------------------------

// The property list's chunk and its entry count (entries that do not fit the chunk are not counted).
EAddr Properties(RxlInterpreter& rxl, int32_t object, uint32_t& count, uint32_t& cb)
{
    // The 8 bytes are the head: the chunk's size at 2, the entry count at 4 and the changed mark
    // at 6.
    const EAddr chunk = RecordAddress(rxl, object, kProperties, 8);
    count = 0;
    cb = 0;
    if (!chunk)
        return kNullAddr;
    const uint8_t* pb = rxl.DataBytes(chunk, 8);
    cb = LoadU16(pb + 2);
    // A size that reaches past the readable data is cut to the head alone, which makes the count
    // 0.
    if (!rxl.DataBytes(chunk, cb))
        cb = 8;
    // The stored count is limited to the whole entries that fit: a size of 100 leaves 92 bytes, so
    // a count of 5 becomes 2. The test for 8 keeps the unsigned subtraction from wrapping.
    count = std::min<uint32_t>(LoadU16(pb + 4), cb >= 8 ? (cb - 8) / kPropertyEntry : 0);
    return chunk;
}

// Pushes the reference entry i gives, by its type; false (nothing pushed) for a type or text it cannot give.
bool PushProperty(RxlInterpreter& rxl, EAddr chunk, uint32_t cb, uint32_t i)
{
    // The caller must keep i below the count from Properties; that is what places the whole entry
    // inside the chunk.
    const EAddr entry = chunk + 8 + kPropertyEntry * i;
    const uint8_t* pb = rxl.DataBytes(entry, kPropertyEntry);
    const EAddr value = entry + kPropertyValue;
    // Types 0, 2 and 3 give a long, float or short reference straight to the value in the entry,
    // so a program's write changes the property itself. Type 1 holds an offset to a text instead.
    switch (LoadU16(pb))
    {
    case 0:
        rxl.PushPointer(kRw | kLong, value);
        return true;
    case 1:
    {
        // The text lies in the property list and ends there.
        const uint32_t at = LoadU32(pb + kPropertyValue);
        // The offset counts from the chunk's start. It is compared with cb first, because cb - at
        // would wrap for an offset past the end.
        const uint8_t* text = at < cb ? rxl.DataBytes(chunk + at, cb - at) : nullptr;
        // Without a NUL before the chunk's end, a program reading the text would run on into
        // whatever follows the list.
        if (!text || !std::memchr(text, 0, cb - at))
            return false;
        rxl.PushPointer(kRw, chunk + at);
        return true;
    }
    case 2:
        rxl.PushPointer(kRw | kFloatCell, value);
        return true;
    case 3:
        rxl.PushPointer(kRw | kShort, value);
        return true;
    default:
        return false;
    }
}

// The shared ending of both property lookups: the status becomes broken off and a null reference
// stands in for the result.
void MissingProperty(RxlInterpreter& rxl)
{
    rxl.Fail(RxlStatus::kBrokenOff);
    rxl.PushPointer(kRw, kNullAddr);
}

// The program's text, up to the first NUL inside its block; false when it has none there.
bool ProgramText(RxlInterpreter& rxl, EAddr text, const char*& pb, size_t& length)
{
    // Find yields the block that holds the address, which sets how far the search for the NUL may
    // go. For a block of 64 bytes at 1000 and a text at 1040, room is 24.
    ArenaBlock block;
    if (!text || !rxl.Arena().Find(text, block))
        return false;
    const uint32_t room = block.addr + block.cb - text;
    pb = reinterpret_cast<const char*>(rxl.DataBytes(text, room));
    const void* end = pb ? std::memchr(pb, 0, room) : nullptr;
    if (!end)
        return false;
    // The length leaves out the NUL. Callers may use pb and length only after a true result, since
    // pb can be set on the way to a false one.
    length = static_cast<size_t>(static_cast<const char*>(end) - pb);
    return true;
}

// Searches the entries in order, so the first of several equal names wins. A missing list, an
// unreadable name and a name not found all end in MissingProperty.
void PropertyByName(RxlInterpreter& rxl)
{
    // The name was pushed after the object, so it comes off first.
    const EAddr name = rxl.PopPointer(kString);
    const int32_t object = PopObject(rxl);
    uint32_t count = 0, cb = 0;
    const EAddr chunk = rxl.Running() ? Properties(rxl, object, count, cb) : kNullAddr;
    const char* text = nullptr;
    size_t length = 0;
    // A name must be shorter than its 32-byte field. This also keeps entryName[length] below
    // within the field, at index 31 at most.
    if (chunk && ProgramText(rxl, name, text, length) && length < kPropertyNameBytes)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint8_t* entryName = rxl.DataBytes(chunk + 8 + kPropertyEntry * i + kPropertyName, 32);
            // The NUL test makes the match exact: without it \"door\" would also match an entry
            // named \"doors\". Case counts.
            if (std::memcmp(entryName, text, length) == 0 && entryName[length] == 0)
            {
                // A matching entry that cannot give its value ends the search too; later entries
                // of the same name are not tried.
                if (!PushProperty(rxl, chunk, cb, i))
                    MissingProperty(rxl);
                return;
            }
        }
    }
    MissingProperty(rxl);
}

// The index counts from 0. PushProperty stands last in the condition, so it runs only for an index
// in range, and when it succeeds the result is already pushed.
void PropertyByIndex(RxlInterpreter& rxl)
{
    const int32_t i = rxl.PopAs(kInteger);
    const int32_t object = PopObject(rxl);
    uint32_t count = 0, cb = 0;
    const EAddr chunk = rxl.Running() ? Properties(rxl, object, count, cb) : kNullAddr;
    if (!chunk || i < 0 || static_cast<uint32_t>(i) >= count ||
        !PushProperty(rxl, chunk, cb, static_cast<uint32_t>(i)))
        MissingProperty(rxl);
}

// Reads the changed mark and clears it, so a second call gives 0 until the mark is set again. An
// object without a list fails the program and gives 0.
void PropertiesChanged(RxlInterpreter& rxl)
{
    uint8_t* list = Record(rxl, PopObject(rxl), kProperties, 8);
    if (!list)
    {
        rxl.Fail(RxlStatus::kBrokenOff);
        rxl.PushTyped(kInteger, 0);
        return;
    }
    // The mark must be read before the next line clears it.
    rxl.PushTyped(kInteger, LoadU16(list + 6));
    StoreU16(list + 6, 0);
}

// Sets the word that PropertiesChanged reads and clears. It pushes nothing, even on failure.
void MarkPropertiesChanged(RxlInterpreter& rxl)
{
    uint8_t* list = Record(rxl, PopObject(rxl), kProperties, 8);
    if (!list)
        rxl.Fail(RxlStatus::kBrokenOff);
    else
        StoreU16(list + 6, 1);
}

// --- graphics configurations
// ---------------------------------------------------------------------------------

template <uint32_t Field>
void ConfigurationWord(RxlInterpreter& rxl)
{
    const uint8_t* info = Display(rxl);
    // The field is read as a signed 16-bit number; without a display record the result is 0.
    rxl.PushTyped(kInteger, info ? LoadI16(info + Field) : 0);
}

void SetConfiguration(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    // A failed pop leaves the configuration as it is.
    if (rxl.Running())
        rxl.Link().SetGraphicsConfiguration(static_cast<int16_t>(n));
}

// Copies text into a program's buffer, cut to the buffer's block (with room for the NUL).
void CopyInto(RxlInterpreter& rxl, EAddr buffer, std::string_view text)
{
    // A null buffer, or one outside the arena's blocks, is skipped without failing the program.
    ArenaBlock block;
    if (!buffer || !rxl.Arena().Find(buffer, block))
        return;
    const uint32_t room = block.addr + block.cb - buffer;
    uint8_t* pb = rxl.DataBytes(buffer, room);
    // An empty room must stop here, since room - 1 below would wrap to a huge size.
    if (!pb || room == 0)
        return;
    // One byte is held back for the NUL: a room of 8 takes at most 7 characters.
    const size_t cb = std::min<size_t>(text.size(), room - 1);
    std::copy_n(text.begin(), cb, pb);
    pb[cb] = 0;
}

// A NUL-ended text at an engine address, cut at its block's end.
std::string_view EngineText(RxlInterpreter& rxl, EAddr text)
{
    const char* pb = nullptr;
    size_t length = 0;
    // Without a NUL in the block the result is an empty view. Otherwise the view points at the
    // arena's own bytes and is not a copy.
    return ProgramText(rxl, text, pb, length) ? std::string_view(pb, length) : std::string_view();
}

// Describes configuration n through two text buffers and two references. A number out of range is
// no failure: the texts become empty and both references receive 0.
void ConfigurationInfo(RxlInterpreter& rxl)
{
    // The buffers are popped untyped, so a program may pass a plain integer for a text it does not
    // want.
    const RxlValue configName = rxl.Pop(), deviceName = rxl.Pop();
    std::array<RxlValue, 2> refs;
    if (!PopReferences(rxl, refs))
        return;
    const int32_t n = rxl.PopAs(kInteger);
    if (!rxl.Running())
        return;
    // A value that is no address becomes null here, and CopyInto then skips it.
    const auto buffer = [](const RxlValue& v)
    { return IsAddress(v.type) ? static_cast<EAddr>(v.payload) : kNullAddr; };
    const uint8_t* info = Display(rxl);
    int32_t value = 0, flags = 0;
    std::string_view device, config;
    if (info && n >= 0 && n < LoadI16(info + DisplayInfoField::kConfigCount))
    {
        const EAddr values = LoadU32(info + DisplayInfoField::kConfigValues);
        const EAddr names = LoadU32(info + DisplayInfoField::kConfigNames);
        // The table address is tested as well as the entry, because a null table plus 4 * n is no
        // longer null once n is above 0.
        if (const uint8_t* entry = rxl.DataBytes(values + 4u * static_cast<uint32_t>(n), 4); values && entry)
            value = LoadI32(entry);
        flags = static_cast<int32_t>(LoadU32(info + DisplayInfoField::kFlags));
        device = rxl.Link().DisplayName();
        // This table holds addresses of texts rather than the texts, so the entry is loaded and
        // then followed.
        if (const uint8_t* entry = rxl.DataBytes(names + 4u * static_cast<uint32_t>(n), 4); names && entry)
            config = EngineText(rxl, LoadU32(entry));
    }
    // An empty text still writes its NUL, so a valid buffer does not keep old contents.
    CopyInto(rxl, buffer(deviceName), device);
    CopyInto(rxl, buffer(configName), config);
    StoreThrough(rxl, refs[0], kInteger, value);
    StoreThrough(rxl, refs[1], kInteger, flags);
}

// --- sky and ground
// -----------------------------------------------------------------------------------------

uint8_t* RootColours(RxlInterpreter& rxl, int32_t world)
{
    // A world argument of 0 means the engine's settings alone; any other value selects object 0's
    // record. Its 10 bytes are a 4-byte head and the six settings.
    return world != 0 ? Record(rxl, 0, kRootColours, 10) : nullptr;
}

// Gives a one-byte engine cell, or null, which each caller tests for.
uint8_t* Cell8(RxlInterpreter& rxl, RxlCell cell)
{
    return rxl.DataBytes(rxl.Link().Cell(cell), 1);
}

// Fills 8 bytes: sky colour, its band count and step, ground colour, its band count and step,
// plain background, and a byte of mode bits. SetHorizon reads the same layout.
void GetHorizon(RxlInterpreter& rxl)
{
    const int32_t world = rxl.PopAs(kInteger);
    const EAddr buffer = rxl.PopPointer(kString);
    // All 8 bytes must be readable, or nothing is written.
    uint8_t* out = rxl.Running() ? rxl.DataBytes(buffer, 8) : nullptr;
    if (!out)
        return;
    const auto& bands = rxl.Link().LanguageState().bands;
    const uint8_t* sky = Cell8(rxl, RxlCell::SkyColour);
    const uint8_t* ground = Cell8(rxl, RxlCell::GroundColour);
    const uint8_t engine[6] = {sky ? *sky : uint8_t{0},        static_cast<uint8_t>(bands[0]),
                               static_cast<uint8_t>(bands[1]), ground ? *ground : uint8_t{0},
                               static_cast<uint8_t>(bands[2]), static_cast<uint8_t>(bands[3])};
    const uint8_t* root = RootColours(rxl, world);
    // The world's record replaces all six settings at once; when it is absent the engine's stand.
    // Bytes 6 and 7 come from the engine in both cases.
    std::memcpy(out, root ? root + 4 : engine, 6);
    out[6] = rxl.Link().PlainBackground();
    const uint8_t* mode = Cell8(rxl, RxlCell::ClearBuffer);
    // Bits 0..2 carry the clear mode and bit 3 the sky zoom option: mode 2 with the option set
    // gives 10.
    out[7] = static_cast<uint8_t>(((mode ? *mode : 0) & 7) |
                                  ((rxl.Link().EngineOptions() & kOptionFixedSkyZoom) ? 8 : 0));
}

// Applies a buffer laid out as in GetHorizon to the engine, and to object 0's record as well when
// world is not 0.
void SetHorizon(RxlInterpreter& rxl)
{
    const int32_t world = rxl.PopAs(kInteger);
    const EAddr buffer = rxl.PopPointer(kString);
    const uint8_t* in = rxl.Running() ? rxl.DataBytes(buffer, 8) : nullptr;
    if (!in)
        return;
    auto& bands = rxl.Link().LanguageState().bands;
    // Band counts 0..8 and colour steps -2..2; a setting out of its range keeps its value.
    const auto take = [](int8_t& setting, uint8_t byte, int lo, int hi)
    {
        // The byte is read as signed: 0xFF is -1, which is taken as a step but refused as a count.
        if (static_cast<int8_t>(byte) >= lo && static_cast<int8_t>(byte) <= hi)
            setting = static_cast<int8_t>(byte);
    };
    take(bands[0], in[1], 0, 8);
    take(bands[1], in[2], -2, 2);
    take(bands[2], in[4], 0, 8);
    take(bands[3], in[5], -2, 2);
    uint8_t* sky = Cell8(rxl, RxlCell::SkyColour);
    uint8_t* ground = Cell8(rxl, RxlCell::GroundColour);
    if (sky)
        *sky = in[0];
    if (ground)
        *ground = in[3];
    if (uint8_t* root = RootColours(rxl, world))
    {
        // The bands go into the record from the kept settings, not from the buffer, so a refused
        // value does not reach it. The calls to take must therefore come first.
        const uint8_t settings[6] = {in[0], static_cast<uint8_t>(bands[0]), static_cast<uint8_t>(bands[1]),
                                     in[3], static_cast<uint8_t>(bands[2]), static_cast<uint8_t>(bands[3])};
        std::memcpy(root + 4, settings, 6);
    }
    rxl.Link().SetPlainBackground(in[6]);
    if (uint8_t* mode = Cell8(rxl, RxlCell::ClearBuffer))
        *mode = in[7] & 7;
    const uint32_t options = rxl.Link().EngineOptions();
    // Only this one option changes; the other bits are written back as read.
    rxl.Link().SetEngineOptions((in[7] & 8) ? options | kOptionFixedSkyZoom : options & ~kOptionFixedSkyZoom);
}

// autosnd(n): entry n (1-based) of the running object's automatic sounds.
void AutomaticSound(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    const int32_t object = rxl.Machine().currentObject;
    const EAddr chunk = RecordAddress(rxl, object, kAutomaticSounds, 6);
    // -1 remains the result when there is no list or n is outside it.
    int32_t result = -1;
    // The count is a signed word at byte 4 and the 16-byte entries start at byte 6, so n = 3 reads
    // at 6 + 32. An entry gives its second word if the low three bits of the first are 0, else 0.
    if (chunk && n >= 1 && n <= LoadI16(rxl.DataBytes(chunk, 6) + 4))
        if (const uint8_t* entry = rxl.DataBytes(chunk + 6 + 16u * static_cast<uint32_t>(n - 1), 4))
            result = (LoadU16(entry) & 7) == 0 ? LoadI16(entry + 2) : 0;
    if (rxl.Running())
        rxl.PushTyped(kInteger, result);
}

// --- orientation
// ---------------------------------------------------------------------------------------------

// A fixed-degree argument as a binary angle (the division rounds towards zero).
BinaryAngle PopAngle(RxlInterpreter& rxl)
{
    // 90 degrees is 5898240 in 16.16 fixed point and gives 16384, a quarter turn of 65536. One
    // degree gives 182, as the fraction is dropped.
    return static_cast<BinaryAngle>(rxl.PopAs(kFixed) / 360);
}

// The angles were pushed as a, b, c. Separate statements fix the order of the pops, which decides
// which angle is which.
AngleTriple PopAngles(RxlInterpreter& rxl)
{
    AngleTriple t;
    t.c = PopAngle(rxl);
    t.b = PopAngle(rxl);
    t.a = PopAngle(rxl);
    return t;
}

// Turns binary angles back into fixed degrees, with a, b and c going to the references in that
// order.
void StoreAngles(RxlInterpreter& rxl, const std::array<RxlValue, 3>& refs, const AngleTriple& t)
{
    StoreThrough(rxl, refs[0], kFixed, FixedDegrees(t.a));
    StoreThrough(rxl, refs[1], kFixed, FixedDegrees(t.b));
    StoreThrough(rxl, refs[2], kFixed, FixedDegrees(t.c));
}

void Orient(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!PopReferences(rxl, refs))
        return;
    const int32_t object = PopObject(rxl);
    if (rxl.Running())
        StoreAngles(rxl, refs, WorldAngles(rxl, object));
}

void CombineRotations(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!PopReferences(rxl, refs))
        return;
    // Declarators are initialised from left to right, so the second rotation, on top of the stack,
    // is popped first.
    const AngleTriple second = PopAngles(rxl), first = PopAngles(rxl);
    if (!rxl.Running())
        return;
    Matrix3 a, b, m;
    MatFromAnglesInv(first.a, first.b, first.c, a);
    MatFromAnglesInv(second.a, second.b, second.c, b);
    // Matrix products depend on their order; exchanging a and b would give a different combined
    // rotation.
    MatMul3(a, b, m);
    StoreAngles(rxl, refs, AnglesFromMatrix(m));
}

void InverseRotation(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!PopReferences(rxl, refs))
        return;
    const AngleTriple t = PopAngles(rxl);
    if (!rxl.Running())
        return;
    Matrix3 m;
    // Negated angles alone do not undo a rotation about several axes, because the order of the
    // turns must be reversed too. Hence the matrix is built and its angles are read back.
    MatFromAngles(static_cast<BinaryAngle>(-t.a), static_cast<BinaryAngle>(-t.b),
                  static_cast<BinaryAngle>(-t.c), m);
    StoreAngles(rxl, refs, AnglesFromMatrix(m));
}

void RelativePosition(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!PopReferences(rxl, refs))
        return;
    Point3 p;
    p.z = rxl.PopAs(kInteger);
    p.y = rxl.PopAs(kInteger);
    p.x = rxl.PopAs(kInteger);
    const int32_t object = PopObject(rxl);
    if (!rxl.Running())
        return;
    // ToObject changes p in place, so the stores below give the point in the object's coordinates.
    ToObject(rxl, object, p);
    StoreThrough(rxl, refs[0], kInteger, p.x);
    StoreThrough(rxl, refs[1], kInteger, p.y);
    StoreThrough(rxl, refs[2], kInteger, p.z);
}

// Pops the references, then the angles, then the object, and leaves the combination to
// CombineRotation.
void RelativeRotation(RxlInterpreter& rxl)
{
    std::array<RxlValue, 3> refs;
    if (!PopReferences(rxl, refs))
        return;
    const AngleTriple t = PopAngles(rxl);
    const int32_t object = PopObject(rxl);
    if (rxl.Running())
        StoreAngles(rxl, refs, CombineRotation(rxl, object, t));
}

// bearing: the heading of point 2 seen from point 1, and its pitch over the horizontal distance.
void Bearing(RxlInterpreter& rxl)
{
    std::array<RxlValue, 2> refs;
    if (!PopReferences(rxl, refs))
        return;
    int64_t c[6];
    // Filled from the end, since the last coordinate is on top: c[0..2] becomes point 1 and
    // c[3..5] point 2.
    for (int i = 6; i-- > 0;)
        c[i] = rxl.PopAs(kInteger);
    if (!rxl.Running())
        return;
    int64_t dx = c[3] - c[0], dy = c[4] - c[1], dz = c[5] - c[2];
    // Differences of 32-bit coordinates need 33 bits; halved together they keep their direction.
    while (std::max({std::llabs(dx), std::llabs(dy), std::llabs(dz)}) > 0x7FFFFFFF)
    {
        dx /= 2;
        dy /= 2;
        dz /= 2;
    }
    const BinaryAngle heading = ArcTan2(static_cast<int32_t>(dx), static_cast<int32_t>(dz));
    const int32_t s = Sine(heading);
    // The distance is found without a square root, as dx / sin or dz / cos, with 16384 standing
    // for 1.0. The sine is used from 0.25 up; below that the cosine is near 1, so the divisor is
    // never close to 0. For dx 3000 and dz 4000 the sine is about 9830 and the result 5000.
    int64_t horizontal = std::abs(s) >= 4096 ? dx * 16384 / s : dz * 16384 / Cosine(heading);
    // The distance can outgrow 32 bits though dx and dz fit: 2000000000 in both gives about
    // 2828427125. Halving dy with it keeps the pitch.
    while (std::max(std::llabs(dy), std::llabs(horizontal)) > 0x7FFFFFFF)
    {
        dy /= 2;
        horizontal /= 2;
    }
    const BinaryAngle pitch = ArcTan2(static_cast<int32_t>(dy), static_cast<int32_t>(horizontal));
    StoreThrough(rxl, refs[0], kFixed, FixedDegrees(pitch));
    StoreThrough(rxl, refs[1], kFixed, FixedDegrees(heading));
}

// --- the active facet and the shell
// -------------------------------------------------------------------------

void ActiveFacet(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, rxl.Link().TakeActiveFacet());
}

void BarShown(RxlInterpreter& rxl)
{
    rxl.PushTyped(kInteger, rxl.Link().MovementBarShown() ? 1 : 0);
}

void ShowBar(RxlInterpreter& rxl)
{
    const bool on = rxl.PopAs(kInteger) != 0;
    // The link is called only when the state really changes, so showing a bar already shown does
    // nothing.
    if (rxl.Running() && on != rxl.Link().MovementBarShown())
        rxl.Link().ShowMovementBar(on);
}

void PropertyDialog(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    // A negative object number is ignored without failing the program.
    if (rxl.Running() && object >= 0)
        rxl.Link().ShowObjectProperties(object);
}

} // namespace

void RegisterRxlVersionFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    using namespace DisplayInfoField;
    // Template arguments fix each constant, capability bit or field offset, so several opcodes can
    // share one body.
    static constexpr Entry kEntries[] = {
        {712, &Constant<5>},
        {713, &Constant<51>},
        {714, &Constant<4076>},
        {715, &Constant<0>},
        {716, &Constant<1>},
        {717, &Constant<0>},
        {718, &Constant<1>},
        {719, &Constant<0>},
        {721, &Constant<0>},
        {755, &Constant<0>},
        {756, &Constant<0>},
        {768, &Constant<0>},
        {722, &Capability<0x200>},
        {730, &Capability<0x8000>},
        {743, &Capability<0x10000>},
        {746, &PropertyByName},
        {766, &PropertyByIndex},
        {744, &PropertiesChanged},
        {745, &MarkPropertiesChanged},
        {747, &ConfigurationWord<kConfigCount>},
        {748, &ConfigurationWord<kConfigCurrent>},
        {749, &SetConfiguration},
        {750, &ConfigurationInfo},
        {751, &GetHorizon},
        {752, &SetHorizon},
        {753, &AutomaticSound},
        {757, &Orient},
        {758, &CombineRotations},
        {759, &InverseRotation},
        {760, &RelativePosition},
        {761, &RelativeRotation},
        {762, &Bearing},
        {763, &ActiveFacet},
        {764, &BarShown},
        {765, &ShowBar},
        {767, &PropertyDialog},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
