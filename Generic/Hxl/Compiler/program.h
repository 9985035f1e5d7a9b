// CvxParseProgram, the root of a parse tree, whose output is the whole compiled stream: the code (section 1),
// the static data (2), the public symbol table (3) and the end mark (5).
#pragma once

#include "Hxl/Compiler/scopedefinition.h"

#include <cstdint>

namespace Quillomere
{

class CvxWorld;

// Child 0 is the program body (the statements), child 1 the body scope, whose first child is the program
// scope of the statics.
class CvxParseProgram : public CvxParseNode
{
public:
    CvxParseProgram(CvxWorld* pWorld, int32_t iPosition) : CvxParseNode(iPosition), m_pWorld(pWorld) {}

    CvxWorld* pWorld() const noexcept { return m_pWorld; }
    CvxParseNode* pBody() const noexcept { return Child(0); }
    CvxParseScopeDefinition* pBodyScope() const noexcept
    {
        return dynamic_cast<CvxParseScopeDefinition*>(Child(1));
    }
    // The body scope's first child when it is a scope, else null.
    CvxParseScopeDefinition* pProgramScope() const noexcept;

    // The body is measured, then written; the static data and the public table follow. The result is the
    // code's words plus the static data's bytes. A section whose writing run disagrees with its measure is
    // reported (30004) and left empty, so that no code with wrong offsets is ever written. With no executable
    // only the sizes are computed.
    int32_t Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors, int32_t iOffset) override;

    static constexpr int32_t kErrorInternal = 30004;

private:
    CvxWorld* m_pWorld;
};

} // namespace Quillomere
