// The transformed-and-lit device interface: enumeration from the display's devices, the device's recording of
// every call, texture handles within the device's texture memory, viewports and materials.
#include "Platform/d3d.h"

#include "Platform/display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Quillomere
{

namespace
{

// The names of the render states, by number.
struct SvxStateName
{
    uint32_t uState;
    const char* pszName;
};
// The state numbers have gaps, so this is a list to search and not an array to index by state.
constexpr SvxStateName kStateNames[] = {
    {D3DRENDERSTATE_TEXTUREHANDLE, "TEXTUREHANDLE"},
    {D3DRENDERSTATE_ANTIALIAS, "ANTIALIAS"},
    {D3DRENDERSTATE_TEXTUREPERSPECTIVE, "TEXTUREPERSPECTIVE"},
    {D3DRENDERSTATE_ZENABLE, "ZENABLE"},
    {D3DRENDERSTATE_FILLMODE, "FILLMODE"},
    {D3DRENDERSTATE_SHADEMODE, "SHADEMODE"},
    {D3DRENDERSTATE_ZWRITEENABLE, "ZWRITEENABLE"},
    {D3DRENDERSTATE_ALPHATESTENABLE, "ALPHATESTENABLE"},
    {D3DRENDERSTATE_LASTPIXEL, "LASTPIXEL"},
    {D3DRENDERSTATE_TEXTUREMAG, "TEXTUREMAG"},
    {D3DRENDERSTATE_TEXTUREMIN, "TEXTUREMIN"},
    {D3DRENDERSTATE_SRCBLEND, "SRCBLEND"},
    {D3DRENDERSTATE_DESTBLEND, "DESTBLEND"},
    {D3DRENDERSTATE_TEXTUREMAPBLEND, "TEXTUREMAPBLEND"},
    {D3DRENDERSTATE_ZFUNC, "ZFUNC"},
    {D3DRENDERSTATE_ALPHAREF, "ALPHAREF"},
    {D3DRENDERSTATE_ALPHAFUNC, "ALPHAFUNC"},
    {D3DRENDERSTATE_DITHERENABLE, "DITHERENABLE"},
    {D3DRENDERSTATE_ALPHABLENDENABLE, "ALPHABLENDENABLE"},
    {D3DRENDERSTATE_FOGENABLE, "FOGENABLE"},
    {D3DRENDERSTATE_SPECULARENABLE, "SPECULARENABLE"},
    {D3DRENDERSTATE_STIPPLEDALPHA, "STIPPLEDALPHA"},
    {D3DRENDERSTATE_FOGCOLOR, "FOGCOLOR"},
    {D3DRENDERSTATE_COLORKEYENABLE, "COLORKEYENABLE"},
    {D3DRENDERSTATE_TEXTUREADDRESSU, "TEXTUREADDRESSU"},
    {D3DRENDERSTATE_TEXTUREADDRESSV, "TEXTUREADDRESSV"},
};

// Bytes of a texture surface's whole chain.
int64_t ChainBytes(CvxDirectDrawSurface* pSurface)
{
    // Sums pitch times height over the mip levels, so row padding counts too. Levels with pitches
    // 128 and 64 and heights 64 and 32 give 8192 + 2048 = 10240 bytes. The 64-bit cast comes
    // before the multiplication so that the product cannot overflow 32 bits.
    int64_t cBytes = 0;
    while (pSurface != nullptr)
    {
        SvxSurfaceDesc desc;
        pSurface->GetSurfaceDesc(desc);
        cBytes += int64_t(desc.lPitch) * desc.dwHeight;
        // Reset for each level, so that a lookup that sets nothing ends the loop instead of
        // repeating the last surface.
        CvxDirectDrawSurface* pNext = nullptr;
        pSurface->GetAttachedSurface(DDSCAPS_TEXTURE | DDSCAPS_MIPMAP, &pNext);
        pSurface = pNext;
    }
    return cBytes;
}

} // namespace

std::string RecordHex(uint32_t u)
{
    // The longest result, 0x and eight digits with the terminator, takes 11 bytes. Digits are
    // upper case: 255 becomes 0xFF.
    char sz[16];
    std::snprintf(sz, sizeof(sz), "0x%X", u);
    return sz;
}

std::string RenderStateName(uint32_t uState)
{
    for (const SvxStateName& name : kStateNames)
        if (name.uState == uState)
            return name.pszName;
    // A number without a name is written in decimal, so state 3 is logged as 3.
    return std::to_string(uState);
}

// ---- materials and viewports ------------------------------------------------------------------------------

int32_t CvxDirect3DMaterial::SetMaterial(const D3DMATERIAL& material)
{
    m_material = material;
    return DD_OK;
}

// The handle was fixed when the material was created and is the same for every device; pDevice is
// only checked for null.
int32_t CvxDirect3DMaterial::GetHandle(CvxDirect3DDevice* pDevice, uint32_t* phMaterial)
{
    if (pDevice == nullptr || phMaterial == nullptr)
        return DDERR_INVALIDPARAMS;
    *phMaterial = m_hMaterial;
    return DD_OK;
}

int32_t CvxDirect3DViewport::SetViewport2(const D3DVIEWPORT2& viewport)
{
    // The viewport must have been added to a device first, and an empty area is refused with the
    // old settings kept.
    if (m_pDevice == nullptr || viewport.dwWidth <= 0 || viewport.dwHeight <= 0)
        return DDERR_INVALIDPARAMS;
    m_viewport = viewport;
    return DD_OK;
}

int32_t CvxDirect3DViewport::SetBackground(uint32_t hMaterial)
{
    // Only stored: Clear passes the drawer its flags and rectangle, not this material.
    m_hBackground = hMaterial;
    return DD_OK;
}

int32_t CvxDirect3DViewport::Clear(int32_t cRects, const SvxRect* pRects, uint32_t dwFlags)
{
    if (m_pDevice == nullptr || cRects <= 0 || pRects == nullptr)
        return DDERR_INVALIDPARAMS;
    // Each rectangle gets a record line and a drawer call of its own. Flags 3 on a full 640 by 480
    // target log as Clear 0x3 0 0 639 479.
    for (int32_t i = 0; i < cRects; ++i)
    {
        const SvxRect& rect = pRects[i];
        m_pDevice->Log("Clear " + RecordHex(dwFlags) + " " + std::to_string(rect.left) + " " +
                       std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
                       std::to_string(rect.bottom));
        if (m_pDevice->m_pDrawer != nullptr)
            m_pDevice->m_pDrawer->Clear(dwFlags, rect);
    }
    return DD_OK;
}

void CvxDirect3DViewport::Release()
{
    // The device keeps a plain pointer to each viewport and writes through it when destroyed, so
    // the entry has to go before the object does.
    if (m_pDevice != nullptr)
        std::erase(m_pDevice->m_apViewports, this);
    delete this;
}

// ---- textures ---------------------------------------------------------------------------------------------

CvxDirect3DTexture* CvxDirect3DTexture::QueryFrom(CvxDirectDrawSurface* pSurface)
{
    SvxSurfaceDesc desc;
    if (pSurface == nullptr || pSurface->GetSurfaceDesc(desc) != DD_OK ||
        (desc.ddsCaps & DDSCAPS_TEXTURE) == 0)
        return nullptr;
    // The new texture has no device and no handle yet; it takes up texture memory only once
    // GetHandle succeeds.
    return new CvxDirect3DTexture(*pSurface);
}

int32_t CvxDirect3DTexture::GetHandle(CvxDirect3DDevice* pDevice, uint32_t* phTexture)
{
    if (pDevice == nullptr || phTexture == nullptr)
        return DDERR_INVALIDPARAMS;
    *phTexture = 0;
    // Asking the same device again returns the same handle and does not charge its memory a second
    // time.
    if (m_pDevice == pDevice)
    {
        *phTexture = m_hTexture;
        return DD_OK;
    }
    // A texture belongs to one device at a time; another can take it only after the first has been
    // destroyed.
    if (m_pDevice != nullptr)
        return DDERR_INVALIDPARAMS;
    return pDevice->TakeHandle(*this, phTexture);
}

int32_t CvxDirect3DTexture::Load(CvxDirect3DTexture* pSource)
{
    if (pSource == nullptr)
        return DDERR_INVALIDPARAMS;
    CvxDirectDrawSurface* pTo = &m_surface;
    CvxDirectDrawSurface* pFrom = &pSource->m_surface;
    // Walks both mip chains in step and stops at the end of the shorter one; further target levels
    // keep their contents, and the call still succeeds.
    while (pTo != nullptr && pFrom != nullptr)
    {
        // Checked level by level, so a mismatch further down returns an error after the levels
        // above it have been copied.
        if (!(pTo->PixelFormat() == pFrom->PixelFormat()) || pTo->Width() != pFrom->Width() ||
            pTo->Height() != pFrom->Height())
            return DDERR_INVALIDPARAMS;
        // Copies pixel bytes row by row, because the two surfaces may have different pitches.
        const size_t cRow = size_t(pTo->Width()) * size_t(pTo->PixelFormat().BytesPerPixel());
        for (int32_t y = 0; y < pTo->Height(); ++y)
            std::memcpy(pTo->Row(y), pFrom->Row(y), cRow);
        // Only the colour-key bit is taken from the source, whether set or clear; the target's
        // other description flags stay as they were.
        pTo->m_desc.dwFlags =
            (pTo->m_desc.dwFlags & ~DDSD_CKSRCBLT) | (pFrom->m_desc.dwFlags & DDSD_CKSRCBLT);
        pTo->m_desc.dwColorKey = pFrom->m_desc.dwColorKey;
        // A source without a palette leaves the target's own palette in place.
        if (pFrom->m_pPalette != nullptr)
        {
            if (pTo->m_pPalette == nullptr)
                pTo->m_pPalette.reset(new SvxPaletteEntry[kPaletteSize]);
            std::copy_n(pFrom->m_pPalette.get(), kPaletteSize, pTo->m_pPalette.get());
        }
        pTo = pTo->m_pNextLevel;
        pFrom = pFrom->m_pNextLevel;
    }
    return DD_OK;
}

void CvxDirect3DTexture::Release()
{
    // Returns the bytes to the device and takes the texture off its list while the object still
    // exists.
    if (m_pDevice != nullptr)
        m_pDevice->GiveBack(*this);
    // The surface may point to a different texture by now, so its link is cleared only if it still
    // names this one.
    if (m_surface.m_pTexture == this)
        m_surface.m_pTexture = nullptr;
    delete this;
}

// ---- the device -------------------------------------------------------------------------------------------

CvxDirect3DDevice::CvxDirect3DDevice(const SvxTLDeviceInfo& info, CvxDirectDrawSurface& target)
    : m_info(info), m_target(target)
{
    // The factory may return null; CreateDevice checks for that and discards the device.
    if (info.pfnDrawer != nullptr)
        m_pDrawer = info.pfnDrawer(target);
}

// Textures and viewports are not owned and may outlive the device. Their back pointers are cleared
// so that a later Release does not reach into a deleted device.
CvxDirect3DDevice::~CvxDirect3DDevice()
{
    for (CvxDirect3DTexture* pTexture : m_apTextures)
    {
        pTexture->m_pDevice = nullptr;
        pTexture->m_hTexture = 0;
    }
    for (CvxDirect3DViewport* pViewport : m_apViewports)
        pViewport->m_pDevice = nullptr;
}

void CvxDirect3DDevice::Release()
{
    delete this;
}

void CvxDirect3DDevice::Log(std::string strCall)
{
    m_astrCalls.push_back(std::move(strCall));
}

// Empties only the records; render states, texture handles and an open scene are unaffected.
void CvxDirect3DDevice::ClearLog() noexcept
{
    m_astrCalls.clear();
    m_aPrimitives.clear();
}

int32_t CvxDirect3DDevice::EnumTextureFormats(PvxTextureFormatCallback pfnCallback, void* pContext)
{
    if (pfnCallback == nullptr)
        return DDERR_INVALIDPARAMS;
    if ((m_info.uFailures & evxFailTextureFormats) != 0)
        return D3DERR_GENERIC;
    // A callback that returns 0 ends the listing early, which still counts as success.
    for (const SvxPixelFormat& format : m_info.aTextureFormats)
        if (pfnCallback(format, pContext) == 0)
            break;
    return DD_OK;
}

int32_t CvxDirect3DDevice::AddViewport(CvxDirect3DViewport* pViewport)
{
    // A viewport belongs to at most one device, so adding it twice is refused, even to the same
    // device.
    if (pViewport == nullptr || pViewport->m_pDevice != nullptr)
        return DDERR_INVALIDPARAMS;
    pViewport->m_pDevice = this;
    m_apViewports.push_back(pViewport);
    return DD_OK;
}

int32_t CvxDirect3DDevice::SetCurrentViewport(CvxDirect3DViewport* pViewport)
{
    if (pViewport == nullptr || pViewport->m_pDevice != this)
        return DDERR_INVALIDPARAMS;
    // The choice is recorded but not stored; the drawer is not told about it.
    Log("SetCurrentViewport " + std::to_string(pViewport->m_viewport.dwWidth) + " " +
        std::to_string(pViewport->m_viewport.dwHeight));
    return DD_OK;
}

int32_t CvxDirect3DDevice::SetRenderState(uint32_t uState, uint32_t uValue)
{
    // Logged before the range check, so refused calls appear in the record too: state 46 logs its
    // number and then fails, as valid indices end at 45.
    Log("SetRenderState " + RenderStateName(uState) + " " + std::to_string(uValue));
    if (uState >= kRenderStates)
        return DDERR_INVALIDPARAMS;
    m_auStates[uState] = uValue;
    if (m_pDrawer != nullptr)
        m_pDrawer->SetRenderState(uState, uValue);
    return DD_OK;
}

int32_t CvxDirect3DDevice::SetLightState(uint32_t uState, uint32_t uValue)
{
    Log("SetLightState " + std::to_string(uState) + " " + std::to_string(uValue));
    return DD_OK;
}

int32_t CvxDirect3DDevice::BeginScene()
{
    Log("BeginScene");
    // Scenes do not nest: a second BeginScene fails and leaves the first one open.
    if (m_fInScene)
        return D3DERR_GENERIC;
    m_fInScene = true;
    return DD_OK;
}

int32_t CvxDirect3DDevice::EndScene()
{
    Log("EndScene");
    if (!m_fInScene)
        return D3DERR_GENERIC;
    m_fInScene = false;
    // Reached only for a scene that was open, so the drawer gets one EndScene for each successful
    // BeginScene.
    if (m_pDrawer != nullptr)
        m_pDrawer->EndScene();
    return DD_OK;
}

int32_t CvxDirect3DDevice::DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t dwVertexType,
                                         const D3DTLVERTEX* pVertices, int32_t cVertices, uint32_t dwFlags)
{
    Log("DrawPrimitive " + std::to_string(type) + " " + std::to_string(cVertices) + " " + RecordHex(dwFlags));
    // Drawing outside a scene is refused, but the attempt has already been logged.
    if (!m_fInScene || dwVertexType != D3DVT_TLVERTEX || pVertices == nullptr || cVertices <= 0)
        return DDERR_INVALIDPARAMS;
    SvxTLPrimitive primitive;
    primitive.type = type;
    primitive.dwFlags = dwFlags;
    // The texture handle is captured now, so later state changes do not alter what the record says
    // this primitive was drawn with.
    primitive.hTexture = m_auStates[D3DRENDERSTATE_TEXTUREHANDLE];
    primitive.aVertices.assign(pVertices, pVertices + cVertices);
    // The drawer must run before the move below, which empties the primitive's vertex list.
    if (m_pDrawer != nullptr)
        m_pDrawer->DrawPrimitive(primitive, *this);
    m_aPrimitives.push_back(std::move(primitive));
    return DD_OK;
}

