// Tests of the deferred list: drawing order by key in both directions with equal keys kept in order, many
// nodes and mixed directions, nodes left unlinked, growth that moves nothing the list holds, and growth that
// cannot happen.
#include "Renderer/deferred.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

namespace Quillomere
{
namespace
{

// A list with one single-record node per key, each record's flags its position in the input.
std::vector<uint32_t> DrawingOrder(std::initializer_list<float> afKeys, bool fAscending)
{
    CvxDeferredList list;
    list.Allocate();
    uint32_t uPosition = 0;
    for (const float fKey : afKeys)
    {
        EXPECT_TRUE(list.Reserve(CvxDeferredList::kNodeBytes + CvxDeferredList::kPolygonBytes));
        const int32_t iNode = list.OpenNode(fKey);
        list.AddPolygon(iNode, 0, uPosition++, 20, nullptr);
        list.Insert(iNode, fAscending);
    }
    std::vector<uint32_t> a;
    list.ForEachPolygon([&](int32_t, uint32_t fFlags, int32_t, CvxMultiMaterial*, const uint8_t*)
                        { a.push_back(fFlags); });
    return a;
}

TEST(DeferredList, NodesAreLinkedByKeyAndEqualKeysStayInTheOrderTheyCameIn)
{
    EXPECT_EQ(DrawingOrder({}, true), std::vector<uint32_t>{});
    EXPECT_EQ(DrawingOrder({4.0f}, true), (std::vector<uint32_t>{0}));
    EXPECT_EQ(DrawingOrder({3.0f, 1.0f, 2.0f}, true), (std::vector<uint32_t>{1, 2, 0}));
    EXPECT_EQ(DrawingOrder({3.0f, 1.0f, 2.0f}, false), (std::vector<uint32_t>{0, 2, 1}));
    EXPECT_EQ(DrawingOrder({2.0f, 2.0f, 1.0f, 2.0f, 3.0f}, true), (std::vector<uint32_t>{2, 0, 1, 3, 4}));
    EXPECT_EQ(DrawingOrder({2.0f, 2.0f, 1.0f, 2.0f, 3.0f}, false), (std::vector<uint32_t>{4, 0, 1, 3, 2}));
}

// Many nodes, some keys repeated, and a list that takes nodes in both directions: each node goes before the
// first node already linked that it is to precede, as the rule reads, whatever way the place is found.
TEST(DeferredList, ManyNodesAndMixedDirectionsFollowTheRuleNodeByNode)
{
    for (const int32_t iMixedFrom : {1000, 150})
    {
        CvxDeferredList list;
        list.Allocate();
        std::vector<std::pair<float, uint32_t>> aExpected;
        for (uint32_t i = 0; i < 300; ++i)
        {
            const float fKey = static_cast<float>((i * 37u) % 23u);
            const bool fAscending = static_cast<int32_t>(i) < iMixedFrom || i % 2 == 0;
            ASSERT_TRUE(list.Reserve(CvxDeferredList::kNodeBytes + CvxDeferredList::kPolygonBytes));
            const int32_t iNode = list.OpenNode(fKey);
            list.AddPolygon(iNode, 0, i, 20, nullptr);
            list.Insert(iNode, fAscending);
            auto it = aExpected.begin();
            while (it != aExpected.end() && !(fAscending ? it->first > fKey : it->first < fKey))
                ++it;
            aExpected.insert(it, {fKey, i});
        }
        std::vector<uint32_t> aSeen, aWanted;
        list.ForEachPolygon([&](int32_t, uint32_t fFlags, int32_t, CvxMultiMaterial*, const uint8_t*)
                            { aSeen.push_back(fFlags); });
        for (const auto& entry : aExpected)
            aWanted.push_back(entry.second);
        EXPECT_EQ(aSeen, aWanted) << iMixedFrom;
    }
}

TEST(DeferredList, ANodeKeepsItsRecordsInBufferOrderAndAnUnlinkedNodeIsNotDrawn)
{
    CvxDeferredList list;
    list.Allocate();
    EXPECT_TRUE(list.IsEmpty());
    ASSERT_TRUE(list.Reserve(1000));
    const int32_t iUnlinked = list.OpenNode(1.0f);
    list.AddPolygon(iUnlinked, 1, 99, 4, nullptr);
    const int32_t iNode = list.OpenNode(2.0f);
    auto* pMaterial = reinterpret_cast<CvxMultiMaterial*>(&list);
    for (uint32_t u = 1; u <= 3; ++u)
    {
        uint8_t* p = list.AddPolygon(iNode, 2, u, 4, pMaterial);
        std::memset(p, int(u), 8);
    }
    list.SetKey(iNode, 0.5f);
    EXPECT_EQ(list.Key(iNode), 0.5f);
    EXPECT_EQ(list.cRecords(iNode), 3);
    list.Insert(iNode, true);
    EXPECT_FALSE(list.IsEmpty());
    std::vector<uint32_t> aFlags;
    list.ForEachPolygon(
        [&](int32_t cPoints, uint32_t fFlags, int32_t cStride, CvxMultiMaterial* pGiven,
            const uint8_t* pPoints)
        {
            EXPECT_EQ(cPoints, 2);
            EXPECT_EQ(cStride, 4);
            EXPECT_EQ(pGiven, pMaterial);
            EXPECT_EQ(pPoints[0], fFlags);
            EXPECT_EQ(pPoints[7], fFlags);
            aFlags.push_back(fFlags);
        });
    EXPECT_EQ(aFlags, (std::vector<uint32_t>{1, 2, 3}));
    list.Reset();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Cursor(), CvxDeferredList::kNodeBytes);
}

// A polygon of 2000 points of 56 bytes needs the buffer enlarged twice; what was written before is read back
// after the move.
TEST(DeferredList, GrowingByWholeStepsMovesNothingTheListHolds)
{
    CvxDeferredList list;
    list.Allocate();
    EXPECT_EQ(list.cBytes(), CvxDeferredList::kInitialBytes);
    ASSERT_TRUE(list.Reserve(100));
    const int32_t iFirst = list.OpenNode(1.0f);
    std::memset(list.AddPolygon(iFirst, 1, 7, 8, nullptr), 0x7E, 8);
    list.Insert(iFirst, true);
    ASSERT_TRUE(list.Reserve(int64_t(2000 + 10) * 56));
    EXPECT_EQ(list.cBytes(), CvxDeferredList::kInitialBytes + 2 * CvxDeferredList::kGrowthBytes);
    const int32_t iLarge = list.OpenNode(2.0f);
    uint8_t* pPoints = list.AddPolygon(iLarge, 2000, 8, 56, nullptr);
    for (int32_t i = 0; i < 2000; ++i)
        std::memset(pPoints + i * 56, i & 0xFF, 56);
    list.Insert(iLarge, true);
    std::vector<int32_t> aCounts;
    list.ForEachPolygon(
        [&](int32_t cPoints, uint32_t fFlags, int32_t cStride, CvxMultiMaterial*, const uint8_t* p)
        {
            aCounts.push_back(cPoints);
            if (fFlags == 7)
                EXPECT_EQ(p[7], 0x7E);
            else
                for (int32_t i = 0; i < cPoints; ++i)
                    ASSERT_EQ(p[i * cStride + 55], i & 0xFF) << i;
        });
    EXPECT_EQ(aCounts, (std::vector<int32_t>{1, 2000}));

    // A size past 2^31 bytes is refused, and the list stays as it was.
    const int32_t cBefore = list.cBytes();
    EXPECT_FALSE(list.Reserve(int64_t(1) << 31));
    EXPECT_FALSE(list.Reserve(-1));
    EXPECT_EQ(list.cBytes(), cBefore);
    CvxDeferredList none;
    EXPECT_FALSE(none.Reserve(1)) << "a list without a buffer takes nothing";
    EXPECT_TRUE(none.IsEmpty());
}

} // namespace
} // namespace Quillomere
