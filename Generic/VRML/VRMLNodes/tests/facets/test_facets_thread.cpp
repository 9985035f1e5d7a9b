// Facet nodes built on demand by several readers at once: the threads that draw or read one world first
// ask for the facets together, and each must find the one whole build.
#include "VRMLNodes/tests/facets/facets_fixture.h"

#include <atomic>
#include <functional>
#include <latch>
#include <thread>

namespace Quillomere::Test
{
namespace
{

using Set = CvxAttrIndexedFaceSet;

class FacetThreads : public FacetsTest
{
protected:
    static constexpr int32_t kSide = 80;
    static constexpr int32_t kReaders = 6;

    // A kSide x kSide grid of quads in the z = 0 plane, with no normals or texture coordinates of its own.
    Set* MakeGrid()
    {
        std::vector<CvxVector3D> avec;
        for (int32_t j = 0; j <= kSide; ++j)
            for (int32_t i = 0; i <= kSide; ++i)
                avec.emplace_back(static_cast<float>(i), static_cast<float>(j), 0.0f);
        SupplyVertices(avec);
        std::vector<int32_t> ai;
        for (int32_t j = 0; j < kSide; ++j)
            for (int32_t i = 0; i < kSide; ++i)
            {
                const int32_t k = j * (kSide + 1) + i;
                ai.insert(ai.end(), {k, k + 1, k + kSide + 2, k + kSide + 1, -1});
            }
        auto* pSet = new Set(m_pEntity);
        SetList(*pSet, Set::kPropCoordIndex, ai);
        return pSet;
    }
    // Runs read (t) on kReaders threads that start together, and waits for them all.
    static void RunReaders(const std::function<void(int32_t)>& read)
    {
        std::latch start(kReaders);
        std::vector<std::thread> threads;
        for (int32_t t = 0; t < kReaders; ++t)
            threads.emplace_back(
                [&, t]
                {
                    start.arrive_and_wait();
                    read(t);
                });
        for (std::thread& thread : threads)
            thread.join();
    }
};

// Every reader waits for the build another started, and then reads whole facets whose generated normals
// are there: none sees a half-made list or builds again.
TEST_F(FacetThreads, ReadersThatAskTogetherShareOneWholeBuild)
{
    Set* pSet = MakeGrid();
    ASSERT_TRUE(pSet->IsBehind());
    std::vector<int32_t> acFacets(kReaders, -1), acWhole(kReaders, 0);
    RunReaders(
        [&](int32_t t)
        {
            CvxFacetInterface& facets = *pSet;
            const int32_t c = t % 2 == 0 ? facets.NumOFacets(nullptr) : facets.OFacets(nullptr).Count();
            acFacets[size_t(t)] = c;
            for (int32_t h = 0; h < c; ++h)
                if (facets.NumOVertices(h, nullptr) == 4 && facets.ONormals(h, nullptr) != nullptr &&
                    facets.OTexCoords(h, nullptr) != nullptr)
                    ++acWhole[size_t(t)];
        });
    const int32_t cExpected = kSide * kSide;
    EXPECT_EQ(acFacets, std::vector<int32_t>(kReaders, cExpected));
    EXPECT_EQ(acWhole, std::vector<int32_t>(kReaders, cExpected));
    const uint32_t uBuilt = pSet->LastChange();
    EXPECT_FALSE(pSet->IsBehind());
    EXPECT_EQ(pSet->NumOFacets(nullptr), cExpected);
    EXPECT_EQ(pSet->LastChange(), uBuilt);
    EXPECT_EQ(SiblingNormals().size(), size_t(cExpected) * 4);
}

// Drawings without a texture and drawings with one ask at once: the first leave texture coordinates out,
// the others ask for them before they read any, and each finds them whole; nothing is built twice.
TEST_F(FacetThreads, DrawingsThatAskForTextureCoordinatesTogetherFindThemWhole)
{
    Set* pSet = MakeGrid();
    std::vector<int32_t> acFacets(kReaders, -1), acWhole(kReaders, 0);
    RunReaders(
        [&](int32_t t)
        {
            CvxFacetInterface& facets = *pSet;
            const bool fTextured = t % 2 == 1;
            const int32_t c = facets.NumOFacetsUntextured(nullptr);
            if (fTextured && facets.LacksTexCoords())
                facets.AddTexCoords(nullptr);
            acFacets[size_t(t)] = facets.NumFacetsUntextured(2, nullptr);
            const CvxContiguousArray<CvxFacet>& afac = facets.FacetsUntextured(2, nullptr);
            for (int32_t h = 0; h < c && h < afac.Count(); ++h)
                if (afac.Data()[h].cVertices() == 4 && afac.Data()[h].paiNormalList() != nullptr &&
                    (!fTextured || afac.Data()[h].paiTexCoordList() != nullptr))
                    ++acWhole[size_t(t)];
        });
    const int32_t cExpected = kSide * kSide;
    EXPECT_EQ(acFacets, std::vector<int32_t>(kReaders, cExpected));
    EXPECT_EQ(acWhole, std::vector<int32_t>(kReaders, cExpected));
    EXPECT_FALSE(pSet->LacksTexCoords());
    const uint32_t uBuilt = pSet->LastChange();
    EXPECT_EQ(pSet->NumOFacets(nullptr), cExpected);
    EXPECT_EQ(pSet->LastChange(), uBuilt);
    EXPECT_EQ(SiblingTexCoords().size(), size_t(cExpected) * 4);
}

// A save asks each attribute of an entity whether another one made it, while another thread may be building
// the same node: a build writes the siblings first and then records them, so an answer read in between would
// take the generated normals for supplied ones (and write them into the file). The answer waits for the build
// in progress instead, and is yes every time.
TEST_F(FacetThreads, ASiblingAskedAboutDuringABuildIsAlwaysTheBuildsOwn)
{
    Set* pSet = MakeGrid();
    ASSERT_EQ(pSet->NumOFacets(nullptr), kSide * kSide);
    const CvxAttribute* pNormals = Sibling(kNormalsPath);
    const CvxAttribute* pTexCoords = Sibling(kTexCoordsPath);
    ASSERT_NE(pNormals, nullptr);
    ASSERT_NE(pTexCoords, nullptr);
    ASSERT_TRUE(pSet->Generated(*pNormals));
    ASSERT_TRUE(pSet->Generated(*pTexCoords));

    constexpr int32_t kBuilds = 12;
    std::atomic<bool> fBuilding{true};
    std::atomic<int32_t> cAsked{0}, cNotOwn{0};
    std::latch start(2);
    std::thread builder(
        [&]
        {
            start.arrive_and_wait();
            // Each change of the crease angle makes the set behind; the next count builds it again and
            // writes both siblings anew.
            for (int32_t i = 0; i < kBuilds; ++i)
            {
                SetFloat(*pSet, Set::kPropCreaseAngle, 0.1f * static_cast<float>(i % 2 + 1));
                pSet->NumOFacets(nullptr);
            }
            fBuilding.store(false, std::memory_order_release);
        });
    std::thread saver(
        [&]
        {
            start.arrive_and_wait();
            while (fBuilding.load(std::memory_order_acquire) || cAsked.load() == 0)
            {
                if (!pSet->Generated(*pNormals) || !pSet->Generated(*pTexCoords))
                    cNotOwn.fetch_add(1);
                cAsked.fetch_add(1);
            }
        });
    builder.join();
    saver.join();
    EXPECT_GT(cAsked.load(), 0);
    EXPECT_EQ(cNotOwn.load(), 0);
    EXPECT_TRUE(pSet->Generated(*pNormals));
}

} // namespace
} // namespace Quillomere::Test
