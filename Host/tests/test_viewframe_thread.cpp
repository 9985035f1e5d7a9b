// The frame step that render and view share, in a started host with a headless window: per frame the core's
// queue, the updates (of attributes outside the scene too, all at one time), the world's and the system
// world's update points, the renderer's walk with its pre-process hooks, and the present of what was drawn;
// a VRML world opened at its first Viewpoint, animated between frames and navigated; and the "WorldUpdate"
// thread that runs the frames, paced by a timed wait and stopped cooperatively.
#include "Host/viewsession.h"
#include "Host/worldupdate.h"
#include "HostKit/bootstrap.h"

#include "Core/interfaces/procinterfaces.h"
#include "Core/model/attribute.h"
#include "Core/model/core.h"
#include "Core/model/description.h"
#include "Core/model/entity.h"
#include "Core/model/interface.h"
#include "Core/model/poi.h"
#include "Core/model/propvalue.h"
#include "Core/model/registry.h"
#include "Core/model/world.h"
#include "Core/runtime/evtqueue.h"
#include "Platform/ddraw.h"
#include "Platform/display.h"
#include "Platform/viewwindow.h"
#include "VRMLNodes/browser.h"
#include "VRMLNodes/eventinfo.h"
#include "VRMLNodes/vrmlevent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#ifndef NIVREL_MODULE_DIR
#error "NIVREL_MODULE_DIR names the build's module folder"
#endif

namespace Quillomere
{
namespace
{

const std::string kExamples = NIVREL_EXAMPLES_DIR;

// What the frame's steps did, in order, and the times the updates were given.
std::vector<std::string> g_astrLog;
// Shared with the log above by the attributes, the event, the window and the fixture's handler.
// SetUp empties both; the first test also clears the log before each frame but lets the times pile
// up across frames.
std::vector<double> g_adTimes;

class CvxAttrFrameClock : public CvxAttribute, public CvxUpdatableInterface
{
public:
    // Holds 0 until RegisterTestAttribute stores the description's ID, so registration has to come
    // before the first object that is asked for its Type.
    static inline int32_t m_Type = 0;

    // Linking here lets a test write a bare new and drop the pointer: the entity is how the
    // attribute is reached from then on.
    explicit CvxAttrFrameClock(CvxEntity* pEntity) : CvxAttribute(pEntity) { pEntity->LinkAttribute(this); }
    // The copy is not linked to an entity here, unlike an attribute made by the constructor above.
    CvxAttrFrameClock(const CvxAttrFrameClock& a) : CvxAttribute(a), CvxUpdatableInterface(a) {}

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return new CvxAttrFrameClock(*this); }
    void Update(double dTime, CvxContextInterface*) override
    {
        g_astrLog.push_back("update");
        g_adTimes.push_back(dTime);
    }
};

class CvxAttrFramePre : public CvxAttribute, public CvxPreProcessInterface
{
public:
    static inline int32_t m_Type = 0;

    explicit CvxAttrFramePre(CvxEntity* pEntity) : CvxAttribute(pEntity) { pEntity->LinkAttribute(this); }
    CvxAttrFramePre(const CvxAttrFramePre& a) : CvxAttribute(a), CvxPreProcessInterface(a) {}

