// The Mesa GL edition of the TL device: render states as OpenGL state, screen-space vertices through an
// orthographic projection (w restored for perspective-correct texturing), the fog factor of the specular
// alpha as the fog coordinate, textures read from their surfaces, and the pbuffer copied into the target.
#include "Platform/tlmesa.h"

#include "Platform/systemlibrary.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <bit>
#include <map>
#include <vector>

namespace Quillomere
{

namespace
{

// EGL and OpenGL are opened when a display is first asked for, so that runs that never draw through OpenGL
// do not load and bind them.
// clang-format off
#define NIVREL_EGL_ENTRIES(E)                                                                                \
    E(eglBindAPI) E(eglChooseConfig) E(eglCreateContext) E(eglCreatePbufferSurface) E(eglDestroyContext) \
    E(eglDestroySurface) E(eglGetDisplay) E(eglGetProcAddress) E(eglInitialize) E(eglMakeCurrent)
// Each list names its functions once and takes a macro E to apply to every name. SvxMesaEntries
// expands the lists into pointer members and LoadMesa into lookups, so a name added here is both
// declared and required.
#define NIVREL_GL_ENTRIES(E)                                                                                 \
    E(glAlphaFunc) E(glBegin) E(glBindTexture) E(glBlendFunc) E(glClear) E(glClearColor) E(glClearDepth)  \
    E(glColor4ub) E(glDeleteTextures) E(glDepthFunc) E(glDepthMask) E(glDisable) E(glEnable) E(glEnd)     \
    E(glFogf) E(glFogfv) E(glFogi) E(glGenTextures) E(glGetBooleanv) E(glLoadIdentity) E(glMatrixMode)    \
    E(glOrtho) E(glPixelStorei) E(glReadPixels) E(glScissor) E(glShadeModel) E(glTexCoord2f) E(glTexEnvi) \
    E(glTexImage2D) E(glTexParameteri) E(glVertex4f) E(glViewport)
// clang-format on

struct SvxMesaEntries
{
// The member takes the type of the function declared in the EGL or OpenGL header, so calls through
// the table are checked like direct ones. The leading :: picks the global function rather than the
// member of the same name.
#define NIVREL_MESA_ENTRY(name) decltype(&::name) name = nullptr;
    NIVREL_EGL_ENTRIES(NIVREL_MESA_ENTRY)
    NIVREL_GL_ENTRIES(NIVREL_MESA_ENTRY)
#undef NIVREL_MESA_ENTRY
};

// All pointers are null until LoadMesa fills them, so nothing may be called through the table
// before that.
SvxMesaEntries g_mesa;

// Whether both libraries and every entry could be had; opened once.
bool LoadMesa()
{
    // The initialiser of a static local runs once, even with several threads asking. A failure is
    // remembered too: later calls return false without trying the libraries again.
    static const bool s_fLoaded = []
    {
        std::string strProblem;
        void* hEgl = OpenSystemLibrary("libEGL.so.1", strProblem);
        // OpenGL is tried only after EGL opened, so a null hGl stands for the failure of either
        // library.
        void* hGl = hEgl != nullptr ? OpenSystemLibrary("libOpenGL.so.0", strProblem) : nullptr;
        if (hGl == nullptr)
            return false;
        bool fAll = true;
// The lookup stands left of the &&, so it runs for every name even after one has failed, and a
// single missing entry leaves fAll false to the end.
#define NIVREL_EGL_FIND(name) fAll = FindSystemEntry(hEgl, #name, g_mesa.name) && fAll;
        NIVREL_EGL_ENTRIES(NIVREL_EGL_FIND)
#undef NIVREL_EGL_FIND
#define NIVREL_GL_FIND(name) fAll = FindSystemEntry(hGl, #name, g_mesa.name) && fAll;
        NIVREL_GL_ENTRIES(NIVREL_GL_FIND)
#undef NIVREL_GL_FIND
        return fAll;
    }();
    return s_fLoaded;
}

// Only called once LoadMesa succeeded: every use follows an opened display.
const SvxMesaEntries& Mesa() noexcept
{
    return g_mesa;
}

// Pairs of attribute and value, closed by EGL_NONE. The colour and depth sizes are minimums, not
// exact demands. Start and MesaTLAvailable share the list, so that the availability check asks for
// the same configuration the drawer will use.
constexpr EGLint kConfigAttributes[] = {EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_ALPHA_SIZE,
                                        8,
                                        EGL_DEPTH_SIZE,
                                        24,
                                        EGL_NONE};

// A texel of a texture surface as red, green, blue and alpha; palette textures through their palette, the
// colour key transparent.
std::vector<uint8_t> ReadTexels(CvxDirectDrawSurface& surface)
{
    // Four bytes a texel, zero-filled. If the lock fails the buffer is returned as it is:
    // transparent black, but of the full size that glTexImage2D will read.
    std::vector<uint8_t> ab(size_t(surface.Width()) * size_t(surface.Height()) * 4);
    SvxSurfaceDesc locked;
    if (surface.Lock(nullptr, locked, 0) != DD_OK)
        return ab;
    const SvxPixelFormat& format = locked.ddpfPixelFormat;
    const bool fKeyed = (locked.dwFlags & DDSD_CKSRCBLT) != 0;
    const SvxPaletteEntry* pPalette = surface.Palette();
    // In the order of the output bytes. A format without alpha gets mask 0, which the loop below
    // turns into opaque.
    const uint32_t auMask[4] = {format.dwRBitMask, format.dwGBitMask, format.dwBBitMask,
                                (format.dwFlags & DDPF_ALPHAPIXELS) != 0 ? format.dwRGBAlphaBitMask : 0u};
    for (int32_t y = 0; y < surface.Height(); ++y)
        for (int32_t x = 0; x < surface.Width(); ++x)
        {
            // Rows are stepped by the surface's pitch, which may be larger than the width times
            // the pixel size; the product is taken in 64 bits.
            const uint8_t* p = static_cast<const uint8_t*>(locked.lpSurface) + int64_t(y) * locked.lPitch +
                               x * format.BytesPerPixel();
            const uint32_t uPixel = format.Read(p);
            uint8_t* pOut = &ab[(size_t(y) * size_t(surface.Width()) + size_t(x)) * 4];
            if (format.IsPaletteIndexed())
            {
                // Only the low eight bits index the palette. A surface without a palette gives the
                // default entry for every texel.
                const SvxPaletteEntry entry =
                    pPalette != nullptr ? pPalette[uPixel & 0xFF] : SvxPaletteEntry{};
                pOut[0] = entry.peRed;
                pOut[1] = entry.peGreen;
                pOut[2] = entry.peBlue;
                // Palette entries count as opaque; only the colour key below can make such a texel
                // transparent.
                pOut[3] = 255;
            }
            else
                for (int32_t c = 0; c < 4; ++c)
                {
                    const uint32_t uMask = auMask[c];
                    if (uMask == 0)
                    {
                        pOut[c] = 255;
                        continue;
                    }
                    // Moves the channel down to bit 0. For a red mask of 0xF800 the shift is 11
                    // and cBits is 5. This relies on the bits of a mask being adjacent.
                    const uint32_t v = (uPixel & uMask) >> std::countr_zero(uMask);
                    const int32_t cBits = std::popcount(uMask);
                    // Wide channels keep their top eight bits; narrow ones are stretched so that
                    // their maximum becomes 255. With 5 bits, 31 gives 255 and 16 gives 16 * 255 /
                    // 31 = 131.
                    pOut[c] = uint8_t(cBits >= 8 ? v >> (cBits - 8) : (v * 255) / ((1u << cBits) - 1));
                }
            // The key is compared with the raw pixel, before conversion, so it works for palette
            // indices as well as for colours. Alpha 0 is what the alpha test set in Start rejects.
            if (fKeyed && uPixel == locked.dwColorKey)
                pOut[3] = 0;
        }
    surface.Unlock(locked.lpSurface);
    return ab;
}

// Draws into a pbuffer of its own, the size of the target, and copies that into the target in
// EndScene. The constructor only stores the target; Start must succeed before anything is drawn.
// Each drawer has its own context, so every override makes it current before touching OpenGL
// state.
class CvxMesaDrawer : public CvxTLDrawer
{
public:
    explicit CvxMesaDrawer(CvxDirectDrawSurface& target) : m_target(target) {}
    ~CvxMesaDrawer() override
    {
        // Without a display nothing was created, and the entries may still be null if the
        // libraries did not load.
        if (m_display == EGL_NO_DISPLAY)
            return;
        // Texture names belong to a context, so it has to be current while they are deleted.
        MakeCurrent();
        for (const auto& [hTexture, uName] : m_textures)
            Mesa().glDeleteTextures(1, &uName);
        // Released before being destroyed, because EGL puts off destroying a context or surface
        // that is still current. The display itself stays initialised: EGL returns the same
        // display to other callers, whose contexts would suffer from terminating it.
        Mesa().eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context != EGL_NO_CONTEXT)
            Mesa().eglDestroyContext(m_display, m_context);
        if (m_surface != EGL_NO_SURFACE)
            Mesa().eglDestroySurface(m_display, m_surface);
    }

