// The OpenGL device against the recording table: its start-up, the calls each operation makes, and when
// its context is current.
#include "Renderer/tests/opengl/glshim.h"

#include "Platform/display.h"
#include "Platform/viewwindow.h"
#include "Renderer/materials.h"
#include "Renderer/opengldevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace Quillomere::Test
{
namespace
{

// Builds the text of one logged call, the name and then the arguments with a space before each, so
// that tests can compare whole lines: Call("glEnable", GL_DEPTH_TEST) gives "glEnable 2929". The
// arguments pass through a stream with its default format, which writes 1.0f as "1" and a uint8_t
// as a character, so colours are given as ready text such as "10,20,30,255". With its last
// arguments left out, the result serves as a prefix for CallsStartingWith.
template <typename... Args>
std::string Call(const char* pszName, Args... args)
{
    std::ostringstream line;
    line << pszName;
    ((line << ' ' << args), ...);
    return line.str();
}

// A started device on a 64 x 48 window with the shim's log cleared.
class OpenGLDevice : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running, so the tests can count on a started
    // device. Clearing the log after Start leaves them the calls they cause themselves.
    void SetUp() override
    {
        ASSERT_EQ(m_device.Start(&m_window), 1);
        m_shim.ClearLog();
    }

    // A point with a w of 1 and the given colour. The value initialisation leaves the other
    // members zero, the specular colour among them, so a test of the specular pass has to set sr
    // itself. The points share one position, as the recording table draws nothing.
    SvxFacetPoint Point(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) const
    {
        SvxFacetPoint point{};
        point.x = 0.5f;
        point.w = 1.0f;
        point.r = r;
        point.g = g;
        point.b = b;
        point.a = a;
        return point;
    }

    // Calls that change OpenGL state (everything but the primitive and its vertices).
    std::vector<std::string> StateCalls() const
    {
        // The filter goes by prefix, so "glEnd" drops glEndList as well, and "egl" drops the calls
        // that take or release the context. What is left keeps its order, which the tests compare
        // too.
        std::vector<std::string> astr;
        for (const std::string& str : m_shim.Calls())
            if (str.rfind("glBegin", 0) != 0 && str.rfind("glEnd", 0) != 0 && str.rfind("glVertex", 0) != 0 &&
                str.rfind("glColor", 0) != 0 && str.rfind("glTexCoord", 0) != 0 && str.rfind("egl", 0) != 0)
                astr.push_back(str);
        return astr;
    }

    // The order of these members matters: the shim is in place before the device is built and, as
    // members are destroyed in reverse, stays until the device is gone. The window is built on the
    // display and so follows it.
    CvxGLShim m_shim;
    CvxDisplay m_display;
    CvxHeadlessViewWindow m_window{m_display, 64, 48};
    CvxMultiDevice m_device;
};

// Compares the whole log of a start, so a call that is added, dropped or moved fails the test.
// Start takes the context once, sets everything under it and gives it back as its last call.
TEST(OpenGLStart, SetsTheFixedStateInOrderAndReleasesTheContext)
{
    CvxGLShim shim;
    CvxDisplay display;
    CvxHeadlessViewWindow window(display, 64, 48);
    CvxMultiDevice device;
    ASSERT_EQ(device.Start(&window), 1);
    const std::vector<std::string> astrExpected = {
        Call("eglBindAPI", EGL_OPENGL_API),
        Call("eglCreatePbufferSurface", 64, 48),
        Call("eglCreateContext", "none"),
        Call("eglMakeCurrent", "context"),
        Call("glViewport", 0, 0, 64, 48),
        Call("glClearDepth", 1),
        Call("glEnable", GL_DEPTH_TEST),
        Call("glDepthFunc", GL_LEQUAL),
        Call("glMatrixMode", GL_PROJECTION),
        Call("glLoadIdentity"),
        Call("glMatrixMode", GL_TEXTURE),
        Call("glLoadIdentity"),
        Call("glMatrixMode", GL_MODELVIEW),
        Call("glLoadIdentity"),
        Call("glFrontFace", GL_CW),
        Call("glCullFace", GL_BACK),
        Call("glDisable", GL_CULL_FACE),
        Call("glPolygonMode", GL_FRONT_AND_BACK, GL_FILL),
        Call("glDisable", GL_NORMALIZE),
        Call("glHint", GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST),
        Call("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
        Call("glAlphaFunc", GL_NOTEQUAL, 0),
        Call("glTexEnvi", GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE),
        Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST),
        Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST),
        Call("glPixelStorei", GL_UNPACK_ALIGNMENT, 1),
        Call("glDisable", GL_LINE_SMOOTH),
        Call("glDisable", GL_POLYGON_SMOOTH),
        Call("glDisable", GL_BLEND),
        Call("glDisable", GL_ALPHA_TEST),
        Call("glDisable", GL_TEXTURE_2D),
        Call("glEnable", GL_DITHER),
        Call("glDisable", GL_LIGHTING),
        Call("glShadeModel", GL_SMOOTH),
        Call("glClearColor", 0, 0, 0, 1),
        Call("glFogfv", GL_FOG_COLOR, 0, 0, 0, 1),
        Call("glFogi", GL_FOG_MODE, GL_LINEAR),
        Call("glFogf", GL_FOG_DENSITY, 1),
        Call("glFogf", GL_FOG_START, 0),
        Call("glFogf", GL_FOG_END, 0),
        Call("glDisable", GL_FOG),
        Call("eglMakeCurrent", "none"),
    };
    EXPECT_EQ(shim.Calls(), astrExpected);
    // The flags the device holds as its current state after the start. Other tests draw with
    // 0x28401 as their base, so that the bits they add to it or leave out account for the state
    // calls they see.
    EXPECT_EQ(device.StateCache(), 0x28401u);
    EXPECT_EQ(device.fOk(), 1);
    EXPECT_FALSE(CvxGLShim::fCurrentHere());
}

