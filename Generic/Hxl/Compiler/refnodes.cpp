// The resolved reference nodes that need more than their header: the calls of every kind, public symbols,
// overload sets and attribute properties.
#include "Hxl/Compiler/refnodes.h"

#include "Hxl/Compiler/codewords.h"
#include "Hxl/Compiler/scopedefinition.h"

#include "Executor/hxlobject.h"

#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace Quillomere
{

namespace
{

// "(i)v" called through an entity is "(e,i)v"; "()v" is "(e)v".
CvxTypeSig TargetFirst(const CvxString& strSignature, char16_t cTarget)
{
    CvxString strTarget(u"(");
    strTarget.Append(cTarget);
    if (strSignature.Length() < 2 || strSignature[0] != u'(')
        return CvxTypeSig(strSignature);
    return CvxTypeSig(strTarget + (strSignature[1] == u')' ? CvxString() : CvxString(u",")) +
                      strSignature.Extract(1));
}

} // namespace

CvxParseFunctionPublicBase::CvxParseFunctionPublicBase(CvxRegistrySymbol* pSymbol, char16_t cTarget,
                                                       int32_t iPosition)
    : CvxParseFunctionRef(iPosition), m_strName(pSymbol->strSymbolName()), m_pSymbol(pSymbol),
      m_sig(TargetFirst(pSymbol->strName(), cTarget))
{
}

void CvxParseFunctionPublicBase::MoveTargetLast()
{
    if (cChildren() > 1)
    {
        CvxParseNode* pTarget = Child();
        pTarget->UnLink(this);
        pTarget->LinkLastChild(this);
    }
}

void CvxParseFunctionPublicBase::MoveTargetFirst()
{
    if (cChildren() > 1)
    {
        CvxParseNode* pTarget = Child(cChildren() - 1);
        pTarget->UnLink(this);
        pTarget->LinkFirstChild(this);
    }
}

void CvxParseFunctionPublicBase::StackUse(int32_t& iCurrent, int32_t& iMaximum)
{
    MoveTargetLast();
    CvxParseFunctionRef::StackUse(iCurrent, iMaximum);
    MoveTargetFirst();
}

template <class... Operands>
int32_t CvxParseFunctionPublicBase::OutputCall(CvxExecutableInterface* pExecutable,
                                               CvxErrorInterface* pErrors, int32_t iOffset, int32_t iOpcode,
                                               Operands... operands)
{
    MoveTargetLast();
    const int32_t cChildren = CvxParseFunctionRef::Output(pExecutable, pErrors, iOffset);
    MoveTargetFirst();
    if (pExecutable != nullptr)
        DebugLine(iOffset + cChildren);
    return cChildren + WriteInstruction(pExecutable, *this, iOpcode, operands...);
}

int32_t CvxParseFunctionPublic::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseFunctionRef::Optimise(pErrors);
    const CvxParseNode* pTarget = Child();
    const SvxNamedEntity entity = NamedEntity(pTarget);
    if (!entity.fNamed || pErrors == nullptr ||
        (entity.pObject != nullptr && entity.pObject->pCS(pSymbol()->ID()) != nullptr))
        return 0;
    BeginMessage(*pErrors, pTarget->Position(), kWarnNoPublicFunction)
        << CvxString(u"Entity '") + entity.strName + CvxString(u"' does not have a public function \"") +
               Name() + CvxString(u"\".")
        << CloseList;
    return 0;
}

int32_t CvxParseFunctionPublic::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                       int32_t iOffset)
{
    return OutputCall(pExecutable, pErrors, iOffset, m_OpCodeFunctionPublic, pSymbol()->ID());
}

int32_t CvxParseFunctionPublicAttr::Optimise(CvxErrorInterface* pErrors)
{
    CvxParseFunctionRef::Optimise(pErrors);
    int32_t cBytes = 0;
    IvxChildren it(this);
    for (it.Next(); it.This() != nullptr; it.Next())
    {
        int32_t iAlignment = 1;
        const int32_t cValue = static_cast<CvxParseNode*>(it.This())->Type().ReturnSize(&iAlignment);
        if (cValue <= 0)
            continue;
        if (iAlignment > 1)
            cBytes = (cBytes + iAlignment - 1) / iAlignment * iAlignment;
        cBytes += cValue;
    }
    m_cArgumentBytes = cBytes;
    return 0;
}

