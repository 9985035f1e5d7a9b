// The HXL instruction set: one table of the 73 fixed instructions (name, opcode, operands, control flow and
// effect), which the verifier, the disassembler, the renumbering of saved code and the interpreter all read.
#pragma once

#include "Core/base/ustring.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace Quillomere
{

// Code is a run of 32-bit words. An instruction is one instruction word, the opcode in bits 0-23 and the
// compiler's signed stack adjustment in bits 24-31, followed by its operand words.
namespace HXLWord
{
inline constexpr int32_t kOpcodeMask = 0xFFFFFF;
// The word the compiler writes for a name it could not resolve (every bit set): it passes verification and
// stops the program with run-time error 1 when it is reached.
inline constexpr int32_t kUnresolved = kOpcodeMask;
// Registered native functions are numbered from here; the fixed instructions are 1 to 73.
inline constexpr int32_t kFirstNative = 74;

constexpr int32_t Opcode(int32_t iWord) noexcept
{
    return iWord & kOpcodeMask;
}
constexpr int32_t Adjust(int32_t iWord) noexcept
{
    return static_cast<int8_t>(static_cast<uint32_t>(iWord) >> 24);
}
// The word with another opcode and the same adjustment.
constexpr int32_t WithOpcode(int32_t iWord, int32_t opcode) noexcept
{
    return static_cast<int32_t>((static_cast<uint32_t>(iWord) & 0xFF000000u) |
                                (static_cast<uint32_t>(opcode) & 0xFFFFFFu));
}
} // namespace HXLWord

// What an operand word means. Offsets of code are in words, offsets of static data in bytes.
enum EvxOperand : int32_t
{
    evxOperandNone = 0,
    evxOperandBytes,    // a byte count on the stack (values dropped, argument bytes of a public call)
    evxOperandInt,      // an int value
    evxOperandChar,     // a UTF-16 unit, zero-extended
    evxOperandFloat,    // the bits of a float
    evxOperandDouble,   // a double in two words, low word first
    evxOperandPadding,  // a word written as 0 so that the double after it starts at an even offset
    evxOperandJump,     // a displacement from the word after it to an instruction of the same function
    evxOperandCall,     // a displacement from the word after it to a function header
    evxOperandArgument, // an argument's frame offset: inside the argument block below the 20 linkage bytes
    evxOperandAutoVar,  // an automatic variable's frame offset: inside the function's AutoVarSpace
    evxOperandStatic,   // the byte offset of a static variable
    evxOperandString,   // the byte offset of a string constant (UTF-16 units up to a 0 unit)
    evxOperandPath,     // the byte offset of a property-ID path (32-bit IDs)
    evxOperandSlot,     // the byte offset of a 32-bit index slot of a property-ID path
    evxOperandCompareTable,  // the byte offset of a switch's compare list
    evxOperandJumpTable,     // the byte offset of a switch's jump table
    evxOperandSymbol,        // a public-symbol ID
    evxOperandAttribute,     // the ID of an attribute or entity of the compiled object's world
    evxOperandAttrType,      // an attribute type ID
    evxOperandInterface,     // an interface type ID
    evxOperandComponentType, // a component type ID
    evxOperandMaxStack,      // a function's largest stack depth in bytes, counted from its frame's start
    evxOperandAutoSpace,     // the bytes of a function's automatic variables (within its largest depth)
    evxOperandArgumentSpace, // the bytes of a function's argument block (a multiple of 4)
    evxOperandMemberOffset,  // the byte offset of a struct member
    evxOperandMatrixElement, // a matrix element, 0 to 15
};

// Where control goes after an instruction.
enum EvxFlow : int32_t
{
    evxFlowNext,   // to the next instruction
    evxFlowGoto,   // to the jump operand only
    evxFlowBranch, // to the jump operand or the next instruction
    evxFlowSwitch, // to the offsets of the table operand, counted from the next instruction
    evxFlowReturn, // out of the function
    evxFlowHeader, // a function header: never runs, nothing falls into it
    evxFlowStop,   // the program stops with a run-time error
};

struct SvxInstruction
{
    const char* pszName;
    int32_t opcode;
    EvxFlow flow;
    // The bytes of the value the instruction pushes, for the instructions that only push one (0 for the
    // others): the size the signature notation gives its type (an attribute or interface type "Y", "y" 4, an
    // attribute "T" 8, a reference 4).
    int32_t cPushBytes;
    EvxOperand aeOperands[2];
    // What the instruction does, as the interpreter carries it out. "Offerer": an attribute that offers the
    // interface; a function's "arguments" are its argument block.
    const char* pszEffect;

    int32_t cOperands() const noexcept
    {
        return aeOperands[0] == evxOperandNone ? 0 : aeOperands[1] == evxOperandNone ? 1 : 2;
    }
    // The words after the instruction word (a double takes two).
    int32_t cOperandWords() const noexcept
    {
        int32_t c = 0;
        for (EvxOperand e : aeOperands)
            c += e == evxOperandNone ? 0 : e == evxOperandDouble ? 2 : 1;
        return c;
    }
};

// The table itself, row i with opcode i + 1, written with short names of its own.
namespace HXLInstructionTable
{
// clang-format off
// Short names for the table.
inline constexpr EvxOperand None = evxOperandNone, Bytes = evxOperandBytes, Int = evxOperandInt,
    Char = evxOperandChar, Float = evxOperandFloat, Double = evxOperandDouble, Pad = evxOperandPadding,
    Jump = evxOperandJump, Call = evxOperandCall, Arg = evxOperandArgument, Auto = evxOperandAutoVar,
    Static = evxOperandStatic, String = evxOperandString, Path = evxOperandPath, Slot = evxOperandSlot,
    Compare = evxOperandCompareTable, Table = evxOperandJumpTable, Symbol = evxOperandSymbol,
    Attr = evxOperandAttribute, AttrType = evxOperandAttrType, Iface = evxOperandInterface,
    CompType = evxOperandComponentType, MaxStack = evxOperandMaxStack, AutoSpace = evxOperandAutoSpace,
    ArgSpace = evxOperandArgumentSpace, Member = evxOperandMemberOffset, Element = evxOperandMatrixElement;
inline constexpr EvxFlow Next = evxFlowNext, Goto = evxFlowGoto, Branch = evxFlowBranch,
    Switch = evxFlowSwitch, Return = evxFlowReturn, Header = evxFlowHeader, Stop = evxFlowStop;

inline constexpr SvxInstruction kRows[] = {
    {"drop",            1,  Next,   0, {Bytes},            "pop the operand's number of bytes"},
    {"drop_C",          2,  Next,   0, {None},             "pop a char"},
    {"drop_I",          3,  Next,   0, {None},             "pop 4 bytes"},
    {"drop_F",          4,  Next,   0, {None},             "pop a float"},
    {"drop_D",          5,  Next,   0, {None},             "pop 8 bytes"},
    {"jmp",             6,  Goto,   0, {Jump},             "continue at the target"},
    {"jz",              7,  Branch, 0, {Jump},             "pop an int; jump when it is 0"},
    {"jnz",             8,  Branch, 0, {Jump},             "pop an int; jump when it is not 0"},
    {"jznp",            9,  Branch, 0, {Jump},             "an int 0 on top stays and jumps; others pop"},
    {"jnznp",           10, Branch, 0, {Jump},             "an int not 0 on top stays and jumps; 0 pops"},
    {"push_C",          11, Next,   2, {Char},             "push the char"},
    {"push_I",          12, Next,   4, {Int},              "push the int"},
    {"push_Y",          13, Next,   4, {AttrType},         "push the attribute type ID"},
    {"push_y",          14, Next,   4, {Iface},            "push the interface type ID"},
    {"push_T",          15, Next,   8, {Attr},             "push the attribute of the object's world by ID"},
    {"push_F",          16, Next,   4, {Float},            "push the float"},
    {"push_D",          17, Next,   8, {Double},           "push the double"},
    {"push_D_align",    18, Next,   8, {Pad, Double},      "push the double"},
    {"push_P",          19, Next,   4, {Path},             "push a reference to the property-ID path"},
    {"push_S",          20, Next,   4, {String},           "push a string handle of the constant"},
    {"push_0",          21, Next,   4, {None},             "push int 0"},
    {"push_1",          22, Next,   4, {None},             "push int 1"},
    {"push_-1",         23, Next,   4, {None},             "push int -1"},
    {"push_0.0",        24, Next,   4, {None},             "push float 0.0"},
    {"push_1.0",        25, Next,   4, {None},             "push float 1.0"},
    {"push_-1.0",       26, Next,   4, {None},             "push float -1.0"},
    {"pushd_0.0",       27, Next,   8, {None},             "push double 0.0"},
    {"pushd_1.0",       28, Next,   8, {None},             "push double 1.0"},
    {"pushd_-1.0",      29, Next,   8, {None},             "push double -1.0"},
    {"argument",        30, Next,   4, {Arg},              "push a reference to the argument"},
    {"autovar",         31, Next,   4, {Auto},             "push a reference to the automatic variable"},
    {"staticvar",       32, Next,   4, {Static},           "push a reference to the static variable"},
    {"publicvar",       33, Next,   0, {Symbol},           "pop an entity; push a reference to its variable"},
    {"setindex_(i)v",   34, Next,   0, {Slot},             "pop an int into a property-ID path's slot"},
    {"function",        35, Header, 0, {MaxStack, AutoSpace}, "a function's header; it is entered after it"},
    {"call_local",      36, Next,   0, {Call},             "call the function whose header it names"},
    {"call_public",     37, Next,   0, {Symbol},           "pop an entity; call its public function"},
    {"call_public_t",   38, Next,   0, {Symbol, Bytes},    "pop an attribute; call its entity's function"},
    {"exists_public",   39, Next,   0, {Symbol},           "pop an entity; push 1 when it has it, else 0"},
    {"exists_public_t", 40, Next,   0, {Symbol},           "pop an attribute; the same for its entity"},
    {"return",          41, Return, 0, {ArgSpace, Bytes},  "leave: the result replaces the arguments"},
    {"return_v",        42, Return, 0, {ArgSpace},         "leave: the arguments are popped"},
    {"offset",          43, Next,   0, {Member},           "move the struct reference on top by the offset"},
    {"attrtype",        44, Next,   0, {AttrType},         "pop an entity; push its attribute of the type"},
    {"findinterface",   45, Next,   0, {Iface},            "pop an int i, an entity; push its i-th offerer"},
    {"findinterface0",  46, Next,   0, {Iface},            "pop an entity; push its first offerer"},
    {"comptype",        47, Next,   0, {CompType},         "pop a component reference; push its component"},
    {"checkattrtype",   48, Next,   0, {AttrType},         "pass the attribute on when it has the type"},
    {"cast_(i)f",       49, Next,   0, {None},             "int to float"},
    {"cast_(f)i",       50, Next,   0, {None},             "float to int"},
    {"cast_(i)c",       51, Next,   0, {None},             "int to char"},
    {"cast_(c)i",       52, Next,   0, {None},             "char to int"},
    {"cast_(c)f",       53, Next,   0, {None},             "char to float"},
    {"cast_(f)c",       54, Next,   0, {None},             "float to char"},
    {"cast_(i)d",       55, Next,   0, {None},             "int to double"},
    {"cast_(d)i",       56, Next,   0, {None},             "double to int"},
    {"cast_(f)d",       57, Next,   0, {None},             "float to double"},
    {"cast_(d)f",       58, Next,   0, {None},             "double to float"},
    {"cast_(c)d",       59, Next,   0, {None},             "char to double"},
    {"cast_(d)c",       60, Next,   0, {None},             "double to char"},
    {"switch",          61, Switch, 0, {Compare},          "pop an int; go where its compare list says"},
    {"switch_array",    62, Switch, 0, {Table},            "pop an int; go where its jump table says"},
    {"getxx",           63, Next,   0, {None},             "replace the vector2d on top by its member x"},
    {"getyx",           64, Next,   0, {None},             "replace the vector2d on top by its member y"},
    {"getxj",           65, Next,   0, {None},             "replace the vector on top by its member x"},
    {"getyj",           66, Next,   0, {None},             "replace the vector on top by its member y"},
    {"getzj",           67, Next,   0, {None},             "replace the vector on top by its member z"},
    {"getrg",           68, Next,   0, {None},             "replace the color on top by its member r"},
    {"getgg",           69, Next,   0, {None},             "replace the color on top by its member g"},
    {"getbg",           70, Next,   0, {None},             "replace the color on top by its member b"},
    {"getag",           71, Next,   0, {None},             "replace the color on top by its member a"},
    {"getem",           72, Next,   0, {Element},          "replace the matrix on top by its element"},
    {"gettm",           73, Next,   0, {None},             "replace the matrix on top by its type word"},
};

// clang-format on
} // namespace HXLInstructionTable

// The opcode of a fixed instruction's name, for code that names instructions at compile time (an unknown name
// does not compile).
consteval int32_t FixedOpcode(std::string_view strName)
{
    for (const SvxInstruction& instruction : HXLInstructionTable::kRows)
        if (strName == instruction.pszName)
            return instruction.opcode;
    throw "no fixed instruction has that name";
}

// The fixed instructions; row i has opcode i + 1.
std::span<const SvxInstruction> FixedInstructions() noexcept;

// The row of a fixed opcode (1 to 73), else null. Not inline: the rows' table is the executor library's
// own, and a copy of it in another library would answer with other addresses.
const SvxInstruction* FindFixedInstruction(int32_t opcode) noexcept;
// The row of a fixed instruction's name, else null.
const SvxInstruction* FindFixedInstruction(const CvxConstantString& strName);

// The shape every registered native function shares (no operands; its argument and result bytes are on the
// stack as its signature gives them), and that of the unresolved word.
const SvxInstruction& NativeInstruction() noexcept;
const SvxInstruction& UnresolvedInstruction() noexcept;

} // namespace Quillomere
