// The materials and maps of CvxMultiRenderer: copies of the scene's material entities and of the images they
// use, brought up to date when the core's change stamps say so, with the mip chain of blitrender's maps.
#include "Renderer/materials.h"

#include "Core/interfaces/geominterfaces.h"
#include "Core/interfaces/imageinterfaces.h"
#include "Core/interfaces/lightinterfaces.h"
#include "Core/model/core.h"
#include "Core/model/world.h"
#include "Renderer/edition.h"
#include "Renderer/facetpoint.h"
#include "Renderer/firstinterface.h"
#include "Renderer/multirend.h"
#include "Renderer/treewalk.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{

constexpr CvxTransparentColor kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr CvxTransparentColor kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// The entry of the colours at i, or the fallback outside them.
const CvxTransparentColor& ColourAt(const CvxContiguousArray<CvxTransparentColor>* pacol, int32_t i,
                                    const CvxTransparentColor& colFallback) noexcept
{
    if (pacol == nullptr || i < 0 || i >= pacol->Count())
        return colFallback;
    return pacol->Data()[i];
}

// The largest power of two not above n, at least 8 and at most CvxMultiMap::kMaxSide.
int32_t LevelZeroSide(int32_t n) noexcept
{
    int32_t s = 8;
    while (s < CvxMultiMap::kMaxSide && int64_t(s) * 2 <= n)
        s *= 2;
    return s;
}

int32_t HighestBit(int32_t n) noexcept
{
    int32_t i = 0;
    while (n > 1)
    {
        n >>= 1;
        ++i;
    }
    return i;
}

// Nearest-texel resampling: target row i takes source row i h / H, the last target row the last source row;
// columns likewise.
void Resample(const uint8_t* pSource, int32_t w, int32_t h, uint8_t* pTarget, int32_t W, int32_t H) noexcept
{
    for (int32_t i = 0; i < H; ++i)
    {
        const int32_t r = i == H - 1 ? h - 1 : static_cast<int32_t>(int64_t(i) * h / H);
        const uint8_t* pRow = pSource + size_t(r) * size_t(w) * 4;
        uint8_t* pOut = pTarget + size_t(i) * size_t(W) * 4;
        for (int32_t j = 0; j < W; ++j)
        {
            const int32_t c = j == W - 1 ? w - 1 : static_cast<int32_t>(int64_t(j) * w / W);
            std::memcpy(pOut + size_t(j) * 4, pRow + size_t(c) * 4, 4);
        }
    }
}

// The next level: every texel the sum of the 2 x 2 below it shifted right by 2.
void HalveLevel(const uint8_t* pSource, int32_t w, int32_t h, uint8_t* pTarget) noexcept
{
    const int32_t W = w / 2, H = h / 2;
    for (int32_t i = 0; i < H; ++i)
    {
        const uint8_t* pTop = pSource + size_t(2 * i) * size_t(w) * 4;
        const uint8_t* pBottom = pTop + size_t(w) * 4;
        uint8_t* pOut = pTarget + size_t(i) * size_t(W) * 4;
        for (int32_t j = 0; j < W * 4; ++j)
        {
            const int32_t k = (j / 4) * 8 + (j % 4);
            pOut[j] = static_cast<uint8_t>((pTop[k] + pTop[k + 4] + pBottom[k] + pBottom[k + 4]) >> 2);
        }
    }
}

} // namespace

// ---- materials --------------------------------------------------------------------------------------------

CvxMultiMaterial::CvxMultiMaterial(CvxMultiRenderer* pRenderer, CvxMultiDevice* pDevice,
                                   int32_t idEntity) noexcept
    : idEntity(idEntity), uStamp(CvxCore::NextChange()), pRenderer(pRenderer), pDevice(pDevice)
{
}

