// The handlers of buttons, toggles, switch panels, page tabs and roots, driven by input events.
#include "Dialogs/tests/dialog_fixture.h"

namespace Quillomere::Test
{
namespace
{

// Dialogs described as text are opened and fed input events, and the outcome is read from the
// handler's result, the item's fields and the dialog's flags. A result of 5 reports that the item
// acted or changed, and 0 that it did not. The fixture builds the block, lets a hook adjust it,
// and only then opens the dialog. The slider tests use that hook to install their handlers in
// time.
DialogEvent Event(uint16_t uKind, uint32_t uTime = 0, int16_t iCharacter = 0)
{
    DialogEvent e;
    e.uKind = uKind;
    e.iButtons = 1;
    e.uTime = uTime;
    e.iCharacter = iCharacter;
    return e;
}

// Opens the first record of a block built from the given items. The data area only refers to the
// caller's memory, so that memory must outlive the fixture.
struct OpenFixture
{
    DialogBench bench;
    ResourceBlock block;
    int32_t iDialog = 0;
    explicit OpenFixture(const std::string& strItems, DataArea data = {},
                         void (*pfnEdit)(OpenFixture&) = nullptr)
        : block(BlockOfText("dialog D x=0 y=0 w=200 h=100\n" + strItems + "end\n"))
    {
        // The hook runs after the block exists and before the dialog opens, so bound fields and
        // handlers are already in place for what opening does.
        if (pfnEdit)
            pfnEdit(*this);
        iDialog = bench.system.OpenDialogRecord(block, 256, data);
        EXPECT_NE(iDialog, 0);
    }
    int32_t Send(int32_t iItem, DialogEvent e) { return bench.system.SendInput(iDialog, iItem, e); }
    uint32_t DialogFlags() { return bench.system.Entry(iDialog)->uFlags; }
    // Reads the item's record in the block. Field 5 holds the flags and field 11 the value.
    int32_t Field(int32_t iItem, int32_t n)
    {
        return bench.system.GetItemField(block, bench.system.GetDialogItem(block, 256, iItem), n);
    }
};

TEST(PushButton, EndsTheDialogOnPressOrOnReleaseByItsFlags)
{
    // With 0x400 the press ends the dialog and answers 0; with 0x40 the press only marks the
    // button and the release ends it.
    OpenFixture atOnce(" item 1 type=6 w=20 h=10 flags=0x8400\n");
    EXPECT_EQ(atOnce.Send(1, Event(8)), 0);
    EXPECT_TRUE(atOnce.DialogFlags() & DialogFlag::kEndedByItem) << "ended on the press";

    OpenFixture onRelease(" item 1 type=6 w=20 h=10 flags=0x8040\n");
    EXPECT_EQ(onRelease.Send(1, Event(8)), 5);
    EXPECT_TRUE(onRelease.Field(1, 5) & ItemFlag::kPressed);
    EXPECT_FALSE(onRelease.DialogFlags() & DialogFlag::kEndedByItem);
    EXPECT_EQ(onRelease.Send(1, Event(16)), 5);
    EXPECT_TRUE(onRelease.DialogFlags() & DialogFlag::kEndedByItem);
    EXPECT_FALSE(onRelease.Field(1, 5) & ItemFlag::kPressed);

    // The activation key presses and releases at once; other keys go back to the system; disabled buttons
    // ignore everything.
    OpenFixture key(" item 1 type=6 w=20 h=10 flags=0x8040\n item 2 type=6 w=20 h=10 flags=0xC040\n");
    EXPECT_EQ(key.Send(1, Event(512, 0, 'x')), 0);
    EXPECT_EQ(key.bench.system.returnedKeys, (std::vector<int16_t>{'x'}));
    // Flag 0x4000 in 0xC040 disables the second button, which otherwise matches the first.
    EXPECT_EQ(key.Send(2, Event(8)), 0);
    EXPECT_FALSE(key.DialogFlags() & DialogFlag::kEndedByItem);
    // A character of -1 stands for the activation key. One such event does the work of press and
    // release, so the pressed flag is already clear afterwards.
    EXPECT_EQ(key.Send(1, Event(512, 0, -1)), 5);
    EXPECT_TRUE(key.DialogFlags() & DialogFlag::kEndedByItem);
    EXPECT_FALSE(key.Field(1, 5) & ItemFlag::kPressed);
}

TEST(PushButton, DoublePressFilterDropsAPressWithinTheInterval)
{
    // Presses at 1000 and 1300 give one activation, and presses at 1000 and 1500 give two.
    for (auto [uGap, cActivations] : {std::pair{300u, 1}, std::pair{500u, 2}})
    {
        OpenFixture f(" item 1 type=6 w=20 h=10 flags=0x88000\n");
        int32_t c = 0;
        for (uint32_t uTime : {1000u, 1000u + uGap})
        {
            f.Send(1, Event(8, uTime));
            // Activations are counted on the release, so a dropped press must also keep its own
            // release from answering 5.
            c += f.Send(1, Event(16, uTime + 50)) == 5;
        }
        EXPECT_EQ(c, cActivations) << "presses " << uGap << " ms apart";
    }
}

TEST(ToggleButton, TogglesAndMomentaryFollowsThePointer)
{
    OpenFixture f(" item 1 type=7 w=20 h=10 flags=0x8000 value=4 on=4 off=9\n"
                  " item 2 type=7 w=20 h=10 flags=0x8200 value=0 on=1 off=0\n");
    // The value starts at the on value 4, so the first press moves it to 9 and clears the pressed
    // flag, and the next one brings back 4. Values other than 1 and 0 show that the item's own
    // pair is used.
    EXPECT_EQ(f.Send(1, Event(8)), 5);
    EXPECT_EQ(f.Field(1, 11), 9);
    EXPECT_FALSE(f.Field(1, 5) & ItemFlag::kPressed);
    EXPECT_EQ(f.Send(1, Event(8)), 5);
    EXPECT_EQ(f.Field(1, 11), 4);
    EXPECT_TRUE(f.Field(1, 5) & ItemFlag::kPressed);

    EXPECT_EQ(f.Send(2, Event(8)), 0) << "a momentary toggle ignores the press";
    // With flag 0x200 the value follows the pointer: kind 2 switches it on and kind 4 switches it
    // off, with no press in between.
    EXPECT_EQ(f.Send(2, Event(2)), 5);
    EXPECT_EQ(f.Field(2, 11), 1);
    EXPECT_EQ(f.Send(2, Event(4)), 5);
    EXPECT_EQ(f.Field(2, 11), 0);

    // Flag 0x10 resets the value to the off value when the dialog opens.
    OpenFixture reset(" item 1 type=7 w=20 h=10 flags=0x8090 value=1 on=1 off=3\n");
    EXPECT_EQ(reset.Field(1, 11), 3);
    EXPECT_FALSE(reset.Field(1, 5) & ItemFlag::kPressed);
}

// Tabs 1 and 2 select pages 3 and 4, which hold one text each; all four share the value at byte 0 of the
// dialog's data.
void BindValues(OpenFixture& f)
{
    for (int32_t i = 1; i <= 4; ++i)
    {
        // An item's fields start at byte 12 and take six bytes each, so field 11, the value,
        // begins at byte 78: a 16-bit tag first, then the 32-bit location.
        uint32_t item = f.bench.system.GetDialogItem(f.block, 256, i);
        StoreU16(f.block.At(item + 12 + 6 * 11), kBound | 1);
        StoreU32(f.block.At(item + 12 + 6 * 11 + 2), Location(0, 32, 0));
    }
}

TEST(PagesAndTabs, SharedValueShowsTheSelectedTabsPage)
{
    // The dialog reads and writes this variable directly, so it is declared before the fixture and
    // outlives it. Starting at 1, it selects the first tab.
    int32_t iValue = 1;
    OpenFixture f(" item 1 type=27 x=0 y=0 w=40 h=12 flags=0x8000 on=1\n"
                  " item 2 type=27 x=40 y=0 w=40 h=12 flags=0x8000 on=2\n"
                  " item 3 type=26 x=0 y=20 w=100 h=40 on=1\n item 5 type=6 parent=3 w=50 h=10 paper=3\n"
                  " item 4 type=26 x=0 y=20 w=100 h=40 on=2\n item 6 type=6 parent=4 w=50 h=10 paper=4\n",
                  {reinterpret_cast<uint8_t*>(&iValue), 4}, BindValues);
    // Pixel (10, 25) lies inside the one item of either page, which covers x 0 to 49 and y 20 to
    // 29, so its colour tells which page was drawn.
    auto drawnPaper = [&]
    {
        f.bench.system.DrawDialog(f.iDialog);
        return f.bench.Pixel(10, 25);
    };
    EXPECT_EQ(drawnPaper(), 3);
    EXPECT_TRUE(f.Field(4, 5) & ItemFlag::kHidden);
    EXPECT_EQ(f.Send(2, Event(8)), 5);
    EXPECT_EQ(iValue, 2) << "the tab writes its own value into the bound data";
    EXPECT_EQ(drawnPaper(), 4);
    EXPECT_TRUE(f.Field(3, 5) & ItemFlag::kHidden);
    EXPECT_FALSE(f.Field(4, 5) & ItemFlag::kHidden);
    EXPECT_EQ(f.Send(2, Event(8)), 0) << "the selected tab does not change";
}

TEST(Roots, InitialiseSetsDialogFlagsAndABackgroundRootRefusesForeignFocus)
{
    DialogBench bench;
    ResourceBlock block = BlockOfText("dialog K type=2 w=10 h=10 options=1\nend\n"
                                      "dialog C type=3 w=10 h=10\nend\n"
                                      "dialog B type=0 w=10 h=10\nend\n");
    int32_t iKeep = bench.system.OpenDialogRecord(block, 256);
    ASSERT_NE(iKeep, 0);
    // Compared with the whole mask, so the check also holds if the flag is made of several bits.
    EXPECT_EQ(bench.system.Entry(iKeep)->uFlags & DialogFlag::kKeepFocus, DialogFlag::kKeepFocus);
    // A missing record becomes an empty reference, so kNoRecord is never stored as an item.
    ItemRef chain = bench.system.FindDialogInBlock(&block, "C") != kNoRecord
                        ? ItemRef{&block, bench.system.FindDialogInBlock(&block, "C")}
                        : ItemRef{};
    int32_t iChain = bench.system.OpenDialogRecord(block, chain.item);
    EXPECT_TRUE(bench.system.Entry(iChain)->uFlags & DialogFlag::kChain);
    int32_t iBack = bench.system.OpenDialogRecord(block, bench.system.FindDialogInBlock(&block, "B"));
    ItemMessage m;
    ASSERT_EQ(bench.system.BuildItemMessage(m, iBack, 0, ItemCode::kFocusRequest, 32), 1);
    m.aiTail[0] = 1;
    m.aiTail[1] = -1;
    // The root answers a focus request it will not accept by stopping the program, which surfaces
    // here as an exception.
    EXPECT_THROW(bench.system.SendItemMessage(m), FatalInternalError);
    // The exception leaves in the middle of a send, so the nesting count must be restored on that
    // path too.
    EXPECT_EQ(bench.system.NestedSends(), 0);
}

} // namespace
} // namespace Quillomere::Test

