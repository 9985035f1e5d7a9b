// The software rasteriser's polygon path: the tables of the surfaces' format, the preparation and set-up of a
// polygon, the edge records and the row walk that hands each row's span to the span table.
#include "Renderer/raster.h"

#include "Renderer/materials.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace Quillomere
{

namespace
{

using namespace PolygonFlags;

// The 8-bit cube's level and fraction of a channel value; 255 is level 5 exactly, so white stays white.
int32_t CubeLevel(int32_t v) noexcept
{
    return v == 255 ? 5 : v / 51;
}

int32_t CubeFraction(int32_t v) noexcept
{
    return v == 255 ? 0 : (v % 51) / 13;
}

} // namespace

// ---- tables
// -------------------------------------------------------------------------------------------------

void SetupRasterTables(CvxMultiDevice& device, SvxRasterState& s, PvxSpanRoutine (&apfnSpans)[17],
                       PvxPixelWriter& pfnWriter)
{
    const int32_t cBits = device.PixelFormat().dwRGBBitCount;
    s.iFamily = device.fPaletteIndexed() != 0 ? 8 : cBits == 16 ? 16 : 0;
    for (int32_t c = 0; c < 3 && s.iFamily == 16; ++c)
    {
        const int32_t iLoss = device.Loss(c), iMax = device.Maximum(c), iShift = device.Shift(c);
        for (int32_t v = 0; v < 256; ++v)
            for (int32_t p = 0; p < 4; ++p)
            {
                const int32_t q = v >> iLoss;
                const int32_t iFraction = iLoss >= 2 ? (v >> (iLoss - 2)) & 3 : (v << (2 - iLoss)) & 3;
                s.aChannel[c][v * 4 + p] =
                    static_cast<uint16_t>((q < iMax ? q + kDitherTable[p][iFraction] : q) << iShift);
            }
    }
    constexpr int32_t aiCubeWeight[3] = {36, 6, 1};
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t v = 0; v < 256; ++v)
            for (int32_t p = 0; p < 4; ++p)
                s.aCube[c][v * 4 + p] = static_cast<uint8_t>(
                    aiCubeWeight[c] * std::min(CubeLevel(v) + kDitherTable[p][CubeFraction(v)], 5));

    for (int32_t i = 0; i < kSpanGeneral; ++i)
        apfnSpans[i] = s.iFamily == 16 ? SpanMember16(i) : s.iFamily == 8 ? SpanMember8(i) : &SpanGeneral;
    apfnSpans[kSpanGeneral] = &SpanGeneral;
    pfnWriter = s.iFamily == 8              ? &WritePixel8
                : device.PixelLayout() == 1 ? &WritePixel555
                : device.PixelLayout() == 2 ? &WritePixel565
                                            : &WritePixelGeneral;
}

// ---- spans
// --------------------------------------------------------------------------------------------------

namespace
{

// v × num / den in 128 bits, truncated: the products of values and offsets with their extra bits pass 2^63.
int64_t Scaled(int64_t v, int64_t num, int64_t den) noexcept
{
    return static_cast<int64_t>(static_cast<__int128>(v) * num / den);
}

} // namespace

