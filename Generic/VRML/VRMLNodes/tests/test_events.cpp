// The event objects: registration of the 80 descriptions and their properties, the time test of the four
// kinds, the send order, re-sending, script-set values, the list operations, names, renumbering, and the
// records: their own destinations, their own references, and loops of time-0 values that end.
#include "VRMLNodes/tests/vrml_fixture.h"

#include "Core/model/renumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Feeds timed values to event objects of the four kinds and checks which are taken, where they go
// and who holds them afterwards. A value that passes an event's time test is stored, written to
// the native property if there is one, and sent to the destinations and then the routes, either at
// once or as records in the queue. Probes on the target entities record what arrives. The registry
// and the current queue are shared state: a test that takes the queue away puts it back. The
// position in this array is the kind number used throughout.
const char* const kShortNames[] = {"Field", "In", "Out", "ExposedField"};

// --- registration
// -------------------------------------------------------------------------------------------

CvxAttributeComponentDescription* DescriptionOf(int32_t iKind, int32_t type)
{
    // The path is the folder of the kind followed by the name of the type. Null means that there
    // is no such entry or that it is of another class.
    return dynamic_cast<CvxAttributeComponentDescription*>(CvxCore::Registry().Find(
        CvxString(kKindPaths[iKind]) + VRMLTypeName(static_cast<EvxEventType>(type))));
}

class VRMLRegistration : public VRMLTest
{
};

TEST_F(VRMLRegistration, TheEightyDescriptionsComeInKindThenTypeOrderWithTheirClassesTypeIDs)
{
    // Starts below the first ID; from there the IDs must rise strictly across the kinds and,
    // within a kind, across the types, so the ID after a kind's last type belongs to the next
    // kind's first.
    int32_t idPrevious = -1;
    for (int32_t iKind = 0; iKind < 4; ++iKind)
        for (int32_t type = 0; type < kVRMLTypeCount; ++type)
        {
            SCOPED_TRACE(std::string(kShortNames[iKind]) + " " + VRMLTypeName(EvxEventType(type)).Latin1());
            const CvxAttributeComponentDescription* pDescription = DescriptionOf(iKind, type);
            ASSERT_NE(pDescription, nullptr);
            EXPECT_EQ(pDescription->strTag().Latin1(), kShortNames[iKind]);
            EXPECT_GT(pDescription->ID(), idPrevious);
            idPrevious = pDescription->ID();
            std::unique_ptr<CvxVRMLEvent> pEvent(NewEvent(iKind, type));
            // The number that the class reports as its type must be the ID its description got
            // when it was registered, otherwise an event could not be traced back to its
            // description.
            EXPECT_EQ(pEvent->Type(), pDescription->ID());
        }
    // The static member is checked directly for a field of a single value and for an exposedField
    // of an array.
    EXPECT_EQ(CvxVRMLField<SvxVRMLSFBool>::m_Type, DescriptionOf(0, evxSFBool)->ID());
    EXPECT_EQ(CvxVRMLExposedField<CvxVRMLMFValue<SvxVRMLSFVec3F>>::m_Type,
              DescriptionOf(3, evxMFVec3f)->ID());
}

TEST_F(VRMLRegistration, AfterReleaseNoneIsLeftAndRegisteringAgainBringsEveryOneBack)
{
    RemoveVRMLEventDescriptions();
    // Asks the registry itself and not DescriptionOf, which would also give null for an entry of
    // another class that was left behind.
    for (int32_t iKind = 0; iKind < 4; ++iKind)
        for (int32_t type = 0; type < kVRMLTypeCount; ++type)
            EXPECT_EQ(CvxCore::Registry().Find(CvxString(kKindPaths[iKind]) +
                                               VRMLTypeName(static_cast<EvxEventType>(type))),
                      nullptr);
    RegisterVRMLEventDescriptions();
    for (int32_t iKind = 0; iKind < 4; ++iKind)
        for (int32_t type = 0; type < kVRMLTypeCount; ++type)
        {
            ASSERT_NE(DescriptionOf(iKind, type), nullptr);
            std::unique_ptr<CvxVRMLEvent> pEvent(NewEvent(iKind, type));
            // Compared with the ID of the new description, because nothing here requires
            // registration to give out the same numbers a second time.
            EXPECT_EQ(pEvent->Type(), DescriptionOf(iKind, type)->ID());
        }
}

// The top-level properties as "name id type usage count", and the members of the lists and groups after
// their property, indented.
std::vector<std::string> PropertiesOf(const CvxDescription& description)
{
    std::vector<std::string> a;
    auto text = [](const CvxAttributeProperty& p, const char* pszIndent)
    {
        // The order is name, ID, type, usage, count, with the ID ahead of the type.
        return pszIndent + p.Name().Latin1() + " " + std::to_string(p.ID()) + " " + std::to_string(p.Type()) +
               " " + std::to_string(p.Usage()) + " " + std::to_string(p.Index());
    };
    for (CvxChildIterator<CvxAttributeProperty> it = description.Properties(); it.This() != nullptr;
         it.Next())
    {
        a.push_back(text(*it.This(), ""));
        // Goes one level down, which is as deep as the lists and the image's parts are nested in
        // the expectations below.
        for (CvxChildIterator<CvxAttributeProperty> m = it.This()->Properties(); m.This() != nullptr;
             m.Next())
            a.push_back(text(*m.This(), "  "));
    }
    return a;
}

using Lines = std::vector<std::string>;

