// The DirectDraw stand-in: the library "DDRAW.DLL" found by name, the DirectDraw object, memory surfaces
// (primary, video, non-local video or system memory) with colour fills, converting blits, a lost state and
// restore, and the clipper that ties the primary surface to a view window.
#pragma once

#include "Platform/pixelformat.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Quillomere
{

class CvxDisplay;
class CvxHostViewWindow;

// Results. DD_OK is 0; every failure is negative.
inline constexpr int32_t DD_OK = 0;
inline constexpr int32_t DDERR_GENERIC = -1;
inline constexpr int32_t DDERR_INVALIDPARAMS = -2;
inline constexpr int32_t DDERR_INVALIDCAPS = -3;
inline constexpr int32_t DDERR_OUTOFMEMORY = -4;
inline constexpr int32_t DDERR_OUTOFVIDEOMEMORY = -5;
inline constexpr int32_t DDERR_SURFACELOST = -6;
inline constexpr int32_t DDERR_WRONGMODE = -7;
inline constexpr int32_t DDERR_NOTLOCKED = -8;
inline constexpr int32_t DDERR_NOCLIPPERATTACHED = -9;

inline constexpr uint32_t DDSCL_NORMAL = 0x8;

// Which fields of a surface description are given.
inline constexpr uint32_t DDSD_CAPS = 0x1;
inline constexpr uint32_t DDSD_HEIGHT = 0x2;
inline constexpr uint32_t DDSD_WIDTH = 0x4;
inline constexpr uint32_t DDSD_PITCH = 0x8;
inline constexpr uint32_t DDSD_ZBUFFERBITDEPTH = 0x40;
inline constexpr uint32_t DDSD_LPSURFACE = 0x800;
inline constexpr uint32_t DDSD_PIXELFORMAT = 0x1000;
inline constexpr uint32_t DDSD_CKSRCBLT = 0x10000;
inline constexpr uint32_t DDSD_MIPMAPCOUNT = 0x20000;

// Surface capabilities.
inline constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
inline constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
inline constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;
inline constexpr uint32_t DDSCAPS_SYSTEMMEMORY = 0x800;
inline constexpr uint32_t DDSCAPS_TEXTURE = 0x1000;
inline constexpr uint32_t DDSCAPS_3DDEVICE = 0x2000;
inline constexpr uint32_t DDSCAPS_VIDEOMEMORY = 0x4000;
inline constexpr uint32_t DDSCAPS_ZBUFFER = 0x20000;
inline constexpr uint32_t DDSCAPS_MIPMAP = 0x400000;
inline constexpr uint32_t DDSCAPS_ALLOCONLOAD = 0x4000000;
inline constexpr uint32_t DDSCAPS_NONLOCALVIDMEM = 0x20000000;

inline constexpr uint32_t DDCKEY_SRCBLT = 0x8;
inline constexpr uint32_t DDPCAPS_8BIT = 0x4;
inline constexpr uint32_t DDPCAPS_INITIALIZE = 0x8;
inline constexpr uint32_t DDPCAPS_ALLOW256 = 0x400;

inline constexpr uint32_t DDBLT_COLORFILL = 0x400;
inline constexpr uint32_t DDBLT_WAIT = 0x1000000;

// DDSURFACEDESC: what CreateSurface is asked for and what GetSurfaceDesc and Lock answer.
struct SvxSurfaceDesc
{
    uint32_t dwFlags = 0;
    int32_t dwHeight = 0;
    int32_t dwWidth = 0;
    int32_t lPitch = 0;
    void* lpSurface = nullptr;
    SvxPixelFormat ddpfPixelFormat;
    uint32_t ddsCaps = 0;
    int32_t dwZBufferBitDepth = 0;
    // Levels of a mipmap chain (DDSD_MIPMAPCOUNT), this one included.
    int32_t dwMipMapCount = 0;
    // The source colour key (DDSD_CKSRCBLT): a pixel value of the surface's format.
    uint32_t dwColorKey = 0;
};

// DDBLTFX: the fill colour of a colour-fill blit, a pixel value of the destination's format.
struct SvxBltFX
{
    uint32_t dwFillColor = 0;
};

class CvxDirectDrawClipper;
class CvxDirect3D;
class CvxDirect3DTexture;

// An 8-bit palette of 256 entries that a texture surface carries.
class CvxDirectDrawPalette
{
public:
    CvxDirectDrawPalette(const CvxDirectDrawPalette&) = delete;
    CvxDirectDrawPalette& operator=(const CvxDirectDrawPalette&) = delete;
    const SvxPaletteEntry* Entries() const noexcept { return m_aEntries; }
    void Release() { delete this; }

private:
    friend class CvxDirectDraw;
    CvxDirectDrawPalette() = default;
    ~CvxDirectDrawPalette() = default;
    SvxPaletteEntry m_aEntries[kPaletteSize];
};

// A surface. Off-screen surfaces hold their pixels in memory that stays where it is for the surface's whole
// life, so a drawer may keep the address that Lock gave it; the primary surface stands for the screen and
// holds none: a blit onto it goes to the window of its clipper.
class CvxDirectDrawSurface
{
public:
    CvxDirectDrawSurface(const CvxDirectDrawSurface&) = delete;
    CvxDirectDrawSurface& operator=(const CvxDirectDrawSurface&) = delete;

    // Everything but the memory address.
    int32_t GetSurfaceDesc(SvxSurfaceDesc& desc) const;
    // The description with the memory address of the whole surface (the rectangle must be null or the whole
    // surface); a lost surface and the primary surface cannot be locked.
    int32_t Lock(const SvxRect* pRect, SvxSurfaceDesc& desc, uint32_t dwFlags);
    int32_t Unlock(void* pMemory);
    // With DDBLT_COLORFILL: fills the destination rectangle (null: the whole surface) with the FX colour.
    // Otherwise copies the source rectangle (null: the whole source) onto the destination rectangle (null:
    // the whole destination) of the same size, converting between pixel formats; onto the primary surface the
    // copy goes to the window of its clipper (the rectangle is then in screen coordinates). Rectangles are
    // clipped to their surfaces. DDERR_SURFACELOST when either surface is lost.
    int32_t Blt(const SvxRect* pDest, CvxDirectDrawSurface* pSource, const SvxRect* pSourceRect,
                uint32_t dwFlags, const SvxBltFX* pFX);
    int32_t IsLost() const;
    // Makes a lost surface usable again; its content is undefined until it is drawn. DDERR_WRONGMODE when the
    // display changed its mode since the surface was made.
    int32_t Restore();
    int32_t SetClipper(CvxDirectDrawClipper* pClipper);
    // A depth surface attached to a back surface.
    int32_t AddAttachedSurface(CvxDirectDrawSurface* pSurface);
    CvxDirectDrawSurface* AttachedDepth() const noexcept { return m_pDepth; }
    // The next level of a mipmap chain (caps DDSCAPS_TEXTURE | DDSCAPS_MIPMAP); it stays the chain's.
    int32_t GetAttachedSurface(uint32_t uCaps, CvxDirectDrawSurface** ppSurface);
    int32_t SetColorKey(uint32_t dwFlags, uint32_t uKey);
    // The surface keeps a copy of the palette's entries; the palette stays the caller's to release.
    int32_t SetPalette(CvxDirectDrawPalette* pPalette);
    // The entries of the palette set last; null before one is set.
    const SvxPaletteEntry* Palette() const noexcept { return m_pPalette.get(); }
    // The texture of a texture surface (IID_IDirect3DTexture2), made on first query; released with the
    // surface unless released before it.
    CvxDirect3DTexture* Texture();
    // Deletes the surface (with the rest of its mipmap chain).
    void Release();

    int32_t Width() const noexcept { return m_desc.dwWidth; }
    int32_t Height() const noexcept { return m_desc.dwHeight; }
    const SvxPixelFormat& PixelFormat() const noexcept { return m_desc.ddpfPixelFormat; }
    // The colour of a pixel inside the surface, palette indices through the display's system palette;
    // transparent black outside.
    SvxRGBA8 ColourAt(int32_t x, int32_t y) const;
    // The colours of n pixels of row y from column x (which must lie inside the surface), palette indices
    // through the palette given.
    void ReadColours(int32_t x, int32_t y, int32_t n, const SvxPaletteEntry* pPalette, SvxRGBA8* pOut) const;

    // For the display: the surface is lost now.
    void MarkLost() noexcept { m_fLost.store(true, std::memory_order_relaxed); }

private:
    friend class CvxDirectDraw;
    friend class CvxDirect3DTexture;
    CvxDirectDrawSurface(CvxDisplay& display, const SvxSurfaceDesc& desc);
    ~CvxDirectDrawSurface();

    bool IsPrimary() const noexcept { return (m_desc.ddsCaps & DDSCAPS_PRIMARYSURFACE) != 0; }
    uint8_t* Row(int32_t y) const noexcept
    {
        return m_pMemory.get() + static_cast<int64_t>(y) * m_desc.lPitch;
    }
    // The rectangle, or the whole surface for null, clipped to the surface.
    SvxRect Clip(const SvxRect* pRect) const noexcept;
    int32_t Fill(const SvxRect& rect, uint32_t uColour);
    int32_t Copy(const SvxRect& rcDest, const CvxDirectDrawSurface& source, const SvxRect& rcSource);

    CvxDisplay& m_display;
    SvxSurfaceDesc m_desc;
    std::unique_ptr<uint8_t[]> m_pMemory;
    uint32_t m_uMode;
    std::atomic<bool> m_fLost;
    int32_t m_cLocks;
    CvxDirectDrawClipper* m_pClipper;
    // Bytes taken from the display's video memory.
    int64_t m_cVideoBytes = 0;
    CvxDirectDrawSurface* m_pDepth = nullptr;
    CvxDirectDrawSurface* m_pNextLevel = nullptr;
    std::unique_ptr<SvxPaletteEntry[]> m_pPalette;
    CvxDirect3DTexture* m_pTexture = nullptr;
};

// Ties a window to the primary surface it is attached to.
class CvxDirectDrawClipper
{
public:
    CvxDirectDrawClipper(const CvxDirectDrawClipper&) = delete;
    CvxDirectDrawClipper& operator=(const CvxDirectDrawClipper&) = delete;

    int32_t SetHWnd(uint32_t dwFlags, CvxHostViewWindow* pWindow);
    CvxHostViewWindow* pWindow() const noexcept { return m_pWindow; }
    void Release();

private:
    friend class CvxDirectDraw;
    explicit CvxDirectDrawClipper(CvxDisplay& display) : m_display(display), m_pWindow(nullptr) {}
    ~CvxDirectDrawClipper() = default;

    CvxDisplay& m_display;
    CvxHostViewWindow* m_pWindow;
};

// The DirectDraw object of one display.
class CvxDirectDraw
{
public:
    CvxDirectDraw(const CvxDirectDraw&) = delete;
    CvxDirectDraw& operator=(const CvxDirectDraw&) = delete;

    int32_t SetCooperativeLevel(CvxHostViewWindow* pWindow, uint32_t dwFlags);
    // A primary surface (DDSCAPS_PRIMARYSURFACE), or an off-screen one of the given size in the display's
    // pixel format, in video memory (DDSCAPS_VIDEOMEMORY, with DDSCAPS_NONLOCALVIDMEM for the non-local kind)
    // or, by default or with DDSCAPS_SYSTEMMEMORY, in system memory. Also a depth surface (DDSCAPS_ZBUFFER
    // with DDSD_ZBUFFERBITDEPTH 16 or 32) and a texture (DDSCAPS_TEXTURE, with DDSD_MIPMAPCOUNT levels when
    // DDSCAPS_MIPMAP | DDSCAPS_COMPLEX; DDSCAPS_ALLOCONLOAD puts it into local video memory). Local video
    // memory is taken from the display's, and refused as DDERR_OUTOFVIDEOMEMORY when that runs out.
    int32_t CreateSurface(const SvxSurfaceDesc& desc, CvxDirectDrawSurface** ppSurface, void* pOuter);
    int32_t CreateClipper(uint32_t dwFlags, CvxDirectDrawClipper** ppClipper, void* pOuter);
    // DDPCAPS_8BIT with 256 entries.
    int32_t CreatePalette(uint32_t dwFlags, const SvxPaletteEntry* pEntries, CvxDirectDrawPalette** ppPalette,
                          void* pOuter);
    // QueryInterface (IID_IDirect3D2): the Direct3D object of the display.
    int32_t QueryDirect3D(CvxDirect3D** ppDirect3D);
    CvxDisplay& Display() const noexcept { return m_display; }
    void Release();

    // The largest side of a surface; larger ones are refused as out of memory.
    static constexpr int32_t kMaxSide = 16384;

private:
    friend int32_t DirectDrawCreate(CvxDisplay* pDisplay, CvxDirectDraw** ppDirectDraw, void* pOuter);
    explicit CvxDirectDraw(CvxDisplay& display) : m_display(display) {}
    ~CvxDirectDraw() = default;
    // One off-screen surface of the finished description, its memory taken from video memory when local.
    int32_t MakeOffscreen(const SvxSurfaceDesc& made, bool fLocalVideo, CvxDirectDrawSurface** ppSurface);

    CvxDisplay& m_display;
};

// The library's two entries. DirectDrawCreate makes the DirectDraw object of a display (the display the
// caller's window shows on stands where the system passes a driver's GUID); DirectDrawEnumerateA reports the
// one driver, the primary display's.
using PvxDDEnumCallback = int32_t (*)(void* pGuid, const char* pszDescription, const char* pszName,
                                      void* pContext);
int32_t DirectDrawCreate(CvxDisplay* pDisplay, CvxDirectDraw** ppDirectDraw, void* pOuter);
int32_t DirectDrawEnumerateA(PvxDDEnumCallback pfnCallback, void* pContext);
using PvxDirectDrawCreate = decltype(&DirectDrawCreate);
using PvxDirectDrawEnumerateA = decltype(&DirectDrawEnumerateA);

// A graphics library of a display, loaded by name: "DDRAW.DLL" is the only one there is.
class CvxPlatformLibrary
{
public:
    // LoadLibrary: null when the display's machine has no library of that name (compared ignoring case).
    static CvxPlatformLibrary* Load(const CvxDisplay& display, const char* pszName);
    // GetProcAddress: the entry of that name, null when the library lacks it.
    void* GetProcAddress(const char* pszName) const;
    // FreeLibrary: deletes the handle.
    void Free();

private:
    explicit CvxPlatformLibrary(const CvxDisplay& display) : m_display(display) {}
    const CvxDisplay& m_display;
};

} // namespace Quillomere
