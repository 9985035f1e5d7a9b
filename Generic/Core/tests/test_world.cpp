// Tests of the universe and of worlds: IDs and look-ups, unique "World/" names, the announcements around a
// world's life, the attribute table, named roots, merging and the walks over a world's attributes.
#include "Core/base/exception.h"
#include "Core/model/attribute.h"
#include "Core/model/core.h"
#include "Core/model/entity.h"
#include "Core/model/errorlist.h"
#include "Core/model/module.h"
#include "Core/model/poi.h"
#include "Core/model/regentry.h"
#include "Core/model/registry.h"
#include "Core/model/renumber.h"
#include "Core/model/universe.h"
#include "Core/model/world.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

using CvxWorldPoint = CvxPointOfInterest<CvxWorld*, int32_t>;
using CvxWorldHandler = CvxFunctor<CvxWorld*, int32_t>;

CvxWorldPoint* SystemPoint(const char16_t* pszPath)
{
    return dynamic_cast<CvxWorldPoint*>(CvxCore::Registry().Find(CvxString(pszPath)));
}

std::string Name(const CvxWorld* pWorld)
{
    return pWorld->strName().UTF8();
}

class WorldTest : public ::testing::Test
{
protected:
    void SetUp() override { CvxCore::RegisterResources(); }
    void TearDown() override { CvxCore::FreeResources(); }

    CvxWorld* Make(const char16_t* pszName) { return new CvxWorld(CvxString(pszName)); }
};

// An attribute that notes its Initialize and ShutDown calls in a shared log.
std::vector<std::string> g_astrLog;
class CvxLoggingAttribute : public CvxAttribute
{
public:
    static constexpr int32_t kType = 900;
    CvxLoggingAttribute(CvxEntity* pEntity, const char* pszTag) : CvxAttribute(pEntity), m_strTag(pszTag) {}
    CvxLoggingAttribute(const CvxLoggingAttribute& a) : CvxAttribute(a), m_strTag(a.m_strTag) {}
    int32_t Type() const override { return kType; }
    CvxAttribute* Duplicate(CvxRenumber& renumber) const override
    {
        auto* pCopy = new CvxLoggingAttribute(*this);
        RecordDuplicate(renumber, *pCopy);
        return pCopy;
    }
    void Initialize() override { g_astrLog.push_back("init " + m_strTag); }
    void ShutDown() override { g_astrLog.push_back("shut " + m_strTag); }

private:
    std::string m_strTag;
};

// --- IDs and look-ups ------------------------------------------------------------------------------------

TEST_F(WorldTest, WorldsAreFoundByIdAndByNameAndNothingElse)
{
    CvxWorld* pA = Make(u"A");
    CvxWorld* pB = Make(u"B");
    CvxUniverse& universe = CvxCore::Universe();
    struct
    {
        int32_t id;
        CvxWorld* pExpected;
    } const aCases[] = {{-1, nullptr}, {0, nullptr},   {1, &CvxCore::wldSystem()}, {2, pA}, {3, pB},
                        {4, nullptr},  {1000, nullptr}};
    for (const auto& c : aCases)
        EXPECT_EQ(universe.FindWorld(c.id), c.pExpected) << "ID " << c.id;
    EXPECT_EQ(universe.FindWorld(CvxString(u"B")), pB);
    EXPECT_EQ(universe.FindWorld(CvxString(u"System")), &CvxCore::wldSystem());
    EXPECT_EQ(universe.FindWorld(CvxString(u"Nowhere")), nullptr);
    EXPECT_EQ(universe.First(), pB);
    delete pA;
    EXPECT_EQ(universe.FindWorld(2), nullptr);
    EXPECT_EQ(universe.FindWorld(CvxString(u"A")), nullptr);
    delete pB;
}

TEST_F(WorldTest, AWorldWithoutANameIsUnnamedWithItsId)
{
    std::vector<CvxWorld*> apWorlds;
    while (CvxCore::Universe().NextWorldID() < 5)
        apWorlds.push_back(Make(u""));
    CvxWorld* pWorld = Make(u"");
    EXPECT_EQ(pWorld->ID(), 5);
    EXPECT_EQ(Name(pWorld), "Unnamed5");
    EXPECT_EQ(CvxCore::Registry().Find(CvxString(u"World/Unnamed5")), pWorld->prentName());
    delete pWorld;
    for (CvxWorld* p : apWorlds)
        delete p;
}