TEST_F(VRMLRegistration, EachKindHasItsPropertiesAndAValueOfItsType)
{
    // "Destination 5 32 -2 0" has ID 5, type 32 and an open count, and its two indented members
    // follow it. A field and an eventIn have the same properties.
    const Lines kField = {"EventID 1 1 -2 1",      "NativeAttribute 3 1 -2 1", "NativeProperty 4 33 -2 0",
                          "Destination 5 32 -2 0", "  Entity 2 1 -2 1",        "  EventID 1 1 -2 1",
                          "Value 2 2 -2 1"};
    EXPECT_EQ(PropertiesOf(*DescriptionOf(0, evxSFFloat)), kField);
    EXPECT_EQ(PropertiesOf(*DescriptionOf(1, evxSFFloat)), kField);
    // Without the two native properties the lists of an eventOut move down to the IDs 3 and 4,
    // while an exposedField has them at 5 and 6. A property path for a list therefore depends on
    // the kind of the event; "Value" is 2 in all four.
    EXPECT_EQ(PropertiesOf(*DescriptionOf(2, evxSFFloat)),
              (Lines{"EventID 1 1 -2 1", "Destination 3 32 -2 0", "  Entity 2 1 -2 1", "  EventID 1 1 -2 1",
                     "Route 4 32 -2 0", "  Entity 2 1 -2 1", "  EventID 1 1 -2 1", "Value 2 2 -2 1"}));
    EXPECT_EQ(PropertiesOf(*DescriptionOf(3, evxSFFloat)),
              (Lines{"EventID 1 1 -2 1", "NativeAttribute 3 1 -2 1", "NativeProperty 4 33 -2 0",
                     "Destination 5 32 -2 0", "  Entity 2 1 -2 1", "  EventID 1 1 -2 1", "Route 6 32 -2 0",
                     "  Entity 2 1 -2 1", "  EventID 1 1 -2 1", "Value 2 2 -2 1"}));

    // The "Value" property of every type: type and count (an array has an open count).
    const std::string kValue[kVRMLTypeCount] = {
        "Value 2 1 -2 1",  "Value 2 12 -2 1", "Value 2 2 -2 1",  "Value 2 0 -2 1",  "Value 2 1 -2 1",
        "Value 2 13 -2 1", "Value 2 8 -2 1",  "Value 2 5 -2 1",  "Value 2 3 -2 1",  "Value 2 7 -2 1",
        "Value 2 7 -2 1",  "Value 2 44 -2 0", "Value 2 34 -2 0", "Value 2 33 -2 0", "Value 2 45 -2 0",
        "Value 2 40 -2 0", "Value 2 37 -2 0", "Value 2 35 -2 0", "Value 2 39 -2 0", "Value 2 39 -2 0"};
    for (int32_t type = 0; type < kVRMLTypeCount; ++type)
        for (int32_t iKind = 0; iKind < 4; ++iKind)
        {
            const Lines lines = PropertiesOf(*DescriptionOf(iKind, type));
            const std::string strLast = type == evxSFImage ? lines[lines.size() - 5] : lines.back();
            EXPECT_EQ(strLast, kValue[type]) << VRMLTypeName(EvxEventType(type)).Latin1() << " " << iKind;
        }
    const Lines image = PropertiesOf(*DescriptionOf(0, evxSFImage));
    EXPECT_EQ(Lines(image.end() - 4, image.end()), (Lines{"  Width 7 1 -2 1", "  Height 8 1 -2 1",
                                                          "  Components 9 1 -2 1", "  Pixels 10 33 -2 0"}));
}

// --- the time test ----------------------------------------------------------------------------------------

class VRMLTimes : public VRMLTest
{
};

TEST_F(VRMLTimes, EachKindAcceptsOrIgnoresAValueByItsTime)
{
    struct SvxRow
    {
        double dSecond;
        bool afAccepted[4]; // field, eventIn, eventOut, exposedField
    };
    // The first value is given at time 5. At 5 again a field still takes the new one, since it
    // refuses just earlier times, while the other three need a later time. Time 0 passes for all
    // of them even though it is earlier than 5.
    const SvxRow kRows[] = {
        {5.0, {true, false, false, false}},  // the last time again
        {4.0, {false, false, false, false}}, // earlier
        {0.0, {true, true, true, true}},     // time 0, whatever the last time
        {5.0 + CvxVRMLEvent::kForceStep, {true, true, true, true}},
    };
    for (const SvxRow& row : kRows)
        for (int32_t iKind = 0; iKind < 4; ++iKind)
        {
            SCOPED_TRACE(std::string(kShortNames[iKind]) + " at " + std::to_string(row.dSecond));
            // A new event for each row and kind, so that no row depends on the last time that
            // another one left.
            std::unique_ptr<CvxVRMLEvent> pEvent(NewEvent(iKind, evxSFFloat));
            SetFloat(pEvent.get(), 1.0f, 5.0, m_pWorld);
            SetFloat(pEvent.get(), 2.0f, row.dSecond, m_pWorld);
            const bool fAccepted = row.afAccepted[iKind];
            EXPECT_EQ(GetFloat(pEvent.get()), fAccepted ? 2.0f : 1.0f);
            // A refused value must leave the time alone as well as the value. An accepted one sets
            // it even when that moves it back, as the row with time 0 does.
            EXPECT_EQ(pEvent->LastTime(), fAccepted ? row.dSecond : 5.0);
        }
}

TEST_F(VRMLTimes, ANewEventTakesAFirstValueFromJustAfterItsStartTime)
{
    // Zero and a time just below it both count as later than the start of a new event. Each time
    // gets its own event, as an accepted value would move the last time for the next one.
    for (double dTime : {0.0, -0.000009, 7.0})
    {
        CvxVRMLEventIn<SvxVRMLSFFloat> event;
        SetFloat(&event, 3.0f, dTime, m_pWorld);
        EXPECT_EQ(GetFloat(&event), 3.0f) << dTime;
    }
    CvxVRMLEventIn<SvxVRMLSFFloat> event;
    // Between -0.00002, refused here, and -0.000009, taken above, lies the last time of a new
    // event. The value stays at 0.
    SetFloat(&event, 3.0f, -0.00002, m_pWorld);
    EXPECT_EQ(GetFloat(&event), 0.0f);
}

