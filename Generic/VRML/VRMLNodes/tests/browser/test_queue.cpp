// The browser's event queue: records in time order, stable for equal times; processing up to a time and
// flushing; a delivery that posts an earlier record; sends through routes queued and delivered in order;
// loops of time-0 values that end; the script-event list; records of a world that goes; failed deliveries.
#include "VRMLNodes/tests/browser/browser_fixture.h"

#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Posts integers to a probe's event "a" and compares what arrives as text of the form
// "value@time", so one expectation covers values, times and order. The tests move the queue
// themselves with ProcessEvents and the flush calls.
class BrowserQueue : public BrowserTest
{
protected:
    // A record carrying the int to the probe's event "a" at that time.
    static CvxVRMLEventPendingBase* Record(const CvxAttribute* pProbe, int32_t i, double dTime,
                                           CvxWorld* pWorld)
    {
        // The record is handed to PostEvent and not deleted by the tests. It carries its world so
        // that it can be dropped when that world goes.
        return new CvxVRMLEventPending<SvxVRMLSFInt32>(
            CvxVRMLDestination<SvxVRMLSFInt32>(pProbe->Entity()->ID(), PublicID(u"a")), SvxVRMLSFInt32{i},
            dTime, pWorld);
    }
    void Post(const CvxAttribute* pProbe, int32_t i, double dTime)
    {
        m_pBrowser->PostEvent(Record(pProbe, i, dTime, m_pWorld));
    }
    static std::vector<std::string> ReceivedA(const CvxAttrTestProbe& probe)
    {
        return Received(probe, PublicID(u"a"));
    }
};

TEST_F(BrowserQueue, PostedAtTwoOneTwoTheyArriveOneThenTheTwosInTheOrderPosted)
{
    CvxAttrTestProbe* pProbe = NewProbedNode();
    // The first digit of each value repeats its time and the second the order of posting. The
    // record for 1.0 must go in front of 21, and 22 behind it, since equal times keep their order.
    Post(pProbe, 21, 2.0);
    Post(pProbe, 1, 1.0);
    Post(pProbe, 22, 2.0);
    EXPECT_EQ(m_pBrowser->cPendingEvents(), 3);
    // The limit is inclusive: both records at 2.0 are delivered.
    m_pBrowser->ProcessEvents(2.0);
    EXPECT_EQ(ReceivedA(*pProbe), (std::vector<std::string>{"1@1.000000", "21@2.000000", "22@2.000000"}));
    EXPECT_EQ(m_pBrowser->cPendingEvents(), 0);
}

TEST_F(BrowserQueue, ProcessingStopsAtTheFirstLaterRecordAndFlushingTakesEverything)
{
    CvxAttrTestProbe* pProbe = NewProbedNode();
    Post(pProbe, 1, 1.0);
    Post(pProbe, 3, 3.0);
    Post(pProbe, 5, 5.0);
    // The earliest record is at 1.0, so nothing is due yet.
    m_pBrowser->ProcessEvents(0.5);
    EXPECT_TRUE(ReceivedA(*pProbe).empty());
    m_pBrowser->ProcessEvents(3.0);
    EXPECT_EQ(ReceivedA(*pProbe), (std::vector<std::string>{"1@1.000000", "3@3.000000"}));
    // Takes the record at 5.0, which the limit of 3.0 had left behind; a flush has no time limit.
    m_pBrowser->FlushEvents();
    EXPECT_EQ(ReceivedA(*pProbe).back(), "5@5.000000");
    EXPECT_EQ(m_pBrowser->cPendingEvents(), 0);
}

TEST_F(BrowserQueue, ADeliveryThatPostsAnEarlierRecordIsNotDeliveredTwice)
{
    auto* pProbe = NewProbedNode<CvxAttrActingProbe>();
    CvxAttrTestProbe* pOther = NewProbedNode();
    pProbe->m_fnOnDelivery = [&](int32_t)
    {
        pProbe->m_fnOnDelivery = nullptr;
        Post(pOther, 7, 1.0);
    };
    // While the record at 2.0 is being delivered, one at 1.0 goes in ahead of it. A queue that
    // afterwards removed whatever stood at its head would lose the new record and deliver 2 again.
    Post(pProbe, 2, 2.0);
    Post(pProbe, 3, 3.0);
    m_pBrowser->ProcessEvents(3.0);
    EXPECT_EQ(ReceivedA(*pProbe), (std::vector<std::string>{"2@2.000000", "3@3.000000"}));
    EXPECT_EQ(ReceivedA(*pOther), (std::vector<std::string>{"7@1.000000"}));
}

