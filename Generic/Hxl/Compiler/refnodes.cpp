// The resolved reference nodes that need more than their header: public symbols, overload sets and
// attribute properties.
#include "Hxl/Compiler/refnodes.h"

#include "Core/model/description.h"
#include "Core/model/regentry.h"

namespace Quillomere
{

CvxParseFunctionPublicBase::CvxParseFunctionPublicBase(CvxRegistrySymbol* pSymbol, int32_t iPosition)
    : CvxParseFunctionRef(pSymbol->strSymbolName(), iPosition), m_pSymbol(pSymbol), m_sig(pSymbol->strName())
{
}

CvxParseVariableRefPublic::CvxParseVariableRefPublic(CvxRegistrySymbol* pSymbol, int32_t iPosition)
    : CvxParseIDResolved(pSymbol->strSymbolName(), iPosition), m_pSymbol(pSymbol), m_sig(pSymbol->strName())
{
}

CvxParseIDResolved* CvxParseOverloadedFuncRef::Clone() const
{
    auto* pCopy = new CvxParseOverloadedFuncRef(Name(), Position());
    for (CvxChildIterator<CvxParseIDResolved> it(this); it.This() != nullptr; it.Next())
        pCopy->AddCandidate(it.This()->Clone());
    return pCopy;
}

void CvxParseOverloadedFuncRef::CopyFunction(const CvxParseDeclaration* pDeclaration)
{
    if (const auto* pUsage = dynamic_cast<const CvxParseIDResolved*>(pDeclaration->pUsage()))
        AddCandidate(pUsage->Clone());
}

CvxParseAttrPropRef::CvxParseAttrPropRef(CvxAttributeProperty* pProperty, int32_t iPosition)
    : CvxParseIDResolved(pProperty->Name(), iPosition), m_pProperty(pProperty)
{
    SetScope(CvxScopePtr(pProperty));
}

} // namespace Quillomere
