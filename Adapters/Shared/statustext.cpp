/*
 * Draws a line of text by turning every set bit of each character's glyph into one small filled
 * rectangle.
 */
#include "Shared/statustext.h"

#include "Engine/font.h"

namespace Quillomere
{

void DrawStatusText(CvxDC& dc, int32_t left, int32_t top, const std::string& strText, SvxRGBA colour)
{
    for (size_t i = 0; i < strText.size(); ++i)
    {
        const int32_t xCell = left + static_cast<int32_t>(i) * kStatusCharWidth;
        // The cast makes a character beyond 127 a number from 128 to 255, not a negative one.
        const uint8_t* pbGlyph = FontGlyph(static_cast<uint8_t>(strText[i]));
        // Bit 4 of a glyph row is its leftmost column.
        for (int32_t row = 0; row < kFontGlyphHeight; ++row)
            for (int32_t col = 0; col < kFontGlyphWidth; ++col)
                if (pbGlyph[row] & (0x10 >> col))
                {
                    const int32_t x = xCell + kStatusGlyphLeft + col;
                    const int32_t y = top + kStatusGlyphTop + row * kStatusGlyphScale;
                    dc.FillRect({x, y, x + 1, y + kStatusGlyphScale}, colour);
                }
    }
}

} // namespace Quillomere