TEST_F(VRMLTimes, OutsideADeliveryPassTimeZeroIsTakenEveryTime)
{
    CvxVRMLExposedField<SvxVRMLSFFloat> event;
    SetFloat(&event, 1.0f, 5.0, m_pWorld);
    // The last time is 5 and then 0, so without the exception for time 0 none of these values
    // would pass an exposedField's test.
    for (int32_t i = 0; i < 10; ++i)
    {
        SetFloat(&event, float(i), 0.0, m_pWorld);
        EXPECT_EQ(GetFloat(&event), float(i));
    }
    EXPECT_EQ(event.LastTime(), 0.0);
    // Time 0 has replaced the 5 as the last time, so 0.5 now counts as later and is taken.
    SetFloat(&event, 9.5f, 0.5, m_pWorld);
    EXPECT_EQ(GetFloat(&event), 9.5f);
}

// --- sending ----------------------------------------------------------------------------------------------

class VRMLSend : public VRMLTest
{
};

// The public IDs the probe was delivered, in order.
std::vector<int32_t> Delivered(const CvxAttrTestProbe* pProbe)
{
    std::vector<int32_t> a;
    for (const SvxDelivery& d : pProbe->m_aDeliveries)
        a.push_back(d.idPublic);
    return a;
}

template <class E>
void SendOrderOf(E* pEvent, CvxAttrTestProbe* pProbe)
{
    // The four targets are one entity with four public IDs, so the probe's list of IDs is the
    // order of sending.
    const int32_t idTarget = pProbe->Entity()->ID();
    pEvent->AddDestination(idTarget, PublicID(u"a"));
    pEvent->AddDestination(idTarget, PublicID(u"b"));
    pEvent->AddRoute(idTarget, PublicID(u"c"));
    pEvent->AddRoute(idTarget, PublicID(u"d"));
    SvxVRMLSFFloat value{1.0f};
    // The two last arguments ask for sending at once and for an ordinary value, not one set for a
    // script.
    pEvent->SetValue(&value, 4, 2.0, pProbe->World(), 0, 0);
}

TEST_F(VRMLSend, OneUnqueuedSendServesTheDestinationsThenTheRoutesEachFromTheLast)
{
    CvxAttrTestProbe* pProbe = NewTarget();
    // The targets are entered as a, b and c, d. Each list is served from its end, so b comes
    // before a and d before c, with both destinations ahead of the routes.
    const std::vector<int32_t> kOrder = {PublicID(u"b"), PublicID(u"a"), PublicID(u"d"), PublicID(u"c")};
    CvxAttrEventInfo* pSender = NewNode();
    SendOrderOf(Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pSender, u"x"), pProbe);
    EXPECT_EQ(Delivered(pProbe), kOrder);
    // The second sender uses the same probe, so what the first one delivered has to go before its
    // order can be compared.
    pProbe->m_aDeliveries.clear();
    SendOrderOf(Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(pSender, u"x"), pProbe);
    EXPECT_EQ(Delivered(pProbe), kOrder);
    for (const SvxDelivery& d : pProbe->m_aDeliveries)
    {
        EXPECT_EQ(d.dTime, 2.0);
        EXPECT_EQ(d.cSize, 4);
        EXPECT_EQ(d.f, 1.0f);
    }
}

TEST_F(VRMLSend, AQueuedSendPostsTheRecordsInTheSameOrder)
{
    CvxAttrTestProbe* pProbe = NewTarget();
    auto* pEvent = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(NewNode(), u"x");
    pEvent->AddDestination(EntityOf(pProbe), PublicID(u"a"));
    pEvent->AddRoute(EntityOf(pProbe), PublicID(u"c"));
    pEvent->AddRoute(EntityOf(pProbe), PublicID(u"d"));
    // The last argument asks for queueing: the send makes one record for each target, three here,
    // and the probe sees none of them until the queue is processed.
    SetFloat(pEvent, 1.0f, 2.0, m_pWorld, 1);
    EXPECT_TRUE(pProbe->m_aDeliveries.empty());
    ASSERT_EQ(m_queue.cPending(), 3);
    // A record finds its target by ID in the world it is given, so without a world there is none.
    EXPECT_EQ(m_queue.First()->TargetEntity(m_pWorld), pProbe->Entity());
    EXPECT_EQ(m_queue.First()->TargetEntity(nullptr), nullptr);
    m_queue.Process();
    // One destination and then the routes from the last: the order in which the records were
    // posted is the order in which they are processed.
    EXPECT_EQ(Delivered(pProbe), (std::vector<int32_t>{PublicID(u"a"), PublicID(u"d"), PublicID(u"c")}));
}

