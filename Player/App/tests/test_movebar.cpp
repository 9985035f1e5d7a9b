// The movement bar: the drag values turned into movement commands by the input-settings table, the axes it
// offers, the view search of its buttons, and the bar in the frame hosting the navigation bar control: its
// layout, its buttons, its two menus and a drag across it.
#include "App/tests/barprobe.h"
#include "App/tests/player_fixture.h"

#include "App/mainframe.h"
#include "App/movebar.h"
#include "Engine/bytes.h"
#include "Engine/commands.h"

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

// An input-settings table whose axis k has the first word 0x100 + k and the second 0x200 + k.
std::vector<uint8_t> Table(std::array<uint8_t, 6> auSensitivity)
{
    std::vector<uint8_t> ab(kInputLayoutLength, 0);
    for (uint32_t k = 0; k < 6; ++k)
    {
        ab[34 + k] = auSensitivity[k];
        StoreU32(ab.data() + 256 + 40 * k, 0x100 + k);
        StoreU32(ab.data() + 276 + 40 * k, 0x200 + k);
    }
    return ab;
}

TEST(MovementBarPoll, MapsEachValueToItsAxisWordAndScaledStep)
{
    enum : size_t
    {
        nX,
        nY,
        nZ,
        nPitch,
        nRoll,
        nYaw
    };
    struct Case
    {
        size_t iParameter;
        int16_t iValue;
        uint8_t uSensitivity; // of the axis the parameter drives
        int32_t iWord;
        int16_t iStep;
    };
    const Case cases[] = {
        // X move takes its first word for a positive value, the other axes their second.
        {nX, -1, 4, 0x200, 1},
        {nX, 3, 4, 0x100, 3},
        {nY, 1, 4, 0x201, 1},
        {nY, -1, 4, 0x101, 1},
        {nZ, 7, 6, 0x202, 28},
        {nPitch, -2, 4, 0x103, 2},
        // The fifth parameter drives Z rotate, the sixth Y rotate.
        {nRoll, 2, 5, 0x205, 4},
        {nYaw, 2, 3, 0x204, 1},
        // Sensitivity 0 shifts right by 4: the step is 0 but queued all the same.
        {nX, 15, 0, 0x100, 0},
        {nX, -15, 0, 0x200, 0},
        {nX, 16, 0, 0x100, 1},
        // Sensitivity 15 shifts left by 11, clamped at 0x7FFF.
        {nX, 15, 15, 0x100, 30720},
        {nX, 16, 15, 0x100, 32767},
        {nX, -32768, 4, 0x200, 32767},
        // A damaged table's sensitivity beyond 15 clamps rather than shifting past the word.
        {nX, 1, 200, 0x100, 32767},
    };
    for (const Case& c : cases)
    {
        std::array<uint8_t, 6> au{4, 4, 4, 4, 4, 4};
        static constexpr size_t kAxisOfParameter[6] = {0, 1, 2, 3, 5, 4};
        au[kAxisOfParameter[c.iParameter]] = c.uSensitivity;
        std::array<int16_t, 6> a{};
        a[c.iParameter] = c.iValue;
        const std::vector<SvxMovementCommand> commands = MovementCommands(a, Table(au));
        ASSERT_EQ(commands.size(), 1u) << c.iParameter << " " << c.iValue;
        EXPECT_EQ(commands[0], (SvxMovementCommand{c.iWord, c.iStep})) << c.iParameter << " " << c.iValue;
    }
    // The axes come in their own order, not the parameters'; zero values are skipped; no table, no commands.
    const std::vector<SvxMovementCommand> all =
        MovementCommands({1, 0, 0, 1, 1, 1}, Table({4, 4, 4, 4, 4, 4}));
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].iWord, 0x100);
    EXPECT_EQ(all[1].iWord, 0x203);
    EXPECT_EQ(all[2].iWord, 0x204);
    EXPECT_EQ(all[3].iWord, 0x205);
    EXPECT_TRUE(MovementCommands({1, 1, 1, 1, 1, 1}, {}).empty());
}

TEST(MovementBarAxes, AreInUseWithAFirstWordAndASensitivity)
{
    std::vector<uint8_t> ab = Table({1, 2, 0, 4, 5, 6});
    StoreU32(ab.data() + 256 + 40 * 5, 0); // Z rotate has no first word
    // fStrafeVertOn (Y move), fStrafeHorzOn (X move), fWalkOn (Z move, sensitivity 0), fRotateOn (Y rotate),
    // fLookUpOn (X rotate), fLookAroundOn (Z rotate, no word).
    EXPECT_EQ(MovementAxesInUse(ab), (std::array<bool, 6>{true, true, false, true, true, false}));
    EXPECT_EQ(MovementAxesInUse({}), (std::array<bool, 6>{}));
}

