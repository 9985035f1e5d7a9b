// Tests of the node graph: link operations, ownership, the iterators and their traversal context.
#include "Core/model/dagnode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace Quillomere;

namespace
{

std::vector<std::string>* g_pDestroyed = nullptr;
int32_t g_cLive = 0;

// A named node that records its destruction.
template <class Base>
struct SvxNamed : Base
{
    explicit SvxNamed(std::string s) : strName(std::move(s)) { ++g_cLive; }
    ~SvxNamed() override
    {
        --g_cLive;
        if (g_pDestroyed != nullptr)
            g_pDestroyed->push_back(strName);
    }
    std::string strName;
};
using Node = SvxNamed<CvxDAGNode>;
using TreeNode = SvxNamed<CvxTreeNode>;

std::string NameOf(const CvxDAGNode* p)
{
    if (p == nullptr)
        return "-";
    const auto* pNode = dynamic_cast<const Node*>(p);
    if (pNode != nullptr)
        return pNode->strName;
    const auto* pTree = dynamic_cast<const TreeNode*>(p);
    return pTree != nullptr ? pTree->strName : "?";
}

std::string Children(const CvxDAGNode& n)
{
    std::string s;
    for (IvxChildren it(&n); it.This() != nullptr; it.Next())
        s += (s.empty() ? "" : ",") + NameOf(it.This());
    return s;
}

std::string Parents(const CvxDAGNode& n)
{
    std::string s;
    for (CvxDAGParentLink* p = n.ParentLinks().First(); p != nullptr; p = p->NextLink())
        s += (s.empty() ? "" : ",") + NameOf(p->Parent());
    return s;
}

template <class I>
std::string Walk(I it)
{
    std::string s;
    for (CvxDAGNode* p = it.This(); p != nullptr; p = it.Next())
        s += (s.empty() ? "" : ",") + NameOf(p);
    return s;
}

void RecordPop(CvxDAGNode* p, void* pUser)
{
    auto* pLog = static_cast<std::string*>(pUser);
    *pLog += (pLog->empty() ? "" : ",") + NameOf(p);
}

// Every test leaves no node alive and records destruction order when it wants it.
class DAGTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_cLive = 0;
        g_pDestroyed = &destroyed;
    }
    void TearDown() override
    {
        g_pDestroyed = nullptr;
        EXPECT_EQ(g_cLive, 0);
    }
    std::vector<std::string> destroyed;
};

// The diamond: r with children a and b, both parents of d (a first).
struct Diamond
{
    Node* r = new Node("r");
    Node* a = new Node("a");
    Node* b = new Node("b");
    Node* d = new Node("d");
    Diamond()
    {
        a->LinkLastChild(r);
        b->LinkLastChild(r);
        d->LinkLastChild(a);
        d->LinkLastChild(b);
    }
    ~Diamond() { delete r; }
};

} // namespace

// --- Links
// -----------------------------------------------------------------------------------------------------

TEST_F(DAGTest, ChildSideLinksAppendTheParentLinkLast)
{
    Node p("p"), q("q"), a("a");
    Node* x = new Node("x");
    Node* y = new Node("y");
    x->LinkLastChild(&p);
    y->LinkLastChild(&q);
    a.LinkLastChild(&p);
    a.LinkFirstChild(&q);
    EXPECT_EQ(Parents(a), "p,q");
    EXPECT_EQ(Children(p), "x,a");
    EXPECT_EQ(Children(q), "a,y");
    a.UnLink();
}

TEST_F(DAGTest, PositionedInsertions)
{
    struct Case
    {
        const char* pszName;
        void (*link)(CvxDAGNode& n, CvxDAGNode* pSibling, CvxDAGNode* pParent);
        bool fSiblingIsChild;
        const char* pszChildren;
    };
    const Case cases[] = {
        {"before", [](CvxDAGNode& n, CvxDAGNode* s, CvxDAGNode* p) { n.LinkBeforeChild(s, p); }, true,
         "x,n,y,z"},
        {"after", [](CvxDAGNode& n, CvxDAGNode* s, CvxDAGNode* p) { n.LinkAfterChild(s, p); }, true,
         "x,y,n,z"},
        {"before, sibling's parent", [](CvxDAGNode& n, CvxDAGNode* s, CvxDAGNode*) { n.LinkBeforeChild(s); },
         true, "x,n,y,z"},
        {"after, sibling's parent", [](CvxDAGNode& n, CvxDAGNode* s, CvxDAGNode*) { n.LinkAfterChild(s); },
         true, "x,y,n,z"},
        {"before a stranger", [](CvxDAGNode& n, CvxDAGNode* s, CvxDAGNode* p) { n.LinkBeforeChild(s, p); },
         false, "x,y,z,n"},
        {"after a stranger", [](CvxDAGNode& n, CvxDAGNode* s, CvxDAGNode* p) { n.LinkAfterChild(s, p); },
         false, "x,y,z,n"},
    };
    for (const Case& c : cases)
    {
        Node p("p"), stranger("stranger");
        Node* x = new Node("x");
        Node* y = new Node("y");
        Node* z = new Node("z");
        x->LinkLastChild(&p);
        y->LinkLastChild(&p);
        z->LinkLastChild(&p);
        Node* n = new Node("n");
        Node other("o");
        n->LinkLastChild(&other);
        c.link(*n, c.fSiblingIsChild ? y : &stranger, &p);
        EXPECT_EQ(Children(p), c.pszChildren) << c.pszName;
        EXPECT_EQ(Parents(*n), "o,p") << c.pszName;
        n->UnLink(&other);
    }
}

