// The OpenGL edition of the device layer (hwrender): fixed-function OpenGL 1.1 in an EGL pbuffer, every call
// through the function table.
#include "Renderer/opengldevice.h"

#include "Platform/viewwindow.h"
#include "Renderer/framelock.h"
#include "Renderer/glfunctions.h"
#include "Renderer/logo.h"
#include "Renderer/materials.h"
#include "Renderer/multirend.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Quillomere
{

namespace
{

// Polygon flags the device reads.
constexpr uint32_t kFlagDepth = 0x1;
// DrawPolygon also sets this bit itself when the points differ in colour. While it is clear, the
// colour is sent once before glBegin and the shading is flat.
constexpr uint32_t kFlagColourVaries = 0x2;
constexpr uint32_t kFlagBlend = 0x4;
constexpr uint32_t kFlagTextured = 0x8;
constexpr uint32_t kFlagAlphaTest = 0x10;
// Points win over lines when both bits are set, because Primitive tests this bit first.
constexpr uint32_t kFlagPoints = 0x100;
constexpr uint32_t kFlagLines = 0x200;
// Two bits that the device treats as one switch: either of them turns GL_FOG on. The kind of fog
// comes from SetFog, not from these bits.
constexpr uint32_t kFlagFog = 0x3000;
constexpr uint32_t kFlagDither = 0x8000;
constexpr uint32_t kFlagSpecular = 0x10000;
constexpr uint32_t kFlagPerspective = 0x20000;
constexpr uint32_t kFlagBilinear = 0x40000;
constexpr uint32_t kFlagMipmap = 0x80000;
constexpr uint32_t kFlagRepeatU = 0x10000000;
constexpr uint32_t kFlagRepeatV = 0x20000000;
// The bits a newly bound texture object needs applied again: its filters and wrapping.
constexpr uint32_t kFlagsTextureParameters = 0x30040000;
// The cached flags that go with the GL state Start leaves behind, among them the depth test (0x1),
// dithering (0x8000) and the nicest perspective hint (0x20000). Change it together with those
// calls, or ApplyState will miss a change it has to make. The shade model starts smooth although
// 0x2 is clear, which does not show, since one colour shaded smoothly looks the same as flat.
constexpr uint32_t kStateAfterStart = 0x28401;

// RGB 8-8-8 without alpha, stencil or accumulation, for OpenGL on surfaces of the kind (pbuffers, windows);
// the depth is chosen apart.
struct SvxConfigAttributes
{
    // Eight name and value pairs and the closing EGL_NONE make 17; another attribute needs two
    // more places.
    EGLint ai[17];
};
constexpr SvxConfigAttributes ConfigAttributes(EGLint iSurfaceBit)
{
    // EGL takes the sizes as minimums. An alpha size of 0 therefore does not keep out
    // configurations with alpha, which is why ChooseConfig looks at each one's alpha again, and a
    // depth size of 1 asks for some depth buffer of whatever size.
    return {{EGL_SURFACE_TYPE, iSurfaceBit, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
             EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 0, EGL_STENCIL_SIZE, 0, EGL_DEPTH_SIZE, 1,
             EGL_NONE}};
}
constexpr SvxConfigAttributes kPbufferConfig = ConfigAttributes(EGL_PBUFFER_BIT);
constexpr SvxConfigAttributes kWindowConfig = ConfigAttributes(EGL_WINDOW_BIT);
constexpr EGLint kWantedDepth = 32;
// Configurations beyond this many are not considered.
constexpr int32_t kMaxConfigs = 64;

// The configuration with a 32-bit depth buffer, else the deepest offered; false when none is offered.
bool ChooseConfig(const SvxGLFunctions& gl, EGLDisplay display, const EGLint* piAttributes, EGLConfig& chosen)
{
    EGLConfig aConfigs[kMaxConfigs];
    EGLint cConfigs = 0;
    if (gl.ChooseConfig(display, piAttributes, aConfigs, kMaxConfigs, &cConfigs) != EGL_TRUE)
        return false;
    // Lies below every real depth, so the first usable configuration is taken, and it still stands
    // at the end when there was none.
    EGLint cBestDepth = -1;
    for (EGLint i = 0; i < cConfigs && i < kMaxConfigs; ++i)
    {
        EGLint cDepth = 0, cAlpha = 0;
        if (gl.GetConfigAttrib(display, aConfigs[i], EGL_DEPTH_SIZE, &cDepth) != EGL_TRUE ||
            gl.GetConfigAttrib(display, aConfigs[i], EGL_ALPHA_SIZE, &cAlpha) != EGL_TRUE || cAlpha != 0)
            continue;
        // Once a depth of 32 is held nothing replaces it; before that a deeper one wins and an
        // equal one does not. Offers of 16, 24 and 24 give the first 24; offers of 16, 32 and 24
        // give the 32.
        if (cBestDepth != kWantedDepth && (cDepth == kWantedDepth || cDepth > cBestDepth))
        {
            cBestDepth = cDepth;
            chosen = aConfigs[i];
        }
    }
    return cBestDepth >= 0;
}

// Whether the number at the start of a GL_VERSION string is at least 1.iLeast.
bool VersionAtLeast(const GLubyte* pszVersion, long iLeast)
{
    // A null string, or one that does not start with a number, counts as too old, so the caller
    // falls back to the older feature.
    if (pszVersion == nullptr)
        return false;
    const char* psz = reinterpret_cast<const char*>(pszVersion);
    char* pszEnd = nullptr;
    const long iMajor = std::strtol(psz, &pszEnd, 10);
    if (pszEnd == psz)
        return false;
    long iMinor = 0;
    if (*pszEnd == '.')
        iMinor = std::strtol(pszEnd + 1, nullptr, 10);
    // With iLeast 2, "1.1" fails, "1.4" passes, and "4.6" passes on its major number alone.
    return iMajor > 1 || (iMajor == 1 && iMinor >= iLeast);
}

void Switch(const SvxGLFunctions& gl, GLenum cap, bool fOn)
{
    if (fOn)
        gl.Enable(cap);
    else
        gl.Disable(cap);
}

// Reads four bytes in a row from each pointer. Callers pass the address of r or sr, so the colour
// components in SvxFacetPoint must stay adjacent.
bool SameColour(const uint8_t* a, const uint8_t* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// The two mode flags come before the point count: a four-cornered facet with the line flag becomes
// a closed outline, not a quad. GL_POLYGON takes five or more points and, like GL_QUADS, needs
// them to be convex.
GLenum Primitive(int32_t cPoints, uint32_t fFlags)
{
    if ((fFlags & kFlagPoints) != 0)
        return GL_POINTS;
    if ((fFlags & kFlagLines) != 0)
        return GL_LINE_LOOP;
    switch (cPoints)
    {
    case 1:
        return GL_POINTS;
    case 2:
        return GL_LINES;
    case 3:
        return GL_TRIANGLES;
    case 4:
        return GL_QUADS;
    default:
        return GL_POLYGON;
    }
}

} // namespace

int32_t CvxMultiDevice::Initialise(CvxMultiRenderer* pRenderer, int32_t)
{
    if (pRenderer == nullptr)
        return 0;
    m_pRenderer = pRenderer;
    return Start(pRenderer->pWindow());
}

// Can be called again: the old context goes first and the cached state is set back. Each failure
// leaves m_fOk at 0 and a cause in m_pszStartFailure. Handles made before a failure stay in the
// members, where the next DestroyContext finds them. On success the context is set up but not
// current; Hold takes it when there is something to draw.
int32_t CvxMultiDevice::Start(CvxHostViewWindow* pWindow)
{
    const SvxGLFunctions& gl = GLFunctions();
    DestroyContext();
    m_fOk = 0;
    m_fHeld = 0;
    m_iBoundTexture = -1;
    m_pWindow = pWindow;
    m_pszStartFailure = "";
    if (pWindow == nullptr)
        return StartFailed("the OpenGL device has no view window");
    const SvxRect rcClient = pWindow->ClientRect();
    m_cWidth = rcClient.Width();
    m_cHeight = rcClient.Height();

    SvxNativeWindow native;
    m_fNativeWindow = pWindow->GetNativeWindow(native) ? 1 : 0;
    if (m_fNativeWindow != 0)
    {
        // A window of the window system: a window surface, which follows the window's size and shows what
        // eglSwapBuffers swaps.
        m_display = gl.OpenX11Display(native.pXDisplay);
        if (m_display == EGL_NO_DISPLAY)
            return StartFailed("no EGL display starts on the window's X11 display");
        // EGL creates contexts for the API bound at the time, and that is OpenGL ES unless it is
        // told otherwise, so this has to come before CreateContext.
        if (gl.BindAPI(EGL_OPENGL_API) != EGL_TRUE)
            return StartFailed("the EGL display does not offer OpenGL");
        if (!ChooseConfig(gl, m_display, kWindowConfig.ai, m_config))
            return StartFailed(
                "the EGL display offers no OpenGL window configuration with RGB 8-8-8 and no alpha");
        m_surface = gl.CreateWindowSurface(m_display, m_config,
                                           static_cast<EGLNativeWindowType>(native.uXWindow), nullptr);
        if (m_surface == EGL_NO_SURFACE)
            return StartFailed("EGL cannot make a surface of the window");
    }
    else
    {
        m_display = gl.OpenDisplay();
        if (m_display == EGL_NO_DISPLAY)
            return StartFailed(
                "no EGL display starts (neither Mesa's surfaceless platform nor the default display)");
        if (gl.BindAPI(EGL_OPENGL_API) != EGL_TRUE)
            return StartFailed("the EGL display does not offer OpenGL");
        if (!ChooseConfig(gl, m_display, kPbufferConfig.ai, m_config))
            return StartFailed(
                "the EGL display offers no OpenGL pbuffer configuration with RGB 8-8-8 and no alpha");
        const EGLint aiPbuffer[] = {EGL_WIDTH, m_cWidth, EGL_HEIGHT, m_cHeight, EGL_NONE};
        m_surface = gl.CreatePbufferSurface(m_display, m_config, aiPbuffer);
        if (m_surface == EGL_NO_SURFACE)
            return StartFailed("EGL cannot make a pbuffer of the window's size");
    }
    m_context = gl.CreateContext(m_display, m_config, EGL_NO_CONTEXT, nullptr);
    if (m_context == EGL_NO_CONTEXT || gl.MakeCurrent(m_display, m_surface, m_surface, m_context) != EGL_TRUE)
    {
        // Kept before DestroyContext sets m_context back, since the message depends on which of
        // the two steps failed.
        const bool fNoContext = m_context == EGL_NO_CONTEXT;
        DestroyContext();
        return StartFailed(fNoContext ? "EGL cannot make an OpenGL context"
                                      : "the OpenGL context cannot be made current");
    }

    gl.Viewport(0, 0, m_cWidth, m_cHeight);
    // The far end of the depth range. Together with GL_LEQUAL a cleared pixel accepts any depth,
    // and a later polygon at the same depth draws over an earlier one.
    gl.ClearDepth(1.0);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    // The matrices stay identity, so the x, y, z and w of a facet point reach OpenGL as clip
    // coordinates. DrawLogo changes the projection for a moment and must put it back.
    for (const GLenum matrix : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW})
    {
        gl.MatrixMode(matrix);
        gl.LoadIdentity();
    }
    gl.FrontFace(GL_CW);
    gl.CullFace(GL_BACK);
    gl.Disable(GL_CULL_FACE);
    gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.Disable(GL_NORMALIZE);
    gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With the alpha test on, only texels with an alpha of exactly 0 are dropped, and dropped
    // texels write no depth either.
    gl.AlphaFunc(GL_NOTEQUAL, 0.0f);
    // The texture multiplies the polygon's colour. A highlight would be darkened in the same way,
    // so DrawPolygon adds the specular colour in a pass of its own.
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const GLenum cap : {GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_BLEND, GL_ALPHA_TEST, GL_TEXTURE_2D})
        gl.Disable(cap);
    gl.Enable(GL_DITHER);
    gl.Disable(GL_LIGHTING);
    gl.ShadeModel(GL_SMOOTH);
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    const GLfloat afBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    gl.Fogfv(GL_FOG_COLOR, afBlack);
    gl.Fogi(GL_FOG_MODE, GL_LINEAR);
    gl.Fogf(GL_FOG_DENSITY, 1.0f);
    gl.Fogf(GL_FOG_START, 0.0f);
    gl.Fogf(GL_FOG_END, 0.0f);
    gl.Disable(GL_FOG);
    // From here on the cache, the fog members and m_fDepthClean have to describe the real GL
    // state, because later calls skip whatever they believe is already set.
    m_fStateCache = kStateAfterStart;
    for (int32_t c = 0; c < 4; ++c)
        m_afFogColour[c] = afBlack[c];
    m_iFogMode = 0;
    m_fFogEnd = 0.0f;
    m_fFogStart = 0.0f;
    m_fDepthClean = 0;
    const GLubyte* pszVersion = gl.GetString(GL_VERSION);
    // Texture objects came with OpenGL 1.1. Without them each texture is a display list that loads
    // its image again when called.
    m_fTextureBinding = VersionAtLeast(pszVersion, 1) ? 1 : 0;
    // A clamped texture is clamped to its edge texels, as the software renderer clamps it; OpenGL 1.1's
    // GL_CLAMP filters the edge towards the border colour instead.
    m_iClampMode = VersionAtLeast(pszVersion, 2) ? GL_CLAMP_TO_EDGE : GL_CLAMP;

    // MakeCurrent was called directly above, so the flag is still 0 and Release would do nothing
    // without this line.
    m_fHeld = 1;
    Release();
    m_fOk = 1;
    return 1;
}

