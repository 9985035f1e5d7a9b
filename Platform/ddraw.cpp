// The DirectDraw stand-in: the library found by name, the DirectDraw object, memory surfaces with colour
// fills, converting blits, a lost state and restore, and the clipper.
#include "Platform/ddraw.h"

#include "Platform/d3d.h"
#include "Platform/display.h"
#include "Platform/viewwindow.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <strings.h>

namespace Quillomere
{

namespace
{

// Rows start at multiples of this many bytes, so a pitch is usually more than width times pixel size.
constexpr int32_t kPitchAlignment = 16;

// Decides which caller-supplied formats CreateSurface accepts. An 8-bit format passes whether or
// not it is palette-indexed; the wider ones pass only when they are not. The display's own format
// and the format made for a depth surface don't go through this check.
bool IsValidFormat(const SvxPixelFormat& format) noexcept
{
    switch (format.dwRGBBitCount)
    {
    case 8:
        return true;
    case 16:
    case 24:
    case 32:
        return !format.IsPaletteIndexed();
    default:
        return false;
    }
}

// The memory kind a request of off-screen capabilities names, and the display failure that refuses it.
uint32_t MemoryCaps(uint32_t uCaps, EvxDisplayFailure& failure) noexcept
{
    // Non-local memory is tested first because a request for it may also carry DDSCAPS_VIDEOMEMORY
    // and would otherwise be taken for local memory. The pair returned differs from
    // DDSCAPS_VIDEOMEMORY alone, and CreateSurface relies on that difference to charge only local
    // surfaces to the display's video memory.
    if ((uCaps & DDSCAPS_NONLOCALVIDMEM) != 0)
    {
        failure = evxFailNonLocal;
        return DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM;
    }
    if ((uCaps & DDSCAPS_VIDEOMEMORY) != 0)
    {
        failure = evxFailVideoMemory;
        return DDSCAPS_VIDEOMEMORY;
    }
    failure = evxFailSystemMemory;
    return DDSCAPS_SYSTEMMEMORY;
}

} // namespace

// ---- surfaces ---------------------------------------------------------------------------------------------

CvxDirectDrawSurface::CvxDirectDrawSurface(CvxDisplay& display, const SvxSurfaceDesc& desc)
    : m_display(display), m_desc(desc), m_uMode(display.ModeNumber()), m_fLost(false), m_cLocks(0),
      m_pClipper(nullptr)
{
    m_desc.lpSurface = nullptr;
    // The flags are rebuilt from the fields that hold something, so a mipmap count of 3 sets
    // DDSD_MIPMAPCOUNT by itself. The colour key can't be told from its value, since 0 is a
    // possible key, so its flag is taken over from the description passed in.
    m_desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT |
                     (desc.dwFlags & DDSD_CKSRCBLT) | (desc.dwMipMapCount > 0 ? DDSD_MIPMAPCOUNT : 0) |
                     (desc.dwZBufferBitDepth > 0 ? DDSD_ZBUFFERBITDEPTH : 0);
    display.EnterSurface(this);
}

// Releasing the next level runs that level's own destructor, so deleting the head takes down the
// whole chain and each level gives back its own bytes. The attached depth surface and the clipper
// are only pointed to and are not released here.
CvxDirectDrawSurface::~CvxDirectDrawSurface()
{
    if (m_pTexture != nullptr)
        m_pTexture->Release();
    if (m_pNextLevel != nullptr)
        m_pNextLevel->Release();
    // The count is 0 for a surface outside local video memory, so such a surface gives nothing
    // back.
    m_display.GiveVideoMemory(m_cVideoBytes);
    m_display.LeaveSurface(this);
}

int32_t CvxDirectDrawSurface::GetSurfaceDesc(SvxSurfaceDesc& desc) const
{
    if (!IsPrimary() && m_display.Fails(evxFailSurfaceDesc))
        return DDERR_GENERIC;
    desc = m_desc;
    return DD_OK;
}

int32_t CvxDirectDrawSurface::Lock(const SvxRect* pRect, SvxSurfaceDesc& desc, uint32_t)
{
    // IsLost answers a result code, not a bool: DD_OK is 0 and reads as false, DDERR_SURFACELOST
    // reads as true.
    if (IsLost())
        return DDERR_SURFACELOST;
    if (IsPrimary() || m_display.Fails(evxFailLock))
        return DDERR_GENERIC;
    if (pRect != nullptr && !(*pRect == SvxRect{0, 0, Width(), Height()}))
        return DDERR_INVALIDPARAMS;
    // The address goes into the caller's copy only. m_desc keeps its null pointer, which is why
    // GetSurfaceDesc never hands out an address.
    desc = m_desc;
    desc.dwFlags |= DDSD_LPSURFACE;
    desc.lpSurface = m_pMemory.get();
    // Locks are counted: two calls to Lock need two to Unlock, and a third Unlock answers
    // DDERR_NOTLOCKED.
    ++m_cLocks;
    return DD_OK;
}

int32_t CvxDirectDrawSurface::Unlock(void*)
{
    // Loss is not checked here, so a lock taken before the surface was lost can still be ended.
    if (m_cLocks == 0)
        return DDERR_NOTLOCKED;
    --m_cLocks;
    return DD_OK;
}

int32_t CvxDirectDrawSurface::IsLost() const
{
    // Being lost is nothing but this flag. The pixel memory is neither freed nor moved, so an
    // address from an earlier Lock still points to the same rows.
    return m_fLost.load(std::memory_order_relaxed) ? DDERR_SURFACELOST : DD_OK;
}

int32_t CvxDirectDrawSurface::Restore()
{
    // m_uMode is set once, in the constructor. While the display's mode number differs from it,
    // Restore keeps failing and the caller has to make a new surface instead.
    if (m_uMode != m_display.ModeNumber())
        return DDERR_WRONGMODE;
    m_fLost.store(false, std::memory_order_relaxed);
    return DD_OK;
}

int32_t CvxDirectDrawSurface::SetClipper(CvxDirectDrawClipper* pClipper)
{
    if (m_display.Fails(evxFailClipperAttach))
        return DDERR_GENERIC;
    // The surface does not own the clipper, so the clipper must outlive its use here or be
    // replaced first. Null detaches it, after which blits onto the primary surface succeed but
    // show nothing.
    m_pClipper = pClipper;
    return DD_OK;
}

int32_t CvxDirectDrawSurface::AddAttachedSurface(CvxDirectDrawSurface* pSurface)
{
    // The depth surface may be larger than this one but not smaller on either side: a 640 by 480
    // surface takes an 800 by 600 depth surface, but not one of 800 by 400.
    if (pSurface == nullptr || (pSurface->m_desc.ddsCaps & DDSCAPS_ZBUFFER) == 0 ||
        pSurface->Width() < Width() || pSurface->Height() < Height())
        return DDERR_INVALIDPARAMS;
    m_pDepth = pSurface;
    return DD_OK;
}

int32_t CvxDirectDrawSurface::GetAttachedSurface(uint32_t uCaps, CvxDirectDrawSurface** ppSurface)
{
    if (ppSurface == nullptr)
        return DDERR_INVALIDPARAMS;
    *ppSurface = nullptr;
    // The capabilities must be exactly this pair, with no further bits. The last level of a chain
    // has no next one and fails here, which ends a caller's walk down the levels.
    if (uCaps != (DDSCAPS_TEXTURE | DDSCAPS_MIPMAP) || m_pNextLevel == nullptr)
        return DDERR_GENERIC;
    *ppSurface = m_pNextLevel;
    return DD_OK;
}

int32_t CvxDirectDrawSurface::SetColorKey(uint32_t dwFlags, uint32_t uKey)
{
    if (dwFlags != DDCKEY_SRCBLT)
        return DDERR_INVALIDPARAMS;
    m_desc.dwFlags |= DDSD_CKSRCBLT;
    m_desc.dwColorKey = uKey;
    return DD_OK;
}

int32_t CvxDirectDrawSurface::SetPalette(CvxDirectDrawPalette* pPalette)
{
    if (!PixelFormat().IsPaletteIndexed() || pPalette == nullptr)
        return DDERR_INVALIDPARAMS;
    // The array is made once and then overwritten, so a pointer from Palette stays valid when
    // another palette is set, though the entries behind it change.
    if (m_pPalette == nullptr)
        m_pPalette.reset(new SvxPaletteEntry[kPaletteSize]);
    std::copy_n(pPalette->Entries(), kPaletteSize, m_pPalette.get());
    return DD_OK;
}

CvxDirect3DTexture* CvxDirectDrawSurface::Texture()
{
    if (m_pTexture == nullptr && (m_desc.ddsCaps & DDSCAPS_TEXTURE) != 0)
        m_pTexture = CvxDirect3DTexture::QueryFrom(this);
    return m_pTexture;
}

// There is no reference count, so a single call ends the surface. It must not be called on a lower
// level of a chain, because the level above still holds the pointer and would release it again.
void CvxDirectDrawSurface::Release()
{
    delete this;
}

SvxRect CvxDirectDrawSurface::Clip(const SvxRect* pRect) const noexcept
{
    // Row, Fill and Copy do no bounds checks of their own, so Blt passes rectangles for memory
    // surfaces through here first.
    const SvxRect whole{0, 0, Width(), Height()};
    return pRect != nullptr ? Intersect(*pRect, whole) : whole;
}

SvxRGBA8 CvxDirectDrawSurface::ColourAt(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= Width() || y >= Height() || m_pMemory == nullptr)
        return SvxRGBA8{0, 0, 0, 0};
    // The system palette is fetched again on each call, even for a single pixel. For longer runs,
    // fetch it once and use ReadColours.
    SvxPaletteEntry aPalette[kPaletteSize];
    m_display.GetSystemPaletteEntries(0, kPaletteSize, aPalette);
    SvxRGBA8 colour;
    ReadColours(x, y, 1, aPalette, &colour);
    return colour;
}

