// The renderer's own copies of a material entity (CvxMultiMaterial) and of an image used as a texture
// (CvxMultiMap): the values the lighting and the devices read, with the marks that keep them current.
#pragma once

#include "Core/base/arrays.h"
#include "Core/base/color.h"

#include <cstdint>
#include <vector>

namespace Quillomere
{

class CvxColorInterface;
class CvxDirect3DTexture;
class CvxDirectDrawSurface;
class CvxImageDataInterface;
class CvxMtlMapInterface;
class CvxMtlSurfaceInterface;
class CvxMultiDevice;
class CvxMultiRenderer;
class CvxWorld;
struct SvxFacetPoint;

// Material flags.
inline constexpr uint32_t kMaterialTranslucent = 0x1;
inline constexpr uint32_t kMaterialInvisible = 0x2;
inline constexpr uint32_t kMaterialTransparentTexels = 0x4;
inline constexpr uint32_t kMaterialPartialTexels = 0x8;

// One image entity used as a colour map, shared by the materials that use it.
class CvxMultiMap
{
public:
    // The largest side of level 0: a larger image is resampled down to it.
    static constexpr int32_t kMaxSide = 4096;

    // Takes a stamp of the core's change counter.
    CvxMultiMap(CvxMultiRenderer* pRenderer, CvxMultiDevice* pDevice, int32_t idEntity) noexcept;

    // Reloads the pixels when the image entity's data changed since the stamp; once a frame.
    void Update(CvxWorld* pWorld);
    // Reads the whole image as RGBA bytes and sets it.
    void Load(CvxImageDataInterface* pImage);
    // The texel flags and, in blitrender, level 0 (a power of two a side, 8 to kMaxSide) and its mip chain;
    // without a size or pixels the map has none.
    void SetImage(int32_t w, int32_t h, const uint8_t* pPixels);
    // Gives back the device's texture objects; with fRelease also the pixels.
    void ReleaseTexture(int32_t fRelease) noexcept;
    void Release() noexcept { ReleaseTexture(1); }
    // Chooses the level the software rasteriser samples for one polygon of cPoints points.
    void SelectMipLevel(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fPolygonFlags,
                        int32_t cStride);
    // Level n's pixels and size; level 0 for a level it does not have.
    const uint8_t* GetLevel(int32_t n, int32_t& w, int32_t& h) const noexcept;
    // The Direct3D objects the device made for the map, and the handle it draws with.
    void SetDeviceTexture(CvxDirectDrawSurface* pSystem, CvxDirect3DTexture* pSystemTexture,
                          CvxDirectDrawSurface* pVideo, CvxDirect3DTexture* pVideoTexture,
                          uint32_t hHandle) noexcept;
    // Eviction: the video-memory copy goes, with the handle; the system-memory copy stays for the next load.
    void ReleaseDeviceTexture() noexcept;

    int32_t idEntity;
    // The core's change number when the map was last brought up to date.
    uint32_t uStamp = 0;
    // 1 once brought up to date in the current frame.
    int32_t fUpdated = 0;
    // 1 until the first update reads the image whatever the stamps say.
    int32_t fDirty = 1;
    // kMaterialTransparentTexels, kMaterialPartialTexels.
    uint32_t fFlags = 0;
    int32_t fReady = 0;
    int32_t fModulated = 0;
    // Frames since the device last loaded the texture; -1 after a failed load.
    int32_t iAge = 0;
    // The Direct3D texture: a system-memory surface with its texture and, on hardware devices, a video-memory
    // copy with its texture; the handle the device draws with, 0 for none.
    CvxDirectDrawSurface* pSystemSurface = nullptr;
    CvxDirect3DTexture* pSystemTexture = nullptr;
    CvxDirectDrawSurface* pVideoSurface = nullptr;
    CvxDirect3DTexture* pVideoTexture = nullptr;
    uint32_t hTexture = 0;
    int32_t cLevels = 0;
#ifdef NIVREL_HWRENDER
    // The OpenGL texture name or display list the device made from the image, -1 for none.
    int64_t iGLTexture = -1;
#endif
    // Level 0's size.
    int32_t cWidth = 0;
    int32_t cHeight = 0;
    // The RGBA value of the last texel found with alpha 0.
    uint32_t uColourKey = 0;
    // The level SelectMipLevel chose, with the position of the highest set bit of its width and height.
    int32_t cSelectedWidth = 0;
    int32_t cSelectedHeight = 0;
    const uint8_t* pSelectedPixels = nullptr;
    int32_t cSelectedWidthBits = 0;
    int32_t cSelectedHeightBits = 0;
    CvxMultiRenderer* pRenderer;
    CvxMultiDevice* pDevice;