TEST_F(VRMLSend, ReSetValueAfterASendAtTenDeliversAgainAtOnceAtTenAndAMillionth)
{
    CvxAttrTestProbe* pProbe = NewTarget();
    CvxAttrEventInfo* pSender = NewNode();
    CvxAttrTestProbe* pNative = NewProbe(pSender);
    auto* pEvent = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(pSender, u"x");
    // Gives the event a native property as well, to show that a re-sent value is written there
    // again and not just passed to the targets.
    Mirror(pEvent, pNative, {4});
    pEvent->AddDestination(EntityOf(pProbe), PublicID(u"a"));
    pEvent->AddRoute(EntityOf(pProbe), PublicID(u"b"));
    SetFloat(pEvent, 6.0f, 10.0, m_pWorld);
    // Sends the stored value again with the last time plus a millionth of a second, which is
    // enough to pass the receivers' test for a later time. Deliveries 0 and 1 are those at time
    // 10, and 2 and 3 are the repeated ones.
    pEvent->ReSetValue(m_pWorld);
    ASSERT_EQ(pProbe->m_aDeliveries.size(), 4u);
    // An exact comparison is possible because both sides are the same sum of doubles.
    EXPECT_EQ(pProbe->m_aDeliveries[2].dTime, 10.0 + 0.000001);
    EXPECT_EQ(pProbe->m_aDeliveries[3].dTime, 10.0 + 0.000001);
    EXPECT_EQ(pProbe->m_aDeliveries[2].f, 6.0f);
    EXPECT_EQ(pEvent->LastTime(), 10.0 + 0.000001);
    EXPECT_EQ(pNative->m_astrWrites.size(), 2u);
    // ReSetValue delivers directly, so nothing waits in the queue.
    EXPECT_EQ(m_queue.cPending(), 0);
}

TEST_F(VRMLSend, AValueSetForAScriptIsStoredAndListedOnceAndSentByNobodyYet)
{
    CvxAttrTestProbe* pProbe = NewTarget();
    auto* pEvent = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(NewNode(), u"set_x");
    pEvent->AddDestination(EntityOf(pProbe), PublicID(u"a"));
    // An ordinary value first: it sets the last time to 3 and accounts for the single delivery
    // expected below.
    SetFloat(pEvent, 1.0f, 3.0, m_pWorld);
    for (float f : {4.0f, 5.0f, 6.0f})
    {
        SvxVRMLSFFloat value{f};
        // The same time each call: the test compares with the last time, which a script's value leaves.
        pEvent->SetValue(&value, 4, 4.0, m_pWorld, 0, 1);
    }
    EXPECT_EQ(GetFloat(pEvent), 6.0f);
    // The three script values were stored without touching the last time and without a send. The
    // event is in the queue's list of script events once, although it was set three times.
    EXPECT_EQ(pEvent->LastTime(), 3.0);
    EXPECT_EQ(pProbe->m_aDeliveries.size(), 1u);
    EXPECT_EQ(m_queue.m_apScriptEvents, std::vector<CvxVRMLEvent*>{pEvent});

    // Without a queue the value is still stored.
    CvxVRMLEventQueue* pQueue = CvxVRMLEventQueue::SetTheQueue(nullptr);
    SvxVRMLSFFloat value{7.0f};
    pEvent->SetValue(&value, 4, 4.0, m_pWorld, 0, 1);
    CvxVRMLEventQueue::SetTheQueue(pQueue);
    EXPECT_EQ(GetFloat(pEvent), 7.0f);
}

TEST_F(VRMLSend, TheSourceFormTakesTheValueOfAnEventOfExactlyItsClassOnly)
{
    // Four receivers for one source: one of the same class, two of another kind and one of another
    // type.
    CvxVRMLExposedField<SvxVRMLSFFloat> source;
    SetFloat(&source, 8.0f, 1.0, m_pWorld);
    CvxVRMLExposedField<SvxVRMLSFFloat> same;
    CvxVRMLEventOut<SvxVRMLSFFloat> otherKind;
    CvxVRMLField<SvxVRMLSFFloat> field;
    CvxVRMLExposedField<SvxVRMLSFInt32> otherType;
    for (CvxVRMLEvent* p : std::initializer_list<CvxVRMLEvent*>{&same, &otherKind, &field, &otherType})
        p->SetValue(&source, 2.0, m_pWorld, 0, 0);
    EXPECT_EQ(GetFloat(&same), 8.0f);
    EXPECT_EQ(same.LastTime(), 2.0);
    EXPECT_EQ(GetFloat(&otherKind), 0.0f);
    EXPECT_EQ(GetFloat(&field), 0.0f);
    // The value of an int event says little here, so its untouched start time shows that it took
    // nothing.
    EXPECT_EQ(otherType.LastTime(), CvxVRMLEvent::kNewLastTime);
    // ForceSetValue from a source passes the time test with the last time and a millionth.
    SetFloat(&source, 9.0f, 3.0, m_pWorld);
    // The source's own time of 3 plays no part: the receiver goes by its last time, 2, and adds
    // the step, so a forced value passes its time test.
    same.ForceSetValue(&source, m_pWorld, 0);
    EXPECT_EQ(GetFloat(&same), 9.0f);
    EXPECT_EQ(same.LastTime(), 2.0 + CvxVRMLEvent::kForceStep);
}

TEST_F(VRMLSend, AnEqualValueIsSentAgainAndAnEventWithoutTargetsOnlyTakesItsTime)
{
    CvxAttrTestProbe* pProbe = NewTarget();
    CvxVRMLEventOut<SvxVRMLSFString> event;
    event.AddRoute(EntityOf(pProbe), PublicID(u"a"));
    SvxVRMLSFString text = Text("same");
    event.SetValue(&text, 4, 1.0, m_pWorld, 0, 0);
    // Equal text at a later time is still a new event. The time decides about sending, not a
    // comparison of the values.
    event.SetValue(&text, 4, 2.0, m_pWorld, 0, 0);
    ASSERT_EQ(pProbe->m_aDeliveries.size(), 2u);
    EXPECT_EQ(pProbe->m_aDeliveries[1].strText, "same");

    CvxVRMLEventOut<SvxVRMLSFString> alone;
    // With no targets the call still notes the time, so a later value is tested against 4.5.
    alone.SendValue(4.5, m_pWorld, 0);
    EXPECT_EQ(alone.LastTime(), 4.5);
}

// --- the lists
// ----------------------------------------------------------------------------------------------

class VRMLTargets : public VRMLTest
{
};

