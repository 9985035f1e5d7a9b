// RXL byte code: instruction lengths and the program reset.
#include "Rxl/bytecode.h"

#include "Rxl/values.h"

#include <cstring>

namespace Quillomere
{

namespace
{

// The length an instruction needs, or 0 when the bytes that give it are missing.
uint32_t LengthFromOperands(std::span<const uint8_t> code, uint32_t at, uint8_t op)
{
    const auto byteAt = [&](uint32_t offset, uint32_t& value)
    {
        // The sum is widened to 64 bits so that a large position cannot wrap round and pass the
        // test.
        if (static_cast<uint64_t>(at) + offset >= code.size())
            return false;
        value = code[at + offset];
        return true;
    };
    const auto wordAt = [&](uint32_t offset, uint32_t& value)
    {
        uint32_t lo = 0;
        uint32_t hi = 0;
        if (!byteAt(offset, lo) || !byteAt(offset + 1, hi))
            return false;
        value = lo | (hi << 8);
        return true;
    };
    uint32_t a = 0;
    uint32_t b = 0;
    switch (op)
    {
    case RxlOp::kIf:
    case RxlOp::kElse:
    case RxlOp::kUntil:
    case RxlOp::kWhile:
    case RxlOp::kEndWhile:
    case RxlOp::kNext:
    case RxlOp::kSwitch:
    case RxlOp::kExit:
    case RxlOp::kBreakRepeat:
    case RxlOp::kLock:
        return 3;
    case RxlOp::kProc:
        return kRxlProcHeaderBytes;
    case RxlOp::kCallShort:
        return 2;
    case RxlOp::kCase:
        return 7;
    case RxlOp::kResume:
        // Bytes 5 and 6 count the saved values and saved entries that follow the fixed head.
        if (!byteAt(5, a) || !byteAt(6, b))
            return 0;
        return kRxlResumeHeadBytes + kRxlSavedValueBytes * a + kRxlSavedEntryBytes * b;
    case RxlOp::kDefVar:
    case RxlOp::kInit:
        // The size word leaves out the four bytes before the data, so a word of 10 gives a length
        // of 14.
        return wordAt(2, a) ? a + 4 : 0;
    case RxlOp::kTable:
    case RxlOp::kObjectTable:
        // One count byte, then four bytes for each entry: 3 entries make 14 bytes.
        return byteAt(1, a) ? 4 * a + 2 : 0;
    case RxlOp::kString:
    case RxlOp::kAlloc:
        return wordAt(1, a) ? a + 3 : 0;
    case RxlOp::kCallLong:
        // The high half of byte 3 counts extra bytes, so 0x25 gives 5 + 2 = 7.
        return byteAt(3, a) ? 5 + (a >> 4) : 0;
    case RxlOp::kFloatLiteral:
    case RxlOp::kFixedLiteral:
        return 5;
    case RxlOp::kObjectLiteral:
        return 3;
    }
    // The opcode's distance from kIntLiteral8 gives the operand size: a distance of 2 makes 4
    // bytes in all.
    if (op >= RxlOp::kIntLiteral8 && op <= RxlOp::kIntLiteral32)
        return 2 + (op - RxlOp::kIntLiteral8) % 4;
    // Reached only by opcodes that the switch and the literal range have not already answered for.
    if (op >= RxlOp::kFirstPrefix)
        return 2;
    return 1;
}

uint16_t U16(std::span<const uint8_t> b, size_t at)
{
    // Does no bounds check; callers must have made sure that both bytes exist.
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

// The storage of variable `index` of the defvar block at `block` (its opcode) and its size (the element
// count's word left out for arrays); false when it does not lie inside the block.
bool VariableSpan(std::span<const uint8_t> code, uint32_t block, int index, uint32_t& at, uint32_t& cb)
{
    const uint32_t length = U16(code, block + 2) + 4u;
    const uint32_t descriptors = block + 4;
    // A descriptor is three bytes, a type and a 16-bit offset, so index 2 needs nine bytes after
    // the block's four-byte head.
    if (index < 0 || index >= code[block + 1] || 3u * index + 3 > length - 4)
        return false;
    const uint8_t type = code[descriptors + 3u * index];
    const int16_t offset = static_cast<int16_t>(U16(code, descriptors + 3u * index + 1));
    // The offset is signed and counts from the first descriptor; 64-bit arithmetic lets a negative
    // result be rejected below instead of wrapping.
    const int64_t storage = int64_t{descriptors} + offset;
    const uint32_t element = RxlStorageSize(static_cast<int16_t>(type & 0x87));
    int64_t from = storage;
    int64_t size = element;
    // With bit 0x40 clear, the storage opens with an element count. Five elements of 4 bytes give
    // 20 bytes starting 2 past the storage; a zero or negative count gives size 0.
    if (!(type & 0x40))
    {
        if (storage < block || storage + 2 > int64_t{block} + length)
            return false;
        const int16_t count = static_cast<int16_t>(U16(code, static_cast<size_t>(storage)));
        from = storage + 2;
        size = count > 0 ? int64_t{element} * count : 0;
    }
    if (from < block || from + size > int64_t{block} + length)
        return false;
    at = static_cast<uint32_t>(from);
    cb = static_cast<uint32_t>(size);
    return true;
}

// Array counts survive the clearing because VariableSpan returns the storage after them. A
// variable whose span does not fit the block is left alone.
void ClearVariables(std::span<uint8_t> code, uint32_t block)
{
    for (int i = 0; i < code[block + 1]; ++i)
    {
        uint32_t at = 0;
        uint32_t cb = 0;
        if (VariableSpan(code, block, i, at, cb))
            std::memset(&code[at], 0, cb);
    }
}

// Copies an init block's initial values into the variables of the defvar block before it.
void ApplyInitBlock(std::span<uint8_t> code, uint32_t init, uint32_t length, uint32_t defvar)
{
    const uint32_t end = init + length;
    uint32_t at = init + 4;
    if (at >= end)
        return;
    const int entries = code[at++];
    for (int entry = 0; entry < entries && at < end; ++entry)
    {
        uint32_t variable = 0;
        uint32_t cb = 0;
        // The index byte is signed, so 0xFF becomes -1 and is refused. The loop ends here because
        // without the variable's size the next entry cannot be found.
        if (!VariableSpan(code, defvar, static_cast<int8_t>(code[at]), variable, cb))
            return;
        ++at;
        // A value cut short by the block's end is not copied even in part.
        if (cb > end - at)
            return;
        std::memmove(&code[variable], &code[at], cb);
        at += cb;
    }
}

} // namespace

// Walks the instructions in storage order, without following jumps, and edits them in place until
// the end opcode or one that cannot be measured. Each init block applies to the nearest defvar
// block before it.
void RxlResetProgram(std::span<uint8_t> code, uint32_t codeOffset) noexcept
{
    bool haveDefVar = false;
    uint32_t defvar = 0;
    for (uint32_t at = codeOffset; at < code.size();)
    {
        const uint8_t op = code[at];
        if (op == RxlOp::kEnd)
            break;
        const uint32_t length = RxlInstructionLength(code, at);
        // A zero length would keep the loop at the same place for ever.
        if (length == 0)
            break;
        switch (op)
        {
        case RxlOp::kResume:
            // Clears only the four bytes after the opcode. The counts at bytes 5 and 6 stay, so
            // the instruction keeps its length and the walk stays in step.
            std::memset(&code[at + 1], 0, 4);
            break;
        case RxlOp::kDefVar:
            haveDefVar = true;
            defvar = at;
            // Clearing comes first, so variables that no later init block names start at zero.
            ClearVariables(code, at);
            break;
        case RxlOp::kInit:
            code[at + 1] = haveDefVar ? 1 : 0;
            if (haveDefVar)
                ApplyInitBlock(code, at, length, defvar);
            break;
        }
        at += length;
    }
}

uint32_t RxlInstructionLength(std::span<const uint8_t> code, uint32_t at) noexcept
{
    if (at >= code.size())
        return 0;
    const uint32_t length = LengthFromOperands(code, at, code[at]);
    // A nonzero result promises that the whole instruction lies inside the code, which lets
    // RxlResetProgram index its bytes without further checks.
    if (length == 0 || static_cast<uint64_t>(at) + length > code.size())
        return 0;
    return length;
}

} // namespace Quillomere
