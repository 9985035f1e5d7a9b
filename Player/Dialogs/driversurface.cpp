/*
 * Draws for the dialogs by plotting single pixels on the driver or by handing it one text record.
 * Filling, reading and writing rectangles share EachPixel, so they clip alike and visit pixels in
 * the same order. Text and FontMetrics share one arena block, with the record at its start and the
 * string 256 bytes in, and each fills it afresh before calling the driver.
 */
#include "Dialogs/driversurface.h"

#include "Engine/bytes.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

DriverSurface::DriverSurface(EngineArena& arena, MemoryDisplayDriver& driver)
    : m_arena(arena), m_driver(driver)
{
    // 256 bytes for the record and 2048 for the string with its NUL, held until the destructor
    // frees them.
    m_addrRecord = EngineAllocFixed(arena, kTextBuffer + 256);
}

DriverSurface::~DriverSurface()
{
    EngineFree(m_arena, m_addrRecord);
}

template <typename Visit>
void DriverSurface::EachPixel(int32_t l, int32_t t, int32_t r, int32_t b, Visit visit) const
{
    // Corners are inclusive, so a width of 320 clips r to 319. A rectangle wholly outside the
    // surface ends with l above r or t above b, and nothing is visited.
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, Width() - 1);
    b = std::min(b, Height() - 1);
    for (int32_t y = t; y <= b; ++y)
        for (int32_t x = l; x <= r; ++x)
            visit(x, y);
}

std::vector<uint8_t> DriverSurface::ReadPixels(int32_t l, int32_t t, int32_t r, int32_t b)
{
    std::vector<uint8_t> ab;
    EachPixel(l, t, r, b,
              [&](int32_t x, int32_t y)
              { ab.push_back(m_driver.Working()[static_cast<size_t>(y) * Width() + x]); });
    return ab;
}

void DriverSurface::WritePixels(int32_t l, int32_t t, int32_t r, int32_t b, const std::vector<uint8_t>& ab)
{
    // Pixels read from another rectangle are not written at all rather than shifted.
    size_t c = 0;
    EachPixel(l, t, r, b, [&](int32_t, int32_t) { ++c; });
    if (c != ab.size())
        return;
    size_t i = 0;
    EachPixel(l, t, r, b, [&](int32_t x, int32_t y) { m_driver.Plot(x, y, ab[i++]); });
}

void DriverSurface::FillRect(int32_t l, int32_t t, int32_t r, int32_t b, uint8_t colour, int32_t)
{
    // Colour 0 paints nothing, as zero bytes in Image do.
    if (colour != 0)
        EachPixel(l, t, r, b, [&](int32_t x, int32_t y) { m_driver.Plot(x, y, colour); });
}

void DriverSurface::Text(int32_t x, int32_t y, uint8_t colour, uint8_t, int16_t font, const char* pch,
                         int32_t cch)
{
    // At most 2047 bytes, which leaves room for the NUL added below.
    cch = std::clamp(cch, 0, static_cast<int32_t>(kTextBuffer) - 1);
    uint8_t* pb = m_arena.Host(m_addrRecord);
    std::memset(pb, 0, kTextRecordLength);
    StoreI16(pb, static_cast<int16_t>(x));
    StoreI16(pb + 2, static_cast<int16_t>(y));
    StoreI16(pb + 6, font);
    StoreI16(pb + 8, static_cast<int16_t>(cch));
    pb[11] = colour;
    EAddr text = m_addrRecord + 256;
    StoreU32(pb + 12, text);
    pb[16] = 2;
    std::memcpy(m_arena.Host(text), pch, static_cast<size_t>(cch));
    m_arena.Host(text)[cch] = 0;
    m_driver.Text(m_addrRecord);
}

void DriverSurface::FontMetrics(int16_t font, int32_t& cx, int32_t& cy)
{
    uint8_t* pb = m_arena.Host(m_addrRecord);
    std::memset(pb, 0, kTextRecordLength);
    StoreI16(pb + 6, font);
    // Length -1 with an empty string takes the place of a real count; the width is read at offset
    // 4 of the answer and the height at 6, both 0 without an answer.
    StoreI16(pb + 8, -1);
    StoreU32(pb + 12, m_addrRecord + 256);
    m_arena.Host(m_addrRecord + 256)[0] = 0;
    EAddr answer = m_driver.Text(m_addrRecord);
    const uint8_t* pbAnswer = answer ? m_arena.Span(answer, 8) : nullptr;
    cx = pbAnswer ? LoadI16(pbAnswer + 4) : 0;
    cy = pbAnswer ? LoadI16(pbAnswer + 6) : 0;
}

void DriverSurface::Image(int32_t x, int32_t y, int32_t cx, int32_t cy, const uint8_t* pb)
{
    for (int32_t j = 0; j < cy; ++j)
        for (int32_t i = 0; i < cx; ++i)
            if (uint8_t c = pb[static_cast<size_t>(j) * cx + i])
                if (x + i >= 0 && y + j >= 0 && x + i < Width() && y + j < Height())
                    m_driver.Plot(x + i, y + j, c);
}

} // namespace Quillomere
