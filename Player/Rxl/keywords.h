// The RXL keyword table: the language's vocabulary, bound to byte-code ids, with argument and result types,
// the class that selects special compile and decompile handling, and the flags word that carries operator
// precedence. The compiler, the decompiler and add-in registration all read this one table.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace Quillomere
{

// Compile-time type codes of arguments and results.
enum class ERxlType : uint8_t
{
    Integer = 0x00,
    Object = 0x01,
    Real = 0x03,
    Pointer = 0x40,       // loaded when used as a value
    PointerAsIs = 0x41,   // never loaded
    Reference = 0x60,     // loaded when used as a value
    ReferenceAsIs = 0x61, // never loaded
    OtherVariable = 0x6F, // another object's variable, typed at run time
    Any = 0xFF,
};

// Values of the flags word that are compared whole (operators carry 0x80 + precedence instead).
namespace RxlKeywordFlags
{
inline constexpr uint16_t kOrdinary = 0x0000;
inline constexpr uint16_t kPointerResult = 0x0100;   // result type 0x40
inline constexpr uint16_t kAsIsResult = 0x0101;      // result type 0x41 or 0x61
inline constexpr uint16_t kReferenceResult = 0x2100; // result type 0x60 or 0x6F
inline constexpr uint16_t kStoreForm = 0x0020;       // value first, reference second; never compiled
inline constexpr uint16_t kDecompilerStop = 0x0800;  // `end` and the unregistered add-in slots
inline constexpr uint16_t kNeverCompiled = 0x1000;   // bit: the old `sound`
inline constexpr uint16_t kOperator = 0x0080;        // bit: the whole value is the precedence
} // namespace RxlKeywordFlags

// One record; its stored form is 27 packed little-endian bytes (Encode/Decode).
struct RxlKeyword
{
    static constexpr size_t kNameBytes = 10;
    static constexpr size_t kMaxArguments = 10;
    static constexpr size_t kEncodedSize = 27;

    std::array<char, kNameBytes> name{}; // NUL-padded; at most 8 characters are used
    uint16_t id = 0;
    uint8_t arity = 0; // high nibble: arguments (0-10); low nibble: results (0 or 1)
    int8_t keywordClass = 0;
    uint16_t flags = 0;
    uint8_t resultType = 0;
    std::array<uint8_t, kMaxArguments> argumentTypes{};

    std::string_view Name() const noexcept;
    int ArgumentCount() const noexcept { return arity >> 4; }
    int ResultCount() const noexcept { return arity & 0x0F; }
    bool IsOperator() const noexcept { return (flags & 0xFF80) == RxlKeywordFlags::kOperator; }
    // The precedence of an operator: smaller binds tighter.
    int Precedence() const noexcept { return flags; }

    void Encode(std::span<uint8_t, kEncodedSize> out) const noexcept;
    static RxlKeyword Decode(std::span<const uint8_t, kEncodedSize> in) noexcept;
};

// Results of add-in registration, as RegisterRxlFunction reports them.
namespace RxlRegisterResult
{
inline constexpr int16_t kNoFreeSlot = -1;
inline constexpr int16_t kWrongClass = -2;
inline constexpr int16_t kWrongFlags = -3;
inline constexpr int16_t kNameTaken = -4;
} // namespace RxlRegisterResult

// The 971 records in ascending id order. Only the add-in slots (ids 1024-1279) ever change, through
// registration; everything else is the constant vocabulary. One table per engine: the engine's thread alone
// uses it, so it takes no lock.
class RxlKeywordTable
{
public:
    static constexpr uint16_t kCount = 971;
    static constexpr uint16_t kFirstAppId = 1024;
    static constexpr uint16_t kAppSlots = 256;

    RxlKeywordTable() noexcept;

    uint16_t Count() const noexcept { return kCount; }
    const RxlKeyword& Record(int index) const noexcept { return m_records[static_cast<size_t>(index)]; }

    // The longest keyword that is a prefix of text, searching records first..970 (store forms and
    // never-compiled words skipped, case exact, at most 8 characters compared, nothing required of the
    // character after the match); the lowest index wins among equal lengths. -1 and length 0 when nothing
    // matches. Callers that need another record of the same spelling search again from the found index + 1.
    int FindKeyword(std::string_view text, int first, int* pMatchLength) const noexcept;
    // The record of an id by binary search; among records of one id the last (so `endif` for 3). -1 for none.
    int FindKeywordById(uint16_t id) const noexcept;

    // Enters an add-in function: the record must have class 0 (else -2), one of the function-form flags (else
    // -3) and a name no keyword has (else -4). It takes the add-in slot its id names when that slot is free,
    // else the first free one (none: -1); the record's name, arity, class, flags and types are copied in, the
    // slot's id is kept and returned.
    int16_t RegisterAppKeyword(const RxlKeyword& record) noexcept;
    // Returns slot n (n & 255) to the unregistered form. -1 when it has no record, else 0.
    int16_t UnregisterAppKeyword(int n) noexcept;

private:
    std::array<RxlKeyword, kCount> m_records;
};

// The bytes an id is written as in byte code: one byte up to 255; above, (id >> 8) - 5 (mod 256) and the low
// byte, so 256-511 lead with 252 ... 1024-1279 (add-in slots) with 255; the declaration words 1520-1535 write
// 0 and their low byte, which their compile handlers take back. Returns the number of bytes written (1 or 2).
int EncodeKeywordId(uint16_t id, std::span<uint8_t, 2> out) noexcept;

} // namespace Quillomere