void CvxMultiMaterial::Update(CvxWorld* pWorld)
{
    if (fUpdated != 0)
        return;
    const int32_t iStamp = static_cast<int32_t>(uStamp);
    if (CvxEntity* pEntity = pWorld != nullptr && idEntity != 0 ? pWorld->FindEntity(idEntity) : nullptr)
    {
        bool fColoursRead = false;
        if (auto* pColors = FirstInterface<CvxColorInterface>(pEntity))
            if (fDirty != 0 || pColors->ColorChanged(iStamp, nullptr) != 0)
            {
                SetColors(pColors);
                fColoursRead = true;
            }
        if (auto* pSurface = FirstInterface<CvxMtlSurfaceInterface>(pEntity))
            if (fColoursRead || fDirty != 0 || pSurface->MtlSurfaceChanged(iStamp, nullptr) != 0)
                ApplySurface(pSurface);
        if (auto* pMaps = FirstInterface<CvxMtlMapInterface>(pEntity))
            if (fDirty != 0 || pMaps->MtlMapChanged(iStamp, nullptr) != 0)
                ApplyMaps(pMaps);
    }
    fFlags &= ~(kMaterialTransparentTexels | kMaterialPartialTexels);
    pMap = nullptr;
    fTexture = 0;
    if (idMapEntity > 0 && pRenderer != nullptr)
    {
        pMap = pRenderer->MapFor(idMapEntity);
        pMap->Update(pWorld);
        fTexture = pMap->fReady;
        fFlags |= pMap->fFlags;
    }
    fUpdated = 1;
    fDirty = 0;
    uStamp = CvxCore::NextChange();
}

void CvxMultiMaterial::SetColors(CvxColorInterface* pColors)
{
    pacolColors = &pColors->Colors(nullptr);
}

void CvxMultiMaterial::ApplySurface(CvxMtlSurfaceInterface* pSurface)
{
    // An index outside the colours falls back to what a material without colours has.
    colSpecular = ColourAt(pacolColors, pSurface->SpecularColor(nullptr), kWhite);
    colEmissive = ColourAt(pacolColors, pSurface->EmissiveColor(nullptr), kBlack);
    fAmbientIntensity = pSurface->AmbientIntensity(nullptr);
    fShininess = pSurface->Shininess(nullptr);
    const int32_t iRenderMode = pSurface->RenderMode(nullptr);
    fUnlit = iRenderMode == kMtlRenderModeUnlit ? 1 : 0;
    fTextureDiffuse = fUnlit != 0 || iRenderMode == kMtlRenderModeTextureDiffuse ? 1 : 0;
    const float fOpacity = 1.0f - pSurface->Transparency(nullptr);
    colDiffuse.Alpha(fOpacity);
    fFlags &= ~(kMaterialTranslucent | kMaterialInvisible);
    if (fOpacity == 0.0f)
        fFlags |= kMaterialTranslucent | kMaterialInvisible;
    else if (fOpacity != 1.0f)
        fFlags |= kMaterialTranslucent;
}

void CvxMultiMaterial::ApplyMaps(CvxMtlMapInterface* pMaps)
{
    fClampX = pMaps->IsClampedX(nullptr);
    fClampY = pMaps->IsClampedY(nullptr);
    fFiltered = pMaps->IsFiltered(nullptr);
    fModulated = pMaps->IsModulated(nullptr);
    CvxEntity* pImage = pMaps->ColorMap(nullptr);
    idMapEntity = pImage != nullptr ? pImage->EntityID().ID() : -1;
}

void CvxMultiMaterial::SetBaseColour(int32_t iIndex,
                                     const CvxContiguousArray<CvxTransparentColor>* pacolShape) noexcept
{
    const CvxTransparentColor& colBase = iIndex >= 0 && pacolShape != nullptr && iIndex < pacolShape->Count()
                                             ? pacolShape->Data()[iIndex]
                                             : ColourAt(pacolColors, 0, kWhite);
    SetBaseColour(colBase);
}

void CvxMultiMaterial::SetBaseColour(const CvxTransparentColor& colBase) noexcept
{
    colDiffuse = CvxTransparentColor(colBase.Red(), colBase.Green(), colBase.Blue(), colDiffuse.Alpha());
    colAmbient = CvxTransparentColor(colBase.Red() * fAmbientIntensity, colBase.Green() * fAmbientIntensity,
                                     colBase.Blue() * fAmbientIntensity, colAmbient.Alpha());
}

