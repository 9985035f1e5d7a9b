// The shell's small parts: the key table, window sizes, the random seed, the status panes, the frame's
// position text, the menu-bar slots and the private folders of the shared block.
#include "App/keycodes.h"
#include "App/mainframe.h"
#include "App/sharedblock.h"
#include "App/view.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

TEST(KeyCodes, XKeySymbolsBecomeScanCodes)
{
    struct Case
    {
        uint32_t uKeySym;
        uint8_t uScan;
    } aCases[] = {
        {0xFF52, 0x48}, {0xFF51, 0x4B}, {0xFF53, 0x4D}, {0xFF54, 0x50}, // the arrows
        {'a', 0x1E},    {'A', 0x1E},    {'s', 0x1F},    {'T', 0x14},    // letters in either case
        {'1', 0x02},    {'9', 0x0A},    {'0', 0x0B},    {',', 0x33},    {'.', 0x34},
        {0xFFC9, 0x58}, {0xFFBE, 0x3B}, {0xFF1B, 0x01}, {0xFFE1, 0x2A}, // F12, F1, Escape, Shift
        {0x00E9, 0},    {0xFE03, 0},    {0, 0},                         // keys the engine does not know
    };
    for (const Case& c : aCases)
        EXPECT_EQ(ScanCodeOfKeySym(c.uKeySym), c.uScan) << std::hex << c.uKeySym;
}

TEST(WindowSize, AResizeTakesTheFirstModeThatFits)
{
    const SvxSize borders = {8, 46};
    struct Case
    {
        int32_t iRequested;
        int32_t iBefore;
        SvxRect rcFrame;
        int32_t iMode;
        SvxRect rcResult;
    } aCases[] = {
        // Exactly the target: the frame stays.
        {1, 1, {100, 100, 748, 626}, 1, {100, 100, 748, 626}},
        // Larger: the target, centred, left and top rounded down to a multiple of 4.
        {1, 1, {0, 0, 1000, 1000}, 1, {176, 236, 824, 762}},
        // Too small for 800x600, the next smaller mode down to the one before.
        {2, 0, {0, 0, 700, 600}, 1, {24, 36, 672, 562}},
        // Nothing fits: the window's own size.
        {1, 1, {0, 0, 500, 400}, 3, {0, 0, 500, 400}},
        {0, 0, {0, 0, 200, 200}, 3, {0, 0, 200, 200}},
    };
    for (const Case& c : aCases)
    {
        const SvxResizeChoice choice = ChooseWindowSize(c.iRequested, c.iBefore, c.rcFrame, borders);
        EXPECT_EQ(choice.iMode, c.iMode) << c.rcFrame.Width() << "x" << c.rcFrame.Height();
        EXPECT_EQ(choice.rcFrame, c.rcResult) << c.rcFrame.Width() << "x" << c.rcFrame.Height();
    }
}

TEST(RandomSeed, TheLocalTimeFormulaWrapsIn32Bits)
{
    EXPECT_EQ(RandomSeedOfTime(1, 2, 3, 4), 67640864u);
    EXPECT_EQ(RandomSeedOfTime(0, 0, 0, 0), 0u);
    // 59 s, 59 min: 59 x 256 + 59 = 15163, x 32768 = 496861184, + 31 + 23 x 320, x 8 wraps.
    EXPECT_EQ(RandomSeedOfTime(59, 59, 23, 31), uint32_t((496861184u + 31u + 7360u) * 8u));
}

TEST(StatusPanes, TextsAsPainted)
{
    EXPECT_EQ(AngularStepPaneText(16384), "90");
    EXPECT_EQ(AngularStepPaneText(100), "1"); // 5 tenths round up to a whole degree
    EXPECT_EQ(AngularStepPaneText(0), "0");
    EXPECT_EQ(FrameRatePaneText(30, 1000), "30.0");
    EXPECT_EQ(FrameRatePaneText(25, 1001), "24.9");
    EXPECT_EQ(FrameRatePaneText(1, 3000), "0.3");
    EXPECT_EQ(FrameRatePaneText(0, 1000), "");
    EXPECT_EQ(FrameRatePaneText(5, 0), "");
    EXPECT_EQ(DisplaySizePaneText(640, 480), "640x480");
    EXPECT_EQ(ClockPaneText(13, 5), "01:05 PM");
    EXPECT_EQ(ClockPaneText(0, 30), "12:30 AM");
}

