// The tests' byte-code assembler and test world.
#include "Rxl/tests/assembler/rxlassembler.h"

#include "Engine/bytes.h"

#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace Quillomere
{

RxlAssembler::RxlAssembler() = default;

// Takes the first record at or after index `first` with this name, so a name that occurs twice can
// be reached by starting the search beyond its earlier record.
RxlAssembler& RxlAssembler::Op(std::string_view name, int first)
{
    for (int i = first; i < m_table.Count(); ++i)
        if (m_table.Record(i).Name() == name)
            return Id(m_table.Record(i).id);
    throw std::invalid_argument("no keyword " + std::string(name));
}

RxlAssembler& RxlAssembler::Id(uint16_t id)
{
    std::array<uint8_t, 2> bytes{};
    // The encoder returns how many of the two bytes it used, and only those are emitted. The block
    // and header emitters below count on a single byte for their own ids when they compute field
    // positions.
    const int n = EncodeKeywordId(id, bytes);
    m_code.insert(m_code.end(), bytes.begin(), bytes.begin() + n);
    return *this;
}

// Picks the shortest signed form that holds the value; the opcode, 240 to 243, gives the byte
// count. 300 needs two bytes and becomes 241, 44, 1, while 200 also needs two because one signed
// byte ends at 127.
RxlAssembler& RxlAssembler::Int(int32_t value)
{
    int cb = 4;
    if (value >= -128 && value <= 127)
        cb = 1;
    else if (value >= -32768 && value <= 32767)
        cb = 2;
    else if (value >= -8388608 && value <= 8388607)
        cb = 3;
    m_code.push_back(static_cast<uint8_t>(240 + cb - 1));
    for (int i = 0; i < cb; ++i)
        m_code.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    return *this;
}

RxlAssembler& RxlAssembler::Fixed(double value)
{
    m_code.push_back(238);
    // 16.16 fixed point, truncated toward zero: 1.5 becomes 98304. The scaled value must fit 32
    // bits.
    return RawI32(static_cast<int32_t>(value * 65536.0));
}

RxlAssembler& RxlAssembler::Float(float value)
{
    m_code.push_back(236);
    return RawI32(std::bit_cast<int32_t>(value));
}

RxlAssembler& RxlAssembler::Object(uint16_t number)
{
    m_code.push_back(239);
    return RawI16(static_cast<int16_t>(number));
}

RxlAssembler& RxlAssembler::String(std::string_view text)
{
    m_code.push_back(19);
    // The length counts the closing zero, so "abc" is stored with length 4; text and zero together
    // must fit the 16-bit field.
    RawI16(static_cast<int16_t>(text.size() + 1));
    m_code.insert(m_code.end(), text.begin(), text.end());
    m_code.push_back(0);
    return *this;
}

RxlAssembler& RxlAssembler::Alloc(uint16_t cb)
{
    m_code.push_back(21);
    RawI16(static_cast<int16_t>(cb));
    // The reserved bytes lie in the code itself, right after their count.
    m_code.insert(m_code.end(), cb, 0);
    return *this;
}

RxlAssembler& RxlAssembler::Table(std::initializer_list<int32_t> entries)
{
    m_code.push_back(17);
    // The count is one byte, so a table holds at most 255 entries.
    m_code.push_back(static_cast<uint8_t>(entries.size()));
    for (int32_t e : entries)
        RawI32(e);
    return *this;
}

RxlAssembler& RxlAssembler::Raw(std::initializer_list<uint8_t> bytes)
{
    m_code.insert(m_code.end(), bytes);
    return *this;
}

RxlAssembler& RxlAssembler::RawI16(int16_t value)
{
    m_code.push_back(static_cast<uint8_t>(value));
    m_code.push_back(static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8));
    return *this;
}

RxlAssembler& RxlAssembler::RawI32(int32_t value)
{
    for (int i = 0; i < 4; ++i)
        m_code.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
    return *this;
}

size_t RxlAssembler::Mark()
{
    m_marks.push_back(m_code.size());
    return m_code.size();
}

size_t RxlAssembler::Pop()
{
    if (m_marks.empty())
        throw std::logic_error("unbalanced block");
    const size_t at = m_marks.back();
    m_marks.pop_back();
    return at;
}

// Offsets are signed and measured from the end of their own two-byte field: a field at 1 with
// target 10 stores 7. A target before the field gives a negative offset.
void RxlAssembler::Patch(size_t at, size_t target)
{
    const int32_t offset = static_cast<int32_t>(target) - static_cast<int32_t>(at + 2);
    StoreI16(&m_code[at], static_cast<int16_t>(offset));
}

