// Tests of the elevation grid: its points and triangles, the normals, texture coordinates and colour indices
// it generates or takes from its entity's sibling attributes, what it does for VRML97's ccw, solid and
// colorPerVertex, its bounds on what a file may ask for, its properties, copies and how it is evaluated.
#include "ShapeGen/tests/shape_fixture.h"

#include "Core/interfaces/geominterfaces.h"
#include "Core/model/renumber.h"
#include "Core/script/executor.h"
#include "ShapeGen/box.h"
#include "ShapeGen/elevationgrid.h"
#include "ShapeGen/evaluated.h"
#include "support/errors.h"

#include <algorithm>
#include <cmath>

namespace Quillomere::Test
{
namespace
{

using Grid = CvxAttrElevationGrid;

const char* const kNormalsPath = "Attributes/Geometry/Normals/Simple";
const char* const kTexCoordsPath = "Attributes/Geometry/TexCoords/Simple";
const char* const kColorsPath = "Attributes/Geometry/Colors/Standard";

const CvxVector3D kUp(0.0f, 1.0f, 0.0f);

// The tests run with the geometry attribute module loaded, whose attributes the grid writes and reads.
class ElevationGrid : public ShapeTest
{
protected:
    static void SetUpTestSuite() { s_pModule = std::make_unique<CvxGeometryModule>(); }
    static void TearDownTestSuite() { s_pModule.reset(); }

    // A grid of X x Z points with the heights given, on the fixture's entity; not evaluated yet.
    Grid* MakeGrid(int32_t cX, int32_t cZ, const std::vector<float>& afHeights = {})
    {
        auto* pGrid = new Grid(m_pEntity);
        SetInt(*pGrid, Grid::kPropXDimension, cX);
        SetInt(*pGrid, Grid::kPropZDimension, cZ);
        SetHeights(*pGrid, afHeights);
        return pGrid;
    }
    static void SetHeights(Grid& grid, const std::vector<float>& afHeights)
    {
        for (size_t i = 0; i < afHeights.size(); ++i)
            grid.SetImmediatePropertyValue(CvxPropertyValueFloat(afHeights[i]),
                                           {Grid::kPropHeight, static_cast<int32_t>(i)});
    }

    // The entity's attribute of the type registered at the path, or null.
    CvxAttribute* Sibling(const char* pszPath) const
    {
        CvxAttributeDescription* pDescription = Description(pszPath);
        return pDescription != nullptr ? m_pEntity->FindAttributeType(pDescription->ID()) : nullptr;
    }
    std::vector<CvxVector3D> SiblingNormals() const
    {
        CvxAttribute* p = Sibling(kNormalsPath);
        return p != nullptr ? Vectors(CvxAttributeInterface<CvxNormalInterface>::Resolve(p)->Normals(
                                  CvxContiguousArray<CvxVector3D>(), nullptr))
                            : std::vector<CvxVector3D>();
    }
    std::vector<CvxVector3D> SiblingTexCoords() const
    {
        CvxAttribute* p = Sibling(kTexCoordsPath);
        return p != nullptr
                   ? Vectors(CvxAttributeInterface<CvxTexCoordInterface>::Resolve(p)->Coordinates(nullptr))
                   : std::vector<CvxVector3D>();
    }
    // Normals as a file supplies them: a normals attribute of the entity, written by name.
    void SupplyNormals(const std::vector<CvxVector3D>& avec)
    {
        CvxAttribute* p = Sibling(kNormalsPath);
        if (p == nullptr)
            p = Description(kNormalsPath)->Create(m_pEntity);
        p->SetNamedPropertyValue(CvxString("NumNormals"),
                                 CvxPropertyValueInt(static_cast<int32_t>(avec.size())));
        for (size_t i = 0; i < avec.size(); ++i)
            p->SetNamedPropertyValue(CvxString(("Normal[" + std::to_string(i) + "]").c_str()),
                                     CvxPropertyValueVector3D(avec[i]));
    }
    // A colour attribute of the entity with n (empty) colours: the grid only counts them.
    void SupplyColors(int32_t n)
    {
        CvxAttribute* p = Sibling(kColorsPath);
        if (p == nullptr)
            p = Description(kColorsPath)->Create(m_pEntity);
        p->SetNamedPropertyValue(CvxString("NumColors"), CvxPropertyValueInt(n));
    }

    static std::vector<int32_t> Colors(CvxFacetInterface& f, int32_t h)
    {
        return Ints(f.OColors(h, nullptr), f.NumOVertices(h, nullptr));
    }
    // The normal that facet h uses at its corner k.
    CvxVector3D CornerNormal(Grid& grid, int32_t h, int32_t k) const
    {
        return SiblingNormals().at(grid.ONormals(h, nullptr)[k]);
    }