void SetupSpan(const CvxMultiDevice& device, const SvxRasterState& s, SvxSpanSteps& st,
               bool fSubSpans) noexcept
{
    const SvxEdge& l = s.left;
    const SvxEdge& r = s.right;
    const int32_t w = s.xEnd - s.xFirst;
    // Every value is taken at the first pixel's centre, iOffset past the left edge, and steps by its slope
    // across the edges' exact distance, iWidth (both in 24.8 with the extra bits): a long span ends where
    // its right edge says, not where a rounded step per pixel would take it.
    const int64_t iWidth = std::max<int64_t>(r.x - l.x, 1);
    const int64_t iOffset =
        std::clamp<int64_t>((int64_t(s.xFirst) * 256 + 128) * kExtraScale - l.x, 0, iWidth);
    constexpr int64_t kPixel = 256 * kExtraScale;
    const double fOffset = double(iOffset) / double(iWidth), fPixels = double(iWidth) / double(kPixel);
    // A span of one pixel never steps: most spans of small polygons divide nothing.
    const bool fSteps = w > 1;
    const auto at = [&](int64_t a, int64_t b, int64_t& start, int64_t& step)
    {
        start = a + Scaled(b - a, iOffset, iWidth);
        step = fSteps ? Scaled(b - a, kPixel, iWidth) : 0;
    };
    st.d = l.d + static_cast<float>(double(r.d - l.d) * fOffset);
    st.dd = fSteps ? static_cast<float>(double(r.d - l.d) / fPixels) : 0.0f;
    const bool fVaries = (s.fFlags & kColourVaries) != 0, fSpecularVaries = (s.fFlags & kSpecularVaries) != 0;
    for (int32_t c = 0; c < 3; ++c)
    {
        st.c[c] = s.aiFlat[c] * kExtraScale, st.dc[c] = 0;
        if (fVaries)
            at(l.c[c], r.c[c], st.c[c], st.dc[c]);
        st.s[c] = 0, st.ds[c] = 0;
        if ((s.fFlags & kSpecular) != 0)
        {
            st.s[c] = s.aiFlatSpecular[c] * kExtraScale;
            if (fSpecularVaries)
                at(l.s[c], r.s[c], st.s[c], st.ds[c]);
        }
    }
    if ((s.fFlags & kPerPixelLight) != 0)
    {
        const float zl = device.K1() / (device.K2() + l.d), zr = device.K1() / (device.K2() + r.d);
        st.fLightInPixels = zl == zr || !fSteps;
        for (int32_t i = 0; i < kLightValues; ++i)
        {
            const double fLeft = l.aLight[i], fRise = double(r.aLight[i]) - fLeft;
            st.aLight[i] = st.fLightInPixels ? static_cast<float>(fLeft + fRise * fOffset) : l.aLight[i];
            st.aLightStep[i] = !fSteps             ? 0.0f
                               : st.fLightInPixels ? static_cast<float>(fRise / fPixels)
                                                   : static_cast<float>(fRise / double(zr - zl));
        }
        st.zl = zl;
    }
    st.iPerspective = 0;
    st.uLeft = l.u, st.vLeft = l.v;
    st.u = l.u, st.v = l.v, st.du = 0, st.dv = 0;
    if ((s.fFlags & kTexture) == 0)
        return;
    if ((s.fFlags & kPerspective) != 0 && w > 1)
    {
        const float zl = device.K1() / (device.K2() + l.d), zr = device.K1() / (device.K2() + r.d);
        if (std::max(zl, zr) / std::min(zl, zr) - 1.0f > 0.0002f * static_cast<float>(w) && zl != zr)
        {
            st.iPerspective = fSubSpans && (s.fFlags & kDividePerPixel) == 0 ? 1 : 2;
            st.zl = zl;
            st.dudz = static_cast<float>(int64_t(r.u) - l.u) / (zr - zl);
            st.dvdz = static_cast<float>(int64_t(r.v) - l.v) / (zr - zl);
            PerspectiveAt(device, st, st.d, st.u, st.v);
            return;
        }
    }
    int64_t u = 0, du = 0, v = 0, dv = 0;
    at(0, int64_t(r.u) - l.u, u, du);
    at(0, int64_t(r.v) - l.v, v, dv);
    st.u = WrapAdd(l.u, static_cast<int32_t>(u)), st.du = static_cast<int32_t>(du);
    st.v = WrapAdd(l.v, static_cast<int32_t>(v)), st.dv = static_cast<int32_t>(dv);
}

void PerspectiveAt(const CvxMultiDevice& device, const SvxSpanSteps& st, float d, int32_t& u,
                   int32_t& v) noexcept
{
    const float z = device.K1() / (device.K2() + d) - st.zl;
    u = st.uLeft + static_cast<int32_t>(std::lrint(z * st.dudz));
    v = st.vLeft + static_cast<int32_t>(std::lrint(z * st.dvdz));
}

// ---- polygon set-up
// -----------------------------------------------------------------------------------------

namespace
{

bool SameColour(const SvxFacetPoint& a, const SvxFacetPoint& b) noexcept
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool SameSpecular(const SvxFacetPoint& a, const SvxFacetPoint& b) noexcept
{
    return a.sr == b.sr && a.sg == b.sg && a.sb == b.sb;
}

} // namespace

