// The TimeSensor: its state machine update by update (start, cycles, loop, stop, disable, interval), the
// times each event carries, and new and duplicated sensors.
#include "VRMLNodes/tests/anim/anim_fixture.h"

#include "VRMLNodes/timesensor.h"

#include "Core/model/renumber.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// A sensor whose entity carries a recorder of the four eventOuts as the sensor raises them.
class TimeSensor : public AnimTest
{
protected:
    // The defaults describe one cycle from 0 to 1 without looping. A test names just the settings
    // that differ, and the default stop time of 0 does not cut short a sensor that starts at 10,
    // because it lies before the start.
    struct SvxSettings
    {
        double dStart = 0.0;
        double dInterval = 1.0;
        double dStop = 0.0;
        int32_t fLoop = 0;
    };

    // Builds a sensor on an entity of its own under the world's root. Each call also replaces
    // m_pRecorder, so Run must be given the sensor made last; events of an earlier sensor would no
    // longer be read.
    CvxAttrVRMLTimeSensor* NewSensor(const SvxSettings& s)
    {
        auto* pEntity = new CvxEntity(m_pWorld->pentRoot());
        auto* pSensor = new CvxAttrVRMLTimeSensor(pEntity);
        Set(pSensor, CvxAttrVRMLTimeSensor::kPropIDStartTime, CvxPropertyValueDouble(s.dStart));
        Set(pSensor, CvxAttrVRMLTimeSensor::kPropIDInterval, CvxPropertyValueDouble(s.dInterval));
        Set(pSensor, CvxAttrVRMLTimeSensor::kPropIDStopTime, CvxPropertyValueDouble(s.dStop));
        Set(pSensor, CvxAttrVRMLTimeSensor::kPropIDLoop, CvxPropertyValueInt(s.fLoop));
        m_pRecorder = new CvxAttrTestRecorder(pEntity);
        Watch(*m_pRecorder);
        return pSensor;
    }
    static void Watch(CvxAttrTestRecorder& recorder)
    {
        // The last argument repeats the argument type in the event's signature. The label before
        // it is the word that opens each expected string, so fraction_changed shows up as
        // "fraction".
        recorder.Watch(SymbolID(u"isActive", u"(i)v"), "isActive", 'i');
        recorder.Watch(SymbolID(u"cycleTime", u"(d)v"), "cycleTime", 'd');
        recorder.Watch(SymbolID(u"time", u"(d)v"), "time", 'd');
        recorder.Watch(SymbolID(u"fraction_changed", u"(f)v"), "fraction", 'f');
    }
    static void Set(CvxAttribute* pSensor, int32_t id, const CvxPropertyValue& value)
    {
        const int32_t path[] = {id, 0};
        pSensor->SetPropertyValue(path, value);
    }
    // The events of each update, one list per time.
    std::vector<std::vector<std::string>> Run(CvxAttrVRMLTimeSensor* pSensor,
                                              std::initializer_list<double> times)
    {
        std::vector<std::vector<std::string>> a;
        for (double dTime : times)
        {
            // The recorder is emptied after every update, so entry n of the result holds what
            // update n raised and nothing from before. An update that raises nothing still adds an
            // empty list, which keeps indices and times in step.
            pSensor->Update(dTime, nullptr);
            a.push_back(m_pRecorder->TakeEvents());
        }
        return a;
    }

    CvxAttrTestRecorder* m_pRecorder = nullptr;
};

using Events = std::vector<std::vector<std::string>>;

TEST_F(TimeSensor, AOneCycleSensorStartsPlaysItsCycleAndEndsAtTheCycleBoundary)
{
    CvxAttrVRMLTimeSensor* pSensor = NewSensor({.dStart = 10.0, .dInterval = 2.0});
    // In the expected strings the number after the name is the event's value and the one after @
    // is its time stamp. The cycle runs from 10 to 10 + 2 = 12, so fraction at 11 is (11 - 10) / 2
    // = 0.5. The update at 12.5 comes late: its events are stamped 12, the cycle's end, while the
    // time event still carries the value 12.5.
    EXPECT_EQ(Run(pSensor, {9.0, 10.0, 11.0, 12.5, 13.0}),
              (Events{{},
                      {"isActive 1 @10", "cycleTime 10 @10", "time 10 @10", "fraction 0 @10"},
                      {"time 11 @11", "fraction 0.5 @11"},
                      {"cycleTime 12 @12", "time 12.5 @12", "fraction 1 @12", "isActive 0 @12"},
                      {}}));
    EXPECT_FALSE(pSensor->IsActiveNow());
}

