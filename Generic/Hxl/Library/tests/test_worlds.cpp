// The world, entity and attribute handlers through the stack: worlds made, found, loaded, saved and
// destroyed; entities linked and relinked with the cycle check; code that may not free itself; remote code
// kept from local files.
#include "Hxl/Library/tests/librarystack.h"

#include "Core/model/poi.h"
#include "Core/model/registry.h"
#include "Core/model/universe.h"

#include <memory>

namespace Quillomere::Test
{

namespace
{

CvxObject* NewText(const char16_t* psz)
{
    return new CvxObjectString(psz);
}

// Overriding strURL is enough to make a world look as if it came from the network; nothing is
// fetched.
class CvxRemoteFileInfo : public CvxFileInfo
{
public:
    const CvxString& strURL() const override { return m_strURL; }
    CvxString m_strURL{u"http://example.com/worlds/remote.qws"};
};

// The points a new world raised, in order: every world made while a watch exists has its creation and
// initialisation points watched.
std::vector<std::string> g_aRaised;
// The watches must outlive WatchNewWorld, which returns before the new world raises its points.
// Holding them by unique_ptr keeps each functor at a fixed address when the vector grows.
std::vector<std::unique_ptr<CvxFunctor<CvxWorld*, int32_t>>> g_aWorldWatches;

EvxFunctor OnCreateRaised(CvxWorld*&, int32_t&)
{
    g_aRaised.push_back("OnCreate");
    return evxFunctorContinue;
}

EvxFunctor OnInitRaised(CvxWorld*&, int32_t&)
{
    g_aRaised.push_back("OnInit");
    return evxFunctorContinue;
}

// This runs on the system-wide creation point and receives the new world while its own points are
// still to be raised. That is the one chance to attach to them, since the script call returns only
// after both have fired.
EvxFunctor WatchNewWorld(CvxWorld*& pWorld, int32_t&)
{
    g_aWorldWatches.push_back(
        std::make_unique<CvxFunctor<CvxWorld*, int32_t>>(pWorld->pOnCreate(), &OnCreateRaised));
    g_aWorldWatches.push_back(
        std::make_unique<CvxFunctor<CvxWorld*, int32_t>>(pWorld->pOnInit(), &OnInitRaised));
    return evxFunctorContinue;
}

} // namespace

using Worlds = LibraryWorld;

TEST_F(Worlds, CreatingAWorldRaisesItsCreationThenItsInitialisation)
{
    // The list is global, so entries left by an earlier run would break the comparison of the
    // order.
    g_aRaised.clear();
    auto* pSystemPoint = dynamic_cast<CvxWorldPointOfInterest*>(
        CvxCore::Registry().Find(CvxString(SystemPoints::kOnWorldCreate)));
    ASSERT_NE(pSystemPoint, nullptr);
    int32_t idWorld = 0;
    {
        // The watch lives only for this block, so worlds made later, by this or other tests, are
        // not hooked.
        CvxFunctor<CvxWorld*, int32_t> watch(pSystemPoint, &WatchNewWorld);
        S().New(NewText(u"Raised")).Call(u"CreateWorld", u"(S)w");
        idWorld = S().Result<int32_t>();
    }
    EXPECT_EQ(g_aRaised, (std::vector<std::string>{"OnCreate", "OnInit"}));
    // The watches are attached to points of the world, so they are released before the world is
    // deleted.
    g_aWorldWatches.clear();
    CvxWorld::Delete(CvxCore::Universe().FindWorld(idWorld));
}

TEST_F(Worlds, CreatedWorldsAreFoundByNameAndDestroyed)
{
    S().New(NewText(u"Test")).Call(u"CreateWorld", u"(S)w");
    const int32_t idWorld = S().Result<int32_t>();
    // Valid IDs are positive; 0 stands for no world, as the failing loads in the next test show.
    ASSERT_GT(idWorld, 0);
    S().New(NewText(u"Test")).Call(u"FindWorld", u"(S)w");
    EXPECT_EQ(S().Result<int32_t>(), idWorld);
    S().Int(idWorld).Call(u"Name", u"(W)s");
    EXPECT_EQ(dynamic_cast<const CvxObjectString*>(S().ResultHandle().GetPointer())->Latin1(), "Test");
    S().Int(idWorld).Call(u"Exists", u"(w)i");
    EXPECT_EQ(S().Result<int32_t>(), 1);
    S().Int(idWorld).Call(u"DestroyWorld", u"(w)v");
    EXPECT_EQ(CvxCore::Universe().FindWorld(idWorld), nullptr);
    // Destroying world 0 is accepted and does nothing, whereas the ID of a world that is already
    // gone raises an error below.
    S().Int(0).Call(u"DestroyWorld", u"(w)v");
    // The argument is pushed outside the lambda, so the error caught can come only from the call
    // itself.
    S().Int(idWorld);
    const SvxRunTimeError error = RunTimeErrorOf([&] { S().Call(u"DestroyWorld", u"(w)v"); });
    EXPECT_EQ(error.iCode, evxExecNoAttribute);
    EXPECT_EQ(error.strFile, "execwrld");
}

TEST_F(Worlds, LoadingAndSavingReportWhatWentWrong)
{
    // A name whose macro cannot be resolved yields world 0, with no run-time error.
    S().New(NewText(u"%NoSuchMacro%")).Call(u"LoadWorld", u"(S)w");
    EXPECT_EQ(S().Result<int32_t>(), 0);
    S().New(NewText(u"/nonexistent/world.unknownformat"));
    // A load that fails also returns 0 instead of stopping the script, but it leaves a message in
    // the output. The search covers only the fixed part of the message.
    const std::string strOutput = OutputOf([&] { S().Call(u"LoadWorld", u"(S)w"); });
    EXPECT_EQ(S().Result<int32_t>(), 0);
    EXPECT_NE(strOutput.find(") : Exception! "), std::string::npos) << strOutput;

    // Saving is stricter than loading: each failure is a run-time error. An empty name cannot be
    // opened, while an unknown extension or an unknown writer name is reported as a missing
    // attribute.
    S().Int(m_pWorld->ID()).New(NewText(u""));
    EXPECT_EQ(RunTimeErrorOf([&] { S().Call(u"SaveWorld", u"(w,S)v"); }).iCode, evxExecCannotOpen);
    S().Int(m_pWorld->ID()).New(NewText(u"/tmp/world.unknownformat"));
    EXPECT_EQ(RunTimeErrorOf([&] { S().Call(u"SaveWorld", u"(w,S)v"); }).iCode, evxExecNoAttribute);
    S().Int(m_pWorld->ID()).New(NewText(u"/tmp/world.qws")).New(NewText(u"NoSuchWriter"));
    EXPECT_EQ(RunTimeErrorOf([&] { S().Call(u"SaveWorld", u"(w,S,S)v"); }).iCode, evxExecNoAttribute);
}

TEST_F(Worlds, CodeOfARemoteWorldMayNotReachLocalFiles)
{
    auto* pInfo = new CvxRemoteFileInfo();
    // From here the world reports a remote address, and both calls below must be refused for that
    // reason.
    m_pWorld->SetFileInfo(pInfo);
    S().Int(m_pWorld->ID()).New(NewText(u"/tmp/stolen.qws"));
    EXPECT_EQ(RunTimeErrorOf([&] { S().Call(u"SaveWorld", u"(w,S)v"); }).iCode, evxExecCannotOpen);
    S().New(NewText(u"/etc/passwd.qws"));
    // The refusal is a run-time error, unlike an ordinary failed load, which returns 0.
    EXPECT_EQ(RunTimeErrorOf([&] { S().Call(u"LoadWorld", u"(S)w"); }).iCode, evxExecCannotOpen);
}

TEST_F(Worlds, RelinkingRefusesCyclesAndMovesSubtreesBetweenWorlds)
{
    CvxEntity* pChild = new CvxEntity(m_pEntity, CvxString(u"Child"));
    const CvxEntity* pParentBefore = dynamic_cast<const CvxEntity*>(m_pEntity->Parent());
    // The entity to move comes first and its new parent second. Putting m_pEntity under its own
    // child would close a loop.
    S().ID(m_pEntity->EntityID()).ID(pChild->EntityID());
    const SvxRunTimeError error = RunTimeErrorOf([&] { S().Call(u"RelinkEntity", u"(e,e)e"); });
    EXPECT_EQ(error.iCode, evxExecRelinkDescendant);
    // A refused relink must leave the tree as it was, so the check has to come before anything is
    // unlinked.
    EXPECT_EQ(m_pEntity->Parent(), pParentBefore);
    EXPECT_EQ(pChild->Parent(), m_pEntity);

    CvxWorld* pOther = new CvxWorld(CvxString(u"Other"));
    CvxEntity* pTarget = new CvxEntity(pOther->pentCreateSceneRoot(), CvxString(u"Target"));
    S().ID(pTarget->EntityID()).ID(m_pEntity->EntityID());
    // LinkLastChild does not link across worlds, and it reports this with the same code as a
    // cycle. RelinkEntity below does make such a move.
    EXPECT_EQ(RunTimeErrorOf([&] { S().Call(u"LinkLastChild", u"(e,e)e"); }).iCode, evxExecRelinkDescendant);
    S().ID(m_pEntity->EntityID()).ID(pTarget->EntityID()).Call(u"RelinkEntity", u"(e,e)e");
    // The ID contains the world, so the move gives the entity a new one. Scripts must go on with
    // the returned ID, which resolves to the same entity object.
    const CvxEntityID idMoved = S().Result<CvxEntityID>();
    EXPECT_EQ(idMoved.WorldID(), pOther->ID());
    EXPECT_EQ(m_pEntity->World(), pOther);
    // The whole subtree changes world with its root: the child entity and the attribute on
    // m_pEntity as well.
    EXPECT_EQ(pChild->World(), pOther);
    EXPECT_EQ(m_pHolder->World(), pOther);
    EXPECT_EQ(m_pEntity->Parent(), pTarget);
    EXPECT_EQ(idMoved.pEntity(), m_pEntity);
    // The moved entities now live in pOther, so it is deleted only after the last check on them.
    CvxWorld::Delete(pOther);
}

TEST_F(Worlds, DuplicatesCopyTheSubtreeUnderTheNewParent)
{
    CvxEntity* pSource = new CvxEntity(m_pEntity, CvxString(u"Source"));
    CvxEntity* pInner = new CvxEntity(pSource, CvxString(u"Inner"));
    CvxEntity* pTarget = new CvxEntity(m_pEntity, CvxString(u"Target"));
    // Inner lies inside Source, so copying Source beneath it is refused with the same code as a
    // cyclic relink.
    S().ID(pSource->EntityID()).ID(pInner->EntityID());
    EXPECT_EQ(RunTimeErrorOf([&] { S().Call(u"DuplicateEntity", u"(e,e)e"); }).iCode,
              evxExecRelinkDescendant);
    S().ID(pSource->EntityID()).ID(pTarget->EntityID()).Call(u"DuplicateEntity", u"(e,e)e");
    // The returned ID belongs to the copy, not to the source.
    const CvxEntity* pCopy = S().Result<CvxEntityID>().pEntity();
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy, pSource);
    EXPECT_EQ(pCopy->Parent(), pTarget);
    const auto* pCopiedInner = dynamic_cast<const CvxEntity*>(pCopy->Child());
    ASSERT_NE(pCopiedInner, nullptr);
    // The copy is deep: it has its own inner entity, and the original one stays under Source.
    EXPECT_NE(pCopiedInner, pInner);
    EXPECT_EQ(pInner->Parent(), pSource);
}

