// The headless engine: a world runs its frames and presents its background; key scripts reach the keyboard.
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/frame.h"
#include "Engine/headlessengine.h"
#include "Engine/motion.h"
#include "Engine/worldbuilder.h"

#include "support/files.h"

#include <gtest/gtest.h>

namespace Quillomere::Test
{
namespace
{

// Opens a world of one object on a plain background in colour 6 = (1, 2, 3).
void OpenPlainWorld(CvxTempFolder& temp, HeadlessEngine& engine)
{
    WorldBuilder wb;
    wb.Add(1, 0, "thing");
    wb.Colour(6, 1, 2, 3);
    wb.Background(6);
    std::string strError;
    ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
    ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
}

TEST(HeadlessEngine, RunsFramesOfAWorldOnItsMemoryDisplay)
{
    CvxTempFolder temp("tembrax-headless");
    HeadlessEngine engine(64, 32, 64 * 1024 * 1024);
    OpenPlainWorld(temp, engine);
    // The ASSERT lines in OpenPlainWorld leave that function only, so the test has to look for
    // their failure itself before it runs frames.
    if (HasFatalFailure())
        return;
    EXPECT_EQ(engine.RunFrames(3), kFrameContinue);
    EXPECT_EQ(engine.Display().PresentCount(), 3u);
    EXPECT_EQ(engine.ManualTime().Milliseconds(), 3 * HeadlessEngine::kFrameMilliseconds);
    EXPECT_EQ(LoadU32(engine.State().arena.Host(engine.State().cells.clock) + 8), 60u);
    std::vector<uint8_t> rgb = engine.Display().PresentedRGB();
    ASSERT_EQ(rgb.size(), 64u * 32 * 3);
    // Each byte gets its own place value, so one comparison covers the whole pixel: 1 + 512 +
    // 196608 = 197121.
    for (size_t i = 0; i < rgb.size(); i += 3)
        ASSERT_EQ(rgb[i] + rgb[i + 1] * 256 + rgb[i + 2] * 65536, 1 + 2 * 256 + 3 * 65536) << i;
}

TEST(HeadlessEngine, KeyScriptsPressAndReleaseKeysOnTheirFrames)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    std::string strError;
    ASSERT_TRUE(engine.LoadKeyScript("# a comment\n1 press A\n3 release 65\n\n", strError)) << strError;
    // The frame's input poll turns the key into its command and marks it as fired.
    StoreU32(engine.State().arena.Host(engine.State().cells.keyMap) + 4 * 'A', 0x4D000010);
    std::vector<int32_t> words;
    engine.State().services.eventCallback = [&](int32_t word) { words.push_back(word); };
    // The script presses the key in frame 1 and releases it in frame 3. It stays down and fired
    // through frame 2, where the command comes a second time, so a held key repeats once per
    // frame: the counts go 0, 1, 2 and then stand still.
    const uint8_t expected[] = {0, kKeyStateDown | kKeyStateFired, kKeyStateDown | kKeyStateFired, 0, 0};
    const size_t counts[] = {0, 1, 2, 2, 2};
    for (int i = 0; i < 5; ++i)
    {
        engine.RunFrames(1);
        EXPECT_EQ(engine.Keyboard().KeyState('A'), expected[i]) << i;
        EXPECT_EQ(words.size(), counts[i]) << i;
    }
    // Each line breaks one rule: the frame is a number, the verb is known, the key is one
    // character or a code up to 255, modifiers go with press only, and pointer takes three
    // numbers. 8 is refused as a button mask and 40000 as a coordinate, being over the 32767 of an
    // int16_t.
    for (const char* psz :
         {"x press A", "1 hold A", "1 press", "1 press AB", "1 press 256", "1 press A extra",
          "1 release A shift", "1 pointer 1 2", "1 pointer 1 2 8", "1 pointer x 2 0", "1 pointer 1 40000 0"})
    {
        HeadlessEngine other(32, 16, 64 * 1024 * 1024);
        EXPECT_FALSE(other.LoadKeyScript(psz, strError)) << psz;
        EXPECT_EQ(strError.find("line 1:"), 0u) << strError;
    }
}

TEST(HeadlessEngine, KeyScriptsMoveThePointerAndHoldModifiers)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    std::string strError;
    ASSERT_TRUE(engine.LoadKeyScript("0 press K shift+control\n0 release K\n1 press 75 shift\n1 release K\n"
                                     "2 pointer -5 12 4\n",
                                     strError))
        << strError;
    uint8_t* pbMap = engine.State().arena.Host(engine.State().cells.keyMap);
    // Each set of modifiers has its own 256 entries: with 'K' = 75, shift+control uses entry 587
    // and shift entry 331. The different words tell which entry was taken.
    StoreU32(pbMap + 4 * (512 + 'K'), 0x4D000001);
    StoreU32(pbMap + 4 * (256 + 'K'), 0x4D000002);
    std::vector<int32_t> words;
    engine.State().services.eventCallback = [&](int32_t word) { words.push_back(word); };
    engine.RunFrames(3);
    EXPECT_EQ(words, (std::vector<int32_t>{0x4D000001, 0x4D000002}));
    // The cell holds x, y and the buttons as 16-bit words. An x of -5 comes through unchanged, so
    // a script may put the pointer outside the 32 by 16 picture.
    const uint8_t* pbPointer = engine.State().arena.Host(engine.State().cells.pointer);
    EXPECT_EQ(LoadI16(pbPointer), -5);
    EXPECT_EQ(LoadI16(pbPointer + 2), 12);
    EXPECT_EQ(LoadU16(pbPointer + 4), 4);
}