// ---- maps -------------------------------------------------------------------------------------------------

CvxMultiMap::CvxMultiMap(CvxMultiRenderer* pRenderer, CvxMultiDevice* pDevice, int32_t idEntity) noexcept
    : idEntity(idEntity), uStamp(CvxCore::NextChange()), pRenderer(pRenderer), pDevice(pDevice)
{
}

void CvxMultiMap::Update(CvxWorld* pWorld)
{
    if (fUpdated != 0)
        return;
    CvxEntity* pEntity = pWorld != nullptr ? pWorld->FindEntity(idEntity) : nullptr;
    if (auto* pImage = FirstInterface<CvxImageDataInterface>(pEntity))
        if (fDirty != 0 || pImage->ImageDataChanged(static_cast<int32_t>(uStamp), nullptr) != 0)
            Load(pImage);
    fUpdated = 1;
    fDirty = 0;
    uStamp = CvxCore::NextChange();
}

void CvxMultiMap::Load(CvxImageDataInterface* pImage)
{
    fReady = 0;
    fModulated = pImage->IsModulated(nullptr);
    int32_t w = pImage->Width(nullptr);
    int32_t h = pImage->Height(nullptr);
    if (w <= 0 || h <= 0)
        return;
    // Level 0 is at most kMaxSide a side: a larger image is read at twice that at most (the image samples
    // it), so a claimed size never decides how much is allocated.
    constexpr int32_t kMaxRead = 2 * kMaxSide;
    w = std::min(w, kMaxRead);
    h = std::min(h, kMaxRead);
    std::vector<uint8_t> abPixels(size_t(w) * size_t(h) * 4);
    const CvxVector3D vecFrom(0.0f, 0.0f, 0.0f), vecTo(1.0f, 1.0f, 1.0f);
    pImage->GetRectRGBA(w, h, abPixels.data(), &vecFrom, &vecTo, 1, 1, 1, 0.0, nullptr);
    SetImage(w, h, abPixels.data());
}

void CvxMultiMap::SetImage(int32_t w, int32_t h, const uint8_t* pPixels)
{
#ifndef NIVREL_HWRENDER
    // The handle is about to go: the device must not take a later handle of the same number for this one.
    if (pDevice != nullptr)
        pDevice->ForgetTexture(hTexture);
#endif
    m_abPixels.clear();
    m_abPixels.shrink_to_fit();
    fFlags &= ~(kMaterialTransparentTexels | kMaterialPartialTexels);
    pSelectedPixels = nullptr;
    cSelectedWidth = cSelectedHeight = 0;
    if (w <= 0 || h <= 0 || pPixels == nullptr)
    {
        cWidth = cHeight = cLevels = 0;
        fReady = 0;
        fModulated = 0;
        return;
    }
    const size_t cTexels = size_t(w) * size_t(h);
    for (size_t i = 0; i < cTexels; ++i)
    {
        const uint8_t a = pPixels[i * 4 + 3];
        if (a == 0)
        {
            fFlags |= kMaterialTransparentTexels;
            uColourKey = uint32_t(pPixels[i * 4]) << 24 | uint32_t(pPixels[i * 4 + 1]) << 16 |
                         uint32_t(pPixels[i * 4 + 2]) << 8 | a;
        }
        else if (a != 255)
            fFlags |= kMaterialPartialTexels;
    }
    int32_t W = LevelZeroSide(w), H = LevelZeroSide(h);
    if constexpr (RendererLibrary::kHardware)
    {
        // The OpenGL texture is made from the level 0 the software renderer draws from, so that both show a
        // picture of any size with the same texels; the map keeps only its flags.
        cWidth = cHeight = cLevels = 0;
#ifdef NIVREL_HWRENDER
        ReleaseTexture(0);
        std::vector<uint8_t> abLevel;
        const uint8_t* pLevel = pPixels;
        if (W != w || H != h)
        {
            abLevel.resize(size_t(W) * size_t(H) * 4);
            Resample(pPixels, w, h, abLevel.data(), W, H);
            pLevel = abLevel.data();
        }
        if (pDevice != nullptr)
            iGLTexture = pDevice->CreateTexture(W, H, pLevel);
#endif
        fReady = 1;
        return;
    }
#ifndef NIVREL_HWRENDER
    if (pDevice != nullptr)
        LimitTextureSize(pDevice->CurrentMode(), W, H);
#endif
    m_abPixels.resize(size_t(W) * size_t(H) * 4 * 4 / 3 + 1000);
    if (W == w && H == h)
        std::memcpy(m_abPixels.data(), pPixels, cTexels * 4);
    else
        Resample(pPixels, w, h, m_abPixels.data(), W, H);
    cWidth = W;
    cHeight = H;
    cLevels = 1;
    uint8_t* pLevel = m_abPixels.data();
    for (int32_t lw = W, lh = H; lw > 1 && lh > 1; lw /= 2, lh /= 2)
    {
        uint8_t* pNext = pLevel + size_t(lw) * size_t(lh) * 4;
        HalveLevel(pLevel, lw, lh, pNext);
        pLevel = pNext;
        ++cLevels;
    }
    ReleaseTexture(0);
    fReady = 1;
}