// The sibling is found through its link to the parent, wherever that stands among its own parents; a
// sibling linked to the parent twice is found at its first place among the parent's children.
TEST_F(DAGTest, PositionedInsertionsNextToASiblingWithSeveralLinks)
{
    Node p("p"), q("q");
    Node* x = new Node("x");
    Node* y = new Node("y");
    x->LinkLastChild(&p);
    y->LinkLastChild(&q);
    y->LinkLastChild(&p);
    x->LinkLastChild(&p);
    Node* n = new Node("n");
    n->LinkAfterChild(x, &p);
    EXPECT_EQ(Children(p), "x,n,y,x");
    Node* m = new Node("m");
    m->LinkBeforeChild(y, &p);
    EXPECT_EQ(Children(p), "x,n,m,y,x");
    EXPECT_EQ(Children(q), "y");
    y->UnLink(&q);
}

TEST_F(DAGTest, ParentSideInsertions)
{
    struct Case
    {
        const char* pszName;
        void (*link)(CvxDAGNode& n, CvxDAGNode* pSibling, CvxDAGNode* pChild);
        const char* pszParents;
    };
    const Case cases[] = {
        {"first", [](CvxDAGNode& n, CvxDAGNode*, CvxDAGNode* c) { n.LinkFirstParent(c); }, "n,x,y"},
        {"last", [](CvxDAGNode& n, CvxDAGNode*, CvxDAGNode* c) { n.LinkLastParent(c); }, "x,y,n"},
        {"before", [](CvxDAGNode& n, CvxDAGNode* s, CvxDAGNode* c) { n.LinkBeforeParent(s, c); }, "x,n,y"},
        {"after", [](CvxDAGNode& n, CvxDAGNode* s, CvxDAGNode* c) { n.LinkAfterParent(s, c); }, "x,y,n"},
        {"before, sibling's child", [](CvxDAGNode& n, CvxDAGNode* s, CvxDAGNode*) { n.LinkBeforeParent(s); },
         "x,n,y"},
        {"after, sibling's child", [](CvxDAGNode& n, CvxDAGNode* s, CvxDAGNode*) { n.LinkAfterParent(s); },
         "x,y,n"},
    };
    for (const Case& c : cases)
    {
        Node x("x"), y("y"), n("n");
        Node* child = new Node("c");
        Node* own = new Node("own");
        own->LinkLastChild(&n);
        child->LinkLastChild(&x);
        child->LinkLastChild(&y);
        c.link(n, &y, child);
        EXPECT_EQ(Parents(*child), c.pszParents) << c.pszName;
        EXPECT_EQ(Children(n), "own,c") << c.pszName;
        delete child;
    }
}

TEST_F(DAGTest, TreeNodesIgnoreParentInsertionsNextToASibling)
{
    TreeNode x("x"), n("n");
    TreeNode* c = new TreeNode("c");
    c->LinkLastChild(&x);
    const int32_t cLinks = CvxObject::NumAllocated();
    n.LinkBeforeParent(&x, c);
    n.LinkBeforeParent(&x);
    n.LinkAfterParent(&x, c);
    n.LinkAfterParent(&x);
    EXPECT_EQ(CvxObject::NumAllocated(), cLinks);
    EXPECT_EQ(Parents(*c), "x");
    EXPECT_EQ(n.Child(), nullptr);

    // Through the base class the override is the one that runs.
    CvxDAGNode& asBase = n;
    asBase.LinkBeforeParent(&x, c);
    EXPECT_EQ(Parents(*c), "x");
}

TEST_F(DAGTest, TreeNodeConveniences)
{
    TreeNode root("root");
    TreeNode* b = new TreeNode("b");
    root.LinkParent(b);
    TreeNode* a = new TreeNode("a");
    a->LinkBefore(b);
    TreeNode* c = new TreeNode("c");
    c->LinkAfter(b);
    TreeNode* d = new TreeNode("d");
    d->LinkAfter(c);
    EXPECT_EQ(Children(root), "a,b,c,d");
    EXPECT_EQ(root.NumChildren(), 4);
    TreeNode loose("loose");
    TreeNode orphan("orphan");
    orphan.LinkBefore(&loose); // the sibling has no parent: nothing to link to
    EXPECT_EQ(orphan.Parent(), nullptr);
}

TEST_F(DAGTest, NullAndSelfLinksAreIgnored)
{
    Node n("n");
    const int32_t cLinks = CvxObject::NumAllocated();
    n.LinkFirstChild(nullptr);
    n.LinkLastChild(&n);
    n.LinkFirstParent(&n);
    n.LinkLastParent(nullptr);
    n.LinkBeforeChild(nullptr, &n);
    n.LinkAfterParent(nullptr, &n);
    n.LinkReplace(&n);
    n.LinkReplace(nullptr);
    EXPECT_EQ(CvxObject::NumAllocated(), cLinks);
    EXPECT_EQ(n.cParents(), 0);
    EXPECT_EQ(n.cChildren(), 0);
}

TEST_F(DAGTest, DeletingALinkThroughEitherPartRemovesTheWholeEdge)
{
    for (bool fThroughChildPart : {true, false})
    {
        Node p("p"), c("c");
        const int32_t cBase = CvxObject::NumAllocated();
        c.LinkLastChild(&p);
        EXPECT_EQ(CvxObject::NumAllocated(), cBase); // an edge is not a counted object
        if (fThroughChildPart)
            delete p.ChildLinks().First();
        else
            delete c.ParentLinks().First();
        EXPECT_EQ(p.Child(), nullptr);
        EXPECT_EQ(c.Parent(), nullptr);
        EXPECT_EQ(CvxObject::NumAllocated(), cBase);
    }
}

