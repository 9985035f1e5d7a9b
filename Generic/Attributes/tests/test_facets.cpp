// Tests of the facets attribute: its two lists through the facet interface and through property paths, the
// index lists that are written lazily, reads past the end, refused writes, and copies.
#include "Attributes/tests/geo_fixture.h"

namespace Quillomere::Test
{
namespace
{

// Writes facets through property paths with SetInt and reads them back through the facet
// interface, or with GetInt on the same paths. A path runs from a list, to a facet index, to a
// sub-property, to an element; -1 in place of an index names the length of that list. SetUp gives
// every test a new, empty attribute on the fixture's entity, so no test depends on another's
// writes.
class Facets : public GeometryTest
{
protected:
    // The base SetUp has to run first because the attribute is constructed on m_pEntity. The
    // fixture keeps a raw pointer and does not delete it.
    void SetUp() override
    {
        GeometryTest::SetUp();
        m_pFacets = new CvxAttrFacets(m_pEntity);
    }
    CvxFacetInterface& Interface() { return *m_pFacets; }

    CvxAttrFacets* m_pFacets = nullptr;
};

constexpr int32_t kO = CvxAttrFacets::kPropOFacet;
constexpr int32_t kI = CvxAttrFacets::kPropIFacet;

TEST_F(Facets, ANewAttributeHasTwoEmptyListsAndKindOneIsTheIList)
{
    for (const int32_t iKind : {0, 1, 2, 5, -1})
        EXPECT_EQ(Interface().NumFacets(iKind, nullptr), 0) << iKind;
    // The length has two spellings, a count property and the path {list, -1}. Each list is written
    // with one and read back below with the other.
    SetInt(*m_pFacets, {CvxAttrFacets::kPropNumIFacets}, 2);
    SetInt(*m_pFacets, {kO, -1}, 3);
    for (const int32_t iKind : {0, 2, 5, -1})
        EXPECT_EQ(Interface().NumFacets(iKind, nullptr), 3) << iKind;
    EXPECT_EQ(Interface().NumFacets(1, nullptr), 2);
    EXPECT_EQ(Interface().NumIFacets(nullptr), 2);
    EXPECT_EQ(GetInt(*m_pFacets, {CvxAttrFacets::kPropNumOFacets}), 3);
    EXPECT_EQ(GetInt(*m_pFacets, {kI, -1}), 2);
}

TEST_F(Facets, OptionalListsStayEmptyUntilWrittenThenTakeTheVertexCount)
{
    SetInt(*m_pFacets, {CvxAttrFacets::kPropNumOFacets}, 3);
    // The vertex count creates the vertex list alone. Normals, colours and texture coordinates
    // stay null, and their lengths read 0 although the facet has 4 vertices.
    SetInt(*m_pFacets, {kO, 1, CvxAttrFacets::kPropNumVertices}, 4);
    EXPECT_EQ(Interface().NumVertices(1, 2, nullptr), 4);
    EXPECT_NE(Interface().GetVertices(1, 2, nullptr), nullptr);
    EXPECT_EQ(Interface().GetNormals(1, 2, nullptr), nullptr);
    EXPECT_EQ(Interface().OTexCoords(1, nullptr), nullptr);
    EXPECT_EQ(GetInt(*m_pFacets, {kO, 1, CvxAttrFacets::kPropNormalNum, -1}), 0);
    EXPECT_EQ(GetInt(*m_pFacets, {kO, 1, CvxAttrFacets::kPropNormalNum, 2}), 0);

    // Writing one element creates the whole list at the vertex count: 4 entries, all 0 except the
    // 7 at index 2.
    SetInt(*m_pFacets, {kO, 1, CvxAttrFacets::kPropNormalNum, 2}, 7);
    EXPECT_EQ(Ints(Interface().GetNormals(1, 0, nullptr), 4), (std::vector<int32_t>{0, 0, 7, 0}));
    EXPECT_EQ(GetInt(*m_pFacets, {kO, 1, CvxAttrFacets::kPropNormalNum, -1}), 4);
    EXPECT_EQ(Interface().GetColors(1, 0, nullptr), nullptr);

    // Giving a list's length first sizes it and moves the vertex count with it.
    SetInt(*m_pFacets, {kO, 1, CvxAttrFacets::kPropColorNum, -1}, 5);
    // The colour length of 5 raises the vertex count from 4 to 5 and takes the existing normals
    // along. The texture coordinates were never written, so their length stays 0.
    EXPECT_EQ(Interface().NumVertices(1, 0, nullptr), 5);
    EXPECT_EQ(GetInt(*m_pFacets, {kO, 1, CvxAttrFacets::kPropColorNum, -1}), 5);
    EXPECT_EQ(GetInt(*m_pFacets, {kO, 1, CvxAttrFacets::kPropNormalNum, -1}), 5);
    EXPECT_EQ(GetInt(*m_pFacets, {kO, 1, CvxAttrFacets::kPropTexcoordNum, -1}), 0);
}

TEST_F(Facets, ReadsPastAnIndexListAreZeroAndWritesPastTheVertexCountAreRefused)
{
    SetInt(*m_pFacets, {kO, -1}, 1);
    SetInt(*m_pFacets, {kO, 0, CvxAttrFacets::kPropVertexNum, -1}, 3);
    for (int32_t e = 0; e < 3; ++e)
        SetInt(*m_pFacets, {kO, 0, CvxAttrFacets::kPropVertexNum, e}, 10 + e);
    struct Row
    {
        int32_t idSub;
        int32_t e;
    };
    // With 3 vertices the valid elements are 0 to 2. The rows try the first index past the end,
    // far larger ones, and negatives other than -1, which would name the length.
    const Row aWrites[] = {
        {CvxAttrFacets::kPropVertexNum, 3},         {CvxAttrFacets::kPropVertexNum, 100},
        {CvxAttrFacets::kPropVertexNum, -2},        {CvxAttrFacets::kPropNormalNum, 3},
        {CvxAttrFacets::kPropTexcoordNum, 1 << 30}, {CvxAttrFacets::kPropColorNum, -5},
    };
    for (const Row& row : aWrites)
        SetInt(*m_pFacets, {kO, 0, row.idSub, row.e}, 99);
    EXPECT_EQ(Ints(Interface().OVertices(0, nullptr), 3), (std::vector<int32_t>{10, 11, 12}));
    EXPECT_EQ(Interface().NumOVertices(0, nullptr), 3);
    // A refused write must not create the optional list as a side effect.
    EXPECT_EQ(Interface().ONormals(0, nullptr), nullptr);
    EXPECT_EQ(Interface().OColors(0, nullptr), nullptr);

    for (const int32_t e : {3, 50, 1 << 30})
        EXPECT_EQ(GetInt(*m_pFacets, {kO, 0, CvxAttrFacets::kPropVertexNum, e}), 0) << e;
    EXPECT_EQ(Interface().NumOVertices(0, nullptr), 3);
}

TEST_F(Facets, FacetIndicesOutsideAListDoNothing)
{
    SetInt(*m_pFacets, {kI, -1}, 2);
    // With two facets, 5 and -3 both miss the list. The property read of facet 5 gives -12345,
    // whereas the interface answers 0 or null.
    SetInt(*m_pFacets, {kI, 5, CvxAttrFacets::kPropMaterial}, 3);
    SetInt(*m_pFacets, {kI, -3, CvxAttrFacets::kPropMaterial}, 3);
    EXPECT_EQ(GetInt(*m_pFacets, {kI, 5, CvxAttrFacets::kPropMaterial}), -12345);
    EXPECT_EQ(Interface().IMaterialRef(0, nullptr), 0);
    EXPECT_EQ(Interface().IMaterialRef(2, nullptr), 0);
    EXPECT_EQ(Interface().NumIVertices(-1, nullptr), 0);
    EXPECT_EQ(Interface().IVertices(2, nullptr), nullptr);
    EXPECT_EQ(Interface().GetNormals(7, 1, nullptr), nullptr);
}

TEST_F(Facets, ScalarsOfAFacetAndTheirInterfaceForms)
{
    SetInt(*m_pFacets, {kO, -1}, 1);
    SetInt(*m_pFacets, {kI, -1}, 1);
    SetInt(*m_pFacets, {kO, 0, CvxAttrFacets::kPropMaterial}, 4);
    SetInt(*m_pFacets, {kO, 0, CvxAttrFacets::kPropActivationTag}, 8);
    SetInt(*m_pFacets, {kI, 0, CvxAttrFacets::kPropMaterial}, 6);
    EXPECT_EQ(Interface().OMaterialRef(0, nullptr), 4);
    EXPECT_EQ(Interface().OActivationTag(0, nullptr), 8);
    EXPECT_EQ(Interface().MaterialRef(0, 1, nullptr), 6);
    EXPECT_EQ(Interface().ActivationTag(0, 1, nullptr), 0);
    EXPECT_EQ(GetInt(*m_pFacets, {kO, 0, CvxAttrFacets::kPropActivationTag}), 8);
    // Comparing addresses shows that both forms return the same list object and not a copy.
    EXPECT_EQ(&Interface().Facets(1, nullptr), &Interface().IFacets(nullptr));
    EXPECT_EQ(&Interface().Facets(3, nullptr), &Interface().OFacets(nullptr));
}

TEST_F(Facets, ShrinkingAndGrowingAListGivesFreshFacets)
{
    SetInt(*m_pFacets, {kO, -1}, 4);
    SetInt(*m_pFacets, {kO, 3, CvxAttrFacets::kPropNumVertices}, 3);
    SetInt(*m_pFacets, {kO, 3, CvxAttrFacets::kPropMaterial}, 2);
    // Cutting the list to one facet discards facets 1 to 3. Growing it again must make a new facet
    // 3, without the old vertex count 3 and material 2.
    SetInt(*m_pFacets, {kO, -1}, 1);
    SetInt(*m_pFacets, {kO, -1}, 4);
    EXPECT_EQ(Interface().NumOVertices(3, nullptr), 0);
    EXPECT_EQ(Interface().OMaterialRef(3, nullptr), 0);
}

TEST_F(Facets, CopiesCarryBothListsAndNameTheirOwner)
{
    // The six-number form gives three vertices and then three normals, so the second facet has
    // vertices 2, 1, 3 and normals 0, 1, 2.
    const CvxFacet afacO[] = {CvxFacet(0, 1, 2), CvxFacet(2, 1, 3, 0, 1, 2)};
    const CvxFacet afacI[] = {CvxFacet(4, 5, 6, 7)};
    auto* pFacets = new CvxAttrFacets(m_pEntity, afacO, 2, afacI, 1);
    EXPECT_EQ(pFacets->OFacets(nullptr).Data()[1].pattfContainer(), pFacets);

    CvxRenumber renumber;
    // Duplicate also records the pair of old and new IDs in renumber, which is how references to
    // the source are later turned to the copy.
    auto* pCopy = static_cast<CvxAttrFacets*>(pFacets->Duplicate(renumber));
    m_pEntity->LinkAttribute(pCopy);
    EXPECT_NE(pCopy->ID(), pFacets->ID());
    int32_t idTo = 0;
    EXPECT_TRUE(renumber.RenumberAttributeID(pFacets->ID(), idTo));
    EXPECT_EQ(idTo, pCopy->ID());
    ASSERT_EQ(pCopy->NumOFacets(nullptr), 2);
    ASSERT_EQ(pCopy->NumIFacets(nullptr), 1);
    EXPECT_EQ(Ints(pCopy->ONormals(1, nullptr), 3), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(Ints(pCopy->IVertices(0, nullptr), 4), (std::vector<int32_t>{4, 5, 6, 7}));
    // A plain memberwise copy would leave the facets naming the source attribute as their
    // container.
    for (const CvxFacet* pList : {pCopy->OFacets(nullptr).Data(), pCopy->IFacets(nullptr).Data()})
        EXPECT_EQ(pList[0].pattfContainer(), pCopy);
}

TEST_F(Facets, EveryWriteTakesANewStampAndReadsDoNot)
{
    const uint32_t uBefore = m_pFacets->LastChange();
    GetInt(*m_pFacets, {CvxAttrFacets::kPropNumOFacets});
    EXPECT_EQ(m_pFacets->LastChange(), uBefore);
    // The O list is empty, so facet 7 does not exist and no facet changes, yet the write still
    // takes a new stamp.
    SetInt(*m_pFacets, {kO, 7, CvxAttrFacets::kPropMaterial}, 1);
    EXPECT_GT(m_pFacets->LastChange(), uBefore);
    EXPECT_THROW(SetInt(*m_pFacets, {42}, 1), XvxPropertyValueID);
}

} // namespace
} // namespace Quillomere::Test
