// The colour models: RGB, inverted RGB and integer HSV in both directions, with the cases whose truncations
// and wrapped hues matter.
#include "Rxl/colourmodels.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Quillomere
{
namespace
{

struct Conversion
{
    int32_t model;
    RxlRgb in;
    RxlRgb out;
};

TEST(RxlColourModels, ModelComponentsBecomeRedGreenAndBlue)
{
    static constexpr Conversion kCases[] = {
        {2, {0, 255, 255}, {255, 0, 0}},     {2, {86, 255, 255}, {0, 255, 0}},
        {2, {85, 255, 255}, {6, 255, 0}},    {2, {0, 0, 200}, {200, 200, 200}},
        {2, {255, 255, 255}, {255, 0, 18}},  {2, {170, 255, 255}, {0, 12, 255}},
        {2, {43, 128, 200}, {200, 200, 99}}, {1, {10, 20, 30}, {245, 235, 225}},
        {0, {10, 20, 30}, {10, 20, 30}},
    };
    for (const Conversion& c : kCases)
    {
        RxlRgb rgb{1, 2, 3};
        EXPECT_TRUE(ColourToModel(c.model, c.in[0], c.in[1], c.in[2], rgb));
        EXPECT_EQ(rgb, c.out) << "model " << c.model << " (" << int(c.in[0]) << ", " << int(c.in[1]) << ", "
                              << int(c.in[2]) << ")";
    }
    // Components are cut to their low 8 bits; an unknown model leaves the colour as it was.
    RxlRgb rgb{1, 2, 3};
    EXPECT_TRUE(ColourToModel(0, 256 + 7, -1, 512, rgb));
    EXPECT_EQ(rgb, (RxlRgb{7, 255, 0}));
    EXPECT_FALSE(ColourToModel(3, 9, 9, 9, rgb));
    EXPECT_EQ(rgb, (RxlRgb{7, 255, 0}));
}

TEST(RxlColourModels, RedGreenAndBlueBecomeModelComponents)
{
    static constexpr Conversion kCases[] = {
        {2, {255, 0, 0}, {0, 255, 255}},   {2, {0, 255, 0}, {85, 255, 255}},
        {2, {0, 0, 255}, {170, 255, 255}}, {2, {255, 0, 30}, {251, 255, 255}},
        {2, {255, 0, 1}, {0, 255, 255}},   {2, {0, 0, 0}, {0, 0, 0}},
        {2, {90, 90, 90}, {0, 0, 90}},     {1, {245, 235, 225}, {10, 20, 30}},
        {0, {4, 5, 6}, {4, 5, 6}},         {7, {4, 5, 6}, {0, 0, 0}},
    };
    for (const Conversion& c : kCases)
        EXPECT_EQ(ColourFromModel(c.model, c.in), c.out)
            << "model " << c.model << " (" << int(c.in[0]) << ", " << int(c.in[1]) << ", " << int(c.in[2])
            << ")";
}

// The way to colours counts 43 hue steps a sector, the way back 42.5, so a hue comes back up to half a step
// short per sector and one more for the truncations: within three steps at the last.
TEST(RxlColourModels, HuesComeBackWithinThreeSteps)
{
    for (int32_t h = 0; h < 256; ++h)
        for (int32_t v : {255, 128})
        {
            RxlRgb rgb{};
            ASSERT_TRUE(ColourToModel(2, h, 255, v, rgb));
            const RxlRgb back = ColourFromModel(2, rgb);
            const int32_t dh = std::abs(((back[0] - h) + 128 + 256) % 256 - 128);
            EXPECT_LE(dh, h / 43 / 2 + 1) << "hue " << h << " value " << v;
            EXPECT_EQ(back[2], v) << "hue " << h;
        }
    for (int32_t i = 0; i < 256; i += 17)
    {
        const RxlRgb c{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i / 2)};
        for (int32_t model : {0, 1})
        {
            const RxlRgb m = ColourFromModel(model, c);
            RxlRgb back{};
            ASSERT_TRUE(ColourToModel(model, m[0], m[1], m[2], back));
            EXPECT_EQ(back, c) << "model " << model;
        }
    }
}

} // namespace
} // namespace Quillomere
