// Picking: the object whose polygon the last drawing left on top at a window point, found by walking the
// display list in drawing order with hit tests in place of the fills.
#include "View3D/view3d.h"

#include "Engine/bytes.h"

#include <algorithm>

namespace Quillomere
{

bool ViewPipeline::ItemHolds(const uint8_t* pb) const
{
    const uint32_t V = VertexSize();
    const uint32_t n = LoadU16(pb + 4) & 0x7FFF;
    const uint8_t* pbV = pb + 6;
    const int64_t px = m_pPick->x, py = m_pPick->y;
    auto vx = [&](uint32_t i) -> int64_t { return LoadI16(pbV + V * i); };
    auto vy = [&](uint32_t i) -> int64_t { return LoadI16(pbV + V * i + 2); };
    if (pb[2] & kItemEllipse)
    {
        if (n == 2)
        {
            // A disc: the second vertex's x is its radius.
            const int64_t dx = px - vx(0), dy = py - vy(0), r = vx(1);
            return dx * dx + dy * dy <= r * r;
        }
        if (n == 3)
        {
            // Centre, the end of one half-axis, and the other half-axis's length as a fraction of 0x7FFF.
            const double ux = double(vx(1) - vx(0)), uy = double(vy(1) - vy(0));
            const double w = double(vx(2)) / 0x7FFF;
            const double l2 = ux * ux + uy * uy;
            if (l2 == 0 || w == 0)
                return false;
            const double dx = double(px - vx(0)), dy = double(py - vy(0));
            const double a = (dx * ux + dy * uy) / l2;
            const double b = (-dx * uy + dy * ux) / (l2 * w);
            return a * a + b * b <= 1.0;
        }
        return false; // a texture record: its polygon follows
    }
    if (n < 3)
        return false;
    // Even-odd crossings of a ray to the right of the point, with the fill's 63-corner limit.
    const uint32_t m = std::min<uint32_t>(n, 63);
    bool fIn = false;
    for (uint32_t i = 0, j = m - 1; i < m; j = i++)
    {
        const int64_t yi = vy(i), yj = vy(j);
        if ((yi > py) == (yj > py))
            continue;
        // x of the edge at py compared without division: (px - xi) * (yj - yi) < (xj - xi) * (py - yi).
        const int64_t lhs = (px - vx(i)) * (yj - yi), rhs = (vx(j) - vx(i)) * (py - yi);
        if (yj > yi ? lhs < rhs : lhs > rhs)
            fIn = !fIn;
    }
    return fIn;
}

} // namespace Quillomere
