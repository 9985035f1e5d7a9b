// The software rasteriser's state and small shared steps: the polygon flags it reads, its edge records, scan
// and per-pixel state (one set per device, so two devices draw at once), the colour tables, the depth
// encoding, texel sampling and blending that the span members and the general routine share.
#pragma once

#include "Renderer/ddrawdevice.h"
#include "Renderer/transformedvertex.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>

namespace Quillomere
{

// a + b modulo 2^32: texture coordinates are 20-bit fixed-point values that wrap as a repeating texture does,
// so their steps may run past the 32-bit range on purpose.
inline int32_t WrapAdd(int32_t a, int32_t b) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The polygon flags the rasteriser reads; the renderer sets most, the rasteriser the ones marked.
namespace PolygonFlags
{
inline constexpr uint32_t kDepth = 0x1;
inline constexpr uint32_t kColourVaries = 0x2; // rasteriser
inline constexpr uint32_t kBlend = 0x4;
inline constexpr uint32_t kTexture = 0x8;
inline constexpr uint32_t kSpanBits = 0xF;
inline constexpr uint32_t kPoints = 0x100;
inline constexpr uint32_t kLines = 0x200;
inline constexpr uint32_t kOutlineMask = 0x300;
inline constexpr uint32_t kPerPixelLight = 0x800;
inline constexpr uint32_t kFog = 0x3000;
inline constexpr uint32_t kGeneral = kPerPixelLight | kFog;
inline constexpr uint32_t kDither = 0x8000;
inline constexpr uint32_t kSpecular = 0x10000;
inline constexpr uint32_t kPerspective = 0x20000;
inline constexpr uint32_t kBilinear = 0x40000;
inline constexpr uint32_t kDividePerPixel = 0x4000000; // rasteriser
inline constexpr uint32_t kSpecularVaries = 0x8000000; // rasteriser
inline constexpr uint32_t kRepeatU = 0x10000000;
inline constexpr uint32_t kRepeatV = 0x20000000;
inline constexpr uint32_t kNormals = 0x40000000; // rasteriser
// What the depth value is stepped for along edges.
inline constexpr uint32_t kNeedsDepth = 0x3809;
} // namespace PolygonFlags

inline constexpr int32_t kSpanGeneral = 16;
// The dither position of a polygon that does not dither: it adds nothing.
inline constexpr int32_t kNoDither = 3;
// Texture coordinates are 12.20.
inline constexpr int32_t kTexOne = 0xFFFFF;

// dither(position, fraction): one added level or none.
inline constexpr uint8_t kDitherTable[4][4] = {{0, 0, 0, 1}, {0, 1, 1, 1}, {0, 0, 1, 1}, {0, 0, 0, 0}};

// The 16-bit depth buffer's value of a depth: logarithmic, growing towards the viewer. Depth is clamped to
// 1 .. 2^31 first, so that nothing beyond the far end wraps to a near value.
inline uint16_t EncodeDepth(float d) noexcept
{
    d = std::min(std::max(d, 1.0f), 2147483648.0f);
    return static_cast<uint16_t>((std::bit_cast<uint32_t>(d) + 0x800000u) >> 12);
}

inline int32_t Clamp255(int32_t v) noexcept
{
    return std::min(std::max(v, 0), 255);
}

// The position of pixel x on row y among the four dither positions.
inline int32_t DitherPosition(int32_t x, int32_t y, bool fDither) noexcept
{
    return fDither ? 2 * (y & 1) + (x & 1) : kNoDither;
}

// The values per-pixel lighting interpolates: eye-space x, y and z, and the normal.
inline constexpr int32_t kLightValues = 6;

// The fraction bits that edges and spans carry beyond the 24.8 positions and 8.8 colours they give: stepped
// across a whole picture, their values stay within 1/256 of a pixel and of a level of exact.
inline constexpr int32_t kExtraBits = 16;
inline constexpr int64_t kExtraScale = int64_t(1) << kExtraBits;

// A position or colour with the extra bits, at the precision that the pixels take.
inline int32_t Coarse(int64_t v) noexcept
{
    return static_cast<int32_t>(v >> kExtraBits);
}

// The row or column whose pixel centre is the first at or past the 24.8 coordinate: pixels are sampled at
// their centres, and an edge through a centre covers it when it is a top or left edge.
inline int32_t FirstCentre(int32_t t) noexcept
{
    return static_cast<int32_t>((int64_t(t) + 127) >> 8);
}

// One edge of the polygon (or a line's run along its major axis), stepped row by row.
struct SvxEdge
{
    // 24.8, with the extra bits.
    int64_t x = 0, dx = 0;
    // Colour 8.8, or times the alpha multiplier when blending; specular 8.8; both with the extra bits.
    int64_t c[3] = {}, dc[3] = {};
    int64_t s[3] = {}, ds[3] = {};
    float d = 0.0f, dd = 0.0f;
    int32_t u = 0, v = 0, du = 0, dv = 0;
    // Perspective: u and v are recomputed from the eye distance at every row.
    bool fPerspective = false;
    float dudz = 0.0f, dvdz = 0.0f, z0 = 0.0f;
    int32_t u0 = 0, v0 = 0;
    // Per-pixel lighting: eye-space x, y, z and the normal, linear in rows or in the eye distance.
    float aLight[kLightValues] = {};
    float aLightStart[kLightValues] = {}, aLightStep[kLightValues] = {};
    bool fLightInRows = false;
};

// The texture level of the current polygon: RGBA texels, a power of two a side.
struct SvxTextureLevel
{
    const uint8_t* pTexels = nullptr;
    int32_t w = 0, h = 0;
    int32_t wBits = 0, hBits = 0;
};

// The values a pixel is shaded from (the general routine, points and lines).
struct SvxPixelValues
{
    int32_t c[3] = {};
    int32_t s[3] = {};
    float d = 0.0f;
    int32_t u = 0, v = 0;
    float aLight[kLightValues] = {};
};

// Everything the rasteriser keeps while it draws, and the tables the surfaces' format gives.
struct SvxRasterState
{
    // ---- tables, made with the surfaces -------------------------------------------------------------
    // Channel tables of 16-bit back buffers: [channel][value x 4 + position].
    uint16_t aChannel[3][256 * 4] = {};
    // The 8-bit cube: level(v) + dither(p, fraction(v)) times 36, 6 and 1, [value x 4 + position].
    uint8_t aCube[3][256 * 4] = {};
    // 16, 8 or 0 (the general routine for everything).
    int32_t iFamily = 0;

