// The intrusive doubly linked list: linking, unlinking and the owning list's destruction.
#include "Core/base/list.h"

namespace Quillomere
{

CvxListNode::CvxListNode(CvxListNode* pExisting) noexcept : CvxListNode()
{
    LinkAfter(pExisting);
}

CvxListNode::CvxListNode(CvxListBase* pList) noexcept : CvxListNode()
{
    if (pList != nullptr)
        pList->LinkLast(this);
}

void CvxListPlace::LinkAfter(CvxListPlace* pExisting) noexcept
{
    if (pExisting != nullptr && pExisting->m_pList != nullptr)
        pExisting->m_pList->LinkPlaceAfter(this, pExisting);
}

void CvxListPlace::LinkBefore(CvxListPlace* pExisting) noexcept
{
    if (pExisting != nullptr && pExisting->m_pList != nullptr)
        pExisting->m_pList->LinkPlaceBefore(this, pExisting);
}

void CvxListPlace::UnLink() noexcept
{
    if (m_pList != nullptr)
        m_pList->UnLinkPlace(this);
}

int32_t CvxListChain::Length() const noexcept
{
    int32_t c = 0;
    for (const CvxListPlace* p = m_pFirst; p != nullptr; p = p->m_pNext)
        ++c;
    return c;
}

void CvxListChain::Insert(CvxListPlace* pPlace, CvxListPlace* pPrevious, CvxListPlace* pNext) noexcept
{
    pPlace->m_pPrevious = pPrevious;
    pPlace->m_pNext = pNext;
    pPlace->m_pList = this;
    if (pPrevious != nullptr)
        pPrevious->m_pNext = pPlace;
    else
        m_pFirst = pPlace;
    if (pNext != nullptr)
        pNext->m_pPrevious = pPlace;
    else
        m_pLast = pPlace;
}

void CvxListChain::LinkFirstPlace(CvxListPlace* pPlace) noexcept
{
    if (pPlace == nullptr)
        return;
    pPlace->UnLink();
    Insert(pPlace, nullptr, m_pFirst);
}

void CvxListChain::LinkLastPlace(CvxListPlace* pPlace) noexcept
{
    if (pPlace == nullptr)
        return;
    pPlace->UnLink();
    Insert(pPlace, m_pLast, nullptr);
}

void CvxListChain::LinkPlaceAfter(CvxListPlace* pPlace, CvxListPlace* pExisting) noexcept
{
    if (pPlace == nullptr || pExisting == nullptr || pPlace == pExisting || pExisting->m_pList != this)
        return;
    pPlace->UnLink();
    Insert(pPlace, pExisting, pExisting->m_pNext);
}

void CvxListChain::LinkPlaceBefore(CvxListPlace* pPlace, CvxListPlace* pExisting) noexcept
{
    if (pPlace == nullptr || pExisting == nullptr || pPlace == pExisting || pExisting->m_pList != this)
        return;
    pPlace->UnLink();
    Insert(pPlace, pExisting->m_pPrevious, pExisting);
}

void CvxListChain::UnLinkPlace(CvxListPlace* pPlace) noexcept
{
    if (pPlace == nullptr || pPlace->m_pList != this)
        return;
    if (pPlace->m_pPrevious != nullptr)
        pPlace->m_pPrevious->m_pNext = pPlace->m_pNext;
    else
        m_pFirst = pPlace->m_pNext;
    if (pPlace->m_pNext != nullptr)
        pPlace->m_pNext->m_pPrevious = pPlace->m_pPrevious;
    else
        m_pLast = pPlace->m_pPrevious;
    pPlace->m_pPrevious = nullptr;
    pPlace->m_pNext = nullptr;
    pPlace->m_pList = nullptr;
}

void CvxListBase::DeleteAll() noexcept
{
    // Each node's destructor unlinks it, so the head moves on by itself.
    while (CvxListNode* pFirst = First())
        delete pFirst;
}

} // namespace Quillomere
