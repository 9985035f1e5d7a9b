// The plug-in in the test browser against the real player: a world of the examples streamed by the page,
// the player started in plug-in mode and ready, its view shown in the plug-in's window, and a clean stop.
#include "Plugin/tests/testbrowser.h"

#include "Shared/tests/exampleroom.h"

#include <set>
#include <strings.h>

using namespace Quillomere;
using namespace Quillomere::Testing;

namespace
{
// The entries of the folder whose names begin with the prefix.
std::vector<std::string> Entries(const std::string& strFolder, const std::string& strPrefix)
{
    std::vector<std::string> a;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(strFolder, ec))
        if (e.path().filename().string().rfind(strPrefix, 0) == 0)
            a.push_back(e.path().string());
    return a;
}

size_t Colours(const CvxCanvas& canvas)
{
    std::set<uint32_t> a;
    for (const SvxRGBA& p : canvas.Pixels())
        a.insert(uint32_t(p.r) | uint32_t(p.g) << 8 | uint32_t(p.b) << 16);
    return a.size();
}

size_t DifferentPixels(const CvxCanvas& a, const CvxCanvas& b)
{
    size_t c = 0;
    for (size_t i = 0; i < a.Pixels().size(); ++i)
        c += !(a.Pixels()[i] == b.Pixels()[i]);
    return c;
}
} // namespace

TEST(PluginEndToEnd, TheRealPlayerRunsThePageWorldShowsItsViewAndStops)
{
    // The player's frame lives on the bus alone, without a display.
    setenv("DISPLAY", "", 1);
    TestBrowser b({}, true);
    const std::string strRoom = BuildRoom(b.Dir());
    // The player opens a world file through the block set of its folder (it reads no packed world in one
    // file): the plug-in's temporary files go into the room's folder, so that the page's world file is one
    // of the room's.
    TestBrowser::SetPreference("TempDir", strRoom);
    b.Start();
    ASSERT_EQ(b.New({{"src", "worlds/room.kvw"}, {"BarSize", "0"}}), NPERR_NO_ERROR);
    ASSERT_EQ(b.SetWindow(400, 300), NPERR_NO_ERROR);
    // The page's world is the room's world block (block names are matched without regard to case).
    std::string strWorld;
    for (const std::string& strPath : Entries(strRoom, ""))
        if (strcasecmp(std::filesystem::path(strPath).filename().c_str(), "WORLD.WLD") == 0)
            strWorld = ReadFile(strPath);
    ASSERT_FALSE(strWorld.empty());
    // The launch waits for the player inside the stream's end.
    b.Stream("http://example.org/worlds/room.kvw", "x-world/x-kvw", strWorld,
             static_cast<uint32_t>(strWorld.size()), NPRES_DONE, true, 4096);

    // Ready: the player has opened the world, whose temporary file is gone; it runs with its own temporary
    // folder.
    EXPECT_TRUE(Entries(strRoom, "vx").empty()) << "the player never reported ready";
    const std::string strPlayerFolder = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/tembrax";
    ASSERT_EQ(Entries(strPlayerFolder, "temp-").size(), 1u);

    // Painting the window shows the player's view of the room in place of the launch text: most of the
    // window changes, into a picture rather than a fill.
    const CvxCanvas launching = b.canvas;
    ASSERT_TRUE(b.PumpUntil(
        [&]
        {
            b.Deliver(TestBrowser::kPluginWindow, NPWM_PAINT, 0, 0);
            return DifferentPixels(launching, b.canvas) > launching.Pixels().size() / 2 &&
                   Colours(b.canvas) >= 8;
        },
        std::chrono::seconds(60)))
        << "the player's view never reached the window";

    // The stop: the player closes on the first request and removes its temporary folder on its way out,
    // which a killed player could not do.
    EXPECT_EQ(b.Destroy(), NPERR_NO_ERROR);
    EXPECT_TRUE(Entries(strPlayerFolder, "temp-").empty());
}
