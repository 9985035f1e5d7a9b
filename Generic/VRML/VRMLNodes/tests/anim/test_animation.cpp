// The first animation, end to end: a TimeSensor drives a PositionInterpolator whose value reaches an
// exposedField with a native property, frame step after frame step.
#include "VRMLNodes/tests/anim/anim_fixture.h"

#include "VRMLNodes/interpolators.h"
#include "VRMLNodes/timesensor.h"

#include "Core/runtime/framestep.h"

#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Wires three nodes with routes, steps the world's clock by hand and compares the logged events
// and writes with literal text. The sensor's fraction goes both to a recorder and to the
// interpolator, whose blended value goes on to the target's field and from there into a native
// property. The test empties both logs after each frame step, so a log holds just what that step
// caused.
class Animation : public AnimTest
{
protected:
    // The sensor node (startTime 10, cycleInterval 2, its four eventOuts routed to a recorder node), the
    // interpolator node (keys 0 and 1, values (0, 0, 0) and (10, 20, 30), set_fraction mirrored into its
    // "Fraction"), and the target node whose "translation" exposedField mirrors into a native vector.
    void SetUp() override
    {
        // Symbols stay in the registry: the two the module does not make are made before the count.
        SymbolID(u"set_fraction", u"(f)v");
        SymbolID(u"translation", u"(j)v");
        AnimTest::SetUp();
        CvxAttrEventInfo* pSensorNode = NewNode();
        m_pSensor = new CvxAttrVRMLTimeSensor(pSensorNode->Entity());
        m_pSensor->SetImmediatePropertyValue(CvxPropertyValueDouble(10.0),
                                             {CvxAttrVRMLTimeSensor::kPropIDStartTime});
        m_pSensor->SetImmediatePropertyValue(CvxPropertyValueDouble(2.0),
                                             {CvxAttrVRMLTimeSensor::kPropIDInterval});
        m_pEvents = NewRecorder();
        struct Out
        {
            CvxVRMLEventOutBase* pOut;
            const char* pszName;
            char kind;
        };
        // The order of this table matters: outs[3] is taken further down as the fraction output
        // and routed to the interpolator. The kind agrees with the argument letter in the
        // signature, as 'd' does with (d)v.
        const Out outs[] = {
            {Add<CvxVRMLEventOut<SvxVRMLSFBool>>(pSensorNode, u"isActive", u"(i)v"), "isActive", 'i'},
            {Add<CvxVRMLEventOut<SvxVRMLSFTime>>(pSensorNode, u"cycleTime", u"(d)v"), "cycleTime", 'd'},
            {Add<CvxVRMLEventOut<SvxVRMLSFTime>>(pSensorNode, u"time", u"(d)v"), "time", 'd'},
            {Add<CvxVRMLEventOut<SvxVRMLSFFloat>>(pSensorNode, u"fraction_changed", u"(f)v"), "fraction",
             'f'},
        };
        for (const Out& out : outs)
        {
            // The route delivers under the output's own symbol, so Watch is given that same ID.
            out.pOut->AddRoute(EntityOf(m_pEvents), out.pOut->PublicID());
            m_pEvents->Watch(out.pOut->PublicID(), out.pszName, out.kind);
        }

        CvxAttrEventInfo* pInterpolatorNode = NewNode();
        auto* pInterpolator = new CvxAttrPositionInterpolator(pInterpolatorNode->Entity());
        // Key i gets the value i, so the fraction itself is the blend weight between the two key
        // values. In the paths, 3 is the key list, 5 the key values, and the second number the
        // element.
        for (int32_t i = 0; i < 2; ++i)
            pInterpolator->SetImmediatePropertyValue(CvxPropertyValueFloat(static_cast<float>(i)), {3, i});
        pInterpolator->SetImmediatePropertyValue(CvxPropertyValueVector3D(CvxVector3D(0.0f, 0.0f, 0.0f)),
                                                 {5, 0});
        pInterpolator->SetImmediatePropertyValue(CvxPropertyValueVector3D(CvxVector3D(10.0f, 20.0f, 30.0f)),
                                                 {5, 1});
        auto* pSetFraction = Add<CvxVRMLEventIn<SvxVRMLSFFloat>>(pInterpolatorNode, u"set_fraction", u"(f)v");
        Mirror(pSetFraction, pInterpolator, {1});
        // This is a second route from fraction_changed, which already leads to the recorder: the
        // event has to reach both nodes.
        outs[3].pOut->AddRoute(pInterpolatorNode->Entity()->ID(), pSetFraction->PublicID());
        auto* pValueChanged =
            Add<CvxVRMLEventOut<SvxVRMLSFVec3F>>(pInterpolatorNode, u"value_changed", u"(j)v");

        CvxAttrEventInfo* pTargetNode = NewNode();
        m_pNative = new CvxAttrTestRecorder(pTargetNode->Entity());
        auto* pTranslation = Add<CvxVRMLExposedField<SvxVRMLSFVec3F>>(pTargetNode, u"translation", u"(j)v");
        Mirror(pTranslation, m_pNative, {1});
        pValueChanged->AddRoute(pTargetNode->Entity()->ID(), pTranslation->PublicID());
    }

    CvxAttrVRMLTimeSensor* m_pSensor = nullptr;
    CvxAttrTestRecorder* m_pEvents = nullptr;
    CvxAttrTestRecorder* m_pNative = nullptr;
};

TEST_F(Animation, EachFrameStepDeliversTheSensorsEventsAndMovesTheTargetAtTheirTimes)
{
    std::vector<std::vector<std::string>> events;
    std::vector<std::vector<std::string>> writes;
    // The times fall before the start, on it, halfway through the cycle, past its end at 10 + 2 =
    // 12, and after the sensor has stopped.
    for (double dNow : {9.0, 10.0, 11.0, 12.5, 13.0})
    {
        StepWorldFrame(m_pWorld, dNow);
        events.push_back(m_pEvents->TakeEvents());
        // The exchange leaves an empty list behind, so a write is counted for one step only.
        writes.push_back(std::exchange(m_pNative->m_astrWrites, {}));
    }
    // At 11 the fraction is (11 - 10) / 2 = 0.5. The step at 12.5 overshoots the end, so its
    // events are stamped 12 and the fraction is 1, not 1.25; only the value of the time event
    // still tells 12.5.
    EXPECT_EQ(events, (std::vector<std::vector<std::string>>{
                          {},
                          {"isActive 1 @10", "cycleTime 10 @10", "time 10 @10", "fraction 0 @10"},
                          {"time 11 @11", "fraction 0.5 @11"},
                          {"cycleTime 12 @12", "time 12.5 @12", "fraction 1 @12", "isActive 0 @12"},
                          {}}));
    // Half of (10, 20, 30) is (5, 10, 15). The stamps match those of the fraction events, so the
    // event time passes through the interpolator and both routes unchanged.
    EXPECT_EQ(writes, (std::vector<std::vector<std::string>>{
                          {}, {"0 0 0 @10"}, {"5 10 15 @11"}, {"10 20 30 @12"}, {}}));
    EXPECT_EQ(Browser().cPendingEvents(), 0);
}

} // namespace
} // namespace Quillomere::Test
