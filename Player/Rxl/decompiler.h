// The RXL decompiler: an object program's byte code back into the text the compiler reads, with the
// comments and variable names of the program's chunks.
#pragma once

#include "Rxl/keywords.h"
#include "Rxl/sourceworld.h"

#include <cstdint>
#include <span>
#include <string>

namespace Quillomere
{

struct RxlDecompileOptions
{
    std::span<const uint8_t> comments; // the comment chunk (type 3), or empty
    std::span<const uint8_t> names;    // the variable-name chunk (type 2), or empty
    // Procedure names, object names, other objects' variables and the system messages; null: none.
    const RxlSourceWorld* pWorld = nullptr;
    bool showObjectNumbers = false; // objects as #n even when they have names
    // Another object's variable as 'name'.variable (the engine's editing run mode); else the plain gvar call.
    bool otherVariablesByName = false;
    // A code offset whose statement gets the error mark (byte 15) in front of it; -1: none.
    int32_t errorOffset = -1;
    bool crlf = true;           // lines end with CR LF, else LF
    size_t capacity = 1u << 20; // the most bytes of text; more is a failure
};

struct RxlDecompileResult
{
    int16_t status = 0;  // 0, or -1 on failure
    std::string text;    // the program's text (on failure what was made of it: nothing)
    std::string failure; // on failure: system message 429, or why the text did not fit
};

// Reads the code up to its first end. Fails on an id without a keyword record, an add-in slot without a
// registered function, an instruction cut off by the end of the code, and text beyond the capacity.
RxlDecompileResult DecompileBehaviour(const RxlKeywordTable& table, std::span<const uint8_t> code,
                                      const RxlDecompileOptions& options = {});

} // namespace Quillomere
