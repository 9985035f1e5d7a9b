// RXL's state, display and text functions.
#include "Rxl/statefunctions.h"

#include "Engine/bytes.h"
#include "Rxl/interpreter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Quillomere
{

namespace
{

using namespace RxlTypes;

// Gives programs access to the engine's markers, counters, shared cells, variables, display
// settings and overlay items, and prints values as text. Most functions push a typed reference
// into a cell that the link locates, so programs then read or write the engine's data directly. An
// unusable number either stops the program with a status or gives a null reference, depending on
// the function. Printing picks a format by the value's type, checks it against the arguments, and
// writes the line into a ring held in the language state.
constexpr int32_t kMarkers = 256;
constexpr int32_t kCounters = 64;
constexpr int32_t kShareCells = 1024;
constexpr int32_t kMessages = 200;

EAddr CellAt(RxlInterpreter& rxl, RxlCell cell, uint32_t offset = 0)
{
    const EAddr base = rxl.Link().Cell(cell);
    // The offset is added only to a real base; otherwise a missing cell would turn into a small
    // address that no longer compares as null.
    return base ? base + offset : kNullAddr;
}

// --- markers
// ---------------------------------------------------------------------------------------------------

// The marker's byte, or null (status -11) for a number outside 0..255.
uint8_t* Marker(RxlInterpreter& rxl, int32_t n)
{
    // The range is tested before the cast, since a negative number would become a huge offset. A
    // missing marker cell ends in the same failure as a bad number.
    uint8_t* p = n >= 0 && n < kMarkers
                     ? rxl.DataBytes(CellAt(rxl, RxlCell::Markers, static_cast<uint32_t>(n)), 1)
                     : nullptr;
    if (!p)
        rxl.Fail(RxlStatus::kBadMarker);
    return p;
}

void SetMarker(RxlInterpreter& rxl)
{
    if (uint8_t* m = Marker(rxl, rxl.PopAs(kInteger)))
        *m = 255;
}

void ResetMarker(RxlInterpreter& rxl)
{
    if (uint8_t* m = Marker(rxl, rxl.PopAs(kInteger)))
        *m = 0;
}

void ChangeMarker(RxlInterpreter& rxl)
{
    // Any nonzero byte counts as set, so a marker forced to 7 changes to 0 and after that to 255.
    if (uint8_t* m = Marker(rxl, rxl.PopAs(kInteger)))
        *m = *m ? 0 : 255;
}

void ForceMarker(RxlInterpreter& rxl)
{
    // The marker number lies on top with the value beneath it. Only the value's low byte is
    // stored, so 256 clears the marker.
    uint8_t* m = Marker(rxl, rxl.PopAs(kInteger));
    if (!m)
        return; // the value stays on the stack
    *m = static_cast<uint8_t>(rxl.PopAs(kInteger));
}

void MarkerReference(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    // Marker is called for its range check and its failure status; the reference needs the arena
    // address, not the pointer it returns.
    if (Marker(rxl, n))
        rxl.PushPointer(0x60, CellAt(rxl, RxlCell::Markers, static_cast<uint32_t>(n)));
}

// --- counters, share cells
// -------------------------------------------------------------------------------------

// Counters 64..85 reach fields of the settings record: {reference type, byte offset}.
struct SettingsField
{
    int16_t type;
    uint16_t offset;
};
// The position in this table is the counter number less 64: counter 77 is entry 13, type 0x63 at
// byte 36. Inserting or reordering entries would change what existing programs reach.
constexpr SettingsField kSettingsFields[] = {
    {0x63, 0},  {0x68, 68}, {0x68, 69}, {0x68, 70}, {0x48, 72}, {0x48, 73}, {0x48, 74}, {0x68, 60},
    {0x68, 61}, {0x68, 62}, {0x48, 64}, {0x48, 65}, {0x48, 66}, {0x63, 36}, {0x43, 40}, {0x63, 44},
    {0x43, 48}, {0x63, 52}, {0x43, 56}, {0x43, 20}, {0x43, 24}, {0x43, 16},
};
// The table's size also sets the highest valid counter, so the assertion catches an entry added or
// lost.
static_assert(std::size(kSettingsFields) == 22);

void CounterReference(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    if (n >= 0 && n < kCounters)
    {
        // Counters take 4 bytes each, so counter 63 starts at byte 252.
        rxl.PushPointer(kLongReference, CellAt(rxl, RxlCell::Counters, 4u * static_cast<uint32_t>(n)));
        return;
    }
    if (n >= kCounters && n < kCounters + static_cast<int32_t>(std::size(kSettingsFields)))
    {
        const SettingsField& field = kSettingsFields[n - kCounters];
        rxl.PushPointer(field.type, CellAt(rxl, RxlCell::Settings, field.offset));
        return;
    }
    rxl.Fail(RxlStatus::kBadCounter);
}

void ShareReference(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    // A number outside 0..1023 gives a null reference and lets the program go on, where a bad
    // counter number stops it.
    rxl.PushPointer(kLongReference, n >= 0 && n < kShareCells
                                        ? CellAt(rxl, RxlCell::Share, 4u * static_cast<uint32_t>(n))
                                        : kNullAddr);
}

// --- variables and loop counters
// -------------------------------------------------------------------------------

// The reference to variable n of the variable area at `area` (the descriptors' address), or false (-9).
bool VariableReference(RxlInterpreter& rxl, EAddr area, int32_t n)
{
    int16_t type = 0;
    EAddr storage = kNullAddr;
    if (!rxl.FindVariable(area, n, type, storage))
    {
        rxl.Fail(RxlStatus::kBadVariable);
        return false;
    }
    // The stored type describes the value; setting 0x40 makes it the type of a reference to that
    // value.
    rxl.PushPointer(static_cast<int16_t>(type | 0x40), storage);
    return true;
}

void Variable(RxlInterpreter& rxl)
{
    VariableReference(rxl, rxl.Machine().variableArea, rxl.PopAs(kInteger));
}

void OtherObjectsVariable(RxlInterpreter& rxl)
{
    // Both arguments are popped before any check. The object number is tested before it is
    // narrowed to 16 bits, or 65536 would pass for object 0.
    const int32_t object = rxl.PopAs(kObject);
    const int32_t n = rxl.PopAs(kInteger);
    const EAddr chunk = object >= 0 && object < RxlPrograms::kMaxObjects
                            ? rxl.Link().SubRecord(static_cast<uint16_t>(object), 6)
                            : 0;
    // The program must begin with its variable area; the area's bytes must lie in the arena.
    if (!chunk || !rxl.EnterChunk(chunk))
    {
        rxl.Fail(RxlStatus::kBadVariable);
        return;
    }
    const uint8_t* first = rxl.CodeBytes(chunk + 4, 1);
    if (!first || *first != RxlOp::kDefVar)
    {
        rxl.Fail(RxlStatus::kBadVariable);
        return;
    }
    // The variable area starts 8 bytes into the chunk: 4 bytes of chunk head, then the first 4
    // bytes of the defvar instruction.
    VariableReference(rxl, chunk + 8, n);
}

void LoopCounter(RxlInterpreter& rxl, int32_t below)
{
    const RxlMachine& m = rxl.Machine();
    // Counts down from the top of the return stack: with a depth of 3, 0 reads entry 2 and 1 reads
    // entry 1. Asking for as many as the depth or more would read below the stack, so it fails.
    if (below < 0 || below >= m.returnDepth)
    {
        rxl.Fail(RxlStatus::kReturnUnderflow);
        return;
    }
    rxl.PushTyped(kInteger, m.returnStack[m.returnDepth - 1 - below]);
}

void InnerLoop(RxlInterpreter& rxl)
{
    LoopCounter(rxl, 0);
}
void OuterLoop(RxlInterpreter& rxl)
{
    LoopCounter(rxl, 1);
}
void NthLoop(RxlInterpreter& rxl)
{
    // Number 0 is the innermost loop, the same value InnerLoop gives.
    LoopCounter(rxl, rxl.PopAs(kInteger));
}

// --- display settings and the clock
// ----------------------------------------------------------------------------

template <RxlCell Which, int16_t Type>
void CellReference(RxlInterpreter& rxl)
{
    // The opcode table fixes the cell and type; a cell the engine lacks gives a null reference.
    rxl.PushPointer(Type, CellAt(rxl, Which));
}

// Reading the clock is what advances it: the time since the last reading is scaled, added to the
// clock cell, and a reference to that cell is pushed.
void VirtualClock(RxlInterpreter& rxl)
{
    RxlLanguageState& state = rxl.Link().LanguageState();
    const uint32_t now = rxl.Link().Milliseconds();
    if (!state.clockRead)
    {
        // The first reading has no predecessor, so it counts as coming one second after one and
        // adds 1000 ms before scaling.
        state.clockPrevious = now - 1000;
        state.clockRead = true;
    }
    // The unsigned subtraction stays right when the millisecond count wraps: from 0xFFFFFFFB to 5
    // gives 10.
    int64_t elapsed = static_cast<int32_t>(now - state.clockPrevious);
    // The real time is remembered, not the scaled one, so a change of the time warp affects only
    // time that is still to be added.
    state.clockPrevious = now;
    // A warp of 256 is normal speed and needs no scaling; 512 turns 20 ms into 40, and 128 turns
    // them into 10. Without a warp cell the time counts unscaled.
    if (const uint8_t* warp = rxl.DataBytes(CellAt(rxl, RxlCell::TimeWarp), 2); warp && LoadU16(warp) != 256)
        elapsed = elapsed * LoadU16(warp) / 256;
    const EAddr clock = CellAt(rxl, RxlCell::VirtualClock);
    if (uint8_t* p = rxl.DataBytes(clock, 4))
        StoreI32(p, static_cast<int32_t>(static_cast<uint32_t>(LoadI32(p)) + static_cast<uint32_t>(elapsed)));
    rxl.PushPointer(kLongReference, clock);
}

void FrameRate(RxlInterpreter& rxl)
{
    const uint32_t ms = rxl.Link().FrameTimeMs();
    // A frame time of 0 gives a rate of 0 instead of a division by zero; 20 ms give 50.
    const float rate = ms ? static_cast<float>(1000.0 / ms) : 0.0f;
    // Stack payloads are integers, so the float travels as its bit pattern and not as a converted
    // number.
    rxl.PushTyped(kFloat, std::bit_cast<int32_t>(rate));
}

// The first 4 bytes of the settings record, the same field that counter 64 refers to. Null when
// there is no settings cell, which each caller has to handle.
uint8_t* ExtendedFlags(RxlInterpreter& rxl)
{
    return rxl.DataBytes(CellAt(rxl, RxlCell::Settings), 4);
}

void GetDepthMode(RxlInterpreter& rxl)
{
    const uint8_t* flags = ExtendedFlags(rxl);
    // The depth mode is the lowest two bits, and 3 is the answer when there are no settings.
    rxl.PushTyped(kInteger, flags ? LoadI32(flags) & 3 : 3);
}

void GetFogMode(RxlInterpreter& rxl)
{
    const uint8_t* flags = ExtendedFlags(rxl);
    // The fog mode lies in bits 4 and 5. The mask comes after the shift, so a negative flags value
    // cannot bring its sign bits into the result.
    rxl.PushTyped(kInteger, flags ? (LoadI32(flags) >> 4) & 3 : 0);
}

template <int Shift>
void SetMode(RxlInterpreter& rxl)
{
    const int32_t mode = rxl.PopAs(kInteger);
    uint8_t* flags = ExtendedFlags(rxl);
    if (mode < 0 || mode > 3 || !flags)
        return;
    // Clears the two bits at Shift, then puts the mode in and leaves the other settings alone:
    // mode 2 at shift 4 turns 0x13 into 0x23. A mode outside 0..3 was ignored above, since it
    // would spill into neighbouring bits.
    StoreI32(flags, (LoadI32(flags) & ~(3 << Shift)) | (mode << Shift));
}

void Message(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    // The list holds 4-byte addresses and numbers start at 1, so message 3 is read at byte 8. What
    // is pushed is the address found there, not the address of the entry.
    const uint8_t* entry = n >= 1 && n <= kMessages
                               ? rxl.DataBytes(CellAt(rxl, RxlCell::MessageList, 4u * (n - 1)), 4)
                               : nullptr;
    rxl.PushPointer(kString, entry ? LoadU32(entry) : kNullAddr);
}

// --- the print ring
// --------------------------------------------------------------------------------------------

// The conversions a format must hold, in order: d/i/u/x/X take an int, f/e/g a double, s a string.
std::string Conversions(std::string_view format)
{
    std::string out;
    for (size_t i = 0; i < format.size(); ++i)
    {
        if (format[i] != '%')
            continue;
        // The index moves to the second percent sign, so a doubled sign is passed over as plain
        // text and takes no argument.
        if (++i < format.size() && format[i] == '%')
            continue;
        // An asterisk is not among these characters, so a width taken from an argument ends in the
        // refusal below; it would use up an argument nobody passed.
        while (i < format.size() &&
               std::string_view("-+ #0123456789.").find(format[i]) != std::string_view::npos)
            ++i;
        while (i < format.size() && (format[i] == 'l' || format[i] == 'h'))
            ++i;
        // The text ends inside a conversion. A question mark equals none of the expected lists, so
        // such a format is turned down.
        if (i >= format.size())
            return "?";
        const char c = format[i];
        if (std::string_view("diuxXo").find(c) != std::string_view::npos)
            out += 'd';
        else if (std::string_view("feEgG").find(c) != std::string_view::npos)
            out += 'f';
        else if (c == 's')
            out += 's';
        else
            return "?"; // %n, %p, %c or anything else never reaches snprintf from a file
    }
    return out;
}

} // namespace

std::string PrintFormat(RxlInterpreter& rxl, int message, std::string_view expected)
{
    const std::string_view text = rxl.Link().SystemMessage(message);
    // The engine's text is used only when its conversions equal the arguments the caller will
    // pass, in kind and order. If message 261 held "%s" where "d" is expected, the built-in
    // "object %d" would be used, so snprintf would not take a number for a pointer.
    if (!text.empty() && text.size() < 200 && Conversions(text) == expected)
        return std::string(text);
    return std::string(DefaultPrintFormat(message));
}

namespace
{

// Puts a formatted line into the ring: padded to 39 columns, listed last in display order.
void PrintLine(RxlInterpreter& rxl, const char* text)
{
    RxlPrintRing& ring = rxl.Link().LanguageState().print;
    auto& line = ring.lines[static_cast<size_t>(ring.current)];
    std::snprintf(line.data(), line.size(), "%s", text);
    const size_t used = std::string_view(line.data()).size();
    std::fill(line.begin() + static_cast<ptrdiff_t>(used), line.begin() + RxlPrintRing::kShownColumns, ' ');
    line[RxlPrintRing::kShownColumns] = '\0';
    // The order starts at the line after the one just written and wraps round, so the oldest line
    // comes first and the new one last. This must happen before current moves on.
    for (int i = 0; i < RxlPrintRing::kLines; ++i)
        ring.order[static_cast<size_t>(i)] = (ring.current + 1 + i) % RxlPrintRing::kLines;
    ring.redraw = true;
    ring.current = (ring.current + 1) % RxlPrintRing::kLines;
}

// snprintf with a format whose conversions were checked against the arguments.
template <typename... Args>
std::string Formatted(const std::string& format, Args... args)
{
    // Longer results are cut to 255 characters. The format has to come from PrintFormat or be a
    // literal that fits the arguments.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, format.c_str(), args...);
    return buffer;
}

std::string FormatValue(RxlInterpreter& rxl, RxlValue v)
{
    // The mask drops bits 0x08 and 0x20, so types that differ only in those print alike. The
    // unsigned prefix is therefore read from the full type.
    const int16_t type = static_cast<int16_t>(v.type & 0xD7);
    const std::string prefix = (v.type & kUnsigned) ? PrintFormat(rxl, 259, "") : std::string();
    if (type == kInteger)
        return Formatted(PrintFormat(rxl, 260, "dd"), v.payload, v.payload);
    if (type == kObject)
        return Formatted(PrintFormat(rxl, 261, "d"), v.payload);
    if (type == kFixed)
        return Formatted(PrintFormat(rxl, 262, "f"), v.payload / 65536.0);
    if (type == kFloat)
    {
        const double f = std::bit_cast<float>(v.payload);
        const double magnitude = std::fabs(f);
        // Zero and sizes from 0.001 up to but not including ten million print in plain notation;
        // 0.0005 or 20000000 use message 263, by default the exponent form.
        const int message = (f == 0 || (magnitude >= 0.001 && magnitude < 10000000.0)) ? 264 : 263;
        return Formatted(PrintFormat(rxl, message, "f"), f);
    }
    const int storage = type & kStorageMask;
    // The messages lie in runs of six, ordered by storage number, so the number is added to the
    // start of a run: storage 3 gives 268 for a reference and 274 for a reference to a reference.
    // Types 0x50 and 0xD0 are the null forms of the two.
    if (storage <= 5)
    {
        if ((type & 0xF8) == 0x40)
            return Formatted(PrintFormat(rxl, 265 + storage, "sd"), prefix.c_str(), v.payload);
        if ((type & 0xF8) == 0xC0)
            return Formatted(PrintFormat(rxl, 271 + storage, "sd"), prefix.c_str(), v.payload);
        if ((type & 0xF8) == 0x50)
            return Formatted(PrintFormat(rxl, 277 + storage, "s"), prefix.c_str());
        // The run would start at 283, which has no built-in text, so storage 0 borrows 277.
        if ((type & 0xF8) == 0xD0)
            return Formatted(PrintFormat(rxl, storage == 0 ? 277 : 283 + storage, "s"), prefix.c_str());
    }
    // A type that fits none of the cases is shown as its number, with the payload in decimal and
    // in hexadecimal.
    return Formatted(PrintFormat(rxl, 289, "ddd"), int32_t{v.type}, v.payload, v.payload);
}

void Print(RxlInterpreter& rxl)
{
    const RxlValue v = rxl.Pop();
    PrintLine(rxl, FormatValue(rxl, v).c_str());
}

// The NUL-terminated text at addr, cut at the end of the arena block that holds it.
std::string TextAt(RxlInterpreter& rxl, EAddr addr, size_t most)
{
    ArenaBlock block;
    if (!rxl.Arena().Find(addr, block))
        return {};
    // Counts from addr to the block's end, so a text without a NUL stops there; `most` can shorten
    // it further.
    const uint32_t available = block.addr + block.cb - addr;
    const char* p = reinterpret_cast<const char*>(rxl.DataBytes(addr, available));
    return p ? std::string(p, strnlen(p, std::min<size_t>(available, most))) : std::string();
}

void PrintString(RxlInterpreter& rxl)
{
    // The value is kept before PopPointer takes it, because the null case below prints it by its
    // type, which the address alone no longer tells.
    const RxlValue v = rxl.Get();
    const EAddr text = rxl.PopPointer(kString);
    if (!rxl.Running())
        return; // a type error prints nothing
    if (text == kNullAddr)
    {
        PrintLine(rxl, FormatValue(rxl, v).c_str());
        return;
    }
    PrintLine(rxl, Formatted("%-32s", TextAt(rxl, text, RxlPrintRing::kLineBytes).c_str()).c_str());
}

// --- instruments and overlay items
// ------------------------------------------------------------------------------

constexpr int32_t kInstruments = 100;
constexpr int kMostLinkedWindows = 32; // a chain of links that meets itself ends here

// The overlay items of a window record that lie inside the record's room.
struct OverlayItems
{
    EAddr first = kNullAddr;
    uint32_t count = 0;
};

OverlayItems ItemsOf(RxlInterpreter& rxl, EAddr record, uint32_t cb)
{
    // A record smaller than its head has no items. The test also keeps the subtraction below from
    // wrapping to a huge room.
    const uint8_t* head =
        cb >= RxlWindow::kHeadBytes ? rxl.DataBytes(record, RxlWindow::kHeadBytes) : nullptr;
    if (!head)
        return {};
    const uint32_t room = (cb - RxlWindow::kHeadBytes) / RxlWindow::kItemBytes;
    // The count comes from the record and may claim more than fits: with a count of 50 and room
    // for 3 items, 3 are used.
    return {record + RxlWindow::kHeadBytes,
            std::min<uint32_t>(LoadU16(head + RxlWindow::kOverlayCount), room)};
}

// Calls visit(item address) for every overlay item numbered `number` in the current window and the windows
// linked after it.
template <typename Visit>
void ForEachItemNumbered(RxlInterpreter& rxl, int32_t number, Visit visit)
{
    uint32_t cb = 0;
    EAddr record = rxl.Link().WindowRecord(-1, cb);
    for (int hop = 0; record && hop < kMostLinkedWindows; ++hop)
    {
        const OverlayItems items = ItemsOf(rxl, record, cb);
        for (uint32_t i = 0; i < items.count; ++i)
        {
            const EAddr item = items.first + i * RxlWindow::kItemBytes;
            if (const uint8_t* p = rxl.DataBytes(item, RxlWindow::kItemBytes);
                p && LoadU16(p + RxlWindow::kItemNumber) == number)
                visit(item);
        }
        const uint8_t* head = rxl.DataBytes(record, RxlWindow::kHeadBytes);
        // A link below 1 ends the chain, and so does a head that cannot be read.
        const int16_t linked = head ? LoadI16(head + RxlWindow::kLinkedWindow) : 0;
        record = linked >= 1 ? rxl.Link().WindowRecord(linked, cb) : kNullAddr;
    }
}

EAddr InstrumentCell(RxlInterpreter& rxl, int32_t cell)
{
    // Cells 0..99 are the instruments' first cells and 100..199 their second ones, 4 bytes each.
    return CellAt(rxl, RxlCell::Instruments, 4u * static_cast<uint32_t>(cell));
}

void InstrumentReference(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    int16_t type = kLongReference;
    bool found = false;
    // Programs count instruments from 1 and items from 0, hence n - 1. An instrument that no item
    // in the chain shows gives a null reference.
    if (n >= 1 && n <= kInstruments)
        ForEachItemNumbered(rxl, n - 1,
                            [&](EAddr item)
                            {
                                // Only the first item found decides the type; a later one with the
                                // same number but another kind changes nothing. The item's bytes
                                // were checked just before the visit, so the pointer is used
                                // without a test.
                                if (!found && LoadI16(rxl.DataBytes(item, RxlWindow::kItemBytes) +
                                                      RxlWindow::kItemKind) == RxlWindow::kTextItem)
                                    type = static_cast<int16_t>(0xE0); // the cell holds the text's pointer
                                found = true;
                            });
    rxl.PushPointer(type, found ? InstrumentCell(rxl, n - 1) : kNullAddr);
}

void SecondCellReference(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    rxl.PushPointer(kLongReference,
                    n >= 1 && n <= kInstruments ? InstrumentCell(rxl, kInstruments + n - 1) : 0);
}

void UpdateInstrument(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    if (n < 1 || n > kInstruments)
        return;
    const uint8_t* second = rxl.DataBytes(InstrumentCell(rxl, kInstruments + n - 1), 4);
    if (!second)
        return;
    // One more than the second cell, so the value stored in the items differs from the cell. The
    // unsigned addition lets 0xFFFFFFFF wrap to 0.
    const int32_t value = static_cast<int32_t>(LoadU32(second) + 1u);
    ForEachItemNumbered(
        rxl, n - 1,
        [&](EAddr item)
        { StoreI32(rxl.DataBytes(item, RxlWindow::kItemBytes) + RxlWindow::kItemUpdate, value); });
}

void RefreshViews(RxlInterpreter& rxl)
{
    rxl.Link().RefreshViews();
}

// The address of a field of the current window's overlay item n - 1, or null.
EAddr OverlayField(RxlInterpreter& rxl, int32_t n, uint32_t field)
{
    uint32_t cb = 0;
    const EAddr record = rxl.Link().WindowRecord(-1, cb);
    const OverlayItems items = ItemsOf(rxl, record, cb);
    // Here n is the item's position in the current window, counted from 1, not its item number,
    // and linked windows are not searched.
    if (n < 1 || static_cast<uint32_t>(n) > items.count)
        return kNullAddr;
    return items.first + static_cast<uint32_t>(n - 1) * RxlWindow::kItemBytes + field;
}

template <uint32_t Field>
void OverlayPosition(RxlInterpreter& rxl)
{
    rxl.PushPointer(0x41, OverlayField(rxl, rxl.PopAs(kInteger), Field));
}

// Width and height: a bitmap item takes its bitmap's size first, when its cell names a bitmap.
template <uint32_t Field>
void OverlaySize(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(kInteger);
    const EAddr item = OverlayField(rxl, n, 0);
    if (uint8_t* p = item ? rxl.DataBytes(item, RxlWindow::kItemBytes) : nullptr;
        p && LoadI16(p + RxlWindow::kItemKind) == RxlWindow::kBitmapItem)
    {
        const int32_t number = LoadU16(p + RxlWindow::kItemNumber);
        // The item's number selects its cell. Numbers from 100 up are left out because they would
        // reach the second cells.
        const uint8_t* cell = number < kInstruments ? rxl.DataBytes(InstrumentCell(rxl, number), 4) : nullptr;
        int16_t width = 0;
        int16_t height = 0;
        if (cell && rxl.Link().BitmapSize(LoadI32(cell), width, height))
        {
            // Width and height are both stored, whichever was asked for, so the two stay in step.
            // When the bitmap has no size to give, the item keeps what it had.
            StoreI16(p + 4, width);
            StoreI16(p + 6, height);
        }
    }
    rxl.PushPointer(0x41, item ? item + Field : kNullAddr);
}

} // namespace

// PrintFormat returns these texts without checking them, so the conversions in each must match
// what FormatValue passes for that message. The runs from 265 to 288 follow the storage numbers
// char, short, angle, long, fixed, float, and FormatValue computes its message numbers from that
// order. A number not listed gives an empty format.
std::string_view DefaultPrintFormat(int message)
{
    switch (message)
    {
    case 259:
        return "unsigned ";
    case 260:
        return "%d ($%X)";
    case 261:
        return "object %d";
    case 262:
        return "%.4f fixed";
    case 263:
        return "%e";
    case 264:
        return "%f";
    case 265:
        return "%schar * $%X";
    case 266:
        return "%sshort * $%X";
    case 267:
        return "%sangle * $%X";
    case 268:
        return "%slong * $%X";
    case 269:
        return "%sfixed * $%X";
    case 270:
        return "%sfloat * $%X";
    case 271:
        return "%schar ** $%X";
    case 272:
        return "%sshort ** $%X";
    case 273:
        return "%sangle ** $%X";
    case 274:
        return "%slong ** $%X";
    case 275:
        return "%sfixed ** $%X";
    case 276:
        return "%sfloat ** $%X";
    case 277:
        return "%snull char *";
    case 278:
        return "%snull short *";
    case 279:
        return "%snull angle *";
    case 280:
        return "%snull long *";
    case 281:
        return "%snull fixed *";
    case 282:
        return "%snull float *";
    case 284:
        return "%snull short **";
    case 285:
        return "%snull angle **";
    case 286:
        return "%snull long **";
    case 287:
        return "%snull fixed **";
    case 288:
        return "%snull float **";
    case 289:
        return "type %d: %d ($%X)";
    case 290:
        return "%f";
    case 291:
        return "%ld";
    }
    return "";
}

void RegisterRxlStateFunctions(RxlInterpreter& rxl)
{
    struct Entry
    {
        uint16_t opcode;
        RxlHandler handler;
    };
    // The template arguments must agree with the functions that share the data: SetMode's shifts 0
    // and 4 are the bit positions GetDepthMode and GetFogMode read, and the overlay numbers are
    // byte offsets within an item, with width at 4 and height at 6 as OverlaySize stores them.
    static constexpr Entry kEntries[] = {
        {136, &SetMarker},
        {137, &ResetMarker},
        {138, &ChangeMarker},
        {139, &ForceMarker},
        {140, &MarkerReference},
        {141, &CounterReference},
        {146, &ShareReference},
        {142, &Variable},
        {150, &OtherObjectsVariable},
        {143, &InnerLoop},
        {144, &OuterLoop},
        {145, &NthLoop},
        {153, &CellReference<RxlCell::DetailLevel, 0x61>},
        {152, &CellReference<RxlCell::ClearBuffer, 0x68>},
        {154, &CellReference<RxlCell::SkyColour, 0x68>},
        {155, &CellReference<RxlCell::GroundColour, 0x68>},
        {703, &CellReference<RxlCell::TimeWarp, 0x69>},
        {148, &CellReference<RxlCell::DisplayOptions, kLongReference>},
        {727, &CellReference<RxlCell::Settings, kLongReference>},
        {157, &VirtualClock},
        {147, &FrameRate},
        {728, &GetDepthMode},
        {735, &GetFogMode},
        {729, &SetMode<0>},
        {736, &SetMode<4>},
        {156, &Message},
        {159, &Print},
        {151, &PrintString},
        {160, &InstrumentReference},
        {161, &SecondCellReference},
        {167, &UpdateInstrument},
        {570, &RefreshViews},
        {170, &OverlayPosition<0>},
        {171, &OverlayPosition<2>},
        {172, &OverlaySize<4>},
        {173, &OverlaySize<6>},
    };
    for (const Entry& e : kEntries)
        rxl.SetHandler(e.opcode, e.handler);
}

} // namespace Quillomere