TEST_F(WorldTest, AnUnnamedWorldTakesAFreeNameWhenAWorldReadFromAFileHasItsOwn)
{
    // A world read from a file takes the name the file keeps, which may be the next unnamed world's.
    CvxWorld* pRead = Make(u"");
    const int32_t idNext = pRead->ID() + 1;
    const CvxString strNext = CvxString(u"Unnamed") + CvxString(idNext, evxBaseDecimal);
    pRead->SetstrName(strNext);
    ASSERT_EQ(Name(pRead), strNext.UTF8());
    CvxWorld* pNew = nullptr;
    ASSERT_NO_THROW(pNew = Make(u""));
    EXPECT_EQ(pNew->ID(), idNext);
    EXPECT_EQ(Name(pNew), strNext.UTF8() + "[2]");
    delete pNew;
    delete pRead;
}

TEST_F(WorldTest, ATakenNameCannotBeUsedTwiceAndLeavesNothingBehind)
{
    CvxWorld* pFoo = Make(u"Foo");
    const int32_t cWorlds = CvxCore::Universe().cWorlds();
    EXPECT_THROW(Make(u"Foo"), XvxRegistry);
    EXPECT_EQ(CvxCore::Universe().cWorlds(), cWorlds);
    EXPECT_EQ(CvxCore::Registry().Find(CvxString(u"World/Foo")), pFoo->prentName());
    delete pFoo;
}

// --- renaming --------------------------------------------------------------------------------------------

TEST_F(WorldTest, RenamingPicksTheFirstFreeName)
{
    CvxWorld* pFoo = Make(u"Foo");
    CvxWorld* pSecond = Make(u"Second");
    CvxWorld* pThird = Make(u"Third");
    CvxWorld* pBarTaken = Make(u"Bar[5]");
    CvxWorld* pFourth = Make(u"Fourth");

    struct
    {
        CvxWorld* pWorld;
        const char16_t* pszWanted;
        const char* pszGot;
    } const aSteps[] = {
        {pSecond, u"Foo", "Foo[2]"},   // the name is taken: the base plus [2]
        {pThird, u"Foo[2]", "Foo[3]"}, // taken, and its base Foo too: the next number
        {pFourth, u"Bar[5]", "Bar"},   // taken, but the base is free
        {pFourth, u"Bar", "Bar"},      // its own name
        {pFoo, u"Foo[3]", "Foo"},      // taken, and the base is this world's own name
        {pFoo, u"Fresh", "Fresh"},     // free
        {pSecond, u"[3]", "[3]"},      // all suffix: no empty base
    };
    for (const auto& step : aSteps)
    {
        step.pWorld->SetstrName(CvxString(step.pszWanted));
        EXPECT_EQ(Name(step.pWorld), step.pszGot) << "renaming to " << CvxString(step.pszWanted);
    }
    // The renamed world's own points move with its entry; the old path names nothing.
    CvxRegistry& registry = CvxCore::Registry();
    EXPECT_EQ(registry.Find(CvxString(u"World/Fresh/POI/World/OnCreate")), pFoo->pOnCreate());
    EXPECT_NE(pFoo->pOnCreate(), nullptr);
    EXPECT_NE(pFoo->pOnCreate(), pThird->pOnCreate());
    EXPECT_EQ(registry.Find(CvxString(u"World/Foo")), nullptr);
    for (CvxWorld* p : {pFoo, pSecond, pThird, pBarTaken, pFourth})
        delete p;
}

// --- announcements ---------------------------------------------------------------------------------------

struct SvxSeen
{
    std::vector<std::string> astrEvents;
    int32_t idListed = -1;
};
SvxSeen g_seen;