// Returns 0 so that a failing step can report its cause and leave Start in one statement. The
// pointer is kept, not the text, so pass string literals.
int32_t CvxMultiDevice::StartFailed(const char* pszCause) noexcept
{
    m_pszStartFailure = pszCause;
    return 0;
}

// Does nothing without a display, so it may be called at any time, also twice. The context is let
// go first because EGL puts off destroying one that is still current. The display itself is
// forgotten but not terminated: EGL hands out the same display for the same native one, and ending
// it would take other contexts on it along.
void CvxMultiDevice::DestroyContext()
{
    if (m_display == EGL_NO_DISPLAY)
        return;
    const SvxGLFunctions& gl = GLFunctions();
    gl.MakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    m_fHeld = 0;
    if (m_context != EGL_NO_CONTEXT)
        gl.DestroyContext(m_display, m_context);
    if (m_surface != EGL_NO_SURFACE)
        gl.DestroySurface(m_display, m_surface);
    m_context = EGL_NO_CONTEXT;
    m_surface = EGL_NO_SURFACE;
    m_display = EGL_NO_DISPLAY;
}

// m_fHeld is a flag, not a count: one Release undoes any number of Holds. A method that may run in
// the middle of a frame therefore remembers whether the context was held and releases it only when
// it was not. If EGL refuses, the flag stays 0 and the next call tries again.
void CvxMultiDevice::Hold()
{
    if (m_fHeld != 0 || m_context == EGL_NO_CONTEXT)
        return;
    if (GLFunctions().MakeCurrent(m_display, m_surface, m_surface, m_context) == EGL_TRUE)
        m_fHeld = 1;
}

