// RXL's palette functions in the headless engine: entries set, filled, rotated, restored, faded and read,
// the block palette selected, and the changed range handed to the display once a frame.
#include "Rxl/tests/engineworld.h"

#include "Engine/block.h"
#include "Engine/frame.h"

#include <array>

namespace Quillomere::Test
{
namespace
{

class PaletteFunctions : public RxlEngineWorld
{
protected:
    // Opens the world with a palette block of three palettes: palette n (1-based) holds 10 x n in every
    // byte, except entries 10..12 of the first, which hold 1, 2 and 3.
    void OpenWithPalettes(WorldBuilder& wb)
    {
        std::string strError;
        ASSERT_TRUE(wb.WriteSet(temp.Path(), strError)) << strError;
        BlockWriter palettes(kTagPalette, kOurBlockVersion);
        for (uint8_t n = 1; n <= 3; ++n)
        {
            ByteVector colours(768, static_cast<uint8_t>(10 * n));
            if (n == 1)
                for (uint8_t i = 0; i < 3; ++i)
                    std::fill_n(colours.begin() + 3 * (10 + i), 3, static_cast<uint8_t>(i + 1));
            palettes.Chunk(kPaletteChunkColours, colours);
            palettes.Chunk(kPaletteChunkRamps, ByteVector(256, 0));
        }
        palettes.End();
        ASSERT_TRUE(WriteFile(temp.File(kSetPalette), std::span<const uint8_t>(palettes.Bytes())));
        ASSERT_EQ(engine.Open(temp.Path()), 0) << engine.Error();
    }
    // Runs the program once on object 1.
    void Run(const std::string& program)
    {
        WorldBuilder wb;
        wb.Add(1, 0, "runner");
        wb.Program(1, Compiled(program + " counter(63) = 1; stopc(me);"));
        OpenWithPalettes(wb);
        engine.RunFrames(1);
    }
    std::array<uint8_t, 3> Entry(int i)
    {
        const uint8_t* pb = engine.State().arena.Host(engine.State().cells.palette) + 3 * i;
        return {pb[0], pb[1], pb[2]};
    }
};

using Rgb = std::array<uint8_t, 3>;

TEST_F(PaletteFunctions, EntriesAreSetInEachModelAndReadBack)
{
    Run("setpal(5, 2, 0, 255, 255); setpal(6, 2, 86, 255, 255); setpal(7, 2, 85, 255, 255);"
        "setpal(8, 1, 10, 20, 30); setpal(9, 0, 1, 2, 3); setpal(9, 3, 7, 7, 7);"
        "getpal(8, 1, &counter(0), &counter(1), &counter(2)); getpal(6, 2, &counter(3), &counter(4), "
        "&counter(5));"
        "getpal(9, 4, &counter(6), &counter(7), &counter(8));");
    EXPECT_EQ(Counter(63), 1);
    EXPECT_EQ(Entry(5), (Rgb{255, 0, 0}));
    EXPECT_EQ(Entry(6), (Rgb{0, 255, 0}));
    EXPECT_EQ(Entry(7), (Rgb{6, 255, 0}));
    EXPECT_EQ(Entry(8), (Rgb{245, 235, 225}));
    EXPECT_EQ(Entry(9), (Rgb{1, 2, 3})) << "an unknown model changes nothing";
    EXPECT_EQ((std::array{Counter(0), Counter(1), Counter(2)}), (std::array{10, 20, 30}));
    EXPECT_EQ((std::array{Counter(3), Counter(4), Counter(5)}), (std::array{85, 255, 255}));
    EXPECT_EQ((std::array{Counter(6), Counter(7), Counter(8)}), (std::array{0, 0, 0}));
}

TEST_F(PaletteFunctions, IndicesOutsideThePaletteStopTheProgram)
{
    static constexpr const char* kCases[] = {
        "setpal(256, 0, 1, 1, 1);",
        "setpal(-1, 0, 1, 1, 1);",
        "setpals(300, 301, 0, 1, 1, 1);",
        "getpal(256, 0, &counter(0), &counter(1), &counter(2));",
    };
    for (const char* program : kCases)
    {
        SCOPED_TRACE(program);
        Run(program);
        EXPECT_EQ(Counter(63), 0);
        EXPECT_EQ(Entry(255), (Rgb{10, 10, 10}));
    }
}

TEST_F(PaletteFunctions, RangesAreFilledRotatedAndRestoredInsideThePalette)
{
    Run("rotpals(1, 10, 12); counter(0) = 1;");
    EXPECT_EQ(Entry(10), (Rgb{2, 2, 2}));
    EXPECT_EQ(Entry(11), (Rgb{3, 3, 3}));
    EXPECT_EQ(Entry(12), (Rgb{1, 1, 1}));
    Run("rotpals(-1, 10, 12);");
    EXPECT_EQ(Entry(10), (Rgb{3, 3, 3}));
    EXPECT_EQ(Entry(11), (Rgb{1, 1, 1}));
    EXPECT_EQ(Entry(12), (Rgb{2, 2, 2}));
    // Four single steps of a three-entry range are one step; a range past the end is cut to it.
    Run("rotpals(4, 10, 12); setpals(250, 400, 0, 7, 8, 9); rotpals(1, 254, 999);");
    EXPECT_EQ(Counter(63), 1);
    EXPECT_EQ(Entry(10), (Rgb{2, 2, 2}));
    EXPECT_EQ(Entry(249), (Rgb{10, 10, 10}));
    for (int i = 250; i < 256; ++i)
        EXPECT_EQ(Entry(i), (Rgb{7, 8, 9})) << i;
    // respals takes its ends as bytes, in either order.
    Run("setpals(10, 12, 0, 50, 50, 50); respals(12, 256 + 11);");
    EXPECT_EQ(Entry(10), (Rgb{50, 50, 50}));
    EXPECT_EQ(Entry(11), (Rgb{2, 2, 2}));
    EXPECT_EQ(Entry(12), (Rgb{3, 3, 3}));
}

TEST_F(PaletteFunctions, FadingBlendsTwoBlockPalettesAndPicksTheNearerAsCurrent)
{
    Run("fadepal(2, 3, 50); counter(0) = palette?;");
    EXPECT_EQ(Entry(0), (Rgb{25, 25, 25}));
    EXPECT_EQ(Counter(0), 3);
    Run("fadepal(2, 3, 49); counter(0) = palette?;");
    EXPECT_EQ(Entry(0), (Rgb{24, 24, 24}));
    EXPECT_EQ(Counter(0), 2);
    // Palette 0 is the working palette; a number the block does not have changes nothing.
    Run("setpal(0, 0, 100, 100, 100); fadepal(0, 1, 25); fadepal(1, 4, 50); counter(0) = palette?;");
    EXPECT_EQ(Entry(0), (Rgb{78, 78, 78})) << "100 - 90 x 25 / 100, truncated";
    EXPECT_EQ(Counter(0), 1);
}

TEST_F(PaletteFunctions, SelectingAPaletteLoadsItAndNumbersItFromOne)
{
    Run("palette(3); counter(0) = palette?; setpal(4, 0, 1, 1, 1); respals(4, 4);");
    EXPECT_EQ(Counter(0), 3);
    EXPECT_EQ(Entry(4), (Rgb{30, 30, 30})) << "the selected palette is what respals restores";
    Run("palette(9); counter(0) = palette?;");
    EXPECT_EQ(Counter(0), 65536) << "no numbered palette is current";
}

TEST_F(PaletteFunctions, TheChangedRangeReachesTheDisplayOnceAFrame)
{
    WorldBuilder wb;
    wb.Add(1, 0, "cycler");
    wb.Program(1, Compiled("setpal(5, 0, 1, 2, 3); rotpals(1, 20, 22); stopc(me);"));
    OpenWithPalettes(wb);
    RecordingDisplayDriver display(engine.State().arena, 64, 32);
    ASSERT_TRUE(OpenDisplay(engine.State(), display));
    std::vector<int32_t> ranges;
    for (int frame = 0; frame < 2; ++frame)
    {
        display.Clear();
        engine.RunFrames(1);
        for (const auto& call : display.Calls())
            if (call.strSlot == "palette")
                ranges.push_back(call.iArgument);
    }
    // First entry in the high half, entry count in the low.
    EXPECT_EQ(ranges, (std::vector<int32_t>{5 << 16 | 18}));
}

} // namespace
} // namespace Quillomere::Test
