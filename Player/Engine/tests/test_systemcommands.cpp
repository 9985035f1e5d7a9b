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

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

// Returns a pointer straight into the engine's arena, so a store through it changes the working
// copy of the window that the next command reads. The tests use it both to set a starting state
// and to check the result.
uint8_t* Window(HeadlessEngine& engine)
{
    EngineState& s = engine.State();
    return s.arena.Span(s.cells.window, kWindowHeadLength);
}
// Index 0 is the tilt, 1 the heading and 2 the bank, two bytes each. A full turn is 65536 units,
// so the value is compared as unsigned: a step of -911 from zero reads as 64625.
uint16_t Angle(HeadlessEngine& engine, int i)
{
    return LoadU16(Window(engine) + WindowField::kAngleOffsets + 2 * i);
}
// Index 0, 1 and 2 are x, y and z, signed and four bytes each, which is why the stride differs
// from the one in Angle.
int32_t Eye(HeadlessEngine& engine, int i)
{
    return LoadI32(Window(engine) + WindowField::kPositionOffsets + 4 * i);
}

// Command 65 turns the heading down by the current turn step and 71 moves on to the next step
// without turning. The second turn is therefore the larger one: -911, then a further -1821.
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
    // The stored record lives at another address than the working copy, so this read proves that a
    // turn writes both. The + 2 selects the heading, the second of the three angles.
    EXPECT_EQ(LoadU16(s.arena.Host(s.views.aWindows[0]) + WindowField::kAngleOffsets + 2),
              uint16_t(-911 - 1821));
    // From index 3 the table runs on and wraps to its start.
    const int16_t expected[] = {2731, 5462, 10923, 16384, 183, 364, 911, 1821};
    // The step began at 911 and the single 71 above made it 1821, so the first press here gives
    // 2731. After 16384 the table restarts at 183, and the eighth press is back at 1821.
    for (int16_t step : expected)
    {
        c.DispatchCommand(71);
        EXPECT_EQ(engine.System().TurnStep(), step);
    }
    // The movement step starts at 1000 with its index at 5; eight presses come back to index 5.
    EXPECT_EQ(engine.System().MovementStep(), 1000);
    // The starting step of 1000 is not the table's entry at index 5. The first press goes to index
    // 6 (50000), the third wraps to index 0 (50), and the eighth lands on index 5, which holds
    // 10000. A full round thus does not restore the starting step.
    const int32_t moves[] = {50000, 100000, 50, 100, 500, 1000, 5000, 10000};
    for (int32_t step : moves)
    {
        c.DispatchCommand(87);
        EXPECT_EQ(engine.System().MovementStep(), step);
    }
}

TEST(SystemCommands, LookAnglesChangeTiltHeadingAndBank)
{
    // The index i is the one Angle takes, and angle is the expected value after one press from an
    // engine whose angles start at zero.
    struct Case
    {
        int16_t code;
        int i;
        uint16_t angle;
    };
    // 66 raises the heading where 65 lowers it, 67 and 68 lower and raise the tilt, and 69 and 70
    // raise and lower the bank, each by the starting step of 911. 79 ignores the step and adds
    // half a turn, 0x8000.
    const Case cases[] = {{66, 1, 911}, {67, 0, uint16_t(-911)}, {68, 0, 911},
                          {69, 2, 911}, {70, 2, uint16_t(-911)}, {79, 1, 0x8000}};
    for (const Case& k : cases)
    {
        // A fresh engine for each case keeps the angles and any rate limit of one code from
        // reaching the next.
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        engine.Commands().DispatchCommand(k.code);
        EXPECT_EQ(Angle(engine, k.i), k.angle) << k.code;
    }
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    // This gives a tilt of -911, a bank of 911 and a heading of -911 before 64 is run, so the two
    // zeros below come from the levelling and not from an untouched view.
    for (int16_t code : {67, 69, 65, 64})
        engine.Commands().DispatchCommand(code);
    EXPECT_EQ(Angle(engine, 0), 0);
    EXPECT_EQ(Angle(engine, 2), 0);
    EXPECT_EQ(Angle(engine, 1), uint16_t(-911)); // 64 levels the view but keeps its heading
}

// The clock is manual, so the edge can be tested to the millisecond: a second press exactly 250 ms
// after the first is still dropped, and one at 251 ms runs.
TEST(SystemCommands, TurningAboutIsRateLimitedOnTheEngineClock)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    engine.Commands().DispatchCommand(79);
    engine.ManualTime().Advance(250);
    engine.Commands().DispatchCommand(79);
    EXPECT_EQ(Angle(engine, 1), 0x8000);
    engine.ManualTime().Advance(1);
    engine.Commands().DispatchCommand(79);
    // Two half turns add up to 0x10000, which wraps to 0 in sixteen bits. The dropped press in
    // between must not count, or the heading would be 0x8000 here.
    EXPECT_EQ(Angle(engine, 1), 0);
}

