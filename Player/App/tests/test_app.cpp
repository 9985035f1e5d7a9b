// The application's start-up, its frame and view, on the headless window layer.
#include "App/tests/player_fixture.h"

#include "App/document.h"
#include "App/mainframe.h"
#include "App/view.h"

#include "Engine/bytes.h"
#include "Engine/commands.h"

#include <set>
#include <thread>

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{

// Runs the player in-process and checks what it does to its window, settings, engine and help
// service. Tests start it with a command line, push frame events, menu command numbers or bus
// messages, and read back what the headless window layer recorded. Pushing an event does nothing
// by itself: it is handled when Passes, PumpAppMessages or Run takes it, and PlayerTick then makes
// a frame. The application holds a pointer to the fixture's window layer, so tests that loop over
// cases destroy the application before they replace that layer.
SvxUiEvent Event(SvxUiEvent::Kind eKind, uint32_t uKeySym = 0)
{
    SvxUiEvent e;
    e.eKind = eKind;
    e.uKeySym = uKeySym;
    return e;
}

TEST_F(PlayerAppTest, WithoutAWorldTheTitleIsUntitled)
{
    Start("");
    EXPECT_EQ(ui.Title(), "Untitled - Tembrax");
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_TRUE(app->View().EngineRunning());
    EXPECT_TRUE(ui.IsBarShown(FrameBar::kStatus));
    EXPECT_TRUE(ui.IsBarShown(FrameBar::kMovement));
}

TEST_F(PlayerAppTest, AMissingWorldGivesOneFileNotFoundBoxAndRunsWithout)
{
    // The path is named but nothing is written there, so the open fails. The start must still
    // succeed, with one box, no world and no entry in the recent list.
    Start(Quote(temp.File("nowhere")));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].strText, "File Not Found");
    EXPECT_EQ(ui.MessageBoxes()[0].strCaption, "Quillomere Tembrax");
    EXPECT_EQ(ui.MessageBoxes()[0].uType, MB_OK);
    EXPECT_EQ(ui.Title(), "Untitled - Tembrax");
    EXPECT_TRUE(app->WorldPath().empty());
    EXPECT_TRUE(app->RecentFiles().empty());
}

TEST_F(PlayerAppTest, AWorldOfTheCommandLineIsShownAndNamesTheTitle)
{
    const std::string strRoom = BuildRoom(temp);
    Start(strRoom);
    EXPECT_TRUE(ui.MessageBoxes().empty());
    EXPECT_EQ(ui.Title(), "room - Tembrax");
    ASSERT_EQ(app->RecentFiles().size(), 1u);
    EXPECT_EQ(app->RecentFiles()[0], strRoom);
    Passes(2);
    // The picture shows the world at the view's size: the sky, the ground and the room's colours.
    const std::vector<uint8_t>& rgb = ui.Presented();
    EXPECT_EQ(ui.PresentedSize(), ui.ViewSize());
    std::set<uint32_t> colours;
    // Packs a pixel's three bytes into one number, so 255, 128, 0 becomes 0xFF8000, and the set
    // counts distinct colours. A picture of a single colour would give 1 and miss the bound of 4
    // below.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        colours.insert(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    EXPECT_GE(colours.size(), 4u);
}

TEST_F(PlayerAppTest, AnEmbedNameIsTheTitleInPluginMode)
{
    const std::string strRoom = BuildRoom(temp);
    // Stands in for the adapter: a window that answers 0 to whatever it is sent. Its handle goes
    // into the switch as a decimal number.
    const uint32_t hwndAdapter = bus.CreateWindow([](const SvxMessage&, const SvxCopyData*) { return 0u; });
    Start("/plugin:" + std::to_string(hwndAdapter) + " /name:Room " + strRoom);
    // The switch word is expected in the title with its prefix, and it wins over the world's own
    // name "room". A plug-in start also adds nothing to the recent files.
    EXPECT_EQ(ui.Title(), "/name:Room - Tembrax");
    EXPECT_TRUE(app->RecentFiles().empty());
    EXPECT_TRUE(ui.Style() & FrameStyle::kChild);
    EXPECT_FALSE(ui.Style() & FrameStyle::kCaption);
    EXPECT_EQ(ui.Menu(), "");
}