EvxFunctor OnCreateSeen(CvxWorld*& pWorld, int32_t&)
{
    // The world is complete (its points exist) but not yet listed in the universe.
    g_seen.astrEvents.push_back("create " + Name(pWorld));
    g_seen.idListed = CvxCore::Universe().FindWorld(pWorld->ID()) != nullptr ? 1 : 0;
    EXPECT_NE(pWorld->pOnExit(), nullptr);
    return evxFunctorContinue;
}
EvxFunctor OnExitSeen(CvxWorld*& pWorld, int32_t&)
{
    g_seen.astrEvents.push_back("exit " + Name(pWorld));
    return evxFunctorContinue;
}
EvxFunctor OnDestroySeen(CvxWorld*& pWorld, int32_t&)
{
    g_seen.astrEvents.push_back("destroy " + Name(pWorld));
    return evxFunctorContinue;
}
EvxFunctor OnWorldDestroySeen(CvxWorld*& pWorld, int32_t&)
{
    // By now the world's entities and attributes are gone.
    g_seen.astrEvents.push_back("world-destroy " + Name(pWorld) +
                                (pWorld->FindAttribute(1) == nullptr ? " (empty)" : " (attributes left)"));
    return evxFunctorContinue;
}

TEST_F(WorldTest, AWorldIsAnnouncedCompleteAndTakenDownInOrder)
{
    g_seen = SvxSeen();
    CvxWorldHandler onCreate(SystemPoint(u"POI/System/OnWorldCreate"), &OnCreateSeen);
    CvxWorldHandler onWorldDestroy(SystemPoint(u"POI/System/OnWorldDestroy"), &OnWorldDestroySeen);
    CvxWorld* pWorld = Make(u"W");
    EXPECT_EQ(g_seen.idListed, 0);
    EXPECT_EQ(CvxCore::Universe().FindWorld(pWorld->ID()), pWorld);
    EXPECT_NE(pWorld->FindAttribute(1), nullptr) << "the root entity has the first attribute ID";

    CvxWorldHandler onExit(pWorld->pOnExit(), &OnExitSeen);
    CvxWorldHandler onDestroy(pWorld->pOnDestroy(), &OnDestroySeen);
    delete pWorld;
    EXPECT_EQ(g_seen.astrEvents,
              (std::vector<std::string>{"create W", "exit W", "destroy W", "world-destroy W (empty)"}));
    EXPECT_FALSE(onExit.IsSubscribed());
    EXPECT_EQ(CvxCore::Registry().Find(CvxString(u"World/W")), nullptr);
}

// An entity that says when it goes.
class CvxCountedEntity : public CvxEntity
{
public:
    CvxCountedEntity(CvxWorld* pWorld, int* pcDeleted) : CvxEntity(pWorld), m_pcDeleted(pcDeleted) {}
    CvxCountedEntity(CvxEntity* pParent, int* pcDeleted) : CvxEntity(pParent), m_pcDeleted(pcDeleted) {}
    ~CvxCountedEntity() override { ++*m_pcDeleted; }

private:
    int* m_pcDeleted;
};

TEST_F(WorldTest, EntitiesBelowNoParentGoWithTheirWorld)
{
    int cDeleted = 0;
    CvxWorld* pWorld = Make(u"W");
    auto* pPlaced = new CvxCountedEntity(pWorld, &cDeleted);
    pWorld->AddRoot(pPlaced);
    auto* pOrphan = new CvxCountedEntity(pWorld, &cDeleted);
    new CvxCountedEntity(pOrphan, &cDeleted);
    new CvxCountedEntity(pWorld, &cDeleted);
    delete pWorld;
    EXPECT_EQ(cDeleted, 4);
}

EvxFunctor RefuseWorld(CvxWorld*& pWorld, int32_t&)
{
    if (pWorld->strName() == CvxString(u"Refused"))
        VX_THROW(XvxInvalid, evxInvalidNoInfo);
    return evxFunctorContinue;
}

TEST_F(WorldTest, AWorldRefusedAtItsAnnouncementLeavesNoTrace)
{
    CvxWorldHandler refuse(SystemPoint(u"POI/System/OnWorldCreate"), &RefuseWorld);
    const int32_t cWorlds = CvxCore::Universe().cWorlds();
    EXPECT_THROW(Make(u"Refused"), XvxInvalid);
    EXPECT_EQ(CvxCore::Registry().Find(CvxString(u"World/Refused")), nullptr);
    EXPECT_EQ(CvxCore::Universe().cWorlds(), cWorlds);
    // The name is free again; another name is not refused at all.
    CvxWorld* pOther = Make(u"Accepted");
    pOther->SetstrName(CvxString(u"Refused"));
    EXPECT_EQ(Name(pOther), "Refused");
    delete pOther;
}

