// RXL's object functions.
#include "Rxl/objectfunctions.h"

#include "Engine/Maths/angles.h"
#include "Engine/bytes.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <vector>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using namespace RxlObjects;

// Truth has all bits set, so a bitwise and with it leaves the other operand unchanged. HasRecord
// is the exception here and answers 1.
constexpr int32_t kTrue = -1;
// Bit 15 of the trigger word, so Activate, SetTrigger and ClearTrigger reach the same bit under
// the number 15.
constexpr uint16_t kHitBit = 0x8000;
constexpr uint32_t kRestartCommand = 0x4600003f;
// Waits sleep in slices of this length, so that the break keys and the window stay live.
constexpr uint32_t kWaitSliceMs = 10;
// No chain of links is longer than the world has objects.
constexpr int kMaxWalk = RxlPrograms::kMaxObjects;

void PushInt(RxlInterpreter& rxl, int32_t value)
{
    rxl.PushTyped(kInteger, value);
}

// The caller must have tested head for null. The word has 16 bits, so mask bits from 16 up match
// nothing in it.
uint16_t Trigger(const uint8_t* head)
{
    return LoadU16(head + kHeadTrigger);
}

// --- triggers
// --------------------------------------------------------------------------------------------------

void HitField(RxlInterpreter& rxl, uint32_t offset)
{
    // The field takes two bytes, so the motion record must reach offset + 2: 22 bytes for
    // HitObject and 24 for HitCube.
    const EAddr motion = RecordAddress(rxl, PopObject(rxl), kMotion, offset + 2);
    // The type carries the assignable bits 0x60, so a program can overwrite the word as well as
    // read it. Without the record it gets a null reference of the same type.
    rxl.PushPointer(0x61, motion ? motion + offset : kNullAddr);
}

void HitObject(RxlInterpreter& rxl)
{
    HitField(rxl, 20);
}
void HitCube(RxlInterpreter& rxl)
{
    HitField(rxl, 22);
}

void TriggerTest(RxlInterpreter& rxl)
{
    // The operand is a mask, not a bit number: 5 tests bits 0 and 2, and one of them set is
    // enough. The bits stay as they are, unlike in Activate.
    const int32_t mask = rxl.PopAs(kInteger);
    const uint8_t* head = Head(rxl, PopObject(rxl));
    PushInt(rxl, head && (Trigger(head) & mask) != 0 ? kTrue : 0);
}

// Clears the bit in the object's trigger word; true when it was set.
bool TakeBit(uint8_t* head, uint32_t mask)
{
    const uint16_t word = Trigger(head);
    // A mask from a bit number of 16 to 31 always ends here, because the word has no such bit.
    if ((word & mask) == 0)
        return false;
    StoreU16(head + kHeadTrigger, static_cast<uint16_t>(word & ~mask));
    return true;
}

// Keeping the low five bits makes the shift defined for every input: 33 gives bit 1 and -1 gives
// bit 31.
uint32_t BitMask(int32_t bit)
{
    return 1u << (static_cast<uint32_t>(bit) & 31);
}

// The test uses the bit up: a second call answers 0 until something sets the bit again.
void Activate(RxlInterpreter& rxl)
{
    const uint32_t mask = BitMask(rxl.PopAs(kInteger));
    uint8_t* head = Head(rxl, PopObject(rxl));
    PushInt(rxl, head && TakeBit(head, mask) ? kTrue : 0);
}

void ActivateSubtree(RxlInterpreter& rxl)
{
    const uint32_t mask = BitMask(rxl.PopAs(kInteger));
    const int32_t object = PopObject(rxl);
    bool any = false;
    if (uint8_t* head = Head(rxl, object))
    {
        // The object itself is handled apart from the loop, which starts at its first child. Its
        // own siblings are therefore never visited.
        any = TakeBit(head, mask);
        // The subtree below, walked with an explicit stack; a damaged tree cannot loop it for ever.
        std::vector<int32_t> pending;
        if (const int32_t first = FirstChild(rxl, object); first >= 0)
            pending.push_back(first);
        for (int visits = 0; !pending.empty() && visits < RxlPrograms::kMaxObjects; ++visits)
        {
            const int32_t at = pending.back();
            pending.pop_back();
            // TakeBit must stand on the left of ||. The other way round, the first hit would
            // short-circuit the rest and leave their bits set.
            if (uint8_t* h = Head(rxl, at))
                any = TakeBit(h, mask) || any;
            // The sibling goes in below the child, so a child's subtree comes before the next
            // sibling. With children B and C, and D below B, the order is B, D, C.
            if (const int32_t next = NextSibling(rxl, at); next >= 0)
                pending.push_back(next);
            if (const int32_t child = FirstChild(rxl, at); child >= 0)
                pending.push_back(child);
        }
    }
    PushInt(rxl, any ? kTrue : 0);
}