// Colour, specular, alpha and flat pattern of a polygon or line over its points (set-up steps 1 to 7).
void PrepareShading(CvxMultiDevice& device, SvxRasterState& s, const SvxFacetPoint* pPoints, int32_t cPoints,
                    uint32_t fFlags, int32_t iAlphaOpaque) noexcept
{
    const SvxFacetPoint& p0 = pPoints[0];
    if ((fFlags & (kTexture | kPerPixelLight)) == 0)
        fFlags &= ~kSpecular;
    bool fVaries = false;
    for (int32_t i = 1; i < cPoints; ++i)
        fVaries = fVaries || !SameColour(pPoints[i], p0);
    if (fVaries)
        fFlags |= kColourVaries;
    if ((fFlags & kSpecular) != 0 && (p0.fContents & kPointSpecular) != 0)
    {
        // Only a textured or per-pixel lit polygon's points are packed far enough to hold a specular
        // colour: an untextured point ends at its alpha, so its specular bytes are never read.
        bool fSpecularVaries = false;
        for (int32_t i = 1; i < cPoints; ++i)
            fSpecularVaries = fSpecularVaries || !SameSpecular(pPoints[i], p0);
        if (fSpecularVaries)
            fFlags |= kSpecularVaries | kColourVaries;
        else if (p0.sr == 0 && p0.sg == 0 && p0.sb == 0)
            fFlags &= ~kSpecular;
        s.aiFlatSpecular[0] = p0.sr * 256, s.aiFlatSpecular[1] = p0.sg * 256,
        s.aiFlatSpecular[2] = p0.sb * 256;
    }
    else
        fFlags &= ~kSpecular;
    if ((fFlags & (kTexture | kColourVaries)) == kTexture &&
        ((fFlags & kSpecular) != 0 || p0.r < 255 || p0.g < 255 || p0.b < 255))
        fFlags |= kColourVaries;
    if ((fFlags & kPerPixelLight) != 0)
        fFlags |= kSpecular | ((p0.fContents & kPointNormal) != 0 ? kNormals : 0);
    s.iAlpha = p0.a == 255 ? iAlphaOpaque : p0.a;
    if (p0.a < 255)
        fFlags |= kBlend;
    const int32_t iScale = (fFlags & kBlend) != 0 ? s.iAlpha : 256;
    s.aiFlat[0] = p0.r * iScale, s.aiFlat[1] = p0.g * iScale, s.aiFlat[2] = p0.b * iScale;
    s.fFlags = fFlags;

    // Only the flat members of the two families read the pattern.
    if (s.iFamily == 0 || (fFlags & kColourVaries) != 0)
        return;
    const bool fDither = (fFlags & kDither) != 0;
    const int32_t ac[3] = {s.aiFlat[0] >> 8, s.aiFlat[1] >> 8, s.aiFlat[2] >> 8};
    for (int32_t p = 0; p < 4; ++p)
    {
        const int32_t q = fDither ? p : kNoDither;
        s.auPattern[p] = s.iFamily == 8
                             ? uint32_t(device.Remap(int32_t(CubeIndex(s, ac[0], ac[1], ac[2], q))))
                             : PackChannels16(s, ac[0], ac[1], ac[2], q);
    }
}

