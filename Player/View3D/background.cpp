// The window background before the scene: the plain colour, or sky and ground bands that follow the tilt
// and roll of the camera, cut to the clip rectangle and closed along its border.
#include "View3D/view3d.h"

#include "Engine/Maths/angles.h"
#include "Engine/blockformats.h"
#include "Engine/bytes.h"
#include "Engine/frame.h"

#include <algorithm>
#include <cstdlib>

namespace Quillomere
{

namespace
{
constexpr uint8_t kBackgroundBands = 0;
constexpr uint8_t kBackgroundPlain = 2;
constexpr uint8_t kBackgroundBackdrop = 4;
// DrawBackdrop fills the first 18 of these bytes and leaves the rest zero.
constexpr uint32_t kBackdropRecordLength = 22;
constexpr uint32_t kEngineFlagFixedBandDepth = 0x400;

// A division whose zero divisor gives -1, as the band geometry wants.
int32_t Div(int64_t a, int32_t b)
{
    // The 64-bit dividend lets callers multiply two 32-bit values before dividing; the quotient is
    // cut toward zero.
    return b == 0 ? -1 : static_cast<int32_t>(a / b);
}
} // namespace

// Appends the window corners met on the way round the border from the first point's side to the
// second's, and returns the new vertex count. Points on the same side add none. This closes a band
// whose ends lie on different borders.
int32_t ViewPipeline::AddClipCorners(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int16_t* pxy, int32_t n)
{
    // A point for which WindowSide gives a negative result is treated as lying on side 0.
    auto code = [&](int32_t x, int32_t y) { return std::max(WindowSide(x, y), 0); };
    int32_t a = code(x1, y1), b = code(x2, y2);
    // The walk goes one way round, so a lower target side is reached by passing side 3. From side
    // 3 to side 1, b becomes 5 and corners 3 and 4 are added; the index is not wrapped, so the
    // table is read past its fourth entry.
    if (b < a)
        b += 4;
    const uint8_t* pbCorners = m_state.arena.Host(m_state.cells.window) + WindowField::kCorners;
    for (int32_t k = a; k < b && n < kBandVertices; ++k)
    {
        pxy[2 * n] = LoadI16(pbCorners + 4 * k);
        pxy[2 * n + 1] = LoadI16(pbCorners + 4 * k + 2);
        ++n;
    }
    return n;
}

void ViewPipeline::DrawBackdrop()
{
    EngineState& s = m_state;
    if (!s.drivers.pDisplay)
        return;
    LoadWindow();
    // The window's backdrop number stands in its extension word; a negative one (or one past 32) has none.
    int16_t n = LoadI16(s.arena.Host(s.cells.window) + WindowField::kExtension);
    if (n < 0 || static_cast<uint32_t>(n) >= kBackdropCount)
        return;
    const uint8_t* pbB = s.arena.Host(s.views.backdrops) + kBackdropLength * static_cast<uint32_t>(n);
    EAddr first = LoadU32(pbB), second = LoadU32(pbB + 4);
    // Both addresses go into the driver's record, so an entry with one of them missing draws
    // nothing.
    if (first == kNullAddr || second == kNullAddr)
        return;
    int32_t left = LoadI16(pbB + 8), top = LoadI16(pbB + 10);
    // The backdrop's offset leaves margins that are filled here. The left strip takes the full
    // height and the top strip starts to its right, so the two do not overlap.
    if (left > 0)
        FillRect(m_clipLeft, m_clipTop, m_clipLeft + left - 1, m_clipBottom, 1);
    if (top > 0)
        FillRect(m_clipLeft + left, m_clipTop, m_clipRight, m_clipTop + top - 1, 1);
    // Allocated on the first use and kept for later frames; each call clears and refills it.
    if (m_backdropRecord == kNullAddr)
        m_backdropRecord = EngineAllocFixed(s.arena, kBackdropRecordLength);
    uint8_t* pb = s.arena.Host(m_backdropRecord);
    std::fill_n(pb, kBackdropRecordLength, uint8_t{0});
    StoreU32(pb, first);
    StoreU32(pb + 4, second);
    // Kind 6 tells the driver that the picture changed since the last one it was given.
    StoreU16(pb + 8, n == m_iLastBackdrop ? 2 : 6);
    // Set after the comparison above, which needs the number of the previous picture.
    m_iLastBackdrop = n;
    int32_t x = m_clipLeft + left, y = m_clipTop + top;
    StoreI16(pb + 10, static_cast<int16_t>(x));
    StoreI16(pb + 12, static_cast<int16_t>(y));
    // Both clip edges are inclusive, hence the + 1: from x = 10 to a right edge of 639 the width
    // is 630.
    StoreI16(pb + 14, static_cast<int16_t>(m_clipRight - x + 1));
    StoreI16(pb + 16, static_cast<int16_t>(m_clipBottom - y + 1));
    s.drivers.pDisplay->Picture(m_backdropRecord);
}

void ViewPipeline::DrawBackground()
{
    EngineState& s = m_state;
    if (s.views.uBackgroundMode == kBackgroundPlain)
    {
        DrawPlainBackground(s);
        return;
    }
    if (s.views.uBackgroundMode == kBackgroundBackdrop)
    {
        DrawBackdrop();
        return;
    }
    // An unknown mode draws nothing, and so do the bands without a display.
    if (s.views.uBackgroundMode != kBackgroundBands || !s.drivers.pDisplay)
        return;
    LoadWindow();
    // Sky and ground settings: the root's colour record, bytes 4 to 9, else the defaults.
    uint8_t sky = 216, cSky = 7, skyStep = 1, ground = 200, cGround = 3, groundStep = 1;
    EAddr rec = s.SubRecord(0, kSubColours);
    // The record replaces the defaults as a whole, and then only if ten bytes can be reached and
    // its word at byte 2 is at least 10.
    if (const uint8_t* pb = rec ? s.arena.Span(rec, 10) : nullptr; pb && LoadU16(pb + 2) >= 10)
    {
        sky = pb[4];
        cSky = pb[5];
        skyStep = pb[6];
        ground = pb[7];
        cGround = pb[8];
        groundStep = pb[9];
    }

    // The camera's right and forward axes in the world.
    // The viewpoint's world angles, then the window's angle offsets (x, minus y, z).
    Matrix3 world, offsets, r3;
    MatFromAnglesInv(static_cast<BinaryAngle>(m_angles[0]), static_cast<BinaryAngle>(m_angles[1]),
                     static_cast<BinaryAngle>(m_angles[2]), world);
    const uint8_t* pbOffsets = s.arena.Host(s.cells.window) + WindowField::kAngleOffsets;
    MatFromAnglesInv(LoadU16(pbOffsets), static_cast<BinaryAngle>(-LoadI16(pbOffsets + 2)),
                     LoadU16(pbOffsets + 4), offsets);
    MatMul3(world, offsets, r3);
    // 16384 stands for 1.0 with 14 fraction bits, which is why the products below are shifted
    // right by 14.
    TransformedVertex right{16384, 0, 0, 0}, forward{0, 0, 0, 0};
    right.z = 0;
    forward.z = 16384;
    TransformShortPoint(right, r3, kGeneralMatrix);
    TransformShortPoint(forward, r3, kGeneralMatrix);
    int32_t fx = forward.x, fy = forward.y, fz = forward.z;
    int32_t h = ISqrt(fx * fx + fz * fz);
    // The right axis measured along the level direction across the view. A camera looking straight
    // up or down has no such direction (h = 0) and gets 0.
    int32_t a = h != 0 ? (right.x * fz - right.z * fx) / h : 0;
    BinaryAngle p = ArcTan2(fy, h);
    // Negating a and adding half a turn together give the roll with its sign turned. A level
    // camera has right.y = 0 and a = 16384, so q is 0.
    BinaryAngle q = static_cast<BinaryAngle>(ArcTan2(right.y, -a) + 0x8000);
    int32_t sinP = Sine(p), cosP = Cosine(p), sinQ = Sine(q), cosQ = Cosine(q);
    const uint8_t* pbWindow = s.arena.Host(s.cells.window);
    int32_t vx = LoadI16(pbWindow + WindowField::kViewScaleX),
            vy = LoadI16(pbWindow + WindowField::kViewScaleY);
    int32_t z = m_zoom;
    // Adding 8192, half of 16384, rounds the product before the shift. D is the divisor of the
    // horizon's position, so no edges are worked out when it is 0.
    int32_t D = (cosP * z + 8192) >> 14;

    int16_t axy[2 * kBandVertices];
    auto fill = [&](int32_t n, uint8_t colour) { FillPolygon(axy, n, colour); };
    int32_t left = m_clipLeft, rightEdge = m_clipRight, top = m_clipTop, bottom = m_clipBottom;
    bool bAny = false;
    uint8_t colour = sky;
    int32_t p1x = 0, p1y = 0, p2x = 0, p2y = 0;
    if (D != 0)
    {
        // A point on the horizon. With no tilt sinP is 0 and it falls on the centre m_cx, m_cy.
        int32_t xh = m_cx + static_cast<int32_t>(
                                (static_cast<int64_t>((((sinQ * sinP) >> 14) * vx + 8192) >> 14) * m_sx) / D);
        int32_t yh = m_cy - static_cast<int32_t>(
                                (static_cast<int64_t>((((cosQ * sinP) >> 14) * vy + 8192) >> 14) * m_sy) / D);
        int32_t Sx = (m_sx * vx) >> 14, Sy = (m_sy * vy) >> 14;
        int32_t Z = (s.uEngineFlags & kEngineFlagFixedBandDepth) ? 16384 : z;
        // The step between neighbouring edges. Shifting by 6 instead of 14 keeps a factor of 256
        // for the division: with cosQ = 16384, Sy = 240 and Z = 16384 the dividend is 61568 and dY
        // is 3.
        int32_t dX = Div((static_cast<int64_t>(sinQ) * Sx + 8192) >> 6, Z);
        int32_t dY = Div((static_cast<int64_t>(cosQ) * Sy + 8192) >> 6, Z);
        // The direction in which each edge runs on the screen; a level camera gives (Sx, 0).
        int32_t ux = (cosQ * Sx + 8192) >> 14, uy = (sinQ * Sy + 8192) >> 14;
        // Edge 10 is the horizon, higher ones lie in the sky and lower ones in the ground. The
        // defaults run from 17 down to 7, eleven edges.
        for (int32_t k = 10 + cSky; k >= 10 - cGround; --k)
        {
            int32_t X = static_cast<int16_t>(xh + (k - 10) * dX);
            int32_t Y = static_cast<int16_t>(yh - (k - 10) * dY);
            int32_t ax = 0, ay = 0, bx = 0, by = 0; // the right (or larger-x) end and the other
            bool bVisible = false;
            // Compares the edge's slope with the window's proportions, multiplied out so that
            // nothing is divided. Flatter edges are cut at the left and right borders first,
            // steeper ones at the bottom and top.
            if (std::abs(ux) * static_cast<int64_t>(m_sy) > std::abs(uy) * static_cast<int64_t>(m_sx))
            {
                int32_t yR = Y + Div(static_cast<int64_t>(rightEdge - X) * uy, ux);
                int32_t yL = Y + Div(static_cast<int64_t>(left - X) * uy, ux);
                ax = rightEdge, ay = yR;
                if (yR > bottom)
                    ax = X + Div(static_cast<int64_t>(bottom - Y) * ux, uy), ay = bottom;
                else if (yR < top)
                    ax = X + Div(static_cast<int64_t>(top - Y) * ux, uy), ay = top;
                bx = left, by = yL;
                if (yL > bottom)
                    bx = X + Div(static_cast<int64_t>(bottom - Y) * ux, uy), by = bottom;
                else if (yL < top)
                    bx = X + Div(static_cast<int64_t>(top - Y) * ux, uy), by = top;
                // For a level edge above or below the window uy is 0 and Div gives -1, so both
                // ends land at X - 1 on that border. The edge still counts if that x is in range,
                // and the next band starts from there.
                bVisible = ax >= left && ax <= rightEdge;
            }
            else
            {
                ax = X + Div(static_cast<int64_t>(bottom - Y) * ux, uy), ay = bottom;
                bx = X + Div(static_cast<int64_t>(top - Y) * ux, uy), by = top;
                // Moves an end that lies beyond a side border back along the edge to that border.
                auto pull = [&](int32_t& ex, int32_t& ey)
                {
                    if (ex > rightEdge)
                        ey = Y + Div(static_cast<int64_t>(rightEdge - X) * uy, ux), ex = rightEdge;
                    else if (ex < left)
                        ey = Y + Div(static_cast<int64_t>(left - X) * uy, ux), ex = left;
                };
                pull(ax, ay);
                pull(bx, by);
                // Chooses the end whose height decides visibility. A vertical edge has both ends
                // at the same x, so the sign of uy decides instead.
                bool bBottom = ux == 0 ? uy < 0 : ax >= bx;
                int32_t ey = bBottom ? ay : by;
                bVisible = ey >= top && ey <= bottom;
            }
            if (bVisible)
            {
                // The first end lies ahead along the line's direction.
                int64_t ahead = static_cast<int64_t>(ax - bx) * ux + static_cast<int64_t>(ay - by) * uy;
                int32_t c1x = ahead >= 0 ? ax : bx, c1y = ahead >= 0 ? ay : by;
                int32_t c2x = ahead >= 0 ? bx : ax, c2y = ahead >= 0 ? by : ay;
                int32_t n = 0;
                if (bAny)
                {
                    // The band's outline runs from the previous edge's first end to its second,
                    // over the corners to this edge's second end, along to its first, and back
                    // over the corners.
                    axy[0] = static_cast<int16_t>(p1x), axy[1] = static_cast<int16_t>(p1y);
                    axy[2] = static_cast<int16_t>(p2x), axy[3] = static_cast<int16_t>(p2y);
                    n = AddClipCorners(p2x, p2y, c2x, c2y, axy, 2);
                    axy[2 * n] = static_cast<int16_t>(c2x), axy[2 * n + 1] = static_cast<int16_t>(c2y);
                    axy[2 * n + 2] = static_cast<int16_t>(c1x), axy[2 * n + 3] = static_cast<int16_t>(c1y);
                    n = AddClipCorners(c1x, c1y, p1x, p1y, axy, n + 2);
                }
                else
                {
                    // The first visible edge has no predecessor, so its area is closed by the
                    // border from its first end round to its second.
                    axy[0] = static_cast<int16_t>(c2x), axy[1] = static_cast<int16_t>(c2y);
                    axy[2] = static_cast<int16_t>(c1x), axy[3] = static_cast<int16_t>(c1y);
                    n = AddClipCorners(c1x, c1y, c2x, c2y, axy, 2);
                }
                fill(n, colour);
                bAny = true;
                p1x = c1x, p1y = c1y, p2x = c2x, p2y = c2y;
            }
            // Runs for hidden edges too, so a band's colour depends on its place and not on what
            // was visible. With the defaults the sky goes from 216 down to 209, and the ground
            // starts at 200 - 3 = 197 and climbs back to 200.
            if (k == 10)
                colour = static_cast<uint8_t>(ground - cGround * groundStep);
            else if (k > 10)
                colour = static_cast<uint8_t>(colour - skyStep);
            else
                colour = static_cast<uint8_t>(colour + groundStep);
        }
    }
    // With no edge in view one colour fills the window, chosen by the sign of the forward axis's
    // y.
    if (!bAny)
    {
        FillRect(left, top, rightEdge, bottom, fy >= 0 ? ground : sky);
        return;
    }
    axy[0] = static_cast<int16_t>(p1x), axy[1] = static_cast<int16_t>(p1y);
    axy[2] = static_cast<int16_t>(p2x), axy[3] = static_cast<int16_t>(p2y);
    // What lies beyond the last visible edge is closed along the border and takes the colour
    // reached after the final step.
    fill(AddClipCorners(p2x, p2y, p1x, p1y, axy, 2), colour);
}

} // namespace Quillomere
