// The OpenGL device's context between the drawing thread and the window's thread: frames drawn under the
// frame lock on one, Present and Resize on the other, never with the context current on both.
#include "Renderer/tests/opengl/glshim.h"

#include "Platform/display.h"
#include "Platform/viewwindow.h"
#include "Renderer/framelock.h"
#include "Renderer/opengldevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace Quillomere::Test
{
namespace
{

TEST(OpenGLDeviceThreads, FramesAndPresentsOnTwoThreadsNeverShareTheContext)
{
    CvxGLShim shim;
    CvxDisplay display;
    CvxHeadlessViewWindow window(display, 16, 16);
    CvxMultiDevice device;
    ASSERT_EQ(device.Start(&window), 1);
    SvxFacetPoint aPoints[3] = {};
    for (SvxFacetPoint& point : aPoints)
        point.w = 1.0f, point.a = 255;

    constexpr int kFrames = 200;
    std::atomic<bool> fDone{false};
    std::thread drawer(
        [&]
        {
            for (int i = 0; i < kFrames; ++i)
            {
                CvxFrameLockHolder lock;
                device.Clear(1);
                device.DrawPolygon(3, aPoints, 0x28401u | uint32_t(i & 1) << 2, kPointStride);
                device.EndFrame();
                EXPECT_FALSE(CvxGLShim::fCurrentHere());
            }
            fDone = true;
        });
    int i = 0;
    while (!fDone)
    {
        device.Present(0);
        device.Resize(0, 0, 16 + (i & 1), 16);
        EXPECT_FALSE(CvxGLShim::fCurrentHere());
        ++i;
    }
    drawer.join();
    EXPECT_FALSE(CvxGLShim::fEverCurrentOnTwoThreads());
}

} // namespace
} // namespace Quillomere::Test