// An edge from P0 down to P1 along t (y for polygon edges and steep lines, x for flat ones), with the row
// prestep h.
void SetupEdge(const CvxMultiDevice& device, const SvxRasterState& s, SvxEdge& e, const SvxFacetPoint& p0,
               const SvxFacetPoint& p1, int32_t t0, int32_t t1, int32_t iMinor0, int32_t iMinor1,
               int32_t iPrestep) noexcept
{
    const int64_t dt = std::max<int64_t>(std::abs(int64_t(t1) - t0), 1);
    const int64_t h = iPrestep;
    // Colours start half a level up, so that the levels the pixels truncate them to are rounded.
    auto linear = [&](int64_t a0, int64_t a1, int64_t iScale, int64_t& start, int64_t& step)
    {
        step = (a1 - a0) * iScale * kExtraScale / dt;
        start = (a0 * (iScale / 256) + iScale / 512) * kExtraScale + Scaled(step, h, 256);
    };
    const int64_t dx = int64_t(iMinor1) - iMinor0;
    e.dx = dx * 256 * kExtraScale / dt;
    e.x = int64_t(iMinor0) * kExtraScale + Scaled(e.dx, h, 256);
    const uint32_t f = s.fFlags;
    const uint8_t ac0[3] = {p0.r, p0.g, p0.b}, ac1[3] = {p1.r, p1.g, p1.b};
    for (int32_t c = 0; c < 3; ++c)
        if ((f & kColourVaries) != 0)
        {
            if ((f & kBlend) != 0)
                linear(ac0[c], ac1[c], int64_t(s.iAlpha) * 256, e.c[c], e.dc[c]);
            else
                linear(ac0[c], ac1[c], 65536, e.c[c], e.dc[c]);
        }
    if ((f & kSpecularVaries) != 0)
    {
        const uint8_t as0[3] = {p0.sr, p0.sg, p0.sb}, as1[3] = {p1.sr, p1.sg, p1.sb};
        for (int32_t c = 0; c < 3; ++c)
            linear(as0[c], as1[c], 65536, e.s[c], e.ds[c]);
    }
    if ((f & kNeedsDepth) != 0)
    {
        e.dd = (p1.fDepth - p0.fDepth) / (static_cast<float>(dt) / 256.0f);
        e.d = p0.fDepth + e.dd * static_cast<float>(h) / 256.0f;
    }
    e.fPerspective = false;
    if ((f & (kPerPixelLight | kTexture)) == 0)
        return;
    const float z0 = device.K1() / (device.K2() + p0.fDepth), z1 = device.K1() / (device.K2() + p1.fDepth);
    if ((f & kPerPixelLight) != 0)
    {
        const float a0[kLightValues] = {p0.fViewX,   p0.fViewY,   p0.fViewZ,
                                        p0.fNormalX, p0.fNormalY, p0.fNormalZ};
        const float a1[kLightValues] = {p1.fViewX,   p1.fViewY,   p1.fViewZ,
                                        p1.fNormalX, p1.fNormalY, p1.fNormalZ};
        e.fLightInRows = z0 == z1;
        e.z0 = z0;
        for (int32_t i = 0; i < kLightValues; ++i)
        {
            e.aLightStart[i] = a0[i];
            e.aLightStep[i] = e.fLightInRows ? (a1[i] - a0[i]) * 256.0f / static_cast<float>(dt)
                                             : (a1[i] - a0[i]) / (z1 - z0);
        }
        SetLightValues(device, e, static_cast<float>(h) / 256.0f);
    }
    if ((f & kTexture) == 0)
        return;
    const float fExtent = static_cast<float>(std::max<int64_t>(dt >> 8, std::abs(dx) >> 8));
    if ((f & kPerspective) == 0 || z0 == z1 ||
        std::max(z0, z1) / std::min(z0, z1) - 1.0f <= 0.0002f * fExtent)
    {
        e.du = static_cast<int32_t>((int64_t(p1.u) - p0.u) * 256 / dt);
        e.dv = static_cast<int32_t>((int64_t(p1.v) - p0.v) * 256 / dt);
        e.u = static_cast<int32_t>(p0.u + (h * e.du) / 256);
        e.v = static_cast<int32_t>(p0.v + (h * e.dv) / 256);
        return;
    }
    e.fPerspective = true;
    e.dudz = static_cast<float>(int64_t(p1.u) - p0.u) / (z1 - z0);
    e.dvdz = static_cast<float>(int64_t(p1.v) - p0.v) / (z1 - z0);
    e.z0 = z0, e.u0 = p0.u, e.v0 = p0.v;
    const float z = device.K1() / (device.K2() + e.d) - z0;
    e.u = p0.u + static_cast<int32_t>(std::lrint(z * e.dudz));
    e.v = p0.v + static_cast<int32_t>(std::lrint(z * e.dvdz));
}

void SetLightValues(const CvxMultiDevice& device, SvxEdge& e, float fRows) noexcept
{
    if (e.fLightInRows)
    {
        for (int32_t i = 0; i < kLightValues; ++i)
            e.aLight[i] = e.aLightStart[i] + e.aLightStep[i] * fRows;
        return;
    }
    const float z = device.K1() / (device.K2() + e.d);
    for (int32_t i = 0; i < kLightValues; ++i)
        e.aLight[i] = e.aLightStart[i] + e.aLightStep[i] * (z - e.z0);
    e.aLight[2] = -z;
}

