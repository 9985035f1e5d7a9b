// The system command table: steps, look angles, eye movement, zoom, viewpoints, detail, driving the viewer's
// object, frame results and quitting.
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/headlessengine.h"
#include "Engine/motion.h"
#include "Engine/systemcommands.h"
#include "Engine/worldbuilder.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace Quillomere::Test
{
namespace
{

uint8_t* Window(HeadlessEngine& engine)
{
    EngineState& s = engine.State();
    return s.arena.Span(s.cells.window, kWindowHeadLength);
}
uint16_t Angle(HeadlessEngine& engine, int i)
{
    return LoadU16(Window(engine) + WindowField::kAngleOffsets + 2 * i);
}
int32_t Eye(HeadlessEngine& engine, int i)
{
    return LoadI32(Window(engine) + WindowField::kPositionOffsets + 4 * i);
}

TEST(SystemCommands, TurnStepsFollowTheirTableAndTheHeadingTurnsByTheCurrentStep)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    EngineCommands& c = engine.Commands();
    c.DispatchCommand(65);
    EXPECT_EQ(Angle(engine, 1), uint16_t(-911));
    c.DispatchCommand(71);
    c.DispatchCommand(65);
    EXPECT_EQ(Angle(engine, 1), uint16_t(-911 - 1821));
    // The layout's stored record keeps what the working copy shows.
    const EngineState& s = engine.State();
    EXPECT_EQ(LoadU16(s.arena.Host(s.views.aWindows[0]) + WindowField::kAngleOffsets + 2),
              uint16_t(-911 - 1821));
    // From index 3 the table runs on and wraps to its start.
    const int16_t expected[] = {2731, 5462, 10923, 16384, 183, 364, 911, 1821};
    for (int16_t step : expected)
    {
        c.DispatchCommand(71);
        EXPECT_EQ(engine.System().TurnStep(), step);
    }
    // The movement step starts at 1000 with its index at 5; eight presses come back to index 5.
    EXPECT_EQ(engine.System().MovementStep(), 1000);
    const int32_t moves[] = {50000, 100000, 50, 100, 500, 1000, 5000, 10000};
    for (int32_t step : moves)
    {
        c.DispatchCommand(87);
        EXPECT_EQ(engine.System().MovementStep(), step);
    }
}

TEST(SystemCommands, LookAnglesChangeTiltHeadingAndBank)
{
    struct Case
    {
        int16_t code;
        int i;
        uint16_t angle;
    };
    const Case cases[] = {{66, 1, 911}, {67, 0, uint16_t(-911)}, {68, 0, 911},
                          {69, 2, 911}, {70, 2, uint16_t(-911)}, {79, 1, 0x8000}};
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        engine.Commands().DispatchCommand(k.code);
        EXPECT_EQ(Angle(engine, k.i), k.angle) << k.code;
    }
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    for (int16_t code : {67, 69, 65, 64})
        engine.Commands().DispatchCommand(code);
    EXPECT_EQ(Angle(engine, 0), 0);
    EXPECT_EQ(Angle(engine, 2), 0);
    EXPECT_EQ(Angle(engine, 1), uint16_t(-911)); // 64 levels the view but keeps its heading
}

TEST(SystemCommands, TurningAboutIsRateLimitedOnTheEngineClock)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    engine.Commands().DispatchCommand(79);
    engine.ManualTime().Advance(250);
    engine.Commands().DispatchCommand(79);
    EXPECT_EQ(Angle(engine, 1), 0x8000);
    engine.ManualTime().Advance(1);
    engine.Commands().DispatchCommand(79);
    EXPECT_EQ(Angle(engine, 1), 0);
}

