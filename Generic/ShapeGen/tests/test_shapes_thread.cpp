// Shapes built on demand by several readers at once: the threads that draw or read one world first ask for
// a shape's geometry together, and each must find the one whole build that a lone reader would get.
#include "Core/model/entity.h"
#include "ShapeGen/elevationgrid.h"
#include "ShapeGen/extrusion.h"
#include "ShapeGen/sphere.h"
#include "ShapeGen/tests/shape_fixture.h"
#include "ShapeGen/text.h"
#include "ShapeGen/ttfont.h"

#include <gtest/gtest.h>

#include <functional>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef NIVREL_FONT_DIR
#error "NIVREL_FONT_DIR names the folder of the DejaVu fonts"
#endif

namespace Quillomere::Test
{
namespace
{

constexpr int32_t kReaders = 6;

// What a reader saw: the facet count, the vertex count, and how many facets were whole triangles whose
// vertices are all there.
struct SvxSeen
{
    int32_t cFacets = -1;
    int32_t cVertices = -1;
    int32_t cWhole = 0;

    bool operator==(const SvxSeen&) const = default;
};

inline void PrintTo(const SvxSeen& s, std::ostream* pStream)
{
    *pStream << "{" << s.cFacets << " facets, " << s.cVertices << " vertices, " << s.cWhole << " whole}";
}

// One reader: the even ones count the facets first, the odd ones take the vertices first and then the whole
// list, as the renderer and a bounding box ask.
template <class S>
SvxSeen Read(S& shape, int32_t t)
{
    SvxSeen seen;
    CvxFacetInterface& facets = shape;
    CvxVertexInterface& vertices = shape;
    if (t % 2 == 0)
    {
        seen.cFacets = facets.NumOFacets(nullptr);
        seen.cVertices = vertices.Vertices(nullptr).Count();
    }
    else
    {
        seen.cVertices = vertices.Vertices(nullptr).Count();
        seen.cFacets = facets.OFacets(nullptr).Count();
    }
    for (int32_t h = 0; h < seen.cFacets; ++h)
    {
        const int32_t* pai = facets.OVertices(h, nullptr);
        bool fWhole = pai != nullptr && facets.NumOVertices(h, nullptr) == 3;
        for (int32_t k = 0; fWhole && k < 3; ++k)
            fWhole = pai[k] >= 0 && pai[k] < seen.cVertices;
        seen.cWhole += fWhole ? 1 : 0;
    }
    return seen;
}

// kReaders threads that start reading the shape together.
template <class S>
std::vector<SvxSeen> ReadTogether(S& shape)
{
    std::latch start(kReaders);
    std::vector<SvxSeen> aSeen(kReaders);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kReaders; ++t)
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                aSeen[size_t(t)] = Read(shape, t);
            });
    for (std::thread& thread : threads)
        thread.join();
    return aSeen;
}

class ShapeThreads : public ShapeTest
{
protected:
    static void SetUpTestSuite() { s_pModule = std::make_unique<CvxGeometryModule>(); }
    static void TearDownTestSuite()
    {
        s_pModule.reset();
        CvxTTFont::ReleaseFontCache();
    }

    // Makes the same shape on the fixture's entity (read by the threads) and on a second one (read alone
    // first), then checks that every thread saw what the lone reader saw, that nothing was left behind and
    // that reading again builds nothing.
    template <class S>
    void Check(const std::function<S*(CvxEntity*)>& make)
    {
        S* pAlone = make(new CvxEntity(m_pWorld->pentRoot()));
        S* pShared = make(m_pEntity);
        ASSERT_TRUE(pShared->IsBehind());
        const SvxSeen alone = Read(*pAlone, 0);
        ASSERT_GT(alone.cFacets, 0);
        ASSERT_EQ(alone.cWhole, alone.cFacets);
        EXPECT_EQ(ReadTogether(*pShared), std::vector<SvxSeen>(kReaders, alone));
        EXPECT_FALSE(pShared->IsBehind());
        const uint32_t uChange = pShared->LastChange();
        EXPECT_EQ(Read(*pShared, 1), alone);
        EXPECT_EQ(pShared->LastChange(), uChange);
    }

    static inline std::unique_ptr<CvxGeometryModule> s_pModule;
};

