// Tests of the vertex components and the standard and simple vertices: evaluation in list order, the cache
// and its change stamps, indices that name no earlier vertex, and the simple array's index errors.
#include "Attributes/tests/geo_fixture.h"

#include <memory>

namespace Quillomere::Test
{
namespace
{

class Vertices : public GeometryTest
{
protected:
    // A standard vertices attribute holding duplicates of the given components (which the test keeps).
    CvxAttrVertices* Make(std::initializer_list<const CvxVertex*> components)
    {
        std::vector<const CvxVertex*> ap(components);
        return new CvxAttrVertices(m_pEntity, ap.data(), static_cast<int32_t>(ap.size()));
    }
};

TEST_F(Vertices, AListEvaluatesInOrderWithRelativeAndInterpolatedVertices)
{
    const CvxVertexAbs a(CvxVector3D(0, 0, 0));
    const CvxVertexAbs b(CvxVector3D(2, 0, 0));
    const CvxVertexGeom g(0, 1, 0.25f);
    const CvxVertexRel r(2, CvxVector3D(0, 1, 0));
    CvxAttrVertices* pVertices = Make({&a, &b, &g, &r});
    EXPECT_EQ(Vectors(pVertices->Vertices(nullptr)),
              (std::vector<CvxVector3D>{{0, 0, 0}, {2, 0, 0}, {0.5f, 0, 0}, {0.5f, 1, 0}}));
    EXPECT_EQ(cWarnings(), 0);
}

TEST_F(Vertices, ANewGeometricVertexIsTheMidpointOfTheFirstTwo)
{
    const CvxVertexAbs a(CvxVector3D(1, 2, 3));
    const CvxVertexAbs b(CvxVector3D(3, 6, -3));
    const CvxVertexGeom g;
    CvxAttrVertices* pVertices = Make({&a, &b, &g});
    EXPECT_EQ(pVertices->Vertices(nullptr).Data()[2], CvxVector3D(2, 4, 0));
}

TEST_F(Vertices, ChangingAnAbsoluteVertexMovesItsDependantsAtTheNextEvaluation)
{
    const CvxVertexAbs a(CvxVector3D(0, 0, 0));
    const CvxVertexRel r(0, CvxVector3D(1, 0, 0));
    const CvxVertexRel rr(1, CvxVector3D(0, 1, 0));
    CvxAttrVertices* pVertices = Make({&a, &r, &rr});
    const CvxContiguousArray<CvxVector3D>* pFirst = &pVertices->Vertices(nullptr);
    const CvxVector3D* pData = pFirst->Data();
    // Unchanged: the same cached values.
    EXPECT_EQ(&pVertices->Vertices(nullptr), pFirst);
    EXPECT_EQ(pVertices->Vertices(nullptr).Data(), pData);

    // Through the component pointer that reading element 0 hands out (that read stamps the attribute).
    auto* pAbs = static_cast<CvxAttributeComponent*>(GetPointer(*pVertices, {2, 0}, nullptr));
    ASSERT_NE(pAbs, nullptr);
    SetVector(*pAbs, {4}, CvxVector3D(10, 0, 0));
    EXPECT_EQ(Vectors(pVertices->Vertices(nullptr)),
              (std::vector<CvxVector3D>{{10, 0, 0}, {11, 0, 0}, {11, 1, 0}}));
}

TEST_F(Vertices, IndicesThatNameNoEarlierVertexGiveTheOriginAndOneWarning)
{
    struct Row
    {
        const char* pszCase;
        std::shared_ptr<CvxVertex> pComponent;
    };
    const Row aRows[] = {
        {"relative to itself", std::make_shared<CvxVertexRel>(2, CvxVector3D(1, 1, 1))},
        {"relative to a later vertex", std::make_shared<CvxVertexRel>(5, CvxVector3D(1, 1, 1))},
        {"relative to a negative index", std::make_shared<CvxVertexRel>(-1, CvxVector3D(1, 1, 1))},
        {"interpolated to itself", std::make_shared<CvxVertexGeom>(0, 2, 0.5f)},
        {"interpolated from far away", std::make_shared<CvxVertexGeom>(1 << 30, 1, 0.5f)},
    };
    const CvxVertexAbs a(CvxVector3D(1, 0, 0));
    const CvxVertexAbs b(CvxVector3D(3, 0, 0));
    const CvxVertexRel after(1, CvxVector3D(0, 0, 1));
    for (const Row& row : aRows)
    {
        CvxCore::arcError().Reset();
        CvxAttrVertices* pVertices = Make({&a, &b, row.pComponent.get(), &after});
        EXPECT_EQ(Vectors(pVertices->Vertices(nullptr)),
                  (std::vector<CvxVector3D>{{1, 0, 0}, {3, 0, 0}, {0, 0, 0}, {3, 0, 1}}))
            << row.pszCase;
        EXPECT_EQ(cWarnings(), 1) << row.pszCase;
        // The same evaluation again is the cache: no second warning.
        pVertices->Vertices(nullptr);
        EXPECT_EQ(cWarnings(), 1) << row.pszCase;
    }
}

TEST_F(Vertices, SlotsLeftEmptyByAResizeEvaluateToTheOrigin)
{
    const CvxVertexAbs a(CvxVector3D(1, 2, 3));
    CvxAttrVertices* pVertices = Make({&a});
    SetInt(*pVertices, {1}, 3);
    EXPECT_EQ(GetInt(*pVertices, {1}), 3);
    int iSentinel = 0;
    EXPECT_EQ(GetPointer(*pVertices, {2, 2}, &iSentinel), nullptr);
    EXPECT_EQ(Vectors(pVertices->Vertices(nullptr)),
              (std::vector<CvxVector3D>{{1, 2, 3}, {0, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(cWarnings(), 1);
}

TEST_F(Vertices, ElementsOutsideTheStandardListReadAsNull)
{
    const CvxVertexAbs a;
    CvxAttrVertices* pVertices = Make({&a, &a, &a, &a, &a});
    int iSentinel = 0;
    EXPECT_EQ(GetPointer(*pVertices, {2, 7}, &iSentinel), nullptr);
    EXPECT_EQ(GetPointer(*pVertices, {2, -2}, &iSentinel), nullptr);
    EXPECT_EQ(GetInt(*pVertices, {2, -1}), 5);
    // Writing outside is ignored (the caller keeps its component).
    CvxVertexAbs kept;
    SetPointer(*pVertices, {2, 7}, static_cast<CvxAttributeComponent*>(&kept));
    EXPECT_EQ(pVertices->cVertices(), 5);
}

TEST_F(Vertices, SimpleVerticesAreTheStoredArrayAndRefuseIndicesOutsideIt)
{
    auto* pSimple = new CvxAttrVerticesSimple(m_pEntity);
    SetInt(*pSimple, {1}, 5);
    EXPECT_EQ(GetInt(*pSimple, {1}), 5);
    EXPECT_EQ(GetInt(*pSimple, {2, -1}), 5);
    SetVector(*pSimple, {2, 4}, CvxVector3D(1, 2, 3));
    EXPECT_EQ(GetVector(*pSimple, {2, 4}), CvxVector3D(1, 2, 3));
    EXPECT_EQ(&pSimple->Vertices(nullptr), &pSimple->avecValues());

    for (const int32_t iIndex : {7, 5, -2})
    {
        try
        {
            GetVector(*pSimple, {2, iIndex});
            ADD_FAILURE() << "no exception reading " << iIndex;
        }
        catch (const XvxPropertyValueIndex& x)
        {
            EXPECT_EQ(x.Index(), iIndex);
            EXPECT_EQ(x.PropertyID(), 2);
            EXPECT_EQ(x.TypeID(), CvxAttrVerticesSimple::TypeID());
            EXPECT_EQ(x.Line(), 1125);
            EXPECT_EQ(x.FileName(), CvxString("vertices"));
        }
        EXPECT_THROW(SetVector(*pSimple, {2, iIndex}, CvxVector3D()), XvxPropertyValueIndex) << iIndex;
    }
}

TEST_F(Vertices, GrowingASimpleArrayAgainStartsTheNewElementsAtTheOrigin)
{
    const CvxVector3D avec[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    auto* pSimple = new CvxAttrVerticesSimple(m_pEntity, avec, 3);
    SetInt(*pSimple, {1}, 1);
    SetInt(*pSimple, {2, -1}, 3);
    EXPECT_EQ(Vectors(pSimple->Vertices(nullptr)),
              (std::vector<CvxVector3D>{{1, 1, 1}, {0, 0, 0}, {0, 0, 0}}));
}

TEST_F(Vertices, AWholeSimpleArrayLeavesItAsItsCountAndElementWritesWouldUnderANewStamp)
{
    struct Case
    {
        std::vector<CvxVector3D> avecBefore, avecWritten;
    };
    const Case kCases[] = {
        {{}, {{1, 2, 3}}},
        {{{9, 9, 9}, {8, 8, 8}, {7, 7, 7}}, {{1, 1, 1}}},
        {{{9, 9, 9}}, {{1, 2, 3}, {4, 5, 6}, {-7, 8.5f, 0}}},
    };
    for (const Case& c : kCases)
    {
        auto* pWhole = new CvxAttrVerticesSimple(m_pEntity, c.avecBefore.data(),
                                                 static_cast<int32_t>(c.avecBefore.size()));
        auto* pByElement = new CvxAttrVerticesSimple(m_pEntity, c.avecBefore.data(),
                                                     static_cast<int32_t>(c.avecBefore.size()));
        const uint32_t uBefore = pWhole->LastChange();
        const int32_t aidPath[] = {2, -1};
        ASSERT_TRUE(pWhole->SetVectorArray(aidPath, c.avecWritten.data(),
                                           static_cast<int32_t>(c.avecWritten.size())));
        SetInt(*pByElement, {2, -1}, static_cast<int32_t>(c.avecWritten.size()));
        for (size_t i = 0; i < c.avecWritten.size(); ++i)
            SetVector(*pByElement, {2, static_cast<int32_t>(i)}, c.avecWritten[i]);
        EXPECT_EQ(Vectors(pWhole->Vertices(nullptr)), c.avecWritten);
        EXPECT_EQ(Vectors(pWhole->Vertices(nullptr)), Vectors(pByElement->Vertices(nullptr)));
        EXPECT_TRUE(pWhole->ChangedSince(uBefore));
    }
    // The count alone at {1} takes no array.
    auto* pSimple = new CvxAttrVerticesSimple(m_pEntity);
    const CvxVector3D vec(1, 2, 3);
    const int32_t aidCount[] = {1, -1};
    EXPECT_FALSE(pSimple->SetVectorArray(aidCount, &vec, 1));
    EXPECT_EQ(pSimple->cValues(), 0);
}

TEST_F(Vertices, CountsBeyondTheLimitAreRefusedRatherThanAllocated)
{
    auto* pSimple = new CvxAttrVerticesSimple(m_pEntity);
    auto* pStandard = new CvxAttrVertices(m_pEntity);
    for (CvxAttributeComponent* p :
         {static_cast<CvxAttributeComponent*>(pSimple), static_cast<CvxAttributeComponent*>(pStandard)})
    {
        EXPECT_THROW(SetInt(*p, {1}, kMaxElements + 1), XvxPropertyValueIndex);
        EXPECT_THROW(SetInt(*p, {2, -1}, INT32_MAX), XvxPropertyValueIndex);
        SetInt(*p, {1}, -4);
        EXPECT_EQ(GetInt(*p, {1}), 0);
    }
}

TEST_F(Vertices, ComponentPropertiesReadAndWriteTheirFields)
{
    CvxVertexAbs abs;
    SetFloat(abs, {2}, 5.0f);
    EXPECT_EQ(GetVector(abs, {4}), CvxVector3D(0, 5, 0));
    SetVector(abs, {4}, CvxVector3D(1, 2, 3));
    EXPECT_EQ(GetFloat(abs, {3}), 3.0f);

    CvxVertexGeom geom;
    EXPECT_EQ(GetInt(geom, {1}), 0);
    EXPECT_EQ(GetInt(geom, {2}), 1);
    EXPECT_EQ(GetFloat(geom, {3}), 0.5f);
    SetInt(geom, {2}, 9);
    EXPECT_EQ(geom.iEnd(), 9);

    CvxVertexRel rel;
    SetInt(rel, {4}, 3);
    SetFloat(rel, {1}, -1.0f);
    EXPECT_EQ(GetInt(rel, {4}), 3);
    EXPECT_EQ(GetVector(rel, {5}), CvxVector3D(-1, 0, 0));
    // IDs a component does not have are ignored.
    SetInt(rel, {99}, 1);
    EXPECT_EQ(GetInt(rel, {99}), -12345);
}

} // namespace
} // namespace Quillomere::Test