void CvxMultiDevice::Release()
{
    if (m_fHeld == 0)
        return;
    GLFunctions().MakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    m_fHeld = 0;
}

// Returns the texture's name, or the display list's number where there are no texture objects, and
// -1 on failure; names are unsigned 32-bit, so the 64-bit result keeps -1 apart from them. The
// pixels are tightly packed RGBA, four bytes each.
int64_t CvxMultiDevice::CreateTexture(int32_t cWidth, int32_t cHeight, const uint8_t* pPixels)
{
    if (m_context == EGL_NO_CONTEXT || cWidth <= 0 || cHeight <= 0 || pPixels == nullptr)
        return -1;
    const int32_t fWasHeld = m_fHeld;
    Hold();
    const SvxGLFunctions& gl = GLFunctions();
    int64_t iTexture = -1;
    if (m_fTextureBinding != 0)
    {
        GLuint uName = 0;
        gl.GenTextures(1, &uName);
        gl.BindTexture(GL_TEXTURE_2D, uName);
        gl.Build2DMipmaps(GL_TEXTURE_2D, 4, cWidth, cHeight, GL_RGBA, GL_UNSIGNED_BYTE, pPixels);
        iTexture = uName;
    }
    else if (const GLuint uList = gl.GenLists(1); uList != 0)
    {
        // GL_COMPILE records the image loads without running them; BindMap runs them later with
        // CallList.
        gl.NewList(uList, GL_COMPILE);
        gl.Build2DMipmaps(GL_TEXTURE_2D, 4, cWidth, cHeight, GL_RGBA, GL_UNSIGNED_BYTE, pPixels);
        gl.EndList();
        iTexture = uList;
    }
    // What is bound now is not what the device last bound for drawing.
    m_iBoundTexture = -1;
    if (fWasHeld == 0)
        Release();
    return iTexture;
}