void CvxDirectDrawSurface::ReadColours(int32_t x, int32_t y, int32_t n, const SvxPaletteEntry* pPalette,
                                       SvxRGBA8* pOut) const
{
    // The offset is in bytes: column 10 of a 2-byte format starts 20 bytes into the row. Nothing
    // is checked here, so x, y and n must already lie inside the surface.
    CvxPixelReader(PixelFormat(), pPalette).ReadRow(Row(y) + x * PixelFormat().BytesPerPixel(), n, pOut);
}

int32_t CvxDirectDrawSurface::Blt(const SvxRect* pDest, CvxDirectDrawSurface* pSource,
                                  const SvxRect* pSourceRect, uint32_t dwFlags, const SvxBltFX* pFX)
{
    if (IsLost() != DD_OK || (pSource != nullptr && pSource->IsLost() != DD_OK))
        return DDERR_SURFACELOST;
    if ((dwFlags & DDBLT_COLORFILL) != 0)
    {
        if (pFX == nullptr)
            return DDERR_INVALIDPARAMS;
        // The primary surface has no memory to fill, so a fill on it reports success and does
        // nothing.
        return IsPrimary() ? DD_OK : Fill(Clip(pDest), pFX->dwFillColor);
    }
    if (pSource == nullptr || pSource->IsPrimary())
        return DDERR_INVALIDPARAMS;
    const SvxRect rcSource = pSource->Clip(pSourceRect);
    if (IsPrimary())
    {
        // The destination is not clipped here: it is in screen coordinates, and the primary
        // surface's own width and height stay 0. A null destination means the source's size placed
        // at the screen's origin.
        const SvxRect rcScreen =
            pDest != nullptr ? *pDest : SvxRect{0, 0, rcSource.Width(), rcSource.Height()};
        if (m_pClipper != nullptr && m_pClipper->pWindow() != nullptr)
            m_pClipper->pWindow()->Present(*pSource, rcSource, rcScreen);
        return DD_OK;
    }
    return Copy(Clip(pDest), *pSource, rcSource);
}