TEST(SystemCommands, EyeMovementsFollowTheHeadingTiltAndBankWithRounding)
{
    // Tilt, heading and bank are set before the command, and x, y and z are the expected eye
    // position after a movement of 1000. 0x4000 is a quarter turn and 0x2000 an eighth.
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
    // For code 85 at heading 0x2000 the movement is split between x and z: 1000 x 11585 / 16384 =
    // 707.09, rounded to 707, with x negative. Code 82 at the same heading still gives y = -1000,
    // since the heading does not alter a vertical movement.
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        uint8_t* pb = Window(engine) + WindowField::kAngleOffsets;
        StoreU16(pb, k.tilt);
        StoreU16(pb + 2, k.heading);
        StoreU16(pb + 4, k.bank);
        // QueueCommand carries a value, here the distance of 1000, while DispatchCommand is called
        // with the code alone. A queued command takes effect when DrainCommands runs it, so the
        // checks have to come after that call.
        engine.Commands().QueueCommand(kEngineCommandFamily | k.code, 1000);
        engine.Commands().DrainCommands(nullptr);
        EXPECT_EQ(Eye(engine, 0), k.x) << k.code;
        EXPECT_EQ(Eye(engine, 1), k.y) << k.code;
        EXPECT_EQ(Eye(engine, 2), k.z) << k.code;
        EXPECT_EQ(engine.System().OrbitDistance(), -1);
    }
}

// 118 multiplies the zoom by 7/8 and 119 by 8/7, and the limit is checked on the value before the
// step, not on the result. So 256 may still fall to 224 while 255 stays, and 0x3FFF (16383) may
// still rise to 18723 while 0x4000 stays.
TEST(SystemCommands, ZoomStepsBySevenEighthsWithinItsLimits)
{
    struct Case
    {
        int16_t code, from, to;
    };
    // The results drop their fraction: 16383 x 8 / 7 = 18723.4 becomes 18723. The exact cases are
    // 256 x 7 / 8 = 224, 16384 x 7 / 8 = 14336 and 7 x 8 / 7 = 8.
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

// Codes from 32 pick the tens and clear the units, so 41 gives 90 from viewpoint 5. Codes from 96
// replace the units and keep the tens, so 97 turns 57 into 51. Codes from 160 name the viewpoint
// outright, so 259 gives 99 whatever was current.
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
        // The flag is expected for 80 as well, although that code leaves viewpoint 42 selected:
        // choosing the same viewpoint again still asks for the orbit to be computed anew.
        EXPECT_TRUE(engine.System().RecomputeOrbit());
    }
}

// Each press adds one to a signed level. 10 is the top, and the press after it goes to -10 rather
// than to 11 or 0.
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

// 268 lowers the setting and 269 raises it. Unlike the detail level it does not wrap: a press at 0
// or at 4 leaves the value where it is.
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
    // Starting from 2, the raise gives 3 and the lowering is dropped because both codes share one
    // time limit. Had the second run, the byte would be back at 2.
    EXPECT_EQ(*pb, 3);
}

// Checks how three errno values, for a missing file, a refused access and a full disk, map to the
// player's own file error numbers.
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
    // Object 1 gets exactly one of the two sub-records, so a test can choose whether the driving
    // commands find a motion record. The bodies are passed four bytes shorter than the length
    // constants, and zero-filled, so rates start at 0.
    WorldBuilder wb;
    wb.Add(1, 0, "car");
    if (bMotion)
        wb.Sub(1, kSubMotion, ByteVector(MotionField::kLength - 4, 0));
    else
        wb.Sub(1, kSubPlacement, ByteVector(kPlacementLength - 4, 0));
    // The record is 26 bytes long, holds that length in its first two bytes and names object 1 at
    // offset 4. It is the only viewpoint entry in the world, so viewpoints other than 0 have
    // nothing to drive.
    ByteVector viewpoint(26, 0);
    StoreU16(viewpoint.data(), 26);
    StoreI16(viewpoint.data() + 2, -1);
    StoreI16(viewpoint.data() + 4, 1);
    wb.Sub(0, kSubViewpoints, viewpoint);
    // The low byte of each word is the command code: W gives 17 (0x11), A gives 1, the key 2 gives
    // 162 (0xA2), which selects viewpoint 2, and Q gives 62 (0x3E), which quits.
    wb.Key('W', 0x46000011);
    wb.Key('A', 0x46000001);
    wb.Key('2', 0x460000A2);
    wb.Key('Q', 0x4600003E);
    std::string strError;
    // A failed ASSERT returns from this helper only, not from the test that called it. Callers
    // must check HasFatalFailure before they use the engine, or they would go on without an open
    // world.
    ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
    ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
}