void CvxMultiDevice::DeleteTexture(int64_t iTexture)
{
    if (m_context == EGL_NO_CONTEXT || iTexture < 0)
        return;
    const int32_t fWasHeld = m_fHeld;
    Hold();
    const GLuint uName = GLuint(iTexture);
    if (m_fTextureBinding != 0)
        GLFunctions().DeleteTextures(1, &uName);
    else
        GLFunctions().DeleteLists(uName, 1);
    // OpenGL falls back to the default texture when the bound one is deleted, and may give the
    // same name to a new texture. A stale entry here would make BindMap skip a bind it needs.
    if (m_iBoundTexture == iTexture)
        m_iBoundTexture = -1;
    if (fWasHeld == 0)
        Release();
}

// There are no modes to choose from, so the answer is whether the device started.
int32_t CvxMultiDevice::SelectMode(int32_t)
{
    return m_fOk;
}

int32_t CvxMultiDevice::GetModeNames(CvxContiguousArray<CvxString>& astrNames) const
{
    astrNames.SetCount(1);
    astrNames.Data()[0] = CvxString("OpenGL");
    return 1;
}

int32_t CvxMultiDevice::Resize(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom)
{
    // Taken in 64 bits because the difference of two 32-bit edges can overflow: from -2000000000
    // to 2000000000 is 4000000000, which is then refused as too large.
    const int64_t cWidth = int64_t(iRight) - iLeft;
    const int64_t cHeight = int64_t(iBottom) - iTop;
    if (cWidth <= 0 || cHeight <= 0 || cWidth > INT32_MAX || cHeight > INT32_MAX ||
        m_context == EGL_NO_CONTEXT)
        return m_fOk;
    CvxFrameLockHolder lock;
    const SvxGLFunctions& gl = GLFunctions();
    const int32_t fWasHeld = m_fHeld;
    // A window surface follows its window; a pbuffer cannot grow, so the new size takes a new one and the
    // context moves over to it.
    if (m_fNativeWindow == 0)
    {
        const EGLint aiPbuffer[] = {EGL_WIDTH, EGLint(cWidth), EGL_HEIGHT, EGLint(cHeight), EGL_NONE};
        const EGLSurface surface = gl.CreatePbufferSurface(m_display, m_config, aiPbuffer);
        // The new pbuffer is made before the old one is given up, so a failure leaves the device
        // drawing at its old size.
        if (surface == EGL_NO_SURFACE)
            return m_fOk;
        // Needed even though Hold follows: while m_fHeld is set Hold returns at once, and the
        // context would stay on the surface that is being destroyed.
        Release();
        gl.DestroySurface(m_display, m_surface);
        m_surface = surface;
    }
    Hold();
    gl.Viewport(0, 0, GLsizei(cWidth), GLsizei(cHeight));
    m_cWidth = int32_t(cWidth);
    m_cHeight = int32_t(cHeight);
    // The depth contents of a new or resized surface are undefined, so the next Clear must include
    // them.
    m_fDepthClean = 0;
    if (fWasHeld == 0)
        Release();
    return m_fOk;
}

