// RXL's sound functions.
#include "Rxl/soundfunctions.h"

#include "Engine/Maths/angles.h"
#include "Engine/bytes.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

#include <algorithm>
#include <cstdlib>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using namespace RxlObjects;

// Pops a sound request's arguments from the RXL stack, turns them into MIDI-style byte blocks or
// control commands, and hands those to the engine through the interpreter's link. Starting and
// updating a sound share one rule: a negative range or volume means the pan and loudness are
// worked out from the object's place relative to the camera. Blocks go to all devices, while
// control commands address one playing sound by its handle. The handlers pop first, check that the
// interpreter still runs, and only then act or push an answer.
constexpr int kSoundMap = 29;
constexpr uint8_t kController = 0xB0, kProgram = 0xC0, kNoteOn = 0x90;
constexpr uint8_t kPanController = 55;
constexpr int16_t kPitch = 1, kPan = 2, kVolume = 3, kLoop = 4, kQuery = static_cast<int16_t>(0x8000);

// The pan and loudness of an object's sound for a negative range r: the bearing from the camera in 128
// steps, turned by the view heading, and the loudness falling with the taxicab distance.
struct Placed
{
    uint8_t pan = 0;
    uint8_t loudness = 0;
};

// The callers pass a negative r, so r * -128 is positive and the loudness stays within 0..127.
Placed Place(RxlInterpreter& rxl, int32_t object, int32_t r)
{
    Point3 p = ReferencePoint(rxl, object);
    ToWorld(rxl, object, p);
    const uint8_t* camera = rxl.DataBytes(rxl.Link().Cell(RxlCell::Camera), RxlCamera::kLength);
    Point3 eye;
    uint16_t heading = 0, headingOffset = 0;
    if (camera)
    {
        eye = {LoadI32(camera + RxlCamera::kPosition), LoadI32(camera + RxlCamera::kPosition + 4),
               LoadI32(camera + RxlCamera::kPosition + 8)};
        heading = LoadU16(camera + RxlCamera::kAngles + 2);
        headingOffset = LoadU16(camera + RxlCamera::kAngleOffsets + 2);
    }
    // The differences are taken in 64 bits because two 32-bit coordinates can lie further apart
    // than 32 bits can hold.
    const int64_t dx = int64_t{eye.x} - p.x, dy = int64_t{eye.y} - p.y, dz = int64_t{eye.z} - p.z;
    // The bearing takes 32-bit components; a farther point keeps its direction halved into range.
    int64_t bx = dx, by = dy, bz = dz;
    while (std::max({std::llabs(bx), std::llabs(by), std::llabs(bz)}) > 0x3FFFFFFF)
    {
        bx /= 2;
        by /= 2;
        bz /= 2;
    }
    BinaryAngle pitch = 0;
    const BinaryAngle h =
        AnglesToTarget(static_cast<int32_t>(bx), static_cast<int32_t>(by), static_cast<int32_t>(bz), pitch);
    Placed out;
    // A full turn is 65536, so the shift by 9 leaves 128 steps: an angle of 0x4000, a quarter
    // turn, becomes 32.
    out.pan = static_cast<uint8_t>((static_cast<uint16_t>(-h - heading - headingOffset) >> 9) & 127);
    // The distance uses the unhalved differences, so the scaling done for the bearing does not
    // make far sounds louder. With r = -1000, a distance of 2000 gives 128000 / 2000 = 64, and a
    // distance of 1000 gives 128, which is cut to 127. A distance of zero is answered first, since
    // it would divide by zero.
    const int64_t d = std::llabs(dx) + std::llabs(dy) + std::llabs(dz);
    out.loudness = d == 0 ? 127 : static_cast<uint8_t>(std::min<int64_t>(int64_t{r} * -128 / d, 127));
    return out;
}