const CvxDirect3DTexture* CvxDirect3DDevice::TextureOf(uint32_t hTexture) const noexcept
{
    // Handle 0 stands for no texture and never matches. Released textures have left the list, so
    // their old handles find nothing.
    for (const CvxDirect3DTexture* pTexture : m_apTextures)
        if (hTexture != 0 && pTexture->m_hTexture == hTexture)
            return pTexture;
    return nullptr;
}

int32_t CvxDirect3DDevice::TakeHandle(CvxDirect3DTexture& texture, uint32_t* phTexture)
{
    const int64_t cBytes = ChainBytes(&texture.m_surface);
    // Refused before anything changes. With a limit of 10000 and 8192 in use, a chain of 2048
    // would make 10240 and fails. A limit of 0 skips the test, though the bytes are still counted.
    if (m_info.cTextureMemory > 0 && m_cTextureBytes + cBytes > m_info.cTextureMemory)
        return D3DERR_TEXTURE_CREATE_FAILED;
    m_cTextureBytes += cBytes;
    texture.m_pDevice = this;
    // Numbers count up from 1 and GiveBack does not return them for reuse, so a stale handle does
    // not turn into the next texture's.
    texture.m_hTexture = m_uNextHandle++;
    // Remembered so that GiveBack subtracts exactly what was added here, without measuring the
    // chain again.
    texture.m_cBytes = cBytes;
    m_apTextures.push_back(&texture);
    *phTexture = texture.m_hTexture;
    return DD_OK;
}

