// RXL's motion parameters, messages between objects and key tables.
#include "Rxl/motionfunctions.h"

#include "Engine/bytes.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using namespace RxlObjects;

// Set in an object's head while messages wait for it, so that waiting and polling need not search
// the queue.
constexpr uint32_t kStateMessages = 0x80000;
constexpr uint32_t kKeyMapEntries = 1024;

// --- the motion record
// -----------------------------------------------------------------------------------------

template <uint32_t Offset, int16_t Type>
void MotionField(RxlInterpreter& rxl)
{
    // The object is popped and a typed reference to the field pushed, so the interpreter's own
    // load and store do the rest.
    PushField(rxl, PopObject(rxl), kMotion, Offset, Type);
}

// Sets in one call the three fields that opcodes 488, 490 and 492 reach singly. The object is on
// top of the stack, with z, y and x beneath it.
void SetDrive(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    const int32_t z = rxl.PopAs(kInteger);
    const int32_t y = rxl.PopAs(kInteger);
    const int32_t x = rxl.PopAs(kInteger);
    // 48 bytes reach just past the last field written, at 44.
    uint8_t* motion = Record(rxl, object, kMotion, 48);
    // Checked before the first store, so either all three values change or none does.
    if (!motion || !rxl.Running())
        return;
    StoreI32(motion + 36, x);
    StoreI32(motion + 40, y);
    StoreI32(motion + 44, z);
}

// Finds the first object whose motion record names the given one in its word at 248, the field
// opcode 364 exposes. Only object 0 and its following siblings are searched; -1 is pushed when
// none matches.
void ObjectAbove(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    int32_t found = -1;
    if (object >= 0)
    {
        // Bounds the walk, so a sibling chain that loops back on itself still ends.
        int visits = 0;
        for (int32_t at = 0; at >= 0 && visits < RxlPrograms::kMaxObjects;
             at = NextSibling(rxl, at), ++visits)
        {
            // 250 bytes just include the word at 248. Objects without such a record are passed
            // over.
            const uint8_t* motion = Record(rxl, at, kMotion, 250);
            if (motion && LoadU16(motion + 248) == object)
            {
                found = at;
                break;
            }
        }
    }
    PushObject(rxl, found);
}

// --- messages
// --------------------------------------------------------------------------------------------------

RxlMessagePool& Pool(RxlInterpreter& rxl)
{
    // One pool serves all objects. Nodes are linked by index, with -1 as the end, and each is
    // either on the free list or in the single queue from head to tail, where messages for
    // different receivers are mixed in sending order.
    return rxl.Link().LanguageState().messages;
}

// Only the one bit changes; an object without a head is ignored.
void SetMessageBit(RxlInterpreter& rxl, int32_t object, bool on)
{
    if (uint8_t* head = Head(rxl, object))
    {
        const uint32_t state = LoadU32(head + kHeadState);
        StoreU32(head + kHeadState, on ? state | kStateMessages : state & ~kStateMessages);
    }
}

bool MessageBit(RxlInterpreter& rxl, int32_t object)
{
    const uint8_t* head = Head(rxl, object);
    // An object without a head counts as having no messages.
    return head && (LoadU32(head + kHeadState) & kStateMessages);
}

// Appends a message to the queue and pushes 0, or pushes -1 when the receiver is negative, the
// pool is full or the program has stopped.
void SendMessage(RxlInterpreter& rxl)
{
    const int32_t receiver = PopObject(rxl);
    const int32_t value = rxl.PopAs(kInteger);
    RxlMessagePool& pool = Pool(rxl);
    // Comes before any change, so a refused message leaves neither a set bit nor a half-linked
    // node.
    if (receiver < 0 || pool.free < 0 || !rxl.Running())
    {
        rxl.PushTyped(kInteger, -1);
        return;
    }
    SetMessageBit(rxl, receiver, true);
    const int16_t n = pool.free;
    RxlMessagePool::Node& node = pool.nodes[static_cast<size_t>(n)];
    // The free list must move on before the node is filled, because filling it overwrites the link
    // to the next free node.
    pool.free = node.next;
    node = {value, static_cast<int16_t>(rxl.Machine().currentObject), static_cast<int16_t>(receiver), -1};
    // Adding at the tail keeps each receiver's messages in the order sent. With an empty queue the
    // node becomes head as well: if free was 0 and its next 1, head and tail are now 0 and free is
    // 1.
    if (pool.tail >= 0)
        pool.nodes[static_cast<size_t>(pool.tail)].next = n;
    else
        pool.head = n;
    pool.tail = n;
    rxl.PushTyped(kInteger, 0);
}