int32_t CvxParseFunctionPublicAttr::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                           int32_t iOffset)
{
    return OutputCall(pExecutable, pErrors, iOffset, m_OpCodeFunctionPublicAttr, pSymbol()->ID(),
                      m_cArgumentBytes);
}

template <bool kDrops>
int32_t CvxParseFunctionHook<kDrops>::Optimise(CvxErrorInterface* pErrors)
{
    if constexpr (kDrops)
        return CvxParseFunctionRef::Optimise(pErrors);
    // Construction and destruction of a basic value emit nothing: the call and its arguments go.
    delete this;
    return 1;
}

template <bool kDrops>
int32_t CvxParseFunctionHook<kDrops>::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                             int32_t iOffset)
{
    const int32_t cChildren = CvxParseFunctionRef::Output(pExecutable, pErrors, iOffset);
    CvxParseNode* pValue = Child();
    if (!kDrops || cChildren == 0 || pValue == nullptr)
        return cChildren;
    int32_t iAlignment = 1;
    const int32_t cBytes = pValue->Type().ReturnRefSize(&iAlignment);
    if (cBytes == 0)
        return cChildren;
    if (pExecutable != nullptr)
        DebugLine(iOffset + cChildren);
    if (cBytes == 4)
        return cChildren + WriteInstruction(pExecutable, *this, m_OpCodeDropI);
    if (cBytes == 8)
        return cChildren + WriteInstruction(pExecutable, *this, m_OpCodeDropD);
    return cChildren + WriteInstruction(pExecutable, *this, m_OpCodeDrop, cBytes);
}

template class CvxParseFunctionHook<true>;
template class CvxParseFunctionHook<false>;

int32_t CvxParseFunctionLocal::Output(CvxExecutableInterface* pExecutable, CvxErrorInterface* pErrors,
                                      int32_t iOffset)
{
    const int32_t cChildren = CvxParseFunctionRef::Output(pExecutable, pErrors, iOffset);
    if (pErrors != nullptr && m_pDeclaration->pDefinition() == nullptr)
        BeginMessage(*pErrors, Position(), kErrorNotDefined)
            << CvxString(u"Function \"") + Name() + CvxString(u"\" has been declared, but not defined.")
            << CloseList;
    m_pDeclaration->MakeReferenced();
    if (pExecutable != nullptr)
        DebugLine(iOffset + cChildren);
    // The displacement counts from the word after the two of the call.
    return cChildren + WriteInstruction(pExecutable, *this, m_OpCodeFunctionLocal,
                                        m_pDeclaration->ID() - (iOffset + cChildren) - 2);
}

void CvxParseFunctionNativeAssignment::ReCheckType(CvxErrorInterface* pErrors)
{
    CvxParseNode* pTarget = Child(0);
    CvxParseNode* pValue = Child(1);
    if (pTarget == nullptr || pValue == nullptr)
        return;
    const CvxString strTarget = pTarget->Type().ReturnType().strText();
    const CvxString strHeld = strTarget.Length() > 0 ? strTarget.Extract(1) : CvxString();
    m_sig = CvxTypeSig(CvxString(u"(&") + strHeld + CvxString(u",") + strHeld + CvxString(u")&") + strHeld);
    CvxTypeSig held(strHeld);
    held.MakeConst();
    const CvxTypeSig value = pValue->Type().ReturnType();
    if (pErrors != nullptr && held.AcceptScore(value) >= kNarrowingScore)
        BeginMessage(*pErrors, Position(), kErrorConversion)
            << CvxString(u"None of the possible versions of function \"") + Name() +
                   CvxString(u"\" match arguments ") + QuotedArgumentTypes() + CvxString(u".")
            << CloseList;
    TypeMatch(pErrors);
}

