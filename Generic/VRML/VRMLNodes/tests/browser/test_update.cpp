// The world update: the frame rate, the change lists (eventsProcessed once per node, routes from the next
// update on, scripts and sensors started and stopped in list order, a bounded number of passes), and the
// browsing world's points: updates, the world's end, the symbols the browser leaves behind.
#include "VRMLNodes/tests/browser/browser_fixture.h"

#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

class BrowserUpdate : public BrowserTest
{
protected:
    void Post(const CvxAttribute* pProbe, double dTime, CvxWorld* pWorld)
    {
        m_pBrowser->PostEvent(new CvxVRMLEventPending<SvxVRMLSFInt32>(
            CvxVRMLDestination<SvxVRMLSFInt32>(pProbe->Entity()->ID(), PublicID(u"a")), SvxVRMLSFInt32{1},
            dTime, pWorld));
    }
    int32_t EventsProcessed() const { return SymbolID(u"eventsProcessed", u"()v"); }
};

TEST_F(BrowserUpdate, TheFrameRateOfUpdatesATenthApartIsTenFromTheSecondUpdateOn)
{
    m_pBrowser->Update(1000.0);
    EXPECT_EQ(m_pBrowser->CurrentFrameRate(), 0.0f);
    for (int32_t i = 1; i <= 20; ++i)
    {
        m_pBrowser->Update(1000.0 + 0.1 * i);
        EXPECT_FLOAT_EQ(m_pBrowser->CurrentFrameRate(), 10.0f) << "update " << i + 1;
    }
}

TEST_F(BrowserUpdate, UpdatesWithinOneTickOfTheClockKeepTheRateAndDivideByNothing)
{
    m_pBrowser->Update(5.0);
    m_pBrowser->Update(5.0);
    EXPECT_EQ(m_pBrowser->CurrentFrameRate(), 0.0f);
    // Two frames since the first update, and then three, in a quarter of a second.
    m_pBrowser->Update(5.25);
    EXPECT_FLOAT_EQ(m_pBrowser->CurrentFrameRate(), 8.0f);
    m_pBrowser->Update(5.25);
    EXPECT_FLOAT_EQ(m_pBrowser->CurrentFrameRate(), 12.0f);
}

TEST_F(BrowserUpdate, ANodeSentTwiceBeforeAnUpdateIsToldEventsProcessedOnceAfterItsDeliveries)
{
    m_pBrowser->BindWorld(m_pWorld);
    CvxAttrTestProbe* pProbe = NewProbedNode();
    auto* pOther = new CvxWorld(CvxString(u"Other"));
    CvxAttrTestProbe* pElsewhere = NewProbedNode(pOther);
    Post(pProbe, 1.0, m_pWorld);
    Post(pProbe, 2.0, m_pWorld);
    Post(pElsewhere, 1.0, pOther);
    RaiseUpdate(m_pWorld);
    std::vector<int32_t> aidOrder;
    for (const SvxDelivery& d : pProbe->m_aDeliveries)
        aidOrder.push_back(d.idPublic);
    EXPECT_EQ(aidOrder, (std::vector<int32_t>{PublicID(u"a"), PublicID(u"a"), EventsProcessed()}));
    // Only nodes of the browsing world are told.
    EXPECT_EQ(Count(*pElsewhere, EventsProcessed()), 0);
    EXPECT_EQ(Count(*pElsewhere, PublicID(u"a")), 1);
    CvxWorld::Delete(pOther);
}

