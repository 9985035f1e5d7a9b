// The node graph: link operations, destruction, canonical parent order, depth-first and ancestor steps.
#include "Core/model/dagnode.h"

#include "Core/base/map.h"

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define NIVREL_POISON_FREE_LINKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NIVREL_POISON_FREE_LINKS 1
#endif
#endif
#ifdef NIVREL_POISON_FREE_LINKS
#include <sanitizer/asan_interface.h>
#endif

namespace Quillomere
{

namespace
{

// The nodes a walk has entered, so that a walk that may meet shared nodes enters each node once however many
// links lead to it: such a walk is linear in the nodes and links, where following every path can take
// exponential time. Only a node that several links lead to (from the side the walk comes from) needs
// remembering; any other is entered once for each entry of its one neighbour. The start node is remembered
// from the outset, so that not even a cycle through it makes a walk endless.
class CvxNodeMarks
{
public:
    explicit CvxNodeMarks(const CvxDAGNode* pStart) : m_pStart(pStart) { m_marks.Add(pStart, 0); }

    // Whether the walk enters pNode now: false when it has entered it before. fShared tells that several
    // links lead to it.
    bool Enter(const CvxDAGNode* pNode, bool fShared)
    {
        if (!fShared && pNode != m_pStart)
            return true;
        if (m_marks.Find(pNode) != nullptr)
            return false;
        m_marks.Add(pNode, 0);
        return true;
    }

private:
    const CvxDAGNode* m_pStart;
    CvxGrowMap<const CvxDAGNode*, int32_t, 4> m_marks;
};

template <class L>
bool HasSeveral(const CvxChain<L>& lst) noexcept
{
    return lst.First() != lst.Last();
}

// Destruction of deep graphs. A node destroys its children inside its own destructor, so a chain of n nodes
// would nest n destructor calls. Up to kMaxDestroyNesting levels that is what happens; the node at that level
// then acts as a relay: a child it destroys hands its own children over to the front of the relay's child
// list instead of destroying them, and the relay's loop goes on with them. The destructors therefore run in
// the same pre-order as a plain recursion, with the stack bounded; only below the relay does a node find the
// relay as its parent while its destructor runs, in place of its already destroyed parent.
constexpr int32_t kMaxDestroyNesting = 128;

struct SvxDestroyState
{
    CvxDAGNode* pDeleting = nullptr; // the child that the innermost destruction loop is deleting
    CvxDAGNode* pRelay = nullptr;    // the loop at the nesting limit, when one is running
    int32_t iDepth = 0;              // the nesting of that loop's node in its chain of destructions
};

// The core is loaded with the program, so its thread-local state can sit in the static block, found without
// a call on every step: destruction and the edge store read it for every edge.
#define NIVREL_STATIC_TLS __attribute__((tls_model("initial-exec")))

NIVREL_STATIC_TLS thread_local SvxDestroyState t_destroy;

// The store of edges. Every edge is one block of the same size, so each thread keeps a free list of blocks
// and making or dropping an edge takes no lock and no search. The blocks are cut from slabs that the store
// keeps for the life of the process; they move between threads freely (an edge made on a loader thread is
// often dropped on the main one). A thread whose list grows past kCacheLimit hands a batch to the shared
// list, a thread whose list is empty takes a batch from there before it cuts a new slab, and a thread that
// ends hands its whole list over. Under the address sanitizer a free block is poisoned past its list pointer,
// so that an edge used after its deletion is still caught.
struct SvxFreeLink
{
    SvxFreeLink* pNext;
};

constexpr std::size_t kLinkBlock = sizeof(CvxDAGLink);
constexpr int32_t kLinksPerSlab = 1024;
constexpr int32_t kLinkBatch = 256;
constexpr int32_t kCacheLimit = 8 * kLinkBatch;
static_assert(kLinkBlock >= sizeof(SvxFreeLink) && kLinkBlock % alignof(CvxDAGLink) == 0);

void PoisonFreeLink([[maybe_unused]] SvxFreeLink* p) noexcept
{
#ifdef NIVREL_POISON_FREE_LINKS
    ASAN_POISON_MEMORY_REGION(reinterpret_cast<char*>(p) + sizeof(SvxFreeLink),
                              kLinkBlock - sizeof(SvxFreeLink));
#endif
}

void UnpoisonLink([[maybe_unused]] void* p) noexcept
{
#ifdef NIVREL_POISON_FREE_LINKS
    ASAN_UNPOISON_MEMORY_REGION(p, kLinkBlock);
#endif
}

class CvxLinkStore
{
public:
    // Made once and never destroyed: edges of graphs that live until the process ends (and those dropped by
    // destructors at exit) still need it.
    static CvxLinkStore& Instance()
    {
        static CvxLinkStore* s_pStore = new CvxLinkStore();
        return *s_pStore;
    }

