// Tests of the software rasteriser: coverage and the fill convention, colour packing and dithering, the depth
// encoding and test, texturing, perspective decisions, points, lines and fog, and every span member of both
// families against the general routine on random polygons.
#include "Renderer/tests/fixtures/raster_canvas.h"

#include <cmath>
#include <optional>
#include <random>

namespace Quillomere::Test
{
namespace
{

using namespace PolygonFlags;

constexpr SvxRGBA8 kBlack{0, 0, 0, 255};
constexpr SvxRGBA8 kRed{255, 0, 0, 255};

// A quad over [x0, x1) x [y0, y1), counter-clockwise on the screen: down the left side first.
std::vector<SvxFacetPoint> Quad(float x0, float y0, float x1, float y1, SvxRGBA8 colour = {255, 0, 0, 255},
                                float fDepth = 1.0e9f)
{
    return {Point(x0, y0, colour, fDepth), Point(x0, y1, colour, fDepth), Point(x1, y1, colour, fDepth),
            Point(x1, y0, colour, fDepth)};
}

class Rasteriser : public RendererWorld
{
};

TEST_F(Rasteriser, AFlatQuadCoversItsPixelsAndNoMore)
{
    RasterCanvas canvas(16);
    canvas.Draw(Quad(16, 12, 48, 36), 0);
    EXPECT_EQ(canvas.Count(SvxRGBA8{248, 0, 0, 255}), 768);
    EXPECT_EQ(canvas.Colour(15, 12), kBlack);
    EXPECT_EQ(canvas.Colour(48, 36), kBlack);
    EXPECT_EQ(canvas.Colour(16, 12), (SvxRGBA8{248, 0, 0, 255}));
    EXPECT_EQ(canvas.Colour(47, 35), (SvxRGBA8{248, 0, 0, 255}));
}

TEST_F(Rasteriser, PolygonsSharingAnEdgeCoverItOnce)
{
    // Half-transparent white over grey: a pixel covered twice would be lighter than one covered once.
    struct Split
    {
        const char* pszName;
        std::vector<SvxFacetPoint> a, b;
    };
    const SvxRGBA8 w{255, 255, 255, 128};
    const std::vector<Split> aSplits = {
        {"diagonal",
         {Point(16, 12, w), Point(16, 36, w), Point(48, 36, w)},
         {Point(16, 12, w), Point(48, 36, w), Point(48, 12, w)}},
        {"fractional",
         {Point(10.3f, 5.6f, w), Point(12.7f, 40.2f, w), Point(33.1f, 22.9f, w)},
         {Point(10.3f, 5.6f, w), Point(33.1f, 22.9f, w), Point(50.5f, 3.3f, w)}},
    };
    for (const Split& split : aSplits)
    {
        RasterCanvas canvas(32);
        canvas.Draw(Quad(0, 0, 64, 48, SvxRGBA8{100, 100, 100, 255}), 0);
        canvas.Draw(split.a, 0);
        canvas.Draw(split.b, 0);
        const SvxRGBA8 once{177, 177, 177, 255};
        int32_t cOnce = 0, cOther = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
            {
                const SvxRGBA8 c = canvas.Colour(x, y);
                cOnce += c == once ? 1 : 0;
                cOther += c != once && c != SvxRGBA8{100, 100, 100, 255} ? 1 : 0;
            }
        EXPECT_EQ(cOther, 0) << split.pszName;
        if (std::string(split.pszName) == "diagonal")
        {
            EXPECT_EQ(cOnce, 768) << split.pszName;
        }
    }
}

TEST_F(Rasteriser, FlatOrClockwisePolygonsDrawNothing)
{
    RasterCanvas canvas(16);
    canvas.Draw({Point(10, 20.1f), Point(30, 20.5f), Point(50, 20.9f)}, 0);
    canvas.Draw({Point(16, 12), Point(48, 12), Point(48, 36), Point(16, 36)}, 0);
    EXPECT_EQ(canvas.Count(kBlack), 64 * 48);
}

// How many times the polygon winds around the point in the device's sense (down its left side first), or
// nothing for a point within 1/64 of a pixel of an edge, where the edge walk's rounding decides.
std::optional<int32_t> Winding(const std::vector<SvxFacetPoint>& aPoints, double px, double py)
{
    int32_t iWinding = 0;
    for (size_t i = 0; i < aPoints.size(); ++i)
    {
        const SvxFacetPoint& p = aPoints[i];
        const SvxFacetPoint& q = aPoints[(i + 1) % aPoints.size()];
        const double ax = p.x / 256.0, ay = p.y / 256.0, bx = q.x / 256.0, by = q.y / 256.0;
        const double fLength = std::hypot(bx - ax, by - ay);
        const double fSide = (bx - ax) * (py - ay) - (px - ax) * (by - ay);
        const double t = ((px - ax) * (bx - ax) + (py - ay) * (by - ay)) / (fLength * fLength);
        if (std::abs(fSide) <= fLength / 64.0 && t >= 0.0 && t <= 1.0)
            return std::nullopt;
        if (ay <= py && py < by && fSide > 0.0)
            --iWinding;
        else if (by <= py && py < ay && fSide < 0.0)
            ++iWinding;
    }
    return iWinding;
}

TEST_F(Rasteriser, AQuadTwistedAcrossASliverIsDrawnWhereverItWindsTheDevicesWay)
{
    // A quad that is not flat projects, near a corner whose two points nearly meet, to a sliver wound the
    // other way round: the chains cross there for a row or two, and the rest of the quad is still drawn.
    struct Case
    {
        const char* pszName;
        std::vector<SvxFacetPoint> aPoints;
    };
    const Case aCases[] = {
        {"flat", {Point(10.3f, 5.6f), Point(12.7f, 40.2f), Point(50.5f, 33.1f), Point(45.2f, 3.3f)}},
        {"twisted at its top",
         {Point(48.93f, 6.45f), Point(4.2f, 8.19f), Point(14.54f, 40.76f), Point(49.55f, 4.4f)}},
        {"twisted at its bottom",
         {Point(49.55f, 43.6f), Point(14.54f, 7.24f), Point(4.2f, 39.81f), Point(48.93f, 41.55f)}},
    };
    for (const Case& c : aCases)
    {
        RasterCanvas canvas(32);
        canvas.Draw(c.aPoints, 0);
        int32_t cInside = 0;
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 64; ++x)
            {
                const std::optional<int32_t> iWinding = Winding(c.aPoints, x + 0.5, y + 0.5);
                if (!iWinding)
                    continue;
                const bool fInside = *iWinding == 1;
                cInside += fInside ? 1 : 0;
                EXPECT_EQ(canvas.Colour(x, y), fInside ? kRed : kBlack)
                    << c.pszName << " at " << x << ", " << y;
            }
        EXPECT_GT(cInside, 500) << c.pszName;
    }
}

TEST_F(Rasteriser, ColoursPackIntoEachPixelLayout)
{
    struct Case
    {
        int32_t iDepth;
        SvxRGBA8 colour;
        uint32_t fFlags;
        uint32_t uPixel;
    };
    const Case aCases[] = {
        {16, {255, 128, 64, 255}, 0, 0xFC08},   {15, {255, 128, 64, 255}, 0, 0x7E08},
        {8, {102, 153, 51, 255}, 0, 101},       {8, {102, 153, 51, 255}, kDither, 101},
        {8, {255, 255, 255, 255}, 0, 10 + 215}, {32, {255, 128, 64, 255}, kDither, 0xFF8040},
    };
    for (const Case& c : aCases)
        for (const uint32_t fDepth : {0u, kDepth})
        {
            RasterCanvas canvas(c.iDepth);
            canvas.Draw(Quad(4, 4, 12, 12, c.colour), c.fFlags | fDepth);
            for (const auto& [x, y] : {std::pair{4, 4}, std::pair{5, 4}, std::pair{4, 5}, std::pair{11, 11}})
                EXPECT_EQ(canvas.PixelValue(x, y), c.uPixel)
                    << c.iDepth << " bits, flags " << (c.fFlags | fDepth);
        }
}

TEST_F(Rasteriser, FlatFillsDitherInTheirOwnOrder)
{
    // Red 130 keeps level 16 with fraction 1, which only position 1 raises to 17.
    RasterCanvas canvas(16);
    canvas.Draw(Quad(0, 0, 8, 2, SvxRGBA8{130, 0, 0, 255}), kDither);
    canvas.Draw(Quad(0, 2, 8, 4, SvxRGBA8{130, 0, 0, 255}), kDither | kDepth);
    auto red = [&](int32_t x, int32_t y) { return canvas.PixelValue(x, y) >> 11; };
    // The fill: even x takes position 2 x (row mod 2) + 1, odd x position 2 x (row mod 2).
    EXPECT_EQ(red(0, 0), 17u);
    EXPECT_EQ(red(1, 0), 16u);
    EXPECT_EQ(red(0, 1), 16u);
    EXPECT_EQ(red(1, 1), 16u);
    // Per-pixel members: position 2 x (row mod 2) + (x mod 2).
    EXPECT_EQ(red(0, 2), 16u);
    EXPECT_EQ(red(1, 2), 17u);
    EXPECT_EQ(red(1, 3), 16u);
}

TEST_F(Rasteriser, DepthIsLogarithmicClampedAndTestedInclusively)
{
    EXPECT_EQ(EncodeDepth(2147483648.0f), 0xF800);
    EXPECT_EQ(EncodeDepth(1.0f), 0);
    EXPECT_EQ(EncodeDepth(0.0f), 0) << "beyond the far end";
    EXPECT_EQ(EncodeDepth(-5.0f), 0);
    EXPECT_EQ(EncodeDepth(8.0e9f), 0xF800) << "nearer than the near plane";
    EXPECT_LT(EncodeDepth(1.0e6f), EncodeDepth(1.0e7f));

    RasterCanvas canvas(32);
    canvas.Draw(Quad(0, 0, 8, 8, SvxRGBA8{255, 0, 0, 255}, 1.0e6f), kDepth);
    canvas.Draw(Quad(0, 0, 8, 8, SvxRGBA8{0, 255, 0, 255}, 1.0e6f), kDepth);
    EXPECT_EQ(canvas.Colour(3, 3), (SvxRGBA8{0, 255, 0, 255})) << "the later polygon wins at equal depth";
    canvas.Draw(Quad(0, 0, 8, 8, SvxRGBA8{0, 0, 255, 255}, 1.0e5f), kDepth);
    EXPECT_EQ(canvas.Colour(3, 3), (SvxRGBA8{0, 255, 0, 255})) << "farther";

    // A blended polygon writes no depth: an opaque one behind it overwrites it.
    canvas.Draw(Quad(8, 0, 16, 8, SvxRGBA8{255, 255, 255, 128}, 1.0e8f), kDepth);
    EXPECT_EQ(canvas.DepthAt(10, 3), 0);
    canvas.Draw(Quad(8, 0, 16, 8, SvxRGBA8{255, 0, 0, 255}, 1.0e6f), kDepth);
    EXPECT_EQ(canvas.Colour(10, 3), (SvxRGBA8{255, 0, 0, 255}));
}

// An 8 x 8 texture whose column 0 is red, column 7 blue, the others green; the row in the alpha given.
std::vector<SvxRGBA8> Columns(uint8_t uAlpha = 255)
{
    std::vector<SvxRGBA8> a(64, SvxRGBA8{0, 255, 0, uAlpha});
    for (int32_t y = 0; y < 8; ++y)
        a[size_t(y * 8)] = SvxRGBA8{255, 0, 0, uAlpha}, a[size_t(y * 8 + 7)] = SvxRGBA8{0, 0, 255, uAlpha};
    return a;
}

// A textured quad whose every pixel samples u, v.
void DrawTexel(RasterCanvas& canvas, int32_t u, int32_t v, uint32_t fFlags,
               SvxRGBA8 colour = {255, 255, 255, 255})
{
    canvas.Draw({TexPoint(0, 0, u, v, colour), TexPoint(0, 4, u, v, colour), TexPoint(4, 4, u, v, colour),
                 TexPoint(4, 0, u, v, colour)},
                fFlags | kTexture);
}

TEST_F(Rasteriser, TexelsAreSampledWrappedOrClampedAndModulated)
{
    for (const int32_t iDepth : {8, 16, 32})
    {
        RasterCanvas canvas(iDepth);
        canvas.Texture(8, 8, Columns());
        DrawTexel(canvas, 0x100000, 0, kRepeatU | kRepeatV);
        const SvxRGBA8 red = canvas.Colour(1, 1);
        EXPECT_EQ(red.g, 0) << iDepth;
        EXPECT_GT(red.r, 200) << iDepth;
        DrawTexel(canvas, 0x100000, 0, 0);
        const SvxRGBA8 blue = canvas.Colour(1, 1);
        EXPECT_GT(blue.b, 200) << iDepth;
        EXPECT_EQ(blue.r, 0) << iDepth;
    }
    RasterCanvas canvas(32);
    canvas.Texture(8, 8, std::vector<SvxRGBA8>(64, SvxRGBA8{200, 200, 200, 255}));
    DrawTexel(canvas, 0, 0, 0);
    EXPECT_EQ(canvas.Colour(1, 1), (SvxRGBA8{200, 200, 200, 255})) << "white does not modulate";
    DrawTexel(canvas, 0, 0, 0, SvxRGBA8{255, 128, 128, 255});
    EXPECT_EQ(canvas.Colour(1, 1), (SvxRGBA8{199, 100, 100, 255}));
}

TEST_F(Rasteriser, TexelAlphaLeavesOrMixesThePixelInEveryMember)
{
    for (const int32_t iDepth : {8, 16, 32})
        for (uint32_t fBits = 0; fBits < 8; ++fBits)
        {
            const uint32_t fFlags = ((fBits & 1) != 0 ? kDepth : 0) | ((fBits & 2) != 0 ? kFog : 0) |
                                    ((fBits & 4) != 0 ? kBilinear : 0);
            const SvxRGBA8 colour =
                (fBits & 1) != 0 ? SvxRGBA8{255, 128, 128, 255} : SvxRGBA8{255, 255, 255, 255};
            RasterCanvas canvas(iDepth);
            canvas.Draw(Quad(0, 0, 8, 8, SvxRGBA8{255, 255, 255, 255}), 0);
            const SvxRGBA8 before = canvas.Colour(1, 1);
            canvas.Texture(8, 8, std::vector<SvxRGBA8>(64, SvxRGBA8{0, 0, 0, 0}));
            DrawTexel(canvas, 0x80000, 0x80000, fFlags, colour);
            EXPECT_EQ(canvas.Colour(1, 1), before) << iDepth << " bits, flags " << fFlags;

            canvas.Texture(8, 8, std::vector<SvxRGBA8>(64, SvxRGBA8{0, 0, 0, 128}));
            DrawTexel(canvas, 0x80000, 0x80000, fFlags);
            // Half of the white below, to one level of the format.
            const SvxRGBA8 half = canvas.Colour(1, 1);
            const int32_t iLevel = iDepth == 8 ? 51 : iDepth == 16 ? 8 : 1;
            EXPECT_NEAR(half.r, before.r / 2, iLevel) << iDepth << " bits, flags " << fFlags;
            EXPECT_NEAR(half.g, before.g / 2, iLevel) << iDepth << " bits, flags " << fFlags;
        }
}

// An 8 x 8 texture whose texel (column i, row j) is (32 i, 32 j, 0).
std::vector<SvxRGBA8> Grid()
{
    std::vector<SvxRGBA8> a;
    for (int32_t j = 0; j < 8; ++j)
        for (int32_t i = 0; i < 8; ++i)
            a.push_back(SvxRGBA8{uint8_t(32 * i), uint8_t(32 * j), 0, 255});
    return a;
}

TEST_F(Rasteriser, PixelsAreCoveredAndTexturedAtTheirCentres)
{
    // The texture once across [0.75, 12.75) x [0.25, 12.25): pixel x's centre lies (x - 0.25) / 12 of the way
    // across, pixel y's (y + 0.25) / 12 of the way down, and no centre falls on a texel edge.
    RasterCanvas canvas(32);
    canvas.Texture(8, 8, Grid());
    canvas.Draw({TexPoint(0.75f, 0.25f, 0, 0), TexPoint(0.75f, 12.25f, 0, kTexOne),
                 TexPoint(12.75f, 12.25f, kTexOne, kTexOne), TexPoint(12.75f, 0.25f, kTexOne, 0)},
                kTexture);
    for (int32_t y = 0; y < 14; ++y)
        for (int32_t x = 0; x < 14; ++x)
        {
            const bool fInside = x >= 1 && x <= 12 && y <= 11;
            const int32_t i = (4 * x - 1) / 6, j = (4 * y + 1) / 6;
            const SvxRGBA8 expected = fInside ? SvxRGBA8{uint8_t(32 * i), uint8_t(32 * j), 0, 255} : kBlack;
            EXPECT_EQ(canvas.Colour(x, y), expected) << x << ", " << y;
        }
}

TEST_F(Rasteriser, GouraudColoursAreWithinALevelOfTheExactColourAtEachPixelCentre)
{
    struct Case
    {
        const char* pszName;
        int32_t cWidth, cHeight;
        SvxFacetPoint a, b, c;
    };
    const Case aCases[] = {
        // The whole range over a few pixels: half a pixel off is several levels.
        {"steep", 64, 48, Point(3.3f, 2.6f, {0, 255, 40, 255}), Point(5.1f, 30.7f, {255, 0, 200, 255}),
         Point(21.8f, 9.2f, {128, 64, 255, 255})},
        // Spans and edges across a whole picture, where steps rounded per pixel or per row drift.
        {"wide", 640, 480, Point(0.4f, 0.7f, {0, 10, 255, 255}), Point(2.2f, 479.6f, {255, 250, 0, 255}),
         Point(639.5f, 240.3f, {90, 170, 7, 255})},
    };
    for (const Case& c : aCases)
    {
        RasterCanvas canvas(32, c.cWidth, c.cHeight);
        canvas.Draw({c.a, c.b, c.c}, kColourVaries);
        const SvxFacetPoint* ap[3] = {&c.a, &c.b, &c.c};
        const auto x = [&](int k) { return double(ap[k]->x) / 256.0; };
        const auto y = [&](int k) { return double(ap[k]->y) / 256.0; };
        const double fArea = (x(1) - x(0)) * (y(2) - y(0)) - (x(2) - x(0)) * (y(1) - y(0));
        int32_t cChecked = 0, cOutside = 0;
        for (int32_t py = 0; py < c.cHeight; ++py)
            for (int32_t px = 0; px < c.cWidth; ++px)
            {
                const double cx = px + 0.5, cy = py + 0.5;
                // The barycentric weights of the centre, and its distance from the nearest edge in pixels.
                double w[3], fNearest = 1e9;
                for (int k = 0; k < 3; ++k)
                {
                    const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
                    w[k] = ((x(k2) - x(k1)) * (cy - y(k1)) - (cx - x(k1)) * (y(k2) - y(k1))) / fArea;
                    const double fLength = std::hypot(x(k2) - x(k1), y(k2) - y(k1));
                    fNearest = std::min(fNearest, std::fabs(w[k] * fArea) / fLength);
                }
                const bool fInside = w[0] >= 0 && w[1] >= 0 && w[2] >= 0;
                if (fNearest < 0.01)
                    continue;
                const SvxRGBA8 pixel = canvas.Colour(px, py);
                if (!fInside)
                {
                    cOutside += pixel == kBlack ? 0 : 1;
                    continue;
                }
                const uint8_t aPixel[3] = {pixel.r, pixel.g, pixel.b};
                for (int32_t ch = 0; ch < 3; ++ch)
                {
                    const auto channel = [&](int k) {
                        return double(ch == 0 ? ap[k]->r : ch == 1 ? ap[k]->g : ap[k]->b);
                    };
                    const double fExact = w[0] * channel(0) + w[1] * channel(1) + w[2] * channel(2);
                    ASSERT_NEAR(double(aPixel[ch]), fExact, 1.0)
                        << c.pszName << " at " << px << ", " << py << ", channel " << ch;
                }
                ++cChecked;
            }
        EXPECT_GT(cChecked, c.cWidth * c.cHeight / 20) << c.pszName;
        EXPECT_EQ(cOutside, 0) << c.pszName << ": pixels drawn whose centres lie outside";
    }
}

TEST_F(Rasteriser, FilteredTexelsAreCentredAsOpenGLCentresThem)
{
    // Texel column i is (32 i, 0, 0): at a column's centre its own value, on a column edge the mean of the
    // two, across the texture's edge the far column when it repeats, the edge column when it is clamped.
    struct Case
    {
        int32_t u;
        uint32_t fRepeat;
        int32_t iRed;
    };
    const Case aCases[] = {
        {0x80000 / 8 * 5, 0, 64},             // centre of column 2
        {0x100000 / 8 * 3, 0, 80},            // between columns 2 and 3
        {0x100000 / 8 * 7 + 0x20000, 0, 224}, // past the last centre, clamped
        {0, kRepeatU, 112},                   // between columns 7 and 0
        {0, 0, 0},
        {0x100000 / 32, kRepeatU, 56}, // a quarter of the way from column 7's centre to column 0's
    };
    std::vector<SvxRGBA8> aTexels = Grid();
    for (SvxRGBA8& t : aTexels)
        t.g = 0;
    for (const Case& c : aCases)
    {
        RasterCanvas canvas(32);
        canvas.Texture(8, 8, aTexels);
        canvas.Draw({TexPoint(0, 0, c.u, 0x80000 / 8), TexPoint(0, 4, c.u, 0x80000 / 8),
                     TexPoint(4, 4, c.u, 0x80000 / 8), TexPoint(4, 0, c.u, 0x80000 / 8)},
                    kTexture | kBilinear | c.fRepeat);
        EXPECT_NEAR(canvas.Colour(1, 1).r, c.iRed, 1) << "u " << c.u << (c.fRepeat != 0 ? " repeated" : "");
        EXPECT_EQ(canvas.Colour(1, 1).g, 0);
    }
}

TEST_F(Rasteriser, PerspectiveSpansDivideBySubSpansOnlyWhenTheRatioIsLarge)
{
    RasterCanvas canvas(16);
    CvxMultiDevice& device = canvas.Device();
    SvxRasterState& s = device.Raster();
    s.fFlags = kTexture | kPerspective;
    // Eye distances 1 and 1.1: a 10 % ratio.
    s.left.d = 2147483648.0f;
    s.right.d = 2147483648.0f / 1.1f;
    s.left.u = 0, s.right.u = 0xFFFFF;
    SvxSpanSteps st;
    s.xFirst = 0, s.xEnd = 3;
    SetupSpan(device, s, st, true);
    EXPECT_EQ(st.iPerspective, 1);
    SetupSpan(device, s, st, false);
    EXPECT_EQ(st.iPerspective, 2);
    s.xFirst = 0, s.xEnd = 1000;
    SetupSpan(device, s, st, true);
    EXPECT_EQ(st.iPerspective, 0);
}

TEST_F(Rasteriser, LinesDrawTheirUpperEndAndStopShortOfTheLast)
{
    RasterCanvas canvas(32);
    const SvxRGBA8 red{255, 0, 0, 255};
    canvas.Draw({Point(5.2f, 5.1f), Point(5.9f, 5.8f)}, 0);
    EXPECT_EQ(canvas.Count(red), 1);
    EXPECT_EQ(canvas.Colour(5, 5), red);

    RasterCanvas tall(32);
    tall.Draw({Point(20.5f, 30.5f), Point(20.5f, 10.5f)}, 0);
    EXPECT_EQ(tall.Count(red), 20);
    EXPECT_EQ(tall.Colour(20, 10), red);
    EXPECT_EQ(tall.Colour(20, 30), kBlack);

    // Two points in lines mode are one line, from its upper end along x.
    RasterCanvas wide(32);
    wide.Draw({Point(10.5f, 8.5f), Point(40.5f, 3.5f)}, kLines);
    EXPECT_EQ(wide.Colour(40, 3), red);
    EXPECT_EQ(wide.Colour(10, 8), kBlack);
    EXPECT_EQ(wide.Count(red), 30);
}

TEST_F(Rasteriser, ABlendedLineTakesItsOwnAlpha)
{
    RasterCanvas canvas(32);
    canvas.Draw(Quad(0, 0, 64, 48, SvxRGBA8{0, 0, 200, 255}), 0);
    canvas.Draw(Quad(0, 0, 4, 4, SvxRGBA8{255, 255, 255, 64}), 0);
    canvas.Texture(8, 8, std::vector<SvxRGBA8>(64, SvxRGBA8{255, 0, 0, 255}));
    // Opaque first end: the multiplier is 256, not the 64 of the polygon before.
    canvas.Draw({TexPoint(10.5f, 10.5f, 0, 0), TexPoint(30.5f, 10.5f, 0, 0)}, kTexture | kBlend);
    EXPECT_EQ(canvas.Colour(15, 10), (SvxRGBA8{255, 0, 0, 255}));
}

TEST_F(Rasteriser, FogAtTheNearPlaneReadsTheLastEntry)
{
    RasterCanvas canvas(32);
    const float afFog[3] = {0.0f, 0.0f, 1.0f};
    // Linear fog over eye distances 0 to 2: the near plane at 1 is half fogged, the far end fully.
    canvas.Device().SetFog(afFog, 0.0f, 2.0f, 0);
    ASSERT_EQ(canvas.Device().FogAmount(65535), 127);
    ASSERT_EQ(canvas.Device().FogAmount(0), 255);
    canvas.Draw({Point(3.5f, 3.5f, SvxRGBA8{255, 0, 0, 255}, 2147483648.0f)}, kFog);
    EXPECT_EQ(canvas.Colour(3, 3), (SvxRGBA8{128, 0, 126, 255}));
}

TEST_F(Rasteriser, PerPixelLightingLightsTheScratchVertexThroughTheRenderer)
{
    RasterCanvas canvas(32);
    std::vector<SvxFacetPoint> aQuad = Quad(4, 4, 20, 20, SvxRGBA8{200, 100, 50, 255});
    for (SvxFacetPoint& p : aQuad)
    {
        p.fContents |= kPointViewPosition | kPointNormal;
        p.fViewX = 1.0f, p.fViewY = 2.0f, p.fViewZ = -5.0f;
        p.fNormalX = 0.0f, p.fNormalY = 0.6f, p.fNormalZ = 0.8f;
    }
    // The headlight, as at the start of an eye: it shines along -z onto the normal.
    canvas.Renderer().ClearLights();
    canvas.Renderer().AddHeadlight();
    canvas.Draw(aQuad, kPerPixelLight | kDepth);
    const uint32_t fFlags = canvas.Device().Raster().fFlags;
    EXPECT_EQ(fFlags & (kSpecular | kNormals), kSpecular | kNormals);

    CvxTransformedVertex vertex;
    vertex.vecEye = CvxVector4D(1.0f, 2.0f, -5.0f, 1.0f);
    vertex.vecNormal = CvxVector3D(0.0f, 0.6f, 0.8f);
    vertex.colColour = CvxTransparentColor(200.0f / 256.0f, 100.0f / 256.0f, 50.0f / 256.0f, 1.0f);
    vertex.fContents = VertexContents::kNormal | VertexContents::kColour;
    canvas.Renderer().LightVertex(vertex, fFlags);
    auto level = [](float f) { return static_cast<uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f); };
    const SvxRGBA8 lit{level(vertex.colColour.Red()), level(vertex.colColour.Green()),
                       level(vertex.colColour.Blue()), 255};
    ASSERT_NE(lit, (SvxRGBA8{200, 100, 50, 255})) << "lighting changes the colour";
    EXPECT_EQ(canvas.Colour(4, 4), lit);
    EXPECT_EQ(canvas.Colour(19, 19), lit);
    EXPECT_EQ(canvas.Count(lit), 16 * 16);
}