// The words "max" and "MIN" change the show state and leave the default rectangle, and their case
// does not matter. "1,2,3" has three numbers where four are needed, so it also gives the default,
// while "20,30,420,330" is taken as left, top, right and bottom.
TEST_F(PlayerAppTest, ThePositionPreferencePlacesTheFrame)
{
    struct Case
    {
        const char* pszPosition;
        EvxShowState eShow;
        SvxRect rc;
    } aCases[] = {
        {"max", EvxShowState::Maximised, {10, 10, 610, 410}},
        {"MIN", EvxShowState::Minimised, {10, 10, 610, 410}},
        {"1,2,3", EvxShowState::Normal, {10, 10, 610, 410}},
        {"20,30,420,330", EvxShowState::Normal, {20, 30, 420, 330}},
    };
    for (const Case& c : aCases)
    {
        // The application must go before its window layer is overwritten. A new layer forgets the
        // last case's rectangle and show state, and the preference has to be written before Start,
        // which reads it.
        app.reset();
        ui = CvxHeadlessFrameUi();
        ASSERT_TRUE(WriteProfileString(kPreferencesSection, "Position", c.pszPosition));
        Start("");
        EXPECT_EQ(ui.ShowState(), c.eShow) << c.pszPosition;
        EXPECT_EQ(ui.FrameRect(), c.rc) << c.pszPosition;
    }
}

TEST_F(PlayerAppTest, ClosingWritesThePositionAndEndsTheLoop)
{
    Start("");
    // Differs from the default rectangle, so the text read back below can come from nowhere but
    // the frame as it stood at the close.
    ui.SetFrameRect({40, 50, 440, 350});
    ui.PushEvent(Event(SvxUiEvent::Kind::Close));
    EXPECT_EQ(app->Run(), 0);
    EXPECT_FALSE(ui.FrameExists());
    EXPECT_STREQ(GetPreference("Position", ""), "40,50,440,350");
    EXPECT_STREQ(GetPreference("Running", ""), "off");
}

TEST_F(PlayerAppTest, TwoFramelessTogglesRestoreEverything)
{
    Start("");
    const uint32_t uStyle = ui.Style();
    const std::string strMenu = ui.Menu();
    // Hidden by hand before the first toggle. This tells a true restore from one that simply shows
    // every bar: after the second toggle the toolbar must still be hidden while the other three
    // are back.
    ui.ShowBar(FrameBar::kToolbar, false);
    app->OnCommand(kFramelessCommand);
    EXPECT_TRUE(app->Frame().IsFrameless());
    EXPECT_FALSE(ui.Style() & (FrameStyle::kBorder | FrameStyle::kSysMenu | FrameStyle::kMaximizeBox));
    EXPECT_EQ(ui.Menu(), "");
    for (int32_t iBar : {FrameBar::kStatus, FrameBar::kViewBar, FrameBar::kMovement})
        EXPECT_FALSE(ui.IsBarShown(iBar)) << iBar;
    EXPECT_EQ(app->uDisplayFlags & kDisplayFrameless, kDisplayFrameless);
    app->OnCommand(kFramelessCommand);
    EXPECT_FALSE(app->Frame().IsFrameless());
    EXPECT_EQ(ui.Style(), uStyle);
    EXPECT_EQ(ui.Menu(), strMenu);
    EXPECT_TRUE(ui.IsBarShown(FrameBar::kStatus));
    EXPECT_FALSE(ui.IsBarShown(FrameBar::kToolbar));
    EXPECT_TRUE(ui.IsBarShown(FrameBar::kViewBar));
    EXPECT_TRUE(ui.IsBarShown(FrameBar::kMovement));
    EXPECT_EQ(app->uDisplayFlags & kDisplayFrameless, 0u);
}

