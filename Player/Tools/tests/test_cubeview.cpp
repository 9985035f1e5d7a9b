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
} // namespace

TEST(PlayerCubeView, TheCubeExampleShowsTheCubeOverSkyAndGround)
{
    CvxTempFolder temp("tembrax-cube");
    ASSERT_EQ(RunCommand(Quote(TEMBRAX_BUILD) + " " + Quote(TEMBRAX_EXAMPLES "/cube.txt") + " -o " +
                         Quote(temp.File("cube")))
                  .iStatus,
              0);
    HeadlessEngine engine;
    ViewEngineBinding view(engine.State());
    ASSERT_EQ(engine.Open(temp.File("cube")), 0) << engine.Error();
    engine.RunFrames(1);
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
