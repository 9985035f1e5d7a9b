// What RXL's compiler and decompiler read of the world a program belongs to: object 0's procedure library,
// object names, other objects' variable-name chunks and programs, and the engine's system message texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Quillomere
{

// System message ids the decompiler uses.
namespace RxlSystemMessage
{
inline constexpr int kNoName = 423;      // the object name that counts as no name
inline constexpr int kCannotShow = 429;  // the decompiler's failure text
inline constexpr int kNoProcedure = 430; // printed for a procedure object 0's program lacks
} // namespace RxlSystemMessage

// The world seen from program text. Every answer is outside input to the compiler and the decompiler, which
// bound every read of it. The defaults describe a world with no objects, no library and the built-in texts.
class RxlSourceWorld
{
public:
    virtual ~RxlSourceWorld() = default;

    // Object 0's main program (the procedure library): its byte code, without the chunk head.
    virtual std::span<const uint8_t> ProcedureLibrary() const { return {}; }
    // The number of the object whose name equals name without regard to case, or -1.
    virtual int32_t FindObject(std::string_view name) const;
    // The object's name, empty when it has none.
    virtual std::string ObjectName(uint16_t object) const;
    // The object's variable-name chunk (type 2), head included; empty when it has none.
    virtual std::span<const uint8_t> VariableNames(uint16_t object) const;
    // The object's main program's byte code; empty when it has none.
    virtual std::span<const uint8_t> Program(uint16_t object) const;
    // The engine's system message text of an id.
    virtual std::string SystemMessage(int id) const;
};

// The world without objects that the compiler and decompiler use when the caller gives none.
const RxlSourceWorld& RxlEmptySourceWorld() noexcept;

// A procedure of a library: its position among the headers and its header byte (arguments x 16 + results).
struct RxlProcedureInfo
{
    int32_t number = -1;
    uint8_t arity = 0;
    std::string name;
};

// The n-th procedure header of a library, or the one named name (8 characters compared), found by walking
// the headers after a leading defvar and init; number -1 when there is none.
RxlProcedureInfo RxlFindProcedure(std::span<const uint8_t> library, std::string_view name) noexcept;
RxlProcedureInfo RxlProcedureAt(std::span<const uint8_t> library, int32_t number) noexcept;

} // namespace Quillomere