void StepEdge(const CvxMultiDevice& device, uint32_t f, SvxEdge& e) noexcept
{
    e.x += e.dx;
    if ((f & kColourVaries) != 0)
        for (int32_t c = 0; c < 3; ++c)
            e.c[c] += e.dc[c];
    if ((f & kSpecularVaries) != 0)
        for (int32_t c = 0; c < 3; ++c)
            e.s[c] += e.ds[c];
    if ((f & kNeedsDepth) != 0)
        e.d += e.dd;
    if ((f & kPerPixelLight) != 0)
    {
        if (e.fLightInRows)
            for (int32_t i = 0; i < kLightValues; ++i)
                e.aLight[i] += e.aLightStep[i];
        else
            SetLightValues(device, e, 0.0f);
    }
    if ((f & kTexture) == 0)
        return;
    if (!e.fPerspective)
    {
        e.u = WrapAdd(e.u, e.du), e.v = WrapAdd(e.v, e.dv);
        return;
    }
    const float z = device.K1() / (device.K2() + e.d) - e.z0;
    e.u = e.u0 + static_cast<int32_t>(std::lrint(z * e.dudz));
    e.v = e.v0 + static_cast<int32_t>(std::lrint(z * e.dvdz));
}

namespace
{

// One chain of edges from the top point, forwards (left) or backwards (right) through the list.
struct SvxChain
{
    int32_t i = 0;
    int32_t iStep = 1;
    int32_t iEndRow = 0;
};

// Advances the chain past every edge that ends at or above the row; false when no edge is left.
bool AdvanceChain(const CvxMultiDevice& device, const SvxRasterState& s, SvxEdge& e, SvxChain& chain,
                  const SvxFacetPoint* pPoints, int32_t cPoints, int32_t iRow, int32_t& cEdges) noexcept
{
    while (chain.iEndRow <= iRow)
    {
        if (cEdges >= cPoints)
            return false;
        ++cEdges;
        const int32_t j = chain.i + chain.iStep < 0          ? cPoints - 1
                          : chain.i + chain.iStep >= cPoints ? 0
                                                             : chain.i + chain.iStep;
        const SvxFacetPoint& p0 = pPoints[chain.i];
        const SvxFacetPoint& p1 = pPoints[j];
        chain.i = j;
        chain.iEndRow = FirstCentre(p1.y);
        const int32_t iStartRow = FirstCentre(p0.y);
        if (iStartRow != chain.iEndRow)
            SetupEdge(device, s, e, p0, p1, p0.y, p1.y, p0.x, p1.x,
                      static_cast<int32_t>(int64_t(iStartRow) * 256 + 128 - p0.y));
    }
    return true;
}

// The leading kBytes of each packed record into whole records. The deferred lists' two strides take this
// copy of a fixed size, which is a few moves; a copy of a size known only at run time starts a string move
// for every point.
template <size_t kBytes>
void UnpackPoints(SvxFacetPoint* pTo, const uint8_t* pFrom, int32_t cPoints, size_t cStride) noexcept
{
    for (int32_t i = 0; i < cPoints; ++i)
        std::memcpy(&pTo[size_t(i)], pFrom + size_t(i) * cStride, kBytes);
}

} // namespace

