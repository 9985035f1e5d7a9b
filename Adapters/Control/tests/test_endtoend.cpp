// The control in the test container against the real player: a world set by the page, the player ready,
// and a counter that a method call changes and the control reads back.
#include "Control/tests/testcontainer.h"

using namespace Quillomere;
using namespace Quillomere::Testing;

namespace
{
// The example room's block set, built by the player's tool into the folder.
std::string BuildRoom(const std::string& strFolder)
{
    const std::string strOut = strFolder + "/room";
    CvxPlayerProcess build;
    EXPECT_TRUE(build.Start(TEMBRAX_BUILD, {TEMBRAX_EXAMPLES "/room.txt", "-o", strOut}, strFolder));
    EXPECT_TRUE(build.WaitEnd(std::chrono::seconds(60)));
    EXPECT_EQ(build.ExitCode(), 0);
    return strOut;
}
} // namespace

TEST(ZemEndToEnd, TheRealPlayerRunsTheWorldAndKeepsItsCounters)
{
    // The player's frame lives on the bus alone, without a display.
    setenv("DISPLAY", "", 1);
    ZemTestContainer c(true);
    const std::string strRoom = BuildRoom(c.Dir());
    c.LoadParams({{"SRC", strRoom}});
    ASSERT_TRUE(c.pCtrl->OnActivateInPlace());
    ASSERT_TRUE(c.PumpUntil([&] { return c.pCtrl->FrameWindow() != 0; }, std::chrono::seconds(60)))
        << "the player never reported ready";
    EXPECT_EQ(c.Get(evxTxReadyState).AsLong(), 4);
    // The player's sends (the pointer over the view) may overtake its posted PlayerReady; of the control's
    // own events the ready state comes first.
    std::vector<int32_t> aLaunch;
    for (int32_t id : c.EventIds())
        if (id == evxTxEvReadyStateChange || id == evxTxEvBeforeFirstFrame)
            aLaunch.push_back(id);
    EXPECT_EQ(aLaunch, (std::vector<int32_t>{evxTxEvReadyStateChange, evxTxEvBeforeFirstFrame}));

    c.Call(evxTxSetCounter, {CvxVariant::Short(5), CvxVariant::Long(40)});
    c.Call(evxTxModCounter, {CvxVariant::Short(5), CvxVariant::Long(2)});
    EXPECT_EQ(c.Call(evxTxGetCounter, {CvxVariant::Short(5)}).AsLong(), 42);
    c.Call(evxTxSetMarker, {CvxVariant::Short(1), CvxVariant::Short(-1)});
    EXPECT_EQ(c.Call(evxTxGetMarker, {CvxVariant::Short(1)}).AsShort(), -1);

    // The colour set of the running player.
    const auto palette = c.pCtrl->OnGetColorSet();
    ASSERT_TRUE(palette);
    EXPECT_EQ((*palette)[0] | (*palette)[1] << 8, 0x300);
    EXPECT_EQ((*palette)[2] | (*palette)[3] << 8, 256);

    // Hiding the control closes the player, which ends by itself.
    const int32_t pid = c.pCtrl->PlayerPid();
    ASSERT_GT(pid, 0);
    c.pCtrl->OnHide();
    EXPECT_FALSE(c.pCtrl->PlayerStarted());
    EXPECT_EQ(c.EventIds().back(), evxTxEvAfterLastFrame);
}