int32_t CvxDirectDrawSurface::Fill(const SvxRect& rect, uint32_t uColour)
{
    const SvxPixelFormat& format = PixelFormat();
    const int32_t cBytes = format.BytesPerPixel();
    // A row of 0 bytes must skip the loop, since writing the first pixel would already touch
    // memory outside the rectangle.
    const size_t cRowBytes = size_t(rect.Width()) * cBytes;
    for (int32_t y = rect.top; y < rect.bottom && cRowBytes > 0; ++y)
    {
        // The first pixel, then the row doubled from what is already written.
        uint8_t* p = Row(y) + rect.left * cBytes;
        format.Write(p, uColour);
        // Five pixels of 2 bytes make 10 bytes: after the first pixel, 2, 4 and then the last 2
        // bytes are copied. A piece is never longer than what is already written, so source and
        // target don't overlap and memcpy is allowed.
        for (size_t cDone = cBytes; cDone < cRowBytes; cDone *= 2)
            std::memcpy(p + cDone, p, std::min(cDone, cRowBytes - cDone));
    }
    return DD_OK;
}

int32_t CvxDirectDrawSurface::Copy(const SvxRect& rcDest, const CvxDirectDrawSurface& source,
                                   const SvxRect& rcSource)
{
    // Nothing is stretched: when the sizes differ, only the smaller width and height are copied,
    // from the top left corners.
    const int32_t cWidth = std::min(rcDest.Width(), rcSource.Width());
    const int32_t cHeight = std::min(rcDest.Height(), rcSource.Height());
    const SvxPixelFormat& to = PixelFormat();
    const SvxPixelFormat& from = source.PixelFormat();
    // Equal formats are copied as raw bytes, so palette indices arrive unchanged instead of being
    // turned into colours and matched again. The source may be this same surface, and spans within
    // a row may then overlap, which memmove permits.
    if (to == from)
    {
        const int32_t cBytes = to.BytesPerPixel();
        for (int32_t y = 0; y < cHeight; ++y)
            std::memmove(Row(rcDest.top + y) + rcDest.left * cBytes,
                         source.Row(rcSource.top + y) + rcSource.left * cBytes, size_t(cWidth) * cBytes);
        return DD_OK;
    }
    // Palette indices are read through the display's system palette here, not through a palette
    // given to the source by SetPalette.
    SvxPaletteEntry aPalette[kPaletteSize];
    m_display.GetSystemPaletteEntries(0, kPaletteSize, aPalette);
    const CvxPixelReader reader(from, aPalette);
    for (int32_t y = 0; y < cHeight; ++y)
    {
        const uint8_t* pFrom = source.Row(rcSource.top + y) + rcSource.left * from.BytesPerPixel();
        uint8_t* pTo = Row(rcDest.top + y) + rcDest.left * to.BytesPerPixel();
        for (int32_t x = 0; x < cWidth; ++x, pFrom += from.BytesPerPixel(), pTo += to.BytesPerPixel())
            to.Write(pTo, to.Pack(reader.Colour(from.Read(pFrom))));
    }
    return DD_OK;
}