int32_t CvxMultiDevice::Clear(int32_t fColour)
{
    Hold();
    GLbitfield mask = fColour != 0 ? GL_COLOR_BUFFER_BIT : 0;
    // Depth is cleared only when something may have written to it since the last clear. OpenGL
    // writes no depth while the depth test is off, so DrawPolygon marks it only for polygons with
    // the depth flag. A call with fColour 0 and clean depth clears nothing.
    if (m_fDepthClean == 0)
    {
        mask |= GL_DEPTH_BUFFER_BIT;
        m_fDepthClean = 1;
    }
    if (mask != 0)
        GLFunctions().Clear(mask);
    return 1;
}

// Just remembers the pointer. BindMap reads it at each textured polygon, so the material must live
// until another one is set or drawing ends.
void CvxMultiDevice::SetMaterial(CvxMultiMaterial* pMaterial)
{
    m_pMaterial = pMaterial;
}

// Makes GL calls only for the bits that differ from the cache: going from 0x28401 to 0x28405
// changes 0x4 and so just enables GL_BLEND. The context must be current, and the call must not
// fall between glBegin and glEnd.
void CvxMultiDevice::ApplyState(uint32_t fFlags)
{
    const uint32_t fChanged = fFlags ^ m_fStateCache;
    if (fChanged == 0)
        return;
    const SvxGLFunctions& gl = GLFunctions();
    if ((fChanged & kFlagFog) != 0)
        Switch(gl, GL_FOG, (fFlags & kFlagFog) != 0);
    struct SvxCapability
    {
        uint32_t fFlag;
        GLenum cap;
    };
    static constexpr SvxCapability kCapabilities[] = {{kFlagBlend, GL_BLEND},
                                                      {kFlagAlphaTest, GL_ALPHA_TEST},
                                                      {kFlagDepth, GL_DEPTH_TEST},
                                                      {kFlagDither, GL_DITHER},
                                                      {kFlagTextured, GL_TEXTURE_2D}};
    for (const SvxCapability& c : kCapabilities)
        if ((fChanged & c.fFlag) != 0)
            Switch(gl, c.cap, (fFlags & c.fFlag) != 0);
    if ((fChanged & kFlagPerspective) != 0)
        gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, (fFlags & kFlagPerspective) != 0 ? GL_NICEST : GL_FASTEST);
    // Both filters depend on the bilinear bit, so a change of either bit sets both again. For that
    // reason BindMap need not mark the mipmap bit as changed after a bind.
    if ((fChanged & (kFlagBilinear | kFlagMipmap)) != 0)
    {
        const bool fBilinear = (fFlags & kFlagBilinear) != 0;
        const GLint iMag = fBilinear ? GL_LINEAR : GL_NEAREST;
        GLint iMin = iMag;
        if ((fFlags & kFlagMipmap) != 0)
            iMin = fBilinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, iMag);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, iMin);
    }
    if ((fChanged & kFlagRepeatU) != 0)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                         (fFlags & kFlagRepeatU) != 0 ? GL_REPEAT : m_iClampMode);
    if ((fChanged & kFlagRepeatV) != 0)
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                         (fFlags & kFlagRepeatV) != 0 ? GL_REPEAT : m_iClampMode);
    if ((fChanged & kFlagColourVaries) != 0)
        gl.ShadeModel((fFlags & kFlagColourVaries) != 0 ? GL_SMOOTH : GL_FLAT);
    m_fStateCache = fFlags;
}

