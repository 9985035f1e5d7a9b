// The intrusive doubly linked list: CvxListNode, CvxListBase, the typed CvxList and the positions IvxList.
#pragma once

#include "Core/base/object.h"

#include <cstdint>

namespace Quillomere
{

class CvxListChain;
class CvxListBase;

// A place in a list: its neighbours and its list, and nothing else (no virtual table, no object count), so
// that the places the graph's links are made of cost three pointers each. A place is either unlinked (all
// three null) or in exactly one list; destroying it takes it out of its list first. Places are only ever
// destroyed as part of the class that holds them.
class CvxListPlace
{
public:
    CvxListPlace() noexcept : m_pPrevious(nullptr), m_pNext(nullptr), m_pList(nullptr) {}
    // A copy is a new, unlinked place: list membership belongs to one place only.
    CvxListPlace(const CvxListPlace&) noexcept : CvxListPlace() {}
    // Assignment leaves both places where they are.
    CvxListPlace& operator=(const CvxListPlace&) noexcept { return *this; }

    // Link this place after / before pExisting, in pExisting's list. A place that is still in a list is taken
    // out of it first; nothing happens when pExisting is null, unlinked or this place itself.
    void LinkAfter(CvxListPlace* pExisting) noexcept;
    void LinkBefore(CvxListPlace* pExisting) noexcept;
    void UnLink() noexcept;

    CvxListPlace* NextPlace() const noexcept { return m_pNext; }
    CvxListPlace* PreviousPlace() const noexcept { return m_pPrevious; }
    CvxListChain* Chain() const noexcept { return m_pList; }

protected:
    ~CvxListPlace() { UnLink(); }

private:
    friend class CvxListChain;

    CvxListPlace* m_pPrevious;
    CvxListPlace* m_pNext;
    CvxListChain* m_pList;
};

// The list of places: first and last, linking and unlinking. It owns nothing; the typed lists over it say
// what becomes of places still linked when the list goes. No virtual table, since every node of a graph
// holds two lists.
class CvxListChain
{
public:
    CvxListChain() noexcept : m_pFirst(nullptr), m_pLast(nullptr) {}
    CvxListChain(const CvxListChain&) = delete;
    CvxListChain& operator=(const CvxListChain&) = delete;

    bool IsEmpty() const noexcept { return m_pFirst == nullptr; }
    // Counted by walking the list.
    int32_t Length() const noexcept;

protected:
    ~CvxListChain() = default;

    CvxListPlace* FirstPlace() const noexcept { return m_pFirst; }
    CvxListPlace* LastPlace() const noexcept { return m_pLast; }
    // A place that is still in a list (this one or another) is taken out of it before it is linked again, so
    // the lists never lose their shape; a null place is ignored.
    void LinkFirstPlace(CvxListPlace* pPlace) noexcept;
    void LinkLastPlace(CvxListPlace* pPlace) noexcept;
    // pExisting must be a place of this list; otherwise (or when it is pPlace itself) nothing happens.
    void LinkPlaceAfter(CvxListPlace* pPlace, CvxListPlace* pExisting) noexcept;
    void LinkPlaceBefore(CvxListPlace* pPlace, CvxListPlace* pExisting) noexcept;
    // Removes a place of this list and clears its three fields; a place of another list is left alone.
    void UnLinkPlace(CvxListPlace* pPlace) noexcept;

private:
    friend class CvxListPlace;

    void Insert(CvxListPlace* pPlace, CvxListPlace* pPrevious, CvxListPlace* pNext) noexcept;

    CvxListPlace* m_pFirst;
    CvxListPlace* m_pLast;
};

// Forward iteration over a list of places given as T (derived from CvxListPlace), for range-for; the step
// reads the next place before the body runs, so the body may unlink or delete the element it is given (but
// no other).
template <class T>
class CvxListIterator
{
public:
    explicit CvxListIterator(T* p) noexcept : m_p(p), m_pNext(After(p)) {}
    T* operator*() const noexcept { return m_p; }
    CvxListIterator& operator++() noexcept
    {
        m_p = m_pNext;
        m_pNext = After(m_p);
        return *this;
    }
    bool operator==(const CvxListIterator& o) const noexcept { return m_p == o.m_p; }
    bool operator!=(const CvxListIterator& o) const noexcept { return m_p != o.m_p; }

private:
    // A list holds places of one class only, so the place after one of them is one too.
    static T* After(T* p) noexcept { return p ? static_cast<T*>(p->NextPlace()) : nullptr; }