TEST_F(BrowserUpdate, ARouteAddedOrDeletedTakesEffectAtTheNextUpdate)
{
    m_pBrowser->BindWorld(m_pWorld);
    CvxAttrEventInfo* pSender = NewNode();
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pSender, u"fraction_changed");
    CvxAttrEventInfo* pTarget = NewNode();
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTarget, u"set_fraction");
    const CvxEntityID idSender = pSender->Entity()->EntityID();
    const CvxEntityID idTarget = pTarget->Entity()->EntityID();

    m_pBrowser->addRoute(idSender, CvxString(u"fraction_changed"), idTarget, CvxString(u"set_fraction"));
    SetFloat(pOut, 0.5f, 1.0, m_pWorld, 1);
    EXPECT_EQ(pOut->cRoutes(), 0);
    EXPECT_EQ(m_pBrowser->cPendingEvents(), 0);
    m_pBrowser->Update(10.0);
    EXPECT_EQ(pOut->cRoutes(), 1);
    SetFloat(pOut, 0.75f, 2.0, m_pWorld, 1);
    m_pBrowser->Update(11.0);
    EXPECT_EQ(GetFloat(pIn), 0.75f);

    m_pBrowser->deleteRoute(idSender, CvxString(u"fraction_changed"), idTarget, CvxString(u"set_fraction"));
    EXPECT_EQ(pOut->cRoutes(), 1);
    m_pBrowser->Update(12.0);
    EXPECT_EQ(pOut->cRoutes(), 0);
}

TEST_F(BrowserUpdate, ARouteWhoseSourceNodeWentIsNotApplied)
{
    m_pBrowser->BindWorld(m_pWorld);
    CvxAttrEventInfo* pSender = NewNode();
    Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pSender, u"fraction_changed");
    CvxAttrEventInfo* pTarget = NewNode();
    Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pTarget, u"set_fraction");
    m_pBrowser->addRoute(pSender->Entity()->EntityID(), CvxString(u"fraction_changed"),
                         pTarget->Entity()->EntityID(), CvxString(u"set_fraction"));
    delete pSender->Entity();
    m_pBrowser->Update(10.0);
    EXPECT_TRUE(ErrorMessages().empty());
}

TEST_F(BrowserUpdate, ScriptsAndSensorsAreStoppedBeforeTheyAreStartedEachOnce)
{
    m_pBrowser->BindWorld(m_pWorld);
    CvxAttrTestProbe* pProbe = NewProbedNode();
    CvxEntity* pNode = pProbe->Entity();
    m_pBrowser->AddScript(pNode);
    m_pBrowser->AddSensor(pNode);
    m_pBrowser->AddScript(pNode);
    m_pBrowser->RemoveScript(pNode);
    m_pBrowser->RemoveSensor(nullptr);
    m_pBrowser->Update(3.0);
    const int32_t idShutdown = SymbolID(u"shutdown", u"()v");
    const int32_t idInitialize = SymbolID(u"initialize", u"()v");
    std::vector<int32_t> aidOrder;
    for (const SvxDelivery& d : pProbe->m_aDeliveries)
    {
        aidOrder.push_back(d.idPublic);
        EXPECT_EQ(d.dTime, 3.0);
    }
    EXPECT_EQ(aidOrder, (std::vector<int32_t>{idShutdown, idInitialize, idInitialize}));
    // Applied: the next update has nothing to apply.
    m_pBrowser->Update(4.0);
    EXPECT_EQ(pProbe->m_aDeliveries.size(), 3u);
}

TEST_F(BrowserUpdate, NodesThatKeepOwingEachOtherEventsProcessedDoNotHoldTheUpdateForever)
{
    m_pBrowser->BindWorld(m_pWorld);
    auto* pProbe = NewProbedNode<CvxAttrActingProbe>();
    pProbe->m_fnOnDelivery = [&](int32_t) { m_pBrowser->CallEventsProcessed(pProbe->Entity()); };
    m_pBrowser->CallEventsProcessed(pProbe->Entity());
    m_pBrowser->Update(1.0);
    const int32_t cFirst = Count(*pProbe, EventsProcessed());
    EXPECT_EQ(cFirst, 100);
    m_pBrowser->Update(2.0);
    EXPECT_EQ(Count(*pProbe, EventsProcessed()), 2 * cFirst);
}

TEST_F(BrowserUpdate, OnlyTheBoundWorldsUpdatesRunTheBrowser)
{
    CvxAttrTestProbe* pProbe = NewProbedNode();
    Post(pProbe, 1.0, m_pWorld);
    RaiseUpdate(m_pWorld);
    EXPECT_EQ(m_pBrowser->cPendingEvents(), 1);
    m_pBrowser->BindWorld(m_pWorld);
    // Binding delivers what was queued.
    EXPECT_EQ(m_pBrowser->cPendingEvents(), 0);
    Post(pProbe, 2.0, m_pWorld);
    RaiseUpdate(m_pWorld);
    EXPECT_EQ(Count(*pProbe, PublicID(u"a")), 2);
    EXPECT_EQ(m_pWorld->pOnUpdate()->cHandlers(), 1);
    m_pBrowser->BindWorld(nullptr);
    EXPECT_EQ(m_pWorld->pOnUpdate()->cHandlers(), 0);
    EXPECT_EQ(m_pWorld->pOnExit()->cHandlers(), 0);
    EXPECT_EQ(m_pWorld->pOnDestroy()->cHandlers(), 0);
}

