// Writing one instruction: its word with the node's stack adjustment and its operand words, when there is an
// executable to write to; the number of words it takes either way.
#pragma once

#include "Hxl/Compiler/parsenode.h"

#include "Core/interfaces/procinterfaces.h"

#include <cstdint>

namespace Quillomere
{

// Operands are ints and floats (one word each) or doubles (two).
template <class... Operands>
int32_t WriteInstruction(CvxExecutableInterface* pExecutable, const CvxParseNode& node, int32_t iOpcode,
                         Operands... operands)
{
    if (pExecutable != nullptr)
    {
        *pExecutable << node.Adjust(iOpcode);
        ((*pExecutable << operands), ...);
    }
    return 1 + (0 + ... + static_cast<int32_t>(sizeof(Operands) / 4));
}

} // namespace Quillomere