// ---- clipper ----------------------------------------------------------------------------------------------

int32_t CvxDirectDrawClipper::SetHWnd(uint32_t, CvxHostViewWindow* pWindow)
{
    if (pWindow == nullptr)
        return DDERR_INVALIDPARAMS;
    if (m_display.Fails(evxFailClipperWindow))
        return DDERR_GENERIC;
    // The window is only pointed to, and Blt looks it up at each blit, so a change takes effect at
    // the next one. A failed call leaves the earlier window in place.
    m_pWindow = pWindow;
    return DD_OK;
}

void CvxDirectDrawClipper::Release()
{
    delete this;
}

// ---- the DirectDraw object --------------------------------------------------------------------------------

int32_t CvxDirectDraw::SetCooperativeLevel(CvxHostViewWindow*, uint32_t dwFlags)
{
    // Other bits may accompany DDSCL_NORMAL. Nothing is stored, so the call only answers whether
    // the level is accepted.
    if ((dwFlags & DDSCL_NORMAL) == 0)
        return DDERR_INVALIDPARAMS;
    return m_display.Fails(evxFailCooperative) ? DDERR_GENERIC : DD_OK;
}

int32_t CvxDirectDraw::CreateSurface(const SvxSurfaceDesc& desc, CvxDirectDrawSurface** ppSurface, void*)
{
    if (ppSurface == nullptr)
        return DDERR_INVALIDPARAMS;
    *ppSurface = nullptr;
    if ((desc.dwFlags & DDSD_CAPS) == 0)
        return DDERR_INVALIDCAPS;
    // The description is built afresh, so a pitch or address the caller passed never reaches the
    // surface.
    SvxSurfaceDesc made;
    made.ddsCaps = desc.ddsCaps;
    made.ddpfPixelFormat = m_display.PixelFormat();
    if ((desc.ddsCaps & DDSCAPS_PRIMARYSURFACE) != 0)
    {
        if (m_display.Fails(evxFailPrimary))
            return DDERR_OUTOFVIDEOMEMORY;
        // Any size or pixel format asked for is ignored: the primary surface takes the display's
        // format and has neither size nor pixel memory.
        made.ddsCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY;
        *ppSurface = new CvxDirectDrawSurface(m_display, made);
        return DD_OK;
    }
    if ((desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc.dwWidth <= 0 ||
        desc.dwHeight <= 0)
        return DDERR_INVALIDPARAMS;
    // This limit also keeps the pitch within 32 bits: 16384 pixels of 4 bytes are 65536 bytes a
    // row, and 16384 such rows are 1 GiB.
    if (desc.dwWidth > kMaxSide || desc.dwHeight > kMaxSide)
        return DDERR_OUTOFMEMORY;
    int32_t cLevels = 1;
    if ((desc.ddsCaps & DDSCAPS_ZBUFFER) != 0)
    {
        // A depth surface without its depth is no surface this library knows how to make.
        const int32_t cBits = desc.dwZBufferBitDepth;
        if ((desc.dwFlags & DDSD_ZBUFFERBITDEPTH) == 0)
            return DDERR_INVALIDCAPS;
        if (cBits != 8 && cBits != 16 && cBits != 24 && cBits != 32)
            return DDERR_INVALIDPARAMS;
        // The depth alone decides this format; a pixel format sent along with it is not looked at.
        made.ddpfPixelFormat = SvxPixelFormat{0, cBits, 0, 0, 0};
        made.dwZBufferBitDepth = cBits;
    }
    else if ((desc.dwFlags & DDSD_PIXELFORMAT) != 0)
    {
        if (!IsValidFormat(desc.ddpfPixelFormat))
            return DDERR_INVALIDPARAMS;
        made.ddpfPixelFormat = desc.ddpfPixelFormat;
    }
    // Without all three capabilities and the count's flag, a mipmap count is ignored and a single
    // level is made.
    if ((desc.ddsCaps & (DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX)) ==
            (DDSCAPS_TEXTURE | DDSCAPS_MIPMAP | DDSCAPS_COMPLEX) &&
        (desc.dwFlags & DDSD_MIPMAPCOUNT) != 0)
    {
        // Each level halves the last; a chain cannot go below one pixel.
        const int32_t cMost = std::bit_width(uint32_t(std::max(desc.dwWidth, desc.dwHeight)));
        // For 256 by 64 the longer side decides: the bit width of 256 is 9, so up to 9 levels are
        // allowed, from 256 down to 1.
        if (desc.dwMipMapCount < 1 || desc.dwMipMapCount > cMost)
            return DDERR_INVALIDPARAMS;
        cLevels = desc.dwMipMapCount;
        made.dwMipMapCount = cLevels;
    }
    if ((desc.dwFlags & DDSD_CKSRCBLT) != 0)
        made.dwColorKey = desc.dwColorKey;
    uint32_t uCaps = desc.ddsCaps;
    // This flag overrides any other memory kind asked for and forces local video memory, so the
    // surface is charged to the display.
    if ((uCaps & DDSCAPS_ALLOCONLOAD) != 0)
        uCaps = (uCaps & ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_NONLOCALVIDMEM)) | DDSCAPS_VIDEOMEMORY;
    EvxDisplayFailure failure;
    const uint32_t uMemory = MemoryCaps(uCaps, failure);
    if (m_display.Fails(failure))
        return failure == evxFailSystemMemory ? DDERR_OUTOFMEMORY : DDERR_OUTOFVIDEOMEMORY;
    // The requested memory bits are replaced by the kind chosen, so the capabilities tell where
    // the surface really is, even when the caller named no kind.
    made.ddsCaps = (uCaps & ~(DDSCAPS_VIDEOMEMORY | DDSCAPS_NONLOCALVIDMEM | DDSCAPS_SYSTEMMEMORY)) | uMemory;
    made.dwFlags = desc.dwFlags & DDSD_CKSRCBLT;

    CvxDirectDrawSurface* pHead = nullptr;
    // ppLink is the place where the next surface is stored: first pHead, then m_pNextLevel of the
    // level just made. This builds the chain from largest to smallest without a special case for
    // the head.
    CvxDirectDrawSurface** ppLink = &pHead;
    for (int32_t i = 0; i < cLevels; ++i)
    {
        // The shorter side stops at 1 while the longer one goes on halving: level 7 of 256 by 64
        // is 2 by 1.
        made.dwWidth = std::max(desc.dwWidth >> i, 1);
        made.dwHeight = std::max(desc.dwHeight >> i, 1);
        const int32_t iResult = MakeOffscreen(made, uMemory == DDSCAPS_VIDEOMEMORY, ppLink);
        if (iResult != DD_OK)
        {
            // MakeOffscreen leaves the link untouched when it fails, so the chain ends in null.
            // Releasing the head then deletes the levels already made and returns their video
            // memory.
            if (pHead != nullptr)
                pHead->Release();
            return iResult;
        }
        ppLink = &(*ppLink)->m_pNextLevel;
    }
    *ppSurface = pHead;
    return DD_OK;
}

