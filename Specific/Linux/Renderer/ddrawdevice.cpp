// The DirectDraw edition of the device layer: start-up, the surfaces with their fallback, the pixel layout,
// clearing, presenting, lost surfaces, display mode changes, and shut-down.
#include "Renderer/ddrawdevice.h"

#include "Core/model/core.h"
#include "Platform/d3d.h"
#include "Platform/ddraw.h"
#include "Platform/display.h"
#include "Platform/viewwindow.h"
#include "Renderer/logo.h"
#include "Renderer/materials.h"
#include "Renderer/multirend.h"
#include "Renderer/raster.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace Quillomere
{

CvxMultiDevice::CvxMultiDevice() : m_paiFog(new int32_t[kFogEntries]()), m_pRaster(new SvxRasterState)
{
    SetIdentityRemap();
}

CvxMultiDevice::~CvxMultiDevice()
{
    ReleaseSurfaces(false);
    ReleaseLibrary();
}

// ---- start-up and shut-down -------------------------------------------------------------------------------

int32_t CvxMultiDevice::Initialise(CvxMultiRenderer* pRenderer, int32_t iMode)
{
    if (pRenderer == nullptr)
        return 0;
    m_pRenderer = pRenderer;
    m_pWindow = pRenderer->pWindow();
    m_pDC = pRenderer->pDC();
    m_iProcessor = pRenderer->ProcessorInfo();
    m_fBackgroundPalette = pRenderer->fBackgroundPalette();
    m_fFrameOpen = 0;
    m_fBusy = 0;
    m_fReinitialise = 0;
    m_cModes = 0;
    m_iRequestedMode = iMode;
    if (m_pWindow == nullptr || m_pDC == nullptr)
        return 0;

    // A machine without the library, or with one that lacks an entry, has no DirectDraw: nothing is said.
    m_pLibrary = CvxPlatformLibrary::Load(m_pWindow->Display(), "DDRAW.DLL");
    void* pCreate = m_pLibrary != nullptr ? m_pLibrary->GetProcAddress("DirectDrawCreate") : nullptr;
    void* pEnumerate = m_pLibrary != nullptr ? m_pLibrary->GetProcAddress("DirectDrawEnumerateA") : nullptr;
    if (pCreate == nullptr || pEnumerate == nullptr)
    {
        ReleaseLibrary();
        return 0;
    }
    if (reinterpret_cast<PvxDirectDrawCreate>(pCreate)(&m_pWindow->Display(), &m_pDirectDraw, nullptr) !=
        DD_OK)
    {
        CvxCore::Diagnostic(CvxString("-- DirectDraw creation failed."));
        return 0;
    }
    SetMode(m_aModes[0], "Auto detect (DirectDraw)", kModeSoftware);
    SetMode(m_aModes[1], "DirectDraw", kModeSoftware);
    m_cModes = 2;
    m_iColourDepth = m_pDC->GetDeviceCaps(BITSPIXEL);
    if (m_iColourDepth != 8 && m_pDirectDraw->QueryDirect3D(&m_pDirect3D) == DD_OK)
        EnumerateDirect3D();
    if (m_pDirectDraw->SetCooperativeLevel(nullptr, DDSCL_NORMAL) != DD_OK)
    {
        CvxCore::Diagnostic(CvxString("-- DirectDraw set cooperative level failed."));
        return 0;
    }
    const SvxRect rcClient = m_pWindow->ClientRect();
    if (CreateSurfaces(rcClient.Width(), rcClient.Height()) == 0)
        return 0;
    SetScreenRect();
    m_fOk = 1;
    return 1;
}

int32_t CvxMultiDevice::Shutdown()
{
    ReleaseSurfaces();
    ReleaseLibrary();
    m_fBusy = 0;
    return 1;
}

void CvxMultiDevice::ReleaseLibrary()
{
    if (m_pDirect3D != nullptr)
        m_pDirect3D->Release();
    m_pDirect3D = nullptr;
    if (m_pDirectDraw != nullptr)
        m_pDirectDraw->Release();
    m_pDirectDraw = nullptr;
    if (m_pLibrary != nullptr)
        m_pLibrary->Free();
    m_pLibrary = nullptr;
}

void CvxMultiDevice::SetScreenRect()
{
    const SvxPoint ptOrigin = m_pWindow->ClientToScreen(SvxPoint{0, 0});
    m_rcScreen = SvxRect{ptOrigin.x, ptOrigin.y, ptOrigin.x + m_cWidth, ptOrigin.y + m_cHeight};
}

uint32_t CvxMultiDevice::CurrentModeFlags() const noexcept
{
    return m_iCurrentMode >= 0 && m_iCurrentMode < m_cModes ? m_aModes[m_iCurrentMode].fFlags : 0;
}

int32_t CvxMultiDevice::GetModeNames(CvxContiguousArray<CvxString>& astrNames) const
{
    return m_fOk != 0 ? ModeNames(m_aModes, m_cModes, astrNames) : 0;
}

// ---- surfaces ---------------------------------------------------------------------------------------------

int32_t CvxMultiDevice::CreateSurfaces(int32_t cWidth, int32_t cHeight)
{
    if (CreateSurfacesFor(cWidth, cHeight, m_iRequestedMode) != 0)
        return 1;
    // Modes 0 and 1 are the same DirectDraw mode: trying again could only repeat the failure and its line.
    if ((CurrentModeFlags() & kModeSoftware) != 0 || m_fBusy != 0)
        return 0;
    return CreateSurfacesFor(cWidth, cHeight, 1);
}

int32_t CvxMultiDevice::FailCreation(const char* pszMessage)
{
    if (pszMessage != nullptr)
        CvxCore::Diagnostic(CvxString(pszMessage));
    ReleaseSurfaces();
    m_fBusy = 0;
    return 0;
}

int32_t CvxMultiDevice::CreateSurfacesFor(int32_t cWidth, int32_t cHeight, int32_t iMode)
{
    if (m_fBusy != 0)
        return 0;
    m_fBusy = 1;
    m_fOk = 0;
    ReleaseSurfaces();
    if (m_pDirectDraw == nullptr)
        return FailCreation(nullptr);
    m_iCurrentMode = iMode >= 0 && iMode < m_cModes ? iMode : 0;
    m_cWidth = std::max(cWidth, 0);
    m_cHeight = std::max(cHeight, 0);

    SvxSurfaceDesc front;
    front.dwFlags = DDSD_CAPS;
    front.ddsCaps = DDSCAPS_PRIMARYSURFACE;
    if (m_pDirectDraw->CreateSurface(front, &m_pFront, nullptr) != DD_OK)
        return FailCreation("-- DirectDraw front buffer creation failed.");
    if (CreateBackSurface(std::max(m_cWidth, kMinSurfaceSide), std::max(m_cHeight, kMinSurfaceSide)) != DD_OK)
        return FailCreation("-- DirectDraw back buffer creation failed.");
    SvxSurfaceDesc back;
    if (m_pBack->GetSurfaceDesc(back) != DD_OK)
        return FailCreation("-- Failed to get surface description for back buffer.");
    m_fBackInVideo = (back.ddsCaps & DDSCAPS_VIDEOMEMORY) != 0 ? 1 : 0;
    if (m_pDirectDraw->CreateClipper(0, &m_pClipper, nullptr) != DD_OK)
        return FailCreation("-- DirectDraw Clipper creation failed.");
    if (m_pClipper->SetHWnd(0, m_pWindow) != DD_OK)
        return FailCreation("-- DirectDraw attaching Clipper to window failed.");
    if (m_pFront->SetClipper(m_pClipper) != DD_OK)
        return FailCreation("-- DirectDraw attaching Clipper to front buffer failed.");

    // The rasteriser writes through this address for the life of the surfaces, without locking again.
    SvxSurfaceDesc locked;
    if (m_pBack->Lock(nullptr, locked, 0) != DD_OK)
        return FailCreation(nullptr);
    m_lPitch = locked.lPitch;
    m_pSurfaceMemory = static_cast<uint8_t*>(locked.lpSurface);
    m_format = locked.ddpfPixelFormat;
    m_pBack->Unlock(locked.lpSurface);
    m_fPaletteIndexed = m_format.IsPaletteIndexed() ? 1 : 0;

    SetupChannels();
    if (m_fPaletteIndexed != 0)
        SetupPalette();
    SetupRasterTables(*this, *m_pRaster, m_apfnSpans, m_pfnWriter);
    SetupLogoColours();

    // A Direct3D mode's failures say nothing: the fallback to mode 1 follows.
    if ((CurrentModeFlags() & kModeDirect3D) != 0 && CreateDirect3D() == 0)
        return FailCreation(nullptr);
    if ((CurrentModeFlags() & kModeSoftware) != 0)
    {
        m_pDepth.reset(new (std::nothrow) uint16_t[size_t(m_cWidth) * m_cHeight]);
        if (m_pDepth == nullptr)
            return FailCreation(nullptr);
    }

    m_fDepthClean = 0;
    Clear(1);
    m_fOk = 1;
    m_fBusy = 0;
    return 1;
}

int32_t CvxMultiDevice::CreateBackSurface(int32_t cWidth, int32_t cHeight)
{
    SvxSurfaceDesc desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = cWidth;
    desc.dwHeight = cHeight;
    if ((CurrentModeFlags() & (kModeDirect3D | kModeHardware)) == (kModeDirect3D | kModeHardware))
    {
        desc.ddsCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
        if (m_pDirectDraw->CreateSurface(desc, &m_pBack, nullptr) == DD_OK)
            return DD_OK;
        m_iCurrentMode = 1;
    }
    const uint32_t u3D = CurrentModeFlags() == kModeDirect3D ? DDSCAPS_3DDEVICE : 0;
    for (const uint32_t uMemory : {DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM, DDSCAPS_SYSTEMMEMORY})
    {
        desc.ddsCaps = DDSCAPS_OFFSCREENPLAIN | uMemory | u3D;
        if (m_pDirectDraw->CreateSurface(desc, &m_pBack, nullptr) == DD_OK)
            return DD_OK;
    }
    return DDERR_GENERIC;
}

void CvxMultiDevice::SetupChannels()
{
    const uint32_t auMask[3] = {m_format.dwRBitMask, m_format.dwGBitMask, m_format.dwBBitMask};
    const bool fAllMasks = auMask[0] != 0 && auMask[1] != 0 && auMask[2] != 0;
    for (int32_t c = 0; c < 3; ++c)
    {
        m_aiShift[c] = fAllMasks ? std::countr_zero(auMask[c]) : 0;
        m_aiMaximum[c] = fAllMasks ? static_cast<int32_t>(auMask[c] >> m_aiShift[c]) : 255;
        m_aiLoss[c] = fAllMasks ? 8 - std::popcount(auMask[c]) : 0;
    }
    struct SvxLayout
    {
        int32_t iLayout;
        int32_t aiShift[3];
        int32_t aiLoss[3];
    };
    constexpr SvxLayout kLayouts[] = {
        {1, {10, 5, 0}, {3, 3, 3}},
        {2, {11, 5, 0}, {3, 2, 3}},
        {3, {16, 8, 0}, {0, 0, 0}},
        {4, {0, 8, 16}, {0, 0, 0}},
    };
    m_iPixelLayout = 0;
    for (const SvxLayout& layout : kLayouts)
        if (std::equal(m_aiShift, m_aiShift + 3, layout.aiShift) &&
            std::equal(m_aiLoss, m_aiLoss + 3, layout.aiLoss))
            m_iPixelLayout = layout.iLayout;
}

void CvxMultiDevice::SetupLogoColours()
{
    if (m_fPaletteIndexed != 0)
    {
        // Cube entries: black, and full red (10 + 36 x 5).
        m_auLogo[0] = 10;
        m_auLogo[1] = 190;
        return;
    }
    m_auLogo[0] = 0;
    m_auLogo[1] = static_cast<uint32_t>(m_aiMaximum[0]) << m_aiShift[0];
}

// Surfaces, clipper and palette go; the library and the DirectDraw object stay.
void CvxMultiDevice::ReleaseSurfaces(bool fRenderer)
{
    EndFrame();
    if (fRenderer && m_pRenderer != nullptr)
        m_pRenderer->ReleaseDeviceTextures();
    ReleaseDirect3D();
    for (CvxDirectDrawSurface** ppSurface : {&m_pFront, &m_pBack})
    {
        if (*ppSurface != nullptr)
            (*ppSurface)->Release();
        *ppSurface = nullptr;
    }
    if (m_pClipper != nullptr)
        m_pClipper->Release();
    m_pClipper = nullptr;
    m_pDepth.reset();
    m_pSurfaceMemory = nullptr;
    m_lPitch = 0;
    if (m_pPalette != nullptr)
    {
        if (m_pDC != nullptr)
            m_pDC->SelectPalette(m_pPreviousPalette, m_fBackgroundPalette);
        delete m_pPalette;
    }
    m_pPalette = nullptr;
    m_pPreviousPalette = nullptr;
    m_fPaletteIndexed = 0;
    m_fFogStart = 0.0f;
    m_fFogLimit = 0.0f;
    m_iFogType = -1;
    m_fOk = 0;
}

// ---- the operations of a frame ----------------------------------------------------------------------------

int32_t CvxMultiDevice::SelectMode(int32_t iMode)
{
    if (iMode != m_iRequestedMode)
    {
        m_iRequestedMode = iMode;
        CreateSurfaces(m_cWidth, m_cHeight);
    }
    return m_fOk;
}

int32_t CvxMultiDevice::Resize(int32_t iLeft, int32_t iTop, int32_t iRight, int32_t iBottom)
{
    const int64_t cWidth = int64_t(iRight) - iLeft;
    const int64_t cHeight = int64_t(iBottom) - iTop;
    if (cWidth <= 0 || cHeight <= 0 || m_pWindow == nullptr)
        return m_fOk;
    const int32_t cMax = CvxDirectDraw::kMaxSide;
    CreateSurfaces(static_cast<int32_t>(std::min<int64_t>(cWidth, cMax + 1)),
                   static_cast<int32_t>(std::min<int64_t>(cHeight, cMax + 1)));
    SetScreenRect();
    return m_fOk;
}

int32_t CvxMultiDevice::Clear(int32_t fColour)
{
    if ((CurrentModeFlags() & kModeDirect3D) != 0)
    {
        uint32_t dwFlags = m_pBack != nullptr && fColour != 0 ? D3DCLEAR_TARGET : 0;
        if (m_pDepthSurface != nullptr && m_fDepthClean == 0)
        {
            dwFlags |= D3DCLEAR_ZBUFFER;
            m_fDepthClean = 1;
        }
        const SvxRect rcInclusive{0, 0, m_cWidth - 1, m_cHeight - 1};
        if (m_pViewport != nullptr && dwFlags != 0)
            m_pViewport->Clear(1, &rcInclusive, dwFlags);
        return 1;
    }
    if (m_pBack != nullptr && fColour != 0)
    {
        if (m_fBackInVideo != 0)
        {
            SvxSurfaceDesc desc;
            if (m_pBack->GetSurfaceDesc(desc) != DD_OK)
                return 0;
            const SvxRect rcWhole{0, 0, desc.dwWidth, desc.dwHeight};
            SvxBltFX fx;
            fx.dwFillColor = 0;
            if (m_pBack->Blt(&rcWhole, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx) != DD_OK)
                return 0;
        }
        else if (m_pSurfaceMemory != nullptr)
            std::memset(m_pSurfaceMemory, 0, size_t(m_cHeight) * m_lPitch);
    }
    if (m_pDepth != nullptr && m_fDepthClean == 0)
    {
        std::memset(m_pDepth.get(), 0, size_t(m_cWidth) * m_cHeight * sizeof(uint16_t));
        m_fDepthClean = 1;
    }
    return 1;
}

void CvxMultiDevice::SetMaterial(CvxMultiMaterial* pMaterial)
{
    m_pMaterial = pMaterial;
    m_pMap = pMaterial != nullptr ? pMaterial->pMap : nullptr;
}

void CvxMultiDevice::DrawPolygon(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fFlags,
                                 int32_t cStride)
{
    if (m_fOk == 0 || m_pSurfaceMemory == nullptr || cPoints <= 0 || pPoints == nullptr)
        return;
    m_fFrameOpen = 1;
    if ((fFlags & 0x1) != 0)
        m_fDepthClean = 0;
    RasterisePolygon(cPoints, pPoints, fFlags, cStride);
}

void CvxMultiDevice::SetDepthWrite(int32_t fOn)
{
    if (m_pD3DDevice != nullptr)
        m_pD3DDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, fOn != 0 ? 1 : 0);
}

