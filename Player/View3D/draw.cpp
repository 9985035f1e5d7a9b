// Drawing the display list: polygon runs through the software filler into the display driver's span fill.
#include "View3D/view3d.h"

#include "Engine/blockformats.h"
#include "Engine/bytes.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace Quillomere
{

namespace
{
// The software filler keeps room for this many vertices; longer polygons are cut here.
constexpr int32_t kFillVertices = 63;
constexpr int32_t kRowLimit = static_cast<int32_t>(kSpanRows);
} // namespace

// A crossing outside the rows is dropped, but one outside the columns is moved to the window's
// edge. This keeps the crossings paired: a span from -20 to 50 in a window starting at 0 becomes 0
// to 50.
void ViewPipeline::AddCrossing(int32_t x, int32_t y)
{
    if (y < m_clipTop || y > m_clipBottom || y < 0 || y >= kRowLimit)
        return;
    x = std::clamp(x, m_clipLeft, m_clipRight);
    // A row is a count word followed by its x values, one word each.
    uint8_t* pbRow =
        m_state.arena.Host(m_state.cells.spanList) + kSpanListHead + kSpanRow * static_cast<uint32_t>(y);
    int32_t c = LoadI16(pbRow);
    // A row holds four crossings; further ones are ignored.
    if (c >= 4)
        return;
    // Insertion in ascending order; rows mostly hold none or one crossing when one comes.
    uint8_t* pbX = pbRow + 2;
    int32_t i = c;
    // Larger values move up one place until the new one fits: adding 20 to 10, 40 shifts 40 and
    // gives 10, 20, 40.
    for (; i > 0; --i)
    {
        int16_t prev = LoadI16(pbX + 2 * (i - 1));
        if (prev <= x)
            break;
        StoreI16(pbX + 2 * i, prev);
    }
    StoreI16(pbX + 2 * i, static_cast<int16_t>(x));
    StoreI16(pbRow, static_cast<int16_t>(c + 1));
}

// Gives the rows still waiting from a continued fill. The list head holds the first row and a row
// count, so first row 10 with count 5 means rows 10 to 14.
void ViewPipeline::SpanRange(int32_t& ymin, int32_t& ymax) const
{
    const uint8_t* pb = m_state.arena.Host(m_state.cells.spanList);
    if (LoadI16(pb + 2) == 0)
    {
        // A reversed range for an empty list: taking the minimum and maximum with new rows then
        // yields just the new rows, and HandOver rejects it if nothing is added.
        ymin = 32767;
        ymax = -32768;
        return;
    }
    ymin = LoadI16(pb);
    ymax = ymin + LoadI16(pb + 2) - 1;
}

// Writes the list head and, unless the fill is continued, passes the spans on and empties the
// list. Colour and shade come from the call that hands over, so they also apply to rows gathered
// by earlier continued fills.
void ViewPipeline::HandOver(int32_t ymin, int32_t ymax, uint8_t colour, uint8_t shade, bool bContinued)
{
    uint8_t* pb = m_state.arena.Host(m_state.cells.spanList);
    if (ymin >= kRowLimit || ymax < ymin)
    {
        StoreI16(pb + 2, 0);
        return;
    }
    // Written for continued fills too, since SpanRange reads the waiting rows from here at the
    // next call.
    StoreI16(pb, static_cast<int16_t>(ymin));
    StoreI16(pb + 2, static_cast<int16_t>(ymax - ymin + 1));
    pb[4] = colour;
    pb[5] = shade;
    StoreU32(pb + 6, 0);
    // A continued fill leaves its spans for the next one to hand over.
    if (bContinued)
        return;
    // The driver leaves every row it was handed at zero crossings.
    if (m_state.drivers.pDisplay)
        m_state.drivers.pDisplay->SpanFill(m_state.cells.spanList);
    else
        for (int32_t y = std::max(ymin, 0); y <= ymax && y < kRowLimit; ++y)
            StoreI16(pb + kSpanListHead + kSpanRow * static_cast<uint32_t>(y), 0);
    // Marks the list as empty, so the next polygon does not join the rows just handed over.
    StoreI16(pb + 2, 0);
}

// Two walkers start at the top vertex and follow the outline in opposite directions, each giving
// one crossing per row, until the edges run out. The rows are then merged with those still waiting
// from a continued fill and given to HandOver.
void ViewPipeline::FillPolygon(const int16_t* pxy, int32_t n, uint8_t colour, uint8_t flags, uint8_t shade)
{
    // Returns before HandOver, so spans waiting from a continued fill remain for a later call.
    if (n < 3)
        return;
    // The filler has room for 63 vertices: a longer polygon is cut there.
    n = std::min(n, kFillVertices);
    // The comparison is strict, so of several vertices on the top row the first is taken; take
    // skips the flat edges beside it.
    int32_t top = 0;
    for (int32_t i = 1; i < n; ++i)
        if (pxy[2 * i + 1] < pxy[2 * top + 1])
            top = i;
    int32_t row = pxy[2 * top + 1];
    int32_t ymin, ymax;
    SpanRange(ymin, ymax);
    if (row >= kRowLimit)
    {
        // Nothing from row 1024 on is drawn; spans an earlier continued fill left go out as they are.
        HandOver(ymin, ymax, colour, shade, (flags & kItemContinued) != 0);
        return;
    }
    // One side of the outline: the vertex reached, the direction through the vertex list, x and
    // its step per row with 8 fraction bits, and the row where the edge ends.
    struct Walker
    {
        int32_t cur;
        int32_t dir;
        int32_t x = 0;
        int32_t slope = 0;
        int32_t yEnd = 0;
    };
    // Shared by both walkers, so together they use each edge at most once; at zero they have met.
    int32_t cLeft = n; // edges not yet taken by either walker
    auto take = [&](Walker& w) -> bool
    {
        while (cLeft > 0)
        {
            --cLeft;
            // Adding n keeps the remainder from going negative when the backward walker steps from
            // vertex 0.
            int32_t next = (w.cur + w.dir + n) % n;
            int32_t xu = pxy[2 * w.cur], yl = pxy[2 * next + 1], xl = pxy[2 * next];
            w.cur = next;
            // Edges that are flat or lead upwards are passed over, which also keeps the divisor
            // below positive.
            if (yl > row)
            {
                // From (10, 0) to (30, 8) the slope is 20 * 256 / 8 = 640, or 2.5 pixels a row. x
                // starts at 2560 + 448 = 3008, half a slope and half a pixel past the vertex, so
                // the first rows cross at 11 and 14.
                w.slope = ((xl - xu) * 256) / (yl - row);
                w.x = xu * 256 + ((w.slope + 256) >> 1);
                w.yEnd = yl;
                return true;
            }
        }
        return false;
    };
    Walker fwd{top, 1}, bwd{top, -1};
    // No edge leads down, as when all vertices lie on one row: the polygon adds nothing, but
    // waiting spans still go out.
    if (!take(fwd) || !take(bwd))
    {
        HandOver(ymin, ymax, colour, shade, (flags & kItemContinued) != 0);
        return;
    }
    // The row's two crossings; a row that holds none yet (the common case) takes both at once.
    uint8_t* const pbRows = m_state.arena.Host(m_state.cells.spanList) + kSpanListHead;
    const int32_t yLo = std::max(m_clipTop, 0), yHi = std::min(m_clipBottom, kRowLimit - 1);
    auto cross = [&](int32_t xa, int32_t xb, int32_t y)
    {
        if (y < yLo || y > yHi)
            return;
        uint8_t* pbRow = pbRows + kSpanRow * static_cast<uint32_t>(y);
        // The row already has crossings from an earlier fill, so the new ones must be sorted in
        // among them.
        if (LoadI16(pbRow) != 0)
        {
            AddCrossing(xa, y);
            AddCrossing(xb, y);
            return;
        }
        xa = std::clamp(xa, m_clipLeft, m_clipRight);
        xb = std::clamp(xb, m_clipLeft, m_clipRight);
        StoreI16(pbRow, 2);
        StoreI16(pbRow + 2, static_cast<int16_t>(std::min(xa, xb)));
        StoreI16(pbRow + 4, static_cast<int16_t>(std::max(xa, xb)));
    };
    int32_t first = row, last = row;
    for (;;)
    {
        bool bMet = false;
        // Edges are changed before the row is drawn, so the row of a shared vertex belongs to the
        // lower edge.
        if (row == fwd.yEnd)
        {
            // The forward walker's edge ends at this row: it takes the next one.
            if (!take(fwd))
                bMet = true;
        }
        if (!bMet && row == bwd.yEnd && !take(bwd))
            bMet = true;
        if (bMet)
        {
            // The last row: both walkers step back half a slope and the row is drawn.
            fwd.x -= fwd.slope >> 1;
            // Taking off the half slope added at the start brings x back to the vertex. In the
            // example above, 3008 + 8 * 640 = 8128, less 320, is 7808, which gives 30, the x of
            // the lower end.
            bwd.x -= bwd.slope >> 1;
            cross(fwd.x >> 8, bwd.x >> 8, row);
            last = row;
            break;
        }
        cross(fwd.x >> 8, bwd.x >> 8, row);
        last = row;
        fwd.x += fwd.slope;
        bwd.x += bwd.slope;
        ++row;
        if (row >= 32767)
            break;
    }
    // The range covers the waiting rows as well as the new ones; otherwise rows of an earlier
    // continued fill would stay behind.
    HandOver(std::min(ymin, first), std::max(ymax, last), colour, shade, (flags & kItemContinued) != 0);
}

// Puts the corners in order and cuts them to the display; both corners are inclusive, so on a
// display 640 wide an x2 of 700 becomes 639. False means that nothing is visible, and the corners
// may already have been exchanged.
bool ViewPipeline::ClampRect(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) const
{
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    // The display's own size, else the window's clip rectangle.
    const uint8_t* pbInfo = m_state.drivers.displayInfo
                                ? m_state.arena.Span(m_state.drivers.displayInfo, DisplayInfoField::kLength)
                                : nullptr;
    int32_t cx = pbInfo ? LoadI16(pbInfo + DisplayInfoField::kWidth) : m_clipRight + 1;
    int32_t cy = pbInfo ? LoadI16(pbInfo + DisplayInfoField::kHeight) : m_clipBottom + 1;
    if (x2 < 0 || y2 < 0 || x1 >= cx || y1 >= cy)
        return false;
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, cx - 1);
    y2 = std::min(y2, cy - 1);
    return true;
}

