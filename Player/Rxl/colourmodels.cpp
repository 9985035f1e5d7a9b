// RGB, inverted RGB and HSV conversions.
#include "Rxl/colourmodels.h"

#include "Rxl/interpreter.h"

#include <algorithm>
#include <cstring>

namespace Quillomere
{

namespace
{
// Converts stored red, green and blue bytes to and from the three components of a chosen model, in
// integers throughout. A program's colour comes off the interpreter's stack through
// PopModelColour, and Into turns it into bytes by way of ColourToModel; ColourFromModel goes the
// opposite way. An unknown model gives black in one direction and leaves the target untouched in
// the other.
constexpr int32_t kRgb = 0;
constexpr int32_t kInverted = 1;
constexpr int32_t kHsv = 2;
} // namespace

RxlRgb ColourFromModel(int32_t model, const RxlRgb& rgb) noexcept
{
    const int32_t r = rgb[0], g = rgb[1], b = rgb[2];
    switch (model)
    {
    case kRgb:
        return rgb;
    case kInverted:
        return {static_cast<uint8_t>(255 - r), static_cast<uint8_t>(255 - g), static_cast<uint8_t>(255 - b)};
    case kHsv:
    {
        const int32_t v = std::max({r, g, b});
        const int32_t d = v - std::min({r, g, b});
        // Black has v 0, so its saturation is set without the division. For other colours s is 0
        // exactly when d is 0, which is why the test of s below also keeps d from being a zero
        // divisor.
        const int32_t s = v == 0 ? 0 : d * 255 / v;
        int32_t h = 0;
        // Every division truncates on its own; the hue wraps into its byte.
        if (s != 0)
        {
            // With red largest the hue can be negative: 255, 0, 128 gives 127 - 255 = -128, then
            // -21 after the division by 6, and the cast to a byte stores 235.
            if (v == r)
                h = (v - b) * 255 / d - (v - g) * 255 / d;
            else if (v == g)
                h = (v - r) * 255 / d - (v - b) * 255 / d + 510;
            else
                h = (v - g) * 255 / d - (v - r) * 255 / d + 1020;
            h /= 6;
        }
        return {static_cast<uint8_t>(h), static_cast<uint8_t>(s), static_cast<uint8_t>(v)};
    }
    default:
        return {0, 0, 0};
    }
}

bool ColourToModel(int32_t model, int32_t a, int32_t b, int32_t c, RxlRgb& rgb) noexcept
{
    a &= 255;
    b &= 255;
    c &= 255;
    switch (model)
    {
    case kRgb:
        rgb = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c)};
        return true;
    case kInverted:
        rgb = {static_cast<uint8_t>(255 - a), static_cast<uint8_t>(255 - b), static_cast<uint8_t>(255 - c)};
        return true;
    case kHsv:
    {
        // Hue 85 lies in sector 1 with f 42. At full saturation and value that gives q 6 and p 0,
        // so pure green, stored as hue 85, comes back as 6, 255, 0: the round trip is not exact.
        const int32_t sector = a / 43, f = a - 43 * sector;
        const auto p = static_cast<uint8_t>(c * (255 - b) / 255);
        const auto q = static_cast<uint8_t>(c * (255 - b * f / 43) / 255);
        const auto t = static_cast<uint8_t>(c * (255 - b * (43 - f) / 43) / 255);
        const auto v = static_cast<uint8_t>(c);
        static constexpr int kOrder[6][3] = {{0, 1, 2}, {3, 0, 2}, {2, 0, 1},
                                             {2, 3, 0}, {1, 2, 0}, {0, 2, 3}};
        // The components by sector: v, t, p, q in the order of the table.
        const uint8_t parts[4] = {v, t, p, q};
        for (int i = 0; i < 3; ++i)
            rgb[static_cast<size_t>(i)] = parts[kOrder[sector][i]];
        return true;
    }
    default:
        return false;
    }
}

void RxlModelColour::Into(uint8_t* colour) const noexcept
{
    if (!colour)
        return;
    RxlRgb rgb{colour[0], colour[1], colour[2]};
    if (ColourToModel(model, a, b, c, rgb))
        std::memcpy(colour, rgb.data(), 3);
}

RxlModelColour PopModelColour(RxlInterpreter& rxl) noexcept
{
    RxlModelColour colour;
    colour.c = rxl.PopAs(RxlTypes::kInteger);
    colour.b = rxl.PopAs(RxlTypes::kInteger);
    colour.a = rxl.PopAs(RxlTypes::kInteger);
    colour.model = rxl.PopAs(RxlTypes::kInteger);
    return colour;
}

} // namespace Quillomere