TEST_F(VRMLTargets, AddRouteKeepsOnePairWhileAddDestinationKeepsEveryOneAndDeliversToEach)
{
    CvxAttrTestProbe* pProbe = NewTarget();
    CvxVRMLExposedField<SvxVRMLSFFloat> event;
    event.AddRoute(EntityOf(pProbe), PublicID(u"a"));
    // The pair is already listed, so this call changes nothing, whereas the second equal
    // destination below is kept and means a second delivery. The probe therefore sees b twice and
    // a once.
    event.AddRoute(EntityOf(pProbe), PublicID(u"a"));
    event.AddDestination(EntityOf(pProbe), PublicID(u"b"));
    event.AddDestination(EntityOf(pProbe), PublicID(u"b"));
    EXPECT_EQ(event.cRoutes(), 1);
    EXPECT_EQ(event.cDestinations(), 2);
    SetFloat(&event, 1.0f, 1.0, m_pWorld);
    EXPECT_EQ(Delivered(pProbe), (std::vector<int32_t>{PublicID(u"b"), PublicID(u"b"), PublicID(u"a")}));
}

// Takes the event by non-const reference because Destination(i) makes the list longer when i lies
// past its end. The loop stays below the count, so reading does not change the list.
std::vector<int32_t> Entities(CvxVRMLEvent& event)
{
    std::vector<int32_t> a;
    for (int32_t i = 0; i < event.cDestinations(); ++i)
        a.push_back(event.Destination(i).EntityID());
    return a;
}

TEST_F(VRMLTargets, DeleteRemovesTheFirstOfAPairListedTwiceAndTheRestKeepTheirOrder)
{
    CvxVRMLEventIn<SvxVRMLSFFloat> event;
    for (int32_t id : {10, 20, 10, 30})
        event.AddDestination(id, 1);
    // Removes the first 10 from 10, 20, 10, 30 and closes the gap, so the second 10 moves to index
    // 1. The result is the number of entries removed.
    EXPECT_EQ(event.DeleteDestination(10, 1), 1);
    EXPECT_EQ(Entities(event), (std::vector<int32_t>{20, 10, 30}));
    // The entity is listed but not with this public ID. Both numbers have to match, or nothing is
    // removed.
    EXPECT_EQ(event.DeleteDestination(10, 2), 0);
    EXPECT_EQ(Entities(event), (std::vector<int32_t>{20, 10, 30}));

    // Routes listed twice can only come through the properties.
    CvxVRMLEventOut<SvxVRMLSFFloat> out;
    // Property 4 is the route list of an eventOut, and the index -1 addresses its count.
    const int32_t count[] = {4, -1};
    out.SetPropertyValue(count, CvxPropertyValueInt(2));
    for (int32_t i = 0; i < 2; ++i)
    {
        // A path to a member has three parts: the list, the index in it, and the member. The
        // properties do not look for duplicates as AddRoute does.
        const int32_t entity[] = {4, i, kPropIDTargetEntity};
        const int32_t eventID[] = {4, i, kPropIDTargetEventID};
        out.SetPropertyValue(entity, CvxPropertyValueInt(7));
        out.SetPropertyValue(eventID, CvxPropertyValueInt(8));
    }
    EXPECT_EQ(out.DeleteRoute(7, 8), 1);
    EXPECT_EQ(out.cRoutes(), 1);
    EXPECT_EQ(out.DeleteRoute(7, 9), 0);
}

TEST_F(VRMLTargets, AskingForAnEntryPastTheEndGrowsTheListWithEmptyEntries)
{
    CvxVRMLEventOut<SvxVRMLSFFloat> event;
    event.AddRoute(1, 2);
    event.AddRoute(3, 4);
    // Two routes are there, so asking for index 5 makes six and fills 2 to 5 with zeros. Merely
    // reading past the end thus changes the event, and code that loops over a list has to stop at
    // its count.
    CvxVRMLDestinationBase& entry = event.Route(5);
    EXPECT_EQ(event.cRoutes(), 6);
    // Asked again, the entry exists and the same one is returned without further growth.
    EXPECT_EQ(&entry, &event.Route(5));
    for (int32_t i = 2; i < 6; ++i)
    {
        EXPECT_EQ(event.Route(i).EntityID(), 0) << i;
        EXPECT_EQ(event.Route(i).PublicID(), 0) << i;
    }
    EXPECT_EQ(event.Route(1).EntityID(), 3);
    event.SetcDestinations(3);
    EXPECT_EQ(event.cDestinations(), 3);
    event.SetcDestinations(0);
    EXPECT_EQ(event.cDestinations(), 0);
}

TEST_F(VRMLTargets, TheListPropertiesReadAndWriteTheCountAndTheMembers)
{
    CvxVRMLExposedField<SvxVRMLSFFloat> event;
    // In an exposedField the destinations are property 5 and the routes 6, unlike the eventOut
    // above.
    const int32_t count[] = {5, -1};
    event.SetPropertyValue(count, CvxPropertyValueInt(3));
    EXPECT_EQ(event.cDestinations(), 3);
    const int32_t entity[] = {5, 1, kPropIDTargetEntity};
    const int32_t eventID[] = {5, 1, kPropIDTargetEventID};
    // An entry has no member 9, so the write below is ignored: it neither throws nor changes the
    // entity and the event ID set before it.
    const int32_t other[] = {5, 1, 9};
    event.SetPropertyValue(entity, CvxPropertyValueInt(12));
    event.SetPropertyValue(eventID, CvxPropertyValueInt(13));
    event.SetPropertyValue(other, CvxPropertyValueInt(14));
    EXPECT_EQ(event.Destination(1).EntityID(), 12);
    EXPECT_EQ(event.Destination(1).PublicID(), 13);
    CvxPropertyValueInt value(-1);
    event.GetPropertyValue(count, &value);
    EXPECT_EQ(value.Int(), 3);
    event.GetPropertyValue(entity, &value);
    EXPECT_EQ(value.Int(), 12);
    const int32_t routes[] = {6, -1};
    event.SetPropertyValue(routes, CvxPropertyValueInt(2));
    EXPECT_EQ(event.cRoutes(), 2);
    // A count beyond any list is refused, not allocated.
    EXPECT_THROW(event.SetPropertyValue(count, CvxPropertyValueInt(kVRMLMaxTargets + 1)),
                 XvxPropertyValueIndex);
    EXPECT_EQ(event.cDestinations(), 3);
}