    // Returns false at the first step that fails. What was created by then is kept in the members
    // and freed by the destructor.
    bool Start()
    {
        m_display = OpenMesaDisplay();
        EGLConfig config;
        EGLint cConfigs = 0;
        // The display is tested first, since without it the entries may be null. eglBindAPI must
        // come before eglCreateContext, as EGL otherwise creates OpenGL ES contexts.
        // eglChooseConfig also succeeds when nothing matches, hence the test of the count.
        if (m_display == EGL_NO_DISPLAY || Mesa().eglBindAPI(EGL_OPENGL_API) != EGL_TRUE ||
            Mesa().eglChooseConfig(m_display, kConfigAttributes, &config, 1, &cConfigs) != EGL_TRUE ||
            cConfigs < 1)
            return false;
        const EGLint aiPbuffer[] = {EGL_WIDTH, m_target.Width(), EGL_HEIGHT, m_target.Height(), EGL_NONE};
        m_surface = Mesa().eglCreatePbufferSurface(m_display, config, aiPbuffer);
        m_context = Mesa().eglCreateContext(m_display, config, EGL_NO_CONTEXT, nullptr);
        if (m_surface == EGL_NO_SURFACE || m_context == EGL_NO_CONTEXT || !MakeCurrent())
            return false;
        // Both entries may come back null; DrawPrimitive then leaves out the fog coordinate or the
        // secondary colour.
        m_pfnFogCoord = reinterpret_cast<PFNGLFOGCOORDFPROC>(Mesa().eglGetProcAddress("glFogCoordf"));
        m_pfnSecondaryColour =
            reinterpret_cast<PFNGLSECONDARYCOLOR3UBPROC>(Mesa().eglGetProcAddress("glSecondaryColor3ub"));
        Mesa().glViewport(0, 0, m_target.Width(), m_target.Height());
        // On a 640x480 target, the vertex (0, 0) lands at (-1, 1), the top left, and (640, 480) at
        // (1, -1). The near and far values 0 and -1 map z to 2z - 1, so z 0 is stored as depth 0
        // and z 1 as depth 1.
        Mesa().glMatrixMode(GL_PROJECTION);
        Mesa().glLoadIdentity();
        // Screen pixels with y downwards; z 0 (near) to 1 (far) onto the depth range.
        Mesa().glOrtho(0.0, m_target.Width(), m_target.Height(), 0.0, 0.0, -1.0);
        Mesa().glMatrixMode(GL_MODELVIEW);
        Mesa().glLoadIdentity();
        // A fragment at the depth already stored passes, so later geometry in the same plane
        // replaces earlier geometry.
        Mesa().glDepthFunc(GL_LEQUAL);
        Mesa().glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Rejects exactly the fragments of alpha 0. The one function serves both alpha testing and
        // colour keying; SetRenderState only switches the test on and off.
        Mesa().glAlphaFunc(GL_NOTEQUAL, 0.0f);
        // Texel times vertex colour, alpha included, so a keyed texel keeps alpha 0 whatever the
        // vertex alpha is.
        Mesa().glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        // With start 0 and end 1, linear fog yields the factor 1 - c for the coordinate c.
        // DrawPrimitive passes one minus the wanted factor, and the two cancel out.
        Mesa().glFogi(GL_FOG_MODE, GL_LINEAR);
        Mesa().glFogf(GL_FOG_START, 0.0f);
        Mesa().glFogf(GL_FOG_END, 1.0f);
        // Takes the fog distance from each vertex's coordinate instead of from the fragment's
        // depth.
        Mesa().glFogi(GL_FOG_COORDINATE_SOURCE, GL_FOG_COORDINATE);
        // These clear values are never changed again, so Clear also fills with opaque black and
        // the farthest depth.
        Mesa().glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        Mesa().glClearDepth(1.0);
        Mesa().glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return true;
    }

