// The system commands of the eye around its reference object: orbiting, the six axis views with their
// distance moves and pans, the detached view, and stepping through the layout's windows and their groups.
#include "Engine/Maths/angles.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/headlessengine.h"
#include "Engine/motion.h"
#include "Engine/systemcommands.h"
#include "Engine/worldbuilder.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace Quillomere::Test
{
namespace
{

using Eye3 = std::array<int32_t, 3>;
using Angles3 = std::array<uint16_t, 3>;

uint8_t* Window(HeadlessEngine& engine)
{
    EngineState& s = engine.State();
    return s.arena.Span(s.cells.window, kWindowHeadLength);
}
Eye3 Eye(HeadlessEngine& engine)
{
    const uint8_t* pb = Window(engine) + WindowField::kPositionOffsets;
    return {LoadI32(pb), LoadI32(pb + 4), LoadI32(pb + 8)};
}
Angles3 Angles(HeadlessEngine& engine)
{
    const uint8_t* pb = Window(engine) + WindowField::kAngleOffsets;
    return {LoadU16(pb), LoadU16(pb + 2), LoadU16(pb + 4)};
}
void SetView(HeadlessEngine& engine, const Eye3& eye, const Angles3& angles = {})
{
    uint8_t* pb = Window(engine);
    for (uint32_t i = 0; i < 3; ++i)
    {
        StoreI32(pb + WindowField::kPositionOffsets + 4 * i, eye[i]);
        StoreU16(pb + WindowField::kAngleOffsets + 2 * i, angles[i]);
    }
}
// A command with its value, drained as the frame drains it.
void Drain(HeadlessEngine& engine, int16_t code, int16_t value = 0)
{
    engine.Commands().QueueCommand(kEngineCommandFamily | code, value);
    engine.Commands().DrainCommands(nullptr);
}

// A world whose viewpoint 0 is placed by object 1 (200 units each way, so its centre is at 100, 100, 100) at
// the given position.
void OpenReferenceWorld(CvxTempFolder& temp, HeadlessEngine& engine, const Eye3& position = {})
{
    WorldBuilder wb;
    ObjectSpec& object = wb.Add(1, 0, "post");
    for (int i = 0; i < 3; ++i)
    {
        object.aiSize[i] = 200;
        object.aiPosition[i] = position[size_t(i)];
    }
    ByteVector viewpoint(26, 0);
    StoreU16(viewpoint.data(), 26);
    StoreI16(viewpoint.data() + 2, 1);
    StoreI16(viewpoint.data() + 4, -1);
    wb.Sub(0, kSubViewpoints, viewpoint);
    std::string strError;
    ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
    ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
}

// A test with its own block-set folder and engine.
class ViewWorld : public testing::Test
{
protected:
    CvxTempFolder temp{"tembrax-view"};
    HeadlessEngine engine{32, 16, 64 * 1024 * 1024};
};

TEST_F(ViewWorld, OrbitingCirclesTheReferenceObjectsCentreAtTheEyesDistance)
{
    OpenReferenceWorld(temp, engine);
    if (HasFatalFailure())
        return;
    SetView(engine, {100, 100, 1100});
    // A quarter turn of azimuth: from beside +z to beside +x, looking back along -x.
    Drain(engine, 91, 0x4000);
    EXPECT_EQ(Eye(engine), (Eye3{1100, 100, 100}));
    EXPECT_EQ(Angles(engine), (Angles3{0, 0x4000, 0}));
    EXPECT_EQ(engine.System().OrbitDistance(), 1000);
    EXPECT_FALSE(engine.System().RecomputeOrbit());
    // Up by an eighth of a turn: r(1000 x 11585) = 707 up and 707 less across.
    Drain(engine, 88, 0x2000);
    EXPECT_EQ(Eye(engine), (Eye3{807, 807, 100}));
    EXPECT_EQ(Angles(engine)[0], 0x2000);
    Drain(engine, 89, 0x2000);
    Drain(engine, 90, 0x4000);
    EXPECT_EQ(Eye(engine), (Eye3{100, 100, 1100}));
    EXPECT_EQ(Angles(engine), (Angles3{0, 0x8000, 0}));
}

TEST_F(ViewWorld, OrbitingAfterAViewpointChangeStartsFromTheNewEye)
{
    OpenReferenceWorld(temp, engine);
    if (HasFatalFailure())
        return;
    SetView(engine, {100, 100, 1100});
    Drain(engine, 91, 0x4000);
    // The eye moves behind the object and the viewpoint is selected again: distance, azimuth and elevation
    // come from the new eye (straight behind, 3000 away), so a small step keeps it 3000 away behind.
    SetView(engine, {100, 100, -2900});
    Drain(engine, 80);
    EXPECT_TRUE(engine.System().RecomputeOrbit());
    Drain(engine, 91, 8);
    const Eye3 eye = Eye(engine);
    EXPECT_EQ(engine.System().OrbitDistance(), 3000);
    EXPECT_EQ(engine.System().OrbitAzimuth(), 0x8000 + 8);
    EXPECT_LE(std::abs(eye[0] - 100), 10);
    EXPECT_EQ(eye[1], 100);
    EXPECT_LE(std::abs(eye[2] - -2900), 2);
    // A mere eye movement recomputes the distance but keeps the azimuth.
    Drain(engine, 28, 1000);
    Drain(engine, 91, 8);
    EXPECT_EQ(engine.System().OrbitDistance(), 2000);
    EXPECT_EQ(engine.System().OrbitAzimuth(), 0x8000 + 16);
}

TEST_F(ViewWorld, OrbitingFarAwayKeepsItsScaleInTheShift)
{
    OpenReferenceWorld(temp, engine);
    if (HasFatalFailure())
        return;
    // 1.5 million along x (the square would overflow 32 bits): the distance is halved to 23437 with shift 6,
    // and a quarter turn keeps the eye that far from the centre.
    SetView(engine, {100 + 1500000, 100, 100});
    Drain(engine, 91, 0x4000);
    EXPECT_EQ(engine.System().OrbitDistance(), 23437);
    const Eye3 eye = Eye(engine);
    EXPECT_NEAR(std::hypot(eye[0] - 100.0, eye[2] - 100.0), 1500000.0, 1500.0);
    EXPECT_LT(eye[2], -1400000);
    EXPECT_EQ(eye[1], 100);
}

TEST_F(ViewWorld, OrbitDoesNothingWithoutAReferenceObjectInAnAxisViewOrForAnotherSource)
{
    OpenReferenceWorld(temp, engine);
    if (HasFatalFailure())
        return;
    const Eye3 start = {100, 100, 1100};
    // Viewpoint 7 has no list entry and there is no object 7.
    StoreI16(Window(engine) + WindowField::kViewpoint, 7);
    SetView(engine, start);
    Drain(engine, 91, 0x4000);
    EXPECT_EQ(Eye(engine), start);
    StoreI16(Window(engine) + WindowField::kViewpoint, 0);
    engine.State().input.iCurrentUser = 1;
    Drain(engine, 91, 0x4000);
    Drain(engine, 65);
    EXPECT_EQ(Eye(engine), start);
    EXPECT_EQ(Angles(engine), (Angles3{}));
    engine.State().input.iCurrentUser = 0;
    Drain(engine, 288);
    const Eye3 axisEye = Eye(engine);
    Drain(engine, 91, 0x4000);
    Drain(engine, 66);
    EXPECT_EQ(Eye(engine), axisEye);
    EXPECT_EQ(Angles(engine), (Angles3{0x4000, 0, 0}));
}

TEST(ViewCommands, AxisViewsPlaceTheEyeOnTheirAxisAndLeavingRestoresTheView)
{
    struct Case
    {
        int16_t code;
        Eye3 eye;
        Angles3 angles;
    };
    // The first entry takes distance 25000 with shift 3: 200000 from the point.
    const Case cases[] = {{288, {10, 200020, 30}, {0x4000, 0, 0}},  {289, {10, 20, 200030}, {0, 0x8000, 0}},
                          {290, {10, 20, -199970}, {0, 0, 0}},      {291, {200010, 20, 30}, {0, 0x4000, 0}},
                          {292, {-199990, 20, 30}, {0, 0xC000, 0}}, {293, {10, -199980, 30}, {0xC000, 0, 0}}};
    const Eye3 start = {10, 20, 30};
    const Angles3 look = {100, 200, 300};
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        SetView(engine, start, look);
        Drain(engine, k.code);
        EXPECT_EQ(Eye(engine), k.eye) << k.code;
        EXPECT_EQ(Angles(engine), k.angles) << k.code;
        EXPECT_TRUE(engine.System().InAxisView());
        EXPECT_EQ(engine.System().PresetAxis(), k.code - 288);
        Drain(engine, 294);
        EXPECT_EQ(Eye(engine), start) << k.code;
        EXPECT_EQ(Angles(engine), look) << k.code;
        EXPECT_FALSE(engine.System().InAxisView());
    }
}

TEST(ViewCommands, AxisViewsSwitchAxesFromTheSavedEyeAndRememberTheirDistance)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    SetView(engine, {10, 20, 30});
    Drain(engine, 288);
    // The same axis again only asks the orbit to recompute.
    Drain(engine, 288);
    EXPECT_EQ(Eye(engine), (Eye3{10, 200020, 30}));
    EXPECT_TRUE(engine.System().RecomputeOrbit());
    // Another axis starts from the saved eye, not from the eye above.
    Drain(engine, 291);
    EXPECT_EQ(Eye(engine), (Eye3{200010, 20, 30}));
    // Closer by 1000 in distance units: (25000 - 1000) << 3, the eye 8000 nearer along x.
    Drain(engine, 85, 1000);
    EXPECT_EQ(engine.System().PresetDistance(), 24000);
    EXPECT_EQ(Eye(engine), (Eye3{192010, 20, 30}));
    Drain(engine, 294);
    // Back from an unmoved view, the remembered distance is taken; after a move, the start distance.
    Drain(engine, 289);
    EXPECT_EQ(Eye(engine), (Eye3{10, 20, 192030}));
    Drain(engine, 294);
    Drain(engine, 24, 5);
    Drain(engine, 289);
    EXPECT_EQ(Eye(engine), (Eye3{10, 25, 200030}));
}

