// The bar's colours: recolouring a grey colour table to a hue with two gammas (the cases the bar relies on,
// the limits of the hue, a gamma of 0), and the conversions from system colours to hue, saturation and
// value, checked against Python's colorsys on a grid.
#include "Wayfinder/tests/nav_fixture.h"

#include "Wayfinder/navcolour.h"

#include "support/files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace Quillomere
{
namespace
{

SvxRgbQuad Recoloured(SvxRgbQuad source, double dHue, double dGammaSat, double dGammaVal)
{
    SvxRgbQuad target{};
    RecolourTable({&source, 1}, {&target, 1}, dHue, dGammaSat, dGammaVal);
    return target;
}

SvxRgbQuad Grey(uint8_t b, uint8_t bReserved = 0)
{
    return {b, b, b, bReserved};
}

// Colours as red, green, blue.
SvxRgbQuad Rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t bReserved = 0)
{
    return {b, g, r, bReserved};
}

TEST(NavRecolour, TurnsGreysIntoTheHue)
{
    struct Case
    {
        double dHue, dGammaSat, dGammaVal;
        uint8_t bGrey;
        SvxRgbQuad expected;
    };
    const Case cases[] = {
        {0, 1, 1, 0, Rgb(0, 0, 0)},
        // 1 - I is exactly 0, replaced by 0.001: 255 x 0.999 truncated.
        {0, 1, 1, 255, Rgb(255, 254, 254)},
        // The foreground colours derived from the system.
        {240, 1, 8, 128, Rgb(117, 117, 233)},
        {240, 1, 8, 204, Rgb(198, 198, 247)},
        // Hue 360 does not recolour; 359.9 recolours in the last sector.
        {360, 1, 1, 128, Rgb(128, 128, 128)},
        {359.9, 1, 1, 128, Rgb(128, 64, 64)},
        {120, 1, 1, 128, Rgb(64, 128, 64)},
        // The largest hue below 360 rounds up to the end of the last sector and stays in it.
        {std::nextafter(360.0, 0.0), 1, 1, 128, Rgb(128, 64, 64)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Recoloured(Grey(c.bGrey), c.dHue, c.dGammaSat, c.dGammaVal), c.expected)
            << c.dHue << " " << c.dGammaSat << " " << c.dGammaVal << " " << int32_t(c.bGrey);
}

TEST(NavRecolour, AHueOutsideTheCircleKeepsEveryColourWhateverTheGammas)
{
    const SvxRgbQuad colours[] = {Rgb(10, 20, 30, 7), Rgb(255, 0, 128, 1), Grey(204)};
    for (double dHue : {-1.0, -0.001, 360.0, 1000.0, std::numeric_limits<double>::quiet_NaN()})
        for (double dGamma : {0.0, 1.0, 2.5, -3.0})
            for (const SvxRgbQuad& c : colours)
                EXPECT_EQ(Recoloured(c, dHue, dGamma, dGamma), c) << dHue << " " << dGamma;
}

TEST(NavRecolour, ReadsOnlyTheRedByteAndKeepsTheFourth)
{
    EXPECT_EQ(Recoloured(Rgb(128, 0, 255, 9), 240, 1, 8), Rgb(117, 117, 233, 9));
}

// The exponent of a gamma of 0 is infinite: every level below white becomes black (value 0) and saturation
// vanishes, so that only pure white stays white.
TEST(NavRecolour, AGammaOfZeroIsAnInfiniteExponent)
{
    EXPECT_EQ(Recoloured(Grey(204), 0, 0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(Recoloured(Grey(254), 0, 0, 0), Rgb(0, 0, 0));
    EXPECT_EQ(Recoloured(Grey(255), 0, 0, 0), Rgb(255, 255, 255));
    // A saturation gamma of 0 alone: a grey of the level's own value.
    EXPECT_EQ(Recoloured(Grey(128), 240, 0, 1), Rgb(128, 128, 128));
}

// A constructor takes a gamma as it comes, negative ones too; the components stay bytes.
TEST(NavRecolour, NegativeGammasGiveBytesInRange)
{
    EXPECT_EQ(Recoloured(Grey(0), 0, -1, -1), Rgb(255, 0, 0));
    EXPECT_EQ(Recoloured(Grey(128), 0, -1, -1), Rgb(255, 0, 0));
}

// With the background colours the system derives from its button face (hue, and gammas ln 0.2 / ln S and
// ln 0.8 / ln V), the ground of the bar's bitmaps, grey 204, comes out as the button face.
TEST(NavRecolour, TheGroundBecomesTheButtonFace)
{
    for (uint32_t uFace :
         {MakeColorRef(212, 208, 200), MakeColorRef(236, 233, 216), MakeColorRef(90, 120, 200)})
    {
        const SvxNavHSV hsv = ColorRefToHSV(uFace);
        const SvxRgbQuad ground = Recoloured(Grey(204), hsv.dHue, std::log(0.2) / std::log(hsv.dSaturation),
                                             std::log(0.8) / std::log(hsv.dValue));
        const SvxNavRGB face = ColorRefToRGB(uFace);
        EXPECT_NEAR(ground.red, face.dRed * 255, 1.0) << std::hex << uFace;
        EXPECT_NEAR(ground.green, face.dGreen * 255, 1.0) << std::hex << uFace;
        EXPECT_NEAR(ground.blue, face.dBlue * 255, 1.0) << std::hex << uFace;
    }
}

TEST(NavColourConversions, RGBToHSV)
{
    struct Case
    {
        SvxNavRGB rgb;
        SvxNavHSV hsv;
    };
    const Case cases[] = {
        {{0.8, 0.8, 0.8}, {0, 0, 0.8}}, {{0, 0, 1}, {240, 1, 1}},  {{1, 0, 0.5}, {330, 1, 1}},
        {{0, 0, 0}, {0, 0, 0}},         {{0.5, 1, 0}, {90, 1, 1}},
    };
    for (const Case& c : cases)
    {
        const SvxNavHSV hsv = RGBToHSV(c.rgb.dRed, c.rgb.dGreen, c.rgb.dBlue);
        EXPECT_DOUBLE_EQ(hsv.dHue, c.hsv.dHue);
        EXPECT_DOUBLE_EQ(hsv.dSaturation, c.hsv.dSaturation);
        EXPECT_DOUBLE_EQ(hsv.dValue, c.hsv.dValue);
    }
}

// How far apart two hues lie on the circle: colorsys folds its hue into [0, 1) with a modulo, which can give
// just below 360 where the bar gives 0.
double HueDistance(double a, double b)
{
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

TEST(NavColourConversions, AgreesWithPythonsColorsysOnAGrid)
{
    std::istringstream grid(
        Quillomere::Test::ReadFile(std::string(NIVREL_WAYFINDER_TEST_DATA) + "/hsv_grid.txt"));
    std::string strLine;
    int32_t cPoints = 0;
    while (std::getline(grid, strLine))
    {
        if (strLine.empty() || strLine[0] == '#')
            continue;
        std::istringstream line(strLine);
        double r, g, b, h, s, v;
        ASSERT_TRUE(line >> r >> g >> b >> h >> s >> v) << strLine;
        const SvxNavHSV hsv = RGBToHSV(r, g, b);
        EXPECT_NEAR(HueDistance(hsv.dHue, h), 0.0, 1e-9) << strLine;
        EXPECT_NEAR(hsv.dSaturation, s, 1e-9) << strLine;
        EXPECT_NEAR(hsv.dValue, v, 1e-9) << strLine;
        ++cPoints;
    }
    EXPECT_EQ(cPoints, 9 * 9 * 9);
}

TEST(NavColourConversions, ColorRefsAndTheButtonFace)
{
    const SvxNavRGB rgb = ColorRefToRGB(0x00336699);
    EXPECT_DOUBLE_EQ(rgb.dRed, 0x99 / 255.0);
    EXPECT_DOUBLE_EQ(rgb.dGreen, 0x66 / 255.0);
    EXPECT_DOUBLE_EQ(rgb.dBlue, 0x33 / 255.0);
    const SvxNavHSV hsv = ColorRefToHSV(MakeColorRef(0, 0, 255));
    EXPECT_DOUBLE_EQ(hsv.dHue, 240);
    CvxHeadlessHost host;
    host.ChangeButtonFace(MakeColorRef(255, 0, 128));
    const SvxNavHSV face = ButtonFaceHSV(host);
    EXPECT_NEAR(face.dHue, 360 - 128 / 255.0 * 60, 1e-12);
    EXPECT_DOUBLE_EQ(face.dSaturation, 1);
}

} // namespace
} // namespace Quillomere
