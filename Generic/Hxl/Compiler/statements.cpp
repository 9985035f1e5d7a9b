// The statement nodes' passes that need more than their header.
#include "Hxl/Compiler/statements.h"

#include "Hxl/Compiler/scopedefinition.h"

namespace Quillomere
{

void CvxParseConstructScopeBlock::TypeCheck(CvxErrorInterface* pErrors)
{
    auto* pScope = m_pDeclaration != nullptr
                       ? dynamic_cast<CvxParseScopeDefinition*>(m_pDeclaration->pDefinition())
                       : nullptr;
    if (pScope != nullptr)
        pScope->CreateConstructors(pErrors);
    CvxParseNode::TypeCheck(pErrors);
    if (pScope == nullptr)
        return;
    pScope->CreateDestructors(pErrors);
    if (CvxParseNode* pDestructors = pScope->pDestructors())
        pDestructors->TypeCheck(pErrors);
}

} // namespace Quillomere