TEST(OpenGLStart, PrefersADepthOf32ElseTheDeepest)
{
    struct SvxCase
    {
        std::vector<int> acDepths;
        int iChosen;
    };
    // The deepest size stands at different places in the lists, so taking the first or the last
    // offer would fail: {24, 32, 16} must give 32, though 24 comes first and 16 last.
    const SvxCase kCases[] = {{{24, 32, 16}, 32}, {{16, 24}, 24}, {{32, 24}, 32}, {{24, 16}, 24}};
    CvxDisplay display;
    CvxHeadlessViewWindow window(display, 8, 8);
    for (const SvxCase& c : kCases)
    {
        SvxShimSetup setup;
        setup.acDepths = c.acDepths;
        // The shim takes its setup when it is built, so the depths are filled in before this line.
        // Shim and device are new for each case, and the device, declared second, is destroyed
        // first.
        CvxGLShim shim(setup);
        CvxMultiDevice device;
        ASSERT_EQ(device.Start(&window), 1);
        EXPECT_EQ(shim.iPbufferDepth(), c.iChosen);
    }
}

// Switches off one part of the fake EGL at a time, from the display to making the context current.
// Start must then return 0 and leave fOk at 0 without a single GL call, since no context is
// current to receive one.
TEST(OpenGLStart, AnyFailureGivesZeroWithTheContextReleased)
{
    CvxDisplay display;
    CvxHeadlessViewWindow window(display, 8, 8);
    for (int iFailure = 0; iFailure < 5; ++iFailure)
    {
        SCOPED_TRACE(iFailure);
        SvxShimSetup setup;
        // Pointers into this round's setup, in the order of the start-up steps. Their number has
        // to match the bound of the loop, which uses iFailure as the index.
        bool* const afParts[] = {&setup.fDisplay, &setup.fConfig, &setup.fSurface, &setup.fContext,
                                 &setup.fMakeCurrent};
        *afParts[iFailure] = false;
        CvxGLShim shim(setup);
        CvxMultiDevice device;
        EXPECT_EQ(device.Start(&window), 0);
        EXPECT_EQ(device.fOk(), 0);
        EXPECT_FALSE(CvxGLShim::fCurrentHere());
        // The names of EGL calls start with "egl", so this prefix finds OpenGL and GLU calls
        // alone; the EGL calls made before the failure may stand in the log.
        EXPECT_TRUE(shim.CallsStartingWith("gl").empty());
    }
    // Here every part of the fake EGL works, so the 0 can come from the null window alone.
    CvxGLShim shim;
    EXPECT_EQ(CvxMultiDevice().Start(nullptr), 0);
}