// Reads the state bits of object 1, the one the driving world attaches to viewpoint 0. The address
// is looked up at each call rather than kept by the test.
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
    // The pointer is taken once and read after each command, so the test relies on the motion
    // record keeping its place in the arena while the commands run.
    const uint8_t* pbMotion = s.arena.Host(s.SubRecord(1, kSubMotion));
    // Without a value the default step (1000) drives; a value replaces it.
    c.DispatchCommand(17);
    EXPECT_EQ(LoadI32(pbMotion + 40), 1000);
    // Comparing the masked value with the whole mask demands both bits; a plain non-zero test
    // would pass with just one of them set.
    EXPECT_EQ(State(engine) & 0x600000, 0x600000);
    // These are codes 20 and 9 with their own values. Both store the value negated, at offsets 36
    // and 64, so 300 becomes -300 and 7 becomes -7.
    c.QueueCommand(0x46000014, 300);
    c.QueueCommand(0x46000009, 7);
    c.DrainCommands(nullptr);
    EXPECT_EQ(LoadI32(pbMotion + 36), -300);
    EXPECT_EQ(LoadI32(pbMotion + 64), -7);
    c.DispatchCommand(16);
    EXPECT_EQ(LoadI32(pbMotion + 40), 0);
    EXPECT_EQ(LoadI32(pbMotion + 36), 0);
    EXPECT_EQ(LoadI32(pbMotion + 64), -7); // stopping leaves the outside rates
    // 16 has already zeroed the two rates at 36 and 40; 49 is what clears the two state bits, and
    // both must be gone for the masked value to be 0.
    c.DispatchCommand(49);
    EXPECT_EQ(State(engine) & 0x600000, 0);
    // Turning sets a turn rate while the motion type is not negative.
    c.DispatchCommand(1);
    // The two turns use different fields, so both results can be read afterwards: 1 puts +911 at
    // offset 130 and 3 puts -911 at offset 128. No value was given, so the current turn step
    // supplies the amount.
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
    // This must hold before the next line turns the address into a pointer, hence ASSERT and not
    // EXPECT.
    ASSERT_NE(s.SubRecord(1, kSubPlacement), kNullAddr);
    const uint8_t* pbPlacement = s.arena.Host(s.SubRecord(1, kSubPlacement));
    // The heading is read rather than assumed, and the expected value is cast back to sixteen bits
    // because subtracting 911 from a small heading goes below zero.
    const uint16_t heading = LoadU16(pbPlacement + 6);
    engine.Commands().DispatchCommand(2);
    EXPECT_EQ(LoadU16(pbPlacement + 6), uint16_t(heading - 911));
    engine.Commands().DispatchCommand(17); // no motion record: driving does nothing
    // A viewpoint without a list entry drives nothing.
    StoreI16(Window(engine) + WindowField::kViewpoint, 7);
    engine.Commands().DispatchCommand(2);
    // One check covers the two commands before it: neither 17 without a motion record nor 2 from
    // viewpoint 7 may change the placement, so the heading stays one step below where it began.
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
    // The number opening each line is the frame, and a key is given by its letter or its code; 50
    // is the character 2. Viewpoint 2 is chosen after W and A because it has no entry in this
    // world, so driving from it would not reach object 1.
    ASSERT_TRUE(
        engine.LoadKeyScript("1 press W\n2 release W\n3 press A\n4 release A\n5 press 50\n6 release 50\n"
                             "8 press Q\n",
                             strError))
        << strError;
    // Frames count from 0, so these eight are 0 to 7 and the press of Q at frame 8 has not
    // happened yet. That is why no quit is requested below.
    EXPECT_EQ(engine.RunFrames(8), kFrameContinue);
    // Each key gave its command once; driving forward and turning reached the driven object.
    for (int32_t word : {0x46000011, 0x46000001, 0x460000A2})
        EXPECT_EQ(engine.Commands().StatisticsCount(word), 1) << std::hex << word;
    const EngineState& s = engine.State();
    EXPECT_EQ(LoadI16(s.arena.Host(s.SubRecord(1, kSubMotion)) + 130), 911);
    EXPECT_EQ(LoadI16(Window(engine) + WindowField::kViewpoint), 2);
    EXPECT_FALSE(engine.System().QuitRequested());
    // Five more frames are asked for, but the first of them, frame 8, takes the quit and ends the
    // run. The display has then presented 8 + 1 = 9 frames.
    EXPECT_EQ(engine.RunFrames(5), kFrameWorldEnded);
    EXPECT_TRUE(engine.System().QuitRequested());
    EXPECT_EQ(engine.Display().PresentCount(), 9u);
}

// No world is open here, so no object is driven. Code 8 moves the eye along z by its value and 16,
// which stops a driven object in the driving test, adds its value to the heading.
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
    // The lambda holds both variables by reference: it counts the question and then returns
    // whatever answer is at that moment, so changing answer below changes the reply to the second
    // quit.
    engine.System().querySaveChanges = [&] { return ++cAsked, answer; };
    EngineCommands& c = engine.Commands();
    c.QueueCommand(0x4600003E, 0);
    // A cancelled quit gives 0, the same as a drain that asks nothing of the frame loop. Only the
    // accepted one returns kFrameQuitRequest and leaves QuitRequested set.
    EXPECT_EQ(c.DrainCommands(nullptr), 0);
    EXPECT_FALSE(engine.System().QuitRequested());
    answer = 0x58000001;
    c.QueueCommand(0x4600003E, 0);
    EXPECT_EQ(c.DrainCommands(nullptr), kFrameQuitRequest);
    EXPECT_TRUE(engine.System().QuitRequested());
    EXPECT_EQ(cAsked, 2);
}