EvxFunctor ThrowOnExit(CvxWorld*&, int32_t&)
{
    VX_THROW(XvxInvalid, evxInvalidLinkage);
}

TEST_F(WorldTest, DeleteFinishesTheTearDownAndThenReportsTheFailure)
{
    g_seen = SvxSeen();
    CvxWorldHandler onWorldDestroy(SystemPoint(u"POI/System/OnWorldDestroy"), &OnWorldDestroySeen);
    CvxWorld* pWorld = Make(u"Failing");
    CvxWorldHandler thrower(pWorld->pOnExit(), &ThrowOnExit);
    CvxWorldHandler onDestroy(pWorld->pOnDestroy(), &OnDestroySeen);
    const int32_t id = pWorld->ID();
    try
    {
        CvxWorld::Delete(pWorld);
        FAIL() << "the failure was lost";
    }
    catch (const XvxInvalid& x)
    {
        EXPECT_EQ(x.Reason(), evxInvalidLinkage);
    }
    EXPECT_EQ(g_seen.astrEvents,
              (std::vector<std::string>{"destroy Failing", "world-destroy Failing (empty)"}));
    EXPECT_EQ(CvxCore::Universe().FindWorld(id), nullptr);
    EXPECT_EQ(CvxCore::Registry().Find(CvxString(u"World/Failing")), nullptr);
}

TEST_F(WorldTest, APlainDeleteOfAFailingWorldWritesTheFailureToTheErrorList)
{
    CvxWorld* pWorld = Make(u"Failing");
    CvxWorldHandler thrower(pWorld->pOnExit(), &ThrowOnExit);
    const int32_t cBefore = CvxCore::arcError().cErrors();
    delete pWorld;
    EXPECT_EQ(CvxCore::arcError().cErrors(), cBefore + 1);
}

// --- attributes ------------------------------------------------------------------------------------------

TEST_F(WorldTest, TheAttributeTableAnswersOnlyForIdsItHolds)
{
    CvxWorld* pWorld = Make(u"T");
    CvxEntity* pEntity = new CvxEntity(pWorld, CvxString(u"Box"));
    pWorld->AddRoot(pEntity);
    const int32_t id = pEntity->ID();
    EXPECT_EQ(id, 2);
    const struct
    {
        int32_t id;
        bool fFound;
    } aCases[] = {{-5, false}, {0, false}, {1, true}, {id, true}, {id + 1, false}, {1 << 20, false}};
    for (const auto& c : aCases)
        EXPECT_EQ(pWorld->FindAttribute(c.id) != nullptr, c.fFound) << "ID " << c.id;
    EXPECT_EQ(pWorld->FindEntity(id), pEntity);
    EXPECT_EQ(pWorld->FindID(CvxString(u"Box")), id);
    EXPECT_EQ(pWorld->FindEntity(CvxString(u"Box")), pEntity);
    EXPECT_EQ(pWorld->FindAttribute(CvxString(u"Box")), pEntity);
    EXPECT_EQ(pWorld->FindID(CvxString(u"Nothing")), 0);
    EXPECT_EQ(pWorld->FindEntity(CvxString(u"Nothing")), nullptr);
    EXPECT_EQ(pWorld->GetAttrID(), id + 1);
    EXPECT_EQ(pWorld->GetAttrID(), id + 2);
    delete pWorld;
}

TEST_F(WorldTest, AStaleIdDoesNotTakeAnotherAttributeOutOfTheTable)
{
    CvxWorld* pWorld = Make(u"T");
    CvxEntity* pEntity = pWorld->pentCreateSceneRoot();
    CvxLoggingAttribute* pAttribute = new CvxLoggingAttribute(pEntity, "a");
    pEntity->LinkAttribute(pAttribute);
    const int32_t id = pAttribute->ID();
    // An attribute that claims the same ID (as a stale copy would) is not in the slot, so it clears nothing.
    CvxLoggingAttribute stranger(nullptr, "stranger");
    pWorld->UnRegisterAttribute(&stranger);
    EXPECT_EQ(pWorld->FindAttribute(id), pAttribute);
    pWorld->UnRegisterAttribute(pAttribute);
    EXPECT_EQ(pWorld->FindAttribute(id), nullptr);
    EXPECT_EQ(pAttribute->ID(), 0);
    delete pWorld;
}

