// The software fill's textures: the rows of a polygon that a texture record comes before are painted with the
// record's image, mapped with perspective onto the plane of the facet's first three vertices.
#include "View3D/view3d.h"

#include "Engine/bytes.h"

#include <algorithm>
#include <cmath>

namespace Quillomere
{

namespace
{
// The texture record's body (after the 6-byte item head): image width and height at 6 and 8, the pixels'
// address at 10, the four texture words (x scale, y scale, x offset, y offset) from 14, the first three
// vertices in view space (x, y, depth) from 24.
constexpr uint32_t kTexWidth = 6;
constexpr uint32_t kTexHeight = 8;
constexpr uint32_t kTexPixels = 10;
constexpr uint32_t kTexWords = 14;
constexpr uint32_t kTexVertices = 24;
constexpr uint32_t kTexRecordLength = 48;
// The widest row one image call paints; longer spans are cut (no display here is wider).
constexpr int32_t kTexRowPixels = 2048;

struct Vec
{
    double x, y, z;
};
Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(const Vec& a, const Vec& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

void ViewPipeline::PaintTexturedRows(EAddr texture, int32_t first, int32_t last,
                                     const std::vector<std::array<int16_t, 4>>& rows)
{
    const uint8_t* pb = m_state.arena.Span(texture, kTexRecordLength);
    if (!pb || !m_state.drivers.pDisplay || m_sx == 0 || m_sy == 0)
        return;
    const int32_t W = LoadU16(pb + kTexWidth) & 0x3FFF, H = LoadU16(pb + kTexHeight) & 0x3FFF;
    const uint8_t* pbImage =
        W > 0 && H > 0 ? m_state.arena.Span(LoadU32(pb + kTexPixels), static_cast<uint32_t>(W * H)) : nullptr;
    if (!pbImage)
        return;
    Vec v[3];
    for (int i = 0; i < 3; ++i)
    {
        const uint8_t* pbV = pb + kTexVertices + 6 * i;
        v[i] = {static_cast<double>(LoadI16(pbV)), static_cast<double>(LoadI16(pbV + 2)),
                static_cast<double>(LoadI16(pbV + 4))};
    }
    // A view point (x, y, w) is seen at (cx + x sx / w, cy - y sy / w): the pixel's ray is w (a, b, 1). On
    // the plane V0 + s (V1 - V0) + t (V2 - V1) the ray meets, s and t follow by Cramer's rule.
    const Vec e1{v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
    const Vec e2{v[2].x - v[1].x, v[2].y - v[1].y, v[2].z - v[1].z};
    const Vec n = Cross(e1, e2), A = Cross(v[0], e2), B = Cross(e1, v[0]);
    if (Dot(n, n) == 0)
        return;
    // One image spans the first edge and the next at scale 256; the offsets move it in texels.
    const double su = W * LoadU16(pb + kTexWords) / 256.0, sv = H * LoadU16(pb + kTexWords + 2) / 256.0;
    const double ou = LoadU16(pb + kTexWords + 4), ov = LoadU16(pb + kTexWords + 6);

    if (m_textureRow == kNullAddr)
        m_textureRow = EngineAllocFixed(m_state.arena, kImageEntryLength + kTexRowPixels);
    uint8_t* pbEntry = m_state.arena.Host(m_textureRow);
    uint8_t* pbRow = pbEntry + kImageEntryLength;
    for (int32_t y = first; y <= last; ++y)
    {
        const std::array<int16_t, 4>& r = rows[static_cast<size_t>(y - first)];
        const double b = -(y - m_cy) / static_cast<double>(m_sy);
        for (int k = 0; k + 1 < 4 && r[k] <= r[k + 1]; k += 2)
        {
            const int32_t x0 = r[k], x1 = std::min<int32_t>(r[k + 1], x0 + kTexRowPixels - 1);
            bool bAny = false;
            for (int32_t x = x0; x <= x1; ++x)
            {
                const Vec c{(x - m_cx) / static_cast<double>(m_sx), b, 1.0};
                const double d = Dot(c, n);
                uint8_t texel = 0;
                if (d != 0)
                {
                    const double s = -Dot(c, A) / d, t = -Dot(c, B) / d;
                    const double u = std::floor(ou + s * su), w = std::floor(ov + t * sv);
                    if (std::isfinite(u) && std::isfinite(w) && std::fabs(u) < 1e9 && std::fabs(w) < 1e9)
                    {
                        const int32_t iu = ((static_cast<int32_t>(u) % W) + W) % W;
                        const int32_t iv = ((static_cast<int32_t>(w) % H) + H) % H;
                        texel = pbImage[iv * W + iu];
                    }
                }
                pbRow[x - x0] = texel;
                bAny |= texel != 0;
            }
            if (!bAny)
                continue;
            // One row of the image: colour 0 is transparent, so the flat fill shows through there.
            std::fill(pbEntry, pbEntry + kImageEntryLength, uint8_t{0});
            StoreI16(pbEntry, static_cast<int16_t>(x0));
            StoreI16(pbEntry + 2, static_cast<int16_t>(y));
            StoreI16(pbEntry + 4, static_cast<int16_t>(x1 - x0 + 1));
            StoreI16(pbEntry + 6, 1);
            StoreU32(pbEntry + 18, m_textureRow + kImageEntryLength);
            m_state.drivers.pDisplay->Image(m_textureRow);
        }
    }
}

} // namespace Quillomere