int32_t CvxDirectDraw::MakeOffscreen(const SvxSurfaceDesc& made, bool fLocalVideo,
                                     CvxDirectDrawSurface** ppSurface)
{
    SvxSurfaceDesc desc = made;
    const int64_t cRowBytes = int64_t(desc.dwWidth) * desc.ddpfPixelFormat.BytesPerPixel();
    // Rounds up to the next multiple of 16: 100 pixels of 2 bytes are 200 bytes and give a pitch
    // of 208. The sums are done in 64 bits.
    desc.lPitch = static_cast<int32_t>((cRowBytes + kPitchAlignment - 1) / kPitchAlignment * kPitchAlignment);
    const int64_t cBytes = int64_t(desc.lPitch) * desc.dwHeight;
    // The bytes are reserved before anything is allocated, so a failure after this must give them
    // back. Once the surface exists, its destructor does that through m_cVideoBytes.
    if (fLocalVideo && !m_display.TakeVideoMemory(cBytes))
        return DDERR_OUTOFVIDEOMEMORY;
    // The trailing parentheses set all bytes to zero, so a new surface starts cleared. With
    // nothrow, running out of memory becomes a null pointer and a result code instead of an
    // exception.
    std::unique_ptr<uint8_t[]> pMemory(new (std::nothrow) uint8_t[size_t(cBytes)]());
    if (pMemory == nullptr)
    {
        if (fLocalVideo)
            m_display.GiveVideoMemory(cBytes);
        return DDERR_OUTOFMEMORY;
    }
    auto* pSurface = new CvxDirectDrawSurface(m_display, desc);
    pSurface->m_pMemory = std::move(pMemory);
    pSurface->m_cVideoBytes = fLocalVideo ? cBytes : 0;
    *ppSurface = pSurface;
    return DD_OK;
}

