// The window's instruments after the scene: bar gauges and dials bound to the instrument values.
#include "View3D/view3d.h"

#include "Engine/Maths/angles.h"
#include "Engine/bytes.h"

#include <algorithm>
#include <climits>

namespace Quillomere
{

namespace
{
constexpr uint8_t kRunModeEditing = 64;
constexpr uint16_t kNoInstrument = 0xFFFF;
namespace Item
{
constexpr uint32_t kX = 0, kY = 2, kWidth = 4, kHeight = 6, kKind = 8, kNumber = 10, kValue = 12, kStyle = 16;
}
enum InstrumentKind : uint16_t
{
    kBarFromLeft = 5,
    kBarFromRight = 6,
    kBarFromBottom = 7,
    kBarFromTop = 8,
    kDial = 9,
    kFirstAddInKind = 10,
};
uint8_t StyleByte(uint32_t style, int k)
{
    return static_cast<uint8_t>(style >> (8 * k));
}
} // namespace

void ViewPipeline::DrawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour, int32_t depth)
{
    if (!m_state.drivers.pDisplay)
        return;
    if (m_lineRecord == kNullAddr)
        m_lineRecord = EngineAllocFixed(m_state.arena, kLineRecordLength);
    uint8_t* pb = m_state.arena.Host(m_lineRecord);
    std::fill_n(pb, kLineRecordLength, uint8_t{0});
    StoreI16(pb, static_cast<int16_t>(x0));
    StoreI16(pb + 2, static_cast<int16_t>(y0));
    StoreI32(pb + 4, depth);
    StoreI16(pb + 8, static_cast<int16_t>(x1));
    StoreI16(pb + 10, static_cast<int16_t>(y1));
    StoreI32(pb + 12, depth);
    pb[16] = colour;
    pb[17] = 0xFF;
    m_state.drivers.pDisplay->Line(m_lineRecord);
}

void ViewPipeline::DrawGaugeFrame(int32_t x, int32_t y, int32_t w, int32_t h, uint8_t colour)
{
    if (colour == 0)
        return;
    FillRect(x, y, x, y + h - 1, colour);
    FillRect(x + w - 1, y, x + w - 1, y + h - 1, colour);
    FillRect(x, y, x + w - 1, y, colour);
    FillRect(x, y + h - 1, x + w - 1, y + h - 1, colour);
}

void ViewPipeline::DrawBar(uint16_t kind, int32_t x, int32_t y, int32_t w, int32_t h, int32_t v,
                           uint32_t style)
{
    // The fill end along the bar, from v in thousandths; beyond 0..1000 the bar is empty or full.
    auto end = [&](int32_t length)
    {
        if (v < 0)
            return 0;
        if (v > 1000)
            return length - 1;
        return static_cast<int32_t>((static_cast<int64_t>(length - 1) * v + 500) / 1000);
    };
    FillRect(x, y, x + w - 1, y + h - 1, StyleByte(style, 2));
    uint8_t fill = StyleByte(style, 3);
    switch (kind)
    {
    case kBarFromLeft:
        FillRect(x, y, x + end(w), y + h - 1, fill);
        break;
    case kBarFromRight:
        FillRect(x + w - 1 - end(w), y, x + w - 1, y + h - 1, fill);
        break;
    case kBarFromBottom:
        FillRect(x, y + h - 1 - end(h), x + w - 1, y + h - 1, fill);
        break;
    default:
        FillRect(x, y, x + w - 1, y + end(h), fill);
        break;
    }
    DrawGaugeFrame(x, y, w, h, StyleByte(style, 1));
}

void ViewPipeline::DrawDial(int32_t x, int32_t y, int32_t w, int32_t h, int32_t v, uint32_t style)
{
    // Degrees to a binary angle: 0 points up and angles turn clockwise.
    BinaryAngle a = static_cast<BinaryAngle>((static_cast<int64_t>(v) * 65536) / 360);
    int32_t rx = (w - 1) >> 1, ry = (h - 1) >> 1;
    int32_t cx = x + rx, cy = y + ry;
    FillRect(x, y, x + w - 1, y + h - 1, StyleByte(style, 2));
    DrawLine(cx, cy, cx + ((Sine(a) * rx) >> 14), cy - ((Cosine(a) * ry) >> 14), StyleByte(style, 3));
    DrawGaugeFrame(x, y, w, h, StyleByte(style, 1));
}

