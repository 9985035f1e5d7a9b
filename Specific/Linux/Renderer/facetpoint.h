// The point records the renderer core hands to its device: SvxFacetPoint in the library's own form, and in
// blitrender the Direct3D TL vertex.
#pragma once

#include "Renderer/edition.h"

#ifndef NIVREL_HWRENDER
// The Direct3D path's TL vertex, D3DTLVERTEX.
#include "Platform/d3d.h"
#endif

#include <cstdint>

namespace Quillomere
{

// Content flags of a point.
inline constexpr uint32_t kPointViewPosition = 0x02;
inline constexpr uint32_t kPointNormal = 0x10;
inline constexpr uint32_t kPointTexCoord = 0x20;
inline constexpr uint32_t kPointColour = 0x40;
inline constexpr uint32_t kPointSpecular = 0x80;

#ifdef NIVREL_HWRENDER

// One polygon point for OpenGL: the clip-space position (not divided by w), colour and specular bytes (the
// specular followed by the colour's alpha), and u, v. Always passed with a stride of 36.
struct SvxFacetPoint
{
    uint32_t fContents;
    float x, y, z, w;
    uint8_t r, g, b, a;
    uint8_t sr, sg, sb, sa;
    float u, v;
};
static_assert(sizeof(SvxFacetPoint) == 36);

inline constexpr int32_t kPointStride = 36;

#else

// One polygon point of the software path. Points are packed with a stride that covers only the leading part a
// polygon needs: 20 bytes untextured (through alpha), 32 textured (through v), 56 for per-pixel lighting.
struct SvxFacetPoint
{
    uint32_t fContents;
    // Screen position with 8 fraction bits (256 a pixel); y grows downwards.
    int32_t x, y;
    // 2^31 at the near plane, 0 at the far one; larger is nearer.
    float fDepth;
    uint8_t r, g, b, a;
    uint8_t sr, sg, sb;
    uint8_t uPad;
    // Texture coordinates with 0xFFFFF standing for 1.0.
    int32_t u, v;
    float fViewX, fViewY, fViewZ;
    float fNormalX, fNormalY, fNormalZ;
};
static_assert(sizeof(SvxFacetPoint) == 56);

inline constexpr int32_t kPointStrideUntextured = 20;
inline constexpr int32_t kPointStrideTextured = 32;
inline constexpr int32_t kPointStridePerPixel = 56;

#endif

} // namespace Quillomere