TEST(SystemCommands, LocalCommandsDoNothingForAnotherCommandSource)
{
    // Each changes the view, a step or a setting when the player's own source runs it.
    const int16_t codes[] = {24, 64 + 2, 71, 87, 77, 112, 119, 120, 269, 115, 123};
    for (int16_t code : codes)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        EngineState& s = engine.State();
        // A command counts as local when the current user equals the player's own number. 1
        // against 2 makes it foreign, and setting the current user to 1 later makes it local
        // again.
        s.input.iUserNumber = 1;
        s.input.iCurrentUser = 2;
        // Copies are taken, not pointers, since the pointers would show the bytes after the
        // command and compare equal to themselves.
        std::vector<uint8_t> before(Window(engine), Window(engine) + kWindowHeadLength);
        const std::vector<uint8_t> display(s.arena.Host(s.cells.display),
                                           s.arena.Host(s.cells.display) + DisplayCell::kLength);
        engine.Commands().QueueCommand(kEngineCommandFamily | code, 1000);
        engine.Commands().DrainCommands(nullptr);
        EXPECT_EQ(std::vector<uint8_t>(Window(engine), Window(engine) + kWindowHeadLength), before) << code;
        EXPECT_EQ(std::vector<uint8_t>(s.arena.Host(s.cells.display),
                                       s.arena.Host(s.cells.display) + DisplayCell::kLength),
                  display)
            << code;
        EXPECT_EQ(engine.System().TurnStep(), 911) << code;
        EXPECT_EQ(engine.System().MovementStep(), 1000) << code;
        EXPECT_EQ(s.views.uBackgroundMode, 0) << code;
        EXPECT_EQ(s.uDisplayFlags, 0u) << code;
        // The same source's own user runs them.
        s.input.iCurrentUser = 1;
        // The clock is not advanced between the two runs. For the rate-limited codes here, such as
        // 115, 123 and 269, this also shows that the ignored foreign command did not use up the
        // 250 ms.
        engine.Commands().QueueCommand(kEngineCommandFamily | code, 1000);
        engine.Commands().DrainCommands(nullptr);
        // The codes act in different places: 71 and 87 on the steps, 112 and 269 on the display
        // cell, 123 on the display flags, and others on the window. One difference anywhere is
        // enough, and it proves that the silence checked above was not that of a code which never
        // does anything.
        EXPECT_TRUE(std::vector<uint8_t>(Window(engine), Window(engine) + kWindowHeadLength) != before ||
                    engine.System().TurnStep() != 911 || engine.System().MovementStep() != 1000 ||
                    s.views.uBackgroundMode != 0 || s.uDisplayFlags != 0 ||
                    std::vector<uint8_t>(s.arena.Host(s.cells.display),
                                         s.arena.Host(s.cells.display) + DisplayCell::kLength) != display)
            << code;
    }
}

TEST(SystemCommands, TogglesOfTheViewLocksAndDisplayFlagsAreRateLimitedByRow)
{
    // lock is the bit the code should toggle in the window's lock flags and display the whole
    // expected value of the display flags. One of the two is 0 in each row, as a code toggles one
    // kind only.
    struct Case
    {
        int16_t code;
        uint8_t lock;
        uint32_t display;
    };
    const Case cases[] = {{115, 0x4, 0}, {116, 0x2, 0}, {117, 0x1, 0}, {123, 0, 0x10}, {124, 0, 0x20}};
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        EngineState& s = engine.State();
        // The 0x10 bit belongs to none of the codes tested. It is set first to show that a toggle
        // leaves other bits alone: 115 gives 0x14 and then 0x10 again.
        Window(engine)[WindowField::kLockFlags] = 0x10;
        s.arena.Host(s.views.aWindows[0])[WindowField::kLockFlags] = 0x10;
        engine.Commands().DispatchCommand(k.code);
        EXPECT_EQ(Window(engine)[WindowField::kLockFlags], 0x10 | k.lock) << k.code;
        EXPECT_EQ(s.uDisplayFlags, k.display) << k.code;
        // Another code of the row within 250 ms does nothing; after it, the toggle goes back.
        engine.Commands().DispatchCommand(k.code < 120 ? 117 - (k.code - 115) : 247 - k.code);
        engine.Commands().DispatchCommand(k.code);
        EXPECT_EQ(Window(engine)[WindowField::kLockFlags], 0x10 | k.lock) << k.code;
        engine.ManualTime().Advance(251);
        engine.Commands().DispatchCommand(k.code);
        EXPECT_EQ(Window(engine)[WindowField::kLockFlags], 0x10) << k.code;
        EXPECT_EQ(s.uDisplayFlags, 0u) << k.code;
        // The layout's record keeps the lock.
        EXPECT_EQ(s.arena.Host(s.views.aWindows[0])[WindowField::kLockFlags], 0x10) << k.code;
    }
}