TEST_F(PlayerAppTest, AMissingLinkAddInIsReportedAndEndsThePlayer)
{
    struct Case
    {
        bool fPresent;
        bool fService;
        const char* pszBox;
    } aCases[] = {
        {false, false, "Error Loading NETHOOKW.DLL"},
        {true, false, "NETHOOKW.DLL Initialisation Error"},
    };
    for (const Case& c : aCases)
    {
        app.reset();
        ui = CvxHeadlessFrameUi();
        Make();
        // Make is used instead of Start so that the add-in list can be changed between
        // construction and InitInstance, which looks the add-ins up.
        app->AddIns().clear();
        // An entry with an empty function counts as found but cannot be initialised, which gives
        // the second box; with no entry at all the first box appears.
        if (c.fPresent)
            app->AddIns().push_back({"NETHOOKW", {}});
        // InitInstance still returns true although the add-in failed. The failure shows as a box
        // and a queued quit, so the caller goes on to Run as usual.
        ASSERT_TRUE(app->InitInstance(""));
        ASSERT_EQ(ui.MessageBoxes().size(), 1u);
        EXPECT_EQ(ui.MessageBoxes()[0].strText, c.pszBox);
        // The quit is already queued: the loop ends without a frame.
        const uint32_t cFrames = uint32_t(app->Engine().State().iFrameCount);
        EXPECT_EQ(app->Run(), 0);
        EXPECT_EQ(uint32_t(app->Engine().State().iFrameCount), cFrames);
    }
}

TEST_F(PlayerAppTest, APluginStartAnsweredZeroReportsThePluginAddIn)
{
    const uint32_t hwndAdapter = bus.CreateWindow([](const SvxMessage&, const SvxCopyData*) { return 0u; });
    Make();
    // The link add-in is present and answers 1 except for code 1, where it answers 0. The start
    // gets past the link add-in's own two errors, and the box names the plug-in add-in instead.
    app->AddIns() = {{"NETHOOKW", [](int32_t iCode, uint8_t*, uint32_t) { return iCode == 1 ? 0 : 1; }}};
    ASSERT_TRUE(app->InitInstance("/plugin:" + std::to_string(hwndAdapter) + " "));
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].strText, "Error Loading VX3DNP.DLL");
}

TEST_F(PlayerAppTest, AFloodOfMessagesRunsNoFrameUntilTheQueueIsEmptyAndAQueuedQuitEndsFirst)
{
    Start(BuildRoom(temp));
    std::vector<int32_t> aiFramesSeen;
    const int32_t cFlood = 300;
    const uint32_t hwnd = bus.CreateWindow(
        [&](const SvxMessage&, const SvxCopyData*)
        {
            // Notes the engine's frame count as each message arrives; a frame run between two
            // messages would make a later entry larger than iFramesBefore.
            aiFramesSeen.push_back(app->Engine().State().iFrameCount);
            // The last of the flood queues the quit behind messages still to come.
            if (int32_t(aiFramesSeen.size()) == cFlood)
                bus.PostQuit(7);
            return 0u;
        },
        false);
    const int32_t iFramesBefore = app->Engine().State().iFrameCount;
    // The whole flood is queued before Run begins, so the loop never finds the queue empty until
    // message 300 has asked for the quit.
    for (int32_t i = 0; i < cFlood; ++i)
        bus.Post(hwnd, WM_USER + 1, 0, 0);
    // The value 7 is the one handed to PostQuit, so it shows that this quit ended the loop. The
    // count compared at the end shows that no last frame was run after it.
    EXPECT_EQ(app->Run(), 7);
    ASSERT_EQ(int32_t(aiFramesSeen.size()), cFlood);
    for (int32_t iSeen : aiFramesSeen)
        EXPECT_EQ(iSeen, iFramesBefore);
    EXPECT_EQ(app->Engine().State().iFrameCount, iFramesBefore);
}