// Hands a message block to every open sound device; the first device's answer, or -1.
int32_t SendToAll(RxlInterpreter& rxl, const uint8_t* block, uint32_t cb)
{
    int32_t first = -1;
    // Later devices still get the block when an earlier one gives no answer, but only device 0
    // decides the result. Without devices the result stays -1.
    for (int i = 0, n = rxl.Link().SoundDevices(); i < n; ++i)
    {
        int32_t answer = 0;
        const bool answered = rxl.Link().SendSoundBlock(i, block, cb, answer);
        if (i == 0)
            first = answered ? answer : -1;
    }
    return first;
}

// Sends one command to a playing sound; `none` is what the caller gets when the engine reports no
// answer.
int32_t Control(RxlInterpreter& rxl, int32_t handle, int16_t command, int32_t value, int32_t none = -1)
{
    int32_t answer = 0;
    return rxl.Link().SendSoundControl(handle, command, value, answer) ? answer : none;
}

} // namespace

int32_t PlayObjectSound(RxlInterpreter& rxl, int32_t object, int32_t n, int32_t note, int32_t range,
                        int32_t channel)
{
    // Only the low byte of the channel counts: 259 is taken as channel 3, while 200 turns into -56
    // and fails.
    const auto c = static_cast<int8_t>(channel);
    if (c < 0 || c > 15)
    {
        rxl.Fail(RxlStatus::kBadOpcode);
        return -1;
    }
    // Without a sound map, or with n outside its count, n itself serves as the program number.
    int32_t program = n;
    if (const uint8_t* map = Record(rxl, object, kSoundMap, 6))
    {
        const EAddr chunk = RecordAddress(rxl, object, kSoundMap, 6);
        // The map holds its count at byte 4 and 2-byte entries from byte 6, so entry n, counted
        // from 1, lies at 4 + 2n: entry 1 at 6, entry 3 at 10. The stored number is one less than
        // the program sent.
        const uint8_t* entry =
            n >= 1 && n <= LoadU16(map + 4) ? rxl.DataBytes(chunk + 4 + 2u * n, 2) : nullptr;
        if (entry)
            program = LoadU16(entry) + 1;
    }
    const auto u = static_cast<uint8_t>(c);
    if (range < 0)
    {
        const Placed placed = Place(rxl, object, range);
        // The first byte counts the bytes that follow it, here 8, and must change with the list.
        // The pan message stands before the note so that it comes first in the block.
        const uint8_t block[] = {8,
                                 static_cast<uint8_t>(kController + u),
                                 kPanController,
                                 placed.pan,
                                 static_cast<uint8_t>(kProgram + u),
                                 static_cast<uint8_t>(program),
                                 static_cast<uint8_t>(kNoteOn + u),
                                 static_cast<uint8_t>(note),
                                 placed.loudness};
        return SendToAll(rxl, block, sizeof block);
    }
    const uint8_t block[] = {5,
                             static_cast<uint8_t>(kProgram + u),
                             static_cast<uint8_t>(program),
                             static_cast<uint8_t>(kNoteOn + u),
                             static_cast<uint8_t>(note),
                             static_cast<uint8_t>(range)};
    return SendToAll(rxl, block, sizeof block);
}

int32_t UpdateObjectSound(RxlInterpreter& rxl, int32_t object, int32_t handle, int32_t volume)
{
    if (volume >= 0)
        return Control(rxl, handle, kVolume, volume);
    // A negative volume acts as the range for Place. Both commands are sent, but only the volume
    // command's answer is returned.
    const Placed placed = Place(rxl, object, volume);
    Control(rxl, handle, kPan, placed.pan);
    return Control(rxl, handle, kVolume, placed.loudness);
}