    // Most states go straight into the context. Filters and address modes are kept in members
    // until BindTexture applies them, because OpenGL stores them in each texture object. States
    // without a case are ignored.
    void SetRenderState(uint32_t uState, uint32_t uValue) override
    {
        if (!MakeCurrent())
            return;
        switch (uState)
        {
        case D3DRENDERSTATE_TEXTUREHANDLE:
            m_hTexture = uValue;
            break;
        case D3DRENDERSTATE_ZENABLE:
            Enable(GL_DEPTH_TEST, uValue);
            break;
        case D3DRENDERSTATE_ZWRITEENABLE:
            Mesa().glDepthMask(uValue != 0 ? GL_TRUE : GL_FALSE);
            break;
        case D3DRENDERSTATE_ALPHABLENDENABLE:
            Enable(GL_BLEND, uValue);
            break;
        case D3DRENDERSTATE_ALPHATESTENABLE:
        case D3DRENDERSTATE_COLORKEYENABLE:
            // Two states share the one OpenGL test, which stays on while either wants it. If both
            // are on and alpha testing is turned off, the colour key still keeps GL_ALPHA_TEST
            // enabled.
            m_afAlphaTest[uState == D3DRENDERSTATE_ALPHATESTENABLE ? 0 : 1] = uValue != 0;
            Enable(GL_ALPHA_TEST, m_afAlphaTest[0] || m_afAlphaTest[1]);
            break;
        case D3DRENDERSTATE_SHADEMODE:
            Mesa().glShadeModel(uValue == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
            break;
        case D3DRENDERSTATE_DITHERENABLE:
            Enable(GL_DITHER, uValue);
            break;
        case D3DRENDERSTATE_FOGENABLE:
            Enable(GL_FOG, uValue);
            break;
        case D3DRENDERSTATE_FOGCOLOR:
        {
            // The colour is packed with red at bit 16 and blue at bit 0, so 0xFF8000 becomes 1.0,
            // 0.502, 0.0. The top byte is ignored.
            const GLfloat afColour[4] = {float((uValue >> 16) & 0xFF) / 255.0f,
                                         float((uValue >> 8) & 0xFF) / 255.0f, float(uValue & 0xFF) / 255.0f,
                                         1.0f};
            Mesa().glFogfv(GL_FOG_COLOR, afColour);
            break;
        }
        case D3DRENDERSTATE_SPECULARENABLE:
            // Adds the secondary colour, which DrawPrimitive takes from the vertex's specular,
            // after texturing.
            Enable(GL_COLOR_SUM, uValue);
            break;
        case D3DRENDERSTATE_TEXTUREADDRESSU:
            m_iWrapS = uValue == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
            break;
        case D3DRENDERSTATE_TEXTUREADDRESSV:
            m_iWrapT = uValue == D3DTADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
            break;
        case D3DRENDERSTATE_TEXTUREMAG:
            m_iMag = uValue == D3DFILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
            break;
        case D3DRENDERSTATE_TEXTUREMIN:
        {
            // Indexed by the filter value; anything above 4 is held to the last entry, so the
            // lookup stays inside the table.
            constexpr GLint kMin[] = {GL_NEAREST, GL_NEAREST, GL_LINEAR, GL_NEAREST_MIPMAP_NEAREST,
                                      GL_LINEAR_MIPMAP_LINEAR};
            m_iMin = kMin[std::min<uint32_t>(uValue, 4)];
            break;
        }
        default:
            break;
        }
    }

    void Clear(uint32_t dwFlags, const SvxRect& rect) override
    {
        if (!MakeCurrent())
            return;
        // The rectangle's corners are inclusive, with y downwards.
        Mesa().glEnable(GL_SCISSOR_TEST);
        // OpenGL counts rows from the bottom. On a target 480 high, rows 10 to 19 give y = 480 - 1
        // - 19 = 460 and a height of 19 - 10 + 1 = 10.
        Mesa().glScissor(rect.left, m_target.Height() - 1 - rect.bottom, rect.right - rect.left + 1,
                         rect.bottom - rect.top + 1);
        // glClear obeys the depth mask, so with depth writes turned off by a render state the
        // depth buffer would stay uncleared. The mask is opened for the clear and then put back.
        GLboolean fDepthMask = GL_TRUE;
        Mesa().glGetBooleanv(GL_DEPTH_WRITEMASK, &fDepthMask);
        Mesa().glDepthMask(GL_TRUE);
        Mesa().glClear(((dwFlags & D3DCLEAR_TARGET) != 0 ? GL_COLOR_BUFFER_BIT : 0) |
                       ((dwFlags & D3DCLEAR_ZBUFFER) != 0 ? GL_DEPTH_BUFFER_BIT : 0));
        Mesa().glDepthMask(fDepthMask);
        // The scissor would otherwise also cut off the primitives drawn next.
        Mesa().glDisable(GL_SCISSOR_TEST);
    }

    void DrawPrimitive(const SvxTLPrimitive& primitive, const CvxDirect3DDevice& device) override
    {
        if (!MakeCurrent())
            return;
        // Done ahead of glBegin, since OpenGL does not allow binding or uploading a texture
        // between glBegin and glEnd.
        const bool fTextured = BindTexture(primitive.hTexture, device);
        constexpr struct
        {
            D3DPRIMITIVETYPE type;
            GLenum mode;
        } kModes[] = {{D3DPT_POINTLIST, GL_POINTS},
                      {D3DPT_LINELIST, GL_LINES},
                      {D3DPT_LINESTRIP, GL_LINE_STRIP},
                      {D3DPT_TRIANGLELIST, GL_TRIANGLES},
                      {D3DPT_TRIANGLEFAN, GL_TRIANGLE_FAN}};
        GLenum mode = GL_TRIANGLE_FAN;
        for (const auto& entry : kModes)
            if (entry.type == primitive.type)
                mode = entry.mode;
        Mesa().glBegin(mode);
        for (const D3DTLVERTEX& v : primitive.aVertices)
        {
            // The packed colour has alpha in its top byte, while OpenGL takes it last. Colour, fog
            // and texture coordinates must all be set before glVertex4f, which emits the vertex
            // with the current values.
            Mesa().glColor4ub(uint8_t(v.color >> 16), uint8_t(v.color >> 8), uint8_t(v.color),
                              uint8_t(v.color >> 24));
            if (m_pfnSecondaryColour != nullptr)
                m_pfnSecondaryColour(uint8_t(v.specular >> 16), uint8_t(v.specular >> 8),
                                     uint8_t(v.specular));
            // The fog factor 1 (none) to 0 (full) as the distance linear fog from 0 to 1 turns into it.
            if (m_pfnFogCoord != nullptr)
                m_pfnFogCoord(1.0f - float(v.specular >> 24) / 255.0f);
            if (fTextured)
                Mesa().glTexCoord2f(v.tu, v.tv);
            // OpenGL divides by w again, so the position is unchanged while texture coordinates
            // are interpolated in perspective. With sx 100 and rhw 0.5, w is 2 and x is passed as
            // 200, which ends at 100. An rhw of zero or less counts as w 1, which avoids the
            // division by zero.
            const float w = v.rhw > 0.0f ? 1.0f / v.rhw : 1.0f;
            Mesa().glVertex4f(v.sx * w, v.sy * w, v.sz * w, w);
        }
        Mesa().glEnd();
    }

    void EndScene() override
    {
        if (!MakeCurrent())
            return;
        const int32_t w = m_target.Width(), h = m_target.Height();
        SvxSurfaceDesc locked;
        // If the target cannot be locked, it keeps its former contents; the pbuffer is not
        // touched.
        if (m_target.Lock(nullptr, locked, 0) != DD_OK)
            return;
        const SvxPixelFormat& format = locked.ddpfPixelFormat;
        Mesa().glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reading one row at a time turns the picture upright, target row 0 coming from OpenGL row
        // h - 1, and respects a pitch wider than the row.
        if (format == SvxPixelFormat::ForDepth(32))
        {
            // The display's own 8-8-8 layout with red at bit 16 is OpenGL's BGRA: rows are read straight in.
            for (int32_t y = 0; y < h; ++y)
                Mesa().glReadPixels(0, h - 1 - y, w, 1, GL_BGRA, GL_UNSIGNED_BYTE,
                                    static_cast<uint8_t*>(locked.lpSurface) + int64_t(y) * locked.lPitch);
            m_target.Unlock(locked.lpSurface);
            return;
        }
        // Any other format goes through a buffer of four bytes a pixel and is packed pixel by
        // pixel.
        std::vector<uint8_t> ab(size_t(w) * size_t(h) * 4);
        Mesa().glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, ab.data());
        for (int32_t y = 0; y < h; ++y)
        {
            // OpenGL's rows run upwards.
            const uint8_t* pFrom = &ab[size_t(h - 1 - y) * size_t(w) * 4];
            uint8_t* pTo = static_cast<uint8_t*>(locked.lpSurface) + int64_t(y) * locked.lPitch;
            for (int32_t x = 0; x < w; ++x, pFrom += 4, pTo += format.BytesPerPixel())
                format.Write(pTo, format.Pack(SvxRGBA8{pFrom[0], pFrom[1], pFrom[2], 255}));
        }
        m_target.Unlock(locked.lpSurface);
    }

private:
    // The current context belongs to the thread, and another drawer may have replaced it since the
    // last call. Without a display the && stops before the entry table is used.
    bool MakeCurrent()
    {
        return m_display != EGL_NO_DISPLAY &&
               Mesa().eglMakeCurrent(m_display, m_surface, m_surface, m_context) == EGL_TRUE;
    }
    static void Enable(GLenum cap, uint32_t fOn)
    {
        if (fOn != 0)
            Mesa().glEnable(cap);
        else
            Mesa().glDisable(cap);
    }
    // Binds the texture of the handle, uploading its levels the first time; false for none.
    bool BindTexture(uint32_t hTexture, const CvxDirect3DDevice& device)
    {
        // Handle 0 means untextured. Texturing is then switched off, or the texture of an earlier
        // primitive would still apply.
        const CvxDirect3DTexture* pTexture = hTexture != 0 ? device.TextureOf(hTexture) : nullptr;
        if (pTexture == nullptr)
        {
            Mesa().glDisable(GL_TEXTURE_2D);
            return false;
        }
        auto it = m_textures.find(hTexture);
        if (it == m_textures.end())
        {
            GLuint uName = 0;
            Mesa().glGenTextures(1, &uName);
            Mesa().glBindTexture(GL_TEXTURE_2D, uName);
            Mesa().glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            // Walks from the base surface through the attached mipmap levels. Each lookup replaces
            // pLevel with the next smaller level, and any result but DD_OK ends the chain.
            CvxDirectDrawSurface* pLevel = &pTexture->Surface();
            for (GLint iLevel = 0; pLevel != nullptr; ++iLevel)
            {
                const std::vector<uint8_t> ab = ReadTexels(*pLevel);
                Mesa().glTexImage2D(GL_TEXTURE_2D, iLevel, GL_RGBA, pLevel->Width(), pLevel->Height(), 0,
                                    GL_RGBA, GL_UNSIGNED_BYTE, ab.data());
                // Raised with each level, so it ends at the last one uploaded. Under OpenGL's
                // default maximum, a chain that stops early would be incomplete and a mipmap
                // filter would leave the primitive untextured.
                Mesa().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, iLevel);
                if (pLevel->GetAttachedSurface(DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, &pLevel) != DD_OK)
                    pLevel = nullptr;
            }
            it = m_textures.emplace(hTexture, uName).first;
        }
        Mesa().glEnable(GL_TEXTURE_2D);
        Mesa().glBindTexture(GL_TEXTURE_2D, it->second);
        // Set at every bind, not just at upload: the render states may have changed since this
        // texture was last used.
        Mesa().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, m_iMag);
        Mesa().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, m_iMin);
        Mesa().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, m_iWrapS);
        Mesa().glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, m_iWrapT);
        return true;
    }

    // Held by reference, so the target must outlive the drawer.
    CvxDirectDrawSurface& m_target;
    // The EGL_NO_ values tell the destructor which of the three were really obtained.
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
    PFNGLFOGCOORDFPROC m_pfnFogCoord = nullptr;
    PFNGLSECONDARYCOLOR3UBPROC m_pfnSecondaryColour = nullptr;
    uint32_t m_hTexture = 0;
    // Index 0 is the alpha test state, index 1 the colour key state.
    bool m_afAlphaTest[2] = {};
    GLint m_iMag = GL_NEAREST;
    GLint m_iMin = GL_NEAREST;
    // Direct3D's default address mode: textures wrap.
    GLint m_iWrapS = GL_REPEAT;
    GLint m_iWrapT = GL_REPEAT;
    // The OpenGL texture of each handle drawn with so far.
    std::map<uint32_t, GLuint> m_textures;
};