void HasRecord(RxlInterpreter& rxl)
{
    const int32_t k = rxl.PopAs(kInteger);
    const int32_t object = PopObject(rxl);
    // A negative k has to be refused here, because RecordAddress compares only a positive k with
    // the highest sub-record. One byte is enough to show that the record exists.
    PushInt(rxl, object >= 0 && k >= 0 && k <= 34 && RecordAddress(rxl, object, k, 1) ? 1 : 0);
}

void HitTest(RxlInterpreter& rxl)
{
    uint8_t* head = Head(rxl, PopObject(rxl));
    // Reading the hit also clears it, so each hit is reported once.
    PushInt(rxl, head && TakeBit(head, kHitBit) ? kTrue : 0);
}

void SetTrigger(RxlInterpreter& rxl)
{
    // The object lies on top here and the bit number below it, the reverse of Activate and
    // ClearTrigger. Both are popped before head is tested, so a missing object leaves the same
    // stack depth.
    uint8_t* head = Head(rxl, PopObject(rxl));
    const uint32_t mask = BitMask(rxl.PopAs(kInteger));
    if (head)
        StoreU16(head + kHeadTrigger, static_cast<uint16_t>(Trigger(head) | mask));
}

void ClearTrigger(RxlInterpreter& rxl)
{
    const uint32_t mask = BitMask(rxl.PopAs(kInteger));
    // Whether the bit was set does not matter here: the result of TakeBit is dropped and nothing
    // is pushed.
    if (uint8_t* head = Head(rxl, PopObject(rxl)))
        TakeBit(head, mask);
}

void ActivatedObject(RxlInterpreter& rxl)
{
    uint8_t* cell = rxl.DataBytes(rxl.Link().Cell(RxlCell::ActivatedObject), 2);
    // The number must be read before the cell is cleared below. After that a second call pushes 0
    // until the cell is written again; a missing cell gives 0 as well.
    PushObject(rxl, cell ? Valid(rxl, LoadI16(cell)) : -1);
    if (cell)
        StoreI16(cell, 0);
}

// --- state bits
// ------------------------------------------------------------------------------------------------

template <uint32_t Bit>
void SetState(RxlInterpreter& rxl)
{
    // Only the chosen bit of the 32-bit state word changes. A missing object is passed over
    // without a failure status.
    if (uint8_t* head = Head(rxl, PopObject(rxl)))
        StoreU32(head + kHeadState, LoadU32(head + kHeadState) | Bit);
}

// The bit is a template argument because a handler receives nothing but the interpreter. Each
// instance is thus a plain function that fits the opcode table.
template <uint32_t Bit>
void ClearState(RxlInterpreter& rxl)
{
    if (uint8_t* head = Head(rxl, PopObject(rxl)))
        StoreU32(head + kHeadState, LoadU32(head + kHeadState) & ~Bit);
}

template <uint32_t Bit>
void FlipState(RxlInterpreter& rxl)
{
    if (uint8_t* head = Head(rxl, PopObject(rxl)))
        StoreU32(head + kHeadState, LoadU32(head + kHeadState) ^ Bit);
}

// True when the bit is set (WhenClear: when it is clear); a missing object tests false either way.
template <uint32_t Bit, bool WhenClear = false>
void TestState(RxlInterpreter& rxl)
{
    const uint8_t* head = Head(rxl, PopObject(rxl));
    // Comparing with WhenClear turns the answer round: for a set bit, true != false gives -1, and
    // with WhenClear true != true gives 0. The head test stands outside the comparison, so a
    // missing object is not turned into true.
    PushInt(rxl, head && ((LoadU32(head + kHeadState) & Bit) != 0) != WhenClear ? kTrue : 0);
}