TEST_F(Worlds, LinksAndUnlinksCountParents)
{
    CvxEntity* pA = new CvxEntity(m_pEntity, CvxString(u"A"));
    CvxEntity* pB = new CvxEntity(m_pEntity, CvxString(u"B"));
    // Linking adds a parent and keeps the old one, so pA now hangs under both m_pEntity and pB.
    S().ID(pA->EntityID()).ID(pB->EntityID()).Call(u"LinkLastChild", u"(e,e)e");
    EXPECT_EQ(S().Result<CvxEntityID>(), pA->EntityID());
    // The result is the number of parents left: 2 - 1 = 1.
    S().ID(pA->EntityID()).ID(m_pEntity->EntityID()).Call(u"UnlinkEntity", u"(e,e)i");
    EXPECT_EQ(S().Result<int32_t>(), 1);
    // m_pEntity is no longer a parent, so this repeat changes nothing and returns 1 again.
    S().ID(pA->EntityID()).ID(m_pEntity->EntityID()).Call(u"UnlinkEntity", u"(e,e)i");
    EXPECT_EQ(S().Result<int32_t>(), 1);
    S().ID(pA->EntityID()).ID(pB->EntityID()).Call(u"UnlinkEntity", u"(e,e)i");
    EXPECT_EQ(S().Result<int32_t>(), 0);
    // Removing the last parent does not destroy the entity. It is outside any tree by now, so the
    // test has to delete it.
    delete pA;

    S().ID(m_pEntity->EntityID()).New(NewText(u"Made")).Call(u"CreateEntity", u"(e,S)e");
    const CvxEntityID idMade = S().Result<CvxEntityID>();
    ASSERT_NE(idMade.pEntity(), nullptr);
    EXPECT_EQ(idMade.pEntity()->Parent(), m_pEntity);
    S().ID(m_pEntity->EntityID()).Call(u"Exists", u"(T)i");
    EXPECT_EQ(S().Result<int32_t>(), 1);
    S().ID(m_pEntity->EntityID()).ID(m_pEntity->EntityID()).Call(u"operator==", u"(E,E)i");
    EXPECT_EQ(S().Result<int32_t>(), 1);
    // This stack runs on behalf of no attribute, so there is no current entity and the empty ID
    // comes back.
    S().Call(u"this", u"()e");
    EXPECT_EQ(S().Result<CvxEntityID>(), CvxEntityID());
}