TEST_F(BrowserUpdate, WhenTheBrowsingWorldGoesItsQueueListsStacksAndViewGoWithIt)
{
    auto* pWorld = new CvxWorld(CvxString(u"Browsed"));
    m_pBrowser->BindWorld(pWorld);
    CvxAttrTestProbe* pProbe = NewProbedNode(pWorld);
    m_pBrowser->BindBackground(pProbe->Entity()->EntityID(), 1.0, 1);
    m_pBrowser->AddScript(pProbe->Entity());
    Post(pProbe, 1.0, pWorld);
    CvxAttribute* pView = AddAttribute(new CvxEntity(m_pWorld->pentRoot()), u"Attributes/UI/Controls/View3D");
    pView->SetNamedPropertyValue(CvxString(u"Root"),
                                 CvxPropertyValueEntityID(pWorld->pentRoot()->EntityID()));
    m_pBrowser->BindViewWindow(pView->AttributeID());
    ASSERT_EQ(m_pBrowser->pwldBrowsing(), pWorld);
    ASSERT_EQ(m_pBrowser->idViewWindow(), pView->AttributeID());

    CvxWorld::Delete(pWorld);
    EXPECT_EQ(m_pBrowser->pwldBrowsing(), nullptr);
    EXPECT_EQ(m_pBrowser->cPendingEvents(), 0);
    EXPECT_TRUE(m_pBrowser->idViewWindow().IsNull());
    EXPECT_TRUE(m_pBrowser->idBackground().IsNull());
    EXPECT_EQ(m_pBrowser->getWorldURL().Length(), 0);
    // Binding again, and the browser's end, let go of handlers the world's end already let go.
    m_pBrowser->BindWorld(m_pWorld);
    RaiseUpdate(m_pWorld);
    EXPECT_EQ(m_pWorld->pOnUpdate()->cHandlers(), 1);
}

TEST_F(BrowserUpdate, TheBrowserDeletesOnlyTheSymbolsItMade)
{
    m_pBrowser.reset();
    EXPECT_EQ(SymbolID(u"eventsProcessed", u"()v"), -1);
    CvxRegistrySymbol* pShutdown = CvxRegistrySymbol::Create(CvxString(u"shutdown"), CvxString(u"()v"));
    m_pBrowser = std::make_unique<CvxVRMLBrowser>(nullptr);
    EXPECT_EQ(SymbolID(u"shutdown", u"()v"), pShutdown->ID());
    EXPECT_GE(SymbolID(u"eventsProcessed", u"()v"), 0);
    EXPECT_GE(SymbolID(u"initialize", u"()v"), 0);
    m_pBrowser.reset();
    EXPECT_EQ(SymbolID(u"eventsProcessed", u"()v"), -1);
    EXPECT_EQ(SymbolID(u"initialize", u"()v"), -1);
    EXPECT_EQ(SymbolID(u"shutdown", u"()v"), pShutdown->ID());
    delete pShutdown;
    m_pBrowser = std::make_unique<CvxVRMLBrowser>(nullptr);
}

TEST_F(BrowserUpdate, TheBrowserIsTheProcessesBrowserAndQueueWhileItLives)
{
    EXPECT_EQ(CvxVRMLBrowser::pTheBrowser(), m_pBrowser.get());
    EXPECT_EQ(CvxVRMLEventQueue::pTheQueue(), m_pBrowser.get());
    m_pBrowser.reset();
    EXPECT_EQ(CvxVRMLBrowser::pTheBrowser(), nullptr);
    EXPECT_EQ(CvxVRMLEventQueue::pTheQueue(), nullptr);
}

} // namespace
} // namespace Quillomere::Test
