// CvxParseScopeDefinition: the declaration list beside the scope's children.
#include "Hxl/Compiler/scopedefinition.h"

namespace Quillomere
{

CvxParseScopeDefinition::~CvxParseScopeDefinition()
{
    // The declarations outlive the scope: the nodes that refer to them may live longer.
    while (CvxTreeNode* pDeclaration = static_cast<CvxTreeNode*>(m_declarations.Child()))
        pDeclaration->UnLink(&m_declarations);
}

} // namespace Quillomere