// Uses one device for all the starts, so a cause left over from the previous failure would show up
// in the next case. The text is searched for a part of the message, which leaves room for further
// details in it.
TEST(OpenGLStart, EachFailureNamesItsCauseAndASuccessfulStartClearsIt)
{
    struct SvxCase
    {
        // A pointer to member lets the table name the flag to switch off before any setup exists;
        // it is applied to the setup of each round below.
        bool SvxShimSetup::*pfPart;
        const char* pszCause;
    };
    const SvxCase kCases[] = {
        {&SvxShimSetup::fDisplay, "no EGL display starts"},
        {&SvxShimSetup::fConfig, "no OpenGL pbuffer configuration"},
        {&SvxShimSetup::fSurface, "cannot make a pbuffer"},
        {&SvxShimSetup::fContext, "cannot make an OpenGL context"},
        {&SvxShimSetup::fMakeCurrent, "cannot be made current"},
    };
    CvxDisplay display;
    CvxHeadlessViewWindow window(display, 8, 8);
    CvxMultiDevice device;
    for (const SvxCase& c : kCases)
    {
        SCOPED_TRACE(c.pszCause);
        SvxShimSetup setup;
        setup.*c.pfPart = false;
        CvxGLShim shim(setup);
        ASSERT_EQ(device.Start(&window), 0);
        EXPECT_NE(std::string(device.pszStartFailure()).find(c.pszCause), std::string::npos)
            << device.pszStartFailure();
    }
    CvxGLShim shim;
    EXPECT_EQ(device.Start(nullptr), 0);
    EXPECT_NE(std::string(device.pszStartFailure()).find("no view window"), std::string::npos);
    // The failed start just above left a message behind, so this start has something to clear. The
    // result must be an empty string and not null, which EXPECT_STREQ would tell apart.
    ASSERT_EQ(device.Start(&window), 1);
    EXPECT_STREQ(device.pszStartFailure(), "");
}

TEST(OpenGLStart, TextureObjectsFromVersion1Point1)
{
    struct SvxCase
    {
        const char* pszVersion;
        int32_t fBinding;
    };
    // The major number decides before the minor one: "0.9" gives 0 although 9 is more than 1, and
    // "4.5" gives 1. Text after the numbers, as in "1.0 Mesa", does not disturb the reading.
    const SvxCase kCases[] = {{"1.0 Mesa", 0}, {"1.1", 1}, {"1.2.1", 1}, {"4.5 (Compatibility Profile)", 1},
                              {"", 0},         {"0.9", 0}};
    CvxDisplay display;
    CvxHeadlessViewWindow window(display, 8, 8);
    for (const SvxCase& c : kCases)
    {
        SCOPED_TRACE(c.pszVersion);
        SvxShimSetup setup;
        setup.pszVersion = c.pszVersion;
        CvxGLShim shim(setup);
        CvxMultiDevice device;
        ASSERT_EQ(device.Start(&window), 1);
        EXPECT_EQ(device.fTextureBinding(), c.fBinding);
    }
}

TEST_F(OpenGLDevice, HasTheOneModeOpenGLAndSelectingChangesNothing)
{
    CvxContiguousArray<CvxString> astrNames;
    EXPECT_EQ(m_device.GetModeNames(astrNames), 1);
    ASSERT_EQ(astrNames.Count(), 1);
    EXPECT_EQ(astrNames.Data()[0], CvxString("OpenGL"));
    // The return value is 1 for indices outside the list of one name too, such as -1 and 7, and
    // none of them leads to a call.
    for (const int32_t iMode : {-1, 0, 1, 7})
        EXPECT_EQ(m_device.SelectMode(iMode), 1);
    EXPECT_TRUE(m_shim.Calls().empty());
}

// With the flags at 0x1 the count picks the primitive: 1 to 4 points give points, lines, triangles
// and quads, and 5 or 7 a polygon. Two other flag values override the count: 0x201 turns four
// points into a line loop, and 0x101 draws three points as GL_POINTS. In each case one glBegin
// takes all the points.
TEST_F(OpenGLDevice, ThePrimitiveFollowsTheModeAndTheCount)
{
    struct SvxCase
    {
        int32_t cPoints;
        uint32_t fFlags;
        GLenum primitive;
    };
    const SvxCase kCases[] = {{1, 0x1, GL_POINTS},      {2, 0x1, GL_LINES},   {3, 0x1, GL_TRIANGLES},
                              {4, 0x1, GL_QUADS},       {5, 0x1, GL_POLYGON}, {7, 0x1, GL_POLYGON},
                              {4, 0x201, GL_LINE_LOOP}, {3, 0x101, GL_POINTS}};
    // Seven points cover the largest count in the table. They share one colour, so the device
    // gives it once for the primitive and not for each vertex.
    const std::vector<SvxFacetPoint> aPoints(7, Point(10, 20, 30));
    for (const SvxCase& c : kCases)
    {
        SCOPED_TRACE(c.cPoints);
        m_shim.ClearLog();
        m_device.DrawPolygon(c.cPoints, aPoints.data(), c.fFlags, kPointStride);
        EXPECT_EQ(m_shim.CallsStartingWith("glBegin"),
                  std::vector<std::string>{Call("glBegin", c.primitive)});
        EXPECT_EQ(m_shim.CallsStartingWith("glVertex4fv").size(), size_t(c.cPoints));
        EXPECT_EQ(m_shim.CallsStartingWith("glColor4ubv"),
                  std::vector<std::string>{Call("glColor4ubv", "10,20,30,255")});
    }
}