TEST_F(DAGTest, LinkPartsKnowTheirEdge)
{
    Node p("p"), c("c");
    c.LinkLastChild(&p);
    CvxDAGLink* pLink = p.ChildLinks().First()->Link();
    EXPECT_EQ(c.ParentLinks().First()->Link(), pLink);
    EXPECT_EQ(pLink->ParentPart()->Parent(), &p);
    EXPECT_EQ(pLink->ChildPart()->Child(), &c);
    pLink->UnLink(); // out of both lists, still allocated
    EXPECT_EQ(p.Child(), nullptr);
    EXPECT_EQ(c.Parent(), nullptr);
    delete pLink;
}

TEST_F(DAGTest, LinkReplaceMovesEveryLinkInPlace)
{
    Node p1("p1"), p2("p2"), x("x");
    Node* before = new Node("before");
    Node* n = new Node("n");
    Node* after = new Node("after");
    before->LinkLastChild(&p1);
    n->LinkLastChild(&p1);
    after->LinkLastChild(&p1);
    n->LinkLastChild(&p2);
    Node* c1 = new Node("c1");
    Node* c2 = new Node("c2");
    c1->LinkLastChild(n);
    c2->LinkLastChild(n);
    Node* own = new Node("own");
    own->LinkLastChild(&x);

    x.LinkReplace(n);
    EXPECT_EQ(Parents(x), "p1,p2");
    EXPECT_EQ(Children(x), "own,c1,c2");
    EXPECT_EQ(Children(p1), "before,x,after"); // the edge keeps its place in the parent's list
    EXPECT_EQ(Children(p2), "x");
    EXPECT_EQ(Parents(*c1), "x");
    EXPECT_EQ(n->cParents(), 0);
    EXPECT_EQ(n->cChildren(), 0);
    delete n;
    x.UnLink();
}

TEST_F(DAGTest, LinkReplaceDropsAnEdgeBetweenTheTwoNodes)
{
    Node top("top");
    Node* n = new Node("n");
    n->LinkLastChild(&top);
    Node* x = new Node("x");
    x->LinkLastChild(n);
    Node* leaf = new Node("leaf");
    leaf->LinkLastChild(n);
    x->LinkReplace(n);
    EXPECT_EQ(Parents(*x), "top");
    EXPECT_EQ(Children(*x), "leaf");
    EXPECT_EQ(x->FindChildLink(x), nullptr);
    delete n;
}

TEST_F(DAGTest, UnLinkForms)
{
    Node p("p"), q("q");
    Node* c = new Node("c");
    Node* kid = new Node("kid");
    kid->LinkLastChild(c);
    c->LinkLastChild(&p);
    c->LinkLastChild(&q);
    c->LinkLastChild(&p);
    c->UnLink(&p); // the first link from p only
    EXPECT_EQ(Parents(*c), "q,p");
    Node stranger("s");
    c->UnLink(&stranger);
    c->UnLink(nullptr);
    EXPECT_EQ(Parents(*c), "q,p");
    c->UnLink();
    EXPECT_EQ(c->cParents(), 0);
    EXPECT_EQ(Children(p), "");
    EXPECT_EQ(Children(*c), "kid"); // its children stay
    delete c;
}

// The link from a parent is the first in the child's own parent order, whichever list is the shorter to
// search: a child shared by many parents, a parent of many children, several links between the same two nodes
// (in child and parent orders that differ) and nodes that are not linked at all.
TEST_F(DAGTest, FindParentLinkIsTheFirstInTheChildsParentOrder)
{
    std::mt19937 random(59);
    std::vector<Node*> apParents, apChildren;
    for (int i = 0; i < 6; ++i)
        apParents.push_back(new Node("p" + std::to_string(i)));
    for (int i = 0; i < 40; ++i)
        apChildren.push_back(new Node("c" + std::to_string(i)));
    Node* pShared = apChildren[0];
    for (Node* pParent : apParents) // the shared child: under every parent, p0 twice
        pShared->LinkLastChild(pParent);
    pShared->LinkLastChild(apParents[0]);
    for (int i = 1; i < 300; ++i)
    {
        Node* pChild = apChildren[random() % apChildren.size()];
        Node* pParent = apParents[random() % apParents.size()];
        if (random() % 3 == 0 && pChild->cParents() > 0) // next to a sibling parent: the orders differ
            pParent->LinkBeforeParent(pChild->Parent(static_cast<int32_t>(random() % pChild->cParents())),
                                      pChild);
        else
            pChild->LinkLastChild(pParent);
    }
    Node lonely("lonely"), childless("childless");
    auto firstByScan = [](const CvxDAGNode* pChild, const CvxDAGNode* pParent) -> CvxDAGParentLink*
    {
        for (CvxDAGParentLink* p = pChild->ParentLinks().First(); p != nullptr; p = p->NextLink())
            if (p->Parent() == pParent)
                return p;
        return nullptr;
    };
    std::vector<Node*> apAll = apParents;
    apAll.insert(apAll.end(), apChildren.begin(), apChildren.end());
    apAll.push_back(&lonely);
    apAll.push_back(&childless);
    for (Node* pChild : apAll)
        for (Node* pParent : apAll)
            ASSERT_EQ(pChild->FindParentLink(pParent), firstByScan(pChild, pParent))
                << NameOf(pChild) << " under " << NameOf(pParent);
    EXPECT_EQ(pShared->FindParentLink(nullptr), nullptr);
    for (Node* pChild : apChildren)
        pChild->UnLink();
    for (Node* pNode : apAll)
        if (pNode != &lonely && pNode != &childless)
            delete pNode;
}