SvxNamedEntity NamedEntity(const CvxParseNode* pTarget)
{
    SvxNamedEntity entity;
    const auto* pName = dynamic_cast<const CvxParseAttributeRef*>(pTarget);
    CvxWorld* pWorld = CvxParseNode::m_pwldBelongs;
    if (pName == nullptr || pName->AttributeType() != 0 || pWorld == nullptr)
        return entity;
    entity.fNamed = true;
    const auto* pEntity = dynamic_cast<const CvxEntity*>(pWorld->FindAttribute(pName->AttributeID()));
    if (pEntity == nullptr)
        return entity;
    entity.strName = pEntity->strName();
    entity.pObject = dynamic_cast<const CvxAttrHXLObject*>(
        pWorld->FindAttribute(pName->AttributeID(), CvxAttrHXLObject::m_Type));
    return entity;
}

CvxParseVariableRefPublic::CvxParseVariableRefPublic(CvxRegistrySymbol* pSymbol, int32_t iPosition)
    : CvxParseIDResolved(iPosition), m_strName(pSymbol->strSymbolName()), m_pSymbol(pSymbol),
      m_sig(pSymbol->strName())
{
}

CvxParseOverloadedFuncRef::CvxParseOverloadedFuncRef(const CvxConstantString& strName, int32_t iPosition)
    : CvxParseIDResolved(iPosition)
{
    if (strName.Length() > 0)
        More().strName = strName;
}

CvxParseOverloadedFuncRef::SvxMore& CvxParseOverloadedFuncRef::More() const
{
    if (m_pMore == nullptr)
        m_pMore = std::make_unique<SvxMore>();
    return *m_pMore;
}

const CvxString& CvxParseOverloadedFuncRef::Name() const
{
    const CvxParseIDResolved* pFirst = NumOverloads() > 0 ? ScoredNode(0) : nullptr;
    if (pFirst != nullptr)
        return pFirst->Name();
    return m_pMore != nullptr ? m_pMore->strName : CvxParseIDResolved::Name();
}

CvxParseOverloadedFuncRef::CvxSharing* CvxParseOverloadedFuncRef::s_pSharing = nullptr;

CvxParseOverloadedFuncRef::CvxSharing::CvxSharing() noexcept : m_pOuter(s_pSharing)
{
    s_pSharing = this;
}

CvxParseOverloadedFuncRef::CvxSharing::~CvxSharing()
{
    s_pSharing = m_pOuter;
}

CvxParseIDResolved* CvxParseOverloadedFuncRef::Clone() const
{
    auto* pCopy = new CvxParseOverloadedFuncRef(CvxString(), Position());
    pCopy->m_pDeclared = m_pDeclared;
    pCopy->m_pOnly = m_pOnly;
    if (m_pMore == nullptr)
        return pCopy;
    SvxMore& more = pCopy->More();
    more.strName = m_pMore->strName;
    for (const SvxCandidate& candidate : m_pMore->aCandidates)
        if (candidate.pNode != nullptr)
            pCopy->AddCandidate(candidate.pNode->Clone());
        else
            more.aCandidates.push_back(candidate);
    more.pDeclaration = m_pMore->pDeclaration;
    more.pProperty = m_pMore->pProperty;
    return pCopy;
}

void CvxParseOverloadedFuncRef::Complete()
{
    if (m_pDeclared != nullptr || m_pOnly != nullptr || m_pMore == nullptr)
        return;
    std::vector<SvxCandidate>& aCandidates = m_pMore->aCandidates;
    const bool fDeclaredOnly = !aCandidates.empty() && std::all_of(aCandidates.begin(), aCandidates.end(),
                                                                   [](const SvxCandidate& candidate)
                                                                   { return candidate.pNode == nullptr; });
    if (!fDeclaredOnly)
    {
        aCandidates.shrink_to_fit();
        return;
    }
    // The set names its candidates from here on; what else the extra part held is not made yet while the
    // look-up completes the set.
    const bool fMoreUsed =
        m_pMore->pCandidates != nullptr || m_pMore->pDeclaration != nullptr || m_pMore->pProperty != nullptr;
    if (aCandidates.size() == 1)
        m_pOnly = aCandidates.front().pDeclaration;
    else if (s_pSharing == nullptr)
    {
        aCandidates.shrink_to_fit();
        return;
    }
    else
        m_pDeclared = SharedList(aCandidates);
    if (fMoreUsed)
        std::vector<SvxCandidate>().swap(aCandidates);
    else
        m_pMore.reset();
}