TEST_F(OpenGLDevice, StateChangesOnlyForTheBitsThatDiffer)
{
    const SvxFacetPoint aPoints[3] = {Point(255, 0, 0), Point(0, 255, 0), Point(0, 0, 255)};
    // From the start-up state 0x28401: colour varies (2) is added, dither (0x8000) and perspective go.
    const uint32_t fFlags = 0x00401 | 0x1000;
    // The cache goes from 0x28401 to 0x1403, which differ in 0x20000, 0x8000, 0x1000 and 0x2: four
    // bits and four calls. GL_SMOOTH is sent although Start has set it already, because the device
    // goes by its cached bits, and 0x2 was not among them.
    m_device.DrawPolygon(3, aPoints, fFlags, kPointStride);
    const std::vector<std::string> astrExpected = {
        Call("glEnable", GL_FOG),
        Call("glDisable", GL_DITHER),
        Call("glHint", GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST),
        Call("glShadeModel", GL_SMOOTH),
    };
    EXPECT_EQ(StateCalls(), astrExpected);
    // The caller does not pass 0x2; the device adds it on finding different colours among the
    // points. The cache holds the flags with that addition, not the ones passed in.
    EXPECT_EQ(m_device.StateCache(), fFlags | 0x2);
    EXPECT_EQ(m_shim.CallsStartingWith("glColor4ubv").size(), 3u) << "one colour a vertex when it varies";

    // The same flags and colours give the same bits again, so no state call is due.
    m_shim.ClearLog();
    m_device.DrawPolygon(3, aPoints, fFlags, kPointStride);
    EXPECT_TRUE(StateCalls().empty());

    // A translucent uniform colour: blending on, flat shading.
    const SvxFacetPoint aGlass[3] = {Point(9, 9, 9, 128), Point(9, 9, 9, 128), Point(9, 9, 9, 128)};
    m_shim.ClearLog();
    // The flags are the same as before, and both changes come from the points: the alpha of 128
    // asks for blending, and the equal colours take 0x2 away, which switches the shading to flat.
    m_device.DrawPolygon(3, aGlass, fFlags, kPointStride);
    EXPECT_EQ(StateCalls(),
              (std::vector<std::string>{Call("glEnable", GL_BLEND), Call("glShadeModel", GL_FLAT)}));
}

TEST_F(OpenGLDevice, FilterAndWrapBitsSetTheTextureParameters)
{
    const SvxFacetPoint aPoints[3] = {Point(1, 1, 1), Point(1, 1, 1), Point(1, 1, 1)};
    // Adds three bits to the start-up state. The equal colours keep 0x2 out, so no shading call
    // mixes in, and the T direction gets no call because its wrap bit does not change.
    m_device.DrawPolygon(3, aPoints, 0x28401 | 0x40000 | 0x80000 | 0x10000000, kPointStride);
    const std::vector<std::string> astrExpected = {
        Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR),
        Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST),
        Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT),
    };
    EXPECT_EQ(StateCalls(), astrExpected);
    m_shim.ClearLog();
    // Leaves out 0x40000 and 0x10000000 but keeps 0x80000. The minifying filter therefore still
    // uses mipmaps, now with GL_NEAREST inside a level, and S goes back to clamping.
    m_device.DrawPolygon(3, aPoints, 0x28401 | 0x80000, kPointStride);
    const std::vector<std::string> astrBack = {
        Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST),
        Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST),
        // Clamped to the edge texels, not filtered towards the border colour.
        Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE),
    };
    EXPECT_EQ(StateCalls(), astrBack);
}