int32_t CvxDirectDraw::CreatePalette(uint32_t dwFlags, const SvxPaletteEntry* pEntries,
                                     CvxDirectDrawPalette** ppPalette, void*)
{
    if (ppPalette == nullptr)
        return DDERR_INVALIDPARAMS;
    *ppPalette = nullptr;
    if ((dwFlags & DDPCAPS_8BIT) == 0 || pEntries == nullptr)
        return DDERR_INVALIDPARAMS;
    auto* pPalette = new CvxDirectDrawPalette();
    // All kPaletteSize entries are read whatever the other flags say, so the caller's array must
    // be that long.
    std::copy_n(pEntries, kPaletteSize, pPalette->m_aEntries);
    *ppPalette = pPalette;
    return DD_OK;
}

int32_t CvxDirectDraw::QueryDirect3D(CvxDirect3D** ppDirect3D)
{
    if (ppDirect3D == nullptr)
        return DDERR_INVALIDPARAMS;
    *ppDirect3D = new CvxDirect3D(m_display);
    return DD_OK;
}

int32_t CvxDirectDraw::CreateClipper(uint32_t, CvxDirectDrawClipper** ppClipper, void*)
{
    if (ppClipper == nullptr)
        return DDERR_INVALIDPARAMS;
    *ppClipper = nullptr;
    if (m_display.Fails(evxFailClipper))
        return DDERR_GENERIC;
    *ppClipper = new CvxDirectDrawClipper(m_display);
    return DD_OK;
}