void CvxMultiDevice::RasterisePolygon(int32_t cPoints, const SvxFacetPoint* pPoints, uint32_t fFlags,
                                      int32_t cStride)
{
    SvxRasterState& s = *m_pRaster;
    if (cStride < kPointStrideUntextured)
        return;
    if (cStride < kPointStrideTextured)
        fFlags &= ~kTexture;
    if (cStride < kPointStridePerPixel)
        fFlags &= ~kPerPixelLight;
    // Points packed at the record's own size are read where they lie; shorter records are copied as far as
    // their stride reaches, and the flags above keep the rasteriser from reading past it.
    const SvxFacetPoint* p = pPoints;
    if (cStride != int32_t(sizeof(SvxFacetPoint)))
    {
        if (s.cPointCapacity < size_t(cPoints))
        {
            s.pPoints.reset(new SvxFacetPoint[size_t(cPoints)]);
            s.cPointCapacity = size_t(cPoints);
        }
        const auto* pBytes = reinterpret_cast<const uint8_t*>(pPoints);
        if (cStride == kPointStrideUntextured)
            UnpackPoints<kPointStrideUntextured>(s.pPoints.get(), pBytes, cPoints, size_t(cStride));
        else if (cStride == kPointStrideTextured)
            UnpackPoints<kPointStrideTextured>(s.pPoints.get(), pBytes, cPoints, size_t(cStride));
        else
        {
            const size_t cCopy = std::min<size_t>(size_t(cStride), sizeof(SvxFacetPoint));
            for (int32_t i = 0; i < cPoints; ++i)
                std::memcpy(&s.pPoints[size_t(i)], pBytes + size_t(i) * size_t(cStride), cCopy);
        }
        p = s.pPoints.get();
    }

    if ((fFlags & kTexture) != 0)
    {
        CvxMultiMap* pMap = m_pMap;
        if (pMap != nullptr)
            pMap->SelectMipLevel(cPoints, pPoints, fFlags, cStride);
        if (pMap == nullptr || pMap->pSelectedPixels == nullptr || pMap->cSelectedWidth <= 0 ||
            pMap->cSelectedHeight <= 0)
            fFlags &= ~kTexture;
        else
        {
            s.texture = SvxTextureLevel{pMap->pSelectedPixels, pMap->cSelectedWidth, pMap->cSelectedHeight,
                                        pMap->cSelectedWidthBits, pMap->cSelectedHeightBits};
            if ((pMap->fFlags & kMaterialPartialTexels) != 0 ||
                ((fFlags & kBilinear) != 0 && (pMap->fFlags & kMaterialTransparentTexels) != 0))
                fFlags |= kBlend;
        }
    }

    const uint32_t uMode = fFlags & kOutlineMask;
    if (cPoints == 2 && uMode != kPoints)
        return DrawLine(*this, s, p[0], p[1], fFlags);
    if (cPoints == 1 || uMode == kPoints)
    {
        for (int32_t i = 0; i < cPoints; ++i)
            DrawLine(*this, s, p[i], p[i], fFlags);
        return;
    }
    if (uMode == kLines)
    {
        for (int32_t i = 0; i < cPoints; ++i)
            DrawLine(*this, s, p[i], p[(i + 1) % cPoints], fFlags);
        return;
    }

    PrepareShading(*this, s, p, cPoints, fFlags, 256);
    if ((s.fFlags & (kTexture | kPerspective | kDividePerPixel)) == (kTexture | kPerspective))
    {
        int32_t x0 = p[0].x, x1 = p[0].x;
        float d0 = p[0].fDepth, d1 = p[0].fDepth;
        for (int32_t i = 1; i < cPoints; ++i)
        {
            x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x);
            d0 = std::min(d0, p[i].fDepth), d1 = std::max(d1, p[i].fDepth);
        }
        if ((d1 + m_fK2) / ((d0 + m_fK2) * static_cast<float>(x1 - x0)) > 0.000390625f)
            s.fFlags |= kDividePerPixel;
    }

    int32_t iTop = 0, yMax = p[0].y;
    for (int32_t i = 1; i < cPoints; ++i)
    {
        if (p[i].y < p[iTop].y)
            iTop = i;
        yMax = std::max(yMax, p[i].y);
    }
    // Rows, like the pixels of a span, are drawn where their centres lie inside the polygon.
    const int32_t iLastRow = FirstCentre(yMax);
    int32_t iRow = FirstCentre(p[iTop].y);
    SvxChain left{iTop, 1, iRow}, right{iTop, -1, iRow};
    int32_t cEdges = 0;
    const PvxSpanRoutine pfnSpan =
        m_apfnSpans[(s.fFlags & kGeneral) != 0 ? kSpanGeneral : s.fFlags & kSpanBits];
    s.pRow = m_pSurfaceMemory + int64_t(iRow) * m_lPitch;
    s.pDepthRow = m_pDepth.get() + int64_t(iRow) * m_cWidth;
    for (; iRow < iLastRow && iRow < m_cHeight && iRow >= 0; ++iRow)
    {
        if (!AdvanceChain(*this, s, s.left, left, p, cPoints, iRow, cEdges) ||
            !AdvanceChain(*this, s, s.right, right, p, cPoints, iRow, cEdges))
            return;
        s.xFirst = FirstCentre(Coarse(s.left.x));
        s.xEnd = FirstCentre(Coarse(s.right.x));
        if (s.xFirst < 0 || s.xEnd > m_cWidth)
            return;
        s.iRow = iRow;
        // A row where the chains cross holds no pixel of the polygon, but the rows below it may: a quad that
        // is not flat can project to a shape that twists across a sliver near one corner.
        if (s.xEnd > s.xFirst)
            pfnSpan(*this);
        StepEdge(*this, s.fFlags, s.left);
        StepEdge(*this, s.fFlags, s.right);
        s.pRow += m_lPitch;
        s.pDepthRow += m_cWidth;
    }
}

} // namespace Quillomere