TEST(MovementBarViews, TheSearchWrapsAndComesBackToNothing)
{
    auto slots = [](std::initializer_list<int32_t> a) {
        return [v = std::vector<int32_t>(a)](int32_t n)
        { return std::find(v.begin(), v.end(), n) != v.end(); };
    };
    EXPECT_EQ(NextViewSlot(3, 1, slots({3})), -1);
    EXPECT_EQ(NextViewSlot(3, -1, slots({3})), -1);
    EXPECT_EQ(NextViewSlot(3, 1, slots({1, 3, 7})), 7);
    EXPECT_EQ(NextViewSlot(7, 1, slots({1, 3, 7})), 1);
    EXPECT_EQ(NextViewSlot(1, -1, slots({1, 3, 99})), 99);
    EXPECT_EQ(NextViewSlot(99, 1, slots({0, 99})), 0);
}

class MovementBar : public PlayerAppTest
{
protected:
    CZEMMoveBar& Bar() { return *app->Frame().MoveBar(); }
    std::vector<int32_t> PendingWords()
    {
        std::vector<int32_t> a;
        EngineCommands& commands = app->Engine().Commands();
        for (uint32_t i = 0; i < commands.Pending(); ++i)
            a.push_back(commands.PendingAt(i).word);
        return a;
    }
    void BarMouse(int32_t iButton, bool fDown, SvxPoint pt, uint32_t uButtons)
    {
        SvxUiEvent e;
        e.eKind = SvxUiEvent::Kind::BarMouse;
        e.iBar = FrameBar::kMovement;
        e.iButton = iButton;
        e.fDown = fDown;
        e.pt = pt;
        e.uButtons = uButtons;
        ui.PushEvent(e);
        app->PumpAppMessages();
    }
};

TEST_F(MovementBar, TakesItsControlsHeightAtTheBottomUnlessHidden)
{
    Start("");
    ASSERT_NE(app->Frame().MoveBar(), nullptr);
    EXPECT_EQ(Bar().WindowText(), "Movement");
    const int32_t h = Bar().Wayfinder().GetFixedHeight();
    EXPECT_GT(h, 0);
    EXPECT_EQ(ui.BarArea(FrameBar::kMovement), h);
    const SvxSize withBar = ui.ViewSize();
    // The control spans the bar and its picture is shown in the frame's strip.
    EXPECT_EQ(ui.BarPictureSize(FrameBar::kMovement), (SvxSize{withBar.cx, h}));
    app->Frame().ShowMovementBar(false);
    EXPECT_EQ(ui.BarArea(FrameBar::kMovement), 0);
    EXPECT_EQ(ui.ViewSize().cy, withBar.cy + h);

    app.reset();
    ui = CvxHeadlessFrameUi();
    Start("");
    const SvxSize shown = ui.ViewSize();
    app.reset();
    ui = CvxHeadlessFrameUi();
    ASSERT_TRUE(WriteProfileString(kPreferencesSection, "Position", "10,10,610,410"));
    Make();
    ASSERT_TRUE(app->InitInstance(
        "/plugin:" +
        std::to_string(bus.CreateWindow([](const SvxMessage&, const SvxCopyData*) { return 0u; })) +
        " /HideMovementBar "));
    EXPECT_EQ(ui.BarArea(FrameBar::kMovement), 0);
    EXPECT_GT(ui.ViewSize().cy, shown.cy);
}

TEST_F(MovementBar, ButtonsResetLevelAndStepThroughTheViews)
{
    Start(BuildRoom(temp));
    app->Engine().Commands().DiscardPending();
    Bar().OnButtonPressed(MoveBarButton::kReset);
    Bar().OnButtonPressed(MoveBarButton::kLevel);
    Bar().OnButtonPressed(42);
    EXPECT_EQ(PendingWords(), (std::vector<int32_t>{0x4600003f, 0x46000040}));
    app->Engine().Commands().DiscardPending();
    // One view only: the next and previous buttons find none but it.
    std::array<int16_t, kViewEntries> aiViews;
    aiViews.fill(-1);
    aiViews[2] = 0;
    app->iDeviceMode = 2;
    app->Frame().SetViewBarAvailability(aiViews.data());
    app->Frame().UpdateViewBarButtons(2);
    Bar().OnButtonPressed(MoveBarButton::kNextView);
    Bar().OnButtonPressed(MoveBarButton::kPreviousView);
    EXPECT_EQ(app->Frame().CurrentViewIndex(), 2);
    aiViews[5] = 0;
    app->Frame().SetViewBarAvailability(aiViews.data());
    Bar().OnButtonPressed(MoveBarButton::kNextView);
    EXPECT_EQ(app->Frame().CurrentViewIndex(), 5);
    Bar().OnButtonPressed(MoveBarButton::kNextView);
    EXPECT_EQ(app->Frame().CurrentViewIndex(), 2);
}

