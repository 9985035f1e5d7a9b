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

const CvxString& CvxParseOverloadedFuncRef::Name() const
{
    const CvxParseIDResolved* pFirst = pOverload(0);
    return pFirst != nullptr ? pFirst->Name() : CvxParseIDResolved::Name();
}

CvxParseIDResolved* CvxParseOverloadedFuncRef::Clone() const
{
    auto* pCopy = new CvxParseOverloadedFuncRef(CvxParseIDResolved::Name(), Position());
    for (auto it = pOverloads(); it.This() != nullptr; it.Next())
        pCopy->AddCandidate(it.This()->Clone());
    pCopy->m_pDeclaration = m_pDeclaration;
    pCopy->m_pProperty = m_pProperty;
    return pCopy;
}

void CvxParseOverloadedFuncRef::CopyFunction(const CvxParseDeclaration* pDeclaration)
{
    if (const auto* pUsage = dynamic_cast<const CvxParseIDResolved*>(pDeclaration->pUsage()))
        AddCandidate(pUsage->Clone());
}

CvxParseDeclaration* DeclarationOf(CvxParseNode* pNode)
{
    if (auto* pSet = dynamic_cast<CvxParseOverloadedFuncRef*>(pNode))
        return pSet->pDeclaration() != nullptr ? pSet->pDeclaration() : DeclarationOf(pSet->pOverload(0));
    if (auto* pVariable = dynamic_cast<CvxParseVariableRef*>(pNode))
        return pVariable->pDeclaration();
    if (auto* pType = dynamic_cast<CvxParseTypeRef*>(pNode))
        return pType->pDeclaration();
    if (auto* pScope = dynamic_cast<CvxParseScopeRef*>(pNode))
        return pScope->pDeclaration();
    if (auto* pLocal = dynamic_cast<CvxParseFunctionLocal*>(pNode))
        return pLocal->pDeclaration();
    if (auto* pDrop = dynamic_cast<CvxParseFunctionDrop*>(pNode))
        return pDrop->pDeclaration();
    if (auto* pNull = dynamic_cast<CvxParseFunctionNull*>(pNode))
        return pNull->pDeclaration();
    return nullptr;
}

CvxParseAttrPropRef::CvxParseAttrPropRef(CvxAttributeProperty* pProperty, int32_t iPosition)
    : CvxParseIDResolved(pProperty != nullptr ? pProperty->Name() : CvxString(), iPosition),
      m_pProperty(pProperty)
{
    if (pProperty != nullptr)
        SetScope(CvxScopePtr(pProperty));
}

} // namespace Quillomere