// if: its offset leads to the else branch's first byte, or to the endif.
RxlAssembler& RxlAssembler::If()
{
    Id(1);
    // Marked before the placeholder is written, so the mark is the position of the offset field
    // itself.
    Mark();
    return RawI16(0);
}

RxlAssembler& RxlAssembler::Else()
{
    // The if's mark must come off before the else pushes its own, which EndIf will then pop.
    const size_t pending = Pop();
    Id(2);
    Mark();
    RawI16(0);
    Patch(pending, m_code.size());
    return *this;
}

RxlAssembler& RxlAssembler::EndIf()
{
    Patch(Pop(), m_code.size());
    return Id(3);
}

RxlAssembler& RxlAssembler::Do()
{
    // Marked ahead of the opcode, so Until jumps back to the do itself. With an empty body the
    // until's field sits at 2 and stores -4.
    Mark();
    return Id(4);
}

RxlAssembler& RxlAssembler::Until()
{
    const size_t top = Pop();
    Id(5);
    RawI16(0);
    Patch(m_code.size() - 2, top);
    return *this;
}

// Must be called before the loop's condition is emitted, with While after it: EndWhile takes two
// marks, and returning here makes the condition run again on each pass.
RxlAssembler& RxlAssembler::LoopTop()
{
    Mark();
    return *this;
}

RxlAssembler& RxlAssembler::While()
{
    Id(6);
    Mark();
    return RawI16(0);
}

RxlAssembler& RxlAssembler::EndWhile()
{
    // Popped in the reverse order of pushing: first While's exit field, then LoopTop's position.
    const size_t exit = Pop();
    const size_t top = Pop();
    Id(7);
    RawI16(0);
    Patch(m_code.size() - 2, top);
    // Patched after the backward jump is emitted, so that leaving the loop skips it.
    Patch(exit, m_code.size());
    return *this;
}

RxlAssembler& RxlAssembler::Repeat()
{
    Id(8);
    // Marked after the opcode, unlike Do, so Next returns to the body and does not execute the
    // repeat again.
    Mark();
    return *this;
}

RxlAssembler& RxlAssembler::Next()
{
    const size_t body = Pop();
    Id(9);
    RawI16(0);
    Patch(m_code.size() - 2, body);
    return *this;
}

// switch (x); case k1: S1 case k2: S2 [else Sd] endswitch: each case's link leads to the next case (the last
// to the else or past the end), the switch's offset to the start of the default or past the end.
RxlAssembler& RxlAssembler::Switch()
{
    Id(12);
    Mark();
    RawI16(0);
    // A fresh list for each switch keeps the links of a nested switch apart from those of the
    // outer one.
    m_caseLinks.emplace_back();
    return *this;
}

RxlAssembler& RxlAssembler::Case(int32_t value)
{
    // The previous case's link is closed at this case's opcode, as an unsigned distance from the
    // end of the link field. The first case finds the list empty.
    for (size_t link : m_caseLinks.back())
        StoreU16(&m_code[link], static_cast<uint16_t>(m_code.size() - link - 2));
    m_caseLinks.back().clear();
    Id(13);
    m_caseLinks.back().push_back(m_code.size());
    RawI16(0);
    return RawI32(value);
}

RxlAssembler& RxlAssembler::SwitchElse()
{
    for (size_t link : m_caseLinks.back())
        StoreU16(&m_code[link], static_cast<uint16_t>(m_code.size() - link - 2));
    m_caseLinks.back().clear();
    Id(2);
    m_caseLinks.back().push_back(
        m_code.size()); // the else's own jump leads past the end as a case link would
    RawI16(0);
    // The switch's offset goes past the else's jump field to the default's first statement. Blocks
    // opened inside the cases must be closed by now, or the top mark would not be the switch's.
    Patch(m_marks.back(), m_code.size());
    m_marks.back() = SIZE_MAX; // the switch's offset is set
    return *this;
}

RxlAssembler& RxlAssembler::EndSwitch()
{
    const size_t pending = Pop();
    for (size_t link : m_caseLinks.back())
    {
        // The byte before a link is its opcode, 2 for the else and 13 for a case. Both branches
        // aim one byte beyond the current end because the closing 3 is not yet written: a field at
        // 20 with the code at 30 bytes stores 9.
        if (link > 0 && m_code[link - 1] == 2)
            Patch(link, m_code.size() + 1); // the else: past the 3
        else
            StoreU16(&m_code[link], static_cast<uint16_t>(m_code.size() + 1 - link - 2));
    }
    m_caseLinks.pop_back();
    // Without an else the switch's own offset is still open and also leads past the end.
    if (pending != SIZE_MAX)
        Patch(pending, m_code.size() + 1);
    return Id(3);
}