TEST_F(ViewWorld, AxisViewsCentreOnTheReferenceObjectsWorldPosition)
{
    OpenReferenceWorld(temp, engine, {1000, -500, 0});
    if (HasFatalFailure())
        return;
    SetView(engine, {10, 20, 30});
    Drain(engine, 288);
    EXPECT_EQ(Eye(engine), (Eye3{1010, 199520, 30}));
}

TEST(ViewCommands, DistanceMovesInAnAxisViewChangeThePresetDistance)
{
    struct Case
    {
        int16_t axisCode, code, value;
        int32_t distance;
        Eye3 eye; // from the start {0, 0, 0}
    };
    const Case cases[] = {
        {288, 81, 1000, 26000, {0, 208000, 0}},  // above: up is farther
        {288, 82, 1000, 24000, {0, 192000, 0}},  // and down nearer
        {293, 81, 1000, 24000, {0, -192000, 0}}, // below: up is nearer
        {289, 85, 1000, 24000, {0, 0, 192000}},  // forward is nearer on +z
        {290, 86, 1000, 26000, {0, 0, -208000}}, // back is farther on -z
        {292, 85, 1000, 24000, {-192000, 0, 0}},
        {289, 85, 30000, 25000, {0, 0, 200000}},   // not positive: nothing but the orbit reset
        {289, 81, 1000, 25000, {0, 1000, 200000}}, // beside the point, up and down move plainly
        {288, 85, 1000, 25000, {0, 200000, 1000}},
    };
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        Drain(engine, k.axisCode);
        Drain(engine, k.code, k.value);
        EXPECT_EQ(engine.System().PresetDistance(), k.distance) << k.axisCode << " " << k.code;
        EXPECT_EQ(Eye(engine), k.eye) << k.axisCode << " " << k.code;
        EXPECT_EQ(engine.System().OrbitDistance(), -1);
    }
}