void ViewPipeline::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour)
{
    if (colour == 0 || !m_state.drivers.pDisplay || !ClampRect(x1, y1, x2, y2))
        return;
    // A driver that fills polygons itself gets the four corners in outline order, and the span
    // list is not touched.
    if (DisplayFlags() & kDisplayFillsPolygons)
    {
        const int16_t axy[8] = {static_cast<int16_t>(x1), static_cast<int16_t>(y1), static_cast<int16_t>(x1),
                                static_cast<int16_t>(y2), static_cast<int16_t>(x2), static_cast<int16_t>(y2),
                                static_cast<int16_t>(x2), static_cast<int16_t>(y1)};
        DriverPolygon(axy, 4, colour);
        return;
    }
    // The span list has rows only up to this limit. If the rectangle starts below it, the loop
    // does nothing and HandOver rejects the reversed range.
    y2 = std::min(y2, kRowLimit - 1);
    uint8_t* pb = m_state.arena.Host(m_state.cells.spanList);
    for (int32_t y = y1; y <= y2; ++y)
    {
        uint8_t* pbRow = pb + kSpanListHead + kSpanRow * static_cast<uint32_t>(y);
        // The two crossings are written directly, as ClampRect has already ordered them and cut
        // them to the display.
        StoreI16(pbRow, 2);
        StoreI16(pbRow + 2, static_cast<int16_t>(x1));
        StoreI16(pbRow + 4, static_cast<int16_t>(x2));
    }
    HandOver(y1, y2, colour);
}

