// The node graph: DAG and tree nodes, their links, typed node templates, iterators and the traversal context.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/list.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace Quillomere
{

class CvxAttribute;
class CvxDAGNode;
class CvxDAGLink;
class CvxEntity;

// The part of an edge that sits in the child's list of parent links; it leads to the parent. An edge keeps
// no node addresses of its own: each part's list is a member of the node at the other end's sibling part,
// so the parent is the node whose child list holds the child part (and the child the node whose parent
// list holds the parent part). An edge is thus the two list places only, and a node moved from one list
// to another is at once the edge of its new node. An unlinked part leads to no node.
class CvxDAGParentLink : public CvxListPlace
{
public:
    inline CvxDAGNode* Parent() const noexcept;
    inline CvxDAGLink* Link() noexcept;
    inline const CvxDAGLink* Link() const noexcept;
    CvxDAGParentLink* NextLink() const noexcept { return static_cast<CvxDAGParentLink*>(NextPlace()); }
    CvxDAGParentLink* PreviousLink() const noexcept
    {
        return static_cast<CvxDAGParentLink*>(PreviousPlace());
    }
    // Deleting a part deletes its whole edge: the part has no virtual destructor to forward it.
    inline void operator delete(CvxDAGParentLink* p, std::destroying_delete_t) noexcept;
    // Public for the deletion through the part, which some compilers check; it is never called alone.
    ~CvxDAGParentLink() = default;

protected:
    CvxDAGParentLink() noexcept = default;
    CvxDAGParentLink(const CvxDAGParentLink&) = delete;
    CvxDAGParentLink& operator=(const CvxDAGParentLink&) = delete;
};

// The part of an edge that sits in the parent's list of child links; it leads to the child.
class CvxDAGChildLink : public CvxListPlace
{
public:
    inline CvxDAGNode* Child() const noexcept;
    inline CvxDAGLink* Link() noexcept;
    inline const CvxDAGLink* Link() const noexcept;
    CvxDAGChildLink* NextLink() const noexcept { return static_cast<CvxDAGChildLink*>(NextPlace()); }
    CvxDAGChildLink* PreviousLink() const noexcept { return static_cast<CvxDAGChildLink*>(PreviousPlace()); }
    // Deleting a part deletes its whole edge: the part has no virtual destructor to forward it.
    inline void operator delete(CvxDAGChildLink* p, std::destroying_delete_t) noexcept;
    // Public for the deletion through the part, which some compilers check; it is never called alone.
    ~CvxDAGChildLink() = default;

protected:
    CvxDAGChildLink() noexcept = default;
    CvxDAGChildLink(const CvxDAGChildLink&) = delete;
    CvxDAGChildLink& operator=(const CvxDAGChildLink&) = delete;
};

// One edge, owned by the two nodes whose lists it sits in; the parts are plain list places (no virtual table,
// no object count), so an edge is six pointers. Deleting it, through either part, takes each part out of its
// list, so the edge disappears from both nodes at once.
class CvxDAGLink final : public CvxDAGParentLink, public CvxDAGChildLink
{
public:
    // Builds both parts, unlinked; the node's link operations place them, the child part in the parent's
    // child list and the parent part in the child's parent list.
    CvxDAGLink() noexcept = default;
    ~CvxDAGLink() = default;

    // Edges come from a store of equal blocks: graphs make and drop them by the hundred thousand, and a block
    // of the store costs neither an allocator's header nor its general search.
    static void* operator new(std::size_t cb);
    static void operator delete(void* p) noexcept;

    CvxDAGParentLink* ParentPart() noexcept { return this; }
    CvxDAGChildLink* ChildPart() noexcept { return this; }

    // Takes both parts out of their lists.
    void UnLink() noexcept
    {
        CvxDAGParentLink::UnLink();
        CvxDAGChildLink::UnLink();
    }
    // Places the child part after / before pExisting in pExisting's list.
    void LinkAfterChild(CvxDAGChildLink* pExisting) noexcept { CvxDAGChildLink::LinkAfter(pExisting); }
    void LinkBeforeChild(CvxDAGChildLink* pExisting) noexcept { CvxDAGChildLink::LinkBefore(pExisting); }
    // Places the parent part after / before pExisting in pExisting's list.
    void LinkAfterParent(CvxDAGParentLink* pExisting) noexcept { CvxDAGParentLink::LinkAfter(pExisting); }
    void LinkBeforeParent(CvxDAGParentLink* pExisting) noexcept { CvxDAGParentLink::LinkBefore(pExisting); }
};

inline void CvxDAGParentLink::operator delete(CvxDAGParentLink* p, std::destroying_delete_t) noexcept
{
    delete p->Link();
}
inline void CvxDAGChildLink::operator delete(CvxDAGChildLink* p, std::destroying_delete_t) noexcept
{
    delete p->Link();
}
inline CvxDAGLink* CvxDAGParentLink::Link() noexcept
{
    return static_cast<CvxDAGLink*>(this);
}
inline const CvxDAGLink* CvxDAGParentLink::Link() const noexcept
{
    return static_cast<const CvxDAGLink*>(this);
}
inline CvxDAGLink* CvxDAGChildLink::Link() noexcept
{
    return static_cast<CvxDAGLink*>(this);
}
inline const CvxDAGLink* CvxDAGChildLink::Link() const noexcept
{
    return static_cast<const CvxDAGLink*>(this);
}

// A node of a directed acyclic graph: a list of links to its parents and one of links to its children. A node
// owns its children: destroying it detaches it from its parents and then destroys its children, so a child
// with several parents goes with whichever parent is destroyed first and leaves the others.
//
// Every link operation is called on the node being linked and makes one new link. Null nodes and links of a
// node to itself are ignored. A positioned insertion whose sibling is not a child (parent) of the node named
// appends at the end instead, so the link is never lost.
class CvxDAGNode
{
public:
    CvxDAGNode() noexcept = default;
    // Made as the last child of pParent.
    explicit CvxDAGNode(CvxDAGNode* pParent);
    CvxDAGNode(const CvxDAGNode&) = delete;
    CvxDAGNode& operator=(const CvxDAGNode&) = delete;
    virtual ~CvxDAGNode();

    // this becomes the first / last child of pParent; the parent link goes last in this node's parent list.
    virtual void LinkFirstChild(CvxDAGNode* pParent);
    virtual void LinkLastChild(CvxDAGNode* pParent);
    // this becomes a child of pParent just before / after the child pSibling (pParent defaults to the first
    // parent of pSibling).
    virtual void LinkBeforeChild(CvxDAGNode* pSibling, CvxDAGNode* pParent);
    virtual void LinkBeforeChild(CvxDAGNode* pSibling);
    virtual void LinkAfterChild(CvxDAGNode* pSibling, CvxDAGNode* pParent);
    virtual void LinkAfterChild(CvxDAGNode* pSibling);
    // this becomes the first / last parent of pChild; the child link goes last in this node's child list.
    virtual void LinkFirstParent(CvxDAGNode* pChild);
    virtual void LinkLastParent(CvxDAGNode* pChild);
    // this becomes a parent of pChild just before / after the parent pSibling (pChild defaults to the first
    // child of pSibling).
    virtual void LinkBeforeParent(CvxDAGNode* pSibling, CvxDAGNode* pChild);
    virtual void LinkBeforeParent(CvxDAGNode* pSibling);
    virtual void LinkAfterParent(CvxDAGNode* pSibling, CvxDAGNode* pChild);
    virtual void LinkAfterParent(CvxDAGNode* pSibling);
    // Moves every parent link and then every child link of pOld to this node (appended last), leaving pOld
    // unlinked.
    virtual void LinkReplace(CvxDAGNode* pOld);
    // Deletes the first parent link whose parent is pParent.
    virtual void UnLink(CvxDAGNode* pParent);
    // Deletes every parent link; the children stay.
    virtual void UnLink();

    // The node as an attribute / as an entity, or null. The walks of a world ask this of nearly every node
    // they meet: one virtual call answers it, where a cast would search the attribute classes' hierarchy.
    // Like a cast, it answers null while the node is being destroyed past that class.
    virtual CvxAttribute* AsAttribute() noexcept { return nullptr; }
    virtual CvxEntity* AsEntity() noexcept { return nullptr; }
    const CvxAttribute* AsAttribute() const noexcept { return const_cast<CvxDAGNode*>(this)->AsAttribute(); }
    const CvxEntity* AsEntity() const noexcept { return const_cast<CvxDAGNode*>(this)->AsEntity(); }

    CvxDAGNode* Child() const noexcept;
    CvxDAGNode* Parent() const noexcept;
    // The child / parent at position i from 0 (below 0 gives the first), or null past the end.
    CvxDAGNode* Child(int32_t i) const noexcept;
    CvxDAGNode* Parent(int32_t i) const noexcept;
    int32_t cChildren() const noexcept { return m_lstChildren.Length(); }
    int32_t cParents() const noexcept { return m_lstParents.Length(); }

    // Moves the link from pParent (when it is a parent) to the end of this node's parent list, then does the
    // same for every node below, walking in pre-order: afterwards every node's parent list ends with the
    // parent through which the last pre-order visit reached it. Of two links from one parent, a visit moves
    // the one it came through. Linear in the nodes and links below, however many paths lead through them.
    void EnsureCanonicalParentOrder(CvxDAGNode* pParent);
    // Whether this node is pNode or one of pNode's ancestors, through any of the parent links on the way;
    // each ancestor is looked at once.
    bool fIsAncestorOrSelf(const CvxDAGNode* pNode) const;

    const CvxChain<CvxDAGParentLink>& ParentLinks() const noexcept { return m_lstParents; }
    const CvxChain<CvxDAGChildLink>& ChildLinks() const noexcept { return m_lstChildren; }
    // The first parent link whose parent is pParent / child link whose child is pChild, or null.
    CvxDAGParentLink* FindParentLink(const CvxDAGNode* pParent) const noexcept;
    CvxDAGChildLink* FindChildLink(const CvxDAGNode* pChild) const noexcept;

private:
    friend class CvxDAGParentLink;
    friend class CvxDAGChildLink;

    // The node that holds the list (a node's parent or child list), or null for none.
    static CvxDAGNode* OwnerOfParents(const CvxListChain* pList) noexcept;
    static CvxDAGNode* OwnerOfChildren(const CvxListChain* pList) noexcept;

    bool IsLinkable(const CvxDAGNode* pOther) const noexcept { return pOther != nullptr && pOther != this; }
    void DeleteParentLinks() noexcept;
    // Destroys every child of this node, in the order a recursive destruction would, without nesting more
    // than a bounded number of destructor calls on the stack however deep the graph is.
    void DestroyChildren() noexcept;
    // Moves this node's child links to the front of pRelay's child list, in order.
    void HandChildrenTo(CvxDAGNode* pRelay) noexcept;

    CvxChain<CvxDAGParentLink> m_lstParents;
    CvxChain<CvxDAGChildLink> m_lstChildren;
};

// The lists are members of the node; the offsets of members of a class with virtual functions are what
// this compiler's layout gives them, which offsetof reads (the two lists themselves are plain data).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline CvxDAGNode* CvxDAGNode::OwnerOfParents(const CvxListChain* pList) noexcept
{
    if (pList == nullptr)
        return nullptr;
    return reinterpret_cast<CvxDAGNode*>(
        const_cast<char*>(reinterpret_cast<const char*>(pList) - offsetof(CvxDAGNode, m_lstParents)));
}
inline CvxDAGNode* CvxDAGNode::OwnerOfChildren(const CvxListChain* pList) noexcept
{
    if (pList == nullptr)
        return nullptr;
    return reinterpret_cast<CvxDAGNode*>(
        const_cast<char*>(reinterpret_cast<const char*>(pList) - offsetof(CvxDAGNode, m_lstChildren)));
}
#pragma GCC diagnostic pop

inline CvxDAGNode* CvxDAGParentLink::Parent() const noexcept
{
    return CvxDAGNode::OwnerOfChildren(static_cast<const CvxDAGChildLink*>(Link())->Chain());
}
inline CvxDAGNode* CvxDAGChildLink::Child() const noexcept
{
    return CvxDAGNode::OwnerOfParents(static_cast<const CvxDAGParentLink*>(Link())->Chain());
}

// A node with at most one parent: the parent-side insertions next to a sibling parent do nothing.
class CvxTreeNode : public CvxDAGNode
{
public:
    CvxTreeNode() noexcept = default;
    explicit CvxTreeNode(CvxDAGNode* pParent) : CvxDAGNode(pParent) {}

    using CvxDAGNode::LinkAfterParent;
    using CvxDAGNode::LinkBeforeParent;
    void LinkBeforeParent(CvxDAGNode*, CvxDAGNode*) override {}
    void LinkBeforeParent(CvxDAGNode*) override {}
    void LinkAfterParent(CvxDAGNode*, CvxDAGNode*) override {}
    void LinkAfterParent(CvxDAGNode*) override {}

    // this goes just before / after x under x's parent.
    void LinkBefore(CvxDAGNode* x) { LinkBeforeChild(x); }
    void LinkAfter(CvxDAGNode* x) { LinkAfterChild(x); }
    // x becomes the last child of this.
    void LinkParent(CvxDAGNode* x) { LinkLastParent(x); }
    int32_t NumChildren() const noexcept { return cChildren(); }
};

// Typed nodes whose children are all of the class T.
template <class T>
class CvxTree : public CvxTreeNode
{
public:
    CvxTree() noexcept = default;
    explicit CvxTree(CvxDAGNode* pParent) : CvxTreeNode(pParent) {}
    T* Child() const noexcept { return static_cast<T*>(CvxDAGNode::Child()); }
    T* Child(int32_t i) const noexcept { return static_cast<T*>(CvxDAGNode::Child(i)); }
};

template <class T>
class CvxDAG : public CvxDAGNode
{
public:
    CvxDAG() noexcept = default;
    explicit CvxDAG(CvxDAGNode* pParent) : CvxDAGNode(pParent) {}
    T* Child() const noexcept { return static_cast<T*>(CvxDAGNode::Child()); }
    T* Child(int32_t i) const noexcept { return static_cast<T*>(CvxDAGNode::Child(i)); }
};

// The traversal context: the path from the current node of a walk up to where the walk started.
class CvxContextInterface
{
public:
    // The node i levels up the current path (0 is the current node), or null.
    virtual CvxDAGNode* pdnContext(int32_t i) const = 0;
    virtual int32_t Depth() const = 0;
    virtual ~CvxContextInterface() = default;

protected:
    CvxContextInterface() = default;
    CvxContextInterface(const CvxContextInterface&) = default;
    CvxContextInterface& operator=(const CvxContextInterface&) = default;
};

// Called when a walk leaves a node whose subtree (or ancestry) is finished.
using PvxPopHandler = void (*)(CvxDAGNode* pNode, void* pUser);

// The children of a node in link order; the current child is null at the end.
class IvxChildren
{
public:
    IvxChildren() noexcept : m_pNode(nullptr), m_pLink(nullptr), m_pCurrent(nullptr) {}
    explicit IvxChildren(const CvxDAGNode* pNode) noexcept { Reset(pNode); }

    void Reset(const CvxDAGNode* pNode) noexcept
    {
        m_pNode = const_cast<CvxDAGNode*>(pNode);
        SetLink(pNode != nullptr ? pNode->ChildLinks().First() : nullptr);
    }
    CvxDAGNode* Next() noexcept { return SetLink(m_pLink != nullptr ? m_pLink->NextLink() : nullptr); }
    CvxDAGNode* Previous() noexcept
    {
        return SetLink(m_pLink != nullptr ? m_pLink->PreviousLink() : nullptr);
    }
    CvxDAGNode* This() const noexcept { return m_pCurrent; }
    // The whole edge to the current child, or null.
    CvxDAGLink* ThisLink() const noexcept { return m_pLink != nullptr ? m_pLink->Link() : nullptr; }
    // The node whose children are walked.
    CvxDAGNode* Node() const noexcept { return m_pNode; }

protected:
    CvxDAGNode* SetLink(CvxDAGChildLink* pLink) noexcept
    {
        m_pLink = pLink;
        return m_pCurrent = pLink != nullptr ? pLink->Child() : nullptr;
    }
    CvxDAGChildLink* CurrentLink() const noexcept { return m_pLink; }

private:
    CvxDAGNode* m_pNode;
    CvxDAGChildLink* m_pLink;
    CvxDAGNode* m_pCurrent;
};

// Starts on the last child; Previous walks towards the first.
class IvxChildrenReverse : public IvxChildren
{
public:
    IvxChildrenReverse() noexcept = default;
    explicit IvxChildrenReverse(const CvxDAGNode* pNode) noexcept { Reset(pNode); }
    IvxChildrenReverse(const IvxChildrenReverse&) noexcept = default;
    IvxChildrenReverse& operator=(const IvxChildrenReverse&) noexcept = default;

    void Reset(const CvxDAGNode* pNode) noexcept
    {
        IvxChildren::Reset(pNode);
        SetLink(pNode != nullptr ? pNode->ChildLinks().Last() : nullptr);
    }
};

// The children that hang below the node through their first parent link, so that a shared child is met once.
class IvxChildrenUnique : public IvxChildren
{
public:
    IvxChildrenUnique() noexcept = default;
    explicit IvxChildrenUnique(const CvxDAGNode* pNode) noexcept { Reset(pNode); }
    IvxChildrenUnique(const IvxChildrenUnique&) noexcept = default;
    IvxChildrenUnique& operator=(const IvxChildrenUnique&) noexcept = default;

    void Reset(const CvxDAGNode* pNode) noexcept
    {
        IvxChildren::Reset(pNode);
        SkipForward();
    }
    CvxDAGNode* Next() noexcept
    {
        IvxChildren::Next();
        return SkipForward();
    }
    CvxDAGNode* Previous() noexcept
    {
        IvxChildren::Previous();
        while (This() != nullptr && !IsFirstParentLink())
            IvxChildren::Previous();
        return This();
    }

private:
    bool IsFirstParentLink() const noexcept
    {
        return This()->ParentLinks().First() == static_cast<CvxDAGParentLink*>(CurrentLink()->Link());
    }
    CvxDAGNode* SkipForward() noexcept
    {
        while (This() != nullptr && !IsFirstParentLink())
            IvxChildren::Next();
        return This();
    }
};

// The parents of a node in link order. When the first parent is itself parentless (the root of its graph) the
// iteration is empty; only the first parent is tested, and only when the iteration is positioned.
class IvxParents
{
public:
    IvxParents() noexcept : m_pNode(nullptr), m_pLink(nullptr), m_pCurrent(nullptr) {}
    explicit IvxParents(const CvxDAGNode* pNode) noexcept { Reset(pNode); }

    void Reset(const CvxDAGNode* pNode) noexcept
    {
        m_pNode = const_cast<CvxDAGNode*>(pNode);
        CvxDAGParentLink* pLink = pNode != nullptr ? pNode->ParentLinks().First() : nullptr;
        if (pLink != nullptr && pLink->Parent()->Parent() == nullptr)
            pLink = nullptr;
        SetLink(pLink);
    }
    CvxDAGNode* Next() noexcept { return SetLink(m_pLink != nullptr ? m_pLink->NextLink() : nullptr); }
    CvxDAGNode* Previous() noexcept
    {
        return SetLink(m_pLink != nullptr ? m_pLink->PreviousLink() : nullptr);
    }
    CvxDAGNode* This() const noexcept { return m_pCurrent; }
    CvxDAGLink* ThisLink() const noexcept { return m_pLink != nullptr ? m_pLink->Link() : nullptr; }
    // The node whose parents are walked.
    CvxDAGNode* Child() const noexcept { return m_pNode; }
    CvxDAGNode* Node() const noexcept { return m_pNode; }

private:
    CvxDAGNode* SetLink(CvxDAGParentLink* pLink) noexcept
    {
        m_pLink = pLink;
        return m_pCurrent = pLink != nullptr ? pLink->Parent() : nullptr;
    }

    CvxDAGNode* m_pNode;
    CvxDAGParentLink* m_pLink;
    CvxDAGNode* m_pCurrent;
};

// The record stack of a depth-first or ancestor walk. As a CvxStack it is never empty (the bottom record
// stays as it was made) and a push copies the top into the new top; but its first kLevels records live inside
// the walk, so that a walk that goes no deeper allocates nothing, neither when it is made nor in a step (an
// entity's attributes are walked so several times for every entity of a world). A deeper walk moves the
// records to one heap block that doubles as the walk goes deeper.
template <class R>
class CvxWalkStack
{
public:
    static constexpr int32_t kLevels = 16;

    int32_t TopIndex() const noexcept { return m_iTop; }
    R& Top() noexcept { return Records()[m_iTop]; }
    const R& Top() const noexcept { return Records()[m_iTop]; }
    // The record at i, for 0 <= i <= TopIndex ().
    const R& At(int32_t i) const noexcept { return Records()[i]; }
    void Push()
    {
        const int32_t cRoom = m_aDeeper.Count() > 0 ? m_aDeeper.Count() : kLevels;
        if (m_iTop + 1 >= cRoom)
            Grow(cRoom);
        R* pRecords = Records();
        pRecords[m_iTop + 1] = pRecords[m_iTop];
        ++m_iTop;
    }
    void Pop() noexcept
    {
        if (m_iTop > 0)
            --m_iTop;
    }

private:
    R* Records() noexcept { return m_aDeeper.Count() > 0 ? m_aDeeper.Data() : m_aRecords; }
    const R* Records() const noexcept { return m_aDeeper.Count() > 0 ? m_aDeeper.Data() : m_aRecords; }
    void Grow(int32_t cRoom)
    {
        if (cRoom > INT32_MAX / 2)
            throw std::bad_alloc();
        const bool fFirst = m_aDeeper.Count() == 0;
        m_aDeeper.SetCount(cRoom * 2);
        if (fFirst)
        {
            for (int32_t i = 0; i < kLevels; ++i)
                m_aDeeper.Data()[i] = m_aRecords[i];
        }
    }

    R m_aRecords[kLevels];
    CvxContiguousGrowingArray<R> m_aDeeper; // all the records, once the walk has gone deeper than kLevels
    int32_t m_iTop = 0;
};

// The common machinery of the depth-first and ancestor walks: a pop handler, a stack of child (or parent)
// records whose bottom record stays empty, and the current node. The stack has room for 16 levels and grows
// only for deeper graphs; a step allocates nothing.
template <class R>
class IvxStackWalk : public CvxContextInterface
{
public:
    static constexpr int32_t kInitialLevels = CvxWalkStack<R>::kLevels;

    IvxStackWalk() : m_pfnPop(nullptr), m_pUser(nullptr), m_pCurrent(nullptr) {}
    explicit IvxStackWalk(const CvxDAGNode* pStart) : IvxStackWalk() { Reset(pStart); }
    IvxStackWalk(const IvxStackWalk&) = default;
    IvxStackWalk& operator=(const IvxStackWalk&) = default;
    ~IvxStackWalk() override = default;

    // Restarts on pStart with an empty stack; the pop handler is kept.
    void Reset(const CvxDAGNode* pStart) noexcept
    {
        while (m_stack.TopIndex() > 0)
            m_stack.Pop();
        m_pCurrent = const_cast<CvxDAGNode*>(pStart);
    }
    void SetPopHandler(PvxPopHandler pfn, void* pUser) noexcept
    {
        m_pfnPop = pfn;
        m_pUser = pUser;
    }
    CvxDAGNode* This() const noexcept { return m_pCurrent; }
    // The edge by which the walk reached the current node; null at the start node and at the end.
    CvxDAGLink* ThisLink() const noexcept
    {
        return m_pCurrent != nullptr && m_stack.TopIndex() > 0 ? m_stack.Top().ThisLink() : nullptr;
    }

    CvxDAGNode* pdnContext(int32_t i) const override
    {
        if (i == 0)
            return m_pCurrent;
        if (i < 0 || i > m_stack.TopIndex() + 1)
            return nullptr;
        const int32_t iRecord = m_stack.TopIndex() - i + 1;
        return iRecord >= 0 ? m_stack.At(iRecord).Node() : nullptr;
    }
    int32_t Depth() const override { return m_stack.TopIndex() + 2; }

protected:
    // Leaves the current node: reports it finished, then moves to the next sibling record by record,
    // reporting and popping each finished level; the walk is over when the bottom is reached.
    void Leave()
    {
        if (m_pfnPop != nullptr)
            m_pfnPop(m_pCurrent, m_pUser);
        Advance();
    }
    // The climbing half of Leave, without reporting the current node.
    void Advance()
    {
        for (;;)
        {
            m_pCurrent = m_stack.Top().Next();
            if (m_pCurrent != nullptr)
                return;
            if (m_stack.TopIndex() <= 0)
                return;
            if (m_pfnPop != nullptr)
                m_pfnPop(m_stack.Top().Node(), m_pUser);
            m_stack.Pop();
        }
    }
    // Descends into the records over the current node; returns the first node found there.
    CvxDAGNode* Descend()
    {
        CvxDAGNode* pNode = m_pCurrent;
        m_stack.Push();
        m_stack.Top().Reset(pNode);
        return m_pCurrent = m_stack.Top().This();
    }

    PvxPopHandler m_pfnPop;
    void* m_pUser;
    CvxWalkStack<R> m_stack;
    CvxDAGNode* m_pCurrent;
};

// Pre-order over a node and everything below it; a node reached along several paths is visited once per path.
class IvxDepthFirst : public IvxStackWalk<IvxChildren>
{
public:
    IvxDepthFirst() = default;
    explicit IvxDepthFirst(const CvxDAGNode* pStart) : IvxStackWalk(pStart) {}
    IvxDepthFirst(const IvxDepthFirst&) = default;
    IvxDepthFirst& operator=(const IvxDepthFirst&) = default;

    CvxDAGNode* Next();
    // Skips the subtree below the current node.
    CvxDAGNode* Bounce();
    // True at the start node and at the end; otherwise whether the walk reached the current node through its
    // first parent link.
    bool fIsUniqueEncounter() const noexcept;
};

// Pre-order that visits a shared node only through its first parent link, so each subtree is walked once.
class IvxDepthFirstUnique : public IvxDepthFirst
{
public:
    IvxDepthFirstUnique() = default;
    explicit IvxDepthFirstUnique(const CvxDAGNode* pStart) : IvxDepthFirst(pStart) {}

    CvxDAGNode* Next();
    CvxDAGNode* Bounce();

private:
    CvxDAGNode* SkipRepeats();
};

// From a node upwards: the node, then its first parent and that parent's ancestors, then the next parent. The
// parentless root of the graph is not visited (see IvxParents).
class IvxAncestors : public IvxStackWalk<IvxParents>
{
public:
    IvxAncestors() = default;
    explicit IvxAncestors(const CvxDAGNode* pStart) : IvxStackWalk(pStart) {}
    IvxAncestors(const IvxAncestors&) = default;
    IvxAncestors& operator=(const IvxAncestors&) = default;

    CvxDAGNode* Next();
    // Skips the ancestors of the current node.
    CvxDAGNode* Bounce();
    // True at the start node and at the end; otherwise whether the walk reached the current node through its
    // first child link.
    bool fIsUniqueEncounter() const noexcept;
};

// The ancestor walk that visits a shared ancestor only through its first child link.
class IvxAncestorsUnique : public IvxAncestors
{
public:
    IvxAncestorsUnique() = default;
    explicit IvxAncestorsUnique(const CvxDAGNode* pStart) : IvxAncestors(pStart) {}

    CvxDAGNode* Next();
    CvxDAGNode* Bounce();

private:
    CvxDAGNode* SkipRepeats();
};

// A chain of same-kind nodes, each hanging as the first child of the one before.
class IvxAttrSame
{
public:
    IvxAttrSame() noexcept : m_pCurrent(nullptr) {}
    explicit IvxAttrSame(const CvxDAGNode* pNode) noexcept : m_pCurrent(const_cast<CvxDAGNode*>(pNode)) {}
    void Reset(const CvxDAGNode* pNode) noexcept { m_pCurrent = const_cast<CvxDAGNode*>(pNode); }
    CvxDAGNode* Next() noexcept { return m_pCurrent = m_pCurrent != nullptr ? m_pCurrent->Child() : nullptr; }
    CvxDAGNode* Bounce() noexcept { return m_pCurrent = nullptr; }
    CvxDAGNode* This() const noexcept { return m_pCurrent; }

private:
    CvxDAGNode* m_pCurrent;
};

// A walk over exactly one node.
class IvxOneShot
{
public:
    IvxOneShot() noexcept : m_pCurrent(nullptr) {}
    explicit IvxOneShot(const CvxDAGNode* pNode) noexcept : m_pCurrent(const_cast<CvxDAGNode*>(pNode)) {}
    void Reset(const CvxDAGNode* pNode) noexcept { m_pCurrent = const_cast<CvxDAGNode*>(pNode); }
    CvxDAGNode* Next() noexcept { return m_pCurrent = nullptr; }
    CvxDAGNode* Bounce() noexcept { return m_pCurrent = nullptr; }
    CvxDAGNode* This() const noexcept { return m_pCurrent; }

private:
    CvxDAGNode* m_pCurrent;
};

// The node as T (const or not), or null when it is not one: the attribute and entity classes by the node's
// own answer, any other class by a cast.
template <class T, class N>
T* NodeCast(N* pNode) noexcept
{
    using U = std::remove_const_t<T>;
    if (pNode == nullptr)
        return nullptr;
    if constexpr (std::is_same_v<U, CvxAttribute>)
        return pNode->AsAttribute();
    else if constexpr (std::is_same_v<U, CvxEntity>)
        return pNode->AsEntity();
    else
        return dynamic_cast<T*>(pNode);
}

// Typed wrappers: the iterator I whose current node is given as T. A node of another class along the way (a
// walk's start node, an untyped root) reads as null, so callers never see a wrongly cast pointer.
template <class T, class I>
class CvxIteratorForward : public I
{
public:
    CvxIteratorForward() = default;
    explicit CvxIteratorForward(const CvxDAGNode* pNode) : I(pNode) {}
    T* This() const { return NodeCast<T>(I::This()); }
    T* Next()
    {
        I::Next();
        return This();
    }
};

// The children of a node, as T; children of a typed node are T by construction.
template <class T>
class CvxChildIterator : public IvxChildren
{
public:
    CvxChildIterator() noexcept = default;
    explicit CvxChildIterator(const CvxDAGNode* pNode) noexcept : IvxChildren(pNode) {}
    T* This() const noexcept { return static_cast<T*>(IvxChildren::This()); }
    T* Next() noexcept { return static_cast<T*>(IvxChildren::Next()); }
    T* Previous() noexcept { return static_cast<T*>(IvxChildren::Previous()); }
};

// A depth-first or ancestor walk I whose nodes are given as T (null for nodes of another class).
template <class T, class I = IvxDepthFirst>
class CvxTreeIterator : public I
{
public:
    CvxTreeIterator() = default;
    explicit CvxTreeIterator(const CvxDAGNode* pNode) : I(pNode) {}
    T* This() const { return NodeCast<T>(I::This()); }
    T* Next()
    {
        I::Next();
        return This();
    }
    T* Bounce()
    {
        I::Bounce();
        return This();
    }
};

} // namespace Quillomere
