// The cube example through the tools: built from its description, run headless, its picture checked at
// chosen pixels and as a whole by a hash, and written as a 320 x 200 PNG.
#include "Engine/bytes.h"
#include "Engine/headlessengine.h"
#include "View3D/viewbinding.h"

#include "support/files.h"
#include "support/programs.h"

#include <gtest/gtest.h>

using namespace Quillomere;
using namespace Quillomere::Test;

namespace
{
uint32_t FrameHash(const std::vector<uint8_t>& ab)
{
    uint32_t h = 2166136261u;
    for (uint8_t b : ab)
        h = (h ^ b) * 16777619u;
    return h;
}

// Builds examples/NAME.txt into the folder and runs one frame of it on the engine.
void BuildAndRunOneFrame(CvxTempFolder& temp, const std::string& strName, HeadlessEngine& engine)
{
    ASSERT_EQ(RunCommand(Quote(TEMBRAX_BUILD) + " " + Quote(TEMBRAX_EXAMPLES "/" + strName + ".txt") +
                         " -o " + Quote(temp.File(strName)))
                  .iStatus,
              0);
    ASSERT_EQ(engine.Open(temp.File(strName)), 0) << engine.Error();
    engine.RunFrames(1);
}
} // namespace

TEST(PlayerCubeView, TheCubeExampleShowsTheCubeOverSkyAndGround)
{
    CvxTempFolder temp("tembrax-cube");
    HeadlessEngine engine;
    ViewEngineBinding view(engine.State());
    BuildAndRunOneFrame(temp, "cube", engine);
    if (HasFatalFailure())
        return;
    const std::vector<uint8_t>& ab = engine.Display().Presented();
    auto at = [&](int x, int y) { return ab[static_cast<size_t>(y) * 320 + x]; };
    // The near face in colour-table entry 10, the sky at the top, the ground at the bottom.
    EXPECT_EQ(at(160, 100), 10);
    EXPECT_EQ(at(89, 56), 10);
    EXPECT_EQ(at(231, 144), 10);
    EXPECT_EQ(at(88, 100), 197);
    EXPECT_EQ(at(10, 10), 216);
    EXPECT_EQ(at(300, 190), 200);
    // The whole frame as it was when its picture was looked at and found right.
    EXPECT_EQ(FrameHash(ab), 2328796167u);

    SvxRun run = RunCommand(Quote(TEMBRAX_HEADLESS) + " --frames 1 --png " + Quote(temp.File("cube.png")) +
                            " " + Quote(temp.File("cube")));
    ASSERT_EQ(run.iStatus, 0) << run.strErr;
    std::string png = ReadFile(temp.File("cube.png"));
    ASSERT_GT(png.size(), 24u);
    const uint8_t* pb = reinterpret_cast<const uint8_t*>(png.data());
    EXPECT_EQ((pb[16] << 24 | pb[17] << 16 | pb[18] << 8 | pb[19]), 320);
    EXPECT_EQ((pb[20] << 24 | pb[21] << 16 | pb[22] << 8 | pb[23]), 200);
}

TEST(PlayerCubeView, TheRoomExampleShowsItsBoxesWallsGaugesSkyAndGround)
{
    CvxTempFolder temp("tembrax-boxroom");
    HeadlessEngine engine;
    ViewEngineBinding view(engine.State());
    BuildAndRunOneFrame(temp, "boxroom", engine);
    if (HasFatalFailure())
        return;
    const std::vector<uint8_t>& ab = engine.Display().Presented();
    auto at = [&](int x, int y) { return ab[static_cast<size_t>(y) * 320 + x]; };
    struct
    {
        int x, y;
        uint8_t colour;
        const char* pszWhat;
    } const aPoints[] = {
        {160, 5, 216, "sky at the top"},   {2, 105, 197, "ground beside the room, next to the horizon"},
        {2, 150, 200, "and further down"}, {300, 195, 200, "ground below it"},
        {160, 90, 30, "back wall"},        {40, 100, 32, "left wall's inner face"},
        {160, 165, 22, "floor"},           {120, 118, 40, "far box"},
        {205, 100, 50, "tall box"},        {160, 140, 60, "middle box"},
        {230, 150, 70, "near box"},        {60, 11, 4, "gauge's filled part"},
        {100, 11, 2, "its empty part"},    {8, 8, 3, "its frame"},
    };
    for (const auto& p : aPoints)
        EXPECT_EQ(at(p.x, p.y), p.colour) << p.pszWhat << " at " << p.x << "," << p.y;
    // The whole frame as it was when its picture was looked at and found right.
    EXPECT_EQ(FrameHash(ab), 1769602446u);
}