void ViewPipeline::DrawView()
{
    LoadWindow();
    DrawItems();
    // The background layer, the scene, then the foreground layer.
    const CommandBuffer& back = m_aBuffers[1];
    // A layer is queued only if it has a start and something was written after it.
    if (back.start && back.start != back.write)
        QueueDrawCommand(-1, nullptr, 0, true, 1);
    EAddr root = m_listRoot ? m_listRoot : m_state.views.displayList;
    // The end passed on is not allowed to fall below the root.
    ExecuteBuffer(0, root, std::max(m_write, root));
    const CommandBuffer& front = m_aBuffers[2];
    if (front.start && front.start != front.write)
        QueueDrawCommand(-1, nullptr, 0, true, 2);
}

// Lists the nodes as indented text, each with its commands, then its children, then its next
// sibling. Records are checked against the end of the display list before they are read.
std::string DumpDisplayList(const EngineState& state, EAddr start)
{
    std::string out;
    EAddr end = state.views.displayList + state.views.cbDisplayList;
    // The vertex size is the stride between points; at least 4, because x and y take two bytes
    // each.
    const uint32_t V = static_cast<uint32_t>(std::max<int16_t>(state.views.iVertexSize, 4));
    auto line = [&](int depth, const std::string& s) { out += std::string(2 * depth, ' ') + s + "\n"; };
    // One budget of nodes for the whole listing, as for drawing.
    uint32_t cLeft = 32768;
    std::function<void(EAddr, int)> walk = [&](EAddr node, int depth)
    {
        // The budget ends a list that links back to itself, and the depth limit bounds the
        // recursion.
        while (node && cLeft > 0 && depth < 70)
        {
            --cLeft;
            if (node + kNodeHeadLength + 2 > end)
                return;
            const uint8_t* pbN = state.arena.Host(node);
            char sz[96];
            std::snprintf(sz, sizeof sz, "node %u", LoadU16(pbN + NodeField::kObjectNumber));
            line(depth, sz);
            EAddr at = node + LoadU16(pbN + NodeField::kFirstCommand);
            while (at + 4 <= end && LoadU16(state.arena.Host(at)) != kNodeEndMark)
            {
                const uint8_t* pbC = state.arena.Host(at);
                uint16_t cb = LoadU16(pbC + 2);
                // With a length that cannot be right, the next command cannot be found; the
                // listing of this node's children and later siblings is given up.
                if (cb < 4 || at + cb > end)
                    return;
                std::snprintf(sz, sizeof sz, "command %u length %u", LoadU16(pbC), cb);
                line(depth + 1, sz);
                if (LoadU16(pbC) == kCommandPolygons)
                {
                    // The items follow the four header bytes and the item count word.
                    uint32_t off = 6;
                    for (uint32_t r = 0; r < LoadU16(pbC + 4) && off + 6 <= cb; ++r)
                    {
                        // The top bit is not part of the count.
                        uint32_t n = LoadU16(pbC + off + 4) & 0x7FFF;
                        if ((pbC[off + 2] & kItemEllipse) && n > 3 && off + 24 <= cb)
                        {
                            // A texture record: its length stands where a vertex count would.
                            std::snprintf(sz, sizeof sz, "texture colour %u image %ux%u level %d",
                                          LoadU16(pbC + off), LoadU16(pbC + off + 6), LoadU16(pbC + off + 8),
                                          LoadI16(pbC + off + 22));
                            line(depth + 2, sz);
                            off += 6 + V * n;
                            continue;
                        }
                        std::string s;
                        std::snprintf(sz, sizeof sz, "polygon colour %u shade %u:", LoadU16(pbC + off),
                                      pbC[off + 3]);
                        s = sz;
                        // The bound stops at the end of the command even if the count promises
                        // more vertices; the full count is still added to off, which then ends the
                        // item loop.
                        for (uint32_t i = 0; i < n && off + 6 + V * (i + 1) <= cb; ++i)
                        {
                            std::snprintf(sz, sizeof sz, " (%d, %d)", LoadI16(pbC + off + 6 + V * i),
                                          LoadI16(pbC + off + 8 + V * i));
                            s += sz;
                        }
                        line(depth + 2, s);
                        off += 6 + V * n;
                    }
                }
                at += cb;
            }
            if (EAddr child = LoadU32(pbN + NodeField::kChild))
                walk(child, depth + 1);
            node = LoadU32(pbN + NodeField::kNext);
        }
    };
    walk(start, 0);
    return out;
}

} // namespace Quillomere
