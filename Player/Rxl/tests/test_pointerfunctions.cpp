// RXL's direct pointer functions in the headless engine: the device read at the moment of the call, the
// buttons with the system's swap and while the shell has the mouse disabled, the shape, the position and the
// visibility count.
#include "Rxl/tests/engineworld.h"

#include "Engine/pointer.h"

namespace Quillomere::Test
{
namespace
{

class PointerFunctions : public RxlEngineWorld
{
protected:
    void SetUp() override
    {
        WorldBuilder wb;
        wb.Add(2, 0, "runner");
        Open(wb);
        engine.RunFrames(1);
    }
    uint8_t* PointerRecord() { return engine.State().arena.Host(engine.State().cells.pointer); }
    int32_t Call(const char* keyword)
    {
        return Evaluate([&](RxlAssembler& a) { a.Op(keyword); }).payload;
    }
};

TEST_F(PointerFunctions, PositionIsReadFromTheDeviceNowAndKeptInThePointerRecord)
{
    // The device moves after the frame's poll: the functions see the new place, left of the view window too.
    engine.Pointer().SetPosition(-5, 7);
    EXPECT_EQ(Call("mousex"), -5);
    EXPECT_EQ(LoadI16(PointerRecord()), -5);
    EXPECT_EQ(LoadI16(PointerRecord() + 2), 7);
    engine.Pointer().SetPosition(12, -3);
    EXPECT_EQ(Call("mousey"), -3);
    EXPECT_EQ(LoadI16(PointerRecord() + 2), -3);
}

TEST_F(PointerFunctions, ButtonsFollowTheSystemSwapAndKeepTheOtherBits)
{
    struct Case
    {
        bool swapped;
        uint16_t hardware;
        int32_t expected;
    };
    const Case cases[] = {
        {false, 1, 1}, {false, 2, 2}, {false, 4, 4}, {true, 2, 1},
        {true, 1, 2},  {true, 4, 4},  {true, 7, 7},  {false, 0, 0},
    };
    for (const Case& c : cases)
    {
        engine.State().input.bButtonsSwapped = c.swapped;
        StoreU16(PointerRecord() + 4, 0x0107); // a bit outside the three buttons stays
        engine.Pointer().SetButtons(c.hardware);
        EXPECT_EQ(Call("mouseb"), 0x0100 | c.expected) << c.swapped << " " << c.hardware;
        EXPECT_EQ(LoadU16(PointerRecord() + 4), 0x0100 | c.expected);
    }
}

TEST_F(PointerFunctions, ButtonsStandWhileTheShellHasTheMouseDisabled)
{
    StoreU16(PointerRecord() + 4, 2);
    engine.State().input.uInputWord |= 0x8000;
    engine.Pointer().SetButtons(1);
    EXPECT_EQ(Call("mouseb"), 2);
    engine.Pointer().SetButtons(5);
    EXPECT_EQ(Call("mouseb"), 2);
    engine.State().input.uInputWord &= 0x7FFF;
    EXPECT_EQ(Call("mouseb"), 5);
    // The word is signed: the top bit of the record reads negative.
    StoreU16(PointerRecord() + 4, 0x8000);
    engine.State().input.uInputWord |= 0x8000;
    EXPECT_EQ(Call("mouseb"), -32768);
}

TEST_F(PointerFunctions, MovingThePointerGoesThroughTheDevice)
{
    Evaluate([](RxlAssembler& a) { a.Int(30).Int(-4).Op("setmspos"); });
    engine.Pointer().Poll();
    const uint8_t* pb = engine.State().arena.Host(engine.Pointer().StateRecord());
    EXPECT_EQ(LoadI16(pb), 30);
    EXPECT_EQ(LoadI16(pb + 2), -4);
}

TEST_F(PointerFunctions, HidingTwiceNeedsOneShowingOnly)
{
    EnginePointer& pointer = engine.EngineDrawnPointer();
    ASSERT_EQ(pointer.Count(), 255);
    Call("mouseon");
    EXPECT_EQ(pointer.Count(), 0);
    Call("mouseoff");
    Call("mouseoff");
    EXPECT_EQ(pointer.Count(), 255);
    Call("mouseon");
    EXPECT_EQ(pointer.Count(), 0);
    Call("mouseon");
    EXPECT_EQ(pointer.Count(), 1);
    Call("mouseoff"); // shown more than once: mouseoff leaves it
    EXPECT_EQ(pointer.Count(), 1);
}

TEST_F(PointerFunctions, TheShapeChosenIsReadBackAndKeptForTheBackground)
{
    EngineArena& arena = engine.State().arena;
    const EAddr sprite = EngineAllocFixed(arena, kSpriteRecordLength);
    engine.EngineDrawnPointer().SetGlobalPointer(0, 3, sprite);
    Evaluate([](RxlAssembler& a) { a.Int(3).Op("setmsimg"); });
    EXPECT_EQ(engine.EngineDrawnPointer().Shape(), 3);
    EXPECT_EQ(engine.State().dialogs.iBackgroundPointerShape, 3);
    const RxlValue shape = Evaluate([](RxlAssembler& a) { a.Op("getmsimg"); });
    EXPECT_EQ(LoadI16(arena.Host(static_cast<EAddr>(shape.payload))), 3);
    // A shape the pointer layer refuses leaves the shape, and the background keeps the one in force.
    Evaluate([](RxlAssembler& a) { a.Int(9).Op("setmsimg"); });
    EXPECT_EQ(engine.EngineDrawnPointer().Shape(), 3);
    EXPECT_EQ(engine.State().dialogs.iBackgroundPointerShape, 3);
}

} // namespace
} // namespace Quillomere::Test