TEST_F(DAGTest, IndexedChildAndParent)
{
    Node p("p");
    const char* names[] = {"a", "b", "c"};
    for (const char* psz : names)
        (new Node(psz))->LinkLastChild(&p);
    Node* c = static_cast<Node*>(p.Child(2));
    Node q("q"), r("r");
    c->LinkLastChild(&q);
    c->LinkLastChild(&r);
    struct Case
    {
        int32_t i;
        const char *pszChild, *pszParent;
    };
    const Case cases[] = {{INT32_MIN, "a", "p"}, {-1, "a", "p"}, {0, "a", "p"},        {1, "b", "q"},
                          {2, "c", "r"},         {3, "-", "-"},  {INT32_MAX, "-", "-"}};
    for (const Case& k : cases)
    {
        EXPECT_EQ(NameOf(p.Child(k.i)), k.pszChild) << k.i;
        EXPECT_EQ(NameOf(c->Parent(k.i)), k.pszParent) << k.i;
    }
    EXPECT_EQ(NameOf(p.Child()), "a");
    EXPECT_EQ(p.cChildren(), 3);
    EXPECT_EQ(c->cParents(), 3);
    c->UnLink(&q);
    c->UnLink(&r);
}

// --- Ownership
// -------------------------------------------------------------------------------------------------

TEST_F(DAGTest, DestroyingANodeDestroysItsSubtreeInPreOrder)
{
    Node* r = new Node("r");
    Node* a = new Node("a");
    a->LinkLastChild(r);
    (new Node("a1"))->LinkLastChild(a);
    (new Node("a2"))->LinkLastChild(a);
    (new Node("b"))->LinkLastChild(r);
    Node holder("holder");
    r->LinkLastChild(&holder);
    delete r;
    EXPECT_EQ(destroyed, (std::vector<std::string>{"r", "a", "a1", "a2", "b"}));
    EXPECT_EQ(holder.Child(), nullptr);
}

TEST_F(DAGTest, ASharedChildGoesWithTheFirstParentDestroyed)
{
    Node* p1 = new Node("p1");
    Node p2("p2");
    Node* sibling = new Node("sibling");
    sibling->LinkLastChild(&p2);
    Node* shared = new Node("shared");
    shared->LinkLastChild(p1);
    shared->LinkLastChild(&p2);
    delete p1;
    EXPECT_EQ(destroyed, (std::vector<std::string>{"p1", "shared"}));
    EXPECT_EQ(Children(p2), "sibling");
}

TEST_F(DAGTest, DestroyingADiamondDestroysEachNodeOnce)
{
    {
        Diamond g;
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"r", "a", "d", "b"}));
}

// --- Child and parent iterators
// --------------------------------------------------------------------------------

TEST_F(DAGTest, ChildIteratorsInBothDirections)
{
    Node p("p");
    for (const char* psz : {"a", "b", "c"})
        (new Node(psz))->LinkLastChild(&p);
    IvxChildren forward(&p);
    EXPECT_EQ(NameOf(forward.This()), "a");
    EXPECT_EQ(forward.ThisLink(), p.ChildLinks().First()->Link());
    EXPECT_EQ(NameOf(forward.Next()), "b");
    EXPECT_EQ(NameOf(forward.Previous()), "a");
    EXPECT_EQ(forward.Previous(), nullptr);
    EXPECT_EQ(forward.ThisLink(), nullptr);
    EXPECT_EQ(forward.Next(), nullptr);

    IvxChildrenReverse reverse(&p);
    std::string s;
    for (CvxDAGNode* n = reverse.This(); n != nullptr; n = reverse.Previous())
        s += NameOf(n);
    EXPECT_EQ(s, "cba");

    EXPECT_EQ(Walk(IvxChildren(nullptr)), "");
    EXPECT_EQ(Walk(IvxChildren()), "");
    Node leaf("leaf");
    EXPECT_EQ(Walk(IvxChildrenReverse(&leaf)), "");
}

TEST_F(DAGTest, UniqueChildrenAreThoseReachedThroughTheirFirstParentLink)
{
    Node p("p"), other("other");
    Node* a = new Node("a");
    Node* b = new Node("b");
    Node* c = new Node("c");
    a->LinkLastChild(&p);
    b->LinkLastChild(&other);
    b->LinkLastChild(&p);
    c->LinkLastChild(&p);
    EXPECT_EQ(Walk(IvxChildren(&p)), "a,b,c");
    EXPECT_EQ(Walk(IvxChildrenUnique(&p)), "a,c");
    EXPECT_EQ(Walk(IvxChildrenUnique(&other)), "b");

    // A node linked twice to the same parent is unique only through the first of the two links.
    c->LinkLastChild(&p);
    EXPECT_EQ(Walk(IvxChildrenUnique(&p)), "a,c");
    IvxChildrenUnique copy(&p);
    copy.Next();
    IvxChildrenUnique again(copy);
    EXPECT_EQ(NameOf(again.This()), "c");
    EXPECT_EQ(NameOf(again.Previous()), "a");
    delete b;
}

TEST_F(DAGTest, ParentIteratorRootRule)
{
    Node root("root");
    Node* child = new Node("child");
    child->LinkLastChild(&root);
    // The only parent is a parentless root: nothing to walk.
    EXPECT_EQ(Walk(IvxParents(child)), "");

    Node* grandchild = new Node("grandchild");
    grandchild->LinkLastChild(child);
    Node top("top");
    grandchild->LinkLastChild(&top);
    // Only the first parent is tested: the parentless second parent is walked.
    EXPECT_EQ(Walk(IvxParents(grandchild)), "child,top");
    IvxParents it(grandchild);
    EXPECT_EQ(it.Child(), grandchild);
    EXPECT_EQ(it.ThisLink(), grandchild->ParentLinks().First()->Link());
    it.Next();
    EXPECT_EQ(NameOf(it.Previous()), "child");

    // With the roots swapped the first parent is the root, so the iteration is empty.
    grandchild->UnLink(child);
    grandchild->LinkLastChild(child);
    EXPECT_EQ(Walk(IvxParents(grandchild)), "");
    EXPECT_EQ(Walk(IvxParents(nullptr)), "");
    grandchild->UnLink();
    delete grandchild;
}

