// Tests of the normal components, the standard and simple normals, their caches, and the crease-angle
// generators: blending across edges, degenerate and faulty facets, and appending to the simple array.
#include "Attributes/tests/geo_fixture.h"

#include <cmath>

namespace Quillomere::Test
{
namespace
{

const CvxVector3D kUp(0, 0, 1);

class Normals : public GeometryTest
{
protected:
    // Standard vertices at the given positions and O facets over them.
    void MakeMesh(std::initializer_list<CvxVector3D> positions, std::initializer_list<CvxFacet> facets)
    {
        std::vector<CvxVertexAbs> aVertices;
        for (const CvxVector3D& v : positions)
            aVertices.emplace_back(v);
        std::vector<const CvxVertex*> ap;
        for (const CvxVertexAbs& v : aVertices)
            ap.push_back(&v);
        m_pVertices = new CvxAttrVertices(m_pEntity, ap.data(), static_cast<int32_t>(ap.size()));
        std::vector<CvxFacet> afac(facets);
        m_pFacets = new CvxAttrFacets(m_pEntity, afac.data(), static_cast<int32_t>(afac.size()), nullptr, 0);
    }
    // The same positions as simple vertices.
    void MakeSimpleVertices(std::initializer_list<CvxVector3D> positions)
    {
        std::vector<CvxVector3D> a(positions);
        new CvxAttrVerticesSimple(m_pEntity, a.data(), static_cast<int32_t>(a.size()));
    }
    std::vector<CvxVector3D> Generated(float fAngle)
    {
        auto* pNormals = new CvxAttrNormals(m_pEntity);
        CvxAttrNormals::Generate(pNormals, fAngle);
        return Vectors(pNormals->Normals(m_pVertices->Vertices(nullptr), nullptr));
    }
    std::vector<int32_t> NormalList(int32_t h)
    {
        return Ints(m_pFacets->ONormals(h, nullptr), m_pFacets->NumOVertices(h, nullptr));
    }

    CvxAttrVertices* m_pVertices = nullptr;
    CvxAttrFacets* m_pFacets = nullptr;
};

// Two triangles along the x axis: one in the plane z = 0, one in y = 0 (normals (0, 0, 1) and (0, 1, 0)).
const std::initializer_list<CvxVector3D> kFold = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

TEST_F(Normals, CoplanarTrianglesGetTheirCommonNormalAtEveryCorner)
{
    MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {CvxFacet(0, 1, 2), CvxFacet(1, 3, 2)});
    const std::vector<CvxVector3D> aNormals = Generated(30.0f);
    EXPECT_EQ(aNormals, std::vector<CvxVector3D>(6, kUp));
    EXPECT_EQ(NormalList(0), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(NormalList(1), (std::vector<int32_t>{3, 4, 5}));
    EXPECT_EQ(cWarnings(), 0);
}

TEST_F(Normals, ACreaseKeepsOrBlendsTheSharedCornersByTheAngle)
{
    const float s = 1.0f / std::sqrt(2.0f);
    const CvxVector3D vecY(0, 1, 0);
    const CvxVector3D vecBlend(0, s, s);
    struct Row
    {
        float fAngle;
        std::vector<CvxVector3D> aExpected;
    };
    const Row aRows[] = {
        {30.0f, {kUp, kUp, kUp, vecY, vecY, vecY}},
        {0.0f, {kUp, kUp, kUp, vecY, vecY, vecY}},
        // cos 100 degrees is below zero, so perpendicular neighbours blend.
        {100.0f, {vecBlend, vecBlend, kUp, vecBlend, vecBlend, vecY}},
    };
    for (const Row& row : aRows)
    {
        MakeMesh(kFold, {CvxFacet(0, 1, 2), CvxFacet(1, 0, 3)});
        const std::vector<CvxVector3D> aNormals = Generated(row.fAngle);
        ASSERT_EQ(aNormals.size(), row.aExpected.size()) << row.fAngle;
        for (size_t i = 0; i < aNormals.size(); ++i)
            EXPECT_TRUE(Near(aNormals[i], row.aExpected[i]))
                << row.fAngle << " corner " << i << " " << Text(aNormals[i]);
        delete m_pEntity;
        m_pEntity = new CvxEntity(m_pWorld->pentRoot());
    }
}

TEST_F(Normals, FacetsWithoutAPlaneContributeTheYAxis)
{
    CvxFacet segment;
    const int32_t aiTwo[] = {0, 1};
    segment.SetaiVertexList(aiTwo, 2);
    MakeMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 0}}, {segment, CvxFacet(0, 1, 2), CvxFacet(0, 3, 1)});
    const std::vector<CvxVector3D> aNormals = Generated(0.0f);
    // A segment, collinear points and coincident points: none gives a direction, and none gives NaN.
    EXPECT_EQ(aNormals, std::vector<CvxVector3D>(8, CvxVector3D(0, 1, 0)));
    EXPECT_EQ(cWarnings(), 0);
}