// These are single bits of the state word in the head. For kHidden and kDecoupled the table
// registers the test with WhenClear, so a program gets true while the object is not hidden or not
// decoupled.
constexpr uint32_t kHidden = 0x80000000;
constexpr uint32_t kKilled = 0x20000000;
constexpr uint32_t kStopped = 0x10000000;
constexpr uint32_t kAutomatic = 0x8000000;
constexpr uint32_t kDecoupled = 0x1000000;
constexpr uint32_t kProgramsStopped = 0x400000;
constexpr uint32_t kAnimationStopped = 0x200000;
constexpr uint32_t kTangible = 0x4000;

// --- layers
// ----------------------------------------------------------------------------------------------------

void SetLayer(RxlInterpreter& rxl)
{
    const int32_t visible = rxl.PopAs(kInteger);
    const int32_t layer = rxl.PopAs(kInteger);
    // Both operands are already popped, so a layer out of range changes nothing but the stack.
    if (layer < 0 || layer > 255)
        return;
    const EAddr table = rxl.Link().Cell(RxlCell::HiddenLayers);
    // The table has one bit per layer in 16-bit words, 32 bytes for 256 layers. Layer 37 lies in
    // word 2, at byte 4, as bit 5 with the mask 0x20.
    uint8_t* word = table ? rxl.DataBytes(table + 2u * static_cast<uint32_t>(layer >> 4), 2) : nullptr;
    if (!word)
        return;
    const uint16_t bit = static_cast<uint16_t>(1u << (layer & 15));
    // A set bit means hidden, so making a layer visible clears it.
    StoreU16(word, static_cast<uint16_t>(visible ? LoadU16(word) & ~bit : LoadU16(word) | bit));
}

void LayerAddress(RxlInterpreter& rxl)
{
    const EAddr head = RecordAddress(rxl, PopObject(rxl), 0, kHeadBytes);
    // Bits 0x40 alone mark a plain address: programs can read the layer through it but not assign
    // to it.
    rxl.PushPointer(0x41, head ? head + kHeadLayer : kNullAddr);
}

// --- transfers of control
// --------------------------------------------------------------------------------------

// The object's main program entered as code, or null (status -7).
EAddr MainProgram(RxlInterpreter& rxl, int32_t object)
{
    // Five bytes are the four that Execute and Call skip with chunk + 4 and at least one byte of
    // code.
    const EAddr chunk = RecordAddress(rxl, object, RxlPrograms::kMain, 5);
    if (!chunk || !rxl.EnterChunk(chunk))
    {
        rxl.Fail(RxlStatus::kBadCall);
        return kNullAddr;
    }
    return chunk;
}

// A jump, not a call: no place to come back to is put on the return stack, unlike in Call.
void Execute(RxlInterpreter& rxl)
{
    if (const EAddr chunk = MainProgram(rxl, PopObject(rxl)))
        rxl.ContinueAt(chunk + 4);
}

void Call(RxlInterpreter& rxl)
{
    const EAddr chunk = MainProgram(rxl, PopObject(rxl));
    if (!chunk)
        return;
    RxlMachine& m = rxl.Machine();
    // Room for all three entries is tested before the first push, so an overflow leaves no
    // half-written frame. A depth of exactly kStackPlaces - 3 still fits.
    if (m.returnDepth > RxlMachine::kStackPlaces - 3)
    {
        rxl.Fail(RxlStatus::kReturnOverflow);
        return;
    }
    // A return has to take these three back in reverse order: the program position first, then the
    // frame base, then the variable area.
    rxl.PushReturn(static_cast<int32_t>(m.variableArea));
    rxl.PushReturn(m.frameBase);
    rxl.PushReturn(static_cast<int32_t>(m.pc));
    // Set only after the old base has been saved above. The called program's frame starts at the
    // present depth, above the values already on the stack.
    m.frameBase = static_cast<int16_t>(m.valueDepth);
    rxl.ContinueAt(chunk + 4);
}

// --- engine commands
// -------------------------------------------------------------------------------------------

void Obey(RxlInterpreter& rxl)
{
    const uint32_t word = static_cast<uint32_t>(rxl.PopAs(kInteger));
    // If the pop failed, word is no command the program gave, so nothing may be dispatched.
    if (!rxl.Running())
        return;
    rxl.Link().DispatchCommand(word);
    // The test follows the dispatch because the command itself must still be carried out; only the
    // program that gave it ends.
    if (word == kRestartCommand)
    {
        // The world starts again: nothing more of this frame's programs may run on the old one.
        rxl.Fail(RxlStatus::kWorldReplaced);
        // The resume point is an address in the world just replaced, so it must not outlive it.
        rxl.Machine().resumePoint = kNullAddr;
    }
}

