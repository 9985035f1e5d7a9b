// The DirectDraw edition of the device layer (blitrender): the mode table, DirectDraw and its surfaces, the
// clipper, the 8-bit palette and its remap, clearing, presenting with the logo, lost surfaces, display mode
// changes, the fog table, and the span table of the software rasteriser that draws into the back buffer.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/ustring.h"
#include "Platform/pixelformat.h"
#include "Renderer/devicemode.h"
#include "Renderer/facetpoint.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Quillomere
{

class CvxDeviceContext;
class CvxDirect3D;
class CvxDirect3DDevice;
class CvxDirect3DMaterial;
class CvxDirect3DViewport;
class CvxDirectDraw;
class CvxDirectDrawClipper;
class CvxDirectDrawSurface;
class CvxHostViewWindow;
class CvxMultiDevice;
class CvxMultiMap;
class CvxMultiMaterial;
class CvxMultiRenderer;
class CvxPalette;
class CvxPlatformLibrary;
struct SvxRasterState;

// A span routine draws the current span of the device's scan state; a pixel writer stores one colour.
using PvxSpanRoutine = void (*)(CvxMultiDevice& device);
using PvxPixelWriter = void (*)(CvxMultiDevice& device, uint8_t* pPixel, int32_t r, int32_t g, int32_t b);

class CvxMultiDevice
{
public:
    static constexpr int32_t kMaxModes = 10;
    static constexpr int32_t kMinSurfaceSide = 50;
    static constexpr int32_t kSpanEntries = 17;
    static constexpr int32_t kFogEntries = 65536;
    static constexpr int32_t kLogoX = 3;
    static constexpr int32_t kLogoBottomMargin = 16;

    CvxMultiDevice();
    CvxMultiDevice(const CvxMultiDevice&) = delete;
    CvxMultiDevice& operator=(const CvxMultiDevice&) = delete;
    // Gives back whatever is still held, without calling back into the renderer.
    virtual ~CvxMultiDevice();

    // Loads "DDRAW.DLL", fills the mode table, creates the surfaces of the client size for the mode; 1 ready,
    // 0 failed (after a "-- " line, unless the library or one of its entries is missing).
    int32_t Initialise(CvxMultiRenderer* pRenderer, int32_t iMode);
    // Another mode number recreates the surfaces at the current size; the ok flag.
    int32_t SelectMode(int32_t iMode);
    // The names of the modes in mode order; their count (0 and the array left alone while not ok).
    int32_t GetModeNames(CvxContiguousArray<CvxString>& astrNames) const;
    // New surfaces of the new client size; a width or height of 0 or less changes nothing. The ok flag.
    virtual int32_t Resize(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom);
    // The colour buffer to pixel value 0 when asked, the depth buffer whenever it holds depth; 0 when a
    // DirectDraw fill failed, else 1.
    int32_t Clear(int32_t fColour);
    void SetMaterial(CvxMultiMaterial* pMaterial);
    // One polygon of the software path.
    void DrawPolygon(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fFlags, int32_t cStride);
    // One polygon of the Direct3D path.
    void DrawPolygonDirect3D(int32_t cVertices, const D3DTLVERTEX* pVertices, uint32_t fFlags);
    void SetDepthWrite(int32_t fOn);
    // The eye distance of a depth value d is K1 / (d + K2); the renderer's camera set-up gives them.
    void SetDepthConstants(float fK1, float fK2);
    // The fog colour (three floats 0 to 1, or null to keep it) and the fog table for start, limit and type.
    void SetFog(const float* pafColour, float fStart, float fLimit, int32_t iType);
    void EndFrame();
    // Copies the last frame into the window (with the logo first for internal flag 0x20); the ok flag.
    int32_t Present(uint32_t uFlags);
    virtual void RealizePalette(int32_t fActive);
    virtual void SystemPaletteChanged();
    // The display's bits per pixel; a changed depth makes the next Present restart the device.
    virtual int32_t DisplayModeChanged();
    // Releases everything and unloads the library; 1.
    int32_t Shutdown();

    // ---- what the renderer and the rasteriser read ------------------------------------------------------
    int32_t fOk() const noexcept { return m_fOk; }
    // Why Initialise returned 0, for the renderer's start failure.
    const char* pszStartFailure() const noexcept
    {
        return "the DirectDraw device cannot start in the window";
    }
    int32_t iRequestedMode() const noexcept { return m_iRequestedMode; }
    int32_t iCurrentMode() const noexcept { return m_iCurrentMode; }
    int32_t cModes() const noexcept { return m_cModes; }
    const SvxDeviceMode& Mode(int32_t i) const noexcept { return m_aModes[i]; }
    // The flags of the current mode; 0 when there is no mode.
    uint32_t CurrentModeFlags() const noexcept;
    const SvxDeviceMode& CurrentMode() const noexcept { return m_aModes[m_iCurrentMode]; }
    int32_t Width() const noexcept { return m_cWidth; }
    int32_t Height() const noexcept { return m_cHeight; }
    const SvxRect& ScreenRect() const noexcept { return m_rcScreen; }
    int32_t ColourDepth() const noexcept { return m_iColourDepth; }
    CvxDirectDrawSurface* BackSurface() const noexcept { return m_pBack; }
    int32_t fBackInVideoMemory() const noexcept { return m_fBackInVideo; }
    uint8_t* SurfaceMemory() const noexcept { return m_pSurfaceMemory; }
    int32_t Pitch() const noexcept { return m_lPitch; }
    const SvxPixelFormat& PixelFormat() const noexcept { return m_format; }
    const uint16_t* DepthBuffer() const noexcept { return m_pDepth.get(); }
    int32_t fDepthClean() const noexcept { return m_fDepthClean; }
    float K1() const noexcept { return m_fK1; }
    float K2() const noexcept { return m_fK2; }
    // 0 other, 1 5-5-5, 2 5-6-5, 3 8-8-8 with red at bit 16, 4 8-8-8 with red at bit 0.
    int32_t PixelLayout() const noexcept { return m_iPixelLayout; }
    int32_t Shift(int32_t iChannel) const noexcept { return m_aiShift[iChannel]; }
    int32_t Loss(int32_t iChannel) const noexcept { return m_aiLoss[iChannel]; }
    int32_t Maximum(int32_t iChannel) const noexcept { return m_aiMaximum[iChannel]; }
    int32_t fPaletteIndexed() const noexcept { return m_fPaletteIndexed; }
    const SvxPaletteEntry& PaletteEntry(int32_t i) const noexcept { return m_aPalette[i & 0xFF]; }
    int32_t Remap(int32_t i) const noexcept { return m_aiRemap[i & 0xFF]; }
    // The pixel values of the logo's colours 1 and 2 (palette entries before the remap on 8-bit surfaces).
    uint32_t LogoColour(int32_t i) const noexcept { return m_auLogo[i == 2 ? 1 : 0]; }
    int32_t FogAmount(int32_t i) const noexcept { return m_paiFog[i & (kFogEntries - 1)]; }
    const int32_t* FogColour() const noexcept { return m_aiFogColour; }
    int32_t FogType() const noexcept { return m_iFogType; }
    PvxSpanRoutine Span(int32_t i) const noexcept { return m_apfnSpans[i]; }
    PvxPixelWriter PixelWriter() const noexcept { return m_pfnWriter; }
    CvxMultiMaterial* CurrentMaterial() const noexcept { return m_pMaterial; }
    CvxMultiMap* CurrentMap() const noexcept { return m_pMap; }
    int32_t fFrameOpen() const noexcept { return m_fFrameOpen; }
    int32_t fReinitialise() const noexcept { return m_fReinitialise; }
    int32_t ProcessorInfo() const noexcept { return m_iProcessor; }
    // The renderer whose lighting per-pixel lighting calls; null before Initialise.
    CvxMultiRenderer* Renderer() const noexcept { return m_pRenderer; }
    // The rasteriser's tables, edges, scan and per-pixel state: each device draws on its own.
    SvxRasterState& Raster() noexcept { return *m_pRaster; }

    // ---- the Direct3D path ------------------------------------------------------------------------------
    CvxDirect3DDevice* Direct3DDevice() const noexcept { return m_pD3DDevice; }
    CvxDirectDrawSurface* DepthSurface() const noexcept { return m_pDepthSurface; }
    const SvxPixelFormat& TextureFormat() const noexcept { return m_textureFormat; }
    int32_t fAlphaTestUsable() const noexcept { return m_fAlphaTest; }
    // The map's Direct3D handle, loading its texture (evicting others' when memory runs out); 0 for none.
    uint32_t LoadTexture(CvxMultiMap& map);
    // The handle of a map whose image changed no longer stands for it.
    void ForgetTexture(uint32_t hTexture) noexcept;
    // One level's texels into a palette-indexed level of pitch lPitch: entries in order of first appearance
    // from 1 (0 black, for alpha below 128), or the colour cube when 255 entries do not suffice.
    static void QuantiseTexture(const uint8_t* pTexels, int32_t cWidth, int32_t cHeight, uint8_t* pOut,
                                int32_t lPitch, SvxPaletteEntry* pPalette);

private:
    // The creation for the requested mode, then, when that was not already a DirectDraw mode, for mode 1.
    int32_t CreateSurfaces(int32_t cWidth, int32_t cHeight);
    int32_t CreateSurfacesFor(int32_t cWidth, int32_t cHeight, int32_t iMode);
    int32_t CreateBackSurface(int32_t cWidth, int32_t cHeight);
    // Prints the line, releases the surfaces and ends the creation with 0.
    int32_t FailCreation(const char* pszMessage);
    void SetupChannels();
    void SetupPalette();
    void SetupLogoColours();
    void DrawLogo(int32_t x, int32_t y);
    // Ends the frame; lets the renderer give back its device textures when fRenderer is set.
    void ReleaseSurfaces(bool fRenderer = true);
    void ReleaseLibrary();
    void SetScreenRect();
    void SetIdentityRemap();
    void BuildFogTable(float fStart, float fLimit, int32_t iType);
    // The Direct3D devices of the display into mode records 2 to 9.
    void EnumerateDirect3D();
    // The Direct3D step of a surface creation: depth surface, device, texture format, viewport; 0 failed.
    int32_t CreateDirect3D();
    int32_t ChooseTextureFormat();
    int32_t CreateViewport();
    void ReleaseDirect3D();
    // The render states of the flag bits that changed since the cached ones.
    void ApplyStates(uint32_t fFlags);
    uint32_t CreateTexture(CvxMultiMap& map);
    int32_t CreateSystemTexture(CvxMultiMap& map);
    int32_t FillLevel(CvxDirectDrawSurface& level, const CvxMultiMap& map, int32_t iLevel);
    // The software rasteriser's polygon set-up, which hands the polygon's spans to the span table.
    void RasterisePolygon(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fFlags, int32_t cStride);

    CvxMultiRenderer* m_pRenderer = nullptr;
    CvxHostViewWindow* m_pWindow = nullptr;
    CvxDeviceContext* m_pDC = nullptr;
    SvxRect m_rcScreen;
    int32_t m_fReinitialise = 0;
    CvxPlatformLibrary* m_pLibrary = nullptr;
    int32_t m_iRequestedMode = 0;
    int32_t m_iCurrentMode = 0;
    int32_t m_fBusy = 0;
    CvxDirectDraw* m_pDirectDraw = nullptr;
    CvxDirectDrawSurface* m_pFront = nullptr;
    CvxDirectDrawSurface* m_pBack = nullptr;
    CvxDirectDrawClipper* m_pClipper = nullptr;
    int32_t m_fBackInVideo = 0;
    int32_t m_fFrameOpen = 0;
    int32_t m_cWidth = 0;
    int32_t m_cHeight = 0;
    int32_t m_iColourDepth = 0;
    uint8_t* m_pSurfaceMemory = nullptr;
    int32_t m_lPitch = 0;
    SvxPixelFormat m_format;
    float m_fK1 = 0.0f;
    float m_fK2 = 0.0f;
    std::unique_ptr<uint16_t[]> m_pDepth;
    int32_t m_fDepthClean = 1;
    int32_t m_iPixelLayout = 0;
    int32_t m_aiShift[3] = {};
    int32_t m_aiLoss[3] = {};
    int32_t m_aiMaximum[3] = {};
    int32_t m_fOk = 0;
    int32_t m_iProcessor = 0;
    CvxMultiMaterial* m_pMaterial = nullptr;
    CvxMultiMap* m_pMap = nullptr;
    // kFogEntries amounts, 0 (none) to 255 (full fog), by quantised depth.
    std::unique_ptr<int32_t[]> m_paiFog;
    // The fog table holds zeros only, so a limit of 0 need not fill it again.
    bool m_fFogZero = true;
    int32_t m_aiFogColour[3] = {};
    int32_t m_iFogType = -1;
    float m_fFogStart = 0.0f;
    float m_fFogLimit = 0.0f;
    int32_t m_fPaletteIndexed = 0;
    int32_t m_fBackgroundPalette = 0;
    CvxPalette* m_pPalette = nullptr;
    CvxPalette* m_pPreviousPalette = nullptr;
    SvxPaletteEntry m_aPalette[kPaletteSize];
    int32_t m_aiRemap[kPaletteSize] = {};
    uint32_t m_auLogo[2] = {};
    std::unique_ptr<SvxRasterState> m_pRaster;
    PvxSpanRoutine m_apfnSpans[kSpanEntries] = {};
    PvxPixelWriter m_pfnWriter = nullptr;
    // Records 0 and 1 are the two DirectDraw modes drawn by the software rasteriser. Each device keeps its
    // own table, so a new view never empties another's.
    SvxDeviceMode m_aModes[kMaxModes];
    int32_t m_cModes = 0;
    // The Direct3D path: the Direct3D object (while DirectDraw is loaded) and, in Direct3D modes, the device,
    // its depth surface, viewport, the background and working materials, the texture format and the caches of
    // the last texture handle and polygon flags given to the device.
    CvxDirect3D* m_pDirect3D = nullptr;
    CvxDirect3DDevice* m_pD3DDevice = nullptr;
    CvxDirectDrawSurface* m_pDepthSurface = nullptr;
    CvxDirect3DViewport* m_pViewport = nullptr;
    CvxDirect3DMaterial* m_apD3DMaterials[2] = {};
    uint32_t m_ahD3DMaterials[2] = {};
    SvxPixelFormat m_textureFormat;
    int32_t m_fAlphaTest = 0;
    uint32_t m_hLastTexture = 0;
    uint32_t m_fLastStates = 0;
    // The fogged copy of a polygon's vertices, kept to save an allocation per polygon.
    std::vector<D3DTLVERTEX> m_aFogged;
};

// The software rasteriser's general routines, which every span-table entry and the pixel writer start with.
void SpanGeneral(CvxMultiDevice& device);
void WritePixelGeneral(CvxMultiDevice& device, uint8_t* pPixel, int32_t r, int32_t g, int32_t b);

} // namespace Quillomere