TEST(HeadlessEngine, StopsWhenAFrameAsksToEnd)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    int cFrames = 0;
    // Two drains per frame make the fourth call the second frame's last one. That comes after the
    // present, so two pictures have been shown, and the remaining eight frames do not run.
    engine.State().stages.drainCommands = [&] { return ++cFrames == 4 ? kFrameRestart : 0; };
    EXPECT_EQ(engine.RunFrames(10), kFrameRestart);
    EXPECT_EQ(engine.Display().PresentCount(), 2u);
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

// A shooter (object 1, size 1024 at (1000, 0, 2000)) whose shape has the points (0, 0, 0), (1/2, 0, 0) and
// (1/2, 1/4, 1/2) of its size and the point pairs (0 -> 1) and (1 -> 2); a projectile (2) with a motion
// record; the viewpoint names projectile 2, shooter 1 and pair 1 for the fire command, bound to key F.
WorldBuilder FiringWorld(bool bProjectileMoves = true)
{
    WorldBuilder wb;
    ShapeSpec shape;
    // Coordinates are fractions of the object's size in units of 1/16384: 8192 of size 1024 gives
    // 512 and 4096 gives 256.
    shape.points = {{0, 0, 0}, {8192, 0, 0}, {8192, 4096, 8192}};
    wb.Shape(shape);
    ObjectSpec& shooter = wb.Add(1, 0, "shooter");
    shooter.aiPosition[0] = 1000;
    shooter.aiPosition[2] = 2000;
    ByteVector pairs;
    PutU16(pairs, 2);
    for (uint16_t p : {0, 1, 1, 2})
        PutU16(pairs, p);
    wb.Sub(1, kSubPointPairs, pairs);
    // FireObject refuses a projectile without a motion record, so the flag decides whether object
    // 2 can be launched at all.
    wb.Add(2, 0, "projectile");
    if (bProjectileMoves)
        wb.Sub(2, kSubMotion, ByteVector(MotionField::kLength - 4, 0));
    ByteVector viewpoint(26, 0);
    // The record opens with its own length, 26. Further on come projectile 2 at 6, shooter 1 at 8
    // and pair 1 at 10.
    StoreU16(viewpoint.data(), 26);
    StoreI16(viewpoint.data() + 2, -1);
    StoreI16(viewpoint.data() + 6, 2);
    StoreI16(viewpoint.data() + 8, 1);
    StoreI16(viewpoint.data() + 10, 1);
    wb.Sub(0, kSubViewpoints, viewpoint);
    wb.Key('F', 0x46000030);
    return wb;
}

TEST(HeadlessEngine, TheFireCommandLaunchesTheViewpointsProjectileAlongItsShootersPointPair)
{
    CvxTempFolder temp("tembrax-fire");
    WorldBuilder wb = FiringWorld();
    std::string strError;
    ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
    HeadlessEngine engine(64, 32, 64 * 1024 * 1024);
    ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
    // The press waits for frame 1, so that the run of frame 0 can show the projectile still at its
    // start.
    ASSERT_TRUE(engine.LoadKeyScript("1 press F\n1 release F\n", strError)) << strError;
    engine.RunFrames(1);
    EngineState& state = engine.State();
    const uint8_t* pbHead = state.arena.Host(state.ObjectHead(2));
    EXPECT_EQ(LoadI32(pbHead + ObjectHead::kPosition), 0);
    engine.RunFrames(1);
    // Pair 1 runs from (512, 0, 0) to (512, 256, 512) of the shooter, which sits at (1000, 0, 2000).
    const uint8_t* pbMotion = state.arena.Host(state.SubRecord(2, kSubMotion));
    // The launch vector is the end minus the start of the pair: (512 - 512, 256 - 0, 512 - 0).
    EXPECT_EQ(LoadI32(pbMotion + MotionField::kExternal), 0);
    EXPECT_EQ(LoadI32(pbMotion + MotionField::kExternal + 4), 256);
    EXPECT_EQ(LoadI32(pbMotion + MotionField::kExternal + 8), 512);
    EXPECT_EQ(LoadI32(pbMotion + MotionField::kFuel), 572); // sqrt(256^2 + 512^2) = 572.4
    // The projectile's motion is off, so it stays where the command put it.
    EXPECT_EQ(LoadI32(pbHead + ObjectHead::kPosition), 1512);
    // The projectile starts at the pair's first point: 1000 + 512 in x, 0 in y and 2000 + 0 in z.
    EXPECT_EQ(LoadI32(pbHead + ObjectHead::kPosition + 4), 0);
    EXPECT_EQ(LoadI32(pbHead + ObjectHead::kPosition + 8), 2000);
}

