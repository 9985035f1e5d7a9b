// The RXL interpreter: the machine state, the value and return stacks, the dispatch loop with its step
// budget, control flow, procedures, suspension and resumption, and the frame's run of every object's
// programs.
#pragma once

#include "Engine/arena.h"
#include "Rxl/bytecode.h"
#include "Rxl/enginelink.h"
#include "Rxl/values.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Quillomere
{

class RxlInterpreter;

// An opcode handler: reads its operands at pc, pops its arguments (the last one first), pushes its results
// and reports a failure by setting the status.
using RxlHandler = void (*)(RxlInterpreter&);

// Sub-record types of the programs, and the object bits the frame run reads.
namespace RxlPrograms
{
inline constexpr int kMain = 6;
inline constexpr int kTrigger = 8;
inline constexpr int kEvent = 9;
inline constexpr uint32_t kStateSubtreeKilled = 0x20000000;
inline constexpr uint32_t kStateProgramsStopped = 0x400000;
inline constexpr uint32_t kFlagsTriggerAgain = 0x10000;
inline constexpr uint32_t kFlagsEventAgain = 0x8000;
inline constexpr uint16_t kMaxObjects = 32700;
} // namespace RxlPrograms

// The machine's state; programs see it only through the instructions.
struct RxlMachine
{
    static constexpr int kStackPlaces = 64;
    static constexpr int32_t kStepBudget = 10000;

    int16_t status = RxlStatus::kEnded;
    EAddr pc = kNullAddr;
    EAddr instructionStart = kNullAddr;
    int32_t stepBudget = kStepBudget;
    // The stacks live in an arena block (types at +0, payloads at +128, return entries at +384), so that the
    // parameter references of procedures can name the cells; these point at it.
    int16_t* valueTypes = nullptr;
    int32_t* values = nullptr;
    // Counts past the stack's ends while an instruction runs, so that the check after it reports the fault;
    // the places themselves are never written outside the stack.
    int valueDepth = 0;
    int32_t* returnStack = nullptr;
    int returnDepth = 0;
    int16_t frameBase = 0;
    EAddr variableArea = kNullAddr;
    EAddr resumePoint = kNullAddr;
    uint16_t currentObject = 0;
    int16_t programKind = RxlPrograms::kMain;
};

class RxlInterpreter
{
public:
    static constexpr uint32_t kValueTypesOffset = 0;
    static constexpr uint32_t kValuesOffset = 128;
    static constexpr uint32_t kReturnStackOffset = 384;
    static constexpr uint32_t kStackBlockBytes = 640;

    // A machine with the language's own instructions and operators in its table; the library families enter
    // theirs with SetHandler.
    // stacks: an arena block of kStackBlockBytes for the value and return stacks, or null to allocate one.
    RxlInterpreter(EngineArena& arena, RxlEngineLink& link, EAddr stacks = kNullAddr);
    ~RxlInterpreter();
    RxlInterpreter(const RxlInterpreter&) = delete;
    RxlInterpreter& operator=(const RxlInterpreter&) = delete;

    // The opcode table (832 entries, the empty ones stop with -14) and the 256 extension slots of add-ins.
    void SetHandler(uint16_t opcode, RxlHandler handler) noexcept;
    void SetExtension(uint8_t slot, RxlHandler handler) noexcept; // null empties the slot
    RxlHandler Extension(uint8_t slot) const noexcept { return m_extensions[slot]; }

    // Runs the programs of the frame: main, trigger and event programs of every object below and beside the
    // root (not of the root itself). Returns the last program's status.
    int16_t RunObjectPrograms(uint16_t root);
    // Runs one program on an empty machine: the byte code from chunk + codeOffset, inside the chunk.
    int16_t RunProgram(EAddr chunk, uint32_t codeOffset);
    // The dispatch loop from code, which must lie in a code area the run has entered. Returns the final
    // status.
    int16_t Interpret(EAddr code);
    // The world's program reset of one program chunk (main program: codeOffset 4): resume offsets to 0,
    // variables cleared, init blocks run again behind a defvar block (else their flags cleared), walking the
    // program by instruction lengths up to the first end.
    void ResetProgram(EAddr chunk, uint32_t codeOffset);

    RxlMachine& Machine() noexcept { return m_machine; }
    const RxlMachine& Machine() const noexcept { return m_machine; }
    EngineArena& Arena() noexcept { return m_arena; }
    RxlEngineLink& Link() noexcept { return m_link; }
    int16_t Status() const noexcept { return m_machine.status; }
    void Fail(int16_t status) noexcept { m_machine.status = status; }
    bool Running() const noexcept { return m_machine.status > 0; }

    // The value stack. Pushes beyond the 64th place and pops from an empty stack move the depth only (a pop
    // then yields the integer 0); the loop's check after the instruction reports them.
    void PushTyped(int16_t type, int32_t value) noexcept;
    void PushValue(int16_t type, int32_t value) noexcept { PushTyped(type, value); }
    void PushPointer(int16_t type, EAddr pointer) noexcept { PushTyped(type, static_cast<int32_t>(pointer)); }
    RxlValue Pop() noexcept;
    // The value n places below the top (0: the top) in place; false when the stack does not hold it.
    bool Has(int n = 0) const noexcept;
    RxlValue Get(int n = 0) const noexcept;
    void Set(int n, RxlValue value) noexcept;
    // Takes the top value converted to the wanted type (-1: as it is); status -8 and the raw payload
    // otherwise.
    int32_t PopAs(int16_t wanted) noexcept;
    float PopFloat(int16_t wanted) noexcept;
    // Takes an address of a compatible type (the unsigned bit never matters; address and reference of one
    // storage type pass for each other; null passes everywhere); status -8 and null otherwise.
    EAddr PopPointer(int16_t wanted) noexcept;

    // The return and loop stack.
    bool PushReturn(int32_t entry) noexcept;
    bool PopReturn(int32_t& entry) noexcept;

    // Operands at pc, moving pc past them; false (status -14) when they run past the code area.
    bool ReadU8(uint8_t& value) noexcept;
    bool ReadU16(uint16_t& value) noexcept;
    bool ReadI16(int16_t& value) noexcept;
    bool ReadI32(int32_t& value) noexcept;
    // Moves pc by a jump offset read at pc (relative to the address after it) and counts the step.
    void JumpByOperand() noexcept;
    // One counted instruction of the step budget: the pump on the 10001st, and the break keys.
    void CountStep() noexcept;

    // Code bytes [addr, addr + cb) inside an entered code area, for the records kept in the byte code (resume
    // records, variable areas, init flags); null when they are not.
    uint8_t* CodeBytes(EAddr addr, uint32_t cb) noexcept;
    // Data bytes [addr, addr + cb) inside one arena block, for cells reached through addresses; null
    // otherwise.
    uint8_t* DataBytes(EAddr addr, uint32_t cb) noexcept;
    // Variable `index` of the variable area whose descriptors start at area: its descriptor's type byte and
    // the address of its storage (of its first element, after the i16 count, for an array). False when the
    // area, the index or the descriptor does not lie in the code.
    bool FindVariable(EAddr area, int index, int16_t& type, EAddr& storage) noexcept;
    // Enters the code of a program chunk (its length from its head) so that pc may run there; false when the
    // chunk does not lie in the arena or too many areas are entered already.
    bool EnterChunk(EAddr chunk) noexcept;
    // Continues at an absolute address (returns, resumptions); status -14 when it lies in no entered code
    // area.
    void ContinueAt(EAddr addr) noexcept;
    // Returns from a procedure or called program: valueDepth = frameBase, then pops the return address,
    // frameBase and variableArea. Status -16 when the entries are not there.
    void ReturnFromCall() noexcept;
    // Ends the program (end, return at the outermost level): status 0 and the resume offset cleared.
    void EndProgram() noexcept;

private:
    struct CodeArea
    {
        EAddr lo = kNullAddr;
        uint32_t cb = 0;
        uint8_t* host = nullptr;
    };
    static constexpr int kMaxAreas = 32;

    const CodeArea* AreaHolding(EAddr addr, uint32_t cb) const noexcept;
    void ResetMachine() noexcept;
    int16_t RunObjectProgram(uint16_t object, int kind, uint32_t codeOffset);
    void CollectChain(int32_t first);

    EngineArena& m_arena;
    RxlEngineLink& m_link;
    EAddr m_stacks = kNullAddr;
    bool m_ownsStacks = false;
    RxlMachine m_machine;
    std::array<RxlHandler, RxlOp::kOpcodeCount> m_handlers{};
    std::array<RxlHandler, RxlOp::kExtensionSlots> m_extensions{};
    std::array<CodeArea, kMaxAreas> m_areas{};
    int m_areaCount = 0;
    const CodeArea* m_pCurrent = nullptr;
    std::vector<uint16_t> m_collected;
    std::vector<int32_t> m_walk;
};

// Suspends the running program until the next frame as waitf does, to go on at resumeAt with the value stack
// kept (a program that cannot be suspended stops with the status that gives).
void RxlSuspend(RxlInterpreter& interpreter, EAddr resumeAt);

// The control-flow, stack and literal handlers of the interpreter itself, entered into a table.
void RegisterRxlControlHandlers(RxlInterpreter& interpreter);

} // namespace Quillomere