// --- names ------------------------------------------------------------------------------------------------

class VRMLNames : public VRMLTest
{
};

TEST_F(VRMLNames, EachKindAnswersItsAlternateNames)
{
    struct SvxRow
    {
        std::unique_ptr<CvxVRMLEvent> pEvent;
        const char16_t* pszName;
        const char* pszIn;
        const char* pszOut;
    };
    // An exposedField has both alternate names. An eventIn loses its "set_" and an eventOut its
    // "_changed", and a field has neither. When the stored name is nothing but the prefix or the
    // suffix, no name would remain, so the answer is empty.
    SvxRow rows[6] = {
        {std::make_unique<CvxVRMLExposedField<SvxVRMLSFVec3F>>(), u"translation", "set_translation",
         "translation_changed"},
        {std::make_unique<CvxVRMLEventIn<SvxVRMLSFFloat>>(), u"set_fraction", "fraction", ""},
        {std::make_unique<CvxVRMLEventIn<SvxVRMLSFFloat>>(), u"set_", "", ""},
        {std::make_unique<CvxVRMLEventOut<SvxVRMLSFFloat>>(), u"fraction_changed", "", "fraction"},
        {std::make_unique<CvxVRMLEventOut<SvxVRMLSFFloat>>(), u"_changed", "", ""},
        {std::make_unique<CvxVRMLField<SvxVRMLSFFloat>>(), u"translation", "", ""},
    };
    for (const SvxRow& row : rows)
    {
        const CvxString strName(row.pszName);
        EXPECT_EQ(row.pEvent->GetAlternateInName(strName).Latin1(), row.pszIn) << strName.Latin1();
        EXPECT_EQ(row.pEvent->GetAlternateOutName(strName).Latin1(), row.pszOut) << strName.Latin1();
    }
}

TEST_F(VRMLNames, TheNameIsThatOfThePublicIDsSymbolAndSettingEventIDLooksItUpAgain)
{
    CvxVRMLEventIn<SvxVRMLSFFloat> event;
    event.SetPublicID(PublicID(u"set_fraction"));
    EXPECT_EQ(event.strName().Latin1(), "set_fraction");
    const int32_t path[] = {kPropIDEventID};
    // The name was asked for just before, so the event may already hold it. A write through the
    // property has to drop it in the same way as SetPublicID does.
    event.SetPropertyValue(path, CvxPropertyValueInt(PublicID(u"value")));
    EXPECT_EQ(event.strName().Latin1(), "value");
    CvxPropertyValueInt id(0);
    event.GetPropertyValue(path, &id);
    EXPECT_EQ(id.Int(), PublicID(u"value"));
    // No symbol has this ID, so the name is empty and not the one found earlier.
    event.SetPublicID(-12345);
    EXPECT_EQ(event.strName().Length(), 0);
}

// A copy takes the name its source found; each then answers for its own ID, and the copy keeps the name after
// its source is gone.
TEST_F(VRMLNames, ACopyKeepsTheNameItsSourceFoundAndEachAnswersForItsOwnID)
{
    auto pSource = std::make_unique<CvxVRMLExposedField<SvxVRMLSFFloat>>();
    pSource->SetPublicID(PublicID(u"a"));
    // Asking here makes the source find its name before it is copied, which is the state that the
    // copies are to take over.
    ASSERT_EQ(pSource->strName().Latin1(), "a");
    std::unique_ptr<CvxVRMLEvent> pCopy(pSource->Duplicate());
    std::unique_ptr<CvxVRMLEvent> pOther(pSource->Duplicate());
    ASSERT_NE(pCopy, nullptr);
    ASSERT_NE(pOther, nullptr);
    // From here the source and the two copies go different ways: one copy changes to b, the source
    // changes to c and is then deleted, and the other copy must still answer a.
    pCopy->SetPublicID(PublicID(u"b"));
    EXPECT_EQ(pCopy->strName().Latin1(), "b");
    EXPECT_EQ(pSource->strName().Latin1(), "a") << "a change to a copy must not show in its source";
    pSource->SetPublicID(PublicID(u"c"));
    EXPECT_EQ(pSource->strName().Latin1(), "c");
    pSource.reset();
    EXPECT_EQ(pOther->strName().Latin1(), "a") << "nor in another copy, nor go with the source";
    EXPECT_EQ(pCopy->strName().Latin1(), "b");
}