std::shared_ptr<const CvxParseOverloadedFuncRef::CvxSharing::TvxDeclared>
CvxParseOverloadedFuncRef::SharedList(const std::vector<SvxCandidate>& aCandidates)
{
    const auto Same = [&aCandidates](const CvxSharing::TvxDeclared& aList)
    {
        return std::equal(aList.begin(), aList.end(), aCandidates.begin(), aCandidates.end(),
                          [](const CvxParseDeclaration* pDeclaration, const SvxCandidate& candidate)
                          { return pDeclaration == candidate.pDeclaration; });
    };
    std::vector<std::shared_ptr<const CvxSharing::TvxDeclared>>& apLists =
        s_pSharing->m_mapLists[{aCandidates.front().pDeclaration, aCandidates.size()}];
    const auto itFound = std::find_if(apLists.begin(), apLists.end(),
                                      [&](const std::shared_ptr<const CvxSharing::TvxDeclared>& pList)
                                      { return Same(*pList); });
    if (itFound != apLists.end())
        return *itFound;
    auto pNew = std::make_shared<CvxSharing::TvxDeclared>();
    pNew->reserve(aCandidates.size());
    for (const SvxCandidate& candidate : aCandidates)
        pNew->push_back(candidate.pDeclaration);
    apLists.push_back(pNew);
    return pNew;
}

const CvxParseOverloadedFuncRef::SvxScopeEntries*
CvxParseOverloadedFuncRef::SharedEntries(const CvxRegistryEntry* pScope, const CvxConstantString& strName,
                                         PvxReadEntries pfnRead)
{
    if (s_pSharing == nullptr)
        return nullptr;
    const CvxRegistry* pRegistry = CvxCore::pRegistry();
    const uint64_t uGeneration = pRegistry != nullptr ? pRegistry->Generation() : 0;
    if (uGeneration != s_pSharing->m_uGeneration)
    {
        // Sets made meanwhile keep their lists; the declarations they name stay for the compile.
        s_pSharing->m_mapEntries.clear();
        s_pSharing->m_uGeneration = uGeneration;
    }
    // The key: the scope's address in front of the name's units.
    char16_t aKey[64];
    constexpr size_t cAddress = sizeof(pScope) / sizeof(char16_t);
    const size_t cName = static_cast<size_t>(strName.Length());
    std::u16string strLong;
    char16_t* pKey = aKey;
    if (cAddress + cName > std::size(aKey))
    {
        strLong.resize(cAddress + cName);
        pKey = strLong.data();
    }
    std::memcpy(pKey, &pScope, sizeof(pScope));
    std::copy_n(strName.String(), cName, pKey + cAddress);
    const std::u16string_view strKey(pKey, cAddress + cName);
    auto it = s_pSharing->m_mapEntries.find(strKey);
    if (it != s_pSharing->m_mapEntries.end())
        return &it->second;
    SvxScopeEntries entries = pfnRead(pScope, strName);
    // Most names a source looks up in the natives are its own functions', which the natives lack: a miss
    // is read again rather than kept, one for every function of a long source, and answers the one empty
    // list.
    if (entries.pDeclarations == nullptr || entries.pDeclarations->empty())
    {
        if (s_pSharing->m_none.pDeclarations == nullptr)
            s_pSharing->m_none.pDeclarations = std::make_shared<const TvxDeclarations>();
        return &s_pSharing->m_none;
    }
    return &s_pSharing->m_mapEntries.emplace(std::u16string(strKey), std::move(entries)).first->second;
}

CvxParseOverloadedFuncRef* CvxParseOverloadedFuncRef::SetOf(const CvxConstantString& strName,
                                                            const SvxScopeEntries& entries)
{
    // A set with candidates answers its first one's name: the name is kept only for a set without.
    const bool fEmpty = entries.pDeclarations == nullptr || entries.pDeclarations->empty();
    auto* pSet = new CvxParseOverloadedFuncRef(fEmpty ? strName : CvxConstantString(), 0);
    pSet->m_pDeclared = entries.pDeclarations;
    return pSet;
}

