// Tests of the IndexedLineSet and PointSet attributes: segments and points as facets, their colours and
// material tables, hostile lists, and how they are built.
#include "VRMLNodes/tests/facets/facets_fixture.h"

#include "Core/model/renumber.h"
#include "Core/script/executor.h"

#include <limits>

namespace Quillomere::Test
{
namespace
{

using Lines = CvxAttrIndexedLineSet;
using Points = CvxAttrPointSet;

// Drives both attributes from outside: the fixture puts vertices and colours on an entity, a test
// writes the index lists as properties, and Build() turns them into facets. The results are read
// back through the facet queries, the material table and the logged warnings. The inputs and lists
// have to be in place before Build(), since it works from what it finds then. These five points
// give the line set tests valid vertex indices 0 to 4.
const std::vector<CvxVector3D> kFive = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};

class LineSet : public FacetsTest
{
protected:
    // Returns the line set unbuilt, so a test can still write colour properties before it calls
    // Build(). Vertices go onto the fixture's current entity, which is why tests that loop over
    // cases call NewEntity() first.
    Lines* MakeLines(const std::vector<int32_t>& aiCoordIndex)
    {
        SupplyVertices(kFive);
        auto* pLines = new Lines(m_pEntity);
        SetList(*pLines, Lines::kPropCoordIndex, aiCoordIndex);
        return pLines;
    }
};

using PointSet = FacetsTest;

TEST_F(LineSet, EachPolylineGivesItsSegmentsFromTheLastToTheFirst)
{
    Lines* pLines = MakeLines({0, 1, 2, -1, 3, 4});
    pLines->Build();
    // Polylines keep their list order, but the segments inside one are numbered backwards: 0, 1, 2
    // gives facet 0 = (1, 2) and facet 1 = (0, 1), and the second polyline follows as facet 2.
    EXPECT_EQ(AllVertices(*pLines), (std::vector<std::vector<int32_t>>{{1, 2}, {0, 1}, {3, 4}}));
    // Facet 2 lies in polyline 1, so the value 2 shows that the tag is the facet's number and not
    // the polyline's.
    EXPECT_EQ(pLines->OActivationTag(2, nullptr), 2);
    EXPECT_EQ(pLines->ONormals(0, nullptr), nullptr);
    EXPECT_EQ(pLines->OTexCoords(0, nullptr), nullptr);
}

TEST_F(LineSet, ColoursPerPolylineTakeOneMaterialPerColourClampedIntoTheTable)
{
    struct Case
    {
        std::vector<int32_t> aiColorIndex;
        std::vector<int32_t> aiExpected;
    };
    // Two polylines of two and one segments; ColorIndex entries outside the three materials are clamped.
    for (const Case& c : {Case{{}, {0, 0, 1}}, Case{{2, 1}, {2, 2, 1}}, Case{{7, -3}, {2, 2, 0}}})
    {
        // A new entity per case keeps the colours and material table of one case out of the next.
        NewEntity();
        SupplyColors(3);
        Lines* pLines = MakeLines({0, 1, 2, -1, 3, 4});
        SetInt(*pLines, Lines::kPropColorPerVertex, 0);
        SetList(*pLines, Lines::kPropColorIndex, c.aiColorIndex);
        pLines->Build();
        // One entry per segment, taken from its polyline. With no ColorIndex the polyline's number
        // serves, giving 0, 0, 1; with {7, -3} the 7 becomes 2, the last material, and -3 becomes
        // 0.
        EXPECT_EQ(Materials(*pLines), c.aiExpected);
        EXPECT_EQ(MaterialColors(), (std::vector<int32_t>{0, 1, 2}));
        // Colours per polyline travel through the material index, so the facet itself offers none.
        EXPECT_EQ(pLines->OColors(0, nullptr), nullptr);
    }
}

TEST_F(LineSet, ColoursPerVertexNeverReadPastAShortColorIndex)
{
    SupplyColors(3);
    Lines* pLines = MakeLines({0, 1, 2});
    SetList(*pLines, Lines::kPropColorIndex, {2, 1});
    pLines->Build();
    // Segment (1, 2) has no colour at position 2: it goes without colours; segment (0, 1) takes (2, 1).
    EXPECT_EQ(Colors(*pLines, 0), std::vector<int32_t>{});
    EXPECT_EQ(Colors(*pLines, 1), (std::vector<int32_t>{2, 1}));
    CvxPropertyValueInt value(0);
    // The count still reads 2 after the build: the short list was not padded to the three
    // coordinates.
    pLines->GetImmediatePropertyValue(&value, {Lines::kPropNumColorIndices});
    EXPECT_EQ(value.Int(), 2);
    EXPECT_EQ(Sibling(kMaterialsPath), nullptr);
}

TEST_F(LineSet, HostileListsDropTheBadSegmentsWithOneWarningPerPolyline)
{
    const int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case
    {
        const char* pszWhat;
        std::vector<int32_t> aiCoordIndex;
        std::vector<std::vector<int32_t>> aaiExpected;
        size_t cWarnings;
    };
    // Warnings count polylines, not segments: in the first case (1, 5) and (5, 2) both go but give
    // one warning. In the second, -5 does not end a polyline; it spoils (0, -5), while the lowest
    // int spoils the first segment of the other polyline, hence two. Too few vertices for a
    // segment is no error.
    const std::vector<Case> cases = {
        {"index past the end", {0, 1, 5, 2, -1, 3, 4}, {{0, 1}, {3, 4}}, 1},
        {"negative other than -1", {kMin, 1, 2, -1, 0, -5}, {{1, 2}}, 2},
        {"one vertex and empty polylines", {0, -1, -1, 3}, {}, 0},
        {"empty CoordIndex", {}, {}, 0},
    };
    for (const Case& c : cases)
    {
        NewEntity();
        // The log outlives the entity, so without the reset the counts would add up over the
        // cases.
        CvxCore::arcError().Reset();
        Lines* pLines = MakeLines(c.aiCoordIndex);
        pLines->Build();
        EXPECT_EQ(AllVertices(*pLines), c.aaiExpected) << c.pszWhat;
        EXPECT_EQ(ErrorMessages().size(), c.cWarnings) << c.pszWhat;
    }
}

TEST_F(LineSet, TheScriptEvaluationBuildsOnlyALineSetThatIsBehind)
{
    Lines* pLines = MakeLines({0, 1});
    for (int32_t i = 0; i < 2; ++i)
    {
        CvxExecutorState state(m_pWorld, nullptr);
        state.PushAttributeID(pLines->AttributeID());
        const uint32_t uBefore = pLines->LastChange();
        Lines::ScriptEvaluate(&state);
        // The first call finds an unbuilt set and moves the change stamp; the second finds it
        // current and must leave the stamp alone.
        EXPECT_EQ(pLines->LastChange() != uBefore, i == 0) << "call " << i;
    }
    EXPECT_EQ(pLines->NumOFacets(nullptr), 1);
}

TEST_F(PointSet, EachFinitePointIsAFacetAndTakesTheMaterialOfItsColour)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    SupplyVertices({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {kNaN, 0, 0}});
    SupplyColors(3);
    auto* pPoints = new Points(m_pEntity);
    pPoints->Build();
    EXPECT_EQ(AllVertices(*pPoints), (std::vector<std::vector<int32_t>>{{0}, {1}, {2}, {3}, {4}}));
    // Points 3 and 4 have no colour of their own and fall back to material 0, unlike the line set,
    // which clamps to the last one. The NaN point yields no facet and so no entry.
    EXPECT_EQ(Materials(*pPoints), (std::vector<int32_t>{0, 1, 2, 0, 0}));
    EXPECT_EQ(MaterialColors(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(ErrorMessages().size(), 1u);
}

TEST_F(PointSet, TheScriptEvaluationRebuildsEvenWhenNothingChanged)
{
    SupplyVertices({{0, 0, 0}, {1, 0, 0}});
    auto* pPoints = new Points(m_pEntity);
    // No Build() came before this: asking for the facet count builds a set that is behind.
    EXPECT_EQ(pPoints->NumOFacets(nullptr), 2);
    const uint32_t uBuilt = pPoints->LastChange();
    pPoints->Initialize();
    EXPECT_EQ(pPoints->NumOFacets(nullptr), 2);
    // Initialize() on a current set does not rebuild, so the later stamp below can come only from
    // the script evaluation.
    EXPECT_EQ(pPoints->LastChange(), uBuilt);
    CvxExecutorState state(m_pWorld, nullptr);
    state.PushAttributeID(pPoints->AttributeID());
    Points::ScriptEvaluate(&state);
    EXPECT_GT(pPoints->LastChange(), uBuilt);
    EXPECT_EQ(pPoints->NumOFacets(nullptr), 2);
}

TEST_F(PointSet, ACopyStartsUnbuiltAndKeepsTheTableItsOriginalMade)
{
    SupplyVertices({{0, 0, 0}, {1, 0, 0}});
    SupplyColors(2);
    auto* pPoints = new Points(m_pEntity);
    pPoints->Build();
    CvxRenumber renumber;
    std::unique_ptr<CvxAttribute> pCopy(pPoints->Duplicate(renumber));
    auto& copy = dynamic_cast<Points&>(*pCopy);
    // OuterFacets() reads the stored list without building, so it can show that the copy took no
    // facets along; NumOFacets() would have built them first.
    EXPECT_EQ(copy.OuterFacets().Count(), 0);
    EXPECT_TRUE(copy.IsBehind());
    // The copy is on the same entity; renumbered, it takes the table the original made as its own.
    copy.Renumber(renumber);
    copy.Build();
    EXPECT_EQ(Materials(copy), (std::vector<int32_t>{0, 1}));
}

TEST_F(PointSet, TheDescriptionsOfferTheFacetInterface)
{
    for (const char* pszWord : {"IndexedLineSet", "PointSet"})
    {
        CvxAttributeDescription* pDescription =
            Description((std::string("Attributes/Geometry/") + pszWord).c_str());
        ASSERT_NE(pDescription, nullptr) << pszWord;
        EXPECT_NE(CvxCore::Registry().Find(
                      CvxString((std::string("AttrInterfaces/Geometry/Facets/") + pszWord).c_str())),
                  nullptr);
        EXPECT_NE(CvxAttributeInterface<CvxFacetInterface>::Resolve(pDescription->Create(m_pEntity)),
                  nullptr);
    }
}

} // namespace
} // namespace Quillomere::Test
