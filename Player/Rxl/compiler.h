// The RXL compiler: program text of one object into byte code, with the comment and variable-name chunks
// that let the decompiler give the text back.
#pragma once

#include "Rxl/keywords.h"
#include "Rxl/sourceworld.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace Quillomere
{

// The compiler's error codes. -22 and -24 are ours: the bounds the compiler keeps on its buffers and tables.
namespace RxlCompileError
{
inline constexpr int16_t kUnknownName = -19;
inline constexpr int16_t kStructure =
    -20; // unclosed comment, misplaced closing word, nesting, proc placement
inline constexpr int16_t kProcedureName = -21;
inline constexpr int16_t kCodeFull = -22; // the program (or a chunk) does not fit its 32767 bytes
inline constexpr int16_t kDeclaration = -23;
inline constexpr int16_t kLimit = -24; // a table of the compiler is full (see RxlCompileLimits)
inline constexpr int16_t kObjectNumber = -25;
inline constexpr int16_t kSemicolon = -27;
inline constexpr int16_t kNoOperator = -28;
inline constexpr int16_t kTypeOther = -30;
inline constexpr int16_t kComma = -31;
inline constexpr int16_t kOtherVariable = -32;
inline constexpr int16_t kString = -33;
inline constexpr int16_t kOpenParen = -34;
inline constexpr int16_t kCloseParen = -35;
inline constexpr int16_t kInteger = -36;
inline constexpr int16_t kObject = -37;
inline constexpr int16_t kReference = -38;
inline constexpr int16_t kPointer = -39;
inline constexpr int16_t kReturn = -40;
inline constexpr int16_t kIndexBase = -41;
inline constexpr int16_t kCloseBracket = -42;
inline constexpr int16_t kResults = -43;
inline constexpr int16_t kArguments = -44;
inline constexpr int16_t kColon = -45;
inline constexpr int16_t kOpenBrace = -46;
inline constexpr int16_t kCloseBrace = -47;
} // namespace RxlCompileError

// The bounds behind kLimit and kCodeFull.
namespace RxlCompileLimits
{
inline constexpr uint32_t kCodeBytes = 32767;  // the length is an i16
inline constexpr uint32_t kChunkBytes = 65535; // a chunk's length is a u16
inline constexpr uint32_t kInitBytes = 32000;  // initial data of one scope
inline constexpr int kVariables = 64;          // per scope
inline constexpr int kProgramVariables = 256;  // numbers in the name chunk are one byte
inline constexpr int kProcedures = 64;         // per text
inline constexpr int kPendingBreaks = 64;      // loop markers included
inline constexpr int kPendingOperators = 64;   // over all open expressions
inline constexpr int kTableValues = 255;       // the count is one byte
inline constexpr int kNesting = 64;            // parentheses, blocks, prefix operators, arguments
inline constexpr int kOpenConstructs = 15;     // if, loops, switch, case, procedure
} // namespace RxlCompileLimits

struct RxlCompileOptions
{
    bool keepComments = false; // build the comment chunk
    bool keepNames = false;    // build the variable-name chunk
    // Procedures, object names and other objects' variables; null: a world without any.
    const RxlSourceWorld* pWorld = nullptr;
};

struct RxlCompileResult
{
    // The length of the code (at least 1: the closing end), or a negative error code.
    int16_t status = 0;
    // The code; on failure the partial program.
    std::vector<uint8_t> code;
    // The comment chunk (type 3) and the variable-name chunk (type 2) when asked for.
    std::vector<uint8_t> comments;
    std::vector<uint8_t> names;
    // Where the last token examined starts: on failure, where compiling stopped. Line and column count
    // from 1.
    uint32_t errorOffset = 0;
    uint32_t line = 1;
    uint32_t column = 1;

    bool Ok() const noexcept { return status > 0; }
};

// Compiles the text of one program (8-bit characters; a NUL ends it). The table supplies the vocabulary,
// add-in functions included.
RxlCompileResult CompileBehaviour(const RxlKeywordTable& table, std::string_view source,
                                  const RxlCompileOptions& options = {});

// A short English text for an error code, for tools that report errors.
std::string_view RxlCompileErrorText(int code) noexcept;

} // namespace Quillomere
