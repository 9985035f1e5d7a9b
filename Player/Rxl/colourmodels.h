// The colour models in which programs exchange colours with palettes, lights, fog and ambient light: 0 RGB,
// 1 inverted RGB, 2 HSV with hue, saturation and value each 0..255, all in integer arithmetic.
#pragma once

#include <array>
#include <cstdint>

namespace Quillomere
{

using RxlRgb = std::array<uint8_t, 3>;

// The stored red, green and blue in the model's three components; 0, 0, 0 for an unknown model.
RxlRgb ColourFromModel(int32_t model, const RxlRgb& rgb) noexcept;
// Red, green and blue of the model's components (each cut to its low 8 bits); false, and rgb left as it is,
// for an unknown model.
bool ColourToModel(int32_t model, int32_t a, int32_t b, int32_t c, RxlRgb& rgb) noexcept;

class RxlInterpreter;

// A colour as a program gives it: the model and its three components.
struct RxlModelColour
{
    int32_t model = 0;
    int32_t a = 0, b = 0, c = 0;

    // Into three colour bytes; an unknown model (or null bytes) changes nothing.
    void Into(uint8_t* colour) const noexcept;
};
// Pops c, b, a and the model (c on top).
RxlModelColour PopModelColour(RxlInterpreter& rxl) noexcept;

} // namespace Quillomere