TEST_F(MovementBar, TheViewListOffersEachViewAndTheMenuItsCommands)
{
    Start(BuildRoom(temp));
    std::array<int16_t, kViewEntries> aiViews;
    aiViews.fill(-1);
    aiViews[0] = aiViews[3] = 0;
    app->iDeviceMode = 2;
    app->Frame().SetViewBarAvailability(aiViews.data());
    app->Frame().UpdateViewBarButtons(0);
    ui.QueueMenuChoice(103);
    Bar().OnMenuSelected(MoveBarButton::kViewList, 50, 400);
    ASSERT_EQ(ui.Menus().size(), 1u);
    const auto& views = ui.Menus()[0].aItems;
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(views[0], MenuItem("View 1", 100, true));
    EXPECT_EQ(views[1], MenuItem("View 4", 103, false));
    EXPECT_EQ(ui.Menus()[0].pt, (SvxPoint{50, 400}));
    EXPECT_TRUE(ui.Menus()[0].uFlags & TPM_BOTTOMALIGN);
    // The chosen view is selected.
    EXPECT_EQ(app->Frame().CurrentViewIndex(), 3);

    app->uDisplayFlags |= kDisplayInterlaceFlag;
    Bar().OnMenuSelected(MoveBarButton::kMenu, 10, 20);
    ASSERT_EQ(ui.Menus().size(), 2u);
    const auto& menu = ui.Menus()[1].aItems;
    std::vector<int32_t> aiIds;
    for (const SvxMenuItem& item : menu)
        aiIds.push_back(item.iId);
    EXPECT_EQ(aiIds, (std::vector<int32_t>{33102, 33093, 33107, 0, 0, 0, 33027, 33020, 33006, 0, 57666, 32882,
                                           57664, 0, 33284}));
    EXPECT_EQ(menu[4].strText, "Display Mode");
    ASSERT_EQ(menu[4].aSubItems.size(), 1u);
    EXPECT_EQ(menu[4].aSubItems[0].iId, 33398);
    EXPECT_TRUE(menu[4].aSubItems[0].fChecked);
    EXPECT_TRUE(menu[8].fChecked);
    // Other menu buttons show nothing.
    Bar().OnMenuSelected(3, 0, 0);
    EXPECT_EQ(ui.Menus().size(), 2u);
}

TEST_F(MovementBar, TheControlsCaptureSwitchesTheEnginesMouseOff)
{
    Start("");
    CvxControl* pControl = Bar().Wayfinder().Control();
    ASSERT_NE(pControl, nullptr);
    pControl->FireEvent(3, {});
    EXPECT_TRUE(app->Engine().State().input.uInputWord & 0x8000);
    pControl->FireEvent(4, {});
    EXPECT_FALSE(app->Engine().State().input.uInputWord & 0x8000);
}

TEST_F(MovementBar, ShiftAndCtrlReachTheControlsHost)
{
    Start("");
    struct Case
    {
        uint32_t uKeySym;
        bool fDown;
        bool fShift, fControl;
    };
    const Case cases[] = {
        {0xFFE1, true, true, false}, {0xFFE4, true, true, true},    {0xFFE1, false, false, true},
        {'a', true, false, true},    {0xFFE3, false, false, false},
    };
    for (const Case& c : cases)
    {
        SvxUiEvent e;
        e.eKind = c.fDown ? SvxUiEvent::Kind::KeyDown : SvxUiEvent::Kind::KeyUp;
        e.uKeySym = c.uKeySym;
        ui.PushEvent(e);
        app->PumpAppMessages();
        EXPECT_EQ(Bar().Host().IsKeyDown(EvxModifierKey::Shift), c.fShift) << std::hex << c.uKeySym;
        EXPECT_EQ(Bar().Host().IsKeyDown(EvxModifierKey::Control), c.fControl) << std::hex << c.uKeySym;
    }
}

TEST_F(MovementBar, ADragOnTheBarQueuesTheWorldsMovementCommands)
{
    // The world's walk axes: Z move and Y rotate, unscaled.
    const std::string strWorld =
        BuildWorld(temp, "walk",
                   ReadFile(TEMBRAX_EXAMPLES "/room.txt") + "\ninput-axis 2 4 0x46000008 0x46000009\n"
                                                            "input-axis 4 4 0x46000010 0x46000011\n");
    Start(strWorld);
    // Links of the bar's buttons go to a recorder rather than to the desktop.
    app->AddIns() = {{kLinkAddInName, [](int32_t, uint8_t*, uint32_t) { return 1; }}};
    const int32_t h = ui.BarArea(FrameBar::kMovement);
    const SvxBarProbe probe = ProbeBar(ui.ViewSize().cx);
    ASSERT_EQ(probe.cyBar, h);
    ASSERT_TRUE(probe.ptDrag.has_value()) << "no point of the bar drags the walk axes";
    const SvxPoint pt = *probe.ptDrag;
    BarMouse(1, true, pt, 1);
    BarMouse(0, false, {pt.x + 12, pt.y + 12}, 1);
    app->Engine().Commands().DiscardPending();
    Bar().Poll();
    const std::vector<int32_t> aiWords = PendingWords();
    BarMouse(1, false, {pt.x + 12, pt.y + 12}, 0);
    ASSERT_FALSE(aiWords.empty()) << "no point of the bar drags";
    for (int32_t iWord : aiWords)
        EXPECT_TRUE(iWord == 0x46000008 || iWord == 0x46000009 || iWord == 0x46000010 || iWord == 0x46000011)
            << std::hex << iWord;
    // Once the button is up the bar queues nothing.
    app->Engine().Commands().DiscardPending();
    Bar().Poll();
    EXPECT_TRUE(PendingWords().empty());
}

} // namespace