// Binds the current material's texture and returns the flags the polygon is really to be drawn
// with. The result has to go to ApplyState before drawing, since a bind also makes the cached
// filter and wrapping bits wrong.
uint32_t CvxMultiDevice::BindMap(uint32_t fFlags)
{
    const CvxMultiMap* pMap = m_pMaterial != nullptr ? m_pMaterial->pMap : nullptr;
    // Without a texture of its own a polygon is drawn untextured, never with whatever texture is bound.
    if (pMap == nullptr || pMap->iGLTexture < 0)
        return fFlags & ~kFlagTextured;
    if (pMap->iGLTexture != m_iBoundTexture)
    {
        const SvxGLFunctions& gl = GLFunctions();
        if (m_fTextureBinding != 0)
        {
            // Filters and wrapping belong to the texture object, so the cache no longer describes
            // them. The next statement stores the inverse of the wanted bits, which makes
            // ApplyState see each of them as changed.
            gl.BindTexture(GL_TEXTURE_2D, GLuint(pMap->iGLTexture));
            // A newly bound texture object takes the filters and wrapping again.
            m_fStateCache = (m_fStateCache & ~kFlagsTextureParameters) | (~fFlags & kFlagsTextureParameters);
        }
        else
            gl.CallList(GLuint(pMap->iGLTexture));
        m_iBoundTexture = pMap->iGLTexture;
    }
    // Fully transparent texels need only the alpha test while texels are taken unfiltered.
    // Bilinear filtering mixes them with opaque neighbours, for instance alpha 0 and 255 into
    // about 128, and such edges need blending as well.
    const bool fTransparent = (pMap->fFlags & kMaterialTransparentTexels) != 0;
    if ((pMap->fFlags & kMaterialPartialTexels) != 0 || (fTransparent && (fFlags & kFlagBilinear) != 0))
        fFlags |= kFlagBlend;
    if (fTransparent)
        fFlags |= kFlagAlphaTest;
    return fFlags;
}

// OpenGL attaches the current texture coordinate and colour to a vertex when glVertex is called,
// so the position goes last. The calls read u and v, four colour bytes, and x to w from
// consecutive fields. When the colour does not vary the caller must have set it already.
void CvxMultiDevice::DrawPrimitive(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fFlags,
                                   bool fSpecular)
{
    const SvxGLFunctions& gl = GLFunctions();
    const bool fVaries = (fFlags & kFlagColourVaries) != 0;
    const bool fTextured = (fFlags & kFlagTextured) != 0;
    gl.Begin(Primitive(cPoints, fFlags));
    for (int32_t i = 0; i < cPoints; ++i)
    {
        const SvxFacetPoint& point = pPoints[i];
        if (fTextured)
            gl.TexCoord2fv(&point.u);
        if (fVaries)
            gl.Color4ubv(fSpecular ? &point.sr : &point.r);
        gl.Vertex4fv(&point.x);
    }
    gl.End();
}

