// CvxDeclarationList: the declaration list and its index by name.
#include "Hxl/Compiler/declarationlist.h"

namespace Quillomere
{

std::u16string_view CvxDeclarationList::Key(const CvxConstantString& strName)
{
    return strName.Length() > 0 ? std::u16string_view(strName.String(), static_cast<size_t>(strName.Length()))
                                : std::u16string_view();
}

void CvxDeclarationList::Index(CvxParseDeclaration* pDeclaration, int64_t iRank) const
{
    Forget(pDeclaration);
    m_ranks[pDeclaration] = iRank;
    const std::u16string_view strKey = Key(pDeclaration->strName());
    auto itName = m_byName.find(strKey);
    if (itName == m_byName.end())
        itName = m_byName.emplace(std::u16string(strKey), TvxByRank()).first;
    itName->second[iRank] = pDeclaration;
}

void CvxDeclarationList::Forget(const CvxParseDeclaration* pDeclaration) const
{
    const auto itRank = m_ranks.find(pDeclaration);
    if (itRank == m_ranks.end())
        return;
    if (auto itName = m_byName.find(Key(pDeclaration->strName())); itName != m_byName.end())
    {
        itName->second.erase(itRank->second);
        if (itName->second.empty())
            m_byName.erase(itName);
    }
    m_ranks.erase(itRank);
}

void CvxDeclarationList::LinkFirst(CvxParseDeclaration* pDeclaration)
{
    pDeclaration->LinkFirstChild(this);
    Index(pDeclaration, --m_iFirstRank);
}

void CvxDeclarationList::LinkLast(CvxParseDeclaration* pDeclaration)
{
    pDeclaration->LinkLastChild(this);
    Index(pDeclaration, ++m_iLastRank);
}

void CvxDeclarationList::Remove(CvxParseDeclaration* pDeclaration)
{
    Forget(pDeclaration);
    pDeclaration->UnLink(this);
}

CvxDeclarationList* CvxDeclarationList::pListOf(const CvxParseDeclaration* pDeclaration)
{
    return dynamic_cast<CvxDeclarationList*>(pDeclaration->CvxTreeNode::Parent());
}

void CvxDeclarationList::Withdraw(CvxParseDeclaration* pDeclaration)
{
    if (CvxDeclarationList* pList = pListOf(pDeclaration))
        pList->Remove(pDeclaration);
    else
        pDeclaration->UnLink();
}

CvxParseDeclaration* CvxDeclarationList::pListedFrom(TvxByRank& byRank, TvxByRank::iterator it) const
{
    while (it != byRank.end() && it->second->CvxTreeNode::Parent() != this)
    {
        m_ranks.erase(it->second);
        it = byRank.erase(it);
    }
    return it != byRank.end() ? it->second : nullptr;
}

CvxParseDeclaration* CvxDeclarationList::pFirstNamed(const CvxConstantString& strName) const
{
    const auto itName = m_byName.find(Key(strName));
    return itName != m_byName.end() ? pListedFrom(itName->second, itName->second.begin()) : nullptr;
}

CvxParseDeclaration* CvxDeclarationList::pNextNamed(const CvxParseDeclaration* pDeclaration) const
{
    const auto itRank = m_ranks.find(pDeclaration);
    const auto itName = m_byName.find(Key(pDeclaration->strName()));
    if (itRank == m_ranks.end() || itName == m_byName.end())
        return nullptr;
    return pListedFrom(itName->second, itName->second.upper_bound(itRank->second));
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
    const auto it = m_ranks.find(pDeclaration);
    return it != m_ranks.end() ? it->second : 0;
}

} // namespace Quillomere
