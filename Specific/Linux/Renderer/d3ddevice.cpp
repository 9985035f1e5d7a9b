// The Direct3D path of the DirectDraw device: the TL devices in the mode table, the Direct3D step of surface
// creation (depth surface, device, texture format, viewport, materials, fixed states), clearing, and the
// polygons handed over as TL vertices with their render states.
#include "Core/model/core.h"
#include "Platform/d3d.h"
#include "Platform/ddraw.h"
#include "Renderer/ddrawdevice.h"
#include "Renderer/materials.h"
#include "Renderer/multirend.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Quillomere
{

namespace
{

// Polygon flags the Direct3D path reads.
constexpr uint32_t kDepth = 0x1;
constexpr uint32_t kColourVaries = 0x2;
constexpr uint32_t kBlending = 0x4;
constexpr uint32_t kTextured = 0x8;
constexpr uint32_t kAlphaTest = 0x10;
constexpr uint32_t kPoints = 0x100;
constexpr uint32_t kLines = 0x200;
constexpr uint32_t kTexturedOrPerPixel = 0x808;
constexpr uint32_t kFog = 0x3000;
constexpr uint32_t kDither = 0x8000;
constexpr uint32_t kSpecular = 0x10000;
constexpr uint32_t kPerspective = 0x20000;
constexpr uint32_t kBilinear = 0x40000;
constexpr uint32_t kMipmapping = 0x80000;
constexpr uint32_t kLit = 0x400;
constexpr uint32_t kRepeatU = 0x10000000;
constexpr uint32_t kRepeatV = 0x20000000;
// The flags the fixed states are cached as: depth, dither and perspective texturing on, and lighting, as most
// polygons are drawn. Shading starts Gouraud with the colour-varies bit clear, so the first polygon of one
// colour leaves it Gouraud, which draws it the same.
// Textures wrap, as Direct3D's address modes start.
constexpr uint32_t kInitialStates = kDepth | kLit | kDither | kPerspective | kRepeatU | kRepeatV;
constexpr uint32_t kPrimitiveFlags = D3DDP_DONOTCLIP | D3DDP_DONOTUPDATEEXTENTS;

// The DDBD flag of a colour depth; 0 for a depth no device renders at.
uint32_t DepthFlag(int32_t cBits) noexcept
{
    switch (cBits)
    {
    case 1:
        return DDBD_1;
    case 2:
        return DDBD_2;
    case 4:
        return DDBD_4;
    case 8:
        return DDBD_8;
    case 16:
        return DDBD_16;
    case 24:
        return DDBD_24;
    case 32:
        return DDBD_32;
    default:
        return 0;
    }
}

// The depth-buffer width a device offers, widest first; 0 for none.
int32_t DepthBufferBits(uint32_t uDepths) noexcept
{
    constexpr struct
    {
        uint32_t uFlag;
        int32_t cBits;
    } kWidths[] = {{DDBD_32, 32}, {DDBD_24, 24}, {DDBD_16, 16}, {DDBD_8, 8}};
    for (const auto& width : kWidths)
        if ((uDepths & width.uFlag) != 0)
            return width.cBits;
    return 0;
}

void CopyCut(char* pszTo, size_t cSize, const char* pszFrom) noexcept
{
    std::memset(pszTo, 0, cSize);
    if (pszFrom != nullptr)
        std::strncpy(pszTo, pszFrom, cSize - 1);
}

struct SvxEnumeration
{
    SvxDeviceMode* pModes;
    int32_t* pcModes;
    uint32_t uRenderDepth;
};

int32_t EnumerateDevice(const SvxGuid& guid, const char* pszDescription, const char* pszName,
                        const D3DDEVICEDESC& hardware, const D3DDEVICEDESC& emulation, void* pContext)
{
    auto& enumeration = *static_cast<SvxEnumeration*>(pContext);
    SvxDeviceMode& mode = enumeration.pModes[*enumeration.pcModes];
    mode = SvxDeviceMode();
    mode.guid = guid;
    CopyCut(mode.szDescription, sizeof(mode.szDescription), pszDescription);
    CopyCut(mode.szName, sizeof(mode.szName), pszName);
    const bool fHardware = hardware.dcmColorModel != 0;
    mode.fFlags = fHardware ? kModeDirect3D | kModeHardware : kModeDirect3D;
    mode.desc = fHardware ? hardware : emulation;
    mode.cDepthBits =
        mode.desc.dwDeviceZBufferBitDepth != 0 ? DepthBufferBits(mode.desc.dwDeviceZBufferBitDepth) : 0;
    if (mode.desc.dcmColorModel != D3DCOLOR_MONO &&
        (mode.desc.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_PERSPECTIVE) != 0 && mode.cDepthBits != 0 &&
        (mode.desc.dwDeviceRenderBitDepth & enumeration.uRenderDepth) != 0)
        ++*enumeration.pcModes;
    return *enumeration.pcModes < CvxMultiDevice::kMaxModes ? 1 : 0;
}

struct SvxFormatChoice
{
    SvxPixelFormat format;
    bool fChosen = false;
};

int32_t AlphaBits(const SvxPixelFormat& format) noexcept
{
    return (format.dwFlags & DDPF_ALPHAPIXELS) != 0 ? std::popcount(format.dwRGBAlphaBitMask) : 0;
}

int32_t ConsiderFormat(const SvxPixelFormat& format, void* pContext)
{
    auto& choice = *static_cast<SvxFormatChoice*>(pContext);
    constexpr uint32_t kSmallPalettes =
        DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 | DDPF_PALETTEINDEXEDTO8;
    if ((format.dwFlags & DDPF_RGB) == 0 || (format.dwFlags & kSmallPalettes) != 0)
        return 1;
    if (!choice.fChosen && (format.dwFlags & DDPF_PALETTEINDEXED8) != 0 && format.dwRGBBitCount == 8)
    {
        choice.format = format;
        choice.fChosen = true;
    }
    else if ((format.dwFlags & DDPF_ALPHAPIXELS) != 0 &&
             (format.dwRGBBitCount == 16 || format.dwRGBBitCount == 32) &&
             (!choice.fChosen || AlphaBits(format) > AlphaBits(choice.format)))
    {
        choice.format = format;
        choice.fChosen = true;
    }
    return 1;
}

D3DMATERIAL FixedMaterial(uint32_t dwRampSize) noexcept
{
    D3DMATERIAL material;
    material.diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    material.ambient = {1.0f, 1.0f, 1.0f, 0.0f};
    material.specular = {1.0f, 1.0f, 1.0f, 0.0f};
    material.emissive = {0.0f, 0.0f, 0.0f, 0.0f};
    material.power = 20.0f;
    material.hTexture = 0;
    material.dwRampSize = dwRampSize;
    return material;
}

} // namespace

void CvxMultiDevice::EnumerateDirect3D()
{
    SvxEnumeration enumeration{m_aModes, &m_cModes, DepthFlag(m_iColourDepth)};
    if (m_cModes < kMaxModes)
        m_pDirect3D->EnumDevices(&EnumerateDevice, &enumeration);
}

int32_t CvxMultiDevice::CreateDirect3D()
{
    const SvxDeviceMode& mode = CurrentMode();
    const bool fHardware = (mode.fFlags & kModeHardware) != 0;
    if (m_pDirect3D == nullptr || (fHardware && m_fBackInVideo == 0))
        return 0;
    SvxSurfaceDesc desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
    desc.dwWidth = m_pBack->Width();
    desc.dwHeight = m_pBack->Height();
    desc.dwZBufferBitDepth = mode.cDepthBits;
    desc.ddsCaps = DDSCAPS_ZBUFFER | (fHardware ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
    if (m_pDirectDraw->CreateSurface(desc, &m_pDepthSurface, nullptr) != DD_OK ||
        m_pBack->AddAttachedSurface(m_pDepthSurface) != DD_OK)
        return 0;
    SvxSurfaceDesc depth;
    if (m_pDepthSurface->GetSurfaceDesc(depth) != DD_OK ||
        (fHardware && (depth.ddsCaps & DDSCAPS_VIDEOMEMORY) == 0))
        return 0;
    if (m_pDirect3D->CreateDevice(mode.guid, m_pBack, &m_pD3DDevice) != DD_OK)
        return 0;
    return ChooseTextureFormat() != 0 && CreateViewport() != 0 ? 1 : 0;
}

int32_t CvxMultiDevice::ChooseTextureFormat()
{
    SvxFormatChoice choice;
    if (m_pD3DDevice->EnumTextureFormats(&ConsiderFormat, &choice) != DD_OK || !choice.fChosen)
        return 0;
    m_textureFormat = choice.format;
    m_fAlphaTest = !m_textureFormat.IsPaletteIndexed() &&
                           (CurrentMode().desc.dpcTriCaps.dwAlphaCmpCaps & D3DPCMPCAPS_NOTEQUAL) != 0
                       ? 1
                       : 0;
    return 1;
}

int32_t CvxMultiDevice::CreateViewport()
{
    if (m_pDirect3D->CreateViewport(&m_pViewport, nullptr) != DD_OK ||
        m_pD3DDevice->AddViewport(m_pViewport) != DD_OK)
        return 0;
    D3DVIEWPORT2 viewport;
    viewport.dwWidth = m_cWidth;
    viewport.dwHeight = m_cHeight;
    viewport.dvClipWidth = float(m_cWidth);
    viewport.dvClipHeight = float(m_cHeight);
    if (m_pViewport->SetViewport2(viewport) != DD_OK ||
        m_pD3DDevice->SetCurrentViewport(m_pViewport) != DD_OK)
        return 0;
    // The working material (ramp 16) lights nothing; the background one (ramp 1) clears to black.
    for (int32_t i = 0; i < 2; ++i)
        if (m_pDirect3D->CreateMaterial(&m_apD3DMaterials[i], nullptr) != DD_OK ||
            m_apD3DMaterials[i]->SetMaterial(FixedMaterial(i == 0 ? 16 : 1)) != DD_OK ||
            m_apD3DMaterials[i]->GetHandle(m_pD3DDevice, &m_ahD3DMaterials[i]) != DD_OK)
            return 0;
    if (m_pD3DDevice->SetLightState(D3DLIGHTSTATE_MATERIAL, m_ahD3DMaterials[0]) != DD_OK ||
        m_pViewport->SetBackground(m_ahD3DMaterials[1]) != DD_OK)
        return 0;

    constexpr struct
    {
        uint32_t uState;
        uint32_t uValue;
    } kFixedStates[] = {
        {D3DRENDERSTATE_TEXTUREHANDLE, 0},
        {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1},
        {D3DRENDERSTATE_ZENABLE, 1},
        {D3DRENDERSTATE_DITHERENABLE, 1},
        {D3DRENDERSTATE_SPECULARENABLE, 0},
        {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST},
        {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST},
        {D3DRENDERSTATE_FILLMODE, D3DFILL_SOLID},
        {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRENDERSTATE_ALPHABLENDENABLE, 0},
        {D3DRENDERSTATE_ALPHABLENDENABLE, 0},
        {D3DRENDERSTATE_COLORKEYENABLE, 0},
        {D3DRENDERSTATE_ZWRITEENABLE, 1},
        {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL},
        {D3DRENDERSTATE_ALPHAFUNC, D3DCMP_NOTEQUAL},
        {D3DRENDERSTATE_ALPHAREF, 0},
        {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE},
        {D3DRENDERSTATE_ANTIALIAS, 0},
        {D3DRENDERSTATE_FOGENABLE, 0},
        {D3DRENDERSTATE_FOGCOLOR, 0},
        {D3DRENDERSTATE_STIPPLEDALPHA, 0},
        {D3DRENDERSTATE_ALPHATESTENABLE, 0},
        {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRENDERSTATE_LASTPIXEL, 0},
    };
    for (const auto& state : kFixedStates)
        m_pD3DDevice->SetRenderState(state.uState, state.uValue);
    m_hLastTexture = 0;
    m_fLastStates = kInitialStates;
    return 1;
}

void CvxMultiDevice::ReleaseDirect3D()
{
    if (m_pD3DDevice != nullptr)
        m_pD3DDevice->Release();
    m_pD3DDevice = nullptr;
    if (m_pViewport != nullptr)
        m_pViewport->Release();
    m_pViewport = nullptr;
    for (int32_t i = 0; i < 2; ++i)
    {
        if (m_apD3DMaterials[i] != nullptr)
            m_apD3DMaterials[i]->Release();
        m_apD3DMaterials[i] = nullptr;
        m_ahD3DMaterials[i] = 0;
    }
    if (m_pDepthSurface != nullptr)
        m_pDepthSurface->Release();
    m_pDepthSurface = nullptr;
    m_fAlphaTest = 0;
    m_hLastTexture = 0;
    m_fLastStates = 0;
}

void CvxMultiDevice::ForgetTexture(uint32_t hTexture) noexcept
{
    if (hTexture != 0 && hTexture == m_hLastTexture)
        m_hLastTexture = 0;
}

void CvxMultiDevice::ApplyStates(uint32_t fFlags)
{
    const uint32_t fChanged = fFlags ^ m_fLastStates;
    auto bit = [fFlags](uint32_t uBit) { return (fFlags & uBit) != 0 ? 1u : 0u; };
    CvxDirect3DDevice& device = *m_pD3DDevice;
    if ((fChanged & kBlending) != 0)
    {
        device.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, bit(kBlending));
        device.SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, bit(kBlending));
        device.SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, bit(kBlending));
    }
    if ((fChanged & kAlphaTest) != 0)
        device.SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, bit(kAlphaTest));
    if ((fChanged & kFog) != 0)
        device.SetRenderState(D3DRENDERSTATE_FOGENABLE, bit(kFog));
    if ((fChanged & kPerspective) != 0)
        device.SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, bit(kPerspective));
    if ((fChanged & kDepth) != 0)
        device.SetRenderState(D3DRENDERSTATE_ZENABLE, bit(kDepth));
    if ((fChanged & kDither) != 0)
        device.SetRenderState(D3DRENDERSTATE_DITHERENABLE, bit(kDither));
    if ((fChanged & kSpecular) != 0)
        device.SetRenderState(D3DRENDERSTATE_SPECULARENABLE, bit(kSpecular));
    if ((fChanged & (kBilinear | kMipmapping)) != 0)
    {
        device.SetRenderState(D3DRENDERSTATE_TEXTUREMAG,
                              bit(kBilinear) != 0 ? D3DFILTER_LINEAR : D3DFILTER_NEAREST);
        device.SetRenderState(D3DRENDERSTATE_TEXTUREMIN, 1 + bit(kBilinear) + 2 * bit(kMipmapping));
    }
    if ((fChanged & kColourVaries) != 0)
        device.SetRenderState(D3DRENDERSTATE_SHADEMODE,
                              bit(kColourVaries) != 0 ? D3DSHADE_GOURAUD : D3DSHADE_FLAT);
    // A texture that does not repeat is clamped to its edge texels, as the software rasteriser clamps it.
    if ((fChanged & kRepeatU) != 0)
        device.SetRenderState(D3DRENDERSTATE_TEXTUREADDRESSU,
                              bit(kRepeatU) != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    if ((fChanged & kRepeatV) != 0)
        device.SetRenderState(D3DRENDERSTATE_TEXTUREADDRESSV,
                              bit(kRepeatV) != 0 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
    m_fLastStates = fFlags;
}

void CvxMultiDevice::DrawPolygonDirect3D(int32_t cVertices, const D3DTLVERTEX* pVertices, uint32_t fFlags)
{
    if (m_fOk == 0 || m_pD3DDevice == nullptr || cVertices <= 0 || pVertices == nullptr)
        return;
    if ((fFlags & kTextured) != 0 || (pVertices[0].color >> 24) < 255)
        fFlags |= kBlending;
    for (int32_t i = 1; i < cVertices; ++i)
        if (pVertices[i].color != pVertices[0].color)
        {
            fFlags |= kColourVaries;
            break;
        }
    // Direct3D's fog mixes by the specular alpha, which the fog table gives; the caller's vertices (a
    // deferred record may be drawn again) keep theirs.
    if ((fFlags & kFog) != 0)
    {
        m_aFogged.assign(pVertices, pVertices + cVertices);
        for (D3DTLVERTEX& vertex : m_aFogged)
        {
            const float fNear = 1.0f - std::clamp(vertex.sz, 0.0f, 1.0f);
            const int32_t iEntry = static_cast<int32_t>(std::lround(fNear * float(kFogEntries - 1)));
            vertex.specular = (vertex.specular & 0x00FFFFFFu) | uint32_t(255 - FogAmount(iEntry)) << 24;
        }
        pVertices = m_aFogged.data();
    }
    if ((fFlags & kTexturedOrPerPixel) == 0)
        fFlags &= ~kSpecular;

    uint32_t hTexture = 0;
    if ((fFlags & kTextured) != 0)
    {
        if (m_pMap == nullptr)
            return;
        if (m_fAlphaTest != 0 && (m_pMap->fFlags & kMaterialTransparentTexels) != 0)
            fFlags |= kAlphaTest;
        // Textures are loaded outside a scene.
        if (m_pMap->hTexture == 0)
            EndFrame();
        hTexture = LoadTexture(*m_pMap);
        if (hTexture == 0)
            return;
    }
    if (hTexture != m_hLastTexture)
    {
        m_pD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, hTexture);
        m_hLastTexture = hTexture;
    }
    // An untextured polygon leaves the address modes as they are.
    if ((fFlags & kTextured) == 0)
        fFlags = (fFlags & ~(kRepeatU | kRepeatV)) | (m_fLastStates & (kRepeatU | kRepeatV));
    if (fFlags != m_fLastStates)
        ApplyStates(fFlags);
    if (m_fFrameOpen == 0)
    {
        m_pD3DDevice->BeginScene();
        m_fFrameOpen = 1;
    }

    D3DPRIMITIVETYPE type = D3DPT_TRIANGLEFAN;
    if (cVertices == 1 || (fFlags & kPoints) != 0)
        type = D3DPT_POINTLIST;
    else if (cVertices == 2)
        type = D3DPT_LINELIST;
    else if ((fFlags & kLines) != 0)
        type = D3DPT_LINESTRIP;
    else if (cVertices == 3)
        type = D3DPT_TRIANGLELIST;
    m_pD3DDevice->DrawPrimitive(type, D3DVT_TLVERTEX, pVertices, cVertices, kPrimitiveFlags);
    if ((fFlags & kLines) != 0 && cVertices >= 2)
    {
        // The closing segment, from a copy: the caller's vertices stay as they were.
        const D3DTLVERTEX aClosing[2] = {pVertices[0], pVertices[cVertices - 1]};
        m_pD3DDevice->DrawPrimitive(D3DPT_LINESTRIP, D3DVT_TLVERTEX, aClosing, 2, kPrimitiveFlags);
    }
    if ((fFlags & kDepth) != 0)
        m_fDepthClean = 0;
}

} // namespace Quillomere
