// Derivation links between entities and the ID renumbering maps.
#include "Core/tests/entity_fixture.h"

#include <map>
#include <random>
#include <set>

namespace Quillomere::Test
{
namespace
{

using CvxDerivationTest = CvxTypeModelTest;

// --- CvxRenumber -----------------------------------------------------------------------------------------

// The four operations of one kind, so that every kind can be run through the same cases.
struct SvxKindOps
{
    const char* pszName;
    void (CvxRenumber::*pfnAdd)(int32_t, int32_t);
    int32_t (CvxRenumber::*pfnRenumber)(int32_t, int32_t&) const;
    int32_t (CvxRenumber::*pfnNum)() const noexcept;
    int32_t (CvxRenumber::*pfnReferenced)(int32_t) const;
};

const SvxKindOps kKinds[] = {
    {"AttributeID", &CvxRenumber::AddAttributeID, &CvxRenumber::RenumberAttributeID,
     &CvxRenumber::NumReferencedAttributeIDs, &CvxRenumber::ReferencedAttributeID},
    {"AttrTypeID", &CvxRenumber::AddAttrTypeID, &CvxRenumber::RenumberAttrTypeID,
     &CvxRenumber::NumReferencedAttrTypeIDs, &CvxRenumber::ReferencedAttrTypeID},
    {"InterfaceID", &CvxRenumber::AddInterfaceID, &CvxRenumber::RenumberInterfaceID,
     &CvxRenumber::NumReferencedInterfaceIDs, &CvxRenumber::ReferencedInterfaceID},
    {"ComponentID", &CvxRenumber::AddComponentID, &CvxRenumber::RenumberComponentID,
     &CvxRenumber::NumReferencedComponentIDs, &CvxRenumber::ReferencedComponentID},
    {"PublicSymID", &CvxRenumber::AddPublicSymID, &CvxRenumber::RenumberPublicSymID,
     &CvxRenumber::NumReferencedPublicSymIDs, &CvxRenumber::ReferencedPublicSymID},
    {"HXLOpCodeID", &CvxRenumber::AddHXLOpCodeID, &CvxRenumber::RenumberHXLOpCodeID,
     &CvxRenumber::NumReferencedHXLOpCodeIDs, &CvxRenumber::ReferencedHXLOpCodeID},
    {"WorldID", &CvxRenumber::AddWorldID, &CvxRenumber::RenumberWorldID, &CvxRenumber::NumReferencedWorldIDs,
     &CvxRenumber::ReferencedWorldID},
};

TEST(CvxRenumberTest, FirstMappingStaysAndAddedIDsCountAsLookedUp)
{
    for (const SvxKindOps& k : kKinds)
    {
        CvxRenumber r;
        (r.*k.pfnAdd)(5, 7);
        (r.*k.pfnAdd)(5, 9);
        int32_t id = 0;
        EXPECT_EQ((r.*k.pfnRenumber)(5, id), 1) << k.pszName;
        EXPECT_EQ(id, 7) << k.pszName;
        EXPECT_EQ((r.*k.pfnReferenced)(5), 1) << k.pszName;
        EXPECT_EQ((r.*k.pfnNum)(), 1) << k.pszName;
    }
}

TEST(CvxRenumberTest, UnmappedLookUpAnswersTheIDItselfAndIsListedOnce)
{
    for (const SvxKindOps& k : kKinds)
    {
        CvxRenumber r;
        int32_t id = -1;
        EXPECT_EQ((r.*k.pfnRenumber)(3, id), 0) << k.pszName;
        EXPECT_EQ(id, 3) << k.pszName;
        EXPECT_EQ((r.*k.pfnNum)(), 1) << k.pszName;
        (r.*k.pfnRenumber)(3, id);
        EXPECT_EQ((r.*k.pfnNum)(), 1) << k.pszName;
        EXPECT_EQ((r.*k.pfnReferenced)(4), 0) << k.pszName;
    }
}

TEST(CvxRenumberTest, KindsAreIndependent)
{
    CvxRenumber r;
    for (int32_t i = 0; i < 7; ++i)
        (r.*kKinds[i].pfnAdd)(1, 100 + i);
    for (int32_t i = 0; i < 7; ++i)
    {
        int32_t id = 0;
        EXPECT_EQ((r.*kKinds[i].pfnRenumber)(1, id), 1);
        EXPECT_EQ(id, 100 + i) << kKinds[i].pszName;
        EXPECT_EQ(r.Pairs(static_cast<CvxRenumber::EvxKind>(i)).Count(), 1);
    }
}

TEST(CvxRenumberTest, DefaultPairIsMinusOne)
{
    const SvxIDPair pair;
    EXPECT_EQ(pair.idFrom, -1);
    EXPECT_EQ(pair.idTo, -1);
}

// Many IDs, as a large file brings: the answers must be those of the plain definition, however the maps
// find them.
TEST(CvxRenumberTest, LargeMapsAnswerAsTheDefinitionSays)
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int32_t> pick(-200, 2000);
    CvxRenumber r;
    std::map<int32_t, int32_t> mapped;
    std::vector<int32_t> lookedUp;
    std::set<int32_t> lookedUpSet;
    for (int32_t step = 0; step < 20000; ++step)
    {
        const int32_t idFrom = pick(random);
        const auto noteLookUp = [&]
        {
            if (lookedUpSet.insert(idFrom).second)
                lookedUp.push_back(idFrom);
        };
        if (step % 3 == 0)
        {
            const int32_t idTo = pick(random);
            r.AddAttributeID(idFrom, idTo);
            if (mapped.find(idFrom) == mapped.end())
            {
                noteLookUp();
                mapped[idFrom] = idTo;
            }
        }
        else
        {
            int32_t id = 0;
            const int32_t f = r.RenumberAttributeID(idFrom, id);
            const auto it = mapped.find(idFrom);
            if (it != mapped.end())
            {
                ASSERT_EQ(f, 1);
                ASSERT_EQ(id, it->second);
            }
            else
            {
                ASSERT_EQ(f, 0);
                ASSERT_EQ(id, idFrom);
                noteLookUp();
            }
        }
    }
    ASSERT_EQ(r.NumReferencedAttributeIDs(), static_cast<int32_t>(lookedUp.size()));
    const CvxDynArray<int32_t, 5>& list = r.ReferencedIDs(CvxRenumber::evxAttributeID);
    for (int32_t i = 0; i < list.Count(); ++i)
        ASSERT_EQ(list.At(i), lookedUp[i]);
    for (int32_t id = -210; id < 2010; ++id)
        ASSERT_EQ(r.ReferencedAttributeID(id), lookedUpSet.count(id) != 0 ? 1 : 0) << id;
}

// Around the count at which a kind stops being searched in place and gets an index: every pair and every
// looked-up ID is found, in the order met, on either side of it.
TEST(CvxRenumberTest, KindsOfAnySmallSizeAnswerEveryPairAndLookUp)
{
    for (const int32_t n : {0, 1, 2, 15, 16, 17, 31, 32, 33, 34, 63, 64, 65, 100})
    {
        SCOPED_TRACE(n);
        CvxRenumber r;
        // Pairs and unmapped look-ups alternate, so both lists grow through every size.
        int32_t id = 0;
        for (int32_t i = 0; i < n; ++i)
        {
            r.AddPublicSymID(1000 + i, i);
            ASSERT_EQ(r.RenumberPublicSymID(-1 - i, id), 0);
            ASSERT_EQ(id, -1 - i);
        }
        for (int32_t i = 0; i < n; ++i)
        {
            ASSERT_EQ(r.RenumberPublicSymID(1000 + i, id), 1) << i;
            ASSERT_EQ(id, i) << i;
            ASSERT_EQ(r.ReferencedPublicSymID(-1 - i), 1) << i;
        }
        EXPECT_EQ(r.RenumberPublicSymID(1000 + n, id), 0);
        EXPECT_EQ(r.ReferencedPublicSymID(-1 - n), 0);
        // Each ID once, in the order met: the pair's ID, then the look-up, then the probe just made.
        const CvxDynArray<int32_t, 5>& list = r.ReferencedIDs(CvxRenumber::evxPublicSymID);
        ASSERT_EQ(list.Count(), 2 * n + 1);
        for (int32_t i = 0; i < n; ++i)
        {
            EXPECT_EQ(list.At(2 * i), 1000 + i);
            EXPECT_EQ(list.At(2 * i + 1), -1 - i);
        }
        EXPECT_EQ(r.NumReferencedAttributeIDs(), 0) << "other kinds stay empty";
    }
}

// A file of a hundred thousand entities brings as many IDs: the index must keep finding every pair and every
// looked-up ID as it grows, whatever the IDs' spread (sequential, strided so that they share their low bits,
// negative), and each kind keeps its own.
TEST(CvxRenumberTest, GrowingIndexesKeepEveryPairAndLookedUpID)
{
    // Three disjoint sets: multiples of 3, negative multiples of 1024, and numbers 2 more than a multiple of
    // 3072; the probes for unmapped IDs are negative and odd, so in none of them.
    const auto From = [](int32_t i) { return i % 3 == 0 ? i : i % 3 == 1 ? -i * 1024 : i * 3072 + 2; };
    const auto Probe = [](int32_t i) { return -i * 1024 - 1; };
    constexpr int32_t cIDs = 40000;
    CvxRenumber r;
    for (int32_t i = 0; i < cIDs; ++i)
        r.AddAttributeID(From(i), i + 1);
    // A second kind, interleaved differently, sharing every from ID.
    for (int32_t i = cIDs - 1; i >= 0; i -= 2)
        r.AddWorldID(From(i), -i);
    // Later mappings of a known ID change nothing.
    for (int32_t i = 0; i < cIDs; i += 7)
        r.AddAttributeID(From(i), 0);
    // Unmapped look-ups join the looked-up list once each.
    int32_t id = 0;
    for (int32_t i = 0; i < cIDs; i += 5)
    {
        ASSERT_EQ(r.RenumberAttributeID(Probe(i), id), 0) << i;
        ASSERT_EQ(id, Probe(i));
        r.RenumberAttributeID(Probe(i), id);
    }

    for (int32_t i = 0; i < cIDs; ++i)
    {
        ASSERT_EQ(r.RenumberAttributeID(From(i), id), 1) << i;
        ASSERT_EQ(id, i + 1) << i;
        ASSERT_EQ(r.ReferencedAttributeID(From(i)), 1) << i;
        const int32_t fWorld = r.RenumberWorldID(From(i), id);
        ASSERT_EQ(fWorld, (cIDs - 1 - i) % 2 == 0 ? 1 : 0) << i;
        ASSERT_EQ(id, fWorld != 0 ? -i : From(i)) << i;
    }
    EXPECT_EQ(r.Pairs(CvxRenumber::evxAttributeID).Count(), cIDs);
    EXPECT_EQ(r.Pairs(CvxRenumber::evxWorldID).Count(), cIDs / 2);
    // Every added ID was looked up once (by its Add), plus the unmapped probes.
    EXPECT_EQ(r.NumReferencedAttributeIDs(), cIDs + cIDs / 5);
    EXPECT_EQ(r.ReferencedAttributeID(Probe(5)), 1);
    EXPECT_EQ(r.ReferencedAttributeID(Probe(6)), 0);
    EXPECT_EQ(r.NumReferencedWorldIDs(), cIDs);
    const CvxDynArray<SvxIDPair, 5>& pairs = r.Pairs(CvxRenumber::evxAttributeID);
    for (int32_t i = 0; i < cIDs; ++i)
    {
        ASSERT_EQ(pairs.At(i).idFrom, From(i));
        ASSERT_EQ(pairs.At(i).idTo, i + 1);
    }
}

// --- derivation ------------------------------------------------------------------------------------------

TEST_F(CvxDerivationTest, DerivedEntitySeesTemplateAttributesItLacks)
{
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pA = new CvxEntity(pRoot, u"A");
    auto* pAttrA = new CvxTestAttribute(pA, 70);
    pA->LinkAttribute(pAttrA);
    CvxEntity* pB = new CvxEntity(pRoot, u"B");
    pB->Derive(pA);
    EXPECT_EQ(pB->FindAttributeType(70), pAttrA);
    ASSERT_NE(pB->lpDerivedFrom().First(), nullptr);
    EXPECT_EQ(pB->lpDerivedFrom().First()->IsFloating(), 0);
    EXPECT_EQ(pB->lpDerivedFrom().First()->TemplateID(), pA->EntityID());
    EXPECT_EQ(pA->lpDerivedBy().First()->DerivedID(), pB->EntityID());

    // A change of the template's attributes reaches the derived entity through the template's rebuild.
    auto* pAttrA71 = new CvxTestAttribute(pA, 71);
    pA->LinkAttribute(pAttrA71);
    EXPECT_EQ(pB->FindAttributeType(71), pAttrA71);

    // Its own attribute hides the template's.
    auto* pOwn = new CvxTestAttribute(pB, 70);
    pB->LinkAttribute(pOwn);
    EXPECT_EQ(pB->FindAttributeType(70), pOwn);
    EXPECT_EQ(pB->FindAttributeType(71), pAttrA71);

    pB->UnDerive(pA);
    EXPECT_EQ(pB->FindAttributeType(71), nullptr);
    EXPECT_EQ(pB->lpDerivedFrom().First(), nullptr);
    EXPECT_EQ(pA->lpDerivedBy().First(), nullptr);
}

TEST_F(CvxDerivationTest, RebuildsReachEveryEntityDerivedIndirectly)
{
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pA = new CvxEntity(pRoot);
    CvxEntity* pB = new CvxEntity(pRoot);
    CvxEntity* pC = new CvxEntity(pRoot);
    pB->Derive(pA);
    pC->Derive(pB);
    auto* pAttr = new CvxTestAttribute(pA, 70);
    pA->LinkAttribute(pAttr);
    EXPECT_EQ(pB->FindAttributeType(70), pAttr);
    EXPECT_EQ(pC->FindAttributeType(70), pAttr);
}

TEST_F(CvxDerivationTest, AmongTemplatesTheEarliestLinkedWins)
{
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pT1 = new CvxEntity(pRoot);
    CvxEntity* pT2 = new CvxEntity(pRoot);
    auto* p1 = new CvxTestAttribute(pT1, 70);
    auto* p2 = new CvxTestAttribute(pT2, 70);
    pT1->LinkAttribute(p1);
    pT2->LinkAttribute(p2);
    CvxEntity* pE = new CvxEntity(pRoot);
    pE->Derive(pT1);
    pE->Derive(pT2);
    // The list is newest first; the template nearer its end (linked earlier) is processed last and wins.
    EXPECT_EQ(pE->lpDerivedFrom().First()->TemplateID(), pT2->EntityID());
    EXPECT_EQ(pE->FindAttributeType(70), p1);
}

TEST_F(CvxDerivationTest, SharedGrandTemplateIsProcessedWhereverItComesLast)
{
    // E derives from T1 (first) and T2 (second); both derive from X. Processing E's templates newest first,
    // each with its own templates first, writes X, T2, X, T1, E: a type X and T2 both have comes from X, a
    // type X and T1 both have from T1.
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pX = new CvxEntity(pRoot);
    CvxEntity* pT1 = new CvxEntity(pRoot);
    CvxEntity* pT2 = new CvxEntity(pRoot);
    CvxEntity* pE = new CvxEntity(pRoot);
    auto* pXa = new CvxTestAttribute(pX, 70);
    auto* pXb = new CvxTestAttribute(pX, 71);
    auto* pXc = new CvxTestAttribute(pX, 72);
    auto* pT1a = new CvxTestAttribute(pT1, 70);
    auto* pT2b = new CvxTestAttribute(pT2, 71);
    auto* pT2d = new CvxTestAttribute(pT2, 73);
    for (auto [pEntity, pAttr] : {std::pair<CvxEntity*, CvxAttribute*>{pX, pXa},
                                  {pX, pXb},
                                  {pX, pXc},
                                  {pT1, pT1a},
                                  {pT2, pT2b},
                                  {pT2, pT2d}})
        pEntity->LinkAttribute(pAttr);
    pT1->Derive(pX);
    pT2->Derive(pX);
    pE->Derive(pT1);
    pE->Derive(pT2);
    EXPECT_EQ(pE->FindAttributeType(70), pT1a);
    EXPECT_EQ(pE->FindAttributeType(71), pXb);
    EXPECT_EQ(pE->FindAttributeType(72), pXc);
    EXPECT_EQ(pE->FindAttributeType(73), pT2d);
}

TEST_F(CvxDerivationTest, CyclesAreRefused)
{
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pA = new CvxEntity(pRoot);
    CvxEntity* pB = new CvxEntity(pRoot);
    CvxEntity* pC = new CvxEntity(pRoot);
    EXPECT_THROW(pA->Derive(pA), XvxInvalid);
    pB->Derive(pA);
    pC->Derive(pB);
    EXPECT_THROW(pA->Derive(pB), XvxInvalid);
    EXPECT_THROW(pA->Derive(pC), XvxInvalid);
    EXPECT_EQ(pA->lpDerivedFrom().First(), nullptr);
    // A diamond is no cycle.
    pC->Derive(pA);
    EXPECT_EQ(pC->lpDerivedFrom().Length(), 2);
    EXPECT_TRUE(pC->IsDerivedFrom(pA));
    EXPECT_FALSE(pA->IsDerivedFrom(pC));
}

TEST_F(CvxDerivationTest, UnDeriveOfAnEntityThatIsNoTemplateOnlyRebuilds)
{
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pA = new CvxEntity(pRoot);
    CvxEntity* pB = new CvxEntity(pRoot);
    CvxEntity* pStranger = new CvxEntity(pRoot);
    auto* pAttr = new CvxTestAttribute(pA, 70);
    pA->LinkAttribute(pAttr);
    pB->Derive(pA);
    pB->UnDerive(pStranger);
    pB->UnDerive(nullptr);
    EXPECT_EQ(pB->lpDerivedFrom().Length(), 1);
    EXPECT_EQ(pB->FindAttributeType(70), pAttr);
}

TEST_F(CvxDerivationTest, FloatingLinkCompletesThroughTheMaps)
{
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pTemplate = new CvxEntity(pRoot);
    auto* pAttr = new CvxTestAttribute(pTemplate, 70);
    pTemplate->LinkAttribute(pAttr);
    CvxEntity* pDerived = new CvxEntity(pRoot);

    // The file knew the template as entity 900 of world 77.
    pDerived->LinkDeriveFloat(CvxEntityID(77, 900));
    EXPECT_EQ(pDerived->lpDerivedFrom().First()->IsFloating(), 1);
    EXPECT_EQ(pTemplate->lpDerivedBy().First(), nullptr);
    EXPECT_EQ(pDerived->FindAttributeType(70), nullptr);

    CvxRenumber r;
    r.AddAttributeID(900, pTemplate->ID());
    r.AddWorldID(77, m_pWorld->ID());
    pDerived->CompleteFloatingLinks(r);
    ASSERT_EQ(pDerived->lpDerivedFrom().Length(), 1);
    EXPECT_EQ(pDerived->lpDerivedFrom().First()->IsFloating(), 0);
    EXPECT_EQ(pDerived->lpDerivedFrom().First()->TemplateID(), pTemplate->EntityID());
    ASSERT_NE(pTemplate->lpDerivedBy().First(), nullptr);
    EXPECT_EQ(pTemplate->lpDerivedBy().First()->DerivedID(), pDerived->EntityID());
    // Completing does not rebuild; the caller does.
    EXPECT_EQ(pDerived->FindAttributeType(70), nullptr);
    pDerived->FillIndexInfo();
    EXPECT_EQ(pDerived->FindAttributeType(70), pAttr);
}

TEST_F(CvxDerivationTest, FloatingLinkToAMissingTemplateStaysFloatingWithAWarning)
{
    CvxEntity* pDerived = new CvxEntity(m_pWorld->pentCreateTemplateRoot());
    pDerived->LinkDeriveFloat(CvxEntityID(m_pWorld->ID(), 999999));
    CvxErrorInterface& errors = CvxCore::arcError();
    const int32_t cWarnings = errors.cWarnings();
    CvxRenumber r;
    pDerived->CompleteFloatingLinks(r);
    ASSERT_EQ(pDerived->lpDerivedFrom().Length(), 1);
    EXPECT_EQ(pDerived->lpDerivedFrom().First()->IsFloating(), 1);
    EXPECT_EQ(errors.cWarnings(), cWarnings + 1);
    pDerived->FillIndexInfo();
    EXPECT_EQ(pDerived->IndexTables().AttributeRuns().Count(), 0);
}

TEST_F(CvxDerivationTest, FloatingLinkThatWouldCloseACycleStaysFloating)
{
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pA = new CvxEntity(pRoot);
    CvxEntity* pB = new CvxEntity(pRoot);
    pB->Derive(pA);
    pA->LinkDeriveFloat(pB->EntityID());
    CvxRenumber r;
    pA->CompleteFloatingLinks(r);
    EXPECT_EQ(pA->lpDerivedFrom().First()->IsFloating(), 1);
    pA->FillIndexInfo();
    pB->FillIndexInfo();
}

TEST_F(CvxDerivationTest, DestroyingATemplateRebuildsTheEntitiesDerivedFromIt)
{
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pA = new CvxEntity(pRoot);
    pA->LinkAttribute(new CvxTestAttribute(pA, 70));
    CvxEntity* pOther = new CvxEntity(pRoot);
    auto* pOtherAttr = new CvxTestAttribute(pOther, 70);
    pOther->LinkAttribute(pOtherAttr);
    CvxEntity* pB = new CvxEntity(pRoot);
    CvxEntity* pC = new CvxEntity(pRoot);
    pB->Derive(pOther);
    pB->Derive(pA);
    pC->Derive(pB);
    ASSERT_EQ(pB->FindAttributeType(70), pOther->FindAttributeType(70));

    delete pA;
    // Both the derived entity and the one derived from it now see what is left, and no freed attribute.
    EXPECT_EQ(pB->lpDerivedFrom().Length(), 1);
    EXPECT_EQ(pB->FindAttributeType(70), pOtherAttr);
    EXPECT_EQ(pC->FindAttributeType(70), pOtherAttr);

    delete pOther;
    EXPECT_EQ(pB->FindAttributeType(70), nullptr);
    EXPECT_EQ(pC->FindAttributeType(70), nullptr);
    EXPECT_EQ(pB->lpDerivedFrom().First(), nullptr);
}

TEST_F(CvxDerivationTest, RebuiltTablesAreWhatTheWalkOverTemplatesGives)
{
    // Random derivation graphs with shared templates and attributes of a few types: after derivations are
    // made, attributes added to templates and the world rebuilt, every entity's tables answer as the walk
    // over its templates does.
    std::mt19937 random(11);
    for (int32_t iGraph = 0; iGraph < 60; ++iGraph)
    {
        SCOPED_TRACE(iGraph);
        CvxWorld* pWorld = new CvxWorld(CvxString(u"Random"));
        CvxEntity* pRoot = pWorld->pentCreateTemplateRoot();
        std::vector<CvxEntity*> apEntities;
        for (int32_t i = 0; i < 24; ++i)
        {
            CvxEntity* pEntity = new CvxEntity(pRoot);
            for (uint32_t k = random() % 3; k > 0; --k)
                pEntity->LinkAttribute(
                    new CvxTestAttribute(pEntity, 70 + static_cast<int32_t>(random() % 6)));
            apEntities.push_back(pEntity);
        }
        for (int32_t k = 0; k < 40; ++k)
        {
            CvxEntity* pDerived = apEntities[random() % apEntities.size()];
            CvxEntity* pTemplate = apEntities[random() % apEntities.size()];
            try
            {
                pDerived->Derive(pTemplate);
            }
            catch (const XvxInvalid&)
            {
                // It would have closed a cycle.
            }
            if (k % 8 == 0)
            {
                CvxEntity* pChanged = apEntities[random() % apEntities.size()];
                pChanged->LinkAttribute(
                    new CvxTestAttribute(pChanged, 70 + static_cast<int32_t>(random() % 6)));
            }
        }
        for (const bool fWorld : {false, true})
        {
            if (fWorld)
                pWorld->RebuildIndexInfo();
            for (const CvxEntity* pEntity : apEntities)
            {
                CvxContiguousArray<CvxAttribute*> apHeads;
                CvxEntity::CalcIndexTable(pEntity, apHeads);
                for (int32_t t = 0; t < 80; ++t)
                    ASSERT_EQ(pEntity->FindAttributeType(t),
                              t < apHeads.Count() ? apHeads.Data()[t] : nullptr)
                        << t;
            }
        }
        CvxWorld::Delete(pWorld);
    }
}

TEST_F(CvxDerivationTest, DeletingAWorldRebuildsWhatOtherWorldsDeriveFromItsEntities)
{
    // In the deleted world, A is the template of B; in another world, C derives from B. C's tables are
    // rebuilt as A and B go, and see neither of their attributes afterwards.
    CvxWorld* pDoomed = new CvxWorld(CvxString(u"Doomed"));
    CvxEntity* pRoot = pDoomed->pentCreateTemplateRoot();
    CvxEntity* pA = new CvxEntity(pRoot);
    pA->LinkAttribute(new CvxTestAttribute(pA, 70));
    CvxEntity* pB = new CvxEntity(pRoot);
    pB->LinkAttribute(new CvxTestAttribute(pB, 71));
    pB->Derive(pA);
    CvxEntity* pC = new CvxEntity(m_pWorld->pentCreateTemplateRoot());
    pC->Derive(pB);
    ASSERT_EQ(pC->FindAttributeType(70), pA->FindAttributeType(70));
    ASSERT_EQ(pC->FindAttributeType(71), pB->FindAttributeType(71));
    CvxWorld::Delete(pDoomed);
    EXPECT_EQ(pC->FindAttributeType(70), nullptr);
    EXPECT_EQ(pC->FindAttributeType(71), nullptr);
    EXPECT_EQ(pC->lpDerivedFrom().First(), nullptr);
}

TEST_F(CvxDerivationTest, DestroyingADerivedEntityLeavesTheTemplatesList)
{
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pA = new CvxEntity(pRoot);
    CvxEntity* pB = new CvxEntity(pRoot);
    pB->Derive(pA);
    delete pB;
    EXPECT_EQ(pA->lpDerivedBy().First(), nullptr);
    pA->FillIndexInfo();
}

TEST_F(CvxDerivationTest, LinkedByIDFindsTheEntity)
{
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pA = new CvxEntity(pRoot);
    auto* pAttr = new CvxTestAttribute(pA, 70);
    pA->LinkAttribute(pAttr);
    CvxEntity* pB = new CvxEntity(pRoot);
    pB->LinkDerive(pA->EntityID());
    EXPECT_EQ(pB->FindAttributeType(70), pAttr);
    // An ID that names nothing links nothing.
    pB->LinkDerive(CvxEntityID(m_pWorld->ID(), 999999));
    EXPECT_EQ(pB->lpDerivedFrom().Length(), 1);
}

TEST_F(CvxDerivationTest, LinkPlacementOperations)
{
    CvxEntity* pRoot = m_pWorld->pentCreateTemplateRoot();
    CvxEntity* pT = new CvxEntity(pRoot);
    CvxEntity* pD1 = new CvxEntity(pRoot);
    CvxEntity* pD2 = new CvxEntity(pRoot);
    pD1->Derive(pT);
    // A second link made by hand, placed after the first by-part in the template's list.
    auto* pLink = new CvxDeriveLink(pT, pD2);
    pLink->LinkAfterDerivedBy(pT->lpDerivedBy().First());
    CvxList<CvxDerivedFromLink> lstStandIn;
    lstStandIn.LinkFirst(pLink->FromPart());
    EXPECT_EQ(pT->lpDerivedBy().Length(), 2);
    EXPECT_EQ(pT->lpDerivedBy().Last()->DerivedID(), pD2->EntityID());
    // Deleting the link through either part takes both out.
    delete static_cast<CvxDerivedByLink*>(pLink);
    EXPECT_EQ(pT->lpDerivedBy().Length(), 1);
    EXPECT_TRUE(lstStandIn.IsEmpty());
}

} // namespace
} // namespace Quillomere::Test