TEST_F(Worlds, RunningCodeCannotDestroyWhatRunsIt)
{
    // Unlike the fixture's stack, this one names m_pHolder as the attribute whose code is running.
    // Destroying that attribute, its entity or its world would free the object in the middle of
    // its own call.
    CvxLibraryStack running(m_pWorld, m_pHolder);
    running.ID(m_pEntity->EntityID());
    EXPECT_EQ(RunTimeErrorOf([&] { running.Call(u"DestroyEntity", u"(e)v"); }).iCode, evxExecNoAttribute);
    running.ID(m_pHolder->AttributeID());
    EXPECT_EQ(RunTimeErrorOf([&] { running.Call(u"DestroyAttribute", u"(t)v"); }).iCode, evxExecNoAttribute);
    running.Int(m_pWorld->ID());
    EXPECT_EQ(RunTimeErrorOf([&] { running.Call(u"DestroyWorld", u"(w)v"); }).iCode, evxExecNoAttribute);
    // The holder is still attached to its entity, so the refused calls took nothing apart.
    EXPECT_EQ(m_pHolder->Entity(), m_pEntity);
    running.Call(u"this", u"()e");
    EXPECT_EQ(running.Result<CvxEntityID>(), m_pEntity->EntityID());
}

} // namespace Quillomere::Test