// ---- every member against the general routine
// ---------------------------------------------------------------

struct Random
{
    std::mt19937 engine{12345};
    int32_t Int(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(engine); }
    float Float(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
    uint8_t Byte() { return static_cast<uint8_t>(Int(0, 255)); }
};

// A random counter-clockwise triangle or quad inside the canvas with the member's properties.
std::vector<SvxFacetPoint> RandomPolygon(Random& rnd, uint32_t fBits, bool fPerspective)
{
    const int32_t cPoints = rnd.Int(3, 4);
    const float cx = rnd.Float(16, 48), cy = rnd.Float(12, 36), r = rnd.Float(3, 12);
    const float fAngle = rnd.Float(0, 6.28f);
    const bool fTexelsAlone = (fBits & (kTexture | kColourVaries)) == kTexture;
    const uint8_t uAlpha =
        (fBits & (kBlend | kTexture)) == kBlend ? static_cast<uint8_t>(rnd.Int(1, 254)) : 255;
    const SvxRGBA8 first =
        fTexelsAlone ? SvxRGBA8{255, 255, 255, 255} : SvxRGBA8{rnd.Byte(), rnd.Byte(), rnd.Byte(), uAlpha};
    std::vector<SvxFacetPoint> a;
    for (int32_t i = 0; i < cPoints; ++i)
    {
        // Counter-clockwise on a screen whose y grows downwards: the angle runs the other way.
        const float t = fAngle - 6.2832f * static_cast<float>(i) / static_cast<float>(cPoints);
        const SvxRGBA8 c =
            (fBits & kColourVaries) != 0 ? SvxRGBA8{rnd.Byte(), rnd.Byte(), rnd.Byte(), first.a} : first;
        const float fDepth = fPerspective ? rnd.Float(1.0e8f, 2.0e9f) : rnd.Float(1.0e8f, 1.1e8f);
        SvxFacetPoint p = TexPoint(cx + r * std::cos(t), cy + r * std::sin(t), rnd.Int(-0x300000, 0x300000),
                                   rnd.Int(-0x300000, 0x300000), c, fDepth);
        if ((fBits & kTexture) != 0 && (fBits & kColourVaries) != 0 && rnd.Int(0, 1) == 1)
        {
            p.fContents |= kPointSpecular;
            p.sr = rnd.Byte(), p.sg = rnd.Byte(), p.sb = rnd.Byte();
        }
        a.push_back(p);
    }
    return a;
}

// The channels of a pixel in levels of its format (cube levels at 8 bits).
std::array<int32_t, 3> Levels(CvxMultiDevice& device, uint32_t uPixel)
{
    if (device.fPaletteIndexed() != 0)
    {
        const int32_t i = int32_t(uPixel) - 10;
        return {i / 36, (i / 6) % 6, i % 6};
    }
    return {int32_t((uPixel >> device.Shift(0)) & uint32_t(device.Maximum(0))),
            int32_t((uPixel >> device.Shift(1)) & uint32_t(device.Maximum(1))),
            int32_t((uPixel >> device.Shift(2)) & uint32_t(device.Maximum(2)))};
}

TEST_F(Rasteriser, EverySpanMemberMatchesTheGeneralRoutine)
{
    Random rnd;
    for (const int32_t iDepth : {16, 15, 8})
    {
        RasterCanvas canvas(iDepth);
        CvxMultiDevice& device = canvas.Device();
        const int32_t cBytes = canvas.BytesPerPixel();
        for (uint32_t fBits = 0; fBits < 16; ++fBits)
            for (int32_t iTrial = 0; iTrial < 24; ++iTrial)
            {
                const bool fTextured = (fBits & kTexture) != 0;
                const bool fPerspective = fTextured && iTrial % 3 == 0;
                uint32_t fFlags = fBits & (kDepth | kColourVaries | kTexture);
                if (fTextured)
                {
                    // Partial texel alpha makes a texture blend; repeat, clamp and filtering vary by trial.
                    std::vector<SvxRGBA8> aTexels(64);
                    for (SvxRGBA8& t : aTexels)
                        t = SvxRGBA8{rnd.Byte(), rnd.Byte(), rnd.Byte(),
                                     (fBits & kBlend) != 0 ? rnd.Byte() : uint8_t(rnd.Int(0, 1) * 255)};
                    if ((fBits & kBlend) != 0)
                        aTexels[0].a = 100;
                    canvas.Texture(8, 8, aTexels);
                    fFlags |= (iTrial & 1) != 0 ? kRepeatU : 0;
                    fFlags |= (iTrial & 2) != 0 ? kRepeatV : 0;
                    fFlags |= (iTrial & 4) != 0 && (fBits & kBlend) != 0 ? kBilinear : 0;
                    fFlags |= fPerspective ? kPerspective | kDividePerPixel : 0;
                }
                const std::vector<SvxFacetPoint> aPolygon = RandomPolygon(rnd, fBits, fPerspective);
                // A background of random pixels and depths, the same for both routines.
                uint8_t* pMemory = device.SurfaceMemory();
                for (int32_t i = 0; i < device.Pitch() * device.Height(); ++i)
                    pMemory[i] = cBytes == 1 ? static_cast<uint8_t>(rnd.Int(10, 225)) : rnd.Byte();
                for (int32_t i = 0; i < device.Width() * device.Height(); ++i)
                    canvas.Depth()[i] = static_cast<uint16_t>(rnd.Int(0, 0xD000));
                const std::vector<uint8_t> abBackground = canvas.Snapshot();

                canvas.Draw(aPolygon, fFlags);
                const uint32_t fDrawn = device.Raster().fFlags;
                const std::vector<uint8_t> abMember = canvas.Snapshot();
                canvas.Restore(abBackground);
                // Fog of amount 0 takes the general routine and changes no colour.
                device.SetFog(nullptr, 0.0f, 0.0f, 0);
                canvas.Draw(aPolygon, fFlags | kFog);
                const std::vector<uint8_t> abGeneral = canvas.Snapshot();
                const int32_t iMember = int32_t(fDrawn & kSpanBits);
                ASSERT_EQ(iMember & ~int32_t(kColourVaries), int32_t(fBits & ~kColourVaries))
                    << "member " << fBits;
                // The member's texel-alpha products round apart from the general routine's by a level.
                const int32_t iTolerance =
                    (iMember & (kTexture | kColourVaries | kBlend)) == (kTexture | kColourVaries | kBlend)
                        ? 1
                        : 0;
                const size_t cColour = size_t(device.Pitch()) * size_t(device.Height());
                for (int32_t y = 0; y < device.Height(); ++y)
                    for (int32_t x = 0; x < device.Width(); ++x)
                    {
                        const size_t i = size_t(y) * size_t(device.Pitch()) + size_t(x) * size_t(cBytes);
                        uint32_t uMember = 0, uGeneral = 0;
                        std::memcpy(&uMember, &abMember[i], size_t(cBytes));
                        std::memcpy(&uGeneral, &abGeneral[i], size_t(cBytes));
                        const auto m = Levels(device, uMember), g = Levels(device, uGeneral);
                        for (int32_t c = 0; c < 3; ++c)
                            ASSERT_LE(std::abs(m[size_t(c)] - g[size_t(c)]), iTolerance)
                                << iDepth << " bits, member " << iMember << ", trial " << iTrial << ", pixel "
                                << x << ", " << y << ", channel " << c;
                        const size_t iDepthAt =
                            cColour + 2 * (size_t(y) * size_t(device.Width()) + size_t(x));
                        ASSERT_EQ(std::memcmp(&abMember[iDepthAt], &abGeneral[iDepthAt], 2), 0)
                            << iDepth << " bits, member " << iMember << ", trial " << iTrial << ", depth at "
                            << x << ", " << y;
                    }
            }
    }
}

} // namespace
} // namespace Quillomere::Test