    // Up to kLinkBatch free blocks, chained, from the shared list, or else a new slab's; *pc is their number.
    SvxFreeLink* TakeBatch(int32_t* pc)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pShared == nullptr)
            return NewSlab(pc);
        SvxFreeLink* pFirst = m_pShared;
        SvxFreeLink* pLast = pFirst;
        int32_t c = 1;
        for (; c < kLinkBatch && pLast->pNext != nullptr; ++c)
            pLast = pLast->pNext;
        m_pShared = pLast->pNext;
        pLast->pNext = nullptr;
        *pc = c;
        return pFirst;
    }
    // Puts the chain pFirst .. pLast (already poisoned) in front of the shared list.
    void GiveChain(SvxFreeLink* pFirst, SvxFreeLink* pLast) noexcept
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pLast->pNext = m_pShared;
        m_pShared = pFirst;
    }

private:
    CvxLinkStore() = default;

    SvxFreeLink* NewSlab(int32_t* pc)
    {
        char* pSlab = static_cast<char*>(::operator new(kLinkBlock* kLinksPerSlab));
        try
        {
            m_slabs.push_back(pSlab);
        }
        catch (...)
        {
            ::operator delete(pSlab);
            throw;
        }
        SvxFreeLink* pNext = nullptr;
        for (int32_t i = kLinksPerSlab - 1; i >= 0; --i)
        {
            SvxFreeLink* p = reinterpret_cast<SvxFreeLink*>(pSlab + static_cast<std::size_t>(i) * kLinkBlock);
            p->pNext = pNext;
            PoisonFreeLink(p);
            pNext = p;
        }
        *pc = kLinksPerSlab;
        return pNext;
    }

    std::mutex m_mutex;
    SvxFreeLink* m_pShared = nullptr;
    std::vector<char*> m_slabs; // every slab, so that the blocks stay reachable however they are used
};

// A thread's free blocks. Plain data, so that it is there without a guard on every step; the thread's
// CvxLinkCacheOwner hands the blocks back when the thread ends, and marks the cache gone: edges dropped by
// destructors that run later on that thread go to the shared list.
struct SvxLinkCache
{
    SvxFreeLink* pFree = nullptr;
    int32_t cFree = 0;
    bool fOwned = false;
    bool fGone = false;
};

NIVREL_STATIC_TLS thread_local SvxLinkCache t_links;

struct CvxLinkCacheOwner
{
    ~CvxLinkCacheOwner()
    {
        SvxLinkCache& cache = t_links;
        cache.fGone = true;
        if (cache.pFree == nullptr)
            return;
        SvxFreeLink* pLast = cache.pFree;
        while (pLast->pNext != nullptr)
            pLast = pLast->pNext;
        CvxLinkStore::Instance().GiveChain(cache.pFree, pLast);
        cache.pFree = nullptr;
        cache.cFree = 0;
    }
    bool fMade = true;
};

thread_local CvxLinkCacheOwner t_linksOwner;

// The first use of the cache on a thread (making an edge or dropping one) makes its owner, whose destructor
// runs when the thread ends.
void OwnLinks(SvxLinkCache& cache) noexcept
{
    cache.fOwned = t_linksOwner.fMade;
}

void RefillLinks(SvxLinkCache& cache)
{
    if (!cache.fOwned)
        OwnLinks(cache);
    int32_t c = 0;
    cache.pFree = CvxLinkStore::Instance().TakeBatch(&c);
    cache.cFree = c;
}

// Hands the first kLinkBatch blocks of the thread's list to the shared list.
void HandBackLinks(SvxLinkCache& cache) noexcept
{
    SvxFreeLink* pFirst = cache.pFree;
    SvxFreeLink* pLast = pFirst;
    for (int32_t i = 1; i < kLinkBatch; ++i)
        pLast = pLast->pNext;
    cache.pFree = pLast->pNext;
    cache.cFree -= kLinkBatch;
    CvxLinkStore::Instance().GiveChain(pFirst, pLast);
}

} // namespace