TEST_F(VRMLNames, RenumberingTranslatesEveryIDTheEventHoldsAndFindsTheNameAgain)
{
    CvxVRMLExposedField<SvxVRMLSFNode> event;
    event.SetPublicID(PublicID(u"a"));
    // The name is looked up before the renumbering, so that a name kept past the change of the ID
    // would show up as "a" below.
    EXPECT_EQ(event.strName().Latin1(), "a");
    event.AddDestination(11, PublicID(u"c"));
    event.AddRoute(12, PublicID(u"d"));
    const int32_t native[] = {kPropIDNativeAttribute};
    event.SetPropertyValue(native, CvxPropertyValueInt(13));
    // The value itself holds an ID, the 14, which has to be translated along with those in the
    // lists and the native attribute.
    SvxVRMLSFNode node(1, 14);
    event.SetValue(&node, 8, 1.0, nullptr, 0, 0);

    CvxRenumber renumber;
    // Entity and attribute IDs are multiplied by ten, for example 11 to 110. Public IDs have a
    // mapping of their own, from a to b and from c to e. There is none for d, which the route
    // uses, so that one must stay.
    for (int32_t id : {11, 12, 13, 14})
        renumber.AddAttributeID(id, id * 10);
    renumber.AddPublicSymID(PublicID(u"a"), PublicID(u"b"));
    renumber.AddPublicSymID(PublicID(u"c"), PublicID(u"e"));
    event.Renumber(renumber);

    EXPECT_EQ(event.PublicID(), PublicID(u"b"));
    EXPECT_EQ(event.strName().Latin1(), "b");
    EXPECT_EQ(event.Destination(0).EntityID(), 110);
    EXPECT_EQ(event.Destination(0).PublicID(), PublicID(u"e"));
    EXPECT_EQ(event.Route(0).EntityID(), 120);
    EXPECT_EQ(event.Route(0).PublicID(), PublicID(u"d")) << "an unmapped ID keeps its value";
    EXPECT_EQ(event.NativeAttrID(), 130);
    SvxVRMLSFNode out;
    event.GetValue(&out, 8);
    // The first part of the value is no ID and stays 1; the second goes from 14 to 140.
    EXPECT_EQ(out, SvxVRMLSFNode(1, 140));

    // An ID the renumbering does not map stays, and so does its name.
    CvxVRMLEventIn<SvxVRMLSFFloat> kept;
    kept.SetPublicID(PublicID(u"d"));
    EXPECT_EQ(kept.strName().Latin1(), "d");
    kept.Renumber(renumber);
    EXPECT_EQ(kept.PublicID(), PublicID(u"d"));
    EXPECT_EQ(kept.strName().Latin1(), "d");
}

// --- the records ------------------------------------------------------------------------------------------

class VRMLRecords : public VRMLTest
{
};

TEST_F(VRMLRecords, AQueuedRecordKeepsItsOwnDestinationWhileTheSendersListChangesAndGoes)
{
    CvxAttrTestProbe* pProbe = NewTarget();
    CvxAttrEventInfo* pSender = NewNode();
    auto* pEvent = Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pSender, u"x");
    pEvent->AddRoute(EntityOf(pProbe), PublicID(u"a"));
    // Queued, so the record is made now and has to carry whatever it needs: the target and the
    // value.
    SetFloat(pEvent, 5.0f, 1.0, m_pWorld, 1);
    // The route goes, the list's storage moves twice, and then the sender itself goes.
    pEvent->DeleteRoute(EntityOf(pProbe), PublicID(u"a"));
    for (int32_t i = 0; i < 40; ++i)
        pEvent->AddRoute(1000 + i, PublicID(u"b"));
    pEvent->SetcRoutes(0);
    const int32_t numEvents[] = {CvxAttrEventInfo::kPropIDNumEvents};
    // A count of 0 deletes the events of the table, and pEvent must not be used after this line.
    pSender->SetPropertyValue(numEvents, CvxPropertyValueInt(0));
    // The one record still goes to the deleted route's target with the public ID a and the value
    // 5, as neither was read from the sender when the queue was processed.
    ASSERT_EQ(m_queue.Process(), 1);
    ASSERT_EQ(pProbe->m_aDeliveries.size(), 1u);
    EXPECT_EQ(pProbe->m_aDeliveries[0].idPublic, PublicID(u"a"));
    EXPECT_EQ(pProbe->m_aDeliveries[0].f, 5.0f);
}

TEST_F(VRMLRecords, AQueuedSharedValueStaysAliveAfterTheSenderTakesAnother)
{
    CvxAttrTestProbe* pProbe = NewTarget();
    CvxVRMLExposedField<SvxVRMLSFString> event;
    event.AddDestination(EntityOf(pProbe), PublicID(u"a"));
    SvxVRMLSFString one = Text("one");
    event.SetValue(&one, 4, 1.0, m_pWorld, 1, 0);
    SvxVRMLSFString two = Text("two");
    // This value goes out at once while the first is still waiting, so the probe gets "two" before
    // "one".
    event.SetValue(&two, 4, 2.0, m_pWorld, 0, 0);
    // The test's handle and the record's.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(one.Get()), 2);
    m_queue.Process();
    ASSERT_EQ(pProbe->m_aDeliveries.size(), 2u);
    EXPECT_EQ(pProbe->m_aDeliveries[0].strText, "two");
    EXPECT_EQ(pProbe->m_aDeliveries[1].strText, "one");
    EXPECT_TRUE(pProbe->m_aDeliveries[1].fLive);
    // Delivery gave the record's reference back, and the test's handle is the last one.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(one.Get()), 1);
}

TEST_F(VRMLRecords, TheDeliveryReferenceIsReleasedWhateverTheTargetIs)
{
    CvxAttrEventInfo* pNoEvent = NewNode();
    // The four routes end at different points of the delivery: no entity, an entity without a
    // receiver, a table without the event, and a probe that does not take the value over.
    auto* pBare = new CvxEntity(m_pWorld->pentRoot());
    CvxAttrEventInfo* pWithProbe = NewNode();
    NewProbe(pWithProbe);
    CvxVRMLEventOut<SvxVRMLSFString> event;
    event.AddRoute(99999, PublicID(u"a"));                // no such entity
    event.AddRoute(pBare->ID(), PublicID(u"a"));          // no executable interface
    event.AddRoute(EntityOf(pNoEvent), PublicID(u"a"));   // no event with the public ID
    event.AddRoute(EntityOf(pWithProbe), PublicID(u"a")); // a receiver that leaves the value alone
    SvxVRMLSFString text = Text("text");
    event.SetValue(&text, 4, 1.0, m_pWorld, 0, 0);
    // The test's handle and the event's.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(text.Get()), 2);
}

