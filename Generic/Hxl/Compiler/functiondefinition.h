// CvxParseFunctionDefinition: a function of the program, written where it stands among the program's
// statements as its header (the "function" word, the deepest evaluation stack, the frame's variables) and its
// body; and the kind that is written only when something uses it.
#pragma once

#include "Hxl/Compiler/scopedefinition.h"

#include <cstdint>

namespace Quillomere
{

class CvxParseFunctionDefinition : public CvxParseDefinition
{
public:
    // Child 0 is the body; the scope holds the function's arguments and variables.
    CvxParseFunctionDefinition(CvxParseDeclaration* pDeclaration, CvxParseScopeDefinition* pScope,
                               int32_t iPosition)
        : CvxParseDefinition(pDeclaration, iPosition), m_pScope(pScope)
    {
    }

    CvxParseScopeDefinition* pScope() const noexcept { return m_pScope; }
    int32_t AutoVarSpace() const noexcept { return m_cAutoVarSpace; }
    void SetAutoVarSpace(int32_t cBytes) noexcept { m_cAutoVarSpace = cBytes; }
    // The bytes of the argument block that the returns remove; every Output sets it before the body's.
    int32_t ArgumentSpace() const noexcept { return m_cArgumentSpace; }
    void SetArgumentSpace(int32_t cBytes) noexcept { m_cArgumentSpace = cBytes; }

    // A body that may end without a return gets one when the function gives nothing back, and is reported
    // otherwise (20026, 20027).
    int32_t Optimise(CvxErrorInterface* pErrors) override;
    // Writes the header and the body at the offset, which becomes the declaration's ID in every pass; warns
    // of a function that nothing uses (10002) in the writing pass.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

    // The nearest function definition above the node, or null.
    static CvxParseFunctionDefinition* Enclosing(const CvxParseNode* pNode);

    static constexpr int32_t kWarnNotUsed = 10002;
    static constexpr int32_t kErrorShouldReturn = 20026;
    static constexpr int32_t kErrorNotAllPaths = 20027;

private:
    CvxParseScopeDefinition* m_pScope;
    int32_t m_cAutoVarSpace = 0;
    int32_t m_cArgumentSpace = 0;
};

// A function that the compiler made for a struct: nothing is written while it is neither public nor used.
class CvxParseFunctionDefinitionNoEmit : public CvxParseFunctionDefinition
{
public:
    using CvxParseFunctionDefinition::CvxParseFunctionDefinition;
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;
};

} // namespace Quillomere