    int32_t Type() const override { return m_Type; }
    CvxAttribute* Duplicate(CvxRenumber&) const override { return new CvxAttrFramePre(*this); }
    void PreProcess(CvxContextInterface*) override { g_astrLog.push_back("preprocess"); }
};

// Makes TAttribute known to the core under two registry paths, one for the attribute and one for
// the interface it offers. TearDown finds both again by these paths, so a name changed here or in
// SetUp must change there too.
template <class TInterface, class TAttribute>
void RegisterTestAttribute(const char16_t* pszName, const char16_t* pszInterfacePath)
{
    auto* pDescription =
        new CvxAttributeDescription(CvxString(u"Attributes/Test/") + CvxString(pszName), CvxString(pszName),
                                    CvxString(pszName), nullptr, nullptr, nullptr);
    // The ID must be stored before AddInterface, which is handed m_Type to tie the interface to
    // this attribute type.
    TAttribute::m_Type = pDescription->ID();
    pDescription->AddInterface(new CvxAttributeInterface<TInterface>(
        CvxString(pszInterfacePath), nullptr, nullptr, TAttribute::m_Type,
        &CvxFunctorInterface<TInterface, TAttribute>::Create, &TvxCastToInterface<TInterface, TAttribute>));
}

// A core event that logs when the queue runs it.
class CvxLoggedEvent : public CvxNivrelEventBase
{
public:
    CvxLoggedEvent() : CvxNivrelEventBase(nullptr, CvxString(u"Logged"), 0, evxEventNormal, 0) {}
    void Execute() override { g_astrLog.push_back("queue"); }
    // The event deletes itself, so it must be made with new, and a fresh one is needed for each
    // frame.
    void SelfDestruct() override { delete this; }
};

// A headless window that logs its presents, and whether the scene had been drawn into what it shows.
class CvxLoggingWindow : public CvxHeadlessViewWindow
{
public:
    using CvxHeadlessViewWindow::CvxHeadlessViewWindow;
    void Present(const CvxDirectDrawSurface& surface, const SvxRect& rcSource,
                 const SvxRect& rcScreen) override
    {
        // Counts over the whole surface, not just rcSource. One pixel with a non-zero red, green
        // or blue is enough for "present drawn"; alpha is ignored, so an all-black picture logs
        // "present empty".
        int32_t cDrawn = 0;
        for (int32_t y = 0; y < surface.Height(); ++y)
            for (int32_t x = 0; x < surface.Width(); ++x)
            {
                const SvxRGBA8 c = surface.ColourAt(x, y);
                // The sum is taken in int and cannot wrap to zero: 255 + 1 + 0 gives 256, which
                // still counts as drawn.
                cDrawn += c.r + c.g + c.b != 0 ? 1 : 0;
            }
        g_astrLog.push_back(cDrawn > 0 ? "present drawn" : "present empty");
        CvxHeadlessViewWindow::Present(surface, rcSource, rcScreen);
    }
};

class ViewFrame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SvxHostOptions options;
        options.strLibPath = NIVREL_MODULE_DIR;
        m_pHost = std::make_unique<CvxBootstrapHost>(options);
        m_pHost->StartUp();
        // Registration follows StartUp and is undone before ShutDown, so the test descriptions
        // live only while the host runs. Each test gets a new host, and m_Type is overwritten with
        // the new ID.
        RegisterTestAttribute<CvxUpdatableInterface, CvxAttrFrameClock>(
            u"FrameClock", u"AttrInterfaces/Updatable/Test/FrameClock");
        RegisterTestAttribute<CvxPreProcessInterface, CvxAttrFramePre>(
            u"FramePre", u"AttrInterfaces/PreProcess/Test/FramePre");
        g_astrLog.clear();
        g_adTimes.clear();
    }
    void TearDown() override
    {
        // Each interface is deleted before the attribute description it was added to. A path that
        // is not found would give a null pointer, on which delete does nothing.
        for (const char16_t* psz :
             {u"AttrInterfaces/Updatable/Test/FrameClock", u"Attributes/Test/FrameClock",
              u"AttrInterfaces/PreProcess/Test/FramePre", u"Attributes/Test/FramePre"})
            delete CvxCore::Registry().Find(CvxString(psz));
        m_pHost->ShutDown();
    }

public:
    // Public because a test body is a class derived from the fixture, and may not form
    // &ViewFrame::OnUpdate from a protected member. One handler serves both worlds and tells them
    // apart by the system world's address.
    EvxFunctor OnUpdate(CvxWorld*& pWorld, int32_t&)
    {
        g_astrLog.push_back(pWorld == &CvxCore::wldSystem() ? "system onupdate" : "onupdate");
        return evxFunctorContinue;
    }

protected:
    std::unique_ptr<CvxBootstrapHost> m_pHost;
};