// Returns null when Start fails; the half-built drawer is destroyed on the way out and frees what
// it had created.
std::unique_ptr<CvxTLDrawer> MakeMesaDrawer(CvxDirectDrawSurface& target)
{
    auto pDrawer = std::make_unique<CvxMesaDrawer>(target);
    if (!pDrawer->Start())
        return nullptr;
    return pDrawer;
}

} // namespace

// Returns an initialised display or EGL_NO_DISPLAY. Each drawer and MesaTLAvailable call it anew,
// which works because initialising an EGL display again simply succeeds.
EGLDisplay OpenMesaDisplay()
{
    if (!LoadMesa())
        return EGL_NO_DISPLAY;
    EGLDisplay display = EGL_NO_DISPLAY;
    auto pfnPlatform = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        Mesa().eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // The surfaceless platform comes first, as it needs no window system; the default display is
    // the fallback when the entry is absent or yields nothing.
    if (pfnPlatform != nullptr)
        display = pfnPlatform(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
        display = Mesa().eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (display == EGL_NO_DISPLAY || Mesa().eglInitialize(display, nullptr, nullptr) != EGL_TRUE)
        return EGL_NO_DISPLAY;
    return display;
}

// The EGL display of an existing X connection. Unlike OpenMesaDisplay it has no fallback, since
// another display would not belong to that connection.
EGLDisplay OpenX11Display(void* pXDisplay)
{
    if (!LoadMesa())
        return EGL_NO_DISPLAY;
    auto pfnPlatform = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        Mesa().eglGetProcAddress("eglGetPlatformDisplayEXT"));
    // A null connection is refused here because EGL would take it as a request for the default
    // display.
    if (pfnPlatform == nullptr || pXDisplay == nullptr)
        return EGL_NO_DISPLAY;
    EGLDisplay display = pfnPlatform(EGL_PLATFORM_X11_KHR, pXDisplay, nullptr);
    if (display == EGL_NO_DISPLAY || Mesa().eglInitialize(display, nullptr, nullptr) != EGL_TRUE)
        return EGL_NO_DISPLAY;
    return display;
}