// Takes node n (after previous, -1 when it is the head) out of the queue onto the free list; returns the node
// that followed it.
int16_t Unlink(RxlMessagePool& pool, int16_t previous, int16_t n)
{
    // previous must be the direct predecessor, or nodes in between are lost. With 4, 7, 2 queued,
    // Unlink(pool, 4, 7) links 4 to 2, puts 7 first on the free list and returns 2.
    RxlMessagePool::Node& node = pool.nodes[static_cast<size_t>(n)];
    const int16_t next = node.next;
    if (previous >= 0)
        pool.nodes[static_cast<size_t>(previous)].next = next;
    else
        pool.head = next;
    // Taking out the only node leaves both head and tail at -1, which SendMessage relies on to see
    // an empty queue.
    if (pool.tail == n)
        pool.tail = previous;
    node.next = pool.free;
    pool.free = n;
    return next;
}

// Delivers the oldest message for the running object: the value is the result, and the sender goes
// through the reference. With none waiting, it suspends the program.
void WaitMessage(RxlInterpreter& rxl)
{
    RxlMachine& m = rxl.Machine();
    const int32_t self = m.currentObject;
    if (!MessageBit(rxl, self))
    {
        // The reference stays on the stack, so the same call runs again next frame.
        RxlSuspend(rxl, m.instructionStart);
        return;
    }
    // Popped only once a message is flagged, since the suspended call needs its operand again.
    const RxlValue from = rxl.Pop();
    RxlMessagePool& pool = Pool(rxl);
    // Delivered as they stand if the bit was set but the queue holds nothing for this object.
    int32_t value = -1, sender = -1;
    int16_t previous = -1;
    int visits = 0;
    // Tracks the predecessor for Unlink; the visit limit ends the walk even on a damaged chain.
    for (int16_t n = pool.head; n >= 0 && visits < RxlMessagePool::kNodes; ++visits)
    {
        const RxlMessagePool::Node node = pool.nodes[static_cast<size_t>(n)];
        if (node.receiver == self)
        {
            value = node.value;
            sender = node.sender;
            Unlink(pool, previous, n);
            break;
        }
        previous = n;
        n = node.next;
    }
    // Looks for a further message to this object. Clearing the bit while one is queued would make
    // the next wait suspend although a message is there.
    bool more = false;
    visits = 0;
    for (int16_t n = pool.head; n >= 0 && !more && visits < RxlMessagePool::kNodes;
         n = pool.nodes[static_cast<size_t>(n)].next, ++visits)
        more = pool.nodes[static_cast<size_t>(n)].receiver == self;
    if (!more)
        SetMessageBit(rxl, self, false);
    // A variable that holds an object receives the sender as an object, any other as a plain
    // integer.
    StoreThrough(rxl, from, (from.type & kStorageMask) == kObjectCell ? kObject : kInteger, sender);
    rxl.PushTyped(kInteger, value);
}

void MessageReady(RxlInterpreter& rxl)
{
    // Looks at the bit alone and takes nothing from the queue, so a following wait still gets the
    // message.
    rxl.PushTyped(kInteger, MessageBit(rxl, rxl.Machine().currentObject) ? -1 : 0);
}

// Drops every message queued for the running object; those for other objects keep their order.
void Flush(RxlInterpreter& rxl)
{
    const int32_t self = rxl.Machine().currentObject;
    SetMessageBit(rxl, self, false);
    RxlMessagePool& pool = Pool(rxl);
    int16_t previous = -1;
    int visits = 0;
    for (int16_t n = pool.head; n >= 0 && visits < RxlMessagePool::kNodes; ++visits)
    {
        // After a removal previous stays put, because the returned node now follows it; it
        // advances only past nodes that are kept.
        if (pool.nodes[static_cast<size_t>(n)].receiver == self)
            n = Unlink(pool, previous, n);
        else
        {
            previous = n;
            n = pool.nodes[static_cast<size_t>(n)].next;
        }
    }
}

// --- the key map
// -----------------------------------------------------------------------------------------------

