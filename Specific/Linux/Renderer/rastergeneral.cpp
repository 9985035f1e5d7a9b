// The software rasteriser's general routine: pixel-by-pixel shading with fog and every colour depth, the
// pixel writers, and points and lines, which are drawn through the same shading.
#include "Renderer/raster.h"

#include "Renderer/multirend.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Quillomere
{

namespace
{

using namespace PolygonFlags;

// A bit count below 8 still gives 1, so a pixel pointer stepped by this result moves on.
int32_t BytesPerPixel(const CvxMultiDevice& device) noexcept
{
    return std::max(device.PixelFormat().dwRGBBitCount / 8, 1);
}

// The destination's channels in 8 bits; false for a pixel of 0, which adds nothing.
bool DestinationColour(const CvxMultiDevice& device, const uint8_t* pPixel, int32_t (&ac)[3]) noexcept
{
    const int32_t cBytes = BytesPerPixel(device);
    if (cBytes == 1)
        return DestinationColour8(device, pPixel[0], ac);
    // The bytes are gathered one at a time, lowest first, so a 24-bit pixel is read without
    // touching the byte after it.
    uint32_t uPixel = 0;
    for (int32_t i = 0; i < cBytes && i < 4; ++i)
        uPixel |= uint32_t(pPixel[i]) << (8 * i);
    // ac is left unfilled here, so a caller must test the result before it uses the channels.
    if (uPixel == 0)
        return false;
    // Each channel is shifted down, masked and moved back to the top of 8 bits. A 5-bit level of
    // 31 with a loss of 3 becomes 248, not 255, since the lost bits come back as zeros.
    for (int32_t c = 0; c < 3; ++c)
        ac[c] = int32_t((uPixel >> device.Shift(c)) & uint32_t(device.Maximum(c))) << device.Loss(c);
    return true;
}

// The level a channel keeps at a dither position, clamped to the channel's maximum.
int32_t ChannelLevel(int32_t v, int32_t iLoss, int32_t iMax, int32_t p) noexcept
{
    // The fraction is the top two of the bits the shift drops. With v = 13 and a loss of 3 the
    // level is 1 and the fraction is (13 >> 1) & 3 = 2; a loss of 0 gives a fraction of 0.
    const int32_t iFraction = iLoss >= 2 ? (v >> (iLoss - 2)) & 3 : (v << (2 - iLoss)) & 3;
    return std::min((v >> iLoss) + kDitherTable[p][iFraction], iMax);
}

void Store16(uint8_t* pPixel, uint32_t u) noexcept
{
    const uint16_t w = static_cast<uint16_t>(u);
    std::memcpy(pPixel, &w, 2);
}

// Shades, blends and writes one pixel at dither position p (depth test and write when depth is on).
void ShadePixel(CvxMultiDevice& device, SvxRasterState& s, const SvxPixelValues& v, int32_t p,
                uint8_t* pPixel, uint16_t* pDepth) noexcept
{
    const uint32_t f = s.fFlags;
    uint16_t uDepth = 0;
    if ((f & kDepth) != 0)
    {
        // The smaller value loses and an equal one passes, so of two polygons at the same depth
        // the one drawn later stays visible.
        uDepth = EncodeDepth(v.d);
        if (uDepth < *pDepth)
            return;
    }
    int32_t ac[3];
    int32_t ta = 255;
    const bool fLight = (f & kPerPixelLight) != 0 && device.Renderer() != nullptr;
    CvxTransformedVertex& vertex = s.scratch;
    if (fLight)
    {
        // The scratch vertex lives in the raster state and is reused from pixel to pixel, so the
        // marks left by the previous pixel's lighting have to go first.
        vertex.fContents &= ~(VertexContents::kLighting | VertexContents::kNormal);
        vertex.vecEye = CvxVector4D(v.aLight[0], v.aLight[1], v.aLight[2], 1.0f);
        if ((f & kNormals) != 0)
        {
            vertex.vecNormal = CvxVector3D(v.aLight[3], v.aLight[4], v.aLight[5]);
            vertex.fContents |= VertexContents::kNormal;
        }
        vertex.pNormalSource = nullptr;
        vertex.pColourSource = nullptr;
    }
    if ((f & kTexture) != 0)
    {
        const SvxTexel t = SampleTexel(s.texture, WrapCoordinate(v.u, (f & kRepeatU) != 0),
                                       WrapCoordinate(v.v, (f & kRepeatV) != 0), f);
        // Returning before the end leaves the depth as well as the colour, so a hole in the
        // texture does not hide what is drawn behind it later.
        if (t.a == 0)
            return;
        ta = t.a;
        const int32_t at[3] = {t.r, t.g, t.b};
        for (int32_t c = 0; c < 3; ++c)
        {
            // A colour that does not vary over a textured polygon is white: the texel stands alone.
            const uint32_t uColour = (f & kColourVaries) != 0 ? uint32_t(v.c[c]) : 65536u;
            // A colour of 65536 stands for one. A texel of 200 stays 200 when opaque; with alpha
            // 128 it becomes (128 * 200 * 65536) >> 24 = 100, so the source is already weighted
            // before the destination is added.
            ac[c] = ta == 255 ? int32_t((uint32_t(at[c]) * uColour) >> 16)
                              : int32_t((uint64_t(ta) * uint32_t(at[c]) * uColour) >> 24);
            // The highlight is added after the alpha weighting and so keeps its full strength; the
            // sum can pass 255 and relies on the clamp further down.
            if ((f & kSpecular) != 0 && !fLight)
                ac[c] += v.s[c] >> 8;
        }
        if (fLight)
            vertex.colColour = CvxTransparentColor(float(ac[0]) / 255.0f, float(ac[1]) / 255.0f,
                                                   float(ac[2]) / 255.0f, 1.0f);
    }
    else if (fLight)
        vertex.colColour = CvxTransparentColor(float(v.c[0]) / 65536.0f, float(v.c[1]) / 65536.0f,
                                               float(v.c[2]) / 65536.0f, 1.0f);
    else
        for (int32_t c = 0; c < 3; ++c)
            ac[c] = (v.c[c] + v.s[c]) >> 8;
    if (fLight)
    {
        // The unlit colour goes in through the vertex and LightVertex leaves the lit one in the
        // same field, which is why ac is filled only after the call.
        vertex.fContents |= VertexContents::kColour;
        device.Renderer()->LightVertex(vertex, f);
        const float afLit[3] = {vertex.colColour.Red(), vertex.colColour.Green(), vertex.colColour.Blue()};
        for (int32_t c = 0; c < 3; ++c)
            ac[c] = static_cast<int32_t>(std::clamp(afLit[c], 0.0f, 1.0f) * 255.0f);
    }
    for (int32_t c = 0; c < 3; ++c)
        ac[c] = Clamp255(ac[c]);
    if ((f & kFog) != 0)
    {
        // The depth is held at 0 or above and rounded in 64 bits before it is cut to the table's
        // range: 98304 gives index 3, and anything past the end uses 65535.
        const int64_t iIndex = std::llrint(std::max(v.d, 0.0f)) >> 15;
        const int32_t iFog = device.FogAmount(static_cast<int32_t>(std::min<int64_t>(iIndex, 65535)));
        // Fog moves each channel towards the fog colour by iFog parts of 256: from 200 towards 100
        // with iFog 128 gives 200 + ((-100 * 128) >> 8) = 150.
        for (int32_t c = 0; c < 3; ++c)
            ac[c] += ((device.FogColour()[c] - ac[c]) * iFog) >> 8;
    }
    // A partly transparent texel is mixed with the destination even in a polygon that does not
    // have kBlend set.
    if ((f & kBlend) != 0 || ta < 255)
    {
        const int32_t w = ta < 255 ? (ta * s.iAlpha) >> 8 : s.iAlpha;
        int32_t acDest[3];
        if (DestinationColour(device, pPixel, acDest))
            AddDestination(ac, acDest, w);
    }
    // The pixel writers take no dither position as an argument and read it from the raster state,
    // so it must be stored before the call.
    s.iPosition = p;
    device.PixelWriter()(device, pPixel, ac[0], ac[1], ac[2]);
    // A blended polygon is tested against the depth but does not change it, so it cannot hide what
    // is drawn after it.
    if ((f & kDepth) != 0 && (f & kBlend) == 0)
        *pDepth = uDepth;
}

// The values at an edge's current step.
SvxPixelValues ValuesOf(const SvxRasterState& s, const SvxEdge& e) noexcept
{
    SvxPixelValues v;
    // Values that do not vary come from the flat ones in the raster state instead of the edge, and
    // without kSpecular the highlight is 0, so ShadePixel can add it without a test.
    const bool fVaries = (s.fFlags & kColourVaries) != 0, fSpecularVaries = (s.fFlags & kSpecularVaries) != 0;
    for (int32_t c = 0; c < 3; ++c)
    {
        v.c[c] = fVaries ? Coarse(e.c[c]) : s.aiFlat[c];
        v.s[c] = (s.fFlags & kSpecular) == 0 ? 0 : fSpecularVaries ? Coarse(e.s[c]) : s.aiFlatSpecular[c];
    }
    v.d = e.d, v.u = e.u, v.v = e.v;
    std::copy(std::begin(e.aLight), std::end(e.aLight), v.aLight);
    return v;
}

// DrawLine asks this for each pixel before ShadeAt forms any address, because its end points may
// lie outside the surface.
bool Inside(const CvxMultiDevice& device, int32_t x, int32_t y) noexcept
{
    return x >= 0 && y >= 0 && x < device.Width() && y < device.Height();
}

void ShadeAt(CvxMultiDevice& device, SvxRasterState& s, const SvxPixelValues& v, int32_t x,
             int32_t y) noexcept
{
    uint8_t* pPixel =
        device.SurfaceMemory() + int64_t(y) * device.Pitch() + int64_t(x) * BytesPerPixel(device);
    // Depth rows follow each other every Width entries, while colour rows are Pitch bytes apart;
    // the two strides must not be exchanged.
    uint16_t* pDepth = const_cast<uint16_t*>(device.DepthBuffer()) + int64_t(y) * device.Width() + x;
    ShadePixel(device, s, v, DitherPosition(x, y, (s.fFlags & kDither) != 0), pPixel, pDepth);
}

// The lighting values at pixel i of the span: linear in pixels, or in the eye distance at the pixel's depth.
void LightValuesAt(const CvxMultiDevice& device, const SvxSpanSteps& st, int32_t i,
                   SvxPixelValues& v) noexcept
{
    if (st.fLightInPixels)
    {
        for (int32_t k = 0; k < kLightValues; ++k)
            v.aLight[k] = st.aLight[k] + st.aLightStep[k] * static_cast<float>(i);
        return;
    }
    // The values are linear in z, not in pixels: a start of 2 at zl = 10 with a step of 0.5 gives
    // 4 at z = 14.
    const float z = device.K1() / (device.K2() + v.d);
    for (int32_t k = 0; k < kLightValues; ++k)
        v.aLight[k] = st.aLight[k] + st.aLightStep[k] * (z - st.zl);
    // The loop has filled this element too; the exact distance replaces it, negated as the
    // eye-space z.
    v.aLight[2] = -z;
}

} // namespace

void SpanGeneral(CvxMultiDevice& device)
{
    // The row pointers, the row number and the range from xFirst up to but not including xEnd must
    // be in the raster state before the call.
    SvxRasterState& s = device.Raster();
    SvxSpanSteps st;
    SetupSpan(device, s, st, false);
    const int32_t cBytes = BytesPerPixel(device);
    uint8_t* pPixel = s.pRow + int64_t(s.xFirst) * cBytes;
    uint16_t* pDepth = s.pDepthRow + s.xFirst;
    SvxPixelValues v;
    int64_t ac[3], as[3];
    std::copy(std::begin(st.c), std::end(st.c), ac);
    std::copy(std::begin(st.s), std::end(st.s), as);
    v.d = st.d;
    int32_t u = st.u, w = st.v;
    const bool fDither = (s.fFlags & kDither) != 0;
    for (int32_t x = s.xFirst; x < s.xEnd; ++x, pPixel += cBytes, ++pDepth)
    {
        // Perspective is worked out anew at each pixel from its depth, so u and w matter only for
        // spans without it.
        if (st.iPerspective != 0)
            PerspectiveAt(device, st, v.d, v.u, v.v);
        else
            v.u = u, v.v = w;
        if ((s.fFlags & kPerPixelLight) != 0)
            LightValuesAt(device, st, x - s.xFirst, v);
        for (int32_t c = 0; c < 3; ++c)
            v.c[c] = Coarse(ac[c]), v.s[c] = Coarse(as[c]);
        ShadePixel(device, s, v, DitherPosition(x, s.iRow, fDither), pPixel, pDepth);
        for (int32_t c = 0; c < 3; ++c)
            ac[c] += st.dc[c], as[c] += st.ds[c];
        // The steps are taken whether or not ShadePixel wrote anything, since a rejected pixel
        // must not shift the values of those after it.
        v.d += st.dd;
        u = WrapAdd(u, st.du), w = WrapAdd(w, st.dv);
    }
}

// ---- pixel writers
// --------------------------------------------------------------------------------------------

void WritePixelGeneral(CvxMultiDevice& device, uint8_t* pPixel, int32_t r, int32_t g, int32_t b)
{
    const int32_t cBits = device.PixelFormat().dwRGBBitCount;
    const int32_t ac[3] = {Clamp255(r), Clamp255(g), Clamp255(b)};
    uint32_t u = 0;
    if (cBits >= 24)
    {
        // Channels of 8 bits keep the value as it is and never dither.
        for (int32_t c = 0; c < 3; ++c)
            u |= uint32_t(ac[c] >> device.Loss(c)) << device.Shift(c);
    }
    else
        for (int32_t c = 0; c < 3; ++c)
            u |= uint32_t(ChannelLevel(ac[c], device.Loss(c), device.Maximum(c), device.Raster().iPosition))
                 << device.Shift(c);
    // Narrower pixels go out byte by byte, lowest first, so that a 24-bit write does not spill
    // into the next pixel.
    if (cBits == 32)
        std::memcpy(pPixel, &u, 4);
    else
        for (int32_t i = 0; i < BytesPerPixel(device) && i < 4; ++i, u >>= 8)
            pPixel[i] = static_cast<uint8_t>(u);
}

void WritePixel555(CvxMultiDevice& device, uint8_t* pPixel, int32_t r, int32_t g, int32_t b)
{
    const int32_t p = device.Raster().iPosition;
    Store16(pPixel, uint32_t(ChannelLevel(Clamp255(r), 3, 31, p)) << 10 |
                        uint32_t(ChannelLevel(Clamp255(g), 3, 31, p)) << 5 |
                        uint32_t(ChannelLevel(Clamp255(b), 3, 31, p)));
}

// Green loses only 2 bits and reaches level 63, so full red gives 31 << 11 = 0xF800 and full green
// 63 << 5 = 0x07E0. The limits keep the three fields from overlapping.
void WritePixel565(CvxMultiDevice& device, uint8_t* pPixel, int32_t r, int32_t g, int32_t b)
{
    const int32_t p = device.Raster().iPosition;
    Store16(pPixel, uint32_t(ChannelLevel(Clamp255(r), 3, 31, p)) << 11 |
                        uint32_t(ChannelLevel(Clamp255(g), 2, 63, p)) << 5 |
                        uint32_t(ChannelLevel(Clamp255(b), 3, 31, p)));
}

// The colour cube's index is not yet a palette entry; Remap turns it into the byte that is stored.
void WritePixel8(CvxMultiDevice& device, uint8_t* pPixel, int32_t r, int32_t g, int32_t b)
{
    const SvxRasterState& s = device.Raster();
    *pPixel = static_cast<uint8_t>(
        device.Remap(int32_t(CubeIndex(s, Clamp255(r), Clamp255(g), Clamp255(b), s.iPosition))));
}

// ---- points and lines
// ---------------------------------------------------------------------------------------

void DrawLine(CvxMultiDevice& device, SvxRasterState& s, const SvxFacetPoint& a, const SvxFacetPoint& b,
              uint32_t fFlags)
{
    const SvxFacetPoint ab[2] = {a, b};
    PrepareShading(device, s, ab, 2, fFlags, 256);
    // Coordinates carry 8 fraction bits, and the shift rounds down: 640 is pixel 2, while -128 is
    // pixel -1 and is rejected by Inside instead of landing on pixel 0.
    const int32_t xa = a.x >> 8, ya = a.y >> 8, xb = b.x >> 8, yb = b.y >> 8;
    // Both ends in one pixel make a point. It needs its own path because the line loop below would
    // run zero times.
    if (xa == xb && ya == yb)
    {
        if (!Inside(device, xa, ya))
            return;
        SvxEdge e;
        // A blended point's colour is weighted here, as ShadePixel only adds the destination: 200
        // with iAlpha 128 gives 25600 before kExtraScale, against 51200 unblended.
        const int32_t iScale = (s.fFlags & kBlend) != 0 ? s.iAlpha : 256;
        const int64_t ac[3] = {a.r, a.g, a.b};
        for (int32_t c = 0; c < 3; ++c)
            e.c[c] = ac[c] * iScale * kExtraScale;
        // The specular bytes, like the texture coordinates, lie beyond the stride of an untextured point.
        if ((s.fFlags & kSpecularVaries) != 0)
        {
            const int64_t as[3] = {a.sr, a.sg, a.sb};
            for (int32_t c = 0; c < 3; ++c)
                e.s[c] = as[c] * 256 * kExtraScale;
        }
        e.d = a.fDepth;
        if ((s.fFlags & kPerPixelLight) != 0)
        {
            // The order is the one ShadePixel reads: elements 0 to 2 are the position, 3 to 5 the
            // normal.
            const float aLight[kLightValues] = {a.fViewX,   a.fViewY,   a.fViewZ,
                                                a.fNormalX, a.fNormalY, a.fNormalZ};
            std::copy(std::begin(aLight), std::end(aLight), e.aLight);
        }
        // Texture coordinates lie beyond the stride of an untextured point.
        if ((s.fFlags & kTexture) != 0)
            e.u = a.u, e.v = a.v;
        ShadeAt(device, s, ValuesOf(s, e), xa, ya);
        return;
    }
    // With the upper end first, y only grows and cy cannot be negative; x alone needs a signed
    // step.
    const bool fSwap = b.y < a.y;
    const SvxFacetPoint& p0 = fSwap ? b : a;
    const SvxFacetPoint& p1 = fSwap ? a : b;
    int32_t x = p0.x >> 8, y = p0.y >> 8;
    const int32_t cx = std::abs((p1.x >> 8) - x), cy = (p1.y >> 8) - y;
    const bool fYMajor = cx < cy;
    const int32_t iStepX = (p1.x >> 8) >= x ? 1 : -1;
    SvxEdge e;
    // A line's values are taken where its run leaves the first pixel.
    const auto prestep = [](int32_t t0, int32_t t1) { return t1 >= t0 ? 255 - (t0 & 255) : (t0 & 255); };
    // The major axis is passed first. The prestep depends on direction: from 320, whose fraction
    // is 64, it is 191 going up and 64 going down.
    if (fYMajor)
        SetupEdge(device, s, e, p0, p1, p0.y, p1.y, p0.x, p1.x, prestep(p0.y, p1.y));
    else
        SetupEdge(device, s, e, p0, p1, p0.x, p1.x, p0.y, p1.y, prestep(p0.x, p1.x));
    const int32_t cMajor = fYMajor ? cy : cx, cMinor = fYMajor ? cx : cy;
    // The start's fraction sets the first error. With cMajor 10, cMinor 4 and a fraction of 128 it
    // is 5, so the errors run 9, then 13, and the first minor step follows the second pixel.
    int32_t iError = ((p0.y & 255) * cMajor) >> 8;
    // The pixel of p1 is left out: a line from x = 2 to x = 6 covers 2, 3, 4 and 5.
    for (int32_t i = 0; i < cMajor; ++i)
    {
        if (Inside(device, x, y))
            ShadeAt(device, s, ValuesOf(s, e), x, y);
        // Pixels outside the surface are stepped over as well, so the values are right where the
        // line enters it.
        StepEdge(device, s.fFlags, e);
        iError += cMinor;
        // The error starts below cMajor and cMinor is at most cMajor, so one subtraction is enough
        // to bring it back into range.
        const bool fMinorStep = iError >= cMajor;
        if (fMinorStep)
            iError -= cMajor;
        if (fYMajor)
            ++y, x += fMinorStep ? iStepX : 0;
        else
            x += iStepX, y += fMinorStep ? 1 : 0;
    }
}

} // namespace Quillomere