TEST(ViewCommands, MovingAwayStopsBeforeTheDistanceNeedsSixteenHalvings)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    Drain(engine, 288);
    int32_t lastY = Eye(engine)[1];
    for (int i = 0; i < 40; ++i)
    {
        Drain(engine, 81, 32767);
        EXPECT_LE(engine.System().PresetShift(), 15);
        EXPECT_GE(Eye(engine)[1], lastY) << i; // the eye never wraps round
        lastY = Eye(engine)[1];
    }
    EXPECT_GT(engine.System().PresetShift(), 10);
}

TEST(ViewCommands, AxisPansMoveAcrossTheViewOnlyInAnAxisView)
{
    struct Case
    {
        int16_t axisCode, code;
        uint32_t i;
        int32_t d;
    };
    const Case cases[] = {{288, 92, 2, 1000},  {288, 93, 2, -1000}, {289, 92, 1, 1000},  {292, 93, 1, -1000},
                          {288, 94, 0, 1000},  {290, 95, 0, -1000}, {289, 94, 0, -1000}, {291, 94, 2, 1000},
                          {292, 94, 2, -1000}, {293, 92, 0, 0},     {293, 94, 0, 0}};
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        Drain(engine, k.axisCode);
        Eye3 expected = Eye(engine);
        expected[k.i] += k.d;
        Drain(engine, k.code, 1000);
        EXPECT_EQ(Eye(engine), expected) << k.axisCode << " " << k.code;
    }
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    Drain(engine, 92, 1000);
    Drain(engine, 94, 1000);
    EXPECT_EQ(Eye(engine), (Eye3{}));
}