void QueueObey(RxlInterpreter& rxl)
{
    const uint32_t word = static_cast<uint32_t>(rxl.PopAs(kInteger));
    if (!rxl.Running())
        return;
    // The prop is read when the command is queued, so a later change of the cell does not alter
    // the number queued with it. A missing cell counts as 0.
    const uint8_t* prop = rxl.DataBytes(rxl.Link().Cell(RxlCell::Prop), 2);
    rxl.Link().QueueCommand(word, prop ? LoadI16(prop) : 0);
}

void PropReference(RxlInterpreter& rxl)
{
    // The reference is assignable, so a program can change the prop that QueueObey sends along.
    rxl.PushPointer(0x61, rxl.Link().Cell(RxlCell::Prop));
}

// --- distances, directions, conversions
// ------------------------------------------------------------------------

Point3 WorldReference(RxlInterpreter& rxl, int32_t object, AngleTriple* angles = nullptr)
{
    // The point starts in the object's own coordinates and ToWorld converts it in place. The
    // angles it returns, minus the summed rotations, are handed on only when asked for.
    Point3 p = ReferencePoint(rxl, object);
    const AngleTriple out = ToWorld(rxl, object, p);
    if (angles)
        *angles = out;
    return p;
}

// Pops b, then a; pushes the pitch, then the heading from b towards a.
void TwoAngles(RxlInterpreter& rxl)
{
    // b was pushed last and so comes off first; its angles are the ones needed below.
    const int32_t b = PopObject(rxl);
    const int32_t a = PopObject(rxl);
    const Point3 p = WorldReference(rxl, a);
    AngleTriple bWorld;
    const Point3 q = WorldReference(rxl, b, &bWorld);
    const AngleTriple own = OwnAngles(rxl, b);
    BinaryAngle pitch = 0;
    const BinaryAngle heading = AnglesToTarget(p.x - q.x, p.y - q.y, p.z - q.z, pitch);
    // bWorld holds minus the rotations of b and all its ancestors. Adding b's own angle cancels
    // its share and leaves the ancestors': with 1000 for b and 500 for its parent, -1500 + 1000 =
    // -500. The cast to 16 bits wraps at a full turn.
    const auto pitchTotal = static_cast<uint16_t>(pitch + own.a + bWorld.a);
    const auto headingTotal = static_cast<uint16_t>(heading + own.b + bWorld.b);
    // A quarter turn, 16384, becomes 16384 * 360 = 5898240, which is 90 * 65536. Angles from half
    // a turn up come out negative: 49152 gives -90 degrees.
    rxl.PushTyped(kFixed, FixedDegrees(pitchTotal));
    rxl.PushTyped(kFixed, FixedDegrees(headingTotal));
}

void Angle(RxlInterpreter& rxl)
{
    TwoAngles(rxl);
    // TwoAngles leaves the heading on top of the pitch, so the heading is kept aside while the
    // pitch is dropped.
    const RxlValue heading = rxl.Pop();
    rxl.Pop();
    rxl.PushTyped(heading.type, heading.payload);
}

// The difference of the reference points a - b, with b popped first.
void Difference(RxlInterpreter& rxl, int64_t d[3])
{
    const int32_t b = PopObject(rxl);
    const int32_t a = PopObject(rxl);
    const Point3 p = WorldReference(rxl, a);
    const Point3 q = WorldReference(rxl, b);
    // Widened before subtracting: 2000000000 and -2000000000 differ by 4000000000, too much for 32
    // bits.
    d[0] = int64_t{p.x} - q.x;
    d[1] = int64_t{p.y} - q.y;
    d[2] = int64_t{p.z} - q.z;
}

void SquaredDistance(RxlInterpreter& rxl)
{
    int64_t d[3];
    Difference(rxl, d);
    // Summed in float because squares soon outgrow 32 bits: 65536 squared is already 2 to the
    // power 32. Large distances are therefore rounded.
    float sum = 0;
    for (const int64_t v : d)
        sum += static_cast<float>(v) * static_cast<float>(v);
    // PushTyped takes a 32-bit payload, so the float travels as its bit pattern and is not
    // converted to an integer.
    rxl.PushTyped(kFloat, std::bit_cast<int32_t>(sum));
}