RxlAssembler& RxlAssembler::Resume(uint8_t values, uint8_t entries)
{
    Id(14);
    RawI32(0);
    m_code.push_back(values);
    m_code.push_back(entries);
    // Zeroed room for the saved state: 6 bytes per value and 4 per entry, so 2 values and 1 entry
    // take 16.
    m_code.insert(m_code.end(), 6u * values + 4u * entries, 0);
    return *this;
}

RxlAssembler& RxlAssembler::DefVar(std::initializer_list<uint8_t> types)
{
    const size_t start = m_code.size();
    Id(15);
    m_code.push_back(static_cast<uint8_t>(types.size()));
    RawI16(0);
    const size_t descriptors = m_code.size();
    // Storage offsets count from the first descriptor, and each descriptor is 3 bytes, so the
    // first variable begins right after them. Two types with bit 0x80 set get offsets 6 and 10,
    // and 14 bytes in all.
    size_t storage = 3 * types.size();
    for (uint8_t type : types)
    {
        m_code.push_back(static_cast<uint8_t>(type | 0x60)); // a scalar: reference bits and its storage
        RawI16(static_cast<int16_t>(storage));
        storage += (type & 0x80) ? 4 : RxlStorageSize(type & 7);
    }
    m_code.resize(descriptors + storage, 0);
    // The length at start + 2 covers what follows the four header bytes, descriptors and zeroed
    // storage alike.
    StoreU16(&m_code[start + 2], static_cast<uint16_t>(m_code.size() - start - 4));
    return *this;
}

// Each entry is a signed index byte followed by its raw bytes, which the caller must supply in
// full since no size is written for them. The length includes the count byte: one entry of 4 bytes
// gives 6.
RxlAssembler& RxlAssembler::Init(std::initializer_list<std::pair<int8_t, std::vector<uint8_t>>> entries)
{
    const size_t start = m_code.size();
    Id(16);
    m_code.push_back(0);
    RawI16(0);
    m_code.push_back(static_cast<uint8_t>(entries.size()));
    for (const auto& [index, bytes] : entries)
    {
        m_code.push_back(static_cast<uint8_t>(index));
        m_code.insert(m_code.end(), bytes.begin(), bytes.end());
    }
    StoreU16(&m_code[start + 2], static_cast<uint16_t>(m_code.size() - start - 4));
    return *this;
}

RxlAssembler& RxlAssembler::Proc(std::string_view name, int arguments, int results)
{
    // Each header's link leads to the next header: patch the previous one.
    if (!m_marks.empty() && m_code[m_marks.back()] == 10)
    {
        // The link is measured from its own end, 3 bytes into the old header, to the header about
        // to be written. The last procedure's link stays 0, as no later call patches it.
        const size_t previous = Pop();
        StoreU16(&m_code[previous + 1], static_cast<uint16_t>(m_code.size() - previous - 3));
    }
    Mark();
    Id(10);
    RawI16(0);
    char padded[8] = {};
    // At most 7 characters are copied, so the 8-byte name field ends in a zero even for a longer
    // name.
    std::memcpy(padded, name.data(), std::min<size_t>(name.size(), 7));
    m_code.insert(m_code.end(), padded, padded + 8);
    // Arguments take the high four bits and results the low four, so 2 and 1 give 33; neither may
    // exceed 15.
    m_code.push_back(static_cast<uint8_t>(arguments * 16 + results));
    return *this;
}

RxlAssembler& RxlAssembler::Call(uint8_t procedure)
{
    Id(11);
    m_code.push_back(procedure);
    return *this;
}

const RxlKeywordTable& RxlTestKeywords()
{
    // Built on the first call and shared by later callers.
    static const RxlKeywordTable table;
    return table;
}

std::vector<uint8_t> RxlChunk(int16_t type, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> chunk(4);
    StoreI16(chunk.data(), type);
    // The size includes the 4-byte header: 3 data bytes give 7.
    StoreU16(chunk.data() + 2, static_cast<uint16_t>(data.size() + 4));
    chunk.insert(chunk.end(), data.begin(), data.end());
    return chunk;
}

RxlTestWorld::RxlTestWorld(EngineArena& arena) : m_arena(arena)
{
    const std::pair<RxlCell, uint32_t> sizes[] = {
        {RxlCell::Markers, 256},     {RxlCell::Counters, 256},     {RxlCell::Share, 4096},
        {RxlCell::Settings, 98},     {RxlCell::DetailLevel, 2},    {RxlCell::ClearBuffer, 1},
        {RxlCell::SkyColour, 1},     {RxlCell::GroundColour, 1},   {RxlCell::TimeWarp, 2},
        {RxlCell::VirtualClock, 4},  {RxlCell::DisplayOptions, 4}, {RxlCell::MessageList, 800},
        {RxlCell::Instruments, 800},
    };
    for (const auto& [cell, cb] : sizes)
    {
        cells[cell] = EngineAlloc(m_arena, cb);
        // The addresses are also kept apart from `cells`, so the destructor frees what was
        // allocated here even if an entry in `cells` has since been changed or removed.
        m_ownedCells.push_back(cells[cell]);
    }
    StoreU16(m_arena.Host(cells[RxlCell::TimeWarp]), 256);
}