namespace Quillomere::Test
{
namespace
{

// Slider handlers as the number items will install them: draw, and input along the item's axis.
int32_t SliderHandler(DialogSystem& s, ItemMessage& m)
{
    int32_t iType = m.pBlock->ItemType(m.item);
    if (m.iCode == ItemCode::kDraw)
        DrawSlider(s, m, iType);
    if (m.iCode != ItemCode::kInput || !m.pEvent)
        return 0;
    // Type 12 runs along x and takes the left and right edges; type 13 runs along y with the top
    // and bottom ones.
    return iType == 12 ? SliderInput(s, m, m.rect[0], m.rect[2], m.pEvent->x, iType)
                       : SliderInput(s, m, m.rect[1], m.rect[3], m.pEvent->y, iType);
}

struct SliderFixture : OpenFixture
{
    // The handlers go in through the hook, since by the time this constructor's body ran the
    // dialog would already be open.
    explicit SliderFixture(const std::string& strItem) : OpenFixture(strItem, {}, Install) {}
    static void Install(OpenFixture& f)
    {
        f.bench.system.handlers[12] = SliderHandler;
        f.bench.system.handlers[13] = SliderHandler;
    }
    int32_t At(uint16_t uKind, int16_t x, int16_t y = 5)
    {
        DialogEvent e = Event(uKind);
        e.x = x;
        e.y = y;
        return Send(1, e);
    }
};

TEST(Slider, PagesAndDragsWithinItsRange)
{
    // A track from x 0 to 100, values 0 to 100, knob a tenth of the track, page 10, step 5.
    SliderFixture f(" item 1 type=12 x=0 y=0 w=101 h=12 value=50 on=0 off=100 f14=5 f15=10 f16=4 f17=10\n");
    // A press beside the knob moves the value by one page: 95 lies past it, so 50 becomes 60, and
    // 2 lies before it, so 60 returns to 50.
    EXPECT_EQ(f.At(8, 95), 5);
    EXPECT_EQ(f.Field(1, 11), 60);
    EXPECT_EQ(f.At(8, 2), 5);
    EXPECT_EQ(f.Field(1, 11), 50);
    // A press on the knob starts a drag; a move to three quarters sets a multiple of the step.
    EXPECT_EQ(f.At(8, 50), 0);
    EXPECT_TRUE(f.bench.system.bPointerCapture);
    EXPECT_EQ(f.At(256, 80), 5);
    EXPECT_EQ(f.Field(1, 11) % 5, 0);
    EXPECT_GT(f.Field(1, 11), 70);
    // The pointer is far beyond the track, and the value stops at 100.
    EXPECT_EQ(f.At(256, 400), 5);
    EXPECT_EQ(f.Field(1, 11), 100) << "held at the top of the range";
    // The release changes no value and so answers 0, but it must still give up the pointer
    // capture.
    EXPECT_EQ(f.At(16, 400), 0);
    EXPECT_FALSE(f.bench.system.bPointerCapture);
    f.bench.system.DrawDialog(f.iDialog);
}

TEST(Slider, EmptyRangeOrNoStepDrawsAFullKnobAndIgnoresInput)
{
    // The first two sliders have equal ends, 7 and 7. The third has a real range from 0 to 10 but
    // a step of 0.
    for (const char* pszItem : {" item 1 type=12 x=0 y=0 w=101 h=12 value=7 on=7 off=7 f14=1 f15=1 f17=1\n",
                                " item 1 type=13 x=0 y=0 w=12 h=101 value=7 on=7 off=7 f14=1 f15=1 f17=1\n",
                                " item 1 type=12 x=0 y=0 w=101 h=12 value=3 on=0 off=10 f14=0 f15=1\n"})
    {
        SliderFixture f(pszItem);
        // Both coordinates are 90, so the event lies far along the track whichever axis the slider
        // uses.
        for (uint16_t uKind : {8, 256, 16, 32})
            EXPECT_EQ(f.At(uKind, 90, 90), 0) << pszItem;
        EXPECT_FALSE(f.bench.system.bPointerCapture);
        // The expected value is the digit after "value=" in the item text. The offset also fits
        // the vertical item, because swapping its width and height leaves the text equally long.
        EXPECT_EQ(f.Field(1, 11), pszItem[strlen(" item 1 type=12 x=0 y=0 w=101 h=12 value=")] - '0');
        f.bench.system.DrawDialog(f.iDialog);
        // The knob's raised bevel runs the whole track: its highlight at both ends.
        bool bHorizontal = std::string(pszItem).find("type=12") != std::string::npos;
        EXPECT_EQ(f.bench.Pixel(1, 1), 16 + 5) << pszItem;
        // The far end is sampled at 98 on a track of 101 pixels, along x or y by the slider's
        // type.
        EXPECT_EQ(bHorizontal ? f.bench.Pixel(98, 1) : f.bench.Pixel(1, 98), 16 + 5) << pszItem;
    }
}

} // namespace
} // namespace Quillomere::Test