void* CvxDAGLink::operator new([[maybe_unused]] std::size_t cb)
{
    SvxLinkCache& cache = t_links;
    if (cache.fGone)
    {
        // The thread is ending: one block from the store, the rest of the batch back.
        int32_t c = 0;
        SvxFreeLink* p = CvxLinkStore::Instance().TakeBatch(&c);
        if (p->pNext != nullptr)
        {
            SvxFreeLink* pLast = p->pNext;
            while (pLast->pNext != nullptr)
                pLast = pLast->pNext;
            CvxLinkStore::Instance().GiveChain(p->pNext, pLast);
        }
        UnpoisonLink(p);
        return p;
    }
    if (cache.pFree == nullptr)
        RefillLinks(cache);
    SvxFreeLink* p = cache.pFree;
    cache.pFree = p->pNext;
    --cache.cFree;
    UnpoisonLink(p);
    return p;
}

void CvxDAGLink::operator delete(void* pBlock) noexcept
{
    if (pBlock == nullptr)
        return;
    SvxFreeLink* p = static_cast<SvxFreeLink*>(pBlock);
    SvxLinkCache& cache = t_links;
    if (cache.fGone)
    {
        p->pNext = nullptr;
        PoisonFreeLink(p);
        CvxLinkStore::Instance().GiveChain(p, p);
        return;
    }
    if (!cache.fOwned)
        OwnLinks(cache);
    p->pNext = cache.pFree;
    PoisonFreeLink(p);
    cache.pFree = p;
    if (++cache.cFree > kCacheLimit)
        HandBackLinks(cache);
}

CvxDAGNode::CvxDAGNode(CvxDAGNode* pParent)
{
    LinkLastChild(pParent);
}

CvxDAGNode::~CvxDAGNode()
{
    DeleteParentLinks();
    if (!m_lstChildren.IsEmpty())
        DestroyChildren();
}

void CvxDAGNode::DeleteParentLinks() noexcept
{
    while (CvxDAGParentLink* pLink = m_lstParents.First())
        delete pLink;
}

void CvxDAGNode::DestroyChildren() noexcept
{
    const SvxDestroyState saved = t_destroy;
    const int32_t iDepth = this == saved.pDeleting ? saved.iDepth + 1 : 0;
    if (iDepth > kMaxDestroyNesting && saved.pRelay != nullptr)
    {
        HandChildrenTo(saved.pRelay);
        return;
    }
    t_destroy.iDepth = iDepth;
    t_destroy.pRelay = iDepth == kMaxDestroyNesting ? this : nullptr;
    while (CvxDAGChildLink* pLink = m_lstChildren.First())
    {
        // The child's destructor deletes its parent links, this one among them.
        CvxDAGNode* pChild = pLink->Child();
        t_destroy.pDeleting = pChild;
        delete pChild;
    }
    t_destroy = saved;
}

void CvxDAGNode::HandChildrenTo(CvxDAGNode* pRelay) noexcept
{
    CvxDAGChildLink* pPrevious = nullptr;
    while (CvxDAGChildLink* pLink = m_lstChildren.First())
    {
        if (pPrevious == nullptr)
            pRelay->m_lstChildren.LinkFirst(pLink);
        else
            pRelay->m_lstChildren.LinkAfter(pLink, pPrevious);
        pPrevious = pLink;
    }
}

CvxDAGParentLink* CvxDAGNode::FindParentLink(const CvxDAGNode* pParent) const noexcept
{
    if (pParent == nullptr)
        return nullptr;
    // A node used in many places (a shared mesh) has very many parents, each of which has few children: the
    // two lists are walked in step, so the search costs the shorter one. The parent's child list only
    // answers when it holds this node once; with several links the first in this node's own order counts.
    CvxDAGParentLink* pUp = m_lstParents.First();
    CvxDAGChildLink* pDown = pParent->m_lstChildren.First();
    if (pDown == nullptr)
        return nullptr;
    CvxDAGChildLink* pFoundDown = nullptr;
    int32_t cFoundDown = 0;
    for (; pUp != nullptr; pUp = pUp->NextLink())
    {
        if (pUp->Parent() == pParent)
            return pUp;
        if (pDown == nullptr)
            continue;
        if (pDown->Child() == this && ++cFoundDown == 1)
            pFoundDown = pDown;
        pDown = pDown->NextLink();
        if (pDown == nullptr && cFoundDown < 2)
            return pFoundDown != nullptr ? pFoundDown->Link()->ParentPart() : nullptr;
    }
    return nullptr;
}