// --- Depth-first walks
// -----------------------------------------------------------------------------------------

TEST_F(DAGTest, DepthFirstOverADiamond)
{
    Diamond g;
    EXPECT_EQ(Walk(IvxDepthFirst(g.r)), "r,a,d,b,d");
    EXPECT_EQ(Walk(IvxDepthFirstUnique(g.r)), "r,a,d,b");
    // With b as d's first parent, d is met through b.
    g.d->UnLink(g.a);
    g.d->LinkLastChild(g.a);
    EXPECT_EQ(Walk(IvxDepthFirst(g.r)), "r,a,d,b,d");
    EXPECT_EQ(Walk(IvxDepthFirstUnique(g.r)), "r,a,b,d");
}

TEST_F(DAGTest, DepthFirstEdges)
{
    Node leaf("leaf");
    EXPECT_EQ(Walk(IvxDepthFirst(&leaf)), "leaf");
    EXPECT_EQ(Walk(IvxDepthFirst(nullptr)), "");
    IvxDepthFirst empty;
    EXPECT_EQ(empty.Next(), nullptr);
    EXPECT_EQ(empty.Bounce(), nullptr);
    // A walk started below the top stays below its start node.
    Diamond g;
    EXPECT_EQ(Walk(IvxDepthFirst(g.b)), "b,d");
    EXPECT_EQ(Walk(IvxDepthFirstUnique(g.b)), "b");
}

TEST_F(DAGTest, PopHandlerReportsEachFinishedSubtree)
{
    Node r("r");
    (new Node("c"))->LinkLastChild(&r);
    std::string pops;
    IvxDepthFirst it(&r);
    it.SetPopHandler(RecordPop, &pops);
    EXPECT_EQ(Walk(it), "r,c");
    EXPECT_EQ(pops, "c,r");

    Diamond g;
    pops.clear();
    IvxDepthFirst d(g.r);
    d.SetPopHandler(RecordPop, &pops);
    Walk(d);
    EXPECT_EQ(pops, "d,a,d,b,r");

    pops.clear();
    IvxDepthFirstUnique u(g.r);
    u.SetPopHandler(RecordPop, &pops);
    Walk(u);
    EXPECT_EQ(pops, "d,a,b,r"); // the skipped encounter of d is not a visit
}

TEST_F(DAGTest, BounceSkipsTheSubtree)
{
    Node r("r");
    Node* a = new Node("a");
    a->LinkLastChild(&r);
    (new Node("x"))->LinkLastChild(a);
    (new Node("b"))->LinkLastChild(&r);
    std::string visits, pops;
    IvxDepthFirst it(&r);
    it.SetPopHandler(RecordPop, &pops);
    for (CvxDAGNode* p = it.This(); p != nullptr; p = (p == a ? it.Bounce() : it.Next()))
        visits += NameOf(p);
    EXPECT_EQ(visits, "rab");
    EXPECT_EQ(pops, "a,b,r");
}

TEST_F(DAGTest, UniqueBounceStillSkipsRepeats)
{
    // r's children a, b, c, d, with d's first parent a: bouncing off c lands on the repeat of d, which the
    // unique walk must skip as its Next would.
    Diamond g;
    Node* c = new Node("c");
    c->LinkLastChild(g.r);
    g.d->UnLink(g.b);
    g.d->LinkLastChild(g.r); // r's children: a, b, c, d (d second parent r)
    IvxDepthFirstUnique it(g.r);
    std::string s;
    for (CvxDAGNode* p = it.This(); p != nullptr; p = (p == c ? it.Bounce() : it.Next()))
        s += NameOf(p);
    EXPECT_EQ(s, "radbc");
}

TEST_F(DAGTest, ContextOfAFreshWalk)
{
    Node r("r");
    IvxDepthFirst it(&r);
    EXPECT_EQ(it.Depth(), 2);
    EXPECT_EQ(it.pdnContext(0), &r);
    EXPECT_EQ(it.pdnContext(1), nullptr);
    EXPECT_EQ(it.pdnContext(2), nullptr);
    EXPECT_EQ(it.pdnContext(-1), nullptr);
    EXPECT_TRUE(it.fIsUniqueEncounter());
    EXPECT_EQ(it.ThisLink(), nullptr);
}

TEST_F(DAGTest, ContextGivesThePathToTheStart)
{
    Node r("r");
    Node* a = new Node("a");
    a->LinkLastChild(&r);
    Node* d = new Node("d");
    d->LinkLastChild(a);
    IvxDepthFirst it(&r);
    it.Next();
    it.Next();
    ASSERT_EQ(it.This(), d);
    const CvxContextInterface& context = it;
    ASSERT_EQ(context.Depth(), 4);
    std::string path;
    for (int32_t i = 0; i < context.Depth(); ++i)
        path += NameOf(context.pdnContext(i));
    EXPECT_EQ(path, "dar-");
    EXPECT_EQ(context.pdnContext(4), nullptr);
    EXPECT_EQ(it.ThisLink(), a->ChildLinks().First()->Link());

    // A copy carries on from the same place on its own.
    IvxDepthFirst copy(it);
    EXPECT_EQ(copy.Next(), nullptr);
    EXPECT_EQ(it.This(), d);
    EXPECT_EQ(context.Depth(), 4);
}

TEST_F(DAGTest, ResetRestartsWithAnEmptyStack)
{
    Diamond g;
    IvxDepthFirst it(g.r);
    it.Next();
    it.Next();
    it.Reset(g.b);
    EXPECT_EQ(it.Depth(), 2);
    EXPECT_EQ(Walk(it), "b,d");
}