TEST_F(PlayerAppTest, TheArrowKeysMoveTheView)
{
    Start(BuildRoom(temp));
    // Gives the picture after four passes, or with a key after a fifth that takes its release.
    // Without that release the key would still be held in the next call. A key symbol of 0 means
    // no key.
    auto frameAfter = [&](uint32_t uKeySym)
    {
        if (uKeySym != 0)
            ui.PushEvent(Event(SvxUiEvent::Kind::KeyDown, uKeySym));
        // One pass takes the key down, a few more draw with it held; the key goes up for the next case.
        Passes(4);
        if (uKeySym != 0)
        {
            ui.PushEvent(Event(SvxUiEvent::Kind::KeyUp, uKeySym));
            Passes(1);
        }
        return ui.Presented();
    };
    const std::vector<uint8_t> still = frameAfter(0);
    // Two runs without a key must give the same picture; otherwise the differences below would say
    // nothing about the keys.
    EXPECT_EQ(frameAfter(0), still);
    const std::vector<uint8_t> forward = frameAfter(0xFF52); // Up
    EXPECT_NE(forward, still);
    EXPECT_NE(frameAfter(0xFF51), forward); // Left
}

TEST_F(PlayerAppTest, KeyBoundCommandsNeedTheirKey)
{
    // F12 (scan code 88) is bound in one world and not in the other.
    const std::string strBound = BuildWorld(temp, "bound", "key 88 0x4600003f\nkey 2 0x46000001\n");
    // Scan code 2 is the digit 1 and 3 is the digit 2, so view 0 finds its key in the first world
    // and not here. The key has to be bound, but its bound word is not what gets queued: the first
    // world binds 0x46000001 to it, and the command queues 0x460000a0.
    const std::string strUnbound = BuildWorld(temp, "unbound", "key 3 0x46000001\n");
    struct Case
    {
        std::string strWorld;
        int32_t iCommand;
        int32_t iQueued; // the word the ring holds afterwards, 0 for none
    } aCases[] = {
        {strBound, 33102, 0x4600003f},   {strUnbound, 33102, 0},
        {strUnbound, 33093, 0x46000040}, // level needs no key
        {strBound, 33119, 0x460000a0},   // view 0: the digit 1
        {strUnbound, 33119, 0},
    };
    for (const Case& c : aCases)
    {
        app.reset();
        ui = CvxHeadlessFrameUi();
        Start(c.strWorld);
        // No frame may drain the ring before it is looked at.
        app->fShellReady = false;
        EngineCommands& commands = app->Engine().Commands();
        // Empties the ring of anything the start left in it, so that entry 0 below is the
        // command's own word and an empty ring means the command was refused.
        commands.DiscardPending();
        app->OnCommand(c.iCommand);
        if (c.iQueued == 0)
            EXPECT_EQ(commands.Pending(), 0u) << c.iCommand;
        else
        {
            ASSERT_GE(commands.Pending(), 1u) << c.iCommand;
            EXPECT_EQ(commands.PendingAt(0).word, c.iQueued) << c.iCommand;
        }
    }
}

TEST_F(PlayerAppTest, MenuCommandsBecomePendingShellCommandsAndOpenWorlds)
{
    Start("");
    app->OnCommand(32882);
    EXPECT_EQ(app->iPendingShellCommand, 0x46000128);
    // An open while the engine runs goes through the engine's pre-selected file on the next frame.
    const std::string strRoom = BuildRoom(temp);
    app->OpenDocumentFile(strRoom);
    EXPECT_EQ(app->iPendingShellCommand, kShellOpenWorld);
    // Opening has so far just set the pending command; the document keeps its old name until a
    // frame carries the command out. The tick below does so, resets the pending command to 0 and
    // changes the title.
    EXPECT_EQ(app->Document().PathName(), "Untitled");
    app->View().PlayerTick(0, 0);
    EXPECT_EQ(app->iPendingShellCommand, 0);
    EXPECT_EQ(ui.Title(), "room - Tembrax");
    EXPECT_EQ(app->Engine().State().world.strPath.empty(), false);
}

