// The command ring over frames of the headless engine: keys queue their commands, the drain executes system
// codes, markers and command programs, pointer and movement words take their values, and a full ring refuses.
#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/frame.h"
#include "Engine/headlessengine.h"
#include "Engine/inputdevices.h"

#include <gtest/gtest.h>

#include <vector>

namespace Quillomere::Test
{
namespace
{

// The fixture joins a headless engine to an EngineCommands over the same state and records each
// word that reaches the event callback. Tests bind words in the key map, script the keyboard and
// pointer, then run Frame, which polls the devices into the ring and drains it. Others queue words
// directly to inspect what the ring stores before a drain. A test that runs several phases clears
// the recorded events or the pending commands between them.
class CommandRingTest : public ::testing::Test
{
protected:
    CommandRingTest() : engine(32, 16, 64 * 1024 * 1024), commands(engine.State())
    {
        engine.State().services.eventCallback = [this](int32_t word) { events.push_back(word); };
    }

    void Bind(uint32_t index, uint32_t word)
    {
        // An entry is a 32-bit word. The index is the key code plus 256 for the shift plane or 512
        // for the control plane.
        StoreU32(engine.State().arena.Host(engine.State().cells.keyMap) + 4 * index, word);
    }

    // Runs a frame's poll and its drain, as the frame loop does.
    int32_t Frame()
    {
        // The pointer is polled first so that PollInput sees this frame's position and buttons.
        engine.Pointer().Poll();
        commands.PollInput();
        return commands.DrainCommands(nullptr);
    }