TEST_F(ViewWorld, DetachingTurnsTheEyeIntoTheWorldsAndKeepsTheDrivenObject)
{
    WorldBuilder wb;
    wb.Add(1, 0, "car");
    wb.Sub(1, kSubMotion, ByteVector(MotionField::kLength - 4, 0));
    ByteVector viewpoint(26, 0);
    StoreU16(viewpoint.data(), 26);
    StoreI16(viewpoint.data() + 2, 1);
    StoreI16(viewpoint.data() + 4, 1);
    wb.Sub(0, kSubViewpoints, viewpoint);
    std::string strError;
    ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
    ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
    // The reference object stands at 1000 along x, turned a quarter about y.
    EngineState& s = engine.State();
    s.maths.objectToWorld =
        [](int32_t& x, int32_t&, int32_t&, uint16_t uObject, int32_t, int16_t&, int16_t& b, int16_t&)
    {
        if (uObject == 1)
            x += 1000, b = static_cast<int16_t>(-0x4000);
    };
    SetView(engine, {10, 20, 30}, {0, 0x1000, 0});
    Drain(engine, 111);
    EXPECT_EQ(LoadI16(Window(engine) + WindowField::kViewpoint), kDetachedViewpoint);
    EXPECT_EQ(Eye(engine), (Eye3{1010, 20, 30}));
    // The look turns after the object's own turn: 0x1000 - 0x4000 about y.
    const Angles3 angles = Angles(engine);
    EXPECT_LE(std::abs(static_cast<int16_t>(angles[1] - 0xD000)), 16) << angles[1];
    EXPECT_LE(std::abs(static_cast<int16_t>(angles[0])), 16);
    EXPECT_LE(std::abs(static_cast<int16_t>(angles[2])), 16);
    // The detached view still drives the object the viewpoint drove.
    Drain(engine, 17, 300);
    EXPECT_EQ(LoadI32(s.arena.Host(s.SubRecord(1, kSubMotion)) + 40), 300);
    // Its view is the axis views' saved view: an axis view left at once comes back to it.
    Drain(engine, 288);
    Drain(engine, 294);
    EXPECT_EQ(Eye(engine), (Eye3{1010, 20, 30}));
    s.maths.objectToWorld = nullptr;
}