TEST_F(Normals, FacetIndicesThatNameNoVertexAreSurvivedAndReported)
{
    MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {CvxFacet(0, 1, 2), CvxFacet(0, 1, 99), CvxFacet(-4, 2, 1)});
    const std::vector<CvxVector3D> aNormals = Generated(180.0f);
    ASSERT_EQ(aNormals.size(), 9u);
    EXPECT_EQ(NormalList(2), (std::vector<int32_t>{6, 7, 8}));
    for (const CvxVector3D& v : aNormals)
        EXPECT_TRUE(std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z())) << Text(v);
    EXPECT_EQ(cWarnings(), 1);
}

TEST_F(Normals, GenerationNeedsFacetsAndStandardVertices)
{
    auto* pNormals = new CvxAttrNormals(m_pEntity);
    const CvxNormalVector keep(CvxVector3D(1, 0, 0));
    const CvxNormal* ap[] = {&keep};
    pNormals->SetpapNormals(ap, 1);
    const uint32_t uStamp = pNormals->LastChange();

    // Only simple vertices and facets: the standard generator finds no standard vertices.
    MakeSimpleVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    const CvxFacet afac[] = {CvxFacet(0, 1, 2)};
    new CvxAttrFacets(m_pEntity, afac, 1, nullptr, 0);
    CvxAttrNormals::Generate(pNormals, 30.0f);
    EXPECT_EQ(pNormals->LastChange(), uStamp);
    EXPECT_EQ(pNormals->cNormals(), 1);

    // Not a standard normals attribute, or none at all: nothing happens.
    CvxAttrNormals::Generate(nullptr, 30.0f);
    CvxAttrNormals::Generate(m_pEntity, 30.0f);
    auto* pFree = new CvxAttrNormals();
    CvxAttrNormals::Generate(pFree, 30.0f);
    EXPECT_EQ(pFree->cNormals(), 0);
    delete pFree;
}

TEST_F(Normals, AnEmptyFacetListLeavesNoNormals)
{
    MakeMesh({{0, 0, 0}}, {});
    auto* pNormals = new CvxAttrNormals(m_pEntity);
    const CvxNormalVector one(kUp);
    const CvxNormal* ap[] = {&one, &one};
    pNormals->SetpapNormals(ap, 2);
    CvxAttrNormals::Generate(pNormals, 30.0f);
    EXPECT_EQ(pNormals->cNormals(), 0);
}

