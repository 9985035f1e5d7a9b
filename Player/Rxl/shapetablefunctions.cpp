// RXL's functions over the tables that shape and draw an object.
#include "Rxl/shapetablefunctions.h"

#include "Engine/bytes.h"
#include "Rxl/interpreter.h"
#include "Rxl/objectaccess.h"

#include <algorithm>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;
using namespace RxlObjects;

// Gives RXL programs access to an object's records, mostly by pushing typed pointers into them so
// that a program reads or writes the engine's own data. Each handler pops its arguments, finds the
// record by object and kind, checks the entry number and length, and pushes a null pointer or a
// default value when something is missing. EntryField does this for tables of equal entries, while
// TextureEntry also walks entries of varying length. The table at the end binds opcodes to
// template instances, whose arguments carry the record kind, offsets and pointer type.
constexpr int kPointPairs = 12;
constexpr int kText = 13;
constexpr int kInitialSize = 15;
constexpr int kBends = 16;
constexpr int kLabel = 18;
constexpr int kCubes = 20;
constexpr int kInitialPosition = 21;
constexpr int kFixedTextures = 26;
constexpr int kBounds = 27;
constexpr int kImageMap = 28;
constexpr int kVariableTextures = 32;

// The address of field `offset` of entry n (1-based) of a table of fixed entries from 6 with a u16 count at
// 4, or null.
EAddr EntryField(RxlInterpreter& rxl, int32_t object, int k, uint32_t entryBytes, int32_t n, uint32_t offset,
                 int16_t type)
{
    // Six bytes are enough to read the count at 4, which must be known before the entry's own
    // place can be checked.
    const uint8_t* record = Record(rxl, object, k, 6);
    if (!record || n < 1 || n > LoadU16(record + 4))
        return kNullAddr;
    // Entries are numbered from 1: for entry 2 of an 18-byte table, offset 4 gives 6 + 18 + 4 =
    // 28.
    const uint32_t at = 6 + entryBytes * static_cast<uint32_t>(n - 1) + offset;
    // The record is looked up again with the length that reaches the end of this field, so a count
    // larger than the data gives null and not a pointer past the record.
    const EAddr chunk = RecordAddress(rxl, object, k, at + RxlStorageSize(type));
    return chunk ? chunk + at : kNullAddr;
}

// Tables whose entry number is the first argument (n, obj).
template <int K, uint32_t EntryBytes, uint32_t Offset, int16_t Type>
void EntryFirst(RxlInterpreter& rxl)
{
    // The object is the last argument here and so comes off the stack first; EntryLast pops in the
    // opposite order.
    const int32_t object = PopObject(rxl);
    const int32_t n = rxl.PopAs(kInteger);
    rxl.PushPointer(Type, EntryField(rxl, object, K, EntryBytes, n, Offset, Type));
}

// Tables whose entry number is the last argument (obj, n).
template <int K, uint32_t EntryBytes, uint32_t Offset, int16_t Type>
void EntryLast(RxlInterpreter& rxl)
{
    // The entry number is on top of the stack, above the object.
    const int32_t n = rxl.PopAs(kInteger);
    const int32_t object = PopObject(rxl);
    rxl.PushPointer(Type, EntryField(rxl, object, K, EntryBytes, n, Offset, Type));
}

// For records that hold a single set of fields, so no entry number is popped.
template <int K, uint32_t Offset, int16_t Type>
void Field(RxlInterpreter& rxl)
{
    PushField(rxl, PopObject(rxl), K, Offset, Type);
}

void ObjectText(RxlInterpreter& rxl)
{
    PushField(rxl, PopObject(rxl), kText, 4, kString);
}

void InitialPosition(RxlInterpreter& rxl)
{
    // Three integers are pushed even when the record is missing, then as zeros, so the stack depth
    // after the call doesn't depend on the object. The third axis ends on top.
    const uint8_t* record = Record(rxl, PopObject(rxl), kInitialPosition, 16);
    for (uint32_t axis = 0; axis < 3; ++axis)
        rxl.PushTyped(kInteger, record ? LoadI32(record + 4 + 4 * axis) : 0);
}

// --- textures
// --------------------------------------------------------------------------------------------------