TEST(FramePosition, FourIntegersOrNothing)
{
    SvxRect rc;
    ASSERT_TRUE(ParseFramePosition("10,10,610,410", rc));
    EXPECT_EQ(rc, (SvxRect{10, 10, 610, 410}));
    for (const char* psz : {"1,2,3", "max", "", "a,b,c,d"})
        EXPECT_FALSE(ParseFramePosition(psz, rc)) << psz;
}

TEST(MenuBarSlots, TwoRowsOfFour)
{
    EXPECT_EQ(MenuBarSlotRect(0, {410, 55}), (SvxRect{12, 7, 97, 23}));
    EXPECT_EQ(MenuBarSlotRect(5, {410, 55}), (SvxRect{112, 32, 197, 48}));
}

TEST(DisplayQuestions, TheHardwareQuestionNamesThePlayerTwice)
{
    const std::string str = HardwareModeQuestion();
    EXPECT_EQ(str.find("Tembrax has detected a 3D graphics card"), 0u);
    EXPECT_NE(str.find("Do you want Tembrax to use the graphics card's drivers?"), std::string::npos);
}

TEST(SharedBlock, TheFileIsMadeZeroFilledAndKeepsWhatIsWritten)
{
    CvxTempFolder temp("tembrax-share");
    const std::string strFolder = temp.File("private");
    {
        CvxShareBlock block;
        ASSERT_TRUE(block.OpenFile(strFolder));
        EXPECT_TRUE(block.Created());
        for (uint32_t i = 0; i < kShareBlockBytes; ++i)
            ASSERT_EQ(block.Data()[i], 0) << i;
        block.Data()[100] = 42;
    }
    CvxShareBlock again;
    ASSERT_TRUE(again.OpenFile(strFolder));
    EXPECT_FALSE(again.Created());
    EXPECT_EQ(again.Data()[100], 42);
}

TEST(SharedBlock, AFolderOthersMayEnterOrALinkInPlaceOfTheFileIsRefused)
{
    CvxTempFolder temp("tembrax-share");
    const std::string strOpen = temp.File("open");
    ASSERT_EQ(mkdir(strOpen.c_str(), 0755), 0);
    chmod(strOpen.c_str(), 0755);
    CvxShareBlock block;
    EXPECT_FALSE(block.OpenFile(strOpen));
    // A symbolic link as SHARE.VX would write wherever it points.
    const std::string strPrivate = temp.File("private");
    ASSERT_TRUE(MakePrivateFolder(strPrivate));
    const std::string strTarget = temp.Write("target", "keep");
    ASSERT_EQ(symlink(strTarget.c_str(), (strPrivate + "/SHARE.VX").c_str()), 0);
    EXPECT_FALSE(block.OpenFile(strPrivate));
    EXPECT_EQ(ReadFile(strTarget), "keep");
    // A link in place of the folder itself.
    const std::string strLink = temp.File("link");
    ASSERT_EQ(symlink(strPrivate.c_str(), strLink.c_str()), 0);
    EXPECT_FALSE(MakePrivateFolder(strLink));
}

TEST(SharedBlock, RemovingAFolderTreeNeverFollowsLinks)
{
    CvxTempFolder temp("tembrax-share");
    const std::string strOutside = temp.Write("outside/keep", "x");
    const std::string strTree = temp.File("tree");
    ASSERT_TRUE(WriteFile(strTree + "/a/b/file", "y"));
    ASSERT_EQ(symlink(temp.File("outside").c_str(), (strTree + "/a/link").c_str()), 0);
    RemoveFolderTree(strTree);
    EXPECT_NE(access(strTree.c_str(), F_OK), 0);
    EXPECT_EQ(ReadFile(strOutside), "x");
}

} // namespace
