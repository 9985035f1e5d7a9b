// The frame loop: its stage order, its result, the event latch and the least background.
#include "Engine/bytes.h"
#include "Engine/frame.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace Quillomere
{
namespace
{

// Every stage and hook appends its name.
void Trace(EngineState& state, std::vector<std::string>& log)
{
    FrameStages& s = state.stages;
    s.pollInput = [&] { log.push_back("poll"); };
    s.drainCommands = [&]
    {
        log.push_back("drain");
        return 0;
    };
    s.refreshAttachedSounds = [&] { log.push_back("sounds"); };
    s.runMotion = [&](EAddr) { log.push_back("motion"); };
    s.runObjectPrograms = [&](EAddr) { log.push_back("programs"); };
    s.buildView = [&] { log.push_back("view"); };
    s.depthSortView = [&]
    {
        log.push_back("sort");
        return kNullAddr;
    };
    s.drawMessageLines = [&] { log.push_back("messages"); };
    s.dialogSteps = [&]
    {
        log.push_back("dialogs");
        return -1;
    };
    s.drawBackground = [&] { log.push_back("background"); };
    s.drawView = [&] { log.push_back("draw"); };
    s.drawWindowOverlays = [&] { log.push_back("overlays"); };
    // i is captured by value, since the loop has gone on by the time a hook runs; a reference
    // would name a dead variable.
    for (int i = 0; i < EngineServiceTable::kFrameHookCount; ++i)
        state.services.frameHooks[i] = [&log, i] { log.push_back("hook" + std::to_string(i)); };
}

// Root object only, so that motion and programs have a root to start from.
void RootOnly(EngineState& state)
{
    // The table is a single 4-byte entry, the address of object 0's head. The highest index stored
    // below is inclusive, so 0 stands for one object, not for none.
    EAddr tables = EngineAlloc(state.arena, 4);
    EAddr head = EngineAlloc(state.arena, 68);
    StoreU32(state.arena.Host(tables), head);
    StoreI16(state.arena.Host(state.world.indexHighest), 0);
    StoreU32(state.arena.Host(state.world.indexTables), tables);
}

TEST(RunFrame, RunsItsStagesInTheFrameOrderOncePerVisibleWindow)
{
    EngineState state(64 * 1024 * 1024);
    RootOnly(state);
    // A second window in the chain, hidden: its stages do not run.
    EAddr w1 = EngineAlloc(state.arena, kWindowHeadLength);
    // The copy has to come before window 0 gets its link to 1. Taken afterwards, window 1 would
    // carry that link too and name itself as its successor.
    std::memcpy(state.arena.Host(w1), state.arena.Host(state.views.aWindows[0]), kWindowHeadLength);
    state.arena.Host(w1)[WindowField::kWindowFlags] = kWindowHidden;
    state.views.aWindows[1] = w1;
    StoreI16(state.arena.Host(state.views.aWindows[0]) + WindowField::kNextWindow, 1);
    std::vector<std::string> log;
    Trace(state, log);
    EXPECT_EQ(RunFrame(state, -1), kFrameContinue);
    // 28 entries: 15 hooks and 13 stage calls, as drain runs twice, after the poll and again after
    // the overlays. Stages run for the hidden window would show up as repeated entries.
    const std::vector<std::string> expected = {
        "hook0",  "poll",  "hook1",    "drain",    "hook2",   "sounds", "hook3",
        "motion", "hook4", "programs", "hook5",    "hook6",   "view",   "hook7",
        "sort",   "hook8", "messages", "hook9",    "dialogs", "hook10", "background",
        "hook11", "draw",  "hook12",   "overlays", "hook13",  "drain",  "hook14"};
    EXPECT_EQ(log, expected);
    EXPECT_FALSE(state.dialogs.bInFrame);
}

TEST(RunFrame, MapsTheDrainResultOntoTheShellsFrameResult)
{
    struct Case
    {
        int32_t iFirst, iSecond, iResult;
    };
    // The first drain that is not 0 decides: {-5, kFrameRestart} ends the world although the
    // second value asks for a restart. kFrameRestart passes through unchanged, while 1 and -5 both
    // become kFrameWorldEnded.
    for (Case c :
         {Case{0, 0, kFrameContinue}, Case{kFrameRestart, 0, kFrameRestart}, Case{1, 0, kFrameWorldEnded},
          Case{0, kFrameRestart, kFrameRestart}, Case{-5, kFrameRestart, kFrameWorldEnded}})
    {
        EngineState state(64 * 1024 * 1024);
        int calls = 0;
        state.stages.drainCommands = [&] { return ++calls == 1 ? c.iFirst : c.iSecond; };
        EXPECT_EQ(RunFrame(state, -1), c.iResult) << c.iFirst << " " << c.iSecond;
    }
}

TEST(RunFrame, LatchesThePendingEventsAndQueuesDialogAnswers)
{
    EngineState state(64 * 1024 * 1024);
    std::vector<int32_t> queued;
    state.stages.queueCommand = [&](int32_t w) { queued.push_back(w); };
    int32_t answer = 0x58000001;
    state.stages.dialogSteps = [&] { return answer; };
    uint8_t* pbEvents = state.arena.Host(state.cells.frameEvents);
    // 0x6 sets bits 1 and 2 in the pending word. The plain store also wipes bit 0, which a new
    // state has pending, so the latched word is exactly 0x6.
    StoreU32(pbEvents, 0x6);
    RunFrame(state, -1);
    // The word at 0 collects events for the next frame and the word at 4 holds those of the
    // current one; the frame moves the first into the second and clears it.
    EXPECT_EQ(LoadU32(pbEvents + 4), 0x6u);
    EXPECT_EQ(LoadU32(pbEvents), 0u);
    answer = -1;
    RunFrame(state, -1);
    EXPECT_EQ(LoadU32(pbEvents + 4), 0u);
    EXPECT_EQ(queued, std::vector<int32_t>{0x58000001});
    // With bFrameStop set, the answer 5 does not reach the queue, which still holds just the word
    // of the first frame.
    state.dialogs.bFrameStop = true;
    answer = 5;
    RunFrame(state, -1);
    EXPECT_EQ(queued.size(), 1u);
}

TEST(RunFrame, TheLeastBackgroundFillsTheWindowAndPresentsIt)
{
    EngineState state(64 * 1024 * 1024);
    MemoryDisplayDriver display(state.arena, 64, 40);
    state.drivers.pDisplay = &display;
    state.SetDefaultConfiguration(64, 40);
    // Shrink the window to columns 10..19 and rows 5..9.
    uint8_t* pb = state.arena.Host(state.views.aWindows[0]);
    StoreI16(pb + WindowField::kClipLeft, 10);
    StoreI16(pb + WindowField::kClipRight, 19);
    StoreI16(pb + WindowField::kClipTop, 5);
    StoreI16(pb + WindowField::kClipBottom, 9);
    state.views.uBackgroundColour = 7;
    EXPECT_EQ(RunFrame(state, -1), kFrameContinue);
    EXPECT_EQ(display.PresentCount(), 1u);
    int cSeven = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x)
        {
            bool bInside = x >= 10 && x <= 19 && y >= 5 && y <= 9;
            uint8_t c = display.Presented()[y * 64 + x];
            EXPECT_EQ(c, bInside ? 7 : 0) << x << "," << y;
            cSeven += c == 7;
        }
    // The clip edges are inclusive: 10 to 19 makes ten columns and 5 to 9 five rows, so 50 pixels.
    EXPECT_EQ(cSeven, 50);
    // The driver left every row's crossing count at 0.
    for (int y = 5; y <= 9; ++y)
        EXPECT_EQ(LoadI16(state.arena.Host(state.cells.spanList) + kSpanListHead + kSpanRow * y), 0);
}

TEST(RunFrame, AWindowChainThatLoopsDrawsEachWindowOnce)
{
    EngineState state(64 * 1024 * 1024);
    // Window 0 names itself as its successor, the shortest possible loop. A frame that just
    // followed the links would not return.
    StoreI16(state.arena.Host(state.views.aWindows[0]) + WindowField::kNextWindow, 0);
    int cViews = 0;
    state.stages.buildView = [&] { ++cViews; };
    RunFrame(state, -1);
    EXPECT_EQ(cViews, 1);
}

} // namespace
} // namespace Quillomere