TEST_F(OpenGLDevice, ATexturedPolygonWithoutATextureIsDrawnUntextured)
{
    SvxFacetPoint aPoints[3] = {Point(1, 1, 1), Point(1, 1, 1), Point(1, 1, 1)};
    // A red specular would call for a second pass on a textured polygon, so the single glBegin
    // below is due to the absent texture and not to a black specular.
    for (SvxFacetPoint& point : aPoints)
        point.sr = 255;
    m_device.DrawPolygon(3, aPoints, 0x28401 | 0x8 | 0x10000, kPointStride);
    // 3553 is GL_TEXTURE_2D in decimal, the way the log writes it.
    EXPECT_TRUE(m_shim.CallsStartingWith("glEnable 3553").empty());
    EXPECT_TRUE(m_shim.CallsStartingWith("glTexCoord2fv").empty());
    EXPECT_EQ(m_shim.CallsStartingWith("glBegin").size(), 1u) << "no specular pass without a texture";
}

// A material whose map has a 2 x 2 opaque image made into a texture by the device: at the 8 x 8 of the
// software renderer's level 0, its texels repeated, so that both renderers filter the same texels.
struct SvxTexturedMaterial
{
    // SetImage has the device make the texture at once, so the device must have been started, and
    // a test that wants to see these calls clears the log before building this struct. The
    // material points at the map beside it and is of use only as long as this struct lives.
    explicit SvxTexturedMaterial(CvxMultiDevice& device)
        : map(nullptr, &device, 1), material(nullptr, &device, 2)
    {
        // Four texels of four bytes: white and black in the first row, black and white in the
        // second, all with an alpha of 255.
        const uint8_t abPixels[16] = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 255};
        map.SetImage(2, 2, abPixels);
        material.pMap = &map;
    }
    // Releasing the map has the device delete its texture, so the device must outlive this struct;
    // the tests declare the struct after it.
    ~SvxTexturedMaterial() { map.Release(); }
    CvxMultiMap map;
    CvxMultiMaterial material;
};

TEST_F(OpenGLDevice, ATextureIsMadeAtTheSizeOfTheSoftwareRenderersLevelZero)
{
    // The largest power of two not above each side, at least 8.
    struct Case
    {
        int32_t w, h, W, H;
    };
    // 100 x 60 gives 64 x 32, as 128 and 64 would be above the sides. For 5 x 300 the width would
    // come down to 4 and is raised to 8, while 300 gives 256. 16 x 32 stays as it is.
    for (const Case& c :
         {Case{2, 2, 8, 8}, Case{100, 60, 64, 32}, Case{16, 32, 16, 32}, Case{5, 300, 8, 256}})
    {
        // Four bytes a texel. Their values play no part, as the test looks at the size alone.
        const std::vector<uint8_t> abPixels(size_t(c.w) * size_t(c.h) * 4, 255);
        CvxMultiMap map(nullptr, &m_device, 1);
        m_shim.ClearLog();
        map.SetImage(c.w, c.h, abPixels.data());
        EXPECT_EQ(m_shim.CallsStartingWith("gluBuild2DMipmaps"),
                  std::vector<std::string>{
                      Call("gluBuild2DMipmaps", GL_TEXTURE_2D, 4, c.W, c.H, GL_RGBA, GL_UNSIGNED_BYTE)})
            << c.w << " x " << c.h;
        map.Release();
    }
}

