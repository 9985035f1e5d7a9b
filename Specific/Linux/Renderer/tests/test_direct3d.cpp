// Tests of blitrender's Direct3D path over recording TL devices that play the machine's 3D hardware: the
// modes the devices give, the fixed set-up, primitives and render states by polygon, fog through the
// specular alpha, textures within limited memory, palette textures and the size limits of a device.
#include "Renderer/tests/fixtures/renderer_world.h"

#include "Platform/d3d.h"
#include "Platform/ddraw.h"
#include "Renderer/materials.h"

#include <algorithm>

namespace Quillomere::Test
{
namespace
{

// Checks the renderer's Direct3D path by what it sends to recording devices, which log their calls
// and keep the primitives drawn. Device describes one such device, Devices turns a list of them
// into a step that prepares the display, and View starts a renderer on a single device in mode 2,
// the first entry after the two DirectDraw ones. The tests then draw through DrawPolygonDirect3D
// and compare the log. Render states are cached from one polygon to the next, so the order of the
// draws matters, and ClearLog separates the calls of one draw from those before it.
constexpr uint32_t kDirect3DFlags = 0x02020F24;
constexpr SvxPixelFormat kPalette8{DDPF_RGB | DDPF_PALETTEINDEXED8, 8, 0, 0, 0};
// The last mask is alpha, 4 bits here against 8 bits in the format below; the choice of a texture
// format depends on that difference.
constexpr SvxPixelFormat kArgb4444{DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
constexpr SvxPixelFormat kArgb8888{DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};

// A device every filter lets through.
D3DDEVICEDESC GoodDescription()
{
    // The baseline that the filter test spoils one field at a time, so each field set here is one
    // that a device can be turned down for or that a mode reports.
    D3DDEVICEDESC desc;
    desc.dcmColorModel = D3DCOLOR_RGB;
    desc.dpcTriCaps.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE;
    desc.dpcTriCaps.dwAlphaCmpCaps = D3DPCMPCAPS_NOTEQUAL;
    desc.dwDeviceRenderBitDepth = DDBD_16 | DDBD_32;
    desc.dwDeviceZBufferBitDepth = DDBD_16;
    return desc;
}

// An emulated device (only the emulation description reports a colour model) or a hardware one.
SvxTLDeviceInfo Device(const std::string& strName, bool fHardware = false,
                       const D3DDEVICEDESC& desc = GoodDescription())
{
    // Counts up over the whole run, so that no two devices share an identifier.
    static uint32_t s_uGuid = 0;
    SvxTLDeviceInfo info;
    info.guid.Data1 = ++s_uGuid;
    info.strName = strName;
    info.strDescription = strName + " device";
    (fHardware ? info.hardware : info.emulation) = desc;
    // The format with fewer alpha bits stands first, so choosing the second one shows that the
    // bits decide and not the order.
    info.aTextureFormats = {kArgb4444, kArgb8888};
    return info;
}

std::function<void(CvxDisplay&)> Devices(std::vector<SvxTLDeviceInfo> aDevices, int64_t cVideoMemory = -1)
{
    // The list is captured by value because the function runs later, while the view is being set
    // up, when the caller's list may be gone.
    return [aDevices, cVideoMemory](CvxDisplay& display)
    {
        for (const SvxTLDeviceInfo& info : aDevices)
            display.AddTLDevice(info);
        display.SetVideoMemory(cVideoMemory);
    };
}

D3DTLVERTEX Vertex(float x, float y, float z = 0.5f, uint32_t uColour = 0xFF808080)
{
    // The defaults give each vertex the same opaque grey, which makes a triangle of one colour.
    // Tests of shading or blending pass a colour of their own.
    return D3DTLVERTEX{x, y, z, 1.0f, uColour, 0, 0.0f, 0.0f};
}

std::vector<std::string> Matching(const std::vector<std::string>& astrCalls, const std::string& strPrefix)
{
    std::vector<std::string> a;
    // rfind from position 0 can match at the start alone, which makes it a prefix test. The
    // matches keep the order of the log.
    for (const std::string& str : astrCalls)
        if (str.rfind(strPrefix, 0) == 0)
            a.push_back(str);
    return a;
}

class Direct3D : public RendererWorld
{
protected:
    static std::vector<std::string> ModeNames(CvxMultiRenderer& renderer)
    {
        CvxContiguousArray<CvxString> astrNames;
        renderer.GetModeNames(astrNames);
        std::vector<std::string> a;
        for (int32_t i = 0; i < astrNames.Count(); ++i)
            a.push_back(astrNames.Data()[i].UTF8());
        return a;
    }
    // A view in mode 2 on the one device.
    static std::unique_ptr<CvxTestView> View(const SvxTLDeviceInfo& info, int64_t cVideoMemory = -1,
                                             uint32_t uFailures = 0)
    {
        // 64 x 48 on a 32-bit display, with the one device added before the renderer starts, so
        // that it is in the mode table when mode 2 is asked for.
        return std::make_unique<CvxTestView>(64, 48, kDirect3DFlags, 32, false, uFailures,
                                             Devices({info}, cVideoMemory));
    }
    // An image of w x h texels of one colour (alpha 255) for map id.
    static CvxMultiMap& Map(CvxTestView& view, int32_t id, int32_t w, int32_t h, uint32_t uRgba = 0xFF0000FF)
    {
        // The same id leads to the same map, so a second call with that id replaces the image of a
        // map the test already holds.
        CvxMultiMap& map = *view.Renderer().MapFor(id);
        std::vector<uint8_t> ab(size_t(w) * size_t(h) * 4);
        // The colour is written with red in the top byte: 0xFF0000FF becomes the bytes 255, 0, 0,
        // 255, an opaque red.
        for (size_t i = 0; i < ab.size(); i += 4)
            for (int32_t c = 0; c < 4; ++c)
                ab[i + c] = uint8_t(uRgba >> (24 - 8 * c));
        map.SetImage(w, h, ab.data());
        return map;
    }
    // Draws one textured triangle with the map.
    static void DrawTextured(CvxTestView& view, CvxMultiMap& map)
    {
        CvxMultiMaterial material(&view.Renderer(), &view.Device(), 0);
        material.pMap = &map;
        view.Device().SetMaterial(&material);
        const D3DTLVERTEX av[3] = {Vertex(1, 1), Vertex(9, 1), Vertex(1, 9)};
        // Bit 3 marks the polygon as textured; 0x20001 would be the same polygon without its
        // texture.
        view.Device().DrawPolygonDirect3D(3, av, 0x20009);
        // The material lives on this function's stack, so the device must let go of it before the
        // return.
        view.Device().SetMaterial(nullptr);
    }
};

TEST_F(Direct3D, TheModesListTheDevicesThatPassEveryFilterWithTheirNamesCut)
{
    D3DDEVICEDESC mono = GoodDescription(), flat = GoodDescription(), noDepth = GoodDescription(),
                  noRender = GoodDescription();
    // Each of the four fails a single condition: the colour model, perspective-correct textures, a
    // depth buffer, and drawing at the display's 32 bits.
    mono.dcmColorModel = D3DCOLOR_MONO;
    flat.dpcTriCaps.dwTextureCaps = 0;
    noDepth.dwDeviceZBufferBitDepth = 0;
    noRender.dwDeviceRenderBitDepth = DDBD_16;
    std::vector<SvxTLDeviceInfo> aDevices = {Device("mono", false, mono), Device("flat", false, flat),
                                             Device("no depth", false, noDepth),
                                             Device("no 32 bits", false, noRender)};
    // The first device to pass takes mode 2. Its name of 40 characters is cut to 29 in the table,
    // while its longer description is kept whole.
    aDevices.push_back(Device(std::string(40, 'N'), true));
    // Eleven more good devices are offered than the one above, but the table ends at ten modes:
    // two for DirectDraw, the long name and "good 1" to "good 7".
    for (int32_t i = 1; i < 12; ++i)
        aDevices.push_back(Device("good " + std::to_string(i)));
    CvxTestView view(64, 48, 0x20F24, 32, false, 0, Devices(aDevices));
    std::vector<std::string> astrExpected = {"Auto detect (DirectDraw)", "DirectDraw", std::string(29, 'N')};
    for (int32_t i = 1; i <= 7; ++i)
        astrExpected.push_back("good " + std::to_string(i));
    EXPECT_EQ(ModeNames(view.Renderer()), astrExpected);
    const CvxMultiDevice& device = view.Device();
    EXPECT_EQ(device.Mode(2).fFlags, kModeDirect3D | kModeHardware);
    EXPECT_EQ(std::string(device.Mode(2).szDescription), std::string(40, 'N') + " device");
    EXPECT_EQ(device.Mode(3).fFlags, kModeDirect3D);
    EXPECT_EQ(device.Mode(3).cDepthBits, 16);

    // The devices list drawing at 16 and 32 bits but not at 8, so none of them becomes a mode on a
    // palette display.
    CvxTestView palette(64, 48, 0x20F24, 8, false, 0, Devices(aDevices));
    EXPECT_EQ(ModeNames(palette.Renderer()),
              (std::vector<std::string>{"Auto detect (DirectDraw)", "DirectDraw"}));
}

TEST_F(Direct3D, SetUpMakesADepthSurfaceAndSetsTheFixedStatesInOrder)
{
    auto pView = View(Device("emulated"));
    CvxMultiDevice& device = pView->Device();
    ASSERT_EQ(device.iCurrentMode(), 2);
    ASSERT_NE(device.Direct3DDevice(), nullptr);
    EXPECT_EQ(device.DepthSurface()->Width(), 64);
    // Direct3D takes its depth surface from the render target, so it has to be attached to the
    // back buffer.
    EXPECT_EQ(device.BackSurface()->AttachedDepth(), device.DepthSurface());
    EXPECT_EQ(device.DepthBuffer(), nullptr) << "the software depth buffer is for the software modes";
    EXPECT_EQ(device.TextureFormat(), kArgb8888) << "the format with the most alpha bits";
    EXPECT_EQ(device.fAlphaTestUsable(), 1);
    // The whole sequence is compared, so order and repeats count, including ALPHABLENDENABLE set
    // twice in a row. Among the values, ZFUNC 4 passes nearer or equal depth, ALPHAFUNC 6 with
    // ALPHAREF 0 drops texels whose alpha is 0, and SRCBLEND 5 with DESTBLEND 6 is the usual blend
    // by source alpha. Later tests build on these starting states.
    const std::vector<std::string> astrStates = {
        "SetRenderState TEXTUREHANDLE 0",    "SetRenderState TEXTUREPERSPECTIVE 1",
        "SetRenderState ZENABLE 1",          "SetRenderState DITHERENABLE 1",
        "SetRenderState SPECULARENABLE 0",   "SetRenderState TEXTUREMAG 1",
        "SetRenderState TEXTUREMIN 1",       "SetRenderState FILLMODE 3",
        "SetRenderState SHADEMODE 2",        "SetRenderState ALPHABLENDENABLE 0",
        "SetRenderState ALPHABLENDENABLE 0", "SetRenderState COLORKEYENABLE 0",
        "SetRenderState ZWRITEENABLE 1",     "SetRenderState ZFUNC 4",
        "SetRenderState ALPHAFUNC 6",        "SetRenderState ALPHAREF 0",
        "SetRenderState TEXTUREMAPBLEND 4",  "SetRenderState ANTIALIAS 0",
        "SetRenderState FOGENABLE 0",        "SetRenderState FOGCOLOR 0",
        "SetRenderState STIPPLEDALPHA 0",    "SetRenderState ALPHATESTENABLE 0",
        "SetRenderState SRCBLEND 5",         "SetRenderState DESTBLEND 6",
        "SetRenderState LASTPIXEL 0",
    };
    EXPECT_EQ(Matching(device.Direct3DDevice()->Calls(), "SetRenderState"), astrStates);

    // The frame's operations reach the device: the clear through the viewport, fog colour, depth writes.
    device.Direct3DDevice()->ClearLog();
    // 0x1 clears the colour target alone, as nothing with depth has been drawn yet. The corners
    // are inclusive: 64 x 48 ends at 63, 47.
    device.Clear(1);
    const float afFog[3] = {1.0f, 0.5f, 0.0f};
    // A limit of 0 means no fog, yet the colour is still sent. Red 255, green 128 and blue 0 make
    // 0xFF8000, which is 16744448 in the log.
    device.SetFog(afFog, 0.0f, 0.0f, 0);
    device.SetDepthWrite(0);
    EXPECT_EQ(device.Direct3DDevice()->Calls(),
              (std::vector<std::string>{"Clear 0x1 0 0 63 47", "SetRenderState FOGCOLOR 16744448",
                                        "SetRenderState ZWRITEENABLE 0"}));
}

TEST_F(Direct3D, APalettedTextureFormatDisablesTheAlphaTestAndNoFormatFallsBackToDirectDraw)
{
    SvxTLDeviceInfo paletted = Device("paletted");
    // The second format has no alpha, so the 8-bit palette is taken, where one entry can stand for
    // transparent texels.
    paletted.aTextureFormats = {kPalette8, SvxPixelFormat{DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F}};
    auto pView = View(paletted);
    EXPECT_EQ(pView->Device().TextureFormat(), kPalette8);
    // The device still reports the comparison that the alpha test needs; the palette format alone
    // switches the test off.
    EXPECT_EQ(pView->Device().fAlphaTestUsable(), 0);

    SvxTLDeviceInfo none = Device("none");
    none.aTextureFormats = {SvxPixelFormat{DDPF_RGB | DDPF_PALETTEINDEXED4, 4, 0, 0, 0}};
    // Three set-ups that fail at different points: no usable texture format, no viewport, and no
    // device. Each must end in mode 1 with a working device, no Direct3D device left over and no
    // diagnostic line.
    for (const SvxTLDeviceInfo& info : {none, Device("viewport"), Device("device")})
    {
        SvxTLDeviceInfo failing = info;
        if (info.strName == "viewport")
            failing.uFailures = evxFailViewport;
        if (info.strName == "device")
            failing.uFailures = evxFailCreateDevice;
        std::string strLines;
        std::unique_ptr<CvxTestView> pFallback;
        // The view is created inside the collecting function but kept outside it, so that its
        // state can be examined afterwards.
        strLines = DiagnosticsOf([&] { pFallback = View(failing); });
        EXPECT_EQ(pFallback->Device().iCurrentMode(), 1) << info.strName;
        EXPECT_EQ(pFallback->Device().fOk(), 1) << info.strName;
        EXPECT_EQ(pFallback->Device().Direct3DDevice(), nullptr) << info.strName;
        EXPECT_EQ(strLines, "") << info.strName;
    }
}

TEST_F(Direct3D, AHardwareModeWithoutVideoMemoryForItsBackBufferEndsInModeOne)
{
    auto pView = View(Device("hardware", true), -1, evxFailVideoMemory);
    EXPECT_EQ(pView->Device().iCurrentMode(), 1);
    EXPECT_EQ(pView->Device().fOk(), 1);
    // Mode 1 draws in software and needs the software depth buffer, which a Direct3D mode goes
    // without.
    EXPECT_NE(pView->Device().DepthBuffer(), nullptr);
}

TEST_F(Direct3D, VertexCountsAndModesChooseThePrimitive)
{
    auto pView = View(Device("emulated"));
    CvxMultiDevice& device = pView->Device();
    const D3DTLVERTEX av[5] = {Vertex(1, 1), Vertex(9, 1), Vertex(9, 9), Vertex(1, 9), Vertex(5, 12)};
    // With the plain flag 0x1 the vertex count picks the primitive. Bit 0x100 draws the corners as
    // points whatever the count, and bit 0x200 draws the outline, which takes two strips to close.
    struct
    {
        int32_t cVertices;
        uint32_t fFlags;
        std::vector<D3DPRIMITIVETYPE> aTypes;
    } const kCases[] = {
        {1, 0x1, {D3DPT_POINTLIST}},
        {2, 0x1, {D3DPT_LINELIST}},
        {3, 0x1, {D3DPT_TRIANGLELIST}},
        {4, 0x1, {D3DPT_TRIANGLEFAN}},
        {5, 0x1, {D3DPT_TRIANGLEFAN}},
        {4, 0x101, {D3DPT_POINTLIST}},
        {4, 0x201, {D3DPT_LINESTRIP, D3DPT_LINESTRIP}},
    };
    for (const auto& test : kCases)
    {
        // Clears the kept primitives as well as the calls, so each case sees its own alone. The
        // last case stays in the record for the checks after the loop.
        device.Direct3DDevice()->ClearLog();
        device.DrawPolygonDirect3D(test.cVertices, av, test.fFlags);
        std::vector<D3DPRIMITIVETYPE> aTypes;
        for (const SvxTLPrimitive& primitive : device.Direct3DDevice()->Primitives())
        {
            aTypes.push_back(primitive.type);
            // The vertices arrive already transformed and clipped, so Direct3D is told to spend no
            // time on either clipping or extents.
            EXPECT_EQ(primitive.dwFlags, D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS);
        }
        EXPECT_EQ(aTypes, test.aTypes) << test.cVertices << " " << test.fFlags;
    }
    // Lines mode: three segments as a strip, then the closing one from the first to the last vertex, drawn
    // from a copy so that the caller's vertices stay as they were.
    const SvxTLPrimitive& closing = device.Direct3DDevice()->Primitives().back();
    ASSERT_EQ(closing.aVertices.size(), 2u);
    EXPECT_EQ(closing.aVertices[0].sx, 1.0f);
    EXPECT_EQ(closing.aVertices[1].sy, 9.0f);
    // Four vertices in the strip are three segments, from (1, 1) round to (1, 9); the closing
    // strip adds the fourth.
    EXPECT_EQ(device.Direct3DDevice()->Primitives()[0].aVertices.size(), 4u);
    EXPECT_EQ(av[1].sx, 9.0f);
    EXPECT_EQ(av[1].sy, 1.0f);
    // The first polygon opens the scene and it stays open from draw to draw until EndFrame.
    EXPECT_TRUE(device.Direct3DDevice()->fInScene());
    device.EndFrame();
    EXPECT_EQ(device.Direct3DDevice()->Calls().back(), "EndScene");
    EXPECT_FALSE(device.Direct3DDevice()->fInScene());
}

TEST_F(Direct3D, EachPolygonSetsOnlyTheStatesOfTheBitsThatChanged)
{
    auto pView = View(Device("emulated"));
    CvxMultiDevice& device = pView->Device();
    CvxDirect3DDevice& d3d = *device.Direct3DDevice();
    const D3DTLVERTEX av[3] = {Vertex(1, 1), Vertex(9, 1), Vertex(1, 9)};
    // Draws the same triangle of one colour with the given flags and returns the states it caused.
    // The answer depends on what the draws before left set, so these calls cannot be reordered.
    auto statesOf = [&](uint32_t fFlags)
    {
        d3d.ClearLog();
        device.DrawPolygonDirect3D(3, av, fFlags);
        return Matching(d3d.Calls(), "SetRenderState");
    };
    // Shading starts Gouraud, cached as one colour: only a change of the bit switches it.
    const D3DTLVERTEX avVaried[3] = {Vertex(1, 1), Vertex(9, 1, 0.5f, 0xFF102030), Vertex(1, 9)};
    // Set-up sent SHADEMODE 2, but the cache holds "one colour", so a triangle of one colour finds
    // no change and sends nothing.
    EXPECT_EQ(statesOf(0x28001), (std::vector<std::string>{}));
    d3d.ClearLog();
    device.DrawPolygonDirect3D(3, avVaried, 0x28001);
    EXPECT_EQ(Matching(d3d.Calls(), "SetRenderState"),
              (std::vector<std::string>{"SetRenderState SHADEMODE 2"}));
    // Back to one colour, which is a change this time and sends flat shading. The repeat below
    // sends nothing.
    EXPECT_EQ(statesOf(0x28001), (std::vector<std::string>{"SetRenderState SHADEMODE 1"}));
    EXPECT_EQ(statesOf(0x28001), (std::vector<std::string>{}));
    // Adds bits 0x40000 and 0x80000 to the flags before, which turn on the smoother filters:
    // linear when magnifying, and filtering over the mip levels when minifying.
    EXPECT_EQ(statesOf(0xE8001),
              (std::vector<std::string>{"SetRenderState TEXTUREMAG 2", "SetRenderState TEXTUREMIN 4"}));
    // Fog comes on with 0x1000 while the bits for perspective, depth, dithering and filtering all
    // go, so six states change in one draw.
    EXPECT_EQ(statesOf(0x1000),
              (std::vector<std::string>{"SetRenderState FOGENABLE 1", "SetRenderState TEXTUREPERSPECTIVE 0",
                                        "SetRenderState ZENABLE 0", "SetRenderState DITHERENABLE 0",
                                        "SetRenderState TEXTUREMAG 1", "SetRenderState TEXTUREMIN 1"}));
    // Specular stays off unless the polygon is textured or lit per pixel.
    EXPECT_EQ(statesOf(0x11000), (std::vector<std::string>{}));

    // A textured polygon blends; the next untextured opaque one switches blending off again.
    CvxMultiMap& map = Map(*pView, 7, 8, 8);
    d3d.ClearLog();
    DrawTextured(*pView, map);
    const std::vector<std::string> astrTextured = Matching(d3d.Calls(), "SetRenderState");
    // Further states may follow, because the flags also differ from the last draw in other bits.
    // The first four are compared, and the size is checked before they are read.
    ASSERT_GE(astrTextured.size(), 4u);
    EXPECT_EQ(astrTextured[0], "SetRenderState TEXTUREHANDLE " + std::to_string(map.hTexture));
    EXPECT_EQ(
        std::vector<std::string>(astrTextured.begin() + 1, astrTextured.begin() + 4),
        (std::vector<std::string>{"SetRenderState ALPHABLENDENABLE 1", "SetRenderState ALPHABLENDENABLE 1",
                                  "SetRenderState COLORKEYENABLE 1"}));
    // The flags are those of DrawTextured without bit 3, so what changes here comes from losing
    // the texture.
    const std::vector<std::string> astrOpaque = statesOf(0x20001);
    ASSERT_GE(astrOpaque.size(), 4u);
    EXPECT_EQ(
        std::vector<std::string>(astrOpaque.begin(), astrOpaque.begin() + 4),
        (std::vector<std::string>{"SetRenderState TEXTUREHANDLE 0", "SetRenderState ALPHABLENDENABLE 0",
                                  "SetRenderState ALPHABLENDENABLE 0", "SetRenderState COLORKEYENABLE 0"}));
    // Translucent colour blends too.
    const D3DTLVERTEX avHalf[3] = {Vertex(1, 1, 0.5f, 0x80FFFFFF), Vertex(9, 1, 0.5f, 0x80FFFFFF),
                                   Vertex(1, 9, 0.5f, 0x80FFFFFF)};
    d3d.ClearLog();
    device.DrawPolygonDirect3D(3, avHalf, 0x20001);
    // The vertex alpha of 0x80 is enough to turn blending on without a texture. Two calls are
    // expected because the state is sent twice, as in the set-up.
    EXPECT_EQ(Matching(d3d.Calls(), "SetRenderState ALPHABLENDENABLE 1").size(), 2u);
}

TEST_F(Direct3D, AddressModesFollowTheTexturesRepeatBitsAndUntexturedPolygonsLeaveThem)
{
    auto pView = View(Device("emulated"));
    CvxMultiDevice& device = pView->Device();
    CvxDirect3DDevice& d3d = *device.Direct3DDevice();
    CvxMultiMap& map = Map(*pView, 7, 8, 8);
    // Stays set on the device for the whole test, so that the textured draws differ in their flags
    // alone.
    CvxMultiMaterial material(&pView->Renderer(), &device, 0);
    material.pMap = &map;
    device.SetMaterial(&material);
    const D3DTLVERTEX av[3] = {Vertex(1, 1), Vertex(9, 1), Vertex(1, 9)};
    auto addressesOf = [&](uint32_t fFlags)
    {
        d3d.ClearLog();
        device.DrawPolygonDirect3D(3, av, fFlags);
        return Matching(d3d.Calls(), "SetRenderState TEXTUREADDRESS");
    };
    using Calls = std::vector<std::string>;
    // Repeating both ways, as Direct3D starts, sets nothing.
    EXPECT_EQ(addressesOf(0x30020009), Calls{});
    // Bits 0x10000000 and 0x20000000 stand for repeating along u and v. Without the second one, v
    // changes from wrapping, 1, to clamping, 3.
    EXPECT_EQ(addressesOf(0x10020009), Calls{"SetRenderState TEXTUREADDRESSV 3"});
    // An untextured polygon has no repeat bits and changes nothing.
    EXPECT_EQ(addressesOf(0x00020001), Calls{});
    // The v state goes back to 1 here, which shows that the untextured polygon in between left it
    // clamped.
    EXPECT_EQ(addressesOf(0x20020009),
              (Calls{"SetRenderState TEXTUREADDRESSU 3", "SetRenderState TEXTUREADDRESSV 1"}));
    // The material is destroyed before the view, so the device must stop pointing at it first.
    device.SetMaterial(nullptr);
}

TEST_F(Direct3D, FogReachesTheVerticesThroughTheSpecularAlpha)
{
    auto pView = View(Device("emulated"));
    CvxMultiDevice& device = pView->Device();
    device.SetDepthConstants(1.0e10f, 1.0e8f);
    device.SetFog(nullptr, 0.0f, 100.0f, kFogLinear);
    // If both ends of the table were equal, the checks below could not tell in which direction
    // depth is looked up.
    ASSERT_NE(device.FogAmount(0), device.FogAmount(65535));
    D3DTLVERTEX av[3] = {Vertex(1, 1, 0.0f), Vertex(9, 1, 1.0f), Vertex(1, 9, 0.5f)};
    av[0].specular = 0x00123456;
    device.DrawPolygonDirect3D(3, av, 0x1001);
    const std::vector<D3DTLVERTEX>& aDrawn = device.Direct3DDevice()->Primitives().back().aVertices;
    // The table runs against the depth: z 0 reads entry 65535, z 1 reads entry 0 and z 0.5 reads
    // entry 32768. Direct3D takes a specular alpha of 255 as no fog, hence 255 less the amount.
    // The colour bits, 0x123456, stay as they were.
    EXPECT_EQ(aDrawn[0].specular, uint32_t(255 - device.FogAmount(65535)) << 24 | 0x123456u);
    EXPECT_EQ(aDrawn[1].specular >> 24, uint32_t(255 - device.FogAmount(0)));
    EXPECT_EQ(aDrawn[2].specular >> 24, uint32_t(255 - device.FogAmount(32768)));
    EXPECT_EQ(av[0].specular, 0x00123456u) << "the caller's vertices keep their specular";
}

TEST_F(Direct3D, TextureMemoryForOneOfTwoMapsEvictsTheOlderInTurn)
{
    // Video memory left for one 64 x 64 chain once the back buffer and its depth surface have theirs.
    auto pView = View(Device("hardware", true));
    // A 64 x 64 texture of 4 bytes per texel takes 16384 bytes and its mip chain about 21800, so
    // 30000 holds one chain but not two.
    pView->Display().SetVideoMemory(30000);
    CvxMultiMap& a = Map(*pView, 1, 64, 64, 0xFF0000FF);
    CvxMultiMap& b = Map(*pView, 2, 64, 64, 0x00FF00FF);
    DrawTextured(*pView, a);
    EXPECT_NE(a.hTexture, 0u);
    EXPECT_NE(a.pVideoSurface, nullptr);
    for (int32_t iRound = 0; iRound < 2; ++iRound)
    {
        // Makes this map the older one, so that it is the one to give way when the other needs
        // room.
        ++a.iAge;
        DrawTextured(*pView, b);
        EXPECT_EQ(a.hTexture, 0u) << iRound;
        EXPECT_EQ(a.pVideoSurface, nullptr) << "evicted";
        EXPECT_NE(a.pSystemSurface, nullptr) << "the system-memory copy stays for the next load";
        EXPECT_NE(b.hTexture, 0u);
        // Loading starts the age again at 1, whatever it was before the eviction.
        EXPECT_EQ(b.iAge, 1);
        ++b.iAge;
        DrawTextured(*pView, a);
        EXPECT_EQ(b.hTexture, 0u) << iRound;
        EXPECT_NE(a.hTexture, 0u);
    }
    // Each textured polygon was drawn with its own texture.
    const auto& aPrimitives = pView->Device().Direct3DDevice()->Primitives();
    // One draw before the loop and two in each of its two rounds.
    ASSERT_EQ(aPrimitives.size(), 5u);
    EXPECT_NE(aPrimitives[3].hTexture, aPrimitives[4].hTexture);
    // The last draw used the first map, whose colour is opaque red. Its texture is still loaded,
    // so the handle leads to a surface that can be read.
    const CvxDirect3DTexture* pDrawn = pView->Device().Direct3DDevice()->TextureOf(aPrimitives[4].hTexture);
    ASSERT_NE(pDrawn, nullptr);
    EXPECT_EQ(pDrawn->Surface().ColourAt(0, 0), (SvxRGBA8{255, 0, 0, 255}));
}

TEST_F(Direct3D, AMapTooLargeForEmptyMemoryIsNotDrawnUntilItsImageChanges)
{
    auto pView = View(Device("hardware", true));
    pView->Renderer().SetRoot(m_pRoot->EntityID());
    // The 256 x 256 image needs 262144 bytes for its top level alone, so it cannot fit even when
    // the memory is empty.
    pView->Display().SetVideoMemory(30000);
    CvxMultiMap& big = Map(*pView, 1, 256, 256);
    CvxMultiMap& small = Map(*pView, 2, 8, 8);
    // Puts a map into video memory, so that there is something to evict when the large one is
    // tried.
    DrawTextured(*pView, small);
    const size_t cDrawn = pView->Device().Direct3DDevice()->Primitives().size();
    for (int32_t iFrame = 0; iFrame < 3; ++iFrame)
    {
        // Runs a frame between the attempts, since the mark of -1 on the map has to outlast a
        // frame and not just the next polygon.
        pView->Renderer().Process();
        DrawTextured(*pView, big);
        EXPECT_EQ(big.iAge, -1) << iFrame;
        EXPECT_EQ(small.hTexture, 0u) << "evicted on the way";
    }
    // A polygon whose texture cannot be loaded is left out altogether; it is not drawn untextured.
    EXPECT_EQ(pView->Device().Direct3DDevice()->Primitives().size(), cDrawn);
    // Replaces the image of the map that the test holds as big. The new image clears the mark, and
    // its chain fits into the memory.
    Map(*pView, 1, 64, 64);
    DrawTextured(*pView, big);
    EXPECT_NE(big.hTexture, 0u);
    EXPECT_EQ(pView->Device().Direct3DDevice()->Primitives().size(), cDrawn + 1);
}

// cTexels opaque texels that repeat cColours colours (at most 512) in turn.
std::vector<uint8_t> Colours(int32_t cTexels, int32_t cColours)
{
    std::vector<uint8_t> ab;
    for (int32_t i = 0; i < cTexels; ++i)
    {
        const int32_t c = i % cColours;
        // Red, 7 * c and blue all wrap at 256, so colours 0 and 256 would be equal. The extra 100
        // in green from 256 onwards keeps up to 512 colours distinct.
        ab.insert(ab.end(), {uint8_t(c), uint8_t(c * 7 + c / 256 * 100), uint8_t(255 - c), 255});
    }
    return ab;
}

TEST_F(Direct3D, APaletteTextureTakesColoursInOrderOfFirstAppearance)
{
    SvxTLDeviceInfo paletted = Device("paletted");
    paletted.aTextureFormats = {kPalette8};
    auto pView = View(paletted);
    std::vector<uint8_t> ab = Colours(16 * 16, 200);
    // An alpha of 100 counts as transparent just as 0 does for texel 5, so partly transparent
    // texels do not get a colour of their own.
    ab[3] = 100; // texel 0 is transparent
    ab[4 * 5 + 3] = 0;
    CvxMultiMap& map = *pView->Renderer().MapFor(3);
    map.SetImage(16, 16, ab.data());
    DrawTextured(*pView, map);
    ASSERT_NE(map.pSystemSurface, nullptr);
    // Entry 0 is kept for transparent texels and opaque colours follow from entry 1. Texels 1 to 4
    // take entries 1 to 4, texel 5 takes none, and texel 6 gets entry 5.
    const SvxPaletteEntry* pPalette = map.pSystemSurface->Palette();
    ASSERT_NE(pPalette, nullptr);
    EXPECT_EQ(pPalette[0], (SvxPaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(pPalette[1], (SvxPaletteEntry{1, 7, 254, 0})) << "texel 1 is the first opaque colour";
    EXPECT_EQ(pPalette[2], (SvxPaletteEntry{2, 14, 253, 0}));
    EXPECT_EQ(pPalette[4], (SvxPaletteEntry{4, 28, 251, 0})) << "texel 5 is transparent";
    SvxSurfaceDesc locked;
    ASSERT_EQ(map.pSystemSurface->Lock(nullptr, locked, 0), DD_OK);
    const auto* pIndices = static_cast<const uint8_t*>(locked.lpSurface);
    EXPECT_EQ(pIndices[0], 0);
    EXPECT_EQ(pIndices[1], 1);
    EXPECT_EQ(pIndices[5], 0);
    EXPECT_EQ(pIndices[6], 5);
    // Texels 6 to 199 take entries 5 to 198, which leaves 199 for this one. Reading texel 200 as a
    // plain offset relies on rows of 16 bytes without padding.
    EXPECT_EQ(pIndices[200], 199) << "colour 0 again, whose first texel was transparent: a new entry";
    map.pSystemSurface->Unlock(locked.lpSurface);
}

TEST_F(Direct3D, MoreThan255ColoursAreQuantisedToTheCube)
{
    // An image of 300 x 1 texels, each of its own colour, which is more than the 255 entries
    // beside the transparent one can hold.
    const std::vector<uint8_t> ab = Colours(300, 300);
    std::vector<uint8_t> abOut(300);
    SvxPaletteEntry aPalette[kPaletteSize];
    CvxMultiDevice::QuantiseTexture(ab.data(), 300, 1, abOut.data(), 300, aPalette);
    // These entries lie outside the cube and stay zero.
    for (int32_t i : {1, 9, 226, 255})
        EXPECT_EQ(aPalette[i], (SvxPaletteEntry{0, 0, 0, 0})) << i;
    EXPECT_EQ(aPalette[10 + 36 * 1 + 6 * 2 + 3], (SvxPaletteEntry{51, 102, 153, 0}));
    for (int32_t i : {0, 60, 255, 299})
    {
        // Each level covers 51 values, and 255, which would start a sixth level, is held at 4.
        const auto level = [](int32_t v) { return v == 255 ? 4 : v / 51; };
        const uint8_t r = ab[size_t(i) * 4], g = ab[size_t(i) * 4 + 1], b = ab[size_t(i) * 4 + 2];
        // Texel 60 is (60, 164, 195), levels 1, 3 and 3, so its index is 10 + 36 + 18 + 3 = 67.
        EXPECT_EQ(abOut[size_t(i)], 10 + 36 * level(r) + 6 * level(g) + level(b)) << i;
    }
}

TEST_F(Direct3D, ASquareOnlyDeviceMakesTexturesSquareWithinItsLimits)
{
    D3DDEVICEDESC desc = GoodDescription();
    desc.dpcTriCaps.dwTextureCaps |= D3DPTEXTURECAPS_SQUAREONLY;
    desc.dwMaxTextureWidth = 256;
    auto pView = View(Device("square", false, desc));
    CvxMultiMap& map = Map(*pView, 1, 512, 128);
    // The shorter side decides the square: 512 x 128 becomes 128 x 128, which is also within the
    // width limit of 256. The map's size is that of its texture, not of the image, and is settled
    // by SetImage before anything is drawn.
    EXPECT_EQ(map.cWidth, 128);
    EXPECT_EQ(map.cHeight, 128);

    D3DDEVICEDESC large = GoodDescription();
    large.dwMinTextureWidth = 32;
    large.dwMinTextureHeight = 16;
    auto pLarge = View(Device("large", false, large));
    CvxMultiMap& small = Map(*pLarge, 1, 8, 8);
    // Without the square rule each side is raised to its own minimum, so 8 x 8 becomes 32 x 16.
    EXPECT_EQ(small.cWidth, 32);
    EXPECT_EQ(small.cHeight, 16);
}

} // namespace
} // namespace Quillomere::Test
