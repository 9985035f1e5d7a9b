// RXL values and statuses: the typed value of the stack, the bits of its type code, and the status word that
// every instruction reports through.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace Quillomere
{

// A value: an i16 type code and a 32-bit payload.
struct RxlValue
{
    int16_t type = 0;
    int32_t payload = 0;
};

// Type codes of plain values, and the bits of an address's type.
namespace RxlTypes
{
inline constexpr int16_t kInteger = 0;
inline constexpr int16_t kObject = 1;
inline constexpr int16_t kFixed = 3;
inline constexpr int16_t kFloat = 4;
inline constexpr int16_t kAny = -1; // wanted type of a pop that takes any value

// The storage type of the cell an address points at: bits 0..2.
inline constexpr int16_t kStorageMask = 0x07;
inline constexpr int16_t kChar = 0;
inline constexpr int16_t kShort = 1;
inline constexpr int16_t kAngle = 2;
inline constexpr int16_t kLong = 3;
inline constexpr int16_t kFixedCell = 4;
inline constexpr int16_t kFloatCell = 5;
inline constexpr int16_t kObjectCell = 6;
inline constexpr int16_t kNoStorage = 7;

inline constexpr int16_t kUnsigned = 0x08;
inline constexpr int16_t kNullMark = 0x10; // set on some null results; ignored
inline constexpr int16_t kReference = 0x20;
inline constexpr int16_t kAddress = 0x40;
inline constexpr int16_t kPointerCell = 0x80; // the cell holds a 4-byte pointer of this type without 0x80

inline constexpr int16_t kString = 0x40;        // pointer to chars
inline constexpr int16_t kLongReference = 0x63; // reference to a long cell

constexpr bool IsAddress(int16_t type) noexcept
{
    return (type & kAddress) != 0;
}
constexpr bool IsReference(int16_t type) noexcept
{
    return (type & (kAddress | kReference)) == (kAddress | kReference);
}
} // namespace RxlTypes

// The status word: 1 while running, 0 ended, negative on failure.
namespace RxlStatus
{
inline constexpr int16_t kRunning = 1;
inline constexpr int16_t kEnded = 0;
inline constexpr int16_t kBrokenOff = -1;
inline constexpr int16_t kValueOverflow = -2;
inline constexpr int16_t kNotAReference = -3;
inline constexpr int16_t kDivisionByZero = -5;
inline constexpr int16_t kNegativeRoot = -6;
inline constexpr int16_t kBadCall = -7;
inline constexpr int16_t kTypeMismatch = -8;
inline constexpr int16_t kBadVariable = -9;
inline constexpr int16_t kBadCounter = -10;
inline constexpr int16_t kBadMarker = -11;
inline constexpr int16_t kBadReference = -12;
inline constexpr int16_t kBadOpcode = -14;
inline constexpr int16_t kReturnOverflow = -15;
inline constexpr int16_t kReturnUnderflow = -16;
inline constexpr int16_t kNoResumePoint = -17;
inline constexpr int16_t kValueUnderflow = -18;
inline constexpr int16_t kBadConversion = -30;
inline constexpr int16_t kWorldReplaced = -32768;
} // namespace RxlStatus

// A float or double to an integer, truncating towards zero and saturating where it does not fit (NaN gives
// 0): a world's data must never reach an undefined conversion.
inline int32_t RxlTruncate(double value) noexcept
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Bytes a cell of each storage type takes: char 1, short 2, angle 2, long 4, fixed 4, float 4, object 2.
constexpr uint32_t RxlStorageSize(int16_t type) noexcept
{
    if (type & RxlTypes::kPointerCell)
        return 4;
    switch (type & RxlTypes::kStorageMask)
    {
    case RxlTypes::kChar:
        return 1;
    case RxlTypes::kShort:
    case RxlTypes::kAngle:
    case RxlTypes::kObjectCell:
        return 2;
    case RxlTypes::kNoStorage:
        return 0;
    default:
        return 4;
    }
}

} // namespace Quillomere