// --- Ancestor walks
// --------------------------------------------------------------------------------------------

TEST_F(DAGTest, AncestorWalkStopsBelowTheRoot)
{
    Node root("root");
    Node* child = new Node("child");
    child->LinkLastChild(&root);
    Node* grandchild = new Node("grandchild");
    grandchild->LinkLastChild(child);
    Node* ggc = new Node("ggc");
    ggc->LinkLastChild(grandchild);
    EXPECT_EQ(Walk(IvxAncestors(grandchild)), "grandchild,child");
    EXPECT_EQ(Walk(IvxAncestors(ggc)), "ggc,grandchild,child");
    EXPECT_EQ(Walk(IvxAncestors(&root)), "root");
    EXPECT_EQ(Walk(IvxAncestors(child)), "child");

    std::string pops;
    IvxAncestors it(&root);
    it.SetPopHandler(RecordPop, &pops);
    Walk(it);
    EXPECT_EQ(pops, "root");

    IvxAncestors up(ggc);
    up.Next();
    up.Next();
    std::string path;
    for (int32_t i = 0; i < up.Depth(); ++i)
        path += NameOf(up.pdnContext(i)) + " ";
    EXPECT_EQ(path, "child grandchild ggc - ");
}

TEST_F(DAGTest, AncestorWalkEndsAtOnceBelowTheRootOfTheFirstPath)
{
    // top -> m1, m2 -> g (g's parents m1 then m2). The walk climbs the first parents; at top, whose first
    // parent is the root, it is over without coming back for m2 and without reporting any pop.
    Node root("root");
    Node* top = new Node("top");
    top->LinkLastChild(&root);
    Node* m1 = new Node("m1");
    Node* m2 = new Node("m2");
    m1->LinkLastChild(top);
    m2->LinkLastChild(top);
    Node* g = new Node("g");
    g->LinkLastChild(m1);
    g->LinkLastChild(m2);
    std::string pops;
    IvxAncestors it(g);
    it.SetPopHandler(RecordPop, &pops);
    EXPECT_EQ(Walk(it), "g,m1,top");
    EXPECT_EQ(pops, "");
    EXPECT_EQ(Walk(IvxAncestorsUnique(g)), "g,m1,top");
    EXPECT_EQ(Walk(IvxAncestors(nullptr)), "");
}

TEST_F(DAGTest, UniqueAncestorsSkipAParentNotReachedThroughItsFirstChildLink)
{
    Node root("root");
    Node* m = new Node("m");
    m->LinkLastChild(&root);
    Node* c = new Node("c");
    c->LinkLastChild(m);
    (new Node("h"))->LinkLastChild(c);
    Node* g = new Node("g");
    g->LinkLastChild(c);
    EXPECT_EQ(Walk(IvxAncestors(g)), "g,c,m");
    EXPECT_EQ(Walk(IvxAncestorsUnique(g)), "g");
}

TEST_F(DAGTest, AncestorBounceSkipsTheAncestry)
{
    Node root("root");
    Node* top = new Node("top");
    top->LinkLastChild(&root);
    Node* m1 = new Node("m1");
    Node* m2 = new Node("m2");
    m1->LinkLastChild(top);
    m2->LinkLastChild(top);
    Node* g = new Node("g");
    g->LinkLastChild(m1);
    g->LinkLastChild(m2);
    auto bounceAtM1 = [&](auto it, std::string* pPops)
    {
        it.SetPopHandler(RecordPop, pPops);
        std::string s;
        for (CvxDAGNode* p = it.This(); p != nullptr; p = (p == m1 ? it.Bounce() : it.Next()))
            s += NameOf(p) + " ";
        return s;
    };
    std::string pops;
    EXPECT_EQ(bounceAtM1(IvxAncestors(g), &pops), "g m1 m2 top ");
    EXPECT_EQ(pops, "m1");

    // Once m2 has another first child, reaching it from g is a repeat that the unique walk skips; the walk
    // then climbs back past g and ends.
    (new Node("h"))->LinkFirstChild(m2);
    pops.clear();
    EXPECT_EQ(bounceAtM1(IvxAncestorsUnique(g), &pops), "g m1 ");
    EXPECT_EQ(pops, "m1,g");
    pops.clear();
    EXPECT_EQ(bounceAtM1(IvxAncestors(g), &pops), "g m1 m2 top ");
}

// --- Single-node and typed iterators
// ---------------------------------------------------------------------------

TEST_F(DAGTest, AttrSameAndOneShot)
{
    Node head("head");
    Node* second = new Node("second");
    second->LinkLastChild(&head);
    (new Node("third"))->LinkLastChild(second);
    EXPECT_EQ(Walk(IvxAttrSame(&head)), "head,second,third");
    IvxAttrSame same(&head);
    EXPECT_EQ(same.Bounce(), nullptr);
    EXPECT_EQ(same.Next(), nullptr);
    EXPECT_EQ(Walk(IvxOneShot(&head)), "head");
    IvxOneShot shot(&head);
    EXPECT_EQ(shot.Bounce(), nullptr);
    EXPECT_EQ(IvxOneShot().This(), nullptr);
}