void CvxMultiMap::SetDeviceTexture(CvxDirectDrawSurface* pSystem, CvxDirect3DTexture* pSystemTex,
                                   CvxDirectDrawSurface* pVideo, CvxDirect3DTexture* pVideoTex,
                                   uint32_t hHandle) noexcept
{
    pSystemSurface = pSystem;
    pSystemTexture = pSystemTex;
    pVideoSurface = pVideo;
    pVideoTexture = pVideoTex;
    hTexture = hHandle;
}

namespace
{

// A texture goes before its surface, which would take it along.
void ReleasePair(CvxDirectDrawSurface*& pSurface, CvxDirect3DTexture*& pTexture) noexcept
{
    if (pTexture != nullptr)
        pTexture->Release();
    if (pSurface != nullptr)
        pSurface->Release();
    pTexture = nullptr;
    pSurface = nullptr;
}

} // namespace

void CvxMultiMap::ReleaseDeviceTexture() noexcept
{
    ReleasePair(pVideoSurface, pVideoTexture);
    hTexture = 0;
    iAge = 0;
}

void CvxMultiMap::ReleaseTexture(int32_t fRelease) noexcept
{
    ReleasePair(pVideoSurface, pVideoTexture);
    ReleasePair(pSystemSurface, pSystemTexture);
    hTexture = 0;
#ifdef NIVREL_HWRENDER
    if (pDevice != nullptr && iGLTexture >= 0)
        pDevice->DeleteTexture(iGLTexture);
    iGLTexture = -1;
#endif
    iAge = 0;
    if (fRelease == 0)
        return;
    m_abPixels.clear();
    m_abPixels.shrink_to_fit();
    pSelectedPixels = nullptr;
    fReady = 0;
}

const uint8_t* CvxMultiMap::GetLevel(int32_t n, int32_t& w, int32_t& h) const noexcept
{
    w = cWidth;
    h = cHeight;
    const uint8_t* p = Pixels();
    if (p == nullptr || n <= 0 || n >= cLevels)
        return p;
    for (int32_t i = 0; i < n; ++i)
    {
        p += size_t(w) * size_t(h) * 4;
        w /= 2;
        h /= 2;
    }
    return p;
}

