// The renderer's flags: the caller's flags that SetFlags takes, the internal flags it translates them into,
// and the polygon flags a facet carries to the device. The renderer reads them in one place (its chain
// setup); the stages and the frame read what that setup made of them.
#pragma once

#include <cstdint>

namespace Quillomere
{

// Internal flags: the caller's flags translated by SetFlags, extended per frame and per polygon.
namespace RenderFlags
{
inline constexpr uint32_t kDepth = 0x1;
inline constexpr uint32_t kTextured = 0x8;
inline constexpr uint32_t kLogo = 0x20;
inline constexpr uint32_t kPoints = 0x100;
inline constexpr uint32_t kLines = 0x200;
inline constexpr uint32_t kLit = 0x400;
inline constexpr uint32_t kPerPixelLit = 0x800;
inline constexpr uint32_t kFog = 0x3000;
inline constexpr uint32_t kDither = 0x8000;
inline constexpr uint32_t kSpecular = 0x10000;
inline constexpr uint32_t kPerspective = 0x20000;
inline constexpr uint32_t kBilinear = 0x40000;
inline constexpr uint32_t kMipmap = 0x80000;
inline constexpr uint32_t kHeadlight = 0x100000;
inline constexpr uint32_t kReversed = 0x80000000;
} // namespace RenderFlags

// Caller flags that SetFlags reads besides the two low nibbles and the mode number in bits 24 to 31.
namespace CallerFlags
{
inline constexpr uint32_t kDither = 0x200;
inline constexpr uint32_t kPerspective = 0x800;
inline constexpr uint32_t kBilinear = 0x8000;
inline constexpr uint32_t kMipmap = 0x10000;
inline constexpr uint32_t kHeadlight = 0x20000;
// Read at construction only.
inline constexpr uint32_t kBackgroundPalette = 0x40000;
inline constexpr uint32_t kLogo = 0x100000;
} // namespace CallerFlags

// The internal flags of the caller's flags, and the mode number they select.
uint32_t TranslateCallerFlags(uint32_t uCaller) noexcept;
int32_t ModeOfCallerFlags(uint32_t uCaller) noexcept;

// Internal flags that a polygon never carries: bits 27 to 31 (the reversal bit is set per facet).
inline constexpr uint32_t kPolygonFlagMask = 0x07FFFFFF;
// What the background's polygons lose besides: depth, points, lines, lighting and fog.
inline constexpr uint32_t kBackgroundFlagsCleared = 0x1 | 0x100 | 0x200 | 0x400 | 0x800 | 0x3000;
// Polygon flags the material of a facet decides: lighting, highlights, texturing, filtering and wrapping.
inline constexpr uint32_t kTextureWrapU = 0x10000000;
inline constexpr uint32_t kTextureWrapV = 0x20000000;
inline constexpr uint32_t kMaterialPolygonFlags = RenderFlags::kLit | RenderFlags::kPerPixelLit |
                                                  RenderFlags::kSpecular | RenderFlags::kTextured |
                                                  RenderFlags::kBilinear | kTextureWrapU | kTextureWrapV;
// The internal flags of a fogged frame.
inline constexpr uint32_t kFogFlags = 0x3000;

} // namespace Quillomere