TEST_F(OpenGLDevice, TexturesAreBuiltWithMipmapsAndBoundOnceWhileTheMapStays)
{
    SvxTexturedMaterial textured(m_device);
    EXPECT_EQ(m_shim.CallsStartingWith("gluBuild2DMipmaps"),
              std::vector<std::string>{
                  Call("gluBuild2DMipmaps", GL_TEXTURE_2D, 4, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE)});
    // 7 is the name the shim hands out for a texture; the map keeps it, and the bind and the
    // delete below must use the same one.
    EXPECT_EQ(textured.map.iGLTexture, 7);
    EXPECT_FALSE(CvxGLShim::fCurrentHere()) << "made outside a frame, the context is given back";
    m_device.SetMaterial(&textured.material);
    const SvxFacetPoint aPoints[3] = {Point(1, 1, 1), Point(1, 1, 1), Point(1, 1, 1)};
    m_shim.ClearLog();
    m_device.DrawPolygon(3, aPoints, 0x28401 | 0x8 | 0x30000000, kPointStride);
    EXPECT_EQ(m_shim.CallsStartingWith("glBindTexture"),
              std::vector<std::string>{Call("glBindTexture", GL_TEXTURE_2D, 7)});
    // The wrap bits are applied again to the newly bound texture even though the cache held them.
    EXPECT_EQ(m_shim.CallsStartingWith(Call("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S)).size(), 1u);
    // Texture coordinates go out once for each of the three vertices.
    EXPECT_EQ(m_shim.CallsStartingWith("glTexCoord2fv").size(), 3u);
    m_shim.ClearLog();
    // Neither the map nor the flags have changed, so the polygon is drawn without a new bind and
    // without any state call.
    m_device.DrawPolygon(3, aPoints, 0x28401 | 0x8 | 0x30000000, kPointStride);
    EXPECT_TRUE(m_shim.CallsStartingWith("glBindTexture").empty());
    EXPECT_TRUE(StateCalls().empty());
    // Ends the frame first, so that the map is released with the context given back, as it was
    // when the texture was made.
    m_device.EndFrame();
    m_shim.ClearLog();
    textured.map.Release();
    EXPECT_EQ(m_shim.CallsStartingWith("glDeleteTextures"),
              std::vector<std::string>{Call("glDeleteTextures", 7)});
    // -1 stands for a map without a texture.
    EXPECT_EQ(textured.map.iGLTexture, -1);
}

TEST_F(OpenGLDevice, ASpecularPassIsAddedOnlyForAColouredSpecular)
{
    SvxTexturedMaterial textured(m_device);
    m_device.SetMaterial(&textured.material);
    // The specular colour is zero in these points, so the first draw has the specular flag set and
    // still makes one pass.
    SvxFacetPoint aPoints[3] = {Point(1, 1, 1), Point(1, 1, 1), Point(1, 1, 1)};
    m_shim.ClearLog();
    m_device.DrawPolygon(3, aPoints, 0x28401 | 0x8 | 0x10000, kPointStride);
    EXPECT_EQ(m_shim.CallsStartingWith("glBegin").size(), 1u) << "a black specular draws one pass";
    for (SvxFacetPoint& point : aPoints)
        point.sr = 255, point.sa = 255;
    m_shim.ClearLog();
    m_device.DrawPolygon(3, aPoints, 0x28401 | 0x8 | 0x10000, kPointStride);
    const std::vector<std::string> astrCalls = m_shim.Calls();
    // Looks for the second glBegin after the first glEnd, which keeps the first pass from being
    // taken for it.
    const auto itSecond = std::find(std::next(std::find(astrCalls.begin(), astrCalls.end(), Call("glEnd"))),
                                    astrCalls.end(), Call("glBegin", GL_TRIANGLES));
    ASSERT_NE(itSecond, astrCalls.end()) << "a red specular draws a second pass";
    const std::vector<std::string> astrBefore(astrCalls.begin(), itSecond);
    // These calls may stand anywhere before the second glBegin, in any order. Adding the colours
    // with GL_ONE, GL_ONE and drawing at GL_EQUAL puts the highlight on the very pixels the first
    // pass left in the depth buffer.
    for (const std::string& str :
         {Call("glBlendFunc", GL_ONE, GL_ONE), Call("glDepthFunc", GL_EQUAL), Call("glEnable", GL_BLEND),
          Call("glDisable", GL_TEXTURE_2D), Call("glColor4ubv", "255,0,0,255")})
        EXPECT_NE(std::find(astrBefore.begin(), astrBefore.end(), str), astrBefore.end()) << str;
    const std::vector<std::string> astrAfter(std::find(itSecond, astrCalls.end(), Call("glEnd")),
                                             astrCalls.end());
    // The log must end with these calls: blend function and depth test go back to their start-up
    // values right after the pass. Blending and texturing are not switched back at this point.
    const std::vector<std::string> astrRestored = {Call("glEnd"),
                                                   Call("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
                                                   Call("glDepthFunc", GL_LEQUAL)};
    EXPECT_EQ(astrAfter, astrRestored);
    m_device.EndFrame();
}

// Has its own shim and device, because the fixture starts with a version that offers texture
// objects. The log is cleared before the material is built, so it holds exactly the making of the
// texture.
TEST(OpenGLTextures, BeforeVersion1Point1DisplayListsBindTheTexture)
{
    SvxShimSetup setup;
    setup.pszVersion = "1.0";
    CvxGLShim shim(setup);
    CvxDisplay display;
    CvxHeadlessViewWindow window(display, 8, 8);
    CvxMultiDevice device;
    ASSERT_EQ(device.Start(&window), 1);
    shim.ClearLog();
    SvxTexturedMaterial textured(device);
    // GL_COMPILE stores the texture image in the list without executing it, so the texture comes
    // into force when the list is called. 9 is the list name the shim hands out, and DrawPolygon
    // has to call that same list.
    const std::vector<std::string> astrExpected = {
        Call("eglMakeCurrent", "context"),
        Call("glGenLists"),
        Call("glNewList", 9, GL_COMPILE),
        Call("gluBuild2DMipmaps", GL_TEXTURE_2D, 4, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE),
        Call("glEndList"),
        Call("eglMakeCurrent", "none"),
    };
    EXPECT_EQ(shim.Calls(), astrExpected);
    device.SetMaterial(&textured.material);
    SvxFacetPoint point{};
    point.w = 1.0f, point.a = 255;
    const SvxFacetPoint aPoints[3] = {point, point, point};
    shim.ClearLog();
    device.DrawPolygon(3, aPoints, 0x28401 | 0x8, kPointStride);
    EXPECT_EQ(shim.CallsStartingWith("glCallList"), std::vector<std::string>{Call("glCallList", 9)});
    EXPECT_TRUE(shim.CallsStartingWith("glBindTexture").empty());
    device.EndFrame();
}

TEST_F(OpenGLDevice, FogDensityFollowsTheTypeAndRepeatsMakeNoCall)
{
    const float afGrey[3] = {0.5f, 0.5f, 0.5f};
    struct SvxCase
    {
        int32_t iType;
        GLint mode;
        float fDensity;
    };
    // With the end at 50, the densities are 1/50 = 0.02 for type 1 and 1/(50 * 50) = 0.0004 for
    // type 2. Linear fog, type 0, is the mode set at the start, so it stands last, where it is a
    // change and leads to a call.
    const SvxCase kCases[] = {{1, GL_EXP, 0.02f}, {2, GL_EXP2, 0.0004f}, {0, GL_LINEAR, 1.0f}};
    for (const SvxCase& c : kCases)
    {
        SCOPED_TRACE(c.iType);
        m_shim.ClearLog();
        m_device.SetFog(afGrey, 5.0f, 50.0f, c.iType);
        EXPECT_EQ(m_shim.CallsStartingWith("glFogi"),
                  std::vector<std::string>{Call("glFogi", GL_FOG_MODE, c.mode)});
        EXPECT_EQ(m_shim.CallsStartingWith(Call("glFogf", GL_FOG_DENSITY)),
                  std::vector<std::string>{Call("glFogf", GL_FOG_DENSITY, c.fDensity)});
        // The end is 50 in all three cases and yet is expected each time: a new type sends it
        // again, whereas the repeat below sends nothing.
        EXPECT_EQ(m_shim.CallsStartingWith(Call("glFogf", GL_FOG_END)),
                  std::vector<std::string>{Call("glFogf", GL_FOG_END, 50)});
        m_shim.ClearLog();
        m_device.SetFog(afGrey, 5.0f, 50.0f, c.iType);
        EXPECT_TRUE(m_shim.Calls().empty());
    }
    m_shim.ClearLog();
    m_device.SetFog(nullptr, 5.0f, 50.0f, 7);
    EXPECT_TRUE(m_shim.Calls().empty()) << "an unknown type changes nothing";
}

TEST_F(OpenGLDevice, FogColourAndStartAreGivenWhenTheyChange)
{
    const float afRed[3] = {1.0f, 0.0f, 0.0f};
    // Start has left a black colour, a start and an end of 0 and linear fog. Red and the 2 differ
    // from that, while the end of 0 and type 0 match it, so two calls are due.
    m_device.SetFog(afRed, 2.0f, 0.0f, 0);
    const std::vector<std::string> astrExpected = {Call("glFogfv", GL_FOG_COLOR, 1, 0, 0, 1),
                                                   Call("glFogf", GL_FOG_START, 2)};
    EXPECT_EQ(m_shim.Calls(), astrExpected);
}

// Clear, DrawPolygon and MakeCurrent each take the context and keep it until EndFrame. Present and
// Resize come after the frame has ended and leave the context released when they return.
TEST_F(OpenGLDevice, TheContextIsCurrentOnlyWhileTheDeviceWorks)
{
    const SvxFacetPoint aPoints[3] = {Point(1, 1, 1), Point(1, 1, 1), Point(1, 1, 1)};
    EXPECT_FALSE(CvxGLShim::fCurrentHere());
    EXPECT_EQ(m_device.Clear(1), 1);
    EXPECT_EQ(m_shim.CallsStartingWith("glClear"),
              std::vector<std::string>{Call("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)});
    EXPECT_TRUE(CvxGLShim::fCurrentHere());
    m_device.DrawPolygon(3, aPoints, 0x28401, kPointStride);
    m_device.EndFrame();
    EXPECT_FALSE(CvxGLShim::fCurrentHere());

    m_device.DrawPolygon(3, aPoints, 0x28401, kPointStride);
    EXPECT_TRUE(CvxGLShim::fCurrentHere()) << "the first polygon takes the context";
    m_device.EndFrame();
    EXPECT_EQ(m_device.Present(0), 1);
    EXPECT_FALSE(CvxGLShim::fCurrentHere());
    // The log has not been cleared since the test began, so this single swap also shows that
    // EndFrame does not swap.
    EXPECT_EQ(m_shim.CallsStartingWith("eglSwapBuffers").size(), 1u);

    m_device.MakeCurrent();
    EXPECT_TRUE(CvxGLShim::fCurrentHere());
    m_device.EndFrame();
    EXPECT_EQ(m_device.Resize(0, 0, 100, 80), 1);
    EXPECT_FALSE(CvxGLShim::fCurrentHere());
}

TEST_F(OpenGLDevice, ResizeMakesAPbufferAndViewportOfTheNewSize)
{
    // The arguments are edges, not a size: 110 - 10 = 100 wide and 100 - 20 = 80 high. The
    // viewport starts at 0, 0 and takes no notice of the 10 and 20.
    EXPECT_EQ(m_device.Resize(10, 20, 110, 100), 1);
    EXPECT_EQ(m_shim.CallsStartingWith("eglCreatePbufferSurface"),
              std::vector<std::string>{Call("eglCreatePbufferSurface", 100, 80)});
    EXPECT_EQ(m_shim.CallsStartingWith("glViewport"),
              std::vector<std::string>{Call("glViewport", 0, 0, 100, 80)});
    m_shim.ClearLog();
    // A size that is zero or negative in one direction counts as success and makes no call, so the
    // 100 x 80 pbuffer stays in use.
    EXPECT_EQ(m_device.Resize(0, 0, 0, 50), 1);
    EXPECT_EQ(m_device.Resize(0, 0, 50, -1), 1);
    EXPECT_TRUE(m_shim.Calls().empty());
    // The next frame clears the depth buffer of the new pbuffer.
    m_device.Clear(0);
    EXPECT_EQ(m_shim.CallsStartingWith("glClear"),
              std::vector<std::string>{Call("glClear", GL_DEPTH_BUFFER_BIT)});
    m_device.EndFrame();
}

TEST_F(OpenGLDevice, TheLogoIsDrawnWithBlendingAloneBeforeTheSwap)
{
    EXPECT_EQ(m_device.Present(0x20), 1);
    const std::vector<std::string> astrCalls = m_shim.Calls();
    const auto itDraw = std::find(astrCalls.begin(), astrCalls.end(),
                                  Call("glDrawPixels", 134, 10, GL_RGBA, GL_UNSIGNED_BYTE));
    ASSERT_NE(itDraw, astrCalls.end());
    EXPECT_LT(itDraw, std::find(astrCalls.begin(), astrCalls.end(), Call("eglSwapBuffers")));
    // The projection takes one unit for one pixel of the 64 x 48 window. The zoom of -1 draws the
    // rows downwards from the raster position, so the 10 rows starting at a height of 13 end 3
    // pixels above the lower edge.
    for (const std::string& str :
         {Call("glOrtho", 0, 64, 0, 48, 0, 1), Call("glRasterPos2i", 3, 13), Call("glPixelZoom", 1, -1),
          Call("glEnable", GL_BLEND), Call("glDisable", GL_DEPTH_TEST), Call("glDisable", GL_DITHER)})
        EXPECT_NE(std::find(astrCalls.begin(), itDraw, str), itDraw) << str;
    // The cache follows the state set for the logo, so the next polygon is compared with 0x4 and
    // brings back the bits it needs.
    EXPECT_EQ(m_device.StateCache(), 0x4u);
    m_shim.ClearLog();
    m_device.Present(0);
    EXPECT_TRUE(m_shim.CallsStartingWith("glDrawPixels").empty());
}

TEST_F(OpenGLDevice, ShutdownDestroysTheContext)
{
    EXPECT_EQ(m_device.Shutdown(), 1);
    EXPECT_EQ(m_device.fOk(), 0);
    // The prefix covers the destroy calls for the pbuffer and for the context.
    EXPECT_EQ(m_shim.CallsStartingWith("eglDestroy").size(), 2u);
    // Present reports 0 on a device that has been shut down.
    EXPECT_EQ(m_device.Present(0), 0);
}

} // namespace
} // namespace Quillomere::Test