TEST_F(TimeSensor, ALoopingSensorStartsEachCycleAndStaysActive)
{
    CvxAttrVRMLTimeSensor* pSensor = NewSensor({.dStart = 10.0, .dInterval = 2.0, .fLoop = 1});
    const Events events = Run(pSensor, {10.0, 12.5, 14.0});
    // The second cycle began at 12, between the two updates, so cycleTime carries 12 and the
    // fraction is (12.5 - 12) / 2 = 0.25. No isActive event appears, since looping into a new
    // cycle is not a restart.
    EXPECT_EQ(events[1],
              (std::vector<std::string>{"cycleTime 12 @12", "time 12.5 @12.5", "fraction 0.25 @12.5"}));
    // An update on a cycle boundary ends the cycle: the fraction is 1, not 0.
    EXPECT_EQ(events[2], (std::vector<std::string>{"cycleTime 14 @14", "time 14 @14", "fraction 1 @14"}));
    EXPECT_TRUE(pSensor->IsActiveNow());
}

TEST_F(TimeSensor, AtItsStopTimeASensorSendsTheStopTimeAndTheFractionThere)
{
    CvxAttrVRMLTimeSensor* pSensor = NewSensor({.dStart = 10.0, .dInterval = 2.0, .dStop = 11.0, .fLoop = 1});
    // The stop time 11 falls inside the cycle from 10 to 12, so the update at 11.5 reports time 11
    // and fraction (11 - 10) / 2 = 0.5. There is no cycleTime because 11 is not a cycle boundary,
    // and looping does not keep the sensor active past its stop.
    EXPECT_EQ(Run(pSensor, {10.0, 11.5})[1],
              (std::vector<std::string>{"time 11 @11", "fraction 0.5 @11", "isActive 0 @11"}));
}

// A span that began and ended between two updates is played out at once, at the times it happened.
TEST_F(TimeSensor, ASpanSteppedOverBetweenTwoUpdatesIsPlayedOutAtItsOwnTimes)
{
    struct Case
    {
        SvxSettings settings;
        std::vector<std::string> expected;
    };
    // The first case ends by its stop time, the second by the end of its cycle. Neither list has
    // the start's own cycleTime, time and fraction 0, which a sensor updated exactly at 10 does
    // send.
    const Case cases[] = {
        {{.dStart = 10.0, .dInterval = 2.0, .dStop = 11.0, .fLoop = 1},
         {"isActive 1 @10", "time 11 @11", "fraction 0.5 @11", "isActive 0 @11"}},
        {{.dStart = 10.0, .dInterval = 2.0},
         {"isActive 1 @10", "cycleTime 12 @12", "time 12 @12", "fraction 1 @12", "isActive 0 @12"}},
    };
    for (const Case& c : cases)
    {
        CvxAttrVRMLTimeSensor* pSensor = NewSensor(c.settings);
        // The update at 9 matters: it places the sensor before its start, so the one at 12.5 sees
        // the whole span pass. Without an earlier update nothing is played out, as the next test
        // shows.
        const Events events = Run(pSensor, {9.0, 12.5, 13.0});
        EXPECT_EQ(events[1], c.expected);
        EXPECT_TRUE(events[2].empty());
        EXPECT_FALSE(pSensor->IsActiveNow());
    }
}

TEST_F(TimeSensor, ANewOrDuplicatedSensorWhoseSpanIsOverStaysInactive)
{
    // A new sensor's default cycle (0 to 1) is not replayed a hundred seconds later.
    CvxAttrVRMLTimeSensor* pNew = NewSensor({});
    EXPECT_EQ(Run(pNew, {100.0, 101.0}), (Events{{}, {}}));
    CvxAttrVRMLTimeSensor* pUnstarted = NewSensor({.dStart = 10.0, .dInterval = 2.0, .dStop = 11.0});
    // The stop at 11 ends the span before the first update at 11.5, although the cycle alone would
    // last until 12.
    EXPECT_EQ(Run(pUnstarted, {11.5}), (Events{{}}));

    CvxRenumber renumber;
    auto* pCopy = static_cast<CvxAttrVRMLTimeSensor*>(pNew->Duplicate(renumber));
    int32_t idCopy = 0;
    // Duplicating must record the pair of old and new IDs in the renumber object, so that
    // references to the original can be mapped to the copy.
    EXPECT_TRUE(renumber.RenumberAttributeID(pNew->ID(), idCopy));
    EXPECT_EQ(idCopy, pCopy->ID());
    EXPECT_GT(pCopy->LastTime(), 1.0e9) << "a copy is stamped with the system time";
    // The copy still has the span from 0 to 1, long past at system time, so an update one second
    // on must not start it.
    pCopy->Update(CvxCore::GetSystemTime() + 1.0, nullptr);
    EXPECT_FALSE(pCopy->IsActiveNow());
    pNew->Entity()->LinkAttribute(pCopy);
}