void CvxMultiDevice::DrawPolygon(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fFlags, int32_t)
{
    if (cPoints <= 0 || pPoints == nullptr)
        return;
    Hold();
    const SvxGLFunctions& gl = GLFunctions();
    if ((fFlags & kFlagDepth) != 0)
        m_fDepthClean = 0;
    // Under flat shading a single vertex decides the colour, so one differing point is enough to
    // ask for smooth shading. The comparison includes alpha.
    for (int32_t i = 1; i < cPoints; ++i)
        if (!SameColour(&pPoints[i].r, &pPoints[0].r))
        {
            fFlags |= kFlagColourVaries;
            break;
        }
    if (pPoints[0].a < 255)
        fFlags |= kFlagBlend;
    if ((fFlags & kFlagTextured) != 0)
        fFlags = BindMap(fFlags);

    // Comes after BindMap, which may add blending or the alpha test, drop the texture, or mark
    // cached bits as stale.
    ApplyState(fFlags);
    if ((fFlags & kFlagColourVaries) == 0)
        gl.Color4ubv(&pPoints[0].r);
    DrawPrimitive(cPoints, pPoints, fFlags, false);

    if ((fFlags & kFlagTextured) == 0 || (fFlags & kFlagSpecular) == 0)
        return;
    // The second pass is untextured and always blended. Whether its colour varies is found afresh
    // from the specular colours, which can differ where the first colours agree, and the other way
    // round.
    uint32_t fSpecularFlags = (fFlags & ~(kFlagColourVaries | kFlagTextured)) | kFlagBlend;
    for (int32_t i = 1; i < cPoints; ++i)
        if (!SameColour(&pPoints[i].sr, &pPoints[0].sr))
        {
            fSpecularFlags |= kFlagColourVaries;
            break;
        }
    const bool fVaries = (fSpecularFlags & kFlagColourVaries) != 0;
    // Adding black would change nothing, so the pass is left out.
    if (!fVaries && pPoints[0].sr == 0 && pPoints[0].sg == 0 && pPoints[0].sb == 0)
        return;
    ApplyState(fSpecularFlags);
    // Adds the highlight to what the first pass drew, clamped at full brightness: 200 and 100 give
    // 255. With the depth test on, GL_EQUAL keeps it to pixels whose depth the first pass left
    // there, so hidden parts and texels dropped by the alpha test get no highlight.
    gl.BlendFunc(GL_ONE, GL_ONE);
    gl.DepthFunc(GL_EQUAL);
    if (!fVaries)
        gl.Color4ubv(&pPoints[0].sr);
    DrawPrimitive(cPoints, pPoints, fSpecularFlags, true);
    // ApplyState does not track the blend and depth functions; the next polygon relies on finding
    // them as Start set them.
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthFunc(GL_LEQUAL);
}

// The depth mask is never touched, so depth is written wherever the depth test is on and passes.
void CvxMultiDevice::SetDepthWrite(int32_t) {}

// Sends OpenGL only what differs from the cached fog. It does not call Hold, so the context must
// already be current. A null colour keeps the last one, and a type outside 0 to 2 keeps the last
// mode.
void CvxMultiDevice::SetFog(const float* pafColour, float fStart, float fLimit, int32_t iType)
{
    const SvxGLFunctions& gl = GLFunctions();
    if (pafColour != nullptr && (pafColour[0] != m_afFogColour[0] || pafColour[1] != m_afFogColour[1] ||
                                 pafColour[2] != m_afFogColour[2]))
    {
        for (int32_t c = 0; c < 3; ++c)
            m_afFogColour[c] = pafColour[c];
        m_afFogColour[3] = 1.0f;
        gl.Fogfv(GL_FOG_COLOR, m_afFogColour);
    }
    static constexpr GLint kModes[] = {GL_LINEAR, GL_EXP, GL_EXP2};
    if (iType != m_iFogMode && iType >= 0 && iType <= 2)
    {
        m_iFogMode = iType;
        gl.Fogi(GL_FOG_MODE, kModes[iType]);
        // The density follows the mode, so it is given again below.
        m_fFogEnd = fLimit + 1.0f;
        // The cached end must differ from fLimit to force the block below. For 1000 the value 1001
        // does that, but a float of 100000000 plus 1 rounds back to itself, and then the negative
        // value is used.
        if (m_fFogEnd == fLimit)
            m_fFogEnd = -fLimit - 1.0f;
    }
    // The linear mode reads the start and end, the exponential modes only the density, so both can
    // be set whatever the mode is.
    if (fLimit != m_fFogEnd)
    {
        m_fFogEnd = fLimit;
        gl.Fogf(GL_FOG_END, fLimit);
        float fDensity = 1.0f;
        if (m_iFogMode == 1)
            fDensity = 1.0f / fLimit;
        else if (m_iFogMode == 2)
            fDensity = 1.0f / (fLimit * fLimit);
        gl.Fogf(GL_FOG_DENSITY, fDensity);
    }
    if (fStart != m_fFogStart)
    {
        m_fFogStart = fStart;
        gl.Fogf(GL_FOG_START, fStart);
    }
}