namespace
{

// Serves two opcodes with the same arguments; only the one with Result set leaves an answer on the
// stack. The arguments come off in reverse, channel first.
template <bool Result>
void Sound(RxlInterpreter& rxl)
{
    const int32_t channel = rxl.PopAs(kInteger), range = rxl.PopAs(kInteger), note = rxl.PopAs(kInteger),
                  n = rxl.PopAs(kInteger);
    if (!rxl.Running())
        return;
    const int32_t answer = PlayObjectSound(rxl, rxl.Machine().currentObject, n, note, range, channel);
    // PlayObjectSound can fail on a bad channel, so the running state is checked again before a
    // push.
    if (Result && rxl.Running())
        rxl.PushTyped(kInteger, answer);
}

// midi(string): the string's first byte counts the MIDI bytes after it; the block never reaches past the
// string's own block, so a count that claims more is cut.
void Midi(RxlInterpreter& rxl)
{
    const RxlValue v = rxl.Pop();
    if (!IsAddress(v.type) || (v.type & kStorageMask) != kChar || v.payload == 0)
        return;
    const auto addr = static_cast<EAddr>(v.payload);
    ArenaBlock block;
    const uint8_t* pb = rxl.Arena().Find(addr, block) ? rxl.DataBytes(addr, 1) : nullptr;
    if (!pb)
        return;
    // Room is what the block holds after the count byte. A count of 10 with 4 bytes left sends a
    // count of 4 and those 4 bytes. As the count is one byte, at most 255 bytes follow it and the
    // 256-byte buffer suffices.
    const uint32_t room = block.addr + block.cb - addr - 1;
    uint8_t bytes[256];
    const uint32_t cb = std::min<uint32_t>(pb[0], room);
    bytes[0] = static_cast<uint8_t>(cb);
    std::copy(pb + 1, pb + 1 + cb, bytes + 1);
    SendToAll(rxl, bytes, cb + 1);
}

void SetPan(RxlInterpreter& rxl)
{
    const float angle = rxl.PopFloat(kFloat);
    const int32_t channel = rxl.PopAs(kInteger);
    if (!rxl.Running())
        return;
    // Unlike PlayObjectSound, this tests the whole value, so 259 is refused here.
    if (channel < 0 || channel > 15)
    {
        rxl.Fail(RxlStatus::kBadOpcode);
        return;
    }
    // 360 degrees make 128 steps.
    const auto pan =
        static_cast<uint8_t>(RxlTruncate(static_cast<double>(angle) * 0.35555555555555557) & 127);
    const uint8_t block[] = {3, static_cast<uint8_t>(kController + channel), kPanController, pan};
    SendToAll(rxl, block, sizeof block);
}

void ModifyVolume(RxlInterpreter& rxl)
{
    const int32_t volume = rxl.PopAs(kInteger), handle = rxl.PopAs(kInteger);
    if (rxl.Running())
        rxl.PushTyped(kInteger, UpdateObjectSound(rxl, rxl.Machine().currentObject, handle, volume));
}

void ModifyPan(RxlInterpreter& rxl)
{
    // Held in 64 bits so that the multiplication by 128 cannot overflow.
    const int64_t degrees = rxl.PopAs(kInteger);
    const int32_t handle = rxl.PopAs(kInteger);
    if (rxl.Running())
        rxl.PushTyped(kInteger,
                      Control(rxl, handle, kPan, static_cast<int32_t>(((degrees * 128 + 180) / 360) & 127)));
}

template <int16_t Command>
void ControlValue(RxlInterpreter& rxl)
{
    const int32_t value = rxl.PopAs(kInteger), handle = rxl.PopAs(kInteger);
    if (rxl.Running())
        rxl.PushTyped(kInteger, Control(rxl, handle, Command, value));
}

void Playing(RxlInterpreter& rxl)
{
    const int32_t handle = rxl.PopAs(kInteger);
    // No answer from the engine counts as 0 here, not as the -1 the other control functions give.
    if (rxl.Running())
        rxl.PushTyped(kInteger, Control(rxl, handle, kQuery, 0, 0));
}

} // namespace

void RegisterRxlSoundFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    static constexpr Entry kEntries[] = {
        {368, &Sound<true>},
        {168, &Sound<false>},
        {169, &Midi},
        {334, &SetPan},
        {369, &ModifyVolume},
        {370, &ModifyPan},
        {371, &ControlValue<kPitch>},
        {754, &ControlValue<kLoop>},
        {372, &Playing},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