TEST_F(ShapeThreads, AnElevationGridIsBuiltOnceForReadersThatAskTogether)
{
    Check<CvxAttrElevationGrid>(
        [](CvxEntity* pEntity)
        {
            auto* p = new CvxAttrElevationGrid(pEntity);
            SetInt(*p, CvxAttrElevationGrid::kPropXDimension, 60);
            SetInt(*p, CvxAttrElevationGrid::kPropZDimension, 50);
            SetFloat(*p, CvxAttrElevationGrid::kPropCreaseAngle, 1.0f);
            for (int32_t i = 0; i < 60 * 50; ++i)
                p->SetImmediatePropertyValue(CvxPropertyValueFloat(static_cast<float>(i % 7) * 0.1f),
                                             {CvxAttrElevationGrid::kPropHeight, i});
            return p;
        });
}

TEST_F(ShapeThreads, AnExtrusionIsBuiltOnceForReadersThatAskTogether)
{
    Check<CvxAttrExtrusion>(
        [](CvxEntity* pEntity)
        {
            using E = CvxAttrExtrusion;
            auto* p = new E(pEntity);
            constexpr int32_t cRib = 17, cSpine = 120;
            p->SetImmediatePropertyValue(CvxPropertyValueInt(cRib), {E::kPropRib, 0, E::kPropRibNumVertices});
            for (int32_t j = 0; j < cRib; ++j)
            {
                const float a = 6.2831853f * static_cast<float>(j % (cRib - 1)) / (cRib - 1);
                p->SetImmediatePropertyValue(
                    CvxPropertyValueVector3D(CvxVector3D(std::cos(a), 0, std::sin(a))),
                    {E::kPropRib, 0, E::kPropRibVertex, j});
            }
            for (int32_t k = 0; k < cSpine; ++k)
                p->SetImmediatePropertyValue(
                    CvxPropertyValueVector3D(CvxVector3D(0.1f * std::sin(0.2f * k), 0.1f * k, 0)),
                    {E::kPropSpine, k, E::kPropTranslation});
            SetFloat(*p, E::kPropCreaseAngle, 1.0f);
            return p;
        });
}

TEST_F(ShapeThreads, ATextIsBuiltOnceForReadersThatAskTogether)
{
    auto* pStyle = new CvxAttrFontStyle(new CvxEntity(m_pWorld->pentRoot()));
    pStyle->SetImmediatePropertyValue(
        CvxPropertyValueString(CvxString::FromUTF8(std::string(NIVREL_FONT_DIR) + "/DejaVuSans.ttf")),
        {CvxAttrFontStyle::kPropFontFileName});
    const int32_t idStyle = pStyle->Entity()->ID();
    Check<CvxAttrText>(
        [idStyle](CvxEntity* pEntity)
        {
            auto* p = new CvxAttrText(pEntity);
            const char* const apszLines[] = {"Readers ask", "at once: 0123456789 @&%"};
            for (int32_t k = 0; k < 2; ++k)
                p->SetImmediatePropertyValue(CvxPropertyValueString(CvxString::FromUTF8(apszLines[k])),
                                             {CvxAttrText::kPropString, k});
            SetInt(*p, CvxAttrText::kPropFontStyleID, idStyle);
            return p;
        });
}

// Spheres of a count no instance read before share one build of the class's geometry, which every reader
// finds whole.
TEST_F(ShapeThreads, ASubdivisionCountIsBuiltOnceForSpheresReadTogether)
{
    constexpr int32_t n = 53;
    ASSERT_FALSE(CvxAttrSphere::Cache().IsBuilt(n));
    std::vector<CvxAttrSphere*> apSpheres;
    for (int32_t t = 0; t < kReaders; ++t)
        apSpheres.push_back(new CvxAttrSphere(new CvxEntity(m_pWorld->pentRoot()), n));
    EXPECT_FALSE(CvxAttrSphere::Cache().IsBuilt(n));
    std::latch start(kReaders);
    std::vector<SvxSeen> aSeen(kReaders);
    std::vector<const CvxVector3D*> apData(kReaders);
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kReaders; ++t)
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                aSeen[size_t(t)] = Read(*apSpheres[size_t(t)], t);
                apData[size_t(t)] = apSpheres[size_t(t)]->Vertices(nullptr).Data();
            });
    for (std::thread& thread : threads)
        thread.join();
    const int32_t cFacets = 8 * n * n;
    EXPECT_EQ(aSeen[0].cFacets, cFacets);
    EXPECT_EQ(aSeen[0].cWhole, cFacets);
    EXPECT_EQ(aSeen, std::vector<SvxSeen>(kReaders, aSeen[0]));
    EXPECT_EQ(apData, std::vector<const CvxVector3D*>(kReaders, apData[0]));
}

} // namespace
} // namespace Quillomere::Test
