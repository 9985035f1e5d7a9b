// CvxParseScopeDefinition: the declaration list beside the scope's children.
#include "Hxl/Compiler/scopedefinition.h"

#include "Core/model/errorlist.h"

#include <algorithm>
#include <vector>

namespace Quillomere
{

namespace
{

int32_t Align(int32_t iOffset, int32_t iAlignment)
{
    if (iAlignment <= 1)
        return iOffset;
    return iOffset + (iAlignment - iOffset % iAlignment) % iAlignment;
}

// The size of what the declaration stores, and its alignment (at least 1).
int32_t StorageSize(const CvxParseDeclaration* pDeclaration, int32_t* piAlignment)
{
    *piAlignment = 1;
    const int32_t cBytes = pDeclaration->Sig().Size(piAlignment);
    if (*piAlignment < 1)
        *piAlignment = 1;
    return cBytes;
}

// Whether the node lies in the subtree of the scope (the scope included). A parse tree node has one parent,
// which is climbed; a node met with several is asked through every path.
bool LiesInside(const CvxDAGNode* pNode, const CvxDAGNode& scope)
{
    for (const CvxDAGNode* p = pNode; p != nullptr; p = p->Parent())
    {
        if (p == &scope)
            return true;
        if (const CvxDAGParentLink* pLink = p->ParentLinks().First();
            pLink != nullptr && pLink->NextLink() != nullptr)
            return scope.fIsAncestorOrSelf(p);
    }
    return false;
}

// The declarations of the list whose definitions lie in the subtree of the scope, in the list's order, by a
// walk of the subtree. The walk steps through the list as it goes, one declaration for every few nodes past
// the first few: it gives up (false) when it reaches the list's end, the list being the shorter walk. The
// list is not counted beforehand, since counting it walks it.
bool FindInsideByTree(CvxParseNode& scope, const CvxDeclarationList& list,
                      std::vector<CvxParseDeclaration*>& aFound)
{
    constexpr int32_t kNodesPerDeclaration = 2;
    constexpr int32_t kFreeNodes = 64;
    CvxChildIterator<CvxParseDeclaration> measure(&list);
    int32_t cVisited = 0;
    std::vector<CvxParseNode*> aPending{&scope};
    while (!aPending.empty())
    {
        if (++cVisited > kFreeNodes && cVisited % kNodesPerDeclaration == 0)
        {
            if (measure.This() == nullptr)
                return false;
            measure.Next();
        }
        CvxParseNode* pNode = aPending.back();
        aPending.pop_back();
        if (CvxParseDefinition* pDefinition = pNode->AsDefinition())
            if (CvxParseDeclaration* pDeclaration = pDefinition->pDeclaration();
                pDeclaration != nullptr && pDeclaration->pDefinition() == pDefinition &&
                CvxDeclarationList::pListOf(pDeclaration) == &list)
                aFound.push_back(pDeclaration);
        for (CvxChildIterator<CvxParseNode> it(pNode); it.This() != nullptr; it.Next())
            aPending.push_back(it.This());
    }
    std::sort(aFound.begin(), aFound.end(),
              [&list](const CvxParseDeclaration* pA, const CvxParseDeclaration* pB)
              { return list.Rank(pA) < list.Rank(pB); });
    return true;
}

// The declarations of the list whose definitions lie in the subtree of the scope (the scope included), in the
// list's order. Whichever is the shorter is walked: a block or a function holds a few nodes beside a long
// list of every declaration not yet taken, the whole program a great many nodes beside the few declarations
// still pending at its end, whose definitions' ancestry is then climbed.
std::vector<CvxParseDeclaration*> DefinedInside(CvxParseNode& scope, const CvxDeclarationList& list)
{
    std::vector<CvxParseDeclaration*> aFound;
    if (FindInsideByTree(scope, list, aFound))
        return aFound;
    aFound.clear();
    for (CvxChildIterator<CvxParseDeclaration> it(&list); it.This() != nullptr; it.Next())
        if (const CvxParseDefinition* pDefinition = it.This()->pDefinition();
            pDefinition != nullptr && LiesInside(pDefinition, scope))
            aFound.push_back(it.This());
    return aFound;
}

} // namespace

CvxParseDefinition::CvxParseDefinition(CvxParseDeclaration* pDeclaration, int32_t iPosition)
    : CvxParseNode(iPosition), m_pDeclaration(pDeclaration)
{
    if (pDeclaration != nullptr)
        pDeclaration->SetDefinition(this);
}

// A declaration that outlives its definition no longer names it.
CvxParseDefinition::~CvxParseDefinition()
{
    if (m_pDeclaration != nullptr && m_pDeclaration->pDefinition() == this)
        m_pDeclaration->SetDefinition(nullptr);
}

int32_t CvxParseVariableDefinition::AssignAutoOffsets(int32_t iOffset)
{
    const CvxParseDeclaration* pDeclaration = this->pDeclaration();
    if (pDeclaration == nullptr || pDeclaration->IsStatic() || pDeclaration->IsArg())
        return iOffset;
    int32_t iAlignment = 1;
    const int32_t cBytes = StorageSize(pDeclaration, &iAlignment);
    m_iOffset = Align(iOffset, iAlignment);
    return m_iOffset + cBytes;
}

int32_t CvxParseVariableDefinition::AssignStaticOffsets(int32_t iOffset)
{
    CvxParseDeclaration* pDeclaration = this->pDeclaration();
    if (pDeclaration == nullptr || !pDeclaration->IsStatic())
        return iOffset;
    int32_t iAlignment = 1;
    const int32_t cBytes = StorageSize(pDeclaration, &iAlignment);
    m_iOffset = Align(iOffset, iAlignment);
    pDeclaration->SetID(m_iOffset);
    return m_iOffset + cBytes;
}

void CvxParseVariableDefinition::TypeCheck(CvxErrorInterface* pErrors)
{
    CvxParseNode* pValue = Child();
    const CvxParseDeclaration* pVariable = pDeclaration();
    if (pVariable == nullptr)
    {
        CvxParseNode::TypeCheck(pErrors);
        return;
    }
    if (pValue == nullptr)
        return;
    // The value is converted to what the variable holds, not to a reference to it.
    CvxString strType = pVariable->Sig().strText();
    if (strType.Length() > 0 && (strType[0] == u'r' || strType[0] == u'&'))
        strType = strType.Extract(1);
    // The call goes with its declaration, which owns it as its usage.
    CvxParseDeclaration assignment(CvxString(u"operator="),
                                   CvxTypeSig(CvxString(u"(") + strType + CvxString(u")")), 0, Position());
    auto* pCall = new CvxParseFunctionNative(&assignment, -1, Position());
    assignment.SetUsage(pCall);
    pValue->UnLink(this);
    pValue->LinkLastChild(pCall);
    pCall->TypeCheck(pErrors);
    pCall->TypeMatch(pErrors);
    if (CvxParseNode* pConverted = pCall->Child())
    {
        pConverted->UnLink(pCall);
        pConverted->LinkFirstChild(this);
    }
}

int32_t CvxParseVariableDefinition::AssignArgumentOffsets(CvxParseNode* pArguments)
{
    // Each argument definition with the size and alignment of what it stores.
    const auto ForEachArgument = [pArguments](auto take)
    {
        for (CvxChildIterator<CvxParseNode> it(pArguments); it.This() != nullptr; it.Next())
            if (auto* pArgument = dynamic_cast<CvxParseVariableDefinition*>(it.This()))
            {
                int32_t iAlignment = 1;
                const int32_t cBytes = pArgument->pDeclaration() != nullptr
                                           ? StorageSize(pArgument->pDeclaration(), &iAlignment)
                                           : 0;
                take(pArgument, cBytes, iAlignment);
            }
    };
    int32_t iTotal = 0;
    ForEachArgument(
        [&](CvxParseVariableDefinition*, int32_t cBytes, int32_t iAlignment)
        {
            if (cBytes != 0)
                iTotal = Align(iTotal, iAlignment) + cBytes;
        });
    const int32_t cBlock = Align(iTotal, 4);
    int32_t iPlace = 0;
    ForEachArgument(
        [&](CvxParseVariableDefinition* pArgument, int32_t cBytes, int32_t iAlignment)
        {
            iPlace = Align(iPlace, iAlignment);
            pArgument->SetOffset(iPlace - (cBlock + 20));
            iPlace += cBytes;
        });
    return cBlock;
}

CvxParseDeclaration* CvxParseScopeDefinition::AddFunctionDeclaration(CvxParseDeclaration* pDeclaration)
{
    for (CvxParseDeclaration* pPrototype = pFirstNamed(pDeclaration->strName()); pPrototype != nullptr;
         pPrototype = pNextNamed(pPrototype))
    {
        if (pPrototype->pDefinition() == nullptr &&
            pPrototype->Sig().strText() == pDeclaration->Sig().strText())
        {
            pPrototype->SetPosition(pDeclaration->Position());
            delete pDeclaration;
            return pPrototype;
        }
    }
    AddDeclaration(pDeclaration);
    return pDeclaration;
}

void CvxParseScopeDefinition::CheckNewName(const CvxParseDeclaration* pDeclaration,
                                           CvxErrorInterface& errors) const
{
    const CvxTypeSig& sig = pDeclaration->Sig();
    const int32_t iPosition = pDeclaration->pDefinition()->Position();
    // Put together only for a message: nearly every name is new.
    const auto QuotedName = [pDeclaration]
    { return CvxString(u"\"") + pDeclaration->strName() + CvxString(u"\""); };
    // A clash is reported where the later of the two declarations stands, whichever of them is moved in
    // first: the scope receives its declarations newest first.
    const auto ClashPosition = [iPosition](const CvxParseDeclaration* pExisting)
    {
        const CvxParseDefinition* pDefinition = pExisting->pDefinition();
        return std::max(iPosition, pDefinition != nullptr ? pDefinition->Position() : pExisting->Position());
    };
    if (!sig.IsFunction())
    {
        // One message for each declaration of the name; anonymous scopes all share the empty name.
        if (sig.strText() == CvxConstantString(u"Z"))
            return;
        for (const CvxParseDeclaration* pExisting = pFirstNamed(pDeclaration->strName());
             pExisting != nullptr; pExisting = pNextNamed(pExisting))
            BeginMessage(errors, ClashPosition(pExisting), kErrorSameNameAsExisting)
                << CvxString(u"Variable ") + QuotedName() +
                       CvxString(u" has the same name as an existing variable or function.")
                << CloseList;
        return;
    }
    for (const CvxParseDeclaration* pExisting = pFirstNamed(pDeclaration->strName()); pExisting != nullptr;
         pExisting = pNextNamed(pExisting))
    {
        const int32_t iClash = ClashPosition(pExisting);
        if (!pExisting->Sig().IsFunction())
            BeginMessage(errors, iClash, kErrorFunctionNamesVariable)
                << CvxString(u"Function ") + QuotedName() +
                       CvxString(u" has the same name as an existing variable.")
                << CloseList;
        else if (pExisting->Sig().Clashes(sig))
            BeginMessage(errors, iClash, kErrorFunctionTooSimilar)
                << CvxString(u"Function ") + QuotedName() +
                       CvxString(u" is too similar to a previous definition.")
                << CloseList;
    }
}

void CvxParseScopeDefinition::TransferFrom(CvxParseScopeDefinition* pSource, CvxErrorInterface* pErrors)
{
    for (CvxParseDeclaration* pDeclaration : DefinedInside(*this, pSource->m_declarations))
    {
        CvxParseDefinition* pDefinition = pDeclaration->pDefinition();
        if (pErrors != nullptr)
            CheckNewName(pDeclaration, *pErrors);
        pSource->m_declarations.Remove(pDeclaration);
        AddDeclaration(pDeclaration);
        if (pDeclaration->Sig().IsFunction())
            continue;
        // The construction call stays where the declaration stood in the statements. When it is all the
        // definition holds it takes the definition's own link, without a search of the statement list.
        if (CvxParseNode* pConstructor = pDeclaration->pConstructor();
            pConstructor != nullptr && pDefinition->Parent() != nullptr)
        {
            if (pConstructor->Parent() == pDefinition && pConstructor->cParents() == 1 &&
                pDefinition->cChildren() == 1)
                pConstructor->LinkReplace(pDefinition);
            else
            {
                pConstructor->UnLink();
                pConstructor->LinkAfterChild(pDefinition);
            }
        }
        pDefinition->UnLink();
        pDefinition->LinkFirstChild(this);
    }
}

void CvxParseScopeDefinition::SweepStatics(CvxParseScopeDefinition* pTarget)
{
    for (auto it = pDeclarations(); it.This() != nullptr;)
    {
        CvxParseDeclaration* pDeclaration = it.This();
        it.Next();
        CvxParseDefinition* pDefinition = pDeclaration->pDefinition();
        if (pDeclaration->IsStatic())
        {
            m_declarations.Remove(pDeclaration);
            pTarget->m_declarations.LinkLast(pDeclaration);
            if (pDefinition == nullptr)
                continue;
            pDefinition->UnLink();
            pDefinition->LinkLastChild(pTarget);
            if (CvxParseNode* pConstructor = pDeclaration->pConstructor())
            {
                pConstructor->UnLink();
                pConstructor->LinkFirstChild(pDefinition);
            }
        }
        else if (CvxParseScopeDefinition* pScope = pDefinition != nullptr ? pDefinition->AsScope() : nullptr)
            pScope->SweepStatics(pTarget);
    }
}

int32_t CvxParseScopeDefinition::AssignAutoOffsets(int32_t iOffset)
{
    for (auto it = pDeclarations(); it.This() != nullptr; it.Next())
        if (CvxParseDefinition* pDefinition = it.This()->pDefinition())
            iOffset = pDefinition->AssignAutoOffsets(iOffset);
    return iOffset;
}

int32_t CvxParseStructDefinition::AssignAutoOffsets(int32_t iOffset)
{
    CvxParseScopeDefinition::AssignAutoOffsets(0);
    return iOffset;
}

int32_t CvxParseScopeDefinition::AssignStaticOffsets(int32_t iOffset)
{
    for (auto it = pDeclarations(); it.This() != nullptr; it.Next())
        if (CvxParseDefinition* pDefinition = it.This()->pDefinition())
            iOffset = pDefinition->AssignStaticOffsets(iOffset);
    return iOffset;
}

CvxParseScopeDefinition::CvxParseScopeDefinition(CvxParseDeclaration* pDeclaration, int32_t iPosition)
    : CvxParseDefinition(pDeclaration, iPosition)
{
    if (pDeclaration != nullptr)
        pDeclaration->MakeReferenced();
}

CvxParseScopeDefinition::~CvxParseScopeDefinition()
{
    // The nodes that refer to owned declarations go before them.
    if (m_fOwnsDeclarations)
        while (CvxDAGNode* pChild = Child())
            delete pChild;
    m_pDestructors.reset();
    // The declarations outlive the scope: the nodes that refer to them may live longer.
    while (CvxParseDeclaration* pDeclaration = m_declarations.Child())
    {
        m_declarations.Remove(pDeclaration);
        if (m_fOwnsDeclarations)
            delete pDeclaration;
    }
}

void CvxParseScopeDefinition::HandOverDeclarations(CvxParseScopeDefinition* pHeir)
{
    if (!m_fOwnsDeclarations)
        return;
    while (CvxParseDeclaration* pDeclaration = m_declarations.Child())
    {
        m_declarations.Remove(pDeclaration);
        pHeir->m_declarations.LinkLast(pDeclaration);
    }
}

void CvxParseScopeDefinition::AppendDefinition(CvxParseDeclaration* pDeclaration)
{
    m_declarations.LinkLast(pDeclaration);
    if (CvxParseDefinition* pDefinition = pDeclaration->pDefinition())
        pDefinition->LinkLastChild(this);
}

CvxTypeSig CvxParseScopeDefinition::AutoType() const
{
    return StorageType(false);
}

CvxTypeSig CvxParseScopeDefinition::StaticType() const
{
    return StorageType(true);
}

CvxTypeSig CvxParseScopeDefinition::StorageType(bool fStatic) const
{
    CvxString strMembers;
    const auto Contribute = [&strMembers](const CvxString& strText)
    {
        if (strText.Length() == 0)
            return;
        if (strMembers.Length() > 0)
            strMembers += CvxString(u",");
        strMembers += strText;
    };
    for (auto it = pDeclarations(); it.This() != nullptr; it.Next())
    {
        const CvxParseDeclaration* pDeclaration = it.This();
        const CvxParseDefinition* pDefinition = pDeclaration->pDefinition();
        if (pDefinition == nullptr)
            continue;
        if (const auto* pScope = dynamic_cast<const CvxParseScopeDefinition*>(pDefinition))
            Contribute(pScope->StorageType(fStatic).strText());
        else if (!pDeclaration->IsArg() && pDeclaration->IsStatic() == fStatic)
            Contribute(pDeclaration->Sig().strText());
    }
    if (strMembers.Length() == 0)
        return CvxTypeSig();
    return CvxTypeSig(CvxString(u"o{") + strMembers + CvxString(u"}"));
}

int32_t CvxParseConstantDefinition::TakeStaticPlace(int32_t iOffset, int32_t iAlignment, int32_t cBytes)
{
    m_iOffset = Align(iOffset, iAlignment);
    return m_iOffset + cBytes;
}

int32_t ConstantBytes(uint16_t, int32_t* piAlignment)
{
    *piAlignment = 2;
    return 2;
}

int32_t ConstantBytes(int32_t, int32_t* piAlignment)
{
    *piAlignment = 4;
    return 4;
}

int32_t ConstantBytes(float, int32_t* piAlignment)
{
    *piAlignment = 4;
    return 4;
}

int32_t ConstantBytes(double, int32_t* piAlignment)
{
    *piAlignment = 8;
    return 8;
}

// The characters and the terminating 0.
int32_t ConstantBytes(const CvxString& value, int32_t* piAlignment)
{
    *piAlignment = 2;
    return 2 * value.Length() + 2;
}

} // namespace Quillomere