void CvxMultiDevice::SetDepthConstants(float fK1, float fK2)
{
    m_fK1 = fK1;
    m_fK2 = fK2;
}

void CvxMultiDevice::EndFrame()
{
    if (m_pD3DDevice != nullptr && m_fFrameOpen != 0)
        m_pD3DDevice->EndScene();
    m_fFrameOpen = 0;
}

int32_t CvxMultiDevice::Present(uint32_t uFlags)
{
    if (m_fFrameOpen != 0)
        return m_fOk;
    if (m_fReinitialise != 0)
    {
        // The display changed its colour depth: the device starts again, and this paint shows nothing.
        CvxMultiRenderer* pRenderer = m_pRenderer;
        const int32_t iMode = m_iRequestedMode;
        Shutdown();
        Initialise(pRenderer, iMode);
        return m_fOk;
    }
    if (m_pFront == nullptr || m_pBack == nullptr)
        return m_fOk;
    if ((uFlags & RenderFlags::kLogo) != 0)
        DrawLogo(kLogoX, m_cHeight - kLogoBottomMargin);
    const SvxRect rcSource{0, 0, m_cWidth, m_cHeight};
    if (m_pFront->Blt(&m_rcScreen, m_pBack, &rcSource, DDBLT_WAIT, nullptr) == DDERR_SURFACELOST)
    {
        // The frame is not shown again; the next one is drawn into the restored buffer.
        m_pFront->Restore();
        m_pBack->Restore();
    }
    return m_fOk;
}