namespace Quillomere
{
namespace
{

TEST(EngineTimers, SetTheirEventBitsWhenDueAndTheFrameLatchesThem)
{
    EngineState state(64 * 1024 * 1024);
    ManualClock clock;
    state.pClock = &clock;
    SetEngineTimer(state, 0, 100); // A: bit 1
    SetEngineTimer(state, 3, 30);  // D: bit 4
    // The call changes nothing: by the pattern of A and D its bit would be 0x20, which no step
    // below expects.
    SetEngineTimer(state, 4, 10);  // no timer E
    uint8_t* pbEvents = state.arena.Host(state.cells.frameEvents);
    struct Step
    {
        uint32_t msAdvance;
        uint32_t uCurrent;
    };
    // The world start leaves bit 0 pending for the first frame.
    for (Step s : {Step{0, 0x1}, Step{29, 0}, Step{1, 0x10}, Step{70, 0x12}, Step{10, 0}, Step{500, 0x12},
                   Step{30, 0x10}})
    {
        // The clock reads 0, 29, 30, 100, 110, 610 and 640 in turn. At 100 A is due, and D, due
        // since 60, sets its bit once, not once for each period missed. At 640 D is due again, 30
        // after 610, but A is not.
        clock.Advance(s.msAdvance);
        RunFrame(state, -1);
        EXPECT_EQ(LoadU32(pbEvents + 4), s.uCurrent) << clock.Milliseconds();
    }
    // A period of 0 stops the timer, so after another 1000 ms A's bit 1 is set alone.
    SetEngineTimer(state, 3, 0);
    clock.Advance(1000);
    RunFrame(state, -1);
    EXPECT_EQ(LoadU32(pbEvents + 4), 0x2u);
}

TEST(OpenDisplay, TakesTheDriversDisplayInfoAndClearsFlag0x40)
{
    EngineState state(64 * 1024 * 1024);
    RecordingDisplayDriver display(state.arena, 640, 480, 0x141);
    ASSERT_TRUE(OpenDisplay(state, display));
    EXPECT_EQ(state.drivers.pDisplay, &display);
    EXPECT_EQ(LoadU32(state.arena.Host(state.drivers.displayInfo) + DisplayInfoField::kFlags), 0x101u);
    ASSERT_EQ(display.Calls().size(), 1u);
    EXPECT_EQ(LoadI16(display.Calls()[0].abRecord.data() + 2), 0) << "kind 0";
}

} // namespace
} // namespace Quillomere

