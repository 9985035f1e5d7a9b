// The status texts both adapters draw while the player is not drawing: one line in fixed cells of the
// player's own bitmap font.
#pragma once

#include "Controls/dc.h"

#include <cstdint>
#include <string>

namespace Quillomere
{

// Every character's cell is this wide and every line this high, so that a text's width is its length times
// the cell width whatever it says.
inline constexpr int32_t kStatusCharWidth = 7;
inline constexpr int32_t kStatusTextHeight = 16;
// Where a 5 x 7 glyph sits in its cell, and how many pixel rows each of its rows takes to fill the cell.
inline constexpr int32_t kStatusGlyphLeft = 1;
inline constexpr int32_t kStatusGlyphTop = 1;
inline constexpr int32_t kStatusGlyphScale = 2;

// Draws the text's glyphs in the colour from (left, top), one cell a character; only the glyphs' pixels
// are drawn, the cells' background is the caller's.
void DrawStatusText(CvxDC& dc, int32_t left, int32_t top, const std::string& strText, SvxRGBA colour);

} // namespace Quillomere
