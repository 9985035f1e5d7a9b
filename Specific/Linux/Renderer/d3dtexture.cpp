// The textures of the Direct3D path: loading within limited texture memory (evicting the oldest), the
// system-memory mip chain with its video-memory copy on hardware devices, levels filled by the format's
// masks, and the quantising of a level into a palette.
#include "Platform/d3d.h"
#include "Platform/ddraw.h"
#include "Renderer/ddrawdevice.h"
#include "Renderer/materials.h"
#include "Renderer/multirend.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

namespace Quillomere
{

namespace
{

constexpr uint32_t kMipChain = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;

// The 6 x 6 x 6 cube's level of a channel, undithered: v / 51, and 4 for 255.
int32_t CubeLevel(int32_t v) noexcept
{
    return v == 255 ? 4 : v / 51;
}

// Where a channel of a mask goes: the lowest bit and the bits lost from 8.
struct SvxChannelPlace
{
    int32_t iShift = 0;
    int32_t iLoss = 8;
};

SvxChannelPlace PlaceOf(uint32_t uMask) noexcept
{
    if (uMask == 0)
        return SvxChannelPlace{};
    return SvxChannelPlace{std::countr_zero(uMask), std::max(0, 8 - std::popcount(uMask))};
}

// A texel's red, green, blue and alpha packed into the places.
uint32_t PackTexel(const uint8_t* pTexel, const SvxChannelPlace* pPlaces) noexcept
{
    uint32_t u = 0;
    for (int32_t c = 0; c < 4; ++c)
        if (pPlaces[c].iLoss < 8)
            u |= uint32_t(pTexel[c] >> pPlaces[c].iLoss) << pPlaces[c].iShift;
    return u;
}

} // namespace

uint32_t CvxMultiDevice::LoadTexture(CvxMultiMap& map)
{
    if (map.iAge == -1 || m_pRenderer == nullptr)
        return 0;
    for (;;)
    {
        if (const uint32_t hTexture = CreateTexture(map); hTexture != 0)
        {
            map.iAge = 1;
            return hTexture;
        }
        CvxMultiMap* pOldest = nullptr;
        const CvxContiguousArray<CvxMultiMap*>& apMaps = m_pRenderer->Maps();
        for (int32_t i = 0; i < apMaps.Count(); ++i)
        {
            CvxMultiMap* pMap = apMaps.Data()[i];
            if (pMap != &map && pMap->hTexture != 0 && (pOldest == nullptr || pMap->iAge > pOldest->iAge))
                pOldest = pMap;
        }
        if (pOldest == nullptr)
        {
            map.iAge = -1;
            return 0;
        }
        ForgetTexture(pOldest->hTexture);
        pOldest->ReleaseDeviceTexture();
    }
}

uint32_t CvxMultiDevice::CreateTexture(CvxMultiMap& map)
{
    if (map.hTexture != 0)
        return map.hTexture;
    if ((map.pSystemSurface == nullptr || map.pSystemTexture == nullptr) && CreateSystemTexture(map) == 0)
        return 0;
    uint32_t hTexture = 0;
    if ((CurrentModeFlags() & kModeHardware) == 0)
    {
        if (map.pSystemTexture->GetHandle(m_pD3DDevice, &hTexture) != DD_OK)
            return 0;
        map.hTexture = hTexture;
        return hTexture;
    }
    SvxSurfaceDesc desc;
    if (map.pSystemSurface->GetSurfaceDesc(desc) != DD_OK)
        return 0;
    desc.dwFlags &=
        DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT | DDSD_CKSRCBLT;
    desc.ddsCaps = DDSCAPS_TEXTURE | DDSCAPS_COMPLEX | DDSCAPS_MIPMAP | DDSCAPS_ALLOCONLOAD;
    CvxDirectDrawSurface* pVideo = nullptr;
    if (m_pDirectDraw->CreateSurface(desc, &pVideo, nullptr) != DD_OK)
        return 0;
    SvxSurfaceDesc video;
    CvxDirect3DTexture* pTexture = nullptr;
    if (pVideo->GetSurfaceDesc(video) == DD_OK && (video.ddsCaps & DDSCAPS_VIDEOMEMORY) != 0)
        pTexture = pVideo->Texture();
    if (pTexture == nullptr || pTexture->Load(map.pSystemTexture) != DD_OK ||
        pTexture->GetHandle(m_pD3DDevice, &hTexture) != DD_OK || hTexture == 0)
    {
        // The system-memory copy stays with the map for the next try.
        pVideo->Release();
        return 0;
    }
    map.SetDeviceTexture(map.pSystemSurface, map.pSystemTexture, pVideo, pTexture, hTexture);
    return hTexture;
}

int32_t CvxMultiDevice::CreateSystemTexture(CvxMultiMap& map)
{
    if (map.Pixels() == nullptr || map.cLevels <= 0)
        return 0;
    SvxSurfaceDesc desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT;
    desc.dwWidth = map.cWidth;
    desc.dwHeight = map.cHeight;
    desc.dwMipMapCount = map.cLevels;
    desc.ddpfPixelFormat = m_textureFormat;
    desc.ddsCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY | DDSCAPS_COMPLEX | DDSCAPS_MIPMAP;
    if (m_fAlphaTest == 0 && (map.fFlags & kMaterialTransparentTexels) != 0)
    {
        desc.dwFlags |= DDSD_CKSRCBLT;
        desc.dwColorKey = 0;
    }
    CvxDirectDrawSurface* pSurface = nullptr;
    if (m_pDirectDraw->CreateSurface(desc, &pSurface, nullptr) != DD_OK)
        return 0;
    CvxDirect3DTexture* pTexture = nullptr;
    bool fFilled = FillLevel(*pSurface, map, 0) != 0 && (pTexture = pSurface->Texture()) != nullptr;
    CvxDirectDrawSurface* pLevel = pSurface;
    for (int32_t i = 1; fFilled && i < map.cLevels; ++i)
        fFilled = pLevel->GetAttachedSurface(kMipChain, &pLevel) == DD_OK && FillLevel(*pLevel, map, i) != 0;
    if (!fFilled)
    {
        pSurface->Release();
        return 0;
    }
    map.SetDeviceTexture(pSurface, pTexture, nullptr, nullptr, 0);
    return 1;
}

int32_t CvxMultiDevice::FillLevel(CvxDirectDrawSurface& level, const CvxMultiMap& map, int32_t iLevel)
{
    int32_t w = 0, h = 0;
    const uint8_t* pTexels = map.GetLevel(iLevel, w, h);
    SvxSurfaceDesc locked;
    if (pTexels == nullptr || level.Lock(nullptr, locked, 0) != DD_OK)
        return 0;
    if (locked.dwWidth != w || locked.dwHeight != h)
    {
        level.Unlock(locked.lpSurface);
        return 0;
    }
    auto* pMemory = static_cast<uint8_t*>(locked.lpSurface);
    const SvxPixelFormat& format = locked.ddpfPixelFormat;
    const bool fKeyed = (locked.dwFlags & DDSD_CKSRCBLT) != 0;
    if (format.IsPaletteIndexed())
    {
        SvxPaletteEntry aPalette[kPaletteSize];
        QuantiseTexture(pTexels, w, h, pMemory, locked.lPitch, aPalette);
        if (fKeyed)
            level.SetColorKey(DDCKEY_SRCBLT, 0);
        level.Unlock(locked.lpSurface);
        CvxDirectDrawPalette* pPalette = nullptr;
        if (m_pDirectDraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256 | DDPCAPS_INITIALIZE, aPalette,
                                         &pPalette, nullptr) != DD_OK)
            return 0;
        const int32_t iResult = level.SetPalette(pPalette);
        pPalette->Release();
        return iResult == DD_OK ? 1 : 0;
    }
    const SvxChannelPlace aPlaces[4] = {PlaceOf(format.dwRBitMask), PlaceOf(format.dwGBitMask),
                                        PlaceOf(format.dwBBitMask), PlaceOf(format.dwRGBAlphaBitMask)};
    if (fKeyed)
    {
        const uint8_t abKey[4] = {uint8_t(map.uColourKey >> 24), uint8_t(map.uColourKey >> 16),
                                  uint8_t(map.uColourKey >> 8), uint8_t(map.uColourKey)};
        level.SetColorKey(DDCKEY_SRCBLT, PackTexel(abKey, aPlaces));
    }
    if (format.dwRGBBitCount == 16 || format.dwRGBBitCount == 32)
        for (int32_t y = 0; y < h; ++y)
        {
            uint8_t* pRow = pMemory + int64_t(y) * locked.lPitch;
            const uint8_t* pTexel = pTexels + size_t(y) * size_t(w) * 4;
            for (int32_t x = 0; x < w; ++x, pTexel += 4)
                format.Write(pRow + x * format.BytesPerPixel(), PackTexel(pTexel, aPlaces));
        }
    level.Unlock(locked.lpSurface);
    return 1;
}