void CvxMultiDevice::DrawLogo(int32_t x, int32_t y)
{
    SvxSurfaceDesc locked;
    if (m_pBack->Lock(nullptr, locked, 0) != DD_OK)
        return;
    const int32_t cBits = locked.ddpfPixelFormat.dwRGBBitCount;
    auto* pMemory = static_cast<uint8_t*>(locked.lpSurface);
    const uint8_t* pLogo = LogoPixels();
    if (cBits == 8 || cBits == 16 || cBits == 24 || cBits == 32)
        for (int32_t yLogo = std::max(0, -y); yLogo < kLogoHeight && y + yLogo < m_cHeight; ++yLogo)
            for (int32_t xLogo = std::max(0, -x); xLogo < kLogoWidth && x + xLogo < m_cWidth; ++xLogo)
            {
                const uint8_t uColour = pLogo[yLogo * kLogoWidth + xLogo];
                if (uColour == 0)
                    continue;
                uint32_t uPixel = LogoColour(uColour);
                if (cBits == 8)
                    uPixel = static_cast<uint32_t>(m_aiRemap[uPixel & 0xFF]);
                uint8_t* p = pMemory + int64_t(y + yLogo) * locked.lPitch + int64_t(x + xLogo) * (cBits / 8);
                for (int32_t i = 0; i < cBits / 8; ++i, uPixel >>= 8)
                    p[i] = static_cast<uint8_t>(uPixel);
            }
    m_pBack->Unlock(locked.lpSurface);
}

int32_t CvxMultiDevice::DisplayModeChanged()
{
    const int32_t cBits = m_pDC != nullptr ? m_pDC->GetDeviceCaps(BITSPIXEL) : 0;
    if (cBits != m_iColourDepth)
        m_fReinitialise = 1;
    return cBits;
}

} // namespace Quillomere