// Checks the libraries, the display and a matching configuration, but creates no pbuffer or
// context, so Start can still fail after a true answer.
bool MesaTLAvailable()
{
    EGLDisplay display = OpenMesaDisplay();
    if (display == EGL_NO_DISPLAY)
        return false;
    EGLConfig config;
    EGLint cConfigs = 0;
    return Mesa().eglChooseConfig(display, kConfigAttributes, &config, 1, &cConfigs) == EGL_TRUE &&
           cConfigs > 0;
}

// Only fills in a description and calls no EGL or OpenGL, so it works whether or not the libraries
// can be loaded.
SvxTLDeviceInfo MesaTLDevice()
{
    SvxTLDeviceInfo info;
    info.guid = SvxGuid{0x4D657361, 0x474C, 0x544C, {'E', 'm', 'u', 'l', 'a', 't', 'e', 'd'}};
    info.strName = "Emulated TL device (Mesa GL)";
    info.strDescription = "Transformed vertices drawn by Mesa OpenGL";
    D3DDEVICEDESC& desc = info.emulation;
    desc.dcmColorModel = D3DCOLOR_RGB;
    // The capabilities have to agree with the drawer: perspective relies on the w restored in
    // DrawPrimitive, and NOTEQUAL is the comparison Start sets.
    desc.dpcTriCaps.dwTextureCaps = D3DPTEXTURECAPS_PERSPECTIVE;
    desc.dpcTriCaps.dwAlphaCmpCaps = D3DPCMPCAPS_NOTEQUAL;
    desc.dwDeviceRenderBitDepth = DDBD_16 | DDBD_24 | DDBD_32;
    desc.dwDeviceZBufferBitDepth = DDBD_16 | DDBD_32;
    desc.dwMinTextureWidth = desc.dwMinTextureHeight = 1;
    desc.dwMaxTextureWidth = desc.dwMaxTextureHeight = 2048;
    info.aTextureFormats = {
        SvxPixelFormat{DDPF_RGB | DDPF_ALPHAPIXELS, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}};
    // The way from the description to the drawer: calling this pointer with a target creates a
    // started CvxMesaDrawer or gives null.
    info.pfnDrawer = &MakeMesaDrawer;
    return info;
}

} // namespace Quillomere