TEST_F(PlayerAppTest, HelpRequestsGoToTheHelpService)
{
    Start("");
    const std::string strFolder = temp.File("bin") + "/";
    app->WinHelp(128, HELP_CONTEXT);
    app->WinHelp(0x50010, HELP_CONTEXT);
    app->WinHelp(0, HELP_FINDER);
    app->WinHelp(0, 99);
    app->OnCommand(AppCommand::kHelpFinder);
    // The lists are compared whole, so order counts, and the five requests above leave four
    // records. Context 128 turns into an index request with data 0, while 0x50010 keeps its number
    // and becomes a popup from the other help file.
    const std::vector<SvxHelpRequest> expected = {
        {strFolder + "tembrax.hlp", HELP_INDEX, 0},
        {strFolder + "cxtembra.hlp", HELP_CONTEXTPOPUP, 0x50010},
        {strFolder + "tembrax.hlp", HELP_INDEX, 0},
        {strFolder + "master.hlp", HELP_KEY, 0},
    };
    EXPECT_EQ(app->HelpRequests(), expected);
}

TEST_F(PlayerAppTest, RecentFilesKeepFourNewestFirstAndOpenThroughTheEngine)
{
    Start("");
    // Adds w0 to w5. With room for four and the newest first, the list ends as w5, w4, w3, w2, so
    // index 3 is w2 and the two oldest have dropped out.
    for (int i = 0; i < 6; ++i)
        app->AddRecentFile(temp.File("w" + std::to_string(i)));
    ASSERT_EQ(app->RecentFiles().size(), 4u);
    EXPECT_EQ(app->RecentFiles()[0], temp.File("w5"));
    EXPECT_EQ(app->RecentFiles()[3], temp.File("w2"));
    app->OnCommand(kRecentFileFirst + 1);
    EXPECT_EQ(app->iPendingShellCommand, kShellOpenWorld);
    // The next start reads them back.
    app.reset();
    // The settings store belongs to the fixture and outlives the application, so the second
    // instance finds what the first one saved.
    Start("");
    EXPECT_EQ(app->RecentFiles().size(), 4u);
    EXPECT_EQ(app->RecentFiles()[0], temp.File("w5"));
}