TEST_F(DAGTest, TypedWrappersCastOnlyNodesOfTheirClass)
{
    CvxTree<TreeNode> root;
    TreeNode* a = new TreeNode("a");
    a->LinkLastChild(&root);
    (new TreeNode("b"))->LinkLastChild(&root);
    (new TreeNode("a1"))->LinkLastChild(a);
    EXPECT_EQ(root.Child()->strName, "a");
    EXPECT_EQ(root.Child(1)->strName, "b");

    std::string s;
    for (CvxChildIterator<TreeNode> it(&root); it.This() != nullptr; it.Next())
        s += it.This()->strName;
    EXPECT_EQ(s, "ab");

    // The untyped root reads as null; the walk goes on below it.
    CvxTreeIterator<TreeNode> walk(&root);
    EXPECT_EQ(walk.This(), nullptr);
    EXPECT_EQ(walk.Next()->strName, "a");
    EXPECT_EQ(walk.Next()->strName, "a1");
    EXPECT_EQ(walk.Next()->strName, "b");
    EXPECT_EQ(walk.Next(), nullptr);

    CvxTreeIterator<TreeNode, IvxAncestors> up(a->Child());
    EXPECT_EQ(up.This()->strName, "a1");
    EXPECT_EQ(up.Next()->strName, "a");

    CvxIteratorForward<TreeNode, IvxAttrSame> chain(a);
    EXPECT_EQ(chain.Next()->strName, "a1");
    EXPECT_EQ(chain.Next(), nullptr);
}

// --- Canonical parent order
// ------------------------------------------------------------------------------------

TEST_F(DAGTest, CanonicalParentOrderEndsWithTheLastPreOrderParent)
{
    Diamond g;
    g.d->UnLink(g.a);
    g.d->LinkLastChild(g.a); // d's parents: b, a
    g.r->EnsureCanonicalParentOrder(nullptr);
    EXPECT_EQ(Parents(*g.d), "a,b");
    g.r->EnsureCanonicalParentOrder(nullptr);
    EXPECT_EQ(Parents(*g.d), "a,b");
    EXPECT_EQ(Walk(IvxDepthFirstUnique(g.r)), "r,a,d,b");
}

TEST_F(DAGTest, CanonicalParentOrderFromAGivenParent)
{
    Node p("p"), q("q");
    Node* n = new Node("n");
    n->LinkLastChild(&p);
    n->LinkLastChild(&q);
    Node* c = new Node("c");
    c->LinkLastChild(n);
    Node other("other");
    c->LinkLastChild(&other);
    n->EnsureCanonicalParentOrder(&p);
    EXPECT_EQ(Parents(*n), "q,p");
    EXPECT_EQ(Parents(*c), "other,n");

    // A node that is no parent moves nothing here, but the children are still put in order.
    c->UnLink(n);
    c->LinkFirstChild(n);
    ASSERT_EQ(Parents(*c), "other,n");
    c->UnLink(&other);
    c->LinkLastChild(&other); // c: n, other
    n->EnsureCanonicalParentOrder(&other);
    EXPECT_EQ(Parents(*n), "q,p");
    EXPECT_EQ(Parents(*c), "other,n");
    c->UnLink(&other);
    n->UnLink();
    delete n;
}

namespace
{

// The definition of the canonical order, followed literally over a copy of the link lists: every path is
// walked and each visit moves the link it came through to the end of the visited node's parent list.
struct SvxLinkModel
{
    std::map<const CvxDAGNode*, std::vector<const CvxDAGLink*>> parents;

    explicit SvxLinkModel(const std::vector<Node*>& apNodes)
    {
        for (const Node* p : apNodes)
            for (const CvxDAGParentLink* pLink : p->ParentLinks())
                parents[p].push_back(pLink->Link());
    }
    void MoveLast(const CvxDAGNode* pNode, const CvxDAGLink* pLink)
    {
        std::vector<const CvxDAGLink*>& a = parents[pNode];
        a.erase(std::find(a.begin(), a.end(), pLink));
        a.push_back(pLink);
    }
    void Visit(const CvxDAGNode* pNode)
    {
        for (const CvxDAGChildLink* pLink : pNode->ChildLinks())
        {
            MoveLast(pLink->Child(), pLink->Link());
            Visit(pLink->Child());
        }
    }
};

std::vector<const CvxDAGLink*> ParentLinksOf(const CvxDAGNode* p)
{
    std::vector<const CvxDAGLink*> a;
    for (const CvxDAGParentLink* pLink : p->ParentLinks())
        a.push_back(pLink->Link());
    return a;
}

} // namespace

TEST_F(DAGTest, CanonicalParentOrderIsWhatWalkingEveryPathGives)
{
    // Random small graphs with shared nodes, a node linked twice from one parent, parents outside the walk,
    // and links placed from either side at either end; the walk starts at the top or below it.
    std::mt19937 random(7);
    for (int32_t iGraph = 0; iGraph < 300; ++iGraph)
    {
        SCOPED_TRACE(iGraph);
        std::vector<Node*> apNodes;
        Node* pOutside = new Node("outside");
        apNodes.push_back(pOutside);
        const int32_t cNodes = 4 + static_cast<int32_t>(random() % 9);
        for (int32_t i = 0; i < cNodes; ++i)
        {
            Node* pNode = new Node(std::to_string(i));
            const int32_t cLinks = i == 0 ? 0 : 1 + static_cast<int32_t>(random() % 3);
            for (int32_t k = 0; k < cLinks; ++k)
            {
                // The first link comes from the part below the top, so that everything hangs below it.
                Node* pParent =
                    k == 0 || random() % 5 != 0 ? apNodes[1 + random() % (apNodes.size() - 1)] : pOutside;
                switch (random() % 4)
                {
                case 0:
                    pNode->LinkLastChild(pParent);
                    break;
                case 1:
                    pNode->LinkFirstChild(pParent);
                    break;
                case 2:
                    pParent->LinkLastParent(pNode);
                    break;
                default:
                    pParent->LinkFirstParent(pNode);
                    break;
                }
            }
            apNodes.push_back(pNode);
        }
        Node* pStart = apNodes[1];
        CvxDAGNode* pFrom = nullptr;
        if (iGraph % 3 == 0)
        {
            pStart = apNodes[1 + random() % (apNodes.size() - 1)];
            pFrom = pStart->Parent(static_cast<int32_t>(random() % 3));
        }

        SvxLinkModel model(apNodes);
        if (pFrom != nullptr)
            model.MoveLast(pStart, pStart->FindParentLink(pFrom)->Link());
        model.Visit(pStart);
        pStart->EnsureCanonicalParentOrder(pFrom);
        for (const Node* p : apNodes)
            EXPECT_EQ(ParentLinksOf(p), model.parents[p]) << p->strName;
        delete apNodes[1];
        delete pOutside;
    }
}

