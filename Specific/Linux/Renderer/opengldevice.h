// The OpenGL edition of the device layer (hwrender): the operations the renderer core calls, with one
// display mode, "OpenGL".
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Renderer/devicemode.h"
#include "Renderer/facetpoint.h"

#include <EGL/egl.h>

#include <cstdint>

namespace Quillomere
{

class CvxMultiMaterial;
class CvxMultiRenderer;

class CvxHeadlessViewWindow;
class CvxHostViewWindow;

// Draws with fixed-function OpenGL into an EGL pbuffer of the window's client size, or into an EGL window
// surface when the window has a window system's window behind it. The context is current
// only while the device works: from Clear or the first polygon to EndFrame, and inside MakeCurrent's caller's
// work, Present and Resize.
class CvxMultiDevice
{
public:
    CvxMultiDevice() = default;
    CvxMultiDevice(const CvxMultiDevice&) = delete;
    CvxMultiDevice& operator=(const CvxMultiDevice&) = delete;
    virtual ~CvxMultiDevice() = default;

    // The mode is ignored: 1 ready, 0 failed (without a message).
    int32_t Initialise(CvxMultiRenderer* pRenderer, int32_t iMode);
    // Initialise's work for the window (the renderer's): display, configuration, pbuffer, context, fixed
    // state.
    int32_t Start(CvxHostViewWindow* pWindow);
    int32_t SelectMode(int32_t iMode);
    int32_t GetModeNames(CvxContiguousArray<CvxString>& astrNames) const;
    virtual int32_t Resize(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom);
    int32_t Clear(int32_t fColour);
    void SetMaterial(CvxMultiMaterial* pMaterial);
    void DrawPolygon(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fFlags, int32_t cStride);
    void SetDepthWrite(int32_t fOn);
    void SetFog(const float* pafColour, float fStart, float fLimit, int32_t iType);
    // A texture object (or, without texture binding, a display list) of the RGBA image with its mipmaps; -1
    // when none can be made.
    int64_t CreateTexture(int32_t cWidth, int32_t cHeight, const uint8_t* pPixels);
    void DeleteTexture(int64_t iTexture);
    // Makes the context current for work outside a frame (the renderer's material building).
    void MakeCurrent();
    void EndFrame();
    int32_t Present(uint32_t uFlags);
    virtual void RealizePalette(int32_t fActive);
    virtual void SystemPaletteChanged();
    virtual int32_t DisplayModeChanged();
    int32_t Shutdown();

    int32_t fOk() const noexcept { return m_fOk; }
    // Why the last start returned 0 (the display, the configuration, the pbuffer or the context), for the
    // renderer's start failure; empty after a start that succeeded.
    const char* pszStartFailure() const noexcept { return m_pszStartFailure; }
    // The polygon flags last applied to OpenGL state.
    uint32_t StateCache() const noexcept { return m_fStateCache; }
    // Whether textures are bound as texture objects (GL 1.1 and later) rather than display lists.
    int32_t fTextureBinding() const noexcept { return m_fTextureBinding; }

private:
    // The context current for the device's work (when it is not already), and released again.
    void Hold();
    void Release();
    // Notes why the start failed; 0, what the start then returns.
    int32_t StartFailed(const char* pszCause) noexcept;
    void ApplyState(uint32_t fFlags);
    // Binds the current map's texture when it is not bound; the flags with its blending and alpha test, or
    // without texturing when there is no texture.
    uint32_t BindMap(uint32_t fFlags);
    void DrawPrimitive(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fFlags, bool fSpecular);
    void DestroyContext();
    void DrawLogo();
    void ShowInHeadlessWindow(CvxHeadlessViewWindow& window) const;

    CvxMultiRenderer* m_pRenderer = nullptr;
    CvxHostViewWindow* m_pWindow = nullptr;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLConfig m_config = nullptr;
    EGLSurface m_surface = EGL_NO_SURFACE;
    EGLContext m_context = EGL_NO_CONTEXT;
    int32_t m_cWidth = 0;
    int32_t m_cHeight = 0;
    // 1 when the surface is the window system's window (SvxNativeWindow), 0 for the pbuffer.
    int32_t m_fNativeWindow = 0;
    int32_t m_fDepthClean = 0;
    int32_t m_fHeld = 0;
    int32_t m_fOk = 0;
    const char* m_pszStartFailure = "";
    CvxMultiMaterial* m_pMaterial = nullptr;
    int64_t m_iBoundTexture = -1;
    uint32_t m_fStateCache = 0;
    int32_t m_fTextureBinding = 0;
    // The wrap mode of a texture that does not repeat (GL_CLAMP_TO_EDGE from OpenGL 1.2 on).
    int32_t m_iClampMode = 0x2900; // GL_CLAMP
    float m_afFogColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    int32_t m_iFogMode = 0;
    float m_fFogEnd = 0.0f;
    float m_fFogStart = 0.0f;
};

} // namespace Quillomere
