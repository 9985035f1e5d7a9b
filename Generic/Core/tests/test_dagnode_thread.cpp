// Tests of the node graph across threads: edges made on one thread and dropped on another, and graphs
// destroyed while a thread ends.
#include "Core/model/dagnode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

using namespace Quillomere;

namespace
{

std::atomic<int32_t> g_cLive{0};

struct SvxCounted : CvxDAGNode
{
    explicit SvxCounted(int32_t i = 0) : iValue(i) { g_cLive.fetch_add(1); }
    ~SvxCounted() override { g_cLive.fetch_sub(1); }
    int32_t iValue;
};

// A root with cFans children, each the parent of one leaf that the next child shares (a ladder of shared
// leaves), so that both lists of most nodes hold several edges.
SvxCounted* MakeLadder(int32_t cFans, int32_t iBase)
{
    auto* pRoot = new SvxCounted(iBase);
    std::vector<SvxCounted*> fans;
    for (int32_t i = 0; i < cFans; ++i)
    {
        auto* pFan = new SvxCounted(iBase + i + 1);
        pFan->LinkLastChild(pRoot);
        fans.push_back(pFan);
    }
    for (int32_t i = 0; i < cFans; ++i)
    {
        auto* pLeaf = new SvxCounted(-(iBase + i + 1));
        pLeaf->LinkLastChild(fans[i]);
        if (i + 1 < cFans)
            fans[i + 1]->LinkLastParent(pLeaf);
    }
    return pRoot;
}

// Whether the ladder has the shape MakeLadder gave it, read through both sides of every edge.
bool IsLadder(const SvxCounted* pRoot, int32_t cFans, int32_t iBase)
{
    if (pRoot->iValue != iBase || pRoot->cChildren() != cFans)
        return false;
    int32_t i = 0;
    for (const CvxDAGChildLink* pLink : pRoot->ChildLinks())
    {
        const auto* pFan = static_cast<const SvxCounted*>(pLink->Child());
        if (pFan->iValue != iBase + i + 1 || pFan->Parent() != pRoot || pFan->cParents() != 1)
            return false;
        const auto* pLeaf = static_cast<const SvxCounted*>(pFan->Child(pFan->cChildren() - 1));
        if (pLeaf == nullptr || pLeaf->iValue != -(iBase + i + 1) || pLeaf->Parent() != pFan)
            return false;
        if (pLeaf->cParents() != (i + 1 < cFans ? 2 : 1))
            return false;
        ++i;
    }
    return i == cFans;
}

} // namespace

TEST(DAGThreads, EdgesMadeOnLoaderThreadsAreDroppedAndMadeAgainOnAnother)
{
    // Enough edges per graph that a thread's own free edges overflow into the shared store and are taken
    // back.
    constexpr int32_t kThreads = 3;
    constexpr int32_t kGraphs = 4;
    constexpr int32_t kFans = 1500;
    for (int32_t iRound = 0; iRound < 3; ++iRound)
    {
        std::vector<std::unique_ptr<std::thread>> threads;
        std::vector<std::vector<SvxCounted*>> made(kThreads);
        for (int32_t t = 0; t < kThreads; ++t)
            threads.push_back(std::make_unique<std::thread>(
                [&made, t]
                {
                    for (int32_t g = 0; g < kGraphs; ++g)
                        made[t].push_back(MakeLadder(kFans, (t * kGraphs + g) * 10 * kFans));
                    // Half of them dropped here, so that edges of this thread also wait in its own list.
                    for (int32_t g = 0; g < kGraphs; g += 2)
                    {
                        delete made[t][g];
                        made[t][g] = nullptr;
                    }
                }));
        for (auto& pThread : threads)
            pThread->join();
        for (int32_t t = 0; t < kThreads; ++t)
            for (int32_t g = 1; g < kGraphs; g += 2)
            {
                EXPECT_TRUE(IsLadder(made[t][g], kFans, (t * kGraphs + g) * 10 * kFans)) << t << ", " << g;
                delete made[t][g];
            }
        // The edges the loader threads made and handed back are made again here.
        SvxCounted* pAgain = MakeLadder(4 * kFans, 7);
        EXPECT_TRUE(IsLadder(pAgain, 4 * kFans, 7));
        delete pAgain;
        EXPECT_EQ(g_cLive.load(), 0) << "round " << iRound;
    }
}

namespace
{

// A graph that a thread keeps until it ends. Made before the thread's first edge, so it is destroyed after
// everything the first edge made for the thread; its destruction also relinks, as owners that tidy up do.
struct SvxThreadGraph
{
    ~SvxThreadGraph()
    {
        if (pRoot == nullptr)
            return;
        auto* pSpare = new SvxCounted(-1);
        for (int32_t i = 0; i < 50; ++i)
        {
            auto* pNode = new SvxCounted(i);
            pNode->LinkLastChild(pSpare);
            pNode->LinkLastChild(pRoot);
        }
        fAllLinked = pSpare->cChildren() == 50;
        delete pSpare;
        delete pRoot;
    }
    SvxCounted* pRoot = nullptr;
    static std::atomic<bool> fAllLinked;
};
std::atomic<bool> SvxThreadGraph::fAllLinked{false};

thread_local SvxThreadGraph t_graph;

} // namespace

TEST(DAGThreads, AGraphDestroyedAsItsThreadEndsLinksAndUnlinks)
{
    SvxThreadGraph::fAllLinked = false;
    std::thread worker(
        []
        {
            SvxThreadGraph& graph = t_graph;
            graph.pRoot = MakeLadder(3000, 0);
            EXPECT_TRUE(IsLadder(graph.pRoot, 3000, 0));
        });
    worker.join();
    EXPECT_TRUE(SvxThreadGraph::fAllLinked.load());
    EXPECT_EQ(g_cLive.load(), 0);
    // The edges that thread gave back on its way out serve this one.
    SvxCounted* pAgain = MakeLadder(3000, 1);
    EXPECT_TRUE(IsLadder(pAgain, 3000, 1));
    delete pAgain;
    EXPECT_EQ(g_cLive.load(), 0);
}