TEST_F(WorldTest, FindAttributeOfATypeLooksOnlyAtEntities)
{
    CvxWorld* pWorld = Make(u"T");
    CvxEntity* pEntity = pWorld->pentCreateSceneRoot();
    CvxLoggingAttribute* pAttribute = new CvxLoggingAttribute(pEntity, "a");
    pEntity->LinkAttribute(pAttribute);
    EXPECT_EQ(pWorld->FindAttribute(pEntity->ID(), CvxLoggingAttribute::kType), pAttribute);
    EXPECT_EQ(pWorld->FindAttribute(pEntity->ID(), CvxLoggingAttribute::kType + 1), nullptr);
    // The attribute itself is no entity: asking it for a type finds nothing rather than misreading it.
    EXPECT_EQ(pWorld->FindAttribute(pAttribute->ID(), CvxLoggingAttribute::kType), nullptr);
    EXPECT_EQ(pWorld->FindEntity(pAttribute->ID()), nullptr);
    EXPECT_EQ(pWorld->FindAttribute(9999, CvxLoggingAttribute::kType), nullptr);
    delete pWorld;
}

TEST_F(WorldTest, TranslatingAFileIdWithNoEntryThrows)
{
    CvxWorld* pWorld = Make(u"T");
    for (int32_t id : {-1, 0, 1, 31, 32, 100000})
    {
        EXPECT_THROW(pWorld->TranslateAttrID(id), XvxException) << id;
        EXPECT_THROW(pWorld->TranslateAttributeComponentID(id), XvxException) << id;
    }
    try
    {
        pWorld->TranslateAttrID(3);
    }
    catch (const XvxException& x)
    {
        EXPECT_EQ(x.FileName(), CvxString(u"world"));
    }
    delete pWorld;
}

// --- roots -----------------------------------------------------------------------------------------------

TEST_F(WorldTest, NamedRootsAreMadeOnceAndFoundByName)
{
    CvxWorld* pWorld = Make(u"R");
    struct
    {
        CvxEntity* (CvxWorld::*pfnFind)() const;
        CvxEntity* (CvxWorld::*pfnCreate)();
        const char16_t* pszName;
    } const aRoots[] = {
        {&CvxWorld::pentTemplateRoot, &CvxWorld::pentCreateTemplateRoot, u"TEMPLATE_ROOT"},
        {&CvxWorld::pentSceneRoot, &CvxWorld::pentCreateSceneRoot, u"SCENE_ROOT"},
        {&CvxWorld::pentUIRoot, &CvxWorld::pentCreateUIRoot, u"UI_ROOT"},
        {&CvxWorld::pentMaterialRoot, &CvxWorld::pentCreateMaterialRoot, u"MATERIAL_ROOT"},
        {&CvxWorld::pentImageRoot, &CvxWorld::pentCreateImageRoot, u"IMAGE_ROOT"},
        {&CvxWorld::pentSoundRoot, &CvxWorld::pentCreateSoundRoot, u"SOUND_ROOT"},
    };
    for (const auto& root : aRoots)
    {
        EXPECT_EQ((pWorld->*root.pfnFind)(), nullptr) << CvxString(root.pszName);
        CvxEntity* pMade = (pWorld->*root.pfnCreate)();
        ASSERT_NE(pMade, nullptr);
        EXPECT_EQ(pMade->strName(), CvxString(root.pszName));
        EXPECT_EQ(pMade->World(), pWorld);
        EXPECT_EQ((pWorld->*root.pfnCreate)(), pMade);
        EXPECT_EQ((pWorld->*root.pfnFind)(), pMade);
        EXPECT_EQ(pWorld->pentRoot(CvxString(root.pszName)), pMade);
    }
    EXPECT_EQ(pWorld->pentRoot()->cChildren(), 6);
    EXPECT_EQ(pWorld->RootEntities().This(), pWorld->pentTemplateRoot());
    delete pWorld;
}