    // Every level's RGBA bytes one after another, level 0 first.
    const uint8_t* Pixels() const noexcept
    {
        return m_abPixels.empty() ? nullptr : m_abPixels.data();
    }

private:
    std::vector<uint8_t> m_abPixels;
};

// One material entity of the scene's "MATERIAL_ROOT" tree, or the renderer's default material (entity 0).
class CvxMultiMaterial
{
public:
    // Takes a stamp of the core's change counter.
    CvxMultiMaterial(CvxMultiRenderer* pRenderer, CvxMultiDevice* pDevice, int32_t idEntity) noexcept;

    // Brings the copy up to date with the material entity of the world; once a frame.
    void Update(CvxWorld* pWorld);
    void SetColors(CvxColorInterface* pColors);
    void ApplySurface(CvxMtlSurfaceInterface* pSurface);
    void ApplyMaps(CvxMtlMapInterface* pMaps);
    // Diffuse and ambient from colours[iIndex]; with a negative index, an index past the colours or no
    // colours, from the material entity's own colour 0, else white. The alphas stay.
    void SetBaseColour(int32_t iIndex, const CvxContiguousArray<CvxTransparentColor>* pacolColors) noexcept;
    // Makes the colour the diffuse colour and, times the ambient intensity, the ambient colour.
    void SetBaseColour(const CvxTransparentColor& colBase) noexcept;

    // The material entity's ID in the root world.
    int32_t idEntity;
    // The image entity of the colour map; -1 for none.
    int32_t idMapEntity = -1;
    uint32_t uStamp = 0;
    int32_t fUpdated = 0;
    int32_t fDirty = 1;
    // The material entity's colours as its colour interface hands them out; the surface's colours index them.
    const CvxContiguousArray<CvxTransparentColor>* pacolColors = nullptr;
    CvxTransparentColor colEmissive{0.0f, 0.0f, 0.0f, 1.0f};
    CvxTransparentColor colAmbient{0.16f, 0.16f, 0.16f, 1.0f};
    // Red, green and blue are the base colour; alpha is the opacity.
    CvxTransparentColor colDiffuse{0.8f, 0.8f, 0.8f, 1.0f};
    CvxTransparentColor colSpecular{1.0f, 1.0f, 1.0f, 1.0f};
    float fShininess = 5.0f;
    float fAmbientIntensity = 0.2f;
    int32_t fClampX = 0;
    int32_t fClampY = 0;
    int32_t fFiltered = 0;
    int32_t fModulated = 0;
    // 1 when the surface is drawn unlit (kMtlRenderModeUnlit).
    int32_t fUnlit = 0;
    // 1 when a texture that is not modulated is the diffuse colour (kMtlRenderModeTextureDiffuse, and unlit).
    int32_t fTextureDiffuse = 0;
    // 1 when the map has pixels ready.
    int32_t fTexture = 0;
    // kMaterialTranslucent, kMaterialInvisible and the map's texel flags.
    uint32_t fFlags = 0;
    CvxMultiRenderer* pRenderer;
    CvxMultiDevice* pDevice;
    CvxMultiMap* pMap = nullptr;
};

} // namespace Quillomere