TEST(SystemCommands, TheFollowedViewpointTogglesBetweenTheCurrentOneAndNone)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    EngineState& s = engine.State();
    StoreI16(Window(engine) + WindowField::kViewpoint, 4);
    engine.Commands().DispatchCommand(60);
    EXPECT_EQ(s.views.iFollowedViewpoint, 4);
    engine.ManualTime().Advance(249);
    engine.Commands().DispatchCommand(60);
    EXPECT_EQ(s.views.iFollowedViewpoint, 4);
    // The dropped press at 249 ms did not restart the wait, so one more millisecond makes 250
    // since the first press and this one runs. Here exactly 250 ms is enough, whereas turning
    // about needs 251.
    engine.ManualTime().Advance(1);
    engine.Commands().DispatchCommand(60);
    EXPECT_EQ(s.views.iFollowedViewpoint, -1);
    // Another viewpoint is followed in place of the one followed.
    engine.ManualTime().Advance(250);
    // This follows viewpoint 4 again. With 5 then made current, the next press moves the following
    // to 5; it gives -1 only when the followed viewpoint is the current one.
    engine.Commands().DispatchCommand(60);
    StoreI16(Window(engine) + WindowField::kViewpoint, 5);
    engine.ManualTime().Advance(250);
    engine.Commands().DispatchCommand(60);
    EXPECT_EQ(s.views.iFollowedViewpoint, 5);
    // Another source's press still takes the time: the next local press within 250 ms does nothing.
    s.input.iCurrentUser = 1;
    engine.ManualTime().Advance(250);
    engine.Commands().DispatchCommand(60);
    s.input.iCurrentUser = 0;
    engine.ManualTime().Advance(100);
    engine.Commands().DispatchCommand(60);
    // Had the last press run, viewpoint 5 would be both current and followed and the result would
    // be -1. It came 100 ms after the foreign press, which changed nothing but did start the wait.
    EXPECT_EQ(s.views.iFollowedViewpoint, 5);
}

TEST(SystemCommands, SteeringTogglesByCommandOnlyWhenSwitchable)
{
    // from and to are the steering bits before and after one press. The two counts say how often
    // the marker is shown and hidden, and both stay 0 where the press is refused: without
    // kSwitchable, or while kStateB is set.
    struct Case
    {
        uint16_t from;
        uint16_t to;
        int cShown, cHidden;
    };
    const Case cases[] = {
        {Steering::kSwitchable, Steering::kSwitchable | Steering::kToggleOn, 1, 0},
        {Steering::kSwitchable | Steering::kToggleOn, Steering::kSwitchable, 0, 1},
        {0, 0, 0, 0},
        {Steering::kSwitchable | Steering::kStateB, Steering::kSwitchable | Steering::kStateB, 0, 0},
        {Steering::kSwitchable | Steering::kHomeAtPointer,
         Steering::kSwitchable | Steering::kHomeAtPointer | Steering::kToggleOn, 1, 0},
    };
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        EngineState& s = engine.State();
        int cShown = 0, cHidden = 0;
        engine.Commands().showMarker = [&] { ++cShown; };
        engine.Commands().hideMarker = [&] { ++cHidden; };
        uint8_t* pbPointer = s.arena.Host(s.cells.pointer);
        // The pointer is put at (7, 5), away from the centre (16, 8) of the 32 x 16 window, so the
        // home position found later tells the two sources apart.
        StoreI16(pbPointer, 7);
        StoreI16(pbPointer + 2, 5);
        s.input.uSteering = k.from;
        engine.Commands().DispatchCommand(58);
        EXPECT_EQ(s.input.uSteering, k.to) << std::hex << k.from;
        EXPECT_EQ(cShown, k.cShown) << std::hex << k.from;
        EXPECT_EQ(cHidden, k.cHidden) << std::hex << k.from;
        if (k.cShown)
        {
            // Steering starts at the window's centre, or at the pointer when its home is there; a second
            // press at once is within the rate limit.
            const bool bAtPointer = k.from & Steering::kHomeAtPointer;
            EXPECT_EQ(engine.Commands().MouseHomeX(), bAtPointer ? 7 : 16);
            EXPECT_EQ(engine.Commands().MouseHomeY(), bAtPointer ? 5 : 8);
            engine.Commands().DispatchCommand(58);
            EXPECT_EQ(s.input.uSteering, k.to);
        }
    }
}