void CvxDirect3DDevice::GiveBack(CvxDirect3DTexture& texture)
{
    m_cTextureBytes -= texture.m_cBytes;
    std::erase(m_apTextures, &texture);
    texture.m_pDevice = nullptr;
    texture.m_hTexture = 0;
}

// ---- the Direct3D object ----------------------------------------------------------------------------------

int32_t CvxDirect3D::EnumDevices(PvxD3DEnumDevicesCallback pfnCallback, void* pContext)
{
    if (pfnCallback == nullptr)
        return DDERR_INVALIDPARAMS;
    SvxTLDeviceInfo info;
    // The display's answer for an index past its last device ends the loop, so no count is needed.
    for (int32_t i = 0; m_display.GetTLDevice(i, info); ++i)
        if (pfnCallback(info.guid, info.strDescription.c_str(), info.strName.c_str(), info.hardware,
                        info.emulation, pContext) == 0)
            break;
    return DD_OK;
}

int32_t CvxDirect3D::CreateDevice(const SvxGuid& guid, CvxDirectDrawSurface* pTarget,
                                  CvxDirect3DDevice** ppDevice)
{
    if (ppDevice == nullptr)
        return DDERR_INVALIDPARAMS;
    *ppDevice = nullptr;
    SvxSurfaceDesc desc;
    // The target must have been created for 3D use; other surfaces are refused before any device
    // is looked up.
    if (pTarget == nullptr || pTarget->GetSurfaceDesc(desc) != DD_OK ||
        (desc.ddsCaps & DDSCAPS_3DDEVICE) == 0)
        return DDERR_INVALIDCAPS;
    SvxTLDeviceInfo info;
    for (int32_t i = 0; m_display.GetTLDevice(i, info); ++i)
        if (info.guid == guid)
        {
            if ((info.uFailures & evxFailCreateDevice) != 0)
                return D3DERR_GENERIC;
            // The device copies the description, so the local info may go out of scope, but it
            // keeps a reference to the target, which has to outlive it.
            auto* pDevice = new CvxDirect3DDevice(info, *pTarget);
            // A drawing device that cannot start its drawer is no device.
            if (info.pfnDrawer != nullptr && pDevice->m_pDrawer == nullptr)
            {
                pDevice->Release();
                return D3DERR_GENERIC;
            }
            // From here on CreateViewport and CreateMaterial follow this device's failure bits.
            // Before any device is created the value is 0 and neither is made to fail.
            m_uFailures = info.uFailures;
            *ppDevice = pDevice;
            return DD_OK;
        }
    return DDERR_INVALIDPARAMS;
}

int32_t CvxDirect3D::CreateViewport(CvxDirect3DViewport** ppViewport, void*)
{
    if (ppViewport == nullptr)
        return DDERR_INVALIDPARAMS;
    *ppViewport = nullptr;
    // A new viewport has no device: it must go through AddViewport before SetViewport2 or Clear
    // will accept it.
    if ((m_uFailures & evxFailViewport) != 0)
        return D3DERR_GENERIC;
    *ppViewport = new CvxDirect3DViewport();
    return DD_OK;
}

int32_t CvxDirect3D::CreateMaterial(CvxDirect3DMaterial** ppMaterial, void*)
{
    if (ppMaterial == nullptr)
        return DDERR_INVALIDPARAMS;
    *ppMaterial = nullptr;
    // Tested before a number is taken, so a refused material uses none up; the first one made gets
    // handle 1 and the next 2.
    if ((m_uFailures & evxFailMaterial) != 0)
        return D3DERR_GENERIC;
    *ppMaterial = new CvxDirect3DMaterial(m_uNextMaterial++);
    return DD_OK;
}

} // namespace Quillomere
