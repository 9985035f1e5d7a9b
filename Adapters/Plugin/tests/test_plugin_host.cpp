// The plug-in loaded by the test browser: entry points, instances, streams, the launch of the fake player,
// what the adapter window does with the player's messages, and the stop.
#include "Plugin/tests/testbrowser.h"
#include "Shared/fakeplayer/fakecommands.h"

#include "Protocol/protocol.h"
#include "Shared/launch.h"

#include <fstream>
#include <sstream>

using namespace Quillomere;
using namespace Quillomere::Testing;

namespace
{
const std::string kWorldUrl = "http://example.org/w/castle.kvw";
const std::string kWorldBytes = "KVW world bytes of a test";

std::string ReadFile(const std::string& strPath)
{
    // Binary mode keeps the bytes as they are for an exact comparison. A path that cannot be
    // opened gives an empty string, so comparing it with non-empty content fails instead of
    // throwing.
    std::ifstream in(strPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool EndsWith(const std::string& str, const std::string& strEnd)
{
    // The length test must come first: with a shorter str the subtraction would wrap around and
    // compare would throw std::out_of_range.
    return str.size() >= strEnd.size() && str.compare(str.size() - strEnd.size(), strEnd.size(), strEnd) == 0;
}

// A browser with an instance of the castle page whose player is running.
void LaunchCastle(TestBrowser& b, uint16_t uVersion = 11)
{
    // A failed ASSERT leaves only this helper, so the calling test still runs its next lines, with
    // the failure already recorded.
    b.Start(uVersion);
    ASSERT_EQ(b.New({{"src", "w/castle.kvw"}, {"name", "castle"}, {"BarSize", "2"}}), NPERR_NO_ERROR);
    ASSERT_EQ(b.SetWindow(), NPERR_NO_ERROR);
    // The announced length has to equal the bytes sent, because a world that falls short of it
    // starts no player.
    b.Stream(kWorldUrl, "x-world/x-kvw", kWorldBytes, static_cast<uint32_t>(kWorldBytes.size()));
    // RepaintView is the last of the three messages posted at launch, so once it is logged the
    // world name and the link base have arrived too.
    ASSERT_TRUE(b.PumpUntil([&] { return b.Logged("msg 400 0 0"); })) << "no RepaintView";
}
} // namespace

TEST(PluginEntryPoints, ErrorCodes)
{
    TestBrowser b;
    EXPECT_EQ(b.getEntryPoints(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    EXPECT_EQ(b.initialize(nullptr), NPERR_INVALID_FUNCTABLE_ERROR);
    ASSERT_EQ(b.getEntryPoints(&b.plugin), NPERR_NO_ERROR);
    EXPECT_EQ(b.plugin.version, 11);
    EXPECT_EQ(b.plugin.event, nullptr);
    b.browser.version = 0x0100; // major version 1
    EXPECT_EQ(b.initialize(&b.browser), NPERR_INCOMPATIBLE_VERSION_ERROR);
    // 9 is 0x0009, major 0 and minor 9, whereas 0x0100 above is major 1 and minor 0. The refused
    // call must not prevent this second one from succeeding.
    b.browser.version = 9;
    EXPECT_EQ(b.initialize(&b.browser), NPERR_NO_ERROR);
    EXPECT_NE(b.plugin.urlnotify, nullptr); // minor 9 and above take URL notification

    EXPECT_EQ(b.plugin.newp(nullptr, nullptr, NP_EMBED, 0, nullptr, nullptr, nullptr),
              NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(b.plugin.setwindow(nullptr, &b.window), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(b.plugin.destroy(nullptr, nullptr), NPERR_INVALID_INSTANCE_ERROR);
    EXPECT_EQ(b.plugin.destroystream(nullptr, nullptr, NPRES_DONE), NPERR_INVALID_INSTANCE_ERROR);
    ASSERT_EQ(b.New({}), NPERR_NO_ERROR);
    // The instance is valid this time, so the missing window gets the generic error and not the
    // invalid-instance one.
    EXPECT_EQ(b.plugin.setwindow(&b.npp, nullptr), NPERR_GENERIC_ERROR);

    b.browser.memalloc = [](uint32_t) -> void* { return nullptr; };
    // A separate NPP_t takes the failing creation, so b.npp keeps the instance that Destroy ends
    // below.
    NPP_t other{};
    EXPECT_EQ(b.plugin.newp(nullptr, &other, NP_EMBED, 0, nullptr, nullptr, nullptr),
              NPERR_OUT_OF_MEMORY_ERROR);
    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
    EXPECT_EQ(b.shutdown(), NPERR_NO_ERROR);
}

TEST(PluginStreams, WorldLandsInTemporaryFileOfItsType)
{
    struct Case
    {
        const char* pszType;
        const char* pszEnding;
    };
    // The extension is the subtype after its '-', or the default when that is no plain extension.
    const Case aCases[] = {
        {"x-world/x-jkw", ".jkw"}, {"x-world/x-zem", ".zem"}, {"x-world/x-../../etc", ".zem"}};
    // In the last case the text after the subtype's '-' is "../../etc". It holds dots and slashes,
    // so the file gets the default ".zem" and the type cannot steer the path out of the private
    // folder.
    for (const Case& c : aCases)
    {
        TestBrowser b;
        b.Start();
        ASSERT_EQ(b.New({}), NPERR_NO_ERROR);
        // No window has been set, so no player starts and takes the file away before its name is
        // checked.
        b.Stream("http://h/w.jkw", c.pszType, kWorldBytes, 1000, NPRES_DONE, false);
        const auto aFiles = b.TempFiles();
        ASSERT_EQ(aFiles.size(), 1u) << c.pszType;
        EXPECT_TRUE(EndsWith(aFiles[0], c.pszEnding)) << aFiles[0];
        EXPECT_NE(aFiles[0].find("/tmp/npvx3d32-"), std::string::npos) << "not in the private folder";
        // No player ever opened this file, so removing it is left to the end of the instance.
        EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
        EXPECT_TRUE(b.TempFiles().empty()) << c.pszType;
    }
}

TEST(PluginStreams, ShortOrBrokenWorldStartsNothingAndIsDeleted)
{
    // One browser at a time: the plug-in library is loaded once per process.
    const NPReason aReasons[] = {NPRES_DONE, NPRES_NETWORK_ERR};
    for (const NPReason reason : aReasons)
    {
        TestBrowser b;
        b.Start();
        ASSERT_EQ(b.New({}), NPERR_NO_ERROR);
        ASSERT_EQ(b.SetWindow(), NPERR_NO_ERROR);
        // Short of its announced length, or of the right length but a broken transfer.
        const uint32_t uEnd = reason == NPRES_DONE ? 1000 : static_cast<uint32_t>(kWorldBytes.size());
        // Each round breaks one condition only: 25 bytes of an announced 1000 with a normal end,
        // then all 25 bytes with a network error. The window is already set, so a missing launch
        // can only come from the stream.
        b.Stream(kWorldUrl, "x-world/x-kvw", kWorldBytes, uEnd, reason);
        EXPECT_TRUE(b.TempFiles().empty()) << reason;
        EXPECT_TRUE(b.Argv().empty()) << reason;
    }
}

TEST(PluginLaunch, ArgumentsReadyPostsAndCleanStop)
{
    TestBrowser b;
    LaunchCastle(b);
    const auto aArgv = b.Argv();
    // Eleven arguments: the adapter window, nine switches and the world's path. The ASSERT also
    // guards the iterator arithmetic and the indexing below.
    ASSERT_EQ(aArgv.size(), 11u);
    EXPECT_EQ(aArgv[0].rfind("/plugin:", 0), 0u);
    // The first and last arguments are cut off because the window number and the temporary path
    // differ from run to run. Of the rest, the name and "/BarSize:2" come from the page's
    // attributes, while the page sets none of the colours.
    const std::vector<std::string> aSwitches(aArgv.begin() + 1, aArgv.end() - 1);
    const std::vector<std::string> aExpected = {"/name:castle", "/BarSize:2",     "/BHue:0",
                                                "/BSat:0",      "/BVal:0.786359", "/FHue:240",
                                                "/FSat:1",      "/FVal:8",        "/idle"};
    EXPECT_EQ(aSwitches, aExpected);
    EXPECT_TRUE(EndsWith(aArgv.back(), ".kvw"));
    // The adapter window named on the command line is one the player can reach.
    EXPECT_TRUE(b.Net().IsWindow(static_cast<uint32_t>(std::stoul(aArgv[0].substr(8)))));

    // SetWorldName, SetLinkBase and RepaintView, in that order, with the atoms' texts.
    std::vector<std::string> aPosts;
    // Atom numbers vary between runs, so each line is cut to its first seven characters, such as
    // "msg 41f", plus the text the atom stands for. A message without text keeps only the seven
    // characters.
    for (const auto& str : b.Log())
        if (str.rfind("msg ", 0) == 0)
            aPosts.push_back(str.substr(0, 7) + (str.find("text=") != std::string::npos
                                                     ? " " + str.substr(str.find("text="))
                                                     : ""));
    const std::vector<std::string> aPostsExpected = {"msg 41f text=" + kWorldUrl,
                                                     "msg 411 text=http://example.org/w", "msg 400"};
    EXPECT_EQ(aPosts, aPostsExpected);
    // Ready: the world file has been opened by the player and is gone.
    EXPECT_TRUE(b.TempFiles().empty());

    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
    // The player was asked to close and then ended by itself; a player that has to be killed logs
    // no "end" line.
    EXPECT_TRUE(b.Logged("close"));
    EXPECT_TRUE(b.Logged("end 0"));
}

TEST(PluginLaunch, NameAndIdleFollowThePageAndBrowser)
{
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> aAttributes;
        uint16_t uVersion;
        std::string strName;
        bool bIdle;
    };
    // The second case shows that attribute names match in either case and in any order, and that
    // the space is dropped from the value. In the fourth, "/HideFrame x" loses its slash and space
    // and becomes "HideFramex", so a page's name cannot add a switch of its own to the command
    // line.
    const Case aCases[] = {
        {{{"name", "castle"}, {"src", "w/other.kvw"}}, 11, "/name:castle", true},
        {{{"SRC", "w/other.kvw"}, {"NAME", "named later"}}, 9, "/name:namedlater", true},
        {{}, 6, "/name:castle", false}, // neither: the world URL's title; level 2 has no idle
        {{{"name", "/HideFrame x"}, {"barsize", "5"}}, 11, "/name:HideFramex", true},
    };
    for (const Case& c : aCases)
    {
        TestBrowser b;
        b.Start(c.uVersion);
        ASSERT_EQ(b.New(c.aAttributes), NPERR_NO_ERROR);
        ASSERT_EQ(b.SetWindow(), NPERR_NO_ERROR);
        b.Stream(kWorldUrl, "x-world/x-kvw", kWorldBytes, static_cast<uint32_t>(kWorldBytes.size()));
        ASSERT_TRUE(b.PumpUntil([&] { return b.Logged("msg 400 0 0"); }));
        const auto aArgv = b.Argv();
        // The level 2 case has no "/idle" and so one argument fewer than the eleven of a full
        // launch.
        ASSERT_GE(aArgv.size(), 10u);
        EXPECT_EQ(aArgv[1], c.strName);
        EXPECT_EQ(std::count(aArgv.begin(), aArgv.end(), "/idle"), c.bIdle ? 1 : 0) << c.strName;
        // std::count compares whole arguments, so "/name:HideFramex" is not counted here.
        EXPECT_EQ(std::count(aArgv.begin(), aArgv.end(), "/HideFrame"), 0);
        EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
    }
}

TEST(PluginLaunch, WindowAfterWorldStillFindsTheFile)
{
    TestBrowser b;
    b.Start();
    ASSERT_EQ(b.New({}), NPERR_NO_ERROR);
    b.Stream(kWorldUrl, "x-world/x-kvw", kWorldBytes, static_cast<uint32_t>(kWorldBytes.size()));
    const auto aFiles = b.TempFiles();
    ASSERT_EQ(aFiles.size(), 1u);
    // The content has to be read before the window arrives, since the file is gone once the player
    // is ready.
    EXPECT_EQ(ReadFile(aFiles[0]), kWorldBytes);
    EXPECT_TRUE(b.Argv().empty());
    // The window is the last thing the launch was waiting for. World and window may come in either
    // order, and the player starts when both are there.
    ASSERT_EQ(b.SetWindow(), NPERR_NO_ERROR);
    ASSERT_TRUE(b.PumpUntil([&] { return b.Logged("msg 400 0 0"); }));
    EXPECT_EQ(b.Argv().back(), aFiles[0]);
    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
}

TEST(PluginLaunch, FailedStartsEndTheWait)
{
    // The engine's failure reply and a player that exits without a word launch nothing further.
    for (const char* pszMode : {"engine-fail", "exit"})
    {
        TestBrowser b(pszMode);
        b.Start();
        ASSERT_EQ(b.New({}), NPERR_NO_ERROR);
        ASSERT_EQ(b.SetWindow(), NPERR_NO_ERROR);
        b.Stream(kWorldUrl, "x-world/x-kvw", kWorldBytes, static_cast<uint32_t>(kWorldBytes.size()));
        EXPECT_FALSE(b.Logged("msg 400 0 0")) << pszMode;
        EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
        // This player never reported ready, the point at which the file is otherwise gone, so the
        // instance's end is the latest moment for its removal.
        EXPECT_TRUE(b.TempFiles().empty()) << pszMode;
    }
}

TEST(PluginLaunch, PlayerIgnoringCloseIsKilledAfterSixRounds)
{
    TestBrowser b("ignore-close");
    LaunchCastle(b);
    // The whole stop runs inside this call, so the log can be read straight afterwards without
    // pumping.
    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
    const auto aLog = b.Log();
    EXPECT_EQ(std::count(aLog.begin(), aLog.end(), "close"), kStopRounds);
    EXPECT_EQ(b.LoggedAfter("end "), ""); // it never ended by itself
}

TEST(PluginWindow, StatusVideoMemoryAndMovement)
{
    TestBrowser b;
    LaunchCastle(b);
    const uint32_t hwndFrame = b.Frame();

    // Commands posted to the player's frame make the fake player act. They are handled in its own
    // process, so the test has to pump until the log shows the result.
    b.Net().Post(hwndFrame, kFakeSendStatus, 0, 0);
    ASSERT_TRUE(b.PumpUntil([&] { return b.Logged("status-sent"); }));
    ASSERT_FALSE(b.aStatus.empty());
    EXPECT_EQ(b.aStatus.back(), "Hello from the player");

    b.Net().Post(hwndFrame, kFakeMovement, 0, 0);
    ASSERT_TRUE(b.PumpUntil([&] { return b.Logged("movement-done"); }));
    EXPECT_TRUE(b.Logged("copy 6 00 00 00 00 00 00 00 00 00 00 00 00"));

    b.Net().Post(hwndFrame, kFakeVideoMemory, 0, 0);
    ASSERT_TRUE(b.PumpUntil([&] { return !b.aMessageBoxes.empty(); }));
    EXPECT_EQ(b.aMessageBoxes[0].first, kVideoMemoryWarningText);
    EXPECT_EQ(b.aMessageBoxes[0].second, "Quillomere Tembrax");
    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
}

TEST(PluginWindow, FetchEntityDownloadsAndHandsOverTheFile)
{
    TestBrowser b;
    LaunchCastle(b);
    const uint32_t hwndFrame = b.Frame();
    const uint16_t atomUrl = b.Atoms().AddAtom("http://example.org/models/robot.kvw");
    // 7 is the entity's number in the player. It comes back in message 415 and is separate from
    // the id the plug-in answers with.
    b.Net().Post(hwndFrame, kFakeFetchEntity, 7, atomUrl);
    ASSERT_TRUE(b.PumpUntil([&] { return !b.LoggedAfter("fetch-answer ").empty(); }));
    EXPECT_NE(b.LoggedAfter("fetch-answer "), "0");
    ASSERT_EQ(b.aUrls.size(), 1u);
    EXPECT_EQ(b.aUrls[0], "http://example.org/models/robot.kvw");

    // The browser's stream for it is matched by file name, whatever the case.
    const std::string strEntity = "robot entity bytes";
    b.Stream("http://cache.example.org/x/ROBOT.KVW", "application/octet-stream", strEntity,
             static_cast<uint32_t>(strEntity.size()));
    ASSERT_TRUE(b.PumpUntil([&] { return !b.LoggedAfter("msg 415 ").empty(); }));
    // "msg 415 <atom> 7 text=<path>"
    const std::string strRest = b.LoggedAfter("msg 415 ");
    // std::stoul stops at the first character that is no digit, so only the atom at the start of
    // the line is read.
    const uint16_t atomPath = static_cast<uint16_t>(std::stoul(strRest));
    EXPECT_NE(strRest.find(" 7 text="), std::string::npos);
    const std::string strPath = strRest.substr(strRest.find("text=") + 5);
    EXPECT_TRUE(EndsWith(strPath, ".kvw"));
    EXPECT_EQ(ReadFile(strPath), strEntity);

    // Once the player reports the entity, the path's atom is gone.
    std::string strName;
    // The atom must still exist before the report is sent; otherwise the wait below would succeed
    // at once and prove nothing.
    EXPECT_TRUE(b.Atoms().GetAtomName(atomPath, strName));
    b.Net().Post(hwndFrame, kFakeComplete, 0, 7);
    ASSERT_TRUE(b.PumpUntil([&] { return !b.Atoms().GetAtomName(atomPath, strName); }));
    b.Atoms().DeleteAtom(atomUrl);
    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
}

TEST(PluginWindow, ReleasedEntityRefusesItsStreamAndUnknownIdsAreIgnored)
{
    TestBrowser b;
    LaunchCastle(b);
    const uint32_t hwndFrame = b.Frame();
    // An id the plug-in never gave out changes nothing.
    b.Net().Post(hwndFrame, kFakeRelease, 0, 0x12345678);
    ASSERT_TRUE(b.PumpUntil([&] { return b.Logged("release-posted"); }));

    const uint16_t atomUrl = b.Atoms().AddAtom("http://example.org/models/tree.kvw");
    b.Net().Post(hwndFrame, kFakeFetchEntity, 9, atomUrl);
    ASSERT_TRUE(b.PumpUntil([&] { return !b.LoggedAfter("fetch-answer ").empty(); }));
    // Release takes the id from the plug-in's answer, not the player's entity number 9.
    const uint32_t id = static_cast<uint32_t>(std::stoul(b.LoggedAfter("fetch-answer ")));
    const size_t cFiles = b.TempFiles().size();
    b.Net().Post(hwndFrame, kFakeRelease, 0, id);
    // The entity's temporary file exists from the fetch on, before any stream, so the release
    // removes exactly one file. Adding 1 on the left avoids an unsigned subtraction that could
    // wrap.
    ASSERT_TRUE(b.PumpUntil([&] { return b.TempFiles().size() + 1 == cFiles; }));
    // Its stream comes after all: destroyed at once as a user break.
    b.Stream("http://example.org/models/tree.kvw", "application/octet-stream", "", 0, NPRES_DONE, false);
    ASSERT_EQ(b.aDestroyed.size(), 1u);
    EXPECT_EQ(b.aDestroyed[0].reason, NPRES_USER_BREAK);
    EXPECT_TRUE(b.LoggedAfter("msg 415 ").empty());
    b.Atoms().DeleteAtom(atomUrl);
    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
}

TEST(PluginWindow, RefusedEntityUrlFailsTheEntity)
{
    TestBrowser b;
    LaunchCastle(b);
    // Set only after the launch, so that the entity's request is the one refused. The 11 in the
    // expected message is the entity number posted below.
    b.errGetUrl = NPERR_GENERIC_ERROR;
    const uint16_t atomUrl = b.Atoms().AddAtom("http://example.org/models/gone.kvw");
    b.Net().Post(b.Frame(), kFakeFetchEntity, 11, atomUrl);
    ASSERT_TRUE(b.PumpUntil([&] { return b.Logged("msg 41c 2 11"); }));
    b.Atoms().DeleteAtom(atomUrl);
    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
}

TEST(PluginWindow, ProgressIsDrawnIntoTheWindow)
{
    TestBrowser b;
    b.Start();
    ASSERT_EQ(b.New({}), NPERR_NO_ERROR);
    ASSERT_EQ(b.SetWindow(), NPERR_NO_ERROR);
    // The fill differs from the expected grey, so the pixel check proves that something was drawn.
    b.canvas.Fill(SvxRGBA{9, 9, 9, 255});
    // No total length: 64-bit byte counts, no division by 0.
    b.Stream(kWorldUrl, "x-world/x-kvw", kWorldBytes, 0, NPRES_DONE, false);
    EXPECT_EQ(b.canvas.At(0, 0), (SvxRGBA{191, 191, 191, 255}));
    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
}
