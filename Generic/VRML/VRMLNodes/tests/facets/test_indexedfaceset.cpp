// Tests of the IndexedFaceSet attribute: faces to facets (convex and triangulated), the agreement of the
// index lists, crease-angle normals, the default texture mapping, per-face materials, what a rebuild
// regenerates, hostile index lists, its properties, copies and how it is built.
#include "VRMLNodes/tests/facets/facets_fixture.h"

#include "Core/model/renumber.h"
#include "Core/script/executor.h"

#include <cmath>
#include <functional>
#include <limits>
#include <numeric>

namespace Quillomere::Test
{
namespace
{

using Set = CvxAttrIndexedFaceSet;

// The unit cube's corners: bit 0 of the index is x, bit 1 y, bit 2 z.
const std::vector<CvxVector3D> kCube = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
// Its six faces, counter-clockwise seen from outside.
const std::vector<int32_t> kCubeFaces = {0, 2, 3, 1, -1, 4, 5, 7, 6, -1, 0, 1, 5, 4, -1,
                                         2, 6, 7, 3, -1, 0, 4, 6, 2, -1, 1, 3, 7, 5, -1};

CvxVector3D Unit(CvxVector3D v)
{
    return v.Unit();
}

void ExpectNear(const CvxVector3D& a, const CvxVector3D& b, float fTolerance, const std::string& strWhere)
{
    EXPECT_NEAR(a.x(), b.x(), fTolerance) << strWhere;
    EXPECT_NEAR(a.y(), b.y(), fTolerance) << strWhere;
    EXPECT_NEAR(a.z(), b.z(), fTolerance) << strWhere;
}

bool IsFiniteVector(const CvxVector3D& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// A closed sphere-like mesh: a UV sphere of triangles with single vertices at the poles.
struct SvxMesh
{
    std::vector<CvxVector3D> avecVertices;
    std::vector<int32_t> aiCoordIndex;
};

SvxMesh SphereMesh(int32_t cSlices, int32_t cStacks)
{
    SvxMesh mesh;
    const double kPi = 3.14159265358979323846;
    mesh.avecVertices.push_back({0, 1, 0});
    for (int32_t r = 1; r < cStacks; ++r)
        for (int32_t c = 0; c < cSlices; ++c)
        {
            const double phi = kPi * r / cStacks, theta = 2 * kPi * c / cSlices;
            mesh.avecVertices.push_back({static_cast<float>(std::sin(phi) * std::cos(theta)),
                                         static_cast<float>(std::cos(phi)),
                                         static_cast<float>(-std::sin(phi) * std::sin(theta))});
        }
    const int32_t iSouth = static_cast<int32_t>(mesh.avecVertices.size());
    mesh.avecVertices.push_back({0, -1, 0});
    const auto At = [&](int32_t r, int32_t c) { return 1 + (r - 1) * cSlices + (c % cSlices); };
    const auto Triangle = [&](int32_t a, int32_t b, int32_t c) {
        mesh.aiCoordIndex.insert(mesh.aiCoordIndex.end(), {a, b, c, -1});
    };
    for (int32_t c = 0; c < cSlices; ++c)
    {
        Triangle(0, At(1, c), At(1, c + 1));
        for (int32_t r = 1; r + 1 < cStacks; ++r)
        {
            Triangle(At(r, c), At(r + 1, c), At(r + 1, c + 1));
            Triangle(At(r, c), At(r + 1, c + 1), At(r, c + 1));
        }
        Triangle(At(cStacks - 1, c), iSouth, At(cStacks - 1, c + 1));
    }
    return mesh;
}

class FaceSet : public FacetsTest
{
protected:
    Set* MakeSet(const std::vector<int32_t>& aiCoordIndex)
    {
        auto* pSet = new Set(m_pEntity);
        SetList(*pSet, Set::kPropCoordIndex, aiCoordIndex);
        return pSet;
    }
    Set* MakeCube(int32_t fConvex)
    {
        SupplyVertices(kCube);
        Set* pSet = MakeSet(kCubeFaces);
        SetInt(*pSet, Set::kPropConvex, fConvex);
        return pSet;
    }
    // The generated (or supplied) normal at corner k of facet h.
    CvxVector3D CornerNormal(Set& set, int32_t h, int32_t k) const
    {
        return SiblingNormals().at(static_cast<size_t>(Normals(set, h).at(static_cast<size_t>(k))));
    }
    // Every list of every facet names an entry of its attribute; every generated vector is finite.
    void ExpectEverythingInRange(Set& set, int32_t cVertices) const
    {
        const size_t cNormals = SiblingNormals().size(), cTexCoords = SiblingTexCoords().size();
        for (int32_t h = 0; h < set.NumOFacets(nullptr); ++h)
        {
            for (int32_t v : Vertices(set, h))
                EXPECT_TRUE(v >= 0 && v < cVertices) << "facet " << h << " vertex " << v;
            for (int32_t n : Normals(set, h))
                EXPECT_TRUE(n >= 0 && static_cast<size_t>(n) < cNormals) << "facet " << h << " normal " << n;
            for (int32_t t : TexCoords(set, h))
                EXPECT_TRUE(t >= 0 && static_cast<size_t>(t) < cTexCoords) << "facet " << h << " tex " << t;
        }
        for (const CvxVector3D& v : SiblingNormals())
            EXPECT_TRUE(IsFiniteVector(v));
        for (const CvxVector3D& v : SiblingTexCoords())
            EXPECT_TRUE(IsFiniteVector(v));
    }
};

// ---- faces to facets
// ----------------------------------------------------------------------------------------

TEST_F(FaceSet, ACubeIsSixQuadsWhenConvexAndTwelveTrianglesWhenNot)
{
    struct Case
    {
        int32_t fConvex;
        int32_t cFacets;
        int32_t cVertices;
    };
    for (const Case& c : {Case{1, 6, 4}, Case{0, 12, 3}})
    {
        NewEntity();
        Set* pSet = MakeCube(c.fConvex);
        pSet->Build();
        ASSERT_EQ(pSet->NumOFacets(nullptr), c.cFacets) << "Convex " << c.fConvex;
        for (int32_t h = 0; h < c.cFacets; ++h)
        {
            EXPECT_EQ(pSet->NumOVertices(h, nullptr), c.cVertices);
            // Every facet of face u keeps the face's orientation: its normal points out of the cube.
            const int32_t u = c.fConvex != 0 ? h : h / 2;
            const std::vector<int32_t> ai = Vertices(*pSet, h);
            const CvxVector3D vecCentre(0.5f, 0.5f, 0.5f);
            CvxFacet facet;
            facet.SetaiVertexList(ai.data(), static_cast<int32_t>(ai.size()));
            const CvxVector3D vecNormal = facet.NormalArea(kCube.data());
            EXPECT_GT(vecNormal *
                          (kCube[static_cast<size_t>(kCubeFaces[static_cast<size_t>(5 * u)])] - vecCentre),
                      0.0f)
                << "facet " << h;
        }
    }
}

TEST_F(FaceSet, AQuadrilateralIsTriangulatedWithTheFacesMaterialAndANonConvexOneByEars)
{
    // An L-shaped hexagon in the x-z plane: its reflex corner (vertex 3) must not make a triangle outside it.
    SupplyVertices({{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}});
    SupplyColors(2);
    Set* pSet = MakeSet({0, 5, 4, 3, 2, 1});
    SetInt(*pSet, Set::kPropConvex, 0);
    SetInt(*pSet, Set::kPropColorPerVertex, 0);
    SetList(*pSet, Set::kPropColorIndex, {1});
    pSet->Build();
    ASSERT_EQ(pSet->NumOFacets(nullptr), 4);
    float fArea = 0.0f;
    for (int32_t h = 0; h < 4; ++h)
    {
        CvxFacet facet;
        const std::vector<int32_t> ai = Vertices(*pSet, h);
        facet.SetaiVertexList(ai.data(), 3);
        const std::vector<CvxVector3D> avec = {{0, 0, 0}, {2, 0, 0}, {2, 0, 1},
                                               {1, 0, 1}, {1, 0, 2}, {0, 0, 2}};
        fArea += facet.NormalArea(avec.data()).y() / 2.0f;
        EXPECT_EQ(pSet->OMaterialRef(h, nullptr), 1);
    }
    EXPECT_FLOAT_EQ(fArea, 3.0f);
}

TEST_F(FaceSet, CcwZeroReversesTheFacetsAndSolidZeroMarksThemTwoSided)
{
    SupplyVertices(kCube);
    Set* pSet = MakeSet({0, 1, 3, 2});
    SetInt(*pSet, Set::kPropCcw, 0);
    SetInt(*pSet, Set::kPropSolid, 0);
    pSet->Build();
    EXPECT_EQ(Vertices(*pSet, 0), (std::vector<int32_t>{2, 3, 1, 0}));
    EXPECT_EQ(pSet->OFacets(nullptr).Data()[0].fFlags(), Set::kFlagTwoSided);
    ExpectNear(CornerNormal(*pSet, 0, 0), CvxVector3D(0, 0, -1), 1e-6f, "reversed normal");
}

TEST_F(FaceSet, TwoMinusOnesInARowMakeAnEmptyFacetThatTakesAFaceNumber)
{
    SupplyVertices(kCube);
    SupplyColors(3);
    Set* pSet = MakeSet({0, 1, 3, -1, -1, 4, 5, 7});
    SetInt(*pSet, Set::kPropColorPerVertex, 0);
    pSet->Build();
    EXPECT_EQ(AllVertices(*pSet), (std::vector<std::vector<int32_t>>{{0, 1, 3}, {}, {4, 5, 7}}));
    EXPECT_EQ(Materials(*pSet), (std::vector<int32_t>{0, 1, 2}));
}

// ---- normals
// ------------------------------------------------------------------------------------------------

TEST_F(FaceSet, CreaseAngleZeroGivesEveryCornerItsFacetsNormal)
{
    Set* pSet = MakeCube(1);
    pSet->Build();
    ASSERT_EQ(SiblingNormals().size(), 24u);
    for (int32_t h = 0; h < 6; ++h)
    {
        const CvxVector3D vecFacet = Unit(pSet->OFacets(nullptr).Data()[h].NormalArea(kCube.data()));
        for (int32_t k = 0; k < 4; ++k)
            ExpectNear(CornerNormal(*pSet, h, k), vecFacet, 1e-6f, "facet " + std::to_string(h));
    }
}

TEST_F(FaceSet, AWideCreaseAngleGivesTheNormalisedAreaWeightedSumOnASphere)
{
    const SvxMesh mesh = SphereMesh(12, 7);
    SupplyVertices(mesh.avecVertices);
    Set* pSet = MakeSet(mesh.aiCoordIndex);
    // VRML's creaseAngle 3.14 (radians), held in degrees.
    SetFloat(*pSet, Set::kPropCreaseAngle, 3.14f * 57.295776f);
    pSet->Build();

    // The expected normal of a vertex: the sum of the area normals of all the facets that use it.
    const int32_t cFacets = pSet->NumOFacets(nullptr);
    std::vector<CvxVector3D> avecSum(mesh.avecVertices.size());
    for (int32_t h = 0; h < cFacets; ++h)
        for (int32_t v : Vertices(*pSet, h))
            avecSum[static_cast<size_t>(v)] +=
                pSet->OFacets(nullptr).Data()[h].NormalArea(mesh.avecVertices.data());
    for (int32_t h = 0; h < cFacets; ++h)
    {
        const std::vector<int32_t> ai = Vertices(*pSet, h);
        for (size_t k = 0; k < ai.size(); ++k)
            ExpectNear(CornerNormal(*pSet, h, static_cast<int32_t>(k)),
                       Unit(avecSum[static_cast<size_t>(ai[k])]), 1e-6f, "facet " + std::to_string(h));
    }
}

// Three triangles meet at the origin: one faces +z, the other two lean away from it by 120 degrees each and
// from each other by 120 degrees.
const std::vector<CvxVector3D> kFan = {
    {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 0, 0.8660254f}, {-0.5f, 0, 0.8660254f}};
const std::vector<int32_t> kFanFaces = {0, 1, 2, -1, 0, 2, 3, -1, 0, 4, 2};

TEST_F(FaceSet, TheCreaseTestIsSignedAndASumWithoutLengthGivesTheFacetNormal)
{
    struct Case
    {
        float fDegrees;
        const char* pszWhat;
    };
    // At 70 degrees nothing blends (an unsigned test would blend the neighbours 120 degrees away); at 130 all
    // three blend at the origin and their sum is zero.
    for (const Case& c : {Case{70.0f, "signed"}, Case{130.0f, "zero sum"}})
    {
        NewEntity();
        SupplyVertices(kFan);
        Set* pSet = MakeSet(kFanFaces);
        SetFloat(*pSet, Set::kPropCreaseAngle, c.fDegrees);
        pSet->Build();
        ExpectNear(CornerNormal(*pSet, 0, 0), CvxVector3D(0, 0, 1), 1e-6f, c.pszWhat);
        for (const CvxVector3D& v : SiblingNormals())
            EXPECT_TRUE(IsFiniteVector(v)) << c.pszWhat;
    }
}

TEST_F(FaceSet, NormalIndexChoosesSuppliedNormalsUnlessItDisagreesWithCoordIndex)
{
    struct Case
    {
        std::vector<int32_t> aiNormalIndex;
        bool fSupplied;
    };
    for (const Case& c : {Case{{1, 1, 1, -1, 0, 0, 0}, true}, Case{{1, 1, -1, 1, 0, 0, 0}, false},
                          Case{{1, 1, 1, -1, 0, 0}, false}})
    {
        NewEntity();
        SupplyVertices(kCube);
        SupplyNormals({{1, 0, 0}, {0, 1, 0}});
        Set* pSet = MakeSet({0, 1, 3, -1, 4, 5, 7});
        SetList(*pSet, Set::kPropNormalIndex, c.aiNormalIndex);
        pSet->Build();
        if (c.fSupplied)
        {
            EXPECT_EQ(Normals(*pSet, 0), (std::vector<int32_t>{1, 1, 1}));
            EXPECT_EQ(SiblingNormals().size(), 2u);
        }
        else
        {
            EXPECT_EQ(Normals(*pSet, 1), (std::vector<int32_t>{3, 4, 5}));
            EXPECT_EQ(SiblingNormals().size(), 6u);
        }
    }
}

TEST_F(FaceSet, NormalsPerFaceComeFromNormalIndexOrTheFaceNumber)
{
    SupplyVertices(kCube);
    SupplyNormals({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    Set* pSet = MakeSet({0, 1, 3, -1, 4, 5, 7, -1, 0, 4, 6});
    SetInt(*pSet, Set::kPropNormalPerVertex, 0);
    SetList(*pSet, Set::kPropNormalIndex, {2, 0});
    pSet->Build();
    EXPECT_EQ(Normals(*pSet, 0), (std::vector<int32_t>{2, 2, 2}));
    EXPECT_EQ(Normals(*pSet, 1), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Normals(*pSet, 2), (std::vector<int32_t>{2, 2, 2}));
}

// ---- texture coordinates --------------------------------------------------------------------------------

TEST_F(FaceSet, TheDefaultMappingRunsOverTheTrueBoundingBoxAndGuardsAFlatAxis)
{
    struct Case
    {
        std::vector<CvxVector3D> avec;
        std::vector<CvxVector3D> avecExpected;
    };
    const std::vector<Case> cases = {
        // x is the largest extent (2), y the second (1): t runs to 1 / 2.
        {{{-3, -2, -5}, {-1, -2, -5}, {-1, -1, -5}}, {{0, 0, 0}, {1, 0, 0}, {1, 0.5f, 0}}},
        // All on one line: the second axis has no extent and maps to 0.
        {{{0, 0, 0}, {0, 0, 4}, {0, 0, 2}}, {{0, 0, 0}, {1, 0, 0}, {0.5f, 0, 0}}},
        // One point three times: no extent at all.
        {{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        NewEntity();
        SupplyVertices(c.avec);
        Set* pSet = MakeSet({0, 1, 2});
        pSet->Build();
        ASSERT_EQ(TexCoords(*pSet, 0), (std::vector<int32_t>{0, 1, 2}));
        const std::vector<CvxVector3D> avec = SiblingTexCoords();
        ASSERT_EQ(avec.size(), 3u);
        for (size_t i = 0; i < 3; ++i)
            ExpectNear(avec[i], c.avecExpected[i], 1e-6f, "coordinate " + std::to_string(i));
    }
}

TEST_F(FaceSet, SuppliedTexCoordsAreChosenByTexCoordIndexOrElseCoordIndex)
{
    struct Case
    {
        std::vector<int32_t> aiTexCoordIndex;
        std::vector<int32_t> aiExpected;
    };
    for (const Case& c : {Case{{}, {0, 1, 3}}, Case{{2, 2, 0}, {2, 2, 0}}})
    {
        NewEntity();
        SupplyVertices(kCube);
        SupplyTexCoords({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
        Set* pSet = MakeSet({0, 1, 3});
        SetList(*pSet, Set::kPropTexCoordIndex, c.aiTexCoordIndex);
        pSet->Build();
        EXPECT_EQ(TexCoords(*pSet, 0), c.aiExpected);
        EXPECT_EQ(SiblingTexCoords().size(), 4u);
    }
}

// ---- colours and materials ------------------------------------------------------------------------------

TEST_F(FaceSet, ColoursPerFaceBecomeAMaterialTableAndFacesPastTheColoursTakeMaterialZero)
{
    SupplyVertices(kCube);
    SupplyColors(3);
    Set* pSet = MakeCube(1);
    SetInt(*pSet, Set::kPropColorPerVertex, 0);
    SetList(*pSet, Set::kPropCoordIndex, {0, 2, 3, 1, -1, 4, 5, 7, 6, -1, 0, 1, 5, 4, -1, 2, 6, 7, 3});
    pSet->Build();
    EXPECT_EQ(Materials(*pSet), (std::vector<int32_t>{0, 1, 2, 0}));
    EXPECT_EQ(MaterialColors(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(pSet->OColors(0, nullptr), nullptr);

    // ColorIndex chooses the materials; one outside the colours is material 0.
    SetList(*pSet, Set::kPropColorIndex, {2, 2, -4, 9});
    pSet->Build();
    EXPECT_EQ(Materials(*pSet), (std::vector<int32_t>{2, 2, 0, 0}));
}

TEST_F(FaceSet, ColoursPerVertexGoIntoTheColourListsUnlessColorIndexDisagrees)
{
    struct Case
    {
        std::vector<int32_t> aiColorIndex;
        std::vector<int32_t> aiExpected;
    };
    for (const Case& c : {Case{{}, {0, 1, 3}}, Case{{2, 1, 0}, {2, 1, 0}}, Case{{2, 1, -1}, {}}})
    {
        NewEntity();
        SupplyVertices(kCube);
        SupplyColors(4);
        Set* pSet = MakeSet({0, 1, 3});
        SetList(*pSet, Set::kPropColorIndex, c.aiColorIndex);
        pSet->Build();
        EXPECT_EQ(Colors(*pSet, 0), c.aiExpected);
        EXPECT_EQ(Sibling(kMaterialsPath), nullptr);
        // The facet interface hands out colour lists only while colours go per vertex.
        SetInt(*pSet, Set::kPropColorPerVertex, 0);
        EXPECT_EQ(pSet->OColors(0, nullptr), nullptr);
        EXPECT_EQ(pSet->GetColors(0, 2, nullptr), nullptr);
    }
}

TEST_F(FaceSet, AMaterialTableOfTheEntitysOwnIsUsedUnchanged)
{
    SupplyVertices(kCube);
    SupplyColors(3);
    CvxAttribute* pTable = Description(kMaterialsPath)->Create(m_pEntity);
    pTable->SetNamedPropertyValue(CvxString("NumMaterials"), CvxPropertyValueInt(2));
    pTable->SetNamedPropertyValue(CvxString("Material[1].Color"), CvxPropertyValueInt(7));
    Set* pSet = MakeSet({0, 1, 3, -1, 4, 5, 7, -1, 0, 4, 6});
    SetInt(*pSet, Set::kPropColorPerVertex, 0);
    pSet->Build();
    EXPECT_EQ(MaterialColors(), (std::vector<int32_t>{0, 7}));
    // Face 2 names a colour that the two-entry table does not have.
    EXPECT_EQ(Materials(*pSet), (std::vector<int32_t>{0, 1, 0}));
}

// ---- rebuilding
// ---------------------------------------------------------------------------------------------

TEST_F(FaceSet, ChangingCoordIndexRegeneratesWhatTheSetMadeAndKeepsWhatWasSupplied)
{
    SupplyVertices(kCube);
    SupplyColors(6);
    Set* pSet = MakeCube(1);
    SetInt(*pSet, Set::kPropColorPerVertex, 0);
    pSet->Build();
    ASSERT_EQ(SiblingNormals().size(), 24u);
    ASSERT_EQ(SiblingTexCoords().size(), 24u);
    ASSERT_EQ(MaterialColors().size(), 6u);

    // Two faces now, and three colours: the generated arrays and the table follow.
    SetList(*pSet, Set::kPropCoordIndex, {0, 2, 3, 1, -1, 4, 5, 7, 6});
    SupplyColors(3);
    pSet->Build();
    EXPECT_EQ(SiblingNormals().size(), 8u);
    EXPECT_EQ(SiblingTexCoords().size(), 8u);
    EXPECT_EQ(MaterialColors(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Normals(*pSet, 1), (std::vector<int32_t>{4, 5, 6, 7}));

    // Normals that a file (or a script) writes are supplied from then on, and chosen by CoordIndex.
    SupplyNormals(std::vector<CvxVector3D>(8, CvxVector3D(1, 0, 0)));
    SetList(*pSet, Set::kPropCoordIndex, {4, 5, 7, 6});
    pSet->Build();
    EXPECT_EQ(SiblingNormals().size(), 8u);
    EXPECT_EQ(Normals(*pSet, 0), (std::vector<int32_t>{4, 5, 7, 6}));
    EXPECT_EQ(SiblingTexCoords().size(), 4u);
}

TEST_F(FaceSet, BuildsWaitForTheirFirstReaderAndAnEmptyCoordIndexKeepsTheLastBuild)
{
    Set* pSet = MakeCube(1);
    EXPECT_TRUE(pSet->IsBehind());
    // World initialisation leaves the set as it is: nothing is built, nothing generated beside it.
    m_pWorld->Initialize();
    EXPECT_TRUE(pSet->IsBehind());
    EXPECT_EQ(pSet->OuterFacets().Count(), 0);
    EXPECT_TRUE(SiblingNormals().empty());
    EXPECT_TRUE(SiblingTexCoords().empty());

    // The count builds, with what a build makes beside the facets; reading again builds nothing more.
    EXPECT_EQ(pSet->NumOFacets(nullptr), 6);
    EXPECT_FALSE(pSet->IsBehind());
    EXPECT_FALSE(SiblingNormals().empty());
    EXPECT_FALSE(SiblingTexCoords().empty());
    const uint32_t uBuilt = pSet->LastChange();
    EXPECT_EQ(pSet->OFacets(nullptr).Count(), 6);
    EXPECT_EQ(pSet->NumFacets(2, nullptr), 6);
    EXPECT_EQ(pSet->LastChange(), uBuilt);

    // A change is built by the whole-list reader too.
    SetList(*pSet, Set::kPropCoordIndex, {0, 1, 2, -1});
    EXPECT_EQ(pSet->Facets(2, nullptr).Count(), 1);

    SetList(*pSet, Set::kPropCoordIndex, {});
    EXPECT_EQ(pSet->NumOFacets(nullptr), 1);
    EXPECT_TRUE(pSet->IsBehind());
}

TEST_F(FaceSet, ADrawingWithoutATextureLeavesTheTexCoordsOutUntilAReaderWantsThem)
{
    // What a reader that says nothing gets: every facet's texture-coordinate list and the generated values.
    Set* pSet = MakeCube(0);
    ASSERT_EQ(pSet->NumOFacets(nullptr), 12);
    EXPECT_FALSE(pSet->LacksTexCoords());
    std::vector<std::vector<int32_t>> aaiExpected;
    for (int32_t h = 0; h < 12; ++h)
        aaiExpected.push_back(TexCoords(*pSet, h));
    const std::vector<CvxVector3D> avecExpected = SiblingTexCoords();
    ASSERT_EQ(avecExpected.size(), 36u);

    // The drawing forms build without them (and add none afterwards); every other reader, and a drawing
    // that asks, gets the same lists and values as the reader above.
    const struct
    {
        const char* pszReader;
        std::function<void(Set&)> read;
    } aCases[] = {
        {"AddTexCoords", [](Set& s) { s.AddTexCoords(nullptr); }},
        {"NumOFacets", [](Set& s) { s.NumOFacets(nullptr); }},
        {"OFacets", [](Set& s) { s.OFacets(nullptr); }},
        {"NumFacets", [](Set& s) { s.NumFacets(2, nullptr); }},
        {"Facets", [](Set& s) { s.Facets(2, nullptr); }},
        {"the script evaluation", [](Set& s) { s.BuildWhenBehind(); }},
    };
    for (const auto& c : aCases)
    {
        SetInt(*pSet, Set::kPropConvex, 0);
        ASSERT_TRUE(pSet->IsBehind());
        EXPECT_EQ(pSet->NumOFacetsUntextured(nullptr), 12) << c.pszReader;
        EXPECT_EQ(pSet->NumFacetsUntextured(2, nullptr), 12) << c.pszReader;
        EXPECT_EQ(pSet->FacetsUntextured(2, nullptr).Count(), 12) << c.pszReader;
        EXPECT_EQ(pSet->FacetsUntextured(1, nullptr).Count(), 0) << c.pszReader;
        EXPECT_TRUE(pSet->LacksTexCoords()) << c.pszReader;
        for (int32_t h = 0; h < 12; ++h)
            EXPECT_EQ(TexCoords(*pSet, h), std::vector<int32_t>{}) << c.pszReader << ", facet " << h;
        EXPECT_FALSE(Normals(*pSet, 0).empty()) << c.pszReader;

        c.read(*pSet);
        EXPECT_FALSE(pSet->LacksTexCoords()) << c.pszReader;
        for (int32_t h = 0; h < 12; ++h)
            EXPECT_EQ(TexCoords(*pSet, h), aaiExpected[h]) << c.pszReader << ", facet " << h;
        EXPECT_EQ(SiblingTexCoords(), avecExpected) << c.pszReader;
        // Built and complete: a drawing's count now changes nothing.
        const uint32_t uBuilt = pSet->LastChange();
        pSet->NumOFacetsUntextured(nullptr);
        EXPECT_FALSE(pSet->LacksTexCoords()) << c.pszReader;
        EXPECT_EQ(pSet->LastChange(), uBuilt) << c.pszReader;
    }

    // Supplied texture coordinates are never left out.
    SupplyTexCoords(std::vector<CvxVector3D>(8, CvxVector3D(0.5f, 0.5f, 0.0f)));
    SetInt(*pSet, Set::kPropConvex, 0);
    EXPECT_EQ(pSet->NumOFacetsUntextured(nullptr), 12);
    EXPECT_FALSE(pSet->LacksTexCoords());
    EXPECT_EQ(TexCoords(*pSet, 0), Vertices(*pSet, 0));
}

TEST_F(FaceSet, TheScriptEvaluationBuildsOnlyAFaceSetThatIsBehind)
{
    Set* pSet = MakeCube(1);
    auto* pLines = new CvxAttrIndexedLineSet(m_pEntity);
    SetList(*pLines, CvxAttrIndexedLineSet::kPropCoordIndex, {0, 1});
    for (const CvxAttributeID& id : {pLines->AttributeID(), CvxAttributeID(m_pWorld->ID(), 999999),
                                     pSet->AttributeID(), pSet->AttributeID()})
    {
        CvxExecutorState state(m_pWorld, nullptr);
        state.PushAttributeID(id);
        Set::ScriptEvaluate(&state);
        EXPECT_EQ(state.StackTop(), 0u);
    }
    EXPECT_TRUE(pLines->IsBehind());
    EXPECT_FALSE(pSet->IsBehind());
    EXPECT_EQ(pSet->NumOFacets(nullptr), 6);
}

TEST_F(FaceSet, ACopyTakesTheSettingsAndListsAndStartsUnbuilt)
{
    Set* pSet = MakeCube(0);
    SetFloat(*pSet, Set::kPropCreaseAngle, 45.0f);
    pSet->Build();
    CvxRenumber renumber;
    std::unique_ptr<CvxAttribute> pCopy(pSet->Duplicate(renumber));
    auto& copy = dynamic_cast<Set&>(*pCopy);
    EXPECT_NE(copy.AttributeID(), pSet->AttributeID());
    EXPECT_EQ(copy.OuterFacets().Count(), 0);
    EXPECT_TRUE(copy.IsBehind());
    CvxPropertyValueInt value(0);
    copy.GetImmediatePropertyValue(&value, {Set::kPropConvex});
    EXPECT_EQ(value.Int(), 0);
    copy.GetImmediatePropertyValue(&value, {Set::kPropNumCoordIndices});
    EXPECT_EQ(value.Int(), static_cast<int32_t>(kCubeFaces.size()));
    CvxPropertyValueFloat angle(0.0f);
    copy.GetImmediatePropertyValue(&angle, {Set::kPropCreaseAngle});
    EXPECT_EQ(angle.Float(), 45.0f);
}

// ---- properties
// ---------------------------------------------------------------------------------------------

TEST_F(FaceSet, ListPropertiesReadTheirCountAtMinusOneAndMinusOneOutsideAndGrowWhenWritten)
{
    Set* pSet = MakeSet({5, 6});
    struct Case
    {
        int32_t iIndex;
        int32_t iExpected;
    };
    for (const Case& c : {Case{0, 5}, Case{1, 6}, Case{-1, 2}, Case{2, -1}, Case{-7, -1}})
    {
        CvxPropertyValueInt value(0);
        pSet->GetImmediatePropertyValue(&value, {Set::kPropCoordIndex, c.iIndex});
        EXPECT_EQ(value.Int(), c.iExpected) << "index " << c.iIndex;
    }
    pSet->SetImmediatePropertyValue(CvxPropertyValueInt(9), {Set::kPropTexCoordIndex, 3});
    pSet->SetImmediatePropertyValue(CvxPropertyValueInt(9), {Set::kPropTexCoordIndex, -5});
    CvxPropertyValueInt value(0);
    pSet->GetImmediatePropertyValue(&value, {Set::kPropNumTexCoordIndices});
    EXPECT_EQ(value.Int(), 4);
    pSet->GetImmediatePropertyValue(&value, {Set::kPropTexCoordIndex, 0});
    EXPECT_EQ(value.Int(), 0);
    EXPECT_THROW(
        pSet->SetImmediatePropertyValue(CvxPropertyValueInt(kMaxElements + 1), {Set::kPropNumColorIndices}),
        XvxPropertyValueIndex);
    EXPECT_THROW(
        pSet->SetImmediatePropertyValue(CvxPropertyValueInt(1), {Set::kPropNormalIndex, kMaxElements}),
        XvxPropertyValueIndex);
}

// The list at a property ID, read element by element.
std::vector<int32_t> ListOf(CvxAttribute& a, int32_t id)
{
    CvxPropertyValueInt value(0);
    a.GetImmediatePropertyValue(&value, {id, -1});
    std::vector<int32_t> ai(static_cast<size_t>(value.Int()));
    for (size_t i = 0; i < ai.size(); ++i)
    {
        a.GetImmediatePropertyValue(&value, {id, static_cast<int32_t>(i)});
        ai[i] = value.Int();
    }
    return ai;
}

TEST_F(FaceSet, AWholeIndexListLeavesTheListAsItsCountAndElementWritesWouldAndMarksTheSetBehind)
{
    using Lines = CvxAttrIndexedLineSet;
    std::vector<int32_t> aiLong(70);
    std::iota(aiLong.begin(), aiLong.end(), -3);
    struct Case
    {
        bool fLines;
        int32_t idList;
        std::vector<int32_t> aiBefore, aiWritten;
    };
    // Growing across the 32-element blocks, shrinking inside one, and from empty; every list of both sets.
    const Case kCases[] = {
        {false, Set::kPropCoordIndex, {}, aiLong},
        {false, Set::kPropColorIndex, aiLong, {7}},
        {false,
         Set::kPropNormalIndex,
         {1, 2, 3, 4, 5},
         std::vector<int32_t>(aiLong.begin(), aiLong.begin() + 33)},
        {false, Set::kPropTexCoordIndex, std::vector<int32_t>(40, 9), {0, -1, 2}},
        {true, Lines::kPropCoordIndex, {3, 4}, aiLong},
        {true, Lines::kPropColorIndex, aiLong, {5, 6}},
    };
    for (const Case& c : kCases)
    {
        const std::string strWhere =
            (c.fLines ? "line set list " : "face set list ") + std::to_string(c.idList);
        CvxAttribute* pWhole =
            c.fLines ? static_cast<CvxAttribute*>(new Lines(m_pEntity)) : new Set(m_pEntity);
        CvxAttribute* pByElement =
            c.fLines ? static_cast<CvxAttribute*>(new Lines(m_pEntity)) : new Set(m_pEntity);
        SetList(*pWhole, c.idList, c.aiBefore);
        SetList(*pByElement, c.idList, c.aiBefore);
        const uint32_t uBefore = pWhole->LastChange();
        const int32_t aidPath[] = {c.idList, -1};
        ASSERT_TRUE(
            pWhole->SetIntArray(aidPath, c.aiWritten.data(), static_cast<int32_t>(c.aiWritten.size())))
            << strWhere;
        SetList(*pByElement, c.idList, c.aiWritten);
        EXPECT_EQ(ListOf(*pWhole, c.idList), c.aiWritten) << strWhere;
        EXPECT_EQ(ListOf(*pWhole, c.idList), ListOf(*pByElement, c.idList)) << strWhere;
        EXPECT_TRUE(pWhole->ChangedSince(uBefore)) << strWhere;
    }

    // What is no index list is left to the element writes, unchanged.
    Set* pSet = MakeSet({0, 1, 2});
    const int32_t ai[] = {4, 5};
    for (const int32_t id : {Set::kPropNumCoordIndices, Set::kPropCcw, Set::kPropCreaseAngle})
    {
        const int32_t aidPath[] = {id, -1};
        EXPECT_FALSE(pSet->SetIntArray(aidPath, ai, 2)) << id;
    }
    EXPECT_EQ(ListOf(*pSet, Set::kPropCoordIndex), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(FaceSet, TheDescriptionOffersTheFacetInterfaceAndNamesItsEvaluationFunction)
{
    CvxAttributeDescription* pDescription = Description("Attributes/Geometry/IndexedFaceSet");
    ASSERT_NE(pDescription, nullptr);
    EXPECT_EQ(pDescription->ID(), Set::TypeID());
    EXPECT_NE(CvxCore::Registry().Find(CvxString("AttrInterfaces/Geometry/Facets/IndexedFaceSet")), nullptr);
    CvxAttribute* pSet = pDescription->Create(m_pEntity);
    EXPECT_EQ(CvxAttributeInterface<CvxFacetInterface>::Resolve(pSet),
              static_cast<CvxFacetInterface*>(dynamic_cast<Set*>(pSet)));
    CvxContiguousArray<int32_t> path;
    EXPECT_EQ(pDescription->GetPropertyValueID(path, CvxString("CreaseAngle")), -1);
    EXPECT_EQ(path.Data()[0], Set::kPropCreaseAngle);
}

// ---- hostile index lists --------------------------------------------------------------------------------

TEST_F(FaceSet, HostileIndexListsDropTheBadFacesWithOneWarningEach)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    std::vector<int32_t> aiHuge(100000);
    std::iota(aiHuge.begin(), aiHuge.end(), 0);
    std::vector<CvxVector3D> avecCircle(100000);
    for (size_t i = 0; i < avecCircle.size(); ++i)
        avecCircle[i] = CvxVector3D(static_cast<float>(std::cos(i * 6.283185307 / 100000)),
                                    static_cast<float>(std::sin(i * 6.283185307 / 100000)), 0.0f);
    // A disc of 12,000 triangles around its centre (vertex 0).
    std::vector<CvxVector3D> avecDisc(12001);
    std::vector<int32_t> aiDisc;
    for (int32_t i = 0; i < 12000; ++i)
    {
        avecDisc[static_cast<size_t>(i) + 1] =
            CvxVector3D(static_cast<float>(std::cos(i * 6.283185307 / 12000)),
                        static_cast<float>(std::sin(i * 6.283185307 / 12000)), 0.0f);
        aiDisc.insert(aiDisc.end(), {0, i + 1, (i + 1) % 12000 + 1, -1});
    }
    const std::vector<CvxVector3D> avecFour = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<CvxVector3D> avecNaN = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {kNaN, 1, 0}};
    const int32_t kMin = std::numeric_limits<int32_t>::min(), kMax = std::numeric_limits<int32_t>::max();
    struct Case
    {
        const char* pszWhat;
        std::vector<int32_t> aiCoordIndex;
        const std::vector<CvxVector3D>* pavec;
        int32_t fConvex;
        int32_t cFacets;
        size_t cWarnings;
    };
    const std::vector<Case> cases = {
        {"index past the end", {0, 1, 2, -1, 0, 1, 4, -1, 0, 2, kMax}, &avecFour, 1, 1, 2},
        {"negative other than -1", {0, 1, 2, -1, 0, -2, 1, -1, kMin, 1, 2}, &avecFour, 1, 1, 2},
        {"empty CoordIndex", {}, &avecFour, 1, 0, 0},
        {"only ends", {-1, -1}, &avecFour, 1, 2, 0},
        {"faces of one and two vertices", {0, -1, 0, 1, -1, 0, 1, 2}, &avecFour, 1, 1, 2},
        {"100,000 vertices in one convex face", aiHuge, &avecCircle, 1, 1, 0},
        {"100,000 vertices in one non-convex face", aiHuge, &avecCircle, 0, 0, 1},
        {"NaN coordinates", {0, 1, 2, -1, 0, 2, 3}, &avecNaN, 1, 1, 1},
        {"NaN coordinates, non-convex", {0, 1, 2, 3}, &avecNaN, 0, 0, 1},
        {"non-convex face with an index out of range", {0, 1, 2, 9, -1, 0, 1, 2, 3}, &avecFour, 0, 2, 1},
        {"12,000 triangles at one vertex", aiDisc, &avecDisc, 1, 12000, 1},
    };
    for (const Case& c : cases)
    {
        NewEntity();
        CvxCore::arcError().Reset();
        SupplyVertices(*c.pavec);
        Set* pSet = MakeSet(c.aiCoordIndex);
        SetInt(*pSet, Set::kPropConvex, c.fConvex);
        SetFloat(*pSet, Set::kPropCreaseAngle, 60.0f);
        pSet->Build();
        EXPECT_EQ(pSet->NumOFacets(nullptr), c.cFacets) << c.pszWhat;
        EXPECT_EQ(ErrorMessages().size(), c.cWarnings) << c.pszWhat;
        ExpectEverythingInRange(*pSet, static_cast<int32_t>(c.pavec->size()));
    }
}

TEST_F(FaceSet, SuppliedIndicesOutOfRangeLeaveTheFaceWithoutThatListAndAWarning)
{
    SupplyVertices(kCube);
    SupplyTexCoords({{0, 0, 0}, {1, 0, 0}});
    SupplyColors(2);
    Set* pSet = MakeSet({0, 1, 3, -1, 1, 0, 1});
    SetList(*pSet, Set::kPropTexCoordIndex, {0, 1, 2, -1, 1, 0, 1});
    pSet->Build();
    EXPECT_EQ(TexCoords(*pSet, 0), std::vector<int32_t>{});
    EXPECT_EQ(TexCoords(*pSet, 1), (std::vector<int32_t>{1, 0, 1}));
    // Colours by CoordIndex: vertex 3 has no colour.
    EXPECT_EQ(Colors(*pSet, 0), std::vector<int32_t>{});
    EXPECT_EQ(Colors(*pSet, 1), (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(ErrorMessages().size(), 2u);
}

TEST_F(FaceSet, ManyBadFacesListABoundedNumberOfWarnings)
{
    SupplyVertices(kCube);
    std::vector<int32_t> ai;
    for (int32_t i = 0; i < 1000; ++i)
        ai.insert(ai.end(), {0, 1, 99, -1});
    MakeSet(ai)->Build();
    const std::vector<std::string> astr = ErrorMessages();
    ASSERT_EQ(astr.size(), static_cast<size_t>(CvxBuildWarnings::kMaxListed) + 1);
    EXPECT_NE(astr.back().find("936 more"), std::string::npos) << astr.back();
}

} // namespace
} // namespace Quillomere::Test
