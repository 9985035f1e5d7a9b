// Threading test of the software rasteriser: two devices draw on two threads at once, each with its own edge,
// scan and per-pixel state, and each frame comes out as it does when drawn alone.
#include "Renderer/tests/fixtures/raster_canvas.h"

#include <thread>

namespace Quillomere::Test
{
namespace
{

using namespace PolygonFlags;

// A fan of Gouraud, textured and fogged triangles over the canvas, different for each seed.
void DrawFan(RasterCanvas& canvas, int32_t iSeed)
{
    for (int32_t i = 0; i < 200; ++i)
    {
        const float x = static_cast<float>((i * 7 + iSeed * 13) % 50) + 2.0f;
        const float y = static_cast<float>((i * 11 + iSeed * 5) % 36) + 2.0f;
        const SvxRGBA8 a{uint8_t(i * 3), uint8_t(iSeed * 40), 200, 255}, b{10, uint8_t(i), 90, 255};
        const uint32_t fFlags =
            kDepth | (i % 3 == 0 ? kTexture | kRepeatU | kRepeatV : 0) | (i % 5 == 0 ? kFog : 0);
        canvas.Draw({TexPoint(x, y, 0, 0, a, 1.0e8f + float(i)),
                     TexPoint(x, y + 9.5f, 0x80000, 0x300000, b, 2.0e8f),
                     TexPoint(x + 11.25f, y + 4.0f, 0x200000, 0, a, 3.0e8f)},
                    fFlags);
    }
}

TEST_F(RendererWorld, TwoDevicesDrawOnTwoThreadsAsEachDoesAlone)
{
    std::vector<SvxRGBA8> aTexels(64);
    for (size_t i = 0; i < aTexels.size(); ++i)
        aTexels[i] = SvxRGBA8{uint8_t(i * 4), uint8_t(255 - i), uint8_t(i * 9), 255};
    std::vector<std::vector<uint8_t>> aabAlone;
    for (const int32_t iDepth : {16, 8})
    {
        RasterCanvas canvas(iDepth);
        canvas.Texture(8, 8, aTexels);
        DrawFan(canvas, iDepth);
        aabAlone.push_back(canvas.Snapshot());
    }
    RasterCanvas canvas16(16), canvas8(8);
    canvas16.Texture(8, 8, aTexels);
    canvas8.Texture(8, 8, aTexels);
    for (int32_t iRound = 0; iRound < 4; ++iRound)
    {
        canvas16.Device().Clear(1);
        canvas8.Device().Clear(1);
        std::thread other([&] { DrawFan(canvas8, 8); });
        DrawFan(canvas16, 16);
        other.join();
        EXPECT_EQ(canvas16.Snapshot(), aabAlone[0]) << "round " << iRound;
        EXPECT_EQ(canvas8.Snapshot(), aabAlone[1]) << "round " << iRound;
    }
}

} // namespace
} // namespace Quillomere::Test
