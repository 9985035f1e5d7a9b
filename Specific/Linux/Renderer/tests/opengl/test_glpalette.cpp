// The palette of palette-based OpenGL pixel formats.
#include "Renderer/glpalette.h"

#include <gtest/gtest.h>

#include <array>

namespace Quillomere::Test
{
namespace
{

std::array<int, 3> Rgb(const SvxGLPaletteEntry& e)
{
    return {e.r, e.g, e.b};
}

TEST(GLPalette, The332LayoutTakesTheStaticColours)
{
    SvxGLPaletteEntry aEntries[kMaxGLPaletteEntries] = {};
    ASSERT_EQ(BuildGLPalette({8, 3, 0, 3, 3, 2, 6}, aEntries), 256);
    struct SvxCase
    {
        int iEntry;
        std::array<int, 3> rgb;
    };
    const SvxCase kCases[] = {{3, {128, 0, 0}},       {7, {255, 0, 0}},    {173, {192, 192, 192}},
                              {255, {255, 255, 255}}, {0, {0, 0, 0}},      {91, {128, 128, 128}},
                              {2, {73, 0, 0}},        {0x38, {0, 255, 0}}, {0x40 * 2, {0, 0, 170}}};
    for (const SvxCase& c : kCases)
        EXPECT_EQ(Rgb(aEntries[c.iEntry]), c.rgb) << c.iEntry;
}

TEST(GLPalette, OtherLayoutsScaleByTheirBitCountsAlone)
{
    // 4 bits: 1 bit of red at 0, 2 of green at 1, 1 of blue at 3; entry 3 is not replaced here.
    SvxGLPaletteEntry aEntries[kMaxGLPaletteEntries] = {};
    ASSERT_EQ(BuildGLPalette({4, 1, 0, 2, 1, 1, 3}, aEntries), 16);
    EXPECT_EQ(Rgb(aEntries[3]), (std::array<int, 3>{255, 85, 0}));
    EXPECT_EQ(Rgb(aEntries[15]), (std::array<int, 3>{255, 255, 255}));
    // Components of more than 3 bits give 0.
    ASSERT_EQ(BuildGLPalette({8, 4, 0, 2, 4, 2, 6}, aEntries), 256);
    EXPECT_EQ(Rgb(aEntries[255]), (std::array<int, 3>{0, 255, 255}));
    EXPECT_EQ(BuildGLPalette({16, 5, 0, 6, 5, 5, 11}, aEntries), 0);
    EXPECT_EQ(BuildGLPalette({0, 0, 0, 0, 0, 0, 0}, aEntries), 0);
}

} // namespace
} // namespace Quillomere::Test