// Surfaces, palettes and clippers keep no pointer to this object, so they may outlive it. Surfaces
// and clippers do refer to the display, which must outlive them.
void CvxDirectDraw::Release()
{
    delete this;
}

// ---- the library ------------------------------------------------------------------------------------------

int32_t DirectDrawCreate(CvxDisplay* pDisplay, CvxDirectDraw** ppDirectDraw, void*)
{
    if (ppDirectDraw == nullptr)
        return DDERR_INVALIDPARAMS;
    *ppDirectDraw = nullptr;
    if (pDisplay == nullptr)
        return DDERR_INVALIDPARAMS;
    if (pDisplay->Fails(evxFailCreate))
        return DDERR_GENERIC;
    *ppDirectDraw = new CvxDirectDraw(*pDisplay);
    return DD_OK;
}

int32_t DirectDrawEnumerateA(PvxDDEnumCallback pfnCallback, void* pContext)
{
    if (pfnCallback == nullptr)
        return DDERR_INVALIDPARAMS;
    // There is one driver to report, so the callback's answer, which could only ask to go on or
    // stop, is not used.
    pfnCallback(nullptr, "Primary Display Driver", "display", pContext);
    return DD_OK;
}

CvxPlatformLibrary* CvxPlatformLibrary::Load(const CvxDisplay& display, const char* pszName)
{
    // The whole name must match apart from case: "ddraw.dll" is found, but a name with a path or
    // without the extension is not.
    if (pszName == nullptr || strcasecmp(pszName, "DDRAW.DLL") != 0 || display.Fails(evxNoLibrary))
        return nullptr;
    return new CvxPlatformLibrary(display);
}

void* CvxPlatformLibrary::GetProcAddress(const char* pszName) const
{
    if (pszName == nullptr)
        return nullptr;
    // Unlike the library's name, entry names are compared with case. The caller must cast the
    // pointer back to the exact function type, PvxDirectDrawCreate or PvxDirectDrawEnumerateA,
    // before calling it.
    if (std::strcmp(pszName, "DirectDrawCreate") == 0 && !m_display.Fails(evxNoCreateEntry))
        return reinterpret_cast<void*>(&DirectDrawCreate);
    if (std::strcmp(pszName, "DirectDrawEnumerateA") == 0 && !m_display.Fails(evxNoEnumerateEntry))
        return reinterpret_cast<void*>(&DirectDrawEnumerateA);
    return nullptr;
}

void CvxPlatformLibrary::Free()
{
    delete this;
}

} // namespace Quillomere
