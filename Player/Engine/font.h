// The memory display's built-in fixed-width bitmap font: 5 x 7 glyphs in 6 x 8 cells.
#pragma once

#include <cstdint>

namespace Quillomere
{

inline constexpr int32_t kFontGlyphWidth = 5;
inline constexpr int32_t kFontGlyphHeight = 7;

// The seven rows of a character's glyph, top first, bit 4 the leftmost column; characters outside 32..126
// show as a box.
const uint8_t* FontGlyph(uint8_t ch);

} // namespace Quillomere
