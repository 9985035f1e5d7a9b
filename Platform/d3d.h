// The transformed-and-lit device interface: the TL devices a display offers with their capabilities, the
// device with its render states, scenes and primitives of screen-space vertices, viewports, materials and
// texture handles. Every device records the calls it receives; a device whose description names a drawer
// also draws them into its render target.
#pragma once

#include "Platform/ddraw.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Quillomere
{

inline constexpr int32_t D3DERR_GENERIC = -100;
inline constexpr int32_t D3DERR_TEXTURE_CREATE_FAILED = -101;

// Colour models.
inline constexpr uint32_t D3DCOLOR_MONO = 1;
inline constexpr uint32_t D3DCOLOR_RGB = 2;

// Bit depths of DDBD flags.
inline constexpr uint32_t DDBD_1 = 0x4000;
inline constexpr uint32_t DDBD_2 = 0x2000;
inline constexpr uint32_t DDBD_4 = 0x1000;
inline constexpr uint32_t DDBD_8 = 0x800;
inline constexpr uint32_t DDBD_16 = 0x400;
inline constexpr uint32_t DDBD_24 = 0x200;
inline constexpr uint32_t DDBD_32 = 0x100;

inline constexpr uint32_t D3DPTEXTURECAPS_PERSPECTIVE = 0x1;
inline constexpr uint32_t D3DPTEXTURECAPS_SQUAREONLY = 0x20;
inline constexpr uint32_t D3DPCMPCAPS_NOTEQUAL = 0x20;

// The triangle capabilities the renderer reads.
struct D3DPRIMCAPS
{
    uint32_t dwTextureCaps = 0;
    uint32_t dwAlphaCmpCaps = 0;
};

// D3DDEVICEDESC: what a device can do. A description with colour model 0 describes no device.
struct D3DDEVICEDESC
{
    uint32_t dcmColorModel = 0;
    D3DPRIMCAPS dpcTriCaps;
    uint32_t dwDeviceRenderBitDepth = 0;
    uint32_t dwDeviceZBufferBitDepth = 0;
    int32_t dwMinTextureWidth = 0;
    int32_t dwMinTextureHeight = 0;
    int32_t dwMaxTextureWidth = 0;
    int32_t dwMaxTextureHeight = 0;
};

// A device's GUID.
struct SvxGuid
{
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
    bool operator==(const SvxGuid&) const = default;
};

// What makes a device fail, one bit each.
enum EvxTLFailure : uint32_t
{
    evxFailCreateDevice = 0x1,
    evxFailTextureFormats = 0x2,
    evxFailViewport = 0x4,
    evxFailMaterial = 0x8,
};

// Draws the primitives of a device into its render target; the recording devices have none.
class CvxTLDrawer;
using PvxTLDrawerFactory = std::unique_ptr<CvxTLDrawer> (*)(CvxDirectDrawSurface& target);

// One TL device of a display, as its enumeration reports it and as it then behaves.
struct SvxTLDeviceInfo
{
    SvxGuid guid;
    std::string strName;
    std::string strDescription;
    D3DDEVICEDESC hardware;
    D3DDEVICEDESC emulation;
    std::vector<SvxPixelFormat> aTextureFormats;
    // Bytes of textures that may hold handles at once; 0 for no limit.
    int64_t cTextureMemory = 0;
    uint32_t uFailures = 0;
    // Null for a device that only records.
    PvxTLDrawerFactory pfnDrawer = nullptr;
};

// Render states.
enum D3DRENDERSTATETYPE : uint32_t
{
    D3DRENDERSTATE_TEXTUREHANDLE = 1,
    D3DRENDERSTATE_ANTIALIAS = 2,
    D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
    D3DRENDERSTATE_ZENABLE = 7,
    D3DRENDERSTATE_FILLMODE = 8,
    D3DRENDERSTATE_SHADEMODE = 9,
    D3DRENDERSTATE_ZWRITEENABLE = 14,
    D3DRENDERSTATE_ALPHATESTENABLE = 15,
    D3DRENDERSTATE_LASTPIXEL = 16,
    D3DRENDERSTATE_TEXTUREMAG = 17,
    D3DRENDERSTATE_TEXTUREMIN = 18,
    D3DRENDERSTATE_SRCBLEND = 19,
    D3DRENDERSTATE_DESTBLEND = 20,
    D3DRENDERSTATE_TEXTUREMAPBLEND = 21,
    D3DRENDERSTATE_ZFUNC = 23,
    D3DRENDERSTATE_ALPHAREF = 24,
    D3DRENDERSTATE_ALPHAFUNC = 25,
    D3DRENDERSTATE_DITHERENABLE = 26,
    D3DRENDERSTATE_ALPHABLENDENABLE = 27,
    D3DRENDERSTATE_FOGENABLE = 28,
    D3DRENDERSTATE_SPECULARENABLE = 29,
    D3DRENDERSTATE_STIPPLEDALPHA = 33,
    D3DRENDERSTATE_FOGCOLOR = 34,
    D3DRENDERSTATE_COLORKEYENABLE = 41,
    D3DRENDERSTATE_TEXTUREADDRESSU = 44,
    D3DRENDERSTATE_TEXTUREADDRESSV = 45,
};
inline constexpr uint32_t kRenderStates = 46;
// The state's name without its prefix ("ZENABLE"), or its number.
std::string RenderStateName(uint32_t uState);
// "0x" and the value's hexadecimal digits, as the call records write numbers.
std::string RecordHex(uint32_t u);

inline constexpr uint32_t D3DFILTER_NEAREST = 1;
inline constexpr uint32_t D3DFILTER_LINEAR = 2;
inline constexpr uint32_t D3DFILTER_MIPNEAREST = 3;
inline constexpr uint32_t D3DFILTER_MIPLINEAR = 4;
inline constexpr uint32_t D3DTADDRESS_WRAP = 1;
inline constexpr uint32_t D3DTADDRESS_CLAMP = 3;
inline constexpr uint32_t D3DFILL_SOLID = 3;
inline constexpr uint32_t D3DSHADE_FLAT = 1;
inline constexpr uint32_t D3DSHADE_GOURAUD = 2;
inline constexpr uint32_t D3DCMP_LESSEQUAL = 4;
inline constexpr uint32_t D3DCMP_NOTEQUAL = 6;
inline constexpr uint32_t D3DTBLEND_MODULATE = 4;
inline constexpr uint32_t D3DBLEND_SRCALPHA = 5;
inline constexpr uint32_t D3DBLEND_INVSRCALPHA = 6;
inline constexpr uint32_t D3DLIGHTSTATE_MATERIAL = 1;

enum D3DPRIMITIVETYPE : uint32_t
{
    D3DPT_POINTLIST = 1,
    D3DPT_LINELIST = 2,
    D3DPT_LINESTRIP = 3,
    D3DPT_TRIANGLELIST = 4,
    D3DPT_TRIANGLEFAN = 6,
};
inline constexpr uint32_t D3DVT_TLVERTEX = 3;
inline constexpr uint32_t D3DDP_DONOTUPDATEEXTENTS = 0x1;
inline constexpr uint32_t D3DDP_DONOTCLIP = 0x4;
inline constexpr uint32_t D3DCLEAR_TARGET = 0x1;
inline constexpr uint32_t D3DCLEAR_ZBUFFER = 0x2;

// A screen-space vertex: x, y in pixels, z 0 near to 1 far, 1/w, colour and specular as 0xAARRGGBB (the
// specular's top byte is the fog factor, 255 no fog), u, v.
struct D3DTLVERTEX
{
    float sx, sy, sz, rhw;
    uint32_t color, specular;
    float tu, tv;
};
static_assert(sizeof(D3DTLVERTEX) == 32);

struct D3DCOLORVALUE
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct D3DMATERIAL
{
    D3DCOLORVALUE diffuse, ambient, specular, emissive;
    float power = 0.0f;
    uint32_t hTexture = 0;
    uint32_t dwRampSize = 0;
};

struct D3DVIEWPORT2
{
    int32_t dwX = 0, dwY = 0, dwWidth = 0, dwHeight = 0;
    float dvClipX = 0.0f, dvClipY = 0.0f, dvClipWidth = 0.0f, dvClipHeight = 0.0f;
    float dvMinZ = 0.0f, dvMaxZ = 1.0f;
};

// One primitive as a device received it.
struct SvxTLPrimitive
{
    D3DPRIMITIVETYPE type = D3DPT_POINTLIST;
    uint32_t dwFlags = 0;
    uint32_t hTexture = 0;
    std::vector<D3DTLVERTEX> aVertices;
};

class CvxDirect3DDevice;

// The drawing edition of a device: it sees every state, clear and primitive, and puts the scene into its
// target at the end of each scene.
class CvxTLDrawer
{
public:
    virtual ~CvxTLDrawer() = default;
    virtual void SetRenderState(uint32_t uState, uint32_t uValue) = 0;
    virtual void Clear(uint32_t dwFlags, const SvxRect& rect) = 0;
    virtual void DrawPrimitive(const SvxTLPrimitive& primitive, const CvxDirect3DDevice& device) = 0;
    virtual void EndScene() = 0;
};

class CvxDirect3DTexture;

class CvxDirect3DMaterial
{
public:
    CvxDirect3DMaterial(const CvxDirect3DMaterial&) = delete;
    CvxDirect3DMaterial& operator=(const CvxDirect3DMaterial&) = delete;
    int32_t SetMaterial(const D3DMATERIAL& material);
    int32_t GetHandle(CvxDirect3DDevice* pDevice, uint32_t* phMaterial);
    void Release() { delete this; }
    const D3DMATERIAL& Material() const noexcept { return m_material; }

private:
    friend class CvxDirect3D;
    explicit CvxDirect3DMaterial(uint32_t hMaterial) : m_hMaterial(hMaterial) {}
    ~CvxDirect3DMaterial() = default;
    uint32_t m_hMaterial;
    D3DMATERIAL m_material;
};

class CvxDirect3DViewport
{
public:
    CvxDirect3DViewport(const CvxDirect3DViewport&) = delete;
    CvxDirect3DViewport& operator=(const CvxDirect3DViewport&) = delete;
    int32_t SetViewport2(const D3DVIEWPORT2& viewport);
    int32_t SetBackground(uint32_t hMaterial);
    // Clears the rectangles (inclusive corners) of the device the viewport was added to.
    int32_t Clear(int32_t cRects, const SvxRect* pRects, uint32_t dwFlags);
    void Release();
    const D3DVIEWPORT2& Viewport() const noexcept { return m_viewport; }

private:
    friend class CvxDirect3D;
    friend class CvxDirect3DDevice;
    CvxDirect3DViewport() = default;
    ~CvxDirect3DViewport() = default;
    CvxDirect3DDevice* m_pDevice = nullptr;
    D3DVIEWPORT2 m_viewport;
    uint32_t m_hBackground = 0;
};

// A texture of a texture surface (with its mip chain). A handle is what the device draws with; getting one
// takes the surface's bytes out of the device's texture memory until the texture is released.
class CvxDirect3DTexture
{
public:
    CvxDirect3DTexture(const CvxDirect3DTexture&) = delete;
    CvxDirect3DTexture& operator=(const CvxDirect3DTexture&) = delete;
    int32_t GetHandle(CvxDirect3DDevice* pDevice, uint32_t* phTexture);
    // Copies the source texture's levels into this one's.
    int32_t Load(CvxDirect3DTexture* pSource);
    void Release();
    CvxDirectDrawSurface& Surface() const noexcept { return m_surface; }

private:
    friend class CvxDirect3DDevice;
    friend class CvxDirectDrawSurface;
    // Queried from a texture surface; null for any other surface.
    static CvxDirect3DTexture* QueryFrom(CvxDirectDrawSurface* pSurface);
    explicit CvxDirect3DTexture(CvxDirectDrawSurface& surface) : m_surface(surface) {}
    ~CvxDirect3DTexture() = default;
    CvxDirectDrawSurface& m_surface;
    CvxDirect3DDevice* m_pDevice = nullptr;
    uint32_t m_hTexture = 0;
    int64_t m_cBytes = 0;
};

using PvxTextureFormatCallback = int32_t (*)(const SvxPixelFormat& format, void* pContext);

// A device drawing into a back surface.
class CvxDirect3DDevice
{
public:
    CvxDirect3DDevice(const CvxDirect3DDevice&) = delete;
    CvxDirect3DDevice& operator=(const CvxDirect3DDevice&) = delete;

    int32_t EnumTextureFormats(PvxTextureFormatCallback pfnCallback, void* pContext);
    int32_t AddViewport(CvxDirect3DViewport* pViewport);
    int32_t SetCurrentViewport(CvxDirect3DViewport* pViewport);
    int32_t SetRenderState(uint32_t uState, uint32_t uValue);
    int32_t SetLightState(uint32_t uState, uint32_t uValue);
    int32_t BeginScene();
    int32_t EndScene();
    int32_t DrawPrimitive(D3DPRIMITIVETYPE type, uint32_t dwVertexType, const D3DTLVERTEX* pVertices,
                          int32_t cVertices, uint32_t dwFlags);
    void Release();

    // ---- what tests and drawers read --------------------------------------------------------------------
    const SvxTLDeviceInfo& Info() const noexcept { return m_info; }
    // Every call, one line each ("SetRenderState ZENABLE 1", "BeginScene", "DrawPrimitive 6 5 0x5").
    const std::vector<std::string>& Calls() const noexcept { return m_astrCalls; }
    const std::vector<SvxTLPrimitive>& Primitives() const noexcept { return m_aPrimitives; }
    void ClearLog() noexcept;
    uint32_t RenderState(uint32_t uState) const noexcept
    {
        return uState < kRenderStates ? m_auStates[uState] : 0;
    }
    bool fInScene() const noexcept { return m_fInScene; }
    int64_t TextureMemoryUsed() const noexcept { return m_cTextureBytes; }
    // The texture of a handle the device gave out; null for any other.
    const CvxDirect3DTexture* TextureOf(uint32_t hTexture) const noexcept;
    CvxDirectDrawSurface& Target() const noexcept { return m_target; }
    void Log(std::string strCall);

private:
    friend class CvxDirect3D;
    friend class CvxDirect3DTexture;
    friend class CvxDirect3DViewport;
    CvxDirect3DDevice(const SvxTLDeviceInfo& info, CvxDirectDrawSurface& target);
    ~CvxDirect3DDevice();
    int32_t TakeHandle(CvxDirect3DTexture& texture, uint32_t* phTexture);
    void GiveBack(CvxDirect3DTexture& texture);

    SvxTLDeviceInfo m_info;
    CvxDirectDrawSurface& m_target;
    std::unique_ptr<CvxTLDrawer> m_pDrawer;
    std::vector<std::string> m_astrCalls;
    std::vector<SvxTLPrimitive> m_aPrimitives;
    std::vector<CvxDirect3DTexture*> m_apTextures;
    std::vector<CvxDirect3DViewport*> m_apViewports;
    uint32_t m_auStates[kRenderStates] = {};
    uint32_t m_uNextHandle = 1;
    int64_t m_cTextureBytes = 0;
    bool m_fInScene = false;
};

using PvxD3DEnumDevicesCallback = int32_t (*)(const SvxGuid& guid, const char* pszDescription,
                                              const char* pszName, const D3DDEVICEDESC& hardware,
                                              const D3DDEVICEDESC& emulation, void* pContext);

// The Direct3D object of a DirectDraw object: the display's TL devices.
class CvxDirect3D
{
public:
    CvxDirect3D(const CvxDirect3D&) = delete;
    CvxDirect3D& operator=(const CvxDirect3D&) = delete;

    // Calls back once per device until the callback answers 0.
    int32_t EnumDevices(PvxD3DEnumDevicesCallback pfnCallback, void* pContext);
    // The device of that GUID on a back surface made with DDSCAPS_3DDEVICE.
    int32_t CreateDevice(const SvxGuid& guid, CvxDirectDrawSurface* pTarget, CvxDirect3DDevice** ppDevice);
    int32_t CreateViewport(CvxDirect3DViewport** ppViewport, void* pOuter);
    int32_t CreateMaterial(CvxDirect3DMaterial** ppMaterial, void* pOuter);
    void Release() { delete this; }

private:
    friend class CvxDirectDraw;
    explicit CvxDirect3D(CvxDisplay& display) : m_display(display) {}
    ~CvxDirect3D() = default;
    CvxDisplay& m_display;
    uint32_t m_uNextMaterial = 1;
    // The failures of the device last created, for its viewports and materials.
    uint32_t m_uFailures = 0;
};

} // namespace Quillomere