void TaxicabDistance(RxlInterpreter& rxl)
{
    int64_t d[3];
    Difference(rxl, d);
    // Adds the absolute differences of the axes: (3, -4, 5) gives 12.
    PushInt(rxl, static_cast<int32_t>(std::llabs(d[0]) + std::llabs(d[1]) + std::llabs(d[2])));
}

// There is no camera record to reach yet: the distance is taken to the world's origin.
void CameraDistance(RxlInterpreter& rxl)
{
    const Point3 p = WorldReference(rxl, PopObject(rxl));
    PushInt(rxl, static_cast<int32_t>(std::llabs(p.x) + std::llabs(p.y) + std::llabs(p.z)));
}

// Pops the object, then z, y, x; pushes the world point z, y, x (x on top).
AngleTriple PointToWorld(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    Point3 p;
    p.z = rxl.PopAs(kInteger);
    p.y = rxl.PopAs(kInteger);
    p.x = rxl.PopAs(kInteger);
    // The angles are returned rather than pushed, so that ConvertPoint can ignore them and
    // ConvertPointAndAngles can put them above the point.
    const AngleTriple angles = ToWorld(rxl, object, p);
    PushInt(rxl, p.z);
    PushInt(rxl, p.y);
    PushInt(rxl, p.x);
    return angles;
}

// Pushed from c to a, so a ends on top, just as x does in PointToWorld.
void PushAngles(RxlInterpreter& rxl, const AngleTriple& angles)
{
    rxl.PushTyped(kFixed, FixedDegrees(angles.c));
    rxl.PushTyped(kFixed, FixedDegrees(angles.b));
    rxl.PushTyped(kFixed, FixedDegrees(angles.a));
}

void ConvertPoint(RxlInterpreter& rxl)
{
    PointToWorld(rxl);
}

void WorldAngles(RxlInterpreter& rxl)
{
    // Only there because ToWorld needs a point to convert; the result is not used. The angles are
    // minus the summed rotations, not what the function of the same name in RxlObjects returns.
    Point3 origin;
    PushAngles(rxl, ToWorld(rxl, PopObject(rxl), origin));
}

void ConvertPointAndAngles(RxlInterpreter& rxl)
{
    PushAngles(rxl, PointToWorld(rxl));
}

// --- the tree
// --------------------------------------------------------------------------------------------------

void Child(RxlInterpreter& rxl)
{
    // A missing object passes through as -1 and reaches the program as 0, the same as an object
    // without children.
    PushObject(rxl, FirstChild(rxl, PopObject(rxl)));
}
void Sibling(RxlInterpreter& rxl)
{
    PushObject(rxl, NextSibling(rxl, PopObject(rxl)));
}
void ParentOf(RxlInterpreter& rxl)
{
    PushObject(rxl, Parent(rxl, PopObject(rxl)));
}

void Ancestor(RxlInterpreter& rxl)
{
    // A count of 0 or less gives the object itself, 1 its parent and 2 its grandparent. Going past
    // the root gives 0, where Follow may still yield its last object.
    int32_t n = rxl.PopAs(kInteger);
    int32_t at = PopObject(rxl);
    // Parent links cannot loop in a sound tree; the bound keeps a damaged one from holding the frame.
    for (int steps = 0; n > 0 && at >= 0 && steps < kMaxWalk; --n, ++steps)
        at = Parent(rxl, at);
    PushObject(rxl, at);
}

// Follows a link n times while it leads on; the object reached counts when n ended at 1 or below, so a
// chain one step short still yields its last object.
template <int32_t (*Next)(RxlInterpreter&, int32_t) noexcept>
void Follow(RxlInterpreter& rxl)
{
    int32_t n = rxl.PopAs(kInteger);
    int32_t at = PopObject(rxl);
    // Next is called last in the condition, only after the count, the object and the step limit
    // have passed, and at moves on only when there is a next object.
    for (int32_t next = 0, steps = 0; n > 0 && at >= 0 && steps < kMaxWalk && (next = Next(rxl, at)) >= 0;
         --n, ++steps)
        at = next;
    // On a chain A, B, C from A, n = 2 reaches C with n at 0, and n = 3 stops at C with n at 1 and
    // still gives C. n = 4 stops there with n at 2 and gives 0.
    PushObject(rxl, n <= 1 ? at : -1);
}

// --- wait
// ------------------------------------------------------------------------------------------------------