// Where texture entry n starts: in the variable-entry record (variable true) or the fixed one; null when n
// is outside both.
EAddr TextureEntry(RxlInterpreter& rxl, int32_t object, int32_t n, bool& variable)
{
    // The variable record takes precedence: once an object has one, a number outside it gives null
    // and the fixed table isn't consulted. The flag tells the caller which set of offsets applies
    // to the entry.
    variable = false;
    if (const uint8_t* record = Record(rxl, object, kVariableTextures, 8))
    {
        variable = true;
        if (n < 1 || n > LoadU16(record + 4))
            return kNullAddr;
        EAddr entry = RecordAddress(rxl, object, kVariableTextures, 8) + 8;
        // Entries differ in length, so the earlier ones must be stepped over. Each is 20 bytes
        // plus 8 for every unit of the count at its byte 2: with counts 2 and 0 before it, entry 3
        // starts at 8 + 36 + 20 = 64.
        for (int32_t i = 1; i < n; ++i)
        {
            const uint8_t* e = rxl.DataBytes(entry, 20);
            if (!e)
                return kNullAddr;
            entry += LoadU16(e + 2) * 8u + 20u;
        }
        // The fixed 20-byte part is checked for the wanted entry too, which covers the variable
        // offsets used in the table below, up to the word at 18.
        return rxl.DataBytes(entry, 20) ? entry : kNullAddr;
    }
    // Only the start of the entry is asked for here, so its full 26 bytes are checked separately
    // on the next line; the last fixed field is the word at 24.
    const EAddr field = EntryField(rxl, object, kFixedTextures, 26, n, 0, kNoStorage);
    return field && rxl.DataBytes(field, 26) ? field : kNullAddr;
}

// A texture field: its offset in a variable entry and in a fixed one; a field that variable entries do not
// keep reads the constant cell instead.
template <int32_t VariableOffset, uint32_t FixedOffset, int16_t Type, RxlCell Constant = RxlCell::ZeroWord>
void TextureField(RxlInterpreter& rxl)
{
    // A missing entry leaves the address null. A negative VariableOffset marks a field that only
    // fixed entries store; for a variable entry the program then gets the address of a shared
    // engine cell, so the opcode table gives such fields read-only types.
    const int32_t n = rxl.PopAs(kInteger);
    const int32_t object = PopObject(rxl);
    bool variable = false;
    const EAddr entry = TextureEntry(rxl, object, n, variable);
    EAddr at = kNullAddr;
    if (entry && variable)
        at = VariableOffset >= 0 ? entry + static_cast<uint32_t>(VariableOffset) : rxl.Link().Cell(Constant);
    else if (entry)
        at = entry + FixedOffset;
    rxl.PushPointer(Type, at);
}

void TextureCount(RxlInterpreter& rxl)
{
    const int32_t object = PopObject(rxl);
    const uint8_t* variable = Record(rxl, object, kVariableTextures, 6);
    const uint8_t* fixed = Record(rxl, object, kFixedTextures, 6);
    // The variable record is preferred as in TextureEntry, so the count matches the entries that
    // the texture fields can reach. An object with neither record has 0.
    rxl.PushTyped(kInteger, variable ? LoadU16(variable + 4) : fixed ? LoadU16(fixed + 4) : 0);
}

void ImageMap(RxlInterpreter& rxl)
{
    // This number counts from 0, unlike the entry numbers of the tables above. Entry 3 occupies
    // bytes 12 and 13, so the record must hold 8 + 2 * 3 = 14 bytes. Negative entries and failed
    // lookups both answer -1.
    const int32_t n = rxl.PopAs(kInteger);
    const int32_t object = PopObject(rxl);
    int32_t image = -1;
    if (const uint8_t* record = Record(rxl, object, kImageMap, 6);
        record && n >= 0 && n < LoadU16(record + 4))
        if (const uint8_t* entry = Record(rxl, object, kImageMap, 8 + 2 * static_cast<uint32_t>(n)))
            image = std::max<int32_t>(LoadI16(entry + 6 + 2 * n), -1);
    rxl.PushTyped(kInteger, image);
}

void TextureDetail(RxlInterpreter& rxl)
{
    rxl.PushPointer(0x60, rxl.Link().Cell(RxlCell::TextureDetail));
}

// fire(projectile, shooter, n): n counts the shooter's point pairs from 1; below 1 nothing is fired.
void Fire(RxlInterpreter& rxl)
{
    // The link counts pairs from 0, so the program's pair 1 is passed as 0. Nothing is pushed,
    // whether or not the shot is made.
    const int32_t n = rxl.PopAs(kInteger);
    const int32_t shooter = PopObject(rxl);
    const int32_t projectile = PopObject(rxl);
    if (n >= 1 && shooter >= 0 && projectile >= 0)
        rxl.Link().FireObject(shooter, n - 1, projectile);
}

// --- procedure parameters
// --------------------------------------------------------------------------------------

template <int K>
void Parameter(RxlInterpreter& rxl)
{
    // K counts from 1 at the frame base: with a base of 40, parameter 3 is stack place 42. A place
    // outside the stack gives a null long reference.
    RxlMachine& m = rxl.Machine();
    const int place = m.frameBase + K - 1;
    if (place < 0 || place >= RxlMachine::kStackPlaces)
    {
        rxl.PushPointer(kLongReference, kNullAddr);
        return;
    }
    // The address is that of the stack place itself, not of a copy, so a write through the
    // reference changes the running procedure's parameter.
    const EAddr cell = rxl.Arena().AddressOf(reinterpret_cast<const uint8_t*>(&m.values[place]));
    // The type held at that place decides the reference: an address type keeps its own bits with
    // 0xE0 added, and other types are seen as long.
    const int16_t type = m.valueTypes[place];
    rxl.PushPointer(IsAddress(type) ? static_cast<int16_t>(type | 0xE0) : kLongReference, cell);
}

} // namespace

void RegisterRxlShapeTableFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    // The Rw and Ro prefixes choose whether the program may write through the pushed pointer.
    constexpr int16_t kRwAngle = kRw | kAngle, kRoAngle = kRo | kAngle, kRoU16 = kRo | kUnsigned | kShort,
                      kRwU16 = kRw | kUnsigned | kShort, kRwLong = kRw | kLong, kRoLong = kRo | kLong;
    // EntryFirst and EntryLast differ in argument order, so exchanging them would take the object
    // for the entry number. In a TextureField row the first number is the offset in a variable
    // entry and the second in a fixed one.
    static constexpr Entry kEntries[] = {
        {424, &EntryFirst<kBends, 18, 0, kRwAngle>},
        {425, &EntryFirst<kBends, 18, 2, kRwAngle>},
        {426, &EntryFirst<kBends, 18, 4, kRwAngle>},
        {427, &EntryFirst<kBends, 18, 6, kRoAngle>},
        {428, &EntryFirst<kBends, 18, 8, kRoAngle>},
        {429, &EntryFirst<kBends, 18, 10, kRoAngle>},
        {430, &EntryFirst<kBends, 18, 12, kRoU16>},
        {431, &EntryFirst<kBends, 18, 14, kRoU16>},
        {432, &EntryFirst<kBends, 18, 16, kRoU16>},
        {440, &Field<kLabel, 18, kRo | kShort>},
        {441, &Field<kLabel, 8, kRw | kShort>},
        {442, &Field<kLabel, 14, static_cast<int16_t>(0xE0)>},
        {408, &ObjectText},
        {402, &EntryLast<kPointPairs, 4, 0, kRoU16>},
        {401, &EntryLast<kPointPairs, 4, 2, kRoU16>},
        {400, &Fire},
        {456, &EntryLast<kCubes, 48, 0, kRwLong>},
        {457, &EntryLast<kCubes, 48, 4, kRwLong>},
        {458, &EntryLast<kCubes, 48, 8, kRwLong>},
        {459, &EntryLast<kCubes, 48, 12, kRwLong>},
        {460, &EntryLast<kCubes, 48, 16, kRwLong>},
        {461, &EntryLast<kCubes, 48, 20, kRwLong>},
        {462, &EntryLast<kCubes, 48, 24, kRoLong>},
        {463, &EntryLast<kCubes, 48, 28, kRoLong>},
        {464, &EntryLast<kCubes, 48, 32, kRoLong>},
        {465, &EntryLast<kCubes, 48, 36, kRoLong>},
        {466, &EntryLast<kCubes, 48, 40, kRoLong>},
        {467, &EntryLast<kCubes, 48, 44, kRoLong>},
        {416, &Field<kBounds, 16, kRoLong>},
        {417, &Field<kBounds, 20, kRoLong>},
        {418, &Field<kBounds, 24, kRoLong>},
        {419, &Field<kBounds, 4, kRoLong>},
        {420, &Field<kBounds, 8, kRoLong>},
        {421, &Field<kBounds, 12, kRoLong>},
        {468, &Field<kInitialSize, 4, kRoLong>},
        {469, &Field<kInitialSize, 8, kRoLong>},
        {470, &Field<kInitialSize, 12, kRoLong>},
        {472, &Field<kInitialPosition, 4, kRoLong>},
        {473, &Field<kInitialPosition, 8, kRoLong>},
        {474, &Field<kInitialPosition, 12, kRoLong>},
        {475, &InitialPosition},
        {422, &TextureCount},
        {435, &TextureField<4, 2, kRw | kShort>},
        {436, &TextureField<6, 14, kRo | kShort>},
        {433, &TextureField<8, 12, kRwU16>},
        {434, &TextureField<10, 24, kRoU16>},
        {437, &TextureField<12, 4, kRwU16>},
        {439, &TextureField<14, 6, kRwU16>},
        {444, &TextureField<16, 8, kRwU16>},
        {446, &TextureField<18, 10, kRwU16>},
        {438, &TextureField<-1, 16, kRoU16, RxlCell::ScaleOne>},
        {443, &TextureField<-1, 18, kRoU16, RxlCell::ScaleOne>},
        {445, &TextureField<-1, 20, kRoU16>},
        {447, &TextureField<-1, 22, kRoU16>},
        {403, &ImageMap},
        {423, &TextureDetail},
        {449, &Parameter<1>},
        {450, &Parameter<2>},
        {451, &Parameter<3>},
        {452, &Parameter<4>},
        {453, &Parameter<5>},
        {454, &Parameter<6>},
        {455, &Parameter<7>},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