TEST(SystemCommands, TheStatisticsGoToTheirFileInTheDataFolderInsideTheDiskBracket)
{
    CvxTempFolder temp("tembrax-stats");
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    EngineState& s = engine.State();
    s.strDataFolder = temp.Path();
    for (int16_t code : {65, 65, 66})
        engine.Commands().DispatchCommand(code);
    // The count is taken first because earlier work may already have used the disk. The write must
    // add exactly one begin, and the ends must match so that the bracket is closed.
    const uint32_t cBegins = engine.Disk().Begins();
    engine.Commands().DispatchCommand(59);
    EXPECT_EQ(engine.Disk().Begins(), cBegins + 1);
    EXPECT_EQ(engine.Disk().Ends(), engine.Disk().Begins());
    const std::string strText = ReadFile(temp.Path() + "/" + kStatisticsFileName);
    // Each line is the command word in hex and its count. 4600003B is code 59 itself: it is
    // counted before it writes, so it appears in its own file. The order here is that of first
    // use, not of the codes.
    EXPECT_EQ(strText, "46000041 2\n46000042 1\n4600003B 1\n");
    // A folder that cannot take the file leaves nothing behind and does not stop the player.
    s.strDataFolder = temp.Path() + "/missing";
    // WriteStatistics reports the failure to its caller, while the command run next just carries
    // on. The begins and ends must still match after both, so a failed write has to close its
    // bracket too.
    EXPECT_FALSE(engine.System().WriteStatistics());
    engine.Commands().DispatchCommand(59);
    EXPECT_EQ(engine.Disk().Ends(), engine.Disk().Begins());
}

TEST(SystemCommands, DisplayModesStepAndWrapInTheRunningModes)
{
    struct Case
    {
        int16_t code, count, from, to;
    };
    // 109 steps forward and 110 back, both wrapping within the count, so with three modes 2 goes
    // to 0 and 0 goes to 2. A current mode out of range, 7 of 3, steps back to the last one, 2.
    // With one mode or none there is nothing to switch to.
    const Case cases[] = {{109, 3, 0, 1}, {109, 3, 2, 0}, {110, 3, 0, 2}, {110, 3, 2, 1},
                          {110, 3, 7, 2}, {109, 1, 0, 0}, {110, 0, 0, 0}};
    for (const Case& k : cases)
    {
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        EngineState& s = engine.State();
        s.views.uRunMode = kRunModeRunning;
        uint8_t* pbInfo = s.arena.Host(s.drivers.displayInfo);
        StoreI16(pbInfo + DisplayInfoField::kConfigCount, k.count);
        StoreI16(pbInfo + DisplayInfoField::kConfigCurrent, k.from);
        int cMenus = 0;
        s.services.showEngineMenu = [&] { ++cMenus; };
        engine.Commands().DispatchCommand(k.code);
        EXPECT_EQ(LoadI16(pbInfo + DisplayInfoField::kConfigCurrent), k.to) << k.code << " " << k.from;
        const bool bSwitched = k.count >= 2;
        EXPECT_EQ(cMenus, bSwitched ? 1 : 0);
        EXPECT_EQ(std::count(engine.Shell().log.begin(), engine.Shell().log.end(), "frame restored"),
                  bSwitched ? 1 : 0);
        // The lambda refers to cMenus, which was declared after the engine and so ends before it.
        // Clearing the callback leaves the engine nothing that could reach the dead variable while
        // it is being destroyed.
        s.services.showEngineMenu = nullptr;
    }
    // Outside the running modes nothing switches; within 250 ms of a switch neither.
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    EngineState& s = engine.State();
    uint8_t* pbInfo = s.arena.Host(s.drivers.displayInfo);
    StoreI16(pbInfo + DisplayInfoField::kConfigCount, 3);
    // The run mode has not been set here, so the press is refused. It does not start the wait
    // either, since the same code works at once below when the mode becomes 64.
    engine.Commands().DispatchCommand(109);
    EXPECT_EQ(LoadI16(pbInfo + DisplayInfoField::kConfigCurrent), 0);
    s.views.uRunMode = 64;
    engine.Commands().DispatchCommand(109);
    engine.Commands().DispatchCommand(110);
    // 109 moved the mode from 0 to 1. The 110 right after it would have brought it back to 0, so 1
    // shows that the two codes share one limit.
    EXPECT_EQ(LoadI16(pbInfo + DisplayInfoField::kConfigCurrent), 1);
}