TEST_F(Normals, SimpleGenerationAppendsAndTheFacetsNameTheLatestNormals)
{
    MakeSimpleVertices({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    const CvxFacet afac[] = {CvxFacet(0, 1, 2), CvxFacet(1, 3, 2)};
    auto* pFacets = new CvxAttrFacets(m_pEntity, afac, 2, nullptr, 0);
    auto* pNormals = new CvxAttrNormalsSimple(m_pEntity);
    CvxAttrNormalsSimple::Generate(pNormals, 30.0f);
    CvxAttrNormalsSimple::Generate(pNormals, 30.0f);
    const CvxContiguousArray<CvxVector3D> avecNone;
    EXPECT_EQ(Vectors(pNormals->Normals(avecNone, nullptr)), std::vector<CvxVector3D>(12, kUp));
    EXPECT_EQ(Ints(pFacets->ONormals(0, nullptr), 3), (std::vector<int32_t>{6, 7, 8}));
    EXPECT_EQ(Ints(pFacets->ONormals(1, nullptr), 3), (std::vector<int32_t>{9, 10, 11}));
}

TEST_F(Normals, GenerationStampsTheFacetsItRenumbers)
{
    MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {CvxFacet(0, 1, 2)});
    const uint32_t uBefore = m_pFacets->LastChange();
    Generated(30.0f);
    EXPECT_GT(m_pFacets->LastChange(), uBefore);
}

TEST_F(Normals, ComponentEvaluation)
{
    CvxContiguousArray<CvxVector3D> aP;
    aP.SetCount(3);
    aP.Data()[1] = CvxVector3D(1, 0, 0);
    aP.Data()[2] = CvxVector3D(1, 1, 0);
    const CvxEvaluated<CvxVector3D> vertices(aP);
    const CvxVector3D aSoFar[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 3}};
    const CvxEvaluated<CvxVector3D> soFar(aSoFar, 3);

    EXPECT_EQ(CvxNormalVertexPPD().Normal(vertices, soFar), kUp);
    EXPECT_EQ(CvxNormalVertexPPD(2, 1, 0).Normal(vertices, soFar), CvxVector3D(0, 0, -1));
    EXPECT_EQ(CvxNormalNormalAverage().Normal(vertices, soFar), kUp);
    const int32_t aiTwo[] = {0, 1};
    EXPECT_TRUE(Near(CvxNormalNormalAverage(aiTwo, 2).Normal(vertices, soFar),
                     CvxVector3D(1 / std::sqrt(2.0f), 1 / std::sqrt(2.0f), 0)));
    EXPECT_EQ(CvxNormalVector(CvxVector3D(0, 0, 4)).vecNormal(), kUp);
    EXPECT_EQ(CvxNormalVector().vecNormal(), CvxVector3D(0, 0, 0));
    EXPECT_EQ(soFar.cFaults(), 0);
}

TEST_F(Normals, IndicesOutsideTheirArraysGiveTheDefaultAndOneWarning)
{
    auto* pNormals = new CvxAttrNormals(m_pEntity);
    const CvxNormalVector x(CvxVector3D(1, 0, 0));
    const CvxNormalVertexPPD farVertex(0, 1, 7);
    const int32_t aiSelf[] = {0, 2};
    const CvxNormalNormalAverage averageOfItself(aiSelf, 2);
    const int32_t aiNegative[] = {-1};
    const CvxNormalNormalAverage averageOfNothing(aiNegative, 1);
    const CvxNormal* ap[] = {&x, &farVertex, &averageOfItself, &averageOfNothing};
    pNormals->SetpapNormals(ap, 4);

    CvxContiguousArray<CvxVector3D> aP;
    aP.SetCount(3);
    EXPECT_EQ(Vectors(pNormals->Normals(aP, nullptr)), (std::vector<CvxVector3D>{{1, 0, 0}, kUp, kUp, kUp}));
    EXPECT_EQ(cWarnings(), 1);

    // Asked without positions (as for the count alone), a triangle normal is no fault.
    CvxCore::arcError().Reset();
    const CvxNormal* apOne[] = {&farVertex};
    pNormals->SetpapNormals(apOne, 1);
    EXPECT_EQ(pNormals->Normals(CvxContiguousArray<CvxVector3D>(), nullptr).Count(), 1);
    EXPECT_EQ(cWarnings(), 0);
}