TEST_F(TimeSensor, DisablingOrAZeroIntervalStopsAnActiveSensorAtTheCurrentTime)
{
    CvxAttrVRMLTimeSensor* pDisabled = NewSensor({.dStart = 10.0, .dInterval = 2.0, .fLoop = 1});
    // The sensor has to be active before it is disabled. The start events are taken and dropped so
    // that Run returns just what the disabling causes.
    pDisabled->Update(10.0, nullptr);
    m_pRecorder->TakeEvents();
    Set(pDisabled, CvxAttrVRMLTimeSensor::kPropIDEnabled, CvxPropertyValueInt(0));
    // Disabling takes effect at the next update, which sends a last time and a fraction of (10.5 -
    // 10) / 2 = 0.25 before isActive 0.
    EXPECT_EQ(Run(pDisabled, {10.5, 11.0}),
              (Events{{"time 10.5 @10.5", "fraction 0.25 @10.5", "isActive 0 @10.5"}, {}}));

    CvxAttrVRMLTimeSensor* pZero = NewSensor({.dStart = 10.0, .dInterval = 2.0, .fLoop = 1});
    pZero->Update(10.0, nullptr);
    m_pRecorder->TakeEvents();
    Set(pZero, CvxAttrVRMLTimeSensor::kPropIDInterval, CvxPropertyValueDouble(0.0));
    // With an interval of 0 there is no cycle to take a fraction of, so the sensor goes inactive
    // without a last time or fraction.
    EXPECT_EQ(Run(pZero, {10.5, 11.0}), (Events{{"isActive 0 @10.5"}, {}}));

    // A negative interval keeps the sensor from starting at all, even with looping on and the
    // start time reached.
    CvxAttrVRMLTimeSensor* pNever = NewSensor({.dStart = 10.0, .dInterval = -1.0, .fLoop = 1});
    EXPECT_EQ(Run(pNever, {10.0, 20.0}), (Events{{}, {}}));
}

TEST_F(TimeSensor, PropertiesReadBackAndEveryWriteStampsTheSensor)
{
    // Each value differs from the default in SvxSettings, so a property that was never stored
    // cannot pass the read-back by chance.
    CvxAttrVRMLTimeSensor* pSensor = NewSensor({.dStart = 3.0, .dInterval = 4.0, .dStop = 5.0, .fLoop = 1});
    const uint32_t uBefore = pSensor->LastChange();
    Set(pSensor, CvxAttrVRMLTimeSensor::kPropIDEnabled, CvxPropertyValueInt(0));
    EXPECT_GT(pSensor->LastChange(), uBefore);
    CvxPropertyValueDouble d;
    CvxPropertyValueInt i;
    pSensor->GetNamedPropertyValue(CvxString(u"StartTime"), &d);
    EXPECT_EQ(d.Double(), 3.0);
    pSensor->GetNamedPropertyValue(CvxString(u"Interval"), &d);
    EXPECT_EQ(d.Double(), 4.0);
    pSensor->GetNamedPropertyValue(CvxString(u"StopTime"), &d);
    EXPECT_EQ(d.Double(), 5.0);
    pSensor->GetNamedPropertyValue(CvxString(u"Loop"), &i);
    EXPECT_EQ(i.Int(), 1);
    pSensor->GetNamedPropertyValue(CvxString(u"Enabled"), &i);
    EXPECT_EQ(i.Int(), 0);
    // The interface lookup must return the address of the updatable base inside this same object,
    // which need not equal the address of the object itself.
    EXPECT_EQ(CvxAttributeInterface<CvxUpdatableInterface>::Resolve(pSensor),
              static_cast<CvxUpdatableInterface*>(pSensor));
}

} // namespace
} // namespace Quillomere::Test