TEST_F(VRMLRecords, EveryReceiverOfASharedValueGetsAReferenceOfItsOwn)
{
    // The event table (registered first) takes the value and releases what it was handed; the probe after it
    // must still be given a live value.
    CvxAttrEventInfo* pTarget = NewNode();
    // The event has the same ID as the route below, so this table does take the value, unlike the
    // one in the test before.
    auto* pIn = Add<CvxVRMLEventIn<SvxVRMLSFString>>(pTarget, u"a");
    CvxAttrTestProbe* pProbe = NewProbe(pTarget);
    CvxVRMLEventOut<SvxVRMLSFString> event;
    event.AddRoute(EntityOf(pTarget), PublicID(u"a"));
    SvxVRMLSFString text = Text("shared");
    event.SetValue(&text, 4, 1.0, m_pWorld, 0, 0);
    ASSERT_EQ(pProbe->m_aDeliveries.size(), 1u);
    EXPECT_TRUE(pProbe->m_aDeliveries[0].fLive);
    EXPECT_EQ(pProbe->m_aDeliveries[0].strText, "shared");
    SvxVRMLSFString received(kVRMLNoValue);
    pIn->GetValue(&received, 4);
    // The eventIn holds the sender's object itself, shared by reference and not copied.
    EXPECT_EQ(received.Get(), text.Get());
    // The test's, the sender's, the eventIn's and this one.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(text.Get()), 4);
}

TEST_F(VRMLRecords, WithoutAQueueAQueuedRecordIsDroppedWithItsReference)
{
    CvxAttrTestProbe* pProbe = NewTarget();
    CvxVRMLEventQueue* pQueue = CvxVRMLEventQueue::SetTheQueue(nullptr);
    CvxVRMLEventOut<SvxVRMLSFString> event;
    event.AddRoute(EntityOf(pProbe), PublicID(u"a"));
    SvxVRMLSFString text = Text("dropped");
    // The send is asked to queue its record, but there is no queue to take it. The event keeps the
    // value, and no direct delivery takes the place of the record.
    event.SetValue(&text, 4, 1.0, m_pWorld, 1, 0);
    CvxVRMLEventQueue::SetTheQueue(pQueue);
    EXPECT_TRUE(pProbe->m_aDeliveries.empty());
    // The test's handle and the event's remain; the reference taken for the record has been given
    // back.
    EXPECT_EQ(CvxObjectHandleBase::ReferenceCount(text.Get()), 2);
}

// Two exposedFields entered in each other's destination lists, as the reader connects the interface of an
// externally defined prototype with its body.
class VRMLPairs : public VRMLTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, as the nodes made below need the world that the fixture
        // provides.
        VRMLTest::SetUp();
        m_pA = NewNode();
        m_pB = NewNode();
        m_pEventA = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(m_pA, u"a");
        m_pEventB = Add<CvxVRMLExposedField<SvxVRMLSFFloat>>(m_pB, u"b");
        // Each event is the other's destination, so whatever one of them accepts it sends back to
        // the one it came from.
        m_pEventA->AddDestination(EntityOf(m_pB), PublicID(u"b"));
        m_pEventB->AddDestination(EntityOf(m_pA), PublicID(u"a"));
    }

    CvxAttrEventInfo* m_pA = nullptr;
    CvxAttrEventInfo* m_pB = nullptr;
    CvxVRMLEvent* m_pEventA = nullptr;
    CvxVRMLEvent* m_pEventB = nullptr;
};

TEST_F(VRMLPairs, AValueAtALaterTimeCrossesOnceAndTheCopySentBackIsIgnored)
{
    // The first step is not queued, so B has the value when this returns. B's own send back to A
    // does go through the queue, and it is the one record processed below. A ignores it because 3
    // is not later than its last time, 3, and so the exchange stops.
    SetFloat(m_pEventA, 4.0f, 3.0, m_pWorld);
    EXPECT_EQ(GetFloat(m_pEventB), 4.0f);
    EXPECT_EQ(m_pEventB->LastTime(), 3.0);
    EXPECT_EQ(m_queue.Process(), 1);
    EXPECT_EQ(m_queue.cPending(), 0);
}

TEST_F(VRMLPairs, ALoopOfTimeZeroValuesEndsWithinOneDeliveryPass)
{
    // Handed to A's table as the cascade hands values: queued from there on.
    SvxVRMLSFFloat value{2.0f};
    m_pA->Execute(PublicID(u"a"), &value, 4, 0.0, nullptr);
    ASSERT_EQ(m_queue.cPending(), 1);
    // B takes it, A takes B's copy once in this pass, and A's next copy is ignored by B.
    EXPECT_EQ(m_queue.Process(), 3);
    EXPECT_EQ(m_queue.cPending(), 0);
    EXPECT_EQ(GetFloat(m_pEventA), 2.0f);
    EXPECT_EQ(GetFloat(m_pEventB), 2.0f);
    // The next pass starts afresh: a new time-0 value crosses again, and ends again.
    SvxVRMLSFFloat next{3.0f};
    // The first pass left no mark on the events that would hold back this value, and it takes the
    // same three records.
    m_pA->Execute(PublicID(u"a"), &next, 4, 0.0, nullptr);
    EXPECT_EQ(m_queue.Process(), 3);
    EXPECT_EQ(GetFloat(m_pEventB), 3.0f);
}

} // namespace
} // namespace Quillomere::Test