RxlTestWorld::~RxlTestWorld()
{
    for (const EAddr cell : m_ownedCells)
        if (cell)
            EngineFree(m_arena, cell);
}

EAddr RxlTestWorld::Cell(RxlCell cell) const
{
    const auto it = cells.find(cell);
    return it == cells.end() ? kNullAddr : it->second;
}

// Sets cb in either case, to 0 when there is no such window.
EAddr RxlTestWorld::WindowRecord(int n, uint32_t& cb) const
{
    const auto it = windows.find(n);
    cb = it == windows.end() ? 0 : it->second.second;
    return it == windows.end() ? kNullAddr : it->second.first;
}

// On false, width and height keep whatever the caller had in them.
bool RxlTestWorld::BitmapSize(int32_t n, int16_t& width, int16_t& height) const
{
    const auto it = bitmaps.find(n);
    if (it == bitmaps.end())
        return false;
    width = it->second.first;
    height = it->second.second;
    return true;
}

// An unknown number gives an empty view; otherwise the view refers to the stored text without
// copying it.
std::string_view RxlTestWorld::SystemMessage(int number) const
{
    const auto it = messages.find(number);
    return it == messages.end() ? std::string_view() : std::string_view(it->second);
}

// Programs of a kind other than kMain begin with the 16-bit mask, low byte first; for kMain the
// mask is ignored. One code byte of such a kind makes a 7-byte chunk: header 4, mask 2, code 1.
EAddr RxlTestWorld::SetProgram(uint16_t object, int kind, const std::vector<uint8_t>& code, uint16_t mask)
{
    std::vector<uint8_t> data;
    if (kind != RxlPrograms::kMain)
        data = {static_cast<uint8_t>(mask), static_cast<uint8_t>(mask >> 8)};
    data.insert(data.end(), code.begin(), code.end());
    const std::vector<uint8_t> chunk = RxlChunk(static_cast<int16_t>(kind), data);
    const EAddr addr = EngineAlloc(m_arena, static_cast<uint32_t>(chunk.size()));
    std::memcpy(m_arena.Host(addr), chunk.data(), chunk.size());
    // Creates the object if it is new, and replaces the address held for this kind.
    m_objects[object].subRecords[kind] = addr;
    return addr;
}

EAddr RxlTestWorld::SubRecord(uint16_t object, int k) const
{
    const auto it = m_objects.find(object);
    if (it == m_objects.end())
        return kNullAddr;
    const auto sub = it->second.subRecords.find(k);
    return sub == it->second.subRecords.end() ? kNullAddr : sub->second;
}

int RxlTestWorld::HighestSubRecord(uint16_t object) const
{
    const auto it = m_objects.find(object);
    if (it == m_objects.end())
        return -1;
    // The map is ordered by kind, so its last key is the highest. An object without sub-records
    // gives 0, which differs from the -1 of an absent object.
    return it->second.subRecords.empty() ? 0 : it->second.subRecords.rbegin()->first;
}

uint32_t RxlTestWorld::StateWord(uint16_t object) const
{
    const auto it = m_objects.find(object);
    return it == m_objects.end() ? 0 : it->second.state;
}

uint32_t RxlTestWorld::FlagsWord(uint16_t object) const
{
    const auto it = m_objects.find(object);
    return it == m_objects.end() ? 0 : it->second.flags;
}

// Does nothing for an absent object, so setting flags never creates one.
void RxlTestWorld::SetFlagsWord(uint16_t object, uint32_t flags)
{
    if (const auto it = m_objects.find(object); it != m_objects.end())
        it->second.flags = flags;
}

uint16_t RxlTestWorld::TriggerWord(uint16_t object) const
{
    const auto it = m_objects.find(object);
    return it == m_objects.end() ? 0 : it->second.trigger;
}

// -1 means none or no such object; it lies outside the 16-bit object numbers, so 0 remains usable
// as a number.
int32_t RxlTestWorld::FirstChild(uint16_t object) const
{
    const auto it = m_objects.find(object);
    return it == m_objects.end() ? -1 : it->second.firstChild;
}

int32_t RxlTestWorld::NextSibling(uint16_t object) const
{
    const auto it = m_objects.find(object);
    return it == m_objects.end() ? -1 : it->second.nextSibling;
}

} // namespace Quillomere