CvxDAGChildLink* CvxDAGNode::FindChildLink(const CvxDAGNode* pChild) const noexcept
{
    // A node has few parents and may have very many children: when the child is linked to this node once,
    // its own short parent list finds the link.
    if (pChild != nullptr)
    {
        CvxDAGParentLink* pFound = nullptr;
        int32_t cFound = 0;
        for (CvxDAGParentLink* pLink = pChild->m_lstParents.First(); pLink != nullptr && cFound < 2;
             pLink = pLink->NextLink())
            if (pLink->Parent() == this)
            {
                pFound = pLink;
                ++cFound;
            }
        if (cFound == 0)
            return nullptr;
        if (cFound == 1)
            return pFound->Link()->ChildPart();
    }
    for (CvxDAGChildLink* pLink = m_lstChildren.First(); pLink != nullptr; pLink = pLink->NextLink())
        if (pLink->Child() == pChild)
            return pLink;
    return nullptr;
}

void CvxDAGNode::LinkFirstChild(CvxDAGNode* pParent)
{
    if (!IsLinkable(pParent))
        return;
    CvxDAGLink* pLink = new CvxDAGLink();
    pParent->m_lstChildren.LinkFirst(pLink->ChildPart());
    m_lstParents.LinkLast(pLink->ParentPart());
}

void CvxDAGNode::LinkLastChild(CvxDAGNode* pParent)
{
    if (!IsLinkable(pParent))
        return;
    CvxDAGLink* pLink = new CvxDAGLink();
    pParent->m_lstChildren.LinkLast(pLink->ChildPart());
    m_lstParents.LinkLast(pLink->ParentPart());
}

void CvxDAGNode::LinkBeforeChild(CvxDAGNode* pSibling, CvxDAGNode* pParent)
{
    if (!IsLinkable(pParent))
        return;
    CvxDAGLink* pLink = new CvxDAGLink();
    if (CvxDAGChildLink* pAt = pParent->FindChildLink(pSibling))
        pLink->LinkBeforeChild(pAt);
    else
        pParent->m_lstChildren.LinkLast(pLink->ChildPart());
    m_lstParents.LinkLast(pLink->ParentPart());
}

void CvxDAGNode::LinkBeforeChild(CvxDAGNode* pSibling)
{
    if (pSibling != nullptr && pSibling->Parent() != nullptr)
        LinkBeforeChild(pSibling, pSibling->Parent());
}

void CvxDAGNode::LinkAfterChild(CvxDAGNode* pSibling, CvxDAGNode* pParent)
{
    if (!IsLinkable(pParent))
        return;
    CvxDAGLink* pLink = new CvxDAGLink();
    if (CvxDAGChildLink* pAt = pParent->FindChildLink(pSibling))
        pLink->LinkAfterChild(pAt);
    else
        pParent->m_lstChildren.LinkLast(pLink->ChildPart());
    m_lstParents.LinkLast(pLink->ParentPart());
}

void CvxDAGNode::LinkAfterChild(CvxDAGNode* pSibling)
{
    if (pSibling != nullptr && pSibling->Parent() != nullptr)
        LinkAfterChild(pSibling, pSibling->Parent());
}

void CvxDAGNode::LinkFirstParent(CvxDAGNode* pChild)
{
    if (!IsLinkable(pChild))
        return;
    CvxDAGLink* pLink = new CvxDAGLink();
    pChild->m_lstParents.LinkFirst(pLink->ParentPart());
    m_lstChildren.LinkLast(pLink->ChildPart());
}

void CvxDAGNode::LinkLastParent(CvxDAGNode* pChild)
{
    if (!IsLinkable(pChild))
        return;
    CvxDAGLink* pLink = new CvxDAGLink();
    pChild->m_lstParents.LinkLast(pLink->ParentPart());
    m_lstChildren.LinkLast(pLink->ChildPart());
}

void CvxDAGNode::LinkBeforeParent(CvxDAGNode* pSibling, CvxDAGNode* pChild)
{
    if (!IsLinkable(pChild))
        return;
    CvxDAGLink* pLink = new CvxDAGLink();
    if (CvxDAGParentLink* pAt = pChild->FindParentLink(pSibling))
        pLink->LinkBeforeParent(pAt);
    else
        pChild->m_lstParents.LinkLast(pLink->ParentPart());
    m_lstChildren.LinkLast(pLink->ChildPart());
}