TEST(HeadlessEngine, FiringRefusesMissingObjectsPairsPointsAndMotionRecords)
{
    CvxTempFolder temp("tembrax-fire-refused");
    for (bool bMoves : {true, false})
    {
        WorldBuilder wb = FiringWorld(bMoves);
        std::string strError;
        ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
        HeadlessEngine engine(64, 32, 64 * 1024 * 1024);
        ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
        EngineState& state = engine.State();
        struct Case
        {
            int32_t shooter, pair, projectile;
        };
        // In turn: pair 2 is past the last pair, 1; pair -1 is negative; object 3 does not exist;
        // object 2 has no point pairs; then come a missing projectile, a negative shooter and a
        // projectile number beyond the world.
        static constexpr Case kRefused[] = {{1, 2, 2}, {1, -1, 2}, {3, 0, 2},    {2, 0, 2},
                                            {1, 0, 3}, {-1, 0, 2}, {1, 0, 40000}};
        for (const Case& c : kRefused)
            EXPECT_EQ(FireObject(state, c.shooter, c.pair, c.projectile), -1)
                << c.shooter << " " << c.pair << " " << c.projectile;
        // Pair 0 begins at the shooter's origin, so a launch moves x to 1000. In the world without
        // the motion record x stays 0, which also shows that the refused calls moved nothing.
        EXPECT_EQ(FireObject(state, 1, 0, 2), bMoves ? 0 : -1);
        EXPECT_EQ(LoadI32(state.arena.Host(state.ObjectHead(2)) + ObjectHead::kPosition), bMoves ? 1000 : 0);
    }
}

TEST(HeadlessEngine, SteeringShowsTheMouseHomeMarkerInThePresentedFrameOnlyWhileTheThirdButtonIsHeld)
{
    CvxTempFolder temp("tembrax-marker");
    HeadlessEngine engine(320, 200, 64 * 1024 * 1024);
    OpenPlainWorld(temp, engine);
    if (HasFatalFailure())
        return;
    std::string strError;
    engine.State().input.uSteering = Steering::kHoldMode | Steering::kMarkerDrawn;
    ASSERT_TRUE(engine.LoadKeyScript("1 pointer 20 30 4\n3 pointer 20 30 0\n", strError)) << strError;
    const MemoryDisplayDriver& display = engine.Display();
    auto at = [](const std::vector<uint8_t>& ab, int x, int y)
    { return ab[static_cast<size_t>(y) * 320 + x]; };
    // Frames 0 to 3: steering is on in frames 1 and 2, homed at the window's centre (160, 100).
    const bool aShown[] = {false, true, true, false};
    for (bool bShown : aShown)
    {
        engine.RunFrames(1);
        const uint8_t marker = bShown ? 255 : 6;
        // (156, 96) and (164, 104) lie 4 pixels to either side of the centre and belong to the
        // marker with the centre itself; (158, 99) does not, so a filled square would be noticed.
        EXPECT_EQ(at(display.Presented(), 156, 96), marker) << bShown;
        EXPECT_EQ(at(display.Presented(), 164, 104), marker) << bShown;
        EXPECT_EQ(at(display.Presented(), 160, 100), marker) << bShown;
        EXPECT_EQ(at(display.Presented(), 158, 99), 6) << bShown;
        // The view the next frame draws over never keeps it.
        EXPECT_EQ(at(display.Working(), 156, 96), 6) << bShown;
        EXPECT_EQ(at(display.Working(), 160, 100), 6) << bShown;
    }
}

TEST(HeadlessEngine, TheFirstFrameRunsTheWorldAndDropsWhatWasQueuedBeforeIt)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    std::vector<int32_t> words;
    engine.State().services.eventCallback = [&](int32_t word) { words.push_back(word); };
    // The queue takes the word even outside a running world, but the first frame switches the mode
    // and drops it. Queued again afterwards, the same word arrives, once.
    EXPECT_TRUE(engine.Commands().QueueCommand(0x4D000010, 0));
    EXPECT_EQ(engine.State().views.uRunMode, kRunModeOutside);
    engine.RunFrames(1);
    EXPECT_EQ(engine.State().views.uRunMode, kRunModeRunning);
    EXPECT_TRUE(words.empty());
    EXPECT_TRUE(engine.Commands().QueueCommand(0x4D000010, 0));
    engine.RunFrames(1);
    EXPECT_EQ(words, std::vector<int32_t>{0x4D000010});
}

} // namespace
} // namespace Quillomere::Test
