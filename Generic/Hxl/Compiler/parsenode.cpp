// CvxParseNode's compile-wide values and the declaration's ownership of its usage node.
#include "Hxl/Compiler/parsenode.h"

namespace Quillomere
{

CvxDebugInterface* CvxParseNode::m_pattDebug = nullptr;

CvxParseDeclaration::CvxParseDeclaration(const CvxConstantString& strName, const CvxTypeSig& sig, int32_t id,
                                         int32_t iLine)
    : m_strName(strName), m_sig(sig), m_id(id), m_iLine(iLine)
{
}

CvxParseDeclaration::~CvxParseDeclaration()
{
    delete m_pUsage;
}

void CvxParseDeclaration::SetUsage(CvxParseNode* pUsage)
{
    if (pUsage == m_pUsage)
        return;
    delete m_pUsage;
    m_pUsage = pUsage;
}

} // namespace Quillomere