TEST_F(DAGTest, CanonicalParentOrderOfFortyDiamondsInARowIsOneWalk)
{
    // 2^40 paths lead to the bottom; the order comes from one visit of each node and link. Each diamond's
    // lower node lists the parent its last visit comes through (the second child above it) last.
    Node* pTop = new Node("a0");
    Node* pAbove = pTop;
    std::vector<Node*> apLower;
    for (int32_t i = 1; i <= 40; ++i)
    {
        Node* pLeft = new Node("b" + std::to_string(i));
        Node* pRight = new Node("c" + std::to_string(i));
        pLeft->LinkLastChild(pAbove);
        pRight->LinkLastChild(pAbove);
        Node* pLower = new Node("a" + std::to_string(i));
        pLower->LinkLastChild(pRight);
        pLower->LinkLastChild(pLeft);
        apLower.push_back(pLower);
        pAbove = pLower;
    }
    pTop->EnsureCanonicalParentOrder(nullptr);
    for (int32_t i = 1; i <= 40; ++i)
        EXPECT_EQ(Parents(*apLower[size_t(i - 1)]), "b" + std::to_string(i) + ",c" + std::to_string(i));
    delete pTop;
}

TEST_F(DAGTest, AncestorTestFollowsEveryParentLink)
{
    // top has the children mid and side; mid has elder and then low; low hangs below side too, and below
    // top2, whose parent far has no parent. So low is not mid's first child, and far is above low only
    // through low's third parent.
    Node top("top");
    Node* mid = new Node("mid");
    Node* elder = new Node("elder");
    Node* low = new Node("low");
    Node* side = new Node("side");
    Node far("far");
    Node* top2 = new Node("top2");
    mid->LinkLastChild(&top);
    elder->LinkLastChild(mid);
    low->LinkLastChild(mid);
    side->LinkLastChild(&top);
    low->LinkLastChild(side);
    top2->LinkLastChild(&far);
    low->LinkLastChild(top2);
    struct Case
    {
        const CvxDAGNode* pCandidate;
        const CvxDAGNode* pNode;
        bool fAncestor;
    };
    const Case cases[] = {
        {low, low, true},    {mid, low, true},   {&top, low, true},   {side, low, true},
        {top2, low, true},   {&far, low, true},  {&top, elder, true}, {low, mid, false},
        {elder, low, false}, {side, mid, false}, {&far, mid, false},  {low, nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.pCandidate->fIsAncestorOrSelf(c.pNode), c.fAncestor)
            << NameOf(c.pCandidate) << " above " << NameOf(c.pNode);
    low->UnLink();
    delete low;
}

// --- Deep graphs
// -----------------------------------------------------------------------------------------------

TEST_F(DAGTest, DeepChainIsWalkedOrderedAndDestroyedWithoutDeepRecursion)
{
    constexpr int32_t cLevels = 100000;
    Node* top = new Node("0");
    Node* bottom = top;
    for (int32_t i = 1; i < cLevels; ++i)
    {
        Node* n = new Node(std::to_string(i));
        n->LinkLastChild(bottom);
        bottom = n;
    }

    int32_t cVisits = 0, cPops = 0;
    IvxDepthFirst it(top);
    it.SetPopHandler([](CvxDAGNode*, void* p) { ++*static_cast<int32_t*>(p); }, &cPops);
    for (CvxDAGNode* p = it.This(); p != nullptr; p = it.Next())
        ++cVisits;
    EXPECT_EQ(cVisits, cLevels);
    EXPECT_EQ(cPops, cLevels);

    Node root("root");
    top->LinkLastChild(&root);
    int32_t cUp = 0;
    for (IvxAncestors up(bottom); up.This() != nullptr; up.Next())
        ++cUp;
    EXPECT_EQ(cUp, cLevels);

    top->EnsureCanonicalParentOrder(nullptr);
    top->UnLink();

    delete top;
    ASSERT_EQ(destroyed.size(), size_t(cLevels));
    for (int32_t i = 0; i < cLevels; ++i)
        ASSERT_EQ(destroyed[size_t(i)], std::to_string(i));
}

TEST_F(DAGTest, DeepBranchingTreeIsDestroyedInPreOrder)
{
    // A spine 1000 deep whose every level also has a leaf before and after the next level, and a shared node
    // hanging below a deep level and the top: the destruction order must be the depth-first order of the tree
    // with the shared node gone at its first encounter.
    Node* top = new Node("top");
    Node* level = top;
    Node* shared = nullptr;
    for (int32_t i = 0; i < 1000; ++i)
    {
        (new Node("L" + std::to_string(i)))->LinkLastChild(level);
        Node* next = new Node("S" + std::to_string(i));
        next->LinkLastChild(level);
        (new Node("R" + std::to_string(i)))->LinkLastChild(level);
        if (i == 600)
        {
            shared = new Node("shared");
            shared->LinkLastChild(next);
            (new Node("under-shared"))->LinkLastChild(shared);
        }
        level = next;
    }
    shared->LinkLastChild(top);

    std::vector<std::string> expected;
    for (IvxDepthFirstUnique it(top); it.This() != nullptr; it.Next())
        expected.push_back(NameOf(it.This()));
    delete top;
    EXPECT_EQ(destroyed, expected);
}
