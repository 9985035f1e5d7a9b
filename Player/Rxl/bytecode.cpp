// RXL byte code: instruction lengths.
#include "Rxl/bytecode.h"

namespace Quillomere
{

namespace
{

// The length an instruction needs, or 0 when the bytes that give it are missing.
uint32_t LengthFromOperands(std::span<const uint8_t> code, uint32_t at, uint8_t op)
{
    const auto byteAt = [&](uint32_t offset, uint32_t& value)
    {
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
        if (!byteAt(5, a) || !byteAt(6, b))
            return 0;
        return kRxlResumeHeadBytes + kRxlSavedValueBytes * a + kRxlSavedEntryBytes * b;
    case RxlOp::kDefVar:
    case RxlOp::kInit:
        return wordAt(2, a) ? a + 4 : 0;
    case RxlOp::kTable:
    case RxlOp::kObjectTable:
        return byteAt(1, a) ? 4 * a + 2 : 0;
    case RxlOp::kString:
    case RxlOp::kAlloc:
        return wordAt(1, a) ? a + 3 : 0;
    case RxlOp::kCallLong:
        return byteAt(3, a) ? 5 + (a >> 4) : 0;
    case RxlOp::kFloatLiteral:
    case RxlOp::kFixedLiteral:
        return 5;
    case RxlOp::kObjectLiteral:
        return 3;
    }
    if (op >= RxlOp::kIntLiteral8 && op <= RxlOp::kIntLiteral32)
        return 2 + (op - RxlOp::kIntLiteral8) % 4;
    if (op >= RxlOp::kFirstPrefix)
        return 2;
    return 1;
}

} // namespace

uint32_t RxlInstructionLength(std::span<const uint8_t> code, uint32_t at) noexcept
{
    if (at >= code.size())
        return 0;
    const uint32_t length = LengthFromOperands(code, at, code[at]);
    if (length == 0 || static_cast<uint64_t>(at) + length > code.size())
        return 0;
    return length;
}

} // namespace Quillomere