    T* m_p;
    T* m_pNext;
};

// A list of plain places of the class T (derived from CvxListPlace). It owns nothing: what
// holds it empties it before it goes.
template <class T>
class CvxChain : public CvxListChain
{
public:
    CvxChain() noexcept = default;
    ~CvxChain() = default;

    T* First() const noexcept { return static_cast<T*>(FirstPlace()); }
    T* Last() const noexcept { return static_cast<T*>(LastPlace()); }
    void LinkFirst(T* p) noexcept { LinkFirstPlace(p); }
    void LinkLast(T* p) noexcept { LinkLastPlace(p); }
    void LinkAfter(T* p, T* pExisting) noexcept { LinkPlaceAfter(p, pExisting); }
    void LinkBefore(T* p, T* pExisting) noexcept { LinkPlaceBefore(p, pExisting); }
    void UnLink(T* p) noexcept { UnLinkPlace(p); }

    CvxListIterator<T> begin() const noexcept { return CvxListIterator<T>(First()); }
    CvxListIterator<T> end() const noexcept { return CvxListIterator<T>(nullptr); }
};

// A node knows its neighbours and its list; it is either unlinked (all three null) or in exactly one list.
// Deleting a node takes it out of its list first.
class CvxListNode : public CvxObject, public CvxListPlace
{
public:
    CvxListNode() noexcept = default;
    // Linked right after pExisting, in pExisting's list (unlinked when pExisting is null or unlinked).
    explicit CvxListNode(CvxListNode* pExisting) noexcept;
    // Linked at the end of pList (unlinked when pList is null).
    explicit CvxListNode(CvxListBase* pList) noexcept;
    // A copy is a new, unlinked node: list membership belongs to one node only.
    CvxListNode(const CvxListNode& n) noexcept : CvxObject(n), CvxListPlace() {}
    // Assignment leaves both nodes where they are; derived classes assign their own data.
    CvxListNode& operator=(const CvxListNode&) noexcept { return *this; }
    ~CvxListNode() override = default;

    // A node's list holds only nodes, so its neighbours are nodes too.
    CvxListNode* Next() const noexcept { return static_cast<CvxListNode*>(NextPlace()); }
    CvxListNode* Previous() const noexcept { return static_cast<CvxListNode*>(PreviousPlace()); }
    inline CvxListBase* List() const noexcept;
};

// A list owns its nodes: deleting it deletes every node still in it, first node first. A list is a member
// of what holds it, never deleted through this base (CvxList adds no data).
class CvxListBase : public CvxListChain
{
public:
    CvxListBase() noexcept = default;
    ~CvxListBase() { DeleteAll(); }

    CvxListNode* First() const noexcept { return static_cast<CvxListNode*>(FirstPlace()); }
    CvxListNode* Last() const noexcept { return static_cast<CvxListNode*>(LastPlace()); }

    // A node that is still in a list (this one or another) is taken out of it before it is linked again, so
    // the lists never lose their shape; a null node is ignored.
    void LinkFirst(CvxListNode* pNode) noexcept { LinkFirstPlace(pNode); }
    void LinkLast(CvxListNode* pNode) noexcept { LinkLastPlace(pNode); }
    // pExisting must be a node of this list; otherwise (or when it is pNode itself) nothing happens.
    void LinkAfter(CvxListNode* pNode, CvxListNode* pExisting) noexcept { LinkPlaceAfter(pNode, pExisting); }
    void LinkBefore(CvxListNode* pNode, CvxListNode* pExisting) noexcept
    {
        LinkPlaceBefore(pNode, pExisting);
    }
    // Removes a node of this list and clears its three fields; a node of another list is left alone.
    void UnLink(CvxListNode* pNode) noexcept { UnLinkPlace(pNode); }

    // Deletes every node, first node first.
    void DeleteAll() noexcept;
};

inline CvxListBase* CvxListNode::List() const noexcept
{
    return static_cast<CvxListBase*>(Chain());
}

// A list whose nodes are all of the class T (derived from CvxListNode); it adds no data, only the type.
template <class T>
class CvxList : public CvxListBase
{
public:
    T* First() const noexcept { return static_cast<T*>(CvxListBase::First()); }
    T* Last() const noexcept { return static_cast<T*>(CvxListBase::Last()); }

    using Iterator = CvxListIterator<T>;
    Iterator begin() const noexcept { return Iterator(First()); }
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