namespace Quillomere
{
namespace
{

TEST(RunFrame, TheMouseHomeMarkerIsInThePresentedPictureAndOutOfTheViewAfter)
{
    EngineState state(64 * 1024 * 1024);
    MemoryDisplayDriver display(state.arena, 64, 40);
    state.drivers.pDisplay = &display;
    state.SetDefaultConfiguration(64, 40);
    std::vector<std::string> log;
    auto presents = [&] { return " after " + std::to_string(display.PresentCount()) + " presents"; };
    state.stages.drawWindowOverlays = [&] { log.push_back("overlays" + presents()); };
    state.stages.placeMouseHomeMarker = [&] { log.push_back("place" + presents()); };
    state.stages.drawMouseHomeMarker = [&] { log.push_back("restore" + presents()); };
    RunFrame(state, -1);
    RunFrame(state, -1);
    // placeMouseHomeMarker runs while the count is still N and drawMouseHomeMarker once it is N +
    // 1, so the present lies between them. The second frame shows the pair repeating.
    const std::vector<std::string> expected = {"overlays after 0 presents", "place after 0 presents",
                                               "restore after 1 presents",  "overlays after 1 presents",
                                               "place after 1 presents",    "restore after 2 presents"};
    EXPECT_EQ(log, expected);
}

} // namespace
} // namespace Quillomere