    // ---- scan state -----------------------------------------------------------------------------------
    SvxEdge left, right;
    int32_t iRow = 0;
    uint8_t* pRow = nullptr;
    uint16_t* pDepthRow = nullptr;
    int32_t xFirst = 0, xEnd = 0;
    uint32_t fFlags = 0;
    int32_t iAlpha = 256;
    int32_t aiFlat[3] = {};
    int32_t aiFlatSpecular[3] = {};
    uint32_t auPattern[4] = {};
    SvxTextureLevel texture;
    // The polygon's points, unpacked when their stride is shorter than the record.
    std::unique_ptr<SvxFacetPoint[]> pPoints;
    size_t cPointCapacity = 0;

    // ---- per-pixel state of the general routine -------------------------------------------------------
    int32_t iPosition = kNoDither;
    // The vertex per-pixel lighting lights.
    CvxTransformedVertex scratch;
};

// ---- texels -------------------------------------------------------------------------------------------

inline int32_t WrapCoordinate(int32_t u, bool fRepeat) noexcept
{
    return fRepeat ? (u & kTexOne) : std::min(std::max(u, 0), kTexOne);
}

struct SvxTexel
{
    int32_t r, g, b, a;
};

inline SvxTexel TexelAt(const SvxTextureLevel& t, int32_t col, int32_t row) noexcept
{
    const uint8_t* p = t.pTexels + ((size_t(row) << t.wBits) + size_t(col)) * 4;
    return SvxTexel{p[0], p[1], p[2], p[3]};
}

// The two texels around a coordinate u (20-bit fraction) along a side of n = 2^nBits texels, their centres
// at (i + 1/2) / n, and the second one's weight in 256ths; across the texture's edge only when it repeats,
// the texel at the edge itself otherwise.
struct SvxTexelPair
{
    int32_t i0, i1, iWeight;
};

inline SvxTexelPair TexelPair(int32_t u, int32_t n, int32_t nBits, bool fRepeat) noexcept
{
    const int64_t a = (int64_t(u) << nBits) - 0x80000;
    int32_t i0 = static_cast<int32_t>(a >> 20), i1 = i0 + 1;
    if (fRepeat)
        i0 &= n - 1, i1 &= n - 1;
    else
        i0 = std::clamp(i0, 0, n - 1), i1 = std::clamp(i1, 0, n - 1);
    return SvxTexelPair{i0, i1, static_cast<int32_t>((a >> 12) & 255)};
}

// u and v already wrapped or clamped. Filtered, the texel is the four around the sample weighed by their
// distances from it, as OpenGL filters, so that both renderers draw a texture alike.
inline SvxTexel SampleTexel(const SvxTextureLevel& t, int32_t u, int32_t v, uint32_t fFlags) noexcept
{
    if ((fFlags & PolygonFlags::kBilinear) == 0)
        return TexelAt(t, u >> (20 - t.wBits), v >> (20 - t.hBits));
    const SvxTexelPair x = TexelPair(u, t.w, t.wBits, (fFlags & PolygonFlags::kRepeatU) != 0);
    const SvxTexelPair y = TexelPair(v, t.h, t.hBits, (fFlags & PolygonFlags::kRepeatV) != 0);
    const SvxTexel t00 = TexelAt(t, x.i0, y.i0), t01 = TexelAt(t, x.i1, y.i0);
    const SvxTexel t10 = TexelAt(t, x.i0, y.i1), t11 = TexelAt(t, x.i1, y.i1);
    auto mix = [](int32_t p, int32_t q, int32_t w) { return (p * (256 - w) + q * w + 128) >> 8; };
    auto channel = [&](int32_t SvxTexel::*m)
    { return mix(mix(t00.*m, t01.*m, x.iWeight), mix(t10.*m, t11.*m, x.iWeight), y.iWeight); };
    return SvxTexel{channel(&SvxTexel::r), channel(&SvxTexel::g), channel(&SvxTexel::b),
                    channel(&SvxTexel::a)};
}

// ---- destinations ---------------------------------------------------------------------------------------

// The destination pixel's channels scaled to 8 bits; false for a pixel of 0, which adds nothing.
inline bool DestinationColour16(const CvxMultiDevice& device, uint16_t uPixel, int32_t (&ac)[3]) noexcept
{
    if (uPixel == 0)
        return false;
    for (int32_t c = 0; c < 3; ++c)
        ac[c] = int32_t((uPixel >> device.Shift(c)) & uint32_t(device.Maximum(c))) << device.Loss(c);
    return true;
}

inline bool DestinationColour8(const CvxMultiDevice& device, uint8_t uPixel, int32_t (&ac)[3]) noexcept
{
    if (uPixel == 0)
        return false;
    const SvxPaletteEntry& e = device.PaletteEntry(uPixel);
    ac[0] = e.peRed, ac[1] = e.peGreen, ac[2] = e.peBlue;
    return true;
}

// Adds the destination weighted by (256 - w) / 256.
inline void AddDestination(int32_t (&ac)[3], const int32_t (&acDest)[3], int32_t w) noexcept
{
    for (int32_t c = 0; c < 3; ++c)
        ac[c] = std::min(ac[c] + ((acDest[c] * (256 - w)) >> 8), 255);
}

// The modulated texel channel: opaque texels by colour, others weighted by their alpha too.
inline int32_t ModulateSpan(int32_t t, int32_t ta, int32_t c) noexcept
{
    return ta == 255 ? int32_t((uint32_t(t) * uint32_t(c)) >> 16)
                     : int32_t((uint32_t(ta) * uint32_t(c >> 8) * uint32_t(t)) >> 16);
}

// ---- the pieces the set-up hands to the spans -------------------------------------------------------------

// The 16-bit pixel, or the 8-bit cube index before the remap, of an 8-bit colour at a dither position.
inline uint32_t PackChannels16(const SvxRasterState& s, int32_t r, int32_t g, int32_t b, int32_t p) noexcept
{
    return uint32_t(s.aChannel[0][r * 4 + p]) | s.aChannel[1][g * 4 + p] | s.aChannel[2][b * 4 + p];
}

inline uint32_t CubeIndex(const SvxRasterState& s, int32_t r, int32_t g, int32_t b, int32_t p) noexcept
{
    return 10u + s.aCube[0][r * 4 + p] + s.aCube[1][g * 4 + p] + s.aCube[2][b * 4 + p];
}

// The pixel writers with fixed layouts; the general one is declared with the device.
void WritePixel555(CvxMultiDevice& device, uint8_t* pPixel, int32_t r, int32_t g, int32_t b);
void WritePixel565(CvxMultiDevice& device, uint8_t* pPixel, int32_t r, int32_t g, int32_t b);
void WritePixel8(CvxMultiDevice& device, uint8_t* pPixel, int32_t r, int32_t g, int32_t b);

// Builds the tables for the surfaces' format and fills the span table and the pixel writer.
void SetupRasterTables(CvxMultiDevice& device, SvxRasterState& s, PvxSpanRoutine (&apfnSpans)[17],
                       PvxPixelWriter& pfnWriter);
// The span members of the 16-bit and 8-bit families, by span-table index.
PvxSpanRoutine SpanMember16(int32_t i) noexcept;
PvxSpanRoutine SpanMember8(int32_t i) noexcept;

// Values at the span's left end, and their steps per pixel.
struct SvxSpanSteps
{
    // At the first pixel's centre, with their steps per pixel; colour and specular with the extra bits.
    int64_t c[3], dc[3];
    int64_t s[3], ds[3];
    float d, dd;
    int32_t u, v, du, dv;
    // 0 linear, 1 sub-spans of 16, 2 division at every pixel.
    int32_t iPerspective;
    // Perspective: u and v at the left edge, whose eye distance is zl, and their steps per unit of it.
    int32_t uLeft, vLeft;
    float zl, dudz, dvdz;
    // Per-pixel lighting: the values at the first pixel's centre and their steps per pixel, or the left
    // values and their steps per unit of eye distance.
    float aLight[kLightValues], aLightStep[kLightValues];
    bool fLightInPixels;
};

// The span set-up the members and the general routine share; fSubSpans false divides at every pixel
// whenever the span is perspective-correct.
void SetupSpan(const CvxMultiDevice& device, const SvxRasterState& s, SvxSpanSteps& st,
               bool fSubSpans) noexcept;
// u and v at depth d of a perspective span.
void PerspectiveAt(const CvxMultiDevice& device, const SvxSpanSteps& st, float d, int32_t& u,
                   int32_t& v) noexcept;

// Colour, specular, alpha multiplier, flags and flat pattern of a polygon or line over its points;
// iAlphaOpaque is the multiplier when the first point is opaque.
void PrepareShading(CvxMultiDevice& device, SvxRasterState& s, const SvxFacetPoint* pPoints, int32_t cPoints,
                    uint32_t fFlags, int32_t iAlphaOpaque) noexcept;
// The edge record from p0 to p1 along the axis t (24.8), with the minor coordinate running from iMinor0 to
// iMinor1; the start values are taken h 256ths of a row past t0, at the first row's sample point.
void SetupEdge(const CvxMultiDevice& device, const SvxRasterState& s, SvxEdge& e, const SvxFacetPoint& p0,
               const SvxFacetPoint& p1, int32_t t0, int32_t t1, int32_t iMinor0, int32_t iMinor1,
               int32_t h) noexcept;
void StepEdge(const CvxMultiDevice& device, uint32_t fFlags, SvxEdge& e) noexcept;
// The edge's lighting values fRows rows past its start, or at its current eye distance.
void SetLightValues(const CvxMultiDevice& device, SvxEdge& e, float fRows) noexcept;
// A line from a to b (a point when both are one pixel), drawn through the general routine's shading.
void DrawLine(CvxMultiDevice& device, SvxRasterState& s, const SvxFacetPoint& a, const SvxFacetPoint& b,
              uint32_t fFlags);

} // namespace Quillomere