    static inline std::unique_ptr<CvxGeometryModule> s_pModule;
};

// ---- points, triangles and what is generated for them
// ------------------------------------------------------

TEST_F(ElevationGrid, AFlatTwoByTwoGridGetsTwoTrianglesAndNewNormalsAndTexCoordSiblings)
{
    ASSERT_EQ(Sibling(kNormalsPath), nullptr);
    Grid* pGrid = MakeGrid(2, 2, {0, 0, 0, 0});
    pGrid->Evaluate();

    EXPECT_EQ(Vectors(pGrid->Vertices(nullptr)),
              (std::vector<CvxVector3D>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}));
    ASSERT_EQ(pGrid->NumOFacets(nullptr), 2);
    EXPECT_EQ(Vertices(*pGrid, 0), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(Vertices(*pGrid, 1), (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(Normals(*pGrid, 0), (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(Normals(*pGrid, 1), (std::vector<int32_t>{1, 1, 1}));
    for (int32_t h = 0; h < 2; ++h)
    {
        EXPECT_EQ(TexCoords(*pGrid, h), Vertices(*pGrid, h)) << h;
        EXPECT_EQ(pGrid->OColors(h, nullptr), nullptr) << h;
        EXPECT_EQ(pGrid->OFacets(nullptr).At(h).fFlags(), 0) << h;
        EXPECT_EQ(pGrid->OActivationTag(h, nullptr), h);
        EXPECT_EQ(pGrid->OFacets(nullptr).At(h).Normal(pGrid->Vertices(nullptr)), kUp) << h;
    }

    ASSERT_NE(Sibling(kNormalsPath), nullptr);
    EXPECT_EQ(SiblingNormals(), (std::vector<CvxVector3D>{kUp, kUp}));
    EXPECT_EQ(SiblingTexCoords(), (std::vector<CvxVector3D>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
}

TEST_F(ElevationGrid, PointsAreRunningSumsOfTheSpacingsAndMissingHeightsAreZero)
{
    Grid* pGrid = MakeGrid(3, 2, {5, 6});
    SetFloat(*pGrid, Grid::kPropXSpacing, 0.1f);
    SetFloat(*pGrid, Grid::kPropZSpacing, 2.0f);
    pGrid->Evaluate();
    const float x2 = 0.1f + 0.1f;
    EXPECT_EQ(
        Vectors(pGrid->Vertices(nullptr)),
        (std::vector<CvxVector3D>{{0, 5, 0}, {0.1f, 6, 0}, {x2, 0, 0}, {0, 0, 2}, {0.1f, 0, 2}, {x2, 0, 2}}));
    // Square k gives the triangles 2k and 2k + 1 from its corner a and the corner b below it.
    EXPECT_EQ(Vertices(*pGrid, 2), (std::vector<int32_t>{1, 4, 2}));
    EXPECT_EQ(Vertices(*pGrid, 3), (std::vector<int32_t>{4, 5, 2}));
}

TEST_F(ElevationGrid, ACreaseAngleGivesEachCornerItsOwnNormal)
{
    Grid* pGrid = MakeGrid(2, 2, {0, 0, 0, 0});
    SetFloat(*pGrid, Grid::kPropCreaseAngle, 30.0f);
    pGrid->Evaluate();
    EXPECT_EQ(SiblingNormals(), std::vector<CvxVector3D>(6, kUp));
    EXPECT_EQ(Normals(*pGrid, 0), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Normals(*pGrid, 1), (std::vector<int32_t>{3, 4, 5}));
}

TEST_F(ElevationGrid, CornersSmoothOverGentleSlopesButNotOverARidgeThatFacesAway)
{
    // A ridge along column 1 whose flanks face almost opposite ways (80 degrees each side): their normals'
    // dot product is about -0.95, so a crease of 30 degrees keeps them apart. The ridge rises a little in its
    // last row, a bend well within the crease.
    Grid* pGrid = MakeGrid(3, 3, {0, 6, 0, 0, 6, 0, 0, 6.1f, 0});
    SetFloat(*pGrid, Grid::kPropCreaseAngle, 30.0f);
    pGrid->Evaluate();
    const CvxContiguousArray<CvxFacet>& afac = pGrid->OFacets(nullptr);
    int32_t cBlended = 0;
    for (int32_t h = 0; h < afac.Count(); ++h)
    {
        const CvxVector3D vecFacet = afac.At(h).Normal(pGrid->Vertices(nullptr));
        for (int32_t k = 0; k < 3; ++k)
        {
            const CvxVector3D vecCorner = CornerNormal(*pGrid, h, k);
            // Never blended across the ridge: the corner keeps its flank's side.
            EXPECT_GT(vecCorner.x() * vecFacet.x(), 0.8f) << h << " " << k << " " << Text(vecCorner);
            cBlended += (vecCorner - vecFacet).Magnitude() > 1e-3f ? 1 : 0;
        }
    }
    EXPECT_GT(cBlended, 0) << "the bend along the ridge blends the corners next to it";
}

TEST_F(ElevationGrid, ASingleRowOrColumnHasPointsButNoTrianglesAndItsTexCoordsStayInRange)
{
    struct Case
    {
        int32_t cX, cZ;
        std::vector<CvxVector3D> texCoords;
    };
    const Case cases[] = {
        {3, 1, {{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}}},
        {1, 2, {{0, 0, 0}, {0, 1, 0}}},
        {1, 1, {{0, 0, 0}}},
    };
    for (const Case& c : cases)
    {
        NewEntity();
        Grid* pGrid = MakeGrid(c.cX, c.cZ);
        pGrid->Evaluate();
        EXPECT_EQ(pGrid->Vertices(nullptr).Count(), c.cX * c.cZ) << c.cX << "x" << c.cZ;
        EXPECT_EQ(pGrid->NumOFacets(nullptr), 0) << c.cX << "x" << c.cZ;
        EXPECT_EQ(SiblingTexCoords(), c.texCoords) << c.cX << "x" << c.cZ;
    }
}

TEST_F(ElevationGrid, NoRowsOrNoColumnsLeaveThePreviousGeometry)
{
    Grid* pGrid = MakeGrid(2, 2, {0, 0, 0, 0});
    pGrid->Evaluate();
    const std::vector<CvxVector3D> avecBefore = Vectors(pGrid->Vertices(nullptr));
    for (const auto& [cX, cZ] : {std::pair{0, 2}, std::pair{2, 0}, std::pair{-3, 2}, std::pair{2, INT32_MIN}})
    {
        SetInt(*pGrid, Grid::kPropXDimension, cX);
        SetInt(*pGrid, Grid::kPropZDimension, cZ);
        pGrid->Evaluate();
        EXPECT_EQ(Vectors(pGrid->Vertices(nullptr)), avecBefore) << cX << "x" << cZ;
        EXPECT_EQ(pGrid->NumOFacets(nullptr), 2) << cX << "x" << cZ;
    }
}

// ---- regeneration and supplied siblings -------------------------------------------------------------------

TEST_F(ElevationGrid, GeneratedNormalsAndTexCoordsAreGeneratedAgainNotReadBackAsSupplied)
{
    Grid* pGrid = MakeGrid(2, 2, {0, 0, 0, 0});
    pGrid->Evaluate();
    SetHeights(*pGrid, {0, 0, 1, 1});
    pGrid->Evaluate();
    const std::vector<CvxVector3D> avecNormals = SiblingNormals();
    ASSERT_EQ(avecNormals.size(), 2u);
    for (int32_t i = 0; i < 2; ++i)
        ExpectNear(avecNormals[i], CvxVector3D(0, 0.70710677f, -0.70710677f), "normal " + std::to_string(i));
    EXPECT_EQ(Normals(*pGrid, 1), (std::vector<int32_t>{1, 1, 1}));

    // A third column: the texture coordinates follow instead of staying the four of the first grid.
    SetInt(*pGrid, Grid::kPropXDimension, 3);
    SetHeights(*pGrid, {0, 0, 0, 0, 0, 0});
    pGrid->Evaluate();
    EXPECT_EQ(
        SiblingTexCoords(),
        (std::vector<CvxVector3D>{{0, 0, 0}, {0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0.5f, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(SiblingNormals(), std::vector<CvxVector3D>(4, kUp));
}

TEST_F(ElevationGrid, NormalsWrittenAfterAnEvaluationAreSuppliedAndKept)
{
    Grid* pGrid = MakeGrid(2, 2, {0, 0, 0, 0});
    pGrid->Evaluate();
    const CvxVector3D vecTilted(0.6f, 0.8f, 0.0f);
    SupplyNormals({vecTilted, kUp, kUp, vecTilted});
    SetHeights(*pGrid, {0, 0, 1, 1});
    pGrid->Evaluate();
    EXPECT_EQ(SiblingNormals(), (std::vector<CvxVector3D>{vecTilted, kUp, kUp, vecTilted}));
    // Per vertex, as the normals are indexed by default.
    EXPECT_EQ(Normals(*pGrid, 0), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(Normals(*pGrid, 1), (std::vector<int32_t>{2, 3, 1}));
}

TEST_F(ElevationGrid, SuppliedNormalsAreIndexedPerVertexOrPerSquareAndAlwaysInsideTheirCount)
{
    struct Case
    {
        int32_t fNormalPerVertex;
        int32_t cNormals;
        // The normal indices of triangles 0, 1, 6 and 7 of a 3 x 3 grid.
        std::vector<std::vector<int32_t>> expected;
    };
    const Case cases[] = {
        {0, 4, {{0, 0, 0}, {0, 0, 0}, {3, 3, 3}, {3, 3, 3}}},
        {1, 9, {{0, 3, 1}, {3, 4, 1}, {4, 7, 5}, {7, 8, 5}}},
        // Too few for their indexing: the last normal stands in for the missing ones.
        {1, 4, {{0, 3, 1}, {3, 3, 1}, {3, 3, 3}, {3, 3, 3}}},
        {0, 2, {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}}},
    };
    for (const Case& c : cases)
    {
        NewEntity();
        std::vector<CvxVector3D> avec(c.cNormals, kUp);
        SupplyNormals(avec);
        Grid* pGrid = MakeGrid(3, 3);
        SetInt(*pGrid, Grid::kPropNormalPerVertex, c.fNormalPerVertex);
        pGrid->Evaluate();
        const int32_t ah[] = {0, 1, 6, 7};
        for (int32_t k = 0; k < 4; ++k)
            EXPECT_EQ(Normals(*pGrid, ah[k]), c.expected[k])
                << c.fNormalPerVertex << " " << c.cNormals << " " << k;
        for (int32_t h = 0; h < pGrid->NumOFacets(nullptr); ++h)
            for (int32_t n : Normals(*pGrid, h))
                EXPECT_LT(n, c.cNormals) << h;
        EXPECT_EQ(SiblingNormals(), avec);
    }
}

TEST_F(ElevationGrid, SuppliedTexCoordsAreKeptAndIndexedInsideTheirCount)
{
    CvxAttribute* pTexCoords = Description(kTexCoordsPath)->Create(m_pEntity);
    const std::vector<CvxVector3D> avec = {{0.5f, 0.5f, 0}, {0.25f, 0.75f, 0}};
    pTexCoords->SetNamedPropertyValue(CvxString("NumCoordinates"), CvxPropertyValueInt(2));
    for (int32_t i = 0; i < 2; ++i)
        pTexCoords->SetNamedPropertyValue(CvxString(("TexCoord[" + std::to_string(i) + "]").c_str()),
                                          CvxPropertyValueVector3D(avec[i]));
    Grid* pGrid = MakeGrid(2, 2);
    pGrid->Evaluate();
    EXPECT_EQ(SiblingTexCoords(), avec);
    EXPECT_EQ(TexCoords(*pGrid, 0), (std::vector<int32_t>{0, 1, 1}));
    EXPECT_EQ(TexCoords(*pGrid, 1), (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(ElevationGrid, AnEmptyNormalsAttributeIsFilledAndThenRegenerated)
{
    SupplyNormals({});
    Grid* pGrid = MakeGrid(2, 2, {0, 0, 0, 0});
    pGrid->Evaluate();
    EXPECT_EQ(SiblingNormals(), (std::vector<CvxVector3D>{kUp, kUp}));
    SetHeights(*pGrid, {0, 0, 1, 1});
    pGrid->Evaluate();
    EXPECT_NE(SiblingNormals()[0], kUp);
}

// ---- VRML97's colorPerVertex, ccw and solid ---------------------------------------------------------------

TEST_F(ElevationGrid, ColoursGoPerVertexOrPerSquareWhenThereAreEnough)
{
    struct Case
    {
        int32_t fColorPerVertex;
        int32_t cColors;
        // The colour indices of triangles 0, 1 and 7 of a 3 x 3 grid; empty for none.
        std::vector<std::vector<int32_t>> expected;
    };
    const Case cases[] = {
        {0, 4, {{0, 0, 0}, {0, 0, 0}, {3, 3, 3}}},
        {0, 5, {{0, 0, 0}, {0, 0, 0}, {3, 3, 3}}},
        {0, 3, {{}, {}, {}}},
        {1, 9, {{0, 3, 1}, {3, 4, 1}, {7, 8, 5}}},
        {1, 12, {{0, 3, 1}, {3, 4, 1}, {7, 8, 5}}},
        {1, 8, {{}, {}, {}}},
        {-1, 4, {{0, 0, 0}, {0, 0, 0}, {3, 3, 3}}},
    };
    for (const Case& c : cases)
    {
        NewEntity();
        SupplyColors(c.cColors);
        Grid* pGrid = MakeGrid(3, 3);
        SetInt(*pGrid, Grid::kPropColorPerVertex, c.fColorPerVertex);
        pGrid->Evaluate();
        const int32_t ah[] = {0, 1, 7};
        for (int32_t k = 0; k < 3; ++k)
        {
            EXPECT_EQ(Colors(*pGrid, ah[k]), c.expected[k])
                << c.fColorPerVertex << " " << c.cColors << " " << k;
            EXPECT_EQ(Ints(pGrid->GetColors(ah[k], 2, nullptr), 3), c.expected[k]) << c.cColors;
        }
    }
}

TEST_F(ElevationGrid, ClockwiseReversesEveryTriangleWithItsListsAndNegatesTheNormals)
{
    for (float fCrease : {0.0f, 30.0f})
    {
        NewEntity();
        SupplyColors(4);
        Grid* pGrid = MakeGrid(2, 2, {0, 0, 0, 0});
        SetInt(*pGrid, Grid::kPropCcw, 0);
        SetFloat(*pGrid, Grid::kPropCreaseAngle, fCrease);
        pGrid->Evaluate();
        const CvxVector3D vecDown(0.0f, -1.0f, 0.0f);
        EXPECT_EQ(SiblingNormals(), std::vector<CvxVector3D>(fCrease != 0.0f ? 6 : 2, vecDown)) << fCrease;
        EXPECT_EQ(Vertices(*pGrid, 0), (std::vector<int32_t>{1, 2, 0})) << fCrease;
        EXPECT_EQ(Vertices(*pGrid, 1), (std::vector<int32_t>{1, 3, 2})) << fCrease;
        for (int32_t h = 0; h < 2; ++h)
        {
            EXPECT_EQ(TexCoords(*pGrid, h), Vertices(*pGrid, h)) << fCrease;
            EXPECT_EQ(Colors(*pGrid, h), Vertices(*pGrid, h)) << fCrease;
            EXPECT_EQ(pGrid->OFacets(nullptr).At(h).Normal(pGrid->Vertices(nullptr)), vecDown) << fCrease;
        }
        if (fCrease != 0.0f)
        {
            EXPECT_EQ(Normals(*pGrid, 0), (std::vector<int32_t>{2, 1, 0}));
        }
    }
}

TEST_F(ElevationGrid, AGridThatIsNotSolidFlagsEveryTriangleAsTwoSided)
{
    Grid* pGrid = MakeGrid(3, 2);
    SetInt(*pGrid, Grid::kPropSolid, 0);
    pGrid->Evaluate();
    ASSERT_EQ(pGrid->NumOFacets(nullptr), 4);
    for (int32_t h = 0; h < 4; ++h)
        EXPECT_EQ(pGrid->OFacets(nullptr).At(h).fFlags(), Grid::kFlagTwoSided) << h;
    SetInt(*pGrid, Grid::kPropSolid, 1);
    pGrid->Evaluate();
    for (int32_t h = 0; h < 4; ++h)
        EXPECT_EQ(pGrid->OFacets(nullptr).At(h).fFlags(), 0) << h;
}

// ---- bounds -----------------------------------------------------------------------------------------------

TEST_F(ElevationGrid, AGridPastTheElementCapIsLeftEmptyWithAWarning)
{
    struct Case
    {
        int32_t cX, cZ;
        float fCrease;
    };
    // Points, triangles, or the three normals per triangle a crease angle makes.
    const Case cases[] = {{100000, 100000, 0}, {INT32_MAX, 2, 0}, {2, INT32_MAX, 0}, {1700, 1700, 30}};
    for (const Case& c : cases)
    {
        NewEntity();
        Grid* pGrid = MakeGrid(2, 2);
        pGrid->Evaluate();
        const size_t cBefore = ErrorMessages().size();
        SetInt(*pGrid, Grid::kPropXDimension, c.cX);
        SetInt(*pGrid, Grid::kPropZDimension, c.cZ);
        SetFloat(*pGrid, Grid::kPropCreaseAngle, c.fCrease);
        pGrid->Evaluate();
        EXPECT_EQ(pGrid->Vertices(nullptr).Count(), 0) << c.cX << "x" << c.cZ;
        EXPECT_EQ(pGrid->NumOFacets(nullptr), 0) << c.cX << "x" << c.cZ;
        const std::vector<std::string> astr = ErrorMessages();
        ASSERT_EQ(astr.size(), cBefore + 1) << c.cX << "x" << c.cZ;
        EXPECT_NE(astr.back().find("the grid is left empty"), std::string::npos) << astr.back();
        EXPECT_EQ(ErrorCodes().back(), kShapeWarning);
    }
}

TEST_F(ElevationGrid, ArrayPropertiesGrowToAnIndexButRefuseCountsAndIndicesPastTheCap)
{
    Grid* pGrid = MakeGrid(2, 2);
    const auto Get = [&](int32_t id, int32_t i)
    {
        CvxPropertyValueInt value(12345);
        pGrid->GetImmediatePropertyValue(&value, {id, i});
        return value.Int();
    };
    const auto Set = [&](int32_t id, int32_t i, int32_t v) {
        pGrid->SetImmediatePropertyValue(CvxPropertyValueInt(v), {id, i});
    };

    Set(Grid::kPropMaterial, 4, 7);
    EXPECT_EQ(Get(Grid::kPropMaterial, -1), 5);
    EXPECT_EQ(GetInt(*pGrid, Grid::kPropNumMaterials), 5);
    EXPECT_EQ(Get(Grid::kPropMaterial, 4), 7);
    EXPECT_EQ(Get(Grid::kPropMaterial, 2), 0);
    EXPECT_EQ(Get(Grid::kPropMaterial, 5), -1);
    EXPECT_EQ(Get(Grid::kPropMaterial, -2), -1);
    // A count cuts or grows; what it gains reads 0, not what a cut left behind.
    Set(Grid::kPropMaterial, -1, 2);
    Set(Grid::kPropMaterial, -1, 6);
    EXPECT_EQ(Get(Grid::kPropMaterial, 4), 0);
    Set(Grid::kPropMaterial, -5, 9);
    EXPECT_EQ(GetInt(*pGrid, Grid::kPropNumMaterials), 6);
    SetInt(*pGrid, Grid::kPropNumHeights, 3);
    CvxPropertyValueFloat height(1.0f);
    pGrid->GetImmediatePropertyValue(&height, {Grid::kPropHeight, 2});
    EXPECT_EQ(height.Float(), 0.0f);
    EXPECT_EQ(Get(Grid::kPropHeight, -1), 3);

    for (int32_t id : {Grid::kPropMaterial, Grid::kPropHeight})
    {
        EXPECT_THROW(Set(id, kMaxElements, 1), XvxPropertyValueIndex) << id;
        EXPECT_THROW(Set(id, INT32_MAX, 1), XvxPropertyValueIndex) << id;
        EXPECT_THROW(Set(id, -1, kMaxElements + 1), XvxPropertyValueIndex) << id;
    }
    EXPECT_THROW(SetInt(*pGrid, Grid::kPropNumHeights, kMaxElements + 1), XvxPropertyValueIndex);
    EXPECT_THROW(SetInt(*pGrid, Grid::kPropNumMaterials, INT32_MAX), XvxPropertyValueIndex);
    EXPECT_EQ(GetInt(*pGrid, Grid::kPropNumHeights), 3);
}

// ---- the facet interface's materials ----------------------------------------------------------------------

TEST_F(ElevationGrid, EachTriangleTakesTheMaterialOfItsNumberAndZeroPastTheEntries)
{
    Grid* pGrid = MakeGrid(3, 2);
    for (int32_t f = 0; f < 2; ++f)
        pGrid->SetImmediatePropertyValue(CvxPropertyValueInt(10 + f), {Grid::kPropMaterial, f});
    pGrid->Evaluate();
    EXPECT_EQ(pGrid->OMaterialRef(0, nullptr), 10);
    EXPECT_EQ(pGrid->OMaterialRef(1, nullptr), 11);
    EXPECT_EQ(pGrid->OMaterialRef(2, nullptr), 0);
    EXPECT_EQ(pGrid->MaterialRef(1, 2, nullptr), 11);
    EXPECT_EQ(pGrid->MaterialRef(1, 1, nullptr), 0);
    EXPECT_EQ(pGrid->OMaterialRef(4, nullptr), 0);
}

// ---- properties, construction and copies ------------------------------------------------------------------

TEST_F(ElevationGrid, ScalarsReadBackAsTheirKindAndEveryWriteMovesTheStamp)
{
    auto* pGrid = static_cast<Grid*>(Description("Attributes/Geometry/ElevationGrid")->Create(m_pEntity));
    ASSERT_NE(pGrid, nullptr);
    EXPECT_EQ(m_pEntity->FindAttributeType(Grid::TypeID()), pGrid);
    struct Case
    {
        const char* pszName;
        int32_t iDefault;
        float fDefault;
    };
    const Case ints[] = {{"XDimension", 0, 0.0f},      {"ZDimension", 0, 0.0f}, {"ColorPerVertex", 1, 0.0f},
                         {"NormalPerVertex", 1, 0.0f}, {"ccw", 1, 0.0f},        {"Solid", 1, 0.0f}};
    const Case floats[] = {{"XSpacing", 0, 1.0f}, {"ZSpacing", 0, 1.0f}, {"CreaseAngle", 0, 0.0f}};
    for (const Case& c : ints)
    {
        CvxPropertyValueInt value(-7);
        pGrid->GetNamedPropertyValue(CvxString(c.pszName), &value);
        EXPECT_EQ(value.Int(), c.iDefault) << c.pszName;
        const uint32_t uBefore = pGrid->LastChange();
        pGrid->SetNamedPropertyValue(CvxString(c.pszName), CvxPropertyValueInt(42));
        pGrid->GetNamedPropertyValue(CvxString(c.pszName), &value);
        EXPECT_EQ(value.Int(), 42) << c.pszName;
        EXPECT_GT(pGrid->LastChange(), uBefore) << c.pszName;
    }
    for (const Case& c : floats)
    {
        CvxPropertyValueFloat value(-7.0f);
        pGrid->GetNamedPropertyValue(CvxString(c.pszName), &value);
        EXPECT_EQ(value.Float(), c.fDefault) << c.pszName;
        pGrid->SetNamedPropertyValue(CvxString(c.pszName), CvxPropertyValueFloat(2.5f));
        pGrid->GetNamedPropertyValue(CvxString(c.pszName), &value);
        EXPECT_EQ(value.Float(), 2.5f) << c.pszName;
    }
    pGrid->SetNamedPropertyValue(CvxString("Height[1]"), CvxPropertyValueFloat(3.5f));
    EXPECT_EQ(pGrid->afHeights().Count(), 2);
    EXPECT_EQ(pGrid->afHeights().At(1), 3.5f);
    // An ID the grid does not have goes to the attribute part, which refuses it.
    EXPECT_THROW(SetInt(*pGrid, 14, 1), XvxPropertyValueID);
}

TEST_F(ElevationGrid, TheGeneralConstructorCopiesItsArraysAndEvaluates)
{
    Grid::CvxHeights afHeights;
    for (int32_t i = 0; i < 4; ++i)
        afHeights[i] = static_cast<float>(i);
    Grid::CvxMaterials aiMaterials;
    aiMaterials[1] = 5;
    auto* pGrid = new Grid(m_pEntity, 2, 2, 2.0f, 1.0f, afHeights, 1, 1, 1, 0, 0.0f, aiMaterials);
    EXPECT_EQ(m_pEntity->FindAttributeType(Grid::TypeID()), pGrid);
    EXPECT_EQ(Vectors(pGrid->Vertices(nullptr)),
              (std::vector<CvxVector3D>{{0, 0, 0}, {2, 1, 0}, {0, 2, 1}, {2, 3, 1}}));
    EXPECT_EQ(pGrid->OMaterialRef(1, nullptr), 5);
    EXPECT_EQ(pGrid->OFacets(nullptr).At(0).fFlags(), Grid::kFlagTwoSided);
}

TEST_F(ElevationGrid, ACopyTakesEveryParameterAndBuildsItsOwnGeometryWhenFirstReadAndIsRecorded)
{
    Grid* pGrid = MakeGrid(2, 2, {1, 2, 3, 4});
    SetFloat(*pGrid, Grid::kPropCreaseAngle, 45.0f);
    pGrid->Evaluate();
    CvxRenumber renumber;
    auto* pCopy = static_cast<Grid*>(pGrid->Duplicate(renumber));
    EXPECT_EQ(pCopy->cX(), 2);
    EXPECT_EQ(pCopy->afHeights().At(3), 4.0f);
    CvxPropertyValueFloat crease(0.0f);
    pCopy->GetNamedPropertyValue(CvxString("CreaseAngle"), &crease);
    EXPECT_EQ(crease.Float(), 45.0f);
    EXPECT_TRUE(pCopy->IsBehind());
    EXPECT_EQ(pCopy->NumOFacets(nullptr), 2);
    EXPECT_EQ(Vectors(pCopy->Vertices(nullptr)), Vectors(pGrid->Vertices(nullptr)));
    EXPECT_NE(pCopy->Vertices(nullptr).Data(), pGrid->Vertices(nullptr).Data());
    EXPECT_FALSE(pCopy->IsBehind());
    int32_t idMapped = 0;
    EXPECT_EQ(renumber.RenumberAttributeID(pGrid->ID(), idMapped), 1);
    EXPECT_EQ(idMapped, pCopy->ID());
    delete pCopy;
}

TEST_F(ElevationGrid, ACopiedEntityRegeneratesTheNormalsItsGridGenerated)
{
    Grid* pGrid = MakeGrid(2, 2, {0, 0, 0, 0});
    pGrid->Evaluate();
    CvxRenumber renumber;
    CvxEntity* pCopy = m_pEntity->DuplicateEntity(renumber);
    pCopy->RenumberAll(renumber);
    pCopy->LinkLastChild(m_pWorld->pentRoot());
    auto* pCopiedGrid = static_cast<Grid*>(pCopy->FindAttributeType(Grid::TypeID()));
    ASSERT_NE(pCopiedGrid, nullptr);
    SetHeights(*pCopiedGrid, {0, 0, 1, 1});
    pCopiedGrid->Evaluate();

    CvxAttribute* pCopiedNormals = pCopy->FindAttributeType(Description(kNormalsPath)->ID());
    ASSERT_NE(pCopiedNormals, nullptr);
    const CvxContiguousArray<CvxVector3D>& avec =
        CvxAttributeInterface<CvxNormalInterface>::Resolve(pCopiedNormals)->Normals({}, nullptr);
    ASSERT_EQ(avec.Count(), 2);
    ExpectNear(avec.At(0), CvxVector3D(0, 0.70710677f, -0.70710677f), "copy");
    EXPECT_EQ(SiblingNormals(), (std::vector<CvxVector3D>{kUp, kUp}));
}

// ---- evaluation -------------------------------------------------------------------------------------------

TEST_F(ElevationGrid, TheScriptFunctionEvaluatesGridsAndLeavesEverythingElseAlone)
{
    Grid* pGrid = MakeGrid(2, 2);
    auto* pBox = new CvxAttrBox(m_pEntity);
    const uint32_t uBox = pBox->LastChange();
    for (const CvxAttributeID& id : {pBox->AttributeID(), CvxAttributeID(m_pWorld->ID(), 999999),
                                     CvxAttributeID(), pGrid->AttributeID()})
    {
        CvxExecutorState state(m_pWorld, nullptr);
        state.PushAttributeID(id);
        Grid::ScriptEvaluate(&state);
        EXPECT_EQ(state.StackTop(), 0u);
    }
    EXPECT_EQ(pBox->LastChange(), uBox);
    EXPECT_EQ(pGrid->NumOFacets(nullptr), 2);
}

// Reading or checking a world makes no grid: the first count of its facets (as the renderer asks), or the
// first read of its vertices (as a bounding box asks), builds it and the normals it generates.
TEST_F(ElevationGrid, InitialisingTheWorldBuildsNothingAndTheFirstReadBuildsTheGrid)
{
    for (const bool fCountFirst : {true, false})
    {
        Grid* pGrid = MakeGrid(3, 3);
        m_pWorld->Initialize();
        EXPECT_TRUE(pGrid->IsBehind());
        EXPECT_EQ(Sibling(kNormalsPath), nullptr);
        if (fCountFirst)
            EXPECT_EQ(pGrid->NumOFacets(nullptr), 8);
        else
            EXPECT_EQ(pGrid->Vertices(nullptr).Count(), 9);
        EXPECT_FALSE(pGrid->IsBehind());
        EXPECT_EQ(SiblingNormals().size(), 8u);
        EXPECT_EQ(pGrid->NumOFacets(nullptr), 8);
        NewEntity();
    }
}

// Without the geometry attribute module the grid still has its points and triangles, with no normal or
// texture-coordinate indices (there is nothing they could index).
class ElevationGridAlone : public ShapeTest
{
};

TEST_F(ElevationGridAlone, WithoutTheGeometryModuleTheTrianglesIndexOnlyTheirVertices)
{
    ASSERT_EQ(Description(kNormalsPath), nullptr);
    auto* pGrid = new Grid(m_pEntity);
    SetInt(*pGrid, Grid::kPropXDimension, 2);
    SetInt(*pGrid, Grid::kPropZDimension, 2);
    pGrid->Evaluate();
    ASSERT_EQ(pGrid->NumOFacets(nullptr), 2);
    EXPECT_EQ(Vertices(*pGrid, 0), (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(pGrid->ONormals(0, nullptr), nullptr);
    EXPECT_EQ(pGrid->OTexCoords(0, nullptr), nullptr);
}

} // namespace
} // namespace Quillomere::Test