TEST_F(BrowserQueue, AQueuedSendReachesDestinationsThenRoutesEachFromTheLastAndOnwardInTheSameCall)
{
    CvxAttrTestProbe* pProbe = NewProbedNode();
    const int32_t idProbe = pProbe->Entity()->ID();
    CvxAttrEventInfo* pNode = NewNode();
    auto* pField = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(pNode, u"x");
    // Two destinations and, further down, two routes, so that the order within each group can be
    // seen as well.
    pField->AddDestination(idProbe, PublicID(u"a"));
    pField->AddDestination(idProbe, PublicID(u"b"));
    pField->AddRoute(idProbe, PublicID(u"c"));
    // A second hop: the route to another node's exposedField, which sends on to the probe.
    CvxAttrEventInfo* pNext = NewNode();
    auto* pNextField = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(pNext, u"x");
    pNextField->AddRoute(idProbe, PublicID(u"e"));
    pField->AddRoute(EntityOf(pNext), PublicID(u"x"));
    SetFloat(pField, 0.5f, 4.0, m_pWorld, 1);
    m_pBrowser->ProcessEvents(4.0);
    std::vector<int32_t> aidOrder;
    for (const SvxDelivery& d : pProbe->m_aDeliveries)
        aidOrder.push_back(d.idPublic);
    // Destinations go first, the last added leading: b, then a. Of the routes, the one to the next
    // node leads too, but its onward send is queued at the same time 4.0 behind the record for c.
    // Hence c comes before e.
    EXPECT_EQ(aidOrder,
              (std::vector<int32_t>{PublicID(u"b"), PublicID(u"a"), PublicID(u"c"), PublicID(u"e")}));
    EXPECT_EQ(GetFloat(pNextField), 0.5f);
}

TEST_F(BrowserQueue, ALoopOfTimeZeroValuesEndsWithinOneCall)
{
    CvxAttrEventInfo* pA = NewNode();
    CvxAttrEventInfo* pB = NewNode();
    auto* pFieldA = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(pA, u"x");
    auto* pFieldB = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(pB, u"x");
    // Each field routes to the other, so a value set in one comes back to it.
    pFieldA->AddRoute(EntityOf(pB), PublicID(u"x"));
    pFieldB->AddRoute(EntityOf(pA), PublicID(u"x"));
    SetFloat(pFieldA, 0.25f, 0.0, m_pWorld, 1);
    // The call has to return. The empty queue below shows that the value is not still going round,
    // while B's 0.25 shows that it did travel.
    m_pBrowser->ProcessEvents(0.0);
    EXPECT_EQ(m_pBrowser->cPendingEvents(), 0);
    EXPECT_EQ(GetFloat(pFieldB), 0.25f);
    m_pBrowser->FlushEvents();
    EXPECT_EQ(m_pBrowser->cPendingEvents(), 0);
}

TEST_F(BrowserQueue, AScriptsEventsAreSentOnceWithTheLastValueWhenItsCallReturns)
{
    CvxAttrTestProbe* pProbe = NewProbedNode();
    CvxAttrEventInfo* pScript = NewNode();
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pScript, u"x_changed");
    auto* pOther = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pScript, u"value");
    pOut->AddRoute(pProbe->Entity()->ID(), PublicID(u"a"));
    pOther->AddRoute(pProbe->Entity()->ID(), PublicID(u"b"));
    SvxVRMLSFFloat first{1.0f};
    SvxVRMLSFFloat second{2.0f};
    // Three sets for two events: x_changed gets 1, value gets 1, then x_changed gets 2. The flush
    // sends x_changed once, with 2, and still ahead of value, because it keeps the place of its
    // first set.
    pOut->SetValue(&first, 4, 0.0, m_pWorld, 0, 1);
    pOther->SetValue(&first, 4, 0.0, m_pWorld, 0, 1);
    pOut->SetValue(&second, 4, 0.0, m_pWorld, 0, 1);
    // Nothing may go out while the script is still running; the flush stands for the return of its
    // call.
    EXPECT_TRUE(pProbe->m_aDeliveries.empty());
    m_pBrowser->FlushPendingECMAScriptEvents(6.0, m_pWorld);
    ASSERT_EQ(pProbe->m_aDeliveries.size(), 2u);
    EXPECT_EQ(pProbe->m_aDeliveries[0].idPublic, PublicID(u"a"));
    EXPECT_EQ(pProbe->m_aDeliveries[0].f, 2.0f);
    // The time is that of the flush, not the 0.0 the value was set with.
    EXPECT_EQ(pProbe->m_aDeliveries[0].dTime, 6.0);
    EXPECT_EQ(pProbe->m_aDeliveries[1].idPublic, PublicID(u"b"));
    // Flushed: nothing is sent again.
    m_pBrowser->FlushPendingECMAScriptEvents(7.0, m_pWorld);
    EXPECT_EQ(pProbe->m_aDeliveries.size(), 2u);
}

