// The object view: it draws only an object head the world knows, and dragging turns the object or, with
// shift, changes its distance.
#include "Dialogs/objectview.h"
#include "Dialogs/tests/dialog_fixture.h"

#include <set>

namespace Quillomere::Test
{
namespace
{

// Draws the object as a filled box in a colour of its own, and remembers how it was asked to.
struct FakeRenderer : ObjectViewRenderer
{
    std::set<uint32_t> heads;
    DialogSurface* pSurface = nullptr;
    struct Call
    {
        uint32_t head;
        uint16_t uPitch, uHeading;
        double rDistance;
    };
    std::vector<Call> calls;
    bool IsObjectHead(uint32_t head) override { return heads.count(head) > 0; }
    void DrawObject(uint32_t head, const ItemBox& box, uint16_t uPitch, uint16_t uHeading,
                    double rDistance) override
    {
        calls.push_back({head, uPitch, uHeading, rDistance});
        pSurface->FillRect(box.left + 5, box.top + 5, box.right - 5, box.bottom - 5,
                           static_cast<uint8_t>(head), 6);
    }
};

const char* const kViews = R"(
dialog VIEW type=1 x=0 y=0 w=200 h=160
  item 1 type=17 x=10 y=10 w=101 h=61 flags=0x8000 value=77 on=0 off=0xC000 f14=0
  item 2 type=17 x=10 y=80 w=101 h=61 flags=0x8000 value=99 on=0 off=0 f14=0
end
)";

struct ViewBench : DialogBench
{
    ResourceBlock block = BlockOfText(kViews);
    FakeRenderer renderer;
    int32_t d = 0;
    ViewBench()
    {
        renderer.heads = {77};
        renderer.pSurface = &surface;
        system.pObjectViews = &renderer;
        d = system.OpenDialogRecord(block, system.FindDialogInBlock(&block, "VIEW"));
        uint32_t item = Item(1);
        system.SetItemFieldFloat(block, item, 14, 1000.0f);
        system.DrawDialog(d);
    }
    uint32_t Item(int32_t i) { return system.Entry(d)->states[i].item; }
    int32_t Send(uint16_t uKind, int16_t x, int16_t y, int16_t iModifiers = 0)
    {
        DialogEvent e;
        e.uKind = uKind;
        e.x = x, e.y = y;
        e.iButtons = 1;
        e.iCharacter = 1;
        e.iModifiers = iModifiers;
        return system.SendInput(d, 1, e);
    }
};

TEST(ObjectView, DrawsOnlyAnObjectHeadTheWorldKnows)
{
    ViewBench bench;
    ASSERT_EQ(bench.renderer.calls.size(), 1u)
        << "item 2 names no head of the world and shows only its frame";
    EXPECT_EQ(bench.renderer.calls[0].head, 77u);
    EXPECT_EQ(bench.renderer.calls[0].uHeading, 0xC000);
    EXPECT_EQ(bench.Pixel(60, 40), 77);
    EXPECT_NE(bench.Pixel(60, 110), 99);
}

TEST(ObjectView, DraggingTurnsTheObjectAndShiftDraggingChangesItsDistance)
{
    ViewBench bench;
    DialogSystem& s = bench.system;
    EXPECT_EQ(bench.Send(8, 50, 40), 0);
    EXPECT_TRUE(s.bPointerCapture);
    // A quarter of the width to the right turns the heading by a quarter turn, past the full turn.
    EXPECT_EQ(bench.Send(256, 75, 40), 5);
    EXPECT_EQ(s.GetItemField(bench.block, bench.Item(1), 13), 0);
    EXPECT_EQ(bench.renderer.calls.back().uHeading, 0) << "drawn again, the angle wrapped at 65536";
    // Half the height up raises the pitch by half a turn.
    EXPECT_EQ(bench.Send(256, 75, 10), 5);
    EXPECT_EQ(s.GetItemField(bench.block, bench.Item(1), 12), 0x8000);

    // Shift: up a tenth of the height moves it away by 30 %, down a third halves it at most.
    EXPECT_EQ(bench.Send(256, 75, 4, 1), 5);
    EXPECT_NEAR(s.GetItemFieldFloat(bench.block, bench.Item(1), 14), 1300.0, 0.01);
    EXPECT_EQ(bench.Send(256, 75, 24, 1), 5);
    EXPECT_NEAR(s.GetItemFieldFloat(bench.block, bench.Item(1), 14), 650.0, 0.01);
    EXPECT_EQ(bench.Send(16, 75, 24), 0);
    EXPECT_FALSE(s.bPointerCapture);
}

} // namespace
} // namespace Quillomere::Test