TEST_F(ViewFrame, EachFrameRunsQueueUpdatesPointsWalkAndPresentInOrder)
{
    // Display and window are declared before the session that draws into them, so they are
    // destroyed after it.
    CvxDisplay display(32);
    CvxLoggingWindow window(display, 64, 48);
    CvxViewSession session(*m_pHost, kExamples + "/shapes.qws", true, {});
    CvxWorld* pWorld = session.pWorld();
    ASSERT_NE(pWorld, nullptr);
    // One clock outside "SCENE_ROOT" (an entity below no root), one in the scene; the hook on a scene entity.
    new CvxAttrFrameClock(new CvxEntity(pWorld));
    new CvxAttrFrameClock(new CvxEntity(pWorld->pentSceneRoot()));
    new CvxAttrFramePre(new CvxEntity(pWorld->pentSceneRoot()));
    ASSERT_EQ(session.Open(window, 0x20F24), "");
    using CvxHandler = CvxFunctorMember<ViewFrame, CvxWorld*, int32_t>;
    CvxHandler onWorld(pWorld->pOnUpdate(), this, &ViewFrame::OnUpdate);
    CvxHandler onSystem(CvxCore::wldSystem().pOnUpdate(), this, &ViewFrame::OnUpdate);

    // Both clocks log the same word, so the two "update" entries prove that each ran before the
    // update points, but not which ran first.
    const std::vector<std::string> astrFrame = {"queue",           "update",     "update",       "onupdate",
                                                "system onupdate", "preprocess", "present drawn"};
    // The repeated 1.0 shows that a frame whose time has not advanced still runs every step. With
    // two clocks, the three frames leave 1, 1, then 1, 1, then 2.5, 2.5 in g_adTimes.
    const double adNow[] = {1.0, 1.0, 2.5};
    for (const double dNow : adNow)
    {
        g_astrLog.clear();
        ASSERT_EQ((new CvxLoggedEvent())->Queue(), 1) << "the session runs the core's queue";
        session.StepFrame(dNow);
        EXPECT_EQ(g_astrLog, astrFrame) << "at " << dNow;
    }
    EXPECT_EQ(g_adTimes, (std::vector<double>{1.0, 1.0, 1.0, 1.0, 2.5, 2.5}));
    // One present for each StepFrame; a present made by Open would raise the count to 4.
    EXPECT_EQ(window.cPresents(), 3);
    session.CloseRenderer();
}

std::atomic<double> g_dClock{0.0};

// A plain function, since SetClock takes a pointer to one; the test moves time by storing into
// g_dClock.
double TestClock()
{
    return g_dClock.load();
}

// The pixels the window shows, as one run of bytes.
std::vector<uint8_t> Frame(const CvxHeadlessViewWindow& window, int32_t cWidth, int32_t cHeight)
{
    // Row by row, three bytes a pixel without alpha: an 80 by 60 window gives 14400 bytes. Two
    // frames can then be compared with a single operator.
    std::vector<uint8_t> ab;
    for (int32_t y = 0; y < cHeight; ++y)
        for (int32_t x = 0; x < cWidth; ++x)
        {
            const SvxRGBA8 c = window.Pixel(x, y);
            ab.insert(ab.end(), {c.r, c.g, c.b});
        }
    return ab;
}

// The float value of the named node's eventOut; -1 when there is none.
float EventOutValue(CvxWorld& world, const char16_t* pszNode, const char16_t* pszEventOut)
{
    // Stays -1 if the node, its event table or the eventOut is missing. The values expected below
    // lie between 0.2 and 0.8, so a failed lookup cannot pass for one.
    float f = -1.0f;
    if (CvxEntity* pNode = world.FindEntity(CvxString(pszNode)))
        if (auto* pTable =
                dynamic_cast<CvxAttrEventInfo*>(pNode->FindAttributeType(CvxAttrEventInfo::TypeID())))
            if (CvxVRMLEvent* pOut = pTable->FindEventOut(CvxString(pszEventOut)))
                pOut->GetValue(&f, sizeof f);
    return f;
}

CvxVector3D CameraPosition(const CvxAttributeID& idCamera)
{
    CvxPropertyValueVector3D position;
    if (CvxAttribute* pCamera = idCamera.pAttribute())
        pCamera->GetNamedPropertyValue(CvxString(u"Position"), &position);
    return position.Vector3D();
}