TEST_F(Normals, TriangleNormalsFollowTheirPositionsAndOthersTheAttribute)
{
    auto* pNormals = new CvxAttrNormals(m_pEntity);
    const CvxNormalVertexPPD ppd;
    const int32_t aiFirst[] = {0};
    const CvxNormalNormalAverage average(aiFirst, 1);
    const CvxNormal* ap[] = {&ppd, &average};
    pNormals->SetpapNormals(ap, 2);

    CvxContiguousArray<CvxVector3D> aP;
    aP.SetCount(3);
    aP.Data()[1] = CvxVector3D(1, 0, 0);
    aP.Data()[2] = CvxVector3D(1, 1, 0);
    EXPECT_EQ(Vectors(pNormals->Normals(aP, nullptr)), (std::vector<CvxVector3D>{kUp, kUp}));
    const uint32_t uCache = pNormals->LastChange();
    // The positions change, the attribute does not: the triangle normal (and the average of it) follow.
    aP.Data()[2] = CvxVector3D(1, -1, 0);
    EXPECT_EQ(Vectors(pNormals->Normals(aP, nullptr)),
              (std::vector<CvxVector3D>{CvxVector3D(0, 0, -1), CvxVector3D(0, 0, -1)}));
    EXPECT_EQ(pNormals->LastChange(), uCache);

    // Explicit normals do not depend on positions: the same cached array whatever positions are passed.
    const CvxNormalVector x(CvxVector3D(1, 0, 0));
    const CvxNormal* apX[] = {&x};
    pNormals->SetpapNormals(apX, 1);
    const CvxContiguousArray<CvxVector3D>& aFirst = pNormals->Normals(aP, nullptr);
    const CvxVector3D* pData = aFirst.Data();
    aP.Data()[0] = CvxVector3D(5, 5, 5);
    EXPECT_EQ(pNormals->Normals(aP, nullptr).Data(), pData);
    EXPECT_EQ(Vectors(pNormals->Normals(aP, nullptr)), (std::vector<CvxVector3D>{{1, 0, 0}}));

    // A property write rebuilds.
    auto* pVector = static_cast<CvxAttributeComponent*>(GetPointer(*pNormals, {2, 0}, nullptr));
    SetVector(*pVector, {4}, CvxVector3D(0, 2, 0));
    EXPECT_EQ(Vectors(pNormals->Normals(aP, nullptr)), (std::vector<CvxVector3D>{{0, 2, 0}}));
}

TEST_F(Normals, AnAverageTakesItsCountFromAReaderBeforeItsIndices)
{
    CvxNormalNormalAverage average;
    SetInt(average, {2, -1}, 3);
    for (int32_t e = 0; e < 3; ++e)
        SetInt(average, {2, e}, 10 + e);
    EXPECT_EQ(GetInt(average, {1}), 3);
    EXPECT_EQ(GetInt(average, {2, -1}), 3);
    EXPECT_EQ(Ints(average.paiNormalIndices(), average.cNormals()), (std::vector<int32_t>{10, 11, 12}));
    SetInt(average, {1}, 1);
    EXPECT_EQ(Ints(average.paiNormalIndices(), average.cNormals()), (std::vector<int32_t>{10}));
    SetInt(average, {2, 5}, 1);
    EXPECT_EQ(GetInt(average, {2, 5}), -12345);
    EXPECT_THROW(SetInt(average, {1}, kMaxElements + 1), XvxPropertyValueIndex);
    average.SetpaiNormalIndices(nullptr, 4);
    EXPECT_EQ(average.paiNormalIndices(), nullptr);
}

TEST_F(Normals, ComponentPropertyAccess)
{
    CvxNormalVertexPPD ppd;
    EXPECT_EQ(GetInt(ppd, {1, -1}), 3);
    SetInt(ppd, {1, 2}, 9);
    SetInt(ppd, {1, 3}, 5);
    EXPECT_EQ(GetInt(ppd, {1, 2}), 9);
    EXPECT_EQ(GetInt(ppd, {1, 3}), -12345);
    EXPECT_EQ(ppd.iVertex(0), 0);

    CvxNormalVector vector;
    SetVector(vector, {4}, CvxVector3D(0, 3, 0));
    EXPECT_EQ(GetFloat(vector, {2}), 3.0f);
    SetFloat(vector, {3}, 4.0f);
    // Writes are not normalised.
    EXPECT_EQ(vector.vecNormal(), CvxVector3D(0, 3, 4));
}

TEST_F(Normals, TheStandardListHandsOutNothingForIndicesOutsideIt)
{
    auto* pNormals = new CvxAttrNormals(m_pEntity);
    int iSentinel = 0;
    EXPECT_EQ(GetPointer(*pNormals, {2, 0}, &iSentinel), &iSentinel);
    EXPECT_EQ(GetInt(*pNormals, {1}), 0);
}

} // namespace
} // namespace Quillomere::Test