TEST(SystemCommands, EyeMovementsFollowTheHeadingTiltAndBankWithRounding)
{
    struct Case
    {
        int16_t code;
        uint16_t tilt, heading, bank;
        int32_t x, y, z;
    };
    // S(0x2000) = C(0x2000) = 11585: r(1000 x 11585) = 707, r(-1000 x 11585) = -707.
    const Case cases[] = {
        {24, 0, 0, 0, 0, 1000, 0},       {27, 0, 0, 0, -1000, 0, 0},       {29, 0, 0, 0, 0, 0, -1000},
        {85, 0, 0, 0, 0, 0, 1000},       {86, 0, 0, 0, 0, 0, -1000},       {85, 0, 0x4000, 0, -1000, 0, 0},
        {83, 0, 0, 0, 1000, 0, 0},       {84, 0, 0x4000, 0, 0, 0, -1000},  {85, 0, 0x2000, 0, -707, 0, 707},
        {77, 0x4000, 0, 0, 0, -1000, 0}, {78, 0x2000, 0, 0, 0, 707, -707}, {75, 0, 0, 0x4000, 0, -1000, 0},
        {76, 0, 0, 0, -1000, 0, 0},      {81, 0, 0, 0, 0, 1000, 0},        {82, 0, 0x2000, 0, 0, -1000, 0},
    };
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        uint8_t* pb = Window(engine) + WindowField::kAngleOffsets;
        StoreU16(pb, k.tilt);
        StoreU16(pb + 2, k.heading);
        StoreU16(pb + 4, k.bank);
        engine.Commands().QueueCommand(kEngineCommandFamily | k.code, 1000);
        engine.Commands().DrainCommands(nullptr);
        EXPECT_EQ(Eye(engine, 0), k.x) << k.code;
        EXPECT_EQ(Eye(engine, 1), k.y) << k.code;
        EXPECT_EQ(Eye(engine, 2), k.z) << k.code;
        EXPECT_EQ(engine.System().OrbitDistance(), -1);
    }
}

TEST(SystemCommands, ZoomStepsBySevenEighthsWithinItsLimits)
{
    struct Case
    {
        int16_t code, from, to;
    };
    const Case cases[] = {{118, 256, 224},      {118, 255, 255},       {118, 0x4000, 14336},
                          {119, 0x3FFF, 18723}, {119, 0x4000, 0x4000}, {119, 7, 8}};
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        StoreI16(Window(engine) + WindowField::kZoom, k.from);
        engine.Commands().DispatchCommand(k.code);
        EXPECT_EQ(LoadI16(Window(engine) + WindowField::kZoom), k.to) << k.code << " " << k.from;
    }
}

TEST(SystemCommands, ViewpointCommandsSelectByTensUnitsAndNumber)
{
    struct Case
    {
        int16_t code, current, selected;
    };
    const Case cases[] = {{32, 57, 0}, {41, 5, 90},  {96, 57, 50}, {97, 57, 51},
                          {105, 3, 9}, {160, 57, 0}, {259, 0, 99}, {80, 42, 42}};
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        StoreI16(Window(engine) + WindowField::kViewpoint, k.current);
        engine.Commands().DispatchCommand(64); // no effect on viewpoints
        engine.Commands().DispatchCommand(k.code);
        EXPECT_EQ(LoadI16(Window(engine) + WindowField::kViewpoint), k.selected) << k.code;
        EXPECT_TRUE(engine.System().RecomputeOrbit());
    }
}

TEST(SystemCommands, DetailLevelWrapsFromTenToMinusTen)
{
    const int16_t cases[][2] = {{10, -10}, {-10, -9}, {0, 1}};
    for (const auto& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        EngineState& s = engine.State();
        StoreI16(s.arena.Host(s.cells.display) + DisplayCell::kDetailLevel, k[0]);
        engine.Commands().DispatchCommand(112);
        EXPECT_EQ(LoadI16(s.arena.Host(s.cells.display) + DisplayCell::kDetailLevel), k[1]);
    }
}

