// Clipping of facets against the view pyramid |x| <= w, |y| <= w, w >= 0: each edge clipped and projected
// once per object, the clipped outline closed along the window border through its corners, and a facet that
// covers the whole window turned into a four-corner window-filling polygon.
#include "View3D/clip.h"
#include "View3D/view3d.h"

#include "Engine/bytes.h"

#include <algorithm>
#include <cstdlib>

namespace Quillomere
{

namespace
{
constexpr uint32_t kEdgeSlots = 8192;
// The cache stops taking edges when it is this full; later edges are clipped again for every facet.
constexpr uint32_t kEdgeSlotsUsed = 6144;
constexpr uint16_t kWindowFilling = 0x8000;

} // namespace

uint8_t PyramidOutcode(const ClipVertex& v)
{
    return static_cast<uint8_t>((v.w < v.x ? kOutRight : 0) | (v.w < -v.x ? kOutLeft : 0) |
                                (v.w < v.y ? kOutAbove : 0) | (v.w < -v.y ? kOutBelow : 0) |
                                (v.w < 0 ? kOutBehind : 0));
}

namespace
{

// The signed distance of v from a plane (negative outside).
int32_t PlaneDistance(uint8_t uPlane, const ClipVertex& v)
{
    switch (uPlane)
    {
    case kOutLeft:
        return v.x + v.w;
    case kOutRight:
        return v.w - v.x;
    case kOutBelow:
        return v.y + v.w;
    case kOutAbove:
        return v.w - v.y;
    default:
        return v.w;
    }
}

// Moves the outside end a onto the plane along the edge to b; the coordinate that defines the plane is set
// exactly onto it.
void ClipToPlane(uint8_t uPlane, ClipVertex& a, const ClipVertex& b)
{
    int64_t sa = PlaneDistance(uPlane, a), sb = PlaneDistance(uPlane, b);
    int64_t den = sa - sb;
    auto cut = [&](int32_t ca, int32_t cb)
    { return static_cast<int32_t>(ca + (int64_t{cb} - ca) * sa / den); };
    ClipVertex r{cut(a.x, b.x), cut(a.y, b.y), cut(a.w, b.w)};
    switch (uPlane)
    {
    case kOutLeft:
        r.x = -r.w;
        break;
    case kOutRight:
        r.x = r.w;
        break;
    case kOutBelow:
        r.y = -r.w;
        break;
    case kOutAbove:
        r.y = r.w;
        break;
    default:
        r.w = 0;
        break;
    }
    a = r;
}

// Clips end a against the planes of its outcode in the fixed order; false when the edge turns out wholly
// outside.
bool ClipEnd(ClipVertex& a, uint8_t& codeA, const ClipVertex& b, uint8_t codeB)
{
    static constexpr uint8_t kOrder[] = {kOutLeft, kOutRight, kOutBelow, kOutAbove, kOutBehind};
    for (uint8_t uPlane : kOrder)
    {
        if (!(codeA & uPlane))
            continue;
        ClipToPlane(uPlane, a, b);
        codeA = PyramidOutcode(a);
        if (codeA & codeB)
            return false;
    }
    return true;
}
} // namespace

bool ClipEdge(ClipVertex& a, ClipVertex& b)
{
    uint8_t ca = PyramidOutcode(a), cb = PyramidOutcode(b);
    return !(ca & cb) && ClipEnd(a, ca, b, cb) && ClipEnd(b, cb, a, ca);
}

void ViewPipeline::ClearEdgeCache()
{
    if (m_edgeCache.empty())
        m_edgeCache.resize(kEdgeSlots);
    if (++m_uEdgeGeneration == 0)
    {
        for (EdgeSlot& e : m_edgeCache)
            e.uGeneration = 0;
        m_uEdgeGeneration = 1;
    }
    m_cEdges = 0;
}

bool ViewPipeline::ClipProjectEdge(uint32_t a, uint32_t b, ClippedEdge& out) const
{
    const TransformedVertex& va = m_aVertices[a];
    const TransformedVertex& vb = m_aVertices[b];
    ClipVertex pa{va.x, va.y, va.depth}, pb{vb.x, vb.y, vb.depth};
    out = ClippedEdge{};
    if (!ClipEdge(pa, pb))
        return false;
    auto project = [&](const ClipVertex& v, int16_t& x, int16_t& y)
    {
        if (v.w > 0)
        {
            x = static_cast<int16_t>(m_cx + (int64_t{v.x} * m_sx) / v.w);
            y = static_cast<int16_t>(m_cy - (int64_t{v.y} * m_sy) / v.w);
        }
        else
        {
            x = static_cast<int16_t>(m_cx);
            y = static_cast<int16_t>(m_cy);
        }
    };
    project(pa, out.x1, out.y1);
    project(pb, out.x2, out.y2);
    out.w1 = pa.w;
    out.w2 = pb.w;
    out.bClipped1 = m_aOutcodes[a] != 0;
    out.bClipped2 = m_aOutcodes[b] != 0;
    out.bVisible = true;
    return true;
}

const ViewPipeline::ClippedEdge& ViewPipeline::CachedEdge(uint32_t a, uint32_t b, bool& bSwapped)
{
    // Edges are kept in one direction, from the lower vertex number, so that the two facets sharing an
    // edge get the same clipped ends.
    bSwapped = a > b;
    uint32_t lo = std::min(a, b), hi = std::max(a, b);
    uint32_t uKey = lo * kVertexEntries + hi + 1;
    uint32_t i = (uKey * 2654435761u) >> 19;
    for (;; i = (i + 1) & (kEdgeSlots - 1))
    {
        EdgeSlot& slot = m_edgeCache[i];
        if (slot.uGeneration == m_uEdgeGeneration && slot.uKey == uKey)
            return slot.edge;
        if (slot.uGeneration != m_uEdgeGeneration)
        {
            if (m_cEdges >= kEdgeSlotsUsed)
                break;
            ++m_cEdges;
            slot.uGeneration = m_uEdgeGeneration;
            slot.uKey = uKey;
            ClipProjectEdge(lo, hi, slot.edge);
            return slot.edge;
        }
    }
    static thread_local ClippedEdge spare;
    ClipProjectEdge(lo, hi, spare);
    return spare;
}

int32_t ViewPipeline::WindowSide(int32_t x, int32_t y) const
{
    if (x <= m_clipLeft)
        return 0;
    if (y >= m_clipBottom)
        return 1;
    if (x >= m_clipRight)
        return 2;
    if (y <= m_clipTop)
        return 3;
    return -1;
}

int32_t ViewPipeline::CornerDepth(uint32_t k)
{
    if (!m_bCornerPlane)
    {
        // The facet's plane through its first three vertices as (x, y, w), its normal halved until every
        // component fits 16384.
        m_bCornerPlane = true;
        const TransformedVertex& p0 = m_aVertices[m_pCornerFacet[0]];
        const TransformedVertex& p1 = m_aVertices[m_pCornerFacet[1]];
        const TransformedVertex& p2 = m_aVertices[m_pCornerFacet[2]];
        int32_t ax = p0.x - p1.x, ay = p0.y - p1.y, aw = p0.depth - p1.depth;
        int32_t bx = p2.x - p1.x, by = p2.y - p1.y, bw = p2.depth - p1.depth;
        // The cross product wraps in 32 bits as the fixed-point arithmetic does.
        int32_t n[3] = {WrapWorld(int64_t{ay} * bw - int64_t{aw} * by),
                        WrapWorld(int64_t{aw} * bx - int64_t{ax} * bw),
                        WrapWorld(int64_t{ax} * by - int64_t{ay} * bx)};
        while (std::llabs(n[0]) > 16384 || std::llabs(n[1]) > 16384 || std::llabs(n[2]) > 16384)
            for (int32_t& c : n)
                c >>= 1;
        for (int i = 0; i < 3; ++i)
            m_cornerN[i] = n[i];
        m_cornerD = m_cornerN[0] * p1.x + m_cornerN[1] * p1.y + m_cornerN[2] * p1.depth;
    }
    static constexpr int32_t kRay[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    int64_t den = m_cornerN[0] * kRay[k & 3][0] + m_cornerN[1] * kRay[k & 3][1] + m_cornerN[2];
    // A plane parallel to the corner's ray meets it nowhere: the nearest vertex's depth stands in.
    if (den == 0)
        return m_iCornerFallback;
    return static_cast<int32_t>(std::clamp<int64_t>(m_cornerD / den, INT32_MIN, INT32_MAX));
}

bool ViewPipeline::AxisOutsideFacet(const uint16_t* pIdx, uint32_t n, bool bFromBehind) const
{
    // A facet drawn from behind is walked the other way round, so that its inside stays on the same side.
    for (uint32_t i = 0; i < n; ++i)
    {
        const TransformedVertex& a = m_aVertices[pIdx[bFromBehind ? (n - i) % n : i]];
        const TransformedVertex& b = m_aVertices[pIdx[bFromBehind ? n - 1 - i : (i + 1) % n]];
        if (WrapWorld(int64_t{a.y} * b.x - int64_t{a.x} * b.y) >= 0)
            return true;
    }
    return false;
}

void ViewPipeline::AddScreenCorners(int16_t x, int16_t y)
{
    if (!m_clipped.empty() && m_clipped.back().x == x && m_clipped.back().y == y)
        return;
    int32_t s = WindowSide(x, y);
    const uint8_t* pbCorners = m_state.arena.Host(m_state.cells.window) + WindowField::kCorners;
    if (m_iSide >= 0 && s >= 0 && s != m_iSide)
    {
        if (s < m_iSide)
            s += 4;
        for (int32_t k = m_iSide; k < s; ++k)
        {
            ClipPoint c;
            c.x = LoadI16(pbCorners + 4 * k);
            c.y = LoadI16(pbCorners + 4 * k + 2);
            c.depth = CornerDepth(static_cast<uint32_t>(k)) << m_shift;
            m_clipped.push_back(c);
        }
        s &= 3;
    }
    if (!m_bFirstBorder)
    {
        m_bFirstBorder = true;
        m_firstBorder = {x, y, 0};
        m_iFirstSide = s;
    }
}

bool ViewPipeline::WriteRecord(uint16_t uColour, uint8_t uFlags, uint8_t uShade, uint16_t uCount,
                               const ClipPoint* p, uint32_t n)
{
    const uint32_t V = std::max<int16_t>(m_state.views.iVertexSize, 4);
    // A run's length and count are 16-bit: a record that would overflow them starts a new run.
    if (m_write - m_run + 6 + V * n > 0xFFFF || m_cRunRecords == 0xFFFF)
    {
        EAddr run = m_write;
        uint8_t* pbRun = Room(6);
        if (!pbRun)
            return false;
        uint8_t* pbOld = m_state.arena.Host(m_run);
        StoreU16(pbOld + 2, static_cast<uint16_t>(run - m_run));
        StoreU16(pbOld + 4, m_cRunRecords);
        StoreU16(pbRun, kCommandPolygons);
        StoreU16(pbRun + 2, 6);
        StoreU16(pbRun + 4, 0);
        m_run = run;
        m_cRunRecords = 0;
    }
    uint8_t* pbR = Room(6 + V * n);
    if (!pbR)
        return false;
    StoreU16(pbR, uColour);
    pbR[2] = uFlags;
    pbR[3] = uShade;
    StoreU16(pbR + 4, uCount);
    for (uint32_t i = 0; i < n; ++i)
    {
        uint8_t* pbV = pbR + 6 + V * i;
        StoreI16(pbV, p[i].x);
        StoreI16(pbV + 2, p[i].y);
        if (V > 4)
        {
            pbV[4] = 255;
            if (V >= 10)
                StoreI32(pbV + 6, p[i].depth);
        }
    }
    ++m_cRunRecords;
    ++m_cPolygons;
    return true;
}

void ViewPipeline::ClipFacet(const uint16_t* pIdx, uint32_t n, uint16_t uColour, uint8_t uFlags,
                             uint8_t uShade, bool bFromBehind)
{
    uint8_t uOr = 0, uAnd = 0xFF;
    for (uint32_t i = 0; i < n; ++i)
    {
        uOr |= m_aOutcodes[pIdx[i]];
        uAnd &= m_aOutcodes[pIdx[i]];
    }
    m_clipped.clear();
    if (uOr == 0)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            ClipPoint c;
            ProjectVertex(pIdx[i], c.x, c.y);
            c.depth = static_cast<int32_t>(m_aVertices[pIdx[i]].z) << m_shift;
            m_clipped.push_back(c);
        }
        WriteRecord(uColour, uFlags, uShade, static_cast<uint16_t>(n), m_clipped.data(), n);
        return;
    }

