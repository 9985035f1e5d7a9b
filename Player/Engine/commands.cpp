// The command ring: queueing with the pointer's pick and the default step, the repeat command, the drain,
// the system-command codes and the statistics of dispatched words.
#include "Engine/commands.h"

#include "Engine/bytes.h"

#include <algorithm>

namespace Quillomere
{

namespace
{
// Both ends belong to the range, so a single word is stored with first equal to last.
struct WordRange
{
    uint32_t first;
    uint32_t last;
};

// The words of the table in their stored order.
constexpr WordRange kTableRanges[] = {
    {0x00000000, 0x00000000}, {0x46000000, 0x46000006}, {0x46000008, 0x4600000D}, {0x46000010, 0x46000016},
    {0x46000018, 0x4600001D}, {0x4600002E, 0x46000032}, {0x4600003A, 0x4600003D}, {0x4600003F, 0x46000048},
    {0x4600004B, 0x4600005F}, {0x4600006D, 0x46000078}, {0x4600007B, 0x4600007E}, {0x46000080, 0x46000107},
    {0x4600010C, 0x4600010E}, {0x46000111, 0x46000128}, {0x4600012C, 0x4600012E}, {0x46000158, 0x4600015A},
    {0x46004000, 0x46004000}, {0x46008000, 0x4600807F}, {0x4D008000, 0x4D008000}, {0x4D008002, 0x4D008002},
    {0x4D008020, 0x4D008021}, {0x4D008028, 0x4D00802F}, {0x4D008040, 0x4D008040}, {0x4D008048, 0x4D008048},
    {0x4D00804A, 0x4D00804A}, {0x4D008050, 0x4D008051}, {0x4D008068, 0x4D008075}, {0x4D008077, 0x4D008077},
    {0x4D00807B, 0x4D008081}, {0x4D008083, 0x4D0080A3}, {0x4D0080A5, 0x4D0080AD}, {0x4D0080AF, 0x4D0080CA},
    {0x4D009001, 0x4D00900A}, {0x4D00900C, 0x4D009010}, {0x4D009014, 0x4D009018}, {0x4D00901A, 0x4D009026},
    {0x4D00902A, 0x4D00902F}, {0x4D009032, 0x4D009033}, {0x4D009038, 0x4D009044}, {0x4D009046, 0x4D00904A},
    {0x4D00904D, 0x4D00904D}, {0x4D009050, 0x4D009051}, {0x4D009054, 0x4D00905D}, {0x4D009061, 0x4D00906A},
    {0x4D00906D, 0x4D009073}, {0x4D009075, 0x4D009075}, {0x4D00A000, 0x4D00A006}, {0x4D00A008, 0x4D00A008},
    {0x4D00A00A, 0x4D00A00A}, {0x4D00A00C, 0x4D00A00C}, {0x4D00A00E, 0x4D00A00E}, {0x4D00A011, 0x4D00A013},
    {0x4D00A016, 0x4D00A016}, {0x4D00A018, 0x4D00A01C}, {0x4D00D000, 0x4D00D002}, {0x4D00D005, 0x4D00D00A},
    {0x4D00D010, 0x4D00D012}, {0x4D00E002, 0x4D00E004}, {0x4D00E007, 0x4D00E009}, {0x4D00E00B, 0x4D00E00F},
    {0x4D00E012, 0x4D00E014}, {0x4D00E018, 0x4D00E020}, {0x4D00E024, 0x4D00E02D}, {0x4D00E02F, 0x4D00E03F},
    {0x4D00F002, 0x4D00F004}, {0x4D00F007, 0x4D00F009}, {0x4D00F00B, 0x4D00F00E}, {0x4D00F011, 0x4D00F012},
    {0x4D00F014, 0x4D00F014}, {0x4D00F01D, 0x4D00F020}, {0x4D00F025, 0x4D00F025}, {0x4D00F027, 0x4D00F042},
    {0x4D010006, 0x4D01000C}, {0x4D010011, 0x4D01001A}, {0x4D01001C, 0x4D010027}, {0x4D010029, 0x4D010029},
    {0x4D01002B, 0x4D010031}, {0x57000000, 0x5700000B}, {0x5700000D, 0x57000010}, {0x57000012, 0x57000012},
    {0x57000014, 0x57000018}, {0x5700001A, 0x5700001D}, {0x57000022, 0x57000022}, {0x4D020000, 0x4D020030}};

// The repeatable words besides every 0x57 word of the table.
constexpr WordRange kRepeatableRanges[] = {
    {0x4D008020, 0x4D008020}, {0x4D008021, 0x4D008021}, {0x4D008040, 0x4D008040}, {0x4D008048, 0x4D008048},
    {0x4D008050, 0x4D008050}, {0x4D008069, 0x4D008069}, {0x4D00806A, 0x4D00806A}, {0x4D00806B, 0x4D00806B},
    {0x4D00806D, 0x4D00806D}, {0x4D008072, 0x4D008072}, {0x4D008073, 0x4D008073}, {0x4D008075, 0x4D008075},
    {0x4D00807F, 0x4D00807F}, {0x4D008083, 0x4D008083}, {0x4D008084, 0x4D008084}, {0x4D008099, 0x4D008099},
    {0x4D00809B, 0x4D00809B}, {0x4D00809C, 0x4D00809C}, {0x4D00900E, 0x4D00900E}, {0x4D00900F, 0x4D00900F},
    {0x4D009010, 0x4D009010}, {0x4D009016, 0x4D009016}, {0x4D00901D, 0x4D00901D}, {0x4D009026, 0x4D009026},
    {0x4D00903B, 0x4D009040}, {0x4D009046, 0x4D009046}, {0x4D009047, 0x4D009047}, {0x4D00904D, 0x4D00904D},
    {0x4D009051, 0x4D009051}, {0x4D009055, 0x4D009055}, {0x4D009057, 0x4D009057}, {0x4D009059, 0x4D009059},
    {0x4D00A004, 0x4D00A004}, {0x4D00A005, 0x4D00A005}, {0x4D00A006, 0x4D00A006}, {0x4D00A00A, 0x4D00A00A},
    {0x4D00A00C, 0x4D00A00C}, {0x4D00E00B, 0x4D00E00E}, {0x4D00E01D, 0x4D00E01D}, {0x4D00E01F, 0x4D00E01F},
    {0x4D00E020, 0x4D00E020}, {0x4D00E033, 0x4D00E033}, {0x4D00E035, 0x4D00E038}, {0x4D00E03A, 0x4D00E03D},
    {0x4D00F004, 0x4D00F004}, {0x4D00F009, 0x4D00F009}, {0x4D00F00C, 0x4D00F00C}, {0x4D00F00E, 0x4D00F00E},
    {0x4D00F025, 0x4D00F025}, {0x4D010006, 0x4D010006}, {0x4D01001C, 0x4D01001C}, {0x4D01001D, 0x4D01001D},
    {0x4D01001E, 0x4D01001E}, {0x4D010020, 0x4D010020}, {0x4D010021, 0x4D010021}, {0x4D010025, 0x4D010025},
    {0x4D010026, 0x4D010026}, {0x4D010027, 0x4D010027}, {0x4D010029, 0x4D010029}};

// The group bits of a word's family; bit 0 is added for the repeatable ones.
uint8_t GroupBits(uint32_t word)
{
    // Shifting out the low 12 bits leaves the family: 0x4D008020 gives 0x4D008 and so 4. Words of
    // the 0x57 family, the 0x4D00D and 0x4D020 groups and word 0 get no group bit.
    switch (word >> 12)
    {
    case 0x4D008:
        return 4;
    case 0x4D009:
        return 8;
    case 0x4D00A:
        return 16;
    case 0x4D00E:
        return 32;
    case 0x4D00F:
        return 128;
    case 0x4D010:
        return 64;
    default:
        return (word >> 24) == 0x46 ? 2 : 0;
    }
}

bool Repeatable(uint32_t word)
{
    // This accepts the whole 0x57 family, but BuildWordTable asks only about words in its ranges.
    // 0x5700000C is not among them, so it never gets an entry or becomes the repeat command.
    if ((word >> 24) == 0x57)
        return true;
    for (const WordRange& r : kRepeatableRanges)
        if (word >= r.first && word <= r.last)
            return true;
    return false;
}

std::array<CommandWordEntry, kCommandWordTableLength> BuildWordTable()
{
    std::array<CommandWordEntry, kCommandWordTableLength> table{};
    size_t n = 0;
    // The ranges are unrolled in order until they or the table run out. 0x4D008020 gets flags 4 |
    // 1 = 5, 0x4D008028 gets 4, and 0x57000000 gets just 1.
    for (const WordRange& r : kTableRanges)
        for (uint32_t w = r.first; w <= r.last && n < table.size(); ++w)
            table[n++] = {w, static_cast<uint8_t>(GroupBits(w) | (Repeatable(w) ? 1 : 0))};
    return table;
}
} // namespace

bool IsPointerCommand(int32_t word)
{
    return word == 0x46000032 || (word >= 0x46000110 && word <= 0x4600011F);
}

const std::array<CommandWordEntry, kCommandWordTableLength>& CommandWordTable()
{
    // Built on the first call and shared by all later ones, so the returned reference stays valid.
    static const std::array<CommandWordEntry, kCommandWordTableLength> table = BuildWordTable();
    return table;
}

EngineCommands::EngineCommands(EngineState& state) : m_state(state)
{
    // The hooks capture this, so the object must stay where it is while joined to the state. The
    // queue stage passes value 0, which lets QueueCommand fill in the default step for movement
    // commands.
    state.stages.pollInput = [this] { PollInput(); };
    state.stages.drainCommands = [this] { return DrainCommands(nullptr); };
    state.stages.queueCommand = [this](int32_t word) { QueueCommand(word, 0); };
    state.services.queueCommandValue = [this](int32_t word, int16_t value) { QueueCommand(word, value); };
    state.services.dispatchCommand = [this](int16_t code) { DispatchCommand(code); };
}

EngineCommands::~EngineCommands()
{
    // The hooks point at this object and must not outlive it. The state is written here, so it has
    // to be destroyed after this object.
    m_state.stages.pollInput = nullptr;
    m_state.stages.drainCommands = nullptr;
    m_state.stages.queueCommand = nullptr;
    m_state.services.queueCommandValue = nullptr;
    m_state.services.dispatchCommand = nullptr;
}

void EngineCommands::SetSystemCommand(int16_t code, SystemCommand handler)
{
    // A code outside 0 to 351 is ignored without notice. An empty handler turns its code into a
    // no-op, since DispatchCommand tests the handler before calling it.
    if (code >= 0 && code < kSystemCommandCount)
        m_systemCommands[static_cast<size_t>(code)] = std::move(handler);
}

void EngineCommands::SetCommandProgram(uint32_t n, EAddr program)
{
    if (n < m_programs.size())
        m_programs[n] = program;
}

bool EngineCommands::QueueCommand(int32_t word, int16_t value)
{
    // A full ring would look empty after one more entry and lose everything queued: refuse the command.
    uint32_t next = (m_write + 1) % kCommandRingLength;
    // One slot always stays unused, so at most 1023 commands wait at once. The refusal comes
    // before the pick and the repeat mark, so a refused command leaves m_pickedFacet and m_repeat
    // as they were.
    if (next == m_read)
        return false;
    if (IsPointerCommand(word))
    {
        // The pick is made when the command is queued, not when it is drained, and replaces the
        // caller's value. There is one m_pickedFacet for the whole ring, so it belongs to the
        // pointer command queued last, while each entry keeps its own object.
        const PickResult pick = PickUnderPointer();
        value = pick.object;
        m_pickedFacet = pick.facet;
    }
    else if (word >= 0x46000008 && word < 0x46000018 && value == 0)
        value = static_cast<int16_t>(std::min<int32_t>(m_defaultStep, kMaxDefaultStep));
    m_ring[m_write] = {word, value};
    m_write = next;
    MarkRepeatCommand(word, value);
    return true;
}

void EngineCommands::MarkRepeatCommand(int32_t word, int16_t value)
{
    // A word missing from the table leaves the old repeat command in place. No 0x46 word is marked
    // repeatable, so queueing kRepeatCommandWord itself cannot overwrite the command it refers to.
    for (const CommandWordEntry& e : CommandWordTable())
        if (e.word == static_cast<uint32_t>(word))
        {
            if (e.flags & 1)
                m_repeat = {word, value};
            return;
        }
}

void EngineCommands::Record(int32_t word)
{
    for (uint32_t i = 0; i < m_cStatistics; ++i)
        if (m_statistics[i].first == word)
        {
            ++m_statistics[i].second;
            return;
        }
    // Once 1024 different words are listed, new words go uncounted while the listed ones keep
    // counting.
    if (m_cStatistics < kCommandStatisticsLength)
        m_statistics[m_cStatistics++] = {word, 1};
}

int32_t EngineCommands::StatisticsCount(int32_t word) const
{
    for (uint32_t i = 0; i < m_cStatistics; ++i)
        if (m_statistics[i].first == word)
            return m_statistics[i].second;
    return 0;
}

int32_t EngineCommands::DrainCommands(const std::function<void(int32_t word)>& callback)
{
    m_frameResult = 0;
    while (m_read != m_write)
    {
        // The entry is copied and the read index moved on before anything runs, so a handler may
        // queue more commands or discard the pending ones. What it queues lands behind any end
        // marker already waiting and then stays for the next drain; without a marker it runs in
        // this loop.
        EngineCommand c = m_ring[m_read];
        m_read = (m_read + 1) % kCommandRingLength;
        m_current = c.word;
        // The marker is consumed here, and entries behind it stay in the ring.
        if (c.word == 0)
            break;
        if ((c.word & 0xFFFF0000) == kEngineCommandFamily)
        {
            // The value is visible through CurrentValue() only during the dispatch. Resetting it
            // afterwards makes a later direct DispatchCommand see 0 instead of a stale value.
            m_currentValue = c.value;
            DispatchCommand(static_cast<int16_t>(c.word & 0xFFFF));
            m_currentValue = 0;
            continue;
        }
        // Engine-family words are counted inside DispatchCommand, so only the other words are
        // counted here.
        Record(c.word);
        if (callback)
        {
            // The callback may reach SetFrameResult, so the result is put back after it. The
            // service's eventCallback below has no such guard and can change the result.
            int32_t kept = m_frameResult;
            callback(c.word);
            m_frameResult = kept;
        }
        else if (m_state.services.eventCallback)
            m_state.services.eventCallback(c.word);
    }
    return m_frameResult;
}

void EngineCommands::DispatchCommand(int16_t code)
{
    // The bare code replaces the full word the drain stored, with its sign extended: 0x46000032
    // becomes 0x32, and code 0x8005 reads as -32763.
    m_current = code;
    const uint16_t u = static_cast<uint16_t>(code);
    Record(kEngineCommandFamily | u);
    // The unsigned form u selects the range. 0x8000 to 0x807F run programs, 0x4000 to 0x7FFF set a
    // marker (0x4205 sets marker 2 to 5, 0x42FF sets it to -1), 0xE000 and up are events, and 0 to
    // 351 call handlers. Any other code is counted but does nothing.
    if ((u & 0xF000) == 0x8000)
    {
        // The range test comes before the index, so 0x8080 gives a null program instead of
        // wrapping round to program 0.
        EAddr program = (u & 0x7FFF) <= 0x7F ? m_programs[u & 0x7F] : kNullAddr;
        if (program != kNullAddr && m_state.services.runProgram)
            m_state.services.runProgram(program);
    }
    else if ((u & 0xC000) == 0x4000)
        m_state.SetMarker((u >> 8) & 0x3F, static_cast<int8_t>(u & 0xFF));
    else if (u >= 0xE000)
    {
        // Events go out as full words, such as 0x4600E001, and reach the service's callback even
        // when DrainCommands was given one of its own.
        if (m_state.services.eventCallback)
            m_state.services.eventCallback(kEngineCommandFamily | u);
    }
    else if (code >= 0 && code < kSystemCommandCount && m_systemCommands[static_cast<size_t>(code)])
        m_systemCommands[static_cast<size_t>(code)](code);
}

} // namespace Quillomere