void CvxDAGNode::LinkBeforeParent(CvxDAGNode* pSibling)
{
    if (pSibling != nullptr && pSibling->Child() != nullptr)
        LinkBeforeParent(pSibling, pSibling->Child());
}

void CvxDAGNode::LinkAfterParent(CvxDAGNode* pSibling, CvxDAGNode* pChild)
{
    if (!IsLinkable(pChild))
        return;
    CvxDAGLink* pLink = new CvxDAGLink();
    if (CvxDAGParentLink* pAt = pChild->FindParentLink(pSibling))
        pLink->LinkAfterParent(pAt);
    else
        pChild->m_lstParents.LinkLast(pLink->ParentPart());
    m_lstChildren.LinkLast(pLink->ChildPart());
}

void CvxDAGNode::LinkAfterParent(CvxDAGNode* pSibling)
{
    if (pSibling != nullptr && pSibling->Child() != nullptr)
        LinkAfterParent(pSibling, pSibling->Child());
}

void CvxDAGNode::LinkReplace(CvxDAGNode* pOld)
{
    if (!IsLinkable(pOld))
        return;
    // An edge between the two nodes would become an edge from this node to itself: it is dropped instead.
    while (CvxDAGParentLink* pLink = pOld->m_lstParents.First())
    {
        if (pLink->Parent() == this)
        {
            delete pLink;
            continue;
        }
        m_lstParents.LinkLast(pLink);
    }
    while (CvxDAGChildLink* pLink = pOld->m_lstChildren.First())
    {
        if (pLink->Child() == this)
        {
            delete pLink;
            continue;
        }
        m_lstChildren.LinkLast(pLink);
    }
}

void CvxDAGNode::UnLink(CvxDAGNode* pParent)
{
    if (CvxDAGParentLink* pLink = FindParentLink(pParent))
        delete pLink;
}

void CvxDAGNode::UnLink()
{
    DeleteParentLinks();
}

CvxDAGNode* CvxDAGNode::Child() const noexcept
{
    const CvxDAGChildLink* pLink = m_lstChildren.First();
    return pLink != nullptr ? pLink->Child() : nullptr;
}

CvxDAGNode* CvxDAGNode::Parent() const noexcept
{
    const CvxDAGParentLink* pLink = m_lstParents.First();
    return pLink != nullptr ? pLink->Parent() : nullptr;
}

CvxDAGNode* CvxDAGNode::Child(int32_t i) const noexcept
{
    const CvxDAGChildLink* pLink = m_lstChildren.First();
    for (; pLink != nullptr && i > 0; --i)
        pLink = pLink->NextLink();
    return pLink != nullptr ? pLink->Child() : nullptr;
}

CvxDAGNode* CvxDAGNode::Parent(int32_t i) const noexcept
{
    const CvxDAGParentLink* pLink = m_lstParents.First();
    for (; pLink != nullptr && i > 0; --i)
        pLink = pLink->NextLink();
    return pLink != nullptr ? pLink->Parent() : nullptr;
}

bool CvxDAGNode::fIsAncestorOrSelf(const CvxDAGNode* pNode) const
{
    if (pNode == nullptr)
        return false;
    CvxNodeMarks marks(pNode);
    CvxContiguousGrowingArray<const CvxDAGNode*> apPending;
    apPending.Push(pNode);
    while (const CvxDAGNode* pVisit = apPending.Pop())
    {
        if (pVisit == this)
            return true;
        for (const CvxDAGParentLink* pLink = pVisit->m_lstParents.First(); pLink != nullptr;
             pLink = pLink->NextLink())
        {
            const CvxDAGNode* pParent = pLink->Parent();
            if (marks.Enter(pParent, HasSeveral(pParent->m_lstChildren)))
                apPending.Push(pParent);
        }
    }
    return false;
}

