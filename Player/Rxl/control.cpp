// The interpreter's own instructions: control flow, procedure calls, variable areas, suspension and
// resumption, stack shuffles and literals; and the program reset that puts a program back to its loaded
// state.
#include "Rxl/interpreter.h"

#include "Engine/bytes.h"

#include <cstring>

namespace Quillomere
{

namespace
{

// --- control flow
// ----------------------------------------------------------------------------------------------

// if, until, while: jump when the popped value is 0.
void JumpIfZero(RxlInterpreter& rxl)
{
    if (rxl.PopAs(RxlTypes::kAny) == 0)
        rxl.JumpByOperand();
    else
    {
        // The operand is read past even without a jump, or pc would stop on it and run it as an
        // instruction.
        int16_t skipped = 0;
        if (rxl.ReadI16(skipped))
            rxl.CountStep();
    }
}

// else, endwhile, case reached in sequence, exit and break.
void Jump(RxlInterpreter& rxl)
{
    rxl.JumpByOperand();
}

void Nothing(RxlInterpreter&) {}

void Lock(RxlInterpreter& rxl)
{
    uint16_t ignored = 0;
    rxl.ReadU16(ignored);
}

void End(RxlInterpreter& rxl)
{
    if (rxl.Machine().returnDepth == 0)
        rxl.EndProgram();
    else
        rxl.ReturnFromCall();
}

void ReturnValue(RxlInterpreter& rxl)
{
    // Popped before ReturnFromCall undoes the frame and pushed again afterwards, so that the
    // caller finds it on top. Without a caller the value is dropped.
    const int32_t value = rxl.PopAs(RxlTypes::kInteger);
    if (rxl.Machine().returnDepth == 0)
    {
        rxl.EndProgram();
        return;
    }
    rxl.ReturnFromCall();
    rxl.PushTyped(RxlTypes::kInteger, value);
}

// A procedure header reached in sequence ends the body before it.
void ProcHeader(RxlInterpreter& rxl)
{
    if (rxl.Machine().returnDepth > 0)
        rxl.ReturnFromCall();
    else
        rxl.Fail(RxlStatus::kReturnUnderflow);
}

// The counter lives on the return stack, where Next counts it down. Next tests after the body, so
// a count of 0, or a negative one made 0, still gives one pass.
void Repeat(RxlInterpreter& rxl)
{
    const int32_t count = rxl.PopAs(RxlTypes::kInteger);
    rxl.PushReturn(count < 0 ? 0 : count);
}

void Next(RxlInterpreter& rxl)
{
    RxlMachine& m = rxl.Machine();
    if (m.returnDepth == 0)
    {
        rxl.Fail(RxlStatus::kReturnUnderflow);
        return;
    }
    int32_t& count = m.returnStack[m.returnDepth - 1];
    // Unsigned, so that the lowest int32 wraps instead of overflowing. From 3, Next leaves 2 and
    // jumps, leaves 1 and jumps, then leaves 0 and falls through: three passes.
    count = static_cast<int32_t>(static_cast<uint32_t>(count) - 1u);
    if (count > 0)
    {
        rxl.JumpByOperand();
        return;
    }
    --m.returnDepth;
    int16_t skipped = 0;
    if (rxl.ReadI16(skipped))
        rxl.CountStep();
}

// The counter must leave the return stack before the jump, or a later return would take it for
// part of a frame.
void BreakRepeat(RxlInterpreter& rxl)
{
    int32_t counter = 0;
    if (rxl.PopReturn(counter))
        rxl.JumpByOperand();
}

void Switch(RxlInterpreter& rxl)
{
    RxlMachine& m = rxl.Machine();
    int16_t offset = 0;
    if (!rxl.ReadI16(offset))
        return;
    const EAddr end = m.pc + static_cast<uint32_t>(static_cast<int32_t>(offset));
    const int32_t selector = rxl.PopAs(RxlTypes::kInteger);
    // The case chain: each case holds the link to the next one and its value. The walk is bounded by the code
    // area (a link can only lead forwards, by at least 3 bytes) and by the byte found being a case.
    for (;;)
    {
        // A case is the opcode, a u16 link and an i32 value, 7 bytes in all; a match steps over
        // them into the body.
        const uint8_t* c = rxl.CodeBytes(m.pc, 7);
        if (!c || c[0] != RxlOp::kCase)
            break;
        if (LoadI32(c + 3) == selector)
        {
            m.pc += 7;
            return;
        }
        // The link counts from behind its own word: a case at 100 with link 20 leads to 123.
        m.pc += LoadU16(c + 1) + 3u;
    }
    m.pc = end;
    if (const uint8_t* atEnd = rxl.CodeBytes(end, 1); atEnd && *atEnd == RxlOp::kElse)
        m.pc += 2;
    // The compiler only jumps forwards here; a world's byte code that jumps back would loop without ever
    // counting a step, so such a jump is counted like every other backward jump.
    if (offset < 0)
        rxl.CountStep();
}

void Drop(RxlInterpreter& rxl)
{
    if (rxl.Machine().valueDepth <= 0)
    {
        rxl.Fail(RxlStatus::kValueUnderflow);
        return;
    }
    rxl.Pop();
}

// Moves the third value to the top: a b c, with c on top, becomes b c a. Has takes a place counted
// from the top, 0 being the top itself, so Has(2) asks for three values.
void Rotate(RxlInterpreter& rxl)
{
    if (!rxl.Has(2))
    {
        rxl.Fail(RxlStatus::kValueUnderflow);
        return;
    }
    const RxlValue third = rxl.Get(2);
    rxl.Set(2, rxl.Get(1));
    rxl.Set(1, rxl.Get(0));
    rxl.Set(0, third);
}

void Swap(RxlInterpreter& rxl)
{
    if (!rxl.Has(1))
    {
        rxl.Fail(RxlStatus::kValueUnderflow);
        return;
    }
    const RxlValue top = rxl.Get(0);
    rxl.Set(0, rxl.Get(1));
    rxl.Set(1, top);
}

// --- procedures
// ------------------------------------------------------------------------------------------------

// Moves pc past a variable or init block at pc; false (status -14) when it is not whole.
bool SkipBlock(RxlInterpreter& rxl)
{
    RxlMachine& m = rxl.Machine();
    // The length leaves out the 4-byte head, so a length of 10 moves pc by 14. The whole block is
    // checked before pc moves.
    const uint8_t* head = rxl.CodeBytes(m.pc, 4);
    if (!head || !rxl.CodeBytes(m.pc, LoadU16(head + 2) + 4u))
    {
        rxl.Fail(RxlStatus::kBadOpcode);
        return false;
    }
    m.pc += LoadU16(head + 2) + 4u;
    return true;
}

// Procedures live in the main program of object 0, one behind the other after its optional
// variable and init blocks. The caller's state goes on the return stack, then the headers are
// walked to the wanted number, counted from 0.
void CallProcedure(RxlInterpreter& rxl, uint16_t number, EAddr returnAddress)
{
    RxlMachine& m = rxl.Machine();
    const EAddr library = rxl.Link().SubRecord(0, RxlPrograms::kMain);
    if (!library || !rxl.EnterChunk(library))
    {
        rxl.Fail(RxlStatus::kBadCall);
        return;
    }
    if (m.returnDepth > RxlMachine::kStackPlaces - 3)
    {
        rxl.Fail(RxlStatus::kReturnOverflow);
        return;
    }
    rxl.PushReturn(static_cast<int32_t>(m.variableArea));
    rxl.PushReturn(m.frameBase);
    rxl.PushReturn(static_cast<int32_t>(returnAddress));
    rxl.ContinueAt(library + 4);
    if (!rxl.Running())
        return;
    if (const uint8_t* b = rxl.CodeBytes(m.pc, 1); b && *b == RxlOp::kDefVar)
    {
        m.variableArea = m.pc + 4;
        if (!SkipBlock(rxl))
            return;
    }
    if (const uint8_t* b = rxl.CodeBytes(m.pc, 1); b && *b == RxlOp::kInit && !SkipBlock(rxl))
        return;
    for (uint32_t i = 0; i < number; ++i)
    {
        const uint8_t* header = rxl.CodeBytes(m.pc, 3);
        if (!header || header[0] != RxlOp::kProc)
        {
            rxl.Fail(RxlStatus::kBadCall);
            return;
        }
        // The u16 counts from its own end to the next header: a header at 50 holding 30 leads to
        // 83.
        m.pc += LoadU16(header + 1) + 3u;
    }
    const uint8_t* header = rxl.CodeBytes(m.pc, kRxlProcHeaderBytes);
    if (!header || header[0] != RxlOp::kProc)
    {
        rxl.Fail(RxlStatus::kBadCall);
        return;
    }
    // The high four bits of byte 11 give the number of values already on the stack that belong to
    // the new frame. With 5 values and 0x20 there the base is 3, and the frame starts with places
    // 3 and 4.
    m.frameBase = static_cast<int16_t>(m.valueDepth - (header[11] >> 4));
    m.pc += kRxlProcHeaderBytes;
    rxl.CountStep();
}

void CallShort(RxlInterpreter& rxl)
{
    uint8_t number = 0;
    if (rxl.ReadU8(number))
        CallProcedure(rxl, number, rxl.Machine().pc);
}

void CallLong(RxlInterpreter& rxl)
{
    uint16_t number = 0;
    uint8_t arity = 0;
    uint8_t zero = 0;
    if (!rxl.ReadU16(number) || !rxl.ReadU8(arity) || !rxl.ReadU8(zero))
        return;
    // The high four bits of the arity byte count further bytes, three for 0x30. They are passed
    // before the call because pc becomes the return address.
    for (int i = 0; i < (arity >> 4); ++i)
        if (!rxl.ReadU8(zero))
            return;
    CallProcedure(rxl, number, rxl.Machine().pc);
}

// --- variable areas
// --------------------------------------------------------------------------------------------

void DefVar(RxlInterpreter& rxl)
{
    RxlMachine& m = rxl.Machine();
    const EAddr block = m.instructionStart;
    m.pc = block;
    if (SkipBlock(rxl))
        m.variableArea = block + 4;
}

// The storage of variable index of an area and its size in bytes (the element count's word left out for
// arrays); null when the descriptor or the storage do not lie in the code.
uint8_t* VariableStorage(RxlInterpreter& rxl, EAddr area, int index, uint32_t& cb)
{
    int16_t type = 0;
    EAddr storage = kNullAddr;
    if (!rxl.FindVariable(area, index, type, storage))
        return nullptr;
    // Bit 0x80 makes an element 4 bytes whatever the rest of the type says. Without bit 0x40 an
    // i16 count stands just before the elements: 10 elements of 2 bytes give 20, and a count of 0
    // or less gives none.
    const uint32_t element =
        (type & 0x80) ? 4 : RxlStorageSize(static_cast<int16_t>(type & RxlTypes::kStorageMask));
    cb = element;
    if (!(type & 0x40))
    {
        const uint8_t* count = rxl.CodeBytes(storage - 2, 2);
        if (!count)
            return nullptr;
        const int16_t n = LoadI16(count);
        cb = n > 0 ? element * static_cast<uint32_t>(n) : 0;
    }
    return rxl.CodeBytes(storage, cb);
}

// Copies the initial values of an init block (at block) into the variables of area.
void ApplyInit(RxlInterpreter& rxl, EAddr block, EAddr area)
{
    const uint8_t* head = rxl.CodeBytes(block, 4);
    if (!head)
        return;
    const uint32_t length = LoadU16(head + 2);
    const uint8_t* body = rxl.CodeBytes(block + 4, length);
    if (!body || length == 0)
        return;
    // The body is a count byte, then entries of one index byte and the raw value. An entry's size
    // is known from the variable's declaration alone, so when a variable is not found the next
    // entry cannot be located and copying stops; earlier entries stay applied.
    uint32_t at = 1;
    for (int entry = 0; entry < body[0]; ++entry)
    {
        if (at >= length)
            return;
        uint32_t cb = 0;
        uint8_t* variable = VariableStorage(rxl, area, static_cast<int8_t>(body[at]), cb);
        ++at;
        if (!variable || cb > length - at)
            return;
        // Both ranges lie in the code and could overlap, which memcpy does not allow.
        std::memmove(variable, body + at, cb);
        at += cb;
    }
}

void Init(RxlInterpreter& rxl)
{
    RxlMachine& m = rxl.Machine();
    const EAddr block = m.instructionStart;
    // The second byte of the block records that the values were copied, so later runs keep what
    // the program has since stored in its variables. It is read after SkipBlock has proved the
    // head present, so the pointer is not null by then.
    uint8_t* done = rxl.CodeBytes(block + 1, 1);
    m.pc = block;
    if (!SkipBlock(rxl))
        return;
    if (*done == 0 && m.variableArea)
    {
        *done = 1;
        ApplyInit(rxl, block, m.variableArea);
    }
}

// --- suspension
// ------------------------------------------------------------------------------------------------

void Resume(RxlInterpreter& rxl)
{
    RxlMachine& m = rxl.Machine();
    // Behind the opcode come an i32 offset, the numbers of value and return places in one byte
    // each, then the places. The offset counts from this address; 0 means nothing is suspended.
    const EAddr record = m.pc;
    const uint8_t* head = rxl.CodeBytes(record, kRxlResumeHeadBytes - 1);
    if (!head)
    {
        rxl.Fail(RxlStatus::kBadOpcode);
        return;
    }
    const uint32_t v = head[4];
    const uint32_t r = head[5];
    const uint32_t cbSaved = kRxlSavedValueBytes * v + kRxlSavedEntryBytes * r;
    const uint8_t* saved = rxl.CodeBytes(record + 6, cbSaved);
    if (cbSaved && !saved)
    {
        rxl.Fail(RxlStatus::kBadOpcode);
        return;
    }
    m.resumePoint = record;
    const int32_t offset = LoadI32(head);
    if (offset == 0)
    {
        m.pc = record + 6 + cbSaved;
        return;
    }
    // The saved stacks replace the current ones, bottom entry first. Type -1, or -1 as a return
    // entry, marks a place that Suspend found empty, and it is not pushed.
    m.returnDepth = 0;
    m.valueDepth = 0;
    for (uint32_t i = 0; i < v; ++i, saved += kRxlSavedValueBytes)
        if (LoadI16(saved) != -1)
            rxl.PushTyped(LoadI16(saved), LoadI32(saved + 2));
    for (uint32_t i = 0; i < r; ++i, saved += kRxlSavedEntryBytes)
        if (const int32_t entry = LoadI32(saved); entry != -1 && !rxl.PushReturn(entry))
            return;
    // The saved addresses are absolute: the target must lie in the program, else the run stops. A resumption
    // counts as a step: a record written to lead back before itself would otherwise loop uncounted.
    rxl.ContinueAt(record + static_cast<uint32_t>(offset));
    rxl.CountStep();
}

// Stores the machine into the resume record so that the program continues at `at` next frame.
void Suspend(RxlInterpreter& rxl, EAddr at)
{
    RxlMachine& m = rxl.Machine();
    uint8_t* head = rxl.CodeBytes(m.resumePoint, kRxlResumeHeadBytes - 1);
    // Resume sets resumePoint, so a program must have passed a resume instruction before it can
    // suspend.
    if (!m.resumePoint || !head)
    {
        rxl.Fail(RxlStatus::kNoResumePoint);
        return;
    }
    const int v = head[4];
    const int r = head[5];
    uint8_t* saved = rxl.CodeBytes(m.resumePoint + 6, kRxlSavedValueBytes * v + kRxlSavedEntryBytes * r);
    if ((v || r) && !saved)
    {
        rxl.Fail(RxlStatus::kBadOpcode);
        return;
    }
    StoreI32(head, static_cast<int32_t>(at - m.resumePoint));
    const int depth = std::min(m.valueDepth, RxlMachine::kStackPlaces);
    for (int i = 0; i < v; ++i, saved += kRxlSavedValueBytes)
    {
        // The top v values are stored, lowest first. With 2 values and v = 4 the places run from
        // -2 to 1 and the first two are marked empty; with 6 values places 2 to 5 are stored and
        // the lowest two are lost.
        const int place = depth - v + i;
        const bool present = place >= 0;
        StoreI16(saved, present ? m.valueTypes[place] : int16_t{-1});
        StoreI32(saved + 2, present ? m.values[place] : 0);
    }
    for (int i = 0; i < r; ++i, saved += kRxlSavedEntryBytes)
    {
        const int place = m.returnDepth - r + i;
        StoreI32(saved, place >= 0 ? m.returnStack[place] : -1);
    }
    m.status = RxlStatus::kEnded;
}

void WaitFrame(RxlInterpreter& rxl)
{
    Suspend(rxl, rxl.Machine().pc);
}

void WaitFrames(RxlInterpreter& rxl)
{
    const int32_t n = rxl.PopAs(RxlTypes::kInteger);
    if (n <= 0)
        return;
    // The lowered count must be on the stack before Suspend saves it, as the instruction resumes
    // at itself and pops it again. A count of 2 suspends with 1, then with 0, and goes on at the
    // third run.
    rxl.PushTyped(RxlTypes::kInteger, n - 1);
    Suspend(rxl, rxl.Machine().instructionStart);
}

void StopFrame(RxlInterpreter& rxl)
{
    RxlMachine& m = rxl.Machine();
    uint8_t* offset = rxl.CodeBytes(m.resumePoint, 4);
    if (!m.resumePoint || !offset)
    {
        rxl.Fail(RxlStatus::kNoResumePoint);
        return;
    }
    // Offset 0 makes Resume pass over the record at the next run, so the saved stacks are ignored.
    StoreI32(offset, 0);
    m.status = RxlStatus::kEnded;
}

void ResetOtherProgram(RxlInterpreter& rxl)
{
    const int32_t object = rxl.PopAs(RxlTypes::kObject);
    if (object < 0 || object >= RxlPrograms::kMaxObjects)
        return;
    if (const EAddr chunk = rxl.Link().SubRecord(static_cast<uint16_t>(object), RxlPrograms::kMain))
        rxl.ResetProgram(chunk, 4);
}

// --- literals
// --------------------------------------------------------------------------------------------------

template <int16_t Value>
void PushConstant(RxlInterpreter& rxl)
{
    rxl.PushTyped(RxlTypes::kInteger, Value);
}

void Me(RxlInterpreter& rxl)
{
    rxl.PushTyped(RxlTypes::kObject, rxl.Machine().currentObject);
}

void ObjectLiteral(RxlInterpreter& rxl)
{
    uint16_t n = 0;
    if (rxl.ReadU16(n))
        rxl.PushTyped(RxlTypes::kObject, n);
}

// 240..251: 1, 2, 3 or 4 signed bytes, whatever the radix.
void IntLiteral(RxlInterpreter& rxl)
{
    RxlMachine& m = rxl.Machine();
    const uint8_t* op = rxl.CodeBytes(m.instructionStart, 1);
    // The place within a group of four opcodes gives the size: 246 is 6 after the first, 6 % 4 is
    // 2, so 3 bytes follow.
    const uint32_t cb = 1 + (*op - RxlOp::kIntLiteral8) % 4;
    const uint8_t* p = rxl.CodeBytes(m.pc, cb);
    if (!p)
    {
        rxl.Fail(RxlStatus::kBadOpcode);
        return;
    }
    uint32_t u = 0;
    for (uint32_t i = 0; i < cb; ++i)
        u |= static_cast<uint32_t>(p[i]) << (8 * i);
    // Shifting up and back copies the sign into the unused high bytes: the one byte 0xFE becomes
    // 0xFE000000 and then -2.
    const int shift = static_cast<int>(32 - 8 * cb);
    m.pc += cb;
    rxl.PushTyped(RxlTypes::kInteger, static_cast<int32_t>(u << shift) >> shift);
}

void FloatLiteral(RxlInterpreter& rxl)
{
    int32_t bits = 0;
    if (rxl.ReadI32(bits))
        rxl.PushTyped(RxlTypes::kFloat, bits);
}

void FixedLiteral(RxlInterpreter& rxl)
{
    int32_t value = 0;
    if (rxl.ReadI32(value))
        rxl.PushTyped(RxlTypes::kFixed, value);
}

// A string literal or an alloc buffer: a pointer to the bytes behind the length.
void InlineBytes(RxlInterpreter& rxl)
{
    RxlMachine& m = rxl.Machine();
    uint16_t cb = 0;
    if (!rxl.ReadU16(cb))
        return;
    if (cb && !rxl.CodeBytes(m.pc, cb))
    {
        rxl.Fail(RxlStatus::kBadOpcode);
        return;
    }
    // The pointer leads into the program's own code, so what is written through it changes the
    // program's bytes. pc must pass them, or they would run as instructions.
    rxl.PushPointer(RxlTypes::kString, m.pc);
    m.pc += cb;
}

void Table(RxlInterpreter& rxl)
{
    RxlMachine& m = rxl.Machine();
    uint8_t count = 0;
    if (!rxl.ReadU8(count))
        return;
    const uint8_t* entries = rxl.CodeBytes(m.pc, 4u * count);
    if (count && !entries)
    {
        rxl.Fail(RxlStatus::kBadOpcode);
        return;
    }
    // The index counts from 0 and one outside the table picks entry 0; index 5 in a table of 3
    // gives the first. An empty table gives 0.
    int32_t index = rxl.PopAs(RxlTypes::kInteger);
    if (index < 0 || index >= count)
        index = 0;
    rxl.PushTyped(RxlTypes::kInteger, count ? LoadI32(entries + 4 * index) : 0);
    m.pc += 4u * count;
}

} // namespace

void RxlSuspend(RxlInterpreter& rxl, EAddr resumeAt)
{
    Suspend(rxl, resumeAt);
}

void RegisterRxlControlHandlers(RxlInterpreter& rxl)
{
    using namespace RxlOp;
    rxl.SetHandler(kEnd, &End);
    rxl.SetHandler(kReturn, &End);
    rxl.SetHandler(kReturnValue, &ReturnValue);
    rxl.SetHandler(kIf, &JumpIfZero);
    rxl.SetHandler(kUntil, &JumpIfZero);
    rxl.SetHandler(kWhile, &JumpIfZero);
    for (uint16_t op : {kElse, kEndWhile, kCase, kExit})
        rxl.SetHandler(op, &Jump);
    rxl.SetHandler(kThen, &Nothing);
    rxl.SetHandler(kDo, &Nothing);
    rxl.SetHandler(kLock, &Lock);
    rxl.SetHandler(kProc, &ProcHeader);
    rxl.SetHandler(kRepeat, &Repeat);
    rxl.SetHandler(kNext, &Next);
    rxl.SetHandler(kBreakRepeat, &BreakRepeat);
    rxl.SetHandler(kSwitch, &Switch);
    rxl.SetHandler(kCallShort, &CallShort);
    rxl.SetHandler(kCallLong, &CallLong);
    rxl.SetHandler(kDefVar, &DefVar);
    rxl.SetHandler(kInit, &Init);
    rxl.SetHandler(kResume, &Resume);
    rxl.SetHandler(kWaitFrame, &WaitFrame);
    rxl.SetHandler(kWaitFrames, &WaitFrames);
    rxl.SetHandler(kStopFrame, &StopFrame);
    rxl.SetHandler(kResetProgram, &ResetOtherProgram);
    rxl.SetHandler(kDrop, &Drop);
    rxl.SetHandler(kRotate, &Rotate);
    rxl.SetHandler(kSwap, &Swap);
    rxl.SetHandler(40, &PushConstant<0>);
    rxl.SetHandler(41, &PushConstant<1>);
    rxl.SetHandler(42, &PushConstant<2>);
    rxl.SetHandler(43, &PushConstant<-1>);
    rxl.SetHandler(44, &PushConstant<-2>);
    rxl.SetHandler(45, &PushConstant<-1>);
    rxl.SetHandler(46, &PushConstant<0>);
    rxl.SetHandler(47, &Me);
    rxl.SetHandler(kObjectLiteral, &ObjectLiteral);
    for (uint16_t op = kIntLiteral8; op <= kIntLiteral32; ++op)
        rxl.SetHandler(op, &IntLiteral);
    rxl.SetHandler(kFloatLiteral, &FloatLiteral);
    rxl.SetHandler(kFixedLiteral, &FixedLiteral);
    rxl.SetHandler(kString, &InlineBytes);
    rxl.SetHandler(kAlloc, &InlineBytes);
    rxl.SetHandler(kTable, &Table);
    rxl.SetHandler(kObjectTable, &Table);
}

bool RxlInterpreter::FindVariable(EAddr area, int index, int16_t& type, EAddr& storage) noexcept
{
    // The number of variables is the second byte of the block's head, 3 before the area. From the
    // area on follow 3-byte descriptors, a type byte and a signed offset from the area, so index 2
    // is described at area + 6. On failure type and storage stay unchanged.
    const uint8_t* count = area ? CodeBytes(area - 3, 1) : nullptr;
    const uint8_t* descriptor = count && index >= 0 && index < *count
                                    ? CodeBytes(area + 3u * static_cast<uint32_t>(index), 3)
                                    : nullptr;
    if (!descriptor)
        return false;
    type = descriptor[0];
    storage = area + static_cast<uint32_t>(static_cast<int32_t>(LoadI16(descriptor + 1)));
    if (!(type & 0x40))
        storage += 2; // an array: its elements follow the i16 count
    return true;
}

void RxlInterpreter::ResetProgram(EAddr chunk, uint32_t codeOffset)
{
    const uint8_t* head = m_arena.Span(chunk, 4);
    if (!head)
        return;
    // The span starts at the chunk's head, so codeOffset counts from there too.
    if (uint8_t* bytes = m_arena.Span(chunk, LoadU16(head + 2)))
        RxlResetProgram(std::span<uint8_t>(bytes, LoadU16(head + 2)), codeOffset);
}

} // namespace Quillomere