// --- merging ---------------------------------------------------------------------------------------------

TEST_F(WorldTest, MergingNestsEachSourceRootBelowTheRootOfTheSameName)
{
    CvxWorld* pTarget = Make(u"Target");
    CvxEntity* pTargetScene = pTarget->pentCreateSceneRoot();
    new CvxEntity(pTargetScene, CvxString(u"Existing"));

    CvxWorld* pSource = Make(u"Source");
    CvxEntity* pSourceScene = pSource->pentCreateSceneRoot();
    CvxEntity* pSourceImages = pSource->pentCreateImageRoot();
    CvxEntity* pShape = new CvxEntity(pSourceScene, CvxString(u"Shape"));
    CvxLoggingAttribute* pAttribute = new CvxLoggingAttribute(pShape, "a");
    pShape->LinkAttribute(pAttribute);

    pTarget->MergeWorld(pSource);

    ASSERT_NE(pTarget->pentImageRoot(), nullptr);
    EXPECT_EQ(pTarget->pentSceneRoot(), pTargetScene);
    // This world's SCENE_ROOT gains the source's SCENE_ROOT as its last child, IMAGE_ROOT likewise.
    EXPECT_EQ(pTargetScene->cChildren(), 2);
    EXPECT_EQ(pTargetScene->Child(1), pSourceScene);
    EXPECT_EQ(pTarget->pentImageRoot()->Child(), pSourceImages);
    // Everything moved has an ID of this world and is found there.
    for (CvxEntity* pEntity : {pSourceScene, pSourceImages, pShape})
    {
        EXPECT_EQ(pEntity->World(), pTarget);
        EXPECT_EQ(pTarget->FindEntity(pEntity->ID()), pEntity);
    }
    EXPECT_EQ(pTarget->FindAttribute(pAttribute->ID()), pAttribute);
    EXPECT_EQ(pTarget->FindEntity(CvxString(u"Shape")), pShape);
    EXPECT_EQ(pSource->FindEntity(CvxString(u"Shape")), nullptr);
    // The source is left with an empty root entity of its own.
    EXPECT_EQ(pSource->pentRoot()->cChildren(), 0);
    EXPECT_EQ(pSource->pentRoot()->World(), pSource);
    EXPECT_EQ(pSource->FindEntity(pSource->pentRoot()->ID()), pSource->pentRoot());

    // Either world may go first without reaching into the other.
    delete pTarget;
    delete pSource;
}

// --- walks -----------------------------------------------------------------------------------------------

TEST_F(WorldTest, InitializeAndShutDownVisitEverySharedAttributeOnce)
{
    CvxWorld* pWorld = Make(u"Walk");
    CvxEntity* pScene = pWorld->pentCreateSceneRoot();
    CvxEntity* pUI = pWorld->pentCreateUIRoot();
    CvxEntity* pLeft = new CvxEntity(pScene, CvxString(u"Left"));
    CvxEntity* pShared = new CvxEntity(pLeft, CvxString(u"Shared"));
    pShared->LinkLastChild(pUI); // a second parent, in another root
    pScene->LinkAttribute(new CvxLoggingAttribute(pScene, "scene"));
    pShared->LinkAttribute(new CvxLoggingAttribute(pShared, "shared"));
    pUI->LinkAttribute(new CvxLoggingAttribute(pUI, "ui"));

    g_astrLog.clear();
    const double dBefore = pWorld->StartTime();
    pWorld->Initialize();
    EXPECT_EQ(g_astrLog, (std::vector<std::string>{"init scene", "init shared", "init ui"}));
    EXPECT_GE(pWorld->StartTime(), dBefore);
    EXPECT_GE(pWorld->GetElapsedTime(), 0.0);

    g_astrLog.clear();
    pWorld->ShutDown();
    EXPECT_EQ(g_astrLog, (std::vector<std::string>{"shut scene", "shut shared", "shut ui"}));
    g_astrLog.clear();
    delete pWorld;
    // Deleting a world shuts its attributes down once more, as part of its tear-down.
    EXPECT_EQ(g_astrLog, (std::vector<std::string>{"shut scene", "shut shared", "shut ui"}));
}