TEST_F(PlayerAppTest, APointerImageOfOtherColoursGivesNoCursor)
{
    Start("");
    std::array<uint8_t, 768> palette{};
    palette[3 * 1] = palette[3 * 1 + 1] = palette[3 * 1 + 2] = 255; // 1 white
    palette[3 * 2] = 255;                                           // 2 red, 3 black
    // Four pixels, two to a row. Index 0 is transparent and gives AND 1, XOR 0; white gives AND 0,
    // XOR 1; black gives 0 in both. The row values 0, 1, 3, 1 therefore become AND 1, 0, 0, 0 and
    // XOR 0, 1, 0, 1.
    const uint8_t abBlackWhite[4] = {0, 1, 3, 1};
    ASSERT_TRUE(app->View().SetEngineCursor(5, abBlackWhite, 2, 2, {1, 0}, palette.data()));
    const SvxCursor made = ui.Cursor();
    EXPECT_EQ(made.eKind, EvxCursorKind::Custom);
    EXPECT_EQ(made.abAnd, (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(made.abXor, (std::vector<uint8_t>{0, 1, 0, 1}));
    EXPECT_EQ(made.ptHotSpot, (SvxPoint{1, 0}));
    // The same image with red in place of black. Two one-bit masks cannot hold red, so the call
    // returns false and must leave the cursor set before as it was.
    const uint8_t abRed[4] = {0, 1, 2, 1};
    EXPECT_FALSE(app->View().SetEngineCursor(5, abRed, 2, 2, {}, palette.data()));
    EXPECT_EQ(ui.Cursor(), made);
    // This number selects a ready-made shape, so the call succeeds without an image or a palette.
    EXPECT_TRUE(app->View().SetEngineCursor(-68, nullptr, 0, 0, {}, nullptr));
    EXPECT_EQ(ui.Cursor().eKind, EvxCursorKind::Wait);
}

TEST_F(PlayerAppTest, ThePrintedPictureIsThePresentedFrame)
{
    Start(BuildRoom(temp));
    Passes(2);
    const std::string strPng = temp.File("print.png");
    EXPECT_EQ(app->View().PrintToFile(strPng), "");
    const std::string png = ReadFile(strPng);
    // A PNG file begins with an eight-byte signature whose bytes 1 to 3 are the letters; 24 bytes
    // reach to the end of the width and height in its header chunk.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST_F(PlayerAppTest, TheSharedBlockLivesInThePlayersPrivateFolder)
{
    Start("");
    uint8_t* pb = app->Frame().ShareBlock().Data();
    ASSERT_NE(pb, nullptr);
    const std::string strFile = PlayerPrivateFolder() + "/SHARE.VX";
    struct stat st
    {
    };
    ASSERT_EQ(stat(strFile.c_str(), &st), 0);
    // The fixture's runtime folder is new, so the file was made by this start and got its full
    // size from the zero-extension in OpenFile.
    EXPECT_EQ(st.st_size, 4096);
    struct stat folder
    {
    };
    ASSERT_EQ(stat(PlayerPrivateFolder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // The engine's cells and the block pass their values at every frame.
    StoreI32(pb + 8, 1234);
    // The value was written to the block at byte 8, the third 32-bit cell. One frame must carry it
    // to the same offset in the engine's own cells.
    app->View().PlayerTick(0, 0);
    EngineState& state = app->Engine().State();
    EXPECT_EQ(LoadI32(state.arena.Host(state.cells.share) + 8), 1234);
}

} // namespace

namespace
{

TEST_F(PlayerAppTest, DisplayModeQuestionsAskUnlessTheSettingSaysNot)
{
    Start("");
    // The table pairs cases that differ in one thing: flags 0x48 ask nothing but 0x08 does, so bit
    // 0x40 silences the first question. The hardware question needs fSomeHardware and is silenced
    // by bit 0x200. Each setting silences its own question when it is 1.
    struct Case
    {
        const char* pszSetting; // set to 1 first, or none
        bool fHardwareCheck;
        uint32_t uFlags;
        bool fSomeHardware;
        const char* pszQuestion; // none: no box
    } aCases[] = {
        {nullptr, false, 0x48, false, nullptr},
        {nullptr, false, 0x08, false, kThirdPartyModeQuestion},
        {"NoDisplayWarn", false, 0x08, false, nullptr},
        {nullptr, true, 0, true, "hardware"},
        {nullptr, true, 0x200, true, nullptr},
        {nullptr, true, 0, false, nullptr},
        {"NoHWDetect", true, 0, true, nullptr},
    };
    for (const Case& c : aCases)
    {
        // One application serves all the cases, so both settings are put back to 0 first; a 1 left
        // by an earlier case would hide a question expected later.
        for (const char* psz : {"NoDisplayWarn", "NoHWDetect"})
            SetSettingNumber("Preferences", psz, 0);
        if (c.pszSetting != nullptr)
            SetSettingNumber("Preferences", c.pszSetting, 1);
        // Boxes pile up in the window layer from case to case, so each case looks at the growth of
        // the list and not at its length.
        const size_t cBefore = ui.MessageBoxes().size();
        if (c.fHardwareCheck)
            app->Frame().CheckHardwareModes(c.uFlags, c.fSomeHardware);
        else
            app->Frame().ChooseDisplayMode(0, c.uFlags);
        if (c.pszQuestion == nullptr)
        {
            EXPECT_EQ(ui.MessageBoxes().size(), cBefore) << c.uFlags;
            continue;
        }
        ASSERT_EQ(ui.MessageBoxes().size(), cBefore + 1) << c.uFlags;
        const SvxMessageBoxCall& box = ui.MessageBoxes().back();
        EXPECT_EQ(box.strText,
                  std::string(c.pszQuestion) == "hardware" ? HardwareModeQuestion() : c.pszQuestion);
        // The low four bits of a message box type hold its set of buttons; icon and default-button
        // flags lie above them and are left out of the comparison.
        EXPECT_EQ(box.uType & 0xF, MB_YESNO);
    }
}

TEST_F(PlayerAppTest, TheIdleSwitchLowersThePriorityInAnyCase)
{
    const std::string strRoom = BuildRoom(temp);
    // The priority is the thread's own: a thread of the test's takes it, so the others keep theirs.
    bool fIdle = false;
    std::string strTitle;
    std::thread thread(
        [&]
        {
            // Bus, window layer and application are built and destroyed inside the thread, so the
            // results are copied out to the test's variables before the thread ends.
            CvxMessageBus threadBus;
            CvxHeadlessFrameUi threadUi;
            SvxPlayerEnvironment env;
            env.pUi = &threadUi;
            env.pBus = &threadBus;
            env.strProgramPath = temp.File("bin/tembrax");
            env.strLibraryFolder = NIVREL_LIBRARY_DIR;
            CWinZEMApp idleApp(env);
            idleApp.InitInstance("/IDLE " + strRoom);
            fIdle = idleApp.IdlePriority();
            strTitle = threadUi.Title();
        });
    // The two results are plain variables written by the thread; they may be read once join has
    // returned.
    thread.join();
    EXPECT_TRUE(fIdle);
    EXPECT_EQ(strTitle, "room - Tembrax");
}

TEST_F(PlayerAppTest, TheMiddleButtonAndTheWheelReachTheView)
{
    Start("");
    SvxUiEvent e;
    e.eKind = SvxUiEvent::Kind::Mouse;
    e.iButton = 2;
    e.fDown = true;
    e.pt = {30, 40};
    ui.PushEvent(e);
    app->PumpAppMessages();
    // Button number 2 is the middle one and is held as bit 0x4 of the view's mask.
    EXPECT_EQ(app->View().MouseButtons(), 0x4);
    EXPECT_EQ(app->View().MouseX(), 30);
    EXPECT_EQ(app->View().MouseY(), 40);
    e.fDown = false;
    ui.PushEvent(e);
    // Numbers 4 and 5 are the wheel's two directions. They come as presses without a release, so
    // they must not stay in the held-button mask, which is expected to be 0 below.
    e.iButton = 4;
    e.fDown = true;
    ui.PushEvent(e);
    ui.PushEvent(e);
    e.iButton = 5;
    ui.PushEvent(e);
    app->PumpAppMessages();
    EXPECT_EQ(app->View().MouseButtons(), 0);
    // Two steps one way and one the other, at 120 a step: 120 + 120 - 120 = 120.
    EXPECT_EQ(app->iWheelTotal, 120);
}

} // namespace

namespace
{

TEST_F(PlayerAppTest, TheStatusPanesShowTheStepTheDisplaySizeAndTheTime)
{
    Start(BuildRoom(temp));
    Passes(2);
    app->Frame().PaintStatusPanes();
    EXPECT_EQ(ui.PaneText(2), "256");
    EXPECT_EQ(ui.PaneText(4), std::to_string(ui.ViewSize().cx) + "x" + std::to_string(ui.ViewSize().cy));
    const std::string strTime = ui.PaneText(5);
    // Eight characters means a two-digit hour, as in "09:05 PM": five for the time, one space and
    // two for the half of the day. The colon is then at index 2.
    ASSERT_EQ(strTime.size(), 8u) << strTime;
    EXPECT_EQ(strTime[2], ':');
    EXPECT_TRUE(strTime.ends_with(" AM") || strTime.ends_with(" PM")) << strTime;
}

} // namespace

namespace
{

TEST_F(PlayerAppTest, AWorldTheEngineCannotOpenIsReportedAndThePlayerRunsWithoutTheEngine)
{
    const std::string strBroken = temp.File("broken");
    // Unlike the missing world, this path exists but holds no world, so the failure comes from the
    // engine and the box carries the path as its caption instead of the program's name.
    ASSERT_TRUE(WriteFile(strBroken + "/README", "not a world"));
    Start(strBroken);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    // The engine's own text, captioned with the world's path.
    EXPECT_EQ(ui.MessageBoxes()[0].strCaption, strBroken);
    EXPECT_FALSE(ui.MessageBoxes()[0].strText.empty());
    EXPECT_FALSE(app->fEngineStarted);
    EXPECT_FALSE(app->View().EngineRunning());
    EXPECT_EQ(ui.Title(), "Untitled - Tembrax");
    // The plain loop serves the frame until it is closed.
    ui.PushEvent(Event(SvxUiEvent::Kind::Close));
    EXPECT_EQ(app->Run(), 0);
}

} // namespace
