// The pointer: its visibility count nests, the engine-drawn pointer is drawn and removed in every active
// window, shapes are chosen or refused, the device is followed, and the mouse-home marker is placed.
#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Quillomere::Test
{
namespace
{

class PointerTest : public ::testing::Test
{
protected:
    PointerTest()
        : state(64 * 1024 * 1024), displays{{{state.arena, 320, 200},
                                             {state.arena, 320, 200},
                                             {state.arena, 320, 200}}},
          pointer(state)
    {
        state.views.uRunMode = kRunModeEngineDrawnPointer;
        std::vector<EnginePointer::ActiveWindow> windows;
        for (uint8_t w = 0; w < 3; ++w)
        {
            windows.push_back({static_cast<uint8_t>(w + 4), static_cast<int16_t>(100 * w),
                               static_cast<int16_t>(10 * w), &displays[w]});
            for (uint32_t n = 0; n < 3; ++n)
                pointer.SetGlobalPointer(w, n, Sprite(8, 8));
            pointer.SetWindowPointer(w, 1, Sprite(8, 8));
            pointer.SetMarker(w, Sprite(16, 12));
        }
        pointer.SetActiveWindows(windows);
        state.views.iCurrentWindow = 4;
    }

    EAddr Sprite(int16_t cx, int16_t cy)
    {
        const EAddr record = EngineAlloc(state.arena, kSpriteRecordLength);
        const EAddr saved = EngineAlloc(state.arena, 64);
        uint8_t* pb = state.arena.Host(record);
        StoreI16(pb + 4, cx);
        StoreI16(pb + 6, cy);
        StoreU32(pb + kSpriteSavedBackground, saved);
        return record;
    }

    // The slots called on each display since the last look, as "slot x,y" for images.
    std::vector<std::string> Calls(int w)
    {
        std::vector<std::string> out;
        for (const auto& c : displays[w].Calls())
            out.push_back(c.strSlot == "image" ? "image " + std::to_string(LoadI16(c.abRecord.data())) + "," +
                                                     std::to_string(LoadI16(c.abRecord.data() + 2))
                                               : c.strSlot);
        displays[w].Clear();
        return out;
    }

    EngineState state;
    std::array<RecordingDisplayDriver, 3> displays;
    EnginePointer pointer;
};

TEST_F(PointerTest, TheVisibilityCountNestsAndOnlyTheOutermostShowDraws)
{
    // What each of the three displays was asked since the last look.
    const auto all = [this] { return std::vector<std::vector<std::string>>{Calls(0), Calls(1), Calls(2)}; };
    using Seen = std::vector<std::vector<std::string>>;
    ASSERT_EQ(pointer.SelectPointer(1), 0); // hidden: nothing drawn
    EXPECT_EQ(all(), Seen(3));
    // The pointer at (30, 40) of the first window has the same screen place in the others.
    StoreI16(state.arena.Host(pointer.CurrentRecord()), 30);
    StoreI16(state.arena.Host(pointer.CurrentRecord()) + 2, 40);
    EXPECT_EQ(pointer.ShowPointer(), 0);
    EXPECT_EQ(all(), (Seen{{"image 30,40"}, {"image -70,30"}, {"image -170,20"}}));
    EXPECT_EQ(pointer.ShowPointer(), 0); // never above 0, nothing drawn
    EXPECT_EQ(all(), Seen(3));
    EXPECT_EQ(pointer.HidePointer(), 255);
    EXPECT_EQ(all(), (Seen{{"restore"}, {"restore"}, {"restore"}}));
    EXPECT_EQ(pointer.HidePointer(), 254);
    EXPECT_EQ(pointer.ShowPointer(), 255);
    EXPECT_EQ(all(), Seen(3));
    EXPECT_EQ(pointer.ShowPointer(), 0);
    EXPECT_EQ(all(), (Seen{{"image 30,40"}, {"image -70,30"}, {"image -170,20"}}));
    // The current window is restored after the loops.
    EXPECT_EQ(state.views.iCurrentWindow, 4);
}

TEST_F(PointerTest, OutsideEngineDrawnModeTheCountIsAPlainCounter)
{
    state.views.uRunMode = kRunModeRunning;
    EXPECT_EQ(pointer.ShowPointer(), 0);
    EXPECT_EQ(pointer.ShowPointer(), 1);
    EXPECT_EQ(pointer.HidePointer(), 0);
    EXPECT_EQ(pointer.HidePointer(), 255);
    for (int w = 0; w < 3; ++w)
        EXPECT_TRUE(Calls(w).empty());
}

TEST_F(PointerTest, ShapesAreChosenOrRefused)
{
    state.views.uRunMode = kRunModeRunning;
    EXPECT_EQ(pointer.SelectPointer(0), -1);  // 0 only when the engine draws the pointer
    EXPECT_EQ(pointer.SelectPointer(3), -1);  // beyond the global shapes
    EXPECT_EQ(pointer.SelectPointer(-2), -1); // k equal to the window's count
    EXPECT_EQ(pointer.SelectPointer(-1), 0);
    EXPECT_EQ(pointer.Shape(), -1);
    const uint8_t before = pointer.Count();
    EXPECT_EQ(pointer.SelectPointer(-1), 0); // already current: no hide or show
    EXPECT_EQ(pointer.Count(), before);
    EXPECT_EQ(pointer.SelectPointer(2), 0);
    EXPECT_EQ(pointer.Shape(), 2);
    state.views.uRunMode = kRunModeEngineDrawnPointer;
    EXPECT_EQ(pointer.SelectPointer(0), 0);
}

TEST_F(PointerTest, TheEngineDrawnPointerFollowsTheDevice)
{
    pointer.SelectPointer(1);
    pointer.ShowPointer();
    uint8_t* pbDevice = state.arena.Host(state.cells.pointer);
    StoreI16(pbDevice, 55);
    StoreI16(pbDevice + 2, 66);
    pbDevice[6] = 1;
    pointer.SetBusy(true);
    pointer.FollowPointerDevice();
    EXPECT_EQ(pbDevice[6], 1);
    pointer.SetBusy(false);
    Calls(0);
    pointer.FollowPointerDevice();
    EXPECT_EQ(pbDevice[6], 0);
    EXPECT_EQ(LoadI16(state.arena.Host(pointer.CurrentRecord())), 55);
    EXPECT_EQ(Calls(0), (std::vector<std::string>{"restore", "image 55,66"}));
}

TEST_F(PointerTest, TheMarkerIsDrawnAtOneScreenPlaceInTheWindowsThatAreNotCurrent)
{
    pointer.SetMouseHome(150, 100);
    pointer.ShowMouseHomeMarker(); // steering is off: nothing
    EXPECT_TRUE(Calls(1).empty());
    state.input.uSteering = Steering::kMarkerDrawn | Steering::kHoldOn;
    state.views.iCurrentWindow = 5; // the second window
    pointer.ShowMouseHomeMarker();
    EXPECT_TRUE(state.input.uSteering & Steering::kMarkerElsewhere);
    // Corner (142, 94) on the screen: minus each window's origin.
    EXPECT_EQ(Calls(0), std::vector<std::string>{"image 142,94"});
    EXPECT_TRUE(Calls(1).empty());
    EXPECT_EQ(Calls(2), std::vector<std::string>{"image -58,74"});
    EXPECT_EQ(pointer.MarkerState(0), 1);
    pointer.PlaceMouseHomeMarker();
    EXPECT_EQ(Calls(1), std::vector<std::string>{"image 42,84"});
    EXPECT_EQ(pointer.MarkerState(1), 2);
    pointer.DrawMouseHomeMarker();
    EXPECT_EQ(Calls(1), std::vector<std::string>{"restore"});
    EXPECT_EQ(pointer.MarkerState(1), 1);
    pointer.HideMouseHomeMarker();
    EXPECT_EQ(Calls(0), std::vector<std::string>{"restore"});
    EXPECT_TRUE(Calls(1).empty());
}

TEST(PointerSteering, HoldAndToggleModesShowAndHideTheMarker)
{
    EngineState state(64 * 1024 * 1024);
    state.SetDefaultConfiguration(320, 200);
    ScriptedPointer device(state.arena);
    state.drivers.pPointer = &device;
    EngineCommands commands(state);
    std::vector<std::string> calls;
    commands.showMarker = [&]
    {
        calls.push_back("show " + std::to_string(commands.MouseHomeX()) + "," +
                        std::to_string(commands.MouseHomeY()));
    };
    commands.hideMarker = [&] { calls.push_back("hide"); };
    const auto poll = [&](uint16_t buttons)
    {
        device.SetButtons(buttons);
        device.Poll();
        commands.PollInput();
        commands.DiscardPending();
    };
    device.SetPosition(20, 30);
    // Hold mode: steering while the third button is down, homed at the window's centre.
    state.input.uSteering = Steering::kHoldMode;
    poll(4);
    poll(4);
    EXPECT_TRUE(state.input.uSteering & Steering::kHoldOn);
    poll(0);
    EXPECT_FALSE(state.input.uSteering & Steering::kHoldOn);
    EXPECT_EQ(calls, (std::vector<std::string>{"show 160,100", "hide"}));
    // Toggle mode: a click turns steering on, homed at the pointer, and the next click off.
    calls.clear();
    state.input.uSteering = Steering::kToggleMode | Steering::kHomeAtPointer;
    poll(4);
    EXPECT_TRUE(calls.empty());
    poll(0);
    EXPECT_TRUE(state.input.uSteering & Steering::kToggleOn);
    poll(4);
    poll(0);
    EXPECT_FALSE(state.input.uSteering & Steering::kToggleOn);
    EXPECT_EQ(calls, (std::vector<std::string>{"show 20,30", "hide"}));
}

} // namespace
} // namespace Quillomere::Test