// Three windows with viewpoints 0, 1 and 2; window 2 begins a second group; window 0 has two instrument
// items. Viewpoint 2's list entry asks for axis view 1 with shift 5 and the distance 1234 of its second key.
void OpenWindowWorld(CvxTempFolder& temp, HeadlessEngine& engine)
{
    WorldBuilder wb;
    wb.Add(1, 0, "post");
    for (int16_t i = 0; i < 3; ++i)
    {
        WindowSpec w;
        w.cx = 16;
        w.cy = 16;
        w.iViewpoint = i;
        w.uFlags = i == 2 ? 0x20 : 0;
        if (i == 0)
            w.instruments = {{1, 2, 8, 4, 0, 7}, {3, 4, 6, 2, 1, 8}};
        wb.Window(w);
    }
    ByteVector list;
    for (int i = 0; i < 2; ++i)
    {
        ByteVector entry(26, 0);
        StoreU16(entry.data(), 26);
        StoreI16(entry.data() + 2, -1);
        list.insert(list.end(), entry.begin(), entry.end());
    }
    ByteVector entry(26 + 32, 0);
    StoreU16(entry.data(), static_cast<uint16_t>(entry.size()));
    StoreI16(entry.data() + 2, 1);
    StoreU16(entry.data() + 18, 5 << 12);
    StoreU16(entry.data() + 20, 1);
    entry[24] = 2 << 5;
    StoreU16(entry.data() + 26 + 16 + 2, 0x8000);
    StoreI16(entry.data() + 26 + 16 + 8, 1234);
    list.insert(list.end(), entry.begin(), entry.end());
    wb.Sub(0, kSubViewpoints, list);
    std::string strError;
    ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
    ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
}

bool Hidden(HeadlessEngine& engine, int16_t w)
{
    const EngineState& s = engine.State();
    return s.arena.Host(s.views.aWindows[size_t(w)])[WindowField::kWindowFlags] & kWindowHidden;
}

TEST_F(ViewWorld, NextWindowWalksTheLayoutAndShowsOneGroupAtATime)
{
    OpenWindowWorld(temp, engine);
    if (HasFatalFailure())
        return;
    EngineState& s = engine.State();
    s.views.uRunMode = kRunModeRunning;
    int cMenus = 0;
    s.services.showEngineMenu = [&] { ++cMenus; };
    // A change of the working copy goes back into its record when the next window becomes current.
    StoreI16(Window(engine) + WindowField::kZoom, 777);
    Drain(engine, 113);
    EXPECT_EQ(s.views.iCurrentWindow, 1);
    EXPECT_EQ(LoadI16(s.arena.Host(s.views.aWindows[0]) + WindowField::kZoom), 777);
    EXPECT_EQ(LoadI16(Window(engine) + WindowField::kViewpoint), 1);
    EXPECT_EQ(cMenus, 0);
    Drain(engine, 113); // within 250 ms
    EXPECT_EQ(s.views.iCurrentWindow, 1);
    engine.ManualTime().Advance(251);
    Drain(engine, 113);
    EXPECT_EQ(s.views.iCurrentWindow, 2);
    EXPECT_TRUE(Hidden(engine, 0));
    EXPECT_TRUE(Hidden(engine, 1));
    EXPECT_FALSE(Hidden(engine, 2));
    EXPECT_EQ(cMenus, 1);
    EXPECT_EQ(s.input.awUserWindowWord[0], 2);
    // Viewpoint 2's entry: axis 1, shift 5, distance 1234.
    EXPECT_EQ(engine.System().PresetAxis(), 1);
    EXPECT_EQ(engine.System().PresetShift(), 5);
    EXPECT_EQ(engine.System().PresetDistance(), 1234);
    engine.ManualTime().Advance(251);
    Drain(engine, 113);
    EXPECT_EQ(s.views.iCurrentWindow, 0);
    EXPECT_FALSE(Hidden(engine, 0));
    EXPECT_FALSE(Hidden(engine, 1));
    EXPECT_TRUE(Hidden(engine, 2));
    EXPECT_EQ(engine.System().PresetDistance(), 1234); // viewpoint 0's entry asks for nothing
    s.services.showEngineMenu = nullptr;
}