// Sleeps on the engine's clock in slices until the time has passed, pumping the window and testing the break
// keys between slices, and keeps the engine's millisecond cell current.
void Wait(RxlInterpreter& rxl)
{
    const int32_t ms = rxl.PopAs(kInteger);
    if (!rxl.Running())
        return;
    RxlEngineLink& link = rxl.Link();
    const uint32_t start = link.Milliseconds();
    const EAddr clock = link.Cell(RxlCell::EngineClock);
    // Each slice sleeps at least its length, so the wait is over after this many even on a clock that
    // does not move.
    const uint32_t slices = ms > 0 ? static_cast<uint32_t>(ms) / kWaitSliceMs + 1 : 0;
    // The slice count is the second way out of the loop: 25 ms allows 25 / 10 + 1 = 3 slices,
    // which sleep 10, 10 and 5 ms.
    for (uint32_t slice = 0;; ++slice)
    {
        // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
        // ms.
        const uint32_t elapsed = link.Milliseconds() - start;
        if (uint8_t* cell = clock ? rxl.DataBytes(clock + 8, 4) : nullptr)
            StoreU32(cell, link.Milliseconds());
        // Stands after the clock update, so even a wait of 0 refreshes the cell once. The test for
        // ms <= 0 must come first, since a negative value cast to unsigned would be a very long
        // wait.
        if (ms <= 0 || elapsed >= static_cast<uint32_t>(ms) || slice >= slices)
            return;
        if (link.BreakKeysDown())
        {
            rxl.Fail(RxlStatus::kBrokenOff);
            return;
        }
        link.PumpMessages();
        // The last slice is shortened to the time left: 20 of 25 ms gone sleeps 5. The return
        // above ensures that elapsed is below ms, so the subtraction cannot wrap.
        link.Sleep(std::min(kWaitSliceMs, static_cast<uint32_t>(ms) - elapsed));
    }
}

} // namespace

// The handlers keep no state of their own and reach everything through the interpreter passed to
// them, so one table serves any number of interpreters.
void RegisterRxlObjectFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    // Each opcode stands here once, so the order of the entries does not matter. For hidden and
    // decoupled the clearing opcode comes before the setting one, in line with their tests, which
    // are true when the bit is clear.
    static constexpr Entry kEntries[] = {
        {198, &HitObject},
        {199, &HitCube},
        {200, &TriggerTest},
        {201, &Activate},
        {324, &ActivateSubtree},
        {202, &HasRecord},
        {203, &HitTest},
        {204, &Wait},
        {205, &SetTrigger},
        {206, &ClearTrigger},
        {207, &ActivatedObject},
        {208, &SetState<kAutomatic>},
        {209, &ClearState<kAutomatic>},
        {210, &TestState<kAutomatic>},
        {211, &ClearState<kDecoupled>},
        {212, &SetState<kDecoupled>},
        {213, &TestState<kDecoupled, true>},
        {214, &SetState<kKilled>},
        {215, &ClearState<kKilled>},
        {216, &TestState<kKilled>},
        {217, &ClearState<kHidden>},
        {218, &SetState<kHidden>},
        {219, &TestState<kHidden, true>},
        {220, &FlipState<kHidden>},
        {221, &SetState<kStopped>},
        {222, &ClearState<kStopped>},
        {223, &TestState<kStopped>},
        {224, &SetState<kProgramsStopped>},
        {225, &ClearState<kProgramsStopped>},
        {226, &TestState<kProgramsStopped>},
        {227, &SetState<kAnimationStopped>},
        {228, &ClearState<kAnimationStopped>},
        {229, &TestState<kAnimationStopped>},
        {699, &SetState<kTangible>},
        {700, &ClearState<kTangible>},
        {701, &TestState<kTangible>},
        {230, &SetLayer},
        {231, &LayerAddress},
        {232, &Execute},
        {233, &Call},
        {234, &Obey},
        {323, &QueueObey},
        {235, &PropReference},
        {256, &Angle},
        {257, &TwoAngles},
        {258, &SquaredDistance},
        {259, &TaxicabDistance},
        {260, &CameraDistance},
        {261, &ConvertPoint},
        {262, &WorldAngles},
        {263, &ConvertPointAndAngles},
        {264, &Child},
        {265, &Sibling},
        {266, &ParentOf},
        {301, &Ancestor},
        {302, &Follow<&FirstChild>},
        {303, &Follow<&NextSibling>},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
