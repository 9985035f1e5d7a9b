// CvxTransformedVertex: one vertex of a facet list on its way to the device, from its eye and clip positions
// through its normal, colour and texture coordinate to the packed point the device reads.
#pragma once

#include "Core/base/color.h"
#include "Core/base/matrix.h"
#include "Core/base/vector.h"
#include "Renderer/facetpoint.h"

#include <cstdint>

namespace Quillomere
{

// Content flags of a transformed vertex. Those a point carries too are the point's own: packing copies them.
namespace VertexContents
{
inline constexpr uint32_t kEye = kPointViewPosition;
inline constexpr uint32_t kClip = 0x4;
inline constexpr uint32_t kProjected = 0x8;
inline constexpr uint32_t kNormal = kPointNormal;
inline constexpr uint32_t kTexCoord = kPointTexCoord;
inline constexpr uint32_t kColour = kPointColour;
inline constexpr uint32_t kSpecular = kPointSpecular;
inline constexpr uint32_t kNormalFromSource = 0x100;
inline constexpr uint32_t kColourFromSource = 0x200;
inline constexpr uint32_t kLit = 0x400;
inline constexpr uint32_t kSpecularApart = 0x800;
inline constexpr uint32_t kSpecularComputed = 0x1000;
// What lighting produced: it goes whenever one of its inputs changes.
inline constexpr uint32_t kLighting = kLit | kSpecular | kSpecularApart | kSpecularComputed;
} // namespace VertexContents

// Outcodes: the planes of the view volume a clip position lies outside of.
namespace Outcodes
{
inline constexpr uint32_t kNear = 1;
inline constexpr uint32_t kFar = 2;
inline constexpr uint32_t kLeft = 4;
inline constexpr uint32_t kRight = 8;
inline constexpr uint32_t kTop = 16;
inline constexpr uint32_t kBottom = 32;
// Not a plane: a position that is not a finite number lies nowhere, and no facet through it is drawn.
inline constexpr uint32_t kNotFinite = 64;
} // namespace Outcodes

// The outcodes of a clip position (far only while far clipping is on).
uint32_t OutcodesOf(const CvxVector4D& vecClip, int32_t fFarClipping) noexcept;

struct CvxTransformedVertex
{
    CvxVector4D vecEye;
    CvxVector4D vecClip;
    uint32_t uOutcodes = 0;
    CvxVector3D vecNormal;
    // u and v after the texture matrix; the third component is not used.
    CvxVector3D vecTexCoord;
#ifdef NIVREL_HWRENDER
    // The clip position as OpenGL takes it: it divides by w itself.
    float afProjected[4] = {};
#else
    // Screen x and y with 8 fraction bits, and the software depth (larger is nearer).
    int32_t iScreenX = 0;
    int32_t iScreenY = 0;
    float fDepth = 0.0f;
    // Screen x and y, screen z (0 near to 1 far) and the reciprocal eye distance of the Direct3D path.
    float afDirect3D[4] = {};
#endif
    uint32_t fContents = 0;
    CvxTransparentColor colColour;
    CvxColor colSpecular;
    // Where the colour and the normal were copied from: while they stay the same, so does the lit colour.
    const void* pColourSource = nullptr;
    const CvxVector3D* pNormalSource = nullptr;
    // The material state the lit colour was computed under (see CvxMultiRenderer::DrawFacets).
    uint32_t uLitKey = 0;

    // Eye position M v, clip position P (eye x, y, z, 1) and the outcodes; the content flags become exactly
    // eye and clip.
    uint32_t Transform(const CvxVector3D& vec, const CvxMatrix& mModelView, const CvxMatrix& mProjection,
                       int32_t fFarClipping) noexcept;
    // A null normal leaves the vertex without one; a new one makes the lighting stale.
    void SetNormalFrom(const CvxVector3D* pNormal) noexcept;
    void SetTexCoordFrom(const CvxVector3D* pTexCoord) noexcept;
    // Copies the colour from its source unless it came from there already.
    void SetColourFrom(const CvxTransparentColor& colSource) noexcept;

#ifdef NIVREL_HWRENDER
    // The clip position copied as the projected position; nothing when already projected.
    void ProjectHardware() noexcept;
    // The point in hwrender's format, from the projected position.
    SvxFacetPoint* Pack(SvxFacetPoint* pPoint) const noexcept;
#else
    // Screen position and software depth; nothing when already projected. 1.
    int32_t ProjectSoftware(float fCentreX, float fScaleX, float fCentreY, float fScaleY, float fK1,
                            float fK2) noexcept;
    // The software point's leading cStride bytes at pOut, in SvxFacetPoint's layout (the per-pixel contents
    // only with internal flag 0x800). Each field is stored where it lies: a deferred list's record is written
    // in place, not copied from a whole record whose byte stores have not yet reached the cache.
    void PackSoftware(uint8_t* pOut, uint32_t uInternalFlags,
                      int32_t cStride = kPointStridePerPixel) const noexcept;
    // The Direct3D position; nothing when already projected. 1.
    int32_t ProjectDirect3D(float fCentreX, float fScaleX, float fCentreY, float fScaleY) noexcept;
    // The TL vertex: the Direct3D position, colour 0xAARRGGBB, specular 0x00RRGGBB (0 without one), u, v.
    D3DTLVERTEX* PackDirect3D(D3DTLVERTEX* pVertex) const noexcept;
#endif
};

// A colour component 0 to 1 as a byte, rounded to the nearest; outside the range it is clamped.
uint8_t ColourByte(float f) noexcept;

} // namespace Quillomere