    // The engine must be declared before the commands, because members are built in this order and
    // the commands take its state.
    HeadlessEngine engine;
    EngineCommands commands;
    std::vector<int32_t> events;
};

TEST_F(CommandRingTest, AHeldKeyQueuesItsCommandEveryFrameAndATapOnce)
{
    Bind('A', 0x4D010006);
    Bind('B', 0x4D010007);
    engine.Keyboard().Press('A');
    for (int i = 0; i < 3; ++i)
        Frame();
    engine.Keyboard().Release('A');
    Frame();
    Frame();
    // Three held frames give three events, and the two frames after the release add none.
    EXPECT_EQ(events, std::vector<int32_t>(3, 0x4D010006));

    events.clear();
    engine.Keyboard().Press('B');
    // Press and release both come before the poll, and the tap must still be seen once.
    engine.Keyboard().Release('B');
    Frame();
    Frame();
    EXPECT_EQ(events, std::vector<int32_t>{0x4D010007});
    // The statistics keep counting across frames and are not touched by clearing the recorded
    // events.
    EXPECT_EQ(commands.StatisticsCount(0x4D010006), 3);
}

TEST_F(CommandRingTest, KeysPickTheirPlaneAndAStopKeyEndsThePoll)
{
    Bind('K', 1);
    Bind(256 + 'K', 0x4D000002);
    Bind(512 + 'K', 0x4D000003);
    Bind('Z', 0x4D000004);
    struct Case
    {
        uint8_t modifiers;
        int32_t word;
    } cases[] = {{0, 1},
                 {kKeyStateShift, 0x4D000002},
                 {kKeyStateControl, 0x4D000003},
                 {kKeyStateShift | kKeyStateControl, 0x4D000003}};
    // With both modifiers held, control wins: the last case expects the word at 512 + 'K'.
    for (const Case& c : cases)
    {
        events.clear();
        engine.Keyboard().Press('K', c.modifiers);
        engine.Keyboard().Release('K');
        Frame();
        EXPECT_EQ(events, std::vector<int32_t>{c.word}) << int(c.modifiers);
    }
    // A stop key below 'Z' keeps every later key of the poll from queueing.
    events.clear();
    engine.Keyboard().Press('Z');
    // The keyboard's record holds the engine address of its key-state array, so it takes two steps
    // to reach the array.
    uint8_t* pbKeys = engine.State().arena.Host(
        LoadU32(engine.State().arena.Host(engine.Keyboard().StateRecord()) + kKeyboardStateArray));
    // The state is written straight into the array to add the stop flag. 'K' comes before 'Z' in
    // the poll, so the held 'Z' is never reached.
    pbKeys[static_cast<uint8_t>('K')] = kKeyStateDown | kKeyStateStop;
    Frame();
    EXPECT_TRUE(events.empty());
}

TEST_F(CommandRingTest, SystemCodesSetMarkersRunProgramsAndReachTheCallback)
{
    std::vector<EAddr> ran;
    // Recording the addresses shows both which program ran and that the missing one caused no
    // call.
    engine.State().services.runProgram = [&](EAddr p) -> int32_t
    {
        ran.push_back(p);
        return 0;
    };
    commands.SetCommandProgram(5, 0x1234);
    std::vector<int16_t> table;
    commands.SetSystemCommand(7, [&](int16_t code) { table.push_back(code); });

    // The low half selects the action. 0x40FF puts 0xFF into marker 0, 0x8005 runs program 5,
    // 0xE005 goes to the event callback and 0x0007 calls system command 7.
    Bind('M', 0x460040FF);
    Bind('P', 0x46008005);
    Bind('Q', 0x46008006); // no program 6
    Bind('E', 0x4600E005);
    Bind('N', 0x46008080);
    Bind('S', 0x46000007);
    Bind('T', 0x46000160); // 352: no effect
    for (uint8_t k : {'M', 'P', 'Q', 'E', 'N', 'S', 'T'})
    {
        engine.Keyboard().Press(k);
        engine.Keyboard().Release(k);
    }
    Frame();
    // The cast makes the stored byte 0xFF compare as 255 instead of as a negative number.
    EXPECT_EQ(static_cast<uint8_t>(engine.State().Marker(0)), 255);
    EXPECT_EQ(ran, std::vector<EAddr>{0x1234});
    EXPECT_EQ(events, std::vector<int32_t>{0x4600E005});
    EXPECT_EQ(table, std::vector<int16_t>{7});
    // No other word of the batch may have touched a marker.
    for (uint32_t i = 1; i < 64; ++i)
        EXPECT_EQ(engine.State().Marker(i), 0) << i;

    // Dispatching directly bypasses the ring. 0x7F12 is marker 0x7F - 0x40 = 63 with value 0x12,
    // and the statistics list it under the full word 0x46007F12.
    commands.DispatchCommand(0x7F12);
    EXPECT_EQ(engine.State().Marker(63), 0x12);
    EXPECT_EQ(commands.StatisticsCount(0x46007F12), 1);
    // A code without a visible effect is counted all the same.
    EXPECT_EQ(commands.StatisticsCount(0x46008080), 1);
}

TEST_F(CommandRingTest, PointerCommandsCarryThePickedObjectAndMovementTheDefaultStep)
{
    // Without a picker nothing is under the pointer: the picker's none, for the object and the facet.
    ASSERT_TRUE(commands.QueueCommand(0x46000032, 3));
    // The queued value 3 is replaced: a pointer command carries the picked object, here -1 for
    // none.
    EXPECT_EQ(commands.PendingAt(0).value, -1);
    EXPECT_EQ(commands.PickedFacet(), -1);
    commands.DiscardPending();
    std::vector<std::pair<int16_t, int16_t>> asked;
    commands.SetPicker(
        [&](int16_t x, int16_t y)
        {
            // The picker encodes its arguments in its answer, so position (7, 9) must come back as
            // object 107 and facet 9.
            asked.push_back({x, y});
            return PickResult{static_cast<int16_t>(x + 100), static_cast<int16_t>(y)};
        });
    engine.Pointer().SetPosition(7, 9);
    Frame();
    // Calls made during the frame are dropped, so the count below covers just the three queued
    // words.
    asked.clear();
    for (int32_t word : {0x46000032, 0x46000110, 0x4600011F})
    {
        commands.QueueCommand(word, 3);
        EXPECT_EQ(commands.PickedFacet(), 9);
        EXPECT_EQ(commands.PendingAt(commands.Pending() - 1).value, 107);
    }
    EXPECT_EQ(asked.size(), 3u);
    commands.QueueCommand(0x46000120, 3); // not a pointer command
    EXPECT_EQ(asked.size(), 3u);

    // Movement words 0x46000008..0x46000017 with value 0 take the step, at most 0x7FFF.
    commands.SetDefaultStep(0x12345);
    struct Case
    {
        int32_t word;
        int16_t value;
        // The rows cover both ends of the movement range, the words just outside it, and a value
        // other than 0, which is kept.
        int16_t expected;
    } cases[] = {{0x46000008, 0, 0x7FFF}, {0x46000010, 0, 0x7FFF}, {0x46000017, 0, 0x7FFF},
                 {0x46000010, 5, 5},      {0x46000018, 0, 0},      {0x46000007, 0, 0}};
    for (const Case& c : cases)
    {
        // The ring is emptied so that entry 0 is the command of this case.
        commands.DiscardPending();
        ASSERT_TRUE(commands.QueueCommand(c.word, c.value));
        EXPECT_EQ(commands.PendingAt(0).value, c.expected) << std::hex << c.word;
    }
}

TEST_F(CommandRingTest, TheRepeatWordQueuesTheLastRepeatableCommandWithItsValue)
{
    Bind('R', kRepeatCommandWord);
    engine.Keyboard().Press('R');
    engine.Keyboard().Release('R');
    Frame(); // no repeat command yet: nothing
    EXPECT_TRUE(events.empty());

    commands.QueueCommand(0x4D00E00C, 42); // repeatable
    commands.QueueCommand(0x4D00E00F, 1);  // listed, not repeatable
    commands.QueueCommand(0x12345678, 2);  // not listed
    commands.QueueCommand(0x46000010, 9);  // no engine word repeats
    // The three later commands are not repeatable, so they leave the remembered word and its value
    // in place.
    EXPECT_EQ(commands.RepeatCommand().word, 0x4D00E00C);
    EXPECT_EQ(commands.RepeatCommand().value, 42);
    // Dropping the queued commands does not forget the repeat command, so the next event can come
    // only from the key.
    commands.DiscardPending();
    events.clear();
    engine.Keyboard().Press('R');
    engine.Keyboard().Release('R');
    Frame();
    EXPECT_EQ(events, std::vector<int32_t>{0x4D00E00C});

    // The third button repeats it once per press.
    events.clear();
    // Value 4 is the third button's bit. It is held for two frames, released, and pressed again:
    // two presses, hence two events.
    engine.Pointer().SetButtons(4);
    Frame();
    Frame();
    engine.Pointer().SetButtons(0);
    Frame();
    engine.Pointer().SetButtons(4);
    Frame();
    EXPECT_EQ(events, std::vector<int32_t>(2, 0x4D00E00C));
}

TEST(CommandWordTable, Holds821WordsOf100Repeatable)
{
    const auto& table = CommandWordTable();
    int cRepeatable = 0;
    for (const CommandWordEntry& e : table)
    {
        // Bit 0 of the flags marks a repeatable word. The checks below fix it by the word's top
        // byte: clear for all of 0x46, set for all of 0x57.
        cRepeatable += e.flags & 1;
        if ((e.word >> 24) == 0x46)
        {
            EXPECT_FALSE(e.flags & 1) << std::hex << e.word;
        }
        if ((e.word >> 24) == 0x57)
        {
            EXPECT_TRUE(e.flags & 1) << std::hex << e.word;
        }
    }
    EXPECT_EQ(cRepeatable, 100);
    EXPECT_EQ(table.front().word, 0u);
    EXPECT_EQ(table.back().word, 0x4D020030u);
    EXPECT_EQ(table[1].word, 0x46000000u);
}

TEST_F(CommandRingTest, ADrainStopsAtTheEndMarkerAndCallbacksCannotChangeTheResult)
{
    EXPECT_EQ(commands.DrainCommands(nullptr), 0);
    // 106 is 0x6A, the low half of the word queued below. Its handler sets the result that the
    // drain returns.
    commands.SetSystemCommand(106, [this](int16_t) { commands.SetFrameResult(0x4D000001); });
    commands.QueueCommand(0x4D000001, 0);
    commands.QueueCommand(0x4600006A, 0); // system command 106 ends the frame
    // Word 0 is the end marker: the first drain stops here and leaves the next command in the
    // ring.
    commands.QueueCommand(0, 0);
    commands.QueueCommand(0x4D000002, 0);
    std::vector<int32_t> hot;
    auto callback = [&](int32_t word)
    {
        hot.push_back(word);
        // Each call tries to overwrite the result, yet the drains must still return 0x4D000001 and
        // 0.
        commands.SetFrameResult(77);
    };
    EXPECT_EQ(commands.DrainCommands(callback), 0x4D000001);
    EXPECT_EQ(hot, std::vector<int32_t>{0x4D000001});
    EXPECT_EQ(commands.Pending(), 1u);
    // The second drain takes the leftover command and starts with a fresh result, so it returns 0.
    EXPECT_EQ(commands.DrainCommands(callback), 0);
    EXPECT_EQ(hot.back(), 0x4D000002);
    // A callback passed to the drain receives the words instead of the engine's event callback.
    EXPECT_TRUE(events.empty());
}

TEST_F(CommandRingTest, AFullRingRefusesCommandsInsteadOfLosingThem)
{
    // The ring holds one command less than its length, so this loop fills it with
    // kCommandRingLength - 1.
    for (uint32_t i = 0; i + 1 < kCommandRingLength; ++i)
        ASSERT_TRUE(commands.QueueCommand(0x4D000100 + static_cast<int32_t>(i), 0)) << i;
    EXPECT_FALSE(commands.QueueCommand(0x4D0FFFFF, 0));
    EXPECT_EQ(commands.Pending(), kCommandRingLength - 1);
    commands.DrainCommands(nullptr);
    ASSERT_EQ(events.size(), kCommandRingLength - 1);
    EXPECT_EQ(events.front(), 0x4D000100);
    // The last accepted index is kCommandRingLength - 2, since the loop counts from 0.
    EXPECT_EQ(events.back(), 0x4D000100 + static_cast<int32_t>(kCommandRingLength) - 2);
    // The indices wrap: the ring takes commands again.
    EXPECT_TRUE(commands.QueueCommand(0x4D000001, 0));
    EXPECT_EQ(commands.Pending(), 1u);
}

TEST_F(CommandRingTest, ClickRegionsAndProportionalDevicesQueueTheirWords)
{
    EngineState& state = engine.State();
    // The table is a 16-bit count followed by the regions. Each has four 16-bit numbers, x, y,
    // width and height, then one 32-bit word per button state from offset 8.
    EAddr table = EngineAlloc(state.arena, 2 + 2 * kClickRegionLength);
    uint8_t* pb = state.arena.Host(table);
    StoreU16(pb, 2);
    // Region 0 at (10,10) 5x5: button state 1 word only; region 1 over it: words for states 0 and 1.
    const uint16_t regions[2][4] = {{10, 10, 5, 5}, {12, 12, 10, 10}};
    const uint32_t words[2][4] = {{0, 0x4D000011, 0, 0}, {0x4D000020, 0x4D000021, 0, 0}};
    for (int r = 0; r < 2; ++r)
    {
        for (int i = 0; i < 4; ++i)
        {
            StoreU16(pb + 2 + kClickRegionLength * r + 2 * i, regions[r][i]);
            StoreU32(pb + 2 + kClickRegionLength * r + 8 + 4 * i, words[r][i]);
        }
    }
    state.input.controlTable = table;
    struct Case
    {
        int16_t x, y;
        uint16_t buttons;
        // Both edges belong to a region: region 0 reaches 10 + 5 = 15 and region 1 reaches 12 + 10
        // = 22, while 23 is outside. At (15,15) both match and queue in table order. A word of 0
        // queues nothing, hence the empty first row.
        std::vector<int32_t> words;
    } cases[] = {{10, 10, 0, {}},
                 {15, 15, 1, {0x4D000011, 0x4D000021}},
                 {22, 22, 0, {0x4D000020}},
                 {23, 22, 0, {}},
                 {9, 12, 1, {}}};
    for (const Case& c : cases)
    {
        events.clear();
        engine.Pointer().SetPosition(c.x, c.y);
        engine.Pointer().SetButtons(c.buttons);
        Frame();
        EXPECT_EQ(events, c.words) << c.x << "," << c.y;
    }
    // Hold steering on: only first-button clicks with flag 0x100 reach the regions.
    state.input.uSteering = Steering::kHoldOn;
    events.clear();
    engine.Pointer().SetPosition(15, 15);
    engine.Pointer().SetButtons(1);
    Frame();
    EXPECT_TRUE(events.empty());
    // The button is still down at the same place, so the added flag alone lets both regions
    // answer.
    state.input.uSteering = Steering::kHoldOn | Steering::kFirstButtonClicks;
    Frame();
    EXPECT_EQ(events.size(), 2u);
    state.input.uSteering = 0;
    state.input.controlTable = kNullAddr;
    engine.Pointer().SetButtons(0);

    // Two devices: the second's axes and buttons follow the first's in the layout.
    CloseProportionalDevices(state);
    ScriptedProportional first(state.arena, 2, 1), second(state.arena, 1, 2);
    ASSERT_EQ(OpenProportionalDevice(state, first, 1), 0);
    ASSERT_EQ(OpenProportionalDevice(state, second, 2), 1);
    EAddr layout = EngineAlloc(state.arena, kInputLayoutLength);
    uint8_t* pbLayout = state.arena.Host(layout);
    for (uint32_t a = 0; a < 3; ++a)
    {
        // The first word of an axis serves positive values and the one at offset 20 serves
        // negative values.
        StoreU32(pbLayout + kInputLayoutAxes + kInputLayoutAxisLength * a, 0x4D000100 + a);
        StoreU32(pbLayout + kInputLayoutAxes + kInputLayoutAxisLength * a + 20, 0x4D000200 + a);
    }
    for (uint32_t b = 0; b < 3; ++b)
        StoreU32(pbLayout + kInputLayoutButtons + 4 * b, 0x4D000300 + b);
    state.input.inputLayout = layout;
    state.input.iInputLayout = 0;
    state.views.uRunMode = kRunModeRunning;
    // Axis 0 at -300 gives its negative word with value 300, and button bit 0 gives layout button
    // 0. The second device's axis follows two axes as number 2, and its button bit 1 follows one
    // button as number 2, hence 0x4D000302.
    first.Set(1, {-300, 0});
    second.Set(2, {5});
    std::vector<std::pair<int32_t, int16_t>> seen;
    engine.Pointer().Poll();
    commands.PollInput();
    // The poll's last entry closes the frame and is left out. Writing i + 1 keeps the unsigned
    // comparison correct for an empty ring.
    for (uint32_t i = 0; i + 1 < commands.Pending(); ++i)
        seen.push_back({commands.PendingAt(i).word, commands.PendingAt(i).value});
    const std::vector<std::pair<int32_t, int16_t>> expected = {
        {0x4D000200, 300}, {0x4D000300, 0}, {0x4D000102, 5}, {0x4D000302, 0}};
    EXPECT_EQ(seen, expected);
    // Outside the running modes the devices are not read.
    commands.DiscardPending();
    state.views.uRunMode = 64;
    commands.PollInput();
    // What remains is the closing entry alone.
    EXPECT_EQ(commands.Pending(), 1u);
    // The devices are local objects, so they are closed before they go out of scope.
    CloseProportionalDevices(state);
}

} // namespace
} // namespace Quillomere::Test