void CvxDAGNode::EnsureCanonicalParentOrder(CvxDAGNode* pParent)
{
    if (pParent != nullptr)
    {
        if (CvxDAGParentLink* pLink = FindParentLink(pParent))
            m_lstParents.LinkLast(pLink);
    }
    // The definition walks every path below this node and, at each visit, moves the link it came through to
    // the end of the visited node's parent list; so each list ends up with the links the walk never used in
    // their old order, then the used ones in the order of their last use. That order needs no walk of every
    // path: read backwards, the pre-order of all paths is a post-order that takes the children last to first,
    // in which each link's last use becomes its first, and a walk in that order that enters each node once
    // finishes the links for the first time in the same order. So the links are collected as that walk
    // finishes them first, and each is moved to the end of its list in the reverse of that order. Only the
    // lists of nodes with several parents can change, so only the links into those are collected.
    struct SvxLevel
    {
        CvxDAGChildLink* pNext; // the next child link of the node to take, towards the first
        CvxDAGLink* pVia; // the link the walk came through, when it leads to a node with several parents
    };
    CvxNodeMarks marks(this);
    CvxContiguousGrowingArray<SvxLevel> stack;
    CvxContiguousGrowingArray<CvxDAGLink*> apFinished;
    stack.Push(SvxLevel{m_lstChildren.Last(), nullptr});
    while (stack.Count() > 0)
    {
        SvxLevel& top = stack.Top();
        CvxDAGChildLink* pLink = top.pNext;
        if (pLink == nullptr)
        {
            if (top.pVia != nullptr)
                apFinished.Push(top.pVia);
            stack.Pop();
            continue;
        }
        top.pNext = pLink->PreviousLink();
        CvxDAGNode* pChild = pLink->Child();
        const bool fShared = HasSeveral(pChild->m_lstParents);
        if (!marks.Enter(pChild, fShared))
        {
            if (fShared)
                apFinished.Push(pLink->Link());
            continue;
        }
        stack.Push(SvxLevel{pChild->m_lstChildren.Last(), fShared ? pLink->Link() : nullptr});
    }
    while (CvxDAGLink* pLink = apFinished.Pop())
        pLink->Child()->m_lstParents.LinkLast(pLink->ParentPart());
}

// Depth-first walk.

CvxDAGNode* IvxDepthFirst::Next()
{
    if (m_pCurrent == nullptr)
        return nullptr;
    if (m_pCurrent->Child() != nullptr)
        return Descend();
    Leave();
    return m_pCurrent;
}

CvxDAGNode* IvxDepthFirst::Bounce()
{
    if (m_pCurrent != nullptr)
        Leave();
    return m_pCurrent;
}

bool IvxDepthFirst::fIsUniqueEncounter() const noexcept
{
    if (m_stack.TopIndex() == 0 || m_pCurrent == nullptr)
        return true;
    const CvxDAGLink* pLink = m_stack.Top().ThisLink();
    return pLink != nullptr &&
           m_pCurrent->ParentLinks().First() == static_cast<const CvxDAGParentLink*>(pLink);
}

CvxDAGNode* IvxDepthFirstUnique::SkipRepeats()
{
    while (m_pCurrent != nullptr && !fIsUniqueEncounter())
        Advance();
    return m_pCurrent;
}

CvxDAGNode* IvxDepthFirstUnique::Next()
{
    IvxDepthFirst::Next();
    return SkipRepeats();
}

CvxDAGNode* IvxDepthFirstUnique::Bounce()
{
    IvxDepthFirst::Bounce();
    return SkipRepeats();
}

// Ancestor walk.

CvxDAGNode* IvxAncestors::Next()
{
    if (m_pCurrent == nullptr)
        return nullptr;
    if (m_pCurrent->Parent() != nullptr)
        return Descend(); // null when the parent is the root: the walk ends there without climbing
    Leave();
    return m_pCurrent;
}

CvxDAGNode* IvxAncestors::Bounce()
{
    if (m_pCurrent != nullptr)
        Leave();
    return m_pCurrent;
}

bool IvxAncestors::fIsUniqueEncounter() const noexcept
{
    if (m_stack.TopIndex() == 0 || m_pCurrent == nullptr)
        return true;
    const CvxDAGLink* pLink = m_stack.Top().ThisLink();
    return pLink != nullptr && m_pCurrent->ChildLinks().First() == static_cast<const CvxDAGChildLink*>(pLink);
}

CvxDAGNode* IvxAncestorsUnique::SkipRepeats()
{
    while (m_pCurrent != nullptr && !fIsUniqueEncounter())
        Advance();
    return m_pCurrent;
}

CvxDAGNode* IvxAncestorsUnique::Next()
{
    IvxAncestors::Next();
    return SkipRepeats();
}

CvxDAGNode* IvxAncestorsUnique::Bounce()
{
    IvxAncestors::Bounce();
    return SkipRepeats();
}

} // namespace Quillomere
