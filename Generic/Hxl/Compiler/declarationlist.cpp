// CvxDeclarationList: the declaration list and its chains by name.
#include "Hxl/Compiler/declarationlist.h"

namespace Quillomere
{

std::u16string_view CvxDeclarationList::Key(const CvxConstantString& strName)
{
    return strName.Length() > 0 ? std::u16string_view(strName.String(), static_cast<size_t>(strName.Length()))
                                : std::u16string_view();
}

CvxDeclarationList::~CvxDeclarationList()
{
    // The declarations outlive the chains when they are not deleted with the list.
    auto release = [](CvxParseDeclaration* p)
    {
        while (p != nullptr)
        {
            CvxParseDeclaration* pNext = p->m_pNextKept;
            p->m_pKeptBy = nullptr;
            p->m_pPrevKept = nullptr;
            p->m_pNextKept = nullptr;
            p = pNext;
        }
    };
    release(m_all.pFirst);
    if (m_pByName != nullptr)
        for (auto& entry : *m_pByName)
            release(entry.second.pFirst);
}

void CvxDeclarationList::Keep(CvxParseDeclaration* pDeclaration, bool fFirst)
{
    if (pDeclaration->m_pKeptBy != nullptr)
        pDeclaration->m_pKeptBy->Drop(pDeclaration);
    pDeclaration->m_pKeptBy = this;
    pDeclaration->m_iRank = fFirst ? --m_iFirstRank : ++m_iLastRank;
    if (m_pByName == nullptr && ++m_cKept > kLinearLimit)
    {
        // The one chain parts into chains by name, each in the order of the list.
        m_pByName = std::make_unique<TvxByName>();
        CvxParseDeclaration* p = m_all.pFirst;
        m_all = SvxDeclaredName();
        while (p != nullptr)
        {
            CvxParseDeclaration* pNext = p->m_pNextKept;
            p->m_pPrevKept = nullptr;
            p->m_pNextKept = nullptr;
            ChainByName(p, false);
            p = pNext;
        }
    }
    if (m_pByName != nullptr)
        ChainByName(pDeclaration, fFirst);
    else
        LinkInto(m_all, pDeclaration, fFirst);
}

void CvxDeclarationList::ChainByName(CvxParseDeclaration* pDeclaration, bool fFirst)
{
    const std::u16string_view strKey = Key(pDeclaration->strName());
    auto it = m_pByName->find(strKey);
    if (it == m_pByName->end())
        it = m_pByName->emplace(std::u16string(strKey), SvxDeclaredName()).first;
    LinkInto(it->second, pDeclaration, fFirst);
}

SvxDeclaredName& CvxDeclarationList::ChainOf(const CvxParseDeclaration* pDeclaration) const
{
    if (m_pByName == nullptr)
        return m_all;
    // Every declaration the list keeps is in its name's chain once the list keeps chains by name.
    return m_pByName->find(Key(pDeclaration->strName()))->second;
}

void CvxDeclarationList::Drop(CvxParseDeclaration* pDeclaration) const
{
    SvxDeclaredName& chain = ChainOf(pDeclaration);
    CvxParseDeclaration* pPrev = pDeclaration->m_pPrevKept;
    CvxParseDeclaration* pNext = pDeclaration->m_pNextKept;
    (pPrev != nullptr ? pPrev->m_pNextKept : chain.pFirst) = pNext;
    (pNext != nullptr ? pNext->m_pPrevKept : chain.pLast) = pPrev;
    // A name that leaves the list leaves the index too: the program's scope passes every function's
    // names on to the scope that keeps them, and would otherwise hold an entry for each to the end.
    if (m_pByName != nullptr && chain.pFirst == nullptr)
        m_pByName->erase(m_pByName->find(Key(pDeclaration->strName())));
    pDeclaration->m_pKeptBy = nullptr;
    pDeclaration->m_pPrevKept = nullptr;
    pDeclaration->m_pNextKept = nullptr;
    if (m_pByName == nullptr)
        --m_cKept;
}

void CvxDeclarationList::Forget(const CvxParseDeclaration* pDeclaration)
{
    if (pDeclaration->m_pKeptBy != nullptr)
        pDeclaration->m_pKeptBy->Drop(const_cast<CvxParseDeclaration*>(pDeclaration));
}

void CvxDeclarationList::LinkFirst(CvxParseDeclaration* pDeclaration)
{
    pDeclaration->LinkFirstChild(this);
    Keep(pDeclaration, true);
}

void CvxDeclarationList::LinkLast(CvxParseDeclaration* pDeclaration)
{
    pDeclaration->LinkLastChild(this);
    Keep(pDeclaration, false);
}

void CvxDeclarationList::Remove(CvxParseDeclaration* pDeclaration)
{
    if (pDeclaration->m_pKeptBy == this)
        Drop(pDeclaration);
    pDeclaration->UnLink(this);
}

CvxDeclarationList* CvxDeclarationList::pListOf(const CvxParseDeclaration* pDeclaration)
{
    CvxDAGNode* pParent = pDeclaration->CvxTreeNode::Parent();
    if (pDeclaration->m_pKeptBy != nullptr && static_cast<CvxDAGNode*>(pDeclaration->m_pKeptBy) == pParent)
        return pDeclaration->m_pKeptBy;
    return dynamic_cast<CvxDeclarationList*>(pParent);
}

void CvxDeclarationList::Withdraw(CvxParseDeclaration* pDeclaration)
{
    if (CvxDeclarationList* pList = pListOf(pDeclaration))
        pList->Remove(pDeclaration);
    else
    {
        Forget(pDeclaration);
        pDeclaration->UnLink();
    }
}

CvxParseDeclaration* CvxDeclarationList::pListedFrom(CvxParseDeclaration* pDeclaration,
                                                     std::u16string_view strName) const
{
    while (pDeclaration != nullptr)
    {
        CvxParseDeclaration* pNext = pDeclaration->m_pNextKept;
        if (pDeclaration->CvxTreeNode::Parent() != this)
            Drop(pDeclaration);
        else if (m_pByName != nullptr || Key(pDeclaration->strName()) == strName)
            return pDeclaration;
        pDeclaration = pNext;
    }
    return nullptr;
}

CvxParseDeclaration* CvxDeclarationList::pFirstNamed(const CvxConstantString& strName) const
{
    const std::u16string_view strKey = Key(strName);
    if (m_pByName == nullptr)
        return pListedFrom(m_all.pFirst, strKey);
    const auto it = m_pByName->find(strKey);
    return it != m_pByName->end() ? pListedFrom(it->second.pFirst, strKey) : nullptr;
}

CvxParseDeclaration* CvxDeclarationList::pNextNamed(const CvxParseDeclaration* pDeclaration) const
{
    if (pDeclaration->m_pKeptBy != this)
        return nullptr;
    return pListedFrom(pDeclaration->m_pNextKept, Key(pDeclaration->strName()));
}

int32_t CvxDeclarationList::cNamed(const CvxConstantString& strName) const
{
    int32_t c = 0;
    for (const CvxParseDeclaration* p = pFirstNamed(strName); p != nullptr; p = pNextNamed(p))
        ++c;
    return c;
}

int64_t CvxDeclarationList::Rank(const CvxParseDeclaration* pDeclaration) const
{
    return pDeclaration->m_pKeptBy == this ? pDeclaration->m_iRank : 0;
}

void CvxDeclarationList::LinkInto(SvxDeclaredName& chain, CvxParseDeclaration* pDeclaration, bool fFirst)
{
    if (fFirst)
    {
        pDeclaration->m_pNextKept = chain.pFirst;
        (chain.pFirst != nullptr ? chain.pFirst->m_pPrevKept : chain.pLast) = pDeclaration;
        chain.pFirst = pDeclaration;
    }
    else
    {
        pDeclaration->m_pPrevKept = chain.pLast;
        (chain.pLast != nullptr ? chain.pLast->m_pNextKept : chain.pFirst) = pDeclaration;
        chain.pLast = pDeclaration;
    }
}

} // namespace Quillomere