void CvxMultiMap::SelectMipLevel(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fPolygonFlags,
                                 int32_t cStride)
{
    int32_t iLevel = 0;
    if (cPoints > 1 && pPoints != nullptr && (fPolygonFlags & RenderFlags::kMipmap) != 0 && cLevels > 1)
    {
        if constexpr (!RendererLibrary::kHardware)
        {
            const auto* pBytes = reinterpret_cast<const uint8_t*>(pPoints);
            auto point = [&](int32_t i)
            {
                SvxFacetPoint p{};
                std::memcpy(&p, pBytes + size_t(i) * size_t(cStride), std::min<size_t>(cStride, sizeof(p)));
                return p;
            };
            SvxFacetPoint p0 = point(0);
            int64_t x0 = p0.x, x1 = p0.x, y0 = p0.y, y1 = p0.y, u0 = p0.u, u1 = p0.u, v0 = p0.v, v1 = p0.v;
            for (int32_t i = 1; i < cPoints; ++i)
            {
                const SvxFacetPoint p = point(i);
                x0 = std::min<int64_t>(x0, p.x), x1 = std::max<int64_t>(x1, p.x);
                y0 = std::min<int64_t>(y0, p.y), y1 = std::max<int64_t>(y1, p.y);
                u0 = std::min<int64_t>(u0, p.u), u1 = std::max<int64_t>(u1, p.u);
                v0 = std::min<int64_t>(v0, p.v), v1 = std::max<int64_t>(v1, p.v);
            }
            const int64_t cScreen = std::max((x1 - x0) >> 8, (y1 - y0) >> 8);
            const int64_t cTexture = std::max(u1 - u0, v1 - v0);
            const int64_t r = cTexture == 0 ? 2 : std::max<int64_t>((cScreen << 20) / cTexture, 2);
            int32_t w = cWidth, h = cHeight;
            if ((fPolygonFlags & RenderFlags::kBilinear) != 0)
                while (iLevel + 1 < cLevels && w / 2 >= r && h / 2 >= r)
                    ++iLevel, w /= 2, h /= 2;
            else
                while (iLevel + 1 < cLevels && w >= r && h >= r)
                    ++iLevel, w /= 2, h /= 2;
        }
    }
    pSelectedPixels = GetLevel(iLevel, cSelectedWidth, cSelectedHeight);
    cSelectedWidthBits = HighestBit(cSelectedWidth);
    cSelectedHeightBits = HighestBit(cSelectedHeight);
}

// ---- the renderer's materials and maps --------------------------------------------------------------------

void CvxMultiRenderer::BuildMaterials(CvxEntity* pEntity)
{
    WalkEntityTree(
        pEntity,
        [this](CvxEntity* p)
        {
            auto* pMaterial = new CvxMultiMaterial(this, &m_device, p->EntityID().ID());
            m_apMaterials[m_apMaterials.Count()] = pMaterial;
            m_mapMaterials.emplace(pMaterial->idEntity, pMaterial);
            m_pCurrentMaterial = pMaterial;
            pMaterial->Update(m_pwldRoot);
        },
        [] {});
}

CvxMultiMaterial* CvxMultiRenderer::MaterialFor(int32_t idEntity) const noexcept
{
    const auto it = m_mapMaterials.find(idEntity);
    return it != m_mapMaterials.end() ? it->second : nullptr;
}

CvxMultiMap* CvxMultiRenderer::MapFor(int32_t idEntity)
{
    for (int32_t i = 0; i < m_apMaps.Count(); ++i)
        if (m_apMaps.Data()[i]->idEntity == idEntity)
            return m_apMaps.Data()[i];
    auto* pMap = new CvxMultiMap(this, &m_device, idEntity);
    m_apMaps[m_apMaps.Count()] = pMap;
    return pMap;
}

void CvxMultiRenderer::ReleaseMaterials(int32_t fRelease)
{
    if (fRelease != 0)
        ReleaseDeviceTextures();
    // The device must not keep drawing with a material that is gone.
    if (m_apMaterials.Count() > 0)
        m_device.SetMaterial(nullptr);
    for (int32_t i = 0; i < m_apMaterials.Count(); ++i)
        delete m_apMaterials.Data()[i];
    m_apMaterials.SetCount(0);
    m_mapMaterials.clear();
    for (int32_t i = 0; i < m_apMaps.Count(); ++i)
    {
        m_apMaps.Data()[i]->Release();
        delete m_apMaps.Data()[i];
    }
    m_apMaps.SetCount(0);
    m_pCurrentMaterial = nullptr;
}

// The device's surfaces go: what it made for the maps goes with them, the pixels stay.
void CvxMultiRenderer::ReleaseDeviceTextures()
{
    for (int32_t i = 0; i < m_apMaps.Count(); ++i)
        m_apMaps.Data()[i]->ReleaseTexture(0);
}

} // namespace Quillomere