void FunctionKey(RxlInterpreter& rxl)
{
    // The cast to unsigned keeps the remainder within 0-1023: 1025 gives 1 and -1 gives 1023,
    // where a signed remainder would be negative and point before the map.
    const uint32_t n = static_cast<uint32_t>(rxl.PopAs(kInteger)) % kKeyMapEntries;
    const EAddr map = rxl.Link().Cell(RxlCell::KeyMap);
    // Entries are four bytes each, so entry 5 lies 20 bytes in. A missing map or an entry outside
    // the data gives a null reference.
    rxl.PushPointer(kLongReference, map && rxl.DataBytes(map + 4 * n, 4) ? map + 4 * n : kNullAddr);
}

void SetKeyTable(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    // A number that could not be popped must not replace the table.
    if (rxl.Running())
        rxl.Link().LoadKeyTable(n);
}

} // namespace

void RegisterRxlMotionFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    constexpr int16_t kRwLong = kRw | kLong, kRoLong = kRo | kLong, kRwShort = kRw | kShort,
                      kRoShort = kRo | kShort;
    // Most writable fields have a read-only twin, often 12 bytes on because three longs come
    // first: 488 at 36 pairs with 489 at 48. Offsets 246 and 248 are read-only; the latter is
    // typed as an object cell, so programs read it as an object.
    static constexpr Entry kEntries[] = {
        {480, &MotionField<4, kRwLong>},
        {481, &MotionField<8, kRoLong>},
        {541, &MotionField<12, kRwLong>},
        {542, &MotionField<16, kRoLong>},
        {313, &MotionField<26, kRo | kObjectCell>},
        {484, &MotionField<28, kRwShort>},
        {485, &MotionField<30, kRoShort>},
        {486, &MotionField<32, kRwShort>},
        {487, &MotionField<34, kRoShort>},
        {488, &MotionField<36, kRwLong>},
        {489, &MotionField<48, kRoLong>},
        {490, &MotionField<40, kRwLong>},
        {491, &MotionField<52, kRoLong>},
        {492, &MotionField<44, kRwLong>},
        {493, &MotionField<56, kRoLong>},
        {494, &MotionField<60, kRwLong>},
        {495, &MotionField<72, kRoLong>},
        {496, &MotionField<64, kRwLong>},
        {497, &MotionField<76, kRoLong>},
        {498, &MotionField<68, kRwLong>},
        {499, &MotionField<80, kRoLong>},
        {500, &MotionField<84, kRwLong>},
        {501, &MotionField<96, kRoLong>},
        {502, &MotionField<88, kRwLong>},
        {503, &MotionField<100, kRoLong>},
        {504, &MotionField<92, kRwLong>},
        {505, &MotionField<104, kRoLong>},
        {506, &MotionField<108, kRwShort>},
        {507, &MotionField<114, kRoShort>},
        {508, &MotionField<110, kRwShort>},
        {509, &MotionField<116, kRoShort>},
        {510, &MotionField<112, kRwShort>},
        {511, &MotionField<118, kRoShort>},
        {543, &MotionField<144, kRwShort>},
        {544, &MotionField<146, kRwShort>},
        {545, &MotionField<148, kRwShort>},
        {546, &MotionField<150, kRoShort>},
        {547, &MotionField<152, kRoShort>},
        {548, &MotionField<154, kRoShort>},
        {549, &MotionField<156, kRwLong>},
        {550, &MotionField<160, kRwLong>},
        {551, &MotionField<164, kRwLong>},
        {552, &MotionField<168, kRoLong>},
        {553, &MotionField<172, kRoLong>},
        {554, &MotionField<176, kRoLong>},
        {524, &MotionField<180, kRwLong>},
        {525, &MotionField<192, kRoLong>},
        {526, &MotionField<184, kRwLong>},
        {527, &MotionField<196, kRoLong>},
        {528, &MotionField<188, kRwLong>},
        {529, &MotionField<200, kRoLong>},
        {363, &MotionField<246, kRo | kUnsigned | kShort>},
        {364, &MotionField<248, kRo | kObjectCell>},
        {362, &MotionField<250, kRwShort>},
        {396, &SetDrive},
        {365, &ObjectAbove},
        {560, &SendMessage},
        {561, &WaitMessage},
        {562, &MessageReady},
        {563, &Flush},
        {568, &FunctionKey},
        {569, &SetKeyTable},
    };
    // Each opcode appears once in the table, so the order of the rows does not matter.
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