// Takes the context for a run of calls until EndFrame. Textures made or deleted in between find it
// held and leave it so.
void CvxMultiDevice::MakeCurrent()
{
    Hold();
}

void CvxMultiDevice::EndFrame()
{
    Release();
}

int32_t CvxMultiDevice::Present(uint32_t uFlags)
{
    if (m_context == EGL_NO_CONTEXT)
        return m_fOk;
    CvxFrameLockHolder lock;
    Hold();
    const SvxGLFunctions& gl = GLFunctions();
    if ((uFlags & RenderFlags::kLogo) != 0)
        DrawLogo();
    // Swapping has no effect on a pbuffer, so its picture is still there to be read back
    // afterwards. The context must stay held until that is done.
    gl.SwapBuffers(m_display, m_surface);
    // Without a native window the pbuffer is what was drawn: it is read back into the window's frame.
    if (auto* pHeadless = dynamic_cast<CvxHeadlessViewWindow*>(m_pWindow); pHeadless != nullptr)
        ShowInHeadlessWindow(*pHeadless);
    Release();
    return m_fOk;
}

void CvxMultiDevice::DrawLogo()
{
    // The logo's colours as RGBA: transparent, black, full red.
    static constexpr uint8_t kColours[3][4] = {{0, 0, 0, 0}, {0, 0, 0, 255}, {255, 0, 0, 255}};
    std::vector<uint8_t> abLogo(size_t(kLogoWidth) * kLogoHeight * 4);
    const uint8_t* pLogo = LogoPixels();
    // A value outside the three colours is drawn as transparent instead of reading past the table.
    for (size_t i = 0; i < size_t(kLogoWidth) * kLogoHeight; ++i)
        std::copy_n(kColours[pLogo[i] < 3 ? pLogo[i] : 0], 4, &abLogo[i * 4]);
    const SvxGLFunctions& gl = GLFunctions();
    gl.MatrixMode(GL_PROJECTION);
    // Multiplies onto the identity projection and makes one unit one pixel; the identity is loaded
    // again below because facet points depend on it.
    gl.Ortho(0.0, m_cWidth, 0.0, m_cHeight, 0.0, 1.0);
    // Bottom-up coordinates: the logo's top row at (3, 13), drawn downwards.
    gl.RasterPos2i(3, 13);
    gl.PixelZoom(1.0f, -1.0f);
    // Switches off texturing, fog and the depth test, which would otherwise act on the pixels of
    // DrawPixels too. Going through ApplyState keeps the cache right for the next polygon.
    ApplyState(kFlagBlend);
    gl.DrawPixels(kLogoWidth, kLogoHeight, GL_RGBA, GL_UNSIGNED_BYTE, abLogo.data());
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
}

void CvxMultiDevice::ShowInHeadlessWindow(CvxHeadlessViewWindow& window) const
{
    if (m_cWidth <= 0 || m_cHeight <= 0)
        return;
    std::vector<SvxRGBA8> aPixels(size_t(m_cWidth) * size_t(m_cHeight));
    // Four bytes per pixel make each row a multiple of OpenGL's default pack alignment of 4, so
    // the rows arrive without padding. They are then swapped in pairs from the outside in: with a
    // height of 5, rows 0 and 4 and rows 1 and 3 change places and row 2 stays.
    GLFunctions().ReadPixels(0, 0, m_cWidth, m_cHeight, GL_RGBA, GL_UNSIGNED_BYTE, aPixels.data());
    // OpenGL's rows run upwards.
    for (int32_t y = 0; y < m_cHeight / 2; ++y)
        std::swap_ranges(aPixels.begin() + ptrdiff_t(y) * m_cWidth,
                         aPixels.begin() + ptrdiff_t(y + 1) * m_cWidth,
                         aPixels.begin() + ptrdiff_t(m_cHeight - 1 - y) * m_cWidth);
    window.PresentPixels(aPixels.data(), m_cWidth, m_cHeight);
}

void CvxMultiDevice::RealizePalette(int32_t) {}

void CvxMultiDevice::SystemPaletteChanged() {}

int32_t CvxMultiDevice::DisplayModeChanged()
{
    return 0;
}

int32_t CvxMultiDevice::Shutdown()
{
    // Must come before DestroyContext, because DeleteTexture does nothing once the context is
    // gone. The renderer is null when Initialise was never given one.
    if (m_pRenderer != nullptr)
        m_pRenderer->ReleaseDeviceTextures();
    DestroyContext();
    m_fOk = 0;
    return 1;
}

} // namespace Quillomere
