// Pictures in memory: a window's pixels, and the 32-bit pictures that images compose into. Rows run from the
// top; each pixel is red, green, blue and a fourth byte that drawing sets to 255 and blending leaves alone.
#pragma once

#include "Controls/geometry.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Quillomere
{

struct SvxRGBA
{
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    friend bool operator==(const SvxRGBA&, const SvxRGBA&) = default;
};

class CvxCanvas
{
public:
    // Sides are limited to 0..kMaxSide.
    static constexpr int32_t kMaxSide = 16384;

    CvxCanvas() = default;
    CvxCanvas(int32_t iWidth, int32_t iHeight, SvxRGBA fill = {});

    // Every pixel becomes the fill colour.
    void Resize(int32_t iWidth, int32_t iHeight, SvxRGBA fill = {});
    void Fill(SvxRGBA fill);

    int32_t Width() const noexcept { return m_iWidth; }
    int32_t Height() const noexcept { return m_iHeight; }
    SvxSize Size() const noexcept { return {m_iWidth, m_iHeight}; }
    SvxRect Bounds() const noexcept { return {0, 0, m_iWidth, m_iHeight}; }

    // The pixel at (x, y), which must lie inside.
    SvxRGBA& At(int32_t x, int32_t y) noexcept { return m_aPixels[Index(x, y)]; }
    const SvxRGBA& At(int32_t x, int32_t y) const noexcept { return m_aPixels[Index(x, y)]; }
    std::span<SvxRGBA> Row(int32_t y) noexcept { return {m_aPixels.data() + Index(0, y), size_t(m_iWidth)}; }
    std::span<const SvxRGBA> Row(int32_t y) const noexcept
    {
        return {m_aPixels.data() + Index(0, y), size_t(m_iWidth)};
    }
    std::span<SvxRGBA> Pixels() noexcept { return m_aPixels; }
    std::span<const SvxRGBA> Pixels() const noexcept { return m_aPixels; }

private:
    size_t Index(int32_t x, int32_t y) const noexcept { return size_t(y) * size_t(m_iWidth) + size_t(x); }

    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    std::vector<SvxRGBA> m_aPixels;
};

// The picture as RGB triples, rows from the top, for the frame layer's presents.
std::vector<uint8_t> RgbOfCanvas(const CvxCanvas& canvas);

} // namespace Quillomere