    m_iSide = -1;
    m_iFirstSide = -1;
    m_bFirstBorder = false;
    m_pCornerFacet = pIdx;
    m_bCornerPlane = n < 3;
    m_cornerN[0] = m_cornerN[1] = m_cornerN[2] = 0;
    m_cornerD = 0;
    m_iCornerFallback = INT32_MAX;
    for (uint32_t i = 0; i < n; ++i)
        m_iCornerFallback =
            std::min<int32_t>(m_iCornerFallback, std::max<int32_t>(m_aVertices[pIdx[i]].depth, 0));
    auto same = [&](int16_t x, int16_t y)
    { return !m_clipped.empty() && m_clipped.back().x == x && m_clipped.back().y == y; };
    for (uint32_t k = 0; k < n; ++k)
    {
        // Drawn from behind, the outline runs the other way round.
        uint32_t p = bFromBehind ? pIdx[(n - k) % n] : pIdx[k];
        uint32_t q = bFromBehind ? pIdx[n - 1 - k] : pIdx[(k + 1) % n];
        bool bSwapped = false;
        const ClippedEdge& e = CachedEdge(p, q, bSwapped);
        if (!e.bVisible)
            continue;
        int16_t px = bSwapped ? e.x2 : e.x1, py = bSwapped ? e.y2 : e.y1;
        int16_t qx = bSwapped ? e.x1 : e.x2, qy = bSwapped ? e.y1 : e.y2;
        auto depth = [&](uint32_t v, bool bClipped, int32_t w)
        { return (bClipped ? w : static_cast<int32_t>(m_aVertices[v].z)) << m_shift; };
        int32_t pd = bSwapped ? depth(p, e.bClipped2, e.w2) : depth(p, e.bClipped1, e.w1);
        int32_t qd = bSwapped ? depth(q, e.bClipped1, e.w1) : depth(q, e.bClipped2, e.w2);
        if (m_aOutcodes[p] != 0)
        {
            AddScreenCorners(px, py);
            if (!same(px, py))
                m_clipped.push_back({px, py, pd});
        }
        if (!same(qx, qy))
            m_clipped.push_back({qx, qy, qd});
        m_iSide = m_aOutcodes[q] != 0 ? WindowSide(qx, qy) : -1;
    }
    if (m_bFirstBorder)
        AddScreenCorners(m_firstBorder.x, m_firstBorder.y);
    if (m_clipped.size() > 1 && m_clipped.back().x == m_clipped.front().x &&
        m_clipped.back().y == m_clipped.front().y)
        m_clipped.pop_back();
    if (m_clipped.empty())
    {
        if (n < 3 || uAnd != 0 || AxisOutsideFacet(pIdx, n, bFromBehind))
            return;
        // The facet covers the whole window: the four corners, which a driver may fill without scan
        // conversion when the colour is plain.
        const uint8_t* pbCorners = m_state.arena.Host(m_state.cells.window) + WindowField::kCorners;
        for (uint32_t k = 0; k < 4; ++k)
            m_clipped.push_back(
                {LoadI16(pbCorners + 4 * k), LoadI16(pbCorners + 4 * k + 2), CornerDepth(k) << m_shift});
        bool bPlain = m_iFlag8State < 1 && ColourIsPlain(uShade);
        if (bPlain)
            ++m_cSuppressed;
        WriteRecord(uColour, uFlags, uShade, static_cast<uint16_t>(bPlain ? kWindowFilling | 4 : 4),
                    m_clipped.data(), 4);
        return;
    }
    WriteRecord(uColour, uFlags, uShade, static_cast<uint16_t>(m_clipped.size()), m_clipped.data(),
                static_cast<uint32_t>(m_clipped.size()));
}

bool ViewPipeline::ColourIsPlain(uint8_t uShade) const
{
    // The colour description: 8 bytes per colour after the chunk head; bytes 4 to 7 describe a pattern.
    EAddr d = m_state.views.selectedDescriptions;
    const uint8_t* pb = d ? m_state.arena.Span(d, 4) : nullptr;
    if (!pb)
        return true;
    uint32_t cb = LoadU16(pb + 2);
    uint32_t off = 4 + 8u * uShade;
    if (off + 8 > cb || !m_state.arena.Span(d, cb))
        return true;
    pb = m_state.arena.Span(d, cb) + off;
    return pb[4] == 0 && pb[5] == 0 && pb[6] == 0 && pb[7] == 0;
}

} // namespace Quillomere