TEST(SystemCommands, ResetReindexesTheWorldAndReloadsTheWindowFromItsRecord)
{
    CvxTempFolder temp("tembrax-reset");
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    OpenDrivingWorld(temp, engine, true);
    if (HasFatalFailure())
        return;
    EngineState& s = engine.State();
    s.views.uRunMode = kRunModeRunning;
    // Counters are four bytes each, so this is the one that Counter(3) reads after the reset.
    StoreI32(s.arena.Host(s.cells.counters) + 4 * 3, 42);
    s.input.uSteering = Steering::kToggleMode | Steering::kToggleOn;
    int cMenus = 0, cHidden = 0;
    std::vector<int16_t> layouts;
    s.services.showEngineMenu = [&] { ++cMenus; };
    // push_back returns nothing, so the comma expression supplies 0 as the result the service must
    // give back.
    s.services.selectWindowLayout = [&](int16_t w) { return layouts.push_back(w), 0; };
    engine.Commands().hideMarker = [&] { ++cHidden; };
    // A change made to the working copy alone is dropped.
    StoreI16(Window(engine) + WindowField::kZoom, 999);
    engine.Commands().DispatchCommand(63);
    EXPECT_EQ(s.Counter(3), 0);
    EXPECT_NE(LoadI16(Window(engine) + WindowField::kZoom), 999);
    // The reset switches the steering off but leaves its mode: kToggleOn goes and kToggleMode
    // stays. The marker is hidden once as part of this.
    EXPECT_EQ(s.input.uSteering, Steering::kToggleMode);
    EXPECT_EQ(cHidden, 1);
    EXPECT_EQ(layouts, std::vector<int16_t>{0});
    EXPECT_EQ(cMenus, 1);
    // The object index is rebuilt by the reset, so object 1 must be found again afterwards, not
    // merely before.
    EXPECT_NE(s.ObjectHead(1), kNullAddr);
    EXPECT_TRUE(engine.System().RecomputeOrbit());
    s.services.showEngineMenu = nullptr;
    s.services.selectWindowLayout = nullptr;
}

// An engine menu of three items: a command, a submenu and a pointer command.
struct MenuFixture
{
    // Code 128 runs item 1, 129 item 2 and so on. The first item holds command 65, a turn, and the
    // third command 50, which takes the object under the pointer.
    std::vector<EngineMenuItem> items = {
        {0, "", 0x46000041}, {kMenuItemSubmenu, "SUBMENU", 0}, {0, "", 0x46000032}};
    std::vector<std::string> log;

    // The handlers keep a pointer to this fixture, so after Join it must not be copied or moved
    // away, and it must live as long as the menu commands are used.
    void Join(SystemCommands& system)
    {
        system.menu.item = [this](int32_t i, EngineMenuItem& item)
        {
            // Items count from 1, so the vector index is i - 1. An index outside 1 to 3 returns
            // false and leaves the caller's item untouched, which is how the end of the menu is
            // signalled.
            if (i < 1 || size_t(i) > items.size())
                return false;
            item = items[size_t(i) - 1];
            return true;
        };
        system.menu.highlight = [this](int32_t i, bool bOn)
        { log.push_back((bOn ? "on " : "off ") + std::to_string(i)); };
        system.menu.showMenu = [this](const std::string& str) { log.push_back("menu " + str); };
        system.menu.dialogPass = [this] { log.push_back("pass"); };
    }
};

TEST(SystemCommands, MenuItemsRunTheirCommandsOrOpenTheirSubmenus)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    EngineState& s = engine.State();
    MenuFixture menu;
    menu.Join(engine.System());
    s.services.showEngineMenu = [&] { menu.log.push_back("again"); };
    s.views.uRunMode = kRunModeRunning;
    engine.Commands().DispatchCommand(128);
    EXPECT_EQ(Angle(engine, 1), uint16_t(-911));
    // The item is lit, the menu is drawn and a dialog pass puts it on the screen; then the same is
    // done with the light off. The log does not record the command itself, which is checked by the
    // heading above.
    EXPECT_EQ(menu.log, (std::vector<std::string>{"on 1", "again", "pass", "off 1", "again", "pass"}));
    // A submenu opens unless the click regions are locked; past the last item nothing happens.
    menu.log.clear();
    engine.Commands().DispatchCommand(129);
    engine.Commands().SetClickRegionLock(true);
    engine.Commands().DispatchCommand(129);
    engine.Commands().DispatchCommand(159);
    // One entry for three commands: the first 129 opened the submenu, the second met the lock, and
    // 159 asks for item 32 of three.
    EXPECT_EQ(menu.log, std::vector<std::string>{"menu SUBMENU"});
    // The pointer commands take the object under the pointer as their value; in run mode 32 the menu is not
    // shown again.
    engine.Commands().SetPicker([](int16_t, int16_t) { return PickResult{12, 3}; });
    int16_t picked = -1;
    // Replaces the handler of command 50 with one that notes the value in force while it runs.
    // picked starts at -1, so a handler that never ran cannot be taken for a picked object.
    engine.Commands().SetSystemCommand(50, [&](int16_t) { picked = engine.Commands().CurrentValue(); });
    menu.log.clear();
    s.views.uRunMode = 32;
    engine.Commands().DispatchCommand(130);
    // The click regions are still locked from above, so the lock stops submenus but not items that
    // run a command. The 12 is the object from the picker, and the current command is the item's
    // own code, 50, not 130.
    EXPECT_EQ(picked, 12);
    EXPECT_EQ(engine.Commands().CurrentCommand(), 0x32);
    EXPECT_TRUE(menu.log.empty());
    // Outside run modes 16 and 32 the items do nothing.
    s.views.uRunMode = 0;
    engine.Commands().DispatchCommand(128);
    // The heading is still the one from the first run of item 1; a second turn would have made it
    // -1822.
    EXPECT_EQ(Angle(engine, 1), uint16_t(-911));
    // A frame told to stop runs no second dialog pass.
    s.views.uRunMode = kRunModeRunning;
    s.dialogs.bFrameStop = true;
    menu.log.clear();
    engine.Commands().DispatchCommand(128);
    // A full run of the item makes two passes, as in the first log. With the frame stopped just
    // one remains.
    EXPECT_EQ(std::count(menu.log.begin(), menu.log.end(), "pass"), 1);
    s.services.showEngineMenu = nullptr;
}