TEST(SystemCommands, TextureDetailStaysWithinZeroToFourAndIsRateLimited)
{
    struct Case
    {
        int16_t code;
        int8_t from, to;
    };
    const Case cases[] = {{268, 2, 1}, {268, 0, 0}, {269, 3, 4}, {269, 4, 4}};
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        EngineState& s = engine.State();
        uint8_t* pb = s.arena.Host(s.cells.display) + DisplayCell::kDetailSetting;
        *pb = static_cast<uint8_t>(k.from);
        engine.Commands().DispatchCommand(k.code);
        EXPECT_EQ(static_cast<int8_t>(*pb), k.to) << k.code << " " << int(k.from);
    }
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    EngineState& s = engine.State();
    uint8_t* pb = s.arena.Host(s.cells.display) + DisplayCell::kDetailSetting;
    *pb = 2;
    engine.Commands().DispatchCommand(269);
    engine.Commands().DispatchCommand(268); // the same family within 250 ms
    EXPECT_EQ(*pb, 3);
}

TEST(SystemCommands, FileErrorsFromTheLibrarysLastError)
{
    EXPECT_EQ(FileErrorFromErrno(ENOENT), 9);
    EXPECT_EQ(FileErrorFromErrno(EACCES), 34);
    EXPECT_EQ(FileErrorFromErrno(ENOSPC), 11);
}

// A world whose viewpoint 0 drives object 1; with bMotion the object has a motion record, else only a
// placement that the turning commands turn.
void OpenDrivingWorld(CvxTempFolder& temp, HeadlessEngine& engine, bool bMotion)
{
    WorldBuilder wb;
    wb.Add(1, 0, "car");
    if (bMotion)
        wb.Sub(1, kSubMotion, ByteVector(MotionField::kLength - 4, 0));
    else
        wb.Sub(1, kSubPlacement, ByteVector(kPlacementLength - 4, 0));
    ByteVector viewpoint(26, 0);
    StoreU16(viewpoint.data(), 26);
    StoreI16(viewpoint.data() + 2, -1);
    StoreI16(viewpoint.data() + 4, 1);
    wb.Sub(0, kSubViewpoints, viewpoint);
    wb.Key('W', 0x46000011);
    wb.Key('A', 0x46000001);
    wb.Key('2', 0x460000A2);
    wb.Key('Q', 0x4600003E);
    std::string strError;
    ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
    ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
}

int32_t State(HeadlessEngine& engine)
{
    return LoadI32(engine.State().arena.Host(engine.State().ObjectHead(1)) + ObjectHead::kState);
}

TEST(SystemCommands, DrivingChangesTheDrivenObjectsRatesAndStateBits)
{
    CvxTempFolder temp("tembrax-drive");
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    OpenDrivingWorld(temp, engine, true);
    if (HasFatalFailure())
        return;
    EngineState& s = engine.State();
    EngineCommands& c = engine.Commands();
    const uint8_t* pbMotion = s.arena.Host(s.SubRecord(1, kSubMotion));
    // Without a value the default step (1000) drives; a value replaces it.
    c.DispatchCommand(17);
    EXPECT_EQ(LoadI32(pbMotion + 40), 1000);
    EXPECT_EQ(State(engine) & 0x600000, 0x600000);
    c.QueueCommand(0x46000014, 300);
    c.QueueCommand(0x46000009, 7);
    c.DrainCommands(nullptr);
    EXPECT_EQ(LoadI32(pbMotion + 36), -300);
    EXPECT_EQ(LoadI32(pbMotion + 64), -7);
    c.DispatchCommand(16);
    EXPECT_EQ(LoadI32(pbMotion + 40), 0);
    EXPECT_EQ(LoadI32(pbMotion + 36), 0);
    EXPECT_EQ(LoadI32(pbMotion + 64), -7); // stopping leaves the outside rates
    c.DispatchCommand(49);
    EXPECT_EQ(State(engine) & 0x600000, 0);
    // Turning sets a turn rate while the motion type is not negative.
    c.DispatchCommand(1);
    c.DispatchCommand(3);
    EXPECT_EQ(LoadI16(pbMotion + 130), 911);
    EXPECT_EQ(LoadI16(pbMotion + 128), -911);
}

