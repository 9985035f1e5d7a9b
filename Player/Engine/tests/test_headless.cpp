// The headless engine: a world runs its frames and presents its background; key scripts reach the keyboard.
#include "Engine/bytes.h"
#include "Engine/commands.h"
#include "Engine/frame.h"
#include "Engine/headlessengine.h"
#include "Engine/worldbuilder.h"

#include "support/files.h"

#include <gtest/gtest.h>

namespace Quillomere::Test
{
namespace
{

TEST(HeadlessEngine, RunsFramesOfAWorldOnItsMemoryDisplay)
{
    CvxTempFolder temp("tembrax-headless");
    WorldBuilder wb;
    wb.Add(1, 0, "thing");
    wb.Colour(6, 1, 2, 3);
    wb.Background(6);
    std::string strError;
    ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
    HeadlessEngine engine(64, 32, 64 * 1024 * 1024);
    ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
    EXPECT_EQ(engine.RunFrames(3), kFrameContinue);
    EXPECT_EQ(engine.Display().PresentCount(), 3u);
    EXPECT_EQ(engine.ManualTime().Milliseconds(), 3 * HeadlessEngine::kFrameMilliseconds);
    EXPECT_EQ(LoadU32(engine.State().arena.Host(engine.State().cells.clock) + 8), 60u);
    std::vector<uint8_t> rgb = engine.Display().PresentedRGB();
    ASSERT_EQ(rgb.size(), 64u * 32 * 3);
    for (size_t i = 0; i < rgb.size(); i += 3)
        ASSERT_EQ(rgb[i] + rgb[i + 1] * 256 + rgb[i + 2] * 65536, 1 + 2 * 256 + 3 * 65536) << i;
}

TEST(HeadlessEngine, KeyScriptsPressAndReleaseKeysOnTheirFrames)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    std::string strError;
    ASSERT_TRUE(engine.LoadKeyScript("# a comment\n1 press A\n3 release 65\n\n", strError)) << strError;
    // The frame's input poll turns the key into its command and marks it as fired.
    StoreU32(engine.State().arena.Host(engine.State().cells.keyMap) + 4 * 'A', 0x4D000010);
    std::vector<int32_t> words;
    engine.State().services.eventCallback = [&](int32_t word) { words.push_back(word); };
    const uint8_t expected[] = {0, kKeyStateDown | kKeyStateFired, kKeyStateDown | kKeyStateFired, 0, 0};
    const size_t counts[] = {0, 1, 2, 2, 2};
    for (int i = 0; i < 5; ++i)
    {
        engine.RunFrames(1);
        EXPECT_EQ(engine.Keyboard().KeyState('A'), expected[i]) << i;
        EXPECT_EQ(words.size(), counts[i]) << i;
    }
    for (const char* psz :
         {"x press A", "1 hold A", "1 press", "1 press AB", "1 press 256", "1 press A extra",
          "1 release A shift", "1 pointer 1 2", "1 pointer 1 2 8", "1 pointer x 2 0", "1 pointer 1 40000 0"})
    {
        HeadlessEngine other(32, 16, 64 * 1024 * 1024);
        EXPECT_FALSE(other.LoadKeyScript(psz, strError)) << psz;
        EXPECT_EQ(strError.find("line 1:"), 0u) << strError;
    }
}

TEST(HeadlessEngine, KeyScriptsMoveThePointerAndHoldModifiers)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    std::string strError;
    ASSERT_TRUE(engine.LoadKeyScript("0 press K shift+control\n0 release K\n1 press 75 shift\n1 release K\n"
                                     "2 pointer -5 12 4\n",
                                     strError))
        << strError;
    uint8_t* pbMap = engine.State().arena.Host(engine.State().cells.keyMap);
    StoreU32(pbMap + 4 * (512 + 'K'), 0x4D000001);
    StoreU32(pbMap + 4 * (256 + 'K'), 0x4D000002);
    std::vector<int32_t> words;
    engine.State().services.eventCallback = [&](int32_t word) { words.push_back(word); };
    engine.RunFrames(3);
    EXPECT_EQ(words, (std::vector<int32_t>{0x4D000001, 0x4D000002}));
    const uint8_t* pbPointer = engine.State().arena.Host(engine.State().cells.pointer);
    EXPECT_EQ(LoadI16(pbPointer), -5);
    EXPECT_EQ(LoadI16(pbPointer + 2), 12);
    EXPECT_EQ(LoadU16(pbPointer + 4), 4);
}

TEST(HeadlessEngine, StopsWhenAFrameAsksToEnd)
{
    HeadlessEngine engine(32, 16, 64 * 1024 * 1024);
    int cFrames = 0;
    engine.State().stages.drainCommands = [&] { return ++cFrames == 4 ? kFrameRestart : 0; };
    EXPECT_EQ(engine.RunFrames(10), kFrameRestart);
    EXPECT_EQ(engine.Display().PresentCount(), 2u);
}

} // namespace
} // namespace Quillomere::Test
