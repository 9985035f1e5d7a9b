// Entity index tables: attribute runs and their gap rule, interface lists in ordering-value order, inherited
// entries, the transforms and ExecuteAll.
#include "Core/tests/entity_fixture.h"

#include "Core/model/propvalue.h"

#include <climits>
#include <utility>

namespace Quillomere::Test
{
namespace
{

using CvxEntityIndexTest = CvxTypeModelTest;

std::vector<std::pair<int32_t, int32_t>> Runs(const CvxEntityIndexTables& tables)
{
    std::vector<std::pair<int32_t, int32_t>> v;
    for (int32_t i = 0; i < tables.AttributeRuns().Count(); ++i)
        v.emplace_back(tables.AttributeRuns().Data()[i].idFirst, tables.AttributeRuns().Data()[i].idLast);
    return v;
}

TEST_F(CvxEntityIndexTest, AttributeRunsFollowTheGapRule)
{
    struct SvxCase
    {
        std::vector<int32_t> types;
        std::vector<std::pair<int32_t, int32_t>> runs;
    };
    const SvxCase cases[] = {
        {{}, {}},
        {{3, 5, 12}, {{3, 5}, {12, 12}}},
        {{12, 5, 3}, {{3, 5}, {12, 12}}},
        {{3, 7}, {{3, 7}}},
        {{3, 8}, {{3, 3}, {8, 8}}},
        {{0}, {{0, 0}}},
        {{2, 6, 10, 14}, {{2, 14}}},
        {{1, 6, 7, 40, 44, 49}, {{1, 1}, {6, 7}, {40, 44}, {49, 49}}},
    };
    for (const SvxCase& c : cases)
    {
        CvxEntity* pEntity = new CvxEntity(m_pWorld->pentCreateSceneRoot());
        std::vector<CvxAttribute*> apHeads(64, nullptr);
        for (int32_t t : c.types)
        {
            auto* p = new CvxTestAttribute(pEntity, t);
            pEntity->LinkAttribute(p);
            apHeads[t] = p;
        }
        EXPECT_EQ(Runs(pEntity->IndexTables()), c.runs);
        // Every type answers its head, or null where there is none, in and out of the runs.
        for (int32_t t = -2; t < 64; ++t)
            EXPECT_EQ(pEntity->FindAttributeType(t), t >= 0 ? apHeads[t] : nullptr) << t;
        EXPECT_EQ(pEntity->FindAttributeType(INT_MAX), nullptr);
        EXPECT_EQ(pEntity->FindAttributeType(INT_MIN), nullptr);
    }
}

TEST_F(CvxEntityIndexTest, RunSlotsHoldNullsInsideARun)
{
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    for (int32_t t : {3, 5, 12})
        pEntity->LinkAttribute(new CvxTestAttribute(pEntity, t));
    const CvxEntityIndexTables& tables = pEntity->IndexTables();
    ASSERT_EQ(tables.AttributeSlots().Count(), 4);
    EXPECT_EQ(tables.AttributeSlots().Data()[1], nullptr);
    EXPECT_EQ(tables.AttributeRuns().Data()[1].iSlot, 3);
    EXPECT_EQ(pEntity->FindAttributeType(4), nullptr);
    EXPECT_EQ(pEntity->FindAttributeType(13), nullptr);
}

// Transform attributes of their own types, each implementing the global transform and the executable
// interfaces with the ordering values a test gives.
class CvxImplementationTest : public CvxEntityIndexTest
{
protected:
    int32_t NewTfmType(int32_t iTfmOrder, int32_t iExecOrder = 0)
    {
        CvxAttributeDescription* pDescription = NewAttributeDescription("Tfm");
        Implement<CvxGlobalTfmInterface, CvxTestTfmAttribute>(pDescription, iTfmOrder);
        Implement<CvxExecutableInterface, CvxTestTfmAttribute>(pDescription, iExecOrder);
        return pDescription->ID();
    }
    CvxTestTfmAttribute* Add(CvxEntity* pEntity, int32_t type, const CvxMatrix& m = CvxMatrix(evxMatrixIdent))
    {
        auto* p = new CvxTestTfmAttribute(pEntity, type, m);
        pEntity->LinkAttribute(p);
        return p;
    }
    static std::vector<const CvxAttribute*> Implementors(const SvxInterfaceIndexCount* pCount)
    {
        std::vector<const CvxAttribute*> v;
        for (int32_t i = 0; pCount != nullptr && i < pCount->n; ++i)
            v.push_back(pCount->Attribute(i));
        return v;
    }
};

TEST_F(CvxImplementationTest, LargerOrderingValueComesFirstWhateverTheType)
{
    ASSERT_GT(CvxGlobalTfmInterface::Type(), 0);
    for (bool fScaleTypeFirst : {false, true})
    {
        const int32_t typeA = NewTfmType(fScaleTypeFirst ? 6000000 : 0);
        const int32_t typeB = NewTfmType(fScaleTypeFirst ? 0 : 6000000);
        CvxEntity* pEntity = new CvxEntity(m_pWorld->pentCreateSceneRoot());
        CvxTestTfmAttribute* pA = Add(pEntity, typeA);
        CvxTestTfmAttribute* pB = Add(pEntity, typeB);
        const SvxInterfaceIndexCount* pCount = pEntity->FindInterfaceType(CvxGlobalTfmInterface::Type());
        ASSERT_NE(pCount, nullptr);
        const CvxAttribute* pFirst = fScaleTypeFirst ? pA : pB;
        const CvxAttribute* pSecond = fScaleTypeFirst ? pB : pA;
        EXPECT_EQ(Implementors(pCount), (std::vector<const CvxAttribute*>{pFirst, pSecond}));
        // The interface pointers are the attributes' sub-objects of the interface, in the same order.
        EXPECT_EQ(pCount->Interface<CvxGlobalTfmInterface>(0),
                  static_cast<CvxGlobalTfmInterface*>(
                      static_cast<CvxTestTfmAttribute*>(const_cast<CvxAttribute*>(pFirst))));
    }
}

TEST_F(CvxImplementationTest, EqualOrderingValuesListHigherTypesFirstThenChainOrder)
{
    const int32_t typeLow = NewTfmType(0);
    const int32_t typeHigh = NewTfmType(0);
    const int32_t typeNegative = NewTfmType(-3000000);
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    CvxTestTfmAttribute* pNeg = Add(pEntity, typeNegative);
    CvxTestTfmAttribute* pLow1 = Add(pEntity, typeLow);
    CvxTestTfmAttribute* pHigh = Add(pEntity, typeHigh);
    CvxTestTfmAttribute* pLow2 = Add(pEntity, typeLow);
    EXPECT_EQ(Implementors(pEntity->FindInterfaceType(CvxGlobalTfmInterface::Type())),
              (std::vector<const CvxAttribute*>{pHigh, pLow1, pLow2, pNeg}));
}

TEST_F(CvxImplementationTest, OrderHoldsForEntitiesOfManyTypesAndImplementations)
{
    // Entities of a few and of many head types, with few and with many implementations: the ordering rule
    // (larger value first; equal values higher type first, then chain order) and every head look-up hold
    // whatever their number.
    struct SvxCase
    {
        int32_t cTypes;
        int32_t cPerType;
    };
    const SvxCase cases[] = {{3, 1}, {16, 4}, {17, 4}, {40, 1}, {13, 5}, {40, 5}};
    const int32_t aOrders[] = {0, 7, -2, 7, 0};
    for (const SvxCase& c : cases)
    {
        std::vector<int32_t> types;
        for (int32_t i = 0; i < c.cTypes; ++i)
            types.push_back(NewTfmType(aOrders[i % 5]));
        CvxEntity* pEntity = new CvxEntity(m_pWorld->pentCreateSceneRoot());
        // Added round by round, so that each type's chain grows while other types come between.
        std::vector<std::vector<const CvxAttribute*>> chains(types.size());
        for (int32_t k = 0; k < c.cPerType; ++k)
            for (size_t i = 0; i < types.size(); ++i)
                chains[i].push_back(Add(pEntity, types[i]));
        std::vector<const CvxAttribute*> expected;
        for (const int32_t iOrder : {7, 0, -2})
            for (size_t i = types.size(); i-- > 0;)
                if (aOrders[i % 5] == iOrder)
                    expected.insert(expected.end(), chains[i].begin(), chains[i].end());
        EXPECT_EQ(Implementors(pEntity->FindInterfaceType(CvxGlobalTfmInterface::Type())), expected)
            << c.cTypes << " types, " << c.cPerType << " each";
        for (size_t i = 0; i < types.size(); ++i)
            EXPECT_EQ(pEntity->FindAttributeType(types[i]), chains[i].front()) << types[i];
    }
}

TEST_F(CvxImplementationTest, InterfaceLookUps)
{
    CvxEntity* pEmpty = m_pWorld->pentCreateSceneRoot();
    EXPECT_EQ(pEmpty->FindInterfaceType(CvxGlobalTfmInterface::Type()), nullptr);
    EXPECT_EQ(pEmpty->TransformEntityToParent(nullptr).Type(), evxMatrixIdent);

    CvxEntity* pEntity = new CvxEntity(pEmpty);
    Add(pEntity, NewTfmType(0));
    const int32_t idGlobal = CvxGlobalTfmInterface::Type();
    const int32_t idExecutable = CvxExecutableInterface::Type();
    ASSERT_GT(idExecutable - idGlobal, CvxEntityIndexTables::kMaxRunGap);
    // Two interfaces too far apart for one run; nothing between them is found.
    EXPECT_EQ(pEntity->IndexTables().InterfaceRuns().Count(), 2);
    for (int32_t j = -1; j < idExecutable + 8; ++j)
    {
        const bool fImplemented = j == idGlobal || j == idExecutable;
        EXPECT_EQ(pEntity->FindInterfaceType(j) != nullptr, fImplemented) << j;
    }
    EXPECT_EQ(pEntity->FindInterfaceType(INT_MAX), nullptr);
}

TEST_F(CvxImplementationTest, TemplatesProvideInterfacesToo)
{
    const int32_t type = NewTfmType(0);
    CvxEntity* pTemplate = new CvxEntity(m_pWorld->pentCreateTemplateRoot());
    CvxTestTfmAttribute* pShared = Add(pTemplate, type);
    CvxEntity* pDerived = new CvxEntity(m_pWorld->pentCreateSceneRoot());
    pDerived->Derive(pTemplate);
    EXPECT_EQ(pDerived->FindAttributeType(type), pShared);
    EXPECT_EQ(Implementors(pDerived->FindInterfaceType(CvxGlobalTfmInterface::Type())),
              (std::vector<const CvxAttribute*>{pShared}));
    // After an attribute of its own, the derived entity sees that one.
    CvxTestTfmAttribute* pOwn = Add(pDerived, type);
    EXPECT_EQ(pDerived->FindAttributeType(type), pOwn);
    EXPECT_EQ(Implementors(pDerived->FindInterfaceType(CvxGlobalTfmInterface::Type())),
              (std::vector<const CvxAttribute*>{pOwn}));
}

TEST_F(CvxImplementationTest, TransformsApplyTheImplementationsInIndexOrder)
{
    const int32_t typeScale = NewTfmType(6000000);
    const int32_t typeMove = NewTfmType(-3000000);
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    // Linked in the opposite order of the ordering values.
    CvxTestTfmAttribute* pMove = Add(pEntity, typeMove, CvxMatrix(CvxVector3D(1, 2, 3)));
    CvxTestTfmAttribute* pScale = Add(pEntity, typeScale, CvxMatrix(2, 2, 2));
    const CvxMatrix toParent = pEntity->TransformEntityToParent(nullptr);
    EXPECT_EQ(CvxTestTfmAttribute::s_log, (std::vector<const CvxTestTfmAttribute*>{pScale, pMove}));
    // Scale first, then move: the point (1, 1, 1) goes to (3, 4, 5).
    const CvxVector4D p = toParent * CvxVector4D(1, 1, 1, 1);
    EXPECT_FLOAT_EQ(p.x(), 3.0f);
    EXPECT_FLOAT_EQ(p.y(), 4.0f);
    EXPECT_FLOAT_EQ(p.z(), 5.0f);

    const CvxMatrix fromParent = pEntity->TransformParentToEntity(nullptr);
    const CvxVector4D q = fromParent * CvxVector4D(3, 4, 5, 1);
    EXPECT_FLOAT_EQ(q.x(), 1.0f);
    EXPECT_FLOAT_EQ(q.y(), 1.0f);
    EXPECT_FLOAT_EQ(q.z(), 1.0f);
    // No local transforms here.
    EXPECT_EQ(pEntity->TransformLocalToEntity(nullptr).Type(), evxMatrixIdent);
    EXPECT_EQ(pEntity->TransformEntityToLocal(nullptr).Type(), evxMatrixIdent);
}

TEST_F(CvxImplementationTest, WorldTransformsComposeAlongThePathToTheTop)
{
    const int32_t type = NewTfmType(0);
    CvxEntity* pScene = m_pWorld->pentCreateSceneRoot();
    CvxEntity* pA = new CvxEntity(pScene);
    CvxEntity* pB = new CvxEntity(pA);
    Add(pScene, type, CvxMatrix(CvxVector3D(100, 0, 0)));
    Add(pA, type, CvxMatrix(2, 2, 2));
    Add(pB, type, CvxMatrix(CvxVector3D(1, 0, 0)));

    // A point of b: moved by b, scaled by a, moved by the scene root; the world's own root adds nothing.
    const CvxMatrix toWorld = pB->TransformEntityToWorld(nullptr);
    const CvxVector4D p = toWorld * CvxVector4D(1, 0, 0, 1);
    EXPECT_FLOAT_EQ(p.x(), 104.0f);
    const CvxVector4D back = pB->TransformWorldToEntity(nullptr) * p;
    EXPECT_FLOAT_EQ(back.x(), 1.0f);

    CvxPropertyValueMatrix value;
    pB->GetImmediatePropertyValue(&value, {kPropIDTransformToWorld});
    EXPECT_FLOAT_EQ((value.Matrix() * CvxVector4D(1, 0, 0, 1)).x(), 104.0f);
    pB->GetImmediatePropertyValue(&value, {kPropIDTransformFromWorld});
    EXPECT_FLOAT_EQ((value.Matrix() * CvxVector4D(104, 0, 0, 1)).x(), 1.0f);

    // With a context, the path is the walk's: from b up to where the walk started (a), without the scene
    // root.
    IvxDepthFirst walk(pA);
    while (walk.This() != pB)
        walk.Next();
    const CvxVector4D viaContext = pB->TransformEntityToWorld(&walk) * CvxVector4D(1, 0, 0, 1);
    EXPECT_FLOAT_EQ(viaContext.x(), 4.0f);
}

TEST_F(CvxImplementationTest, ExecuteAllCallsEveryExecutableInIndexOrder)
{
    const int32_t typeFirst = NewTfmType(0, 10);
    const int32_t typeSecond = NewTfmType(0, 5);
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    CvxTestTfmAttribute* pSecond = Add(pEntity, typeSecond);
    CvxTestTfmAttribute* pFirst = Add(pEntity, typeFirst);
    int32_t data = 7;
    pEntity->ExecuteAll(42, &data, 4, 1.5);
    EXPECT_EQ(CvxTestTfmAttribute::s_log, (std::vector<const CvxTestTfmAttribute*>{pFirst, pSecond}));
    for (const CvxTestTfmAttribute* p : {pFirst, pSecond})
    {
        EXPECT_EQ(p->m_iSelector, 42);
        EXPECT_EQ(p->m_pArguments, &data);
        EXPECT_EQ(p->m_cArguments, 4);
        EXPECT_EQ(p->m_dTime, 1.5);
    }
    CvxTestTfmAttribute::s_log.clear();
    m_pWorld->pentCreateUIRoot()->ExecuteAll(1, nullptr, 0, 0.0);
    EXPECT_TRUE(CvxTestTfmAttribute::s_log.empty());
}

TEST_F(CvxImplementationTest, TablesOfAnEntityWithManyImplementationsStayConsistent)
{
    // Types far apart and close together, chains of several attributes, rebuilt again and again.
    std::vector<int32_t> types;
    for (int32_t i = 0; i < 12; ++i)
    {
        types.push_back(NewTfmType(i % 3 == 0 ? 100 : 0));
        if (i % 4 == 0)
            for (int32_t k = 0; k < 6; ++k)
                NewAttributeDescription("Gap");
    }
    CvxEntity* pEntity = m_pWorld->pentCreateSceneRoot();
    int32_t cAttributes = 0;
    for (int32_t round = 0; round < 3; ++round)
        for (int32_t t : types)
        {
            Add(pEntity, t);
            ++cAttributes;
        }
    const SvxInterfaceIndexCount* pCount = pEntity->FindInterfaceType(CvxGlobalTfmInterface::Type());
    ASSERT_NE(pCount, nullptr);
    ASSERT_EQ(pCount->n, cAttributes);
    for (int32_t i = 0; i < pCount->n; ++i)
    {
        CvxTestTfmAttribute* p = static_cast<CvxTestTfmAttribute*>(pCount->Attribute(i));
        EXPECT_EQ(pCount->Interface<CvxGlobalTfmInterface>(i), static_cast<CvxGlobalTfmInterface*>(p));
    }
    for (int32_t t : types)
        EXPECT_NE(pEntity->FindAttributeType(t), nullptr);
}

} // namespace
} // namespace Quillomere::Test