TEST_F(ViewWorld, NextWindowKeepsTheInstrumentItemsOfTheWindowItLeaves)
{
    OpenWindowWorld(temp, engine);
    if (HasFatalFailure())
        return;
    EngineState& s = engine.State();
    s.views.uRunMode = kRunModeRunning;
    constexpr uint32_t kSecondItem = kWindowHeadLength + kInstrumentItemLength;
    ASSERT_EQ(LoadU16(Window(engine) + WindowField::kInstrumentCount), 2);
    // The working copy's items change while the window is current: one moves, one records what it drew.
    uint8_t* pbItems = s.arena.Span(s.cells.window, kSecondItem + kInstrumentItemLength);
    StoreI16(pbItems + kWindowHeadLength, 11);
    StoreI32(pbItems + kSecondItem + 16, 0x12345);
    for (int16_t w : {1, 2, 0})
    {
        Drain(engine, 113);
        engine.ManualTime().Advance(251);
        ASSERT_EQ(s.views.iCurrentWindow, w);
    }
    for (const uint8_t* pb : {s.arena.Host(s.views.aWindows[0]), s.arena.Host(s.cells.window)})
    {
        EXPECT_EQ(LoadU16(pb + WindowField::kInstrumentCount), 2);
        EXPECT_EQ(LoadI16(pb + kWindowHeadLength), 11);
        EXPECT_EQ(LoadI16(pb + kSecondItem + 8), 1);
        EXPECT_EQ(LoadU16(pb + kSecondItem + 10), 8);
        EXPECT_EQ(LoadI32(pb + kSecondItem + 16), 0x12345);
    }
}

TEST_F(ViewWorld, AFailedLayoutSwitchKeepsThePreviousWindowAndItsGroup)
{
    OpenWindowWorld(temp, engine);
    if (HasFatalFailure())
        return;
    EngineState& s = engine.State();
    s.views.uRunMode = kRunModeRunning;
    Drain(engine, 113);
    engine.ManualTime().Advance(251);
    std::vector<int16_t> asked;
    s.services.selectWindowLayout = [&](int16_t w) { return asked.push_back(w), -1; };
    Drain(engine, 113);
    EXPECT_EQ(asked, std::vector<int16_t>{2});
    EXPECT_EQ(s.views.iCurrentWindow, 1);
    EXPECT_FALSE(Hidden(engine, 0));
    EXPECT_FALSE(Hidden(engine, 1));
    EXPECT_TRUE(Hidden(engine, 2));
    // Outside the running modes, and for another source, nothing changes.
    s.services.selectWindowLayout = nullptr;
    for (auto [mode, user] : {std::pair<uint8_t, int16_t>{0, 0}, {kRunModeRunning, 1}})
    {
        s.views.uRunMode = mode;
        s.input.iCurrentUser = user;
        engine.ManualTime().Advance(251);
        Drain(engine, 113);
        EXPECT_EQ(s.views.iCurrentWindow, 1);
    }
}

TEST_F(ViewWorld, TheEnginesLayoutSwitchClearsTheDisplayForTheNewGroup)
{
    OpenWindowWorld(temp, engine);
    if (HasFatalFailure())
        return;
    EngineState& s = engine.State();
    ASSERT_TRUE(s.services.selectWindowLayout);
    EXPECT_EQ(s.services.selectWindowLayout(2), 0);
    EXPECT_EQ(s.services.selectWindowLayout(31), -1);
    EXPECT_EQ(s.services.selectWindowLayout(-1), -1);
}

} // namespace
} // namespace Quillomere::Test