std::vector<CvxParseOverloadedFuncRef::SvxCandidate>& CvxParseOverloadedFuncRef::OwnCandidates() const
{
    std::vector<SvxCandidate>& aCandidates = More().aCandidates;
    if (m_pDeclared != nullptr)
    {
        aCandidates.reserve(m_pDeclared->size());
        for (const CvxParseDeclaration* pDeclaration : *m_pDeclared)
            aCandidates.push_back({pDeclaration, nullptr});
        m_pDeclared.reset();
    }
    else if (m_pOnly != nullptr)
    {
        aCandidates.push_back({m_pOnly, nullptr});
        m_pOnly = nullptr;
    }
    return aCandidates;
}

CvxParseNode& CvxParseOverloadedFuncRef::Holder() const
{
    SvxMore& more = More();
    if (more.pCandidates == nullptr)
        more.pCandidates = std::make_unique<CvxParseNode>();
    return *more.pCandidates;
}

void CvxParseOverloadedFuncRef::AddCandidate(CvxParseIDResolved* pCandidate)
{
    std::vector<SvxCandidate>& aCandidates = OwnCandidates();
    pCandidate->LinkLastChild(&Holder());
    aCandidates.push_back({nullptr, pCandidate});
}

CvxParseIDResolved* CvxParseOverloadedFuncRef::pOverload(int32_t i) const
{
    if (i < 0 || i >= NumOverloads())
        return nullptr;
    SvxCandidate& candidate = OwnCandidates()[static_cast<size_t>(i)];
    if (candidate.pNode == nullptr)
    {
        candidate.pNode = static_cast<const CvxParseIDResolved*>(candidate.pDeclaration->pUsage())->Clone();
        candidate.pNode->LinkLastChild(&Holder());
    }
    return candidate.pNode;
}

CvxParseIDResolved* CvxParseOverloadedFuncRef::TakeCandidate(int32_t i)
{
    if (CvxParseIDResolved* pNode = NodeAt(i))
    {
        pNode->UnLink(&Holder());
        return pNode;
    }
    // A candidate still a declaration is copied straight out: the set's own list and the holder are made
    // only for candidates asked for one by one.
    return static_cast<const CvxParseIDResolved*>(DeclarationAt(i)->pUsage())->Clone();
}

CvxChildIterator<CvxParseIDResolved> CvxParseOverloadedFuncRef::pOverloads() const
{
    for (int32_t i = 0; i < NumOverloads(); ++i)
    {
        CvxParseIDResolved* pNode = pOverload(i);
        pNode->UnLink(&Holder());
        pNode->LinkLastChild(&Holder());
    }
    return CvxChildIterator<CvxParseIDResolved>(&Holder());
}

CvxParseIDResolved* CvxParseOverloadedFuncRef::ScoredNode(int32_t i) const
{
    if (CvxParseIDResolved* pNode = NodeAt(i))
        return pNode;
    return const_cast<CvxParseIDResolved*>(
        static_cast<const CvxParseIDResolved*>(DeclarationAt(i)->pUsage()));
}

void CvxParseOverloadedFuncRef::TypeCheck(CvxErrorInterface* pErrors)
{
    CvxParseIDResolved::TypeCheck(pErrors);
    if (CvxParseIDResolved* pChosen = ResolveOverloads(pErrors))
        pChosen->TypeMatch(pErrors);
}

void CvxParseOverloadedFuncRef::CopyFunction(const CvxParseDeclaration* pDeclaration)
{
    if (pDeclaration->pUsage() != nullptr && pDeclaration->pUsage()->AsResolved() != nullptr)
        OwnCandidates().push_back({pDeclaration, nullptr});
}

CvxParseDeclaration* CvxParseOverloadedFuncRef::pNamedDeclaration() noexcept
{
    CvxParseDeclaration* pThrough = pDeclaration();
    return pThrough != nullptr ? pThrough : DeclarationOf(pOverload(0));
}

CvxParseDeclaration* DeclarationOf(CvxParseNode* pNode)
{
    return pNode != nullptr ? pNode->pNamedDeclaration() : nullptr;
}

CvxParseAttrPropRef::CvxParseAttrPropRef(CvxAttributeProperty* pProperty, int32_t iPosition)
    : CvxParseIDResolved(iPosition), m_strName(pProperty != nullptr ? pProperty->Name() : CvxString()),
      m_pProperty(pProperty)
{
    if (pProperty != nullptr)
        SetScope(CvxScopePtr(pProperty));
}

} // namespace Quillomere
