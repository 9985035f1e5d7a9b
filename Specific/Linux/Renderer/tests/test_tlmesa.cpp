// Tests of the Direct3D path drawing for real through the Mesa GL TL device: mode 2 is that device, and
// what it draws reaches the back buffer in the back buffer's pixel format when the scene ends.
#include "Renderer/tests/fixtures/renderer_world.h"

#include "Platform/ddraw.h"
#include "Platform/tlmesa.h"
#include "Renderer/materials.h"

namespace Quillomere::Test
{
namespace
{

constexpr SvxRGBA8 kBlack{0, 0, 0, 255};

class MesaTL : public RendererWorld
{
protected:
    // Skipping here, rather than in the tests, keeps each test body from running at all where Mesa
    // has no display to draw on.
    void SetUp() override
    {
        RendererWorld::SetUp();
        if (!MesaTLAvailable())
            GTEST_SKIP() << "no EGL display with pbuffers here";
    }
    // The callback registers the Mesa device with the display, which is what gives the view its
    // third mode. A depth of 16 makes the back buffer 5-6-5, so expected colours there differ from
    // those at 32.
    static std::unique_ptr<CvxTestView> View(int32_t iDepth = 32)
    {
        return std::make_unique<CvxTestView>(64, 48, 0x02020F24, iDepth, false, 0,
                                             [](CvxDisplay& display)
                                             { display.AddTLDevice(MesaTLDevice()); });
    }
    // The fourth value, the reciprocal of w, is 1 for each vertex, so texture coordinates run
    // linearly over the screen without perspective.
    static D3DTLVERTEX Vertex(float x, float y, float z, uint32_t uColour, float u = 0.0f, float v = 0.0f)
    {
        return D3DTLVERTEX{x, y, z, 1.0f, uColour, 0, u, v};
    }
    // A square from (x0, y0) to (x1, y1) at depth z as a fan.
    static void Square(CvxMultiDevice& device, float x0, float y0, float x1, float y1, float z,
                       uint32_t uColour, uint32_t fFlags = 0x20001)
    {
        // The corners go round the square, as a fan needs, and the texture coordinates span 0 to 1
        // whatever its size.
        const D3DTLVERTEX av[4] = {Vertex(x0, y0, z, uColour, 0, 0), Vertex(x1, y0, z, uColour, 1, 0),
                                   Vertex(x1, y1, z, uColour, 1, 1), Vertex(x0, y1, z, uColour, 0, 1)};
        device.DrawPolygonDirect3D(4, av, fFlags);
    }
};

TEST_F(MesaTL, ModeTwoIsTheMesaDeviceAndDrawsIntoTheBackBufferAtTheSceneEnd)
{
    auto pView = View();
    CvxContiguousArray<CvxString> astrNames;
    // An assertion that stops the test, because the next line reads the third name.
    ASSERT_EQ(pView->Renderer().GetModeNames(astrNames), 3);
    EXPECT_EQ(astrNames.Data()[2].UTF8(), "Emulated TL device (Mesa GL)");
    CvxMultiDevice& device = pView->Device();
    ASSERT_EQ(device.iCurrentMode(), 2);
    EXPECT_EQ(std::string(device.Mode(2).szDescription), "Transformed vertices drawn by Mesa OpenGL");
    EXPECT_EQ(device.Mode(2).fFlags, kModeDirect3D);

    device.Clear(1);
    Square(device, 10, 10, 30, 30, 0.5f, 0xFFFF0000);
    // Nearer and farther squares over it: depth decides, not order.
    Square(device, 20, 20, 40, 40, 0.8f, 0xFF00FF00);
    // Drawn last and nearest, so it wins at (12, 12), where red also lies. Green at 0.8 was drawn
    // after red at 0.5 yet loses at (25, 25), and shows at (35, 35), which only it covers.
    Square(device, 5, 5, 15, 15, 0.2f, 0xFF0000FF);
    CvxDirectDrawSurface& back = *device.BackSurface();
    EXPECT_EQ(back.ColourAt(20, 20), kBlack) << "nothing reaches the back buffer before the scene ends";
    device.EndFrame();
    EXPECT_EQ(back.ColourAt(25, 25), (SvxRGBA8{255, 0, 0, 255}));
    EXPECT_EQ(back.ColourAt(35, 35), (SvxRGBA8{0, 255, 0, 255}));
    EXPECT_EQ(back.ColourAt(12, 12), (SvxRGBA8{0, 0, 255, 255}));
    EXPECT_EQ(back.ColourAt(50, 5), kBlack);
    // One pixel left of the red square's edge at 10, and below the blue square, which ends at y =
    // 15.
    EXPECT_EQ(back.ColourAt(9, 25), kBlack);
    EXPECT_EQ(back.ColourAt(10, 25), (SvxRGBA8{255, 0, 0, 255})) << "the left edge is inside";

    // The next frame's clear empties it again.
    device.Clear(1);
    // Ends a frame with nothing drawn in it. The one-pixel square that follows gets a scene end of
    // its own and lies far from (25, 25), so the red left there by the first frame must be gone
    // after both.
    device.EndFrame();
    Square(device, 0, 0, 1, 1, 0.5f, 0xFFFFFFFF);
    device.EndFrame();
    EXPECT_EQ(back.ColourAt(25, 25), kBlack);
}

TEST_F(MesaTL, TexturesFogAndTranslucencyShowInTheBackBuffer)
{
    auto pView = View(16);
    CvxMultiDevice& device = pView->Device();
    ASSERT_EQ(device.iCurrentMode(), 2);
    // An 8 x 8 map: left half red, right half transparent.
    CvxMultiMap& map = *pView->Renderer().MapFor(5);
    std::vector<uint8_t> ab;
    // Rows are stored one after another, four bytes a texel. Columns 0 to 3 get alpha 255 and
    // columns 4 to 7 get alpha 0.
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
            ab.insert(ab.end(), {255, 0, 0, uint8_t(x < 4 ? 255 : 0)});
    map.SetImage(8, 8, ab.data());
    CvxMultiMaterial material(&pView->Renderer(), &device, 0);
    material.pMap = &map;
    device.Clear(1);
    Square(device, 0, 0, 64, 48, 0.9f, 0xFF0000FF);
    device.SetMaterial(&material);
    // The 8 texels stretch over 32 pixels, 4 pixels each: x = 20 falls in column 1, which is
    // opaque, and x = 40 in column 6, which is transparent.
    Square(device, 16, 8, 48, 40, 0.5f, 0xFFFFFFFF, 0x20009);
    // The white square and the fogged triangle below must be drawn without the map.
    device.SetMaterial(nullptr);
    // Half-transparent white over the blue at the bottom left.
    Square(device, 0, 44, 8, 48, 0.1f, 0x80FFFFFF);
    device.EndFrame();
    CvxDirectDrawSurface& back = *device.BackSurface();
    // Five bits hold at most 31, which reads back as 31 * 8 = 248 and not 255.
    EXPECT_EQ(back.ColourAt(20, 20), (SvxRGBA8{248, 0, 0, 255})) << "red texel, in 5-6-5";
    EXPECT_EQ(back.ColourAt(40, 20), (SvxRGBA8{0, 0, 248, 255})) << "transparent texel: the blue behind";
    const SvxRGBA8 mixed = back.ColourAt(2, 46);
    // Alpha 0x80 is about half: red goes from 0 to about 128, while blue is full in both layers
    // and stays at 248. The tolerance covers the 5-bit steps of 8.
    EXPECT_NEAR(mixed.r, 128, 12);
    EXPECT_NEAR(mixed.b, 248, 12);

    // Full fog at the far plane turns what is drawn there into the fog colour.
    const float afGrey[3] = {0.5f, 0.5f, 0.5f};
    // 1.0e10 / 1.0e8 is 100, the same distance at which the linear fog below reaches its full
    // strength.
    device.SetDepthConstants(1.0e10f, 1.0e8f);
    device.SetFog(afGrey, 0.0f, 100.0f, kFogLinear);
    device.Clear(1);
    const D3DTLVERTEX av[3] = {Vertex(0, 0, 1.0f, 0xFF0000FF), Vertex(64, 0, 1.0f, 0xFF0000FF),
                               Vertex(0, 48, 1.0f, 0xFF0000FF)};
    device.DrawPolygonDirect3D(3, av, 0x21001);
    device.EndFrame();
    const SvxRGBA8 fogged = back.ColourAt(4, 4);
    // Red rises from 0 and blue falls from 255 to the same grey, so a triangle left unfogged would
    // fail both checks.
    EXPECT_NEAR(fogged.r, 128, 8);
    EXPECT_NEAR(fogged.b, 128, 8);
}

TEST_F(MesaTL, AFrameOfTheRendererDrawsItsSceneThroughTheDevice)
{
    auto pView = View();
    auto* pGeometry = new CvxTestGeometry(Entity(m_pRoot, "triangle"));
    pGeometry->AddVertex(-1.0f, -1.0f, -3.0f);
    pGeometry->AddVertex(1.0f, -1.0f, -3.0f);
    pGeometry->AddVertex(0.0f, 1.0f, -3.0f);
    pGeometry->avecNormals[0] = CvxVector3D(0.0f, 0.0f, 1.0f);
    pGeometry->AddFacet({0, 1, 2}, 0, 0, {0, 0, 0});
    CvxMultiRenderer& renderer = pView->Renderer();
    renderer.SetViewport(0, 0, 64, 48);
    renderer.SetRoot(m_pRoot->EntityID());
    renderer.Process();
    renderer.Present();
    CvxDirectDrawSurface& back = *pView->Device().BackSurface();
    const SvxRGBA8 centre = back.ColourAt(32, 26);
    // Only some light is required, since the exact shade depends on the lighting. The corner pixel
    // below shows that the triangle does not simply fill the view.
    EXPECT_GT(int32_t(centre.r) + centre.g + centre.b, 0) << "the lit triangle covers the centre";
    EXPECT_EQ(back.ColourAt(2, 2), kBlack);
    EXPECT_GT(pView->Window().cPresents(), 0);
}

} // namespace
} // namespace Quillomere::Test