TEST_F(WorldTest, RenumberReachesTheEntriesOfTheWorldsOwnSubtreeOnly)
{
    struct CvxCountingEntry : CvxRegistryEntry
    {
        CvxCountingEntry(const CvxConstantString& strPath, int32_t* pc) : CvxRegistryEntry(strPath), m_pc(pc)
        {
        }
        void Renumber(const CvxRenumber&) override { ++*m_pc; }
        int32_t* m_pc;
    };
    int32_t cInside = 0;
    int32_t cOutside = 0;
    CvxWorld* pWorld = Make(u"N");
    new CvxCountingEntry(CvxString(u"World/N/Extra/Deep"), &cInside);
    new CvxCountingEntry(CvxString(u"World/N/Other"), &cInside);
    new CvxCountingEntry(CvxString(u"Elsewhere/Entry"), &cOutside);
    CvxRenumber renumber;
    pWorld->Renumber(renumber);
    EXPECT_EQ(cInside, 2);
    EXPECT_EQ(cOutside, 0);
    delete pWorld;
    EXPECT_EQ(CvxCore::Registry().Find(CvxString(u"World/N/Other")), nullptr);
}

TEST_F(WorldTest, ModifiersCountUpAndShareOneSemaphore)
{
    CvxWorld* pWorld = Make(u"M");
    EXPECT_EQ(pWorld->cModifiers(), 0);
    EXPECT_EQ(pWorld->RegisterModifier(), 1);
    EXPECT_EQ(pWorld->RegisterModifier(), 2);
    EXPECT_EQ(pWorld->cModifiers(), 2);
    EXPECT_EQ(pWorld->sModifiers().Down(0), 0);
    pWorld->sModifiers().Up();
    EXPECT_EQ(pWorld->sModifiers().Down(0), 1);
    delete pWorld;
}

TEST_F(WorldTest, FileInformationIsOwnedByTheWorld)
{
    struct CvxCountedInfo : CvxFileInfo
    {
        explicit CvxCountedInfo(int32_t* pc) : m_pc(pc) { ++*m_pc; }
        ~CvxCountedInfo() override { --*m_pc; }
        int32_t* m_pc;
    };
    int32_t cLive = 0;
    CvxWorld* pWorld = Make(u"F");
    pWorld->SetFileInfo(new CvxCountedInfo(&cLive));
    pWorld->SetFileInfo(new CvxCountedInfo(&cLive));
    EXPECT_EQ(cLive, 1);
    delete pWorld;
    EXPECT_EQ(cLive, 0);
}

TEST_F(WorldTest, TheFileInformationGoesBeforeTheWorldsModulesAreUnloaded)
{
    // A reader module may have made the record: it must not outlive the module's code.
    struct CvxCountedInfo : CvxFileInfo
    {
        explicit CvxCountedInfo(int32_t* pc) : m_pc(pc) { ++*m_pc; }
        ~CvxCountedInfo() override { --*m_pc; }
        int32_t* m_pc;
    };
    // A module that notes how many records live when it is unloaded.
    struct CvxNotingModule : CvxLoadModule
    {
        CvxNotingModule(const int32_t* pcLive, int32_t* pcAtUnload)
            : CvxLoadModule(CvxString(u"Noting")), m_pcLive(pcLive), m_pcAtUnload(pcAtUnload)
        {
        }
        void LoadModule(CvxWorld*) override { m_bLoaded = 1; }
        void RegisterResources() override {}
        void AcquireResources() override {}
        void UnloadModule() override
        {
            *m_pcAtUnload = *m_pcLive;
            m_bLoaded = 0;
        }
        const int32_t* m_pcLive;
        int32_t* m_pcAtUnload;
    };
    int32_t cLive = 0, cAtUnload = -1;
    CvxWorld* pWorld = Make(u"U");
    (new CvxNotingModule(&cLive, &cAtUnload))->LinkLastChild(pWorld->pmodLoadModuleRoot());
    pWorld->LoadModules();
    pWorld->SetFileInfo(new CvxCountedInfo(&cLive));
    CvxWorld::Delete(pWorld);
    EXPECT_EQ(cAtUnload, 0);
    EXPECT_EQ(cLive, 0);
}

} // namespace
} // namespace Quillomere