TEST_F(BrowserQueue, AnEventAScriptSetsDuringAFlushWaitsForTheNextFlush)
{
    auto* pProbe = NewProbedNode<CvxAttrActingProbe>();
    CvxAttrEventInfo* pScript = NewNode();
    auto* pOut = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pScript, u"x_changed");
    auto* pLater = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pScript, u"value");
    pOut->AddRoute(pProbe->Entity()->ID(), PublicID(u"a"));
    SvxVRMLSFFloat value{3.0f};
    // Runs inside the flush and adds an event to the list being sent. pLater has no route, so
    // sending it does not call this again.
    pProbe->m_fnOnDelivery = [&](int32_t) { pLater->SetValue(&value, 4, 0.0, m_pWorld, 0, 1); };
    pOut->SetValue(&value, 4, 0.0, m_pWorld, 0, 1);
    m_pBrowser->FlushPendingECMAScriptEvents(1.0, m_pWorld);
    // Still the time of a new event: the flush sends what was waiting when it began.
    EXPECT_EQ(pLater->LastTime(), CvxVRMLEvent::kNewLastTime);
    m_pBrowser->FlushPendingECMAScriptEvents(2.0, m_pWorld);
    EXPECT_EQ(pLater->LastTime(), 2.0);
}

TEST_F(BrowserQueue, RecordsOfAWorldThatGoesAreDroppedWithIt)
{
    auto* pOther = new CvxWorld(CvxString(u"Other"));
    CvxAttrTestProbe* pThere = NewProbedNode(pOther);
    CvxAttrTestProbe* pHere = NewProbedNode();
    // Posted without the Post helper, which would file the record under m_pWorld and not under the
    // world about to go.
    m_pBrowser->PostEvent(Record(pThere, 1, 1.0, pOther));
    Post(pHere, 2, 2.0);
    // Happens with both records still queued. The one for this world must go too, or the flush
    // would look for a destination in a world that no longer exists.
    CvxWorld::Delete(pOther);
    EXPECT_EQ(m_pBrowser->cPendingEvents(), 1);
    m_pBrowser->FlushEvents();
    EXPECT_EQ(ReceivedA(*pHere), (std::vector<std::string>{"2@2.000000"}));
}

TEST_F(BrowserQueue, ADeliveryThatFailsIsReportedAndTheOthersGoOn)
{
    auto* pProbe = NewProbedNode<CvxAttrActingProbe>();
    // Makes the first delivery fail, so that the second shows whether the queue carries on.
    pProbe->m_fnOnDelivery = [&](int32_t)
    {
        pProbe->m_fnOnDelivery = nullptr;
        VX_THROW(XvxPropertyValueParse, CvxString(u"Property name not found."));
    };
    Post(pProbe, 1, 1.0);
    Post(pProbe, 2, 2.0);
    m_pBrowser->ProcessEvents(2.0);
    // Both deliveries reached the probe, the failing one included, and the exception did not leave
    // ProcessEvents.
    EXPECT_EQ(ReceivedA(*pProbe).size(), 2u);
    // Reported once, for the one delivery that failed.
    EXPECT_EQ(ErrorMessages(), (std::vector<std::string>{"Property name not found."}));
    EXPECT_EQ(ErrorCodes(), (std::vector<int32_t>{30000}));
}

} // namespace
} // namespace Quillomere::Test
