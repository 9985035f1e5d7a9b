// The intrusive doubly linked list: CvxListNode, CvxListBase, the typed CvxList and the positions IvxList.
#pragma once

#include "Core/base/object.h"

#include <cstdint>

namespace Quillomere
{

class CvxListBase;

// A node knows its neighbours and its list; it is either unlinked (all three null) or in exactly one list.
// Deleting a node takes it out of its list first.
class CvxListNode : public CvxObject
{
public:
    CvxListNode() noexcept : m_pPrevious(nullptr), m_pNext(nullptr), m_pList(nullptr) {}
    // Linked right after pExisting, in pExisting's list (unlinked when pExisting is null or unlinked).
    explicit CvxListNode(CvxListNode* pExisting) noexcept;
    // Linked at the end of pList (unlinked when pList is null).
    explicit CvxListNode(CvxListBase* pList) noexcept;
    // A copy is a new, unlinked node: list membership belongs to one node only.
    CvxListNode(const CvxListNode& n) noexcept
        : CvxObject(n), m_pPrevious(nullptr), m_pNext(nullptr), m_pList(nullptr)
    {
    }
    // Assignment leaves both nodes where they are; derived classes assign their own data.
    CvxListNode& operator=(const CvxListNode&) noexcept { return *this; }
    ~CvxListNode() override;

    // Link this node after / before pExisting, in pExisting's list. A node that is still in a list is taken
    // out of it first; nothing happens when pExisting is null, unlinked or this node itself.
    void LinkAfter(CvxListNode* pExisting) noexcept;
    void LinkBefore(CvxListNode* pExisting) noexcept;
    void UnLink() noexcept;

    CvxListNode* Next() const noexcept { return m_pNext; }
    CvxListNode* Previous() const noexcept { return m_pPrevious; }
    CvxListBase* List() const noexcept { return m_pList; }

private:
    friend class CvxListBase;

    CvxListNode* m_pPrevious;
    CvxListNode* m_pNext;
    CvxListBase* m_pList;
};

// A list owns its nodes: deleting it deletes every node still in it, first node first. A list is a member
// of what holds it, never deleted through this base (CvxList adds no data): it has no virtual table, since
// every node of a graph holds two lists.
class CvxListBase
{
public:
    CvxListBase() noexcept : m_pFirst(nullptr), m_pLast(nullptr) {}
    CvxListBase(const CvxListBase&) = delete;
    CvxListBase& operator=(const CvxListBase&) = delete;
    ~CvxListBase();

    CvxListNode* First() const noexcept { return m_pFirst; }
    CvxListNode* Last() const noexcept { return m_pLast; }
    bool IsEmpty() const noexcept { return m_pFirst == nullptr; }
    // Counted by walking the list.
    int32_t Length() const noexcept;

    // A node that is still in a list (this one or another) is taken out of it before it is linked again, so
    // the lists never lose their shape; a null node is ignored.
    void LinkFirst(CvxListNode* pNode) noexcept;
    void LinkLast(CvxListNode* pNode) noexcept;
    // pExisting must be a node of this list; otherwise (or when it is pNode itself) nothing happens.
    void LinkAfter(CvxListNode* pNode, CvxListNode* pExisting) noexcept;
    void LinkBefore(CvxListNode* pNode, CvxListNode* pExisting) noexcept;
    // Removes a node of this list and clears its three fields; a node of another list is left alone.
    void UnLink(CvxListNode* pNode) noexcept;

    // Deletes every node, first node first.
    void DeleteAll() noexcept;

private:
    void Insert(CvxListNode* pNode, CvxListNode* pPrevious, CvxListNode* pNext) noexcept;

    CvxListNode* m_pFirst;
    CvxListNode* m_pLast;
};

// A list whose nodes are all of the class T (derived from CvxListNode); it adds no data, only the type.
template <class T>
class CvxList : public CvxListBase
{
public:
    T* First() const noexcept { return static_cast<T*>(CvxListBase::First()); }
    T* Last() const noexcept { return static_cast<T*>(CvxListBase::Last()); }

    // Forward iteration for range-for; the step reads the next node before the body runs, so the body may
    // unlink or delete the node it is given (but no other).
    class Iterator
    {
    public:
        explicit Iterator(CvxListNode* p) noexcept : m_pNode(p), m_pNext(p ? p->Next() : nullptr) {}
        T* operator*() const noexcept { return static_cast<T*>(m_pNode); }
        Iterator& operator++() noexcept
        {
            m_pNode = m_pNext;
            m_pNext = m_pNode ? m_pNode->Next() : nullptr;
            return *this;
        }
        bool operator==(const Iterator& o) const noexcept { return m_pNode == o.m_pNode; }
        bool operator!=(const Iterator& o) const noexcept { return m_pNode != o.m_pNode; }

    private:
        CvxListNode* m_pNode;
        CvxListNode* m_pNext;
    };
    Iterator begin() const noexcept { return Iterator(CvxListBase::First()); }
    Iterator end() const noexcept { return Iterator(nullptr); }
};

// A position in a list: the current node, null at the end. Moving from the null position stays there.
class IvxList
{
public:
    IvxList(CvxListNode* pNode = nullptr) noexcept : m_pCurrent(pNode) {}
    IvxList(const IvxList&) = default;
    IvxList& operator=(const IvxList&) = default;
    ~IvxList() {}

    void Reset(CvxListNode* pNode) noexcept { m_pCurrent = pNode; }
    CvxListNode* Next() noexcept { return m_pCurrent = m_pCurrent ? m_pCurrent->Next() : nullptr; }
    CvxListNode* Previous() noexcept { return m_pCurrent = m_pCurrent ? m_pCurrent->Previous() : nullptr; }
    CvxListNode* This() const noexcept { return m_pCurrent; }

protected:
    CvxListNode* m_pCurrent;
};

// A position over the nodes of a CvxList<T>, giving them as T.
template <class T>
class IvxTypedList : public IvxList
{
public:
    IvxTypedList(T* pNode = nullptr) noexcept : IvxList(pNode) {}
    explicit IvxTypedList(const CvxList<T>& list) noexcept : IvxList(list.First()) {}

    void Reset(T* pNode) noexcept { IvxList::Reset(pNode); }
    T* Next() noexcept { return static_cast<T*>(IvxList::Next()); }
    T* Previous() noexcept { return static_cast<T*>(IvxList::Previous()); }
    T* This() const noexcept { return static_cast<T*>(m_pCurrent); }
};

} // namespace Quillomere