TEST(SystemCommands, TurningWithoutMotionTurnsThePlacementAndAMissingObjectIsLeftAlone)
{
    CvxTempFolder temp("tembrax-turn");
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    OpenDrivingWorld(temp, engine, false);
    if (HasFatalFailure())
        return;
    EngineState& s = engine.State();
    ASSERT_NE(s.SubRecord(1, kSubPlacement), kNullAddr);
    const uint8_t* pbPlacement = s.arena.Host(s.SubRecord(1, kSubPlacement));
    const uint16_t heading = LoadU16(pbPlacement + 6);
    engine.Commands().DispatchCommand(2);
    EXPECT_EQ(LoadU16(pbPlacement + 6), uint16_t(heading - 911));
    engine.Commands().DispatchCommand(17); // no motion record: driving does nothing
    // A viewpoint without a list entry drives nothing.
    StoreI16(Window(engine) + WindowField::kViewpoint, 7);
    engine.Commands().DispatchCommand(2);
    EXPECT_EQ(LoadU16(pbPlacement + 6), uint16_t(heading - 911));
}

TEST(SystemCommands, AScriptedSessionDrivesTurnsSelectsAViewpointAndQuits)
{
    CvxTempFolder temp("tembrax-session");
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    OpenDrivingWorld(temp, engine, true);
    if (HasFatalFailure())
        return;
    std::string strError;
    ASSERT_TRUE(
        engine.LoadKeyScript("1 press W\n2 release W\n3 press A\n4 release A\n5 press 50\n6 release 50\n"
                             "8 press Q\n",
                             strError))
        << strError;
    EXPECT_EQ(engine.RunFrames(8), kFrameContinue);
    // Each key gave its command once; driving forward and turning reached the driven object.
    for (int32_t word : {0x46000011, 0x46000001, 0x460000A2})
        EXPECT_EQ(engine.Commands().StatisticsCount(word), 1) << std::hex << word;
    const EngineState& s = engine.State();
    EXPECT_EQ(LoadI16(s.arena.Host(s.SubRecord(1, kSubMotion)) + 130), 911);
    EXPECT_EQ(LoadI16(Window(engine) + WindowField::kViewpoint), 2);
    EXPECT_FALSE(engine.System().QuitRequested());
    EXPECT_EQ(engine.RunFrames(5), kFrameWorldEnded);
    EXPECT_TRUE(engine.System().QuitRequested());
    EXPECT_EQ(engine.Display().PresentCount(), 9u);
}

TEST(SystemCommands, WithoutADrivenObjectTheMovementCodesMoveAndTurnTheView)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    EngineCommands& c = engine.Commands();
    c.QueueCommand(0x46000008, 100);
    c.QueueCommand(0x46000010, 300);
    c.DrainCommands(nullptr);
    EXPECT_EQ(Eye(engine, 2), 100);
    EXPECT_EQ(Angle(engine, 1), 300);
}

TEST(SystemCommands, QuitAsksToSaveAndACancelKeepsThePlayerRunning)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    int32_t answer = 0x58000002;
    int cAsked = 0;
    engine.System().querySaveChanges = [&] { return ++cAsked, answer; };
    EngineCommands& c = engine.Commands();
    c.QueueCommand(0x4600003E, 0);
    EXPECT_EQ(c.DrainCommands(nullptr), 0);
    EXPECT_FALSE(engine.System().QuitRequested());
    answer = 0x58000001;
    c.QueueCommand(0x4600003E, 0);
    EXPECT_EQ(c.DrainCommands(nullptr), kFrameQuitRequest);
    EXPECT_TRUE(engine.System().QuitRequested());
    EXPECT_EQ(cAsked, 2);
}

} // namespace
} // namespace Quillomere::Test
