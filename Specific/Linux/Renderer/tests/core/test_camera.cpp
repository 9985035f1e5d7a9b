// Tests of the camera set-up, built for each renderer library: the fixed view without a camera, a camera
// whose far distance is not beyond its near one, the screen mapping of one eye and of two.
#include "Renderer/tests/fixtures/renderer_world.h"

namespace Quillomere::Test
{
namespace
{

using RendererLibrary::kHardware;

constexpr float kNearDepth = 2147483648.0f;

class CameraSetUp : public RendererWorld
{
protected:
    // The software depth of a clip-space w.
    float Depth(float w) { return m_view.Renderer().DepthScale() / w - m_view.Renderer().DepthOffset(); }

    CvxTestView m_view{640, 480};
};

TEST_F(CameraSetUp, WithoutACameraTheFixedViewLooksFromNearOneToFarAThousand)
{
    CvxMultiRenderer& renderer = m_view.Renderer();
    renderer.SetViewport(0, 0, 640, 480);
    // An attribute that is no camera gives the fixed view too.
    renderer.SetCameraAttribute((new CvxAttrCullHint(Entity(m_pRoot, "hint")))->AttributeID());
    EXPECT_EQ(renderer.SetupCamera(), 1);
    EXPECT_EQ(renderer.pCameraInterface(), nullptr);
    EXPECT_EQ(renderer.NearDistance(), 1.0f);
    EXPECT_EQ(renderer.FarDistance(), 1000.0f);
    EXPECT_EQ(renderer.ViewPlanes(), nullptr);
    EXPECT_EQ(renderer.cEyes(), 1);
    EXPECT_EQ(renderer.fFarClipping(), 1);
    const CvxMatrix& m = renderer.Projection();
    EXPECT_EQ(m.Type(), evxMatrixGeneral);
    for (int32_t r = 0; r < 4; ++r)
        for (int32_t c = 0; c < 4; ++c)
        {
            float f = 0.0f;
            if (r == c && r < 2)
                f = 1.0f;
            else if (r == 2 && c == 2)
                f = -1001.0f / 999.0f;
            else if (r == 2 && c == 3)
                f = -1.0f;
            else if (r == 3 && c == 2)
                f = -2000.0f / 999.0f;
            EXPECT_FLOAT_EQ(m.Element(r, c), f) << r << "," << c;
        }
    if (kHardware)
        return;
    EXPECT_EQ(renderer.DepthScale(), kNearDepth / (1.0f - 1.0f / 1000.0f));
    EXPECT_FLOAT_EQ(Depth(1.0f), kNearDepth);
    EXPECT_EQ(Depth(1000.0f), 0.0f);
    EXPECT_EQ(m_view.Device().K1(), renderer.DepthScale());
    EXPECT_EQ(m_view.Device().K2(), renderer.DepthOffset());
}

TEST_F(CameraSetUp, AFarDistanceNotBeyondTheNearOneSwitchesFarClippingOff)
{
    CvxMultiRenderer& renderer = m_view.Renderer();
    renderer.SetViewport(0, 0, 640, 480);
    CvxAttrCamera* pCamera = Camera(0.5f, 0.25f);
    renderer.SetCameraAttribute(pCamera->AttributeID());
    renderer.SetupCamera();
    EXPECT_EQ(renderer.pCameraInterface(), static_cast<CvxCameraInterface*>(pCamera));
    EXPECT_EQ(renderer.NearDistance(), 0.5f);
    EXPECT_EQ(renderer.FarDistance(), 0.25f);
    EXPECT_EQ(renderer.fFarClipping(), 0);
    ASSERT_NE(renderer.ViewPlanes(), nullptr);
    EXPECT_EQ(renderer.ViewPlanes(), &pCamera->ClipPlanes(640.0f / 480.0f, nullptr));
    if (kHardware)
        return;
    EXPECT_FLOAT_EQ(Depth(0.5f), kNearDepth);
    EXPECT_EQ(Depth(0.5f * 10000.0f), 0.0f);
    EXPECT_GT(Depth(0.25f), kNearDepth) << "depth keeps growing nearer than the near distance";
}

TEST_F(CameraSetUp, OneEyeMapsTheViewVolumeOntoTheWholeViewport)
{
    CvxMultiRenderer& renderer = m_view.Renderer();
    renderer.SetViewport(0, 0, 640, 480);
    renderer.SetCameraAttribute(Camera()->AttributeID());
    renderer.SetupCamera();
    // Clip x = w at screen x 640, clip y = w at screen y 0 (y grows downwards).
    EXPECT_EQ(renderer.CentreX() + renderer.ScaleX() * 1.0f, 640.0f);
    EXPECT_EQ(renderer.CentreX() - renderer.ScaleX() * 1.0f, 0.0f);
    EXPECT_EQ(renderer.CentreY() - renderer.ScaleY() * 1.0f, 0.0f);
    EXPECT_EQ(renderer.CentreY() + renderer.ScaleY() * 1.0f, 480.0f);
    EXPECT_EQ(renderer.cEyes(), 1);
}

TEST_F(CameraSetUp, TwoEyesAreDrawnOneAboveTheOtherInHalfTheHeight)
{
    CvxMultiRenderer& renderer = m_view.Renderer();
    renderer.SetViewport(0, 0, 640, 480);
    renderer.SetCameraAttribute(Camera(0.125f, 1000.0f, 0.1f)->AttributeID());
    renderer.SetupCamera();
    EXPECT_EQ(renderer.cEyes(), 2);
    EXPECT_EQ(renderer.CentreX(), 320.0f);
    EXPECT_EQ(renderer.ScaleX(), 320.0f);
    EXPECT_EQ(renderer.CentreY(), 120.0f);
    EXPECT_EQ(renderer.SecondCentreY(), 360.0f);
    EXPECT_EQ(renderer.ScaleY(), 120.0f);
    // An odd height is halved as an integer.
    renderer.SetViewport(0, 0, 640, 481);
    renderer.SetupCamera();
    EXPECT_EQ(renderer.CentreY(), 120.0f);
    EXPECT_EQ(renderer.SecondCentreY(), 360.0f);
}

} // namespace
} // namespace Quillomere::Test