TEST_F(ViewFrame, AVRMLWorldOpensAtItsFirstViewpointAnimatesBetweenFramesAndIsNavigated)
{
    // Set before the session opens. The inner block destroys session, window and display before
    // the clock is taken away again.
    CvxCore::SetClock(&TestClock);
    {
        CvxDisplay display(32);
        CvxHeadlessViewWindow window(display, 80, 60);
        CvxViewSession session(*m_pHost, kExamples + "/lamp.wrl", true, {});
        ASSERT_NE(session.pWorld(), nullptr);
        ASSERT_EQ(session.Open(window, 0x20F24), "");
        CvxVRMLBrowser* pBrowser = CvxVRMLBrowser::pTheBrowser();
        ASSERT_NE(pBrowser, nullptr);
        CvxEntity* pViewpoint = pBrowser->idViewpoint().pEntity();
        ASSERT_NE(pViewpoint, nullptr) << "the first Viewpoint is bound";
        CvxPropertyValueAttributeID camera;
        pBrowser->idViewWindow().pAttribute()->GetNamedPropertyValue(CvxString(u"Camera"), &camera);
        ASSERT_NE(camera.AttrID().pAttribute(), nullptr);
        EXPECT_EQ(camera.AttrID().pAttribute()->Entity(), pViewpoint)
            << "the view shows the Viewpoint's camera";
        EXPECT_EQ(CameraPosition(camera.AttrID()), CvxVector3D(0, 1, 4));

        // The TimeSensor's two-second cycle drives the interpolator from 0.8 to 0.2 at its middle and back.
        // (Its route on to the light's intensity is the field adapter's.)
        std::vector<float> afValues;
        std::vector<uint8_t> abLast;
        for (const double dNow : {0.0, 1.0, 2.0})
        {
            // The core's clock and the time given to the frame are kept equal, so whatever reads
            // either sees the same moment.
            g_dClock = dNow;
            session.StepFrame(dNow);
            afValues.push_back(EventOutValue(*session.pWorld(), u"Flicker", u"value_changed"));
            abLast = Frame(window, 80, 60);
        }
        ASSERT_EQ(afValues.size(), 3u);
        EXPECT_NEAR(afValues[0], 0.8f, 1e-6f);
        EXPECT_NEAR(afValues[1], 0.2f, 1e-6f);
        EXPECT_NEAR(afValues[2], 0.8f, 1e-6f);

        EXPECT_TRUE(pBrowser->Navigate(0, 0, 0.5f, 0, 0, 0));
        // Checked before the next StepFrame: Navigate changes the camera at once, here from z = 4
        // to 4 - 0.5 = 3.5.
        EXPECT_EQ(CameraPosition(camera.AttrID()), CvxVector3D(0, 1, 3.5f)) << "the Viewpoint's camera moves";
        // The time stays at 2.0, so the animation stands still and a changed picture comes from
        // the moved camera.
        session.StepFrame(2.0);
        EXPECT_NE(Frame(window, 80, 60), abLast) << "the next frame shows it";
        session.CloseRenderer();
    }
    CvxCore::SetClock(nullptr);
}

TEST_F(ViewFrame, TheUpdateThreadDrawsTheFramesAskedForAPeriodApart)
{
    CvxDisplay display(32);
    CvxHeadlessViewWindow window(display, 32, 24);
    CvxViewSession session(*m_pHost, kExamples + "/shapes.qws", true, {});
    ASSERT_EQ(session.Open(window, 0x20F24), "");
    CvxWorldUpdateThread thread(session, 6);
    // Taken before Start, so the measured span covers all the waits between frames. Only a lower
    // bound is checked, because a busy machine may take longer.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(thread.Start(1), 1);
    ASSERT_EQ(thread.WaitForEnd(5000), 1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(thread.fFinished());
    EXPECT_EQ(thread.strFailure(), "");
    EXPECT_EQ(window.cPresents(), 6);
    // Five waits of a period lie between the six frames; none after the last.
    EXPECT_GE(elapsed, std::chrono::nanoseconds(5 * CvxWorldUpdateThread::kFramePeriodNanoseconds));
    thread.Stop(1000);
    session.CloseRenderer();
}

TEST_F(ViewFrame, StoppingTheUpdateThreadEndsItAfterItsFrame)
{
    CvxDisplay display(32);
    CvxHeadlessViewWindow window(display, 32, 24);
    CvxViewSession session(*m_pHost, kExamples + "/shapes.qws", true, {});
    ASSERT_EQ(session.Open(window, 0x20F24), "");
    // A limit of 0 means no limit, so only Stop ends this thread.
    CvxWorldUpdateThread thread(session, 0);
    ASSERT_EQ(thread.Start(1), 1);
    // Two presents show that the thread is past its first frame, so the stop meets a running loop
    // and not one still starting.
    while (window.cPresents() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Stop reports a thread that does not end in time by throwing XvxTimeOut, which view catches.
    EXPECT_NO_THROW(thread.Stop(1000));
    EXPECT_TRUE(thread.fFinished());
    const int32_t cPresents = window.cPresents();
    // At the 60 frames a second named in view's help, 50 ms leaves room for about three more
    // frames, so a thread still drawing would raise the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(window.cPresents(), cPresents) << "no frame after the stop";
    // Closed only after the thread has ended, because its frames draw through this renderer.
    session.CloseRenderer();
}

} // namespace
} // namespace Quillomere
