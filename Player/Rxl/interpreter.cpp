// The RXL interpreter: machine, stacks, pops with their conversions, code areas, the dispatch loop and the
// frame's program run.
#include "Rxl/interpreter.h"

#include "Engine/bytes.h"
#include "Rxl/ddeclient.h"
#include "Rxl/dialogfunctions.h"
#include "Rxl/filefunctions.h"
#include "Rxl/floatfunctions.h"
#include "Rxl/lightfunctions.h"
#include "Rxl/loadfunctions.h"
#include "Rxl/motionfunctions.h"
#include "Rxl/objectfunctions.h"
#include "Rxl/operators.h"
#include "Rxl/palettefunctions.h"
#include "Rxl/placementfunctions.h"
#include "Rxl/pointerfunctions.h"
#include "Rxl/shapefunctions.h"
#include "Rxl/shapetablefunctions.h"
#include "Rxl/shellexecute.h"
#include "Rxl/soundfunctions.h"
#include "Rxl/spinfunctions.h"
#include "Rxl/statefunctions.h"
#include "Rxl/stringfunctions.h"
#include "Rxl/versionfunctions.h"
#include "Rxl/viewfunctions.h"
#include "Rxl/windowfunctions.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <new>

namespace Quillomere
{

namespace
{

// Stands in every table entry that has no handler, so the dispatch loop can call an entry without
// testing it for null.
void BadOpcode(RxlInterpreter& rxl)
{
    rxl.Fail(RxlStatus::kBadOpcode);
}

float PayloadFloat(int32_t payload)
{
    // Reinterprets the bits and converts nothing: payload 0x3F800000 is 1.0.
    return std::bit_cast<float>(payload);
}

// The reference rule works one way: a wanted reference accepts the plain type, but a wanted plain
// type does not accept a reference.
bool PassesAs(int16_t wanted, int16_t type)
{
    return wanted == type || wanted == RxlTypes::kAny ||
           ((wanted & RxlTypes::kReference) && wanted == (type | RxlTypes::kReference));
}

} // namespace

// The stacks are engine cells in the arena that compiled code reads as little-endian words through
// references; the interpreter reaches them as native arrays, which is the same on the little-endian hosts the
// player runs on.
static_assert(std::endian::native == std::endian::little);

// With a null stacks address the interpreter allocates the block and owns it; otherwise the block
// is the caller's and must outlive the interpreter, because the machine keeps pointers into it.
RxlInterpreter::RxlInterpreter(EngineArena& arena, RxlEngineLink& link, EAddr stacks)
    : m_arena(arena), m_link(link), m_stacks(stacks)
{
    if (!m_stacks)
    {
        m_stacks = EngineAlloc(m_arena, kStackBlockBytes);
        m_ownsStacks = true;
    }
    uint8_t* block = m_arena.Span(m_stacks, kStackBlockBytes);
    if (!block)
        throw std::bad_alloc();
    m_machine.valueTypes = reinterpret_cast<int16_t*>(block + kValueTypesOffset);
    m_machine.values = reinterpret_cast<int32_t*>(block + kValuesOffset);
    m_machine.returnStack = reinterpret_cast<int32_t*>(block + kReturnStackOffset);
    // The fill has to come before the registrations, since it would wipe out the handlers they
    // enter. If two of them set the same opcode, the later one stands.
    m_handlers.fill(&BadOpcode);
    m_collected.reserve(RxlPrograms::kMaxObjects);
    m_walk.reserve(256);
    RegisterRxlControlHandlers(*this);
    RegisterRxlOperators(*this);
    RegisterRxlStateFunctions(*this);
    RegisterRxlObjectFunctions(*this);
    RegisterRxlPlacementFunctions(*this);
    RegisterRxlMotionFunctions(*this);
    RegisterRxlSpinFunctions(*this);
    RegisterRxlShapeTableFunctions(*this);
    RegisterRxlViewFunctions(*this);
    RegisterRxlStringFunctions(*this);
    RegisterRxlFileFunctions(*this);
    RegisterRxlShellExecute(*this);
    RegisterRxlDdeFunctions(*this);
    RegisterRxlLoadFunctions(*this);
    RegisterRxlPaletteFunctions(*this);
    RegisterRxlSoundFunctions(*this);
    RegisterRxlLightFunctions(*this);
    RegisterRxlFloatFunctions(*this);
    RegisterRxlShapeFunctions(*this);
    RegisterRxlVersionFunctions(*this);
    RegisterRxlDialogFunctions(*this);
    RegisterRxlPointerFunctions(*this);
    RegisterRxlWindowFunctions(*this);
}

RxlInterpreter::~RxlInterpreter()
{
    // A block passed in by the caller is left for the caller to free.
    if (m_ownsStacks)
        EngineFree(m_arena, m_stacks);
}

void RxlInterpreter::SetHandler(uint16_t opcode, RxlHandler handler) noexcept
{
    // An opcode outside the table is ignored, and a null handler puts BadOpcode back, so the table
    // holds no null.
    if (opcode < RxlOp::kOpcodeCount)
        m_handlers[opcode] = handler ? handler : &BadOpcode;
}

void RxlInterpreter::SetExtension(uint8_t slot, RxlHandler handler) noexcept
{
    // Null is allowed here, unlike in the opcode table: Interpret then offers the slot to the
    // link.
    m_extensions[slot] = handler;
}

// --- the value stack
// -------------------------------------------------------------------------------------------

void RxlInterpreter::PushTyped(int16_t type, int32_t value) noexcept
{
    // The depth grows even when there is no place for the value, which is then dropped. That lets
    // the dispatch loop see the overflow after the handler returns, without a write past the
    // arrays.
    RxlMachine& m = m_machine;
    if (m.valueDepth >= 0 && m.valueDepth < RxlMachine::kStackPlaces)
    {
        m.valueTypes[m.valueDepth] = type;
        m.values[m.valueDepth] = value;
    }
    ++m.valueDepth;
}

RxlValue RxlInterpreter::Pop() noexcept
{
    RxlMachine& m = m_machine;
    --m.valueDepth;
    // Popping an empty stack gives a default value and leaves the depth at -1, where further pops
    // hold it. A depth beyond the top place also gives the default value, because nothing was
    // stored there.
    if (m.valueDepth < 0 || m.valueDepth >= RxlMachine::kStackPlaces)
    {
        if (m.valueDepth < -1)
            m.valueDepth = -1; // one below is enough for the check to report it
        return {};
    }
    return {m.valueTypes[m.valueDepth], m.values[m.valueDepth]};
}

bool RxlInterpreter::Has(int n) const noexcept
{
    // n counts down from the top, 0 being the topmost value. With a depth of 3, n = 2 is place 0,
    // and n = 3 gives -1 and is refused.
    const int at = m_machine.valueDepth - 1 - n;
    return at >= 0 && at < RxlMachine::kStackPlaces;
}

RxlValue RxlInterpreter::Get(int n) const noexcept
{
    if (!Has(n))
        return {};
    const size_t at = static_cast<size_t>(m_machine.valueDepth - 1 - n);
    return {m_machine.valueTypes[at], m_machine.values[at]};
}

void RxlInterpreter::Set(int n, RxlValue value) noexcept
{
    // A missing place is passed over without failing the program; Get likewise answers with a
    // default value.
    if (!Has(n))
        return;
    const size_t at = static_cast<size_t>(m_machine.valueDepth - 1 - n);
    m_machine.valueTypes[at] = value.type;
    m_machine.values[at] = value.payload;
}

int32_t RxlInterpreter::PopAs(int16_t wanted) noexcept
{
    const RxlValue v = Pop();
    if (PassesAs(wanted, v.type))
        return v.payload;
    // Fixed-point values carry 16 fraction bits. The shift rounds down: 163840 (2.5) gives 2, and
    // -32768 (-0.5) gives -1.
    if (wanted == RxlTypes::kInteger && v.type == RxlTypes::kFixed)
        return v.payload >> 16;
    // The shift is done unsigned and keeps the integer's low 16 bits, so 65537 becomes 65536,
    // which is 1.0.
    if (wanted == RxlTypes::kFixed && v.type == RxlTypes::kInteger)
        return static_cast<int32_t>(static_cast<uint32_t>(v.payload) << 16);
    if (wanted == RxlTypes::kInteger && v.type == RxlTypes::kFloat)
        return RxlTruncate(PayloadFloat(v.payload));
    if (wanted == RxlTypes::kFixed && v.type == RxlTypes::kFloat)
        return RxlTruncate(static_cast<double>(PayloadFloat(v.payload)) * 65536.0);
    // The raw payload is still returned after the failure, so a caller that uses it as an index or
    // address has to check Running first.
    Fail(RxlStatus::kTypeMismatch);
    return v.payload;
}

float RxlInterpreter::PopFloat(int16_t wanted) noexcept
{
    const RxlValue v = Pop();
    if (PassesAs(wanted, v.type))
        return PayloadFloat(v.payload);
    // Conversions apply when a plain float is wanted. The integer 3 becomes 3.0, and the
    // fixed-point payload 98304 becomes 98304 / 65536 = 1.5.
    if (wanted == RxlTypes::kFloat && v.type == RxlTypes::kInteger)
        return static_cast<float>(v.payload);
    if (wanted == RxlTypes::kFloat && v.type == RxlTypes::kFixed)
        return static_cast<float>(v.payload / 65536.0);
    Fail(RxlStatus::kTypeMismatch);
    return PayloadFloat(v.payload);
}

EAddr RxlInterpreter::PopPointer(int16_t wanted) noexcept
{
    const RxlValue v = Pop();
    // Setting the unsigned bit on both sides makes signed and unsigned variants compare equal. A
    // reference and its plain type match in either direction, unlike in PassesAs. A zero payload
    // passes with any type, so the integer 0 serves as a null pointer.
    const int16_t w = static_cast<int16_t>(wanted | RxlTypes::kUnsigned);
    const int16_t t = static_cast<int16_t>(v.type | RxlTypes::kUnsigned);
    if (w == t || w == (t | RxlTypes::kReference) || (w | RxlTypes::kReference) == t ||
        wanted == RxlTypes::kAny || v.payload == 0)
        return static_cast<EAddr>(v.payload);
    Fail(RxlStatus::kTypeMismatch);
    // Null is returned here, not the payload as in PopAs, so a mismatched value cannot be followed
    // as an address.
    return kNullAddr;
}

// --- the return stack
// ------------------------------------------------------------------------------------------

bool RxlInterpreter::PushReturn(int32_t entry) noexcept
{
    RxlMachine& m = m_machine;
    // The bound is checked at the push itself, while overflow of the value stack is found by the
    // dispatch loop after the handler.
    if (m.returnDepth >= RxlMachine::kStackPlaces)
    {
        Fail(RxlStatus::kReturnOverflow);
        return false;
    }
    m.returnStack[m.returnDepth++] = entry;
    return true;
}

bool RxlInterpreter::PopReturn(int32_t& entry) noexcept
{
    RxlMachine& m = m_machine;
    if (m.returnDepth <= 0)
    {
        Fail(RxlStatus::kReturnUnderflow);
        return false;
    }
    entry = m.returnStack[--m.returnDepth];
    return true;
}

// --- code areas and operands
// -----------------------------------------------------------------------------------

const RxlInterpreter::CodeArea* RxlInterpreter::AreaHolding(EAddr addr, uint32_t cb) const noexcept
{
    // An address below the area wraps to a huge difference, so one comparison tests both ends. The
    // length is compared with what remains, which avoids overflow in addr + cb. With lo 1000 and
    // cb 20, address 1016 has 4 bytes left: a 4-byte read passes and a 5-byte read does not. The
    // current area is tried first, as it usually holds the pc.
    if (m_pCurrent && addr - m_pCurrent->lo < m_pCurrent->cb &&
        cb <= m_pCurrent->cb - (addr - m_pCurrent->lo))
        return m_pCurrent;
    for (int i = 0; i < m_areaCount; ++i)
    {
        const CodeArea& area = m_areas[static_cast<size_t>(i)];
        if (addr - area.lo < area.cb && cb <= area.cb - (addr - area.lo))
            return &area;
    }
    return nullptr;
}

uint8_t* RxlInterpreter::CodeBytes(EAddr addr, uint32_t cb) noexcept
{
    // A request for no bytes is checked as one byte, so its address must still lie inside an area.
    const CodeArea* area = AreaHolding(addr, cb == 0 ? 1 : cb);
    return area ? area->host + (addr - area->lo) : nullptr;
}

uint8_t* RxlInterpreter::DataBytes(EAddr addr, uint32_t cb) noexcept
{
    if (addr == kNullAddr)
        return nullptr;
    // Data may lie anywhere the arena gives a span for; code access is limited to the areas
    // entered for this run.
    return m_arena.Span(addr, cb);
}

bool RxlInterpreter::EnterChunk(EAddr chunk) noexcept
{
    // The length sits in the head, so the 4 head bytes are checked before it is read. It is a
    // 16-bit count that includes the head: less than 4 is refused, and an area is at most 65535
    // bytes long.
    const uint8_t* head = m_arena.Span(chunk, 4);
    if (!head)
        return false;
    const uint32_t cb = LoadU16(head + 2);
    uint8_t* host = m_arena.Span(chunk, cb);
    if (!host || cb < 4)
        return false;
    // Entering a chunk again succeeds without using another table place, so repeated calls into
    // one chunk do not fill the table.
    for (int i = 0; i < m_areaCount; ++i)
        if (m_areas[static_cast<size_t>(i)].lo == chunk)
            return true;
    if (m_areaCount == kMaxAreas)
        return false;
    m_areas[static_cast<size_t>(m_areaCount++)] = {chunk, cb, host};
    return true;
}

void RxlInterpreter::ContinueAt(EAddr addr) noexcept
{
    // The area and the pc change together, and only when the address lies in an entered area;
    // otherwise both stay as they were and the run fails.
    const CodeArea* area = AreaHolding(addr, 1);
    if (!area)
    {
        Fail(RxlStatus::kBadOpcode);
        return;
    }
    m_pCurrent = area;
    m_machine.pc = addr;
}

bool RxlInterpreter::ReadU8(uint8_t& value) noexcept
{
    // The bytes are checked before the pc moves, so a failed read leaves the pc at the operand
    // that could not be read. ReadU16 and ReadI32 work the same way.
    const uint8_t* p = CodeBytes(m_machine.pc, 1);
    if (!p)
    {
        Fail(RxlStatus::kBadOpcode);
        return false;
    }
    value = *p;
    m_machine.pc += 1;
    return true;
}

bool RxlInterpreter::ReadU16(uint16_t& value) noexcept
{
    const uint8_t* p = CodeBytes(m_machine.pc, 2);
    if (!p)
    {
        Fail(RxlStatus::kBadOpcode);
        return false;
    }
    value = LoadU16(p);
    m_machine.pc += 2;
    return true;
}

bool RxlInterpreter::ReadI16(int16_t& value) noexcept
{
    uint16_t u = 0;
    if (!ReadU16(u))
        return false;
    value = static_cast<int16_t>(u);
    return true;
}

bool RxlInterpreter::ReadI32(int32_t& value) noexcept
{
    const uint8_t* p = CodeBytes(m_machine.pc, 4);
    if (!p)
    {
        Fail(RxlStatus::kBadOpcode);
        return false;
    }
    value = LoadI32(p);
    m_machine.pc += 4;
    return true;
}

void RxlInterpreter::JumpByOperand() noexcept
{
    int16_t offset = 0;
    // Reading the operand has already moved the pc past it, so the offset counts from the
    // following byte. An operand at 100 with the value -6 gives 102 - 6 = 96.
    if (!ReadI16(offset))
        return;
    // The target need not be checked here: the next fetch refuses a pc outside the code area.
    m_machine.pc += static_cast<uint32_t>(static_cast<int32_t>(offset));
    CountStep();
}

void RxlInterpreter::CountStep() noexcept
{
    // The old value is tested, so a budget of 2 is seen as 2, 1 and 0, and the third step pumps
    // messages. The budget is then refilled, and the program goes on unless the break keys are
    // held.
    const int32_t v = m_machine.stepBudget;
    m_machine.stepBudget = v - 1;
    if (v != 0)
        return;
    m_link.PumpMessages();
    m_machine.stepBudget = RxlMachine::kStepBudget;
    if (m_link.BreakKeysDown())
        Fail(RxlStatus::kBrokenOff);
}

void RxlInterpreter::ReturnFromCall() noexcept
{
    RxlMachine& m = m_machine;
    // A call's return data is three entries. Checking for all of them first means that none of the
    // pops below can fail halfway through the restore.
    if (m.returnDepth < 3)
    {
        Fail(RxlStatus::kReturnUnderflow);
        return;
    }
    // This drops whatever the called code left on the value stack. It must use the frame base
    // before the caller's is restored below.
    m.valueDepth = m.frameBase;
    int32_t address = 0;
    int32_t frameBase = 0;
    int32_t variableArea = 0;
    PopReturn(address);
    PopReturn(frameBase);
    PopReturn(variableArea);
    m.frameBase = static_cast<int16_t>(frameBase);
    m.variableArea = static_cast<EAddr>(variableArea);
    ContinueAt(static_cast<EAddr>(address));
    // Loop counters share the return stack, so a world's byte code can make up a return entry that leads back
    // into its own code without a call; counting every return keeps such a loop inside the step budget.
    CountStep();
}

void RxlInterpreter::EndProgram() noexcept
{
    m_machine.status = RxlStatus::kEnded;
    // Ending normally clears the resume offset in the program's own code. Interpret does the same
    // for the other endings; if no resume point lies in an entered area, nothing is written.
    if (uint8_t* offset = CodeBytes(m_machine.resumePoint, 4))
        StoreI32(offset, 0);
}

// --- runs
// ------------------------------------------------------------------------------------------------------

void RxlInterpreter::ResetMachine() noexcept
{
    // The current area points into the area table, so both are cleared together. The object, the
    // program kind and the status are left alone, because RunObjectProgram sets the first two
    // before it gets here.
    RxlMachine& m = m_machine;
    m.valueDepth = 0;
    m.returnDepth = 0;
    m.frameBase = 0;
    m.variableArea = kNullAddr;
    m.resumePoint = kNullAddr;
    m_areaCount = 0;
    m_pCurrent = nullptr;
}

int16_t RxlInterpreter::RunProgram(EAddr chunk, uint32_t codeOffset)
{
    ResetMachine();
    if (!EnterChunk(chunk))
        return m_machine.status = RxlStatus::kBadOpcode;
    // The offset skips the chunk's head: RunObjectPrograms passes 4 for a main program and 6 for
    // one with a mask word.
    return Interpret(chunk + codeOffset);
}

int16_t RxlInterpreter::Interpret(EAddr code)
{
    RxlMachine& m = m_machine;
    // The status is set before ContinueAt, so that a bad start address can still fail the run; the
    // loop is then not entered.
    m.status = RxlStatus::kRunning;
    m.stepBudget = RxlMachine::kStepBudget;
    ContinueAt(code);
    while (m.status > 0)
    {
        m.instructionStart = m.pc;
        uint8_t b = 0;
        if (!ReadU8(b))
            break;
        if (b == RxlOp::kExtensionPrefix)
        {
            uint8_t slot = 0;
            if (!ReadU8(slot))
                break;
            // A handler installed with SetExtension goes before the link; the opcode is bad when
            // the slot has no handler and the link does not take the call.
            if (const RxlHandler handler = m_extensions[slot])
                handler(*this);
            else if (!m_link.CallExtension(slot))
                Fail(RxlStatus::kBadOpcode);
        }
        else
        {
            uint32_t opcode = b;
            if (b >= RxlOp::kFirstPrefix)
            {
                uint8_t low = 0;
                if (!ReadU8(low))
                    break;
                // Opcodes that do not fit in one byte use a prefix and a low byte. Prefix 252
                // followed by 128 gives 1 * 256 + 128 = 384, which is Open in the file functions.
                opcode = (b - 251u) * 256u + low;
            }
            if (opcode < RxlOp::kOpcodeCount)
                m_handlers[opcode](*this);
            else
                Fail(RxlStatus::kBadOpcode);
        }
        // Checked once after each instruction, so a handler may go past the limit and come back.
        // Filling the very last place already counts as overflow. Both tests replace the status
        // that the handler left.
        if (m.valueDepth > RxlMachine::kStackPlaces - 1)
            m.status = RxlStatus::kValueOverflow;
        if (m.valueDepth < 0)
            m.status = RxlStatus::kValueUnderflow;
    }
    if (m.status != RxlStatus::kEnded)
        if (uint8_t* offset = CodeBytes(m.resumePoint, 4))
            StoreI32(offset, 0);
    // The depth counted past the ends while reporting; leave it inside the stack for whoever reads it next.
    m.valueDepth = std::clamp(m.valueDepth, 0, RxlMachine::kStackPlaces);
    return m.status;
}

int16_t RxlInterpreter::RunObjectProgram(uint16_t object, int kind, uint32_t codeOffset)
{
    // Both are set before the run, since handlers may ask which object and program they are
    // running in, and ResetMachine keeps them.
    m_machine.currentObject = object;
    m_machine.programKind = static_cast<int16_t>(kind);
    return RunProgram(m_link.SubRecord(object, kind), codeOffset);
}

void RxlInterpreter::CollectChain(int32_t first)
{
    // Depth first, parents before children, without recursion: the walk stack holds the next sibling to visit
    // at each level.
    m_walk.clear();
    m_walk.push_back(first);
    while (!m_walk.empty())
    {
        const int32_t n = m_walk.back();
        // A negative number ends a chain of siblings, and the level is dropped. Once the list is
        // full, every remaining level is dropped the same way.
        if (n < 0 || m_collected.size() >= RxlPrograms::kMaxObjects)
        {
            m_walk.pop_back();
            continue;
        }
        const uint16_t object = static_cast<uint16_t>(n);
        // The sibling is stored before the child level is pushed, because back() would then be the
        // child's entry. If object 1 has child 2 and sibling 3, the order is 1, 2, 3.
        m_walk.back() = m_link.NextSibling(object);
        // A killed object is left out with all its descendants, as its child is not pushed; its
        // sibling is already stored, so the walk goes on there.
        if (m_link.StateWord(object) & RxlPrograms::kStateSubtreeKilled)
            continue;
        m_collected.push_back(object);
        if (m_walk.size() < RxlPrograms::kMaxObjects)
            m_walk.push_back(m_link.FirstChild(object));
    }
}

int16_t RxlInterpreter::RunObjectPrograms(uint16_t root)
{
    using namespace RxlPrograms;
    // The whole list is made before any program runs, so changes to the tree take effect in the
    // next call. The root's siblings come before its children, and the root itself is not added
    // here.
    m_collected.clear();
    CollectChain(m_link.NextSibling(root));
    CollectChain(m_link.FirstChild(root));

    int16_t result = RxlStatus::kEnded;
    const auto present = [&](uint16_t object) { return m_link.HighestSubRecord(object) >= 0; };
    for (const uint16_t object : m_collected)
    {
        // Earlier programs may have removed or stopped this object since the list was made, so its
        // state is read again now.
        if (!present(object) || m_link.HighestSubRecord(object) < kMain ||
            (m_link.StateWord(object) & kStateProgramsStopped))
            continue;

        // An object without a main program counts as ended, which lets its trigger and event
        // programs run.
        result = m_link.SubRecord(object, kMain) ? RunObjectProgram(object, kMain, 4) : RxlStatus::kEnded;
        // The collected numbers belong to the old world, so nothing more may be done with them.
        if (result == RxlStatus::kWorldReplaced)
            return result;
        if (!present(object))
            continue;

        // The trigger and event programs run when their mask meets the word, or again while their last run
        // executed a resume instruction.
        const auto runMasked = [&](int kind, uint32_t word, uint32_t againBit)
        {
            const uint32_t flags = m_link.FlagsWord(object);
            // Requiring kEnded means that a main program that failed also holds back this object's
            // trigger and event programs, and a failed trigger program holds back the event
            // program.
            if (!(word != 0 || (flags & againBit)) || result != RxlStatus::kEnded ||
                m_link.HighestSubRecord(object) < kind)
                return false;
            const EAddr chunk = m_link.SubRecord(object, kind);
            const uint8_t* mask = chunk ? m_arena.Span(chunk, 6) : nullptr;
            // The mask follows the 4-byte head, which is why this code starts at 6. A word of 5
            // meets a mask of 4, since they share a bit, but not a mask of 2. With the again bit
            // set the mask is not asked.
            if (!mask || !((flags & againBit) || (LoadU16(mask + 4) & word)))
                return false;
            // The bit is set before the run and taken away afterwards if no resume point was set,
            // so a program that set one runs again in the next frame. The flags are read afresh
            // for the clearing, because the program may have changed them.
            m_link.SetFlagsWord(object, flags | againBit);
            result = RunObjectProgram(object, kind, 6);
            if (result != RxlStatus::kWorldReplaced && m_machine.resumePoint == kNullAddr && present(object))
                m_link.SetFlagsWord(object, m_link.FlagsWord(object) & ~againBit);
            return true;
        };
        runMasked(kTrigger, m_link.TriggerWord(object), kFlagsTriggerAgain);
        if (result == RxlStatus::kWorldReplaced)
            return result;
        if (!present(object))
            continue;
        // The event word is one for the whole frame, while the trigger word above is asked for per
        // object.
        runMasked(kEvent, m_link.FrameEventWord(), kFlagsEventAgain);
        if (result == RxlStatus::kWorldReplaced)
            return result;
    }
    // This is the status of the last object handled; a failure in an earlier object does not stop
    // the loop and is overwritten by the next object that is not skipped.
    return result;
}

} // namespace Quillomere
