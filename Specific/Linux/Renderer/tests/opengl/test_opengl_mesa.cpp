// The OpenGL device drawing through Mesa's llvmpipe into a headless window.
#include "Platform/display.h"
#include "Platform/tlmesa.h"
#include "Platform/viewwindow.h"
#include "Renderer/opengldevice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace Quillomere::Test
{
namespace
{

SvxFacetPoint ClipPoint(float x, float y, uint8_t r, uint8_t g, uint8_t b)
{
    SvxFacetPoint point{};
    point.fContents = kPointColour;
    point.x = x;
    point.y = y;
    point.w = 1.0f;
    point.r = r, point.g = g, point.b = b, point.a = 255;
    return point;
}

TEST(OpenGLMesa, APresentedQuadLandsInTheWindowFrameTheRightWayUp)
{
    // Compiled shaders are not kept between runs.
    ::setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    if (!MesaTLAvailable())
        GTEST_SKIP() << "no EGL display with OpenGL here";
    CvxDisplay display;
    CvxHeadlessViewWindow window(display, 40, 30);
    CvxMultiDevice device;
    ASSERT_EQ(device.Start(&window), 1);
    // A red quad over the top half of clip space (y up), without depth.
    const SvxFacetPoint aPoints[4] = {ClipPoint(-1, 0, 255, 0, 0), ClipPoint(-1, 1, 255, 0, 0),
                                      ClipPoint(1, 1, 255, 0, 0), ClipPoint(1, 0, 255, 0, 0)};
    device.Clear(1);
    device.DrawPolygon(4, aPoints, 0x28400, kPointStride);
    device.EndFrame();
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    ASSERT_EQ(device.Present(0), 1);
    EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
    const SvxRGBA8 top = window.Pixel(20, 5);
    const SvxRGBA8 bottom = window.Pixel(20, 25);
    EXPECT_EQ((std::array<int, 4>{top.r, top.g, top.b, top.a}), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ((std::array<int, 4>{bottom.r, bottom.g, bottom.b, bottom.a}),
              (std::array<int, 4>{0, 0, 0, 255}));

    // After a resize the picture fills the new size.
    window.SetClientSize(60, 20);
    ASSERT_EQ(device.Resize(0, 0, 60, 20), 1);
    device.Clear(1);
    device.DrawPolygon(4, aPoints, 0x28400, kPointStride);
    device.EndFrame();
    device.Present(0);
    EXPECT_EQ(window.Pixel(55, 2).r, 255);
    EXPECT_EQ(window.Pixel(55, 18).r, 0);
    EXPECT_EQ(device.Shutdown(), 1);
}

} // namespace
} // namespace Quillomere::Test