// The two answers a dialog gives, the same values as the literals in the quit test, where the
// first lets the player quit and the second keeps it running.
constexpr int32_t kOk = 0x58000001, kCancel = 0x58000002;

// What the help and about commands showed: one line a dialog or alert.
struct DialogFixture
{
    // One answer is used for each showing of the help dialog. When they run out the fixture
    // answers OK, so a page that is shown more often than planned closes instead of looping.
    std::vector<int32_t> answers;
    size_t next = 0;
    std::vector<std::string> log;

    void Join(SystemCommands& system, bool bHelpDialog)
    {
        // Without bHelpDialog the handler stays unset, which is how the case without a help dialog
        // is made.
        if (bHelpDialog)
            system.dialogs.helpPage = [this](const HelpPage& page)
            {
                // The marks record the first and last flags: a middle page has neither, and a
                // single page has both, as in "<only>".
                log.push_back((page.bFirst ? "<" : "") + page.strText + (page.bLast ? ">" : ""));
                return next < answers.size() ? answers[next++] : kOk;
            };
        system.dialogs.about = [this](const std::string& strBuild, const std::string& strVersion)
        { return log.push_back("about " + strBuild + " " + strVersion), kOk; };
        // Caption and kind are packed into one number, caption times ten plus kind, so the
        // expected ending 11 means caption 1 and kind 1.
        system.dialogs.alert = [this](const std::string& strText, int32_t iCaption, int32_t iKind)
        { return log.push_back("alert " + strText + " " + std::to_string(iCaption * 10 + iKind)), 1; };
    }
};

TEST(SystemCommands, HelpPagesTurnByTheirAnswersAndAMissingTextOrDialogGivesTheAlert)
{
    // shown lists the expected log in order, so it checks which pages appeared, how their ends
    // were flagged and whether the alert followed.
    struct Case
    {
        const char* pszName;
        std::optional<std::string> text; // object 0's text sub-record, none without one
        bool bHelpDialog;
        std::vector<int32_t> answers; // the help dialog's answers, one a showing
        std::vector<std::string> shown;
    };
    const std::string strNoHelp = std::string("alert ") + kNoHelpText + " 11";
    // Form feeds part the pages and a zero byte ends the text. The first text needs its length of
    // 18 spelled out, since otherwise the string would stop at the zero and never carry "junk"
    // into the world. Next, next, previous shows one, two, three and two again, and the cancel
    // closes.
    const Case cases[] = {
        {"three pages back and forth",
         std::string("one\ftwo\fthree\0junk", 18),
         true,
         {kAnswerHelpNext, kAnswerHelpNext, kAnswerHelpPrevious, kCancel},
         {"<one", "two", "three>", "two"}},
        {"a turn past either end closes", "a\fb", true, {kAnswerHelpPrevious}, {"<a"}},
        {"one page closes with OK", "only", true, {kOk}, {"<only>"}},
        {"no help text", std::nullopt, true, {}, {strNoHelp}},
        {"an empty help text", "", true, {}, {strNoHelp}},
        {"no help dialog", "text", false, {}, {strNoHelp}},
        {"the dialog does not exist", "text", true, {0}, {"<text>", strNoHelp}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        CvxTempFolder temp("tembrax-help");
        WorldBuilder wb;
        wb.Add(1, 0, "thing");
        if (c.text)
            wb.Sub(0, kSubText, ByteVector(c.text->begin(), c.text->end()));
        std::string strError;
        // A failed write or open leaves the test at once, so the help command below never runs
        // against a world that is not there.
        ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
        HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
        ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
        DialogFixture dialogs;
        dialogs.answers = c.answers;
        dialogs.Join(engine.System(), c.bHelpDialog);
        engine.Commands().DispatchCommand(296);
        EXPECT_EQ(dialogs.log, c.shown);
    }
}

// The fixture logs the build text before the version text, so the one expected line checks both
// texts and that they arrive in the right order.
TEST(SystemCommands, AboutShowsTheBuildAndVersionTexts)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    DialogFixture dialogs;
    dialogs.Join(engine.System(), true);
    engine.Commands().DispatchCommand(299);
    EXPECT_EQ(dialogs.log, std::vector<std::string>{"about (bld 4076) 5.51"});
}

} // namespace
} // namespace Quillomere::Test