void ViewPipeline::DrawWindowOverlays()
{
    EngineState& s = m_state;
    if (s.views.uRunMode != kRunModeRunning && s.views.uRunMode != kRunModeEditing)
        return;
    LoadWindow();
    uint8_t* pbWindow = s.arena.Host(s.cells.window);
    uint32_t cItems =
        std::min<uint32_t>(LoadU16(pbWindow + WindowField::kInstrumentCount), kMaxInstrumentItems);
    const uint8_t* pbValues = s.arena.Host(s.cells.instruments);
    for (uint32_t i = 0; i < cItems; ++i)
    {
        uint8_t* pbItem = pbWindow + kWindowHeadLength + kInstrumentItemLength * i;
        uint16_t kind = LoadU16(pbItem + Item::kKind);
        uint16_t number = LoadU16(pbItem + Item::kNumber);
        if (kind == kNoInstrument || number >= kInstrumentCount)
            continue;
        int32_t v = LoadI32(pbValues + 4 * number);
        uint32_t style = LoadU32(pbValues + 4 * kInstrumentCount + 4 * number);
        if (v == LoadI32(pbItem + Item::kValue) && style == LoadU32(pbItem + Item::kStyle))
            continue;
        StoreI32(pbItem + Item::kValue, v);
        StoreU32(pbItem + Item::kStyle, style);
        int32_t x = LoadI16(pbItem + Item::kX), y = LoadI16(pbItem + Item::kY);
        int32_t w = LoadI16(pbItem + Item::kWidth), h = LoadI16(pbItem + Item::kHeight);
        if (kind >= kFirstAddInKind)
        {
            if (s.services.instrumentHook)
                s.services.instrumentHook(s.arena.AddressOf(pbItem), s.cells.window);
            continue;
        }
        if (kind >= kBarFromLeft && kind <= kDial)
        {
            if (kind == kDial)
                DrawDial(x, y, w, h, v, style);
            else
                DrawBar(kind, x, y, w, h, v, style);
            // Gauges are drawn again every frame.
            StoreI32(pbItem + Item::kValue, ~v);
        }
        // Numbers, texts and pictures follow with the text output of the drawing commands.
    }
}

} // namespace Quillomere

namespace Quillomere
{

namespace
{
// The logo: 134 x 10 pixels as (colour code, run length) pairs row after row, each row ending with the run
// that reaches 134; code 11 is the palette's reddest entry, 1 its darkest, 0 no pixel.
constexpr int32_t kLogoWidth = 134;
constexpr int32_t kLogoHeight = 10;
constexpr uint8_t kLogoRuns[] = {
    1, 134, // row 0: the top edge
    1, 1,   0,  3,   11, 20,  0,  4, 11, 20, 0,  4, 11, 20, 0,
    4, 11,  20, 0,   4,  11,  20, 0, 4,  11, 5,  0, 4,  1,  1, // 1
    1, 1,   0,  3,   11, 20,  0,  4, 11, 20, 0,  4, 11, 20, 0,
    4, 11,  20, 0,   4,  11,  20, 0, 4,  11, 5,  0, 4,  1,  1, // 2
    1, 1,   0,  132, 1,  1,                                    // 3
    1, 1,   0,  3,   11, 126, 0,  3, 1,  1,                    // 4
    1, 1,   0,  3,   11, 126, 0,  3, 1,  1,                    // 5
    1, 1,   0,  132, 1,  1,                                    // 6
    1, 1,   0,  3,   11, 5,   0,  4, 11, 20, 0,  4, 11, 20, 0,
    4, 11,  20, 0,   4,  11,  20, 0, 4,  11, 20, 0, 4,  1,  1, // 7
    1, 1,   0,  3,   11, 5,   0,  4, 11, 20, 0,  4, 11, 20, 0,
    4, 11,  20, 0,   4,  11,  20, 0, 4,  11, 20, 0, 4,  1,  1, // 8
    1, 134,                                                    // row 9: the bottom edge
};
constexpr int32_t kLogoMinScaleProduct = 15000;
} // namespace

void ViewPipeline::DrawLogo()
{
    LoadWindow();
    if (static_cast<int64_t>(m_sx) * m_sy <= kLogoMinScaleProduct)
        return;
    // The reddest and the darkest palette entries (the first minimum wins; a value of 0 ends the search).
    const uint8_t* pbPalette = m_state.arena.Host(m_state.cells.palette);
    int32_t iRed = 1, iDark = 1, bestRed = INT32_MAX, bestDark = INT32_MAX;
    for (int32_t i = 1; i < 256 && bestRed != 0; ++i)
    {
        const uint8_t* c = pbPalette + 3 * i;
        int32_t v = c[1] + c[2] - c[0] + 255;
        if (v < bestRed)
            bestRed = v, iRed = i;
    }
    for (int32_t i = 1; i < 256 && bestDark != 0; ++i)
    {
        const uint8_t* c = pbPalette + 3 * i;
        int32_t v = c[0] + c[1] + c[2];
        if (v < bestDark)
            bestDark = v, iDark = i;
    }
    size_t at = 0;
    for (int32_t row = 0; row < kLogoHeight; ++row)
    {
        int32_t y = m_clipBottom - kLogoHeight + row;
        for (int32_t x = 0; x < kLogoWidth && at + 1 < sizeof kLogoRuns; at += 2)
        {
            uint8_t code = kLogoRuns[at], run = kLogoRuns[at + 1];
            if (code != 0)
                DrawLine(x, y, x + run, y, static_cast<uint8_t>(code == 11 ? iRed : iDark), 20000);
            x += run;
        }
    }
}

} // namespace Quillomere