void CvxMultiDevice::QuantiseTexture(const uint8_t* pTexels, int32_t cWidth, int32_t cHeight, uint8_t* pOut,
                                     int32_t lPitch, SvxPaletteEntry* pPalette)
{
    std::fill_n(pPalette, kPaletteSize, SvxPaletteEntry{});
    std::unordered_map<uint32_t, uint8_t> indices;
    int32_t cEntries = 1;
    bool fCube = false;
    for (int32_t y = 0; y < cHeight && !fCube; ++y)
    {
        const uint8_t* pTexel = pTexels + size_t(y) * size_t(cWidth) * 4;
        uint8_t* pRow = pOut + int64_t(y) * lPitch;
        for (int32_t x = 0; x < cWidth; ++x, pTexel += 4)
        {
            // A run of the same texel takes the index found for its first.
            if (x > 0 && std::equal(pTexel, pTexel + 4, pTexel - 4))
            {
                pRow[x] = pRow[x - 1];
                continue;
            }
            if (pTexel[3] < 128)
            {
                pRow[x] = 0;
                continue;
            }
            const uint32_t uColour = uint32_t(pTexel[0]) << 16 | uint32_t(pTexel[1]) << 8 | pTexel[2];
            auto [it, fNew] = indices.try_emplace(uColour, uint8_t(cEntries));
            if (fNew)
            {
                if (cEntries == kPaletteSize)
                {
                    fCube = true;
                    break;
                }
                pPalette[cEntries] = SvxPaletteEntry{pTexel[0], pTexel[1], pTexel[2], 0};
                ++cEntries;
            }
            pRow[x] = it->second;
        }
    }
    if (!fCube)
        return;
    std::fill_n(pPalette, kPaletteSize, SvxPaletteEntry{});
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t g = 0; g < 6; ++g)
            for (int32_t b = 0; b < 6; ++b)
                pPalette[10 + 36 * r + 6 * g + b] =
                    SvxPaletteEntry{uint8_t(51 * r), uint8_t(51 * g), uint8_t(51 * b), 0};
    for (int32_t y = 0; y < cHeight; ++y)
    {
        const uint8_t* pTexel = pTexels + size_t(y) * size_t(cWidth) * 4;
        uint8_t* pRow = pOut + int64_t(y) * lPitch;
        for (int32_t x = 0; x < cWidth; ++x, pTexel += 4)
            pRow[x] = pTexel[3] < 128 ? 0
                                      : uint8_t(10 + 36 * CubeLevel(pTexel[0]) + 6 * CubeLevel(pTexel[1]) +
                                                CubeLevel(pTexel[2]));
    }
}

} // namespace Quillomere
